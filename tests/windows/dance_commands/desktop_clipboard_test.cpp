// The dance clipboard commands on the desktop's clipboard: a virtual X display, with xclip and a
// second copy of the program (a child process) as the other programs.
#include "dance_commands_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance_selection.h"
#include "dt_data/dt_data_file.h"
#include "edit_motion/edit_primitives.h"
#include "host/clipboard/clipboard.h"
#include "platform/pictures.h"
#include "support/xvfb.h"
#include "view_framework/view_scrap.h"

namespace {

using Keys = std::vector<std::pair<int32_t, float>>;

// A PNG file's width and height, from its header; 0 x 0 when it is no PNG.
std::pair<uint32_t, uint32_t> png_size(const std::vector<uint8_t>& png) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 24 || std::memcmp(png.data(), kSignature, 8) != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | png[at + 2] << 8 | png[at + 3];
    };
    return {be32(16), be32(20)};
}

std::vector<uint8_t> handle_bytes(Handle h) {
    std::vector<uint8_t> bytes;
    if (h) bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + mm_handle_size_get_f(h));
    return bytes;
}

// The record image of a dance record, as the clipboard carries it.
std::vector<uint8_t> record_image(DT_DATA_HNDL record) {
    Handle image = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(record, image));
    std::vector<uint8_t> bytes = handle_bytes(image);
    mm_handle_dispose(image);
    return bytes;
}

class DesktopClipboardTest : public DanceCommandsTest {
protected:
    void SetUp() override {
        if (!zv_test_desktop_f()) GTEST_SKIP() << "Xvfb or xclip is not installed";
        DanceCommandsTest::SetUp();
    }
    void TearDown() override {
        if (!zv_test_desktop_f()) return;
        for (pid_t p : others_) zv_test_process_end(p);
        sr_scrap_desktop_close();
        DanceCommandsTest::TearDown();
    }

    static const std::string& display() { return zv_test_desktop_f()->name(); }
    void desktop_open() { ASSERT_TRUE(sr_scrap_desktop_open_f(display().c_str())); }
    std::vector<uint8_t> xclip_out(const std::string& target) { return zv_test_xclip_out(display(), target); }

    // A second program: a child that copies in its own copy of the dance, on the desktop's
    // clipboard, and holds it until the parent is done; nothing of the desktop is open in the
    // parent at the fork. 0 when it could not copy.
    pid_t copy_in_other_program(int* done) {
        int ready[2], go[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            close(go[1]);
            char failed = sr_scrap_desktop_open_f(display().c_str()) ? 0 : 1;
            dnc_dance_clipboard_dispose();
            if (run(DNC_COMMAND_COPY) != 1 || em_error_occurred_f() || !hcb_clipboard_owned_f()) failed |= 2;
            if (::write(ready[1], &failed, 1) != 1) _exit(3);
            char wait = 0;
            ssize_t ignored = ::read(go[0], &wait, 1);
            (void)ignored;
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        char failed = 9;
        EXPECT_EQ(::read(ready[0], &failed, 1), 1);
        close(ready[0]);
        EXPECT_EQ(failed, 0) << "the other program could not copy";
        others_.push_back(child);
        *done = go[1];
        return failed == 0 ? child : 0;
    }
    // Lets the second program end.
    void other_program_end(pid_t child, int done) {
        close(done);
        int status = -1;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        others_.erase(std::remove(others_.begin(), others_.end(), child), others_.end());
    }

    // A second dance with a timeline whose caret is at `frame`; its dancer.
    DT_DATA_HNDL paste_target(int32_t frame, int32_t* timeline) {
        int32_t other = -1;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_DANCE, &other));
        const gm_2d_rect_type r{100, 40, 500, 900};
        *timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, other, &r, 0, "Other");
        DT_DATA_HNDL target = keyed_dancer({}, other);
        DT_DATA_HNDL caret = dn_dance_selection_create_f();
        dn_dance_selection_set_e(caret, 0, frame, frame);
        dn_dance_window_selection_set(*timeline, caret);
        dn_dance_selection_dispose(caret);
        return target;
    }

    std::vector<pid_t> others_;
};

TEST_F(DesktopClipboardTest, CopyPictureGivesAnotherProgramAPngOfTheView) {
    keyed_dancer({0, 5});
    select(0, 3, 3); // no frames: Copy is Copy Picture
    desktop_open();
    ASSERT_EQ(run(DNC_COMMAND_COPY), 1);
    EXPECT_FALSE(em_error_occurred_f());
    const std::vector<uint8_t> png = xclip_out("image/png");
    // The same view drawn again: the picture Copy Picture makes.
    vic_view_item_class* view = vi_view_item_hndl_get_f(window_, 0);
    ASSERT_TRUE(view);
    gm_2d_rect_type bounds{};
    view->bounds_get(&bounds);
    pic_picture_hndl picture = vs_view_item_to_picture_e(view);
    ASSERT_TRUE(picture);
    Handle expected = pic_picture_png_get_f(picture);
    pic_picture_dispose(picture);
    const std::vector<uint8_t> expected_png = handle_bytes(expected);
    mm_handle_dispose(expected);
    EXPECT_EQ(png_size(png), png_size(expected_png));
    EXPECT_EQ(png_size(png).first, uint32_t(bounds.right - bounds.left - 1)); // the frame starts a pixel in
    EXPECT_EQ(png_size(png).second, uint32_t(bounds.bottom - bounds.top));
    EXPECT_TRUE(png == expected_png) << "the pixels differ from the view's";
    // A picture is no motion: the desktop is offered no dance.
    const std::vector<uint8_t> targets = xclip_out("TARGETS");
    EXPECT_EQ(std::string(targets.begin(), targets.end()).find(SR_DANCE_TARGET), std::string::npos);
}

TEST_F(DesktopClipboardTest, MotionCopiedInOneProgramPastesInAnother) {
    keyed_dancer({0, 5, 9});
    select(0, 0, 10);
    int done = -1;
    const pid_t other = copy_in_other_program(&done);
    ASSERT_NE(other, 0);
    desktop_open();
    dnc_dance_clipboard_dispose(); // nothing of this program's own
    ASSERT_TRUE(sr_scrap_available_f(SR_KIND_DANCE));
    EXPECT_TRUE(sr_scrap_available_f(SR_KIND_PICTURE)) << "Copy also offers a picture of the view";
    int32_t timeline = -1;
    DT_DATA_HNDL target = paste_target(20, &timeline);
    ASSERT_EQ(enabled(DNC_COMMAND_PASTE, timeline), 1);
    ASSERT_EQ(cm_command_do_f(DNC_COMMAND_PASTE, 0, timeline, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(location_keys(target), (Keys{{20, 0.0f}, {25, 0.5f}, {29, 0.9f}}));
    other_program_end(other, done);
}

TEST_F(DesktopClipboardTest, TwoMegabytesOfMotionCrossWhole) {
    // Twelve dancers keyed on each of 8000 frames, straight into their records.
    constexpr int32_t kDancers = 12, kFrames = 8000;
    for (int32_t d = 0; d < kDancers; ++d) {
        DT_DATA_HNDL dancer = keyed_dancer({});
        DT_DATA_HNDL places = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
        ASSERT_FALSE(dt_data_element_count_set_e(places, kFrames));
        for (int32_t f = 0; f < kFrames; ++f) {
            const DT_ELEMENT_HEADER_TYPE header = {f, 0, 1, 0};
            const float place[2] = {f * 0.01f + d, float(d)};
            char* key = dt_data_element_index_ptr_get_f(places, f);
            std::memcpy(key, &header, sizeof header);
            std::memcpy(key + sizeof header, place, sizeof place);
        }
    }
    dn_dance_number_of_frames_update_f(document_);
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    dn_dance_select_all_dancers_e(all, document_, 0, 0);
    dn_dance_select_all_frames_f(all, document_);
    dn_dance_window_selection_set(window_, all);
    DT_DATA_HNDL copied = de_dance_edit_copy_f(document_, all, dn_dance_window_data_active_get(window_));
    dn_dance_selection_dispose(all);
    ASSERT_TRUE(copied);
    const std::vector<uint8_t> image = record_image(copied);
    dt_data_dispose(copied);
    ASSERT_GT(image.size(), 2u * 1024 * 1024);

    int done = -1;
    const pid_t other = copy_in_other_program(&done);
    ASSERT_NE(other, 0);
    desktop_open();
    DT_DATA_HNDL pasted = sr_scrap_dance_get_f();
    EXPECT_FALSE(em_error_occurred_f());
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(record_image(pasted) == image) << "the motion read is not the motion copied";
    dt_data_dispose(pasted);
    // And the same bytes reach a program that is not this one.
    const std::vector<uint8_t> crossed = xclip_out(SR_DANCE_TARGET);
    EXPECT_EQ(crossed.size(), image.size());
    EXPECT_TRUE(crossed == image);
    other_program_end(other, done);
}

TEST_F(DesktopClipboardTest, AClipboardOwnerThatNeverAnswersDoesNotHangPaste) {
    DT_DATA_HNDL dancer = keyed_dancer({0, 4});
    select(0, 0, 5);
    desktop_open();
    ASSERT_EQ(run(DNC_COMMAND_COPY), 1); // the program's own motion, which must not be pasted now
    // Another program takes the clipboard (with text: what this one offers is no sign of it) and
    // stops answering.
    const pid_t owner = zv_test_xclip_in(display(), "UTF8_STRING", "words", folder_ + "/offered");
    others_.push_back(owner);
    ASSERT_FALSE(hcb_clipboard_owned_f());
    kill(owner, SIGSTOP);
    const Keys before = location_keys(dancer);
    select(0, 10, 10);
    em_error_reset();
    EXPECT_EQ(run(DNC_COMMAND_PASTE), 1);
    ASSERT_TRUE(em_error_occurred_f());
    char message[512] = "";
    em_error_message_get(message, int16_t(sizeof message));
    EXPECT_NE(std::strstr(message, "did not answer within 2 seconds"), nullptr) << message;
    EXPECT_EQ(location_keys(dancer), before) << "nothing pasted";
    em_error_reset();
}

} // namespace
