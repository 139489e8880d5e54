/*
 * Checks the animation calls against the dance document behind them: frame rates, adding and
 * finding figures, and saving. A call that is refused is checked twice, by the error code it
 * leaves and by the document staying unchanged. The last test stands apart from the fixture and
 * fixes the order in which a quaternion difference is to be applied.
 */
#include "api/animation.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "../dance/dance_fixture.h"
#include "api/api_internal.h"
#include "dance/dance_document.h"
#include "external_code_interface/filter_registry.h"
#include "quaternion/quaternion.h"

namespace {

// Opens an empty animation beside the document and skeleton of DanceFixture, so tests can set a
// real animation against a document that is not one. The base is set up first and torn down last,
// with the animation living in between.
class PlugInAnimation : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dnd_dance_document_initialize();
        animation_ = anm_animation_create_f();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(animation_, DC_NO_DOCUMENT);
    }
    void TearDown() override {
        anm_animation_dispose(animation_);
        DanceFixture::TearDown();
    }

    int32_t animation_ = DC_NO_DOCUMENT;
};

TEST_F(PlugInAnimation, FrameRatesCrossInFramesPerSecondAndAreStoredPerMinute) {
    // 29.97 frames a second is 1798.2 a minute, stored as the whole number 1798. Reading divides
    // by 60 again, hence 29.966667 and not the rate that was set.
    anm_animation_frame_rate_set(animation_, 29.97f);
    EXPECT_EQ(dn_dance_frame_rate_get_f(animation_), 1798);
    EXPECT_FLOAT_EQ(anm_animation_frame_rate_get_f(animation_), 29.966667f);
    // Under a frame a minute, or not a number, is refused and changes nothing.
    for (const float rate : {0.0f, -5.0f, 0.01f, std::nanf("")}) {
        // 0.01 frames a second is 0.6 a minute, which is refused and not rounded up to 1.
        anm_animation_frame_rate_set(animation_, rate);
        EXPECT_EQ(refused(), API_PARAMETER_ERR) << rate;
        EXPECT_EQ(dn_dance_frame_rate_get_f(animation_), 1798);
    }
}

TEST_F(PlugInAnimation, FiguresAreAddedFoundAndCounted) {
    // DC_NO_DOCUMENT counts as zero figures without an error, whereas the unknown animation 79 at
    // the end of this test also gives zero but leaves one.
    EXPECT_EQ(anm_animation_figure_count_get_f(DC_NO_DOCUMENT), 0);
    EXPECT_FALSE(em_error_occurred_f()) << "the animation -1 is no fault";
    // A duplicate goes in, so that human_ itself stays outside the animation and can serve in the
    // refusals below.
    const DT_DATA_HNDL figure = anm_animation_figure_add_f(animation_, dt_data_duplicate_f(human_), 1);
    ASSERT_TRUE(figure);
    EXPECT_EQ(anm_animation_figure_count_get_f(animation_), 1);
    EXPECT_EQ(anm_animation_figure_get_by_index_f(animation_, 0), figure);
    EXPECT_FALSE(anm_animation_figure_get_by_index_f(animation_, 1));
    EXPECT_FALSE(dt_data_field_hndl_get_f(figure, DT_DATA_KIND_KEY_BODY_ANGLES)) << "orientations in channels";
    char name[60];
    // The test gives the figure no name of its own, so it asks for the one it has before looking
    // it up.
    dr_dancer_name_get(figure, name);
    EXPECT_EQ(anm_animation_figure_get_by_name_f(animation_, name), figure);

    // A document that is not an open dance, and a skeleton handle that is stale: refused.
    const DT_DATA_HNDL gone = sk_skeleton_hndl_create_f();
    sk_skeleton_hndl_dispose(gone);
    // Each row spoils one argument and keeps the other good, so the code returned shows which
    // check refused it: API_PARAMETER_ERR for the animation, HM_NIL_HANDLE_ERR for the skeleton.
    const struct {
        int32_t animation;
        DT_DATA_HNDL skeleton;
        int32_t code;
    } cases[] = {
        {document_, human_, API_PARAMETER_ERR}, // a generic document holding a dance is no animation
        {79, human_, API_PARAMETER_ERR},          {animation_, gone, HM_NIL_HANDLE_ERR},
        {animation_, nullptr, HM_NIL_HANDLE_ERR}, {animation_, figure, HM_NIL_HANDLE_ERR}, // a figure is no skeleton
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(anm_animation_figure_add_f(c.animation, c.skeleton, 0));
        EXPECT_EQ(refused(), c.code) << c.animation;
    }
    // Still the one figure from the start: none of the refused calls added anything.
    EXPECT_EQ(anm_animation_figure_count_get_f(animation_), 1);
    EXPECT_EQ(anm_animation_figure_count_get_f(79), 0);
    EXPECT_EQ(refused(), API_PARAMETER_ERR);
}

TEST_F(PlugInAnimation, SavingNativelyAnswersOneOtherFormatsAnswerThatNoFilterExists) {
    anm_animation_figure_add_f(animation_, dt_data_duplicate_f(human_), 0);
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zv-anm-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string bytes[2];
    for (const int32_t format : {0, ANM_FORMAT_NATIVE}) {
        const std::filesystem::path path = folder / (format ? "native.yqa" : "zero.yqa");
        // The temporary stream creates the file and closes it at once. It starts empty, so the
        // bytes read back below come from the save.
        std::ofstream{path};
        FM_FILE_IDENTIFIER_TYPE file{};
        ASSERT_TRUE(fm_file_identifier_path_set_f(&file, path.c_str()));
        EXPECT_EQ(anm_animation_save_as_f(animation_, &file, format, nullptr), 1);
        std::ifstream in(path, std::ios::binary);
        bytes[format ? 1 : 0].assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_FALSE(bytes[0].empty());
    // Format 0 stands for the native format: both saves must give the same bytes.
    EXPECT_EQ(bytes[0], bytes[1]);
    FM_FILE_IDENTIFIER_TYPE script{};
    std::ofstream{folder / "dance.scp"};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&script, (folder / "dance.scp").c_str()));
    // With no filter for the format the answer is 1 as well, and no error is left. What differs
    // from a native save is the file, which stays at zero bytes.
    EXPECT_EQ(anm_animation_save_as_f(animation_, &script, fourcc(".scp"), nullptr), 1);
    EXPECT_EQ(std::filesystem::file_size(folder / "dance.scp"), 0u);
    EXPECT_FALSE(em_error_occurred_f());
    flt_filter_registry_dispose(); // the look-up made the registry's tables
    std::filesystem::remove_all(folder);
}

TEST(PlugInQuaternion, TheDifferenceTakesTheFirstRotationToTheSecond) {
    // a is 45 degrees about x and b is 90 degrees about y. With different axes the order of
    // multiplication matters, so a difference built the wrong way round would show.
    const quaternion a = {0.9238795f, {0.3826834f, 0, 0}}, b = {0.7071068f, {0, 0.7071068f, 0}};
    quaternion d;
    // The difference of a rotation from itself is the identity, whose w is 1.
    qt_diff2(&d, &a, &a);
    EXPECT_NEAR(d.w, 1.0f, 1e-6f);
    qt_diff2(&d, &a, &b);
    quaternion back;
    qt_multiply(&back, &d, &a); // d after a
    EXPECT_NEAR(back.w, b.w, 1e-5f);
    EXPECT_NEAR(back.axis.y, b.axis.y, 1e-5f);
    EXPECT_NEAR(back.axis.x, 0.0f, 1e-5f);
}

} // namespace
