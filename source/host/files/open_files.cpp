// Open files: reference numbers over POSIX descriptors.
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/files.h"
#include "host/files/files_internal.h"

namespace {

constexpr size_t kMaxOpen = 256;
// A write this large starts the file's way to the disk at once: every close waits for the disk,
// and a long file written block by block is then mostly there when it closes.
constexpr int32_t kWritebackFrom = 1 << 20;

struct OpenFile {
    // Owned by the table entry from hf_open until hf_close.
    int fd = -1;
    int16_t volume = 0;
    // Device and inode identify the file whatever its name becomes; hf_open_reference_find
    // compares them.
    uint64_t device = 0;
    uint64_t inode = 0;
    bool written = false; // since it was opened or last reached the disk
};

struct Table {
    std::map<int32_t, OpenFile> files;
    // Starts at 1 and wraps back to 1, so neither 0 nor the -1 of a failed open is ever a valid
    // reference.
    int32_t next = 1;
};

Table& table() {
    static Table t;
    return t;
}

// Map entries stay where they are, so the pointer holds until that reference is closed, even if
// other files are opened meanwhile.
OpenFile* find(int32_t reference) {
    auto& files = table().files;
    auto it = files.find(reference);
    return it == files.end() ? nullptr : &it->second;
}

} // namespace

// When a file is open more than once, the lowest reference is returned, as the map is ordered.
int32_t hf_open_reference_find(uint64_t device, uint64_t inode) {
    for (const auto& [reference, file] : table().files)
        if (file.device == device && file.inode == inode) return reference;
    return -1;
}

// Permission 0 asks for reading and writing, 1 for reading, 2 for writing. Any other value tries
// both and settles for reading when access is refused or the volume is read-only; 0 fails in that
// case. The reference stays -1 on every error.
int16_t hf_open(int16_t volume, int32_t folder_id, const std::string& name, int16_t permission, int32_t& reference) {
    reference = -1;
    std::string path;
    if (name.empty()) return HF_BAD_NAME_ERR;
    if (int16_t e = hf_item_path(volume, folder_id, name, path)) return e;
    Table& t = table();
    if (t.files.size() >= kMaxOpen) return HF_TOO_MANY_FILES_ERR;
    int flags = permission == 0 ? O_RDWR : permission == 1 ? O_RDONLY : permission == 2 ? O_WRONLY : O_RDWR;
    // Non-blocking while it is checked: opening a pipe or a device must not wait.
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && permission != 0 && permission != 1 && permission != 2 && (errno == EACCES || errno == EROFS))
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return hf_errno_to_error(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return HF_NOT_A_FILE_ERR;
    }
    // Once the file is known to be a regular one, the descriptor goes back to ordinary blocking
    // mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    while (t.files.count(t.next)) t.next = t.next == INT32_MAX ? 1 : t.next + 1;
    // The search for a free number ends because fewer than kMaxOpen references are in use here.
    reference = t.next;
    t.next = t.next == INT32_MAX ? 1 : t.next + 1;
    t.files[reference] = OpenFile{fd, volume, st.st_dev, st.st_ino};
    return HF_NO_ERR;
}

// Reads until count bytes have come or the file ends; done tells how many arrived, also on an
// error. With 4 bytes left and a count of 10, the first pass takes 4, the next gets 0, and the
// result is HF_EOF_ERR with done at 4. A count of 0 succeeds even at the end.
int16_t hf_read(int32_t reference, void* buffer, int32_t count, int32_t& done) {
    done = 0;
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    if (count < 0) return HF_PARAM_ERR;
    char* bytes = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = read(f->fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            // EBADF here means that the descriptor was opened for writing only, since the table
            // holds only open ones.
            return errno == EBADF ? HF_PERMISSION_ERR : hf_errno_to_error(errno);
        }
        if (n == 0) return HF_EOF_ERR;
        done += static_cast<int32_t>(n);
    }
    return HF_NO_ERR;
}

int16_t hf_write(int32_t reference, const void* buffer, int32_t count, int32_t& done) {
    done = 0;
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    if (count < 0) return HF_PARAM_ERR;
    const char* bytes = static_cast<const char*>(buffer);
    if (int error = hf_fault_take(HF_FAULT_WRITE)) return hf_errno_to_error(error);
    // Set before the first write, so that a write failing halfway still leaves its bytes for
    // hf_flush to sync.
    f->written = true;
    while (done < count) {
        ssize_t n = write(f->fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EBADF ? HF_WRITE_PERMISSION_ERR : hf_errno_to_error(errno);
        }
        done += static_cast<int32_t>(n);
    }
    // Offset 0 with length 0 covers the whole file, not just this block.
    if (count >= kWritebackFrom) sync_file_range(f->fd, 0, 0, SYNC_FILE_RANGE_WRITE); // a hint: close reports
    return HF_NO_ERR;
}

// Mode 0 counts from the start, 1 from the current position, 2 from the end. In a file of 100
// bytes, mode 2 with offset -30 goes to 70; with offset 10 the target 110 becomes 100 and
// HF_EOF_ERR is returned, though the position has moved. A target before the start leaves the
// position alone.
int16_t hf_position_set(int32_t reference, int32_t offset, int16_t mode) {
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return hf_errno_to_error(errno);
    off_t base;
    if (mode == 0)
        base = 0;
    else if (mode == 1)
        base = lseek(f->fd, 0, SEEK_CUR);
    else if (mode == 2)
        base = st.st_size;
    else
        return HF_PARAM_ERR;
    off_t target = base + offset;
    if (target < 0) return HF_POSITION_ERR;
    // As the platform does: a position past the end stops at the end and says so.
    int16_t error = HF_NO_ERR;
    if (target > st.st_size) {
        target = st.st_size;
        error = HF_EOF_ERR;
    }
    if (lseek(f->fd, target, SEEK_SET) < 0) return hf_errno_to_error(errno);
    return error;
}

int16_t hf_position_get(int32_t reference, int32_t& position) {
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    off_t p = lseek(f->fd, 0, SEEK_CUR);
    if (p < 0) return hf_errno_to_error(errno);
    // Positions are 32 bits wide for the caller, so one beyond INT32_MAX is reported as INT32_MAX.
    position = p > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p);
    return HF_NO_ERR;
}

int16_t hf_length_get(int32_t reference, int32_t& length) {
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return hf_errno_to_error(errno);
    length = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    return HF_NO_ERR;
}

int16_t hf_length_set(int32_t reference, int32_t length) {
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    if (length < 0) return HF_PARAM_ERR;
    f->written = true;
    if (ftruncate(f->fd, length) != 0)
        return errno == EINVAL || errno == EBADF ? HF_WRITE_PERMISSION_ERR : hf_errno_to_error(errno);
    // ftruncate leaves the position where it was. Cutting a file to 50 with the position at 80
    // moves it to 50, so the next write leaves no gap of zeros.
    if (lseek(f->fd, 0, SEEK_CUR) > length) lseek(f->fd, length, SEEK_SET);
    return HF_NO_ERR;
}

int16_t hf_flush(int32_t reference) {
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    // A file only read has nothing of ours to sync, and a sync can wait on the whole disk.
    if (!f->written) return HF_NO_ERR;
    if (int error = hf_fault_take(HF_FAULT_FILE_SYNC)) return hf_errno_to_error(error);
    if (fsync(f->fd) != 0 && errno != EINVAL && errno != EBADF) return hf_errno_to_error(errno);
    // Reached only when no error was returned, so after a failed sync the next hf_flush tries
    // again.
    f->written = false;
    return HF_NO_ERR;
}

int16_t hf_open_volume_get(int32_t reference, int16_t& volume) {
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    volume = f->volume;
    return HF_NO_ERR;
}

int16_t hf_lock(int32_t reference) {
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    // LOCK_NB returns at once instead of waiting for the holder. Only a lock held through another
    // open of the file is reported; other failures of flock count as success.
    if (flock(f->fd, LOCK_EX | LOCK_NB) == 0) return HF_NO_ERR;
    return errno == EWOULDBLOCK ? HF_OPEN_FOR_WRITING_ERR : HF_NO_ERR;
}

// Checks that volume, folder and name still lead to the open file, and otherwise replaces them
// with where it is now. Device and inode decide, so another file that has taken the old name is
// not mistaken for it.
int16_t hf_open_item_follow(int32_t reference, int16_t& volume, int32_t& folder_id, std::string& name) {
    OpenFile* f = find(reference);
    if (!f) return HF_REF_NUM_ERR;
    struct stat own, named;
    if (fstat(f->fd, &own) != 0) return hf_errno_to_error(errno);
    auto same = [&](const struct stat& other) { return other.st_dev == own.st_dev && other.st_ino == own.st_ino; };
    std::string path;
    if (hf_item_path(volume, folder_id, name, path) == HF_NO_ERR && stat(path.c_str(), &named) == 0 && same(named))
        return HF_NO_ERR;
    // With no links left the file has been deleted and has no name to find.
    if (own.st_nlink == 0) return HF_FILE_NOT_FOUND_ERR;
    // The system keeps the name an open file has now.
    char now[PATH_MAX];
    // readlink writes no terminating zero; one byte is kept back for it.
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(f->fd)).c_str(), now, sizeof now - 1);
    if (n <= 0) return HF_FILE_NOT_FOUND_ERR;
    now[n] = 0;
    // The name is checked against the open file again, as it may have been renamed since the link
    // was read.
    if (stat(now, &named) != 0 || !same(named)) return HF_FILE_NOT_FOUND_ERR;
    // Filled through locals, so that a failed conversion does not leave the caller with half a
    // location.
    int16_t v = 0;
    int32_t folder = 0;
    std::string leaf;
    if (int16_t e = hf_path_to_item(now, v, folder, leaf)) return e;
    volume = v;
    folder_id = folder;
    name = leaf;
    return HF_NO_ERR;
}

int16_t hf_volume_flush(int16_t volume) {
    HF_VOLUME_INFO v;
    if (int16_t e = hf_volume_by_reference(volume, v)) return e;
    int fd = open(v.mount_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return hf_errno_to_error(errno);
    // Syncs the whole file system holding the mount path, not only the files opened here.
    int result = syncfs(fd);
    // Saved before close, which may overwrite errno.
    int error = errno;
    close(fd);
    return result == 0 ? HF_NO_ERR : hf_errno_to_error(error);
}

int16_t hf_close(int32_t reference) {
    auto& files = table().files;
    auto it = files.find(reference);
    if (it == files.end()) return HF_REF_NUM_ERR;
    int fd = it->second.fd;
    // The entry goes before the descriptor is closed, so the reference is finished even when close
    // reports an error. Linux frees the descriptor in that case too, and closing it again could
    // hit an unrelated file.
    files.erase(it);
    return close(fd) == 0 ? HF_NO_ERR : hf_errno_to_error(errno);
}
