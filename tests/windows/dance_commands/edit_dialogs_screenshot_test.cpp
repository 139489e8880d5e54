// The Thin Key Frames, Mirror, Paste Special, Snap to Figure and Walk dialogs over a dance in its timeline on the
// SDL2 backend (offscreen driver), each drawn by the event loop's updates and saved as a PNG in
// the build folder for inspection; a trial plays in the preview panels first.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/animation_view.h"
#include "dance/dance_selection.h"
#include "dance/dancer_frame.h"
#include "file_browser/animation_preview_panel.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/paste_special_dialog.h"
#include "camera/snap_to_figure_dialog.h"
#include "dance_commands/thin_dialog.h"
#include "dance_commands/walk_dialog.h"
#include "walk_generator/gaitor_dancer.h"
#include "edit_dialogs_fixture.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/mirror.h"
#include "host/gfx2d/gfx2d.h"
#include "platform/clipboard.h"
#include "skeleton/joint_data.h"

namespace {

class EditDialogsScreenshot : public EditDialogsTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EditDialogsTest::SetUp();
        DT_DATA_HNDL dancer = keyed_dancer(0);
        dr_dancer_name_set(dancer, "Anna");
        for (int32_t f : {0, 10, 20}) ASSERT_FALSE(ky_key_frame_key_frame_e(dancer, f, -1, 0));
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 0, -1.0f, 0.0f, 0));
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 20, 1.0f, 1.0f, 0));
        dr_dancer_name_set(keyed_dancer(1), "Boris");
        select(0, 0, 21);
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // Shows the dialog, lets the event loop draw it and saves the screen; the pixels it covers.
    std::vector<uint32_t> shot(vwc_view_window_class* dialog, const char* name) {
        dialog->show();
        vw_view_window_layer_maintain_do();
        vw_view_window_touch(dialog->id_get_f(), nullptr);
        zv_updates_run();
        std::vector<uint32_t> pixels = zv_screen_shot(kWidth, kHeight, name);
        return pixels;
    }
    // The walk dialog of the dancer over its frame 30 at the walk's frame rate, with its walk
    // generator (both the caller's to dispose); null when either could not be made.
    gtd_gaitor_dialog_class* walk_dialog(int32_t id, gdc_gaitor_dancer_class** gaitor) {
        dn_dance_frame_rate_set(document_, GTD_WALK_FRAME_RATE);
        DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document_, id);
        select(id, 30, 31);
        *gaitor = new gdc_gaitor_dancer_class;
        const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
        EXPECT_EQ((*gaitor)->gaitor_dancer_setup_f(document_, dancer, 30, 31, stamp, 30, 0), 0);
        return gtd_gaitor_dialog_class::create_f(document_, dancer, selection(), *gaitor);
    }
    // How many pixels of the window's content differ from its background (the first pixel).
    int drawn(const std::vector<uint32_t>& pixels, vwc_view_window_class* dialog) {
        gm_2d_rect_type r{};
        vw_view_window_screen_rect_get(dialog->id_get_f(), &r);
        const uint32_t background = pixels[size_t(r.top + 2) * kWidth + size_t(r.left + 2)] & 0xFFFFFFu;
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                n += (pixels[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu) != background;
        return n;
    }
    // How many pixels of a dialog item are neither its background (its corner pixel) nor the
    // reddish hit point marker: what the item draws of a figure.
    int figure_drawn(const std::vector<uint32_t>& pixels, vwc_view_window_class* dialog, int16_t item) {
        ve_view_class* view = static_cast<ve_view_class*>(dialog)->child_find_f(item);
        if (!view) return 0;
        gm_2d_rect_type w{}, b{};
        vw_view_window_screen_rect_get(dialog->id_get_f(), &w);
        view->bounds_get(&b);
        const auto at = [&](int v, int h) { return pixels[size_t(w.top + v) * kWidth + size_t(w.left + h)]; };
        const uint32_t background = at(b.top + 1, b.left + 1) & 0xFFFFFFu;
        int n = 0;
        for (int v = b.top; v < b.bottom; ++v)
            for (int h = b.left; h < b.right; ++h) {
                const uint32_t p = at(v, h) & 0xFFFFFFu;
                const uint32_t r = (p >> 16) & 0xFFu, g = (p >> 8) & 0xFFu, bl = p & 0xFFu;
                n += p != background && !(r > 2 * g && r > 2 * bl);
            }
        return n;
    }
};

TEST_F(EditDialogsScreenshot, TheThinMirrorPasteSpecialAndSnapToFigureDialogs) {
    tkd_thin_keyframes_dialog_class* thin = tkd_thin_keyframes_dialog_class::create_f(3);
    ASSERT_NE(thin, nullptr);
    EXPECT_GT(drawn(shot(thin, "thin_dialog.png"), thin), 500);
    thin->dispose();

    DT_DATA_HNDL settings = mir_mirror_default_get_f();
    ASSERT_TRUE(settings);
    (*mir_mirror_info_hndl_get_f(settings).as<MIR_MIRROW_INFO_ARRAY_TYPE>())->mirror_location[0] = 1;
    mrd_mirror_dialog_class* mirror =
        mrd_mirror_dialog_class::create_f(document_, dn_dancer_hndl_get_f(document_, 0), selection(), settings, 0);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->childs_message_f(mirror->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0),
              PVD_PREVIEW_APPLIED);
    EXPECT_GT(drawn(shot(mirror, "mirror_dialog.png"), mirror), 5000);
    mirror->dispose();

    DT_DATA_HNDL copied = de_dance_edit_copy_f(document_, selection(), nullptr);
    ASSERT_TRUE(copied);
    int32_t source = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &source));
    dc_document_data_hndl_set(source, copied);
    select(1, 30, 31);
    psd_paste_special_dialog_class* paste = psd_paste_special_dialog_class::create_f(
        document_, selection(), source, dt_data_field_hndl_get_f(copied, DT_DATA_KIND_DANCE_SELECTION),
        psp_previous_params_get_f(), copied);
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->childs_message_f(paste->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0), PVD_PREVIEW_APPLIED);
    EXPECT_GT(drawn(shot(paste, "paste_special_dialog.png"), paste), 5000);
    paste->dispose();
    dc_document_dispose_f(source, false);

    // The anchor stands aside, and the preview snaps Anna to it: each close-up still centres its part.
    ASSERT_TRUE(drf_dancer_frame_location_set(dn_dancer_hndl_get_f(document_, 1), 0, 2.0f, 1.0f, 0));
    select(0, 0, 21);
    snf_snap_to_figure_dialog_class* snap =
        snf_snap_to_figure_dialog_class::create_f(document_, dn_dancer_hndl_get_f(document_, 0), selection());
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->childs_message_f(snap->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0), PVD_PREVIEW_APPLIED);
    const std::vector<uint32_t> pixels = shot(snap, "snap_to_figure_dialog.png");
    EXPECT_GT(drawn(pixels, snap), 5000);
    // Each close-up shows its dancer's part at the chosen joint, not only the hit point.
    EXPECT_GT(figure_drawn(pixels, snap, SNF_ITEM_CLOSE_UP), 200);
    EXPECT_GT(figure_drawn(pixels, snap, SNF_ITEM_ANCHOR_CLOSE_UP), 200);
    // A head picked in the figure view: the close-up turns from the pelvis to the head.
    auto* view = static_cast<amv_animation_view_class*>(static_cast<ve_view_class*>(snap)->child_find_f(SNF_ITEM_VIEW));
    ASSERT_NE(view, nullptr);
    const int16_t head =
        skj_joint_id_get_by_display_name_f(dr_dancer_skeleton_get_f(dn_dancer_hndl_get_f(document_, 0)), "Head");
    ASSERT_GE(head, 0);
    view->joint_select(head);
    snap->childs_message_f(view, 0, 0);
    EXPECT_GT(figure_drawn(shot(snap, "snap_to_figure_dialog_head.png"), snap, SNF_ITEM_CLOSE_UP), 200);
    snap->dispose();
}

TEST_F(EditDialogsScreenshot, TheWalkDialogWithAWalkInItsPreview) {
    gdc_gaitor_dancer_class* gaitor = nullptr;
    gtd_gaitor_dialog_class* walk = walk_dialog(0, &gaitor);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->childs_message_f(walk->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0), 0);
    EXPECT_GT(drawn(shot(walk, "walk_dialog.png"), walk), 5000);
    walk->dispose();
    gaitor->dispose();
}

TEST_F(EditDialogsScreenshot, TheWalkPreviewShowsTheWholeWalkerAtItsStartMiddleAndEnd) {
    gdc_gaitor_dancer_class* gaitor = nullptr;
    gtd_gaitor_dialog_class* walk = walk_dialog(1, &gaitor);
    ASSERT_NE(walk, nullptr);
    // Four metres typed, then the preview played.
    gpp_gaitor_param_pnl_class* first = walk->row_get_f(0);
    ASSERT_FALSE(first->item_string_set_e(GPP_ITEM_VALUE, "4"));
    first->childs_message_f(first->child_find_f(GPP_ITEM_VALUE), 0, 0);
    EXPECT_EQ(walk->childs_message_f(walk->preview_panel_get_f(), APP_MESSAGE_PLAY_REQUEST, 0), 0);
    auto* panel = dynamic_cast<app_animation_preview_panel_class*>(walk->preview_panel_get_f());
    ASSERT_NE(panel, nullptr);
    auto* view = dynamic_cast<amv_animation_view_class*>(panel->main_view_get_f());
    ASSERT_NE(view, nullptr);
    panel->animate_stop();
    gm_2d_rect_type bounds{}, content{};
    view->bounds_get(&bounds);
    vw_view_window_screen_rect_get(walk->id_get_f(), &content);
    const gm_2d_rect_type shown{int16_t(content.top + bounds.top), int16_t(content.left + bounds.left),
                                int16_t(content.top + bounds.bottom), int16_t(content.left + bounds.right)};
    // The walker is what the frame shows more than the same frame without it.
    auto display = [&](bool walker) {
        DT_DATA_HNDL only = dn_dance_selection_create_f();
        if (walker) {
            EXPECT_FALSE(dn_dance_selection_set_e(only, 1, 0, 100000));
        }
        view->dance_display_hndl_set(only);
    };
    const int32_t frames = gaitor->walk_frame_count_get_f();
    int walker_heights[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int32_t frame = 30 + (frames - 1) * i / 2;
        const std::string name = "walk_preview_" + std::to_string(i) + ".png";
        view->frame_set(frame);
        display(true);
        const std::vector<uint32_t> with = shot(walk, name.c_str());
        display(false);
        const std::vector<uint32_t> without = shot(walk, ("walk_preview_empty_" + std::to_string(i) + ".png").c_str());
        int top = 32767, left = 32767, bottom = -1, right = -1;
        for (int v = shown.top; v < shown.bottom; ++v)
            for (int h = shown.left; h < shown.right; ++h)
                if (((with[size_t(v) * kWidth + size_t(h)] ^ without[size_t(v) * kWidth + size_t(h)]) & 0xFFFFFFu) !=
                    0) {
                    top = std::min(top, v), bottom = std::max(bottom, v);
                    left = std::min(left, h), right = std::max(right, h);
                }
        ASSERT_GE(bottom, 0) << "no walker in view at frame " << frame;
        // Whole: clear of the view's edges, and big enough to see the legs.
        EXPECT_GT(top, shown.top + 2) << frame;
        EXPECT_LT(bottom, shown.bottom - 3) << frame;
        EXPECT_GT(left, shown.left + 2) << frame;
        EXPECT_LT(right, shown.right - 3) << frame;
        walker_heights[i] = bottom - top;
        EXPECT_GT(walker_heights[i], 60) << frame;
    }
    // Seen from the side, the walker keeps its size on the way.
    EXPECT_NEAR(walker_heights[2], walker_heights[0], walker_heights[0] / 5);
    walk->dispose();
    gaitor->dispose();
}

} // namespace
