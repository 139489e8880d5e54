// Dancer records: one figure of a dance, a directory (kind 3, id = its position in the dance)
// holding its settings (kind 10), its motion records, its notes and, added later, its own
// skeleton, skeleton file, joint colours, voice and joint attributes. Accessors take the dancer
// record: a getter whose settings record is missing answers the value in brackets, a setter
// then does nothing. Also colours per dancer and per joint, height and scale, and the drawing
// and picking of one dancer at a frame through the skeleton-drawing service.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dance/dance_services.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_services.h"

constexpr int32_t DR_DATA_KIND_JOINT_COLORS = fourcc("COLR");
constexpr int32_t DR_DATA_KIND_VOICE = fourcc("VOIC");
constexpr int32_t DR_DATA_KIND_JOINT_ATTRIBUTES = fourcc("JATA");
constexpr int16_t DR_DANCER_NAME_SIZE = 60;
constexpr int16_t DR_DANCER_SHORT_NAME_SIZE = 4;
constexpr int32_t DR_VOICE_RECORD_SIZE = 148;
constexpr int16_t DR_COLOR_INDEX_FIRST = 5;

// Texts: list 1960 item 0 the default dancer name ("%c" the letter); errors of the dance model.
constexpr int16_t DR_STRING_LIST_DANCER_NAME = 1960;
constexpr int32_t DN_STRING_POSE_DOES_NOT_FIT = 16200;
constexpr int32_t DN_STRING_FIGURE_NAME_REFUSED = 16201;
// A damaged dancer: its name and the joints its keys are laid out for, grouped as
// st_number_grouped_f writes them. Several: their count and a list of
// DN_STRING_DAMAGED_EACH_STAND_IN or _NO_FIGURE (each the name and joints).
constexpr int32_t DN_STRING_KEYS_TOO_WIDE = 16204;
constexpr int32_t DN_STRING_KEYS_STAND_IN = 16205;
constexpr int32_t DN_STRING_DAMAGED_SEVERAL = 16206;
constexpr int32_t DN_STRING_DAMAGED_EACH_STAND_IN = 16207;
constexpr int32_t DN_STRING_DAMAGED_EACH_NO_FIGURE = 16208;

#pragma pack(push, 2)
struct DR_DANCER_INFO_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int16_t dancer_kind;
    gm_color_type normal_color;
    int16_t normal_color_index;
    gm_color_type hilite_color;
    int16_t hilite_color_index;
    char dancer_name[DR_DANCER_NAME_SIZE];
    char dancer_short_name[DR_DANCER_SHORT_NAME_SIZE];
    boolean dont_pin_to_floor;
    char locked;
    int16_t line_width_x;
    int16_t line_width_y;
    int16_t color_scheme;
    int16_t transfer_mode;
    float dancer_height;
    char joint_angles_interp_mode;
    char altitude_interp_mode;
    char path_interp_mode;
    char unused;
};
struct DR_DANCER_FRAME_NOTE_TYPE {
    DT_ELEMENT_HEADER_TYPE header;
    char note_text[256];
};
struct TTS_VOICE_DESCRIPTION_TYPE {
    int32_t creator;
    int32_t id;
    int16_t operating_system;
    int32_t version;
    char name[63];
    char pad;
    int16_t gender;
    int16_t age;
    int16_t language;
    int16_t region;
    int32_t unused[4];
};
struct DR_DANCER_VOICE_DESCRIPTION_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    boolean voice_on;
    char pad;
    TTS_VOICE_DESCRIPTION_TYPE voice_descrition;
};
#pragma pack(pop)
static_assert(sizeof(DR_DANCER_INFO_TYPE) == 188);
static_assert(offsetof(DR_DANCER_INFO_TYPE, normal_color) == 86);
static_assert(offsetof(DR_DANCER_INFO_TYPE, normal_color_index) == 94);
static_assert(offsetof(DR_DANCER_INFO_TYPE, dancer_name) == 106);
static_assert(offsetof(DR_DANCER_INFO_TYPE, dancer_short_name) == 166);
static_assert(offsetof(DR_DANCER_INFO_TYPE, dont_pin_to_floor) == 170);
static_assert(offsetof(DR_DANCER_INFO_TYPE, line_width_x) == 172);
static_assert(offsetof(DR_DANCER_INFO_TYPE, dancer_height) == 180);
static_assert(offsetof(DR_DANCER_INFO_TYPE, joint_angles_interp_mode) == 184);
static_assert(sizeof(DR_DANCER_FRAME_NOTE_TYPE) == 272);
static_assert(sizeof(TTS_VOICE_DESCRIPTION_TYPE) == 102);
static_assert(offsetof(TTS_VOICE_DESCRIPTION_TYPE, name) == 14);
static_assert(offsetof(TTS_VOICE_DESCRIPTION_TYPE, gender) == 78);
static_assert(offsetof(TTS_VOICE_DESCRIPTION_TYPE, unused) == 86);
static_assert(sizeof(DR_DANCER_VOICE_DESCRIPTION_TYPE) == DR_VOICE_RECORD_SIZE);
static_assert(offsetof(DR_DANCER_VOICE_DESCRIPTION_TYPE, voice_descrition) == 46);

// Records -------------------------------------------------------------------------------------
// The dancer's first child of the kind, or null.
DT_DATA_HNDL dr_dancer_info_get_f(DT_DATA_HNDL dancer, int32_t kind);
int32_t dr_dancer_id_get_f(DT_DATA_HNDL dancer);
// A new dancer on the skeleton (null: the built-in human figure), placed at frame 0 on the
// floor, named from its model file or list 1960, coloured from the palette; null on failure
// (the given skeleton is then disposed as well).
DT_DATA_HNDL dr_dancer_create_f(int32_t id, char letter, DT_DATA_HNDL skeleton);
// The skeleton in use (null for a null dancer).
DT_DATA_HNDL dr_dancer_skeleton_get_f(DT_DATA_HNDL dancer);
// Records (or with null forgets) the skeleton file; true on success.
bool dr_dancer_skeleton_file_set_f(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file);
// Joints that carry rotation keys.
int16_t dr_dancer_orientations_count_get_f(DT_DATA_HNDL dancer);

// Settings ------------------------------------------------------------------------------------
boolean dr_dancer_lock_get_f(DT_DATA_HNDL dancer); // [0]
void dr_dancer_lock_set(DT_DATA_HNDL dancer, boolean locked);
boolean dr_dancer_pin_to_floor_get_f(DT_DATA_HNDL dancer); // [true]
void dr_dancer_pin_to_floor_set(DT_DATA_HNDL dancer, boolean pinned);
int16_t dr_dancer_transfer_mode_get_f(DT_DATA_HNDL dancer); // [8]; a stored 0 reads 8
void dr_dancer_transfer_mode_set(DT_DATA_HNDL dancer, int16_t mode);
void dr_dancer_line_width_get(DT_DATA_HNDL dancer, int16_t* x, int16_t* y); // [1, 1]
void dr_dancer_line_width_set(DT_DATA_HNDL dancer, int16_t x, int16_t y);
void dr_dancer_color_get(DT_DATA_HNDL dancer, gm_color_type* out); // [all zero]
// Stores the colour, then sets the shirt joints of a human figure to it.
void dr_dancer_color_set(DT_DATA_HNDL dancer, const gm_color_type* colour);
// The colour (and colour index) a new dancer of the dancer's id is given: the palette's dancer
// colours in turn; dr_dancer_color_set then. With `later` the colour that many places on, the
// colour index still the dancer's own.
void dr_dancer_place_color_set(DT_DATA_HNDL dancer, int32_t later = 0);
// How many dancer colours the palette gives before they repeat; at least 1.
int32_t dr_dancer_place_colors_count_get_f();
void dr_dancer_color_shirt_set(DT_DATA_HNDL dancer, const gm_color_type* colour);
int16_t dr_dancer_color_scheme_get_f(DT_DATA_HNDL dancer); // [0]
void dr_dancer_color_scheme_set(DT_DATA_HNDL dancer, int16_t scheme);
// Modes 0 linear, 1 hold, 2 spline, 3 Laban linear. [0]
char dr_dancer_joint_angles_interp_mode_get_f(DT_DATA_HNDL dancer);
void dr_dancer_joint_angles_interp_mode_set(DT_DATA_HNDL dancer, char mode);
char dr_dancer_altitude_interp_mode_get_f(DT_DATA_HNDL dancer);
void dr_dancer_altitude_interp_mode_set(DT_DATA_HNDL dancer, char mode);
char dr_dancer_path_interp_mode_get_f(DT_DATA_HNDL dancer);
void dr_dancer_path_interp_mode_set(DT_DATA_HNDL dancer, char mode);
// Name (60 bytes of room; the setter keeps 59 characters) and short name (4 bytes). [empty]
void dr_dancer_name_get(DT_DATA_HNDL dancer, char* out);
void dr_dancer_name_set(DT_DATA_HNDL dancer, const char* text);
void dr_dancer_short_name_get(DT_DATA_HNDL dancer, char* out);
void dr_dancer_short_name_set(DT_DATA_HNDL dancer, const char* text); // keeps 3 characters

// Height --------------------------------------------------------------------------------------
// The stored height, or the skeleton's default height when it lies within 0.0001 of 0.
float dr_dancer_height_get_f(DT_DATA_HNDL dancer);
// Height / the skeleton's default height.
float dr_dancer_scale_get_f(DT_DATA_HNDL dancer);
// Records the settings for undo, then stores the height; nothing when they cannot be recorded.
void dr_dancer_height_set(DT_DATA_HNDL dancer, float height);
// Keeps the scale while the skeleton's own height is recomputed.
void dr_dancer_height_recalculate(DT_DATA_HNDL dancer);
// Stores the height and scales every location and height key by new / current height (both
// records kept for undo first); true on success, and for a factor of exactly 1 (no change).
bool dr_dancer_height_set_and_positions_scale_f(DT_DATA_HNDL dancer, float height, dt_stamp_type stamp);

// Joint colours -------------------------------------------------------------------------------
// The 'COLR' table, made on first use with every joint in the dancer's colour; null on failure.
DT_DATA_HNDL dr_dancer_joints_color_table_get_f(DT_DATA_HNDL dancer);
// True when the joint has its own entry; otherwise its nearest ancestor's colour (false), joint
// -1 or none the dancer's colour.
bool dr_dancer_joint_color_get_f(DT_DATA_HNDL dancer, int16_t joint, gm_color_type* out);
// Sets the joint's entry, growing the table; false without a table.
bool dr_dancer_joint_color_set_f(DT_DATA_HNDL dancer, int16_t joint, const gm_color_type* colour);
DT_DATA_HNDL dr_dancer_joints_attributes_hndl_get_f(DT_DATA_HNDL dancer);

// Voice ---------------------------------------------------------------------------------------
// True and a copy of the stored description when the dancer has one.
bool dr_dancer_voice_descrition_get_f(DT_DATA_HNDL dancer, TTS_VOICE_DESCRIPTION_TYPE* out);
// Stores the description (the record made when missing; voice_on unchanged); the record or null.
DT_DATA_HNDL dr_dancer_voice_descrition_set_e(DT_DATA_HNDL dancer, const TTS_VOICE_DESCRIPTION_TYPE* voice);

// Motion --------------------------------------------------------------------------------------
// Whether the dance selection has an entry for the dancer.
bool dr_dancer_selection_get_f(DT_DATA_HNDL selection, int32_t dancer_id);
// A new pose at the frame (the caller disposes it), or null.
SJV_VALUES_HNDL dr_dancer_frame_joints_values_get_f(DT_DATA_HNDL dancer, int32_t frame);
// Makes the frame a body key holding the pose for the selected joints; the error state.
bool dr_dancer_key_body_angles_assume_e(DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, SJV_VALUES_HNDL pose,
                                        JTS_SELECTION_HNDL selection);
// Reverses the keys of [start, end) in time in every key-frame record (frame f goes to
// start + end - 1 - f), in place; its own inverse. Nothing for a null dancer or an empty range.
void dr_dancer_reverse(DT_DATA_HNDL dancer, int32_t start, int32_t end);
// Adds dx to x and subtracts dz from z of every live location key in [from, to) (not undoable);
// the first location key frame at or after `to`, or -1.
int32_t dr_dancer_move(DT_DATA_HNDL dancer, int32_t from, int32_t to, float dx, float dz);
// Copies the source's body, location, height and turn records over the destination's.
bool dr_dancer_copy_e(DT_DATA_HNDL source, DT_DATA_HNDL destination);

// Drawing -------------------------------------------------------------------------------------
// Fills the parameters from the dancer: pin style, attributes (or the plain ones), height.
void dr_dancer_drawing_parameters_setup(DT_DATA_HNDL dancer, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);
// Draws (mode 1) or picks (mode 2, adding the hit dancers of the highest level to the
// selection) one dancer at a frame through the drawing service; returns the error state.
bool dr_dancer_frame_do(DT_DATA_HNDL dancer, int32_t frame, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params,
                        DT_DATA_HNDL selection);
