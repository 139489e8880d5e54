// A dance with its stage window (and a figure editor on demand), movies on, the program's
// menus built, and a temporary folder for the movies the tests write.
#pragma once

#include "../figure_editor/figure_editor_fixture.h"
#include "bar_movie.h"
#include "core/environment_state.h"
#include "dance/movie_channels.h"
#include "movies/movie_backgrounds.h"
#include "platform/dialog_script.h"
#include "platform/menu.h"
#include "view_framework/handle_view.h"

class MoviesStageTest : public FigureEditorTest, protected TempFolder {
protected:
    void SetUp() override {
        FigureEditorTest::SetUp();
        saved_version_ = en_quick_time_version;
        en_quick_time_version = qtu_movies_enter_f();
        mni_menus_initialize();
        folder_make("zv-movies");
        dn_dance_frame_rate_set(document_, 1800); // 30 frames a second, as the test movies
    }
    void TearDown() override {
        folder_remove();
        mni_menus_dispose_all();
        en_quick_time_version = saved_version_;
        FigureEditorTest::TearDown();
    }
    // A bar movie of `frames` frames in the folder.
    FM_FILE_IDENTIFIER_TYPE movie(const std::string& name, int frames = 10, int width = 240, int height = 160) {
        EXPECT_EQ(bar_movie_write(folder_ + "/" + name, frames, width, height), 0);
        return file(name);
    }
    // The item's background views in drawing order.
    static std::vector<qmv_quicktime_movie_view_class*> backgrounds(vic_view_item_class* item) {
        std::vector<qmv_quicktime_movie_view_class*> found;
        for (int32_t i = 0; item && i < item->child_count_get_f(); ++i)
            if (auto* view = dynamic_cast<qmv_quicktime_movie_view_class*>(item->child_get_f(i))) found.push_back(view);
        return found;
    }
    // Shows the background's handles (selects it), the others' hidden.
    static void select(vic_view_item_class* item, qmv_quicktime_movie_view_class* view) {
        hdv_child_items_unselect(item);
        if (ve_view_class* panel = view->child_find_f(HDV_PANEL_ID)) panel->show();
    }
    static DT_DATA_HNDL channel_of(const ve_view_class* view) {
        return DT_DATA_HNDL(uint32_t(view->user_data_get_f()));
    }
    // The owner's channels in order.
    static std::vector<DT_DATA_HNDL> channels(DT_DATA_HNDL owner) {
        std::vector<DT_DATA_HNDL> found;
        DT_DATA_HNDL directory = mch_movie_channel_directory_get_f(owner);
        for (int32_t i = 0; i < dt_data_element_count_get_f(directory); ++i)
            found.push_back(dt_data_element_hndl_get_f(directory, i));
        return found;
    }
    // The movie time a dance frame shows at the dance's rate, the movie at 30 frames a second.
    int32_t time_of(int32_t frame) const {
        const int64_t rate = dn_dance_frame_rate_get_f(document_);
        return int32_t((int64_t(frame) * 60 * HMV_TIME_SCALE + rate / 2) / rate);
    }
    void updates() { zv_updates_run(20); }
    DT_DATA_HNDL stage_figure() const { return sf_stage_floor_figure_get_f(document_); }

    int32_t saved_version_ = 0;
};
