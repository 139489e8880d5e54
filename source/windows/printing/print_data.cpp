/*
 * Keeps a document's page format inside its print record as a 12-byte big-endian block, and runs
 * the dialog that edits it. Callers first obtain a format through pt_mac_print_record_create_f,
 * which falls back to defaults and writes the result back, then may pass it to the dialog, and
 * store an accepted choice with pt_print_data_from_mac_e. The dialog works on the caller's format
 * only and never touches the record. Failures are noticed through the shared error stack, not
 * through return values alone.
 */
#include "printing/print_data.h"

#include <cstring>

#include "core/error_manager.h"
#include "host/files/files.h"

namespace {

// The casts keep the low 16 bits, so a negative value is stored in two's complement: -2 becomes FF
// FE.
void pt_be16_put(uint8_t* out, int32_t value) {
    out[0] = uint8_t(value >> 8);
    out[1] = uint8_t(value);
}
// The cast to int16_t brings the sign back: FF FE reads as -2, not 65534.
int16_t pt_be16_get(const uint8_t* in) { return int16_t((in[0] << 8) | in[1]); }

// The pointer leads straight into the record's block, so take it afresh after a call that changes
// the record's elements.
PT_PRINT_DATA_HEADER_TYPE* pt_header_of(DT_DATA_HNDL record) {
    return reinterpret_cast<PT_PRINT_DATA_HEADER_TYPE*>(*record);
}

// The format the record holds; false when it holds none this program reads.
bool pt_page_format_read_f(DT_DATA_HNDL record, PT_PAGE_FORMAT_TYPE* out) {
    // A longer element array passes too; the bytes after the first 12 are ignored.
    if (dt_data_element_size_get_f(record) != 1 || dt_data_element_count_get_f(record) < PT_PAGE_FORMAT_SIZE)
        return false;
    uint8_t bytes[PT_PAGE_FORMAT_SIZE];
    if (!dt_data_elements_get_f(record, bytes, 0, PT_PAGE_FORMAT_SIZE, PT_PAGE_FORMAT_SIZE)) return false;
    const int32_t tag = (int32_t(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    // Decoded into a local so that out stays untouched when a check below fails.
    PT_PAGE_FORMAT_TYPE format;
    format.paper = pt_be16_get(bytes + 6);
    format.orientation = pt_be16_get(bytes + 8);
    format.scale = pt_be16_get(bytes + 10);
    // One field out of range rejects the whole block: a scale of 401 also discards a valid paper
    // and orientation.
    if (tag != PT_PAGE_FORMAT_TAG || pt_be16_get(bytes + 4) != PT_PAGE_FORMAT_VERSION || format.paper < PT_PAPER_A4 ||
        format.paper > PT_PAPER_LEGAL || format.orientation < PT_ORIENTATION_PORTRAIT ||
        format.orientation > PT_ORIENTATION_LANDSCAPE || format.scale < PT_SCALE_MIN || format.scale > PT_SCALE_MAX)
        return false;
    *out = format;
    return true;
}

// The dialog's own items from the format, and back (false, an alert shown, for a bad scale).
void pt_dialog_format_show(dm_dialog_ptr dialog, const PT_PAGE_FORMAT_TYPE& format) {
    // Relies on the paper items being numbered in the order of the paper constants: legal is 4 + 2
    // = 6.
    for (int16_t paper = PT_PAPER_A4; paper <= PT_PAPER_LEGAL; ++paper)
        dm_item_value_set(dialog, int16_t(PT_ITEM_A4 + paper), paper == format.paper);
    dm_item_value_set(dialog, PT_ITEM_PORTRAIT, format.orientation == PT_ORIENTATION_PORTRAIT);
    dm_item_value_set(dialog, PT_ITEM_LANDSCAPE, format.orientation == PT_ORIENTATION_LANDSCAPE);
    dm_item_long_set(dialog, PT_ITEM_SCALE, format.scale);
}

bool pt_dialog_format_take_f(dm_dialog_ptr dialog, PT_PAGE_FORMAT_TYPE* format) {
    int32_t scale = 0;
    // The scale is checked before anything is written, so a refused number leaves the format as it
    // was.
    if (dm_item_valid_long_get_f(dialog, PT_ITEM_SCALE, &scale, format->scale, PT_SCALE_MIN, PT_SCALE_MAX,
                                 PT_STRING_LIST_FIELDS, 0) != DM_NUMBER_VALID)
        return false;
    format->scale = int16_t(scale);
    for (int16_t paper = PT_PAPER_A4; paper <= PT_PAPER_LEGAL; ++paper)
        if (dm_item_value_get_f(dialog, int16_t(PT_ITEM_A4 + paper))) format->paper = paper;
    format->orientation =
        dm_item_value_get_f(dialog, PT_ITEM_LANDSCAPE) ? PT_ORIENTATION_LANDSCAPE : PT_ORIENTATION_PORTRAIT;
    return true;
}

// A radio button of one of the two groups: it alone of its group is on.
void pt_dialog_radio_hit(dm_dialog_ptr dialog, int16_t item) {
    // An item outside the group's range changes nothing, so both groups can be tried for any hit.
    // A hit on 5 clears 4 and 6 and leaves 8 and 9 alone.
    auto group = [&](int16_t first, int16_t last) {
        if (item < first || item > last) return;
        for (int16_t other = first; other <= last; ++other) dm_item_value_set(dialog, other, other == item);
    };
    group(PT_ITEM_A4, PT_ITEM_LEGAL);
    group(PT_ITEM_PORTRAIT, PT_ITEM_LANDSCAPE);
}

} // namespace

bool pt_print_data_initialize_e(DT_DATA_HNDL) { return false; }

int16_t pt_mac_print_record_create_f(DT_DATA_HNDL record, PT_PAGE_FORMAT_TYPE* out) {
    if (!record || !out) return HF_PARAM_ERR;
    PT_PAGE_FORMAT_TYPE format;
    if (!pt_page_format_read_f(record, &format)) {
        format = PT_PAGE_FORMAT_TYPE{};
        PT_PRINT_DATA_HEADER_TYPE* header = pt_header_of(record);
        header->margin_left = header->margin_right = header->margin_top = header->margin_bottom = PT_DEFAULT_MARGIN;
    }
    // The store below answers the general error state, which may come from an earlier error;
    // comparing counts tells whether this call added one.
    const int16_t errors = em_error_count_get_f();
    pt_print_data_from_mac_e(record, &format);
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    if (em_error_count_get_f() > errors && em_error_get(&code, &manager, &level)) return int16_t(code);
    *out = format;
    return 0;
}

bool pt_print_data_from_mac_e(DT_DATA_HNDL record, const PT_PAGE_FORMAT_TYPE* format) {
    if (!record || !format || dt_data_element_size_get_f(record) != 1) return em_error_occurred_f();
    uint8_t bytes[PT_PAGE_FORMAT_SIZE];
    pt_be16_put(bytes, PT_PAGE_FORMAT_TAG >> 16);
    pt_be16_put(bytes + 2, PT_PAGE_FORMAT_TAG);
    pt_be16_put(bytes + 4, PT_PAGE_FORMAT_VERSION);
    pt_be16_put(bytes + 6, format->paper);
    pt_be16_put(bytes + 8, format->orientation);
    pt_be16_put(bytes + 10, format->scale);
    // Emptying first makes the insert at 0 a replacement; otherwise the old block would remain
    // behind the new one.
    if (dt_data_element_count_set_e(record, 0)) return true;
    return dt_data_elements_insert_e(record, bytes, 0, PT_PAGE_FORMAT_SIZE);
}

bool pt_page_setup_dialog_do_f(PT_PRINT_SESSION_TYPE* session, PT_PAGE_FORMAT_TYPE* format,
                               pt_dialog_init_function init) {
    if (!session || !format) return false;
    PT_PAGE_SETUP_DIALOG_TYPE setup;
    setup.dialog = dm_centered_dialog_get_f(PT_PAGE_SETUP_DIALOG);
    if (!setup.dialog) return false;
    setup.modal_filter = dm_dialog_default_filter;
    pt_dialog_format_show(setup.dialog, *format);
    dm_item_select_set(setup.dialog, PT_ITEM_SCALE, 0, DM_SELECT_ALL_END);
    if (init) init(format, &setup);
    dm_dialog_show(setup.dialog);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        dm_modal_dialog(setup.modal_filter, &item);
        // The owner's handler runs first, so for OK it still sees the format before the fields are
        // taken.
        if (setup.item_handler) setup.item_handler(setup.dialog, item);
        pt_dialog_radio_hit(setup.dialog, item);
        // With a refused scale the test fails and the loop runs on, leaving the dialog open for a
        // correction.
        if (item == PT_ITEM_OK && pt_dialog_format_take_f(setup.dialog, format)) {
            accepted = true;
            break;
        }
        if (item == PT_ITEM_CANCEL || item == 0) break;
    }
    if (!accepted) session->error = PT_USER_CANCELLED;
    dm_dialog_dispose(setup.dialog);
    return accepted;
}
