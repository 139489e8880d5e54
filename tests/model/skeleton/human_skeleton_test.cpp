/*
 * Checks how the human figure is found, loaded and shared, using files the fixture lays out in a
 * built-in folder and a user's folder. The loading cases install those files, ask for the figure,
 * then inspect the open documents, the error state and the files left on disk. The first request
 * also copies or makes the user's joint-map file and keeps it open as a document, whose joint-map
 * lists the figure shares. Open documents and errors outlive a call, so cases that load repeatedly
 * clear them between rounds. The other cases cover file names, colour tables and finding a file by
 * its hierarchy.
 */
#include "skeleton/human_skeleton.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/platform_services.h"
#include "dance/dance_document.h"
#include "dt_data/dt_data_traverse.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/skeleton_compare.h"

namespace {

class HumanSkeleton : public FigureFilesFixture {};

// Counts the open documents of one kind by handing each document found back to the search as the
// place to go on from, until the answer is DC_NO_DOCUMENT.
int32_t open_skeleton_documents(int16_t kind) {
    int32_t n = 0;
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, kind); d != DC_NO_DOCUMENT; d = dc_document_find_f(d, kind))
        ++n;
    return n;
}

TEST_F(HumanSkeleton, LoadsTheBuiltInHumanAndWritesTheJointMapFileOnFirstUnification) {
    // The argument names the file to leave out of the built-in folder. Without a shipped joint-map
    // file there is nothing to copy, so the map has to be made from the figure itself.
    built_in_install("Joint Maps.zvi");
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    ASSERT_TRUE(human);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(hms_human_skeleton_check_f(human));
    EXPECT_EQ(skj_joint_count_get_f(human), HMS_JOINT_COUNT);

    // The joint-map file: written with its type into the user's folder, never into the
    // program's own, and held open as a kind-7 document without geometry.
    EXPECT_FALSE(std::filesystem::exists(built_in_ + "/Joint Maps.zvi"));
    ASSERT_TRUE(std::filesystem::exists(user_joint_maps()));
    FM_FILE_IDENTIFIER_TYPE maps;
    ASSERT_TRUE(hms_human_skeleton_joint_map_file_get_f(&maps));
    int32_t type = 0, creator = 0;
    EXPECT_FALSE(fm_file_type_and_creator_get_e(&maps, &type, &creator));
    EXPECT_EQ(type, fourcc("ZVI "));
    EXPECT_EQ(creator, fourcc("QRVT"));
    // Finding the document by its file shows that the map is open and not merely written to disk.
    int32_t document = dc_document_find_by_file_idenitier_f(&maps);
    ASSERT_NE(document, DC_NO_DOCUMENT);
    EXPECT_EQ(dc_document_kind_get_f(document), DC_KIND_GENERIC);
    SK_SKELETON_HNDL copy = dc_document_data_hndl_get_f(document);
    ASSERT_TRUE(copy);
    // The search result is a list of its own that the caller disposes of. A count of 0 means the
    // copy carries no such data, while the hierarchy check below shows that its joints still match
    // the figure's.
    DT_DATA_HNDL geometry = dts_data_search_f(copy, fourcc("O3UP"), 0);
    EXPECT_EQ(dt_data_element_count_get_f(geometry), 0);
    dt_data_dispose(geometry);
    EXPECT_TRUE(skc_skeletons_heiarchy_equal_f(copy, human));

    // The human skeleton's lists are the joint-map document's.
    for (int32_t id : {JTM_SKELETON_ID_DEST, JTM_SKELETON_ID_SOURCE})
        EXPECT_EQ(dt_data_element_hndl_find_f(human, SJM_DATA_KIND_JOINTS_MAPS_LIST, id),
                  dt_data_element_hndl_find_f(copy, SJM_DATA_KIND_JOINTS_MAPS_LIST, id));

    // Asked again, the open document answers without another unification.
    auto written = std::filesystem::last_write_time(user_joint_maps());
    // The handles are compared, not the contents: a second load would give another skeleton and
    // raise the document counts below above 1. An unchanged write time shows that the map was not
    // saved again either.
    EXPECT_EQ(hms_human_skeleton_get_f(), human);
    EXPECT_EQ(open_skeleton_documents(DC_KIND_GENERIC), 1);
    EXPECT_EQ(open_skeleton_documents(DC_KIND_SKELETON), 1);
    EXPECT_EQ(std::filesystem::last_write_time(user_joint_maps()), written);
}

TEST_F(HumanSkeleton, TheUsersJointMapFileStartsAsACopyOfTheBuiltInOne) {
    built_in_install();
    const std::string shipped = built_in_ + "/Joint Maps.zvi";
    // Taken before the first request, so the final comparison covers both the copying of the
    // shipped file and the later save.
    const auto shipped_time = std::filesystem::last_write_time(shipped);
    ASSERT_TRUE(hms_human_skeleton_get_f());
    EXPECT_FALSE(em_error_occurred_f());
    ASSERT_TRUE(std::filesystem::exists(user_joint_maps()));
    // Only the sizes are compared here, which is enough to tell a copy from a map newly made or
    // left empty in most cases.
    EXPECT_EQ(std::filesystem::file_size(user_joint_maps()), std::filesystem::file_size(shipped));

    // Saving the joint maps writes the user's file; the shipped one stays as it was.
    FM_FILE_IDENTIFIER_TYPE maps;
    ASSERT_TRUE(hms_human_skeleton_joint_map_file_get_f(&maps));
    const int32_t document = dc_document_find_by_file_idenitier_f(&maps);
    ASSERT_NE(document, DC_NO_DOCUMENT);
    EXPECT_FALSE(dc_document_save_e(document));
    EXPECT_EQ(std::filesystem::last_write_time(shipped), shipped_time);
}

// Reads the file in binary mode so that no byte is translated. A file that cannot be opened gives
// an empty string, so comparing with non-empty expected bytes also fails when the file is missing.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A joint-map file that does not read is kept aside, the user told, and a new one made from the
// human skeleton, which stays whole: the first half of a dance file once had its failed read
// close the human figure's document, just loaded, before it was copied.
TEST_F(HumanSkeleton, ADamagedJointMapFileIsKeptAsideAndTheUserTold) {
    // One of the damaged inputs is a dance file cut short, so the dance document kind is set up
    // before anything is read.
    dnd_dance_document_initialize();
    static constexpr char cut[] = "\0\0\0\7\0\0\0\0\0\1 the user's joint maps, cut short";
    // The array begins with zero bytes, so its length is passed explicitly; built from the pointer
    // alone the string would be empty. The subtracted 1 drops the terminating zero of the literal.
    const std::string damaged[] = {std::string(cut, sizeof cut - 1),
                                   file_bytes(std::string(ZV_TEST_DATA_DIR) + "/skeleton/dance_cut_short.zvi")};
    for (const std::string& bytes : damaged) {
        built_in_install();
        // The stream below does not create folders. Without this step the damaged file would
        // silently not be written and the round would test a missing file instead.
        std::filesystem::create_directories(std::filesystem::path(user_joint_maps()).parent_path());
        std::ofstream(user_joint_maps(), std::ios::binary) << bytes;
        // Static storage lets the lambda below write to the string without capturing it. It also
        // keeps its text from one round to the next, hence the clear.
        static std::string told;
        told.clear();
        PS_PLATFORM_SERVICES services{};
        services.alert_error_message = [](const char* text) { told = text; };
        ps_platform_services.install(services);
        SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
        // The services are taken out before the first assertion, because a failed ASSERT leaves
        // the test at once and would otherwise leave the replacement alert installed for later
        // tests.
        ps_platform_services.reset();
        ASSERT_TRUE(human);
        EXPECT_FALSE(em_error_occurred_f());
        EXPECT_TRUE(hms_human_skeleton_check_f(human));
        EXPECT_EQ(skj_joint_count_get_f(human), HMS_JOINT_COUNT);
        const std::string kept = std::filesystem::path(user_joint_maps()).parent_path() / "Joint Maps (damaged).zvi";
        // The whole content is compared: the user's damaged file must survive byte for byte under
        // its new name.
        EXPECT_EQ(file_bytes(kept), bytes);
        EXPECT_NE(told.find("Joint Maps (damaged).zvi"), std::string::npos) << told;
        FM_FILE_IDENTIFIER_TYPE maps;
        ASSERT_TRUE(hms_human_skeleton_joint_map_file_get_f(&maps));
        EXPECT_EQ(dc_file_document_kind_get_f(&maps), DC_KIND_GENERIC) << "made again from the skeleton";
        const int32_t document = dc_document_find_by_file_idenitier_f(&maps);
        ASSERT_NE(document, DC_NO_DOCUMENT);
        EXPECT_EQ(dt_data_element_hndl_find_f(human, SJM_DATA_KIND_JOINTS_MAPS_LIST, JTM_SKELETON_ID_DEST),
                  dt_data_element_hndl_find_f(dc_document_data_hndl_get_f(document), SJM_DATA_KIND_JOINTS_MAPS_LIST,
                                              JTM_SKELETON_ID_DEST));
        // The next round must read the files again, and a document still open would answer without
        // doing so. Each slot is disposed of repeatedly until its handle is gone, since one call
        // is not taken to be enough.
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            while (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        // Both folders go as well, so that the second round does not meet the rebuilt map or the
        // kept copy of the first.
        std::filesystem::remove_all(std::filesystem::path(user_joint_maps()).parent_path());
        std::filesystem::remove_all(built_in_);
    }
}

TEST_F(HumanSkeleton, FallsBackToTheFemaleFigure) {
    built_in_install("Human.zvs");
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    ASSERT_TRUE(human);
    EXPECT_FALSE(em_error_occurred_f());
    FM_FILE_IDENTIFIER_TYPE female = built_in_file("Female.zvs");
    // The figure returned must be the very skeleton that the female file's document holds, so the
    // handles are compared rather than the joints.
    EXPECT_EQ(sdc_skeleton_document_skeleton_get_f(dc_document_find_by_file_idenitier_f(&female)), human);
}

// Memory that runs out while the human figure is read leaves no human skeleton and the memory
// error: the female figure once stood in for it, and dancers took it for a figure of their own.
TEST_F(HumanSkeleton, MemoryRunningOutNeverGivesAnotherFigure) {
    built_in_install();
    int32_t failures = 0;
    // Each round sets the failure at a different allocation, 1 to 399, so loading is broken off at
    // many different steps. In a round where the figure still comes back, it has to pass the human
    // check; a substitute figure would not do.
    for (int32_t fail_at = 1; fail_at < 400; ++fail_at) {
        hm_allocation_fail_after(fail_at);
        SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
        // Passing 0 switches the failure off before the checks and the clean-up, whose own
        // allocations must succeed.
        hm_allocation_fail_after(0);
        if (human) {
            EXPECT_TRUE(hms_human_skeleton_check_f(human)) << "allocation " << fail_at;
        } else {
            ++failures;
            EXPECT_TRUE(mm_memory_error_first_f()) << "allocation " << fail_at;
        }
        // Both the error and the open documents would carry over: an old memory error would
        // satisfy the next round's check, and an open figure would be returned without any
        // loading.
        em_error_reset();
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            while (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
    }
    // Guards against a loop in which no failure was ever met, where the memory-error check would
    // not have run at all.
    EXPECT_GT(failures, 0);
}

TEST_F(HumanSkeleton, WithoutTheBuiltInFolderReportsTheMissingFigure) {
    // Nothing is installed in this case, so neither the human figure nor the female one can be
    // found, yet just one error may be recorded.
    EXPECT_FALSE(hms_human_skeleton_get_f());
    ASSERT_EQ(em_error_count_get_f(), 1);
    char message[256], folder[256], expected[256];
    em_error_message_get(message, sizeof message);
    st_string_get_f(folder, HMS_STRING_FOLDER);
    st_string_get_f(expected, HMS_STRING_NOT_FOUND);
    EXPECT_TRUE(std::strstr(message, folder)) << message;
    // Only the first ten characters are compared with the stored text, while the folder's name may
    // stand anywhere in the message.
    EXPECT_EQ(std::strncmp(message, expected, 10), 0) << message;
}

TEST_F(HumanSkeleton, FileNamesGetTheSkeletonExtensionAndStayInTheFolder) {
    // A name without a dot gains the extension, while "Figure.obj" keeps its own. Slashes and
    // control characters become underscores, so "../../etc/passwd" turns into a single file name
    // that cannot climb out of the folder; ".." alone becomes "_.zvs". The literal with \x01 is
    // split in two because a following "b" would be read as part of the hexadecimal number.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Figure", "Figure.zvs"},
        {"Figure.obj", "Figure.obj"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"..", "_.zvs"},
        {"a\x01"
         "b",
         "a_b.zvs"},
    };
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    std::filesystem::create_directories(built_in_);
    ASSERT_TRUE(hms_human_skeleton_directory_get_f(&folder));
    for (const Case& c : cases) {
        FM_FILE_IDENTIFIER_TYPE file;
        ASSERT_TRUE(hms_human_skeleton_file_identifier_get_given_name_f(&file, c.name));
        EXPECT_STREQ(file.name, c.expected);
        const int32_t in_folder = file.directory_id, expected_folder = folder.directory_id;
        EXPECT_EQ(in_folder, expected_folder);
        char name[256];
        EXPECT_TRUE(hms_human_skeleton_name_get_from_file_id_f(&file, name));
    }
}

TEST_F(HumanSkeleton, ModelCreatorDecidesAndColoursFollowTheJoints) {
    SK_SKELETON_HNDL a = sk_skeleton_hndl_create_f(), b = sk_skeleton_hndl_create_f();
    // One skeleton gets a single joint and the other none, so neither resembles the human figure.
    // Only the model creator can make the checks below succeed.
    skj_joint_create_f(a);
    sk_skeleton_model_creator_set(a, SK_MODEL_CREATOR_HUMAN);
    sk_skeleton_model_creator_set(b, SK_MODEL_CREATOR_HUMAN);
    EXPECT_TRUE(hms_human_skeleton_check_f(a));
    EXPECT_EQ(skc_skeleton_compare_f(a, b), 0); // both human, whatever their joints

    // The shirt colour lengthens a table of 20 entries to 36, the new entries in that colour.
    const gm_color_type grey{1000, 1000, 1000, 0}, red{50000, 0, 0, 0};
    // Colour entries are addressed by joint number alone: this skeleton has one joint and still
    // takes 20 entries.
    for (int16_t j = 0; j < 20; ++j) skl_skeleton_joint_color_set(a, j, &grey);
    DT_DATA_HNDL table = skj_skeleton_joints_color_table_get_f(a);
    hms_human_skeleton_color_shirt_set(a, table, &red);
    ASSERT_EQ(dt_data_element_count_get_f(table), 36);
    gm_color_type c{};
    // Below the old end of the table only some joints change: 0, 8 and 12 stay grey, while 9 and
    // 19 take the shirt colour. Joint 35 is the last entry of the lengthened table, hence 36
    // entries.
    for (int16_t j : {0, 8, 12}) {
        skj_joint_color_table_entry_get(a, j, table, &c);
        EXPECT_EQ(c.red, 1000) << j;
    }
    for (int16_t j : {9, 19, 27, 35}) {
        skj_joint_color_table_entry_get(a, j, table, &c);
        EXPECT_EQ(c.red, 50000) << j;
    }
    hms_human_skeleton_color_shirt_set(a, nullptr, &red); // nothing

    hms_human_skeleton_default_color_set(b);
    DT_DATA_HNDL defaults = skj_skeleton_joints_color_table_get_f(b);
    // The default colours go by fixed joint numbers, so they can be set on a skeleton that has no
    // joints. Joints 0 and 41 share one colour and 10 and 35 another, 39 has its own, and 1 and 18
    // share the last.
    struct Expected {
        int16_t joint;
        uint16_t red, green, blue;
    } expected[] = {{0, 0, 0, 48000},          {41, 0, 0, 48000},        {10, 0, 38000, 0},        {35, 0, 38000, 0},
                    {39, 28000, 15000, 15000}, {1, 60000, 50000, 40000}, {18, 60000, 50000, 40000}};
    for (const Expected& e : expected) {
        ASSERT_TRUE(skj_joint_color_table_entry_get(b, e.joint, defaults, &c));
        EXPECT_EQ(c.red, e.red) << e.joint;
        EXPECT_EQ(c.green, e.green) << e.joint;
        EXPECT_EQ(c.blue, e.blue) << e.joint;
    }
    sk_skeleton_hndl_dispose(a);
    sk_skeleton_hndl_dispose(b);
}

TEST_F(HumanSkeleton, FileSearchFindsTheSkeletonFileWithTheHierarchy) {
    built_in_install();
    SK_SKELETON_HNDL human = hms_human_skeleton_get_by_name_f("Human");
    ASSERT_TRUE(human);
    FM_FILE_IDENTIFIER_TYPE found;
    ASSERT_TRUE(hms_human_skeleton_file_search_f(human, &found));
    EXPECT_TRUE(hms_human_skeleton_file_check_f(&found));
    EXPECT_TRUE(hms_human_skeleton_file_skeleton_match_f(human, &found));
    SK_SKELETON_HNDL other = sk_skeleton_hndl_create_f();
    // A skeleton without joints matches no file in the folder. Neither this miss nor the unknown
    // name below may leave an error behind, which the check after them confirms.
    EXPECT_FALSE(hms_human_skeleton_file_search_f(other, &found));
    EXPECT_FALSE(hms_human_skeleton_get_by_name_f("Nobody"));
    EXPECT_FALSE(em_error_occurred_f());
    sk_skeleton_hndl_dispose(other);
}

} // namespace
