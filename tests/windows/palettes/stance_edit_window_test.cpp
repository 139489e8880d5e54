#include "palettes_fixture.h"

#include <string>

#include "documents/preferences.h"
#include "platform/dialog_script.h"

namespace {

class StanceEditWindow : public PaletteTest {
protected:
    // The palette's stance edit window through Edit Stance, with the palette window in front.
    int32_t edit_window_open(int32_t palette) {
        vw_view_window_select(palette_window_of(palette));
        vw_view_window_layer_maintain_do();
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        EXPECT_EQ(cm_command_do_f(SN_COMMAND_EDIT_STANCE, 0, -1, CM_PHASE_RUN), 1);
        vw_view_window_layer_maintain_do();
        return vw_view_window_find_f(palette, VW_WINDOW_KIND_STANCE_EDIT, -2, 1);
    }
    static vic_view_item_class* strip_of(int32_t window) { return vi_view_item_hndl_get_f(window, SE_ITEM_STRIP); }
    // The global point in the middle of a stance id's name band.
    static gm_2d_point_type name_point(int32_t window, int32_t id) {
        gm_2d_rect_type band{}, content{};
        se_stance_title_rect_get(strip_of(window), id, &band);
        vw_view_window_screen_rect_get(window, &content);
        return {int16_t(content.top + (band.top + band.bottom) / 2),
                int16_t(content.left + (band.left + band.right) / 2)};
    }
    static gm_2d_point_type figure_point(int32_t window, int32_t id) {
        gm_2d_point_type p = name_point(window, id);
        p.v = int16_t(p.v - 30);
        return p;
    }
    static std::string name_of(int32_t palette, int32_t id) {
        char name[SN_NAME_SIZE];
        sn_stance_name_get_f(dc_document_data_hndl_get_f(palette), id, name);
        return name;
    }
};

TEST_F(StanceEditWindow, EditStanceOpensTheWindowOnTheSelectedStanceAndChecksItsItem) {
    const int32_t palette = palette_open(3);
    info_of(palette)->selected_stance = 2;
    const int32_t window = edit_window_open(palette);
    ASSERT_NE(window, -1);
    char title[256], name[256], expected[512];
    vw_view_window_title_get(window, title);
    dc_document_name_get(palette, name);
    st_nprintf_f(expected, sizeof expected, "%s:Stance Edit", name);
    EXPECT_STREQ(title, expected);
    int32_t start = -1, end = -1;
    EXPECT_TRUE(dn_dance_selection_get_f(dn_dance_window_selection_get(window), 0, &start, &end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 3);
    // A second time it is brought forward, not made again.
    EXPECT_EQ(edit_window_open(palette), window);
    EXPECT_EQ(vw_view_window_find_f(palette, VW_WINDOW_KIND_STANCE_EDIT, window, 1), -1);
    // Undo and Assume answer in the stance edit window; adding to a palette never does.
    vw_view_window_select(window);
    vw_view_window_layer_maintain_do();
    EXPECT_EQ(dn_command_function_dance_assume(DNC_COMMAND_ASSUME, 0, window, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(dn_command_function_add_to_palette(DNC_COMMAND_ADD_TO_PALETTE, 0, window, CM_PHASE_ENABLE), 0);
}

TEST_F(StanceEditWindow, RenamingIsOneUndoStepAndAnIdenticalNameNone) {
    const int32_t palette = palette_open(2, true);
    const int32_t window = edit_window_open(palette);
    ASSERT_NE(window, -1);
    dc_document_changed_clear(palette);
    const int32_t stamp = dc_document_command_stamp_last_get_f(palette);
    const int16_t undo_state = dc_document_undo_state_get_f(palette);
    ASSERT_FALSE(se_stance_edit_name_set_e(palette, window, 0, "Stance 1"));
    EXPECT_EQ(dc_document_command_stamp_last_get_f(palette), stamp);
    EXPECT_EQ(dc_document_undo_state_get_f(palette), undo_state);
    EXPECT_FALSE(dc_document_changed_get_f(palette));

    const std::string long_name = "A name of well over thirty-nine characters, cut";
    ASSERT_FALSE(se_stance_edit_name_set_e(palette, window, 0, long_name.c_str()));
    EXPECT_EQ(name_of(palette, 0), long_name.substr(0, 39));
    EXPECT_EQ(dc_document_command_get_f(palette), SN_COMMAND_RENAME);
    EXPECT_EQ(dc_document_undo_state_get_f(palette), DC_UNDO_CAN_UNDO);
    EXPECT_TRUE(dc_document_changed_get_f(palette));
    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window, CM_PHASE_RUN), 1);
    EXPECT_EQ(name_of(palette, 0), "Stance 1");
    ASSERT_EQ(dn_command_function_dance_undo(DNC_COMMAND_UNDO, 0, window, CM_PHASE_RUN), 1);
    EXPECT_EQ(name_of(palette, 0), long_name.substr(0, 39)) << "redone";
}

TEST_F(StanceEditWindow, ANameTypedIntoItsBandIsStoredWhenTheFiguresAreClicked) {
    const int32_t palette = palette_open(3, true);
    const int32_t window = edit_window_open(palette);
    ASSERT_NE(window, -1);
    vw_view_window_select(window);
    vw_view_window_layer_maintain_do();
    // Typed over the old name, stored with Return.
    gesture(name_point(window, 1), {name_point(window, 1)});
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection), 0) << "no cells selected while a name is typed";
    for (int i = 0; i < 8; ++i) backspace_key();
    text_type("Plie");
    turns(10); // the typed text before Return, whose event has no time of its own
    return_key();
    turns(20);
    EXPECT_EQ(name_of(palette, 1), "Plie");
    EXPECT_EQ(dc_document_command_get_f(palette), SN_COMMAND_RENAME);

    // A band of a frame without a stance takes a name too, kept for a stance put there.
    gesture(name_point(window, 4), {name_point(window, 4)});
    text_type("Later");
    turns(10);
    // Pressing on the figures stores the name, then selects the cells dragged over.
    gesture(figure_point(window, 0), {figure_point(window, 1)});
    turns(10);
    EXPECT_EQ(name_of(palette, 4), "Later");
    int32_t start = -1, end = -1;
    EXPECT_TRUE(dn_dance_selection_get_f(selection, 0, &start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(sn_stance_count_get_f(dc_document_data_hndl_get_f(palette)), 3);
}

// A single click on a stance's figure selects it; a double click opens the figure editor on it.
TEST_F(StanceEditWindow, ADoubleClickOnAStanceOpensItInTheFigureEditor) {
    pf_preferences_document_kind_install(); // the figure editor's settings
    ASSERT_FALSE(pf_preferences_initialize_e());
    const int32_t palette = palette_open(3);
    const int32_t window = edit_window_open(palette);
    ASSERT_NE(window, -1);
    vw_view_window_select(window);
    vw_view_window_layer_maintain_do();
    gesture(figure_point(window, 1), {figure_point(window, 1)});
    EXPECT_EQ(vw_view_window_find_f(palette, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1), -1);
    const uint32_t tick = hs_ticks_f();
    for (uint32_t press : {tick, tick + 8}) {
        mouse(SDL_MOUSEBUTTONDOWN, figure_point(window, 1), press);
        mouse(SDL_MOUSEBUTTONUP, figure_point(window, 1), press + 3);
    }
    turns();
    const int32_t editor = vw_view_window_find_f(palette, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
    ASSERT_NE(editor, -1);
    EXPECT_EQ(dw_dance_window_current_frame_get_f(editor), 1);
}

} // namespace
