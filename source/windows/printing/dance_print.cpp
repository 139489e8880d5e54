/*
 * Finds, creates, lengthens and edits the print record that lives inside a dance's own data.
 * Looking the record up and setting its defaults depend on each other: a lookup that finds none
 * adds one and has it initialized, and the initializer reaches the record through the same lookup.
 * The Page Setup command compares the record's bytes around the dialog to decide whether the
 * document changed and its previews need redrawing.
 */
#include "printing/dance_print.h"

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "printing/page_setup.h"
#include "printing/print_preview.h"

namespace {

constexpr int32_t kDpRecordSize = int32_t(sizeof(DP_DANCE_PRINT_TYPE));

// What the record holds, less the fields that live only in memory.
std::vector<char> dp_record_bytes_f(DP_DANCE_PRINT_HNDL record) {
    const int32_t size = mm_handle_size_get_f(record);
    const char* bytes = reinterpret_cast<const char*>(*record);
    // Skipping these fields keeps in-memory bookkeeping from counting as an edit when two copies
    // are compared.
    constexpr int32_t skipped = int32_t(sizeof(DT_DATA_MEMORY_ONLY_HEADER_TYPE));
    return size > skipped ? std::vector<char>(bytes + skipped, bytes + size) : std::vector<char>();
}

// A record of a shorter layout (an older or damaged file) grows to this one: the fields it
// lacked zero, its elements kept after them. Returns the error state.
bool dp_record_complete_e(DT_DATA_HNDL record) {
    const int32_t fixed = (*record)->fixed_size, size = (*record)->size;
    // A fixed part of this size or longer is left as it is.
    if (fixed >= kDpRecordSize) return false;
    const int32_t elements = size - fixed;
    if (!mm_handle_resize_f(record, kDpRecordSize + elements)) return true;
    // Fetched after the resize, which may move the block. With a fixed part of 130 and 20 bytes of
    // elements, the block grows from 150 to 166, the elements move from 130 to 146, and bytes 130
    // to 145 are zeroed.
    char* bytes = reinterpret_cast<char*>(*record);
    // Must precede the clearing, which would otherwise wipe elements; the two ranges can overlap,
    // hence memmove.
    std::memmove(bytes + kDpRecordSize, bytes + fixed, size_t(elements));
    std::memset(bytes + fixed, 0, size_t(kDpRecordSize - fixed));
    (*record)->fixed_size = kDpRecordSize;
    (*record)->size = kDpRecordSize + elements;
    return false;
}

} // namespace

DP_DANCE_PRINT_HNDL dp_print_data_get_f(int32_t document) {
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(document);
    if (!dance) return {};
    if (DT_DATA_HNDL record = dt_data_field_hndl_get_f(dance, DP_DATA_KIND_DANCE_PRINT)) {
        // A failed resize answers null, so callers never get a record too short for the type.
        return dp_record_complete_e(record) ? DP_DANCE_PRINT_HNDL() : record.as<DP_DANCE_PRINT_TYPE>();
    }
    DT_DATA_HNDL record = dt_data_element_add_without_template_f(dance, -1, DP_DATA_KIND_DANCE_PRINT, kDpRecordSize, 1,
                                                                 DT_ELEMENT_KIND_GENERIC);
    if (!record) return {};
    // The record is already in the dance here, so the nested lookup finds it instead of adding
    // another.
    dp_print_data_initialize_e(document);
    DP_DANCE_PRINT_TYPE& p = **record.as<DP_DANCE_PRINT_TYPE>();
    p.body_height = 50;
    p.font_size_notes = 9;
    return record.as<DP_DANCE_PRINT_TYPE>();
}

bool dp_print_data_initialize_e(int32_t document) {
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    if (!record) return em_error_occurred_f();
    pt_print_data_initialize_e(record.as<DT_DATA_HEADER_TYPE_STRUCT>());
    DP_DANCE_PRINT_TYPE& p = **record;
    // On a drawing area 540 wide these defaults give (540 - 50) / 35 = 14 frames a band.
    p.cell_width = 35;
    p.cell_height = 50;
    p.dancers_per_page = 17;
    p.title_width = 50;
    p.font_size_location = 6;
    p.font_size_title = 18;
    p.font_size_dancer_names = 9;
    p.font_size_frame_number = 9;
    p.font_size_header = 9;
    p.font = 0;
    p.zoom = 4200;
    p.body_margin = 15;
    p.show_notes = 1;
    p.note_lines = 3;
    p.body_height = 50;
    p.font_size_notes = 9;
    p.view = 0;
    return em_error_occurred_f();
}

uint8_t dp_command_function_page_setup(int16_t, intptr_t, int32_t document, char phase) {
    if (phase == CM_PHASE_ENABLE) return dc_document_kind_get_f(document) == DC_KIND_DANCE ? 1 : 0;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    if (!record) return 1;
    // Taken after the lookup, so creating or lengthening the record does not itself count as a
    // change.
    const std::vector<char> before = dp_record_bytes_f(record);
    dp_dance_print_dialog_page_set_up_f(document);
    // The dialog may have let the document go; what it left is looked up again.
    record = dp_print_data_get_f(document);
    if (record && dp_record_bytes_f(record) != before) {
        dc_document_changed_set(document);
        pp_print_previews_scroll_max_set(document);
        dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_PRINT_PREVIEW);
    }
    return 1;
}
