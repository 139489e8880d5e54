/*
 * Draws the one-line frame strip of a dance window and runs the go-to command on a click. The view
 * stores only four display flags; window, document, selection and frame are looked up again when
 * needed. draw passes the window's selection and shown frame to selection_draw, which has text_get
 * build a bold and a plain string and then draws them side by side.
 */
#include "dance_windows/frame_number_view.h"

#include <string>

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "platform/control_looks.h"
#include "platform/interface_colors.h"

namespace {

constexpr int16_t kTextSize = 9;
constexpr int16_t kStyleBold = 1;
constexpr int16_t kTextColour = 9;

std::string frame_text(int32_t frame) {
    char text[32] = {};
    dn_dance_frame_number_to_string(frame, text);
    return text;
}

std::string time_text(int32_t document, int32_t frame) {
    char text[256] = {};
    dn_dance_frame_number_to_time_string(document, frame, text, sizeof text);
    return text;
}

} // namespace

fnv_frame_number_view* fnv_frame_number_view::create_frame_number_view_f(ve_view_class* parent, int16_t id,
                                                                         int16_t kind, int16_t top, int16_t left,
                                                                         int16_t bottom, int16_t right, bool selection,
                                                                         bool current_frame, bool frame_number,
                                                                         bool frame_time) {
    auto* view = new fnv_frame_number_view;
    // True means failure here, so the view is disposed and the caller gets null.
    if (view->init_view_item_e(parent, id, kind, top, left, bottom, right, 0, nullptr)) {
        view->dispose();
        return nullptr;
    }
    view->selection_ = selection;
    view->current_frame_ = current_frame;
    view->frame_number_ = frame_number;
    view->frame_time_ = frame_time;
    return view;
}

int32_t fnv_frame_number_view::window_f() { return vi_view_item_owner_window_id_get_f(this); }

DT_DATA_HNDL fnv_frame_number_view::selection_hndl_get_f() { return dw_dance_window_range_selection_get_f(window_f()); }

void fnv_frame_number_view::text_get(DT_DATA_HNDL selection, int32_t frame, char* bold, char* plain, int32_t size) {
    const int32_t document = vw_view_window_document_id_get_f(window_f());
    std::string strong, rest;
    if (current_frame_ && frame >= 0) {
        if (frame_number_) strong = frame_text(frame);
        if (frame_time_) rest.append(" ").append(time_text(document, frame));
    }
    if (selection_ && dn_dance_selection_count_get_f(selection) > 0) {
        const int32_t dancer = dn_dance_selection_dancer_id_get_f(selection, 0);
        int32_t start = 0, end = 0;
        // The range's end is one past its last frame. An empty range lying on the given frame is
        // left out; an empty range elsewhere shows as a single position without a dash.
        if (dn_dance_selection_get_f(selection, dancer, &start, &end) && !(start == end && start == frame)) {
            if (frame_number_) {
                rest.append(" ").append(frame_text(start));
                // With start 4 and end 9, frames 4 and 8 are converted, since frame 9 is outside
                // the range.
                if (end != start) rest.append("-").append(frame_text(end - 1)).append("  ");
            } else if (frame_time_) {
                // Reached only with numbers off: when both flags are on, the range shows as
                // numbers and only the current frame gets a time.
                rest.append(" ").append(time_text(document, start));
                if (end != start) rest.append("-").append(time_text(document, end - 1));
            }
            int32_t s0 = 0, s1 = 0;
            // During a drag the selection passed in holds the new range and the window's own
            // selection the old one; the first dancer's two ranges are compared.
            if (frame == FNV_FRAME_DRAGGED && dn_dance_selection_get_f(selection_hndl_get_f(), dancer, &s0, &s1)) {
                const int32_t old_length = s1 - s0, new_length = end - start;
                // The old length is the divisor, so 0 is skipped. Stretching 4 frames to 6 gives 6
                // * 100 / 4 = 150%, and cutting 3 to 1 gives 33%, the remainder dropped.
                if (old_length != 0 && new_length != old_length)
                    rest.append(" ").append(std::to_string(int64_t(new_length) * 100 / old_length)).append("%");
            }
        }
    }
    st_str_copy_f(bold, strong.c_str(), size);
    st_str_copy_f(plain, rest.c_str(), size);
}

void fnv_frame_number_view::selection_draw(DT_DATA_HNDL selection, int32_t frame) {
    vi_in_view_port(this, [&] {
        gm_2d_rect_type bounds{};
        bounds_get(&bounds);
        clear(&bounds);
        gm_2d_rect_type placard = {bounds.top, int16_t(bounds.left - 1), int16_t(bounds.bottom + 1),
                                   int16_t(bounds.right + 1)};
        cl_placard_draw(&placard, active_get_f() ? 1 : 0);
        clr_text_color_set(kTextColour);
        gm_text_size_set(kTextSize);
        gm_2d_move_to(int16_t(bounds.left + 3), int16_t(bounds.bottom - 3));
        char bold[256], plain[256];
        text_get(selection, frame, bold, plain, sizeof bold);
        gm_text_style_set(kStyleBold);
        gm_2d_str_draw(bold);
        gm_text_style_set(0);
        // No move comes before this, so the plain text carries on from where the bold text left
        // the pen.
        gm_2d_str_draw(plain);
        gm_text_size_set(kTextSize);
    });
}

void fnv_frame_number_view::draw() {
    const int32_t window = window_f();
    if (dc_document_kind_get_f(vw_view_window_document_id_get_f(window)) == DC_KIND_DANCE)
        selection_draw(selection_hndl_get_f(), dw_dance_window_shown_frame_get_f(window));
    // The line comes after the strip because selection_draw clears the whole bounds. It is drawn
    // for other document kinds too.
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    gm_color_foreground_set(1);
    gm_2d_move_to(bounds.left, bounds.top);
    gm_2d_line_to(bounds.right, bounds.top);
    vic_view_item_class::draw();
}

bool fnv_frame_number_view::click_f(const gm_2d_point_type*, int32_t, int32_t) {
    cm_command_do_f(FNV_COMMAND_GOTO, 0, window_f(), CM_PHASE_RUN);
    return true;
}
