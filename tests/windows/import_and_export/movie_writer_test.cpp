/*
 * Tests the movie export layer, from its stored settings and settings dialog to the files it
 * writes. The fixture keeps one directory holding one export options record, and the settings
 * getters and the recorder both work from that directory. A recorder is initialized with a target
 * file and the directory, then opened, fed frames and closed. Finished movies are read back with
 * FFmpeg, so streams, durations and pixels are checked on the file itself. Failures must set the
 * global error state and leave the target path as it was.
 */
#include "import_and_export/movie_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "dance/dance_timer.h"
#include "import_and_export/movie_export_options.h"
#include "windows_layer_fixture.h"
#include "platform/dialog_script.h"
#include "platform/graphics_manager.h"
#include "platform/off_screen.h"
#include "timers/timer_quicktime_movie.h"

namespace {

// Frame rates in the compression record are compared in 16.16 fixed point, so 30 a second is 30 *
// 65536 = 1966080.
constexpr int32_t kFixedOne = 0x10000;

// Each test starts with a directory holding just the export options element, set to 15 a second,
// one in-between and 64 by 48 pixels. A test that needs other values changes them through the
// setters before calling the code that reads them.
class MovieWriter : public WindowsLayerTest {
protected:
    void SetUp() override {
        WindowsLayerTest::SetUp();
        directory_ = dt_data_directory_create_f(fourcc("EFDI"));
        ASSERT_TRUE(directory_);
        // The 298 option bytes follow the element's first 84 bytes. The float at option offset 294
        // ends exactly at 298, so the element has no room for anything beyond it.
        options_ = dt_data_element_add_without_template_f(directory_, -1, QM_DATA_KIND_EXPORT_FILE_OPTIONS, 84 + 298, 0,
                                                          DT_ELEMENT_KIND_GENERIC);
        ASSERT_TRUE(options_);
        rate_set(15.0f, 1);
        size_set(64, 48);
    }
    void TearDown() override {
        dt_data_dispose(directory_);
        WindowsLayerTest::TearDown();
    }
    // Offsets count from the start of the options, after the 84 leading bytes. memcpy copes with
    // any alignment, and the handle is dereferenced anew on each write, so no pointer into the
    // element is kept between calls. T decides how many bytes are written, so it must match the
    // stored field.
    template <typename T>
    void field_set(int32_t offset, T value) {
        std::memcpy(reinterpret_cast<char*>(*options_) + 84 + offset, &value, sizeof value);
    }
    void rate_set(float per_second, int16_t inbetweens) {
        field_set<float>(294, per_second);
        field_set<int16_t>(30, inbetweens);
    }
    void size_set(int16_t width, int16_t height) {
        field_set<int16_t>(8, width);
        field_set<int16_t>(6, height);
    }
    // Gives a repeatable picture of 64 * 48 pixels that differs from one n to the next. The top
    // byte is masked to zero: frame(0) has 0x00000000 and 0x003779B1 as its first two pixels, and
    // frame(3) begins with 3 * 977 = 0x00000B73.
    static std::vector<uint32_t> frame(int n) {
        std::vector<uint32_t> p(64 * 48);
        for (size_t i = 0; i < p.size(); ++i) p[i] = uint32_t(i * 2654435761u + n * 977u) & 0x00FFFFFFu;
        return p;
    }

    DT_DATA_HNDL directory_;
    DT_DATA_HNDL options_;
};

TEST_F(MovieWriter, NewSettingsTakeTheDefaultsAndTheExportRate) {
    QM_COMPRESSION_PARAMS_HNDL params = qm_compression_params_get_f(directory_);
    ASSERT_TRUE(params);
    // A copy, so the checks below see the record as first made, whatever later getter calls do to
    // it. The unary plus hands EXPECT_EQ a temporary instead of a reference to the field.
    const QM_COMPRESSION_PARAMS_TYPE_STRUCT p = **params;
    EXPECT_EQ(+p.settings.flags, 1);
    EXPECT_EQ(+p.settings.codec_type, fourcc("rle "));
    EXPECT_EQ(+p.settings.codec, 0);
    EXPECT_EQ(+p.settings.spatial_quality, 512);
    EXPECT_EQ(+p.settings.temporal_quality, 0);
    EXPECT_EQ(+p.settings.depth, gm_screen_depth_get_f());
    EXPECT_EQ(+p.settings.frame_rate, 30 * kFixedOne) << "15 a second with one in-between";
    EXPECT_EQ(+p.settings.key_frame_rate, 0);
    EXPECT_EQ(+p.frame_rate_base, 0);
    EXPECT_EQ(qm_compression_params_get_f(directory_), params) << "never a second record";
    // With no in-betweens the rate is taken as it is: 12.5 * 65536 = 819200. The getter is called
    // again because it is what brings the record up to date with the options.
    rate_set(12.5f, 0);
    EXPECT_EQ(+(*qm_compression_params_get_f(directory_))->settings.frame_rate, 25 * kFixedOne / 2);

    QM_MOVIE_OPTIONS_HNDL movie = qm_quicktime_movie_options_get_f(directory_);
    ASSERT_TRUE(movie);
    EXPECT_EQ(+(*movie)->flatten, 0);
    EXPECT_EQ(+(*movie)->copy_soundtrack, 1);
    EXPECT_EQ(qm_quicktime_movie_options_get_f(directory_), movie);
    // The export options, the compression record and the movie options make three, so the repeated
    // getter calls added nothing.
    EXPECT_EQ(dt_data_element_count_get_f(directory_), 3);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(MovieWriter, ARateSetInTheDialogHoldsUntilTheExportRateChanges) {
    ASSERT_TRUE(qm_compression_params_get_f(directory_));
    escape_key(); // cancelled: nothing changes
    ASSERT_TRUE(qm_compression_dialog_do_f(directory_, nullptr));
    EXPECT_EQ(+(*qm_compression_params_get_f(directory_))->settings.frame_rate, 30 * kFixedOne);
    EXPECT_EQ(+(*qm_compression_params_get_f(directory_))->frame_rate_base, 0);

    type("10"); // the rate field has the focus, selected
    return_key();
    ASSERT_TRUE(qm_compression_dialog_do_f(directory_, nullptr));
    EXPECT_EQ(+(*qm_compression_params_get_f(directory_))->settings.frame_rate, 10 * kFixedOne);
    // The base remembers the export rate in force when the user chose 10. While the export rate
    // still works out at 30, the getter leaves the chosen 10 alone; a base of 0 means that no rate
    // was chosen.
    EXPECT_EQ(+(*qm_compression_params_get_f(directory_))->frame_rate_base, 30 * kFixedOne);
    EXPECT_EQ(+(*qm_compression_params_get_f(directory_))->settings.frame_rate, 10 * kFixedOne)
        << "a later export at 30";

    return_key(); // OK with the rate as shown: the base stays
    ASSERT_TRUE(qm_compression_dialog_do_f(directory_, nullptr));
    EXPECT_EQ(+(*qm_compression_params_get_f(directory_))->frame_rate_base, 30 * kFixedOne);

    // 12 a second with one in-between gives 12 * 2 = 24, which no longer matches the base of 30,
    // so the chosen 10 gives way to the export rate.
    rate_set(12.0f, 1);
    EXPECT_EQ(+(*qm_compression_params_get_f(directory_))->settings.frame_rate, 24 * kFixedOne);
    EXPECT_FALSE(em_error_occurred_f());
}

// The movie's streams: codec, time base and packet durations of each.
struct Stream {
    AVMediaType kind;
    AVRational time_base;
    std::vector<int64_t> durations;
};
// Opens the file afresh and gathers packet durations per stream, in units of that stream's time
// base. A file that cannot be opened gives an empty vector, so callers must check the size before
// indexing.
std::vector<Stream> streams_read(const std::string& path) {
    std::vector<Stream> out;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return out;
    avformat_find_stream_info(in, nullptr);
    for (unsigned i = 0; i < in->nb_streams; ++i)
        out.push_back({in->streams[i]->codecpar->codec_type, in->streams[i]->time_base, {}});
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        out[size_t(packet->stream_index)].durations.push_back(packet->duration);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&in);
    return out;
}

TEST_F(MovieWriter, TheRecorderWritesEachFrameAndTheDancesSoundtrack) {
    int32_t dance = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    // A second of silence as the dance's movie-clock file.
    {
        std::ofstream wav(root_ + "/sound.wav", std::ios::binary);
        // The sizes must agree: 0x5624 in the RIFF chunk is the 0x5600 data bytes plus 36 bytes of
        // header. The literal is split before "data" because the d and a would otherwise be read
        // as further hex digits of \x00.
        const char header[] =
            "RIFF\x24\x56\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00"
            "\x02\x00\x10\x00"
            "data\x00\x56\x00\x00";
        // The header contains zero bytes, so its length comes from sizeof, less the terminating
        // null.
        wav.write(header, sizeof header - 1);
        wav << std::string(0x5600, '\0');
    }
    const FM_FILE_IDENTIFIER_TYPE sound = file("sound.wav");
    DT_DATA_HNDL clock = tqm_timer_quicktime_movie_param_hndl_create_f();
    ASSERT_TRUE(tqm_timer_quicktime_movie_file_path_set_f(clock, &sound));
    // This links the sound to the movie: the clock names the file, the dance holds the clock, and
    // the recorder is given the dance before open().
    ASSERT_FALSE(dnt_dance_timer_kind_param_hndl_set_e(dance, clock));

    FM_FILE_IDENTIFIER_TYPE target = file("walk.mov");
    auto* recorder = new qm_quicktime_movie_class();
    ASSERT_FALSE(recorder->initialize(&target, directory_));
    EXPECT_EQ(recorder->target_file_get_f()->file_kind, QM_FILE_KIND_MOVIE);
    recorder->document_set(dance);
    EXPECT_EQ(recorder->width_get_f(), 64);
    EXPECT_EQ(recorder->height_get_f(), 48);
    ASSERT_FALSE(recorder->open());
    for (int n = 0; n < 5; ++n) {
        const auto pixels = frame(n);
        ASSERT_EQ(recorder->pixels_frame_record_f(pixels.data(), 64, 48, 64 * 4), 0);
    }
    recorder->dispose(); // closes the movie
    EXPECT_FALSE(em_error_occurred_f());
    const auto streams = streams_read(root_ + "/walk.mov");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].kind, AVMEDIA_TYPE_VIDEO);
    // av_cmp_q compares values, so an equal ratio written with other terms also passes. 15 a
    // second with one in-between makes 30 frames a second, hence five packets of one tick each.
    EXPECT_EQ(av_cmp_q(streams[0].time_base, AVRational{1, 30}), 0);
    EXPECT_EQ(streams[0].durations, std::vector<int64_t>(5, 1));
    EXPECT_EQ(streams[1].kind, AVMEDIA_TYPE_AUDIO);
}

// The first video frame of the movie as 0xAARRGGBB pixels.
std::vector<uint32_t> first_frame_decode(const std::string& path) {
    std::vector<uint32_t> pixels;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return pixels;
    avformat_find_stream_info(in, nullptr);
    const AVCodecParameters* par = in->streams[0]->codecpar;
    AVCodecContext* dec = avcodec_alloc_context3(avcodec_find_decoder(par->codec_id));
    avcodec_parameters_to_context(dec, par);
    avcodec_open2(dec, dec->codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (pixels.empty() && av_read_frame(in, packet) >= 0) {
        if (avcodec_send_packet(dec, packet) == 0 && avcodec_receive_frame(dec, frame) == 0) {
            pixels.resize(size_t(frame->width) * size_t(frame->height));
            // Source and target sizes are equal, so this converts only the pixel format. RGB32 is
            // FFmpeg's native-endian 0xAARRGGBB, which lets the result be compared directly with
            // uint32_t values.
            SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                             frame->height, AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(pixels.data())};
            const int strides[1] = {frame->width * 4};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(sws);
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
    avformat_close_input(&in);
    return pixels;
}

TEST_F(MovieWriter, TheStagesDrawingBufferIsRecordedAsItIs) {
    // The vertical extent comes before the horizontal one: 48 rows of 64 pixels.
    const gm_2d_rect_type bounds{0, 0, 48, 64};
    os_off_screen_hndl buffer = os_off_screen_allocate(&bounds);
    ASSERT_TRUE(buffer);
    const hg_pixmap* map = (*buffer)->pixel_map;
    const std::vector<uint32_t> drawn = frame(3);
    // Rows are copied one by one because the buffer's stride may exceed 64 * 4 bytes. The stride
    // is the low 14 bits of row_bytes; the two high bits are masked off.
    for (int y = 0; y < 48; ++y)
        std::memcpy(map->base_address + size_t(y) * size_t(map->row_bytes & 0x3FFF), drawn.data() + size_t(y) * 64,
                    64 * 4);
    FM_FILE_IDENTIFIER_TYPE target = file("stage.mov");
    qm_quicktime_movie_class recorder;
    ASSERT_FALSE(recorder.initialize(&target, directory_));
    ASSERT_FALSE(recorder.open());
    EXPECT_EQ(recorder.record_frame(&bounds, {}, {}, {}, buffer, true), 0);
    EXPECT_EQ(recorder.close(), 0);
    os_off_screen_deallocate(buffer);
    std::vector<uint32_t> expected = drawn;
    for (uint32_t& p : expected) p |= 0xFF000000u; // frames are opaque
    // An exact match needs a lossless path from buffer to file, which the default "rle " codec
    // type gives here.
    EXPECT_EQ(first_frame_decode(root_ + "/stage.mov"), expected);
}

TEST_F(MovieWriter, AFailedFrameStopsThePlaybackAndKeepsTheOlderFile) {
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the recorder opens.
    std::ofstream(root_ + "/keep.mov") << "older";
    FM_FILE_IDENTIFIER_TYPE target = file("keep.mov");
    qm_quicktime_movie_class recorder;
    ASSERT_FALSE(recorder.initialize(&target, directory_));
    ASSERT_FALSE(recorder.open());
    const auto pixels = frame(0);
    EXPECT_EQ(recorder.pixels_frame_record_f(pixels.data(), 64, 48, 64 * 4), 0);
    // The first frame succeeded, so this shows that one bad frame is enough to give up a movie
    // already begun.
    EXPECT_EQ(recorder.pixels_frame_record_f(pixels.data(), 32, 48, 64 * 4), 3) << "smaller than the movie";
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(recorder.record_frame(nullptr, {}, {}, {}, {}, false), 3) << "no drawing buffer";
    EXPECT_TRUE(recorder.pixmap_frame_record_f(nullptr, nullptr));
    // The error stays set until it is reset. close() still returns 0 after the failure, but it
    // drops the part file instead of putting it in place of the older movie.
    em_error_reset();
    EXPECT_EQ(recorder.close(), 0);
    std::string text;
    std::getline(std::ifstream(root_ + "/keep.mov"), text);
    EXPECT_EQ(text, "older");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/keep.mov.zv-part"));
}

// A movie that cannot be made where it was asked for (here a folder stands where its part file
// would be written) is reported naming the file, as a frame that cannot be written is.
TEST_F(MovieWriter, AMovieThatCannotBeMadeNamesItsFile) {
    // The inner folder keeps the outer one from being empty, so a plain remove of the part path
    // fails as well.
    std::filesystem::create_directories(root_ + "/walk.mov.zv-part/inside");
    FM_FILE_IDENTIFIER_TYPE target = file("walk.mov");
    qm_quicktime_movie_class recorder;
    ASSERT_FALSE(recorder.initialize(&target, directory_));
    EXPECT_TRUE(recorder.open());
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(em_error_action_number, 1) << "It happened while saving";
    EXPECT_STREQ(em_error_action_object_str, "walk.mov");
    em_error_reset();
    EXPECT_FALSE(std::filesystem::exists(root_ + "/walk.mov"));
}

TEST_F(MovieWriter, TheMovieFilterAnswersAndKeepsItsCheckBoxes) {
    const intptr_t globals = intptr_t(directory_.number());
    EXPECT_EQ(mof_movie_output_filter_f(5, globals, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(mof_movie_output_filter_f(7, globals, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(mof_movie_output_filter_f(6, globals, 0, 0, 0, 0, 0, 0, 0), 5);
    // Items are numbered from the base passed as the third argument, here 1, plus the item's own
    // index.
    const int16_t flatten = 1 + MOF_ITEM_FLATTEN, sound = 1 + MOF_ITEM_SOUNDTRACK;
    EXPECT_EQ(mof_movie_dialog_item_hit_f(directory_, nullptr, 1, &flatten), 0);
    EXPECT_EQ(mof_movie_dialog_item_hit_f(directory_, nullptr, 1, &sound), 0);
    // Each hit flips its box from the default: flatten goes from 0 to 1 and copy_soundtrack from 1
    // to 0.
    EXPECT_EQ(+(*qm_quicktime_movie_options_get_f(directory_))->flatten, 1);
    EXPECT_EQ(+(*qm_quicktime_movie_options_get_f(directory_))->copy_soundtrack, 0);
    EXPECT_EQ(mof_movie_dialog_initialize_f(directory_, nullptr, 1), 1);
    // TearDown disposes only of directory_, so this second directory has to be disposed of here.
    DT_DATA_HNDL bare = dt_data_directory_create_f(fourcc("EFDI"));
    EXPECT_EQ(mof_movie_dialog_initialize_f(bare, nullptr, 1), 0) << "no export options";
    dt_data_dispose(bare);
}

} // namespace
