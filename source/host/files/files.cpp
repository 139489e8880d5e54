#include "host/files/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <sys/random.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "host/files/files_internal.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFinderAttribute = "user.zelvatrope.finder";
constexpr auto kMountLookEvery = std::chrono::milliseconds(5); // see mount_table_changed

struct Mount {
    std::string path;
    std::string fstype;
    uint64_t device = 0;
    bool present = true; // false once unmounted: its slot (and so its reference) is never reused
};

// What tells a folder from a later one that takes its inode number (and so its id) once it is
// gone: the device, the whole inode number and the birth time where the file system keeps one.
struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool born_known = false;
    int64_t born_seconds = 0;
    uint32_t born_nanoseconds = 0;
    bool operator==(const Identity&) const = default;
};

struct Listing {
    timespec modified{};
    std::vector<std::string> names; // disk names, sorted
};

struct State {
    bool mounts_read = false;
    std::vector<Mount> mounts;
    std::string mount_source = "/proc/self/mountinfo";
    // The mount table held open: poll reports a change of it as POLLPRI. When the watch was last
    // asked, and the folder watch's count of changes then.
    int mount_watch = -1;
    std::chrono::steady_clock::time_point mount_looked;
    uint32_t mount_changes_noted = 0;
    bool mount_source_new = false;                              // a test named another table: read it at the next look
    std::map<std::pair<int16_t, int32_t>, std::string> folders; // (volume, id) -> path
    // The folder each id this run handed out names: only that folder answers to the id.
    std::map<std::pair<int16_t, int32_t>, Identity> identities;
    std::map<std::pair<int16_t, int32_t>, Listing> listings;
    uint64_t folder_reads = 0; // folders whose items were listed (hf_folder_reads_f)
    bool default_set = false;
    int16_t default_volume = 0;
    int32_t default_id = 0;
    struct Fault {
        int countdown = 0;
        int error = 0;
    } faults[HF_FAULT_COUNT];
};

State& state() {
    static State s;
    return s;
}

std::string unescape_mount(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            int v = 0;
            bool octal = true;
            for (size_t k = 1; k <= 3; ++k) {
                if (i + k >= text.size() || text[i + k] < '0' || text[i + k] > '7')
                    octal = false;
                else
                    v = v * 8 + (text[i + k] - '0');
            }
            if (octal) {
                out += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

int16_t reference_of(size_t index) { return static_cast<int16_t>(-static_cast<int>(index) - 1); }

// The mount table as the source lists it now: empty when it cannot be read.
std::vector<Mount> mount_table_read() {
    std::vector<Mount> table;
    std::ifstream in(state().mount_source);
    std::string line;
    while (std::getline(in, line) && table.size() < 32000) {
        // id parent major:minor root mount-point options [optional...] - fstype source super-options
        std::vector<std::string> fields;
        size_t p = 0;
        while (p < line.size()) {
            size_t q = line.find(' ', p);
            if (q == std::string::npos) q = line.size();
            fields.push_back(line.substr(p, q - p));
            p = q + 1;
        }
        if (fields.size() < 7) continue;
        Mount m;
        unsigned major_number = 0, minor_number = 0;
        if (std::sscanf(fields[2].c_str(), "%u:%u", &major_number, &minor_number) != 2) continue;
        m.device = makedev(major_number, minor_number);
        m.path = unescape_mount(fields[4]);
        auto dash = std::find(fields.begin() + 6, fields.end(), "-");
        if (dash != fields.end() && dash + 1 != fields.end()) m.fstype = *(dash + 1);
        table.push_back(m);
    }
    return table;
}

// Whether the mount table changed since the last look (the first look opens the watch). Paths
// are resolved by the hundred at times, each asking for the volumes, and a look is a call to the
// system: within a few milliseconds of the last look the table stands, and a change made
// meanwhile is seen at the next look (the watch keeps it). A change the folder watch counted
// since is looked for at once: whoever it told asks for the volumes as they are now.
bool mount_table_changed() {
    State& s = state();
    const auto now = std::chrono::steady_clock::now();
    const uint32_t noted = hf_mounts_changes_noted_f();
    if (s.mount_watch < 0) {
        s.mount_watch = open(s.mount_source.c_str(), O_RDONLY | O_CLOEXEC);
        s.mount_looked = now;
        s.mount_changes_noted = noted;
        return false;
    }
    if (now - s.mount_looked < kMountLookEvery && noted == s.mount_changes_noted) return false;
    s.mount_looked = now;
    s.mount_changes_noted = noted;
    pollfd watch{s.mount_watch, POLLPRI, 0};
    return poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR)) != 0;
}

// Reads the table again: a volume still mounted keeps its slot, one gone leaves its slot empty
// (and its folders forgotten), and a new one takes a slot at the end.
void mounts_refresh() {
    State& s = state();
    std::vector<Mount> now = mount_table_read();
    // A table that cannot be read says nothing of what is mounted: forgetting every volume on
    // it would cut each file and folder of the run off its volume.
    if (now.empty()) return;
    std::vector<bool> kept(now.size(), false);
    for (size_t slot = 0; slot < s.mounts.size(); ++slot) {
        Mount& old = s.mounts[slot];
        if (!old.present) continue;
        auto same = std::find_if(now.begin(), now.end(), [&](const Mount& m) {
            return m.path == old.path && m.device == old.device && !kept[size_t(&m - now.data())];
        });
        if (same != now.end()) {
            kept[size_t(same - now.begin())] = true;
            continue;
        }
        old.present = false;
        const int16_t reference = reference_of(slot);
        std::erase_if(s.folders, [&](const auto& entry) { return entry.first.first == reference; });
        std::erase_if(s.identities, [&](const auto& entry) { return entry.first.first == reference; });
        std::erase_if(s.listings, [&](const auto& entry) { return entry.first.first == reference; });
    }
    for (size_t i = 0; i < now.size() && s.mounts.size() < 32000; ++i)
        if (!kept[i]) s.mounts.push_back(now[i]);
}

const std::vector<Mount>& mounts() {
    State& s = state();
    if (!s.mounts_read) {
        s.mounts = mount_table_read();
        if (s.mounts.empty()) s.mounts.push_back(Mount{"/", "", 0}); // the root alone
        s.mounts_read = true;
        mount_table_changed();
    } else if (s.mount_source_new || mount_table_changed()) {
        s.mount_source_new = false;
        mounts_refresh();
        mount_table_changed();
    }
    return s.mounts;
}

const Mount* mount_of(int16_t reference) {
    const auto& all = mounts();
    int index = -static_cast<int>(reference) - 1;
    if (index < 0 || index >= static_cast<int>(all.size()) || !all[static_cast<size_t>(index)].present) return nullptr;
    return &all[static_cast<size_t>(index)];
}

bool path_inside(const std::string& path, const std::string& mount) {
    if (mount == "/") return !path.empty() && path[0] == '/';
    return path.compare(0, mount.size(), mount) == 0 && (path.size() == mount.size() || path[mount.size()] == '/');
}

std::string volume_name(const Mount& m) {
    if (m.path == "/") return "/";
    return fs::path(m.path).filename().string();
}

bool ascii_equal_ignore_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

void fill_volume(size_t index, HF_VOLUME_INFO& out) {
    const Mount& m = mounts()[index];
    out.reference = reference_of(index);
    out.name = volume_name(m);
    out.mount_path = m.path;
    out.device = m.device;
    static const std::set<std::string> kServer = {"nfs",   "nfs4",       "cifs", "smb3", "smbfs",    "afs",
                                                  "sshfs", "fuse.sshfs", "9p",   "ceph", "glusterfs"};
    static const std::set<std::string> kOptical = {"iso9660", "udf"};
    static const std::set<std::string> kPseudo = {
        "proc",      "sysfs",      "cgroup",   "cgroup2", "devpts",          "devtmpfs",   "mqueue", "securityfs",
        "debugfs",   "tracefs",    "pstore",   "bpf",     "fusectl",         "configfs",   "autofs", "binfmt_misc",
        "hugetlbfs", "rpc_pipefs", "efivarfs", "nsfs",    "fuse.gvfsd-fuse", "fuse.portal"};
    out.server = kServer.count(m.fstype) != 0;
    out.optical = kOptical.count(m.fstype) != 0;
    bool system_place = false;
    for (const char* place : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/mnt/sandboxing"})
        if (path_inside(m.path, place)) system_place = true;
    out.browsable = m.path == "/" || (!system_place && kPseudo.count(m.fstype) == 0);
}

// Folds an inode number into the ids real folders may have (3 .. 2^31 - 1). The few that fall
// below 3 go to the top of the range, not onto the small inodes a memory file system hands out
// next (a folder of inode 2 there once shared its id with the one of inode 5).
int32_t fold_inode(uint64_t inode) {
    if (inode >= 3 && inode <= 0x7fffffffULL) return static_cast<int32_t>(inode);
    uint64_t folded = (inode ^ (inode >> 31) ^ (inode >> 62)) & 0x7fffffffULL;
    return static_cast<int32_t>(folded < 3 ? 0x7fffffffULL - folded : folded);
}

// The id of an existing folder at `path` of volume `volume` with inode number `inode`.
int32_t folder_id_of(int16_t volume, const std::string& path, uint64_t inode) {
    const Mount* m = mount_of(volume);
    if (m && path == m->path) return HF_ROOT_ID;
    return fold_inode(inode);
}

constexpr unsigned kIdentityMask = STATX_TYPE | STATX_INO | STATX_BTIME;

// The facts of the item at `path` (a link itself, not its target) with the mask kIdentityMask asks.
bool facts_read(const std::string& path, struct statx& out) {
    return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, kIdentityMask, &out) == 0;
}

Identity identity_of(const struct statx& facts) {
    Identity out;
    out.device = makedev(facts.stx_dev_major, facts.stx_dev_minor);
    out.inode = facts.stx_ino;
    out.born_known = (facts.stx_mask & STATX_BTIME) != 0;
    if (out.born_known) {
        out.born_seconds = facts.stx_btime.tv_sec;
        out.born_nanoseconds = facts.stx_btime.tv_nsec;
    }
    return out;
}

// Whether the folder `identity` may answer to the id: it is the folder the id was given for.
bool identity_fits(int16_t volume, int32_t id, const Identity& identity) {
    const auto& identities = state().identities;
    auto it = identities.find({volume, id});
    return it != identities.end() && it->second == identity;
}

// Remembers the folder's path and that the id names this folder from now on.
void remember_given(int16_t volume, int32_t id, const std::string& path, const Identity& identity) {
    if (id == HF_ROOT_ID) return;
    state().folders[{volume, id}] = path;
    state().identities[{volume, id}] = identity;
}

// A folder of the volume moved from `from` to `to`: it and the folders below it keep their ids.
void remembered_move(int16_t volume, const std::string& from, const std::string& to) {
    for (auto& [key, path] : state().folders)
        if (key.first == volume && path_inside(path, from)) path = to + path.substr(from.size());
}

// Whether the folder at `path` answers to the id; its identity into `identity`.
bool folder_matches(int16_t volume, int32_t id, const std::string& path, Identity& identity) {
    struct statx facts;
    if (!facts_read(path, facts) || !S_ISDIR(facts.stx_mode)) return false;
    if (hf_volume_of_path(path) != volume || folder_id_of(volume, path, facts.stx_ino) != id) return false;
    identity = identity_of(facts);
    return identity_fits(volume, id, identity);
}

} // namespace

bool hf_search_skips(const std::string& parent, const std::string& name) {
    if (name.empty() || name[0] == '.') return true;
    static const std::set<std::string> kSystem = {"bin",  "boot", "dev",  "etc",  "lib", "lib32", "lib64", "libx32",
                                                  "proc", "run",  "sbin", "snap", "sys", "usr",   "var"};
    return parent == "/" && kSystem.count(name) != 0;
}

namespace {

int16_t info_from_path(const std::string& path, int16_t volume, int32_t parent_id, const std::string& name,
                       HF_CATALOG_INFO& out);

} // namespace

int16_t hf_errno_to_error(int error, bool catalog) {
    switch (error) {
    case 0: return HF_NO_ERR;
    case ENOENT: return HF_FILE_NOT_FOUND_ERR;
    case ENOTDIR: return HF_DIR_NOT_FOUND_ERR;
    case EACCES:
    case EPERM: return catalog ? HF_ACCESS_DENIED_ERR : HF_PERMISSION_ERR;
    case EROFS: return HF_WRITE_PROTECTED_ERR;
    case ENOSPC:
    case EDQUOT: return HF_DISK_FULL_ERR;
    case EEXIST: return HF_DUPLICATE_NAME_ERR;
    case ENAMETOOLONG: return HF_NAME_TOO_LONG_ERR;
    case ELOOP: return HF_LINK_LOOP_ERR;
    case EINVAL: return HF_BAD_NAME_ERR;
    case EMFILE:
    case ENFILE: return HF_TOO_MANY_FILES_ERR;
    case EBUSY:
    case ENOTEMPTY:
    case ETXTBSY: return HF_FILE_BUSY_ERR;
    case EISDIR: return HF_NOT_A_FILE_ERR;
    case EBADF: return HF_REF_NUM_ERR;
    default: return HF_IO_ERR;
    }
}

namespace {

// The disk form of a name, of any length (see hf_name_to_disk).
std::string disk_form(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    size_t escapes = 0; // the run of '%' just read
    for (char c : name) {
        if (c == '%') {
            ++escapes;
            continue;
        }
        if (c == '/' || c == ':') escapes = 2 * escapes + (c == ':' ? 1 : 0);
        out.append(escapes, '%');
        out += c == '/' ? ':' : c;
        escapes = 0;
    }
    out.append(escapes, '%');
    return out;
}

// Bytes of the last character of a name: a whole UTF-8 sequence, else one byte.
size_t last_character_length(const std::string& name) {
    size_t lead = name.size() - 1;
    while (lead > 0 && name.size() - lead < 4 && (static_cast<unsigned char>(name[lead]) & 0xC0) == 0x80) --lead;
    const auto first = static_cast<unsigned char>(name[lead]);
    const size_t length = first >= 0xF0 && first < 0xF8 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return length == name.size() - lead && first >= 0xC0 ? length : 1;
}

} // namespace

bool hf_name_to_disk(const std::string& name, std::string& out) {
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) return false;
    out = disk_form(name);
    return out.size() <= HF_NAME_LENGTH;
}

std::string hf_name_from_disk(const std::string& disk) {
    std::string out;
    out.reserve(disk.size());
    size_t escapes = 0;
    for (char c : disk) {
        if (c == '%') {
            ++escapes;
            continue;
        }
        if (c == ':') {
            out.append(escapes / 2, '%');
            out += escapes % 2 ? ':' : '/';
        } else {
            out.append(escapes, '%');
            out += c;
        }
        escapes = 0;
    }
    out.append(escapes, '%');
    return out;
}

bool hf_name_fit(std::string& name) {
    if (disk_form(name).size() <= HF_NAME_LENGTH) return false;
    // An extension is kept when it is one: a short text after a dot that does not open the name.
    constexpr size_t kLongestExtension = 32;
    const size_t dot = name.rfind('.');
    std::string extension;
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestExtension) extension = name.substr(dot);
    std::string base = name.substr(0, name.size() - extension.size());
    while (!base.empty() && disk_form(base + extension).size() > HF_NAME_LENGTH)
        base.resize(base.size() - last_character_length(base));
    name = base + extension;
    return true;
}

int16_t hf_volume_of_path(const std::string& absolute) {
    const auto& all = mounts();
    size_t best = all.size();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].present && path_inside(absolute, all[i].path) &&
            (best == all.size() || all[i].path.size() >= all[best].path.size()))
            best = i;
    return best == all.size() ? 0 : reference_of(best);
}

int16_t hf_volume_count() { return static_cast<int16_t>(mounts().size()); }

int16_t hf_volume_by_index(int16_t index, HF_VOLUME_INFO& out) {
    if (index < 1 || !mount_of(reference_of(size_t(index - 1)))) return HF_NO_SUCH_VOLUME_ERR;
    fill_volume(static_cast<size_t>(index - 1), out);
    return HF_NO_ERR;
}

int16_t hf_volume_by_reference(int16_t reference, HF_VOLUME_INFO& out) {
    if (!mount_of(reference)) return HF_NO_SUCH_VOLUME_ERR;
    fill_volume(static_cast<size_t>(-reference - 1), out);
    return HF_NO_ERR;
}

int16_t hf_volume_by_name(const std::string& name, HF_VOLUME_INFO& out) {
    const auto& all = mounts();
    // A mount made later at the same place hides this one: nothing on it can be reached, and
    // the place's files are on the one on top (as hf_volume_of_path answers).
    auto hidden = [&](size_t i) {
        return std::any_of(all.begin() + std::ptrdiff_t(i) + 1, all.end(),
                           [&](const Mount& m) { return m.present && m.path == all[i].path; });
    };
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].present && ascii_equal_ignore_case(volume_name(all[i]), name) && !hidden(i)) {
            fill_volume(i, out);
            return HF_NO_ERR;
        }
    return HF_NO_SUCH_VOLUME_ERR;
}

int16_t hf_volume_space(int16_t reference, uint64_t& free_blocks, uint32_t& block_size) {
    const Mount* m = mount_of(reference);
    if (!m) return HF_NO_SUCH_VOLUME_ERR;
    struct statvfs v;
    if (statvfs(m->path.c_str(), &v) != 0) return hf_errno_to_error(errno);
    free_blocks = v.f_bavail;
    block_size = static_cast<uint32_t>(v.f_frsize ? v.f_frsize : v.f_bsize);
    return HF_NO_ERR;
}

int16_t hf_folder_path(int16_t volume, int32_t folder_id, std::string& out) {
    const Mount* m = mount_of(volume);
    if (!m) return HF_NO_SUCH_VOLUME_ERR;
    if (folder_id == HF_ROOT_ID) {
        out = m->path;
        return HF_NO_ERR;
    }
    if (folder_id < 3) return HF_DIR_NOT_FOUND_ERR;
    // Only a folder this run has met answers to its id: an id from another run or machine names
    // nothing that can be had without walking the volume, and its stored names lead further.
    auto& folders = state().folders;
    auto it = folders.find({volume, folder_id});
    if (it == folders.end()) return HF_DIR_NOT_FOUND_ERR;
    Identity identity;
    if (!folder_matches(volume, folder_id, it->second, identity)) {
        folders.erase(it);
        return HF_DIR_NOT_FOUND_ERR;
    }
    out = it->second;
    return HF_NO_ERR;
}

int16_t hf_item_path(int16_t volume, int32_t folder_id, const std::string& name, std::string& out) {
    if (folder_id == HF_VOLUME_ITEM_ID) {
        HF_VOLUME_INFO v;
        if (int16_t e = hf_volume_by_reference(volume, v)) return e;
        if (!name.empty() && !ascii_equal_ignore_case(name, v.name)) return HF_DIR_NOT_FOUND_ERR;
        out = v.mount_path;
        return HF_NO_ERR;
    }
    std::string folder;
    if (int16_t e = hf_folder_path(volume, folder_id, folder)) return e;
    if (name.empty()) {
        out = folder;
        return HF_NO_ERR;
    }
    std::string disk;
    if (!hf_name_to_disk(name, disk)) return HF_BAD_NAME_ERR;
    out = folder == "/" ? "/" + disk : folder + "/" + disk;
    return HF_NO_ERR;
}

namespace {

// The path of a named item (never the folder itself): -37 for an empty name.
int16_t leaf_path(int16_t volume, int32_t folder_id, const std::string& name, std::string& out) {
    if (name.empty()) return HF_BAD_NAME_ERR;
    return hf_item_path(volume, folder_id, name, out);
}

std::string absolute_of(const std::string& path) {
    if (!path.empty() && path[0] == '/') return fs::path(path).lexically_normal().string();
    int16_t v;
    int32_t d;
    std::string base;
    if (hf_default_get(v, d) != HF_NO_ERR || hf_folder_path(v, d, base) != HF_NO_ERR) {
        std::error_code ec;
        base = fs::current_path(ec).string();
    }
    return (fs::path(base) / path).lexically_normal().string();
}

} // namespace

int16_t hf_path_to_item(const std::string& path, int16_t& volume, int32_t& folder_id, std::string& name) {
    if (path.empty()) return HF_BAD_NAME_ERR;
    std::string absolute = absolute_of(path);
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    fs::path p(absolute);
    std::error_code ec;
    fs::path parent = absolute == "/" ? fs::path("/") : fs::canonical(p.parent_path(), ec);
    if (ec) return hf_errno_to_error(ec.value());
    std::string leaf = absolute == "/" ? std::string() : p.filename().string();
    std::string full = leaf.empty() ? parent.string() : (parent / leaf).string();
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) return hf_errno_to_error(errno);
    int16_t v = hf_volume_of_path(full);
    const Mount* m = mount_of(v);
    if (!m) return HF_NO_SUCH_VOLUME_ERR;
    if (full == m->path) {
        volume = v;
        folder_id = HF_VOLUME_ITEM_ID;
        name = volume_name(*m);
        return HF_NO_ERR;
    }
    int16_t folder_volume;
    int32_t id;
    if (int16_t e = hf_path_to_folder(parent.string(), folder_volume, id)) return e;
    volume = folder_volume;
    folder_id = id;
    name = hf_name_from_disk(leaf);
    return HF_NO_ERR;
}

int16_t hf_path_to_folder(const std::string& path, int16_t& volume, int32_t& folder_id) {
    std::error_code ec;
    std::string canonical = fs::canonical(absolute_of(path), ec).string();
    if (ec) return ec.value() == ENOENT ? HF_DIR_NOT_FOUND_ERR : hf_errno_to_error(ec.value(), true);
    struct statx facts;
    if (!facts_read(canonical, facts)) return hf_errno_to_error(errno, true);
    if (!S_ISDIR(facts.stx_mode)) return HF_DIR_NOT_FOUND_ERR;
    int16_t v = hf_volume_of_path(canonical);
    if (!v) return HF_NO_SUCH_VOLUME_ERR;
    volume = v;
    folder_id = folder_id_of(v, canonical, facts.stx_ino);
    remember_given(v, folder_id, canonical, identity_of(facts));
    return HF_NO_ERR;
}

void hf_folder_read_note() { ++state().folder_reads; }

uint64_t hf_folder_reads_f() { return state().folder_reads; }

void hf_fault_inject(HF_FAULT_POINT point, int countdown, int error) {
    if (point < 0 || point >= HF_FAULT_COUNT) return;
    state().faults[point] = {countdown, error};
}

int hf_fault_take(HF_FAULT_POINT point) {
    State::Fault& fault = state().faults[point];
    if (fault.countdown <= 0 || --fault.countdown > 0) return 0;
    return fault.error;
}

void hf_mount_table_source_set(const std::string& path) {
    State& s = state();
    if (s.mount_watch >= 0) close(s.mount_watch);
    s.mount_watch = -1;
    s.mount_source = path.empty() ? "/proc/self/mountinfo" : path;
    s.mount_source_new = s.mounts_read;
    hf_mounts_changed_note();
}

void hf_caches_clear() {
    State& s = state();
    if (s.mount_watch >= 0) close(s.mount_watch);
    s.mount_watch = -1;
    s.mount_source_new = false;
    s.mounts_read = false;
    s.mounts.clear();
    s.folders.clear();
    s.identities.clear();
    s.listings.clear();
    s.default_set = false; // a new run starts in its working folder
}

namespace {

void finder_info_read(const std::string& path, HF_CATALOG_INFO& out) {
    unsigned char bytes[10];
    ssize_t n = getxattr(path.c_str(), kFinderAttribute, bytes, sizeof bytes);
    if (n != static_cast<ssize_t>(sizeof bytes)) {
        hf_companion_finder_info_read(path, out.type, out.creator, out.flags);
        return;
    }
    out.type = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    out.creator = (uint32_t(bytes[4]) << 24) | (uint32_t(bytes[5]) << 16) | (uint32_t(bytes[6]) << 8) | bytes[7];
    out.flags = static_cast<uint16_t>((bytes[8] << 8) | bytes[9]);
}

int64_t seconds_1904(const timespec& t) { return static_cast<int64_t>(t.tv_sec) + HF_EPOCH_OFFSET; }

int16_t info_from_path(const std::string& path, int16_t volume, int32_t parent_id, const std::string& name,
                       HF_CATALOG_INFO& out) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return hf_errno_to_error(errno, true);
    out = HF_CATALOG_INFO{};
    out.name = name;
    out.volume = volume;
    out.parent_id = parent_id;
    out.is_alias = S_ISLNK(st.st_mode);
    out.is_folder = S_ISDIR(st.st_mode);
    struct statx facts;
    const bool facts_known = facts_read(path, facts);
    if (out.is_folder) {
        out.own_id = folder_id_of(volume, path, st.st_ino);
        if (facts_known && facts.stx_ino == st.st_ino) remember_given(volume, out.own_id, path, identity_of(facts));
    } else {
        out.own_id = fold_inode(st.st_ino);
    }
    if (!out.is_alias) finder_info_read(path, out);
    if (out.is_alias) out.flags |= HF_FLAG_ALIAS;
    out.modified = seconds_1904(st.st_mtim);
    out.modified_nanoseconds = static_cast<int32_t>(st.st_mtim.tv_nsec);
    out.created = out.modified;
    if (facts_known && (facts.stx_mask & STATX_BTIME))
        out.created = static_cast<int64_t>(facts.stx_btime.tv_sec) + HF_EPOCH_OFFSET;
    out.data_size = out.is_folder ? 0 : static_cast<int64_t>(st.st_size);
    out.open_reference = -1;
    if (out.is_folder && access(path.c_str(), R_OK | X_OK) != 0) return HF_ACCESS_DENIED_ERR;
    return HF_NO_ERR;
}

} // namespace

int16_t hf_catalog_get(int16_t volume, int32_t folder_id, const std::string& name, HF_CATALOG_INFO& out) {
    std::string path;
    if (int16_t e = hf_item_path(volume, folder_id, name, path)) return e;
    const Mount* m = mount_of(volume); // the volume may go between the two looks
    if (!m) return HF_NO_SUCH_VOLUME_ERR;
    int32_t parent_id = folder_id;
    std::string own_name = name;
    if (path == m->path) {
        parent_id = HF_VOLUME_ITEM_ID;
        own_name = volume_name(*m);
    } else if (name.empty()) {
        fs::path p(path);
        own_name = hf_name_from_disk(p.filename().string());
        int16_t v;
        if (hf_path_to_folder(p.parent_path().string(), v, parent_id) != HF_NO_ERR) return HF_DIR_NOT_FOUND_ERR;
    }
    int16_t e = info_from_path(path, volume, parent_id, own_name, out);
    if (e == HF_NO_ERR && !out.is_folder) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0) out.open_reference = hf_open_reference_find(st.st_dev, st.st_ino);
    }
    return e;
}

namespace {

// The folder's listing, read again when the folder changed since it was read; its path into *folder.
int16_t listing_get(int16_t volume, int32_t folder_id, std::string* folder, const Listing** out) {
    if (int16_t e = hf_folder_path(volume, folder_id, *folder)) return e;
    struct stat st;
    if (stat(folder->c_str(), &st) != 0) return hf_errno_to_error(errno, true);
    Listing& listing = state().listings[{volume, folder_id}];
    if (listing.names.empty() || listing.modified.tv_sec != st.st_mtim.tv_sec ||
        listing.modified.tv_nsec != st.st_mtim.tv_nsec) {
        listing.names.clear();
        listing.modified = st.st_mtim;
        // Read with the C library: a path object made for every entry costs more than the
        // reading, and folders of thousands are listed.
        hf_folder_read_note();
        DIR* dir = opendir(folder->c_str());
        if (!dir) return hf_errno_to_error(errno, true);
        errno = 0;
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                listing.names.emplace_back(entry->d_name);
        const int error = errno;
        closedir(dir);
        if (error) {
            listing.names.clear();
            return hf_errno_to_error(error, true);
        }
        std::sort(listing.names.begin(), listing.names.end());
    }
    *out = &listing;
    return HF_NO_ERR;
}

} // namespace

int16_t hf_catalog_names_get(int16_t volume, int32_t folder_id, std::vector<std::string>& out) {
    std::string folder;
    const Listing* listing = nullptr;
    if (int16_t e = listing_get(volume, folder_id, &folder, &listing)) return e;
    out = listing->names;
    return HF_NO_ERR;
}

int16_t hf_catalog_get_indexed(int16_t volume, int32_t folder_id, int32_t index, HF_CATALOG_INFO& out) {
    std::string folder;
    const Listing* found = nullptr;
    if (int16_t e = listing_get(volume, folder_id, &folder, &found)) return e;
    const Listing& listing = *found;
    if (index < 1 || index > static_cast<int32_t>(listing.names.size())) return HF_FILE_NOT_FOUND_ERR;
    const std::string& disk = listing.names[static_cast<size_t>(index - 1)];
    std::string path = folder == "/" ? "/" + disk : folder + "/" + disk;
    int16_t e = info_from_path(path, volume, folder_id, hf_name_from_disk(disk), out);
    return e == HF_ACCESS_DENIED_ERR ? HF_NO_ERR : e;
}

int16_t hf_finder_info_set(int16_t volume, int32_t folder_id, const std::string& name, uint32_t type, uint32_t creator,
                           uint16_t flags) {
    std::string path;
    if (int16_t e = hf_item_path(volume, folder_id, name, path)) return e;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return hf_errno_to_error(errno);
    if (S_ISLNK(st.st_mode)) return HF_NO_ERR; // an alias keeps no facts of its own
    unsigned char bytes[10] = {static_cast<unsigned char>(type >> 24),    static_cast<unsigned char>(type >> 16),
                               static_cast<unsigned char>(type >> 8),     static_cast<unsigned char>(type),
                               static_cast<unsigned char>(creator >> 24), static_cast<unsigned char>(creator >> 16),
                               static_cast<unsigned char>(creator >> 8),  static_cast<unsigned char>(creator),
                               static_cast<unsigned char>(flags >> 8),    static_cast<unsigned char>(flags)};
    if (setxattr(path.c_str(), kFinderAttribute, bytes, sizeof bytes, 0) != 0) {
        if (errno == ENOTSUP) return HF_NO_ERR; // the file system keeps no user attributes
        return hf_errno_to_error(errno);
    }
    return HF_NO_ERR;
}

int16_t hf_alias_resolve(int16_t& volume, int32_t& folder_id, std::string& name) {
    std::string path;
    if (int16_t e = hf_item_path(volume, folder_id, name, path)) return e;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return hf_errno_to_error(errno);
    if (!S_ISLNK(st.st_mode)) return HF_PARAM_ERR;
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    if (ec) return HF_FILE_NOT_FOUND_ERR;
    return hf_path_to_item(target.string(), volume, folder_id, name);
}

int16_t hf_file_create(int16_t volume, int32_t folder_id, const std::string& name) {
    std::string path;
    if (int16_t e = leaf_path(volume, folder_id, name, path)) return e;
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return hf_errno_to_error(errno);
    close(fd);
    return HF_NO_ERR;
}

int16_t hf_folder_create(int16_t volume, int32_t folder_id, const std::string& name, int32_t* new_id) {
    std::string path;
    if (int16_t e = leaf_path(volume, folder_id, name, path)) return e;
    if (mkdir(path.c_str(), 0777) != 0) return hf_errno_to_error(errno);
    if (new_id) {
        int16_t v;
        if (int16_t e = hf_path_to_folder(path, v, *new_id)) return e;
    }
    return HF_NO_ERR;
}

int16_t hf_delete(int16_t volume, int32_t folder_id, const std::string& name) {
    std::string path;
    if (int16_t e = leaf_path(volume, folder_id, name, path)) return e;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return hf_errno_to_error(errno);
    if (S_ISDIR(st.st_mode) ? rmdir(path.c_str()) != 0 : unlink(path.c_str()) != 0) return hf_errno_to_error(errno);
    hf_temporary_release(st.st_dev, st.st_ino); // a save's temporary it held
    return HF_NO_ERR;
}

int16_t hf_file_copy(int16_t volume, int32_t folder_id, const std::string& name, int16_t to_volume,
                     int32_t to_folder_id, const std::string& to_name) {
    std::string from, to, to_folder;
    if (int16_t e = leaf_path(volume, folder_id, name, from)) return e;
    if (int16_t e = hf_folder_path(to_volume, to_folder_id, to_folder)) return e;
    if (int16_t e = leaf_path(to_volume, to_folder_id, to_name, to)) return e;
    struct stat st;
    if (stat(from.c_str(), &st) != 0) return hf_errno_to_error(errno);
    if (!S_ISREG(st.st_mode)) return HF_NOT_A_FILE_ERR;
    struct stat dst;
    if (lstat(to.c_str(), &dst) == 0 && S_ISDIR(dst.st_mode)) return HF_DUPLICATE_NAME_ERR;
    // Copy beside the destination, then rename over it: a failed copy never leaves half a file.
    std::string temporary = to_folder + "/.zv-copy-XXXXXX";
    std::vector<char> pattern(temporary.begin(), temporary.end());
    pattern.push_back(0);
    int out = mkstemp(pattern.data());
    if (out < 0) return hf_errno_to_error(errno);
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int16_t error = in < 0 ? hf_errno_to_error(errno) : HF_NO_ERR;
    char buffer[65536];
    while (!error) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = hf_errno_to_error(errno);
            break;
        }
        if (n == 0) break;
        for (ssize_t written = 0; written < n && !error;) {
            ssize_t w = write(out, buffer + written, static_cast<size_t>(n - written));
            if (w < 0 && errno != EINTR)
                error = hf_errno_to_error(errno);
            else if (w > 0)
                written += w;
        }
    }
    if (in >= 0) close(in);
    if (!error && fsync(out) != 0) error = hf_errno_to_error(errno);
    fchmod(out, st.st_mode & 07777);
    close(out);
    if (!error) {
        unsigned char finder[10];
        ssize_t n = getxattr(from.c_str(), kFinderAttribute, finder, sizeof finder);
        if (n == static_cast<ssize_t>(sizeof finder))
            setxattr(pattern.data(), kFinderAttribute, finder, sizeof finder, 0);
        if (rename(pattern.data(), to.c_str()) != 0) error = hf_errno_to_error(errno);
    }
    if (error) unlink(pattern.data());
    return error;
}

namespace {

constexpr int kLinkHops = 40; // as many symbolic links as the system itself follows

// The final target of an item's path: the path itself, or for a symbolic link what it points
// at, followed through chains (a link to nothing gives the place a new file would take).
int16_t final_target(std::string path, std::string& out) {
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return hf_errno_to_error(errno);
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (S_ISDIR(st.st_mode)) return HF_NOT_A_FILE_ERR;
            break;
        }
        if (hops == kLinkHops) return HF_FILE_NOT_FOUND_ERR;
        std::error_code ec;
        fs::path link = fs::read_symlink(path, ec);
        if (ec) return hf_errno_to_error(ec.value());
        path = (link.is_absolute() ? link : fs::path(path).parent_path() / link).lexically_normal().string();
    }
    out = path;
    return HF_NO_ERR;
}

// A name no other save takes: the temporary prefix and eight random letters or digits.
std::string temporary_name() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>((t >> (8 * i)) ^ getpid());
    }
    std::string name = HF_TEMPORARY_PREFIX;
    for (unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

// Syncs what lies at `path` (a file or a folder) to its disk.
int16_t path_sync(const std::string& path, bool folder, HF_FAULT_POINT point) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return hf_errno_to_error(errno);
    int error = hf_fault_take(point);
    if (!error && fsync(fd) != 0 && errno != EINVAL) error = errno;
    close(fd);
    return hf_errno_to_error(error);
}

} // namespace

int16_t hf_temporary_create(int16_t volume, int32_t folder_id, const std::string& name, int16_t& temporary_volume,
                            int32_t& temporary_folder, std::string& temporary) {
    std::string path, target;
    if (int16_t e = leaf_path(volume, folder_id, name, path)) return e;
    if (int16_t e = final_target(path, target)) return e;
    const std::string folder = fs::path(target).parent_path().string();
    if (int16_t e = hf_path_to_folder(folder, temporary_volume, temporary_folder)) return e;
    // Leftovers of saves that never finished here go first; the next start looks here too.
    hf_temporary_folder_note(folder);
    hf_temporaries_left_over_remove(folder);
    int fd = -1;
    std::string candidate;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        candidate = temporary_name();
        fd = open((folder + "/" + candidate).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return hf_errno_to_error(errno);
        // The save holds it locked until it is done with it; one a tidying program took at once
        // is given up for another name.
        if (fd >= 0 && !hf_temporary_hold(fd, folder + "/" + candidate)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return HF_DUPLICATE_NAME_ERR;
    // The new file stands in for the old one: same permissions, owner where that can be had,
    // and Finder facts.
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Someone else's file keeps at least its group where the saver may give it.
        const bool owned = fchown(fd, st.st_uid, st.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
        static_cast<void>(owned);
        fchmod(fd, st.st_mode & 07777);
        unsigned char finder[10];
        if (getxattr(target.c_str(), kFinderAttribute, finder, sizeof finder) == static_cast<ssize_t>(sizeof finder))
            fsetxattr(fd, kFinderAttribute, finder, sizeof finder, 0);
    }
    temporary = candidate;
    return HF_NO_ERR;
}

namespace {

// Renames from to `to` unless an item of that name is there (-48).
int16_t rename_without_replacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return HF_NO_ERR;
    // A file system that cannot refuse by itself is asked first.
    if (errno != EINVAL && errno != ENOSYS) return hf_errno_to_error(errno);
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) return HF_DUPLICATE_NAME_ERR;
    return rename(from.c_str(), to.c_str()) == 0 ? HF_NO_ERR : hf_errno_to_error(errno);
}

// Syncs the temporary file at `from`, renames it to `target` (over an item there only when
// `replace`) and syncs the target's folder; `moved` tells whether the rename was done.
int16_t temporary_move(const std::string& from, const std::string& target, bool replace, bool& moved) {
    moved = false;
    // The data reach the disk before the name does, and the name before the save is done.
    if (int16_t e = path_sync(from, false, HF_FAULT_FILE_SYNC)) return e;
    struct stat st;
    const bool known = lstat(from.c_str(), &st) == 0;
    if (!replace) {
        if (int16_t e = rename_without_replacing(from, target)) return e;
    } else if (rename(from.c_str(), target.c_str()) != 0) {
        return hf_errno_to_error(errno);
    }
    moved = true;
    // No longer a temporary: its lock goes.
    if (known) hf_temporary_release(st.st_dev, st.st_ino);
    return path_sync(fs::path(target).parent_path().string(), true, HF_FAULT_FOLDER_SYNC);
}

} // namespace

int16_t hf_temporary_replace(int16_t temporary_volume, int32_t temporary_folder, const std::string& temporary,
                             int16_t volume, int32_t folder_id, const std::string& name, bool& replaced) {
    replaced = false;
    std::string from, path, target;
    if (int16_t e = leaf_path(temporary_volume, temporary_folder, temporary, from)) return e;
    if (int16_t e = leaf_path(volume, folder_id, name, path)) return e;
    if (int16_t e = final_target(path, target)) return e;
    return temporary_move(from, target, true, replaced);
}

int16_t hf_temporary_place(int16_t temporary_volume, int32_t temporary_folder, const std::string& temporary,
                           int16_t volume, int32_t folder_id, const std::string& name, bool& placed) {
    placed = false;
    std::string from, target;
    if (int16_t e = leaf_path(temporary_volume, temporary_folder, temporary, from)) return e;
    if (int16_t e = leaf_path(volume, folder_id, name, target)) return e;
    return temporary_move(from, target, false, placed);
}

int16_t hf_temporary_folder_create(int16_t volume, int32_t folder_id, const std::string& name, int16_t& staging_volume,
                                   int32_t& staging_folder) {
    std::string path, target;
    if (int16_t e = leaf_path(volume, folder_id, name, path)) return e;
    if (int16_t e = final_target(path, target)) return e;
    const std::string folder = fs::path(target).parent_path().string();
    hf_temporary_folder_note(folder);
    hf_temporaries_left_over_remove(folder);
    std::string staging;
    for (int tries = 0; staging.empty() && tries < 100; ++tries) {
        const std::string candidate = folder + "/" + temporary_name();
        if (mkdir(candidate.c_str(), 0700) != 0) {
            if (errno != EEXIST) return hf_errno_to_error(errno);
            continue;
        }
        const int fd = open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && hf_temporary_hold(fd, candidate)) {
            staging = candidate;
        } else {
            // Taken at once by a tidying program: given up for another name.
            if (fd >= 0) close(fd);
            rmdir(candidate.c_str());
        }
    }
    if (staging.empty()) return HF_DUPLICATE_NAME_ERR;
    const int16_t e = hf_path_to_folder(staging, staging_volume, staging_folder);
    if (e) hf_temporary_folder_remove_path(staging);
    return e;
}

int16_t hf_temporary_folder_commit(int16_t staging_volume, int32_t staging_folder, const std::string& name,
                                   int16_t volume, int32_t folder_id, bool& replaced) {
    replaced = false;
    std::string staging;
    if (int16_t e = hf_folder_path(staging_volume, staging_folder, staging)) return e;
    if (!hf_temporary_name_f(fs::path(staging).filename().string())) return HF_PARAM_ERR;
    if (int16_t e = hf_temporary_replace(staging_volume, staging_folder, name, volume, folder_id, name, replaced))
        return e;
    const std::string beside = fs::path(staging).parent_path().string();
    std::error_code ec;
    std::vector<std::string> others;
    hf_folder_read_note();
    for (const auto& entry : fs::directory_iterator(staging, ec)) others.push_back(entry.path().filename().string());
    if (ec) return hf_errno_to_error(ec.value());
    for (const std::string& other : others)
        if (rename((staging + "/" + other).c_str(), (beside + "/" + other).c_str()) != 0)
            return hf_errno_to_error(errno);
    if (others.empty()) return HF_NO_ERR;
    return path_sync(beside, true, HF_FAULT_FOLDER_SYNC);
}

int16_t hf_temporary_folder_remove(int16_t staging_volume, int32_t staging_folder) {
    std::string staging;
    if (int16_t e = hf_folder_path(staging_volume, staging_folder, staging)) return e;
    if (!hf_temporary_name_f(fs::path(staging).filename().string())) return HF_PARAM_ERR;
    return hf_temporary_folder_remove_path(staging);
}

int16_t hf_rename(int16_t volume, int32_t folder_id, const std::string& name, int32_t to_folder_id,
                  const std::string& to_name) {
    std::string from, to;
    if (int16_t e = leaf_path(volume, folder_id, name, from)) return e;
    if (int16_t e = leaf_path(volume, to_folder_id, to_name, to)) return e;
    if (int16_t e = rename_without_replacing(from, to)) return e;
    remembered_move(volume, from, to);
    return HF_NO_ERR;
}

int16_t hf_default_get(int16_t& volume, int32_t& folder_id) {
    State& s = state();
    if (!s.default_set) {
        std::error_code ec;
        std::string cwd = fs::current_path(ec).string();
        if (ec) cwd = "/";
        s.default_set = true; // before the lookup: relative paths below must not recurse here
        s.default_volume = 0;
        if (int16_t e = hf_path_to_folder(cwd, s.default_volume, s.default_id)) {
            s.default_set = false;
            return e;
        }
    }
    volume = s.default_volume;
    folder_id = s.default_id;
    return HF_NO_ERR;
}

int16_t hf_default_set(int16_t volume, int32_t folder_id) {
    std::string path;
    if (int16_t e = hf_folder_path(volume, folder_id, path)) return e;
    State& s = state();
    s.default_set = true;
    s.default_volume = volume;
    s.default_id = folder_id;
    return HF_NO_ERR;
}
