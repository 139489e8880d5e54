/*
 * Exercises the number fields that edit a float or a whole number as text. Values go in as text,
 * as numbers, as keys or as steps from attached arrows, and come back through the getters, the
 * shown text and the messages the panel heard. The range is held in the value's own scale, while
 * the units only multiply what is shown and typed. The focus tests tie these together: a field
 * whose text is not valid holds on to the focus until it is forced to let go. Some tests use the
 * self-drawn fixture in place of the ordinary one.
 */
#include "view_framework/numeric_edits.h"

#include <gtest/gtest.h>

#include <cstring>

#include "view_framework/up_down_and_slider.h"
#include "controls_fixture.h"

namespace {

using NumberFields = ControlsTest;

// Makes a field 80 wide and 16 high with empty text. The id matters to callers that read the
// panel's messages, since these begin with it. Two fields in one panel need different tops, or
// they would overlap.
fte_float_edit_view_class* float_field(ve_view_class* parent, int16_t id = 1, int16_t top = 20) {
    auto* field =
        fte_float_edit_view_class::float_edit_view_create_f(parent, id, top, 20, int16_t(top + 16), 100, "", true);
    EXPECT_NE(field, nullptr);
    return field;
}

std::string text_of(tev_text_edit_view* field) {
    char text[256];
    field->string_get(text, sizeof text);
    return text;
}

TEST_F(NumberFields, AFloatFieldValidatesAsShownAtTheEdgesOfItsRange) {
    fte_float_edit_view_class* field = float_field(panel_);
    // The range check allows for rounding to the two decimals shown: 0.999 shows as 1.00, so
    // "1.00" passes although it is larger, while "1.004" is refused above a maximum of 1. Units
    // divide what is typed, so "75" at 100 units is 0.75 and "150" is 1.5, out of range.
    struct {
        float minimum, maximum;
        double units;
        const char* text;
        bool valid;
        float value;
    } cases[] = {
        {0, 1, 1, "1.004", false, 1.004f},    {0, 1, 1, "1.00", true, 1.0f},
        {0, 0.999f, 1, "1.00", true, 1.0f}, // the maximum shows as 1.00
        {0, 0.999f, 1, "1.01", false, 1.01f}, {0, 1, 100, "75", true, 0.75f},
        {0, 1, 100, "150", false, 1.5f},      {0, 1, 100, "100.00", true, 1.0f},
        {-1, 1, 1, "-1.00", true, -1.0f},     {0, 1, 1, "", false, 0.0f},
        {0, 1, 1, "1.0.0", false, 1.0f},      {0, 1, 1, "2e-1", true, 0.2f},
    };
    for (const auto& c : cases) {
        field->range_set(c.minimum, c.maximum);
        field->units_set(c.units);
        ASSERT_FALSE(field->string_set_e(c.text));
        // An impossible starting value shows that float_get_f writes its result even when it
        // returns false: empty text gives 0, and "1.0.0" gives the 1.0 read before the second
        // point.
        float value = -99.0f;
        EXPECT_EQ(field->float_get_f(&value), c.valid) << c.text << " in " << c.minimum << ".." << c.maximum;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
        EXPECT_EQ(field->valid_f(), c.valid) << c.text;
    }
}

TEST_F(NumberFields, UnitsScaleWhatIsShown) {
    fte_float_edit_view_class* field = float_field(panel_);
    field->range_set(0, 1);
    field->units_set(100);
    field->float_value_set(0.5f);
    EXPECT_EQ(text_of(field), "50.00");
    EXPECT_FLOAT_EQ(field->float_value_get_f(), 0.5f);
    // Sets the value and the number of decimals together, so 0.25 at 100 units with one decimal
    // reads "25.0".
    field->float_set(0.25f, 1);
    EXPECT_EQ(text_of(field), "25.0");
    EXPECT_EQ(field->digits_get_f(), 1);
    field->string_set_e("x");
    EXPECT_EQ(field->float_value_get_f(), 0.0f) << "0 while the text is invalid";
}

TEST_F(NumberFields, KeysThatCannotBeNumbersTravelOn) {
    fte_float_edit_view_class* real = float_field(panel_);
    auto* whole = lge_long_edit_view_class::long_edit_view_create_f(panel_, 2, 50, 20, 66, 100, "", true);
    ASSERT_NE(whole, nullptr);
    struct {
        int32_t character;
        bool real_takes, whole_takes;
    } keys[] = {{'5', true, true},  {'.', true, true},   {'-', true, true},  {'E', true, false},
                {'e', true, false}, {'x', false, false}, {'%', false, true}, {0xA5, false, true},
                {8, true, true},    {13, false, false},  {27, false, false}, {3, false, false}};
    // valid_key_f only answers whether the field would take a key and leaves the text alone.
    // Backspace (8) is taken by both fields, while return (13), escape (27) and 3 are left for
    // others to handle.
    for (const auto& k : keys) {
        EXPECT_EQ(real->valid_key_f(k.character, 0, 0), k.real_takes) << k.character;
        EXPECT_EQ(whole->valid_key_f(k.character, 0, 0), k.whole_takes) << k.character;
    }
    // With no decimals the point is refused, although the same field accepted it in the loop
    // above.
    real->float_set(1, 0);
    EXPECT_FALSE(real->valid_key_f('.', 0, 0)) << "no decimals shown";
    EXPECT_FALSE(real->key('x', 0, 0, 0)) << "a refused key is not consumed";
}

// Ctrl+A in a number field selects its text, so typing replaces it; other command keys are
// not the field's (the menus take them) and type nothing. Both the native and the self-drawn field.
void ctrl_a_replaces(ve_view_class* parent) {
    fte_float_edit_view_class* field = float_field(parent);
    field->range_set(0, 10);
    ASSERT_FALSE(field->string_set_e("0.89"));
    ASSERT_TRUE(field->keyboard_focus_set_f());
    // Moving the caret to the end drops any selection that taking the focus may have made. Without
    // this, the final "4" could replace the text even if Ctrl+A did nothing; with the caret at the
    // end and no selection, the result would be "0.894".
    field->key(29, 0x7c, 0, 0); // the caret to the end
    EXPECT_FALSE(field->key('c', 0x08, HE_CMD_KEY, 0));
    EXPECT_EQ(text_of(field), "0.89");
    EXPECT_TRUE(field->key('a', 0x00, HE_CMD_KEY, 0));
    EXPECT_TRUE(field->key('4', 0x15, 0, 0));
    EXPECT_EQ(text_of(field), "4");
}

TEST_F(NumberFields, CtrlASelectsTheWholeField) { ctrl_a_replaces(panel_); }
TEST_F(SelfDrawnControlsTest, CtrlASelectsTheWholeField) { ctrl_a_replaces(panel_); }

TEST_F(NumberFields, ALongFieldReadsWholeNumbersInRange) {
    auto* field = lge_long_edit_view_class::long_edit_view_create_f(panel_, 2, 50, 20, 66, 100, "", true);
    ASSERT_NE(field, nullptr);
    field->range_set(-10, 10);
    struct {
        const char* text;
        bool valid;
    } cases[] = {{"3", true}, {"-10", true},  {"11", false},         {"--3", false},
                 {"", false}, {"12a", false}, {"99999999999", false}};
    // Besides the range, the whole text has to be a number: "12a" fails for its last letter.
    // "99999999999" does not fit 32 bits, whose largest signed value is 2147483647, so it must not
    // wrap into the range.
    for (const auto& c : cases) {
        field->string_set_e(c.text);
        int32_t value = 0;
        EXPECT_EQ(field->long_get_f(&value), c.valid) << c.text;
    }
    field->value_set(-7);
    EXPECT_EQ(text_of(field), "-7");
}

TEST_F(NumberFields, TheUpArrowStepsTheLastDecimalWithinTheRange) {
    fte_float_edit_view_class* field = float_field(panel_, 1, 40);
    field->range_set(0, 1);
    field->float_value_set(0.5f);
    auto* arrows = udc_up_down_control_class::up_down_control_create_and_attach_f(panel_, 1001, field, true);
    ASSERT_NE(arrows, nullptr);
    // The step is one unit of the last decimal shown, here 0.01 with two decimals.
    arrows->parent_message_send_f(UDC_MESSAGE_STEP, 1);
    EXPECT_EQ(text_of(field), "0.51");
    field->float_value_set(1.0f);
    // Drops what the first step sent, so that the next check sees only the step made at the
    // maximum.
    panel_->heard.clear();
    arrows->parent_message_send_f(UDC_MESSAGE_STEP, 1);
    EXPECT_EQ(text_of(field), "1.00") << "at its maximum";
    EXPECT_TRUE(panel_->heard.empty()) << "and nothing is sent";
    arrows->parent_message_send_f(UDC_MESSAGE_STEP, -1);
    EXPECT_EQ(text_of(field), "0.99");
    // The message carries the field's id 1 and not the arrows' 1001: the arrows speak to the
    // field, and the field to the panel.
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"1 3 0"}) << "the field passes the step on with its value";
}

TEST_F(NumberFields, AnInvalidEntryKeepsTheFocusUnlessForced) {
    fte_float_edit_view_class* first = float_field(panel_, 1, 20);
    fte_float_edit_view_class* second = float_field(panel_, 2, 60);
    first->range_set(0, 1);
    first->float_value_set(0.5f);
    ASSERT_TRUE(first->keyboard_focus_set_f());
    first->string_set_e("7");
    // Moving the focus first asks the field that has it to let go; "7" is outside 0 to 1, so the
    // request fails and the focus stays.
    EXPECT_FALSE(second->keyboard_focus_set_f()) << "the invalid first field refuses to let go";
    EXPECT_EQ(panel_->keyboard_child_get_f(), first);
    EXPECT_FALSE(panel_->keyboard_child_clear_f(false));
    EXPECT_TRUE(panel_->keyboard_child_clear_f(true));
    EXPECT_EQ(panel_->keyboard_child_get_f(), nullptr);
    // Forcing brings back the last value that was set, 0.5, and not a limit of the range.
    EXPECT_EQ(text_of(first), "0.50") << "the entry is dropped";
    EXPECT_TRUE(second->keyboard_focus_set_f());
}

TEST_F(SelfDrawnControlsTest, ASelfDrawnFieldDropsAnInvalidEntryWhenForcedToLeave) {
    auto* field = lge_long_edit_view_class::long_edit_view_create_f(panel_, 1, 20, 20, 36, 100, "12", true);
    ASSERT_NE(field, nullptr);
    field->range_set(0, 20);
    ASSERT_TRUE(field->keyboard_focus_set_f());
    ASSERT_TRUE(field->text_edit_hndl_get_f());
    // The key lands after the "12" already there, making 125, which is over the maximum of 20 and
    // so blocks an unforced exit.
    EXPECT_TRUE(field->key('5', 0x17, 0, 0));
    EXPECT_EQ(text_of(field), "125") << "typing edits the record's text";
    EXPECT_FALSE(field->keyboard_focus_clear_f(false));
    EXPECT_TRUE(field->keyboard_focus_clear_f(true));
    // The edit record exists only while the field has the focus; afterwards the text is back to
    // the "12" it was created with.
    EXPECT_FALSE(field->text_edit_hndl_get_f());
    EXPECT_EQ(text_of(field), "12");
    EXPECT_EQ(panel_->heard.back(), "1 0 0");
}

} // namespace
