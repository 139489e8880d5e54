// The skeleton edit dialog's edits of its current joint, the fillers of its fields and their
// ranges, the reference mesh and part geometry taken from files.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "camera/figure_select_dialog.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "documents/document.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_manager.h"
#include "file/file_paths.h"
#include "figure_drawing/joint_selection_view.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "joint_map_window/skeleton_edit_figure_view.h"
#include "model_file/model_file.h"
#include "platform/file_choosers.h"
#include "render/surface_attributes.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_file.h"
#include "view_framework/joint_selection_combo_box.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/control_view.h"

namespace {

// The smallest bone is compared with a length already scaled for display, while the move range is
// in stored units and is scaled afterwards. The two Times values are plain factors.
constexpr float kEditSmallestBone = 0.01f, kEditLengthTimes = 3.0f, kEditMoveRange = 0.3f, kEditMoveTimes = 1.5f;
// Frame-0 values of the mesh dancer that place it.
constexpr int32_t kMeshX = DRF_VALUE_X, kMeshZ = DRF_VALUE_Z, kMeshHeight = DRF_VALUE_ALTITUDE_ON_FLOOR;
// The file path record naming the model file a figure was imported from.
constexpr int32_t kModelFile = fourcc("MODL");

// The joint and, in mirror mode, its twin when it has one.
template <class F>
void edit_joint_and_twin(sew_skeleton_edit_window_class* dialog, int16_t joint, F edit) {
    // The flag tells the edit that it runs for the twin, so that it can flip what has a left and a
    // right.
    edit(joint, false);
    if (!dialog->is_mirror_mode()) return;
    const int16_t twin = skj_joint_mirror_get_f(dialog->skeleton_get_f(), joint);
    // A joint that is its own mirror is edited once. A second run with x flipped would overwrite
    // the first.
    if (twin >= 0 && twin != joint) edit(twin, true);
}

// Three fields as a point in stored units; false when one does not read as a number.
bool edit_point_get_f(ven_view_enclosure_class* dialog, const int16_t items[3], float scale, coord3* out) {
    // Nothing is written to the point until all three fields have been read, so a half-typed
    // number leaves it as it was. The scale divides and must not be zero: 0.5 shown at scale 2 is
    // stored as 0.25.
    float v[3];
    for (int i = 0; i < 3; ++i)
        if (!dialog->item_float_get_f(items[i], &v[i])) return false;
    *out = {v[0] / scale, v[1] / scale, v[2] / scale};
    return true;
}

// Puts a value into a text field or a slider, whichever the item turns out to be. The excepted
// item is skipped so that the one being typed in or dragged is not rewritten under the user; an
// item of neither type is left alone.
void edit_field_set(ven_view_enclosure_class* dialog, int16_t item, int16_t except, float value) {
    if (item == except) return;
    ve_view_class* view = dialog->child_find_f(item);
    if (auto* field = dynamic_cast<fte_float_edit_view_class*>(view))
        field->float_set(value, SEW_DIGITS);
    else if (auto* slider = dynamic_cast<ctv_control_view*>(view)) {
        slider->float_value_change(value);
        slider->touch(nullptr); // the whole track, so the old thumb goes
    }
}

// Fields and sliders (x, y, z) from a point.
void edit_point_items_set(ven_view_enclosure_class* dialog, const int16_t first[3], int16_t except, const coord3& p) {
    const float v[3] = {p.x, p.y, p.z};
    // Each slider's item number is its field's plus one, as with 38 and 39. The exception matches
    // just one of the two, so typing in field 38 still moves slider 39.
    for (int i = 0; i < 3; ++i) {
        edit_field_set(dialog, first[i], except, v[i]);
        edit_field_set(dialog, int16_t(first[i] + 1), except, v[i]);
    }
}

// The range lies evenly about zero, since pivots and offsets can go either way.
void edit_slider_range_set(ven_view_enclosure_class* dialog, int16_t slider, float m) {
    if (auto* control = dynamic_cast<ctv_control_view*>(dialog->child_find_f(slider))) {
        control->float_min_set(-m);
        control->float_max_set(m);
    }
}

constexpr int16_t kPivotItems[3] = {SEW_ITEM_PIVOT_X, SEW_ITEM_PIVOT_Y, SEW_ITEM_PIVOT_Z};
constexpr int16_t kOffsetItems[3] = {SEW_ITEM_OFFSET_X, SEW_ITEM_OFFSET_Y, SEW_ITEM_OFFSET_Z};
constexpr int16_t kScaleItems[3] = {SEW_ITEM_SCALE_X, SEW_ITEM_SCALE_Y, SEW_ITEM_SCALE_Z};

// Zero orientation: what the walk folds. Each joint of the set takes its pose (with what its
// parent folded) into its zero orientation and rests at the identity; a joint outside the set
// takes on what its parent folded, so the figure keeps its look.
struct ZeroFold {
    // A working copy made and disposed by zero_orientation, not the user's selection.
    JTS_SELECTION_HNDL set;
    // The skeleton view's pose, changed in place during the walk.
    SJV_VALUES_HNDL pose;
    // What each joint passes on to its children, indexed by joint. It stays the identity for
    // joints outside the set, because they keep the turn in their own pose.
    std::vector<quaternion> folded;
};

// Handles one joint of the walk and relies on its parent having been visited before it. Take a
// parent turned 30 degrees and a child turned 20 about the same axis, with just the parent in the
// set: the parent folds 30 and rests at the identity, and the child's pose becomes 50. With both
// in the set, the child folds 50 and rests as well.
boolean zero_fold_visit(int16_t phase, SK_SKELETON_HNDL skeleton, int16_t joint, void* data) {
    if (phase != SK_PHASE_VISIT) return false;
    ZeroFold& z = *static_cast<ZeroFold*>(data);
    const quaternion identity{1.0f, {0, 0, 0}};
    int16_t parent = -1;
    skj_joint_parent_get_e(skeleton, joint, &parent);
    // The root has no parent and starts from the identity.
    const quaternion from_parent = parent >= 0 ? z.folded[size_t(parent)] : identity;
    quaternion own{}, q{};
    sjv_joint_orientation_float_get(z.pose, joint, &own);
    qt_multiply(&q, &from_parent, &own);
    qt_normalize(&q);
    if (jts_joint_selection_get_f(z.set, joint)) {
        skj_joint_zero_orientation_change_e(skeleton, joint, &q, true);
        // The pose may be cleared only now, after it has been read into q; the children get the
        // turn from the folded slot instead.
        sjv_joint_orientation_float_set(z.pose, joint, &identity);
        z.folded[size_t(joint)] = q;
    } else {
        sjv_joint_orientation_float_set(z.pose, joint, &q);
    }
    return em_error_occurred_f();
}

} // namespace

// Names and parent --------------------------------------------------------------------------------

void sew_skeleton_edit_window_class::external_name_set() {
    const int16_t j = joint_selected_get_f();
    if (j == -1) return;
    char text[256] = {};
    item_string_get(SEW_ITEM_NAME, text, sizeof text);
    skj_joint_name_set_e(skeleton_get_f(), j, text);
    // The joint list and the parent list are both rebuilt to pick up the new name.
    if (auto* list = dynamic_cast<jsc_joint_selection_combo_box_class*>(child_find_f(SEW_ITEM_JOINT_LIST)))
        list->rebuild();
    if (auto* list = dynamic_cast<jsc_joint_selection_combo_box_class*>(child_find_f(SEW_ITEM_PARENT))) list->rebuild();
}

void sew_skeleton_edit_window_class::internal_name_set() {
    const int16_t j = joint_selected_get_f();
    if (j == -1) return;
    char text[256] = {};
    item_string_get(SEW_ITEM_INTERNAL_NAME, text, sizeof text);
    // Neither list is rebuilt here, unlike after a change of the external name.
    skj_joint_internal_name_set_e(skeleton_get_f(), j, text);
}

// True means a reported refusal or a pending error. A missing joint, an unchanged parent and the
// none row all answer false, although nothing was changed.
bool sew_skeleton_edit_window_class::parent_change_e() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    const int16_t j = joint_selected_get_f();
    auto* parents = dynamic_cast<jsc_joint_selection_combo_box_class*>(child_find_f(SEW_ITEM_PARENT));
    if (!skeleton || j == -1 || !parents) return false;
    const int16_t p = parents->joint_selected_get_f();
    int16_t old_parent = -1;
    skj_joint_parent_get_e(skeleton, j, &old_parent);
    if (p == old_parent) return false;
    // Hanging a joint below itself or one of its descendants would close a loop and cut the branch
    // off from the root.
    if (p == -1 || p == j || skj_joint_ancestor_check_f(skeleton, p, j) != 0) {
        parents->joint_selected_set(old_parent);
        // The none row only puts the list back: a figure keeps its one root.
        if (p != -1) em_error_report_with_indexed_string(SEW_TEXT_PARENT_REFUSED, SEW_STRING_LIST);
        return p != -1;
    }
    skj_joint_parent_change_e(skeleton, j, p);
    // Moving a branch changes the order of the joints, so they are numbered again from the root,
    // starting at 0, before the two lists are rebuilt.
    int16_t counter = 0;
    skj_joint_display_order_initialize_e(skeleton, sk_skeleton_root_joint_get_f(skeleton), &counter);
    parents->rebuild();
    if (auto* list = dynamic_cast<jsc_joint_selection_combo_box_class*>(child_find_f(SEW_ITEM_JOINT_LIST)))
        list->rebuild();
    update_skeleton_views();
    // The same joint is made current again in all views, since the lists have just been rebuilt
    // and its ranges and fields need setting up afresh.
    joint_change(j, nullptr);
    return em_error_occurred_f();
}

// Length, scale, pivot and offset -----------------------------------------------------------------

bool sew_skeleton_edit_window_class::length_change_f(int16_t item) {
    const int16_t j = joint_selected_get_f();
    if (j == -1) return false;
    const float current = skj_joint_length_from_geometry_get_f(skeleton_get_f(), j);
    float length = 0.0f, uniform = 0.0f;
    // A joint without geometry has no length to scale from.
    if (current == 0.0f || !item_float_get_f(SEW_ITEM_LENGTH, &length) || length == 0.0f ||
        !item_float_get_f(SEW_ITEM_UNIFORM, &uniform))
        return false;
    // The uniform factor grows by the ratio of the wanted length to the shown one. With a stored
    // length of 0.2 at scale 2 the joint shows 0.4; typing 0.6 while the factor is 1.5 gives 0.6 /
    // 0.4 x 1.5 = 2.25. The result goes into the uniform field because scale reads its factors
    // from there.
    item_float_set_e(SEW_ITEM_UNIFORM, length / (current * scale_get_f()) * uniform, SEW_DIGITS);
    scale(item);
    return true;
}

void sew_skeleton_edit_window_class::scale(int16_t item) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    const int16_t j = joint_selected_get_f();
    if (!skeleton || j == -1) return;
    // The fields are read anew for each joint, so they must not be refilled until both have been
    // edited. The twin takes the same factors, as a size has no left or right.
    edit_joint_and_twin(this, j, [&](int16_t joint, bool) {
        coord3 factors{};
        float uniform = 0.0f;
        if (!edit_point_get_f(this, kScaleItems, 1.0f, &factors) || !item_float_get_f(SEW_ITEM_UNIFORM, &uniform))
            return;
        skj_joint_scale_e(skeleton, joint, uniform, &factors, item_value_get_f(SEW_ITEM_SCALE_CHILDREN) != 0);
    });
    update_skeleton_views();
    // Scaling also changes the length, pivot and offset shown, so all five groups are read back
    // from the skeleton. This runs after an unreadable number too, and then brings back the stored
    // values everywhere but in the item being edited.
    scale_items_setup(item);
    uniform_scale_items_setup(item);
    length_items_setup(item);
    pivot_point_items_setup(item);
    offset_items_setup(item);
}

void sew_skeleton_edit_window_class::pivot_point(int16_t item) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    const int16_t j = joint_selected_get_f();
    if (!skeleton || j == -1) return;
    edit_joint_and_twin(this, j, [&](int16_t joint, bool twin) {
        coord3 p{};
        if (!edit_point_get_f(this, kPivotItems, scale_get_f(), &p)) return;
        // Twins mirror across x: a pivot of (0.1, 0.2, 0) becomes (-0.1, 0.2, 0) on the other
        // side.
        if (twin) p.x = -p.x;
        skj_joint_pivot_point_set(skeleton, joint, &p, true);
    });
    update_skeleton_views();
    pivot_point_items_setup(item);
    // The offset fields are read back along with the pivot's, so that they show what the skeleton
    // holds after the pivot call.
    offset_items_setup(item);
}

void sew_skeleton_edit_window_class::offset(int16_t item) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    const int16_t j = joint_selected_get_f();
    if (!skeleton || j == -1) return;
    edit_joint_and_twin(this, j, [&](int16_t joint, bool twin) {
        coord3 o{};
        if (!edit_point_get_f(this, kOffsetItems, scale_get_f(), &o)) return;
        // As with the pivot, only x changes sign for the twin.
        if (twin) o.x = -o.x;
        skj_joint_offset_set_e(skeleton, joint, &o);
        // The skeleton keeps the offset in whole units as well, 16384 to one stored unit, so 0.25
        // becomes 4096 and fractions are cut off. Both forms come from the same point and must be
        // set together, or they would disagree.
        const UN_COORD3 units{int16_t(o.x * 16384.0f), int16_t(o.y * 16384.0f), int16_t(o.z * 16384.0f)};
        skj_joint_offset_units_set_e(skeleton, joint, &units);
    });
    update_skeleton_views();
    length_items_setup(item);
    pivot_point_items_setup(item);
    offset_items_setup(item);
}

// Fillers and ranges ------------------------------------------------------------------------------

void sew_skeleton_edit_window_class::length_items_setup(int16_t item) {
    const int16_t j = joint_selected_get_f();
    if (j == -1) return;
    // The length is measured from the part's geometry rather than kept as a value, so it has to be
    // asked for again after each edit that may alter it.
    const float length = skj_joint_length_from_geometry_get_f(skeleton_get_f(), j) * scale_get_f();
    edit_field_set(this, SEW_ITEM_LENGTH, item, length);
    edit_field_set(this, SEW_ITEM_LENGTH_SLIDER, item, length);
}

void sew_skeleton_edit_window_class::pivot_point_items_setup(int16_t item) {
    const int16_t j = joint_selected_get_f();
    if (j == -1) return;
    coord3 p{};
    skj_pivot_point_get_f(skeleton_get_f(), j, &p);
    const float s = scale_get_f();
    // The reverse of the division in edit_point_get_f: 0.25 stored at scale 2 shows as 0.5. Both
    // must use the same scale, or a value would drift each time it is shown and read back.
    edit_point_items_set(this, kPivotItems, item, {p.x * s, p.y * s, p.z * s});
}

void sew_skeleton_edit_window_class::offset_items_setup(int16_t item) {
    const int16_t j = joint_selected_get_f();
    if (j == -1) return;
    coord3 o{};
    skj_joint_offset_get_e(skeleton_get_f(), j, &o);
    const float s = scale_get_f();
    edit_point_items_set(this, kOffsetItems, item, {o.x * s, o.y * s, o.z * s});
}

void sew_skeleton_edit_window_class::scale_items_setup(int16_t item) {
    const int16_t j = joint_selected_get_f();
    if (j == -1) return;
    coord3 factors{};
    skj_joint_scale_get_f(skeleton_get_f(), j, &factors);
    // Factors are plain ratios and are shown unscaled, which matches the scale of 1 they are read
    // with.
    edit_point_items_set(this, kScaleItems, item, factors);
}

void sew_skeleton_edit_window_class::uniform_scale_items_setup(int16_t item) {
    const int16_t j = joint_selected_get_f();
    if (j == -1) return;
    float uniform = 1.0f;
    skj_joint_uniform_scale_get_f(skeleton_get_f(), j, &uniform);
    edit_field_set(this, SEW_ITEM_UNIFORM, item, uniform);
    edit_field_set(this, SEW_ITEM_UNIFORM_SLIDER, item, uniform);
}

// Takes the ranges from the reference copy rather than the edited skeleton, so that they do not
// grow or shrink with the edits themselves. Without a reference or a current joint the old ranges
// stay, and the answer is false.
bool sew_skeleton_edit_window_class::joint_item_limits_set_e() {
    SK_SKELETON_HNDL reference = original_skeleton_get_f();
    const int16_t j = joint_selected_get_f();
    if (!reference || j == -1) return false;
    const float s = scale_get_f();
    // The shortest length offered is a centimetre, or the bone's own length when shorter.
    const float length = skj_joint_length_from_geometry_get_f(reference, j) * s;
    const float shortest = length < kEditSmallestBone ? length : kEditSmallestBone;
    // A reference length of 0.4 gives a range of 0.01 to 1.2; one of 0.005 gives 0.005 to 0.015.
    const float longest = kEditLengthTimes * length;
    if (auto* field = dynamic_cast<fte_float_edit_view_class*>(child_find_f(SEW_ITEM_LENGTH)))
        field->range_set(shortest, longest);
    if (auto* slider = dynamic_cast<ctv_control_view*>(child_find_f(SEW_ITEM_LENGTH_SLIDER))) {
        slider->float_min_set(shortest);
        slider->float_max_set(longest);
    }
    // The largest coordinate decides for all three axes. A pivot of (0.1, -0.4, 0) gives the
    // largest of 0.3, 0.15, 0.6 and 0, so at scale 2 each slider runs from -1.2 to 1.2. The 0.3
    // leaves room to move when the reference point lies at or near zero.
    const auto range_of = [s](const coord3& v) {
        return s * std::max({kEditMoveRange, kEditMoveTimes * std::fabs(v.x), kEditMoveTimes * std::fabs(v.y),
                             kEditMoveTimes * std::fabs(v.z)});
    };
    coord3 pivot{}, offset{};
    skj_pivot_point_get_f(reference, j, &pivot);
    skj_joint_offset_get_e(reference, j, &offset);
    // This bounds the sliders alone; the pivot and offset text fields get no range here.
    for (int16_t item : kPivotItems) edit_slider_range_set(this, int16_t(item + 1), range_of(pivot));
    for (int16_t item : kOffsetItems) edit_slider_range_set(this, int16_t(item + 1), range_of(offset));
    return em_error_occurred_f();
}

// Zero orientation and part geometry --------------------------------------------------------------

void sew_skeleton_edit_window_class::zero_orientation() {
    // Makes the present pose of the chosen joints their new zero. The set is widened first, then
    // the skeleton is walked from the root down while zero orientations and pose change together,
    // and last the views are brought up to date.
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    jsv_joint_selection_view* view = skeleton_view_get_f();
    SJV_VALUES_HNDL pose = view ? view->joints_values_get_f() : SJV_VALUES_HNDL();
    if (!skeleton || !pose || !view->joints_selection_get_f()) return;
    // The selection is duplicated because descendants and twins are added to it below, and the
    // user's own selection must not grow with them.
    ZeroFold z{jts_joint_selection_duplicate_f(view->joints_selection_get_f()), pose,
               std::vector<quaternion>(size_t(skj_joint_count_get_f(skeleton)), quaternion{1.0f, {0, 0, 0}})};
    if (!z.set) return;
    // Descendants come before the mirroring, so that their twins are included too.
    if (item_value_get_f(SEW_ITEM_ZERO_DESCENDANTS)) jts_selection_decendents_set_f(skeleton, z.set, z.set, true);
    if (is_mirror_mode()) {
        // The twins are collected in a set of their own and then joined in, which keeps the joints
        // first chosen.
        if (JTS_SELECTION_HNDL twins = jts_joint_selection_duplicate_f(z.set)) {
            jts_joints_mirror_select_f(skeleton, z.set, twins);
            jts_joints_selections_or(z.set, twins, z.set);
            jts_joint_selection_dispose(twins);
        }
    }
    const int16_t root = sk_skeleton_root_joint_get_f(skeleton);
    // The root is folded by hand, and the traverse is relied on to visit just the joints below it.
    // A second visit would read the root's cleared pose and reset its folded slot to the identity,
    // and its children would lose the turn.
    zero_fold_visit(SK_PHASE_VISIT, skeleton, root, &z);
    sk_skeleton_joint_traverse_f(skeleton, root, zero_fold_visit, &z);
    jts_joint_selection_dispose(z.set);
    view->touch(nullptr);
    axes_update();
    // The preview holds its own copy of the pose and would go on showing the old one over the
    // changed zero orientations.
    rendered_view_joints_values_update();
    update_skeleton_views();
}

void sew_skeleton_edit_window_class::joint_geometry_change() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    const int16_t j = joint_selected_get_f();
    if (!skeleton || j == -1) return;
    char prompt[256] = {};
    st_indexed_str_get_f(SEW_STRING_LIST, SEW_TEXT_GEOMETRY_PROMPT, prompt);
    O3_OBJECT_3D_HNDL part{};
    if (!figure_and_object_get_from_file_f(nullptr, &part, prompt) || !part) return;
    // A part from another figure is sliced afresh for this one's drawing styles.
    o3_object_geom_to_contours(0, 0, 0, skj_joint_axis_get_f(skeleton, j), part);
    o3_object_geom_to_outline(0, 0, 0, part);
    // The edited skeleton gets the part itself and the reference a duplicate, so the two do not
    // share one handle. With the part in the reference as well, the length range is measured on
    // the new geometry.
    skj_joint_object_3d_set_e(skeleton, j, part);
    if (SK_SKELETON_HNDL reference = original_skeleton_get_f())
        if (DT_DATA_HNDL copy = dt_data_duplicate_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>()))
            skj_joint_object_3d_set_e(reference, j, copy.as<O3_OBJECT_3D_TYPE_STRUCT>());
    const coord3 ones{1.0f, 1.0f, 1.0f};
    const quaternion identity{1.0f, {0, 0, 0}};
    // The old factors and zero orientation belonged to the replaced part, so the new one starts at
    // its own size and unturned. Mirror mode plays no role here: the twin keeps its part.
    skj_joint_scale_set_e(skeleton, j, &ones);
    skj_joint_uniform_scale_set_e(skeleton, j, 1.0f);
    skj_joint_zero_orientation_set_e(skeleton, j, &identity);
    update_skeleton_views();
    selection_items_setup_e();
}

// Reads the chosen file into a temporary document, picks from it and disposes it. What the caller
// gets are duplicates, which outlive that document and are the caller's to insert or dispose.
// Either output may be null when it is not wanted.
bool sew_skeleton_edit_window_class::figure_and_object_get_from_file_f(DT_DATA_HNDL* dancer, O3_OBJECT_3D_HNDL* part,
                                                                       const char* prompt) {
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!fc_file_identifier_get_import_figures_f(&file, nullptr)) return false;
    int32_t document = DC_NO_DOCUMENT;
    const int16_t kind = dc_file_document_kind_get_f(&file);
    if (kind == DC_KIND_DANCE) {
        document = amf_animation_file_read_f(&file, true, false);
    } else {
        // Figures, models and animations of every kind; a picture becomes a flat textured figure.
        document = mdf_model_file_document_read_f(&file);
        // The model reader's error is cleared so that the file can still be tried as a picture.
        // After a cancel it is left standing, and nothing more is tried.
        if (document == DC_NO_DOCUMENT && !em_user_cancelled_f()) em_error_reset();
        if (document == DC_NO_DOCUMENT && !em_error_occurred_f() &&
            flt_filter_kind_file_check_f(&file, FLT_FILTER_KIND_IMAGE_IMPORT)) {
            if (!dc_document_create_e(DC_KIND_DANCE, &document) &&
                !mdl_model_texture_figure_import_f(&file, document, 0)) {
                // The document made for the picture is still empty or half filled when the import
                // fails, so it goes before the file counts as unreadable.
                dc_document_dispose_f(document, false);
                document = DC_NO_DOCUMENT;
            }
        }
    }
    if (document == DC_NO_DOCUMENT) {
        // Nothing read: the user is told which file.
        char name[256] = {};
        fm_file_name_text_get_f(file.name, name, sizeof name);
        // An error already pending is not covered by a second report.
        if (!em_error_occurred_f()) em_error_report_with_indexed_string(SEW_TEXT_UNREADABLE, SEW_STRING_LIST, name);
        return false;
    }
    bool answer = false;
    const int32_t count = dn_dancer_count_get_f(document);
    DT_DATA_HNDL first = count > 0 ? dn_dancer_hndl_indexed_get_f(document, 0) : DT_DATA_HNDL();
    // Gives a null part for a joint without geometry, which turns the answer to false.
    const auto part_of = [](DT_DATA_HNDL from, int16_t joint) {
        O3_OBJECT_3D_HNDL source = skj_joint_object_3d_get_f(dr_dancer_skeleton_get_f(from), joint);
        return source ? dt_data_duplicate_f(source.as<DT_DATA_HEADER_TYPE_STRUCT>()).as<O3_OBJECT_3D_TYPE_STRUCT>()
                      : O3_OBJECT_3D_HNDL();
    };
    if (!first) {
        em_error_report_with_indexed_string(SEW_TEXT_NO_FIGURE, SEW_STRING_LIST);
    } else if (count == 1 && !part) {
        // With a single figure and no part asked for there is nothing to choose, so no dialog
        // appears.
        if (dancer) *dancer = dt_data_duplicate_f(first);
        answer = !dancer || *dancer;
    } else if (count == 1 && skj_joint_count_get_f(dr_dancer_skeleton_get_f(first)) == 1) {
        *part = part_of(first, 0);
        answer = bool(*part);
    } else {
        // Several figures, or several joints to take a part from, need the user's choice. The
        // dialog fills both selections, and an empty dancer selection counts as no choice.
        DT_DATA_HNDL chosen = dn_dance_selection_create_f();
        JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(dr_dancer_skeleton_get_f(first));
        if (chosen && joints && fsd_figure_select_dialog_class::do_f(document, chosen, joints, prompt) &&
            dn_dance_selection_count_get_f(chosen) > 0) {
            DT_DATA_HNDL picked = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(chosen, 0));
            if (picked) {
                if (dancer) *dancer = dt_data_duplicate_f(picked);
                // When no joint was picked, the part comes from the root of the picked figure,
                // which need not be the first one in the file.
                const int16_t joint = jts_joint_selected_get_f(joints);
                if (part)
                    *part = part_of(
                        picked, joint != -1 ? joint : sk_skeleton_root_joint_get_f(dr_dancer_skeleton_get_f(picked)));
                answer = (!dancer || *dancer) && (!part || *part);
            }
        }
        jts_joint_selection_dispose(joints);
        dn_dance_selection_dispose(chosen);
    }
    // This must come last, as the dancers and parts looked at above belong to the document.
    dc_document_dispose_f(document, false);
    return answer;
}

// Reference mesh ----------------------------------------------------------------------------------

void sew_skeleton_edit_window_class::mesh_items_setup() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    // The mesh is a dancer stored inside the skeleton itself, so the skeleton is the one place to
    // look for it.
    DT_DATA_HNDL mesh = skeleton ? dt_data_field_hndl_get_f(skeleton, DT_DATA_KIND_DANCER) : DT_DATA_HNDL();
    item_group_enable_change(SEW_ITEM_MESH_REMOVE, SEW_ITEM_MESH_Z, bool(mesh));
    // The arrows are numbered 1062, 1064 and 1066, outside the range of items switched above, and
    // need switching one by one.
    for (int16_t arrows : {SEW_ITEM_MESH_X, SEW_ITEM_MESH_HEIGHT, SEW_ITEM_MESH_Z})
        item_enable_change(int16_t(SEW_ARROWS + arrows), bool(mesh));
    // Choosing stays possible without a mesh, as that is how the first one gets in.
    item_enable(SEW_ITEM_MESH_GROUP);
    item_enable(SEW_ITEM_MESH_CHOOSE);
    if (!mesh) {
        item_string_set_e(SEW_ITEM_MESH_NAME, "");
        return;
    }
    // The model file's name is preferred, then the skeleton's own name. With neither, the text
    // stays empty.
    char name[256] = {}, text[256] = {};
    SK_SKELETON_HNDL mesh_skeleton = dr_dancer_skeleton_get_f(mesh);
    if (DT_DATA_HNDL model = mesh_skeleton
                                 ? dt_data_element_hndl_find_f(mesh_skeleton, DT_DATA_KIND_FILE_PATH, kModelFile)
                                 : DT_DATA_HNDL()) {
        fp_file_path_file_name_get(model, name, sizeof name);
        fm_file_name_text_get_f(name, text, sizeof text);
    } else if (mesh_skeleton) {
        sk_skeleton_name_get(mesh_skeleton, text);
    }
    std::strcpy(name, text);
    item_string_set_e(SEW_ITEM_MESH_NAME, name);
    // The placement is shown as stored, without the dancer's scale that lengths, pivots and
    // offsets are multiplied by.
    item_float_set_e(SEW_ITEM_MESH_X, drf_dancer_frame_value_get_f(mesh, 0.0f, kMeshX), SEW_DIGITS);
    item_float_set_e(SEW_ITEM_MESH_HEIGHT, drf_dancer_frame_value_get_f(mesh, 0.0f, kMeshHeight), SEW_DIGITS);
    item_float_set_e(SEW_ITEM_MESH_Z, drf_dancer_frame_value_get_f(mesh, 0.0f, kMeshZ), SEW_DIGITS);
}

void sew_skeleton_edit_window_class::mesh_choose() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (!skeleton) return;
    char prompt[256] = {};
    st_indexed_str_get_f(SEW_STRING_LIST, SEW_TEXT_MESH_PROMPT, prompt);
    DT_DATA_HNDL chosen{};
    if (!figure_and_object_get_from_file_f(&chosen, nullptr, prompt) || !chosen) return;
    // The old mesh goes only after a new one has been read, so cancelling the choice keeps it. It
    // has to go before the insert, because the skeleton is searched for a single dancer by kind.
    if (DT_DATA_HNDL old = dt_data_field_hndl_get_f(skeleton, DT_DATA_KIND_DANCER))
        dt_data_element_data_hndl_delete(skeleton, old);
    // A true answer means the insert failed and the duplicate is still owned here; after success
    // it belongs to the skeleton.
    if (dt_data_element_hndl_insert_e(skeleton, chosen, -1)) {
        dt_data_dispose(chosen);
        return;
    }
    sew_dancer_transparency_set_e(chosen, SEW_MESH_TRANSPARENCY);
    // Unpinned and with its placement at zero, the mesh starts at the origin, where the preview
    // draws the figure.
    dr_dancer_pin_to_floor_set(chosen, 0);
    for (int32_t kind : {kMeshX, kMeshZ, kMeshHeight}) drf_dancer_frame_value_set_without_undo_e(chosen, 0, kind, 0.0f);
    if (preview_get_f()) preview_get_f()->touch(nullptr);
    // The box is set first because mesh_show reads it; a mesh chosen while meshes were hidden thus
    // becomes visible.
    item_value_set_e(SEW_ITEM_MESH_SHOW, 1);
    mesh_show();
    mesh_items_setup();
}

void sew_skeleton_edit_window_class::mesh_remove() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (DT_DATA_HNDL mesh = skeleton ? dt_data_field_hndl_get_f(skeleton, DT_DATA_KIND_DANCER) : DT_DATA_HNDL())
        dt_data_element_data_hndl_delete(skeleton, mesh);
    if (preview_get_f()) preview_get_f()->touch(nullptr);
    // With the mesh gone, this clears its name and disables the items that act on it.
    mesh_items_setup();
}

void sew_skeleton_edit_window_class::mesh_show() {
    if (preview_get_f()) preview_get_f()->mesh_visable_change(item_value_get_f(SEW_ITEM_MESH_SHOW) != 0);
}

void sew_skeleton_edit_window_class::mesh_origin_change() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    DT_DATA_HNDL mesh = skeleton ? dt_data_field_hndl_get_f(skeleton, DT_DATA_KIND_DANCER) : DT_DATA_HNDL();
    if (!mesh) return;
    float x = 0.0f, height = 0.0f, z = 0.0f;
    // All three numbers must be readable before one is written, so a half-typed field does not
    // move the mesh along the other axes.
    if (!item_float_get_f(SEW_ITEM_MESH_X, &x) || !item_float_get_f(SEW_ITEM_MESH_HEIGHT, &height) ||
        !item_float_get_f(SEW_ITEM_MESH_Z, &z))
        return;
    drf_dancer_frame_value_set_without_undo_e(mesh, 0, kMeshX, x);
    drf_dancer_frame_value_set_without_undo_e(mesh, 0, kMeshHeight, height);
    drf_dancer_frame_value_set_without_undo_e(mesh, 0, kMeshZ, z);
    if (preview_get_f()) preview_get_f()->touch(nullptr);
}

bool sew_dancer_transparency_set_e(DT_DATA_HNDL dancer, float transparency) {
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    const int16_t count = skeleton ? skj_joint_count_get_f(skeleton) : 0;
    for (int16_t j = 0; j < count; ++j) {
        // A joint that has no material of its own gets a new one first. A failure ends the loop,
        // and the joints done so far keep their new transparency.
        JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_get_from_dancer_f(dancer, j);
        if (!material) {
            material = jom_joint_material_create_f();
            if (!material) break;
            if (!jom_material_hndl_insert_f(material, dancer, j)) {
                // The material was not taken over by the dancer, so it is disposed here.
                jom_joint_material_dispose_f(material);
                break;
            }
        }
        (*material)->transparency = transparency;
    }
    return em_error_occurred_f();
}
