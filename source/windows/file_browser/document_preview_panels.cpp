/*
 * Previews a browsed file in one of two ways: a palette document as its stances, or a folder or
 * file-keeping document as a list of files. Each panel has a single child view made in create_e.
 * open_f decides whether the file suits the panel; when it does not, the panel releases what it
 * held, hides itself and returns false. From a successful open until close a panel holds a
 * reference to its document, and dispose calls close before the base class's own dispose.
 */
#include "file_browser/document_preview_panels.h"

#include "core/error_manager.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "palettes/stance_view.h"
#include "skeleton/skeleton_info_file.h"
#include "view_framework/file_list_view.h"

namespace {

constexpr int32_t kFormatPaletteMenu = fourcc("STMN");
constexpr int32_t kFormatVivo = fourcc("VIVO");


} // namespace

// ---- stance palette panel ----

ppp_palette_preview_panel_class* ppp_palette_preview_panel_class::palette_preview_panel_create_f(
    ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    return fpn_panel_create_f(&ppp_palette_preview_panel_class::palette_preview_panel_init_e, parent, id, kind, top,
                              left, bottom, right);
}

bool ppp_palette_preview_panel_class::palette_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind,
                                                                   int16_t top, int16_t left, int16_t bottom,
                                                                   int16_t right) {
    document_held_ = false;
    return file_panel_init_e(parent, id, kind, top, left, bottom, right);
}

bool ppp_palette_preview_panel_class::create_e() {
    view_ = sn_stance_view_class::stance_view_create_f(this, 0, 0, 0, 0, 0, 0, -1);
    return !view_ || em_error_occurred_f();
}

// The stance view keeps the document id and the panel has just the document_held_ flag beside it,
// so close must read the id through here before it clears the view.
int32_t ppp_palette_preview_panel_class::document_id_get_f() { return view_ ? view_->document_id_get_f() : -1; }

void ppp_palette_preview_panel_class::document_id_set(int32_t document) {
    if (view_) view_->document_id_set(document);
}

// Asking for the document already shown changes nothing. Otherwise close runs before the new id is
// set, because it releases whatever id the view has at that moment. It also clears document_held_,
// so a caller handing over a reference, as open_f does, sets the flag after this call.
int32_t ppp_palette_preview_panel_class::document_change_f(int32_t document) {
    if (!view_) return 1;
    if (document == -1) {
        close();
        view_->hide();
    } else if (document != document_id_get_f()) {
        close();
        view_->document_id_set(document);
        view_->show();
        view_->draw_flag_set_f(true);
    }
    return 1;
}

bool ppp_palette_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    fpn_file_panel_class::open_f(file);
    if (fmi_file_identifier_not_real_file_f(file)) {
        em_error_reset();
        const int32_t open = dc_document_find_any_by_file_identifier_f(file);
        // With no real file behind the identifier, the document is looked up among the open ones.
        // The panel shows a duplicate, so closing the preview releases the copy and leaves the
        // found document alone.
        const int32_t copy =
            open != -1 && dc_document_kind_get_f(open) == DC_KIND_STANCE_PALETTE ? dc_document_duplicate_f(open) : -1;
        if (copy != -1) {
            document_change_f(copy);
            document_held_ = true;
            return true;
        }
        em_error_reset();
    } else if (!dir_directory_file_identifier_f(file) && dc_file_document_kind_get_f(file) == DC_KIND_STANCE_PALETTE &&
               ffr_file_format_get_f(file) != SKI_FILE_TYPE) {
        // A failed open gives -1: document_change_f then releases the previous palette and hides
        // the stance view, document_held_ ends up false, and the file still counts as taken.
        const int32_t document = document_open_f(file);
        document_change_f(document);
        document_held_ = document != -1;
        return true;
    }
    close();
    hide();
    return false;
}

void ppp_palette_preview_panel_class::close() {
    if (!document_held_) return;
    document_held_ = false;
    const int32_t document = document_id_get_f();
    if (document == -1) return;
    // The view lets go of the document before the release, so it does not refer to one that may be
    // gone.
    view_->document_id_set(-1);
    document_release(document);
}

void ppp_palette_preview_panel_class::dispose() {
    close();
    fpn_file_panel_class::dispose();
}

int32_t ppp_palette_preview_panel_class::childs_message_f(ve_view_class*, int32_t, intptr_t) { return 0; }

// ---- file list panel ----

flp_file_list_preview_panel_class* flp_file_list_preview_panel_class::file_list_preview_panel_create_f(
    ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    return fpn_panel_create_f(&flp_file_list_preview_panel_class::file_list_preview_panel_init_e, parent, id, kind, top,
                              left, bottom, right);
}

bool flp_file_list_preview_panel_class::file_list_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind,
                                                                       int16_t top, int16_t left, int16_t bottom,
                                                                       int16_t right) {
    document_ = -1;
    return file_panel_init_e(parent, id, kind, top, left, bottom, right);
}

bool flp_file_list_preview_panel_class::create_e() {
    view_ = flv_file_list_view_class::file_list_view_create_f(this, 0, 0, 0, 0, 0);
    return !view_ || em_error_occurred_f();
}

bool flp_file_list_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    fpn_file_panel_class::open_f(file);
    if (view_ && dir_directory_file_identifier_f(file)) {
        close();
        DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
        // A folder that gives no directory identifier falls through to the refusal at the end.
        if (dir_file_to_directory_identifier_f(file, &folder)) {
            view_->directory_change_f(&folder);
            return true;
        }
    } else if (view_ && !fmi_file_identifier_not_real_file_f(file)) {
        const int32_t format = ffr_file_format_get_f(file);
        const int16_t kind = dc_file_document_kind_get_f(file);
        // One match is enough, either by file format or by document kind.
        if (format == kFormatVivo || format == kFormatPaletteMenu || kind == DC_KIND_RESUME_FILE ||
            kind == DC_KIND_PALETTE_MENU) {
            const int32_t document = document_open_f(file);
            if (document != -1) {
                // The new document is opened before the old one is released. If both are the same
                // file, held once by this panel, its references go from 1 to 2 and back to 1, so
                // it stays open throughout.
                close();
                document_ = document;
                // The list gets the document's own data handle; document_ keeps that document open
                // until close.
                view_->file_path_array_display_f(dc_document_data_hndl_get_f(document));
                return true;
            }
        }
    }
    close();
    hide();
    return false;
}

void flp_file_list_preview_panel_class::close() {
    document_release(document_);
    document_ = -1;
}

void flp_file_list_preview_panel_class::dispose() {
    close();
    fpn_file_panel_class::dispose();
}

void flp_file_list_preview_panel_class::show() {
    fpn_file_panel_class::show();
    if (view_) view_->show();
}

void flp_file_list_preview_panel_class::hide() {
    if (view_) view_->hide();
    fpn_file_panel_class::hide();
}

int32_t flp_file_list_preview_panel_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    ve_view_class* parent = parent_get_f();
    if (!parent) return 0;
    // The parent receives the address of the member selected_, which the next message with a
    // selection overwrites; a parent that needs the file for longer has to copy it.
    if (visable_get_f() && sender == view_ && view_->file_selected_get_f(&selected_))
        return parent->childs_message_f(this, FLP_MESSAGE_OPEN, reinterpret_cast<intptr_t>(&selected_));
    return parent->childs_message_f(this, message, value);
}
