// Type descriptors: named, typed field tables that describe the layout of each data kind,
// and the table-driven byte swapper that turns records between host order and the
// big-endian order of files. The same tables let display and search show any record field
// by field.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "dt_data/dt_data.h"

// Names of an enumeration's values: an item's position in `items` is its value unless
// `value` gives it explicitly. The item list ends with a null name.
struct DTD_TABLE_ITEM_TYPE {
    const char* name;
    const char* value;
};

struct DTD_TABLE_TYPE {
    const char* name;
    const char* header_path;
    const DTD_TABLE_ITEM_TYPE* items;
};

// One field of a type. `count` repeats the type (an array length); -1 ends a table and -2
// marks the variable element array (it also ends the fixed part). A primitive table is a
// single entry whose count is the byte size and whose type is null.
struct dtd_field_entry_type {
    int16_t count;
    const dtd_field_entry_type* type;
    const char* type_name;
    const char* field_name;
    const DTD_TABLE_TYPE* enum_table;
};

constexpr int16_t DTD_END = -1;
constexpr int16_t DTD_VARIABLE = -2;

// A kind's descriptor: its field table starts with the record header. The names serve display;
// `header_path` is null where no declaring header is recorded.
struct dtd_kind_entry_type {
    int32_t kind;
    const dtd_field_entry_type* table;
    const char* type_name;
    const char* declared_type_name;
    const char* kind_constant_name;
    const char* header_path;
};

// Primitive tables.
extern const dtd_field_entry_type char_dtd_type[];
extern const dtd_field_entry_type boolean_dtd_type[];
extern const dtd_field_entry_type short_dtd_type[];
extern const dtd_field_entry_type long_dtd_type[];
extern const dtd_field_entry_type float_dtd_type[];
extern const dtd_field_entry_type en_short_double_type_dtd_type[];
extern const dtd_field_entry_type en_long_double_type_dtd_type[];
extern const dtd_field_entry_type hndl_dtd_type[];
extern const dtd_field_entry_type ptr_dtd_type[];

// Aliases and arrays: dt_stamp_type (a long), fr_fraction_type (a short), un_unit_type (a
// fraction), st_str_type (256 chars), skj_joint_name_type (30 chars), matrix (16 floats).
extern const dtd_field_entry_type dt_stamp_type_dtd_type[];
extern const dtd_field_entry_type fr_fraction_type_dtd_type[];
extern const dtd_field_entry_type un_unit_type_dtd_type[];
extern const dtd_field_entry_type st_str_type_dtd_type[];
extern const dtd_field_entry_type skj_joint_name_type_dtd_type[];
extern const dtd_field_entry_type matrix_dtd_type[];

// The record layer's own types.
extern const dtd_field_entry_type DT_DATA_MEMORY_ONLY_HEADER_TYPE_dtd_type[];
extern const dtd_field_entry_type DT_DATA_SMALL_HEADER_TYPE_dtd_type[];
extern const dtd_field_entry_type DT_DATA_HEADER_TYPE_dtd_type[];
extern const dtd_field_entry_type DT_SELECTION_TYPE_dtd_type[];
extern const dtd_field_entry_type DT_ELEMENT_HEADER_TYPE_dtd_type[];
extern const dtd_field_entry_type DT_DATA_DIRECTORY_TYPE_dtd_type[];

constexpr int32_t DTD_DECLARATION_COUNT = 136;
// The kind descriptors, searched in order for the first matching kind; ended by null. The order
// of the first 120 decides which layout a shared kind takes (kind 0, kind 35); the rest describe
// kinds that reach files without one of those.
extern const dtd_kind_entry_type* const dtd_data_declaration_table[DTD_DECLARATION_COUNT + 1];

// The field table of the first descriptor of `kind`, or null when it has none.
const dtd_field_entry_type* dtb_kind_table_find(int32_t kind);
// The descriptor itself (names for display), or null.
const dtd_kind_entry_type* dtb_kind_entry_find(int32_t kind);

// The value with its bytes in reverse order.
int32_t dtb_swap_bytes(int32_t value);
int16_t dtb_swap_bytes(int16_t value);

// Converts `count` consecutive items of type `table` from source to destination (which may be
// the same), touching no byte at or past destination + length. Null arguments do nothing.
void dtb_swap_bytes_using_table(const char* source, char* destination, const dtd_field_entry_type* table, int32_t count,
                                int32_t length);

// Turns a record in host order into file order in place (header, fields and generic or
// ordered elements); the walk never leaves the record's block. Null is ignored.
void dtb_data_byte_swap_write(DT_DATA_HNDL record);
// Turns a record in file order into host order in place and settles its element kind.
void dtb_data_byte_swap_read(DT_DATA_HNDL record);
// Settles a stored element kind: a negated value is turned back, a non-negated one with
// element size 4 is a directory of an older file, and kinds whose template keeps ordered
// elements get element kind 3.
int16_t dtb_element_kind_settle_f(int16_t stored, int32_t kind, int32_t element_size);

// The key-frame tables the subsystem owning key frames installs: a descriptor for a record
// (in host order for `write_create`, in file order for `read_create`) or null, and the
// hand-back of a table those returned. The default knows no key-frame record.
struct DTB_KEY_FRAME_TABLES_TYPE {
    const dtd_field_entry_type* (*write_create)(DT_DATA_HNDL record);
    const dtd_field_entry_type* (*read_create)(DT_DATA_HNDL record);
    void (*dispose)(const dtd_field_entry_type* table);
};
extern hk_hook_table<DTB_KEY_FRAME_TABLES_TYPE> dtb_key_frame_tables;
