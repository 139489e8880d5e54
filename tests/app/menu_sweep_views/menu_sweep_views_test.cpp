// The menu sweep with a timeline or a camera window in front.
#include "app/menu_sweep/menu_sweep.h"

namespace {

const sweep_window_kind kMenuSweepViewsKinds[] = {
    {"timeline", VW_WINDOW_KIND_TIMELINE, kSweepWindowMenu, "Timeline Window"},
    {"camera", VW_WINDOW_KIND_CAMERA, kSweepWindowMenu, "Camera Window"},
};

class MenuSweepViews : public MenuSweep {};

TEST_P(MenuSweepViews, EveryEnabledCommandLeavesTheDanceWhole) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepViews, ::testing::ValuesIn(kMenuSweepViewsKinds), sweep_kind_test_name);

} // namespace
