/*
 * Turns the floor's grid into screen shapes, either rotated about two axes or flat from above. The
 * rotated path reads a grid scaled by the 3D divisor, stores the angles in one shared projection
 * and passes each corner through it, so the point and polygon transforms give results for
 * whichever angles were set last. The flat path leaves that projection alone and scales the grid
 * about the centre of a rectangle. Both paths share the loops that walk the cells and lines, and
 * differ in the callback that draws them.
 */
#include "figure_drawing/stage_floor_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/off_screen.h"

namespace {

constexpr int16_t PATTERN_SOLID = 1;
constexpr int16_t PATTERN_GREY = 4;
constexpr int16_t PATTERN_FLOOR_MONO = 21;
constexpr double FLAT_FIT = 0.9; // of the rectangle the flat floor fills at most

// The projection state: 2.14 sines, cosines and their products.
struct projection_type {
    int16_t cos_x = 16384, sin_x = 0, cos_y = 16384, sin_y = 0;
    int16_t sin_x_sin_y = 0, sin_x_cos_y = 0, cos_x_sin_y = 0, cos_x_cos_y = 16384;
};
projection_type sf_projection;

int16_t product(int32_t a, int32_t b) { return static_cast<int16_t>((a * b) >> 14); }

// The x sine and cosine are negated before the products are formed, so the products carry the sign
// too: cosines of 16384 and 16384 give cos_x_cos_y = -16384. Saturating turns -(-32768) into 32767
// instead of letting it wrap.
void projection_set(int16_t cos_x, int16_t sin_x, int16_t cos_y, int16_t sin_y) {
    projection_type& p = sf_projection;
    p.cos_x = sf_short_saturate_f(-int32_t{cos_x});
    p.sin_x = sf_short_saturate_f(-int32_t{sin_x});
    p.cos_y = cos_y;
    p.sin_y = sin_y;
    p.sin_x_sin_y = product(p.sin_x, sin_y);
    p.sin_x_cos_y = product(p.sin_x, cos_y);
    p.cos_x_sin_y = product(p.cos_x, sin_y);
    p.cos_x_cos_y = product(p.cos_x, cos_y);
}

// Null for a missing floor or a block too short to hold the record. The pointer leads into the
// handle's block, so it has to be fetched again whenever the block may have moved.
const SF_STAGE_FLOOR_TYPE_STRUCT* fields(SF_STAGE_FLOOR_HNDL floor) {
    if (!floor || hm_handle_size(floor.number()) < SF_STAGE_FLOOR_SIZE) return nullptr;
    return *floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
}

// Grid coordinate of a cell's edge: cell -2 of size 100 with offset 10 lies at -190. The sum is
// made in 64 bits and clamped, so a huge floor flattens at the 16-bit limits instead of wrapping
// round.
int16_t at(int32_t cell, int16_t size, int16_t offset) { return sf_short_saturate_f(int64_t{cell} * size + offset); }

gm_2d_point_type projected(int16_t x, int16_t z) {
    gm_2d_point_type p{};
    sf_stage_floor_point_transform(x, z, &p);
    return p;
}

// Only first-colour cells are painted; the others show what lies beneath.
template <class Fill>
void checkerboard(const SF_STAGE_FLOOR_GRID_TYPE& g, Fill fill) {
    bool column = true;
    // Halving rounds down, so an odd count puts the extra cell on the positive side of zero: 5
    // across runs from -2 to 2, and 4 from -2 to 1.
    for (int32_t i = -(g.across / 2); i < g.across - g.across / 2; ++i) {
        bool cell = column;
        for (int32_t j = -(g.back / 2); j < g.back - g.back / 2; ++j) {
            if (cell) fill(at(i, g.tw, g.ox), at(j, g.td, g.oz), at(i + 1, g.tw, g.ox), at(j + 1, g.td, g.oz));
            cell = !cell;
        }
        // Each column starts from its own flag. One flag running on through the columns would give
        // stripes whenever the number of cells back is even.
        column = !column;
    }
}

// n + 1 lines across and m + 1 lines back.
template <class Line>
void grid_lines(const SF_STAGE_FLOOR_GRID_TYPE& g, Line line) {
    // The upper end is included here, unlike in the checkerboard, because the last cell needs its
    // closing line: 5 cells run from -2 to 3, six lines.
    for (int32_t i = -(g.across / 2); i <= g.across - g.across / 2; ++i) {
        const int16_t x = at(i, g.tw, g.ox);
        line(x, g.z0, x, g.z1);
    }
    for (int32_t j = -(g.back / 2); j <= g.back - g.back / 2; ++j) {
        const int16_t z = at(j, g.td, g.oz);
        line(g.x0, z, g.x1, z);
    }
}

bool two_colour_screen() { return gm_screen_depth_get_f() == 1; }

} // namespace

void sf_stage_floor_point_transform(int16_t x, int16_t z, gm_2d_point_type* point) {
    const projection_type& p = sf_projection;
    // Each product is shifted down before the addition, which keeps the sum within 32 bits. With
    // no rotation (cosines 16384, sines 0) grid point x 100, z 200 becomes (100, 0, -200) before
    // it is projected to the screen.
    const gm_3d_point_type q{((x * p.cos_y) >> 14) + ((z * p.sin_y) >> 14),
                             ((x * p.sin_x_sin_y) >> 14) - ((z * p.sin_x_cos_y) >> 14),
                             ((z * p.cos_x_cos_y) >> 14) - ((x * p.cos_x_sin_y) >> 14)};
    gm_3d_project_one(point, &q);
}

void sf_stage_floor_polygon_transform(int16_t x0, int16_t z0, int16_t x1, int16_t z1, gm_2d_polygon_hndl polygon) {
    // The polygon must already have room for five points; the fifth repeats the first to close the
    // outline.
    gm_2d_point_type* points = (*polygon)->points;
    points[0] = projected(x0, z0);
    points[1] = projected(x1, z0);
    points[2] = projected(x1, z1);
    points[3] = projected(x0, z1);
    points[4] = points[0];
}

gm_2d_polygon_hndl sf_stage_floor_screen_polygon_get_f(SF_STAGE_FLOOR_HNDL floor, int16_t cos_x, int16_t sin_x,
                                                       int16_t cos_y, int16_t sin_y, int16_t, int16_t, int16_t) {
    SF_STAGE_FLOOR_GRID_TYPE g{};
    if (!sf_stage_floor_grid_get_f(floor, gm_3d_scale_divisor_x_y, &g)) return nullptr;
    // Set only once the grid is known, so a floor without a grid leaves the shared projection as
    // it was. A failure to make the polygon comes later, when the projection has already changed.
    projection_set(cos_x, sin_x, cos_y, sin_y);
    gm_2d_polygon_hndl polygon = gm_2d_polygon_create_f(5);
    if (!polygon) return nullptr;
    sf_stage_floor_polygon_transform(g.x0, g.z0, g.x1, g.z1, polygon);
    gm_2d_polygon_rect_calc(polygon);
    return polygon;
}

bool sf_stage_floor_screen_rect_get_f(SF_STAGE_FLOOR_HNDL floor, gm_2d_rect_type* rect, int16_t cos_x, int16_t sin_x,
                                      int16_t cos_y, int16_t sin_y) {
    gm_2d_polygon_hndl polygon = sf_stage_floor_screen_polygon_get_f(floor, cos_x, sin_x, cos_y, sin_y, 0, 0, 0);
    if (!polygon) return false;
    *rect = (*polygon)->bounds;
    gm_2d_polygon_dispose(polygon);
    return true;
}

void sf_stage_floor_screen_dimensions_get(SF_STAGE_FLOOR_HNDL floor, int16_t cos_x, int16_t sin_x, int16_t cos_y,
                                          int16_t sin_y, int16_t, int16_t* width, int16_t* height) {
    gm_2d_rect_type r{};
    if (!sf_stage_floor_screen_rect_get_f(floor, &r, cos_x, sin_x, cos_y, sin_y)) return;
    *width = static_cast<int16_t>(r.right - r.left);
    *height = static_cast<int16_t>(r.bottom - r.top);
}

void sf_stage_floor_draw_2(SF_STAGE_FLOOR_HNDL floor, int16_t cos_x, int16_t sin_x, int16_t cos_y, int16_t sin_y,
                           int16_t, int16_t, int16_t) {
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor);
    if (!f || !f->visable) return;
    gm_2d_polygon_hndl polygon = gm_2d_polygon_create_f(5);
    if (!polygon) return;
    dt_data_lock(floor);
    // Read again under the lock: creating the polygon may have moved the floor's block, and the
    // pointer is used through all the drawing below.
    f = fields(floor);
    projection_set(cos_x, sin_x, cos_y, sin_y);

    // Stays -1 unless the foreground index is forced below; 0 or 1 is the index to set at the end.
    int16_t restore_foreground = -1;
    if (two_colour_screen()) {
        gm_pattern_and_line_style_set(f->pattern == SF_PATTERN_GRID ? PATTERN_GREY : PATTERN_FLOOR_MONO);
        // True only when all six components of the stage and background colours equal v, that is,
        // when both are pure white (65535) or both pure black (0).
        auto all = [&](uint16_t v) {
            return f->stage_color.red == v && f->stage_color.green == v && f->stage_color.blue == v &&
                   f->background_color.red == v && f->background_color.green == v && f->background_color.blue == v;
        };
        if (all(65535)) {
            gm_color_foreground_set(0);
            gm_color_background_set(0);
            restore_foreground = 1;
        } else if (all(0)) {
            gm_color_foreground_set(1);
            gm_color_background_set(1);
            restore_foreground = 0;
        }
    } else {
        gm_pattern_and_line_style_set(PATTERN_SOLID);
        gm_color_rgb_foreground_set(&f->stage_color);
    }

    SF_STAGE_FLOOR_GRID_TYPE g{};
    sf_stage_floor_grid_get_f(floor, gm_3d_scale_divisor_x_y, &g);
    if (f->pattern == SF_PATTERN_GRID) {
        od_off_screen_draw_setup();
        grid_lines(g, [](int16_t x0, int16_t z0, int16_t x1, int16_t z1) {
            od_off_screen_line_draw(projected(x0, z0), projected(x1, z1));
        });
    } else if (f->pattern == SF_PATTERN_CHECKERBOARD) {
        // The one polygon is refilled for every cell, so the loop allocates nothing.
        checkerboard(g, [&](int16_t x0, int16_t z0, int16_t x1, int16_t z1) {
            sf_stage_floor_polygon_transform(x0, z0, x1, z1, polygon);
            gm_2d_polygon_fill(polygon);
        });
    }
    // A plain floor is filled and then framed if it has a border, while a checkerboard is only
    // framed, since filling would cover its cells. A grid needs neither, as its lines include the
    // outer ones.
    if (f->pattern == SF_PATTERN_PLAIN || (f->pattern == SF_PATTERN_CHECKERBOARD && f->border)) {
        sf_stage_floor_polygon_transform(g.x0, g.z0, g.x1, g.z1, polygon);
        if (f->pattern == SF_PATTERN_PLAIN) gm_2d_polygon_fill(polygon);
        if (f->border) gm_2d_polygon_frame(polygon);
    }
    gm_pattern_and_line_style_set(PATTERN_GREY);
    // The centre mark is a 50 by 50 square in grid units around (0, 0), projected like the floor
    // so that it tilts with it.
    sf_stage_floor_polygon_transform(-25, -25, 25, 25, polygon);
    gm_2d_polygon_fill(polygon);
    gm_2d_polygon_frame(polygon);
    // The front edge is the side at z0. The pen goes back to 1 by 1 afterwards so that later
    // drawing is not thickened.
    const gm_2d_point_type front = projected(g.x0, g.z0), end = projected(g.x1, g.z0);
    gm_2d_move_to(front.h, front.v);
    gm_line_size_set(3, 3);
    gm_2d_line_to(end.h, end.v);
    gm_line_size_set(1, 1);
    gm_pattern_and_line_style_set(PATTERN_SOLID);
    if (restore_foreground >= 0) gm_color_foreground_set(restore_foreground);
    gm_2d_polygon_dispose(polygon);
    dt_data_unlock(floor);
}

void sf_stage_floor_draw(SF_STAGE_FLOOR_HNDL floor, const gm_2d_rect_type* rect) {
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor);
    if (!f || !f->visable || !rect) return;
    const int16_t h = static_cast<int16_t>(rect->left + (rect->right - rect->left) / 2);
    const int16_t v = static_cast<int16_t>(rect->top + (rect->bottom - rect->top) / 2);
    if (two_colour_screen()) {
        gm_pattern_and_line_style_set(PATTERN_FLOOR_MONO);
        gm_color_foreground_set(0);
    } else {
        gm_color_rgb_foreground_set(&f->stage_color);
    }
    SF_STAGE_FLOOR_GRID_TYPE g{};
    sf_stage_floor_flat_grid_get_f(floor, &g);
    // The grid spans some 4000 units: it is shrunk to fit the rectangle, with a margin.
    const double span_x = std::max(1, g.x1 - g.x0), span_z = std::max(1, g.z1 - g.z0);
    // The tighter direction decides, and 1.0 stops a small floor from being enlarged: a 4000 by
    // 4000 grid in a rectangle 200 wide and 100 high gets min(1, 0.045, 0.0225) = 0.0225 and is
    // drawn 90 pixels square.
    const double fit =
        std::min({1.0, FLAT_FIT * (rect->right - rect->left) / span_x, FLAT_FIT * (rect->bottom - rect->top) / span_z});
    // Maps x to horizontal and z to vertical about the centre: at a fit of 0.0225, z 2000 lies 45
    // pixels below it. Edges are rounded rather than sizes, so neighbouring cells share the same
    // pixel edge without gaps.
    auto box = [&](int16_t x0, int16_t z0, int16_t x1, int16_t z1) {
        const auto at = [&](int16_t centre, int16_t u) {
            return sf_short_saturate_f(int64_t(centre + std::lround(u * fit)));
        };
        return gm_2d_rect_type{at(v, z0), at(h, x0), at(v, z1), at(h, x1)};
    };
    const gm_2d_rect_type outline = box(g.x0, g.z0, g.x1, g.z1);
    if (f->pattern == SF_PATTERN_GRID) {
        grid_lines(g, [&](int16_t x0, int16_t z0, int16_t x1, int16_t z1) {
            // A grid line has equal x or equal z at both ends, so its box has no width or no
            // height and the two opposite corners are the line's ends.
            const gm_2d_rect_type r = box(x0, z0, x1, z1);
            gm_2d_move_to(r.left, r.top);
            gm_2d_line_to(r.right, r.bottom);
        });
    } else if (f->pattern == SF_PATTERN_CHECKERBOARD) {
        checkerboard(g, [&](int16_t x0, int16_t z0, int16_t x1, int16_t z1) {
            const gm_2d_rect_type r = box(x0, z0, x1, z1);
            gm_2d_rect_fill(&r);
        });
        if (f->border) gm_2d_rect_frame(&outline);
    } else {
        // Any pattern other than grid or checkerboard is filled here, and the border flag makes no
        // difference to it.
        gm_2d_rect_fill(&outline);
    }
    gm_pattern_and_line_style_set(PATTERN_SOLID);
    gm_color_foreground_set(1);
}
