// Mirror… (command 35): a preview dialog over the mirror settings kept in the preferences
// ('MIRd'): which location axes are reflected and about what, facing, snaps and joints (all or
// a chosen set), tried on the real dance in the preview panel. After OK the command mirrors the
// selection at the window's current frame in one undoable step; the dialog's suggestions and
// trials use that frame too.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "view_framework/dialog_preview.h"

class cmb_combo_box_class;
class jsv_joint_selection_view;

constexpr int32_t MRD_TEMPLATE = 4350;
constexpr int16_t MRD_WINDOW_KIND = 36;
constexpr int16_t MRD_COMMAND_MIRROR = 35;
constexpr int16_t MRD_STRING_ITEM_TEXT = 17064;
constexpr int16_t MRD_STRING_GROUP_NONE = 17063;
constexpr int16_t MRD_STRING_GROUP_CHOSEN = 17078;
constexpr int16_t MRD_LIST_AROUND_KINDS = 17067; // the six around kinds, 0..5

enum : int16_t {
    MRD_ITEM_X = 3,       // check box, then 4 label, 5 around kind, 6 around value
    MRD_ITEM_Z = 7,       // 8, 9, 10 likewise
    MRD_ITEM_HEIGHT = 11, // 12, 13, 14 likewise
    MRD_ITEM_FACING = 15,
    MRD_ITEM_SNAP = 16,
    MRD_ITEM_JOINTS = 17,
    MRD_ITEM_SELECTED_JOINTS = 18,
    MRD_ITEM_JOINT_VIEW = 19,
    MRD_ITEM_GROUP = 20,
    MRD_ITEM_PREVIEW = 21,
    MRD_ITEM_JOINT_CONTROLS = 22, // 22..26: the joint view's controls
};
constexpr int16_t MRD_GROUP_ROWS = 14; // none, the twelve groups, chosen joints

class mrd_mirror_dialog_class : public pvd_preview_dialog_class {
public:
    // Over the document's dance: the dancer the suggested values are read from, the selection
    // mirrored, the settings edited in place, the frame the mirror is made at.
    mrd_mirror_dialog_class(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection, DT_DATA_HNDL settings,
                            int32_t frame);
    // Runs the dialog; true when OK ended it (the settings then hold the choices; Cancel puts
    // them back). False when it cannot open.
    static bool do_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection, DT_DATA_HNDL settings,
                     int32_t frame);
    // The dialog made and shown, not yet run; null after an error.
    static mrd_mirror_dialog_class* create_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection,
                                             DT_DATA_HNDL settings, int32_t frame);

    // The trial: the selection mirrored at the dialog's frame. Whether no error is pending.
    bool preview_setup_f() override;
    // The joint view takes the skeleton of the selection's first dancer, which the settings
    // keep with their joints. Whether it did.
    bool skeleton_set_f();

    bool create_e() override;
    // 5, 9, 13, 20 combo boxes; 6, 10, 14 number fields with arrows; 19 the joint view; the
    // rest as the preview dialog makes them.
    bool item_create_f(int16_t n) override;
    bool item_values_set_e() override;
    // The items into the settings; false while a number field does not hold a number.
    bool item_values_store_f() override;
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;

    jsv_joint_selection_view* joint_view_get_f() const { return joint_view_; }

private:
    int32_t document_ = -1;
    DT_DATA_HNDL dancer_{};
    DT_DATA_HNDL selection_{};
    DT_DATA_HNDL settings_{};
    int32_t frame_ = 0;
    jsv_joint_selection_view* joint_view_ = nullptr;
    cmb_combo_box_class* group_ = nullptr;

    void items_enable_handle();
    void group_select(int32_t row);
    void around_suggest(int16_t combo);
};

// 35, target a window with a selection: the dialog, then the mirror at the window's current
// frame. Phase 0 sets the item's text; off without a selected dancer. Phase 1: 1 after the
// mirror or a Cancel (nothing changed), 0 when the settings or the step fail.
uint8_t de_command_function_dance_edit_mirror(int16_t command, intptr_t parameter, int32_t window, char phase);

// Registers Mirror…'s row in the lists of the windows that offer it.
void dnc_mirror_command_rows_install();
