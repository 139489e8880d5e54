#include "movies/movie_backgrounds.h"

#include <cstring>
#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/movie_channels.h"
#include "dance/stage_floor.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "figure_editor/figure_editor_window.h"
#include "file/file_paths.h"
#include "movies/live_video.h"
#include "platform/file_choosers.h"
#include "platform/menu.h"
#include "view_framework/handle_view.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

namespace {

constexpr uint8_t kMbgNotHandled = 255;

// The channel a background view shows (its user data), or null.
DT_DATA_HNDL mbg_view_channel(const ve_view_class* view) { return DT_DATA_HNDL(uint32_t(view->user_data_get_f())); }

qmv_quicktime_movie_view_class* mbg_background_at(vic_view_item_class* item, int32_t index) {
    ve_view_class* child = item->child_get_f(index);
    if (!child || child->kind_get_f() != VBV_VIEW_KIND) return nullptr;
    return dynamic_cast<qmv_quicktime_movie_view_class*>(child);
}

vic_view_item_class* mbg_window_item(int32_t window) { return vi_view_item_hndl_get_f(window, MBG_VIEW_ITEM); }

int32_t mbg_window_frame(int32_t window) { return dw_dance_window_current_frame_get_f(window); }

// The stage floor's figure of a dance document, made when the floor has none.
DT_DATA_HNDL mbg_stage_figure(int32_t document) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document);
    return floor ? sf_stage_floor_figure_get_or_create_f(floor) : DT_DATA_HNDL();
}

// Adds a channel for the movie to the owner at the frame and shows it in the item.
bool mbg_owner_movie_add(vic_view_item_class* item, DT_DATA_HNDL owner, const FM_FILE_IDENTIFIER_TYPE* file,
                         int32_t frame) {
    DT_DATA_HNDL channel = owner ? mch_movie_channel_add_f(owner, file, frame) : DT_DATA_HNDL();
    if (!channel) return false;
    if (item) mbg_movie_background_add_f(item, channel);
    return true;
}

bool mbg_phase_valid(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN; }

// Whether showing would put up a movie: the window's owner figure has channels. Asking makes no
// stage floor figure.
bool mbg_window_has_movies(int32_t window) {
    DT_DATA_HNDL owner;
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_FIGURE_EDITOR: owner = mbg_window_movie_channel_container_get_f(window); break;
    case VW_WINDOW_KIND_STAGE:
    case VW_WINDOW_KIND_CAMERA: owner = sf_stage_floor_figure_find_f(vw_view_window_document_id_get_f(window)); break;
    default: return false;
    }
    DT_DATA_HNDL directory = owner ? mch_movie_channel_directory_get_f(owner) : DT_DATA_HNDL();
    return directory && dt_data_element_count_get_f(directory) > 0;
}

} // namespace

// ---- the views of one 3D view item ----

qmv_quicktime_movie_view_class* mbg_movie_background_add_f(vic_view_item_class* item, DT_DATA_HNDL channel) {
    if (!item) return nullptr;
    DT_DATA_HNDL path = mch_movie_channel_file_path_get_f(channel);
    if (!path || fp_file_path_update_e(path) != 1) return nullptr;
    FM_FILE_IDENTIFIER_TYPE file{};
    fp_file_identifier_set_e(path, &file);
    const MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* info = mch_movie_channel_info_fields_get_f(channel);
    const bool use_bounds = info && info->use_bounds;
    const gm_2d_rect_type bounds = use_bounds ? info->bounds : gm_2d_rect_type{};
    const int16_t origin_x = use_bounds ? info->origin_x : 0, origin_y = use_bounds ? info->origin_y : 0;
    const int32_t start_frame = info ? info->start_frame : 0;
    qmv_quicktime_movie_view_class* view = qmv_quicktime_movie_view_class::quicktime_movie_view_create_f(
        item, 0, bounds.top, bounds.left, bounds.bottom, bounds.right, &file, false, false);
    if (view) {
        if (use_bounds) view->bounds_origin_set(origin_x, origin_y);
        view->user_data_set(int32_t(channel.number()));
        view->start_frame_set(start_frame);
        view->cashe_image_set(true);
        view->idle_change(false);
        view->scale_larger_than_movie_bounds_set(true);
        view->centre_set(false);
        view->enable_set(false);
        view->size_to_fit_movie_set(false);
        view->resize();
        view->activate();
        view->bound_relative_set(bounds.top, bounds.left, bounds.bottom, bounds.right);
        view->resize();
        if (auto* handles = hdv_handle_enclosure_view_class::handles_add_f(view, 0, view, item, true, false, false,
                                                                           MBG_HANDLE_SIZE, true, false))
            handles->hide();
    }
    item->touch(nullptr);
    return view;
}

int32_t mbg_movie_backgrounds_add_f(vic_view_item_class* item, DT_DATA_HNDL owner) {
    DT_DATA_HNDL directory = mch_movie_channel_directory_get_f(owner);
    if (!directory) return 0;
    const int32_t count = dt_data_element_count_get_f(directory);
    for (int32_t i = 0; i < count; ++i) {
        mbg_movie_background_add_f(item, dt_data_element_hndl_get_f(directory, i));
        // A movie that cannot be shown does not keep the others away.
        em_error_reset();
    }
    return count;
}

void mbg_movie_background_remove_f(vic_view_item_class* item) {
    if (!item) return;
    for (int32_t i = item->child_count_get_f() - 1; i >= 0; --i)
        if (qmv_quicktime_movie_view_class* view = mbg_background_at(item, i)) view->dispose();
    item->touch(nullptr);
}

bool mbg_movie_background_exists_f(vic_view_item_class* item) {
    if (!item) return false;
    for (int32_t i = 0; i < item->child_count_get_f(); ++i)
        if (mbg_background_at(item, i)) return true;
    return false;
}

void mbg_movie_background_frame_set_f(vic_view_item_class* item, DT_DATA_HNDL owner, int32_t frame, int32_t frame_rate,
                                      int32_t) {
    if (!item) return;
    MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT placement{};
    const bool placed = mch_channel_info_get_f(owner, frame, 0, &placement);
    for (int32_t i = 0; i < item->child_count_get_f(); ++i) {
        qmv_quicktime_movie_view_class* view = mbg_background_at(item, i);
        if (!view) continue;
        view->frame_set(frame, frame_rate);
        // Every background takes channel 0's placement, whichever channel it shows.
        if (placed) {
            gm_2d_rect_type now{};
            view->bound_relative_get(&now);
            int16_t h = 0, v = 0;
            view->bounds_origin_get(&h, &v);
            if (std::memcmp(&now, &placement.bounds, sizeof now) != 0 || h != placement.origin_x ||
                v != placement.origin_y) {
                view->bounds_origin_set(placement.origin_x, placement.origin_y);
                view->bound_relative_change(placement.bounds.top, placement.bounds.left, placement.bounds.bottom,
                                            placement.bounds.right);
            }
        }
    }
}

void mbg_movie_backgrounds_draw(vic_view_item_class* item) {
    if (!item) return;
    for (int32_t i = 0; i < item->child_count_get_f(); ++i)
        if (qmv_quicktime_movie_view_class* view = mbg_background_at(item, i); view && view->visable_get_f())
            view->draw();
}

bool mbg_movie_background_view_bounds_store(ve_view_class* view, DT_DATA_HNDL owner, int32_t frame, int32_t zoom) {
    if (!view || view->kind_get_f() != VBV_VIEW_KIND) return false;
    MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT placement{};
    view->bound_relative_get(&placement.bounds);
    view->bounds_origin_get(&placement.origin_x, &placement.origin_y);
    placement.zoom = zoom;
    // Stepping to a frame places the view where the keys say: nothing new to keep then.
    MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT now{};
    if (mch_channel_info_get_f(owner, frame, 0, &now) &&
        std::memcmp(&now.bounds, &placement.bounds, sizeof now.bounds) == 0 && now.origin_x == placement.origin_x &&
        now.origin_y == placement.origin_y)
        return false;
    if (MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* info = mch_movie_channel_info_fields_get_f(mbg_view_channel(view))) {
        info->use_bounds = 1;
        info->bounds = placement.bounds;
        info->origin_x = placement.origin_x;
        info->origin_y = placement.origin_y;
    }
    return mch_channel_info_set_f(owner, frame, 0, &placement);
}

// ---- windows ----

DT_DATA_HNDL mbg_window_movie_channel_container_get_f(int32_t window) {
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_FIGURE_EDITOR: {
        auto* editor = dynamic_cast<few_figure_editor_window*>(vw_view_window_obj_get_f(window));
        return editor ? editor->dancer_get_f() : DT_DATA_HNDL();
    }
    case VW_WINDOW_KIND_STAGE:
    case VW_WINDOW_KIND_CAMERA: return mbg_stage_figure(vw_view_window_document_id_get_f(window));
    default: return nullptr;
    }
}

bool mbg_window_movie_background_exists_f(int32_t window) {
    return mbg_movie_background_exists_f(mbg_window_item(window));
}

bool mbg_window_movie_background_visable_f(int32_t window) { return mbg_window_movie_background_exists_f(window); }

qmv_quicktime_movie_view_class* mbg_window_movie_background_view_selected_get_f(int32_t window) {
    vic_view_item_class* item = mbg_window_item(window);
    ve_view_class* selected = item ? hdv_child_item_selected_get_f(item) : nullptr;
    if (!selected || selected->kind_get_f() != VBV_VIEW_KIND) return nullptr;
    return dynamic_cast<qmv_quicktime_movie_view_class*>(selected);
}

DT_DATA_HNDL mbg_window_movie_background_movie_channel_selected_get_f(int32_t window) {
    qmv_quicktime_movie_view_class* view = mbg_window_movie_background_view_selected_get_f(window);
    return view ? mbg_view_channel(view) : DT_DATA_HNDL();
}

void mbg_window_movie_background_show(int32_t window) {
    vic_view_item_class* item = mbg_window_item(window);
    if (!item) return;
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_FIGURE_EDITOR:
        if (auto* editor = dynamic_cast<few_figure_editor_window*>(vw_view_window_obj_get_f(window)))
            editor->background_show();
        break;
    case VW_WINDOW_KIND_STAGE:
    case VW_WINDOW_KIND_CAMERA: {
        // Showing reads: a floor without its figure has no movies, and gets no figure made.
        DT_DATA_HNDL owner = sf_stage_floor_figure_find_f(vw_view_window_document_id_get_f(window));
        mbg_movie_backgrounds_add_f(item, owner);
        const int32_t document = vw_view_window_document_id_get_f(window);
        mbg_movie_background_frame_set_f(item, owner, mbg_window_frame(window), dn_dance_frame_rate_get_f(document), 0);
        break;
    }
    default: break;
    }
}

void mbg_window_movie_background_hide(int32_t window) {
    if (auto* editor = dynamic_cast<few_figure_editor_window*>(vw_view_window_obj_get_f(window)))
        editor->background_hide();
    else
        mbg_movie_background_remove_f(mbg_window_item(window));
}

bool mbg_window_movie_backgrounds_add_from_file_f(int32_t window, const FM_FILE_IDENTIFIER_TYPE* file) {
    vic_view_item_class* item = mbg_window_item(window);
    const int32_t document = vw_view_window_document_id_get_f(window);
    const int32_t frame = mbg_window_frame(window);
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_STAGE: mbg_owner_movie_add(item, mbg_stage_figure(document), file, frame); break;
    case VW_WINDOW_KIND_FIGURE_EDITOR: {
        DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
        const int32_t count = dn_dancer_count_get_f(document);
        for (int32_t i = 0; i < count; ++i) {
            DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
            if (dancer && dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer)))
                mbg_owner_movie_add(item, dancer, file, frame);
        }
        break;
    }
    default: return false;
    }
    if (item)
        mbg_movie_background_frame_set_f(item, mbg_window_movie_channel_container_get_f(window), frame,
                                         dn_dance_frame_rate_get_f(document), 0);
    dc_document_changed_set(document);
    return true;
}

// ---- commands ----

uint8_t mbg_window_command_show_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!mbg_phase_valid(phase)) return kMbgNotHandled;
    const bool shown = mbg_window_movie_background_exists_f(window);
    if (phase != CM_PHASE_RUN) {
        cm_command_check_set(command, shown);
        // Grey while there is nothing to hide and no movie to show.
        return shown || mbg_window_has_movies(window);
    }
    if (shown)
        mbg_window_movie_background_hide(window);
    else
        mbg_window_movie_background_show(window);
    cm_commands_enable_handle();
    return 1;
}

uint8_t mbg_window_movie_background_set_f(int16_t, intptr_t parameter, int32_t window, char phase) {
    if (!mbg_phase_valid(phase)) return kMbgNotHandled;
    if (phase != CM_PHASE_RUN) return 1;
    FM_FILE_IDENTIFIER_TYPE file{};
    if (parameter) {
        file = *reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(parameter);
    } else {
        bool flag = false;
        if (!fc_movie_file_identifier_get_f(&file, &flag, true, true, true)) return 0;
    }
    const bool added = mbg_window_movie_backgrounds_add_from_file_f(window, &file);
    cm_commands_enable_handle();
    return added ? 1 : 0;
}

uint8_t mbg_window_movie_background_clear_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!mbg_phase_valid(phase)) return kMbgNotHandled;
    qmv_quicktime_movie_view_class* view = mbg_window_movie_background_view_selected_get_f(window);
    if (!view) return 0;
    if (phase != CM_PHASE_RUN) return 1;
    mch_movie_channel_remove_f(mbg_window_movie_channel_container_get_f(window), mbg_view_channel(view));
    view->touch(nullptr);
    view->dispose();
    // The document no longer holds the movie: saving must know.
    dc_document_changed_set(vw_view_window_document_id_get_f(window));
    cm_commands_enable_handle();
    return 1;
}

uint8_t mbg_window_movie_background_start_frame_set_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!mbg_phase_valid(phase)) return kMbgNotHandled;
    qmv_quicktime_movie_view_class* view = mbg_window_movie_background_view_selected_get_f(window);
    if (!view) return 0;
    if (phase != CM_PHASE_RUN) return 1;
    const int32_t frame = mbg_window_frame(window);
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* info = mch_movie_channel_info_fields_get_f(mbg_view_channel(view)))
        info->start_frame = frame;
    view->start_frame_set(frame);
    view->frame_set(frame, dn_dance_frame_rate_get_f(document));
    view->touch(nullptr);
    dc_document_changed_set(document);
    cm_commands_enable_handle();
    return 1;
}

uint8_t mbg_command_video_window_f(int16_t command, intptr_t, int32_t, char phase) {
    if (!mbg_phase_valid(phase)) return kMbgNotHandled;
    const int32_t open = vw_view_window_find_f(-1, VW_WINDOW_KIND_VIDEO, -2, 1);
    if (phase == CM_PHASE_RUN) {
        if (open >= 0)
            vw_view_window_select(open);
        else
            vdw_video_window_class::video_window_create_f();
        cm_commands_enable_handle();
    } else {
        cm_command_check_set(command, open >= 0);
    }
    return 1;
}

uint8_t mbg_command_function_background_list_f(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_RUN) return 0;
    cm_menu_command_function_set(MBG_MENU, wdm_background_list_menu_function_f);
    // The placeholder's item is the list's first movie once the list is built: it stays on.
    return mn_menu_item_count_get_f(MBG_MENU) >= MBG_MENU_LIST_FIRST ? 1 : 0;
}

// ---- the background list ----

namespace {

struct mbg_listed {
    DT_DATA_HNDL owner;
    DT_DATA_HNDL channel;
    bool marked;
    bool has_path;
    char name[256];
};

// Every channel of every open dance: the stage floor figure first, then the dancers; each
// owner's channels from the last to the first.
std::vector<mbg_listed> mbg_list_collect(int32_t front) {
    std::vector<mbg_listed> listed;
    const int32_t front_document = vw_view_window_document_id_get_f(front);
    const int16_t front_kind = vw_view_window_kind_get_f(front);
    DT_DATA_HNDL front_selection =
        front_kind == VW_WINDOW_KIND_STAGE ? DT_DATA_HNDL() : dn_dance_window_selection_get(front);
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_DANCE)) {
        std::vector<std::pair<DT_DATA_HNDL, bool>> owners;
        // Listing reads: a floor without its figure has no movies, and gets no figure made.
        if (DT_DATA_HNDL figure = sf_stage_floor_figure_find_f(d))
            owners.push_back({figure, d == front_document && front_kind == VW_WINDOW_KIND_STAGE});
        const bool floor_listed = !owners.empty();
        for (int32_t i = 0; i < dn_dancer_count_get_f(d); ++i) {
            DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(d, i);
            owners.push_back({dancer, d == front_document && front_kind != VW_WINDOW_KIND_STAGE &&
                                          dr_dancer_selection_get_f(front_selection, dr_dancer_id_get_f(dancer))});
        }
        for (size_t o = 0; o < owners.size(); ++o) {
            DT_DATA_HNDL directory = mch_movie_channel_directory_get_f(owners[o].first);
            char owner_name[256] = "";
            if (o == 0 && floor_listed)
                vw_view_window_kind_name_get_f(VW_WINDOW_KIND_STAGE, owner_name);
            else
                dr_dancer_name_get(owners[o].first, owner_name);
            for (int32_t c = dt_data_element_count_get_f(directory) - 1; c >= 0; --c) {
                mbg_listed entry{owners[o].first, dt_data_element_hndl_get_f(directory, c), owners[o].second, false,
                                 ""};
                DT_DATA_HNDL path = dt_data_field_hndl_get_f(entry.channel, DT_DATA_KIND_FILE_PATH);
                entry.has_path = bool(path);
                if (path) {
                    char file_name[32] = "";
                    std::memcpy(file_name, (*path.as<FP_FILE_PATH_TYPE_STRUCT>())->file_name, 31);
                    st_nprintf_f(entry.name, sizeof entry.name - 1, "%s (%s)", file_name, owner_name);
                }
                listed.push_back(entry);
            }
        }
    }
    return listed;
}

} // namespace

uint8_t wdm_background_list_menu_function_f(int16_t menu, int16_t item, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return kMbgNotHandled;
    if (phase == CM_PHASE_ENABLE) mn_menu_chop(menu, MBG_MENU_FIXED_ITEMS);
    const int32_t front = vw_view_window_find_layer_f(-1, VW_WINDOW_KIND_ANY, -2, 1, VW_LAYER_DOCUMENT);
    if (front < 0) return 0;
    const std::vector<mbg_listed> listed = mbg_list_collect(front);
    for (size_t n = 0; n < listed.size(); ++n) {
        const mbg_listed& entry = listed[n];
        if (!entry.has_path) continue;
        if (phase == CM_PHASE_ENABLE) {
            if (mn_menu_item_count_get_f(menu) == MBG_MENU_FIXED_ITEMS) mn_item_separator_append(menu);
            mn_item_append(menu, entry.name);
            mn_item_check(menu, int16_t(mn_menu_item_count_get_f(menu)), entry.marked);
            continue;
        }
        if (item != int16_t(MBG_MENU_LIST_FIRST + n)) continue;
        if (entry.marked) {
            // One of the front window's own: to the top of the drawing order.
            DT_DATA_HNDL directory = mch_movie_channel_directory_get_f(entry.owner);
            const int32_t at = dt_data_element_data_hndl_index_get_f(directory, entry.channel);
            if (at >= 0 && at != dt_data_element_count_get_f(directory) - 1) {
                // The slot moves; the channel itself is not disposed.
                dt_data_element_deallocate_e(directory, at, 1);
                dt_data_element_hndl_insert_e(directory, entry.channel, -1);
            }
            vic_view_item_class* view_item = mbg_window_item(front);
            mbg_movie_background_remove_f(view_item);
            mbg_window_movie_background_show(front);
            if (view_item) view_item->update(true);
        } else {
            FM_FILE_IDENTIFIER_TYPE file{};
            fp_file_path_update_e(dt_data_field_hndl_get_f(entry.channel, DT_DATA_KIND_FILE_PATH));
            fp_file_identifier_set_e(dt_data_field_hndl_get_f(entry.channel, DT_DATA_KIND_FILE_PATH), &file);
            mbg_window_movie_backgrounds_add_from_file_f(front, &file);
        }
        cm_commands_enable_handle();
    }
    return 1;
}
