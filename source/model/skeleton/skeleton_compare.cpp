/*
 * Grades how alike two skeletons are and pairs up the joints of skeletons that differ. In the
 * grading, joint counts are compared before links and links before offsets, and names matter only
 * once the links are found to differ. The pairing measures each joint's level below its root, then
 * works down level by level, choosing a free candidate under the matched parent whose offset
 * points most nearly the same way. Each level reads the matches written for the level above, so
 * levels must run from the root outward.
 */
#include "skeleton/skeleton_compare.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/strings.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_internal.h"

namespace {

bool same_count(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) { return skj_joint_count_get_f(a) == skj_joint_count_get_f(b); }

void name_of(SK_SKELETON_HNDL skeleton, int16_t joint, skj_joint_name_type out) {
    skj_joint_internal_name_get_e(skeleton, joint, out);
}

// Level of every joint below the root (root = 1); unreached joints keep 0.
std::vector<int16_t> levels_get(SK_SKELETON_HNDL skeleton) {
    int16_t count = skj_joint_count_get_f(skeleton);
    std::vector<int16_t> level(static_cast<size_t>(count), 0);
    int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    if (!skj_joint_valid_f(skeleton, root)) return level;
    std::vector<int16_t> pending{root};
    level[root] = 1;
    while (!pending.empty()) {
        int16_t j = pending.back();
        pending.pop_back();
        // The level 0 test admits each joint once. It also ends a sibling chain that loops or
        // meets a joint already reached, which keeps the walk finite on damaged links.
        for (int16_t c = skj_first_child_get_f(skeleton, j); skj_joint_valid_f(skeleton, c) && level[c] == 0;
             c = skj_next_sibling_get_f(skeleton, c)) {
            level[c] = static_cast<int16_t>(level[j] + 1);
            pending.push_back(c);
        }
    }
    return level;
}

// The unit direction of a joint's float offset; false for a zero offset.
bool direction_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out) {
    coord3 o{0, 0, 0};
    skj_joint_offset_get_e(skeleton, joint, &o);
    float length = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
    // The negated test refuses a NaN length as well as zero. An offset of (3, 0, 4) has length 5
    // and gives (0.6, 0, 0.8).
    if (!(length > 0.0f)) return false;
    *out = {o.x / length, o.y / length, o.z / length};
    return true;
}

int16_t parent_of(SK_SKELETON_HNDL skeleton, int16_t joint) {
    int16_t parent = SKJ_NONE;
    if (skj_joint_valid_f(skeleton, joint)) skj_joint_parent_get_e(skeleton, joint, &parent);
    return parent;
}

} // namespace

bool skc_skeletons_heiarchy_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) {
    if (!same_count(a, b)) return false;
    int16_t count = skj_joint_count_get_f(a);
    for (int16_t j = 0; j < count; ++j)
        if (skj_first_child_get_f(a, j) != skj_first_child_get_f(b, j) ||
            skj_next_sibling_get_f(a, j) != skj_next_sibling_get_f(b, j))
            return false;
    return true;
}

bool skc_skeletons_joint_offsets_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) {
    if (!skc_skeletons_heiarchy_equal_f(a, b)) return false;
    int16_t count = skj_joint_count_get_f(a);
    for (int16_t j = 0; j < count; ++j) {
        UN_COORD3 x{}, y{};
        skj_joint_offset_units_get_e(a, j, &x);
        skj_joint_offset_units_get_e(b, j, &y);
        // There is no tolerance: a difference of one unit, 1/16384, already makes the skeletons
        // unequal.
        if (x.x != y.x || x.y != y.y || x.z != y.z) return false;
    }
    return true;
}

bool skc_skeletons_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) {
    // Two null handles count as equal here; a null against a skeleton does not.
    if (a == b) return true;
    if (!a || !b) return false;
    if (hms_human_skeleton_check_f(a) && hms_human_skeleton_check_f(b)) return true;
    return skc_skeletons_joint_offsets_equal_f(a, b);
}

int16_t skc_skeleton_compare_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) {
    if (skc_skeletons_equal_f(a, b)) return SKC_EQUAL;
    return skc_skeletons_heiarchy_equal_f(a, b) ? SKC_SAME_HIERARCHY : SKC_DIFFERENT;
}

int16_t skc_skeleton_compare_include_names_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) {
    int16_t result = skc_skeleton_compare_f(a, b);
    // Two skeletons with the same links and names but other offsets give 1, not 4, because names
    // are read only after the hierarchy test has failed.
    if (result != SKC_DIFFERENT) return result;
    if (skc_skeletons_names_equal_f(a, b)) return SKC_SAME_NAMES;
    if (skc_skeletons_names_equal_joint_order_different_f(a, b)) return SKC_SAME_NAMES_OTHER_ORDER;
    return SKC_DIFFERENT;
}

bool skc_skeletons_names_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) {
    if (!same_count(a, b)) return false;
    int16_t count = skj_joint_count_get_f(a);
    for (int16_t j = 0; j < count; ++j) {
        skj_joint_name_type x, y;
        name_of(a, j, x);
        name_of(b, j, y);
        if (!skc_joint_names_equal_f(x, y)) return false;
    }
    return true;
}

bool skc_skeletons_names_equal_joint_order_different_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b) {
    if (!same_count(a, b)) return false;
    int16_t count = skj_joint_count_get_f(a);
    std::vector<std::string> names_b;
    for (int16_t j = 0; j < count; ++j) {
        skj_joint_name_type y;
        name_of(b, j, y);
        names_b.emplace_back(y);
    }
    for (int16_t i = 0; i < count; ++i) {
        skj_joint_name_type x;
        name_of(a, i, x);
        bool found = false;
        for (const std::string& y : names_b)
            if (skc_joint_names_equal_f(x, y.c_str())) {
                found = true;
                break;
            }
        // The test runs from a to b only, so repeated names make it depend on argument order: A, A
        // against A, B passes, while A, B against A, A fails.
        if (!found) return false;
    }
    return true;
}

bool skc_joint_names_equal_f(const char* x, const char* y) { return st_str_equal_f(x, y); }

void skc_skeletons_map(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b, sk_joint_id_type* ab, sk_joint_id_type* ba) {
    int16_t root_a = sk_skeleton_root_joint_get_f(a), root_b = sk_skeleton_root_joint_get_f(b);
    // Without a valid root on both sides neither array is written, so the caller must fill both
    // beforehand.
    if (!skj_joint_valid_f(a, root_a) || !skj_joint_valid_f(b, root_b)) return;
    ab[root_a] = root_b;
    ba[root_b] = root_a;
    std::vector<int16_t> level_a = levels_get(a), level_b = levels_get(b);
    std::vector<uint8_t> used(level_b.size(), 0);
    int16_t deepest_a = 0, deepest_b = 0;
    for (int16_t l : level_a) deepest_a = std::max(deepest_a, l);
    for (int16_t l : level_b) deepest_b = std::max(deepest_b, l);
    // With depths 5 and 3, only levels 2 and 3 are matched. Joints of a at levels 4 and 5, and
    // those its root does not reach, are skipped.
    int16_t n = std::min(deepest_a, deepest_b);
    int16_t count_a = static_cast<int16_t>(level_a.size()), count_b = static_cast<int16_t>(level_b.size());
    for (int16_t L = 2; L <= n; ++L) {
        for (int16_t k = 0; k < count_a; ++k) {
            if (level_a[k] != L) continue;
            int16_t best = SKJ_NONE;
            float best_score = 0.0f;
            coord3 u;
            if (direction_get(a, k, &u)) {
                // The parent sits one level up, so its entry is already final. If it found no
                // partner this is SKJ_NONE, no candidate fits, and the whole branch stays
                // unmatched.
                int16_t matched_parent = ab[parent_of(a, k)];
                int16_t side = skj_joint_side_guess_f(a, k);
                for (int16_t p = 0; p < count_b; ++p) {
                    coord3 v;
                    // A candidate without an offset has no direction to score; it is passed over.
                    if (used[p] || level_b[p] != L || parent_of(b, p) != matched_parent || !direction_get(b, p, &v))
                        continue;
                    if (skj_joint_side_guess_f(b, p) != side) continue;
                    // The score sums the differences of the unit directions: 0 for the same
                    // direction, 2 for opposite directions along one axis. For (0, 1, 0) against
                    // (0.6, 0.8, 0) it is 0.6 + 0.2 = 0.8.
                    float score = std::fabs(u.x - v.x) + std::fabs(u.y - v.y) + std::fabs(u.z - v.z);
                    // The strict comparison leaves a tie with the candidate of the lowest joint
                    // number.
                    if (best == SKJ_NONE || score < best_score) {
                        best = p;
                        best_score = score;
                    }
                }
            }
            // Written even without a match, so the caller's value is replaced by SKJ_NONE here,
            // whereas ba changes only for joints that are matched.
            ab[k] = best;
            if (best != SKJ_NONE) {
                ba[best] = k;
                // A joint of b is given away once. Joints of a choose in index order, and a later
                // one cannot reclaim a candidate already taken.
                used[best] = 1;
            }
        }
    }
}

// Works in place and stops at the terminator, so a `from` of zero replaces nothing.
int16_t st_str_replace_f(char* text, char from, char to) {
    int16_t replaced = 0;
    for (char* c = text; *c; ++c)
        if (*c == from) {
            *c = to;
            ++replaced;
        }
    return replaced;
}
