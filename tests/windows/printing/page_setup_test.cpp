/*
 * Runs the page-setup dialog of a dance and checks what it leaves in the dance's print record. A
 * dialog test first queues its clicks and keys, then makes the call that opens the dialog, which
 * works through them until Return or Escape ends it. The places to click are therefore worked out
 * from the dialog's template and its item list, before any dialog is open. Other tests skip the
 * dialog and check the record itself: its fresh values, its bytes in a saved file, and the
 * defaults put in when its page format is absent or unreadable.
 */
#include "printing/page_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "host/resources/resources.h"
#include "windows_layer_fixture.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_script.h"
#include "printing/dance_print.h"
#include "support/sdl_mouse_event.h"

namespace {

// Items of list 1350 counted from 0 (the first appended item is n).
enum : int16_t { kNotes = 0, kNoteLines = 2, kFrontView = 4, kSideView = 5, kTopView = 6 };

// Gives each test a new dance of its own, so every test starts from the fresh record values that
// the first test lists.
class PageSetup : public WindowsLayerTest {
protected:
    void SetUp() override {
        WindowsLayerTest::SetUp();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance_));
    }
    // Returns a copy of the record, so a value taken before the dialog runs can be compared with
    // one taken after it.
    DP_DANCE_PRINT_TYPE record() const { return **dp_print_data_get_f(dance_); }

    // A click at the middle of a global rectangle.
    static void click(const gm_2d_rect_type& r) {
        const int h = (r.left + r.right) / 2, v = (r.top + r.bottom) / 2;
        // Press and release are both queued at the same point, in this order, for the dialog to
        // take as one click.
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, h, v), 0);
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, h, v), 0);
    }
    // A click on one of the dialog's own items.
    static void click_own(int16_t item) {
        gm_2d_rect_type r{};
        ASSERT_TRUE(dm_template_item_global_rect_get_f(PT_PAGE_SETUP_DIALOG, false, item, &r));
        click(r);
    }
    // A click on an appended item: list 1350 stands below the dialog's own content.
    static void click_appended(int16_t index) {
        gm_2d_rect_type content{};
        ASSERT_TRUE(dm_template_content_rect_get_f(PT_PAGE_SETUP_DIALOG, false, &content));
        const nlohmann::json* list = hr_resource_get("item_lists", DP_ITEM_LIST_PAGE_SETUP);
        ASSERT_TRUE(list);
        const auto& rect = (*list)[size_t(index)]["rect"];
        // The list gives a rectangle as top, left, bottom, right, counted from the bottom left
        // corner of the dialog's own content. With a content bottom of 300, an item top of 10
        // becomes 310 on the screen.
        const int16_t top = int16_t(content.bottom + rect[0].get<int>()),
                      left = int16_t(content.left + rect[1].get<int>());
        click({top, left, int16_t(content.bottom + rect[2].get<int>()), int16_t(content.left + rect[3].get<int>())});
    }

    int32_t dance_ = DC_NO_DOCUMENT;
};

TEST_F(PageSetup, ANewDanceHasItsPrintRecordWhichRoundTripsBigEndianThroughItsFile) {
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(dance_);
    DT_DATA_HNDL stored = dt_data_field_hndl_get_f(dance, DP_DATA_KIND_DANCE_PRINT);
    ASSERT_TRUE(stored) << "made with the dance";
    // Elements are single bytes, so a stored page format counts as PT_PAGE_FORMAT_SIZE elements.
    EXPECT_EQ(dt_data_element_size_get_f(stored), 1);
    const DP_DANCE_PRINT_TYPE fresh = record();
    EXPECT_EQ(fresh.cell_width, 35);
    EXPECT_EQ(fresh.dancers_per_page, 17);
    EXPECT_EQ(fresh.zoom, 4200);
    EXPECT_EQ(fresh.show_notes, 1);
    EXPECT_EQ(fresh.note_lines, 3);
    EXPECT_EQ(fresh.view, 0);

    // Both values differ from the fresh ones (3 and 0), so a copy that merely came up with
    // defaults would fail below.
    DP_DANCE_PRINT_HNDL print = dp_print_data_get_f(dance_);
    (*print)->note_lines = 7;
    (*print)->view = 5;
    const PT_PAGE_FORMAT_TYPE letter{PT_PAPER_LETTER, PT_ORIENTATION_LANDSCAPE, 80};
    ASSERT_FALSE(pt_print_data_from_mac_e(print.as<DT_DATA_HEADER_TYPE_STRUCT>(), &letter));
    const FM_FILE_IDENTIFIER_TYPE path = file("printed.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &path));

    // The raw bytes are searched, because reading the file back with the same program would not
    // show a wrong byte order.
    std::ifstream in(root_ + "/printed.zva", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // cell width 35, cell height 50, 17 dancers a page, title width 50; then the page format.
    EXPECT_NE(bytes.find(std::string("\x00\x23\x00\x32\x00\x11\x00\x32", 8)), std::string::npos);
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // The last pair, 00 50 in hexadecimal, is the scale 80 with its high byte first.
    EXPECT_NE(bytes.find(std::string("ZVPF\x00\x01\x00\x01\x00\x01\x00\x50", 12)), std::string::npos);

    const int32_t copy = dc_document_read_f(&path, FM_READ_ONLY);
    ASSERT_NE(copy, DC_NO_DOCUMENT);
    DP_DANCE_PRINT_HNDL read = dp_print_data_get_f(copy);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)->note_lines, 7);
    EXPECT_EQ((*read)->view, 5);
    EXPECT_EQ((*read)->cell_width, 35);
    PT_PAGE_FORMAT_TYPE format;
    EXPECT_EQ(pt_mac_print_record_create_f(read.as<DT_DATA_HEADER_TYPE_STRUCT>(), &format), 0);
    EXPECT_EQ(format.paper, PT_PAPER_LETTER);
    EXPECT_EQ(format.orientation, PT_ORIENTATION_LANDSCAPE);
    EXPECT_EQ(format.scale, 80);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PageSetup, ARecordWithoutAPageFormatGetsTheDefaultsAndMarginsOf24) {
    DP_DANCE_PRINT_HNDL print = dp_print_data_get_f(dance_);
    PT_PAGE_FORMAT_TYPE format;
    // A scale that is neither the default nor stored anywhere, to show that the call fills the
    // format in.
    format.scale = 333;
    ASSERT_EQ(pt_mac_print_record_create_f(print.as<DT_DATA_HEADER_TYPE_STRUCT>(), &format), 0);
    EXPECT_EQ(format.paper, PT_PAPER_A4);
    EXPECT_EQ(format.scale, PT_SCALE_DEFAULT);
    EXPECT_EQ((*print)->print_header.margin_left, 24);
    EXPECT_EQ((*print)->print_header.margin_bottom, 24);
    EXPECT_EQ(dt_data_element_count_get_f(print.as<DT_DATA_HEADER_TYPE_STRUCT>()), PT_PAGE_FORMAT_SIZE) << "kept";
    // A block this program cannot read (another version) is taken as none.
    char* block = dt_data_element_index_ptr_get_f(print.as<DT_DATA_HEADER_TYPE_STRUCT>(), 0);
    // Byte 5 is the low byte of the 16-bit number after the four letters, which is 1 in a block
    // written by this program. The call above stored the block, so there is one to alter.
    block[5] = 9;
    (*print)->print_header.margin_left = 50;
    // The left margin was just set to 50; its return to 24 shows that the defaults were applied
    // again.
    ASSERT_EQ(pt_mac_print_record_create_f(print.as<DT_DATA_HEADER_TYPE_STRUCT>(), &format), 0);
    EXPECT_EQ((*print)->print_header.margin_left, 24);
}

// Return is the sole input, so the 1 stored for the view comes from the box the dialog checked by
// itself.
TEST_F(PageSetup, WithNoViewChosenTheFirstViewBoxOpensChecked) {
    return_key();
    EXPECT_TRUE(dp_dance_print_dialog_page_set_up_f(dance_));
    EXPECT_EQ(record().view, 1) << "view 0's box was checked when the dialog opened";
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PageSetup, UncheckingNotesHidesTheLineFieldAndCheckingShowsAndSelectsIt) {
    click_appended(kNotes); // off: the field and its label go (typing reaches nothing)
    type("7");
    return_key();
    dp_dance_print_dialog_page_set_up_f(dance_);
    EXPECT_EQ(record().show_notes, 0);
    EXPECT_EQ(record().note_lines, 3);

    // The second dialog starts from what the first one stored, notes off, so the same click now
    // turns them on.
    click_appended(kNotes); // on again: the field is back, its text selected
    type("5");
    return_key();
    dp_dance_print_dialog_page_set_up_f(dance_);
    EXPECT_EQ(record().show_notes, 1);
    // 5 and not 35 or 53: the typed digit replaced the selected 3.
    EXPECT_EQ(record().note_lines, 5);
}

// The items are read at every event, so what counts is text that never reads as a whole number.
TEST_F(PageSetup, NoteLinesThatAreNotAWholeNumberLeaveTheRecordsValue) {
    // Neither text changes the record, so the second pass starts from 3 again.
    for (const char* typed : {".5", "a"}) {
        SCOPED_TRACE(typed);
        type(typed); // the field opens selected
        return_key();
        dp_dance_print_dialog_page_set_up_f(dance_);
        EXPECT_EQ(record().note_lines, 3);
    }
}

TEST_F(PageSetup, CancelAnswersTrueReportsNothingAndLeavesTheDanceAsItWas) {
    const DP_DANCE_PRINT_TYPE before = record();
    click_appended(kNotes);
    click_appended(kSideView);
    click_own(PT_ITEM_LEGAL);
    escape_key();
    EXPECT_EQ(dp_command_function_page_setup(DP_COMMAND_PAGE_SETUP, 0, dance_, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());
    const DP_DANCE_PRINT_TYPE after = record();
    // The fields before margin_left are left out of the comparison. The length is right as long as
    // print_header stands first in the record, since the offset is counted within that header.
    EXPECT_EQ(std::memcmp(&before.print_header.margin_left, &after.print_header.margin_left,
                          sizeof before - offsetof(PT_PRINT_DATA_HEADER_TYPE, margin_left)),
              0);
    // Reading the page format stores a default one in a record that has none, so a count of 0
    // shows that cancelling leaves even that out of the dance.
    EXPECT_EQ(dt_data_element_count_get_f(dp_print_data_get_f(dance_).as<DT_DATA_HEADER_TYPE_STRUCT>()), 0);
    EXPECT_FALSE(dc_document_changed_get_f(dance_));
}

TEST_F(PageSetup, OkKeepsThePaperTheViewsAndMarksTheDanceChanged) {
    EXPECT_EQ(dp_command_function_page_setup(DP_COMMAND_PAGE_SETUP, 0, dance_, CM_PHASE_ENABLE), 1);
    // Without a document the command is disabled.
    EXPECT_EQ(dp_command_function_page_setup(DP_COMMAND_PAGE_SETUP, 0, -1, CM_PHASE_ENABLE), 0);
    click_own(PT_ITEM_LETTER);
    click_own(PT_ITEM_LANDSCAPE);
    click_appended(kFrontView); // off
    click_appended(kTopView);
    return_key();
    EXPECT_EQ(dp_command_function_page_setup(DP_COMMAND_PAGE_SETUP, 0, dance_, CM_PHASE_RUN), 1);
    // The view holds one bit a box. It opens as 1 with the front view checked; the first click
    // clears that bit and the second sets 4. A result of 5 would mean the front view had stayed
    // on.
    EXPECT_EQ(record().view, 4);
    PT_PAGE_FORMAT_TYPE format;
    ASSERT_EQ(pt_mac_print_record_create_f(dp_print_data_get_f(dance_).as<DT_DATA_HEADER_TYPE_STRUCT>(), &format), 0);
    EXPECT_EQ(format.paper, PT_PAPER_LETTER);
    EXPECT_EQ(format.orientation, PT_ORIENTATION_LANDSCAPE);
    EXPECT_TRUE(dc_document_changed_get_f(dance_));
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
