#include "dance/dance_document.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/file_identifier.h"
#include "core/strings.h"
#include "core/window_registry_hooks.h"
#include "dance/dance_selection.h"
#include "dance/stage_floor.h"
#include "dance_fixture.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_sparse_array.h"
#include "host/files/files.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_quick_draw.h"
#include "support/temporary_folder.h"

namespace {

// Asserts that two trees hold the same records: the same headers and bytes past the memory-only
// header, children compared in order. A root's id is its document's and is not compared.
void expect_same_tree(DT_DATA_HNDL a, DT_DATA_HNDL b, const std::string& path) {
    ASSERT_TRUE(a && b) << path;
    const DT_DATA_HEADER_TYPE_STRUCT ha = **a, hb = **b;
    ASSERT_EQ(ha.kind, hb.kind) << path;
    if (!path.empty()) {
        ASSERT_EQ(ha.id, hb.id) << path;
    }
    ASSERT_EQ(ha.size, hb.size) << path;
    ASSERT_EQ(ha.element_count, hb.element_count) << path;
    const std::string here = path + "/" + std::to_string(ha.kind) + ":" + std::to_string(ha.id);
    auto same_bytes = [&](int32_t from, int32_t to) {
        return std::memcmp(*a.as<char>() + from, *b.as<char>() + from, static_cast<size_t>(to - from)) == 0;
    };
    if (ha.element_kind != DT_ELEMENT_KIND_DATA_HNDL) {
        EXPECT_TRUE(same_bytes(12, ha.size)) << here;
        return;
    }
    const int32_t header = std::min<int32_t>(ha.fixed_size, ha.size);
    const int32_t id_at = offsetof(DT_DATA_HEADER_TYPE_STRUCT, id);
    EXPECT_TRUE(same_bytes(12, id_at) && same_bytes(id_at + 4, header)) << here;
    for (int32_t i = 0; i < ha.element_count; ++i)
        expect_same_tree(dt_data_element_hndl_get_f(a, i), dt_data_element_hndl_get_f(b, i), here);
}

class DanceDocument : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dnd_dance_document_initialize();
        static int serial = 0;
        root_ = test_temporary_path("zv-dance-document-") + std::to_string(getpid()) + "-" + std::to_string(++serial);
        std::filesystem::create_directories(root_);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance_));
    }
    void TearDown() override {
        dc_document_dispose_f(dance_, false);
        dnd_dance_document_hooks.reset();
        vwh_window_registry_hooks.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        DanceFixture::TearDown();
    }

    FM_FILE_IDENTIFIER_TYPE file(const std::string& name, const std::string& under = "") {
        return zv_file_identifier(root_ + under, name);
    }
    // Saves the dance as `name` and reads it back as a second document; its id.
    int32_t save_and_reopen(const std::string& name = "Dance.yqa") {
        FM_FILE_IDENTIFIER_TYPE id = file(name);
        EXPECT_FALSE(dc_document_save_as_file_e(dance_, &id));
        const int32_t copy = dc_document_read_f(&id, FM_READ_ONLY);
        EXPECT_NE(copy, DC_NO_DOCUMENT);
        return copy;
    }
    static int32_t type_of(const FM_FILE_IDENTIFIER_TYPE& id) {
        int32_t type = 0, creator = 0;
        EXPECT_FALSE(fm_file_type_and_creator_get_e(&id, &type, &creator));
        return type;
    }
    static std::string bytes_of(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static ino_t inode_of(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }
    static std::vector<std::string> names_in(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Three keyed dancers on the built-in figure, the second's body keys laid out for `joints`
    // joints, saved and read back; the copy's id, its other two dancers checked on their figure.
    // Three dancers, the middle one's keys laid out for `joints`.
    int32_t wide_keys_reopen(int32_t joints) { return wide_keys_reopen({0, joints, 0}); }
    // A dancer for each width: its keys laid out for that many joints, or as usual for 0.
    int32_t wide_keys_reopen(const std::vector<int32_t>& widths) {
        while (dn_dancer_count_get_f(dance_) > 0) EXPECT_FALSE(dr_dancer_delete_e(dance_, 0));
        for (size_t d = 0; d < widths.size(); ++d) {
            DT_DATA_HNDL dancer = dancer_add();
            body_key(dancer, 0, 10.0f * float(d), 0, 0);
            if (widths[d] == 0) continue;
            DT_DATA_HNDL wide = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
            EXPECT_FALSE(dt_data_element_count_set_e(wide, 0));
            dt_data_element_size_set(wide, KY_ELEMENT_HEADER_SIZE + 8 * widths[d]);
            const std::vector<uq_quaternion> key(size_t(widths[d]), uq_quaternion{16384, {0, 0, 0}});
            EXPECT_FALSE(dt_data_undoable_element_replace_data_e(wide, 1, key.data(), 0));
        }
        const int32_t copy = save_and_reopen("Wide.yqa");
        if (copy == DC_NO_DOCUMENT) return copy;
        EXPECT_FALSE(em_error_occurred_f()) << "the dance opens";
        EXPECT_EQ(dn_dancer_count_get_f(copy), int32_t(widths.size()));
        for (size_t d = 0; d < widths.size(); ++d) {
            if (widths[d] != 0) continue;
            EXPECT_EQ(ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(copy, int32_t(d))),
                      hms_human_skeleton_get_f());
        }
        EXPECT_FALSE(em_error_occurred_f());
        return copy;
    }
    // Opens the dance's windows for the user, the alerts it shows into told; whether it went on.
    static bool windows_open(int32_t dance, std::vector<std::string>* told) {
        static std::vector<std::string>* alerts;
        alerts = told;
        DND_DANCE_DOCUMENT_HOOKS h{};
        h.continue_alert_f = [](const char* text) {
            alerts->push_back(text);
            return true;
        };
        h.window_create_f = [](int32_t, int16_t, const char*, const int16_t*) -> int32_t { return 3; };
        dnd_dance_document_hooks.install(h);
        const bool opened = dn_dance_function_windows_open_f(dance);
        dnd_dance_document_hooks.reset();
        return opened;
    }
    DT_DATA_HNDL dancer_add(DT_DATA_HNDL skeleton = nullptr) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(dance_, skeleton);
        EXPECT_TRUE(dancer);
        return dancer;
    }
    static void location_key(DT_DATA_HNDL dancer, int32_t frame, float x, float z) {
        const float xz[2] = {x, z};
        DT_DATA_HNDL record = dt_data_element_add_if_not_found_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
        ASSERT_GE(sdt_sparse_data_element_set_f(record, frame, xz), 0);
    }
    static float location_x(DT_DATA_HNDL dancer, int32_t frame) {
        float xz[2] = {-1, -1};
        EXPECT_TRUE(sdt_sparse_data_element_data_get_f(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS),
                                                       frame, xz, sizeof xz));
        return xz[0];
    }

    std::string root_;
    int32_t dance_ = DC_NO_DOCUMENT;
};

TEST_F(DanceDocument, ThreeDancersWithAThousandKeysReopenRecordForRecord) {
    for (int d = 0; d < 3; ++d) {
        DT_DATA_HNDL dancer = dancer_add();
        for (int32_t f = 0; f < 334; ++f) body_key(dancer, f * 3 + d, static_cast<float>(f), 10.0f * d, -5.0f);
        location_key(dancer, 7, 1.234567f + d, -2.5f);
    }
    const int32_t copy = save_and_reopen();
    ASSERT_FALSE(em_error_occurred_f());
    expect_same_tree(dc_document_data_hndl_get_f(dance_), dc_document_data_hndl_get_f(copy), "");
    // The float keys stay as they were; the short copies are only written beside them.
    EXPECT_EQ(location_x(dn_dancer_hndl_indexed_get_f(copy, 2), 7), 1.234567f + 2);
    EXPECT_TRUE(dt_data_field_hndl_get_f(dn_dancer_hndl_indexed_get_f(copy, 2), DT_DATA_KIND_KEY_SHORT_LOCATIONS));
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(copy);
    for (int32_t id :
         {DND_VERSION_ID_CREATED, DND_VERSION_ID_SAVED, DND_VERSION_ID_OLDEST_READER, DND_VERSION_ID_SYSTEM})
        EXPECT_TRUE(dt_data_element_hndl_find_f(root, DT_DATA_KIND_VERSION, id)) << id;
    dc_document_dispose_f(copy, false);
}

TEST_F(DanceDocument, FileKindIsTheOlderDanceKindOnlyWhileEveryDancerUsesTheBuiltInFigure) {
    dancer_add();
    dancer_add();
    FM_FILE_IDENTIFIER_TYPE saved;
    int32_t type = 0, creator = 0;
    FM_FILE_IDENTIFIER_TYPE plain = file("Plain.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &plain));
    dc_document_file_identifier_get_f(dance_, &saved);
    EXPECT_EQ(saved.file_kind, DND_FILE_KIND_DANCE_VERSION_1);
    fm_file_type_and_creator_get_e(&plain, &type, &creator);
    if (type != 0) {
        EXPECT_EQ(type, fm_file_kind_type_get_f(DND_FILE_KIND_DANCE_VERSION_1));
    }

    dancer_add(sk_skeleton_unlinked_create_f(3));
    FM_FILE_IDENTIFIER_TYPE own = file("Own.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &own));
    dc_document_file_identifier_get_f(dance_, &saved);
    EXPECT_EQ(saved.file_kind, 1);
    fm_file_type_and_creator_get_e(&own, &type, &creator);
    if (type != 0) {
        EXPECT_EQ(type, fm_file_kind_type_get_f(1));
    }
}

// A save in place writes a new file and puts it where the old one was, typed with the kind the
// dance's save chose; a save that fails part way leaves the old file as it was.
TEST_F(DanceDocument, ASaveInPlaceReplacesTheFileWholeAndAFailedOneKeepsTheOld) {
    for (int d = 0; d < 2; ++d) {
        DT_DATA_HNDL dancer = dancer_add();
        for (int32_t f = 0; f < 200; ++f) body_key(dancer, f, static_cast<float>(f), 10.0f * d, 0);
    }
    const FM_FILE_IDENTIFIER_TYPE id = file("Dance.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
    const std::string path = root_ + "/Dance.yqa";
    const std::string before = bytes_of(path);
    const ino_t old_file = inode_of(path);
    const int32_t old_type = fm_file_kind_type_get_f(DND_FILE_KIND_DANCE_VERSION_1);
    ASSERT_EQ(type_of(id), old_type);

    // A dancer of its own figure makes the dance the newer kind; the disk fills at the write.
    dancer_add(sk_skeleton_unlinked_create_f(3));
    dc_document_changed_set(dance_);
    hf_fault_inject(HF_FAULT_WRITE, 2, ENOSPC);
    EXPECT_TRUE(dc_document_save_e(dance_));
    hf_fault_inject(HF_FAULT_WRITE, 0, 0);
    em_error_reset();
    EXPECT_EQ(bytes_of(path), before);
    EXPECT_EQ(type_of(id), old_type);
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"Dance.yqa"}) << "the temporary file is removed";
    EXPECT_TRUE(dc_document_changed_get_f(dance_));

    ASSERT_FALSE(dc_document_save_e(dance_));
    EXPECT_NE(inode_of(path), old_file) << "a new file, not the old one written over";
    EXPECT_EQ(type_of(id), fm_file_kind_type_get_f(1));
    EXPECT_EQ(names_in(root_), std::vector<std::string>{"Dance.yqa"});
    EXPECT_FALSE(dc_document_changed_get_f(dance_));
    const int32_t copy = dc_document_read_f(&id, FM_READ_ONLY);
    ASSERT_NE(copy, DC_NO_DOCUMENT);
    EXPECT_FALSE(em_error_occurred_f());
    expect_same_tree(dc_document_data_hndl_get_f(dance_), dc_document_data_hndl_get_f(copy), "");
    dc_document_dispose_f(copy, false);
}

// Saved through a link, the file it points at is the one replaced, and it too gets the kind the
// dance's save chose.
TEST_F(DanceDocument, ASaveThroughALinkTypesTheFileItPointsAt) {
    dancer_add();
    std::filesystem::create_directories(root_ + "/elsewhere");
    std::ofstream(root_ + "/elsewhere/Real.yqa") << "an older file";
    std::filesystem::create_symlink("elsewhere/Real.yqa", root_ + "/Link.yqa");
    const FM_FILE_IDENTIFIER_TYPE link = file("Link.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &link));
    EXPECT_TRUE(std::filesystem::is_symlink(root_ + "/Link.yqa"));
    EXPECT_EQ(names_in(root_ + "/elsewhere"), std::vector<std::string>{"Real.yqa"});
    EXPECT_EQ(type_of(file("Real.yqa", "/elsewhere")), fm_file_kind_type_get_f(DND_FILE_KIND_DANCE_VERSION_1));
}

TEST_F(DanceDocument, OpeningRepairsTempoRotationsAndTheShortStageFloor) {
    DT_DATA_HNDL dancer = dancer_add();
    body_key(dancer, 4, 30, 0, 0);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    std::memset(dt_data_element_index_ptr_get_f(body, 0) + KY_ELEMENT_HEADER_SIZE + 8, 0, 8); // joint 1 all zero
    dn_dance_tempo_set(dance_, 0.0f);
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(dance_);
    ASSERT_FALSE(dt_data_fixed_size_change_e(floor, 128));

    const int32_t copy = save_and_reopen();
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dn_dance_tempo_get_f(copy), 1.0f);
    int16_t q[4];
    DT_DATA_HNDL read_body =
        dt_data_field_hndl_get_f(dn_dancer_hndl_indexed_get_f(copy, 0), DT_DATA_KIND_KEY_BODY_ANGLES);
    std::memcpy(q, dt_data_element_index_ptr_get_f(read_body, 0) + KY_ELEMENT_HEADER_SIZE + 8, sizeof q);
    EXPECT_EQ(q[0], 16384);
    EXPECT_EQ(q[1] | q[2] | q[3], 0);
    DT_DATA_HNDL read_floor = dn_dance_stage_floor_get_f(copy);
    EXPECT_EQ((*read_floor)->fixed_size, SF_STAGE_FLOOR_SIZE);
    EXPECT_EQ((*read_floor)->size, SF_STAGE_FLOOR_SIZE);
    double units = 0;
    std::memcpy(&units, *read_floor.as<char>() + offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, units), sizeof units);
    EXPECT_EQ(units, 1.0);
    dc_document_dispose_f(copy, false);
}

// Frames a file names past what a dance can hold (a key at 2^31 - 1, a length of 2^31 - 1) are
// left out or cut down as it opens: the length of one past the last key once overflowed.
TEST_F(DanceDocument, OpeningKeepsFramesToWhatADanceHolds) {
    DT_DATA_HNDL dancer = dancer_add();
    body_key(dancer, 4, 30, 0, 0);
    body_key(dancer, 6, 30, 0, 0);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int32_t far = INT32_MAX;
    std::memcpy(dt_data_element_index_ptr_get_f(body, 1), &far, sizeof far);
    dn_dance_number_of_frames_set(dance_, INT32_MAX);
    const int32_t copy = save_and_reopen();
    ASSERT_FALSE(em_error_occurred_f());
    DT_DATA_HNDL read_body =
        dt_data_field_hndl_get_f(dn_dancer_hndl_indexed_get_f(copy, 0), DT_DATA_KIND_KEY_BODY_ANGLES);
    EXPECT_EQ(ky_key_frame_last_key_get_f(dn_dancer_hndl_indexed_get_f(copy, 0)), 4);
    EXPECT_EQ(dt_data_element_next_get_f(read_body, dt_data_element_next_get_f(read_body, -1)), -1);
    EXPECT_EQ(dn_dance_number_of_frames_get_f(copy), SDT_ID_LIMIT);
    dc_document_dispose_f(copy, false);
}

TEST_F(DanceDocument, ADanceWithoutStageFloorOpensWithoutOne) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(dance_);
    dt_data_element_data_hndl_delete(root, dt_data_field_hndl_get_f(root, DT_DATA_KIND_STAGE_FLOOR));
    const int32_t copy = save_and_reopen();
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_FALSE(dn_dance_stage_floor_get_f(copy));
    dc_document_dispose_f(copy, false);
}

TEST_F(DanceDocument, ShortCopiesReplaceTheFloatKeysOnlyWhenAnOlderProgramChangedThem) {
    DT_DATA_HNDL edited = dancer_add();
    DT_DATA_HNDL untouched = dancer_add();
    DT_DATA_HNDL old = dancer_add();
    location_key(edited, 3, 1.5f, 2.0f);
    location_key(untouched, 3, 1.2345f, 2.0f);
    ASSERT_FALSE(dcv_dance_locations_and_altitude_to_short(dance_));
    // An older program edits the copy: a new value and a raised stamp.
    DT_DATA_HNDL copy = dt_data_field_hndl_get_f(edited, DT_DATA_KIND_KEY_SHORT_LOCATIONS);
    ASSERT_TRUE(copy);
    const int32_t index = dt_data_element_index_equal_get_f(copy, 3);
    ASSERT_GE(index, 0);
    auto* element = reinterpret_cast<KY_KEY_SHORT_LOCATION_TYPE*>(dt_data_element_index_ptr_get_f(copy, index));
    EXPECT_EQ(element->x, 150);
    element->x = -725;
    (*copy)->last_action_stamp += 5;
    // A dancer of an older program: short heights, no float heights.
    dt_data_element_data_hndl_delete(old, dt_data_field_hndl_get_f(old, DT_DATA_KIND_KEY_HEIGHTS));
    DT_DATA_HNDL heights = dt_data_element_add_if_not_found_f(old, DT_DATA_KIND_KEY_SHORT_HEIGHTS);
    const KY_KEY_SHORT_HEIGHT_TYPE h = {{9, 0, 0, 0}, 42};
    ASSERT_FALSE(dt_data_element_insert_e(heights, reinterpret_cast<const char*>(&h), -1));

    ASSERT_FALSE(dcv_dance_locations_and_altitude_to_float(dance_));
    EXPECT_EQ(location_x(edited, 3), -7.25f);
    EXPECT_FALSE(dt_data_field_hndl_get_f(edited, DT_DATA_KIND_KEY_SHORT_LOCATIONS));
    EXPECT_EQ(location_x(untouched, 3), 1.2345f);
    EXPECT_TRUE(dt_data_field_hndl_get_f(untouched, DT_DATA_KIND_KEY_SHORT_LOCATIONS));
    float y = 0;
    ASSERT_TRUE(sdt_sparse_data_element_data_get_f(dt_data_field_hndl_get_f(old, DT_DATA_KIND_KEY_HEIGHTS), 9, &y, 4));
    EXPECT_EQ(y, 0.42f);
    EXPECT_FALSE(dt_data_field_hndl_get_f(old, DT_DATA_KIND_KEY_SHORT_HEIGHTS));
}

// Keys laid out for the most joints a figure holds fit no figure here: that dancer gets a
// stand-in of as many joints, the others their figures. The stand-in's records are sized once:
// grown a joint at a time, each growth moved the whole record, and making it took most of an
// hour in a checked build.
TEST_F(DanceDocument, ADancerWhoseKeysClaimTheMostJointsAFigureHoldsGetsAStandInOfAsMany) {
    // Bytes moved per joint as the stand-in is made: some 3 KB, each part's small records growing
    // a few times. Grown a joint at a time, the joint records moved 53 KB per joint at 800 joints,
    // and per joint that rises with the joints.
    constexpr int64_t kMovedPerJoint = 8192;
    for (const int16_t joints : {int16_t{800}, SKJ_JOINT_COUNT_MAX}) {
        SCOPED_TRACE(joints);
        const int32_t copy = wide_keys_reopen(joints);
        ASSERT_NE(copy, DC_NO_DOCUMENT);
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(copy, 1);
        const int64_t moved = hm_bytes_moved_f();
        DT_DATA_HNDL stand_in = ky_key_frame_skeleton_get_f(dancer);
        ASSERT_TRUE(stand_in);
        // Drawn first, it makes its quick-draw cache, an entry a joint.
        SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(stand_in);
        EXPECT_LE((hm_bytes_moved_f() - moved) / joints, kMovedPerJoint);
        EXPECT_EQ(dt_data_element_count_get_f(cache), joints);
        EXPECT_FALSE(em_error_occurred_f());
        ASSERT_EQ(skj_joint_count_get_f(stand_in), joints);
        EXPECT_EQ(ky_key_frame_joint_count_get_f(dancer), joints);
        char name[SKJ_JOINT_NAME_SIZE] = {};
        skj_joint_name_get_e(stand_in, joints - 1, name);
        EXPECT_EQ(std::string(name), "Joint " + std::to_string(joints - 1));
        EXPECT_EQ(skj_first_child_get_f(stand_in, 0), joints - 1) << "the newest child first";
        EXPECT_TRUE(skj_joint_object_3d_get_f(stand_in, joints - 1));
        dc_document_dispose_f(copy, false);
    }
}

// Body keys laid out for more joints than a figure can hold fit no figure, and no stand-in can
// be made for them: that dancer is refused as damaged, and the others open with their figures.
TEST_F(DanceDocument, ADancerWhoseKeysClaimMoreJointsThanAFigureHoldsIsRefusedAlone) {
    // 66,336 once read as 800 joints, and the stand-in of 800 took minutes to finish.
    for (const auto& [joints, written] : {std::pair{SKJ_JOINT_COUNT_MAX + 1, "32,768"}, std::pair{66336, "66,336"}}) {
        SCOPED_TRACE(joints);
        const int32_t copy = wide_keys_reopen(joints);
        ASSERT_NE(copy, DC_NO_DOCUMENT);
        DT_DATA_HNDL damaged = dn_dancer_hndl_indexed_get_f(copy, 1);
        EXPECT_FALSE(ky_key_frame_skeleton_get_f(damaged));
        char message[EM_MESSAGE_LENGTH + 1] = {}, name[DR_DANCER_NAME_SIZE] = {};
        em_error_message_get(message, sizeof message);
        dr_dancer_name_get(damaged, name);
        ASSERT_TRUE(name[0]);
        EXPECT_NE(std::string(message).find(name), std::string::npos) << message;
        EXPECT_NE(std::string(message).find(std::string(written) + " joints"), std::string::npos) << message;
        EXPECT_NE(std::string(message).find("(32,767)"), std::string::npos) << "numbers written one way: " << message;
        em_error_reset();
        EXPECT_EQ(ky_key_frame_joint_count_get_f(damaged), SKJ_JOINT_COUNT_MAX);
        EXPECT_EQ(dt_data_element_size_get_f(dt_data_field_hndl_get_f(damaged, DT_DATA_KIND_KEY_BODY_ANGLES)),
                  KY_ELEMENT_HEADER_SIZE + 8 * joints)
            << "its keys are kept as they were";
        // Opened for the user, an alert tells of it and the dance's windows open.
        std::vector<std::string> told;
        EXPECT_TRUE(windows_open(copy, &told));
        EXPECT_EQ(told, std::vector<std::string>{message});
        EXPECT_FALSE(em_error_occurred_f());
        dc_document_dispose_f(copy, false);
    }
}

// Keys no figure fits but a stand-in can hold: opened for the user, the alert names that dancer
// as it names one left without a figure, once; the others, on their figures, are not named.
TEST_F(DanceDocument, ADancerGivenAStandInIsToldOfWhenTheDanceOpens) {
    for (const auto& [joints, written] : {std::pair{40, "40"}, std::pair{20000, "20,000"}}) {
        SCOPED_TRACE(joints);
        const int32_t copy = wide_keys_reopen(joints);
        ASSERT_NE(copy, DC_NO_DOCUMENT);
        std::vector<std::string> told;
        EXPECT_TRUE(windows_open(copy, &told));
        EXPECT_FALSE(em_error_occurred_f());
        DT_DATA_HNDL damaged = dn_dancer_hndl_indexed_get_f(copy, 1);
        char name[DR_DANCER_NAME_SIZE] = {};
        dr_dancer_name_get(damaged, name);
        ASSERT_TRUE(name[0]);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(std::string("\xd2") + name + "\xd3"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(std::string(" ") + written + " joints"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("stand-in"), std::string::npos) << told[0];
        EXPECT_EQ(skj_joint_count_get_f(ky_key_frame_skeleton_get_f(damaged)), joints) << "on its stand-in";
        // Looked up again (as after an Undo), the stand-in is made again without a word.
        dtm_data_memory_only_field_dispose(damaged);
        EXPECT_TRUE(ky_key_frame_skeleton_get_f(damaged));
        EXPECT_FALSE(em_error_occurred_f());
        dc_document_dispose_f(copy, false);
    }
}

// Several damaged dancers in one dance are told of in one alert that names each with what became
// of it, and the others are not named; so many that the alert cannot name them all, it says how
// many more there are.
TEST_F(DanceDocument, SeveralDamagedDancersAreToldOfInOneAlert) {
    const int32_t copy = wide_keys_reopen({0, 40, 20000, SKJ_JOINT_COUNT_MAX + 1});
    ASSERT_NE(copy, DC_NO_DOCUMENT);
    std::vector<std::string> told;
    EXPECT_TRUE(windows_open(copy, &told));
    EXPECT_FALSE(em_error_occurred_f());
    ASSERT_EQ(told.size(), 1u) << "one alert for the dance";
    const std::string& alert = told[0];
    EXPECT_EQ(alert.rfind("3 dancers are damaged", 0), 0u) << alert;
    std::vector<std::string> names;
    for (int32_t d = 0; d < 4; ++d) {
        char name[DR_DANCER_NAME_SIZE] = {};
        dr_dancer_name_get(dn_dancer_hndl_indexed_get_f(copy, d), name);
        names.push_back(std::string("\xd2") + name + "\xd3");
    }
    EXPECT_EQ(alert.find(names[0]), std::string::npos) << "a sound dancer is not named: " << alert;
    for (const auto& [d, what] : {std::pair{1, " (40 joints) is on a stand-in figure"},
                                  std::pair{2, " (20,000 joints) is on a stand-in figure"},
                                  std::pair{3, " (32,768 joints, too many for any figure) has no figure"}})
        EXPECT_NE(alert.find(names[size_t(d)] + what), std::string::npos) << alert;
    EXPECT_LE(alert.size(), 255u);
    dc_document_dispose_f(copy, false);
    // Twelve cannot all be named: the alert says how many it leaves out.
    const int32_t many = wide_keys_reopen(std::vector<int32_t>(12, 40));
    ASSERT_NE(many, DC_NO_DOCUMENT);
    told.clear();
    EXPECT_TRUE(windows_open(many, &told));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("12 dancers are damaged", 0), 0u) << told[0];
    EXPECT_NE(told[0].find(" more."), std::string::npos) << told[0];
    EXPECT_LE(told[0].size(), 255u);
    dc_document_dispose_f(many, false);
}

// A figure file of the user's is only read by the dances that use it: closing the dance that
// took a dancer from it, or a dance reopened on it, leaves the file as it was.
TEST_F(DanceDocument, AFigureFileADanceUsesIsNeverWrittenByIt) {
    SK_SKELETON_HNDL own = sk_skeleton_unlinked_create_f(30);
    ASSERT_TRUE(own);
    const FM_FILE_IDENTIFIER_TYPE figure = file("Mine.zvs");
    ASSERT_FALSE(sdc_skeleton_file_save_e(own, &figure));
    sk_skeleton_hndl_dispose(own);
    const std::string path = root_ + "/Mine.zvs";
    // Dated back, so that a rewrite shows whatever the clock's grain.
    const auto saved_at = std::filesystem::last_write_time(path) - std::chrono::hours(1);
    std::filesystem::last_write_time(path, saved_at);
    const std::string bytes = bytes_of(path);
    const ino_t inode = inode_of(path);
    auto expect_untouched = [&](const char* when) {
        EXPECT_TRUE(bytes_of(path) == bytes) << when << ": " << bytes.size() << " bytes, now " << bytes_of(path).size();
        EXPECT_EQ(std::filesystem::last_write_time(path), saved_at) << when;
        EXPECT_EQ(inode_of(path), inode) << when;
    };
    int32_t made = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &made));
    ASSERT_TRUE(dn_dancer_add_from_skeleton_file_f(made, &figure));
    const FM_FILE_IDENTIFIER_TYPE dance = file("Mine Dance.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(made, &dance));
    dc_document_dispose(made);
    EXPECT_EQ(sdc_skeleton_document_find_f(), DC_NO_DOCUMENT) << "the figure's document closed with the dance";
    expect_untouched("the dance that took a dancer from it closed");
    const int32_t opened = dc_document_read_f(&dance, FM_READ_WRITE);
    ASSERT_NE(opened, DC_NO_DOCUMENT);
    EXPECT_EQ(skj_joint_count_get_f(ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(opened, 0))), 30);
    dc_document_dispose(opened);
    expect_untouched("a dance reopened on it closed");
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(DanceDocument, DamagedFilesAreRefusedWholeWithAnError) {
    dancer_add();
    for (int32_t f = 0; f < 20; ++f) body_key(dn_dancer_hndl_indexed_get_f(dance_, 0), f, 1.0f * f, 0, 0);
    FM_FILE_IDENTIFIER_TYPE good = file("Good.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &good));
    std::ifstream in(root_ + "/Good.yqa", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 400u);
    std::string garbage = bytes;
    for (size_t i = 40; i < 400; i += 7) garbage[i] = static_cast<char>(0xA5);
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"cut", bytes.substr(0, bytes.size() / 2)},
        {"header only", bytes.substr(0, 10)},
        {"scrambled", garbage},
    };
    for (const auto& c : cases) {
        std::ofstream(root_ + "/bad.yqa", std::ios::binary) << c.content;
        FM_FILE_IDENTIFIER_TYPE bad = file("bad.yqa");
        EXPECT_EQ(dc_document_read_f(&bad, FM_READ_ONLY), DC_NO_DOCUMENT) << c.name;
        EXPECT_TRUE(em_error_occurred_f()) << c.name;
        em_error_reset();
    }
}

TEST_F(DanceDocument, AFileWhoseRootIsNoDanceIsRefused) {
    DT_DATA_HNDL other = dt_data_directory_create_f(fourcc("XXXX"));
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(dance_);
    dc_document_data_hndl_set(dance_, other);
    FM_FILE_IDENTIFIER_TYPE id = file("Other.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
    dc_document_data_hndl_set(dance_, dance);
    dt_data_dispose(other);
    EXPECT_EQ(dc_document_read_f(&id, FM_READ_ONLY), DC_NO_DOCUMENT);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
}

TEST_F(DanceDocument, ADancerThatIsNoDancerDirectoryIsRefused) {
    const struct {
        const char* name;
        DT_DATA_HNDL (*make)();
    } cases[] = {
        {"plain record of the dancer kind",
         [] { return dt_data_create_without_template_f(DT_DATA_KIND_DANCER, 64, 24, DT_ELEMENT_KIND_GENERIC); }},
        {"directory of another kind", [] { return dt_data_directory_create_f(fourcc("XXXX")); }},
    };
    DT_DATA_HNDL array = dt_data_field_hndl_get_f(dc_document_data_hndl_get_f(dance_), DT_DATA_KIND_DANCERS_ARRAY);
    ASSERT_TRUE(array);
    for (const auto& c : cases) {
        DT_DATA_HNDL odd = c.make();
        ASSERT_FALSE(dt_data_element_hndl_insert_e(array, odd, -1)) << c.name;
        FM_FILE_IDENTIFIER_TYPE id = file("Odd.yqa");
        const bool saved = !dc_document_save_as_file_e(dance_, &id);
        dt_data_element_data_hndl_delete(array, odd);
        ASSERT_TRUE(saved) << c.name;
        EXPECT_EQ(dc_document_read_f(&id, FM_READ_ONLY), DC_NO_DOCUMENT) << c.name;
        EXPECT_TRUE(em_error_occurred_f()) << c.name;
        em_error_reset();
    }
}

TEST_F(DanceDocument, ADancersOwnFigureLinkingAJointUnderTwoParentsIsRefused) {
    SK_SKELETON_HNDL figure = sk_skeleton_unlinked_create_f(3);
    ASSERT_TRUE(figure);
    dancer_add(figure);
    SK_SKELETON_HNDL own = dt_data_field_hndl_get_f(dn_dancer_hndl_indexed_get_f(dance_, 0), DT_DATA_KIND_SKELETON);
    ASSERT_TRUE(own);
    auto* joints =
        reinterpret_cast<SK_JOINT_TYPE*>(dt_data_element_index_ptr_get_f(dt_data_element_hndl_get_f(own, 1), 0));
    joints[1].first_child_id = 2; // 2 is also joint 0's child
    FM_FILE_IDENTIFIER_TYPE id = file("Tangled.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
    EXPECT_EQ(dc_document_read_f(&id, FM_READ_ONLY), DC_NO_DOCUMENT);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
}

TEST_F(DanceDocument, AStageFloorOfNoCellsTooManyCellsOrATangledFloorFigureIsRefused) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(dance_);
    FM_FILE_IDENTIFIER_TYPE id{};
    for (int16_t cells : {int16_t(0), int16_t(-3), int16_t(SF_PATTERNS_MAX + 1), int16_t(32767)}) {
        (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->patterns_back = cells;
        id = file("Bad Cells " + std::to_string(cells) + ".yqa");
        ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
        EXPECT_EQ(dc_document_read_f(&id, FM_READ_ONLY), DC_NO_DOCUMENT) << cells;
        EXPECT_TRUE(em_error_occurred_f()) << cells;
        em_error_reset();
    }
    (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->patterns_back = SF_PATTERNS_MAX;
    id = file("Most Cells.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
    const int32_t most = dc_document_read_f(&id, FM_READ_ONLY);
    EXPECT_NE(most, DC_NO_DOCUMENT);
    if (most != DC_NO_DOCUMENT) dc_document_dispose_f(most, false);

    (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->patterns_back = 8;
    ASSERT_TRUE(sf_stage_floor_create_geometry_f(floor)); // the figure's skeleton is saved from now on
    SK_SKELETON_HNDL own = sf_stage_floor_skeleton_get_f(floor);
    auto* joints =
        reinterpret_cast<SK_JOINT_TYPE*>(dt_data_element_index_ptr_get_f(dt_data_element_hndl_get_f(own, 1), 0));
    joints[1].first_child_id = 2; // 2 is also joint 0's child
    id = file("Tangled Floor.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
    EXPECT_EQ(dc_document_read_f(&id, FM_READ_ONLY), DC_NO_DOCUMENT);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
}

TEST_F(DanceDocument, ADancerWhoseFigureHasGeomsOutsideTheirPointsIsRefused) {
    SK_SKELETON_HNDL figure = sk_skeleton_unlinked_create_f(3);
    DT_DATA_HNDL dancer = dancer_add(figure);
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(dr_dancer_skeleton_get_f(dancer), 1);
    ASSERT_TRUE(part);
    ASSERT_GT(o3_object_geom_count_get_f(part), 1);
    o3_object_geom_set(part, 1, o3_object_points_count_get_f(part) + 1, O3_GEOM_KIND_POLYGON);
    FM_FILE_IDENTIFIER_TYPE id = file("Bad Geoms.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
    EXPECT_EQ(dc_document_read_f(&id, FM_READ_ONLY), DC_NO_DOCUMENT);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
}

TEST_F(DanceDocument, AFloorNeverSetOpensWithANewDancesFloorAndKeepsItsFigure) {
    // Earlier builds saved a new dance's floor with every field zero.
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(dance_);
    ASSERT_TRUE(sf_stage_floor_add_texture_f(floor, jot_joint_texture_create_f()));
    const SF_STAGE_FLOOR_TYPE_STRUCT defaults = **floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    constexpr size_t from = offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, stage_width);
    std::memset(*floor.as<char>() + from, 0, SF_STAGE_FLOOR_SIZE - from);
    const int32_t copy = save_and_reopen();
    ASSERT_NE(copy, DC_NO_DOCUMENT);
    ASSERT_FALSE(em_error_occurred_f());
    DT_DATA_HNDL read = dn_dance_stage_floor_get_f(copy);
    EXPECT_EQ(std::memcmp(*read.as<char>() + from, reinterpret_cast<const char*>(&defaults) + from,
                          SF_STAGE_FLOOR_SIZE - from),
              0);
    EXPECT_TRUE(jot_joint_texture_get_f(sf_stage_floor_group_hndl_get_f(read))) << "the figure and its texture stay";
    dc_document_dispose_f(copy, false);
}

TEST_F(DanceDocument, AFloorWhoseElementsAreNotItsFiguresHandlesIsRefused) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(dance_);
    struct Case {
        int32_t element_size, count;
        const char* name;
    };
    // Elements of no size in a huge count (the reader's refusal), and three 2-byte elements.
    for (const Case& c : {Case{0, 0x40000000, "Huge Zero-Size Floor.yqa"}, Case{2, 3, "Short Elements Floor.yqa"}}) {
        ASSERT_FALSE(dt_data_element_count_set_e(floor, 0));
        (*floor)->element_kind = DT_ELEMENT_KIND_GENERIC;
        dt_data_element_size_set(floor, c.element_size);
        if (c.element_size) {
            ASSERT_FALSE(dt_data_element_count_set_e(floor, c.count));
        } else {
            (*floor)->element_count = c.count; // no bytes: the record's size still agrees
        }
        FM_FILE_IDENTIFIER_TYPE id = file(c.name);
        ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
        EXPECT_EQ(dc_document_read_f(&id, FM_READ_ONLY), DC_NO_DOCUMENT) << c.name;
        EXPECT_TRUE(em_error_occurred_f()) << c.name;
        em_error_reset();
    }
    (*floor)->element_count = 0;
}

TEST_F(DanceDocument, TheFloorFigureIsSavedWithoutItsSkeletonWhichComesBackWithTheTextures) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(dance_);
    ASSERT_TRUE(sf_stage_floor_add_texture_f(floor, jot_joint_texture_create_f()));
    const int32_t copy = save_and_reopen();
    ASSERT_FALSE(em_error_occurred_f());
    DT_DATA_HNDL read_floor = dn_dance_stage_floor_get_f(copy);
    DT_DATA_HNDL figure = dt_data_element_hndl_find_f(read_floor, DT_DATA_KIND_DANCER, SF_FLOOR_FIGURE_ID);
    ASSERT_TRUE(figure);
    EXPECT_FALSE(dt_data_field_hndl_get_f(figure, DT_DATA_KIND_SKELETON)) << "memory-only";
    EXPECT_EQ(sf_stage_floor_figure_get_or_create_f(read_floor), figure);
    EXPECT_EQ(skj_joint_count_get_f(sf_stage_floor_skeleton_get_f(read_floor)), 4);
    EXPECT_TRUE(jot_joint_texture_get_f(sf_stage_floor_group_hndl_get_f(read_floor)));
    dc_document_dispose_f(copy, false);
}

TEST_F(DanceDocument, SkeletonFilesOfADanceAreWrittenThroughTheDanceModel) {
    dr_dancer_name_set(dancer_add(), "Ann");
    dr_dancer_name_set(dancer_add(), "Bob");
    FM_FILE_IDENTIFIER_TYPE id = file("Cast.zvs");
    ASSERT_FALSE(sdc_dance_skeleton_files_save_e(dance_, &id));
    EXPECT_TRUE(std::filesystem::exists(root_ + "/Cast Ann.zvs"));
    EXPECT_TRUE(std::filesystem::exists(root_ + "/Cast Bob.zvs"));
}

TEST_F(DanceDocument, WindowTitles) {
    DT_DATA_HNDL dancer = dancer_add();
    dr_dancer_name_set(dancer, "Ann");
    static DT_DATA_HNDL selection;
    selection = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(selection, 0, 0, 5));
    DND_DANCE_DOCUMENT_HOOKS h{};
    h.window_kind_name_get = [](int16_t kind, char* out) {
        st_str_copy_f(out, kind == 1 ? "Figure" : kind == 2 ? "Stage" : kind == 42 ? "Notes" : "Camera", 256);
    };
    h.window_number_get_f = [](int32_t window) { return static_cast<int16_t>(window); };
    h.window_number_highest_get_f = [](int32_t, int16_t) -> int16_t { return 2; };
    h.window_selection_get_f = [](int32_t) { return selection; };
    h.renderer_name_get_f = [](int32_t, char* out) {
        st_str_copy_f(out, "GL", 256);
        return true;
    };
    dnd_dance_document_hooks.install(h);
    const struct {
        int16_t kind;
        int32_t window;
        const char* title;
    } cases[] = {
        {VW_WINDOW_KIND_STAGE, 2, "Dance:Stage:2"},
        {VW_WINDOW_KIND_FIGURE_EDITOR, 2, "Dance:Ann:Figure"},
        {VW_WINDOW_KIND_CAMERA, 1, "Dance:GL:1"},
        {9, 2, "Dance:2"},
        {42, 1, "Dance:Notes:1"}, // a kind past the stored ones, by its name string
    };
    for (const auto& c : cases) {
        char title[256];
        std::memset(title, 0xde, sizeof title);
        dn_dance_window_title_get(dance_, c.window, c.kind, "Dance", title);
        EXPECT_STREQ(title, c.title) << c.kind;
    }
    dn_dance_selection_dispose(selection);
}

TEST_F(DanceDocument, TheSavedFileGetsItsPreviewOnceItStandsInItsPlace) {
    static std::vector<std::string> previews;
    static std::string folder;
    previews.clear();
    folder = root_;
    DND_DANCE_DOCUMENT_HOOKS h{};
    h.animate_window_find_f = [](int32_t) { return 5; };
    h.file_preview_add = [](int32_t window, const FM_FILE_IDENTIFIER_TYPE* file) {
        char name[256];
        fmi_file_identifier_name_get_f(file, name, sizeof name);
        const bool in_place = std::filesystem::exists(folder + "/" + name);
        previews.push_back(std::to_string(window) + " " + name + (in_place ? " in place" : " missing"));
        // Nothing of the save is left beside it.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind(HF_TEMPORARY_PREFIX, 0) == 0) previews.push_back("temporary");
    };
    dnd_dance_document_hooks.install(h);
    FM_FILE_IDENTIFIER_TYPE id = file("Walk.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &id));
    EXPECT_EQ(previews, std::vector<std::string>{"5 Walk.yqa in place"});
    h = {};
    h.animate_window_find_f = [](int32_t) { return -1; };
    dnd_dance_document_hooks.install(h);
    ASSERT_FALSE(dc_document_save_e(dance_));
    EXPECT_EQ(previews.size(), 1u) << "no stage or camera window: no preview";
}

TEST_F(DanceDocument, OpeningWindowsMakesATimelineBehindATimelineElseAStageAndHonoursADeclinedWarning) {
    static int16_t made = -1;
    DND_DANCE_DOCUMENT_HOOKS h{};
    h.window_create_f = [](int32_t, int16_t kind, const char*, const int16_t*) -> int32_t {
        made = kind;
        return 3;
    };
    h.window_kind_get_f = [](int32_t window) -> int16_t { return window == 8 ? VW_WINDOW_KIND_TIMELINE : -1; };
    dnd_dance_document_hooks.install(h);
    EXPECT_TRUE(dn_dance_function_windows_open_f(dance_));
    EXPECT_EQ(made, VW_WINDOW_KIND_STAGE);
    VWH_WINDOW_REGISTRY_HOOKS w{};
    w.find_layer_f = [](int32_t document, int16_t, int32_t after, uint8_t, int16_t) -> int32_t {
        return document == -1 && after == -2 ? 8 : -1;
    };
    vwh_window_registry_hooks.install(w);
    EXPECT_TRUE(dn_dance_function_windows_open_f(dance_));
    EXPECT_EQ(made, VW_WINDOW_KIND_TIMELINE);

    // A file that warns it was made for a newer program, and a user who declines.
    VR_VERSION_TYPE_STRUCT newer = {99, 0, 0, 0};
    ASSERT_TRUE(
        dtvr_data_version_add_f(dc_document_data_hndl_get_f(dance_), DND_VERSION_ID_OLDEST_READER, &newer, "x"));
    h = {};
    h.continue_alert_f = [](const char*) { return false; };
    dnd_dance_document_hooks.install(h);
    made = -1;
    EXPECT_FALSE(dn_dance_function_windows_open_f(dance_));
    EXPECT_EQ(made, -1);
    ASSERT_TRUE(em_error_occurred_f());
    em_error_reset();
}

} // namespace
