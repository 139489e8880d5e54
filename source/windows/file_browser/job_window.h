// The job window (kind 41) and its job preview panel: one job document shown while the job
// runs, its files, status, progress bar with Cancel and error text. The panel reads the job
// file afresh once its folder's watch says it changed, so it follows the reports the job's
// executor saves; the window's document and title follow the panel, and closing the window
// deletes a job that asks for it.
#pragma once

#include <cstdint>

#include "file_browser/file_panel.h"
#include "view_framework/view_window.h"

class btn_button_class;
class dcb_directory_combo_box_class;
class inb_indicator_bar_class;
class txv_text_view;

constexpr int16_t JPP_VIEW_KIND = 1000;
constexpr int16_t JBW_WINDOW_WIDTH = 290;
// The panel watches the folders of the job file and of its source, and looks at them when they
// change, so the program sleeps as it does with no window open. Where a folder cannot be watched
// (it is gone, the system's watches are used up), it looks every JPP_IDLE_TICKS instead: a job
// reports at most every two seconds.
constexpr int32_t JPP_IDLE_TICKS = 30;

// Items of the panel (relative ids).
enum : int16_t {
    JPP_ITEM_IDLE = 0,
    JPP_ITEM_OTHER_LABEL = 1,
    JPP_ITEM_OTHER = 2,
    JPP_ITEM_SOURCE = 3,
    JPP_ITEM_DESTINATION_LABEL = 4,
    JPP_ITEM_DESTINATION = 5,
    JPP_ITEM_APPLICATION_LABEL = 6,
    JPP_ITEM_APPLICATION = 7,
    JPP_ITEM_STATUS_LABEL = 8,
    JPP_ITEM_STATUS = 9,
    JPP_ITEM_ERROR_LABEL = 10,
    JPP_ITEM_ERROR = 11,
    JPP_ITEM_PROGRESS = 12,
    JPP_ITEM_CANCEL = 13,
};
// Texts: the status names are 18100 + status (0 to 4); the labels follow.
enum : int32_t {
    JPP_STRING_STATUS = 18100,
    JPP_STRING_OTHER_LABEL = 18120,
    JPP_STRING_DESTINATION_LABEL = 18121,
    JPP_STRING_APPLICATION_LABEL = 18122,
    JPP_STRING_STATUS_LABEL = 18123,
    JPP_STRING_ERROR_LABEL = 18124,
    JPP_STRING_CANCEL = 18125,
    JPP_STRING_SOURCE_MISSING = 18126,
};

class jpp_job_preview_panel_class : public fpn_file_panel_class {
public:
    // A panel of that id, view kind and relative bounds with its items; null (the half-made one
    // disposed) after an error.
    static jpp_job_preview_panel_class* job_preview_panel_create_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                                   int16_t top, int16_t left, int16_t bottom,
                                                                   int16_t right);
    // No job yet, then the file panel's initialisation. The error state.
    bool job_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                  int16_t bottom, int16_t right);

    // The job document shown; -1 when none.
    int32_t job_get_f() const { return job_; }
    int32_t document_id_get_f() override { return job_; }
    // Stores the id and nothing more (-1: the panel no longer closes it).
    void document_id_set(int32_t id) { job_ = id; }
    // Reads the panel's file as a job (a document open for it shared); always true.
    bool read_f();
    // Shows another job document (-1 none); the panel closes it itself later. True.
    bool document_change_f(int32_t id);
    // Fills the items from the job.
    void items_setup();
    // " <destination> - <status>" into text (256 bytes); a running job's status is its
    // percentage. Empty without a job.
    void title_get(char* text);
    // The items, bar, Cancel and error pair hidden. The error state.
    bool create_e() override;
    // Takes a job file (document kind 8 or format 'JOB '); anything else closes and hides the
    // panel (false).
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    // Forgets the job the panel read itself.
    void close() override;
    // While shown, the job file is read afresh when it changed since it was last read, and the
    // From row follows the source file when it goes or comes back.
    void idle() override;
    // A change in a watched folder: the same look as idle's.
    void file_system_changed() override;
    // The file combos show the chosen place in the file browser; Cancel cancels the job and
    // closes its window, asking. Answers 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void dispose() override;

private:
    // What tells one state of the job file from the next: where it is, its length and when it
    // was written (a report saves a new file in its place).
    struct file_state {
        int32_t id = 0;
        int64_t size = -1;
        int64_t modified = 0;
        int32_t nanoseconds = 0;
        bool operator==(const file_state&) const = default;
    };
    int32_t job_ = -1;
    bool read_ = false;
    bool source_missing_ = false; // the From row says the source is missing
    file_state read_state_;
    // host/files/folder_watch.h: the job file's folder and its source's; -1 when not watched.
    int32_t job_folder_watch_ = -1;
    int32_t source_folder_watch_ = -1;
    inb_indicator_bar_class* progress_ = nullptr;
    btn_button_class* cancel_ = nullptr;
    txv_text_view* idle_item_ = nullptr;
    txv_text_view* application_ = nullptr;
    txv_text_view* status_ = nullptr;
    txv_text_view* status_label_ = nullptr;
    txv_text_view* error_ = nullptr;
    txv_text_view* error_label_ = nullptr;
    dcb_directory_combo_box_class* other_ = nullptr;
    dcb_directory_combo_box_class* source_ = nullptr;
    dcb_directory_combo_box_class* destination_ = nullptr;

    // The combo's chosen place opened in the file browser, the row above it selected.
    void place_show(dcb_directory_combo_box_class* combo);
    // The job file's state now; the default one when it cannot be read.
    file_state file_state_get_f();
    // Watches the folders of the job file and of the job's source (none without a job); the
    // panel has idle turns of its own only while one of them cannot be watched.
    void watches_set();
};

class jbw_job_window_class : public vwc_view_window_class {
public:
    // The window registry's constructor for kind 41.
    static vwc_view_window_class* jbw_job_window_class_new_f();
    jpp_job_preview_panel_class* panel_get_f() const { return panel_; }

    // The panel, the window 290 wide and as tall as the items; the panel shows the window's
    // document. The error state.
    bool create_e() override;
    // The panel's reading first; then the window's document and title follow the panel. Errors
    // of an unreadable job file are cleared.
    void idle() override;
    // A pending or started job asks "Cancel or Continue Exporting?" when `ask` (continuing
    // keeps the window: false); a job that asks for it is deleted with its file; then the
    // window closes.
    bool close_f(bool ask) override;
    // A completed job's destination, else the job file; false without a job.
    bool file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* file) override;
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // The panel lets go of the document without closing it, then the window goes.
    void dispose() override;

private:
    jpp_job_preview_panel_class* panel_ = nullptr;
};

// Brings forward the job window showing the job file; false when none shows it.
bool jbw_job_window_select_f(const FM_FILE_IDENTIFIER_TYPE* file);
// Installs the window class of kind 41 and the job document's window maker.
void jbw_job_window_install();
