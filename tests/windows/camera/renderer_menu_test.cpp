// Render > Renderer and Configure Renderer: the submenu lists and checks the built-in renderer,
// choosing it again in a camera window rebinds nothing, choosing it with another window in
// front opens a camera window, and 178 follows the renderer's configuration dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "camera/renderer_menu.h"
#include "camera_fixture.h"
#include "core/strings_by_number.h"
#include "platform/menu.h"
#include "renderer_opengl/renderer_opengl.h"

namespace {

// The submenu after the menus are enabled, as the event loop enables them.
int16_t renderers_menu() {
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    return ric_renderers_menu_get_f();
}

std::string item_text(int16_t menu, int16_t item) {
    char text[256] = {};
    mn_item_string_get(menu, item, text);
    return text;
}

TEST_F(CameraWindow, TheRendererMenuChecksTheBuiltInRendererAndChoosingItAgainRebindsNothing) {
    const int16_t menu = renderers_menu();
    ASSERT_NE(menu, 0);
    ASSERT_EQ(mn_menu_item_count_get_f(menu), 1);
    EXPECT_EQ(item_text(menu, 1), RGL_DEFAULT_NAME);
    EXPECT_NE(mn_item_mark_get_f(menu, 1), 0) << "the renderer in use is checked";

    dc_document_changed_clear(document_);
    renderer_.calls.clear();
    EXPECT_EQ(ric_menu_command_renderer_choose_f(menu, 1, CM_PHASE_RUN), 1);
    EXPECT_EQ(view()->renderer_get_f(), &renderer_) << "the same renderer stays bound";
    EXPECT_TRUE(renderer_.texts({"exit_f", "init_f"}).empty());
    EXPECT_FALSE(dc_document_changed_get_f(document_));
    EXPECT_EQ(renderers_menu(), menu) << "built once";
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 1);
}

// Menus made anew (a new menu bar, its old number naming another menu) get the submenu again,
// not the menu that took its number.
TEST_F(CameraWindow, MenusMadeAnewGetTheRenderersSubmenuAgain) {
    const int16_t first = renderers_menu();
    ASSERT_NE(first, 0);
    mni_menus_initialize();
    for (int16_t made = 1; !mn_menu_ref_get_f(first) && made != 0;) made = mn_menu_create("Other");
    ASSERT_NE(mn_menu_ref_get_f(first), nullptr) << "the old number names another menu";
    const int16_t menu = renderers_menu();
    ASSERT_NE(menu, 0);
    EXPECT_NE(menu, first);
    ASSERT_EQ(mn_menu_item_count_get_f(menu), 1);
    EXPECT_EQ(item_text(menu, 1), RGL_DEFAULT_NAME);
    int16_t render = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(ACC_COMMAND_RENDERER, &render, &item));
    EXPECT_EQ(mn_item_submenu_get_f(render, item), menu);
    mni_menus_dispose_all(); // no menu bar is left for the tests after
}

TEST_F(CameraWindow, ASwapToAnotherNameStopsPlaybackStoresTheChoiceAndRebinds) {
    ASSERT_TRUE(ric_swap_renderers_f(camera_, "Elsewhere"));
    char name[256] = {};
    ASSERT_TRUE(ric_current_renderer_name_get_f(document_, name));
    EXPECT_STREQ(name, "Elsewhere");
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    // No component has that name: the view falls back to a built-in renderer.
    ASSERT_NE(view()->renderer_get_f(), nullptr);
    EXPECT_NE(view()->renderer_get_f(), &renderer_);
    EXPECT_FALSE(ric_swap_renderers_f(window_, "Elsewhere")) << "the stage window has no animation view";
    EXPECT_FALSE(ric_swap_renderers_f(-1, "Elsewhere"));
}

TEST_F(CameraViewTest, ChoosingARendererWithTheStageInFrontOpensACameraWindow) {
    const int16_t menu = renderers_menu();
    ASSERT_NE(menu, 0);
    ASSERT_EQ(vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1), -1);
    EXPECT_EQ(ric_menu_command_renderer_choose_f(menu, 1, CM_PHASE_RUN), 1);
    const int32_t camera = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
    ASSERT_NE(camera, -1);
    vw_view_window_dispose(camera);
}

TEST_F(CameraWindow, ConfigureRendererFollowsTheRenderersDialogAndKeepsItsConfiguration) {
    renderer_.answers["has_modal_configure_f"] = {0};
    EXPECT_EQ(ric_command_function_renderer_configure(178, 0, camera_, CM_PHASE_ENABLE), 0) << "no dialog, no item";
    renderer_.answers["modal_configure_f"] = {0};
    renderer_.configuration = {7, 8, 9};
    EXPECT_EQ(ric_command_function_renderer_configure(178, 0, camera_, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(ric_command_function_renderer_configure(178, 0, camera_, CM_PHASE_RUN), 0) << "cancelled";
    EXPECT_FALSE(dt_data_element_hndl_find_f(screen(), RST_DATA_KIND_CONFIGURATION, renderer_.id));
    EXPECT_EQ(ric_command_function_renderer_configure(178, 0, camera_, CM_PHASE_RUN), 1);
    DT_DATA_HNDL kept = dt_data_element_hndl_find_f(screen(), RST_DATA_KIND_CONFIGURATION, renderer_.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(dt_data_element_count_get_f(kept), 3);
}

TEST_F(CameraWindow, TheAntialiasItemStandsInTheRenderOptionsMenuOnce) {
    mn_menu_load(ACC_MENU_RENDER_OPTIONS);
    char name[256] = {};
    st_string_get_f(name, ACC_STRING_COMMAND_NAMES + ACC_COMMAND_ANTIALIAS);
    ASSERT_STRNE(name, "");
    const auto named = [&] {
        int n = 0;
        for (int16_t item = 1; item <= mn_menu_item_count_get_f(ACC_MENU_RENDER_OPTIONS); ++item)
            n += item_text(ACC_MENU_RENDER_OPTIONS, item) == name;
        return n;
    };
    const auto enable_twice = [&] {
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(acc_command_function_render_settings_set(ACC_COMMAND_ANTIALIAS, 0, camera_, CM_PHASE_ENABLE), 1);
    };
    // The menu's resource holds it: it is found, not added.
    const int16_t count = mn_menu_item_count_get_f(ACC_MENU_RENDER_OPTIONS);
    ASSERT_EQ(named(), 1);
    enable_twice();
    EXPECT_EQ(mn_menu_item_count_get_f(ACC_MENU_RENDER_OPTIONS), count);
    EXPECT_EQ(named(), 1);
    // A menu without it gets it once, at the end.
    const int16_t at = mn_menu_item_find_f(ACC_MENU_RENDER_OPTIONS, name);
    ASSERT_GT(at, 0);
    mn_menu_chop(ACC_MENU_RENDER_OPTIONS, int16_t(at - 1));
    ASSERT_EQ(named(), 0);
    enable_twice();
    EXPECT_EQ(named(), 1);
    EXPECT_EQ(mn_menu_item_count_get_f(ACC_MENU_RENDER_OPTIONS), at);
    EXPECT_EQ(item_text(ACC_MENU_RENDER_OPTIONS, at), name);
}

TEST(RendererConfigure, TheBuiltInRendererHasNoConfigurationDialog) {
    llri_low_level_renderer_intf* renderer = ric_renderer_built_in_f(nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->has_modal_configure_f()) << "so 178 stays disabled for it";
    ric_release_chosen_renderer(renderer);
}

} // namespace
