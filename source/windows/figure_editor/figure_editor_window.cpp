/*
 * Builds, lays out and keeps current an editor window that shows one dancer of a dance or one
 * stance of a palette. Creation makes an empty selection and then the child views, some of which
 * depend on the kind of document. From then on the selection leads: it names the dancer, the frame
 * picks the pose, and selection_changed loads that pose into the figure view along with the
 * colour, title and movie background. Changes of the view travel back through the child
 * notifications to the bars, axes and spheres. Saving and restoring go through the same frame and
 * selection methods.
 */
#include "figure_editor/figure_editor_window.h"

#include <algorithm>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "figure_editor/enter_body.h"
#include "dance_windows/frame_number_view.h"
#include "documents/document.h"
#include "figure_editor/body_commands.h"
#include "figure_editor/figure_edit_view.h"
#include "movies/movie_backgrounds.h"
#include "palettes/stance_edit_window.h"
#include "platform/menu.h"
#include "platform/window_arrange.h"
#include "view_framework/buttons.h"
#include "figure_drawing/orthogonal_view.h"
#include "view_framework/simple_controls.h"
#include "view_framework/sphere_control.h"
#include "view_framework/text_edit_view.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"
#include "widgets/axis_edit_widget.h"
#include "widgets/reference_axes_view.h"
#include "widgets/rotate_bar.h"
#include "widgets/zoom_bar.h"

namespace {

// Thickness of the bars along the right and bottom edges. Creation and resize_contents both use
// it, so the two layouts stay in line.
constexpr int16_t kFewBar = 16;
constexpr int32_t kFewScrollRange = 15000;
constexpr float kFewVerticalAngle = -10.0f;
constexpr int32_t kFewZoom = 3000, kFewZoomMin = 0, kFewZoomMax = 180000, kFewZoomStep = 100;

// A check box or radio button titled by its string.
template <class T, class F>
T* few_titled(F create, int32_t string, int16_t id, int16_t top, int16_t bottom, ve_view_class* parent) {
    // The titled controls share the columns 2 to 83 at the left of the figure view and differ in
    // their rows alone.
    char title[256] = {};
    st_string_get_f(title, string);
    return create(parent, id, top, 2, bottom, 83, title, true);
}

} // namespace

// Installed as the class function for this kind of window, so vw_view_window_create_f can make the
// object without knowing its type.
vwc_view_window_class* few_figure_editor_window_new_f() { return new few_figure_editor_window; }

// The cast gives null for a window of another kind, so callers can pass any window id and test the
// result.
few_figure_editor_window* few_figure_editor_get_f(int32_t window) {
    return dynamic_cast<few_figure_editor_window*>(vw_view_window_obj_get_f(window));
}

// Places a new editor at the right edge of the area, FEW_WIDTH wide but starting no further left
// than FEW_LEFT_MIN. Working on a copy lets area and out be the same rectangle.
void few_figure_editor_rect_get(const gm_2d_rect_type* area, gm_2d_rect_type* out) {
    gm_2d_rect_type r = *area;
    r.top = int16_t(r.top + FEW_TOP_OFFSET);
    r.left = int16_t(std::max<int32_t>(r.right - FEW_WIDTH, FEW_LEFT_MIN));
    // The top has already been moved down, so the height is three quarters of what is left below
    // it. With 800 left that is 600, unless FEW_HEIGHT_MAX is less.
    r.bottom = int16_t(r.top + std::min<int32_t>((r.bottom - r.top) * 3 / 4, FEW_HEIGHT_MAX));
    *out = r;
}

// Makes an editor and fills it with a selection, a pose and a title colour; -1 when the window
// cannot be made. The selection is handed over: dance_selection_set may keep it or dispose of it,
// so the caller must not use it afterwards.
int32_t few_figure_editor_open_f(int32_t document, int32_t, DT_DATA_HNDL selection, SJV_VALUES_HNDL pose,
                                 const gm_color_type* colour, int16_t) {
    gm_2d_rect_type area{}, r{};
    wa_window_arrange_background_layer_rect_get(&area);
    few_figure_editor_rect_get(&area, &r);
    const int32_t id = vw_view_window_create_f(VW_WINDOW_KIND_FIGURE_EDITOR, document, &r, 0, "");
    few_figure_editor_window* window = few_figure_editor_get_f(id);
    if (!window) return -1;
    window->resize();
    window->color_title_bar_set(colour);
    // The selection goes in before the pose, so the pose given by the caller is the one that stays
    // on show.
    window->dance_selection_set(selection);
    window->edit_begin_e(pose);
    dc_document_window_titles_update_f(document);
    return id;
}

// Creation -------------------------------------------------------------------------------------------

bool few_figure_editor_window::create_e() {
    // With no dancer recorded, the first dancer that selection_changed finds counts as new and
    // gets its movie background.
    shown_dancer_ = nullptr;
    if (dwc_dance_window_class::create_e()) return true;
    text_size_set(FEW_TEXT_SIZE);
    // An empty selection is accepted here because none is held yet. Once it is in place
    // dance_selection_set refuses null, so the other methods have a selection to ask.
    dance_selection_set(dn_dance_selection_create_f());
    children_create_e();
    return em_error_occurred_f();
}

bool few_figure_editor_window::dance_document_f() {
    // Tells a dance from a stance palette. The answer decides which controls are made and whether
    // the selection's id is looked up as a dancer.
    return dc_document_kind_get_f(document_id_get_f()) == DC_KIND_DANCE;
}

bool few_figure_editor_window::children_create_e() {
    // Makes the children and stops at the first failure with true. Negative bounds count from the
    // right or bottom edge. The figure view has to exist before the bars, since each is added to
    // it as a control.
    if (!sep_separator_view_class::separator_view_create_f(this, FEW_ITEM_SEPARATOR, 0, 83, -15, 86)) return true;
    figure_edit_view_ = fev_figure_edit_view_class::create_figure_edit_view_f(this, FEW_ITEM_VIEW, FEV_VIEW_KIND, 0, 86,
                                                                              -kFewBar, -86, "");
    if (!figure_edit_view_) return true;
    // The scroll bars start at 0 in the middle of a range that is equal on both sides, so the
    // figure can be moved as far one way as the other.
    if (figure_edit_view_->scroll_initialize_e(FEW_ITEM_SCROLL_VERTICAL, VIC_AXIS_VERTICAL, 158, -kFewBar, -14, 0,
                                               -kFewScrollRange, kFewScrollRange, 0, 1) ||
        figure_edit_view_->scroll_initialize_e(FEW_ITEM_SCROLL_HORIZONTAL, VIC_AXIS_HORIZONTAL, -kFewBar, 207, 0, -14,
                                               -kFewScrollRange, kFewScrollRange, 0, 1))
        return true;
    vertical_rotate_bar_ = rb_rotate_bar_class::rotate_bar_create_f(this, FEW_ITEM_ROTATE_VERTICAL, 0, -kFewBar, 80, 0,
                                                                    0, kFewVerticalAngle);
    if (!vertical_rotate_bar_ || figure_edit_view_->control_add_e(vertical_rotate_bar_)) return true;
    // The view starts at the bar's tilt, so the floor shows under the figure.
    vertical_rotate_bar_->owner_update();
    horizontal_rotate_bar_ =
        rb_rotate_bar_class::rotate_bar_create_f(this, FEW_ITEM_ROTATE_HORIZONTAL, -kFewBar, 128, 0, 208, 1, 0.0f);
    if (!horizontal_rotate_bar_ || figure_edit_view_->control_add_e(horizontal_rotate_bar_)) return true;
    // The zoom bar fills the strip between the rotate bar, which ends at 80, and the scroll bar,
    // which starts at 158. The small overlaps let neighbours share a border.
    zoom_bar_ = zb_zoom_bar_class::zoom_bar_create_f(this, FEW_ITEM_ZOOM, 79, -kFewBar, 159, 0, kFewZoom, kFewZoomMin,
                                                     kFewZoomMax, kFewZoomStep);
    if (!zoom_bar_ || figure_edit_view_->control_add_e(zoom_bar_)) return true;
    char title[256] = {};
    // The titles are stored in the opposite order to the spheres on screen: entry 1 is for the
    // upper, entry 0 for the lower.
    st_indexed_str_get_f(FEW_STRING_LIST_SPHERES, 1, title);
    upper_sphere_ =
        sph_sphere_control_class::sphere_control_create_f(this, FEW_ITEM_UPPER_SPHERE, 4, 1, 65, 82, title, true);
    if (!upper_sphere_) return true;
    st_indexed_str_get_f(FEW_STRING_LIST_SPHERES, 0, title);
    lower_sphere_ =
        sph_sphere_control_class::sphere_control_create_f(this, FEW_ITEM_LOWER_SPHERE, 69, 1, 130, 82, title, true);
    if (!lower_sphere_) return true;
    // Pairs each widget's member with its place, label and colour so that one loop can make all
    // three. Each is 72 high with a gap of 1 to the next, and the colours are full red, green and
    // blue in 16 bits.
    const struct {
        aew_axis_edit_widget** field;
        int16_t id, top, bottom;
        const char* label;
        gm_color_type colour;
    } axes[] = {{&x_axis_widget_, FEW_ITEM_X_AXIS, 131, 203, "x", {65535, 0, 0, 0}},
                {&y_axis_widget_, FEW_ITEM_Y_AXIS, 204, 276, "y", {0, 65535, 0, 0}},
                {&z_axis_widget_, FEW_ITEM_Z_AXIS, 277, 349, "z", {0, 0, 65535, 0}}};
    // The position in the table is also the axis number handed to the widget, which axis_message
    // gets back through axis(). The rows must therefore stay in the order x, y, z.
    for (int16_t axis = 0; axis < 3; ++axis) {
        const auto& a = axes[axis];
        *a.field = aew_axis_edit_widget::aew_axis_edit_widget_create_f(this, a.id, a.top, 2, a.bottom, 83, a.label,
                                                                       a.colour, axis);
        if (!*a.field) return true;
    }
    // The view is 70 wide and 210 high, three squares one above the other. resize_contents keeps
    // this proportion with its side s.
    orthogonal_view_ = orv_orthogonal_view::create_orthogonal_view_f(this, FEW_ITEM_ORTHOGONAL, ORV_ITEM_KIND, 0, -86,
                                                                     210, -kFewBar, "");
    if (!orthogonal_view_ || figure_edit_view_->control_add_e(orthogonal_view_)) return true;
    reference_axes_view_ =
        rav_reference_axes_view::reference_axes_view_create_f(this, FEW_ITEM_REFERENCE_AXES, 210, -86, 280, -kFewBar);
    if (!reference_axes_view_) return true;
    if (!pcv_placard_view_class::placard_view_create_f(this, FEW_ITEM_PLACARD, 280, -86, -15, -kFewBar)) return true;
    side_separator_ =
        sep_separator_view_class::separator_view_create_f(this, FEW_ITEM_SIDE_SEPARATOR, 210, -86, -15, -85);
    if (!side_separator_) return true;
    const bool dance = dance_document_f();
    // A stance palette has no timeline to take a range from, so these controls are left out there
    // and range_edit_on_f answers false.
    if (dance) {
        range_edit_check_box_ = few_titled<cbc_check_box_class>(
            cbc_check_box_class::check_box_create_f, FEW_STRING_RANGE_EDIT, FEW_ITEM_RANGE_EDIT, 350, 367, this);
        absolute_radio_ = few_titled<rdb_radio_button_class>(rdb_radio_button_class::radio_button_create_f,
                                                             FEW_STRING_ABSOLUTE, FEW_ITEM_ABSOLUTE, 370, 387, this);
        relative_radio_ = few_titled<rdb_radio_button_class>(rdb_radio_button_class::radio_button_create_f,
                                                             FEW_STRING_RELATIVE, FEW_ITEM_RELATIVE, 390, 407, this);
        if (!range_edit_check_box_ || !absolute_radio_ || !relative_radio_) return true;
        // Absolute is the first choice, but both buttons stay disabled until check_box_message
        // sees range edit turned on.
        absolute_radio_->value_set(1);
        absolute_radio_->enable_change(false);
        relative_radio_->enable_change(false);
    }
    root_drag_check_box_ = few_titled<cbc_check_box_class>(cbc_check_box_class::check_box_create_f,
                                                           FEW_STRING_ROOT_DRAG, FEW_ITEM_ROOT_DRAG, 410, 427, this);
    root_rotate_check_box_ = few_titled<cbc_check_box_class>(
        cbc_check_box_class::check_box_create_f, FEW_STRING_ROOT_ROTATE, FEW_ITEM_ROOT_ROTATE, 430, 447, this);
    limits_edit_check_box_ = few_titled<cbc_check_box_class>(
        cbc_check_box_class::check_box_create_f, FEW_STRING_LIMITS_EDIT, FEW_ITEM_LIMITS_EDIT, 450, 467, this);
    limits_on_check_box_ = few_titled<cbc_check_box_class>(cbc_check_box_class::check_box_create_f,
                                                           FEW_STRING_LIMITS_ON, FEW_ITEM_LIMITS_ON, 470, 487, this);
    if (!root_drag_check_box_ || !root_rotate_check_box_ || !limits_edit_check_box_ || !limits_on_check_box_)
        return true;
    // Disabled to match the root drag box, which starts unchecked; check_box_message enables it
    // with that box.
    root_rotate_check_box_->enable_change(false);
    limits_on_check_box_->value_set(1);
    if (dance) {
        // In a dance the bottom left corner holds the frame number, in a stance palette the
        // stance's name. Both use the same item id, so childs_message_f has to compare the pointer
        // as well.
        frame_number_view_ = fnv_frame_number_view::create_frame_number_view_f(
            this, FEW_ITEM_FRAME_NUMBER, FNV_VIEW_KIND, -kFewBar, 0, 0, 128, true, true, true, true);
        return !frame_number_view_;
    }
    stance_name_view_ =
        tev_text_edit_view::text_edit_view_create_f(this, FEW_ITEM_FRAME_NUMBER, -13, 2, 0, 126, "", false);
    return !stance_name_view_;
}

// Layout ---------------------------------------------------------------------------------------------

void few_figure_editor_window::resize_contents() {
    // Fits the right column and the strip of bars to the window's new size. The controls in the
    // left column keep their places, and the figure view takes the width in between.
    gm_2d_rect_type b{};
    bounds_get(&b);
    // The window's bounds reach one past its content on the right and the bottom.
    const int32_t w = b.right - b.left - 1, h = b.bottom - b.top - 1;
    // The side of one square in the right column, which holds three for the orthogonal view and
    // one for the axes. With w 600 and h 500 it is the smaller of 200 and 121, so 121; four
    // squares then reach 484, just above the bottom bar.
    int32_t s = std::min<int32_t>(w / 3, (h - kFewBar) / 4);
    if (w / 3 < 0) s = 0;
    // Missing children are passed over, so the layout works before all of them have been made.
    const auto at = [&](ve_view_class* v, int32_t top, int32_t left, int32_t bottom, int32_t right) {
        if (v) v->bound_relative_set(int16_t(top), int16_t(left), int16_t(bottom), int16_t(right));
    };
    // Left edge of the right column, counted from the window's right edge: 137 in from it when s
    // is 121.
    const int32_t column = -(kFewBar + s);
    at(orthogonal_view_, 0, column, 3 * s, -kFewBar);
    // Where there is a separator the view starts one further right and leaves that column to the
    // line.
    at(reference_axes_view_, 3 * s, side_separator_ ? column + 1 : column, 4 * s, -kFewBar);
    at(side_separator_, 3 * s, column, -15, column + 1);
    ve_view_class* placard = child_find_f(FEW_ITEM_PLACARD);
    at(placard, 4 * s, side_separator_ ? column + 1 : column, -kFewBar, -kFewBar);
    if (figure_edit_view_) {
        // The figure view keeps its top, left and bottom; its right edge alone moves to meet the
        // column.
        gm_2d_rect_type r{};
        figure_edit_view_->bound_relative_get(&r);
        at(figure_edit_view_, r.top, r.left, r.bottom, column);
    }
    ve_view_class* scroll = child_find_f(FEW_ITEM_SCROLL_VERTICAL);
    // Places the rotate bar, the zoom bar and the scroll bar one below the other. The scroll bar
    // changes only its top, so it still reaches down to the corner.
    const auto strip = [&](int32_t rotate_bottom, int32_t zoom_top, int32_t zoom_bottom, int32_t scroll_top) {
        at(vertical_rotate_bar_, 0, -kFewBar, rotate_bottom, 0);
        at(zoom_bar_, zoom_top, -kFewBar, zoom_bottom, 0);
        if (scroll) {
            gm_2d_rect_type r{};
            scroll->bound_relative_get(&r);
            at(scroll, scroll_top, r.left, r.bottom, r.right);
        }
    };
    // A tall window gets the same positions as at creation, and the scroll bar takes the extra
    // height.
    if (h >= FEW_STRIP_FULL_HEIGHT) {
        strip(80, 79, 159, 158);
    } else {
        // A low window shares its height in thirds: an h of 166 makes t 50, so the zoom bar runs
        // from 50 to 100 and the scroll bar starts at 100.
        const int32_t t = (h - kFewBar) / 3;
        strip(t, t, 2 * t, 2 * t);
    }
    if (frame_number_view_) frame_number_view_->touch(nullptr);
    if (horizontal_rotate_bar_) horizontal_rotate_bar_->touch(nullptr);
    if (figure_edit_view_) figure_edit_view_->touch(nullptr);
    dwc_dance_window_class::resize_contents();
}

// Frames and selections -------------------------------------------------------------------------------

void few_figure_editor_window::frame_set(int32_t frame) {
    // Moves the window to a frame without loading the pose found there; frame_change does both.
    dwc_dance_window_class::frame_set(frame);
    DT_DATA_HNDL selection = dance_selection_get_f();
    if (!selection) return;
    // Without a range the selection follows the frame as a single one: frame 12 is stored as 12 to
    // 13. With a range in force the selection is left as it is.
    if (!range_edit_enabled()) {
        const int32_t dancer = dancer_id_get_f();
        if (dancer != -1) dn_dance_selection_set_e(selection, dancer, frame, frame + 1);
    }
    if (frame_number_view_) frame_number_view_->touch(nullptr);
    // The movie behind the figure has to show the same moment as the pose, so it is moved with the
    // frame.
    if (figure_edit_view_)
        mbg_movie_background_frame_set_f(figure_edit_view_, dancer_get_f(), frame,
                                         dn_dance_frame_rate_get_f(document_id_get_f()),
                                         figure_edit_view_->origin_get_f(2));
}

// Goes to a frame and starts editing the pose there. The frame is set first because the editing
// that begins next works at the window's own frame.
void few_figure_editor_window::frame_change(int32_t frame) {
    frame_set(frame);
    const int32_t document = document_id_get_f();
    dn_dance_enter_body_frame_edit_begin(document, vw_id_get_f(this));
    // In a stance palette each frame has its own name, so the field and the window title change
    // with the frame.
    if (stance_name_view_) {
        char name[256] = {};
        se_stance_edit_name_get_f(document, frame_get_f(), name);
        stance_name_view_->string_set_e(name);
        dc_document_window_titles_update_f(document);
    }
    cm_commands_enable_handle();
}

// Takes over the selection it is given: it is either kept by the base class or disposed of here.
// Null is ignored once a selection is held, and handing in the held one does nothing.
void few_figure_editor_window::dance_selection_set(DT_DATA_HNDL selection) {
    DT_DATA_HNDL held = dance_selection_get_f();
    if (selection == held || (held && !selection)) return;
    // The window always names a dancer once it has one: an equal or an empty selection is
    // dropped and the held one kept.
    if (held && selection &&
        (dn_dance_selection_equal_f(selection, held) || dn_dance_selection_count_get_f(selection) == 0)) {
        // This selection is dropped but was handed over to the window, so nobody else would free
        // it.
        dn_dance_selection_dispose(selection);
        return;
    }
    dwc_dance_window_class::dance_selection_set(selection);
}

// Brings the window in line with its selection: one dancer, its background, colour and title, then
// its pose at the frame. Without a dancer the window stays as it was.
void few_figure_editor_window::selection_changed() {
    if (dancer_id_get_f() == -1) return;
    // The editor shows one dancer: the selection keeps its first entry only.
    DT_DATA_HNDL selection = dance_selection_get_f();
    // Deletes the entry at index 1 until one is left. Of the dancers 4, 7 and 9 it removes 7, then
    // 9, and 4 remains.
    while (dn_dance_selection_count_get_f(selection) > 1)
        dn_dance_selection_delete(selection, dn_dance_selection_dancer_id_get_f(selection, 1));
    DT_DATA_HNDL dancer = dancer_get_f();
    if (!dancer) return;
    // Compared with the dancer shown last, so a mere change of frame does not rebuild the movie
    // backgrounds.
    if (dancer != shown_dancer_) dancer_changed();
    const int32_t document = document_id_get_f();
    if (dance_document_f()) {
        if (DT_DATA_HNDL info = dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO)) {
            const gm_color_type colour = (*info.as<DR_DANCER_INFO_TYPE>())->normal_color;
            color_title_bar_set(&colour);
        }
        dc_document_window_titles_update_f(document);
    }
    // The joint values fetched here belong to this method, which is why both ways out dispose of
    // them.
    SJV_VALUES_HNDL values = dr_dancer_frame_joints_values_get_f(dancer, frame_get_f());
    if (!values || !figure_edit_view_) {
        sjv_joints_values_dispose(values);
        return;
    }
    figure_edit_view_->joints_values_change_e(values, this);
    // The joint controls still show the former pose, so they are refreshed once the view has the
    // new one.
    joints_selection_changed();
    sjv_joints_values_dispose(values);
}

// Records the dancer before showing its background, because background_show does nothing while
// none is recorded.
void few_figure_editor_window::dancer_changed() {
    shown_dancer_ = dancer_get_f();
    background_show();
}

// Removes the old backgrounds before adding those of the dancer, so calling it again does not pile
// them up. With no dancer shown the view is left without a background.
void few_figure_editor_window::background_show() {
    if (!figure_edit_view_) return;
    mbg_movie_background_remove_f(figure_edit_view_);
    if (!shown_dancer_) return;
    DT_DATA_HNDL dancer = dancer_get_f();
    mbg_movie_backgrounds_add_f(figure_edit_view_, dancer);
    // A background just added has to be brought to the window's frame, as frame_set would do at
    // the next change.
    mbg_movie_background_frame_set_f(figure_edit_view_, dancer, frame_get_f(),
                                     dn_dance_frame_rate_get_f(document_id_get_f()),
                                     figure_edit_view_->origin_get_f(2));
}

// The recorded dancer is kept, so background_show can bring the backgrounds back.
void few_figure_editor_window::background_hide() {
    if (figure_edit_view_) mbg_movie_background_remove_f(figure_edit_view_);
}

// Getters ----------------------------------------------------------------------------------------------

fev_figure_edit_view_class* few_figure_editor_window::figure_edit_view_get_f() { return figure_edit_view_; }

// The handle is the view's own, not a copy, and is empty when there is no view.
SJV_VALUES_HNDL few_figure_editor_window::joints_values_get_f() {
    return figure_edit_view_ ? figure_edit_view_->joints_values_get_f() : SJV_VALUES_HNDL();
}

SK_SKELETON_HNDL few_figure_editor_window::skeleton_get_f() {
    return figure_edit_view_ ? figure_edit_view_->skeleton_get_f() : SK_SKELETON_HNDL();
}

DT_DATA_HNDL few_figure_editor_window::joints_selection_get_f() {
    return figure_edit_view_ ? figure_edit_view_->joints_selection_get_f() : DT_DATA_HNDL();
}

void few_figure_editor_window::joints_selection_set(JTS_SELECTION_HNDL selection) {
    if (figure_edit_view_) figure_edit_view_->joints_selection_change_e(selection);
}

// The first entry is enough, as selection_changed cuts the selection down to one. The result is -1
// when no dancer is named.
int32_t few_figure_editor_window::dancer_id_get_f() {
    return dn_dance_selection_dancer_id_get_f(dance_selection_get_f(), 0);
}

DT_DATA_HNDL few_figure_editor_window::dancer_get_f() {
    const int32_t id = dancer_id_get_f();
    // In a stance palette the id in the selection does not stand for a dancer of the document, so
    // the answer there is null.
    if (id == -1 || !dance_document_f()) return nullptr;
    return dn_dancer_hndl_get_f(document_id_get_f(), id);
}

DT_DATA_HNDL few_figure_editor_window::stage_floor_get_f() {
    return figure_edit_view_ ? figure_edit_view_->stage_floor_get_f() : DT_DATA_HNDL();
}

// Counts the selected joints of the figure, not the frames or dancers of the dance selection.
int32_t few_figure_editor_window::selection_size_get_f() {
    return figure_edit_view_ ? figure_edit_view_->joints_selected_count_f() : 0;
}

// Without a figure view the base class answers.
int16_t few_figure_editor_window::simple_view_get_f() {
    return figure_edit_view_ ? figure_edit_view_->simple_view_get_f() : dwc_dance_window_class::simple_view_get_f();
}

void few_figure_editor_window::simple_view_change(int16_t view) {
    if (figure_edit_view_) figure_edit_view_->simple_view_change(view);
}

// Window events ------------------------------------------------------------------------------------------

void few_figure_editor_window::childs_view_changed(ve_view_class* child, ve_view_class* origin, intptr_t kind) {
    // Follows a turn, shift or zoom of the figure view: the orthogonal view, the axes and the
    // spheres show the new direction, and the rotate bars move to the new angles.
    dwc_dance_window_class::childs_view_changed(child, origin, kind);
    if (!figure_edit_view_ || child != figure_edit_view_) return;
    if (orthogonal_view_) orthogonal_view_->touch(nullptr);
    update_axes_view();
    update_spheres();
    const auto bar_follow = [&](rb_rotate_bar_class* bar, int16_t axis) {
        // The bar that caused the change already stands at its value. Setting it again would
        // interfere with the drag.
        if (!bar || origin == bar) return;
        // Cuts the angle to whole bar units, dropping the fraction. If a degree had 10 units,
        // 12.34 would become 123 units and be shown as 12.3.
        const float units = float(figure_edit_view_->rotate_get_f(axis)) * FEW_BAR_UNITS_PER_DEGREE;
        bar->float_value_set(float(int16_t(int32_t(units))) / FEW_BAR_UNITS_PER_DEGREE);
    };
    bar_follow(vertical_rotate_bar_, 0);
    bar_follow(horizontal_rotate_bar_, 1);
    cm_commands_enable_handle();
}

void few_figure_editor_window::childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) {
    dwc_dance_window_class::childs_selection_changed(child, sender, value);
    // Only a change of joints in the figure view matters to the joint controls.
    if (child && child == figure_edit_view_) joints_selection_changed();
}

// Saved state ----------------------------------------------------------------------------------------------

bool few_figure_editor_window::save_e(DT_DATA_HNDL record) {
    // Adds to the base class's record the selection, the view's angles and zoom, and the stage
    // floor. True means that something failed.
    if (dwc_dance_window_class::save_e(record)) return true;
    const int32_t id = vw_id_get_f(this);
    dw_dance_window_save(id, record);
    dw_dance_window_3d_save(id, record, FEW_ITEM_VIEW, FEW_ITEM_ROTATE_VERTICAL, FEW_ITEM_ROTATE_HORIZONTAL,
                            FEW_ITEM_ZOOM);
    if (DT_DATA_HNDL floor = stage_floor_get_f()) {
        // The record takes over what is inserted, so it gets a copy and the view keeps its floor.
        // If the insertion fails the copy still belongs here and is disposed of.
        DT_DATA_HNDL copy = dt_data_duplicate_f(floor);
        if (copy && dt_data_element_hndl_insert_e(record, copy, -1)) dt_data_dispose(copy);
    }
    return em_error_occurred_f();
}

bool few_figure_editor_window::restore_e(DT_DATA_HNDL record) {
    // Rebuilds the window from a record. The selection has to come first, since the dancer test
    // and the frame below both depend on it.
    if (dwc_dance_window_class::restore_e(record)) return true;
    const int32_t id = vw_id_get_f(this);
    // The state of another kind of window (a stage entered from) gives only its view angles:
    // its selection may name no dancer, which would close the editor.
    WS_WINDOW_SAVE_FIELDS fields{};
    ws_window_save_fields_get(record, &fields);
    const bool own = fields.window_kind == VW_WINDOW_KIND_FIGURE_EDITOR;
    if (own) dw_dance_window_restore(id, record);
    // A figure editor of a dance closes when its dancer is gone; in a stance palette it stays.
    if (own && dance_document_f() && !dancer_get_f()) {
        // The window is gone after this, so the method returns without touching a member. False is
        // returned because a missing dancer is not an error.
        dispose();
        return false;
    }
    dw_dance_window_3d_restore(id, record, FEW_ITEM_VIEW);
    // Goes to the start of the restored selection and loads the pose there. The record of another
    // kind of window leaves the editor at the frame it has.
    if (own) frame_change(dn_dance_selection_start_get_f(dance_selection_get_f()));
    // A view saved with its figure out of sight (as an earlier version left one) opens on it.
    if (figure_edit_view_) figure_edit_view_->figure_show();
    dc_document_window_titles_update_f(document_id_get_f());
    return em_error_occurred_f();
}

// Install ----------------------------------------------------------------------------------------------------

uint8_t few_figure_editor_joint_menu_command_function_f(int16_t menu, int16_t item, char phase) {
    // Serves the enabling and the running of the joint menu. Other phases are reported as not
    // handled.
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // Looks for the front figure editor of any document, since -1 sets no limit to one.
    const int32_t front = vw_view_window_find_f(-1, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
    few_figure_editor_window* window = few_figure_editor_get_f(front);
    // The command goes to the window only while it is active, so a choice from the menu cannot
    // change the joints of an editor in the background.
    if (window && window->active_get_f() && window->figure_edit_view_get_f())
        window->figure_edit_view_get_f()->joints_selection_menu_do_f(menu, item, phase);
    // Item 0 stands for the menu as a whole: it is enabled as soon as there is a figure editor,
    // active or not.
    mn_item_enable_set(menu, 0, window != nullptr);
    return 1;
}

namespace {

// A saved figure editor reopens on its dancer with the dancer's colour; one whose selection
// names no dancer of the document (a stance palette's) is made plainly and restored.
int32_t few_figure_editor_reopen_f(int32_t document, DT_DATA_HNDL saved, const gm_2d_rect_type* rect) {
    // The first call gives -1 when it cannot open the editor on a dancer, and the plain window is
    // made then.
    const int32_t window = dw_dance_window_edit_body_create_and_open(document, saved, rect);
    return window != -1 ? window : vw_view_window_create_f(VW_WINDOW_KIND_FIGURE_EDITOR, document, rect, 0, "");
}

} // namespace

// Registers the editor with the window system, the other dance windows and the menus. It has to
// run before the first figure editor is opened, as windows of this kind are made through the
// functions set here.
void figure_editor_install() {
    few_figure_editor_operations_install();
    vwt_class_function_new_install(VW_WINDOW_KIND_FIGURE_EDITOR, few_figure_editor_window_new_f);
    vwt_open_function_install(VW_WINDOW_KIND_FIGURE_EDITOR, few_figure_editor_reopen_f);
    cm_menu_command_function_set(FEW_MENU_JOINTS, few_figure_editor_joint_menu_command_function_f);
    bc_body_commands_install();
}
