// Movies in the windows layer: the frame rule, importer registration, the movie view, the
// movie object, the movie window and movie-backed pixmaps, on movies the tests write.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "windows_layer_fixture.h"
#include "bar_movie.h"
#include "core/environment_state.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"
#include "host/gfx2d/look_painter.h"
#include "external_code_interface/filter_registry.h"
#include "file/folders.h"
#include "movies/movie_object.h"
#include "movies/movie_pixmap.h"
#include "movies/movie_window.h"
#include "platform/clipboard.h"
#include "platform/file_choosers.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "sound/sound.h"
#include "platform/window_arrange.h"
#include "support/log_lines.h"
#include "support/sdl_mouse_event.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"

namespace {

constexpr uint32_t kPng = uint32_t('p') << 24 | uint32_t('n') << 16 | uint32_t('g') << 8 | uint32_t(' ');

class Movies : public WindowsLayerTest {
protected:
    void SetUp() override {
        WindowsLayerTest::SetUp();
        saved_version_ = en_quick_time_version;
        en_quick_time_version = qtu_movies_enter_f();
    }
    void TearDown() override {
        en_quick_time_version = saved_version_;
        flt_filter_registry_dispose();
        WindowsLayerTest::TearDown();
    }
    // Frame k one grey of 10 k, 30 a second (20 movie units a frame).
    FM_FILE_IDENTIFIER_TYPE movie(const char* name, int frames, int width = 64, int height = 48) {
        HMV_MOVIE_SETTINGS s;
        s.codec_type = kPng;
        s.width = width;
        s.height = height;
        s.rate_numerator = 30;
        HMV_MOVIE* m = nullptr;
        EXPECT_EQ(hmv_movie_create(root_ + "/" + name, s, &m), 0);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int k = 0; k < frames; ++k) {
            const uint32_t v = uint32_t(10 * k);
            std::fill(pixels.begin(), pixels.end(), 0xFF000000u | v << 16 | v << 8 | v);
            hmv_movie_frame_add(m, pixels.data(), width * 4, false);
        }
        EXPECT_EQ(hmv_movie_close(m, true), 0);
        return file(name);
    }
    FM_FILE_IDENTIFIER_TYPE sound(const char* name) {
        std::ofstream out(root_ + "/" + name, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + 8000);
        out.write("WAVEfmt ", 8);
        u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
        out.write("data", 4);
        u32(8000);
        for (int i = 0; i < 4000; ++i) u16(uint16_t(i % 2 ? 3000 : -3000));
        return file(name);
    }
    MovieType* open(const FM_FILE_IDENTIFIER_TYPE& f) {
        int16_t reference = 0, resource = 0;
        return getMovieFromFile(&f, &reference, &resource, false);
    }
    int32_t saved_version_ = 0;
};

// ---- the frame rule ----

TEST_F(Movies, FrameRuleTurnsDanceFramesIntoMovieTimes) {
    MovieType* m = open(movie("m.mov", 120));
    ASSERT_NE(m, nullptr);
    struct Case {
        int32_t rate, preferred, frame, frame_rate, time;
    } cases[] = {
        {HMV_RATE_ONE, HMV_RATE_ONE, 45, 1800, 900},     // (45 x 60 x 600 + 900) / 1800
        {0, 0, 45, 1800, 900},                           // stopped, no preferred rate: 1.0
        {2 * HMV_RATE_ONE, HMV_RATE_ONE, 45, 1800, 450}, // rate 2 halves
        {0, HMV_RATE_ONE / 2, 10, 1800, 400},
    };
    for (const Case& c : cases) {
        hmv_player_time_set(m, 0);
        hmv_player_preferred_rate_set(m, c.preferred);
        hmv_player_rate_set(m, c.rate);
        EXPECT_TRUE(qtu_movie_frame_set_f(m, c.frame, c.frame_rate)) << c.frame;
        EXPECT_EQ(hmv_player_time_get_f(m), std::min(c.time, hmv_player_duration_get_f(m))) << c.frame;
        EXPECT_FALSE(qtu_movie_frame_set_f(m, c.frame, c.frame_rate)) << "the same frame twice";
    }
    hmv_player_rate_set(m, 0);
    hmv_player_preferred_rate_set(m, HMV_RATE_ONE);
    // Far frames stay in 64 bits (frame 400 at a large scale no longer wraps); u = 0 refused.
    hmv_player_time_set(m, 0);
    EXPECT_TRUE(qtu_movie_frame_set_f(m, 5000, 1800));
    EXPECT_EQ(hmv_player_time_get_f(m), hmv_player_duration_get_f(m));
    EXPECT_FALSE(qtu_movie_frame_set_f(m, 3, 0));
    hmv_player_dispose(m);

    // Back from the end into the last image: false although the time was set.
    MovieType* n = open(movie("n.mov", 3)); // images at 0, 20, 40; 60 long
    ASSERT_NE(n, nullptr);
    hmv_player_time_set(n, 60);
    EXPECT_FALSE(qtu_movie_frame_set_f(n, 5, 3600)) << "time 50 lies inside the last image";
    EXPECT_EQ(hmv_player_time_get_f(n), 50) << "though set";
    EXPECT_TRUE(qtu_movie_frame_set_f(n, 1, 3600)) << "back to time 10, an image starts after it";
    hmv_player_dispose(n);

    // Sound only never moves.
    MovieType* s = open(sound("s.wav"));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(qtu_movie_frame_set_f(s, 10, 1800));
    EXPECT_EQ(hmv_player_time_get_f(s), 0);
    hmv_player_dispose(s);
}

// ---- registration ----

TEST_F(Movies, ImportersRegisterByTheirMimeTypes) {
    const HMV_IMPORTER table[] = {
        {fourcc("vidA"), "mov", "Video", "video/x-a", "va, vb ,"},
        {fourcc("sndA"), "wav", "Sound", " Audio /x-b", "sa"},
        {fourcc("imgA"), "gif", "Image", "image/x-c", "ia"},
        {fourcc("nonA"), "mov", "Plain", nullptr, nullptr},
        {fourcc("vidA"), "mpeg", "Second", "audio/x-d", nullptr}, // the first of a code wins
    };
    ASSERT_TRUE(qtu_import_movie_formats_register_from_f(table, std::size(table)));
    auto kinds = [](const char(&code)[5]) {
        std::vector<int32_t> out;
        for (int32_t kind : {5, 7, 8, 9})
            if (flt_filter_format_data_hndl_get_f(kind, fourcc(code))) out.push_back(kind);
        return out;
    };
    EXPECT_EQ(kinds("vidA"), (std::vector<int32_t>{5, 7, 9}));
    EXPECT_EQ(kinds("sndA"), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(kinds("imgA"), (std::vector<int32_t>{7}));
    EXPECT_EQ(kinds("nonA"), (std::vector<int32_t>{7}));
    char ext[256] = "";
    EXPECT_EQ(ffr_file_format_extension_count_get_f(fourcc("vidA")), 2);
    ASSERT_TRUE(ffr_file_format_extension_get_f(fourcc("vidA"), 1, ext));
    EXPECT_STREQ(ext, "vb");
    const HMV_SOUND_CONVERTER converters[] = {{fourcc("vidA"), "Taken"}, {fourcc("cnvA"), "Converter"}};
    ASSERT_TRUE(qtu_sound_formats_register_from_f(converters, 2));
    EXPECT_EQ(kinds("vidA"), (std::vector<int32_t>{5, 7, 9})) << "a 'conv' under a kind-7 code gets no kind 8";
    EXPECT_EQ(kinds("cnvA"), (std::vector<int32_t>{8}));
    en_quick_time_version = 0;
    EXPECT_FALSE(qtu_import_movie_formats_register_f());
}

// The sounds and movies the importers read show in the open dialogs' lists: under the Open
// dialog's all known files and movies, and under the movie chooser's first item.
TEST_F(Movies, OpenDialogsListTheSoundsAndMoviesTheImportersRead) {
    ASSERT_TRUE(qtu_sound_formats_register_f());
    ASSERT_TRUE(qtu_import_movie_formats_register_f());
    snd_sound_formats_register();
    mni_menus_initialize(); // the pop-ups' items
    const FM_FILE_IDENTIFIER_TYPE wav = sound("Tone.wav");
    movie("Walk.mov", 2);
    std::ofstream(root_ + "/notes.txt") << "text";
    std::ofstream(root_ + "/Tune.mid") << "MThd";
    EXPECT_EQ(ffr_file_format_get_f(&wav), fourcc("WAVE"));
    DIR_DIRECTORY_IDENTIFIER_TYPE here{};
    ASSERT_TRUE(dir_file_identifier_directory_get_f(&wav, &here));
    using Names = std::vector<std::string>;
    auto listed = [&](DT_DATA_HNDL map, int16_t item) {
        Names out;
        for (const FM_FILE_IDENTIFIER_TYPE& f : fmd_folder_list_f(&here, map, int16_t(item - 1))) out.push_back(f.name);
        return out;
    };
    DT_DATA_HNDL open = fc_open_kind_active_menu_map_create_f();
    ASSERT_TRUE(open);
    struct Case {
        int16_t item;
        Names names;
    } open_cases[] = {
        {1, {"Tone.wav", "Tune.mid", "Walk.mov"}},              // All Documents: whatever the program opens
        {6, {"Tone.wav", "Tune.mid", "Walk.mov"}},              // All Known Files
        {7, {"notes.txt", "Tone.wav", "Tune.mid", "Walk.mov"}}, // All Files
        {9, {"Tone.wav", "Tune.mid", "Walk.mov"}},              // Movies, sounds and MIDI soundtracks
    };
    for (const Case& c : open_cases) EXPECT_EQ(listed(open, c.item), c.names) << "Open, item " << c.item;
    dt_data_dispose(open);

    struct Chooser {
        bool first, second, third;
        Names known;
    } choosers[] = {
        {true, true, false, {"Tone.wav", "Walk.mov"}}, // the soundtrack's
        {true, true, true, {"Tone.wav", "Walk.mov"}},  // a background's
        {false, false, false, {"Walk.mov"}},
    };
    for (const Chooser& c : choosers) {
        DT_DATA_HNDL map = fc_movie_kind_active_menu_map_create_f(c.first, c.second, c.third);
        ASSERT_TRUE(map);
        EXPECT_EQ(listed(map, 1), c.known) << c.first << c.second << c.third;
        EXPECT_EQ(listed(map, 2), (Names{"notes.txt", "Tone.wav", "Tune.mid", "Walk.mov"}));
        dt_data_dispose(map);
    }
    mni_menus_dispose_all();
}

TEST_F(Movies, AtomsKeepTheirContract) {
    HMV_ATOM_CONTAINER c;
    hmv_atom_add(&c, 0, fourcc("mime"), 1, "video/x");
    hmv_atom_add(&c, 0, fourcc("long"), 1, std::string(300, 'x'));
    char text[257];
    std::memset(text, 0xde, sizeof text);
    EXPECT_TRUE(qtu_atom_string_get_f(&c, fourcc("long"), 1, text));
    EXPECT_EQ(std::strlen(text), 256u);
    EXPECT_FALSE(qtu_atom_string_get_f(&c, fourcc("mime"), 2, text));
    EXPECT_STREQ(text, "");
    char buffer[4];
    int32_t size = -1;
    EXPECT_TRUE(qtu_atom_data_get_f(&c, 0, fourcc("mime"), 1, buffer, 4, &size));
    EXPECT_EQ(size, 4);
    EXPECT_FALSE(qtu_atom_data_get_f(&c, 1, fourcc("mime"), 1, buffer, 4, &size));
}

// ---- the view ----

TEST_F(Movies, ViewLaysOutAndStepsItsMovie) {
    const FM_FILE_IDENTIFIER_TYPE f = movie("v.mov", 30, 100, 50);
    auto* w = qmw_quicktime_movie_window_class::quicktime_movie_open_f(&f); // a window to hold views
    ASSERT_NE(w, nullptr);
    // 100 wide centred in 300: starts 100 in, at the top; a big movie is scaled down keeping
    // its aspect, with 20 pixels left for the bar.
    w->size_set(300, 200);
    auto* v = qmv_quicktime_movie_view_class::quicktime_movie_view_create_f(w, 5, 0, 0, 200, 300, &f, false, false);
    ASSERT_NE(v, nullptr);
    v->bounds_calc();
    EXPECT_EQ(v->display_rect_get_f().left, 100);
    EXPECT_EQ(v->display_rect_get_f().top, 0);
    EXPECT_EQ(v->display_rect_get_f().right - v->display_rect_get_f().left, 100);
    v->bound_relative_set(0, 0, 60, 300);
    v->bounds_calc();
    EXPECT_EQ(v->display_rect_get_f().bottom - v->display_rect_get_f().top, 40);
    EXPECT_EQ(v->display_rect_get_f().right - v->display_rect_get_f().left, 80);
    v->bound_relative_set(0, 0, 10, 300);
    v->bounds_calc();
    EXPECT_EQ(v->display_rect_get_f().bottom - v->display_rect_get_f().top, 16) << "16 pixels at least";
    // Frames: before the start frame time 0; the same twice nothing; after start_frame_set a move.
    v->start_frame_set(10);
    EXPECT_TRUE(v->frame_set(4, 1800));
    EXPECT_EQ(hmv_player_time_get_f(v->movie_get_f()), 0);
    EXPECT_TRUE(v->frame_set(15, 1800));
    EXPECT_EQ(hmv_player_time_get_f(v->movie_get_f()), 100);
    hmv_player_time_set(v->movie_get_f(), 0);
    EXPECT_TRUE(v->frame_set(15, 1800));
    EXPECT_EQ(hmv_player_time_get_f(v->movie_get_f()), 0) << "the same frame twice does nothing";
    v->start_frame_set(10);
    v->frame_set(15, 1800);
    EXPECT_EQ(hmv_player_time_get_f(v->movie_get_f()), 100);
    // A disabled view swallows clicks.
    v->enable_change(false);
    const int32_t before = hmv_player_time_get_f(v->movie_get_f());
    gm_2d_point_type bar{int16_t(v->display_rect_get_f().bottom - 4), int16_t(v->display_rect_get_f().left + 40)};
    EXPECT_TRUE(v->click_f(&bar, 0, 0));
    EXPECT_EQ(hmv_player_time_get_f(v->movie_get_f()), before);
    EXPECT_TRUE(w->close_f(false));
}

TEST_F(Movies, ViewsWithoutPictures) {
    const FM_FILE_IDENTIFIER_TYPE s = sound("s.wav");
    auto* w = qmw_quicktime_movie_window_class::quicktime_movie_open_f(&s);
    ASSERT_NE(w, nullptr);
    qmv_quicktime_movie_view_class* v = w->movie_view_get_f();
    ASSERT_NE(v->movie_get_f(), nullptr);
    int16_t box[4];
    hmv_player_box_get(v->movie_get_f(), box);
    EXPECT_EQ(box[3] - box[1], QMV_SOUND_ONLY_WIDTH) << "sound only, sized to fit";
    EXPECT_TRUE(v->movie_controller_get_f()->visible);
    EXPECT_TRUE(w->close_f(false));

    // No samples at all: cut everything, and a fresh view never shows its bar.
    std::ofstream(root_ + "/notes.txt") << "no movie here\n";
    const FM_FILE_IDENTIFIER_TYPE t = file("notes.txt");
    auto* bad = qmw_quicktime_movie_window_class::quicktime_movie_open_f(&t);
    ASSERT_NE(bad, nullptr) << "a file that does not open still gets its window";
    EXPECT_EQ(bad->movie_get_f(), nullptr);
    EXPECT_NE(std::strstr(bad->movie_view_get_f()->message_text_get_f(), "notes.txt"), nullptr)
        << bad->movie_view_get_f()->message_text_get_f();
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(bad->close_f(false));
}

TEST_F(Movies, WhatIsAMovie) {
    // Unknown formats reach the last step only once ".html" has a format of its own.
    ASSERT_TRUE(ffr_file_format_add_f(fourcc("HTML"), "Page"));
    ASSERT_TRUE(ffr_file_format_extension_set_f(fourcc("HTML"), ".html"));
    std::ofstream(root_ + "/a.scp") << "script";
    std::ofstream(root_ + "/b.txt") << "plain text";
    std::ofstream(root_ + "/c.mov") << "not even a movie";
    const FM_FILE_IDENTIFIER_TYPE m = movie("d.bin", 2);
    FM_FILE_IDENTIFIER_TYPE scp = file("a.scp"), txt = file("b.txt"), mov = file("c.mov");
    EXPECT_FALSE(qmv_file_is_movie_f(&scp));
    EXPECT_FALSE(qmv_file_is_movie_f(&txt)) << "a text file is no movie";
    EXPECT_TRUE(qmv_file_is_movie_f(&mov)) << "'MooV' without asking";
    EXPECT_TRUE(qmv_file_is_movie_f(&m)) << "decodable images";
    EXPECT_FALSE(qmv_file_audio_only_f(&m));
    const FM_FILE_IDENTIFIER_TYPE s = sound("s.wav");
    EXPECT_TRUE(qmv_file_audio_only_f(&s));
}

// ---- the object ----

TEST_F(Movies, ObjectHoldsCopiesAndSwitchesTracks) {
    qmc_quicktime_movie_class* empty = qmc_quicktime_movie_class::create_f();
    ASSERT_NE(empty, nullptr);
    empty->audio_enable_set(false);
    empty->vidio_enable_set(false);
    EXPECT_EQ(empty->movie_get_f(), nullptr);
    empty->dispose();

    const FM_FILE_IDENTIFIER_TYPE f = movie("o.mov", 6);
    qmc_quicktime_movie_class* o = qmc_quicktime_movie_class::create_and_open_f(&f);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->movie_file_reference_get_f(), 0);
    o->vidio_enable_set(false);
    int16_t box[4];
    hmv_player_box_get(o->movie_get_f(), box);
    EXPECT_EQ(box[0], -1);
    EXPECT_EQ(box[3], -1);
    o->vidio_enable_set(true);
    hmv_player_box_get(o->movie_get_f(), box);
    EXPECT_EQ(box[3], -1) << "switching on does not restore the box";
    o->dispose();

    // A copy replaces what stood there; afterwards the object holds no open file.
    const FM_FILE_IDENTIFIER_TYPE other = movie("p.mov", 2);
    EXPECT_TRUE(qmc_quicktime_movie_class::movie_file_copy_f(&f, &other));
    MovieType* copied = open(other);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(hmv_player_duration_get_f(copied), 120);
    hmv_player_dispose(copied);
    qmc_quicktime_movie_class* saver = qmc_quicktime_movie_class::create_and_open_f(&f);
    const log_lines save_as_log;
    ASSERT_TRUE(saver->save_as_f(&other));
    EXPECT_EQ(save_as_log.added(), std::vector<std::string>{"Saved movie " + root_ + "/p.mov"});
    EXPECT_EQ(saver->movie_file_reference_get_f(), 0);
    saver->dispose();
    const FM_FILE_IDENTIFIER_TYPE missing = file("none.mov");
    EXPECT_EQ(qmc_quicktime_movie_class::create_and_open_f(&missing), nullptr);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
}

// ---- the window ----

TEST_F(Movies, WindowEditsSavesAndReopens) {
    const FM_FILE_IDENTIFIER_TYPE f = movie("w.mov", 10);
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    int windows = 0;
    for (int32_t id = vw_view_window_find_f(-1, VW_WINDOW_KIND_MOVIE, -2, 0); id != -1;
         id = vw_view_window_find_f(-1, VW_WINDOW_KIND_MOVIE, id, 0))
        ++windows;
    EXPECT_EQ(windows, 1) << "one window per file";
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    ASSERT_NE(w, nullptr);
    const int32_t id = vw_id_get_f(w);
    MovieType* m = w->movie_get_f();
    // Save off until changed; Play and Stop by playing.
    EXPECT_EQ(qmw_command_function_save(4, 0, id, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(qmw_command_function_animate(20, 0, id, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(qmw_command_function_stop(21, 0, id, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(qmw_command_function_animate(20, 0, id, CM_PHASE_RUN), 1);
    EXPECT_EQ(qmw_command_function_animate(20, 0, id, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(qmw_command_function_stop(21, 0, id, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(qmw_command_function_stop(21, 0, id, CM_PHASE_RUN), 1);
    EXPECT_EQ(qmw_command_function_stop(21, 0, id, 2), CM_PHASE_NOT_HANDLED);
    // Cut frames 2..4 to the clipboard's 'MooV'.
    hmv_player_selection_set(m, 40, 60);
    EXPECT_EQ(qmw_command_function_cut(13, 0, id, CM_PHASE_RUN), 1);
    EXPECT_TRUE(sr_scrap_available_f(QMW_SCRAP_KIND));
    EXPECT_EQ(hmv_player_duration_get_f(m), 140);
    EXPECT_EQ(qmw_command_function_save(4, 0, id, CM_PHASE_ENABLE), 1);
    // Undo, then cut again; a file paste leaves the clipboard alone.
    EXPECT_EQ(qmw_command_function_undo(12, 0, id, CM_PHASE_RUN), 1);
    EXPECT_EQ(hmv_player_duration_get_f(m), 200);
    Handle before = sr_scrap_get_f(QMW_SCRAP_KIND);
    const FM_FILE_IDENTIFIER_TYPE two = movie("two.mov", 2);
    hmv_player_selection_set(m, 200, 0);
    EXPECT_EQ(qmw_command_function_paste(15, reinterpret_cast<intptr_t>(&two), id, CM_PHASE_RUN), 1);
    EXPECT_EQ(hmv_player_duration_get_f(m), 240);
    Handle after = sr_scrap_get_f(QMW_SCRAP_KIND);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(mm_handle_size_get_f(before), mm_handle_size_get_f(after));
    EXPECT_EQ(std::memcmp(*before, *after, size_t(mm_handle_size_get_f(after))), 0);
    mm_handle_dispose(before);
    mm_handle_dispose(after);
    hmv_player_selection_set(m, 200, 40);
    EXPECT_EQ(qmw_command_function_clear(16, 0, id, CM_PHASE_RUN), 1);
    hmv_player_selection_set(m, 40, 60);
    EXPECT_EQ(qmw_command_function_cut(13, 0, id, CM_PHASE_RUN), 1);
    // Save, close, reopen: seven frames, the third the old sixth.
    const log_lines save_log;
    EXPECT_EQ(qmw_command_function_save(4, 0, id, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(save_log.added(), std::vector<std::string>{"Saved movie " + root_ + "/w.mov"});
    EXPECT_EQ(qmw_command_function_save(4, 0, id, CM_PHASE_ENABLE), 0);
    EXPECT_TRUE(w->close_f(true));
    MovieType* again = open(f);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(hmv_player_duration_get_f(again), 140);
    hmv_player_time_set(again, 45);
    std::vector<uint32_t> px(64 * 48);
    ASSERT_TRUE(hmv_player_frame_draw_f(again, px.data(), 64, 48, 64 * 4));
    EXPECT_EQ(px[500] & 0xFF, 50u) << "the marked frame read back";
    hmv_player_dispose(again);
}

// What the quit asked about a movie, and how it is answered.
struct movie_quit_questions {
    std::vector<std::string> asked; // the movies asked about, by title
    int16_t answer = 2;
    bool ending = false; // the system ends the program
};
movie_quit_questions movie_quitting;

// Quitting asks about a changed movie as about a document, never about an unchanged one: Cancel
// keeps the program with the movie changed, Don't Save leaves the file as it was, Save writes
// it. While the system ends the program nobody is asked: the edits go into a copy beside the
// movie, named in the log, and the movie's file stays as last saved.
TEST_F(Movies, QuittingAsksAboutAChangedMovieAndTheSystemEndingKeepsItsEditsInACopy) {
    const PS_PLATFORM_SERVICES kept = ps_platform_services.get();
    PS_PLATFORM_SERVICES services{};
    services.save_changes_alert_do = [](const char* name, const char*, bool can_cancel) -> int16_t {
        movie_quitting.asked.push_back(name);
        EXPECT_TRUE(can_cancel);
        return movie_quitting.answer;
    };
    services.system_ending = [] { return movie_quitting.ending; };
    services.nobody_to_answer = [] { return movie_quitting.ending; };
    ps_platform_services.install(services);
    movie_quitting = {};
    const FM_FILE_IDENTIFIER_TYPE unchanged = movie("u.mov", 5), changed = movie("q.mov", 10);
    ASSERT_TRUE(qmw_movie_window_show_f(&unchanged));
    ASSERT_TRUE(qmw_movie_window_show_f(&changed));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&changed);
    ASSERT_NE(w, nullptr);
    hmv_player_selection_set(w->movie_get_f(), 40, 60);
    EXPECT_EQ(qmw_command_function_clear(16, 0, vw_id_get_f(w), CM_PHASE_RUN), 1);
    const auto bytes = [this](const char* name) {
        std::ifstream in(root_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto duration = [this](const char* name) {
        MovieType* m = open(file(name));
        const int32_t d = m ? hmv_player_duration_get_f(m) : -1;
        hmv_player_dispose(m);
        return d;
    };
    const std::string as_saved = bytes("q.mov");
    const std::string copy = "q (recovered).mov";
    struct row {
        const char* name;
        int16_t answer;
        bool ending;
        bool quits;
        size_t asked; // questions so far
        bool still_changed;
    } rows[] = {
        {"Cancel", 2, false, false, 1, true},
        {"Don't Save", 3, false, true, 2, true},
        {"the system ending", 1, true, true, 2, true},
        {"Save", 1, false, true, 3, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        movie_quitting.answer = r.answer;
        movie_quitting.ending = r.ending;
        const log_lines log;
        EXPECT_EQ(qmw_movie_windows_save_changes_f(true), r.quits);
        EXPECT_EQ(movie_quitting.asked, std::vector<std::string>(r.asked, "q.mov"));
        ASSERT_EQ(qmw_quicktime_movie_window_class::movie_window_find_f(&changed), w) << "asking closes nothing";
        EXPECT_EQ(hmv_player_changed_f(w->movie_get_f()), r.still_changed);
        EXPECT_FALSE(em_error_occurred_f());
        if (r.still_changed) {
            EXPECT_EQ(bytes("q.mov"), as_saved);
        }
        EXPECT_EQ(std::filesystem::exists(root_ + "/" + copy), r.ending || r.answer == 1);
        if (r.ending) {
            EXPECT_EQ(duration(copy.c_str()), 140) << "the copy holds the edit";
            EXPECT_TRUE(log.has_line_starting_f("Recovery copy of q.mov: " + root_ + "/" + copy));
        }
    }
    EXPECT_EQ(duration("q.mov"), 140) << "saved at last";
    ps_platform_services.reset();
    ps_platform_services.install(kept);
}

// A movie written as a new file never goes over an item of that name, which another program may
// have made meanwhile: the item is left as it was, -48 said, and nothing of the write left beside.
TEST_F(Movies, AMovieWrittenAsANewFileNeverGoesOverAnItemOfItsName) {
    const FM_FILE_IDENTIFIER_TYPE source = movie("s.mov", 5);
    MovieType* m = open(source);
    ASSERT_NE(m, nullptr);
    std::ofstream(root_ + "/taken.mov") << "another program's";
    const FM_FILE_IDENTIFIER_TYPE taken = file("taken.mov"), free = file("free.mov");
    EXPECT_TRUE(qmc_movie_file_write_e(m, &taken));
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    EXPECT_TRUE(em_error_get(&code, &manager, &level));
    EXPECT_EQ(code, HF_DUPLICATE_NAME_ERR);
    em_error_reset();
    std::ifstream in(root_ + "/taken.mov", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another program's");
    EXPECT_FALSE(qmc_movie_file_write_e(m, &free));
    hmv_player_dispose(m);
    EXPECT_TRUE(std::filesystem::exists(root_ + "/free.mov"));
    for (const auto& item : std::filesystem::directory_iterator(root_))
        EXPECT_NE(item.path().filename().string().rfind(".zv-", 0), 0u) << item.path();
}

// Edits with nothing to take say what is missing, and Undo stays grey until there is an edit.
TEST_F(Movies, EditsWithNothingToTakeSayWhyAndUndoWaitsForAnEdit) {
    const FM_FILE_IDENTIFIER_TYPE f = movie("n.mov", 5);
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    ASSERT_NE(w, nullptr);
    const int32_t id = vw_id_get_f(w);
    // The menu as an enabling pass leaves it, the movie window in front.
    const auto undo_on = [] {
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        return cm_command_enable_get_f(QMW_COMMAND_UNDO);
    };
    EXPECT_FALSE(undo_on()) << "nothing to undo";
    EXPECT_EQ(qmw_command_function_undo(QMW_COMMAND_UNDO, 0, id, CM_PHASE_RUN), 0);
    EXPECT_FALSE(em_error_occurred_f());
    sr_scrap_zero();
    hmv_player_selection_set(w->movie_get_f(), 40, 0);
    const struct {
        int16_t command;
        uint8_t (*run)(int16_t, intptr_t, int32_t, char);
        const char* said;
    } cases[] = {
        {QMW_COMMAND_COPY, qmw_command_function_copy, "Nothing is selected in the movie"},
        {QMW_COMMAND_CUT, qmw_command_function_cut, "Nothing is selected in the movie"},
        {QMW_COMMAND_PASTE, qmw_command_function_paste, "There is no movie on the clipboard"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run(c.command, 0, id, CM_PHASE_RUN), 1) << c.command;
        char message[EM_MESSAGE_LENGTH + 1] = "";
        em_error_message_get(message, sizeof message);
        EXPECT_NE(std::strstr(message, c.said), nullptr) << c.command << ": " << message;
        em_error_reset();
    }
    EXPECT_EQ(hmv_player_duration_get_f(w->movie_get_f()), 100) << "the movie as it was";
    EXPECT_FALSE(undo_on());
    hmv_player_selection_set(w->movie_get_f(), 40, 20);
    EXPECT_EQ(qmw_command_function_cut(QMW_COMMAND_CUT, 0, id, CM_PHASE_RUN), 1);
    EXPECT_TRUE(undo_on());
    EXPECT_EQ(qmw_command_function_undo(QMW_COMMAND_UNDO, 0, id, CM_PHASE_RUN), 1);
    EXPECT_EQ(hmv_player_duration_get_f(w->movie_get_f()), 100);
    EXPECT_TRUE(w->close_f(false));
}

// A movie cut down to nothing cannot be written, and the user is told why in words: Save leaves
// the file as it was and nothing beside it, and the movie stays changed, for Undo or a paste.
TEST_F(Movies, AMovieCutDownToNothingIsNotSavedAndTheUserIsToldWhy) {
    const FM_FILE_IDENTIFIER_TYPE f = movie("e.mov", 5);
    const auto bytes = [this] {
        std::ifstream in(root_ + "/e.mov", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string as_saved = bytes();
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    ASSERT_NE(w, nullptr);
    const int32_t id = vw_id_get_f(w);
    hmv_player_selection_set(w->movie_get_f(), 0, 100);
    EXPECT_EQ(qmw_command_function_clear(16, 0, id, CM_PHASE_RUN), 1);
    ASSERT_EQ(hmv_player_duration_get_f(w->movie_get_f()), 0);
    const auto items = [this] { return std::distance(std::filesystem::directory_iterator(root_), {}); };
    const auto items_before = items();
    EXPECT_EQ(qmw_command_function_save(4, 0, id, CM_PHASE_RUN), 1);
    char message[EM_MESSAGE_LENGTH + 1] = "";
    em_error_message_get(message, sizeof message);
    EXPECT_NE(std::strstr(message, "An empty movie cannot be saved"), nullptr) << message;
    em_error_reset();
    EXPECT_EQ(bytes(), as_saved);
    EXPECT_EQ(items(), items_before) << "nothing left beside it";
    EXPECT_TRUE(hmv_player_changed_f(w->movie_get_f()));
    EXPECT_TRUE(w->close_f(false));
}

// A window that only carries the movie kind (as a plug-in may make one) is no movie window: no
// movie command takes it. Clone Window is grey for both: a movie window has no document, and
// a window of the kind is never made from a placement; a run that reaches one makes no window.
TEST_F(Movies, OnlyAMovieWindowIsTakenForOneAndNoneIsCloned) {
    // As the clone of a movie window was made: a plain window of the kind, for a document.
    const gm_2d_rect_type rect{40, 10, 300, 400};
    const int32_t plain = vw_view_window_create_f(VW_WINDOW_KIND_MOVIE, 3, &rect, 0, "plain");
    ASSERT_GE(plain, 0);
    using command_function = uint8_t (*)(int16_t, intptr_t, int32_t, char);
    const std::pair<int16_t, command_function> commands[] = {{QMW_COMMAND_SAVE, qmw_command_function_save},
                                                             {QMW_COMMAND_SAVE_AS, qmw_command_function_save_as},
                                                             {QMW_COMMAND_ANIMATE, qmw_command_function_animate},
                                                             {QMW_COMMAND_REWIND, qmw_command_function_rewind},
                                                             {QMW_COMMAND_LAST, qmw_command_function_last},
                                                             {QMW_COMMAND_CLOSE, qmw_command_function_close},
                                                             {QMW_COMMAND_SELECT_ALL, qmw_command_function_select_all}};
    for (const auto& [command, function] : commands) {
        EXPECT_EQ(function(command, 0, plain, CM_PHASE_ENABLE), 0) << command;
        EXPECT_EQ(function(command, 0, plain, CM_PHASE_RUN), 0) << command;
    }
    const FM_FILE_IDENTIFIER_TYPE f = movie("cloned.mov", 4);
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    const int32_t shown = vw_id_get_f(qmw_quicktime_movie_window_class::movie_window_find_f(&f));
    ASSERT_GE(shown, 0);
    EXPECT_EQ(qmw_command_function_animate(QMW_COMMAND_ANIMATE, 0, shown, CM_PHASE_ENABLE), 1);
    // Clone Window in the menus: grey with either in front.
    wc_initialize();
    for (const int32_t front : {plain, shown}) {
        vw_view_window_select(front);
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        EXPECT_FALSE(cm_command_enable_get_f(WC_COMMAND_CLONE)) << front;
    }
    EXPECT_EQ(wc_window_command_function_clone(WC_COMMAND_CLONE, 0, shown, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(wc_window_command_function_clone(WC_COMMAND_CLONE, 0, shown, CM_PHASE_RUN), 0);
    EXPECT_EQ(ws_window_save_clone_f(shown), -1);
    std::vector<int32_t> movies;
    for (int32_t id = vw_view_window_find_f(-1, VW_WINDOW_KIND_MOVIE, -2, 0); id != -1;
         id = vw_view_window_find_f(-1, VW_WINDOW_KIND_MOVIE, id, 0))
        movies.push_back(id);
    EXPECT_EQ(movies.size(), 2u) << "no window was made";
}

TEST_F(Movies, ASoundOnlyWindowSavesItsEditedSoundInItsOwnFormat) {
    tone_wave_write(root_ + "/tone.wav", HMV_SOUND_RATE / 2); // half a second, 300 units
    const FM_FILE_IDENTIFIER_TYPE f = file("tone.wav");
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    ASSERT_NE(w, nullptr);
    const int32_t id = vw_id_get_f(w);
    hmv_player_selection_set(w->movie_get_f(), 60, 60);
    EXPECT_EQ(qmw_command_function_cut(13, 0, id, CM_PHASE_RUN), 1);
    EXPECT_EQ(qmw_command_function_save(4, 0, id, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(qmw_command_function_save(4, 0, id, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(qmw_command_function_save(4, 0, id, CM_PHASE_ENABLE), 0) << "saved";
    EXPECT_TRUE(w->close_f(true));
    char head[4] = {};
    std::ifstream(root_ + "/tone.wav", std::ios::binary).read(head, 4);
    EXPECT_EQ(std::string(head, 4), "RIFF") << "still a WAVE file";
    MovieType* again = open(f);
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(hmv_player_duration_get_f(again), 240, 1);
    int16_t box[4];
    hmv_player_box_get(again, box);
    EXPECT_EQ(box[3], 0) << "sound only";
    std::vector<int16_t> heard(2 * 2000, 0);
    hmv_player_sound_get_f(again, 150, 2000, heard.data());
    int loud = 0;
    for (int16_t v : heard) loud += std::abs(v) > 4000;
    EXPECT_GT(loud, 3000) << "the sound after the cut";
    hmv_player_dispose(again);
}

TEST_F(Movies, CuttingAllPicturesLeavesTheBarAtTheBottom) {
    const FM_FILE_IDENTIFIER_TYPE f = movie("all.mov", 5, 120, 90);
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    const int32_t id = vw_id_get_f(w);
    gm_2d_rect_type size_before{};
    w->bounds_get(&size_before);
    EXPECT_EQ(qmw_command_function_select_all(17, 0, id, CM_PHASE_RUN), 1);
    EXPECT_EQ(qmw_command_function_cut(13, 0, id, CM_PHASE_RUN), 1);
    gm_2d_rect_type size_after{};
    w->bounds_get(&size_after);
    EXPECT_EQ(size_after.bottom, size_before.bottom);
    EXPECT_EQ(size_after.right, size_before.right);
    const QTC_MOVIE_CONTROLLER* c = w->movie_controller_get_f();
    EXPECT_TRUE(c->visible);
    EXPECT_EQ(c->bar.bottom, size_after.bottom - 1);
    EXPECT_EQ(c->bar.bottom - c->bar.top, QTC_BAR_HEIGHT);
    EXPECT_TRUE(w->close_f(false));
}

// A press on the window's local point `from`, moved through `path` and let go at its last point
// (shift held throughout when asked), taken by the event loop.
void window_drag(int32_t window, gm_2d_point_type from, std::initializer_list<gm_2d_point_type> path, bool shift) {
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(window, &content);
    SDL_Event key{};
    key.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    key.key.keysym.sym = SDLK_LSHIFT;
    if (shift) {
        key.type = SDL_KEYDOWN;
        key.key.keysym.mod = KMOD_LSHIFT;
        hs_headless_event_push(key, hs_ticks_f());
    }
    uint32_t tick = hs_ticks_f();
    gm_2d_point_type last = from;
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, content.left + from.h, content.top + from.v), tick);
    for (gm_2d_point_type p : path) {
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEMOTION, content.left + p.h, content.top + p.v), tick += 3);
        last = p;
    }
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, content.left + last.h, content.top + last.v), tick + 3);
    if (shift) {
        key.type = SDL_KEYUP;
        key.key.keysym.mod = KMOD_NONE;
        hs_headless_event_push(key, tick + 4);
    }
    for (int i = 0; i < 8; ++i) ev_event_handle_e(0);
    hs_headless_ticks_advance(60); // past the double-click time
}

// A shift-drag on the track selects from where the time stood to the image under the pointer
// where it is let go (not the farthest it went), to the frame; Cut then takes those frames
// and no more.
TEST_F(Movies, AShiftDragOnTheTrackSelectsToTheFrameWhereItIsLetGo) {
    const FM_FILE_IDENTIFIER_TYPE f = movie("six.mov", 180, 480, 32); // six seconds, 20 units an image
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    ASSERT_NE(w, nullptr);
    const int32_t id = vw_id_get_f(w);
    MovieType* m = w->movie_get_f();
    const gm_2d_rect_type& bar = w->movie_controller_get_f()->bar;
    const hg_rect track = hg_look_movie_bar_track_get({bar.top, bar.left, bar.bottom, bar.right});
    const int32_t width = track.right - track.left - 1;
    ASSERT_GT(width, 180) << "under a pixel an image: the time under the pointer is the image's own";
    const auto at = [&](int32_t time) {
        return gm_2d_point_type{int16_t(track.top + 2), int16_t(track.left + (time * width + 1800) / 3600)};
    };
    window_drag(id, at(600), {}, false);
    EXPECT_EQ(hmv_player_time_get_f(m), 600) << "a click: the time there";
    window_drag(id, at(610), {at(1200), at(2160), at(1790)}, true);
    int32_t start = -1, length = -1;
    hmv_player_selection_get(m, &start, &length);
    EXPECT_EQ(start, 600);
    EXPECT_EQ(length, 1200) << "to the frame under the release, three seconds in";
    EXPECT_EQ(hmv_player_time_get_f(m), 1800);
    // A plain drag moves the time along and leaves no selection.
    window_drag(id, at(300), {at(900), at(1500)}, false);
    EXPECT_EQ(hmv_player_time_get_f(m), 1500);
    hmv_player_selection_get(m, &start, &length);
    EXPECT_EQ(length, 0);

    window_drag(id, at(600), {}, false);
    window_drag(id, at(600), {at(1800)}, true);
    EXPECT_EQ(qmw_command_function_cut(13, 0, id, CM_PHASE_RUN), 1);
    EXPECT_EQ(hmv_player_duration_get_f(m), 2400) << "60 images cut, no more";
    EXPECT_TRUE(w->close_f(false));
}

// A movie whose pictures cannot all be read (one damaged byte in its header, found by fuzzing)
// shows what it can and says so once, naming the file; it is stopped, and saving it stops too,
// leaving nothing half written.
TEST_F(Movies, ADamagedMovieSaysSoOnceAndStops) {
    std::filesystem::copy_file(std::string(ZV_TEST_DATA_DIR) + "/movie/damaged_picture.avi", root_ + "/damaged.avi");
    const FM_FILE_IDENTIFIER_TYPE f = file("damaged.avi");
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    ASSERT_NE(w, nullptr);
    const int32_t id = vw_id_get_f(w);
    EXPECT_EQ(qmw_command_function_animate(20, 0, id, CM_PHASE_RUN), 1);
    updates_run();
    w->movie_view_get_f()->idle();
    ASSERT_TRUE(em_error_occurred_f()) << "the damage is told";
    char message[256] = "";
    em_error_message_get(message, sizeof message);
    EXPECT_NE(std::string(message).find("damaged.avi"), std::string::npos) << message;
    EXPECT_FALSE(w->playing_f()) << "stopped";
    em_error_reset();
    vw_view_window_touch(id, nullptr);
    updates_run();
    w->movie_view_get_f()->idle();
    EXPECT_FALSE(em_error_occurred_f()) << "told once";
    EXPECT_NE(hmv_player_write(w->movie_get_f(), root_ + "/copy.mov"), 0);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/copy.mov"));
    EXPECT_TRUE(w->close_f(false));
}

// ---- pixmaps ----

TEST_F(Movies, PixmapSharersTakeUpEachNewImageOnce) {
    const FM_FILE_IDENTIFIER_TYPE f = movie("t.mov", 10);
    PIX_PIXMAP_HNDL p = qtu_quicktime_file_pixmap_get_f(&f);
    ASSERT_TRUE(p);
    EXPECT_TRUE(qix_pixmap_is_movie_f(p));
    auto pixel = [&] {
        const int32_t v = pix_pixmap_image_lock_f(p)[100];
        pix_pixmap_image_unlock(p);
        return v & 0xFF;
    };
    EXPECT_EQ(pixel(), 0);
    dt_data_reference_add_f(p, DT_REF_KIND_STORE_REFERENCES_ON_DISK); // two textures share it
    EXPECT_TRUE(qix_quicktime_pixmap_frame_set_f(p, 3, 1800));
    EXPECT_EQ(pixel(), 30);
    EXPECT_TRUE(qix_quicktime_pixmap_frame_set_f(p, 3, 1800));
    EXPECT_FALSE(qix_quicktime_pixmap_frame_set_f(p, 3, 1800));
    // Before 'PIX1' the movie's time 0.
    pix_pixmap_animation_frame_start_set_e(p, 5);
    EXPECT_TRUE(qix_quicktime_pixmap_frame_set_f(p, 2, 1800));
    EXPECT_EQ(pixel(), 0);
    // A new box, a new buffer; only what fits the pixmap is copied.
    auto* companion = static_cast<qix_movie_class*>(dtm_data_memory_only_field_obj_get_f(p));
    ASSERT_NE(companion, nullptr);
    const std::vector<uint32_t>* first = companion->world_get_f();
    const int16_t bigger[4] = {0, 0, 96, 128};
    hmv_player_box_set(companion->movie_get_f(), bigger);
    EXPECT_TRUE(qix_quicktime_pixmap_movie_image_update_f(p));
    ASSERT_NE(companion->world_get_f(), nullptr);
    EXPECT_EQ(companion->world_get_f()->size(), size_t(128 * 96));
    (void)first;
    pix_pixmap_dispose(p);
    pix_pixmap_dispose(p);
}

// First Frame is grey where the movie already is at its first frame, Last Frame at its last;
// Play shows itself at once (the bar's play button), not only when the first frame is due.
TEST_F(Movies, FirstAndLastFrameAreGreyAtTheirEndsAndPlayShowsAtOnce) {
    const FM_FILE_IDENTIFIER_TYPE f = movie("start.mov", 10);
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    ASSERT_NE(w, nullptr);
    const int32_t id = vw_id_get_f(w);
    MovieType* m = w->movie_get_f();
    const struct {
        int16_t command;
        bool first_frame_enabled, last_frame_enabled; // after it ran
    } steps[] = {{QMW_COMMAND_LAST, true, false}, {QMW_COMMAND_REWIND, false, true}};
    EXPECT_EQ(qmw_command_function_rewind(QMW_COMMAND_REWIND, 0, id, CM_PHASE_ENABLE), 0) << "at the start";
    EXPECT_EQ(qmw_command_function_last(QMW_COMMAND_LAST, 0, id, CM_PHASE_ENABLE), 1) << "at the start";
    for (const auto& step : steps) {
        EXPECT_EQ(cm_command_do_f(step.command, 0, id, CM_PHASE_RUN), 1) << step.command;
        EXPECT_EQ(qmw_command_function_rewind(QMW_COMMAND_REWIND, 0, id, CM_PHASE_ENABLE), step.first_frame_enabled)
            << step.command;
        EXPECT_EQ(qmw_command_function_last(QMW_COMMAND_LAST, 0, id, CM_PHASE_ENABLE), step.last_frame_enabled)
            << step.command;
    }
    EXPECT_EQ(hmv_player_time_get_f(m), 0);
    zv_updates_run();
    const std::vector<uint32_t> before = screen_read();
    EXPECT_EQ(qmw_command_function_animate(QMW_COMMAND_ANIMATE, 0, id, CM_PHASE_RUN), 1);
    zv_updates_run();
    EXPECT_NE(screen_read(), before) << "Play changed nothing on screen";
    EXPECT_EQ(qmw_command_function_stop(QMW_COMMAND_STOP, 0, id, CM_PHASE_RUN), 1);
}

} // namespace
