// The movie controller: the bar under a movie (play / stop, a time track to scrub and select
// on, step back and forward) and the editing it offers (cut, copy, paste, clear, undo). It draws
// the movie's current image into the movie box and the bar below it through the look painter,
// moves the movie from its idle calls (time from the tick clock) and feeds its sound to the
// audio device while it plays. Rectangles are in the owning view's window coordinates.
#pragma once

#include <cstdint>

#include "core/ui_types.h"
#include "host/gfx2d/gfx2d.h"
#include "movies/quicktime_utilities.h"

constexpr int16_t QTC_BAR_HEIGHT = 16;
constexpr int16_t QTC_STEP = 18; // mcActionStep
constexpr int16_t QTC_FLAGS_USE_WINDOW_PALETTE = 8;

struct QTC_MOVIE_CONTROLLER {
    MovieType* movie = nullptr;
    gm_2d_rect_type movie_box{}; // where the image goes
    gm_2d_rect_type bar{};       // where the bar goes
    bool visible = true;
    bool attached = true; // the bar follows the movie box (just below it)
    bool editing = false;
    bool keys = false;
    bool looping = false;
    int32_t flags = 0;
    bool sound_playing = false;
    int32_t sound_next = 0; // movie time of the next sound to queue while playing
    bool damage_told = false;
    // A press on the track held down: where the selection grows from (-1: the time follows the
    // pointer alone).
    bool dragging = false;
    int32_t drag_anchor = -1;
};

// A controller for the movie with the movie at the top left of box and the bar below it;
// null when memory runs out.
QTC_MOVIE_CONTROLLER* qtc_controller_new_f(MovieType* movie, const gm_2d_rect_type* box);
// Frees the controller (not the movie; null ignored); its sound stops.
void qtc_controller_dispose(QTC_MOVIE_CONTROLLER* controller);
// The movie box and the bar together when the bar is visible, else the movie box.
void qtc_bounds_get(const QTC_MOVIE_CONTROLLER* controller, gm_2d_rect_type* out);
// Fits movie and bar into rect: the bar along its bottom, the movie above.
void qtc_bounds_set(QTC_MOVIE_CONTROLLER* controller, const gm_2d_rect_type* rect);
// Places the movie box and, detached, the bar where given.
void qtc_position(QTC_MOVIE_CONTROLLER* controller, const gm_2d_rect_type* movie_box, const gm_2d_rect_type* bar);
void qtc_visible_set(QTC_MOVIE_CONTROLLER* controller, bool visible);
void qtc_attached_set(QTC_MOVIE_CONTROLLER* controller, bool attached);
// Draws the image and the bar into the port (the image only when the box is not empty).
void qtc_draw(QTC_MOVIE_CONTROLLER* controller, hg_port* port, bool active);
// Moves a playing movie by the clock and keeps its sound fed; true when the time changed.
bool qtc_idle_f(QTC_MOVIE_CONTROLLER* controller);
// Once a part of the movie has been found unreadable (a damaged file): stops it and answers
// true, the first time only.
bool qtc_damage_found_f(QTC_MOVIE_CONTROLLER* controller);
// A click on the bar: play / stop, a step, or the track (time there; with shift the selection
// from the current time to there). A press on the track starts a drag. True when taken.
bool qtc_click_f(QTC_MOVIE_CONTROLLER* controller, const gm_2d_point_type* point, int32_t modifiers);
// While a press on the track is held: the time (and with shift the selection's other end) moves
// to the image start nearest the pointer; true when that changed anything. Nothing when no
// drag is on.
bool qtc_drag_f(QTC_MOVIE_CONTROLLER* controller, const gm_2d_point_type* point);
// The press is let go.
void qtc_drag_end(QTC_MOVIE_CONTROLLER* controller);
// Keys with keys enabled: space plays or stops, left and right arrows step (shift extends the
// selection). True when taken.
bool qtc_key_f(QTC_MOVIE_CONTROLLER* controller, int32_t character, int32_t modifiers);
// Steps to the next (+1) or previous (-1) image start, stopping the movie.
void qtc_step(QTC_MOVIE_CONTROLLER* controller, int32_t direction);
// Plays from the current time (sound too) or stops.
void qtc_play(QTC_MOVIE_CONTROLLER* controller);
void qtc_stop(QTC_MOVIE_CONTROLLER* controller);
// Editing, with editing enabled (else null or -1): the cut or copied movie (the caller's), the
// paste's result (0 or an error), the clear, the undo's result.
MovieType* qtc_cut_f(QTC_MOVIE_CONTROLLER* controller);
MovieType* qtc_copy_f(QTC_MOVIE_CONTROLLER* controller);
int16_t qtc_paste_f(QTC_MOVIE_CONTROLLER* controller, const MovieType* source);
void qtc_clear(QTC_MOVIE_CONTROLLER* controller);
int16_t qtc_undo_f(QTC_MOVIE_CONTROLLER* controller);
