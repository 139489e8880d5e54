// A record's bytes as it would be written to a file, to compare a record before and after.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"

inline std::vector<char> record_image(DT_DATA_HNDL record) {
    Handle h = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(record, h));
    std::vector<char> bytes(*h, *h + mm_handle_size_get_f(h));
    mm_handle_dispose(h);
    return bytes;
}
