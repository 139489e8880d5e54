// Document preview panels: the stance palette panel shows the stances of a palette document;
// the file list panel lists a folder, or the files a palette menu or resume file keeps. Each
// opens its document without windows (a file already open is shared, one reference more) and
// releases it again in close.
#pragma once

#include <cstdint>

#include "file_browser/file_panel.h"

class flv_file_list_view_class;
class sn_stance_view_class;

constexpr int32_t FLP_MESSAGE_OPEN = fourcc("OPEN");

class ppp_palette_preview_panel_class : public fpn_file_panel_class {
public:
    // A panel with its stance view; null (disposed) after an error.
    static ppp_palette_preview_panel_class* palette_preview_panel_create_f(ve_view_class* parent, int16_t id,
                                                                           int16_t kind, int16_t top, int16_t left,
                                                                           int16_t bottom, int16_t right);
    // Clears the document-held flag and initialises the file panel. The error state.
    bool palette_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                      int16_t bottom, int16_t right);
    // The stance view filling the panel, showing nothing. The error state.
    bool create_e() override;
    // Takes an untitled open palette (as a copy) and every stance palette document but a
    // skeleton-info file, also one that fails to open (its error left on the stack).
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    // Releases a palette the panel opened or copied; the stance view then shows nothing.
    void close() override;
    int32_t document_id_get_f() override;
    // Gives the stance view the document, nothing else.
    void document_id_set(int32_t document);
    // Shows the document (-1: none, the view hidden), drawn at once; 1.
    int32_t document_change_f(int32_t document);
    sn_stance_view_class* main_view_get_f() const { return view_; }
    // Closes first.
    void dispose() override;
    // Messages of the stance view stay here; 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;

private:
    sn_stance_view_class* view_ = nullptr;
    bool document_held_ = false;
};

class flp_file_list_preview_panel_class : public fpn_file_panel_class {
public:
    static flp_file_list_preview_panel_class* file_list_preview_panel_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t kind, int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right);
    // Sets the document to -1 and initialises the file panel. The error state.
    bool file_list_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                        int16_t bottom, int16_t right);
    // The file list view filling the panel. The error state.
    bool create_e() override;
    // Takes a folder (its files listed) and a palette menu or resume file that opens (the
    // files it keeps listed); a file of those kinds that fails leaves its error on the stack.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    // Releases the document the panel opened.
    void close() override;
    // Does nothing: the list shows no text.
    void string_set(const char*) {}
    // The panel, then its children / the children, then the panel.
    void show() override;
    void hide() override;
    // A message of the list while a file is selected in it goes up as ('OPEN', the file); the
    // rest go up unchanged. The parent's answer.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    flv_file_list_view_class* file_list_view_get_f() const { return view_; }
    void dispose() override;

private:
    int32_t document_ = -1;
    flv_file_list_view_class* view_ = nullptr;
    FM_FILE_IDENTIFIER_TYPE selected_{};
};
