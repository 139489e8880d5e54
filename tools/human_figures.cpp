/*
 * Builds the human figures from one constant table of joints and writes them, with a joint map,
 * into a folder below a given parent. The table holds fractions of the body height, so one set of
 * numbers serves both figures, with a few widths changed for the female one. A build makes the
 * joints and their box-shaped parts inside an edit bracket, then sets twins, axes, limits and
 * ranges once the bracket has closed. Failures gather on the error stack, which is checked between
 * stages. While writing, the global application identifier points into the parent folder and is
 * put back at the end.
 */
#include "tools/human_figures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "file/folders.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_convert.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

constexpr int16_t NONE = -1;
// Heights in metres, since the skeleton is built with one unit to the metre.
constexpr float ADULT_HEIGHT = 1.69f;
constexpr float FEMALE_HEIGHT = 1.62f;
// 1.0 in 2.14 fixed point. The pelvis offset of 8531 is thus 8531 / 16384 = 0.521 of the height,
// about 0.88 m for the 1.69 m figure.
constexpr float UNIT = 16384.0f;

// One turning joint of the human figure. Offsets are 2.14 fractions of the body height from
// the parent's origin; `end` is the far end of the joint's own segment (its landmark or the
// offset of the joint it leads to); `half` the segment's half thickness across it, in 2.14.
struct HumanJoint {
    const char* name;          // shown to the user; chosen so that common names guess onto it
    const char* internal_name; // what the walk generator and other built-in tables look for
    // Index of the parent's row in JOINTS, which is also its joint id; -1 for the pelvis, the
    // root.
    int16_t parent;
    sk_joint_axis_type axis;
    int16_t offset[3];
    int16_t end[3];
    // Given for the two axes that are not the segment's longest, in x, y, z order: y and z for a
    // collar, x and z for a thigh, x and y for a foot.
    int16_t half[2];
    // Row of the twin on the other side; a joint on the middle line names itself. Twins must name
    // each other, as 9 and 14 do for the collars.
    int16_t mirror;
    float limits[3]; // +- degrees about x, y and z
    // A foot's or toes' part stands on the sole: its underside this far below the origin
    // (not padded by `half`), reaching this far behind it (the heel); 0 elsewhere.
    int16_t sole[2] = {0, 0};
};

// clang-format off
constexpr HumanJoint JOINTS[HMS_JOINT_COUNT] = {
    {"Pelvis",          "pelvis",        -1, 1, {0, 8531, 0},      {0, 824, 145},     {1500, 1000}, 0,  {180, 180, 180}},
    {"Head",            "head",           2, 1, {0, 145, 48},      {0, 1454, 0},      {760, 920},   1,  {45, 70, 35}},
    {"Cervical 1",      "cervical_1",     3, 1, {0, 145, 48},      {0, 145, 48},      {480, 480},   2,  {15, 20, 10}},
    {"Cervical 2",      "cervical_2",     4, 1, {0, 145, 0},       {0, 145, 48},      {480, 480},   3,  {15, 20, 10}},
    {"Cervical 3",      "cervical_3",     5, 1, {0, 193, -48},     {0, 145, 0},       {480, 480},   4,  {15, 20, 10}},
    {"Cervical 4",      "cervical_4",     6, 1, {0, 193, -48},     {0, 193, -48},     {480, 480},   5,  {15, 20, 10}},
    {"Cervical 5",      "cervical_5",     7, 1, {0, 193, -48},     {0, 193, -48},     {480, 480},   6,  {15, 20, 10}},
    {"Cervical 6",      "cervical_6",     8, 1, {0, 193, -48},     {0, 193, -48},     {480, 480},   7,  {15, 20, 10}},
    {"Neck",            "cervical_7",    19, 1, {0, 193, -48},     {0, 193, -48},     {520, 520},   8,  {15, 20, 10}},
    {"Right Collar",    "right collar",  19, 3, {0, -242, -145},   {-1744, 0, 0},     {400, 480},   14, {20, 30, 20}},
    {"Right Upper Arm", "right shoulder", 9, 4, {-1744, 0, 0},     {0, -3102, 0},     {520, 520},   15, {180, 90, 180}},
    {"Right Forearm",   "right elbow",   10, 4, {0, -3102, 0},     {0, -2617, 0},     {420, 420},   16, {150, 90, 10}},
    {"Right Hand",      "right wrist",   11, 4, {0, -2617, 0},     {0, -678, 0},      {560, 240},   17, {80, 30, 60}},
    {"Right Fingers",   "right fingers", 12, 4, {0, -678, 0},      {0, -824, 0},      {520, 200},   18, {90, 10, 20}},
    {"Left Collar",     "left collar",   19, 0, {0, -242, -145},   {1744, 0, 0},      {400, 480},   9,  {20, 30, 20}},
    {"Left Upper Arm",  "left shoulder", 14, 4, {1744, 0, 0},      {0, -3102, 0},     {520, 520},   10, {180, 90, 180}},
    {"Left Forearm",    "left elbow",    15, 4, {0, -3102, 0},     {0, -2617, 0},     {420, 420},   11, {150, 90, 10}},
    {"Left Hand",       "left wrist",    16, 4, {0, -2617, 0},     {0, -678, 0},      {560, 240},   12, {80, 30, 60}},
    {"Left Fingers",    "left fingers",  17, 4, {0, -678, 0},      {0, -824, 0},      {520, 200},   13, {90, 10, 20}},
    {"Upper Back",      "thorax_1",      20, 1, {0, 193, -48},     {0, 193, -48},     {1450, 950},  19, {10, 10, 10}},
    {"Thorax 2",        "thorax_2",      21, 1, {0, 193, -48},     {0, 193, -48},     {1450, 950},  20, {10, 10, 10}},
    {"Thorax 3",        "thorax_3",      22, 1, {0, 193, -48},     {0, 193, -48},     {1450, 950},  21, {10, 10, 10}},
    {"Thorax 4",        "thorax_4",      23, 1, {0, 193, -48},     {0, 193, -48},     {1450, 950},  22, {10, 10, 10}},
    {"Thorax 5",        "thorax_5",      24, 1, {0, 242, -48},     {0, 193, -48},     {1450, 950},  23, {10, 10, 10}},
    {"Thorax 6",        "thorax_6",      25, 1, {0, 242, 0},       {0, 242, -48},     {1400, 950},  24, {10, 10, 10}},
    {"Thorax 7",        "thorax_7",      26, 1, {0, 242, 48},      {0, 242, 0},       {1400, 950},  25, {10, 10, 10}},
    {"Thorax 8",        "thorax_8",      27, 1, {0, 242, 48},      {0, 242, 48},      {1350, 900},  26, {10, 10, 10}},
    {"Thorax 9",        "thorax_9",      28, 1, {0, 242, 48},      {0, 242, 48},      {1350, 900},  27, {10, 10, 10}},
    {"Thorax 10",       "thorax_10",     29, 1, {0, 242, 48},      {0, 242, 48},      {1300, 880},  28, {10, 10, 10}},
    {"Thorax 11",       "thorax_11",     30, 1, {0, 290, 48},      {0, 242, 48},      {1300, 860},  29, {10, 10, 10}},
    {"Thorax 12",       "thorax_12",     31, 1, {0, 290, 48},      {0, 290, 48},      {1250, 850},  30, {10, 10, 10}},
    {"Lumbar 1",        "lumbar_1",      32, 1, {0, 290, 48},      {0, 290, 48},      {1250, 850},  31, {10, 10, 10}},
    {"Lumbar 2",        "lumbar_2",      33, 1, {0, 339, 48},      {0, 290, 48},      {1250, 850},  32, {10, 10, 10}},
    {"Lumbar 3",        "lumbar_3",      34, 1, {0, 339, -48},     {0, 339, 48},      {1280, 850},  33, {10, 10, 10}},
    {"Lumbar 4",        "lumbar_4",      35, 1, {0, 387, -96},     {0, 339, -48},     {1300, 850},  34, {10, 10, 10}},
    {"Lower Back",      "lumbar_5",       0, 1, {0, 824, 145},     {0, 387, -96},     {1350, 900},  35, {10, 10, 10}},
    {"Right Thigh",     "right hip",      0, 4, {-824, 0, 0},      {0, -3877, 0},     {780, 780},   40, {120, 45, 60}},
    {"Right Shin",      "right knee",    36, 4, {0, -3877, 0},     {0, -4023, 0},     {560, 560},   41, {150, 10, 10}},
    {"Right Foot",      "right ankle",   37, 5, {0, -4023, 0},     {0, -387, -1405},  {480, 480},   42, {60, 20, 30}, {630, 484}},
    {"Right Toes",      "right toes",    38, 5, {0, -387, -1405},  {0, -242, -775},   {480, 240},   43, {45, 5, 10},  {242, 0}},
    {"Left Thigh",      "left hip",       0, 4, {824, 0, 0},       {0, -3877, 0},     {780, 780},   36, {120, 45, 60}},
    {"Left Shin",       "left knee",     40, 4, {0, -3877, 0},     {0, -4023, 0},     {560, 560},   37, {150, 10, 10}},
    {"Left Foot",       "left ankle",    41, 5, {0, -4023, 0},     {0, -387, -1405},  {480, 480},   38, {60, 20, 30}, {630, 484}},
    {"Left Toes",       "left toes",     42, 5, {0, -387, -1405},  {0, -242, -775},   {480, 240},   39, {45, 5, 10},  {242, 0}},
};
// clang-format on

// Named runs that pose as one joint: the back and the neck.
constexpr int16_t RANGES[][2] = {{35, 19}, {8, 2}};
constexpr const char* FEMALE_NAME = HMS_FALLBACK_NAME;

// A box around the segment from the joint's origin to `end`: thick `half` across it. A part
// with a sole has its underside there and reaches back by the heel, so the figure stands on
// the sole and heel of its feet, as the walk's feet do.
bool segment_box_add(O3_OBJECT_3D_HNDL part, const coord3& end, const float half[2], const float sole[2]) {
    const float e[3] = {end.x, end.y, end.z};
    // The axis along which the segment reaches furthest gets no padding, so the box ends exactly
    // at the joint and at `end`. The comparison is strict, so a tie keeps the earlier axis.
    int main_axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(e[k]) > std::fabs(e[main_axis])) main_axis = k;
    float low[3], high[3];
    for (int k = 0, across = 0; k < 3; ++k) {
        // `across` moves on only at the padded axes, so half[0] goes to the first of them and
        // half[1] to the second. For a foot, z is the main axis and x and y take the two values.
        float pad = k == main_axis ? 0.0f : half[across++];
        low[k] = std::min(0.0f, e[k]) - pad;
        high[k] = std::max(0.0f, e[k]) + pad;
    }
    // This replaces the padded underside instead of adding to it. In table units a foot's low y
    // would be -387 - 480 = -867 and becomes -630, while its high z goes from 0 to 484 for the
    // heel.
    if (sole[0] != 0) {
        low[1] = -sole[0];
        high[2] += sole[1];
    }
    // Six four-cornered faces, each corner picking low (0) or high (1) per axis, all wound the
    // same way round seen from outside, so renderers know the outside of every face.
    static constexpr int8_t faces[6][4][3] = {
        {{0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 0, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}},
        {{1, 1, 1}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}}, {{1, 1, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}}};
    // Errors may already be on the stack, so only a rise in the count is taken as a failure of
    // this part.
    int16_t before = em_error_count_get_f();
    // Six faces with four points each, none shared between faces, so face f owns points f * 4 to f
    // * 4 + 3.
    o3_object_points_count_set_e(part, 24);
    for (int32_t f = 0; f < 6 && em_error_count_get_f() == before; ++f)
        o3_object_geom_add_e(part, f * 4, O3_GEOM_KIND_POLYGON);
    if (em_error_count_get_f() != before) return false;
    coord3* points = o3_object_points_get_f(part);
    for (int f = 0; f < 6; ++f)
        for (int c = 0; c < 4; ++c) {
            // A pick of {0, 1, 1} gives the corner at low x, high y and high z.
            const int8_t* pick = faces[f][c];
            points[f * 4 + c] = {pick[0] ? high[0] : low[0], pick[1] ? high[1] : low[1], pick[2] ? high[2] : low[2]};
        }
    o3_object_geom_point_count_set(part);
    // Every point lies on these limits, so the two opposite corners are the exact bounds, sole and
    // heel included.
    const coord3 corners[2] = {{low[0], low[1], low[2]}, {high[0], high[1], high[2]}};
    o3_object_bounds_set(part, corners);
    return true;
}

// Width factors of the female build across the shoulders and the hips.
float side_scale(int16_t joint, bool female) {
    // The numbers are rows of JOINTS: 10 and 15 are the upper arms, 36 and 40 the thighs. They
    // must follow the table if its rows move. The factor is applied to x alone, so a female upper
    // arm starts at 1744 * 0.9, about 1570, from its collar.
    if (!female) return 1.0f;
    if (joint == 10 || joint == 15) return 0.9f;
    if (joint == 36 || joint == 40) return 1.12f;
    return 1.0f;
}

// False leaves a partly built skeleton, which the caller must dispose of.
bool joints_add(SK_SKELETON_HNDL skeleton, float height, bool female) {
    // Metres for one table unit; the thigh's 3877 comes to about 0.40 m at a height of 1.69.
    const float scale = height / UNIT;
    // Ids must equal the table's rows, because parents, twins, ranges and width factors all use
    // row numbers as joint ids. The skeleton therefore has to be without joints on entry.
    for (int16_t j = 0; j < HMS_JOINT_COUNT; ++j)
        if (skj_joint_create_f(skeleton) != j) return false;
    // Parents from the last joint down, so that each child list comes out in id order.
    for (int16_t j = HMS_JOINT_COUNT - 1; j >= 0; --j) skj_joint_parent_set_e(skeleton, j, JOINTS[j].parent);
    for (int16_t j = 0; j < HMS_JOINT_COUNT; ++j) {
        const HumanJoint& h = JOINTS[j];
        const float sx = side_scale(j, female);
        const coord3 offset = {h.offset[0] * scale * sx, h.offset[1] * scale, h.offset[2] * scale};
        skj_joint_offset_set_e(skeleton, j, &offset);
        skj_joint_name_set_e(skeleton, j, h.name);
        skj_joint_internal_name_set_e(skeleton, j, h.internal_name);
        O3_OBJECT_3D_HNDL part = o3_object_create_f();
        if (!part) return false;
        skj_joint_object_3d_set_e(skeleton, j, part);
        // Reading the part back shows whether the joint took it. If it did not, the part still
        // belongs to this function and is disposed of here.
        if (skj_joint_object_3d_get_f(skeleton, j) != part) {
            dt_data_dispose(part.as<DT_DATA_HEADER_TYPE_STRUCT>());
            return false;
        }
        // Only the collars end sideways, at the upper arm that follows them.
        const coord3 end = {h.end[0] * scale * side_scale(static_cast<int16_t>(j + 1), female), h.end[1] * scale,
                            h.end[2] * scale};
        // The thickness takes no female factor; only offsets and ends along x do. A collar's end
        // uses the factor of the next row, the upper arm, so the box still meets that joint.
        const float half[2] = {h.half[0] * scale, h.half[1] * scale};
        const float sole[2] = {h.sole[0] * scale, h.sole[1] * scale};
        // The setters above give no result that is looked at, so the error stack is what reveals a
        // failed offset or name.
        if (!segment_box_add(part, end, half, sole) || em_error_occurred_f()) return false;
    }
    return true;
}

// What the edit bracket guesses is replaced by the figure's own twins, axes and limits.
void roles_set(SK_SKELETON_HNDL skeleton) {
    for (int16_t j = 0; j < HMS_JOINT_COUNT; ++j) {
        const HumanJoint& h = JOINTS[j];
        skj_joint_mirror_set_e(skeleton, j, h.mirror);
        skj_joint_axis_set_e(skeleton, j, h.axis);
        // Limits are symmetric: the head's 45 about x is set as 45 and -45.
        for (int axis = 0; axis < 3; ++axis)
            skj_joint_limits_set(skeleton, j, static_cast<char>(axis), h.limits[axis], -h.limits[axis]);
    }
    // Each run goes from the joint nearer the pelvis outwards: 35 to 19 covers 17 joints of the
    // back, 8 to 2 the 7 of the neck, leaving the head on its own.
    for (const auto& r : RANGES) sjr_skeleton_joint_range_add_e(skeleton, r[0], r[1]);
    hms_human_skeleton_default_color_set(skeleton);
}

bool skeleton_write(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file) {
    // The old file may not exist, so whatever the deletion reports is dropped. The reset clears
    // the whole stack, so callers must have checked for earlier errors first.
    fm_file_delete_e(file);
    em_error_reset();
    return !sdc_skeleton_file_save_e(skeleton, file);
}

} // namespace

// The caller owns the skeleton returned. An error already on the stack makes the build fail, since
// the checks on the way ask whether any error has occurred.
SK_SKELETON_HNDL hfg_human_skeleton_build_f(float height, bool female) {
    SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
    if (!skeleton) return nullptr;
    sk_skeleton_hndl_edit_begin_f(skeleton);
    sk_skeleton_root_joint_set(skeleton, 0);
    sk_skeleton_model_creator_set(skeleton, SK_MODEL_CREATOR_HUMAN);
    sk_skeleton_units_per_meter_set(skeleton, 1.0f);
    if (!joints_add(skeleton, height, female)) {
        dt_data_dispose(skeleton);
        return nullptr;
    }
    sk_skeleton_hndl_edit_end_f(skeleton);
    // This has to follow the end of the edit, whose guesses would otherwise replace the table's
    // values.
    roles_set(skeleton);
    skc_add_selections(skeleton);
    sk_skeleton_contours_add_e(skeleton);
    sk_skeleton_outlines_add_e(skeleton);
    sk_skeleton_floating_point_objects_remove(skeleton);
    // One check covers every step since the joints were added, none of which has its result
    // tested.
    if (em_error_occurred_f()) {
        dt_data_dispose(skeleton);
        return nullptr;
    }
    return skeleton;
}

// True only if both figures were saved and the joint map was made without an error.
bool hfg_built_in_figures_write_f(const std::string& parent) {
    char folder_name[256] = {}, human_name[256] = {}, maps_name[256] = {};
    if (!st_string_get_f(folder_name, HMS_STRING_FOLDER) || !st_string_get_f(human_name, HMS_STRING_HUMAN_FILE) ||
        !st_string_get_f(maps_name, HMS_STRING_JOINT_MAP_FILE)) {
        em_error_report_with_string("The texts naming the built-in figures are missing.");
        return false;
    }
    std::error_code failure;
    // This also makes the parent when it is absent, before its path is looked up below. With the
    // error code passed in, a failure does not throw.
    std::filesystem::create_directories(std::filesystem::path(parent) / folder_name, failure);
    const FM_FILE_IDENTIFIER_TYPE application = en_application_file_identifier;
    FM_FILE_IDENTIFIER_TYPE parent_item;
    DIR_DIRECTORY_IDENTIFIER_TYPE parent_folder;
    if (!fm_file_identifier_path_set_f(&parent_item, parent.c_str()) ||
        !dir_file_to_directory_identifier_f(&parent_item, &parent_folder)) {
        em_error_report_with_string("The folder %s cannot be had.", parent.c_str());
        return false;
    }
    // The figures' files are looked up beside the program, so it is taken to stand in the parent
    // folder. From here on there must be no early return, or the global would keep this value.
    dir_directory_child_file_identifier_get_f(&parent_folder, "zelvatrope", &en_application_file_identifier);
    sdc_skeleton_document_initialize();
    bool written = false;
    FM_FILE_IDENTIFIER_TYPE human_file, female_file, maps_file;
    SK_SKELETON_HNDL human = hfg_human_skeleton_build_f(ADULT_HEIGHT, false);
    SK_SKELETON_HNDL female = hfg_human_skeleton_build_f(FEMALE_HEIGHT, true);
    // Both builds and all three file lookups come before the first write, so a failure among them
    // leaves the existing files alone.
    if (human && female && hms_human_skeleton_file_identifier_get_given_name_f(&human_file, human_name) &&
        hms_human_skeleton_file_identifier_get_given_name_f(&female_file, FEMALE_NAME) &&
        hms_human_skeleton_file_identifier_get_given_name_f(&maps_file, maps_name) &&
        skeleton_write(human, &human_file) && skeleton_write(female, &female_file)) {
        // The reset matters here too: a complaint about a missing old map would otherwise count as
        // a failure in the check that follows.
        fm_file_delete_e(&maps_file);
        em_error_reset();
        written =
            hms_human_skeleton_joint_map_document_get_f(human, &maps_file) != DC_NO_DOCUMENT && !em_error_occurred_f();
        // The search is repeated after each disposal until no open document stands for the map
        // file, so none is left behind even if several were open.
        for (int32_t document = dc_document_find_by_file_idenitier_f(&maps_file); document != DC_NO_DOCUMENT;
             document = dc_document_find_by_file_idenitier_f(&maps_file))
            dc_document_dispose_f(document, false);
    }
    dt_data_dispose(human);
    dt_data_dispose(female);
    // Reached whether or not the writing succeeded, so the program gets its own identifier back.
    en_application_file_identifier = application;
    return written;
}
