// A dance or a job made on another machine names its files in folders of that machine: opening
// it finds each file by its stored names, beside the file being read, or among the built-in
// figures of that name, names in the log once a file that is nowhere, and never walks the disk
// for the stored folder ids (the folders read are counted).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/key_frame.h"
#include "dt_data/dt_data.h"
#include "external_code_interface/job_document.h"
#include "file/file_paths.h"
#include "skeleton/figure_files_fixture.h"
#include "support/file_identifier.h"
#include "support/log_lines.h"

namespace {

namespace fs = std::filesystem;

// What another machine keeps in a stored path: its own home folders, and a folder id that
// names nothing here, set in a run that is not this one.
constexpr const char* kElsewhere = ":home:someone-elsewhere:Figures";
constexpr int32_t kElsewhereFolderId = 0x7ffffff0;
// A look-up that stays near its files reads a few folders at most, not the disk.
constexpr uint64_t kHandful = 5;

void travelled(FP_FILE_PATH_TYPE record) {
    ASSERT_TRUE(record);
    ASSERT_FALSE(dt_data_element_count_set_e(record, int32_t(std::strlen(kElsewhere) + 1)));
    auto* f = reinterpret_cast<FP_FILE_PATH_TYPE_STRUCT*>(*record);
    std::strcpy(f->volume_name, "/");
    std::strcpy(f->directory_path, kElsewhere);
    f->directory_id = kElsewhereFolderId;
    f->time_stamp = fp_time_stamp - 1;
}

std::string path_of(const FM_FILE_IDENTIFIER_TYPE& file) {
    char path[1024] = {};
    return fm_file_identifier_path_get_f(&file, path, sizeof path) ? path : "";
}

class TravelledDocuments : public FigureFilesFixture {
protected:
    // The document kinds' tables live as long as the program, as at its start.
    static void SetUpTestSuite() {
        FigureFilesFixture::SetUpTestSuite();
        dnd_dance_document_initialize();
        job_document_initialize();
    }
    void SetUp() override {
        FigureFilesFixture::SetUp();
        ASSERT_TRUE(built_in_human_install());
        for (const char* folder : {"/Dances", "/Figures"}) fs::create_directories(folder_ + folder);
    }
    void TearDown() override {
        dnd_dance_document_hooks.reset();
        FigureFilesFixture::TearDown();
    }
    FM_FILE_IDENTIFIER_TYPE in(const std::string& folder, const std::string& name) {
        return zv_file_identifier(folder_ + folder, name);
    }
};

TEST_F(TravelledDocuments, ADanceFindsItsFiguresBesideItOrBuiltInWithoutReadingTheDisk) {
    // Dancer A's figure travelled beside the dance; dancer B's is a built-in figure's namesake.
    fs::copy_file(built_in_ + "/Female.zvs", folder_ + "/Figures/Mine.zvs");
    int32_t sent = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &sent));
    const FM_FILE_IDENTIFIER_TYPE mine = in("/Figures", "Mine.zvs");
    const FM_FILE_IDENTIFIER_TYPE female = built_in_file("Female.zvs");
    for (const FM_FILE_IDENTIFIER_TYPE* figure : {&mine, &female}) {
        DT_DATA_HNDL dancer = dn_dancer_add_from_skeleton_file_f(sent, figure);
        ASSERT_TRUE(dancer);
        travelled(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_FILE_PATH));
    }
    const FM_FILE_IDENTIFIER_TYPE dance = in("/Dances", "Sent.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(sent, &dance));
    dc_document_dispose_f(sent, false);
    fs::copy_file(folder_ + "/Figures/Mine.zvs", folder_ + "/Dances/Mine.zvs");
    fs::remove_all(folder_ + "/Figures");
    sdc_skeleton_documents_unused_purge();

    const log_lines log;
    const uint64_t reads = hf_folder_reads_f();
    const int32_t opened = dc_document_read_f(&dance, FM_READ_ONLY);
    ASSERT_NE(opened, DC_NO_DOCUMENT);
    DT_DATA_HNDL a = dn_dancer_hndl_indexed_get_f(opened, 0), b = dn_dancer_hndl_indexed_get_f(opened, 1);
    ASSERT_TRUE(a && b);
    for (int pass = 0; pass < 2; ++pass) { // resolved afresh: the missing file is named once
        for (DT_DATA_HNDL dancer : {a, b}) dtm_data_memory_only_field_dispose(dancer);
        EXPECT_TRUE(ky_key_frame_skeleton_get_f(a));
        EXPECT_EQ(ky_key_frame_skeleton_get_f(b), hms_human_skeleton_get_by_name_f("Female.zvs"));
    }
    EXPECT_LE(hf_folder_reads_f() - reads, kHandful) << "folders read to open the dance";
    FM_FILE_IDENTIFIER_TYPE file;
    ASSERT_TRUE(ky_keyframe_skeleton_file_identifier_get_f(a, &file));
    EXPECT_EQ(path_of(file), folder_ + "/Dances/Mine.zvs") << "the figure beside the dance";
    ASSERT_TRUE(ky_keyframe_skeleton_file_identifier_get_f(b, &file));
    EXPECT_TRUE(fmi_file_identifier_not_real_file_f(&file));
    EXPECT_STREQ(file.name, "Female.zvs");
    int said = 0;
    for (const std::string& line : log.added())
        said += line == std::string("File not found: /") + kElsewhere + ":Female.zvs";
    EXPECT_EQ(said, 1) << "the file that is nowhere is named once";
    EXPECT_FALSE(log.has_line_starting_f("File not found: /:home:someone-elsewhere:Figures:Mine"));
    EXPECT_FALSE(em_error_occurred_f());
    dc_document_dispose_f(opened, false);
    sdc_skeleton_documents_unused_purge();
}

// Figure files read, by name, counted through the skeleton document kind's open operation.
std::map<std::string, int> figure_files_read;
bool figure_file_read_counted(int32_t document, int32_t reference) {
    FM_FILE_IDENTIFIER_TYPE file{};
    dc_document_file_identifier_get_f(document, &file);
    ++figure_files_read[file.name];
    return sdc_skeleton_document_function_open_e(document, reference);
}
const FN_TABLE_RECORD_TYPE counting_skeleton_table[] = {
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_OPEN, &figure_file_read_counted),
    fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
    {FN_END_KEY, nullptr},
};

// Dancers whose figure file is found nowhere (not at its place, not beside the dance, no built-in
// figure alike) keep the copies they hold; the built-in figures are looked through once for the
// dance, not once for every dancer: each figure file is read once at most.
TEST_F(TravelledDocuments, ADanceWhoseFigureIsFoundNowhereLooksForItOnce) {
    const FM_FILE_IDENTIFIER_TYPE figure = in("/Figures", "Mine.zvs");
    SK_SKELETON_HNDL own = sk_skeleton_unlinked_create_f(5);
    ASSERT_TRUE(own);
    ASSERT_FALSE(sdc_skeleton_file_save_e(own, &figure));
    sk_skeleton_hndl_dispose(own);
    int32_t made = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &made));
    constexpr int32_t kDancers = 4;
    for (int32_t d = 0; d < kDancers; ++d) ASSERT_TRUE(dn_dancer_add_from_skeleton_file_f(made, &figure));
    const FM_FILE_IDENTIFIER_TYPE dance = in("/Dances", "Nowhere.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(made, &dance));
    dc_document_dispose_f(made, false);
    fs::remove(folder_ + "/Figures/Mine.zvs");
    sdc_skeleton_documents_unused_purge();
    ++fp_time_stamp; // saved in an earlier run

    dc_function_table_install(DC_KIND_SKELETON, counting_skeleton_table);
    figure_files_read.clear();
    const int32_t opened = dc_document_read_f(&dance, FM_READ_ONLY);
    ASSERT_NE(opened, DC_NO_DOCUMENT);
    for (int32_t d = 0; d < kDancers; ++d) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(opened, d);
        EXPECT_EQ(ky_key_frame_skeleton_get_f(dancer), dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON))
            << "the copy the dancer keeps";
    }
    sdc_skeleton_document_initialize();
    EXPECT_EQ(figure_files_read["Female.zvs"], 1) << "the second figure, alike to none of them";
    for (const auto& [name, reads] : figure_files_read) EXPECT_EQ(reads, 1) << name;
    EXPECT_FALSE(em_error_occurred_f());
    dc_document_dispose_f(opened, false);
    sdc_skeleton_documents_unused_purge();
}

TEST_F(TravelledDocuments, AJobReadsItsFilesByTheirStoredNamesWithoutReadingTheDisk) {
    fs::create_directories(folder_ + "/Jobs");
    std::ofstream(folder_ + "/Jobs/source.zva") << "a dance";
    const int32_t job = job_job_create_f();
    ASSERT_NE(job, DC_NO_DOCUMENT);
    const FM_FILE_IDENTIFIER_TYPE source = in("/Jobs", "source.zva"), destination = in("/Jobs", "out.mov");
    ASSERT_TRUE(job_job_source_file_add_f(job, &source, 0));
    ASSERT_TRUE(job_job_destination_file_add_f(job, &destination, 0));
    DT_DATA_HNDL data = job_job_data_hndl_get_f(job, 0);
    for (int32_t role : {JOB_FILE_SOURCE, JOB_FILE_DESTINATION})
        travelled(dt_data_element_hndl_find_f(data, DT_DATA_KIND_FILE_PATH, role));
    const FM_FILE_IDENTIFIER_TYPE saved = in("/Jobs", "started.zvjob");
    ASSERT_TRUE(job_job_save_as_f(job, &saved));
    job_job_dispose(job);

    const uint64_t reads = hf_folder_reads_f();
    const int32_t opened = job_job_open_f(&saved, 1);
    ASSERT_NE(opened, DC_NO_DOCUMENT);
    FM_FILE_IDENTIFIER_TYPE file;
    for (int turn = 0; turn < 3; ++turn) // as the job window reads it
        for (int32_t role = JOB_FILE_EXECUTION_APPLICATION; role <= JOB_FILE_LOG; ++role)
            job_job_property_file_get_f(opened, &file, role, 0);
    EXPECT_LE(hf_folder_reads_f() - reads, kHandful) << "folders read to open the job";
    ASSERT_TRUE(job_job_source_file_get_f(opened, &file, 0));
    EXPECT_STREQ(file.name, "source.zva");
    ASSERT_TRUE(job_job_destination_file_get_f(opened, &file, 0));
    EXPECT_STREQ(file.name, "out.mov");
    job_job_dispose(opened);
    em_error_reset();
}

} // namespace
