// Every public header of the program compiles in one translation unit, whatever the layer:
// the types the layers share are defined once.
#include "zv_all_headers.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(AllHeaders, TheLayersShareOneDefinitionOfThePointColourAndRectangle) {
    static_assert(std::is_same_v<decltype(DS_DANCER_SELECTION_TYPE::last_click_point), GM_2D_POINT_SHORT_TYPE>);
    static_assert(std::is_same_v<decltype(DR_DANCER_INFO_TYPE::normal_color), gm_color_type>);
    static_assert(std::is_same_v<decltype(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT::bounds), gm_2d_rect_type>);
    SUCCEED();
}
