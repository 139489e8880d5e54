/*
 * Keeps an index array and the data array it points into together in one directory record.
 * Creation adds the information record and an empty index array, and the owner adds the data array
 * afterwards. The mode accessors and the index functions go through two checked lookups, so a
 * record of the wrong kind or size counts as missing and reads as 0 or null. Index entries are
 * reached through a raw pointer, which the caller brackets with the lock and unlock calls.
 */
#include "skeleton/mapped_array.h"

#include "core/memory_manager.h"
#include "skeleton/geometry_mesh.h"

namespace {

enum : int32_t { POSITION_INFO = 0, POSITION_INDICES = 1, POSITION_DATA = 2 };

// The information record at position 0, when it is one.
MAP_MAPPED_ARRAY_INFO_TYPE* info_get(map_mapped_array_hndl_type array) {
    DT_DATA_HNDL info = dt_data_element_hndl_get_f(array, POSITION_INFO);
    // The size is tested as well as the kind because the whole structure is read through the
    // pointer: 59 bytes are refused, 60 or more pass.
    if (dt_data_kind_get_f(info) != MAP_DATA_KIND_INFO ||
        mm_handle_size_get_f(info) < int32_t{sizeof(MAP_MAPPED_ARRAY_INFO_TYPE)})
        return nullptr;
    // This points into the record itself, so the mode setters change the stored values directly.
    return *info.as<MAP_MAPPED_ARRAY_INFO_TYPE>();
}

// The index array when its entries are longs.
DT_DATA_HNDL indices_get(map_mapped_array_hndl_type array) {
    DT_DATA_HNDL indices = map_mapped_array_index_array_get_f(array);
    // Entries of another size would be misread when stepped through as 32-bit values.
    return dt_data_element_size_get_f(indices) == int32_t{sizeof(gmt_index_type)} ? indices : DT_DATA_HNDL();
}

} // namespace

map_mapped_array_hndl_type map_mapped_array_hnld_create_f(int32_t kind, map_mapping_mode_type mapping_mode,
                                                          map_reference_mode_type reference_mode) {
    DT_DATA_HNDL array = dt_data_directory_create_f(kind);
    if (!array) return nullptr;
    if (!dt_data_element_add_without_template_f(array, POSITION_INFO, MAP_DATA_KIND_INFO,
                                                sizeof(MAP_MAPPED_ARRAY_INFO_TYPE), 0, DT_ELEMENT_KIND_NULL) ||
        !gmt_geometry_array_hndl_add_f(array, GMT_DATA_KIND_INDEX_ARRAY, 0, sizeof(gmt_index_type))) {
        dt_data_dispose(array);
        return nullptr;
    }
    // The setters write into the information record, so they can run only once it has been added.
    map_mapped_array_mapping_mode_set(array, mapping_mode);
    map_mapped_array_reference_mode_set(array, reference_mode);
    return array;
}

DT_DATA_HNDL map_mapped_array_index_array_get_f(map_mapped_array_hndl_type array) {
    return dt_data_field_hndl_get_f(array, GMT_DATA_KIND_INDEX_ARRAY);
}

int32_t map_mapped_array_index_count_get_f(map_mapped_array_hndl_type array) {
    return dt_data_element_count_get_f(indices_get(array));
}

int32_t* map_mapped_array_index_lock_f(map_mapped_array_hndl_type array) {
    DT_DATA_HNDL indices = indices_get(array);
    if (!indices) return nullptr;
    // The lock comes before the address is taken, and it is held even when the array has no
    // entries yet.
    dt_data_lock(indices);
    return reinterpret_cast<int32_t*>(dt_data_element_index_ptr_get_f(indices, 0));
}

void map_mapped_array_index_unlock_f(map_mapped_array_hndl_type array) { dt_data_unlock(indices_get(array)); }

// The insert returns true on error, hence the negation; position -1 puts the index at the end.
bool map_mapped_array_index_append_f(map_mapped_array_hndl_type array, int32_t index) {
    DT_DATA_HNDL indices = indices_get(array);
    return indices && !dt_data_elements_insert_e(indices, &index, -1, 1);
}

bool map_mapped_array_data_array_set_f(map_mapped_array_hndl_type array, DT_DATA_HNDL data) {
    return array && data && !dt_data_element_hndl_insert_e(array, data, POSITION_DATA);
}

DT_DATA_HNDL map_mapped_array_data_array_get_f(map_mapped_array_hndl_type array) {
    return dt_data_element_hndl_get_f(array, POSITION_DATA);
}

int32_t map_mapped_array_data_count_get_f(map_mapped_array_hndl_type array) {
    return dt_data_element_count_get_f(map_mapped_array_data_array_get_f(array));
}

void map_mapped_array_mapping_mode_set(map_mapped_array_hndl_type array, map_mapping_mode_type mode) {
    if (MAP_MAPPED_ARRAY_INFO_TYPE* info = info_get(array)) info->mapping_mode = mode;
}

map_mapping_mode_type map_mapped_array_mapping_mode_get_f(map_mapped_array_hndl_type array) {
    const MAP_MAPPED_ARRAY_INFO_TYPE* info = info_get(array);
    // A stored mode of 0 looks the same as a missing record.
    return info ? info->mapping_mode : 0;
}

void map_mapped_array_reference_mode_set(map_mapped_array_hndl_type array, map_reference_mode_type mode) {
    if (MAP_MAPPED_ARRAY_INFO_TYPE* info = info_get(array)) info->reference_mode = mode;
}

map_reference_mode_type map_mapped_array_reference_mode_get_f(map_mapped_array_hndl_type array) {
    const MAP_MAPPED_ARRAY_INFO_TYPE* info = info_get(array);
    return info ? info->reference_mode : 0;
}
