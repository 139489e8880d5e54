/*
 * Keeps a table of folder watches fed by one inotify descriptor, and counts changes of the mount
 * table seen through a second descriptor. hf_changes_read_f polls both sources: folder notices set
 * the changed flag of the watches they concern, and both kinds raise the shared counters. Asking
 * about one watch clears its flag alone, while the counters only go up, so several callers can
 * each compare with the count they last saw. The inotify descriptor lives from the first watch to
 * the last; the mount descriptor opens with the first call of hf_mounts_changes_count_f. The state
 * has no lock, so calls must not overlap between threads.
 */
#include "host/files/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "host/files/files_internal.h"

namespace {

// IN_ONLYDIR makes adding a watch fail for a path that is not a folder. IN_CLOSE_WRITE reports a
// file once its writer closes it, not at every write.
constexpr uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr const char* kMountTable = "/proc/self/mountinfo";

struct folder_watch {
    // Separate from wd, because inotify gives two watches of one folder the same descriptor.
    int32_t handle;
    int wd; // -1 once the system dropped it (the folder deleted)
    bool changed;
};

struct watch_state {
    int notify_fd = -1;
    int mounts_fd = -1;
    int32_t next_handle = 0;
    std::vector<folder_watch> watches;
    uint32_t mounts_changes = 0;
    uint32_t changes = 0;
};

watch_state& watches_state() {
    static watch_state s;
    return s;
}

// The pointer goes into the vector, so adding or removing a watch invalidates it.
folder_watch* watch_of(int32_t handle) {
    for (folder_watch& w : watches_state().watches)
        if (w.handle == handle) return &w;
    return nullptr;
}

// Marks every watch of the descriptor changed; a descriptor the system dropped is forgotten.
void folder_notice_take(int wd, uint32_t mask) {
    for (folder_watch& w : watches_state().watches) {
        if (w.wd != wd) continue;
        w.changed = true;
        if (mask & IN_IGNORED) w.wd = -1;
    }
}

// Reads the folder notices pending; whether there were any.
bool folder_notices_read() {
    watch_state& s = watches_state();
    if (s.notify_fd < 0) return false;
    bool any = false;
    // Aligned because the events are read in place; the size holds several events even with the
    // longest names.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(s.notify_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue ends the loop with an error instead of
        // waiting.
        if (n <= 0) break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            folder_notice_take(event->wd, event->mask);
            any = true;
            // Events vary in length: a 16-byte header with len 32 puts the next one 48 bytes on.
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    return any;
}

// Whether the mount table was marked changed; reading it whole again clears the mark.
bool mount_notice_read() {
    watch_state& s = watches_state();
    if (s.mounts_fd < 0) return false;
    pollfd p{s.mounts_fd, POLLPRI, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLPRI | POLLERR))) return false;
    char buffer[4096];
    lseek(s.mounts_fd, 0, SEEK_SET);
    while (read(s.mounts_fd, buffer, sizeof buffer) > 0) {}
    return true;
}

} // namespace

int32_t hf_folder_watch_add_f(const std::string& path) {
    watch_state& s = watches_state();
    if (s.notify_fd < 0) s.notify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (s.notify_fd < 0) return -1;
    // Notices already pending belong to the watches made before this one.
    folder_notices_read();
    const int wd = inotify_add_watch(s.notify_fd, path.c_str(), kFolderMask);
    if (wd < 0) return -1;
    const int32_t handle = s.next_handle++;
    s.watches.push_back({handle, wd, false});
    return handle;
}

void hf_folder_watch_remove(int32_t watch) {
    watch_state& s = watches_state();
    const folder_watch* w = watch_of(watch);
    if (!w) return;
    const int wd = w->wd;
    // w dangles after this erase, which is why wd was copied first.
    s.watches.erase(s.watches.begin() + (w - s.watches.data()));
    // One folder watched twice has one descriptor: it goes with its last watch.
    const bool shared =
        std::any_of(s.watches.begin(), s.watches.end(), [wd](const folder_watch& o) { return o.wd == wd; });
    // A wd of -1 has already been dropped by the system.
    if (wd >= 0 && !shared) inotify_rm_watch(s.notify_fd, wd);
    if (s.watches.empty() && s.notify_fd >= 0) {
        close(s.notify_fd);
        s.notify_fd = -1;
    }
}

bool hf_folder_watch_changed_f(int32_t watch) {
    hf_changes_read_f();
    folder_watch* w = watch_of(watch);
    if (!w || !w->changed) return false;
    w->changed = false;
    return true;
}

uint32_t hf_mounts_changes_count_f() {
    watch_state& s = watches_state();
    if (s.mounts_fd < 0) s.mounts_fd = open(kMountTable, O_RDONLY | O_CLOEXEC);
    hf_changes_read_f();
    return s.mounts_changes;
}

void hf_mounts_changed_note() {
    ++watches_state().mounts_changes;
    ++watches_state().changes;
}

uint32_t hf_mounts_changes_noted_f() { return watches_state().mounts_changes; }

// Both sources are read even when the first had news. Five folder events and a mount change taken
// together raise changes by 2 and mounts_changes by 1.
bool hf_changes_read_f() {
    watch_state& s = watches_state();
    bool any = false;
    if (folder_notices_read()) {
        ++s.changes;
        any = true;
    }
    if (mount_notice_read()) {
        hf_mounts_changed_note();
        any = true;
    }
    return any;
}

uint32_t hf_changes_count_f() {
    hf_changes_read_f();
    return watches_state().changes;
}
