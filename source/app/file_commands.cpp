#include "app/file_commands.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/environment.h"
#include "app/script_reader.h"
#include "app/window_menu.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/stance_palette.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_windows.h"
#include "figure_editor/enter_body.h"
#include "data_browser/data_browser.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "file/folders.h"
#include "file_browser/file_browser_window.h"
#include "file_browser/job_window.h"
#include "model_file/model_file.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/screen/screen.h"
#include "movies/movie_view.h"
#include "movies/movie_window.h"
#include "sound/soundtrack_choice.h"
#include "palettes/palette_menu.h"
#include "pictures/pics_window.h"
#include "platform/apple_events.h"
#include "platform/file_choosers.h"
#include "platform/file_dialogs.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"
#include "platform/standard_dialogs.h"
#include "platform/window_arrange.h"
#include "script/script_format.h"
#include "skeleton/human_skeleton.h"

namespace {

constexpr gm_2d_rect_type DANCE_WINDOW_RECT{30, 80, 300, 500};
constexpr gm_2d_rect_type STANCE_WINDOW_RECT{30, 30, 300, 400};
constexpr int16_t STANCE_WINDOW_OFFSET = 12;
// The first browser stands at the left, stacked: wide enough for every item of its panel and
// as tall as the screen allows, so that its list and its preview both have room.
constexpr int16_t FILE_BROWSER_FIRST_WIDTH = 380;
constexpr int16_t FILE_BROWSER_FIRST_HEIGHT_MIN = 500;
constexpr int16_t FILE_BROWSER_FIRST_BOTTOM_MARGIN = 40;
constexpr int16_t OPTION_KEY = 0x0800;

CM_COMMAND_ENTRY_TYPE always_active_entries[] = {
    {FC_COMMAND_OPEN, fc_command_function_open, 0, 0},
    {FC_COMMAND_NEW, fc_command_function_new, 0, 0},
    {FC_COMMAND_NEW_STANCE, fc_command_function_new_stance, 1, 0},
    {FC_COMMAND_PALETTE_MENU, fc_command_function_palette_menu, 1, 0},
    {FC_COMMAND_CLOSE_ALL, fc_command_function_close_all, 1, 0},
    {FC_COMMAND_ABOUT, fc_command_function_about, 0, 0},
    {FC_COMMAND_CONTROL_PANEL, fc_command_control_panel, 1, 0},
    {FC_COMMAND_QUIT, fc_command_function_quit, 0, 0},
    {FC_COMMAND_FILE_BROWSER, fc_command_browser, 1, 1},
    {-1, nullptr, 0, 0},
};
CM_COMMAND_ENTRY_TYPE document_entries[] = {
    {FC_COMMAND_SAVE_AS, fc_command_function_save_as, 1, 0},
    {FC_COMMAND_SAVE, fc_command_function_save, 1, 0},
    {FC_COMMAND_SAVE_ALL, fc_command_function_save_all, 1, 0},
    {FC_COMMAND_CLOSE, fc_command_function_close, 0, 0},
    {-1, nullptr, 0, 0},
};

// The front window of a kind (-1 any) in a layer (-1 any) for a document (-1 any); -1 when none.
int32_t front_window_f(int32_t document, int16_t kind, int16_t layer) {
    return vw_view_window_find_layer_f(document, kind, -2, 1, layer);
}

// The file's name as messages quote it: shortened in its middle so that the message fits its alert.
const char* quoted_name(const FM_FILE_IDENTIFIER_TYPE* file, char (&out)[FM_MESSAGE_NAME_LENGTH + 1]) {
    char name[256];
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    // A file named by a path whose folder is not there has the path for its name.
    return fm_path_text_shorten_f(out, name, FM_MESSAGE_NAME_LENGTH);
}

// Reports that no part of this program reads the file.
void no_reader_report(const FM_FILE_IDENTIFIER_TYPE* file) {
    char name[FM_MESSAGE_NAME_LENGTH + 1];
    em_error_report_with_string_resource(FC_STRING_NO_READER, quoted_name(file, name));
}

bool document_kind_readable_f(int16_t kind) {
    return fn_function_ptr_get_f(dc_function_directory, kind, DC_OPERATION_OPEN) != nullptr;
}

// Files from this size on take a moment to read (about 20 ms a megabyte on a plain disk).
constexpr std::uintmax_t OPENING_FRAME_MIN_BYTES = std::uintmax_t{4} << 20;

// While a big file is read, a frame titled with its name stands in front where a dance's first
// window opens, so the open shows at once; it goes with the object. Nothing for small files or
// files already open.
class opening_frame {
public:
    explicit opening_frame(const FM_FILE_IDENTIFIER_TYPE* file) {
        if (dc_document_find_by_file_idenitier_f(file) != DC_NO_DOCUMENT) return;
        char path[1024];
        if (!fm_file_identifier_path_get_f(file, path, sizeof path)) {
            em_error_reset();
            return;
        }
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(path, error);
        if (error || bytes < OPENING_FRAME_MIN_BYTES) return;
        // Placed as the window manager places that window: its title bar below the menu bar.
        const gm_2d_rect_type& r = DANCE_WINDOW_RECT;
        hs_rect available{}, insets{};
        hs_screen_available_rect_get(&available);
        hs_frame_insets_get(HS_FRAME_DOCUMENT, &insets);
        const int16_t down = std::max<int16_t>(0, int16_t(available.top + insets.top - r.top));
        const hs_rect content{int16_t(r.top + down), r.left, int16_t(r.bottom + down), r.right};
        window_ = hs_window_create_f(content, HS_FRAME_DOCUMENT, 0, HS_WINDOW_VISIBLE);
        if (!window_) return;
        char title[256];
        fmi_file_identifier_name_get_f(file, title, sizeof title);
        hs_window_title_set(window_, title);
        hs_window_bring_to_front(window_);
        hs_screen_present();
    }
    ~opening_frame() {
        if (window_) hs_window_dispose(window_);
    }
    opening_frame(const opening_frame&) = delete;
    opening_frame& operator=(const opening_frame&) = delete;

private:
    int32_t window_ = 0;
};

// Opens a document file with its windows, moving the file browser's preview of it aside and the
// windows out from under the browser.
void document_open(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission) {
    int32_t browser = front_window_f(-1, FC_WINDOW_FILE_BROWSER, -1);
    const bool was_open = dc_document_find_by_file_idenitier_f(file) != DC_NO_DOCUMENT;
    bool preview_closed = false;
    FM_FILE_IDENTIFIER_TYPE shown{};
    if (browser >= 0 && fbw_file_browser_file_get_f(browser, &shown) && fm_file_identifiers_equal(&shown, file)) {
        fbw_file_browser_preview_close(browser);
        preview_closed = true;
    }
    {
        const opening_frame frame(file);
        dc_document_open(file, permission);
        if (em_error_occurred_f() && permission == FM_READ_WRITE) {
            em_error_reset();
            dc_document_open(file, FM_READ_ONLY);
        }
    }
    browser = front_window_f(-1, FC_WINDOW_FILE_BROWSER, -1);
    if (browser < 0) return;
    // Windows kept where the browser now stands step out from under it, as when it opens a file.
    if (!was_open && !em_error_occurred_f())
        fbw_file_browser_covered_windows_uncover(browser, dc_document_find_by_file_idenitier_f(file));
    if (preview_closed) fbw_file_browser_preview_file(browser);
}

// Runs a command with the drawing of the document's front window switched off around it.
void command_without_drawing(int32_t document, int16_t command) {
    int32_t window = front_window_f(document, -1, -1);
    if (window >= 0) vw_view_window_draw_set_f(window, false);
    cm_command_do_f(command, 0, -1, CM_PHASE_RUN);
    window = front_window_f(document, -1, -1);
    if (window >= 0) vw_view_window_draw_set_f(window, true);
}

// The general preferences record; null when there is none.
const PF_PREFERENCES_TYPE* general_preferences_get_f() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record ? reinterpret_cast<const PF_PREFERENCES_TYPE*>(*record) : nullptr;
}

// The file of the New command's template: the folder 15151 beside the application, file 15152.
bool template_file_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    DIR_DIRECTORY_IDENTIFIER_TYPE application{};
    if (!dir_directory_find_by_index_f(&application, DIR_INDEX_APPLICATION)) return false;
    char folder[256], file[256], path[520];
    st_string_get_f(folder, FC_STRING_TEMPLATE_FOLDER);
    st_string_get_f(file, FC_STRING_TEMPLATE_FILE);
    if (!folder[0] || !file[0]) return false;
    st_nprintf_f(path, sizeof path, "%s:%s", folder, file);
    return dir_directory_child_file_identifier_get_f(&application, path, out) && fm_file_exists_f(out);
}

void check_mark_window(int16_t command, int32_t window) {
    cm_command_check_set(command, window >= 0 && vw_view_window_visable_get_f(window));
}

// Closes the documents of a kind that have no window yet (the Window menu lists them in their
// windows' place), asking about changes; false when the user cancelled.
bool windowless_documents_close_f(int16_t kind) {
    for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d) {
        if (dc_document_kind_get_f(d) != kind || !wdm_document_windowless_f(d)) continue;
        if (!dc_document_close_f(d, true)) return false;
    }
    return true;
}

// The error action of an open: errors quote the file being opened.
constexpr int16_t FC_ACTION_OPENING = 2;

// fc_open_e's routing of a file by its format and kind; the error state.
bool file_open_routed_e(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission);

// The dance of the front document window, -1 when that shows no dance; `past_browser` looks past
// the file browser (a MIDI file opened from its list is for the dance behind it).
int32_t front_dance_f(bool past_browser) {
    for (int32_t w = vw_view_window_find_layer_visable_f(-1, -1, -2, 1, VW_LAYER_DOCUMENT); w >= 0;
         w = vw_view_window_find_layer_visable_f(-1, -1, w, 1, VW_LAYER_DOCUMENT)) {
        if (past_browser && vw_view_window_kind_get_f(w) == FC_WINDOW_FILE_BROWSER) continue;
        const int32_t document = vw_view_window_document_id_get_f(w);
        return document >= 0 && dc_document_kind_get_f(document) == DC_KIND_DANCE ? document : -1;
    }
    return -1;
}

} // namespace

CM_COMMAND_TABLE_TYPE fc_file_command_always_active_command_table{
    0, 1, CM_TARGET_NONE, -1, -1, VW_LAYER_ANY, 0, 0, {0, 0, 0, 0}, always_active_entries};
CM_COMMAND_TABLE_TYPE fc_file_command_command_table{0, 1, CM_TARGET_DOCUMENT, DC_KIND_ANY,     -1, VW_LAYER_DOCUMENT,
                                                    1, 0, {0, 0, 0, 0},       document_entries};

void fc_initialize() {
    ct_command_table_directory_install(CT_FC_FILE_COMMAND_ALWAYS_ACTIVE_COMMAND_TABLE,
                                       &fc_file_command_always_active_command_table);
    ct_command_table_directory_install(CT_FC_FILE_COMMAND_COMMAND_TABLE, &fc_file_command_command_table);
    ct_command_table_handler_set_f(FC_COMMAND_DATA_BROWSER, fc_command_function_data_browser);
    aeh_file_open_function_set(fc_open_e);
    DC_DOCUMENT_HOOKS documents{};
    documents.windows_create = fc_file_command_windows_create;
    documents.open_dances_close_f = fc_close_open_dances_f;
    dc_document_hooks.install(documents);
    di_hooks.install({[] { ex_exit(true); }});
}

bool fc_open_e(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission) {
    if (!identifier) return em_error_occurred_f();
    char name[FM_MESSAGE_NAME_LENGTH + 1], path[1024];
    quoted_name(identifier, name);
    const int16_t errors = em_error_count_get_f();
    if (!fm_file_identifier_path_text_get_f(identifier, path, sizeof path))
        fmi_file_identifier_name_get_f(identifier, path, sizeof path);
    em_error_count_set(errors);
    // Whatever goes wrong is shown quoting the file; an open that goes well leaves the action
    // as it found it.
    const int16_t action = em_error_action_number;
    const std::string object = em_error_action_object_str;
    em_error_action_set(FC_ACTION_OPENING);
    em_error_action_object_set(name);
    if (file_open_routed_e(identifier, permission)) {
        char message[EM_MESSAGE_LENGTH + 1] = "";
        em_error_message_get(message, sizeof message);
        em_log_printf("Could not open %s: %s", path, message);
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        em_error_first_get(&code, &manager, &level);
        if (manager == EM_MANAGER_PLATFORM && (code == HF_EOF_ERR || code == HF_POSITION_ERR)) {
            // A file that ends before its records do is damaged or incomplete: the user is told
            // so by its name, the reader's own words stay in the log.
            em_error_reset();
            em_error_report_with_string_resource(FC_STRING_DAMAGED, name);
        } else if (std::strstr(message, name)) {
            em_error_action_set(0); // the message names the file itself
        } else {
            em_error_action_set(FC_ACTION_OPENING); // readers may have cleared it
            em_error_action_object_set(name);
        }
        return true;
    }
    em_log_printf("Opened %s", path);
    em_error_action_set(action);
    em_error_action_object_set(object.c_str());
    return false;
}

namespace {

bool file_open_routed_e(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission) {
    // A folder of numbered pictures is a picture sequence.
    if (!fm_file_exists_f(identifier) && ffr_file_format_get_f(identifier) == fourcc("PICS"))
        return pi_pics_file_open(identifier, permission);
    // A file that is not there, or a folder, is said so: the user asked for it by name.
    if (!fm_file_exists_f(identifier)) {
        char name[FM_MESSAGE_NAME_LENGTH + 1];
        const bool folder = dir_file_exists_f(identifier) && dir_directory_file_identifier_f(identifier);
        em_error_report_with_string_resource(folder ? FC_STRING_FOLDER : FC_STRING_NOT_FOUND,
                                             quoted_name(identifier, name));
        return true;
    }
    FM_FILE_IDENTIFIER_TYPE file = *identifier;
    int32_t format = ffr_file_format_get_f(&file);
    if (format == fourcc("trak")) {
        cm_command_do_f(FC_COMMAND_AUDIO_CD_TRACK, reinterpret_cast<intptr_t>(&file), -1, CM_PHASE_RUN);
        return em_error_occurred_f();
    }
    if (fm_file_identifier_file_kind_retrieve_e(&file)) return true;

    int16_t kind = dc_file_document_kind_get_f(&file);
    // A job window reads its file afresh into a copy apart from it: the document manager would
    // not find it and open a second window over it.
    if (kind == DC_KIND_JOB && jbw_job_window_select_f(&file)) return false;
    if (kind >= 0 && kind != DC_KIND_SKELETON) {
        if (format == fourcc("ZVI ")) return em_error_occurred_f();
        if (!document_kind_readable_f(kind))
            no_reader_report(&file);
        else
            document_open(&file, permission);
        return em_error_occurred_f();
    }

    int32_t creator = 0, type = 0;
    // A shared library is never loaded because it was opened: plug-ins come only from their
    // folder at start.
    if (format == fourcc("shlb")) {
        char name[FM_MESSAGE_NAME_LENGTH + 1];
        em_error_report_with_string_resource(FC_STRING_PLUG_IN_NOT_OPENED, quoted_name(&file, name));
        return true;
    }
    if (format == fourcc("APPL")) fm_file_type_and_creator_get_e(&file, &type, &creator);
    if (format == fourcc("DPDF") || format == fourcc("PICS") || (format == fourcc("APPL") && creator == fourcc("DPSA")))
        return pi_pics_file_open(&file, permission);
    // A script's failing lines were shown to the user as they ran; only errors remain to report.
    if (format == SCF_FORMAT) {
        scp_script_file_do(&file);
        return em_error_occurred_f();
    }

    if (flt_filter_kind_file_check_f(&file, FLT_FILTER_KIND_FIGURE_IMPORT) &&
        flt_filter_load_and_call_all_filters_f(FLT_FILTER_KIND_FIGURE_IMPORT, ZV_SELECTOR_IMPORT_FIGURE,
                                               reinterpret_cast<intptr_t>(&file), 0, 0, 0, 0, 0, 0, 0, true) == 0)
        return em_error_occurred_f();

    if (fc_file_animation_file_read_f(&file) >= 0 || em_user_cancelled_f()) return em_error_occurred_f();

    // A MIDI file has no pictures to show: it is only ever a soundtrack.
    const bool midi = format == MDC_FORMAT_MIDI;
    if (midi || qmv_file_is_movie_f(&file)) {
        em_error_reset();
        // Without the movie libraries no reader takes it.
        if (en_quick_time_version == 0) {
            no_reader_report(&file);
            return true;
        }
        // Sound alone over a dance is its soundtrack; any other movie, sound alone too when no
        // dance is in front, shows in a movie window.
        if (midi || qmv_file_audio_only_f(&file)) {
            if (const int32_t dance = front_dance_f(midi); dance >= 0) {
                dnc_dance_timer_quicktime_set_f(dance, &file);
                return em_error_occurred_f();
            }
        }
        if (midi) {
            char name[FM_MESSAGE_NAME_LENGTH + 1];
            em_error_report_with_string_resource(FC_STRING_MIDI_WITHOUT_DANCE, quoted_name(&file, name));
            return true;
        }
        qmw_movie_window_show_f(&file);
        return em_error_occurred_f();
    }

    if (fc_file_model_file_read_f(&file, 0) >= 0 || em_user_cancelled_f()) return em_error_occurred_f();

    // Only a file of the script format is run as a script; nothing else is tried as one.
    if (!em_error_occurred_f()) em_error_report(DC_ERROR_NOT_A_DOCUMENT, 9);
    return true;
}

} // namespace

bool fc_close_open_dances_f(int16_t) {
    int32_t dance = dc_top_document_find_f(DC_KIND_DANCE);
    if (dance < 0) return true;
    const PF_PREFERENCES_TYPE* preferences = general_preferences_get_f();
    int16_t setting = preferences ? preferences->close_animations_on_open_and_create : 2;
    if (setting == 1) return true;
    if (setting == 2) {
        char name[256];
        dc_document_name_get(dance, name);
        int16_t answer = di_close_before_open_dialog_do_f(name);
        if (answer == 2) return false;
        if (answer == 3) return true;
    }
    dc_document_close_all_f(DC_KIND_DANCE, true);
    return true;
}

void fc_file_command_windows_create(int32_t document, bool stage, bool timeline, bool figure_editor, bool stance_edit) {
    int32_t timeline_window = -1, stance_window = -1, figure_window = -1, stage_window = -1;
    if (timeline) timeline_window = vw_view_window_create_f(FC_WINDOW_TIMELINE, document, &DANCE_WINDOW_RECT, 0, "");
    if (stance_edit)
        stance_window = vw_view_window_create_f(FC_WINDOW_STANCE_EDIT, document, &DANCE_WINDOW_RECT, 0, "");
    int32_t dancer = -1;
    if (figure_editor && dn_dance_first_dancer_get_f(document, &dancer)) {
        dn_dance_enter_body_dancer_e(document, dancer);
        figure_window = front_window_f(document, FC_WINDOW_FIGURE_EDITOR, -1);
    }
    if (stage) stage_window = vw_view_window_create_f(FC_WINDOW_STAGE, document, &DANCE_WINDOW_RECT, 0, "");
    gm_2d_rect_type area{};
    wa_window_arrange_background_layer_rect_get(&area);
    wa_windows_arrange(stage_window, timeline_window, figure_window, stance_window, &area);
    if (timeline_window >= 0) vw_view_window_show(timeline_window);
    if (figure_window >= 0) vw_view_window_show(figure_window);
    if (stance_window >= 0) vw_view_window_select(stance_window);
    if (stage_window >= 0) vw_view_window_select(stage_window);
    wa_windows_arrange(stage_window, timeline_window, figure_window, stance_window, &area);
}

void fc_file_command_dance_windows_create(int32_t document) {
    bool stage = true, timeline = true, figure_editor = false;
    if (const PF_PREFERENCES_TYPE* p = general_preferences_get_f()) {
        stage = p->stage || (!p->timeline && !p->edit_body);
        timeline = p->timeline;
        figure_editor = p->edit_body;
    }
    // A stage whose window kind is not there is left out; the timeline stands in when nothing
    // else would open.
    stage = stage && vw_view_window_kind_available_f(FC_WINDOW_STAGE);
    if (!stage && !figure_editor) timeline = true;
    fc_file_command_windows_create(document, stage, timeline, figure_editor, false);
}

void fc_file_command_stance_windows_create(int32_t document) {
    if (front_window_f(document, FC_WINDOW_STANCE_PALETTE, -1) < 0) {
        gm_2d_rect_type rect = STANCE_WINDOW_RECT;
        int32_t front = front_window_f(-1, FC_WINDOW_STANCE_PALETTE, -1);
        if (front >= 0) {
            vw_view_window_screen_rect_get(front, &rect);
            rect = {int16_t(rect.top + STANCE_WINDOW_OFFSET), int16_t(rect.left + STANCE_WINDOW_OFFSET),
                    int16_t(rect.bottom + STANCE_WINDOW_OFFSET), int16_t(rect.right + STANCE_WINDOW_OFFSET)};
        }
        int32_t window = vw_view_window_create_f(FC_WINDOW_STANCE_PALETTE, document, &rect, 0, "");
        if (window >= 0) {
            vw_view_window_resize(window);
            vw_view_window_show(window);
        }
    }
    const PF_PREFERENCES_TYPE* p = general_preferences_get_f();
    if (p && (p->palette_edit_body || p->edit_palette))
        fc_file_command_windows_create(document, false, false, p->palette_edit_body, p->edit_palette);
    cm_commands_enable_handle();
}

int32_t fc_file_animation_file_read_f(const FM_FILE_IDENTIFIER_TYPE* identifier) {
    int32_t dance = amf_animation_file_read_using_filter_f(identifier, 1, 1);
    if (dance < 0) return -1;
    if (!em_error_occurred_f()) fc_file_command_dance_windows_create(dance);
    if (em_error_occurred_f()) {
        dc_document_dispose(dance);
        return -1;
    }
    return dance;
}

int32_t fc_file_model_file_read_f(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t flag) {
    int16_t depth = em_error_count_get_f();
    em_error_reset();
    int32_t dance = -1;
    if (dc_document_create_e(DC_KIND_DANCE, &dance)) return -1;
    DT_DATA_HNDL list = mdf_model_file_read_e(identifier, true, nullptr, flag != 0);
    bool read = list && !dn_dancers_add_e(dance, list);
    // A picture the image filters read becomes a flat figure textured with it.
    if (!list && !em_user_cancelled_f() && flt_filter_kind_file_check_f(identifier, FLT_FILTER_KIND_IMAGE_IMPORT)) {
        em_error_reset();
        read = mdl_model_texture_figure_import_f(identifier, dance, 0) && !em_error_occurred_f();
    }
    if (!read) {
        dc_document_dispose(dance);
        // An importer that takes the file's format speaks for its failure; other files go on to the
        // next reader.
        const bool taken =
            em_error_occurred_f() && flt_filter_kind_file_check_f(identifier, FLT_FILTER_KIND_MODEL_IMPORT);
        if (!em_user_cancelled_f() && !taken) em_error_count_set(depth);
        return -1;
    }
    if (!em_error_occurred_f()) fc_file_command_dance_windows_create(dance);
    if (!em_error_occurred_f()) {
        command_without_drawing(dance, FC_COMMAND_SELECT_ALL);
        dc_document_default_name_set(dance, identifier->name, true);
    }
    if (em_error_occurred_f()) {
        dc_document_dispose(dance);
        return -1;
    }
    return dance;
}

// ---- handlers ----

uint8_t fc_command_function_new(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    if (!fc_close_open_dances_f(FC_COMMAND_NEW)) return 0;
    int32_t dance = -1;
    FM_FILE_IDENTIFIER_TYPE template_file{};
    if (template_file_get_f(&template_file)) dance = dc_document_open_without_windows_f(&template_file, FM_READ_ONLY);
    if (dance < 0) {
        em_error_reset();
        if (dc_document_create_e(DC_KIND_DANCE, &dance)) return 1;
    }
    fc_file_command_dance_windows_create(dance);
    command_without_drawing(dance, FC_COMMAND_SELECT_ALL);
    if (!em_error_occurred_f()) dc_document_changed_clear(dance);
    return 1;
}

uint8_t fc_command_function_open(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL map = fc_open_kind_active_menu_map_create_f();
    if (!map) return 0;
    FM_FILE_IDENTIFIER_TYPE file{};
    uint8_t answer = 1;
    if (fmd_open_file_name_get_f(&file, "", "", FMD_MENU_OPEN, map)) {
        // The open dances are closed before another dance comes in, as they are before New. A
        // folder (a picture sequence) is no dance, and asking it for its kind would be an error.
        // A dance open already only comes forward: there is nothing to close for it.
        if (fm_file_exists_f(&file) && dc_file_document_kind_get_f(&file) == DC_KIND_DANCE &&
            dc_document_find_by_file_idenitier_f(&file) == DC_NO_DOCUMENT && !fc_close_open_dances_f(FC_COMMAND_OPEN))
            answer = 0;
        else
            fc_open_e(&file, fmd_open_read_only_get_f() ? FM_READ_ONLY : FM_READ_WRITE);
    }
    dt_data_dispose(map);
    return answer;
}

uint8_t fc_command_function_close(int16_t, intptr_t, int32_t target, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    int32_t browser = front_window_f(-1, FC_WINDOW_FILE_BROWSER, -1);
    FM_FILE_IDENTIFIER_TYPE file{};
    bool closed = browser >= 0 && dc_document_file_identifier_get_f(target, &file) &&
                  fbw_file_browser_file_close_f(browser, &file);
    if (!closed) dc_document_close_f(target, true);
    cm_commands_enable_handle();
    return 1;
}

// An unchanged document has nothing to save: the item is unavailable then, and marked when changed.
uint8_t fc_command_function_save(int16_t command, intptr_t, int32_t target, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const bool changed = dc_document_changed_get_f(target);
    cm_command_check_set(command, changed);
    if (phase == CM_PHASE_ENABLE) return changed ? 1 : 0;
    dc_document_save_e(target);
    return 1;
}

uint8_t fc_command_function_save_as(int16_t, intptr_t, int32_t target, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    dc_document_save_as_e(target);
    return 1;
}

uint8_t fc_command_function_save_all(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) return dc_document_save_all_f(true);
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    dc_document_save_all_f(false);
    return 1;
}

uint8_t fc_command_function_quit(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    ex_exit(true);
    return 1;
}

uint8_t fc_command_function_new_stance(int16_t, intptr_t, int32_t, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    int32_t window = front_window_f(-1, -1, VW_LAYER_DOCUMENT);
    if (window < 0) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    // The palette takes the figure of the first dancer selected in a dance window in front,
    // else the human figure.
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL dancer{};
    if (dc_document_kind_get_f(document) == DC_KIND_DANCE) {
        DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
        if (dn_dance_selection_count_get_f(selection) > 0)
            dancer = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    }
    int32_t palette = sn_stance_create_from_dancer_f(dancer);
    if (palette < 0) return 0;
    fc_file_command_stance_windows_create(palette);
    return 1;
}

uint8_t fc_command_function_about(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    di_about_dialog();
    return 1;
}

uint8_t fc_command_control_panel(int16_t command, intptr_t, int32_t, char phase) {
    int32_t window = front_window_f(-1, FC_WINDOW_CONTROL_PANEL, -1);
    // Without its window's class the command has nothing to show: it is off and makes no window.
    if (window < 0 && !vw_view_window_kind_available_f(FC_WINDOW_CONTROL_PANEL)) {
        check_mark_window(command, window);
        return 0;
    }
    if (phase == CM_PHASE_RUN && window < 0) {
        gm_2d_rect_type rect{};
        if (const PF_PREFERENCES_TYPE* p = general_preferences_get_f())
            rect = {p->control_panel_rect.top, p->control_panel_rect.left, p->control_panel_rect.bottom,
                    p->control_panel_rect.right};
        char title[256];
        vw_view_window_kind_name_get_f(FC_WINDOW_CONTROL_PANEL, title);
        window = vw_view_window_create_f(FC_WINDOW_CONTROL_PANEL, -1, &rect, 0, title);
        if (window >= 0) vw_view_window_show(window);
    }
    check_mark_window(command, window);
    return 1;
}

uint8_t fc_command_browser(int16_t command, intptr_t parameter, int32_t, char phase) {
    int32_t window = front_window_f(-1, FC_WINDOW_FILE_BROWSER, -1);
    if (window < 0 && !vw_view_window_kind_available_f(FC_WINDOW_FILE_BROWSER)) {
        check_mark_window(command, window);
        return 0;
    }
    if (phase == CM_PHASE_RUN) {
        char title[256];
        st_string_get_f(title, FC_STRING_FILE_BROWSER_TITLE);
        if (window < 0) {
            DT_DATA_HNDL placement = pf_preferences_hndl_get_f(FC_FILE_BROWSER_PLACEMENT_KIND);
            if (placement) {
                WS_WINDOW_SAVE_FIELDS fields{};
                ws_window_save_fields_get(placement, &fields);
                if (parameter != 0 && fields.not_open) return 0;
                window = ws_window_open_f(placement, -1);
            } else {
                int16_t width = 0, height = 0;
                gm_screen_size_get(&width, &height);
                const gm_2d_rect_type rect{HS_MENU_BAR_HEIGHT, 0,
                                           std::max<int16_t>(int16_t(height - FILE_BROWSER_FIRST_BOTTOM_MARGIN),
                                                             FILE_BROWSER_FIRST_HEIGHT_MIN),
                                           FILE_BROWSER_FIRST_WIDTH};
                window = vw_view_window_create_f(FC_WINDOW_FILE_BROWSER, -1, &rect, 0, title);
                if (window >= 0) fbw_file_browser_default_directory_display(window);
            }
            if (window >= 0) vw_view_window_title_set(window, title);
        } else if (he_modifiers_get_f() & OPTION_KEY) {
            int32_t clone = ws_window_save_clone_f(window);
            if (clone >= 0) {
                window = clone;
                vw_view_window_select(window);
                vw_view_window_title_set(window, title);
            }
        }
        if (window >= 0) {
            vw_view_window_show(window);
            vw_view_window_select(window);
        }
    }
    check_mark_window(command, window);
    return 1;
}

uint8_t fc_command_function_palette_menu(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    int32_t document = -1;
    if (dc_document_create_e(DC_KIND_PALETTE_MENU, &document)) return 1;
    pm_palette_menu_document_kind_dialog_do(document);
    if (em_error_occurred_f()) dc_document_dispose(document);
    return 1;
}

uint8_t fc_command_function_close_all(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE)
        return dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE) >= 0 ||
               dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE) >= 0 ||
               front_window_f(-1, FC_WINDOW_FLOATING, -1) >= 0;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    uint8_t dances = 0, dances_but_front = 0, palettes = 0, floating = 0, palette_menus = 0;
    if (!di_close_all_dialog_f(&dances, &dances_but_front, &palettes, &floating, &palette_menus)) return 1;
    if (dances && (!dc_document_close_all_f(DC_KIND_DANCE, true) || !windowless_documents_close_f(DC_KIND_DANCE)))
        return 1;
    if (dances_but_front && !dc_document_close_all_except_top_f(DC_KIND_DANCE, true)) return 1;
    if (palettes && (!dc_document_close_all_f(DC_KIND_STANCE_PALETTE, true) ||
                     !windowless_documents_close_f(DC_KIND_STANCE_PALETTE)))
        return 1;
    if (palette_menus && !dc_document_close_all_f(DC_KIND_PALETTE_MENU, true)) return 1;
    if (floating) vw_view_window_close_all_f(FC_WINDOW_FLOATING, true);
    return 1;
}

uint8_t fc_command_function_data_browser(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    dtbw_data_browser_open(hms_human_skeleton_get_f());
    return 1;
}
