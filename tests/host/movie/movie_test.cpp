/*
 * Movies are written through the recording functions and read back with FFmpeg's libraries
 * directly, so the writer is not judged by a reader of its own. On the usual path settings() turns
 * a 16.16 rate into movie settings, the fixture's movie_write feeds in computed pictures and
 * perhaps a sound file, and movie_read then gives the streams and packet durations while
 * frames_decode gives the pixels. A picture depends only on its size, number and alpha flag, so a
 * test computes the expected one again instead of keeping it. Checks that need the ffmpeg or
 * ffprobe command are passed over where it is absent.
 */
#include "host/movie/movie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

namespace fs = std::filesystem;

// Packs four characters with the first in the highest byte: type("rle ") is 0x726C6520. The array
// of five is the four characters and the closing zero, so a literal of another length does not
// compile. The step through uint8_t keeps a character above 127 from spreading its sign into the
// other bytes.
constexpr uint32_t type(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

// What a written movie holds, read back through libavformat.
struct StreamRead {
    AVMediaType kind = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    uint32_t tag = 0;
    // Seconds in one unit of the durations below.
    AVRational time_base{0, 1};
    AVRational frame_rate{0, 1};
    // One entry for each packet read, in file order, so the size is also the number of packets.
    std::vector<int64_t> durations;
    int64_t audio_samples = 0; // of PCM audio
};

// Gives one entry a stream, in the file's order, so that a packet's stream_index finds its entry.
// A file that cannot be opened gives an empty list, which is why tests check the size before they
// look at an entry.
std::vector<StreamRead> movie_read(const std::string& path) {
    std::vector<StreamRead> streams;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return streams;
    // Reads ahead to fill in what the header leaves out, such as the average frame rate; the
    // packets read here are still handed out by av_read_frame.
    avformat_find_stream_info(in, nullptr);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* s = in->streams[i];
        StreamRead r;
        r.kind = s->codecpar->codec_type;
        r.codec = s->codecpar->codec_id;
        const uint32_t t = s->codecpar->codec_tag; // stored little-endian first character first
        // Turned round into the order type() uses: "rle " is stored as 0x20656C72 and becomes
        // 0x726C6520.
        r.tag = (t & 0xFF) << 24 | (t >> 8 & 0xFF) << 16 | (t >> 16 & 0xFF) << 8 | t >> 24;
        r.time_base = s->time_base;
        r.frame_rate = s->avg_frame_rate;
        streams.push_back(r);
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(in, packet) >= 0) {
        StreamRead& r = streams[size_t(packet->stream_index)];
        r.durations.push_back(packet->duration);
        // Bytes divided by two a channel give the samples of one channel, which holds for 16-bit
        // PCM only: 2048 bytes of mono are 1024 samples. For compressed sound the figure has no
        // meaning.
        if (r.kind == AVMEDIA_TYPE_AUDIO)
            r.audio_samples += packet->size / (in->streams[packet->stream_index]->codecpar->ch_layout.nb_channels * 2);
        // The same packet is filled again by the next read, so its data is released first.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&in);
    return streams;
}

// Decodes every video frame into 0xAARRGGBB pixels.
std::vector<std::vector<uint32_t>> frames_decode(const std::string& path) {
    std::vector<std::vector<uint32_t>> frames;
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return frames;
    avformat_find_stream_info(in, nullptr);
    // Packets of other streams are passed over below; the movie must have a video stream, as the
    // result is used as an index at once.
    const int index = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodecParameters* par = in->streams[index]->codecpar;
    AVCodecContext* dec = avcodec_alloc_context3(avcodec_find_decoder(par->codec_id));
    avcodec_parameters_to_context(dec, par);
    avcodec_open2(dec, dec->codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // A packet may give no frame or several, so frames are taken until the decoder has none ready.
    // It runs after each packet and once more after the decoder is drained.
    auto take = [&] {
        while (avcodec_receive_frame(dec, frame) == 0) {
            std::vector<uint32_t> pixels(size_t(frame->width) * size_t(frame->height));
            // The size stays the same and only the pixel format changes. AV_PIX_FMT_RGB32 follows
            // the host's byte order, so each uint32_t reads as 0xAARRGGBB.
            SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                             frame->height, AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(pixels.data())};
            const int strides[1] = {frame->width * 4};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(sws);
            frames.push_back(std::move(pixels));
        }
    };
    while (av_read_frame(in, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(dec, packet);
            take();
        }
        av_packet_unref(packet);
    }
    // A null packet starts draining: frames the decoder still holds back come out now, and without
    // it a codec with delayed output could seem to have lost its last pictures.
    avcodec_send_packet(dec, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
    avformat_close_input(&in);
    return frames;
}

class HostMovie : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = test_temporary_folder_make("zv-movie");
        // An empty name means that no folder was made; a fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const char* name) const { return (fs::path(folder_) / name).string(); }

    // Frame n of a w x h picture: every pixel differs from its neighbours and from frame n - 1,
    // with runs a run-length coder must keep apart.
    static std::vector<uint32_t> frame_pixels(int32_t w, int32_t h, int n, bool alpha) {
        std::vector<uint32_t> p(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Alpha runs from 40 to 239, so neither a cleared nor an opaque alpha can pass for
                // the right one.
                const uint32_t a = alpha ? uint32_t(40 + (x * 7 + n * 3) % 200) : 0xFF;
                const uint32_t r = uint32_t((x / 3 + n * 17) & 0xFF), g = uint32_t((y * 5 + n) & 0xFF),
                               b = uint32_t((x ^ y) & 0xFF);
                // For x = 4, y = 1 in frame 2 with alpha the parts are 74, 35, 7 and 5, which make
                // 0x4A230705.
                p[size_t(y) * size_t(w) + size_t(x)] = a << 24 | r << 16 | g << 8 | b;
            }
        return p;
    }

    // Takes a movie through its whole life in order: create, sound, frames, close. A refusal to
    // create is returned for the caller to judge; a failure in between is reported here, and the
    // result of the close comes back. The frames carry alpha whatever the settings say, so a test
    // must allow for a format that drops it.
    int16_t movie_write(const std::string& at, const HMV_MOVIE_SETTINGS& s, int frames, const char* sound = nullptr) {
        HMV_MOVIE* movie = nullptr;
        if (const int16_t r = hmv_movie_create(at, s, &movie)) return r;
        if (sound) {
            EXPECT_EQ(hmv_movie_sound_add(movie, sound), 0);
        }
        for (int n = 0; n < frames; ++n) {
            const auto pixels = frame_pixels(s.width, s.height, n, true);
            EXPECT_EQ(hmv_movie_frame_add(movie, pixels.data(), s.width * 4, true), 0);
        }
        EXPECT_EQ(hmv_movie_frame_count_get_f(movie), frames);
        return hmv_movie_close(movie, true);
    }

    std::string folder_;
};

// The rate is in 16.16 fixed point: 30 << 16 is 30 a second, and (25 << 16) / 2 is 819200, or
// 12.5, which becomes the fraction 25/2. Fields not set here keep the defaults of the structure.
HMV_MOVIE_SETTINGS settings(uint32_t codec, int32_t rate_16_16, int32_t w = 64, int32_t h = 48) {
    HMV_MOVIE_SETTINGS s;
    s.codec_type = codec;
    s.width = w;
    s.height = h;
    hmv_rate_fraction_get(rate_16_16, &s.rate_numerator, &s.rate_denominator);
    return s;
}

TEST_F(HostMovie, TheTimeBaseIsOneFrameAndEverySampleLastsOneFrame) {
    // 15 frames a second with one in-between is 30; 12.5 keeps its half (the file's clock counts
    // 25 a second, two units a frame: 2/25 of a second).
    const struct {
        int32_t rate;
        int num, den;
        AVRational time_base;
        int64_t duration;
    } cases[] = {{30 << 16, 30, 1, {1, 30}, 1}, {(25 << 16) / 2, 25, 2, {1, 25}, 2}, {1 << 16, 1, 1, {1, 1}, 1}};
    for (const auto& c : cases) {
        const HMV_MOVIE_SETTINGS s = settings(type("rle "), c.rate);
        EXPECT_EQ(s.rate_numerator, c.num);
        EXPECT_EQ(s.rate_denominator, c.den);
        ASSERT_EQ(movie_write(path("rate.mov"), s, 7), 0);
        const auto streams = movie_read(path("rate.mov"));
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].tag, type("rle "));
        // av_cmp_q compares values, so the same fraction written in other terms would still be
        // equal.
        EXPECT_EQ(av_cmp_q(streams[0].time_base, c.time_base), 0) << c.num << "/" << c.den;
        EXPECT_EQ(av_cmp_q(streams[0].frame_rate, AVRational{c.num, c.den}), 0) << c.num << "/" << c.den;
        // Comparing the whole list catches a missing packet too, and a last frame whose duration
        // was not set, there being no next frame to measure it by.
        EXPECT_EQ(streams[0].durations, std::vector<int64_t>(7, c.duration)) << c.num << "/" << c.den;
    }
    // The same as ffprobe reads it, where the command is present.
    if (std::system("command -v ffprobe >/dev/null 2>&1") == 0) {
        ASSERT_EQ(movie_write(path("probe.mov"), settings(type("rle "), 30 << 16), 3), 0);
        const std::string out = path("probe.txt");
        ASSERT_EQ(std::system(
                      ("ffprobe -v error -select_streams v -show_entries stream=time_base,r_frame_rate:packet=duration "
                       "-of csv=p=0 '" +
                       path("probe.mov") + "' > '" + out + "'")
                          .c_str()),
                  0);
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // ffprobe prints the fields of a stream in its own order, not the order asked for, so the
        // rate 30/1 stands before the time base 1/30.
        EXPECT_EQ(lines, (std::vector<std::string>{"1", "1", "1", "30/1,1/30"}))
            << "three packets of one unit, then the stream";
    }
    // Both start at -1, so a value left unwritten shows; a rate of zero has to keep a usable
    // denominator.
    int32_t n = -1, d = -1;
    hmv_rate_fraction_get(0, &n, &d);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 1);
}

TEST_F(HostMovie, RunLengthFramesDecodeEqualToThoseRecorded) {
    for (const int16_t depth : {32, 24, 8}) { // 8: a colour table's depth, written in millions
        HMV_MOVIE_SETTINGS s = settings(type("rle "), 30 << 16, 37, 21);
        s.depth = depth;
        // Low enough for more than one key frame among the six, so that whole pictures and
        // pictures coded from the one before both have to decode rightly.
        s.key_frame_rate = 3;
        ASSERT_EQ(movie_write(path("equal.mov"), s, 6), 0);
        const auto frames = frames_decode(path("equal.mov"));
        ASSERT_EQ(frames.size(), 6u);
        for (int n = 0; n < 6; ++n) {
            auto expected = frame_pixels(37, 21, n, true);
            // Alpha survives at depth 32 only; at the other depths the pictures decode opaque. The
            // colours must be exact at each depth, as run-length coding loses nothing.
            if (depth != 32)
                for (uint32_t& p : expected) p |= 0xFF000000u;
            EXPECT_EQ(frames[size_t(n)], expected) << "depth " << depth << " frame " << n;
        }
    }
}

TEST_F(HostMovie, OpaqueFramesComeOutOpaque) {
    HMV_MOVIE* movie = nullptr;
    ASSERT_EQ(hmv_movie_create(path("opaque.mov"), settings(type("rle "), 30 << 16, 8, 4), &movie), 0);
    std::vector<uint32_t> pixels(8 * 4, 0x00336699u); // alpha cleared, as pixmaps hold it
    // With the last argument false the cleared top byte is not taken as alpha, so 0x00336699 has
    // to come back as 0xFF336699 and not as a transparent pixel.
    ASSERT_EQ(hmv_movie_frame_add(movie, pixels.data(), 8 * 4, false), 0);
    ASSERT_EQ(hmv_movie_close(movie, true), 0);
    const auto frames = frames_decode(path("opaque.mov"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], std::vector<uint32_t>(8 * 4, 0xFF336699u));
}

TEST_F(HostMovie, EachPresentCodecWritesItsOwnType) {
    const struct {
        uint32_t codec;
        AVCodecID id;
    } cases[] = {{type("rle "), AV_CODEC_ID_QTRLE},
                 {type("png "), AV_CODEC_ID_PNG},
                 {type("jpeg"), AV_CODEC_ID_MJPEG},
                 {type("mp4v"), AV_CODEC_ID_MPEG4},
                 {type("avc1"), AV_CODEC_ID_H264}};
    // Ties the table to the writer's own list: a codec added there fails here until it has a case.
    EXPECT_EQ(hmv_codecs_known().size(), std::size(cases));
    for (const auto& c : cases) {
        if (!hmv_codec_present_f(c.codec)) continue; // libx264 may be missing
        // Odd sides: the 4:2:0 codecs take the frame one pixel wider and higher.
        ASSERT_EQ(movie_write(path("codec.mov"), settings(c.codec, 24 << 16, 33, 17), 5), 0);
        const auto streams = movie_read(path("codec.mov"));
        ASSERT_EQ(streams.size(), 1u);
        // The id tells what the data is and the tag what the file calls it; one can be right
        // without the other.
        EXPECT_EQ(streams[0].codec, c.id);
        EXPECT_EQ(streams[0].tag, c.codec);
        // Packets and decoded pictures are both counted, since an encoder that delays its output
        // loses the last pictures if it is not drained at the close.
        EXPECT_EQ(streams[0].durations.size(), 5u);
        EXPECT_EQ(frames_decode(path("codec.mov")).size(), 5u);
    }
    EXPECT_TRUE(hmv_codec_present_f(type("rle ")));
    EXPECT_FALSE(hmv_codec_present_f(type("xxxx")));
}

// A mono 16-bit WAV of the samples.
void wav_write(const std::string& path, const std::vector<int16_t>& samples, int32_t rate) {
    // Puts the lowest byte first whatever the host's byte order, as WAV wants it: 22050 in four
    // bytes is 22 56 00 00 in hexadecimal.
    auto le = [](std::ofstream& o, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) o.put(char(v >> (8 * i) & 0xFF));
    };
    std::ofstream o(path, std::ios::binary);
    const uint32_t data = uint32_t(samples.size() * 2);
    o << "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header make 36, and then come the samples.
    le(o, 36 + data, 4);
    o << "WAVEfmt ";
    // In order: chunk length, format 1 for PCM, one channel, the rate, bytes a second, bytes a
    // sample frame, bits a sample.
    le(o, 16, 4), le(o, 1, 2), le(o, 1, 2), le(o, uint32_t(rate), 4), le(o, uint32_t(rate) * 2, 4), le(o, 2, 2),
        le(o, 16, 2);
    o << "data";
    le(o, data, 4);
    for (int16_t s : samples) le(o, uint16_t(s), 2);
}

TEST_F(HostMovie, AWavSoundtrackIsCopied) {
    std::vector<int16_t> samples(22050);
    // The subtraction wraps in size_t where the remainder is below 10000, and the cast brings it
    // back: i = 0 gives -10000 and i = 300 gives 1100.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 20000 - 10000);
    wav_write(path("sound.wav"), samples, 22050);
    ASSERT_EQ(movie_write(path("sound.mov"), settings(type("rle "), 30 << 16), 4, path("sound.wav").c_str()), 0);
    const auto streams = movie_read(path("sound.mov"));
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].kind, AVMEDIA_TYPE_VIDEO);
    EXPECT_EQ(streams[0].durations, std::vector<int64_t>(4, 1));
    EXPECT_EQ(streams[1].kind, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(streams[1].codec, AV_CODEC_ID_PCM_S16LE);
    // The sound lasts a second and the four pictures only 4/30 of one, so this also shows that the
    // track is not cut to the length of the pictures.
    EXPECT_EQ(streams[1].audio_samples, int64_t(samples.size()));
}

TEST_F(HostMovie, ASoundtrackAMovieCannotHoldIsReencoded) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg command to make a FLAC file";
    const std::string flac = path("tone.flac");
    ASSERT_EQ(
        std::system(("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -c:a flac '" + flac + "'").c_str()), 0);
    ASSERT_EQ(movie_write(path("flac.mov"), settings(type("rle "), 30 << 16), 3, flac.c_str()), 0);
    const auto streams = movie_read(path("flac.mov"));
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].codec, AV_CODEC_ID_AAC);
    // The bound is less than half of what is expected, so an encoder's delay or padding cannot
    // upset it.
    EXPECT_GT(streams[1].durations.size(), 20u); // about 43 frames of 1024 samples in a second
}

TEST_F(HostMovie, AFileWithoutSoundAddsNothingAndABadOneIsRefused) {
    HMV_MOVIE* movie = nullptr;
    ASSERT_EQ(movie_write(path("silent.mov"), settings(type("rle "), 30 << 16), 1), 0);
    ASSERT_EQ(hmv_movie_create(path("b.mov"), settings(type("rle "), 30 << 16), &movie), 0);
    EXPECT_EQ(hmv_movie_sound_add(movie, path("silent.mov")), 0); // video only: nothing to copy
    // The unnamed stream ends with the statement, which flushes and closes the file before it is
    // opened as a sound source.
    std::ofstream(path("junk.wav")) << "not a sound file";
    EXPECT_EQ(hmv_movie_sound_add(movie, path("junk.wav")), HMV_SOURCE_ERR);
    EXPECT_EQ(hmv_movie_sound_add(movie, path("missing.wav")), HMV_SOURCE_ERR);
    // The refused sources must leave the movie usable: it still takes a picture, closes without
    // error and holds its video stream alone.
    const auto pixels = frame_pixels(64, 48, 0, true);
    EXPECT_EQ(hmv_movie_frame_add(movie, pixels.data(), 64 * 4, true), 0);
    ASSERT_EQ(hmv_movie_close(movie, true), 0);
    EXPECT_EQ(movie_read(path("b.mov")).size(), 1u);
}

TEST_F(HostMovie, AnAbandonedOrRefusedMovieKeepsTheOlderFile) {
    std::ofstream(path("keep.mov")) << "the older movie";
    HMV_MOVIE* movie = nullptr;
    ASSERT_EQ(hmv_movie_create(path("keep.mov"), settings(type("rle "), 30 << 16), &movie), 0);
    const auto pixels = frame_pixels(64, 48, 0, true);
    ASSERT_EQ(hmv_movie_frame_add(movie, pixels.data(), 64 * 4, true), 0);
    // The pictures go to a second file beside the target, which is how an abandoned movie can
    // leave the older one as it was.
    EXPECT_TRUE(fs::exists(path("keep.mov.zv-part")));
    EXPECT_EQ(hmv_movie_close(movie, false), 0);
    EXPECT_FALSE(fs::exists(path("keep.mov.zv-part")));
    std::string text;
    std::getline(std::ifstream(path("keep.mov")), text);
    EXPECT_EQ(text, "the older movie");

    // One wrong value in each: an unknown codec, a rate of zero, no width, and a height one past
    // the largest.
    const struct {
        HMV_MOVIE_SETTINGS s;
        int16_t error;
    } refused[] = {{settings(type("xxxx"), 30 << 16), HMV_NO_CODEC_ERR},
                   {settings(type("rle "), 0), HMV_PARAM_ERR},
                   {settings(type("rle "), 30 << 16, 0, 10), HMV_PARAM_ERR},
                   {settings(type("rle "), 30 << 16, 10, HMV_SIDE_MAX + 1), HMV_PARAM_ERR}};
    for (const auto& r : refused) {
        // A mark that is not null and is never followed, to show that a refusal sets the pointer
        // to null itself.
        movie = reinterpret_cast<HMV_MOVIE*>(1);
        EXPECT_EQ(hmv_movie_create(path("keep.mov"), r.s, &movie), r.error);
        EXPECT_EQ(movie, nullptr);
    }
    // A missing folder is not made on the way; the create fails with the file error.
    ASSERT_EQ(hmv_movie_create(path("gone/x.mov"), settings(type("rle "), 30 << 16), &movie), HMV_FILE_ERR);
    EXPECT_EQ(movie, nullptr);
    ASSERT_EQ(hmv_movie_create(path("keep.mov"), settings(type("rle "), 30 << 16), &movie), 0);
    // A row of 64 pixels takes 256 bytes, so a stride of 10 cannot hold it.
    EXPECT_EQ(hmv_movie_frame_add(movie, pixels.data(), 10, true), HMV_PARAM_ERR); // rows too short
    EXPECT_EQ(hmv_movie_close(movie, false), 0);
    std::getline(std::ifstream(path("keep.mov")), text);
    EXPECT_EQ(text, "the older movie");
}

TEST_F(HostMovie, FastStartPutsTheIndexFirst) {
    for (const bool fast : {false, true}) {
        HMV_MOVIE_SETTINGS s = settings(type("rle "), 30 << 16);
        s.fast_start = fast;
        ASSERT_EQ(movie_write(path("fast.mov"), s, 3), 0);
        std::ifstream in(path("fast.mov"), std::ios::binary);
        // The extra parentheses round the first argument keep this from being read as the
        // declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The "moov" atom holds the index and "mdat" the pictures. With the index first, a player
        // can begin before it has the whole file; comparing with the flag checks the order for
        // both settings.
        EXPECT_EQ(bytes.find("moov") < bytes.find("mdat"), fast);
    }
}

} // namespace
