/*
 * Handles the menu commands of the camera window and wires them into the command system. A handler
 * is called with a phase: the enable phase answers whether the command applies and may set check
 * marks, and the run phase does the work. Both begin by finding the window's document, and an
 * answer of 0 means that the command does not apply or did not succeed. Setting changes are
 * written straight into the document's settings records; screen settings then go to the camera's
 * view, and only after that is the document marked changed and its windows redrawn.
 * acc_camera_install has to run before the command tables hold any commands.
 */
#include "camera/camera_commands.h"

#include <cstring>

#include "camera/camera_window.h"
#include "camera/renderer_choice.h"
#include "camera/renderer_dialog.h"
#include "camera/renderer_menu.h"
#include "core/strings_by_number.h"
#include "dance/dance_animate.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/walk_dialog.h"
#include "dance_commands/snap_commands.h"
#include "camera/snap_to_figure_dialog.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "platform/menu.h"
#include "platform/window_arrange.h"
#include "render/render_settings.h"
#include "view_framework/view_3d.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"

namespace {

constexpr char kCameraTitle[] = "Camera View";

// In any other phase the handlers answer 0 before they look at the window or the document.
bool camera_phase_valid(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN; }

// The window's dance document; -1 when the window is not of a dance.
int32_t camera_dance_of(int32_t window) {
    // The test for -1 comes first, so the kind is never asked of a window without a document.
    const int32_t document = vw_view_window_document_id_get_f(window);
    return document != -1 && dc_document_kind_get_f(document) == DC_KIND_DANCE ? document : -1;
}

// The flag a toggle command flips in the screen settings; null when the records are missing.
boolean* camera_flag_of(int16_t command, DT_DATA_HNDL settings) {
    // The result points into the record behind a handle. Handlers ask for it again after calls
    // that work on the settings instead of relying on an earlier address.
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(settings);
    RST_RENDER_PROPS_HNDL props = rst_render_props_get_f(settings);
    if (!attributes || !props) return nullptr;
    switch (command) {
    // Two command numbers share one flag here and for the background, so either one flips the same
    // setting and both show the same check state.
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
    // The view has to accept the settings before anything else happens. A refusal, or a window
    // without a camera view, leaves the document unmarked and its windows as they were, and the
    // false answer tells the caller to give up.
    if (!view || !view->render_settings_hndl_set(settings)) return false;
    dc_document_changed_set(document);
    dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY);
    return true;
}

// The antialias item joins menu 51 the first time the menu is enabled.
void camera_antialias_item_add() {
    char name[256] = {};
    st_string_get_f(name, ACC_STRING_COMMAND_NAMES + ACC_COMMAND_ANTIALIAS);
    // Without a name there is nothing to append, and no text to recognise the item by later.
    if (!name[0]) return;
    const int16_t count = mn_menu_item_count_get_f(ACC_MENU_RENDER_OPTIONS);
    // Menu items count from 1. The enable phase comes round many times, and this search by text is
    // what keeps the item from being appended twice.
    for (int16_t item = 1; item <= count; ++item) {
        char text[256] = {};
        mn_item_string_get(ACC_MENU_RENDER_OPTIONS, item, text);
        if (std::strcmp(text, name) == 0) return;
    }
    mn_item_append(ACC_MENU_RENDER_OPTIONS, name);
}

// The list is handed over without a count, so the row with command -1 ends it; new rows go above
// that one.
const CM_COMMAND_ENTRY_TYPE camera_own[] = {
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
    {ACC_COMMAND_RENDER_SETTINGS, cm_command_function_null, 1, 0},
    {ACC_COMMAND_SHADING, cm_command_function_null, 1, 0},
    {-1, nullptr, 0, 0},
};

// The camera's handlers that the stage's, the timeline's and the dance's lists offer.
constexpr DNC_COMMAND_ROW_TYPE kSharedRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {SNPC_COMMAND_SNAP_TO_FIGURE, snpc_command_function_snap_to_figure_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE,
     {ACC_COMMAND_CAMERA_WINDOW, acc_command_function_animation_camera_window_new, 1, 0}},
    {DNC_LIST_DANCE, {ACC_COMMAND_RENDERER, ric_command_function_renderer_choose, 1, 0}},
};

bool camera_renderer_name_get(int32_t document, char* out) { return ric_current_renderer_name_get_f(document, out); }

// Plain playback answers false because its animate data has no recorder. The recorder is asked for
// only while the view is animating, since the view drops its animate data when playback stops.
bool camera_window_recording(int32_t window) {
    acw_animation_camera_window_class* camera = acw_camera_window_get_f(window);
    amv_animation_view_class* view = camera ? camera->animation_view_get_f() : nullptr;
    return view && view->animating_f() && da_dance_animate_recorder_obj_get_f(view->animate_data_get_f());
}

} // namespace

// The three tables start without commands and differ only in their selection field and their
// layer; acc_camera_install fills them.
CM_COMMAND_TABLE_TYPE acc_animation_camera_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_CAMERA, VW_LAYER_DOCUMENT, 1, 0, {}, nullptr};
CM_COMMAND_TABLE_TYPE acc_animation_camera_selection_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_CAMERA, VW_LAYER_DOCUMENT, 1, 1, {}, nullptr};
CM_COMMAND_TABLE_TYPE acc_animation_camera_command_control_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_CAMERA, VW_LAYER_ANY, 1, 0, {}, nullptr};

void acc_camera_install() {
    acw_camera_operations_install();
    vwt_class_function_new_install(VW_WINDOW_KIND_CAMERA, acw_animation_camera_window_class_new_f);
    // Only this list gets rows of the camera's own; the two below pass null.
    dnc_command_list_install(acc_animation_camera_command_table, DNC_LIST_CAMERA, camera_own);
    dnc_command_list_install(acc_animation_camera_selection_command_table, DNC_LIST_CAMERA_SELECTION, nullptr);
    dnc_command_list_install(acc_animation_camera_command_control_table, DNC_LIST_CAMERA_CONTROL, nullptr);
    // The directory receives the addresses of the tables, which works because they are globals
    // that last as long as the program.
    ct_command_table_directory_install(CT_ACC_ANIMATION_CAMERA_COMMAND_TABLE, &acc_animation_camera_command_table);
    ct_command_table_directory_install(CT_ACC_ANIMATION_CAMERA_SELECTION_COMMAND_TABLE,
                                       &acc_animation_camera_selection_command_table);
    ct_command_table_directory_install(CT_ACC_ANIMATION_CAMERA_COMMAND_CONTROL_TABLE,
                                       &acc_animation_camera_command_control_table);
    // A row goes to the lists named in its mask. The row that opens a camera window leaves out the
    // camera list, because camera_own already carries that command.
    dnc_command_rows_install(kSharedRows);
    dnc_play_choice_install(VW_WINDOW_KIND_CAMERA, [](int32_t, DT_DATA_HNDL) {
        return DNC_PLAY_CHOICE_TYPE{DW_PLAY_FRAMES, DNC_PLAY_TEXT_SELECTION};
    });
    DND_DANCE_DOCUMENT_HOOKS hooks{};
    hooks.renderer_name_get_f = camera_renderer_name_get;
    hooks.window_recording_f = camera_window_recording;
    dnd_dance_document_hooks.install(hooks);
}

void acc_view_3d_kind_name_get(int16_t kind, char* out) {
    // A nonzero answer means failure; the name is then emptied so that the caller does not read
    // what the buffer held before.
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
    // The stored shader is the command's distance from ACC_COMMAND_FLAT, so flat stores 0. The
    // shading commands must therefore stay consecutive and in the order of rst_shading_type.
    if (phase == CM_PHASE_RUN) {
        (*attributes)->shader = static_cast<rst_shading_type>(command - ACC_COMMAND_FLAT);
        if (!camera_settings_apply(window, document, settings)) return 0;
    }
    const int16_t shader = (*rst_render_attributes_get_f(settings))->shader;
    // Both phases reach this loop, which checks the item matching the stored shader and unchecks
    // the others: with shader 0, only the flat item is checked.
    for (int16_t c = ACC_COMMAND_FLAT; c <= ACC_COMMAND_PHONG; ++c)
        cm_command_check_set(c, c - ACC_COMMAND_FLAT == shader);
    return 1;
}

uint8_t acc_command_function_render_settings_set(int16_t command, intptr_t, int32_t window, char phase) {
    if (!camera_phase_valid(phase)) return 0;
    const int32_t document = camera_dance_of(window);
    if (document == -1) return 0;
    DT_DATA_HNDL settings = rst_render_settings_dir_get_with_elements_f(document, RST_ID_SCREEN);
    boolean* flag = camera_flag_of(command, settings);
    // Null stands for missing records as well as for a command that is no toggle.
    if (!flag) return 0;
    if (phase == CM_PHASE_ENABLE) {
        // The item is added before the check mark is set, so that the mark has an item to go on.
        if (command == ACC_COMMAND_ANTIALIAS) camera_antialias_item_add();
        cm_command_check_set(command, *camera_flag_of(command, settings) != 0);
        return 1;
    }
    *flag = *flag ? 0 : 1;
    // The flag is already flipped in the record when the view is asked. If a flag of 1 became 0
    // and the view refuses, the second flip brings back 1.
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
    // A false answer from the dialog ends the command with the document unmarked.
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
    // Both sets of settings are in hand before the switch, so the window can be given its screen
    // settings back afterwards.
    if (!camera || !exported || !screen) return 0;
    camera->render_settings_hndl_change(exported);
    if (amv_animation_view_class* view = camera->animation_view_get_f()) {
        // The picture has to be drawn here, while the export settings are in force; a redraw left
        // for later would use the screen settings again.
        view->touch(nullptr);
        view->update(true);
    }
    // The document is not marked changed, as the switch was only for one picture.
    camera->render_settings_hndl_change(screen);
    return 1;
}

uint8_t acc_command_function_animation_camera_window_new(int16_t, intptr_t, int32_t window, char phase) {
    if (!camera_phase_valid(phase)) return 0;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (document == -1) return 0;
    // Looked up before a camera window is created, so that it names the window the user came from
    // and not the new one.
    const int32_t front = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, -2, 1);
    if (phase == CM_PHASE_ENABLE) {
        if (front != -1)
            cm_command_check_set(ACC_COMMAND_CAMERA_WINDOW, vw_view_window_kind_get_f(front) == VW_WINDOW_KIND_CAMERA);
        return 1;
    }
    int32_t camera = vw_view_window_find_f(document, VW_WINDOW_KIND_CAMERA, -2, 1);
    // Remembered because a new window is shown at the end, while an existing one is brought to the
    // front.
    const bool opened = camera == -1;
    // The document is asked for a window first; the default placement below is used only when this
    // gives -1.
    if (opened) camera = ws_window_create_from_document_f(document, VW_WINDOW_KIND_CAMERA);
    if (camera == -1) {
        gm_2d_rect_type area{};
        wa_window_arrange_background_layer_rect_get(&area);
        // The top left quarter of the area: top 20, left 0, bottom 620 and right 800 give a window
        // from 20, 0 to 320, 400.
        const gm_2d_rect_type quarter{area.top, area.left, int16_t(area.top + (area.bottom - area.top) / 2),
                                      int16_t(area.left + (area.right - area.left) / 2)};
        camera = vw_view_window_create_f(VW_WINDOW_KIND_CAMERA, document, &quarter, 0, kCameraTitle);
        if (camera == -1) return 0;
        if (front != -1 && vw_view_window_kind_get_f(front) == VW_WINDOW_KIND_STAGE)
            ws_window_save_to_window(front, camera);
    }
    // The camera takes over the frame and selection of the front window. When the camera is itself
    // in front there is nothing to take over.
    if (front != -1 && front != camera) {
        if (acw_animation_camera_window_class* c = acw_camera_window_get_f(camera)) {
            c->frame_change(dw_dance_window_current_frame_get_f(front));
            DT_DATA_HNDL theirs = dn_dance_window_selection_get(front);
            DT_DATA_HNDL ours = c->dance_selection_get_f();
            // Equal selections skip the copy, and with it the redraw and the selection notice.
            if (theirs && ours && !dn_dance_selection_equal_f(theirs, ours)) {
                // The contents are copied into the handle the camera already holds, so the two
                // windows do not come to share one selection.
                dt_data_copy_e(theirs, ours);
                vw_view_window_touch(camera, nullptr);
                c->selection_changed();
            }
        }
    }
    // Showing comes after the frame and selection are set, so a new window appears with them in
    // place.
    if (opened)
        vw_view_window_show(camera);
    else
        vw_view_window_bring_to_front(camera);
    dc_document_window_titles_update_f(document);
    cm_commands_enable_handle();
    return 1;
}
