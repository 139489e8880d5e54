/*
 * Shows one document's dance on its stage floor in a 3D view, at a fixed frame or in playback. A
 * draw sets the colours, fills the drawing parameters from the view's angles, origin and record,
 * then paints movie backgrounds, floor, ghosts and dancers in that order. Playback is on while the
 * record holds an animate-data handle: animate_start stores it, idle plays a step, and
 * animation_stop or dispose ends it and clears it. Functions taking an item reach the same record
 * through a checked cast. A document id of -1 means none, and draw, idle and animate_start then
 * return early.
 */
#include "stage/stage_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_selection.h"
#include "dance/stage_floor.h"
#include "documents/preferences.h"
#include "figure_drawing/stage_floor_draw.h"
#include "movies/movie_backgrounds.h"
#include "platform/graphics_manager.h"
#include "playback/dance_playback.h"
#include "quaternion/matrix_stack.h"
#include "stage/stage_window.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kStageAxisX = 0, kStageAxisY = 1, kStageAxisZ = 2;
constexpr uint32_t kStageTwoColours = 2;
// Fewer than this counts as black and white, and the map entries below are not used.
constexpr uint32_t kStageFewColours = 3;
constexpr uint32_t kStageIndexedColours = 256;
constexpr int16_t kStageColorStage = 3;
constexpr int16_t kStageColorBackground = 2;
// Compared with the mean of the three channels; about half of 65535.
constexpr int32_t kStageBrightBackground = 32766;

struct stage_scale_row {
    float above;
    int16_t x_y, z;
};
// Ordered from the largest size down, because the first row whose above is passed is taken.
constexpr stage_scale_row kStageScales[] = {{500, 6, 32}, {200, 5, 16}, {75, 4, 8}, {50, 3, 4}, {15, 2, 2}};

SV_STAGE_VIEW_TYPE* stage_record_fields(SV_STAGE_VIEW_HNDL record) { return record ? *record : nullptr; }

// The packed record's handle field, copied out and in.
DT_DATA_HNDL stage_playing_get(const SV_STAGE_VIEW_TYPE* r) {
    // Copied bytewise, as a field of a packed record may not be aligned for a handle.
    DT_DATA_HNDL h{};
    if (r) std::memcpy(&h, &r->animate_data_hndl, sizeof h);
    return h;
}
void stage_playing_put(SV_STAGE_VIEW_TYPE* r, DT_DATA_HNDL h) {
    if (r) std::memcpy(&r->animate_data_hndl, &h, sizeof h);
}

// A record can be shorter than the full size; the accessors then treat drawing_style as absent.
bool stage_record_full_f(SV_STAGE_VIEW_HNDL record) {
    return record && hm_handle_size(record.number()) >= SVC_RECORD_SIZE;
}

// A null item or one of another class gives an empty handle, which the item functions at the end
// answer with a default or by doing nothing.
SV_STAGE_VIEW_HNDL stage_record_of(vic_view_item_class* item) {
    auto* view = dynamic_cast<svc_stage_view_class*>(item);
    return view ? view->record_get_f() : SV_STAGE_VIEW_HNDL();
}

// The pointer goes straight into the handle's block, so it is for use at once, not for keeping.
const SF_STAGE_FLOOR_TYPE_STRUCT* stage_floor_fields(int32_t document) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document);
    if (!floor || hm_handle_size(floor.number()) < SF_STAGE_FLOOR_SIZE) return nullptr;
    return *floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
}

// The general preferences record; null without one.
PF_PREFERENCES_TYPE* stage_preferences() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    if (!record || hm_handle_size(record.number()) < int32_t(sizeof(PF_PREFERENCES_TYPE))) return nullptr;
    return *record.as<PF_PREFERENCES_TYPE>();
}

// Draws the floor under the moving dancers of a playing view.
void stage_playback_background(DT_DATA_HNDL animate_data, const gm_2d_rect_type* rect) {
    // Called back by the playback with its animate data; the view is found again through it, and
    // an item of another class is left undrawn.
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = da_animate_data_get_f(animate_data);
    auto* view = dynamic_cast<svc_stage_view_class*>(ad->view_item);
    if (!view) return;
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params = ad->drawing_parameters;
    view->color_setup();
    gm_2d_rect_type area{};
    view->bounds_get(&area);
    if (rect) area = *rect;
    // The clear draws the movie backgrounds: each at this frame's picture first.
    view->movie_backgrounds_step(ad->current_frame);
    view->clear(&area);
    gm_clip_push_set(&area);
    // The floor is drawn from the identity; the pop gives the playback its matrix back.
    um_push();
    um_identity();
    view->stage_floor_draw(&params);
    um_pop();
    gm_clip_pop();
}

} // namespace

// Helpers ---------------------------------------------------------------------------------------

void svc_stage_view_scale_divisors_get(float s, int16_t* x_y, int16_t* z) {
    *x_y = 1;
    *z = 1;
    // A size of 120 is above 75 and gives 4 and 8; exactly 500 is not above 500, so it gives 5 and
    // 16; 15 or less keeps 1 and 1.
    for (const stage_scale_row& row : kStageScales) {
        if (s > row.above) {
            *x_y = row.x_y;
            *z = row.z;
            return;
        }
    }
}

// Fixed point with 16384 as 1: an angle of 0 gives 16384, and a cosine of 0.25 gives 4096. The
// cast drops the fraction.
int16_t svc_cos_f(float degrees) { return int16_t(std::cos(double(degrees) * SVC_RADIANS_PER_DEGREE) * 16384.0); }
int16_t svc_sin_f(float degrees) { return int16_t(std::sin(double(degrees) * SVC_RADIANS_PER_DEGREE) * 16384.0); }

// Making and disposing ------------------------------------------------------------------------------

svc_stage_view_class* svc_stage_view_class::stage_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                int16_t left, int16_t bottom, int16_t right) {
    auto* view = new svc_stage_view_class;
    // A true result means failure, so a half-built view is disposed here and the caller gets null.
    if (view->init_stage_view_e(parent, id, top, left, bottom, right)) {
        view->dispose();
        return nullptr;
    }
    view->continuous_play_enabled_set_f(false);
    return view;
}

bool svc_stage_view_class::init_stage_view_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                             int16_t bottom, int16_t right) {
    movie_background_ = false;
    init_view_3d(parent, id, SVC_ITEM_KIND, top, left, bottom, right, nullptr);
    document_ = -1;
    frame_ = 0;
    // The size at which zoom_ratio_get_f gives 1.
    initial_size_for_zoom_ratio_calc_set(150, 150);
    update_control_panel_ = false;
    rotate_set(SVC_ROTATION_X, kStageAxisX);
    rotate_set(0.0f, kStageAxisY);
    origin_set(0, kStageAxisX);
    selection_ = dn_dance_selection_create_f();
    // Closer than the base's default allows: the view starts at its own distance.
    zoom_limits_set(SVC_DISTANCE, max_zoom_get_f());
    origin_set(SVC_DISTANCE, kStageAxisZ);
    record_ = dt_data_create_f(DT_DATA_KIND_STAGE_VIEW, 0, 0).as<SV_STAGE_VIEW_TYPE>();
    if (record_) {
        SV_STAGE_VIEW_TYPE* r = *record_;
        r->angle_x = r->rotation_x = SVC_ROTATION_X;
        r->angle_y = r->rotation_y = 0.0f;
        r->drawing_style = SVC_BODY_TYPE_DEFAULT;
        r->paths_flag = SVC_PATHS_NONE;
    }
    // The record and the selection may be missing here; the true result makes the creator dispose
    // the view.
    return em_error_occurred_f() || !selection_ || !record_;
}

void svc_stage_view_class::dispose() {
    // Playback goes first, while the record that holds its handle and the window it may fill still
    // exist.
    if (DT_DATA_HNDL playing = svc_stage_view_animate_data_get_f(this)) {
        da_dance_animate_data_dispose(playing);
        svc_stage_view_animate_data_set(this, nullptr);
        vwc_view_window_class* window = vw_view_window_obj_get_f(window_id_find_f());
        if (window && window->whole_screen_get_f()) window->whole_screen_end();
    }
    dt_data_dispose(record_.as<DT_DATA_HEADER_TYPE_STRUCT>());
    record_ = nullptr;
    dn_dance_selection_dispose(selection_);
    selection_ = nullptr;
    v3c_view_3d_class::dispose();
}

// Members -------------------------------------------------------------------------------------------

void svc_stage_view_class::document_id_set(int32_t document) {
    document_ = document;
    // Backgrounds belong to the document's floor, so those of the old one are removed before those
    // of the new are added; with -1 none are added.
    if (!movie_background_) return;
    mbg_movie_background_remove_f(this);
    if (document != -1) mbg_movie_backgrounds_add_f(this, sf_stage_floor_figure_find_f(document));
}

void svc_stage_view_class::movie_backgrounds_step(int32_t frame) {
    if (document_ == -1 || !mbg_movie_background_exists_f(this)) return;
    mbg_movie_background_frame_set_f(this, sf_stage_floor_figure_find_f(document_), frame,
                                     dn_dance_frame_rate_get_f(document_), origin_get_f(kStageAxisZ));
}

void svc_stage_view_class::initial_size_for_zoom_ratio_calc_set(int16_t width, int16_t height) {
    initial_width_ = width;
    initial_height_ = height;
}

void svc_stage_view_class::drawing_style_set(int16_t style) {
    if (stage_record_full_f(record_)) (*record_)->drawing_style = style;
}

// The stored handle is itself the playing flag, so it must be cleared when the data is disposed.
bool svc_stage_view_class::playing_f() const { return bool(stage_playing_get(stage_record_fields(record_))); }

int32_t svc_stage_view_class::current_frame_get_f() { return frame_; }
void svc_stage_view_class::current_frame_set(int32_t frame) { frame_ = frame; }
int32_t svc_stage_view_class::document_id_get_f() { return document_; }
bool svc_stage_view_class::display_with_attributes_get_f() { return false; }
DT_DATA_HNDL svc_stage_view_class::selection_get_f() { return selection_; }

// Projection ----------------------------------------------------------------------------------------

void svc_stage_view_class::view_origin_set() {
    // The base sets up the origin first; the floor then sets the x-y and z scales by its longer
    // side. A floor 60 wide and 80 deep counts as 80 and gives 4 and 8.
    v3c_view_3d_class::view_origin_set();
    const SF_STAGE_FLOOR_TYPE_STRUCT* floor = document_ == -1 ? nullptr : stage_floor_fields(document_);
    if (!floor) return;
    int16_t x_y = 1, z = 1;
    svc_stage_view_scale_divisors_get(std::max(floor->stage_width, floor->stage_depth), &x_y, &z);
    gm_3d_scale_x_y_set(x_y);
    gm_3d_scale_z_set(z);
}

float svc_stage_view_class::zoom_ratio_get_f() {
    // A view 300 by 150 with the starting size 150 by 150 gives 2 and 1, so the ratio is 1: the
    // tighter side decides. A starting size of 0 counts as ratio 1.
    const float w = initial_width_ > 0 ? float(width_get_f()) / float(initial_width_) : 1.0f;
    const float h = initial_height_ > 0 ? float(height_get_f()) / float(initial_height_) : 1.0f;
    return std::min(w, h);
}

int32_t svc_stage_view_class::origin_offset_get_f(int16_t axis) {
    if (axis == kStageAxisX) return width_get_f() / 2;
    if (axis == kStageAxisY) return height_get_f() / 2;
    return 0;
}

// Gives draw, idle and contents_bounds_get_f the same projection. Those three make this view
// current beforehand, and set the mode and their own changes afterwards.
void svc_stage_view_class::drawing_parameters_set(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params) {
    skd_body_draw_params_default_set(params);
    params->bounds = {};
    const float ax = rotate_get_f(kStageAxisX), ay = rotate_get_f(kStageAxisY);
    params->cos_rotate_x = svc_cos_f(ax);
    params->cos_rotate_y = svc_cos_f(ay);
    params->sin_rotate_x = svc_sin_f(ax);
    params->sin_rotate_y = svc_sin_f(ay);
    // The record keeps the angles and their sines and cosines in step with what is drawn.
    if (SV_STAGE_VIEW_TYPE* r = stage_record_fields(record_)) {
        r->cos_x = params->cos_rotate_x;
        r->sin_x = params->sin_rotate_x;
        r->cos_y = params->cos_rotate_y;
        r->sin_y = params->sin_rotate_y;
        r->angle_x = ax;
        r->angle_y = ay;
    }
    // The origin point read below is the one this call sets up, so the order matters.
    view_origin_set();
    gm_3d_point_type origin{};
    gm_3d_view_origin_point_get(&origin);
    params->view_origin[0] = origin.x;
    params->view_origin[1] = origin.y;
    params->view_origin[2] = origin.z;
    params->frame_flag_2 = 0;
    params->ghost = 0;
    params->show_names = 0;
    params->style = svc_stage_view_body_type_get_f(this);
    bounds_get(&params->view_bounds);
    params->paths = svc_stage_view_paths_flag_get_f(this);
    params->use_dancer_attributes = display_with_attributes_get_f();
}

// Drawing ---------------------------------------------------------------------------------------------

void svc_stage_view_class::stage_floor_draw(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT*) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
    if (!floor) return;
    const float ax = rotate_get_f(kStageAxisX), ay = rotate_get_f(kStageAxisY);
    sf_stage_floor_draw_2(floor, svc_cos_f(ax), svc_sin_f(ax), svc_cos_f(ay), svc_sin_f(ay), 0, 0, 0);
}

void svc_stage_view_class::dance_frame_do(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params, DT_DATA_HNDL selection,
                                          int32_t frame) {
    if (document_ == -1) return;
    dn_dance_frame_do(document_, frame, params, selection);
}

void svc_stage_view_class::dance_frame_partial_do(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params, DT_DATA_HNDL selection,
                                                  int32_t frame, DT_DATA_HNDL chosen) {
    const int32_t count = dn_dancer_count_get_f(document_);
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, i);
        // chosen picks which dancers are drawn, while selection is only passed on to the drawing.
        if (!dancer || !dr_dancer_selection_get_f(chosen, dr_dancer_id_get_f(dancer))) continue;
        // A nonzero result, a redraw interrupt or an error ends the loop with the remaining
        // dancers undrawn.
        if (dr_dancer_frame_do(dancer, frame, params, selection)) return;
        if (vw_view_window_interupt_redraw() || em_error_occurred_f()) return;
    }
}

void svc_stage_view_class::update(bool off_screen) { v3c_view_3d_class::update(playing_f() ? false : off_screen); }

void svc_stage_view_class::draw() {
    if (document_ == -1) return;
    if (playing_f()) {
        // An alert over a frame (one that could not be recorded) redraws the windows under it:
        // the next frame waits until this one is done, rather than playing inside it.
        if (frame_playing_) return;
        const DT_DATA_HNDL playing = stage_playing_get(*record_);
        // The mode lasts for the one idle step, which here does the drawing.
        da_animate_data_get_f(playing)->redraw_mode = 1;
        idle();
        // The step may have ended playback and disposed the data, so the mode is put back only if
        // the record still holds the same handle.
        if (stage_playing_get(stage_record_fields(record_)) == playing) da_animate_data_get_f(playing)->redraw_mode = 0;
        if (playing_f()) return;
        // The playback ended inside this update (an export of one frame does): the redraw its
        // end asked for is spent with the update, and the recorded frame may cover only part
        // of the view, so the stage is drawn whole now, on its cleared background (an update
        // begun during playback draws straight to the window).
        clear(nullptr);
    }
    current_view_push_set();
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    gm_clip_push_set(&bounds);
    color_setup();
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    drawing_parameters_set(&params);
    params.mode = SKD_MODE_DRAW;
    params.frame_flag_1 = 0;
    // The movie backgrounds (the only children) lie behind the floor and the dancers.
    movie_backgrounds_step(current_frame_get_f());
    v3c_view_3d_class::draw();
    stage_floor_draw(&params);
    const int32_t frame = current_frame_get_f();
    params.show_names = dn_dance_show_names_get_f(document_);
    DT_DATA_HNDL selection = selection_get_f();
    if (selection) {
        // Frame 0 has no previous ghost, and the last frame no next one. Both are drawn before the
        // dancers, which are then painted over them.
        if (frame > 0 && dn_dance_ghost_previous_get_f(document_)) {
            params.ghost = -1;
            dance_frame_do(&params, selection, frame);
        }
        if (frame < dn_dance_number_of_frames_get_f(document_) && dn_dance_ghost_next_get_f(document_)) {
            params.ghost = 1;
            dance_frame_do(&params, selection, frame);
        }
    }
    // Reset, or the dancers themselves would be drawn as a ghost.
    params.ghost = 0;
    dance_frame_do(&params, selection, frame);
    gm_color_foreground_set(1);
    gm_clip_pop();
    current_view_pop();
}

void svc_stage_view_class::color_setup() {
    const SF_STAGE_FLOOR_TYPE_STRUCT* floor = document_ == -1 ? nullptr : stage_floor_fields(document_);
    if (!floor) {
        v3c_view_3d_class::color_setup();
        return;
    }
    const uint32_t colours = gm_colors_available_current_get_f();
    if (colours < kStageFewColours) {
        const gm_color_type& b = floor->background_color;
        // Each channel is divided before adding: 60000, 30000 and 30000 give 20000 + 10000 + 10000
        // = 40000, which is bright, so background 0 and foreground 1 are used.
        const bool bright = int32_t(b.red / 3) + int32_t(b.blue / 3) + int32_t(b.green / 3) > kStageBrightBackground;
        gm_color_background_set(bright ? 0 : 1);
        gm_color_foreground_set(bright ? 1 : 0);
        return;
    }
    // Both entries are filled in either case below; with 256 colours or fewer they are then chosen
    // by number.
    gm_color_map_set(kStageColorStage, &floor->stage_color);
    gm_color_map_set(kStageColorBackground, &floor->background_color);
    if (colours > kStageIndexedColours) {
        gm_color_rgb_background_set(&floor->background_color);
        gm_color_rgb_foreground_set(&floor->stage_color);
    } else {
        gm_color_background_set(kStageColorBackground);
        gm_color_foreground_set(kStageColorStage);
    }
}

void svc_stage_view_class::cursor_set(const gm_2d_point_type*, int32_t, int32_t) {}

void svc_stage_view_class::scroll() {
    if (playing_f())
        view_changed(nullptr, V3C_CHANGE_PAN);
    else
        v3c_view_3d_class::scroll();
}

// which takes 0 for the dancers of the document, 1 for the selected ones and 2 for the floor.
// False means nothing to measure, and rect may then be unset or empty.
bool svc_stage_view_class::contents_bounds_get_f(uint8_t which, gm_2d_rect_type* rect) {
    if (document_ == -1) return false;
    if (which == 1 && dn_dance_selection_count_get_f(selection_get_f()) == 0) return false;
    current_view_push_set();
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    drawing_parameters_set(&params);
    bool found = false;
    if (which == 2) {
        DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
        const float ax = rotate_get_f(kStageAxisX), ay = rotate_get_f(kStageAxisY);
        found = floor && sf_stage_floor_screen_rect_get_f(floor, rect, svc_cos_f(ax), svc_sin_f(ax), svc_cos_f(ay),
                                                          svc_sin_f(ay));
    } else if (dn_dancer_count_get_f(document_) > 0) {
        // Measured, not painted: drawn under an empty clip.
        const gm_2d_rect_type nothing{0, 0, 0, 0};
        gm_clip_push_set(&nothing);
        params.mode = SKD_MODE_DRAW;
        params.paths = 0;
        const int32_t frame = current_frame_get_f();
        if (which == 0)
            dance_frame_do(&params, nullptr, frame);
        else
            dance_frame_partial_do(&params, nullptr, frame, selection_get_f());
        gm_clip_pop();
        *rect = params.bounds;
        found = !gm_2d_rect_empty(rect);
    }
    current_view_pop();
    return found;
}

// Playback ----------------------------------------------------------------------------------------------

void svc_stage_view_class::animate_start(int32_t start, int32_t end, DT_DATA_HNDL selection, bool whole_screen) {
    if (document_ == -1 || !record_) return;
    deactivate();
    DT_DATA_HNDL playing =
        dn_dance_animate_initialize_f(document_, this, stage_playback_background, start, end, selection, whole_screen);
    if (!playing) {
        activate();
        return;
    }
    da_animate_data_get_f(playing)->update_control_panel = update_control_panel_;
    stage_playing_put(*record_, playing);
    // Idle calls are asked for last, once the record holds the handle that idle looks for.
    idle_change(true);
}

void svc_stage_view_class::animation_stop() {
    activate();
    DT_DATA_HNDL playing = svc_stage_view_animate_data_get_f(this);
    if (!playing) return;
    da_dance_animate_data_dispose(playing);
    // Cleared before the parent hears of the end, so playing_f is already false for it.
    stage_playing_put(*record_, nullptr);
    idle_change(false);
    parent_message_send_f(SVC_MESSAGE_PLAY_ENDED, 0);
}

void svc_stage_view_class::idle() {
    DT_DATA_HNDL playing = svc_stage_view_animate_data_get_f(this);
    if (!playing || document_ == -1) return;
    current_view_push_set();
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    drawing_parameters_set(&params);
    params.mode = SKD_MODE_DRAW;
    params.frame_flag_1 = 0;
    params.selected = 0;
    um_push();
    // The rate and tempo are taken from the document at each step, so a change made during play is
    // passed on; with a recorder they are left as they are.
    if (!da_animate_data_get_f(playing)->recorder)
        da_dance_animate_frame_rate_set(playing, dn_dance_frame_rate_get_f(document_), dn_dance_tempo_get_f(document_));
    color_setup();
    // Stands when the view has no area: no frame is played and the step counts as the end.
    int16_t result = DA_STATUS_END;
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    if (!gm_2d_rect_empty(&bounds)) {
        PF_PREFERENCES_TYPE* preferences = stage_preferences();
        // The preference is shared, so its value is kept and put back after the step.
        const boolean kept = preferences ? preferences->continuous_play : 0;
        // A view that may not loop plays through once whatever the preference says.
        if (preferences && !continuous_play_enabled_) preferences->continuous_play = 0;
        // While this is set, a draw that comes in during the frame returns at once.
        frame_playing_ = true;
        result = dn_dance_animate_f(document_, playing, &params);
        frame_playing_ = false;
        // Fetched again rather than reusing the old pointer, since the record may have moved or
        // gone during the step.
        if (PF_PREFERENCES_TYPE* again = stage_preferences(); again && !continuous_play_enabled_)
            again->continuous_play = kept;
    }
    um_pop();
    // Read before playback is ended, because ending disposes the data.
    const int32_t frame = da_animate_data_get_f(playing)->current_frame;
    const int32_t window = window_id_find_f();
    if (vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE) {
        sg_stage_playback_step_end(window, result == DA_STATUS_STOP, frame);
    } else if (result == DA_STATUS_STOP) {
        // DA_STATUS_STOP is the case that keeps the playback going: the frame is noted and the
        // handle stays. Another result ends it.
        current_frame_set(frame);
    } else {
        animation_stop();
        touch(nullptr);
    }
    gm_color_foreground_set(1);
    gm_color_background_set(0);
    current_view_pop();
}

// The record through the item ---------------------------------------------------------------------------

void svc_stage_view_paths_flag_set(vic_view_item_class* item, uint8_t flag) {
    if (SV_STAGE_VIEW_TYPE* r = stage_record_fields(stage_record_of(item))) r->paths_flag = flag;
}

uint8_t svc_stage_view_paths_flag_get_f(vic_view_item_class* item) {
    const SV_STAGE_VIEW_TYPE* r = stage_record_fields(stage_record_of(item));
    return r ? r->paths_flag : 0;
}

int16_t svc_stage_view_body_type_get_f(vic_view_item_class* item) {
    SV_STAGE_VIEW_HNDL record = stage_record_of(item);
    // -1 tells a missing record from a short one, which answers with the default type.
    if (!record) return -1;
    return stage_record_full_f(record) ? (*record)->drawing_style : SVC_BODY_TYPE_DEFAULT;
}

void svc_stage_view_body_type_set(vic_view_item_class* item, int16_t type) {
    SV_STAGE_VIEW_HNDL record = stage_record_of(item);
    if (!record) return;
    // A short record is grown first so that drawing_style exists; if that fails the type is not
    // stored.
    dt_data_fixed_size_expand_if_needed_f(record.as<DT_DATA_HEADER_TYPE_STRUCT>(), SVC_RECORD_SIZE);
    if (!em_error_occurred_f() && stage_record_full_f(record)) (*record)->drawing_style = type;
}

void svc_stage_view_animate_data_set(vic_view_item_class* item, DT_DATA_HNDL data) {
    // The handle already there is replaced without being disposed, so a caller ends that playback
    // first, as dispose does.
    stage_playing_put(stage_record_fields(stage_record_of(item)), data);
}

DT_DATA_HNDL svc_stage_view_animate_data_get_f(vic_view_item_class* item) {
    return stage_playing_get(stage_record_fields(stage_record_of(item)));
}
