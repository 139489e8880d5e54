/*
 * Shows a joint map as rows of text and carries edits between the two skeletons' joint selections
 * and the map. The map is shared with the caller and changed in place, while the undo copy belongs
 * to the list, so edits are visible to other holders of the map at once. Each draw or edit reads
 * the entry afresh from the map by row number and resolves the skeleton references anew. Most
 * operations need a map, and drawing and selection edits also need both skeletons; without them
 * they do nothing or leave a blank cell.
 */
#include "joint_map_window/joint_map_list_view.h"

#include <cstdio>
#include <cstring>

#include "core/error_manager.h"
#include "platform/graphics_manager.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

constexpr int16_t kListNameSize = 30;
constexpr int16_t kListInset = 2;
constexpr uint32_t kListTwoColours = 2;

// Both ends must be negative: {-1, -1} is unmapped, while {-1, 4} still counts as a range.
bool range_unmapped_f(const JTR_JOINT_RANGE_TYPE& range) { return range.start_joint < 0 && range.end_joint < 0; }

} // namespace

void jlv_range_text_get(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, bool joint_fallback, char* out) {
    out[0] = 0;
    if (!range || range_unmapped_f(*range)) {
        std::snprintf(out, JLV_RANGE_TEXT_SIZE, "<None>");
        return;
    }
    // The name call gets these two buffers without a length, so kListNameSize has to cover what it
    // writes. They start empty because the tests below read an empty name as no name.
    char first[kListNameSize] = {}, second[kListNameSize] = {};
    if (skeleton) sjr_skeleton_joint_range_name_get_f(skeleton, range, first, second);
    // Without a skeleton both names stay empty, so {7, 9} reads "Joint 7" here. Only the start
    // joint is used; without the fallback the result is an empty string.
    if (joint_fallback && !first[0] && !second[0])
        std::snprintf(first, sizeof first, "Joint %ld", long(range->start_joint));
    if (second[0])
        std::snprintf(out, JLV_RANGE_TEXT_SIZE, "%s-%s", first, second);
    else
        std::snprintf(out, JLV_RANGE_TEXT_SIZE, "%s", first);
}

void jlv_draw_range(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, int16_t width) {
    char text[JLV_RANGE_TEXT_SIZE];
    jlv_range_text_get(skeleton, range, true, text);
    gm_2d_str_draw_to_fit(text, width, true);
}

jlv_joint_map_list_view* jlv_joint_map_list_view::joint_map_list_view_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right) {
    auto* view = new jlv_joint_map_list_view;
    if (!view) return nullptr;
    // A true result means the init failed, and the half-built view is then released through
    // dispose().
    if (view->custom_list_view_init_e(parent, id, top, left, bottom, right, 0, 1, false, true)) {
        view->dispose();
        return nullptr;
    }
    view->text_size_set(JLV_TEXT_SIZE);
    view->text_attributes_changed();
    return view;
}

void jlv_joint_map_list_view::joints_maps_set(JTM_JOINTS_MAPS_TYPE map) {
    map_ = map;
    // The old undo copy goes first, so undo() cannot bring back the contents of a previously shown
    // map. A null map leaves no undo copy.
    dt_data_dispose(undo_);
    undo_ = map ? dt_data_duplicate_f(map) : JTM_JOINTS_MAPS_TYPE();
    rows_update();
}

void jlv_joint_map_list_view::rows_update() {
    row_count_set_e(jtm_joint_map_entry_count_get_f(map_));
    touch(nullptr);
}

bool jlv_joint_map_list_view::skeletons_set_e(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination) {
    source_ = source;
    destination_ = destination;
    touch(nullptr);
    return em_error_occurred_f();
}

SK_SKELETON_HNDL jlv_joint_map_list_view::source_skeleton_get_f() const {
    return source_ ? dtr_data_reference_resolve_f(source_) : SK_SKELETON_HNDL();
}

SK_SKELETON_HNDL jlv_joint_map_list_view::dest_skeleton_get_f() const {
    return destination_ ? dtr_data_reference_resolve_f(destination_) : SK_SKELETON_HNDL();
}

bool jlv_joint_map_list_view::current_joint_map_get_f(JTM_JOINT_MAP_TYPE* entry) {
    const int32_t row = row_selected_get_f();
    if (!map_ || row < 0) return false;
    jtm_joint_map_entry_get(map_, row, entry);
    return true;
}

void jlv_joint_map_list_view::current_joint_map_set(const JTM_JOINT_MAP_TYPE* entry) {
    const int32_t row = row_selected_get_f();
    if (!map_ || row < 0) return;
    jtm_joint_map_entry_set(map_, row, entry);
    // The mirror call gets only the map and the row, not the entry, so the entry must already be
    // written above.
    if (jtm_joint_map_auto_map_mirrors_get_f(map_))
        jtm_joints_maps_mirror_entry_map(map_, source_skeleton_get_f(), dest_skeleton_get_f(), row);
}

void jlv_joint_map_list_view::range_selection_get(JTS_SELECTION_HNDL selection, bool source) {
    if (!selection) return;
    // Clearing comes before the row test, so with no row selected the caller gets an empty
    // selection and not the previous row's joints.
    jts_joints_selection_set_all(selection, false);
    JTM_JOINT_MAP_TYPE entry{};
    if (!current_joint_map_get_f(&entry)) return;
    SK_SKELETON_HNDL skeleton = source ? source_skeleton_get_f() : dest_skeleton_get_f();
    if (skeleton) jts_joint_range_select_f(skeleton, source ? &entry.source : &entry.dest, selection, true);
}

void jlv_joint_map_list_view::source_selection_get(JTS_SELECTION_HNDL selection) {
    range_selection_get(selection, true);
}

void jlv_joint_map_list_view::dest_selection_get(JTS_SELECTION_HNDL selection) {
    range_selection_get(selection, false);
}

void jlv_joint_map_list_view::source_selection_handle(JTS_SELECTION_HNDL selection) {
    SK_SKELETON_HNDL source = source_skeleton_get_f();
    JTM_JOINT_MAP_TYPE entry{};
    if (!selection || !source || !dest_skeleton_get_f() || !current_joint_map_get_f(&entry)) return;
    JTR_JOINT_RANGE_TYPE range{-1, -1};
    jts_joints_selections_range_get_f(source, &range, selection);
    // The write below changes the map in place, so the undo copy has to be taken before it. Only
    // the source half of the entry is replaced; its destination range is written back as read.
    update_undo();
    entry.source = range;
    current_joint_map_set(&entry);
    touch(nullptr);
}

void jlv_joint_map_list_view::dest_selection_handle(JTS_SELECTION_HNDL selection) {
    SK_SKELETON_HNDL destination = dest_skeleton_get_f();
    if (!selection || !map_ || !destination || !source_skeleton_get_f()) return;
    JTR_JOINT_RANGE_TYPE range{-1, -1};
    jts_joints_selections_range_get_f(destination, &range, selection);
    // The row is found by the start joint alone: if an entry's destination covers joints 5 to 7, a
    // selection of 6 to 8 finds it through joint 6.
    const int32_t found =
        range.start_joint < 0 ? -1 : jtm_joint_map_dest_joint_find_f(map_, destination, range.start_joint);
    if (found < 0) {
        const int32_t old = row_selected_get_f();
        if (old >= 0) vi_in_view_port(this, [&] { lst_select(list_get_f(), false, 0, old); });
        touch(nullptr);
        return;
    }
    const int32_t row = jtm_joint_map_dest_range_set_f(map_, destination, &range);
    // When the set call gives no row, the entry found by the start joint is selected instead.
    row_selected_set(row >= 0 ? row : found);
    touch(nullptr);
}

void jlv_joint_map_list_view::update_undo() {
    if (!map_) return;
    // The first argument of the copy is the origin and the second the target; undo() passes them
    // the other way round. The first save duplicates the map, and later ones reuse that copy.
    if (undo_)
        dt_data_copy_e(map_, undo_);
    else
        undo_ = dt_data_duplicate_f(map_);
}

void jlv_joint_map_list_view::undo() {
    if (!map_ || !undo_) return;
    // The contents are restored into the same map handle, so its other holders see them too. The
    // undo copy stays, and the row count is read again because the restored map may hold a
    // different number of entries.
    dt_data_copy_e(undo_, map_);
    rows_update();
}

bool jlv_joint_map_list_view::row_colors_get_f(int32_t row, gm_color_type* source, gm_color_type* destination) {
    SK_SKELETON_HNDL from = source_skeleton_get_f(), to = dest_skeleton_get_f();
    if (!map_ || !from || !to || row < 0 || row >= jtm_joint_map_entry_count_get_f(map_)) return false;
    JTM_JOINT_MAP_TYPE entry{};
    jtm_joint_map_entry_get(map_, row, &entry);
    // Each half in its own figure's colour: a source joint's number means nothing in the
    // destination's colour table.
    skj_joint_color_get(from, entry.source.start_joint, source);
    skj_joint_color_get(to, entry.dest.start_joint, destination);
    return true;
}

void jlv_joint_map_list_view::dispose() {
    // Only the undo copy is released; map_ is the handle the caller passed in.
    dt_data_dispose(undo_);
    undo_ = {};
    clv_custom_list_view::dispose();
}

bool jlv_joint_map_list_view::row_string_get(int32_t row, char* buffer, int16_t size) {
    if (!map_ || row < 0 || row >= jtm_joint_map_entry_count_get_f(map_) || size <= 0) return false;
    JTM_JOINT_MAP_TYPE entry{};
    jtm_joint_map_entry_get(map_, row, &entry);
    char text[JLV_RANGE_TEXT_SIZE];
    jlv_range_text_get(source_skeleton_get_f(), &entry.source, false, text);
    // Cut to the caller's size with its terminator: "pelvis-spine" in 8 bytes becomes "pelvis-".
    std::snprintf(buffer, size_t(size), "%s", text);
    return true;
}

void jlv_joint_map_list_view::cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected) {
    SK_SKELETON_HNDL from = source_skeleton_get_f(), to = dest_skeleton_get_f();
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    // Cleared before any early return, so a row past the end of the map does not keep old pixels.
    gm_2d_rect_clear(rect);
    if (!map_ || !from || !to || row >= jtm_joint_map_entry_count_get_f(map_)) return;
    JTM_JOINT_MAP_TYPE entry{};
    jtm_joint_map_entry_get(map_, row, &entry);
    gm_color_type left{}, right{};
    row_colors_get_f(row, &left, &right);
    const bool colours = gm_colors_available_current_get_f() > kListTwoColours;
    // For a cell 204 wide the width is (204 - 4) / 2 = 100: the source text runs from 2 to 102 and
    // the destination text from 102 to 202, which leaves the inset free on both sides.
    const int16_t width = int16_t((rect->right - rect->left - 2 * kListInset) / 2);
    const int16_t baseline = int16_t(rect->bottom - descent);
    gm_2d_move_to(int16_t(rect->left + kListInset), baseline);
    if (colours && !range_unmapped_f(entry.source)) gm_color_rgb_foreground_set(&left);
    jlv_draw_range(from, &entry.source, width);
    gm_2d_move_to(int16_t(rect->left + (rect->right - rect->left) / 2), baseline);
    if (colours) gm_color_rgb_foreground_set(&right);
    jlv_draw_range(to, &entry.dest, width);
    // Puts a fixed foreground back, so the joint colour does not carry over to later drawing.
    if (colours) gm_color_foreground_set(1);
    if (selected) cell_hilite(column, row, rect, selected);
}
