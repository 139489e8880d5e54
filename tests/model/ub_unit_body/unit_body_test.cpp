/*
 * Checks the unit body module by loading its two resources, reading back the joints, the dot walk
 * and the contour containers, and filling a joint angles block. The module keeps what it has
 * loaded until it is closed, so a test closes it before an init that must read different data. To
 * vary the input, the fixture writes an altered copy of the resources to a JSON file and opens it
 * as a resource module, which then stays current. Going back to the program's data takes both
 * selecting HR_PROGRAM_MODULE and a fresh close and init.
 */
#include "ub_unit_body/unit_body.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/resources/resources.h"
#include "support/temporary_folder.h"

namespace {

class UnitBody : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        // A test that called data_changed leaves its altered file current, and the next test would
        // load from it without this.
        hr_module_current_set(HR_PROGRAM_MODULE);
        ub_unit_body_close();
        // A test that provokes an error must reset it before it ends, or it fails here.
        EXPECT_FALSE(em_error_occurred_f());
        em_error_reset();
    }
    // Opens a resource file holding the program's data with `change` made to it.
    template <class F>
    void data_changed(F change) {
        nlohmann::json doc;
        // The copy comes from whichever module is current, so the program's module must be
        // selected first, or the change lands on top of an earlier one.
        doc[UB_RESOURCE_TYPE]["1000"] = *hr_resource_get(UB_RESOURCE_TYPE, UB_RESOURCE_ID);
        doc[UB_RESOURCE_DOTS_TYPE]["1000"] = *hr_resource_get(UB_RESOURCE_DOTS_TYPE, UB_RESOURCE_ID);
        change(doc[UB_RESOURCE_TYPE]["1000"], doc[UB_RESOURCE_DOTS_TYPE]["1000"]);
        // The counter separates calls within one process and the process id separates test runs
        // going on at the same time.
        const std::string path =
            test_temporary_path("zv-unit-body-") + std::to_string(++files_) + "-" + std::to_string(getpid()) + ".json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading.
        std::ofstream(path) << doc.dump();
        int16_t module = 0;
        ASSERT_EQ(hr_resource_file_open(path, 1, module), 0);
        std::filesystem::remove(path);
    }
    // Static because gtest builds a new fixture object for each test; an ordinary member would
    // start again at 0 and repeat names.
    inline static int files_ = 0;
};

TEST_F(UnitBody, NothingIsHandedOutBeforeInit) {
    ub_unit_body_close();
    ub_body_joint joints[UB_JOINT_COUNT];
    // With every byte set to 0xde, an untouched int16_t field reads 0xdede, so a write by a
    // refused call would show.
    std::memset(joints, 0xde, sizeof joints);
    EXPECT_FALSE(ub_unit_body_joint_geometry(joints));
    EXPECT_EQ(joints[0].parent, int16_t(0xdede));
    ub_body_dot dots[UB_DOT_COUNT];
    std::memset(dots, 0xde, sizeof dots);
    ub_unit_body_dot_geometry(dots);
    EXPECT_EQ(dots[0].joint, int16_t(0xdede));
    // Reading the data alone hands out nothing either.
    ASSERT_FALSE(ub_unit_body_get_parts_cntl_resource());
    EXPECT_FALSE(ub_unit_body_joint_geometry(joints));

    // Init returns false on success, while the joint geometry call returns true when it has filled
    // the array.
    ASSERT_FALSE(ub_unit_body_init());
    ASSERT_TRUE(ub_unit_body_joint_geometry(joints));
    EXPECT_EQ(joints[0].parent, -1);
    EXPECT_EQ(joints[50].offset.z, 484);
    EXPECT_EQ(joints[44].kind, UB_KIND_END_POINT);
    EXPECT_EQ(joints[43].kind, UB_KIND_JOINT);
}

TEST_F(UnitBody, TheWalkGoesOnceAroundTheBody) {
    ASSERT_FALSE(ub_unit_body_init());
    ub_body_dot dots[UB_DOT_COUNT];
    ub_unit_body_dot_geometry(dots);
    // Each row enters, leaves or stays, so the rows add up to twice the number of pose joints plus
    // the stays.
    int entered[UB_JOINT_COUNT] = {}, left[UB_JOINT_COUNT] = {};
    int stays = 0, emitted = 0, depth = 0, deepest = 0;
    for (const ub_body_dot& d : dots) {
        emitted += d.emit;
        if (d.step == UB_STEP_ENTER) {
            ++entered[d.joint];
            deepest = std::max(deepest, ++depth);
        } else if (d.step == UB_STEP_LEAVE) {
            ++left[d.joint];
            --depth;
        } else {
            EXPECT_EQ(d.step, UB_STEP_STAY);
            ++stays;
        }
        // A row that emits no dot must carry a zero position, not leftover coordinates.
        if (!d.emit) {
            EXPECT_TRUE(d.position.x == 0 && d.position.y == 0 && d.position.z == 0);
        }
    }
    EXPECT_EQ(emitted, 102);
    EXPECT_EQ(stays, 26);
    EXPECT_EQ(deepest, 26);
    for (int16_t j = 0; j < UB_JOINT_COUNT; ++j) {
        // Joints from UB_POSE_JOINT_COUNT upwards must not be entered or left at all.
        const int once = j < UB_POSE_JOINT_COUNT ? 1 : 0;
        EXPECT_EQ(entered[j], once) << j;
        EXPECT_EQ(left[j], once) << j;
    }
    // The rows the body is known by.
    const auto row = [&](int i, int16_t joint, uint8_t step, uint8_t emit, UN_COORD3 p) {
        EXPECT_EQ(dots[i].joint, joint) << i;
        EXPECT_EQ(dots[i].step, step) << i;
        EXPECT_EQ(dots[i].emit, emit) << i;
        EXPECT_TRUE(dots[i].position.x == p.x && dots[i].position.y == p.y && dots[i].position.z == p.z) << i;
    };
    row(0, 0, UB_STEP_ENTER, 1, {-1357, 1551, 0});
    row(1, 36, UB_STEP_ENTER, 1, {-775, -1260, 0});
    row(2, 36, UB_STEP_STAY, 1, {-484, -3877, 0});
    // The walk leaves joint 0 at the position where row 0 entered it, so the outline closes on
    // itself.
    row(113, 0, UB_STEP_LEAVE, 1, {-1357, 1551, 0});
    std::set<int16_t> silent;
    for (const ub_body_dot& d : dots)
        if (!d.emit) silent.insert(d.joint);
    for (int16_t j : {35, 34, 8, 7}) EXPECT_TRUE(silent.count(j)) << j;
}

TEST_F(UnitBody, MissingOrDamagedDataLeavesTheModuleUninitialised) {
    const struct {
        const char* what;
        // A plain function pointer suffices because the lambdas below capture nothing.
        void (*change)(nlohmann::json& body, nlohmann::json& dots);
    } cases[] = {
        {"a dot missing", [](nlohmann::json&, nlohmann::json& dots) { dots.erase(dots.size() - 1); }},
        {"an unbalanced leave", [](nlohmann::json&, nlohmann::json& dots) { dots[113][1] = 255; }},
        {"an end point entered", [](nlohmann::json&, nlohmann::json& dots) { dots[1][0] = 45; }},
        {"a joint out of range", [](nlohmann::json&, nlohmann::json& dots) { dots[2][0] = 51; }},
        {"a coordinate past 16 bits", [](nlohmann::json&, nlohmann::json& dots) { dots[2][3][1] = 40000; }},
        {"a container missing", [](nlohmann::json& body, nlohmann::json&) { body["containers"].erase(44); }},
        {"a contour of 13 points",
         [](nlohmann::json& body, nlohmann::json&) {
             body["containers"][3]["contours"][1].push_back({0, 0, 0});
         }},
        {"a join past the slots", [](nlohmann::json& body, nlohmann::json&) { body["joins"][0][1] = 8; }},
    };
    for (const auto& c : cases) {
        ub_unit_body_close();
        data_changed(c.change);
        EXPECT_TRUE(ub_unit_body_init()) << c.what;
        ub_body_joint joints[UB_JOINT_COUNT];
        EXPECT_FALSE(ub_unit_body_joint_geometry(joints)) << c.what;
        // The failed init is expected, so its error is cleared here to keep it from failing
        // TearDown.
        em_error_reset();
        // The next case must copy the program's intact data, so that each case has exactly one
        // fault.
        hr_module_current_set(HR_PROGRAM_MODULE);
    }
    ub_unit_body_close();
    EXPECT_FALSE(ub_unit_body_init()) << "the program's own data reads again";
}

TEST_F(UnitBody, ContoursStartAtTheirFrontPointAndShareTheirContainersCount) {
    // Container 0: a contour whose smallest-z point (index 2) is followed by one of larger x is
    // stored reversed; one whose follower has smaller x keeps its order; the 4-point contour is
    // resampled to 6.
    data_changed([](nlohmann::json& body, nlohmann::json&) {
        body["containers"][0]["contours"] = {
            {{0, 10, 0}, {-10, 10, 5}, {-5, 10, -20}, {8, 10, -6}, {6, 10, 4}, {2, 10, 9}},
            {{7, 20, -30}, {1, 20, -2}, {-4, 20, 8}, {12, 20, 0}},
        };
        // A join reads as container, slot, source container, source contour: slot 2 of container 0
        // takes contour 0 of container 1. Replacing the whole list leaves this as the only join.
        body["joins"] = {{0, 2, 1, 0}};
    });
    ub_unit_body_close();
    ASSERT_FALSE(ub_unit_body_init());
    ub_contour_container table[UB_CONTAINER_COUNT];
    ub_unit_body_cntr_geometry(table);
    const ub_contour_container& c = table[0];
    // Two contours given above plus the joined one.
    ASSERT_EQ(c.contour_count, 3);
    const ub_contour& reversed = c.contours[0];
    ASSERT_EQ(reversed.point_count, 6);
    // The smallest z, -20, is at index 2, and the next point's x of 8 exceeds -5, so the points
    // are taken backwards as 2, 1, 0, 5, 4, 3.
    const int16_t want_x[6] = {-5, -10, 0, 2, 6, 8};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(reversed.points[i].x, want_x[i]) << i;
    const ub_contour& resampled = c.contours[1];
    ASSERT_EQ(resampled.point_count, 6);
    // From (7, -30) forwards: output a lies at a * 4 / 6 of the way round the four points.
    EXPECT_EQ(resampled.points[0].x, 7);
    EXPECT_EQ(resampled.points[0].z, -30);
    // The multiplication comes before the integer division, since 4 / 6 alone would be 0: -6 * 4 /
    // 6 is -4, giving x = 3.
    EXPECT_EQ(resampled.points[1].x, 7 + (1 - 7) * 4 / 6);
    // 28 * 4 / 6 truncates to 18, giving z = -12.
    EXPECT_EQ(resampled.points[1].z, -30 + (-2 + 30) * 4 / 6);
    EXPECT_EQ(resampled.points[3].x, -4); // a = 3 falls on input point 2
    for (int i = 0; i < 6; ++i) EXPECT_EQ(resampled.points[i].y, 20);
    // The join copies container 1's first contour into slot 2.
    EXPECT_EQ(c.contours[2].point_count, table[1].contours[0].point_count);
    EXPECT_EQ(c.contours[2].points[0].y, table[1].contours[0].points[0].y);

    // The program's own body: every container's contours share one point count, the limbs
    // end on the next part's first contour.
    hr_module_current_set(HR_PROGRAM_MODULE);
    // Selecting the module does not replace data already loaded, hence the close and init.
    ub_unit_body_close();
    ASSERT_FALSE(ub_unit_body_init());
    ub_unit_body_cntr_geometry(table);
    for (const ub_contour_container& k : table) {
        ASSERT_GE(k.contour_count, 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(k.contours[i].point_count, 12) << k.joint;
        for (int i = 0; i < k.contour_count; ++i) {
            const ub_contour& contour = k.contours[i];
            // Point 0 must have the smallest z, though other points may equal it.
            for (int p = 1; p < contour.point_count; ++p) EXPECT_GE(contour.points[p].z, contour.points[0].z);
        }
    }
    EXPECT_EQ(table[36].contour_count, 4);
    EXPECT_EQ(table[36].contours[3].points[5].x, table[37].contours[0].points[5].x);
}

TEST_F(UnitBody, JointAnglesBlocksHoldAPose) {
    UB_UNIT_BODY_JOINT_ANGLES_HNDL block = ub_unit_body_joint_angles_hndl_create_f(7);
    ASSERT_TRUE(block);
    EXPECT_EQ((*block)->value, 7);
    uq_quaternion pose[UB_POSE_JOINT_COUNT];
    // Each w holds its own index, so finding 43 at index 43 shows that the copy reached that far
    // and kept its order.
    for (int i = 0; i < UB_POSE_JOINT_COUNT; ++i) pose[i] = {int16_t(i), {1, 2, 3}};
    EXPECT_FALSE(ub_unit_body_joint_angles_ptr_to_hndl_copy_e(pose, block));
    EXPECT_EQ((*block)->orientations[43].w, 43);
    // The block belongs to the test, which has to dispose of it.
    mm_handle_dispose(block);
}

} // namespace
