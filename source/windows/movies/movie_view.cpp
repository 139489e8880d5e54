/*
 * Shows one movie in a view, played through a controller where there is one, and tests whether a
 * file is a movie at all. Opening a file fills the movie and controller or, on failure, a message
 * text that draw shows in the movie's place. Playback calls, keys, clicks and idle time mark the
 * cached image stale, and the next draw either paints directly or refills the cache and copies it.
 * Idle calls are requested while the movie plays and given up once its rate is 0. The movie
 * pointer is the shared state: most operations do nothing until it is set, so the file must be
 * opened first.
 */
#include "movies/movie_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "view_framework/control_view.h"
#include "view_framework/view_window.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "movies/movie_object.h"
#include "platform/graphics_manager.h"
#include "platform/text_edit.h"
#include "platform/window.h"

namespace {

constexpr int32_t kQmvGuard = 1;

// Inverted rectangles count as empty too, so a width or height taken after this test is at least
// 1.
bool qmv_empty(const gm_2d_rect_type& r) { return r.bottom <= r.top || r.right <= r.left; }

} // namespace

// A 32-bit picture of the view and a drawing port that points into it. The port holds the address
// of the pixels, so it has to be remade whenever the vector is refilled at another size.
struct qmv_quicktime_movie_view_class::cached_image {
    int32_t width = 0, height = 0;
    int16_t left = 0, top = 0;
    std::vector<uint32_t> pixels;
    hg_port* port = nullptr; // over the pixels, placed at the view's bounds
    bool valid = false;      // the pixels show the current picture; the buffer outlives a change
    // The destructor body runs before the members are destroyed, so the port goes while the pixels
    // under it still exist.
    ~cached_image() { hg_port_dispose(port); }
};

// ---- the base ----

bool vbv_video_base_view_class::video_base_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                       int16_t bottom, int16_t right, const FM_FILE_IDENTIFIER_TYPE*,
                                                       bool, bool) {
    return init_view_item_e(parent, id, VBV_VIEW_KIND, top, left, bottom, right, 0, nullptr);
}

// ---- creation ----

qmv_quicktime_movie_view_class* qmv_quicktime_movie_view_class::quicktime_movie_view_create_f(
    ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
    const FM_FILE_IDENTIFIER_TYPE* file, bool show_controller, bool size_to_fit_movie) {
    if (en_quick_time_version == 0) return nullptr;
    return ctv_create_f<qmv_quicktime_movie_view_class>([&](qmv_quicktime_movie_view_class* view) {
        return view->quicktime_movie_view_init_e(parent, id, top, left, bottom, right, file, show_controller,
                                                 size_to_fit_movie);
    });
}

bool qmv_quicktime_movie_view_class::quicktime_movie_view_init_e(ve_view_class* parent, int16_t id, int16_t top,
                                                                 int16_t left, int16_t bottom, int16_t right,
                                                                 const FM_FILE_IDENTIFIER_TYPE* file,
                                                                 bool show_controller, bool size_to_fit_movie) {
    size_to_fit_movie_ = size_to_fit_movie;
    show_controller_ = show_controller;
    scale_larger_than_movie_bounds_ = false;
    centre_movie_ = true;
    cache_image_ = false;
    cached_image_ = nullptr;
    display_dialogs_ = true;
    movie_ = nullptr;
    controller_ = nullptr;
    message_text_[0] = 0;
    // The result is not tested here; the next line reads the error state instead and opens no file
    // when one is pending.
    init_view_item_e(parent, id, VBV_VIEW_KIND, top, left, bottom, right, 0, nullptr);
    if (file && !em_error_occurred_f()) movie_open_e(file);
    text_size_set(QMV_TEXT_SIZE);
    return em_error_occurred_f();
}

// Without a movie the flag is not even stored, so a caller that wants caching must set it after
// the file has opened.
void qmv_quicktime_movie_view_class::cashe_image_set(bool flag) {
    if (!movie_) return;
    cache_image_ = flag;
    image_cashe_invalidate();
}

void qmv_quicktime_movie_view_class::start_frame_set(int32_t frame) {
    start_frame_ = frame;
    // frame_set clamps its frame to 0 or more, so -1 can never match and the next call is certain
    // to move the movie.
    current_frame_ = -1;
    image_cashe_invalidate();
}

// ---- media ----

bool qmv_quicktime_movie_view_class::movie_open_e(const FM_FILE_IDENTIFIER_TYPE* file) {
    if (en_quick_time_version == 0) {
        show_controller_ = false;
        movie_ = nullptr;
        controller_ = nullptr;
        return em_error_occurred_f();
    }
    image_cashe_invalidate();
    cached_image_dispose();
    movie_ = nullptr;
    controller_ = nullptr;
    // The name is fetched and given to the error manager before the open, so that an error raised
    // during it can name the file. The same buffer goes into the message text below.
    char name[256] = "";
    if (file) fmi_file_identifier_name_get_f(file, name, sizeof name);
    em_error_action_object_set(name);
    em_error_action_set(QTU_ERROR_ACTION_OPENING);
    MovieType* movie = getMovieFromFile(file, &movie_file_reference_, &movie_resource_id_, display_dialogs_);
    if (movie) {
        int16_t box[4];
        hmv_player_box_get(movie, box);
        gm_2d_rect_type natural{box[0], box[1], box[2], box[3]};
        // Kept exactly as the movie reports it, before the adjustments below; bounds_calc and the
        // cache rebuild measure against this size.
        natural_box_ = natural;
        if (size_to_fit_movie_) {
            // Moves the box to the origin and keeps its size: top 10, left 20, bottom 250, right
            // 340 becomes 0, 0, 240, 320. A movie without width gets 200, so that its controller
            // has room.
            natural = {0, 0, int16_t(natural.bottom - natural.top), int16_t(natural.right - natural.left)};
            if (natural.right == 0) natural.right = QMV_SOUND_ONLY_WIDTH;
        }
        // The rectangle is passed as an array of four 16-bit values starting at top, which relies
        // on the fields lying in the order top, left, bottom, right.
        hmv_player_box_set(movie, &natural.top);
        controller_ = qtc_controller_new_f(movie, &natural);
        if (controller_) {
            // Visible exactly when asked for and there is something to play.
            const bool playable = hmv_player_next_step_f(movie, 3, 0, true) != -1;
            qtc_visible_set(controller_, playable && show_controller_);
            gm_2d_rect_type whole{};
            qtc_bounds_get(controller_, &whole);
            const int32_t window = window_id_find_f();
            // The window takes the size of the controller's whole bounds, not of the movie box
            // alone. A negative id means the view is in no window, and then nothing is resized.
            if (size_to_fit_movie_ && window >= 0)
                if (vwc_view_window_class* w = vw_view_window_obj_get_f(window))
                    w->size_set(int16_t(whole.right - whole.left), int16_t(whole.bottom - whole.top));
            controller_->editing = true;
            controller_->flags |= QTC_FLAGS_USE_WINDOW_PALETTE;
            controller_->keys = true;
        } else {
            // The movie is still kept below when no controller could be made; animate then starts
            // the player directly.
            em_error_report(HMV_NOTHING_ERR, EM_MANAGER_PLATFORM);
        }
        // Must be set before resize, which returns early while there is no movie.
        movie_ = movie;
        if (!size_to_fit_movie_) resize();
        movie_callback_setup_f();
    }
    // The message has to be read before the reset clears it. After the reset the caller sees no
    // error, and the text is what remains of the failure.
    if (em_error_occurred_f()) {
        char format[256] = "", message[EM_MESSAGE_LENGTH + 1] = "";
        em_error_message_get(message, sizeof message);
        // The format takes two strings, the file's name and then the error's message; a
        // replacement string must keep that order. The built-in one serves when the string cannot
        // be loaded.
        if (!st_string_get_f(format, QMV_STRING_CANNOT_OPEN)) st_str_copy_f(format, "%s: %s", sizeof format);
        st_nprintf_f(message_text_, QMV_MESSAGE_TEXT_SIZE - 1, format, name, message);
        em_error_reset();
    }
    return em_error_occurred_f();
}

// An unchanged movie is not written. A successful write clears the changed mark, so a second save
// does nothing until the next edit.
bool qmv_quicktime_movie_view_class::movie_save_e() {
    if (!movie_ || !hmv_player_changed_f(movie_)) return em_error_occurred_f();
    // Starts as a failure, so a movie with no file reference or no path skips the write and is
    // reported as file not found.
    int16_t result = HMV_FILE_NOT_FOUND_ERR;
    {
        mms_safe_allocate_class guard(kQmvGuard);
        const std::string path = hmv_player_path_get_f(movie_);
        if (movie_file_reference_ != 0 && !path.empty()) result = qmc_movie_write_f(movie_, path);
    }
    if (result == 0) {
        hmv_player_changed_clear(movie_);
        return em_error_occurred_f();
    }
    FM_FILE_IDENTIFIER_TYPE file{};
    char name[256] = "";
    const int32_t window = window_id_find_f();
    // The error is named after the window's file. With no window, or a window without a file, the
    // name stays empty and the error is reported all the same.
    vwc_view_window_class* w = window >= 0 ? vw_view_window_obj_get_f(window) : nullptr;
    if (w && w->file_identifier_any_get_f(&file)) fmi_file_identifier_name_get_f(&file, name, sizeof name);
    em_error_action_object_set(name);
    em_error_action_set(QTU_ERROR_ACTION_SAVING);
    em_error_report(result, EM_MANAGER_PLATFORM);
    return true;
}

// The controller works on the movie, so it is disposed first. Clearing the pointers turns later
// playback, key and click calls into no-ops.
void qmv_quicktime_movie_view_class::close() {
    qtc_controller_dispose(controller_);
    hmv_player_dispose(movie_);
    movie_file_reference_ = 0;
    controller_ = nullptr;
    movie_ = nullptr;
}

wm_window_ptr qmv_quicktime_movie_view_class::window_get_f() {
    const int32_t slot = window_id_find_f();
    return slot < 0 ? nullptr : wm_window_ptr_get_f(int16_t(slot));
}

bool qmv_quicktime_movie_view_class::playing_f() const {
    return movie_ && !hmv_player_done_f(movie_) && hmv_player_rate_get_f(movie_) != 0;
}

// Only marks the picture stale. The buffer and its port stay, so the next cached draw can refill
// them without allocating.
void qmv_quicktime_movie_view_class::image_cashe_invalidate() {
    if (movie_ && cached_image_) cached_image_->valid = false;
}

bool qmv_quicktime_movie_view_class::cache_valid_f() const { return cached_image_ && cached_image_->valid; }

void qmv_quicktime_movie_view_class::cached_image_dispose() {
    delete cached_image_;
    cached_image_ = nullptr;
}

// ---- playback ----

void qmv_quicktime_movie_view_class::animate() {
    if (!movie_) return;
    image_cashe_invalidate();
    if (controller_)
        qtc_play(controller_);
    else
        hmv_player_start(movie_);
    // Has to follow the start: idle_follow reads the rate and asks for idle calls only when it is
    // no longer 0.
    idle_follow();
}

void qmv_quicktime_movie_view_class::last() {
    if (!movie_) return;
    image_cashe_invalidate();
    hmv_player_time_set(movie_, hmv_player_duration_get_f(movie_));
}

void qmv_quicktime_movie_view_class::rewind() {
    if (!movie_) return;
    image_cashe_invalidate();
    hmv_player_time_set(movie_, 0);
}

void qmv_quicktime_movie_view_class::next_frame() {
    if (!movie_) return;
    image_cashe_invalidate();
    // Stepping goes through the controller, so without one the movie stays where it is.
    if (controller_) qtc_step(controller_, 1);
}

void qmv_quicktime_movie_view_class::previous_frame() {
    if (!movie_) return;
    image_cashe_invalidate();
    if (controller_) qtc_step(controller_, -1);
}

bool qmv_quicktime_movie_view_class::frame_set(int32_t frame, int32_t frame_rate) {
    if (!movie_) return false;
    // Frames count from the start frame: with a start of 100, frame 130 gives 30 and frame 90
    // gives 0. While f stays the same the movie and the cached image are left alone, so repeated
    // calls for one frame cost no rebuild.
    const int32_t f = std::max(0, frame - start_frame_);
    if (f == current_frame_) return true;
    current_frame_ = f;
    image_cashe_invalidate();
    qtu_movie_frame_set_f(movie_, f, frame_rate);
    return true;
}

// ---- the view framework ----

void qmv_quicktime_movie_view_class::dispose() {
    image_cashe_invalidate();
    cached_image_dispose();
    close();
    vbv_video_base_view_class::dispose();
}

// The caller's flag is dropped, so the update(true) calls in show and click_f also reach the base
// as false.
void qmv_quicktime_movie_view_class::update(bool) { vbv_video_base_view_class::update(false); }

// Draws through the controller into the port given, either the current one or the one over the
// cache, and tells it whether the window is active. Without a controller nothing is drawn.
void qmv_quicktime_movie_view_class::direct_draw(hg_port* port) {
    if (controller_) {
        const int32_t window = window_id_find_f();
        qtc_draw(controller_, port,
                 window >= 0 && vw_view_window_obj_get_f(window) && vw_view_window_obj_get_f(window)->active_get_f());
    }
}

void qmv_quicktime_movie_view_class::damage_report() {
    if (controller_ && qtc_damage_found_f(controller_)) qtu_movie_damaged_report(movie_);
}

// Called from draw, where damage is noticed but not reported. It turns idle calls on even for a
// still movie; the next idle then runs damage_report. Damage already told, or idle calls already
// on, leaves things as they are.
void qmv_quicktime_movie_view_class::damage_watch() {
    if (controller_ && !controller_->damage_told && hmv_player_damaged_f(movie_) && !idle_flag_get_f())
        idle_change(true);
}

// Takes one of three ways: the message text without a movie, a direct draw with caching off, or a
// copy from the cache, which is refilled first when stale.
void qmv_quicktime_movie_view_class::draw() {
    hg_port* port = hg_current_port_get();
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    if (!movie_) {
        gm_2d_rect_type inset{int16_t(bounds.top + QMV_MESSAGE_INSET), int16_t(bounds.left + QMV_MESSAGE_INSET),
                              int16_t(bounds.bottom - QMV_MESSAGE_INSET), int16_t(bounds.right - QMV_MESSAGE_INSET)};
        clear(&bounds);
        te_text_box_draw(message_text_, int32_t(std::strlen(message_text_)), &inset, TE_JUST_CENTER);
        return;
    }
    if (!drawing_enabled_f() || !visable_f() || !port) return;
    mms_safe_allocate_class guard(kQmvGuard);
    if (!cache_image_) {
        direct_draw(port);
        damage_watch();
        return;
    }
    // The rebuild reads the controller's movie box and multiplies width by height for the buffer
    // size, so it needs a controller and a view that is not empty.
    if (!controller_ || qmv_empty(bounds)) return;
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // When memory is short or the allocation fails the cache stays invalid, and the picture is
    // drawn directly further down.
    if (!cache_valid_f() && mm_memory_check_f()) {
        if (!cached_image_) cached_image_ = new (std::nothrow) cached_image;
        if (cached_image_) cached_image_rebuild(width, height, bounds);
    }
    // Placed after the rebuild, so damage met while filling the cache is noticed too, and before
    // the fallback, so both ways out pass it.
    damage_watch();
    if (!cache_valid_f()) {
        direct_draw(port);
        return;
    }
    // The cache is opaque: a plain copy onto the view.
    const hg_rect area{bounds.top, bounds.left, bounds.bottom, bounds.right};
    // One rectangle serves as source and destination because the cache's port is placed at the
    // view's own top left rather than at 0, 0.
    hg_copy_bits(cached_image_->port, port, area, area, HG_MODE_SRC_COPY, nullptr);
    // A background's selection handles over its picture.
    vbv_video_base_view_class::draw();
}

// Reuses as much as it can: a new size remakes pixels and port, a moved view only the port, and
// otherwise both are kept. It is entered with the cache invalid, so an early return leaves it so
// and draw falls back to drawing directly.
void qmv_quicktime_movie_view_class::cached_image_rebuild(int32_t width, int32_t height,
                                                          const gm_2d_rect_type& bounds) {
    cached_image& cache = *cached_image_;
    if (cache.width != width || cache.height != height || !cache.port) {
        cache.width = width;
        cache.height = height;
        // Refilling the vector may move its storage, so the port over the old address is dropped
        // here and made anew by the next step.
        cache.pixels.assign(size_t(width) * size_t(height), 0xFFFFFFFFu);
        hg_port_dispose(cache.port);
        cache.port = nullptr;
    }
    if (!cache.port || cache.left != bounds.left || cache.top != bounds.top) {
        hg_port_dispose(cache.port);
        // Rows are width times 4 bytes with no padding, matching the vector's layout; the direct
        // frame draw below uses the same row size.
        hg_surface surface{width, height, width * 4, reinterpret_cast<uint8_t*>(cache.pixels.data())};
        cache.port = hg_port_create(&surface, bounds.left, bounds.top);
        cache.left = bounds.left;
        cache.top = bounds.top;
        if (!cache.port) return;
    }
    const gm_2d_rect_type& box = controller_->movie_box;
    // A hidden bar over a movie filling the view (a background): the picture goes straight
    // into the cache; anything else is drawn through a port onto it.
    // (The movie box keeps a pixel off the view's right and bottom: a picture within a pixel of
    // its own size is drawn at that size, copied rather than scaled by one pixel.)
    int32_t draw_width = box.right - box.left, draw_height = box.bottom - box.top;
    const int32_t natural_width = natural_box_.right - natural_box_.left;
    const int32_t natural_height = natural_box_.bottom - natural_box_.top;
    // In a 320 by 240 view, resize makes the movie box 319 by 239. A movie of 320 by 240 is within
    // one pixel both ways, so it is drawn at 320 by 240. Both directions must be that close, or
    // the box's size stands.
    if (std::abs(draw_width - natural_width) <= 1 && std::abs(draw_height - natural_height) <= 1) {
        draw_width = natural_width;
        draw_height = natural_height;
    }
    // The frame is written from the first pixel of the buffer, so the movie must start at the
    // view's corner and fit within it; a larger picture would run past the buffer's rows.
    if (!controller_->visible && box.top == bounds.top && box.left == bounds.left && draw_width > 0 &&
        draw_height > 0 && draw_width <= width && draw_height <= height) {
        cache.valid = hmv_player_frame_draw_f(movie_, cache.pixels.data(), draw_width, draw_height, width * 4);
        if (cache.valid) return;
    }
    // Also reached when the frame draw above fails. The buffer may hold an older or partial
    // picture, so it is filled before the controller draws over it.
    std::fill(cache.pixels.begin(), cache.pixels.end(), 0xFFFFFFFFu);
    direct_draw(cache.port);
    cache.valid = true;
}

void qmv_quicktime_movie_view_class::show() {
    vbv_video_base_view_class::show();
    // Fits the movie to the current bounds before the update draws it.
    resize();
    update(true);
    activate();
}

// Damage is reported first, then the controller gets its time, and a changed picture makes the
// cache stale and the view due for redrawing. Commands are re-evaluated when the movie stops,
// since idle calls end there.
void qmv_quicktime_movie_view_class::idle() {
    if (!movie_ || !controller_) return;
    mms_safe_allocate_class guard(kQmvGuard);
    damage_report();
    if (qtc_idle_f(controller_)) {
        image_cashe_invalidate();
        touch(nullptr);
    }
    // Idle time only while the movie plays: a still movie costs nothing.
    if (hmv_player_rate_get_f(movie_) == 0) {
        idle_change(false);
        cm_commands_enable_handle();
    }
}

void qmv_quicktime_movie_view_class::idle_follow() {
    if (movie_ && hmv_player_rate_get_f(movie_) != 0 && !idle_flag_get_f()) idle_change(true);
}

// With a movie present the key counts as handled even when the controller declines it, so it goes
// no further. A key may start the movie, hence the check for idle calls.
bool qmv_quicktime_movie_view_class::key(int32_t character, int32_t, int32_t modifiers, int32_t) {
    if (!movie_) return false;
    image_cashe_invalidate();
    if (controller_ && qtc_key_f(controller_, character, modifiers)) {
        touch(nullptr);
        idle_follow();
        cm_commands_enable_handle();
    }
    return true;
}

// Replaces the bounds from the base with the movie's fitted box. For a view 300 wide and 200 high
// and a movie of 640 by 480, the room is 300 by 180, the scale the smaller of 0.469 and 0.375, and
// the box 240 by 180. Centred, it runs from 30 to 270 across and starts at the view's top.
void qmv_quicktime_movie_view_class::bounds_calc() {
    vbv_video_base_view_class::bounds_calc();
    if (!movie_ || size_to_fit_movie_) return;
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    gm_2d_rect_type box{bounds.top, bounds.left, int16_t(bounds.top + natural_box_.bottom - natural_box_.top),
                        int16_t(bounds.left + natural_box_.right - natural_box_.left)};
    // A movie without height, such as sound alone, takes the view's full width. The scaling below
    // skips it, and the minimum further down makes it 16 high.
    if (box.top == box.bottom) {
        box.left = bounds.left;
        box.right = bounds.right;
    }
    const int32_t available_width = bounds.right - bounds.left;
    const int32_t available_height = bounds.bottom - QMV_BAR_ROOM - bounds.top;
    int32_t width = box.right - box.left, height = box.bottom - box.top;
    // Normally this only shrinks; with the flag set a small movie is enlarged to the room as well.
    // The tests for width and height above 0 keep the divisions from dividing by zero.
    if ((height > available_height || width > available_width || scale_larger_than_movie_bounds_) && width > 0 &&
        height > 0) {
        const float s = std::min(float(available_width) / float(width), float(available_height) / float(height));
        width = int32_t(float(width) * s);
        height = int32_t(float(height) * s);
    }
    box.right = int16_t(box.left + width);
    box.bottom = int16_t(box.top + height);
    // Centring is horizontal only; the top stays at the view's top.
    if (centre_movie_) {
        box.left = int16_t(bounds.left + (available_width - width) / 2);
        box.right = int16_t(box.left + width);
        box.top = bounds.top;
        box.bottom = int16_t(box.top + height);
    }
    // Sides of 15 or less become 16, growing right and down from the corner already chosen.
    if (box.right - box.left <= 15) box.right = int16_t(box.left + QMV_SMALLEST);
    if (box.bottom - box.top <= 15) box.bottom = int16_t(box.top + QMV_SMALLEST);
    display_rect_ = box;
    gm_2d_rect_type offsets{};
    bound_relative_get(&offsets);
    // Only for a movie that is not centred: the stored right offset is pulled in to the box's
    // width plus one. With a left offset of 10, a right of 400 and a box 240 wide, it becomes 251.
    if (!centre_movie_ && offsets.top >= 0 && offsets.left >= 0 && offsets.bottom >= 0 && offsets.right >= 0 &&
        offsets.right - offsets.left > box.right - box.left)
        bound_relative_set(offsets.top, offsets.left, offsets.bottom, int16_t(offsets.left + box.right - box.left + 1));
    bounds_set(&box);
}

void qmv_quicktime_movie_view_class::activate() {
    if (!movie_) return;
    vbv_video_base_view_class::activate();
}

void qmv_quicktime_movie_view_class::deactivate() {
    if (!movie_) return;
    vbv_video_base_view_class::deactivate();
}

bool qmv_quicktime_movie_view_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t) {
    if (!movie_) return false;
    if (enable_get_f() && controller_ && point) {
        mms_safe_allocate_class guard(kQmvGuard);
        if (qtc_click_f(controller_, point, modifiers)) {
            image_cashe_invalidate();
            touch(nullptr);
            // A press on the track follows the pointer until it is let go, to the release point.
            if (controller_->dragging) {
                update(true);
                gm_2d_point_type at = *point;
                bool down = true;
                // The wait updates the point and tells whether the button is still down. The drag
                // is applied after the wait that ends the loop too, so the release point counts.
                // Control does not return to the caller meanwhile, so changes are drawn from
                // inside the loop.
                while (down) {
                    down = gm_mouse_change_wait(at, &at);
                    if (qtc_drag_f(controller_, &at)) {
                        image_cashe_invalidate();
                        touch(nullptr);
                        update(true);
                    }
                }
                qtc_drag_end(controller_);
            }
            // The click may have started the movie, so idle calls are requested if it now plays.
            idle_follow();
        }
        cm_commands_enable_handle();
    }
    return true;
}

// Left empty so that the base's cursor handling does not run over a movie.
void qmv_quicktime_movie_view_class::cursor_set(const gm_2d_point_type*, int32_t, int32_t) {}

void qmv_quicktime_movie_view_class::resize() {
    vbv_video_base_view_class::resize();
    if (!movie_) return;
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    // One pixel short at the right and bottom: a view of 320 by 240 gives a box of 319 by 239. The
    // cache rebuild allows for this difference.
    gm_2d_rect_type box{bounds.top, bounds.left, int16_t(bounds.bottom - 1), int16_t(bounds.right - 1)};
    if (controller_ && controller_->visible) {
        // With the bar showing, the controller works out the movie's part of the box and the
        // player is given that part. Otherwise the player gets the whole box, and the controller's
        // copy is set by hand because the cache rebuild reads it.
        qtc_bounds_set(controller_, &box);
        hmv_player_box_set(movie_, &controller_->movie_box.top);
    } else {
        hmv_player_box_set(movie_, &box.top);
        if (controller_) controller_->movie_box = box;
    }
    image_cashe_invalidate();
    touch(nullptr);
    parent_message_send_f(QMV_MESSAGE_SIZE, 0);
}

// ---- files ----

bool qmv_file_is_movie_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t format = ffr_file_format_get_f(file);
    if (format == QTU_MOVIE_FORMAT) return true;
    if (format == fourcc(".scp")) return false;
    // With pages unregistered both read 0: an unknown format is never a page.
    if (const int32_t page = ffr_file_extension_format_get_f(".html"); page != 0 && format == page) return false;
    if (flt_filter_kind_file_check_f(file, FLT_FILTER_KIND_MOVIE_IMPORT) ||
        flt_filter_kind_file_check_f(file, FLT_FILTER_KIND_IMAGE_IMPORT))
        return true;
    // Last: whether a decodable image or sound is in it (a text file is no movie).
    if (en_quick_time_version == 0) return false;
    // A file that does not open is an ordinary answer here, so the error count is put back
    // afterwards and dialogs are turned off for the attempt.
    const int16_t errors = em_error_count_get_f();
    int16_t reference = 0, resource = 0;
    MovieType* movie = getMovieFromFile(file, &reference, &resource, false);
    em_error_count_set(errors);
    hmv_player_dispose(movie);
    return movie != nullptr;
}

bool qmv_file_audio_only_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    char name[256] = "";
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    // Set before the open because, unlike the test above, this one leaves a failure on the error
    // stack for the caller.
    em_error_action_object_set(name);
    em_error_action_set(QTU_ERROR_ACTION_OPENING);
    int16_t reference = 0, resource = 0;
    MovieType* movie = getMovieFromFile(file, &reference, &resource, false);
    if (!movie) return false;
    int16_t box[4];
    hmv_player_box_get(movie, box);
    hmv_player_dispose(movie);
    // The box is in the order top, left, bottom, right, so index 3 is the right edge. It was
    // copied out before the movie was disposed.
    return box[3] == 0;
}
