/*
 * Checks records that remember a file by volume name, chain of folder names and file name, so that
 * a later run can find it again. Most tests store a file in the fixture's record, change the disk,
 * call new_run to act as a fresh start, and then see what an update makes of the record: 1 when
 * the file's folder was found and the record brought up to date, 0 when not. When that fails, the
 * wider searches take over, first through numbered directories of paths, then near given places,
 * and finally by asking through the locate hooks.
 */
#include "file/file_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "file/file_test_folder.h"

namespace {

// Owns one record per test. The record is a plain handle that has to be disposed by hand, and the
// locate hooks are global, so TearDown empties them to keep one test's dialogs out of the next.
class FilePaths : public FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        fp_file_path_initialize();
        record = fp_file_path_create_f();
        ASSERT_TRUE(record);
    }
    void TearDown() override {
        dt_data_dispose(record);
        fp_locate_hooks.install({});
        FileTestFolder::TearDown();
    }
    // Follows the handle anew on each call. Tests resize the record and then write into it, and a
    // pointer kept from before the resize could point at memory the record has left.
    FP_FILE_PATH_TYPE_STRUCT* f() { return reinterpret_cast<FP_FILE_PATH_TYPE_STRUCT*>(*record); }
    std::string path_text() {
        char out[256];
        fp_file_path_directory_path_get(record, out, sizeof out);
        return out;
    }
    // The colon form of a folder below the root of its volume (the mount that holds it, wherever
    // the temporary folder lies), as the record stores it.
    std::string chain(const std::string& folder) {
        // With the mount at "/" and the folder "/tmp/t/Outer", the part below the mount is
        // "tmp/t/Outer" and the result ":tmp:t:Outer".
        HF_VOLUME_INFO volume;
        EXPECT_EQ(hf_volume_by_reference(folder_of(folder).volume_ref_num, volume), 0) << folder;
        const std::string below = std::filesystem::path(folder).lexically_relative(volume.mount_path).string();
        std::string out;
        for (char c : below) out += c == '/' ? ':' : c;
        return ":" + out;
    }
    // Imitates a program restart. Setting a record stamps it with the current fp_time_stamp;
    // raising that by one leaves the record's stamp behind, and with the caches empty the next
    // update has to go to the disk.
    void new_run() {
        hf_caches_clear();
        fp_time_stamp += 1;
    }
    FP_FILE_PATH_TYPE record = nullptr;
};

TEST_F(FilePaths, SettingStoresNamesAndTheFolderChain) {
    write("Outer/Inner/walk.zva", "w");
    FM_FILE_IDENTIFIER_TYPE id = id_of("Outer/Inner/walk.zva");
    ASSERT_FALSE(fp_file_path_set_e(record, &id));
    EXPECT_STREQ(f()->file_name, "walk.zva");
    EXPECT_EQ(f()->time_stamp, fp_time_stamp);
    EXPECT_EQ(+f()->directory_id, +id.directory_id);
    EXPECT_EQ(path_text(), chain(root + "/Outer/Inner"));
    char text[64];
    fp_file_path_parent_directory_name_get_f(record, text, sizeof text);
    EXPECT_STREQ(text, "Inner");
    EXPECT_EQ(fp_file_path_update_e(record), 1);

    // A file at the root: only the terminating zero, and the text volume + ":" + name.
    DT_DATA_HNDL directory = dt_data_directory_create_f(fourcc("FPDR"));
    ASSERT_FALSE(fp_file_path_change_e(record, id.volume_ref_num, 2));
    // The record's elements are the bytes of its folder path, zero included, so a count of 1 is
    // the empty path. Folder id 2 is the root of the volume, as opposed to 1, the volume itself.
    EXPECT_EQ(dt_data_element_count_get_f(record), 1);
    EXPECT_EQ(path_text(), "");
    dt_data_id_set(record, 7);
    // The directory receives a duplicate, so record stays with the fixture and the two are
    // disposed separately. The id must be set first, because the duplicate is looked up by 7
    // below.
    dt_data_element_insert_duplicate_e(directory, record, -1);
    char string[256];
    ASSERT_TRUE(fpd_file_path_directory_file_path_string_get_f(directory, 7, string));
    EXPECT_EQ(std::string(string), std::string(f()->volume_name) + ":walk.zva");
    EXPECT_FALSE(fpd_file_path_directory_file_path_string_get_f(directory, 8, string));
    dt_data_dispose(directory);
}

// A record whose folder moved between runs, or one from another machine, leads nowhere by its
// names: it is not found (the callers look near their own files or ask), and no folder is read
// on the way, let alone the disk walked for its folder id.
TEST_F(FilePaths, ARecordWhoseFoldersAreNotHereIsNotLookedForOnTheDisk) {
    write("Project/Media/clip.mov", "m");
    FM_FILE_IDENTIFIER_TYPE id = id_of("Project/Media/clip.mov");
    ASSERT_FALSE(fp_file_path_set_e(record, &id));
    std::filesystem::create_directories(root + "/Archive");
    // The folder itself is moved, contents and all, so the file is still on the volume, but none
    // of the stored names leads to it. The first round tests this; the second replaces the path
    // with one from elsewhere.
    std::filesystem::rename(root + "/Project", root + "/Archive/Moved");
    for (const char* elsewhere : {"", ":home:someone:Dances:Media"}) {
        SCOPED_TRACE(elsewhere);
        if (elsewhere[0]) {
            // The record is resized before the copy, with one more byte for the zero, because
            // directory_path has just the room its elements give it.
            ASSERT_FALSE(dt_data_element_count_set_e(record, int32_t(std::strlen(elsewhere) + 1)));
            std::strcpy(f()->directory_path, elsewhere);
        }
        new_run();
        // Taken after new_run has emptied the caches, so any folder read during the lookups would
        // raise the counter and fail the comparison below.
        const uint64_t reads = hf_folder_reads_f();
        EXPECT_EQ(fp_file_path_update_e(record), 0);
        FM_FILE_IDENTIFIER_TYPE found;
        EXPECT_EQ(fp_file_path_indentifier_get_f(record, &found), 0);
        EXPECT_STREQ(found.name, "clip.mov");
        EXPECT_EQ(hf_folder_reads_f(), reads);
        EXPECT_FALSE(em_error_occurred_f());
    }
}

TEST_F(FilePaths, AnEarlierRunsRecordIsFoundByVolumeNameAndFolderNames) {
    write("Docs/notes.txt", "n");
    FM_FILE_IDENTIFIER_TYPE id = id_of("Docs/notes.txt");
    ASSERT_FALSE(fp_file_path_set_e(record, &id));
    // The volume had another reference in that run.
    f()->volume_ref_num = 12345;
    new_run();
    ASSERT_EQ(fp_file_path_update_e(record), 1);
    // The stale 12345 was replaced: the volume was found by its name, and its present reference
    // was written into the record.
    EXPECT_EQ(+f()->volume_ref_num, +id.volume_ref_num);

    // The folder was deleted and made again under the same names: a new id, found by names.
    write("Docs2/notes.txt", "again");
    // Docs2 already exists when Docs is removed, so it cannot be given the id that Docs frees. The
    // check below that the ids differ depends on this order.
    std::filesystem::remove_all(root + "/Docs");
    std::filesystem::rename(root + "/Docs2", root + "/Docs");
    new_run();
    ASSERT_EQ(fp_file_path_update_e(record), 1);
    FM_FILE_IDENTIFIER_TYPE again = id_of("Docs/notes.txt");
    EXPECT_EQ(+f()->directory_id, +again.directory_id);
    EXPECT_NE(+again.directory_id, +id.directory_id);

    // Gone for good: not found, nothing reported, the stored name still shown.
    std::filesystem::remove_all(root + "/Docs");
    new_run();
    // An error is already waiting. The final count of 1 shows that a failed lookup neither adds to
    // the stack nor clears it.
    em_error_report(-36, 0);
    EXPECT_EQ(fp_file_path_update_e(record), 0);
    FM_FILE_IDENTIFIER_TYPE missing;
    EXPECT_EQ(fp_file_path_indentifier_get_f(record, &missing), 0);
    EXPECT_TRUE(fmi_file_identifier_not_real_file_f(&missing));
    EXPECT_STREQ(missing.name, "notes.txt");
    EXPECT_EQ(em_error_count_get_f(), 1);
}

TEST_F(FilePaths, DriveLetterRecords) {
    // A drive letter makes the record use backslashes, whether it stands in the volume name or,
    // with that empty, at the start of the path. The other records use colons, even with an empty
    // path, whose innermost folder is the empty text.
    struct Case {
        const char* volume;
        const char* path;
        int16_t os;
        char separator;
        const char* innermost;
    } cases[] = {{"C:", "\\Data\\Set", 1, '\\', "Set"},
                 {"", "C:\\Data", 1, '\\', "Data"},
                 {"Disk", ":Users:me", 0, ':', "me"},
                 {"Disk", "", 0, ':', ""}};
    for (const Case& c : cases) {
        std::strcpy(f()->volume_name, c.volume);
        ASSERT_FALSE(dt_data_element_count_set_e(record, static_cast<int32_t>(std::strlen(c.path) + 1)));
        std::strcpy(f()->directory_path, c.path);
        EXPECT_EQ(fp_file_path_os_get_f(record), c.os) << c.volume << c.path;
        EXPECT_EQ(fp_file_path_separator_get_f(record), c.separator) << c.volume << c.path;
        char name[64];
        fp_file_path_parent_directory_name_get_f(record, name, sizeof name);
        EXPECT_STREQ(name, c.innermost) << c.volume << c.path;
    }
}

TEST_F(FilePaths, NumberedPathDirectories) {
    write("a.zva", "");
    write("b.zva", "");
    FM_FILE_IDENTIFIER_TYPE a = id_of("a.zva"), b = id_of("b.zva"), out;
    DT_DATA_HNDL directory = dt_data_directory_create_f(fourcc("FPDR"));
    fpd_file_path_directory_file_id_set(directory, 3, &a);
    // Setting number 3 a second time replaces its file and adds no entry. From here on 3 means b,
    // so the later search for a finds it under 4 only.
    fpd_file_path_directory_file_id_set(directory, 3, &b);
    EXPECT_EQ(dt_data_element_count_get_f(directory), 1);
    fpd_file_path_directory_file_id_set(directory, 4, &a);
    EXPECT_EQ(dt_data_element_count_get_f(directory), 2);
    fmi_file_identifier_null_set(&out);
    ASSERT_TRUE(fpd_file_path_directory_file_id_get_f(directory, 3, &out));
    EXPECT_TRUE(fm_file_identifiers_equal(&out, &b));
    EXPECT_FALSE(fpd_file_path_directory_file_id_get_f(directory, 5, &out));
    FP_FILE_PATH_TYPE match = fpd_file_path_directory_file_identifier_find_f(directory, &a);
    ASSERT_TRUE(match);
    EXPECT_EQ(dt_data_id_get_f(match), 4);
    FM_FILE_IDENTIFIER_TYPE none = id_of("c.zva");
    EXPECT_FALSE(fpd_file_path_directory_file_identifier_find_f(directory, &none));

    // A lost file is looked for in the folders of the other paths.
    write("moved/c.zva", "");
    FM_FILE_IDENTIFIER_TYPE c = id_of("moved/c.zva");
    fpd_file_path_directory_file_id_set(directory, 6, &c);
    write("moved/lost.zva", "");
    // Stored as lying in the test's root, where it is not. The update must fail first, so that the
    // success after it can come only from the search, which knows the folder "moved" through entry
    // 6.
    FM_FILE_IDENTIFIER_TYPE lost = id_of("lost.zva");
    ASSERT_FALSE(fp_file_path_set_e(record, &lost));
    EXPECT_EQ(fp_file_path_update_e(record), 0);
    ASSERT_TRUE(fp_file_path_search_array_for_file_f(record, directory));
    EXPECT_EQ(+f()->directory_id, +c.directory_id);
    dt_data_dispose(directory);
}

TEST_F(FilePaths, FindingNearGivenPlaces) {
    write("Kit/Textures/skin.png", "");
    write("Kit/readme", "");
    // The folder exists just long enough to be stored in the record; skin.png is never written
    // there.
    std::filesystem::create_directories(root + "/Old/Textures");
    FM_FILE_IDENTIFIER_TYPE original = id_of("Old/Textures/skin.png");
    ASSERT_FALSE(fp_file_path_set_e(record, &original));
    std::filesystem::remove_all(root + "/Old");
    new_run();
    // Each place is searched through its folder. The first one's is the test's root, which has
    // neither skin.png nor a Textures folder, so the search has to go on to the second.
    FM_FILE_IDENTIFIER_TYPE found, places[2] = {id_of("Elsewhere"), id_of("Kit/readme")};
    fmi_file_identifier_null_set(&found);
    // Beside the readme there is no skin.png, but a folder named like the stored innermost one.
    ASSERT_TRUE(fp_file_path_file_find_f(record, places, 2, &found));
    FM_FILE_IDENTIFIER_TYPE expected = id_of("Kit/Textures/skin.png");
    EXPECT_TRUE(fm_file_identifiers_equal(&found, &expected));
    // Finding the file also corrected the record, so a plain update succeeds now.
    EXPECT_EQ(fp_file_path_update_e(record), 1);
    EXPECT_FALSE(fp_file_path_file_find_f(nullptr, places, 2, &found));
}

int16_t cancel_now() { return 2; }
// Global because count_dialog receives nothing but a text and has no other way to reach a counter.
// The test sets it to 0 before use.
int dialogs = 0;
void count_dialog(const char*) { ++dialogs; }

TEST_F(FilePaths, LocatingAsksOnlyWhenTheNearbyPlacesFail) {
    write("App/Data/take.zva", "");
    std::filesystem::create_directories(root + "/Gone/Data");
    FM_FILE_IDENTIFIER_TYPE original = id_of("Gone/Data/take.zva");
    ASSERT_FALSE(fp_file_path_set_e(record, &original));
    std::filesystem::remove_all(root + "/Gone");
    new_run();

    dialogs = 0;
    fp_locate_hooks.install({count_dialog, cancel_now, nullptr, nullptr, nullptr});
    // The default folder outlasts the test, so it is saved here and put back at the end.
    FM_FILE_IDENTIFIER_TYPE saved_default;
    fm_default_get_e(&saved_default);
    FM_FILE_IDENTIFIER_TYPE app = id_of("App/x");
    ASSERT_FALSE(fm_default_set_e(&app));
    // The stored innermost folder "Data" directly in the application folder.
    EXPECT_EQ(fp_file_path_locate_file_f(record), 1);
    // A result of 1 means found, and the count shows that no dialog was needed for it.
    EXPECT_EQ(dialogs, 0);
    FM_FILE_IDENTIFIER_TYPE expected = id_of("App/Data/take.zva"), found;
    fp_file_identifier_set_e(record, &found);
    EXPECT_TRUE(fm_file_identifiers_equal(&found, &expected));

    // Not nearby: the search dialog comes up and the user's cancel ends it at once.
    std::filesystem::remove_all(root + "/App/Data");
    // Without this, cached knowledge of the deleted Data folder could still answer. The result 3
    // below is the user's cancel, which cancel_now signals by returning 2.
    new_run();
    EXPECT_EQ(fp_file_path_locate_file_f(record), 3);
    EXPECT_EQ(dialogs, 1);
    fm_default_set_e(&saved_default);
}

// Returning false keeps the traversal going. As no call ever stops it, the traversals below return
// false too.
bool count_volume(FM_FILE_IDENTIFIER_TYPE* item, void* user) {
    EXPECT_EQ(+item->directory_id, 1);
    ++*static_cast<int*>(user);
    return false;
}

TEST_F(FilePaths, VolumesAndTheDesktop) {
    int visited = 0;
    EXPECT_FALSE(vol_volumes_traverse_f(count_volume, &visited));
    EXPECT_EQ(visited, 1);
    // The counter goes on rising here but is not checked again; what counts is the callback's own
    // test that each item it is given is a volume.
    EXPECT_FALSE(vol_desktop_traverse_f(count_volume, &visited, false));

    FM_FILE_IDENTIFIER_TYPE file = id_of("x"), volume;
    ASSERT_TRUE(vol_file_volume_indentifier_get_f(&file, &volume));
    EXPECT_EQ(+volume.directory_id, 1);
    EXPECT_TRUE(dir_file_exists_f(&volume));

    FM_FILE_IDENTIFIER_TYPE desktop;
    ASSERT_TRUE(vol_desktop_indentifier_get_f(&desktop));
    EXPECT_EQ(+desktop.volume_ref_num, 0);
    EXPECT_EQ(+desktop.directory_id, 11);
    EXPECT_TRUE(vol_desktop_indentifier_check_f(&desktop));
    EXPECT_FALSE(vol_desktop_indentifier_check_f(&file));
}

} // namespace
