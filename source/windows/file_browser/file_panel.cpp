/*
 * Builds the chooser's child panels and decides which of them displays a given file. Creation adds
 * the panels hidden in a fixed order; opening walks the children, and the first to accept becomes
 * current_, the shared pointer that closing and the file-open bracket act on. Failures met on the
 * way are taken off the error stack and their text held back, to be displayed only if no panel
 * accepts. The preview entry point wraps that walk in a status mode that lets user input cut it
 * short. Creation must have succeeded first, since the fallback for messages needs the text panel
 * recorded at its end.
 */
#include "file_browser/file_panel.h"

#include "core/error_manager.h"
#include "core/status.h"
#include "documents/document.h"
#include "file_browser/animation_preview_panel.h"
#include "file_browser/document_preview_panels.h"
#include "file_browser/joint_map_preview_panel.h"
#include "file_browser/text_preview_panels.h"
#include "view_framework/control_view.h"

namespace {

// The chooser's panels in the order they are made and offered files, with their relative ids.
enum : int16_t {
    kChooserFileListId = 4,
    kChooserAnimationId = 0,
    kChooserPaletteId = 11,
    kChooserJointMapId = 5,
    kChooserMovieId = 1,
    // Three panels share the id 1, so an id alone does not tell them apart; the chooser walks its
    // children by index and keeps its own pointer to the text panel.
    kChooserHtmlId = 1,
    kChooserTextId = 1,
};

} // namespace

bool fpn_file_panel_class::file_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                             int16_t bottom, int16_t right) {
    return init_panel_e(parent, id, kind, top, left, bottom, right, "");
}

// Always answers false, so an override can call it just to record the file and then decide for
// itself, as the chooser does. The file must not be null.
bool fpn_file_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    file_ = *file;
    return false;
}

int32_t fpn_file_panel_class::document_open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    return dc_document_open_without_windows_f(file, FM_READ_ONLY);
}

// Counterpart of document_open_f: the -1 it returns on failure may be passed here without a check.
void fpn_file_panel_class::document_release(int32_t document) {
    if (document != -1) dc_document_dispose_f(document, false);
}

fpp_file_preview_panel_class* fpp_file_preview_panel_class::file_preview_panel_create_f(ve_view_class* parent,
                                                                                        int16_t id, int16_t,
                                                                                        int16_t top, int16_t left,
                                                                                        int16_t bottom, int16_t right) {
    return ctv_create_f<fpp_file_preview_panel_class>([&](fpp_file_preview_panel_class* chooser) {
        return chooser->file_preview_panel_init_e(parent, id, top, left, bottom, right) || em_error_occurred_f();
    });
}

bool fpp_file_preview_panel_class::file_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right) {
    // Both pointers are cleared before the base initialises, so that a value set during that call
    // would not be wiped afterwards.
    current_ = nullptr;
    text_panel_ = nullptr;
    return file_panel_init_e(parent, id, FPP_VIEW_KIND, top, left, bottom, right);
}

bool fpp_file_preview_panel_class::create_e() {
    // Each fills the chooser, hidden; the first that takes a file is shown.
    const auto made = [](fpn_file_panel_class* panel) {
        if (panel) panel->hide();
        return panel && !em_error_occurred_f();
    };
    if (!made(flp_file_list_preview_panel_class::file_list_preview_panel_create_f(this, kChooserFileListId,
                                                                                  FPN_PANEL_KIND, 0, 0, 0, 0)))
        return true;
    if (!made(app_animation_preview_panel_class::animation_preview_panel_create_with_viewing_controls_f(
            this, kChooserAnimationId, FPN_PANEL_KIND, 0, 0, 0, 0, false, true)))
        return true;
    if (!made(ppp_palette_preview_panel_class::palette_preview_panel_create_f(this, kChooserPaletteId, FPN_PANEL_KIND,
                                                                              0, 0, 0, 0)))
        return true;
    if (!made(jmp_joint_map_preview_panel_class::joint_map_preview_panel_create_f(this, kChooserJointMapId,
                                                                                  JMP_VIEW_KIND, 0, 0, 0, 0)))
        return true;
    // Without movies there is no movie panel.
    if (auto* movie = qtp_quicktime_preview_panel_class::quicktime_preview_panel_create_f(this, kChooserMovieId,
                                                                                          FPN_PANEL_KIND, 0, 0, 0, 0);
        !made(movie) && (movie || em_error_occurred_f()))
        return true;
    if (!made(hpp_html_preview_panel_class::html_preview_panel_create_f(this, kChooserHtmlId, FPN_PANEL_KIND, 0, 0, 0,
                                                                        0)))
        return true;
    auto* text =
        tpp_text_preview_panel_class::text_preview_panel_create_f(this, kChooserTextId, FPN_PANEL_KIND, 0, 0, 0, 0);
    if (!made(text)) return true;
    text->text_size_set(9);
    // Recorded only once every panel is made, so it stays null after a failed creation and open_f
    // has to test it.
    text_panel_ = text;
    return false;
}

bool fpp_file_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    fpn_file_panel_class::open_f(file);
    // Only the contents are closed; the panel stays current and visible, so if the same panel
    // takes the next file nothing is hidden or cleared in between.
    if (current_) current_->close();
    bool error_pending = false;
    char error_text[FPP_ERROR_TEXT_SIZE] = "";
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        auto* panel = dynamic_cast<fpn_file_panel_class*>(child_get_f(i));
        if (!panel) continue;
        // A click or key waiting cancels the offer between two panels.
        if (!em_error_occurred_f() && stw_status_progress_increment_e(1)) break;
        if (panel->open_f(file)) {
            if (current_ && current_ != panel) {
                clear(nullptr);
                current_->hide();
            }
            panel->show();
            current_ = panel;
            return true;
        }
        // A refusal without an error just moves on to the next panel. With one, the stack is
        // emptied so the next panel starts clean, and each failure overwrites the text: if the
        // first and third panels fail, the third's message remains, and if the fourth then
        // accepts, neither is shown.
        if (em_error_occurred_f()) {
            em_error_message_get(error_text, sizeof error_text);
            em_error_reset();
            error_pending = true;
        }
    }
    // Reached when every panel refused or input cancelled the walk; a failure noted before the
    // cancel still gets its message shown.
    if (current_) current_->hide();
    if (error_pending && text_panel_) {
        text_panel_->string_set(error_text);
        current_ = text_panel_;
        text_panel_->show();
        return true;
    }
    current_ = nullptr;
    clear(nullptr);
    return false;
}

void fpp_file_preview_panel_class::close() {
    if (!current_) return;
    current_->close();
    current_->hide();
    current_ = nullptr;
}

// The current panel is looked up anew here and in file_open_end, so if another file is opened
// between the two calls, the end may reach a panel that never had the begin.
void fpp_file_preview_panel_class::file_open_begin() {
    if (current_) current_->file_open_begin();
}

void fpp_file_preview_panel_class::file_open_end() {
    if (current_) current_->file_open_end();
}

bool fpp_file_preview_panel_class::preview_open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    // Moving quickly through a list opens nothing until the selection rests.
    if (stw_status_window_hooks.get().user_event_waiting_f()) return false;
    // Must precede open_f, whose progress call between panels is where waiting input is noticed.
    stw_status_mode_set(STW_MODE_CANCEL_ON_USER_EVENTS);
    const bool shown = open_f(file);
    if (shown) {
        show();
        // Lists laid out while the chooser was hidden take their places now that it shows.
        if (current_) current_->resize();
    }
    stw_status_mode_reset();
    return shown;
}

void fpp_file_preview_panel_class::preview_close() {
    hide();
    close();
}
