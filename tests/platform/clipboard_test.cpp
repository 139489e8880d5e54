/*
 * Puts bytes, motion records and text on the program's clipboard and checks what comes back, first
 * inside the program, then through SDL's clipboard, and last through an X desktop shared with
 * xclip. The clipboard and the error stack are shared by all the tests, so the fixture clears both
 * before and after each one. Text is Mac Roman with returns inside the program and UTF-8 with line
 * feeds outside it. Tests that need a screen or a desktop are skipped where there is none.
 */
#include "platform/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"
#include "host/clipboard/clipboard.h"
#include "host/screen/screen.h"
#include "support/xvfb.h"

namespace {

// Makes a handle the caller must dispose of. The length is passed, so zero bytes inside the string
// are kept.
Handle bytes_handle(const std::string& bytes) { return mm_handle_from_ptr_f(bytes.data(), int32_t(bytes.size())); }

// A null handle gives a marker text, so a missing kind can be told from an empty block, which
// gives an empty string.
std::string handle_bytes(Handle h) {
    return h ? std::string(*h, size_t(mm_handle_size_get_f(h))) : std::string("<null>");
}

// The get hands the caller a copy, so reading leaves the clipboard as it was; the copy is disposed
// of here.
std::string scrap_get(int32_t kind) {
    Handle h = sr_scrap_get_f(kind);
    std::string bytes = handle_bytes(h);
    mm_handle_dispose(h);
    return bytes;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // Errors go first: while one stands, sr_scrap_get_f returns nothing.
        em_error_reset();
        sr_scrap_zero();
    }
    void TearDown() override {
        sr_scrap_zero();
        em_error_reset();
    }
};

TEST_F(Clipboard, KindsAreKeptApartAndZeroEmptiesThemAll) {
    EXPECT_FALSE(sr_scrap_available_f(SR_KIND_TEXT));
    EXPECT_EQ(sr_scrap_get_f(SR_KIND_TEXT), Handle());
    Handle text = bytes_handle("one\rtwo");
    Handle picture = bytes_handle(std::string("\0\x01\x02", 3));
    EXPECT_FALSE(sr_scrap_put_e(text, SR_KIND_TEXT));
    EXPECT_FALSE(sr_scrap_put_e(picture, SR_KIND_PICTURE)); // putting another kind keeps the text
    EXPECT_EQ(handle_bytes(text), "one\rtwo");              // the caller's block is untouched
    EXPECT_EQ(hm_handle_state(text.number()) & HM_STATE_LOCKED, 0);
    EXPECT_EQ(scrap_get(SR_KIND_TEXT), "one\rtwo");
    EXPECT_EQ(scrap_get(SR_KIND_PICTURE), std::string("\0\x01\x02", 3));
    Handle empty = bytes_handle("");
    sr_scrap_put_e(empty, fourcc("EMPT"));
    EXPECT_TRUE(sr_scrap_available_f(fourcc("EMPT"))); // an empty block is still there
    EXPECT_EQ(scrap_get(fourcc("EMPT")), "");
    sr_scrap_zero();
    for (int32_t kind : {SR_KIND_TEXT, SR_KIND_PICTURE, fourcc("EMPT")}) EXPECT_FALSE(sr_scrap_available_f(kind));
    for (Handle h : {text, picture, empty}) mm_handle_dispose(h);
}

TEST_F(Clipboard, AnErrorAlreadyOnTheStackOrNoMemoryGivesNoCopy) {
    Handle text = bytes_handle("abc");
    sr_scrap_put_e(text, SR_KIND_TEXT);
    mm_handle_dispose(text);
    // With allocation set to fail, the get returns nothing and leaves an error. That error alone
    // stops the second get, when memory is back. After the reset the text is still there, so
    // neither failure cost the clipboard its own block.
    hm_allocation_fail_after(1);
    EXPECT_EQ(sr_scrap_get_f(SR_KIND_TEXT), Handle());
    hm_allocation_fail_after(0);
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(sr_scrap_get_f(SR_KIND_TEXT), Handle());
    em_error_reset();
    EXPECT_EQ(scrap_get(SR_KIND_TEXT), "abc");
}

DT_DATA_HNDL dance_make() {
    DT_DATA_HNDL dance = dt_data_create_f(DT_DATA_KIND_DANCE, 7, 0);
    EXPECT_TRUE(dance);
    return dance;
}

TEST_F(Clipboard, DanceDataIsARecordImageCheckedWhenRead) {
    DT_DATA_HNDL dance = dance_make();
    ASSERT_FALSE(sr_scrap_dance_put_e(dance));
    DT_DATA_HNDL back = sr_scrap_dance_get_f();
    ASSERT_TRUE(back);
    EXPECT_EQ(dt_data_kind_get_f(back), DT_DATA_KIND_DANCE);
    EXPECT_EQ(dt_data_id_get_f(back), 7);
    dt_data_dispose(back);

    // The damaged cases are built from a good image made by the writer directly. The dancer's
    // image is whole in itself, so only the check of its kind can refuse it.
    Handle image = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(dance, image));
    const std::string whole = handle_bytes(image);
    mm_handle_dispose(image);
    DT_DATA_HNDL other = dt_data_directory_create_f(DT_DATA_KIND_DANCER);
    Handle other_image = mm_handle_create_f(0);
    dt_data_handle_write_e(other, other_image);
    const std::string dancer = handle_bytes(other_image);
    mm_handle_dispose(other_image);
    dt_data_dispose(other);

    const std::string damaged[] = {
        "",                                // nothing
        "garbage that is no record",       // not an image
        whole.substr(0, whole.size() / 2), // cut short
        whole + "trailing",                // more than one record
        dancer,                            // a record of another kind
    };
    // The put takes any bytes; the check comes at the read. An empty block counts as damaged and
    // reports an error, unlike the emptied clipboard further down, which gives nothing and no
    // error.
    for (const std::string& bytes : damaged) {
        Handle h = bytes_handle(bytes);
        sr_scrap_put_e(h, SR_KIND_DANCE);
        mm_handle_dispose(h);
        EXPECT_EQ(sr_scrap_dance_get_f(), DT_DATA_HNDL()) << bytes.size();
        EXPECT_TRUE(em_error_occurred_f()) << bytes.size();
        em_error_reset();
    }
    sr_scrap_zero();
    EXPECT_EQ(sr_scrap_dance_get_f(), DT_DATA_HNDL());
    EXPECT_FALSE(em_error_occurred_f()); // nothing there is no error
    dt_data_dispose(dance);
}

TEST_F(Clipboard, TextGoesThroughTheSystemClipboard) {
    // SDL picks its video driver when video starts, so the variable must be set before the screen
    // opens.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (hs_screen_open_e(HS_BACKEND_SDL, 64, 64, "clipboard")) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    // Mac Roman with returns out; UTF-8 with line feeds on the system clipboard.
    Handle text = bytes_handle("caf\x8e\rdone");
    EXPECT_FALSE(sr_scrap_put_e(text, SR_KIND_TEXT));
    mm_handle_dispose(text);
    // 0x8e is e acute in Mac Roman, which UTF-8 writes as c3 a9. SDL allocates the text it
    // returns, so it must go back through SDL_free.
    char* system = SDL_GetClipboardText();
    EXPECT_STREQ(system, "caf\xc3\xa9\ndone");
    SDL_free(system);
    // What another program put there comes back as Mac Roman with returns.
    SDL_SetClipboardText("na\xc3\xafve\r\nline\nend");
    EXPECT_TRUE(sr_scrap_available_f(SR_KIND_TEXT));
    // 0x95 is Mac Roman's i with diaeresis. A return with a line feed and a lone line feed each
    // come back as one return.
    EXPECT_EQ(scrap_get(SR_KIND_TEXT), "na\x95ve\rline\rend");
    sr_scrap_zero();
    EXPECT_FALSE(sr_scrap_available_f(SR_KIND_TEXT));
    hs_screen_close();
}

// The same operations once the desktop's clipboard is reached: another program (xclip) reads
// every kind put, and what it puts is read back under the program's kinds.
class DesktopClipboard : public Clipboard {
protected:
    // The desktop is opened before the base set-up, so the emptying done there reaches it too.
    void SetUp() override {
        if (!zv_test_desktop_f()) GTEST_SKIP() << "Xvfb or xclip is not installed";
        ASSERT_TRUE(sr_scrap_desktop_open_f(display().c_str()));
        Clipboard::SetUp();
    }
    // GoogleTest runs this after a skip as well, when owner_ is still -1 and no desktop was
    // opened.
    void TearDown() override {
        if (owner_ > 0) zv_test_process_end(owner_);
        sr_scrap_desktop_close();
        Clipboard::TearDown();
    }
    static const std::string& display() { return zv_test_desktop_f()->name(); }
    std::string xclip_out(const std::string& target) {
        const std::vector<uint8_t> bytes = zv_test_xclip_out(display(), target);
        return std::string(bytes.begin(), bytes.end());
    }
    // An X program that owns the clipboard must keep running to answer for it, so the process
    // lives on in owner_ until the next call or TearDown ends it.
    void xclip_in(const std::string& target, const std::string& bytes) {
        if (owner_ > 0) zv_test_process_end(owner_);
        owner_ =
            zv_test_xclip_in(display(), target, bytes, testing::TempDir() + "clipboard_in_" + std::to_string(getpid()));
    }

    pid_t owner_ = -1;
};

TEST_F(DesktopClipboard, EveryKindPutIsOfferedToOtherProgramsTextAsUtf8) {
    // The length of 22 is 8 signature bytes, 13 of text and the literal's closing zero, so a zero
    // byte has to survive the trip as well.
    const std::string png("\x89PNG\r\n\x1a\n and the rest", 22);
    Handle picture = bytes_handle(png);
    Handle text = bytes_handle("caf\x8e\rdone");
    EXPECT_FALSE(sr_scrap_put_e(picture, SR_KIND_PICTURE));
    EXPECT_FALSE(sr_scrap_put_e(text, SR_KIND_TEXT));
    EXPECT_EQ(xclip_out("image/png"), png);
    EXPECT_EQ(xclip_out("UTF8_STRING"), "caf\xc3\xa9\ndone");
    EXPECT_EQ(xclip_out("text/plain;charset=utf-8"), "caf\xc3\xa9\ndone");
    EXPECT_EQ(xclip_out(SR_DANCE_TARGET), "") << "no motion was put";
    // The program reads its own without asking the desktop.
    EXPECT_EQ(scrap_get(SR_KIND_PICTURE), png);
    sr_scrap_zero();
    EXPECT_EQ(xclip_out("image/png"), "");
    EXPECT_FALSE(sr_scrap_available_f(SR_KIND_TEXT));
    for (Handle h : {picture, text}) mm_handle_dispose(h);
}

TEST_F(DesktopClipboard, WhatAnotherProgramPutIsReadUnderTheProgramsKinds) {
    Handle mine = bytes_handle("mine");
    // Put first so that its loss can be seen once xclip takes the clipboard over.
    sr_scrap_put_e(mine, SR_KIND_DANCE);
    mm_handle_dispose(mine);
    const std::string png("\x89PNG\r\n\x1a\n from elsewhere", 24);
    // Uses up the change made by the put above, so the one reported after xclip_in comes from
    // xclip.
    sr_scrap_desktop_changed_f(); // the program's own put
    xclip_in("image/png", png);
    EXPECT_TRUE(sr_scrap_available_f(SR_KIND_PICTURE));
    // Told before the answer came: the menus are set up again once, at the next turn.
    EXPECT_TRUE(sr_scrap_desktop_changed_f());
    EXPECT_FALSE(sr_scrap_desktop_changed_f());
    EXPECT_FALSE(sr_scrap_available_f(SR_KIND_DANCE)) << "the program's motion went with the clipboard";
    EXPECT_FALSE(sr_scrap_available_f(SR_KIND_TEXT));
    EXPECT_EQ(scrap_get(SR_KIND_PICTURE), png);
    EXPECT_EQ(scrap_get(SR_KIND_DANCE), "<null>");
    EXPECT_FALSE(em_error_occurred_f());
    xclip_in("UTF8_STRING", "na\xc3\xafve\r\nline\nend");
    EXPECT_TRUE(sr_scrap_available_f(SR_KIND_TEXT));
    EXPECT_EQ(scrap_get(SR_KIND_TEXT), "na\x95ve\rline\rend");
}

TEST_F(DesktopClipboard, AnOwnerThatNeverAnswersGivesNothingAndSaysSo) {
    xclip_in(SR_DANCE_TARGET, "motion");
    // A stopped owner still holds the clipboard but cannot reply, so the read runs into its time
    // limit.
    kill(owner_, SIGSTOP);
    EXPECT_EQ(sr_scrap_dance_get_f(), DT_DATA_HNDL());
    ASSERT_TRUE(em_error_occurred_f());
    char message[512] = "";
    em_error_message_get(message, int16_t(sizeof message));
    EXPECT_STREQ(message,
                 "The program holding the clipboard did not answer within 2 seconds, so nothing was pasted. "
                 "Copy again in that program once it responds.");
    em_error_reset();
    EXPECT_FALSE(sr_scrap_available_f(SR_KIND_DANCE));
    EXPECT_FALSE(em_error_occurred_f()) << "asking whether there is motion shows no error";
    // A stopped process does not act on an ordinary termination signal until it is continued, so
    // it is woken before TearDown ends it.
    kill(owner_, SIGCONT);
}

} // namespace
