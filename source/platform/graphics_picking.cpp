// Polygons in movable blocks, point sets, pick tests with pixel tolerances and the
// rubber-band tracking loops.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/memory_manager.h"
#include "platform/graphics_manager.h"

namespace {

// Keeps a polygon as one movable block, a 10-byte header followed by 4 bytes a point, and counts
// its points by whichever is smaller, the size field or the block. Picking goes from cheap to
// costly: stored bounds, then edges, then a region built in a shared static region, whose contents
// last only until the next build. Tracking draws outlines in XOR, where a second draw of the same
// outline erases the first, and changes the caller's shape only if the mouse ends inside the
// accepted area.
constexpr int16_t POLYGON_HEADER = 10;
constexpr int16_t TRACK_PATTERN = 4;
constexpr int16_t NORMAL_PATTERN = 1;

// The pick region and the rectangle region of the polygon tests: made once, reused.
hg_region* pick_region() {
    static hg_region* region = hg_region_create();
    return region;
}
hg_region* rect_region() {
    static hg_region* region = hg_region_create();
    return region;
}

// Points the block really holds: the size field's count, never beyond the block.
int16_t point_count(gm_2d_polygon_hndl polygon) {
    // A null or emptied handle counts as a polygon of no points, so loops over the count need no
    // check of their own.
    if (!polygon || !*polygon) return 0;
    // Size 30 gives (30 - 10) / 4 = 5 points, but if the block is only 22 bytes long the second
    // limit gives 3 and 3 is returned. Bytes that do not make up a whole point are dropped.
    const int32_t by_size = ((*polygon)->size - POLYGON_HEADER) / 4;
    const int32_t by_block = (mm_handle_size_get_f(polygon) - POLYGON_HEADER) / 4;
    return static_cast<int16_t>(std::max(0, std::min(by_size, by_block)));
}

// The polygon's points for the drawing layer (same layout: v then h).
static_assert(sizeof(hg_point) == sizeof(gm_2d_point_type) && offsetof(hg_point, h) == offsetof(gm_2d_point_type, h));
// The pointer goes straight into the movable block, so it must not be kept across anything that
// can move memory.
const hg_point* hg_points(gm_2d_polygon_hndl polygon) { return reinterpret_cast<const hg_point*>((*polygon)->points); }

void pick_region_build(gm_2d_polygon_hndl polygon) {
    hg_region_polygon_set(pick_region(), hg_points(polygon), point_count(polygon));
}

// The negative inset pushes every side outwards. An upright or level edge has a box with no width
// or height, and without the growth it could hardly catch a point. The rectangle is a copy, so the
// caller's stays as it was.
bool in_rect_grown(gm_2d_point_type p, gm_2d_rect_type r, int16_t by) {
    gm_2d_rect_inset(&r, int16_t(-by), int16_t(-by));
    return gm_2d_point_in_rect(p, &r);
}

// The target needs room for at least as many points as the source. Both may be the same polygon,
// because each point is read before it is overwritten and no other point depends on it.
void polygon_moved(gm_2d_polygon_hndl from, gm_2d_polygon_hndl to, int16_t dh, int16_t dv) {
    const int16_t n = point_count(from);
    for (int16_t i = 0; i < n; ++i) {
        (*to)->points[i].h = int16_t((*from)->points[i].h + dh);
        (*to)->points[i].v = int16_t((*from)->points[i].v + dv);
    }
    gm_2d_polygon_rect_calc(to);
}

// Pen pattern 4 in XOR mode for outlines; pattern 1 and copy for everything else.
void outline_pen(bool set_pattern) {
    // With false the pattern in force stays and only the mode changes.
    if (set_pattern) gm_pattern_and_line_style_set(TRACK_PATTERN);
    gm_mode_set(GM_MODE_XOR);
}
// Sets fixed values instead of putting back saved ones, so a pattern or mode the caller had chosen
// does not survive a tracking loop.
void normal_pen() {
    gm_pattern_and_line_style_set(NORMAL_PATTERN);
    gm_mode_set(GM_MODE_COPY);
}

} // namespace

// ---- polygons ----

gm_2d_polygon_hndl gm_2d_polygon_create_f(int16_t points) {
    // A negative count becomes 0, which makes a block of the header alone.
    if (points < 0) points = 0;
    gm_2d_polygon_hndl polygon =
        mm_handle_create_clear_f(POLYGON_HEADER + 4 * int32_t(points)).as<gm_2d_polygon_type>();
    // The cleared block has a size field of 0, which would count as no points, so the field has to
    // be set before the polygon is used. Three points give 10 + 12 = 22.
    if (polygon) gm_2d_polygon_size_set(polygon, points);
    return polygon;
}

// Changes the field only: the block is not resized and the bounds are not recalculated. A count
// beyond the block has no effect on readers, since point_count stops at the block's end.
void gm_2d_polygon_size_set(gm_2d_polygon_hndl polygon, int16_t points) {
    if (polygon) (*polygon)->size = int16_t(POLYGON_HEADER + 4 * points);
}

int16_t gm_2d_polygon_point_count_get_f(gm_2d_polygon_hndl polygon) { return point_count(polygon); }

void gm_2d_polygon_rect_calc(gm_2d_polygon_hndl polygon) {
    const int16_t n = point_count(polygon);
    // A polygon without points keeps the bounds it had.
    if (n == 0) return;
    // Starts inside out so that the first point replaces all four sides; this works for
    // coordinates from -32000 to 32000. Points (h 3, v 5) and (h 9, v 2) give top 2, left 3,
    // bottom 5, right 9: the far sides are the largest coordinates themselves, not one past them.
    gm_2d_rect_type r{32000, 32000, -32000, -32000};
    for (int16_t i = 0; i < n; ++i) {
        const gm_2d_point_type p = (*polygon)->points[i];
        r.top = std::min(r.top, p.v);
        r.left = std::min(r.left, p.h);
        r.bottom = std::max(r.bottom, p.v);
        r.right = std::max(r.right, p.h);
    }
    (*polygon)->bounds = r;
}

void gm_2d_polygon_compress(gm_2d_polygon_hndl polygon) {
    const int16_t n = point_count(polygon);
    if (n == 0) return;
    gm_2d_point_type* p = (*polygon)->points;
    // Works in place: kept never passes i, so no point is overwritten before it is read. Only
    // neighbours are compared, so A A B B A becomes A B A and a closing point equal to the first
    // survives.
    int16_t kept = 1;
    for (int16_t i = 1; i < n; ++i)
        if (!gm_points_equal_f(p[i], p[kept - 1])) p[kept++] = p[i];
    // The bounds stay valid, as dropping repeats does not change the extremes.
    gm_2d_polygon_size_set(polygon, kept);
}

void gm_2d_polygon_offset(gm_2d_polygon_hndl polygon, int16_t dh, int16_t dv) {
    if (!polygon) return;
    polygon_moved(polygon, polygon, dh, dv);
}

void gm_2d_polygon_flip(gm_2d_polygon_hndl polygon) {
    if (!polygon) return;
    const int16_t n = gm_2d_polygon_point_count_get_f(polygon);
    gm_2d_point_type* points = (*polygon)->points;
    // Swapping the coordinates mirrors the shape about the diagonal h = v, which also swaps the
    // sides of its bounds, hence the recalculation.
    for (int16_t i = 0; i < n; ++i) std::swap(points[i].v, points[i].h);
    gm_2d_polygon_rect_calc(polygon);
}

void gm_2d_polygon_fill(gm_2d_polygon_hndl polygon) {
    hg_port* port = hg_current_port_get();
    if (!polygon) return;
    // Refreshes the bounds even when there is no port to draw in.
    gm_2d_polygon_rect_calc(polygon);
    if (port) hg_polygon_draw(port, hg_points(polygon), point_count(polygon), HG_PAINT);
}

void gm_2d_polygon_frame(gm_2d_polygon_hndl polygon) {
    hg_port* port = hg_current_port_get();
    if (!port || !polygon) return;
    int16_t state = 0;
    // The drawing call holds a pointer into the block, so the block is locked for its duration.
    // Putting back the saved state, and not simply unlocking, keeps a handle locked that the
    // caller had locked already.
    mm_handle_state_get(polygon, &state);
    mm_handle_lock(polygon);
    hg_polygon_draw(port, hg_points(polygon), point_count(polygon), HG_FRAME);
    mm_handle_state_set(polygon, state);
}

void gm_2d_polygon_dispose(gm_2d_polygon_hndl polygon) { mm_handle_dispose(polygon); }

void gm_2d_polygon_dump(gm_2d_polygon_hndl) {}

// ---- point sets ----

void gm_2d_points_rect_calc(const gm_2d_point_type* points, int16_t count, gm_2d_rect_type* out) {
    if (!points || count <= 0 || !out) return;
    // Seeded from the first point, so it needs no sentinel values and works for the whole 16-bit
    // range. With no points the output is left untouched.
    gm_2d_rect_type r{points[0].v, points[0].h, points[0].v, points[0].h};
    for (int16_t i = 1; i < count; ++i) {
        r.top = std::min(r.top, points[i].v);
        r.left = std::min(r.left, points[i].h);
        r.bottom = std::max(r.bottom, points[i].v);
        r.right = std::max(r.right, points[i].h);
    }
    *out = r;
}

namespace {
// The comparison is strict, so the first of several equal points wins. A null list or a count
// below 1 also gives 0, which callers cannot tell from a real answer at index 0.
template <class Better>
int16_t index_of(const gm_2d_point_type* points, int16_t count, Better better) {
    int16_t best = 0;
    for (int16_t i = 1; points && i < count; ++i)
        if (better(points[i], points[best])) best = i;
    return best;
}
} // namespace

int16_t gm_2d_index_min_x_get_f(const gm_2d_point_type* points, int16_t count) {
    return index_of(points, count, [](auto a, auto b) { return a.h < b.h; });
}
int16_t gm_2d_index_max_x_get_f(const gm_2d_point_type* points, int16_t count) {
    return index_of(points, count, [](auto a, auto b) { return a.h > b.h; });
}
// Vertical coordinates grow downwards, so the smallest y is the topmost point.
int16_t gm_2d_index_min_y_get_f(const gm_2d_point_type* points, int16_t count) {
    return index_of(points, count, [](auto a, auto b) { return a.v < b.v; });
}
int16_t gm_2d_index_max_y_get_f(const gm_2d_point_type* points, int16_t count) {
    return index_of(points, count, [](auto a, auto b) { return a.v > b.v; });
}

// ---- pick tests ----

bool gm_2d_point_in_circle(gm_2d_point_type point, const gm_2d_circle_type* circle) {
    // Doubles, because a difference of two 16-bit coordinates can reach 65535 and its square does
    // not fit in 32 bits. A point on the rim counts as inside: radius 5 and offsets 3 and 4 give
    // 25 <= 25.
    const double dh = double(point.h) - circle->h, dv = double(point.v) - circle->v;
    return dh * dh + dv * dv <= double(circle->radius) * circle->radius;
}

bool gm_2d_point_on_line_f(gm_2d_point_type a, gm_2d_point_type b, gm_2d_point_type p, int16_t tolerance) {
    // The reach is twice the tolerance. Around either end it is a square with its border included.
    const int32_t d = 2 * int32_t(tolerance);
    auto near = [&](gm_2d_point_type q) { return std::abs(q.h - p.h) <= d && std::abs(q.v - p.v) <= d; };
    if (near(b) || near(a)) return true;
    // Upright and level lines are settled here, which also keeps the slope below finite and
    // non-zero, as both m and 1 / m are needed.
    if (a.h == b.h) return std::abs(a.h - p.h) < d && std::min(a.v, b.v) < p.v && p.v < std::max(a.v, b.v);
    if (a.v == b.v) return std::abs(a.v - p.v) < d && std::min(a.h, b.h) < p.h && p.h < std::max(a.h, b.h);
    const gm_2d_rect_type box{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
    // For a slanted line the point must lie in the box of the two ends, since the foot calculated
    // below is on the endless line and could lie past an end.
    if (!gm_2d_point_in_rect(p, &box)) return false;
    const double m = double(b.v - a.v) / double(b.h - a.h);
    const double c = a.v - a.h * m;
    // Finds where the perpendicular through p meets the line v = m * h + c. For the line (0,0) to
    // (10,10) and p at h 6, v 4: m = 1, c = 0, the foot is (4 + 6) / 2 = 5 both ways, 1 away on
    // each axis, a hit with tolerance 1.
    const double foot_h = (p.v + p.h / m - c) / (1 / m + m);
    const double foot_v = m * foot_h + c;
    return std::abs(std::trunc(foot_h) - p.h) <= d && std::abs(std::trunc(foot_v) - p.v) <= d;
}

bool gm_2d_point_on_polygon_f(gm_2d_point_type point, gm_2d_polygon_hndl polygon, int16_t tolerance) {
    const int16_t n = point_count(polygon);
    // Tests only edges between consecutive points. The edge from the last point back to the first
    // counts only if the first point is repeated at the end.
    for (int16_t i = 0; i + 1 < n; ++i) {
        const gm_2d_point_type a = (*polygon)->points[i], b = (*polygon)->points[i + 1];
        const gm_2d_rect_type box{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
        // The grown box is a quick rejection and also narrows the result, as the line test alone
        // reaches twice the tolerance.
        if (in_rect_grown(point, box, tolerance) && gm_2d_point_on_line_f(a, b, point, tolerance)) return true;
    }
    return false;
}

bool gm_2d_rect_in_polygon_f(const gm_2d_rect_type* rect, gm_2d_polygon_hndl polygon) {
    // Without the work regions the test cannot be made, and the answer leans towards a hit.
    if (!pick_region() || !rect_region()) return true;
    pick_region_build(polygon);
    if (hg_region_is_empty(pick_region())) return false;
    hg_region_rect_set(rect_region(), gm_rect_to_hg(*rect));
    // The rectangle region is both input and result; the pick region is only read, which
    // gm_2d_point_in_polygon_f relies on.
    hg_region_intersect(pick_region(), rect_region(), rect_region());
    return !hg_region_is_empty(rect_region());
}

bool gm_2d_point_in_polygon_f(gm_2d_point_type point, gm_2d_polygon_hndl polygon) {
    constexpr int16_t TOLERANCE = 2;
    if (!polygon) return false;
    // Uses the stored bounds, so after points are written directly gm_2d_polygon_rect_calc must
    // run first, or hits are rejected against the old shape.
    if (!in_rect_grown(point, (*polygon)->bounds, TOLERANCE)) return false;
    if (gm_2d_point_on_polygon_f(point, polygon, TOLERANCE)) return true;
    if (!pick_region()) return true;
    pick_region_build(polygon);
    // A polygon that encloses no area, such as a single line, has an empty region; having passed
    // the bounds test is then enough.
    if (hg_region_is_empty(pick_region())) return true;
    if (hg_region_contains_point(pick_region(), {point.v, point.h})) return true;
    // A square of 3 x 3 pixels about the point: v = 10 gives 9 up to but not including 12.
    const gm_2d_rect_type around{int16_t(point.v - 1), int16_t(point.h - 1), int16_t(point.v + 2),
                                 int16_t(point.h + 2)};
    if (gm_2d_rect_in_polygon_f(&around, polygon)) return true; // leaves the pick region as built
    // Comes last because it spoils the shared region for the exact tests above; the next pick
    // builds it anew.
    hg_region_inset(pick_region(), -TOLERANCE, -TOLERANCE);
    return hg_region_contains_point(pick_region(), {point.v, point.h});
}

// ---- rubber-band tracking ----

bool gm_2d_rect_track_f(gm_2d_rect_type* rect, const gm_2d_rect_type* limit, const gm_2d_rect_type* area,
                        gm_2d_point_type start, gm_2d_rect_track_function callback, void* reference) {
    if (!rect || !limit || !area) return false;
    const int16_t width = int16_t(rect->right - rect->left), height = int16_t(rect->bottom - rect->top);
    // Always starts from the original rectangle and the total mouse movement, so clamping at a
    // limit never adds up to a drift.
    auto candidate_at = [&](gm_2d_point_type mouse) {
        gm_2d_rect_type c = *rect;
        gm_2d_rect_offset(&c, int16_t(mouse.h - start.h), int16_t(mouse.v - start.v));
        if (c.left < limit->left) c.left = limit->left, c.right = int16_t(c.left + width);
        if (c.top < limit->top) c.top = limit->top, c.bottom = int16_t(c.top + height);
        // Right and bottom are applied last and win when the rectangle is larger than the limit:
        // width 120 in 0 to 100 ends at left -20, right 100.
        if (c.right > limit->right) c.right = limit->right, c.left = int16_t(c.right - width);
        if (c.bottom > limit->bottom) c.bottom = limit->bottom, c.top = int16_t(c.bottom - height);
        return c;
    };
    outline_pen(true);
    gm_2d_rect_frame(rect);
    gm_2d_rect_type shown = *rect;
    bool shown_in = true;
    gm_2d_point_type mouse = start;
    bool down = true;
    while (down) {
        const gm_2d_rect_type candidate = candidate_at(mouse);
        const bool in = gm_2d_point_in_rect(mouse, area);
        // The first pass frames the same place twice on top of the initial outline; three XOR
        // draws leave it visible.
        if (in) gm_2d_rect_frame(&candidate);
        if (shown_in) gm_2d_rect_frame(&shown);
        shown = candidate;
        shown_in = in;
        if (callback) {
            // The callback draws with the normal pen while the outline is on screen. If it paints
            // over the outline, the next XOR draw will not erase cleanly.
            normal_pen();
            callback(&candidate, in, reference);
            outline_pen(true);
        }
        // The wait stores the new position even when it reports the release, so the tests after
        // the loop use the place where the button came up.
        down = gm_mouse_change_wait(mouse, &mouse) && gm_mouse_still_down_f();
    }
    if (shown_in) gm_2d_rect_frame(&shown);
    normal_pen();
    if (!gm_2d_point_in_rect(mouse, area)) return false;
    *rect = candidate_at(mouse);
    return true;
}

bool gm_2d_polygon_track_f(gm_2d_polygon_hndl polygon, const gm_2d_rect_type* limit, const gm_2d_rect_type* area,
                           gm_2d_point_type start, gm_2d_polygon_track_function callback, void* reference) {
    if (!polygon || !area) return false;
    // The first copy is moved to each new position, the second remembers what is on screen.
    // Duplicates have the original's size, so polygon_moved has room in both.
    gm_2d_polygon_hndl candidate = mm_handle_duplicate_f(polygon).as<gm_2d_polygon_type>();
    gm_2d_polygon_hndl shown = mm_handle_duplicate_f(polygon).as<gm_2d_polygon_type>();
    if (!candidate || !shown) {
        mm_handle_dispose(candidate);
        mm_handle_dispose(shown);
        return false;
    }
    auto candidate_at = [&](gm_2d_point_type mouse) {
        polygon_moved(polygon, candidate, int16_t(mouse.h - start.h), int16_t(mouse.v - start.v));
        // The limit is optional here, unlike in gm_2d_rect_track_f.
        if (!limit) return;
        const gm_2d_rect_type b = (*candidate)->bounds;
        int16_t dh = 0, dv = 0;
        if (b.left < limit->left) dh = int16_t(limit->left - b.left);
        if (b.top < limit->top) dv = int16_t(limit->top - b.top);
        // Overrides a shift from the left side, so the right edge wins for a polygon wider than
        // the limit. Bounds ending at 108 against a limit of 100 give dh = -8.
        if (b.right > limit->right) dh = int16_t(limit->right - b.right);
        if (b.bottom > limit->bottom) dv = int16_t(limit->bottom - b.bottom);
        if (dh || dv) polygon_moved(candidate, candidate, dh, dv);
    };
    outline_pen(false);
    gm_2d_polygon_frame(polygon);
    bool shown_in = true;
    gm_2d_point_type mouse = start;
    bool down = true;
    while (down) {
        candidate_at(mouse);
        const bool in = gm_2d_point_in_rect(mouse, area);
        if (in) gm_2d_polygon_frame(candidate);
        if (shown_in) gm_2d_polygon_frame(shown);
        // Must follow the erase above, which still needs the old points.
        mm_handle_copy_e(candidate, shown);
        shown_in = in;
        if (callback) {
            normal_pen();
            callback(candidate, in, reference);
            outline_pen(false);
        }
        down = gm_mouse_change_wait(mouse, &mouse) && gm_mouse_still_down_f();
    }
    if (shown_in) gm_2d_polygon_frame(shown);
    const bool accepted = gm_2d_point_in_rect(mouse, area);
    if (accepted) {
        // The release may have come at a position the loop never handled, so the candidate is
        // placed once more before it replaces the caller's points.
        candidate_at(mouse);
        mm_handle_copy_e(candidate, polygon);
    }
    normal_pen();
    mm_handle_dispose(candidate);
    mm_handle_dispose(shown);
    return accepted;
}
