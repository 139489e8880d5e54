/*
 * Thins key frames by dividing a range into blocks and keeping only a key on the first frame of
 * each block. The document-wide entry takes one stamp and uses it for all dancers with a range in
 * the selection, stopping at the first error. Keys are cleared, not deleted, so the survivors keep
 * their frames.
 */
#include "edit_motion/thin.h"

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"

bool tkd_thin_parameters_check_f(int32_t start, int32_t end, int32_t block) {
    // A block of 0 would also keep the loop in thinKeyframesForDancer on the same frame forever.
    if (block < 1) {
        em_error_report_with_string_resource(TKD_STRING_BLOCK_REFUSED);
        return false;
    }
    if (start < 0 || end < start || end > TKD_FRAME_LIMIT) {
        em_error_report_with_string_resource(TKD_STRING_RANGE_REFUSED);
        return false;
    }
    return true;
}

bool thinKeyframesForDancer(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t block, dt_stamp_type stamp) {
    if (!dancer || !tkd_thin_parameters_check_f(start, end, block)) return em_error_occurred_f();
    // With blocks of one frame every key is a block's first, so nothing can be cleared.
    if (block == 1) return em_error_occurred_f();
    const int32_t children = dt_data_element_count_get_f(dancer);
    for (int32_t n = 0; n < children; ++n) {
        DT_DATA_HNDL record = dt_data_element_hndl_get_f(dancer, n);
        if (!dt_data_ordered_undoable_check_f(record)) continue;
        for (int32_t b = start; b < end; b += block) {
            // The range copy holds no keys past its end: keys there stay.
            const int32_t block_end = end - b > block ? b + block : end;
            // For [10, 20) and block 4 this clears 11 to 13, 15 to 17 and 19, leaving 10, 14 and
            // 18.
            DT_SELECTION_TYPE cleared{b + 1, block_end, 0, 0};
            if (dt_data_undoable_clear_e(record, stamp, &cleared)) return true;
        }
    }
    return em_error_occurred_f();
}

bool thinKeyframes(int32_t document, DT_DATA_HNDL selection, int32_t block) {
    if (!selection) return em_error_occurred_f();
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    const int32_t dancers = dn_dancer_count_get_f(document);
    for (int32_t index = 0; index < dancers; ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, index);
        int32_t start = 0;
        int32_t end = 0;
        if (!dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end)) continue;
        if (thinKeyframesForDancer(dancer, start, end, block, stamp)) return true;
    }
    return em_error_occurred_f();
}
