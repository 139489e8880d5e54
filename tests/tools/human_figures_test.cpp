/*
 * Checks a generator of human figures in two ways. One test has it write its files to a temporary
 * folder and compares them byte for byte with those in the resource tree; the others build a 1.69
 * m skeleton in memory and check its joints, proportions, foot boxes and selections against
 * figures written out here. The suite sets up the matrix stack and file formats once, while errors
 * and documents are set up afresh before each test. A skeleton belongs to the test that built it,
 * which disposes of it at its end.
 */
#include "tools/human_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "support/temporary_folder.h"

namespace {

// A file that is missing or cannot be opened gives an empty vector, not a failure, so callers must
// check for emptiness themselves.
std::vector<char> figure_bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class HumanFigures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        um_initialize();
        fm_file_kind_formats_register();
    }
    static void TearDownTestSuite() { um_cleanup(); }
    void SetUp() override {
        // Cleared before dc_initialize, not after, so that an error raised by that call is not
        // wiped.
        em_error_reset();
        dc_initialize();
    }
    void TearDown() override { em_error_reset(); }
};

TEST_F(HumanFigures, TheGeneratorReproducesTheCommittedFilesByteForByte) {
    const std::string written = test_temporary_folder_make("zv-human-figures");
    ASSERT_FALSE(written.empty());
    ASSERT_TRUE(hfg_built_in_figures_write_f(written.c_str())) << em_error_occurred_f();
    char folder[256] = {};
    // The folder's name comes from the program's strings and is joined to both roots, so the two
    // sides stay in step if the string changes.
    st_string_get_f(folder, HMS_STRING_FOLDER);
    const std::filesystem::path committed = std::filesystem::path(ZV_RESOURCE_DIR) / folder;
    const std::filesystem::path generated = std::filesystem::path(written) / folder;
    int files = 0;
    // Walks the generated side: a file with no committed namesake is compared with an empty vector
    // and fails.
    for (const auto& entry : std::filesystem::directory_iterator(generated)) {
        ++files;
        const std::vector<char> made = figure_bytes_of(entry.path());
        // Without this, two unreadable files would both be empty and pass as equal.
        EXPECT_FALSE(made.empty()) << entry.path();
        EXPECT_TRUE(made == figure_bytes_of(committed / entry.path().filename())) << entry.path().filename();
    }
    // An empty folder would pass the loop without one comparison; the count rules that out.
    EXPECT_EQ(files, 3);
    // Writing the figures must leave no document open.
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY), DC_NO_DOCUMENT);
    std::filesystem::remove_all(written);
}

TEST_F(HumanFigures, TheHumanFigureFollowsTheJointTables) {
    SK_SKELETON_HNDL human = hfg_human_skeleton_build_f(1.69f, false);
    ASSERT_TRUE(human);
    EXPECT_TRUE(hms_human_skeleton_check_f(human));
    ASSERT_EQ(skj_joint_count_get_f(human), HMS_JOINT_COUNT);
    EXPECT_EQ(sk_skeleton_root_joint_get_f(human), 0);

    // Parents, roles and the names other tables look joints up by.
    const struct {
        // A midline joint is its own mirror, as 1 and 19 are. Arm joints pair 5 apart (right
        // shoulder 10 with 15), leg joints 4 apart (right knee 37 with 41).
        int16_t joint, parent, mirror;
        const char* internal;
    } rows[] = {{1, 2, 1, "head"},          {8, 19, 8, "cervical_7"},      {19, 20, 19, "thorax_1"},
                {35, 0, 35, "lumbar_5"},    {10, 9, 15, "right shoulder"}, {16, 15, 11, "left elbow"},
                {37, 36, 41, "right knee"}, {43, 42, 39, "left toes"},     {9, 19, 14, "right collar"}};
    for (const auto& r : rows) {
        // No row expects -2, so a call that leaves the parent unset cannot match by chance.
        int16_t parent = -2;
        skj_joint_parent_get_e(human, r.joint, &parent);
        EXPECT_EQ(parent, r.parent) << r.joint;
        EXPECT_EQ(skj_joint_mirror_get_f(human, r.joint), r.mirror) << r.joint;
        char name[SKJ_JOINT_NAME_SIZE];
        skj_joint_internal_name_get_e(human, r.joint, name);
        EXPECT_STREQ(name, r.internal);
    }
    EXPECT_EQ(skj_joint_axis_get_f(human, 12), SK_JOINT_AXIS_NEG_Y);
    EXPECT_EQ(skj_joint_axis_get_f(human, 14), SK_JOINT_AXIS_POS_X);

    // Proportions: thigh and shank against the height from the sole to the top of the head.
    const float thigh = skj_joint_offset_length_get_f(human, 37), shank = skj_joint_offset_length_get_f(human, 38);
    // A joint's offset runs from its parent, so the knee's (37) is the thigh. The ratio, about
    // 0.964, needs no scale.
    EXPECT_NEAR(thigh / shank, 0.2367f / 0.2456f, 0.002f);
    // The scale factor turns the unitized length into metres: about 0.400 m over 1.69 m gives
    // 0.2367.
    EXPECT_NEAR(sk_skeleton_unitize_scale_factor_get_f(human) * thigh / 1.69f, 0.2367f, 0.01f);

    // The back and the neck pose as one joint each.
    for (int16_t j : {19, 27, 35}) EXPECT_EQ(sjr_joint_range_start_joint_get_f(human, j), 35) << j;
    for (int16_t j : {2, 5, 8}) EXPECT_EQ(sjr_joint_range_start_joint_get_f(human, j), 8) << j;
    // The head stays out of the neck's range although its parent, 2, is in it.
    EXPECT_EQ(sjr_joint_range_start_joint_get_f(human, 1), 1);
    for (int16_t j = 0; j < HMS_JOINT_COUNT; ++j) {
        const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(human, j);
        ASSERT_TRUE(part) << j;
        EXPECT_TRUE(o3_object_contours_exists_f(part)) << j;
        EXPECT_TRUE(o3_object_outline_exists_f(part)) << j;
    }
    dt_data_dispose(human);
}

TEST_F(HumanFigures, TheFeetStandOnTheirSolesAndHeels) {
    // The walk's foot: its sole 0.0385 H below the ankle, its heel 0.0296 H behind it (the unit
    // body's pternion), the toes' underside level with their tip. A foot padded all round would
    // stand the figure on its toes, its heels in the air.
    SK_SKELETON_HNDL human = hfg_human_skeleton_build_f(1.69f, false);
    ASSERT_TRUE(human);
    // Part boxes in metres, against fractions of the height.
    const float metres = sk_skeleton_unitize_scale_factor_get_f(human) / 16384.0f, h = 1.69f;
    // Added to the right foot's joints, 38 and 39, a side of 4 gives the left foot's, 42 and 43.
    for (int16_t side : {0, 4}) {
        UN_COORD3 foot[2], toes[2];
        // Corner 0 holds the low bounds and corner 1 the high ones. Y points up and z backwards,
        // so the sole is a negative y and the heel a positive z.
        o3_object_unit_bounds_get(skj_joint_object_3d_get_f(human, static_cast<int16_t>(38 + side)), foot);
        o3_object_unit_bounds_get(skj_joint_object_3d_get_f(human, static_cast<int16_t>(39 + side)), toes);
        // With h at 1.69 this expects about -0.065 m, to within a millimetre.
        EXPECT_NEAR(foot[0].y * metres, -0.0385f * h, 1e-3f) << side;         // the sole
        EXPECT_NEAR(foot[1].z * metres, 0.0296f * h, 1e-3f) << side;          // the heel, behind the ankle
        EXPECT_NEAR(foot[0].z * metres, -1405 / 16384.0f * h, 1e-3f) << side; // the ball, where the toes turn
        EXPECT_NEAR(toes[0].y * metres, -242 / 16384.0f * h, 1e-3f) << side;  // level with the toe tip
        // Measured from the toe joint, not the ankle: about 0.080 m forward, where the foot's own
        // box reaches 0.145 m.
        EXPECT_NEAR(toes[0].z * metres, -775 / 16384.0f * h, 1e-3f) << side;
    }
    dt_data_dispose(human);
}

TEST_F(HumanFigures, TheHumanFigureHasTheEightDefaultSelections) {
    SK_SKELETON_HNDL human = hfg_human_skeleton_build_f(1.69f, false);
    ASSERT_TRUE(human);
    DT_DATA_HNDL list = ssl_skeleton_selection_list_get_f(human);
    // Must hold before the loop below, which reads eight elements by index.
    ASSERT_EQ(dt_data_element_count_get_f(list), 8);
    const struct {
        const char* name;
        int16_t count;
        // Samples, not full lists; the count covers the rest. Right Side's 9 are joints 9 to 13
        // and 36 to 39; Spine's 24 are 2 to 8 and 19 to 35, without the head.
        std::vector<int16_t> in, out;
    } rows[] = {
        {"Upper Body", 35, {35, 19, 1, 13, 18}, {0, 36, 43}},
        {"Right Side", 9, {9, 13, 36, 39}, {14, 40, 19}},
        {"Left Side", 9, {14, 18, 40, 43}, {9, 36}},
        {"Right Forearm", 4, {10, 11, 12, 13}, {9, 15}},
        {"Left Forearm", 4, {15, 18}, {14, 10}},
        {"Spine", 24, {35, 27, 19, 8, 2}, {1, 0, 9}},
        {"Right Leg", 4, {36, 39}, {35, 40}},
        {"Left Leg", 4, {40, 43}, {36, 0}},
    };
    // The order of the list is checked too, since element i is held against row i.
    for (int32_t i = 0; i < 8; ++i) {
        JTS_SELECTION_HNDL selection = dt_data_element_hndl_get_f(list, i);
        char name[256];
        jts_joint_selection_name_get(selection, name);
        EXPECT_STREQ(name, rows[i].name);
        EXPECT_EQ(jts_joints_selected_count_get_f(selection), rows[i].count) << rows[i].name;
        for (int16_t j : rows[i].in) EXPECT_TRUE(jts_joint_selection_get_f(selection, j)) << rows[i].name << " " << j;
        for (int16_t j : rows[i].out) EXPECT_FALSE(jts_joint_selection_get_f(selection, j)) << rows[i].name << " " << j;
    }
    dt_data_dispose(human);
}

} // namespace
