/*
 * Opens movie, sound and still-image files through FFmpeg and plays, draws and edits them as a
 * list of stretches over shared opened media. Opening a file also reads its packets to the end, to
 * index the time of each picture. Playing moves a player's time along from its rate and the
 * caller's clock; drawing turns that time into an edit, a media time and a sample, then decodes
 * and scales the picture. Cut, paste and undo change the edit lists alone, never the files.
 * Players made by copying share the media, and with it one decoder position and one damaged flag.
 */
#include "host/movie/movie.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/movie/ffmpeg_library.h"

#include "host/movie/movie_internal.h"

namespace {

// Packs four characters into a word, the first in the top byte: "mime" gives 0x6D696D65. The array
// type takes exactly four characters and the terminator, so shorter codes are padded with a space.
// The cast through uint8_t keeps a negative char from spreading its sign bits.
constexpr uint32_t reader_code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

// The only demuxers a movie file is read with.
const std::vector<HMV_IMPORTER> importers = {
    {reader_code("MooV"), "mov", "QuickTime Movie", "video/quicktime", "mov,qt"},
    {reader_code("mpg4"), "mov", "MPEG-4 Movie", "video/mp4", "mp4,m4v"},
    {reader_code("MPEG"), "mpeg", "MPEG Movie", "video/mpeg", "mpg,mpeg,m1v"},
    {reader_code("VfW "), "avi", "AVI Movie", "video/avi", "avi"},
    {reader_code("WAVE"), "wav", "WAVE Sound", "audio/x-wav", "wav"},
    {reader_code("AIFF"), "aiff", "AIFF Sound", "audio/x-aiff", "aif,aiff"},
    {reader_code("MP3 "), "mp3", "MP3 Sound", "audio/mpeg", "mp3"},
    {reader_code("GIF "), "gif", "GIF Image", "image/gif", "gif"},
    // Still images open as movies of one image.
    {reader_code("PNGf"), "png_pipe", "PNG Image", "image/png", "png"},
    {reader_code("JPEG"), "jpeg_pipe", "JPEG Image", "image/jpeg", "jpg,jpeg"},
    {reader_code("TIFF"), "tiff_pipe", "TIFF Image", "image/tiff", "tif,tiff"},
    {reader_code("BMPf"), "bmp_pipe", "BMP Image", "image/bmp", "bmp"},
};

const std::vector<HMV_SOUND_CONVERTER> converters = {
    {reader_code("WAVE"), "WAVE Sound"},
    {reader_code("twos"), "Signed 16-bit Sound"},
    {reader_code("sowt"), "Little-endian 16-bit Sound"},
    {reader_code("ulaw"), "mu-law Sound"},
};

// Rounds to the nearest unit. INT64_MIN and INT64_MAX pass through unscaled. A value of 50 in a
// base of 1/25 is two seconds, so it becomes 2 * HMV_TIME_SCALE.
int64_t to_movie_time(int64_t value, AVRational base) {
    return hmv_av().av_rescale_q_rnd(value, base, {1, HMV_TIME_SCALE},
                                     AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

} // namespace

// ---- Media: one opened file ----

HMV_MEDIA::~HMV_MEDIA() {
    // Each of these calls takes a null pointer, so media that media_open gave up on halfway is
    // released here too.
    hmv_av().sws_freeContext(scaler);
    hmv_av().av_frame_free(&frame);
    hmv_av().av_frame_free(&received);
    hmv_av().av_packet_free(&packet);
    hmv_av().avcodec_free_context(&video_decoder);
    hmv_av().avcodec_free_context(&audio_decoder);
    hmv_av().avformat_close_input(&format);
}

namespace {

// Whether the opened file holds an image or sound stream this FFmpeg decodes.
bool media_decodable(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* p = format->streams[i]->codecpar;
        // Finding a decoder is enough here; whether it also opens for this stream is settled later
        // by decoder_open.
        if ((p->codec_type == AVMEDIA_TYPE_VIDEO || p->codec_type == AVMEDIA_TYPE_AUDIO) &&
            hmv_av().avcodec_find_decoder(p->codec_id))
            return true;
    }
    return false;
}

// Opens the file with the first importer's demuxer that finds a decodable stream in it:
// local files only, no references followed.
AVFormatContext* media_format_open(const std::string& path) {
    for (const HMV_IMPORTER& importer : importers) {
        // Naming the demuxer turns off FFmpeg's own choice of format, so the file's content
        // decides by table order and its extension plays no part.
        const AVInputFormat* demuxer = hmv_av().av_find_input_format(importer.demuxer);
        if (!demuxer) continue;
        AVFormatContext* format = hmv_av().avformat_alloc_context();
        if (!format) return nullptr;
        AVDictionary* options = nullptr;
        hmv_av().av_dict_set(&options, "protocol_whitelist", "file", 0);
        hmv_av().av_dict_set(&options, "enable_drefs", "0", 0);
        hmv_av().av_dict_set(&options, "use_absolute_path", "0", 0);
        const int opened = hmv_av().avformat_open_input(&format, path.c_str(), demuxer, &options);
        // The open takes out the options it knows and leaves the others in the dictionary (a WAVE
        // demuxer has no enable_drefs), so it is freed whether the open succeeded or not.
        hmv_av().av_dict_free(&options);
        if (opened < 0) continue; // avformat_open_input freed the context
        // A demuxer can accept a file and still find nothing to decode in it; the context is then
        // closed and the next importer tried.
        if (hmv_av().avformat_find_stream_info(format, nullptr) >= 0 && media_decodable(format)) return format;
        hmv_av().avformat_close_input(&format);
    }
    return nullptr;
}

AVCodecContext* decoder_open(const AVStream* stream) {
    const AVCodec* codec = hmv_av().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = hmv_av().avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    // Has to be set before avcodec_open2, which sets up the threads. One thread also means no
    // frame threading, which would delay pictures.
    context->thread_count = 1;
    if (hmv_av().avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        hmv_av().avcodec_open2(context, codec, nullptr) < 0)
        hmv_av().avcodec_free_context(&context);
    // Null after a failure, because avcodec_free_context clears the pointer it is given.
    return context;
}

// Every video sample's presentation time, read from the packets (nothing decoded).
void media_index(HMV_MEDIA& m) {
    // Leaves the demuxer at the end of the file. That does no harm to decoding: decoded_sample is
    // still -1, so the first media_sample_decode_at seeks.
    AVStream* video = m.video_index >= 0 ? m.format->streams[m.video_index] : nullptr;
    AVStream* audio = m.audio_index >= 0 ? m.format->streams[m.audio_index] : nullptr;
    int64_t audio_end = 0, video_end = 0;
    while (hmv_av().av_read_frame(m.format, m.packet) >= 0) {
        const AVStream* s = m.format->streams[m.packet->stream_index];
        // Some packets carry only a decoding time, which then stands in; a packet with neither
        // time is left out of the index.
        const int64_t pts = m.packet->pts != AV_NOPTS_VALUE ? m.packet->pts : m.packet->dts;
        if (s == video && pts != AV_NOPTS_VALUE) {
            m.sample_pts.push_back(pts);
            // A packet without a duration counts as one tick, so a single image at 0 ends at 1 and
            // not at 0.
            video_end = std::max(video_end, pts + std::max<int64_t>(m.packet->duration, 1));
        } else if (s == audio && pts != AV_NOPTS_VALUE) {
            // Sound is measured from its own stream's start, as pictures are from the first one,
            // so a file whose times begin late does not gain that much length.
            const int64_t start = audio->start_time != AV_NOPTS_VALUE ? audio->start_time : 0;
            audio_end = std::max(audio_end, to_movie_time(pts - start + m.packet->duration, audio->time_base));
        }
        hmv_av().av_packet_unref(m.packet);
    }
    // Packets come in decoding order, so with reordered pictures the times may read 0, 3, 1, 2.
    // The binary searches over this list need it sorted, and removing repeats lets each index
    // stand for one time.
    std::sort(m.sample_pts.begin(), m.sample_pts.end());
    m.sample_pts.erase(std::unique(m.sample_pts.begin(), m.sample_pts.end()), m.sample_pts.end());
    if (video && !m.sample_pts.empty()) {
        m.video_start_pts = m.sample_pts.front();
        // Keeps sample_times parallel to sample_pts, index for index, starting at 0: times 1000
        // and 1040 in a base of 1/1000 become 0 and 40 ms in movie time.
        for (int64_t pts : m.sample_pts)
            m.sample_times.push_back(to_movie_time(pts - m.video_start_pts, video->time_base));
        m.video_duration = to_movie_time(video_end - m.video_start_pts, video->time_base);
    }
    m.audio_duration = audio_end;
    m.duration = std::max(m.video_duration, m.audio_duration);
}

// Sets out only on success. The early returns need no cleanup, since dropping m runs ~HMV_MEDIA.
// The file is looked for before the library is loaded, so a missing file is reported as such even
// without FFmpeg.
int16_t media_open(const std::string& path, std::shared_ptr<HMV_MEDIA>* out) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return HMV_FILE_NOT_FOUND_ERR;
    if (!hmv_ffmpeg_load_f()) return HMV_NO_LIBRARY_ERR;
    hmv_av().av_log_set_level(AV_LOG_QUIET);
    auto m = std::make_shared<HMV_MEDIA>();
    m->path = path;
    m->format = media_format_open(path);
    if (!m->format) return HMV_NOT_A_MOVIE_ERR;
    m->packet = hmv_av().av_packet_alloc();
    m->frame = hmv_av().av_frame_alloc();
    m->received = hmv_av().av_frame_alloc();
    if (!m->packet || !m->frame || !m->received) return HMV_NOT_A_MOVIE_ERR;
    const int video = hmv_av().av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = hmv_av().av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // An index is set only when its decoder opened, so an index of 0 or more promises a decoder to
    // the rest of the code. A file whose pictures cannot be decoded still opens for its sound.
    if (video >= 0 && (m->video_decoder = decoder_open(m->format->streams[video]))) m->video_index = video;
    if (audio >= 0 && (m->audio_decoder = decoder_open(m->format->streams[audio]))) m->audio_index = audio;
    if (m->video_index < 0 && m->audio_index < 0) return HMV_NOT_A_MOVIE_ERR;
    if (m->video_index >= 0) {
        m->width = m->video_decoder->width;
        m->height = m->video_decoder->height;
        const AVRational rate = hmv_av().av_guess_frame_rate(m->format, m->format->streams[video], nullptr);
        if (rate.num > 0 && rate.den > 0) m->frame_rate = {rate.num, rate.den};
        // Done before media_index, so that the packets of a dropped picture stream do not count
        // towards the duration.
        if (m->width <= 0 || m->height <= 0) {
            m->video_index = -1;
            hmv_av().avcodec_free_context(&m->video_decoder);
        }
    }
    media_index(*m);
    // Keeps the rule that media with a video_index has at least one sample; media_sample_at and
    // media_sample_decode_at index the lists without checking.
    if (m->video_index >= 0 && m->sample_times.empty()) {
        m->video_index = -1;
        m->width = m->height = 0;
    }
    // A length that rounds to 0 is refused, so the edit made over the whole file is at least one
    // unit long, as hmv_player_frame_draw_f needs.
    if (m->duration <= 0 || (m->video_index < 0 && m->audio_index < 0)) return HMV_NOT_A_MOVIE_ERR;
    *out = std::move(m);
    return 0;
}

// Decodes on to the sample into m.frame (seeking first unless it is a little ahead); false when
// it cannot be had or a decoded picture is unusable. At the stream's end m.frame keeps the last
// picture (a receive that finds nothing empties the frame it is given).
bool media_sample_decode_at(HMV_MEDIA& m, int32_t sample) {
    AVStream* stream = m.format->streams[m.video_index];
    const int64_t target = m.sample_pts[size_t(sample)];
    // Forward within a couple of seconds: decoding on is cheaper than seeking.
    const bool onward = m.decoded_sample >= 0 && sample > m.decoded_sample && sample - m.decoded_sample < 60;
    // With sample 10 held, a request for 40 decodes on, while 70 (60 ahead) or 9 (behind) seeks.
    if (!onward) {
        // Lands on a key picture at or before the target; the pictures between the two are decoded
        // and passed over by the loop below.
        if (hmv_av().av_seek_frame(m.format, m.video_index, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
        // Drops the pictures and references from before the jump, and lets a decoder that was
        // drained take packets again.
        hmv_av().avcodec_flush_buffers(m.video_decoder);
        m.decoded_sample = -1;
        m.decoder_drained = false;
    }
    for (;;) {
        const int received = hmv_av().avcodec_receive_frame(m.video_decoder, m.received);
        if (received == 0) {
            if (!hmv_picture_usable_f(m.received)) return false;
            // av_frame_move_ref does not release what its destination holds, so m.frame is emptied
            // first. The move leaves m.received blank for the next receive.
            hmv_av().av_frame_unref(m.frame);
            hmv_av().av_frame_move_ref(m.frame, m.received);
            const int64_t pts = m.frame->best_effort_timestamp;
            // Finds the last sample starting at or before the picture's time: with samples at 0,
            // 40 and 80, a time of 50 gives 1. A time before the first sample, or none at all,
            // gives 0.
            auto at = std::upper_bound(m.sample_pts.begin(), m.sample_pts.end(), pts);
            m.decoded_sample = at == m.sample_pts.begin() ? 0 : int32_t(at - m.sample_pts.begin() - 1);
            // Accepts the first picture at or after the target, so a sample that the decoder
            // skipped is answered with the one that follows.
            if (pts >= target) return true;
            continue;
        }
        // Past the end, the last picture decoded since the seek stands for the sample; with none
        // decoded there is nothing to show.
        if (received == AVERROR_EOF || m.decoder_drained) return m.decoded_sample >= 0;
        if (received != AVERROR(EAGAIN)) return false;
        const int read = hmv_av().av_read_frame(m.format, m.packet);
        if (read < 0) {
            // A null packet tells the decoder that no more data comes, and it then gives out the
            // pictures it held back for reordering.
            hmv_av().avcodec_send_packet(m.video_decoder, nullptr);
            m.decoder_drained = true;
            continue;
        }
        // A picture whose data the decoder refuses is passed over, and the media is damaged.
        if (m.packet->stream_index == stream->index &&
            hmv_av().avcodec_send_packet(m.video_decoder, m.packet) == AVERROR_INVALIDDATA)
            m.damaged = true;
        hmv_av().av_packet_unref(m.packet);
    }
}

// Decodes the sample into m.frame; false when it cannot be had, and then the media is
// damaged (its index names the sample).
bool media_sample_decode(HMV_MEDIA& m, int32_t sample) {
    // Drawing the same image again, as a stopped movie does, costs no decoding: m.frame still
    // holds it.
    if (sample == m.decoded_sample) return true;
    const bool decoded = media_sample_decode_at(m, sample);
    if (!decoded) {
        // m.frame may now hold a picture short of the target, so the position is forgotten and the
        // next request seeks.
        m.decoded_sample = -1;
        m.damaged = true;
    }
    return decoded;
}

// The sample showing at media time t (the last one at or past the end).
int32_t media_sample_at(const HMV_MEDIA& m, int64_t t) {
    // With samples at 0, 40 and 80, time 79 gives 1, and both 80 and 500 give 2.
    auto at = std::upper_bound(m.sample_times.begin(), m.sample_times.end(), t);
    return at == m.sample_times.begin() ? 0 : int32_t(at - m.sample_times.begin() - 1);
}

} // namespace

// ---- The edit list ----

namespace {

int64_t edits_duration(const std::vector<HMV_EDIT>& edits) {
    int64_t total = 0;
    for (const HMV_EDIT& e : edits) total += e.duration;
    return total;
}

// The edits covering [start, start + length) of the list.
std::vector<HMV_EDIT> edits_range(const std::vector<HMV_EDIT>& edits, int64_t start, int64_t length) {
    std::vector<HMV_EDIT> out;
    int64_t at = 0;
    const int64_t end = start + length;
    for (const HMV_EDIT& e : edits) {
        // Cuts each edit to the range. For edits of 100 and 50 and the range [80, 120), the first
        // gives 20 units from 80 into it, the second 20 units from its start. Edits outside the
        // range come out with from >= to and are dropped, so the result holds no empty edit.
        const int64_t from = std::max(start, at), to = std::min(end, at + e.duration);
        if (from < to) out.push_back({e.media, e.media_start + (from - at), to - from});
        at += e.duration;
    }
    return out;
}

// The list without [start, start + length), with `inserted` in its place.
std::vector<HMV_EDIT> edits_replace(const std::vector<HMV_EDIT>& edits, int64_t start, int64_t length,
                                    const std::vector<HMV_EDIT>& inserted) {
    // For a total of 100, start 30 and length 20, the head is [0, 30) and the tail the 50 units
    // from 50. A length of 0 removes nothing and simply inserts at start.
    const int64_t total = edits_duration(edits);
    std::vector<HMV_EDIT> out = edits_range(edits, 0, start);
    out.insert(out.end(), inserted.begin(), inserted.end());
    const std::vector<HMV_EDIT> tail = edits_range(edits, start + length, total - start - length);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The player starts stopped at time 0 with an empty path. Null when memory runs out, which the
// callers check or pass on.
HMV_PLAYER* player_of(std::vector<HMV_EDIT> edits) {
    HMV_PLAYER* p = new (std::nothrow) HMV_PLAYER;
    if (!p) return nullptr;
    p->edits = std::move(edits);
    p->natural_box_reset();
    return p;
}

} // namespace

// The pointer is borrowed from the edit that owns the media, so it must not be kept across a
// change of the edit list.
const HMV_MEDIA* HMV_PLAYER::first_visual() const {
    for (const HMV_EDIT& e : edits)
        if (e.media->video_index >= 0) return e.media.get();
    return nullptr;
}

// The box is top, left, bottom, right in 16 bits, so a height of 40000 is cut to 32767. It is
// empty without visible media. Cutting, pasting and undoing call this, which discards a box set by
// hmv_player_box_set.
void HMV_PLAYER::natural_box_reset() {
    const HMV_MEDIA* v = visual_on ? first_visual() : nullptr;
    box[0] = box[1] = 0;
    box[2] = int16_t(v ? std::min(v->height, 32767) : 0);
    box[3] = int16_t(v ? std::min(v->width, 32767) : 0);
}

// Must run before the edit, while the old state is still there. Copying the list copies pointers
// to the media, not the media, and replaces the state kept earlier.
void HMV_PLAYER::undo_keep() {
    undo_edits = edits;
    undo_selection_start = selection_start;
    undo_selection_duration = selection_duration;
    undo_time = time;
    undo_available = true;
    changed = true;
}

// ---- Tables and atoms ----

const std::vector<HMV_IMPORTER>& hmv_importers_known() { return importers; }

const std::vector<HMV_SOUND_CONVERTER>& hmv_sound_converters_known() { return converters; }

// Returns the atom's place counted from 1, which leaves 0 free to mean the top level when given as
// a parent. Repeated types and ids are not refused; hmv_atom_find_f returns the earliest.
int32_t hmv_atom_add(HMV_ATOM_CONTAINER* c, int32_t parent, uint32_t type, int32_t id, const std::string& data) {
    c->atoms.push_back({type, id, parent, std::vector<uint8_t>(data.begin(), data.end())});
    return int32_t(c->atoms.size());
}

// Looks only at direct children of the parent. The pointer goes into the container's vector, so
// adding an atom can invalidate it.
const HMV_ATOM* hmv_atom_find_f(const HMV_ATOM_CONTAINER* c, int32_t parent, uint32_t type, int32_t id) {
    if (!c) return nullptr;
    for (const HMV_ATOM& a : c->atoms)
        if (a.parent == parent && a.type == type && a.id == id) return &a;
    return nullptr;
}

bool hmv_importer_mime_list_get_f(const HMV_IMPORTER& importer, HMV_ATOM_CONTAINER* out) {
    if (!importer.mime) return false;
    hmv_atom_add(out, 0, reader_code("mime"), 1, importer.mime);
    if (importer.name) hmv_atom_add(out, 0, reader_code("desc"), 1, importer.name);
    if (importer.extensions) hmv_atom_add(out, 0, reader_code("ext "), 1, importer.extensions);
    return true;
}

// ---- Movies ----

int32_t hmv_library_version_f() { return int32_t(LIBAVFORMAT_VERSION_INT & 0x7FFFFFFF); }

int16_t hmv_player_open(const std::string& path, HMV_PLAYER** out) {
    *out = nullptr;
    std::shared_ptr<HMV_MEDIA> media;
    if (const int16_t result = media_open(path, &media)) return result;
    // The new movie is a single edit over the whole file, from media time 0.
    HMV_PLAYER* p = player_of({{media, 0, media->duration}});
    if (!p) return HMV_NOT_A_MOVIE_ERR;
    p->path = path;
    *out = p;
    return 0;
}

HMV_PLAYER* hmv_player_empty_create_f() { return player_of({}); }

// Null is allowed. A file is closed when the last edit using it goes, including those in undo
// lists and in copies held by other players.
void hmv_player_dispose(HMV_PLAYER* p) { delete p; }

const std::string& hmv_player_path_get_f(const HMV_PLAYER* p) { return p->path; }

int32_t hmv_player_duration_get_f(const HMV_PLAYER* p) {
    return int32_t(std::min<int64_t>(edits_duration(p->edits), INT32_MAX));
}

int32_t hmv_player_time_get_f(const HMV_PLAYER* p) { return int32_t(p->time); }

void hmv_player_time_set(HMV_PLAYER* p, int32_t t) {
    // The duration itself is a valid time: it is the very end, where hmv_player_done_f is true.
    p->time = std::clamp<int64_t>(t, 0, hmv_player_duration_get_f(p));
    p->sound_queued_to = -1;
}

int32_t hmv_player_rate_get_f(const HMV_PLAYER* p) { return p->rate; }

void hmv_player_rate_set(HMV_PLAYER* p, int32_t rate) {
    p->rate = rate;
    // Makes the next hmv_player_task take a new origin, so the new rate counts from the present
    // time and not from when play first began.
    p->last_task_ms = -1;
    p->sound_queued_to = -1;
}

int32_t hmv_player_preferred_rate_get_f(const HMV_PLAYER* p) { return p->preferred_rate; }

void hmv_player_preferred_rate_set(HMV_PLAYER* p, int32_t rate) { p->preferred_rate = rate; }

void hmv_player_start(HMV_PLAYER* p) {
    const int32_t rate = p->preferred_rate != 0 ? p->preferred_rate : HMV_RATE_ONE;
    // Starting forward at the end plays from the beginning again; without this the movie would
    // stop at once.
    if (rate > 0 && p->time >= hmv_player_duration_get_f(p)) p->time = 0;
    hmv_player_rate_set(p, rate);
}

void hmv_player_stop(HMV_PLAYER* p) { hmv_player_rate_set(p, 0); }

bool hmv_player_done_f(const HMV_PLAYER* p) {
    // Backward play is done at 0. A stopped player is judged as if it ran forward.
    return p->rate >= 0 ? p->time >= hmv_player_duration_get_f(p) : p->time <= 0;
}

void hmv_player_task(HMV_PLAYER* p, int64_t now) {
    if (p->rate == 0) return;
    // The first call after a change of rate, or a clock that went back, only notes the origin;
    // time moves from the next call on.
    if (p->last_task_ms < 0 || now < p->last_task_ms) {
        p->last_task_ms = now;
        p->play_origin_ms = now;
        p->play_origin_time = p->time;
        return;
    }
    p->last_task_ms = now;
    // From the start of play, so rounding never accumulates.
    const int64_t moved = (now - p->play_origin_ms) * p->rate / HMV_RATE_ONE * HMV_TIME_SCALE / 1000;
    // At twice HMV_RATE_ONE, 500 ms of clock give 1000 ms of movie, which is HMV_TIME_SCALE units.
    // A negative rate makes moved negative, and the clamp holds the time at either end.
    p->time = std::clamp<int64_t>(p->play_origin_time + moved, 0, hmv_player_duration_get_f(p));
    if (hmv_player_done_f(p)) hmv_player_stop(p);
}

void hmv_player_natural_size_get(const HMV_PLAYER* p, int32_t* width, int32_t* height) {
    const HMV_MEDIA* v = p->visual_on ? p->first_visual() : nullptr;
    *width = v ? v->width : 0;
    *height = v ? v->height : 0;
}

void hmv_player_box_get(const HMV_PLAYER* p, int16_t box[4]) { std::memcpy(box, p->box, sizeof p->box); }

void hmv_player_box_set(HMV_PLAYER* p, const int16_t box[4]) { std::memcpy(p->box, box, sizeof p->box); }

bool hmv_player_has_f(const HMV_PLAYER* p, uint32_t characteristic) {
    // Anything other than HMV_VISUAL is answered for sound. Tracks switched off still count.
    for (const HMV_EDIT& e : p->edits)
        if (characteristic == HMV_VISUAL ? e.media->video_index >= 0 : e.media->audio_index >= 0) return true;
    return false;
}

void hmv_player_tracks_enable_set(HMV_PLAYER* p, uint32_t characteristic, bool on) {
    if (characteristic == HMV_VISUAL)
        p->visual_on = on;
    else if (characteristic == HMV_AUDIBLE)
        p->audible_on = on;
}

// Bit 1 of kinds asks for image starts and bit 2 for sound. The step may be from itself, so a
// caller looking for a later one passes from + 1. Gives -1 when there is none.
int32_t hmv_player_next_step_f(const HMV_PLAYER* p, int32_t kinds, int32_t from, bool forward) {
    int64_t best = -1, at = 0;
    // A movie longer than the time range has steps past its end, which the player's time never reaches.
    const int64_t end = hmv_player_duration_get_f(p);
    auto consider = [&](int64_t t) {
        if (t > end) return;
        if (forward ? t >= from && (best < 0 || t < best) : t <= from && t > best) best = t;
    };
    for (const HMV_EDIT& e : p->edits) {
        const HMV_MEDIA& m = *e.media;
        if ((kinds & 1) && p->visual_on && m.video_index >= 0) {
            // The edit's first image starts where the edit does; the others at their own starts.
            consider(at);
            // An image starting exactly at media_start is skipped, as the edit's start already
            // stands for it. With images at 0, 40 and 80, an edit at 100 that shows media time 20
            // to 70 has steps at 100 and 120.
            auto first = std::upper_bound(m.sample_times.begin(), m.sample_times.end(), e.media_start);
            for (auto s = first; s != m.sample_times.end() && *s < e.media_start + e.duration; ++s)
                consider(at + (*s - e.media_start));
        }
        // Sound has no images to step through, so its edit counts once, and only if the file's
        // sound reaches that far.
        if ((kinds & 2) && p->audible_on && m.audio_index >= 0 && e.media_start < m.audio_duration) consider(at);
        at += e.duration;
    }
    return int32_t(best);
}

bool hmv_player_frame_draw_f(HMV_PLAYER* p, uint32_t* pixels, int32_t width, int32_t height, int32_t row_bytes) {
    if (!p->visual_on || width <= 0 || height <= 0 || !pixels) return false;
    // The edit showing at the time; at the very end, the last one's last image.
    int64_t at = 0;
    const HMV_EDIT* shown = nullptr;
    int64_t media_time = 0;
    // Edits without pictures are passed over, so during a sound-only stretch the next visual edit
    // shows its first image. At the end of a movie with one edit of 200, the clamp turns 200 into
    // 199. It needs a duration of at least 1, which every maker of edits here keeps.
    for (const HMV_EDIT& e : p->edits) {
        if (e.media->video_index >= 0 && (p->time < at + e.duration || &e == &p->edits.back())) {
            shown = &e;
            media_time = e.media_start + std::clamp<int64_t>(p->time - at, 0, e.duration - 1);
            if (p->time < at + e.duration) break;
        }
        at += e.duration;
    }
    if (!shown) return false;
    HMV_MEDIA& m = *shown->media;
    if (!media_sample_decode(m, media_sample_at(m, media_time))) return false;
    const AVFrame* f = m.frame;
    if (!hmv_picture_usable_f(f)) {
        m.damaged = true;
        return false;
    }
    // Returns the same scaler while sizes and format stay the same, and otherwise frees it and
    // makes another, so the old pointer must be replaced even by null.
    m.scaler = hmv_av().sws_getCachedContext(m.scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                             AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.scaler) return false;
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(pixels)};
    const int strides[1] = {row_bytes};
    hmv_av().sws_scale(m.scaler, f->data, f->linesize, 0, f->height, planes, strides);
    // A movie image is opaque: alpha kept by the codec is set full (without it the scaler
    // already writes opaque pixels).
    const AVPixFmtDescriptor* source = hmv_av().av_pix_fmt_desc_get(AVPixelFormat(f->format));
    if (!source || !(source->flags & AV_PIX_FMT_FLAG_ALPHA)) return true;
    // Steps by row_bytes, not width, so rows may have padding, which this loop leaves alone.
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + int64_t(y) * row_bytes);
        for (int32_t x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
    return true;
}

bool hmv_player_damaged_f(const HMV_PLAYER* p) {
    // The flag belongs to the media, so damage met while drawing a copy shows here too.
    for (const HMV_EDIT& e : p->edits)
        if (e.media->damaged) return true;
    return false;
}

void hmv_player_selection_get(const HMV_PLAYER* p, int32_t* start, int32_t* duration) {
    *start = int32_t(p->selection_start);
    *duration = int32_t(p->selection_duration);
}

void hmv_player_selection_set(HMV_PLAYER* p, int32_t start, int32_t duration) {
    const int64_t total = hmv_player_duration_get_f(p);
    // A selection given backwards is turned round: start 100 with duration -30 becomes start 70
    // with duration 30.
    if (duration < 0) {
        start += duration;
        duration = -duration;
    }
    p->selection_start = std::clamp<int64_t>(start, 0, total);
    // Relies on the start being clamped first: in a movie of 100, start 80 with duration 50 keeps
    // 20.
    p->selection_duration = std::clamp<int64_t>(duration, 0, total - p->selection_start);
}

HMV_PLAYER* hmv_player_copy_f(const HMV_PLAYER* p) {
    if (p->selection_duration <= 0) return nullptr;
    return player_of(edits_range(p->edits, p->selection_start, p->selection_duration));
}

HMV_PLAYER* hmv_player_cut_f(HMV_PLAYER* p) {
    // Copied first, since clearing empties the selection. If no copy can be made, the movie stays
    // whole.
    HMV_PLAYER* cut = hmv_player_copy_f(p);
    if (cut) hmv_player_clear(p);
    return cut;
}

void hmv_player_clear(HMV_PLAYER* p) {
    if (p->selection_duration <= 0) return;
    p->undo_keep();
    p->edits = edits_replace(p->edits, p->selection_start, p->selection_duration, {});
    p->time = p->selection_start;
    p->selection_duration = 0;
    p->natural_box_reset();
}

int16_t hmv_player_paste(HMV_PLAYER* p, const HMV_PLAYER* source) {
    if (!source || source->edits.empty()) return HMV_NOTHING_ERR;
    p->undo_keep();
    p->edits = edits_replace(p->edits, p->selection_start, p->selection_duration, source->edits);
    // The pasted stretch becomes the selection, so pasting again without changing it replaces this
    // one.
    p->selection_duration = edits_duration(source->edits);
    p->time = p->selection_start + p->selection_duration;
    p->natural_box_reset();
    return 0;
}

int16_t hmv_player_undo(HMV_PLAYER* p) {
    if (!p->undo_available) return HMV_NOTHING_ERR;
    // Swapping keeps the undone state in turn, so a second undo brings the edit back.
    std::swap(p->edits, p->undo_edits);
    std::swap(p->selection_start, p->undo_selection_start);
    std::swap(p->selection_duration, p->undo_selection_duration);
    std::swap(p->time, p->undo_time);
    p->changed = true;
    p->natural_box_reset();
    return 0;
}

bool hmv_player_undo_available_f(const HMV_PLAYER* p) { return p->undo_available; }

bool hmv_player_changed_f(const HMV_PLAYER* p) { return p->changed; }

void hmv_player_changed_clear(HMV_PLAYER* p) { p->changed = false; }

// Edits as bytes: a count, then per edit the path's length and bytes and two times, all
// 64-bit little-endian. Read back only when every file opens.
std::vector<uint8_t> hmv_player_edits_get_f(const HMV_PLAYER* p) {
    std::vector<uint8_t> out;
    auto put = [&](int64_t v) {
        // Lowest byte first: 258 is written as 2, 1 and six zeros. Shifting the unsigned value
        // keeps negative numbers well defined.
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
    };
    put(int64_t(p->edits.size()));
    for (const HMV_EDIT& e : p->edits) {
        put(int64_t(e.media->path.size()));
        out.insert(out.end(), e.media->path.begin(), e.media->path.end());
        put(e.media_start);
        put(e.duration);
    }
    return out;
}

HMV_PLAYER* hmv_player_from_edits_f(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    bool ok = true;
    auto get = [&]() -> int64_t {
        // The subtraction cannot wrap, because at never passes the size. A short read clears ok
        // for good and returns 0, so callers test ok before using the value.
        if (bytes.size() - at < 8) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(bytes[at + size_t(i)]) << (8 * i);
        at += 8;
        return int64_t(v);
    };
    const int64_t count = get();
    if (!ok || count < 0 || count > 100000) return nullptr;
    std::vector<HMV_EDIT> edits;
    std::vector<std::shared_ptr<HMV_MEDIA>> opened;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t length = get();
        // Compared with the bytes left and not added to at, since a huge length could wrap the
        // sum.
        if (!ok || length < 0 || uint64_t(length) > bytes.size() - at) return nullptr;
        const std::string path(reinterpret_cast<const char*>(bytes.data() + at), size_t(length));
        at += size_t(length);
        const int64_t start = get(), duration = get();
        if (!ok) return nullptr;
        std::shared_ptr<HMV_MEDIA> media;
        // Edits over the same path share one media, so a movie cut into many pieces opens its file
        // and decoders once.
        for (const auto& m : opened)
            if (m->path == path) media = m;
        if (!media) {
            if (media_open(path, &media) != 0) return nullptr;
            opened.push_back(media);
        }
        // Refuses an edit the file no longer covers: with media of 100, start 60 and duration 50,
        // 50 exceeds the 40 left. Subtracting, after start is known to be in range, cannot
        // overflow as start + duration could.
        if (start < 0 || duration <= 0 || start > media->duration || duration > media->duration - start) return nullptr;
        edits.push_back({media, start, duration});
    }
    // Bytes left over mean the data is not what hmv_player_edits_get_f writes, so it is refused. A
    // count of 0 gives an empty movie.
    return at == bytes.size() ? player_of(std::move(edits)) : nullptr;
}
