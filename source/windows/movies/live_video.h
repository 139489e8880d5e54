// Live video: the video window (kind 35), a small floating window showing the picture of a
// camera, with buttons that pause and resume the preview, record (pictures and the sound
// input), pause the recording, stop and save it as a movie (which then becomes the texture of
// the selected body parts), and set the source, picture size and frame rate. Without a camera
// the view stays empty and recording reports that none is there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/movie/movie.h"
#include "movies/movie_view.h"
#include "view_framework/view_window.h"

constexpr int16_t VDW_ITEM_VIEW = 0;
constexpr int16_t VDW_LAYER = 4;
constexpr int16_t VDW_STYLE = 49;
constexpr const char* VDW_SAVE_NAME = "Whatever";
constexpr int16_t VDW_COMMAND_TEXTURE = 180;
enum : int16_t {
    VDW_ITEM_ANIMATE = 1,
    VDW_ITEM_ANIMATE_STOP = 2,
    VDW_ITEM_RECORD = 3,
    VDW_ITEM_PAUSE = 4,
    VDW_ITEM_RECORD_STOP = 5,
    VDW_ITEM_SETTINGS = 6,
};

class qvv_quicktime_vidio_view_class : public vbv_video_base_view_class {
public:
    // A live view on the default capture source; null (disposed) after an error. flag unused.
    static qvv_quicktime_vidio_view_class* quicktime_video_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                         int16_t left, int16_t bottom, int16_t right,
                                                                         unsigned char flag);
    // The item (kind 1001); then the source: none is no error (an empty view without idle
    // time). A present one starts previewing when its sound channel opens too; without a sound
    // input the preview waits for `animate` and setup_status_get_f keeps the error for the
    // window to report. Returns the error state.
    bool quicktime_video_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                     int16_t right, unsigned char flag);

    void dispose() override;
    void update(bool off_screen) override;
    // The last picture scaled into the view; black without one.
    void draw() override;
    // Takes the picture and sound that arrived (recording them while recording; the sound
    // heard while previewing) and redraws.
    void idle() override;
    void resize() override;
    // Resumes / pauses the preview.
    void animate() override;
    void animate_stop() override;
    void size_to_fit_video_set(bool flag) override { size_to_fit_video_ = flag; }
    void scale_larger_than_video_bounds_set(bool flag) override { scale_larger_than_video_bounds_ = flag; }
    void centre_set(bool flag) override { centre_ = flag; }

    // Starts a new recording, with the sound channel's sound when it has one, into a working
    // file beside the resume file (named by the tick count); without a source reports
    // HMV_NO_CAPTURE_ERR.
    virtual void record();
    // Pauses the preview and the recording.
    virtual void pause();
    // Stops, asks where to save ("Whatever", a movie) and, when a recording was written there,
    // runs command 180 with the file; the working file goes in every case. True when saved.
    virtual bool record_stop();
    // The Settings dialog on the source's settings; chosen ones reopen the source (a source
    // that does not open is reported and the old one kept). True.
    virtual bool settings_do_f();

    wm_window_ptr window_get_f();
    bool grabber_present_f() const { return grabber_ != nullptr; }
    bool previewing_f() const { return grabber_ && !paused_; }
    bool sound_channel_present_f() const { return hmv_capture_sound_present_f(grabber_); }
    const HMV_CAPTURE* grabber_get_f() const { return grabber_; }
    // The set-up's grabber status: 0, or the sound channel's error.
    int16_t setup_status_get_f() const { return setup_status_; }
    bool recording_f() const { return recording_ != nullptr; }
    int32_t frames_recorded_get_f() const { return frames_recorded_; }
    const std::string& working_path_get_f() const { return working_path_; }

private:
    HMV_CAPTURE* grabber_{};
    HMV_MOVIE* recording_{};
    std::string working_path_;
    std::vector<uint32_t> picture_, recorded_picture_;
    std::vector<int16_t> sound_;
    int32_t picture_width_{}, picture_height_{};
    int32_t recording_width_{}, recording_height_{};
    int32_t frames_recorded_{};
    bool paused_{};
    int16_t setup_status_{};

    // Sound of the sound channel, taken and dropped (what came while paused).
    void sound_drop();
    // Sound taken in: into the recording while recording, out to the speakers while previewing.
    void sound_pass();

    // Ends the recording into its working file; true when it holds at least one picture.
    bool recording_finish_f();
    void working_file_remove();
};

class vdw_video_window_class : public vwc_view_window_class {
public:
    // A new video window, shown; null after an error. Its view's set-up status (no sound
    // input) is reported then, the window left open.
    static vdw_video_window_class* video_window_create_f();
    // The window (kind 35, no document, floating, layer 4, hidden at 40, 20, 100, 100); its id
    // or -1.
    int32_t video_window_init_e();
    // The live view (300 high) and the six buttons, then the window sized to them.
    bool create_e() override;
    // A button runs its operation of the view; answers 0.
    int32_t childs_message_f(ve_view_class* child, int32_t message, intptr_t value) override;
    qvv_quicktime_vidio_view_class* video_view_get_f() const { return video_view_; }

private:
    qvv_quicktime_vidio_view_class* video_view_{};
};
