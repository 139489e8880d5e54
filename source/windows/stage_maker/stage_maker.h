// The stage maker: the modal dialog (template 1200, window kind 21) that edits a dance's stage
// floor record in place: size, pattern, cell counts, border, the two colours, and making the
// floor the default for new dances. The stage and camera windows follow every change at once;
// Cancel puts the record back as it was. A preview item draws the floor flat.
#pragma once

#include <cstdint>

#include "view_framework/dialog.h"
#include "view_framework/view_item.h"

constexpr int32_t SMC_TEMPLATE = 1200;
constexpr int16_t SMC_STRING_LIST = 1210;
constexpr int16_t SMC_PREVIEW_KIND = 20000;
constexpr float SMC_SIZE_MIN = 1.0f, SMC_SIZE_MAX = 2000.0f;
constexpr int32_t SMC_COUNT_MIN = 1, SMC_COUNT_MAX = 100;
constexpr int16_t SMC_COMMAND = 32; // its name is the dialog's title

// Items of template 1200 and of the dialog.
enum : int16_t {
    SMC_ITEM_BACKGROUND_COLOUR = 3,
    SMC_ITEM_STAGE_COLOUR = 4,
    SMC_ITEM_WIDTH = 7,
    SMC_ITEM_DEPTH = 8,
    SMC_ITEM_UNITS = 9,
    SMC_ITEM_GRID = 10,
    SMC_ITEM_CHECKERBOARD = 11,
    SMC_ITEM_PLAIN = 12,
    SMC_ITEM_BORDER = 13,
    SMC_ITEM_ACROSS_LABEL = 14,
    SMC_ITEM_BACK_LABEL = 15,
    SMC_ITEM_ACROSS = 16,
    SMC_ITEM_BACK = 17,
    SMC_ITEM_PREVIEW = 18,
    SMC_ITEM_FLOOR_TEXTURE = 19,
    SMC_ITEM_BACKDROP_TEXTURE = 20,
    SMC_ITEM_FRAME_1 = 21,
    SMC_ITEM_FRAME_2 = 22,
    SMC_ITEM_DEFAULT = 23,
    SMC_ITEM_SIZE_GROUP = 24,
    SMC_ITEM_PATTERN_GROUP = 25,
    SMC_ITEM_CELLS_GROUP = 26,
};
// Texts of list 1210.
enum : int16_t {
    SMC_TEXT_SIZE_GROUP = 1,
    SMC_TEXT_PATTERN_GROUP = 2,
    SMC_TEXT_LINES_GROUP = 3,
    SMC_TEXT_SQUARES_GROUP = 4,
    SMC_TEXT_STAGE_COLOUR = 10,
    SMC_TEXT_BACKGROUND_COLOUR = 11,
    SMC_TEXT_OUT_OF_RANGE = 12,
};

class smc_stage_maker_class : public dtd_data_dialog_class {
public:
    // Runs the dialog on the floor record of the document; whether it ended with OK.
    static bool do_f(DT_DATA_HNDL floor, int32_t document);
    // The dialog made and shown on the floor record, not yet run; null after an error.
    static smc_stage_maker_class* create_f(DT_DATA_HNDL floor, int32_t document);

    // The data dialog's run; after Cancel the floor's parts are built anew from the record put back.
    int32_t modal_handle_f() override;
    bool create_e() override;
    // 7, 8: size fields in display units (1..2000); 16, 17: count fields (1..100); 18 the
    // preview; 21, 22 frames; the others as the template makes them.
    bool item_create_f(int16_t n) override;
    bool item_values_set_e() override;
    // Each readable field that changed goes into the record; the floor's geometry is rebuilt.
    bool item_values_store_f() override;
    // A width, depth or count that does not read within its range refuses OK (reported).
    bool item_values_validate_f() override;
    // The items' actions on the record, then the stage and camera windows follow.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // The radio buttons, the cell items and border by the pattern.
    void pattern_items_set(DT_DATA_HNDL floor);
    // Redraws the preview.
    void stage_item_touch();
    int32_t document_get_f() const { return document_; }

private:
    int32_t document_ = -1;

    // Stores the readable fields; the result of reading the last count and rebuilding.
    bool fields_store_f();
};

// 32, target a window showing a dance's floor: the stage maker on it; the document changed
// when it ends with OK, the dance's stage, print preview, camera and figure editor windows
// redrawn.
uint8_t sg_stage_command_function_stage_maker(int16_t command, intptr_t parameter, int32_t window, char phase);
// Offers Stage Maker in the lists of the windows that show the floor.
void smc_stage_maker_install();

class smc_stage_view_class : public vic_view_item_class {
public:
    // The floor of the dialog's record drawn flat in the framed item.
    void draw() override;
    // The record's background colour behind the floor (colour 1 on a two-colour screen).
    void color_setup() override;
};
