/*
 * Walks the bytes of typed records as their field tables describe them, hands the fields to a
 * visitor and turns field values into text. A shallow walk picks the record's table, locks the
 * record and passes first the fixed part, then the elements to one recursive routine, which moves
 * a single position through nested types while the visitor's depth follows. The tree functions go
 * from record to child instead: they measure width and depth, give each record a box, or gather
 * the records of one kind into a result directory.
 */
#include "dt_data/dt_data_traverse.h"

#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "core/strings.h"
#include "dt_data/dt_data_descriptor_internal.h"
#include "dt_data/dt_data_internal.h"

// Used by unit_text for its third number only, so changing it alters the texts shown and no stored
// value.
float dttr_unit_scale = 1.0f;

namespace {

// Fixed-point one: a stored 8192 reads as 8192 / 16384 = 0.5.
constexpr float UNIT = 16384.0f;
// A full turn divided by 65536 steps, rounded, so 16384 comes out as about 90 degrees.
constexpr float UNIT_ANGLE_DEGREES = 0.00549316f;

// Copies the bytes because a field may lie at an address that does not suit T's alignment, where
// reading through a cast pointer would be undefined.
template <class T>
T value_at(const char* position) {
    T value;
    std::memcpy(&value, position, sizeof value);
    return value;
}

// A character array shown up to its first NUL or its end.
char* chars_text(const char* position, int32_t count, char* out, int16_t length) {
    int32_t n = 0;
    while (n < count && position[n]) ++n;
    // Keeps one byte for the closing NUL: with a length of 10 at most 9 characters are copied. The
    // length must be at least 1, which the callers check first.
    n = std::min<int32_t>(n, length - 1);
    std::memcpy(out, position, static_cast<size_t>(n));
    out[n] = 0;
    return out;
}

char* unit_text(const char* position, char* out, int16_t length) {
    int16_t v = value_at<int16_t>(position);
    return st_nprintf_f(out, length, "%hd, %f, %f", v, v / UNIT, v / UNIT * dttr_unit_scale);
}

// Tables are compared by address, so a copy of a table with the same contents does not match.
bool is_one_of(const dtd_field_entry_type* table, std::initializer_list<const dtd_field_entry_type*> tables) {
    return std::find(tables.begin(), tables.end(), table) != tables.end();
}

// A walk that only measures: whether a composite field lies whole before the end.
class extent_probe : public dttr_data_traverse_using_table_class {};

// A directory's child a tree walk may enter: a live record (a damaged tree may hold stale slots).
DT_DATA_HNDL tree_child_get_f(DT_DATA_HNDL record, int32_t n) {
    DT_DATA_HNDL child = dt_data_element_hndl_get_f(record, n);
    return dt_data_hndl_validate_f(child, nullptr) ? child : DT_DATA_HNDL();
}

// A box edge pinned to the 16-bit range: a far box lies empty at the edge instead of wrapping
// onto the screen.
int16_t box_edge(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, -32000, 32000)); }

} // namespace

// Visitor ----------------------------------------------------------------------------------
int32_t dttr_data_traverse_using_table_class::push() { return ++depth; }
int32_t dttr_data_traverse_using_table_class::pop() { return --depth; }
// The default visitor accepts everything and does nothing, which is what lets extent_probe measure
// without side effects. The table walk does not look at this result, so returning false does not
// end it.
bool dttr_data_traverse_using_table_class::node_do_f(const dtd_field_entry_type*, const char*, int32_t) { return true; }
bool dttr_data_traverse_using_table_class::element_begin_f(const dtd_field_entry_type*, const char*, int32_t) {
    return true;
}

// Tries the declared type name first, then the entry itself, then the entry's type with its repeat
// count. The names must come first, since a named type would otherwise be shown by the plainer
// rule for its underlying type.
char* dttr_data_traverse_using_table_class::field_value_string_get_f(const dtd_field_entry_type* entry,
                                                                     const char* position, char* out, int16_t length) {
    if (!entry || !position || !out || length <= 0) return nullptr;
    const char* name = entry->type_name ? entry->type_name : "";
    if (!std::strcmp(name, "un_unit_type") || !std::strcmp(name, "fr_fraction_type"))
        return unit_text(position, out, length);
    if (!std::strcmp(name, "sk_joint_id_type")) return st_nprintf_f(out, length, "%hd", value_at<int16_t>(position));
    if (!std::strcmp(name, "dt_stamp_type")) return st_nprintf_f(out, length, "%ld", value_at<int32_t>(position));
    if (!std::strcmp(name, "gm_2d_coord_type")) {
        int16_t v = value_at<int16_t>(position);
        return st_nprintf_f(out, length, "%hd, %f", v, static_cast<double>(v));
    }
    if (!std::strcmp(name, "un_unit_angle_type")) {
        // Read unsigned so that angles run from 0 up to a full turn: 49152 gives about 270
        // degrees, not -90.
        uint16_t v = value_at<uint16_t>(position);
        return st_nprintf_f(out, length, "%hd, %f", v, v * UNIT_ANGLE_DEGREES);
    }
    if (char* text = dttr_field_value_string_get_f(entry, position, out, length, 0)) return text;
    if (!entry->type) return nullptr;
    return dttr_field_value_string_get_f(entry->type, position, out, length, entry->count);
}

// Walks ------------------------------------------------------------------------------------
const dtd_kind_entry_type* dttr_data_declaration_kind_table_find_f(DT_DATA_HNDL record) {
    return record ? dtb_kind_entry_find(hdr(record).kind) : nullptr;
}

const dtd_field_entry_type* dttr_data_kind_table_find_f(DT_DATA_HNDL record) {
    bool from_key_frames;
    return dtb_data_table_choose_f(record, false, &from_key_frames);
}

// Advances *position over `count` repeats of the table and returns false once a field does not fit
// before `end`. The entries stop at the first count that is not positive, so a variable part is
// not entered here. `elements` is passed on as false, so only the outermost repeats are announced.
// Each way out pops the depth pushed at the start.
bool dttr_traverse_recursive_f(const char** position, const dtd_field_entry_type* table, int32_t count, const char* end,
                               dttr_data_traverse_using_table_class* visitor, boolean elements) {
    visitor->push();
    bool even_end = dtb_type_even_end_f(table);
    for (int32_t j = 0; j < count; ++j) {
        if (elements) visitor->element_begin_f(table, *position, j);
        for (const dtd_field_entry_type* e = table; e->count > 0; ++e) {
            if (e->type) {
                // A field is shown whole (its characters as one text, say) only when all of it
                // lies before the end: a record cut short is never read past.
                const char* probe = *position;
                // The trial walk moves its own copy of the position and reports to a visitor that
                // ignores it, so the real visitor never sees a composite that is cut short.
                extent_probe measure;
                if (!dttr_traverse_recursive_f(&probe, e->type, e->count, end, &measure, false)) {
                    *position = probe;
                    visitor->pop();
                    return false;
                }
                visitor->node_do_f(e, *position, j);
                if (!dttr_traverse_recursive_f(position, e->type, e->count, end, visitor, false)) {
                    visitor->pop();
                    return false;
                }
                continue;
            }
            int32_t n = e->count;
            // An entry without a type is a primitive whose count is its size in bytes. Those
            // longer than one byte start at an even address, so one due at 101 is read at 102. The
            // address is tested, not the offset, so the start of the data must itself be even.
            if (n > 1 && (reinterpret_cast<uintptr_t>(*position) & 1)) ++*position;
            if (end - *position < n) {
                *position += n;
                visitor->pop();
                return false;
            }
            // The first repeat was already shown through the enclosing field, so a field of three
            // shorts gets one call for itself and two more for repeats 1 and 2. Characters are
            // left out because they are shown as one text.
            if (j > 0 && !is_one_of(table, {char_dtd_type, hndl_dtd_type, ptr_dtd_type}))
                visitor->node_do_f(e, *position, j);
            *position += n;
            break;
        }
        // Pads each repeat, not only the last: a 3-byte type with an even end has its repeats at
        // offsets 0, 4 and 8.
        if (even_end && (reinterpret_cast<uintptr_t>(*position) & 1)) ++*position;
    }
    visitor->pop();
    return true;
}

// Repeats are announced through element_begin_f only when there is more than one. A walk cut short
// simply ends, with the fields before the cut already visited.
void dttr_data_traverse_ptr_using_table(const char* start, const dtd_field_entry_type* table, int32_t count,
                                        int32_t length, dttr_data_traverse_using_table_class* visitor) {
    if (!start || !table || !visitor || count <= 0 || length <= 0) return;
    const char* position = start;
    dttr_traverse_recursive_f(&position, table, count, start + length, visitor, count > 1);
}

bool dttr_data_traverse_shallow_using_table_f(DT_DATA_HNDL record, dttr_data_traverse_using_table_class* visitor) {
    if (!visitor) return true;
    bool from_key_frames = false;
    const dtd_field_entry_type* table = dtb_data_table_choose_f(record, false, &from_key_frames);
    if (!table) return true;
    // The walk uses raw pointers into the record, so it stays locked until both parts are done.
    dt_data_lock(record);
    const char* base = *record.as<char>();
    int32_t size = hm_handle_size(record.number());
    const DT_DATA_HEADER_TYPE_STRUCT& h = hdr(record);
    dttr_data_traverse_ptr_using_table(base, table, 1, std::min(h.fixed_size, size), visitor);
    const dtd_field_entry_type* element = variable_entry_type(table);
    // Widened before multiplying, because a damaged count and size could overflow 32 bits and pass
    // the test below. Three elements of 24 bytes after a fixed part of 84 need a handle of at
    // least 156 bytes; otherwise no element is visited.
    int64_t elements = static_cast<int64_t>(h.element_count) * h.element_size;
    if (element && h.fixed_size >= 0 && h.fixed_size <= size && elements > 0 && h.fixed_size + elements <= size)
        dttr_data_traverse_ptr_using_table(base + h.fixed_size, element, h.element_count,
                                           static_cast<int32_t>(elements), visitor);
    dt_data_unlock(record);
    // A table built from key frames belongs to this call and is given back only after the walks
    // that read it.
    if (from_key_frames) dtb_key_frame_tables.get().dispose(table);
    return true;
}

// Value texts ------------------------------------------------------------------------------
char* dttr_enum_string_get_f(const DTD_TABLE_TYPE* table, int32_t value, char* out) {
    if (!table || !table->items || !out || value < 0) return nullptr;
    // The value is an index into a list that ends with a null name, so with three names a value of
    // 3 yields null. `out` needs room for 256 characters.
    for (int32_t i = 0; table->items[i].name; ++i)
        if (i == value) return st_str_copy_f(out, table->items[i].name, 256);
    return nullptr;
}

// Leaves `out` empty and returns null for a type it does not know, which lets a caller try another
// table. The enum test comes first because it needs the field's own entry rather than its type.
char* dttr_field_value_string_get_f(const dtd_field_entry_type* entry, const char* position, char* out, int16_t length,
                                    int32_t count) {
    if (!out || length <= 0) return nullptr;
    out[0] = 0;
    if (!entry || !position) return nullptr;
    if (entry->enum_table && is_one_of(entry->type, {short_dtd_type, char_dtd_type, long_dtd_type})) {
        int32_t value = entry->type == short_dtd_type  ? value_at<int16_t>(position)
                        : entry->type == char_dtd_type ? static_cast<uint8_t>(*position)
                                                       : value_at<int32_t>(position);
        char name[256];
        if (dttr_enum_string_get_f(entry->enum_table, value, name))
            return st_nprintf_f(out, length, "%s, %ld", name, value);
        return st_nprintf_f(out, length, "%ld", value);
    }
    if (entry == st_str_type_dtd_type) return chars_text(position, 256, out, length);
    if (entry == en_short_double_type_dtd_type)
        return st_nprintf_f(out, length, "%f", static_cast<double>(static_cast<float>(value_at<double>(position))));
    if (entry == un_unit_type_dtd_type || entry == fr_fraction_type_dtd_type) return unit_text(position, out, length);
    if (entry == short_dtd_type) return st_nprintf_f(out, length, "%hd", value_at<int16_t>(position));
    if (entry == long_dtd_type) {
        int32_t value = value_at<int32_t>(position);
        char code[5];
        fourcc_text(value, code);
        return st_nprintf_f(out, length, "%ld, %.4s", value, code);
    }
    if (entry == float_dtd_type) return st_nprintf_f(out, length, "%f", static_cast<double>(value_at<float>(position)));
    if (entry == boolean_dtd_type) {
        uint8_t b = static_cast<uint8_t>(*position);
        if (b == 1) return st_nprintf_f(out, length, "TRUE");
        if (b == 0) return st_nprintf_f(out, length, "FALSE");
        // A byte that is neither 0 nor 1 is shown raw, so damaged data stays visible.
        return st_nprintf_f(out, length, "%c, %hd", b, b);
    }
    if (entry == char_dtd_type) {
        if (count > 1) return chars_text(position, count, out, length);
        uint8_t c = static_cast<uint8_t>(*position);
        return st_nprintf_f(out, length, "%c, %hd", c, c);
    }
    if (entry->type == char_dtd_type && entry->count > 1) return chars_text(position, entry->count, out, length);
    return nullptr;
}

// Tree size and layout ---------------------------------------------------------------------
int32_t dttr_data_tree_max_width_get_f(DT_DATA_HNDL record) {
    if (!is_directory(record)) return 1;
    int32_t sum = 0;
    for (int32_t i = 0; i < hdr(record).element_count; ++i)
        if (DT_DATA_HNDL child = tree_child_get_f(record, i)) sum += dttr_data_tree_max_width_get_f(child);
    // Counts the record itself plus its children's widths, but at least one per slot: two plain
    // children give max(2, 3) = 3, and five empty slots give 5.
    return std::max(hdr(record).element_count, 1 + sum);
}

// `depth` is the level of `record` itself; starting at 0, a root with a child and a grandchild
// gives 2.
int32_t dttr_data_tree_depth_get_f(DT_DATA_HNDL record, int32_t depth) {
    if (!is_directory(record)) return depth;
    int32_t deepest = depth;
    for (int32_t i = 0; i < hdr(record).element_count; ++i)
        if (DT_DATA_HNDL child = tree_child_get_f(record, i))
            deepest = std::max(deepest, dttr_data_tree_depth_get_f(child, depth + 1));
    return deepest;
}

// Only a record that is not a directory moves *row on, so a first child shares its parent's row
// one column further right. A root with two plain children puts them on rows 0 and 1 and leaves
// *row at 2. A false from node_do_f ends the whole walk.
bool dttr_data_hierarchy_rects_traverse_class::data_tree_rects_traverse_f(DT_DATA_HNDL record, int32_t index,
                                                                          int32_t level, int32_t* row) {
    if (!record || !row) return true;
    const int64_t top = top_margin + static_cast<int64_t>(*row) * row_height;
    const int64_t left = left_margin + static_cast<int64_t>(level) * column_width;
    dttr_box_type box{box_edge(top), box_edge(left), box_edge(top + box_height), box_edge(left + box_width)};
    if (!node_do_f(record, index, &box)) return false;
    if (!is_directory(record)) {
        ++*row;
        return true;
    }
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        DT_DATA_HNDL child = tree_child_get_f(record, i);
        if (child && !data_tree_rects_traverse_f(child, i, level + 1, row)) return false;
    }
    return true;
}

// Search -----------------------------------------------------------------------------------
bool dts_data_search_recursive_e(DT_DATA_HNDL record, int32_t kind, DT_DATA_HNDL result, boolean shared) {
    if (!record || !result) return em_error_occurred_f();
    if (hdr(record).kind == kind) {
        if (shared) {
            dtr_data_reference_element_insert_f(result, record, -1);
        } else {
            // The unshared result lists handle numbers as plain elements: it owns none of them.
            const uint32_t number = record.number();
            dt_data_elements_insert_e(result, &number, -1, 1);
        }
        return em_error_occurred_f();
    }
    if (!is_directory(record)) return em_error_occurred_f();
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(record, i);
        if (child && dts_data_search_recursive_e(child, kind, result, shared)) break;
    }
    return em_error_occurred_f();
}

// No match gives an empty directory, while null means failure. An error already on the stack
// before the call counts as failure too.
DT_DATA_HNDL dts_data_search_f(DT_DATA_HNDL root, int32_t kind, boolean shared) {
    DT_DATA_HNDL result = dt_data_directory_create_f(DT_DATA_KIND_SEARCH_RESULT);
    if (!result) return nullptr;
    // Unshared, the result holds no references: as plain elements its disposal never reaches them.
    if (!shared) hdr(result).element_kind = DT_ELEMENT_KIND_GENERIC;
    if (dts_data_search_recursive_e(root, kind, result, shared)) {
        dt_data_dispose(result);
        return nullptr;
    }
    return result;
}
