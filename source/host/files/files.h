// The file system as the program sees it: volumes with small reference numbers, folders
// with 32-bit ids, items named by (volume, folder id, name), Finder facts, and open files
// addressed by reference numbers. Built on std::filesystem and POSIX calls.
//
// A volume is a mount point; its reference is -(index + 1) in the order the mounts were first
// seen, so it is stable for as long as the volume stays mounted. A volume as an item has folder
// id 1, its root folder id 2; any other folder's id comes from its inode (folded into 3..2^31-1
// when it does not fit). An id names the folder this run met under it (by its path, in a listing
// or as a parent) and follows it when the program moves it; a folder that moved behind the
// program's back, or an id from another run or another machine, names nothing (-120): finding it
// again would mean walking the volume, and stored names lead back to a file instead.
// A folder that takes a gone folder's inode number (device, whole inode number and birth time
// where the file system keeps one tell them apart) never answers to the gone folder's id.
//
// Names handed in and out are leaf names in the host's own bytes (UTF-8 as a rule, but any
// bytes a disk name holds come back unchanged). One name has one disk form and back: a '/' of
// a name is ':' on disk (and a ':' on disk reads back as '/'), a ':' of a name is "%:", and a
// run of '%' just before either is doubled ("%/" is "%%:", "%:" is "%%%:"); every other name is
// the same on disk. So a name can never reach outside its folder and two names never share a
// file. "." and "..", names holding NUL and names whose disk form passes 255 bytes are refused
// as bad names.
//
// Type, creator and Finder flags live in the extended attribute `user.zelvatrope.finder`
// (big-endian type, creator, flags); without it they are read from the file's companion "._name"
// (AppleDouble) when there is one, else type and creator read 0. A symbolic link is an alias.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The platform's error numbers this layer answers with.
constexpr int16_t HF_NO_ERR = 0;
constexpr int16_t HF_DIR_FULL_ERR = -33;
constexpr int16_t HF_DISK_FULL_ERR = -34;
constexpr int16_t HF_NO_SUCH_VOLUME_ERR = -35;
constexpr int16_t HF_IO_ERR = -36;
constexpr int16_t HF_BAD_NAME_ERR = -37;
constexpr int16_t HF_EOF_ERR = -39;
constexpr int16_t HF_POSITION_ERR = -40;
constexpr int16_t HF_TOO_MANY_FILES_ERR = -42;
constexpr int16_t HF_FILE_NOT_FOUND_ERR = -43;
constexpr int16_t HF_WRITE_PROTECTED_ERR = -44;
constexpr int16_t HF_FILE_LOCKED_ERR = -45;
constexpr int16_t HF_FILE_BUSY_ERR = -47;
constexpr int16_t HF_DUPLICATE_NAME_ERR = -48;
constexpr int16_t HF_OPEN_FOR_WRITING_ERR = -49; // another program holds the file open for writing
constexpr int16_t HF_PARAM_ERR = -50;
constexpr int16_t HF_REF_NUM_ERR = -51;
constexpr int16_t HF_PERMISSION_ERR = -54;
constexpr int16_t HF_MEM_FULL_ERR = -108; // the memory to hold what was read could not be had
constexpr int16_t HF_WRITE_PERMISSION_ERR = -61;
constexpr int16_t HF_DIR_NOT_FOUND_ERR = -120;
constexpr int16_t HF_MAP_READ_ERR = -199;                // a resource map that runs outside its fork
constexpr int16_t HF_RESOURCE_FILE_NOT_FOUND_ERR = -193; // no resource fork to open
constexpr int16_t HF_NOT_A_FILE_ERR = -1302;
constexpr int16_t HF_NAME_TOO_LONG_ERR = -1410; // a name or a whole path longer than the system takes
constexpr int16_t HF_LINK_LOOP_ERR = -5101;     // symbolic links that lead round in a loop
constexpr int16_t HF_ACCESS_DENIED_ERR = -5000;

constexpr size_t HF_NAME_LENGTH = 255; // bytes of a name's disk form at most
// Temporary files of saves are named this and eight random letters or digits.
constexpr const char* HF_TEMPORARY_PREFIX = ".zv-save-";
// The program's folder in the user's state folder (its log, the journal of saves).
constexpr const char* HF_STATE_FOLDER_NAME = "zelvatrope";

constexpr int32_t HF_VOLUME_ITEM_ID = 1; // the volume itself as an item
constexpr int32_t HF_ROOT_ID = 2;        // the root folder of a volume

// Finder flags kept with type and creator.
constexpr uint16_t HF_FLAG_ALIAS = 0x8000;
constexpr uint16_t HF_FLAG_INVISIBLE = 0x4000;
constexpr uint16_t HF_FLAG_STATIONERY = 0x0800;

// Seconds between 1 January 1904 (the program's clock) and 1 January 1970.
constexpr int64_t HF_EPOCH_OFFSET = 2082844800;

struct HF_VOLUME_INFO {
    int16_t reference = 0;
    std::string name;       // the mount point's last component; "/" for the root file system
    std::string mount_path; // the mount point
    uint64_t device = 0;
    bool server = false;    // a network file system
    bool optical = false;   // an ISO 9660 or UDF file system
    bool browsable = false; // a volume users keep files on (not /proc, /sys, /dev, /run ...)
};

struct HF_CATALOG_INFO {
    std::string name; // UTF-8 leaf name as the program sees it
    int16_t volume = 0;
    int32_t parent_id = 0; // the folder that holds the item (1 for a volume's root)
    int32_t own_id = 0;    // a folder's own id; a file's id (from its inode)
    bool is_folder = false;
    bool is_alias = false; // a symbolic link (its own facts, not its target's)
    uint32_t type = 0;
    uint32_t creator = 0;
    uint16_t flags = 0;
    int64_t created = 0; // seconds since 1904 (the change time where birth is unknown)
    int64_t modified = 0;
    int32_t modified_nanoseconds = 0; // within the second of `modified`, where the file system keeps them
    int64_t data_size = 0;
    int32_t open_reference = -1; // an open access path to the file, -1 when none
};

// Volumes. Index counts from 1 in mount-table order; every mount is a volume, whether it is
// browsable or not. The table is read again when it changes: a volume still mounted keeps its
// reference, a new one is added at the end, and the index and reference of one unmounted answer
// -35 from then on (they are never given to another volume).
int16_t hf_volume_count();
int16_t hf_volume_by_index(int16_t index, HF_VOLUME_INFO& out);
int16_t hf_volume_by_reference(int16_t reference, HF_VOLUME_INFO& out);
// First volume, in index order, whose name equals `name` (ASCII case ignored), leaving out one
// hidden by a later mount at the same place.
int16_t hf_volume_by_name(const std::string& name, HF_VOLUME_INFO& out);
// Free blocks and block size of a volume.
int16_t hf_volume_space(int16_t reference, uint64_t& free_blocks, uint32_t& block_size);

// Paths. A folder's absolute path from (volume, id): -35 unknown volume, -120 no such folder.
int16_t hf_folder_path(int16_t volume, int32_t folder_id, std::string& out);
// An item's absolute path from (volume, folder id, name); the item need not exist.
int16_t hf_item_path(int16_t volume, int32_t folder_id, const std::string& name, std::string& out);
// The (volume, folder id, name) of an existing item named by an absolute or relative path;
// symbolic links in the folder part are followed, the last component is not. -43 when missing.
int16_t hf_path_to_item(const std::string& path, int16_t& volume, int32_t& folder_id, std::string& name);
// (volume, id) of an existing folder named by a path (links followed); -120 when it is none.
int16_t hf_path_to_folder(const std::string& path, int16_t& volume, int32_t& folder_id);
// Whether a search of a volume (the user's, by name) passes over the folder `name` inside
// `parent`: hidden folders and, at the root of the file system, the system's own trees.
bool hf_search_skips(const std::string& parent, const std::string& name);
// Tests only: the mount table is read from this file (in the format of /proc/self/mountinfo;
// empty: the system's own) from the next look on, as a change of the table.
void hf_mount_table_source_set(const std::string& path);
// How many folders this module has listed (read the items of) in this run; tests and benches
// read it to show that a look-up stays near its folder rather than walking a volume.
uint64_t hf_folder_reads_f();
// Forgets every cached folder id, the mount table and the default folder (tests use it to act as
// a new run).
void hf_caches_clear();
// Shortens a name whose disk form passes 255 bytes by whole characters from the end of the part
// before its extension, so the extension stays; true when it had to.
bool hf_name_fit(std::string& name);

// Tests only: the countdown-th call at a point (a write, a file's sync, a folder's sync) fails
// with errno `error`; a countdown of 0 injects nothing.
enum HF_FAULT_POINT { HF_FAULT_WRITE, HF_FAULT_FILE_SYNC, HF_FAULT_FOLDER_SYNC, HF_FAULT_COUNT };
void hf_fault_inject(HF_FAULT_POINT point, int countdown, int error);

// Catalog. The item `name` in (volume, folder id); an empty name means the folder itself.
// -43 missing file, -120 missing folder, -35 missing volume, -5000 access refused.
int16_t hf_catalog_get(int16_t volume, int32_t folder_id, const std::string& name, HF_CATALOG_INFO& out);
// The index-th item (from 1) of a folder in its own order (names sorted bytewise). -43 past the end.
int16_t hf_catalog_get_indexed(int16_t volume, int32_t folder_id, int32_t index, HF_CATALOG_INFO& out);
// The names of a folder's items as on disk, in the same order, without reading each item's facts.
int16_t hf_catalog_names_get(int16_t volume, int32_t folder_id, std::vector<std::string>& out);
// Writes type, creator and flags of an item; a file system without user attributes keeps nothing
// and answers 0 (the type then comes from the name's extension).
int16_t hf_finder_info_set(int16_t volume, int32_t folder_id, const std::string& name, uint32_t type, uint32_t creator,
                           uint16_t flags);
// The target of an alias, followed through chains: -43 when it leads nowhere, -50 when not an alias.
int16_t hf_alias_resolve(int16_t& volume, int32_t& folder_id, std::string& name);

// Whole items. Create fails with -48 when the name exists; delete refuses folders that are not empty.
int16_t hf_file_create(int16_t volume, int32_t folder_id, const std::string& name);
int16_t hf_folder_create(int16_t volume, int32_t folder_id, const std::string& name, int32_t* new_id);
int16_t hf_delete(int16_t volume, int32_t folder_id, const std::string& name);
// Copies a file into a folder under a new name, replacing an item of that name.
int16_t hf_file_copy(int16_t volume, int32_t folder_id, const std::string& name, int16_t to_volume,
                     int32_t to_folder_id, const std::string& to_name);
// Saving through a temporary file. The final target of (volume, folder, name) is that item, or
// for a symbolic link what it points at, followed through chains (a link to nothing: the file a
// save would make there). Creates an empty file exclusively under a new temporary name beside
// the final target, with that file's permissions, owner (where it can) and Finder facts, and
// says where it lies. -1302 when the target is a folder.
int16_t hf_temporary_create(int16_t volume, int32_t folder_id, const std::string& name, int16_t& temporary_volume,
                            int32_t& temporary_folder, std::string& temporary);
// Syncs the temporary file, renames it over the final target and syncs the target's folder;
// `replaced` tells whether the rename was done (a failed folder sync comes after it).
int16_t hf_temporary_replace(int16_t temporary_volume, int32_t temporary_folder, const std::string& temporary,
                             int16_t volume, int32_t folder_id, const std::string& name, bool& replaced);
// The same for a new file: renamed to (volume, folder, name) itself only while no item (a link
// either) has that name, -48 otherwise with the temporary left as it was; `placed` tells whether
// the rename was done.
int16_t hf_temporary_place(int16_t temporary_volume, int32_t temporary_folder, const std::string& temporary,
                           int16_t volume, int32_t folder_id, const std::string& name, bool& placed);
// A save holds its temporary locked from hf_temporary_create until it replaces the target or is
// deleted. Removes the folder's (an absolute path) temporaries, staging folders and part files
// that no writer holds, left by a program that stopped mid-write; hf_temporary_create does so
// in the folder it saves into.
// Answers how many temporaries remain (held by saves under way, or not removable).
int32_t hf_temporaries_left_over_remove(const std::string& folder);
// At start: the same in every folder the journal of saves notes (each save notes its folder
// there); the journal then keeps only the folders where temporaries remain.
void hf_temporaries_left_over_remove_noted();
// Writing through a staging folder, for writers that write their file in place: an empty folder
// made under a new temporary name beside the final target of (volume, folder, name), held like a
// save's temporary until removed, so that tidying takes only one whose writer has ended. The
// writer writes the file of that name inside it; its own (volume, folder id) come back.
int16_t hf_temporary_folder_create(int16_t volume, int32_t folder_id, const std::string& name, int16_t& staging_volume,
                                   int32_t& staging_folder);
// Puts what the staging folder holds in place beside it: its file `name` first, synced and
// renamed over the final target of (volume, folder, name), then every other item, each renamed
// over its namesake; `replaced` tells whether the file was. Stops at the first failure.
int16_t hf_temporary_folder_commit(int16_t staging_volume, int32_t staging_folder, const std::string& name,
                                   int16_t volume, int32_t folder_id, bool& replaced);
// Removes a staging folder with whatever it still holds; -50 for a folder that is none.
int16_t hf_temporary_folder_remove(int16_t staging_volume, int32_t staging_folder);
// Whole files written through their part file (the path and HF_PART_SUFFIX) and renamed into
// place when done, as the movie and image writers do. The part file is made afresh and held
// like a save's temporary until released, so tidying the folder (here, and at the next start)
// takes only a part whose writer has ended; one another program holds is theirs (-47). 0, or
// the error number.
constexpr const char* HF_PART_SUFFIX = ".zv-part";
struct HF_PART_FILE {
    uint64_t device = 0;
    uint64_t inode = 0;
};
int16_t hf_part_file_create(const std::string& path, HF_PART_FILE& part);
// Lets the part file go, renamed into place or removed.
void hf_part_file_release(const HF_PART_FILE& part);
// Renames or moves an item within its volume; -48 when an item of the new name is there (never
// replaced). A folder moved keeps its id, as do the folders inside it.
int16_t hf_rename(int16_t volume, int32_t folder_id, const std::string& name, int32_t to_folder_id,
                  const std::string& to_name);

// The default folder: the working folder at start until set.
int16_t hf_default_get(int16_t& volume, int32_t& folder_id);
int16_t hf_default_set(int16_t volume, int32_t folder_id);

// The user's state folder: $XDG_STATE_HOME, else ~/.local/state (created by those who write there).
std::string hf_state_folder_path();
// Where the freedesktop thumbnail of the file at the absolute path is kept:
// $XDG_CACHE_HOME (else ~/.cache)/thumbnails/normal/<MD5 of the file's URI>.png; empty when the
// path has no URI.
std::string hf_thumbnail_path(const std::string& file_path);
// Stores the PNG (at most 128 pixels a side) as the file's thumbnail, with the file's URI and
// its present modification time (seconds) as Thumb::URI and Thumb::MTime; written beside its
// place and renamed into it, readable by the user alone. 0, or -43 without the file, -50 when
// the bytes are no PNG, another error number when it cannot be written (nothing left behind).
int16_t hf_thumbnail_write(const std::string& file_path, const uint8_t* png, size_t size);
// A standard folder of the user by its code: 'utmp' or 'temp' ($TMPDIR, else /tmp), 'cusr'
// ($HOME), 'docs' and 'desk' (the XDG documents and desktop folders), 'pref' (the XDG config
// folder), 'asup' (the XDG data folder, where the user's own plug-ins live). Created when
// missing and `create` is set; -120 when it cannot be had.
int16_t hf_special_folder(uint32_t code, bool create, int16_t& volume, int32_t& folder_id);

// Open files. Permission 0 read and write, 1 read only, 2 write only, other values whatever
// access can be had. References are positive; -43 missing, -54 refused, -42 too many open.
int16_t hf_open(int16_t volume, int32_t folder_id, const std::string& name, int16_t permission, int32_t& reference);
// Reads up to `count` bytes at the position; -39 when fewer were there.
int16_t hf_read(int32_t reference, void* buffer, int32_t count, int32_t& done);
int16_t hf_write(int32_t reference, const void* buffer, int32_t count, int32_t& done);
// Position modes: 0 from the start, 1 from the position, 2 from the end; -40 before the start.
int16_t hf_position_set(int32_t reference, int32_t offset, int16_t mode);
int16_t hf_position_get(int32_t reference, int32_t& position);
int16_t hf_length_get(int32_t reference, int32_t& length);
int16_t hf_length_set(int32_t reference, int32_t length);
int16_t hf_flush(int32_t reference);
// The volume that holds an open file.
int16_t hf_open_volume_get(int32_t reference, int16_t& volume);
// Takes an advisory lock (flock) on the open file for as long as it stays open, so that another
// program opening it for writing learns it is taken: -49 when another open file holds the lock
// (in this program or another); a file system without locks keeps none and answers 0.
int16_t hf_lock(int32_t reference);
// Where the open file is now, given where it was: (volume, folder id, name) stay while they still
// name it (through links too), and become its present place when it was renamed or moved while
// open; -43 when it was deleted (no name holds it any more).
int16_t hf_open_item_follow(int32_t reference, int16_t& volume, int32_t& folder_id, std::string& name);
int16_t hf_volume_flush(int16_t volume);
int16_t hf_close(int32_t reference);

// Resource forks. A file's resource fork is the resource-fork entry of its companion "._name"
// (AppleDouble), as archives and other file systems carry it; forks are read whole, up to 16 MiB.
constexpr int64_t HF_RESOURCE_FORK_LIMIT = 16 * 1024 * 1024;
struct HF_RESOURCE {
    int16_t id = 0;
    std::vector<uint8_t> data;
};
// The fork's bytes: -193 when there is no companion or it carries no fork, -43 for a bad place,
// -108 when the memory to hold them cannot be had.
int16_t hf_resource_fork_read(int16_t volume, int32_t folder_id, const std::string& name, std::vector<uint8_t>& out);
// The resources of one type in the order of the fork's map; none when the type is absent. -199
// (nothing kept) when the map, a reference or a resource's data runs outside the fork, or the
// resources would take more bytes than the fork's data holds; -108 when memory runs out.
int16_t hf_resources_get(const std::vector<uint8_t>& fork, uint32_t type, std::vector<HF_RESOURCE>& out);
