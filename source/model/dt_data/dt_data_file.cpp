#include "dt_data/dt_data_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_descriptor.h"
#include "dt_data/dt_data_descriptor_internal.h"
#include "dt_data/dt_data_internal.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "file/file_manager.h"

namespace {

constexpr int16_t END_OF_DATA_ERR = -39; // the platform's end-of-file error
constexpr int16_t PARAMETER_ERR = -50;
constexpr int32_t DAMAGED_IMAGE_STRING = 15950;
constexpr int32_t M = DT_DATA_MEMORY_ONLY_HEADER_SIZE;
// Bytes of an image up to and including element_count: enough to check its sizes.
constexpr int32_t IMAGE_SMALL_HEADER = DT_DATA_SMALL_HEADER_SIZE - M;

int32_t file_order(int32_t v) { return host_swaps ? dtb_swap_bytes(v) : v; }
int16_t file_order(int16_t v) { return host_swaps ? dtb_swap_bytes(v) : v; }

DT_DATA_HNDL slot_get(DT_DATA_HNDL record, int32_t n) {
    DT_DATA_HNDL child;
    std::memcpy(&child, *record.as<char>() + hdr(record).fixed_size + 4 * n, sizeof child);
    return child;
}

void slot_set(DT_DATA_HNDL record, int32_t n, DT_DATA_HNDL child) {
    std::memcpy(*record.as<char>() + hdr(record).fixed_size + 4 * n, &child, sizeof child);
}

bool stored(DT_DATA_HNDL child) { return child && !hdr(child).memory_only_header.memory_only; }

void damaged() { em_error_report_with_string_resource(DAMAGED_IMAGE_STRING); }

// The record's header agrees with its block, so its image can be taken from it.
bool writable(DT_DATA_HNDL record) {
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    int64_t block = hm_handle_size(record.number());
    if (block < DT_DATA_SMALL_HEADER_SIZE || h.size != block || h.fixed_size < DT_DATA_SMALL_HEADER_SIZE ||
        h.fixed_size > h.size || h.element_count < 0)
        return false;
    return !is_directory(record) || h.fixed_size + 4 * static_cast<int64_t>(h.element_count) <= h.size;
}

// Elements converted for writing are gathered into pieces of about this many bytes, and large
// arrays read in pieces of about this many, each converted while it is still in the cache.
constexpr int32_t IMAGE_PIECE = 1 << 16;
constexpr int32_t IMAGE_READ_PIECE = 1 << 16;

// Whether element n of an ordered record is room kept between its elements: an empty slot
// that no lookup takes for an element (its deleted_stamp not 0), which means nothing on disk.
bool room_at(DT_DATA_HNDL record, int32_t n) {
    DT_ELEMENT_HEADER_TYPE e;
    std::memcpy(&e, *record.as<char>() + hdr(record).fixed_size + static_cast<ptrdiff_t>(n) * hdr(record).element_size,
                sizeof e);
    return e.id == -1 && e.deleted_stamp != 0;
}

bool ordered(DT_DATA_HNDL record) {
    return hdr(record).element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE &&
           hdr(record).element_size >= static_cast<int32_t>(sizeof(DT_ELEMENT_HEADER_TYPE));
}

// Writes one record's image: header and fields in file order, then for a directory one
// zeroed slot per stored child (the slots mean nothing on disk), else its elements in file
// order (an ordered record's room left out). Everything is converted in copies, piece by
// piece: the record is only read.
void image_write(DT_DATA_HNDL record, dt_data_write_function_type write, intptr_t user) {
    dt_data_lock(record);
    const DT_DATA_HEADER_TYPE_STRUCT saved = hdr(record);
    bool directory = is_directory(record);
    int32_t kept = saved.element_count;
    if (directory)
        for (int32_t i = 0; i < saved.element_count; ++i)
            if (!stored(slot_get(record, i))) --kept;
    int32_t rooms = 0;
    if (!directory && ordered(record) &&
        int64_t{saved.size} == saved.fixed_size + int64_t{saved.element_count} * saved.element_size)
        for (int32_t i = 0; i < saved.element_count; ++i) rooms += room_at(record, i);
    kept -= rooms;
    int32_t image_length = saved.size - 4 * (saved.element_count - kept - rooms) - rooms * saved.element_size - M;
    if (write == dt_data_write_function_size_e) {
        // Counting needs the lengths only, not the bytes in file order.
        write(nullptr, image_length, user);
        dt_data_unlock(record);
        return;
    }
    std::vector<char> piece;
    const int64_t element_bytes = int64_t{saved.element_count} * saved.element_size;
    // A record without elements needs no room for one, whatever element size its header gives.
    const int64_t piece_size =
        element_bytes > 0 ? std::max<int64_t>(std::min<int64_t>(element_bytes, IMAGE_PIECE), saved.element_size) : 0;
    // At least a whole header: a record with the small header has fixed parts shorter than it.
    const auto piece_bytes =
        std::max<int64_t>({saved.fixed_size, piece_size, int64_t{sizeof(DT_DATA_HEADER_TYPE_STRUCT)}});
    if (!dt_ordered::scratch_resize(piece, static_cast<size_t>(piece_bytes))) {
        dt_data_unlock(record);
        return;
    }
    const dtb_image_converter converter(record);
    // The header and fields: the header says what the image holds while they are converted,
    // then takes the image's sizes.
    const char* block = *record.as<char>();
    std::memcpy(piece.data(), block, static_cast<size_t>(saved.fixed_size));
    DT_DATA_HEADER_TYPE_STRUCT h;
    std::memcpy(&h, piece.data(), sizeof h);
    h.element_count = kept;
    h.element_kind = static_cast<int16_t>(-saved.element_kind);
    std::memcpy(piece.data(), &h, sizeof h);
    converter.fields_convert(piece.data(), saved.fixed_size);
    std::memcpy(&h, piece.data(), sizeof h);
    h.size = file_order(image_length);
    h.data_header_size = file_order(static_cast<int16_t>(saved.data_header_size - M));
    h.fixed_size = file_order(saved.fixed_size - M);
    std::memcpy(piece.data(), &h, sizeof h);
    bool failed = write(piece.data() + M, saved.fixed_size - M, user);

    if (directory) {
        std::memset(piece.data(), 0, piece.size());
        for (int64_t left = 4 * int64_t{kept}; !failed && left > 0; left -= static_cast<int64_t>(piece.size()))
            failed = write(piece.data(),
                           static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size()))), user);
    } else if (rooms > 0) {
        // The elements but the room, a piece at a time, converted.
        const int64_t per_piece = static_cast<int64_t>(piece.size()) / saved.element_size;
        int64_t n = 0;
        for (int32_t i = 0; !failed && i <= saved.element_count; ++i) {
            if (i < saved.element_count && room_at(record, i)) continue;
            if (n == per_piece || (i == saved.element_count && n > 0)) {
                converter.elements_convert(piece.data(), static_cast<int32_t>(n));
                failed = write(piece.data(), static_cast<int32_t>(n * saved.element_size), user);
                n = 0;
            }
            if (i == saved.element_count) break;
            std::memcpy(piece.data() + n++ * saved.element_size,
                        *record.as<char>() + saved.fixed_size + static_cast<ptrdiff_t>(i) * saved.element_size,
                        static_cast<size_t>(saved.element_size));
        }
    } else {
        // The rest of the block: the whole elements in it converted, any bytes past them as they lie.
        const int64_t rest = int64_t{saved.size} - saved.fixed_size;
        const int64_t whole =
            saved.element_size > 0 ? std::min<int64_t>(saved.element_count, rest / saved.element_size) : 0;
        const int64_t per_piece = saved.element_size > 0 ? static_cast<int64_t>(piece.size()) / saved.element_size : 0;
        for (int64_t at = 0; !failed && at < rest;) {
            const int64_t first = saved.element_size > 0 ? at / saved.element_size : whole;
            const int64_t n = first < whole ? std::min(per_piece, whole - first) : 0;
            const int64_t bytes =
                n > 0 ? n * saved.element_size : std::min<int64_t>(rest - at, static_cast<int64_t>(piece.size()));
            std::memcpy(piece.data(), *record.as<char>() + saved.fixed_size + at, static_cast<size_t>(bytes));
            if (n > 0) converter.elements_convert(piece.data(), static_cast<int32_t>(n));
            failed = write(piece.data(), static_cast<int32_t>(bytes), user);
            at += bytes;
        }
    }
    dt_data_unlock(record);
}

bool tree_write(DT_DATA_HNDL record, dt_data_write_function_type write, intptr_t user) {
    if (!writable(record)) {
        damaged();
        return true;
    }
    image_write(record, write, user);
    if (em_error_occurred_f() || !is_directory(record)) return em_error_occurred_f();
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        DT_DATA_HNDL child = slot_get(record, i);
        if (stored(child) && tree_write(child, write, user)) break;
    }
    return em_error_occurred_f();
}

// The sizes an image declares, checked before any of its body is read.
struct ImageSizes {
    int32_t total; // size in memory: image length + 12
    int16_t element_kind;
};

bool image_sizes_check(const DT_DATA_HEADER_TYPE_STRUCT& file, ImageSizes* out) {
    int64_t length = file_order(file.size);
    int32_t header_size = file_order(file.data_header_size) + M;
    int64_t fixed = static_cast<int64_t>(file_order(file.fixed_size)) + M;
    int64_t element_size = file_order(file.element_size);
    int64_t count = file_order(file.element_count);
    int16_t element_kind =
        dtb_element_kind_settle_f(file_order(file.element_kind), file_order(file.kind), file_order(file.element_size));
    bool sound = length >= IMAGE_SMALL_HEADER && length <= INT32_MAX - M &&
                 (header_size == DT_DATA_HEADER_SIZE || header_size == DT_DATA_SMALL_HEADER_SIZE) &&
                 fixed >= DT_DATA_SMALL_HEADER_SIZE && element_size >= 0 && count >= 0 &&
                 fixed + count * element_size == length + M && element_kind >= DT_ELEMENT_KIND_NULL &&
                 element_kind <= DT_ELEMENT_KIND_ORDERED_UNDOABLE &&
                 (element_kind != DT_ELEMENT_KIND_DATA_HNDL || element_size == 4) &&
                 (element_kind != DT_ELEMENT_KIND_ORDERED_UNDOABLE ||
                  element_size >= static_cast<int64_t>(sizeof(DT_ELEMENT_HEADER_TYPE)));
    out->total = static_cast<int32_t>(length + M);
    out->element_kind = element_kind;
    return sound;
}

// Where a tree is read from: the callback, and, when it can tell, how many bytes are left;
// and a piece of memory in which large element arrays are turned to host order on their way.
struct Source {
    dt_data_read_function_type read;
    intptr_t user;
    int64_t (*left)(intptr_t user); // null when the callback cannot tell
    std::vector<char>* piece = nullptr;
};

// Sets the header of a record holding its image's header and fields (in file order) to the
// sizes it has in memory, as the conversion to host order expects them.
void image_header_settle(DT_DATA_HNDL record, int32_t total) {
    DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    h.locked_count = 0;
    h.size = file_order(total);
    h.data_header_size = file_order(static_cast<int16_t>(file_order(h.data_header_size) + M));
    h.fixed_size = file_order(file_order(h.fixed_size) + M);
}

// Reads `count` elements into `to`, turned to host order: a large array a piece at a time
// through the source's piece of memory, where each is turned while it is in the cache and
// then copied to its place (the array's memory written once); a small one in place.
bool elements_read(char* to, int64_t count, int32_t element_size, const dtb_image_reader& reader,
                   const Source& source) {
    const int64_t bytes = count * element_size;
    if (bytes < 2 * IMAGE_READ_PIECE || !source.piece) {
        if (source.read(to, static_cast<int32_t>(bytes), source.user)) return false;
        reader.elements_convert(to, static_cast<int32_t>(count));
        return true;
    }
    const int64_t per_piece = std::max<int64_t>(1, IMAGE_READ_PIECE / element_size);
    if (static_cast<int64_t>(source.piece->size()) < per_piece * element_size &&
        !dt_ordered::scratch_resize(*source.piece, static_cast<size_t>(per_piece * element_size)))
        return false;
    for (int64_t first = 0; first < count; first += per_piece) {
        const int64_t n = std::min(per_piece, count - first);
        char* piece = source.piece->data();
        if (source.read(piece, static_cast<int32_t>(n * element_size), source.user)) return false;
        reader.elements_convert(piece, static_cast<int32_t>(n));
        std::memcpy(to + first * element_size, piece, static_cast<size_t>(n * element_size));
    }
    return true;
}

// Reads the rest of an image into a record sized once, its elements turned to host order as
// they arrive, then its fields.
bool image_body_read_sized(DT_DATA_HNDL record, int32_t total, const Source& source) {
    if (total - DT_DATA_SMALL_HEADER_SIZE > source.left(source.user)) {
        em_error_report(END_OF_DATA_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    if (!mm_handle_resize_f(record, total)) return false;
    const int32_t fixed = file_order(hdr(record).fixed_size) + M;
    if (fixed > DT_DATA_SMALL_HEADER_SIZE &&
        source.read(*record.as<char>() + DT_DATA_SMALL_HEADER_SIZE, fixed - DT_DATA_SMALL_HEADER_SIZE, source.user))
        return false;
    image_header_settle(record, total);
    const dtb_image_reader reader(record);
    // Whole elements (the sizes were checked: they fill the rest of the image).
    const int32_t element_size = file_order(hdr(record).element_size);
    const int64_t count = element_size > 0 ? (total - int64_t{fixed}) / element_size : 0;
    dt_data_lock(record);
    const bool read = count <= 0 || elements_read(*record.as<char>() + fixed, count, element_size, reader, source);
    dt_data_unlock(record);
    if (!read) return false;
    reader.fields_finish(record);
    return true;
}

// Reads the rest of an image when the source cannot tell how much is left: the record grows
// only as the data arrives, so a length that runs past the data never costs more than about
// twice what was there; then the whole record is turned to host order.
bool image_body_read_growing(DT_DATA_HNDL record, int32_t total, const Source& source) {
    int32_t have = DT_DATA_SMALL_HEADER_SIZE;
    while (have < total) {
        int32_t step = static_cast<int32_t>(std::min<int64_t>(total - have, std::max<int32_t>(have, 4096)));
        if (!mm_handle_resize_f(record, have + step)) return false;
        if (source.read(*record.as<char>() + have, step, source.user)) return false;
        have += step;
    }
    if (mm_handle_size_get_f(record) != total && !mm_handle_resize_f(record, total)) return false;
    image_header_settle(record, total);
    dtb_data_byte_swap_read(record);
    return true;
}

DT_DATA_HNDL tree_read(const Source& source, int32_t depth) {
    if (depth > DT_DATA_READ_DEPTH_MAX) {
        damaged();
        return nullptr;
    }
    DT_DATA_HNDL record = dt_data_create_f(DT_DATA_KIND_NULL, 0, 0);
    if (!record) return nullptr;
    // Until it is converted the header is in file order: failures release the bare block.
    ImageSizes sizes{};
    if (source.read(*record.as<char>() + M, IMAGE_SMALL_HEADER, source.user)) {
        mm_handle_dispose(record);
        return nullptr;
    }
    if (!image_sizes_check(hdr(record), &sizes)) {
        damaged();
        mm_handle_dispose(record);
        return nullptr;
    }
    const int32_t fixed_size = file_order(hdr(record).fixed_size) + M;
    if (!(source.left ? image_body_read_sized : image_body_read_growing)(record, sizes.total, source)) {
        mm_handle_dispose(record);
        return nullptr;
    }
    if (hdr(record).size != sizes.total || hdr(record).fixed_size != fixed_size ||
        hdr(record).element_kind != sizes.element_kind) {
        // A key-frame table that does not describe the header left it unconverted.
        damaged();
        mm_handle_dispose(record);
        return nullptr;
    }
    dt_data_memory_only_header_initialize(record);

    if (is_directory(record)) {
        int32_t n = hdr(record).element_count;
        hdr(record).element_count = 0;
        for (int32_t i = 0; i < n; ++i) {
            DT_DATA_HNDL child = tree_read(source, depth + 1);
            if (!child) break;
            slot_set(record, i, child);
            hdr(record).element_count = i + 1;
        }
        if (!em_error_occurred_f() && hdr(record).element_count != n) damaged();
    }
    if (em_error_occurred_f()) {
        dt_data_dispose(record);
        return nullptr;
    }
    return record;
}

int64_t ptr_left(intptr_t user) {
    const DT_DATA_PTR_CURSOR_TYPE* cursor = reinterpret_cast<const DT_DATA_PTR_CURSOR_TYPE*>(user);
    return cursor->end - cursor->position;
}

int64_t file_left(intptr_t user) {
    const int32_t reference = *reinterpret_cast<const int32_t*>(user);
    const int16_t errors = em_error_count_get_f();
    const int64_t left = int64_t{fm_file_length_get_f(reference)} - fm_file_position_get_f(reference);
    em_error_count_set(errors); // a file that cannot tell is read as it comes
    return left < 0 ? 0 : left;
}

} // namespace

bool dt_data_write_function_size_e(const char*, int32_t length, intptr_t user) {
    int32_t* total = reinterpret_cast<int32_t*>(user);
    if (length < 0 || *total > INT32_MAX - length)
        em_error_report(PARAMETER_ERR, EM_MANAGER_PLATFORM);
    else
        *total += length;
    return em_error_occurred_f();
}

bool dt_data_write_function_ptr_write_e(const char* bytes, int32_t length, intptr_t user) {
    DT_DATA_PTR_CURSOR_TYPE* cursor = reinterpret_cast<DT_DATA_PTR_CURSOR_TYPE*>(user);
    if (length < 0 || length > cursor->end - cursor->position) {
        em_error_report(PARAMETER_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    std::memcpy(cursor->position, bytes, static_cast<size_t>(length));
    cursor->position += length;
    return em_error_occurred_f();
}

bool dt_data_write_function_handle_write_e(const char* bytes, int32_t length, intptr_t user) {
    return mm_handle_ptr_concat_e(Handle(static_cast<uint32_t>(user)), bytes, length);
}

bool dt_data_read_function_ptr_read_e(char* buffer, int32_t length, intptr_t user) {
    DT_DATA_PTR_CURSOR_TYPE* cursor = reinterpret_cast<DT_DATA_PTR_CURSOR_TYPE*>(user);
    if (length < 0 || length > cursor->end - cursor->position) {
        em_error_report(END_OF_DATA_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    std::memcpy(buffer, cursor->position, static_cast<size_t>(length));
    cursor->position += length;
    return em_error_occurred_f();
}

bool dt_data_write_function_file_write_e(const char* bytes, int32_t length, intptr_t user) {
    int32_t reference = *reinterpret_cast<const int32_t*>(user);
    if (fm_file_write_f(reference, bytes, length) != length && !em_error_occurred_f())
        em_error_report(PARAMETER_ERR, EM_MANAGER_PLATFORM);
    return em_error_occurred_f();
}

bool dt_data_read_function_file_read_e(char* buffer, int32_t length, intptr_t user) {
    int32_t reference = *reinterpret_cast<const int32_t*>(user);
    if (fm_file_read_f(reference, buffer, length) != length && !em_error_occurred_f())
        em_error_report(END_OF_DATA_ERR, EM_MANAGER_PLATFORM);
    return em_error_occurred_f();
}

bool dt_data_write_e(DT_DATA_HNDL record, dt_data_write_function_type write, intptr_t user) {
    if (!record) return em_error_occurred_f();
    return tree_write(record, write, user);
}

DT_DATA_HNDL dt_data_read_f(dt_data_read_function_type read, intptr_t user) {
    int64_t (*left)(intptr_t) = nullptr;
    if (read == dt_data_read_function_ptr_read_e) left = ptr_left;
    if (read == dt_data_read_function_file_read_e) left = file_left;
    std::vector<char> piece;
    return tree_read({read, user, left, &piece}, 0);
}

int32_t dt_data_file_size_needed_get_f(DT_DATA_HNDL record) {
    int32_t total = 0;
    dt_data_write_e(record, dt_data_write_function_size_e, reinterpret_cast<intptr_t>(&total));
    return total;
}

bool dt_data_handle_write_e(DT_DATA_HNDL record, Handle handle) {
    if (!handle) {
        em_error_report(HM_NIL_HANDLE_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    return dt_data_write_e(record, dt_data_write_function_handle_write_e, static_cast<intptr_t>(handle.number()));
}

DT_DATA_HNDL dt_data_handle_read_f(Handle handle, int32_t* position) {
    int32_t size = mm_handle_size_get_f(handle);
    if (!handle || !position || *position < 0 || *position > size) {
        em_error_report(PARAMETER_ERR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    int16_t state = 0;
    mm_handle_state_get(handle, &state);
    mm_handle_lock(handle);
    DT_DATA_PTR_CURSOR_TYPE cursor{*handle + *position, *handle + size};
    DT_DATA_HNDL root = dt_data_read_f(dt_data_read_function_ptr_read_e, reinterpret_cast<intptr_t>(&cursor));
    if (root) *position = static_cast<int32_t>(cursor.position - *handle);
    mm_handle_state_set(handle, state);
    return root;
}

// Reference storage ------------------------------------------------------------------------
namespace {

// The size and element count a record's image has: a directory's memory-only children and
// empty slots are left out of it.
void image_counts(DT_DATA_HNDL record, int32_t* size, int32_t* count) {
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    int32_t kept = h.element_count;
    if (is_directory(record))
        for (int32_t i = 0; i < h.element_count; ++i)
            if (!stored(slot_get(record, i))) --kept;
    *size = h.size - 4 * (h.element_count - kept);
    *count = kept;
}

DT_DATA_HNDL placeholder_make(DT_DATA_HNDL shared, int32_t index) {
    DT_DATA_HNDL placeholder = dt_data_create_without_template_f(
        DT_DATA_KIND_REFERENCE_STORAGE, sizeof(DTR_DATA_REFERENCE_STORAGE_TYPE), 0, DT_ELEMENT_KIND_NULL);
    if (!placeholder) return nullptr;
    auto* p = reinterpret_cast<DTR_DATA_REFERENCE_STORAGE_TYPE*>(*placeholder);
    const DT_DATA_HEADER_TYPE_STRUCT& s = hdr(shared);
    p->index = index;
    p->original_header = {};
    // The record as it is read back: its memory-only children (a figure's drawing cache) are not.
    image_counts(shared, &p->original_header.size, &p->original_header.element_count);
    p->original_header.version = s.version;
    p->original_header.data_header_size = s.data_header_size;
    p->original_header.kind = s.kind;
    p->original_header.fixed_size = s.fixed_size;
    // Marks the placeholder as made here, in memory only: restoring after a write takes back
    // these alone, never a placeholder that came from a file.
    dtm_data_memory_only_field_long_set_f(placeholder, DT_DATA_KIND_REFERENCE_STORAGE);
    return placeholder;
}

bool made_by_setup(DT_DATA_HNDL placeholder) {
    return dtm_data_memory_only_field_long_get_f(placeholder) == DT_DATA_KIND_REFERENCE_STORAGE;
}

// The stored record a placeholder stands for, when its index and header still match.
DT_DATA_HNDL placeholder_resolve(DT_DATA_HNDL placeholder, DT_DATA_HNDL storage) {
    if (hdr(placeholder).kind != DT_DATA_KIND_REFERENCE_STORAGE ||
        hm_handle_size(placeholder.number()) < static_cast<int32_t>(sizeof(DTR_DATA_REFERENCE_STORAGE_TYPE)))
        return nullptr;
    const auto* p = reinterpret_cast<const DTR_DATA_REFERENCE_STORAGE_TYPE*>(*placeholder);
    DT_DATA_HNDL shared = dt_data_element_hndl_get_f(storage, p->index);
    if (!shared || hdr(shared).kind != p->original_header.kind) return nullptr;
    int32_t size = 0, count = 0;
    image_counts(shared, &size, &count);
    return size == p->original_header.size && count == p->original_header.element_count ? shared : nullptr;
}

// The root's storage directory; a damaged 'DTRD' record that is not a directory is none.
DT_DATA_HNDL storage_find(DT_DATA_HNDL root) {
    DT_DATA_HNDL storage = dt_data_field_hndl_get_f(root, DT_DATA_KIND_REFERENCE_DIRECTORY);
    return storage && is_directory(storage) ? storage : nullptr;
}

// Puts the shared records back, then drops the storage directory (from the root if it is there).
void restore(DT_DATA_HNDL root, DT_DATA_HNDL storage, boolean add_reference) {
    dtr_data_reference_restore_from_storage_recursive_f(root, storage, add_reference);
    int32_t at = dt_data_element_data_hndl_index_get_f(root, storage);
    if (at >= 0)
        dt_data_element_data_hndl_delete(root, storage);
    else
        dt_data_dispose(storage);
}

} // namespace

bool dtr_data_reference_storage_setup_recursive_f(DT_DATA_HNDL record, DT_DATA_HNDL storage) {
    if (!record || hdr(record).kind == DT_DATA_KIND_REFERENCE_DIRECTORY || !is_directory(record)) return true;
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        DT_DATA_HNDL child = slot_get(record, i);
        if (!stored(child)) continue;
        if (!dtr_data_reference_storage_setup_recursive_f(child, storage)) return false;
        if (hdr(child).memory_only_header.reference_count <= 1 ||
            hdr(child).memory_only_header.store_references_on_disk != DT_REF_KIND_STORE_REFERENCES_ON_DISK)
            continue;
        int32_t index = dt_data_element_data_hndl_index_get_f(storage, child);
        if (index < 0) {
            index = hdr(storage).element_count;
            if (!dt_data_element_reference_insert_f(storage, child, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK))
                return false;
        }
        DT_DATA_HNDL placeholder = placeholder_make(child, index);
        if (!placeholder) return false;
        slot_set(record, i, placeholder);
    }
    return true;
}

bool dtr_data_reference_storage_setup_f(DT_DATA_HNDL root) {
    if (!root) return false;
    if (!is_directory(root)) return true; // nothing below it to share
    DT_DATA_HNDL storage = dt_data_directory_create_f(DT_DATA_KIND_REFERENCE_DIRECTORY);
    if (!storage) return false;
    if (dtr_data_reference_storage_setup_recursive_f(root, storage) &&
        !dt_data_element_hndl_insert_e(root, storage, -1))
        return true;
    restore(root, storage, false);
    return false;
}

namespace {

// Whether `target` can be reached from `from` through directory slots.
bool reaches(DT_DATA_HNDL from, DT_DATA_HNDL target, std::unordered_set<uint32_t>& seen) {
    if (from == target) return true;
    if (!seen.insert(from.number()).second || !is_directory(from)) return false;
    for (int32_t i = 0; i < hdr(from).element_count; ++i) {
        DT_DATA_HNDL child = slot_get(from, i);
        if (child && reaches(child, target, seen)) return true;
    }
    return false;
}

// Levels below `record` (0 for a record without children).
int32_t height(DT_DATA_HNDL record, std::unordered_map<uint32_t, int32_t>& known) {
    if (!is_directory(record)) return 0;
    auto found = known.find(record.number());
    if (found != known.end()) return found->second;
    int32_t h = 0;
    for (int32_t i = 0; i < hdr(record).element_count; ++i)
        if (DT_DATA_HNDL child = slot_get(record, i)) h = std::max(h, 1 + height(child, known));
    known[record.number()] = h;
    return h;
}

// Each stored record's own placeholders are restored once, at its first place. After a write
// only the placeholders the setup made are taken back. After a read, a placeholder stays where
// its record would contain its own parent or nest deeper than a read allows, so a damaged file
// never makes a cycle or a tree the recursive operations cannot walk.
struct RestoreWalk {
    DT_DATA_HNDL storage;
    boolean add_reference;
    std::unordered_set<uint32_t> walked;

    bool fits(DT_DATA_HNDL shared, DT_DATA_HNDL parent, int32_t depth) {
        std::unordered_map<uint32_t, int32_t> known;
        std::unordered_set<uint32_t> seen;
        return depth + 1 + height(shared, known) <= DT_DATA_READ_DEPTH_MAX && !reaches(shared, parent, seen);
    }

    void walk(DT_DATA_HNDL record, int32_t depth) {
        if (!record || hdr(record).kind == DT_DATA_KIND_REFERENCE_DIRECTORY || !is_directory(record)) return;
        for (int32_t i = 0; i < hdr(record).element_count; ++i) {
            DT_DATA_HNDL child = slot_get(record, i);
            if (!child) continue;
            walk(child, depth + 1);
            DT_DATA_HNDL shared = placeholder_resolve(child, storage);
            if (!shared || (add_reference ? !fits(shared, record, depth) : !made_by_setup(child))) continue;
            if (add_reference) dt_data_reference_add_f(shared, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
            slot_set(record, i, shared);
            dt_data_dispose(child);
            if (walked.insert(shared.number()).second) walk(shared, depth + 1);
        }
    }
};

} // namespace

bool dtr_data_reference_restore_from_storage_recursive_f(DT_DATA_HNDL record, DT_DATA_HNDL storage,
                                                         boolean add_reference) {
    if (storage && is_directory(storage)) RestoreWalk{storage, add_reference, {}}.walk(record, 0);
    return true;
}

bool dtr_data_reference_restore_from_storage_f(DT_DATA_HNDL root, boolean add_reference) {
    DT_DATA_HNDL storage = storage_find(root);
    if (storage) restore(root, storage, add_reference);
    return true;
}

// Files -----------------------------------------------------------------------------------
namespace {

// Gathers the records' bytes into runs of this many before they go to the file: a tree of small
// records costs few writes, and a large tree needs no copy of the whole file in memory.
constexpr size_t FILE_RUN = 1 << 18;
// The bytes read at a time while a tree's headers are walked to find its length.
constexpr int32_t EXTENT_WINDOW = 1 << 14;

struct FileRun {
    int32_t reference;
    std::vector<char> bytes;

    bool flush_e() {
        const bool failed =
            !bytes.empty() && dt_data_write_function_file_write_e(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                                  reinterpret_cast<intptr_t>(&reference));
        bytes.clear();
        return failed;
    }
};

bool file_run_write_e(const char* data, int32_t length, intptr_t user) {
    FileRun* run = reinterpret_cast<FileRun*>(user);
    const size_t n = static_cast<size_t>(length);
    if (run->bytes.size() + n > run->bytes.capacity() && run->flush_e()) return true;
    if (n > run->bytes.capacity())
        return dt_data_write_function_file_write_e(data, length, reinterpret_cast<intptr_t>(&run->reference));
    run->bytes.insert(run->bytes.end(), data, data + n); // within the room reserved: nothing moves
    return em_error_occurred_f();
}

} // namespace

bool dt_data_file_write_e(DT_DATA_HNDL root, int32_t file_reference) {
    if (!root) return em_error_occurred_f();
    if (!dtr_data_reference_storage_setup_f(root)) return em_error_occurred_f();
    FileRun run{file_reference, {}};
    try {
        run.bytes.reserve(FILE_RUN);
    } catch (const std::exception&) {
        // Without room for a run every record goes to the file as it comes.
    }
    if (!dt_data_write_e(root, file_run_write_e, reinterpret_cast<intptr_t>(&run))) run.flush_e();
    dtr_data_reference_restore_from_storage_f(root, false);
    return em_error_occurred_f();
}

namespace {

// Reads a file a run at a time from where it stood; an image that runs past a run is read
// straight into its record.
struct FileReader {
    int32_t reference;
    int64_t left; // bytes of the tree not yet handed out
    std::vector<char> run;
    size_t at = 0, held = 0; // the run's unread bytes: run[at, held)
};

bool file_reader_read_e(char* buffer, int32_t length, intptr_t user) {
    FileReader* r = reinterpret_cast<FileReader*>(user);
    if (length < 0 || length > r->left) {
        em_error_report(END_OF_DATA_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    r->left -= length;
    size_t wanted = static_cast<size_t>(length);
    const size_t from_run = std::min(wanted, r->held - r->at);
    std::memcpy(buffer, r->run.data() + r->at, from_run);
    r->at += from_run;
    buffer += from_run;
    wanted -= from_run;
    if (wanted == 0) return em_error_occurred_f();
    if (wanted >= r->run.size() / 4) { // a large piece is read straight where it goes
        if (fm_file_read_f(r->reference, buffer, static_cast<int32_t>(wanted)) != static_cast<int32_t>(wanted) &&
            !em_error_occurred_f())
            em_error_report(END_OF_DATA_ERR, EM_MANAGER_PLATFORM);
        return em_error_occurred_f();
    }
    const int32_t fill = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(r->run.size()), r->left + static_cast<int64_t>(wanted)));
    if (fm_file_read_f(r->reference, r->run.data(), fill) != fill) {
        if (!em_error_occurred_f()) em_error_report(END_OF_DATA_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    r->held = static_cast<size_t>(fill);
    std::memcpy(buffer, r->run.data(), wanted);
    r->at = wanted;
    return em_error_occurred_f();
}

int64_t file_reader_left(intptr_t user) { return reinterpret_cast<const FileReader*>(user)->left; }

} // namespace

DT_DATA_HNDL dt_data_file_read_f(int32_t file_reference) {
    const int32_t start = fm_file_position_get_f(file_reference);
    // Only the tree is read; a tree whose headers do not hold together is read record by record
    // instead, which says where it fails.
    const int32_t length = dt_data_file_extent_get_f(file_reference);
    if (em_error_occurred_f()) return nullptr;
    FileReader reader{file_reference, length, {}};
    std::vector<char> piece;
    try {
        if (length > 0) reader.run.resize(std::min(static_cast<size_t>(length), FILE_RUN));
    } catch (const std::exception&) {
        // Without room for a run every read goes to the file as it comes.
    }
    DT_DATA_HNDL root = nullptr;
    if (reader.run.empty())
        root = dt_data_read_f(dt_data_read_function_file_read_e, reinterpret_cast<intptr_t>(&file_reference));
    else
        root = tree_read({file_reader_read_e, reinterpret_cast<intptr_t>(&reader), file_reader_left, &piece}, 0);
    // Back at the tree's start, as after reading through memory.
    const int16_t errors = em_error_count_get_f();
    fm_file_position_set_e(file_reference, start, FM_FROM_START);
    if (root) em_error_count_set(errors);
    if (root) dtr_data_reference_restore_from_storage_f(root, true);
    return root;
}

int32_t dt_data_file_extent_get_f(int32_t file_reference) {
    const int16_t errors = em_error_count_get_f();
    const int32_t start = fm_file_position_get_f(file_reference);
    const int64_t end = fm_file_length_get_f(file_reference);
    bool sound = em_error_count_get_f() == errors;
    // The headers are read through a window of the file: a tree's small records lie close
    // together, and a seek and a read for each of them would each be a call to the system. After
    // a record larger than the window the next header alone is read: records of that size would
    // otherwise have most of their bytes read twice.
    std::array<char, EXTENT_WINDOW> window;
    int64_t window_at = 0, window_end = 0; // the file's bytes [window_at, window_end) are in the window
    int64_t at = start, pending = 1;       // images still to come: the root, then each directory's children
    int64_t last = 0;                      // the bytes of the record before
    while (sound && pending > 0) {
        sound = at + IMAGE_SMALL_HEADER <= end;
        if (sound && at + IMAGE_SMALL_HEADER > window_end) { // the headers only move on
            const int64_t piece = last > EXTENT_WINDOW ? IMAGE_SMALL_HEADER : EXTENT_WINDOW;
            const auto wanted = static_cast<int32_t>(std::min<int64_t>(piece, end - at));
            sound = !fm_file_position_set_e(file_reference, static_cast<int32_t>(at), FM_FROM_START) &&
                    fm_file_read_f(file_reference, window.data(), wanted) == wanted;
            window_at = at;
            window_end = sound ? at + wanted : at;
        }
        DT_DATA_HEADER_TYPE_STRUCT header{};
        ImageSizes sizes{};
        if (sound) {
            std::memcpy(reinterpret_cast<char*>(&header) + M, window.data() + (at - window_at), IMAGE_SMALL_HEADER);
            sound = image_sizes_check(header, &sizes);
        }
        if (!sound) break;
        last = sizes.total - M;
        at += last;
        pending += (sizes.element_kind == DT_ELEMENT_KIND_DATA_HNDL ? file_order(header.element_count) : 0) - 1;
        sound = at <= end;
    }
    fm_file_position_set_e(file_reference, start, FM_FROM_START);
    em_error_count_set(errors);
    return sound ? static_cast<int32_t>(at - start) : -1;
}
