/*
 * Changes dancers' heights or turns while the mouse is held on a bar. The click handler fills a
 * drag record on its stack and gives the stage view's tracker its address and the step function.
 * Each step lets the bar follow the mouse, reads the bar's value and applies it to the dancers of
 * the tracker's copy, so the change grows with the number of steps. The first step also makes the
 * end keys and notes where the path lay.
 */
#include "stage/height_bar.h"

#include <cstring>
#include <vector>

#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_ordered_array.h"
#include "platform/off_screen.h"
#include "quaternion/matrix_stack.h"
#include "stage/stage_view_edit.h"
#include "stage/stage_window.h"
#include "view_framework/view_item_functions.h"
#include "widgets/arrow_bar_item.h"

namespace {

// 65536 units make a full turn, so 16384 units are 90 degrees.
constexpr double kTurnDegreesPerUnit = 360.0 / 65536.0;
constexpr int16_t kBarAxisY = 1;

// A key's place before the drag began.
struct bar_key_start {
    int32_t frame;
    float x, z;
};
// What a turn with paths keeps of one dancer for the drag.
struct bar_dancer_turn {
    int32_t dancer_id;
    float pivot_x, pivot_z;
    // Summed since the drag began; the path is placed from its starts by this sum, so rounding
    // does not build up from step to step.
    int32_t turned; // turn units
    std::vector<bar_key_start> starts;
};
// The drag's own record (on the click's stack).
struct bar_drag {
    vic_view_item_class* bar;
    int32_t window;
    int32_t kind;
    bool paths;
    uint32_t idle_ticks;
    std::vector<bar_dancer_turn> turns;
};

// The record travels as an integer in caller_value and lives only as long as the click handler's
// call.
bar_drag* bar_drag_of(DN_ANIMATE_PARAMETERS_STRUCT* parameters) {
    return reinterpret_cast<bar_drag*>(parameters->caller_value);
}

// Live keys of the record in [start, end), in frame order.
template <class Each>
void bar_keys_each(DT_DATA_HNDL record, int32_t start, int32_t end, Each each) {
    // A negative index ends the walk, whether no key lies at or after start or the last one has
    // been passed.
    for (int32_t index = dt_data_element_index_equal_or_greater_get_f(record, start); index >= 0;
         index = ky_key_frame_next_get_f(record, index)) {
        char* key = dt_data_element_index_ptr_get_f(record, index);
        DT_ELEMENT_HEADER_TYPE header{};
        std::memcpy(&header, key, sizeof header);
        if (header.id >= end) break;
        each(key, header.id);
    }
}

// The height is the float straight after the element header; it is copied out bytewise, so the key
// needs no alignment.
float bar_height_of(const char* key) {
    float y = 0.0f;
    std::memcpy(&y, key + sizeof(DT_ELEMENT_HEADER_TYPE), sizeof y);
    return y;
}

void bar_height_put(char* key, float y) { std::memcpy(key + sizeof(DT_ELEMENT_HEADER_TYPE), &y, sizeof y); }

void bar_turn_add(char* key, int32_t units) {
    uint16_t angle = 0;
    std::memcpy(&angle, key + sizeof(DT_ELEMENT_HEADER_TYPE), sizeof angle);
    // The cast wraps within one turn: 65530 + 20 gives 14, and 10 - 20 gives 65526.
    angle = uint16_t(angle + units);
    std::memcpy(key + sizeof(DT_ELEMENT_HEADER_TYPE), &angle, sizeof angle);
}

// Keys at the range's first and last frame, so the change holds over the range.
void bar_range_keys_make(DT_DATA_HNDL dancer, DT_DATA_HNDL record, int32_t start, int32_t end, dt_stamp_type stamp) {
    ky_key_frame_key_frame_element_e(dancer, record, record, start, stamp);
    // end is exclusive: for 10 to 20 the keys go at 10 and 19, and a range of one frame gets a
    // single key.
    if (start < end - 1) ky_key_frame_key_frame_element_e(dancer, record, record, end - 1, stamp);
}

bar_dancer_turn* bar_turn_of(bar_drag* drag, int32_t id) {
    for (bar_dancer_turn& t : drag->turns)
        if (t.dancer_id == id) return &t;
    return nullptr;
}

// The turn of a dancer with paths: its turn keys and its path swing about its place at the frame.
void bar_turn_with_path(bar_drag* drag, DN_ANIMATE_PARAMETERS_STRUCT* p, DT_DATA_HNDL dancer, int32_t start,
                        int32_t end, int32_t units, dt_stamp_type stamp) {
    DT_DATA_HNDL turns = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_TURNS);
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    const int32_t id = dr_dancer_id_get_f(dancer);
    // The step function clears state when it finishes, so the pivot and the keys' places are taken
    // once, before the path is moved.
    if (p->state) {
        bar_range_keys_make(dancer, turns, start, end, stamp);
        KY_KEY_LOCATION_TYPE pivot{};
        ky_key_frame_interp_get_f(locations, p->frame, &pivot.x, ky_key_frame_interp_function_location_f, nullptr);
        bar_dancer_turn t{id, pivot.x, pivot.z, 0, {}};
        if (ky_key_frame_record_check_f(locations))
            bar_keys_each(locations, start, end, [&](char* key, int32_t frame) {
                KY_KEY_LOCATION_TYPE k{};
                std::memcpy(&k, key, sizeof k);
                t.starts.push_back({frame, k.x, k.z});
            });
        drag->turns.push_back(t);
    }
    // Turn keys are changed in place, so they take this step's units; the path below is worked out
    // from its starts and takes the total.
    if (ky_key_frame_record_check_f(turns))
        bar_keys_each(turns, start, end, [&](char* key, int32_t) { bar_turn_add(key, units); });
    bar_dancer_turn* t = bar_turn_of(drag, id);
    if (!t || !ky_key_frame_record_check_f(locations)) return;
    // Three steps of 200 units make 600, which turns the path about 3.3 degrees from where it
    // started.
    t->turned += units;
    mx_push();
    mx_identity();
    mx_rotate(float(double(t->turned) * kTurnDegreesPerUnit), kBarAxisY);
    for (const bar_key_start& s : t->starts) {
        // Looked up by frame, since the starts hold no index; a frame without a key is passed
        // over.
        const int32_t index = dt_data_element_index_equal_get_f(locations, s.frame);
        if (index < 0) continue;
        const coord3 from{s.x - t->pivot_x, 0.0f, s.z - t->pivot_z};
        coord3 to{};
        mx_xform(&to, 1, &from);
        auto* key = reinterpret_cast<KY_KEY_LOCATION_TYPE*>(dt_data_element_index_ptr_get_f(locations, index));
        key->x = t->pivot_x + to.x;
        key->z = t->pivot_z + to.z;
    }
    mx_pop();
}

// One dancer of the copy changed by the bar's value.
void bar_dancer_change(bar_drag* drag, DN_ANIMATE_PARAMETERS_STRUCT* p, DT_DATA_HNDL dancer, float v,
                       dt_stamp_type stamp) {
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, drag->kind);
    if (!ky_key_frame_record_check_f(record)) return;
    const bool heights = drag->kind == DT_DATA_KIND_KEY_HEIGHTS;
    // The fraction is dropped; a value of 3 gives 60 units.
    const int32_t units = int32_t(v * HB_TURN_PER_STEP);
    // Without paths the selection's range is not read: the first key of the record takes the
    // change. A height stops at 0, so 0.005 with a value of -10 becomes 0, not -0.005.
    if (!drag->paths) {
        const int32_t first = dt_data_element_indexed_index_get_f(record, 0);
        if (first < 0) return;
        char* key = dt_data_element_index_ptr_get_f(record, first);
        if (heights) {
            const float y = bar_height_of(key) + v * HB_HEIGHT_PER_STEP;
            bar_height_put(key, y < 0.0f ? 0.0f : y);
        } else {
            bar_turn_add(key, units);
        }
        return;
    }
    int32_t start = 0, end = 0;
    if (!dn_dance_selection_get_f(p->selection, dr_dancer_id_get_f(dancer), &start, &end)) return;
    if (!heights) {
        bar_turn_with_path(drag, p, dancer, start, end, units, stamp);
        return;
    }
    // Made before the walk below, so that the new end keys are raised or lowered with the rest.
    if (p->state) bar_range_keys_make(dancer, record, start, end, stamp);
    bar_keys_each(record, start, end,
                  [&](char* key, int32_t) { bar_height_put(key, bar_height_of(key) + v * HB_HEIGHT_PER_STEP); });
}

} // namespace

const FN_TABLE_RECORD_TYPE hb_height_bar_item_function_table[] = {
    fn_entry(VI_MESSAGE_CREATE, &ab_arrow_bar_function_create),
    fn_entry(VI_MESSAGE_DRAW, &ab_arrow_bar_function_draw),
    fn_entry(VI_MESSAGE_RESIZE, &ab_arrow_bar_function_resize),
    fn_entry(VI_MESSAGE_DEACTIVATE, &ab_arrow_bar_function_deactivate),
    fn_entry(VI_MESSAGE_ACTIVATE, &ab_arrow_bar_function_activate),
    fn_entry(VI_MESSAGE_DISPOSE, &ab_arrow_bar_function_dispose),
    fn_entry(VI_MESSAGE_TRACK, &ab_arrow_bar_function_track),
    fn_entry(VI_MESSAGE_VALUE_GET, &ab_arrow_bar_function_value_get),
    fn_entry(VI_MESSAGE_CLICK, &hb_height_bar_function_click),
    {FN_END_KEY, nullptr},
};

int32_t hb_height_bar_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    ab_arrow_bar_hndl bar = ab_arrow_bar_of_f(item);
    if (!bar) return 0;
    (*bar)->tracked_part = AB_PART_NONE;
    const int32_t kind = item->id_get_f() == SG_ITEM_HEIGHT_BAR ? DT_DATA_KIND_KEY_HEIGHTS : DT_DATA_KIND_KEY_TURNS;
    const int32_t window = item->window_id_find_f();
    DT_DATA_HNDL selection = sg_stage_selection_get_f(window);
    const int32_t start = dn_dance_selection_start_get_f(selection);
    // The frame is moved before it is read again for the tracker, so the drag then runs at the
    // selection's start.
    if (sg_stage_current_frame_get_f(window) < start && dn_dance_selection_size_get_f(selection) == 0)
        sg_stage_current_frame_set(window, start);
    sve_stage_view_edit_class* view = sg_stage_view_get_f(window);
    bar_drag drag{item, window, kind, svc_stage_view_paths_flag_get_f(view) != SVC_PATHS_NONE, 0, {}};
    // The tracker gets the address of a local, so it must be done with it when it returns.
    sv_stage_view_dance_frame_track(view, hb_ky_action_function_height, reinterpret_cast<intptr_t>(&drag), kind,
                                    selection, sg_stage_current_frame_get_f(window));
    item->touch(nullptr);
    return 0;
}

int16_t hb_ky_action_function_height(DN_ANIMATE_PARAMETERS_STRUCT* parameters) {
    bar_drag* drag = bar_drag_of(parameters);
    gm_2d_point_type mouse{};
    const bool down = gm_mouse_sample_f(&mouse, &drag->idle_ticks);
    os_off_screen_drawing_turn_off();
    gm_color_background_set(0);
    gm_color_foreground_set(1);
    // Tracking comes before the value is read, so the value belongs to this mouse position.
    vi_view_item_track(drag->bar, &mouse);
    os_off_screen_drawing_turn_on();
    const float v = float(vi_view_item_value_get_f(drag->bar));
    const int32_t document = vi_view_item_document_id_get_f(drag->bar);
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(parameters->copy, DT_DATA_KIND_DANCERS_ARRAY);
    const int32_t count = dt_data_element_count_get_f(dancers);
    for (int32_t j = 0; j < count; ++j)
        bar_dancer_change(drag, parameters, dt_data_element_hndl_get_f(dancers, j), v, stamp);
    // The field shows a single number, so it is updated during the drag when there is one dancer.
    if (count == 1) {
        os_off_screen_drawing_turn_off();
        sg_stage_field_show(drag->window, dt_data_element_hndl_get_f(dancers, 0), parameters->frame,
                            drag->kind == DT_DATA_KIND_KEY_HEIGHTS ? SG_ITEM_HEIGHT : SG_ITEM_TURN);
        os_off_screen_drawing_turn_on();
    }
    parameters->state = 0;
    // The change is made before this return, so the step that finds the button up still counts.
    return down ? 0 : DN_TRACK_ACCEPTED;
}
