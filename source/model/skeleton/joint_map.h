// Joint maps: how the joints of a source skeleton drive those of a destination skeleton, so
// that poses and selections can be carried between figures. A map is a 'JTM ' directory whose
// current table 'JMP1' holds one 42-byte entry per destination joint or named range; older
// files hold a 'JTMT' table (converted on first access) or a 3.9 'JMPT' table (applied with
// its own formula until converted). Maps are guessed from joint names through a table of
// synonyms, filled from the opposite map, and completed with mirror twins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_range.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"

constexpr int32_t JTM_DATA_KIND_JOINTS_MAPS = fourcc("JTM ");
constexpr int32_t JTM_DATA_KIND_TABLE = fourcc("JMP1");
constexpr int32_t JTM_DATA_KIND_TABLE_OLD = fourcc("JTMT");
constexpr int32_t JTM_DATA_KIND_TABLE_OLD_3_9 = fourcc("JMPT");
constexpr int32_t JTM_DATA_KIND_PLACEHOLDER = -1;
constexpr int32_t JTM_SKELETON_ID_SOURCE = fourcc("SRC ");
constexpr int32_t JTM_SKELETON_ID_DEST = fourcc("DEST");

#pragma pack(push, 2)
struct JTM_JOINT_MAP_TYPE {
    JTR_JOINT_RANGE_TYPE source;
    JTR_JOINT_RANGE_TYPE dest;
    boolean mirror;
    uint8_t pad;
    quaternion xform;
    quaternion offset;
};
struct JTM_JOINT_MAP_OLD_TYPE {
    JTR_JOINT_RANGE_TYPE source;
    JTR_JOINT_RANGE_TYPE dest;
    char map_kind;
    boolean mirror;
    float angles[3];
    char signs[3];
    char guessed;
};
struct JTM_JOINTS_MAPS_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    DT_DATA_HNDL dest_skeleton_hndl_unused;
    boolean dont_always_show_editor;
    boolean dont_auto_map_mirrors;
    boolean xforms_are_valid;
    char unused[7];
    DT_DATA_HNDL data_hndl_array[1];
};
#pragma pack(pop)
static_assert(sizeof(JTM_JOINT_MAP_TYPE) == 42);
static_assert(offsetof(JTM_JOINT_MAP_TYPE, dest) == 4);
static_assert(offsetof(JTM_JOINT_MAP_TYPE, mirror) == 8);
static_assert(offsetof(JTM_JOINT_MAP_TYPE, xform) == 10);
static_assert(offsetof(JTM_JOINT_MAP_TYPE, offset) == 26);
static_assert(sizeof(JTM_JOINT_MAP_OLD_TYPE) == 26);
static_assert(offsetof(JTM_JOINT_MAP_OLD_TYPE, mirror) == 9);
static_assert(offsetof(JTM_JOINT_MAP_OLD_TYPE, angles) == 10);
static_assert(offsetof(JTM_JOINT_MAP_OLD_TYPE, signs) == 22);
static_assert(offsetof(JTM_JOINT_MAP_OLD_TYPE, guessed) == 25);
static_assert(offsetof(JTM_JOINTS_MAPS_TYPE_STRUCT, dest_skeleton_hndl_unused) == 44);
static_assert(offsetof(JTM_JOINTS_MAPS_TYPE_STRUCT, dont_always_show_editor) == 48);
static_assert(offsetof(JTM_JOINTS_MAPS_TYPE_STRUCT, xforms_are_valid) == 50);
static_assert(offsetof(JTM_JOINTS_MAPS_TYPE_STRUCT, data_hndl_array) == 58);
constexpr int32_t JTM_FIXED_SIZE = 58;
constexpr int16_t JTM_NAME_SIZE = 256;

using JTM_JOINTS_MAPS_TYPE = DT_DATA_HNDL;

// Flags and creation --------------------------------------------------------------------------
// Each getter reads false and each setter does nothing for a record that is not a map.
bool jtm_joint_map_xforms_are_valid(JTM_JOINTS_MAPS_TYPE map);
void jtm_joint_map_xforms_are_valid_set(JTM_JOINTS_MAPS_TYPE map, bool valid);
bool jtm_joint_map_auto_map_mirrors_get_f(JTM_JOINTS_MAPS_TYPE map);
void jtm_joint_map_auto_map_mirrors_set(JTM_JOINTS_MAPS_TYPE map, bool automatic);
bool jtm_joint_map_show_editor_get_f(JTM_JOINTS_MAPS_TYPE map);
void jtm_joint_map_show_editor_set(JTM_JOINTS_MAPS_TYPE map, bool show);
// A new map with an empty table (editor shown, mirrors mapped, no valid xforms); null on failure.
JTM_JOINTS_MAPS_TYPE jtm_joints_maps_create_f();
// Appends one unmapped entry per destination joint outside a named range and one per named
// range; clears the valid-xforms flag. The source is not consulted. Returns false on error.
bool jtm_joints_maps_initialize_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination);
// Every entry unmapped with identity xform and offset; destinations stay.
void jtm_joints_maps_clear(JTM_JOINTS_MAPS_TYPE map);
// Stores a hierarchy-only copy of the skeleton under the id ('SRC ' or 'DEST'), replacing a
// previous one only once the new one is in. Returns the error state.
bool jtm_joint_map_skeleton_set_e(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL skeleton, int32_t id);
SK_SKELETON_HNDL jtm_joint_map_source_skeleton_get_f(JTM_JOINTS_MAPS_TYPE map);
SK_SKELETON_HNDL jtm_joint_map_dest_skeleton_get_f(JTM_JOINTS_MAPS_TYPE map);
// A copy without the two skeleton copies; null on failure.
JTM_JOINTS_MAPS_TYPE jtm_joint_map_duplicate_without_skeletons_f(JTM_JOINTS_MAPS_TYPE map);
// True when the skeletons are not equal (skc_skeletons_equal_f).
bool jtm_joint_mapping_needed_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);

// Tables and entries --------------------------------------------------------------------------
// The current table, converting a 'JTMT' table on first access (show-editor set); null when
// there is neither or the conversion failed (its error stays).
DT_DATA_HNDL jtm_joint_map_table_hndl_get_f(JTM_JOINTS_MAPS_TYPE map);
// Converts a 3.9 table when there is no current table; true only when it converted one.
bool jtm_joint_map_convert_to_latest_f(JTM_JOINTS_MAPS_TYPE map);
// Entries of the current table, else of the 3.9 table, else 0.
int32_t jtm_joint_map_entry_count_get_f(JTM_JOINTS_MAPS_TYPE map);
// Copies entry n of the current (else 3.9) table; an unmapped entry when n is outside it.
void jtm_joint_map_entry_get(JTM_JOINTS_MAPS_TYPE map, int32_t n, JTM_JOINT_MAP_TYPE* out);
// Overwrites entry n of the current table; nothing outside it.
void jtm_joint_map_entry_set(JTM_JOINTS_MAPS_TYPE map, int32_t n, const JTM_JOINT_MAP_TYPE* entry);
// Inserts at n (-1 appends) into the current table, and the same into a 3.9 table beside it.
bool jtm_joint_map_entry_insert_e(JTM_JOINTS_MAPS_TYPE map, int32_t n, const JTM_JOINT_MAP_TYPE* entry);
// Deletes entry n of the current table (the entry argument is not used).
void jtm_joint_map_entry_delete(JTM_JOINTS_MAPS_TYPE map, int32_t n, const JTM_JOINT_MAP_TYPE* entry);
// Entries whose source and destination both name a joint.
int32_t jtm_entries_mapped_get_f(JTM_JOINTS_MAPS_TYPE map);
// Keeps one entry per display position of the destination (the first whose destination start
// is the joint shown there); the table is untouched when an error occurs.
void jtm_joint_map_reorder_to_display_order(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL destination);

// Lookups: the first entry index in table order, else -1 -------------------------------------
int32_t jtm_joint_map_dest_joint_find_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL destination, int16_t joint);
// The entry whose destination range contains the joint without starting at it.
int32_t jtm_joint_map_dest_joint_inside_range_find_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL destination,
                                                     int16_t joint);
int32_t jtm_joint_map_dest_joint_start_joint_find_f(JTM_JOINTS_MAPS_TYPE map, int16_t joint);
int32_t jtm_joint_map_source_joint_find_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, int16_t joint);
// The destination start of the entry whose source range holds the joint, or -1.
int16_t jtm_joint_map_dest_start_joint_get_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, int16_t joint);

// Editing and guessing ------------------------------------------------------------------------
// Gives the range to the entry starting at its start and shrinks overlapping entries to single
// joints; that entry's index, or -1.
int32_t jtm_joint_map_dest_range_set_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL destination,
                                       const JTR_JOINT_RANGE_TYPE* range);
// Clears the map and maps entries by joint names; the number matched (0 for a null skeleton).
int32_t jtm_joints_maps_guess_by_name(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map);
// Two simplified names are equal as they are, after the side and size words, or after synonyms.
bool jtm_names_equal_f(const char* a, const char* b);
// Maps the mirror twin of entry n from the twin of its source.
void jtm_joints_maps_mirror_entry_map(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination,
                                      int32_t n);
// Fills the unmapped twins of the mapped entries strictly below the joint.
void jtm_joints_maps_mirrors_set(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination,
                                 int16_t joint);
// Fills the map from `reverse`, a map from the destination skeleton onto the source one.
void jtm_joints_maps_copy_from_opposite(JTM_JOINTS_MAPS_TYPE map, JTM_JOINTS_MAPS_TYPE reverse, SK_SKELETON_HNDL source,
                                        SK_SKELETON_HNDL destination);

// Use -----------------------------------------------------------------------------------------
// Writes every mapped destination joint of destination from source, parents first; the
// selection is not consulted. Unmapped joints keep their values.
void jtm_joints_values_map(JTM_JOINTS_MAPS_TYPE map, SJV_VALUES_HNDL source, SJV_VALUES_HNDL destination,
                           JTS_SELECTION_HNDL selection);
// Selects the destination joints of every entry whose source start is selected (a null source
// selection selects all); clears nothing. Returns the entry count.
int32_t jtm_joints_selection_map_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source,
                                   JTS_SELECTION_HNDL source_selection, SK_SKELETON_HNDL destination,
                                   JTS_SELECTION_HNDL destination_selection);

// Name helpers --------------------------------------------------------------------------------
// Position of the first occurrence of pattern in text, or -1 (an empty pattern: 0).
int16_t st_str_find_f(const char* text, const char* pattern);
// Replaces the first occurrence in place (result cut to size - 1); whether it replaced.
bool st_str_substitute_f(char* text, const char* pattern, const char* replacement, int16_t size);
// The substitution on both names (256 bytes each).
void double_sub(char* a, char* b, const char* pattern, const char* replacement);
// Upper-cases the name up to its first '.', leaving out '_', blanks and tabs; at most length bytes read.
void simplifyName(char* name, int16_t length);
