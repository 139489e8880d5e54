/*
 * Converts records between host order and the big-endian order of files by following field tables.
 * A table is first flattened into a plan of steps, each a run of equal items to copy, reverse or
 * leave, and the plan is then run over the bytes; a table too varied for a plan is walked item by
 * item with the same alignment rules. The header decides both the table and the element layout, so
 * its values must be read in the order they currently have, and elements are converted only while
 * those values are known in host order. Tables obtained from the key-frame hook have to be handed
 * back after use.
 */
#include "dt_data/dt_data_descriptor.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "dt_data/dt_data_descriptor_internal.h"
#include "dt_data/dt_data_internal.h"

namespace {

// With these defaults both lookups give null, so table choice falls through to the plain header
// layouts and there is never anything to hand back.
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
    // Offset past which nothing is written. An item that would cross it is skipped, yet the
    // position still moves on, so the loops testing position against bound come to an end.
    int64_t bound;
};

bool is_primitive(const dtd_field_entry_type* table) { return table[0].type == nullptr; }

// A composite type holding anything wider than a byte is padded to an even size (2-byte packing).
bool needs_even_end(const dtd_field_entry_type* table) {
    if (is_primitive(table)) return table[0].count > 1;
    // A count of zero or less stops the scan, so both end markers work and the variable element
    // array has no say in the padding of the fixed part.
    for (const dtd_field_entry_type* e = table; e->count > 0; ++e)
        if (needs_even_end(e->type)) return true;
    return false;
}

// The table walked item by item: for the rare type whose plan would not fit.
void primitive(Walk& w, const dtd_field_entry_type* table) {
    int64_t n = table[0].count;
    // Items wider than a byte start even: a long met at position 5 is read from 6. With a bound of
    // 9 it would end at 10, so it is skipped and the position becomes 10.
    if (n > 1 && (w.position & 1)) ++w.position;
    if (w.position + n > w.bound) {
        w.position += n;
        return;
    }
    const char* from = w.source + w.position;
    char* to = w.destination + w.position;
    w.position += n;
    // Handles and pointers are not written, but the position has already passed them, so the
    // fields that follow keep their offsets.
    if (table == hndl_dtd_type || table == ptr_dtd_type) return;
    if (n == 1) {
        *to = *from;
    } else if (n == 2 || n == 4 || n == 8 || n == 10) {
        // The item is copied out first because source and destination may be the same bytes;
        // reversing directly would overwrite bytes still to be read.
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
        // Padding follows each repetition, not just the last: a long and a char take 5 bytes, so
        // the next repetition starts at 6.
        if (even_end && (w.position & 1)) ++w.position;
    }
}

// Converts `count` items of the table from source to destination within `length` bytes: by
// its plan, or walked when the plan would not fit.
void convert(const char* source, char* destination, const dtd_field_entry_type* table, int32_t count, int64_t length) {
    dtb_plan plan;
    if (dtb_plan_make(plan, table, count)) {
        // The plan covers the whole table, whatever the length, so it must be cut to the bound
        // before it runs.
        plan.fit(length);
        dtb_plan_run(plan, source, destination);
        return;
    }
    Walk w{source, destination, 0, length};
    swap_bytes(w, table, count);
}

// A null record gives -1, which fails the minimum size tests made by the callers.
int32_t block_size(DT_DATA_HNDL record) { return record ? hm_handle_size(record.number()) : -1; }

bool has_convertible_elements(int16_t element_kind) {
    // A stored kind may be negated, so the sign is dropped and such elements are still converted
    // when the kind has not been settled.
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

// `file_order` describes the bytes as they are now. It must be false again once the fields have
// been turned, or the values come out reversed.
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
    // The upper limit keeps the last character within one byte: 'A' is 65, so channels run from 0
    // to 190. Both the declared fixed size and the real block must reach past the signature before
    // it is read.
    if (channel < 0 || channel > 0xFF - 'A' || h.fixed_size < key_frame_fixed_size ||
        block_size(record) < key_frame_fixed_size)
        return false;
    int32_t signature;
    // Copied out bytewise, which asks nothing of the alignment of the signature inside the block.
    std::memcpy(&signature, *record.as<char>() + key_frame_signature_at, sizeof signature);
    return (file_order ? dtb_swap_bytes(signature) : signature) == key_frame_signature;
}

// Converts the element array in place, each element from its own start, by the element
// type's plan (walked element by element when the plan would not fit).
void elements_swap(DT_DATA_HNDL record, const dtd_field_entry_type* table, int32_t size) {
    const dtd_field_entry_type* type = variable_entry_type(table);
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    if (!type || h.element_size <= 0 || h.element_count <= 0 || h.fixed_size < 0) return;
    char* base = *record.as<char>();
    // The count in the header is limited to whole elements that the block holds: a block of 100
    // bytes with a fixed part of 68 and elements of 10 gives (100 - 68) / 10 = 3, even if the
    // header says 5.
    const int64_t last = std::min<int64_t>(h.element_count, (size - int64_t{h.fixed_size}) / h.element_size);
    dtb_plan plan;
    const bool planned = dtb_plan_make(plan, type, 1);
    // A type longer than the element size is cut here, so converting one element cannot reach into
    // the next.
    plan.fit(h.element_size);
    for (int64_t i = 0; i < last; ++i) {
        char* element = base + h.fixed_size + i * h.element_size;
        if (planned) {
            dtb_plan_run(plan, element, element);
        } else {
            // Each walk restarts at position 0, so alignment is counted from the element and not
            // from the record, as it is with the plan.
            Walk w{element, element, 0, h.element_size};
            swap_bytes(w, type, 1);
        }
    }
}

// `fixed_size` is passed in because the header field itself changes order during the conversion.
// The smaller of it and the block size is the limit.
void fields_swap(DT_DATA_HNDL record, const dtd_field_entry_type* table, int32_t fixed_size, int32_t size) {
    char* base = *record.as<char>();
    convert(base, base, table, 1, fixed_size < size ? fixed_size : size);
}

// `to_host` settles the stored element kind, while `back` turns the same bytes but leaves the kind
// as it was stored.
enum class Direction { to_file, to_host, back };

void byte_swap(DT_DATA_HNDL record, Direction direction) {
    int32_t size = block_size(record);
    if (!host_swaps || size < DT_DATA_SMALL_HEADER_SIZE) return;
    bool file_order = direction != Direction::to_file;
    // The fixed size and the table are both taken before any byte moves, while the order of the
    // header is still known.
    int32_t fixed_size = header_read(record, file_order).fixed_size;
    bool from_key_frames = false;
    const dtd_field_entry_type* table = dtb_data_table_choose_f(record, file_order, &from_key_frames);
    if (!table) return;
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    if (direction == Direction::to_file) {
        // Elements go first on the way to the file: they need the element size and count in host
        // order, and turning the fields reverses those too.
        if (has_convertible_elements(h.element_kind)) elements_swap(record, table, size);
        fields_swap(record, table, fixed_size, size);
    } else {
        // Coming from the file the order is the opposite: the fields, header included, are turned
        // first so that the element loop can read its sizes.
        fields_swap(record, table, fixed_size, size);
        if (direction == Direction::to_host)
            h.element_kind = dtb_element_kind_settle_f(h.element_kind, h.kind, h.element_size);
        if (has_convertible_elements(h.element_kind)) elements_swap(record, table, size);
    }
    // The table is handed back only now because both the field and the element conversion read it.
    if (from_key_frames) dtb_key_frame_tables.get().dispose(table);
}

} // namespace

// Constant initialization puts the defaults in place before any dynamic initializer can run, so
// the order of static construction does not matter.
constinit hk_hook_table<DTB_KEY_FRAME_TABLES_TYPE> dtb_key_frame_tables{default_key_frame_tables};

void dtb_plan::add(int64_t offset, int64_t width, uint8_t action) {
    if (size_ > 0) {
        dtb_step& last = steps_[size_ - 1];
        // An item that directly continues the last step only raises its count: shorts at 0, 2 and
        // 4 become one step of count 3. A gap, another width or another action starts a new step.
        // A run can still grow when the step array is full.
        if (last.width == width && last.action == action && last.offset + int64_t{last.count} * width == offset &&
            last.count < INT32_MAX) {
            ++last.count;
            return;
        }
    }
    // A step keeps its width in one byte, so wider items cannot be recorded. The overflow mark
    // shows that the steps do not describe the whole table.
    if (size_ == CAPACITY || width > UINT8_MAX) {
        overflow_ = true;
        return;
    }
    steps_[size_++] = {offset, 1, static_cast<uint8_t>(width), action};
}

void dtb_plan::fit(int64_t bound) {
    int32_t kept = 0;
    for (; kept < size_; ++kept) {
        dtb_step& step = steps_[kept];
        // Whole items that fit from the start of the step. For a bound of 10, an offset of 4 and a
        // width of 4, room is 1, so a count of 3 is cut to 1.
        const int64_t room = (bound - step.offset) / step.width;
        if (room < step.count) {
            // The shortened step is counted as kept before leaving the loop. Later steps lie at
            // higher offsets and are dropped.
            if (room > 0) step.count = static_cast<int32_t>(room), ++kept;
            break;
        }
    }
    size_ = kept;
}

namespace {

// The items a walk over `count` repetitions of `table` meets from `position` (2-byte packing:
// wider items and padded composites start and end even).
void plan_walk(dtb_plan& plan, int64_t& position, const dtd_field_entry_type* table, int32_t count) {
    if (is_primitive(table)) {
        const int64_t n = table[0].count;
        const bool reversed = n == 2 || n == 4 || n == 8 || n == 10;
        // Widths other than 1, 2, 4, 8 and 10 are left alone, as are handles and pointers. They
        // still get a step and advance the position.
        const uint8_t action = table == hndl_dtd_type || table == ptr_dtd_type || !(n == 1 || reversed)
                                   ? DTB_STEP_LEAVE
                                   : (n == 1 ? DTB_STEP_COPY : DTB_STEP_REVERSE);
        for (int32_t r = 0; r < count && !plan.full(); ++r) {
            if (n > 1 && (position & 1)) ++position;
            plan.add(position, n, action);
            position += n;
        }
        return;
    }
    const bool even_end = needs_even_end(table);
    for (int32_t r = 0; r < count && !plan.full(); ++r) {
        for (const dtd_field_entry_type* e = table; e->count > 0; ++e) plan_walk(plan, position, e->type, e->count);
        if (even_end && (position & 1)) ++position;
    }
}

// Runs of shorts and longs turned sixteen bytes at a time (SSE2, the baseline of the build),
// the rest one by one.
void reverse_shorts(const char* from, char* to, int32_t count) {
    int32_t k = 0;
#ifdef __SSE2__
    for (; k + 8 <= count; k += 8) {
        // Unaligned loads and stores are needed because fields are only sure to start even. Each
        // block is loaded in full before it is stored, so `from` may equal `to`.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * k),
                         _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
#endif
    // Takes what the blocks of eight leave, 3 of 19 for example, or the whole run without SSE2.
    for (; k < count; ++k) {
        uint16_t v;
        std::memcpy(&v, from + 2 * k, 2);
        v = __builtin_bswap16(v);
        std::memcpy(to + 2 * k, &v, 2);
    }
}

void reverse_longs(const char* from, char* to, int32_t count) {
    int32_t k = 0;
#ifdef __SSE2__
    for (; k + 4 <= count; k += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * k));
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1); // the two halves of each long swapped
        // With the halves already exchanged, swapping the bytes inside each half completes the
        // reversal: 0x12345678 became 0x56781234 and now becomes 0x78563412.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * k),
                         _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
#endif
    for (; k < count; ++k) {
        uint32_t v;
        std::memcpy(&v, from + 4 * k, 4);
        v = __builtin_bswap32(v);
        std::memcpy(to + 4 * k, &v, 4);
    }
}

template <int N>
void reverse_run(const char* from, char* to, int32_t count) {
    // For widths without a built-in swap here. Each item goes through a local copy, so converting
    // in place works.
    for (int32_t i = 0; i < count; ++i, from += N, to += N) {
        char item[N];
        std::memcpy(item, from, N);
        for (int k = 0; k < N / 2; ++k) std::swap(item[k], item[N - 1 - k]);
        std::memcpy(to, item, N);
    }
}

} // namespace

// Steps are appended from position 0 without clearing the plan, so it must be handed in fresh. On
// false the steps are incomplete and the caller has to walk the table instead.
bool dtb_plan_make(dtb_plan& plan, const dtd_field_entry_type* table, int32_t count) {
    int64_t position = 0;
    plan_walk(plan, position, table, count);
    return !plan.full();
}

void dtb_plan_run(const dtb_plan& plan, const char* source, char* destination) {
    for (int32_t i = 0; i < plan.size(); ++i) {
        const dtb_step& step = plan[i];
        const char* from = source + step.offset;
        char* to = destination + step.offset;
        // Bytes left alone are not copied either: in a separate destination they keep whatever it
        // held before.
        if (step.action == DTB_STEP_LEAVE) continue;
        if (step.action == DTB_STEP_COPY) {
            // Copy steps have a width of one, so the count is the number of bytes. In place there
            // is nothing to do.
            if (from != to) std::memmove(to, from, static_cast<size_t>(step.count));
            continue;
        }
        switch (step.width) {
        case 2: reverse_shorts(from, to, step.count); break;
        case 4: reverse_longs(from, to, step.count); break;
        case 8: reverse_run<8>(from, to, step.count); break;
        // Only width 10 gets here, as `plan_walk` gives the reverse action to widths 2, 4, 8 and
        // 10 alone.
        default: reverse_run<10>(from, to, step.count); break;
        }
    }
}

dtb_image_elements::~dtb_image_elements() {
    // The element type is reached through this table, so the table is kept for the life of the
    // object and handed back here if the key-frame hook supplied it.
    if (from_key_frames_) dtb_key_frame_tables.get().dispose(table_);
}

// Replaces the table without handing back an earlier one, so it is meant to be called once per
// object.
void dtb_image_elements::table_choose(DT_DATA_HNDL record, bool file_order) {
    table_ = dtb_data_table_choose_f(record, file_order, &from_key_frames_);
}

// Takes the element kind and size in host order. The plan is made once here and reused for each
// element.
void dtb_image_elements::elements_plan(int16_t element_kind, int32_t element_size) {
    if (!table_ || !has_convertible_elements(element_kind)) return;
    element_type_ = variable_entry_type(table_);
    element_size_ = element_size;
    if (!element_type_ || element_size_ <= 0) return;
    elements_planned_ = dtb_plan_make(elements_, element_type_, 1);
    elements_.fit(element_size_);
}

// Does no check against a block: `elements` must point to the start of an element and have room
// for `count` whole ones.
void dtb_image_elements::elements_convert(char* elements, int32_t count) const {
    if (!element_type_ || element_size_ <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        // The index is widened before multiplying: 100000 elements of 30000 bytes would not fit in
        // 32 bits.
        char* element = elements + static_cast<ptrdiff_t>(i) * element_size_;
        if (elements_planned_) {
            dtb_plan_run(elements_, element, element);
        } else {
            Walk w{element, element, 0, element_size_};
            swap_bytes(w, element_type_, 1);
        }
    }
}

dtb_image_converter::dtb_image_converter(DT_DATA_HNDL record) {
    if (!host_swaps) return;
    // The record is in host order and is only read; the conversion is applied later to the
    // caller's copies.
    table_choose(record, false);
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    elements_plan(h.element_kind, h.element_size);
}

void dtb_image_converter::fields_convert(char* copy, int32_t fixed_size) const {
    if (table_) convert(copy, copy, table_, 1, fixed_size);
}

dtb_image_reader::dtb_image_reader(DT_DATA_HNDL record) {
    if (!host_swaps || block_size(record) < DT_DATA_SMALL_HEADER_SIZE) return;
    table_choose(record, true);
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    // The header is still in file order, so each value is turned separately and the record stays
    // unchanged until `fields_finish`.
    const int32_t element_size = dtb_swap_bytes(h.element_size);
    elements_plan(dtb_element_kind_settle_f(dtb_swap_bytes(h.element_kind), dtb_swap_bytes(h.kind), element_size),
                  element_size);
}

void dtb_image_reader::fields_finish(DT_DATA_HNDL record) const {
    if (!table_) return;
    const int32_t size = block_size(record);
    // Works once per record: the fixed size is read in file order, which holds only until this
    // call has turned the fields.
    fields_swap(record, table_, header_read(record, true).fixed_size, size);
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    h.element_kind = dtb_element_kind_settle_f(h.element_kind, h.kind, h.element_size);
}

// A plain directory of kind 0 takes the directory layout rather than the joint group's, and any
// kind-0 record with the full header that header's own: a joint group carries the small header,
// and over a full one its name would lie on the stamps and selections.
const dtd_field_entry_type* dtb_data_table_choose_f(DT_DATA_HNDL record, bool file_order, bool* from_key_frames) {
    *from_key_frames = false;
    if (block_size(record) < DT_DATA_SMALL_HEADER_SIZE) return nullptr;
    const Header h = header_read(record, file_order);
    if (h.kind == DT_DATA_KIND_NULL) {
        // The sign is ignored because a directory's element kind may still be in its stored,
        // negated form.
        if (std::abs(h.element_kind) == DT_ELEMENT_KIND_DATA_HNDL) return DT_DATA_DIRECTORY_TYPE_dtd_type;
        if (h.header_size == DT_DATA_HEADER_SIZE) return DT_DATA_HEADER_TYPE_dtd_type;
    }
    if (movie_channel_placement(record, h, file_order)) return dtb_kind_table_find(movie_channel_placement_kind);
    if (const dtd_field_entry_type* t = dtb_kind_table_find(h.kind)) return t;
    // The hook is asked only after the declared kinds, and is told through the choice of function
    // which order the record is in.
    const dtd_field_entry_type* t =
        file_order ? dtb_key_frame_tables.get().read_create(record) : dtb_key_frame_tables.get().write_create(record);
    if (t) {
        *from_key_frames = true;
        // The flag obliges the caller to pass this table to `dispose`; the declared tables are
        // static and must not go there.
        return t;
    }
    // For an unknown kind only the header can be described, so the rest of the fixed part stays as
    // it is. With neither header size the result is null and `byte_swap` leaves the record alone.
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

void dtb_swap_bytes_using_table(const char* source, char* destination, const dtd_field_entry_type* table, int32_t count,
                                int32_t length) {
    if (!source || !destination || !table || count <= 0 || length <= 0) return;
    convert(source, destination, table, count, length);
}

// Apply it once to the stored value. Where the template does not decide, -1 with element size 4
// settles to 1, but settling that 1 again would make it a directory.
int16_t dtb_element_kind_settle_f(int16_t stored, int32_t kind, int32_t element_size) {
    int16_t settled = stored;
    if (stored < 0)
        settled = static_cast<int16_t>(-stored);
    else if (element_size == 4)
        settled = DT_ELEMENT_KIND_DATA_HNDL;
    int32_t index = dtt_data_template_index_get(kind);
    // A kind without a template is judged by the template of kind 0. This test comes last, so an
    // ordered template overrides both the sign and the size rule.
    if (index < 0) index = dtt_data_template_index_get(DT_DATA_KIND_NULL);
    if (index >= 0 && dtt_data_template_directory[index]->element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE)
        settled = DT_ELEMENT_KIND_ORDERED_UNDOABLE;
    return settled;
}

void dtb_data_byte_swap_write(DT_DATA_HNDL record) { byte_swap(record, Direction::to_file); }

void dtb_data_byte_swap_read(DT_DATA_HNDL record) { byte_swap(record, Direction::to_host); }

void dtb_data_byte_swap_back(DT_DATA_HNDL record) { byte_swap(record, Direction::back); }

// A primitive gives false even when wide: its alignment is applied at its start, and end padding
// belongs to composites.
bool dtb_type_even_end_f(const dtd_field_entry_type* table) { return !is_primitive(table) && needs_even_end(table); }
