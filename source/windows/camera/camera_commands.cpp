#include "camera/camera_commands.h"

#include <cstring>

#include "camera/camera_window.h"
#include "camera/renderer_choice.h"
#include "camera/renderer_dialog.h"
#include "camera/renderer_menu.h"
#include "core/strings_by_number.h"
#include "dance/dance_document.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/walk_dialog.h"
#include "dance_commands/snap_commands.h"
#include "dance_commands/snap_to_figure_dialog.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_windows/dance_windows.h"
#include "figure_editor/enter_body.h"
#include "documents/document.h"
#include "platform/menu.h"
#include "platform/window_arrange.h"
#include "render/render_settings.h"
#include "stage/stage_window.h"
#include "timeline/timeline_window.h"
#include "view_framework/view_3d.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"

namespace {

constexpr char kCameraTitle[] = "Camera View";

bool camera_phase_valid(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN; }

// The window's dance document; -1 when the window is not of a dance.
int32_t camera_dance_of(int32_t window) {
    const int32_t document = vw_view_window_document_id_get_f(window);
    return document != -1 && dc_document_kind_get_f(document) == DC_KIND_DANCE ? document : -1;
}

// The flag a toggle command flips in the screen settings; null when the records are missing.
boolean* camera_flag_of(int16_t command, DT_DATA_HNDL settings) {
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(settings);
    RST_RENDER_PROPS_HNDL props = rst_render_props_get_f(settings);
    if (!attributes || !props) return nullptr;
    switch (command) {
    case ACC_COMMAND_STAGE:
    case ACC_COMMAND_STAGE_2: return &(*props)->stage;
    case ACC_COMMAND_BACKGROUND:
    case ACC_COMMAND_BACKGROUND_2: return &(*props)->background;
    case ACC_COMMAND_TEXTURES: return &(*attributes)->textures;
    case ACC_COMMAND_ANTIALIAS: return &(*attributes)->antialias;
    case ACC_COMMAND_TRANSPARENCY: return &(*attributes)->transparency;
    case ACC_COMMAND_BACKFACE: return &(*attributes)->backface_removal;
    default: return nullptr;
    }
}

// Applies the settings to the window's view; on success the document is changed and its windows redrawn.
bool camera_settings_apply(int32_t window, int32_t document, DT_DATA_HNDL settings) {
    acw_animation_camera_window_class* camera = acw_camera_window_get_f(window);
    amv_animation_view_class* view = camera ? camera->animation_view_get_f() : nullptr;
    if (!view || !view->render_settings_hndl_set(settings)) return false;
    dc_document_changed_set(document);
    dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY);
    return true;
}

// The antialias item joins menu 51 the first time the menu is enabled.
void camera_antialias_item_add() {
    char name[256] = {};
    st_string_get_f(name, ACC_STRING_COMMAND_NAMES + ACC_COMMAND_ANTIALIAS);
    if (!name[0]) return;
    const int16_t count = mn_menu_item_count_get_f(ACC_MENU_RENDER_OPTIONS);
    for (int16_t item = 1; item <= count; ++item) {
        char text[256] = {};
        mn_item_string_get(ACC_MENU_RENDER_OPTIONS, item, text);
        if (std::strcmp(text, name) == 0) return;
    }
    mn_item_append(ACC_MENU_RENDER_OPTIONS, name);
}

CM_COMMAND_ENTRY_TYPE camera_entries[] = {
    {ACC_COMMAND_STAGE, acc_command_function_render_settings_set, 1, 0},
    {ACC_COMMAND_STAGE_2, acc_command_function_render_settings_set, 1, 0},
    {ACC_COMMAND_BACKGROUND, acc_command_function_render_settings_set, 1, 0},
    {ACC_COMMAND_BACKGROUND_2, acc_command_function_render_settings_set, 1, 0},
    {ACC_COMMAND_TEXTURES, acc_command_function_render_settings_set, 1, 0},
    {ACC_COMMAND_ANTIALIAS, acc_command_function_render_settings_set, 1, 0},
    {ACC_COMMAND_TRANSPARENCY, acc_command_function_render_settings_set, 1, 0},
    {ACC_COMMAND_BACKFACE, acc_command_function_render_settings_set, 1, 0},
    {ACC_COMMAND_FLAT, acc_command_function_render_shading_set, 1, 0},
    {ACC_COMMAND_GOURAUD, acc_command_function_render_shading_set, 1, 0},
    {ACC_COMMAND_PHONG, acc_command_function_render_shading_set, 1, 0},
    {ACC_COMMAND_EXPORT_SETTINGS, acc_command_function_render_export_settings_set, 1, 0},
    {ACC_COMMAND_PREVIEW_EXPORT, acc_command_function_render_preview_export_f, 1, 0},
    {ACC_COMMAND_BACKDROP_TEXTURE, acc_command_function_background_texture_set, 0, 0},
    {ACC_COMMAND_BACKGROUND_TEXTURE, acc_command_function_background_texture_set, 0, 0},
    {ACC_COMMAND_STAGE_TEXTURE, acc_command_function_stage_texture_set, 0, 0},
    {ACC_COMMAND_FLOOR_TEXTURE, acc_command_function_stage_texture_set, 0, 0},
    {ACC_COMMAND_CAMERA_WINDOW, acc_command_function_animation_camera_window_new, 1, 0},
    {ACC_COMMAND_RENDERER_CONFIGURE, ric_command_function_renderer_configure, 1, 0},
    {112, cm_command_function_null, 0, 0},
    {208, cm_command_function_null, 1, 0},
    {209, cm_command_function_null, 1, 0},
    {SG_COMMAND_STAGE_MAKER, sg_stage_command_function_stage_maker, 0, 0},
    {DNC_COMMAND_UNDO, dn_command_function_dance_undo, 1, 0},
    {SNPC_COMMAND_RESNAP, snpc_command_function_resnap_f, 1, 0},
    {SNPC_COMMAND_SNAP_TO_PREVIOUS, snpc_command_function_snap_to_previous_f, 1, 0},
    {SNPC_COMMAND_SNAP_TO_NEXT, snpc_command_function_snap_to_next_f, 1, 0},
    {SNPC_COMMAND_SNAP, snpc_command_function_snap_f, 1, 0},
    {SNPC_COMMAND_AUTO_SNAP, snpc_command_function_auto_snap_f, 1, 0},
    {SNPC_COMMAND_SNAP_ALTITUDE, snpc_command_function_options_f, 1, 0},
    {SNPC_COMMAND_KEYFRAMES_ONLY, snpc_command_function_options_f, 1, 0},
    {SNPC_COMMAND_ADJUST_FOLLOWING, snpc_command_function_options_f, 1, 0},
    {239, snpc_command_function_snap_to_human_joint_f, 1, 0},
    {240, snpc_command_function_snap_to_human_joint_f, 1, 0},
    {241, snpc_command_function_snap_to_human_joint_f, 1, 0},
    {242, snpc_command_function_snap_to_human_joint_f, 1, 0},
    {243, snpc_command_function_snap_to_human_joint_f, 1, 0},
    {244, snpc_command_function_snap_to_human_joint_f, 1, 0},
    {245, snpc_command_function_snap_to_human_joint_f, 1, 0},
    {246, snpc_command_function_snap_to_human_joint_f, 1, 0},
    {SNPC_COMMAND_SNAP_LOCATION, snpc_command_function_options_f, 1, 0},
    {SNPC_COMMAND_SNAP_TO_FIGURE, snpc_command_function_snap_to_figure_f, 1, 0},
    {DW_COMMAND_GOTO, dw_dance_window_command_function_goto, 0, 0},
    {DW_COMMAND_SELECT, dw_dance_window_command_function_select, 1, 0},
    {DW_COMMAND_SELECT_LAST_PASTE, dw_dance_window_command_function_select_last_paste, 1, 0},
    {DW_COMMAND_SELECT_ALL_FRAMES, dw_dance_window_command_function_select_all_frames, 1, 0},
    {DW_COMMAND_STAGE_COLOR, dw_dance_window_command_function_color_set, 0, 0},
    {DW_COMMAND_BACKGROUND_COLOR, dw_dance_window_command_function_color_set, 0, 0},
    {DW_COMMAND_ZOOM_TO_SELECTION, dw_dance_window_command_function_zoom_to_fit, 0, 0},
    {DW_COMMAND_ZOOM_TO_FIT, dw_dance_window_command_function_zoom_to_fit, 0, 0},
    {214, nullptr, 1, 0}, // Edit Skeleton: the skeleton edit dialog installs its handler
    // The dance, dancer and clipboard commands
    {DNC_COMMAND_CUT, dn_command_function_dance_cut, 1, 0},
    {DNC_COMMAND_COPY, dn_command_function_dance_copy, 1, 0},
    {DNC_COMMAND_PASTE, dn_command_function_dance_paste, 1, 0},
    {DNC_COMMAND_CLEAR, dn_command_function_dance_clear, 1, 0},
    {DNC_COMMAND_CLEAR_ALL, dn_command_function_dance_clear, 1, 0},
    {DNC_COMMAND_CLEAR_BODY, dn_command_function_dance_clear, 1, 0},
    {DNC_COMMAND_CLEAR_LOCATIONS, dn_command_function_dance_clear, 1, 0},
    {DNC_COMMAND_CLEAR_TURNS, dn_command_function_dance_clear, 1, 0},
    {DNC_COMMAND_CLEAR_ALTITUDES, dn_command_function_dance_clear, 1, 0},
    {DNC_COMMAND_CLEAR_NOTES, dn_command_function_dance_clear, 1, 0},
    {DNC_COMMAND_PASTE_FILE, dn_command_function_dance_paste, 1, 0},
    {DNC_COMMAND_PASTE_DEFAULT, dn_command_function_dance_paste, 1, 0},
    {DNC_COMMAND_PASTE_BROWSER, dn_command_function_dance_paste, 1, 0},
    {DNC_COMMAND_CLEAR_SNAP_RECORDS, dn_command_function_dance_clear, 1, 0},
    {DNC_COMMAND_CLEAR_SNAPS, dn_command_function_dance_clear, 1, 0},
    {DRC_COMMAND_COLOUR, dr_command_function_dancer_color_set, 1, 0},
    {DRC_COMMAND_NAME, dr_command_function_dancer_name_set, 1, 0},
    {DRC_COMMAND_HEIGHT, dr_command_function_dancer_height_set, 1, 0},
    {DRC_COMMAND_DELETE, dr_command_function_dancer_delete, 1, 0},
    {DRC_COMMAND_SCHEME, dr_command_function_dancer_attributes_popup_menu_enable_handle, 1, 0},
    {DRC_COMMAND_PIN, drc_dancer_command_function_pin_to_floor, 1, 0},
    {DRC_COMMAND_VOICE, drc_command_function_voice, 1, 0},
    {DRC_COMMAND_LOCK, drc_dancer_command_function_lock_f, 1, 0},
    {DRC_COMMAND_INTERPOLATION, drc_dancer_command_function_interp_mode_set_f, 1, 0},
    {DRC_COMMAND_HOLD, drc_dancer_command_function_interp_mode_set_f, 1, 0},
    {DRC_COMMAND_LINEAR, drc_dancer_command_function_interp_mode_set_f, 1, 0},
    {DRC_COMMAND_SPLINE, drc_dancer_command_function_interp_mode_set_f, 1, 0},
    {DRC_COMMAND_FIGURE_TYPE, drc_dancer_command_human_model_enable_handle_f, 1, 0},
    {DRC_COMMAND_LABAN_LINEAR, drc_dancer_command_function_interp_mode_set_f, 1, 0},
    {DNC_COMMAND_STAGE_WINDOW, dn_command_function_dance_window_new, 1, 0},
    {DNC_COMMAND_TIMELINE_WINDOW, dn_command_function_dance_window_new, 1, 0},
    {-1, nullptr, 0, 0},
};

CM_COMMAND_ENTRY_TYPE camera_selection_entries[] = {
    {DNC_COMMAND_KEY_FRAME, de_command_function_dance_key_frame, 0, 0},
    {DNC_COMMAND_KEY_FRAME_ALL, de_command_function_dance_key_frame, 0, 0},
    {DNC_COMMAND_KEY_FRAME_BODY, de_command_function_dance_key_frame, 0, 0},
    {DNC_COMMAND_KEY_FRAME_LOCATION, de_command_function_dance_key_frame, 0, 0},
    {DNC_COMMAND_KEY_FRAME_HEIGHT, de_command_function_dance_key_frame, 0, 0},
    {DNC_COMMAND_KEY_FRAME_TURN, de_command_function_dance_key_frame, 0, 0},
    {DNC_COMMAND_PASTE_SPECIAL, dn_command_function_dance_paste, 1, 0},
    {-1, nullptr, 0, 0},
};

CM_COMMAND_ENTRY_TYPE camera_control_entries[] = {
    {MRD_COMMAND_MIRROR, de_command_function_dance_edit_mirror, 1, 0},
    {GTD_COMMAND_WALK, de_dance_edit_command_function_walk, 1, 0},
    {EB_COMMAND_FIGURE_EDITOR, dn_command_function_dance_enter_body, 1, 0},
    {EB_COMMAND_NEW_FIGURE_EDITOR, dn_command_function_dance_enter_body, 1, 0},
    {DW_COMMAND_FIRST_FRAME, dw_dance_window_command_function_frame_change, 1, 0},
    {DW_COMMAND_NEXT_FRAME, dw_dance_window_command_function_frame_change, 1, 0},
    {DW_COMMAND_PREVIOUS_FRAME, dw_dance_window_command_function_frame_change, 1, 0},
    {DW_COMMAND_LAST_KEY_FRAME, dw_dance_window_command_function_frame_change, 1, 0},
    {-1, nullptr, 0, 0},
};

// Gives the entry of `command` in the table the handler.
void camera_row_install(CM_COMMAND_TABLE_TYPE& table, int16_t command, cm_command_function_type handler) {
    for (CM_COMMAND_ENTRY_TYPE* e = table.entries; e && e->command != -1; ++e)
        if (e->command == command) e->handler = handler;
}

bool camera_renderer_name_get(int32_t document, char* out) { return ric_current_renderer_name_get_f(document, out); }

bool camera_window_recording(int32_t window) {
    acw_animation_camera_window_class* camera = acw_camera_window_get_f(window);
    amv_animation_view_class* view = camera ? camera->animation_view_get_f() : nullptr;
    return view && view->animating_f() && da_dance_animate_recorder_obj_get_f(view->animate_data_get_f());
}

} // namespace

CM_COMMAND_TABLE_TYPE acc_animation_camera_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_CAMERA, VW_LAYER_DOCUMENT, 1, 0, {}, camera_entries};
CM_COMMAND_TABLE_TYPE acc_animation_camera_selection_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_CAMERA, VW_LAYER_DOCUMENT, 1, 1, {}, camera_selection_entries};
CM_COMMAND_TABLE_TYPE acc_animation_camera_command_control_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_CAMERA, VW_LAYER_ANY, 1, 0, {}, camera_control_entries};

void acc_camera_install() {
    acw_camera_operations_install();
    vwt_class_function_new_install(VW_WINDOW_KIND_CAMERA, acw_animation_camera_window_class_new_f);
    ct_command_table_directory_install(CT_ACC_ANIMATION_CAMERA_COMMAND_TABLE, &acc_animation_camera_command_table);
    ct_command_table_directory_install(CT_ACC_ANIMATION_CAMERA_SELECTION_COMMAND_TABLE,
                                       &acc_animation_camera_selection_command_table);
    ct_command_table_directory_install(CT_ACC_ANIMATION_CAMERA_COMMAND_CONTROL_TABLE,
                                       &acc_animation_camera_command_control_table);
    camera_row_install(tl_time_line_command_table, ACC_COMMAND_CAMERA_WINDOW, acc_command_function_animation_camera_window_new);
    camera_row_install(sg_stage_command_table, ACC_COMMAND_CAMERA_WINDOW, acc_command_function_animation_camera_window_new);
    camera_row_install(dn_dance_command_table, ACC_COMMAND_RENDERER, ric_command_function_renderer_choose);
    DND_DANCE_DOCUMENT_HOOKS hooks{};
    hooks.renderer_name_get_f = camera_renderer_name_get;
    hooks.window_recording_f = camera_window_recording;
    dnd_dance_document_hooks.install(hooks);
}

void acc_view_3d_kind_name_get(int16_t kind, char* out) {
    if (sv3_simple_view_3d_name_get_e(kind, out)) out[0] = 0;
}

// Handlers -----------------------------------------------------------------------------------------

uint8_t acc_command_function_render_shading_set(int16_t command, intptr_t, int32_t window, char phase) {
    if (!camera_phase_valid(phase)) return 0;
    const int32_t document = camera_dance_of(window);
    if (document == -1) return 0;
    DT_DATA_HNDL settings = rst_render_settings_dir_get_with_elements_f(document, RST_ID_SCREEN);
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(settings);
    if (!attributes) return 0;
    if (phase == CM_PHASE_RUN) {
        (*attributes)->shader = static_cast<rst_shading_type>(command - ACC_COMMAND_FLAT);
        if (!camera_settings_apply(window, document, settings)) return 0;
    }
    const int16_t shader = (*rst_render_attributes_get_f(settings))->shader;
    for (int16_t c = ACC_COMMAND_FLAT; c <= ACC_COMMAND_PHONG; ++c) cm_command_check_set(c, c - ACC_COMMAND_FLAT == shader);
    return 1;
}

uint8_t acc_command_function_render_settings_set(int16_t command, intptr_t, int32_t window, char phase) {
    if (!camera_phase_valid(phase)) return 0;
    const int32_t document = camera_dance_of(window);
    if (document == -1) return 0;
    DT_DATA_HNDL settings = rst_render_settings_dir_get_with_elements_f(document, RST_ID_SCREEN);
    boolean* flag = camera_flag_of(command, settings);
    if (!flag) return 0;
    if (phase == CM_PHASE_ENABLE) {
        if (command == ACC_COMMAND_ANTIALIAS) camera_antialias_item_add();
        cm_command_check_set(command, *camera_flag_of(command, settings) != 0);
        return 1;
    }
    *flag = *flag ? 0 : 1;
    if (!camera_settings_apply(window, document, settings)) {
        // Settings the view cannot take are not kept.
        if ((flag = camera_flag_of(command, settings))) *flag = *flag ? 0 : 1;
        return 0;
    }
    cm_commands_enable_handle();
    return 1;
}

uint8_t acc_command_function_render_export_settings_set(int16_t, intptr_t, int32_t window, char phase) {
    if (!camera_phase_valid(phase)) return 0;
    const int32_t document = camera_dance_of(window);
    if (document == -1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    DT_DATA_HNDL exported = rst_render_settings_dir_get_with_elements_f(document, RST_ID_EXPORT);
    if (!exported || !rrd_renderer_dialog_class::do_f(exported, document)) return 0;
    dc_document_changed_set(document);
    dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY);
    return 1;
}

uint8_t acc_command_function_render_preview_export_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!camera_phase_valid(phase)) return 0;
    const int32_t document = camera_dance_of(window);
    if (document == -1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    acw_animation_camera_window_class* camera = acw_camera_window_get_f(window);
    DT_DATA_HNDL exported = rst_render_settings_dir_get_with_elements_f(document, RST_ID_EXPORT);
    DT_DATA_HNDL screen = rst_render_settings_dir_get_with_elements_f(document, RST_ID_SCREEN);
    if (!camera || !exported || !screen) return 0;
    camera->render_settings_hndl_change(exported);
    if (amv_animation_view_class* view = camera->animation_view_get_f()) {
        view->touch(nullptr);
        view->update(true);
    }
    camera->render_settings_hndl_change(screen);
    return 1;
}

uint8_t acc_command_function_animation_camera_window_new(int16_t, intptr_t, int32_t window, char phase) {
    if (!camera_phase_valid(phase)) return 0;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (document == -1) return 0;
    const int32_t front = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, -2, 1);
    if (phase == CM_PHASE_ENABLE) {
        if (front != -1) cm_command_check_set(ACC_COMMAND_CAMERA_WINDOW, vw_view_window_kind_get_f(front) == VW_WINDOW_KIND_CAMERA);
        return 1;
    }
    int32_t camera = vw_view_window_find_f(document, VW_WINDOW_KIND_CAMERA, -2, 1);
    const bool opened = camera == -1;
    if (opened) camera = ws_window_create_from_document_f(document, VW_WINDOW_KIND_CAMERA);
    if (camera == -1) {
        gm_2d_rect_type area{};
        wa_window_arrange_background_layer_rect_get(&area);
        const gm_2d_rect_type quarter{area.top, area.left, int16_t(area.top + (area.bottom - area.top) / 2),
                                      int16_t(area.left + (area.right - area.left) / 2)};
        camera = vw_view_window_create_f(VW_WINDOW_KIND_CAMERA, document, &quarter, 0, kCameraTitle);
        if (camera == -1) return 0;
        if (front != -1 && vw_view_window_kind_get_f(front) == VW_WINDOW_KIND_STAGE) ws_window_save_to_window(front, camera);
    }
    if (front != -1 && front != camera) {
        if (acw_animation_camera_window_class* c = acw_camera_window_get_f(camera)) {
            c->frame_change(dw_dance_window_current_frame_get_f(front));
            DT_DATA_HNDL theirs = dn_dance_window_selection_get(front);
            DT_DATA_HNDL ours = c->dance_selection_get_f();
            if (theirs && ours && !dn_dance_selection_equal_f(theirs, ours)) {
                dt_data_copy_e(theirs, ours);
                vw_view_window_touch(camera, nullptr);
                c->selection_changed();
            }
        }
    }
    if (opened)
        vw_view_window_show(camera);
    else
        vw_view_window_bring_to_front(camera);
    dc_document_window_titles_update_f(document);
    cm_commands_enable_handle();
    return 1;
}
