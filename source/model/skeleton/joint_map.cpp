/*
 * Keeps a table that says which source joint or joint range drives which destination joint or
 * range, and uses it to carry rotations and selections from one skeleton to another. A map is
 * usually created, given one unmapped entry per destination by the initialize call, then filled by
 * name guessing, mirroring or the reversed map before the values are mapped. Reading goes through
 * read_table, which also accepts a 3.9 table, while editing goes through
 * jtm_joint_map_table_hndl_get_f, which finds nothing in a map that holds only a 3.9 table.
 * Entries are handled as copies, so a changed entry takes effect only when it is put back.
 * Failures show up as null handles or as a grown error count.
 */
#include "skeleton/joint_map.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "core/error_manager.h"
#include "core/strings.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

constexpr quaternion IDENTITY = {1.0f, {0.0f, 0.0f, 0.0f}};

// The kind and the fixed size are both checked before the cast, so a shorter record is refused
// rather than read past its end. Callers use the pointer at once and do not keep it, because it
// points into the handle's own block.
JTM_JOINTS_MAPS_TYPE_STRUCT* fields_of(JTM_JOINTS_MAPS_TYPE map) {
    if (!map || dt_data_kind_get_f(map) != JTM_DATA_KIND_JOINTS_MAPS || (*map)->fixed_size < JTM_FIXED_SIZE)
        return nullptr;
    return reinterpret_cast<JTM_JOINTS_MAPS_TYPE_STRUCT*>(*map);
}

// A child table of the kind whose elements have the expected size, else null.
DT_DATA_HNDL table_of(JTM_JOINTS_MAPS_TYPE map, int32_t kind, int32_t element_size) {
    // A table whose element size differs counts as absent, which lets the entry code copy whole
    // structures without checking the layout again.
    if (!fields_of(map)) return nullptr;
    DT_DATA_HNDL table = dt_data_field_hndl_get_f(map, kind);
    return dt_data_element_size_get_f(table) == element_size ? table : DT_DATA_HNDL();
}
DT_DATA_HNDL current_of(JTM_JOINTS_MAPS_TYPE map) {
    return table_of(map, JTM_DATA_KIND_TABLE, sizeof(JTM_JOINT_MAP_TYPE));
}
DT_DATA_HNDL old_3_9_of(JTM_JOINTS_MAPS_TYPE map) {
    return table_of(map, JTM_DATA_KIND_TABLE_OLD_3_9, sizeof(JTM_JOINT_MAP_TYPE));
}

// The table entries are read from: the current one (converting a 'JTMT'), else the 3.9 one.
DT_DATA_HNDL read_table(JTM_JOINTS_MAPS_TYPE map, bool* old_3_9 = nullptr) {
    // May add a table to the map, since a 'JTMT' table is converted here. The flag set below means
    // only that there is no current table, so it is also true when the map has no table at all;
    // callers must still test the handle.
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    if (old_3_9) *old_3_9 = !table;
    return table ? table : old_3_9_of(map);
}

// The common starting value for new, cleared and converted entries: no source, and rotations that
// change nothing.
JTM_JOINT_MAP_TYPE unmapped_entry(JTR_JOINT_RANGE_TYPE dest) {
    return {{SKJ_NONE, SKJ_NONE}, dest, 0, 0, IDENTITY, IDENTITY};
}

// One named end on each side is enough. This is not the opposite of unmapped(): an entry with a
// source but no destination is neither mapped nor unmapped.
bool mapped(const JTM_JOINT_MAP_TYPE& e) {
    return (e.source.start_joint >= 0 || e.source.end_joint >= 0) && (e.dest.start_joint >= 0 || e.dest.end_joint >= 0);
}
bool unmapped(const JTM_JOINT_MAP_TYPE& e) { return e.source.start_joint < 0 && e.source.end_joint < 0; }

// The entry is filled in before the read, so an element that cannot be read comes back as unmapped
// instead of as undefined bytes.
JTM_JOINT_MAP_TYPE entry_at(DT_DATA_HNDL table, int32_t n) {
    JTM_JOINT_MAP_TYPE e = unmapped_entry({SKJ_NONE, SKJ_NONE});
    dt_data_element_get_f(table, &e, n, sizeof e);
    return e;
}
void entry_put(DT_DATA_HNDL table, int32_t n, const JTM_JOINT_MAP_TYPE& e) {
    dt_data_element_set(table, reinterpret_cast<const char*>(&e), n);
}

// Adds a current table at the front made of the old entries' ranges and mirror bytes.
DT_DATA_HNDL convert(JTM_JOINTS_MAPS_TYPE map, DT_DATA_HNDL old, int32_t mirror_offset) {
    // The old table stays in the map. Once the new one exists, current_of finds it first and the
    // old entries are no longer read.
    DT_DATA_HNDL table = dt_data_element_add_without_template_f(map, 0, JTM_DATA_KIND_TABLE, DT_DATA_SMALL_HEADER_SIZE,
                                                                sizeof(JTM_JOINT_MAP_TYPE), DT_ELEMENT_KIND_GENERIC);
    if (!table) return nullptr;
    int32_t count = dt_data_element_count_get_f(old);
    // The count setter reports nothing itself, so failure is detected by comparing the error count
    // from before and after.
    int16_t before = em_error_count_get_f();
    dt_data_element_count_set_e(table, count);
    if (em_error_count_get_f() != before) {
        // A table left behind here would be taken for the current one on the next access and hide
        // the old entries, so it is removed again.
        dt_data_element_data_hndl_delete(map, table);
        return nullptr;
    }
    int32_t size = dt_data_element_size_get_f(old);
    for (int32_t i = 0; i < count; ++i) {
        const char* bytes = dt_data_element_index_ptr_get_f(old, i);
        JTM_JOINT_MAP_TYPE e = unmapped_entry({SKJ_NONE, SKJ_NONE});
        // Both older layouts begin with the source range at byte 0 and the destination range at
        // byte 4, so one copy serves them both. Only the mirror byte moves: 9 in a 'JTMT' entry, 8
        // in a 3.9 entry. Rotations are not carried over; the new entry keeps identity for both.
        std::memcpy(&e.source, bytes, sizeof e.source);
        std::memcpy(&e.dest, bytes + 4, sizeof e.dest);
        e.mirror = static_cast<boolean>(mirror_offset < size ? bytes[mirror_offset] : 0);
        entry_put(table, i, e);
    }
    jtm_joint_map_show_editor_set(map, true);
    return table;
}

bool range_contains(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE& range, int16_t joint) {
    return jtr_joint_range_contains_joint_f(skeleton, &range, joint);
}

// A destination joint's named range, or the joint alone.
JTR_JOINT_RANGE_TYPE named_range_or_joint(SK_SKELETON_HNDL skeleton, int16_t joint, bool* in_range) {
    // The single-joint range is the answer for a joint outside the named ranges; in_range tells
    // the caller which case it got.
    JTR_JOINT_RANGE_TYPE range{joint, joint};
    *in_range = sjr_skeleton_joint_range_find_f(skeleton, joint, &range);
    return range;
}

// The validity check comes first so that SKJ_NONE, as found in unmapped ranges, can be passed in.
// Callers also compare the result with the joint itself, because a joint that is its own twin has
// no other side to fill.
int16_t twin_of(SK_SKELETON_HNDL skeleton, int16_t joint) {
    return skj_joint_valid_f(skeleton, joint) ? skj_joint_mirror_get_f(skeleton, joint) : SKJ_NONE;
}

// The result is brought back to unit length, so chained products do not drift away from being
// rotations.
quaternion product(const quaternion& a, const quaternion& b) {
    quaternion out;
    qt_multiply(&out, &a, &b);
    qt_normalize(&out);
    return out;
}
quaternion inverse(const quaternion& q) {
    quaternion out;
    qt_invert(&out, &q);
    return out;
}

} // namespace

// Flags and creation -------------------------------------------------------------------------

bool jtm_joint_map_xforms_are_valid(JTM_JOINTS_MAPS_TYPE map) {
    const JTM_JOINTS_MAPS_TYPE_STRUCT* f = fields_of(map);
    return f && f->xforms_are_valid;
}
void jtm_joint_map_xforms_are_valid_set(JTM_JOINTS_MAPS_TYPE map, bool valid) {
    if (JTM_JOINTS_MAPS_TYPE_STRUCT* f = fields_of(map)) f->xforms_are_valid = valid;
}
bool jtm_joint_map_auto_map_mirrors_get_f(JTM_JOINTS_MAPS_TYPE map) {
    const JTM_JOINTS_MAPS_TYPE_STRUCT* f = fields_of(map);
    // The stored flag is the negative of the answer, so a zero byte means that mirrors are mapped.
    // The show-editor flag is stored in the same way.
    return f && !f->dont_auto_map_mirrors;
}
void jtm_joint_map_auto_map_mirrors_set(JTM_JOINTS_MAPS_TYPE map, bool automatic) {
    if (JTM_JOINTS_MAPS_TYPE_STRUCT* f = fields_of(map)) f->dont_auto_map_mirrors = !automatic;
}
bool jtm_joint_map_show_editor_get_f(JTM_JOINTS_MAPS_TYPE map) {
    const JTM_JOINTS_MAPS_TYPE_STRUCT* f = fields_of(map);
    return f && !f->dont_always_show_editor;
}
void jtm_joint_map_show_editor_set(JTM_JOINTS_MAPS_TYPE map, bool show) {
    if (JTM_JOINTS_MAPS_TYPE_STRUCT* f = fields_of(map)) f->dont_always_show_editor = !show;
}

JTM_JOINTS_MAPS_TYPE jtm_joints_maps_create_f() {
    JTM_JOINTS_MAPS_TYPE map = dt_data_create_without_template_f(JTM_DATA_KIND_JOINTS_MAPS, JTM_FIXED_SIZE,
                                                                 sizeof(DT_DATA_HNDL), DT_ELEMENT_KIND_DATA_HNDL);
    if (!map) return nullptr;
    int16_t before = em_error_count_get_f();
    // Both tables go in at position 0, so the placeholder, added second, ends up in front of the
    // entry table. Tables are looked up by kind, so this order does not affect the code here.
    bool made = dt_data_element_add_without_template_f(map, 0, JTM_DATA_KIND_TABLE, DT_DATA_SMALL_HEADER_SIZE,
                                                       sizeof(JTM_JOINT_MAP_TYPE), DT_ELEMENT_KIND_GENERIC) &&
                dt_data_element_add_without_template_f(map, 0, JTM_DATA_KIND_PLACEHOLDER, DT_DATA_SMALL_HEADER_SIZE,
                                                       sizeof(JTM_JOINT_MAP_TYPE), DT_ELEMENT_KIND_GENERIC);
    // Either a null handle or a grown error count gives up the whole map, so a caller never
    // receives one with a table missing.
    if (!made || em_error_count_get_f() != before) {
        dt_data_dispose(map);
        return nullptr;
    }
    return map;
}

// Expects a table without entries: joints outside a named range are appended without looking for
// an entry they may already have.
bool jtm_joints_maps_initialize_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL, SK_SKELETON_HNDL destination) {
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    if (!table) return false;
    int16_t count = skj_joint_count_get_f(destination);
    for (int16_t i = 0; i < count; ++i) {
        bool in_range = false;
        JTR_JOINT_RANGE_TYPE dest = named_range_or_joint(destination, i, &in_range);
        // Keeps a named range to one entry. With a range 5 to 8, joint 5 appends the entry for 5
        // to 8, and joints 6, 7 and 8 then find it and are passed over.
        if (in_range && jtm_joint_map_dest_joint_find_f(map, destination, i) != SKJ_NONE) continue;
        JTM_JOINT_MAP_TYPE e = unmapped_entry(dest);
        // Entries appended before a failure stay in the table, and the valid-xforms flag is then
        // left as it was.
        if (dt_data_elements_insert_e(table, &e, -1, 1)) return false;
    }
    jtm_joint_map_xforms_are_valid_set(map, false);
    return true;
}

void jtm_joints_maps_clear(JTM_JOINTS_MAPS_TYPE map) {
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    int32_t count = dt_data_element_count_get_f(table);
    // Entries are rewritten in place, so their indexes and count do not change. The mirror byte is
    // reset along with the source and the rotations.
    for (int32_t i = 0; i < count; ++i) entry_put(table, i, unmapped_entry(entry_at(table, i).dest));
    jtm_joint_map_xforms_are_valid_set(map, false);
}

bool jtm_joint_map_skeleton_set_e(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL skeleton, int32_t id) {
    if (!fields_of(map)) return em_error_occurred_f();
    SK_SKELETON_HNDL copy = sk_skeleton_hierarchy_duplicate_f(skeleton);
    if (!copy) return em_error_occurred_f();
    // The id goes on the copy, so the caller's skeleton keeps its own.
    dt_data_id_set(copy, id);
    // Looked up before the insert, because afterwards two skeletons carry the same id and a search
    // could return the new one.
    SK_SKELETON_HNDL previous = dt_data_element_hndl_find_f(map, DT_DATA_KIND_SKELETON, id);
    int16_t before = em_error_count_get_f();
    if (dt_data_element_hndl_insert_e(map, copy, -1) || em_error_count_get_f() != before) {
        // The insert may have stored the copy even though an error was raised. It is disposed of
        // only when the map does not hold it, otherwise the map would keep a handle to freed data.
        if (dt_data_element_data_hndl_index_get_f(map, copy) < 0) dt_data_dispose(copy);
        return true;
    }
    if (previous) dt_data_element_data_hndl_delete(map, previous);
    return em_error_occurred_f();
}

SK_SKELETON_HNDL jtm_joint_map_source_skeleton_get_f(JTM_JOINTS_MAPS_TYPE map) {
    return fields_of(map) ? dt_data_element_hndl_find_f(map, DT_DATA_KIND_SKELETON, JTM_SKELETON_ID_SOURCE) : nullptr;
}
SK_SKELETON_HNDL jtm_joint_map_dest_skeleton_get_f(JTM_JOINTS_MAPS_TYPE map) {
    return fields_of(map) ? dt_data_element_hndl_find_f(map, DT_DATA_KIND_SKELETON, JTM_SKELETON_ID_DEST) : nullptr;
}

JTM_JOINTS_MAPS_TYPE jtm_joint_map_duplicate_without_skeletons_f(JTM_JOINTS_MAPS_TYPE map) {
    if (!fields_of(map)) return nullptr;
    JTM_JOINTS_MAPS_TYPE copy = dt_data_duplicate_f(map);
    if (!copy) return nullptr;
    // The skeletons are cut from the finished copy, so the given map is not changed. Entries and
    // flags stay in the copy.
    for (int32_t id : {JTM_SKELETON_ID_SOURCE, JTM_SKELETON_ID_DEST})
        if (SK_SKELETON_HNDL s = dt_data_element_hndl_find_f(copy, DT_DATA_KIND_SKELETON, id))
            dt_data_element_data_hndl_delete(copy, s);
    return copy;
}

bool jtm_joint_mapping_needed_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) { return !skc_skeletons_equal_f(a, b); }

// Tables and entries -------------------------------------------------------------------------

DT_DATA_HNDL jtm_joint_map_table_hndl_get_f(JTM_JOINTS_MAPS_TYPE map) {
    // Looks like a plain getter but can change the map, by adding a table and setting the
    // show-editor flag. A 3.9 table is deliberately not converted here; that takes a call to
    // jtm_joint_map_convert_to_latest_f, and until then such a map can be read but not edited.
    if (DT_DATA_HNDL table = current_of(map)) return table;
    DT_DATA_HNDL old = table_of(map, JTM_DATA_KIND_TABLE_OLD, sizeof(JTM_JOINT_MAP_OLD_TYPE));
    return old ? convert(map, old, offsetof(JTM_JOINT_MAP_OLD_TYPE, mirror)) : nullptr;
}

bool jtm_joint_map_convert_to_latest_f(JTM_JOINTS_MAPS_TYPE map) {
    // This call converts a 'JTMT' table by itself, and the answer is then still false, since it
    // reports only the 3.9 conversion.
    if (jtm_joint_map_table_hndl_get_f(map)) return false;
    DT_DATA_HNDL old = old_3_9_of(map);
    // The new entries have identity rotations, so the 3.9 xform and offset stop taking part, and
    // jtm_joints_values_map switches to its current formula for this map.
    return old && convert(map, old, offsetof(JTM_JOINT_MAP_TYPE, mirror));
}

int32_t jtm_joint_map_entry_count_get_f(JTM_JOINTS_MAPS_TYPE map) {
    return dt_data_element_count_get_f(read_table(map));
}

void jtm_joint_map_entry_get(JTM_JOINTS_MAPS_TYPE map, int32_t n, JTM_JOINT_MAP_TYPE* out) {
    *out = entry_at(read_table(map), n);
}

void jtm_joint_map_entry_set(JTM_JOINTS_MAPS_TYPE map, int32_t n, const JTM_JOINT_MAP_TYPE* entry) {
    entry_put(jtm_joint_map_table_hndl_get_f(map), n, *entry);
}

bool jtm_joint_map_entry_insert_e(JTM_JOINTS_MAPS_TYPE map, int32_t n, const JTM_JOINT_MAP_TYPE* entry) {
    if (DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map)) dt_data_elements_insert_e(table, entry, n, 1);
    // A 3.9 table kept beside the current one stays the same length.
    if (DT_DATA_HNDL old = old_3_9_of(map); old && current_of(map)) dt_data_elements_insert_e(old, entry, n, 1);
    // The results of the inserts are ignored above; the caller learns of a failure through the
    // error state.
    return em_error_occurred_f();
}

void jtm_joint_map_entry_delete(JTM_JOINTS_MAPS_TYPE map, int32_t n, const JTM_JOINT_MAP_TYPE*) {
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    if (n >= 0 && n < dt_data_element_count_get_f(table)) dt_data_element_delete_e(table, n);
}

int32_t jtm_entries_mapped_get_f(JTM_JOINTS_MAPS_TYPE map) {
    DT_DATA_HNDL table = read_table(map);
    int32_t mapped_count = 0;
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i) mapped_count += mapped(entry_at(table, i));
    return mapped_count;
}

void jtm_joint_map_reorder_to_display_order(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL destination) {
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    if (!table) return;
    // The entries are collected in a separate table outside the map, so the searches in the loop
    // still see the old order.
    DT_DATA_HNDL ordered = dt_data_duplicate_without_elements_f(table);
    if (!ordered) return;
    int16_t before = em_error_count_get_f();
    int16_t count = skj_joint_count_get_f(destination);
    for (int16_t position = 0; position < count && em_error_count_get_f() == before; ++position) {
        int32_t n =
            jtm_joint_map_dest_joint_start_joint_find_f(map, skj_joint_get_by_display_order_f(destination, position));
        // Display positions inside a range have no entry starting there and add nothing. An entry
        // that starts at no displayed joint is therefore missing from the reordered table. With
        // starts 0, 2, 1 and display order 0, 1, 2, the entries come out as old indexes 0, 2, 1.
        if (n == SKJ_NONE) continue;
        JTM_JOINT_MAP_TYPE e = entry_at(table, n);
        dt_data_elements_insert_e(ordered, &e, -1, 1);
    }
    if (em_error_count_get_f() == before) dt_data_copy_e(ordered, table);
    dt_data_dispose(ordered);
}

// Lookups ------------------------------------------------------------------------------------

int32_t jtm_joint_map_dest_joint_find_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL destination, int16_t joint) {
    DT_DATA_HNDL table = read_table(map);
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i)
        if (range_contains(destination, entry_at(table, i).dest, joint)) return i;
    return SKJ_NONE;
}

int32_t jtm_joint_map_dest_joint_inside_range_find_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL destination,
                                                     int16_t joint) {
    DT_DATA_HNDL table = read_table(map);
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i) {
        JTM_JOINT_MAP_TYPE e = entry_at(table, i);
        // With a destination range 5 to 8, joint 7 finds the entry but joint 5 does not, since it
        // is the range's start.
        if (e.dest.start_joint != joint && range_contains(destination, e.dest, joint)) return i;
    }
    return SKJ_NONE;
}

int32_t jtm_joint_map_dest_joint_start_joint_find_f(JTM_JOINTS_MAPS_TYPE map, int16_t joint) {
    DT_DATA_HNDL table = read_table(map);
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i)
        if (entry_at(table, i).dest.start_joint == joint) return i;
    return SKJ_NONE;
}

int32_t jtm_joint_map_source_joint_find_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, int16_t joint) {
    DT_DATA_HNDL table = read_table(map);
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i)
        if (range_contains(source, entry_at(table, i).source, joint)) return i;
    return SKJ_NONE;
}

int16_t jtm_joint_map_dest_start_joint_get_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, int16_t joint) {
    int32_t n = jtm_joint_map_source_joint_find_f(map, source, joint);
    // The index is valid here because the search and this read both take their table from
    // read_table.
    return n == SKJ_NONE ? SKJ_NONE : entry_at(read_table(map), n).dest.start_joint;
}

// Editing and guessing -----------------------------------------------------------------------

int32_t jtm_joint_map_dest_range_set_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL destination,
                                       const JTR_JOINT_RANGE_TYPE* range) {
    // Overlapping entries are shrunk even when no entry starts at the range's start. In that case
    // the range itself is not stored and the result is SKJ_NONE.
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    int32_t result = SKJ_NONE;
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i) {
        JTM_JOINT_MAP_TYPE e = entry_at(table, i);
        if (e.dest.start_joint == range->start_joint) {
            e.dest = *range;
            entry_put(table, i, e);
            result = i;
            continue;
        }
        // The local entry changes too, so the tests that follow look at the shrunk range.
        auto shrink = [&] {
            e.dest.end_joint = e.dest.start_joint;
            entry_put(table, i, e);
        };
        // Both directions are tested because either range may enclose the other. On a chain
        // numbered in order, setting 5 to 8 turns an entry 3 to 6 into 3 alone, as it contains 5.
        // An entry 6 to 9 contains 8 and becomes 6 alone; it stays in the table although 6 lies in
        // the new range.
        if (range_contains(destination, e.dest, range->start_joint) ||
            range_contains(destination, e.dest, range->end_joint))
            shrink();
        if (range_contains(destination, *range, e.dest.start_joint)) shrink();
        if (range_contains(destination, *range, e.dest.end_joint)) shrink();
    }
    return result;
}

namespace {

// The joint's display name, simplified.
void simplified_name_get(SK_SKELETON_HNDL skeleton, int16_t joint, char* out) {
    // Cleared first, so a joint that yields no name leaves an empty string, which the guessing
    // code skips.
    std::memset(out, 0, JTM_NAME_SIZE);
    skj_joint_name_get_e(skeleton, joint, out);
    simplifyName(out, JTM_NAME_SIZE);
}

// Reads the table afresh each time, so it sees the matches that the guess has written for earlier
// entries.
bool source_used(DT_DATA_HNDL table, SK_SKELETON_HNDL source, int16_t joint) {
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i)
        if (range_contains(source, entry_at(table, i).source, joint)) return true;
    return false;
}

} // namespace

int32_t jtm_joints_maps_guess_by_name(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination, JTM_JOINTS_MAPS_TYPE map) {
    // Tested before the clear, so a null skeleton leaves the existing mapping alone.
    if (!source || !destination) return 0;
    jtm_joints_maps_clear(map);
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    int16_t source_count = skj_joint_count_get_f(source);
    int16_t source_root = sk_skeleton_root_joint_get_f(source);
    int16_t destination_root = sk_skeleton_root_joint_get_f(destination);
    int32_t matches = 0;
    for (int32_t k = 0; k < dt_data_element_count_get_f(table); ++k) {
        JTM_JOINT_MAP_TYPE e = entry_at(table, k);
        int16_t d = e.dest.start_joint;
        JTR_JOINT_RANGE_TYPE range;
        if (sjr_skeleton_joint_range_find_f(destination, d, &range)) {
            // An entry that starts inside a named range stays unmapped; only the one at the
            // range's first joint stands for the range.
            if (range.start_joint != d) continue;
            e.dest = range;
        }
        char name[JTM_NAME_SIZE];
        simplified_name_get(destination, d, name);
        if (!name[0]) continue;
        for (int16_t j = 0; j < source_count; ++j) {
            char candidate[JTM_NAME_SIZE];
            simplified_name_get(source, j, candidate);
            // The first free source joint in index order wins. A joint already used by an entry,
            // alone or within a range, is not given out twice by name.
            if (!candidate[0] || source_used(table, source, j) || !jtm_names_equal_f(candidate, name)) continue;
            bool in_range = false;
            JTR_JOINT_RANGE_TYPE found = named_range_or_joint(source, j, &in_range);
            // A source range is matched only through its first joint, and then the whole range
            // becomes the source. Later joints of the range are passed over even if their names
            // fit.
            if (in_range && found.start_joint != j) continue;
            e.source = found;
            ++matches;
            break;
        }
        // The destination root falls back to the source root when no name fits, so the figure as a
        // whole still follows. This is not counted as a match and does not check whether the
        // source root is already used. Once written, it keeps later entries from matching the
        // source root by name.
        if (d == destination_root && e.source.start_joint == SKJ_NONE) e.source = {source_root, source_root};
        // Written even without a match, because the destination may have been widened to its named
        // range above.
        entry_put(table, k, e);
    }
    return matches;
}

namespace {

struct Substitution {
    const char* find;
    const char* replace;
};
// Applied before the synonyms, which are spelled in these short forms: LOWERARM becomes LOWARM
// here, and only then does the LOWARM synonym apply.
constexpr Substitution SIDES[] = {{"RIGHT", "R"}, {"LEFT", "L"}, {"LOWER", "LOW"}, {"UPPER", "UP"}};
// The order matters, as each pair works on the result of the one before. Longer patterns must
// precede the shorter ones they contain: ROOT0 before ROOT, CHEST&WAIST before CHEST, FINGERINDEX
// before FINGERI, or FINGERINDEX would turn into INDEXNDEX. A result may be changed again: SHLDR
// becomes UPARM and then UPARMM through the UPAR pair. Names already holding UPARM get the same
// ending, so RSHLDR and RUPPERARM still compare equal.
constexpr Substitution SYNONYMS[] = {
    {"HIPS", "PELVIS"},       {"ROOT0", "PELVIS"},        {"ROOT", "PELVIS"},       {"LOWARM", "ELBOW"},
    {"FOREARM", "ELBOW"},     {"THIGH", "HIP"},           {"UPLEG", "HIP"},         {"CALF", "KNEE"},
    {"LOWLEG", "KNEE"},       {"SHIN", "KNEE"},           {"ANKLE", "FOOT"},        {"UPCHEST", "UPBACK"},
    {"ABDOMEN", "LOWBACK"},   {"CHEST&WAIST", "LOWBACK"}, {"CHEST", "UPBACK"},      {"COLLAR", "SHOULDER"},
    {"COLLOR", "SHOULDER"},   {"SHLDR", "UPARM"},         {"UPAR", "UPARM"},        {"NECK&HEAD", "NECK"},
    {"PALM", "HAND"},         {"WRIST", "HAND"},          {"FINGERINDEX", "INDEX"}, {"FINGERMIDDLE", "MIDDLE"},
    {"FINGERRING", "RING"},   {"FINGERPINKY", "PINKY"},   {"FINGERTHUMB", "THUMB"}, {"FINGERI", "INDEX"},
    {"FINGERM", "MIDDLE"},    {"FINGERR", "RING"},        {"FINGERP", "PINKY"},     {"FINGERT", "THUMB"},
    {"INDEXFINGER", "INDEX"}, {"MIDDLEFINGER", "MIDDLE"}, {"RINGFINGER", "RING"},   {"PINKYFINGER", "PINKY"},
    {"IFINGER", "INDEX"},     {"MFINGER", "MIDDLE"},      {"RFINGER", "RING"},      {"PFINGER", "PINKY"},
};
// Stops the build when a pair is added or lost without this count being changed on purpose.
static_assert(std::size(SYNONYMS) == 40);

} // namespace

bool jtm_names_equal_f(const char* a, const char* b) {
    // The substitutions work in place, so they run on copies. Both names must already be
    // simplified, since the patterns are upper case without blanks. For LEFTFOREARM and LELBOW,
    // the side words give LFOREARM and LELBOW, and the synonyms then give LELBOW twice.
    char x[JTM_NAME_SIZE], y[JTM_NAME_SIZE];
    st_str_copy_f(x, a, JTM_NAME_SIZE);
    st_str_copy_f(y, b, JTM_NAME_SIZE);
    if (st_str_equal_f(x, y)) return true;
    for (const Substitution& s : SIDES) double_sub(x, y, s.find, s.replace);
    if (st_str_equal_f(x, y)) return true;
    for (const Substitution& s : SYNONYMS) double_sub(x, y, s.find, s.replace);
    return st_str_equal_f(x, y);
}

void jtm_joints_maps_mirror_entry_map(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination,
                                      int32_t n) {
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    if (n < 0 || n >= dt_data_element_count_get_f(table)) return;
    JTM_JOINT_MAP_TYPE e = entry_at(table, n);
    if (!mapped(e)) return;
    int16_t md = twin_of(destination, e.dest.start_joint), ms = twin_of(source, e.source.start_joint);
    // Nothing is done unless both sides have a distinct twin. A joint that is its own mirror would
    // otherwise overwrite the very entry being copied.
    if (ms < 0 || ms == e.source.start_joint || md < 0 || md == e.dest.start_joint) return;
    int32_t t = jtm_joint_map_dest_joint_find_f(map, destination, md);
    if (t == SKJ_NONE) return;
    // The twin starts as a copy of this entry, so it takes over the mirror byte, xform and offset
    // unchanged and keeps only its own destination. Unlike jtm_joints_maps_mirrors_set, this
    // replaces a mapping the twin already had.
    JTM_JOINT_MAP_TYPE twin = e;
    twin.dest = entry_at(table, t).dest;
    twin.source = {ms, ms};
    // A source range is mirrored end by end: 10 to 12 with twins 20 and 22 gives 20 to 22. If the
    // end has no twin, the source stays the single joint 20.
    if (e.source.start_joint != e.source.end_joint && e.source.end_joint >= 0) {
        int16_t end_twin = twin_of(source, e.source.end_joint);
        if (end_twin >= 0) twin.source.end_joint = end_twin;
    }
    entry_put(table, t, twin);
}

void jtm_joints_maps_mirrors_set(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination,
                                 int16_t joint) {
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i) {
        JTM_JOINT_MAP_TYPE e = entry_at(table, i);
        if (!mapped(e) || skj_joint_ancestor_check_f(destination, e.dest.start_joint, joint) <= 0) continue;
        int16_t md = twin_of(destination, e.dest.start_joint), ms = twin_of(source, e.source.start_joint);
        if (ms < 0 || ms == e.source.start_joint || md < 0 || md == e.dest.start_joint) continue;
        int32_t t = jtm_joint_map_dest_joint_find_f(map, destination, md);
        if (t == SKJ_NONE) continue;
        JTM_JOINT_MAP_TYPE twin = entry_at(table, t);
        // Existing mappings are left alone. This also covers twins filled earlier in the same
        // loop: when their turn comes, their own twin is already mapped.
        if (!unmapped(twin)) continue;
        // Only the source is set, and only to the twin of the start joint, even when the original
        // has a range. The twin keeps its own xform and offset.
        twin.source = {ms, ms};
        entry_put(table, t, twin);
    }
}

void jtm_joints_maps_copy_from_opposite(JTM_JOINTS_MAPS_TYPE map, JTM_JOINTS_MAPS_TYPE reverse, SK_SKELETON_HNDL,
                                        SK_SKELETON_HNDL destination) {
    DT_DATA_HNDL table = jtm_joint_map_table_hndl_get_f(map);
    DT_DATA_HNDL other = read_table(reverse);
    if (!table) return;
    for (int32_t i = 0; i < dt_data_element_count_get_f(other); ++i) {
        JTM_JOINT_MAP_TYPE b = entry_at(other, i);
        if (!mapped(b)) continue;
        // Entries are paired through the reverse map's source start, which is a destination joint
        // here. Entries of this map that find no counterpart keep what they had.
        int32_t n = jtm_joint_map_dest_joint_find_f(map, destination, b.source.start_joint);
        if (n == SKJ_NONE) continue;
        JTM_JOINT_MAP_TYPE a = entry_at(table, n);
        const quaternion inverse_xform = inverse(b.xform);
        a.source = b.dest;
        a.dest = b.source;
        a.xform = inverse_xform;
        // Turns the 3.9 formula round. There r = o * x * g * inverse(x), so g = inverse(x) *
        // inverse(o) * r * x. That has the same form again, with inverse(x) as the xform and
        // inverse(x) * inverse(o) * x as the offset. The current formula uses only the xform, for
        // which the inverse is enough.
        a.offset = product(product(inverse_xform, inverse(b.offset)), b.xform);
        entry_put(table, n, a);
    }
}

// Use ----------------------------------------------------------------------------------------

namespace {

// What map_visit needs, passed through the untyped pointer of the traversal. The two array
// pointers are taken after the value records are locked and are used only until they are unlocked.
struct MapWalk {
    DT_DATA_HNDL table;
    bool old_3_9;
    SJV_VALUES_HNDL source;
    SJV_VALUES_HNDL destination;
    SK_SKELETON_HNDL source_skeleton;
    uq_quaternion* source_array;
    uq_quaternion* destination_array;
    int16_t source_count;
};

// The end may be negative, which means a single joint, so only its upper bound is tested. The
// start is used as an index and needs both bounds.
bool source_range_valid(const MapWalk& w, const JTR_JOINT_RANGE_TYPE& r) {
    return r.start_joint >= 0 && r.start_joint < w.source_count && r.end_joint < w.source_count;
}

boolean map_visit(int16_t phase, SK_SKELETON_HNDL skeleton, int16_t joint, void* data) {
    if (phase != SK_PHASE_VISIT) return false;
    MapWalk& w = *static_cast<MapWalk*>(data);
    int32_t count = dt_data_element_count_get_f(w.table);
    int32_t n = 0;
    JTM_JOINT_MAP_TYPE e{};
    for (; n < count; ++n) {
        e = entry_at(w.table, n);
        if (range_contains(skeleton, e.dest, joint)) break;
    }
    if (n == count) return false;
    bool true_range = e.dest.start_joint != e.dest.end_joint && e.dest.start_joint >= 0 && e.dest.end_joint >= 0;
    // A range is written as a whole when its start joint is visited, so its other joints are
    // skipped here; writing again would repeat the work for each of them. Source joints outside
    // the source skeleton are refused before they are used as indexes.
    if ((true_range && joint != e.dest.start_joint) || !mapped(e) || !source_range_valid(w, e.source)) return false;
    quaternion r;
    if (!w.old_3_9) {
        quaternion s;
        if (e.source.start_joint == e.source.end_joint || e.source.end_joint < 0)
            sjv_joint_total_xfms_get(w.source, e.source.start_joint, &s);
        else
            sjv_skeleton_joints_values_range_xfms_get(w.source, &e.source, &s);
        quaternion p = IDENTITY;
        int16_t parent = SKJ_NONE;
        skj_joint_parent_get_e(skeleton, e.dest.start_joint, &parent);
        // The parent's total already contains the rotations written earlier in this walk, which is
        // why parents must be visited before children. A root has no parent and keeps identity.
        if (parent >= 0) sjv_joint_total_xfms_get(w.destination, parent, &p);
        quaternion sx;
        const quaternion p_inverse = inverse(p);
        // The joint should end up with the total rotation s * xform, and its own value is what
        // remains after removing the parent's total: inverse(p) * s * xform. With an identity
        // xform, a source total of 50 degrees and a parent total of 30 degrees about the same
        // axis, the joint gets 20 degrees.
        qt_multiply(&sx, &s, &e.xform);
        qt_multiply(&r, &p_inverse, &sx);
        // Products of many 2.14 values lose length; a shrunk rotation would shrink every joint below.
        qt_normalize(&r);
    } else {
        // The 3.9 formula works on the joints' own orientations instead of totals: it gathers the
        // rotation over the source range, expresses it in other axes through the xform and its
        // inverse, and applies the offset in front. The parent is not consulted.
        quaternion g = IDENTITY;
        sjv_joint_range_float_orientations_gather(w.source_skeleton, w.source_array, &e.source, &g);
        r = product(e.offset, product(product(e.xform, g), inverse(e.xform)));
    }
    // A rotation found for a destination range is shared out over its joints; a single joint goes
    // through the same call.
    sjv_joint_range_float_orientation_spread(skeleton, w.destination_array, &e.dest, &r);
    return false;
}

} // namespace

void jtm_joints_values_map(JTM_JOINTS_MAPS_TYPE map, SJV_VALUES_HNDL source, SJV_VALUES_HNDL destination,
                           JTS_SELECTION_HNDL) {
    MapWalk w{};
    // Must come before the locks, because fetching the table can convert it and add an element to
    // the map.
    w.table = read_table(map, &w.old_3_9);
    w.source = source;
    w.destination = destination;
    w.source_skeleton = sjv_skeleton_hndl_get_f(source);
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(destination);
    w.source_count = skj_joint_count_get_f(w.source_skeleton);
    // Both value records must hold at least one orientation per joint of their skeleton, as joint
    // numbers index the arrays directly. If anything is missing, the destination is left
    // untouched.
    if (!w.table || !skeleton || !w.source_skeleton ||
        sjv_joints_values_orientation_count_get_f(source) < w.source_count ||
        sjv_joints_values_orientation_count_get_f(destination) < skj_joint_count_get_f(skeleton))
        return;
    sjv_joints_values_lock(source);
    sjv_joints_values_lock(destination);
    dt_data_lock(w.table);
    // The pointers are fetched only once both records are locked, and the locks are held for the
    // whole walk.
    w.source_array = sjv_joints_values_orientation_ptr_get_f(source);
    w.destination_array = sjv_joints_values_orientation_ptr_get_f(destination);
    sk_skeleton_traverse(skeleton, map_visit, &w);
    dt_data_unlock(w.table);
    sjv_joints_values_unlock(destination);
    sjv_joints_values_unlock(source);
}

int32_t jtm_joints_selection_map_f(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL, JTS_SELECTION_HNDL source_selection,
                                   SK_SKELETON_HNDL, JTS_SELECTION_HNDL destination_selection) {
    DT_DATA_HNDL table = read_table(map);
    int32_t count = dt_data_element_count_get_f(table);
    for (int32_t i = 0; i < count; ++i) {
        JTM_JOINT_MAP_TYPE e = entry_at(table, i);
        // Only the start of the source range is tested, so selecting a later joint of the range
        // does not carry over. Without a source selection even unmapped entries pass.
        if (source_selection && !(mapped(e) && jts_joint_selection_get_f(source_selection, e.source.start_joint)))
            continue;
        // An end below the start, such as SKJ_NONE, means the start joint alone: 5 with end -1
        // selects just 5, while 5 to 8 selects 5, 6, 7 and 8 by number. An entry without a start
        // selects nothing.
        int16_t last = e.dest.end_joint < e.dest.start_joint ? e.dest.start_joint : e.dest.end_joint;
        for (int16_t j = e.dest.start_joint; j >= 0 && j <= last; ++j)
            jts_joint_selection_set(destination_selection, j, true);
    }
    // The number of entries in the table, including those skipped above, not the number of joints
    // selected.
    return count;
}

// Name helpers -------------------------------------------------------------------------------

int16_t st_str_find_f(const char* text, const char* pattern) {
    size_t n = std::strlen(pattern), length = std::strlen(text);
    // Adding the pattern length to i avoids an unsigned subtraction that would wrap when the
    // pattern is longer than the text. The limit keeps the position within int16_t.
    for (size_t i = 0; i + n <= length && i < 32768; ++i)
        if (std::strncmp(text + i, pattern, n) == 0) return static_cast<int16_t>(i);
    return SKJ_NONE;
}

bool st_str_substitute_f(char* text, const char* pattern, const char* replacement, int16_t size) {
    int16_t at = st_str_find_f(text, pattern);
    if (at < 0 || size <= 0) return false;
    char prefix[1024], result[1024];
    // The copy size counts the terminator, so at + 1 keeps exactly the characters before the
    // match. For LOWERARM with LOWER replaced by LOW, the prefix is empty, the rest is ARM and the
    // result is LOWARM.
    st_str_copy_f(prefix, text, static_cast<int16_t>(std::min<int>(at + 1, sizeof prefix)));
    // Built in a separate buffer, because the tail still points into the text that is about to be
    // overwritten.
    st_nprintf_f(result, static_cast<int16_t>(std::min<int>(size, sizeof result)), "%s%s%s", prefix, replacement,
                 text + at + std::strlen(pattern));
    st_str_copy_f(text, result, size);
    return true;
}

void double_sub(char* a, char* b, const char* pattern, const char* replacement) {
    // Each name is treated on its own, and one without the pattern stays as it is, so the results
    // are not needed.
    st_str_substitute_f(a, pattern, replacement, JTM_NAME_SIZE);
    st_str_substitute_f(b, pattern, replacement, JTM_NAME_SIZE);
}

void simplifyName(char* name, int16_t length) {
    char out[JTM_NAME_SIZE] = {};
    int16_t kept = 0;
    // Stops one short of the buffer size, so the zero-filled buffer always ends in a terminator.
    // Left_Fore Arm.001 becomes LEFTFOREARM, and a name that starts with a dot becomes empty.
    for (int16_t i = 0; i < length && name[i] && name[i] != '.' && kept < JTM_NAME_SIZE - 1; ++i) {
        char c = name[i];
        if (c == '_' || c == ' ' || c == '\t') continue;
        // The cast to unsigned char is required because toupper is undefined for negative values,
        // which a plain char may hold for non-ASCII letters.
        out[kept++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::memcpy(name, out, static_cast<size_t>(kept) + 1);
}
