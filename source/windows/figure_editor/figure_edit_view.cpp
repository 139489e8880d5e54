/*
 * Provides the editing view of a figure with a stage floor of its own, which supplies its colours,
 * and with movies as backgrounds. Initialisation builds the floor from defaults and then lets a
 * stored preference replace them; color_setup later reads the colours back from it. The dancer and
 * the attribute setting come from the parent window, so the view holds neither. A dropped movie
 * becomes a channel of that dancer at the window's current frame, and resizing its selected view
 * stores the new bounds for the dancer at that frame.
 */
#include "figure_editor/figure_edit_view.h"

#include "core/error_manager.h"
#include "dance/movie_channels.h"
#include "dance/stage_floor.h"
#include "dance_windows/dance_window.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "figure_editor/figure_editor_window.h"
#include "movies/movie_backgrounds.h"
#include "view_framework/handle_view.h"
#include "view_framework/view_windows.h"
#include "platform/graphics_manager.h"

namespace {

// Displays with fewer colours than this draw in black and white.
constexpr uint32_t kFevFewColours = 3;
// A colour exactly at this average still counts as dark, because the comparison is strict.
constexpr int32_t kFevBrightnessMid = 32766;
constexpr int16_t kFevWhite = 0, kFevBlack = 1;

} // namespace

fev_figure_edit_view_class* fev_figure_edit_view_class::create_figure_edit_view_f(ve_view_class* parent, int16_t id,
                                                                                  int16_t kind, int16_t top,
                                                                                  int16_t left, int16_t bottom,
                                                                                  int16_t right, const char* title) {
    auto* view = new fev_figure_edit_view_class;
    // A true result means failure, so the partly built view is disposed and the caller gets null.
    if (view->init_figure_edit_view_e(parent, id, kind, top, left, bottom, right, title)) {
        view->dispose();
        return nullptr;
    }
    return view;
}

bool fev_figure_edit_view_class::init_figure_edit_view_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top,
                                                         int16_t left, int16_t bottom, int16_t right,
                                                         const char* title) {
    if (init_skeleton_edit_view_e(parent, id, kind, top, left, bottom, right, title)) return true;
    SF_STAGE_FLOOR_HNDL floor = dt_data_create_f(DT_DATA_KIND_STAGE_FLOOR, FEV_STAGE_FLOOR_ID, 0);
    if (!floor) return em_error_occurred_f();
    // The view and the code below share this handle, so the values filled in afterwards are those
    // the view draws with.
    stage_floor_set(floor);
    sf_stage_floor_initialize_f(floor);
    auto* f = *floor.as<SF_STAGE_FLOOR_TYPE>();
    f->stage_width = FEV_STAGE_SIZE;
    f->stage_depth = FEV_STAGE_SIZE;
    f->pattern = 0;
    // The default colours are whatever the colour map holds at this moment for the two entries.
    gm_color_map_get(FEV_COLOR_STAGE, &f->stage_color);
    gm_color_map_get(FEV_COLOR_BACKGROUND, &f->background_color);
    f->color_index = FEV_COLOR_STAGE;
    f->border = 1;
    // Must come last: the preferred floor overwrites the defaults above, which remain only when no
    // preference is stored.
    if (DT_DATA_HNDL preferred = pf_preferences_hndl_find_f(DT_DATA_KIND_STAGE_FLOOR, FEV_STAGE_FLOOR_ID))
        dt_data_copy_e(preferred, floor);
    return em_error_occurred_f();
}

void fev_figure_edit_view_class::color_setup() {
    SF_STAGE_FLOOR_HNDL floor = stage_floor_get_f();
    if (!floor) {
        sev_skeleton_edit_view_class::color_setup();
        return;
    }
    // Works on a copy of the record, so the colour calls below don't depend on the handle's
    // contents.
    const SF_STAGE_FLOOR_TYPE f = **floor.as<SF_STAGE_FLOOR_TYPE>();
    const uint32_t colours = gm_colors_available_current_get_f();
    if (colours < kFevFewColours) {
        const gm_color_type& b = f.background_color;
        // Each part is divided before adding, which keeps the sum within the range of one
        // component. Red 30000, green 30000 and blue 60000 give 10000 + 10000 + 20000 = 40000,
        // which is light.
        const int32_t brightness = b.red / 3 + b.green / 3 + b.blue / 3;
        // A light background draws black on white, a dark one white on black.
        const bool light = brightness > kFevBrightnessMid;
        // The background is set only with exactly two colours; below that, just the foreground
        // changes.
        if (colours == 2) gm_color_background_set(light ? kFevWhite : kFevBlack);
        gm_color_foreground_set(light ? kFevBlack : kFevWhite);
        return;
    }
    // The map entries are loaded before being chosen as background and foreground, so that both
    // show this floor's colours.
    gm_color_map_set(FEV_COLOR_STAGE, &f.stage_color);
    gm_color_map_set(FEV_COLOR_BACKGROUND, &f.background_color);
    gm_color_background_set(FEV_COLOR_BACKGROUND);
    gm_color_foreground_set(FEV_COLOR_STAGE);
}

bool fev_figure_edit_view_class::display_with_attributes_get_f() {
    // A missing parent, or one that is not a dance window, makes the cast null and the answer
    // false.
    auto* window = dynamic_cast<dwc_dance_window_class*>(parent_get_f());
    return window && window->display_with_attributes_get_f();
}

DT_DATA_HNDL fev_figure_edit_view_class::dancer_get_f() {
    auto* window = dynamic_cast<few_figure_editor_window*>(parent_get_f());
    return window ? window->dancer_get_f() : DT_DATA_HNDL();
}

bool fev_figure_edit_view_class::drag_file_acceptable_f(DragRef, const gm_2d_point_type*,
                                                        const FM_FILE_IDENTIFIER_TYPE* file) {
    // A dancer is required because the movie is stored as a channel of the dancer.
    return dancer_get_f() && file && qmv_file_is_movie_f(file);
}

bool fev_figure_edit_view_class::drag_file_receive_e(DragRef drag, const gm_2d_point_type* point,
                                                     const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!drag_file_acceptable_f(drag, point, file)) return false;
    DT_DATA_HNDL dancer = dancer_get_f();
    const int32_t window = window_id_find_f();
    // The channel is created first, since the background view is built on it; without a channel
    // nothing is shown and the document stays unmarked.
    DT_DATA_HNDL channel = mch_movie_channel_add_f(dancer, file, dw_dance_window_current_frame_get_f(window));
    if (!channel) return false;
    mbg_movie_background_add_f(this, channel);
    dc_document_changed_set(vw_view_window_document_id_get_f(window));
    return true;
}

int32_t fev_figure_edit_view_class::childs_message_f(ve_view_class* child, int32_t message, intptr_t value) {
    // Only the selected movie view may store its bounds; size messages from other children go on
    // to the base class.
    if (message == QMV_MESSAGE_SIZE && child && child->kind_get_f() == VBV_VIEW_KIND &&
        hdv_child_item_selected_get_f(this) == child) {
        const int32_t window = window_id_find_f();
        // The document is marked changed only when the store reports a change, but the message
        // counts as handled either way.
        if (mbg_movie_background_view_bounds_store(child, dancer_get_f(), dw_dance_window_current_frame_get_f(window),
                                                   origin_get_f(2)))
            dc_document_changed_set(vw_view_window_document_id_get_f(window));
        return 1;
    }
    return sev_skeleton_edit_view_class::childs_message_f(child, message, value);
}
