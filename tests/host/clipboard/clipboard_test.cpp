/*
 * Runs the program's clipboard against real X servers, with xclip as the other program. Most tests
 * share a fixture that opens the clipboard on the test desktop, keeps track of the xclip processes
 * it starts and ends them before it closes the clipboard. Data crosses in both directions, from a
 * few bytes to over two megabytes, and is compared with generated patterns. The last two tests do
 * without the fixture, since one ends its own server and the other names a display that cannot be
 * reached.
 */
#include "host/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/xvfb.h"

namespace {

// Bytes that show a piece lost, doubled or out of place.
std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The top byte is taken because the lowest byte of such a sequence depends only on the
        // lowest byte before it, and so repeats after at most 256 steps.
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = uint8_t(seed >> 24);
    }
    return bytes;
}

class DesktopClipboard : public testing::Test {
protected:
    // A skip or a failed open leaves folder_ empty; GoogleTest then passes over the test body but
    // still calls TearDown.
    void SetUp() override {
        if (!zv_test_desktop_f()) GTEST_SKIP() << "Xvfb or xclip is not installed";
        ASSERT_TRUE(hcb_clipboard_open_f(display().c_str()));
        // The process id keeps test programs that run side by side out of each other's folder.
        folder_ = testing::TempDir() + "hcb_" + std::to_string(getpid());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        for (pid_t p : owners_) zv_test_process_end(p);
        hcb_clipboard_close(false);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    static const std::string& display() { return zv_test_desktop_f()->name(); }
    std::vector<uint8_t> xclip_out(const std::string& target) { return zv_test_xclip_out(display(), target); }
    // The process is noted in owners_ before its id is returned, so TearDown ends it even when the
    // test stops early at a failed assertion.
    pid_t xclip_in(const std::string& target, const std::vector<uint8_t>& bytes) {
        owners_.push_back(
            zv_test_xclip_in(display(), target, std::string(bytes.begin(), bytes.end()), folder_ + "/in"));
        return owners_.back();
    }
    // Forgetting the id matters as much as ending the process: TearDown would otherwise end the
    // same id again.
    void owner_end(pid_t owner) {
        zv_test_process_end(owner);
        owners_.erase(std::remove(owners_.begin(), owners_.end(), owner), owners_.end());
    }

    std::string folder_;
    std::vector<pid_t> owners_;
};

TEST_F(DesktopClipboard, AnotherProgramReadsEveryFormatOfferedWholeLargeOnesInPieces) {
    const std::vector<uint8_t> png = pattern(3000, 1);
    // The odd 17 bytes make 2097169 in all, so pieces of any even size leave a shorter last one.
    const std::vector<uint8_t> motion = pattern(2 * 1024 * 1024 + 17, 2); // far past one request
    const std::string text = "Pas de deux f\xC3\xBCr zwei\n";
    ASSERT_TRUE(hcb_clipboard_own_f({{"image/png", png},
                                     {"application/x-zelvatrope-dance", motion},
                                     {"UTF8_STRING", std::vector<uint8_t>(text.begin(), text.end())}}));
    EXPECT_TRUE(hcb_clipboard_owned_f());
    const std::vector<uint8_t> listed = xclip_out("TARGETS");
    const std::string names(listed.begin(), listed.end());
    for (const char* name : {"TARGETS", "image/png", "application/x-zelvatrope-dance", "UTF8_STRING"})
        EXPECT_NE(names.find(name), std::string::npos) << name << " missing from " << names;
    EXPECT_EQ(xclip_out("image/png"), png);
    const std::vector<uint8_t> crossed = xclip_out("application/x-zelvatrope-dance");
    EXPECT_EQ(crossed.size(), motion.size());
    // A plain truth check keeps a failure from printing megabytes of bytes; the size is compared
    // on its own above.
    EXPECT_TRUE(crossed == motion) << "the pieces came back in another order or changed";
    const std::vector<uint8_t> read_text = xclip_out("UTF8_STRING");
    EXPECT_EQ(std::string(read_text.begin(), read_text.end()), text);
    // What the program did not offer is refused, not made up.
    EXPECT_TRUE(xclip_out("text/html").empty());
}

TEST_F(DesktopClipboard, TheProgramReadsWhatAnotherProgramOffersLargeDataInPieces) {
    // The program owns the clipboard first, so the first xclip has something to take over.
    ASSERT_TRUE(hcb_clipboard_own_f({{"UTF8_STRING", {'a'}}}));
    for (const size_t size : {size_t(5), size_t(300000), size_t(2 * 1024 * 1024 + 5)}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> bytes = pattern(size, uint32_t(size));
        // The count is read before xclip starts, so that only a change made by this round can
        // raise it.
        const uint32_t changes = hcb_clipboard_changes_f();
        const pid_t owner = xclip_in("application/x-zelvatrope-dance", bytes);
        EXPECT_GT(hcb_clipboard_changes_f(), changes) << "the change of hands is told";
        EXPECT_FALSE(hcb_clipboard_owned_f()) << "another program took the clipboard";
        // The stale byte shows whether a read replaces what the vector held or adds to it.
        std::vector<uint8_t> read{0xde};
        ASSERT_EQ(hcb_clipboard_read_f("application/x-zelvatrope-dance", &read), HCB_DONE);
        EXPECT_EQ(read.size(), bytes.size());
        EXPECT_TRUE(read == bytes);
        // xclip hands its data whatever it is asked for, under its own type: not a PNG.
        EXPECT_EQ(hcb_clipboard_read_f("image/png", &read), HCB_NOTHING);
        // The vector still held the bytes of the read before, so a read that finds nothing must
        // also empty it.
        EXPECT_TRUE(read.empty());
        owner_end(owner); // the next one offers the same target
    }
}

TEST_F(DesktopClipboard, AnOwnerThatFallsSilentEndsTheQuestionAfterTheWait) {
    const pid_t owner = xclip_in("image/png", pattern(100, 3));
    // A stopped process keeps its connection and its ownership but cannot answer, unlike one that
    // has ended.
    kill(owner, SIGSTOP);
    std::vector<uint8_t> read{0xde};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(hcb_clipboard_read_f("image/png", &read), HCB_NO_ANSWER);
    // Only the lower bound is checked, as a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(HCB_SILENCE_SECONDS));
    EXPECT_TRUE(read.empty());
    std::vector<std::string> targets{"poison"};
    EXPECT_EQ(hcb_clipboard_targets_get_f(&targets), HCB_NO_ANSWER);
    EXPECT_TRUE(targets.empty());
    // The program takes the clipboard back and answers for itself.
    ASSERT_TRUE(hcb_clipboard_own_f({{"image/png", {1, 2, 3}}}));
    EXPECT_EQ(hcb_clipboard_read_f("image/png", &read), HCB_DONE);
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(DesktopClipboardLost, AServerThatGoesAwayEndsTheClipboardNotTheProgram) {
    // This test needs a server of its own, because ending the shared one would take the desktop
    // from the other tests.
    auto* server = new zv_test_xvfb;
    if (server->name().empty()) {
        delete server;
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ASSERT_TRUE(hcb_clipboard_open_f(server->name().c_str()));
    ASSERT_TRUE(hcb_clipboard_own_f({{"UTF8_STRING", {'a'}}}));
    delete server;                                               // the display ends under the connection
    // The loss is noticed on another thread, so the loop looks up to 400 times, 25 ms apart, which
    // gives it about ten seconds.
    for (int i = 0; i < 400 && hcb_clipboard_connected_f(); ++i) // until the thread has seen it
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_FALSE(hcb_clipboard_connected_f());
    EXPECT_FALSE(hcb_clipboard_owned_f());
    EXPECT_FALSE(hcb_clipboard_own_f({{"UTF8_STRING", {'b'}}}));
    std::vector<uint8_t> read{0xde};
    // With no connection the answer is HCB_NOTHING at once, not the HCB_NO_ANSWER of an owner that
    // stays silent.
    EXPECT_EQ(hcb_clipboard_read_f("UTF8_STRING", &read), HCB_NOTHING);
    hcb_clipboard_close(true);
}

TEST(DesktopClipboardAbsent, WithoutADisplayNothingIsReachedAndNothingRead) {
    EXPECT_FALSE(hcb_clipboard_open_f(":0.no-such-display"));
    EXPECT_FALSE(hcb_clipboard_connected_f());
    EXPECT_FALSE(hcb_clipboard_own_f({{"UTF8_STRING", {'a'}}}));
    std::vector<uint8_t> read{0xde};
    EXPECT_EQ(hcb_clipboard_read_f("UTF8_STRING", &read), HCB_NOTHING);
    EXPECT_TRUE(read.empty());
    // Closing must also be possible when the open failed.
    hcb_clipboard_close(true);
}

} // namespace
