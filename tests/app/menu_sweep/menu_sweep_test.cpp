// The menu sweep with the stage or a figure editor in front.
#include "app/menu_sweep/menu_sweep.h"

namespace {

const sweep_window_kind kMenuSweepStageKinds[] = {
    {"stage", VW_WINDOW_KIND_STAGE, kSweepWindowMenu, "Stage Window"},
    {"figure editor", VW_WINDOW_KIND_FIGURE_EDITOR, kSweepWindowMenu, "Figure Editor"},
};

class MenuSweepStage : public MenuSweep {};

TEST_P(MenuSweepStage, EveryEnabledCommandLeavesTheDanceWhole) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepStage, ::testing::ValuesIn(kMenuSweepStageKinds), sweep_kind_test_name);

} // namespace
