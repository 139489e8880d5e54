// The menu sweep with the control panel or a stance palette in front.
#include "app/menu_sweep/menu_sweep.h"

namespace {

const sweep_window_kind kMenuSweepPalettesKinds[] = {
    {"control panel", VW_WINDOW_KIND_CONTROL_PANEL, kSweepWindowMenu, "Control Panel"},
    {"stance palette", VW_WINDOW_KIND_STANCE_PALETTE, kSweepFileMenu, "New Stance Palette"},
};

class MenuSweepPalettes : public MenuSweep {};

TEST_P(MenuSweepPalettes, EveryEnabledCommandLeavesTheDanceWhole) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepPalettes, ::testing::ValuesIn(kMenuSweepPalettesKinds), sweep_kind_test_name);

} // namespace
