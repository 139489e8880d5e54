// Parts that bend along a chain of joints: the part's points are divided into bands across its
// y axis, one band per joint of the chain, and each band is carried rigidly by its own joint. A
// band list ('odfl') holds the indices of the points with low y <= y < high y. A part keeps its
// unit lists in an 'odfd' directory appended after its seven children (stored with it); lists
// over float points go into an 'odfD' directory the caller owns. The chain is walked through
// the quick-draw cache's joint entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/object_3d.h"
#include "skeleton/skeleton_quick_draw.h"

constexpr int32_t ODF_DATA_KIND_DEFORM = fourcc("odfl");
constexpr int32_t ODF_DATA_KIND_DIRECTORY = fourcc("odfd");
constexpr int32_t ODF_DATA_KIND_DIRECTORY_FLOAT = fourcc("odfD");
constexpr int32_t ODF_DIRECTORY_ID_UNITS = fourcc("odfu");

#pragma pack(push, 2)
struct ODF_OBJECT_3D_DEFORM_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    UN_COORD3 offset_1;
    UN_COORD3 offset_2;
    coord3 float_offset_1;
    coord3 float_offset_2;
    int32_t index[1]; // the elements: indices of the band's points, ascending
};
#pragma pack(pop)
static_assert(offsetof(ODF_OBJECT_3D_DEFORM_TYPE, offset_2) == 50);
static_assert(offsetof(ODF_OBJECT_3D_DEFORM_TYPE, float_offset_1) == 56);
static_assert(offsetof(ODF_OBJECT_3D_DEFORM_TYPE, float_offset_2) == 68);
static_assert(offsetof(ODF_OBJECT_3D_DEFORM_TYPE, index) == 80);
constexpr int32_t ODF_DEFORM_FIXED_SIZE = 80;

using odf_deform_hndl_type = DT_DATA_HNDL;
using odf_list_directory_hndl_type = DT_DATA_HNDL;
using odf_list_directory_float_hndl_type = DT_DATA_HNDL;

// The part's 'odfd' child, or null / appended empty when missing (null on failure).
odf_list_directory_hndl_type odf_object_deform_directory_get_f(O3_OBJECT_3D_HNDL part);
odf_list_directory_hndl_type odf_object_deform_directory_get_or_create_f(O3_OBJECT_3D_HNDL part);
// Lists of the part's 'odfd' (0 without one); list n; the list whose id is the joint (null when missing).
int32_t odf_object_deform_joint_count_get_f(O3_OBJECT_3D_HNDL part);
odf_deform_hndl_type odf_object_deform_hndl_get_f(O3_OBJECT_3D_HNDL part, int32_t n);
odf_deform_hndl_type odf_object_deform_hndl_get_by_id_f(O3_OBJECT_3D_HNDL part, int32_t id);

// Appends to the part's 'odfd' the band of its unit points between the y of a and b; the list
// (id 0: the caller names its joint), or null with the part unchanged when an error was reported.
odf_deform_hndl_type odf_object_deform_index_list_build_f(O3_OBJECT_3D_HNDL part, const UN_COORD3* a,
                                                          const UN_COORD3* b);
// The band of count float points between the y of a and b, not attached; null on failure (a
// failure while filling hands out the list as far as it was filled).
odf_deform_hndl_type odf_object_deform_index_list_build_float_f(const coord3* points, int32_t count, const coord3* a,
                                                                const coord3* b);
// The float bands for the deformed range whose first entry is joint_info (which must lie in the
// skeleton's cache): one per joint of the range, each from the joint's rest place to the next
// joint's (unit offsets x scale / 16384), the base's from -scale, the last's to +scale. A new
// 'odfD' the caller disposes, or null.
odf_list_directory_float_hndl_type odf_draw_transform_setup_float_f(SK_SKELETON_HNDL skeleton,
                                                                    const SKQ_JOINT_INFO_TYPE* joint_info,
                                                                    const coord3* points, int32_t count, float scale);
// Moves the part's unit points band by band on the 16-bit matrix stack: for list k, the entry
// *joint_info + k is pushed, translated and turned by its pose value (values: one per joint) as
// a cache walk does, and the band's points are taken relative to the joint's rest place and
// carried by its transform into *output at their own index. *joint_info must hold one entry per
// list. Points in no band follow the first entry. Advances *joint_info past the entries used and
// *output past the part's unit points; returns the number of banded points written (0, nothing
// moved, without 'odfd').
int32_t odf_object_deform_range_deform_f(O3_OBJECT_3D_HNDL part, const SKQ_JOINT_INFO_TYPE** joint_info,
                                         gm_3d_point_type** output, const uq_quaternion* values);
// The float twin over an 'odfD' from odf_draw_transform_setup_float_f, on the float matrix stack,
// whose top already holds the base joint's frame: list k goes with entry *joint_info + k, each
// member's frame applied in turn (values null: the rest pose), the points written at their own
// index into *output. The stack is left as a walk of the range's entries leaves it. Advances
// *joint_info past the range's entries and *output by the points written; returns that number.
int32_t odf_object_deform_range_deform_float_f(odf_list_directory_float_hndl_type directory, const coord3* points,
                                               const SKQ_JOINT_INFO_TYPE** joint_info, coord3** output,
                                               const uq_quaternion* values, float scale);
// output[i] = (points[i] - offset) x matrix for each listed index i (16-bit: 2.14 rotation rows,
// 32-bit sums; float: plain).
void odf_deform_points_deform(const UN_COORD3* unit_points, const int32_t* indices, int32_t count,
                              gm_3d_point_type* output, const UN_COORD3* offset, const int16_t matrix[4][4]);
void odf_deform_points_deform_float(const coord3* points, const int32_t* indices, int32_t count, coord3* output,
                                    const coord3* offset, const matrix m);
