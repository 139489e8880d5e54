#include "documents/recovery_copy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/platform_services.h"
#include "documents/preferences_fixture.h"
#include "host/files/files.h"

namespace {

namespace fs = std::filesystem;

using FileChars = std::vector<char>;

// What the user interface was asked and shown while quitting or starting.
struct Answers {
    bool ending = true;             // the system is ending the program
    bool ends_while_told = false;   // SIGTERM arrives while an alert is up
    int questions = 0;              // save-changes questions
    std::vector<std::string> shown; // errors shown, each as "message | action object"
    std::vector<std::string> told;  // texts shown in alerts
};
Answers answers;

class RecoveryCopies : public PreferencesFolder {
protected:
    void SetUp() override {
        PreferencesFolder::SetUp();
        answers = Answers{};
        PS_PLATFORM_SERVICES services{};
        services.error_display = [] {
            char message[256];
            em_error_message_get(message, sizeof message);
            answers.shown.push_back(std::string(message) + " | " + em_error_action_object_str);
        };
        services.alert_error_message = [](const char* text) {
            answers.told.push_back(text);
            if (answers.ends_while_told) answers.ending = true;
        };
        services.save_changes_alert_do = [](const char*, const char*, bool) -> int16_t {
            ++answers.questions;
            return 1; // save: what nobody there answers
        };
        services.nobody_to_answer = [] { return true; };
        services.system_ending = [] { return answers.ending; };
        ps_platform_services.install(services);
        fs::create_directories(root / "Docs");
        ASSERT_FALSE(pf_preferences_initialize_e());
    }
    void TearDown() override {
        hf_fault_inject(HF_FAULT_WRITE, 0, 0);
        hf_fault_inject(HF_FAULT_FILE_SYNC, 0, 0);
        ps_platform_services.reset();
        PreferencesFolder::TearDown();
    }
    // A generic document saved as Docs/name, then changed by one more record; its id.
    int32_t saved_then_changed(const std::string& name) {
        int32_t id = DC_NO_DOCUMENT;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &id));
        dc_document_data_hndl_set(id, dt_data_directory_create_f(fourcc("TDOC")));
        FM_FILE_IDENTIFIER_TYPE file;
        EXPECT_TRUE(fm_file_identifier_path_set_f(&file, (root / "Docs").c_str()));
        DIR_DIRECTORY_IDENTIFIER_TYPE folder;
        EXPECT_TRUE(dir_file_to_directory_identifier_f(&file, &folder));
        dir_directory_child_file_identifier_get_f(&folder, name.c_str(), &file);
        file.file_kind = dc_document_kind_file_kind_get_f(DC_KIND_GENERIC);
        EXPECT_FALSE(dc_document_save_as_file_e(id, &file));
        change(id);
        return id;
    }
    static void change(int32_t id) {
        dt_data_element_add_without_template_f(dc_document_data_hndl_get_f(id), -1, fourcc("LEAF"), 88, 0,
                                               DT_ELEMENT_KIND_GENERIC);
        dc_document_changed_set(id);
    }
    static FileChars bytes_of(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return FileChars(std::istreambuf_iterator<char>(in), {});
    }
    // The records in the document file at path (-1 when it does not open).
    static int32_t records_in(const fs::path& path) {
        FM_FILE_IDENTIFIER_TYPE file;
        if (!fm_file_identifier_path_set_f(&file, path.c_str())) return -1;
        const int32_t id = dc_document_open_without_windows_f(&file, FM_READ_ONLY);
        if (id == DC_NO_DOCUMENT) return -1;
        const int32_t records = dt_data_element_count_get_f(dc_document_data_hndl_get_f(id));
        dc_document_dispose(id);
        return records;
    }
    static std::vector<std::string> log_lines() {
        std::vector<std::string> lines;
        std::ifstream in(em_log_path_get_f());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static std::vector<std::string> names_in(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path recovered() const { return preferences_folder / "Recovered Documents"; }
    fs::path notes() const { return preferences_folder / RCV_NOTES_FOLDER_NAME; }
    // The log lines written since `before` lines.
    static std::vector<std::string> log_since(size_t before) {
        const std::vector<std::string> log = log_lines();
        return std::vector<std::string>(log.begin() + std::ptrdiff_t(std::min(before, log.size())), log.end());
    }
};

// The system ends the program (a logout): nobody is asked, no file is written over. A saved
// document's changes go beside its file, an untitled one's into the recovery folder, each named
// in the log; a second ending keeps the first copy. The next start tells where each copy is,
// once, and the resume file reopens the document as last saved.
TEST_F(RecoveryCopies, TheSystemEndingKeepsFilesAsSavedAndTheChangesInRecoveryCopies) {
    saved_then_changed("dance.doc");
    const FileChars as_saved = bytes_of(root / "Docs" / "dance.doc");
    int32_t untitled = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &untitled));
    dc_document_data_hndl_set(untitled, dt_data_directory_create_f(fourcc("TDOC")));
    change(untitled);
    char untitled_name[256];
    dc_document_name_get(untitled, untitled_name);
    const size_t log_before = log_lines().size();

    ASSERT_TRUE(dc_cleanup_f(true));
    EXPECT_EQ(answers.questions, 0);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(bytes_of(root / "Docs" / "dance.doc"), as_saved);
    EXPECT_EQ(names_in(root / "Docs"), (std::vector<std::string>{"dance (recovered).doc", "dance.doc"}));
    EXPECT_EQ(records_in(root / "Docs" / "dance (recovered).doc"), 1);
    const std::string untitled_copy = std::string(untitled_name) + " (recovered)";
    ASSERT_EQ(names_in(recovered()).size(), 1u);
    EXPECT_EQ(names_in(recovered())[0].rfind(untitled_copy, 0), 0u) << names_in(recovered())[0];
    EXPECT_EQ(records_in(recovered() / names_in(recovered())[0]), 1);
    const std::vector<std::string> log = log_lines();
    const std::vector<std::string> written(log.begin() + long(log_before), log.end());
    const std::string beside = "Recovery copy of dance.doc: " + (root / "Docs" / "dance (recovered).doc").string();
    EXPECT_EQ(std::count(written.begin(), written.end(), beside), 1);
    EXPECT_EQ(std::count_if(written.begin(), written.end(),
                            [&](const std::string& l) {
                                return l.rfind(std::string("Recovery copy of ") + untitled_name + ": " +
                                                   recovered().string() + "/" + untitled_copy,
                                               0) == 0;
                            }),
              1);

    // The next start: the document reopens as last saved and the user hears of both copies.
    ASSERT_FALSE(pf_preferences_initialize_e());
    rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr);
    const int32_t reopened = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_GENERIC);
    ASSERT_NE(reopened, DC_NO_DOCUMENT);
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(reopened)), 0);
    answers.ending = false; // the next start
    rcv_recovery_copies_tell();
    ASSERT_EQ(answers.told.size(), 1u) << "both in one alert";
    EXPECT_NE(answers.told[0].find("2 copies"), std::string::npos) << answers.told[0];
    EXPECT_NE(answers.told[0].find("\xD2"
                                   "dance (recovered).doc\xD3 in " +
                                   (root / "Docs").string()),
              std::string::npos)
        << answers.told[0];
    // The second too, or how many more when the alert cannot hold its folder's path.
    EXPECT_TRUE(answers.told[0].find(untitled_copy) != std::string::npos ||
                answers.told[0].find(" and 1 more") != std::string::npos)
        << answers.told[0];
    rcv_recovery_copies_tell();
    EXPECT_EQ(answers.told.size(), 1u) << "told once";

    // Ended again with other changes: a copy of its own, the first one kept.
    change(reopened);
    const FileChars first_copy = bytes_of(root / "Docs" / "dance (recovered).doc");
    answers.ending = true;
    ASSERT_TRUE(dc_cleanup_f(true));
    EXPECT_EQ(bytes_of(root / "Docs" / "dance (recovered).doc"), first_copy);
    EXPECT_EQ(records_in(root / "Docs" / "dance (recovered) 2.doc"), 1);
}

// A copy that cannot be written beside the file (a full disk there) goes to the recovery folder.
// When that fails too, its error is shown once, naming the copy, and the log says the document
// is not saved; as when nobody is there to answer and "Save" fails. Either way the saving of the
// resume file that follows shows nothing of its own.
TEST_F(RecoveryCopies, AFailedSaveAtTheEndIsShownOnceAndNeverBlamedOnTheResumeFile) {
    const int32_t dance = saved_then_changed("dance.doc");
    hf_fault_inject(HF_FAULT_FILE_SYNC, 3, ENOSPC); // the copy's, after its note's two (its data, its name)
    EXPECT_TRUE(rcv_recovery_copy_save_f(dance));
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(names_in(recovered()), std::vector<std::string>{"dance (recovered).doc"});
    EXPECT_TRUE(dc_document_changed_get_f(dance));
    fs::remove_all(recovered());

    std::ofstream(recovered()) << "a file where the folder would be";
    for (const bool ending : {true, false}) {
        SCOPED_TRACE(ending ? "the system ends the program" : "nobody there answers Save");
        answers.ending = ending;
        answers.shown.clear();
        const FileChars as_saved = bytes_of(root / "Docs" / "dance.doc");
        // The save's, or the recovery copy's after its note's two.
        hf_fault_inject(HF_FAULT_FILE_SYNC, ending ? 3 : 1, ENOSPC);
        ASSERT_TRUE(dc_cleanup_f(true));
        ASSERT_EQ(answers.shown.size(), 1u);
        const std::string named = ending ? "Recovered Documents" : "dance.doc";
        EXPECT_EQ(answers.shown[0].substr(answers.shown[0].rfind(" | ") + 3), named) << answers.shown[0];
        const std::vector<std::string> log = log_lines();
        EXPECT_EQ(std::count(log.end() - 4, log.end(), "Not saved: dance.doc"), 1);
        EXPECT_EQ(bytes_of(root / "Docs" / "dance.doc"), as_saved);
        ASSERT_FALSE(pf_preferences_initialize_e());
        ASSERT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr)) << "the resume file was saved";
        const int32_t reopened = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_GENERIC);
        ASSERT_NE(reopened, DC_NO_DOCUMENT);
        change(reopened);
    }
}

// What no copy can keep (its writer fails beside the file and in the recovery folder) is shown,
// named in the log as not saved, and told as lost at the next start, once.
TEST_F(RecoveryCopies, WhatNoCopyCanKeepIsToldAsLostAtTheNextStart) {
    std::ofstream(root / "Docs" / "clip.mov") << "as last saved";
    FM_FILE_IDENTIFIER_TYPE clip;
    ASSERT_TRUE(fm_file_identifier_path_set_f(&clip, (root / "Docs" / "clip.mov").c_str()));
    const auto failing = [](const FM_FILE_IDENTIFIER_TYPE*) {
        em_error_report(HF_PARAM_ERR, EM_MANAGER_PLATFORM);
        return true;
    };
    const size_t log_before = log_lines().size();
    EXPECT_FALSE(rcv_recovery_copy_write_f("clip.mov", clip, failing));
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(answers.shown.size(), 1u);
    const std::vector<std::string> log = log_lines();
    EXPECT_EQ(std::count(log.begin() + std::ptrdiff_t(log_before), log.end(), "Not saved: clip.mov"), 1);
    EXPECT_TRUE(names_in(recovered()).empty());

    ASSERT_TRUE(dc_cleanup_f(true));
    ASSERT_FALSE(pf_preferences_initialize_e());
    answers.ending = false; // the next start
    rcv_recovery_copies_tell();
    ASSERT_EQ(answers.told.size(), 1u);
    EXPECT_NE(answers.told[0].find("\xD2"
                                   "clip.mov\xD3"),
              std::string::npos)
        << answers.told[0];
    EXPECT_NE(answers.told[0].find("lost"), std::string::npos) << answers.told[0];
    rcv_recovery_copies_tell();
    EXPECT_EQ(answers.told.size(), 1u) << "told once";
}

// A copy is noted before it is placed, so that no ending between the two (kill -9) leaves it
// untold; the note of a placing that fails goes with it. The next start tells the copy placed.
TEST_F(RecoveryCopies, ACopyIsNotedBeforeItIsPlacedAndThatNoteGoesWhenThePlacingFails) {
    std::ofstream(root / "Docs" / "clip.mov") << "as last saved";
    FM_FILE_IDENTIFIER_TYPE clip;
    ASSERT_TRUE(fm_file_identifier_path_set_f(&clip, (root / "Docs" / "clip.mov").c_str()));
    std::vector<size_t> notes_when_placed;
    std::vector<std::string> placed;
    // Beside the clip the placing fails; in the recovery folder it is placed.
    const auto placing = [&](const FM_FILE_IDENTIFIER_TYPE* copy) {
        notes_when_placed.push_back(fs::exists(notes()) ? names_in(notes()).size() : 0);
        char path[1024];
        fm_file_identifier_path_get_f(copy, path, sizeof path);
        if (placed.emplace_back(path).find("Docs") != std::string::npos) {
            em_error_report(HF_PARAM_ERR, EM_MANAGER_PLATFORM);
            return true;
        }
        std::ofstream(path) << "the edits";
        return false;
    };
    ASSERT_TRUE(rcv_recovery_copy_write_f("clip.mov", clip, placing));
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(notes_when_placed, (std::vector<size_t>{1, 1})) << "each placing noted first, the failed one's note gone";
    EXPECT_EQ(names_in(notes()).size(), 1u);
    EXPECT_FALSE(fs::exists(root / "Docs" / "clip (recovered).mov"));

    answers.ending = false; // the next start
    rcv_recovery_copies_tell();
    ASSERT_EQ(answers.told.size(), 1u);
    EXPECT_NE(answers.told[0].find("\xD2"
                                   "clip (recovered).mov\xD3, in " +
                                   recovered().string()),
              std::string::npos)
        << answers.told[0];
    EXPECT_TRUE(names_in(notes()).empty());
}

// A note the notes folder cannot take (a file in its place, a placing refused there) is kept
// in the preferences folder instead, the log saying why, and the next start tells the copy all
// the same, once. Where no note can be written at all the log says why for each place and names
// the copy, still made.
TEST_F(RecoveryCopies, ANoteTheNotesFolderCannotTakeIsLoggedWithWhyAndTheCopyIsStillTold) {
    const struct {
        const char* what;
        bool file_in_its_place;
        int refused_placing; // the placing refused (EIO), 0 for none
        bool told;
    } cases[] = {
        {"a file in the notes folder's place", true, 0, true},
        {"the notes folder refusing the note", false, 1, true},
        {"no place taking the note", true, 1, false},
    };
    const int32_t dance = saved_then_changed("dance.doc");
    answers.ending = false; // each telling is a next start's
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(notes());
        fs::remove(root / "Docs" / "dance (recovered).doc");
        answers.told.clear();
        if (c.file_in_its_place) std::ofstream(notes()) << "a file where the folder would be";
        hf_fault_inject(HF_FAULT_FILE_SYNC, c.refused_placing, EIO);
        const size_t before = log_lines().size();
        ASSERT_TRUE(rcv_recovery_copy_save_f(dance));
        EXPECT_TRUE(answers.shown.empty());
        const std::vector<std::string> log = log_since(before);
        const std::string copy = (root / "Docs" / "dance (recovered).doc").string();
        EXPECT_EQ(log.back(), "Recovery copy of dance.doc: " + copy);
        const std::string why = "No note for the next start written in ";
        ASSERT_GE(log.size(), c.told ? 2u : 3u);
        EXPECT_EQ(log[0].rfind(why + RCV_NOTES_FOLDER_NAME + ": ", 0), 0u) << log[0];
        EXPECT_GT(log[0].size(), (why + RCV_NOTES_FOLDER_NAME + ": ").size()) << "with why";
        if (!c.told) {
            EXPECT_EQ(log[1].rfind(why + "the preferences folder: ", 0), 0u) << log[1];
        }

        rcv_recovery_copies_tell();
        ASSERT_EQ(answers.told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_NE(answers.told[0].find("dance (recovered).doc"), std::string::npos) << answers.told[0];
        }
        rcv_recovery_copies_tell();
        EXPECT_EQ(answers.told.size(), c.told ? 1u : 0u) << "told once";
        fs::remove(notes());
    }
}

// The copies waiting are told in one alert, and their notes go only once a person has answered
// it: while the system ends the program nothing is told, and an alert the ending answers itself
// (SIGTERM while it is up) leaves every note for the next start.
TEST_F(RecoveryCopies, NotesGoOnlyOnceAPersonHasAnsweredTheirAlert) {
    for (const char* name : {"dance.doc", "duet.doc"}) ASSERT_TRUE(rcv_recovery_copy_save_f(saved_then_changed(name)));
    ASSERT_EQ(names_in(notes()).size(), 2u);

    rcv_recovery_copies_tell(); // the system ending the program
    EXPECT_TRUE(answers.told.empty());
    EXPECT_EQ(names_in(notes()).size(), 2u);

    answers.ending = false;
    answers.ends_while_told = true;
    const size_t before = log_lines().size();
    rcv_recovery_copies_tell();
    EXPECT_EQ(answers.told.size(), 1u);
    EXPECT_EQ(names_in(notes()).size(), 2u);
    const std::vector<std::string> log = log_since(before);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Recovery copies to be told again at the next start"), 1);

    answers = Answers{};
    answers.ending = false;
    rcv_recovery_copies_tell();
    ASSERT_EQ(answers.told.size(), 1u);
    for (const char* copy : {"dance (recovered).doc", "duet (recovered).doc"})
        EXPECT_NE(answers.told[0].find(copy), std::string::npos) << answers.told[0];
    EXPECT_TRUE(names_in(notes()).empty());
    rcv_recovery_copies_tell();
    EXPECT_EQ(answers.told.size(), 1u) << "told once";
}

// Two programs ending at once, with the same preferences folder and the same document open:
// the other program's copy takes the first name while this one writes (between its look for a
// free name and its rename), and the other saves its preferences last. Neither copy replaces
// the other, and the next start tells both.
TEST_F(RecoveryCopies, ProgramsEndingAtOnceNeverWriteOverEachOthersCopiesAndEveryCopyIsTold) {
    const int32_t dance = saved_then_changed("dance.doc");
    static fs::path other_copy;
    other_copy = root / "Docs" / "dance (recovered).doc";
    DC_DOCUMENT_HOOKS hooks = dc_document_hooks.get();
    hooks.window_broadcast = [](int32_t, int16_t, uint8_t, int16_t message, intptr_t) {
        if (message == DC_WINDOW_MESSAGE_SAVE_DATA && !fs::exists(other_copy))
            std::ofstream(other_copy) << "the other program's copy";
    };
    dc_document_hooks.install(hooks);
    const fs::path preferences = preferences_folder / "Zelvatrope Preferences";
    const FileChars other_preferences = bytes_of(preferences);

    ASSERT_TRUE(rcv_recovery_copy_save_f(dance));
    const std::string others = "the other program's copy";
    EXPECT_EQ(bytes_of(other_copy), FileChars(others.begin(), others.end()));
    const fs::path copy = root / "Docs" / "dance (recovered) 2.doc";
    EXPECT_EQ(records_in(copy), 1);
    const std::vector<std::string> log = log_lines();
    EXPECT_EQ(log.back(), "Recovery copy of dance.doc: " + copy.string());
    ASSERT_TRUE(dc_cleanup_f(true)); // a second copy, of the same changes, for the second ending
    std::ofstream(preferences, std::ios::binary | std::ios::trunc)
        .write(other_preferences.data(), std::streamsize(other_preferences.size()));

    ASSERT_FALSE(pf_preferences_initialize_e());
    answers.ending = false; // the next start
    rcv_recovery_copies_tell();
    ASSERT_EQ(answers.told.size(), 1u);
    EXPECT_NE(answers.told[0].find("dance (recovered) 2.doc"), std::string::npos) << answers.told[0];
    EXPECT_NE(answers.told[0].find("dance (recovered) 3.doc"), std::string::npos) << answers.told[0];
    rcv_recovery_copies_tell();
    EXPECT_EQ(answers.told.size(), 1u) << "told once";
}

// A name at the file-name limit gives way before the mark: the copy is always marked, kept
// beside its file and told apart from it, ending after ending.
TEST_F(RecoveryCopies, ALongNameIsShortenedButNeverItsMark) {
    const auto times = [](const std::string& text, size_t n) {
        std::string all;
        while (n--) all += text;
        return all;
    };
    const struct {
        std::string typed;  // the dance's name before ".doc", as typed (Mac Roman)
        std::string base;   // the same on disk
        std::string first;  // what of it the first copy's name keeps, then the second's
        std::string second; // (before " (recovered).doc" and " (recovered) 2.doc")
    } cases[] = {
        {times("d", 245), times("d", 245), times("d", 239), times("d", 237)},
        {times("d", 251), times("d", 251), times("d", 239), times("d", 237)},
        // Never half an é.
        {times("\x8E", 122) + "d", times("\xC3\xA9", 122) + "d", times("\xC3\xA9", 119), times("\xC3\xA9", 118)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        fs::remove_all(root / "Docs");
        fs::create_directories(root / "Docs");
        const int32_t dance = saved_then_changed(c.typed + ".doc");
        ASSERT_TRUE(rcv_recovery_copy_save_f(dance));
        ASSERT_TRUE(rcv_recovery_copy_save_f(dance));
        const std::vector<std::string> names = names_in(root / "Docs");
        EXPECT_EQ(
            std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{c.base + ".doc", c.first + " (recovered).doc", c.second + " (recovered) 2.doc"}));
        EXPECT_EQ(records_in(root / "Docs" / (c.second + " (recovered) 2.doc")), 1);
        EXPECT_FALSE(fs::exists(recovered()));
    }
}

} // namespace
