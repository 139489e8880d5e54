// Movie backgrounds behind the stage and in the figure editor: the Background menu's commands,
// stepping with the dance, stored placements and the list of every figure's movies.
#include <cstring>

#include "movies_fixture.h"
#include "platform/drag.h"

namespace {

using MovieBackgrounds = MoviesStageTest;

TEST_F(MovieBackgrounds, ANewBackgroundFillsTheStageViewAndStepsWithTheDance) {
    const FM_FILE_IDENTIFIER_TYPE walk = movie("walk.mov", 30);
    // Cleared so that the mark seen below can come from nothing but the command.
    dc_document_changed_clear(document_);
    EXPECT_EQ(cm_command_do_f(MBG_COMMAND_SET, reinterpret_cast<intptr_t>(&walk), window_, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(dc_document_changed_get_f(document_)) << "a new background is a change to save";
    const std::vector<DT_DATA_HNDL> added = channels(stage_figure());
    ASSERT_EQ(added.size(), 1u);
    // The channel starts at the frame its window stands at, here 0. The figure editor tests show
    // the same with frames 3 and 4.
    EXPECT_EQ(mch_movie_channel_info_fields_get_f(added[0])->start_frame, 0);

    const std::vector<qmv_quicktime_movie_view_class*> shown = backgrounds(view_);
    ASSERT_EQ(shown.size(), 1u);
    qmv_quicktime_movie_view_class* background = shown[0];
    EXPECT_EQ(channel_of(background), added[0]);
    gm_2d_rect_type relative{}, bounds{}, stage{};
    background->bound_relative_get(&relative);
    background->bounds_get(&bounds);
    view_->bounds_get(&stage);
    // Joined by OR, the four sides give 0 when each of them is 0. Such an empty rectangle stands
    // for a background that has no placement of its own and is fitted to the view.
    EXPECT_EQ(relative.top | relative.left | relative.bottom | relative.right, 0) << "no placement stored";
    // The movie fills the stage view as far as its shape lets it, from the top left.
    EXPECT_EQ(bounds.top, stage.top);
    EXPECT_EQ(bounds.left, stage.left);
    // The movie keeps its shape, so one side sets the limit: either it reaches the right edge, or
    // it reaches down to the room left for the bar. Which of the two it is depends on the view's
    // size.
    EXPECT_TRUE(bounds.right == stage.right || bounds.bottom >= stage.bottom - QMV_BAR_ROOM) << bounds.right;
    EXPECT_FALSE(background->enable_get_f()) << "clicks go to the stage";

    // The stage's frame moves the movie: through the window's own frame change and drawing.
    sg_stage_current_frame_set(window_, 12);
    // Touching the window asks for a redraw and updates() carries it out, so the movie's time is
    // read after the frame has really been drawn.
    vw_view_window_touch(window_, nullptr);
    updates();
    EXPECT_EQ(hmv_player_time_get_f(background->movie_get_f()), time_of(12));
    EXPECT_TRUE(background->cache_valid_f()) << "drawn through its cached picture";

    // Command 200 hides the views, keeping the channel, and shows them again.
    EXPECT_EQ(mbg_window_command_show_f(MBG_COMMAND_SHOW, 0, window_, CM_PHASE_ENABLE), 1);
    EXPECT_NE(mn_item_mark_get_f(MBG_MENU, 1), 0) << "checked while shown";
    // The command switches between hidden and shown. Hiding removes the views but not the figure's
    // channel, so showing can make the views again from what the figure holds.
    EXPECT_EQ(mbg_window_command_show_f(MBG_COMMAND_SHOW, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(backgrounds(view_).empty());
    EXPECT_EQ(channels(stage_figure()).size(), 1u);
    mbg_window_command_show_f(MBG_COMMAND_SHOW, 0, window_, CM_PHASE_ENABLE);
    // The mark is set in the enable phase, so that phase is run again after hiding, before the
    // mark is read.
    EXPECT_EQ(mn_item_mark_get_f(MBG_MENU, 1), 0);
    EXPECT_EQ(mbg_window_command_show_f(MBG_COMMAND_SHOW, 0, window_, CM_PHASE_RUN), 1);
    ASSERT_EQ(backgrounds(view_).size(), 1u);
    EXPECT_EQ(hmv_player_time_get_f(backgrounds(view_)[0]->movie_get_f()), time_of(12)) << "shown at the frame";

    // A missing movie gets no view and keeps the others away from nothing.
    std::filesystem::remove(folder_ + "/walk.mov");
    // Hiding first gets rid of the view that already has the movie open. Showing must then open
    // the file again and, finding it gone, makes no view and reports no error.
    mbg_window_movie_background_hide(window_);
    mbg_window_movie_background_show(window_);
    EXPECT_TRUE(backgrounds(view_).empty());
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(MovieBackgrounds, ShowBackgroundIsGreyUntilAWindowHasAMovieToShowOrHide) {
    DT_DATA_HNDL dancer = dancer_add(0.0f);
    ASSERT_NE(enter(dancer, 0), nullptr);
    const FM_FILE_IDENTIFIER_TYPE walk = movie("walk.mov", 10);
    // The stage window and the figure editor go through the same steps, because one command serves
    // both while each keeps its movies with a different figure.
    for (const int32_t window : {window_, editor_}) {
        SCOPED_TRACE(vw_view_window_kind_get_f(window));
        // Noted before asking, since the enable phase is a question and must leave the document as
        // it was, whether or not a floor figure exists already.
        const bool floor_figure = bool(sf_stage_floor_figure_find_f(document_));
        EXPECT_EQ(mbg_window_command_show_f(MBG_COMMAND_SHOW, 0, window, CM_PHASE_ENABLE), 0) << "no movie";
        EXPECT_EQ(bool(sf_stage_floor_figure_find_f(document_)), floor_figure) << "asking makes no floor figure";
        ASSERT_EQ(cm_command_do_f(MBG_COMMAND_SET, reinterpret_cast<intptr_t>(&walk), window, CM_PHASE_RUN), 1);
        EXPECT_EQ(mbg_window_command_show_f(MBG_COMMAND_SHOW, 0, window, CM_PHASE_ENABLE), 1) << "shown: hides";
        // Hiding leaves the channel, so there is still a movie to show and the command must stay
        // on.
        mbg_window_movie_background_hide(window);
        EXPECT_EQ(mbg_window_command_show_f(MBG_COMMAND_SHOW, 0, window, CM_PHASE_ENABLE), 1) << "hidden: shows";
    }
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(MovieBackgrounds, PlacementsStepKeyToKeyAndTheStartFrameShowsTheFirstPicture) {
    const FM_FILE_IDENTIFIER_TYPE walk = movie("walk.mov", 30);
    ASSERT_TRUE(mbg_window_movie_backgrounds_add_from_file_f(window_, &walk));
    qmv_quicktime_movie_view_class* background = backgrounds(view_).at(0);
    // The rectangle is given as top, left, bottom, right, followed by the origin across and down:
    // top 10, left 20, and an origin of 3 and 4.
    const MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT at10{{10, 20, 110, 220}, 3, 4, 0, 0};
    ASSERT_TRUE(mch_channel_info_set_f(stage_figure(), 10, 0, &at10));
    gm_2d_rect_type stage{};
    view_->bounds_get(&stage);
    struct Case {
        int32_t frame;
        int16_t top, left; // relative; 0, 0 where no key holds yet
    } cases[] = {{5, 0, 0}, {10, 10, 20}, {17, 10, 20}, {400, 10, 20}};
    // The key at frame 10 holds from there on: frame 5 comes before it and gets zeros, while 17
    // and 400 get the same 10 and 20, with nothing blended in between.
    for (const Case& c : cases) {
        view_->movie_backgrounds_step(c.frame);
        gm_2d_rect_type relative{};
        background->bound_relative_get(&relative);
        EXPECT_EQ(relative.top, c.top) << c.frame;
        EXPECT_EQ(relative.left, c.left) << c.frame;
    }
    int16_t h = 0, v = 0;
    background->bounds_origin_get(&h, &v);
    // The origin comes from the same key and, like the rectangle, still holds after the step to
    // frame 400.
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 4);

    // 258 and 259 want a selected background.
    hdv_child_items_unselect(view_);
    // With nothing selected both commands must be off in the enable phase; selecting the
    // background turns the start frame command on.
    EXPECT_EQ(mbg_window_movie_background_start_frame_set_f(MBG_COMMAND_START_FRAME, 0, window_, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(mbg_window_movie_background_clear_f(MBG_COMMAND_CLEAR, 0, window_, CM_PHASE_ENABLE), 0);
    select(view_, background);
    EXPECT_EQ(mbg_window_movie_background_start_frame_set_f(MBG_COMMAND_START_FRAME, 0, window_, CM_PHASE_ENABLE), 1);

    // Starting at frame 12 shows the first picture there at once, and before it too.
    sg_stage_current_frame_set(window_, 12);
    // Moves the movie on to frame 12 first, so that the time of 0 found after the command shows
    // that the command itself went back to the first picture.
    view_->movie_backgrounds_step(12);
    dc_document_changed_clear(document_);
    EXPECT_EQ(mbg_window_movie_background_start_frame_set_f(MBG_COMMAND_START_FRAME, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    EXPECT_EQ(mch_movie_channel_info_fields_get_f(channel_of(background))->start_frame, 12);
    EXPECT_EQ(hmv_player_time_get_f(background->movie_get_f()), 0);
    view_->movie_backgrounds_step(20);
    // The movie's time counts from its start frame: stage frame 20 less 12 is movie frame 8.
    EXPECT_EQ(hmv_player_time_get_f(background->movie_get_f()), time_of(8));
    view_->movie_backgrounds_step(3);
    // Frame 3 comes before the start at 12. The difference of -9 is held at 0, so the first
    // picture stays up.
    EXPECT_EQ(hmv_player_time_get_f(background->movie_get_f()), 0);

    // Clearing takes the channel and its view; the placements stay with the figure.
    dc_document_changed_clear(document_);
    EXPECT_EQ(mbg_window_movie_background_clear_f(MBG_COMMAND_CLEAR, 0, window_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(backgrounds(view_).empty());
    EXPECT_TRUE(channels(stage_figure()).empty());
    // The placements are kept in a field of the figure and not in the channel, which is why they
    // outlast it.
    EXPECT_TRUE(dt_data_field_hndl_get_f(stage_figure(), MCH_KIND_FRAME_INFO));
    EXPECT_TRUE(dc_document_changed_get_f(document_)) << "the removed movie is a change to save";
}

TEST_F(MovieBackgrounds, TheListMovesAFrontMovieOnTopAndAddsAnotherFiguresMovie) {
    // Three short movies: a and then b go to the stage and c goes to a dancer, so the list has to
    // deal with both the front figure and another one.
    const FM_FILE_IDENTIFIER_TYPE a = movie("a.mov", 3), b = movie("b.mov", 3), c = movie("c.mov", 3);
    ASSERT_TRUE(mbg_window_movie_backgrounds_add_from_file_f(window_, &a));
    ASSERT_TRUE(mbg_window_movie_backgrounds_add_from_file_f(window_, &b));
    DT_DATA_HNDL dancer = dancer_add();
    dr_dancer_name_set(dancer, "Anna");
    // Added straight to the dancer, without a window, so no view is made for it.
    ASSERT_TRUE(mch_movie_channel_add_f(dancer, &c, 0));
    // The installer of the list is the placeholder's enable query: off without a list.
    mn_menu_chop(MBG_MENU, MBG_MENU_FIXED_ITEMS);
    // The menu has been cut back to its fixed items, so there is no list yet and the query must
    // answer 0. It answers 1 once the list is built.
    EXPECT_EQ(mbg_command_function_background_list_f(MBG_COMMAND_BACKGROUND_LIST, 0, window_, CM_PHASE_ENABLE), 0);
    ASSERT_EQ(cm_menu_command_function_table[MBG_MENU], wdm_background_list_menu_function_f);

    EXPECT_EQ(wdm_background_list_menu_function_f(MBG_MENU, 0, CM_PHASE_ENABLE), 1);
    // The three movies add four items; their names begin at MBG_MENU_LIST_FIRST.
    ASSERT_EQ(mn_menu_item_count_get_f(MBG_MENU), MBG_MENU_FIXED_ITEMS + 4);
    char text[256];
    // The front figure's movies come first, the topmost at the head: b was added after a and lies
    // above it. Movies of other figures follow, each with its owner's name.
    const char* expected[] = {"b.mov (Stage)", "a.mov (Stage)", "c.mov (Anna)"};
    for (int n = 0; n < 3; ++n) {
        mn_item_string_get(MBG_MENU, int16_t(MBG_MENU_LIST_FIRST + n), text);
        EXPECT_STREQ(text, expected[n]);
        // The stage's two movies are marked as shown there; Anna's is not.
        EXPECT_EQ(mn_item_mark_get_f(MBG_MENU, int16_t(MBG_MENU_LIST_FIRST + n)) != 0, n < 2) << n;
    }
    // Rebuilding cuts back first: the same length again; the first movie's item stays on.
    wdm_background_list_menu_function_f(MBG_MENU, 0, CM_PHASE_ENABLE);
    // Without the cut, each build would add another four items below the last ones, and the menu
    // would grow each time it is opened.
    EXPECT_EQ(mn_menu_item_count_get_f(MBG_MENU), MBG_MENU_FIXED_ITEMS + 4);
    EXPECT_EQ(mbg_command_function_background_list_f(MBG_COMMAND_BACKGROUND_LIST, 0, window_, CM_PHASE_ENABLE), 1);

    // a.mov belongs to the front stage: it goes on top of the drawing order.
    EXPECT_EQ(wdm_background_list_menu_function_f(MBG_MENU, MBG_MENU_LIST_FIRST + 1, CM_PHASE_RUN), 1);
    // Later channels are drawn over earlier ones. The order was a, b; choosing a makes it b, a, so
    // a.mov is now order[1] and its view is the last one too.
    std::vector<DT_DATA_HNDL> order = channels(stage_figure());
    ASSERT_EQ(order.size(), 2u);
    std::vector<qmv_quicktime_movie_view_class*> shown = backgrounds(view_);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(channel_of(shown[1]), order[1]);
    char name[32];
    std::memcpy(name, (*mch_movie_channel_file_path_get_f(order[1]).as<FP_FILE_PATH_TYPE_STRUCT>())->file_name, 32);
    EXPECT_STREQ(name, "a.mov");

    // Anna's movie is another figure's: the stage gets a channel of its own for it.
    EXPECT_EQ(wdm_background_list_menu_function_f(MBG_MENU, MBG_MENU_LIST_FIRST + 2, CM_PHASE_RUN), 1);
    // The stage goes from two channels to three while Anna keeps her one: choosing another
    // figure's movie adds it here and does not move it.
    EXPECT_EQ(channels(stage_figure()).size(), 3u);
    EXPECT_EQ(channels(dancer).size(), 1u);
    EXPECT_EQ(backgrounds(view_).size(), 3u);

    // A camera in front takes nothing from the list.
    ASSERT_EQ(cm_command_do_f(177, 0, window_, CM_PHASE_RUN), 1);
    const int32_t camera = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
    ASSERT_NE(camera, -1);
    // The list acts on the front window, so the camera is selected and the window order brought up
    // to date before the list is used.
    vw_view_window_select(camera);
    vw_view_window_layer_maintain_do();
    EXPECT_FALSE(mbg_window_movie_backgrounds_add_from_file_f(camera, &c));
    wdm_background_list_menu_function_f(MBG_MENU, 0, CM_PHASE_ENABLE);
    // The list is built anew and now has four movies, the stage's three and Anna's one, so this
    // picks the fourth. With a camera in front the choice is handled but must add no channel to
    // either figure.
    EXPECT_EQ(wdm_background_list_menu_function_f(MBG_MENU, MBG_MENU_LIST_FIRST + 3, CM_PHASE_RUN), 1);
    EXPECT_EQ(channels(stage_figure()).size(), 3u);
    EXPECT_EQ(channels(dancer).size(), 1u);
    vw_view_window_dispose(camera);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(MovieBackgrounds, TheFigureEditorGivesEachSelectedDancerAChannelAndKeepsAMovedPlacement) {
    DT_DATA_HNDL first = dancer_add(-1.0f), second = dancer_add(1.0f), third = dancer_add(2.0f);
    ASSERT_NE(enter(first, 4), nullptr);
    // The second dancer joins the selection by hand; the third is in the dance but not selected,
    // to show that the command keeps to the selection.
    ASSERT_FALSE(dn_dance_selection_insert_e(dn_dance_window_selection_get(editor_), dr_dancer_id_get_f(second), 4, 5));
    const FM_FILE_IDENTIFIER_TYPE walk = movie("walk.mov", 10);
    EXPECT_EQ(cm_command_do_f(MBG_COMMAND_SET, reinterpret_cast<intptr_t>(&walk), editor_, CM_PHASE_RUN), 1);
    EXPECT_EQ(channels(first).size(), 1u);
    EXPECT_EQ(channels(second).size(), 1u);
    EXPECT_TRUE(channels(third).empty()) << "not selected";
    // The editor was entered at frame 4, and that is where the new channel starts.
    EXPECT_EQ(mch_movie_channel_info_fields_get_f(channels(first)[0])->start_frame, 4);

    // Only the editor's own dancer's backgrounds stay shown once it shows them again.
    const DT_DATA_HNDL own = editor()->dancer_get_f();
    ASSERT_TRUE(own == first || own == second);
    mbg_window_movie_background_show(editor_);
    // Both dancers have a channel, but one view is left: showing again takes the channels of the
    // editor's own dancer alone.
    std::vector<qmv_quicktime_movie_view_class*> shown = backgrounds(fev());
    ASSERT_EQ(shown.size(), 1u);
    qmv_quicktime_movie_view_class* background = shown[0];

    // Moved by its handles while selected: stored at the frame, kept on the next showing.
    select(fev(), background);
    dc_document_changed_clear(document_);
    // The origin is set first because the bounds change below stores the whole placement, with
    // this origin in it.
    background->bounds_origin_set(7, 9);
    background->bound_relative_change(30, 40, 130, 200);
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    // The move is written in two places: the channel's own bounds, with use_bounds set, and a key
    // for the editor's frame.
    const MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* info = mch_movie_channel_info_fields_get_f(channels(own)[0]);
    EXPECT_EQ(info->use_bounds, 1);
    EXPECT_EQ(info->bounds.left, 40);
    EXPECT_EQ(info->origin_x, 7);
    MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT key{};
    ASSERT_TRUE(mch_channel_info_get_f(own, 4, 0, &key));
    EXPECT_EQ(key.bounds.bottom, 130);
    // A key holds from its frame onwards, so a lookup one frame before frame 4 finds nothing.
    EXPECT_FALSE(mch_channel_info_get_f(own, 3, 0, &key)) << "the key stands at the editor's frame";

    EXPECT_EQ(cm_command_do_f(MBG_COMMAND_SHOW, 0, editor_, CM_PHASE_RUN), 1);
    // Hiding removes the view and its placement with it, so the one shown next can have the values
    // from nowhere but the dancer's stored key.
    EXPECT_TRUE(backgrounds(fev()).empty());
    EXPECT_EQ(cm_command_do_f(MBG_COMMAND_SHOW, 0, editor_, CM_PHASE_RUN), 1);
    ASSERT_EQ(backgrounds(fev()).size(), 1u);
    gm_2d_rect_type relative{};
    backgrounds(fev())[0]->bound_relative_get(&relative);
    EXPECT_EQ(relative.top, 30);
    // Compared with the stored right side and not with the 200 asked for, because storing may
    // narrow the rectangle to the movie's shape.
    EXPECT_EQ(relative.right, key.bounds.right) << "as stored (narrowed to the movie)";

    // Stepping the editor to a frame past the key keeps the placement and stores nothing new.
    const int32_t keys = dt_data_element_count_get_f(dt_data_field_hndl_get_f(own, MCH_KIND_FRAME_INFO));
    // Selected on purpose: a selected background's moves are stored, and a step to another frame
    // must not be taken for such a move.
    select(fev(), backgrounds(fev())[0]);
    editor()->frame_set(6);
    EXPECT_EQ(dt_data_element_count_get_f(dt_data_field_hndl_get_f(own, MCH_KIND_FRAME_INFO)), keys);
    // Frame 6 less the start frame 4 gives the movie's frame 2.
    EXPECT_EQ(hmv_player_time_get_f(backgrounds(fev())[0]->movie_get_f()), time_of(2));
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(MovieBackgrounds, AMovieDroppedOnTheFigureEditorIsItsDancersBackgroundFromTheCurrentFrame) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_NE(enter(dancer, 3), nullptr);
    movie("dropped.mov", 10);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the drop below.
    std::ofstream(folder_ + "/notes.txt") << "no movie";
    gm_2d_rect_type content{}, view{};
    vw_view_window_screen_rect_get(editor_, &content);
    fev()->bounds_get(&view);
    // The drop is given in screen coordinates, so the middle of the editor's view is added to the
    // window's content corner. With the content at 100 and a view from 20 to 220, the point is 100
    // + 120 = 220 down.
    const gm_2d_point_type middle{int16_t(content.top + (view.top + view.bottom) / 2),
                                  int16_t(content.left + (view.left + view.right) / 2)};
    dc_document_changed_clear(document_);

    // A file that is no movie is refused and changes nothing.
    EXPECT_FALSE(drg_drop_receive_e({folder_ + "/notes.txt"}, "", middle));
    EXPECT_TRUE(channels(dancer).empty());
    // The changed mark was cleared once before both drops: it must still be clear after the
    // refused file and set after the accepted one.
    EXPECT_FALSE(dc_document_changed_get_f(document_));

    EXPECT_TRUE(drg_drop_receive_e({folder_ + "/dropped.mov"}, "", middle));
    ASSERT_FALSE(em_error_occurred_f());
    const std::vector<DT_DATA_HNDL> added = channels(dancer);
    ASSERT_EQ(added.size(), 1u);
    // The window under the point takes the drop and gives the channel its own current frame, 3.
    EXPECT_EQ(mch_movie_channel_info_fields_get_f(added[0])->start_frame, 3) << "the editor's frame";
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    const std::vector<qmv_quicktime_movie_view_class*> shown = backgrounds(fev());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(channel_of(shown[0]), added[0]);
    // At the editor's frame the movie shows its first picture, and steps from there.
    editor()->frame_set(3);
    // Movie time counts from the start frame again: editor frame 3 less 3 is the first picture,
    // and frame 5 less 3 is movie frame 2.
    EXPECT_EQ(hmv_player_time_get_f(shown[0]->movie_get_f()), 0);
    editor()->frame_set(5);
    EXPECT_EQ(hmv_player_time_get_f(shown[0]->movie_get_f()), time_of(2));
}

} // namespace
