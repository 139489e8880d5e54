/*
 * Shows one job document in a panel and hosts that panel in a window of its own. A job arrives
 * through read_f or the window's create_e, and document_change_f makes it the current one, fills
 * the items from it and watches the folders it depends on. From then on idle compares the job file
 * with the state kept at the last read and reads it again when they differ; folder notices lead to
 * the same idle. The panel holds one reference to the job, which close releases, and -1 stands for
 * no job, window or watch throughout. The window takes its document id and title from the panel
 * after each idle turn.
 */
#include "file_browser/job_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/strings.h"
#include "documents/document.h"
#include "external_code_interface/job_document.h"
#include "file/file_formats.h"
#include "file_browser/file_browser_window.h"
#include "host/files/files.h"
#include "host/files/folder_watch.h"
#include "platform/standard_dialogs.h"
#include "view_framework/buttons.h"
#include "view_framework/directory_combo_box.h"
#include "view_framework/simple_controls.h"
#include "view_framework/text_view.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int32_t kJobPathSize = 257;
// Statuses 0 to 4 have a name, stored as consecutive strings from JPP_STRING_STATUS on. A new
// status needs both its string in that run and a higher count here.
constexpr int32_t kJobStatusCount = 5;
constexpr const char* kJobCancelQuestion = "Cancel or Continue Exporting?";

// The job's share of its range done, in percent: the start where no value was reported yet,
// 0 for an empty range.
int32_t job_percentage_f(int32_t start, int32_t end, int32_t value) {
    if (value == -1) value = start;
    // Also keeps the division below from dividing by zero.
    if (end == start) return 0;
    // The product is taken in 64 bits, since a span above about 21 million times 100 no longer
    // fits in 32. For a range of 10 to 60 and a value of 35 this gives 25 * 100 / 50, so 50; the
    // fraction is cut off.
    return int32_t(int64_t(value - start) * 100 / (int64_t(end) - start));
}

// Installed below as the job documents' hook, so that a job can get its window without knowing
// this class. A window that could not be made is returned as -1 and not shown.
int32_t job_window_create_f(int32_t document, int16_t kind, const char* title, const gm_2d_rect_type* rect) {
    const int32_t window = vw_view_window_create_f(kind, document, rect, 0, title);
    if (window != -1) vw_view_window_show(window);
    return window;
}

// Takes null, and leaves an item alone that is already in the wanted state, because items_setup
// runs again on each change and would otherwise show or hide items for nothing.
void job_item_visible_set(vic_view_item_class* item, bool visible) {
    if (!item || item->visable_get_f() == visible) return;
    if (visible)
        item->show();
    else
        item->hide();
}

} // namespace

// ---- the panel ----

jpp_job_preview_panel_class* jpp_job_preview_panel_class::job_preview_panel_create_f(ve_view_class* parent, int16_t id,
                                                                                     int16_t kind, int16_t top,
                                                                                     int16_t left, int16_t bottom,
                                                                                     int16_t right) {
    return fpn_panel_create_f(&jpp_job_preview_panel_class::job_preview_panel_init_e, parent, id, kind, top, left,
                              bottom, right);
}

bool jpp_job_preview_panel_class::job_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top,
                                                           int16_t left, int16_t bottom, int16_t right) {
    // With no job read, close has nothing to release and idle does nothing, so both fields are set
    // before the base class starts.
    read_ = false;
    job_ = -1;
    return file_panel_init_e(parent, id, kind, top, left, bottom, right);
}

// Returns true on failure, as the other _e methods do. The labels that never change are not kept
// in fields; the two that belong to the status and error rows are, though only the error one is
// hidden and shown later.
bool jpp_job_preview_panel_class::create_e() {
    const auto label = [this](int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right, int32_t text) {
        return txv_text_view::text_view_create_with_string_resource_f(this, id, top, left, bottom, right, text);
    };
    const auto combo = [this](int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right) {
        return dcb_directory_combo_box_class::directory_combo_box_create_f(this, id, top, left, bottom, right);
    };
    // Made in item order; the first that fails ends the creation.
    if (!(idle_item_ = txv_text_view::text_view_create_f(this, JPP_ITEM_IDLE, 0, 10, 15, 60, ""))) return true;
    idle_item_->idle_interval_set(JPP_IDLE_TICKS);
    if (!label(JPP_ITEM_OTHER_LABEL, 20, 10, 35, 60, JPP_STRING_OTHER_LABEL)) return true;
    if (!(other_ = combo(JPP_ITEM_OTHER, 20, 65, 43, 285))) return true;
    if (!(source_ = combo(JPP_ITEM_SOURCE, 20, 365, 43, 585))) return true;
    if (!label(JPP_ITEM_DESTINATION_LABEL, 48, 10, 63, 60, JPP_STRING_DESTINATION_LABEL)) return true;
    if (!(destination_ = combo(JPP_ITEM_DESTINATION, 48, 65, 71, 285))) return true;
    if (!label(JPP_ITEM_APPLICATION_LABEL, 76, 290, 91, 360, JPP_STRING_APPLICATION_LABEL)) return true;
    if (!(application_ = txv_text_view::text_view_create_f(this, JPP_ITEM_APPLICATION, 76, 365, 122, 785, "")))
        return true;
    if (!(status_label_ = label(JPP_ITEM_STATUS_LABEL, 76, 10, 91, 60, JPP_STRING_STATUS_LABEL))) return true;
    if (!(status_ = txv_text_view::text_view_create_f(this, JPP_ITEM_STATUS, 76, 65, 91, 285, ""))) return true;
    if (!(error_label_ = label(JPP_ITEM_ERROR_LABEL, 96, 10, 111, 60, JPP_STRING_ERROR_LABEL))) return true;
    if (!(error_ = txv_text_view::text_view_create_f(this, JPP_ITEM_ERROR, 96, 65, 111, 285, ""))) return true;
    if (!(progress_ = inb_indicator_bar_class::indicator_bar_create_f(this, JPP_ITEM_PROGRESS, 96, 10, 116, 205, 0, 0)))
        return true;
    char title[256] = {};
    st_string_get_f(title, JPP_STRING_CANCEL);
    if (!(cancel_ =
              btn_button_class::button_create_f(this, JPP_ITEM_CANCEL, 96, 215, 116, 285, title, BTN_KIND_PLAIN, true)))
        return true;
    // Items 10 to 13 share one row: what the status calls for is shown later.
    progress_->hide();
    cancel_->hide();
    error_->hide();
    error_label_->hide();
    return em_error_occurred_f();
}

bool jpp_job_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    // The base class goes first, because read_f takes no argument and asks the panel for its file.
    fpn_file_panel_class::open_f(file);
    if (dc_file_document_kind_get_f(file) == DC_KIND_JOB || ffr_file_format_get_f(file) == JOB_DATA_KIND)
        return read_f();
    // Another kind of file: the job shown before is let go and the panel hides, and false tells
    // the caller that the file was not taken.
    close();
    hide();
    return false;
}

void jpp_job_preview_panel_class::close() {
    // Makes a second call harmless: the reference is released once for each job taken on.
    if (!read_) return;
    read_ = false;
    // Only the panel's reference goes: the job's window and its executor keep theirs.
    document_release(job_);
    job_ = -1;
}

// What idle compares to notice a change. The id tells a file replaced by another of the same size,
// and the nanoseconds tell two saves within one second. A file that cannot be looked up gives an
// empty state, so its disappearance counts as a change too.
jpp_job_preview_panel_class::file_state jpp_job_preview_panel_class::file_state_get_f() {
    FM_FILE_IDENTIFIER_TYPE file{};
    file_identifier_get(&file);
    HF_CATALOG_INFO info;
    if (fm_file_info_get_f(&file, &info) != HF_NO_ERR) return {};
    return {info.own_id, info.data_size, info.modified, info.modified_nanoseconds};
}

bool jpp_job_preview_panel_class::read_f() {
    // Taken before the read: a report saved while it reads is read at the next look.
    const file_state before = file_state_get_f();
    FM_FILE_IDENTIFIER_TYPE file{};
    file_identifier_get(&file);
    const int32_t job = document_open_f(&file);
    document_change_f(job);
    // Replaces the state document_change_f has just taken, which could already belong to a newer
    // save than the one read. It is also set after a failed read, so the same unreadable file is
    // not tried again on every turn.
    read_state_ = before;
    if (job != -1) read_ = true;
    return true;
}

// Makes id the job shown and takes over the caller's reference to it, which close later releases.
// The job already shown changes nothing, so a caller that wants a fresh read has to call close
// first, as idle does. Errors from filling the items are dropped.
bool jpp_job_preview_panel_class::document_change_f(int32_t id) {
    if (id == -1) {
        close();
        watches_set();
    } else if (id != job_) {
        // Before job_ is overwritten, as close releases the job that job_ names.
        close();
        job_ = id;
        // The job as the file now holds it: looked at again only once the file changes.
        read_state_ = file_state_get_f();
        if (!em_error_occurred_f()) items_setup();
        read_ = true;
        watches_set();
    }
    em_error_reset();
    return true;
}

void jpp_job_preview_panel_class::watches_set() {
    // The folder of the item, -1 when it cannot be watched; made before the old watch ends, so
    // that one folder watched again keeps its notices.
    const auto folder_watch = [](int32_t& watch, const FM_FILE_IDENTIFIER_TYPE* item) {
        std::string folder;
        const int32_t made = item && hf_folder_path(item->volume_ref_num, item->directory_id, folder) == HF_NO_ERR
                                 ? hf_folder_watch_add_f(folder)
                                 : -1;
        hf_folder_watch_remove(watch);
        watch = made;
    };
    FM_FILE_IDENTIFIER_TYPE job{}, source{};
    file_identifier_get(&job);
    // Asked only with a job; one without a source needs no second watch, and passing null then
    // ends the old one.
    const bool has_source = job_ != -1 && job_job_source_file_get_f(job_, &source, 0);
    folder_watch(job_folder_watch_, job_ != -1 ? &job : nullptr);
    folder_watch(source_folder_watch_, has_source ? &source : nullptr);
    em_error_reset();
    // Idle turns are the fallback for folders that give no notices. With a source whose folder
    // could not be watched, the job folder's watch alone is not enough and idle is switched on;
    // without a job there is nothing to look at and it is switched off.
    if (job_ == -1 || (job_folder_watch_ != -1 && (!has_source || source_folder_watch_ != -1)))
        vi_view_item_idle_clear(idle_item_);
    else
        vi_view_item_idle_set(idle_item_, 0);
}

// Writes the job's present state into the items. It is run for a new job and again when the source
// goes or comes back, so each item is either set or cleared and nothing of an earlier state is
// left behind.
void jpp_job_preview_panel_class::items_setup() {
    if (job_ == -1) return;
    FM_FILE_IDENTIFIER_TYPE file{};
    char missing[kJobPathSize] = {};
    // Remembered for idle, which compares it with whether the source exists now. A job that names
    // no source counts as not missing.
    source_missing_ = false;
    if (job_job_source_file_get_f(job_, &file, 0)) {
        source_->current_file_change_f(&file);
        // The From row, the one the window shows of the source, says when it is gone.
        if (!fm_file_exists_f(&file)) {
            char format[256] = {}, name[256] = {};
            st_string_get_f(format, JPP_STRING_SOURCE_MISSING);
            fmi_file_identifier_name_get_f(&file, name, sizeof name);
            st_nprintf_f(missing, kJobPathSize, format, name);
            source_missing_ = true;
        }
    }
    em_error_reset();
    // This row has three possible contents, in order: the notice that the source is gone, the file
    // the job names, or the plain text it stores. The last two are looked at only while the source
    // is there or none is named.
    if (!missing[0] && job_job_property_file_get_f(job_, &file, JOB_FILE_OTHER, 0)) {
        other_->current_file_change_f(&file);
    } else {
        char text[kJobPathSize] = {};
        if (missing[0])
            st_str_copy_f(text, missing, kJobPathSize);
        else
            job_job_property_string_get_f(job_, JOB_PROPERTY_OTHER_TEXT, 0, text);
        // The list is emptied first, so that the text is its one row and index 0 is sure to select
        // it.
        other_->empty_list();
        other_->row_append_string_f(text);
        other_->value_set(0);
    }
    if (job_job_destination_file_get_f(job_, &file, 0)) destination_->current_file_change_f(&file);
    char path[kJobPathSize] = {};
    // Without an application the path stays empty, which clears what an earlier job left in the
    // field.
    if (job_job_execution_application_get_f(job_, &file)) fm_file_identifier_path_text_get_f(&file, path, kJobPathSize);
    application_->string_set_e(path);

    const int32_t status = job_job_status_get_f(job_);
    if (status == JOB_STARTED) {
        job_item_visible_set(cancel_, true);
        int32_t start = -1, end = -1;
        job_job_progress_range_get_f(job_, &start, &end);
        // A start of -1 means that no range was reported yet; a bar shown then would have no
        // scale.
        if (start != -1) {
            // The range and the value are passed on only when they differ from the bar's own, and
            // the range goes first because the value is measured against it.
            if (progress_->max_get_f() != end || progress_->min_get_f() != start) progress_->range_change(start, end);
            job_item_visible_set(progress_, true);
            const int32_t value = job_job_progress_value_get_f(job_);
            if (value != -1 && value != progress_->value_get_f()) progress_->value_change(value);
        }
    } else {
        job_item_visible_set(progress_, false);
        job_item_visible_set(cancel_, false);
    }
    // The error row lies where the bar and the Cancel button are. Those show only for a started
    // job and this only for a failed one, so the two never overlap.
    if (status == JOB_ERROR) {
        job_item_visible_set(error_, true);
        job_item_visible_set(error_label_, true);
        char text[kJobPathSize] = {};
        job_job_property_string_get_f(job_, JOB_PROPERTY_ERROR_TEXT, 0, text);
        error_->string_set_e(text);
    } else {
        job_item_visible_set(error_, false);
        job_item_visible_set(error_label_, false);
    }
    // A status no job report makes (a damaged file) has no name.
    if (status >= 0 && status < kJobStatusCount)
        status_->string_resource_set_e(JPP_STRING_STATUS + status);
    else
        status_->string_set_e("");
    em_error_reset();
}

// Builds the window's title in text, which must have room for 256 characters, and leaves it empty
// without a job. The state is the text of the status item, so items_setup must have run for this
// job.
void jpp_job_preview_panel_class::title_get(char* text) {
    text[0] = 0;
    if (job_ == -1) return;
    char state[256] = {};
    status_->string_get(state, sizeof state);
    int32_t start = -1, end = -1;
    job_job_progress_range_get_f(job_, &start, &end);
    // A running job with a known range shows its percentage in place of the status name: a range
    // of 0 to 200 at value 50 gives " 25%".
    if (job_job_status_get_f(job_) == JOB_STARTED && start != -1)
        std::snprintf(state, sizeof state, " %ld%s",
                      long(job_percentage_f(start, end, job_job_progress_value_get_f(job_))), "%");
    char name[256] = {};
    FM_FILE_IDENTIFIER_TYPE destination{};
    if (job_job_destination_file_get_f(job_, &destination, 0)) fmi_file_identifier_name_get_f(&destination, name, 256);
    st_nprintf_f(text, 256, " %s - %s", name, state);
    em_error_reset();
}

void jpp_job_preview_panel_class::idle() {
    fpn_file_panel_class::idle();
    // A hidden panel does no file work; the change is found on the first turn after it is shown,
    // since read_state_ still holds the old state.
    if (!visable_get_f() || !read_) return;
    if (file_state_get_f() != read_state_) {
        // Closing sets job_ to -1, without which document_change_f would pass over a read that
        // returns the same id.
        close();
        read_f();
        em_error_reset();
        // A failed read leaves read_ false, which would stop every later look. Set again here, it
        // lets the panel pick the job up once the file changes to a readable one.
        read_ = true;
        return;
    }
    // The job file unchanged, its source may still have gone or come back.
    FM_FILE_IDENTIFIER_TYPE source{};
    // True when the source's presence has flipped: it exists though it was marked missing, or is
    // gone though it was not.
    if (job_ != -1 && job_job_source_file_get_f(job_, &source, 0) && fm_file_exists_f(&source) == source_missing_)
        items_setup();
    em_error_reset();
}

void jpp_job_preview_panel_class::file_system_changed() {
    fpn_file_panel_class::file_system_changed();
    // Both asked, so that neither keeps a notice for a later turn.
    const bool job_folder = hf_folder_watch_changed_f(job_folder_watch_);
    // A notice says only that something in the folder changed; idle finds out whether it concerns
    // the job or its source.
    if (hf_folder_watch_changed_f(source_folder_watch_) || job_folder) idle();
}

// Opens the selected row's place in the file browser and selects in it the item of the row before:
// with row 2 chosen, row 2 is opened and row 1 selected. Rows that are not files, such as the
// plain text put in by items_setup, are ignored.
void jpp_job_preview_panel_class::place_show(dcb_directory_combo_box_class* combo) {
    auto* browser = fbw_file_browser_window_class::file_browser_get_f();
    const int32_t row = combo->row_selected_get_f();
    FM_FILE_IDENTIFIER_TYPE place{}, inner{};
    if (!browser || combo->row_kind_get_f(row) != DCB_ROW_FILE || !combo->file_get_f(&place, row)) return;
    browser->open_f(&place);
    if (combo->file_get_f(&inner, row - 1)) browser->file_select_f(&inner);
}

int32_t jpp_job_preview_panel_class::childs_message_f(ve_view_class* sender, int32_t, intptr_t) {
    if (sender == other_ || sender == source_ || sender == destination_) {
        place_show(static_cast<dcb_directory_combo_box_class*>(sender));
    } else if (sender == cancel_ && job_ != -1) {
        // Copied because cancelling can destroy this panel; after the call only the local id may
        // be used, and the window is looked up by it again.
        const int32_t job = job_;
        job_job_cancel_f(job);
        // The filter may have closed the job, and with it this panel's window.
        const int32_t window = vw_view_window_find_f(job, JOB_WINDOW_KIND, -2, 0);
        if (auto* w = vw_view_window_obj_get_f(window)) w->close_f(true);
    }
    return 0;
}

void jpp_job_preview_panel_class::dispose() {
    // The job is released and the watches ended while the panel is still whole; the base class
    // goes last.
    close();
    hf_folder_watch_remove(job_folder_watch_);
    hf_folder_watch_remove(source_folder_watch_);
    job_folder_watch_ = source_folder_watch_ = -1;
    fpn_file_panel_class::dispose();
}

// ---- the window ----

vwc_view_window_class* jbw_job_window_class::jbw_job_window_class_new_f() { return new jbw_job_window_class; }

bool jbw_job_window_class::create_e() {
    panel_ = jpp_job_preview_panel_class::job_preview_panel_create_f(this, 0, JPP_VIEW_KIND, 0, 0, 0, 0);
    if (em_error_occurred_f()) return true;
    // No error but no panel either: the window opens empty, which is why the other methods test
    // panel_.
    if (!panel_) return false;
    gm_2d_rect_type items{};
    panel_->childrens_bounds_get(&items);
    // The height follows the items, plus a margin of 10 below the lowest.
    size_set(JBW_WINDOW_WIDTH, int16_t(items.bottom + 10));
    FM_FILE_IDENTIFIER_TYPE file{};
    dc_document_file_identifier_get_f(document_id_get_f(), &file);
    // The file must be set before the job, because document_change_f reads the file's state and
    // watches its folder.
    panel_->file_identifier_set(&file);
    panel_->document_change_f(document_id_get_f());
    return false;
}

void jbw_job_window_class::idle() {
    // While the panel lets go of the job and reads it again, the window stands for no document:
    // a failed read frees the slot it took with every window of that id.
    document_id_set(-1);
    vwc_view_window_class::idle();
    if (!panel_) return;
    // A fresh read may have given the job another id, so the window takes the panel's instead of
    // putting its old one back.
    document_id_set(panel_->document_id_get_f());
    // A job file that could not be read leaves the title as it was.
    // Only a new title is set: setting one rebuilds the Window menu, which idle turns with
    // nothing new must not keep doing.
    char title[VW_TITLE_SIZE] = {}, shown[VW_TITLE_SIZE] = {};
    panel_->title_get(title);
    title_get(shown);
    if (title[0] && std::strncmp(title, shown, VW_TITLE_SIZE) != 0) title_set(title);
    em_error_reset();
}

// Returns false when the window stays open. The question is asked only for a job still pending or
// started, and only if ask is set; a job marked to be deleted goes together with its window.
bool jbw_job_window_class::close_f(bool ask) {
    const int32_t job = document_id_get_f();
    if (job != -1 && panel_) {
        const int32_t status = job_job_status_get_f(job);
        if (ask && (status == JOB_PENDING || status == JOB_STARTED) && di_continue_alert_do_f(kJobCancelQuestion))
            return false;
        if (job_job_delete_when_complete_get_f(job)) {
            // A job read afresh is a copy apart from its file: the job file shown goes as well.
            FM_FILE_IDENTIFIER_TYPE shown{};
            panel_->file_identifier_get(&shown);
            // The panel and the window drop the id before the job is deleted, so that neither
            // refers to it during or after the deletion. The file's identifier is taken first,
            // while the panel still has its job.
            panel_->document_id_set(-1);
            document_id_set(-1);
            job_job_delete(job);
            // The kind is checked again at this point, so that a different document now standing
            // under that name is not deleted.
            if (fm_file_exists_f(&shown) && dc_file_document_kind_get_f(&shown) == DC_KIND_JOB)
                fm_file_delete_e(&shown);
            em_error_reset();
        }
    }
    return vwc_view_window_class::close_f(ask);
}

// The file the window stands for: the exported result once the job is completed, the job file
// until then. Without a job it returns false and leaves file untouched.
bool jbw_job_window_class::file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t job = panel_ ? panel_->job_get_f() : -1;
    if (job == -1) return false;
    if (job_job_status_get_f(job) == JOB_COMPLETED)
        job_job_destination_file_get_f(job, file, 0);
    else
        panel_->file_identifier_get(file);
    return true;
}

int32_t jbw_job_window_class::childs_message_f(ve_view_class*, int32_t, intptr_t) { return 0; }

void jbw_job_window_class::dispose() {
    // The panel gives up its document id before the base class takes the window apart, and the
    // pointer is cleared so that a late call finds no panel.
    if (panel_) panel_->document_id_set(-1);
    panel_ = nullptr;
    vwc_view_window_class::dispose();
}

bool jbw_job_window_select_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    // The search starts at -2 and then goes on from the last id found, until -1 says there are no
    // more windows of this kind.
    for (int32_t id = vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, -2, 0); id != -1;
         id = vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, id, 0)) {
        auto* w = dynamic_cast<jbw_job_window_class*>(vw_view_window_obj_get_f(id));
        FM_FILE_IDENTIFIER_TYPE shown{};
        if (!w || !w->panel_get_f()) continue;
        // The panel's file, not the window's: a completed job's window stands for its destination.
        w->panel_get_f()->file_identifier_get(&shown);
        if (!fm_file_identifiers_equal(&shown, file)) continue;
        vw_view_window_select(id);
        return true;
    }
    return false;
}

// Must run before the first job window is wanted: it registers the class for its window kind and
// gives job documents the function that opens one.
void jbw_job_window_install() {
    vwt_class_function_new_install(VW_WINDOW_KIND_JOB, jbw_job_window_class::jbw_job_window_class_new_f);
    job_document_hooks.install({job_window_create_f});
}
