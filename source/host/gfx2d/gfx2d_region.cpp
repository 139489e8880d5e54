// Regions over pixman: sets of pixels kept as sorted bands of rectangles.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "host/gfx2d/gfx2d.h"
#include "host/gfx2d/gfx2d_internal.h"

// Keeps sets of pixels as pixman regions inside heap records, with calls to build them from
// rectangles and polygons, combine, move, shrink or grow them, and test them. The building calls
// replace what a region held; the set operations write into a record that must already be
// initialised, which creation does here and disposal undoes. The const casts are there because
// pixman's functions take plain pointers even for inputs they only read.
hg_region* hg_region_create() {
    auto* region = new (std::nothrow) hg_region;
    if (region) pixman_region32_init(&region->r);
    return region;
}

void hg_region_dispose(hg_region* region) {
    if (!region) return;
    // The record has no destructor, so pixman's own box storage has to be released before the
    // record is deleted.
    pixman_region32_fini(&region->r);
    delete region;
}

void hg_region_empty_set(hg_region* region) {
    // The old box storage goes first; initialising over it would leak it.
    pixman_region32_fini(&region->r);
    pixman_region32_init(&region->r);
}

void hg_region_rect_set(hg_region* region, const hg_rect& rect) {
    pixman_region32_fini(&region->r);
    // An inverted rectangle must be caught before the casts below, where a negative width would
    // become a huge unsigned one.
    if (rect.bottom <= rect.top || rect.right <= rect.left)
        pixman_region32_init(&region->r);
    else
        pixman_region32_init_rect(&region->r, rect.left, rect.top, unsigned(rect.right - rect.left),
                                  unsigned(rect.bottom - rect.top));
}

// Scan conversion: in every row, the pixels whose centres lie inside by the even-odd rule.
void hg_region_polygon_set(hg_region* region, const hg_point* points, int32_t count) {
    hg_region_empty_set(region);
    // The region is already empty here, so null points or fewer than three leave it empty rather
    // than unchanged.
    if (!points || count < 3) return;
    int32_t top = points[0].v, bottom = points[0].v;
    for (int32_t i = 1; i < count; ++i) {
        top = std::min<int32_t>(top, points[i].v);
        bottom = std::max<int32_t>(bottom, points[i].v);
    }
    std::vector<pixman_box32_t> boxes;
    std::vector<double> crossings;
    for (int32_t y = top; y < bottom; ++y) {
        // Vertices lie on whole numbers, so a line at y + 0.5 never passes through one and the
        // closed outline crosses it an even number of times.
        double cy = y + 0.5;
        crossings.clear();
        for (int32_t i = 0; i < count; ++i) {
            const hg_point& a = points[i];
            // The modulo joins the last point to the first. A repeated first point only adds an
            // edge without length, which is skipped.
            const hg_point& b = points[(i + 1) % count];
            // Horizontal edges have both ends on one side and are skipped too, so the division
            // below never sees zero.
            if ((a.v <= cy) == (b.v <= cy)) continue;
            // An edge from (h 0, v 0) to (h 10, v 4) in row 1 gives 0 + 1.5 * 10 / 4 = 3.75.
            crossings.push_back(a.h + (cy - a.v) * (b.h - a.h) / double(b.v - a.v));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Crossings 3.75 and 8.5 give 4 and 8, so pixels 4 to 7. A centre exactly on the left
            // edge counts and one on the right does not, so shapes sharing an edge do not overlap.
            auto x1 = static_cast<int32_t>(std::ceil(crossings[i] - 0.5));
            auto x2 = static_cast<int32_t>(std::ceil(crossings[i + 1] - 0.5));
            if (x2 > x1) boxes.push_back({x1, y, x2, y + 1});
        }
    }
    // Rows are added one by one: boxes of one row are sorted and disjoint, as pixman needs.
    pixman_region32_t row;
    for (size_t i = 0; i < boxes.size();) {
        size_t j = i;
        while (j < boxes.size() && boxes[j].y1 == boxes[i].y1) ++j;
        pixman_region32_init_rects(&row, &boxes[i], int(j - i));
        pixman_region32_union(&region->r, &region->r, &row);
        pixman_region32_fini(&row);
        i = j;
    }
}

void hg_region_copy(const hg_region* source, hg_region* dest) {
    pixman_region32_copy(&dest->r, const_cast<pixman_region32_t*>(&source->r));
}

void hg_region_union(const hg_region* a, const hg_region* b, hg_region* out) {
    pixman_region32_union(&out->r, const_cast<pixman_region32_t*>(&a->r), const_cast<pixman_region32_t*>(&b->r));
}

void hg_region_intersect(const hg_region* a, const hg_region* b, hg_region* out) {
    pixman_region32_intersect(&out->r, const_cast<pixman_region32_t*>(&a->r), const_cast<pixman_region32_t*>(&b->r));
}

void hg_region_difference(const hg_region* a, const hg_region* b, hg_region* out) {
    pixman_region32_subtract(&out->r, const_cast<pixman_region32_t*>(&a->r), const_cast<pixman_region32_t*>(&b->r));
}

void hg_region_xor(const hg_region* a, const hg_region* b, hg_region* out) {
    pixman_region32_t ab, ba;
    pixman_region32_init(&ab);
    pixman_region32_init(&ba);
    pixman_region32_subtract(&ab, const_cast<pixman_region32_t*>(&a->r), const_cast<pixman_region32_t*>(&b->r));
    pixman_region32_subtract(&ba, const_cast<pixman_region32_t*>(&b->r), const_cast<pixman_region32_t*>(&a->r));
    // Both differences are complete before out is written, so out may be a or b.
    pixman_region32_union(&out->r, &ab, &ba);
    pixman_region32_fini(&ab);
    pixman_region32_fini(&ba);
}

void hg_region_offset(hg_region* region, int16_t dh, int16_t dv) { pixman_region32_translate(&region->r, dh, dv); }

// Insetting by d keeps the pixels whose d-neighbourhood lies inside (the region eroded);
// growing unites the region moved by every offset up to d (dilated), one axis at a time.
void hg_region_inset(hg_region* region, int16_t dh, int16_t dv) {
    // The region stays unchanged until the loop ends, so each offset starts from the original
    // shape. Columns 0 to 9 with d = 1 become 1 to 8; with d = -1 they become -1 to 10.
    auto step = [&](int32_t d, bool horizontal) {
        if (d == 0) return;
        int32_t n = std::abs(d);
        pixman_region32_t result, moved;
        pixman_region32_init(&result);
        pixman_region32_copy(&result, &region->r);
        pixman_region32_init(&moved);
        // Every offset is needed: moving by the full distance alone would miss pixels near a hole
        // or gap narrower than it.
        for (int32_t k = -n; k <= n; ++k) {
            if (k == 0) continue;
            pixman_region32_copy(&moved, &region->r);
            pixman_region32_translate(&moved, horizontal ? k : 0, horizontal ? 0 : k);
            if (d > 0)
                pixman_region32_intersect(&result, &result, &moved);
            else
                pixman_region32_union(&result, &result, &moved);
        }
        pixman_region32_copy(&region->r, &result);
        pixman_region32_fini(&moved);
        pixman_region32_fini(&result);
    };
    step(dh, true);
    // This pass works on the first one's result, so together they cover a rectangular
    // neighbourhood, corners included.
    step(dv, false);
}

bool hg_region_is_empty(const hg_region* region) {
    return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region->r));
}

bool hg_region_contains_point(const hg_region* region, hg_point point) {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region->r), point.h, point.v, nullptr);
}

bool hg_region_meets_rect(const hg_region* region, const hg_rect& rect) {
    if (rect.bottom <= rect.top || rect.right <= rect.left) return false;
    pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
    // A partial overlap counts as well as full containment.
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&region->r), &box) != PIXMAN_REGION_OUT;
}

bool hg_region_equal(const hg_region* a, const hg_region* b) {
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&a->r), const_cast<pixman_region32_t*>(&b->r));
}

hg_rect hg_region_bounds(const hg_region* region) {
    if (hg_region_is_empty(region)) return {0, 0, 0, 0};
    const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&region->r));
    // pixman orders a box x1, y1, x2, y2, while hg_rect starts with top and then left.
    return {int16_t(b->y1), int16_t(b->x1), int16_t(b->y2), int16_t(b->x2)};
}

// The region still owns what is returned; the pointer is valid until the region is disposed of.
pixman_region32_t* hg_region_pixman_get(hg_region* region) { return &region->r; }
