// The file browser drawn on the SDL2 backend (offscreen driver): side by side with a dance of
// two dancers selected and playing in its preview, then stacked; saved as PNGs in the build
// folder. The preview must show the dancers: their coloured clothes are counted in it.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include <cstdlib>
#include <vector>

#include "dance/dance.h"
#include "dance/dancer_frame.h"
#include "dance/stage_floor.h"
#include "file_browser/animation_preview_panel.h"
#include "file_browser/file_browser_window.h"
#include "file_browser/file_browser_panel.h"
#include "file_browser/file_panel.h"
#include "file_browser/joint_map_preview_panel.h"
#include "joint_map_window/joint_map_list_view.h"
#include "file_browser_fixture.h"
#include "host/gfx2d/gfx2d.h"
#include "platform/graphics_manager.h"
#include "view_framework/file_list_view.h"

namespace {

class BrowserScreenshot : public FileBrowserTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FileBrowserTest::SetUp();
        gm_skeleton_services_install();
        fbw_file_browser_install();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // Lets idle time play a little, then draws and saves the screen; its pixels.
    std::vector<uint32_t> shot(const char* name) {
        EventRecord event{};
        for (int i = 0; i < 40; ++i) {
            if (he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr))
                ev_event_dispatch_f(&event, 0);
            else
                ev_event_dispatch_f(&event, 0);
        }
        std::vector<uint32_t> pixels = zv_screen_shot(kWidth, kHeight, name);
        return pixels;
    }
    fbw_file_browser_window_class* browser(const gm_2d_rect_type& r) {
        const int32_t id = vw_view_window_create_f(VW_WINDOW_KIND_FILE_BROWSER, -1, &r, 0, "File Browser");
        EXPECT_GE(id, 0);
        vw_view_window_show(id);
        vw_view_window_select(id);
        vw_view_window_layer_maintain_do();
        return dynamic_cast<fbw_file_browser_window_class*>(vw_view_window_obj_get_f(id));
    }
    // The browser opened on the folder of files, in place of the fixture's timeline.
    fbw_file_browser_window_class* browser_on_files(const gm_2d_rect_type& r) {
        vw_view_window_dispose(window_);
        window_ = -1;
        const FM_FILE_IDENTIFIER_TYPE files = file("");
        fbw_file_browser_window_class* w = browser(r);
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(w->open_f(&files));
        }
        return w;
    }
    // The screen pixels (by index) inside the view of the browser for which `counted` holds.
    template <class F>
    static int view_count(fbw_file_browser_window_class* w, ve_view_class* view, F counted) {
        gm_2d_rect_type b{}, content{};
        view->bounds_get(&b);
        vw_view_window_screen_rect_get(w->id_get_f(), &content);
        int count = 0;
        for (int v = content.top + b.top; v < content.top + b.bottom && v < kHeight; ++v)
            for (int h = content.left + b.left; h < content.left + b.right && h < kWidth; ++h)
                count += counted(size_t(v) * kWidth + size_t(h));
        return count;
    }
    static ve_view_class* preview_view(fbw_file_browser_window_class* w) {
        auto* panel = dynamic_cast<app_animation_preview_panel_class*>(w->preview_panel_get_f()->current_panel_get_f());
        return panel ? panel->main_view_get_f() : nullptr;
    }
    // Pixels of the preview's view in a dancer's clothes: strongly coloured, where the stage
    // and its backdrop are grey here.
    static int figure_pixels(const std::vector<uint32_t>& pixels, fbw_file_browser_window_class* w) {
        ve_view_class* view = preview_view(w);
        if (!view) return 0;
        return view_count(w, view, [&](size_t i) {
            const uint32_t p = pixels[i];
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            return std::max({r, g, b}) - std::min({r, g, b}) > 60;
        });
    }
    // Pixels of the preview's view that are plain white.
    static int white_pixels(const std::vector<uint32_t>& pixels, fbw_file_browser_window_class* w) {
        ve_view_class* view = preview_view(w);
        if (!view) return -1;
        return view_count(w, view, [&](size_t i) { return (pixels[i] & 0xFFFFFF) == 0xFFFFFF; });
    }
};

TEST_F(BrowserScreenshot, AOneFrameDancePreviewsOnItsStageColour) {
    dancer_add();
    // A backdrop colour that neither a fresh renderer nor a hidden view clears to.
    (*dn_dance_stage_floor_get_f(document_).as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color = {0x4000, 0x6000,
                                                                                                   0x8000, 0};
    const FM_FILE_IDENTIFIER_TYPE dance = dance_saved("One Frame.zva");
    fbw_file_browser_window_class* w = browser_on_files({40, 20, 600, 1000});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->file_select_f(&dance));
    const std::vector<uint32_t> pixels = shot("file_browser_one_frame.png");
    EXPECT_GT(figure_pixels(pixels, w), 500) << "the dancer is drawn";
    EXPECT_LT(white_pixels(pixels, w), 100) << "the stage's colour, not white, behind";
    auto* panel = dynamic_cast<app_animation_preview_panel_class*>(w->preview_panel_get_f()->current_panel_get_f());
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(panel->document_id_get_f());
    ASSERT_TRUE(floor);
    const gm_color_type back = (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
    gm_2d_rect_type view{}, content{};
    panel->main_view_get_f()->bounds_get(&view);
    vw_view_window_screen_rect_get(w->id_get_f(), &content);
    const uint32_t corner = pixels[size_t(content.top + view.top + 4) * kWidth + size_t(content.left + view.left + 4)];
    EXPECT_NEAR(int((corner >> 16) & 0xFF), back.red >> 8, 8) << std::hex << corner;
    EXPECT_NEAR(int((corner >> 8) & 0xFF), back.green >> 8, 8);
    EXPECT_NEAR(int(corner & 0xFF), back.blue >> 8, 8);
}

// A file saved into the empty folder shown takes its row, and the note the empty list drew
// goes: the list as updated is the list as drawn whole.
TEST_F(BrowserScreenshot, AFileSavedIntoAnEmptyFolderReplacesTheEmptyListsNote) {
    fbw_file_browser_window_class* w = browser_on_files({40, 20, 600, 420});
    ASSERT_NE(w, nullptr);
    shot("file_browser_empty_folder.png");
    written("Saved.zva", "x");
    flv_file_list_view_class* list = w->browser_panel_get_f()->file_list_get_f();
    for (int i = 0; i < 20 && list->row_count_get_f() == 0; ++i) ev_event_handle_e(0);
    ASSERT_EQ(list->row_count_get_f(), 1);
    const std::vector<uint32_t> updated = shot("file_browser_file_saved.png");
    vw_view_window_clear(w->id_get_f(), nullptr);
    vw_view_window_draw(w->id_get_f(), true);
    const std::vector<uint32_t> whole = shot("file_browser_file_saved_whole.png");
    EXPECT_LT(view_count(w, list, [&](size_t i) { return updated[i] != whole[i]; }), 20);
}

TEST_F(BrowserScreenshot, AJointMapPreviewListsItsMapsAndTheFirstMapsEntries) {
    const FM_FILE_IDENTIFIER_TYPE info = joint_map_file("Figure Maps.zvi", true);
    vw_view_window_dispose(window_);
    window_ = -1;
    const FM_FILE_IDENTIFIER_TYPE files = file("");
    fbw_file_browser_window_class* w = browser({40, 20, 600, 1000});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->open_f(&files));
    // The documents filter lists no skeleton-info files: the chooser is offered it as a switch
    // dialog or a job's files would.
    ASSERT_TRUE(w->preview_panel_get_f()->preview_open_f(&info));
    auto* maps = dynamic_cast<jmp_joint_map_preview_panel_class*>(w->preview_panel_get_f()->current_panel_get_f());
    ASSERT_NE(maps, nullptr);
    EXPECT_GT(maps->main_view_get_f()->row_count_get_f(), 10) << "the first map's entries";
    const std::vector<uint32_t> pixels = shot("file_browser_joint_map.png");
    // The list's rows are drawn: dark text on the list's white in the preview's area.
    gm_2d_rect_type list{}, content{};
    maps->main_view_get_f()->bounds_get(&list);
    vw_view_window_screen_rect_get(w->id_get_f(), &content);
    int dark = 0;
    for (int v = content.top + list.top; v < content.top + list.bottom && v < kHeight; ++v)
        for (int h = content.left + list.left; h < content.left + list.right && h < kWidth; ++h)
            if ((pixels[size_t(v) * kWidth + size_t(h)] & 0xFF) < 0x60) ++dark;
    EXPECT_GT(dark, 500);
    // The browser's list, empty under its filter, says so in grey.
    flv_file_list_view_class* files_list = w->browser_panel_get_f()->file_list_get_f();
    ASSERT_EQ(files_list->row_count_get_f(), 0);
    gm_2d_rect_type empty{};
    files_list->bounds_get(&empty);
    int grey = 0;
    for (int v = content.top + empty.top; v < content.top + empty.bottom && v < kHeight; ++v)
        for (int h = content.left + empty.left; h < content.left + empty.right && h < kWidth; ++h)
            if (const uint32_t p = pixels[size_t(v) * kWidth + size_t(h)];
                std::abs(int((p >> 16) & 0xFF) - int(p & 0xFF)) < 8 && (p & 0xFF) >= 0x60 && (p & 0xFF) <= 0xB0)
                ++grey;
    EXPECT_GT(grey, 20) << "the note of an empty list";
}

TEST_F(BrowserScreenshot, SideBySideWithADancePlayingThenStacked) {
    // One dancer walks across the stage behind the other.
    DT_DATA_HNDL walker = dancer_add();
    dancer_add();
    ASSERT_TRUE(drf_dancer_frame_location_set(walker, 0, -1.0f, 1.0f, 1));
    ASSERT_TRUE(drf_dancer_frame_location_set(walker, 600, 1.0f, 1.0f, 1));
    const FM_FILE_IDENTIFIER_TYPE dance = dance_saved("Two Dancers.zva");
    std::filesystem::create_directories(path("More Dances"));
    vw_view_window_dispose(window_);
    window_ = -1;
    const FM_FILE_IDENTIFIER_TYPE files = file("");
    fbw_file_browser_window_class* w = browser({40, 20, 600, 1000});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->open_f(&files));
    ASSERT_TRUE(w->file_select_f(&dance));
    auto* shown = dynamic_cast<app_animation_preview_panel_class*>(w->preview_panel_get_f()->current_panel_get_f());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->playing_f());
    std::vector<uint32_t> pixels = shot("file_browser_side_by_side.png");
    EXPECT_TRUE(shown->playing_f()) << "ten seconds of dance still play";
    EXPECT_GT(figure_pixels(pixels, w), 2000) << "the dancers are drawn in the preview";
    vw_view_window_dispose(w->id_get_f());

    w = browser({40, 20, 740, 420});
    ASSERT_TRUE(w->open_f(&files));
    ASSERT_TRUE(w->file_select_f(&dance));
    pixels = shot("file_browser_stacked.png");
    EXPECT_GT(figure_pixels(pixels, w), 500) << "the dancers are drawn in the preview";
}

} // namespace
