/*
 * Checks mapped arrays: directories that hold an info record with two modes, a list of indices and
 * an optional data array. The tests go through the accessors on a complete array, on an empty
 * directory and on creations cut short by a failing allocation. The fixture compares live handles
 * before and after each test, so an undisposed record fails it.
 */
#include "skeleton/mapped_array.h"

#include <gtest/gtest.h>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "skeleton/geometry_mesh.h"

namespace {

class MappedArray : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        live_before_ = hm_live_handle_count();
    }
    void TearDown() override {
        // Ends any allocation failure still set, so that it cannot reach the next test.
        hm_allocation_fail_after(0);
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }
    int32_t live_before_ = 0;
};

TEST_F(MappedArray, IndicesModesAndDataAreKeptByPosition) {
    DT_DATA_HNDL array = map_mapped_array_hnld_create_f(GMT_DATA_KIND_MATERIAL_ARRAY, 3, -7);
    ASSERT_TRUE(array);
    EXPECT_EQ(dt_data_kind_get_f(array), GMT_DATA_KIND_MATERIAL_ARRAY);
    EXPECT_EQ(dt_data_kind_get_f(dt_data_element_hndl_get_f(array, 0)), MAP_DATA_KIND_INFO);
    EXPECT_EQ(map_mapped_array_mapping_mode_get_f(array), 3);
    EXPECT_EQ(map_mapped_array_reference_mode_get_f(array), -7);
    map_mapped_array_mapping_mode_set(array, 11);
    EXPECT_EQ(map_mapped_array_mapping_mode_get_f(array), 11);

    EXPECT_EQ(map_mapped_array_index_count_get_f(array), 0);
    EXPECT_FALSE(map_mapped_array_data_array_get_f(array));
    EXPECT_EQ(map_mapped_array_data_count_get_f(array), 0);
    // Indices are kept in the order given, repeats included: 4, 0, 4 counts as three.
    for (int32_t i : {4, 0, 4}) EXPECT_TRUE(map_mapped_array_index_append_f(array, i));
    EXPECT_EQ(map_mapped_array_index_count_get_f(array), 3);
    const int32_t* indices = map_mapped_array_index_lock_f(array);
    ASSERT_TRUE(indices);
    EXPECT_EQ(indices[0], 4);
    EXPECT_EQ(indices[1], 0);
    map_mapped_array_index_unlock_f(array);

    DT_DATA_HNDL data = dt_data_create_without_template_f(GMT_DATA_KIND_FLOAT_ARRAY, 44, 4, DT_ELEMENT_KIND_GENERIC);
    dt_data_element_count_set_e(data, 5);
    EXPECT_TRUE(map_mapped_array_data_array_set_f(array, data));
    EXPECT_EQ(map_mapped_array_data_array_get_f(array), data);
    EXPECT_EQ(map_mapped_array_data_count_get_f(array), 5);
    // The array owns the data set into it; disposing of the array has to release both, or the
    // handle count would not match.
    dt_data_dispose(array);
}

TEST_F(MappedArray, MissingPartsReadAsNothing) {
    // A directory without children: reads give zero or null and writes are dropped, without
    // raising an error.
    DT_DATA_HNDL bare = dt_data_directory_create_f(MAP_DATA_KIND_MAPPED_ARRAY);
    EXPECT_FALSE(map_mapped_array_index_append_f(bare, 1));
    EXPECT_FALSE(map_mapped_array_index_lock_f(bare));
    EXPECT_EQ(map_mapped_array_index_count_get_f(bare), 0);
    map_mapped_array_reference_mode_set(bare, 2);
    EXPECT_EQ(map_mapped_array_reference_mode_get_f(bare), 0);
    EXPECT_FALSE(map_mapped_array_data_array_set_f(bare, nullptr));
    dt_data_dispose(bare);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(MappedArray, CreationFailureLeavesNothing) {
    // Creation needs at least five allocations, and whichever of them fails, the records already
    // made must be released.
    for (int32_t n = 1; n <= 5; ++n) {
        em_error_reset();
        hm_allocation_fail_after(n);
        EXPECT_FALSE(map_mapped_array_hnld_create_f(MAP_DATA_KIND_MAPPED_ARRAY, 0, 0)) << n;
        EXPECT_TRUE(em_error_occurred_f());
        EXPECT_EQ(hm_live_handle_count(), live_before_);
    }
}

} // namespace
