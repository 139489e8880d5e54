/*
 * Takes skeletons through their files: a small figure is built in memory, saved, disposed of and
 * opened again, and what came back is compared with what went in. Other tests damage the skeleton
 * or the file's bytes first and expect the reading to refuse it, with an error raised and no
 * document left open. The error state and the open documents outlast a single call, so tests reset
 * the one and search the other between steps. The dance saves get their dancers through installed
 * services, which here read a dance held in one global pointer.
 */
#include "skeleton/skeleton_file.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "skeleton/figure_files_fixture.h"
#include "skeleton/skeleton_fixture.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_internal.h"

namespace {

// small_skeleton hands its result to the caller, who disposes of it; saved_and_opened takes its
// argument over and disposes of it, so what it returns can come only from the file.
class SkeletonFile : public FigureFilesFixture {
protected:
    // Three joints in a row with 2.14 offsets, float offsets that disagree, a nested copy.
    SK_SKELETON_HNDL small_skeleton(int16_t version) {
        SK_SKELETON_HNDL s = sk_skeleton_hndl_create_f();
        // In these units 16384 stands for 1.0, so joint 1 sits at (0.5, -0.25, 2/16384) from joint
        // 0.
        const UN_COORD3 units[3] = {{0, 16384, 0}, {8192, -4096, 2}, {0, 0, -16384}};
        for (int16_t j = 0; j < 3; ++j) {
            skj_joint_create_f(s);
            // Using j - 1 makes a chain and gives joint 0 the parent -1, which is none.
            skj_joint_parent_set_e(s, j, static_cast<int16_t>(j - 1));
            skj_joint_offset_units_set_e(s, j, &units[j]);
            // Values that no unit offset here yields: 9 after loading means the floats were kept,
            // anything else that they were rebuilt.
            const coord3 stale{9, 9, 9};
            skj_joint_offset_set_e(s, j, &stale);
        }
        sk_skeleton_root_joint_set(s, 0);
        SK_SKELETON_INFO_TYPE* info = sk_info_get_f(s);
        info->version = version;
        info->reset_height = 1.25f;
        SK_SKELETON_HNDL nested = dt_data_element_insert_duplicate_e(s, s, -1);
        dt_data_id_set(nested, fourcc("TEST"));
        return s;
    }
    FM_FILE_IDENTIFIER_TYPE file(const char* name) {
        FM_FILE_IDENTIFIER_TYPE f;
        std::filesystem::create_directories(built_in_);
        hms_human_skeleton_file_identifier_get_given_name_f(&f, name);
        return f;
    }
    SK_SKELETON_HNDL saved_and_opened(SK_SKELETON_HNDL s, const char* name) {
        FM_FILE_IDENTIFIER_TYPE f = file(name);
        EXPECT_FALSE(sdc_skeleton_file_save_e(s, &f));
        sk_skeleton_hndl_dispose(s);
        int32_t type = 0, creator = 0;
        fm_file_type_and_creator_get_e(&f, &type, &creator);
        EXPECT_EQ(type, SDC_FILE_TYPE);
        return sdc_skeleton_get_by_file_identifier_f(&f);
    }
};

TEST_F(SkeletonFile, AVersion1FileIsRebuiltFromItsUnitOffsetsAndEndsAtVersion3) {
    SK_SKELETON_HNDL s = saved_and_opened(small_skeleton(1), "Old");
    ASSERT_TRUE(s);
    const SK_SKELETON_INFO_TYPE* info = sk_info_get_f(s);
    EXPECT_EQ(info->version, 3);
    EXPECT_EQ(info->max_height, 2.4610744f);
    EXPECT_EQ(info->max_width, 2.4610744f);
    EXPECT_EQ(info->reset_width, 1.7272727f);
    EXPECT_EQ(info->reset_depth, 1.7272727f);
    // The height set before saving survives, though the rebuild fills in the width and depth
    // beside it.
    EXPECT_EQ(info->reset_height, 1.25f);
    coord3 o;
    skj_joint_offset_get_e(s, 1, &o);
    // 8192 / 16384 = 0.5 and -4096 / 16384 = -0.25; the stored 9s are gone.
    expect_coord(o, 0.5f, -0.25f, 2.0f / 16384);
    skj_joint_offset_get_e(s, 2, &o);
    expect_coord(o, 0, 0, -1);
    gm_color_type c{};
    ASSERT_TRUE(skj_joint_color_table_entry_get(s, 0, skj_skeleton_joints_color_table_get_f(s), &c));
    EXPECT_EQ(c.blue, 48000);
    EXPECT_FALSE(dt_data_field_hndl_get_f(s, DT_DATA_KIND_SKELETON)); // nested copy gone
    EXPECT_FALSE(dc_document_remember_resume_file_get_f(sdc_skeleton_document_find_f()));
}

TEST_F(SkeletonFile, AVersion3FileOnlyLosesItsNestedCopy) {
    SK_SKELETON_HNDL s = saved_and_opened(small_skeleton(3), "Current");
    ASSERT_TRUE(s);
    coord3 o;
    skj_joint_offset_get_e(s, 1, &o);
    // The stale 9s here and the height of 0 below show that nothing is worked out again at version
    // 3.
    expect_coord(o, 9, 9, 9);
    EXPECT_EQ(sk_info_get_f(s)->max_height, 0.0f);
    EXPECT_FALSE(skj_skeleton_joints_color_table_get_f(s));
    EXPECT_FALSE(dt_data_field_hndl_get_f(s, DT_DATA_KIND_SKELETON));
    EXPECT_EQ(skj_joint_count_get_f(s), 3);
}

TEST_F(SkeletonFile, AFileLinkingAJointUnderTwoParentsIsRefusedAsDamaged) {
    SK_SKELETON_HNDL s = small_skeleton(3);
    sk_joint_get_f(s, 1)->next_sibling_id = 2; // 2 is 1's child and its sibling too
    FM_FILE_IDENTIFIER_TYPE f = file("Tangled");
    // Saving does not refuse the tangled links; it is reading that does.
    ASSERT_FALSE(sdc_skeleton_file_save_e(s, &f));
    sk_skeleton_hndl_dispose(s);
    EXPECT_EQ(dc_document_read_f(&f, FM_READ_ONLY), DC_NO_DOCUMENT);
    EXPECT_TRUE(em_error_occurred_f());
    // Cleared so that the second way of opening has to raise its own error.
    em_error_reset();
    EXPECT_FALSE(sdc_skeleton_get_by_file_identifier_f(&f));
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(sdc_skeleton_document_find_f(), DC_NO_DOCUMENT);
}

TEST_F(SkeletonFile, AFileWithGeomsOutsideTheirPointsIsRefusedAsDamaged) {
    // A part of eight points under two geoms on joint 1; its second geom's first point is damaged.
    for (int32_t start : {-3, 2 /* before the first geom's */, 9 /* past the points */, INT32_MIN}) {
        SK_SKELETON_HNDL s = small_skeleton(3);
        O3_OBJECT_3D_HNDL part = o3_object_create_f();
        ASSERT_FALSE(o3_object_points_count_set_e(part, 8));
        // The two geoms begin at points 4 and 6 of the eight, so a start of 2 lies inside the
        // points yet breaks their ascending order.
        ASSERT_FALSE(o3_object_geom_add_e(part, 4, O3_GEOM_KIND_POLYGON));
        ASSERT_FALSE(o3_object_geom_add_e(part, 6, O3_GEOM_KIND_POLYGON));
        o3_object_geom_set(part, 1, start, O3_GEOM_KIND_POLYGON);
        skj_joint_object_3d_set_e(s, 1, part);
        ASSERT_FALSE(em_error_occurred_f());
        EXPECT_EQ(sk_skeleton_verify_e(s), -1) << start;
        const std::string name = "Bad Geoms " + std::to_string(start);
        FM_FILE_IDENTIFIER_TYPE f = file(name.c_str());
        ASSERT_FALSE(sdc_skeleton_file_save_e(s, &f));
        sk_skeleton_hndl_dispose(s);
        EXPECT_EQ(dc_document_read_f(&f, FM_READ_ONLY), DC_NO_DOCUMENT) << start;
        EXPECT_TRUE(em_error_occurred_f()) << start;
        em_error_reset();
    }
}

TEST_F(SkeletonFile, AFigureDocumentHoldingNoSkeletonIsRefusedAsDamaged) {
    int32_t document = DC_NO_DOCUMENT;
    // A generic document with other data is saved first and only its kind is changed afterwards,
    // so the file is sound except that it claims a skeleton it does not hold.
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document));
    dc_document_data_hndl_set(document, dt_data_directory_create_f(fourcc("OTHR")));
    FM_FILE_IDENTIFIER_TYPE f = file("Hollow.zvs");
    ASSERT_FALSE(dc_document_save_as_file_e(document, &f));
    dc_document_dispose_f(document, false);
    char path[1024] = {};
    ASSERT_TRUE(fm_file_identifier_path_get_f(&f, path, sizeof path));
    {
        // Opening for both reading and writing keeps the contents. The kind takes two bytes from
        // offset 2, high byte first. The block closes the stream at its end, so the change is
        // written out before the file is read.
        std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(2);
        bytes.put(0).put(static_cast<char>(DC_KIND_SKELETON)); // the header's document kind
    }
    EXPECT_EQ(dc_document_read_f(&f, FM_READ_ONLY), DC_NO_DOCUMENT);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY), DC_NO_DOCUMENT);
}

TEST_F(SkeletonFile, OnePurgeClosesEveryDocumentNobodyElseHolds) {
    FM_FILE_IDENTIFIER_TYPE names[3] = {file("A"), file("B"), file("C")};
    for (FM_FILE_IDENTIFIER_TYPE& f : names) {
        SK_SKELETON_HNDL s = small_skeleton(3);
        EXPECT_FALSE(sdc_skeleton_file_save_e(s, &f));
        sk_skeleton_hndl_dispose(s);
    }
    SK_SKELETON_HNDL held = nullptr;
    for (FM_FILE_IDENTIFIER_TYPE& f : names) held = sdc_skeleton_get_by_file_identifier_f(&f);
    ASSERT_TRUE(held);
    // This reference is what keeps the last opened document, C, from being purged; the dispose at
    // the end gives it back.
    dt_data_reference_add_f(held, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    sdc_skeleton_documents_unused_purge();
    int32_t remaining = sdc_skeleton_document_find_f();
    EXPECT_EQ(sdc_skeleton_document_skeleton_get_f(remaining), held);
    // Searching on from the remaining document finds no second one, so A and B both went in the
    // same purge.
    EXPECT_EQ(dc_document_find_f(remaining, DC_KIND_SKELETON), DC_NO_DOCUMENT);
    dt_data_dispose(held);
}

TEST_F(SkeletonFile, SearchingOpenDocumentsForALikeSkeleton) {
    FM_FILE_IDENTIFIER_TYPE f = file("Like");
    SK_SKELETON_HNDL s = small_skeleton(3);
    sdc_skeleton_file_save_e(s, &f);
    SK_SKELETON_HNDL opened = sdc_skeleton_get_by_file_identifier_f(&f);
    ASSERT_TRUE(opened);
    int32_t document = sdc_skeleton_document_find_f();

    DT_DATA_HNDL list = dsk_document_skeletons_get_f(document);
    EXPECT_EQ(dt_data_element_count_get_f(list), 1); // the nested copies are not counted
    dt_data_dispose(list);
    list = dsk_document_file_skeletons_get_f(&f);
    EXPECT_EQ(dt_data_element_count_get_f(list), 1);
    dt_data_dispose(list);

    SK_SKELETON_HNDL found = dsk_documents_skeleton_search_f(s, DC_NO_DOCUMENT, SKC_DIFFERENT);
    ASSERT_TRUE(found);
    // The result is a separate handle, not the open document's own, which is why it is disposed of
    // here.
    EXPECT_NE(found, opened);
    EXPECT_TRUE(skc_skeletons_equal_f(found, s));
    dt_data_dispose(found);
    // The only open document is the excluded one, so nothing is left to search.
    EXPECT_FALSE(dsk_documents_skeleton_search_f(s, document, SKC_DIFFERENT)); // excluded

    // Moving the last joint's unit offset makes s alike but no longer equal: a limit of 1 turns
    // the open skeleton down, a limit of 2 lets it through.
    UN_COORD3 u{1, 2, 3};
    skj_joint_offset_units_set_e(s, 2, &u);
    EXPECT_FALSE(dsk_documents_skeleton_search_f(s, DC_NO_DOCUMENT, 1)); // only equal ones qualify
    found = dsk_documents_skeleton_search_f(s, DC_NO_DOCUMENT, 2);
    EXPECT_TRUE(found);
    dt_data_dispose(found);
    SK_SKELETON_HNDL different = sk_skeleton_hndl_create_f();
    skj_joint_create_f(different);
    EXPECT_FALSE(dsk_documents_skeleton_search_f(different, DC_NO_DOCUMENT, SKC_DIFFERENT));
    sk_skeleton_hndl_dispose(different);
    sk_skeleton_hndl_dispose(s);
}

// A dance of dancers for the save operations: each dancer is its skeleton, with a name.
struct FakeDance {
    std::vector<SK_SKELETON_HNDL> skeletons;
    std::vector<std::string> names;
    DT_DATA_HNDL colours = nullptr;
};
// The services are plain functions with no state of their own, so they reach the dance through
// this pointer. It must point to a living dance whenever they are called.
FakeDance* fake_dance = nullptr;

int32_t fake_count(int32_t) { return static_cast<int32_t>(fake_dance->skeletons.size()); }
DT_DATA_HNDL fake_dancer(int32_t, int32_t i) { return fake_dance->skeletons[static_cast<size_t>(i)]; }
DT_DATA_HNDL fake_skeleton(DT_DATA_HNDL dancer) { return dancer; }
DT_DATA_HNDL fake_colours(DT_DATA_HNDL) { return fake_dance->colours; }
// A dancer is known here only by its handle, so its name is found at the same index as its
// skeleton.
void fake_name(DT_DATA_HNDL dancer, char* out) {
    for (size_t i = 0; i < fake_dance->skeletons.size(); ++i)
        if (fake_dance->skeletons[i] == dancer) std::strcpy(out, fake_dance->names[i].c_str());
}

TEST_F(SkeletonFile, ADancesSkeletonsAreSavedOneFileEachBesideTheGivenOne) {
    FakeDance dance;
    fake_dance = &dance;
    SDC_DANCE_SERVICES_TYPE services{fake_skeleton, fake_colours, nullptr, fake_count, fake_dancer, fake_name};
    sdc_dance_services.install(services);
    // The names cover three cases: one that fits is added to the file's name, the long one gives
    // way to a number, and the slash becomes an underscore.
    for (const char* name : {"A", "B with a rather long name", "x/y"}) {
        dance.skeletons.push_back(small_skeleton(3));
        dance.names.push_back(name);
    }
    FM_FILE_IDENTIFIER_TYPE figs = file("Figs");
    EXPECT_FALSE(sdc_dance_skeleton_files_save_e(0, &figs));
    for (const char* made : {"Figs A.zvs", "Figs1.zvs", "Figs x_y.zvs"})
        EXPECT_TRUE(std::filesystem::exists(built_in_ + "/" + made)) << made;
    // With several dancers the given name is only a stem; no file is written under it.
    EXPECT_FALSE(std::filesystem::exists(built_in_ + "/Figs.zvs"));

    // One dancer: the given file, with the dancer's colours over the skeleton's own.
    const gm_color_type grey{1, 2, 3, 0}, red{60000, 0, 0, 0};
    for (int16_t j = 0; j < 3; ++j) skl_skeleton_joint_color_set(dance.skeletons[0], j, &grey);
    // Copied while all joints are grey; joint 1 is then made red in the copy only, so the dancer's
    // colours and the skeleton's own can be told apart.
    dance.colours = dt_data_duplicate_f(skj_skeleton_joints_color_table_get_f(dance.skeletons[0]));
    skj_joint_color_table_entry_set(dance.skeletons[0], 1, dance.colours, &red);
    for (size_t i = 1; i < dance.skeletons.size(); ++i) sk_skeleton_hndl_dispose(dance.skeletons[i]);
    dance.skeletons.resize(1);
    EXPECT_FALSE(sdc_dance_skeleton_files_save_e(0, &figs));
    SK_SKELETON_HNDL saved = sdc_skeleton_get_by_file_identifier_f(&figs);
    ASSERT_TRUE(saved);
    gm_color_type c{};
    skj_joint_color_table_entry_get(saved, 1, skj_skeleton_joints_color_table_get_f(saved), &c);
    EXPECT_EQ(c.red, 60000);
    skj_joint_color_table_entry_get(dance.skeletons[0], 1, skj_skeleton_joints_color_table_get_f(dance.skeletons[0]),
                                    &c);
    EXPECT_EQ(c.red, 1); // the dancer's skeleton itself is untouched

    sdc_dance_services.reset();
    EXPECT_FALSE(sdc_dance_skeleton_files_save_e(0, &figs)); // no dancers: nothing
    dt_data_dispose(dance.colours);
    sk_skeleton_hndl_dispose(dance.skeletons[0]);
    // The dance ends with this test, so the pointer must not outlive it.
    fake_dance = nullptr;
}

TEST_F(SkeletonFile, FileNamesMadeOfAFilesNameAndDancersNamesKeepBoth) {
    FakeDance dance;
    fake_dance = &dance;
    SDC_DANCE_SERVICES_TYPE services{fake_skeleton, fake_colours, nullptr, fake_count, fake_dancer, fake_name};
    sdc_dance_services.install(services);
    for (const char* name : {"Ren\x8E", "Zo\x91"}) { // René and Zoë in the program's texts
        dance.skeletons.push_back(small_skeleton(3));
        dance.names.push_back(name);
    }
    FM_FILE_IDENTIFIER_TYPE dances = file("Dances");
    // This name is UTF-8, while the dancers' names are single-byte text that has no Cyrillic.
    // Joining the bytes as they stand would give a broken name, so the expected files show each
    // half carried over by its own encoding.
    std::strcpy(dances.name, "Танцы.zvs");
    EXPECT_FALSE(sdc_dance_skeleton_files_save_e(0, &dances));
    for (const char* made : {"Танцы René.zvs", "Танцы Zoë.zvs"})
        EXPECT_TRUE(std::filesystem::exists(built_in_ + "/" + made)) << made;
    sdc_dance_services.reset();
    for (SK_SKELETON_HNDL skeleton : dance.skeletons) sk_skeleton_hndl_dispose(skeleton);
    fake_dance = nullptr;
}

TEST_F(SkeletonFile, NamesAreMadeSafeForTheirFolder) {
    struct Case {
        const char* in;
        // A single or double dot would name a folder and becomes one underscore, while three dots
        // are an ordinary name and stay.
        const char* out;
    } cases[] = {{"Figs A", "Figs A"}, {"a/b", "a_b"}, {"..", "_"}, {".", "_"}, {"x\ny:z", "x_y_z"}, {"...", "..."}};
    for (const Case& c : cases) {
        char name[32];
        std::strcpy(name, c.in);
        sdc_file_name_sanitize(name);
        EXPECT_STREQ(name, c.out);
    }
}

TEST_F(SkeletonFile, AMissingFileOrOneWithoutSkeletonGivesNoSkeleton) {
    FM_FILE_IDENTIFIER_TYPE f = file("Nothing");
    EXPECT_FALSE(sdc_skeleton_get_by_file_identifier_f(&f));
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    // A missing file gives no list at all, whereas a file without a skeleton, further down, gives
    // an empty one.
    EXPECT_FALSE(dsk_document_file_skeletons_get_f(&f));
    EXPECT_EQ(sdc_skeleton_document_find_f(), DC_NO_DOCUMENT);
    em_error_reset();

    // A generic document holding something else is opened, found wanting and closed again.
    int32_t document = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document));
    dc_document_data_hndl_set(document, dt_data_directory_create_f(fourcc("OTHR")));
    FM_FILE_IDENTIFIER_TYPE other = file("Other.zvs");
    ASSERT_FALSE(dc_document_save_as_file_e(document, &other));
    dc_document_dispose_f(document, false);
    EXPECT_FALSE(sdc_skeleton_get_by_file_identifier_f(&other));
    // Any kind is searched for, so the document opened in passing must have been closed.
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY), DC_NO_DOCUMENT);
    em_error_reset();
    DT_DATA_HNDL list = dsk_document_file_skeletons_get_f(&other);
    EXPECT_EQ(dt_data_element_count_get_f(list), 0);
    dt_data_dispose(list);
}

} // namespace
