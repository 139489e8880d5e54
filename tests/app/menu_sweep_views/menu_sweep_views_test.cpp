// The menu sweep with a timeline holding a selection, a camera window or the print preview in
// front.
#include "app/menu_sweep/menu_sweep.h"
#include "dance/dance_selection.h"
#include "dance_windows/dance_windows.h"

namespace {

const sweep_window_kind kMenuSweepViewsKinds[] = {
    {"timeline with a selection", VW_WINDOW_KIND_TIMELINE,
     [](MenuSweep& s) {
         ASSERT_NO_FATAL_FAILURE(s.choose("Timeline Window"));
         const int32_t timeline = vw_view_window_find_layer_f(s.dance(), VW_WINDOW_KIND_TIMELINE, -2, 1, -1);
         DT_DATA_HNDL selection = dn_dance_selection_create_f();
         // The count must be 2: with nothing selected the sweep would still run, but in the wrong
         // state.
         ASSERT_EQ(dn_dance_select_all_dancers_e(selection, s.dance(), 2, 10), 2);
         dn_dance_window_selection_set(timeline, selection);
         // The selection was created here, so it is disposed of here, after the window has been
         // given it.
         dn_dance_selection_dispose(selection);
     }},
    {"camera", VW_WINDOW_KIND_CAMERA,
     [](MenuSweep& s) {
         ASSERT_NO_FATAL_FAILURE(s.dancers_select());
         // The last call goes without the wrapper, as no later step in this lambda depends on its
         // success.
         s.choose("Camera Window");
     }},
    {"print preview", VW_WINDOW_KIND_PRINT_PREVIEW, [](MenuSweep& s) { s.choose("Print Preview"); }},
};

class MenuSweepViews : public MenuSweep {};

TEST_P(MenuSweepViews, EveryEnabledCommandActsOrIsGrey) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepViews, ::testing::ValuesIn(kMenuSweepViewsKinds), sweep_kind_test_name);

} // namespace
