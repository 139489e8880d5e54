/*
 * Tries a file as a movie, as an HTML page or as plain text, with one panel for each; open_f
 * answers whether the panel took the file. The movie and HTML panels clear the errors of their own
 * format checks, so that a file they refuse can go on to another panel. The text panel reads the
 * start of the file and uses tpp_utf8_prefix_length_f to decide between converting it from UTF-8
 * and showing the bytes as they are. A panel may lack its inner view, so the methods test it
 * before use.
 */
#include "file_browser/text_preview_panels.h"

#include <string>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "file/file_formats.h"
#include "host/resources/resources.h"
#include "movies/movie_view.h"
#include "view_framework/html_view.h"
#include "view_framework/text_view.h"

namespace {

// Compared with the file's format in the text panel's open_f before the file is opened.
constexpr int32_t kTextFormatsRefused[] = {fourcc("APPL"), fourcc("STMN"), fourcc("ZVHS"), fourcc("ZVI "),
                                           fourcc("shlb")};

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte no sequence starts with.
int32_t utf8_sequence_length(unsigned char lead) {
    // 0x80 to 0xBF can only continue a sequence. 0xC0 and 0xC1 would start overlong forms (C1 BF
    // would be U+007F, which fits one byte), and leads from 0xF5 up would pass U+10FFFF.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

int32_t tpp_utf8_prefix_length_f(const char* text, int32_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int32_t i = 0;
    // With 61 E2 82 and a length of 3, the first byte counts 1; E2 then needs three bytes, 1 + 3
    // is past 3, the 82 fits, and the answer is 1. An empty text gives 0, and so does one that
    // holds nothing but a cut character.
    while (i < length) {
        const int32_t n = utf8_sequence_length(bytes[i]);
        if (n == 0) return -1;
        if (i + n > length) {
            // A character cut by the limit: its bytes so far must still fit the sequence.
            for (int32_t k = i + 1; k < length; ++k)
                if ((bytes[k] & 0xC0) != 0x80) return -1;
            return i;
        }
        // Continuation bytes are 10xxxxxx. That alone is not enough, so the second byte is tested
        // again below: E0 9F BF would be U+07FF, which fits two bytes, ED A0 80 is the surrogate
        // U+D800, and F4 90 80 80 is U+110000.
        for (int32_t k = 1; k < n; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return -1;
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((bytes[i] == 0xE0 && bytes[i + 1] < 0xA0) || (bytes[i] == 0xED && bytes[i + 1] >= 0xA0) ||
            (bytes[i] == 0xF0 && bytes[i + 1] < 0x90) || (bytes[i] == 0xF4 && bytes[i + 1] >= 0x90))
            return -1;
        i += n;
    }
    return i;
}

qtp_quicktime_preview_panel_class* qtp_quicktime_preview_panel_class::quicktime_preview_panel_create_f(
    ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    if (en_quick_time_version == 0) return nullptr;
    return fpn_panel_create_f(&qtp_quicktime_preview_panel_class::quicktime_preview_panel_init_e, parent, id, kind, top,
                              left, bottom, right);
}

bool qtp_quicktime_preview_panel_class::quicktime_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind,
                                                                       int16_t top, int16_t left, int16_t bottom,
                                                                       int16_t right) {
    view_ = nullptr;
    return file_panel_init_e(parent, id, kind, top, left, bottom, right);
}

bool qtp_quicktime_preview_panel_class::create_e() {
    view_ = qmv_quicktime_movie_view_class::quicktime_movie_view_create_f(this, 0, 0, 0, 0, 0, nullptr, true, false);
    if (view_) {
        view_->size_to_fit_movie_set(false);
        view_->display_dialogs_set(false);
    }
    // A null view without an error does not count as failure; open_f then refuses the file.
    return em_error_occurred_f();
}

bool qtp_quicktime_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    bool movie = qmv_file_is_movie_f(file);
    // Plain text of 100000 bytes is still tried as a movie, 100001 is not. If the file cannot be
    // opened here, movie stays true and movie_open_e decides.
    if (movie && ffr_file_format_get_f(file) == fourcc("TEXT")) {
        const int32_t reference = fm_file_open_f(file, FM_READ_ONLY);
        if (reference != -1) {
            movie = fm_file_length_get_f(reference) <= QTP_TEXT_MOVIE_MAX;
            fm_file_close(reference);
        }
    }
    // An error left by these checks would be taken for a failed movie further down, where
    // em_error_occurred_f is tested.
    em_error_reset();
    if (!movie) {
        if (view_) {
            view_->close();
            view_->hide();
        }
        return false;
    }
    fpn_file_panel_class::open_f(file);
    if (!view_) return false;
    if (!view_->visable_get_f()) {
        show();
        clear(nullptr);
    }
    // The view's bounds are taken before the old movie closes and again after the new one opens.
    // If the new one is smaller either way, say 160 wide after 320, both areas are cleared so that
    // no part of the old picture stays around it.
    gm_2d_rect_type before{}, after{};
    view_->bounds_get(&before);
    view_->close();
    // A movie that does not open leaves the file to the later panels, without its error.
    if (view_->movie_open_e(file) || em_error_occurred_f() || !view_->movie_get_f()) {
        em_error_reset();
        view_->close();
        view_->hide();
        return false;
    }
    view_->show();
    view_->bounds_get(&after);
    if (after.right - after.left < before.right - before.left ||
        after.bottom - after.top < before.bottom - before.top) {
        clear(&after);
        clear(&before);
    }
    view_->draw_flag_set_f(true);
    view_->animate();
    return true;
}

void qtp_quicktime_preview_panel_class::close() {
    if (view_) view_->close();
}

void qtp_quicktime_preview_panel_class::dispose() {
    close();
    fpn_file_panel_class::dispose();
}

hpp_html_preview_panel_class* hpp_html_preview_panel_class::html_preview_panel_create_f(ve_view_class* parent,
                                                                                        int16_t id, int16_t kind,
                                                                                        int16_t top, int16_t left,
                                                                                        int16_t bottom, int16_t right) {
    return fpn_panel_create_f<hpp_html_preview_panel_class>(parent, id, kind, top, left, bottom, right);
}

bool hpp_html_preview_panel_class::create_e() {
    view_ = htv_html_view_class::html_view_create_f(this, 0, 0, 0, 0, 0, nullptr, false);
    // The view may be null without an error here too; open_f then closes and hides the panel for
    // an HTML file.
    return em_error_occurred_f();
}

bool hpp_html_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    fpn_file_panel_class::open_f(file);
    int32_t type = 0, creator = 0;
    // Pages here carry no type: their extension names them.
    bool html = ffr_file_format_get_f(file) == fourcc("HTML") || fme_file_extension_equal_identifier_f(file, "html") ||
                fme_file_extension_equal_identifier_f(file, "htm");
    // Type and creator are asked for when format and extension have not settled it. The call
    // answers true on error, so they are compared after a success.
    if (!html && !fm_file_type_and_creator_get_e(file, &type, &creator))
        html = type == fourcc("TEXT") && creator == fourcc("MSIE");
    // Clears what the checks left, before the page is opened; an error from opening the page is
    // not cleared.
    em_error_reset();
    if (!html) return false;
    if (view_ && view_->open_f(file)) {
        show();
        return true;
    }
    close();
    hide();
    return false;
}

void hpp_html_preview_panel_class::close() {
    if (view_) view_->close();
}

void hpp_html_preview_panel_class::show() {
    fpn_file_panel_class::show();
    if (view_) view_->show();
}

void hpp_html_preview_panel_class::hide() {
    if (view_) view_->hide();
    fpn_file_panel_class::hide();
}

tpp_text_preview_panel_class* tpp_text_preview_panel_class::text_preview_panel_create_f(ve_view_class* parent,
                                                                                        int16_t id, int16_t kind,
                                                                                        int16_t top, int16_t left,
                                                                                        int16_t bottom, int16_t right) {
    return fpn_panel_create_f<tpp_text_preview_panel_class>(parent, id, kind, top, left, bottom, right);
}

bool tpp_text_preview_panel_class::create_e() {
    view_ = txv_text_view::text_view_create_non_control_f(this, 0, 0, 0, 0, 0, "");
    // Unlike the other two panels, this one fails without its view, even when no error is set.
    return !view_ || em_error_occurred_f();
}

bool tpp_text_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    fpn_file_panel_class::open_f(file);
    bool taken = false;
    const int32_t format = ffr_file_format_get_f(file);
    // Aliases and refused formats are settled before the file is opened, so they leave no open
    // reference behind.
    bool refused = fm_file_is_alias_get_f(file);
    for (int32_t f : kTextFormatsRefused) refused = refused || format == f;
    if (!refused && view_) {
        const int32_t reference = fm_file_open_f(file, FM_READ_ONLY);
        if (reference != -1) {
            char buffer[TPP_TEXT_LIMIT];
            const int32_t length = fm_file_length_get_f(reference);
            // An empty file gives 0 here, is not read and so is not taken.
            const int32_t wanted = length < TPP_TEXT_LIMIT ? length : TPP_TEXT_LIMIT;
            const int32_t read = wanted > 0 ? fm_file_read_f(reference, buffer, wanted) : 0;
            // Errors are not cleared in this method, so one still pending from before also refuses
            // the file.
            if (read > 0 && !em_error_occurred_f()) {
                const int32_t utf8 = tpp_utf8_prefix_length_f(buffer, read);
                // A full 3000 bytes whose last byte starts a two-byte character give 2999, and the
                // cut byte is dropped. -1 means the bytes are not UTF-8, and 0 that nothing whole
                // was found; both show the bytes unconverted. The buffer has no terminator, so
                // lengths are passed along.
                if (utf8 > 0) {
                    const std::string text = hr_utf8_to_mac_roman(std::string(buffer, size_t(utf8)));
                    view_->text_set_e(text.data(), int32_t(text.size()));
                } else {
                    view_->text_set_e(buffer, read);
                }
                taken = true;
            }
            fm_file_close(reference);
        }
    }
    if (!taken) {
        // close() does nothing in this panel, so a refused file hides the panel but leaves the
        // earlier text in the view.
        close();
        hide();
    }
    return taken;
}

void tpp_text_preview_panel_class::string_set(const char* text) {
    if (view_) view_->string_set_e(text);
}

void tpp_text_preview_panel_class::string_get(char* buffer, int16_t size) {
    // Gives the caller an empty string when there is no view; buffer must have room for at least
    // one byte.
    buffer[0] = 0;
    if (view_) view_->string_get(buffer, size);
}
