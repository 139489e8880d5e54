#include "dance_windows/dance_windows.h"

#include "camera/camera_window.h"
#include "control_panel/control_panel_window.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/enter_body.h"
#include "dance_windows/frame_number_view.h"
#include "figure_editor/figure_editor_window.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_old.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "figure_editor/body_commands.h"
#include "snap/snap.h"
#include "pictures/pics_window.h"
#include "printing/print_preview.h"
#include "stage/stage_view.h"
#include "stage/stage_window.h"
#include "timeline/timeline_window.h"

namespace {

constexpr int32_t kDwFromStart = -2;
constexpr int32_t kChannels[] = {DW_CHANNEL_BODY_ANGLES, DW_CHANNEL_LOCATIONS, DW_CHANNEL_HEIGHTS, DW_CHANNEL_TURNS,
                                 DW_CHANNEL_NOTES};

dwc_dance_window_class* member_of(int32_t window) {
    vwc_view_window_class* w = vw_view_window_obj_get_f(window);
    return dw_dance_window_class_member_f(w) ? dynamic_cast<dwc_dance_window_class*>(w) : nullptr;
}

// The general preferences; null without them.
const PF_PREFERENCES_TYPE* preferences() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record ? reinterpret_cast<const PF_PREFERENCES_TYPE*>(*record) : nullptr;
}

// The document's windows of the kind (-1 any) front to back, or in registry order.
template <class F> void windows_each(int32_t document, int16_t kind, bool front_to_back, F f) {
    for (int32_t w = vw_view_window_find_f(document, kind, kDwFromStart, front_to_back); w != -1;
         w = vw_view_window_find_f(document, kind, w, front_to_back))
        f(w);
}

vic_view_item_class* time_view_of(int32_t window) { return vi_view_item_hndl_get_f(window, TL_ITEM_TIME_VIEW); }

// The window's frame label drawn at once; nothing for a window without one.
void frame_label_update(int32_t window) {
    int16_t item = -1;
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_STAGE: item = SG_ITEM_FRAME_NUMBER; break;
    case VW_WINDOW_KIND_TIMELINE: item = TL_ITEM_FRAME_NUMBER; break;
    case VW_WINDOW_KIND_CAMERA: item = ACW_ITEM_FRAME_NUMBER; break;
    case VW_WINDOW_KIND_FIGURE_EDITOR: item = FEW_ITEM_FRAME_NUMBER; break;
    default: return;
    }
    auto* label = dynamic_cast<fnv_frame_number_view*>(vi_view_item_hndl_get_f(window, item));
    if (!label) return;
    // Drawn straight, not invalidated: an update waiting would pause the playback.
    label->current_view_push_set();
    label->draw();
    ve_view_class::current_view_pop();
}

} // namespace

// Getters ----------------------------------------------------------------------------------------

DT_DATA_HNDL dn_dance_window_selection_get(int32_t window) {
    if (dwc_dance_window_class* member = member_of(window)) return member->dance_selection_get_f();
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_STAGE: return sg_stage_selection_get_f(window);
    case VW_WINDOW_KIND_TIMELINE: return tl_time_line_selection_get_f(window);
    case VW_WINDOW_KIND_STANCE_EDIT: {
        DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_hndl_get_f(window);
        return data ? (*data)->selection : DT_DATA_HNDL();
    }
    default: return nullptr;
    }
}

DT_DATA_HNDL dw_dance_window_range_selection_get_f(int32_t window) {
    few_figure_editor_window* editor = few_figure_editor_get_f(window);
    if (editor && editor->range_edit_on_f()) {
        const int32_t timeline = vw_view_window_find_layer_visable_f(vw_view_window_document_id_get_f(window),
                                                                     VW_WINDOW_KIND_TIMELINE, kDwFromStart, 1,
                                                                     VW_LAYER_DOCUMENT);
        if (timeline != -1) return dn_dance_window_selection_get(timeline);
    }
    return dn_dance_window_selection_get(window);
}

int32_t dw_dance_window_shown_frame_get_f(int32_t window) {
    if (DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(window)) return da_animate_data_get_f(playing)->current_frame;
    return dw_dance_window_current_frame_get_f(window);
}

int32_t dw_dance_window_current_frame_get_f(int32_t window) {
    if (dwc_dance_window_class* member = member_of(window)) return member->frame_get_f();
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_STAGE: return sg_stage_current_frame_get_f(window);
    case VW_WINDOW_KIND_TIMELINE: return tl_time_line_current_frame_get_f(window);
    case VW_WINDOW_KIND_PICTURES: return pi_pics_window_current_frame_get_f(window);
    default: return 0;
    }
}

int32_t dw_dance_window_number_of_frames_get_f(int32_t window) {
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_FIGURE_EDITOR: return bc_body_number_of_frames_get_f(vw_view_window_document_id_get_f(window));
    case VW_WINDOW_KIND_STAGE:
    case VW_WINDOW_KIND_TIMELINE:
    case VW_WINDOW_KIND_CAMERA: return dn_dance_number_of_frames_get_f(vw_view_window_document_id_get_f(window));
    case VW_WINDOW_KIND_PICTURES: return pi_pics_window_number_of_frames_get_f(window);
    default: return 0;
    }
}

int32_t dw_dance_window_last_key_frame_get_f(int32_t window) {
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_FIGURE_EDITOR:
    case VW_WINDOW_KIND_STAGE:
    case VW_WINDOW_KIND_TIMELINE:
    case VW_WINDOW_KIND_CAMERA: return dn_dance_last_key_frame_get_f(vw_view_window_document_id_get_f(window)) - 1;
    case VW_WINDOW_KIND_PICTURES: return pi_pics_window_number_of_frames_get_f(window) - 1;
    default: return 0;
    }
}

DT_DATA_HNDL dw_dance_window_stage_floor_get_f(int32_t window) {
    if (dwc_dance_window_class* member = member_of(window)) return member->stage_floor_get_f();
    // The stage window and the print preview show the dance's own floor.
    if (const int16_t kind = vw_view_window_kind_get_f(window);
        kind == VW_WINDOW_KIND_STAGE || kind == VW_WINDOW_KIND_PRINT_PREVIEW)
        return dn_dance_stage_floor_get_f(vw_view_window_document_id_get_f(window));
    return nullptr;
}

DT_DATA_HNDL dw_dance_window_joints_selected_get_f(int32_t window) {
    dwc_dance_window_class* member = member_of(window);
    return member ? member->joints_selection_get_f() : DT_DATA_HNDL();
}

bool dw_dance_window_display_with_attributes_get_f(int32_t window) {
    if (dwc_dance_window_class* member = member_of(window)) return member->display_with_attributes_get_f();
    return vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE && sg_stage_display_with_attributes_get_f(window);
}

void dw_dance_window_display_with_attributes_set(int32_t window, bool flag) {
    if (dwc_dance_window_class* member = member_of(window))
        member->display_with_attributes_set(flag);
    else if (vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE)
        sg_stage_display_with_attributes_set(window, flag);
}

int16_t dw_dance_window_body_type_get_f(int32_t window) {
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_FIGURE_EDITOR: return 1;
    case VW_WINDOW_KIND_STAGE: return svc_stage_view_body_type_get_f(vi_view_item_hndl_get_f(window, SG_ITEM_VIEW));
    default: return 0;
    }
}

DT_DATA_HNDL dn_dance_window_data_active_get(int32_t window) { return dw_dance_window_data_active_get_f(window); }

DT_DATA_HNDL dw_dance_window_data_active_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_hndl_get_f(window);
    return data ? (*data)->data_active : DT_DATA_HNDL();
}

int32_t dw_enter_body_view_window_find_f(int32_t document, int32_t dancer_id, int32_t frame) {
    int32_t found = -1;
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, kDwFromStart, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, w, 1)) {
        DT_DATA_HNDL selection = dn_dance_window_selection_get(w);
        if (!selection) return -1;
        int32_t start = 0;
        if (!dn_dance_selection_get_f(selection, dancer_id, &start, nullptr)) continue;
        found = w;
        if (start == frame) return w;
    }
    return found;
}

// Channels -------------------------------------------------------------------------------------

bool dw_dance_window_data_active_create(vwc_view_window_class* window) {
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_of_f(window);
    if (!data) return em_error_occurred_f();
    DT_DATA_HNDL active = ac_data_active_create_f();
    if (!active) return em_error_occurred_f();
    (*data)->data_active = active;
    for (int32_t channel : kChannels)
        if (ac_data_active_set_e(active, channel, 1)) break;
    return em_error_occurred_f();
}

void dw_dance_window_data_active_dispose(vwc_view_window_class* window) {
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_of_f(window);
    // Handles in the 2-byte packed block are copied out before use.
    const DT_DATA_HNDL active = data ? (*data)->data_active : DT_DATA_HNDL();
    if (!active) return;
    dt_data_dispose(active);
    (*data)->data_active = nullptr;
}

// Frame and selection travel -------------------------------------------------------------------------

void dw_dance_window_current_frame_set(int32_t window, int32_t frame) {
    vw_view_window_interupt_redraw_timer_set(DW_REDRAW_TIMER_TICKS);
    if (dwc_dance_window_class* member = member_of(window)) member->frame_change(frame);
    if (dw_dance_window_current_frame_get_f(window) != frame) {
        const int16_t kind = vw_view_window_kind_get_f(window);
        if (kind == VW_WINDOW_KIND_STAGE)
            sg_stage_current_frame_set(window, frame);
        else if (kind == VW_WINDOW_KIND_TIMELINE)
            tl_time_line_current_frame_set(window, frame);
        else if (kind == VW_WINDOW_KIND_PICTURES)
            pi_pics_window_current_frame_set(window, frame);
    }
    if (vw_view_window_interupt_redraw()) vw_view_window_touch(window, nullptr);
    vw_view_window_interupt_redraw_timer_clear();
    cp_control_panel_update();
}

void dw_dance_window_function_activate_change(vwc_view_window_class*, VW_FUNCTION_PARAMETER_TYPE*) {
    cp_control_panel_update();
}

void dw_dance_window_current_frame_set_all(int32_t window, int32_t frame) {
    dw_dance_window_current_frame_set(window, frame);
    dw_dance_window_current_frame_set_all_except(window, frame);
}

void dw_dance_window_current_frame_set_all_except(int32_t window, int32_t frame) {
    const int32_t document = vw_view_window_document_id_get_f(window);
    const PF_PREFERENCES_TYPE* p = preferences();
    if (document == -1 || !p || p->dont_sychronize_windows) return;
    windows_each(document, VW_WINDOW_KIND_ANY, true, [&](int32_t w) {
        if (w != window) dw_dance_window_current_frame_set(w, frame);
    });
}

void dn_dance_window_selection_set(int32_t window, DT_DATA_HNDL selection) {
    if (dwc_dance_window_class* member = member_of(window)) {
        if (vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_FIGURE_EDITOR) {
            if (selection == member->dance_selection_get_f()) return;
            DT_DATA_HNDL copy = dt_data_duplicate_f(selection);
            if (!copy) return;
            member->frame_set(dn_dance_selection_start_get_f(copy));
            member->dance_selection_change(copy);
            return;
        }
    }
    DT_DATA_HNDL own = dn_dance_window_selection_get(window);
    if (!own || own == selection) return;
    dt_data_copy_e(selection, own);
    vw_view_window_selection_changed(window);
    if (vw_view_window_kind_get_f(window) != VW_WINDOW_KIND_STAGE) return;
    // Moving a stage window to a frame fits its selection to that frame: the selection is
    // copied once more after the move.
    vi_view_item_touch(vi_view_item_hndl_get_f(window, SG_ITEM_VIEW), nullptr);
    dw_dance_window_current_frame_set_all(window, dn_dance_selection_start_get_f(selection));
    dt_data_copy_e(selection, own);
}

void dn_dance_window_selection_show(int32_t window) {
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_STAGE: sg_stage_selection_show(window); break;
    case VW_WINDOW_KIND_TIMELINE: tl_time_line_selection_show(window); break;
    default: break;
    }
}

void dw_dance_windows_selection_synchonize(int32_t document, int32_t source_window, DT_DATA_HNDL selection,
                                           int16_t window_kind) {
    const PF_PREFERENCES_TYPE* p = preferences();
    if (!p) return;
    if (!p->dont_sychronize_windows) {
        const bool one_frame = dn_dance_selection_count_get_f(selection) > 0 && dn_dance_selection_size_get_f(selection) <= 1;
        windows_each(document, window_kind, false, [&](int32_t w) {
            const int16_t kind = vw_view_window_kind_get_f(w);
            // Every window stands where a one-frame selection is, the one it came from too.
            if (one_frame && !dw_dance_window_animate_data_get_f(w))
                dw_dance_window_current_frame_set(w, dn_dance_selection_start_get_f(selection));
            if (w == source_window) return;
            switch (kind) {
            case VW_WINDOW_KIND_FIGURE_EDITOR: {
                if (dn_dance_selection_count_get_f(selection) != 1) break;
                const int32_t shown = dw_enter_body_view_window_find_f(
                    document, dn_dance_selection_dancer_id_get_f(selection, 0), 0);
                if (shown == -1 || shown == w) dn_dance_window_selection_set(w, selection);
                break;
            }
            case VW_WINDOW_KIND_STAGE:
            case VW_WINDOW_KIND_STANCE_PALETTE:
            case VW_WINDOW_KIND_TIMELINE:
            case VW_WINDOW_KIND_CAMERA:
                dn_dance_window_selection_set(w, selection);
                if (kind == VW_WINDOW_KIND_TIMELINE) dn_dance_window_selection_show(w);
                break;
            default: break;
            }
        });
    }
    dc_document_window_titles_update_f(document);
}

// Updates ---------------------------------------------------------------------------------------

void dn_dance_windows_update(int32_t document, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL after,
                             int16_t window_kind) {
    dn_dance_windows_update_minimal_low_level(document, source_window, -1, before, after, window_kind, nullptr);
}

void dn_dance_windows_update_minimal(int32_t document, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL after,
                                     int16_t window_kind, DT_DATA_HNDL active) {
    dn_dance_windows_update_minimal_low_level(document, source_window, -1, before, after, window_kind, active);
}

void dn_dance_windows_update_minimal_except_one(int32_t document, int32_t excepted_window, DT_DATA_HNDL before,
                                                DT_DATA_HNDL after, int16_t window_kind, DT_DATA_HNDL active) {
    dn_dance_windows_update_minimal_low_level(document, -1, excepted_window, before, after, window_kind, active);
}

void dn_dance_windows_update_minimal_data_kind(int32_t document, int32_t source_window, DT_DATA_HNDL before,
                                               DT_DATA_HNDL after, int16_t window_kind, int32_t channel) {
    DT_DATA_HNDL active = ac_data_active_create_f();
    if (!active) return;
    for (int32_t c : kChannels) ac_data_active_set_e(active, c, 0);
    // An absent channel reads as active: the snaps are named too, so that an edit of one
    // channel redraws that channel's strip and not the whole row.
    ac_data_active_set_e(active, SNP_DATA_KIND_SNAP, 0);
    ac_data_active_set_e(active, channel, 1);
    dn_dance_windows_update_minimal(document, source_window, before, after, window_kind, active);
    dt_data_dispose(active);
}

void dn_dance_windows_update_minimal_low_level(int32_t document, int32_t source_window, int32_t excepted_window,
                                               DT_DATA_HNDL before, DT_DATA_HNDL after, int16_t window_kind,
                                               DT_DATA_HNDL active) {
    windows_each(document, window_kind, false, [&](int32_t w) {
        if (w == excepted_window) return;
        switch (vw_view_window_kind_get_f(w)) {
        case VW_WINDOW_KIND_STAGE: sg_stage_update(w); break;
        case VW_WINDOW_KIND_FIGURE_EDITOR: {
            if (w == source_window) break;
            // An edit of other dancers or other channels leaves the editor's pose alone.
            const int32_t dancer = dn_dance_selection_dancer_id_get_f(dn_dance_window_selection_get(w), 0);
            if (!active || !before ||
                (ac_data_active_get_f(active, DW_CHANNEL_BODY_ANGLES) && dr_dancer_selection_get_f(before, dancer)))
                dn_dance_enter_body_current_frame_update(document, w);
            break;
        }
        case VW_WINDOW_KIND_STANCE_PALETTE:
            vw_view_window_resize(w);
            vw_view_window_touch(w, nullptr);
            break;
        case VW_WINDOW_KIND_TIMELINE:
            if (before && after)
                tl_time_line_update_minimal(w, before, after, active);
            else
                vi_view_item_touch(time_view_of(w), nullptr);
            if (w == source_window) vi_view_item_send(w, TL_ITEM_TIME_VIEW, VI_MESSAGE_SHOW_SELECTION, nullptr);
            break;
        default: vw_view_window_touch(w, nullptr); break;
        }
    });
    if (dc_document_kind_get_f(document) == DC_KIND_STANCE_PALETTE) dc_document_window_titles_update_f(document);
    if (after)
        dw_dance_windows_selection_synchonize(document, excepted_window != -1 ? excepted_window : source_window, after,
                                              VW_WINDOW_KIND_ANY);
}

void dw_dance_windows_update_attributes(int32_t document, DT_DATA_HNDL dancer_selection) {
    windows_each(document, VW_WINDOW_KIND_ANY, false, [&](int32_t w) {
        const int16_t kind = vw_view_window_kind_get_f(w);
        if (kind == VW_WINDOW_KIND_STAGE) {
            vi_view_item_touch(vi_view_item_hndl_get_f(w, 0), nullptr);
        } else if (kind == VW_WINDOW_KIND_FIGURE_EDITOR) {
            const int32_t dancer = dn_dance_selection_dancer_id_get_f(dn_dance_window_selection_get(w), 0);
            if (dancer != -1 && dr_dancer_selection_get_f(dancer_selection, dancer))
                vi_view_item_touch(vi_view_item_hndl_get_f(w, 0), nullptr);
        }
    });
}

void dn_dancer_count_change_handle(int32_t document) {
    windows_each(document, VW_WINDOW_KIND_TIMELINE, false, [&](int32_t w) { tl_time_line_scroll_ranges_set(w); });
    pp_print_previews_scroll_max_set(document);
}

void dw_dance_windows_number_of_frames_changed(int32_t document, int32_t frames) {
    windows_each(document, VW_WINDOW_KIND_ANY, false, [&](int32_t w) {
        const int16_t kind = vw_view_window_kind_get_f(w);
        if (kind == VW_WINDOW_KIND_TIMELINE) tl_time_line_scroll_ranges_set(w);
        if (kind == VW_WINDOW_KIND_STAGE && dw_dance_window_current_frame_get_f(w) > frames)
            dw_dance_window_current_frame_set(w, frames);
        vw_view_window_touch(w, nullptr);
    });
    pp_print_previews_scroll_max_set(document);
    cp_control_panel_update();
    dc_document_changed_set(document);
}

// Playback windows --------------------------------------------------------------------------------

int32_t dn_dance_animate_view_window_find_f(int32_t document) {
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kDwFromStart, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, w, 1))
        if (dw_dance_window_animate_data_get_f(w)) return w;
    return -1;
}

DT_DATA_HNDL dw_dance_window_animate_data_get_f(int32_t window) {
    if (acw_animation_camera_window_class* camera = acw_camera_window_get_f(window))
        return camera->animation_view_get_f() ? camera->animation_view_get_f()->animate_data_get_f() : DT_DATA_HNDL();
    if (vw_view_window_kind_get_f(window) != VW_WINDOW_KIND_STAGE) return nullptr;
    return svc_stage_view_animate_data_get_f(vi_view_item_hndl_get_f(window, SG_ITEM_VIEW));
}

bool dw_dance_window_animate_start_f(int32_t window, int16_t mode, DT_DATA_HNDL selection, bool whole_screen) {
    // A note still open for typing plays as typed (spoken with talking notes on).
    windows_each(vw_view_window_document_id_get_f(window), VW_WINDOW_KIND_ANY, false,
                 [](int32_t w) { dw_dance_window_text_edit_store_e(w, 0); });
    acw_animation_camera_window_class* camera = acw_camera_window_get_f(window);
    if (camera)
        camera->animate_start_f(mode, selection, whole_screen);
    else if (vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE)
        sg_stage_animate_start(window, mode, selection, whole_screen);
    else
        return false;
    if (dn_dance_animate_view_window_find_f(-1) == -1) return false;
    cm_commands_enable_handle();
    if (!em_error_occurred_f()) return true;
    dw_dance_window_animate_stop(window);
    return false;
}

void dw_dance_window_playing_frame_show(int32_t window, int32_t frame) {
    frame_label_update(window);
    const int32_t document = vw_view_window_document_id_get_f(window);
    const PF_PREFERENCES_TYPE* p = preferences();
    if (document == -1 || !p || p->dont_sychronize_windows) return;
    // Only what draws in 2D at once: the playing view is part way through a frame.
    windows_each(document, VW_WINDOW_KIND_TIMELINE, true, [&](int32_t w) {
        if (w != window) tl_time_line_current_frame_set(w, frame);
    });
}

void dw_dance_window_animate_stop(int32_t window) {
    if (acw_animation_camera_window_class* camera = acw_camera_window_get_f(window))
        camera->animate_stop();
    else if (vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE)
        sg_stage_animation_stop(window);
}

int32_t dn_dance_animate_view_window_target_find_f(int32_t document) {
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kDwFromStart, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, w, 1)) {
        const int16_t kind = vw_view_window_kind_get_f(w);
        if (kind == VW_WINDOW_KIND_STAGE || kind == VW_WINDOW_KIND_CAMERA) return w;
    }
    return -1;
}
