// Read-only services over record trees: a walk over one record's fields driven by its type
// descriptor that hands each field to a visitor with the text of its value, the size and the
// boxes of a tree drawn as a hierarchy, and the search of a tree for the records of one kind.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "dt_data/dt_data_descriptor.h"

constexpr int32_t DT_DATA_KIND_SEARCH_RESULT = fourcc("DTSR");

// Fixed-point lengths are shown multiplied by this (1.0 until the data browser sets another).
extern float dttr_unit_scale;

// Receives the fields of a walk. The base counts the nesting depth and answers true.
class dttr_data_traverse_using_table_class {
public:
    virtual ~dttr_data_traverse_using_table_class() = default;
    // Raise / lower the nesting depth; return it.
    virtual int32_t push();
    virtual int32_t pop();
    // One field (or the second and later value of an array of numbers) at `position`.
    virtual bool node_do_f(const dtd_field_entry_type* entry, const char* position, int32_t index);
    // The start of element `index` of a record's element array.
    virtual bool element_begin_f(const dtd_field_entry_type* entry, const char* position, int32_t index);
    // The text of the value at `position` (at most length - 1 characters); null with `out` empty
    // for a type it does not show.
    virtual char* field_value_string_get_f(const dtd_field_entry_type* entry, const char* position, char* out,
                                           int16_t length);

    int32_t depth = 0;
};

// A record's box in a hierarchy drawing, laid out as the 2D graphics rectangle (16-bit each).
struct dttr_box_type {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// Lays a tree out in boxes, left to right by depth and top to bottom by leaves.
class dttr_data_hierarchy_rects_traverse_class {
public:
    virtual ~dttr_data_hierarchy_rects_traverse_class() = default;
    // Drawing or hit testing of one record's box; false stops the layout.
    virtual bool node_do_f(DT_DATA_HNDL record, int32_t index, dttr_box_type* box) = 0;
    // Boxes `record` (slot `index` of its parent) at `level` and its subtree from row *row on;
    // *row ends past the last leaf. Children that are not live records are left out; edges
    // beyond +-32000 are pinned there. False when node_do_f stopped it.
    bool data_tree_rects_traverse_f(DT_DATA_HNDL record, int32_t index, int32_t level, int32_t* row);

    int32_t row_height = 0;
    int32_t column_width = 0;
    int32_t box_height = 0;
    int32_t box_width = 0;
    int32_t top_margin = 0;
    int32_t left_margin = 0;
};

// The kind descriptor of the record's kind, or null.
const dtd_kind_entry_type* dttr_data_declaration_kind_table_find_f(DT_DATA_HNDL record);
// The record's field table: its kind's, the key-frame tables', or its header's; null when none.
const dtd_field_entry_type* dttr_data_kind_table_find_f(DT_DATA_HNDL record);
// Walks the record's fixed part and then its element array (never its children); true.
bool dttr_data_traverse_shallow_using_table_f(DT_DATA_HNDL record, dttr_data_traverse_using_table_class* visitor);
// Walks `count` items of type `table` from `start` within `length` bytes; element starts are
// announced when count is above 1.
void dttr_data_traverse_ptr_using_table(const char* start, const dtd_field_entry_type* table, int32_t count,
                                        int32_t length, dttr_data_traverse_using_table_class* visitor);
// The recursive walk: advances *position; false when an item would pass `end`.
bool dttr_traverse_recursive_f(const char** position, const dtd_field_entry_type* table, int32_t count, const char* end,
                               dttr_data_traverse_using_table_class* visitor, boolean elements);
// The value text of a field entry (or of a type, with its repeat count); null with `out` empty
// when it is not a type shown.
char* dttr_field_value_string_get_f(const dtd_field_entry_type* entry, const char* position, char* out, int16_t length,
                                    int32_t count);
// The name of item `value` (from 0) of an enumeration, at most 255 characters; null when absent.
char* dttr_enum_string_get_f(const DTD_TABLE_TYPE* table, int32_t value, char* out);

// Width of a tree in leaves (a record that is not a directory is 1); children that are not
// live records count nothing, here and in the depth.
int32_t dttr_data_tree_max_width_get_f(DT_DATA_HNDL record);
// Depth of a tree counted from `depth` at the record.
int32_t dttr_data_tree_depth_get_f(DT_DATA_HNDL record, int32_t depth);

// A new 'DTSR' directory of every record of `kind` in the tree (a found record's children are
// not searched). Shared: each holds a reference; otherwise the result's element kind is 1 and
// disposing it leaves the records alone. Null on error.
DT_DATA_HNDL dts_data_search_f(DT_DATA_HNDL root, int32_t kind, boolean shared);
// The walk of the search; returns the error state.
bool dts_data_search_recursive_e(DT_DATA_HNDL record, int32_t kind, DT_DATA_HNDL result, boolean shared);
