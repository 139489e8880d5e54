/*
 * Checks the loop that prints a document page by page, and the rectangles it prints into. Most
 * tests call the loop directly with a small page function, which notes the pages it was asked for
 * in global variables, and then read the finished PDF with pdfinfo. The later tests come in
 * through the print dialog and the print command, with their keys queued before the call. The
 * globals outlive a run, so they are set back before each run whose pages are counted. One test
 * hands a job to a real printer and is skipped where there is none.
 */
#include "printing/print_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/memory_manager.h"
#include "host/print/print.h"
#include "platform/dialog_script.h"
#include "core/strings.h"
#include "platform/file_dialogs.h"
#include "printing_fixture.h"
#include "support/log_lines.h"

namespace {

// A bare print record: the header with no elements, hence without a page format. The caller
// disposes of it.
DT_DATA_HNDL print_record_make() {
    return dt_data_create_without_template_f(34, int32_t(sizeof(PT_PRINT_DATA_HEADER_TYPE)), 1,
                                             DT_ELEMENT_KIND_GENERIC);
}

// A page function that never says it drew the last page, or says so at page `last_at`.
int16_t g_pages_asked[400];
// Both the number of calls so far and the next free slot of g_pages_asked. The 400 slots would
// hold even the 300 pages one case asks for, should the loop's limit of 100 fail.
int32_t g_pages_count = 0;
// Page numbers reach the page function counted from 0, so -1 matches no page and the function does
// not call any page the last.
int16_t g_last_at = -1;
// Answers true at the page that is the last; the page it answers for is drawn and counted too.
bool counting_page(int32_t, int16_t page, const gm_2d_rect_type* page_rect, const gm_2d_rect_type*) {
    g_pages_asked[g_pages_count++] = page;
    gm_2d_rect_type r = *page_rect;
    // Drawn on a copy, as the page rectangle is const.
    gm_2d_rect_frame(&r);
    return page == g_last_at;
}

// A document of three pages, answering "last" for the blank page past its end as the score does.
bool three_pages(int32_t document, int16_t page, const gm_2d_rect_type* page_rect, const gm_2d_rect_type* update) {
    // Answers before counting, so the blank page does not show in g_pages_count. The third page
    // (number 2) still answers false: the loop learns of the end one page late, at number 3.
    if (page >= 3) return true;
    counting_page(document, page, page_rect, update);
    return false;
}

// Adds a direct run of the loop to the printing fixture and clears the page globals, which would
// otherwise carry over from the test before.
class PrintLoop : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        g_pages_count = 0;
        g_last_at = -1;
    }
    // The loop run on its own, to a PDF file below the temporary folder.
    int16_t loop_run(int16_t first, int16_t last, const PT_PAGE_FORMAT_TYPE& format, PT_PRINT_SETTINGS_TYPE* settings,
                     pt_page_function function = counting_page) {
        // The settings belong to the caller, who can read afterwards what the loop stored back in
        // them, such as the last page.
        settings->pdf_path = root_ + "/pages.pdf";
        settings->first_page = first;
        settings->last_page = last;
        MyDocData data;
        data.format = format;
        data.page_function = function;
        DT_DATA_HNDL record = print_record_make();
        // The format goes into the record before the rectangles are asked for, since they are
        // worked out from the record's paper, orientation and scale.
        pt_print_data_from_mac_e(record, &format);
        EXPECT_TRUE(pt_print_rects_for_destination_get(record, "", &data.page, &data.paper));
        dt_data_dispose(record);
        PT_PRINT_SESSION_TYPE session;
        return MyDoPrintLoop(&session, &format, settings, &data);
    }
};

TEST_F(PrintLoop, ARecordWithoutAPageFormatGetsMarginsOf24AndKeepsTheDefaultFormat) {
    DT_DATA_HNDL record = print_record_make();
    ASSERT_TRUE(record);
    gm_2d_rect_type page{}, paper{};
    ASSERT_TRUE(pt_print_rects_for_destination_get(record, "", &page, &paper));
    const PT_PRINT_DATA_HEADER_TYPE& header = **record.as<PT_PRINT_DATA_HEADER_TYPE>();
    EXPECT_EQ(header.margin_left, 24);
    EXPECT_EQ(header.margin_bottom, 24);
    EXPECT_EQ(dt_data_element_count_get_f(record), PT_PAGE_FORMAT_SIZE) << "the format made is stored";
    const gm_2d_rect_type a4{0, 0, 842, 595};
    EXPECT_TRUE(gm_2d_rect_equal_f(&paper, &a4)) << "A4 upright, in points";
    EXPECT_EQ(page.top, 24);
    EXPECT_EQ(page.left, 24);
    EXPECT_EQ(page.bottom, 842 - 24);
    EXPECT_EQ(page.right, 595 - 24);

    // Letter across at half size holds twice the points each way.
    const PT_PAGE_FORMAT_TYPE letter{PT_PAPER_LETTER, PT_ORIENTATION_LANDSCAPE, 50};
    ASSERT_FALSE(pt_print_data_from_mac_e(record, &letter));
    ASSERT_TRUE(pt_print_rects_for_destination_get(record, "", &page, &paper));
    // Letter across is 612 points high; at 50 percent the same sheet takes 612 * 100 / 50 = 1224.
    EXPECT_EQ(paper.bottom, 612 * 2);
    EXPECT_EQ(paper.right, 792 * 2);
    EXPECT_EQ((*record.as<PT_PRINT_DATA_HEADER_TYPE>())->margin_top, 24) << "the record's margins stay";
    dt_data_dispose(record);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PrintLoop, ThePageWidensToTheRecordsMarginsAndOneAlreadyInsideThemStays) {
    PT_PRINT_DATA_HEADER_TYPE header{};
    header.margin_left = 12;
    header.margin_right = 12;
    header.margin_top = 30;
    header.margin_bottom = 0;
    const gm_2d_rect_type paper{0, 0, 842, 595};
    struct {
        gm_2d_rect_type page, widened;
    } cases[] = {
        {{0, 0, 842, 595}, {30, 12, 842, 583}},   // no hardware margins (PDF)
        {{18, 18, 824, 577}, {30, 18, 824, 577}}, // a printer's margins wider than left, right, bottom
        {{40, 20, 800, 560}, {40, 20, 800, 560}}, // already inside every margin
        {{29, 11, 842, 584}, {30, 12, 842, 583}}, // one point short of each
    };
    for (const auto& c : cases) {
        gm_2d_rect_type page = c.page;
        // Each edge moves inward to the record's margin unless it is already further in. The right
        // limit is 595 - 12 = 583: a page edge at 584 is brought to 583, while one at 577 stays.
        pt_page_rect_widen(&header, &paper, &page);
        EXPECT_TRUE(gm_2d_rect_equal_f(&page, &c.widened))
            << c.page.top << "," << c.page.left << " -> " << page.top << "," << page.left << "," << page.bottom << ","
            << page.right;
    }
    // Fractions are dropped toward zero: -0.5 becomes 0, where rounding down would give -1, and
    // 842.99 becomes 842 rather than 843.
    PT_RECT_TYPE doubles{-0.5, 10.9, 842.99, 595.2};
    gm_2d_rect_type truncated{};
    PMRectToRect(&doubles, &truncated);
    EXPECT_EQ(truncated.top, 0);
    EXPECT_EQ(truncated.left, 10);
    EXPECT_EQ(truncated.bottom, 842);
    EXPECT_EQ(truncated.right, 595);
}

TEST_F(PrintLoop, PagesRunFromTheFirstAskedToAHundredAtMostOrTheOneThePageFunctionCallsLast) {
    const PT_PAGE_FORMAT_TYPE a4{};
    struct {
        int16_t first, last, last_at;
        int32_t pages, first_asked;
    } cases[] = {
        {1, 300, -1, 100, 0}, // over 100 pages: 100 print
        {1, 100, 6, 7, 0},    // the page function says page 7 was the last
        {3, 5, -1, 3, 2},     // pages 3 to 5 asked for: page numbers 2..4 drawn
        {1, 1, -1, 1, 0},
    };
    for (const auto& c : cases) {
        // SetUp clears the count once a test, so each case has to clear it again.
        g_pages_count = 0;
        g_last_at = c.last_at;
        PT_PRINT_SETTINGS_TYPE settings;
        EXPECT_EQ(loop_run(c.first, c.last, a4, &settings), 0);
        EXPECT_EQ(g_pages_count, c.pages);
        // Pages asked for count from 1 and the page function's from 0: asking for page 3 calls it
        // first with 2.
        EXPECT_EQ(g_pages_asked[0], c.first_asked);
        EXPECT_LE(settings.last_page, PT_LAST_PAGE_MAX) << "the last page is stored back";
        const std::string path = root_ + "/pages.pdf";
        EXPECT_EQ(pdfinfo(path, "Pages"), std::to_string(c.pages));
        // These 15 characters end at the opening bracket, so the paper name that follows does not
        // matter.
        EXPECT_EQ(pdfinfo(path, "Page size").substr(0, 15), "595 x 842 pts (");
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
    PT_PRINT_SETTINGS_TYPE settings;
    ASSERT_EQ(loop_run(1, 2, PT_PAGE_FORMAT_TYPE{PT_PAPER_LETTER, PT_ORIENTATION_LANDSCAPE, 100}, &settings), 0);
    EXPECT_EQ(pdfinfo(root_ + "/pages.pdf", "Page size"), "792 x 612 pts (letter)");
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PrintLoop, AFileThatCannotBeWrittenIsReportedAndTheOldFileKept) {
    {
        // The inner block closes the stream, which puts the text on the disk before the loop runs.
        std::ofstream old(root_ + "/pages.pdf");
        old << "the earlier file";
    }
    PT_PRINT_SETTINGS_TYPE settings;
    // The folder does not exist, so the output file cannot be made there.
    settings.pdf_path = root_ + "/no such folder/pages.pdf";
    MyDocData data;
    data.page_function = counting_page;
    data.paper = {0, 0, 842, 595};
    // The rectangles are set by hand, as loop_run would put its own path in the settings: A4 less
    // 24 points a side, 842 - 24 = 818 and 595 - 24 = 571.
    data.page = {24, 24, 818, 571};
    PT_PRINT_SESSION_TYPE session;
    // Made just before the run, so that the lines it reports as added come from the run alone.
    const log_lines log;
    EXPECT_NE(MyDoPrintLoop(&session, &data.format, &settings, &data), 0);
    EXPECT_EQ(log.added(), std::vector<std::string>{"Printing to " + settings.pdf_path + " failed"});
    ASSERT_TRUE(em_error_occurred_f());
    char message[256];
    em_error_message_get(message, sizeof message);
    EXPECT_NE(std::string(message).find("no such folder/pages.pdf"), std::string::npos) << message;
    // The loop gives up before it asks for a first page.
    EXPECT_EQ(g_pages_count, 0);
    std::ifstream old(root_ + "/pages.pdf");
    std::string kept;
    std::getline(old, kept);
    EXPECT_EQ(kept, "the earlier file");
}

TEST_F(PrintLoop, PagesAskedForPastTheDocumentsEndWriteNothingAndSaySo) {
    const std::string path = root_ + "/pages.pdf";
    PT_PRINT_SETTINGS_TYPE settings;
    // Page numbers 1 and 2 are drawn; number 3 answers true as the blank page and ends the run
    // long before 60.
    ASSERT_EQ(loop_run(2, 60, PT_PAGE_FORMAT_TYPE{}, &settings, three_pages), 0);
    EXPECT_EQ(pdfinfo(path, "Pages"), "2") << "pages 2 and 3, the blank one past the end left out";

    g_pages_count = 0;
    const log_lines log;
    // The first number asked for is 49, already past the end, so no page is drawn and the run
    // counts as failed.
    EXPECT_NE(loop_run(50, 60, PT_PAGE_FORMAT_TYPE{}, &settings, three_pages), 0);
    EXPECT_EQ(log.added(), std::vector<std::string>{"Printing to " + path + " failed"});
    ASSERT_TRUE(em_error_occurred_f());
    char message[256];
    em_error_message_get(message, sizeof message);
    EXPECT_NE(std::string(message).find("50 to 60"), std::string::npos) << message;
    // The two pages are those of the run above: a failed run must not replace a finished file of
    // the same name.
    EXPECT_EQ(pdfinfo(path, "Pages"), "2") << "the earlier file stays";
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(PrintLoop, TheDialogPrintsToTheChosenPdfFileAndItsCancelRecordsNoError) {
    const int32_t dance = dance_make(1, 20);
    DT_DATA_HNDL record = dp_print_data_get_f(dance).as<DT_DATA_HEADER_TYPE_STRUCT>();
    // Queued before the call, which does not return until the dialog is done.
    escape_key();
    EXPECT_FALSE(pt_print_document_f(dance, record, counting_page));
    EXPECT_FALSE(em_error_occurred_f()) << "the user's cancel is no error";
    EXPECT_EQ(g_pages_count, 0);

    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    // The save dialog starts from this default location, which puts the files under root_, where
    // pdfinfo looks for them.
    fmd_default_location_set_f(&anchor);
    // Page number 1 is the last, so pages 0 and 1 make a document of two.
    g_last_at = 1;
    return_key(); // Print, to the one destination there is without printers: a PDF file
    return_key(); // the save dialog's proposal: the dance's name
    EXPECT_TRUE(pt_print_document_f(dance, record, counting_page));
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(g_pages_count, 2);
    char name[256] = "";
    dc_document_name_get(dance, name);
    EXPECT_EQ(pdfinfo(root_ + "/" + name + ".pdf", "Pages"), "2") << name;

    g_pages_count = 0;
    return_key();
    // The typed name takes the place of the proposed one.
    type("score.pdf");
    return_key();
    const log_lines log;
    EXPECT_TRUE(pt_print_document_f(dance, record, counting_page));
    EXPECT_EQ(pdfinfo(root_ + "/score.pdf", "Pages"), "2");
    EXPECT_TRUE(log.has_line_starting_f("Printed to " + root_ + "/score.pdf")) << testing::PrintToString(log.added());
}

// Printing a dance changes nothing in it: its print record keeps what it held, though the
// pages were laid out in it (a row height, the zoom, view 0 taken as the first view), and the
// dance is not marked changed; only Page Setup marks it.
TEST_F(PrintLoop, PrintingADanceLeavesItAndItsPrintRecordAsTheyWere) {
    const int32_t dance = dance_make(2, 20);
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(dance);
    (*record)->view = 0;
    (*record)->zoom = 1000;
    (*record)->cell_height = 1;
    // The dance starts unmarked, so a mark found at the end can come from the printing alone.
    dc_document_changed_clear(dance);
    // Copies the handle's whole block, by the size the handle reports and not by that of the
    // struct, so a block that has grown differs as well.
    auto bytes = [](DP_DANCE_PRINT_HNDL r) {
        const char* at = reinterpret_cast<const char*>(*r);
        return std::string(at, size_t(mm_handle_size_get_f(r)));
    };
    const std::string before = bytes(record);
    FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
    fmd_default_location_set_f(&anchor);
    return_key(); // Print, to a PDF file
    type("score.pdf");
    return_key();
    EXPECT_EQ(dp_command_function_print(DP_COMMAND_PRINT, 0, dance, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_NE(pdfinfo(root_ + "/score.pdf", "Pages"), "");
    // The record is asked for again instead of using the earlier handle, so the comparison is with
    // what the dance holds now.
    EXPECT_EQ(bytes(dp_print_data_get_f(dance)), before);
    EXPECT_FALSE(dc_document_changed_get_f(dance));
}

TEST_F(PrintLoop, APrinterTakesTheJobWhereOneIsConfigured) {
    const std::vector<hp_destination> printers = hp_destinations_get(true);
    // This run sends a real one-page job to the first printer listed, so it needs a machine that
    // has one.
    if (printers.empty()) GTEST_SKIP() << "no CUPS destination on this machine";
    PT_PRINT_SETTINGS_TYPE settings;
    settings.destination = printers.front().name;
    st_str_copy_f(settings.job_name, "zelvatrope test", 256);
    g_last_at = 0;
    MyDocData data;
    data.page_function = counting_page;
    DT_DATA_HNDL record = print_record_make();
    // The rectangles are asked for this printer by name, since a printer can have wider margins of
    // its own than a PDF file.
    ASSERT_TRUE(pt_print_rects_for_destination_get(record, settings.destination.c_str(), &data.page, &data.paper));
    dt_data_dispose(record);
    PT_PRINT_SESSION_TYPE session;
    EXPECT_EQ(MyDoPrintLoop(&session, &data.format, &settings, &data), 0);
    EXPECT_EQ(g_pages_count, 1);
}

} // namespace
