// Live video capture: libavdevice's V4L2 input (or a movie file standing in for a camera),
// decoded and converted to 0xFFRRGGBB pictures, and its sound channel: the sound input through
// libavdevice (PulseAudio, else ALSA), or the stand-in movie's own sound. libavdevice, with
// the fifty libraries of filters and devices behind it, is loaded at the first capture, not
// with the program: without it, no device opens.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/movie/movie.h"

extern "C" {
#include <libavdevice/version.h>
}

#include "host/code/code.h"
#include "host/movie/ffmpeg_library.h"
#include "host/movie/movie_internal.h"

struct HMV_CAPTURE {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    bool file_source = false; // a movie file: loops at its end
    HMV_CAPTURE_SETTINGS settings;
    int32_t width = 0, height = 0;
    int32_t rate_numerator = 30, rate_denominator = 1;
    // The sound channel: its own input (null: the stand-in movie's stream), decoder and the
    // sound taken in and not yet handed on.
    AVFormatContext* sound_format = nullptr;
    AVCodecContext* sound_decoder = nullptr;
    std::unique_ptr<HMV_RESAMPLER> resampler;
    int sound_stream = -1;
    std::vector<int16_t> sound;

    ~HMV_CAPTURE() {
        hmv_av().avcodec_free_context(&sound_decoder);
        hmv_av().avformat_close_input(&sound_format);
        hmv_av().sws_freeContext(scaler);
        hmv_av().av_packet_free(&packet);
        hmv_av().av_frame_free(&frame);
        hmv_av().avcodec_free_context(&decoder);
        hmv_av().avformat_close_input(&format);
    }
};

namespace {

constexpr int kCaptureChannels = 2;
// Sound kept for a caller that does not take it: two seconds, the oldest dropped first.
constexpr size_t kCaptureSoundKept = size_t(2) * HMV_SOUND_RATE * kCaptureChannels;
constexpr const char* kCameraFormat = "v4l2";

struct capture_source {
    std::string url = "/dev/video0";
    std::string format = kCameraFormat;
};

capture_source& default_source() {
    static capture_source source;
    return source;
}

void devices_register() {
    static std::once_flag devices;
    std::call_once(devices, [] {
        const std::vector<void*> found = hc_library_functions_get_f(
            {"libavdevice.so." + std::to_string(LIBAVDEVICE_VERSION_MAJOR)}, {"avdevice_register_all"}, nullptr);
        if (!found.empty()) reinterpret_cast<void (*)()>(found[0])();
    });
    // A missing camera or microphone is an answer, not a message for the terminal.
    hmv_av().av_log_set_level(AV_LOG_QUIET);
}

// Converts the decoded frame into out; false (out untouched) for a picture that is unusable.
bool capture_convert_f(HMV_CAPTURE* c, std::vector<uint32_t>* out) {
    if (!hmv_picture_usable_f(c->frame)) return false;
    c->scaler =
        hmv_av().sws_getCachedContext(c->scaler, c->frame->width, c->frame->height, AVPixelFormat(c->frame->format),
                                      c->width, c->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!c->scaler) return false;
    out->assign(size_t(c->width) * size_t(c->height), 0xFF000000u);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out->data()), nullptr, nullptr, nullptr};
    int strides[4] = {c->width * 4, 0, 0, 0};
    hmv_av().sws_scale(c->scaler, c->frame->data, c->frame->linesize, 0, c->frame->height, planes, strides);
    for (uint32_t& p : *out) p |= 0xFF000000u;
    return true;
}

AVCodecContext* capture_decoder_open(const AVStream* stream) {
    const AVCodec* codec = hmv_av().avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = codec ? hmv_av().avcodec_alloc_context3(codec) : nullptr;
    if (context && (hmv_av().avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
                    hmv_av().avcodec_open2(context, codec, nullptr) < 0))
        hmv_av().avcodec_free_context(&context);
    return context;
}

// Decodes a sound packet into the kept sound, resampled to stereo at the mixing rate.
void sound_packet_take(HMV_CAPTURE* c, const AVPacket* packet) {
    if (hmv_av().avcodec_send_packet(c->sound_decoder, packet) < 0) return; // a damaged packet is skipped
    std::vector<int16_t> converted;
    while (hmv_av().avcodec_receive_frame(c->sound_decoder, c->frame) == 0) {
        SwrContext* resampler = c->resampler->for_frame_f(c->frame);
        const int room = resampler ? hmv_av().swr_get_out_samples(resampler, c->frame->nb_samples) : 0;
        if (room > 0) {
            converted.resize(size_t(room) * kCaptureChannels);
            uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
            const int got = hmv_av().swr_convert(
                resampler, planes, room, const_cast<const uint8_t**>(c->frame->extended_data), c->frame->nb_samples);
            if (got > 0) c->sound.insert(c->sound.end(), converted.begin(), converted.begin() + got * kCaptureChannels);
        }
        hmv_av().av_frame_unref(c->frame);
    }
    if (c->sound.size() > kCaptureSoundKept)
        c->sound.erase(c->sound.begin(), c->sound.begin() + std::ptrdiff_t(c->sound.size() - kCaptureSoundKept));
}

// The decoder and resampler of the sound stream; false (nothing kept) when either fails.
bool sound_channel_make(HMV_CAPTURE* c, const AVStream* stream) {
    AVCodecContext* decoder = capture_decoder_open(stream);
    auto resampler = std::make_unique<HMV_RESAMPLER>(kCaptureChannels, AV_SAMPLE_FMT_S16, HMV_SOUND_RATE);
    if (!decoder) return false;
    c->sound_decoder = decoder;
    c->resampler = std::move(resampler);
    return true;
}

// A device context that never waits for its device: the flag must be set before it opens.
AVFormatContext* device_context_make() {
    AVFormatContext* format = hmv_av().avformat_alloc_context();
    if (format) format->flags |= AVFMT_FLAG_NONBLOCK;
    return format;
}

// The default sound input of a sound server or device layer.
AVFormatContext* sound_input_open() {
    for (const char* kind : {"pulse", "alsa"}) {
        const AVInputFormat* input = hmv_av().av_find_input_format(kind);
        AVFormatContext* format = input ? device_context_make() : nullptr;
        // A failed open frees the context.
        if (format && hmv_av().avformat_open_input(&format, "default", input, nullptr) == 0) return format;
    }
    return nullptr;
}

} // namespace

void hmv_capture_default_source_set(const std::string& url, const std::string& format) {
    default_source() = {url, format};
}

std::vector<std::string> hmv_capture_devices_get_f() {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0) found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    const std::string& own = default_source().url;
    if (std::find(found.begin(), found.end(), own) == found.end()) found.insert(found.begin(), own);
    return found;
}

int16_t hmv_capture_open(HMV_CAPTURE** out) {
    HMV_CAPTURE_SETTINGS settings;
    settings.device = default_source().url;
    return hmv_capture_open_with(settings, out);
}

int16_t hmv_capture_open_with(const HMV_CAPTURE_SETTINGS& settings, HMV_CAPTURE** out) {
    *out = nullptr;
    if (!hmv_ffmpeg_load_f()) return HMV_NO_LIBRARY_ERR;
    devices_register();
    // The default source keeps its kind; any other device is a camera.
    const capture_source& source = default_source();
    const std::string kind = settings.device == source.url ? source.format : std::string(kCameraFormat);
    const AVInputFormat* input = hmv_av().av_find_input_format(kind.c_str());
    if (!input || settings.width < 0 || settings.height < 0 || settings.rate < 0 || settings.width > HMV_SIDE_MAX ||
        settings.height > HMV_SIDE_MAX)
        return HMV_NO_CAPTURE_ERR;
    auto* c = new HMV_CAPTURE;
    c->file_source = kind != kCameraFormat;
    c->settings = settings;
    AVDictionary* options = nullptr;
    hmv_av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (!c->file_source && settings.width > 0 && settings.height > 0)
        hmv_av().av_dict_set(&options, "video_size",
                             (std::to_string(settings.width) + "x" + std::to_string(settings.height)).c_str(), 0);
    if (!c->file_source && settings.rate > 0) hmv_av().av_dict_set_int(&options, "framerate", settings.rate, 0);
    // A camera delivers at its own pace: reads do not wait for it.
    if (!c->file_source) c->format = device_context_make();
    const int opened = hmv_av().avformat_open_input(&c->format, settings.device.c_str(), input, &options);
    hmv_av().av_dict_free(&options);
    if (opened < 0) {
        delete c;
        return HMV_NO_CAPTURE_ERR;
    }
    if (hmv_av().avformat_find_stream_info(c->format, nullptr) >= 0)
        c->stream = hmv_av().av_find_best_stream(c->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (c->stream < 0 || !(c->decoder = capture_decoder_open(c->format->streams[c->stream])) ||
        !(c->frame = hmv_av().av_frame_alloc()) || !(c->packet = hmv_av().av_packet_alloc()) ||
        c->decoder->width <= 0 || c->decoder->height <= 0) {
        delete c;
        return HMV_NO_CAPTURE_ERR;
    }
    // The size asked for (a stand-in movie is scaled to it), else the source's own.
    const bool sized = settings.width > 0 && settings.height > 0;
    c->width = sized ? settings.width : c->decoder->width;
    c->height = sized ? settings.height : c->decoder->height;
    const AVRational rate = c->format->streams[c->stream]->avg_frame_rate;
    if (settings.rate > 0) {
        c->rate_numerator = settings.rate;
    } else if (rate.num > 0 && rate.den > 0) {
        c->rate_numerator = rate.num;
        c->rate_denominator = rate.den;
    }
    *out = c;
    return 0;
}

void hmv_capture_dispose(HMV_CAPTURE* capture) { delete capture; }

void hmv_capture_settings_get(const HMV_CAPTURE* capture, HMV_CAPTURE_SETTINGS* out) {
    *out = capture ? capture->settings : HMV_CAPTURE_SETTINGS{default_source().url, 0, 0, 0};
}

void hmv_capture_size_get(const HMV_CAPTURE* capture, int32_t* width, int32_t* height) {
    *width = capture ? capture->width : 0;
    *height = capture ? capture->height : 0;
}

void hmv_capture_rate_get(const HMV_CAPTURE* capture, int32_t* numerator, int32_t* denominator) {
    *numerator = capture ? capture->rate_numerator : 30;
    *denominator = capture ? capture->rate_denominator : 1;
}

bool hmv_capture_frame_take_f(HMV_CAPTURE* c, std::vector<uint32_t>* frame) {
    if (!c || !frame) return false;
    // A handful of packets at most: a turn of the event loop never waits long here.
    for (int tries = 0; tries < 16; ++tries) {
        // A damaged picture is passed over: the next one is taken.
        if (hmv_av().avcodec_receive_frame(c->decoder, c->frame) == 0 && capture_convert_f(c, frame)) return true;
        const int read = hmv_av().av_read_frame(c->format, c->packet);
        if (read == AVERROR(EAGAIN)) return false;
        if (read < 0) {
            if (!c->file_source) return false;
            // The stand-in movie loops like a camera that never stops.
            hmv_av().av_seek_frame(c->format, c->stream, 0, AVSEEK_FLAG_BACKWARD);
            hmv_av().avcodec_flush_buffers(c->decoder);
            if (c->sound_decoder && !c->sound_format) hmv_av().avcodec_flush_buffers(c->sound_decoder);
            continue;
        }
        if (c->packet->stream_index == c->stream)
            hmv_av().avcodec_send_packet(c->decoder, c->packet);
        else if (c->sound_decoder && !c->sound_format && c->packet->stream_index == c->sound_stream)
            sound_packet_take(c, c->packet); // the stand-in's sound arrives with its pictures
        hmv_av().av_packet_unref(c->packet);
    }
    return false;
}

int16_t hmv_capture_sound_open(HMV_CAPTURE* c) {
    if (!c) return HMV_NO_SOUND_INPUT_ERR;
    if (c->sound_decoder) return 0;
    devices_register();
    if (c->file_source) {
        const int index = hmv_av().av_find_best_stream(c->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index < 0 || !sound_channel_make(c, c->format->streams[index])) return HMV_NO_SOUND_INPUT_ERR;
        c->sound_stream = index;
        return 0;
    }
    AVFormatContext* input = sound_input_open();
    if (!input) return HMV_NO_SOUND_INPUT_ERR;
    const int index = hmv_av().avformat_find_stream_info(input, nullptr) >= 0
                          ? hmv_av().av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                          : -1;
    if (index < 0 || !sound_channel_make(c, input->streams[index])) {
        hmv_av().avformat_close_input(&input);
        return HMV_NO_SOUND_INPUT_ERR;
    }
    c->sound_format = input;
    c->sound_stream = index;
    return 0;
}

bool hmv_capture_sound_present_f(const HMV_CAPTURE* capture) { return capture && capture->sound_decoder; }

void hmv_capture_sound_take(HMV_CAPTURE* c, std::vector<int16_t>* out) {
    if (!c || !c->sound_decoder || !out) return;
    // A sound input gives what it has; nothing waits for more.
    for (int tries = 0; c->sound_format && tries < 16; ++tries) {
        if (hmv_av().av_read_frame(c->sound_format, c->packet) < 0) break;
        if (c->packet->stream_index == c->sound_stream) sound_packet_take(c, c->packet);
        hmv_av().av_packet_unref(c->packet);
    }
    out->insert(out->end(), c->sound.begin(), c->sound.end());
    c->sound.clear();
}
