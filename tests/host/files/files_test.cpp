#include "host/files/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "host/files/files_internal.h"
#include "host/files/mount_table_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(HostFileNames, EveryNameHasOneDiskFormAndBack) {
    const struct {
        std::string name, disk;
    } cases[] = {
        {"Dance.zva", "Dance.zva"},   {"A/B", "A:B"},       {"A:B", "A%:B"},          {"50%", "50%"},
        {"100% sure", "100% sure"},   {"%/", "%%:"},        {"%:", "%%%:"},           {"%%/x", "%%%%:x"},
        {"Танец.zva", "Танец.zva"},   {"\xE9t\xE9", "\xE9t\xE9"}, {"舞/😀", "舞:😀"},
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
        {[] { std::string s; for (int i = 0; i < 90; ++i) s += "舞"; return s + ".zva"; }(), 253, "舞.zva"},
        {std::string(300, 'b'), 255, "bbb"},
        {"." + std::string(300, 'c'), 255, "ccc"}, // a dot opening the name begins no extension
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(hf_name_fit(name), c.length != 0) << c.name.size();
        if (c.length) {
            EXPECT_EQ(name.size(), c.length) << c.name.size();
        }
        EXPECT_TRUE(name.size() >= c.ending.size() && name.compare(name.size() - c.ending.size(), c.ending.size(), c.ending) == 0)
            << name;
        std::string disk;
        EXPECT_TRUE(hf_name_to_disk(name, disk)) << name;
    }
}

class HostTemporary : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = "/tmp/zv-host-files-" + std::to_string(getpid());
        fs::create_directories(root_ + "/docs");
        fs::create_directories(root_ + "/elsewhere");
    }
    void TearDown() override {
        hf_fault_inject(HF_FAULT_FOLDER_SYNC, 0, 0);
        hf_fault_inject(HF_FAULT_FILE_SYNC, 0, 0);
        fs::remove_all(root_);
    }
    void folder(const std::string& relative, int16_t& volume, int32_t& id) {
        ASSERT_EQ(hf_path_to_folder(root_ + "/" + relative, volume, id), HF_NO_ERR);
    }
    std::string read(const std::string& relative) {
        std::ifstream in(root_ + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Creates a temporary for docs/`name`, fills it and puts it in place; the replace's code.
    int16_t save(const std::string& name, const std::string& bytes, bool& replaced) {
        int16_t volume = 0, temporary_volume = 0;
        int32_t docs = 0, temporary_folder = 0;
        folder("docs", volume, docs);
        std::string temporary;
        EXPECT_EQ(hf_temporary_create(volume, docs, name, temporary_volume, temporary_folder, temporary), HF_NO_ERR);
        EXPECT_EQ(temporary.rfind(HF_TEMPORARY_PREFIX, 0), 0u) << temporary;
        std::string path;
        EXPECT_EQ(hf_item_path(temporary_volume, temporary_folder, temporary, path), HF_NO_ERR);
        std::ofstream(path, std::ios::binary) << bytes;
        return hf_temporary_replace(temporary_volume, temporary_folder, temporary, volume, docs, name, replaced);
    }
    std::string root_;
};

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

} // namespace
