// Shared between the byte swapper, the declaration tables and the file image.
#pragma once

#include <cstdint>

#include "dt_data/dt_data_descriptor.h"

// Entry builders for the declaration tables.
constexpr dtd_field_entry_type dtd_entry(int16_t count, const dtd_field_entry_type* type, const char* type_name,
                                         const char* field_name, const DTD_TABLE_TYPE* enum_table = nullptr) {
    return {count, type, type_name, field_name, enum_table};
}
constexpr dtd_field_entry_type dtd_end_entry = {DTD_END, nullptr, nullptr, nullptr, nullptr};

#define DTD_FIELD(T, name) dtd_entry(1, T##_dtd_type, #T, name)
#define DTD_ARRAY(T, n, name) dtd_entry(n, T##_dtd_type, #T, name)
#define DTD_ENUM(T, name, table) dtd_entry(1, T##_dtd_type, #T, name, table)
#define DTD_ELEMENTS(T, name) dtd_entry(DTD_VARIABLE, T##_dtd_type, #T, name)

// Whether a composite type ends padded to an even size (it holds something wider than a byte).
bool dtb_type_even_end_f(const dtd_field_entry_type* table);

// The field table that converts the record, its header read in file order or in host order: its
// kind's, a movie channel placement's, the key-frame tables' (then *from_key_frames is set and the
// table goes back through their dispose) or its header's own; null when none fits.
const dtd_field_entry_type* dtb_data_table_choose_f(DT_DATA_HNDL record, bool file_order, bool* from_key_frames);

// Undoes dtb_data_byte_swap_write on a record the writer converted, element kind untouched.
void dtb_data_byte_swap_back(DT_DATA_HNDL record);

// A table compiled into the items a walk over it meets, in the order it meets them: runs of
// like items side by side, each copied (one byte), reversed (2, 4, 8 or 10 bytes) or left as it
// is (handles, pointers, other sizes). Running a plan does what the walk does, item for item,
// without looking at the table again, so an element array converts run by run.
struct dtb_step {
    int64_t offset; // of the first item, from the start of the walk
    int32_t count;
    uint8_t width;
    uint8_t action; // DTB_STEP_COPY, DTB_STEP_REVERSE or DTB_STEP_LEAVE
};
constexpr uint8_t DTB_STEP_COPY = 0;
constexpr uint8_t DTB_STEP_REVERSE = 1;
constexpr uint8_t DTB_STEP_LEAVE = 2;

class dtb_plan {
public:
    static constexpr int32_t CAPACITY = 192; // more runs than any declared type needs
    // Too many runs: the caller walks the table instead.
    bool full() const { return overflow_; }
    int32_t size() const { return size_; }
    const dtb_step& operator[](int32_t i) const { return steps_[i]; }
    // Appends one item, joining it to the last run when it continues it.
    void add(int64_t offset, int64_t width, uint8_t action);
    // Keeps the items that end within `bound`, as a walk bounded there converts them.
    void fit(int64_t bound);

private:
    dtb_step steps_[CAPACITY];
    int32_t size_ = 0;
    bool overflow_ = false;
};

// The plan of `count` repetitions of the table from position 0; false when it would not fit.
bool dtb_plan_make(dtb_plan& plan, const dtd_field_entry_type* table, int32_t count);
// Runs a fitted plan from source into destination (the two may be the same): what
// dtb_swap_bytes_using_table does, item for item.
void dtb_plan_run(const dtb_plan& plan, const char* source, char* destination);

// What writing and reading an image share: the record's conversion table (as
// dtb_data_table_choose_f chooses it) and the plan that converts its elements.
class dtb_image_elements {
public:
    dtb_image_elements(const dtb_image_elements&) = delete;
    dtb_image_elements& operator=(const dtb_image_elements&) = delete;
    // Converts, in place, `count` whole elements; nothing for elements the image keeps as they
    // are (directories, records without a variable entry).
    void elements_convert(char* elements, int32_t count) const;

protected:
    dtb_image_elements() = default;
    ~dtb_image_elements();
    // Chooses the record's table, its header read in file order or in host order.
    void table_choose(DT_DATA_HNDL record, bool file_order);
    // Plans elements of that kind and size (host order) by the table's variable entry.
    void elements_plan(int16_t element_kind, int32_t element_size);

    const dtd_field_entry_type* table_ = nullptr;

private:
    bool from_key_frames_ = false;
    dtb_plan elements_;
    bool elements_planned_ = false;
    const dtd_field_entry_type* element_type_ = nullptr;
    int32_t element_size_ = 0;
};

// Writing a record's image without changing the record: its header and fields, and its
// elements, converted to file order in copies of them, by tables chosen as
// dtb_data_byte_swap_write chooses them.
class dtb_image_converter : public dtb_image_elements {
public:
    explicit dtb_image_converter(DT_DATA_HNDL record);
    // Converts, in place, a copy of the record's first fixed_size bytes whose header says what
    // the image holds (element count and negated element kind); the sizes are the caller's.
    void fields_convert(char* copy, int32_t fixed_size) const;
};

// Reading a record's image with its elements turned to host order as they arrive: made once
// the record holds its image's header and fields (still in file order, sizes as in memory),
// it converts copies of whole elements, then the header and fields (settling the element kind),
// as dtb_data_byte_swap_read converts the whole record.
class dtb_image_reader : public dtb_image_elements {
public:
    explicit dtb_image_reader(DT_DATA_HNDL record);
    // Turns the record's header and fields to host order and settles its element kind.
    void fields_finish(DT_DATA_HNDL record) const;
};
