// Comparing two skeletons on the scale 0 (equal) .. 6 (different) that decides whether poses
// can be copied joint for joint, and matching the joints of two different skeletons level by
// level from their roots. Names here are internal names (display names where none).
#pragma once

#include <cstdint>

#include "skeleton/skeleton.h"

// Comparison results; 2 and 3 are never produced.
enum : int16_t {
    SKC_EQUAL = 0,
    SKC_SAME_HIERARCHY = 1,
    SKC_SAME_NAMES = 4,
    SKC_SAME_NAMES_OTHER_ORDER = 5,
    SKC_DIFFERENT = 6,
};

// Same joint count and every joint with the same first child and next sibling.
bool skc_skeletons_heiarchy_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);
// Equal hierarchies and identical 2.14 offsets of every joint.
bool skc_skeletons_joint_offsets_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);
// The same handle, both the human skeleton, or equal hierarchies and offsets.
bool skc_skeletons_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);
// 0 equal, 1 same hierarchy, else 6.
int16_t skc_skeleton_compare_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);
// As skc_skeleton_compare_f, with 4 (same names joint for joint) and 5 (same names in another
// order) in place of 6 where they hold.
int16_t skc_skeleton_compare_include_names_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);
// Same joint count and joint j named alike in both, for every j.
bool skc_skeletons_names_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);
// Same joint count and every name of a borne by some joint of b.
bool skc_skeletons_names_equal_joint_order_different_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);
// Exact byte comparison.
bool skc_joint_names_equal_f(const char* x, const char* y);
// Matches joints of a to joints of b from the roots outward by level, parent match, side and
// offset direction: ab (a's joint count long) gets b's joint or -1, ba (b's count) a's joint.
// Joints deeper than the shallower skeleton keep what the caller put in ab.
void skc_skeletons_map(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b, sk_joint_id_type* ab, sk_joint_id_type* ba);
// Replaces every `from` byte of text by `to`; the number replaced.
int16_t st_str_replace_f(char* text, char from, char to);
