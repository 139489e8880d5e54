// Choosing a dance's soundtrack: the commands, the file choosers, the choose dialog with its
// path pop-up, and the labels of an audio CD track, in a saved dance and an older record.
#include "../stage/stage_fixture.h"
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include <cstring>

#include "core/menu_hooks.h"
#include "dance/dance_timer.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "host/gfx2d/gfx2d.h"
#include "platform/dialog_script.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "sound/sound.h"
#include "sound/soundtrack_choice.h"
#include "timers/timer_quicktime_movie.h"
#include "view_framework/popup_menus.h"
#include "view_framework/view_item_functions.h"

namespace {

// SetUp loads this menu so that its items exist to carry marks; checked() then reads the marks
// back after a command has run.
constexpr int16_t kSoundMenu = 38;

// Joins the stage's document and window with a temporary folder of soundtrack files. The dialogs
// open and close inside the call under test, so a test queues its typing and keys first and then
// makes the call.
class Soundtrack : public StageTest, public TempFolder {
protected:
    void SetUp() override {
        StageTest::SetUp();
        snd_sound_formats_register();
        // The Sound menu's items carry the check marks, as the program's menus set them.
        mn_menu_load(kSoundMenu);
        // The hook passes check marks on to the loaded menu. Without it a mark set by the command
        // code would not reach the place where checked() looks.
        MNH_MENU_HOOKS menus{};
        menus.item_check = [](int16_t menu, int16_t item, bool checked) { mn_item_check(menu, item, checked); };
        mnh_menu_hooks.install(menus);
        folder_make("zv-soundtrack");
        // The four files have the same one-character content, so whatever tells a MIDI file, a
        // sound file and a CD track apart in these tests has to go by the name.
        for (const char* name : {"a.wav", "b.mid", "tune.wav", "track1.cdda"}) write(name, "x");
        saved_version_ = en_quick_time_version;
        // This is a global, so the old value is kept first and TearDown puts it back; otherwise
        // later tests would run with 1.
        en_quick_time_version = 1;
        at_folder();
    }
    // Undoes SetUp from the outside in: the global and the hooks are put back and the folder is
    // removed while the stage still stands, and the stage itself goes last.
    void TearDown() override {
        en_quick_time_version = saved_version_;
        mnh_menu_hooks.reset();
        folder_remove();
        StageTest::TearDown();
    }
    // The file dialogs open in the temporary folder.
    void at_folder() {
        FM_FILE_IDENTIFIER_TYPE anchor = file("a.wav");
        fmd_default_location_set_f(&anchor);
    }
    // Sends the command straight to the run phase on the stage window and hands back its result.
    // The call returns once the dialogs it opened have been answered by the queued keys.
    uint8_t run(int16_t command) { return cm_command_do_f(command, 0, window_, CM_PHASE_RUN); }
    // Asks for the movie timer's record by kind, not for the record of the timer in use, so it can
    // still be read after the dance has gone back to the tick clock.
    DT_DATA_HNDL parameters() const {
        return dnt_dance_timer_kind_param_hndl_get_f(document_, TIM_KIND_QUICKTIME_MOVIE);
    }
    // A document of -1 stands for the fixture's own. A record without a path gives an empty
    // string, and the folder is left out of the result so that tests can compare plain file names.
    std::string soundtrack_name(int32_t document = -1) const {
        DT_DATA_HNDL p =
            dnt_dance_timer_kind_param_hndl_get_f(document == -1 ? document_ : document, TIM_KIND_QUICKTIME_MOVIE);
        FP_FILE_PATH_TYPE path = tqm_timer_quicktime_movie_file_path_get_f(p);
        if (!path) return "";
        char name[256] = "";
        fp_file_path_file_name_get(path, name, sizeof name);
        return name;
    }
    // The two enable calls bring the marks up to date before one is read, since a mark left from
    // before the last command would be stale. The result is also false when the command is found
    // in no menu.
    bool checked(int16_t command) {
        int16_t menu = 0, item = 0;
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        return cm_command_menu_find_f(command, &menu, &item) && mn_item_mark_get_f(menu, item) != 0;
    }
    static void tab_key() { key(SDL_SCANCODE_TAB, SDLK_TAB); }

    int32_t saved_version_ = 0;
};

TEST_F(Soundtrack, WithoutOneTheChooserOpensAndCancelChangesNothing) {
    // Queued ahead of the command: the chooser takes this Escape as soon as it opens.
    escape_key();
    run(SND_COMMAND_SOUNDTRACK_MOVIE);
    EXPECT_EQ(soundtrack_name(), "");
    EXPECT_EQ(dnt_dance_timer_kind_get_f(document_), TIM_KIND_TICKS);
    EXPECT_FALSE(dc_document_changed_get_f(document_));

    type("tune.wav");
    return_key();
    ASSERT_EQ(run(SND_COMMAND_SOUNDTRACK_MOVIE), 1);
    EXPECT_EQ(soundtrack_name(), "tune.wav");
    EXPECT_EQ(dnt_dance_timer_kind_get_f(document_), TIM_KIND_QUICKTIME_MOVIE);
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    EXPECT_TRUE(checked(SND_COMMAND_SOUNDTRACK_MOVIE));
    EXPECT_FALSE(checked(SND_COMMAND_SOUNDTRACK_MIDI)) << "a sound file is no MIDI file";
    EXPECT_FALSE(checked(SND_COMMAND_SOUNDTRACK_CD));
    EXPECT_FALSE(checked(SND_COMMAND_NO_SOUNDTRACK));

    // With a soundtrack the choose dialog comes first; Cancel there keeps it.
    escape_key();
    // The command returns 1 even though the dialog is cancelled, so it is the unchanged name below
    // that shows the cancel worked.
    EXPECT_EQ(run(SND_COMMAND_SOUNDTRACK_MOVIE), 1);
    EXPECT_EQ(soundtrack_name(), "tune.wav");

    // No Soundtrack: the tick clock again, the file kept for the next choice.
    ASSERT_EQ(run(SND_COMMAND_NO_SOUNDTRACK), 1);
    EXPECT_EQ(dnt_dance_timer_kind_get_f(document_), TIM_KIND_TICKS);
    EXPECT_TRUE(checked(SND_COMMAND_NO_SOUNDTRACK));
    EXPECT_FALSE(checked(SND_COMMAND_SOUNDTRACK_MOVIE));
    // Going back to ticks changes the timer kind but leaves the movie record and its path in the
    // document.
    EXPECT_EQ(soundtrack_name(), "tune.wav");
}

TEST_F(Soundtrack, TheMidiChooserListsMidiFilesOnlyAndItsItemAloneIsChecked) {
    key(SDL_SCANCODE_DOWN, SDLK_DOWN); // the first row: b.mid, not a.wav
    return_key();
    ASSERT_EQ(run(SND_COMMAND_SOUNDTRACK_MIDI), 1);
    EXPECT_EQ(soundtrack_name(), "b.mid");
    // Only the item that chose it is checked.
    EXPECT_TRUE(checked(SND_COMMAND_SOUNDTRACK_MIDI));
    EXPECT_FALSE(checked(SND_COMMAND_SOUNDTRACK_MOVIE));
    EXPECT_FALSE(checked(SND_COMMAND_SOUNDTRACK_CD));
    EXPECT_FALSE(checked(SND_COMMAND_NO_SOUNDTRACK));
}

// No audio CD here: CD mode opens the chooser where it always opens.
TEST_F(Soundtrack, CdModeWithoutACdOpensTheChooserAtItsUsualPlace) {
    FM_FILE_IDENTIFIER_TYPE cd{};
    // The test rests on this: with a CD found, the chooser could open in another place and the
    // typed name would not lead to tune.wav.
    EXPECT_FALSE(mdc_find_cd_f(&cd));
    type("tune.wav");
    return_key();
    ASSERT_EQ(run(SND_COMMAND_SOUNDTRACK_CD), 1);
    EXPECT_EQ(soundtrack_name(), "tune.wav");
    // The CD command was run, yet the movie item gets the mark, because the mark follows the kind
    // of file chosen and tune.wav is not a CD track.
    EXPECT_TRUE(checked(SND_COMMAND_SOUNDTRACK_MOVIE));
}

// A CD track asks for its labels; they survive saving and reopening the dance.
TEST_F(Soundtrack, ACdTrackIsLabelledAndItsLabelsAreSaved) {
    // One queue serves two dialogs: the name and the first Return answer the file chooser, and the
    // rest fills the label dialog that the same command opens next, with Tab moving to the second
    // field.
    type("track1.cdda");
    return_key();
    text_type("Bolero");
    tab_key();
    text_type("Ravel");
    return_key();
    ASSERT_EQ(run(SND_COMMAND_SOUNDTRACK_MOVIE), 1);
    ASSERT_TRUE(mdc_cd_track_is_f(tqm_timer_quicktime_movie_file_path_get_f(parameters())));
    EXPECT_TRUE(checked(SND_COMMAND_SOUNDTRACK_CD));
    EXPECT_FALSE(checked(SND_COMMAND_SOUNDTRACK_MOVIE));
    // Room for a label of 50 characters and its terminator.
    char first[51], second[51];
    ASSERT_TRUE(mdc_cd_labels_get_f(dt_data_field_hndl_get_f(parameters(), MDC_LABEL_KIND), first, second));
    EXPECT_STREQ(first, "Bolero");
    EXPECT_STREQ(second, "Ravel");

    const FM_FILE_IDENTIFIER_TYPE saved = file("labelled.zva");
    // Returns an error code, so false means the file was written.
    ASSERT_FALSE(dc_document_save_as_file_e(document_, &saved));
    const int32_t reopened = dc_document_read_f(&saved, FM_READ_ONLY); // the saved dance holds the file
    ASSERT_NE(reopened, -1);
    // The record is taken from the reopened document. parameters() would read the one still in
    // memory and prove nothing about the file.
    DT_DATA_HNDL p = dnt_dance_timer_kind_param_hndl_get_f(reopened, TIM_KIND_QUICKTIME_MOVIE);
    ASSERT_TRUE(mdc_cd_labels_get_f(dt_data_field_hndl_get_f(p, MDC_LABEL_KIND), first, second));
    EXPECT_STREQ(first, "Bolero");
    EXPECT_STREQ(second, "Ravel");
    EXPECT_EQ(soundtrack_name(reopened), "track1.cdda");
}

// A label record written before, 160 bytes with its texts at 59 and 109, reads, and the label
// dialog grows it.
TEST_F(Soundtrack, AnOldLabelRecordReadsAndGrows) {
    // A record of its own that belongs to no document, so the test disposes of it at the end.
    DT_DATA_HNDL p = tqm_timer_quicktime_movie_param_hndl_create_f();
    ASSERT_TRUE(p);
    DT_DATA_HNDL old =
        dt_data_element_add_without_template_f(p, -1, MDC_LABEL_KIND, MDC_LABEL_OLD_SIZE, 0, DT_ELEMENT_KIND_NULL);
    ASSERT_TRUE(old);
    // The handle from the add only serves to show that it worked; the record to write into is
    // looked up again by its kind.
    old = dt_data_field_hndl_get_f(p, MDC_LABEL_KIND);
    // Written as raw bytes because the old text offsets are not those of the present struct's
    // label fields.
    char* bytes = reinterpret_cast<char*>(*old.as<MDC_CD_LABEL_TYPE>());
    std::strcpy(bytes + MDC_LABEL_OLD_FIRST, "Old Title");
    // The longest text that fits: 50 characters from offset 109 fill bytes 109 to 158, and the
    // terminator takes byte 159, the last of the 160.
    std::strcpy(bytes + MDC_LABEL_OLD_SECOND, std::string(50, 'x').c_str());
    char first[51], second[51];
    ASSERT_TRUE(mdc_cd_labels_get_f(old, first, second));
    EXPECT_STREQ(first, "Old Title");
    EXPECT_EQ(std::string(second), std::string(50, 'x'));

    // Goes into the first field; there is no Tab, so the second field gets no typing.
    text_type("New");
    return_key();
    EXPECT_TRUE(mdc_movie_dialog_label_class::do_f(p));
    // Fetched anew, since the dialog has replaced the 160-byte layout with a larger one.
    DT_DATA_HNDL grown = dt_data_field_hndl_get_f(p, MDC_LABEL_KIND);
    MDC_CD_LABEL_TYPE* l = *grown.as<MDC_CD_LABEL_TYPE>();
    EXPECT_EQ(l->header.fixed_size, int32_t(sizeof(MDC_CD_LABEL_TYPE)));
    EXPECT_EQ(l->header.version, MDC_LABEL_VERSION);
    EXPECT_EQ(l->header.selection_before.selection_start, 0) << "the header has its own fields back";
    ASSERT_TRUE(mdc_cd_labels_get_f(grown, first, second));
    EXPECT_STREQ(first, "New");
    // The fifty x of the old record are not carried over into a field that was left untouched.
    EXPECT_STREQ(second, "");

    // Cancel puts the record back as it was.
    text_type("Other");
    escape_key();
    EXPECT_FALSE(mdc_movie_dialog_label_class::do_f(p));
    ASSERT_TRUE(mdc_cd_labels_get_f(dt_data_field_hndl_get_f(p, MDC_LABEL_KIND), first, second));
    EXPECT_STREQ(first, "New");
    dt_data_dispose(p);
}

// The choose dialog over a dance with a soundtrack: its folder path, Locate and Choose.
TEST_F(Soundtrack, TheChooseDialogShowsTheFoldersOfItsSoundtrack) {
    DT_DATA_HNDL p = tqm_timer_quicktime_movie_param_hndl_create_f();
    const FM_FILE_IDENTIFIER_TYPE tune = file("tune.wav");
    ASSERT_TRUE(tqm_timer_quicktime_movie_file_path_set_f(p, &tune));
    auto* dialog = new mdc_movie_dialog_choose_class;
    // The dialog works on p itself, not on the document's record. The test keeps ownership of p
    // and therefore disposes of the dialog first and of p after it.
    ASSERT_NE(dialog->data_dialog_init_e(VW_WINDOW_KIND_MOVIE_CHOICE, DIC_STYLE_MOVABLE_MODAL, "Soundtrack",
                                         MDC_CHOOSE_TEMPLATE, p),
              -1);
    auto* menu = dynamic_cast<pmc_popup_menu_control*>(vi_view_item_hndl_get_f(dialog->id_get_f(), MDC_ITEM_PATH));
    ASSERT_NE(menu, nullptr);
    const int16_t m = menu->menu_id_get_f();
    char text[256];
    // Items count from 1 and climb from the file: 1 is the file, 2 its folder, then the folders
    // above, and the volume last. Of those checked here, only the file is enabled.
    mn_item_string_get(m, 1, text);
    EXPECT_STREQ(text, "tune.wav");
    EXPECT_TRUE(mn_item_enable_get_f(m, 1));
    const std::string folder = std::filesystem::path(folder_).filename().string();
    mn_item_string_get(m, 2, text);
    EXPECT_EQ(text, folder);
    EXPECT_FALSE(mn_item_enable_get_f(m, 2));
    const int16_t last = mn_menu_item_count_get_f(m); // the volume, after the folders
    // Three is the least possible: the file, one folder and the volume.
    EXPECT_GE(last, 3);
    EXPECT_FALSE(mn_item_enable_get_f(m, last));
    EXPECT_EQ(menu->value_get_f(), 1);
    for (int16_t item : {MDC_ITEM_LOCATE, MDC_ITEM_CHOOSE})
        EXPECT_TRUE(vi_view_item_hndl_get_f(dialog->id_get_f(), item)->visable_get_f());
    // The loop relies on the label items having consecutive numbers. They stay hidden because
    // tune.wav is not a CD track.
    for (int16_t item = MDC_ITEM_LABEL_1; item <= MDC_ITEM_LABEL_2_TITLE; ++item)
        EXPECT_FALSE(vi_view_item_hndl_get_f(dialog->id_get_f(), item)->visable_get_f()) << item;
    // Choose puts another file in and the path follows.
    type("b.mid");
    return_key();
    EXPECT_TRUE(dialog->movie_choose_f());
    mn_item_string_get(m, 1, text);
    EXPECT_STREQ(text, "b.mid");
    dialog->dispose();
    dt_data_dispose(p);
}

class SoundtrackScreenshot : public Soundtrack {
protected:
    // SDL reads the driver name when its video starts, so the variable has to be set before the
    // base SetUp runs.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Soundtrack::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

// The choose dialog of a labelled CD track, as the user meets it.
TEST_F(SoundtrackScreenshot, TheChooseDialogOfALabelledCdTrack) {
    DT_DATA_HNDL p = tqm_timer_quicktime_movie_param_hndl_create_f();
    const FM_FILE_IDENTIFIER_TYPE track = file("track1.cdda");
    ASSERT_TRUE(tqm_timer_quicktime_movie_file_path_set_f(p, &track));
    DT_DATA_HNDL label = dt_data_element_add_without_template_f(p, -1, MDC_LABEL_KIND, sizeof(MDC_CD_LABEL_TYPE), 0,
                                                                DT_ELEMENT_KIND_NULL);
    ASSERT_TRUE(label);
    // The record was added at its full present size, so the version is set to match before the
    // texts go into the struct's own fields.
    label = dt_data_field_hndl_get_f(p, MDC_LABEL_KIND);
    (*label.as<MDC_CD_LABEL_TYPE>())->header.version = MDC_LABEL_VERSION;
    std::strcpy((*label.as<MDC_CD_LABEL_TYPE>())->label_1, "Bolero");
    std::strcpy((*label.as<MDC_CD_LABEL_TYPE>())->label_2, "Maurice Ravel");
    auto* dialog = new mdc_movie_dialog_choose_class;
    const int32_t id = dialog->data_dialog_init_e(VW_WINDOW_KIND_MOVIE_CHOICE, DIC_STYLE_MOVABLE_MODAL, "Soundtrack",
                                                  MDC_CHOOSE_TEMPLATE, p);
    ASSERT_NE(id, -1);
    // The counterpart of the plain sound file's dialog, where the same item is hidden.
    EXPECT_TRUE(vi_view_item_hndl_get_f(dialog->id_get_f(), MDC_ITEM_LABEL_1)->visable_get_f());
    vw_view_window_show(id);
    vw_view_window_touch(id, nullptr);
    // Gives the window time to draw before its pixels are taken.
    zv_updates_run(20);
    std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, "soundtrack_choose_dialog.png");
    dialog->dispose();
    dt_data_dispose(p);
}

} // namespace
