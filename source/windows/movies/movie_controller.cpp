/*
 * Turns clicks, keys, idle calls and edit commands into calls on the movie player and keeps the
 * audio queue in step with it. Time, rate and selection stay in the player and are read back when
 * needed; the controller holds the two rectangles, the option flags, the drag and how far sound
 * has been queued. After qtc_play the owner must call qtc_idle_f regularly, since it advances the
 * picture and tops up the sound. Shifted moves from the track, the step buttons and the arrow keys
 * meet in qtc_move, which picks the selection's anchor.
 */
#include "movies/movie_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <new>
#include <vector>

#include "host/audio/audio.h"
#include "host/gfx2d/look_painter.h"

namespace {

// Half a second, as HMV_TIME_SCALE units make one second; if idle calls stay away longer than what
// is queued, the sound runs dry.
constexpr int32_t kQtcSoundAhead = HMV_TIME_SCALE / 2; // queued ahead of the picture
constexpr int32_t kQtcSoundChunk = HMV_TIME_SCALE / 4; // read at a time
constexpr int32_t kQtcModifierShift = 0x0200;
constexpr int32_t kQtcKeySpace = ' ', kQtcKeyLeft = 0x1C, kQtcKeyRight = 0x1D;
constexpr const char* kQtcEnDash = "\xD0"; // Mac Roman

hg_rect qtc_hg(const gm_2d_rect_type& r) { return {r.top, r.left, r.bottom, r.right}; }

// Inverted rectangles count as empty too, so a negative size never reaches the size_t arithmetic
// in qtc_draw.
bool qtc_empty(const gm_2d_rect_type& r) { return r.bottom <= r.top || r.right <= r.left; }

// ha_audio_clear takes no owner, so it is called only when this controller has started sound.
void qtc_sound_stop(QTC_MOVIE_CONTROLLER* c) {
    if (c->sound_playing) ha_audio_clear();
    c->sound_playing = false;
}

// Queues whole chunks until sound_next is half a second past the current time. With both at 0 in a
// long enough movie, that is two chunks, 0 to 1/4 and 1/4 to 1/2 second; a call soon after adds
// nothing.
void qtc_sound_feed(QTC_MOVIE_CONTROLLER* c) {
    if (!c->sound_playing) return;
    const int32_t end = hmv_player_duration_get_f(c->movie);
    const int32_t queued_to = hmv_player_time_get_f(c->movie) + kQtcSoundAhead;
    std::vector<int16_t> samples;
    while (c->sound_next < std::min(queued_to, end)) {
        // The last chunk is cut at the movie's end, so sound_next lands exactly on it and the loop
        // stops.
        const int32_t length = std::min(kQtcSoundChunk, end - c->sound_next);
        const int32_t frames = int32_t(int64_t(length) * HMV_SOUND_RATE / HMV_TIME_SCALE);
        // Two samples for each frame, zeroed so that whatever the player leaves unwritten is
        // silence.
        samples.assign(size_t(frames) * 2, 0);
        hmv_player_sound_get_f(c->movie, c->sound_next, frames, samples.data());
        // A refused chunk leaves sound_next alone, so the next idle call offers the same stretch
        // again.
        if (!ha_audio_queue_f(samples.data(), frames)) break;
        c->sound_next += length;
    }
}

} // namespace

// The field defaults make the controller visible and attached, so a null bar is enough here. The
// movie pointer is kept as it is and must stay valid while the controller is used.
QTC_MOVIE_CONTROLLER* qtc_controller_new_f(MovieType* movie, const gm_2d_rect_type* box) {
    auto* c = new (std::nothrow) QTC_MOVIE_CONTROLLER;
    if (!c) return nullptr;
    c->movie = movie;
    qtc_position(c, box, nullptr);
    return c;
}

void qtc_controller_dispose(QTC_MOVIE_CONTROLLER* c) {
    if (!c) return;
    qtc_sound_stop(c);
    delete c;
}

void qtc_bounds_get(const QTC_MOVIE_CONTROLLER* c, gm_2d_rect_type* out) {
    *out = c->movie_box;
    if (!c->visible) return;
    // An empty box is left out of the union, since its edges would stretch the result towards an
    // image that is not drawn.
    if (qtc_empty(*out)) {
        *out = c->bar;
        return;
    }
    out->top = std::min(out->top, c->bar.top);
    out->left = std::min(out->left, c->bar.left);
    out->bottom = std::max(out->bottom, c->bar.bottom);
    out->right = std::max(out->right, c->bar.right);
}

void qtc_bounds_set(QTC_MOVIE_CONTROLLER* c, const gm_2d_rect_type* rect) {
    gm_2d_rect_type box = *rect;
    // The bar takes its height first. A rect from 0 to 10 leaves the movie box 0 high and puts the
    // bar at 0 to 16, past the rect's bottom.
    if (c->visible) box.bottom = int16_t(std::max<int32_t>(box.top, box.bottom - QTC_BAR_HEIGHT));
    c->movie_box = box;
    // A hidden bar is placed as well, just under the rect. qtc_visible_set moves nothing, so a bar
    // shown later needs another call here to fit inside.
    c->bar = {box.bottom, rect->left, int16_t(box.bottom + QTC_BAR_HEIGHT), rect->right};
}

void qtc_position(QTC_MOVIE_CONTROLLER* c, const gm_2d_rect_type* movie_box, const gm_2d_rect_type* bar) {
    c->movie_box = *movie_box;
    // A bar passed while attached is ignored, and a detached controller given no bar falls through
    // to the attached layout.
    if (bar && !c->attached) {
        c->bar = *bar;
        return;
    }
    // Attached: just below the image, at least as wide as the three buttons and a track.
    const int16_t width = int16_t(std::max<int32_t>(movie_box->right - movie_box->left, 6 * QTC_BAR_HEIGHT));
    // An image 60 wide gets a bar of 6 * 16 = 96, which then sticks out to the right of the movie
    // box.
    c->bar = {movie_box->bottom, movie_box->left, int16_t(movie_box->bottom + QTC_BAR_HEIGHT),
              int16_t(movie_box->left + width)};
}

void qtc_visible_set(QTC_MOVIE_CONTROLLER* c, bool visible) { c->visible = visible; }

void qtc_attached_set(QTC_MOVIE_CONTROLLER* c, bool attached) { c->attached = attached; }

namespace {

// A movie time as seconds to the nearest hundredth, with minutes from a minute on: "3.05",
// "1:02.50".
std::string qtc_time_text(int32_t t) {
    // Rounding comes before minutes are split off, so 59.996 seconds becomes 6000 hundredths and
    // reads 1:00.00, not 60.00. Negative times count as 0.
    const int32_t hundredths = int32_t((int64_t(std::max(t, 0)) * 100 + HMV_TIME_SCALE / 2) / HMV_TIME_SCALE);
    const int32_t minutes = hundredths / 6000, rest = hundredths % 6000;
    char text[32];
    if (minutes > 0)
        std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", long(minutes), long(rest / 100), long(rest % 100));
    else
        std::snprintf(text, sizeof text, "%ld.%02ld", long(rest / 100), long(rest % 100));
    return text;
}

// What the bar's label says: the selection's in and out, else the time.
std::string qtc_label(const QTC_MOVIE_CONTROLLER* c) {
    int32_t start = 0, length = 0;
    hmv_player_selection_get(c->movie, &start, &length);
    if (length <= 0) return qtc_time_text(hmv_player_time_get_f(c->movie));
    // From 1 to 3.5 seconds this gives 1.00, the dash and 3.50. The dash is one Mac Roman byte, so
    // the label must not be treated as UTF-8.
    return qtc_time_text(start) + kQtcEnDash + qtc_time_text(start + length);
}

} // namespace

void qtc_draw(QTC_MOVIE_CONTROLLER* c, hg_port* port, bool active) {
    const gm_2d_rect_type& box = c->movie_box;
    if (!qtc_empty(box)) {
        const int32_t width = box.right - box.left, height = box.bottom - box.top;
        // Filled beforehand, so parts of the box that the player does not paint have a uniform
        // colour.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFF000000u);
        hmv_player_frame_draw_f(c->movie, pixels.data(), width, height, width * 4);
        // The surface borrows the vector's memory, so the vector has to outlive the drawing call.
        const hg_surface surface{width, height, width * 4, reinterpret_cast<uint8_t*>(pixels.data())};
        hg_surface_over(&surface, port, qtc_hg(box));
    }
    if (!c->visible) return;
    int32_t start = 0, length = 0;
    hmv_player_selection_get(c->movie, &start, &length);
    hg_look_movie_bar(port, qtc_hg(c->bar), hmv_player_rate_get_f(c->movie) != 0, hmv_player_time_get_f(c->movie),
                      hmv_player_duration_get_f(c->movie), start, start + length, qtc_label(c).c_str(),
                      active ? HG_LOOK_ACTIVE : HG_LOOK_INACTIVE);
}

bool qtc_idle_f(QTC_MOVIE_CONTROLLER* c) {
    // Time and rate are taken before the task, because the task can move the movie and also stop
    // it.
    const int32_t before = hmv_player_time_get_f(c->movie);
    const bool playing = hmv_player_rate_get_f(c->movie) != 0;
    hmv_player_task(c->movie, qtu_milliseconds_get_f());
    // Playing before the task and stopped after it means that playback ended within this call,
    // which is the moment to loop.
    if (playing && hmv_player_rate_get_f(c->movie) == 0 && c->looping) qtc_play(c);
    // The rate is read afresh, as qtc_play may just have restarted the movie.
    if (hmv_player_rate_get_f(c->movie) == 0)
        qtc_sound_stop(c);
    else
        qtc_sound_feed(c);
    // The call in which playback ends answers true as well, so the bar can be redrawn with its
    // stopped look.
    return playing || hmv_player_time_get_f(c->movie) != before;
}

bool qtc_damage_found_f(QTC_MOVIE_CONTROLLER* c) {
    if (c->damage_told || !hmv_player_damaged_f(c->movie)) return false;
    qtc_stop(c);
    c->damage_told = true;
    return true;
}

void qtc_play(QTC_MOVIE_CONTROLLER* c) {
    hmv_player_start(c->movie);
    // Gives the player the current clock at once, before its rate and time are read for the sound.
    hmv_player_task(c->movie, qtu_milliseconds_get_f());
    // Drops sound queued earlier, so that playing again from another time does not leave the old
    // stretch in front of the new one.
    qtc_sound_stop(c);
    // Sound only at the normal rate; other rates play silently.
    if (hmv_player_rate_get_f(c->movie) == HMV_RATE_ONE && hmv_player_has_f(c->movie, HMV_AUDIBLE) &&
        ha_audio_open_e() == 0) {
        // Set before feeding, since qtc_sound_feed returns at once while it is false. Starting
        // sound_next at the current time lets sound and picture begin together.
        c->sound_playing = true;
        c->sound_next = hmv_player_time_get_f(c->movie);
        qtc_sound_feed(c);
    }
}

void qtc_stop(QTC_MOVIE_CONTROLLER* c) {
    hmv_player_stop(c->movie);
    qtc_sound_stop(c);
}

void qtc_step(QTC_MOVIE_CONTROLLER* c, int32_t direction) {
    qtc_stop(c);
    const int32_t now = hmv_player_time_get_f(c->movie);
    // The search starts one unit away, or an image starting exactly now would be found again. With
    // starts at 0, 100 and 200, stepping back from 100 gives 0, and from 150 it gives 100.
    const int32_t to = direction > 0 ? hmv_player_next_step_f(c->movie, 1, now + 1, true)
                                     : hmv_player_next_step_f(c->movie, 1, now - 1, false);
    // A negative answer means no such image start: forward then goes to the movie's end, while
    // backward stays put.
    if (to >= 0)
        hmv_player_time_set(c->movie, to);
    else if (direction > 0)
        hmv_player_time_set(c->movie, hmv_player_duration_get_f(c->movie));
}

namespace {

// The selection from the anchor to `to`, and the time there.
void qtc_select_to(QTC_MOVIE_CONTROLLER* c, int32_t anchor, int32_t to) {
    // The pointer may cross the anchor: anchor 300 and `to` 200 select 200 to 300. The time is
    // left on the moving end, which qtc_move relies on later.
    hmv_player_selection_set(c->movie, std::min(anchor, to), std::abs(to - anchor));
    hmv_player_time_set(c->movie, to);
}

// Moves to `to`; with shift the selection runs from its end away from the time (the time
// itself when there is none) to there. The anchor taken; -1 without shift.
int32_t qtc_move(QTC_MOVIE_CONTROLLER* c, int32_t to, int32_t modifiers) {
    if (!(modifiers & kQtcModifierShift)) {
        hmv_player_selection_set(c->movie, to, 0);
        hmv_player_time_set(c->movie, to);
        return -1;
    }
    const int32_t from = hmv_player_time_get_f(c->movie);
    int32_t start = 0, length = 0;
    hmv_player_selection_get(c->movie, &start, &length);
    // The time marks the end that moved last, so the other end is the anchor. With 100 to 200
    // selected and the time at 100, the anchor is 200 and a move to 50 selects 50 to 200; with the
    // time at 200 the anchor is 100.
    const int32_t anchor = length > 0 && from == start ? start + length : (length > 0 ? start : from);
    qtc_select_to(c, anchor, to);
    return anchor;
}

// A step to the next or previous image start (with shift, the selection to there).
void qtc_step_move(QTC_MOVIE_CONTROLLER* c, int32_t direction, int32_t modifiers) {
    const int32_t from = hmv_player_time_get_f(c->movie);
    qtc_step(c, direction);
    const int32_t to = hmv_player_time_get_f(c->movie);
    // The time goes back first because qtc_move derives the anchor from it. Otherwise a first
    // shift step from 100 to 200 would anchor at 200 and select nothing.
    hmv_player_time_set(c->movie, from);
    qtc_move(c, to, modifiers);
}

// The movie time under the track's point h: the start of the image nearest it (a movie
// without images: the time itself).
int32_t qtc_track_time(const QTC_MOVIE_CONTROLLER* c, int16_t h) {
    const hg_rect track = hg_look_movie_bar_track_get(qtc_hg(c->bar));
    // The last pixel stands for the full duration, hence the 1 taken off: a track 101 wide maps
    // offset 50 of a movie 1000 long to 500. The minimum of 1 keeps the division below valid.
    const int32_t width = std::max(1, track.right - track.left - 1);
    // A drag may leave the track on either side; it then holds at the start or the end.
    const int32_t x = std::clamp<int32_t>(h - track.left, 0, width);
    const int32_t duration = hmv_player_duration_get_f(c->movie);
    const int32_t t = int32_t(int64_t(x) * duration / width);
    const int32_t before = hmv_player_next_step_f(c->movie, 1, t, false);
    if (before < 0) return t;
    int32_t after = hmv_player_next_step_f(c->movie, 1, t + 1, true);
    // After the last image start the movie's end is the other candidate, so the pointer can reach
    // it.
    if (after < 0) after = duration;
    return t - before <= after - t ? before : after;
}

} // namespace

bool qtc_click_f(QTC_MOVIE_CONTROLLER* c, const gm_2d_point_type* point, int32_t modifiers) {
    if (!c->visible) return false;
    const hg_rect bar = qtc_hg(c->bar);
    switch (hg_look_movie_bar_part_f(bar, {point->v, point->h})) {
    case HG_LOOK_MOVIE_PART_PLAY:
        if (hmv_player_rate_get_f(c->movie) != 0)
            qtc_stop(c);
        else
            qtc_play(c);
        return true;
    case HG_LOOK_MOVIE_PART_STEP_BACK:
    case HG_LOOK_MOVIE_PART_STEP_FORWARD:
        qtc_step_move(c,
                      hg_look_movie_bar_part_f(bar, {point->v, point->h}) == HG_LOOK_MOVIE_PART_STEP_FORWARD ? 1 : -1,
                      modifiers);
        return true;
    case HG_LOOK_MOVIE_PART_TRACK:
        qtc_stop(c);
        // The anchor is kept for the whole drag, so later moves grow the selection from the same
        // point.
        c->drag_anchor = qtc_move(c, qtc_track_time(c, point->h), modifiers);
        c->dragging = true;
        return true;
    default: return false;
    }
}

bool qtc_drag_f(QTC_MOVIE_CONTROLLER* c, const gm_2d_point_type* point) {
    if (!c->dragging) return false;
    const int32_t to = qtc_track_time(c, point->h);
    // Many pointer positions snap to one image; these answer false, so the caller can skip a
    // redraw.
    if (to == hmv_player_time_get_f(c->movie)) return false;
    // Shift counts only at the press. An anchor of 0 is valid, so the test is against negative
    // values.
    if (c->drag_anchor >= 0)
        qtc_select_to(c, c->drag_anchor, to);
    else
        qtc_move(c, to, 0);
    return true;
}

void qtc_drag_end(QTC_MOVIE_CONTROLLER* c) {
    c->dragging = false;
    c->drag_anchor = -1;
}

bool qtc_key_f(QTC_MOVIE_CONTROLLER* c, int32_t character, int32_t modifiers) {
    if (!c->keys) return false;
    if (character == kQtcKeySpace) {
        if (hmv_player_rate_get_f(c->movie) != 0)
            qtc_stop(c);
        else
            qtc_play(c);
        return true;
    }
    if (character != kQtcKeyLeft && character != kQtcKeyRight) return false;
    qtc_step_move(c, character == kQtcKeyRight ? 1 : -1, modifiers);
    return true;
}

MovieType* qtc_cut_f(QTC_MOVIE_CONTROLLER* c) {
    if (!c->editing) return nullptr;
    // Stopping first drops queued sound that may belong to the part being cut.
    qtc_stop(c);
    return hmv_player_cut_f(c->movie);
}

// Copying lets the movie play on, unlike the other edits.
MovieType* qtc_copy_f(QTC_MOVIE_CONTROLLER* c) { return c->editing ? hmv_player_copy_f(c->movie) : nullptr; }

int16_t qtc_paste_f(QTC_MOVIE_CONTROLLER* c, const MovieType* source) {
    if (!c->editing) return -1;
    qtc_stop(c);
    return hmv_player_paste(c->movie, source);
}

void qtc_clear(QTC_MOVIE_CONTROLLER* c) {
    if (!c->editing) return;
    qtc_stop(c);
    hmv_player_clear(c->movie);
}

int16_t qtc_undo_f(QTC_MOVIE_CONTROLLER* c) {
    if (!c->editing) return -1;
    qtc_stop(c);
    return hmv_player_undo(c->movie);
}
