#include "import_and_export/export_commands.h"

#include <cstring>

#include "view_framework/view_windows.h"
#include "camera/camera_window.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_document.h"
#include "dance/export_file.h"
#include "dance/export_options.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "import_and_export/convert.h"
#include "import_and_export/export_dialog.h"
#include "import_and_export/image_export.h"
#include "import_and_export/movie_writer.h"
#include "platform/file_dialogs.h"
#include "render/render_settings.h"

namespace {

constexpr int16_t kEfNameSize = 256;
constexpr int32_t kEfFromTheFront = -2;
constexpr int16_t kEfStatusTitleItem = 2; // of list 2060: the export's status window title
constexpr float kEfExportTempo = 1.0f;
constexpr int32_t kEfMovieFormat = fourcc("MooV");

// The menu text of Export Again before any target was named in it; kept until the program quits.
char export_again_plain_text[kEfNameSize] = "";
bool export_again_plain_text_saved = false;

// Whether the window is one of the document's stage or camera windows, which exports play.
bool ef_playing_window_f(int32_t document, int32_t window) {
    if (window < 0 || !vw_view_window_obj_get_f(window) || vw_view_window_document_id_get_f(window) != document)
        return false;
    const int16_t kind = vw_view_window_kind_get_f(window);
    return kind == VW_WINDOW_KIND_STAGE || kind == VW_WINDOW_KIND_CAMERA;
}

// The window an export plays: `preferred` while it is one of the document's stage or camera
// windows, else its front stage or camera window (animation available in both cases), else its
// front window of any kind; -1 when it has none.
int32_t ef_export_window_find(int32_t document, int32_t preferred, bool* animation_available) {
    int32_t window =
        ef_playing_window_f(document, preferred) ? preferred : dn_dance_animate_view_window_target_find_f(document);
    *animation_available = window != -1;
    if (window == -1) window = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kEfFromTheFront, 1);
    return window;
}

// The window the document's last export played, kept with its options in memory only (a
// reopened document has none) as the window id + 1, the field's 0 meaning none; -1 when none
// is known.
int32_t ef_exported_window_get_f(DT_DATA_HNDL directory) {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    return options ? dtm_data_memory_only_field_long_get_f(options.as<DT_DATA_HEADER_TYPE_STRUCT>()) - 1 : -1;
}

void ef_exported_window_set(DT_DATA_HNDL directory, int32_t window) {
    if (EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory))
        dtm_data_memory_only_field_long_set_f(options.as<DT_DATA_HEADER_TYPE_STRUCT>(), window + 1);
}

// A new recorder for the format: the movie writer for 'MooV', the image-sequence recorder for a
// built-in image recorder, the plug-in bridge for one a plug-in offers; null when the format
// has no recorder (*none set) or memory ran out.
ef_export_file_class* ef_recorder_create_f(int32_t format, bool* none) {
    FTL_FILTER_DATA_HNDL filter = flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_IMAGE_RECORDER, format);
    *none = !filter && format != kEfMovieFormat;
    if (format == kEfMovieFormat) return new qm_quicktime_movie_class;
    if (!filter) return nullptr;
    if ((*filter)->external) return new fir_filter_image_recorder_class;
    return new ime_image_export_class;
}

// Whether the window's playback is recording an export.
bool ef_window_recording_f(int32_t window) {
    DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(window);
    return playing && da_animate_data_get_f(playing)->recorder;
}

// Export and Export Again stand in the dance's list.
constexpr DNC_COMMAND_ROW_TYPE kDanceRows[] = {
    {DNC_LIST_DANCE, {EF_COMMAND_EXPORT, ef_export_file_command_function, 1, 0}},
    {DNC_LIST_DANCE, {EF_COMMAND_EXPORT_AGAIN, ef_export_file_command_function_export_again, 1, 0}},
};

} // namespace

bool ef_export_save_dialog_wanted_f(int32_t format) {
    int32_t kind = FLT_FILTER_KIND_EXPORT;
    FTL_FILTER_DATA_HNDL filter = flt_filter_load_f(kind, format);
    if (!filter) {
        kind = FLT_FILTER_KIND_IMAGE_RECORDER;
        filter = flt_filter_load_f(kind, format);
    }
    if (!filter) return true;
    const bool wanted = cfl_call_filter_display_save_file_dialog_query_f(filter);
    flt_filter_unload(kind, format);
    return wanted;
}

void ef_export_file_name_propose(int32_t document, DT_DATA_HNDL directory, int32_t remembered_format, char* out) {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    const int32_t format = options ? (*options)->file_format : 0;
    if (options && (*options)->file_name[0] && format == remembered_format) {
        st_str_copy_f(out, (*options)->file_name, kEfNameSize);
        return;
    }
    char name[kEfNameSize] = "";
    char base[kEfNameSize] = "";
    dc_document_name_get(document, name);
    fme_file_extension_remove(name, base, kEfNameSize);
    char extension[16] = "";
    if (ffr_file_format_extension_default_get_f(format, extension) && extension[0]) {
        st_nprintf_f(out, kEfNameSize, "%s.%s", base, extension);
        return;
    }
    const char code[5] = {char(format >> 24), char(format >> 16), char(format >> 8), char(format), 0};
    st_nprintf_f(out, kEfNameSize, "%s.%.4s", base, code);
    st_str_trailing_spaces_remove(out);
}

namespace {

// The export through the format's document-export filter, with its line in the log (a
// recorder's export writes its own when it ends).
void filter_export(int32_t document, int32_t window, FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL directory) {
    const uint8_t answer = ef_export_file_f(document, window, file, directory);
    ef_export_log_write(document, file,
                        em_user_cancelled_f()                  ? EF_EXPORT_CANCELLED
                        : answer != 0 || em_error_occurred_f() ? EF_EXPORT_FAILED
                                                               : EF_EXPORT_DONE);
}

} // namespace

uint8_t ef_export_file_command_function(int16_t, intptr_t, int32_t document, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    bool animation_available = false;
    const int32_t window = ef_export_window_find(document, -1, &animation_available);
    if (window == -1) return 0;
    DT_DATA_HNDL directory = ef_export_file_options_directory_get_f(document);
    if (!directory) return 0;
    const int32_t exported_before = ef_exported_window_get_f(directory);
    ef_export_file_options_hndl_initialize(efo_export_file_options_hndl_get_f(directory), document, window);
    const int32_t remembered_format = (*efo_export_file_options_hndl_get_f(directory))->file_format;
    const bool confirmed = edc_export_file_dialog_class::do_f(document, directory, animation_available ? 1 : 0, window);
    // The dialog may have let the document go.
    if (dc_document_data_hndl_get_f(document) == nullptr) return 0;
    // Cancel puts the options back as they were, and Export Again keeps its window.
    ef_exported_window_set(directory, confirmed ? window : exported_before);
    if (!confirmed) return 0;
    dc_document_changed_set(document);
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    (*options)->frames_per_second =
        static_cast<int16_t>(dn_dance_frame_rate_get_f(document) * (*options)->inbetween_frames / 60);
    char proposed[kEfNameSize] = "";
    ef_export_file_name_propose(document, directory, remembered_format, proposed);
    const int32_t format = (*options)->file_format;
    if (!ef_export_save_dialog_wanted_f(format)) {
        // The filter chooses its own output.
        FM_FILE_IDENTIFIER_TYPE none{};
        filter_export(document, window, &none, directory);
        return 1;
    }
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!fmd_save_file_name_get_f(&file, "", proposed, format)) return 1;
    file.file_kind = -1;
    // A name equal to the proposal keeps following the document's name.
    options = efo_export_file_options_hndl_get_f(directory);
    if (std::strcmp(file.name, proposed) != 0) st_str_copy_f((*options)->file_name, file.name, kEfNameSize);
    if (efo_export_file_options_file_set_e(directory, &file)) return 1;
    if (ef_export_image_file_f(document, window, &file, directory) == EF_NO_RECORDER)
        filter_export(document, window, &file, directory);
    return 1;
}

uint8_t ef_export_file_command_function_export_again(int16_t command, intptr_t, int32_t document, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    if (!export_again_plain_text_saved) {
        cm_command_string_get_f(command, export_again_plain_text, kEfNameSize);
        export_again_plain_text_saved = true;
    }
    // Asking leaves a document that never exported as it was: it has nothing to export again.
    DT_DATA_HNDL directory = ef_export_file_options_directory_find_f(document);
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!directory ||
        (!efo_export_file_options_file_get_f(directory, &file) && !ime_image_sequence_target_get_f(directory, &file))) {
        cm_command_string_set(command, export_again_plain_text);
        return 0;
    }
    if (phase == CM_PHASE_ENABLE) {
        char format[kEfNameSize] = "";
        char text[kEfNameSize] = "";
        st_string_get_f(format, EF_STRING_EXPORT_AGAIN);
        st_nprintf_f(text, kEfNameSize, format, file.name);
        cm_command_string_set(command, text);
        return 1;
    }
    bool animation_available = false;
    // The window the last export played, while it is open.
    const int32_t window = ef_export_window_find(document, ef_exported_window_get_f(directory), &animation_available);
    if (EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory))
        ef_export_file_options_hndl_initialize(options, document, window);
    if (!animation_available || ef_export_image_file_f(document, window, &file, directory) == EF_NO_RECORDER)
        filter_export(document, window, &file, directory);
    return 1;
}

int32_t ef_export_image_file_f(int32_t document, int32_t window, FM_FILE_IDENTIFIER_TYPE* file,
                               DT_DATA_HNDL directory) {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    if (!options) return EF_NO_RECORDER;
    const int32_t format = (*options)->file_format;
    bool none = false;
    ef_export_file_class* recorder = ef_recorder_create_f(format, &none);
    if (none) return EF_NO_RECORDER;
    if (!recorder) return EF_RECORDING_FAILED;
    if (dn_dance_animate_view_window_find_f(document) != -1) {
        em_error_report_with_string_resource(EF_STRING_ALREADY_PLAYING);
        recorder->dispose();
        return EF_RECORDING_FAILED;
    }
    const uint8_t initialized = recorder->initialize(file, directory);
    recorder->document_set(document);
    if (initialized || em_error_occurred_f() || recorder->open() || em_error_occurred_f()) {
        recorder->dispose();
        return EF_RECORDING_FAILED;
    }
    vw_view_window_touch(window, nullptr);
    if (acw_animation_camera_window_class* camera = acw_camera_window_get_f(window)) {
        DT_DATA_HNDL settings = dt_data_field_hndl_get_f(directory, EF_RENDER_SETTINGS_KIND);
        if (!settings) settings = rst_render_settings_dir_get_with_elements_f(document, RST_ID_EXPORT);
        if (settings) camera->render_settings_hndl_change(settings);
    }
    // The status window opens before the playback, so that its first turns cannot play it.
    char title[kEfNameSize] = "";
    char format_name[kEfNameSize] = "";
    st_indexed_str_get_f(EDC_STRING_LIST_TITLES, kEfStatusTitleItem, title);
    flt_filter_name_get(FLT_FILTER_KIND_IMAGE_RECORDER, format, format_name, false);
    recorder->progress_open_e(title, format_name);
    options = efo_export_file_options_hndl_get_f(directory);
    const bool whole_screen = (*options)->demensions_kind == EFO_DIMENSIONS_SCREEN;
    if (em_error_occurred_f() || !dw_dance_window_animate_start_f(window, 0, nullptr, whole_screen)) {
        recorder->dispose();
        return EF_RECORDING_FAILED;
    }
    DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(window);
    if (!playing) {
        recorder->dispose();
        return EF_RECORDING_FAILED;
    }
    da_dance_animate_recorder_obj_set(playing, recorder);
    dc_document_window_titles_update_f(document);
    options = efo_export_file_options_hndl_get_f(directory);
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(playing);
    ad->timer_in_use = 0; // the step clock: one tick a recorded frame
    ad->first_frame = (*options)->start_frame;
    ad->end_frame = (*options)->end_frame + 1;
    const int32_t start = (*options)->start_frame;
    const int32_t rate = DA_TICKS_PER_MINUTE / ((*options)->inbetween_frames + 1);
    da_dance_animate_frame_set(playing, start);
    da_dance_animate_frame_rate_set(playing, rate, kEfExportTempo);
    return EF_RECORDING_STARTED;
}

void ef_export_commands_install() {
    dnc_command_rows_install(kDanceRows);
    ct_command_table_handler_set_f(EF_COMMAND_CONVERT, ef_export_file_convert_command_function);
    DND_DANCE_DOCUMENT_HOOKS hooks{};
    hooks.window_recording_f = ef_window_recording_f;
    dnd_dance_document_hooks.install(hooks);
}
