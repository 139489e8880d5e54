/*
 * Projects a dancer's floor-location keys to screen points and uses that list for reporting,
 * drawing and mouse picking. The list is not kept between calls, so the current matrix, scale
 * divisor and projection must be the view's own whenever one is made. Positions in the list are
 * key indexes, while the selection holds frames with the end excluded; picking finds keys by index
 * and converts them to frames before it writes the dancer's range.
 */
#include "figure_drawing/dancer_path.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "figure_drawing/skeleton_draw_internal.h"
#include "platform/graphics_manager.h"
#include "quaternion/matrix_stack.h"
#include "view_framework/view_item.h"

namespace {

constexpr int16_t kPathThick = 3;
// Seeds an inside-out rectangle, top and left high, bottom and right low, so that the first key
// replaces all four sides. The value and its negative both fit in int16_t.
constexpr int32_t kPathEmptyTop = 32000;

struct path_key_type {
    int32_t frame;
    gm_2d_point_type point;
};

// The keys of the dancer's path as the screen shows them now.
std::vector<path_key_type> path_keys_get(DT_DATA_HNDL dancer) {
    std::vector<path_key_type> keys;
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    if (!ky_key_frame_record_check_f(locations)) return keys;
    // A zero scale divisor would make the divisions below fail, so it counts as 1.
    const int32_t divisor = gm_3d_scale_divisor_x_y != 0 ? gm_3d_scale_divisor_x_y : 1;
    for (int32_t index = dt_data_element_index_equal_or_greater_get_f(locations, 0); index >= 0;
         index = ky_key_frame_next_get_f(locations, index)) {
        // Copied into a local, so no pointer into the record is held across the calls that follow.
        KY_KEY_LOCATION_TYPE key{};
        std::memcpy(&key, dt_data_element_index_ptr_get_f(locations, index), sizeof key);
        // The key supplies only x and z; the height is the dancer's altitude at the key's frame.
        const float height = drf_dancer_frame_value_get_f(dancer, float(key.header.id), DRF_VALUE_ALTITUDE);
        const gm_3d_point_type floor{skd_hundredths_f(key.x), skd_hundredths_f(height), skd_hundredths_f(key.z)};
        gm_3d_point_type seen{};
        um_xform(&seen, 1, &floor);
        seen.x /= divisor;
        // Dividing by the negative scales and flips the sign in one step: with a divisor of 4, a y
        // of 200 becomes -50. x keeps its sign.
        seen.y /= -divisor;
        seen.z /= -divisor;
        gm_2d_point_type screen{};
        gm_3d_project_one(&screen, &seen);
        keys.push_back({key.header.id, screen});
    }
    return keys;
}

gm_2d_rect_type path_mark_rect(gm_2d_point_type p) {
    return {int16_t(p.v - DR_PATH_MARK), int16_t(p.h - DR_PATH_MARK), int16_t(p.v + DR_PATH_MARK),
            int16_t(p.h + DR_PATH_MARK)};
}

// Reaches further down than the drawn mark: for a point at v 100, h 50 it runs from 97 to 105
// vertically and from 47 to 53 horizontally.
gm_2d_rect_type path_hit_rect(gm_2d_point_type p) {
    return {int16_t(p.v - DR_PATH_MARK), int16_t(p.h - DR_PATH_MARK), int16_t(p.v + DR_PATH_HIT_BELOW),
            int16_t(p.h + DR_PATH_MARK)};
}

// The last key whose hit rectangle holds the point; -1 when none.
int32_t path_key_hit(const std::vector<path_key_type>& keys, gm_2d_point_type point) {
    int32_t hit = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        const gm_2d_rect_type r = path_hit_rect(keys[i].point);
        // No early exit: where marks overlap the later key wins, and that is also the one drawn on
        // top.
        if (gm_2d_point_in_rect(point, &r)) hit = int32_t(i);
    }
    return hit;
}

// The first key at or after the frame; the last key when none is.
int32_t path_key_at_or_after(const std::vector<path_key_type>& keys, int32_t frame) {
    // Relies on the keys being in frame order, so that the first match is also the nearest. An
    // empty list would give -1, which the caller rules out beforehand.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].frame >= frame) return int32_t(i);
    return int32_t(keys.size()) - 1;
}

void path_item_redraw(vic_view_item_class* item) {
    if (!item) return;
    item->touch(nullptr);
    item->update(true);
}

} // namespace

// Either array may be null, but count may not. Count is the number of keys that fit the capacity,
// while the result tells whether there are keys at all, so a capacity of 0 can still answer true.
bool dr_dancer_path_points_get_f(DT_DATA_HNDL dancer, gm_2d_point_type* points, int32_t* frames, int32_t capacity,
                                 int32_t* count) {
    const std::vector<path_key_type> keys = path_keys_get(dancer);
    *count = 0;
    for (const path_key_type& k : keys) {
        if (*count >= capacity) break;
        if (points) points[*count] = k.point;
        if (frames) frames[*count] = k.frame;
        ++*count;
    }
    return !keys.empty();
}

void dr_dancer_path_do(DT_DATA_HNDL dancer, DT_DATA_HNDL selection, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params) {
    if (!dancer || !params) return;
    int32_t start = 0, end = 0;
    // A null selection simply means no range; the path is then drawn only when the parameters ask
    // for paths 2.
    const bool ranged = selection && dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end);
    if (!ranged && params->paths != 2) return;
    if (!dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO)) return;
    const std::vector<path_key_type> keys = path_keys_get(dancer);
    if (keys.empty()) return;
    gm_2d_rect_type bounds{int16_t(kPathEmptyTop), int16_t(kPathEmptyTop), int16_t(-kPathEmptyTop),
                           int16_t(-kPathEmptyTop)};
    for (size_t i = 0; i < keys.size(); ++i) {
        const path_key_type& k = keys[i];
        const bool inside = ranged && k.frame >= start && k.frame < end;
        if (i > 0) {
            // Both ends of a segment must lie in the range. With keys at 10, 15 and 20 and the
            // range [10, 20), the segment 10 to 15 is thick, 15 to 20 is thin, and the mark at 20
            // is only framed.
            const bool thick = ranged && keys[i - 1].frame >= start && k.frame < end;
            gm_line_size_set(thick ? kPathThick : 1, thick ? kPathThick : 1);
            gm_2d_move_to(keys[i - 1].point.h, keys[i - 1].point.v);
            gm_2d_line_to(k.point.h, k.point.v);
            gm_line_size_set(1, 1);
        }
        const gm_2d_rect_type mark = path_mark_rect(k.point);
        if (inside)
            gm_2d_rect_fill(&mark);
        else
            gm_2d_rect_frame(&mark);
        bounds.top = std::min(bounds.top, k.point.v);
        bounds.left = std::min(bounds.left, k.point.h);
        bounds.bottom = std::max(bounds.bottom, k.point.v);
        bounds.right = std::max(bounds.right, k.point.h);
    }
    // The rectangle was gathered from key centres; the negative inset grows it by 3 to take in the
    // marks and thick lines.
    gm_2d_rect_inset(&bounds, -kPathThick, -kPathThick);
    // An empty rectangle is replaced instead of united, so its coordinates play no part in the
    // result.
    if (gm_2d_rect_empty(&params->bounds))
        params->bounds = bounds;
    else
        gm_2d_rect_union(&params->bounds, &bounds, &params->bounds);
    gm_line_size_set(1, 1);
}

// Tests the keys as they were projected on entry and loops while the mouse wait reports changes.
// The first pass settles the anchor and any early answer; later passes move only the other end of
// the range.
int16_t dr_dancer_path_select(DT_DATA_HNDL dancer, DT_DATA_HNDL selection, gm_2d_point_type point, bool extend,
                              vic_view_item_class* item, int32_t* frame) {
    const std::vector<path_key_type> keys = path_keys_get(dancer);
    if (keys.empty()) return DR_PATH_ERROR;
    const int32_t id = dr_dancer_id_get_f(dancer);
    int32_t start = 0, end = 0;
    const bool ranged = dn_dance_selection_get_f(selection, id, &start, &end);
    std::vector<bool> marked(keys.size(), false);
    int32_t anchor = -1;
    bool first = true, first_hit = false, changed = false;
    // Extended from a range that starts at or after the key: the anchor is the range's end,
    // which the range does not include.
    bool anchor_is_end = false;
    for (;;) {
        const int32_t hit = path_key_hit(keys, point);
        if (first) {
            first_hit = hit >= 0;
            // Only a miss on the first press ends the call. A later point between keys leaves the
            // last range standing.
            if (!first_hit) return DR_PATH_MISSED;
            anchor = hit;
            if (frame) *frame = keys[size_t(hit)].frame;
            const int32_t k = keys[size_t(hit)].frame;
            if (!extend && ranged && k >= start && k < end) {
                gm_2d_point_type where{};
                // An answer of 1 returns with the selection untouched, so a drag can carry the
                // whole range. Otherwise the range shrinks to the single frame k.
                if (gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(point, &where, 1, 1,
                                                                              DR_PATH_HOLD_TICKS) == 1)
                    return DR_PATH_PRESSED;
                if (dn_dance_selection_insert_e(selection, id, k, k + 1)) return DR_PATH_ERROR;
                path_item_redraw(item);
                return DR_PATH_SELECTED;
            }
            if (extend && ranged) {
                // With the range [10, 20), extending to a key at 15 anchors at the start, while a
                // key at 5 anchors at the end.
                anchor_is_end = !(start < k);
                anchor = path_key_at_or_after(keys, anchor_is_end ? end : start);
            }
        }
        if (hit >= 0) {
            const int32_t a = keys[size_t(anchor)].frame, h = keys[size_t(hit)].frame;
            // The end is excluded, hence the + 1: anchor 10 and hit 15 give [10, 16). When the
            // anchor is the old end, 20, and the hit is 5, the range is [5, 20) and the key at 20
            // stays out.
            const int32_t lo = std::min(a, h), hi = anchor_is_end && a > h ? a : std::max(a, h) + 1;
            if (dn_dance_selection_insert_e(selection, id, lo, hi)) return DR_PATH_ERROR;
            changed = true;
            path_item_redraw(item);
            const int32_t from = std::min(anchor, hit), to = std::max(anchor, hit);
            for (size_t i = 0; i < keys.size(); ++i) {
                const bool inside = int32_t(i) >= from && int32_t(i) <= to;
                // Touches only keys whose state differs from the one recorded on the previous
                // pass.
                if (inside == bool(marked[i])) continue;
                gm_2d_rect_type inner = path_hit_rect(keys[i].point);
                gm_2d_rect_inset(&inner, 1, 1);
                if (inside)
                    gm_2d_rect_clear(&inner);
                else
                    gm_2d_rect_fill(&inner);
                marked[i] = inside;
            }
        }
        first = false;
        gm_2d_point_type next{};
        if (!first_hit || !gm_mouse_change_wait(point, &next)) break;
        point = next;
    }
    return changed ? DR_PATH_SELECTED : DR_PATH_MISSED;
}
