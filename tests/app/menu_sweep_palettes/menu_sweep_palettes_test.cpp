// The menu sweep with the control panel, a stance palette or its stance edit window in front.
#include "app/menu_sweep/menu_sweep.h"

namespace {

const sweep_window_kind kMenuSweepPalettesKinds[] = {
    {"control panel", VW_WINDOW_KIND_CONTROL_PANEL, [](MenuSweep& s) { s.choose("Control Panel"); }},
    {"stance palette", VW_WINDOW_KIND_STANCE_PALETTE, [](MenuSweep& s) { s.choose("New Stance Palette"); }},
    // The palette holds the stage's pose when Edit Stance opens it.
    {"stance edit", VW_WINDOW_KIND_STANCE_EDIT,
     [](MenuSweep& s) {
         ASSERT_NO_FATAL_FAILURE(s.dancers_select());
         ASSERT_NO_FATAL_FAILURE(s.choose("New Stance Palette"));
         const int32_t palette = vw_view_window_find_layer_f(-1, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1, -1);
         vw_view_window_select(vw_view_window_find_layer_f(s.dance(), VW_WINDOW_KIND_STAGE, -2, 1, -1));
         ASSERT_NO_FATAL_FAILURE(s.choose("Add to Stance Palette"));
         vw_view_window_select(palette);
         s.choose("Edit Stance");
     }},
};

class MenuSweepPalettes : public MenuSweep {};

TEST_P(MenuSweepPalettes, EveryEnabledCommandActsOrIsGrey) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepPalettes, ::testing::ValuesIn(kMenuSweepPalettesKinds), sweep_kind_test_name);

} // namespace
