/*
 * Checks how folders, known by a volume and an id, are found by a standard index, turned into
 * named items and back, walked, created and followed through renames. The fixture points the
 * environment variables for the home, temporary and configuration folders into the test folder, so
 * lookups land there and not in the user's own folders. Ids and the application file identifier
 * are state of the whole process, so the tests put back or clear what they change. Lookups answer
 * true or false, and several fill their output even when they answer false.
 */
#include "file/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "file/file_test_folder.h"

namespace {

// Points the user's standard folders into the test folder for the length of a test.
class Folders : public FileTestFolder {
protected:
    // The base setup has to run first: `root` is empty until then, and the paths below are built
    // from it.
    void SetUp() override {
        FileTestFolder::SetUp();
        for (const char* name : {"HOME", "TMPDIR", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied into a string because a later setenv may invalidate the pointer
            // from getenv. The flag tells an unset variable from an empty one, so that teardown
            // can remove it again instead of leaving it set to nothing.
            saved.push_back({name, value ? value : "", value != nullptr});
        }
        // Only home and temp are made here. The configuration folder is left out on purpose, so
        // asking for index 16 has to create it together with the program's folder inside it.
        std::filesystem::create_directories(root + "/home");
        std::filesystem::create_directories(root + "/temp");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("TMPDIR", (root + "/temp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    }
    // The application identifier is global: left set, it would make index 0 succeed in a later
    // test that expects no application file.
    void TearDown() override {
        for (const auto& s : saved)
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        fmi_file_identifier_null_set(&en_application_file_identifier);
        FileTestFolder::TearDown();
    }
    // One variable as it was before the test. The name may be a bare pointer because it points to
    // a string literal.
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
};

TEST_F(Folders, StandardFoldersByIndex) {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    // These indexes have no folder here, -1 among them, and the lookup must say so.
    for (int16_t index : {3, 4, 5, 7, 9, 10, 17, -1})
        EXPECT_FALSE(dir_directory_find_by_index_f(&folder, index)) << index;
    // Two indexes share one answer, the desktop: volume 0 with id 11, an id that stands for a
    // place and not for a folder on disk.
    for (int16_t index : {1, 11}) {
        ASSERT_TRUE(dir_directory_find_by_index_f(&folder, index));
        EXPECT_EQ(+folder.volume_ref_num, 0);
        EXPECT_EQ(+folder.directory_id, 11);
    }
    EXPECT_FALSE(dir_directory_find_by_index_f(&folder, 0)); // no application file yet

    // The preferences and temporary folders are created inside the system's ones.
    ASSERT_TRUE(dir_directory_find_by_index_f(&folder, 16));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/config/Zelvatrope"));
    // The reverse lookup must give back the index the folder was found by.
    EXPECT_EQ(dir_directory_index_get_f(&folder), 16);
    ASSERT_TRUE(dir_directory_find_by_index_f(&folder, 2));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/temp/Zelvatrope"));
    DIR_DIRECTORY_IDENTIFIER_TYPE home = folder_of(root + "/home");
    EXPECT_EQ(dir_directory_index_get_f(&home), 6);
    // An ordinary folder is none of the standard ones, which the reverse lookup answers with -1.
    DIR_DIRECTORY_IDENTIFIER_TYPE other = folder_of(root);
    EXPECT_EQ(dir_directory_index_get_f(&other), -1);

    // The application's folder, and the virtual places whose parent it is.
    write("app/zelvatrope", "");
    // The identifier names the program file, and index 0 answers the folder that holds it.
    en_application_file_identifier = id_of("app/zelvatrope");
    DIR_DIRECTORY_IDENTIFIER_TYPE app = folder_of(root + "/app");
    ASSERT_TRUE(dir_directory_find_by_index_f(&folder, 0));
    EXPECT_TRUE(dir_directory_equal_f(&folder, &app));
    DIR_DIRECTORY_IDENTIFIER_TYPE places{0, 13}, parent;
    ASSERT_TRUE(dir_directory_parent_get_f(&places, &parent));
    EXPECT_TRUE(dir_directory_equal_f(&parent, &app));
    // The desktop, unlike place 13, has nothing above it, so asking for its parent fails.
    DIR_DIRECTORY_IDENTIFIER_TYPE desktop{0, 11};
    EXPECT_FALSE(dir_directory_parent_get_f(&desktop, &parent));
}

// An item is a folder seen from above: its parent's id plus its own name. The test turns virtual
// places, a nested folder and the root into items, and climbs from folder to parent.
TEST_F(Folders, FoldersAsItemsAndParents) {
    FM_FILE_IDENTIFIER_TYPE item;
    fmi_file_identifier_null_set(&item);
    DIR_DIRECTORY_IDENTIFIER_TYPE desktop{0, 11}, network{0, 12};
    ASSERT_TRUE(dir_directory_to_file_identifier_f(&desktop, &item));
    EXPECT_STREQ(item.name, "Desktop");
    ASSERT_TRUE(dir_directory_to_file_identifier_f(&network, &item));
    EXPECT_STREQ(item.name, "Network");
    EXPECT_TRUE(dir_directory_file_identifier_f(&item));

    std::filesystem::create_directories(root + "/A/B");
    DIR_DIRECTORY_IDENTIFIER_TYPE a = folder_of(root + "/A"), b = folder_of(root + "/A/B"), parent;
    ASSERT_TRUE(dir_directory_to_file_identifier_f(&b, &item));
    EXPECT_STREQ(item.name, "B");
    // The item holds the id of A, not of B; B is told by the name alone.
    EXPECT_EQ(+item.directory_id, +a.directory_id);
    ASSERT_TRUE(dir_directory_parent_get_f(&b, &parent));
    EXPECT_TRUE(dir_directory_equal_f(&parent, &a));
    parent = b;
    // Input and output are the same object here, so the function must finish reading the folder
    // before it writes the parent.
    ASSERT_TRUE(dir_directory_parent_get_f(&parent, &parent)); // in place
    EXPECT_TRUE(dir_directory_equal_f(&parent, &a));

    // The root has id 2 and no parent, yet it can be written as an item under id 1. That item must
    // count as an existing folder and lead back to id 2.
    DIR_DIRECTORY_IDENTIFIER_TYPE top = folder_of("/");
    EXPECT_EQ(+top.directory_id, 2);
    EXPECT_FALSE(dir_directory_parent_get_f(&top, &parent));
    ASSERT_TRUE(dir_directory_to_file_identifier_f(&top, &item));
    EXPECT_EQ(+item.directory_id, 1);
    EXPECT_TRUE(dir_file_exists_f(&item));
    EXPECT_TRUE(dir_directory_file_identifier_f(&item));
    DIR_DIRECTORY_IDENTIFIER_TYPE again;
    ASSERT_TRUE(dir_file_to_directory_identifier_f(&item, &again));
    EXPECT_TRUE(dir_directory_equal_f(&again, &top));
}

// Turning an item into a folder follows a symbolic link, while comparing two items does not.
TEST_F(Folders, ItemsBecomeFoldersThroughAliases) {
    std::filesystem::create_directories(root + "/real");
    write("file.txt", "");
    std::filesystem::create_directory_symlink(root + "/real", root + "/link");
    DIR_DIRECTORY_IDENTIFIER_TYPE real = folder_of(root + "/real"), out;
    FM_FILE_IDENTIFIER_TYPE link = id_of("link"), file = id_of("file.txt"), missing = id_of("missing");
    ASSERT_TRUE(dir_file_to_directory_identifier_f(&link, &out));
    EXPECT_TRUE(dir_directory_equal_f(&out, &real));
    // False does not mean the output is untouched. For a plain file it holds the volume and the
    // file's own id, and for a missing item the id of the folder it would stand in.
    EXPECT_FALSE(dir_file_to_directory_identifier_f(&file, &out));
    EXPECT_EQ(+out.volume_ref_num, +file.volume_ref_num);
    EXPECT_NE(+out.directory_id, +file.directory_id); // the file's own id
    EXPECT_FALSE(dir_file_to_directory_identifier_f(&missing, &out));
    EXPECT_EQ(+out.directory_id, +missing.directory_id); // where it would be

    // An alias is a file, not the folder it leads to; two names of one volume are one item.
    FM_FILE_IDENTIFIER_TYPE real_item = id_of("real");
    EXPECT_FALSE(fmi_file_identifiers_equal_f(&link, &real_item));
    FM_FILE_IDENTIFIER_TYPE volume, unnamed;
    ASSERT_TRUE(fm_file_identifier_path_set_f(&volume, "/"));
    // Only the name is changed in the copy, so the plain comparison sees two different items,
    // while the other one sees the same volume.
    fmi_file_identifier_copy_e(&volume, &unnamed);
    fmi_file_identifier_name_set_f(&unnamed, "");
    EXPECT_FALSE(fm_file_identifiers_equal(&volume, &unnamed));
    EXPECT_TRUE(fmi_file_identifiers_equal_f(&volume, &unnamed));
    EXPECT_FALSE(fmi_file_identifiers_equal_f(&file, &real_item));
}

// Colons separate the names in a relative path, and the result is the last name plus the id of the
// folder reached before it. The second half walks a folder's files with a running index.
TEST_F(Folders, RelativePathsAndWalking) {
    std::filesystem::create_directories(root + "/A/B");
    DIR_DIRECTORY_IDENTIFIER_TYPE top = folder_of(root), a = folder_of(root + "/A");
    FM_FILE_IDENTIFIER_TYPE out;
    fmi_file_identifier_null_set(&out);
    ASSERT_TRUE(dir_directory_child_file_identifier_get_f(&top, "A:B", &out));
    EXPECT_STREQ(out.name, "B");
    EXPECT_EQ(+out.directory_id, +a.directory_id);
    // A leading colon stays in the starting folder. No B exists directly in it, so the call names
    // an item without needing it to be there.
    ASSERT_TRUE(dir_directory_child_file_identifier_get_f(&top, ":B", &out));
    EXPECT_STREQ(out.name, "B");
    EXPECT_EQ(+out.directory_id, +top.directory_id);
    // Spaces around the names are dropped: Gone is skipped, A is entered from the start folder,
    // and B is left as the name.
    ASSERT_TRUE(dir_directory_child_file_identifier_get_f(&top, "Gone: A : B", &out));
    EXPECT_STREQ(out.name, "B"); // a missing folder is passed over
    EXPECT_EQ(+out.directory_id, +a.directory_id);

    for (const char* name : {"a.zva", "B.ZVA", "c.txt", "d.zvaa", "e.zva"}) write(std::string("walk/") + name, "");
    DIR_DIRECTORY_IDENTIFIER_TYPE walk = folder_of(root + "/walk");
    std::vector<std::string> names;
    std::vector<int32_t> indexes;
    // The index is the walk's only memory: 0 starts it, and each hit stores the entry's position,
    // from which the next call goes on.
    int32_t index = 0;
    while (dir_file_next_get_f(&walk, &index, "zva", &out)) {
        names.push_back(out.name);
        indexes.push_back(index);
        EXPECT_EQ(+out.directory_id, +walk.directory_id);
    }
    // Upper case sorts before lower case, so B.ZVA comes first. The extension matches in either
    // case but must match whole, which leaves out d.zvaa.
    EXPECT_EQ(names, (std::vector<std::string>{"B.ZVA", "a.zva", "e.zva"}));
    // Positions count the skipped files too: c.txt is 3 and d.zvaa is 4, so e.zva gets 5. The
    // last, failing call leaves the index there.
    EXPECT_EQ(indexes, (std::vector<int32_t>{1, 2, 5}));
    EXPECT_EQ(index, 5);
    // A new walk has to start from 0 again; without an extension all five files are found.
    index = 0;
    int count = 0;
    while (dir_file_next_get_f(&walk, &index, nullptr, &out)) ++count;
    EXPECT_EQ(count, 5);
}

// Creating a folder that exists counts as success, so callers need not check first.
TEST_F(Folders, CreatingFolders) {
    FM_FILE_IDENTIFIER_TYPE folder = id_of("made");
    EXPECT_TRUE(dir_directory_create_f(&folder));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/made"));
    EXPECT_TRUE(dir_directory_create_f(&folder)); // already there
    EXPECT_TRUE(dir_file_exists_f(&folder));
    EXPECT_TRUE(dir_directory_file_identifier_f(&folder));
    FM_FILE_IDENTIFIER_TYPE nowhere = id_of("elsewhere");
    // No folder has this id, so there is nowhere to create the new one. Unlike a plain lookup that
    // finds nothing, this failure leaves an error on the stack.
    nowhere.directory_id = 0x7ffffff0;
    EXPECT_FALSE(dir_directory_create_f(&nowhere));
    EXPECT_TRUE(em_error_occurred_f());
}

TEST_F(Folders, AFileKeptInThePreferencesFolder) {
    std::string path;
    // The path is answered although the file itself was not written; only its folder is made.
    ASSERT_TRUE(dir_preferences_file_path_get_f("Screen Window", &path));
    EXPECT_EQ(path, root + "/config/Zelvatrope/Screen Window");

    // A preferences folder that cannot be made (a file stands where it would go): no path,
    // and no error left for the caller, who carries on without the file.
    write("blocker", "");
    setenv("XDG_CONFIG_HOME", (root + "/blocker").c_str(), 1);
    // A marker value, to see that failure leaves the caller's string alone.
    path = "kept";
    EXPECT_FALSE(dir_preferences_file_path_get_f("Screen Window", &path));
    EXPECT_EQ(path, "kept");
    EXPECT_FALSE(em_error_occurred_f());
}

// A folder renamed through the program keeps its id; in a new run the id names nothing, and the
// folder is not looked for on the disk.
TEST_F(Folders, FolderIdsFollowTheProgramsRenamesWithinARun) {
    write("Before/Inner/file.zva", "x");
    // The id is taken while the path still leads through Before. Renaming the parent must carry
    // this inner folder's id along too.
    DIR_DIRECTORY_IDENTIFIER_TYPE inner = folder_of(root + "/Before/Inner");
    FM_FILE_IDENTIFIER_TYPE before = id_of("Before");
    ASSERT_FALSE(fm_file_rename_e(&before, "After"));
    // Built by hand from the old id, since id_of would look the folder up afresh by its path and
    // prove nothing about the old one.
    FM_FILE_IDENTIFIER_TYPE file = {};
    fmi_file_identifier_null_set(&file);
    file.volume_ref_num = inner.volume_ref_num;
    file.directory_id = inner.directory_id;
    fmi_file_identifier_name_set_f(&file, "file.zva");
    EXPECT_TRUE(fm_file_exists_f(&file));
    char path[512];
    ASSERT_TRUE(fm_file_identifier_path_get_f(&file, path, sizeof path));
    EXPECT_EQ(std::string(path), root + "/After/Inner/file.zva");
    hf_caches_clear(); // as if the program started again
    // Counted after the clearing, so that only the lookup below could raise it. An unknown id must
    // fail without a single folder being read.
    const uint64_t reads = hf_folder_reads_f();
    EXPECT_FALSE(fm_file_exists_f(&file));
    EXPECT_EQ(hf_folder_reads_f(), reads);
}

} // namespace
