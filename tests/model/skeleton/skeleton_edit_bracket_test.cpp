// The edit bracket on figures that are already built: opening and closing it again derives
// the same extents, twins, unit offsets and axes, so the skeleton's file image stays byte for
// byte what it was.
#include <string>

#include "dt_data/dt_data_file.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/skeleton.h"

namespace {

class SkeletonEditBracket : public FigureFilesFixture {
protected:
    static std::string image_of(SK_SKELETON_HNDL skeleton) {
        Handle image = mm_handle_create_f(0);
        EXPECT_FALSE(dt_data_handle_write_e(skeleton, image));
        std::string bytes(*image, *image + mm_handle_size_get_f(image));
        mm_handle_dispose(image);
        return bytes;
    }
    // The female figure (its document's skeleton) under another creator, its thighs and shins a
    // fifth longer, bracketed once to take the new height.
    static SK_SKELETON_HNDL long_legged_copy() {
        SK_SKELETON_HNDL figure = hms_human_skeleton_get_by_name_f("Female");
        if (!figure) return nullptr;
        sk_skeleton_model_creator_set(figure, fourcc("TEST"));
        for (const char* name : {"Left Thigh", "Right Thigh", "Left Shin", "Right Shin"}) {
            const int16_t j = skj_joint_id_get_by_name_f(figure, name);
            coord3 offset{};
            skj_joint_offset_get_e(figure, j, &offset);
            offset.y *= 1.2f;
            skj_joint_offset_set_e(figure, j, &offset);
        }
        sk_skeleton_hndl_edit_begin_f(figure);
        sk_skeleton_hndl_edit_end_f(figure);
        return figure;
    }
};

TEST_F(SkeletonEditBracket, TwiceMoreOnABuiltFigureLeavesItByteForByte) {
    built_in_install();
    for (const char* name : {"Human", "Female", "copy"}) {
        SK_SKELETON_HNDL figure =
            std::string(name) == "copy" ? long_legged_copy() : hms_human_skeleton_get_by_name_f(name);
        ASSERT_TRUE(figure) << name;
        const std::string before = image_of(figure);
        const float height = sk_skeleton_max_height_depth_width_get_f(figure);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(sk_skeleton_hndl_edit_begin_f(figure), 0) << name;
            EXPECT_EQ(sk_skeleton_hndl_edit_end_f(figure), 1) << name;
            ASSERT_FALSE(em_error_occurred_f()) << name;
        }
        EXPECT_TRUE(image_of(figure) == before) << name << ": the file image changed";
        EXPECT_EQ(sk_skeleton_max_height_depth_width_get_f(figure), height) << name;
    }
}

} // namespace
