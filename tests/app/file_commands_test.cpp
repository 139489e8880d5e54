#include "app/file_commands.h"

#include <algorithm>
#include <vector>

#include "app/filter_registration.h"
#include "app_fixture.h"
#include "core/environment_state.h"
#include "core/platform_services.h"
#include "core/strings_by_number.h"
#include "dance/dance_document.h"
#include "documents/preferences.h"
#include "external_code_interface/filter_registry.h"
#include "host/image/image.h"
#include "movies/movie_view.h"
#include "movies/movie_window.h"
#include "pictures/pics_window.h"
#include "platform/dialog_internal.h"
#include "platform/event_loop.h"
#include "platform/standard_dialogs.h"
#include "platform/window_arrange.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton_file.h"
#include "sound/sound.h"
#include "support/log_lines.h"
#include "support/sdl_key_event.h"
#include "support/sdl_mouse_event.h"
#include "windows/movies/bar_movie.h"
#include "windows/windows_install.h"

namespace {

// A stand-in for the dance kind until the dance subsystem installs its own: the generic
// data-document operations over a directory root.
void stand_in_create(int32_t document) {
    dc_document_data_hndl_set(document, dt_data_directory_create_f(fourcc("TDOC")));
}
const FN_TABLE_RECORD_TYPE stand_in_table[] = {
    fn_entry(DC_OPERATION_CREATE, &stand_in_create),
    fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
    {FN_END_KEY, nullptr},
};

// The stand-in dance kind with a save the test can slow down: a slow save keeps the program from
// its input for two moments of the virtual clock, and notes whether the busy cursor showed.
struct slow_save_state {
    bool slow = false;
    bool busy_shown = false;
};
slow_save_state slow_save;
bool slow_save_function(int32_t document, int32_t file_reference) {
    const bool failed = dc_data_document_function_save_e(document, file_reference);
    if (slow_save.slow) hs_headless_ticks_advance(2 * HS_BUSY_DELAY_TICKS);
    slow_save.busy_shown = hs_busy_shown_f();
    return failed;
}
const FN_TABLE_RECORD_TYPE slow_save_table[] = {
    fn_entry(DC_OPERATION_CREATE, &stand_in_create),
    fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
    fn_entry(DC_OPERATION_SAVE, &slow_save_function),
    fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
    {FN_END_KEY, nullptr},
};

// The stand-in dance kind with a read that notes the window in front while it reads.
std::string front_title_while_reading;
bool read_noting_front(int32_t document, int32_t file_reference) {
    const int32_t front = hs_window_front_f();
    front_title_while_reading = front ? hs_window_title_get_f(front) : "";
    return dc_document_data_read_function_e(document, file_reference);
}
const FN_TABLE_RECORD_TYPE noting_read_table[] = {
    fn_entry(DC_OPERATION_CREATE, &stand_in_create),
    fn_entry(DC_OPERATION_OPEN, &read_noting_front),
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
    {FN_END_KEY, nullptr},
};

// The stand-in dance kind whose window opens where a dance saved before the browser stood at the
// left kept it: at the screen's left edge.
bool left_window_open(int32_t document) {
    const gm_2d_rect_type kept{60, 10, 360, 310};
    return vw_view_window_create_f(FC_WINDOW_TIMELINE, document, &kept, 0, "kept") < 0;
}
const FN_TABLE_RECORD_TYPE left_window_table[] = {
    fn_entry(DC_OPERATION_CREATE, &stand_in_create),
    fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
    fn_entry(DC_OPERATION_WINDOWS_OPEN, &left_window_open),
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
    {FN_END_KEY, nullptr},
};

class FileCommands : public AppTest {
protected:
    void TearDown() override {
        en_quick_time_version = 0;
        AppTest::TearDown();
    }

    // Saves a new document of `kind` (a directory root with `leaves` children of `leaf_bytes`) as `name`.
    FM_FILE_IDENTIFIER_TYPE document_file(const std::string& name, int16_t header_kind, int32_t leaves = 0,
                                          int32_t leaf_bytes = 88) {
        int32_t id = -1;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &id));
        DT_DATA_HNDL root = dt_data_directory_create_f(fourcc("TDOC"));
        for (int32_t i = 0; i < leaves; ++i)
            dt_data_element_add_without_template_f(root, -1, fourcc("TLEF"), leaf_bytes, 4, DT_ELEMENT_KIND_GENERIC);
        dc_document_data_hndl_set(id, root);
        FM_FILE_IDENTIFIER_TYPE f = file(name);
        EXPECT_FALSE(dc_document_save_as_file_e(id, &f)) << first_error();
        dc_document_dispose_f(id, true);
        // The header's kind is its second big-endian short.
        FILE* out = std::fopen((folder_ + "/" + name).c_str(), "r+b");
        if (!out) {
            ADD_FAILURE() << name << " not written";
            return f;
        }
        std::fseek(out, 2, SEEK_SET);
        const uint8_t kind[2] = {uint8_t(header_kind >> 8), uint8_t(header_kind)};
        std::fwrite(kind, 1, 2, out);
        std::fclose(out);
        return f;
    }
    // The next dialog starts in the temporary folder.
    void dialog_in_folder() {
        FM_FILE_IDENTIFIER_TYPE anchor = file("anchor");
        fmd_default_location_set_f(&anchor);
    }
    // An open preferences document with an empty root, as the program keeps one; its root.
    static DT_DATA_HNDL preferences_open() {
        const int32_t preferences = dc_document_allocate_f(DC_KIND_PREFERENCES);
        EXPECT_GE(preferences, 0);
        DT_DATA_HNDL root = dt_data_directory_create_f(DT_DATA_KIND_PREFERENCES_DIRECTORY);
        dc_document_data_hndl_set(preferences, root);
        return root;
    }
    static int32_t only_document_f(int16_t kind) {
        int32_t found = dc_document_find_f(DC_FIND_FROM_START, kind);
        EXPECT_LT(dc_document_find_f(found, kind), 0) << "one document of kind " << kind;
        return found;
    }
};

TEST_F(FileCommands, NewSaveAsCloseOpenAndQuitRoundTripADocument) {
    dc_function_table_install(DC_KIND_DANCE, stand_in_table);
    ASSERT_EQ(fc_command_function_new(FC_COMMAND_NEW, 0, -1, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f()) << first_error();
    int32_t dance = only_document_f(DC_KIND_DANCE);
    ASSERT_GE(dance, 0);
    EXPECT_FALSE(dc_document_changed_get_f(dance));
    // Without preferences a new dance gets a stage, while the stage window exists, and a timeline.
    EXPECT_EQ(vw_view_window_find_f(dance, FC_WINDOW_STAGE, -2, 1) >= 0,
              vw_view_window_kind_available_f(FC_WINDOW_STAGE));
    EXPECT_GE(vw_view_window_find_f(dance, FC_WINDOW_TIMELINE, -2, 1), 0);

    dc_document_changed_set(dance);
    dialog_in_folder();
    type("steps.zva");
    return_key();
    EXPECT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, dance, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f()) << first_error();
    ASSERT_TRUE(std::filesystem::exists(folder_ + "/steps.zva"));
    char name[256];
    dc_document_name_get(dance, name);
    EXPECT_STREQ(name, "steps.zva");
    EXPECT_FALSE(dc_document_changed_get_f(dance));

    EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, dance, CM_PHASE_RUN), 1);
    EXPECT_LT(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE), 0);
    EXPECT_LT(vw_view_window_find_f(dance, -1, -2, 1), 0) << "its windows closed with it";

    dialog_in_folder();
    type("steps.zva");
    return_key();
    EXPECT_EQ(fc_command_function_open(FC_COMMAND_OPEN, 0, -1, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f()) << first_error();
    int32_t reopened = only_document_f(DC_KIND_DANCE);
    ASSERT_GE(reopened, 0);
    dc_document_name_get(reopened, name);
    EXPECT_STREQ(name, "steps.zva");

    // A dialog's Quit (the debug alert's) quits as the command does: it asks about the changed
    // dance first, and Cancel keeps the program and the dance.
    di_initialize();
    dc_document_changed_set(reopened);
    dm_alert_last_shown_reset();
    escape_key(); // the save question: cancel
    di_hooks.get().quit();
    EXPECT_TRUE(dm_alert_last_shown_f() == 602 || dm_alert_last_shown_f() == 603);
    EXPECT_EQ(only_document_f(DC_KIND_DANCE), reopened) << "the user cancelled";
    dc_document_changed_clear(reopened);
    ps_platform_services.reset();

    EXPECT_EXIT(fc_command_function_quit(FC_COMMAND_QUIT, 0, -1, CM_PHASE_RUN), ::testing::ExitedWithCode(0), "");
}

// Saving from the keyboard through the event loop: a save that keeps the program away from its
// input longer than a moment shows the busy cursor, a quick one does not; when the save ends the
// document is no longer changed, the Save item loses its check mark and is unavailable, and the
// next wait for the user takes the busy cursor away.
TEST_F(FileCommands, ASlowSaveShowsTheBusyCursorAndTheChangedMarkGoesWhenItEnds) {
    mni_menus_initialize();
    dc_function_table_install(DC_KIND_DANCE, slow_save_table);
    slow_save = slow_save_state{};
    ASSERT_EQ(fc_command_function_new(FC_COMMAND_NEW, 0, -1, CM_PHASE_RUN), 1);
    const int32_t dance = only_document_f(DC_KIND_DANCE);
    dialog_in_folder();
    type("slow.zva");
    return_key();
    ASSERT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, dance, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f()) << first_error();
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(FC_COMMAND_SAVE, &menu, &item));
    for (const bool slow : {true, false}) {
        SCOPED_TRACE(slow ? "slow" : "quick");
        slow_save = slow_save_state{slow, false};
        dc_document_changed_set(dance);
        ev_event_loop_turn(); // the menus take the change
        EXPECT_NE(mn_item_mark_get_f(menu, item), 0) << "changed: Save carries its mark";
        EXPECT_TRUE(mn_item_enable_get_f(menu, item));
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_S;
        e.key.keysym.sym = SDLK_s;
        e.key.keysym.mod = KMOD_LCTRL;
        hs_headless_event_push(e, hs_ticks_f());
        ev_event_loop_turn();
        ASSERT_FALSE(em_error_occurred_f()) << first_error();
        EXPECT_EQ(slow_save.busy_shown, slow);
        EXPECT_FALSE(dc_document_changed_get_f(dance));
        EXPECT_EQ(mn_item_mark_get_f(menu, item), 0) << "saved: the mark is gone as the save ends";
        cm_commands_enable_handle_do();
        EXPECT_FALSE(mn_item_enable_get_f(menu, item)) << "nothing to save: Save is unavailable";
        ev_event_loop_turn();
        EXPECT_FALSE(hs_busy_shown_f()) << "waiting for the user again";
    }
}

// A file big enough to take a moment to read shows a frame titled with its name in front at
// once, before the read, and the frame goes when the open ends; a small file shows none.
TEST_F(FileCommands, ABigFileShowsItsFrameInFrontWhileItIsRead) {
    dc_function_table_install(DC_KIND_DANCE, noting_read_table);
    struct Case {
        const char* name;
        int32_t bytes;
        const char* front_while_reading;
    };
    for (const Case& c : {Case{"big.zva", 5 << 20, "big.zva"}, Case{"small.zva", 88, ""}}) {
        SCOPED_TRACE(c.name);
        FM_FILE_IDENTIFIER_TYPE f = document_file(c.name, DC_KIND_DANCE, 1, c.bytes);
        const int32_t front_before = hs_window_front_f();
        front_title_while_reading = "-";
        EXPECT_FALSE(fc_open_e(&f, FM_READ_WRITE)) << first_error();
        EXPECT_EQ(front_title_while_reading, c.front_while_reading);
        EXPECT_EQ(hs_window_front_f(), front_before) << "nothing left behind";
        dc_document_dispose_f(only_document_f(DC_KIND_DANCE), true);
    }
}

TEST_F(FileCommands, AGenericDocumentSavedAsAndClosedOpensWithItsTree) {
    FM_FILE_IDENTIFIER_TYPE saved = document_file("plain.zvd", DC_KIND_GENERIC, 3);
    ASSERT_FALSE(fc_open_e(&saved, FM_READ_WRITE));
    int32_t id = only_document_f(DC_KIND_GENERIC);
    ASSERT_GE(id, 0);
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(id)), 3);
    EXPECT_FALSE(dc_document_changed_get_f(id));

    // Save As through the drawn dialog, a new name typed over the proposed one.
    dialog_in_folder();
    type("copy.zvd");
    return_key();
    EXPECT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, id, CM_PHASE_RUN), 1);
    ASSERT_FALSE(em_error_occurred_f()) << first_error();
    EXPECT_EQ(fc_command_function_close(FC_COMMAND_CLOSE, 0, id, CM_PHASE_RUN), 1);
    FM_FILE_IDENTIFIER_TYPE copy = file("copy.zvd");
    ASSERT_FALSE(fc_open_e(&copy, FM_READ_WRITE));
    id = only_document_f(DC_KIND_GENERIC);
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(id)), 3);

    // Cancelling the dialog saves nothing and is no error.
    escape_key();
    EXPECT_EQ(fc_command_function_save_as(FC_COMMAND_SAVE_AS, 0, id, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(FileCommands, FilesGivenToTheProgramOpenThroughTheFileCommands) {
    document_file("given.zvd", DC_KIND_GENERIC, 2);
    he_request request{HE_REQUEST_OPEN_DOCUMENTS, {folder_ + "/given.zvd"}, "", {}};
    aeh_DoAppleEvent(fourcc("aevt"), fourcc("odoc"), request);
    EXPECT_FALSE(em_error_occurred_f()) << first_error();
    int32_t id = only_document_f(DC_KIND_GENERIC);
    ASSERT_GE(id, 0);
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(id)), 2);

    // A file refused for what it holds is tried once, not again read-only: one line in the log.
    write("notes.xyz", "nothing any reader knows");
    const log_lines log;
    aeh_DoAppleEvent(fourcc("aevt"), fourcc("odoc"), {HE_REQUEST_OPEN_DOCUMENTS, {folder_ + "/notes.xyz"}, "", {}});
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    const std::vector<std::string> added = log.added();
    EXPECT_EQ(std::count_if(added.begin(), added.end(),
                            [](const std::string& line) { return line.rfind("Could not open ", 0) == 0; }),
              1)
        << (added.empty() ? "" : added.back());
}

// Where each kind of file goes while its reader is absent: a clear error naming the file.
TEST_F(FileCommands, FilesWhoseReaderIsAbsentGetAClearError) {
    struct Case {
        const char* name;
        int16_t document_kind; // -1: not a document
    };
    const Case cases[] = {
        {"dance.zva", DC_KIND_DANCE},
        {"palette.zvp", DC_KIND_STANCE_PALETTE},
        {"figure.zvs", DC_KIND_SKELETON},
        {"clip.mov", -1},
        {"library.so", -1},
    };
    write("library.so",
          "\x7f"
          "ELF");
    ffr_file_format_extension_set_f(fourcc("shlb"), "so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FM_FILE_IDENTIFIER_TYPE f = c.document_kind >= 0 ? document_file(c.name, c.document_kind) : file(c.name);
        if (c.document_kind < 0 && std::string(c.name) != "library.so") write(c.name, "bytes");
        EXPECT_TRUE(fc_open_e(&f, FM_READ_WRITE));
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
        char message[256];
        em_error_message_get(message, sizeof message);
        EXPECT_NE(std::string(message).find(c.name), std::string::npos) << message;
        EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY), -1);
        em_error_reset();
    }
    // A file no reader takes: the animation import filters, tried last, say none reads it.
    write("notes.xyz", "nothing any reader knows");
    FM_FILE_IDENTIFIER_TYPE unknown = file("notes.xyz");
    EXPECT_TRUE(fc_open_e(&unknown, FM_READ_WRITE));
    EXPECT_NE(first_error().find("No import filter can read the file \"notes.xyz\""), std::string::npos)
        << first_error();
    em_error_reset();
    // A missing file and a folder are said to be so, by name.
    std::filesystem::create_directory(folder_ + "/folder.zva");
    for (const char* name : {"missing.zva", "folder.zva"}) {
        SCOPED_TRACE(name);
        FM_FILE_IDENTIFIER_TYPE item = file(name);
        EXPECT_TRUE(fc_open_e(&item, FM_READ_WRITE));
        EXPECT_NE(first_error().find(name), std::string::npos) << first_error();
        em_error_reset();
    }
}

// A model importer that takes its format's files and cannot read this one, in its own words.
int32_t unreadable_model_import(int32_t selector, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                intptr_t) {
    if (selector != ZV_SELECTOR_IMPORT_MODEL) return EXC_ANSWER_NOT_HANDLED;
    em_error_report_with_string("The lattice of \"%s\" is cut short.", "figure.lattice");
    return EXC_ANSWER_DONE;
}

// Whichever importer takes a file and fails gives the error the user sees, not a later reader's
// "no import filter".
TEST_F(FileCommands, AnImporterThatTakesAFileSpeaksForItsFailure) {
    constexpr int32_t kLattice = fourcc("LATC");
    ffr_file_format_extension_set_f(kLattice, "lattice");
    flt_filter_format_register_e(FLT_FILTER_KIND_MODEL_IMPORT, kLattice, false, 0, "Lattice", unreadable_model_import,
                                 0, 0, nullptr);
    write("figure.lattice", "bytes");
    FM_FILE_IDENTIFIER_TYPE f = file("figure.lattice");
    EXPECT_TRUE(fc_open_e(&f, FM_READ_WRITE));
    EXPECT_NE(first_error().find("The lattice of \"figure.lattice\" is cut short."), std::string::npos)
        << first_error();
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY), -1);
    flt_filter_registry_dispose();
}

// Every file goes to the reader the program registers for it (plug-ins off), among the program's
// own dance kind and windows, so a reader that makes a real dance reads it here: a reader missing
// from flr_filters_register_e fails its row.
TEST_F(FileCommands, FilesGoToTheirReaders) {
    const bool plug_ins_off = en_plug_ins_off;
    en_plug_ins_off = true;
    flr_filters_register_e();
    en_plug_ins_off = plug_ins_off;
    em_error_reset();
    dnd_dance_document_initialize();
    wi_windows_install();
    en_quick_time_version = qtu_movies_enter_f();
    ffr_file_format_extension_set_f(fourcc("shlb"), "so");
    int32_t saved = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &saved));
    FM_FILE_IDENTIFIER_TYPE dance_file = file("dance.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(saved, &dance_file)) << first_error();
    dc_document_dispose_f(saved, true);
    // A real figure file: the model reader takes it into a new dance.
    sdc_skeleton_document_initialize();
    SK_SKELETON_HNDL figure = sk_skeleton_hndl_create_f();
    sk_skeleton_root_joint_set(figure, skj_joint_create_f(figure));
    FM_FILE_IDENTIFIER_TYPE figure_file = file("figure.zvs");
    ASSERT_FALSE(sdc_skeleton_file_save_e(figure, &figure_file));
    sk_skeleton_hndl_dispose(figure);
    ASSERT_EQ(bar_movie_write(folder_ + "/clip.mov", 3), 0);
    tone_wave_write(folder_ + "/tone.wav", HMV_SOUND_RATE / 10);
    for (const char* name : {"library.so", "notes.xyz"}) write(name, "bytes");
    write("moves.script", "# a script of comments only");

    // What a file becomes: nothing new, a dance opened as a document (named after its file), or a
    // dance read by an import filter, which opens with its windows.
    enum opens { nothing, document, read_dance };
    const struct {
        const char* name;
        opens dance;
        bool movie_window;
        bool error;
    } cases[] = {
        {"dance.zva", document, false, false},
        {"figure.zvs", read_dance, false, false},
        {"clip.mov", nothing, true, false},
        {"tone.wav", nothing, true, false},      // sound alone, no dance window in front
        {"moves.script", nothing, false, false}, // run by the script reader
        {"library.so", nothing, false, true},    // never loaded because it was opened
        {"notes.xyz", nothing, false, true},     // never tried as a script
    };
    const auto dances = [] {
        std::vector<int32_t> out;
        for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE); d >= 0;
             d = dc_document_find_f(d, DC_KIND_DANCE))
            out.push_back(d);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> before = dances();
        FM_FILE_IDENTIFIER_TYPE f = file(c.name);
        EXPECT_EQ(fc_open_e(&f, FM_READ_WRITE), c.error) << first_error();
        EXPECT_EQ(qmw_quicktime_movie_window_class::movie_window_find_f(&f) != nullptr, c.movie_window);
        em_error_reset();
        std::vector<int32_t> made;
        for (const int32_t d : dances())
            if (std::find(before.begin(), before.end(), d) == before.end()) made.push_back(d);
        ASSERT_EQ(made.size(), c.dance == nothing ? 0u : 1u);
        if (c.dance == document) {
            char name[256];
            dc_document_name_get(made[0], name);
            EXPECT_STREQ(name, c.name);
        } else if (c.dance == read_dance) {
            EXPECT_GE(vw_view_window_find_f(made[0], -1, -2, 1), 0) << "it has its windows";
        }
    }
    flt_filter_registry_dispose();
}

// A MIDI file is only ever a soundtrack: with no dance in front it says so, not that it is no
// document.
TEST_F(FileCommands, AMidiFileWithoutADanceInFrontSaysItIsASoundtrack) {
    en_quick_time_version = qtu_movies_enter_f();
    snd_sound_formats_register();
    write("song.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
    FM_FILE_IDENTIFIER_TYPE f = file("song.mid");
    EXPECT_TRUE(fc_open_e(&f, FM_READ_WRITE));
    EXPECT_NE(first_error().find("MIDI file"), std::string::npos) << first_error();
    EXPECT_EQ(qmw_quicktime_movie_window_class::movie_window_find_f(&f), nullptr);
}

TEST_F(FileCommands, AFolderOfNumberedPicturesGoesToThePicturesWindow) {
    pi_pics_window_install();
    std::filesystem::create_directories(folder_ + "/Walk frames");
    HI_IMAGE picture;
    picture.width = 8;
    picture.height = 6;
    picture.argb.assign(size_t(8) * 6 * 4, 0xFF);
    ASSERT_EQ(hi_image_write(folder_ + "/Walk frames/walk128.png", picture, HI_FORMAT_PNG), 0);
    FM_FILE_IDENTIFIER_TYPE f = file("Walk frames");
    EXPECT_FALSE(fc_open_e(&f, FM_READ_WRITE)) << first_error();
    EXPECT_EQ(windows_of(-1, VW_WINDOW_KIND_PICTURES).size(), 1u);
    // A folder without pictures is still a folder.
    std::filesystem::create_directories(folder_ + "/Plain");
    FM_FILE_IDENTIFIER_TYPE plain = file("Plain");
    EXPECT_TRUE(fc_open_e(&plain, FM_READ_WRITE));
    EXPECT_NE(first_error().find("Plain"), std::string::npos) << first_error();
    EXPECT_EQ(windows_of(-1, VW_WINDOW_KIND_PICTURES).size(), 1u);
    em_error_reset();
}

TEST_F(FileCommands, NewClosesTheOpenDancesAsThePreferencesSay) {
    dc_function_table_install(DC_KIND_DANCE, stand_in_table);
    const struct {
        int16_t setting;
        int32_t dances_after_second_new;
    } cases[] = {{0, 1}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        DT_DATA_HNDL general = dt_data_element_add_if_not_found_f(preferences_open(), DT_DATA_KIND_PREFERENCES);
        ASSERT_TRUE(general);
        auto* preferences = reinterpret_cast<PF_PREFERENCES_TYPE*>(*general);
        preferences->close_animations_on_open_and_create = c.setting;
        preferences->stage = 0;
        preferences->timeline = 1;
        preferences->edit_body = 0;
        ASSERT_EQ(fc_command_function_new(FC_COMMAND_NEW, 0, -1, CM_PHASE_RUN), 1);
        int32_t first = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE);
        EXPECT_GE(vw_view_window_find_f(first, FC_WINDOW_TIMELINE, -2, 1), 0);
        EXPECT_LT(vw_view_window_find_f(first, FC_WINDOW_STAGE, -2, 1), 0) << "the preferences ask for a timeline only";
        ASSERT_EQ(fc_command_function_new(FC_COMMAND_NEW, 0, -1, CM_PHASE_RUN), 1);
        int32_t count = 0;
        for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE); d >= 0;
             d = dc_document_find_f(d, DC_KIND_DANCE))
            ++count;
        EXPECT_EQ(count, c.dances_after_second_new);
        for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d)
            if (dc_document_hndl_get_f(d)) dc_document_dispose_f(d, true);
        EXPECT_FALSE(em_error_occurred_f());
    }
}

TEST_F(FileCommands, ControlPanelAndFileBrowserItemsAreCheckedWhileTheirWindowsShow) {
    mni_menus_initialize();
    em_error_reset();
    // Without their windows' classes both commands are off and make no window.
    for (auto handler : {fc_command_control_panel, fc_command_browser}) {
        EXPECT_EQ(handler(FC_COMMAND_CONTROL_PANEL, 0, -1, CM_PHASE_ENABLE), 0);
        EXPECT_EQ(handler(FC_COMMAND_CONTROL_PANEL, 0, -1, CM_PHASE_RUN), 0);
    }
    EXPECT_EQ(vw_view_window_find_f(-1, -1, -2, 0), -1);
    // Their owners install their classes.
    for (int16_t kind : {FC_WINDOW_CONTROL_PANEL, FC_WINDOW_FILE_BROWSER})
        vwt_class_function_new_install(kind, []() { return new vwc_view_window_class; });
    for (int16_t command : {FC_COMMAND_CONTROL_PANEL, FC_COMMAND_FILE_BROWSER}) {
        SCOPED_TRACE(command);
        int16_t menu = 0, item = 0;
        ASSERT_TRUE(cm_command_menu_find_f(command, &menu, &item));
        cm_command_do_f(command, 0, -1, CM_PHASE_ENABLE);
        auto handler = command == FC_COMMAND_CONTROL_PANEL ? fc_command_control_panel : fc_command_browser;
        EXPECT_EQ(handler(command, 0, -1, CM_PHASE_ENABLE), 1);
        EXPECT_EQ(mn_item_mark_get_f(menu, item), 0);
        EXPECT_EQ(handler(command, 0, -1, CM_PHASE_RUN), 1);
        int16_t kind = command == FC_COMMAND_CONTROL_PANEL ? FC_WINDOW_CONTROL_PANEL : FC_WINDOW_FILE_BROWSER;
        int32_t window = vw_view_window_find_f(-1, kind, -2, 1);
        ASSERT_GE(window, 0);
        EXPECT_NE(mn_item_mark_get_f(menu, item), 0);
        // Running it again makes no second window.
        EXPECT_EQ(handler(command, 0, -1, CM_PHASE_RUN), 1);
        EXPECT_LT(vw_view_window_find_f(-1, kind, window, 1), 0);
        vw_view_window_hide(window);
        EXPECT_EQ(handler(command, 0, -1, CM_PHASE_ENABLE), 1);
        EXPECT_EQ(mn_item_mark_get_f(menu, item), 0);
    }
    char title[256];
    vw_view_window_title_get(vw_view_window_find_f(-1, FC_WINDOW_FILE_BROWSER, -2, 1), title);
    char expected[256];
    EXPECT_STREQ(title, st_string_get_f(expected, FC_STRING_FILE_BROWSER_TITLE));
}

// File Browser with Alt held opens a copy of the browser beside it, in front, though the browser
// has no document; Clone Window, for a document's windows, stays off with it in front.
TEST_F(FileCommands, FileBrowserWithAltOpensACopyOfTheBrowser) {
    vwt_class_function_new_install(FC_WINDOW_FILE_BROWSER, []() { return new vwc_view_window_class; });
    const auto alt_key = [](bool down) {
        hs_headless_event_push(
            sdl_key_event(SDL_SCANCODE_LALT, SDLK_LALT, down ? KMOD_LALT : KMOD_NONE, down ? SDL_KEYDOWN : SDL_KEYUP),
            0);
        he_modifiers_get_f();
        he_events_flush(HE_EVERY_EVENT, 0);
    };
    const auto screen_rect = [](int32_t window) {
        gm_2d_rect_type r{};
        vw_view_window_screen_rect_get(window, &r);
        return r;
    };
    ASSERT_EQ(fc_command_browser(FC_COMMAND_FILE_BROWSER, 0, -1, CM_PHASE_RUN), 1);
    const int32_t browser = vw_view_window_find_f(-1, FC_WINDOW_FILE_BROWSER, -2, 1);
    ASSERT_GE(browser, 0);
    alt_key(true);
    EXPECT_EQ(fc_command_browser(FC_COMMAND_FILE_BROWSER, 0, -1, CM_PHASE_RUN), 1);
    alt_key(false);
    const std::vector<int32_t> browsers = windows_of(-1, FC_WINDOW_FILE_BROWSER);
    ASSERT_EQ(browsers.size(), 2u) << "no copy opened";
    const int32_t copy = browsers.front();
    EXPECT_NE(copy, browser) << "the copy stands in front";
    const gm_2d_rect_type was = screen_rect(browser), made = screen_rect(copy);
    EXPECT_EQ(made.left - was.left, WS_CLONE_OFFSET_RIGHT);
    EXPECT_EQ(made.top - was.top, WS_CLONE_OFFSET_DOWN);
    char title[256], expected[256];
    vw_view_window_title_get(copy, title);
    EXPECT_STREQ(title, st_string_get_f(expected, FC_STRING_FILE_BROWSER_TITLE));
    EXPECT_EQ(wc_window_command_function_clone(WC_COMMAND_CLONE, 0, copy, CM_PHASE_ENABLE), 0);
    // Without Alt the command shows the browser it has and makes none.
    EXPECT_EQ(fc_command_browser(FC_COMMAND_FILE_BROWSER, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_EQ(windows_of(-1, FC_WINDOW_FILE_BROWSER).size(), 2u);
}

TEST_F(FileCommands, CommandsWithoutAndWithAWindowInFront) {
    EXPECT_EQ(fc_command_function_new_stance(FC_COMMAND_NEW_STANCE, 0, -1, CM_PHASE_ENABLE), 0) << "no front window";
    EXPECT_EQ(fc_command_function_new_stance(FC_COMMAND_NEW_STANCE, 0, -1, CM_PHASE_RUN), 0);
    EXPECT_EQ(fc_command_function_close_all(FC_COMMAND_CLOSE_ALL, 0, -1, CM_PHASE_ENABLE), 0) << "nothing to close";
    const gm_2d_rect_type floating{40, 10, 100, 100};
    vw_view_window_show(vw_view_window_create_f(FC_WINDOW_FLOATING, -1, &floating, 0, "Floating"));
    EXPECT_EQ(fc_command_function_close_all(FC_COMMAND_CLOSE_ALL, 0, -1, CM_PHASE_ENABLE), 1);

    int32_t id = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &id));
    const gm_2d_rect_type stage{40, 10, 300, 400};
    vw_view_window_show(vw_view_window_create_f(FC_WINDOW_STAGE, id, &stage, 0, "Stage"));
    // A window of a document that is no dance: the new palette takes the human figure.
    EXPECT_EQ(fc_command_function_new_stance(FC_COMMAND_NEW_STANCE, 0, -1, CM_PHASE_ENABLE), 1);
    EXPECT_EQ(fc_command_function_new_stance(FC_COMMAND_NEW_STANCE, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_FALSE(em_error_occurred_f()) << first_error();
    EXPECT_GE(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE), 0);
    // A new palette menu whose kind dialog is cancelled leaves nothing behind.
    EXPECT_EQ(fc_command_function_palette_menu(FC_COMMAND_PALETTE_MENU, 0, -1, CM_PHASE_ENABLE), 1);
    escape_key();
    EXPECT_EQ(fc_command_function_palette_menu(FC_COMMAND_PALETTE_MENU, 0, -1, CM_PHASE_RUN), 1);
    EXPECT_TRUE(em_user_cancelled_f()) << first_error();
    EXPECT_LT(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU), 0) << "nothing left behind";
    em_error_reset();

    // The data browser's handler sits in the general table.
    CM_COMMAND_TABLE_TYPE* table = nullptr;
    CM_COMMAND_ENTRY_TYPE* entry = cm_command_function_find_f(FC_COMMAND_DATA_BROWSER, &table);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler, fc_command_function_data_browser);
    EXPECT_EQ(fc_command_function_data_browser(FC_COMMAND_DATA_BROWSER, 0, -1, CM_PHASE_ENABLE), 1);
}

// Save acts on the document whose window took the keys: a floating palette just clicked is saved,
// not the document in front of the document windows; a click on that document's window, or the
// document chosen from the Window menu, gives Save back to it.
TEST_F(FileCommands, SaveActsOnTheFloatingPaletteJustClicked) {
    const auto changed_document = [&](const char* name, int16_t kind, const gm_2d_rect_type& rect) {
        int32_t id = -1;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &id));
        dc_document_data_hndl_set(id, dt_data_directory_create_f(fourcc("TDOC")));
        FM_FILE_IDENTIFIER_TYPE f = file(name);
        EXPECT_FALSE(dc_document_save_as_file_e(id, &f)) << first_error();
        dc_document_changed_set(id);
        const int32_t window = vw_view_window_create_f(kind, id, &rect, 0, name);
        vw_view_window_show(window);
        vw_view_window_select(window);
        return std::pair{id, window};
    };
    const auto [dance, stage] = changed_document("dance", FC_WINDOW_STAGE, {40, 10, 300, 400});
    const auto [palette, strip] = changed_document("palette", FC_WINDOW_STANCE_EDIT, {60, 500, 300, 700});
    vw_view_window_layer_set(strip, VW_LAYER_FLOATING); // as the windows layer makes a palette's
    vw_view_window_select(strip);
    const auto click_at = [](int h, int v) {
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
            hs_headless_event_push(sdl_mouse_event(type, h, v), 0);
        for (int i = 0; i < 4; ++i) ev_event_handle_e(0);
    };
    const auto click = [&](int32_t window) {
        gm_2d_rect_type r{};
        vw_view_window_screen_rect_get(window, &r);
        click_at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const auto saved = [&](int32_t clicked, void (*choose)(int32_t)) {
        for (int32_t id : {dance, palette}) dc_document_changed_set(id);
        if (clicked != -1) click(clicked);
        if (choose) choose(dance);
        EXPECT_EQ(cm_command_do_f(FC_COMMAND_SAVE, 0, -1, CM_PHASE_RUN), 1);
        return dc_document_changed_get_f(dance) ? palette : dance;
    };
    EXPECT_EQ(saved(-1, nullptr), dance) << "no click: the front document";
    EXPECT_EQ(saved(strip, nullptr), palette) << "the palette just clicked";
    EXPECT_EQ(saved(stage, nullptr), dance) << "a click on the dance's window";
    EXPECT_EQ(saved(strip, wdm_document_select), dance) << "the dance chosen from the Window menu";
    gm_2d_rect_type r{};
    vw_view_window_screen_rect_get(strip, &r);
    click_at((r.left + r.right) / 2, r.top - 4);
    EXPECT_EQ(saved(-1, nullptr), palette) << "the palette taken by its title bar";
    click(strip);
    vw_view_window_hide(strip);
    EXPECT_EQ(saved(-1, nullptr), dance) << "the palette clicked, then hidden";
}

TEST_F(FileCommands, TheFileBrowserStaysClosedAtStartWhenItWasClosedAtQuit) {
    vwt_class_function_new_install(FC_WINDOW_FILE_BROWSER, []() { return new vwc_view_window_class; });
    DT_DATA_HNDL root = preferences_open();
    DT_DATA_HNDL placement = dt_data_create_f(DT_DATA_KIND_WINDOW_SAVE, 0, 0);
    WS_WINDOW_SAVE_FIELDS fields{};
    fields.window_kind = FC_WINDOW_FILE_BROWSER;
    fields.window_rect = {40, 10, 400, 210};
    fields.not_open = 1;
    ws_window_save_fields_set(placement, &fields);
    dt_data_kind_set(placement, FC_FILE_BROWSER_PLACEMENT_KIND);
    ASSERT_FALSE(dt_data_element_hndl_insert_e(root, placement, -1));

    EXPECT_EQ(fc_command_browser(FC_COMMAND_FILE_BROWSER, 1, -1, CM_PHASE_RUN), 0);
    EXPECT_LT(vw_view_window_find_f(-1, FC_WINDOW_FILE_BROWSER, -2, 1), 0);
    // The menu command opens it where it was.
    EXPECT_EQ(fc_command_browser(FC_COMMAND_FILE_BROWSER, 0, -1, CM_PHASE_RUN), 1);
    int32_t window = vw_view_window_find_f(-1, FC_WINDOW_FILE_BROWSER, -2, 1);
    ASSERT_GE(window, 0);
    gm_2d_rect_type rect{};
    vw_view_window_screen_rect_get(window, &rect);
    EXPECT_EQ(rect.top, 40);
}

TEST_F(FileCommands, ANewDanceAtAFirstStartStandsBesideTheBrowser) {
    vwt_class_function_new_install(FC_WINDOW_FILE_BROWSER, []() { return new vwc_view_window_class; });
    dc_function_table_install(DC_KIND_DANCE, stand_in_table);
    // A first start: no placement kept, so the browser opens at the left; then the new dance.
    ASSERT_EQ(fc_command_browser(FC_COMMAND_FILE_BROWSER, 1, -1, CM_PHASE_RUN), 1);
    const int32_t browser = vw_view_window_find_f(-1, FC_WINDOW_FILE_BROWSER, -2, 1);
    ASSERT_GE(browser, 0);
    ASSERT_EQ(fc_command_function_new(FC_COMMAND_NEW, 0, -1, CM_PHASE_RUN), 1);
    const int32_t dance = only_document_f(DC_KIND_DANCE);
    ASSERT_GE(dance, 0);
    gm_2d_rect_type beside{};
    vw_view_window_screen_rect_get(browser, &beside);
    const std::vector<int32_t> windows = windows_of(dance);
    ASSERT_FALSE(windows.empty());
    for (int32_t w : windows) {
        gm_2d_rect_type r{};
        vw_view_window_screen_rect_get(w, &r);
        EXPECT_GE(r.left, beside.right) << "window kind " << vw_view_window_kind_get_f(w) << " covered";
    }
}

// A dance opened with File > Open whose windows were kept where the browser now stands steps out
// from under it, as one the browser opens does; opened again, it stays where the user put it.
TEST_F(FileCommands, AnOpenedDanceStepsOutFromUnderTheBrowser) {
    for (int16_t kind : {FC_WINDOW_FILE_BROWSER, FC_WINDOW_TIMELINE})
        vwt_class_function_new_install(kind, []() { return new vwc_view_window_class; });
    dc_function_table_install(DC_KIND_DANCE, left_window_table);
    FM_FILE_IDENTIFIER_TYPE kept = document_file("kept.zva", DC_KIND_DANCE);
    ASSERT_EQ(fc_command_browser(FC_COMMAND_FILE_BROWSER, 1, -1, CM_PHASE_RUN), 1);
    const int32_t browser = vw_view_window_find_f(-1, FC_WINDOW_FILE_BROWSER, -2, 1);
    ASSERT_GE(browser, 0);
    gm_2d_rect_type beside{};
    vw_view_window_screen_rect_get(browser, &beside);

    ASSERT_FALSE(fc_open_e(&kept, FM_READ_WRITE)) << first_error();
    const int32_t dance = only_document_f(DC_KIND_DANCE);
    const std::vector<int32_t> windows = windows_of(dance);
    ASSERT_EQ(windows.size(), 1u);
    gm_2d_rect_type r{};
    vw_view_window_screen_rect_get(windows[0], &r);
    EXPECT_GE(r.left, beside.right) << "covered by the browser";
    EXPECT_EQ(r.top, 60) << "moved across only";

    vw_view_window_move(windows[0], 20, 60);
    ASSERT_FALSE(fc_open_e(&kept, FM_READ_WRITE)) << first_error();
    vw_view_window_screen_rect_get(windows[0], &r);
    EXPECT_EQ(r.left, 20) << "an open dance only comes forward";
}

} // namespace
