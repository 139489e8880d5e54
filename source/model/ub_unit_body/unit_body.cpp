/*
 * Turns the unit body's two JSON resources into checked tables, hands out copies of them and
 * writes such tables back as JSON. Both resources are parsed into locals first and reach the
 * shared record only when each passes, so the copying functions never see half a read. Those
 * functions give nothing until ub_unit_body_init has succeeded, and ub_unit_body_close shuts them
 * off again. The contour table is rebuilt on request from the stored contours: reordered,
 * resampled, then joined. Readers and writers share one row layout, so a change to one side needs
 * the same change in the other. The joint-angles block functions do not touch the shared record.
 */
#include "ub_unit_body/unit_body.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/resources/resources.h"

// clang-format off
const ub_body_joint ub_unit_body_joints[UB_JOINT_COUNT] = {
    {4, 0, {0, 8531, 0},       -1, 30, 1}, // body
    {4, 0, {0, 145, 48},        2, 0, 1},  // atlantal
    {4, 0, {0, 145, 48},        3, 1, 1},  // cervical_1
    {4, 0, {0, 145, 0},         4, 2, 1},  // cervical_2
    {4, 0, {0, 193, -48},       5, 3, 1},  // cervical_3
    {4, 0, {0, 193, -48},       6, 4, 1},  // cervical_4
    {4, 0, {0, 193, -48},       7, 5, 1},  // cervical_5
    {4, 0, {0, 193, -48},       8, -1, 1}, // cervical_6
    {4, 0, {0, 193, -48},      19, -1, 1}, // cervical_7
    {0, 0, {0, -242, -145},    19, 6, 1},  // r_sternum
    {1, 0, {-1744, 0, 0},       9, 7, 1},  // r_shoulder
    {1, 0, {0, -3102, 0},      10, 8, 1},  // r_elbow
    {1, 0, {0, -2617, 0},      11, 9, 1},  // r_wrist
    {1, 0, {0, -678, 0},       12, 10, 1}, // r_metacarpal
    {3, 0, {0, -242, -145},    19, 11, 1}, // l_sternum
    {1, 0, {1744, 0, 0},       14, 12, 1}, // l_shoulder
    {1, 0, {0, -3102, 0},      15, 13, 1}, // l_elbow
    {1, 0, {0, -2617, 0},      16, 14, 1}, // l_wrist
    {1, 0, {0, -678, 0},       17, 15, 1}, // l_metacarpal
    {4, 0, {0, 193, -48},      20, 16, 1}, // thorax_1
    {4, 0, {0, 193, -48},      21, -1, 1}, // thorax_2
    {4, 0, {0, 193, -48},      22, 17, 1}, // thorax_3
    {4, 0, {0, 193, -48},      23, 18, 1}, // thorax_4
    {4, 0, {0, 242, -48},      24, 19, 1}, // thorax_5
    {4, 0, {0, 242, 0},        25, 20, 1}, // thorax_6
    {4, 0, {0, 242, 48},       26, 21, 1}, // thorax_7
    {4, 0, {0, 242, 48},       27, 22, 1}, // thorax_8
    {4, 0, {0, 242, 48},       28, 23, 1}, // thorax_9
    {4, 0, {0, 242, 48},       29, 24, 1}, // thorax_10
    {4, 0, {0, 290, 48},       30, 25, 1}, // thorax_11
    {4, 0, {0, 290, 48},       31, 26, 1}, // thorax_12
    {4, 0, {0, 290, 48},       32, 27, 1}, // lumbar_1
    {4, 0, {0, 339, 48},       33, 28, 1}, // lumbar_2
    {4, 0, {0, 339, -48},      34, 29, 1}, // lumbar_3
    {4, 0, {0, 387, -96},      35, -1, 1}, // lumbar_4
    {4, 0, {0, 824, 145},       0, -1, 1}, // lumbar_5
    {1, 0, {-824, 0, 0},        0, 31, 1}, // r_hip
    {1, 0, {0, -3877, 0},      36, 32, 1}, // r_knee
    {2, 0, {0, -4023, 0},      37, 33, 1}, // r_ankle
    {2, 0, {0, -387, -1405},   38, 34, 1}, // r_metatarsal
    {1, 0, {824, 0, 0},         0, 35, 1}, // l_hip
    {1, 0, {0, -3877, 0},      40, 36, 1}, // l_knee
    {2, 0, {0, -4023, 0},      41, 37, 1}, // l_ankle
    {2, 0, {0, -387, -1405},   42, 38, 1}, // l_metatarsal
    {4, 0, {0, 1454, 0},        1, -1, 0}, // vertex
    {1, 0, {0, -824, 0},       13, -1, 0}, // r_dactylion
    {1, 0, {0, -824, 0},       18, -1, 0}, // l_dactylion
    {2, 0, {0, -242, -775},    39, -1, 0}, // r_akropodion
    {5, 0, {0, -630, 484},     38, -1, 0}, // r_pternion
    {2, 0, {0, -242, -775},    43, -1, 0}, // l_akropodion
    {5, 0, {0, -630, 484},     42, -1, 0}, // l_pternion
};
// clang-format on

namespace {

using UnitBodyJoin = ub_contour_join;

// What ub_unit_body_init read; the flag says whether it may be handed out.
struct UnitBodyRead {
    // Set only by ub_unit_body_init and tested by the geometry functions. It is separate from
    // loaded because a read can succeed while an error is still pending.
    bool initialised = false;
    bool loaded = false;
    ub_body_dot dots[UB_DOT_COUNT] = {};
    // Holds 45 entries after a good read and is empty before the first one, so index it only once
    // initialised is set.
    std::vector<ub_contour_container> containers;
    std::vector<UnitBodyJoin> joins;
};
UnitBodyRead unit_body_read;

// Takes the name of the damaged part, which the callers use to tell the two resources apart in the
// message.
void unit_body_damaged(const char* what) { em_error_report_with_string("The unit body's data is damaged: %s", what); }

// Accepts whole numbers within low..high, both ends included. A JSON float such as 3.0 is refused,
// not rounded. The value is compared as 64 bits before the cast, so 40000 fails instead of
// wrapping, and out keeps its old value on failure.
bool unit_body_int16_get(const nlohmann::json& j, int16_t& out, int32_t low, int32_t high) {
    if (!j.is_number_integer()) return false;
    const int64_t v = j.get<int64_t>();
    if (v < low || v > high) return false;
    out = static_cast<int16_t>(v);
    return true;
}

// The coordinates are stored one after another, so a bad z leaves x and y already written; callers
// must drop the point when this returns false.
bool unit_body_point_get(const nlohmann::json& j, UN_COORD3& out) {
    return j.is_array() && j.size() == 3 && unit_body_int16_get(j[0], out.x, -32768, 32767) &&
           unit_body_int16_get(j[1], out.y, -32768, 32767) && unit_body_int16_get(j[2], out.z, -32768, 32767);
}

// The walk: 114 dots, each entered joint a turning one and entered no deeper than the stacks
// allow, every enter matched by a leave of the same joint, 102 emitted.
bool unit_body_dots_read(const nlohmann::json& j, ub_body_dot* out) {
    // Rows are written to out as they are checked, so after a false return out may be partly
    // filled. The caller passes a local array for that reason.
    if (!j.is_array() || j.size() != UB_DOT_COUNT) return false;
    int16_t stack[UB_NEST_MAX];
    int32_t depth = 0, emitted = 0;
    for (int32_t i = 0; i < UB_DOT_COUNT; ++i) {
        const nlohmann::json& row = j[static_cast<size_t>(i)];
        int16_t step = 0, emit = 0;
        ub_body_dot& d = out[i];
        if (!row.is_array() || row.size() != 4 || !unit_body_int16_get(row[0], d.joint, 0, UB_JOINT_COUNT - 1) ||
            !unit_body_int16_get(row[1], step, 0, 255) || !unit_body_int16_get(row[2], emit, 0, 1) ||
            !unit_body_point_get(row[3], d.position))
            return false;
        d.step = static_cast<uint8_t>(step);
        d.emit = static_cast<uint8_t>(emit);
        emitted += emit;
        // Any step other than enter or leave keeps the depth unchanged. Entering 0, entering 36,
        // leaving 36 and leaving 0 passes; leaving 0 while 36 is on top fails.
        if (d.step == UB_STEP_ENTER) {
            // The depth test must come before the push, as the stack has exactly UB_NEST_MAX
            // places. The joint test keeps out end points 44..50, which have no orientation in a
            // pose.
            if (d.joint >= UB_POSE_JOINT_COUNT || depth == UB_NEST_MAX) return false;
            stack[depth++] = d.joint;
        } else if (d.step == UB_STEP_LEAVE) {
            if (depth == 0 || stack[depth - 1] != d.joint) return false;
            --depth;
        }
    }
    // A walk that ends with a joint still entered is refused here, since the loop only catches
    // leaves that do not match.
    return depth == 0 && emitted == UB_POINT_COUNT;
}

// Fills out and joins step by step and may leave them partly filled on failure. Unlike the dot
// walk, some values may be absent: a missing flag reads as 0 and missing joins as an empty list.
bool unit_body_containers_read(const nlohmann::json& body, std::vector<ub_contour_container>& out,
                               std::vector<UnitBodyJoin>& joins) {
    const nlohmann::json* list = body.is_object() && body.contains("containers") ? &body["containers"] : nullptr;
    if (!list || !list->is_array() || list->size() != UB_CONTAINER_COUNT) return false;
    // Value-initialising clears each contour, so the slots past contour_count have a point count
    // of 0. The joins in ub_unit_body_cntr_geometry rely on that when they skip a slot.
    out.assign(UB_CONTAINER_COUNT, ub_contour_container{});
    for (int32_t c = 0; c < UB_CONTAINER_COUNT; ++c) {
        const nlohmann::json& container = (*list)[static_cast<size_t>(c)];
        ub_contour_container& o = out[static_cast<size_t>(c)];
        int16_t flag = 0;
        if (!container.is_object() || !container.contains("joint") || !container.contains("contours") ||
            !unit_body_int16_get(container["joint"], o.joint, 0, UB_JOINT_COUNT - 1) ||
            !unit_body_int16_get(container.value("flag", nlohmann::json(0)), flag, 0, 255))
            return false;
        o.flag = static_cast<uint8_t>(flag);
        const nlohmann::json& contours = container["contours"];
        // The upper bounds here and on the points guard the fixed arrays of 8 contours and 12
        // points that the loops below fill. Fewer, even none, are accepted.
        if (!contours.is_array() || contours.size() > UB_CONTOURS_PER_CONTAINER) return false;
        o.contour_count = static_cast<uint8_t>(contours.size());
        for (size_t k = 0; k < contours.size(); ++k) {
            const nlohmann::json& points = contours[k];
            if (!points.is_array() || points.size() > UB_POINTS_PER_CONTOUR) return false;
            o.contours[k].point_count = static_cast<int16_t>(points.size());
            for (size_t p = 0; p < points.size(); ++p)
                if (!unit_body_point_get(points[p], o.contours[k].points[p])) return false;
        }
    }
    joins.clear();
    const nlohmann::json& join_list = body.value("joins", nlohmann::json::array());
    if (!join_list.is_array()) return false;
    for (const nlohmann::json& row : join_list) {
        UnitBodyJoin join{};
        if (!row.is_array() || row.size() != 4 ||
            !unit_body_int16_get(row[0], join.container, 0, UB_CONTAINER_COUNT - 1) ||
            !unit_body_int16_get(row[1], join.slot, 0, UB_CONTOURS_PER_CONTAINER - 1) ||
            !unit_body_int16_get(row[2], join.from_container, 0, UB_CONTAINER_COUNT - 1) ||
            !unit_body_int16_get(row[3], join.from_slot, 0, UB_CONTOURS_PER_CONTAINER - 1))
            return false;
        joins.push_back(join);
    }
    return true;
}

// Reorders one contour in place: from its point of smallest z (the first on ties), walking
// backwards when that point's x is below the next point's.
void unit_body_contour_reorder(ub_contour& contour) {
    const int32_t m = contour.point_count;
    if (m <= 0) return;
    int32_t start = 0;
    // Only a z below 16384 can replace the start, so a contour with no such point starts at its
    // first one.
    int32_t lowest = 16384;
    for (int32_t i = 0; i < m; ++i)
        if (contour.points[i].z < lowest) {
            lowest = contour.points[i].z;
            start = i;
        }
    // With a single point the remainder leads back to that point, the comparison is false and the
    // order stays forward.
    const bool backwards = contour.points[start].x < contour.points[(start + 1) % m].x;
    UN_COORD3 ordered[UB_POINTS_PER_CONTOUR];
    // Adding m keeps the index from going negative. With m = 4 and start = 1, walking backwards
    // takes points 1, 0, 3, 2. The separate array is needed because writing in place would
    // overwrite points still to be read.
    for (int32_t k = 0; k < m; ++k) ordered[k] = contour.points[backwards ? (start - k + m) % m : (start + k) % m];
    std::copy(ordered, ordered + m, contour.points);
}

// Resamples a contour of m points to n: point a lies between b = a m / n and b + 1 at the
// fraction (a m - n b) / n; x and z interpolated and truncated, y taken from b.
void unit_body_contour_resample(ub_contour& contour, int32_t n) {
    const int32_t m = contour.point_count;
    if (m <= 0 || m == n) return;
    UN_COORD3 out[UB_POINTS_PER_CONTOUR];
    for (int32_t a = 0; a < n; ++a) {
        // The contour is closed, so the last point's neighbour is point 0. Going from m = 4 to n =
        // 6, a = 5 gives b = 3 and c = 0.
        const int32_t b = a * m / n, c = (b + 1) % m;
        // The remainder of a * m / n, so 0..n - 1. For m = 4 and n = 6, a = 1 gives 4, which is
        // 4/6 of the way from point 0 to point 1, and a = 3 gives 0, which is point 2 itself.
        const int32_t numerator = a * m - n * b;
        const UN_COORD3& p = contour.points[b];
        const UN_COORD3& q = contour.points[c];
        // Multiplying before dividing keeps the fraction: from x = 0 to x = 9 at 4/6 gives 36 / 6
        // = 6, where 4 / 6 taken first would give 0. The result lies between the two points, so it
        // fits 16 bits.
        out[a] = {static_cast<int16_t>(p.x + (q.x - p.x) * numerator / n), p.y,
                  static_cast<int16_t>(p.z + (q.z - p.z) * numerator / n)};
    }
    std::copy(out, out + n, contour.points);
    contour.point_count = static_cast<int16_t>(n);
}

nlohmann::json unit_body_point_json(const UN_COORD3& p) { return nlohmann::json::array({p.x, p.y, p.z}); }

} // namespace

bool ub_unit_body_init() {
    if (unit_body_read.initialised) return em_error_occurred_f();
    // An error pending from elsewhere also ends up here, even if the read itself went well. The
    // data then stays loaded, and a later call with no error pending sets initialised without
    // reading again.
    if (ub_unit_body_get_parts_cntl_resource()) return true;
    unit_body_read.initialised = true;
    return em_error_occurred_f();
}

bool ub_unit_body_get_parts_cntl_resource() {
    if (unit_body_read.loaded) return em_error_occurred_f();
    const nlohmann::json* body = hr_resource_get(UB_RESOURCE_TYPE, UB_RESOURCE_ID);
    const nlohmann::json* dots = hr_resource_get(UB_RESOURCE_DOTS_TYPE, UB_RESOURCE_ID);
    if (!body || !dots) {
        em_error_report(HR_RESOURCE_NOT_FOUND_ERR, 0);
        return true;
    }
    // Parsing goes into locals so that damage in either resource leaves the shared record as it
    // was.
    ub_body_dot walk[UB_DOT_COUNT];
    std::vector<ub_contour_container> containers;
    std::vector<UnitBodyJoin> joins;
    if (!unit_body_dots_read(*dots, walk)) {
        unit_body_damaged("the dot walk");
        return true;
    }
    if (!unit_body_containers_read(*body, containers, joins)) {
        unit_body_damaged("the contour body");
        return true;
    }
    std::copy(walk, walk + UB_DOT_COUNT, unit_body_read.dots);
    unit_body_read.containers = std::move(containers);
    unit_body_read.joins = std::move(joins);
    // Set last, once all three parts are in place, because it makes later calls skip the read.
    unit_body_read.loaded = true;
    return em_error_occurred_f();
}

// Clears the flags only. The vectors keep their contents until the next good read replaces them,
// so ub_convert_parts_cntr_to_resource still finds the joins after a close.
void ub_unit_body_close() {
    unit_body_read.initialised = false;
    unit_body_read.loaded = false; // the next init reads the resources again
}

bool ub_unit_body_joint_geometry(ub_body_joint* joints) {
    if (!unit_body_read.initialised || !joints) return false;
    std::copy(ub_unit_body_joints, ub_unit_body_joints + UB_JOINT_COUNT, joints);
    for (int16_t j = 0; j < UB_JOINT_COUNT; ++j) joints[j].value = 0;
    return true;
}

// The caller provides room for 114 dots. There is no return value, so a call before init looks the
// same as a successful one and leaves dots unchanged.
void ub_unit_body_dot_geometry(ub_body_dot* dots) {
    if (unit_body_read.initialised && dots) std::copy(unit_body_read.dots, unit_body_read.dots + UB_DOT_COUNT, dots);
}

void ub_unit_body_cntr_geometry(ub_contour_container* containers) {
    if (!unit_body_read.initialised || !containers) return;
    for (int32_t c = 0; c < UB_CONTAINER_COUNT; ++c) {
        ub_contour_container& out = containers[c];
        // Copies the whole container, unused slots included, so whatever the caller's array held
        // before does not matter.
        out = unit_body_read.containers[static_cast<size_t>(c)];
        int32_t n = 0;
        for (int32_t k = 0; k < out.contour_count; ++k) {
            unit_body_contour_reorder(out.contours[k]);
            // The data read keeps the reordered form, as the next build would make it again.
            unit_body_read.containers[static_cast<size_t>(c)].contours[k] = out.contours[k];
            // The largest count is known only after every contour has been seen, hence the second
            // loop. Resampling changes the caller's copy alone; the stored contours keep their own
            // point counts.
            n = std::max<int32_t>(n, out.contours[k].point_count);
        }
        for (int32_t k = 0; k < out.contour_count; ++k) unit_body_contour_resample(out.contours[k], n);
    }
    // Runs after all containers are resampled, so a copied contour brings the point count of its
    // source container. Joins apply in list order, and a later one can copy what an earlier one
    // placed.
    for (const UnitBodyJoin& join : unit_body_read.joins) {
        ub_contour_container& to = containers[join.container];
        to.contours[join.slot] = containers[join.from_container].contours[join.from_slot];
        // The count is raised only when the slot lies past it. With 3 contours, a join into slot 5
        // makes the count 6 and leaves slots 3 and 4 as empty contours.
        if (join.slot >= to.contour_count) to.contour_count = static_cast<uint8_t>(join.slot + 1);
    }
}

UB_UNIT_BODY_JOINT_ANGLES_HNDL ub_unit_body_joint_angles_hndl_create_f(int16_t value) {
    auto block = mm_handle_create_clear_f(sizeof(UB_UNIT_BODY_JOINT_ANGLES_TYPE)).as<UB_UNIT_BODY_JOINT_ANGLES_TYPE>();
    // The value is written only if the block exists; a null handle goes back to the caller, who
    // must test it. The orientations are filled separately by
    // ub_unit_body_joint_angles_ptr_to_hndl_copy_e.
    if (block) (*block)->value = value;
    return block;
}

bool ub_unit_body_joint_angles_ptr_to_hndl_copy_e(const uq_quaternion* orientations,
                                                  UB_UNIT_BODY_JOINT_ANGLES_HNDL block) {
    // A null argument copies nothing and reports nothing, so the return value alone does not tell
    // that the copy was skipped.
    if (!orientations || !block) return em_error_occurred_f();
    int16_t state = 0;
    // The state is saved before locking and put back afterwards, so a block the caller had already
    // locked is still locked on return.
    mm_handle_state_get(block, &state);
    mm_handle_lock(block);
    // The size comes from the member, 44 orientations of 8 bytes or 352 in all, so orientations
    // must point to a full pose.
    std::memcpy((*block)->orientations, orientations, sizeof(UB_UNIT_BODY_JOINT_ANGLES_TYPE::orientations));
    mm_handle_state_set(block, state);
    return em_error_occurred_f();
}

// Reads 45 containers from the pointer without a null test. Contour and point counts are limited
// to the array sizes, which keeps reads in bounds and the output within what
// unit_body_containers_read accepts.
nlohmann::json ub_contour_body_resource_f(const ub_contour_container* containers, const ub_contour_join* joins,
                                          int32_t join_count) {
    nlohmann::json list = nlohmann::json::array();
    for (int32_t c = 0; c < UB_CONTAINER_COUNT; ++c) {
        const ub_contour_container& container = containers[c];
        nlohmann::json contours = nlohmann::json::array();
        for (int32_t k = 0; k < std::min<int32_t>(container.contour_count, UB_CONTOURS_PER_CONTAINER); ++k) {
            nlohmann::json points = nlohmann::json::array();
            const ub_contour& contour = container.contours[k];
            for (int32_t p = 0; p < std::clamp<int32_t>(contour.point_count, 0, UB_POINTS_PER_CONTOUR); ++p)
                points.push_back(unit_body_point_json(contour.points[p]));
            contours.push_back(std::move(points));
        }
        // Each pair starts with a string, so the JSON library builds an object from the list, with
        // the keys the reader looks up.
        list.push_back({{"joint", container.joint}, {"flag", container.flag}, {"contours", std::move(contours)}});
    }
    nlohmann::json join_list = nlohmann::json::array();
    for (int32_t i = 0; i < join_count; ++i)
        join_list.push_back(
            nlohmann::json::array({joins[i].container, joins[i].slot, joins[i].from_container, joins[i].from_slot}));
    return {{"name", UB_RESOURCE_NAME}, {"containers", std::move(list)}, {"joins", std::move(join_list)}};
}

// Writes joint, step, emit and position in the order unit_body_dots_read expects. That reader
// takes exactly 114 rows, so a smaller count gives JSON it refuses.
nlohmann::json ub_dot_walk_resource_f(const ub_body_dot* dots, int32_t count) {
    nlohmann::json walk = nlohmann::json::array();
    for (int32_t i = 0; i < count; ++i)
        walk.push_back(
            nlohmann::json::array({dots[i].joint, dots[i].step, dots[i].emit, unit_body_point_json(dots[i].position)}));
    return walk;
}

void ub_convert_parts_cntr_to_resource(const ub_contour_container* containers) {
    if (!containers) return;
    // The joins come from the last good read, not from the table passed in. A table built by
    // ub_unit_body_cntr_geometry already contains the joined contours, and they are written along
    // with the list.
    const nlohmann::json body = ub_contour_body_resource_f(containers, unit_body_read.joins.data(),
                                                           static_cast<int32_t>(unit_body_read.joins.size()));
    // A result other than 0 is taken as an error code and reported; the caller gets no return
    // value.
    if (const int16_t result = hr_resource_add(UB_RESOURCE_TYPE, UB_RESOURCE_ID, body)) em_error_report(result, 0);
}

void ub_unit_body_dump_joints() {}
void ub_unit_body_dump_parts_cntr() {}
