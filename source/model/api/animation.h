// Animation functions offered to plug-ins: a dance document without windows seen as an
// animation (its id), opened, created, saved in a format, measured in frames per second, and
// its figures (dancer records) reached, added and fixed. Handles and ids are checked: a null,
// stale or foreign one is reported (api_internal.h) and nothing changes.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t ANM_FORMAT_NATIVE = fourcc("DAN2");

// The id of the document read from the file, -1 on failure. As an animation: through the
// animation file reader (a dance opens as a document, other formats through the import
// filters); otherwise read as a document without windows (an open one gains a reference).
int32_t anm_animation_open_f(const FM_FILE_IDENTIFIER_TYPE* file, unsigned char as_animation);
// A new copy (the caller's) of the skeleton of another open document, not `excluded`, that
// compares closest to it with names included; null when none compares below 6.
DT_DATA_HNDL anm_animations_skeleton_search_f(DT_DATA_HNDL skeleton, int32_t excluded);
// Disposes the document.
void anm_animation_dispose(int32_t animation);
// The id of a new empty dance without windows; -1 when it cannot be made.
int32_t anm_animation_create_f();
// A new figure on the built-in figure or skeleton file of that name, with `separate` its
// orientations moved into per-joint channels; null on failure.
DT_DATA_HNDL anm_animation_figure_add_by_name_f(int32_t animation, const char* name, unsigned char separate);
// The figure of that dancer name / at that position; null when none.
DT_DATA_HNDL anm_animation_figure_get_by_name_f(int32_t animation, const char* name);
DT_DATA_HNDL anm_animation_figure_get_by_index_f(int32_t animation, int32_t index);
// The number of figures; 0 for the animation -1 (nothing touched or reported).
int32_t anm_animation_figure_count_get_f(int32_t animation);
// Takes the floor height out of every figure's altitude keys (fig_figure_altitude_fix).
void anm_animation_altitudes_fix(int32_t animation);
// Adds a figure on the skeleton (taken over); with `separate` its orientations go to per-joint
// channels. The new figure; null when an error is pending afterwards.
DT_DATA_HNDL anm_animation_figure_add_f(int32_t animation, DT_DATA_HNDL skeleton, unsigned char separate);
// Frames per second: stored as frames per minute, 60 x fps truncated toward zero (a rate under
// one frame a minute, or not a number, is refused); read back as the stored value / 60.
void anm_animation_frame_rate_set(int32_t animation, float frames_per_second);
float anm_animation_frame_rate_get_f(int32_t animation);
int32_t anm_animation_number_of_frames_get_f(int32_t animation);
// Format 0 or 'DAN2': saved as the file, which becomes the document's (1 when no error is
// pending, else 0). Any other format: exported through the format's document-export filter with
// the options directory (null: the document's own), initialised for no window: its answer
// (0 written, 1 no such filter or no options).
int32_t anm_animation_save_as_f(int32_t animation, const FM_FILE_IDENTIFIER_TYPE* file, int32_t format,
                                DT_DATA_HNDL options);
