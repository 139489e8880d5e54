// The menu sweep with the stage, with and without its dancers selected, or a figure editor in
// front.
#include "app/menu_sweep/menu_sweep.h"

namespace {

const sweep_window_kind kMenuSweepStageKinds[] = {
    {"stage", VW_WINDOW_KIND_STAGE, [](MenuSweep& s) { s.choose("Stage Window"); }},
    {"stage with a selection", VW_WINDOW_KIND_STAGE,
     [](MenuSweep& s) {
         ASSERT_NO_FATAL_FAILURE(s.dancers_select());
         s.choose("Stage Window");
     }},
    // With two dancers selected the figure editor asks whether to open one for each: its
    // default answer does.
    {"figure editor", VW_WINDOW_KIND_FIGURE_EDITOR,
     [](MenuSweep& s) {
         ASSERT_NO_FATAL_FAILURE(s.dancers_select());
         return_key();
         s.choose("Figure Editor");
     }},
};

class MenuSweepStage : public MenuSweep {};

TEST_P(MenuSweepStage, EveryEnabledCommandActsOrIsGrey) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepStage, ::testing::ValuesIn(kMenuSweepStageKinds), sweep_kind_test_name);

// A death test's suite runs before the others, while no 3D view has started threads that the
// forked program could not end when it quits.
class MenuSweepQuitDeathTest : public MenuSweep {};

TEST_P(MenuSweepQuitDeathTest, QuitAsksAboutTheChangedDanceAndSavesIt) { quit_saving(); }

INSTANTIATE_TEST_SUITE_P(Stage, MenuSweepQuitDeathTest, ::testing::Values(kMenuSweepStageKinds[0]),
                         sweep_kind_test_name);

} // namespace
