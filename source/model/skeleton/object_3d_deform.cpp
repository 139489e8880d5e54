/*
 * Splits a part's points into y bands, one per joint of a chain, and moves each band with its
 * joint's matrix. Setup comes first: the band builders collect point indices into lists, kept
 * either in a directory inside the part (unit points) or in a separate one (float points). The
 * range deformers then walk the lists and the joint entries side by side, compose each joint's
 * frame on a matrix stack and hand the listed points to a per-point transform. Both deformers
 * share the caller's matrix stack and advance the caller's entry and output pointers, so
 * successive ranges can be processed one after another.
 */
#include "skeleton/object_3d_deform.h"

#include <algorithm>
#include <vector>

#include "core/error_manager.h"
#include "quaternion/quaternion.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint.h"

namespace {

DT_DATA_HNDL deform_record_of(O3_OBJECT_3D_HNDL part) { return part.as<DT_DATA_HEADER_TYPE_STRUCT>(); }

// A band list when its elements are longs, else null.
DT_DATA_HNDL list_checked(DT_DATA_HNDL list) {
    // indices_of reads the elements as 32-bit integers, so a list of another kind or element size
    // is turned into null here and its band is skipped.
    return dt_data_kind_get_f(list) == ODF_DATA_KIND_DEFORM && dt_data_element_size_get_f(list) == 4 ? list
                                                                                                     : DT_DATA_HNDL();
}

const int32_t* indices_of(DT_DATA_HNDL list) {
    return reinterpret_cast<const int32_t*>(dt_data_element_index_ptr_get_f(list, 0));
}

// A new empty band list, or null.
DT_DATA_HNDL list_create() {
    return dt_data_create_without_template_f(ODF_DATA_KIND_DEFORM, ODF_DEFORM_FIXED_SIZE, 4, DT_ELEMENT_KIND_GENERIC);
}

ODF_OBJECT_3D_DEFORM_TYPE* list_fields(DT_DATA_HNDL list) { return *list.as<ODF_OBJECT_3D_DEFORM_TYPE>(); }

// Appends the indices of the points whose y lies in [low, high); the error state.
template <class Point, class Y>
bool band_fill_e(DT_DATA_HNDL list, const Point* points, int32_t count, Y low, Y high) {
    // Gathering first lets the list grow in one insertion instead of once per point. The half-open
    // test keeps neighbouring bands disjoint: with bands [0, 100) and [100, 200), a point at y 100
    // lands only in the second.
    std::vector<int32_t> band;
    for (int32_t i = 0; i < count; ++i)
        if (low <= points[i].y && points[i].y < high) band.push_back(i);
    return dt_data_elements_insert_e(list, band.data(), -1, static_cast<int32_t>(band.size()));
}

// The part's list for a cache entry: at the entry's position when the list there names the
// entry's joint, else the one with the joint's id.
DT_DATA_HNDL entry_list(O3_OBJECT_3D_HNDL part, const SKQ_JOINT_INFO_TYPE& entry) {
    // The stored position is only a shortcut. It is trusted when the list found there carries the
    // entry's id; otherwise the search by id decides, so a reordered directory still works.
    if (entry.transforms_index >= 0) {
        DT_DATA_HNDL at = odf_object_deform_hndl_get_f(part, entry.transforms_index);
        if (at && dt_data_id_get_f(at) == entry.id) return list_checked(at);
    }
    return list_checked(odf_object_deform_hndl_get_by_id_f(part, entry.id));
}

// Whether every index of the list names one of count points.
bool list_within(DT_DATA_HNDL list, int32_t count) {
    // An empty list passes. With a count of 0 any non-empty list fails, which keeps the deformer
    // from indexing missing points.
    const int32_t* indices = indices_of(list);
    const int32_t n = dt_data_element_count_get_f(list);
    return std::all_of(indices, indices + n, [count](int32_t i) { return i >= 0 && i < count; });
}

// The shared point count falls back to float points when there is no unit child, so it is capped
// by the record really sitting at the unit position. The element size check makes it valid to step
// through that record as UN_COORD3.
int32_t deform_unit_points_count(O3_OBJECT_3D_HNDL part) {
    DT_DATA_HNDL units = dt_data_element_hndl_get_f(deform_record_of(part), O3_POSITION_UNIT_POINTS);
    if (dt_data_element_size_get_f(units) != sizeof(UN_COORD3)) return 0;
    return std::min(o3_object_points_count_get_f(part), dt_data_element_count_get_f(units));
}

// Drops the given number of matrices, stopping at level 0; zero or negative levels leave the stack
// alone.
void stack_lower(int16_t levels) {
    if (levels > 0) um_top_of_stack_set(static_cast<int16_t>(std::max(0, um_top_of_stack_get_f() - levels)));
}

} // namespace

odf_list_directory_hndl_type odf_object_deform_directory_get_f(O3_OBJECT_3D_HNDL part) {
    return dt_data_field_hndl_get_f(deform_record_of(part), ODF_DATA_KIND_DIRECTORY);
}

odf_list_directory_hndl_type odf_object_deform_directory_get_or_create_f(O3_OBJECT_3D_HNDL part) {
    if (DT_DATA_HNDL directory = odf_object_deform_directory_get_f(part)) return directory;
    if (!part) return nullptr;
    // Position -1 appends, so the seven children reached by fixed position keep their places.
    return dt_data_element_add_without_template_f(deform_record_of(part), -1, ODF_DATA_KIND_DIRECTORY,
                                                  DT_DATA_HEADER_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL);
}

int32_t odf_object_deform_joint_count_get_f(O3_OBJECT_3D_HNDL part) {
    return dt_data_element_count_get_f(odf_object_deform_directory_get_f(part));
}

odf_deform_hndl_type odf_object_deform_hndl_get_f(O3_OBJECT_3D_HNDL part, int32_t n) {
    return dt_data_element_hndl_get_f(odf_object_deform_directory_get_f(part), n);
}

odf_deform_hndl_type odf_object_deform_hndl_get_by_id_f(O3_OBJECT_3D_HNDL part, int32_t id) {
    return dt_data_element_hndl_find_f(odf_object_deform_directory_get_f(part), ODF_DATA_KIND_DEFORM, id);
}

odf_deform_hndl_type odf_object_deform_index_list_build_f(O3_OBJECT_3D_HNDL part, const UN_COORD3* a,
                                                          const UN_COORD3* b) {
    if (!part) return nullptr;
    // The result of band_fill_e is not looked at below; comparing the error count with this
    // snapshot is what reveals a failed fill.
    const int16_t before = em_error_count_get_f();
    DT_DATA_HNDL list = list_create();
    if (!list) return nullptr;
    // The corners are ordered by y alone. Equal y values give an empty band, since the upper limit
    // is excluded.
    const UN_COORD3& low = b->y < a->y ? *b : *a;
    const UN_COORD3& high = b->y < a->y ? *a : *b;
    auto unit_end = [](int16_t y) { return y == 16384 || y == -16384; };
    ODF_OBJECT_3D_DEFORM_TYPE* fields = list_fields(list);
    // An end of the unit range (16384 is 1.0 in 2.14) is not kept as offset_1: a band from -16384
    // to 3000 stores the corner at 3000 instead.
    fields->offset_1 = unit_end(low.y) ? high : low;
    fields->offset_2 = unit_end(b->y) ? low : high;
    band_fill_e(list, o3_object_unit_points_get_f(part), deform_unit_points_count(part), low.y, high.y);
    // Remembered so that a failure removes only a directory made by this call and never one that
    // already held other joints' lists.
    const bool existed = odf_object_deform_directory_get_f(part) != nullptr;
    DT_DATA_HNDL directory =
        em_error_count_get_f() == before ? odf_object_deform_directory_get_or_create_f(part) : DT_DATA_HNDL();
    // Until the insertion succeeds the list belongs to this function, so the failure path must
    // dispose of it. A missing directory, which also stands for a failed fill, takes the same
    // path.
    if (!directory || dt_data_element_hndl_insert_e(directory, list, -1)) {
        if (directory && !existed) dt_data_element_data_hndl_delete(deform_record_of(part), directory);
        dt_data_dispose(list);
        return nullptr;
    }
    dt_data_id_set(directory, ODF_DIRECTORY_ID_UNITS);
    return list;
}

odf_deform_hndl_type odf_object_deform_index_list_build_float_f(const coord3* points, int32_t count, const coord3* a,
                                                                const coord3* b) {
    DT_DATA_HNDL list = list_create();
    if (!list) return nullptr;
    const float low = std::min(a->y, b->y), high = b->y < a->y ? a->y : b->y;
    // A negative count is treated as no points and yields an empty list.
    band_fill_e(list, points, std::max(count, 0), low, high);
    return list;
}

odf_list_directory_float_hndl_type odf_draw_transform_setup_float_f(SK_SKELETON_HNDL skeleton,
                                                                    const SKQ_JOINT_INFO_TYPE* joint_info,
                                                                    const coord3* points, int32_t count, float scale) {
    if (!joint_info) return nullptr;
    DT_DATA_HNDL directory = dt_data_directory_create_f(ODF_DATA_KIND_DIRECTORY_FLOAT);
    if (!directory) return nullptr;
    const int16_t base = joint_info->surfaces_base_joint_id;
    // For axis codes of 3 and above the chain runs towards negative coordinates, so both outer
    // limits change sign. The band builder sorts its two y values, so either direction works: with
    // scale 100 and a next joint at -30, the base band is [-30, 100).
    const float far = skj_joint_axis_get_f(skeleton, base) < 3 ? scale : -scale;
    // Members follow the first entry in the skeleton's cache; nothing past the cache is read.
    const SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_f(skeleton);
    // The addresses are compared as integers because joint_info may point outside the cache, in
    // which case the range is taken to have no members.
    const auto first = reinterpret_cast<uintptr_t>(skq_joint_info_array_get_f(cache));
    const auto at = reinterpret_cast<uintptr_t>(joint_info);
    const uintptr_t entries = static_cast<uintptr_t>(std::max(dt_data_element_count_get_f(cache), 0));
    // Counts the entries after the first one up to the cache's end: 10 entries with joint_info at
    // index 6 give 10 - 1 - 6 = 3.
    int32_t members = first && at >= first && at < first + entries * sizeof(SKQ_JOINT_INFO_TYPE)
                          ? static_cast<int32_t>(entries - 1 - (at - first) / sizeof(SKQ_JOINT_INFO_TYPE))
                          : 0;
    // Lowering members also ends the loop. With base ids 5, 5, 5, 7 it stops at k = 3 with 2
    // members, giving three bands.
    for (int32_t k = 1; k <= members; ++k)
        if (joint_info[k].surfaces_base_joint_id != base) members = k - 1;
    // Each joint's band runs from its place to the next joint's: the base's from below the
    // part, the last joint's to beyond it.
    coord3 from{-far, -far, -far}, place{0, 0, 0};
    // The error state is tested before each band, so after an error the directory comes back with
    // fewer lists, possibly none.
    for (int32_t k = 0; k <= members && !em_error_occurred_f(); ++k) {
        coord3 to{far, far, far};
        if (k < members) {
            const UN_COORD3& u = joint_info[k + 1].unit_offset;
            // Unit offsets are relative to the preceding joint, so they are summed to get a place
            // in the part. With scale 100, an offset of 8192 adds 50.
            place = {place.x + u.x / 16384.0f * scale, place.y + u.y / 16384.0f * scale,
                     place.z + u.z / 16384.0f * scale};
            to = place;
        }
        DT_DATA_HNDL list = odf_object_deform_index_list_build_float_f(points, count, &from, &to);
        // A successful insertion hands the list to the directory; a failed one leaves it here to
        // be disposed of.
        if (list && dt_data_element_hndl_insert_e(directory, list, -1)) dt_data_dispose(list);
        // The next band starts exactly where this one ended, so no gap opens between them.
        from = to;
    }
    return directory;
}

// Indices are not checked here, and output is written at the point's own index, so it must have
// room for the highest one listed.
void odf_deform_points_deform(const UN_COORD3* unit_points, const int32_t* indices, int32_t count,
                              gm_3d_point_type* output, const UN_COORD3* offset, const int16_t m[4][4]) {
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = indices[k];
        // The difference wraps to 16 bits, which bounds each product below to 2^30 in size.
        // Shifting every product before adding keeps the sum within 32 bits; three unshifted
        // products could overflow. The translation row is already in output units and is added
        // unshifted.
        const int32_t x = static_cast<int16_t>(unit_points[i].x - offset->x);
        const int32_t y = static_cast<int16_t>(unit_points[i].y - offset->y);
        const int32_t z = static_cast<int16_t>(unit_points[i].z - offset->z);
        output[i].x = ((x * m[0][0]) >> 14) + ((y * m[1][0]) >> 14) + ((z * m[2][0]) >> 14) + m[3][0];
        output[i].y = ((x * m[0][1]) >> 14) + ((y * m[1][1]) >> 14) + ((z * m[2][1]) >> 14) + m[3][1];
        output[i].z = ((x * m[0][2]) >> 14) + ((y * m[1][2]) >> 14) + ((z * m[2][2]) >> 14) + m[3][2];
    }
}

void odf_deform_points_deform_float(const coord3* points, const int32_t* indices, int32_t count, coord3* output,
                                    const coord3* offset, const matrix m) {
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = indices[k];
        const float x = points[i].x - offset->x, y = points[i].y - offset->y, z = points[i].z - offset->z;
        output[i] = {x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
                     x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
                     x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]};
    }
}

int32_t odf_object_deform_range_deform_f(O3_OBJECT_3D_HNDL part, const SKQ_JOINT_INFO_TYPE** joint_info,
                                         gm_3d_point_type** output, const uq_quaternion* values) {
    const int32_t lists = odf_object_deform_joint_count_get_f(part);
    // Leaves before the stack or the caller's pointers are touched.
    if (lists <= 0 || !joint_info || !*joint_info || !output || !*output || !values) return 0;
    const UN_COORD3* points = o3_object_unit_points_get_f(part);
    const int32_t count = deform_unit_points_count(part);
    const SKQ_JOINT_INFO_TYPE* entry = *joint_info;
    gm_3d_point_type* out = *output;
    static constexpr UN_COORD3 origin{0, 0, 0};
    UN_COORD3 o{0, 0, 0};
    int32_t written = 0;
    int16_t m[4][4];
    for (int32_t k = 0; k < lists; ++k, ++entry) {
        // The push must come before the translation so that a later pop brings back the parent's
        // frame. Translating before turning makes the joint rotate about its own place.
        if (entry->push) um_push();
        um_translate(entry->unit_offset.x, entry->unit_offset.y, entry->unit_offset.z);
        // Pose values are looked up by joint id, not by position in the chain.
        uq_multmatrix(&values[entry->id]);
        um_get(m);
        // Runs before any band is written, so the banded points simply overwrite these results.
        if (k == 0) {
            // Points of no band (beyond the outer bands) stay with the first joint.
            for (int32_t i = 0; i < count; ++i) odf_deform_points_deform(points, &i, 1, out, &origin, m);
        } else {
            // Sums the rest offsets of the members: 1000 then 2000 puts the second at 3000. The
            // first entry's own offset is left out because the part's points are relative to that
            // joint.
            o = {static_cast<int16_t>(o.x + entry->unit_offset.x), static_cast<int16_t>(o.y + entry->unit_offset.y),
                 static_cast<int16_t>(o.z + entry->unit_offset.z)};
        }
        DT_DATA_HNDL list = entry_list(part, *entry);
        // A list naming points the part does not have (a damaged file) moves nothing.
        if (list && list_within(list, count)) {
            const int32_t n = dt_data_element_count_get_f(list);
            odf_deform_points_deform(points, indices_of(list), n, out, &o, m);
            written += n;
        }
        // Comes after the points are moved, since they need the matrix that this may drop.
        stack_lower(entry->pop_count);
    }
    *joint_info = entry;
    *output = out + count;
    // Counts banded points only; those placed solely by the first joint's pass are not included,
    // although *output moves past them too.
    return written;
}

int32_t odf_object_deform_range_deform_float_f(odf_list_directory_float_hndl_type directory, const coord3* points,
                                               const SKQ_JOINT_INFO_TYPE** joint_info, coord3** output,
                                               const uq_quaternion* values, float scale) {
    const int32_t lists = dt_data_element_count_get_f(directory);
    if (lists <= 0 || !joint_info || !*joint_info || !output || !*output) return 0;
    const SKQ_JOINT_INFO_TYPE* entries = *joint_info;
    coord3 o{0, 0, 0};
    int32_t written = 0, pops = 0;
    matrix m;
    for (int32_t i = 0; i < lists; ++i) {
        const SKQ_JOINT_INFO_TYPE& e = entries[i];
        // The base joint's frame is the caller's; each member's is applied here.
        if (i > 0) {
            if (e.push) mx_push();
            const coord3 t{e.unit_offset.x / 16384.0f * scale, e.unit_offset.y / 16384.0f * scale,
                           e.unit_offset.z / 16384.0f * scale};
            mx_translate(t.x, t.y, t.z);
            // The float stack is turned by a float quaternion, so the unit pose value is converted
            // first.
            if (values) {
                quaternion q;
                uq_convert_unit_to_float(&q, &values[e.id]);
                qt_multmatrix(&q);
            }
            o = {o.x + t.x, o.y + t.y, o.z + t.z};
        }
        // Pops are only added up here and applied after the loop. Counting them before the skip
        // below keeps the stack level right even when a list is unusable.
        pops += e.pop_count;
        mx_get(m);
        DT_DATA_HNDL list = list_checked(dt_data_element_hndl_get_f(directory, i));
        // The joint's frame and rest place have already been applied, so skipping its points does
        // not disturb the joints after it.
        if (!list) continue;
        const int32_t n = dt_data_element_count_get_f(list);
        odf_deform_points_deform_float(points, indices_of(list), n, *output, &o, m);
        written += n;
    }
    // Applies the range's pops in one step, including the base entry's, and stops at level 0.
    if (pops > 0) mx_top_of_stack_set(static_cast<int16_t>(std::max(0, mx_top_of_stack_get_f() - pops)));
    *joint_info = entries + lists;
    *output += written;
    return written;
}
