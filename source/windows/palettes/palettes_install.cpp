/*
 * Installs the stance palette and stance edit windows and the palette-menu kind, then hooks auto
 * add and the proposed save place into the documents.
 */
#include "palettes/palettes_install.h"

#include "documents/document.h"
#include "palettes/palette_menu.h"
#include "palettes/stance_edit_window.h"
#include "palettes/stance_palette_window.h"

void pl_palettes_install() {
    sn_stance_palette_window_install();
    se_stance_edit_window_install();
    pm_palette_menu_document_kind_install();
    DC_DOCUMENT_HOOKS documents{};
    documents.palette_menu_auto_add_f = pm_palette_menu_auto_add_f;
    documents.save_place_propose = pm_palette_menu_save_place_propose;
    dc_document_hooks.install(documents);
}
