#include "documents/function_table.h"

#include <gtest/gtest.h>

namespace {

int32_t one(int32_t) { return 1; }
int32_t two(int32_t) { return 2; }
int32_t three(int32_t) { return 3; }
int32_t hidden(int32_t) { return 99; }

using unary = int32_t (*)(int32_t);

// Answer of the function found, 0 for none.
int32_t call(fn_function_type f) { return f ? fn_function_cast<unary>(f)(0) : 0; }

TEST(FunctionTable, LookupTakesTheFirstMatchAndStopsAtTheEnd) {
    const FN_TABLE_RECORD_TYPE first[] = {
        fn_entry(0, &one), fn_entry(2, &two), fn_entry(2, &three), {FN_END_KEY, nullptr}, fn_entry(5, &hidden)};
    const FN_TABLE_RECORD_TYPE second[] = {fn_entry(0, &three), {FN_END_KEY, nullptr}};
    const FN_DIRECTORY_RECORD_TYPE directory[] = {{4, first},  {6, nullptr},          {4, second},
                                                  {9, second}, {FN_END_KEY, nullptr}, {10, first}};
    struct Case {
        int16_t kind, operation;
        int32_t answer;
    } cases[] = {
        {4, 0, 1},  // first entry of the first table of kind 4
        {4, 2, 2},  // the first of two entries with the key
        {4, 5, 0},  // an entry after the end is never seen
        {4, 1, 0},  // no such operation, though a later table of kind 4 might have one
        {9, 0, 3},  // another kind
        {6, 0, 0},  // a kind without a table
        {10, 0, 0}, // a kind after the end of the directory
        {7, 0, 0},  // no such kind
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(fn_function_ptr_get_f(directory, c.kind, c.operation)), c.answer)
            << "kind " << c.kind << " operation " << c.operation;
    EXPECT_EQ(call(fn_function_ptr_get_from_function_table_f(first, 2)), 2);
    EXPECT_EQ(fn_function_ptr_get_from_function_table_f(nullptr, 0), nullptr);
    EXPECT_EQ(fn_function_ptr_get_f(nullptr, 4, 0), nullptr);
}

} // namespace
