// Playback state: the animate data of one playing view (a typed-data record of kind 8, memory
// only) holding the clock, the frame range and, per dancer, the keys around the current frame
// and the prepared interpolation, so that a frame costs no key search. Here: making and
// changing that state, the clock and the choice of the frame due, moving the keys along,
// evaluating every dancer at the clock time, and the recorder that export attaches. The frame
// step that draws (and the animator) sit in the views layer on top of these.
//
// Time is in ticks (60 per second); rates are in frames per minute, so a frame lasts
// 3600 / effective rate ticks, the effective rate being (long)(frame rate x tempo).
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "timers/timer.h"

class vic_view_item_class;
class da_dance_recorder_class;
class llri_low_level_renderer_intf;
class obc_object_class;

constexpr int32_t DA_DATA_KIND_ANIMATE = 8;
constexpr int32_t DA_TICKS_PER_MINUTE = 3600;
constexpr int32_t DA_FRAME_WAIT_TICKS_MOST = 2;
constexpr int32_t DA_STRING_RATE_TOO_LOW = 16220; // playback slower than one frame a minute is refused

// The key blocks of a dancer, in this order.
enum : int16_t {
    DA_KEYS_BODY_ANGLES = 0,
    DA_KEYS_LOCATIONS = 1,
    DA_KEYS_TURNS = 2,
    DA_KEYS_HEIGHTS = 3,
    DA_KEYS_NOTES = 4,
    DA_KEY_BLOCK_COUNT = 5,
};

// Statuses of a frame (as the animator reads them): 0 show and go on, 1 the end frame was
// reached (stop without showing), 2 stop at once, 3 failed, 4 skip (nothing new to show),
// 5 show this frame and stop.
constexpr int16_t DA_STATUS_SHOW = 0;
constexpr int16_t DA_STATUS_END = 1;
constexpr int16_t DA_STATUS_STOP = 2;
constexpr int16_t DA_STATUS_FAILED = 3;
constexpr int16_t DA_STATUS_SKIP = 4;
constexpr int16_t DA_STATUS_LAST = 5;
// What daf_current_frame_set_f and the first half of a frame step answer when a frame is due.
constexpr int16_t DA_FRAME_DUE = 2;

using da_background_function = void (*)(DT_DATA_HNDL animate_data, const gm_2d_rect_type* rect);

// The playback records hold native pointers (into locked records, to objects and functions):
// they are never written to files and keep the natural alignment of those pointers.

// The keys of one keyed record of a dancer around the current frame.
struct DA_KEY_DATA_TYPE_STRUCT {
    int32_t kind;         // the record's data kind
    int32_t previous_key; // element index of the key at or before the current frame; -1 none
    int32_t next_key;     // of the key after it (the first key when there is none before); -1 none
    int32_t previous_key_frame;
    int32_t next_key_frame;
    int32_t previous_key_time; // clock time at which the previous key's frame shows
    uint8_t changed;           // moved to other keys in this frame step
    uint8_t record_locked;     // playback holds a lock on the record ...
    uint8_t scratch_locked;    // ... and on the scratch record
    DT_DATA_HNDL record;       // the dancer's record of the kind (locked while playing)
    const char* previous_key_data;
    const char* next_key_data;
    DT_DATA_HNDL scratch_record; // one element holding this frame's value
    char* scratch_data;
};

// One playing dancer.
struct DA_DANCER_ANIMATE_DATA_TYPE_STRUCT {
    DT_DATA_HNDL dancer; // null once the dancer has gone from the dance
    int32_t dancer_id;
    int16_t color_index;
    char interp_mode;                // the joint-angle mode the interpolation data was made for
    DT_DATA_HNDL interpolation_data; // of that mode; null for hold
    coord3 location;                 // x, altitude, z of this frame
    DA_KEY_DATA_TYPE_STRUCT keys[DA_KEY_BLOCK_COUNT];
    DT_DATA_HNDL joint_values;   // the pose being played
    uq_quaternion* orientations; // its orientation array while playing (locked)
    uint8_t pose_locked;
    uint8_t rebound;            // took another dancer: its keys are located afresh
    void* speech_channel;       // for talking notes, or null
    int32_t pending_note_frame; // a prepared note waits for this frame; -1 none
    float base_speech_rate;
    obc_object_class* figure_submitter; // draws the dancer through the renderer; owned, made on first draw
};

struct DA_ANIMATE_DATA_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    uint8_t restart;      // re-anchor the clock and the keys at the next frame step
    uint8_t timer_in_use; // 0: the clock is frame_counter, one tick per call
    int32_t base_frame;   // the frame shown at start_time
    int32_t end_frame;    // playback ends or loops on reaching it
    int32_t ticks_per_frame;
    int32_t current_frame;
    int32_t effective_rate; // frames per minute, at least 1
    int32_t start_time;     // -1: the time of the next frame step
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT drawing_parameters;
    da_background_function background_function;
    vic_view_item_class* view_item;
    TIM_TIMER_STRUCT* timer;
    uint8_t locked;
    uint8_t keys_ready;
    int32_t frame_counter;
    da_dance_recorder_class* recorder; // owned
    int32_t first_frame;               // where continuous play loops back to
    int32_t last_drawn_time;           // -1 none
    int32_t last_drawn_frame;          // the frame the last step drew; a recording goes on after it
    int32_t frame_rate;
    float tempo;
    uint8_t update_control_panel;
    uint8_t redraw_mode;          // a single redraw pass: no event polling, one frame
    uint8_t per_frame_background; // the view draws the whole frame each time
    int32_t document;
    llri_low_level_renderer_intf* renderer; // borrowed; when set, dancers are submitted, not drawn in 2D
};

// What playback needs of the sound module: whether the sound is muted, and speech for the
// talking notes. The sound module installs them; until then nothing is muted and there is no
// speech, so notes stay silent.
struct DA_SOUND_HOOKS {
    bool (*sound_mute_get)();
    bool (*speech_present)();
    // A channel speaking with the voice (null: the default voice); null when none opens.
    void* (*speech_channel_open)(const TTS_VOICE_DESCRIPTION_TYPE* voice);
    void (*speech_channel_close)(void* channel);
    float (*speech_rate_get)(void* channel);
    void (*speech_rate_set)(void* channel, float rate);
    // Readies the text to be spoken at the next speech_continue.
    void (*speech_text_prepare)(void* channel, const char* text);
    void (*speech_continue)(void* channel);
};
extern hk_hook_table<DA_SOUND_HOOKS> da_sound_hooks;

// Making and disposing ------------------------------------------------------------------------
// Playback of the dance from start to end (exclusive) for a view: the dance's rate and tempo,
// its clock set to the start frame's time, every dancer (only those with an entry in the
// selection, when given) in dance order. Null when anything fails (what was made is disposed;
// a rate below one frame a minute is reported). The flag has no effect.
DT_DATA_HNDL dn_dance_animate_initialize_f(int32_t document, vic_view_item_class* view_item,
                                           da_background_function background, int32_t start_frame, int32_t end_frame,
                                           DT_DATA_HNDL selection, bool flag);
// Animate data without dancers or clock (timer in use, restart and control panel updates on);
// null with the error reported when frame rate x tempo is below 1 frame a minute or on failure.
DT_DATA_HNDL da_dance_animate_data_create_f(vic_view_item_class* view_item, int32_t start_frame, int32_t end_frame,
                                            int32_t frame_rate, float tempo, da_background_function background);
// Appends a playing dancer with its interpolation data, pose, key blocks and (when notes are
// spoken) speech channel; the colour is not kept. Returns the error state ("NULL skeleton"
// for a dancer without a skeleton).
bool da_dance_animate_dancer_add_e(DT_DATA_HNDL animate_data, DT_DATA_HNDL dancer, const gm_color_type* colour,
                                   int16_t color_index);
// Sets up element `index`'s key blocks around the base frame (and its scratch records when
// asked), while its dancer is still the dance's dancer of its id.
void da_dance_animate_dancer_initialize(DT_DATA_HNDL animate_data, int32_t index, bool make_scratch);
// Releases the clock, every dancer's pose, interpolation data, scratch records and speech
// channel, the recorder and the record; null is ignored.
void da_dance_animate_data_dispose(DT_DATA_HNDL animate_data);
// Disposes interpolation data of any mode; null is ignored.
void da_dance_animate_interp_data_dispose(DT_DATA_HNDL data);

// Changing while playing ------------------------------------------------------------------------
// Jumps to the frame: it becomes the base and current frame, the keys are located again and
// the clock is set to frame x ticks per frame.
void da_dance_animate_frame_set(DT_DATA_HNDL animate_data, int32_t frame);
// A new rate and tempo; the clock is rescaled around the start time so that the frame on screen
// stays. A product below 1 frame a minute is refused (reported, nothing changes); null is ignored.
void da_dance_animate_frame_rate_set(DT_DATA_HNDL animate_data, int32_t frame_rate, float tempo);
// Attaches a recorder, which the animate data then owns (one attached before is disposed).
void da_dance_animate_recorder_obj_set(DT_DATA_HNDL animate_data, da_dance_recorder_class* recorder);
da_dance_recorder_class* da_dance_animate_recorder_obj_get_f(DT_DATA_HNDL animate_data);
// Attaches a renderer (borrowed; null detaches it): dancers are then submitted through it.
void da_dance_animate_renderer_set(DT_DATA_HNDL animate_data, llri_low_level_renderer_intf* renderer);
// Ends a playing pass: every lock is released, the keys must be located again (restart).
void da_dance_animate_pause(DT_DATA_HNDL animate_data);

// The frame step's model side ---------------------------------------------------------------
// The clock time: the timer's, or without a timer (and always while a recorder is attached:
// the step clock) the frame counter (raised to 0), which each call advances by one tick. A clock that ran back before the last drawn frame moves the
// playback to the frame of its time.
int32_t daf_current_time_get_f(DT_DATA_HNDL animate_data);
// Advances the current frame to the one due at the time, skipping late frames (with a recorder
// attached: the frame of the step clock's tick, ending after the tick of the last frame). 2 a frame is due; 1 the end frame was reached
// and playback does not loop; 0 it looped back to the first frame.
int16_t daf_current_frame_set_f(DT_DATA_HNDL animate_data, int32_t time);
// Moves the element's key blocks to the keys around the current frame (located afresh on a
// restart); true when no block has a key ahead.
bool daf_key_data_initialize(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element, DT_DATA_HNDL animate_data);
// Location (x, z), altitude and turn at the time, linearly between the keys; true when the
// channel has no key ahead.
bool daf_location_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element, DT_DATA_HNDL animate_data);
bool daf_height_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element, DT_DATA_HNDL animate_data);
bool daf_rotation_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element, DT_DATA_HNDL animate_data);
// Prepares the element's note when its notes block moved (or on a restart, unless the note's
// frame is behind); speaks the prepared notes whose frame has come.
void daf_talking_notes_frame_init(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element, DT_DATA_HNDL animate_data);
void daf_talking_notes_frame_end(DT_DATA_HNDL animate_data, int32_t element_count);
// The fraction of the way from the block's previous key to its next at the time (at most 1),
// as a float and as a 2.14 value.
float da_interp_time_float_get_f(int32_t time, const DA_KEY_DATA_TYPE_STRUCT* block, DT_DATA_HNDL animate_data);
int16_t da_interp_time_get_f(int32_t time, const DA_KEY_DATA_TYPE_STRUCT* block, DT_DATA_HNDL animate_data);

// Before a screen frame step at the clock time, whether it has anything to draw: 2 (the frame
// due is not on the screen yet; always for a recording, a redraw pass or before the clock is
// anchored); 4 (the frame due is on the screen already: on the timer's clock this has waited
// for the next frame, DA_FRAME_WAIT_TICKS_MOST ticks at most so user events are still seen;
// the step clock's next read is the next tick); 1 (the time is past the end and playback does
// not loop: the current frame becomes the last, as the frame step would make it).
int16_t daf_frame_step_due_f(DT_DATA_HNDL animate_data, int32_t time);
// First half of a frame step at a clock time: anchors a restart, takes the frame due and
// evaluates every dancer (pose, location, altitude, turn, notes). 2 the frame is to be drawn,
// *finished telling whether every dancer is past its last key; 1 or 0 as
// daf_current_frame_set_f (nothing to draw); 3 when an error is pending.
int16_t daf_dance_animate_frame_begin_f(DT_DATA_HNDL animate_data, int32_t time, bool* finished);
// Second half, after drawing: the frame counts as drawn, the clock runs, notes are spoken.
// 5 the last frame was drawn, 2 stop (the second call with the mouse down, or a redraw pass),
// 0 go on (also after looping back once every dancer is past its last key).
int16_t daf_dance_animate_frame_end_f(DT_DATA_HNDL animate_data, int32_t time, bool finished, bool mouse_down);

// The elements (valid while the record is locked or until the next allocation).
DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* da_dance_animate_elements_get_f(DT_DATA_HNDL animate_data);
inline DA_ANIMATE_DATA_TYPE_STRUCT* da_animate_data_get_f(DT_DATA_HNDL animate_data) {
    return *animate_data.as<DA_ANIMATE_DATA_TYPE_STRUCT>();
}
