// Mapped arrays: a directory that gives each indexed item (a mesh face, say) an index into a
// data array. Its children, by position: 0 the 'MAPI' information (two modes the system only
// stores), 1 the 'GEOI' index array (one long per item), 2 the data array its owner inserts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"

constexpr int32_t MAP_DATA_KIND_MAPPED_ARRAY = fourcc("MAPA");
constexpr int32_t MAP_DATA_KIND_INFO = fourcc("MAPI");

using map_mapped_array_hndl_type = DT_DATA_HNDL;
// Stored and returned unchanged; nothing in the system interprets them.
using map_mapping_mode_type = int32_t;
using map_reference_mode_type = int32_t;

#pragma pack(push, 2)
struct MAP_MAPPED_ARRAY_INFO_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    int32_t mapping_mode;
    int32_t reference_mode;
    int32_t data_array_kind;
    int32_t unused_1;
};
#pragma pack(pop)
static_assert(sizeof(MAP_MAPPED_ARRAY_INFO_TYPE) == 60);
static_assert(offsetof(MAP_MAPPED_ARRAY_INFO_TYPE, mapping_mode) == 44);
static_assert(offsetof(MAP_MAPPED_ARRAY_INFO_TYPE, unused_1) == 56);

// A new mapped array of the kind with its information and an empty index array; null (nothing
// left behind) on failure.
map_mapped_array_hndl_type map_mapped_array_hnld_create_f(int32_t kind, map_mapping_mode_type mapping_mode,
                                                          map_reference_mode_type reference_mode);
// The first 'GEOI' child, or null; its entry count (0 without one).
DT_DATA_HNDL map_mapped_array_index_array_get_f(map_mapped_array_hndl_type array);
int32_t map_mapped_array_index_count_get_f(map_mapped_array_hndl_type array);
// Locks the index array and returns its first entry; null without one. Unlock when done.
int32_t* map_mapped_array_index_lock_f(map_mapped_array_hndl_type array);
void map_mapped_array_index_unlock_f(map_mapped_array_hndl_type array);
// Appends one index; false without an index array or when an error was reported.
bool map_mapped_array_index_append_f(map_mapped_array_hndl_type array, int32_t index);
// Inserts the data record at position 2 (the array takes it over); true on success.
bool map_mapped_array_data_array_set_f(map_mapped_array_hndl_type array, DT_DATA_HNDL data);
// The child at position 2 (null when missing) and its element count (0 when missing).
DT_DATA_HNDL map_mapped_array_data_array_get_f(map_mapped_array_hndl_type array);
int32_t map_mapped_array_data_count_get_f(map_mapped_array_hndl_type array);
// The modes of the information record (reads 0, writes nothing, without one).
void map_mapped_array_mapping_mode_set(map_mapped_array_hndl_type array, map_mapping_mode_type mode);
map_mapping_mode_type map_mapped_array_mapping_mode_get_f(map_mapped_array_hndl_type array);
void map_mapped_array_reference_mode_set(map_mapped_array_hndl_type array, map_reference_mode_type mode);
map_reference_mode_type map_mapped_array_reference_mode_get_f(map_mapped_array_hndl_type array);
