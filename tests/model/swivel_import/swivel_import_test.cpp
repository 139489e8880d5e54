/*
 * Builds small Swivel model files in a temporary folder and checks what the importer makes of
 * them. An Object describes one record, record() lays it out as bytes, and the fixture's model()
 * puts the records in a resource fork and returns an identifier for the file. The tests pass that
 * identifier to the reader or the filter function and inspect the skeleton list, which they must
 * dispose themselves. The fixture compares live handle counts around a test, so a list left behind
 * or pieces kept from a refused file fail it.
 */
#include "swivel_import/swivel_import.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "support/file_identifier.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "host/files/files.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/object_3d.h"
#include "support/apple_double.h"
#include "support/temporary_folder.h"

namespace {

constexpr uint32_t kSwiv = 0x53574956;
constexpr uint32_t kSmdl = 0x534D444C;

// One object record: the fields the importer reads, identity rotations, and the geometry.
struct Object {
    // The defaults give an intact record at scale 1 without geometry: version 132 stores the scale
    // with 16 fraction bits, so 65536 is 1, while version 131 uses 10 and has 1 at 1024.
    Object(int16_t id, int16_t parent, std::string name, int16_t version = 132, int32_t scale = 65536, int16_t form = 0,
           std::vector<uint8_t> geometry = {}, size_t cut = 0)
        : id(id),
          parent(parent),
          name(std::move(name)),
          version(version),
          scale(scale),
          form(form),
          geometry(std::move(geometry)),
          cut(cut) {}
    int16_t id;
    int16_t parent;
    std::string name;
    int32_t position[3] = {0, 0, 0}; // a, b, c
    int16_t version;
    int32_t scale;
    int16_t form;
    std::vector<uint8_t> geometry;
    size_t cut; // bytes left out at the end of the record
};

// Fields sit at fixed offsets in a block of 1008 bytes that starts out zero, so whatever is not
// written here reads as 0. The geometry follows at offset 1008, and the cut is taken last: without
// geometry a cut of 200 leaves 808 bytes, which ends before the rotations, scale and parent.
std::vector<uint8_t> record(const Object& o) {
    std::vector<uint8_t> r(1008, 0);
    zv_test_put16(r, 4, static_cast<uint16_t>(o.version));
    for (size_t k = 0; k < o.name.size() && k < 22; ++k) r[10 + k] = static_cast<uint8_t>(o.name[k]);
    for (int k = 0; k < 4; ++k) zv_test_put16(r, 36 + 2 * size_t(k), static_cast<uint16_t>(1000 * (k + 1)));
    for (int k = 0; k < 3; ++k) zv_test_put32(r, 704 + 4 * size_t(k), static_cast<uint32_t>(o.position[k]));
    // An angle is a sine and cosine pair of longs with 65536 as 1. The cosine has to be written,
    // since a pair left at zero describes no rotation.
    for (size_t angle : {824u, 832u, 840u}) zv_test_put32(r, angle + 4, 65536); // sine 0, cosine 1
    zv_test_put32(r, 894, static_cast<uint32_t>(o.scale));
    zv_test_put16(r, 898, static_cast<uint16_t>(o.parent));
    zv_test_put16(r, 1006, static_cast<uint16_t>(o.form));
    r.insert(r.end(), o.geometry.begin(), o.geometry.end());
    // The cut must not exceed the record's size, because the subtraction is unsigned and would
    // wrap to a huge length.
    r.resize(r.size() - o.cut);
    return r;
}

// A polygon list: each polygon's vertex count and then its vertices (a, b, c) as longs.
std::vector<uint8_t> polygons(const std::vector<std::vector<std::array<int32_t, 3>>>& list, bool end = true) {
    std::vector<uint8_t> out;
    for (const auto& polygon : list) {
        // Writing at out.size() appends, so a triangle takes 2 + 3 * 12 = 38 bytes, and 40 with
        // the closing count of 0.
        zv_test_put16(out, out.size(), static_cast<uint16_t>(polygon.size()));
        for (const auto& v : polygon)
            for (int32_t x : v) zv_test_put32(out, out.size(), static_cast<uint32_t>(x));
    }
    if (end) zv_test_put16(out, out.size(), 0);
    return out;
}

class SwivelImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        um_initialize();
        fm_file_kind_formats_register(); // the format registry lives on: made before counting
    }
    static void TearDownTestSuite() { um_cleanup(); }
    void SetUp() override {
        em_error_reset();
        // Taken after the suite's registrations and before the test makes anything, so that
        // TearDown compares only this test's handles.
        live_before_ = hm_live_handle_count();
        // The process id separates test programs running at the same time; the static serial
        // separates tests within one process, where each test gets a new fixture object.
        root_ = test_temporary_path("zv-swivel-") + std::to_string(getpid()) + "-" + std::to_string(++serial_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        // The registry goes before the count, because the filter test registers a filter and what
        // the registry holds could otherwise show up as a leak.
        flt_filter_registry_dispose();
        std::filesystem::remove_all(root_);
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }
    // The model file of the objects, 'SMDL' by its companion.
    FM_FILE_IDENTIFIER_TYPE model(const std::vector<Object>& objects, uint32_t type = kSwiv) {
        // A resource of another type comes first, so an object's index among its own type differs
        // from its place in the whole file.
        std::vector<ZV_TEST_RESOURCE> resources{{0x54455854, 128, {1, 2}}};
        for (const Object& o : objects) resources.push_back({type, o.id, record(o)});
        const std::string path = root_ + "/model" + std::to_string(++files_);
        std::ofstream(path) << "";
        const std::vector<uint8_t> fork = zv_test_resource_fork(resources);
        zv_test_companion_write(path, kSmdl, kSwiv, &fork);
        return zv_file_identifier(root_, "model" + std::to_string(files_));
    }
    static std::string joint_name(SK_SKELETON_HNDL skeleton, int16_t joint) {
        skj_joint_name_type name;
        skj_joint_name_get_e(skeleton, joint, name);
        return name;
    }

    std::string root_;
    int files_ = 0;
    int32_t live_before_ = 0;
    inline static int serial_ = 0;
};

TEST_F(SwivelImport, AFileWithoutObjectsGivesAnEmptyList) {
    FM_FILE_IDENTIFIER_TYPE file = model({{5, 2, "Body"}}, 0x50494354); // its object under another type
    DT_DATA_HNDL list = sw_swivel_file_read_f(&file, false, nullptr);
    ASSERT_TRUE(list);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(sk_skeleton_list_skeleton_count_get_f(list), 0);
    dt_data_dispose(list);
}

TEST_F(SwivelImport, TopLevelObjectsBecomeSkeletonsAndTheFirstObjectsContainerGoes) {
    Object arm{12, 11, "Arm   "};
    arm.position[0] = 3 * 73728; // a: becomes -z
    arm.position[1] = 2 * 73728; // b: -y
    arm.position[2] = 1 * 73728; // c: -x
    Object old{14, 11, "Hand", 131, 1024};
    // Scale 2048 in version 131 is 2. It shows up in the offsets of the children but not in their
    // own scale, which stays 1.
    Object doubled{11, 2, "Body", 131, 2048};
    // Parent 2 marks the top level. Object 10 is the container that is dropped, 11 and 13 become
    // skeletons, and 12 and 14 hang below 11.
    FM_FILE_IDENTIFIER_TYPE file = model({{10, 2, "Objects"}, doubled, arm, {13, 2, "Objects"}, old});
    DT_DATA_HNDL list = sw_swivel_file_read_f(&file, false, nullptr);
    ASSERT_TRUE(list);
    ASSERT_FALSE(em_error_occurred_f());
    ASSERT_EQ(sk_skeleton_list_skeleton_count_get_f(list), 2) << "the first \"Objects\" goes, the second stays";
    SK_SKELETON_HNDL body = sk_skeleton_list_skeleton_get_f(list, 0);
    SK_SKELETON_HNDL second = sk_skeleton_list_skeleton_get_f(list, 1);
    const int16_t root = sk_skeleton_root_joint_get_f(body);
    EXPECT_EQ(joint_name(body, root), "Body");
    EXPECT_EQ(joint_name(second, sk_skeleton_root_joint_get_f(second)), "Objects");
    EXPECT_EQ(sk_skeleton_model_creator_get_f(body), fourcc("SMDL"));
    EXPECT_FLOAT_EQ(sk_skeleton_rotate_y_get_f(body), 180.0f);
    // Children in resource order, names without trailing spaces.
    const int16_t first = skj_first_child_get_f(body, root);
    ASSERT_NE(first, -1);
    EXPECT_EQ(joint_name(body, first), "Arm");
    EXPECT_EQ(joint_name(body, skj_next_sibling_get_f(body, first)), "Hand");
    // Offsets (-c, -b, -a) / 73728, times the parent's scale (2048 / 1024 = 2 for version 131).
    coord3 offset{};
    skj_joint_offset_get_e(body, first, &offset);
    EXPECT_NEAR(offset.x, -2.0f, 1e-4);
    EXPECT_NEAR(offset.y, -4.0f, 1e-4);
    EXPECT_NEAR(offset.z, -6.0f, 1e-4);
    // Version 131 at 1024 and version 132 at 65536 both give scale 1.
    for (int16_t joint : {first, skj_next_sibling_get_f(body, first)}) {
        float scales[3] = {0, 0, 0};
        ASSERT_TRUE(skj_skeleton_joint_data_get_f(body, joint, SKJ_DATA_KIND_OBJECT_SCALE, scales, sizeof scales));
        EXPECT_EQ(scales[0], 1.0f);
        EXPECT_EQ(scales[2], 1.0f);
    }
    int32_t index = -9;
    ASSERT_TRUE(skj_skeleton_joint_data_get_f(body, first, SKJ_DATA_KIND_OBJECT_INDEX, &index, sizeof index));
    EXPECT_EQ(index, 1) << "its index among the SWIV resources (from 1) less 2";
    int16_t colour[4] = {};
    ASSERT_TRUE(skj_skeleton_joint_data_get_f(body, first, SKJ_DATA_KIND_COLOR, colour, sizeof colour));
    EXPECT_EQ(colour[3], 4000);
    EXPECT_FALSE(skj_joint_object_3d_get_f(body, first)) << "no geometry asked for";
    dt_data_dispose(list);
}

TEST_F(SwivelImport, PolygonsBecomeThePartObjectOfTheirJoint) {
    // Form 127 has the geometry read as a polygon list. It holds a triangle and a four-sided
    // polygon, hence the two geoms expected in the part.
    Object body{11,
                2,
                "Body",
                132,
                65536,
                127,
                polygons({{{0, 0, 0}, {73728, 0, 0}, {0, 73728, 0}},
                          {{0, 0, 0}, {0, 0, 73728}, {73728, 0, 0}, {0, 73728, 0}}})};
    Object head{12, 11, "Head"};
    head.position[1] = -73728; // one unit up: a figure with a height
    FM_FILE_IDENTIFIER_TYPE file = model({body, head});
    DT_DATA_HNDL list = sw_swivel_file_read_f(&file, true, nullptr);
    char message[256] = "";
    em_error_message_get(message, sizeof message);
    ASSERT_TRUE(list) << message;
    ASSERT_FALSE(em_error_occurred_f());
    SK_SKELETON_HNDL skeleton = sk_skeleton_list_skeleton_get_f(list, 0);
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, sk_skeleton_root_joint_get_f(skeleton));
    ASSERT_TRUE(part);
    EXPECT_EQ(o3_object_geom_count_get_f(part), 2);
    EXPECT_EQ(o3_object_geom_kind_get_f(part, 1), O3_GEOM_KIND_POLYGON);
    dt_data_dispose(list);
}

TEST_F(SwivelImport, DamagedFilesAreRefusedWithAnErrorAndNothingKept) {
    const std::vector<uint8_t> triangle = polygons({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    // The geometry flag is set just for the cases whose damage lies in the geometry, since without
    // it the reader builds none. Cutting 4 bytes from the triangle's 40 removes the closing count
    // and half of the last coordinate. The count 0xFFFE is -2 as a signed word. The mesh starts
    // with the longs 4 and 4 and the path list with 4096, and nothing follows either.
    const struct {
        const char* what;
        std::vector<Object> objects;
        bool geometry;
    } cases[] = {
        {"an id past 1023", {{1024, 2, "Body"}}, false},
        {"a negative id", {{-5, 2, "Body"}}, false},
        {"a parent that is no object of the file", {{11, 2, "Body"}, {12, 77, "Arm"}}, false},
        {"parents in a cycle", {{11, 2, "Body"}, {12, 13, "Arm"}, {13, 12, "Hand"}}, false},
        {"a child of object 1 below the top", {{11, 2, "Body"}, {1, 11, "One"}, {12, 1, "Arm"}}, false},
        {"two objects of one id", {{11, 2, "Body"}, {11, 2, "Again"}}, false},
        {"a record shorter than its fields", {{11, 2, "Body", 132, 65536, 0, {}, 200}}, false},
        {"polygons past the record's end", {{11, 2, "Body", 132, 65536, 127, triangle, 4}}, true},
        {"a polygon count below 0", {{11, 2, "Body", 132, 65536, 127, {0xFF, 0xFE, 0, 0}}}, true},
        {"a mesh past the record's end", {{11, 2, "Body", 132, 65536, 129, {0, 0, 0, 4, 0, 0, 0, 4}}}, true},
        {"a path list past the record's end", {{11, 2, "Body", 132, 65536, 128, {0, 0, 0x10, 0}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FM_FILE_IDENTIFIER_TYPE file = model(c.objects);
        // A refusal is a null list together with a raised error. Partly built skeletons must be
        // gone as well, which the handle count in TearDown checks.
        EXPECT_FALSE(sw_swivel_file_read_f(&file, c.geometry, nullptr));
        EXPECT_TRUE(em_error_occurred_f());
        // Cleared so that the next case cannot pass on this one's error.
        em_error_reset();
    }
    // More than 1023 objects.
    std::vector<Object> many;
    for (int16_t id = 3; id < 3 + 1023; ++id) many.push_back({id, 2, "Body"});
    FM_FILE_IDENTIFIER_TYPE file = model(many);
    EXPECT_FALSE(sw_swivel_file_read_f(&file, false, nullptr));
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
}

TEST_F(SwivelImport, TheFilterTakesSwivelFilesOnlyAndFillsTheCallersList) {
    sw_swivel_import_register();
    FM_FILE_IDENTIFIER_TYPE file = model({{11, 2, "Body"}, {12, 2, "Tail"}});
    DT_DATA_HNDL list = sk_skeleton_list_create_f();
    // This call goes through the registry, which finds the filter by its kind and the SMDL code.
    // The list travels as a handle number and the file as a pointer, both packed into integer
    // arguments.
    EXPECT_EQ(flt_filter_load_and_call_f(FLT_FILTER_KIND_MODEL_IMPORT, fourcc("SMDL"), ZV_SELECTOR_IMPORT_MODEL,
                                         static_cast<intptr_t>(list.number()), reinterpret_cast<intptr_t>(&file), 0, 0,
                                         0, 0, 0, 0),
              EXC_ANSWER_DONE);
    EXPECT_EQ(sk_skeleton_list_skeleton_count_get_f(list), 2);
    std::ofstream(root_ + "/plain") << "";
    FM_FILE_IDENTIFIER_TYPE plain = file;
    fmi_file_identifier_name_set_f(&plain, "plain");
    EXPECT_EQ(sw_swivel_import_function_f(ZV_SELECTOR_IMPORT_MODEL, static_cast<intptr_t>(list.number()),
                                          reinterpret_cast<intptr_t>(&plain), 0, 0, 0, 0, 0, 0),
              2);
    EXPECT_EQ(sw_swivel_import_function_f(ZV_SELECTOR_IMPORT_ANIMATION, 0, 0, 0, 0, 0, 0, 0, 0),
              EXC_ANSWER_NOT_HANDLED);
    dt_data_dispose(list);
}

TEST(SwivelImportHelpers, FindCenterZTakesTheCommonestValueElseTheTruncatedMean) {
    // The first row tells the two rules apart: 5 occurs twice, while the mean 26 / 4 would give 6.
    // With no repeated value, 1 to 4 average 2.5 and give 2, and the negative row gives -2 where
    // rounding down would give -3. With two equally common values the result is 3, the one that
    // comes first.
    const struct {
        int16_t values[4];
        int16_t expected;
    } cases[] = {{{5, 7, 5, 9}, 5}, {{1, 2, 3, 4}, 2}, {{-1, -2, -3, -4}, -2}, {{3, 3, 4, 4}, 3}, {{8, 8, 8, 8}, 8}};
    for (const auto& c : cases) EXPECT_EQ(FindCenterZ(c.values, 1), c.expected);
}

} // namespace
