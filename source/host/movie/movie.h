// Movie files: .mov files written frame by frame with a chosen encoder, each frame one sample
// of one time unit at the movie's frame rate, with the audio of another media file copied in.
// A movie is written beside its target and renamed over it when it closes, so a failed or
// abandoned export keeps the file that was there. Built on libavformat, libavcodec, libswscale
// and libswresample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Error numbers of this layer.
constexpr int16_t HMV_PARAM_ERR = -50;        // sizes, rate or pixels out of range
constexpr int16_t HMV_FILE_ERR = -36;         // the file cannot be created, written or renamed
constexpr int16_t HMV_SOURCE_ERR = -2048;     // a media file to copy from cannot be read
constexpr int16_t HMV_NO_CODEC_ERR = -8961;   // no encoder for the codec type here
constexpr int16_t HMV_CODEC_ERR = -8960;      // the encoder failed

// Spatial quality, 0 (least) to 1024 (lossless).
constexpr int32_t HMV_QUALITY_MIN = 0, HMV_QUALITY_NORMAL = 512, HMV_QUALITY_LOSSLESS = 1024;
// The largest frame side this layer writes.
constexpr int32_t HMV_SIDE_MAX = 8192;

// A codec the movie writer knows: its four-character type (first character in the high byte).
struct HMV_CODEC {
    uint32_t type;
    const char* encoder; // FFmpeg's encoder name
    bool lossless;       // quality does not apply
    bool keeps_alpha;    // depth 32 keeps the frames' alpha
};

struct HMV_MOVIE_SETTINGS {
    uint32_t codec_type = 0;   // an HMV_CODEC type
    int32_t width = 0;         // pixels, 1..HMV_SIDE_MAX
    int32_t height = 0;
    int32_t rate_numerator = 0;   // frames per second as a fraction, both above 0
    int32_t rate_denominator = 1;
    int32_t quality = HMV_QUALITY_NORMAL;
    int16_t depth = 32;           // bits per pixel: 32 keeps alpha, 16, 40 grey, any other 24
    int32_t key_frame_rate = 0;   // frames between key frames; 0 the encoder's choice
    bool fast_start = false;      // the movie's index before its samples, for playing while read
};

struct HMV_MOVIE;

// Every codec this layer knows, whether present or not.
const std::vector<HMV_CODEC>& hmv_codecs_known();
// Whether an encoder for the codec type is present in this FFmpeg.
bool hmv_codec_present_f(uint32_t codec_type);
// Turns a 16.16 frame rate into a reduced fraction (0/1 for a rate of 0 or below).
void hmv_rate_fraction_get(int32_t rate_16_16, int32_t* numerator, int32_t* denominator);

// Starts a movie for path (written to path + ".zv-part" until closed); 0 and the movie, or an
// error number and null.
int16_t hmv_movie_create(const std::string& path, const HMV_MOVIE_SETTINGS& settings, HMV_MOVIE** movie);
// Adds the audio of the media file at source_path (copied as it is where a .mov can hold it,
// else re-encoded); must come before the first frame. 0, HMV_SOURCE_ERR when the file cannot
// be read, or 0 with nothing added when it holds no audio.
int16_t hmv_movie_sound_add(HMV_MOVIE* movie, const std::string& source_path);
// Encodes one frame of width x height 32-bit pixels 0xAARRGGBB (host order), rows row_bytes
// apart; alpha_valid false takes every pixel as opaque. 0 or an error number.
int16_t hmv_movie_frame_add(HMV_MOVIE* movie, const uint32_t* pixels, int32_t row_bytes, bool alpha_valid);
// Frames added so far.
int32_t hmv_movie_frame_count_get_f(const HMV_MOVIE* movie);
// Finishes the movie (encoder drained, audio copied, index written) and renames it over its
// target when keep is true; else, or when finishing fails, deletes it and the target stays as
// it was. Frees the movie (null ignored). 0 or an error number.
int16_t hmv_movie_close(HMV_MOVIE* movie, bool keep);
