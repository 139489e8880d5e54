// Notices of changes in the folders the program shows and in the table of mounted volumes, so
// that a list follows them without looking again and again: folders through one inotify
// descriptor, the mount table through /proc/self/mountinfo, which the system marks when a volume
// comes or goes. Nothing here blocks: the notices pending are taken when asked for.
#pragma once

#include <cstdint>
#include <string>

// A watch on the folder at `path`: an entry made, deleted, renamed, written or changed in its
// attributes, and the folder itself moved or deleted, count as changes. -1 when it cannot be made
// (no such folder, the system's limit of watches reached).
int32_t hf_folder_watch_add_f(const std::string& path);
// Ends the watch; -1 or a watch already ended: nothing.
void hf_folder_watch_remove(int32_t watch);
// Whether the watch's folder changed since the watch was made or this was last asked (the
// notices pending taken first); false for -1.
bool hf_folder_watch_changed_f(int32_t watch);
// How many changes of the mount table have been seen (pending ones taken first); a caller keeps
// the count it last saw. The first call starts watching the table.
uint32_t hf_mounts_changes_count_f();
// Takes every notice pending, without waiting; whether any change came since the last call.
bool hf_changes_read_f();
// How many changes (of watched folders and of the mount table) have been taken so far.
uint32_t hf_changes_count_f();
