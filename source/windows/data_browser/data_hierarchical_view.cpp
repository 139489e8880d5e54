/*
 * Shows a record and the records under it as a tree of framed cells, and reports which cell was
 * clicked. Drawing and clicking run the same traversal with different visitors: one draws the
 * cells that meet the view, the other remembers the cell under the point. Both get their measures
 * from dthv_layout_set and their origin from origin_of_cells_get, so a click lands on the cell
 * that was drawn there. data_hndl_set must come first, because it sets the record and the scroll
 * limits for it.
 */
#include "data_browser/data_browser.h"

#include "core/strings.h"
#include "dt_data/dt_data_file.h"
#include "platform/graphics_manager.h"

namespace {

constexpr int16_t kTreeColumns = 3;
// Two text lines fit in a cell for a kind that has a descriptor; a cell of an unknown kind uses
// just the lower one.
constexpr int16_t kTreeUpperLine = 15; // baselines above the framed rectangle's bottom
constexpr int16_t kTreeLowerLine = 2;

// The rectangle is filled by position, in the order top, left, bottom, right.
gm_2d_rect_type tree_rect_of(const dttr_box_type* box) { return {box->top, box->left, box->bottom, box->right}; }

const char* tree_text(const char* text) { return text ? text : ""; }

} // namespace

void dthv_layout_set(dttr_data_hierarchy_rects_traverse_class* walk, int32_t origin_h, int32_t origin_v, int16_t gap_h,
                     int16_t gap_v, int16_t cell_width, int16_t cell_height) {
    // The cell size is the step from one cell to the next, and the box is what remains after the
    // gap: a cell 100 wide with a gap of 10 gives a box 90 wide.
    walk->row_height = cell_height;
    walk->column_width = cell_width;
    walk->box_height = cell_height - gap_v;
    walk->box_width = cell_width - gap_h;
    walk->top_margin = origin_v;
    walk->left_margin = origin_h;
}

// Visitors --------------------------------------------------------------------------------------

dthv_data_hierarchy_rects_traverse_draw_class::dthv_data_hierarchy_rects_traverse_draw_class(
    int32_t origin_h, int32_t origin_v, int16_t gap_h, int16_t gap_v, int16_t cell_width, int16_t cell_height,
    const gm_2d_rect_type& clip)
    : clip_(clip) {
    dthv_layout_set(this, origin_h, origin_v, gap_h, gap_v, cell_width, cell_height);
}

bool dthv_data_hierarchy_rects_traverse_draw_class::node_do_f(DT_DATA_HNDL record, int32_t index, dttr_box_type* box) {
    const gm_2d_rect_type r = tree_rect_of(box);
    gm_2d_rect_type meet{};
    // A cell out of sight costs its file size (a walk of its subtree): only those seen are drawn.
    if (!gm_2d_rect_intersect(&r, &clip_, &meet)) return true;
    gm_2d_rect_frame(&r);
    const int32_t size = dt_data_file_size_needed_get_f(record);
    // Four characters and the terminating zero.
    char kind[5];
    fourcc_text(dt_data_kind_get_f(record), kind);
    // This pointer is only printed for the reader of the tree; nothing is read through it.
    const void* handle = hm_handle_master_pointer_get_f(record.number());
    char line[256];
    const int16_t width = int16_t(box_width - 1);
    // Texts still too wide when condensed stay inside their own cell.
    gm_clip_push_set(&meet);
    // A kind found in the declaration table shows its constant and type names; any other kind
    // shows handle, kind and size on one line.
    if (const dtd_kind_entry_type* descriptor = dttr_data_declaration_kind_table_find_f(record)) {
        gm_2d_move_to(int16_t(r.left + 1), int16_t(r.bottom - kTreeUpperLine));
        gm_2d_str_draw_to_fit(st_nprintf_f(line, sizeof line, "%ld %s, %.4s  %ld", index,
                                           tree_text(descriptor->kind_constant_name), kind, size),
                              width, false);
        gm_2d_move_to(int16_t(r.left + 1), int16_t(r.bottom - kTreeLowerLine));
        gm_2d_str_draw_to_fit(st_nprintf_f(line, sizeof line, "%s, %p", tree_text(descriptor->type_name), handle),
                              width, false);
    } else {
        gm_2d_move_to(int16_t(r.left + 1), int16_t(r.bottom - kTreeLowerLine));
        gm_2d_str_draw(st_nprintf_f(line, sizeof line, "%ld %p, %.4s  %ld", index, handle, kind, size));
    }
    gm_clip_pop();
    return true;
}

dthv_data_hierarchy_rects_traverse_hit_test_class::dthv_data_hierarchy_rects_traverse_hit_test_class(
    int32_t origin_h, int32_t origin_v, int16_t gap_h, int16_t gap_v, int16_t cell_width, int16_t cell_height,
    gm_2d_point_type at)
    : point(at) {
    dthv_layout_set(this, origin_h, origin_v, gap_h, gap_v, cell_width, cell_height);
}

bool dthv_data_hierarchy_rects_traverse_hit_test_class::node_do_f(DT_DATA_HNDL record, int32_t, dttr_box_type* box) {
    const gm_2d_rect_type r = tree_rect_of(box);
    // The walk goes on after a hit, so if boxes overlapped, the last one visited would win.
    // Without a hit hit_record keeps its starting value.
    if (gm_2d_point_in_rect(point, &r)) hit_record = record;
    return true;
}

// View ------------------------------------------------------------------------------------------

dthv_data_hierarchical_view_class* dthv_data_hierarchical_view_class::create_data_hierarchical_view_f(
    ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    auto* view = new dthv_data_hierarchical_view_class;
    return dtbw_view_init_f(view, parent, id, top, left, bottom, right, kTreeColumns) ? view : nullptr;
}

void dthv_data_hierarchical_view_class::data_hndl_set(DT_DATA_HNDL record) {
    shown_record_ = record;
    if (dt_data_hndl_validate_f(record, nullptr)) {
        // The vertical range follows the tree's width and the horizontal range its depth, each
        // with two cells to spare: a depth of 5 gives a horizontal maximum of 7. An invalid record
        // leaves the scroll bars as they are, and draw() then shows no cells.
        scroll_max_set(VIC_AXIS_VERTICAL, dttr_data_tree_max_width_get_f(record) + 2);
        scroll_max_set(VIC_AXIS_HORIZONTAL, dttr_data_tree_depth_get_f(record, 0) + 2);
        scroll_value_set_f(VIC_AXIS_VERTICAL, 0);
        scroll_value_set_f(VIC_AXIS_HORIZONTAL, 0);
        scroll();
    }
    touch(nullptr);
}

void dthv_data_hierarchical_view_class::origin_of_cells_get(int32_t* h, int32_t* v) {
    // Scrolling reaches both visitors through this origin, since it is the place of row 0 and
    // column 0 in window coordinates.
    gm_2d_rect_type b{};
    bounds_get(&b);
    *h = b.left + column_left_get_f(0);
    *v = b.top + row_top_get_f(0);
}

void dthv_data_hierarchical_view_class::draw() {
    if (!visable_get_f() || !dt_data_hndl_validate_f(shown_record_, nullptr)) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    int32_t h = 0, v = 0;
    origin_of_cells_get(&h, &v);
    gm_clip_push_set(&b);
    gm_text_size_set(DTBW_TEXT_SIZE);
    dthv_data_hierarchy_rects_traverse_draw_class walk(h, v, DTBW_TREE_GAP, DTBW_TREE_GAP, cell_width_get_f(),
                                                       cell_height_get_f(), b);
    // The traversal gets the row counter by address, starting from 0; draw() and click_f must
    // start it alike or the cells would not match.
    int32_t row = 0;
    walk.data_tree_rects_traverse_f(shown_record_, 0, 0, &row);
    gm_clip_pop();
    ltv_list_view_class::draw();
}

void dthv_data_hierarchical_view_class::color_setup() {
    gm_color_foreground_set(1);
    gm_color_background_set(0);
}

bool dthv_data_hierarchical_view_class::click_f(const gm_2d_point_type* point, int32_t, int32_t) {
    if (!visable_get_f() || !dt_data_hndl_validate_f(shown_record_, nullptr)) return false;
    int32_t h = 0, v = 0;
    origin_of_cells_get(&h, &v);
    dthv_data_hierarchy_rects_traverse_hit_test_class walk(h, v, DTBW_TREE_GAP, DTBW_TREE_GAP, cell_width_get_f(),
                                                           cell_height_get_f(), *point);
    int32_t row = 0;
    walk.data_tree_rects_traverse_f(shown_record_, 0, 0, &row);
    // The parent gets the record's number and decides what to show. A click between cells sends
    // nothing but still counts as handled.
    if (walk.hit_record) parent_message_send_f(int32_t(walk.hit_record.number()), 0);
    return true;
}
