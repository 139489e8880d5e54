#include "documents/resume_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "core/platform_services.h"
#include "file/file_paths.h"
#include "documents/preferences_fixture.h"

namespace {

namespace fs = std::filesystem;

using ResumeFile = PreferencesFolder;

// A generic document saved as `name` in the test folder; its id.
int32_t generic_saved(const fs::path& folder, const std::string& name, int16_t kind = DC_KIND_GENERIC) {
    int32_t id = DC_NO_DOCUMENT;
    EXPECT_FALSE(dc_document_create_e(kind, &id));
    dc_document_data_hndl_set(id, dt_data_directory_create_f(fourcc("TDOC")));
    FM_FILE_IDENTIFIER_TYPE folder_item, file;
    DIR_DIRECTORY_IDENTIFIER_TYPE directory;
    EXPECT_TRUE(fm_file_identifier_path_set_f(&folder_item, folder.c_str()));
    EXPECT_TRUE(dir_file_to_directory_identifier_f(&folder_item, &directory));
    dir_directory_child_file_identifier_get_f(&directory, name.c_str(), &file);
    file.file_kind = dc_document_kind_file_kind_get_f(kind);
    EXPECT_FALSE(dc_document_save_as_file_e(id, &file));
    return id;
}

std::set<std::string> open_document_names() {
    std::set<std::string> names;
    for (int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY); id != DC_NO_DOCUMENT;
         id = dc_document_find_f(id, DC_KIND_ANY)) {
        char name[256];
        dc_document_name_get(id, name);
        names.insert(name);
    }
    return names;
}

TEST_F(ResumeFile, TheDocumentsOpenAtQuitOpenAtTheNextStart) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    generic_saved(root, "first.doc");
    generic_saved(root, "second.doc");
    int32_t untitled = DC_NO_DOCUMENT;
    dc_document_create_e(DC_KIND_GENERIC, &untitled); // no file: never recorded
    int32_t gone = generic_saved(root, "gone.doc");
    (void)gone;

    ASSERT_TRUE(dc_cleanup_f(false)); // quitting: records every document and saves the resume file
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY), DC_NO_DOCUMENT);
    ASSERT_TRUE(fs::exists(preferences_folder / "Zelvatrope Resume"));
    fs::remove(root / "gone.doc"); // a remembered file that disappeared is passed over

    ASSERT_FALSE(pf_preferences_initialize_e());
    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr));
    EXPECT_EQ(rf_resume_file_document_id, DC_NO_DOCUMENT);
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"Zelvatrope Preferences", "first.doc", "second.doc"}));
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_RESUME_FILE), DC_NO_DOCUMENT); // closed again
}

// A document whose folder was renamed between runs is not found where it was: the user is told
// which, by its name, as for any file not found, and the log names it; the others open.
TEST_F(ResumeFile, ADocumentNoLongerWhereItWasIsNamedToTheUser) {
    static std::vector<std::string> shown;
    shown.clear();
    PS_PLATFORM_SERVICES services{};
    services.error_display = [] {
        char message[256];
        em_error_message_get(message, sizeof message);
        shown.push_back(message);
    };
    ps_platform_services.install(services);
    fs::create_directories(root / "Before");
    generic_saved(root / "Before", "moved.doc");
    generic_saved(root, "kept.doc");
    ASSERT_TRUE(dc_cleanup_f(false));
    fs::rename(root / "Before", root / "After");
    fp_time_stamp += 1; // as a new run

    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr));
    ps_platform_services.reset();
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"kept.doc"}));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"\xD2moved.doc\xD3 cannot be opened. The file or folder could not be found."}));
    std::ifstream log(em_log_path_get_f());
    std::string line, last_missing;
    while (std::getline(log, line))
        if (line.rfind("File not found: ", 0) == 0) last_missing = line;
    EXPECT_NE(last_missing.find("moved.doc"), std::string::npos) << last_missing;
}

TEST_F(ResumeFile, KindsLeftOutAndUnreadableFilesAreSkipped) {
    // Job documents read and write as bare trees here, so only leaving them out keeps them shut.
    static const FN_TABLE_RECORD_TYPE job_table[] = {
        fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
        fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
        fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
        {FN_END_KEY, nullptr},
    };
    dc_function_table_install(DC_KIND_JOB, job_table);
    generic_saved(root, "job.doc", DC_KIND_JOB);
    generic_saved(root, "kept.doc");
    generic_saved(root, "damaged.doc");
    ASSERT_TRUE(dc_cleanup_f(false));
    std::ofstream(root / "damaged.doc", std::ios::trunc) << "short"; // no header to read

    const int16_t left_out[] = {DC_KIND_JOB};
    rf_resume_file_open_e(&en_resume_file_identifier, 1, left_out);
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"kept.doc"}));
    close_all();
    rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr);
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"job.doc", "kept.doc"}));
    close_all();
    dc_function_table_install(DC_KIND_JOB, nullptr);
}

TEST_F(ResumeFile, ADamagedResumeFileIsKeptAsideAndTheUserTold) {
    static std::string told;
    told.clear();
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char* text) { told = text; };
    ps_platform_services.install(services);
    const std::string resume_name = "Zelvatrope Resume";
    std::ofstream(preferences_folder / resume_name, std::ios::binary) << std::string("\0\0\0\3\0\0\0\0\0\1cut", 13);
    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr)) << "no error: the user is told";
    ps_platform_services.reset();
    EXPECT_FALSE(fs::exists(preferences_folder / resume_name));
    EXPECT_EQ(fs::file_size(preferences_folder / (resume_name + " (damaged)")), 13u);
    EXPECT_NE(told.find("(damaged)"), std::string::npos) << told;
    EXPECT_TRUE(open_document_names().empty());
}

TEST_F(ResumeFile, RecordingNeedsAResumeDocumentAndAFile) {
    int32_t resume = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_RESUME_FILE, &resume));
    int32_t saved = generic_saved(root, "saved.doc");
    int32_t untitled = DC_NO_DOCUMENT;
    dc_document_create_e(DC_KIND_GENERIC, &untitled);
    EXPECT_FALSE(rf_resume_file_document_add_f(resume, saved));
    EXPECT_FALSE(rf_resume_file_document_add_f(resume, untitled));
    EXPECT_FALSE(rf_resume_file_document_add_f(DC_NO_DOCUMENT, saved));
    rf_resume_file_document_id = saved; // the document being read at start is not recorded again
    EXPECT_FALSE(rf_resume_file_document_add_f(resume, saved));
    rf_resume_file_document_id = DC_NO_DOCUMENT;
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(resume)), 1);
}

TEST_F(ResumeFile, ErrorsOfTheSaveAreNotReportedButEarlierOnesStay) {
    int32_t resume = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_RESUME_FILE, &resume));
    em_error_report(DC_ERROR_TOO_MANY_DOCUMENTS, EM_MANAGER_DOCUMENT);
    FM_FILE_IDENTIFIER_TYPE nowhere;
    fm_file_identifier_path_set_f(&nowhere, "/nonexistent-zv-folder/resume");
    nowhere.volume_ref_num = -999; // no such volume
    EXPECT_TRUE(rf_resume_file_save(resume, &nowhere));
    EXPECT_EQ(em_error_count_get_f(), 1);
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, DC_ERROR_TOO_MANY_DOCUMENTS);
    em_error_reset();
    EXPECT_FALSE(rf_resume_file_save(resume, &nowhere));
}

TEST_F(ResumeFile, InstallingKeepsTheOtherDocumentServices) {
    static int titles = 0;
    DC_DOCUMENT_HOOKS hooks{};
    hooks.window_title_set = [](int32_t, const char*) { ++titles; };
    dc_document_hooks.install(hooks);
    rf_resume_file_document_kind_install();
    EXPECT_EQ(dc_document_hooks.get().window_title_set, hooks.window_title_set);
    EXPECT_EQ(dc_document_hooks.get().resume_file_document_add_f, &rf_resume_file_document_add_f);
}

} // namespace
