// The stage maker: the pattern's items, the size fields' range, the default floor for new
// dances, and Cancel putting the floor back.
#include "stage/stage_fixture.h"

#include "dance/stage_floor.h"
#include "documents/preferences.h"
#include "platform/dialog_script.h"
#include "stage_maker/stage_maker.h"
#include "view_framework/numeric_edits.h"

namespace {

// Runs the stage maker without a user. SetUp opens it over the floor of the fixture's dance; the
// tests then set item texts, send item actions directly, or queue keys for the dialog's modal
// handler to read. An action writes to the floor at once, so results are read from the floor
// record itself, and Cancel has to undo what is already stored there.
class StageMaker : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        pf_preferences_document_kind_install();
        // True means failure here. The preferences kind is installed first, since a document is
        // created by its kind.
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences_));
        floor_ = dn_dance_stage_floor_get_f(document_);
        ASSERT_TRUE(floor_);
        maker_ = smc_stage_maker_class::create_f(floor_, document_);
        ASSERT_NE(maker_, nullptr);
    }
    void TearDown() override {
        if (maker_ && vw_view_window_obj_get_f(maker_id()) == maker_) maker_->dispose();
        StageTest::TearDown();
    }
    int32_t maker_id() const { return maker_->id_get_f(); }
    // The record is reached through its handle on every call, so no pointer to it is kept across
    // an action.
    SF_STAGE_FLOOR_TYPE_STRUCT* floor() const { return *floor_.as<SF_STAGE_FLOOR_TYPE_STRUCT>(); }
    // The item's action, as a click on it sends it.
    void press(int16_t item) { maker_->child_find_f(item)->parent_message_send_f(0, 0); }
    bool shown(int16_t item) { return maker_->child_find_f(item)->visable_get_f(); }
    // The buffer must hold the whole title, as no size is passed; the callers here give 256 bytes.
    void group_title(char* out) {
        static_cast<vic_view_item_class*>(maker_->child_find_f(SMC_ITEM_CELLS_GROUP))->title_get(out);
    }
    static void tab_key() { key(SDL_SCANCODE_TAB, SDLK_TAB); }
    // Answers the colour picker that opens next: red, green and blue, then OK.
    static void colour_typed(const char* red, const char* green, const char* blue) {
        for (const char* part : {red, green, blue}) {
            // Four backspaces empty a field of up to three digits, such as 255, with one to spare.
            for (int i = 0; i < 4; ++i) backspace_key();
            type(part);
            if (part != blue) tab_key();
        }
        return_key();
    }

    int32_t preferences_ = -1;
    DT_DATA_HNDL floor_{};
    // Stays null if SetUp stops at an earlier assertion; gtest still runs TearDown then, which
    // tests for it.
    smc_stage_maker_class* maker_ = nullptr;
};

TEST_F(StageMaker, ThePlainPatternHidesTheCountsAndTheBorderGoesWithTheCheckerboard) {
    char first[256];
    group_title(first);
    EXPECT_STREQ(first, floor()->pattern == SF_PATTERN_GRID ? "Grid Lines" : "Squares")
        << "titled by the pattern from the start";
    press(SMC_ITEM_PLAIN);
    EXPECT_EQ(floor()->pattern, SF_PATTERN_PLAIN);
    for (int16_t item : {SMC_ITEM_ACROSS, SMC_ITEM_BACK, SMC_ITEM_ACROSS_LABEL, SMC_ITEM_BACK_LABEL,
                         SMC_ITEM_CELLS_GROUP, SMC_ITEM_BORDER})
        EXPECT_FALSE(shown(item)) << item;
    char title[256];
    press(SMC_ITEM_GRID);
    EXPECT_TRUE(shown(SMC_ITEM_ACROSS));
    EXPECT_FALSE(shown(SMC_ITEM_BORDER)) << "a grid has no border choice";
    group_title(title);
    EXPECT_STREQ(title, "Grid Lines");
    press(SMC_ITEM_CHECKERBOARD);
    EXPECT_TRUE(shown(SMC_ITEM_ACROSS));
    EXPECT_TRUE(shown(SMC_ITEM_BORDER));
    group_title(title);
    EXPECT_STREQ(title, "Squares");
    // Read only now because the starting border is not assumed: the press has to flip whichever
    // value is found.
    const boolean border = floor()->border;
    press(SMC_ITEM_BORDER);
    EXPECT_NE(floor()->border, border);
}

TEST_F(StageMaker, SizesUpToTwoThousandAreTakenAndBelowOneRefused) {
    maker_->item_string_set_e(SMC_ITEM_WIDTH, "2000");
    EXPECT_TRUE(maker_->item_values_validate_f());
    // Setting the text leaves the floor alone; the item's action stores the width.
    press(SMC_ITEM_WIDTH);
    EXPECT_FLOAT_EQ(floor()->stage_width, 2000.0f);
    maker_->item_string_set_e(SMC_ITEM_DEPTH, "0.5");
    EXPECT_FALSE(maker_->item_values_validate_f());
    EXPECT_TRUE(em_error_occurred_f()) << "the refusal says why";
    em_error_reset();
    // No action is sent for this item, so the 12 found in the floor below was stored by OK.
    maker_->item_string_set_e(SMC_ITEM_DEPTH, "12");
    // Queued before the modal handler is called, which reads it as OK.
    return_key();
    EXPECT_EQ(maker_->modal_handle_f(), DIC_ITEM_OK);
    EXPECT_FLOAT_EQ(floor()->stage_width, 2000.0f);
    EXPECT_FLOAT_EQ(floor()->stage_depth, 12.0f);
}

TEST_F(StageMaker, UseAsDefaultGivesTheNextNewDanceThisFloor) {
    maker_->item_string_set_e(SMC_ITEM_WIDTH, "21");
    press(SMC_ITEM_WIDTH);
    press(SMC_ITEM_PLAIN);
    // Comes after the width and pattern actions, so the floor taken as the default already has
    // width 21 and the plain pattern.
    press(SMC_ITEM_DEFAULT);
    return_key();
    ASSERT_EQ(maker_->modal_handle_f(), DIC_ITEM_OK);
    int32_t next = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &next));
    const auto* f = *dn_dance_stage_floor_get_f(next).as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    EXPECT_FLOAT_EQ(f->stage_width, 21.0f);
    EXPECT_EQ(f->pattern, SF_PATTERN_PLAIN);
}

TEST_F(StageMaker, CancelPutsBothColoursBack) {
    // Copies, not pointers: the record they come from is about to change.
    const gm_color_type stage = floor()->stage_color, background = floor()->background_color;
    // The keys must be waiting before the press, because the picker opens and is answered within
    // it.
    colour_typed("255", "0", "0");
    press(SMC_ITEM_STAGE_COLOUR);
    colour_typed("0", "0", "255");
    press(SMC_ITEM_BACKGROUND_COLOUR);
    // Typed parts run to 255 and stored ones to 65535, so a full 255 is stored as 65535.
    EXPECT_EQ(floor()->stage_color.red, 65535);
    EXPECT_EQ(floor()->stage_color.green, 0);
    EXPECT_EQ(floor()->background_color.blue, 65535);
    EXPECT_EQ(floor()->background_color.red, 0);
    escape_key();
    EXPECT_EQ(maker_->modal_handle_f(), DIC_ITEM_CANCEL);
    EXPECT_EQ(floor()->stage_color.red, stage.red);
    EXPECT_EQ(floor()->stage_color.green, stage.green);
    EXPECT_EQ(floor()->stage_color.blue, stage.blue);
    EXPECT_EQ(floor()->background_color.red, background.red);
    EXPECT_EQ(floor()->background_color.blue, background.blue);
}

} // namespace
