// Part objects: the body geometry hanging on one joint. A part is a directory record of seven
// children reached by position: geoms, float points, unit points (2.14 relative to the
// skeleton's size), contour points and geoms, outline points and geoms. Geom numbers are not
// checked: callers keep them within the arrays. Parts read from files are checked whole
// (o3_object_geoms_valid_f) before use; readers of a geom's point count skip one that does not
// fit its points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/fraction.h"
#include "gen/geometry.h"
#include "quaternion/quaternion.h"
#include "quaternion/unit_quaternion.h"

constexpr int32_t O3_DATA_KIND_OBJECT = fourcc("O3NL");
constexpr int32_t DT_DATA_KIND_OBJECT_3D = 54;
constexpr int32_t O3_DATA_KIND_GEOM_INFO = fourcc("03PM");
constexpr int32_t O3_DATA_KIND_POINTS = fourcc("03MP");
constexpr int32_t O3_DATA_KIND_UNIT_POINTS = fourcc("O3UP");
constexpr int32_t O3_DATA_KIND_CONTOUR_POINTS = fourcc("O3CP");
constexpr int32_t O3_DATA_KIND_CONTOUR_GEOM_INFO = fourcc("O3CI");
constexpr int32_t O3_DATA_KIND_OUTLINE_POINTS = fourcc("O3OP");
constexpr int32_t O3_DATA_KIND_OUTLINE_GEOM_INFO = fourcc("O3OI");

// Positions of the children.
enum : int32_t {
    O3_POSITION_GEOMS = 0,
    O3_POSITION_POINTS = 1,
    O3_POSITION_UNIT_POINTS = 2,
    O3_POSITION_CONTOUR_POINTS = 3,
    O3_POSITION_CONTOUR_GEOMS = 4,
    O3_POSITION_OUTLINE_POINTS = 5,
    O3_POSITION_OUTLINE_GEOMS = 6,
    O3_CHILD_COUNT = 7,
};

using O3_OBJECT_GEOM_KIND_TYPE = uint8_t;
enum : uint8_t { O3_GEOM_KIND_MESH = 0, O3_GEOM_KIND_POLYGON = 2, O3_GEOM_KIND_MESH_2 = 4 };

#pragma pack(push, 2)
struct POLY_MESH_GEOM_INFO_TYPE {
    int32_t nu;
    int32_t nv;
    boolean uclosed;
    boolean vclosed;
};
struct GEOM_INFO_TYPE {
    POLY_MESH_GEOM_INFO_TYPE mesh_info;
};
struct O3_OBJECT_GEOM_TYPE {
    O3_OBJECT_GEOM_KIND_TYPE kind;
    uint8_t pad;
    int32_t point_index;
    int32_t point_count;
    GEOM_INFO_TYPE geom_info;
};
struct O3_OBJECT_3D_TYPE_STRUCT {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    coord3 bounds[2];
    UN_COORD3 unit_bounds[2];
    DT_DATA_HNDL data[1];
};
#pragma pack(pop)
static_assert(sizeof(POLY_MESH_GEOM_INFO_TYPE) == 10);
static_assert(sizeof(O3_OBJECT_GEOM_TYPE) == 20);
static_assert(offsetof(O3_OBJECT_GEOM_TYPE, point_index) == 2);
static_assert(offsetof(O3_OBJECT_GEOM_TYPE, point_count) == 6);
static_assert(offsetof(O3_OBJECT_GEOM_TYPE, geom_info) == 10);
static_assert(offsetof(O3_OBJECT_GEOM_TYPE, geom_info.mesh_info.uclosed) == 18);
static_assert(offsetof(O3_OBJECT_3D_TYPE_STRUCT, bounds) == 44);
static_assert(offsetof(O3_OBJECT_3D_TYPE_STRUCT, unit_bounds) == 68);
static_assert(offsetof(O3_OBJECT_3D_TYPE_STRUCT, data) == 80);
constexpr int32_t O3_OBJECT_FIXED_SIZE = 80;

using O3_OBJECT_3D_HNDL = zv_handle<O3_OBJECT_3D_TYPE_STRUCT>;
using O3_OBJECT_UNIT_POINTS_HNDL = DT_DATA_HNDL;

// Creation and presence ---------------------------------------------------------------------
// A new empty part with its seven children and zero bounds, or null (nothing left behind).
O3_OBJECT_3D_HNDL o3_object_create_f();
// More than two children.
bool o3_object_geom_exists_f(O3_OBJECT_3D_HNDL part);
// More than four children and at least one contour geom.
bool o3_object_contours_exists_f(O3_OBJECT_3D_HNDL part);
// More than six children and at least one outline geom.
bool o3_object_outline_exists_f(O3_OBJECT_3D_HNDL part);

// Counts (0 where the child is missing) -----------------------------------------------------
int32_t o3_object_geom_count_get_f(O3_OBJECT_3D_HNDL part);
int32_t o3_object_contour_geom_count_get_f(O3_OBJECT_3D_HNDL part);
int32_t o3_object_outline_geom_count_get_f(O3_OBJECT_3D_HNDL part);
// Unit points when an 'O3UP' child exists, else float points.
int32_t o3_object_points_count_get_f(O3_OBJECT_3D_HNDL part);
int32_t o3_object_contour_points_count_get_f(O3_OBJECT_3D_HNDL part);
int32_t o3_object_outline_points_count_get_f(O3_OBJECT_3D_HNDL part);
// Whether every geom list's first points are 0 or more, never decrease and stay within their
// points (float or unit points for the main geoms): what a part read from a file must hold.
bool o3_object_geoms_valid_f(O3_OBJECT_3D_HNDL part);
// Point count of geom n from the start indices; the last geom runs to the end of its points.
// Negative when the next start lies before this one (or the float points were removed), kept
// in the 32-bit range for any indices.
int32_t o3_object_geom_points_count_get_f(O3_OBJECT_3D_HNDL part, int32_t n);
int32_t o3_object_contour_geom_points_count_get_f(O3_OBJECT_3D_HNDL part, int32_t n);
int32_t o3_object_outline_geom_points_count_get_f(O3_OBJECT_3D_HNDL part, int32_t n);

// Setting counts (the record layer reports failures; counts then stay) -----------------------
// Float then unit count; when the unit count fails the float count is set back.
bool o3_object_points_count_set_e(O3_OBJECT_3D_HNDL part, int32_t count);
bool o3_object_contour_points_count_set_e(O3_OBJECT_3D_HNDL part, int32_t count);
bool o3_object_outline_points_count_set_e(O3_OBJECT_3D_HNDL part, int32_t count);
// Empties the float points; the unit points stay.
void o3_object_floating_point_geometry_remove(O3_OBJECT_3D_HNDL part);
// Stores every geom's computed point count (over the unit points when the float points were
// removed); returns the geom count.
int32_t o3_object_geom_point_count_set(O3_OBJECT_3D_HNDL part);
int32_t o3_object_contour_point_count_set(O3_OBJECT_3D_HNDL part);
int32_t o3_object_outline_point_count_set(O3_OBJECT_3D_HNDL part);

// Geoms -----------------------------------------------------------------------------------
// Appends a geom (count and mesh info zero).
bool o3_object_geom_add_e(O3_OBJECT_3D_HNDL part, int32_t point_index, O3_OBJECT_GEOM_KIND_TYPE kind);
void o3_object_geom_set(O3_OBJECT_3D_HNDL part, int32_t n, int32_t point_index, O3_OBJECT_GEOM_KIND_TYPE kind);
// Appends count zeroed geoms; the index of the first new one (-1 on failure).
int32_t o3_object_geom_allocate_f(O3_OBJECT_3D_HNDL part, int32_t count);
O3_OBJECT_GEOM_KIND_TYPE o3_object_geom_kind_get_f(O3_OBJECT_3D_HNDL part, int32_t n);
void o3_object_geom_info_get(O3_OBJECT_3D_HNDL part, int32_t n, GEOM_INFO_TYPE* info);
void o3_object_geom_info_set(O3_OBJECT_3D_HNDL part, int32_t n, const GEOM_INFO_TYPE* info);
bool o3_object_contour_geom_add_e(O3_OBJECT_3D_HNDL part, int32_t point_index);
bool o3_object_outline_geom_add_e(O3_OBJECT_3D_HNDL part, int32_t point_index);

// Point access: addresses inside the children, valid until they are resized --------------
coord3* o3_object_points_get_f(O3_OBJECT_3D_HNDL part);
UN_COORD3* o3_object_unit_points_get_f(O3_OBJECT_3D_HNDL part);
UN_COORD3* o3_object_contour_points_get_f(O3_OBJECT_3D_HNDL part);
UN_COORD3* o3_object_outline_points_get_f(O3_OBJECT_3D_HNDL part);
// The first float or unit point of geom n.
coord3* o3_object_geom_points_get_f(O3_OBJECT_3D_HNDL part, int32_t n);
UN_COORD3* o3_object_geom_unit_points_get_f(O3_OBJECT_3D_HNDL part, int32_t n);
void o3_object_points_lock(O3_OBJECT_3D_HNDL part);
void o3_object_points_unlock(O3_OBJECT_3D_HNDL part);
void o3_object_unit_points_lock(O3_OBJECT_3D_HNDL part);
void o3_object_unit_points_unlock(O3_OBJECT_3D_HNDL part);
void o3_object_contour_points_lock(O3_OBJECT_3D_HNDL part);
void o3_object_contour_points_unlock(O3_OBJECT_3D_HNDL part);
void o3_object_outline_points_lock(O3_OBJECT_3D_HNDL part);
void o3_object_outline_points_unlock(O3_OBJECT_3D_HNDL part);

// Bounds ------------------------------------------------------------------------------------
// Stores two corners, swapped per axis so that the first holds the minimum.
void o3_object_bounds_set(O3_OBJECT_3D_HNDL part, const coord3 corners[2]);
void o3_object_bounds_get(O3_OBJECT_3D_HNDL part, coord3 corners[2]);
// Unit corners stored and copied as they are.
void o3_object_unit_bounds_set(O3_OBJECT_3D_HNDL part, const UN_COORD3 corners[2]);
void o3_object_unit_bounds_get(O3_OBJECT_3D_HNDL part, UN_COORD3 corners[2]);
// The eight unit corners, x changing fastest, then y, then z.
void o3_object_extents_get(O3_OBJECT_3D_HNDL part, UN_COORD3 corners[8]);
// The eight float corners around the lower face, then around the upper face.
void o3_object_float_extents_get(O3_OBJECT_3D_HNDL part, coord3 corners[8]);
// Both bounds from the unit points (unchanged when there are none).
void o3_object_bounds_calc(O3_OBJECT_3D_HNDL part);
// The float bounds from the float points (unchanged when there are none).
void o3_object_float_bounds_calc(O3_OBJECT_3D_HNDL part);
// True when on each axis the float box sizes differ by at most a fifth of the smaller one.
bool o3_object_compare(O3_OBJECT_3D_HNDL lhs, O3_OBJECT_3D_HNDL rhs);

// Moving, scaling, rotating; the float points are left as they are --------------------------
// Offset in model units added to outline, contour and unit points (16-bit wrap) and both bounds.
void o3_part_object_translate(O3_OBJECT_3D_HNDL part, const coord3* offset);
// Per-axis factors applied to outline, contour and unit points and both bounds.
void o3_part_object_scale(O3_OBJECT_3D_HNDL part, const coord3* factors);
// Turns outline, contour and unit points, then recomputes the bounds.
void o3_part_object_rotate(O3_OBJECT_3D_HNDL part, const quaternion* rotation);
// One unit-point record; translate and scale return the number of points treated.
int32_t o3_object_points_translate(O3_OBJECT_UNIT_POINTS_HNDL points, const coord3* offset);
int32_t o3_object_points_scale(O3_OBJECT_UNIT_POINTS_HNDL points, const coord3* factors);
void o3_object_points_rotate(O3_OBJECT_UNIT_POINTS_HNDL points, const uq_quaternion* rotation);
// Unit bounds and points from the float ones divided by scale; "Internal Error" (1, 1) and
// nothing changed when either point array is missing. Unit count must equal float count.
void o3_object_unitize(O3_OBJECT_3D_HNDL part, double scale);

// Slicing into contours and outline (unit coordinates; spacings sx, sy, sz set how densely
// a part is cut along each axis: the larger, the fewer the cuts). Not reentrant. ---------------
// As o3_object_geom_to_contours_given_count with count 0.
void o3_object_geom_to_contours(int16_t sx, int16_t sy, int16_t sz, char axis_code, O3_OBJECT_3D_HNDL part);
// Replaces the contours by count + 1 parallel cuts across the axis of the code (0..5), the
// first half a step above the box's minimum (count 0: 1 to 10 from the spacing and the box's
// proportions). A box flat on any axis, or another code, leaves no contours; cuts beyond the
// 16-bit range are not made. Memory errors stop it with what was made.
void o3_object_geom_to_contours_given_count(int16_t sx, int16_t sy, int16_t sz, char axis_code, O3_OBJECT_3D_HNDL part,
                                            int32_t count);
// Replaces the contours by the one cut through `offset` across the code's axis.
void o3_object_geom_to_one_contour_given_offset(int16_t sx, int16_t sy, int16_t sz, char axis_code,
                                                O3_OBJECT_3D_HNDL part, const UN_COORD3* offset);
// Replaces the outline by the cuts through the middle of the box across x, y and z, each
// pass's polylines joined and cleaned.
void o3_object_geom_to_outline(int16_t sx, int16_t sy, int16_t sz, O3_OBJECT_3D_HNDL part);
// Gives `part` the contours (`contours`) or else the outline of `model`, and answers true, when
// both have the same unit bounds, geoms and unit points, the only shape their cuts are made
// from (the caller matches the axis and spacings); false, changing nothing, otherwise.
bool o3_object_cuts_copy_f(O3_OBJECT_3D_HNDL model, O3_OBJECT_3D_HNDL part, bool contours);
