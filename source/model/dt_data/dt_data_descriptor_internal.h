// Shared between the byte swapper, the declaration tables and the file image.
#pragma once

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
