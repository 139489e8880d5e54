// The stage view: a dance seen from a chosen angle without the renderer. The floor is drawn by
// the floor's 2D drawing and each dancer by the software skeleton drawer, both through the
// platform's simple projection, whose scale divisors follow the floor's size. It plays the
// dance from idle time (looping when continuous play is allowed and on). Its settings live in
// a stage view record (kind 37) that the stage window saves with its state; the editable
// subclass of the stage window (stage_view_edit.h) adds picking and dragging.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dance/dance_services.h"
#include "dt_data/dt_data.h"
#include "view_framework/view_3d.h"

constexpr int16_t SVC_ITEM_KIND = 1000;
constexpr int32_t SVC_RECORD_SIZE = 122;
constexpr int16_t SVC_BODY_TYPE_DEFAULT = 16; // the outline style
constexpr float SVC_ROTATION_X = -10.0f;      // looking 10 degrees down
constexpr int32_t SVC_DISTANCE = 3000;
constexpr int32_t SVC_MESSAGE_PLAY_ENDED = fourcc("SVCC"); // to the parent when playing stops
constexpr double SVC_RADIANS_PER_DEGREE = 0.01745329252;

// Paths on the floor: none, of the selected dancers, of every dancer.
enum : uint8_t { SVC_PATHS_NONE = 0, SVC_PATHS_SELECTED = 1, SVC_PATHS_ALL = 2 };

#pragma pack(push, 2)
struct SV_STAGE_VIEW_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    uint16_t zoom; // low 16 bits of the view origin's depth at the last click
    float angle_x; // the rotations (degrees) at the last drawing set-up
    float angle_y;
    float rotation_x; // kept at their creation values
    float rotation_y;
    int16_t sin_x; // 2.14 sines and cosines of angle_x and angle_y
    int16_t sin_y;
    int16_t cos_x;
    int16_t cos_y;
    DT_DATA_HNDL animate_data_hndl; // playback while the view plays; meaningless on disk
    boolean paths_flag;             // SVC_PATHS_*
    boolean pad1;
    int16_t body_type; // not used
    boolean display_with_attributes;
    boolean pad2;
    int16_t drawing_style; // a drawing style in the low byte, 512 for the human-model variant
};
#pragma pack(pop)
static_assert(sizeof(SV_STAGE_VIEW_TYPE) == SVC_RECORD_SIZE);
static_assert(offsetof(SV_STAGE_VIEW_TYPE, angle_x) == 86);
static_assert(offsetof(SV_STAGE_VIEW_TYPE, sin_x) == 102);
static_assert(offsetof(SV_STAGE_VIEW_TYPE, animate_data_hndl) == 110);
static_assert(offsetof(SV_STAGE_VIEW_TYPE, paths_flag) == 114);
static_assert(offsetof(SV_STAGE_VIEW_TYPE, display_with_attributes) == 118);
static_assert(offsetof(SV_STAGE_VIEW_TYPE, drawing_style) == 120);

using SV_STAGE_VIEW_HNDL = zv_handle<SV_STAGE_VIEW_TYPE>;

class svc_stage_view_class : public v3c_view_3d_class {
public:
    // A plain view (continuous play off) in parent; null (the half-made view disposed) after an error.
    static svc_stage_view_class* stage_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                     int16_t bottom, int16_t right);
    // Item kind 1000 at the bounds, no document, frame 0, zoom-ratio size 150 x 150, 10 degrees
    // down, distance 3000, its own selection and record. The error state.
    bool init_stage_view_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right);

    // Stores the document (-1 none).
    void document_id_set(int32_t document);
    void enable_movie_background_set(bool flag) { movie_background_ = flag; }
    // Steps the movie backgrounds to the frame (and its placement); nothing without them.
    void movie_backgrounds_step(int32_t frame);
    void update_control_panel_set(bool flag) { update_control_panel_ = flag; }
    void initial_size_for_zoom_ratio_calc_set(int16_t width, int16_t height);
    void continuous_play_enabled_set_f(bool flag) { continuous_play_enabled_ = flag; }
    bool continuous_play_enabled_get_f() const { return continuous_play_enabled_; }
    // Writes the record's drawing style (the plain view's body type).
    void drawing_style_set(int16_t style);
    // The view record; null when it could not be made.
    SV_STAGE_VIEW_HNDL record_get_f() const { return record_; }
    // Whether the view holds playback data.
    bool playing_f() const;
    // Draws the dance's floor rotated as the view (nothing without a floor).
    void stage_floor_draw(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);
    // Draws the dancers of `chosen` in dance order at the frame; stops at an interrupted
    // redraw or an error.
    void dance_frame_partial_do(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params, DT_DATA_HNDL selection, int32_t frame,
                                DT_DATA_HNDL chosen);

    // ---- virtual operations added, in slot order ----
    virtual int32_t current_frame_get_f();
    virtual void current_frame_set(int32_t frame);
    virtual int32_t document_id_get_f();
    // False for the plain view.
    virtual bool display_with_attributes_get_f();
    // The view's own selection.
    virtual DT_DATA_HNDL selection_get_f();
    // Plays [start, end) of the dancers named by the selection (null: all); nothing without a
    // document or when the playback cannot be made.
    virtual void animate_start(int32_t start, int32_t end, DT_DATA_HNDL selection, bool whole_screen);
    // Draws every dancer at the frame; nothing without a document.
    virtual void dance_frame_do(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params, DT_DATA_HNDL selection, int32_t frame);
    // Fills the figure drawing parameters from the view: rotations, projection origin, style,
    // bounds, paths and attributes; the record keeps the rotations and their sines and cosines.
    virtual void drawing_parameters_set(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);
    // Ends playback: the playback data disposed and the parent told 'SVCC'.
    virtual void animation_stop();

    // ---- replaced operations ----
    void dispose() override;
    void update(bool off_screen) override;
    void draw() override;
    // One step of playback; at its end the window takes the frame reached (or the start frame).
    void idle() override;
    void color_setup() override;
    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // While playing, a scroll is a view change.
    void scroll() override;
    // The base's origin, then the projection divisors by the floor's larger side.
    void view_origin_set() override;
    float zoom_ratio_get_f() override;
    int32_t origin_offset_get_f(int16_t axis) override;
    // 0 every dancer, 1 the selected ones, 2 the floor's outline.
    bool contents_bounds_get_f(uint8_t which, gm_2d_rect_type* rect) override;

protected:
    int32_t document_ = -1;

private:
    int32_t frame_{};
    DT_DATA_HNDL selection_{};
    SV_STAGE_VIEW_HNDL record_{};
    bool continuous_play_enabled_{};
    bool update_control_panel_{};
    bool movie_background_{};
    bool frame_playing_{}; // inside the playing of a frame, which may show an alert
    int16_t initial_width_ = 150;
    int16_t initial_height_ = 150;
};

// The projection divisors for a floor whose larger side is s metres: x-y then z.
void svc_stage_view_scale_divisors_get(float s, int16_t* x_y, int16_t* z);
// The 2.14 cosine and sine of an angle in degrees, truncated.
int16_t svc_cos_f(float degrees);
int16_t svc_sin_f(float degrees);

// ---- the record through the item (0 or nothing without a record) ----
void svc_stage_view_paths_flag_set(vic_view_item_class* item, uint8_t flag);
uint8_t svc_stage_view_paths_flag_get_f(vic_view_item_class* item);
// -1 without a record, 16 for a record older than the style, else the drawing style.
int16_t svc_stage_view_body_type_get_f(vic_view_item_class* item);
// Grows an older record to 122 bytes, then writes the style.
void svc_stage_view_body_type_set(vic_view_item_class* item, int16_t type);
void svc_stage_view_animate_data_set(vic_view_item_class* item, DT_DATA_HNDL data);
DT_DATA_HNDL svc_stage_view_animate_data_get_f(vic_view_item_class* item);
