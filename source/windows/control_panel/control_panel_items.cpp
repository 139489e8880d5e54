#include "control_panel/control_panel_items.h"

#include <cmath>

#include "view_framework/view_item.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "dance/dance.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "platform/control_looks.h"

namespace {

constexpr int16_t kMarkerTop = 4;    // the apex stands 4 pixels below the item's top
constexpr int16_t kMarkerShrink = 5; // the marker's half-width is the item's height - 5
constexpr int16_t kTickLength = 3;
constexpr int16_t kIconSize = 16;
constexpr int16_t kIconRaise = 4; // the icons stand 4 pixels above the item's top
constexpr int16_t kIconInset = 2;
constexpr int16_t kMarkerPoints = 4; // a closed triangle: the last point repeats the first
constexpr int16_t kTrackSlop = 10;   // a drag ending this far outside the track still counts
constexpr int32_t kFromFront = -2;   // window searches start at the front

struct scale_type {
    int16_t track_left;  // left + 16
    int16_t track_right; // right - 16
    int16_t half;        // c: the marker's half-width
    int16_t length;      // L: the usable length the marker's centre travels
};

scale_type scale_of(const gm_2d_rect_type& b) {
    scale_type s{};
    s.track_left = int16_t(b.left + TP_TRACK_INSET);
    s.track_right = int16_t(b.right - TP_TRACK_INSET);
    s.half = int16_t(b.bottom - b.top - kMarkerShrink);
    s.length = int16_t(s.track_right - s.track_left - 2 * s.half);
    return s;
}

gm_2d_rect_type bounds_of(vic_view_item_class* item) {
    gm_2d_rect_type b{};
    item->bounds_get(&b);
    return b;
}

} // namespace

const FN_TABLE_RECORD_TYPE tp_control_panel_tempo_item_function_table[] = {
    fn_entry(VI_MESSAGE_CLEAR, &tp_control_panel_tempo_function_clear),
    fn_entry(VI_MESSAGE_DRAW, &tp_control_panel_tempo_function_draw),
    fn_entry(VI_MESSAGE_CLICK, &tp_control_panel_tempo_function_click),
    {FN_END_KEY, nullptr},
};

const FN_TABLE_RECORD_TYPE cn_continuous_play_view_item_function_table[] = {
    fn_entry(VI_MESSAGE_DRAW, &cn_continuous_play_view_function_draw),
    fn_entry(VI_MESSAGE_CLICK, &cn_continuous_play_view_function_click),
    {FN_END_KEY, nullptr},
};

void cp_control_panel_items_install() {
    vit_function_table_install(TP_TEMPO_ITEM_KIND, tp_control_panel_tempo_item_function_table);
    vit_function_table_install(CN_CONTINUOUS_PLAY_ITEM_KIND, cn_continuous_play_view_item_function_table);
}

// Tempo ------------------------------------------------------------------------------------------

float tp_control_panel_tempo_get_f(vic_view_item_class*) {
    const int32_t document = dc_top_document_find_f(DC_KIND_DANCE);
    if (document == -1 || vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kFromFront, 1) == -1) return 0.0f;
    return dn_dance_tempo_get_f(document);
}

gm_2d_polygon_hndl tp_control_panel_polygon_get_f(vic_view_item_class* item, float tempo) {
    const gm_2d_rect_type b = bounds_of(item);
    const scale_type s = scale_of(b);
    gm_2d_polygon_hndl polygon = gm_2d_polygon_create_f(kMarkerPoints);
    if (!polygon) return polygon;
    const auto x = int16_t(s.track_left + s.half + (std::log10(tempo) + 1.0) / 2.0 * s.length);
    const auto apex = int16_t(b.top + kMarkerTop), base = int16_t(b.top + kMarkerTop + s.half);
    gm_2d_point_type* p = (*polygon)->points;
    p[0] = {apex, x};
    p[1] = {base, int16_t(x - s.half)};
    p[2] = {base, int16_t(x + s.half)};
    p[3] = p[0];
    gm_2d_polygon_rect_calc(polygon);
    return polygon;
}

int32_t tp_control_panel_tempo_function_clear(vic_view_item_class*, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    gm_2d_rect_type update{};
    gm_update_rect_get(&update);
    if (cl_controls_3d_f() && gm_2d_rect_equal_f(&parameters->rect, &update))
        cl_control_background_rect_fill(&parameters->rect);
    return 0;
}

int32_t tp_control_panel_tempo_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    const float tempo = tp_control_panel_tempo_get_f(item);
    if (tempo == 0.0f) return 0;
    const gm_2d_rect_type b = bounds_of(item);
    const gm_2d_rect_type slower = {int16_t(b.top - kIconRaise), int16_t(b.left + kIconInset),
                                    int16_t(b.top - kIconRaise + kIconSize), int16_t(b.left + kIconInset + kIconSize)};
    const gm_2d_rect_type faster = {int16_t(b.top - kIconRaise), int16_t(b.right - kIconInset - kIconSize),
                                    int16_t(b.top - kIconRaise + kIconSize), int16_t(b.right - kIconInset)};
    gm_small_icon_plot(TP_ICON_SLOWER, &slower);
    gm_small_icon_plot(TP_ICON_FASTER, &faster);
    const scale_type s = scale_of(b);
    const auto start = int16_t(s.track_left + s.half);
    gm_2d_move_to(start, b.top);
    gm_2d_line(0, kTickLength);
    gm_2d_line(s.length, 0);
    gm_2d_line(0, int16_t(-kTickLength));
    gm_2d_move_to(int16_t(start + s.length / 2), b.top);
    gm_2d_line(0, kTickLength);
    gm_2d_move_to(start, b.top);
    gm_2d_line(s.length, 0);
    if (gm_2d_polygon_hndl marker = tp_control_panel_polygon_get_f(item, tempo)) {
        gm_2d_polygon_fill(marker);
        gm_2d_polygon_dispose(marker);
    }
    return 0;
}

int32_t tp_control_panel_tempo_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    const gm_2d_rect_type b = bounds_of(item);
    const scale_type s = scale_of(b);
    gm_2d_rect_type limit = {b.top, s.track_left, b.bottom, s.track_right};
    gm_2d_rect_type slop = limit;
    gm_2d_rect_inset(&slop, -kTrackSlop, -kTrackSlop);
    const float tempo = tp_control_panel_tempo_get_f(item);
    if (tempo == 0.0f) return 0;
    gm_2d_polygon_hndl marker = tp_control_panel_polygon_get_f(item, tempo);
    if (!marker) return 0;
    const gm_2d_point_type click = parameters->event.point;
    if (!gm_2d_point_in_polygon_f(click, marker)) {
        const gm_2d_rect_type box = (*marker)->bounds;
        gm_2d_polygon_offset(marker, int16_t(click.h - box.left - (box.right - box.left) / 2), 0);
    }
    limit.top = (*marker)->bounds.top;
    limit.bottom = (*marker)->bounds.bottom;
    gm_2d_point_type& apex = (*marker)->points[0];
    apex.v = int16_t(apex.v + 1);
    apex.h = int16_t(apex.h - 1);
    if (gm_2d_polygon_track_f(marker, &limit, &slop, click, nullptr, nullptr)) {
        gm_2d_polygon_rect_calc(marker);
        const gm_2d_rect_type box = (*marker)->bounds;
        const int32_t q1 = (box.left - s.track_left) / TP_TEMPO_STEP;
        const int32_t q2 = ((s.track_right - s.track_left) - (box.right - box.left)) / TP_TEMPO_STEP;
        // A track too narrow for the marker to travel leaves the tempo as it was.
        if (q2 != 0)
            dn_dance_tempo_set(dc_top_document_find_f(DC_KIND_DANCE),
                               float(std::pow(10.0, double(q1) / double(q2) * 2.0 - 1.0)));
    }
    gm_2d_polygon_dispose(marker);
    item->touch(nullptr);
    return 0;
}

// Continuous play ----------------------------------------------------------------------------------

int32_t cn_continuous_play_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    const gm_2d_rect_type b = bounds_of(item);
    gm_2d_rect_frame(&b);
    const gm_2d_rect_type icon = {int16_t(b.bottom - kIconSize), b.left, b.bottom, b.right};
    gm_small_icon_plot(CN_ICON_CONTINUOUS, &icon);
    const DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    if (record && reinterpret_cast<const PF_PREFERENCES_TYPE*>(*record)->continuous_play) {
        gm_2d_rect_type inner = b;
        gm_2d_rect_inset(&inner, 1, 1);
        gm_2d_rect_invert(&inner);
    }
    return 0;
}

int32_t cn_continuous_play_view_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    cm_command_view_item_execute(item);
    return 0;
}
