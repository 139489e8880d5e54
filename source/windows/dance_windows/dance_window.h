// The windows that show one dance: the class the class-based dance windows derive from (its
// dance selection, current frame and attribute display, and ten operations the rest of the
// program calls without knowing the concrete window), and the 30-byte data block the older
// dance windows keep as their window user data (their kinds say so in their operations).
#pragma once

#include <cstddef>
#include <cstdint>

#include "view_framework/view_window.h"
#include "dt_data/dt_data.h"
#include "platform/text_edit.h"

class v3c_view_3d_class;

#pragma pack(push, 2)
// The dance-window data block: the kinds whose operations say keeps_data_block (the stage,
// timeline and stance edit windows) keep a zero-filled handle of it as their user data. The
// first four fields are the windows' own; this family reads the last four.
struct DW_DANCE_WINDOW_DATA_TYPE {
    int16_t window_short;
    int32_t current_frame;
    DT_DATA_HNDL selection; // owned
    int32_t window_long;
    DT_DATA_HNDL data_active;    // kind 19, owned
    te_text_edit_hndl text_edit; // the note being edited, owned; null when none
    DT_DATA_HNDL note_selection; // the window's copy naming that note, owned; null when none
    DT_DATA_HNDL notes;          // the dancer's notes record holding it (kind 33); null when none
};
#pragma pack(pop)
static_assert(sizeof(DW_DANCE_WINDOW_DATA_TYPE) == 30);
static_assert(offsetof(DW_DANCE_WINDOW_DATA_TYPE, current_frame) == 2);
static_assert(offsetof(DW_DANCE_WINDOW_DATA_TYPE, selection) == 6);
static_assert(offsetof(DW_DANCE_WINDOW_DATA_TYPE, data_active) == 14);
static_assert(offsetof(DW_DANCE_WINDOW_DATA_TYPE, notes) == 26);

using DW_DANCE_WINDOW_DATA_HNDL = zv_handle<DW_DANCE_WINDOW_DATA_TYPE>;

class dwc_dance_window_class : public vwc_view_window_class {
public:
    // Disposes the dance selection, then the window.
    void dispose() override;
    // Frame 0, no selection, attributes off; the window's own contents come from subclasses.
    bool create_e() override;
    // The length in frames of the window's selection; 0 without one.
    int32_t selection_size_get_f() override;
    // The window's own, then the control panel follows the front window.
    void activate() override;
    void deactivate() override;

    // ---- operations added, in slot order ----
    virtual DT_DATA_HNDL dance_selection_get_f();
    // Takes ownership of the selection (the held one disposed); nothing for the one already held.
    virtual void dance_selection_set(DT_DATA_HNDL selection);
    // dance_selection_set, then selection_changed.
    virtual void dance_selection_change(DT_DATA_HNDL selection);
    // Stores the frame and nothing else.
    virtual void frame_set(int32_t frame);
    // frame_set; subclasses redraw and refresh the control panel.
    virtual void frame_change(int32_t frame);
    // The stage floor record (kind 17) shown; null here.
    virtual DT_DATA_HNDL stage_floor_get_f();
    // The joint selection edited; null here.
    virtual DT_DATA_HNDL joints_selection_get_f();
    // The 3D view's simple view number; 6 without a 3D view.
    virtual int16_t simple_view_get_f();
    // Passes the simple view number to the 3D view, when there is one.
    virtual void simple_view_change(int16_t view);
    // The window's main 3D view; null here.
    virtual v3c_view_3d_class* view_3d_get_f();

    int32_t frame_get_f() const { return frame_; }
    bool display_with_attributes_get_f() const { return display_with_attributes_; }
    void display_with_attributes_set(bool flag) { display_with_attributes_ = flag; }

private:
    DT_DATA_HNDL selection_{};
    int32_t frame_{};
    bool display_with_attributes_{};
};

// Whether the window is a class-based dance window: made from a class derived from
// dwc_dance_window_class, whatever its kind (the figure editor and the camera). False for null.
bool dw_dance_window_class_member_f(vwc_view_window_class* window);
// The window's dance-window data block; null for a kind that keeps none, or without one.
DW_DANCE_WINDOW_DATA_HNDL dw_dance_window_data_hndl_get_f(int32_t window);
// The data block of a window being built or taken down (before or after its registry slot is
// usable); null for a kind that keeps none, or without one.
DW_DANCE_WINDOW_DATA_HNDL dw_dance_window_data_of_f(vwc_view_window_class* window);
// A stage or timeline window's data block as it is built: cleared, the window's user data, with
// a new dance selection at frame 0, also put in *selection (null when there was no memory for
// it; `selection` may be null). False without memory for the block.
bool dw_dance_window_data_create_f(vwc_view_window_class* window, DT_DATA_HNDL* selection);
// Disposes of the window's data block and its selection; false when it had none.
bool dw_dance_window_data_dispose(vwc_view_window_class* window);
