/*
 * Makes real temporary folders, changes them with ordinary file calls, and polls the watches to
 * see what they report. A query uses up the news it reports, so the checks come in pairs: true
 * right after a change, then false. Each watch keeps its own state, even when two share one
 * folder. The last test takes another path, through the event wait, which must end early when a
 * watched folder changes.
 */
#include "host/files/folder_watch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/events/events.h"
#include "host/screen/screen.h"

namespace {

namespace fs = std::filesystem;

class FolderWatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart and the serial number keeps tests
        // within one process apart, so no test's clean-up or writes reach another's folder.
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("zv-folder-watch-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(root_ / "inner");
        std::ofstream(root_ / "old.txt") << "old";
        std::ofstream(root_ / "outside.txt") << "x";
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(FolderWatch, EachKindOfChangeIsSeenOnceAndNothingElse) {
    const int32_t watch = hf_folder_watch_add_f(root_.string());
    ASSERT_NE(watch, -1);
    EXPECT_FALSE(hf_folder_watch_changed_f(watch)) << "nothing changed yet";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"made", [](const fs::path& r) { std::ofstream(r / "new.zva") << "x"; }},
        {"written", [](const fs::path& r) { std::ofstream(r / "old.txt", std::ios::app) << "more"; }},
        {"renamed", [](const fs::path& r) { fs::rename(r / "new.zva", r / "renamed.zva"); }},
        {"moved in", [](const fs::path& r) { fs::rename(r / "outside.txt", r / "inner" / "in.txt"); }},
        {"attributes", [](const fs::path& r) { chmod((r / "old.txt").c_str(), 0600); }},
        {"deleted", [](const fs::path& r) { fs::remove(r / "renamed.zva"); }},
    };
    // The cases share one folder and depend on their order: "renamed" needs the new.zva that
    // "made" left, and "deleted" needs the renamed.zva that follows from it.
    for (const auto& c : cases) {
        c.change(root_);
        EXPECT_TRUE(hf_folder_watch_changed_f(watch)) << c.what;
        EXPECT_FALSE(hf_folder_watch_changed_f(watch)) << c.what << ": told once";
    }
    // A file read, and a change inside a folder within it, are no change of the folder.
    std::ifstream(root_ / "old.txt").get();
    std::ofstream(root_ / "inner" / "deeper.txt") << "x";
    EXPECT_FALSE(hf_folder_watch_changed_f(watch));

    // The watch is still active here, so losing its own folder must be reported once before the id
    // is removed.
    fs::remove_all(root_);
    EXPECT_TRUE(hf_folder_watch_changed_f(watch)) << "the folder itself deleted";
    hf_folder_watch_remove(watch);
    EXPECT_FALSE(hf_folder_watch_changed_f(watch)) << "an ended watch";
    EXPECT_EQ(hf_folder_watch_add_f((root_ / "none").string()), -1);
}

TEST_F(FolderWatch, TwoWatchesOfOneFolderEachHearAndOutliveTheOther) {
    const int32_t first = hf_folder_watch_add_f(root_.string()), second = hf_folder_watch_add_f(root_.string());
    ASSERT_NE(first, -1);
    ASSERT_NE(second, first);
    std::ofstream(root_ / "a.txt") << "x";
    EXPECT_TRUE(hf_folder_watch_changed_f(first));
    EXPECT_TRUE(hf_folder_watch_changed_f(second));
    hf_folder_watch_remove(first);
    // Written after the first watch is gone, so only the second can report it.
    std::ofstream(root_ / "b.txt") << "x";
    EXPECT_TRUE(hf_folder_watch_changed_f(second)) << "the folder stays watched for the other";
    hf_folder_watch_remove(second);
}

// The wait for the user ends at a change in a watched folder, not at its time limit.
TEST_F(FolderWatch, AChangeEndsTheWaitForEvents) {
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 320, 240, "watch"));
    he_events_initialize();
    const int32_t watch = hf_folder_watch_add_f(root_.string());
    // Counted before the file is written, so the later comparison with counted + 1 pins the rise
    // to this single change.
    const uint32_t counted = hf_changes_count_f();
    std::ofstream(root_ / "saved.zva") << "x";
    const uint32_t before = hs_ticks_f();
    EventRecord event{};
    // False means that no event was delivered: the folder change ends the wait but does not itself
    // become an event record.
    EXPECT_FALSE(he_event_next_wait_f(0xffff, &event, 600, nullptr));
    EXPECT_LE(hs_ticks_f() - before, 20u) << "woken at once, not after 600 ticks";
    EXPECT_EQ(hf_changes_count_f(), counted + 1);
    EXPECT_TRUE(hf_folder_watch_changed_f(watch));
    hf_folder_watch_remove(watch);
    he_events_close();
    hs_screen_close();
}

} // namespace
