// A dance document (from the dance tests' fixture) with helpers to lay out body keys, read
// the live key frames of a record and take the file image of the whole dance.
#pragma once

#include <cstring>
#include <vector>

#include "../dance/dance_fixture.h"
#include "core/memory_manager.h"
#include "dance/dance_selection.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_data_variables.h"
#include "edit_motion/edit_bracket.h"

class EditFixture : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        selection_ = dn_dance_selection_create_f();
        ASSERT_TRUE(selection_);
    }
    void TearDown() override {
        dn_dance_selection_dispose(selection_);
        // The document does not own its undo data; the dance document kind disposes it.
        if (DT_DATA_HNDL undo = dc_document_undo_data_get_f(document_)) dt_data_dispose(undo);
        dc_document_undo_data_set(document_, nullptr);
        DanceFixture::TearDown();
    }

    // A dancer whose body keys sit at the frames (each turned by its frame in degrees) and
    // whose earlier history is committed, so the document can be undone to exactly this.
    DT_DATA_HNDL dancer_with_keys(std::vector<int32_t> frames) {
        DT_DATA_HNDL dancer = add_dancer();
        for (int32_t f : frames) body_key(dancer, f, static_cast<float>(f), 0, 0);
        ky_key_frame_deletion_commit(dancer, 0x7fffffff);
        return dancer;
    }

    // The live key frames of the dancer's record of that kind.
    static std::vector<int32_t> keys(DT_DATA_HNDL dancer, int32_t kind = DT_DATA_KIND_KEY_BODY_ANGLES) {
        std::vector<int32_t> frames;
        DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
        for (int32_t i = dt_data_element_next_get_f(record, -1); i >= 0; i = dt_data_element_next_get_f(record, i)) {
            DT_ELEMENT_HEADER_TYPE header; // elements of odd sizes sit at 2-byte aligned addresses
            std::memcpy(&header, dt_data_element_index_ptr_get_f(record, i), sizeof header);
            frames.push_back(header.id);
        }
        return frames;
    }

    // The body key's first joint angle in degrees at a key frame.
    static float body_angle(DT_DATA_HNDL dancer, int32_t frame) {
        DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t index = dt_data_element_index_equal_get_f(record, frame);
        if (index < 0) return -1000.0f;
        uq_quaternion q;
        std::memcpy(&q, dt_data_element_index_ptr_get_f(record, index) + 16, sizeof q);
        return y_degrees(q);
    }

    // The record file image of the whole dance.
    std::vector<char> image() {
        Handle handle = mm_handle_create_f(0);
        EXPECT_FALSE(dt_data_handle_write_e(dc_document_data_hndl_get_f(document_), handle));
        std::vector<char> bytes(*handle, *handle + mm_handle_size_get_f(handle));
        mm_handle_dispose(handle);
        return bytes;
    }

    void select(DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        ASSERT_FALSE(dn_dance_selection_insert_e(selection_, dr_dancer_id_get_f(dancer), start, end));
    }

    DT_DATA_HNDL selection_ = nullptr;
};
