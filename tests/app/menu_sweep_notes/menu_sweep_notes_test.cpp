// The menu sweep with a timeline in front whose first dancer's note is being typed: the Edit
// commands act on the note's text.
#include "app/menu_sweep/menu_sweep.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"
#include "view_framework/view_item_functions.h"

namespace {

const sweep_window_kind kMenuSweepNotesKinds[] = {
    // The note at frame 2 opened by a press in the notes strip, a few words typed and the first
    // one selected, as a double-click selects it.
    {"notes", VW_WINDOW_KIND_TIMELINE,
     [](MenuSweep& s) {
         ASSERT_NO_FATAL_FAILURE(s.choose("Timeline Window"));
         const int32_t timeline = vw_view_window_find_layer_f(s.dance(), VW_WINDOW_KIND_TIMELINE, -2, 1, -1);
         auto* view = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(timeline, TL_ITEM_TIME_VIEW));
         ASSERT_NE(view, nullptr);
         gm_2d_rect_type b{};
         view->bounds_get(&b);
         const int16_t note_height = (*view->record_get_f())->note_height;
         const gm_2d_point_type in_strip{
             int16_t(b.top + view->row_top_get_f(0) + view->cell_height_get_f() - note_height / 2 - 2),
             int16_t(b.left + view->column_left_get_f(2) + view->cell_width_get_f() / 4)};
         bool opened = false;
         vi_in_view_port(view, [&] { opened = view->notes_strip_click_f(in_strip, 0); });
         ASSERT_TRUE(opened);
         te_text_edit_hndl edit = dw_dance_window_text_edit_hndl_get_f(timeline);
         ASSERT_TRUE(edit);
         for (const char* c = "hop and turn"; *c; ++c) ASSERT_TRUE(view->key(*c, 0, 0, int32_t(hs_ticks_f())));
         te_text_edit_selection_set(edit, 0, 3);
     }},
};

class MenuSweepNotes : public MenuSweep {};

TEST_P(MenuSweepNotes, EveryEnabledCommandActsOrIsGrey) { sweep(); }

INSTANTIATE_TEST_SUITE_P(Kinds, MenuSweepNotes, ::testing::ValuesIn(kMenuSweepNotesKinds), sweep_kind_test_name);

} // namespace
