#include "host/code/library_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/code/code.h"
#include "support/library_copies.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltLibrary = fs::path(ZV_TEST_PLUGIN_DIR) / "logging_plugin.so";
constexpr uid_t kNobody = 65534; // nobody

class LibraryPlace : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("zv-library-place-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        chmod(root_.c_str(), 0755);
    }
    void TearDown() override { fs::remove_all(root_); }
    // A library at root/<path>, every folder on the way made 0755 and the file 0644.
    fs::path library(const std::string& path) {
        const fs::path file = root_ / path;
        for (fs::path folder = file.parent_path(); folder != root_; folder = folder.parent_path()) {
            fs::create_directories(folder);
            chmod(folder.c_str(), 0755);
        }
        std::ofstream(file) << "code";
        chmod(file.c_str(), 0644);
        return file;
    }
    fs::path root_;
};

// Others may not change the library nor any folder it lies in; a sticky folder above the one
// that holds it spares it, as /tmp does, but not the one that holds it.
TEST_F(LibraryPlace, ALibraryOthersMayChangeOrThatLiesWhereTheyMayIsRefused) {
    const uint32_t user = geteuid();
    const struct {
        const char* library;
        const char* changed; // the file or folder (below root) whose mode is set
        mode_t mode;
        hc_library_place_type fault;
        const char* at; // where the fault is found, below root
    } cases[] = {
        {"fine/a.so", "fine", 0755, HC_PLACE_TRUSTED, ""},
        {"file writable/a.so", "file writable/a.so", 0646, HC_PLACE_WRITABLE, "file writable/a.so"},
        {"folder writable/a.so", "folder writable", 0777, HC_PLACE_WRITABLE, "folder writable"},
        {"sticky holds/a.so", "sticky holds", 01777, HC_PLACE_WRITABLE, "sticky holds"},
        {"sticky above/mine/a.so", "sticky above", 01777, HC_PLACE_TRUSTED, ""},
        {"open above/mine/a.so", "open above", 0777, HC_PLACE_WRITABLE, "open above"},
        {"own group/a.so", "own group/a.so", 0664, HC_PLACE_TRUSTED, ""},
    };
    for (const auto& c : cases) {
        const fs::path file = library(c.library);
        chmod((root_ / c.changed).c_str(), c.mode);
        const HC_LIBRARY_PLACE_TYPE place = hc_library_place_check_f(file.c_str(), user);
        EXPECT_EQ(place.fault, c.fault) << c.library;
        EXPECT_EQ(place.path, c.at[0] ? (root_ / c.at).string() : "") << c.library;
    }
    // Through a link from a trusted folder to a library in a folder anyone may write to.
    const fs::path target = library("open/a.so");
    chmod((root_ / "open").c_str(), 0777);
    fs::create_directories(root_ / "links");
    fs::create_symlink(target, root_ / "links" / "a.so");
    const HC_LIBRARY_PLACE_TYPE linked = hc_library_place_check_f((root_ / "links" / "a.so").c_str(), user);
    EXPECT_EQ(linked.fault, HC_PLACE_WRITABLE);
    EXPECT_EQ(linked.path, (root_ / "open").string());

    EXPECT_EQ(hc_library_place_check_f((root_ / "none.so").c_str(), user).fault, HC_PLACE_UNKNOWN);
    EXPECT_EQ(hc_library_place_check_f(nullptr, user).fault, HC_PLACE_UNKNOWN);
}

TEST_F(LibraryPlace, ALibraryOfAnotherUserOrInTheirFolderIsRefused) {
    const uint32_t user = geteuid();
    const fs::path theirs = library("theirs/a.so");
    const fs::path in_their_folder = library("their folder/a.so");
    const fs::path group_writable = library("their group/a.so");
    chmod(group_writable.c_str(), 0664);
    if (chown(theirs.c_str(), kNobody, gid_t(-1)) != 0 ||
        chown((root_ / "their folder").c_str(), kNobody, gid_t(-1)) != 0 ||
        chown(group_writable.c_str(), uid_t(-1), kNobody) != 0)
        GTEST_SKIP() << "only the superuser can give a file to another user";
    EXPECT_EQ(hc_library_place_check_f(theirs.c_str(), user).fault, HC_PLACE_OTHER_USER);
    EXPECT_EQ(hc_library_place_check_f(theirs.c_str(), kNobody).fault, HC_PLACE_TRUSTED) << "their own";
    const HC_LIBRARY_PLACE_TYPE folder = hc_library_place_check_f(in_their_folder.c_str(), user);
    EXPECT_EQ(folder.fault, HC_PLACE_OTHER_USER);
    EXPECT_EQ(folder.path, (root_ / "their folder").string());
    EXPECT_EQ(hc_library_place_check_f(group_writable.c_str(), user).fault, HC_PLACE_WRITABLE)
        << "writable by a group not the user's own";
}

// A system library is root's alone, all the way up: a library the user, another user or a group
// may change, or that lies below a folder anyone may write to (sticky or not), is none.
TEST_F(LibraryPlace, OnlyALibraryNoOneButRootMayChangeIsASystemLibrary) {
    std::string system_library;
    for (const std::string& file : hc_loaded_files_get_f())
        if (fs::path(file).filename().string().starts_with("libc.so")) system_library = file;
    ASSERT_FALSE(system_library.empty());
    EXPECT_TRUE(hc_library_is_system_f(system_library.c_str())) << system_library;
    // Below a sticky folder, which spares a library's place (as /tmp does) but lets others in.
    const fs::path below_sticky = library("sticky/mine/a.so");
    chmod((root_ / "sticky").c_str(), 01777);
    EXPECT_FALSE(hc_library_is_system_f(below_sticky.c_str()));
    EXPECT_EQ(hc_library_place_check_f(below_sticky.c_str(), geteuid()).fault, HC_PLACE_TRUSTED);
    // Made root's alone from the file up to root_, it is one where root_'s folders are root's too.
    const fs::path alone = library("alone/a.so");
    const bool roots = geteuid() == 0 && hc_library_is_system_f(root_.c_str());
    EXPECT_EQ(hc_library_is_system_f(alone.c_str()), roots);
    chmod((root_ / "alone").c_str(), 0775);
    EXPECT_FALSE(hc_library_is_system_f(alone.c_str())) << "a group may write its folder";
    EXPECT_FALSE(hc_library_is_system_f((root_ / "none.so").c_str()));
    EXPECT_FALSE(hc_library_is_system_f(nullptr));
}

// The header tells a library of another architecture, a file cut short and a file that is no
// library, where the loader calls the first "No such file or directory".
TEST(LibraryFile, TheHeaderTellsWhatIsWrongWithALibraryFile) {
    const fs::path root = fs::temp_directory_path() / ("zv-library-file-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    library_copy_other_architecture(kBuiltLibrary, root / "other.so");
    library_copy_patched(kBuiltLibrary, root / "32-bit.so", EI_CLASS, std::string(1, char(ELFCLASS32)));
    library_copy_patched(kBuiltLibrary, root / "object.so", 16, std::string{char(ET_REL), 0});
    library_copy_cut(kBuiltLibrary, root / "half.so", size_t(fs::file_size(kBuiltLibrary) / 2));
    library_copy_cut(kBuiltLibrary, root / "ten.so", 10);
    library_copy_cut(kBuiltLibrary, root / "empty.so", 0);
    std::ofstream(root / "text.so") << "not a library";
    const std::string ours = library_copy_own_machine() == EM_X86_64 ? "x86-64" : "ARM, 64-bit";
    const std::string other = library_copy_other_machine() == EM_AARCH64 ? "ARM, 64-bit" : "x86-64";
    const struct {
        fs::path file;
        hc_library_file_type kind;
        std::string machine, own;
    } cases[] = {
        {kBuiltLibrary, HC_LIBRARY_FILE_FITS, "", ""},
        {root / "other.so", HC_LIBRARY_FILE_OTHER_MACHINE, other, ours},
        {root / "32-bit.so", HC_LIBRARY_FILE_OTHER_MACHINE, ours + ", 32-bit, little-endian",
         ours + ", 64-bit, little-endian"},
        {root / "object.so", HC_LIBRARY_FILE_NOT_LIBRARY, "", ""},
        {root / "text.so", HC_LIBRARY_FILE_NOT_LIBRARY, "", ""},
        {root / "empty.so", HC_LIBRARY_FILE_NOT_LIBRARY, "", ""},
        {root / "half.so", HC_LIBRARY_FILE_CUT_SHORT, "", ""},
        {root / "ten.so", HC_LIBRARY_FILE_CUT_SHORT, "", ""},
        {root / "missing.so", HC_LIBRARY_FILE_UNREADABLE, "", ""},
    };
    for (const auto& c : cases) {
        const HC_LIBRARY_FILE_TYPE file = hc_library_file_check_f(c.file.c_str());
        EXPECT_EQ(file.kind, c.kind) << c.file;
        EXPECT_EQ(file.machine, c.machine) << c.file;
        EXPECT_EQ(file.ours, c.own) << c.file;
    }
    EXPECT_EQ(hc_library_file_check_f(nullptr).kind, HC_LIBRARY_FILE_UNREADABLE);
    fs::remove_all(root);
}

} // namespace
