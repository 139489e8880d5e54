// The reading side's records: opened media files and the edit lists over them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/movie/movie.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

// ---- Decoded frames, checked before use (movie_decoding.cpp) ----
// Whether a decoded picture can go to the scaler: a known pixel format, a size the image
// functions take, and its first plane present.
bool hmv_picture_usable_f(const AVFrame* frame);

// A resampler that follows the sound it converts: set up from each frame's own channels,
// sample format and rate, and set up again whenever a frame brings others (a damaged or
// changing stream); what it makes is fixed when it is made.
class HMV_RESAMPLER {
public:
    // Stereo or mono (channels 1 or 2) samples of the format at the rate.
    HMV_RESAMPLER(int channels, int sample_format, int rate);
    ~HMV_RESAMPLER();
    HMV_RESAMPLER(const HMV_RESAMPLER&) = delete;
    HMV_RESAMPLER& operator=(const HMV_RESAMPLER&) = delete;
    // The context ready for the frame; null for a frame without usable sound (no samples,
    // channels, rate or data) or when none can be set up for it.
    SwrContext* for_frame_f(const AVFrame* frame);
    // Drops what it holds (after a seek): the next frame sets it up afresh.
    void reset();

private:
    SwrContext* context_ = nullptr;
    int in_channels_ = 0, in_format_ = -1, in_rate_ = 0;
    uint64_t in_mask_ = 0;
    int out_channels_, out_format_, out_rate_;
};

// One opened file: its decoders and the start time of every image, in movie time.
struct HMV_MEDIA {
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* video_decoder = nullptr;
    AVCodecContext* audio_decoder = nullptr;
    SwsContext* scaler = nullptr;
    std::unique_ptr<HMV_RESAMPLER> resampler; // to stereo at HMV_SOUND_RATE, made at the first sound read
    AVFrame* frame = nullptr;                 // the last decoded image, checked usable
    AVFrame* received = nullptr;              // what the decoders give, images and sound alike
    AVPacket* packet = nullptr;
    int video_index = -1, audio_index = -1;
    int32_t width = 0, height = 0;
    struct {
        int num, den;
    } frame_rate{30, 1};
    std::vector<int64_t> sample_pts;   // images in presentation order, the stream's time
    std::vector<int64_t> sample_times; // the same in movie time, from 0
    int64_t video_start_pts = 0;
    int64_t video_duration = 0, audio_duration = 0, duration = 0; // movie time
    int32_t decoded_sample = -1;
    bool decoder_drained = false;
    bool damaged = false; // an image or a sound the file holds could not be decoded

    HMV_MEDIA() = default;
    HMV_MEDIA(const HMV_MEDIA&) = delete;
    HMV_MEDIA& operator=(const HMV_MEDIA&) = delete;
    ~HMV_MEDIA();
};

// A stretch of a file's time in the movie.
struct HMV_EDIT {
    std::shared_ptr<HMV_MEDIA> media;
    int64_t media_start;
    int64_t duration;
};

struct HMV_PLAYER {
    std::string path;
    std::vector<HMV_EDIT> edits;
    int64_t time = 0;
    int32_t rate = 0;
    int32_t preferred_rate = HMV_RATE_ONE;
    bool visual_on = true, audible_on = true;
    int16_t box[4] = {0, 0, 0, 0};
    int64_t selection_start = 0, selection_duration = 0;
    bool changed = false;
    // One level of undo: the state before the last edit.
    std::vector<HMV_EDIT> undo_edits;
    int64_t undo_selection_start = 0, undo_selection_duration = 0, undo_time = 0;
    bool undo_available = false;
    // Playing: where time stood when the clock last started.
    int64_t last_task_ms = -1, play_origin_ms = 0, play_origin_time = 0;
    int64_t sound_queued_to = -1;

    const HMV_MEDIA* first_visual() const;
    // The box back to the natural size of the visual media at (0, 0).
    void natural_box_reset();
    // Keeps the state for undo and marks the movie changed.
    void undo_keep();
};
