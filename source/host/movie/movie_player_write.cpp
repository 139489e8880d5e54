/*
 * Saves a player's movie to a file, with its picture or as sound alone. hmv_player_write picks the
 * route: with a visual it mixes the sound into a WAVE file beside the target, adds that to a new
 * movie and then draws and adds each image; without one, sound_only_write encodes through a
 * sound_writer. Both routes pull sound in one-second blocks from hmv_player_sound_get_f, which
 * maps movie time onto the edits and has media_sound_read decode each piece. Reading returns no
 * error, it marks the media damaged, so the writers ask hmv_player_damaged_f before they accept
 * what they got.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/movie/ffmpeg_library.h"

#include "host/files/files.h"
#include "host/movie/movie.h"
#include "host/movie/movie_internal.h"

namespace {

// Sound is interleaved here: one sound frame is two int16_t values, so frame n of a buffer starts
// at element n * kChannels.
constexpr int kChannels = 2;

// Decodes the media's sound over [start, start + frames) (media time in sound frames) into out.
// Sound that cannot be decoded, where the file has it, marks the media damaged.
void media_sound_read(HMV_MEDIA& m, int64_t start_frame, int32_t frames, int16_t* out) {
    // Needs audio_index to name a real stream, and out to be zeroed by the caller: slots that get
    // no sample, before the first decoded one or after the end of the file, are left as they were.
    AVStream* stream = m.format->streams[m.audio_index];
    AVCodecContext* dec = m.audio_decoder;
    if (!m.resampler) m.resampler = std::make_unique<HMV_RESAMPLER>(kChannels, AV_SAMPLE_FMT_S16, HMV_SOUND_RATE);
    // Stream timestamps may begin above zero. The offset is added for the seek and taken off again
    // when a timestamp is turned back into a position.
    const int64_t stream_start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t seek_to = stream_start + hmv_av().av_rescale_q(start_frame, {1, HMV_SOUND_RATE}, stream->time_base);
    if (hmv_av().av_seek_frame(m.format, m.audio_index, seek_to, AVSEEK_FLAG_BACKWARD) < 0) {
        m.damaged = true;
        return;
    }
    // The decoder and the resampler still hold sound from the earlier position; without clearing
    // both it would come out first and be placed at the new one.
    hmv_av().avcodec_flush_buffers(dec);
    m.resampler->reset();
    m.decoded_sample = -1; // the shared read position moved: the next image is decoded afresh
    int32_t written = 0;
    int64_t position = -1; // sound frame of the next resampled sample
    std::vector<int16_t> converted;
    while (written < frames) {
        const int received = hmv_av().avcodec_receive_frame(dec, m.received);
        if (received == AVERROR(EAGAIN)) {
            // EAGAIN means the decoder wants more input. Packets of other streams are read too,
            // and dropped.
            if (hmv_av().av_read_frame(m.format, m.packet) < 0) break;
            if (m.packet->stream_index == m.audio_index) hmv_av().avcodec_send_packet(dec, m.packet);
            hmv_av().av_packet_unref(m.packet);
            continue;
        }
        if (received < 0) {
            if (received != AVERROR_EOF) m.damaged = true;
            break;
        }
        SwrContext* resampler = m.resampler->for_frame_f(m.received);
        if (!resampler) {
            m.damaged = true;
            break;
        }
        // Only the first frame after the seek is placed by its timestamp, or by the seek target if
        // it has none. Later samples are placed by counting, so the position runs on unbroken from
        // one decoded frame to the next.
        if (position < 0) {
            const int64_t pts =
                m.received->best_effort_timestamp != AV_NOPTS_VALUE ? m.received->best_effort_timestamp : seek_to;
            position = hmv_av().av_rescale_q(pts - stream_start, stream->time_base, {1, HMV_SOUND_RATE});
        }
        // This is an upper bound for the buffer; swr_convert returns how many samples per channel
        // it really made, often fewer, as it may hold some back.
        const int room = hmv_av().swr_get_out_samples(resampler, m.received->nb_samples);
        if (room <= 0) continue;
        converted.resize(size_t(room) * kChannels);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        const int got = hmv_av().swr_convert(
            resampler, planes, room, const_cast<const uint8_t**>(m.received->extended_data), m.received->nb_samples);
        for (int i = 0; i < got && written < frames; ++i, ++position) {
            // The backward seek usually lands early. With start_frame 1000 and a first sample at
            // 900, a hundred samples are passed over and sample 1000 goes to slot 0.
            if (position < start_frame) continue;
            const int64_t slot = position - start_frame;
            if (slot >= frames) break;
            std::memcpy(out + slot * kChannels, &converted[size_t(i) * kChannels], sizeof(int16_t) * kChannels);
            written = int32_t(slot + 1);
        }
    }
}

// The division drops the fraction: at a time scale of 1000 and a sound rate of 44100, time 1 gives
// 44, not 44.1. Callers convert the two ends of a span rather than its length, so the loss does
// not add up.
int64_t to_sound_frames(int64_t movie_time) { return movie_time * HMV_SOUND_RATE / HMV_TIME_SCALE; }

// Keeps the source's own codec where it is one of the four below and can be written here; any
// other source, or a missing encoder, gives PNG. The code is packed first character highest, so
// "png " is 0x706E6720.
uint32_t writer_codec_for(const HMV_MEDIA& m) {
    constexpr auto c = [](const char(&s)[5]) {
        return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
               uint8_t(s[3]);
    };
    uint32_t type = c("png ");
    switch (m.video_decoder->codec_id) {
    case AV_CODEC_ID_QTRLE: type = c("rle "); break;
    case AV_CODEC_ID_MJPEG: type = c("jpeg"); break;
    case AV_CODEC_ID_MPEG4: type = c("mp4v"); break;
    case AV_CODEC_ID_H264: type = c("avc1"); break;
    default: break;
    }
    return hmv_codec_present_f(type) ? type : c("png ");
}

// The whole sound as a 16-bit stereo WAVE file.
bool sound_file_write(HMV_PLAYER& work, const std::string& path) {
    const int64_t frames = to_sound_frames(hmv_player_duration_get_f(&work));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // WAVE numbers are little-endian; writing them byte by byte gives that order on any host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(char(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.put(char(v));
        out.put(char(v >> 8));
    };
    const uint32_t data_bytes = uint32_t(frames * kChannels * 2);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 36 bytes of header after this field, plus the samples.
    u32(36 + data_bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(kChannels);
    u32(HMV_SOUND_RATE);
    u32(HMV_SOUND_RATE * kChannels * 2);
    u16(kChannels * 2);
    u16(16);
    out.write("data", 4);
    u32(data_bytes);
    std::vector<int16_t> block(size_t(HMV_SOUND_RATE) * kChannels);
    for (int64_t at = 0; at < frames; at += HMV_SOUND_RATE) {
        const int32_t count = int32_t(std::min<int64_t>(HMV_SOUND_RATE, frames - at));
        // Exact, because at is a multiple of the sound rate: block 3 starts at 3 * HMV_TIME_SCALE,
        // and hmv_player_sound_get_f converts that back to the same sound frame. A block length
        // that is not a whole second could round and repeat or lose samples at the joins.
        const int32_t from = int32_t(at * HMV_TIME_SCALE / HMV_SOUND_RATE);
        hmv_player_sound_get_f(&work, from, count, block.data());
        for (int32_t i = 0; i < count * kChannels; ++i) u16(uint16_t(block[size_t(i)]));
    }
    // A stream stays failed once an open or a write fails, so this one test covers the whole file.
    // Damaged source sound does not show here; the caller checks for it.
    return bool(out.flush());
}

// The same packing as in writer_codec_for, constexpr so that the table below can be built from it.
// The array type accepts only literals of exactly four characters.
constexpr uint32_t sound_code(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

// A sound-only file the writer makes: the importer format it stands for, its muxer and codec.
struct sound_container {
    // Compared with the importer code that sound_format_of returns, so it must be spelled exactly
    // as that code is, spaces included.
    uint32_t format;
    const char* muxer;
    AVCodecID codec;
};
// The first is the default, for formats the writer cannot make.
constexpr sound_container kSoundContainers[] = {
    {sound_code("MooV"), "mov", AV_CODEC_ID_PCM_S16BE}, {sound_code("mpg4"), "mp4", AV_CODEC_ID_AAC},
    {sound_code("WAVE"), "wav", AV_CODEC_ID_PCM_S16LE}, {sound_code("AIFF"), "aiff", AV_CODEC_ID_PCM_S16BE},
    {sound_code("MP3 "), "mp3", AV_CODEC_ID_MP3},       {sound_code("VfW "), "avi", AV_CODEC_ID_PCM_S16LE},
    {sound_code("MPEG"), "mpeg", AV_CODEC_ID_MP2},
};

// Commas are put round both sides so that only whole entries match: in "mov,qt" the extension
// "mov" is found but "mo" is not. The comparison is case-sensitive, so the caller lowers the
// extension first.
bool extension_listed(const char* extensions, const std::string& extension) {
    if (!extensions || extension.empty()) return false;
    const std::string list = std::string(",") + extensions + ",";
    return list.find("," + extension + ",") != std::string::npos;
}

// The format of the file at path: the importer its extension names, unless the movie read that
// file with another importer's demuxer; without either, the default.
uint32_t sound_format_of(const HMV_PLAYER& p, const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    // Stays null unless one of the edits reads from this very path, which is the case when a movie
    // is saved over its own source.
    const AVInputFormat* read_with = nullptr;
    for (const HMV_EDIT& e : p.edits)
        if (e.media->path == path) read_with = e.media->format->iformat;
    const HMV_IMPORTER* by_demuxer = nullptr;
    for (const HMV_IMPORTER& importer : hmv_importers_known()) {
        const bool same_demuxer = read_with && hmv_av().av_find_input_format(importer.demuxer) == read_with;
        // The extension decides between importers that share a demuxer, as mov and mp4 do in
        // FFmpeg. If a file named .mp3 was read as WAVE, no importer fits both name and demuxer,
        // and the first one with the right demuxer is taken after the loop.
        if (extension_listed(importer.extensions, extension) && (!read_with || same_demuxer)) return importer.code;
        if (same_demuxer && !by_demuxer) by_demuxer = &importer;
    }
    return by_demuxer ? by_demuxer->code : kSoundContainers[0].format;
}

// The container for the format when this FFmpeg can make it, else the default.
const sound_container& sound_container_for(uint32_t format) {
    for (const sound_container& c : kSoundContainers)
        if (c.format == format && hmv_av().av_guess_format(c.muxer, nullptr, nullptr) &&
            hmv_av().avcodec_find_encoder(c.codec))
            return c;
    return kSoundContainers[0];
}

// The encoder's sample format: 16-bit when it takes it, else its first.
AVSampleFormat sound_sample_format(const AVCodec* codec) {
    // A null list means the encoder does not state its formats. Otherwise the list ends with
    // AV_SAMPLE_FMT_NONE; an encoder that takes only planar float gets its first entry, and the
    // resampler converts to it.
    if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16) return *f;
    return codec->sample_fmts[0];
}

// The rate: the source's when the encoder takes it, else the mixing rate.
int sound_sample_rate(const AVCodec* codec, int source) {
    if (source <= 0) return HMV_SOUND_RATE;
    // A null list is taken as no restriction; otherwise it ends with 0. An encoder listing 44100
    // and 48000 given a source of 96000 falls back to the mixing rate.
    if (!codec->supported_samplerates) return source;
    for (const int* r = codec->supported_samplerates; *r != 0; ++r)
        if (*r == source) return source;
    return HMV_SOUND_RATE;
}

// A sound-only file being written: the muxer, its one stream, the encoder and what feeds it.
struct sound_writer {
    // Owns the stream as well, which is why the destructor has no separate step for it.
    AVFormatContext* out = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Timestamp of the next frame, counted in samples per channel, since the encoder's time base
    // is one over its sample rate.
    int64_t next_pts = 0;

    // Also runs after an open that stopped halfway, so any member may still be null. The file is
    // closed before the context that holds its pointer is freed; if it was closed already,
    // avio_closep left that pointer null and does nothing more.
    ~sound_writer() {
        hmv_av().av_packet_free(&packet);
        hmv_av().av_frame_free(&frame);
        if (fifo) hmv_av().av_audio_fifo_free(fifo);
        hmv_av().swr_free(&resampler);
        hmv_av().avcodec_free_context(&encoder);
        if (out) {
            hmv_av().avio_closep(&out->pb);
            hmv_av().avformat_free_context(out);
        }
    }

    // Must follow each frame sent, so that the encoder's output is emptied before the next one.
    // The loop ends when no packet is ready, which after a drain means that all have come out.
    int16_t packets_write() {
        while (hmv_av().avcodec_receive_packet(encoder, packet) == 0) {
            // The muxer may choose its own time base when the header is written. With an encoder
            // at 48000 and a stream at 1/90000, timestamp 1152 becomes 2160.
            hmv_av().av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = hmv_av().av_write_frame(out, packet);
            hmv_av().av_packet_unref(packet);
            if (written < 0) return HMV_FILE_ERR;
        }
        return 0;
    }

    // Encodes whole frames from the fifo, and what is left when draining.
    int16_t fifo_encode(bool drain) {
        // A frame_size of 0, as PCM encoders have, means any length will do. With 1024 and 2500
        // samples waiting, two frames go out and 452 samples stay; draining sends those as a last,
        // shorter frame.
        const int size = encoder->frame_size > 0 ? encoder->frame_size : 1024;
        while (hmv_av().av_audio_fifo_size(fifo) >= size || (drain && hmv_av().av_audio_fifo_size(fifo) > 0)) {
            const int count = std::min(size, hmv_av().av_audio_fifo_size(fifo));
            // The encoder may still hold a reference to the last frame's samples, so each round
            // lets go of that buffer and gets a new one. The fields must be set again before
            // av_frame_get_buffer, which sizes the buffer from them.
            hmv_av().av_frame_unref(frame);
            frame->nb_samples = count;
            frame->format = encoder->sample_fmt;
            frame->sample_rate = encoder->sample_rate;
            if (hmv_av().av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 ||
                hmv_av().av_frame_get_buffer(frame, 0) < 0 ||
                hmv_av().av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), count) < count)
                return HMV_CODEC_ERR;
            frame->pts = next_pts;
            next_pts += count;
            if (hmv_av().avcodec_send_frame(encoder, frame) < 0) return HMV_CODEC_ERR;
            if (const int16_t r = packets_write()) return r;
        }
        if (!drain) return 0;
        // A null frame tells the encoder that no more will come. It then releases the packets it
        // held back and takes no further frames, so a drain must be the last call.
        if (hmv_av().avcodec_send_frame(encoder, nullptr) < 0) return HMV_CODEC_ERR;
        return packets_write();
    }

    // Resamples stereo mixing-rate frames (null: what the resampler still holds) into the fifo.
    int16_t samples_add(const int16_t* samples, int count) {
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
        // Counts what the resampler already holds as well as the new input, so with null samples
        // it is the size of the remainder.
        const int room = hmv_av().swr_get_out_samples(resampler, samples ? count : 0);
        if (room < 0) return HMV_CODEC_ERR;
        if (room == 0) return 0;
        uint8_t** buffers = nullptr;
        if (hmv_av().av_samples_alloc_array_and_samples(&buffers, nullptr, encoder->ch_layout.nb_channels, room,
                                                        encoder->sample_fmt, 0) < 0)
            return HMV_CODEC_ERR;
        const int got = hmv_av().swr_convert(resampler, buffers, room, samples ? in : nullptr, samples ? count : 0);
        const bool ok = got >= 0 && hmv_av().av_audio_fifo_write(fifo, reinterpret_cast<void**>(buffers), got) == got;
        // FFmpeg makes two allocations here, the samples and the array of plane pointers; the
        // samples go first because their address is in the array.
        hmv_av().av_freep(&buffers[0]);
        hmv_av().av_freep(&buffers);
        return ok ? fifo_encode(false) : int16_t(HMV_CODEC_ERR);
    }
};

// Opens the writer on `temporary` for the container, at the source's rate and channels (one or two).
int16_t sound_writer_open(sound_writer& w, const sound_container& c, const std::string& temporary, int rate,
                          int channels) {
    // Any failure returns at once and leaves w partly filled for its destructor to release. The
    // order matters: the encoder's settings come before avcodec_open2, the stream's parameters are
    // copied from the opened encoder, and the file must be open before the header is written.
    const AVCodec* codec = hmv_av().avcodec_find_encoder(c.codec);
    if (!codec) return HMV_NO_CODEC_ERR;
    if (hmv_av().avformat_alloc_output_context2(&w.out, nullptr, c.muxer, temporary.c_str()) < 0 || !w.out)
        return HMV_FILE_ERR;
    w.encoder = hmv_av().avcodec_alloc_context3(codec);
    w.frame = hmv_av().av_frame_alloc();
    w.packet = hmv_av().av_packet_alloc();
    if (!w.encoder || !w.frame || !w.packet) return HMV_CODEC_ERR;
    w.encoder->sample_fmt = sound_sample_format(codec);
    w.encoder->sample_rate = sound_sample_rate(codec, rate);
    w.encoder->time_base = {1, w.encoder->sample_rate};
    w.encoder->bit_rate = 192000;
    // A source with six channels is written as stereo, and a count of zero as mono.
    hmv_av().av_channel_layout_default(&w.encoder->ch_layout, std::clamp(channels, 1, kChannels));
    // Such containers keep the codec's setup data in their header, so the encoder must supply it
    // when opened instead of repeating it in the packets.
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (hmv_av().avcodec_open2(w.encoder, codec, nullptr) < 0) return HMV_CODEC_ERR;
    w.stream = hmv_av().avformat_new_stream(w.out, nullptr);
    if (!w.stream || hmv_av().avcodec_parameters_from_context(w.stream->codecpar, w.encoder) < 0) return HMV_CODEC_ERR;
    w.stream->time_base = w.encoder->time_base;
    AVChannelLayout stereo{};
    hmv_av().av_channel_layout_default(&stereo, kChannels);
    const int made =
        hmv_av().swr_alloc_set_opts2(&w.resampler, &w.encoder->ch_layout, w.encoder->sample_fmt, w.encoder->sample_rate,
                                     &stereo, AV_SAMPLE_FMT_S16, HMV_SOUND_RATE, 0, nullptr);
    hmv_av().av_channel_layout_uninit(&stereo);
    if (made < 0 || hmv_av().swr_init(w.resampler) < 0) return HMV_CODEC_ERR;
    w.fifo = hmv_av().av_audio_fifo_alloc(w.encoder->sample_fmt, w.encoder->ch_layout.nb_channels, 1024);
    if (!w.fifo) return HMV_CODEC_ERR;
    if (hmv_av().avio_open(&w.out->pb, temporary.c_str(), AVIO_FLAG_WRITE) < 0) return HMV_FILE_ERR;
    return hmv_av().avformat_write_header(w.out, nullptr) < 0 ? int16_t(HMV_FILE_ERR) : int16_t(0);
}

// The movie's sound alone, in the file's own format where the writer makes it (else a
// QuickTime movie), at the rate and channels of its first sound.
int16_t sound_only_write(HMV_PLAYER& work, const std::string& path) {
    // Only the first edit with sound sets the rate and channels; sound from the other edits is
    // mixed at HMV_SOUND_RATE and resampled to fit.
    const HMV_MEDIA* first = nullptr;
    for (const HMV_EDIT& e : work.edits)
        if (!first && e.media->audio_index >= 0) first = e.media.get();
    if (!first || !work.audible_on) return HMV_PARAM_ERR;
    // Written aside and renamed at the end, so a failure leaves an existing file at path
    // untouched, and a source being saved over itself can be read until the writing is done.
    const std::string temporary = path + HF_PART_SUFFIX;
    // A part another program is writing there is theirs: left alone.
    HF_PART_FILE part;
    if (hf_part_file_create(path, part)) return HMV_FILE_ERR;
    int16_t result = 0;
    {
        // The inner scope ends the writer, and closes its file, before the rename or removal
        // below.
        sound_writer w;
        result = sound_writer_open(w, sound_container_for(sound_format_of(work, path)), temporary,
                                   first->audio_decoder->sample_rate, first->audio_decoder->ch_layout.nb_channels);
        const int64_t frames = to_sound_frames(hmv_player_duration_get_f(&work));
        std::vector<int16_t> block(size_t(HMV_SOUND_RATE) * kChannels);
        for (int64_t at = 0; at < frames && result == 0; at += HMV_SOUND_RATE) {
            const int32_t count = int32_t(std::min<int64_t>(HMV_SOUND_RATE, frames - at));
            hmv_player_sound_get_f(&work, int32_t(at * HMV_TIME_SCALE / HMV_SOUND_RATE), count, block.data());
            result = hmv_player_damaged_f(&work) ? int16_t(HMV_SOURCE_ERR) : w.samples_add(block.data(), count);
        }
        // The end has a fixed order: empty the resampler into the fifo, drain the fifo and
        // encoder, then write the trailer. Done otherwise, the last samples would be lost.
        if (result == 0) result = w.samples_add(nullptr, 0);
        if (result == 0) result = w.fifo_encode(true);
        if (result == 0 && hmv_av().av_write_trailer(w.out) < 0) result = HMV_FILE_ERR;
        // Closed here rather than left to the destructor, because closing flushes the last
        // buffered bytes and only here can a failure be reported.
        if (w.out && hmv_av().avio_closep(&w.out->pb) < 0 && result == 0) result = HMV_FILE_ERR;
    }
    std::error_code error;
    if (result == 0) std::filesystem::rename(temporary, path, error);
    if (error) result = HMV_FILE_ERR;
    if (result != 0) std::filesystem::remove(temporary, error);
    hf_part_file_release(part);
    return result;
}

} // namespace

// Fills out with frames * 2 values mixed from the movie time from on, silent where no edit has
// sound. The return value is the count asked for, or 0 if that is not positive; failed decoding
// shows only as damage on the media.
int32_t hmv_player_sound_get_f(HMV_PLAYER* p, int32_t from, int32_t frames, int16_t* out) {
    if (frames <= 0) return 0;
    std::fill(out, out + int64_t(frames) * kChannels, int16_t(0));
    if (!p->audible_on) return frames;
    const int64_t want_start = to_sound_frames(from), want_end = want_start + frames;
    int64_t at = 0;
    for (const HMV_EDIT& e : p->edits) {
        // Both ends come from the running movie time, so neighbouring edits meet exactly. At 73.5
        // sound frames per time unit, edits one unit long end at 73 and 147; adding up rounded
        // lengths would give 146.
        const int64_t edit_start = to_sound_frames(at), edit_end = to_sound_frames(at + e.duration);
        at += e.duration;
        const int64_t lo = std::max(want_start, edit_start), hi = std::min(want_end, edit_end);
        if (lo >= hi || e.media->audio_index < 0) continue;
        // For a request of 100 to 200 and an edit that starts at 150, the piece is read from the
        // edit's own media start and put 50 frames into out.
        media_sound_read(*e.media, to_sound_frames(e.media_start) + (lo - edit_start), int32_t(hi - lo),
                         out + (lo - want_start) * kChannels);
    }
    return frames;
}

int16_t hmv_player_write(const HMV_PLAYER* p, const std::string& path) {
    if (hmv_player_duration_get_f(p) <= 0) return HMV_EMPTY_ERR;
    HMV_PLAYER work = *p; // the same media; only the reading positions move
    // Set on the copy, so the caller's player keeps its own setting.
    work.visual_on = true;
    // The first visual sets the codec, size and frame rate of the whole movie; images from later
    // edits are drawn at that size and rate.
    const HMV_MEDIA* v = work.first_visual();
    if (!v) return sound_only_write(work, path);
    HMV_MOVIE_SETTINGS settings;
    settings.codec_type = writer_codec_for(*v);
    settings.width = v->width;
    settings.height = v->height;
    settings.rate_numerator = v->frame_rate.num;
    settings.rate_denominator = v->frame_rate.den;
    settings.quality = HMV_QUALITY_LOSSLESS;
    HMV_MOVIE* out = nullptr;
    if (const int16_t r = hmv_movie_create(path, settings, &out)) return r;
    const std::string sound = path + ".zv-sound.wav";
    std::error_code ignored;
    int16_t result = 0;
    if (p->audible_on && hmv_player_has_f(p, HMV_AUDIBLE)) {
        result = sound_file_write(work, sound) ? hmv_movie_sound_add(out, sound) : int16_t(HMV_FILE_ERR);
        // sound_file_write succeeds even if some of the sound could not be decoded, so the damage
        // is checked separately, before any image is drawn.
        if (result == 0 && hmv_player_damaged_f(&work)) result = HMV_SOURCE_ERR;
    }
    const int64_t duration = hmv_player_duration_get_f(&work);
    const int64_t step_num = int64_t(HMV_TIME_SCALE) * v->frame_rate.den, step_den = v->frame_rate.num;
    // Rounded up, so a last partial step still gets an image. With a time scale of 600, 30000/1001
    // images a second and a duration of 1200, the steps are 600600 / 30000 and the count is 60.
    // Both parts of the frame rate must be above zero.
    const int64_t count = (duration * step_den + step_num - 1) / step_num;
    std::vector<uint32_t> pixels(size_t(v->width) * size_t(v->height));
    for (int64_t k = 0; k < count && result == 0; ++k) {
        // Worked out from k each time, not by adding a rounded step, so the error stays below one
        // time unit: in that example image 59 is at 1181.
        work.time = k * step_num / step_den;
        // Each image starts from the same fill, so nothing of the one before remains where this
        // one does not draw.
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
        hmv_player_frame_draw_f(&work, pixels.data(), v->width, v->height, v->width * 4);
        result = hmv_player_damaged_f(&work) ? int16_t(HMV_SOURCE_ERR)
                                             : hmv_movie_frame_add(out, pixels.data(), v->width * 4, false);
    }
    const int16_t closed = hmv_movie_close(out, result == 0);
    // The WAVE file stays in place until the movie is closed, and is removed on failure too. If
    // there was no sound, there is nothing to remove, which is not an error.
    std::filesystem::remove(sound, ignored);
    // The first failure is reported ahead of any from closing, since it is the cause.
    return result != 0 ? result : closed;
}
