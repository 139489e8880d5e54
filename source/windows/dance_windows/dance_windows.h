// Keeping the windows of a dance in step. Every edit of a dance ends with one of the update
// functions here (given the document, the window the edit came from and the dance selections
// before and after it), every change of current frame travels through the frame functions and
// every change of selection through the selection synchronisation; the preferences byte
// dont_sychronize_windows stops frames and selections from travelling. The functions hide
// whether a window is class-based (figure editor, camera) or keeps the dance-window data
// block (stage, timeline, stance edit): each kind answers through the operations it registers
// (window_operations.h). Window and document ids are longs; -1, or an id naming no window,
// answers null, 0, false or -1 and changes nothing.
#pragma once

#include <cstdint>

#include "dance_windows/dance_window.h"
#include "view_framework/view_old.h"
#include "dt_data/dt_data.h"

// The key-frame channels a dance window shows, in the order a new window's array lists them.
constexpr int32_t DW_CHANNEL_BODY_ANGLES = DT_DATA_KIND_KEY_BODY_ANGLES;
constexpr int32_t DW_CHANNEL_LOCATIONS = DT_DATA_KIND_KEY_LOCATIONS;
constexpr int32_t DW_CHANNEL_HEIGHTS = DT_DATA_KIND_KEY_HEIGHTS;
constexpr int32_t DW_CHANNEL_TURNS = DT_DATA_KIND_KEY_TURNS;
constexpr int32_t DW_CHANNEL_NOTES = DT_DATA_KIND_DANCER_NOTES;
constexpr int16_t DW_REDRAW_TIMER_TICKS = 60;

// ---- getters ----
// The window's dance selection: a class member's, a timeline's or stance edit's data block's.
DT_DATA_HNDL dn_dance_window_selection_get(int32_t window);
// The window's selection to edit a range with.
DT_DATA_HNDL dw_dance_window_range_selection_get_f(int32_t window);
// The window's current frame (dance windows, timelines, pictures windows); 0 for kinds without one.
int32_t dw_dance_window_current_frame_get_f(int32_t window);
// The dance's number of frames, its last key frame - 1 and its stage floor, for the window's
// document: the operations the windows that show the whole dance register.
int32_t dw_dance_window_dance_frames_get_f(int32_t window);
int32_t dw_dance_window_dance_last_key_frame_get_f(int32_t window);
DT_DATA_HNDL dw_dance_window_dance_floor_get_f(int32_t window);
// The frame the window shows: the frame its playback has reached while it plays, else its
// current frame.
int32_t dw_dance_window_shown_frame_get_f(int32_t window);
// The dance's number of frames for dance windows (kinds 2, 4, 15), a pictures window's frame
// count (kind 9); 0 otherwise.
int32_t dw_dance_window_number_of_frames_get_f(int32_t window);
// The dance's last key frame - 1 for dance windows (kinds 1, 2, 4, 15), a pictures window's
// last frame (kind 9); 0 otherwise.
int32_t dw_dance_window_last_key_frame_get_f(int32_t window);
DT_DATA_HNDL dw_dance_window_stage_floor_get_f(int32_t window);
DT_DATA_HNDL dw_dance_window_joints_selected_get_f(int32_t window);
bool dw_dance_window_display_with_attributes_get_f(int32_t window);
void dw_dance_window_display_with_attributes_set(int32_t window, bool flag);
// 1 for a figure editor; a stage view's body type; 0 otherwise.
int16_t dw_dance_window_body_type_get_f(int32_t window);
// The channels a stage, timeline or stance edit window shows (kind 19); null otherwise.
DT_DATA_HNDL dn_dance_window_data_active_get(int32_t window);
DT_DATA_HNDL dw_dance_window_data_active_get_f(int32_t window);
// The figure editor showing the dancer: the one whose range starts at the frame, else the
// rearmost that names the dancer; -1 when none (or at an editor without a selection).
int32_t dw_enter_body_view_window_find_f(int32_t document, int32_t dancer_id, int32_t frame);

// ---- channels ----
// Gives the window's data block a new channel array with the five channels active; the error state.
bool dw_dance_window_data_active_create(vwc_view_window_class* window);
void dw_dance_window_data_active_dispose(vwc_view_window_class* window);

// ---- frame and selection travel ----
// Moves one window to the frame under a 60-tick redraw timer; a redraw cut short leaves the
// window wholly invalid. The control panel shows the new frame.
void dw_dance_window_current_frame_set(int32_t window, int32_t frame);
// The window, then every other window of its document.
void dw_dance_window_current_frame_set_all(int32_t window, int32_t frame);
// Every other window of the window's document, front to back; nothing while windows are not
// synchronised or without preferences.
void dw_dance_window_current_frame_set_all_except(int32_t window, int32_t frame);
// Copies the selection into the window's own (the caller keeps its selection). A stage window
// moves to the selection's start, and the document's other windows with it while windows are
// synchronised.
void dn_dance_window_selection_set(int32_t window, DT_DATA_HNDL selection);
// Copies the selection into the window's own selection and tells the window; false when it
// has none or it is that selection.
bool dw_dance_window_selection_copy_f(int32_t window, DT_DATA_HNDL selection);
// dn_dance_window_selection_set, as the windows that take every selection of their document
// register it.
void dw_dance_window_selection_take(int32_t document, int32_t window, DT_DATA_HNDL selection);
// Window messages 1 and 2 of the stage, timeline, stance edit and pictures windows: the control
// panel follows the front window.
void dw_dance_window_function_activate_change(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Scrolls the window's selection into view (timelines).
void dn_dance_window_selection_show(int32_t window);
// Gives the selection to the document's windows of the kind (-1 every kind) other than the
// source; a selection of at most one frame moves every one of them, the source included, to
// its start. Nothing travels while windows are not synchronised. Then retitles the windows.
void dw_dance_windows_selection_synchonize(int32_t document, int32_t source_window, DT_DATA_HNDL selection,
                                           int16_t window_kind);

// ---- updates after an edit (selections before and after may be null; kind -1 every kind;
// a null channel array means every channel) ----
// Every window brought up to date, its frame label redrawn too (the dance's rate may have
// changed).
void dn_dance_windows_update(int32_t document, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL after,
                             int16_t window_kind);
void dn_dance_windows_update_minimal(int32_t document, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL after,
                                     int16_t window_kind, DT_DATA_HNDL active);
void dn_dance_windows_update_minimal_except_one(int32_t document, int32_t excepted_window, DT_DATA_HNDL before,
                                                DT_DATA_HNDL after, int16_t window_kind, DT_DATA_HNDL active);
// The same for one channel only; nothing when its channel array cannot be made.
void dn_dance_windows_update_minimal_data_kind(int32_t document, int32_t source_window, DT_DATA_HNDL before,
                                               DT_DATA_HNDL after, int16_t window_kind, int32_t channel);
// The common body: redraws what changed in every window of the kind but the excepted one,
// then synchronises an after selection from the excepted (else the source) window.
void dn_dance_windows_update_minimal_low_level(int32_t document, int32_t source_window, int32_t excepted_window,
                                               DT_DATA_HNDL before, DT_DATA_HNDL after, int16_t window_kind,
                                               DT_DATA_HNDL active);
// After a change of dancer attributes: redraws the figure editors of the named dancers.
void dw_dance_windows_update_attributes(int32_t document, DT_DATA_HNDL dancer_selection);
// After dancers were added or removed: timelines take the new number of rows.
void dn_dancer_count_change_handle(int32_t document);
// After the dance's number of frames changed: timelines take the new number of columns, a
// stage window standing past the new end comes back to it, every window is redrawn, the
// control panel shows the new range and the document is marked changed.
void dw_dance_windows_number_of_frames_changed(int32_t document, int32_t frames);

// ---- playback windows ----
// The first window, front to back, of the document (-1 any) that is playing; -1 when none.
int32_t dn_dance_animate_view_window_find_f(int32_t document);
// The playback data of the window's view (stage windows); null when it does not play.
DT_DATA_HNDL dw_dance_window_animate_data_get_f(int32_t window);
// Play modes: the dance, a selection (mode 2 plays a selection of more than one frame).
enum : int16_t { DW_PLAY_DANCE = 0, DW_PLAY_FRAMES = 1, DW_PLAY_SELECTION = 2 };
// Starts the window playing (stage windows: mode and selection as the play command gives them,
// the whole screen when asked); false when nothing plays afterwards or an error stopped it.
bool dw_dance_window_animate_start_f(int32_t window, int16_t mode, DT_DATA_HNDL selection, bool whole_screen);
// Stops the window's playing; nothing for windows that do not play.
void dw_dance_window_animate_stop(int32_t window);
// Playback's hook, at most every 5 ticks while a window plays: its frame labels show the frame
// and, while windows are synchronised, the document's windows that can draw at once (stages and
// timelines) move to it. Its other windows are left to the end of playback, which puts them on
// the frame it leaves.
void dw_dance_window_playing_frame_show(int32_t window, int32_t frame);
// The first window, front to back, of the document (-1 any) of a kind that plays (2 or 15);
// -1 when none.
int32_t dn_dance_animate_view_window_target_find_f(int32_t document);
