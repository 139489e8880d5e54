// Decoded frames checked before they are used: a damaged file can give a picture without a
// size or planes, or sound whose channels, sample format or rate change from one frame to the
// next, and the scaler and the resampler must see neither.
#include <algorithm>

#include "host/movie/ffmpeg_library.h"

#include "host/movie/movie_internal.h"

namespace {

// Whether the frame holds sound the resampler can read: samples, channels, a rate, a known
// sample format, and a plane of the right size for each channel (one for interleaved sound).
bool sound_usable(const AVFrame* f) {
    if (f->nb_samples <= 0 || f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0 || f->format < 0 ||
        f->format >= AV_SAMPLE_FMT_NB || !f->extended_data)
        return false;
    const auto format = AVSampleFormat(f->format);
    const bool planar = hmv_av().av_sample_fmt_is_planar(format);
    const int planes = planar ? f->ch_layout.nb_channels : 1;
    const int plane_bytes =
        hmv_av().av_samples_get_buffer_size(nullptr, planar ? 1 : f->ch_layout.nb_channels, f->nb_samples, format, 1);
    if (plane_bytes <= 0 || f->linesize[0] < plane_bytes) return false;
    for (int i = 0; i < planes; ++i)
        if (!f->extended_data[i]) return false;
    return true;
}

// The frame's channel mask, 0 for a layout given by count alone.
uint64_t mask_of(const AVChannelLayout& layout) { return layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0; }

} // namespace

bool hmv_picture_usable_f(const AVFrame* f) {
    return f && f->width > 0 && f->height > 0 && f->format >= 0 &&
           hmv_av().av_pix_fmt_desc_get(AVPixelFormat(f->format)) != nullptr &&
           hmv_av().av_image_check_size(unsigned(f->width), unsigned(f->height), 0, nullptr) >= 0 && f->data[0] &&
           f->linesize[0] != 0;
}

HMV_RESAMPLER::HMV_RESAMPLER(int channels, int sample_format, int rate)
    : out_channels_(std::clamp(channels, 1, 2)), out_format_(sample_format), out_rate_(rate) {}

HMV_RESAMPLER::~HMV_RESAMPLER() { hmv_av().swr_free(&context_); }

void HMV_RESAMPLER::reset() {
    hmv_av().swr_free(&context_);
    in_channels_ = 0;
}

SwrContext* HMV_RESAMPLER::for_frame_f(const AVFrame* frame) {
    if (!frame || !sound_usable(frame)) return nullptr;
    const int channels = frame->ch_layout.nb_channels;
    const uint64_t mask = mask_of(frame->ch_layout);
    if (context_ && channels == in_channels_ && mask == in_mask_ && frame->format == in_format_ &&
        frame->sample_rate == in_rate_)
        return context_;
    reset();
    AVChannelLayout in{}, out{};
    if (mask != 0)
        hmv_av().av_channel_layout_from_mask(&in, mask);
    else
        hmv_av().av_channel_layout_default(&in, channels);
    hmv_av().av_channel_layout_default(&out, out_channels_);
    // A mask naming other channels than the frame holds planes for is refused.
    const bool fits = in.nb_channels == channels;
    const int made = fits ? hmv_av().swr_alloc_set_opts2(&context_, &out, AVSampleFormat(out_format_), out_rate_, &in,
                                                         AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr)
                          : -1;
    hmv_av().av_channel_layout_uninit(&in);
    hmv_av().av_channel_layout_uninit(&out);
    if (made < 0 || hmv_av().swr_init(context_) < 0) {
        hmv_av().swr_free(&context_);
        return nullptr;
    }
    in_channels_ = channels;
    in_mask_ = mask;
    in_format_ = frame->format;
    in_rate_ = frame->sample_rate;
    return context_;
}
