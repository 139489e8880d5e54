// The Preferences dialog on each of the program's panels, drawn on the SDL2 backend (offscreen
// driver) and saved as PNGs in the build folder for inspection.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/preference_filters.h"
#include "view_framework/views_fixture.h"
#include "core/environment_state.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "file/file_formats.h"
#include "import_and_export/preferences_dialog.h"
#include "platform/event_loop.h"

namespace {

// The program's preference panels registered over fresh preferences, on the SDL2 backend.
class preferences_shots : public ViewsTest {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        saved_appearance_ = en_appearance_version;
        en_appearance_version = 0x0110;
        ViewsTest::SetUp();
        fm_file_kind_formats_register();
        flt_filter_registry_dispose();
        pf_preferences_document_kind_install();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences_));
        pff_preference_filters_register();
    }
    void TearDown() override {
        if (dialog_) dialog_->dispose();
        dc_document_dispose_f(preferences_, false);
        flt_filter_registry_dispose();
        ViewsTest::TearDown();
        en_appearance_version = saved_appearance_;
    }
    void TestBody() override {}
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // The dialog of the kind, shown in front as its modal loop shows it.
    void open(int32_t kind, const char* title, bool only_with_dialog) {
        dialog_ = new pdc_preferences_dialog_class;
        ASSERT_NE(dialog_->preferences_dialog_init_e(nullptr, title, only_with_dialog, -1, nullptr, 0), -1);
        dialog_->filters_list(kind, 0, 0, 0);
        dialog_->select();
        vw_view_window_layer_maintain();
        vw_view_window_layer_maintain_do();
    }
    // The user picks the row; the dialog is drawn and saved as `name`.
    std::vector<uint32_t> shot(int32_t row, const char* name) {
        ftl_filter_list_class* list = dialog_->format_list_view_get_f();
        list->row_selected_set(row);
        list->selection_changed(list, 0);
        vw_view_window_clear(dialog_->id_get_f(), nullptr);
        vw_view_window_draw(dialog_->id_get_f(), true);
        return screenshot_save(name);
    }
    // The user picks the row and the dialog draws as the event loop has it draw (what the
    // change invalidated, no whole redraw); saved as `name`.
    std::vector<uint32_t> shot_as_updated(int32_t row, const char* name) {
        ftl_filter_list_class* list = dialog_->format_list_view_get_f();
        list->row_selected_set(row);
        list->selection_changed(list, 0);
        ev_windows_update();
        return screenshot_save(name);
    }
    int32_t preferences_ = -1;
    pdc_preferences_dialog_class* dialog_ = nullptr;
    int32_t saved_appearance_ = 0;
};

// Runs the shots in a child process: the SDL video driver keeps memory to the end of the
// process, which would count as a leak of this test program.
template <class Shots>
void in_child(Shots shots) {
    EXPECT_EXIT(
        {
            preferences_shots fixture;
            fixture.SetUp();
            if (!::testing::Test::HasFatalFailure()) shots(fixture);
            fixture.TearDown();
            std::fflush(nullptr);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PreferencesScreenshot, ThePreferencesOnEachOfTheProgramsPanels) {
    in_child([](preferences_shots& f) {
        f.open(0, nullptr, true);
        if (::testing::Test::HasFatalFailure()) return;
        const struct {
            const char* file;
            int16_t items;
        } panels[] = {{"preferences_general.png", 4},
                      {"preferences_units.png", 3},
                      {"preferences_windows.png", 7},
                      {"preferences_joint_names.png", 4}};
        for (int32_t row = 0; row < 4; ++row) {
            EXPECT_FALSE(f.shot(row, panels[row].file).empty());
            fpc_filter_panel_class* panel = f.dialog_->filter_panel_get_f();
            EXPECT_TRUE(panel && panel->child_count_get_f() == panels[row].items) << panels[row].file;
            EXPECT_NE(f.dialog_->child_find_f(FDC_BORDER_ID), nullptr) << panels[row].file;
        }
        EXPECT_FALSE(em_error_occurred_f());
    });
}

// The Windows panel is taller than the General one: the dialog grows as the user picks it, and
// the new part shows the dialog's grey round every check box, as a whole redraw shows it.
TEST(PreferencesScreenshot, APanelThatGrowsTheDialogDrawsAsAWholeRedrawDoes) {
    in_child([](preferences_shots& f) {
        f.open(0, nullptr, true);
        if (::testing::Test::HasFatalFailure()) return;
        f.shot(0, "preferences_general_first.png");
        const std::vector<uint32_t> updated = f.shot_as_updated(2, "preferences_windows_as_updated.png");
        const std::vector<uint32_t> whole = f.shot(2, "preferences_windows_whole.png");
        ASSERT_EQ(updated.size(), whole.size());
        int32_t differing = 0;
        for (size_t i = 0; i < whole.size(); ++i) differing += updated[i] != whole[i];
        EXPECT_LT(differing, 50);
    });
}

} // namespace
