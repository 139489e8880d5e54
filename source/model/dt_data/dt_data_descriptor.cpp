#include "dt_data/dt_data_descriptor.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "dt_data/dt_data_descriptor_internal.h"
#include "dt_data/dt_data_internal.h"

namespace {

const dtd_field_entry_type* no_key_frame_table(DT_DATA_HNDL) { return nullptr; }
void no_key_frame_dispose(const dtd_field_entry_type*) {}
constexpr DTB_KEY_FRAME_TABLES_TYPE default_key_frame_tables = {no_key_frame_table, no_key_frame_table,
                                                                no_key_frame_dispose};

// One walk over a source and a destination that advance together; positions are offsets
// from the start of the walk, whose parity is that of the record (blocks start even).
struct Walk {
    const char* source;
    char* destination;
    int64_t position;
    int64_t bound;
};

bool is_primitive(const dtd_field_entry_type* table) { return table[0].type == nullptr; }

// A composite type holding anything wider than a byte is padded to an even size (2-byte packing).
bool needs_even_end(const dtd_field_entry_type* table) {
    if (is_primitive(table)) return table[0].count > 1;
    for (const dtd_field_entry_type* e = table; e->count > 0; ++e)
        if (needs_even_end(e->type)) return true;
    return false;
}

void primitive(Walk& w, const dtd_field_entry_type* table) {
    int64_t n = table[0].count;
    if (n > 1 && (w.position & 1)) ++w.position;
    if (w.position + n > w.bound) {
        w.position += n;
        return;
    }
    const char* from = w.source + w.position;
    char* to = w.destination + w.position;
    w.position += n;
    if (table == hndl_dtd_type || table == ptr_dtd_type) return;
    if (n == 1) {
        *to = *from;
    } else if (n == 2 || n == 4 || n == 8 || n == 10) {
        char item[10];
        std::memcpy(item, from, static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) to[i] = item[n - 1 - i];
    }
}

void swap_bytes(Walk& w, const dtd_field_entry_type* table, int32_t count) {
    if (is_primitive(table)) {
        for (int32_t r = 0; r < count && w.position < w.bound; ++r) primitive(w, table);
        return;
    }
    bool even_end = needs_even_end(table);
    for (int32_t r = 0; r < count && w.position < w.bound; ++r) {
        for (const dtd_field_entry_type* e = table; e->count > 0; ++e) swap_bytes(w, e->type, e->count);
        if (even_end && (w.position & 1)) ++w.position;
    }
}

int32_t block_size(DT_DATA_HNDL record) { return record ? hm_handle_size(record.number()) : -1; }

bool has_convertible_elements(int16_t element_kind) {
    int16_t k = static_cast<int16_t>(std::abs(element_kind));
    return k == DT_ELEMENT_KIND_GENERIC || k == DT_ELEMENT_KIND_ORDERED_UNDOABLE;
}

// The header fields that choose a record's table, read in host or in file order.
struct Header {
    int32_t kind;
    int16_t header_size;
    int16_t element_kind;
    int32_t fixed_size;
};

Header header_read(DT_DATA_HNDL record, bool file_order) {
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    if (!file_order) return {h.kind, h.data_header_size, h.element_kind, h.fixed_size};
    return {dtb_swap_bytes(h.kind), dtb_swap_bytes(h.data_header_size), dtb_swap_bytes(h.element_kind),
            dtb_swap_bytes(h.fixed_size)};
}

// Movie channel n keeps its placements as key-frame records of kind 'MCHA' + n beside its other
// channels; 'MCHA' declares their layout. Channel 8's kind is that of the channel info record,
// channel 13's that of the channel directory: a placement is told apart by its key-frame header.
constexpr int32_t movie_channel_placement_kind = fourcc("MCHA");
constexpr int32_t key_frame_signature = fourcc("KFDH");
constexpr int32_t key_frame_signature_at = DT_DATA_HEADER_SIZE + 4;
constexpr int32_t key_frame_fixed_size = DT_DATA_HEADER_SIZE + 20;

bool movie_channel_placement(DT_DATA_HNDL record, const Header& h, bool file_order) {
    // Counted in the last character only; any kind read from a file may come here, hence 64 bits.
    const int64_t channel = int64_t{h.kind} - movie_channel_placement_kind;
    if (channel < 0 || channel > 0xFF - 'A' || h.fixed_size < key_frame_fixed_size ||
        block_size(record) < key_frame_fixed_size)
        return false;
    int32_t signature;
    std::memcpy(&signature, *record.as<char>() + key_frame_signature_at, sizeof signature);
    return (file_order ? dtb_swap_bytes(signature) : signature) == key_frame_signature;
}

// Converts the element array in place, one element at a time so each starts at its own place.
void elements_swap(DT_DATA_HNDL record, const dtd_field_entry_type* table, int32_t size) {
    const dtd_field_entry_type* type = variable_entry_type(table);
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    if (!type || h.element_size <= 0 || h.element_count <= 0 || h.fixed_size < 0) return;
    char* base = *record.as<char>();
    for (int64_t i = 0; i < h.element_count; ++i) {
        int64_t start = h.fixed_size + i * h.element_size;
        int64_t end = start + h.element_size;
        if (end > size) break;
        Walk w{base + start, base + start, 0, h.element_size};
        swap_bytes(w, type, 1);
    }
}

void fields_swap(DT_DATA_HNDL record, const dtd_field_entry_type* table, int32_t fixed_size, int32_t size) {
    char* base = *record.as<char>();
    Walk w{base, base, 0, fixed_size < size ? fixed_size : size};
    swap_bytes(w, table, 1);
}

enum class Direction { to_file, to_host, back };

void byte_swap(DT_DATA_HNDL record, Direction direction) {
    int32_t size = block_size(record);
    if (!host_swaps || size < DT_DATA_SMALL_HEADER_SIZE) return;
    bool file_order = direction != Direction::to_file;
    int32_t fixed_size = header_read(record, file_order).fixed_size;
    bool from_key_frames = false;
    const dtd_field_entry_type* table = dtb_data_table_choose_f(record, file_order, &from_key_frames);
    if (!table) return;
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    if (direction == Direction::to_file) {
        if (has_convertible_elements(h.element_kind)) elements_swap(record, table, size);
        fields_swap(record, table, fixed_size, size);
    } else {
        fields_swap(record, table, fixed_size, size);
        if (direction == Direction::to_host)
            h.element_kind = dtb_element_kind_settle_f(h.element_kind, h.kind, h.element_size);
        if (has_convertible_elements(h.element_kind)) elements_swap(record, table, size);
    }
    if (from_key_frames) dtb_key_frame_tables.get().dispose(table);
}

} // namespace

constinit hk_hook_table<DTB_KEY_FRAME_TABLES_TYPE> dtb_key_frame_tables{default_key_frame_tables};

// A plain directory of kind 0 takes the directory layout rather than the joint group's, and any
// kind-0 record with the full header that header's own: a joint group carries the small header,
// and over a full one its name would lie on the stamps and selections.
const dtd_field_entry_type* dtb_data_table_choose_f(DT_DATA_HNDL record, bool file_order, bool* from_key_frames) {
    *from_key_frames = false;
    if (block_size(record) < DT_DATA_SMALL_HEADER_SIZE) return nullptr;
    const Header h = header_read(record, file_order);
    if (h.kind == DT_DATA_KIND_NULL) {
        if (std::abs(h.element_kind) == DT_ELEMENT_KIND_DATA_HNDL) return DT_DATA_DIRECTORY_TYPE_dtd_type;
        if (h.header_size == DT_DATA_HEADER_SIZE) return DT_DATA_HEADER_TYPE_dtd_type;
    }
    if (movie_channel_placement(record, h, file_order)) return dtb_kind_table_find(movie_channel_placement_kind);
    if (const dtd_field_entry_type* t = dtb_kind_table_find(h.kind)) return t;
    const dtd_field_entry_type* t =
        file_order ? dtb_key_frame_tables.get().read_create(record) : dtb_key_frame_tables.get().write_create(record);
    if (t) {
        *from_key_frames = true;
        return t;
    }
    if (h.header_size == DT_DATA_HEADER_SIZE) return DT_DATA_HEADER_TYPE_dtd_type;
    if (h.header_size == DT_DATA_SMALL_HEADER_SIZE) return DT_DATA_SMALL_HEADER_TYPE_dtd_type;
    return nullptr;
}

const dtd_kind_entry_type* dtb_kind_entry_find(int32_t kind) {
    for (int32_t i = 0; dtd_data_declaration_table[i]; ++i)
        if (dtd_data_declaration_table[i]->kind == kind) return dtd_data_declaration_table[i];
    return nullptr;
}

const dtd_field_entry_type* dtb_kind_table_find(int32_t kind) {
    const dtd_kind_entry_type* entry = dtb_kind_entry_find(kind);
    return entry ? entry->table : nullptr;
}

int32_t dtb_swap_bytes(int32_t value) { return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(value))); }

int16_t dtb_swap_bytes(int16_t value) { return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(value))); }

void dtb_swap_bytes_using_table(const char* source, char* destination, const dtd_field_entry_type* table,
                                int32_t count, int32_t length) {
    if (!source || !destination || !table || count <= 0 || length <= 0) return;
    Walk w{source, destination, 0, length};
    swap_bytes(w, table, count);
}

int16_t dtb_element_kind_settle_f(int16_t stored, int32_t kind, int32_t element_size) {
    int16_t settled = stored;
    if (stored < 0)
        settled = static_cast<int16_t>(-stored);
    else if (element_size == 4)
        settled = DT_ELEMENT_KIND_DATA_HNDL;
    int32_t index = dtt_data_template_index_get(kind);
    if (index < 0) index = dtt_data_template_index_get(DT_DATA_KIND_NULL);
    if (index >= 0 && dtt_data_template_directory[index]->element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE)
        settled = DT_ELEMENT_KIND_ORDERED_UNDOABLE;
    return settled;
}

void dtb_data_byte_swap_write(DT_DATA_HNDL record) { byte_swap(record, Direction::to_file); }

void dtb_data_byte_swap_read(DT_DATA_HNDL record) { byte_swap(record, Direction::to_host); }

void dtb_data_byte_swap_back(DT_DATA_HNDL record) { byte_swap(record, Direction::back); }

bool dtb_type_even_end_f(const dtd_field_entry_type* table) { return !is_primitive(table) && needs_even_end(table); }
