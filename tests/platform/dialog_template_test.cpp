/*
 * Builds dialog item lists by hand, byte for byte, and checks that they are counted, read and
 * scaled as expected; one more list comes from the resources. list_of lays out a block and turns
 * it into a handle, which the tests read through the dgt_ calls and release with
 * dgt_dialog_template_unload_f, as they do with the loaded list. Item numbers start at 1. Reading
 * multiplies rectangles by the global scale factors, so those have to be 1 when raw numbers are
 * expected.
 */
#include "platform/dialog_template.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include <gtest/gtest.h>

namespace {

class DialogTemplates : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        // The factors are globals: left at 1.25 and 1.1 they would change the rectangles read by
        // later tests.
        en_dialog_item_scale_x = 1.0f;
        en_dialog_item_scale_y = 1.0f;
        em_error_reset();
    }
};

// One item before packing. The data length is stored in a single byte, so data may hold at most
// 255 bytes.
struct raw_item {
    gm_2d_rect_type rect;
    uint8_t type;
    std::string data;
};

// An item list in the block layout, built by hand.
Handle list_of(const std::vector<raw_item>& items) {
    std::vector<char> block;
    auto put16 = [&](int16_t v) {
        char b[2];
        std::memcpy(b, &v, 2);
        block.insert(block.end(), b, b + 2);
    };
    // The count is stored less one, so a single item is written as 0.
    put16(int16_t(items.size() - 1));
    for (const raw_item& i : items) {
        put16(0);
        put16(0);
        put16(i.rect.top);
        put16(i.rect.left);
        put16(i.rect.bottom);
        put16(i.rect.right);
        block.push_back(char(i.type));
        block.push_back(char(i.data.size()));
        block.insert(block.end(), i.data.begin(), i.data.end());
        // Items start on even offsets. "Five!" takes 14 header bytes, 5 of text and 1 of padding
        // after the 2-byte count, which puts the second item at offset 22; without the pad byte
        // the items after it would be read one byte off.
        if (i.data.size() % 2) block.push_back(0);
    }
    return mm_handle_from_ptr_f(block.data(), int32_t(block.size()));
}

TEST_F(DialogTemplates, ItemsAreFoundPastOddAndEvenLengths) {
    const std::string long_text(255, 'x');
    Handle list = list_of({{{1, 2, 3, 4}, DGT_BUTTON, "Five!"},
                           {{5, 6, 7, 8}, DGT_STATIC_TEXT, "four"},
                           {{9, 10, 11, 12}, 0x84, "Off"},
                           {{13, 14, 15, 16}, DGT_ICON, std::string("\x34\x12", 2)},
                           {{17, 18, 19, 20}, DGT_EDIT_TEXT, long_text},
                           {{21, 22, 23, 24}, DGT_USER_ITEM, ""}});
    ASSERT_TRUE(list);
    EXPECT_EQ(dgt_dialog_template_item_count_get_f(list), 6);
    struct expected {
        int16_t item;
        gm_2d_rect_type rect;
        int16_t type;
        std::string text;
    };
    const expected cases[] = {
        {1, {1, 2, 3, 4}, DGT_BUTTON, "Five!"},     // odd length: one pad byte follows
        {2, {5, 6, 7, 8}, DGT_STATIC_TEXT, "four"}, // even: none
        {3, {9, 10, 11, 12}, DGT_BUTTON, "Off"},    // disabled bit cleared from the type
        {5, {17, 18, 19, 20}, DGT_EDIT_TEXT, long_text},
    };
    for (const expected& c : cases) {
        SCOPED_TRACE(c.item);
        gm_2d_rect_type rect{};
        int16_t type = -1;
        char text[256];
        ASSERT_TRUE(dgt_dialog_template_item_get_f(list, c.item, &rect, text, &type));
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::string(text), c.text);
    }
    EXPECT_TRUE(dgt_dialog_template_item_disabled_f(list, 3));
    EXPECT_FALSE(dgt_dialog_template_item_disabled_f(list, 1));
    char id_text[256];
    int16_t type = 0;
    ASSERT_TRUE(dgt_dialog_template_item_get_f(list, 4, nullptr, id_text, &type));
    int16_t id = 0;
    // An icon item's data is a binary number and not text, so its two bytes are copied out: 0x34,
    // 0x12 read as 0x1234 in little-endian order.
    std::memcpy(&id, id_text, 2);
    EXPECT_EQ(type, DGT_ICON);
    EXPECT_EQ(id, 0x1234);
    dgt_dialog_template_unload_f(list);
}

TEST_F(DialogTemplates, RequestsOutsideTheListFailAndLeaveOutputsAlone) {
    Handle list = list_of({{{1, 2, 3, 4}, DGT_BUTTON, "OK"}}); // stored count 0: one item
    EXPECT_EQ(dgt_dialog_template_item_count_get_f(list), 1);
    // Just below the first item, negative, and just past the last. The text is emptied on failure,
    // while the rectangle and type keep their earlier values.
    for (int16_t item : {int16_t(0), int16_t(-1), int16_t(2)}) {
        gm_2d_rect_type rect{7, 7, 7, 7};
        int16_t type = 99;
        char text[256] = "poison";
        EXPECT_FALSE(dgt_dialog_template_item_get_f(list, item, &rect, text, &type));
        EXPECT_STREQ(text, "");
        EXPECT_EQ(rect.top, 7);
        EXPECT_EQ(type, 99);
    }
    EXPECT_TRUE(dgt_dialog_template_item_get_f(list, 1, nullptr, nullptr, nullptr));
    char text[256] = "poison";
    EXPECT_EQ(dgt_dialog_template_item_count_get_f(Handle()), 0);
    EXPECT_FALSE(dgt_dialog_template_item_get_f(Handle(), 1, nullptr, text, nullptr));
    EXPECT_STREQ(text, "");
    dgt_dialog_template_unload_f(list);
}

TEST_F(DialogTemplates, RectanglesAreScaledOnReading) {
    en_dialog_item_scale_x = 1.25f;
    en_dialog_item_scale_y = 1.1f;
    Handle list = list_of({{{10, 20, 30, 40}, DGT_BUTTON, "OK"}, {{-10, -20, 7, 9}, DGT_BUTTON, "No"}});
    gm_2d_rect_type rect{};
    ASSERT_TRUE(dgt_dialog_template_item_get_f(list, 1, &rect, nullptr, nullptr));
    // Top and bottom use the y factor, left and right the x factor: 10 * 1.1 is 11 and 40 * 1.25
    // is 50.
    EXPECT_EQ(rect.top, 11);
    EXPECT_EQ(rect.left, 25);
    EXPECT_EQ(rect.bottom, 33);
    EXPECT_EQ(rect.right, 50);
    ASSERT_TRUE(dgt_dialog_template_item_get_f(list, 2, &rect, nullptr, nullptr)); // truncated toward zero
    EXPECT_EQ(rect.top, -11);
    EXPECT_EQ(rect.left, -25);
    // 7 * 1.1 is 7.7 and 9 * 1.25 is 11.25, and both lose the fraction instead of being rounded.
    EXPECT_EQ(rect.bottom, 7);
    EXPECT_EQ(rect.right, 11);
    // Scaling the list itself, then reading with factors of 1, gives the same numbers.
    dgt_dialog_items_scale(list);
    // Left as they were, the factors would apply a second time on reading and turn 50 into 62.
    en_dialog_item_scale_x = en_dialog_item_scale_y = 1.0f;
    ASSERT_TRUE(dgt_dialog_template_item_get_f(list, 1, &rect, nullptr, nullptr));
    EXPECT_EQ(rect.top, 11);
    EXPECT_EQ(rect.right, 50);
    dgt_dialog_items_scale(Handle()); // ignored
    dgt_dialog_template_unload_f(list);
}

TEST_F(DialogTemplates, ListsLoadFromTheResources) {
    Handle list = dgt_dialog_template_load_f(608); // the whole-number dialog
    ASSERT_TRUE(list);
    EXPECT_GE(dgt_dialog_template_item_count_get_f(list), 4);
    int16_t type = 0;
    char text[256];
    ASSERT_TRUE(dgt_dialog_template_item_get_f(list, 1, nullptr, text, &type));
    EXPECT_EQ(type, DGT_BUTTON);
    ASSERT_TRUE(dgt_dialog_template_item_get_f(list, 3, nullptr, text, &type));
    EXPECT_EQ(type, DGT_EDIT_TEXT);
    dgt_dialog_template_unload_f(list);
    EXPECT_FALSE(em_error_occurred_f());

    // A list that does not exist gives an empty handle and registers an error, which the test
    // reads back by its code.
    EXPECT_FALSE(dgt_dialog_template_load_f(32123));
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, DGT_RES_NOT_FOUND);
    EXPECT_FALSE(dgt_dialog_template_item_ids_set_e(list, 1));
}

} // namespace
