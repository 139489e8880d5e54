/*
 * Runs a modal window for looking through a tree of typed records. Two records matter: the root,
 * which the tree view, the idle check and the copy button use, and the shown record, which the
 * display view holds and the text items describe. Buttons and combo boxes arrive in
 * childs_message_f, which calls data_hndl_set to change both or shown_record_set to change only
 * the left half. Both end in item_values_set_e, which refills the texts and the element list. The
 * unit scale is a global shared by nested browsers, so it is saved and restored around them.
 */
#include "data_browser/data_browser.h"

#include <cstring>

#include "core/error_manager.h"
#include "core/strings.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "external_code_interface/filter_registry.h"
#include "host/events/events.h"
#include "host/resources/resources.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kBarWidth = 16;
constexpr const char* kSlotUnused = "Unused";
constexpr const char* kStatusGood = "good";
constexpr const char* kStatusBad = "bad";
constexpr const char* kDataBad = "Data bad";

// Lengths in units are shown scaled as the record draws them: a dancer by its height and its
// skeleton's unitize factor, a skeleton by its factor, anything else as stored.
float unit_scale_of(DT_DATA_HNDL record) {
    // The record is read without a check, so the caller validates it first, as data_hndl_set does.
    const int32_t kind = dt_data_kind_get_f(record);
    if (kind == DT_DATA_KIND_DANCER)
        return dr_dancer_scale_get_f(record) * sk_skeleton_unitize_scale_factor_get_f(dr_dancer_skeleton_get_f(record));
    if (kind == DT_DATA_KIND_SKELETON) return sk_skeleton_unitize_scale_factor_get_f(record);
    return 1.0f;
}

// The first dancer selected in the front dance window of the top document; null when none.
DT_DATA_HNDL selected_dancer_get_f() {
    const int32_t document = dc_top_document_find_layer_f(-1, VW_LAYER_DOCUMENT);
    if (document < 0) return nullptr;
    const int32_t window = vw_view_window_find_layer_f(document, -1, -2, 1, VW_LAYER_DOCUMENT);
    if (window < 0) return nullptr;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) == 0) return nullptr;
    return dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
}

// Descriptor texts may be null, and some of them are formatted with %s.
const char* browser_text(const char* text) { return text ? text : ""; }

} // namespace

// Typed handles ----------------------------------------------------------------------------------

uint64_t dtbw_hex_value_get_f(const char* text) {
    uint64_t value = 0;
    // "1F" gives 1 * 16 + 15 = 31. "0x1F" gives 31 as well, because the x counts as a leading 0
    // digit, but a trailing space multiplies by 16 and gives 496. Past 16 digits the earliest ones
    // are shifted out of the 64 bits. Null text gives 0.
    for (int32_t i = 0; text && text[i] && i < DTBW_HANDLE_TEXT_MAX; ++i) {
        const char c = text[i];
        const uint64_t digit = c >= '0' && c <= '9'   ? uint64_t(c - '0')
                               : c >= 'a' && c <= 'f' ? uint64_t(c - 'a' + 10)
                               : c >= 'A' && c <= 'F' ? uint64_t(c - 'A' + 10)
                                                      : 0;
        value = value * 16 + digit;
    }
    return value;
}

bool dtbw_view_init_f(ltv_list_view_class* view, ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                      int16_t bottom, int16_t right, int16_t columns) {
    // On failure the view is already disposed, so a caller that gets false must not use it again.
    if (view->init_view_item_e(parent, id, DTBW_VIEW_KIND, top, left, bottom, right, 0, nullptr)) {
        view->dispose();
        return false;
    }
    gm_2d_rect_type b{};
    view->bounds_get(&b);
    view->cell_height_set(DTDV_ROW_HEIGHT);
    // The division drops the remainder: 200 pixels in 3 columns make cells 66 wide and leave 2
    // pixels over.
    view->cell_width_set(int16_t((b.right - b.left) / columns));
    view->text_size_set(DTBW_TEXT_SIZE);
    return true;
}

DT_DATA_HNDL dtbw_typed_record_find_f(const char* text) {
    const uint64_t value = dtbw_hex_value_get_f(text);
    // The upper limit matters where pointers are narrower than 64 bits: the cast below would
    // otherwise cut the value down to a different address.
    if (value == 0 || (value & 1) != 0 || value > UINTPTR_MAX) return nullptr;
    const DT_DATA_HNDL record(hm_handle_at_master_pointer_f(uintptr_t(value)));
    return dt_data_hndl_validate_f(record, nullptr) ? record : DT_DATA_HNDL();
}

// Opening ----------------------------------------------------------------------------------------

dtbw_data_browser_window_class* dtbw_data_browser_window_class::create_f(DT_DATA_HNDL record) {
    auto* browser = new dtbw_data_browser_window_class;
    char title[256];
    vw_view_window_kind_name_get_f(VW_WINDOW_KIND_DATA_BROWSER, title);
    if (browser->dialog_dialog_from_template_init_e(VW_WINDOW_KIND_DATA_BROWSER, DIC_STYLE_MOVABLE_MODAL, title,
                                                    DTBW_TEMPLATE) == -1)
        return nullptr;
    browser->data_hndl_set(record);
    // data_hndl_set returns nothing, so a failure while filling the items shows up only as a
    // reported error.
    if (em_error_occurred_f()) {
        browser->dispose();
        return nullptr;
    }
    return browser;
}

uint8_t dtbw_data_browser_window_class::do_f(DT_DATA_HNDL record) {
    dtbw_data_browser_window_class* browser = create_f(record);
    if (!browser) return false;
    return browser->modal_run_f() == DIC_ITEM_OK;
}

void dtbw_data_browser_open(DT_DATA_HNDL record) { dtbw_data_browser_window_class::do_f(record); }

bool dtbw_data_browser_window_class::create_e() {
    text_size_set(DTBW_TEXT_SIZE);
    // True means an error in this method. The base call comes first because the code below needs
    // the template's items and the rectangle of item 27.
    if (dft_dialog_from_template_class::create_e()) return true;
    item_string_set_e(DTBW_ITEM_HANDLE_FIELD, "");
    gm_2d_rect_type d{};
    if (!template_item_bounds_get_f(DTBW_ITEM_DISPLAY, &d)) {
        em_error_report(HR_RESOURCE_NOT_FOUND_ERR, EM_MANAGER_PLATFORM);
        return true;
    }
    // The split is half of the right coordinate, not the middle of the rectangle. With left 10 and
    // right 610, middle is 305: the display view spans 10 to 289 and its bar 289 to 305, the tree
    // 305 to 594 and its vertical bar 594 to 610. The tree's horizontal bar lies below the
    // rectangle.
    const int16_t middle = int16_t(d.right / 2);
    display_view_ = dtdv_data_display_view_class::create_data_display_view_f(this, DTBW_ITEM_DISPLAY, d.top, d.left,
                                                                             d.bottom, int16_t(middle - kBarWidth));
    if (!display_view_ ||
        display_view_->scroll_initialize_e(DTBW_ITEM_DISPLAY_BAR, VIC_AXIS_VERTICAL, d.top, int16_t(middle - kBarWidth),
                                           d.bottom, middle, 0, 10000, 0, display_view_->cell_height_get_f()))
        return true;
    tree_view_ = dthv_data_hierarchical_view_class::create_data_hierarchical_view_f(
        this, DTBW_ITEM_TREE, d.top, middle, d.bottom, int16_t(d.right - kBarWidth));
    if (!tree_view_) return true;
    // Replaces the cell size the view was created with. This has to precede the scroll bars, which
    // are given the cell height and width.
    tree_view_->cell_width_set(DTBW_TREE_CELL_WIDTH);
    tree_view_->cell_height_set(DTBW_TREE_CELL_HEIGHT);
    if (tree_view_->scroll_initialize_e(DTBW_ITEM_TREE_VERTICAL_BAR, VIC_AXIS_VERTICAL, d.top,
                                        int16_t(d.right - kBarWidth), d.bottom, d.right, 0, 30000, 0,
                                        tree_view_->cell_height_get_f()) ||
        tree_view_->scroll_initialize_e(DTBW_ITEM_TREE_HORIZONTAL_BAR, VIC_AXIS_HORIZONTAL, d.bottom, middle,
                                        int16_t(d.bottom + kBarWidth), int16_t(d.right - kBarWidth), 0, 10000, 0,
                                        tree_view_->cell_width_get_f()))
        return true;
    data_hndl_set(nullptr);
    size_calc();
    return em_error_occurred_f();
}

bool dtbw_data_browser_window_class::item_create_f(int16_t n) {
    switch (n) {
    case DTBW_ITEM_DOCUMENTS: {
        cmb_combo_box_class* slots = cmb_combo_box_class::combo_box_create_from_template_f(this, n);
        if (!slots) return false;
        // Unused slots get a row too, so that the row number equals the slot number;
        // childs_message_f passes the chosen row straight on as a document. The names are read
        // once, when the item is made.
        for (int32_t slot = 0; slot < DC_DOCUMENT_COUNT; ++slot) {
            char row[256] = "", name[256] = "";
            if (dc_document_hndl_get_f(slot)) {
                dc_document_name_get(slot, name);
                st_nprintf_f(row, sizeof row, "%ld %s", slot, name);
            }
            slots->row_append_string_f(row[0] ? row : kSlotUnused);
        }
        return true;
    }
    case DTBW_ITEM_ELEMENTS:
        element_box_ = cmb_combo_box_class::combo_box_create_from_template_f(this, n);
        return element_box_ != nullptr;
    case DTBW_ITEM_DISPLAY: return true; // its rectangle holds the views create_e makes
    default: return dft_dialog_from_template_class::item_create_f(n);
    }
}

void dtbw_data_browser_window_class::dispose() {
    // The copies belong to this window, and the list holding them is a member, so they are
    // released before the base class disposes the window.
    for (DT_DATA_HNDL copy : copies_) dt_data_dispose(copy);
    copies_.clear();
    dft_dialog_from_template_class::dispose();
}

// The root and the shown record --------------------------------------------------------------------

void dtbw_data_browser_window_class::data_hndl_set(DT_DATA_HNDL record) {
    root_record_ = record;
    if (display_view_) display_view_->data_hndl_set(record);
    if (tree_view_) tree_view_->data_hndl_set(record);
    // A null or dead record leaves the previous scale in place. The touch at the end comes after
    // this, so the window is redrawn with the new scale.
    if (dt_data_hndl_validate_f(record, nullptr)) dttr_unit_scale = unit_scale_of(record);
    item_values_set_e();
    touch(nullptr);
}

void dtbw_data_browser_window_class::shown_record_set(DT_DATA_HNDL record) {
    if (!display_view_) return;
    // The root and the unit scale stay as they are, so the tree on the right and the idle check
    // are unaffected.
    display_view_->data_hndl_set(record);
    item_values_set_e();
}

void dtbw_data_browser_window_class::text_item_set(int16_t id, const char* text) {
    item_string_set_e(id, text);
    // Redrawn whole: a text made empty would otherwise leave the old one standing.
    if (ve_view_class* item = child_find_f(id)) item->touch(nullptr);
}

bool dtbw_data_browser_window_class::item_values_set_e() {
    const DT_DATA_HNDL shown = display_view_ ? display_view_->data_hndl_get_f() : DT_DATA_HNDL();
    // With no live record to show, the items keep their previous texts and element rows.
    if (!dt_data_hndl_validate_f(shown, nullptr)) return em_error_occurred_f();
    char text[256];
    const void* handle = hm_handle_master_pointer_get_f(shown.number());
    text_item_set(DTBW_ITEM_HANDLE, st_nprintf_f(text, sizeof text, "%p", handle));
    text_item_set(DTBW_ITEM_BLOCK, st_nprintf_f(text, sizeof text, "%p", static_cast<const void*>(*shown)));
    const int32_t kind = dt_data_kind_get_f(shown);
    text_item_set(DTBW_ITEM_KIND_NUMBER, st_nprintf_f(text, sizeof text, "%ld", kind));
    char code[5];
    fourcc_text(kind, code);
    text_item_set(DTBW_ITEM_KIND_CHARS, st_nprintf_f(text, sizeof text, "%.4s", code));
    // The field gets the master pointer's address, the same form typed_record_get_f reads back, so
    // the typed-handle button finds this record again.
    text_item_set(DTBW_ITEM_HANDLE_FIELD, st_nprintf_f(text, sizeof text, "%p", handle));
    // Null for a kind without a declaration; the four texts below are then emptied so that none
    // remain from the previous record.
    const dtd_kind_entry_type* descriptor = dttr_data_declaration_kind_table_find_f(shown);
    text_item_set(DTBW_ITEM_TYPE_NAME, descriptor ? browser_text(descriptor->type_name) : "");
    text_item_set(DTBW_ITEM_KIND_NAME, descriptor ? browser_text(descriptor->kind_constant_name) : "");
    text_item_set(DTBW_ITEM_DECLARED_NAME, descriptor ? browser_text(descriptor->declared_type_name) : "");
    text_item_set(DTBW_ITEM_HEADER, descriptor ? browser_text(descriptor->header_path) : "");
    element_rows_fill(shown);
    return em_error_occurred_f();
}

void dtbw_data_browser_window_class::element_rows_fill(DT_DATA_HNDL record) {
    if (!element_box_) return;
    // The box and element_rows_ are emptied and filled together, since a row number in one is the
    // index into the other.
    element_box_->empty_list();
    element_rows_.clear();
    if (dt_data_element_kind_get_f(record) != DT_ELEMENT_KIND_DATA_HNDL) return;
    for (int32_t i = 0; i < dt_data_element_count_get_f(record); ++i) {
        const DT_DATA_HNDL element = dt_data_element_hndl_get_f(record, i);
        // Skipped elements make row and element numbers differ. If element 1 of 3 is null,
        // element_rows_ holds 0 and 2, and choosing row 1 opens element 2.
        if (!dt_data_hndl_validate_f(element, nullptr)) continue;
        char row[256];
        if (const dtd_kind_entry_type* descriptor = dttr_data_declaration_kind_table_find_f(element))
            st_nprintf_f(row, sizeof row, "%ld %s Id-%ld", i, browser_text(descriptor->kind_constant_name),
                         dt_data_id_get_f(element));
        else
            st_nprintf_f(row, sizeof row, "%ld Id-%ld", i, dt_data_id_get_f(element));
        element_box_->row_append_string_f(row);
        element_rows_.push_back(i);
    }
}

// Items --------------------------------------------------------------------------------------------

void dtbw_data_browser_window_class::status_show(bool good) {
    char now[16];
    item_string_get(DTBW_ITEM_STATUS, now, sizeof now);
    const char* text = good ? kStatusGood : kStatusBad;
    // Idle time calls this repeatedly, so the item is set and redrawn only when its text changes.
    if (std::strcmp(now, text) != 0) text_item_set(DTBW_ITEM_STATUS, text);
}

void dtbw_data_browser_window_class::idle() {
    dft_dialog_from_template_class::idle();
    if (!idle_verify_ || !root_record_) return;
    if (dt_data_verify_f(root_record_, DTBW_VERIFY_NAME)) {
        status_show(true);
        return;
    }
    status_show(false);
    em_error_report_with_string(kDataBad);
    // Without this the same error would be reported at every idle call. Choosing another tree does
    // not switch checking on again; item 28 does.
    idle_verify_ = false;
}

DT_DATA_HNDL dtbw_data_browser_window_class::typed_record_get_f() {
    char text[DTBW_HANDLE_TEXT_MAX + 1];
    item_string_get(DTBW_ITEM_HANDLE_FIELD, text, sizeof text);
    return dtbw_typed_record_find_f(text);
}

int32_t dtbw_data_browser_window_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (!sender) return 0;
    switch (sender->id_get_f()) {
    // The tree view sends the clicked record's handle number as the message.
    case DTBW_ITEM_TREE: shown_record_set(DT_DATA_HNDL(uint32_t(message))); return 0;
    case DTBW_ITEM_FRONT_DOCUMENT: {
        const int32_t document = dc_top_document_find_layer_f(-1, VW_LAYER_DOCUMENT);
        if (document >= 0) data_hndl_set(dc_document_data_hndl_get_f(document));
        return 0;
    }
    case DTBW_ITEM_SELECTED_DANCER:
        if (DT_DATA_HNDL dancer = selected_dancer_get_f()) data_hndl_set(dancer);
        return 0;
    case DTBW_ITEM_HUMAN_SKELETON:
        if (DT_DATA_HNDL human = hms_human_skeleton_get_f()) data_hndl_set(human);
        return 0;
    case DTBW_ITEM_COPY:
        if (root_record_) {
            if (DT_DATA_HNDL copy = dt_data_duplicate_f(root_record_)) {
                // Recorded before it is shown, so dispose releases it even after another root is
                // chosen.
                copies_.push_back(copy);
                data_hndl_set(copy);
            }
        }
        return 0;
    case DTBW_ITEM_OPEN_ANOTHER: {
        // The nested browser sets the unit scale for its own roots; this one's comes back after.
        const float scale = dttr_unit_scale;
        // Opens on the shown record rather than the root. do_f returns only after the nested modal
        // run ends, so the scale can be put back on the next line.
        do_f(display_view_ ? display_view_->data_hndl_get_f() : DT_DATA_HNDL());
        dttr_unit_scale = scale;
        return 0;
    }
    case DTBW_ITEM_TYPED_HANDLE:
        if (DT_DATA_HNDL typed = typed_record_get_f()) data_hndl_set(typed);
        return 0;
    case DTBW_ITEM_DOCUMENTS: data_hndl_set(dc_document_data_hndl_get_f(message)); return 0;
    case DTBW_ITEM_ELEMENTS: {
        if (message < 0 || size_t(message) >= element_rows_.size() || !display_view_) return 0;
        // The row is turned back into an element index of the shown record. The element is
        // validated again because it may have changed since the list was filled.
        const DT_DATA_HNDL element =
            dt_data_element_hndl_get_f(display_view_->data_hndl_get_f(), element_rows_[message]);
        if (!dt_data_hndl_validate_f(element, nullptr)) return 0;
        // With the Option key the element becomes the new root; otherwise only the left half
        // changes.
        if (he_modifiers_get_f() & HE_OPTION_KEY)
            data_hndl_set(element);
        else
            shown_record_set(element);
        return 0;
    }
    case DTBW_ITEM_FILTER_DIRECTORY: data_hndl_set(flt_filter_kind_directory_hndl_get_f()); return 0;
    case DTBW_ITEM_VERIFY:
        if (root_record_) {
            // Checks at once and then flips idle checking, whatever the result. A bad tree only
            // shows "bad" here; if idle checking was off, it is now on and the next idle call
            // reports the error and switches it off again.
            status_show(dt_data_verify_f(root_record_, DTBW_VERIFY_NAME));
            idle_verify_ = !idle_verify_;
        }
        return 0;
    default: return dft_dialog_from_template_class::childs_message_f(sender, message, value);
    }
}
