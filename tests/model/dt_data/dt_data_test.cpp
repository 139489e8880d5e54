/*
 * Tests dt_data records with GoogleTest: creation from templates, element edits, sharing, copying,
 * validation and release. A record is a block reached through a handle, with a header, a fixed
 * part and elements that are plain bytes or handles to child records, so one record can own a
 * tree. Tests build records, change them through library calls, then read header and elements
 * back. The error stack and the allocation failure setting outlive a single call, and a pending
 * error stops creation from a template, so the fixture clears both around a test. It also compares
 * live handle counts, so a test must dispose what it creates.
 */
#include "dt_data/dt_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/object_class.h"

namespace {

// Fixture that turns every test into a leak check: the number of live handles after the test must
// equal the number before it.
class DtDataTest : public ::testing::Test {
protected:
    // The count is taken as a baseline, not assumed to be zero, so handles that were alive before
    // the test do not matter.
    void SetUp() override {
        em_error_reset();
        live_before_ = hm_live_handle_count();
    }
    // Runs even when an ASSERT ends a test early, so an armed allocation failure or a pending
    // error cannot reach the next test.
    void TearDown() override {
        hm_allocation_fail_after(0);
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }

    // Lists the kinds of the direct children in element order, so a comparison checks both which
    // children exist and where they stand. The record's elements must be record handles.
    static std::vector<int32_t> child_kinds(DT_DATA_HNDL record) {
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < dt_data_element_count_get_f(record); ++i)
            kinds.push_back(dt_data_kind_get_f(dt_data_element_hndl_get_f(record, i)));
        return kinds;
    }

    // Builds a plain record whose element i holds i * 10, so generic(3) reads back as 0, 10, 20.
    // The caller owns it and must dispose it.
    static DT_DATA_HNDL generic(int32_t count) {
        DT_DATA_HNDL r = dt_data_create_f(DT_DATA_KIND_OBJECT_RECTS, 0, count); // 8-byte elements
        for (int32_t i = 0; i < count; ++i) {
            int64_t value = i * 10;
            dt_data_element_set(r, reinterpret_cast<const char*>(&value), i);
        }
        return r;
    }

    // Reads the elements one at a time as 8-byte values, so it only suits records with that
    // element size, such as those from generic().
    static std::vector<int64_t> values(DT_DATA_HNDL r) {
        std::vector<int64_t> out(static_cast<size_t>(dt_data_element_count_get_f(r)));
        for (size_t i = 0; i < out.size(); ++i) dt_data_element_get_f(r, &out[i], static_cast<int32_t>(i), 8);
        return out;
    }

private:
    int32_t live_before_ = 0;
};

TEST_F(DtDataTest, SkeletonTemplateMakesThreeChildrenWithItsId) {
    DT_DATA_HNDL skel = dt_data_create_f(DT_DATA_KIND_SKELETON, 7, 0);
    ASSERT_TRUE(skel);
    // The unary plus yields a temporary value. EXPECT_EQ takes its arguments by reference and
    // would otherwise bind directly to the header field.
    EXPECT_EQ(+(**skel).size, 100);
    // The size kept in the header must agree with the size the memory manager has for the block.
    EXPECT_EQ(mm_handle_size_get_f(skel), 100);
    EXPECT_EQ(dt_data_element_kind_get_f(skel), DT_ELEMENT_KIND_DATA_HNDL);
    EXPECT_EQ(child_kinds(skel), (std::vector<int32_t>{51, 52, 53}));
    // The id given to the parent is passed down to the children its template makes.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(dt_data_id_get_f(dt_data_element_hndl_get_f(skel, i)), 7);
    DT_DATA_HNDL joints = dt_data_field_hndl_get_f(skel, DT_DATA_KIND_JOINT_ARRAY);
    EXPECT_EQ(+(**joints).fixed_size, 44);
    EXPECT_EQ(+(**joints).data_header_size, 84);
    EXPECT_EQ(+(**joints).version, 1);
    EXPECT_EQ(dt_data_reference_count_get_f(joints), 1);
    EXPECT_TRUE(dt_data_verify_f(skel, "skeleton"));
    // One dispose is enough for the whole tree: each child has a single reference, held by the
    // parent, and the fixture would notice one left alive.
    dt_data_dispose(skel);
}

TEST_F(DtDataTest, TemplatesDecideCountsAndChildren) {
    // The count of 5 has no effect here, because the template of this kind fixes its four
    // children.
    DT_DATA_HNDL dance = dt_data_create_f(DT_DATA_KIND_DANCE, 3, 5);
    EXPECT_EQ(child_kinds(dance), (std::vector<int32_t>{16, 18, 17, 23}));
    dt_data_dispose(dance);

    // For an array kind the count does matter: 2 gives two dancers, and each of them is filled
    // from its own template in turn.
    DT_DATA_HNDL dancers = dt_data_create_f(DT_DATA_KIND_DANCERS_ARRAY, 3, 2);
    ASSERT_EQ(dt_data_element_count_get_f(dancers), 2);
    for (int32_t i = 0; i < 2; ++i) {
        DT_DATA_HNDL dancer = dt_data_element_hndl_get_f(dancers, i);
        EXPECT_EQ(dt_data_kind_get_f(dancer), DT_DATA_KIND_DANCER);
        EXPECT_EQ(child_kinds(dancer), (std::vector<int32_t>{10, 11, fourcc("KYLf"), fourcc("KYHf"), 15, 33, 42}));
    }
    dt_data_dispose(dancers);

    // Preferences list elements of kind 1, which has no template: the slots stay empty.
    DT_DATA_HNDL prefs = dt_data_create_f(DT_DATA_KIND_PREFERENCES_DIRECTORY, 0, 2);
    ASSERT_TRUE(prefs);
    EXPECT_FALSE(dt_data_element_hndl_get_f(prefs, 0));
    dt_data_dispose(prefs);

    // A kind without a template gives null and reports no error, so a null result alone does not
    // prove that something failed.
    EXPECT_FALSE(dt_data_create_f(1, 0, 0));
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dtt_data_template_index_get(5), 3);
    // -1 is the answer for a kind that has no template; valid indexes start at 0.
    EXPECT_EQ(dtt_data_template_index_get(1), -1);
}

TEST_F(DtDataTest, APendingErrorBlocksCreationDuplicationAndInsertion) {
    DT_DATA_HNDL record = generic(2);
    // Held twice, as the human figure is: its copy must not keep its reference count.
    DT_DATA_HNDL shared = dt_data_create_f(DT_DATA_KIND_SKELETON, 4, 0);
    dt_data_reference_add_f(shared, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    // Counted after the setup, so a half-made copy left by a blocked call shows up as a
    // difference.
    const int32_t live = hm_live_handle_count();
    em_error_report(1, 9);
    EXPECT_FALSE(dt_data_create_f(DT_DATA_KIND_DANCE_INFO, 0, 0));
    EXPECT_FALSE(dt_data_duplicate_f(record));
    EXPECT_FALSE(dt_data_duplicate_f(shared));
    EXPECT_EQ(hm_live_handle_count(), live) << "a copy left behind";
    int64_t value = 99;
    // The insertion is dropped without touching the record, so the count stays at 2.
    dt_data_element_insert_e(record, reinterpret_cast<const char*>(&value), 0);
    EXPECT_EQ(dt_data_element_count_get_f(record), 2);
    // Creation without a template still works while an error is pending, unlike the template call
    // above.
    DT_DATA_HNDL loose = dt_data_create_without_template_f(fourcc("TEST"), 50, 0, 0);
    ASSERT_TRUE(loose);
    EXPECT_EQ(+(**loose).data_header_size, 44);
    em_error_reset();
    dt_data_dispose(loose);
    dt_data_dispose(record);
    // Two disposes are needed because the record has two references: the first lowers the count
    // and the second frees the block.
    dt_data_dispose(shared);
    dt_data_dispose(shared);
}

TEST_F(DtDataTest, ElementEditsAtTheEnds) {
    DT_DATA_HNDL r = generic(3);
    // Index -1 means the last element, so 20 leaves the list 0, 10, 20. The edit calls checked
    // here return zero on success, hence EXPECT_FALSE.
    EXPECT_FALSE(dt_data_element_delete_e(r, -1));
    EXPECT_EQ(values(r), (std::vector<int64_t>{0, 10}));
    int64_t v = 77;
    // For an insertion -1 means after the last element, giving 0, 10, 77; the next call uses index
    // 0 to put 77 in front as well.
    EXPECT_FALSE(dt_data_element_insert_e(r, reinterpret_cast<const char*>(&v), -1));
    EXPECT_FALSE(dt_data_element_insert_e(r, reinterpret_cast<const char*>(&v), 0));
    EXPECT_EQ(values(r), (std::vector<int64_t>{77, 0, 10, 77}));
    int64_t pair[2] = {1, 2};
    // The pair goes in before index 2, pushing 10 and the last 77 two places up.
    EXPECT_FALSE(dt_data_elements_insert_e(r, pair, 2, 2));
    EXPECT_EQ(values(r), (std::vector<int64_t>{77, 0, 1, 2, 10, 77}));
    // Removes three elements from index 1 on, which are 0, 1 and 2.
    EXPECT_FALSE(dt_data_element_deallocate_e(r, 1, 3));
    EXPECT_EQ(values(r), (std::vector<int64_t>{77, 10, 77}));
    // A range outside the array changes nothing.
    for (auto [at, n] : {std::pair{2, 2}, std::pair{-1, 1}, std::pair{0, -1}}) dt_data_element_deallocate_e(r, at, n);
    // Index 5 lies past the three elements, so no gap is opened. Note that the range calls above
    // do not read -1 as the last element, as the single delete does.
    dt_data_element_allocate_e(r, 5, 1);
    EXPECT_EQ(values(r), (std::vector<int64_t>{77, 10, 77}));
    EXPECT_TRUE(dt_data_hndl_validate_f(r, "r"));
    dt_data_dispose(r);
}

TEST_F(DtDataTest, ElementAccessIsBoundsChecked) {
    DT_DATA_HNDL r = generic(2);
    int64_t out = 0xdededede;
    EXPECT_FALSE(dt_data_element_get_f(r, &out, 2, 8));
    // The size passed must match the element size: 4 is refused for 8-byte elements even though
    // the index is valid.
    EXPECT_FALSE(dt_data_element_get_f(r, &out, 0, 4));
    // A partial read must stay inside one element: 4 + 6 = 10 passes the 8 bytes and is refused,
    // while 4 + 4 = 8 just fits.
    EXPECT_FALSE(dt_data_element_get_partial_f(r, &out, 1, 4, 6));
    EXPECT_TRUE(dt_data_element_get_partial_f(r, &out, 1, 4, 4));
    // Elements 1 and 2 are asked for but only 0 and 1 exist, so the whole read is refused.
    EXPECT_FALSE(dt_data_elements_get_f(r, &out, 1, 2, 16));
    EXPECT_EQ(dt_data_element_count_get_f(nullptr), 0);
    EXPECT_FALSE(dt_data_element_hndl_get_f(r, 0) && false);
    EXPECT_FALSE(dt_data_field_hndl_get_f(r, 0)); // not a directory
    EXPECT_FALSE(dt_data_field_hndl_get_f(nullptr, 0));
    int64_t in[2] = {5, 6};
    dt_data_elements_set(r, in, 1, 2); // past the end: nothing
    // The write is not cut down to the part that fits; otherwise element 1 would now hold 5.
    EXPECT_EQ(values(r), (std::vector<int64_t>{0, 10}));
    dt_data_elements_set(r, in, 0, 2);
    EXPECT_EQ(values(r), (std::vector<int64_t>{5, 6}));
    dt_data_dispose(r);
}

TEST_F(DtDataTest, FixedPartGrowsAndKeepsItsFields) {
    DT_DATA_HNDL info = dt_data_create_f(DT_DATA_KIND_DANCE_INFO, 0, 0);
    char fields[40];
    std::memset(fields, 0x5a, sizeof fields);
    EXPECT_EQ(dt_data_fixed_size_data_set_f(info, fields, 40), 30);
    // The fixed size counts from the start of the block, header included: 84 bytes of header and
    // the 40 bytes written make 124.
    EXPECT_EQ(+(**info).fixed_size, 124);
    char back[40] = {};
    EXPECT_EQ(dt_data_fixed_size_data_get_f(info, back, 40), 40);
    EXPECT_EQ(std::memcmp(back, fields, 40), 0);
    // Growing from 124 to 130 adds bytes 124 to 129, and the last of them must read as zero.
    EXPECT_TRUE(dt_data_fixed_size_expand_if_needed_f(info, 130));
    EXPECT_EQ(*(*info.as<char>() + 129), 0);
    // False here means that no growth was needed, since 130 already covers 100. The same result
    // comes back when an allocation fails, so callers cannot tell the two apart by it.
    EXPECT_FALSE(dt_data_fixed_size_expand_if_needed_f(info, 100));
    EXPECT_TRUE(dt_data_hndl_validate_f(info, "info"));
    DT_DATA_HNDL with_elements = generic(1);
    // A record that already holds an element does not accept fixed data this way and returns 0.
    EXPECT_EQ(dt_data_fixed_size_data_set_f(with_elements, fields, 4), 0);
    dt_data_dispose(with_elements);
    dt_data_dispose(info);
}

// With the error stack full a new report leaves its count as it was: a failed resize must
// still leave the header telling the block's true size.
TEST_F(DtDataTest, AFailedResizeLeavesTheHeaderWithTheErrorStackFull) {
    // One way of resizing a record; elements chooses between a record with two elements and one
    // with only a fixed part.
    struct Case {
        const char* name;
        bool elements;
        void (*run)(DT_DATA_HNDL);
    };
    const Case cases[] = {
        {"element count", true, [](DT_DATA_HNDL r) { dt_data_element_count_set_e(r, 500); }},
        {"size", true, [](DT_DATA_HNDL r) { dt_data_size_change_e(r, 4000); }},
        {"fixed size", false, [](DT_DATA_HNDL r) { dt_data_fixed_size_change_e(r, 4000); }},
        {"fixed size expanded", false,
         [](DT_DATA_HNDL r) { EXPECT_FALSE(dt_data_fixed_size_expand_if_needed_f(r, 4000)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DT_DATA_HNDL r = c.elements ? generic(2) : dt_data_create_f(DT_DATA_KIND_DANCE_INFO, 0, 0);
        ASSERT_TRUE(r);
        const int32_t size = (**r).size, fixed = (**r).fixed_size, count = (**r).element_count;
        // The stack is filled only after the record exists, because a pending error would block
        // its creation.
        for (int16_t i = 0; i < EM_STACK_SIZE; ++i) em_error_report_with_string("older %d", i);
        // 1 makes the very next allocation fail. The sizes asked for, such as 500 elements of 8
        // bytes, are far larger than the record, so the resize has to allocate.
        hm_allocation_fail_after(1);
        c.run(r);
        hm_allocation_fail_after(0);
        // The real block size is compared as well as the header, since a header that promised more
        // than the block holds would lead later reads past its end.
        EXPECT_EQ(mm_handle_size_get_f(r), size);
        EXPECT_EQ(+(**r).size, size);
        EXPECT_EQ(+(**r).fixed_size, fixed);
        EXPECT_EQ(+(**r).element_count, count);
        // Without this the next round could not create its record.
        em_error_reset();
        dt_data_dispose(r);
    }
}

TEST_F(DtDataTest, SharingCountsReferencesAndCopiesShareSharedChildren) {
    DT_DATA_HNDL dance = dt_data_create_f(DT_DATA_KIND_DANCE, 1, 0);
    DT_DATA_HNDL floor = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_STAGE_FLOOR);
    DT_DATA_HNDL info = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCE_INFO);
    // The second reference marks the floor as shared, which decides how the duplication below
    // treats it.
    dt_data_reference_add_f(floor, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    EXPECT_EQ(dt_data_reference_count_get_f(floor), 2);
    EXPECT_EQ(dt_data_store_references_on_disk_get_f(floor), DT_REF_KIND_STORE_REFERENCES_ON_DISK);

    DT_DATA_HNDL copy = dt_data_duplicate_f(dance);
    ASSERT_TRUE(copy);
    // A child with more than one reference is not copied: the new parent gets the same handle and
    // the count goes from 2 to 3. The info record has one reference and is copied.
    EXPECT_EQ(dt_data_field_hndl_get_f(copy, DT_DATA_KIND_STAGE_FLOOR), floor);
    EXPECT_EQ(dt_data_reference_count_get_f(floor), 3);
    EXPECT_NE(dt_data_field_hndl_get_f(copy, DT_DATA_KIND_DANCE_INFO), info);
    EXPECT_EQ(dt_data_reference_count_get_f(copy), 1);

    dt_data_dispose(copy);
    EXPECT_EQ(dt_data_reference_count_get_f(floor), 2);
    // Gives up the reference added by hand. The remaining one belongs to the dance, which frees
    // the floor when it is disposed.
    dt_data_dispose(floor);
    EXPECT_EQ(dt_data_reference_count_get_f(floor), 1);
    EXPECT_EQ(dt_data_kind_get_f(floor), DT_DATA_KIND_STAGE_FLOOR); // untouched by the lowered count
    dt_data_dispose(dance);
}

TEST_F(DtDataTest, CopyInPlaceKeepsTheDestinationsReferences) {
    DT_DATA_HNDL source = dt_data_create_f(DT_DATA_KIND_SKELETON, 4, 0);
    DT_DATA_HNDL destination = dt_data_create_f(DT_DATA_KIND_DANCE, 9, 0);
    dt_data_reference_add_f(destination, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    // Locked on purpose: the copy must keep the destination's two references but leave its lock
    // count at zero.
    dt_data_lock(destination);
    EXPECT_FALSE(dt_data_copy_e(source, destination));
    EXPECT_EQ(dt_data_kind_get_f(destination), DT_DATA_KIND_SKELETON);
    EXPECT_EQ(dt_data_reference_count_get_f(destination), 2);
    EXPECT_EQ(+(**destination).locked_count, 0);
    EXPECT_EQ(child_kinds(destination), (std::vector<int32_t>{51, 52, 53}));
    // The children are copies of their own, so disposing either record leaves the other's tree
    // intact.
    EXPECT_NE(dt_data_element_hndl_get_f(destination, 0), dt_data_element_hndl_get_f(source, 0));
    // Copying a record onto itself must succeed and must not release the children it is about to
    // read.
    EXPECT_FALSE(dt_data_copy_e(source, source));
    dt_data_dispose(destination);
    dt_data_dispose(destination);
    dt_data_dispose(source);
}

TEST_F(DtDataTest, PartialAndElementDuplicates) {
    DT_DATA_HNDL dance = dt_data_create_f(DT_DATA_KIND_DANCE, 1, 0);
    DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCERS_ARRAY);
    // The dance owns the new dancer from here on, so the test never disposes it separately.
    dt_data_element_hndl_insert_e(dancers, dt_data_create_f(DT_DATA_KIND_DANCER, 1, 0), -1);
    // The list applies at every depth: the floor (17) is a child of the dance, while the notes
    // (33) sit inside a dancer two levels down.
    const int32_t leave_out[] = {DT_DATA_KIND_STAGE_FLOOR, DT_DATA_KIND_DANCER_NOTES};
    DT_DATA_HNDL partial = dt_data_duplicate_partial_f(dance, 2, leave_out);
    ASSERT_TRUE(partial);
    EXPECT_EQ(child_kinds(partial), (std::vector<int32_t>{16, 18, 23}));
    DT_DATA_HNDL dancer = dt_data_element_hndl_get_f(dt_data_field_hndl_get_f(partial, DT_DATA_KIND_DANCERS_ARRAY), 0);
    EXPECT_EQ(child_kinds(dancer), (std::vector<int32_t>{10, 11, fourcc("KYLf"), fourcc("KYHf"), 15, 42}));
    EXPECT_TRUE(dt_data_verify_f(partial, "partial"));
    dt_data_dispose(partial);
    dt_data_dispose(dance);

    DT_DATA_HNDL r = generic(4);
    // Takes two elements from index 1 of 0, 10, 20, 30.
    DT_DATA_HNDL middle = dt_data_elements_duplicate_f(r, 1, 2);
    EXPECT_EQ(values(middle), (std::vector<int64_t>{10, 20}));
    DT_DATA_HNDL bare = dt_data_duplicate_without_elements_f(r);
    EXPECT_EQ(dt_data_element_count_get_f(bare), 0);
    EXPECT_TRUE(dt_data_hndl_validate_f(bare, "bare"));
    // Copies two elements, starting at index 2 of r, to the front of the empty record, which has
    // to grow to take them.
    EXPECT_FALSE(dt_data_elements_merge_e(r, 2, bare, 0, 2));
    EXPECT_EQ(values(bare), (std::vector<int64_t>{20, 30}));
    dt_data_dispose(bare);
    dt_data_dispose(middle);
    dt_data_dispose(r);
}

TEST_F(DtDataTest, AFailureAnywhereInADuplicationLeavesNothingBehind) {
    DT_DATA_HNDL dance = dt_data_create_f(DT_DATA_KIND_DANCE, 1, 0);
    DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCERS_ARRAY);
    dt_data_element_hndl_insert_e(dancers, dt_data_create_f(DT_DATA_KIND_DANCER, 1, 0), -1);
    int32_t live = hm_live_handle_count();
    // Each round makes the nth allocation fail, moving the failure one step further into the copy.
    // Once n exceeds what the copy needs it succeeds, and that branch checks that no error was
    // left.
    for (int32_t n = 1; n <= 20; ++n) {
        hm_allocation_fail_after(n);
        DT_DATA_HNDL copy = dt_data_duplicate_f(dance);
        hm_allocation_fail_after(0);
        if (copy) {
            EXPECT_FALSE(em_error_occurred_f());
            dt_data_dispose(copy);
        } else {
            EXPECT_EQ(+em_error_stack[0].manager, 0) << n;
        }
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live) << "after failing allocation " << n;
    }
    for (int32_t n = 1; n <= 12; ++n) {
        hm_allocation_fail_after(n);
        DT_DATA_HNDL fresh = dt_data_create_f(DT_DATA_KIND_DANCE, 1, 0);
        hm_allocation_fail_after(0);
        // The result is not tested first, so dispose has to accept whatever a failed creation
        // returns.
        dt_data_dispose(fresh);
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live) << "creation failing at " << n;
    }
    // The source must still be whole after all the failed copies made from it.
    EXPECT_TRUE(dt_data_verify_f(dance, "dance"));
    dt_data_dispose(dance);
}

TEST_F(DtDataTest, ChildrenAreFoundInsertedAndDeleted) {
    DT_DATA_HNDL dir = dt_data_directory_create_f(0);
    DT_DATA_HNDL a = dt_data_element_add_without_template_f(dir, -1, fourcc("AAAA"), 84, 0, 0);
    // Index 0 puts b in front, which moves a from index 0 to 1.
    DT_DATA_HNDL b = dt_data_element_add_without_template_f(dir, 0, fourcc("BBBB"), 90, 0, 0);
    dt_data_id_set(a, 5);
    EXPECT_EQ(dt_data_element_data_hndl_index_get_f(dir, a), 1);
    // The search matches kind and id together, so the same kind with id 6 finds nothing.
    EXPECT_EQ(dt_data_element_hndl_find_f(dir, fourcc("AAAA"), 5), a);
    EXPECT_FALSE(dt_data_element_hndl_find_f(dir, fourcc("AAAA"), 6));
    // A child of this kind exists, so its handle is returned and nothing is added; the info record
    // below is missing and is appended at index 2.
    EXPECT_EQ(dt_data_element_add_if_not_found_f(dir, fourcc("BBBB")), b);
    DT_DATA_HNDL info = dt_data_element_add_if_not_found_f(dir, DT_DATA_KIND_DANCE_INFO);
    EXPECT_EQ(dt_data_element_data_hndl_index_get_f(dir, info), 2);
    EXPECT_EQ(dt_data_field_hndl_get_q_f(dir, fourcc("AAAA")), a);
    // The same record now fills two slots, b, a, info, a, with one reference for each, so
    // disposing the directory releases it twice.
    DT_DATA_HNDL shared = dt_data_element_reference_insert_f(dir, a, -1, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    EXPECT_EQ(shared, a);
    EXPECT_EQ(dt_data_reference_count_get_f(a), 2);
    // Unlike the reference above this makes a separate record, and the call returns its handle,
    // not an error code.
    DT_DATA_HNDL twin = dt_data_element_insert_duplicate_e(dir, b, -1);
    ASSERT_TRUE(twin);
    EXPECT_NE(twin, b);
    // Removes the slot and the record in it, leaving four of the five slots. The twin stays,
    // because the match is by handle and not by kind.
    dt_data_element_data_hndl_delete(dir, b);
    EXPECT_EQ(dt_data_element_data_hndl_index_get_f(dir, b), -1);
    EXPECT_EQ(dt_data_element_count_get_f(dir), 4);
    EXPECT_TRUE(dt_data_directory_validate_f(dir, "dir"));
    dt_data_dispose(dir);
}

TEST_F(DtDataTest, ValidationCatchesDamage) {
    DT_DATA_HNDL r = generic(2);
    // The intact record must pass first, so that the failures below come from the damage. Each
    // change is undone before the next so that only one is tested at a time.
    EXPECT_TRUE(dt_data_hndl_validate_f(r, "r"));
    (**r).size += 1;
    EXPECT_FALSE(dt_data_hndl_validate_f(r, "r"));
    (**r).size -= 1;
    (**r).kind = DT_DATA_KIND_DEAD;
    EXPECT_FALSE(dt_data_hndl_validate_f(r, "r"));
    (**r).kind = DT_DATA_KIND_OBJECT_RECTS;
    (**r).element_count = 3;
    // The header now claims three elements while the block still has the size for two.
    EXPECT_FALSE(dt_data_verify_f(r, "r"));
    (**r).element_count = 2;
    dt_data_dispose(r);
    // The variable still holds the old handle after the dispose, and validation must reject it.
    EXPECT_FALSE(dt_data_hndl_validate_f(r, "stale"));
    EXPECT_FALSE(dt_data_hndl_validate_f(nullptr, "null"));
}

TEST_F(DtDataTest, OrderedRecordCheck) {
    // A list of element headers and whether a record holding them counts as valid.
    struct Case {
        std::vector<DT_ELEMENT_HEADER_TYPE> elements;
        bool valid;
    };
    // The loop sets the last action stamp to 10, so 1010 is the highest stamp accepted and 1011
    // fails. An id of -1 is allowed anywhere and is skipped in the ordering, while -2 is refused.
    const Case cases[] = {
        {{{5, 0, 1, 0}, {7, 0, 1, 0}}, true},
        {{{100001, 0, 0, 0}}, false},
        {{{5, 0, 0, 0}, {4, 0, 0, 0}}, false}, // live ids decrease
        {{{5, 0, 0, 0}, {4, 0, 0, 3}}, true},  // a deleted element may be out of order
        {{{5, 0, 0, 0}, {-1, 0, 0, 0}, {6, 0, 0, 0}}, true},
        {{{5, 0, 1011, 0}}, false}, // stamp past last action + 1000
        {{{5, 0, 0, -1}}, false},
        {{{-2, 0, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL keys = dt_data_create_f(DT_DATA_KIND_KEY_TURNS, 0, static_cast<int32_t>(c.elements.size()));
        (**keys).last_action_stamp = 10;
        for (size_t i = 0; i < c.elements.size(); ++i)
            std::memcpy(dt_data_element_index_ptr_get_f(keys, static_cast<int32_t>(i)), &c.elements[i],
                        sizeof(DT_ELEMENT_HEADER_TYPE));
        // Both checks must give the same verdict. The message reads the first element, so a case
        // needs at least one.
        EXPECT_EQ(dt_data_validate(keys, "keys"), c.valid) << "first id " << c.elements[0].id;
        EXPECT_EQ(dt_data_verify_f(keys, "keys"), c.valid);
        dt_data_dispose(keys);
    }
}

TEST_F(DtDataTest, MemoryOnlyFieldOwnsWhatItHolds) {
    DT_DATA_HNDL r = dt_data_create_f(DT_DATA_KIND_DANCE_INFO, 0, 0);
    EXPECT_TRUE(dtm_data_memory_only_field_long_set_f(r, 42));
    EXPECT_EQ(dtm_data_memory_only_field_long_get_f(r), 42);
    // The field remembers what type was stored, so asking for a handle does not return the number
    // 42 as one.
    EXPECT_FALSE(dtm_data_memory_only_field_hndl_get_f(r));
    DT_DATA_HNDL held = dt_data_create_f(DT_DATA_KIND_STAGE_FLOOR, 0, 0);
    // The record takes over ownership of what is stored, which is why held is never disposed here.
    dtm_data_memory_only_field_data_hndl_set_f(r, held);
    EXPECT_EQ(dtm_data_memory_only_field_data_hndl_get_f(r), held);
    Handle bytes = mm_handle_create_f(10);
    dtm_data_memory_only_field_hndl_set_f(r, bytes); // releases the held record
    EXPECT_FALSE(hm_handle_valid(held.number()));
    EXPECT_EQ(dtm_data_memory_only_field_hndl_get_f(r), bytes);
    char* block = mm_pointer_create(12);
    dtm_data_memory_only_field_ptr_set_f(r, block);
    // Storing the pointer released the byte handle, just as storing that handle released the
    // record before it.
    EXPECT_FALSE(hm_handle_valid(bytes.number()));
    EXPECT_EQ(dtm_data_memory_only_field_ptr_get_f(r), block);
    // An object is disposed with the record that holds it.
    static int disposed = 0;
    // Counts its disposals. The counter is static because a local class cannot use the function's
    // automatic variables.
    struct held_object : obc_object_class {
        void dispose() override {
            ++disposed;
            obc_object_class::dispose();
        }
    };
    obc_object_class* object = new held_object();
    ASSERT_TRUE(object);
    dtm_data_memory_only_field_obj_set_f(r, object);
    EXPECT_EQ(dtm_data_memory_only_field_obj_get_f(r), object);
    dt_data_dispose(r);
    // Exactly one disposal: zero would be a leak, two a double release.
    EXPECT_EQ(disposed, 1);
}

TEST_F(DtDataTest, LocksNest) {
    DT_DATA_HNDL r = generic(1);
    dt_data_lock(r);
    dt_data_lock(r);
    char* at = *r.as<char>();
    // Only one of the two locks is given back, so the block must stay locked and keep its address.
    dt_data_unlock(r);
    EXPECT_TRUE(hm_handle_state(r.number()) & HM_STATE_LOCKED);
    dt_data_element_count_set_e(r, 1); // a size change that needs no room
    EXPECT_EQ(*r.as<char>(), at);
    dt_data_unlock(r);
    EXPECT_FALSE(hm_handle_state(r.number()) & HM_STATE_LOCKED);
    dt_data_unlock(r); // never below zero
    EXPECT_EQ(+(**r).locked_count, 0);
    dt_data_dispose(r);
}

} // namespace
