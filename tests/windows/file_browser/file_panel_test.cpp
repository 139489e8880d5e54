// The chooser offers a file to its panels in order: folders go to the file list, dances play in
// the animation panel (a damaged one shows its message there), palettes in the palette panel,
// anything else as text; a failure that no panel outlives shows in the text panel, and a
// waiting click keeps the preview as it was.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "../../support/sdl_mouse_event.h"
#include "core/environment_state.h"
#include "dance/stance_palette.h"
#include "file/file_formats.h"
#include "file_browser/animation_preview_panel.h"
#include "file_browser/document_preview_panels.h"
#include "file_browser/file_panel.h"
#include "file_browser/joint_map_preview_panel.h"
#include "joint_map_window/joint_map_list_view.h"
#include "dance/dance.h"
#include "dance/key_frame.h"
#include "dt_data/dt_data_traverse.h"
#include "model_file/model_file.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_info_file.h"
#include "view_framework/popup_menus.h"
#include "file_browser/text_preview_panels.h"
#include "movies/movie_view.h"
#include "movies/quicktime_utilities.h"
#include "file_browser_fixture.h"
#include "palettes/stance_view.h"
#include "view_framework/file_list_view.h"

namespace {

// Offers files of many kinds to the preview chooser and checks which child panel takes each, what
// it shows, and which documents the preview holds or lets go. SetUp builds the chooser in the
// fixture's host, and the helpers find a child by its class, so a test names the panel it expects
// as a template argument. After an offer through open_f or preview_open_f, current_panel_get_f
// gives the taker, or null when the file is refused. Many tests end by checking that no error is
// left pending. The movie fixture turns movies on before it builds its chooser, because the movie
// panel is there only with movies on.
class Chooser : public FileBrowserTest {
protected:
    void SetUp() override {
        FileBrowserTest::SetUp();
        chooser_ = fpp_file_preview_panel_class::file_preview_panel_create_f(host(), 1000, 0, 0, 0, 0, 0);
        ASSERT_NE(chooser_, nullptr);
    }
    template <class P>
    P* panel() const {
        for (int32_t i = 0; i < chooser_->child_count_get_f(); ++i)
            if (auto* p = dynamic_cast<P*>(chooser_->child_get_f(i))) return p;
        // Null tells a test that the chooser has no such panel, which is how the absence of the
        // movie panel is checked.
        return nullptr;
    }
    template <class P>
    bool shown() const {
        // Being the current panel is not enough: its view must be visible as well.
        return chooser_->current_panel_get_f() == panel<P>() && panel<P>()->visable_get_f();
    }
    std::string text() const {
        // Twice the limit and a terminator, so text kept beyond the limit would show up in the
        // comparison and not be cut off here.
        char buffer[TPP_TEXT_LIMIT * 2 + 1];
        chooser_->text_panel_get_f()->string_get(buffer, int16_t(sizeof buffer));
        return buffer;
    }
    std::string animation_message() const {
        char buffer[256];
        panel<app_animation_preview_panel_class>()->message_get(buffer, sizeof buffer);
        return buffer;
    }
    // The file the panel was last offered (empty name: never).
    template <class P>
    std::string offered() const {
        FM_FILE_IDENTIFIER_TYPE id{};
        panel<P>()->file_identifier_get(&id);
        return id.name;
    }

    std::vector<std::string> map_rows() const {
        std::vector<std::string> rows;
        cmb_combo_box_class* box = panel<jmp_joint_map_preview_panel_class>()->map_box_get_f();
        for (int32_t row = 0; row < box->row_count_get_f(); ++row) {
            // Cleared for each row, so a row that writes nothing reads as empty and not as the row
            // before it.
            char text[JMP_ROW_SIZE] = "";
            box->row_string_get(row, text, JMP_ROW_SIZE);
            rows.push_back(text);
        }
        return rows;
    }

    fpp_file_preview_panel_class* chooser_ = nullptr;
};

TEST_F(Chooser, AFolderGoesToTheFileListAndNoOtherPanelIsAsked) {
    std::filesystem::create_directories(path("inner"));
    written("inner/a.txt", "a");
    const FM_FILE_IDENTIFIER_TYPE folder = file("inner");
    EXPECT_TRUE(chooser_->open_f(&folder));
    EXPECT_TRUE(shown<flp_file_list_preview_panel_class>());
    EXPECT_EQ(panel<flp_file_list_preview_panel_class>()->file_list_view_get_f()->row_count_get_f(), 1);
    // Empty names show that these panels were not even offered the folder, which is more than
    // their having refused it.
    EXPECT_EQ(offered<app_animation_preview_panel_class>(), "");
    EXPECT_EQ(offered<tpp_text_preview_panel_class>(), "");
}

TEST_F(Chooser, ADancePlaysTheWholeDanceAndIsReleasedWhenTheNextFileComes) {
    const FM_FILE_IDENTIFIER_TYPE dance = dance_saved("dance.zva");
    // The fixture's own dance is closed first; otherwise the search for a dance document below
    // could find it in place of the preview's.
    dc_document_dispose_f(document_, true);
    document_ = -1;
    EXPECT_TRUE(chooser_->open_f(&dance));
    ASSERT_TRUE(shown<app_animation_preview_panel_class>());
    auto* animation = panel<app_animation_preview_panel_class>();
    const int32_t previewed = animation->document_id_get_f();
    ASSERT_NE(previewed, -1);
    EXPECT_TRUE(animation->playing_f()) << "from frame 0 to " << APP_PLAY_ALL_END;
    EXPECT_EQ(animation_message(), "");
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE), previewed) << "one document, no window";
    const FM_FILE_IDENTIFIER_TYPE text = written("note.txt", "hello");
    EXPECT_TRUE(chooser_->open_f(&text));
    EXPECT_TRUE(shown<tpp_text_preview_panel_class>());
    EXPECT_FALSE(animation->visable_get_f());
    // The id no longer leads to a document, so hiding the panel also gave up what it had loaded.
    EXPECT_EQ(dc_document_hndl_get_f(previewed), nullptr) << "the preview's document is released";
}

TEST_F(Chooser, ADamagedDanceIsTakenWithItsMessageInTheAnimationPanel) {
    const FM_FILE_IDENTIFIER_TYPE damaged = document_file("damaged.zva", DC_KIND_DANCE, true);
    // Opening the file directly gives the message to expect. The error is then reset, so that
    // whatever the panel reports comes from its own attempt.
    EXPECT_EQ(dc_document_open_without_windows_f(&damaged, FM_READ_ONLY), -1);
    char reported[FPP_ERROR_TEXT_SIZE] = "";
    em_error_message_get(reported, sizeof reported);
    em_error_reset();
    // Guards the comparison below, which two empty strings would also pass.
    ASSERT_STRNE(reported, "");
    EXPECT_TRUE(chooser_->open_f(&damaged));
    EXPECT_TRUE(shown<app_animation_preview_panel_class>());
    EXPECT_EQ(animation_message(), reported);
    EXPECT_EQ(panel<app_animation_preview_panel_class>()->document_id_get_f(), -1);
    EXPECT_FALSE(em_error_occurred_f()) << "nothing left for an alert from idle";
}

TEST_F(Chooser, SkeletonInfoFoldersAndJobsAreNeverDances) {
    ffr_file_format_add_f(fourcc("ZVI "), "Skeleton Info");
    // Written with the dance document kind but the skeleton info file type, so a panel that went
    // by the document kind alone would take it for a dance.
    const FM_FILE_IDENTIFIER_TYPE info = document_file("figure.zvi", DC_KIND_DANCE, false, fourcc("ZVI "));
    const FM_FILE_IDENTIFIER_TYPE job = document_file("job.zvjob", DC_KIND_JOB, false, fourcc("JOB "));
    for (const FM_FILE_IDENTIFIER_TYPE& f : {info, job}) {
        // The result is ignored: who takes these files does not matter here, only that the
        // animation panel does not.
        chooser_->open_f(&f);
        EXPECT_NE(chooser_->current_panel_get_f(), panel<app_animation_preview_panel_class>()) << f.name;
        EXPECT_EQ(animation_message(), "") << f.name;
        // An error left by one file must not carry over to the next.
        em_error_reset();
    }
}

TEST_F(Chooser, JointMapsListBySkeletonsAMissingOneStandingAsTheFirstAndSwitchWithoutReopening) {
    const FM_FILE_IDENTIFIER_TYPE info = joint_map_file("figure.zvi", true);
    ASSERT_TRUE(chooser_->open_f(&info));
    ASSERT_TRUE(shown<jmp_joint_map_preview_panel_class>());
    auto* maps = panel<jmp_joint_map_preview_panel_class>();
    // Rows read source > destination. The first row's destination has no skeleton of its own in
    // the file and stands under the human skeleton's name.
    EXPECT_EQ(map_rows(), (std::vector<std::string>{"figure.obj > " + std::string(JMP_HUMAN_SKELETON_NAME),
                                                    "other.obj > figure.obj"}));
    const int32_t shown_document = maps->document_id_get_f();
    ASSERT_NE(shown_document, -1);
    jlv_joint_map_list_view* list = maps->main_view_get_f();
    EXPECT_TRUE(list->visable_get_f());
    ASSERT_NE(list->joints_maps_get_f(), nullptr);
    // The search returns a list of handles that the caller owns, hence the dispose after the
    // comparison; the skeletons in it stay with the document.
    DT_DATA_HNDL skeletons = dts_data_search_f(dc_document_data_hndl_get_f(shown_document), DT_DATA_KIND_SKELETON, 0);
    EXPECT_EQ(list->source_skeleton_get_f(), dt_data_element_hndl_get_f(skeletons, 0)) << "the first skeleton";
    dt_data_dispose(skeletons);
    // The second row: the same document, its source a copy of the open dance's figure.
    maps->map_box_get_f()->value_set(1);
    // The box's message is sent by hand, as a user's choice would send it, so that the panel acts
    // on the new value.
    maps->childs_message_f(maps->map_box_get_f(), 0, 0);
    EXPECT_EQ(maps->document_id_get_f(), shown_document);
    SK_SKELETON_HNDL dance_figure = ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(document_, 1));
    SK_SKELETON_HNDL source = list->source_skeleton_get_f();
    // Another handle with the same joint names: the preview works on a copy, so it neither changes
    // the open dance's figure nor depends on how long that lives.
    EXPECT_NE(source, dance_figure);
    EXPECT_TRUE(source && skc_skeletons_names_equal_f(source, dance_figure));
    // Leak checking sees the copy go with the next file.
    const FM_FILE_IDENTIFIER_TYPE text = written("note.txt", "hello");
    EXPECT_TRUE(chooser_->open_f(&text));
    EXPECT_EQ(dc_document_hndl_get_f(shown_document), nullptr) << "the preview's document is released";
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(Chooser, SkeletonInfoWithoutMapsIsTakenAndShowsNoneADamagedOneShowsItsMessage) {
    const FM_FILE_IDENTIFIER_TYPE info = joint_map_file("plain.zvi", false);
    EXPECT_TRUE(chooser_->open_f(&info));
    EXPECT_TRUE(shown<jmp_joint_map_preview_panel_class>());
    // A file without maps is still taken; its box stays empty and the list of entries is hidden.
    EXPECT_TRUE(map_rows().empty());
    EXPECT_FALSE(panel<jmp_joint_map_preview_panel_class>()->main_view_get_f()->visable_get_f());
    const FM_FILE_IDENTIFIER_TYPE damaged = document_file("damaged.zvi", DC_KIND_DANCE, true, SKI_FILE_TYPE);
    EXPECT_TRUE(chooser_->open_f(&damaged));
    // Unlike a damaged dance, whose own panel keeps the message, a damaged skeleton info file is
    // passed on and its failure is shown as text.
    EXPECT_TRUE(shown<tpp_text_preview_panel_class>());
    EXPECT_NE(text(), "");
    EXPECT_FALSE(em_error_occurred_f()) << "nothing left for an alert from idle";
}

TEST_F(Chooser, TextShowsTheFirst3000BytesUtf8CutAtACharacterAndEmptyFilesAreRefused) {
    const FM_FILE_IDENTIFIER_TYPE plain = written("plain.txt", std::string(5000, 'x'));
    EXPECT_TRUE(chooser_->open_f(&plain));
    EXPECT_TRUE(shown<tpp_text_preview_panel_class>());
    EXPECT_TRUE(text() == std::string(3000, 'x')) << text().size();
    // 2999 bytes of ASCII, then a two-byte character the limit would cut.
    const FM_FILE_IDENTIFIER_TYPE utf8 = written("utf8.txt", std::string(2999, 'y') + "\xC3\xA9" + "z");
    EXPECT_TRUE(chooser_->open_f(&utf8));
    // The limit falls after C3, the first byte of the pair. Keeping it would leave half a
    // character, so the text ends one byte short of 3000.
    EXPECT_TRUE(text() == std::string(2999, 'y')) << text().size();
    const FM_FILE_IDENTIFIER_TYPE accent = written("accent.txt", "caf\xC3\xA9");
    EXPECT_TRUE(chooser_->open_f(&accent));
    // The two bytes C3 A9 become the single byte 8E, which is e acute in Mac Roman.
    EXPECT_EQ(text(), "caf\x8E") << "UTF-8 shown as the program's text";
    const FM_FILE_IDENTIFIER_TYPE empty = written("empty.txt", "");
    EXPECT_FALSE(chooser_->open_f(&empty)) << "nothing taken";
    // The refusal also clears the chooser: the text shown for the file before does not stay.
    EXPECT_EQ(chooser_->current_panel_get_f(), nullptr);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(Chooser, Utf8PrefixesEndOnCharactersAndOtherBytesAreNoUtf8) {
    // The limit counts bytes, and expected is the length to keep, or -1 when the bytes are not
    // UTF-8. A character cut by the limit only shortens the prefix: "ab" and two of three bytes
    // give 2. A wrong byte inside the limit refuses the whole: E9 needs a follower and z is none.
    // The last case is split in two literals because a b straight after \xC3 would be read as part
    // of the escape.
    struct Case {
        std::string bytes;
        int32_t limit, expected;
    } cases[] = {
        {"abc", 3, 3},
        {"ab\xC3\xA9", 3, 2},     // the limit cuts the character
        {"ab\xE2\x82\xAC", 4, 2}, // three bytes, two kept
        {"ab\xE2\x82\xAC", 5, 5},
        {"ab\xE9z", 4, -1},      // Latin-1, not UTF-8
        {"\xC0\x80", 2, -1},     // overlong
        {"\xED\xA0\x80", 3, -1}, // a surrogate
        {"a\xC3"
         "b",
         3, -1}, // a lead byte without its follower
    };
    // Only the pointer and the limit are passed, so a case's limit must not exceed its number of
    // bytes.
    for (const Case& c : cases) EXPECT_EQ(tpp_utf8_prefix_length_f(c.bytes.data(), c.limit), c.expected) << c.bytes;
}

TEST_F(Chooser, AFailureNoPanelOutlivesShowsInTheTextPanel) {
    // A damaged palette menu: the file list fails to open it and the text panel refuses menus.
    const FM_FILE_IDENTIFIER_TYPE menu = document_file("menu.zvm", DC_KIND_PALETTE_MENU, true, fourcc("STMN"));
    // True although the menu could not be opened: showing the failure counts as taking the file.
    EXPECT_TRUE(chooser_->open_f(&menu));
    EXPECT_TRUE(shown<tpp_text_preview_panel_class>());
    EXPECT_NE(text(), "");
    EXPECT_FALSE(em_error_occurred_f());
}

// An untitled dance or palette among the open files has no file: it shows as a copy of the open
// document, and nothing of an earlier failure shows.
TEST_F(Chooser, UntitledOpenDocumentsShowAsCopiesWithNoMessage) {
    dancer_add();
    const int32_t palette = sn_stance_create_from_dancer_f(nullptr);
    ASSERT_NE(palette, -1);
    const FM_FILE_IDENTIFIER_TYPE menu = document_file("menu.zvm", DC_KIND_PALETTE_MENU, true, fourcc("STMN"));
    for (const int32_t document : {document_, palette}) {
        // Offered again before each document, so there is a failure on show that the next preview
        // has to clear away.
        ASSERT_TRUE(chooser_->open_f(&menu));
        ASSERT_TRUE(shown<tpp_text_preview_panel_class>()) << "a failure shown first";
        // The open files list a document's identifier, which holds only its name.
        FM_FILE_IDENTIFIER_TYPE untitled{};
        // False means the document has no file, yet the name is still filled in, and that name is
        // all the chooser gets to find the document by.
        ASSERT_FALSE(dc_document_file_identifier_get_f(document, &untitled));
        ASSERT_NE(untitled.name[0], 0);
        EXPECT_TRUE(chooser_->open_f(&untitled)) << untitled.name;
        fpn_file_panel_class* taker = document == palette
                                          ? static_cast<fpn_file_panel_class*>(panel<ppp_palette_preview_panel_class>())
                                          : panel<app_animation_preview_panel_class>();
        EXPECT_EQ(chooser_->current_panel_get_f(), taker) << untitled.name;
        const int32_t copy = taker->document_id_get_f();
        EXPECT_NE(copy, -1) << untitled.name;
        // A different id means the preview has its own document and not the one being edited.
        EXPECT_NE(copy, document) << untitled.name;
        EXPECT_EQ(animation_message(), "");
        EXPECT_FALSE(em_error_occurred_f());
    }
}

TEST_F(Chooser, APaletteShowsInThePalettePanel) {
    const int32_t palette = sn_stance_create_from_dancer_f(nullptr);
    ASSERT_NE(palette, -1);
    FM_FILE_IDENTIFIER_TYPE saved = file("stances.zvp");
    // A false result means no error. The palette stays open after it is saved, which is what lets
    // the preview share it.
    ASSERT_FALSE(dc_document_save_as_file_e(palette, &saved));
    EXPECT_TRUE(chooser_->open_f(&saved));
    EXPECT_TRUE(shown<ppp_palette_preview_panel_class>());
    EXPECT_EQ(panel<ppp_palette_preview_panel_class>()->document_id_get_f(), palette) << "the open palette is shared";
    chooser_->close();
    // Sharing must not pass ownership to the preview: closing the chooser leaves the palette open
    // for its other users.
    EXPECT_NE(dc_document_hndl_get_f(palette), nullptr) << "only the preview's reference goes";
}

TEST_F(Chooser, TheSameFileAgainStaysInItsPanelAndAWaitingClickKeepsThePreview) {
    const FM_FILE_IDENTIFIER_TYPE first = written("first.txt", "first");
    const FM_FILE_IDENTIFIER_TYPE second = written("second.txt", "second");
    EXPECT_TRUE(chooser_->preview_open_f(&first));
    EXPECT_TRUE(chooser_->preview_open_f(&first));
    EXPECT_TRUE(shown<tpp_text_preview_panel_class>());
    EXPECT_EQ(text(), "first");
    // The press stays in the queue unhandled. The offer that follows finds it waiting and gives up
    // before it touches the preview, so a user who is clicking is not held up by loading.
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, 5, 5), hs_ticks_f());
    EXPECT_FALSE(chooser_->preview_open_f(&second));
    EXPECT_EQ(text(), "first");
    EXPECT_FALSE(em_error_occurred_f());
}


// With movies the chooser has its movie panel, before the HTML and text panels.
class MovieChooser : public Chooser {
protected:
    void SetUp() override {
        // Kept for TearDown to put back, because the version is a global that outlives this test.
        saved_version_ = en_quick_time_version;
        // Calls the base fixture and not Chooser::SetUp, which would build the chooser before
        // movies are entered and so without a movie panel.
        FileBrowserTest::SetUp();
        en_quick_time_version = qtu_movies_enter_f();
        ASSERT_NE(en_quick_time_version, 0);
        // Pages and plain text are known by their extensions, as in the program.
        if (formats()) {
            ffr_file_format_add_f(fourcc("HTML"), "HTML");
            ffr_file_format_extension_set_f(fourcc("HTML"), "html");
            ffr_file_format_add_f(fourcc("TEXT"), "Text");
            ffr_file_format_extension_set_f(fourcc("TEXT"), "txt");
        }
        chooser_ = fpp_file_preview_panel_class::file_preview_panel_create_f(host(), 1000, 0, 0, 0, 0, 0);
        ASSERT_NE(chooser_, nullptr);
    }
    // Asked from SetUp, when the object is fully constructed, so a derived fixture's answer is the
    // one used.
    virtual bool formats() const { return true; }
    void TearDown() override {
        // The test that expects no movie panel relies on the version being zero again.
        en_quick_time_version = saved_version_;
        FileBrowserTest::TearDown();
    }
    // A sound file (a movie without images) of exactly `size` bytes.
    FM_FILE_IDENTIFIER_TYPE sound(const std::string& name, uint32_t size) {
        std::string bytes;
        // Appends the value in the machine's own byte order; RIFF wants little-endian, so the file
        // is valid on a little-endian machine.
        const auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
        bytes += "RIFF";
        // A RIFF size leaves out its own first 8 bytes: a file of 20000 bytes says 19992.
        u32(size - 8);
        bytes += "WAVEfmt ";
        // A 16-byte format chunk: PCM, one channel, 8000 samples a second, 16000 bytes a second
        // (8000 x 2), 2 bytes a sample frame, 16 bits a sample.
        u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
        bytes += "data";
        // The headers take 44 bytes, so size must be at least that; below it the subtraction would
        // wrap. 20000 bytes leave 19956 for sound, or 9978 samples.
        u32(size - 44);
        for (uint32_t i = 0; bytes.size() + 2 <= size; ++i) u16(uint16_t(i % 2 ? 3000 : -3000));
        // An odd size leaves one byte that no sample fits in. For 100001 bytes the sound data is
        // 99957, so a single zero fills the end and the file keeps its exact length.
        bytes.resize(size, '\0');
        return written(name, bytes);
    }
    int32_t saved_version_ = 0;
};

TEST_F(MovieChooser, SevenPanelsAndPlainTextPlaysAsAMovieUpTo100000Bytes) {
    EXPECT_NE(panel<qtp_quicktime_preview_panel_class>(), nullptr);
    const FM_FILE_IDENTIFIER_TYPE clip = sound("clip.wav", 20000);
    ASSERT_TRUE(chooser_->open_f(&clip));
    EXPECT_TRUE(shown<qtp_quicktime_preview_panel_class>());
    EXPECT_NE(panel<qtp_quicktime_preview_panel_class>()->movie_view_get_f()->movie_get_f(), nullptr);
    // Text the movie layer can play: as a movie up to the limit, past it as text.
    const FM_FILE_IDENTIFIER_TYPE at = sound("at.txt", QTP_TEXT_MOVIE_MAX);
    ASSERT_TRUE(chooser_->open_f(&at));
    EXPECT_TRUE(shown<qtp_quicktime_preview_panel_class>());
    // One byte longer and otherwise the same kind of file as the one before, so only the size can
    // send it to the text panel.
    const FM_FILE_IDENTIFIER_TYPE past = sound("past.txt", QTP_TEXT_MOVIE_MAX + 1);
    ASSERT_TRUE(chooser_->open_f(&past));
    EXPECT_TRUE(shown<tpp_text_preview_panel_class>());
    // The movie is let go once another panel takes over, and does not play on unseen.
    EXPECT_EQ(panel<qtp_quicktime_preview_panel_class>()->movie_view_get_f()->movie_get_f(), nullptr) << "closed";
    // A movie that does not open goes on to the text panel, without an error.
    const FM_FILE_IDENTIFIER_TYPE broken = written("broken.mov", "not even a movie");
    ASSERT_TRUE(chooser_->open_f(&broken));
    EXPECT_TRUE(shown<tpp_text_preview_panel_class>());
    EXPECT_EQ(text(), "not even a movie");
    EXPECT_FALSE(em_error_occurred_f());
}

// Neither pages nor plain text registered: a file of no known format is still asked whether it plays.
class MovieChooserWithoutFormats : public MovieChooser {
protected:
    bool formats() const override { return false; }
};

TEST_F(MovieChooserWithoutFormats, AFileOfNoKnownFormatThatPlaysIsAMovie) {
    const FM_FILE_IDENTIFIER_TYPE clip = sound("clip.snd", 20000);
    EXPECT_EQ(ffr_file_format_get_f(&clip), 0);
    // With no format registered for the extension, the answer has to come from whether the
    // contents can be played.
    EXPECT_TRUE(qmv_file_is_movie_f(&clip));
    ASSERT_TRUE(chooser_->open_f(&clip));
    EXPECT_TRUE(shown<qtp_quicktime_preview_panel_class>());
}

TEST_F(Chooser, WithoutMoviesThereIsNoMoviePanel) {
    EXPECT_EQ(en_quick_time_version, 0);
    EXPECT_EQ(panel<qtp_quicktime_preview_panel_class>(), nullptr);
}

} // namespace
