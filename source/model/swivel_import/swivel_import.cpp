/*
 * Turns a model file whose objects are stored as resources into a list of skeletons, one per
 * top-level object, with the objects below it as joints. Control runs from the registered import
 * function to the file reader, which loads the resources, checks the hierarchy, makes the joints,
 * links them and fills in their values. Tables indexed by object id carry results from one pass to
 * the next, so the passes must keep their order. The readers answer false for damaged data, while
 * failures of library calls are found through the error stack. An error pending at the end
 * discards the whole list.
 */
#include "swivel_import/swivel_import.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/status.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "external_code_interface/filter_registry.h"
#include "host/files/files.h"
#include "host/memory/memory.h"
#include "quaternion/quaternion.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/object_3d.h"
#include "file/file_paths.h"

namespace {

constexpr int16_t kTopLevel = 2;  // the parent id of a top-level object
constexpr int16_t kNotObject = 1; // neither 1 nor 2 is an object below the top
constexpr int32_t kIdLimit = 1024;
constexpr int16_t kNoJoint = -1;
// Marks an id with no object in the file. It is negative, so it cannot be mistaken for a usable id
// when a parent chain is followed.
constexpr int16_t kEmpty = -128;

// Offsets of the object record.
constexpr size_t kVersion = 4, kName = 10, kNameLength = 22, kColour = 36, kPosition = 704, kOrigin = 716;
constexpr size_t kSinCosY = 824, kSinCosX = 832, kSinCosZ = 840, kScale = 894, kParent = 898;
constexpr size_t kPathStartFlags = 1002, kPathEndFlags = 1003, kForm = 1006, kGeometry = 1008;
// hierarchy_read turns down any record shorter than this, which is why reads at the fixed offsets
// above need no check of their own. Only data from kGeometry on has to be tested with fits.
constexpr size_t kRecordMinimum = kGeometry;
// Records below this version store a scale of 1 as 1024, the others as 65536.
constexpr int16_t kOldScaleVersion = 132;
enum : int16_t { kFormPolygonsWithNormals = 126, kFormPolygons = 127, kFormPath = 128, kFormMesh = 129 };

constexpr float kLengthUnit = 1.0f / 73728.0f;
// A quarter of kLengthUnit, and kProfileUnit / 512: a cross-section value of 512 times a profile
// value of 576 gives exactly 1.
constexpr float kSectionUnit = 1.0f / 294912.0f;
constexpr float kProfileUnit = 1.0f / 576.0f;
constexpr float kDegreesPerRadian = 57.29577951308232f;

// Numbers in the file have the high byte first. They are put together byte by byte, so neither the
// host's byte order nor the alignment of the offset matters.
int16_t s16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
int32_t s32(const uint8_t* p) {
    // The bytes are widened to unsigned before shifting, as a top byte of 128 or more would not
    // fit a signed int shifted by 24.
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

// One object resource, every read checked against its end.
struct Record {
    // Only a reference: the resource list must outlive the record.
    const std::vector<uint8_t>& bytes;
    // The offset is compared first so that the subtraction cannot wrap. With 1010 bytes, offset
    // 1008 and length 2 fit, while length 4 fails as only 2 are left.
    bool fits(uint64_t offset, uint64_t length) const {
        return offset <= bytes.size() && length <= bytes.size() - offset;
    }
    // This and long_at do not test the range themselves; the caller must have called fits or rely
    // on the minimum record size.
    int16_t short_at(size_t offset) const { return s16(bytes.data() + offset); }
    int32_t long_at(size_t offset) const { return s32(bytes.data() + offset); }
    // A vertex (a, b, c) as a point: x = -c, y = -b, z = -a.
    coord3 vertex_at(size_t offset, const coord3& origin) const {
        // The origin is added in file units, before scaling, and must already be in swapped order:
        // its x holds the file's third component.
        return {-(float(long_at(offset + 8)) + origin.x) * kLengthUnit,
                -(float(long_at(offset + 4)) + origin.y) * kLengthUnit,
                -(float(long_at(offset)) + origin.z) * kLengthUnit};
    }
};

// One import's working tables.
struct Tables {
    std::array<int16_t, kIdLimit> skeleton_of{}; // index into the list, -1 none
    std::array<int16_t, kIdLimit> parent_of{};
    std::array<int16_t, kIdLimit> joint_of{};
    std::vector<int16_t> id_of; // per resource index (0-based), kEmpty for none
};

void damaged_report(const FM_FILE_IDENTIFIER_TYPE* file) {
    char name[256];
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    em_error_report_with_indexed_string(SW_TEXT_DAMAGED, SW_STRING_LIST, name);
}

// Polygons (form 127), each vertex list followed by as many normals when `normals` (form 126);
// false for a damaged record.
bool read_poly_form_object(const Record& r, O3_OBJECT_3D_HNDL part, bool normals = false) {
    // The first loop only measures: it notes where each vertex list starts and how long it is, so
    // a damaged record is found before the part is changed.
    std::vector<size_t> starts;
    std::vector<int16_t> counts;
    int32_t total = 0;
    size_t at = kGeometry;
    while (at != r.bytes.size()) {
        if (!r.fits(at, 2)) return false;
        const int16_t n = r.short_at(at);
        // A zero count ends the lists early; reaching the exact end of the record does so too.
        if (n == 0) break;
        if (n < 0) return false;
        // A vertex or a normal is three 4-byte numbers. A triangle thus takes 36 bytes after its
        // count, or 72 with normals.
        const uint64_t size = uint64_t(n) * 12 * (normals ? 2 : 1);
        if (!r.fits(at + 2, size)) return false;
        starts.push_back(at + 2);
        counts.push_back(n);
        at += 2 + size;
    }
    const coord3 origin{float(r.long_at(kOrigin + 8)), float(r.long_at(kOrigin + 4)), float(r.long_at(kOrigin))};
    for (size_t p = 0; p < counts.size(); ++p) {
        // The second argument is the polygon's first point in the shared point array: counts of 3
        // and 4 give starts 0 and 3 and 7 points in total. Returning true on failure keeps a
        // library error from being taken for damage.
        if (o3_object_geom_add_e(part, total, O3_GEOM_KIND_POLYGON)) return true;
        total += counts[p];
    }
    if (total == 0 || o3_object_points_count_set_e(part, total)) return true;
    coord3* points = o3_object_points_get_f(part);
    // The points go in the same order as the polygons were added, which the start indexes depend
    // on. Normals are stepped over and not kept, since starts holds only the vertex lists.
    for (size_t p = 0; p < counts.size(); ++p)
        for (int16_t v = 0; v < counts[p]; ++v) *points++ = r.vertex_at(starts[p] + size_t(v) * 12, origin);
    return true;
}

bool read_polynormal_form_object(const Record& r, O3_OBJECT_3D_HNDL part) {
    return read_poly_form_object(r, part, true);
}

// A mesh of rows x columns points (form 129); false for a damaged record.
bool read_poly_mesh_object(const Record& r, O3_OBJECT_3D_HNDL part) {
    if (!r.fits(kGeometry, 8)) return false;
    const int64_t rows = r.long_at(kGeometry), columns = r.long_at(kGeometry + 4);
    // The product is taken in 64 bits, because two 32-bit factors can exceed 32 bits.
    const int64_t count = rows * columns;
    // A mesh without points is not damage; the part simply stays empty.
    if (count <= 0) return true;
    // The limit on count matters as well as the fit, since the point count is handed on as a
    // 32-bit number.
    if (!r.fits(kGeometry + 8, uint64_t(count) * 12) || count > INT32_MAX) return false;
    if (o3_object_geom_add_e(part, 0, O3_GEOM_KIND_MESH)) return true;
    GEOM_INFO_TYPE info{};
    info.mesh_info.nu = static_cast<int32_t>(rows);
    info.mesh_info.nv = static_cast<int32_t>(columns);
    o3_object_geom_info_set(part, 0, &info);
    if (o3_object_points_count_set_e(part, static_cast<int32_t>(count))) return true;
    coord3* points = o3_object_points_get_f(part);
    // Mesh points get no origin added, unlike those of polygons and path forms.
    for (int64_t i = 0; i < count; ++i) points[i] = r.vertex_at(kGeometry + 8 + size_t(i) * 12, {0, 0, 0});
    return true;
}

// A path form (128): profile steps by cross-section elements; false for a damaged record.
bool read_path_form_object(const Record& r, O3_OBJECT_3D_HNDL part) {
    if (!r.fits(kGeometry, 4)) return false;
    // The header's second short is a length in bytes, and each element is two shorts, hence the
    // division by 4.
    const int32_t a = r.short_at(kGeometry + 2) / 4;
    if (a < 0) return false;
    // The profile is four lists of a elements, each list behind a 4-byte header, followed by the
    // cross-section's own header. With a = 10 the elements start at 1012, 1056, 1100 and 1144 and
    // the section header is at 1184. Only the first list's length is read; the other three are
    // taken to be as long.
    const size_t e_header = kGeometry + 16 + 16 * size_t(a);
    if (!r.fits(kGeometry + 4, 16 * uint64_t(a)) || !r.fits(e_header, 4)) return false;
    const int32_t b = r.short_at(e_header + 2) / 4;
    if (b < 0 || !r.fits(e_header + 4, 4 * uint64_t(b))) return false;
    const int32_t skip = (r.bytes[kPathStartFlags] & 0x04) ? 1 : 0;
    // The flags drop the first and the last profile step. With a = 10 and both set, 8 steps are
    // used, elements 1 to 8.
    const int32_t used = a - skip - ((r.bytes[kPathEndFlags] & 0x08) ? 1 : 0);
    // Nothing left to build is not damage: the part stays without points.
    if (used < 1 || b < 1) return true;
    if (o3_object_geom_add_e(part, 0, O3_GEOM_KIND_MESH)) return true;
    GEOM_INFO_TYPE info{};
    info.mesh_info.nu = used;
    info.mesh_info.nv = b;
    o3_object_geom_info_set(part, 0, &info);
    if (o3_object_points_count_set_e(part, used * b)) return true;
    // Element k of list L: two shorts (first, second).
    const size_t list[4] = {kGeometry + 4, kGeometry + 8 + 4 * size_t(a), kGeometry + 12 + 8 * size_t(a),
                            kGeometry + 16 + 12 * size_t(a)};
    const auto first = [&](int l, int32_t k) { return r.short_at(list[l] + 4 * size_t(k)); };
    const auto second = [&](int l, int32_t k) { return r.short_at(list[l] + 4 * size_t(k) + 2); };
    const float ox = float(r.long_at(kOrigin + 8)) * kLengthUnit, oy = float(r.long_at(kOrigin + 4)) * kLengthUnit,
                oz = float(r.long_at(kOrigin)) * kLengthUnit;
    coord3* points = o3_object_points_get_f(part);
    for (int32_t step = 0; step < used; ++step) {
        const int32_t i = step + skip;
        const int16_t firsts[4] = {first(0, i), first(1, i), first(2, i), first(3, i)};
        // The four lists can disagree on the centre depth of a step, so one value is chosen from
        // their first shorts.
        const float c = float(FindCenterZ(firsts, 1)) * kProfileUnit;
        for (int32_t j = 0; j < b; ++j) {
            const int16_t e_first = r.short_at(e_header + 4 + 4 * size_t(j));
            const int16_t e_second = r.short_at(e_header + 4 + 4 * size_t(j) + 2);
            const int l_x = e_first < 0 ? 3 : 2;
            const float x_sign = e_first < 0 ? -1.0f : 1.0f;
            // The sign of the section value only picks the list; its size scales that list's
            // second short. For example, -256 with a second short of 576 gives 256 * 576 / 294912
            // = 0.5.
            float x = float(e_first) * x_sign * float(second(l_x, i)) * kSectionUnit;
            const coord3 u{float(second(l_x, i)) * kProfileUnit, 0, float(first(l_x, i)) * kProfileUnit};
            const int l_y = e_second < 0 ? 1 : 0;
            const float y_sign = e_second < 0 ? 1.0f : -1.0f;
            // Same scheme with lists 0 and 1, but the product is negated, which matches the sign
            // of v.y below.
            float y = float(e_second) * y_sign * float(second(l_y, i)) * kSectionUnit;
            const coord3 v{0, -float(second(l_y, i)) * kProfileUnit, float(first(l_y, i)) * kProfileUnit};
            float z = c;
            // Depth is blended linearly from the centre c towards the depths of the two chosen
            // profile points. x / u.x is the section value's size over 512: with 256, c = 1, u.z =
            // 3 and v.z = 1, the result is 2. The test prevents a division by zero; the depth is
            // then just c.
            if (u.x != 0 && v.y != 0) z = x * (u.z - c) / u.x + c + y * (v.z - c) / v.y;
            x += ox;
            y += oy;
            z += oz;
            *points++ = {-x, y, z};
        }
    }
    return true;
}

// The joint's part object from the object's geometry; false for a damaged record.
bool read_object(SK_SKELETON_HNDL skeleton, int16_t joint, const Record& r) {
    O3_OBJECT_3D_HNDL part = o3_object_create_f();
    if (!part) return true;
    // The part is hung on the joint before it is filled, so an unknown form leaves a joint with an
    // empty part rather than a failure.
    if (skj_joint_object_3d_set_e(skeleton, joint, part)) return true;
    switch (r.short_at(kForm)) {
    case kFormPolygonsWithNormals: return read_polynormal_form_object(r, part);
    case kFormPolygons: return read_poly_form_object(r, part);
    case kFormMesh: return read_poly_mesh_object(r, part);
    case kFormPath: return read_path_form_object(r, part);
    default: return true;
    }
}

float angle_of(const Record& r, size_t offset) {
    // The offset points at the sine, with the cosine 4 bytes after it. Using both gives the full
    // circle: sine 65536 and cosine 0 yield 90 degrees, sine 0 and cosine -65536 yield 180.
    return std::atan2(float(r.long_at(offset)) / 65536.0f, float(r.long_at(offset + 4)) / 65536.0f) * kDegreesPerRadian;
}

// Pass 3 for one object; false for a damaged record.
bool values_read(SK_SKELETON_HNDL skeleton, int16_t joint, const Record& r, bool geometry) {
    char name[kNameLength + 1] = {};
    // The name may fill all 22 bytes without a closing zero; the extra zeroed byte of the buffer
    // ends it then. Trailing blanks are cut next.
    for (size_t k = 0; k < kNameLength && r.bytes[kName + k]; ++k) name[k] = static_cast<char>(r.bytes[kName + k]);
    for (size_t n = std::strlen(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = 0;
    stw_status_action_object_name_set_e(name);
    skj_joint_name_set_e(skeleton, joint, name);
    // Positions get the same swapped and negated axes as vertices, so offsets and points share one
    // space.
    const coord3 offset{-float(r.long_at(kPosition + 8)) * kLengthUnit, -float(r.long_at(kPosition + 4)) * kLengthUnit,
                        -float(r.long_at(kPosition)) * kLengthUnit};
    skj_joint_offset_set_e(skeleton, joint, &offset);
    const coord3 angles{angle_of(r, kSinCosX), -angle_of(r, kSinCosY), angle_of(r, kSinCosZ)};
    quaternion rotation{};
    angles_yxz_to_qt(&rotation, &angles);
    qt_normalize(&rotation);
    uq_quaternion rest{};
    uq_convert_float_to_unit(&rest, &rotation);
    skj_joint_orientation_default_set_e(skeleton, joint, &rest);
    int16_t colour[4];
    for (int k = 0; k < 4; ++k) colour[k] = r.short_at(kColour + 2 * size_t(k));
    skj_skeleton_joint_data_set_e(skeleton, joint, SKJ_DATA_KIND_COLOR, sizeof colour, colour);
    if (geometry && !read_object(skeleton, joint, r)) return false;
    if (em_error_occurred_f()) return true;
    // Version 131 with 2048 and version 132 with 131072 both give 2. The scale is only stored
    // here; sw_skeleton_scale applies it once the whole hierarchy is linked.
    const float scale = float(r.long_at(kScale)) / (r.short_at(kVersion) < kOldScaleVersion ? 1024.0f : 65536.0f);
    const float scales[3] = {scale, scale, scale};
    skj_skeleton_joint_data_set_e(skeleton, joint, SKJ_DATA_KIND_OBJECT_SCALE, sizeof scales, scales);
    return true;
}

// The scale pass: the accumulated scale of the ancestors, pushed around each branch.
boolean sw_skeleton_scale(int16_t phase, SK_SKELETON_HNDL skeleton, int16_t joint, void* data) {
    auto& stack = *static_cast<std::vector<float>*>(data);
    if (phase == SK_PHASE_PUSH) {
        stack.push_back(stack.back());
        return false;
    }
    if (phase == SK_PHASE_POP) {
        // The bottom entry is kept, so back() has something to read.
        if (stack.size() > 1) stack.pop_back();
        return false;
    }
    float own[3] = {1, 1, 1};
    skj_skeleton_joint_data_get_f(skeleton, joint, SKJ_DATA_KIND_OBJECT_SCALE, own, sizeof own);
    coord3 offset{};
    skj_joint_offset_get_e(skeleton, joint, &offset);
    // The offset is scaled by the ancestors only, before the joint's own scale joins in; the
    // points below take both. With an ancestor scale of 2 and an own scale of 0.5, an offset of 3
    // becomes 6 and the points keep their size.
    offset = {offset.x * stack.back(), offset.y * stack.back(), offset.z * stack.back()};
    skj_joint_offset_set_e(skeleton, joint, &offset);
    stack.back() *= own[0];
    if (O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint)) {
        const int32_t count = o3_object_points_count_get_f(part);
        if (count > 0) {
            coord3* points = o3_object_points_get_f(part);
            for (int32_t k = 0; k < count; ++k)
                points[k] = {points[k].x * stack.back(), points[k].y * stack.back(), points[k].z * stack.back()};
            // The points have moved, so the bounds must be computed anew.
            o3_object_float_bounds_calc(part);
        }
    }
    return false;
}

// Pass 1 and 2 checks and links: false for a damaged file (ids, parents, cycles).
bool hierarchy_read(const std::vector<HF_RESOURCE>& resources, Tables& t) {
    // Keeps the file below 1024 objects, so list positions and joint numbers fit the 16-bit
    // tables.
    if (resources.size() >= size_t(kIdLimit)) return false;
    t.skeleton_of.fill(-1);
    t.parent_of.fill(kEmpty);
    t.joint_of.fill(kNoJoint);
    t.id_of.assign(resources.size(), kEmpty);
    for (size_t i = 0; i < resources.size(); ++i) {
        const int16_t id = resources[i].id;
        // Rejects ids outside the tables, an id used twice and records too short for the fixed
        // offsets.
        if (id < 0 || id >= kIdLimit || t.parent_of[size_t(id)] != kEmpty || resources[i].data.size() < kRecordMinimum)
            return false;
        t.id_of[i] = id;
        t.parent_of[size_t(id)] = s16(resources[i].data.data() + kParent);
    }
    // Needs a second loop, as a child may come before its parent in the file and every parent must
    // be entered before chains are followed.
    for (size_t i = 0; i < resources.size(); ++i) {
        int16_t parent = t.parent_of[size_t(t.id_of[i])];
        if (parent == kTopLevel) continue;
        // The chain must reach the top through objects of the file within as many steps as there
        // are objects.
        for (size_t steps = 0; parent != kTopLevel; ++steps) {
            // The step count catches cycles: if 5 and 6 are each other's parent in a file of two
            // objects, the walk is given up at step 3.
            if (parent < 0 || parent >= kIdLimit || t.parent_of[size_t(parent)] == kEmpty || steps > resources.size())
                return false;
            parent = t.parent_of[size_t(parent)];
        }
    }
    return true;
}

// The object's top-level ancestor.
int16_t top_of(const Tables& t, int16_t id) {
    while (t.parent_of[size_t(id)] != kTopLevel) id = t.parent_of[size_t(id)];
    return id;
}

// Passes 1 to 3 over the resources into the list; false for a damaged file.
bool objects_read(const std::vector<HF_RESOURCE>& resources, Tables& t, DT_DATA_HNDL list, bool geometry) {
    if (!hierarchy_read(resources, t)) return false;
    const int32_t n = static_cast<int32_t>(resources.size());
    stw_status_range_change_e(1, n);
    stw_status_action_name_set_e("Reading:");
    // The roots are made first, so that a lower object finds its skeleton even when it precedes
    // its top-level ancestor in the file.
    for (int32_t i = 0; i < n && !em_error_occurred_f(); ++i) {
        const int16_t id = t.id_of[size_t(i)];
        if (t.parent_of[size_t(id)] != kTopLevel) continue;
        SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
        if (!skeleton) break;
        sk_skeleton_hndl_edit_begin_f(skeleton);
        const int16_t root = skj_joint_create_f(skeleton);
        const int32_t index = i - 1; // the resource index, from 1, less 2
        if (root < 0 || sk_skeleton_list_add_e(list, skeleton)) {
            // The list did not take the skeleton, so it has to be disposed of here.
            dt_data_dispose(skeleton);
            break;
        }
        sk_skeleton_root_joint_set(skeleton, root);
        skj_skeleton_joint_data_set_e(skeleton, root, SKJ_DATA_KIND_OBJECT_INDEX, sizeof index, &index);
        t.skeleton_of[size_t(id)] = static_cast<int16_t>(sk_skeleton_list_skeleton_count_get_f(list) - 1);
        t.joint_of[size_t(id)] = root;
    }
    for (int32_t i = 0; i < n && !em_error_occurred_f(); ++i) {
        const int16_t id = t.id_of[size_t(i)];
        if (id == kNotObject || id == kTopLevel || t.parent_of[size_t(id)] == kTopLevel) continue;
        // top_of ends because hierarchy_read has shown that each chain reaches the top.
        const int16_t owner = t.skeleton_of[size_t(top_of(t, id))];
        SK_SKELETON_HNDL skeleton = sk_skeleton_list_skeleton_get_f(list, owner);
        const int16_t joint = skj_joint_create_f(skeleton);
        if (joint < 0) break;
        const int32_t index = i - 1;
        skj_skeleton_joint_data_set_e(skeleton, joint, SKJ_DATA_KIND_OBJECT_INDEX, sizeof index, &index);
        t.skeleton_of[size_t(id)] = owner;
        t.joint_of[size_t(id)] = joint;
    }
    // Children are linked last first, as a parent takes each new child at the head of its list:
    // siblings end in resource order.
    for (int32_t i = n - 1; i >= 0 && !em_error_occurred_f(); --i) {
        const int16_t id = t.id_of[size_t(i)];
        const int16_t parent = t.parent_of[size_t(id)];
        if (id == kNotObject || id == kTopLevel || parent == kTopLevel) continue;
        // A parent of id 1 or 2 below the top has no joint to hang from.
        const int16_t parent_joint = t.joint_of[size_t(parent)];
        if (parent_joint == kNoJoint) return false;
        skj_joint_parent_set_e(sk_skeleton_list_skeleton_get_f(list, t.skeleton_of[size_t(id)]), t.joint_of[size_t(id)],
                               parent_joint);
    }
    // Values come last, since each object needs its skeleton and joint from the earlier passes.
    for (int32_t i = 0; i < n && !em_error_occurred_f(); ++i) {
        const int16_t id = t.id_of[size_t(i)];
        if (id == kNotObject || id == kTopLevel) continue;
        SK_SKELETON_HNDL skeleton = sk_skeleton_list_skeleton_get_f(list, t.skeleton_of[size_t(id)]);
        if (!values_read(skeleton, t.joint_of[size_t(id)], Record{resources[size_t(i)].data}, geometry)) return false;
        stw_status_progress_update_e(i + 1);
    }
    return true;
}

// Step 9 for one skeleton: model file, names, scales, completion, contours and outlines.
void skeleton_finish(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file, bool geometry) {
    FP_FILE_PATH_TYPE path = fp_file_path_create_f();
    if (!path) return;
    dt_data_id_set(path, fourcc("MODL"));
    if (fp_file_path_set_e(path, file) || dt_data_element_hndl_insert_e(skeleton, path, -1)) {
        // The path was not taken into the skeleton, so it is still ours to dispose of.
        dt_data_dispose(path);
        return;
    }
    sk_skeleton_model_creator_set(skeleton, SW_FILE_TYPE);
    if (geometry) {
        sk_skeleton_geom_point_count_set(skeleton);
        for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
            skj_joint_name_type name;
            skj_joint_name_get_e(skeleton, j, name);
            // A blank in a joint name only brings up a message; the import goes on.
            if (!std::strchr(name, ' ')) continue;
            char format[256] = "", text[512];
            st_indexed_str_get_f(SW_STRING_LIST, SW_TEXT_JOINT_NAME_SPACE, format);
            st_nprintf_f(text, sizeof text, format, name);
            di_alert_error_message(text);
        }
    }
    // The walk starts from a scale of 1, and the callback needs this first entry to be there.
    std::vector<float> stack{1.0f};
    sk_skeleton_traverse(skeleton, sw_skeleton_scale, &stack);
    stw_status_range_change_e(0, 0);
    stw_status_action_name_set_e("Guessing Mirrors and Axies");
    sk_skeleton_rotate_y_set(skeleton, 180.0f);
    // Ends the edit that objects_read began when it made the skeleton.
    sk_skeleton_hndl_edit_end_f(skeleton);
    if (!geometry || em_error_occurred_f()) return;
    stw_status_action_name_set_e("Adding Contours");
    sk_skeleton_contours_add_e(skeleton);
    stw_status_action_name_set_e("Adding Outlines");
    if (!em_error_occurred_f()) sk_skeleton_outlines_add_e(skeleton);
    sk_skeleton_floating_point_objects_remove(skeleton);
}

} // namespace

// Picks the value that occurs most among four, spaced stride apart; on a tie the earlier one wins.
// If all differ, it takes their average, cut towards zero. So 5, 9, 5, 7 gives 5; 4, 4, 7, 7 gives
// 4; and 1, 2, 3, 6 gives 12 / 4 = 3.
int16_t FindCenterZ(const int16_t* values, int16_t stride) {
    int best = 0, best_count = 0;
    int32_t sum = 0;
    for (int k = 0; k < 4; ++k) {
        int count = 0;
        for (int m = 0; m < 4; ++m) count += values[m * stride] == values[k * stride];
        if (count > best_count) best = k, best_count = count;
        sum += values[k * stride];
    }
    return best_count > 1 ? values[best * stride] : static_cast<int16_t>(sum / 4);
}

// Takes degrees and builds one half-angle quaternion per axis; 90 about x gives a w and x of about
// 0.707. They are multiplied as z by (x by y). Quaternion products depend on order, so swapping
// factors would change the rest orientation of joints turned about more than one axis.
void angles_yxz_to_qt(quaternion* out, const coord3* angles) {
    const auto about = [](float degrees, float x, float y, float z) {
        const float half = degrees / kDegreesPerRadian / 2.0f;
        return quaternion{std::cos(half), {x * std::sin(half), y * std::sin(half), z * std::sin(half)}};
    };
    const quaternion qx = about(angles->x, 1, 0, 0), qy = about(angles->y, 0, 1, 0), qz = about(angles->z, 0, 0, 1);
    quaternion xy{};
    qt_multiply(&xy, &qx, &qy);
    qt_multiply(out, &qz, &xy);
}

// The caller owns the returned list and must dispose of it. Null means that an error is pending.
DT_DATA_HNDL sw_swivel_file_read_f(const FM_FILE_IDENTIFIER_TYPE* file, bool with_geometry, const char*) {
    Tables tables;
    DT_DATA_HNDL list = sk_skeleton_list_create_f();
    if (!list) return nullptr;
    char name[256];
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    // Remembers whether the status display was opened here, so that only then it is closed again.
    const bool window = stw_status_initialize_e("Import Model", 1) == 0;
    stw_status_job_type_name_set_e("Swivel File:");
    stw_status_job_object_name_set_e(name);
    std::vector<HF_RESOURCE> resources;
    try {
        // Damage is reported only when no other error is pending, so one failure does not produce
        // two messages.
        if (!fm_file_resources_get_e(file, SW_RESOURCE_TYPE, resources) &&
            !objects_read(resources, tables, list, with_geometry) && !em_error_occurred_f())
            damaged_report(file);
    } catch (const std::bad_alloc&) {
        // The importer's tables could not grow: a memory error like any other.
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
    }
    stw_status_action_name_set_e("");
    stw_status_action_object_name_set_e("");
    // The first top-level object named "Objects" is the file's own container, not a figure.
    for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list) && !em_error_occurred_f(); ++i) {
        SK_SKELETON_HNDL skeleton = sk_skeleton_list_skeleton_get_f(list, i);
        skj_joint_name_type root;
        skj_joint_name_get_e(skeleton, sk_skeleton_root_joint_get_f(skeleton), root);
        if (std::strcmp(root, "Objects") != 0) continue;
        dt_data_element_data_hndl_delete(list, skeleton);
        // One container at most is removed, and stopping here also avoids going on with an index
        // that the deletion has shifted.
        break;
    }
    // Runs after the removal, so no contours or outlines are worked out for the container.
    for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list) && !em_error_occurred_f(); ++i)
        skeleton_finish(sk_skeleton_list_skeleton_get_f(list, i), file, with_geometry);
    if (window) stw_status_end();
    if (em_error_occurred_f()) {
        dt_data_dispose(list);
        return nullptr;
    }
    return list;
}

int32_t sw_swivel_import_function_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t,
                                    intptr_t, intptr_t, intptr_t) {
    if (selector != ZV_SELECTOR_IMPORT_MODEL) return EXC_ANSWER_NOT_HANDLED;
    const auto* file = reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(a2);
    int32_t type = 0, creator = 0;
    const int16_t errors = em_error_count_get_f();
    fm_file_type_and_creator_get_e(file, &type, &creator);
    // Drops errors raised by the type lookup: a file that cannot be identified is then turned down
    // by the type test, without a message.
    em_error_count_set(errors);
    if (type != SW_FILE_TYPE) return 2;
    DT_DATA_HNDL target(static_cast<uint32_t>(a1));
    if (DT_DATA_HNDL list = sw_swivel_file_read_f(file, a3 != 0, reinterpret_cast<const char*>(a4))) {
        // The contents are copied into the caller's own handle, so the temporary list can go.
        dt_data_copy_e(list, target);
        dt_data_dispose(list);
    }
    // Also the answer after a failed read: the target is then left as it was, and the pending
    // error tells of the failure.
    return EXC_ANSWER_DONE;
}

void sw_swivel_import_register() {
    flt_filter_format_register_e(FLT_FILTER_KIND_MODEL_IMPORT, SW_FILE_TYPE, false, 0, "Swivel",
                                 sw_swivel_import_function_f, 0, 0, nullptr);
}
