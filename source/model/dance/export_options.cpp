/*
 * Finds, creates and refreshes the export options kept in a document, and runs an export through
 * the filter of the chosen format. Callers first get the directory from the document, then bring
 * its options record up to date, and then read single fields or hand the directory to the export.
 * The directory also holds the path of the last target file, as a record beside the options.
 * Functions that build a record dispose of it themselves if it cannot be inserted; once inserted,
 * it belongs to its parent.
 */
#include "dance/export_options.h"

#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/window_registry_hooks.h"
#include "dance/dance.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_paths.h"

namespace {

constexpr int32_t kDirectoryHeaderSize = 84;
constexpr int32_t kDirectoryElementSize = 4;
constexpr int16_t kWindowViewItem = 0;
constexpr float kSecondsPerMinute = 60.0f;
constexpr int16_t kFramesPerSecondWithoutDocument = 30;

// In-betweens by the dance's frames per second: 3 below 10, 2 from 10, 1 from 15, 0 from 30.
int16_t default_inbetweens(float frames_per_second) {
    // The tests run upwards and a later one overrides an earlier one, so their order matters: 24
    // frames per second passes the tests for 10 and 15 but not 30, and gets 1.
    int16_t inbetweens = 3;
    if (frames_per_second >= 10.0f) inbetweens = 2;
    if (frames_per_second >= 15.0f) inbetweens = 1;
    if (frames_per_second >= 30.0f) inbetweens = 0;
    return inbetweens;
}

EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT* options_of(DT_DATA_HNDL directory) {
    // There is no null check: the directory must already hold an options record, as those from
    // directory_make_f do.
    return *efo_export_file_options_hndl_get_f(directory);
}

// The directory with its options record: a copy of old options when given, else fresh ones.
DT_DATA_HNDL directory_make_f(DT_DATA_HNDL old_options) {
    DT_DATA_HNDL directory = dt_data_create_without_template_f(EF_EXPORT_FILE_DIRECTORY_KIND, kDirectoryHeaderSize,
                                                               kDirectoryElementSize, DT_ELEMENT_KIND_DATA_HNDL);
    if (!directory) return nullptr;
    if (old_options)
        dt_data_element_insert_duplicate_e(directory, old_options, -1);
    else
        dt_data_element_add_if_not_found_f(directory, DT_DATA_KIND_EXPORT_FILE_OPTIONS);
    // The record is looked up as well, so a directory without options is never handed out;
    // options_of relies on that.
    if (em_error_occurred_f() || !efo_export_file_options_hndl_get_f(directory)) {
        dt_data_dispose(directory);
        return nullptr;
    }
    return directory;
}

} // namespace

EFO_EXPORT_FILE_OPTIONS_HNDL efo_export_file_options_hndl_get_f(DT_DATA_HNDL directory) {
    return dt_data_field_hndl_get_f(directory, DT_DATA_KIND_EXPORT_FILE_OPTIONS)
        .as<EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT>();
}

DT_DATA_HNDL ef_export_file_options_directory_get_f(int32_t document) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    if (!root) return nullptr;
    // The directory is looked for before any options in the root, so once it exists a record left
    // in the root is no longer consulted.
    if (DT_DATA_HNDL found = dt_data_field_hndl_get_f(root, EF_EXPORT_FILE_DIRECTORY_KIND)) return found;
    // Documents written before the directory existed hold their options in the root.
    DT_DATA_HNDL directory = directory_make_f(dt_data_field_hndl_get_f(root, DT_DATA_KIND_EXPORT_FILE_OPTIONS));
    if (!directory) return nullptr;
    // A true answer means the insertion failed. The directory then still belongs to this function
    // and must be disposed of here; after success the root holds it and the caller must not
    // dispose of it.
    if (dt_data_element_hndl_insert_e(root, directory, -1)) {
        dt_data_dispose(directory);
        return nullptr;
    }
    return directory;
}

DT_DATA_HNDL ef_export_file_options_directory_find_f(int32_t document) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    if (!root) return nullptr;
    if (DT_DATA_HNDL found = dt_data_field_hndl_get_f(root, EF_EXPORT_FILE_DIRECTORY_KIND)) return found;
    // This lookup can change the document: options found in the root make the call below build and
    // insert a directory.
    return dt_data_field_hndl_get_f(root, DT_DATA_KIND_EXPORT_FILE_OPTIONS)
               ? ef_export_file_options_directory_get_f(document)
               : DT_DATA_HNDL();
}

// The caller owns the result until it inserts it somewhere.
DT_DATA_HNDL ef_export_file_options_directory_create_f() { return directory_make_f(nullptr); }

void ef_export_file_options_hndl_initialize(EFO_EXPORT_FILE_OPTIONS_HNDL options, int32_t document, int32_t window) {
    if (!options) return;
    DT_DATA_HNDL record = options.as<DT_DATA_HEADER_TYPE_STRUCT>();
    // Growing may resize the record, so it happens before the lock and before a raw pointer is
    // taken. The second test accepts a record that is already large enough, whatever the first
    // call answers.
    const bool grown = dt_data_fixed_size_expand_if_needed_f(record, EF_EXPORT_FILE_OPTIONS_SIZE) ||
                       (*record)->size >= EF_EXPORT_FILE_OPTIONS_SIZE;
    const bool with_document = document != -1 && dc_document_data_hndl_get_f(document);
    // The rate is in frames per minute. The 1 used without a document is a placeholder: it gives
    // 1/60 frame per second below, hence 3 default in-betweens, before both rate fields are set to
    // 30 at the end.
    const int32_t rate = with_document ? dn_dance_frame_rate_get_f(document) : 1;
    if (!grown) return; // an older record that cannot grow keeps its fields as they are
    // o points straight into the record, which therefore stays locked until the last field is
    // written.
    dt_data_lock(record);
    EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT* o = *options;
    o->frames_per_second_float = static_cast<float>(rate) / kSecondsPerMinute;
    // The field is 0-based, so a last key frame of 120 is stored as 119.
    o->last_key_frame = with_document ? dn_dance_last_key_frame_get_f(document) - 1 : 0;
    // These are the choices a user may change, so they are set once; later calls keep them and
    // refresh only what is measured or derived.
    if (!o->initialized) {
        o->all_frames = 1;
        o->start_frame = 0;
        o->only_record_changes = 0;
        o->inbetween_frames = default_inbetweens(o->frames_per_second_float);
        o->initialized = 1;
        o->demensions_kind = EFO_DIMENSIONS_WINDOW;
        o->file_format = 0;
        DT_DATA_HNDL preferred = pf_preferences_hndl_get_f(DT_DATA_KIND_EXPORT_FILE_OPTIONS);
        // A shorter preferences record is accepted as long as it reaches past open_after_export.
        // That byte is at offset 87 and the next field at 88, so 88 bytes are enough.
        if (preferred &&
            (*preferred)->size >= static_cast<int32_t>(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, demensions_kind)))
            o->open_after_export = (*preferred.as<EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT>())->open_after_export;
    }
    // With all_frames cleared, the chosen end frame is kept.
    if (o->all_frames) o->end_frame = o->last_key_frame;
    gm_2d_rect_type view{};
    // Without a window, or when its view cannot be measured, the sizes from the previous call
    // remain.
    if (window != -1 && vwh_window_registry_hooks.get().view_item_bounds_get_f(window, kWindowViewItem, &view)) {
        o->window_height = static_cast<int16_t>(view.bottom - view.top);
        o->window_width = static_cast<int16_t>(view.right - view.left);
    }
    ps_platform_services.get().screen_size_get(&o->screen_width, &o->screen_height);
    // Follows the measuring above so that it copies fresh sizes. A custom size matches neither
    // branch and keeps its height and width.
    if (o->demensions_kind == EFO_DIMENSIONS_WINDOW) {
        o->height = o->window_height;
        o->width = o->window_width;
    } else if (o->demensions_kind == EFO_DIMENSIONS_SCREEN) {
        o->height = o->screen_height;
        o->width = o->screen_width;
    }
    if (with_document) {
        o->frames_per_second = static_cast<int16_t>(rate * o->inbetween_frames / 60);
    } else {
        o->frames_per_second = kFramesPerSecondWithoutDocument;
        o->frames_per_second_float = kFramesPerSecondWithoutDocument;
    }
    dt_data_unlock(record);
}

int32_t efo_export_file_options_start_frame_get_f(DT_DATA_HNDL directory) { return options_of(directory)->start_frame; }

int32_t efo_export_file_options_end_frame_get_f(DT_DATA_HNDL directory) { return options_of(directory)->end_frame; }

int16_t efo_export_file_options_inbetween_frames_get_f(DT_DATA_HNDL directory) {
    return options_of(directory)->inbetween_frames;
}

uint8_t efo_export_file_options_open_after_export_get_f(DT_DATA_HNDL directory) {
    return static_cast<uint8_t>(options_of(directory)->open_after_export);
}

void efo_export_file_options_open_after_export_set(DT_DATA_HNDL directory, uint8_t open) {
    options_of(directory)->open_after_export = static_cast<char>(open);
}

uint8_t efo_export_file_options_file_get_f(DT_DATA_HNDL directory, FM_FILE_IDENTIFIER_TYPE* out) {
    FP_FILE_PATH_TYPE path = dt_data_field_hndl_get_f(directory, DT_DATA_KIND_FILE_PATH);
    if (!path) return 0;
    // Filled locally and copied to out only after both checks pass, so a path that no longer leads
    // to an existing file leaves out unchanged.
    FM_FILE_IDENTIFIER_TYPE found{};
    if (fp_file_path_indentifier_get_f(path, &found) != 1 || !fm_file_exists_f(&found)) return 0;
    *out = found;
    return 1;
}

bool efo_export_file_options_file_set_e(DT_DATA_HNDL directory, const FM_FILE_IDENTIFIER_TYPE* file) {
    FP_FILE_PATH_TYPE path = dt_data_field_hndl_get_f(directory, DT_DATA_KIND_FILE_PATH);
    if (!path) {
        path = fp_file_path_create_f();
        if (!path) return true;
        // Until it is inserted, the new path belongs to this function, so a failed insertion
        // disposes of it.
        if (dt_data_element_hndl_insert_e(directory, path, -1)) {
            dt_data_dispose(path);
            return true;
        }
    }
    fp_file_path_set_e(path, file);
    return em_error_occurred_f();
}

uint8_t ef_export_file_f(int32_t document, int32_t, FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL directory) {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    const int32_t format = options ? (*options)->file_format : 0;
    FTL_FILTER_DATA_HNDL filter = flt_filter_load_f(FLT_FILTER_KIND_EXPORT, format);
    // Returns 1 with nothing reported here; the failure message below is for a filter that ran.
    if (!filter) return 1;
    const int16_t answer = cfl_call_filter_output_do_f(filter, directory, document, file);
    flt_filter_unload(FLT_FILTER_KIND_EXPORT, format);
    // Only the low byte counts: an answer of 256 is a success, 258 is failure 2. An error already
    // on the stack, a recorded user cancel included, suppresses the general message.
    if ((answer & 0xff) != 0 && !em_error_occurred_f()) ef_export_failed_report(format);
    return static_cast<uint8_t>(answer & 0xff);
}

void ef_export_failed_report(int32_t format) {
    char name[256] = "";
    ffr_file_format_name_get_f(format, name, sizeof name);
    em_error_report_with_string_resource(EF_STRING_EXPORT_FAILED, name);
}

void ef_export_log_write(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file, ef_export_outcome outcome) {
    // The path and name lookups below may record errors of their own; restoring this count at the
    // end keeps logging from changing the outcome that callers see.
    const int16_t errors = em_error_count_get_f();
    char target[1024] = "";
    if (!file || !file->name[0] || !fm_file_identifier_path_text_get_f(file, target, sizeof target))
        dc_document_name_get(document, target);
    if (outcome == EF_EXPORT_CANCELLED)
        em_log_printf("Export to %s cancelled", target);
    else if (outcome == EF_EXPORT_FAILED)
        em_log_printf("Export to %s failed", target);
    else
        em_log_printf("Exported %s", target);
    em_error_count_set(errors);
}
