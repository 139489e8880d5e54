// The user's standard folders, after the XDG base-directory and user-directory conventions.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/files/files.h"

namespace {

// Finds the path of a folder named by a four-character code and passes it to hf_path_to_folder for
// a volume and folder id. hf_special_folder compares the folder with literals packed high byte
// first and takes the path from the environment, from user-dirs.dirs or from a default.
// Environment values count only when they are absolute. Nothing is cached, so a changed
// environment or user-dirs.dirs shows at the next call.
constexpr uint32_t code(const char (&c)[5]) {
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

std::string absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : std::string();
}

// HOME goes before the password database, and /tmp stands in when neither gives a folder.
std::string home() {
    std::string h = absolute_variable("HOME");
    if (!h.empty()) return h;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/tmp";
}

} // namespace

std::string hf_state_folder_path() {
    std::string s = absolute_variable("XDG_STATE_HOME");
    return s.empty() ? home() + "/.local/state" : s;
}

namespace {

std::string config_home() {
    std::string c = absolute_variable("XDG_CONFIG_HOME");
    return c.empty() ? home() + "/.config" : c;
}

std::string data_home() {
    std::string d = absolute_variable("XDG_DATA_HOME");
    return d.empty() ? home() + "/.local/share" : d;
}

// XDG_<key>_DIR from the environment, else from user-dirs.dirs, else $HOME/<fallback>.
std::string user_dir(const std::string& key, const char* fallback) {
    std::string variable = "XDG_" + key + "_DIR";
    std::string direct = absolute_variable(variable.c_str());
    if (!direct.empty()) return direct;
    std::ifstream in(config_home() + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // The name must start the line, so comment lines and indented entries are passed over.
        if (line.compare(0, variable.size() + 1, variable + "=") != 0) continue;
        std::string value = line.substr(variable.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: with a home of /home/u, $HOME/Papers becomes
        // /home/u/Papers. A value that is still relative fails the test below.
        if (value.compare(0, 5, "$HOME") == 0) value = home() + value.substr(5);
        // A user directory set to the home folder itself means "not configured".
        if (!value.empty() && value[0] == '/' && value != home() && value != home() + "/") return value;
    }
    return home() + "/" + fallback;
}

// Parents are made first by recursion, which ends at an item that exists or just below the root.
bool make_folders(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) return false;
    // EEXIST counts as made: another program may create the folder after the stat, and for a path
    // ending in a slash the recursion has just made the same folder.
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

int16_t hf_special_folder(uint32_t folder, bool create, int16_t& volume, int32_t& folder_id) {
    std::string path;
    if (folder == code("utmp") || folder == code("temp")) {
        path = absolute_variable("TMPDIR");
        if (path.empty()) path = "/tmp";
    } else if (folder == code("cusr")) {
        path = home();
    } else if (folder == code("docs")) {
        path = user_dir("DOCUMENTS", "Documents");
    } else if (folder == code("desk")) {
        path = user_dir("DESKTOP", "Desktop");
    } else if (folder == code("pref")) {
        path = config_home();
    } else if (folder == code("asup")) {
        path = data_home();
    } else {
        return HF_DIR_NOT_FOUND_ERR;
    }
    if (create && !make_folders(path)) return HF_DIR_NOT_FOUND_ERR;
    return hf_path_to_folder(path, volume, folder_id);
}
