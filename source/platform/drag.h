// Drag and drop into the program's windows: one tracking and one receive handler serve every
// window and hand dragged files ('hfs ' items, whose data is the file's path) and other data
// flavours to the view window under the mouse through its drag operations, which the view
// framework installs. Files and text dropped on the program's window from outside arrive
// through drg_drop_receive_e as a drag of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hook_table.h"
#include "core/types.h"
#include "platform/graphics_manager.h"

constexpr int32_t DRG_FLAVOUR_FILE = fourcc("hfs ");
constexpr int32_t DRG_FLAVOUR_TEXT = fourcc("TEXT");
constexpr int32_t DRG_FLAVOUR_DATA = fourcc("DATA");

// Tracking messages.
enum : int16_t {
    DRG_TRACKING_ENTER_HANDLER = 1,
    DRG_TRACKING_ENTER_WINDOW = 2,
    DRG_TRACKING_IN_WINDOW = 3,
    DRG_TRACKING_LEAVE_WINDOW = 4,
    DRG_TRACKING_LEAVE_HANDLER = 5,
};

// A drag: its items, each with flavours in order, and the mouse (global).
struct DRG_DRAG_TYPE {
    struct flavour {
        int32_t kind;
        std::vector<char> data;
        bool sender_only = false;
    };
    std::vector<std::vector<flavour>> items;
    gm_2d_point_type mouse{};
    bool left_sender = true; // the mouse has left the window the drag started in
    gm_2d_rect_type hilite{};
    bool hilite_shown = false;
};
using DragRef = DRG_DRAG_TYPE*;

// The drag operations of the view window a host window stands for (`window` is the view
// window id, the host window's reference value); points are local to the window.
struct DRG_WINDOW_DRAG_OPERATIONS {
    bool (*window_live_f)(int32_t window);
    bool (*drag_data_acceptable_f)(int32_t window, DragRef drag, gm_2d_point_type point, int32_t flavour);
    bool (*drag_receive_begin_e)(int32_t window, DragRef drag, gm_2d_point_type point);
    bool (*drag_receive_end_e)(int32_t window, DragRef drag, gm_2d_point_type point);
    bool (*drag_data_receive_kind_e)(int32_t window, DragRef drag, gm_2d_point_type point, int32_t flavour,
                                     const char* data, int32_t size);
    bool (*drag_file_acceptable_f)(int32_t window, DragRef drag, gm_2d_point_type point, const char* path);
    bool (*drag_file_receive_e)(int32_t window, DragRef drag, gm_2d_point_type point, const char* path);
    void (*drag_tracking_enter)(int32_t window, DragRef drag);
    void (*drag_track)(int32_t window, DragRef drag, gm_2d_point_type point);
    void (*drag_tracking_leave)(int32_t window, DragRef drag);
};
extern hk_hook_table<DRG_WINDOW_DRAG_OPERATIONS> drg_window_drag_operations;

// Whether drag and drop is available (always here).
bool drg_drag_enabled_f();
// Installs the tracking and receive handlers; returns the error state.
bool drg_drag_initialize_e();
// Tracking for a host window: enter, in (once the drag has left its sender) and leave reach
// the window's view window when it is live. Always 0.
int16_t drg_tracking_handler(int16_t message, int32_t host_window, int32_t refcon, DragRef drag);
// Receives a drop on a host window: begin, the item walk, end; errors are shown at once and
// cleared, user interaction is off meanwhile. The first platform error, 0 when none.
int16_t drg_receive_handler(int32_t host_window, int32_t refcon, DragRef drag);
// The item walk for one view window: files (links followed; unresolvable ones skipped) to
// the file operations, other flavours to the data operations; with check_only nothing is
// received. *accepted tells whether any item was acceptable.
int16_t drg_receive_handler_do(int32_t window, DragRef drag, gm_2d_point_type point, bool check_only, bool* accepted);
// Whether a view window would accept the drag at a local point (nothing is received).
bool drg_drag_view_acceptable_f(DragRef drag, gm_2d_point_type point, int32_t window);
// True when every item carries the flavour; items whose 'DATA' flavour is sender-only are
// left out of the test.
bool drg_drag_kind_available_f(DragRef drag, int32_t flavour);
// Shows / removes the drag highlight inside a rectangle of the current port.
void drg_drag_hilite_show(DragRef drag, const gm_2d_rect_type* rect);
void drg_drag_hilite_hide(DragRef drag);
// Files and text dropped from outside at a global point: a drag of one 'hfs ' item per file
// and one 'TEXT' item (UTF-8 converted to Mac Roman) given to the window under the point.
// Returns whether the window accepted it.
bool drg_drop_receive_e(const std::vector<std::string>& paths, const std::string& utf8_text, gm_2d_point_type where);
