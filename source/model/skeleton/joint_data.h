// Data kept per joint beside the joint record: arrays of one data kind each inside the
// skeleton's 'JTDT' directory, entry n belonging to joint n (names, display order, colours,
// scales, zero orientations, deform base joints), and the joint limits 'SKJL'. Getters never
// fail: a missing array or entry gives the kind's default and false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "skeleton/joint.h"
#include "skeleton/skeleton_services.h"

constexpr int32_t SKJ_DATA_KIND_JOINT_DATA = fourcc("JTDT");
constexpr int32_t SKJ_DATA_KIND_JOINT_NAME = fourcc("NAME");
constexpr int32_t SKJ_DATA_KIND_JOINT_INTERNAL_NAME = fourcc("INAM");
constexpr int32_t SKJ_DATA_KIND_JOINT_ORDER = fourcc("SKJo");
constexpr int32_t SKJ_DATA_KIND_COLOR = fourcc("COLR");
constexpr int32_t SKJ_DATA_KIND_SCALE = fourcc("SKJS");
constexpr int32_t SKJ_DATA_KIND_UNIFORM_SCALE = fourcc("SKJU");
constexpr int32_t SKJ_DATA_KIND_ZERO_ORIENATION = fourcc("SKJZ");
constexpr int32_t SKJ_DATA_KIND_OBJECT_SCALE = fourcc("OBJS");
constexpr int32_t SKJ_DATA_KIND_OBJECT_INDEX = fourcc("OBJI");
constexpr int32_t SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT = fourcc("SKDO");

using skj_joint_data_hndl_type = DT_DATA_HNDL; // the 'JTDT' directory

constexpr int16_t SKJ_JOINT_NAME_SIZE = 30; // 29 characters and the terminating zero
using skj_joint_name_type = char[SKJ_JOINT_NAME_SIZE];

#pragma pack(push, 2)
struct SJK_ANGLE_RANGE {
    float min;
    float max;
};
struct SJK_POSITION_RANGE {
    float min;
    float max;
};
struct SJK_JOINT_LIMITS_TYPE {
    char lock_flags;
    boolean pad;
    SJK_ANGLE_RANGE angle_ranges[3];
    SJK_POSITION_RANGE position_ranges[3];
};
#pragma pack(pop)
static_assert(sizeof(SJK_JOINT_LIMITS_TYPE) == 50);
static_assert(offsetof(SJK_JOINT_LIMITS_TYPE, angle_ranges) == 2);
static_assert(offsetof(SJK_JOINT_LIMITS_TYPE, position_ranges) == 26);

// Generic per-joint data ----------------------------------------------------------------------
// The 'JTDT' directory or null.
DT_DATA_HNDL skj_skeleton_joint_data_directory_get_f(SK_SKELETON_HNDL skeleton);
// The array of `kind` or null.
DT_DATA_HNDL skj_skeleton_joint_data_hndl_get_f(SK_SKELETON_HNDL skeleton, int32_t kind);
// The array of `kind`, creating the directory and the array (entries of `size` bytes) when
// missing; null when creation failed (the error stays reported).
DT_DATA_HNDL skj_skeleton_joint_data_hndl_add_if_not_found_f(SK_SKELETON_HNDL skeleton, int32_t kind, int32_t size);
// Copies the joint's entry; false (out untouched) without array, entry or with another size.
bool skj_skeleton_joint_data_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t kind, void* out, int32_t size);
// Writes the joint's entry, growing the array to joint + 1 entries (new entries zeroed);
// true when written. A negative joint or a size that differs from the array's writes nothing.
bool skj_skeleton_joint_data_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t kind, int32_t size,
                                   const void* entry);

// Names ---------------------------------------------------------------------------------------
// Copies the display name (30 bytes), empty without one; returns 0.
int16_t skj_joint_name_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, char* out);
// Stores the name cut to 29 characters: 1 when it had 29 or more, 2 when some joint (this one
// included) already bears a non-empty name equal to it (stored anyway), else 0.
int16_t skj_joint_name_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const char* name);
// The internal name, else the display name; returns 0.
int16_t skj_joint_internal_name_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, char* out);
// Stores the internal name cut to 29 characters; true when it had 29 or more.
bool skj_joint_internal_name_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const char* name);
// The lowest joint with that exact display name, or -1.
int16_t skj_joint_id_get_by_name_f(SK_SKELETON_HNDL skeleton, const char* name);
// The same on internal names (display names where none).
int16_t skj_joint_id_get_by_internal_name_f(SK_SKELETON_HNDL skeleton, const char* name);
// The same ignoring every space on both sides (finds indented display names).
int16_t skj_joint_id_get_by_display_name_f(SK_SKELETON_HNDL skeleton, const char* name);
// True when no joint bears the display name.
bool skj_joint_name_unique_f(SK_SKELETON_HNDL skeleton, const char* name);
// out (capacity bytes) = base, or base_n for the first free n from `first`: 1 when cut to 29
// characters, 2 when n would pass 5000, else 0.
int16_t skj_joint_name_unique_get_e(SK_SKELETON_HNDL skeleton, int32_t first, const char* base, char* out,
                                    int16_t capacity);
// Ancestors with a non-empty display name (deform joints left out when skip is set).
int16_t skj_joint_depth_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, bool skip_deformed);
// The name as listed (256 bytes): empty for a hidden deform joint; indented by 2 x depth
// spaces when indent is set. True when the result is not empty.
bool skj_joint_display_name_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, char* out, bool hide_deformed, bool indent);

// Display order -------------------------------------------------------------------------------
// The joint at a display position: the position itself for an unlinked skeleton, else from
// 'SKJo', numbered from the root (children sorted by name) when that position is missing; -1.
int16_t skj_joint_get_by_display_order_f(SK_SKELETON_HNDL skeleton, int16_t position);
// Numbers the subtree of joint depth first from *counter, siblings sorted by display name.
int16_t skj_joint_display_order_initialize_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t* counter);

// Colours -------------------------------------------------------------------------------------
// (joint mod 18) + 204.
int16_t skj_joint_color_index_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// The joint's palette colour from the colour map.
void skj_joint_color_get(SK_SKELETON_HNDL skeleton, int16_t joint, gm_color_type* out);
// The 'COLR' array or null.
DT_DATA_HNDL skj_skeleton_joints_color_table_get_f(SK_SKELETON_HNDL skeleton);
// Any array of 8-byte colours: true and the entry when present.
bool skj_joint_color_table_entry_get(SK_SKELETON_HNDL skeleton, int16_t joint, DT_DATA_HNDL table, gm_color_type* out);
// Writes entry joint, growing the table and filling new entries with the same colour.
void skj_joint_color_table_entry_set(SK_SKELETON_HNDL skeleton, int16_t joint, DT_DATA_HNDL table,
                                     const gm_color_type* colour);
// Writes the colour of every joint the selection selects (null selects all).
void skj_joint_color_table_selected_set(SK_SKELETON_HNDL skeleton, DT_DATA_HNDL selection, DT_DATA_HNDL table,
                                        const gm_color_type* colour);
// Stores a joint's colour as its 'COLR' entry.
void skl_skeleton_joint_color_set(SK_SKELETON_HNDL skeleton, int16_t joint, const gm_color_type* colour);

// Scales and zero orientations ----------------------------------------------------------------
// True when stored; the default (ones, 1, identity) otherwise.
bool skj_joint_scale_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
bool skj_joint_uniform_scale_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, float* out);
bool skj_joint_zero_orientation_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, quaternion* out);
// Lower joints without an entry first get the default; true when written.
bool skj_joint_scale_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3* scale);
bool skj_joint_uniform_scale_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, float scale);
bool skj_joint_zero_orientation_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const quaternion* q);
// Product of the 'OBJS' scales of the joint's ancestors.
void skj_joint_absolute_scale_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
// Rebuilds the joint's part from the pre-edit copy at scale x uniform; nothing without that
// copy or for a zero factor. Returns the error state.
bool skj_joint_scale_e(SK_SKELETON_HNDL skeleton, int16_t joint, float uniform, const coord3* scale,
                       bool scale_children);
// Turns the joint's part (and with move_children its children's offsets) by q and adds q to
// the stored zero orientation. Returns the error state.
bool skj_joint_zero_orientation_change_e(SK_SKELETON_HNDL skeleton, int16_t joint, const quaternion* q,
                                         bool move_children);

// Limits (degrees) ----------------------------------------------------------------------------
// The 'SKJL' array or null.
DT_DATA_HNDL skj_joint_limits_hndl_get_f(SK_SKELETON_HNDL skeleton);
// Appends a joint's default limits (no locks, -180..180, positions 0..0); returns the error state.
bool skj_joint_limits_create_e(SK_SKELETON_HNDL skeleton, int16_t joint);
// Once per record (id 0): every joint to -180..180 and 0..0, then id 1.
void skj_joint_limits_fix(DT_DATA_HNDL limits);
// About axis code mod 3: first becomes max, second min (not reordered).
void skj_joint_limits_set(SK_SKELETON_HNDL skeleton, int16_t joint, char axis, float first, float second);
// first = max, second = min; both 0 (and false) without limits.
bool skj_joint_limits_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, char axis, float* first, float* second);
// Bit (axis mod 3) of the joint's lock flags.
void skj_joint_angle_axis_lock_set(SK_SKELETON_HNDL skeleton, int16_t joint, char axis, bool locked);
bool skj_joint_angle_axis_lock_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, char axis);
