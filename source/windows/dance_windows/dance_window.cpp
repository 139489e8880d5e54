/*
 * Gives the class-based dance windows their default behaviour, and manages the separate data block
 * that older dance windows keep as user data. The class shares one owned selection and one frame
 * number between its methods, and its defaults for stage floor, joints and 3D view answer null
 * until a subclass overrides them. The block functions check the operations of the window's kind
 * before they read the user data as a handle, so a block must be created before a lookup can find
 * it, and disposal clears the user data again.
 */
#include "dance_windows/dance_window.h"

#include "dance_windows/window_operations.h"
#include "view_framework/view_3d.h"
#include "view_framework/view_windows.h"
#include "core/memory_manager.h"
#include "dance/dance_selection.h"

void dwc_dance_window_class::dispose() {
    if (selection_) dn_dance_selection_dispose(selection_);
    selection_ = nullptr;
    vwc_view_window_class::dispose();
}

bool dwc_dance_window_class::create_e() {
    frame_set(0);
    selection_ = nullptr;
    display_with_attributes_ = false;
    return false;
}

int32_t dwc_dance_window_class::selection_size_get_f() {
    return selection_ ? dn_dance_selection_size_get_f(selection_) : 0;
}

// The early return keeps the front-window follow-up from running again for a window that is
// already active. The base class goes first, so the follow-up comes after the change of state.
void dwc_dance_window_class::activate() {
    if (active_get_f()) return;
    vwc_view_window_class::activate();
    dw_window_operations_front_window_follow();
}

void dwc_dance_window_class::deactivate() {
    if (!active_get_f()) return;
    vwc_view_window_class::deactivate();
    dw_window_operations_front_window_follow();
}

DT_DATA_HNDL dwc_dance_window_class::dance_selection_get_f() { return selection_; }

// Compares handles first: setting the held selection again would otherwise dispose of it and keep
// a dead handle.
void dwc_dance_window_class::dance_selection_set(DT_DATA_HNDL selection) {
    if (selection == selection_) return;
    if (selection_) dn_dance_selection_dispose(selection_);
    selection_ = selection;
}

// selection_changed is called even for the handle already held, so a selection edited in place can
// be announced this way.
void dwc_dance_window_class::dance_selection_change(DT_DATA_HNDL selection) {
    dance_selection_set(selection);
    selection_changed();
}

void dwc_dance_window_class::frame_set(int32_t frame) { frame_ = frame; }

void dwc_dance_window_class::frame_change(int32_t frame) { frame_set(frame); }

DT_DATA_HNDL dwc_dance_window_class::stage_floor_get_f() { return nullptr; }

DT_DATA_HNDL dwc_dance_window_class::joints_selection_get_f() { return nullptr; }

int16_t dwc_dance_window_class::simple_view_get_f() {
    v3c_view_3d_class* view = view_3d_get_f();
    return view ? view->simple_view_get_f() : 6;
}

void dwc_dance_window_class::simple_view_change(int16_t view) {
    if (v3c_view_3d_class* view_3d = view_3d_get_f()) view_3d->simple_view_change(view);
}

v3c_view_3d_class* dwc_dance_window_class::view_3d_get_f() { return nullptr; }

bool dw_dance_window_class_member_f(vwc_view_window_class* window) {
    return dynamic_cast<dwc_dance_window_class*>(window) != nullptr;
}

DW_DANCE_WINDOW_DATA_HNDL dw_dance_window_data_of_f(vwc_view_window_class* window) {
    if (!window) return {};
    const DW_WINDOW_OPERATIONS_TYPE* operations = dw_window_operations_get_f(window->kind_get_f());
    if (!operations || !operations->keeps_data_block) return {};
    // User data is a handle number only for kinds that keep a block, hence the check of the
    // operations before this conversion.
    const DW_DANCE_WINDOW_DATA_HNDL data(static_cast<uint32_t>(window->user_data_get_f()));
    return *data ? data : DW_DANCE_WINDOW_DATA_HNDL();
}

bool dw_dance_window_data_create_f(vwc_view_window_class* window, DT_DATA_HNDL* selection) {
    Handle block = mm_handle_create_clear_f(int32_t(sizeof(DW_DANCE_WINDOW_DATA_TYPE)));
    if (!block) return false;
    window->user_data_set(int32_t(block.number()));
    const DW_DANCE_WINDOW_DATA_HNDL data = block.as<DW_DANCE_WINDOW_DATA_TYPE>();
    const DT_DATA_HNDL made = dn_dance_selection_create_f();
    (*data)->selection = made;
    (*data)->current_frame = 0;
    if (selection) *selection = made;
    return true;
}

bool dw_dance_window_data_dispose(vwc_view_window_class* window) {
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_of_f(window);
    if (!data) return false;
    // The selection goes before the block because its handle is stored inside the block.
    if (const DT_DATA_HNDL selection = (*data)->selection) dn_dance_selection_dispose(selection);
    mm_handle_dispose(data);
    window->user_data_set(0);
    return true;
}

DW_DANCE_WINDOW_DATA_HNDL dw_dance_window_data_hndl_get_f(int32_t window) {
    return dw_dance_window_data_of_f(vw_view_window_obj_get_f(window));
}
