/*
 * Stores and reads typed values, one or several per key, in a dancer's key-frame records, and
 * describes those records so that they can be converted when written or read. The general setters
 * take the record of a kind, pad the value to the record's element size and put it under the
 * frame; two of them create a missing record, the third only overwrites an existing key. The
 * getter checks the request against the record's info block before it copies. The descriptor
 * makers fill in shared static tables, so a returned descriptor must be used before the next one
 * is requested. The one-value functions are thin wrappers over the undoable setter and the getter.
 */
#include "dance/key_frame_data.h"

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "dt_data/dt_data_descriptor_internal.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "dt_data/dt_undo.h"

namespace {

// The shared descriptors the makers rewrite on each request.
dtd_field_entry_type kfd_quaternion_dtd_type[] = {dtd_entry(4, short_dtd_type, "short", "w_x_y_z"), dtd_end_entry};
// The count 0 of joint_angles is a placeholder. table_make sets it through index 1, so an entry
// added or moved here must be matched there.
dtd_field_entry_type body_key_dtd_type[] = {
    dtd_entry(1, DT_ELEMENT_HEADER_TYPE_dtd_type, "DT_ELEMENT_HEADER_TYPE", "header"),
    dtd_entry(0, kfd_quaternion_dtd_type, "UQ_QUATERNION", "joint_angles"), dtd_end_entry};
// Points at body_key_dtd_type rather than copying it, so a joint count set in the inner table
// takes effect here at once.
dtd_field_entry_type body_angles_dtd_type[] = {
    dtd_entry(1, DT_DATA_HEADER_TYPE_dtd_type, "DT_DATA_HEADER_TYPE", "data_header"),
    dtd_entry(DTD_VARIABLE, body_key_dtd_type, "KY_KEY_FRAME_BODY_ANGLES_TYPE", "body_angles_array"), dtd_end_entry};
// The entries must keep the order and widths of KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE: five 32-bit
// fields, 20 bytes.
const dtd_field_entry_type header_info_dtd_type[] = {dtd_entry(1, long_dtd_type, "long", "header_size"),
                                                     dtd_entry(1, long_dtd_type, "long", "signature"),
                                                     dtd_entry(1, long_dtd_type, "long", "element_type_count"),
                                                     dtd_entry(1, long_dtd_type, "long", "element_type"),
                                                     dtd_entry(1, long_dtd_type, "long", "count"),
                                                     dtd_end_entry};
// Both the char type and the count 0 are placeholders; table_make puts in the type and count that
// the record's info block states.
dtd_field_entry_type element_contents_dtd_type[] = {dtd_entry(0, char_dtd_type, "char", "values"), dtd_end_entry};
dtd_field_entry_type data_element_dtd_type[] = {
    dtd_entry(1, DT_ELEMENT_HEADER_TYPE_dtd_type, "DT_ELEMENT_HEADER_TYPE", "element_header"),
    dtd_entry(1, element_contents_dtd_type, "KFD_KEY_FRAME_ELEMENT_CONTENTS_TYPE", "element_contents"), dtd_end_entry};
const dtd_field_entry_type data_header_dtd_type[] = {
    dtd_entry(1, DT_DATA_HEADER_TYPE_dtd_type, "DT_DATA_HEADER_TYPE", "data_header"),
    dtd_entry(1, header_info_dtd_type, "KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE", "header_info"),
    dtd_entry(DTD_VARIABLE, data_element_dtd_type, "KFD_KEY_FRAME_ELEMENT_TYPE", "the_element"), dtd_end_entry};

// The initialisers are positional: write maker, read maker, dispose. The two makers have the same
// signature, so swapping them would compile and read the header fields in the wrong byte order.
constexpr DTB_KEY_FRAME_TABLES_TYPE tables = {kfd_key_frame_data_write_declaration_table_create_f,
                                              kfd_key_frame_data_read_declaration_table_create_f,
                                              kfd_key_frame_data_declaration_table_dispose};

// File order is taken as the reverse of host order. A 20 just read from a file appears as
// 0x14000000 and comes back as 20 after the swap.
int32_t host(int32_t value, bool file_order) { return file_order ? dtb_swap_bytes(value) : value; }

// The descriptor of a record in host order or, with file_order, as just read.
const dtd_field_entry_type* table_make(DT_DATA_HNDL record, bool file_order) {
    if (!record) return nullptr;
    const int32_t size = hm_handle_size(record.number());
    // The header fields below may be read only once the block is known to hold a whole header.
    if (size < DT_DATA_HEADER_SIZE) return nullptr;
    const DT_DATA_HEADER_TYPE_STRUCT& h = **record;
    const int32_t kind = host(h.kind, file_order);
    const int32_t element_size = host(h.element_size, file_order);
    const int32_t fixed_size = host(h.fixed_size, file_order);
    const auto* info =
        reinterpret_cast<const KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE*>(*record.as<char>() + DT_DATA_HEADER_SIZE);
    // The size tests come first so that the signature is not read beyond the block. The fixed_size
    // test also matters: in a record with a smaller fixed part, the bytes at this place belong to
    // its elements.
    const bool has_info =
        fixed_size >= KFD_FIXED_SIZE && size >= KFD_FIXED_SIZE && host(info->signature, file_order) == KFD_SIGNATURE;
    // Without an info block only body rotations can be described, since their joint count follows
    // from the element size: 208 bytes give (208 - 16) / 8 = 24 joints. Other kinds get null.
    if (!has_info) {
        if (kind != DT_DATA_KIND_KEY_BODY_ANGLES) return nullptr;
        const int32_t joints = (element_size - KY_ELEMENT_HEADER_SIZE) / 8;
        // The descriptor's count is 16 bits wide, so a larger number must be refused before the
        // cast would change it.
        if (joints < 0 || joints > INT16_MAX) return nullptr;
        body_key_dtd_type[1].count = static_cast<int16_t>(joints);
        return body_angles_dtd_type;
    }
    // In file order the type and count are swapped only as local values; the record itself stays
    // as it was read.
    const dtd_field_entry_type* type = dtv_type_declaration_table_get_f(host(info->element_type, file_order));
    const int32_t count = host(info->count, file_order);
    if (!type || count < 0 || count > INT16_MAX) return nullptr;
    element_contents_dtd_type[0].type = type;
    // The type name is changed along with the type, so the entry does not go on naming the type of
    // the record described before.
    element_contents_dtd_type[0].type_name = type[0].type_name;
    element_contents_dtd_type[0].count = static_cast<int16_t>(count);
    return data_header_dtd_type;
}

// Installed at start so that every key-frame record written or read is converted.
[[maybe_unused]] const bool tables_installed = [] {
    kfd_key_frame_data_tables_install();
    return true;
}();

// Gives the info block inside the record, or null when there is none. The block size shows that
// the bytes exist, and fixed_size that they are not already elements. The pointer leads into the
// record's own storage, so use it before anything can resize the record.
const KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE* info_of(DT_DATA_HNDL record) {
    if (!record || dt_data_kind_get_f(record) == 0 || hm_handle_size(record.number()) < KFD_FIXED_SIZE ||
        (**record).fixed_size < KFD_FIXED_SIZE)
        return nullptr;
    const auto* info =
        reinterpret_cast<const KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE*>(*record.as<char>() + DT_DATA_HEADER_SIZE);
    return info->signature == KFD_SIGNATURE ? info : nullptr;
}

// The key's bytes padded to the record's data size; empty when the values do not fit.
std::vector<char> key_bytes(DT_DATA_HNDL record, const void* value, int32_t type, int32_t count) {
    // For three chars in a record made for them, bytes is 3 and room is 4, because element sizes
    // are rounded up to even; the fourth byte stays 0. A value shorter than the room is accepted
    // in the same way. The calls that store a key are given no length, hence a buffer of the full
    // data size.
    const int32_t bytes = dtv_type_size_get_f(type) * count;
    const int32_t room = dt_data_element_size_get_f(record) - KY_ELEMENT_HEADER_SIZE;
    if (!value || bytes <= 0 || bytes > room) return {};
    std::vector<char> key(static_cast<size_t>(room), 0);
    std::memcpy(key.data(), value, static_cast<size_t>(bytes));
    return key;
}

// Returns null exactly when the answer is not KFD_OK, so callers test the record and pass the
// answer on. The form check is needed because a child already present under this kind is returned
// without a look at its layout.
DT_DATA_HNDL record_for_set(DT_DATA_HNDL dancer, int32_t kind, int32_t type, int32_t count, int16_t* answer) {
    DT_DATA_HNDL record = kfd_key_frame_data_hndl_add_if_not_found_f(dancer, kind, type, count);
    *answer = record && ky_key_frame_record_check_f(record) ? KFD_OK : KFD_FAILED;
    return *answer == KFD_OK ? record : nullptr;
}

// The number of bytes copied comes from the type code, not from T, so the two must agree in size.
template <class T>
int16_t one_set(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, dt_stamp_type stamp, T value, int32_t type) {
    return kfd_key_frame_data_set_f(dancer, kind, frame, &value, type, 1, stamp);
}

// Any answer but KFD_OK gives the fallback: no record, no key at the frame, or another type or
// count. A caller can't tell these from a stored value equal to the fallback.
template <class T>
T one_get(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, T fallback, int32_t type) {
    T value{};
    return kfd_key_frame_data_get_f(dancer, kind, frame, &value, type, 1) == KFD_OK ? value : fallback;
}

} // namespace

// Header plus values, rounded up to an even size: three chars take 16 + 3 + 1 = 20 bytes, five
// shorts 16 + 10 = 26. 0 means an unusable type or count. The limit on count also keeps the
// product well inside 32 bits.
int32_t kfd_key_frame_element_size_get_f(int32_t type, int32_t count) {
    const int32_t size = dtv_type_size_get_f(type);
    if (size <= 0 || count < 1 || count > 65536) return 0;
    const int32_t bytes = size * count;
    return KY_ELEMENT_HEADER_SIZE + bytes + (bytes & 1);
}

// An existing record is returned as it is, even if its type or count differs from the request;
// type and count shape only a new one.
DT_DATA_HNDL kfd_key_frame_data_hndl_add_if_not_found_f(DT_DATA_HNDL dancer, int32_t kind, int32_t type,
                                                        int32_t count) {
    if (!dancer) return nullptr;
    if (DT_DATA_HNDL existing = dt_data_field_hndl_get_f(dancer, kind)) return existing;
    const int32_t element_size = kfd_key_frame_element_size_get_f(type, count);
    // A pending error prevents a new record, but not the finding of an existing one above.
    if (element_size == 0 || em_error_occurred_f()) return nullptr;
    DT_DATA_HNDL record = dt_data_element_add_without_template_f(dancer, -1, kind, KFD_FIXED_SIZE, element_size,
                                                                 DT_ELEMENT_KIND_ORDERED_UNDOABLE);
    if (!record) return nullptr;
    // The signature is what info_of and table_make recognise the record by, so the block must be
    // filled before the record is read or described. The count kept is the requested one, without
    // the padding.
    auto* info = reinterpret_cast<KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE*>(*record.as<char>() + DT_DATA_HEADER_SIZE);
    *info = {20, KFD_SIGNATURE, 1, type, count};
    return record;
}

// The record is fetched before the key is built, because the key is padded to that record's
// element size. KFD_COUNT_DIFFERS also covers a null value.
int16_t kfd_key_frame_data_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, const void* value, int32_t type,
                                 int32_t count, dt_stamp_type stamp) {
    int16_t answer;
    DT_DATA_HNDL record = record_for_set(dancer, kind, type, count, &answer);
    if (!record) return answer;
    const std::vector<char> key = key_bytes(record, value, type, count);
    if (key.empty()) return KFD_COUNT_DIFFERS;
    return dt_data_undoable_element_replace_data_e(record, stamp, key.data(), frame) ? KFD_FAILED : KFD_OK;
}

// Same steps as the undoable setter, but the key goes straight into the sparse array with no
// stamp, so no undo step is named for it.
int16_t kfd_key_frame_data_set_without_undo_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, const void* value,
                                              int32_t type, int32_t count) {
    int16_t answer;
    DT_DATA_HNDL record = record_for_set(dancer, kind, type, count, &answer);
    if (!record) return answer;
    const std::vector<char> key = key_bytes(record, value, type, count);
    if (key.empty()) return KFD_COUNT_DIFFERS;
    return sdt_sparse_data_element_set_f(record, frame, key.data()) < 0 ? KFD_FAILED : KFD_OK;
}

// Overwrites the data of a key already at this exact frame and leaves its 16-byte header alone. It
// creates neither record nor key and takes no stamp. A value that does not fit gives KFD_FAILED
// here, not KFD_COUNT_DIFFERS.
int16_t kfd_key_frame_existing_data_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, const void* value,
                                          int32_t type, int32_t count) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    if (!ky_key_frame_record_check_f(record)) return KFD_FAILED;
    const int32_t index = dt_data_element_index_equal_get_f(record, frame);
    if (index < 0) return KFD_NO_KEY;
    const std::vector<char> key = key_bytes(record, value, type, count);
    if (key.empty()) return KFD_FAILED;
    std::memcpy(dt_data_element_index_ptr_get_f(record, index) + KY_ELEMENT_HEADER_SIZE, key.data(), key.size());
    return KFD_OK;
}

// Reads only a key at the frame itself; nothing is interpolated, and a frame between keys gives
// KFD_NO_KEY. Mismatches are reported before a null out is.
int16_t kfd_key_frame_data_get_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, void* out, int32_t type,
                                 int32_t count) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
    if (!ky_key_frame_record_check_f(record)) return KFD_NO_RECORD;
    if (const KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE* info = info_of(record)) {
        if (info->element_type != type) return KFD_TYPE_DIFFERS;
        // A record without an info block can be compared by element size alone. Because of the
        // rounding, three chars and four chars both make 20 bytes and pass as equal.
        if (info->count != count) return KFD_COUNT_DIFFERS;
    } else if (kfd_key_frame_element_size_get_f(type, count) != dt_data_element_size_get_f(record)) {
        return KFD_COUNT_DIFFERS;
    }
    if (!out) return KFD_FAILED;
    // The length is the caller's unpadded size, so out needs room for count values only, not for
    // the padding byte.
    const int32_t bytes = dtv_type_size_get_f(type) * count;
    return sdt_sparse_data_element_data_get_f(record, frame, out, bytes) ? KFD_OK : KFD_NO_KEY;
}

int16_t kfd_key_frame_double_set_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, dt_stamp_type stamp, double v) {
    return one_set(d, kind, frame, stamp, v, DTV_TYPE_DOUBLE);
}
int16_t kfd_key_frame_float_set_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, dt_stamp_type stamp, float v) {
    return one_set(d, kind, frame, stamp, v, DTV_TYPE_FLOAT);
}
int16_t kfd_key_frame_long_set_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, dt_stamp_type stamp, int32_t v) {
    return one_set(d, kind, frame, stamp, v, DTV_TYPE_LONG);
}
int16_t kfd_key_frame_short_set_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, dt_stamp_type stamp, int16_t v) {
    return one_set(d, kind, frame, stamp, v, DTV_TYPE_SHORT);
}
int16_t kfd_key_frame_char_set_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, dt_stamp_type stamp, char v) {
    return one_set(d, kind, frame, stamp, v, DTV_TYPE_CHAR);
}
double kfd_key_frame_double_get_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, double fallback) {
    return one_get(d, kind, frame, fallback, DTV_TYPE_DOUBLE);
}
float kfd_key_frame_float_get_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, float fallback) {
    return one_get(d, kind, frame, fallback, DTV_TYPE_FLOAT);
}
int32_t kfd_key_frame_long_get_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, int32_t fallback) {
    return one_get(d, kind, frame, fallback, DTV_TYPE_LONG);
}
int16_t kfd_key_frame_short_get_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, int16_t fallback) {
    return one_get(d, kind, frame, fallback, DTV_TYPE_SHORT);
}
char kfd_key_frame_char_get_f(DT_DATA_HNDL d, int32_t kind, int32_t frame, char fallback) {
    return one_get(d, kind, frame, fallback, DTV_TYPE_CHAR);
}

// For a record about to be written, whose header is still in host order.
const dtd_field_entry_type* kfd_key_frame_data_write_declaration_table_create_f(DT_DATA_HNDL record) {
    return table_make(record, false);
}

// For a record just read, whose header is still in file order and is swapped field by field as it
// is examined.
const dtd_field_entry_type* kfd_key_frame_data_read_declaration_table_create_f(DT_DATA_HNDL record) {
    return table_make(record, true);
}

// Nothing to free: the descriptors are static and serve the next request too.
void kfd_key_frame_data_declaration_table_dispose(const dtd_field_entry_type*) {}

void kfd_key_frame_data_tables_install() { dtb_key_frame_tables.install(tables); }

// Adds the marking at most once: a dancer that already has a child with this kind and id is left
// unchanged.
void kye_key_frame_kind_destructive_compressable_set(DT_DATA_HNDL dancer, int32_t kind) {
    if (!dancer || em_error_occurred_f() ||
        dt_data_element_hndl_find_f(dancer, DT_DATA_KIND_DATA_ACTIVE, KYE_MARKING_ID))
        return;
    DT_DATA_HNDL marking = ac_data_active_create_f();
    if (!marking) return;
    // The id has to be set for the search above to find the marking on a later call.
    dt_data_id_set(marking, KYE_MARKING_ID);
    // Until the insertion succeeds the marking belongs to this function, so a failure of either
    // step disposes it here; afterwards it is the dancer's child.
    if (ac_data_active_set_e(marking, kind, 0) || dt_data_element_hndl_insert_e(dancer, marking, -1)) {
        dt_data_dispose(marking);
        return;
    }
    // Inside an edit the marking goes with the step's undo.
    dtu_data_undo_insert_or_remove_f(dancer, marking);
}
