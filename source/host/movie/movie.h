// Movie files: .mov files written frame by frame with a chosen encoder, each frame one sample
// of one time unit at the movie's frame rate, with the audio of another media file copied in.
// A movie is written beside its target and renamed over it when it closes, so a failed or
// abandoned export keeps the file that was there. Built on libavformat, libavcodec, libswscale
// and libswresample, loaded at the first use (ffmpeg_library.h).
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
constexpr int16_t HMV_NO_LIBRARY_ERR = -9407; // FFmpeg's libraries cannot be loaded here: no movie is read or written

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
    uint32_t codec_type = 0; // an HMV_CODEC type
    int32_t width = 0;       // pixels, 1..HMV_SIDE_MAX
    int32_t height = 0;
    int32_t rate_numerator = 0; // frames per second as a fraction, both above 0
    int32_t rate_denominator = 1;
    int32_t quality = HMV_QUALITY_NORMAL;
    int16_t depth = 32;         // bits per pixel: 32 keeps alpha, 16, 40 grey, any other 24
    int32_t key_frame_rate = 0; // frames between key frames; 0 the encoder's choice
    bool fast_start = false;    // the movie's index before its samples, for playing while read
};

struct HMV_MOVIE;

// Every codec this layer knows, whether present or not.
const std::vector<HMV_CODEC>& hmv_codecs_known();
// Whether an encoder for the codec type is present in this FFmpeg (false without FFmpeg).
bool hmv_codec_present_f(uint32_t codec_type);
// Turns a 16.16 frame rate into a reduced fraction (0/1 for a rate of 0 or below, or without FFmpeg).
void hmv_rate_fraction_get(int32_t rate_16_16, int32_t* numerator, int32_t* denominator);

// Starts a movie for path (written to path + ".zv-part" until closed); 0 and the movie, or an
// error number and null.
int16_t hmv_movie_create(const std::string& path, const HMV_MOVIE_SETTINGS& settings, HMV_MOVIE** movie);
// Adds the audio of the media file at source_path (copied as it is where a .mov can hold it,
// else re-encoded); must come before the first frame. 0, HMV_SOURCE_ERR when the file cannot
// be read, or 0 with nothing added when it holds no audio.
int16_t hmv_movie_sound_add(HMV_MOVIE* movie, const std::string& source_path);
// Adds a sound stream fed while the movie is written (recording): 16-bit stereo at
// HMV_SOUND_RATE, stored as it is; must come before the first frame or sound. 0 or HMV_PARAM_ERR.
int16_t hmv_movie_live_sound_add(HMV_MOVIE* movie);
// Appends `frames` stereo frames to that stream. 0 or an error number (HMV_PARAM_ERR without it).
int16_t hmv_movie_sound_samples_add(HMV_MOVIE* movie, const int16_t* samples, int32_t frames);
// Encodes one frame of width x height 32-bit pixels 0xAARRGGBB (host order), rows row_bytes
// apart; alpha_valid false takes every pixel as opaque. 0 or an error number.
int16_t hmv_movie_frame_add(HMV_MOVIE* movie, const uint32_t* pixels, int32_t row_bytes, bool alpha_valid);
// Frames added so far.
int32_t hmv_movie_frame_count_get_f(const HMV_MOVIE* movie);
// Finishes the movie (encoder drained, audio copied, index written) and renames it over its
// target when keep is true; else, or when finishing fails, deletes it and the target stays as
// it was. Frees the movie (null ignored). 0 or an error number.
int16_t hmv_movie_close(HMV_MOVIE* movie, bool keep);

// ---- Reading and editing ----
// A movie read from a file is an edit list over the media of one or more files: each edit
// names a stretch of a file's time. Time runs in units of HMV_TIME_SCALE per second. Files
// open only through the demuxers of the importer table, over plain local files (no other
// protocol, no references to other files). Rates are 16.16 fixed point.
constexpr int32_t HMV_TIME_SCALE = 600;
constexpr int32_t HMV_RATE_ONE = 0x10000;
constexpr int16_t HMV_NOT_A_MOVIE_ERR = -2048; // no importer reads the file, or nothing decodable in it
constexpr int16_t HMV_FILE_NOT_FOUND_ERR = -43;
constexpr int16_t HMV_NOTHING_ERR = -2014; // an edit with nothing to take (empty selection or scrap)
constexpr int16_t HMV_EMPTY_ERR = -2015;   // a movie with nothing in it to write
// Characteristics of a movie's tracks.
constexpr uint32_t HMV_VISUAL = 0x65796573;  // 'eyes'
constexpr uint32_t HMV_AUDIBLE = 0x65617273; // 'ears'

// A movie importer: the file format it reads (its code), FFmpeg's demuxer, its name, MIME
// type (null: none offered) and extensions (comma separated; null: none).
struct HMV_IMPORTER {
    uint32_t code;
    const char* demuxer;
    const char* name;
    const char* mime;
    const char* extensions;
};
// A sound format converter: its code and name.
struct HMV_SOUND_CONVERTER {
    uint32_t code;
    const char* name;
};
// The importers in search order, and the sound converters.
const std::vector<HMV_IMPORTER>& hmv_importers_known();
const std::vector<HMV_SOUND_CONVERTER>& hmv_sound_converters_known();

// A small atom container: typed, numbered blocks of bytes, each under a parent atom (0: the
// container itself; atoms are numbered from 1 in the order added).
struct HMV_ATOM {
    uint32_t type;
    int32_t id;
    int32_t parent;
    std::vector<uint8_t> data;
};
struct HMV_ATOM_CONTAINER {
    std::vector<HMV_ATOM> atoms;
};
// Adds an atom; its number.
int32_t hmv_atom_add(HMV_ATOM_CONTAINER* container, int32_t parent, uint32_t type, int32_t id, const std::string& data);
// The atom of that type and id under the parent; null when none.
const HMV_ATOM* hmv_atom_find_f(const HMV_ATOM_CONTAINER* container, int32_t parent, uint32_t type, int32_t id);
// The importer's MIME list: atoms 'mime', 'desc' and 'ext ' with id 1 at the top level, for
// those it has. False (container untouched) for an importer without a MIME type.
bool hmv_importer_mime_list_get_f(const HMV_IMPORTER& importer, HMV_ATOM_CONTAINER* out);

struct HMV_PLAYER;

// The version of libavformat the program is built for: movies are on while it is non-zero. Loads
// nothing; the first movie opened or written, sound decoded or camera opened loads FFmpeg's
// libraries, and fails with HMV_NO_LIBRARY_ERR on a system without them.
int32_t hmv_library_version_f();
// Opens the movie file at path with every track on, at time 0 and rate 0; 0 and the movie, or
// HMV_FILE_NOT_FOUND_ERR, HMV_NO_LIBRARY_ERR, HMV_NOT_A_MOVIE_ERR (and null).
int16_t hmv_player_open(const std::string& path, HMV_PLAYER** out);
// An empty movie (no edits); null when memory runs out.
HMV_PLAYER* hmv_player_empty_create_f();
// Frees the movie (null ignored).
void hmv_player_dispose(HMV_PLAYER* movie);
// The file it was opened from ("" for a made movie).
const std::string& hmv_player_path_get_f(const HMV_PLAYER* movie);
// Length, current time and the time's setter (clamped to 0 .. length), in HMV_TIME_SCALE units.
int32_t hmv_player_duration_get_f(const HMV_PLAYER* movie);
int32_t hmv_player_time_get_f(const HMV_PLAYER* movie);
void hmv_player_time_set(HMV_PLAYER* movie, int32_t time);
// The rate time moves at while playing (0 stopped) and the rate Start plays at.
int32_t hmv_player_rate_get_f(const HMV_PLAYER* movie);
void hmv_player_rate_set(HMV_PLAYER* movie, int32_t rate);
int32_t hmv_player_preferred_rate_get_f(const HMV_PLAYER* movie);
void hmv_player_preferred_rate_set(HMV_PLAYER* movie, int32_t rate);
// Starts playing at the preferred rate (from the start when at the end); stops.
void hmv_player_start(HMV_PLAYER* movie);
void hmv_player_stop(HMV_PLAYER* movie);
// Whether time has reached the end going forward (or 0 going backward).
bool hmv_player_done_f(const HMV_PLAYER* movie);
// Moves time by the milliseconds passed since the last call while playing (sound queued
// ahead); at an end the movie stops there.
void hmv_player_task(HMV_PLAYER* movie, int64_t now_milliseconds);
// The natural size of the visual media (0 x 0 when none is on).
void hmv_player_natural_size_get(const HMV_PLAYER* movie, int32_t* width, int32_t* height);
// The movie's box (top, left, bottom, right); starts as the natural size at (0, 0).
void hmv_player_box_get(const HMV_PLAYER* movie, int16_t box[4]);
void hmv_player_box_set(HMV_PLAYER* movie, const int16_t box[4]);
// Whether a track of the characteristic is present; switches every such track on or off.
bool hmv_player_has_f(const HMV_PLAYER* movie, uint32_t characteristic);
void hmv_player_tracks_enable_set(HMV_PLAYER* movie, uint32_t characteristic, bool on);
// The next start of a sample of an enabled track of the characteristics (visual, audible or
// both: a bit set of 1 visual, 2 audible) at or after `from` going forward, at or before it
// going backward; -1 when none.
int32_t hmv_player_next_step_f(const HMV_PLAYER* movie, int32_t kinds, int32_t from, bool forward);
// Draws the image at the current time scaled into width x height pixels 0xFFRRGGBB, rows
// row_bytes apart; false (pixels untouched) when there is no enabled visual media.
bool hmv_player_frame_draw_f(HMV_PLAYER* movie, uint32_t* pixels, int32_t width, int32_t height, int32_t row_bytes);
// Whether an image or a sound that a file of the movie holds could not be decoded (a damaged
// file): drawing and sound went on without it, and a write stops with HMV_SOURCE_ERR.
bool hmv_player_damaged_f(const HMV_PLAYER* movie);
// The selection (start, duration) and its setter (clamped to the movie).
void hmv_player_selection_get(const HMV_PLAYER* movie, int32_t* start, int32_t* duration);
void hmv_player_selection_set(HMV_PLAYER* movie, int32_t start, int32_t duration);
// Edits: a new movie of the selection (cut also removes it; null when the selection is empty),
// the movie given inserted at the selection in its place, the selection removed, the last
// edit undone (an undo undoes itself). Each edit marks the movie changed.
HMV_PLAYER* hmv_player_cut_f(HMV_PLAYER* movie);
HMV_PLAYER* hmv_player_copy_f(const HMV_PLAYER* movie);
int16_t hmv_player_paste(HMV_PLAYER* movie, const HMV_PLAYER* source);
void hmv_player_clear(HMV_PLAYER* movie);
int16_t hmv_player_undo(HMV_PLAYER* movie);
// Whether an edit was made that hmv_player_undo would take back.
bool hmv_player_undo_available_f(const HMV_PLAYER* movie);
bool hmv_player_changed_f(const HMV_PLAYER* movie);
void hmv_player_changed_clear(HMV_PLAYER* movie);
// The edits as bytes (files and stretches) and a movie made from such bytes; null for bytes
// that do not describe readable files.
std::vector<uint8_t> hmv_player_edits_get_f(const HMV_PLAYER* movie);
HMV_PLAYER* hmv_player_from_edits_f(const std::vector<uint8_t>& bytes);
// Sound of the enabled audible tracks from movie time `from`: `frames` stereo frames of signed
// 16-bit samples at HMV_SOUND_RATE into out, silence where there is none. The frames written.
constexpr int32_t HMV_SOUND_RATE = 44100;
int32_t hmv_player_sound_get_f(HMV_PLAYER* movie, int32_t from, int32_t frames, int16_t* out);
// Writes the movie as a self-contained .mov at path (beside it first, then renamed over it):
// its frames re-encoded at the first media's frame rate, its sound alongside. A movie without
// images writes its sound alone, in the format of the file at path (its extension, or the
// importer that read it) where this FFmpeg makes it, else a .mov, at its first sound's rate
// and channels. HMV_EMPTY_ERR for a movie of no length (cut down to nothing), which no movie file
// holds, HMV_PARAM_ERR for one with neither images nor sound on.
int16_t hmv_player_write(const HMV_PLAYER* movie, const std::string& path);

// ---- Capture ----
// A live video source: a V4L2 camera through libavdevice, or (in tests) a movie file read as if
// it were one, looping. Frames are taken as they arrive; nothing waits for the next one. Its
// sound channel is the sound input (PulseAudio, else ALSA, through libavdevice) beside a
// camera, or the stand-in movie's own sound.
constexpr int16_t HMV_NO_CAPTURE_ERR = -9405;     // no capture source present, or it failed to open
constexpr int16_t HMV_NO_SOUND_INPUT_ERR = -9406; // no sound input present, or it failed to open
struct HMV_CAPTURE;
// What a capture's settings choose: the source (a camera device, or the default source), and
// the picture size and frame rate (whole frames a second) asked of it; 0 takes the source's own.
// A stand-in movie is scaled to the size and timed at the rate.
struct HMV_CAPTURE_SETTINGS {
    std::string device;
    int32_t width = 0, height = 0;
    int32_t rate = 0;
};
// The source every capture opens: a URL and the input format naming its kind ("v4l2" for a
// camera device, "mov" for a movie file). Starts as the first camera, "/dev/video0".
void hmv_capture_default_source_set(const std::string& url, const std::string& format);
// The sources to choose from: the camera devices present (/dev/video*), sorted, with the
// default source first when it is none of them.
std::vector<std::string> hmv_capture_devices_get_f();
// Opens the default source at its own size and rate; 0 and the capture, or HMV_NO_CAPTURE_ERR or
// HMV_NO_LIBRARY_ERR (and null).
int16_t hmv_capture_open(HMV_CAPTURE** out);
// Opens the settings' source (the default source keeps its kind, any other device is a camera)
// with their size and rate; 0 and the capture, or HMV_NO_CAPTURE_ERR (and null) when it does
// not open, a value is negative or a side exceeds HMV_SIDE_MAX (HMV_NO_LIBRARY_ERR without FFmpeg).
int16_t hmv_capture_open_with(const HMV_CAPTURE_SETTINGS& settings, HMV_CAPTURE** out);
// The settings the capture was opened with (the default source's when null).
void hmv_capture_settings_get(const HMV_CAPTURE* capture, HMV_CAPTURE_SETTINGS* out);
// Frees the capture (null ignored).
void hmv_capture_dispose(HMV_CAPTURE* capture);
// The source's picture size and frame rate (a fraction, 30/1 when it names none).
void hmv_capture_size_get(const HMV_CAPTURE* capture, int32_t* width, int32_t* height);
void hmv_capture_rate_get(const HMV_CAPTURE* capture, int32_t* numerator, int32_t* denominator);
// The next picture when one has arrived: true and width x height pixels 0xFFRRGGBB in frame;
// false (frame untouched) when none is ready yet or the source failed.
bool hmv_capture_frame_take_f(HMV_CAPTURE* capture, std::vector<uint32_t>* frame);
// Opens the capture's sound channel (nothing when open already); 0, or HMV_NO_SOUND_INPUT_ERR
// when there is no sound input (or the stand-in movie has no sound): the pictures go on alone.
int16_t hmv_capture_sound_open(HMV_CAPTURE* capture);
// Whether the sound channel is open (false for null).
bool hmv_capture_sound_present_f(const HMV_CAPTURE* capture);
// Appends the sound that arrived since the last call to out: stereo 16-bit frames at
// HMV_SOUND_RATE (two seconds at most are kept between calls). Nothing without a sound channel.
void hmv_capture_sound_take(HMV_CAPTURE* capture, std::vector<int16_t>* out);
