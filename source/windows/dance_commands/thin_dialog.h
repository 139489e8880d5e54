// Thin Key Frames (command 173): a small dialog asks for the block length N, then every
// selected dancer keeps, in each block of N frames counted from its range start, only the key
// on the block's first frame. One undoable step; Cancel changes nothing.
#pragma once

#include <cstdint>

#include "edit_motion/thin.h"
#include "view_framework/dialog.h"

class lge_long_edit_view_class;

constexpr int32_t TKD_TEMPLATE = 3950;
constexpr int16_t TKD_WINDOW_KIND = 24;
constexpr int16_t TKD_ITEM_BLOCK = 3;

class tkd_thin_keyframes_dialog_class : public dft_dialog_from_template_class {
public:
    // Asks for the block length, starting from *block: true and the new whole length (at least
    // 1) in *block after OK; false and *block untouched after Cancel or when the dialog cannot open.
    static bool do_f(int32_t* block);
    // The dialog made and shown over the length, not yet run; null after an error.
    static tkd_thin_keyframes_dialog_class* create_f(int32_t block);
    int32_t block_get_f() const { return block_; }

    // System font, then the template's items.
    bool create_e() override;
    // 3: a whole-number field from 1 up; the template makes the others.
    bool item_create_f(int16_t n) override;
    // Item 3 shows the length.
    bool item_values_set_e() override;
    // A length below 1, or text that is not a whole number, reports string 16300.
    bool item_values_validate_f() override;
    // Item 3 into the length; whether it holds a valid one.
    bool item_values_store_f() override;

private:
    int32_t block_ = 1;
    lge_long_edit_view_class* field_ = nullptr;
};

// 173, target a timeline with a selection: the dialog, then the thinning. Phase 0 answers 1;
// phase 1 answers 1 when the thinning ran without error, 0 after Cancel or an error (every
// dancer's keys then put back, Undo disabled).
uint8_t kft_command_function_keyframe_thin_f(int16_t command, intptr_t parameter, int32_t window, char phase);
