/*
 * Writes a .mov file by driving FFmpeg through the function table that hmv_av() returns. Creation
 * opens the video encoder and a temporary file; sound streams are then added, and the first frame
 * or live sound samples write the header, after which no stream can join. Each picture is
 * converted to the encoder's pixel format, encoded and muxed at once, while a soundtrack from
 * another file waits until close. Close drains the encoder, appends that soundtrack, writes the
 * trailer and renames the temporary file over the target. HMV_MOVIE owns the FFmpeg objects and
 * carries the clocks and the shared output packet between calls.
 */
#include "host/movie/movie.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "host/files/files.h"
#include "host/movie/ffmpeg_library.h"
#include "host/movie/movie_internal.h"

namespace {

// Packs four characters with the first in the high byte, so "jpeg" gives 0x6A706567. The array
// length of 5 counts the terminator, so a shorter code must be padded, as in "png ". Going through
// uint8_t keeps a negative char from spreading its sign bits.
constexpr uint32_t code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

// A type added here also needs a look at encoder_pixel_format, where an unlisted type falls
// through to 4:2:0, and at the quality settings in hmv_movie_create.
const std::vector<HMV_CODEC> codecs = {
    {code("rle "), "qtrle", true, true},     {code("png "), "png", true, true},
    {code("jpeg"), "mjpeg", false, false},   {code("mp4v"), "mpeg4", false, false},
    {code("avc1"), "libx264", false, false},
};

// The pointer leads into the constant table, so callers may keep it; null means an unknown type.
const HMV_CODEC* codec_find(uint32_t type) {
    for (const HMV_CODEC& c : codecs)
        if (c.type == type) return &c;
    return nullptr;
}

// Depth matters only to the two lossless types. Depth 16 has its own format for "rle " but becomes
// 24-bit RGB for "png ", and "jpeg" and the remaining types ignore depth altogether.
AVPixelFormat encoder_pixel_format(uint32_t type, int16_t depth) {
    const bool grey = depth == 40; // 8 bits and fewer are colour tables: taken as millions
    if (type == code("rle ")) {
        if (depth == 32) return AV_PIX_FMT_ARGB;
        if (depth == 16) return AV_PIX_FMT_RGB555BE;
        return grey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_RGB24;
    }
    if (type == code("png ")) {
        if (depth == 32) return AV_PIX_FMT_RGBA;
        return grey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_RGB24;
    }
    // The J variant is 4:2:0 with full-range samples, as JPEG uses; the other lossy encoders get
    // the plain form.
    if (type == code("jpeg")) return AV_PIX_FMT_YUVJ420P;
    return AV_PIX_FMT_YUV420P;
}

// Sound a .mov holds as it is; anything else is re-encoded (FFmpeg's tag tables also list codecs
// that only its MP4 form takes).
bool sound_copyable(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64LE:
    case AV_CODEC_ID_PCM_F64BE:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S8:
    case AV_CODEC_ID_PCM_ALAW:
    case AV_CODEC_ID_PCM_MULAW:
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_ALAC:
    case AV_CODEC_ID_ADPCM_IMA_QT: return true;
    default: return false;
    }
}

// Must name every 4:2:0 format that encoder_pixel_format can return, because hmv_movie_create
// rounds odd sides up only for these.
bool chroma_halved(AVPixelFormat format) { return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUV420P; }

} // namespace

// One audio stream of the soundtrack file, copied or re-encoded at close.
struct HMV_SOUND_STREAM {
    // Index in the source file's stream list, which need not match the index of the stream in the
    // movie.
    int source_index = 0;
    // Owned by the movie's output context, so release() leaves it alone.
    AVStream* out = nullptr;
    AVCodecContext* decoder = nullptr; // null: packets copied as they are
    AVCodecContext* encoder = nullptr;
    std::unique_ptr<HMV_RESAMPLER> resampler; // decoded sound to the encoder's
    // Holds resampled sound until there is enough for a whole encoder frame, since decoded frames
    // and encoder frames differ in length.
    AVAudioFifo* fifo = nullptr;
    // Counts samples per channel, which is the encoder's time unit of 1 / sample_rate.
    int64_t next_pts = 0;

    // A plain method and not a destructor, because the struct is moved into a vector and a move
    // copies the raw pointers: a destructor on the moved-from object would free them while the
    // copy still uses them. The pointers end up null, so a second call does no harm.
    void release() {
        hmv_av().avcodec_free_context(&decoder);
        hmv_av().avcodec_free_context(&encoder);
        resampler.reset();
        if (fifo) hmv_av().av_audio_fifo_free(fifo);
        fifo = nullptr;
    }
};

struct HMV_MOVIE {
    std::string path;
    std::string temporary;
    HF_PART_FILE part; // held while the movie is written
    AVFormatContext* out = nullptr;
    AVStream* video = nullptr;
    AVCodecContext* encoder = nullptr;
    SwsContext* converter = nullptr;
    // The source format the converter was built for; hmv_movie_frame_add rebuilds the converter
    // when it differs.
    AVPixelFormat converter_source = AV_PIX_FMT_NONE;
    AVFrame* frames[2] = {nullptr, nullptr}; // alternated, so the encoder may keep the previous one
    // Shared by video, live sound and re-encoded sound. Each user leaves it unreferenced after
    // writing, so it is empty between uses.
    AVPacket* packet = nullptr;
    int32_t width = 0, height = 0; // of the frames given
    // Time of the next frame in encoder units of one frame, and so also the number of frames
    // taken.
    int64_t next_pts = 0;
    bool header_written = false;
    bool fast_start = false;
    // The frame rate's numerator, which becomes the units per second of the video track.
    int32_t timescale = 0;
    // The open soundtrack file, read only at close; null when there is none.
    AVFormatContext* sound = nullptr;
    std::vector<HMV_SOUND_STREAM> sound_streams;
    AVStream* live_sound = nullptr; // fed while the movie is written
    // Counts stereo frames, in units of 1 / HMV_SOUND_RATE.
    int64_t live_sound_pts = 0;

    // Calls into FFmpeg, so a movie may exist only once the libraries are loaded. It frees memory
    // and closes the file but neither deletes the temporary file nor releases the part: those are
    // left to hmv_movie_close and the failure path of hmv_movie_create.
    ~HMV_MOVIE() {
        for (HMV_SOUND_STREAM& s : sound_streams) s.release();
        hmv_av().avformat_close_input(&sound);
        hmv_av().sws_freeContext(converter);
        for (AVFrame*& f : frames) hmv_av().av_frame_free(&f);
        hmv_av().av_packet_free(&packet);
        hmv_av().avcodec_free_context(&encoder);
        // Freeing the context does not close its file, so pb is closed first. The context also
        // frees the streams that video, live_sound and each sound stream's out point to.
        if (out) {
            hmv_av().avio_closep(&out->pb);
            hmv_av().avformat_free_context(out);
        }
    }
};

namespace {


// Called ahead of each first write and harmless when repeated. The muxer may change the streams'
// time bases here, so packet times can be rescaled to them only afterwards.
int16_t header_write(HMV_MOVIE* m) {
    if (m->header_written) return 0;
    AVDictionary* options = nullptr;
    // One time unit per frame (or per frame-rate denominator): the movie's own clock.
    hmv_av().av_dict_set_int(&options, "video_track_timescale", m->timescale, 0);
    // The muxer moves the index in a second pass while the trailer is written, which makes closing
    // a long movie slower.
    if (m->fast_start) hmv_av().av_dict_set(&options, "movflags", "+faststart", 0);
    const int result = hmv_av().avformat_write_header(m->out, &options);
    // The muxer takes out the options it used and leaves the rest in the dictionary, which must be
    // freed on success and failure alike.
    hmv_av().av_dict_free(&options);
    if (result < 0) return HMV_FILE_ERR;
    m->header_written = true;
    return 0;
}

// Sends a frame (null drains) and writes every packet that comes back, each one frame long.
int16_t video_encode(HMV_MOVIE* m, AVFrame* frame) {
    // An encoder may hold frames back, so one frame sent can yield no packet, one or several.
    // After the null frame it accepts no more, so draining belongs to close alone.
    if (hmv_av().avcodec_send_frame(m->encoder, frame) < 0) return HMV_CODEC_ERR;
    for (;;) {
        const int result = hmv_av().avcodec_receive_packet(m->encoder, m->packet);
        // EAGAIN means the encoder wants another frame, EOF that it is fully drained; both are the
        // normal way out.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return HMV_CODEC_ERR;
        // One frame in the encoder's time base, set before rescaling. At 25/2 frames per second
        // the encoder's unit is 2/25 s and the track's 1/25 s, so frame 3 gets time 6 and duration
        // 2.
        m->packet->duration = 1;
        hmv_av().av_packet_rescale_ts(m->packet, m->encoder->time_base, m->video->time_base);
        m->packet->stream_index = m->video->index;
        const int written = hmv_av().av_write_frame(m->out, m->packet);
        // av_write_frame leaves the reference with the caller, so it is dropped before the result
        // is checked.
        hmv_av().av_packet_unref(m->packet);
        if (written < 0) return HMV_FILE_ERR;
    }
}

// Takes a packet timed in `from` units and moves it to the target stream's clock: time 500 in
// 1/1000 s becomes 22050 in 1/44100 s. The packet is emptied even when writing fails, so callers
// must not read it afterwards. The header must already be written.
int16_t packet_write(HMV_MOVIE* m, AVPacket* packet, AVRational from, AVStream* to) {
    hmv_av().av_packet_rescale_ts(packet, from, to->time_base);
    packet->stream_index = to->index;
    // The byte position belonged to the source file and means nothing in this one.
    packet->pos = -1;
    const int written = hmv_av().av_write_frame(m->out, packet);
    hmv_av().av_packet_unref(packet);
    return written < 0 ? HMV_FILE_ERR : 0;
}

// Encodes whole encoder frames from the fifo (all that is left when draining).
int16_t sound_fifo_encode(HMV_MOVIE* m, HMV_SOUND_STREAM& s, bool drain) {
    AVCodecContext* enc = s.encoder;
    // A frame_size of 0 means the encoder takes any length, so 1024 is then just a convenient
    // chunk.
    const int size = enc->frame_size > 0 ? enc->frame_size : 1024;
    // With 2500 samples waiting and a size of 1024, two frames go out and 452 samples stay for the
    // next call; when draining, those 452 go out as a short last frame.
    while (hmv_av().av_audio_fifo_size(s.fifo) >= size || (drain && hmv_av().av_audio_fifo_size(s.fifo) > 0)) {
        const int count = std::min(size, hmv_av().av_audio_fifo_size(s.fifo));
        std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(hmv_av().av_frame_alloc(),
                                                           [](AVFrame* f) { hmv_av().av_frame_free(&f); });
        if (!frame) return HMV_CODEC_ERR;
        frame->nb_samples = count;
        frame->format = enc->sample_fmt;
        frame->sample_rate = enc->sample_rate;
        if (hmv_av().av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 ||
            hmv_av().av_frame_get_buffer(frame.get(), 0) < 0 ||
            hmv_av().av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(frame->data), count) < count)
            return HMV_CODEC_ERR;
        // Times follow from the samples sent, not from the source's timestamps: 0, 1024, 2048 and
        // so on.
        frame->pts = s.next_pts;
        s.next_pts += count;
        if (hmv_av().avcodec_send_frame(enc, frame.get()) < 0) return HMV_CODEC_ERR;
        while (hmv_av().avcodec_receive_packet(enc, m->packet) == 0)
            if (const int16_t r = packet_write(m, m->packet, enc->time_base, s.out)) return r;
    }
    // The null frame makes the encoder give up the packets it still holds. It ends the encoder's
    // input, so drain may be passed once per stream.
    if (drain) {
        if (hmv_av().avcodec_send_frame(enc, nullptr) < 0) return HMV_CODEC_ERR;
        while (hmv_av().avcodec_receive_packet(enc, m->packet) == 0)
            if (const int16_t r = packet_write(m, m->packet, enc->time_base, s.out)) return r;
    }
    return 0;
}

// Decodes a packet (null drains), resamples into the fifo and encodes what fills a frame.
int16_t sound_transcode(HMV_MOVIE* m, HMV_SOUND_STREAM& s, const AVPacket* packet) {
    if (hmv_av().avcodec_send_packet(s.decoder, packet) < 0) return 0; // a damaged packet is skipped
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> decoded(hmv_av().av_frame_alloc(),
                                                         [](AVFrame* f) { hmv_av().av_frame_free(&f); });
    if (!decoded) return HMV_CODEC_ERR;
    while (hmv_av().avcodec_receive_frame(s.decoder, decoded.get()) == 0) {
        SwrContext* resampler = s.resampler->for_frame_f(decoded.get());
        if (!resampler) return HMV_SOURCE_ERR;
        // An upper bound that includes samples the resampler has kept back; `got` below is the
        // true count and may be smaller.
        const int room = hmv_av().swr_get_out_samples(resampler, decoded->nb_samples);
        uint8_t** buffers = nullptr;
        // Asks for at least one sample, because an allocation of zero samples fails.
        if (room < 0 || hmv_av().av_samples_alloc_array_and_samples(&buffers, nullptr, s.encoder->ch_layout.nb_channels,
                                                                    std::max(room, 1), s.encoder->sample_fmt, 0) < 0)
            return HMV_CODEC_ERR;
        const int got = hmv_av().swr_convert(resampler, buffers, room,
                                             const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
        const bool ok = got >= 0 && hmv_av().av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(buffers), got) == got;
        // The samples are one block that starts at buffers[0], and the pointer array is a second
        // one. The block goes first, since its address is stored in the array.
        hmv_av().av_freep(&buffers[0]);
        hmv_av().av_freep(&buffers);
        hmv_av().av_frame_unref(decoded.get());
        if (!ok) return HMV_CODEC_ERR;
        if (const int16_t r = sound_fifo_encode(m, s, false)) return r;
    }
    return 0;
}

// Copies (or re-encodes) the whole soundtrack into the movie.
int16_t sound_write(HMV_MOVIE* m) {
    if (!m->sound) return 0;
    // A packet of its own, because m->packet receives the sound encoder's output while this one
    // still holds the source data.
    AVPacket* packet = hmv_av().av_packet_alloc();
    if (!packet) return HMV_CODEC_ERR;
    int16_t result = 0;
    while (result == 0 && hmv_av().av_read_frame(m->sound, packet) >= 0) {
        // A packet of a stream that was not taken, such as the source's video, matches no entry
        // and is dropped.
        for (HMV_SOUND_STREAM& s : m->sound_streams) {
            if (s.source_index != packet->stream_index) continue;
            if (s.decoder)
                result = sound_transcode(m, s, packet);
            else
                result = packet_write(m, packet, m->sound->streams[s.source_index]->time_base, s.out);
        }
        hmv_av().av_packet_unref(packet);
    }
    hmv_av().av_packet_free(&packet);
    // Copied streams hold nothing back. For the others the decoder is emptied into the fifo first,
    // then the fifo into the encoder; the other order would lose the decoder's last frames.
    for (HMV_SOUND_STREAM& s : m->sound_streams) {
        if (result != 0 || !s.decoder) continue;
        result = sound_transcode(m, s, nullptr);
        if (result == 0) result = sound_fifo_encode(m, s, true);
    }
    return result;
}

// A stream the .mov cannot hold as it is becomes AAC at the source's rate and channels.
int16_t sound_stream_transcoder_make(HMV_MOVIE* m, HMV_SOUND_STREAM& s, const AVCodecParameters* source) {
    const AVCodec* decoder = hmv_av().avcodec_find_decoder(source->codec_id);
    const AVCodec* encoder = hmv_av().avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!decoder || !encoder) return HMV_NO_CODEC_ERR;
    s.decoder = hmv_av().avcodec_alloc_context3(decoder);
    s.encoder = hmv_av().avcodec_alloc_context3(encoder);
    if (!s.decoder || !s.encoder || hmv_av().avcodec_parameters_to_context(s.decoder, source) < 0 ||
        hmv_av().avcodec_open2(s.decoder, decoder, nullptr) < 0)
        return HMV_SOURCE_ERR;
    s.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s.encoder->sample_rate = s.decoder->sample_rate > 0 ? s.decoder->sample_rate : 44100;
    s.encoder->bit_rate = 192000;
    s.encoder->time_base = {1, s.encoder->sample_rate};
    // The encoder gets one or two channels: a source with six gives two, and one that reports none
    // gives one.
    const int channels = std::clamp(s.decoder->ch_layout.nb_channels, 1, 2);
    hmv_av().av_channel_layout_default(&s.encoder->ch_layout, channels);
    // The .mov format keeps the codec's setup data in its header and not in the packets; the
    // encoder must know this before it is opened.
    if (m->out->oformat->flags & AVFMT_GLOBALHEADER) s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (hmv_av().avcodec_open2(s.encoder, encoder, nullptr) < 0) return HMV_CODEC_ERR;
    s.resampler = std::make_unique<HMV_RESAMPLER>(channels, s.encoder->sample_fmt, s.encoder->sample_rate);
    // Comes after avcodec_open2, which sets frame_size. The size is only a start, as the fifo
    // grows when more is written.
    s.fifo =
        hmv_av().av_audio_fifo_alloc(s.encoder->sample_fmt, s.encoder->ch_layout.nb_channels, s.encoder->frame_size);
    if (!s.fifo) return HMV_CODEC_ERR;
    s.out = hmv_av().avformat_new_stream(m->out, nullptr);
    if (!s.out || hmv_av().avcodec_parameters_from_context(s.out->codecpar, s.encoder) < 0) return HMV_CODEC_ERR;
    s.out->time_base = s.encoder->time_base;
    return 0;
}

} // namespace

const std::vector<HMV_CODEC>& hmv_codecs_known() { return codecs; }

// The table is searched first, so asking about an unknown type does not load FFmpeg.
bool hmv_codec_present_f(uint32_t codec_type) {
    const HMV_CODEC* c = codec_find(codec_type);
    return c && hmv_ffmpeg_load_f() && hmv_av().avcodec_find_encoder_by_name(c->encoder) != nullptr;
}

void hmv_rate_fraction_get(int32_t rate_16_16, int32_t* numerator, int32_t* denominator) {
    int n = 0, d = 1;
    // A 16.16 rate is a fraction over 65536: 12.5 frames per second is 819200 / 65536 and reduces
    // to 25/2. Both parts are held to 65535, so a rate with no exact fraction that small gets a
    // close one.
    if (rate_16_16 > 0 && hmv_ffmpeg_load_f()) hmv_av().av_reduce(&n, &d, rate_16_16, 0x10000, 0xFFFF);
    *numerator = n;
    *denominator = d;
}

// The unique_ptr frees a half-built movie on each early return. The temporary file is created
// last, so a refused codec or size leaves nothing on disk.
int16_t hmv_movie_create(const std::string& path, const HMV_MOVIE_SETTINGS& settings, HMV_MOVIE** movie) {
    *movie = nullptr;
    if (settings.width < 1 || settings.height < 1 || settings.width > HMV_SIDE_MAX || settings.height > HMV_SIDE_MAX ||
        settings.rate_numerator < 1 || settings.rate_denominator < 1)
        return HMV_PARAM_ERR;
    if (!hmv_ffmpeg_load_f()) return HMV_NO_LIBRARY_ERR;
    const HMV_CODEC* known = codec_find(settings.codec_type);
    const AVCodec* codec = known ? hmv_av().avcodec_find_encoder_by_name(known->encoder) : nullptr;
    if (!codec) return HMV_NO_CODEC_ERR;
    // The log level applies to the whole process, not just to this movie.
    hmv_av().av_log_set_level(AV_LOG_ERROR);

    auto m = std::make_unique<HMV_MOVIE>();
    m->path = path;
    m->temporary = path + HF_PART_SUFFIX;
    m->width = settings.width;
    m->height = settings.height;
    m->fast_start = settings.fast_start;
    m->timescale = settings.rate_numerator;
    // The format is named outright, because the temporary file's suffix would not lead FFmpeg to
    // the .mov muxer.
    if (hmv_av().avformat_alloc_output_context2(&m->out, nullptr, "mov", m->temporary.c_str()) < 0 || !m->out)
        return HMV_FILE_ERR;
    m->video = hmv_av().avformat_new_stream(m->out, nullptr);
    m->encoder = hmv_av().avcodec_alloc_context3(codec);
    m->packet = hmv_av().av_packet_alloc();
    if (!m->video || !m->encoder || !m->packet) return HMV_CODEC_ERR;

    AVCodecContext* enc = m->encoder;
    enc->pix_fmt = encoder_pixel_format(settings.codec_type, settings.depth);
    // 4:2:0 encoders take even sides: an odd side is stretched by one pixel.
    const int even = chroma_halved(enc->pix_fmt) ? 1 : 0;
    // With even at 1 a width of 641 becomes 642 and 640 stays 640; with 0 the mask keeps all bits
    // and the size is unchanged. The converter in hmv_movie_frame_add scales to this size, while
    // m->width stays that of the given frames.
    enc->width = (settings.width + even) & ~even;
    enc->height = (settings.height + even) & ~even;
    // The time base is the inverse of the frame rate, so a timestamp is simply the frame's number.
    enc->time_base = {settings.rate_denominator, settings.rate_numerator};
    enc->framerate = {settings.rate_numerator, settings.rate_denominator};
    // A key frame interval of 0 or below becomes 12.
    enc->gop_size = settings.key_frame_rate > 0 ? settings.key_frame_rate : 12;
    const int32_t quality = std::clamp(settings.quality, HMV_QUALITY_MIN, HMV_QUALITY_LOSSLESS);
    if (settings.codec_type == code("avc1")) {
        // The scale runs backwards, as a lower crf is better: quality 0 gives 51, 512 gives 26
        // (512 * 51 / 1024 is 25 in whole numbers) and 1024 gives 0.
        hmv_av().av_opt_set_int(enc->priv_data, "crf", 51 - quality * 51 / HMV_QUALITY_LOSSLESS, 0);
        hmv_av().av_opt_set(enc->priv_data, "preset", "fast", 0);
    } else if (!known->lossless) {
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        // The quantizer runs from 31 at quality 0 through 17 at 512 to 2 at 1024, scaled to
        // FFmpeg's lambda units. hmv_movie_frame_add copies the value into each frame.
        enc->global_quality = FF_QP2LAMBDA * (31 - quality * 29 / HMV_QUALITY_LOSSLESS);
    }
    if (m->out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (hmv_av().avcodec_open2(enc, codec, nullptr) < 0) return HMV_CODEC_ERR;
    // Must follow avcodec_open2, which fills in the setup data that the stream's header entry
    // needs.
    if (hmv_av().avcodec_parameters_from_context(m->video->codecpar, enc) < 0) return HMV_CODEC_ERR;
    m->video->time_base = enc->time_base;
    m->video->avg_frame_rate = enc->framerate;
    for (AVFrame*& f : m->frames) {
        f = hmv_av().av_frame_alloc();
        if (!f) return HMV_CODEC_ERR;
        f->format = enc->pix_fmt;
        f->width = enc->width;
        f->height = enc->height;
        if (hmv_av().av_frame_get_buffer(f, 0) < 0) return HMV_CODEC_ERR;
    }
    // A part another program writes is theirs; one a writer that ended left goes first.
    if (hf_part_file_create(path, m->part)) return HMV_FILE_ERR;
    // The destructor does not undo the part, so this path removes the file and releases the part
    // itself.
    if (hmv_av().avio_open(&m->out->pb, m->temporary.c_str(), AVIO_FLAG_WRITE) < 0) {
        std::error_code ignored;
        std::filesystem::remove(m->temporary, ignored);
        hf_part_file_release(m->part);
        return HMV_FILE_ERR;
    }
    *movie = m.release();
    return 0;
}

// Only prepares the streams; their packets are read in sound_write. A movie takes one soundtrack
// file, and m->sound stays open until the movie is freed.
int16_t hmv_movie_sound_add(HMV_MOVIE* m, const std::string& source_path) {
    if (!m || m->header_written || m->sound) return HMV_PARAM_ERR;
    if (hmv_av().avformat_open_input(&m->sound, source_path.c_str(), nullptr, nullptr) < 0) return HMV_SOURCE_ERR;
    if (hmv_av().avformat_find_stream_info(m->sound, nullptr) < 0) {
        hmv_av().avformat_close_input(&m->sound);
        return HMV_SOURCE_ERR;
    }
    int16_t result = 0;
    for (unsigned i = 0; i < m->sound->nb_streams && result == 0; ++i) {
        const AVStream* in = m->sound->streams[i];
        if (in->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        HMV_SOUND_STREAM s;
        s.source_index = int(i);
        if (sound_copyable(in->codecpar->codec_id)) {
            s.out = hmv_av().avformat_new_stream(m->out, nullptr);
            if (!s.out || hmv_av().avcodec_parameters_copy(s.out->codecpar, in->codecpar) < 0) return HMV_CODEC_ERR;
            // The tag comes from the source's container and may not suit a .mov; 0 lets the muxer
            // pick its own.
            s.out->codecpar->codec_tag = 0;
            s.out->time_base = in->time_base;
        } else {
            // A stream that cannot be re-encoded is left out; the movie stays whole.
            result = sound_stream_transcoder_make(m, s, in->codecpar);
        }
        if (s.out)
            m->sound_streams.push_back(std::move(s));
        else
            s.release();
    }
    // With no stream taken the source is closed and m->sound is null again, so sound_write has
    // nothing to do and another file may be tried.
    if (m->sound_streams.empty()) hmv_av().avformat_close_input(&m->sound);
    return result;
}

int16_t hmv_movie_live_sound_add(HMV_MOVIE* m) {
    if (!m || m->header_written || m->live_sound) return HMV_PARAM_ERR;
    AVStream* stream = hmv_av().avformat_new_stream(m->out, nullptr);
    if (!stream) return HMV_CODEC_ERR;
    // No encoder stands behind this stream, so its parameters are filled in by hand. The block of
    // 4 bytes is two channels of 2 bytes each.
    AVCodecParameters* p = stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->sample_rate = HMV_SOUND_RATE;
    hmv_av().av_channel_layout_default(&p->ch_layout, 2);
    p->bits_per_coded_sample = 16;
    p->block_align = 4;
    stream->time_base = {1, HMV_SOUND_RATE};
    m->live_sound = stream;
    return 0;
}

int16_t hmv_movie_sound_samples_add(HMV_MOVIE* m, const int16_t* samples, int32_t frames) {
    if (!m || !m->live_sound || !samples || frames < 0) return HMV_PARAM_ERR;
    if (frames == 0) return 0;
    // Sound may arrive before the first picture, so this call too can be the one that writes the
    // header.
    if (const int16_t r = header_write(m)) return r;
    // Four bytes per stereo frame: 1470 frames make 5880 bytes.
    const int bytes = frames * 4;
    if (hmv_av().av_new_packet(m->packet, bytes) < 0) return HMV_CODEC_ERR;
    // Stored little-endian whatever the host's order.
    for (int32_t i = 0; i < frames * 2; ++i) {
        // Low byte first: -2 is 0xFFFE and is stored as FE FF.
        m->packet->data[2 * i] = uint8_t(uint16_t(samples[i]));
        m->packet->data[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    // The clock advances by the frames given, so a gap in recording must be filled with silence by
    // the caller or later sound moves forward.
    m->packet->pts = m->packet->dts = m->live_sound_pts;
    m->packet->duration = frames;
    m->live_sound_pts += frames;
    return packet_write(m, m->packet, m->live_sound->time_base, m->live_sound);
}

int16_t hmv_movie_frame_add(HMV_MOVIE* m, const uint32_t* pixels, int32_t row_bytes, bool alpha_valid) {
    if (!m || !pixels || row_bytes < m->width * 4) return HMV_PARAM_ERR;
    if (const int16_t r = header_write(m)) return r;
    // Both formats read a pixel as a 32-bit number in host order; the second ignores the high
    // byte.
    const AVPixelFormat source = alpha_valid ? AV_PIX_FMT_RGB32 : AV_PIX_FMT_0RGB32;
    // The converter is kept from frame to frame and rebuilt only when alpha_valid changes.
    if (m->converter_source != source) {
        hmv_av().sws_freeContext(m->converter);
        m->converter = hmv_av().sws_getContext(m->width, m->height, source, m->encoder->width, m->encoder->height,
                                               m->encoder->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        m->converter_source = source;
        if (!m->converter) return HMV_CODEC_ERR;
    }
    // Even frames use the first buffer and odd ones the second.
    AVFrame* frame = m->frames[m->next_pts & 1];
    // If the encoder still refers to this buffer, the frame gets a new one, so drawing cannot
    // alter a picture waiting to be encoded.
    if (hmv_av().av_frame_make_writable(frame) < 0) return HMV_CODEC_ERR;
    const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    const int strides[1] = {row_bytes};
    hmv_av().sws_scale(m->converter, planes, strides, 0, m->height, frame->data, frame->linesize);
    frame->pts = m->next_pts++;
    frame->quality = m->encoder->global_quality;
    return video_encode(m, frame);
}

int32_t hmv_movie_frame_count_get_f(const HMV_MOVIE* m) { return m ? int32_t(m->next_pts) : 0; }

// Each finishing step runs only if the one before it succeeded. The movie is freed on every path,
// so the pointer is dead after the call even when an error comes back.
int16_t hmv_movie_close(HMV_MOVIE* m, bool keep) {
    if (!m) return 0;
    int16_t result = 0;
    if (keep) {
        // A movie that was given no frames has no header yet, and the trailer needs one.
        result = header_write(m);
        if (result == 0) result = video_encode(m, nullptr);
        if (result == 0) result = sound_write(m);
        if (result == 0 && hmv_av().av_write_trailer(m->out) < 0) result = HMV_FILE_ERR;
    }
    // Closing flushes the last buffered bytes, so a full disk may show only here; that counts as a
    // failure and keeps the target from being replaced.
    if (hmv_av().avio_closep(&m->out->pb) < 0 && result == 0) result = HMV_FILE_ERR;
    // Copied out because the movie is deleted before the file is renamed or removed.
    const std::string temporary = m->temporary, path = m->path;
    const HF_PART_FILE part = m->part;
    delete m;
    std::error_code error;
    if (keep && result == 0) {
        std::filesystem::rename(temporary, path, error);
        if (error) result = HMV_FILE_ERR;
    }
    // Also covers a failed rename. An error from the removal itself is not reported.
    if (!keep || result != 0) std::filesystem::remove(temporary, error);
    // Released last, so the part stays held until the temporary file has been renamed or removed.
    hf_part_file_release(part);
    return result;
}
