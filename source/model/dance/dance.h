// Dance records: the root of a dance document (kind 2, id = the document id), a directory of the
// settings (16), the dancers (18: one dancer per position, id = position), the stage floor (17)
// and the print layout (23). Everything is reached through the document id; an accessor of a
// document without data writes a debug line naming itself and answers its default. Also frame
// numbers and times as texts (frames count from 0 inside and from 1 in texts), adding, removing
// and renumbering dancers, and one-frame copies of a dance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/utilities.h" // ut_date_time_type
#include "dance/dance_services.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t DN_DEFAULT_FRAMES = 100;
constexpr int32_t DN_DEFAULT_FRAME_RATE = 180; // frames per minute
constexpr int32_t DN_STAGE_FLOOR_SKELETON_ID = fourcc("SFSK");

#pragma pack(push, 2)
struct DN_DANCE_INFO_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int32_t number_of_frames;
    int16_t animation_type;
    int32_t frame_rate; // frames per minute
    boolean previous_frame_ghost;
    boolean next_frame_ghost;
    boolean show_names;
    boolean talking_notes;
    float tempo;
    int32_t unused2;
    int32_t unused3;
    int32_t unused4;
};
#pragma pack(pop)
static_assert(sizeof(DN_DANCE_INFO_TYPE) == 114);
static_assert(offsetof(DN_DANCE_INFO_TYPE, frame_rate) == 90);
static_assert(offsetof(DN_DANCE_INFO_TYPE, previous_frame_ghost) == 94);
static_assert(offsetof(DN_DANCE_INFO_TYPE, tempo) == 98);
static_assert(offsetof(DN_DANCE_INFO_TYPE, unused4) == 110);

// Settings ([answer without data]) -------------------------------------------------------------
int32_t dn_dance_frame_rate_get_f(int32_t document); // [1], frames per minute
void dn_dance_frame_rate_set(int32_t document, int32_t frames_per_minute);
float dn_dance_tempo_get_f(int32_t document); // [0.0]
void dn_dance_tempo_set(int32_t document, float tempo);
int32_t dn_dance_number_of_frames_get_f(int32_t document); // [0]
// Stores the length, then lets the windows follow it.
void dn_dance_number_of_frames_set(int32_t document, int32_t frames);
boolean dn_dance_show_names_get_f(int32_t document); // [0]
void dn_dance_show_names_set(int32_t document, boolean on);
boolean dn_dance_talking_notes_get_f(int32_t document); // [0]
void dn_dance_talking_notes_set(int32_t document, boolean on);
boolean dn_dance_ghost_previous_get_f(int32_t document); // [0]
void dn_dance_ghost_previous_set(int32_t document, boolean on);
boolean dn_dance_ghost_next_get_f(int32_t document); // [0]
void dn_dance_ghost_next_set(int32_t document, boolean on);

// Dance level ---------------------------------------------------------------------------------
// The frame rate of new dances, kept in the preferences as a big-endian long under 'DNFR'.
constexpr int32_t DN_PREFERENCE_FRAME_RATE = fourcc("DNFR");
// The preferred frame rate of new dances in frames per minute; 0 when none is kept.
int32_t dn_dance_preferred_frame_rate_get_f();
// Keeps the frame rate (frames per minute) for new dances; nothing without preferences.
void dn_dance_preferred_frame_rate_set(int32_t frames_per_minute);
// A new dance of 100 frames at the preferred frame rate (else 180), tempo 1.0; null when an error
// is pending or creation fails.
DT_DATA_HNDL dn_dance_create_f(int32_t document);
// The stage floor (its id set to 0), or null.
DT_DATA_HNDL dn_dance_stage_floor_get_f(int32_t document);
// 1 + the greatest key frame of any dancer; 1 without dancers or keys.
int32_t dn_dance_last_key_frame_get_f(int32_t document);
// The smaller of that and the number of frames.
int32_t dn_dance_last_frame_get_f(int32_t document);
// Lengthens the dance to the last key frame + 2 when it is shorter than that; true when it did.
bool dn_dance_number_of_frames_update_f(int32_t document);
// The greatest height key of any dancer, 0 when none is above 0.
int16_t dn_dance_height_max_get_f(int32_t document);
// True when no dancer holds a skeleton of its own (also for no dancers).
bool dn_dance_version_1_check_f(int32_t document);
// A new dance (id 0) holding every dancer (only those in the selection with only_selected)
// reduced to the frame (within their selected range with within_selection); null on failure.
DT_DATA_HNDL dn_dance_frame_get_f(int32_t document, int32_t frame, DT_DATA_HNDL selection, bool only_selected,
                                  bool within_selection);
// Draws every dancer at the frame: 1 when interrupted or a dancer's drawing failed, else the
// number of dancers.
int32_t dn_dance_frame_do(int32_t document, int32_t frame, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params,
                          DT_DATA_HNDL selection);

// Dancers -------------------------------------------------------------------------------------
int32_t dn_dancer_count_get_f(int32_t document); // [0]
// The dancer at a position 0..count-1, or null.
DT_DATA_HNDL dn_dancer_hndl_indexed_get_f(int32_t document, int32_t index);
// The first dancer with the id, or null.
DT_DATA_HNDL dn_dancer_hndl_get_f(int32_t document, int32_t dancer_id);
// Its position; 0 when no dancer has the id.
int32_t dn_dancer_index_get_f(int32_t document, int32_t dancer_id);
// The first dancer named exactly so, or null.
DT_DATA_HNDL dn_dancer_hndl_get_by_name_f(int32_t document, const char* name);
// Appends a new dancer (id and letter after the last dancer's; 0 and 'A' first; after a short
// name that does not begin with a Mac Roman character, 'A' + id mod 26) on the skeleton
// (null: the human figure), which it takes over; null on failure (the skeleton disposed).
DT_DATA_HNDL dn_dancer_add_f(int32_t document, DT_DATA_HNDL skeleton);
bool dn_dancer_add_e(int32_t document, DT_DATA_HNDL skeleton);
// Adds a dancer on the figure of a skeleton file (null: the human figure), named after the file
// and its letter; null on failure.
DT_DATA_HNDL dn_dancer_add_from_skeleton_file_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file);
// Adds a dancer on the built-in figure of that name, named so; null when the name is refused
// (a '/', "..", a control character or empty: reported), not found, or adding fails.
DT_DATA_HNDL dn_dancer_add_by_name_f(int32_t document, const char* name);
// Adds one dancer per skeleton of the list (the stage floor's own figure skipped), then disposes
// the list; the error state.
bool dn_dancers_add_e(int32_t document, DT_DATA_HNDL skeleton_list);
// Appends an existing dancer and renumbers; the number of dancers (0 without data). A dancer whose
// letter or name another dancer has takes the letter a new dancer would get, its name with it;
// one whose colour another dancer wears takes the first dancer colour from its place's on that
// none wears (its place's when all are worn), and keeps its own otherwise.
int32_t dn_dancer_insert_e(int32_t document, DT_DATA_HNDL dancer);
// Removes and disposes the dancer with the id, renumbers, closes unused skeleton documents;
// the error state.
bool dr_dancer_delete_e(int32_t document, int32_t dancer_id);
// The dancer at position i gets id i and colour index i + 5; the number of dancers.
int32_t dr_dancer_ids_adjust(int32_t document);
// Gives every dancer without a child of the kind a new one from its template: the number of
// dancers, 0 when a record cannot be made, 1 (the error) when inserting fails.
int32_t dn_dance_data_add_e(int32_t document, int32_t kind);
// Removes and disposes the first child of the kind from every dancer.
void dn_dance_data_delete_e(int32_t document, int32_t kind);

// Frame numbers and times ---------------------------------------------------------------------
// The decimal text of frame + 1 (text: 12 bytes of room at least).
void dn_dance_frame_number_to_string(int32_t frame, char* text);
// "m:ss", "m:ss.f" or "m:ss.ff" (the frame within its second) at the dance's rate, cut to length.
void dn_dance_frame_number_to_time_string(int32_t document, int32_t frame, char* text, int16_t length);
// The frame a typed text names: a plain 1-based number, seconds with a fraction of frames
// ("2.1") or minutes and seconds ("1:30"), relative with a leading '-' or '+'; at most the
// number of frames. -1 and valid false for a text that is not a time; valid false below 0.
int32_t dn_dance_time_string_to_frame_number_f(int32_t document, const char* text, int32_t current, bool* valid,
                                               bool* relative, bool* is_time);
// The text's form: 0 not a time, 1 a plain number (in *fraction), '.' or ':'; fills hour, minute,
// second (zeroes year, month, day, day of week; the spare long untouched).
int16_t st_string_to_time_f(const char* text, ut_date_time_type* time, int32_t* fraction);
