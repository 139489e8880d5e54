/*
 * Converts one dance file, or a folder of them with or without its subfolders, into a chosen
 * format and can keep a text log. The command function runs the dialog and hands its settings to
 * the run function, which prepares the log and the mapping model and starts the walk. The walk
 * picks a destination name for each file, and the single-file converter reads, re-targets if
 * asked, and writes. An ordinary failure is logged, counted and cleared so the next file gets its
 * turn, while a cancel stays pending and stops the walk. The error counter and the set of written
 * destinations are shared by the whole run, so two runs must not overlap.
 */
#include "import_and_export/convert.h"

#include <cstring>
#include <set>
#include <string>

#include "api/animation.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/status.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/export_options.h"
#include "dance_commands/clipboard_commands.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "import_and_export/builtin_export_filters.h"
#include "import_and_export/convert_dialog.h"
#include "paste_engine/paste_engine.h"
#include "paste_engine/paste_params.h"

// Set to 0 at the start of a run and raised by ef_error_log; the closing log line and the final
// message are built from it.
int32_t ef_error_count = 0;

namespace {

constexpr int32_t kConvertFileType = fourcc("TEXT");
constexpr int32_t kConvertFileCreator = fourcc("****");
constexpr int32_t kRunVariableRange = fourcc("FLRA");
constexpr int32_t kRunVariableDestination = fourcc("FLDS");
constexpr int32_t kRunVariableJob = fourcc("FLJS");
// These two go to em_error_action_set, each time followed by the name of the file concerned.
constexpr int16_t kActionSaving = 1;
constexpr int16_t kActionOpening = 2;
// Length without the terminator; the buffers are declared one longer.
constexpr int32_t kMessageLength = 255;

// The destinations written in the current run, by full path: a second source that maps onto
// one of them is an error, never written over the first.
std::set<std::string>& written_destinations() {
    // Built on the first call and kept between calls. The run function empties it before and after
    // the walk, so a later run may write the same files again.
    static std::set<std::string> written;
    return written;
}

// Falls back to the bare name when no path can be given. Errors of the lookup are dropped, so
// writing a log entry adds none. The result also serves as the key of the written destinations.
std::string path_text(const FM_FILE_IDENTIFIER_TYPE* file) {
    char text[1024] = "";
    const int16_t errors = em_error_count_get_f();
    if (!fm_file_identifier_path_text_get_f(file, text, sizeof text))
        fmi_file_identifier_name_get_f(file, text, sizeof text);
    em_error_count_set(errors);
    return text;
}

std::string name_of(const FM_FILE_IDENTIFIER_TYPE* file) {
    char name[256] = "";
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    return name;
}

// Appends the text to the log: opened, moved to its end, written, closed; the stack cleared.
void log_append(const FM_FILE_IDENTIFIER_TYPE* log_file, const std::string& text) {
    // Without a log nothing happens here, and the error stack is not cleared either; callers that
    // need it empty must reset it themselves.
    if (!log_file) return;
    const int32_t reference = fm_file_open_f(log_file, FM_READ_WRITE);
    if (reference != -1) {
        if (!fm_file_position_set_e(reference, 0, 2))
            fm_file_write_f(reference, text.data(), static_cast<int32_t>(text.size()));
        fm_file_close(reference);
    }
    // This drops errors that were pending before the call as well. A caller that still needs one
    // has to fetch its message, or save the error count, beforehand.
    em_error_reset();
}

char settings_char(DT_DATA_HNDL settings, int32_t variable) {
    // A variable that was never stored reads as 0, which means the option is off.
    return dtv_data_variable_char_get_f(settings, variable, 0);
}

// The status mode for reading and writing a file: 0 unless variable 7 says to leave it.
int32_t quiet_begin(DT_DATA_HNDL settings) {
    // The previous mode is returned in both cases, so quiet_end can be called without asking
    // whether the mode was changed. Each call needs its quiet_end, or later status output stays
    // quiet.
    const int32_t previous = stw_status_mode;
    if (!settings_char(settings, EF_CONVERT_KEEP_STATUS_MODE)) stw_status_mode_set(STW_MODE_QUIET);
    return previous;
}
void quiet_end(int32_t previous) { stw_status_mode_set(static_cast<int16_t>(previous)); }

// The source's name with its last extension replaced by the format's default one.
std::string destination_name(const FM_FILE_IDENTIFIER_TYPE* source, int32_t format) {
    // With the default extension "zvi", "walk.v2.bvh" becomes "walk.v2.zvi". The dot is added only
    // if the registered extension does not bring its own.
    char base[256] = "", extension[64] = "";
    fme_file_extension_remove(name_of(source).c_str(), base, sizeof base);
    ffr_file_format_extension_default_get_f(format, extension);
    return std::string(base) + (extension[0] == '.' ? "" : ".") + extension;
}

// True only for an existing folder, with its identifier in out. Callers use it as a plain question
// about paths that may be missing or be files, so the errors of asking are taken back.
bool folder_of(const FM_FILE_IDENTIFIER_TYPE* item, DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    const int16_t errors = em_error_count_get_f();
    const bool folder = dir_file_exists_f(item) && dir_directory_file_identifier_f(item) &&
                        dir_file_to_directory_identifier_f(item, out);
    em_error_count_set(errors);
    return folder;
}

// Whether the run takes a file of that format.
bool format_taken_f(int32_t file_format, int32_t source_format) {
    // When any format is accepted, a file must be native or have an import filter. Others are
    // passed over by the walk and do not show up as errors in the log.
    if (source_format != EF_CONVERT_ANY_FORMAT) return file_format == source_format;
    return file_format == EF_CONVERT_NATIVE_FORMAT ||
           flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_ANIMATION_IMPORT, file_format);
}

// The file's place is an error stop: the user's cancel stops the walk, anything else is dropped.
bool pending_error_stops_f() {
    if (!em_error_occurred_f()) return false;
    // Asked before the reset, so a cancel stays pending and the outer levels of the walk see it
    // too.
    if (em_user_cancelled_f()) return true;
    em_error_reset();
    return false;
}

// The 'FLZV' record of this run replaces any earlier run's, so filters find the current log.
bool run_log_record_set_e(DT_DATA_HNDL settings, const FM_FILE_IDENTIFIER_TYPE* log_file) {
    // Loops because more than one old record may be there. As in the other functions ending in _e,
    // true means failure.
    while (DT_DATA_HNDL old = dt_data_element_hndl_find_f(settings, DT_DATA_KIND_FILE_PATH, EF_CONVERT_PATH_RUN_LOG))
        dt_data_element_data_hndl_delete(settings, old);
    FP_FILE_PATH_TYPE path = fp_file_path_create_f();
    if (!path) return true;
    dt_data_id_set(path, EF_CONVERT_PATH_RUN_LOG);
    // The record is inserted only once its path is set. After a successful insert it belongs to
    // the settings; on either failure it is still ours and is disposed.
    if (fp_file_path_set_e(path, log_file) || dt_data_element_hndl_insert_e(settings, path, 0)) {
        dt_data_dispose(path);
        return true;
    }
    return false;
}

// Saves the dance as the destination through a staging folder beside it: the new file takes the
// destination's place only once whole, so an earlier file there stays as it was whatever becomes
// of the write (a failure, Cancel, a full disk, the program killed). A filter that leaves no file
// has failed. The write's errors stay on the stack.
void destination_write(int32_t dance, const FM_FILE_IDENTIFIER_TYPE* destination, int32_t format,
                       DT_DATA_HNDL settings) {
    FM_FILE_IDENTIFIER_TYPE staged{};
    // Nothing has been written at this point; the error stays for the caller to log.
    if (fm_file_staging_create_e(destination, &staged)) return;
    anm_animation_save_as_f(dance, &staged, format, settings);
    // A filter can return quietly without leaving a file. Reporting that as an error keeps the
    // next line from committing.
    if (!em_error_occurred_f() && !fm_file_exists_f(&staged)) ef_export_failed_report(format);
    if (!em_error_occurred_f()) fm_file_staging_commit_e(&staged, destination, nullptr);
    // Clearing up the staging folder may raise errors of its own; restoring the count keeps just
    // those of the write.
    const int16_t errors = em_error_count_get_f();
    fm_file_staging_dispose(&staged);
    em_error_count_set(errors);
}

} // namespace

// Writes two lines, the text with a colon and then the path, each ended by a carriage return.
// Because log_append clears the error stack, call this only when no pending error is still needed.
void ef_file_message_log(const FM_FILE_IDENTIFIER_TYPE* log_file, const FM_FILE_IDENTIFIER_TYPE* file,
                         const char* text) {
    if (!log_file) return;
    log_append(log_file, std::string(text) + ":\r" + path_text(file) + "\r");
}

void ef_error_log(const FM_FILE_IDENTIFIER_TYPE* log_file) {
    // Counted with or without a log, since the message at the end of the run gives the number.
    ++ef_error_count;
    char total[64];
    st_nprintf_f(total, sizeof total, "Total Errors: %ld ", static_cast<long>(ef_error_count));
    if (log_file) {
        char message[kMessageLength + 1] = "";
        // Fetched first, because the append empties the stack the message comes from.
        em_error_message_get(message, sizeof message);
        em_error_reset();
        log_append(log_file, std::string("***ERROR:\r") + message + "\r");
    }
    // Needed when there is no log: the walk stops at a pending error, so this failure must be
    // cleared before the next file.
    em_error_reset();
    stw_status_action_name_set_e(total);
}

// Writes the pending error with whichever files and text are given; null ones are left out. It
// does not raise ef_error_count, and without a log it leaves the error pending.
void ef_convert_error_log(const FM_FILE_IDENTIFIER_TYPE* log_file, const FM_FILE_IDENTIFIER_TYPE* source,
                          const FM_FILE_IDENTIFIER_TYPE* destination, const char* text,
                          const FM_FILE_IDENTIFIER_TYPE* other) {
    if (!log_file) return;
    char message[kMessageLength + 1] = "";
    em_error_message_get(message, sizeof message);
    std::string entry = std::string("***ERROR:\r") + message + "\r";
    if (source) entry += path_text(source) + "\r";
    if (destination) entry += path_text(destination) + "\r";
    if (text) entry += std::string(text) + "\r";
    if (other) entry += path_text(other) + "\r \r";
    log_append(log_file, entry);
}

DT_DATA_HNDL ef_convert_settings_get_f() {
    // The stored record is returned as it is; everything below runs only when there is none yet.
    if (DT_DATA_HNDL settings = pf_preferences_hndl_get_f(EF_CONVERT_SETTINGS_KIND)) return settings;
    DT_DATA_HNDL made = ef_export_file_options_directory_create_f();
    if (!made) return nullptr;
    // The record begins as an export options directory, and the new kind is what lets the lookup
    // above find it next time.
    dt_data_kind_set(made, EF_CONVERT_SETTINGS_KIND);
    DT_DATA_HNDL stored;
    // Long and char variables each need their store in the record, as the settings are read and
    // written through both.
    if (dtv_data_variable_store_add_f(made, DTV_TYPE_LONG, true) &&
        dtv_data_variable_store_add_f(made, DTV_TYPE_CHAR, true))
        stored = pf_preferences_hndl_set_e(made);
    // Released whether or not storing worked; from here on the handle given back by the
    // preferences is used.
    dt_data_dispose(made);
    if (!stored) return nullptr;
    // The paste parameters are looked for both as an element and as a field before defaults are
    // added. If the insert fails they were not taken over and are disposed here.
    if (!dt_data_element_hndl_find_f(stored, PSP_DATA_KIND_DIRECTORY, 0) &&
        !dt_data_field_hndl_get_f(stored, PSP_DATA_KIND_DIRECTORY))
        if (DT_DATA_HNDL parameters = create_paste_params_dir())
            if (dt_data_element_hndl_insert_e(stored, parameters, -1)) dt_data_dispose(parameters);
    return em_error_occurred_f() ? DT_DATA_HNDL() : stored;
}

// Puts the motion of a dance onto another model: maps the joints, duplicates the model and pastes
// the motion into that duplicate. The caller owns the returned document and must dispose it;
// DC_NO_DOCUMENT means failure or cancel, with the error pending.
int32_t ef_dance_duplicate_to_different_models_f(int32_t dance, int32_t model, DT_DATA_HNDL paste_parameters,
                                                 char joint_map_mode) {
    // Without parameters of its own the paste takes the defaults: it would paste nothing.
    DT_DATA_HNDL defaults = paste_parameters ? DT_DATA_HNDL() : create_paste_params_dir();
    // Defaults stay in a handle of their own, so the dispose at the end frees what was made here
    // and not the caller's parameters.
    if (!paste_parameters) paste_parameters = defaults;
    DT_DATA_HNDL from = dn_dance_selection_create_f(), to = dn_dance_selection_create_f();
    int32_t copy = DC_NO_DOCUMENT;
    if (from && to && paste_parameters) {
        // Both selections run from frame 0 over the full length and take in every dancer. They are
        // made on the originals but used below on the duplicates.
        dn_dance_select_all_dancers_e(from, dance, 0, dn_dance_number_of_frames_get_f(dance));
        dn_dance_select_all_dancers_e(to, model, 0, dn_dance_number_of_frames_get_f(model));
        if (!dnc_joint_maps_get_f(model, to, dance, from, joint_map_mode, paste_parameters)) {
            // No maps and no error means the user backed out. Recording it as a cancel makes the
            // whole run stop instead of counting one failed file.
            if (!em_error_occurred_f()) em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
        } else {
            copy = dc_document_duplicate_f(model);
            // The dance is duplicated only if the model was. The paste reads from this duplicate,
            // which is thrown away right after.
            const int32_t motion = copy == DC_NO_DOCUMENT ? DC_NO_DOCUMENT : dc_document_duplicate_f(dance);
            if (motion != DC_NO_DOCUMENT) {
                // A paste that moved nothing is no re-targeted dance: the model would stand still.
                if (!dep_dance_edit_paste_f(copy, to, motion, from, paste_parameters) && !em_error_occurred_f())
                    em_error_report_with_string("The motion could not be pasted onto the mapping model");
                dc_document_dispose_f(motion, false);
            }
            // An error during or after the paste would leave a half-made dance, so the copy is
            // dropped and the caller gets no document.
            if (em_error_occurred_f() && copy != DC_NO_DOCUMENT) {
                dc_document_dispose_f(copy, false);
                copy = DC_NO_DOCUMENT;
            }
        }
    }
    dn_dance_selection_dispose(from);
    dn_dance_selection_dispose(to);
    dt_data_dispose(defaults);
    return copy;
}

// Converts one file. 0 means it was not carried through because of a pending error, a cancel or a
// hidden source; 1 means it was dealt with, including failures that were logged. The callers here
// ignore the answer and look at the error stack instead.
uint8_t ef_convert_file_f(const FM_FILE_IDENTIFIER_TYPE* source, int32_t, const FM_FILE_IDENTIFIER_TYPE* destination,
                          DT_DATA_HNDL settings, const FM_FILE_IDENTIFIER_TYPE* log_file, int32_t mapping_document) {
    // As every writer: an error pending from before is the answer, never emptied to go on.
    if (em_error_occurred_f() || !fm_file_visable_get_f(source)) return 0;
    stw_status_job_type_name_set_e("Reading");
    stw_status_job_object_name_set_e(name_of(source).c_str());
    if (em_user_cancelled_f()) return 0;
    int32_t mode = quiet_begin(settings);
    ef_file_message_log(log_file, source, "\rReading");
    // The file is first tried as a document of our own, read-only and without windows. A document
    // of another kind is closed again and treated as not opened.
    int32_t dance = dc_document_open_without_windows_f(source, FM_READ_ONLY);
    if (dance != DC_NO_DOCUMENT && dc_document_kind_get_f(dance) != DC_KIND_DANCE) {
        dc_document_dispose_f(dance, false);
        dance = DC_NO_DOCUMENT;
    }
    if (dance == DC_NO_DOCUMENT) {
        // The failed attempt's errors must go before the import filters are tried, or a file they
        // read well would still be logged as an error.
        em_error_reset();
        dance = amf_animation_file_read_using_filter_f(source, 1, 0);
    }
    // Restored ahead of the cancel test, so the early return does not leave the status window
    // quiet.
    quiet_end(mode);
    if (em_user_cancelled_f()) {
        if (dance != DC_NO_DOCUMENT) dc_document_dispose_f(dance, false);
        return 0;
    }
    // Neither way gave a dance or a reason, so one is recorded here; otherwise the file would
    // vanish from the count.
    if (dance == DC_NO_DOCUMENT && !em_error_occurred_f())
        em_error_report(DC_ERROR_NOT_A_DOCUMENT, EM_MANAGER_DOCUMENT);
    // This also covers a dance that was read with an error pending: the error is logged and
    // cleared, and the dance is still written.
    if (em_error_occurred_f()) ef_error_log(log_file);
    if (dance == DC_NO_DOCUMENT) return 1;

    stw_status_job_type_name_set_e("Writing");
    stw_status_job_object_name_set_e(name_of(destination).c_str());
    if (em_user_cancelled_f()) {
        dc_document_dispose_f(dance, false);
        return 0;
    }
    ef_file_message_log(log_file, destination, "Writing");
    const std::string target = path_text(destination);
    // "walk.bvh" and "walk.fbx" in one folder both become "walk.zvi": the first is written, the
    // second is logged as an error. A file left from before the run is not in the set and is
    // replaced.
    if (!em_error_occurred_f() && written_destinations().count(target)) {
        em_error_report_with_string_resource(EF_STRING_DESTINATION_TAKEN, name_of(destination).c_str());
    } else if (!em_error_occurred_f()) {
        mode = quiet_begin(settings);
        EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(settings);
        // The format written comes from the settings, while the walk names the file from its
        // destination_format argument, so the two must agree. In both places 0 stands for the
        // native format.
        int32_t format = options ? int32_t{(*options)->file_format} : 0;
        if (format == 0) format = EF_CONVERT_NATIVE_FORMAT;
        int32_t written = dance;
        if (mapping_document != DC_NO_DOCUMENT) {
            // If the settings hold no paste parameters the handle is empty, and the function
            // called below takes defaults.
            DT_DATA_HNDL parameters = dt_data_field_hndl_get_f(settings, PSP_DATA_KIND_DIRECTORY);
            const char joint_map_mode =
                static_cast<char>(dtv_data_variable_long_get_f(settings, EF_CONVERT_JOINT_MAP_MODE, 3));
            written = ef_dance_duplicate_to_different_models_f(dance, mapping_document, parameters, joint_map_mode);
        }
        // Without a mapping model this is the dance itself. After a failed re-targeting there is
        // no document, and the pending error is logged further down.
        if (written != DC_NO_DOCUMENT) {
            destination_write(written, destination, format, settings);
            // Entered only after a successful write, so a failed one does not bar a later source
            // from the same destination.
            if (!em_error_occurred_f()) written_destinations().insert(target);
            // Only a re-targeted copy is disposed here; the dance itself is released once, at the
            // end.
            if (written != dance) dc_document_dispose_f(written, false);
        }
        quiet_end(mode);
    }
    // A cancel is neither logged nor counted. It stays on the stack, which is what ends the walk.
    if (em_error_occurred_f() && !em_user_cancelled_f()) {
        em_error_action_set(kActionSaving);
        em_error_action_object_set(name_of(destination).c_str());
        ef_error_log(log_file);
    }
    dc_document_dispose_f(dance, false);
    return 1;
}

// Handles a single file, or a folder whose structure is repeated under the destination. 0 means
// the destination folder could not be made; an error or cancel within the walk still gives 1 and
// is left on the stack.
uint8_t ef_convert_directory_files_recusive_f(const FM_FILE_IDENTIFIER_TYPE* source, int32_t source_format,
                                              const FM_FILE_IDENTIFIER_TYPE* destination, int32_t destination_format,
                                              DT_DATA_HNDL settings, uint8_t recurse, int32_t unused,
                                              const FM_FILE_IDENTIFIER_TYPE* log_file, int32_t mapping_document,
                                              const FM_FILE_IDENTIFIER_TYPE* root_destination) {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{}, target{}, root{};
    if (!folder_of(source, &folder)) {
        // One file: into the destination folder, as the destination file, or beside itself.
        FM_FILE_IDENTIFIER_TYPE out = *source;
        // The output identifier begins as a copy of the source's, so in the last case a change of
        // name is enough to place the result beside it.
        if (destination && folder_of(destination, &target))
            dir_directory_child_file_identifier_get_f(&target, destination_name(source, destination_format).c_str(),
                                                      &out);
        else if (destination && !fmi_file_identifier_not_real_file_f(destination))
            out = *destination;
        else
            fmi_file_identifier_name_set_f(&out, destination_name(source, destination_format).c_str());
        ef_convert_file_f(source, unused, &out, settings, log_file, mapping_document);
        return 1;
    }
    // Keeps a run from converting its own output. With "Dances" going into "Dances/Out", the walk
    // comes upon "Out", which is the root destination but not its own target "Dances/Out/Out", and
    // turns back. When source and destination are the same folder the second test lets it through.
    if (root_destination && folder_of(root_destination, &root) && dir_directory_equal_f(&folder, &root) &&
        !(folder_of(destination, &target) && dir_directory_equal_f(&folder, &target)))
        return 1;
    // The destination is made before the source is listed, so a subfolder without a single
    // matching file still gets an empty counterpart.
    if (!folder_of(destination, &target)) {
        if (!dir_directory_create_f(destination) || !folder_of(destination, &target)) return 0;
    }
    // The index is the listing's cursor: dir_file_next_get_f moves it on, and the loop ends when
    // there is no next item.
    for (int32_t index = 0;;) {
        FM_FILE_IDENTIFIER_TYPE item{};
        if (!dir_file_next_get_f(&folder, &index, nullptr, &item)) break;
        if (!fm_file_visable_get_f(&item)) continue;
        DIR_DIRECTORY_IDENTIFIER_TYPE sub{};
        if (folder_of(&item, &sub)) {
            if (!recurse) continue;
            FM_FILE_IDENTIFIER_TYPE sub_destination{};
            dir_directory_child_file_identifier_get_f(&target, name_of(&item).c_str(), &sub_destination);
            // Errors from working out the path are dropped here, because the converter refuses to
            // start with one pending.
            if (pending_error_stops_f()) break;
            ef_convert_directory_files_recusive_f(&item, source_format, &sub_destination, destination_format, settings,
                                                  recurse, unused, log_file, mapping_document, root_destination);
        } else {
            fm_file_identifier_file_kind_retrieve_e(&item);
            // A native dance document is of the native format whatever its name says.
            const int32_t format = dc_file_document_kind_get_f(&item) == DC_KIND_DANCE ? EF_CONVERT_NATIVE_FORMAT
                                                                                       : ffr_file_format_get_f(&item);
            if (!format_taken_f(format, source_format)) continue;
            // When converting within one folder, a file already in the wanted format would be
            // written over itself. The test also passes over results of this run that turn up in
            // the listing.
            if (dir_directory_equal_f(&folder, &target) && format == destination_format) continue;
            FM_FILE_IDENTIFIER_TYPE out{};
            dir_directory_child_file_identifier_get_f(&target, destination_name(&item, destination_format).c_str(),
                                                      &out);
            if (pending_error_stops_f()) break;
            ef_convert_file_f(&item, unused, &out, settings, log_file, mapping_document);
        }
        // The converter has cleared ordinary failures by now, so what is left is a cancel or a
        // subfolder that failed. It stays pending, and the levels above stop at this same test.
        if (em_error_occurred_f()) break;
    }
    return 1;
}

// Runs a whole conversion: sets the run's values, starts a new log, reads the mapping model, walks
// the source and reports the result. 0 means the run could not start or the walk had no
// destination folder. A null log file or mapping file turns that part off.
uint8_t ef_convert_directory_files_f(const FM_FILE_IDENTIFIER_TYPE* source, int32_t source_format,
                                     const FM_FILE_IDENTIFIER_TYPE* destination, int32_t destination_format,
                                     DT_DATA_HNDL settings, uint8_t recurse, int32_t unused,
                                     const FM_FILE_IDENTIFIER_TYPE* log_file,
                                     const FM_FILE_IDENTIFIER_TYPE* mapping_file) {
    // The store has to exist before the three values below can be set. They are written anew for
    // each run into the settings that are handed on to the save.
    dtv_data_variable_store_add_f(settings, DTV_TYPE_LONG, true);
    dtv_data_variable_long_set_f(settings, kRunVariableRange, 0);
    dtv_data_variable_long_set_f(settings, kRunVariableDestination, 1);
    dtv_data_variable_long_set_f(settings, kRunVariableJob, 1);
    if (log_file && run_log_record_set_e(settings, log_file)) return 0;
    if (destination_format == 0) destination_format = EF_CONVERT_NATIVE_FORMAT;
    ef_error_count = 0;
    written_destinations().clear();
    if (log_file) {
        // Each run begins with an empty log. A missing old one is no error, hence the reset before
        // the creation is tried.
        fm_file_delete_e(log_file);
        em_error_reset();
        if (fm_file_create_e(log_file)) {
            em_error_action_set(kActionOpening);
            em_error_action_object_set(name_of(log_file).c_str());
            return 0;
        }
        fm_file_type_and_creator_set_e(log_file, kConvertFileType, kConvertFileCreator);
        // A log without its type and creator is still usable, so a failure to set them is dropped.
        em_error_reset();
    }
    int32_t model = DC_NO_DOCUMENT;
    if (mapping_file) {
        ef_file_message_log(log_file, mapping_file, "Reading Mapping Model File");
        model = amf_animation_file_read_f(mapping_file, 1, 0);
        // A model without dancers offers nothing to map joints onto, so it is refused before any
        // file is touched.
        if (model != DC_NO_DOCUMENT && dn_dancer_count_get_f(model) == 0) {
            em_error_report_with_string("Must contain a figure");
            dc_document_dispose_f(model, false);
            model = DC_NO_DOCUMENT;
        }
        // The run ends here instead of writing files that were not re-targeted.
        if (model == DC_NO_DOCUMENT) {
            if (log_file) {
                char message[kMessageLength + 1] = "";
                em_error_message_get(message, sizeof message);
                // The append clears the stack. Setting the count back afterwards keeps the error
                // for the caller, who has to show why nothing was converted.
                const int16_t errors = em_error_count_get_f();
                em_error_reset();
                log_append(log_file, std::string("***ERROR:\r") + message + "\r");
                em_error_count_set(errors);
            }
            em_error_action_set(kActionSaving);
            em_error_action_object_set(name_of(mapping_file).c_str());
            return 0;
        }
    }
    const uint8_t answer =
        ef_convert_directory_files_recusive_f(source, source_format, destination, destination_format, settings, recurse,
                                              unused, log_file, model, destination);
    // Read straight after the walk, before the save and the resets below can change the error
    // state.
    const bool cancelled = em_user_cancelled_f();
    if (model != DC_NO_DOCUMENT) {
        // One model document serves every file of the run, so it is saved back to the mapping file
        // only after the walk, and not at all after a cancel.
        if (settings_char(settings, EF_CONVERT_SAVE_MODEL) && !cancelled)
            dc_document_save_as_file_e(model, mapping_file);
        dc_document_dispose_f(model, false);
    }
    // A cancelled run says so: the files after the cancel were not converted.
    const bool one = ef_error_count == 1;
    // Two failures give "2 Errors occurred, search file for ***ERROR", one gives "1 Error
    // occurred" with the same ending, and none gives "0 Errors occurred" alone.
    std::string end = std::string(cancelled ? "\rConversion Cancelled\r" : "\rConversion Finished\r") +
                      std::to_string(ef_error_count) + (one ? " Error occurred" : " Errors occurred");
    if (ef_error_count != 0) end += ", search file for ***ERROR";
    if (log_file) {
        // A cancel may still be pending here and must outlive the append, which clears the stack.
        const int16_t errors = em_error_count_get_f();
        em_error_reset();
        log_append(log_file, end);
        em_error_count_set(errors);
    }
    written_destinations().clear();
    {
        // The lookups for this line of the program's own log may fail, in which case the bare
        // names are used; restoring the count drops their errors.
        const int16_t errors = em_error_count_get_f();
        char from[1024] = "", to[1024] = "";
        if (!fm_file_identifier_path_text_get_f(source, from, sizeof from))
            st_str_copy_f(from, source->name, sizeof from);
        if (!fm_file_identifier_path_text_get_f(destination, to, sizeof to))
            st_str_copy_f(to, destination->name, sizeof to);
        em_log_printf(cancelled ? "Conversion of %s into %s cancelled: %ld %s" : "Converted %s into %s: %ld %s", from,
                      to, static_cast<int32_t>(ef_error_count), one ? "error" : "errors");
        em_error_count_set(errors);
    }
    // The single errors were cleared during the walk, so one summary is raised for the user. An
    // error already pending, such as a cancel, is left to speak for itself.
    if (ef_error_count != 0 && !em_error_occurred_f()) {
        const char* errors = one ? "error" : "errors";
        if (log_file)
            em_error_report_with_string("%ld %s occurred during conversion. Check %s for details",
                                        static_cast<long>(ef_error_count), errors, name_of(log_file).c_str());
        else
            em_error_report_with_string("%ld %s occurred during conversion", static_cast<long>(ef_error_count), errors);
    }
    return answer;
}

// The menu command: always enabled, and phases other than enabling and running are declined. Once
// the settings exist it answers 1, even if the dialog was cancelled or files failed; errors are
// left on the stack.
uint8_t ef_export_file_convert_command_function(int16_t, intptr_t, int32_t, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    FM_FILE_IDENTIFIER_TYPE current{};
    const int32_t front = dc_top_document_find_f(DC_KIND_DANCE);
    // The front dance's file, if it has one, is offered to the dialog as a starting point.
    const bool has_current = front != DC_NO_DOCUMENT && dc_document_file_identifier_get_f(front, &current);
    DT_DATA_HNDL settings = ef_convert_settings_get_f();
    if (!settings) return 0;
    zvo_zva_output_filter_register();
    const bool confirmed = cvd_convert_dialog_class::do_f(has_current ? &current : nullptr, 0, settings);
    // Follows the dialog directly, ahead of any return, so the registration does not outlast it.
    flt_filter_unregister(FLT_FILTER_KIND_EXPORT, EF_CONVERT_NATIVE_FORMAT);
    // The dialog may have replaced nothing but the record's contents: look it up again.
    settings = ef_convert_settings_get_f();
    if (!confirmed || !settings) return 1;
    FM_FILE_IDENTIFIER_TYPE source{}, destination{}, log{}, model{};
    fpd_file_path_directory_file_id_get_f(settings, EF_CONVERT_PATH_SOURCE, &source);
    fpd_file_path_directory_file_id_get_f(settings, EF_CONVERT_PATH_DESTINATION, &destination);
    // The log is used only if it is switched on and a path is stored; otherwise a null pointer
    // goes to the run. The mapping model below is treated in the same way.
    const bool with_log = settings_char(settings, EF_CONVERT_LOG) &&
                          fpd_file_path_directory_file_id_get_f(settings, EF_CONVERT_PATH_LOG, &log);
    const bool with_model = settings_char(settings, EF_CONVERT_RETARGET) &&
                            fpd_file_path_directory_file_id_get_f(settings, EF_CONVERT_PATH_MODEL, &model);
    const int32_t source_format =
        dtv_data_variable_long_get_f(settings, EF_CONVERT_SOURCE_FORMAT, EF_CONVERT_NATIVE_FORMAT);
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(settings);
    // Without options this is 0, which the run turns into the native format.
    const int32_t destination_format = options ? int32_t{(*options)->file_format} : 0;
    char title[256] = "";
    st_string_get_f(title, EF_STRING_CONVERT_TITLE);
    // The run goes ahead without a window if none could be opened; the flag makes sure that only
    // an opened one is ended.
    const bool window = stw_status_initialize_e(title, 1) == 0;
    ef_convert_directory_files_f(&source, source_format, &destination, destination_format, settings,
                                 static_cast<uint8_t>(settings_char(settings, EF_CONVERT_RECURSE)), -1,
                                 with_log ? &log : nullptr, with_model ? &model : nullptr);
    if (window) stw_status_end();
    return 1;
}
