/*
 * Checks saving the skeleton set-ups of a dance to an info file, copying chosen parts of a set-up
 * onto other skeletons, and the answers of the skeleton file filters. The tests build small
 * figures whose axes differ, pass them through a file or a list, and read the axes back to see
 * which source was used. A skeleton given to a dance or a list is left to that owner, so the tests
 * dispose the document or list and, separately, the skeletons they kept.
 */
#include "skeleton/skeleton_info_file.h"

#include <fstream>

#include "support/file_identifier.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/key_frame.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dt_data/dt_data_traverse.h"
#include "external_code_interface/filter_entry.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_compare.h"

namespace {

const int32_t GEOMETRY_KINDS[] = {fourcc("03PM"), fourcc("03MP"), fourcc("O3UP"), fourcc("O3CP"),
                                  fourcc("O3CI"), fourcc("O3OP"), fourcc("O3OI"), fourcc("JATA")};

// Adds up the matches for the kinds above anywhere in the tree. Each search hands back a list of
// its own, which is disposed once its elements are counted.
int32_t geometry_records(DT_DATA_HNDL tree) {
    int32_t n = 0;
    for (int32_t kind : GEOMETRY_KINDS) {
        DT_DATA_HNDL found = dts_data_search_f(tree, kind, 0);
        n += dt_data_element_count_get_f(found);
        dt_data_dispose(found);
    }
    return n;
}

class SkeletonInfoFile : public FigureFilesFixture {
protected:
    void SetUp() override {
        // The base comes first, since it prepares what the later steps and file() build on; the
        // dance set-up must be done before a test creates a document.
        FigureFilesFixture::SetUp();
        dnd_dance_document_initialize();
        built_in_install();
    }
    // `joints` unlinked joints with boxes, named "Joint n", every axis `axis`.
    static SK_SKELETON_HNDL figure(int16_t joints, sk_joint_axis_type axis) {
        SK_SKELETON_HNDL s = sk_skeleton_unlinked_create_f(joints);
        EXPECT_TRUE(s);
        for (int16_t j = 0; j < joints; ++j) skj_joint_axis_set_e(s, j, axis);
        return s;
    }
    // This makes an identifier and no file, so a test can also name a file that does not exist.
    FM_FILE_IDENTIFIER_TYPE file(const char* name) { return zv_file_identifier(folder_, name); }
    // The list becomes the owner: disposing it is the one clean-up the test does for the skeletons
    // in it.
    static DT_DATA_HNDL list_of(std::initializer_list<SK_SKELETON_HNDL> skeletons) {
        DT_DATA_HNDL list = sk_skeleton_list_create_f();
        for (SK_SKELETON_HNDL s : skeletons) EXPECT_FALSE(sk_skeleton_list_add_e(list, s));
        return list;
    }
};

TEST_F(SkeletonInfoFile, WritingKeepsEveryDancersSetUpAndDropsTheGeometry) {
    int32_t dance = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    // The dancers have 2, 3 and 4 joints, and the middle one has another joint name, so dancers
    // read back in the wrong order would fail the comparison.
    for (int16_t n = 2; n <= 4; ++n) {
        SK_SKELETON_HNDL s = figure(n, SK_JOINT_AXIS_NEG_Z);
        skj_joint_name_set_e(s, 1, n == 3 ? "Elbow" : "Knee");
        skj_joint_mirror_set_e(s, 0, 1);
        ASSERT_TRUE(dn_dancer_add_f(dance, s));
    }
    // Without geometry in the dance at this point, the count of 0 after reading would prove
    // nothing.
    ASSERT_GT(geometry_records(dc_document_data_hndl_get_f(dance)), 0);
    FM_FILE_IDENTIFIER_TYPE info = file("Three.zvi");
    ASSERT_TRUE(ski_skeleton_info_save_to_file_f(dance, &info));
    int32_t type = 0, creator = 0;
    fm_file_type_and_creator_get_e(&info, &type, &creator);
    // A type of 0 is let through; any other has to be the info file's type.
    if (type != 0) {
        EXPECT_EQ(type, SKI_FILE_TYPE);
    }

    // The info file counts as a dance document, which is why the ordinary document reader can open
    // it.
    EXPECT_EQ(dc_file_document_kind_get_f(&info), DC_KIND_DANCE);
    const int32_t read = dc_document_read_f(&info, FM_READ_ONLY);
    ASSERT_NE(read, DC_NO_DOCUMENT);
    ASSERT_EQ(dn_dancer_count_get_f(read), 3);
    EXPECT_EQ(geometry_records(dc_document_data_hndl_get_f(read)), 0);
    for (int32_t i = 0; i < 3; ++i) {
        // The skeleton is a field of the dancer's record and belongs to the document, so it is not
        // disposed here.
        SK_SKELETON_HNDL s = dt_data_field_hndl_get_f(dn_dancer_hndl_indexed_get_f(read, i), DT_DATA_KIND_SKELETON);
        SK_SKELETON_HNDL original =
            dt_data_field_hndl_get_f(dn_dancer_hndl_indexed_get_f(dance, i), DT_DATA_KIND_SKELETON);
        ASSERT_TRUE(s);
        EXPECT_EQ(skc_skeleton_compare_include_names_f(s, original), SKC_EQUAL) << i;
        EXPECT_TRUE(skc_skeletons_names_equal_f(s, original)) << i;
        EXPECT_EQ(skj_joint_mirror_get_f(s, 0), 1);
        EXPECT_EQ(skj_joint_axis_get_f(s, 1), SK_JOINT_AXIS_NEG_Z);
        // Compares presence, not contents: both skeletons have a limits record or neither has.
        EXPECT_EQ(dt_data_field_hndl_get_f(s, SK_DATA_KIND_JOINT_LIMITS) != nullptr,
                  dt_data_field_hndl_get_f(original, SK_DATA_KIND_JOINT_LIMITS) != nullptr);
    }
    dc_document_dispose_f(read, false);
    dc_document_dispose_f(dance, false);
}

TEST_F(SkeletonInfoFile, ApplyingChoosesTheFirstEqualSkeletonAndRefusesLockedOrMismatchedTargets) {
    // Every skeleton here has an axis of its own, so the target's axis tells which one was copied.
    // The first two sources match the target's three joints; the last has four.
    SK_SKELETON_HNDL target = figure(3, SK_JOINT_AXIS_POS_X);
    SK_SKELETON_HNDL first = figure(3, SK_JOINT_AXIS_NEG_Y);
    SK_SKELETON_HNDL second = figure(3, SK_JOINT_AXIS_POS_Z);
    SK_SKELETON_HNDL bigger = figure(4, SK_JOINT_AXIS_NEG_X);
    // The four-joint skeleton stands first, so the copy has to pass over a mismatch before it
    // reaches an equal one.
    DT_DATA_HNDL list = list_of({bigger, first, second});

    // One joint more: nothing copied.
    EXPECT_FALSE(ski_skeleton_info_copy_from_skeleton_f(bigger, target, SKI_SELECT_AXES));
    EXPECT_EQ(skj_joint_axis_get_f(target, 2), SK_JOINT_AXIS_POS_X);
    // Locked: nothing, though equal skeletons are listed.
    sk_skeleton_lock_set(target, 1);
    EXPECT_FALSE(ski_skeleton_info_copy_f(list, target, SKI_SELECT_AXES));
    EXPECT_EQ(skj_joint_axis_get_f(target, 2), SK_JOINT_AXIS_POS_X);
    sk_skeleton_lock_set(target, 0);
    // Two equal skeletons: the first one's axes.
    EXPECT_TRUE(ski_skeleton_info_copy_f(list, target, SKI_SELECT_AXES));
    EXPECT_EQ(skj_joint_axis_get_f(target, 2), SK_JOINT_AXIS_NEG_Y);
    // Everything from a skeleton without limits still copies the rest.
    dt_data_element_data_hndl_delete(second, dt_data_field_hndl_get_f(second, SK_DATA_KIND_JOINT_LIMITS));
    // The result says whether anything was copied: the axes are enough for true here, while asking
    // for the missing limits alone gives false below.
    EXPECT_TRUE(ski_skeleton_info_copy_from_skeleton_f(second, target, SKI_SELECT_ALL));
    EXPECT_EQ(skj_joint_axis_get_f(target, 2), SK_JOINT_AXIS_POS_Z);
    // Only limits from it: nothing.
    EXPECT_FALSE(ski_skeleton_info_copy_from_skeleton_f(second, target, SKI_SELECT_LIMITS));
    dt_data_dispose(list);
    // The target was not put in the list, so it needs its own disposal.
    sk_skeleton_hndl_dispose(target);
}

TEST_F(SkeletonInfoFile, AFileAppliedToADanceReachesTheSelectedDancersOnly) {
    int32_t source = -1, dance = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &source));
    ASSERT_TRUE(dn_dancer_add_f(source, figure(3, SK_JOINT_AXIS_NEG_X)));
    FM_FILE_IDENTIFIER_TYPE info = file("One.zvi");
    ASSERT_TRUE(ski_skeleton_info_save_to_file_f(source, &info));
    // The source is gone before the file is applied, so the axes can come from nowhere but the
    // file.
    dc_document_dispose_f(source, false);

    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    // Both dancers start out alike and both match the figure in the file, so the selection alone
    // decides which one changes.
    DT_DATA_HNDL a = dn_dancer_add_f(dance, figure(3, SK_JOINT_AXIS_POS_Y));
    DT_DATA_HNDL b = dn_dancer_add_f(dance, figure(3, SK_JOINT_AXIS_POS_Y));
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(selection, dr_dancer_id_get_f(b), 0, 5));
    EXPECT_TRUE(ski_skeleton_info_get_from_file_to_document_f(dance, &info, selection, SKI_SELECT_AXES));
    EXPECT_EQ(skj_joint_axis_get_f(ky_key_frame_skeleton_get_f(a), 1), SK_JOINT_AXIS_POS_Y);
    EXPECT_EQ(skj_joint_axis_get_f(ky_key_frame_skeleton_get_f(b), 1), SK_JOINT_AXIS_NEG_X);

    FM_FILE_IDENTIFIER_TYPE missing = file("Missing.zvi");
    EXPECT_FALSE(ski_skeleton_info_get_from_file_to_document_f(dance, &missing, nullptr, SKI_SELECT_ALL));
    // Clears what the failed read may have left on the error stack before the test goes on.
    em_error_reset();
    EXPECT_EQ(skj_joint_axis_get_f(ky_key_frame_skeleton_get_f(a), 1), SK_JOINT_AXIS_POS_Y);
    dn_dance_selection_dispose(selection);
    dc_document_dispose_f(dance, false);
}

TEST_F(SkeletonInfoFile, TheSkeletonFileInputFilterAnswersByWhatItCouldRead) {
    FM_FILE_IDENTIFIER_TYPE figure_file = file("Figure.zvs");
    SK_SKELETON_HNDL s = figure(3, SK_JOINT_AXIS_POS_X);
    ASSERT_FALSE(sdc_skeleton_file_save_e(s, &figure_file));
    sk_skeleton_hndl_dispose(s);
    // A marker that no call should return as a document: a changed value shows that the filter
    // wrote the cell, an unchanged one that it did not.
    int32_t document = -7;
    // The words of an 'IMPA' call: the file in a2, the document cell in a3.
    const auto call = [&](const FM_FILE_IDENTIFIER_TYPE& f) {
        // The filter takes plain integer words, so the addresses travel as intptr_t. Every call
        // shares the one document cell, which the test resets before the failing ones.
        return skf_skeleton_file_input_filter_f(ZV_SELECTOR_IMPORT_ANIMATION, 0, reinterpret_cast<intptr_t>(&f),
                                                reinterpret_cast<intptr_t>(&document), 0, 0, 0, 0, 0);
    };
    ASSERT_EQ(call(figure_file), EXC_ANSWER_DONE);
    ASSERT_NE(document, -7);
    EXPECT_EQ(dn_dancer_count_get_f(document), 1);
    dc_document_dispose_f(document, false);

    // The unnamed stream is destroyed at the end of the statement, so the text is written and the
    // file closed before the filter opens it.
    std::ofstream(folder_ + "/Other.yqa") << "not a figure";
    document = -7;
    // Both files hold the same text and differ in name: the .yqa file gets 2, while the .zvs file,
    // which has the ending of a skeleton file, gets the failure answer.
    EXPECT_EQ(call(file("Other.yqa")), 2);
    std::ofstream(folder_ + "/Broken.zvs") << "not a figure";
    EXPECT_EQ(call(file("Broken.zvs")), FLT_ANSWER_FAILED);
    // Covers both refusals, as the cell was not reset between them.
    EXPECT_EQ(document, -7);
    em_error_reset();

    // The answers to selectors that need no file: each row gives the selector, then the output
    // filter's answer, then the input filter's. Selector 99 gets 5 from both.
    const struct {
        int32_t selector;
        int32_t output, input;
    } answers[] = {{5, 0, 0}, {7, 1, 1}, {fourcc("FLFR"), 0, 5}, {99, 5, 5}};
    for (const auto& a : answers) {
        EXPECT_EQ(skf_skeleton_file_output_filter_f(a.selector, 0, 0, 0, 0, 0, 0, 0, 0), a.output) << a.selector;
        EXPECT_EQ(skf_skeleton_file_input_filter_f(a.selector, 0, 0, 0, 0, 0, 0, 0, 0), a.input) << a.selector;
    }
}

} // namespace
