/*
 * Exercises drag and drop against a real host window, with recording callbacks standing in for the
 * view window behind it. The fixture installs those callbacks, then creates the window and a
 * folder of files to drop. The callbacks read their answers from one shared static log and write
 * what they were offered into it. A test therefore adjusts the log first, calls the drop or
 * tracking code, and reads the log afterwards.
 */
#include "platform/drag.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/environment_state.h"
#include "core/platform_services.h"
#include "platform_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kViewWindow = 5;

// What the view window was offered and took.
struct window_log {
    std::vector<std::string> files_received;
    std::vector<std::string> data_received;
    std::vector<std::string> calls;
    std::string accepted_file_suffix = ".zva";
    bool accepts_text = true;
    bool error_on_receive = false;
    // Starts true so that a false reading can only have been stored by a file receive.
    bool interaction_during_receive = true;
};
// The callbacks capture nothing, so they reach the shared state through this function.
window_log& log() {
    static window_log l;
    return l;
}
int displays = 0;

DRG_WINDOW_DRAG_OPERATIONS operations() {
    DRG_WINDOW_DRAG_OPERATIONS o{};
    o.window_live_f = [](int32_t w) { return w == kViewWindow; };
    o.drag_data_acceptable_f = [](int32_t, DragRef, gm_2d_point_type, int32_t kind) {
        return log().accepts_text && kind == DRG_FLAVOUR_TEXT;
    };
    o.drag_file_acceptable_f = [](int32_t, DragRef, gm_2d_point_type, const char* path) {
        // The extension includes its dot, so notes.txt yields ".txt" and is refused while ".zva"
        // is the accepted suffix.
        return fs::path(path).extension() == log().accepted_file_suffix;
    };
    o.drag_file_receive_e = [](int32_t, DragRef, gm_2d_point_type, const char* path) {
        log().files_received.push_back(path);
        // Sampled inside the callback, because the flag may have another value again once the drop
        // returns.
        log().interaction_during_receive = en_interaction_with_user_flag_get_f();
        if (log().error_on_receive) em_error_report(1, EM_MANAGER_FILE);
        return em_error_occurred_f();
    };
    o.drag_data_receive_kind_e = [](int32_t, DragRef, gm_2d_point_type, int32_t, const char* data, int32_t size) {
        // Built from pointer and size, so the text need not end in a null byte.
        log().data_received.emplace_back(data, size_t(size));
        return false;
    };
    o.drag_tracking_enter = [](int32_t, DragRef) { log().calls.push_back("enter"); };
    o.drag_track = [](int32_t, DragRef, gm_2d_point_type p) {
        log().calls.push_back("track " + std::to_string(p.v) + "," + std::to_string(p.h));
    };
    o.drag_tracking_leave = [](int32_t, DragRef) { log().calls.push_back("leave"); };
    return o;
}

class Drag : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The log and the display count are static and outlive a test, so both start afresh here.
        log() = window_log{};
        displays = 0;
        drg_window_drag_operations.install(operations());
        PS_PLATFORM_SERVICES services{};
        services.error_display = [] { ++displays; };
        ps_platform_services.install(services);
        window_ = hs_window_create_f(hs_rect{100, 100, 300, 400}, HS_FRAME_DOCUMENT, 0, HS_WINDOW_VISIBLE);
        // The refcon ties the host window to view window 5, the one id that window_live_f accepts.
        hs_window_refcon_set(window_, kViewWindow);
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("zv-drag-" + std::to_string(getpid()));
        fs::create_directories(folder_ / "dances");
        fs::create_directories(folder_ / "elsewhere");
        std::ofstream(folder_ / "dances" / "waltz.zva") << "dance";
        std::ofstream(folder_ / "dances" / "notes.txt") << "text";
        fs::create_symlink(folder_ / "dances" / "waltz.zva", folder_ / "elsewhere" / "link.zva");
    }
    void TearDown() override {
        // Removes the symbolic link itself and does not follow it.
        fs::remove_all(folder_);
        drg_window_drag_operations.reset();
        ps_platform_services.reset();
        PlatformTest::TearDown();
    }
    int32_t window_ = 0;
    fs::path folder_;
};

// Of the three paths, notes.txt has the wrong suffix and missing.zva has the right one but no file
// behind it, so just the link is received. One accepted file is enough for the drop to return
// true.
TEST_F(Drag, OnlyTheAcceptedFilesAreReceivedAndLinksReachTheirTarget) {
    const std::vector<std::string> paths = {(folder_ / "dances" / "notes.txt").string(),
                                            (folder_ / "elsewhere" / "link.zva").string(),
                                            (folder_ / "missing.zva").string()};
    // Set beforehand so the check after the drop shows the flag restored.
    en_interaction_with_user_flag_set(true);
    EXPECT_TRUE(drg_drop_receive_e(paths, "", {150, 200}));
    ASSERT_EQ(log().files_received.size(), 1u);
    EXPECT_EQ(log().files_received[0], fs::canonical(folder_ / "dances" / "waltz.zva").string());
    EXPECT_FALSE(log().interaction_during_receive); // no dialogs while the drop is received
    EXPECT_TRUE(en_interaction_with_user_flag_get_f());
    // Points reach the window in its own coordinates, vertical first: 150 - 100 = 50 and 200 - 100
    // = 100.
    const std::vector<std::string> tracked = {"enter", "track 50,100", "leave"};
    EXPECT_EQ(log().calls, tracked);

    log() = window_log{};
    log().accepted_file_suffix = ".none";
    EXPECT_FALSE(drg_drop_receive_e(paths, "", {150, 200})); // nothing acceptable: untouched
    EXPECT_TRUE(log().files_received.empty());
    EXPECT_FALSE(drg_drop_receive_e(paths, "", {50, 50})); // no window there
}

TEST_F(Drag, TextDropsAreOfferedAsText) {
    EXPECT_TRUE(drg_drop_receive_e({}, "caf\xc3\xa9", {150, 200}));
    ASSERT_EQ(log().data_received.size(), 1u);
    // The two UTF-8 bytes of the accented letter arrive as one Mac Roman byte, 8E.
    EXPECT_EQ(log().data_received[0], "caf\x8e");
    DRG_DRAG_TYPE text;
    text.items.push_back({{DRG_FLAVOUR_TEXT, {'a'}}});
    log().data_received.clear();
    EXPECT_TRUE(drg_drag_view_acceptable_f(&text, {1, 1}, kViewWindow));
    EXPECT_TRUE(log().data_received.empty()); // checking receives nothing
    log().accepts_text = false;
    EXPECT_FALSE(drg_drag_view_acceptable_f(&text, {1, 1}, kViewWindow));
}

// No event loop turn runs here, so the drop itself must show the error and leave the error stack
// empty.
TEST_F(Drag, ErrorsDuringADropAreShownAtOnce) {
    log().error_on_receive = true;
    drg_drop_receive_e({(folder_ / "dances" / "waltz.zva").string()}, "", {150, 200});
    EXPECT_EQ(displays, 1);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(Drag, AKindIsAvailableWhenEveryItemCarriesIt) {
    DRG_DRAG_TYPE drag;
    // The flavours carry no bytes, as availability depends on their kinds alone. The second item
    // lacks the file kind, which makes it unavailable for the whole drag.
    drag.items.push_back({{DRG_FLAVOUR_TEXT, {}}, {DRG_FLAVOUR_FILE, {}}});
    drag.items.push_back({{DRG_FLAVOUR_TEXT, {}}});
    EXPECT_TRUE(drg_drag_kind_available_f(&drag, DRG_FLAVOUR_TEXT));
    EXPECT_FALSE(drg_drag_kind_available_f(&drag, DRG_FLAVOUR_FILE));
    DRG_DRAG_TYPE::flavour private_data{DRG_FLAVOUR_DATA, {}, true};
    drag.items.push_back({private_data}); // the sender's own item is left out
    EXPECT_TRUE(drg_drag_kind_available_f(&drag, DRG_FLAVOUR_TEXT));
    DRG_DRAG_TYPE::flavour shared_data{DRG_FLAVOUR_DATA, {}, false};
    drag.items.push_back({shared_data});
    EXPECT_FALSE(drg_drag_kind_available_f(&drag, DRG_FLAVOUR_TEXT));
}

// The same message is sent three times and just the second is tracked: the first comes before the
// drag left its sender, the third names view window 99. The mouse at 110,120 becomes 10,20 inside
// the window.
TEST_F(Drag, TrackingWaitsUntilTheDragLeftItsSender) {
    DRG_DRAG_TYPE drag;
    drag.mouse = {110, 120};
    drag.left_sender = false;
    drg_tracking_handler(DRG_TRACKING_IN_WINDOW, window_, kViewWindow, &drag);
    EXPECT_TRUE(log().calls.empty());
    drag.left_sender = true;
    drg_tracking_handler(DRG_TRACKING_IN_WINDOW, window_, kViewWindow, &drag);
    drg_tracking_handler(DRG_TRACKING_IN_WINDOW, window_, 99, &drag); // not a live view window
    const std::vector<std::string> tracked = {"track 10,20"};
    EXPECT_EQ(log().calls, tracked);
}

} // namespace
