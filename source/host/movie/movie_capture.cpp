// Live video capture: libavdevice's V4L2 input (or a movie file standing in for a camera),
// decoded and converted to 0xFFRRGGBB pictures.
#include <mutex>
#include <string>
#include <vector>

#include "host/movie/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

struct HMV_CAPTURE {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    bool file_source = false; // a movie file: loops at its end
    int32_t width = 0, height = 0;
    int32_t rate_numerator = 30, rate_denominator = 1;

    ~HMV_CAPTURE() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

namespace {

struct capture_source {
    std::string url = "/dev/video0";
    std::string format = "v4l2";
};

capture_source& default_source() {
    static capture_source source;
    return source;
}

// Converts the decoded frame into out.
void capture_convert(HMV_CAPTURE* c, std::vector<uint32_t>* out) {
    c->scaler = sws_getCachedContext(c->scaler, c->frame->width, c->frame->height, AVPixelFormat(c->frame->format),
                                     c->width, c->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!c->scaler) return;
    out->assign(size_t(c->width) * size_t(c->height), 0xFF000000u);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out->data()), nullptr, nullptr, nullptr};
    int strides[4] = {c->width * 4, 0, 0, 0};
    sws_scale(c->scaler, c->frame->data, c->frame->linesize, 0, c->frame->height, planes, strides);
    for (uint32_t& p : *out) p |= 0xFF000000u;
}

} // namespace

void hmv_capture_default_source_set(const std::string& url, const std::string& format) {
    default_source() = {url, format};
}

int16_t hmv_capture_open(HMV_CAPTURE** out) {
    *out = nullptr;
    static std::once_flag devices;
    std::call_once(devices, [] { avdevice_register_all(); });
    // A missing camera is an answer, not a message for the terminal.
    av_log_set_level(AV_LOG_QUIET);
    const capture_source source = default_source();
    const AVInputFormat* input = av_find_input_format(source.format.c_str());
    if (!input) return HMV_NO_CAPTURE_ERR;
    auto* c = new HMV_CAPTURE;
    c->file_source = source.format != "v4l2";
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&c->format, source.url.c_str(), input, &options);
    av_dict_free(&options);
    if (opened < 0) {
        delete c;
        return HMV_NO_CAPTURE_ERR;
    }
    // A camera delivers at its own pace: reads do not wait for it.
    if (!c->file_source) c->format->flags |= AVFMT_FLAG_NONBLOCK;
    const AVCodec* codec = nullptr;
    if (avformat_find_stream_info(c->format, nullptr) >= 0)
        c->stream = av_find_best_stream(c->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (c->stream < 0 || !codec || !(c->decoder = avcodec_alloc_context3(codec)) ||
        avcodec_parameters_to_context(c->decoder, c->format->streams[c->stream]->codecpar) < 0 ||
        avcodec_open2(c->decoder, codec, nullptr) < 0 || !(c->frame = av_frame_alloc()) ||
        !(c->packet = av_packet_alloc()) || c->decoder->width <= 0 || c->decoder->height <= 0) {
        delete c;
        return HMV_NO_CAPTURE_ERR;
    }
    c->width = c->decoder->width;
    c->height = c->decoder->height;
    const AVRational rate = c->format->streams[c->stream]->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        c->rate_numerator = rate.num;
        c->rate_denominator = rate.den;
    }
    *out = c;
    return 0;
}

void hmv_capture_dispose(HMV_CAPTURE* capture) { delete capture; }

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
        if (avcodec_receive_frame(c->decoder, c->frame) == 0) {
            capture_convert(c, frame);
            return true;
        }
        const int read = av_read_frame(c->format, c->packet);
        if (read == AVERROR(EAGAIN)) return false;
        if (read < 0) {
            if (!c->file_source) return false;
            // The stand-in movie loops like a camera that never stops.
            av_seek_frame(c->format, c->stream, 0, AVSEEK_FLAG_BACKWARD);
            avcodec_flush_buffers(c->decoder);
            continue;
        }
        if (c->packet->stream_index == c->stream) avcodec_send_packet(c->decoder, c->packet);
        av_packet_unref(c->packet);
    }
    return false;
}
