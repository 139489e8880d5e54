// The data browser: a developer's modal window (kind 27, template 425) onto one typed-data
// record tree. The left half lists the record chosen field by field as its type descriptor
// declares it (the display view); the right half draws the whole tree as a grid of framed
// cells, one per record, where a click chooses the record listed on the left (the
// hierarchical view). Buttons choose the tree: the front document's data, the dancer selected
// in the front dance window, the human skeleton, a document slot, the filter registry's
// directory, a copy of the tree, or a handle typed in hexadecimal, which is taken only when it
// is the master-pointer address of a live record. While open the window checks the tree at
// idle time, shows "good" or "bad", and reports the first failure once as "Data bad".
#pragma once

#include <cstdint>
#include <vector>

#include "dt_data/dt_data.h"
#include "dt_data/dt_data_traverse.h"
#include "view_framework/dialog.h"
#include "view_framework/grid_list_view.h"
#include "view_framework/popup_menus.h"

constexpr int32_t DTBW_TEMPLATE = 425;
constexpr int16_t DTBW_VIEW_KIND = 1000;
constexpr int16_t DTBW_TEXT_SIZE = 9;
constexpr int16_t DTBW_TREE_CELL_WIDTH = 195;
constexpr int16_t DTBW_TREE_CELL_HEIGHT = 30;
constexpr int16_t DTBW_TREE_GAP = 2;
constexpr int16_t DTDV_ROW_HEIGHT = 16;
constexpr int32_t DTDV_FIRST_ROW = 4; // rows 0 to 3 stay empty
constexpr int32_t DTDV_NO_COLLAPSE = 1000000;
constexpr int16_t DTDV_INDENT = 5; // per level of nesting
constexpr int16_t DTDV_VALUE_SIZE = 256;
constexpr int16_t DTBW_HANDLE_TEXT_MAX = 256;
constexpr const char* DTBW_VERIFY_NAME = "Brower";

// Items of template 425 and those made in code.
enum : int16_t {
    DTBW_ITEM_TYPE_NAME = 4,
    DTBW_ITEM_KIND_NAME = 5,
    DTBW_ITEM_DECLARED_NAME = 6,
    DTBW_ITEM_KIND_CHARS = 7,
    DTBW_ITEM_KIND_NUMBER = 8,
    DTBW_ITEM_HANDLE = 10,
    DTBW_ITEM_BLOCK = 11,
    DTBW_ITEM_FRONT_DOCUMENT = 12,
    DTBW_ITEM_SELECTED_DANCER = 13,
    DTBW_ITEM_HUMAN_SKELETON = 14,
    DTBW_ITEM_COPY = 15,
    DTBW_ITEM_OPEN_ANOTHER = 16,
    DTBW_ITEM_TYPED_HANDLE = 17,
    DTBW_ITEM_HANDLE_FIELD = 18,
    DTBW_ITEM_HEADER = 21,
    DTBW_ITEM_DOCUMENTS = 24,
    DTBW_ITEM_ELEMENTS = 25,
    DTBW_ITEM_FILTER_DIRECTORY = 26,
    DTBW_ITEM_DISPLAY = 27,
    DTBW_ITEM_VERIFY = 28,
    DTBW_ITEM_STATUS = 29,
    DTBW_ITEM_DISPLAY_BAR = 1000,
    DTBW_ITEM_TREE = 1001,
    DTBW_ITEM_TREE_VERTICAL_BAR = 1002,
    DTBW_ITEM_TREE_HORIZONTAL_BAR = 1003,
};

class dtdv_data_display_view_class;

// The visitor that lists a record's fields in the display view, one row each from row 4.
class dtdv_data_traverse_class : public dttr_data_traverse_using_table_class {
public:
    explicit dtdv_data_traverse_class(dtdv_data_display_view_class* shown_in) : view(shown_in) {}
    // Takes the next row unless an enclosing field collapsed it; draws the type, the name and
    // the value when the row is visible. The value text is asked for every row that may
    // collapse its sub-fields, drawn or not, so rows keep their numbers as the view scrolls.
    bool node_do_f(const dtd_field_entry_type* entry, const char* position, int32_t index) override;
    // Takes the next row for "Element n" (bold) at column 0.
    bool element_begin_f(const dtd_field_entry_type* entry, const char* position, int32_t index) override;

    dtdv_data_display_view_class* view;
    int32_t next_row = DTDV_FIRST_ROW;
    int32_t collapse_depth = DTDV_NO_COLLAPSE;
};

// The left half: one record's fields in three equal columns (type, name, value), 16-pixel rows.
class dtdv_data_display_view_class : public ltv_list_view_class {
public:
    // The view (kind 1000) in parent with relative bounds, rows 16 high, columns a third of its
    // width, text size 9; null after an error.
    static dtdv_data_display_view_class* create_data_display_view_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                    int16_t left, int16_t bottom, int16_t right);
    // Shows the record (null: nothing; not owned) and redraws.
    void data_hndl_set(DT_DATA_HNDL record);
    DT_DATA_HNDL data_hndl_get_f() const { return shown_record_; }
    // Whether the row lies at least partly within the view as it is scrolled now.
    bool row_visible_f(int32_t row);

    // Walks the shown record from row 4 again, drawing the visible rows; nothing for a record
    // that is no longer a live record.
    void draw() override;
    // Foreground colour 1 on background colour 0.
    void color_setup() override;

private:
    DT_DATA_HNDL shown_record_{};
};

// Lays a tree's cells out as the view draws them: cells of width by height from the origin,
// framed rectangles smaller by the gaps.
void dthv_layout_set(dttr_data_hierarchy_rects_traverse_class* walk, int32_t origin_h, int32_t origin_v, int16_t gap_h,
                     int16_t gap_v, int16_t cell_width, int16_t cell_height);

// Draws each cell that meets the clip: its frame, the record's index, kind, file size, type and handle.
class dthv_data_hierarchy_rects_traverse_draw_class : public dttr_data_hierarchy_rects_traverse_class {
public:
    dthv_data_hierarchy_rects_traverse_draw_class(int32_t origin_h, int32_t origin_v, int16_t gap_h, int16_t gap_v,
                                                  int16_t cell_width, int16_t cell_height, const gm_2d_rect_type& clip);
    // Always true: the whole tree is laid out.
    bool node_do_f(DT_DATA_HNDL record, int32_t index, dttr_box_type* box) override;

private:
    gm_2d_rect_type clip_{};
};

// Finds the record whose framed rectangle holds the point; the last one laid out wins.
class dthv_data_hierarchy_rects_traverse_hit_test_class : public dttr_data_hierarchy_rects_traverse_class {
public:
    dthv_data_hierarchy_rects_traverse_hit_test_class(int32_t origin_h, int32_t origin_v, int16_t gap_h, int16_t gap_v,
                                                      int16_t cell_width, int16_t cell_height, gm_2d_point_type at);
    // Remembers a record hit; always true, so the whole tree is laid out.
    bool node_do_f(DT_DATA_HNDL record, int32_t index, dttr_box_type* box) override;

    gm_2d_point_type point{};
    DT_DATA_HNDL hit_record{};
};

// The right half: the whole tree, a column per depth and a row per leaf.
class dthv_data_hierarchical_view_class : public ltv_list_view_class {
public:
    // The view (kind 1000) in parent with relative bounds, cells 16 high and a third of its
    // width wide, text size 9; null after an error.
    static dthv_data_hierarchical_view_class* create_data_hierarchical_view_f(ve_view_class* parent, int16_t id,
                                                                              int16_t top, int16_t left, int16_t bottom,
                                                                              int16_t right);
    // Shows the tree of the record (not owned): the scroll ranges from its leaf count and
    // depth, both scrolled back to 0, and redraws.
    void data_hndl_set(DT_DATA_HNDL record);
    DT_DATA_HNDL data_hndl_get_f() const { return shown_record_; }
    // Where cell (0, 0) begins as the view is scrolled now, in window coordinates.
    void origin_of_cells_get(int32_t* h, int32_t* v);

    void draw() override;
    void color_setup() override;
    // Tells the parent (handle, 0) of the record whose cell holds the point; whether a tree is shown.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

private:
    DT_DATA_HNDL shown_record_{};
};

class dtbw_data_browser_window_class : public dft_dialog_from_template_class {
public:
    // Opens a browser on the record, runs it modally and disposes it: whether OK ended it
    // (false, the error left on the stack, when it could not be made).
    static uint8_t do_f(DT_DATA_HNDL record);
    // The browser made, sized and shown on the record, not yet run; null after an error.
    static dtbw_data_browser_window_class* create_f(DT_DATA_HNDL record);

    // Makes the record (null: none) the root and the record shown; sets the unit scale for a
    // dancer or skeleton; refreshes the items.
    void data_hndl_set(DT_DATA_HNDL record);
    DT_DATA_HNDL data_hndl_get_f() const { return root_record_; }
    dtdv_data_display_view_class* display_view_get_f() const { return display_view_; }
    dthv_data_hierarchical_view_class* tree_view_get_f() const { return tree_view_; }
    cmb_combo_box_class* element_box_get_f() const { return element_box_; }
    // Whether idle time checks the tree (switched by item 28 and by a failed check).
    bool idle_verify_get_f() const { return idle_verify_; }

    // Checks the root's tree while idle verification is on: "good", or "bad" with "Data bad"
    // reported once and idle verification switched off.
    void idle() override;
    // The buttons, combo boxes and tree clicks (see the items); OK and Cancel as a dialog's.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // Template 425's items, then the two views with their scroll bars over item 27's rectangle.
    bool create_e() override;
    // Items 24 (the 80 document slots) and 25 (the elements) are combo boxes; item 27 only
    // gives the views' rectangle.
    bool item_create_f(int16_t n) override;
    // The shown record's handle, block, kind, descriptor names and its element rows.
    bool item_values_set_e() override;
    // Disposes the copies item 15 made, then the window.
    void dispose() override;

private:
    DT_DATA_HNDL root_record_{};
    dtdv_data_display_view_class* display_view_{};
    dthv_data_hierarchical_view_class* tree_view_{};
    cmb_combo_box_class* element_box_{};
    // The element index each row of element_box_ stands for (null elements have no row).
    std::vector<int32_t> element_rows_;
    // The trees item 15 copied, owned until the window goes.
    std::vector<DT_DATA_HNDL> copies_;
    bool idle_verify_ = true;

    // Shows the record on the left only, refreshing the items.
    void shown_record_set(DT_DATA_HNDL record);
    // Sets a text item and redraws it whole.
    void text_item_set(int16_t id, const char* text);
    void status_show(bool good);
    void element_rows_fill(DT_DATA_HNDL record);
    // Item 18 read as a hexadecimal master-pointer address; the live record there, or null.
    DT_DATA_HNDL typed_record_get_f();
};

// The record a hexadecimal text names: each 0-9, a-f or A-F is a digit and any other character
// a 0 digit, most significant first; the live record whose master pointer lies at that address,
// or null (0, odd, or no live record there: nothing is read at the address).
DT_DATA_HNDL dtbw_typed_record_find_f(const char* text);
// The hexadecimal text's value as dtbw_typed_record_find_f reads it (at most 256 characters).
uint64_t dtbw_hex_value_get_f(const char* text);
// Sets up a browser view made by its caller in the parent at the rectangle: rows DTDV_ROW_HEIGHT
// high, `columns` cells across; false, the view disposed, when it could not be set up.
bool dtbw_view_init_f(ltv_list_view_class* view, ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                      int16_t bottom, int16_t right, int16_t columns);
// Opens and runs the data browser on the record (the file commands' data browser owner).
void dtbw_data_browser_open(DT_DATA_HNDL record);
