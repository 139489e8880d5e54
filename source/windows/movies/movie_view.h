// Video views: the base of every view showing video (view kind 1001) with its playback
// operations, and the movie view, which shows one movie with or without its controller bar,
// sized to the movie or fitted into its area, centred or at the top left, drawn live or from a
// cached image that only a change of frame or movie rebuilds (backgrounds redraw often).
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"
#include "file/file_manager.h"
#include "movies/movie_controller.h"
#include "movies/quicktime_utilities.h"
#include "platform/window.h"

constexpr int16_t VBV_VIEW_KIND = 1001;
constexpr int32_t QMV_STRING_CANNOT_OPEN = 15104; // the file's name (%s), the error's message (%s)
constexpr int16_t QMV_TEXT_SIZE = 10;
constexpr int16_t QMV_SOUND_ONLY_WIDTH = 200;
constexpr int16_t QMV_BAR_ROOM = 20; // kept below a fitted movie
constexpr int16_t QMV_SMALLEST = 16;
constexpr int16_t QMV_MESSAGE_INSET = 7;
constexpr int32_t QMV_MESSAGE_SIZE = fourcc("SIZE");
constexpr int16_t QMV_MESSAGE_TEXT_SIZE = 257;

class vbv_video_base_view_class : public vic_view_item_class {
public:
    // The view item (kind 1001) with the layout offsets and no title; the file and flags are
    // not read. Returns the error state.
    bool video_base_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                int16_t right, const FM_FILE_IDENTIFIER_TYPE* file, bool, bool);

    // ---- virtual operations added, in slot order (here: nothing, frame_set false) ----
    virtual void animate() {}
    virtual void animate_stop() {}
    virtual void last() {}
    virtual void rewind() {}
    virtual void next_frame() {}
    virtual void previous_frame() {}
    // Shows the image of a dance frame at frame_rate frames a minute.
    virtual bool frame_set(int32_t, int32_t) { return false; }
    virtual void close() {}
    virtual void size_to_fit_video_set(bool flag) { size_to_fit_video_ = flag; }
    virtual void scale_larger_than_video_bounds_set(bool flag) { scale_larger_than_video_bounds_ = flag; }
    virtual void centre_set(bool flag) { centre_ = flag; }

protected:
    bool size_to_fit_video_{};
    bool scale_larger_than_video_bounds_{};
    bool centre_{};
};

class qmv_quicktime_movie_view_class : public vbv_video_base_view_class {
public:
    // A movie view; null when movies are absent or initialising failed (disposed).
    static qmv_quicktime_movie_view_class* quicktime_movie_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                         int16_t left, int16_t bottom, int16_t right,
                                                                         const FM_FILE_IDENTIFIER_TYPE* file,
                                                                         bool show_controller, bool size_to_fit_movie);
    // Sets the flags (centre on, cache off, dialogs on), the item (kind 1001) and, with a file
    // and no error pending, opens it; text size 10. Returns the error state.
    bool quicktime_movie_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                     int16_t right, const FM_FILE_IDENTIFIER_TYPE* file, bool show_controller,
                                     bool size_to_fit_movie);

    void size_to_fit_movie_set(bool flag) { size_to_fit_movie_ = flag; }
    void display_dialogs_set(bool flag) { display_dialogs_ = flag; }
    void scale_larger_than_movie_bounds_set(bool flag) { scale_larger_than_movie_bounds_ = flag; }
    void centre_set(bool flag) override { centre_movie_ = flag; }
    // With a movie: stores the flag and drops the cached image.
    void cashe_image_set(bool flag);
    // The frame shown at the movie's time 0; the next frame_set always moves the movie.
    void start_frame_set(int32_t frame);

    // Loads the file: a failure leaves no error but the message text naming the file and the
    // error. Returns the error state (false after a failure turned into text).
    bool movie_open_e(const FM_FILE_IDENTIFIER_TYPE* file);
    // Writes unsaved changes back into the movie's file; a failure stays on the stack (action
    // 1, the window's file). Returns the error state.
    bool movie_save_e();
    MovieType* movie_get_f() const { return movie_; }
    QTC_MOVIE_CONTROLLER* movie_controller_get_f() const { return controller_; }
    wm_window_ptr window_get_f();
    // A movie is loaded, not done, and its rate is not 0.
    bool playing_f() const;
    // With a movie: drops the cached image.
    void image_cashe_invalidate();
    // Installs nothing; true.
    bool movie_callback_setup_f() { return true; }
    const char* message_text_get_f() const { return message_text_; }
    const gm_2d_rect_type& display_rect_get_f() const { return display_rect_; }
    const gm_2d_rect_type& natural_box_get_f() const { return natural_box_; }
    int32_t current_frame_get_f() const { return current_frame_; }
    int16_t movie_file_reference_get_f() const { return movie_file_reference_; }
    bool cache_valid_f() const;

    void animate() override;
    void last() override;
    void rewind() override;
    void next_frame() override;
    void previous_frame() override;
    // f = frame - start frame (0 below it); the same f again answers true and does nothing.
    bool frame_set(int32_t frame, int32_t frame_rate) override;
    // Releases the movie, its controller and file; message, boxes and cache stay.
    void close() override;

    void dispose() override;
    void update(bool off_screen) override;
    void draw() override;
    void show() override;
    // Moves a playing movie and redraws it; gives up its idle calls once the movie stops.
    void idle() override;
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    void bounds_calc() override;
    void activate() override;
    void deactivate() override;
    // Without a movie false; with one true (a disabled view swallows the click).
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void resize() override;

private:
    struct cached_image;
    MovieType* movie_{};
    QTC_MOVIE_CONTROLLER* controller_{};
    gm_2d_rect_type natural_box_{};
    gm_2d_rect_type display_rect_{};
    bool display_dialogs_{};
    int16_t movie_file_reference_{};
    int16_t movie_resource_id_{};
    bool size_to_fit_movie_{};
    bool show_controller_{};
    bool scale_larger_than_movie_bounds_{};
    bool centre_movie_{};
    cached_image* cached_image_{};
    bool cache_image_{};
    int32_t start_frame_{};
    int32_t current_frame_{};
    char message_text_[QMV_MESSAGE_TEXT_SIZE]{};

    void cached_image_dispose();
    // Draws the current picture into the cache (bounds' size, made or resized here).
    void cached_image_rebuild(int32_t width, int32_t height, const gm_2d_rect_type& bounds);
    // Asks for idle calls while the movie plays.
    void idle_follow();
    void direct_draw(hg_port* port);
    // Once the movie is found damaged: stops it and reports so on the error stack, naming it.
    void damage_report();
    // Drawing found the movie damaged: idle time to report it, where errors reach the user
    // (those recorded while drawing are dropped).
    void damage_watch();
};

// Whether the file is a movie: 'MooV' yes, scripts and HTML no, a movie or image importer's
// format yes, else whether it holds a decodable image or sound stream.
bool qmv_file_is_movie_f(const FM_FILE_IDENTIFIER_TYPE* file);
// Whether the file's movie has no images (box right edge 0); false, the error on the stack,
// when it does not open.
bool qmv_file_audio_only_f(const FM_FILE_IDENTIFIER_TYPE* file);
