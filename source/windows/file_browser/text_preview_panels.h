// The movie, HTML and text preview panels, the last of the chooser's panels: the movie panel
// plays anything the movie layer opens; the HTML panel renders HTML pages; the text panel shows
// the start of any other file as text (a file that is valid UTF-8 as such) and is where the
// chooser writes the message of the last failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file_browser/file_panel.h"

class htv_html_view_class;
class qmv_quicktime_movie_view_class;
class txv_text_view;

constexpr int32_t TPP_TEXT_LIMIT = 3000;       // bytes of a file shown
constexpr int32_t QTP_TEXT_MOVIE_MAX = 100000; // longest plain text file played as a movie

// The longest start of `text` (at most `length` bytes) that is valid UTF-8 and ends on a
// character boundary; -1 when the bytes are not UTF-8 (a character cut at the end is allowed).
int32_t tpp_utf8_prefix_length_f(const char* text, int32_t length);

class qtp_quicktime_preview_panel_class : public fpn_file_panel_class {
public:
    // Null without an error when there are no movies; else the panel, null after an error.
    static qtp_quicktime_preview_panel_class* quicktime_preview_panel_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t kind, int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right);
    // No movie view yet, then the file panel initialised. The error state.
    bool quicktime_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                        int16_t bottom, int16_t right);
    // The movie view filling the panel, with its controller, neither sized to its movies nor
    // showing dialogs. The error state.
    bool create_e() override;
    // A movie (a plain text file only up to 100000 bytes) opened and playing is taken; a movie
    // that does not open is refused without an error, for the later panels.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    void close() override;
    void dispose() override;
    qmv_quicktime_movie_view_class* movie_view_get_f() const { return view_; }

private:
    qmv_quicktime_movie_view_class* view_ = nullptr;
};

class hpp_html_preview_panel_class : public fpn_file_panel_class {
public:
    // A panel with its HTML view (none where pages cannot be shown); null after an error.
    static hpp_html_preview_panel_class* html_preview_panel_create_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                                     int16_t top, int16_t left, int16_t bottom,
                                                                     int16_t right);
    // The HTML view filling the panel. The error state.
    bool create_e() override;
    // An HTML file (format 'HTML' or extension html or htm, or type 'TEXT' by 'MSIE') shown is taken; one that cannot be
    // shown closes and hides the panel; any other file is refused as it stands.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    void close() override;
    // The panel, then its children / the children, then the panel.
    void show() override;
    void hide() override;
    htv_html_view_class* html_view_get_f() const { return view_; }

private:
    htv_html_view_class* view_ = nullptr;
};

class tpp_text_preview_panel_class : public fpn_file_panel_class {
public:
    static tpp_text_preview_panel_class* text_preview_panel_create_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                                     int16_t top, int16_t left, int16_t bottom,
                                                                     int16_t right);
    // The text view filling the panel, without a title. The error state.
    bool create_e() override;
    // Takes any file but aliases, applications, palette menus, skeleton and skeleton-info files
    // and code libraries that has a first byte to read; at most 3000 bytes show. A file that
    // cannot be read leaves the file system's error on the stack.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    // The text stays until replaced.
    void close() override {}
    // Shows a C string (Mac Roman) in place of the text.
    void string_set(const char* text);
    // The text shown into buffer (size bytes with the terminator).
    void string_get(char* buffer, int16_t size);

private:
    txv_text_view* view_ = nullptr;
};
