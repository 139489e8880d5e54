/*
 * Connects the dance model, its documents, playback and editing to the windows: four records of
 * callbacks are filled with window, drawing, palette and dialog functions and installed as hooks,
 * and then the install of each window kind and command group runs. Control later comes back
 * through those hooks, for instance when an edit needs windows redrawn. The small functions at the
 * top adapt a window or graphics call to the shape a hook expects.
 */
#include "windows/windows_install.h"

#include "camera/camera_commands.h"
#include "control_panel/control_panel_items.h"
#include "control_panel/control_panel_window.h"
#include "dance/dance_document.h"
#include "dance/dance_services.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_windows.h"
#include "edit_motion/edit_bracket.h"
#include "figure_editor/figure_editor_window.h"
#include "file_browser/file_browser_window.h"
#include "figure_drawing/dancer_name_draw.h"
#include "figure_drawing/dancer_path.h"
#include "figure_drawing/key_frame_draw.h"
#include "import_and_export/export_commands.h"
#include "import_and_export/plug_ins_window.h"
#include "import_and_export/preferences_dialog.h"
#include "joint_map_window/joint_map_window_install.h"
#include "key_shortcuts/command_key_dialog.h"
#include "movies/movie_window.h"
#include "palettes/palettes_install.h"
#include "pictures/pics_window.h"
#include "platform/graphics_manager.h"
#include "platform/standard_dialogs.h"
#include "playback/dance_playback.h"
#include "printing/dance_print.h"
#include "printing/print_preview.h"
#include "sound/sound.h"
#include "stage/stage_window.h"
#include "stage_maker/stage_maker.h"
#include "timeline/timeline_window.h"
#include "widgets/widgets_install.h"

namespace {

void update_minimal(int32_t document, int32_t window, DT_DATA_HNDL before, DT_DATA_HNDL after, int16_t kind,
                    DT_DATA_HNDL active) {
    dn_dance_windows_update_minimal(document, window, before, after, kind, active);
}

// The hook passes only the document, so the selection to refresh is read from the document's edit
// undo selection at the moment of the call. That selection must therefore already describe the
// edit when this runs.
void attributes_update(int32_t document) {
    dw_dance_windows_update_attributes(document, de_dance_edit_undo_selection_get_f(document));
}

void update_data_kind(int32_t document, int32_t window, DT_DATA_HNDL before, DT_DATA_HNDL after, int16_t kind,
                      int32_t channel) {
    dn_dance_windows_update_minimal_data_kind(document, window, before, after, kind, channel);
}

int16_t palette_size() { return gm_color_map_size_get_f(); }

// True for exactly 2 available colours; a count of 4 or 256 gives false.
bool two_colour_screen() { return gm_colors_available_current_get_f() == 2; }

// Stores the colour in palette entry index, then makes that entry the foreground. The entry is not
// put back afterwards, so whatever draws with the same index later gets the new colour too.
void foreground_color_set(int16_t index, const gm_color_type* colour) {
    gm_color_map_set(index, colour);
    gm_color_foreground_set(index);
}

} // namespace

// Nothing here guards against a second run: each call builds the records afresh and repeats every
// install below, so an install added to this list must tolerate being run again.
void wi_windows_install() {
    // The empty braces give each member a defined initial value, so a service left unassigned
    // below does not hold garbage. The same goes for the other three records.
    DSV_DANCE_SERVICES_TYPE services{};
    services.number_of_frames_changed = dw_dance_windows_number_of_frames_changed;
    services.key_frame_do = ky_key_frame_do;
    services.dance_windows_update_minimal = update_minimal;
    services.dance_windows_update_data_kind = update_data_kind;
    services.dancer_path_do = dr_dancer_path_do;
    services.dancer_name_draw = dr_dancer_name_draw;
    services.foreground_color_set = foreground_color_set;
    services.palette_size_get = palette_size;
    services.two_colour_screen = two_colour_screen;
    dsv_dance_services.install(services);

    DND_DANCE_DOCUMENT_HOOKS documents{};
    documents.animate_window_find_f = dn_dance_animate_view_window_target_find_f;
    documents.window_selection_get_f = dn_dance_window_selection_get;
    documents.print_data_initialize_e = dp_print_data_initialize_e;
    documents.window_current_frame_get_f = dw_dance_window_current_frame_get_f;
    documents.continue_alert_f = di_continue_alert_do_f;
    dnd_dance_document_hooks.install(documents);

    DA_PLAYBACK_WINDOW_HOOKS playback{};
    playback.playing_frame_show = dw_dance_window_playing_frame_show;
    da_playback_window_hooks.install(playback);

    DE_EDIT_HOOKS_TYPE edits{};
    edits.dance_windows_update_attributes = attributes_update;
    de_edit_hooks.install(edits);

    // The four hook records are in place before the first of these installs runs.
    wg_widgets_install();
    tl_time_line_install();
    figure_editor_install();
    sg_stage_install();
    pi_pics_window_install();
    pp_print_preview_install();
    acc_camera_install();
    dw_dance_window_command_rows_install();
    dnc_dance_commands_install();
    ef_export_commands_install(); // after the camera's: its recording test covers stage windows too
    pl_palettes_install();
    pdc_preferences_dialog_install();
    piw_plug_ins_window_install();
    cp_control_panel_items_install();
    cp_control_panel_install();
    joint_map_window_install();
    fbw_file_browser_install();
    qm_movies_install();
    snd_sound_install();
    smc_stage_maker_install();
    ckd_command_key_dialog_install();
}
