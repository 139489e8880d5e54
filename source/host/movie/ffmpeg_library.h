// The FFmpeg functions the movie layer calls, taken from FFmpeg's libraries at the first movie
// read or written, sound decoded or camera opened, not with the program: those libraries and
// the eighty they pull in would otherwise be loaded and linked at every start. Every call goes
// through the one table here.
#pragma once

#include "host/code/code.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every function of the table, each named once: the table's members and the names looked up.
// clang-format off
#define HMV_FFMPEG_FUNCTIONS(F)                                                                                        \
    F(av_audio_fifo_alloc) F(av_audio_fifo_free) F(av_audio_fifo_read) F(av_audio_fifo_size) F(av_audio_fifo_write)   \
    F(av_channel_layout_copy) F(av_channel_layout_default) F(av_channel_layout_from_mask) F(av_channel_layout_uninit) \
    F(av_dict_free) F(av_dict_set) F(av_dict_set_int) F(av_find_best_stream) F(av_find_input_format)                   \
    F(av_frame_alloc) F(av_frame_free) F(av_frame_get_buffer) F(av_frame_make_writable) F(av_frame_move_ref)           \
    F(av_frame_unref) F(av_freep) F(av_guess_format) F(av_guess_frame_rate) F(av_image_check_size)                     \
    F(av_log_set_level) F(av_new_packet) F(av_opt_set) F(av_opt_set_int) F(av_packet_alloc) F(av_packet_free)          \
    F(av_packet_rescale_ts) F(av_packet_unref) F(av_pix_fmt_desc_get) F(av_read_frame) F(av_reduce) F(av_rescale_q)    \
    F(av_rescale_q_rnd) F(av_sample_fmt_is_planar) F(av_samples_alloc_array_and_samples)                              \
    F(av_samples_get_buffer_size) F(av_seek_frame) F(av_write_frame) F(av_write_trailer) F(avcodec_alloc_context3)     \
    F(avcodec_find_decoder) F(avcodec_find_encoder) F(avcodec_find_encoder_by_name) F(avcodec_flush_buffers)           \
    F(avcodec_free_context) F(avcodec_open2) F(avcodec_parameters_copy) F(avcodec_parameters_from_context)             \
    F(avcodec_parameters_to_context) F(avcodec_receive_frame) F(avcodec_receive_packet) F(avcodec_send_frame)          \
    F(avcodec_send_packet) F(avformat_alloc_context) F(avformat_alloc_output_context2) F(avformat_close_input)         \
    F(avformat_find_stream_info) F(avformat_free_context) F(avformat_new_stream) F(avformat_open_input)                \
    F(avformat_write_header) F(avio_closep) F(avio_open) F(swr_alloc_set_opts2) F(swr_convert) F(swr_free)             \
    F(swr_get_out_samples) F(swr_init) F(sws_freeContext) F(sws_getCachedContext) F(sws_getContext) F(sws_scale)
// clang-format on

struct HMV_FFMPEG {
    HMV_FFMPEG_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// Loads FFmpeg's libraries at the first call; false, for the rest of the process, when one
// of them (or a function of the table) is missing: movies are then off here.
bool hmv_ffmpeg_load_f();
// The table; called only after hmv_ffmpeg_load_f() answered true, which every movie, medium
// and capture is made after.
const HMV_FFMPEG& hmv_av();
