// The unit body: the built-in human body of 51 joints in unit size (2.14, 16384 = the body's
// height) from which the body outline is drawn. The joint table is fixed here; the walk of 114
// dots over the joints and the contour body (resource 'BODY' 1000, "Contour Body": 45
// containers of horizontal cross-sections of the body parts) are read from the program's
// resources by ub_unit_body_init. A pose of the unit body holds the 44 turning joints'
// orientations in joint order.
#pragma once

#include <cstddef>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "gen/fraction.h"
#include "quaternion/unit_quaternion.h"

constexpr int16_t UB_JOINT_COUNT = 51;
constexpr int16_t UB_POSE_JOINT_COUNT = 44; // the turning joints, 0..43
constexpr int16_t UB_DOT_COUNT = 114;
constexpr int16_t UB_POINT_COUNT = 102; // the dots that emit a point
constexpr int16_t UB_CONTAINER_COUNT = 45;
constexpr int16_t UB_CONTOURS_PER_CONTAINER = 8;
constexpr int16_t UB_POINTS_PER_CONTOUR = 12;
constexpr int16_t UB_NEST_MAX = 39; // joints entered at once; the walk nests 26 deep
constexpr int32_t UB_RESOURCE_ID = 1000;
constexpr const char* UB_RESOURCE_TYPE = "BODY";           // the contour body
constexpr const char* UB_RESOURCE_DOTS_TYPE = "body_dots"; // the dot walk
constexpr const char* UB_RESOURCE_NAME = "Contour Body";

enum : uint8_t { UB_KIND_END_POINT = 0, UB_KIND_JOINT = 1 };
enum : uint8_t { UB_STEP_LEAVE = 1, UB_STEP_ENTER = 2, UB_STEP_STAY = 255 };

#pragma pack(push, 2)
struct ub_body_joint {
    int16_t axis;      // 0..5 in the unit body's convention (a skeleton made from it uses the opposite)
    int32_t value;     // run-time use of the body module; 0 in the table
    UN_COORD3 offset;  // from the parent's origin
    int16_t parent;    // -1 for the root
    int16_t body_part; // 0..38, -1 none
    uint8_t kind;      // UB_KIND_JOINT or UB_KIND_END_POINT
};
struct ub_body_dot {
    int16_t joint; // the joint whose frame the dot lives in
    uint8_t step;  // UB_STEP_ENTER, UB_STEP_LEAVE or UB_STEP_STAY
    uint8_t emit;  // 1 when the dot is an output point
    UN_COORD3 position;
};
struct ub_contour {
    int16_t point_count; // 0..12
    UN_COORD3 points[UB_POINTS_PER_CONTOUR];
};
struct ub_contour_container {
    int16_t joint;
    uint8_t flag;
    uint8_t contour_count; // 0..8
    ub_contour contours[UB_CONTOURS_PER_CONTAINER];
};
// A contour copied into a free slot of a container from another one (joining neighbouring parts).
struct ub_contour_join {
    int16_t container;
    int16_t slot;
    int16_t from_container;
    int16_t from_slot;
};
struct UB_UNIT_BODY_JOINT_ANGLES_TYPE {
    int16_t value;
    uq_quaternion orientations[UB_POSE_JOINT_COUNT];
};
#pragma pack(pop)
static_assert(sizeof(ub_body_joint) == 18);
static_assert(offsetof(ub_body_joint, offset) == 6);
static_assert(sizeof(ub_body_dot) == 10);
static_assert(sizeof(ub_contour) == 74);
static_assert(sizeof(ub_contour_container) == 596);
static_assert(sizeof(UB_UNIT_BODY_JOINT_ANGLES_TYPE) == 354);

using UB_UNIT_BODY_JOINT_ANGLES_HNDL = zv_handle<UB_UNIT_BODY_JOINT_ANGLES_TYPE>;

// The fixed joint table, in joint order.
extern const ub_body_joint ub_unit_body_joints[UB_JOINT_COUNT];

// Reads the contour body and the dot walk from the resources unless read already; true when an
// error is pending. Missing or damaged data is reported and leaves the module uninitialised.
bool ub_unit_body_init();
// Reads the contour body (resource 'BODY' 1000, with its joins) and the dot walk unless read
// already; true when an error is pending (missing or damaged data reported, nothing kept).
bool ub_unit_body_get_parts_cntl_resource();
// Clears the initialised flag; the next init reads the resources again.
void ub_unit_body_close();
// Copies the joint table into joints (51, value 0); false, joints untouched, before init.
bool ub_unit_body_joint_geometry(ub_body_joint* joints);
// Copies the 114 dots of the walk into dots; nothing before init.
void ub_unit_body_dot_geometry(ub_body_dot* dots);
// Builds the contour table (45 containers): each contour starts at its point of smallest z and
// runs so that x grows from there; a container's contours are resampled to its largest point
// count; then the joins of the data copy contours of neighbouring parts into free slots.
// Nothing before init.
void ub_unit_body_cntr_geometry(ub_contour_container* containers);
// A new joint-angles block whose first field is value; null on failure.
UB_UNIT_BODY_JOINT_ANGLES_HNDL ub_unit_body_joint_angles_hndl_create_f(int16_t value);
// Copies the 44 orientations into the block (locked while copying); true when an error is pending.
bool ub_unit_body_joint_angles_ptr_to_hndl_copy_e(const uq_quaternion* orientations,
                                                  UB_UNIT_BODY_JOINT_ANGLES_HNDL block);
// Adds the table as resource 'BODY' 1000 "Contour Body" of the current resource module, the
// joins of the data read (none before init) kept with it.
void ub_convert_parts_cntr_to_resource(const ub_contour_container* containers);
// The resource form of a contour table and its joins, as ub_unit_body_init reads it.
nlohmann::json ub_contour_body_resource_f(const ub_contour_container* containers, const ub_contour_join* joins,
                                          int32_t join_count);
// The resource form of a dot walk.
nlohmann::json ub_dot_walk_resource_f(const ub_body_dot* dots, int32_t count);
// Write nothing.
void ub_unit_body_dump_joints();
void ub_unit_body_dump_parts_cntr();
