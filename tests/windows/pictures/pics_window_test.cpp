/*
 * Drives pictures windows over folders of small PNGs that each test writes under root_, and judges
 * them by pixels read back from the drawn screen as well as by the frame numbers they report. A
 * test opens a folder through the fixture, then steps, plays, resizes, copies or closes by way of
 * the menu dispatcher or the view's own command functions. The clipboard, error state, preferences
 * and clock hooks are shared by the whole process, so tests set them to a known state before
 * relying on them. The order of those steps therefore matters.
 */
#include "pictures/pics_window.h"

#include <gtest/gtest.h>

#include "view_framework/view_item_functions.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"
#include "core/utilities.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_windows.h"
#include "platform/clipboard.h"
#include "platform/dialog_internal.h"
#include "windows_layer_fixture.h"

namespace {

// Written as 0xRRGGBB, the form pixel_at answers in. The three must stay different from each other
// and from 0, since a pixel's colour tells which frame is showing and 0 stands for a frame without
// a picture.
constexpr uint32_t kPicsRed = 0xCC2222, kPicsGreen = 0x22AA44, kPicsBlue = 0x2244CC;

class PicsWindow : public WindowsLayerTest {
protected:
    // Opens the folder; the front pictures window then.
    int32_t open(const std::string& folder) {
        // EXPECT, not ASSERT, because a function that returns a value cannot use ASSERT. After a
        // failed opening this still answers the front pictures window, or -1 where there is none,
        // so callers check for -1 before going on.
        const FM_FILE_IDENTIFIER_TYPE f = file(folder);
        EXPECT_FALSE(pi_pics_file_open(&f, 0)) << folder;
        return front();
    }
    static int32_t front() { return vw_view_window_find_layer_f(-1, VW_WINDOW_KIND_PICTURES, -2, 1, -1); }
    static int pictures_windows() {
        int n = 0;
        // The search begins at -2 and goes on from the window last found until it answers -1. With
        // no pictures window the body never runs and the count is 0.
        for (int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_PICTURES, -2, 0); w != -1;
             w = vw_view_window_find_f(-1, VW_WINDOW_KIND_PICTURES, w, 0))
            ++n;
        return n;
    }
    // What the window's pictures view shows at (h, v) once drawn.
    static uint32_t shown_at(int32_t window, int h, int v) {
        // The pixels come from the screen, not from the window's state: without the touch and the
        // update, a frame just set could still show the picture before it.
        vw_view_window_touch(window, nullptr);
        updates_run();
        return pixel_at(screen_read(), window, h, v);
    }
};

TEST_F(PicsWindow, OpeningAFolderTwiceSelectsTheWindowThatShowsIt) {
    // The two folders begin at 128 and at 1, the two numbers a sequence may start from.
    picture_write("walk/walk128.png", 40, 30, kPicsRed);
    picture_write("run/run1.png", 40, 30, kPicsBlue);
    const int32_t walk = open("walk");
    ASSERT_NE(walk, -1);
    char title[256];
    vw_view_window_title_get(walk, title);
    EXPECT_STREQ(title, "walk");
    const int32_t run = open("run");
    ASSERT_NE(run, walk);
    EXPECT_EQ(front(), run);
    EXPECT_EQ(open("walk"), walk) << "the window showing it comes to the front";
    EXPECT_EQ(pictures_windows(), 2);
    // Read after walk has come back to the front, so that the run window cannot lie over the
    // pixel.
    EXPECT_EQ(shown_at(walk, 20, 15), kPicsRed);
}

TEST_F(PicsWindow, Pictures128And129And131MakeFourFramesOfWhichTheMissingOneDrawsNothing) {
    // Frames are counted by number, not by file: 128 to 131 is 131 - 128 + 1 = 4, and the absent
    // 130 keeps its place as frame 2.
    picture_write("seq/p128.png", 60, 40, kPicsRed);
    picture_write("seq/p129.png", 60, 40, kPicsGreen);
    picture_write("seq/p131.png", 60, 40, kPicsBlue);
    const int32_t w = open("seq");
    ASSERT_NE(w, -1);
    EXPECT_EQ(pi_pics_window_number_of_frames_get_f(w), 4);
    EXPECT_EQ(dw_dance_window_number_of_frames_get_f(w), 4);
    EXPECT_EQ(dw_dance_window_last_key_frame_get_f(w), 3);
    const uint32_t expected[] = {kPicsRed, kPicsGreen, 0, kPicsBlue};
    for (int32_t frame = 0; frame < 4; ++frame) {
        // Set and read through the dance window functions, which must work on a pictures window as
        // the pictures functions do.
        dw_dance_window_current_frame_set(w, frame);
        EXPECT_EQ(dw_dance_window_current_frame_get_f(w), frame);
        const uint32_t shown = shown_at(w, 30, 20);
        if (expected[frame])
            EXPECT_EQ(shown, expected[frame]) << frame;
        else
            EXPECT_TRUE(shown != kPicsRed && shown != kPicsGreen && shown != kPicsBlue) << "frame 2 has no picture";
    }
}

// Animate's frame steps move the front pictures window and show the frame they reach.
TEST_F(PicsWindow, TheAnimateMenusFrameStepsMoveThePicturesWindow) {
    picture_write("steps/s128.png", 60, 40, kPicsRed);
    picture_write("steps/s129.png", 60, 40, kPicsGreen);
    picture_write("steps/s130.png", 60, 40, kPicsBlue);
    const int32_t w = open("steps");
    ASSERT_NE(w, -1);
    // Each step starts where the one before it ended, so the order of the rows matters: 0, 1, 2,
    // 1, 0.
    const struct {
        int16_t command;
        int32_t frame;
        uint32_t shown;
    } steps[] = {{DW_COMMAND_NEXT_FRAME, 1, kPicsGreen},
                 {DW_COMMAND_LAST_KEY_FRAME, 2, kPicsBlue},
                 {DW_COMMAND_PREVIOUS_FRAME, 1, kPicsGreen},
                 {DW_COMMAND_FIRST_FRAME, 0, kPicsRed}};
    for (const auto& step : steps) {
        EXPECT_EQ(cm_command_do_f(step.command, 0, -1, CM_PHASE_RUN), 1) << step.command;
        EXPECT_EQ(pi_pics_window_current_frame_get_f(w), step.frame) << step.command;
        EXPECT_EQ(shown_at(w, 30, 20), step.shown) << step.command;
    }
}

TEST_F(PicsWindow, APictureLargerThanTheWindowIsScaledDownWithItsProportions) {
    HI_IMAGE halves;
    halves.width = 200;
    halves.height = 100;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            // Red on the left and blue on the right, so that a pixel's colour tells which half of
            // the picture was drawn there.
            const uint32_t rgb = x < 100 ? kPicsRed : kPicsBlue;
            halves.argb.insert(halves.argb.end(), {0xFF, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        }
    std::filesystem::create_directories(root_ + "/wide");
    ASSERT_EQ(hi_image_write(root_ + "/wide/1.png", halves, HI_FORMAT_PNG), 0);
    const int32_t w = open("wide");
    ASSERT_NE(w, -1);
    // At full size column 150 lies in the blue half, columns 100 to 199.
    EXPECT_EQ(shown_at(w, 150, 50), kPicsBlue) << "the window first fits the picture";
    vw_view_window_size_set(w, 116, 96); // the view: 100 x 80, the picture drawn 100 x 50
    vw_view_window_resize(w);
    // The scale is the smaller of 100/200 and 80/100, that is 0.5, so column 25 shows the
    // picture's column 50, red, and column 75 its column 150, blue.
    EXPECT_EQ(shown_at(w, 25, 25), kPicsRed);
    EXPECT_EQ(shown_at(w, 75, 25), kPicsBlue);
    const uint32_t below = shown_at(w, 50, 65);
    EXPECT_TRUE(below != kPicsRed && below != kPicsBlue) << "never stretched to the view's height";
}

TEST_F(PicsWindow, PlayWrapsWithContinuousPlayAndOtherwiseStopsWhereItStarted) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    auto* preferences = reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
    for (int n = 1; n <= 3; ++n) picture_write("three/f" + std::to_string(n) + ".png", 20, 20, kPicsGreen);
    const int32_t w = open("three");
    ASSERT_NE(w, -1);
    vic_view_item_class* view = vi_view_item_hndl_get_f(w, PI_ITEM_PICTURES_VIEW);
    ASSERT_TRUE(view);
    struct Case {
        bool continuous;
        std::vector<int32_t> frames; // the current frame after each idle turn, from frame 1
        bool playing_after;
    };
    // Both cases run alike up to 3. Continuous play then goes on from 0, while the other returns
    // to frame 1, where it started, and the last turn finds it still there because play has ended.
    const Case cases[] = {{true, {2, 3, 0, 1, 2, 3, 0}, true}, {false, {2, 3, 1, 1}, false}};
    // Frames come at the frame rate of new dances: 600 a minute is one every 6 ticks of the
    // screen's clock.
    constexpr uint32_t kFrameTicks = 6;
    // Play takes its time from this hook, so advancing the headless ticks moves it by exact
    // amounts. The hook outlives the test unless it is reset at the end.
    UT_UTILITY_HOOKS clock{};
    clock.ticks_get = [] { return hs_ticks_f(); };
    ut_utility_hooks.install(clock);
    for (const Case& c : cases) {
        // Fetched from its handle again for each case, since the block behind a handle may move
        // while commands run.
        preferences = reinterpret_cast<PF_PREFERENCES_TYPE*>(*pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
        preferences->continuous_play = c.continuous;
        preferences->frame_rate = 600;
        // Set before Animate, because this is the frame a play without wrapping comes back to.
        pi_pics_window_current_frame_set(w, 1);
        EXPECT_EQ(cm_command_do_f(PI_COMMAND_ANIMATE, 0, -1, CM_PHASE_RUN), 1);
        EXPECT_TRUE(view->idle_flag_get_f());
        std::vector<int32_t> seen;
        for (size_t turn = 0; turn < c.frames.size(); ++turn) {
            vi_view_item_idle(view);
            seen.push_back(pi_pics_window_current_frame_get_f(w));
            // The first idle turn steps at once, with no ticks gone by. The wait is then split
            // into 5 ticks, after which an idle turn must change nothing, and 1 more that makes
            // the next frame due.
            if (turn == 0) {
                hs_headless_ticks_advance(kFrameTicks - 1);
                vi_view_item_idle(view);
                EXPECT_EQ(pi_pics_window_current_frame_get_f(w), seen.back()) << "the next frame is not due yet";
                hs_headless_ticks_advance(1);
            } else {
                hs_headless_ticks_advance(kFrameTicks);
            }
        }
        EXPECT_EQ(seen, c.frames) << c.continuous;
        EXPECT_EQ(view->idle_flag_get_f(), c.playing_after) << c.continuous;
        // Stop answers 1 even in the second case, where play has already ended by itself.
        EXPECT_EQ(cm_command_do_f(PI_COMMAND_STOP, 0, -1, CM_PHASE_RUN), 1);
        EXPECT_FALSE(view->idle_flag_get_f());
    }
    ut_utility_hooks.reset();
}

// Play is on, and runs, only where there is something to play and it is not playing yet; Stop is
// on only while it plays.
TEST_F(PicsWindow, PlayAndStopAreGreyWhereTheyCannotAct) {
    picture_write("one/o128.png", 20, 20, kPicsRed);
    for (int n = 128; n <= 129; ++n) picture_write("two/t" + std::to_string(n) + ".png", 20, 20, kPicsGreen);
    const struct {
        const char* folder;
        bool play; // started before asking
        uint8_t play_enabled, stop_enabled;
    } cases[] = {{"one", false, 0, 0}, {"two", false, 1, 0}, {"two", true, 0, 1}};
    for (const auto& c : cases) {
        const int32_t w = open(c.folder);
        ASSERT_NE(w, -1) << c.folder;
        // Both "two" rows get the same window, and the first leaves it playing, so each case
        // begins by stopping it.
        EXPECT_EQ(pi_pics_view_command_function_stop(PI_COMMAND_STOP, 0, w, CM_PHASE_RUN), 1);
        if (c.play) {
            EXPECT_EQ(pi_pics_view_command_function_animate(PI_COMMAND_ANIMATE, 0, w, CM_PHASE_RUN), 1);
        }
        // The enable phase only asks, so it comes before the last run below, which starts play in
        // the second case and would turn these answers round.
        EXPECT_EQ(pi_pics_view_command_function_animate(PI_COMMAND_ANIMATE, 0, w, CM_PHASE_ENABLE), c.play_enabled)
            << c.folder << " " << c.play;
        EXPECT_EQ(pi_pics_view_command_function_stop(PI_COMMAND_STOP, 0, w, CM_PHASE_ENABLE), c.stop_enabled)
            << c.folder << " " << c.play;
        // A Play that cannot act answers no, so that the dance behind may take the command.
        EXPECT_EQ(pi_pics_view_command_function_animate(PI_COMMAND_ANIMATE, 0, w, CM_PHASE_RUN), c.play_enabled)
            << c.folder << " " << c.play;
    }
}

TEST_F(PicsWindow, CopyPutsTheFramesPictureOnTheClipboardAndCloseClosesTheWindow) {
    picture_write("one/1.png", 10, 10, kPicsRed);
    const int32_t w = open("one");
    ASSERT_NE(w, -1);
    // Emptied first, so that a picture found afterwards can only come from this Copy.
    sr_scrap_zero();
    EXPECT_EQ(cm_command_do_f(PI_COMMAND_COPY, 0, -1, CM_PHASE_RUN), 1);
    // The handle is the test's own to dispose of.
    Handle png = sr_scrap_get_f(SR_KIND_PICTURE);
    ASSERT_TRUE(png);
    EXPECT_EQ(std::string(*png, 4), "\x89PNG");
    mm_handle_dispose(png);
    EXPECT_EQ(cm_command_do_f(PI_COMMAND_CLOSE, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_EQ(pictures_windows(), 0);
    // The sequence was let go with its last window: the folder opens anew.
    picture_write("one/2.png", 10, 10, kPicsBlue);
    // A sequence kept from the first opening would still answer 1 frame.
    const int32_t again = open("one");
    EXPECT_EQ(pi_pics_window_number_of_frames_get_f(again), 2);
}

TEST_F(PicsWindow, AFolderWithoutPicture128Or1ShowsAlert2600AndASilentCancel) {
    // Holds a picture, but neither number a sequence may start from, so it must fail just as the
    // empty folder does.
    picture_write("late/5.png", 10, 10, kPicsRed);
    std::filesystem::create_directories(root_ + "/empty");
    for (const char* folder : {"empty", "late"}) {
        SCOPED_TRACE(folder);
        // Without this the alert left by "empty" would satisfy the check for "late".
        dm_alert_last_shown_reset();
        const FM_FILE_IDENTIFIER_TYPE f = file(folder);
        EXPECT_TRUE(pi_pics_file_open(&f, 0));
        EXPECT_EQ(dm_alert_last_shown_f(), PI_ALERT_NO_PICTURES);
        EXPECT_TRUE(em_user_cancelled_f());
        em_error_display(); // what the main loop does after the event: nothing shows
        EXPECT_EQ(dm_alert_last_shown_f(), PI_ALERT_NO_PICTURES);
        EXPECT_EQ(pictures_windows(), 0);
        // Clears the cancel as well, which would otherwise still be set when the absent folder is
        // checked below.
        em_error_reset();
    }
    const FM_FILE_IDENTIFIER_TYPE gone = file("gone");
    EXPECT_TRUE(pi_pics_file_open(&gone, 0));
    EXPECT_FALSE(em_user_cancelled_f()) << "a folder that is not there is an error of its own";
}

} // namespace
