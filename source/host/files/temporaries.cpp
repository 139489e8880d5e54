// Temporary files of saves, and staging folders of writers that write in place. The save that
// makes one holds it locked (an exclusive flock) from
// its creation until it has replaced its target or been deleted, so a program tidying a folder
// removes only those whose save is over: left by a program that died or was killed mid-save.
// The lock goes with the process, so no age or guess is needed, and two programs saving into
// one folder at once never take each other's. Folders where saves begin are noted in a journal
// in the user's state folder, which the next start tidies.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/files/files.h"
#include "host/files/files_internal.h"

namespace {

constexpr size_t kRandomLength = 8;
constexpr const char* kJournalName = "ZV saves";

// The temporaries this program holds: (device, inode) -> the descriptor holding the lock.
std::map<std::pair<uint64_t, uint64_t>, int>& held() {
    static std::map<std::pair<uint64_t, uint64_t>, int> h;
    return h;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool part_name_f(const std::string& name) {
    const size_t suffix = std::strlen(HF_PART_SUFFIX);
    return name.size() > suffix && name.compare(name.size() - suffix, suffix, HF_PART_SUFFIX) == 0;
}

// Removes the temporary (a file, or a staging folder with all it holds) at `path` unless a save
// holds it; true when it is gone.
bool leftover_remove(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    bool gone = false;
    struct stat opened, named;
    // Locked by us, it is still the item of that name, so no save can take it any more.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
        same_file(opened, named)) {
        std::error_code ec;
        if (S_ISREG(opened.st_mode)) gone = unlink(path.c_str()) == 0;
        // Only a staging folder goes whole, never a folder that merely ends like a part file.
        if (S_ISDIR(opened.st_mode) && hf_temporary_name_f(std::filesystem::path(path).filename().string()))
            gone = std::filesystem::remove_all(path, ec) != static_cast<std::uintmax_t>(-1) && !ec;
    }
    close(fd);
    return gone;
}

// The folder's names of temporaries of saves, staging folders and part files.
std::vector<std::string> temporaries_in(const std::string& folder) {
    std::vector<std::string> names;
    hf_folder_read_note();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        if (hf_temporary_name_f(entry->d_name) || (part_name_f(entry->d_name) && entry->d_type != DT_DIR))
            names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

// Reads the whole journal (folder paths, each ended by a NUL) from the descriptor.
std::vector<std::string> journal_read(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
    std::vector<std::string> folders;
    for (size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        if (end > start) folders.push_back(bytes.substr(start, end - start));
    return folders;
}

// Appends the entries with one write: a program stopped while noting a folder cannot take the
// journal's earlier entries with it.
void journal_append(int fd, const std::vector<std::string>& folders) {
    std::string bytes;
    for (const std::string& f : folders) bytes += f + '\0';
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) < 0) return;
}

// Opens the journal (made when missing) and locks it; -1 when that cannot be done. The journal
// is a help for tidying only: whatever fails with it is let go.
int journal_open() {
    const std::string folder = hf_state_folder_path() + "/" + HF_STATE_FOLDER_NAME;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const int fd = open((folder + "/" + kJournalName).c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool hf_temporary_name_f(const std::string& name) {
    const size_t prefix = std::strlen(HF_TEMPORARY_PREFIX);
    if (name.compare(0, prefix, HF_TEMPORARY_PREFIX) != 0 || name.size() != prefix + kRandomLength) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

int16_t hf_temporary_folder_remove_path(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return hf_errno_to_error(errno);
    if (!S_ISDIR(st.st_mode)) return HF_PARAM_ERR;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    hf_temporary_release(st.st_dev, st.st_ino);
    return ec ? hf_errno_to_error(ec.value()) : HF_NO_ERR;
}

bool hf_temporary_hold(int fd, const std::string& path) {
    // A file system without locks keeps it unlocked; nothing there is ever taken for a leftover.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    struct stat opened, named;
    if (fstat(fd, &opened) != 0 || lstat(path.c_str(), &named) != 0 || !same_file(opened, named)) return false;
    held()[{opened.st_dev, opened.st_ino}] = fd;
    return true;
}

void hf_temporary_release(uint64_t device, uint64_t inode) {
    auto found = held().find({device, inode});
    if (found == held().end()) return;
    close(found->second);
    held().erase(found);
}

void hf_temporary_folder_note(const std::string& folder) {
    const int fd = journal_open();
    if (fd < 0) return;
    const std::vector<std::string> folders = journal_read(fd);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) journal_append(fd, {folder});
    close(fd);
}

int32_t hf_temporaries_left_over_remove(const std::string& folder) {
    int32_t remaining = 0;
    // A save under way here holds its own lock, as any other program's does.
    for (const std::string& name : temporaries_in(folder))
        if (!leftover_remove(folder + "/" + name)) ++remaining;
    return remaining;
}

int16_t hf_part_file_create(const std::string& path, HF_PART_FILE& part) {
    const std::string part_path = path + HF_PART_SUFFIX;
    const std::string folder = std::filesystem::absolute(part_path).parent_path().string();
    // Parts that writers left here go first (this path's too); the next start looks here as well.
    hf_temporary_folder_note(folder);
    hf_temporaries_left_over_remove(folder);
    // A part that is still there is being written by another program.
    const int fd = open(part_path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? HF_FILE_BUSY_ERR : hf_errno_to_error(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !hf_temporary_hold(fd, part_path)) {
        close(fd);
        return HF_FILE_BUSY_ERR;
    }
    part = {st.st_dev, st.st_ino};
    return HF_NO_ERR;
}

void hf_part_file_release(const HF_PART_FILE& part) { hf_temporary_release(part.device, part.inode); }

void hf_temporaries_left_over_remove_noted() {
    const int fd = journal_open();
    if (fd < 0) return;
    std::vector<std::string> kept;
    for (const std::string& f : journal_read(fd))
        if (hf_temporaries_left_over_remove(f) > 0) kept.push_back(f);
    if (ftruncate(fd, 0) == 0) journal_append(fd, kept);
    close(fd);
}
