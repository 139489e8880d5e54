// Paste parameters: what a paste copies and how it fits the pasted motion to its target. A
// parameters directory ('PSPd') holds the 122-byte record 'PSPp', a data-active array (kind 19)
// naming the channels to paste and optionally a joint selection ('JTS ') on the clipboard's
// skeleton. The previous set lives while the program runs; pastes work on copies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "dt_data/dt_data.h"

constexpr int32_t PSP_DATA_KIND_DIRECTORY = fourcc("PSPd");
constexpr int32_t PSP_DATA_KIND_PARAMS = fourcc("PSPp");
constexpr int32_t PSP_DATA_KIND_JOINT_SELECTION = fourcc("JTS ");
constexpr uint8_t PSP_GROUP_NONE = 255;

enum psp_facing_mode_type : char {
    PSP_FACING_MODE_RELATIVE = 0,
    PSP_FACING_MODE_ABSOLUTE = 1,
    PSP_FACING_MODE_USE_PATH_DIRECTION = 2,
};

#pragma pack(push, 2)
struct PSP_PASTE_PARAM_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE header;
    boolean shape;
    boolean location;
    boolean altitude;
    boolean facing;
    boolean notes;
    char facing_mode; // psp_facing_mode_type
    boolean location_absolute;
    boolean selected_joints_only;
    boolean adjust_timing;
    boolean adjust_clipboard;
    int16_t scale_x_kind; // 0 match the target figure, 1 the given factor, other no scaling
    int16_t scale_y_kind;
    int16_t scale_z_kind;
    float scale_x;
    float scale_y;
    float scale_z;
    float scale_min;
    float scale_max;
    uint8_t group_selection; // joint group 0..11, 255 none
    boolean always_show_joint_maps;
    boolean don_t_comment;
    boolean unused_boolean[2];
    int32_t unused[9];
};
#pragma pack(pop)
static_assert(sizeof(PSP_PASTE_PARAM_TYPE_STRUCT) == 122);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, shape) == 44);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, facing_mode) == 49);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, adjust_clipboard) == 53);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, scale_x_kind) == 54);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, scale_z_kind) == 58);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, scale_x) == 60);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, scale_min) == 72);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, scale_max) == 76);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, group_selection) == 80);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, always_show_joint_maps) == 81);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, don_t_comment) == 82);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, unused_boolean) == 83);
static_assert(offsetof(PSP_PASTE_PARAM_TYPE_STRUCT, unused) == 86);

// The default record values (header left zero).
PSP_PASTE_PARAM_TYPE_STRUCT psp_paste_params_default_get_f();
// A new directory with the default record and data-active array (body angles, location,
// height, turns, notes, snap records all on); null when it cannot be made.
DT_DATA_HNDL create_paste_params_dir();
// The defaults kept in the preferences under 'PSPd'; a default directory is stored there first
// when none is kept or the kept one lacks its record or data-active array. group_selection is
// reset to none on every call. Null without preferences or memory.
DT_DATA_HNDL psp_default_params_get_f();
// The process-wide directory of the last Paste Special, made with the defaults on first use;
// group_selection is reset to none on every call. Null when it cannot be made.
DT_DATA_HNDL psp_previous_params_get_f();
// Disposes the previous set (at quit); the next request makes a fresh one.
void psp_previous_params_dispose();
// The directory's 'PSPp' record / data-active array / joint selection; null when missing.
DT_DATA_HNDL psp_paste_params_get_f(DT_DATA_HNDL directory);
DT_DATA_HNDL psp_data_active_array_get_f(DT_DATA_HNDL directory);
DT_DATA_HNDL psp_joints_selection_get_f(DT_DATA_HNDL directory);
// A copy of the directory's record; false (out untouched) without one.
bool psp_paste_params_read_f(DT_DATA_HNDL directory, PSP_PASTE_PARAM_TYPE_STRUCT* out);
// Writes the record's fields after its header back into the directory's record; false without one.
bool psp_paste_params_write_f(DT_DATA_HNDL directory, const PSP_PASTE_PARAM_TYPE_STRUCT* in);
// Makes the record consistent before a paste: without shape no joint group and no joint
// paste; without location absolute locations; without facing absolute facing.
void dep_paste_params_fix(DT_DATA_HNDL directory);
