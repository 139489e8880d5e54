// The frame number view: the status strip at the bottom of the dance windows showing the
// current frame (bold, counted from 1) and its time, and the selected frame range as frame
// numbers or times; while a selection is stretched in time it adds the new length as a
// percentage of the old. A click runs the go-to command.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"
#include "dt_data/dt_data.h"

constexpr int16_t FNV_VIEW_KIND = 17;
constexpr int16_t FNV_COMMAND_GOTO = 39;
constexpr int32_t FNV_FRAME_NONE = -1;    // show no current frame
constexpr int32_t FNV_FRAME_DRAGGED = -2; // a selection dragged in time: add the percentage

class fnv_frame_number_view : public vic_view_item_class {
public:
    // A new view in parent (relative bounds, view kind) with the four display flags; null (the
    // half-made view disposed) after an error.
    static fnv_frame_number_view* create_frame_number_view_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                             int16_t top, int16_t left, int16_t bottom, int16_t right,
                                                             bool selection, bool current_frame, bool frame_number,
                                                             bool frame_time);
    bool display_selection_get_f() const { return selection_; }
    bool display_current_frame_get_f() const { return current_frame_; }
    bool display_frame_number_get_f() const { return frame_number_; }
    bool display_frame_time_get_f() const { return frame_time_; }
    // The parent window's range selection; null when none.
    DT_DATA_HNDL selection_hndl_get_f();
    // Draws the whole strip for a selection and a frame (0 or more; -1 none; -2 while the
    // selection is dragged in time).
    void selection_draw(DT_DATA_HNDL selection, int32_t frame);
    // The strip's text as selection_draw writes it (the bold part is the current frame number).
    void text_get(DT_DATA_HNDL selection, int32_t frame, char* bold, char* plain, int32_t size);

    // For a dance: the strip of the window's range selection and the frame it shows (the
    // frame playing while it plays); then a line along the top edge.
    void draw() override;
    // Runs the go-to command; handled.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

private:
    bool selection_{};
    bool current_frame_{};
    bool frame_number_{};
    bool frame_time_{};

    int32_t window_f();
};
