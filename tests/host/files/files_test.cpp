#include "host/files/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "host/files/files_internal.h"
#include "host/files/mount_table_fixture.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(HostFileNames, EveryNameHasOneDiskFormAndBack) {
    const struct {
        std::string name, disk;
    } cases[] = {
        {"Dance.zva", "Dance.zva"},
        {"A/B", "A:B"},
        {"A:B", "A%:B"},
        {"50%", "50%"},
        {"100% sure", "100% sure"},
        {"%/", "%%:"},
        {"%:", "%%%:"},
        {"%%/x", "%%%%:x"},
        {"Танец.zva", "Танец.zva"},
        {"\xE9t\xE9", "\xE9t\xE9"},
        {"舞/😀", "舞:😀"},
    };
    for (const auto& c : cases) {
        std::string disk;
        ASSERT_TRUE(hf_name_to_disk(c.name, disk)) << c.name;
        EXPECT_EQ(disk, c.disk) << c.name;
        EXPECT_EQ(hf_name_from_disk(disk), c.name) << c.name;
    }
    // All short names over the letters that matter: no two share a disk form, and every disk
    // name reads back as a name whose disk form it is.
    std::set<std::string> disks;
    int names = 0;
    std::function<void(const std::string&)> each = [&](const std::string& name) {
        if (!name.empty()) {
            std::string disk;
            ASSERT_TRUE(hf_name_to_disk(name, disk)) << name;
            EXPECT_EQ(disk.find('/'), std::string::npos) << name;
            EXPECT_TRUE(disks.insert(disk).second) << name << " shares " << disk;
            EXPECT_EQ(hf_name_from_disk(disk), name);
            ++names;
            std::string back;
            if (name.find('/') == std::string::npos) {
                ASSERT_TRUE(hf_name_to_disk(hf_name_from_disk(name), back)) << name;
                EXPECT_EQ(back, name) << "disk name " << name;
            }
        }
        if (name.size() < 6)
            for (char c : {'a', '%', '/', ':'}) each(name + c);
    };
    each("");
    EXPECT_EQ(names, 5460);
    std::string disk;
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."), std::string("a\0b", 3)})
        EXPECT_FALSE(hf_name_to_disk(bad, disk)) << bad;
    EXPECT_TRUE(hf_name_to_disk(std::string(255, 'x'), disk));
    EXPECT_FALSE(hf_name_to_disk(std::string(254, 'x') + ":", disk)) << "its disk form is 256 bytes";
}

TEST(HostFileNames, LongNamesAreCutBeforeTheirExtensionByWholeCharacters) {
    const struct {
        std::string name;
        size_t length; // 0: the name is left alone
        std::string ending;
    } cases[] = {
        {std::string(251, 'a') + ".zva", 0, ".zva"},
        {std::string(300, 'a') + ".zva", 255, std::string(10, 'a') + ".zva"},
        {std::string(150, 'a') + std::string(60, ':') + ".zva", 204, "::.zva"}, // each ':' takes 2 bytes on disk
        {[] {
             std::string s;
             for (int i = 0; i < 90; ++i) s += "舞";
             return s + ".zva";
         }(),
         253, "舞.zva"},
        {std::string(300, 'b'), 255, "bbb"},
        {"." + std::string(300, 'c'), 255, "ccc"}, // a dot opening the name begins no extension
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(hf_name_fit(name), c.length != 0) << c.name.size();
        if (c.length) {
            EXPECT_EQ(name.size(), c.length) << c.name.size();
        }
        EXPECT_TRUE(name.size() >= c.ending.size() &&
                    name.compare(name.size() - c.ending.size(), c.ending.size(), c.ending) == 0)
            << name;
        std::string disk;
        EXPECT_TRUE(hf_name_to_disk(name, disk)) << name;
    }
}

class HostTemporary : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = test_temporary_path("zv-host-files-") + std::to_string(getpid());
        fs::create_directories(root_ + "/docs");
        fs::create_directories(root_ + "/elsewhere");
        // The journal of saves goes into a state folder of the test's own.
        const char* state = std::getenv("XDG_STATE_HOME");
        state_before_ = state ? state : "";
        setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
    }
    void TearDown() override {
        hf_fault_inject(HF_FAULT_FOLDER_SYNC, 0, 0);
        hf_fault_inject(HF_FAULT_FILE_SYNC, 0, 0);
        if (state_before_.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", state_before_.c_str(), 1);
        fs::remove_all(root_);
    }
    void folder(const std::string& relative, int16_t& volume, int32_t& id) {
        ASSERT_EQ(hf_path_to_folder(root_ + "/" + relative, volume, id), HF_NO_ERR);
    }
    std::string read(const std::string& relative) {
        std::ifstream in(root_ + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Creates a temporary for docs/`name`, fills it and puts it in place (over what is there
    // unless `place`); the code of the rename.
    int16_t save(const std::string& name, const std::string& bytes, bool& replaced, bool place = false) {
        int16_t volume = 0, temporary_volume = 0;
        int32_t docs = 0, temporary_folder = 0;
        folder("docs", volume, docs);
        std::string temporary;
        EXPECT_EQ(hf_temporary_create(volume, docs, name, temporary_volume, temporary_folder, temporary), HF_NO_ERR);
        EXPECT_EQ(temporary.rfind(HF_TEMPORARY_PREFIX, 0), 0u) << temporary;
        std::string path;
        EXPECT_EQ(hf_item_path(temporary_volume, temporary_folder, temporary, path), HF_NO_ERR);
        std::ofstream(path, std::ios::binary) << bytes;
        if (place)
            return hf_temporary_place(temporary_volume, temporary_folder, temporary, volume, docs, name, replaced);
        return hf_temporary_replace(temporary_volume, temporary_folder, temporary, volume, docs, name, replaced);
    }
    // Names in docs/ that are temporaries of saves: the prefix and eight letters or digits.
    std::set<std::string> temporaries() {
        std::set<std::string> names;
        const std::string prefix = HF_TEMPORARY_PREFIX;
        for (const auto& entry : fs::directory_iterator(root_ + "/docs")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 8 &&
                std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return std::isalnum(c); }))
                names.insert(name);
        }
        return names;
    }
    // Begins a save of docs/`name`: its temporary is made and held. Whether that could be done.
    bool save_begin(const std::string& name) {
        int16_t volume = 0, temporary_volume = 0;
        int32_t docs = 0, temporary_folder = 0;
        std::string temporary;
        hf_path_to_folder(root_ + "/docs", volume, docs);
        return hf_temporary_create(volume, docs, name, temporary_volume, temporary_folder, temporary) == 0;
    }
    // A program that begins a save of docs/`name` and stops before it ends (killed); the
    // temporary it leaves.
    std::string stopped_save(const std::string& name) {
        const std::set<std::string> before = temporaries();
        const pid_t child = fork();
        if (child == 0) _exit(save_begin(name) ? 0 : 1);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::string left;
        for (const std::string& t : temporaries())
            if (!before.count(t)) left = t;
        EXPECT_FALSE(left.empty());
        return left;
    }
    std::string root_;
    std::string state_before_;
};

// Placing a new file never replaces an item of its name, a link (to a file or to nothing) either,
// nor writes through one: the item stays as it was.
TEST_F(HostTemporary, PlacingANewFileNeverReplacesAnything) {
    std::ofstream(root_ + "/elsewhere/target") << "target";
    fs::create_symlink(root_ + "/elsewhere/target", root_ + "/docs/link");
    fs::create_symlink(root_ + "/elsewhere/nothing", root_ + "/docs/dangling");
    std::ofstream(root_ + "/docs/file") << "file";
    for (const char* name : {"file", "link", "dangling"}) {
        SCOPED_TRACE(name);
        bool placed = true;
        EXPECT_EQ(save(name, "new", placed, true), HF_DUPLICATE_NAME_ERR);
        EXPECT_FALSE(placed);
    }
    EXPECT_EQ(read("docs/file"), "file");
    EXPECT_EQ(read("elsewhere/target"), "target");
    EXPECT_EQ(fs::read_symlink(root_ + "/docs/link"), root_ + "/elsewhere/target");
    EXPECT_FALSE(fs::exists(root_ + "/elsewhere/nothing"));
    bool placed = false;
    EXPECT_EQ(save("free", "new", placed, true), HF_NO_ERR);
    EXPECT_TRUE(placed);
    EXPECT_EQ(read("docs/free"), "new");
}

// Temporaries of saves that stopped are removed when the folder is next saved into, and at the
// next start from the journal of saves; those of saves under way, in this program or another
// one, and files of other names stay.
TEST_F(HostTemporary, LeftoverTemporariesGoAtTheNextSaveOrStartOnly) {
    const std::string first = stopped_save("Walk.zva");
    const std::string others[] = {".zv-save-short", ".zv-save-ABCDEFGH.zva", "zv-save-ABCDEFGH", ".zv-save-ABCD-FGH"};
    for (const std::string& o : others) std::ofstream(root_ + "/docs/" + o) << "keep";
    // A save under way elsewhere: held by another program until it is told to go on.
    int wait[2], go[2];
    ASSERT_EQ(pipe(wait), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t saving = fork();
    if (saving == 0) {
        save_begin("Other.zva");
        const char ready = 1;
        char done = 0;
        if (::write(wait[1], &ready, 1) != 1 || ::read(go[0], &done, 1) != 1) _exit(1);
        _exit(0);
    }
    char ready = 0;
    EXPECT_EQ(::read(wait[0], &ready, 1), 1);
    std::set<std::string> under_way = temporaries();
    under_way.erase(first);
    EXPECT_EQ(under_way.size(), 1u);

    // A save here removes the stopped one and keeps the other program's and its own.
    int16_t volume = 0, temporary_volume = 0;
    int32_t docs = 0, temporary_folder = 0;
    folder("docs", volume, docs);
    std::string own;
    EXPECT_EQ(hf_temporary_create(volume, docs, "Walk.zva", temporary_volume, temporary_folder, own), HF_NO_ERR);
    std::set<std::string> expected = under_way;
    expected.insert(own);
    EXPECT_EQ(temporaries(), expected);
    for (const std::string& o : others) EXPECT_TRUE(fs::exists(root_ + "/docs/" + o)) << o;
    EXPECT_EQ(hf_temporaries_left_over_remove(root_ + "/docs"), 2) << "two saves are under way";

    // The other program stops too; the next start takes its temporary from the journal.
    const char done = 1;
    EXPECT_EQ(::write(go[1], &done, 1), 1);
    int status = 0;
    EXPECT_EQ(waitpid(saving, &status, 0), saving);
    hf_temporaries_left_over_remove_noted();
    EXPECT_EQ(temporaries(), std::set<std::string>{own}) << "this program's save is still under way";
    EXPECT_EQ(hf_delete(temporary_volume, temporary_folder, own), HF_NO_ERR);
    const std::string later = stopped_save("Walk.zva");
    hf_temporaries_left_over_remove_noted();
    EXPECT_TRUE(temporaries().empty()) << later;
    for (int fd : {wait[0], wait[1], go[0], go[1]}) close(fd);
}

// Part files of writers that were killed go at the next write into the folder or at the next
// start; one another writer holds is theirs, never taken or written over; a folder or a file
// that only looks alike stays.
TEST_F(HostTemporary, PartFilesOfEndedWritersGoAtTheNextWriteOrStartOnly) {
    const std::string docs = root_ + "/docs/";
    const auto killed_writer = [&](const std::string& name) {
        const pid_t child = fork();
        if (child == 0) {
            HF_PART_FILE part;
            _exit(hf_part_file_create(docs + name, part) == HF_NO_ERR ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(fs::exists(docs + name + HF_PART_SUFFIX));
    };
    killed_writer("Killed.mov");
    fs::create_directories(docs + "Folder.zv-part");
    std::ofstream(docs + "Notes.zv-part.txt") << "keep";
    // A writer under way: its part held through a description of its own.
    std::ofstream(docs + "Other.mov" + HF_PART_SUFFIX) << "half a movie";
    const int other = open((docs + "Other.mov" + HF_PART_SUFFIX).c_str(), O_RDONLY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    HF_PART_FILE own;
    ASSERT_EQ(hf_part_file_create(docs + "Walk.mov", own), HF_NO_ERR);
    EXPECT_FALSE(fs::exists(docs + "Killed.mov" + HF_PART_SUFFIX));
    EXPECT_TRUE(fs::exists(docs + "Walk.mov" + HF_PART_SUFFIX));
    HF_PART_FILE taken;
    EXPECT_EQ(hf_part_file_create(docs + "Other.mov", taken), HF_FILE_BUSY_ERR);
    EXPECT_EQ(read("docs/Other.mov" + std::string(HF_PART_SUFFIX)), "half a movie");
    EXPECT_TRUE(fs::is_directory(docs + "Folder.zv-part"));
    EXPECT_TRUE(fs::exists(docs + "Notes.zv-part.txt"));
    EXPECT_EQ(hf_temporaries_left_over_remove(root_ + "/docs"), 2) << "two writers are under way";

    // Both end; a writer killed later leaves a part that the next start takes.
    close(other);
    fs::rename(docs + "Walk.mov" + HF_PART_SUFFIX, docs + "Walk.mov");
    hf_part_file_release(own);
    killed_writer("Later.mov");
    hf_temporaries_left_over_remove_noted();
    for (const char* name : {"Other.mov", "Later.mov"}) EXPECT_FALSE(fs::exists(docs + name + HF_PART_SUFFIX)) << name;
    EXPECT_TRUE(fs::exists(docs + "Walk.mov"));
}

TEST_F(HostTemporary, SavingThroughALinkReplacesWhatItPointsAtAndKeepsTheLink) {
    std::ofstream(root_ + "/elsewhere/Real.zva") << "old";
    chmod((root_ + "/elsewhere/Real.zva").c_str(), 0640);
    const unsigned char facts[10] = {'Q', 'R', 'V', 'T', 'Q', 'R', 'V', 'T', 0x08, 0};
    setxattr((root_ + "/elsewhere/Real.zva").c_str(), "user.zelvatrope.finder", facts, sizeof facts, 0);
    fs::create_symlink("../elsewhere/Real.zva", root_ + "/docs/Middle.zva");
    fs::create_symlink(root_ + "/docs/Middle.zva", root_ + "/docs/Link.zva");
    fs::create_symlink("Nowhere.zva", root_ + "/docs/Dangling.zva");

    bool replaced = false;
    EXPECT_EQ(save("Link.zva", "new", replaced), HF_NO_ERR);
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(fs::is_symlink(root_ + "/docs/Link.zva"));
    EXPECT_TRUE(fs::is_symlink(root_ + "/docs/Middle.zva"));
    EXPECT_EQ(read("elsewhere/Real.zva"), "new");
    struct stat st;
    ASSERT_EQ(stat((root_ + "/elsewhere/Real.zva").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the new file keeps the old one's permissions";
    unsigned char kept[10] = {};
    EXPECT_EQ(getxattr((root_ + "/elsewhere/Real.zva").c_str(), "user.zelvatrope.finder", kept, sizeof kept),
              static_cast<ssize_t>(sizeof kept));
    EXPECT_EQ(std::memcmp(kept, facts, sizeof kept), 0);

    EXPECT_EQ(save("Dangling.zva", "made", replaced), HF_NO_ERR);
    EXPECT_TRUE(fs::is_symlink(root_ + "/docs/Dangling.zva"));
    EXPECT_EQ(read("docs/Nowhere.zva"), "made");

    for (const auto& folder_name : {"docs", "elsewhere"})
        for (const auto& entry : fs::directory_iterator(root_ + "/" + folder_name))
            EXPECT_NE(entry.path().filename().string().rfind(HF_TEMPORARY_PREFIX, 0), 0u) << entry.path();
}

TEST_F(HostTemporary, EachSaveHasItsOwnTemporaryAndAFolderIsNoTarget) {
    int16_t volume = 0, v1 = 0, v2 = 0;
    int32_t docs = 0, f1 = 0, f2 = 0;
    folder("docs", volume, docs);
    std::string first, second;
    ASSERT_EQ(hf_temporary_create(volume, docs, "Same.zva", v1, f1, first), HF_NO_ERR);
    ASSERT_EQ(hf_temporary_create(volume, docs, "Same.zva", v2, f2, second), HF_NO_ERR);
    EXPECT_NE(first, second);
    fs::create_directories(root_ + "/docs/Folder");
    EXPECT_EQ(hf_temporary_create(volume, docs, "Folder", v1, f1, first), HF_NOT_A_FILE_ERR);
}

TEST_F(HostTemporary, TheFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    std::ofstream(root_ + "/docs/Kept.zva") << "old";
    bool replaced = true;
    hf_fault_inject(HF_FAULT_FILE_SYNC, 1, EIO);
    EXPECT_EQ(save("Kept.zva", "new", replaced), HF_IO_ERR);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(read("docs/Kept.zva"), "old");

    hf_fault_inject(HF_FAULT_FOLDER_SYNC, 1, EIO);
    EXPECT_EQ(save("Kept.zva", "new", replaced), HF_IO_ERR);
    EXPECT_TRUE(replaced) << "the folder is synced once the new file is in place";
    EXPECT_EQ(read("docs/Kept.zva"), "new");
}

// A flush syncs only what was written through the file since it was opened or last synced: a
// file opened for writing but only read waits on no disk.
TEST_F(HostTemporary, AFlushSyncsOnlyAFileWrittenSinceItsLastSync) {
    std::ofstream(root_ + "/docs/Read.zva") << "kept";
    int16_t volume = 0;
    int32_t id = 0;
    folder("docs", volume, id);
    int32_t reference = -1;
    ASSERT_EQ(hf_open(volume, id, "Read.zva", 0, reference), HF_NO_ERR);
    char bytes[4];
    int32_t done = 0;
    ASSERT_EQ(hf_read(reference, bytes, 4, done), HF_NO_ERR);
    hf_fault_inject(HF_FAULT_FILE_SYNC, 1, EIO); // the next sync fails
    EXPECT_EQ(hf_flush(reference), HF_NO_ERR) << "read only: no sync";
    ASSERT_EQ(hf_write(reference, "more", 4, done), HF_NO_ERR);
    EXPECT_EQ(hf_flush(reference), HF_IO_ERR) << "written: synced";
    EXPECT_EQ(hf_flush(reference), HF_NO_ERR);
    hf_fault_inject(HF_FAULT_FILE_SYNC, 1, EIO);
    EXPECT_EQ(hf_flush(reference), HF_NO_ERR) << "synced since";
    ASSERT_EQ(hf_length_set(reference, 2), HF_NO_ERR);
    EXPECT_EQ(hf_flush(reference), HF_IO_ERR) << "cut short: synced";
    EXPECT_EQ(hf_close(reference), HF_NO_ERR);
}

// A mount table of our own: "/" and folders under the test's root mounted as volumes.
class HostMounts : public HostTemporary {
protected:
    void SetUp() override {
        HostTemporary::SetUp();
        hf_caches_clear(); // a new run that has not looked at the system's mounts yet
    }
    void TearDown() override {
        hf_mount_table_source_set("");
        hf_caches_clear();
        HostTemporary::TearDown();
    }
    // Names the table holding "/" and `mounted` (relative to the root) as a change of mounts.
    void mount(std::initializer_list<std::string> mounted) { mount_table_set(root_, mounted); }
    std::string name_of(int16_t reference) {
        HF_VOLUME_INFO info;
        return hf_volume_by_reference(reference, info) == HF_NO_ERR ? info.name : "(gone)";
    }
};

TEST_F(HostMounts, VolumesKeepTheirReferencesWhileMountedAndAnUnmountedOneIsNeverReused) {
    mount({"usb"});
    EXPECT_EQ(hf_volume_count(), 2);
    EXPECT_EQ(name_of(-1), "/");
    EXPECT_EQ(name_of(-2), "usb");
    int16_t volume = 0;
    int32_t id = 0;
    fs::create_directories(root_ + "/usb/photos");
    ASSERT_EQ(hf_path_to_folder(root_ + "/usb/photos", volume, id), HF_NO_ERR);
    EXPECT_EQ(volume, -2);

    mount({"usb", "card"}); // a second mount appears
    EXPECT_EQ(hf_volume_count(), 3);
    EXPECT_EQ(name_of(-2), "usb");
    EXPECT_EQ(name_of(-3), "card");

    mount({"card"}); // the first goes away
    EXPECT_EQ(name_of(-2), "(gone)");
    HF_VOLUME_INFO info;
    EXPECT_EQ(hf_volume_by_index(2, info), HF_NO_SUCH_VOLUME_ERR);
    EXPECT_EQ(name_of(-3), "card") << "the others keep their references";
    std::string path;
    EXPECT_EQ(hf_folder_path(-2, id, path), HF_NO_SUCH_VOLUME_ERR) << "its folders are forgotten";
    EXPECT_EQ(hf_path_to_folder(root_ + "/usb/photos", volume, id), HF_NO_ERR);
    EXPECT_EQ(volume, -1) << "the folder is on the root volume now";

    mount({"card", "usb"}); // mounted again: a new slot
    EXPECT_EQ(hf_volume_count(), 4);
    EXPECT_EQ(name_of(-4), "usb");
    EXPECT_EQ(name_of(-2), "(gone)");
}

// A mount made over another at the same place hides it: its name answers the mount on top, the
// one that place's files are on.
TEST_F(HostMounts, ANameAnswersTheMountOnTopOfAnotherAtTheSamePlace) {
    fs::create_directories(root_ + "/usb/photos");
    {
        std::ofstream table(root_ + "/mountinfo");
        table << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
              << "2 1 8:20 / " << root_ << "/usb rw - ext4 /dev/sdb rw\n"
              << "3 2 8:21 / " << root_ << "/usb rw - ext4 /dev/sdc rw\n";
    }
    hf_mount_table_source_set(root_ + "/mountinfo");
    int16_t volume = 0;
    int32_t id = 0;
    ASSERT_EQ(hf_path_to_folder(root_ + "/usb/photos", volume, id), HF_NO_ERR);
    EXPECT_EQ(volume, -3);
    HF_VOLUME_INFO info;
    ASSERT_EQ(hf_volume_by_name("usb", info), HF_NO_ERR);
    EXPECT_EQ(info.reference, -3);
}

// A table that cannot be read at a change (a passing read error) leaves every volume and its
// folders where they were.
TEST_F(HostMounts, AMountTableThatCannotBeReadLeavesTheVolumesAsTheyWere) {
    mount({"usb"});
    fs::create_directories(root_ + "/usb/photos");
    int16_t volume = 0;
    int32_t id = 0;
    ASSERT_EQ(hf_path_to_folder(root_ + "/usb/photos", volume, id), HF_NO_ERR);
    hf_mount_table_source_set(root_ + "/no such table");
    EXPECT_EQ(hf_volume_count(), 2);
    EXPECT_EQ(name_of(-2), "usb");
    std::string path;
    EXPECT_EQ(hf_folder_path(volume, id, path), HF_NO_ERR);
    EXPECT_EQ(path, root_ + "/usb/photos");
}

// A folder's names alone come in the order its items are counted in, as on disk, and a
// change to the folder is seen at the next question.
TEST(HostCatalog, NamesComeInTheOrderOfTheIndexedItems) {
    const fs::path folder = fs::temp_directory_path() / ("zv_names_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    for (const char* name : {"b.png", "A:1.tif", ".hidden", "a"}) std::ofstream(folder / name) << "x";
    int16_t volume = 0;
    int32_t folder_id = 0;
    ASSERT_EQ(hf_path_to_folder(folder.string(), volume, folder_id), HF_NO_ERR);
    const auto indexed = [&] {
        std::vector<std::string> names;
        HF_CATALOG_INFO info;
        for (int32_t i = 1; hf_catalog_get_indexed(volume, folder_id, i, info) == HF_NO_ERR; ++i) {
            std::string disk;
            EXPECT_TRUE(hf_name_to_disk(info.name, disk));
            names.push_back(disk);
        }
        return names;
    };
    std::vector<std::string> names{"stale"};
    ASSERT_EQ(hf_catalog_names_get(volume, folder_id, names), HF_NO_ERR);
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "A:1.tif", "a", "b.png", "sub"}));
    EXPECT_EQ(names, indexed());
    fs::remove(folder / "a");
    std::ofstream(folder / "c") << "x";
    ASSERT_EQ(hf_catalog_names_get(volume, folder_id, names), HF_NO_ERR);
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "A:1.tif", "b.png", "c", "sub"}));
    EXPECT_EQ(names, indexed());
    fs::remove_all(folder);
    // Nor is a folder that took its inode number meanwhile (another test's, say) listed for it.
    EXPECT_EQ(hf_catalog_names_get(volume, folder_id, names), HF_DIR_NOT_FOUND_ERR);
}


// A folder of the test's own made a volume by itself, so that nothing outside it could be
// walked for one of its ids.
class HostFolderIds : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = test_temporary_path("zv-folder-ids-") + std::to_string(getpid());
        fs::remove_all(root_);
        fs::create_directories(volume_path() + "/elsewhere");
        mount_table_volume_add(root_ + "/mountinfo", volume_path());
    }
    void TearDown() override {
        hf_mount_table_source_set("");
        hf_caches_clear();
        fs::remove_all(root_);
    }
    std::string volume_path() const { return root_ + "/volume"; }
    static uint64_t inode_of(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }
    static int32_t folder_id(const std::string& path) {
        int16_t volume = 0;
        int32_t id = 0;
        EXPECT_EQ(hf_path_to_folder(path, volume, id), HF_NO_ERR) << path;
        return id;
    }
    // Makes folders at `place`, then beside it, until one takes the inode number `inode` (the
    // file system hands a freed one out again soon); empty when none did.
    static std::string folder_taking(const std::string& place, uint64_t inode) {
        for (int i = 0; i < 64; ++i) {
            const std::string path = i == 0 ? place : place + " " + std::to_string(i);
            fs::create_directory(path);
            if (inode_of(path) == inode) return path;
        }
        return {};
    }
    std::string root_;
};

// A folder the program moves keeps its id, and so do the folders inside it. One moved behind its
// back, one gone, and an id of an earlier run name nothing, and no folder is read to look for
// them; a new folder that took a gone folder's inode number (and so its id) is never taken for
// it, where its old path leads there or elsewhere, so nothing is written there.
TEST_F(HostFolderIds, AnIdNamesTheFolderThisRunMetAndIsNeverLookedForOnTheVolume) {
    for (const bool same_place : {true, false}) {
        SCOPED_TRACE(same_place ? "the new folder is where the old one was" : "the new folder is elsewhere");
        hf_caches_clear();
        fs::create_directories(volume_path() + "/A/inner");
        const int32_t id = folder_id(volume_path() + "/A"), inner = folder_id(volume_path() + "/A/inner");
        const int32_t elsewhere = folder_id(volume_path() + "/elsewhere");
        int16_t volume = 0;
        int32_t root = 0;
        ASSERT_EQ(hf_path_to_folder(volume_path(), volume, root), HF_NO_ERR);
        ASSERT_EQ(root, HF_ROOT_ID);
        ASSERT_EQ(hf_rename(volume, HF_ROOT_ID, "A", elsewhere, "B"), HF_NO_ERR);
        const std::string moved = volume_path() + "/elsewhere/B";
        std::string path;
        ASSERT_EQ(hf_folder_path(volume, id, path), HF_NO_ERR);
        EXPECT_EQ(path, moved);
        ASSERT_EQ(hf_folder_path(volume, inner, path), HF_NO_ERR);
        EXPECT_EQ(path, moved + "/inner");

        const uint64_t reads = hf_folder_reads_f();
        fs::rename(moved + "/inner", volume_path() + "/inner");
        EXPECT_EQ(hf_folder_path(volume, inner, path), HF_DIR_NOT_FOUND_ERR) << path;
        const uint64_t inode = inode_of(moved);
        fs::remove(moved);
        const std::string taker = folder_taking(same_place ? moved : volume_path() + "/new", inode);
        if (taker.empty()) GTEST_SKIP() << "no new folder took the gone folder's inode number";
        EXPECT_EQ(hf_folder_path(volume, id, path), HF_DIR_NOT_FOUND_ERR) << path;
        EXPECT_EQ(hf_file_create(volume, id, "saved.zva"), HF_DIR_NOT_FOUND_ERR);
        EXPECT_FALSE(fs::exists(taker + "/saved.zva"));

        hf_caches_clear(); // a new run, holding the ids in a file of the last one
        EXPECT_EQ(hf_folder_path(volume, id, path), HF_DIR_NOT_FOUND_ERR) << path;
        EXPECT_EQ(hf_folder_path(volume, inner, path), HF_DIR_NOT_FOUND_ERR) << path;
        EXPECT_EQ(hf_folder_reads_f(), reads) << "no folder was read to find them";
        fs::remove_all(volume_path());
        fs::create_directories(volume_path() + "/elsewhere");
    }
}

} // namespace
