// File panels: a panel that shows one file. The base fixes the protocol every preview panel
// answers (offer a file, close what is shown, step aside while the host opens the file for real,
// tell the document held); the chooser offers each file to its seven panels in a fixed order and
// shows the first that takes it, or the message of the last failure in its text panel.
#pragma once

#include <cstdint>

#include "core/error_manager.h"
#include "view_framework/control_view.h"
#include "view_framework/panel.h"
#include "file/file_manager.h"

class tpp_text_preview_panel_class;

constexpr int16_t FPP_VIEW_KIND = 12;
constexpr int16_t FPN_PANEL_KIND = 30;
constexpr int16_t FPP_ERROR_TEXT_SIZE = 256;

class fpn_file_panel_class : public pnl_panel_class {
public:
    // A plain panel of that view kind and relative bounds, without a template. The error state.
    bool file_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom,
                           int16_t right);
    // The last file offered (or stored) into out.
    void file_identifier_get(FM_FILE_IDENTIFIER_TYPE* out) const { *out = file_; }
    // Stores a copy of the file without offering it.
    void file_identifier_set(const FM_FILE_IDENTIFIER_TYPE* file) { file_ = *file; }

    // ---- virtual operations added, in slot order ----
    // Offers a file; true when the panel now shows it. The base stores the identifier: false.
    virtual bool open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Gives up what the panel shows.
    virtual void close() = 0;
    // Around the host's real opening of the shown file (or a command run on it); nothing here.
    virtual void file_open_begin() {}
    virtual void file_open_end() {}
    // The document the panel holds open; -1 here.
    virtual int32_t document_id_get_f() { return -1; }

protected:
    // Opens the file as a document without windows (an open one gains a reference); -1 with
    // the error on the stack when it cannot.
    static int32_t document_open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Drops the panel's reference to a document it opened or duplicated; no window of it is
    // touched, and it goes away with its last reference. Nothing for -1.
    static void document_release(int32_t document);

private:
    FM_FILE_IDENTIFIER_TYPE file_{};
};

// A new panel of class P initialised by its init operation; null (the half-made panel
// disposed) after an error.
template <class P>
P* fpn_panel_create_f(bool (P::*init)(ve_view_class*, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t),
                      ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom,
                      int16_t right) {
    return ctv_create_f<P>(
        [&](P* panel) { return (panel->*init)(parent, id, kind, top, left, bottom, right) || em_error_occurred_f(); });
}

// The same for a panel that needs no initialisation beyond the file panel's.
template <class P>
P* fpn_panel_create_f(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom,
                      int16_t right) {
    return fpn_panel_create_f<P>(&P::file_panel_init_e, parent, id, kind, top, left, bottom, right);
}

class fpp_file_preview_panel_class : public fpn_file_panel_class {
public:
    // A chooser (always view kind 12; `kind` is not read) with its preview panels; null (the
    // half-made chooser disposed) after an error.
    static fpp_file_preview_panel_class* file_preview_panel_create_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                                     int16_t top, int16_t left, int16_t bottom,
                                                                     int16_t right);
    // Forgets the current and text panels and initialises the chooser as a file panel of view
    // kind 12. The error state.
    bool file_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                   int16_t right);
    // Shows the file when the selection rests: false at once (nothing changed) while a click or
    // key waits; otherwise offers it with waiting events cancelling, the chooser shown when
    // taken. Answers open_f's answer.
    bool preview_open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Hides the chooser, then closes what it shows.
    void preview_close();
    // The panel shown now; null when none.
    fpn_file_panel_class* current_panel_get_f() const { return current_; }
    tpp_text_preview_panel_class* text_panel_get_f() const { return text_panel_; }

    // The preview panels, each filling the chooser, hidden. The error state.
    bool create_e() override;
    // Offers the file to each panel in order; the first to take it is shown. When none takes it
    // but one failed, the last failure's message shows in the text panel (true, the error
    // stack reset); otherwise the chooser is cleared (false).
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    // Closes, hides and forgets the panel shown.
    void close() override;
    // Passed on to the panel shown.
    void file_open_begin() override;
    void file_open_end() override;

private:
    fpn_file_panel_class* current_ = nullptr;
    tpp_text_preview_panel_class* text_panel_ = nullptr;
};
