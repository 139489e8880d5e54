#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include "host/movie/movie.h"
#include "host/movie/movie_internal.h"

namespace {

constexpr int kChannels = 2;

// Decodes the media's sound over [start, start + frames) (media time in sound frames) into out.
void media_sound_read(HMV_MEDIA& m, int64_t start_frame, int32_t frames, int16_t* out) {
    AVStream* stream = m.format->streams[m.audio_index];
    AVCodecContext* dec = m.audio_decoder;
    if (!m.resampler) {
        AVChannelLayout in_layout{}, out_layout{};
        if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels == 0)
            av_channel_layout_default(&in_layout, std::max(dec->ch_layout.nb_channels, 1));
        else
            av_channel_layout_copy(&in_layout, &dec->ch_layout);
        av_channel_layout_default(&out_layout, kChannels);
        const int made = swr_alloc_set_opts2(&m.resampler, &out_layout, AV_SAMPLE_FMT_S16, HMV_SOUND_RATE, &in_layout,
                                             dec->sample_fmt, dec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in_layout);
        av_channel_layout_uninit(&out_layout);
        if (made < 0 || swr_init(m.resampler) < 0) {
            swr_free(&m.resampler);
            return;
        }
    }
    const int64_t stream_start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t seek_to = stream_start + av_rescale_q(start_frame, {1, HMV_SOUND_RATE}, stream->time_base);
    if (av_seek_frame(m.format, m.audio_index, seek_to, AVSEEK_FLAG_BACKWARD) < 0) return;
    avcodec_flush_buffers(dec);
    swr_init(m.resampler);
    m.decoded_sample = -1; // the shared read position moved
    int32_t written = 0;
    int64_t position = -1; // sound frame of the next resampled sample
    std::vector<int16_t> converted;
    while (written < frames) {
        const int received = avcodec_receive_frame(dec, m.frame);
        if (received == AVERROR(EAGAIN)) {
            if (av_read_frame(m.format, m.packet) < 0) break;
            if (m.packet->stream_index == m.audio_index) avcodec_send_packet(dec, m.packet);
            av_packet_unref(m.packet);
            continue;
        }
        if (received < 0) break;
        if (position < 0) {
            const int64_t pts = m.frame->best_effort_timestamp != AV_NOPTS_VALUE ? m.frame->best_effort_timestamp : seek_to;
            position = av_rescale_q(pts - stream_start, stream->time_base, {1, HMV_SOUND_RATE});
        }
        const int room = swr_get_out_samples(m.resampler, m.frame->nb_samples);
        if (room <= 0) continue;
        converted.resize(size_t(room) * kChannels);
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        const int got = swr_convert(m.resampler, planes, room, const_cast<const uint8_t**>(m.frame->extended_data),
                                    m.frame->nb_samples);
        for (int i = 0; i < got && written < frames; ++i, ++position) {
            if (position < start_frame) continue;
            const int64_t slot = position - start_frame;
            if (slot >= frames) break;
            std::memcpy(out + slot * kChannels, &converted[size_t(i) * kChannels], sizeof(int16_t) * kChannels);
            written = int32_t(slot + 1);
        }
    }
}

int64_t to_sound_frames(int64_t movie_time) { return movie_time * HMV_SOUND_RATE / HMV_TIME_SCALE; }

uint32_t writer_codec_for(const HMV_MEDIA& m) {
    constexpr auto c = [](const char (&s)[5]) {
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
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.put(char(v)); out.put(char(v >> 8)); };
    const uint32_t data_bytes = uint32_t(frames * kChannels * 2);
    out.write("RIFF", 4);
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
        const int32_t from = int32_t(at * HMV_TIME_SCALE / HMV_SOUND_RATE);
        hmv_player_sound_get_f(&work, from, count, block.data());
        for (int32_t i = 0; i < count * kChannels; ++i) u16(uint16_t(block[size_t(i)]));
    }
    return bool(out.flush());
}

} // namespace

int32_t hmv_player_sound_get_f(HMV_PLAYER* p, int32_t from, int32_t frames, int16_t* out) {
    if (frames <= 0) return 0;
    std::fill(out, out + int64_t(frames) * kChannels, int16_t(0));
    if (!p->audible_on) return frames;
    const int64_t want_start = to_sound_frames(from), want_end = want_start + frames;
    int64_t at = 0;
    for (const HMV_EDIT& e : p->edits) {
        const int64_t edit_start = to_sound_frames(at), edit_end = to_sound_frames(at + e.duration);
        at += e.duration;
        const int64_t lo = std::max(want_start, edit_start), hi = std::min(want_end, edit_end);
        if (lo >= hi || e.media->audio_index < 0) continue;
        media_sound_read(*e.media, to_sound_frames(e.media_start) + (lo - edit_start), int32_t(hi - lo),
                         out + (lo - want_start) * kChannels);
    }
    return frames;
}

int16_t hmv_player_write(const HMV_PLAYER* p, const std::string& path) {
    HMV_PLAYER work = *p; // the same media; only the reading positions move
    work.visual_on = true;
    const HMV_MEDIA* v = work.first_visual();
    if (!v) return HMV_PARAM_ERR;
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
    }
    const int64_t duration = hmv_player_duration_get_f(&work);
    const int64_t step_num = int64_t(HMV_TIME_SCALE) * v->frame_rate.den, step_den = v->frame_rate.num;
    const int64_t count = (duration * step_den + step_num - 1) / step_num;
    std::vector<uint32_t> pixels(size_t(v->width) * size_t(v->height));
    for (int64_t k = 0; k < count && result == 0; ++k) {
        work.time = k * step_num / step_den;
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
        hmv_player_frame_draw_f(&work, pixels.data(), v->width, v->height, v->width * 4);
        result = hmv_movie_frame_add(out, pixels.data(), v->width * 4, false);
    }
    const int16_t closed = hmv_movie_close(out, result == 0);
    std::filesystem::remove(sound, ignored);
    return result != 0 ? result : closed;
}
