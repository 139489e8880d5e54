// Paste Special… (command 100): a preview dialog over the paste parameters of the last Paste
// Special (they live while the program runs): which channels are pasted, how the pasted path
// is scaled, placed and turned, which joints, and how frame rates are reconciled; each trial
// pastes the clipboard into the dance for the preview panel. After OK the command pastes for
// real, one undoable step; Cancel puts the parameters back exactly.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "view_framework/dialog_preview.h"

class jsv_joint_selection_view;
class cmb_combo_box_class;

constexpr int32_t PSD_TEMPLATE = 3850;
constexpr int16_t PSD_WINDOW_KIND = 22;
constexpr int16_t PSD_COMMAND_PASTE_SPECIAL = 100;
constexpr int16_t PSD_STRING_ITEM_TEXT = 17007;
constexpr int16_t PSD_STRING_SKELETONS_DIFFER = 17046;
constexpr int16_t PSD_STRING_GROUP_NONE = 17063;

enum : int16_t {
    PSD_ITEM_ALL = 3,
    PSD_ITEM_NOTES = 4,
    PSD_ITEM_FACING = 5,
    PSD_ITEM_LOCATION = 6,
    PSD_ITEM_ALTITUDE = 7,
    PSD_ITEM_SHAPE = 8,
    PSD_ITEM_SCALE_XZ_KIND = 9, // 10 its label
    PSD_ITEM_SCALE_XZ = 11,
    PSD_ITEM_SCALE_Y_KIND = 12, // 13 its label
    PSD_ITEM_SCALE_Y = 14,
    PSD_ITEM_FACING_MODE = 15,
    PSD_ITEM_LOCATION_MODE = 16,
    PSD_ITEM_SELECTED_JOINTS = 17,
    PSD_ITEM_ADJUST_TIMING = 18,
    PSD_ITEM_CONVERT_CLIPBOARD = 19,
    PSD_ITEM_CONVERT_DANCE = 20,
    PSD_ITEM_JOINT_VIEW = 21,
    PSD_ITEM_BORDER_SCALE = 22,
    PSD_ITEM_BORDER_PLACE = 23,
    PSD_ITEM_SNAPS = 24,
    PSD_ITEM_JOINT_MAPS = 25,
    PSD_ITEM_PREVIEW = 26,
    PSD_ITEM_GROUP = 27,
    PSD_ITEM_JOINT_CONTROLS = 28, // 28..32: the joint view's controls
};
constexpr int16_t PSD_SCALE_GIVEN = 1;

class psd_paste_special_dialog_class : public pvd_preview_dialog_class {
public:
    psd_paste_special_dialog_class(int32_t target, DT_DATA_HNDL target_selection, int32_t source,
                                   DT_DATA_HNDL source_selection, DT_DATA_HNDL source_root);
    // Runs the dialog over the parameters directory: whether OK ended it. False without a
    // directory, or when it cannot open (clipboard dancers on different figures: 17046).
    static bool do_f(int32_t target, DT_DATA_HNDL target_selection, int32_t source, DT_DATA_HNDL source_selection,
                     DT_DATA_HNDL parameters, DT_DATA_HNDL source_root);
    // The dialog made and shown, not yet run; null after an error.
    static psd_paste_special_dialog_class* create_f(int32_t target, DT_DATA_HNDL target_selection, int32_t source,
                                                    DT_DATA_HNDL source_selection, DT_DATA_HNDL parameters,
                                                    DT_DATA_HNDL source_root);

    // The record, data-active array and joint selection of the directory being edited.
    DT_DATA_HNDL paste_params_get_f() const;
    DT_DATA_HNDL data_active_array_get_f() const;
    DT_DATA_HNDL joints_selection_get_f() const;
    // True without a joint view, else whether the clipboard figure's root joint is selected in it.
    bool root_joint_is_selected();
    jsv_joint_selection_view* joint_view_get_f() const { return joint_view_; }
    // The frames the last trial pasted (the panel plays them).
    DT_DATA_HNDL preview_selection_get_f() const { return preview_selection_; }

    void dispose() override;
    bool create_e() override;
    bool item_create_f(int16_t n) override;
    bool item_values_set_e() override;
    // The items into the directory; false when a shown factor does not hold a number in range.
    bool item_values_store_f() override;
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // The trial: the clipboard (a fresh copy each time) readied and pasted by a copy of the
    // parameters as OK's paste readies and pastes it.
    bool preview_setup_f() override;

private:
    int32_t target_ = -1;
    DT_DATA_HNDL target_selection_{};
    int32_t source_ = -1;
    DT_DATA_HNDL source_selection_{};
    DT_DATA_HNDL source_root_{};
    DT_DATA_HNDL skeleton_{};
    DT_DATA_HNDL preview_selection_{};
    jsv_joint_selection_view* joint_view_ = nullptr;
    cmb_combo_box_class* group_ = nullptr;
    bool group_choosing_ = false;
    bool first_preview_ = true; // the joint maps are gathered on the first trial, then as asked

    bool joint_view_create_f(int16_t n);
    void items_enable_handle();
    void channels_follow_root();
};
