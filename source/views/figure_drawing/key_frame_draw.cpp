/*
 * Turns a dancer's keyed data into small pictures in a row of frame columns, and draws or
 * hit-tests the whole body at one frame. The three row walks share a scheme: lock the channel,
 * find the first key at or after a start frame, then move right while the key index follows,
 * leaving at the clip's right edge. Element pointers count only under that lock, so each way out
 * of a walk passes the unlock. ky_key_frame_do reads no key directly; it asks for the pose at the
 * frame and disposes of it afterwards.
 */
#include "figure_drawing/key_frame_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "view_framework/orientation_angles_draw.h"
#include "view_framework/view_3d.h"
#include "view_framework/view_windows.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "figure_drawing/skeleton_draw.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_quick_draw.h"
#include "snap/snap.h"
#include "platform/text_edit.h"

namespace {

// Bodies are drawn a tenth larger than the scale that fits the view height.
constexpr float kFigureScaleFactor = 1.1f;
constexpr int16_t kTickLength = 2;
constexpr int16_t kTickTop = 10;
constexpr int16_t kIconTop = 10;
constexpr int16_t kIconBottom = 26;
constexpr int16_t kIconWidth = 16;
constexpr int16_t kBodyCellWidth = 20;
constexpr int16_t kTickCellWidth = 10;
constexpr int16_t kNoteTickWidth = 11;
constexpr int32_t kNoteLookBack = 100;
constexpr int16_t kViewFromAbove = 2;
constexpr gm_color_type kBlack{0, 0, 0, 0};

// The dancer's colour for its bodies; a white dancer is drawn in black, as its row's texts are,
// so that it shows on the white cells.
gm_color_type body_pen_get(DT_DATA_HNDL dancer) {
    gm_color_type pen{};
    dr_dancer_color_get(dancer, &pen);
    if (pen.red == 0xFFFF && pen.green == 0xFFFF && pen.blue == 0xFFFF) pen = kBlack;
    return pen;
}

// A tick of two pixels at (h, v) going down.
void tick_draw(int16_t h, int16_t v) {
    gm_2d_move_to(h, v);
    gm_2d_line(0, kTickLength);
}

// A null clip means no limit, so everything meets it; the intersection itself is thrown away.
bool rect_meets(const gm_2d_rect_type& a, const gm_2d_rect_type* b) {
    gm_2d_rect_type ignored{};
    return !b || gm_2d_rect_intersect(&a, b, &ignored);
}

// Marks the snapped joint of a snap record at the frame in black over the body.
void snap_joint_mark(DT_DATA_HNDL dancer, SK_SKELETON_HNDL skeleton, int32_t frame, const uq_quaternion* orientations,
                     coord3 position, uint16_t turn, float scale) {
    SNP_SNAP_INFO_TYPE snap{};
    // Most of this helper is skipped when the frame has no snap record or the record names no
    // joint (a negative id).
    if (!snp_snap_info_get_f(dancer, frame, &snap) || snap.joint_id < 0) return;
    JTS_SELECTION_HNDL joint = jts_joint_selection_create_f(skeleton);
    if (!joint) return;
    // The selection is cleared first so that the snapped joint is the one joint marked.
    jts_joints_selection_set_all(joint, false);
    jts_joint_selection_set(joint, snap.joint_id, true);
    // The cell's body is drawn with style bits that pin it to the floor, while the mark below uses
    // the plain extents style. Subtracting the floor height by hand brings the mark down onto the
    // body. The position is a by-value copy, so the caller's body does not move.
    position.y -= skd_skeleton_floor_y_meters_get_f(skeleton, orientations, scale);
    gm_color_rgb_foreground_set(&kBlack);
    skd_skeleton_draw(skeleton, orientations, &position, turn, scale, SKD_STYLE_EXTENTS, joint, joint, nullptr, 0, 2, 0,
                      nullptr);
    // Puts the dancer's colour back after the black mark, so later drawing does not inherit black.
    const gm_color_type pen = body_pen_get(dancer);
    gm_color_rgb_foreground_set(&pen);
    jts_joint_selection_dispose(joint);
}

// What a body's picture shows, as its key: everything the drawing reads but where the cell lies.
std::string body_picture_key(SK_SKELETON_HNDL skeleton, DT_DATA_HNDL dancer, int32_t frame, const char* element,
                             int32_t element_size, const int16_t (&cell)[5], gm_color_type pen, float height,
                             uint16_t turn) {
    // The key is a run of raw bytes: fixed-size fields in a fixed order, then the pose. Anything
    // new that changes how a body looks must be added here, or an outdated picture would be shown
    // for it.
    std::string key;
    auto put = [&key](const void* bytes, size_t size) { key.append(static_cast<const char*>(bytes), size); };
    const uint32_t figure[2] = {skeleton.number(), skq_skeleton_quick_draw_hndl_get_f(skeleton).number()};
    SNP_SNAP_INFO_TYPE snap{};
    // A frame without a snap record gives -1, so adding or removing a snap changes the key along
    // with the picture.
    const int16_t snapped = snp_snap_info_get_f(dancer, frame, &snap) ? snap.joint_id : int16_t(-1);
    const uint16_t colour[3] = {pen.red, pen.green, pen.blue};
    put(figure, sizeof figure);
    put(cell, sizeof cell);
    put(colour, sizeof colour);
    put(&height, sizeof height);
    put(&turn, sizeof turn);
    put(&snapped, sizeof snapped);
    // The element's header is left out because it holds the frame, which does not alter the
    // picture: the same pose keyed at frames 10 and 50 adds the same bytes here. The lower limit
    // of 0 keeps an element smaller than its header from becoming a huge unsigned size.
    put(element + sizeof(DT_ELEMENT_HEADER_TYPE),
        size_t(std::max<int32_t>(element_size - int32_t(sizeof(DT_ELEMENT_HEADER_TYPE)), 0)));
    return key;
}

} // namespace

void ky_key_frame_body_draw(DT_DATA_HNDL dancer, int32_t first_frame, int32_t last_frame, int16_t x, int16_t y,
                            int16_t cell_width, int16_t cell_height, int16_t body_offset, int16_t, int16_t view,
                            const gm_2d_rect_type* clip, float dancer_height, int16_t drawing_style,
                            bool jumps_and_turns, kyp_body_pictures_class* pictures) {
    DT_DATA_HNDL keys = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!keys || !skeleton) return;
    const float scale = skd_skeleton_draw_fit_to_view_height_get_f(skeleton) * kFigureScaleFactor;
    const int16_t depth = skd_skeleton_screen_height_to_origin_z_get_f(skeleton, cell_width, 1.0f);
    // Turns a keyed height into the figure's drawn scale. With a scale of 0.55 and a dancer height
    // of 1.1 the factor is 0.5, so a height of 0.4 raises the body by 0.2. A dancer height of 0
    // gives factor 0, which avoids the division and leaves bodies unraised.
    const float height_scale = dancer_height != 0.0f ? scale / dancer_height : 0.0f;
    const gm_color_type pen = body_pen_get(dancer);
    gm_color_rgb_foreground_set(&pen);
    float rx = 0, ry = 0, rz = 0;
    sv3_simple_view_3d_to_degrees(view, &rx, &ry, &rz);
    // The viewing rotation is set once for all the cells; the push here pairs with the pop at the
    // end, so the caller's matrix comes back.
    um_push();
    um_identity();
    um_rotate(ry, 1);
    um_rotate(rx, 0);
    if (view == kViewFromAbove) body_offset = int16_t(body_offset / 2);
    DT_DATA_HNDL heights = jumps_and_turns ? dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_HEIGHTS) : nullptr;
    DT_DATA_HNDL turns = jumps_and_turns ? dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_TURNS) : nullptr;

    dt_data_lock(keys);
    int32_t index = dt_data_element_index_equal_or_greater_get_f(keys, first_frame);
    int32_t frame = first_frame;
    // One column is one frame, while index waits on the next key. With first_frame 10, x 100 and
    // cells 20 wide, a key at frame 12 is passed over at 100 and 120 and drawn at 140. A negative
    // index, meaning no key is left, ends the walk.
    for (int16_t h = x; index >= 0 && frame <= last_frame && (!clip || h <= clip->right);
         h = int16_t(h + cell_width), ++frame) {
        const char* element = dt_data_element_index_ptr_get_f(keys, index);
        DT_ELEMENT_HEADER_TYPE header{};
        // The header is copied out because its frame is needed again after the drawing, when
        // element may no longer point at the key.
        std::memcpy(&header, element, sizeof header);
        if (header.id == frame) {
            const gm_2d_rect_type cell = {y, h, int16_t(y + cell_height), int16_t(h + cell_width)};
            if (rect_meets(cell, clip)) {
                if (cell_width < kTickCellWidth) {
                    tick_draw(int16_t(h + cell_width / 2), int16_t(y + kTickTop));
                } else if (cell_width < kBodyCellWidth) {
                    // Centres the icon in the cell. A cell 18 wide puts it 1 pixel in; one 12 wide
                    // gives -2, so the icon reaches 2 pixels past the cell on both sides.
                    const int16_t left = int16_t(h + (cell_width - kIconWidth) / 2);
                    const gm_2d_rect_type icon = {int16_t(y + kIconTop), left, int16_t(y + kIconBottom),
                                                  int16_t(left + kIconWidth)};
                    gm_small_icon_plot(KYD_ICON_BODY_KEY, &icon);
                } else {
                    gm_3d_view_origin_set(h + cell_width / 2, y + body_offset, depth);
                    // Height and turn start at zero and stay so when their channel is absent,
                    // which leaves the body on the floor and unturned.
                    KY_KEY_HEIGHT_TYPE height{};
                    KY_KEY_TURN_TYPE turn{};
                    if (heights)
                        ky_key_frame_interp_get_f(heights, frame, &height.y, ky_key_frame_interp_function_height_f,
                                                  nullptr);
                    if (turns)
                        ky_key_frame_interp_get_f(turns, frame, &turn.angle, ky_key_frame_interp_function_turn_f,
                                                  nullptr);
                    const coord3 position = {0.0f, height.y * height_scale, 0.0f};
                    const auto* orientations = reinterpret_cast<const uq_quaternion*>(element + sizeof header);
                    // Draws the body and then its snap mark, for direct drawing and for kept
                    // pictures alike. It captures by reference, so it must not be kept beyond this
                    // column. It sets the pen itself and so does not rely on the colour in force
                    // when it runs.
                    auto body = [&] {
                        gm_color_rgb_foreground_set(&pen);
                        skd_skeleton_draw(skeleton, orientations, &position, turn.angle, scale,
                                          skd_drawing_style_type(drawing_style | KYD_STYLE_CELL_BITS), nullptr, nullptr,
                                          nullptr, 0, 1, 0, nullptr);
                        snap_joint_mark(dancer, skeleton, frame, orientations, position, turn.angle, scale);
                    };
                    if (pictures) {
                        // The cell's size and drawing choices go into the key, but not its place,
                        // so a picture can serve the same pose in another column. body_offset is
                        // already halved here for the view from above.
                        const int16_t cell_key[5] = {cell_width, cell_height, body_offset, view, drawing_style};
                        // Room for limbs that reach beyond the cell: a cell 20 wide gets 5 pixels
                        // on each side, making a picture 30 wide.
                        const int16_t spare = int16_t(cell_width / 4);
                        const gm_2d_rect_type picture = {y, int16_t(h - spare), int16_t(y + cell_height),
                                                         int16_t(h + cell_width + spare)};
                        pictures->show(
                            body_picture_key(skeleton, dancer, frame, element, dt_data_element_size_get_f(keys),
                                             cell_key, pen, position.y, turn.angle),
                            picture, body);
                    } else {
                        body();
                    }
                    // The element may have moved while drawing: find it again by its frame.
                    index = dt_data_element_index_equal_get_f(keys, frame);
                }
            }
            // Leaves by break rather than return, so the unlock and the matrix pop below still
            // happen.
            if (vw_view_window_interupt_redraw()) break;
        }
        // Moves on once the column has reached the key's frame; a key further ahead is kept for a
        // later column.
        if (header.id <= frame) index = ky_key_frame_next_get_f(keys, index);
    }
    dt_data_unlock(keys);
    um_pop();
}

void ky_key_frame_text_draw(DT_DATA_HNDL dancer, int32_t channel, int32_t first_frame, int16_t x, int16_t y,
                            int32_t left_out, int16_t column_width, int16_t box_width, int16_t box_height,
                            const gm_2d_rect_type* clip) {
    DT_DATA_HNDL notes = dt_data_field_hndl_get_f(dancer, channel);
    if (!notes) return;
    // The text bytes one element can hold after its header, used below as the limit on reading the
    // text.
    const int32_t capacity = dt_data_element_size_get_f(notes) - int32_t(sizeof(DT_ELEMENT_HEADER_TYPE));
    if (capacity <= 0) return;
    int32_t start = first_frame;
    int32_t h = x;
    const int32_t before = dt_data_element_index_equal_or_less_get_f(notes, first_frame);
    if (before >= 0) {
        DT_ELEMENT_HEADER_TYPE header{};
        dt_data_element_get_partial_f(notes, &header, before, sizeof header, 0);
        // Moves the start back to a note that began earlier, and h with it, so columns stay
        // aligned. With first_frame 50, x 200, columns 10 wide and a note at 45, h becomes 150 and
        // start 45; a note at 52 then lands at 150 + 70 = 220, the same as 200 + 20. A note 100 or
        // more frames back is ignored.
        if (first_frame - header.id < kNoteLookBack) {
            h -= (first_frame - header.id) * column_width;
            start = header.id;
        }
    }
    dt_data_lock(notes);
    for (int32_t index = dt_data_element_index_equal_or_greater_get_f(notes, start); index >= 0;
         index = ky_key_frame_next_get_f(notes, index)) {
        const char* element = dt_data_element_index_ptr_get_f(notes, index);
        DT_ELEMENT_HEADER_TYPE header{};
        std::memcpy(&header, element, sizeof header);
        const int32_t left = h + (header.id - start) * column_width;
        // Notes come in frame order, so the first one beyond the right edge ends the walk.
        if (clip && left > clip->right) break;
        if (header.id == left_out) continue;
        // The header's user_data holds the note's length in frames, and zero or less counts as
        // one. With a box width of 30 and columns of 10, a length of 4 gives a box 30 + 3 * 10 =
        // 60 wide.
        const int32_t length = header.user_data > 0 ? header.user_data : 1;
        const int32_t right = left + box_width + (length - 1) * column_width;
        if (clip && right < clip->left) continue;
        if (right - left < kNoteTickWidth) {
            tick_draw(int16_t(left + column_width / 2), int16_t(y + kTickTop));
            continue;
        }
        const gm_2d_rect_type box = {y, int16_t(left), int16_t(y + box_height), int16_t(right)};
        const char* text = element + sizeof header;
        // The text may fill its element without a closing zero, so its length is measured no
        // further than the capacity.
        te_text_box_draw(text, int32_t(strnlen(text, size_t(capacity))), &box, TE_JUST_LEFT);
    }
    dt_data_unlock(notes);
}

void ky_key_frame_angle_values_draw(DT_DATA_HNDL dancer, int32_t first_frame, int16_t x, int16_t y,
                                    int16_t column_width, const gm_2d_rect_type* clip, int16_t line_height,
                                    int16_t order, const char* format) {
    if (clip && (y > clip->bottom || y + column_width < clip->top)) return;
    DT_DATA_HNDL keys = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!keys || !skeleton || column_width <= 0) return;
    const int16_t count = skj_joints_orientation_active_count_get_f(skeleton);
    // How many quaternions fit in one element after its header. The drawing reads one for each
    // active joint, so an element with too little room is refused below instead of being read past
    // its end.
    const int32_t room =
        (dt_data_element_size_get_f(keys) - int32_t(sizeof(DT_ELEMENT_HEADER_TYPE))) / int32_t(sizeof(uq_quaternion));
    if (count <= 0 || room < count) return;
    dt_data_lock(keys);
    int32_t index = dt_data_element_index_equal_or_greater_get_f(keys, first_frame);
    // The same column walk as for the bodies, but h is kept in 32 bits so that a long row does not
    // wrap; it is narrowed only when drawn.
    for (int32_t h = x, frame = first_frame; index >= 0 && (!clip || h <= clip->right); h += column_width, ++frame) {
        const char* element = dt_data_element_index_ptr_get_f(keys, index);
        DT_ELEMENT_HEADER_TYPE header{};
        std::memcpy(&header, element, sizeof header);
        if (header.id == frame) {
            // Columns left of the clip draw nothing, yet the walk still steps past their keys.
            if (!clip || h + column_width >= clip->left)
                ord_orientations_angles_draw(reinterpret_cast<const uq_quaternion*>(element + sizeof header), count,
                                             int16_t(h), y, 0, line_height, order, format);
            if (vw_view_window_interupt_redraw()) break;
        }
        if (header.id <= frame) index = ky_key_frame_next_get_f(keys, index);
    }
    dt_data_unlock(keys);
}

void ky_key_frame_do(DT_DATA_HNDL dancer, int32_t frame, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params) {
    if (!dancer || !params) return;
    SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    SJV_VALUES_HNDL values = drf_dance_frame_joints_values_get_f(dancer, frame);
    if (!skeleton || !values) {
        // The pose belongs to this function, so it is disposed of on this early exit as well as at
        // the end.
        sjv_joints_values_dispose(values);
        return;
    }
    coord3 position{};
    // The path on the floor gives x and z, the altitude gives y; both are read at the same frame
    // as the pose.
    drf_dancer_frame_location_get(dancer, float(frame), &position.x, &position.z);
    drf_dancer_frame_altitude_get(dancer, float(frame), &position.y);
    float degrees = 0.0f;
    drf_dancer_frame_turn_get(dancer, float(frame), &degrees);
    const uint16_t turn = drf_degrees_to_turn_f(degrees);
    sjv_joints_values_lock(values);
    // This pointer leads into the locked values, so the unlock waits until the hit test or drawing
    // is over.
    const uq_quaternion* orientations = sjv_joints_values_orientation_ptr_get_f(values);
    if (params->mode == SKD_MODE_PICK) {
        if (JTS_SELECTION_HNDL hit = jts_joint_selection_create_f(skeleton)) {
            // The request holds its hit point as x and y, while the graphics point takes the
            // vertical coordinate first, hence the swapped order.
            skd_skeleton_hit_test(skeleton, orientations, &position, turn, params->figure_height,
                                  skd_drawing_style_type(params->style),
                                  gm_2d_point_type{params->hit_point.y, params->hit_point.x}, hit);
            // In pick mode selected is an output. It keeps its former value when the selection
            // cannot be created.
            params->selected = jts_joints_selected_count_get_f(hit);
            jts_joint_selection_dispose(hit);
        }
    } else {
        JTS_SELECTION_HNDL all = jts_joint_selection_create_f(skeleton);
        JTS_SELECTION_HNDL highlight = jts_joint_selection_create_f(skeleton);
        if (all && highlight) {
            jts_joints_selection_set_all(all, true);
            // In draw mode selected is an input: any nonzero value highlights the whole body.
            jts_joints_selection_set_all(highlight, params->selected != 0);
            gm_mode_set(params->transfer_mode);
            skd_skeleton_draw(skeleton, orientations, &position, turn, params->figure_height,
                              skd_drawing_style_type(params->style), all, highlight, &params->bounds,
                              params->ghost != 0 ? 1 : 0, params->line_width_x, params->color_scheme,
                              params->joint_color_table);
            // The transfer mode is set to 8 whatever it was before, so the request's mode does not
            // carry over into later drawing.
            gm_mode_set(8);
        }
        jts_joint_selection_dispose(all);
        jts_joint_selection_dispose(highlight);
    }
    sjv_joints_values_unlock(values);
    sjv_joints_values_dispose(values);
}
