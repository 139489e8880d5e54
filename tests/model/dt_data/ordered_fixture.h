// Small ordered undoable records for the tests: kind 11 (24-byte elements, an 8-byte data
// part whose first long is `value`), written and read back element by element.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <random>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_file.h"
#include "support/record_image.h"

namespace ordered_fixture {

constexpr int32_t KIND = DT_DATA_KIND_KEY_BODY_ANGLES;
constexpr int32_t DATA_SIZE = 8;

// The defaults let a test write {5} for a live element or {10, 3} for one deleted under stamp 3. A
// stamp of 0 means not deleted or not inserted, and id -1 marks an empty element.
struct El {
    int32_t id;
    int32_t deleted = 0;
    int32_t inserted = 0;
    int32_t value = 0;
    bool operator==(const El&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const El& e) {
    return out << "{id " << e.id << " del " << e.deleted << " ins " << e.inserted << " v " << e.value << "}";
}

// Reads the bytes by copy, so the element's address needs no particular alignment. The header's
// user_data and the second data value are not returned, so comparing El values does not cover
// them.
inline El element_at(DT_DATA_HNDL record, int32_t n) {
    DT_ELEMENT_HEADER_TYPE h;
    int32_t value;
    const char* at = dt_data_element_index_ptr_get_f(record, n);
    std::memcpy(&h, at, sizeof h);
    std::memcpy(&value, at + sizeof h, sizeof value);
    return {h.id, h.deleted_stamp, h.inserted_stamp, value};
}

inline void element_put(char* at, const El& e) {
    // The header takes the inserted stamp before the deleted one, the opposite of the order in El.
    DT_ELEMENT_HEADER_TYPE h = {e.id, 0, e.inserted, e.deleted};
    std::memcpy(at, &h, sizeof h);
    int32_t data[2] = {e.value, 0};
    std::memcpy(at + sizeof h, data, sizeof data);
}

// Neither sorts nor checks the ids. The caller owns the record until it passes it to own or
// inserts it into a tree.
inline DT_DATA_HNDL make(const std::vector<El>& elements) {
    DT_DATA_HNDL record = dt_data_create_f(KIND, 0, static_cast<int32_t>(elements.size()));
    int32_t n = 0;
    for (const El& e : elements) element_put(dt_data_element_index_ptr_get_f(record, n++), e);
    return record;
}

inline std::vector<El> elements(DT_DATA_HNDL record) {
    std::vector<El> out;
    for (int32_t i = 0; i < dt_data_element_count_get_f(record); ++i) out.push_back(element_at(record, i));
    return out;
}

// Ids of the live elements in array order.
inline std::vector<int32_t> live_ids(DT_DATA_HNDL record) {
    std::vector<int32_t> out;
    for (const El& e : elements(record))
        if (e.deleted == 0 && e.id != -1) out.push_back(e.id);
    return out;
}

// 0 .. count - 1 forwards, backwards and shuffled by the seed.
inline std::array<std::vector<int32_t>, 3> three_orders(int32_t count, uint32_t seed) {
    std::array<std::vector<int32_t>, 3> orders;
    for (int32_t k = 0; k < count; ++k) {
        orders[0].push_back(k);
        orders[1].push_back(count - 1 - k);
    }
    orders[2] = orders[0];
    // The fixed seed makes the shuffled order repeatable from run to run.
    std::shuffle(orders[2].begin(), orders[2].end(), std::mt19937(seed));
    return orders;
}

class OrderedTest : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        for (DT_DATA_HNDL r : owned_) dt_data_dispose(r);
        em_error_reset();
    }
    // Call this once for a record: each entry is disposed of in TearDown, so a repeated one would
    // be disposed of twice.
    DT_DATA_HNDL own(DT_DATA_HNDL record) {
        owned_.push_back(record);
        return record;
    }
    // The qualified name is needed, as a plain make here would call this method again without end.
    DT_DATA_HNDL make(const std::vector<El>& elements) { return own(ordered_fixture::make(elements)); }

private:
    std::vector<DT_DATA_HNDL> owned_;
};

} // namespace ordered_fixture
