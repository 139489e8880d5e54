/*
 * Checks that the windows of a document can be saved as placement records and opened again with
 * the same kind, rectangle and stacking order. Each test opens windows on a fresh document, saves
 * them into one of its window arrays or into its root, and then counts the records or walks the
 * live windows. Window kinds need an installed maker function before a placement of that kind can
 * open, so the fixture installs makers before the test body and takes them out afterwards.
 */
#include "view_framework/window_save.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temporary_folder.h"
#include "views_fixture.h"
#include "view_framework/view_old.h"
#include "core/error_manager.h"
#include "file/file_formats.h"
#include "host/files/files.h"

namespace {

// A camera window marks its placement as one left out of the list of id 0.
class marking_window : public vwc_view_window_class {
public:
    bool save_e(DT_DATA_HNDL record) override {
        // The mark is only the record's id. The base class still fills in the placement, so the
        // window is missing from array 0 yet counted in the array of WS_ARRAY_ID_ALL.
        dt_data_id_set(record, WS_ARRAY_ID_ALL);
        return vwc_view_window_class::save_e(record);
    }
};

class WindowSave : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        dc_initialize();
        fm_file_kind_formats_register();
        vwt_class_function_new_install(VW_WINDOW_KIND_CAMERA,
                                       []() -> vwc_view_window_class* { return new marking_window; });
        // Stand-ins for the windows layer's own: placements open only kinds something makes.
        for (int16_t kind : kStandInKinds)
            vwt_class_function_new_install(kind, []() -> vwc_view_window_class* { return new vwc_view_window_class; });
        folder_ = test_temporary_folder_make("zv-window-save");
        ASSERT_FALSE(folder_.empty());
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document_));
        // The root must exist before anything is saved, because the placements are kept in the
        // document's data. One test walks the elements of this directory to count them.
        dc_document_data_hndl_set(document_, dt_data_directory_create_f(fourcc("TDOC")));
    }
    void TearDown() override {
        // Tests dispose, create and reopen documents, so document_ may no longer name the open
        // one. Every slot is looked at instead.
        for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d)
            if (dc_document_hndl_get_f(d)) dc_document_dispose_f(d, false);
        // The makers are registered outside the fixture object and would outlast it. Installing
        // null takes each one out again.
        vwt_class_function_new_install(VW_WINDOW_KIND_CAMERA, nullptr);
        for (int16_t kind : kStandInKinds) vwt_class_function_new_install(kind, nullptr);
        std::filesystem::remove_all(folder_);
        ViewsTest::TearDown();
    }
    // The identifier of a name in the temporary folder.
    FM_FILE_IDENTIFIER_TYPE file(const char* name) const {
        // Only builds the identifier and creates no file. The folder is resolved to a volume and
        // directory pair, and a failure there is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        fmi_file_identifier_name_set_f(&id, name);
        int16_t volume = 0;
        int32_t directory = 0;
        EXPECT_EQ(hf_path_to_folder(folder_, volume, directory), 0);
        id.volume_ref_num = volume;
        id.directory_id = directory;
        return id;
    }
    // Windows of the document, front first.
    static std::vector<int32_t> document_windows(int32_t document) {
        // The search starts from -2, and each window found is passed back in so that the next call
        // goes on behind it. A negative result ends the walk, which leaves an empty vector when
        // nothing matches.
        std::vector<int32_t> out;
        for (int32_t w = vw_view_window_find_f(document, -1, -2, 1); w >= 0;
             w = vw_view_window_find_f(document, -1, w, 1))
            out.push_back(w);
        return out;
    }
    // A shown window of the document at the screen rectangle; it comes to the front.
    int32_t window(int16_t kind, gm_2d_rect_type rect) { return ViewsTest::window(kind, document_, rect); }
    static gm_2d_rect_type rect_of(int32_t w) {
        gm_2d_rect_type r{};
        vw_view_window_screen_rect_get(w, &r);
        return r;
    }
    static int16_t kind_of(int32_t w) { return vw_view_window_kind_get_f(w); }
    static void windows_close() {
        // Goes through every slot id whether or not a window is open there, so it relies on the
        // dispose call accepting unused ids.
        for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT; ++id) vw_view_window_dispose(id);
    }
    static constexpr int16_t kStandInKinds[] = {VW_WINDOW_KIND_FIGURE_EDITOR, VW_WINDOW_KIND_STAGE,
                                                VW_WINDOW_KIND_TIMELINE};
    std::string folder_;
    int32_t document_ = -1;
};

bool same(const gm_2d_rect_type& a, const gm_2d_rect_type& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(WindowSave, TheWindowsOfADocumentReopenBackToFrontFromItsFile) {
    const gm_2d_rect_type rects[] = {{40, 10, 300, 400}, {60, 420, 300, 780}, {320, 10, 560, 780}};
    // Each new window comes to the front, so the last entry of rects is opened first. That way
    // rects[i] matches document_windows()[i], which also runs front first.
    window(1, rects[2]); // back
    window(4, rects[1]);
    window(2, rects[0]); // front
    ASSERT_FALSE(ws_window_save_document_windows_save_e(document_, 0));
    DT_DATA_HNDL array = ws_document_windows_array_get_f(document_, 0);
    ASSERT_TRUE(array);
    ASSERT_EQ(dt_data_element_count_get_f(array), 3);
    WS_WINDOW_SAVE_FIELDS back{};
    ws_window_save_fields_get(dt_data_element_hndl_get_f(array, 0), &back);
    EXPECT_EQ(back.window_kind, 1) << "the array runs from the back-most window";

    // Through the document's file and back.
    FM_FILE_IDENTIFIER_TYPE f = file("placed.zvd");
    ASSERT_FALSE(dc_document_save_as_file_e(document_, &f));
    dc_document_dispose_f(document_, true);
    // With no window left over from the first half, the three counted below can only come from the
    // file.
    EXPECT_TRUE(document_windows(-1).empty());
    int32_t reopened = dc_document_open(&f, FM_READ_WRITE);
    ASSERT_GE(reopened, 0);
    // The call returns how many windows it opened. They are made in array order and each comes to
    // the front, so a list stored back-most first restores the stacking.
    EXPECT_EQ(ws_document_windows_open_f(ws_document_windows_array_get_f(reopened, 0), reopened), 3);
    std::vector<int32_t> windows = document_windows(reopened);
    ASSERT_EQ(windows.size(), 3u);
    // The windows were opened as 1, 4, 2, so front to back they read 2, 4, 1.
    const int16_t kinds[] = {2, 4, 1};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kind_of(windows[i]), kinds[i]) << i;
        EXPECT_TRUE(same(rect_of(windows[i]), rects[i])) << i;
    }

    // Saving again replaces the list; a document without windows keeps its old one.
    dc_document_dispose_f(reopened, false);
    windows_close();
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document_));
    dc_document_data_hndl_set(document_, dt_data_directory_create_f(fourcc("TDOC")));
    window(2, rects[0]);
    ASSERT_FALSE(ws_window_save_document_windows_save_e(document_, 0));
    // The second save must leave the count at 1, where adding to the list would give 2.
    ASSERT_FALSE(ws_window_save_document_windows_save_e(document_, 0));
    EXPECT_EQ(dt_data_element_count_get_f(ws_document_windows_array_get_f(document_, 0)), 1);
    windows_close();
    // Having no windows is not an error for the save, and the count stays 1 instead of dropping to
    // 0.
    ASSERT_FALSE(ws_window_save_document_windows_save_e(document_, 0));
    EXPECT_EQ(dt_data_element_count_get_f(ws_document_windows_array_get_f(document_, 0)), 1);
}

TEST_F(WindowSave, MarkedPlacementsAreLeftOutOfArrayZeroOnly) {
    window(2, {40, 10, 300, 400});
    window(VW_WINDOW_KIND_CAMERA, {40, 420, 300, 780});
    // Both saves see the same two windows. Only the camera's record is marked, so array 0 gets 1
    // placement and the full array gets 2.
    ASSERT_FALSE(ws_window_save_document_windows_save_e(document_, 0));
    ASSERT_FALSE(ws_window_save_document_windows_save_e(document_, WS_ARRAY_ID_ALL));
    EXPECT_EQ(dt_data_element_count_get_f(ws_document_windows_array_get_f(document_, 0)), 1);
    EXPECT_EQ(dt_data_element_count_get_f(ws_document_windows_array_get_f(document_, WS_ARRAY_ID_ALL)), 2);
}

TEST_F(WindowSave, TheRootKeepsOnePlacementPerWindowKind) {
    int32_t stage = window(2, {40, 10, 300, 400});
    ws_window_save_to_document(stage, document_);
    // The size is given as width, then height: from 100, 100 a size of 200 by 100 ends at bottom
    // 200 and right 300, the rectangle expected below.
    vw_view_window_move_and_resize(stage, 100, 100, 200, 100);
    ws_window_save_to_document(stage, document_);
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document_);
    int32_t placements = 0;
    // The root may hold other kinds of data, so only window placements add 1 to the sum. Two saves
    // of the same window kind must still give 1.
    for (int32_t i = 0; i < dt_data_element_count_get_f(root); ++i)
        placements += dt_data_kind_get_f(dt_data_element_hndl_get_f(root, i)) == DT_DATA_KIND_WINDOW_SAVE;
    EXPECT_EQ(placements, 1);
    int32_t opened = ws_window_create_from_document_f(document_, 2);
    ASSERT_GE(opened, 0);
    EXPECT_TRUE(same(rect_of(opened), {100, 100, 200, 300}));
    // No window of kind 4 was saved to the root, so there is nothing to open.
    EXPECT_EQ(ws_window_create_from_document_f(document_, 4), -1);
}

TEST_F(WindowSave, ACloneOpensTenRightAndTwentyDownForTheSameDocument) {
    int32_t stage = window(2, {40, 10, 300, 400});
    int32_t clone = ws_window_save_clone_f(stage);
    ASSERT_GE(clone, 0);
    ASSERT_NE(clone, stage);
    EXPECT_EQ(vw_view_window_document_id_get_f(clone), document_);
    EXPECT_EQ(kind_of(clone), 2);
    // Top and bottom grow by 20, left and right by 10, so {40, 10, 300, 400} keeps its size and
    // becomes {60, 20, 320, 410}.
    EXPECT_TRUE(same(rect_of(clone), {60, 20, 320, 410}));
}

// Past the stored kinds (even one whose class is installed), or a kind whose windows only their
// own code makes (a movie window, a dialog): no window, rather than a plain one carrying a kind
// whose class it is not.
TEST_F(WindowSave, OpeningFromNoRecordOrAKindNothingMakes) {
    // An absent record gives 0, unlike the -1 for a record whose kind cannot be opened.
    EXPECT_EQ(ws_window_open_f(DT_DATA_HNDL(), document_), 0);
    ASSERT_TRUE(vwt_class_function_new_install(
        VW_WINDOW_KIND_LAST_STORED + 1, []() -> vwc_view_window_class* { return new vwo_view_window_old_class; }));
    DT_DATA_HNDL record = dt_data_create_f(DT_DATA_KIND_WINDOW_SAVE, 0, 0);
    for (const int16_t kind :
         {int16_t(VW_WINDOW_KIND_LAST_STORED + 1), VW_WINDOW_KIND_MOVIE, VW_WINDOW_KIND_PASTE_SPECIAL}) {
        // The one record is reused for all three kinds. The fields start from zero each round, so
        // only the kind differs between them.
        WS_WINDOW_SAVE_FIELDS fields{};
        fields.window_kind = kind;
        ws_window_save_fields_set(record, &fields);
        EXPECT_EQ(ws_window_open_f(record, document_), -1) << kind;
        EXPECT_TRUE(document_windows(-1).empty()) << kind;
    }
    dt_data_dispose(record);
    // Nor is a window of a kind nothing makes cloned.
    const int32_t movie = ViewsTest::window(VW_WINDOW_KIND_MOVIE, document_, {40, 10, 300, 400});
    EXPECT_EQ(ws_window_save_clone_f(movie), -1);
    // The movie window is still the only one, so the refused clone left no window behind.
    EXPECT_EQ(document_windows(document_), std::vector<int32_t>{movie});
}

} // namespace
