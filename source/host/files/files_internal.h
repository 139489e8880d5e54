// Shared by the host file module's sources.
#pragma once

#include <cstdint>
#include <string>

#include "host/files/files.h"

// The platform error number for an errno value; `catalog` maps refused access to -5000.
int16_t hf_errno_to_error(int error, bool catalog = false);
// A program name as it lies on disk ('/' becomes ':'); false for a name that is not a leaf.
bool hf_name_to_disk(const std::string& name, std::string& out);
// A name on disk as the program sees it (':' becomes '/').
std::string hf_name_from_disk(const std::string& disk);
// The volume reference holding an absolute path (longest mount prefix); 0 when none.
int16_t hf_volume_of_path(const std::string& absolute);
// The reference of an open file with these device and inode numbers; -1 when none is open.
int32_t hf_open_reference_find(uint64_t device, uint64_t inode);
// The errno an injected fault makes this call at `point` fail with, 0 when it must not fail.
int hf_fault_take(HF_FAULT_POINT point);
// Locks the temporary just made at `path` through `fd` and keeps the descriptor until it is
// released; false (nothing kept, fd left open) when another program took it or locked it first.
bool hf_temporary_hold(int fd, const std::string& path);
// Unlocks and forgets the held temporary that is this file (it may have been renamed or removed
// since); nothing for a file not held.
void hf_temporary_release(uint64_t device, uint64_t inode);
// Whether a leaf name on disk is a save's temporary (HF_TEMPORARY_PREFIX and eight letters or digits).
bool hf_temporary_name_f(const std::string& name);
// Removes the staging folder at the path with all it holds and lets its hold go; the error number.
int16_t hf_temporary_folder_remove_path(const std::string& path);
// Notes in the journal of saves that a save begins in the folder (an absolute path).
void hf_temporary_folder_note(const std::string& folder);
// Type, creator and flags from the Finder info of the companion "._name" of the file at the
// path; false when it has none.
bool hf_companion_finder_info_read(const std::string& path, uint32_t& type, uint32_t& creator, uint16_t& flags);
// Counts a change of the mount table for those who follow it (host/files/folder_watch.h).
void hf_mounts_changed_note();
// The changes of the mount table counted so far, without a call to the system: whoever was told
// of a change finds the count moved.
uint32_t hf_mounts_changes_noted_f();
// Counts one folder whose items are about to be listed (hf_folder_reads_f).
void hf_folder_read_note();
