/*
 * Computes, draws and hit-tests the grid of stances that the palette window, the printout and the
 * stance view share. The shape of a grid lives in the palette's info record:
 * sn_stance_palette_size_set or sn_stance_view_size_calc writes columns, rows or stance size
 * there, and sn_stance_rect_get turns an ordinal into a cell from them. Drawing, selection marks
 * and hit tests go through that one function, so they agree as long as they get the same origin
 * and the record is not laid out again in between. The text line height comes from the current
 * port, which must be set first.
 */
#include "palettes/stance_view.h"

#include <algorithm>

#include "view_framework/view_3d.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "dance/key_frame.h"
#include "dance_commands/dance_commands.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"
#include "figure_drawing/skeleton_draw.h"
#include "platform/control_looks.h"
#include "platform/interface_colors.h"

namespace {

constexpr int16_t kGridFigureHeight = 1; // figures are fitted to stance_width pixels at height 1.0
constexpr float kGridSkeletonHeight = 1.3f;
constexpr int16_t kGridPinToFloor = 0x100;
constexpr int16_t kGridViewFromAbove = 2;
constexpr int16_t kGridThemeText = 9;
constexpr int16_t kGridColourWhite = 0;
constexpr int16_t kGridColourBlack = 1;
constexpr int16_t kGridNameLeft = 3;
constexpr int16_t kGridNameLeftNamesOnly = 2;
constexpr int16_t kGridNameBottom = 3;
constexpr int16_t kGridMinimumStance = 10;

// Saturates instead of wrapping, so a cell far down a long grid stays at the edge of the 16-bit
// range: 40000 becomes 32767, not a negative coordinate.
int16_t clamp16(int64_t value) { return int16_t(std::clamp<int64_t>(value, -32768, 32767)); }

bool names_only(const SN_STANCE_PALETTE_INFO_TYPE* info) { return info->stance_view == SN_VIEW_NAMES_ONLY; }

// The cell height of a grid row: a text line in the names-only view, else the stance and its
// margin (and a line with names).
int32_t row_height(const SN_STANCE_PALETTE_INFO_TYPE* info, int16_t line) {
    // Names-only rows have no margin and ignore show_names, since the text line is the whole cell.
    if (names_only(info)) return line;
    return info->stance_height + SN_CELL_MARGIN + (info->show_names ? line : 0);
}

int16_t name_width_get_f(const gm_2d_rect_type& cell) { return int16_t(cell.right - cell.left - SN_NAME_INSET); }

// Frames the cell inset by one in white with the pen, then takes black back.
void white_frame(gm_2d_rect_type cell, int16_t pen) {
    // The cell is a copy, so the inset does not reach the caller. It spares the outermost pixel,
    // the border line shared with the neighbouring cells.
    gm_2d_rect_inset(&cell, 1, 1);
    gm_line_size_set(pen, pen);
    gm_color_foreground_set(kGridColourWhite);
    gm_2d_rect_frame(&cell);
    gm_color_foreground_set(kGridColourBlack);
    gm_line_size_set(1, 1);
}

void thick_frame(const gm_2d_rect_type& cell) {
    gm_line_size_set(2, 2);
    gm_2d_rect_frame(&cell);
    gm_line_size_set(1, 1);
}

// The figure's origin is centred across the cell. For a stance width of 50 in a cell whose top is
// 100 it lies at 156, near the bottom; seen from above it lies at 131, half a stance higher,
// because the body then spreads around the origin instead of rising from it.
void stance_figure_draw(SK_SKELETON_HNDL skeleton, const SN_STANCE_PALETTE_INFO_TYPE& info, const gm_2d_rect_type& cell,
                        int16_t depth, int16_t style, const uq_quaternion* orientations) {
    const int16_t rise = info.stance_view == kGridViewFromAbove ? int16_t(info.stance_width / 2) : info.stance_width;
    gm_3d_view_origin_set((cell.left + cell.right) / 2, cell.top + rise + SN_CELL_MARGIN, depth);
    const coord3 origin{0.0f, 0.0f, 0.0f};
    skd_skeleton_draw(skeleton, orientations, &origin, 0, kGridSkeletonHeight,
                      skd_drawing_style_type(style | kGridPinToFloor), nullptr, nullptr, nullptr, 0, 1, 0, nullptr);
}

} // namespace

// Leaves the port's text size at 9 as a side effect. The result depends on the port, so callers
// outside a drawing must enter the view's port first.
int16_t sn_stance_line_height_get_f() {
    gm_text_size_set(SN_TEXT_SIZE);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    return int16_t(ascent + descent + leading);
}

SN_GRID_LAYOUT_TYPE sn_stance_palette_layout_get_f(const SN_STANCE_PALETTE_INFO_TYPE* info, int32_t count, int16_t line,
                                                   int32_t available) {
    const int32_t cell = info->stance_height + SN_CELL_MARGIN + (info->show_names ? line : 0);
    // In 32 bits: hundreds of stances overflow 16; a screen too small to hold a row divides by 1.
    const int64_t room = std::max<int32_t>(available - SN_SCREEN_MARGIN, 1);
    // Estimates how many screen heights a single column would fill, plus one. Twenty stances 50
    // high without names make 20 * 56 = 1120 pixels; with 400 of room that gives 1120 / 400 + 1 =
    // 3 columns, then 7 rows, 392 pixels high.
    int64_t columns = int64_t(cell) * std::max<int32_t>(count, 0) / room + 1;
    // One row holds them all when not even one row fits the screen.
    columns = std::clamp<int64_t>(columns, 2, std::clamp<int64_t>(count, 2, 32767));
    // Rounds up, so a partly filled last row still gets its height; an empty palette keeps one
    // row.
    const int64_t rows = std::clamp<int64_t>((count + columns - 1) / columns, 1, 32767);
    SN_GRID_LAYOUT_TYPE layout{};
    layout.columns = int16_t(columns);
    layout.rows = int16_t(rows);
    layout.width = int32_t(columns * (info->stance_width + SN_CELL_MARGIN));
    layout.height = int32_t(rows * row_height(info, line));
    return layout;
}

void sn_stance_palette_size_set(int32_t document) {
    const int32_t window = vw_view_window_find_f(document, VW_WINDOW_KIND_STANCE_PALETTE, -2, 0);
    vic_view_item_class* grid = vi_view_item_hndl_get_f(window, 0);
    SN_INFO_HNDL info = sn_stance_palette_info_hndl_get_f(document);
    if (!grid || !info) return;
    gm_2d_rect_type bounds{};
    grid->bounds_get(&bounds);
    int16_t screen_width = 0, screen_height = 0;
    gm_screen_size_get(&screen_width, &screen_height);
    int16_t line = 0;
    // The line is measured in the grid's own port, because this can run while another port is
    // current.
    vi_in_view_port(grid, [&] { line = sn_stance_line_height_get_f(); });
    const SN_GRID_LAYOUT_TYPE layout =
        sn_stance_palette_layout_get_f(*info, sn_stance_count_get_f(dc_document_data_hndl_get_f(document)), line,
                                       screen_height - bounds.top - SN_SCREEN_MARGIN);
    (*info)->number_of_columns = layout.columns;
    (*info)->number_of_rows = layout.rows;
    // The part of the window above the grid is added back to the height, since the layout covers
    // the cells alone.
    vw_view_window_size_set(window, clamp16(layout.width), clamp16(bounds.top + layout.height));
}

void sn_stance_view_size_calc(SN_INFO_HNDL info, int32_t count, int16_t width, int16_t height, int16_t line) {
    if (!info) return;
    int32_t columns = 1;
    int32_t size = -1;
    if (count == 1) {
        size = std::min(width, height);
    } else {
        // Tries each column count and keeps the one with the largest square that fits both ways.
        // Five stances in 120 x 200 give 40 for one column, min(60, 66) = 60 for two, 40 for three
        // and 30 for four, so two columns win.
        for (int32_t i = 1; i < count; ++i) {
            const int32_t rows = std::max<int32_t>((count + i - 1) / i, 1);
            const int32_t candidate = std::min(width / i, height / rows);
            if (candidate > size) {
                size = candidate;
                columns = i;
            }
        }
    }
    SN_STANCE_PALETTE_INFO_TYPE* own = *info;
    own->number_of_columns = int16_t(columns);
    own->number_of_rows = int16_t(std::max<int32_t>((count + columns - 1) / columns, 1));
    // The name line comes out of the stance, not out of the cell's height: a square of 60 with a
    // line of 12 leaves 48, then a stance of 42, and 42 + 6 + 12 fills the 60 again. The floor of
    // 10 applies before the margin is taken off.
    if (own->show_names) {
        size -= line;
        if (size < kGridMinimumStance) size = kGridMinimumStance;
    }
    own->stance_width = own->stance_height = clamp16(size - SN_CELL_MARGIN);
    // The drawing style is changed along with the layout, so a caller that must keep the
    // document's settings has to save the whole record beforehand.
    sn_stance_drawing_style_set_e(info, SN_STYLE_OUTLINE);
}

// Works in 64 bits and narrows at the end. With stances of 50, no names, three columns and the
// origin at 0, ordinal 4 is row 1, column 1 and spans 55 to 112 both ways. Ordinal 5 starts at
// 111, so the two share that one pixel line as their border.
void sn_stance_rect_get(DT_DATA_HNDL palette, int32_t ordinal, int16_t h, int16_t v, gm_2d_rect_type* rect) {
    SN_INFO_HNDL record = sn_stance_palette_info_get_f(palette);
    if (!record || !rect) return;
    const int16_t line = sn_stance_line_height_get_f();
    const SN_STANCE_PALETTE_INFO_TYPE* info = *record;
    // Guards the division and remainder below against a record whose layout has not been set.
    const int32_t columns = std::max<int16_t>(info->number_of_columns, 1);
    const int32_t row = ordinal / columns, column = ordinal % columns;
    const int64_t left = int64_t(column) * (info->stance_width + SN_CELL_MARGIN) + h;
    const int64_t top = int64_t(row) * row_height(info, line) + v;
    int64_t right = left + info->stance_width + SN_CELL_MARGIN;
    int64_t bottom = top + row_height(info, line);
    if (row + 1 == info->number_of_rows) ++bottom;
    if (column + 1 == columns) ++right;
    *rect = {clamp16(top - 1), clamp16(left - 1), clamp16(bottom), clamp16(right)};
}

// Cells overlap by their border line, so a point on it goes to the lower ordinal, the first one
// tested. The origin must be the one the grid was drawn with.
int32_t sn_stance_hit_get_f(DT_DATA_HNDL palette, int16_t h, int16_t v, gm_2d_point_type point) {
    const int32_t count = sn_stance_count_get_f(palette);
    for (int32_t ordinal = 0; ordinal < count; ++ordinal) {
        gm_2d_rect_type cell{};
        sn_stance_rect_get(palette, ordinal, h, v, &cell);
        if (gm_2d_point_in_rect(point, &cell)) return ordinal;
    }
    return -1;
}

void sn_stance_draw(DT_DATA_HNDL palette, int32_t, int16_t h, int16_t v, bool, const gm_2d_rect_type* update) {
    DT_DATA_HNDL pseudo = sn_stance_palette_key_frames_get_f(palette);
    DT_DATA_HNDL keys = dt_data_field_hndl_get_f(pseudo, DT_DATA_KIND_KEY_BODY_ANGLES);
    DT_DATA_HNDL names = dt_data_field_hndl_get_f(pseudo, DT_DATA_KIND_STANCE_NAME_ARRAY);
    SK_SKELETON_HNDL skeleton = sn_stance_skeleton_get_f(palette);
    SN_INFO_HNDL record = sn_stance_palette_info_get_f(palette);
    if (!skeleton || !keys || !names || !record || dt_data_element_count_real_get_f(keys) == 0) return;
    // Both stay locked for the whole loop, as the figure drawing gets a pointer straight into the
    // key data.
    dt_data_lock(keys);
    dt_data_lock(names);
    gm_text_size_set(SN_TEXT_SIZE);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    // A copy, so the names, the figures and the frames of one drawing all follow the same
    // settings.
    const SN_STANCE_PALETTE_INFO_TYPE info = **record;
    const int16_t style = sn_stance_drawing_style_get_f(record);
    float rx = 0, ry = 0, rz = 0;
    // The names-only value is not a viewing direction and has no angles; the rotations then stay
    // at zero and no figure uses them.
    if (!names_only(&info)) sv3_simple_view_3d_to_degrees(info.stance_view, &rx, &ry, &rz);
    gm_3d_scale_z_set(1);
    gm_3d_scale_x_y_set(1);
    // The view's rotation is set once for all figures and taken off by the um_pop after the loop.
    um_push();
    um_identity();
    um_rotate(rx, 0);
    um_rotate(ry, 1);
    const bool bevels = cl_controls_3d_f();
    int16_t depth = 0;
    int32_t ordinal = 0;
    // The ordinal advances in the loop header, so a stance skipped by continue still uses up its
    // cell and the following ones keep their places.
    for (int32_t index = ky_closest_key_frame_get_f(keys, 0); index >= 0;
         index = ky_key_frame_next_get_f(keys, index), ++ordinal) {
        // Breaks rather than returns, so that the matrix is popped and the data unlocked.
        if (vw_view_window_interupt_redraw()) break;
        // The depth is the same for every cell and is found once. It has to come before the update
        // test, since the first cell may lie outside the update area while later ones do not.
        if (ordinal == 0)
            depth = skd_skeleton_screen_height_to_origin_z_get_f(skeleton, info.stance_width, kGridFigureHeight);
        clr_text_color_set(kGridThemeText);
        gm_2d_rect_type cell{};
        sn_stance_rect_get(palette, ordinal, h, v, &cell);
        gm_2d_rect_type meets{};
        // Without an update rectangle every cell is drawn.
        if (update && !gm_2d_rect_intersect(&cell, update, &meets)) continue;
        const char* element = dt_data_element_index_ptr_get_f(keys, index);
        DT_ELEMENT_HEADER_TYPE header{};
        // The header is copied out of the raw element bytes; the joint orientations follow it at
        // KY_ELEMENT_HEADER_SIZE.
        std::memcpy(&header, element, sizeof header);
        if (!names_only(&info))
            stance_figure_draw(skeleton, info, cell, depth, style,
                               reinterpret_cast<const uq_quaternion*>(element + KY_ELEMENT_HEADER_SIZE));
        char name[SN_NAME_SIZE];
        // The name is looked up by the key's id, not by its ordinal. An empty name draws nothing.
        if ((info.show_names || names_only(&info)) && sn_stance_name_get_f(palette, header.id, name) && name[0]) {
            if (names_only(&info))
                gm_2d_move_to(int16_t(cell.left + kGridNameLeftNamesOnly), int16_t(cell.bottom - descent - leading));
            else
                gm_2d_move_to(int16_t(cell.left + kGridNameLeft), int16_t(cell.bottom - descent - kGridNameBottom));
            gm_2d_str_draw_to_fit(name, name_width_get_f(cell), true);
        }
        if (!names_only(&info)) {
            gm_2d_rect_frame(&cell);
            if (bevels) cl_arrow_rect_hilite(&cell, false);
        }
    }
    um_pop();
    dt_data_unlock(names);
    dt_data_unlock(keys);
}

void sn_stance_selection_draw(DT_DATA_HNDL palette, int16_t h, int16_t v, bool active, bool erase) {
    SN_INFO_HNDL record = sn_stance_palette_info_get_f(palette);
    if (!record) return;
    const SN_STANCE_PALETTE_INFO_TYPE info = **record;
    // Covers both no selection, a negative number, and a number left over from a longer palette.
    if (info.selected_stance < 0 || info.selected_stance >= sn_stance_count_get_f(palette)) return;
    gm_2d_rect_type cell{};
    sn_stance_rect_get(palette, info.selected_stance, h, v, &cell);
    if (names_only(&info)) {
        // Inverting twice restores the cell, so the same call draws and erases. An inactive
        // names-only grid shows no mark.
        if (active || erase) gm_2d_rect_invert(&cell);
    } else if (active) {
        thick_frame(cell);
    } else if (cl_controls_3d_f()) {
        cl_arrow_rect_hilite(&cell, !erase);
    } else if (erase) {
        white_frame(cell, 2);
    }
    gm_line_size_set(1, 1);
}

// Draws the new mark before taking the old one away, and works from its arguments instead of the
// record, so the caller may store the new selection afterwards. Clicking the selected stance again
// changes nothing, which matters in the names-only view, where a second inversion would remove the
// mark.
void sn_stance_selection_move_draw(DT_DATA_HNDL palette, int16_t h, int16_t v, int32_t old, int32_t now) {
    SN_INFO_HNDL record = sn_stance_palette_info_get_f(palette);
    if (!record || old == now) return;
    const bool text_only = names_only(*record);
    gm_2d_rect_type cell{};
    if (now >= 0) {
        sn_stance_rect_get(palette, now, h, v, &cell);
        text_only ? gm_2d_rect_invert(&cell) : thick_frame(cell);
    }
    if (old < 0 || old >= sn_stance_count_get_f(palette)) return;
    // The 2-pixel mark covers the border pixel and the one inside it. The white frame, inset by
    // one with a pen of 1, clears the inner pixel and leaves the cell's ordinary border.
    sn_stance_rect_get(palette, old, h, v, &cell);
    if (text_only)
        gm_2d_rect_invert(&cell);
    else if (cl_controls_3d_f())
        cl_arrow_rect_hilite(&cell, false);
    else
        white_frame(cell, 1);
}

// ---- the stance view ----

sn_stance_view_class* sn_stance_view_class::stance_view_create_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                                 int16_t top, int16_t left, int16_t bottom,
                                                                 int16_t right, int32_t document) {
    auto* view = new sn_stance_view_class;
    if (view->init_view_item_e(parent, id, kind, top, left, bottom, right, 0, nullptr)) {
        view->dispose();
        return nullptr;
    }
    view->document_id_set(document);
    return view;
}

void sn_stance_view_class::size_calc(SN_INFO_HNDL info) {
    // The line height is measured in the current port, so this belongs inside the view's drawing
    // or click handling.
    sn_stance_view_size_calc(info, sn_stance_count_get_f(dc_document_data_hndl_get_f(document_id_get_f())),
                             width_get_f(), height_get_f(), sn_stance_line_height_get_f());
}

void sn_stance_view_class::draw() {
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document_id_get_f());
    SN_INFO_HNDL info = sn_stance_palette_info_get_f(palette);
    if (visable_f() && info) {
        // Laid out for this drawing only: the document keeps its own settings.
        DT_DATA_HNDL kept = dt_data_duplicate_f(info.as<DT_DATA_HEADER_TYPE_STRUCT>());
        // Without a copy to restore from, nothing is laid out or drawn, as the document's own
        // columns and sizes would be lost.
        if (kept) {
            int16_t h = 0, v = 0;
            origin_get(&h, &v);
            gm_2d_rect_type update{};
            gm_update_rect_get(&update);
            // Must come before both drawing calls, which read the columns and the stance size back
            // from the record.
            size_calc(info);
            sn_stance_draw(palette, 0, h, v, active_get_f(), &update);
            sn_stance_selection_draw(palette, h, v, active_get_f(), false);
            dt_data_copy_e(kept, info.as<DT_DATA_HEADER_TYPE_STRUCT>());
            dt_data_dispose(kept);
        }
    }
    vic_view_item_class::draw();
}

bool sn_stance_view_class::key(int32_t character, int32_t, int32_t, int32_t) {
    SN_INFO_HNDL info = sn_stance_palette_info_hndl_get_f(document_id_get_f());
    if (!info) return false;
    // The choice goes into the document's own record, not a temporary one, so it outlives the
    // restoring that draw does.
    int8_t view = 0;
    switch (character) {
    case 'F':
    case 'f': view = 0; break;
    case 'R':
    case 'r': view = 4; break;
    case 'T':
    case 't': view = 2; break;
    default: return false;
    }
    (*info)->stance_view = view;
    touch(nullptr);
    return true;
}

bool sn_stance_view_class::click_f(const gm_2d_point_type* point, int32_t, int32_t) {
    int32_t document = document_id_get_f();
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
    SN_INFO_HNDL info = sn_stance_palette_info_get_f(palette);
    if (!info || !point) return false;
    // Drawing put the document's layout back, so the view's grid is worked out again; otherwise
    // the point would be tested against cells of another shape than those on screen.
    size_calc(info);
    int16_t h = 0, v = 0;
    origin_get(&h, &v);
    const int32_t old = (*info)->selected_stance;
    const int32_t hit = sn_stance_hit_get_f(palette, h, v, *point);
    if (hit < 0) return false;
    sn_stance_selection_move_draw(palette, h, v, old, hit);
    (*info)->selected_stance = int16_t(hit);
    // The parameter is the address of a local variable, so it is valid only until this method
    // returns.
    cm_command_do_f(DNC_COMMAND_ASSUME, reinterpret_cast<intptr_t>(&document), -1, CM_PHASE_RUN);
    return true;
}
