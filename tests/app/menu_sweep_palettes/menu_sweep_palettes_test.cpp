// The menu sweep with the control panel, a stance palette or its stance edit window in front.
#include "app/menu_sweep/menu_sweep.h"

namespace {

const sweep_window_kind kMenuSweepPalettesKinds[] = {
    {"control panel", VW_WINDOW_KIND_CONTROL_PANEL, [](MenuSweep& s) { s.choose(kSweepWindowMenu, "Control Panel"); }},
    {"stance palette", VW_WINDOW_KIND_STANCE_PALETTE,
     [](MenuSweep& s) { s.choose(kSweepFileMenu, "New Stance Palette"); }},
    {"stance edit", VW_WINDOW_KIND_STANCE_EDIT,
     [](MenuSweep& s) {
         ASSERT_NO_FATAL_FAILURE(s.choose(kSweepFileMenu, "New Stance Palette"));
         s.choose(kSweepWindowMenu, "Edit Stance");
     }},
};

class MenuSweepPalettes : public MenuSweep {};

TEST_P(MenuSweepPalettes, EveryEnabledCommandActsOrIsGrey) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepPalettes, ::testing::ValuesIn(kMenuSweepPalettesKinds), sweep_kind_test_name);

} // namespace
