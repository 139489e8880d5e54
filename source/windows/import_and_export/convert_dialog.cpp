/*
 * Runs the dialog in which the user sets up a batch conversion, on top of the shared filter
 * dialog, which supplies the destination list and panel. The settings directory from
 * filter_globals_get_f is the one shared state: the handlers write each choice to it at once, and
 * item_values_set_e redraws the items from it. A message from an item goes to childs_message_f, a
 * new list row to childs_selection_changed, and both may replace the source options panel.
 * Choosers store a path only after the user has accepted one. item_values_store_f then tests that
 * the needed paths are set and exist.
 */
#include "import_and_export/convert_dialog.h"

#include <string>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/ui_types.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/export_options.h"
#include "dance_commands/paste_special_dialog.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "import_and_export/convert.h"
#include "paste_engine/paste_params.h"
#include "platform/file_choosers.h"
#include "platform/file_dialogs.h"
#include "view_framework/simple_controls.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kCvdDialogFont = 0;
constexpr int32_t kCvdLogFormat = fourcc(".log");
constexpr int32_t kCvdTextLength = 256;

// Ties a dialog item to the joint-map mode number that it stands for in the settings.
struct cvd_mode_item {
    int16_t item;
    int32_t mode;
};
// Read in both directions: item_values_set_e goes from the stored mode to the marked item,
// childs_message_f from the clicked item to the mode. The numbers don't follow the order of the
// rows, so a position must not be used as a mode: the first row stores 1, the third stores 0. Each
// of 0 to 3 occurs once, so a stored mode in that range marks exactly one item.
constexpr cvd_mode_item kCvdModes[] = {
    {CVD_ITEM_MODE_ALWAYS, 1}, {CVD_ITEM_MODE_NEW_PAIRS, 3}, {CVD_ITEM_MODE_SHIFT, 0}, {CVD_ITEM_MODE_NEVER, 2}};

std::string cvd_string(int32_t id) {
    char text[kCvdTextLength] = "";
    st_string_get_f(text, id);
    return text;
}

// The last argument is the default, so a flag that was never stored reads as 0, that is, off.
char cvd_char_get(DT_DATA_HNDL settings, int32_t variable) {
    return dtv_data_variable_char_get_f(settings, variable, 0);
}

// The value is set only after the store call has succeeded. When that fails, nothing is set here
// and the caller isn't told.
void cvd_char_set(DT_DATA_HNDL settings, int32_t variable, char value) {
    if (dtv_data_variable_store_add_f(settings, DTV_TYPE_CHAR, true))
        dtv_data_variable_char_set_f(settings, variable, value);
}

void cvd_long_set(DT_DATA_HNDL settings, int32_t variable, int32_t value) {
    if (dtv_data_variable_store_add_f(settings, DTV_TYPE_LONG, true))
        dtv_data_variable_long_set_f(settings, variable, value);
}

// Tells whether a path record is present, not whether the file is still on disk; path_check_f
// tests that.
bool cvd_path_stored_f(DT_DATA_HNDL settings, int32_t code) {
    return bool(dt_data_element_hndl_find_f(settings, DT_DATA_KIND_FILE_PATH, code));
}

} // namespace

// The initialiser's answer goes straight to modal_confirm_f, so a failed start arrives there as an
// id of -1. The unnamed number is ignored.
uint8_t cvd_convert_dialog_class::do_f(FM_FILE_IDENTIFIER_TYPE* current_file, int32_t, DT_DATA_HNDL settings) {
    auto* dialog = new cvd_convert_dialog_class;
    if (!dialog) return 0;
    return modal_confirm_f(dialog, dialog->convert_dialog_init_e(current_file, settings));
}

// current_file_ is stored before the base initialisation, so that item_values_set_e finds it if it
// is reached from there. The format lists are filled only once the window has an id and no error
// is pending.
int32_t cvd_convert_dialog_class::convert_dialog_init_e(FM_FILE_IDENTIFIER_TYPE* current_file, DT_DATA_HNDL settings) {
    current_file_ = current_file;
    char title[kCvdTextLength] = "";
    cm_command_name_get_f(EF_COMMAND_CONVERT, title);
    const int32_t id = filter_dialog_init_e(VW_WINDOW_KIND_CONVERT, DIC_STYLE_MOVABLE_MODAL, title, CVD_TEMPLATE,
                                            settings, CVD_ITEM_DESTINATION_LIST, CVD_ITEM_DESTINATION_PANEL,
                                            FDC_NO_ITEM, false, -1, current_file, 0);
    if (id == -1) return -1;
    // An id was given but an error is pending: the dialog is disposed here and the caller gets -1,
    // the same answer as for a window that was not made.
    if (em_error_occurred_f()) {
        dispose();
        return -1;
    }
    // The native format heads the list once.
    format_add(FLT_FILTER_KIND_EXPORT, EF_CONVERT_NATIVE_FORMAT);
    kind_add(FLT_FILTER_KIND_EXPORT);
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(filter_globals_get_f());
    // Selects the destination format that childs_selection_changed saved in the export options, or
    // passes 0 when there are no options.
    format_list_default_select_f(FLT_FILTER_KIND_EXPORT, options ? int32_t{(*options)->file_format} : 0);
    return id;
}

// Answers true on an error, as the other _e methods here do, while item_create_f answers true on
// success. The size is worked out after the template's items exist.
bool cvd_convert_dialog_class::create_e() {
    text_font_set(kCvdDialogFont);
    if (template_items_create_e()) return true;
    size_calc();
    return em_error_occurred_f();
}

bool cvd_convert_dialog_class::item_create_f(int16_t n) {
    // Nothing is made for this item yet. source_panel_add fills its place once a source format
    // with filter data is selected.
    if (n == CVD_ITEM_SOURCE_PANEL) return true;
    if (n != CVD_ITEM_SOURCE_LIST) return fdc_filter_dialog_class::item_create_f(n);
    source_list_ = ftl_filter_list_class::filter_list_create_from_template_f(this, n, 0, 0, 1, false, false);
    if (!source_list_) return false;
    // This row has to be appended first, because the code below selects it as row 0 when any
    // format is accepted.
    source_list_->row_append_icon_and_name(gm_icon_hndl(), cvd_string(CVD_STRING_ANY_FORMAT).c_str(), 0);
    source_list_->format_add(FLT_FILTER_KIND_EXPORT, EF_CONVERT_NATIVE_FORMAT);
    source_list_->kind_add(FLT_FILTER_KIND_ANIMATION_IMPORT);
    const int32_t format =
        dtv_data_variable_long_get_f(filter_globals_get_f(), EF_CONVERT_SOURCE_FORMAT, EF_CONVERT_ANY_FORMAT);
    if (format == EF_CONVERT_ANY_FORMAT)
        source_list_->row_selected_set(0);
    else
        source_list_->format_row_select_f(format);
    return true;
}

void cvd_convert_dialog_class::item_file_path_set(int16_t item, DT_DATA_HNDL settings, int32_t code) {
    char text[kCvdTextLength * 4] = "";
    FM_FILE_IDENTIFIER_TYPE file{};
    // The path as the system writes it, else as the record stores it.
    const int16_t errors = em_error_count_get_f();
    const bool found = fpd_file_path_directory_file_id_get_f(settings, code, &file) &&
                       fm_file_identifier_path_text_get_f(&file, text, sizeof text);
    // Puts the error count back, so that a stored path that can't be resolved doesn't leave an
    // error pending just because the dialog tried to show it. If the stored text can't be had
    // either, the item keeps the text it had.
    em_error_count_set(errors);
    if (found || fpd_file_path_directory_file_path_string_get_f(settings, code, text)) item_string_set_e(item, text);
}

// Makes the front document's file the source: path, native format, list row and shown path all
// change together, and the old format's panel goes. The caller must have checked that
// current_file_ is not null. The earlier source path is overwritten, so switching the option off
// later doesn't bring it back.
void cvd_convert_dialog_class::current_file_take() {
    DT_DATA_HNDL settings = filter_globals_get_f();
    fpd_file_path_directory_file_id_set(settings, EF_CONVERT_PATH_SOURCE, current_file_);
    cvd_long_set(settings, EF_CONVERT_SOURCE_FORMAT, EF_CONVERT_NATIVE_FORMAT);
    if (source_list_) source_list_->format_row_select_f(EF_CONVERT_NATIVE_FORMAT);
    source_panel_remove();
    item_file_path_set(CVD_ITEM_SOURCE_PATH, settings, EF_CONVERT_PATH_SOURCE);
}

// Redraws the items from the settings, and is called again after a change that shows or hides some
// of them. It isn't purely a display step: with the current-file option on, it also rewrites the
// stored source through current_file_take. Without settings it only passes on whether an error is
// pending.
bool cvd_convert_dialog_class::item_values_set_e() {
    DT_DATA_HNDL settings = filter_globals_get_f();
    if (!settings) return em_error_occurred_f();
    item_value_set_e(CVD_ITEM_CURRENT_FILE, cvd_char_get(settings, EF_CONVERT_USE_CURRENT_FILE));
    if (!current_file_) {
        // With no front document file the box is shown as off and hidden, but the stored option is
        // left alone.
        item_value_set_e(CVD_ITEM_CURRENT_FILE, 0);
        item_hide(CVD_ITEM_CURRENT_FILE);
    } else if (cvd_char_get(settings, EF_CONVERT_USE_CURRENT_FILE)) {
        current_file_take();
    }
    const bool retarget = cvd_char_get(settings, EF_CONVERT_RETARGET) != 0;
    const bool log = cvd_char_get(settings, EF_CONVERT_LOG) != 0;
    item_value_set_e(CVD_ITEM_RETARGET, retarget);
    item_value_set_e(CVD_ITEM_LOG, log);
    item_value_set_e(CVD_ITEM_RECURSE, cvd_char_get(settings, EF_CONVERT_RECURSE));
    item_value_set_e(CVD_ITEM_SAVE_MODEL, cvd_char_get(settings, EF_CONVERT_SAVE_MODEL));
    for (int16_t item :
         {CVD_ITEM_MODEL_CHOOSE, CVD_ITEM_MODEL_PATH, CVD_ITEM_SAVE_MODEL, CVD_ITEM_MODE_BORDER, CVD_ITEM_MODE_ALWAYS,
          CVD_ITEM_MODE_NEW_PAIRS, CVD_ITEM_MODE_SHIFT, CVD_ITEM_MODE_NEVER, CVD_ITEM_PASTE_PARAMETERS})
        retarget ? item_show(item) : item_hide(item);
    // Only the choose button follows the log option; the path item is shown either way.
    log ? item_show(CVD_ITEM_LOG_CHOOSE) : item_hide(CVD_ITEM_LOG_CHOOSE);
    item_show(CVD_ITEM_LOG_PATH);
    item_file_path_set(CVD_ITEM_MODEL_PATH, settings, EF_CONVERT_PATH_MODEL);
    item_file_path_set(CVD_ITEM_LOG_PATH, settings, EF_CONVERT_PATH_LOG);
    item_file_path_set(CVD_ITEM_SOURCE_PATH, settings, EF_CONVERT_PATH_SOURCE);
    item_file_path_set(CVD_ITEM_DESTINATION_PATH, settings, EF_CONVERT_PATH_DESTINATION);
    // A mode never stored counts as 0 here.
    const int32_t mode = dtv_data_variable_long_get_f(settings, EF_CONVERT_JOINT_MAP_MODE, 0);
    // A stored 3 turns CVD_ITEM_MODE_NEW_PAIRS on and the other three off; a 0 marks
    // CVD_ITEM_MODE_SHIFT.
    for (const cvd_mode_item& m : kCvdModes) item_value_set_e(m.item, mode == m.mode);
    item_value_set_e(CVD_ITEM_KEEP_STATUS_MODE, cvd_char_get(settings, EF_CONVERT_KEEP_STATUS_MODE));
    return em_error_occurred_f();
}

// Changes the settings for the item that sent the message, then updates the items affected. The
// answer is never 0: the cases here give 1, and a 0 from the base class is turned into 1.
int32_t cvd_convert_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    DT_DATA_HNDL settings = filter_globals_get_f();
    const int16_t item = sender ? static_cast<int16_t>(sender->id_get_f()) : 0;
    // Flips the stored flag instead of reading the box, so any nonzero value becomes 0 and 0
    // becomes 1.
    const auto toggle = [&](int32_t variable) { cvd_char_set(settings, variable, !cvd_char_get(settings, variable)); };
    switch (item) {
    case CVD_ITEM_SOURCE_CHOOSE:
        if (directory_choose_f(EF_CONVERT_PATH_SOURCE, CVD_STRING_SOURCE_PROMPT, true)) {
            item_file_path_set(CVD_ITEM_SOURCE_PATH, settings, EF_CONVERT_PATH_SOURCE);
            // A source picked by hand ends the current-file option. If the flag stayed on, the
            // next item_values_set_e would call current_file_take and replace the path just
            // chosen.
            cvd_char_set(settings, EF_CONVERT_USE_CURRENT_FILE, 0);
            item_value_set_e(CVD_ITEM_CURRENT_FILE, 0);
        }
        return 1;
    case CVD_ITEM_RECURSE: toggle(EF_CONVERT_RECURSE); return 1;
    case CVD_ITEM_DESTINATION_CHOOSE:
        if (directory_choose_f(EF_CONVERT_PATH_DESTINATION, CVD_STRING_DESTINATION_PROMPT, false))
            item_file_path_set(CVD_ITEM_DESTINATION_PATH, settings, EF_CONVERT_PATH_DESTINATION);
        return 1;
    case CVD_ITEM_RETARGET:
        toggle(EF_CONVERT_RETARGET);
        // Re-targeting needs a model, so switching it on without a stored one goes straight on to
        // the model chooser, as if its button had been pressed. That case also redraws the items.
        if (cvd_char_get(settings, EF_CONVERT_RETARGET) && !cvd_path_stored_f(settings, EF_CONVERT_PATH_MODEL))
            return childs_message_f(child_find_f(CVD_ITEM_MODEL_CHOOSE), message, value);
        item_values_set_e();
        return 1;
    case CVD_ITEM_MODEL_CHOOSE:
        if (animation_file_choose_f(EF_CONVERT_PATH_MODEL, CVD_STRING_MODEL_PROMPT)) {
            item_file_path_set(CVD_ITEM_MODEL_PATH, settings, EF_CONVERT_PATH_MODEL);
        } else if (!cvd_path_stored_f(settings, EF_CONVERT_PATH_MODEL)) {
            // No model was accepted and none was stored before, so re-targeting goes off again.
            // With an earlier model stored, a cancelled choice changes nothing.
            cvd_char_set(settings, EF_CONVERT_RETARGET, 0);
        }
        item_values_set_e();
        return 1;
    case CVD_ITEM_SAVE_MODEL: toggle(EF_CONVERT_SAVE_MODEL); return 1;
    case CVD_ITEM_MODE_ALWAYS:
    case CVD_ITEM_MODE_NEW_PAIRS:
    case CVD_ITEM_MODE_SHIFT:
    case CVD_ITEM_MODE_NEVER:
        for (const cvd_mode_item& m : kCvdModes)
            if (m.item == item) cvd_long_set(settings, EF_CONVERT_JOINT_MAP_MODE, m.mode);
        item_values_set_e();
        return 1;
    case CVD_ITEM_LOG:
        toggle(EF_CONVERT_LOG);
        // Works like the re-target option: switching the log on without a stored path opens the
        // log chooser, and cancelling there switches it off again.
        if (cvd_char_get(settings, EF_CONVERT_LOG) && !cvd_path_stored_f(settings, EF_CONVERT_PATH_LOG))
            return childs_message_f(child_find_f(CVD_ITEM_LOG_CHOOSE), message, value);
        item_values_set_e();
        return 1;
    case CVD_ITEM_LOG_CHOOSE:
        if (log_file_name_get_f(EF_CONVERT_PATH_LOG, CVD_STRING_LOG_PROMPT)) {
            item_file_path_set(CVD_ITEM_LOG_PATH, settings, EF_CONVERT_PATH_LOG);
        } else if (!cvd_path_stored_f(settings, EF_CONVERT_PATH_LOG)) {
            cvd_char_set(settings, EF_CONVERT_LOG, 0);
        }
        item_values_set_e();
        return 1;
    case CVD_ITEM_PASTE_PARAMETERS: paste_parameters_edit(); return 1;
    case CVD_ITEM_CURRENT_FILE:
        if (!current_file_) return 1;
        toggle(EF_CONVERT_USE_CURRENT_FILE);
        // Only switching on does more than flip the flag; switching off leaves the source path and
        // format as they are.
        if (cvd_char_get(settings, EF_CONVERT_USE_CURRENT_FILE)) current_file_take();
        return 1;
    case CVD_ITEM_KEEP_STATUS_MODE: toggle(EF_CONVERT_KEEP_STATUS_MODE); return 1;
    default: {
        const int32_t answer = fdc_filter_dialog_class::childs_message_f(sender, message, value);
        return answer == 0 ? 1 : answer;
    }
    }
}

// The destination list's format goes to the export options, where convert_dialog_init_e reads it
// for the next default. The source list's format goes to its own variable in the settings, and its
// options panel is replaced.
void cvd_convert_dialog_class::childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) {
    fdc_filter_dialog_class::childs_selection_changed(child, sender, value);
    DT_DATA_HNDL settings = filter_globals_get_f();
    if (child && child == format_list_view_get_f()) {
        if (EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(settings))
            (*options)->file_format = format_get_f();
    } else if (child && child == source_list_) {
        // The old panel has to go first: source_panel_ holds a single pointer, and
        // source_panel_add overwrites it.
        source_panel_remove();
        source_panel_add();
        const int32_t format = source_list_->format_get_f();
        // A row without a format answers 0, which is stored as '****', the value item_create_f
        // takes to mean row 0.
        cvd_long_set(settings, EF_CONVERT_SOURCE_FORMAT, format ? format : EF_CONVERT_ANY_FORMAT);
    }
}

// Leaves the place empty when the selected row has no filter data. Otherwise the row's name goes
// to the panel call along with the border item.
void cvd_convert_dialog_class::source_panel_add() {
    FTL_FILTER_DATA_HNDL filter = source_list_ ? source_list_->selected_filter_format_data_hndl_get_f() : nullptr;
    if (!filter) return;
    char name[kCvdTextLength] = "";
    source_list_->row_string_get(source_list_->row_selected_get_f(), name, sizeof name);
    source_panel_ = format_panel_add_f(filter, CVD_ITEM_SOURCE_PANEL, CVD_SOURCE_BORDER, name);
}

// The border is looked up by its id and removed on its own, even when there is no panel. Clearing
// the pointer at the end allows repeated calls: the second one finds no panel and returns.
void cvd_convert_dialog_class::source_panel_remove() {
    if (auto* border = dynamic_cast<bdv_border_view*>(child_find_f(CVD_SOURCE_BORDER))) border->remove();
    if (!source_panel_) return;
    source_panel_->clear(nullptr);
    source_panel_->touch(nullptr);
    source_panel_->dispose();
    source_panel_ = nullptr;
}

void cvd_convert_dialog_class::dispose() {
    // Goes before the base class's dispose, since the removal still looks among the dialog's child
    // views.
    source_panel_remove();
    fdc_filter_dialog_class::dispose();
}

// Stores the chosen place under the given code; on a cancel the earlier path stays. files_allowed
// is true for the source, which may be a single file, and false for the destination, which has to
// be a folder.
bool cvd_convert_dialog_class::directory_choose_f(int32_t code, int32_t prompt, bool files_allowed) {
    DT_DATA_HNDL settings = filter_globals_get_f();
    FM_FILE_IDENTIFIER_TYPE stored{}, chosen{};
    fmi_file_identifier_null_set(&stored);
    // The chooser starts where the stored place is.
    if (fpd_file_path_directory_file_id_get_f(settings, code, &stored)) fmd_default_location_set_f(&stored);
    if (!dvd_disk_or_directory_or_file_choose_f(&chosen, &stored, cvd_string(prompt).c_str(), false, true,
                                                files_allowed, false))
        return false;
    fpd_file_path_directory_file_id_set(settings, code, &chosen);
    return true;
}

// Reads the whole chosen file as a document to make sure that it holds at least one figure before
// its path is stored. The caller gets the same false for a cancel, an unreadable file and a file
// without figures. The prompt number is ignored.
bool cvd_convert_dialog_class::animation_file_choose_f(int32_t code, int32_t) {
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!fc_file_identifier_get_import_figures_f(&file, nullptr)) return false;
    const int32_t model = amf_animation_file_read_f(&file, 1, 0);
    if (model == DC_NO_DOCUMENT) return false;
    // Counted before the document is disposed, because the answer is still needed after that.
    const bool figures = dn_dancer_count_get_f(model) > 0;
    dc_document_dispose_f(model, false);
    if (!figures) {
        em_error_report_with_string("Must contain a figure");
        return false;
    }
    fpd_file_path_directory_file_id_set(filter_globals_get_f(), code, &file);
    return true;
}

// Proposes the name of the stored log file, or an empty name when none is stored. The settings
// change only when the user accepts a name.
bool cvd_convert_dialog_class::log_file_name_get_f(int32_t code, int32_t prompt) {
    DT_DATA_HNDL settings = filter_globals_get_f();
    FM_FILE_IDENTIFIER_TYPE stored{}, chosen{};
    char proposed[kCvdTextLength] = "";
    if (fpd_file_path_directory_file_id_get_f(settings, code, &stored))
        fmi_file_identifier_name_get_f(&stored, proposed, sizeof proposed);
    if (!fmd_save_file_name_get_f(&chosen, cvd_string(prompt).c_str(), proposed, kCvdLogFormat)) return false;
    fpd_file_path_directory_file_id_set(settings, code, &chosen);
    return true;
}

// Lets the user edit the paste parameters kept inside the settings. The paste dialog needs a dance
// to work on, so the mapping model is opened for it and closed afterwards; without a readable
// model no dialog appears.
void cvd_convert_dialog_class::paste_parameters_edit() {
    DT_DATA_HNDL settings = filter_globals_get_f();
    DT_DATA_HNDL parameters = dt_data_field_hndl_get_f(settings, PSP_DATA_KIND_DIRECTORY);
    if (!parameters) {
        parameters = create_paste_params_dir();
        // Once inserted, the new directory belongs to the settings and must not be disposed here.
        // Only a failed insertion leaves it to this method to release.
        if (!parameters || dt_data_element_hndl_insert_e(settings, parameters, -1)) {
            dt_data_dispose(parameters);
            return;
        }
    }
    FM_FILE_IDENTIFIER_TYPE model_file{};
    if (!fpd_file_path_directory_file_id_get_f(settings, EF_CONVERT_PATH_MODEL, &model_file)) return;
    const int32_t model = amf_animation_file_read_f(&model_file, 1, 0);
    if (model == DC_NO_DOCUMENT) return;
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    if (all) {
        // Selects all the model's figures, from 0 to its number of frames. The same document and
        // selection then serve as both source and target of the paste dialog.
        dn_dance_select_all_dancers_e(all, model, 0, dn_dance_number_of_frames_get_f(model));
        psd_paste_special_dialog_class::do_f(model, all, model, all, parameters, dc_document_data_hndl_get_f(model));
    }
    dn_dance_selection_dispose(all);
    dc_document_dispose_f(model, false);
}

// Reports two cases with different texts: no path stored under the code, or a path stored whose
// file or folder is not found. The second text is given the name and then the path, so its string
// must take them in that order.
bool cvd_convert_dialog_class::path_check_f(int32_t code, int32_t name_string) {
    DT_DATA_HNDL settings = filter_globals_get_f();
    const std::string name = cvd_string(name_string);
    char text[kCvdTextLength * 2] = "";
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!fpd_file_path_directory_file_id_get_f(settings, code, &file)) {
        st_nprintf_f(text, kCvdTextLength, cvd_string(CVD_STRING_PATH_MISSING).c_str(), name.c_str());
        di_alert_error_message(text);
        return false;
    }
    if (!dir_file_exists_f(&file)) {
        char path[kCvdTextLength] = "";
        fpd_file_path_directory_file_path_string_get_f(settings, code, path);
        st_nprintf_f(text, kCvdTextLength, cvd_string(CVD_STRING_PATH_GONE).c_str(), name.c_str(), path);
        di_alert_error_message(text);
        return false;
    }
    return true;
}

// Stores nothing, since the handlers have already written the values; it decides whether they can
// be used. The tests stop at the first failure, so the user sees one message at a time. The model
// is tested only when re-targeting is on, and the log path isn't tested here.
bool cvd_convert_dialog_class::item_values_store_f() {
    DT_DATA_HNDL settings = filter_globals_get_f();
    return path_check_f(EF_CONVERT_PATH_SOURCE, CVD_STRING_SOURCE_NAME) &&
           path_check_f(EF_CONVERT_PATH_DESTINATION, CVD_STRING_DESTINATION_NAME) &&
           (!cvd_char_get(settings, EF_CONVERT_RETARGET) || path_check_f(EF_CONVERT_PATH_MODEL, CVD_STRING_MODEL_NAME));
}
