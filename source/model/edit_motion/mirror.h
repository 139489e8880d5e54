// Mirror: reflects the selected frames of the selected dancers across world planes. Paths
// and heights are reflected about chosen values, facing follows, the body swaps left for right
// and snap records swap their joint for its mirror partner. Settings live in a 'MIRd'
// directory holding the 112-byte 'MIRi' record and optionally a joint selection ('JTS ') and
// the skeleton it was made on ('SKEL'). Values are written without per-key undo; the records
// changed are registered for record-level undo first. Ranges are [start, end).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "dt_data/dt_data.h"

constexpr int32_t MIR_DATA_KIND_DIRECTORY = fourcc("MIRd");
constexpr int32_t MIR_DATA_KIND_INFO = fourcc("MIRi");
constexpr int32_t MIR_DATA_KIND_SKELETON = fourcc("SKEL");
constexpr uint8_t MIR_GROUP_NONE = 255;

// What a mirrored axis is reflected about.
enum : char {
    MIR_AROUND_RANGE_START = 1,
    MIR_AROUND_RANGE_MEAN = 2,
    MIR_AROUND_RANGE_END = 3,
    MIR_AROUND_CURRENT_FRAME = 4,
    MIR_AROUND_NUMBER = 5,
};

#pragma pack(push, 2)
struct MIR_MIRROW_INFO_ARRAY_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    boolean mirror_location[3]; // x, y (heights), z
    char pad;
    float around[3];
    char around_kind[3];
    boolean adjust_following_location[3];
    boolean mirror_snap;
    boolean mirror_facing;
    boolean mirror_joints;
    boolean selected_joints_only;
    boolean snap_rotate_z;
    uint8_t group_selection; // 255 none: the stored joint selection
};
#pragma pack(pop)
static_assert(sizeof(MIR_MIRROW_INFO_ARRAY_TYPE) == 112);
static_assert(offsetof(MIR_MIRROW_INFO_ARRAY_TYPE, mirror_location) == 84);
static_assert(offsetof(MIR_MIRROW_INFO_ARRAY_TYPE, around) == 88);
static_assert(offsetof(MIR_MIRROW_INFO_ARRAY_TYPE, around_kind) == 100);
static_assert(offsetof(MIR_MIRROW_INFO_ARRAY_TYPE, adjust_following_location) == 103);
static_assert(offsetof(MIR_MIRROW_INFO_ARRAY_TYPE, mirror_snap) == 106);
static_assert(offsetof(MIR_MIRROW_INFO_ARRAY_TYPE, group_selection) == 111);

// The settings kept in the preferences under 'MIRd'; a default directory is stored there first
// when none is kept or the kept one lacks a whole settings record. Null without preferences or
// memory.
DT_DATA_HNDL mir_mirror_default_get_f();
// A new settings directory with the default record (no axis, snap, facing and shape on, all
// joints); null when it cannot be made.
DT_DATA_HNDL mir_mirror_directory_create_f();
// The settings record / stored joint selection / stored skeleton; null when missing.
DT_DATA_HNDL mir_mirror_info_hndl_get_f(DT_DATA_HNDL settings);
DT_DATA_HNDL mir_mirror_joints_selected_get_f(DT_DATA_HNDL settings);
DT_DATA_HNDL mir_mirror_joints_selected_skeleton_get_f(DT_DATA_HNDL settings);
// Replace the stored joint selection / skeleton by a copy of the given one (null removes it).
void mir_mirror_joints_selected_set_e(DT_DATA_HNDL settings, DT_DATA_HNDL selection);
void mir_mirror_joints_selected_skeleton_set_e(DT_DATA_HNDL settings, DT_DATA_HNDL skeleton);
// The value mirrored about for a value kind (0 x, 1 z, 2 height on the floor): the value at
// the range start (1), the mean of start and end (2), at end (3, the frame after the range),
// at the current frame (4), the given number (5); 0 for any other kind.
float mir_mirror_dancer_around_value_get_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t current_frame,
                                           int32_t value_kind, char around_kind, float around);
// Makes every frame of the range that has a height or body key a height key at its height
// (the height record registered for undo first).
void mir_mirror_dancer_keyframe_y(DT_DATA_HNDL dancer, int32_t start, int32_t end);
// Mirrors the body keys of the range in place for the chosen joints (all without
// selected_joints_only); with all_frames a body key is first made at the start.
bool mir_mirror_dancer_shape_mirror_e(DT_DATA_HNDL dancer, int32_t start, int32_t end, DT_DATA_HNDL settings,
                                      bool all_frames, dt_stamp_type stamp);
// Mirrors the facing for one axis (0 x, 1 y, 2 z) at every body or turn key of the range.
bool mir_mirror_dancer_facing_e(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t axis, dt_stamp_type stamp);
// Mirrors the facing at one frame for one axis: x negates the turn, z makes it 180 - turn, y
// gives the root joint a half turn about z (written under the stamp). The error state.
bool mir_mirror_frame_facing_e(DT_DATA_HNDL dancer, int32_t frame, int32_t axis, dt_stamp_type stamp);
// Reflects the location and height keys (every frame with all_frames) about the chosen values.
bool mir_mirror_dancer_location_e(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t current_frame,
                                  DT_DATA_HNDL settings, bool all_frames);
// Reflects one value at one frame about centre, without undo: location x (value kind 0) or z
// (1), or the height (2: the stored height reflected, less the floor offset when pinned). The
// error state.
bool mir_mirror_frame_value_e(DT_DATA_HNDL dancer, int32_t frame, int32_t value_kind, float centre, bool pinned);
// Swaps every snap record's joint of the range for its mirror partner (joints without one stay).
bool mir_mirror_dancer_snap_e(DT_DATA_HNDL dancer, int32_t start, int32_t end);
// The whole mirror of one dancer over [start, end). The error state.
bool mir_mirror_dancer_e(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t current_frame, DT_DATA_HNDL settings,
                         bool all_frames, dt_stamp_type stamp);
// Mirrors every dancer the selection holds, in document order, under the next stamp; reports
// "de_dance_edit_mirror_e - dance_hndl == NULL" / "... dancer_hndl == NULL". The error state.
bool mir_mirror_dance_e(int32_t document, DT_DATA_HNDL selection, int32_t current_frame, DT_DATA_HNDL settings,
                        bool all_frames);
