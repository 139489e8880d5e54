// Snap to Figure… (command 261): a preview dialog in which the user chooses how a dancer is
// snapped onto another: a joint and a point on it, the anchor dancer, its joint and point, what
// follows (altitude, x, z, rotation), key frames only and carrying the shift on. Both figures
// show in 3D views where a click picks joint and point, with close-ups of the two joints; the
// preview panel plays the snapped result. The dialog fills a snap record; the command writes it
// over the selection and snaps.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "snap/snap.h"
#include "view_framework/dialog_preview.h"

class cmb_combo_box_class;
class fjs_figure_joint_selection_view_class;
class tdv_texture_dialog_view_class;
class jsc_joint_selection_combo_box_class;

constexpr int32_t SNF_TEMPLATE = 4300;
constexpr int16_t SNF_WINDOW_KIND = 34;
constexpr int16_t SNF_COMMAND = 261;
// Fewer than two dancers: nothing to snap onto.
constexpr int16_t SNF_STRING_ONE_DANCER = 17079;
constexpr int16_t SNF_LIST_PRESETS = 17054; // the four presets, 0..3

enum : int16_t {
    SNF_ITEM_NAME = 3,
    SNF_ITEM_VIEW = 4,
    SNF_ITEM_ANCHOR_CLOSE_UP = 5,
    SNF_ITEM_ANCHOR = 6,
    SNF_ITEM_ANCHOR_VIEW = 7,
    SNF_ITEM_PREVIEW = 8,
    SNF_ITEM_ALTITUDE = 9,
    SNF_ITEM_X = 10,
    SNF_ITEM_Z = 11,
    SNF_ITEM_ROTATION = 12,
    SNF_ITEM_KEYFRAMES_ONLY = 13,
    SNF_ITEM_CARRY_ON = 14,
    SNF_ITEM_OFFSET = 15, // 15..17: x, y, z
    SNF_ITEM_DISTANCE = 18,
    SNF_ITEM_ANCHOR_OFFSET = 19, // 19..21
    SNF_ITEM_PRESET = 23,
    SNF_ITEM_CLOSE_UP = 24,
    SNF_ITEM_JOINT = 29,
    SNF_ITEM_ANCHOR_JOINT = 30,
};

class snf_snap_to_figure_dialog_class : public pvd_preview_dialog_class {
public:
    // Starts from the dancer's snap record at the selection's start, else the snap-to-figure
    // defaults; an anchor of none or of the dancer itself becomes the first other dancer, joints
    // of none the first joint.
    snf_snap_to_figure_dialog_class(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection);
    // Runs the dialog: true when OK ended it; the record is filled in either case (untouched when
    // the dialog cannot open: fewer than two dancers reports 17073's text).
    static bool do_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection, SNP_SNAP_INFO_TYPE* record);
    // The dialog made and shown, not yet run; null after an error.
    static snf_snap_to_figure_dialog_class* create_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection);
    void snap_info_get(SNP_SNAP_INFO_TYPE* record) const { *record = record_; }
    // Whether OK may end the dialog: both joints chosen (the items read into the record first).
    bool ok_allowed_f() { return item_values_store_f(); }

    void dispose() override;
    void activate() override;
    bool create_e() override;
    bool item_create_f(int16_t n) override;
    bool item_values_set_e() override;
    // The items into the record; false while either joint is none.
    bool item_values_store_f() override;
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // The trial: the record over the dancer's range and a snap pass, both under stamp 1.
    bool preview_setup_f() override;

private:
    int32_t document_ = -1;
    DT_DATA_HNDL dancer_{};
    DT_DATA_HNDL selection_{};
    DT_DATA_HNDL preview_selection_{};
    SNP_SNAP_INFO_TYPE record_{};
    int32_t start_ = 0, end_ = 0;
    fjs_figure_joint_selection_view_class* view_ = nullptr;
    fjs_figure_joint_selection_view_class* anchor_view_ = nullptr;
    tdv_texture_dialog_view_class* close_up_ = nullptr;
    tdv_texture_dialog_view_class* anchor_close_up_ = nullptr;
    jsc_joint_selection_combo_box_class* joint_ = nullptr;
    jsc_joint_selection_combo_box_class* anchor_joint_ = nullptr;
    cmb_combo_box_class* preset_ = nullptr;
    cmb_combo_box_class* anchor_ = nullptr;

    fjs_figure_joint_selection_view_class* figure_view_create_f(int16_t n, int16_t controls);
    tdv_texture_dialog_view_class* close_up_create_f(int16_t n);
    DT_DATA_HNDL anchor_dancer_get_f() const;
    void anchor_change();
    void preset_follow();
    void preset_apply(int32_t preset);
    void side_show(bool anchor, int16_t joint, const coord3& point, bool fit);
    void points_read(bool anchor);
    void distance_take();
    void ok_enable();
};

// 261, target a dance window: the dialog for the first selected dancer, then its record over the
// selection's range and a snap pass, both under stamp 1, as one step. Off without a selected
// dancer. Phase 1: 1 after Cancel (nothing changed), else whether the step stood.
uint8_t snpc_command_function_snap_to_figure_f(int16_t command, intptr_t parameter, int32_t window, char phase);
