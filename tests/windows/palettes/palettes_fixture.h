// A dance with its timeline (the timeline tests' fixture) and stance palettes of the human
// figure beside it, with the windows layer installed as the program installs it; the file
// commands' making of a palette's editors is stood in for by a plain stance edit window.
#pragma once

#include <cstring>
#include <vector>

#include "../timeline/timeline_fixture.h"
#include "core/strings.h"
#include "dance/dancer_frame.h"
#include "dance/stance_palette.h"
#include "dance_commands/dance_commands.h"
#include "dt_data/dt_ordered_array.h"
#include "palettes/stance_edit_window.h"
#include "palettes/stance_palette_window.h"
#include "palettes/stance_view.h"
#include "platform/menu.h"

class PaletteTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        DC_DOCUMENT_HOOKS documents{};
        documents.windows_create = [](int32_t document, bool, bool, bool, bool stance_edit) {
            const gm_2d_rect_type r{420, 20, 560, 700};
            if (stance_edit)
                vw_view_window_show(vw_view_window_create_f(VW_WINDOW_KIND_STANCE_EDIT, document, &r, 0, ""));
        };
        dc_document_hooks.install(documents);
        for (int16_t menu : {SN_MENU_VIEW, SN_MENU_STANCE}) mn_menu_load(menu);
    }
    void TearDown() override {
        for (int16_t menu : {SN_MENU_VIEW, SN_MENU_STANCE}) mn_menu_dispose(menu);
        TimelineTest::TearDown();
    }

    // A palette of the human figure with `count` stances, the arms raised by 15 degrees more at
    // each, named "Stance n" when asked, and its window open.
    int32_t palette_open(int32_t count, bool named = false) {
        const int32_t palette = sn_stance_create_from_dancer_f(nullptr);
        EXPECT_NE(palette, -1);
        for (int32_t i = 0; i < count; ++i) {
            stance_write(palette, i, 15.0f * float(i));
            if (named) {
                char name[SN_NAME_SIZE];
                st_nprintf_f(name, sizeof name, "Stance %ld", i + 1);
                EXPECT_FALSE(sn_stance_name_set_e(dc_document_data_hndl_get_f(palette), i, name, 1));
            }
        }
        EXPECT_TRUE(sn_stance_palette_document_function_windows_open_f(palette));
        vw_view_window_layer_maintain_do();
        return palette;
    }
    // A stance at the id: the upper arms raised sideways by `degrees`, one forearm bent.
    static void stance_write(int32_t palette, int32_t id, float degrees) {
        DT_DATA_HNDL keys =
            dt_data_field_hndl_get_f(sn_stance_key_frames_hndl_get_f(palette), DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t joints = (dt_data_element_size_get_f(keys) - 16) / 8;
        std::vector<uq_quaternion> pose(static_cast<size_t>(joints));
        for (uq_quaternion& q : pose) q = {16384, {0, 0, 0}};
        const float radians = degrees * 0.017453292f;
        if (joints > 15) {
            uq_rotatez(&pose[10], -radians);
            uq_rotatez(&pose[15], radians);
            uq_rotatex(&pose[11], radians / 2);
        }
        ASSERT_FALSE(dt_data_undoable_element_replace_data_e(keys, 0, pose.data(), id));
    }
    static int32_t palette_window_of(int32_t palette) {
        return vw_view_window_find_f(palette, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1);
    }
    static SN_STANCE_PALETTE_INFO_TYPE* info_of(int32_t palette) { return *sn_stance_palette_info_hndl_get_f(palette); }
    // The window's content size.
    static std::pair<int, int> content_size(int32_t window) {
        gm_2d_rect_type r{};
        vw_view_window_screen_rect_get(window, &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    // The global point at the middle of a stance's cell in the palette window.
    static gm_2d_point_type stance_point(int32_t palette, int32_t ordinal) {
        const int32_t window = palette_window_of(palette);
        vic_view_item_class* grid = vi_view_item_hndl_get_f(window, SN_ITEM_GRID);
        gm_2d_rect_type content{}, b{}, cell{};
        vw_view_window_screen_rect_get(window, &content);
        grid->bounds_get(&b);
        vi_in_view_port(
            grid, [&] { sn_stance_rect_get(dc_document_data_hndl_get_f(palette), ordinal, b.left, b.top, &cell); });
        return {int16_t(content.top + (cell.top + cell.bottom) / 2),
                int16_t(content.left + (cell.left + cell.right) / 2)};
    }
    // The first joint's rotation of the dancer's body key at the frame (w 16384 without a key).
    static uq_quaternion body_joint(DT_DATA_HNDL dancer, int32_t frame, int32_t joint) {
        uq_quaternion q{16384, {0, 0, 0}};
        DT_DATA_HNDL keys = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t index = dt_data_element_index_equal_get_f(keys, frame);
        if (index >= 0) std::memcpy(&q, dt_data_element_index_ptr_get_f(keys, index) + 16 + 8 * joint, sizeof q);
        return q;
    }
};
