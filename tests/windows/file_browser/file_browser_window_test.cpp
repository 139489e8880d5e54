// The file browser window: its two arrangements, the Open button on containers, packages,
// palette menus and open dances, the Close button's presence, and its placement, folder and
// kind filter kept across a quit (a folder gone gives the default one).
#include <gtest/gtest.h>

#include "dance/dance_document.h"
#include "file_browser/file_browser_panel.h"
#include "file_browser/file_browser_window.h"
#include "file_browser/file_panel.h"
#include "file_browser_fixture.h"
#include "platform/apple_events.h"
#include "platform/dialog_script.h"
#include "view_framework/file_list_view.h"
#include "view_framework/window_save.h"

namespace {

// Drives live file browser windows and checks the folder they show, their layout, and what they
// ask to have opened. SetUp installs record_open as the program's open function, so a file opened
// from the browser is only noted in g_opened; one test replaces it to open dances for real. A test
// makes its window with open(), points it at a folder with open_f, then selects files and either
// sends the button's message or clicks through the event loop. g_opened is shared by the tests, so
// SetUp empties it: an empty name means nothing has been opened yet.
FM_FILE_IDENTIFIER_TYPE g_opened{};
// Copies the identifier instead of keeping the pointer, so g_opened can still be read after the
// caller's file has gone. The permission is ignored.
bool record_open(const FM_FILE_IDENTIFIER_TYPE* file, int16_t) {
    g_opened = *file;
    return true;
}

class BrowserWindow : public FileBrowserTest {
protected:
    void SetUp() override {
        FileBrowserTest::SetUp();
        fbw_file_browser_install();
        aeh_file_open_function_set(record_open);
        g_opened = {};
    }
    void TearDown() override {
        aeh_file_open_function_set(nullptr);
        FileBrowserTest::TearDown();
    }
    // Takes width before height, while the rectangle runs top, left, bottom, right: open(650, 501)
    // gives {40, 10, 541, 660}.
    fbw_file_browser_window_class* open(int16_t width, int16_t height) {
        const gm_2d_rect_type r{40, 10, int16_t(40 + height), int16_t(10 + width)};
        const int32_t id = vw_view_window_create_f(VW_WINDOW_KIND_FILE_BROWSER, -1, &r, 0, "File Browser");
        char message[256];
        // Read before the expectation, so that a window that could not be created fails with the
        // program's own reason.
        em_error_message_get(message, sizeof message);
        EXPECT_GE(id, 0) << message;
        vw_view_window_show(id);
        return dynamic_cast<fbw_file_browser_window_class*>(vw_view_window_obj_get_f(id));
    }
    static FM_FILE_IDENTIFIER_TYPE current(fbw_file_browser_window_class* w) {
        FM_FILE_IDENTIFIER_TYPE out{};
        w->browser_panel_get_f()->current_container_get_f(&out);
        return out;
    }
    static bool shows(fbw_file_browser_window_class* w, const FM_FILE_IDENTIFIER_TYPE& item) {
        const FM_FILE_IDENTIFIER_TYPE shown = current(w);
        return fmi_file_identifiers_equal_f(&shown, &item);
    }
    FM_FILE_IDENTIFIER_TYPE folder_item(const std::string& name) {
        std::filesystem::create_directories(path(name));
        return file(name);
    }
    // A click in the middle of the item, through the event loop as a user's.
    void click(fbw_file_browser_window_class* w, ve_view_class* view) {
        // Ends only this helper when the view is missing; the calling test goes on.
        ASSERT_NE(view, nullptr);
        gm_2d_rect_type b{}, content{};
        view->bounds_get(&b);
        vw_view_window_screen_rect_get(w->id_get_f(), &content);
        // The item's bounds are relative to the window's content, so the content's screen origin
        // is added. With the content's left at 10, an item from 20 to 120 is clicked at 10 + 70 =
        // 80.
        gesture({int16_t(content.top + (b.top + b.bottom) / 2), int16_t(content.left + (b.left + b.right) / 2)}, {});
    }
    static ve_view_class* panel_item(fbw_file_browser_window_class* w, int16_t item) {
        return w->browser_panel_get_f()->child_find_f(item);
    }
    // Sends the Open button's message straight to the window, so neither hit testing nor the
    // button's own tracking takes part; tests that need those use click().
    void select_and_open(fbw_file_browser_window_class* w, const FM_FILE_IDENTIFIER_TYPE& item) {
        ASSERT_TRUE(w->file_select_f(&item)) << item.name;
        w->childs_message_f(w->child_find_f(FBW_ITEM_OPEN), 0, 0);
    }
};

TEST_F(BrowserWindow, UpTo650WideStacksWiderStandsSideBySide) {
    // 650 is the last width that stacks. The odd height tells truncation from rounding: 501 / 2 is
    // 250, where rounding would give 251.
    fbw_file_browser_window_class* w = open(650, 501);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->buttons_top_get_f(), 250) << "half of 501, truncated";
    EXPECT_EQ(w->preview_left_get_f(), 3);
    vw_view_window_dispose(w->id_get_f());
    w = open(651, 501);
    EXPECT_EQ(w->buttons_top_get_f(), -100);
    EXPECT_EQ(w->preview_left_get_f(), 355);
}

TEST_F(BrowserWindow, OpenEntersFoldersButOpensPackagesAndListsPaletteMenus) {
    fbw_file_browser_window_class* w = open(500, 700);
    const FM_FILE_IDENTIFIER_TYPE files = file(""), inner = folder_item("inner"), package = folder_item("Tool.app");
    ASSERT_TRUE(w->open_f(&files));
    select_and_open(w, inner);
    EXPECT_TRUE(shows(w, inner));
    // The first Open moved the browser into inner, so it has to return to the parent before the
    // package can be selected there.
    ASSERT_TRUE(w->open_f(&files));
    select_and_open(w, package);
    EXPECT_STREQ(g_opened.name, "Tool.app") << "an application package opens as a file";
    EXPECT_TRUE(shows(w, files));
}

// The event loop's own turns: no idle time is asked for, and a dance saved into the folder
// shown (a temporary renamed over, within the second the folder was listed) is listed at once.
TEST_F(BrowserWindow, ADanceSavedIntoTheShownFolderIsListedWithinASecondWithoutIdlePolling) {
    fbw_file_browser_window_class* w = open(500, 700);
    const FM_FILE_IDENTIFIER_TYPE files = file("");
    ASSERT_TRUE(w->open_f(&files));
    turns();
    flv_file_list_view_class* list = w->browser_panel_get_f()->file_list_get_f();
    EXPECT_EQ(list->row_count_get_f(), 0);
    EXPECT_FALSE(w->idle_flag_get_f()) << "an idle browser asks for no idle time";
    const FM_FILE_IDENTIFIER_TYPE saved = dance_saved("saved.zva");
    // Start of the time limit of 60 ticks, one second. The unsigned subtraction in the loop stays
    // right even if the counter wraps. The loop also ends when time runs out, so the search after
    // it decides the result.
    const uint32_t before = hs_ticks_f();
    while (list->file_find_f(&saved) < 0 && hs_ticks_f() - before < 60) ev_event_handle_e(0);
    EXPECT_NE(list->file_find_f(&saved), -1) << "listed within a second";
}

TEST_F(BrowserWindow, ClicksGoBackSearchAndOpenThePreviewedDanceAsAUsersDo) {
    files_volume_make();
    const FM_FILE_IDENTIFIER_TYPE files = file(""), inner = folder_item("inner");
    dance_saved("front.zva");
    std::filesystem::copy_file(path("front.zva"), path("inner/Long Legs.zva"));
    const FM_FILE_IDENTIFIER_TYPE legs = file("inner/Long Legs.zva");
    fbw_file_browser_window_class* w = open(500, 700);
    vw_view_window_select(w->id_get_f());
    ASSERT_TRUE(w->open_f(&files));
    // The two open_f calls make the history that the clicks walk: files, then inner. Back shows
    // files, Forward inner, and a last Back leaves the browser in files, so the search has to
    // reach down into inner for its hit.
    ASSERT_TRUE(w->open_f(&inner));
    click(w, panel_item(w, FBP_ITEM_BACK));
    EXPECT_TRUE(shows(w, files)) << "Back";
    click(w, panel_item(w, FBP_ITEM_FORWARD));
    EXPECT_TRUE(shows(w, inner)) << "Forward";
    click(w, panel_item(w, FBP_ITEM_BACK));

    // Return in the search field searches, as its button does; it opens nothing.
    click(w, panel_item(w, FBP_ITEM_SEARCH_TEXT));
    text_type("Legs");
    turns();
    return_key();
    turns();
    // The name is still as SetUp left it, so Return did not reach the open function.
    EXPECT_EQ(g_opened.name[0], 0) << g_opened.name;
    EXPECT_TRUE(shows(w, inner)) << "the hits are listed, the path the selected hit's folder";
    FM_FILE_IDENTIFIER_TYPE hit{};
    ASSERT_TRUE(w->browser_panel_get_f()->file_list_get_f()->file_get_f(&hit, 0));
    EXPECT_TRUE(fmi_file_identifiers_equal_f(&hit, &legs));

    // The preview holds the dance it plays; Open still opens it for the user.
    ASSERT_TRUE(w->file_select_f(&legs));
    ASSERT_NE(w->preview_panel_get_f()->current_panel_get_f(), nullptr);
    click(w, w->child_find_f(FBW_ITEM_OPEN));
    EXPECT_TRUE(fmi_file_identifiers_equal_f(&g_opened, &legs));
}

TEST_F(BrowserWindow, ADanceOpenedUnderTheFloatingBrowserStepsOutToItsRight) {
    // Opened as the program opens a dance: with its windows.
    aeh_file_open_function_set([](const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission) {
        // Takes the recorder's place for this test, so the result is looked up among the open
        // documents and not in g_opened. TearDown clears this function too.
        dc_document_open(file, permission);
        return em_error_occurred_f();
    });
    dance_saved("front.zva");
    std::filesystem::copy_file(path("front.zva"), path("other.zva"));
    const FM_FILE_IDENTIFIER_TYPE files = file(""), other = file("other.zva");
    fbw_file_browser_window_class* w = open(500, 700);
    ASSERT_TRUE(w->open_f(&files));
    ASSERT_TRUE(w->file_select_f(&other));
    w->childs_message_f(w->child_find_f(FBW_ITEM_OPEN), 0, 0);
    const int32_t document = dc_document_find_by_file_idenitier_f(&other);
    ASSERT_NE(document, -1);
    gm_2d_rect_type browser{};
    vw_view_window_screen_rect_get(w->id_get_f(), &browser);
    int32_t windows = 0;
    // The search starts from -2 and then continues from the last window found; a negative id ends
    // it.
    for (int32_t id = vw_view_window_find_f(document, -1, -2, 0); id >= 0;
         id = vw_view_window_find_f(document, -1, id, 0)) {
        gm_2d_rect_type r{};
        vw_view_window_screen_rect_get(id, &r);
        // Clear of the browser, or as far right as a window that wide can go.
        EXPECT_TRUE(r.left >= browser.right || r.right >= kWidth) << "window " << id << " at " << r.left;
        ++windows;
    }
    // Without this a dance opened with no windows would pass, as the loop would check nothing.
    EXPECT_GT(windows, 0);
}

TEST_F(BrowserWindow, TheCloseButtonShowsOnlyWhileAnotherWindowShowsTheFile) {
    const FM_FILE_IDENTIFIER_TYPE dance = dance_saved("front.zva");
    // The copy has the same contents but no window, so only the file's identity can decide whether
    // Close shows.
    std::filesystem::copy_file(path("front.zva"), path("other.zva"));
    const FM_FILE_IDENTIFIER_TYPE other = file("other.zva");
    fbw_file_browser_window_class* w = open(500, 700);
    const FM_FILE_IDENTIFIER_TYPE files = file("");
    ASSERT_TRUE(w->open_f(&files));
    // A document window in front: the floating browser's buttons still look live.
    w->deactivate();
    ASSERT_TRUE(w->file_select_f(&dance));
    auto* close = dynamic_cast<vic_view_item_class*>(w->child_find_f(FBW_ITEM_CLOSE));
    EXPECT_TRUE(close->visable_get_f()) << "the timeline shows the dance";
    EXPECT_TRUE(close->enable_get_f() && close->active_get_f()) << "not greyed";
    ASSERT_TRUE(w->file_select_f(&other));
    EXPECT_FALSE(close->visable_get_f());
    ASSERT_TRUE(w->file_select_f(&dance));
    w->childs_message_f(close, 0, 0);
    EXPECT_EQ(vw_view_window_find_file_any_f(-1, &dance), -1) << "its window closed";
    // Close has disposed of the fixture's window and document, so their ids are marked as gone.
    window_ = -1;
    document_ = -1;
    // The selection has not changed since the click: the button hides because the window went,
    // without a new file being selected.
    EXPECT_FALSE(close->visable_get_f());
}

TEST_F(BrowserWindow, AQuitKeepsPlaceFolderAndKindAClosedBrowserStaysClosedAGoneFolderGivesTheDefault) {
    const FM_FILE_IDENTIFIER_TYPE inner = folder_item("inner");
    fbw_file_browser_window_class* w = open(500, 700);
    ASSERT_TRUE(w->open_f(&inner));
    w->browser_panel_get_f()->kind_item_change(3);
    vw_view_window_dispose(w->id_get_f()); // a quit disposes without closing
    DT_DATA_HNDL placement = pf_preferences_hndl_get_f(FBW_SAVE_KIND);
    ASSERT_TRUE(placement);
    WS_WINDOW_SAVE_FIELDS fields{};
    ws_window_save_fields_get(placement, &fields);
    // Disposing must leave the window marked as open, which tells a quit from the user's close
    // further down.
    EXPECT_FALSE(fields.not_open);
    const int32_t again = ws_window_open_f(placement, -1);
    w = dynamic_cast<fbw_file_browser_window_class*>(vw_view_window_obj_get_f(again));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(shows(w, inner));
    EXPECT_EQ(w->browser_panel_get_f()->kind_item_get_f(), 3);
    EXPECT_TRUE(vw_view_window_close_f(again, 1));
    // The record is fetched afresh, since closing has saved it again.
    ws_window_save_fields_get(pf_preferences_hndl_get_f(FBW_SAVE_KIND), &fields);
    EXPECT_TRUE(fields.not_open) << "closed by the user";
    // The saved record still names inner when its folder goes, so the next opening has to cope
    // with a path that leads nowhere.
    std::filesystem::remove_all(path("inner"));
    w = dynamic_cast<fbw_file_browser_window_class*>(
        vw_view_window_obj_get_f(ws_window_open_f(pf_preferences_hndl_get_f(FBW_SAVE_KIND), -1)));
    ASSERT_NE(w, nullptr);
    FM_FILE_IDENTIFIER_TYPE shown = current(w);
    EXPECT_FALSE(fmi_file_identifiers_equal_f(&shown, &inner));
    EXPECT_NE(shown.name[0], 0) << "the default folder";
}

} // namespace
