// Plug-in checks: before the program loads any plug-in or component library at start, each one
// that is new or changed since the last start is loaded and first called in a probe process of
// the program itself (host/code), where a crash, a hang or a failure harms nothing. The verdicts
// are kept in "Plug-in Checks" in the preferences folder, keyed by the library file's identity
// (device, inode, size, modification time) and those of the libraries of its own its load maps
// (those that are no system library, as its probe lists them), so a start where none of them
// changed starts no probe. Each of those libraries has its place looked at as the library's own
// is, before the program maps any of them. A library that failed is never loaded into the
// program: the loaders ask here first and list it with the reason. A library a plug-in names from outside those folders is probed in the same way
// when it is first asked for, its verdict kept in memory until the next check. A start without
// plug-ins lists the libraries and checks none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file/file_manager.h"
#include "host/code/code.h"

// The probe's command line: the program, PCK_PROBE_OPTION, the item's path, and
// PCK_COMPONENTS_ONLY_OPTION for an item of a folder whose libraries offer components only.
constexpr const char* PCK_PROBE_OPTION = "--probe-plug-in";
constexpr const char* PCK_COMPONENTS_ONLY_OPTION = "--components-only";
// The verdicts' file in the preferences folder.
constexpr const char* PCK_CHECKS_FILE_NAME = "Plug-in Checks";
// A probe that falls silent for this long is taken to hang (its own start may take longer).
constexpr int32_t PCK_PROBE_QUIET_SECONDS = 5;
constexpr int32_t PCK_PROBE_START_SECONDS = 30;
constexpr int32_t PCK_PROBES_AT_ONCE = 4;

// The texts of the checks and the plug-ins list (a string list).
constexpr int16_t PCK_STRING_LIST = 4610;
enum pck_string_type : int16_t {
    PCK_STRING_CRASHED = 0,     // "%s %s": the signal's name, where
    PCK_STRING_ENDED = 1,       // "%ld %s": the exit status, where
    PCK_STRING_HUNG = 2,        // "%ld %s": seconds, where
    PCK_STRING_NOT_CHECKED = 3, // "%s": why
    PCK_STRING_WHERE_LOADING = 4,
    PCK_STRING_WHERE_COMPONENTS = 5,
    PCK_STRING_WHERE_CALL = 6, // "%s": the selector
    PCK_STRING_WHERE_UNLOADING = 7,
    PCK_STRING_PROBE_ENDED_EARLY = 8,
    PCK_STRING_CHANGED = 9,
    PCK_STRING_OFF = 10,
    PCK_STRING_LOADED = 11,
    PCK_STRING_FAILED = 12,
    PCK_STRING_NOT_LOADED = 13,
    PCK_STRING_COMPONENTS = 14,
    PCK_STRING_NO_FORMATS = 15,
    PCK_STRING_PLACE_WRITABLE = 16,   // "%s": the file or folder others may write to
    PCK_STRING_PLACE_OTHER_USER = 17, // "%s": the file or folder of another user
    PCK_STRING_PLACE_UNKNOWN = 18,    // "%s": the file or folder that cannot be looked at
    PCK_STRING_OTHER_MACHINE = 19,    // "%s %s": the library's architecture, the program's
    PCK_STRING_NOT_LIBRARY = 20,
    PCK_STRING_CUT_SHORT = 21,
    PCK_STRING_OWN_LIBRARIES = 22, // "%s": the libraries of its own it had loaded
};

enum pck_verdict_type : int32_t {
    PCK_PASSED,      // loaded and called without harm: loaded into the program
    PCK_FAILED,      // crashed, hung or failed in its probe (kept in the verdicts' file)
    PCK_NOT_CHECKED, // no probe could tell (tried again at the next start); not loaded
    PCK_OFF,         // the program started without plug-ins
    PCK_REFUSED,     // other users could have put their code in its place: never probed nor loaded
};

// A folder of plug-ins: "Plug-Ins" (its libraries are component libraries or plug-ins) or
// "Renderers" (components only).
struct PCK_FOLDER_TYPE {
    DIR_DIRECTORY_IDENTIFIER_TYPE directory;
    bool components_only;
};

// A library of a plug-in's own that its load maps (no system library, hc_library_is_system_f),
// in the state its probe saw it.
struct PCK_LIBRARY_TYPE {
    std::string path;
    HC_FILE_IDENTITY_TYPE identity;
    bool operator==(const PCK_LIBRARY_TYPE&) const = default;
};

// One library found in a plug-in folder at this start.
struct PCK_PLUG_IN_TYPE {
    FM_FILE_IDENTIFIER_TYPE item; // the file, or the package folder
    std::string path;             // the item's path
    std::string code;             // the library file loaded: the item, or the package's library
    HC_FILE_IDENTITY_TYPE identity;
    std::vector<PCK_LIBRARY_TYPE> libraries; // what else its load maps, as its probe told
    bool components_only;
    int32_t verdict;
    bool component;     // it offers components (known once it passed a check)
    std::string reason; // why it failed, or why it was not loaded (Mac Roman)
    bool probed;        // checked in a probe at this start rather than known from the verdicts' file
};

// The start-up check: lists the libraries of the folders, in order (package folders and files of
// format 'shlb'; a package or file the loaders would not take is left out) and refuses each
// whose place others may write to (hc_library_place_check_f, for the running user); with `off`
// that is all. Otherwise each other one's verdict comes from the verdicts' file or, when it or a
// library of its own it lists is new or changed (or the file lists none for it, as older ones
// do not), from a probe `program` runs (PCK_PROBES_AT_ONCE at a time); one that passed is then
// refused when others may write to the place of a library of its own. The file is written back
// with the verdicts of this start's libraries only. Every library not loaded is logged with its
// reason.
void pck_plug_ins_check(const std::vector<PCK_FOLDER_TYPE>& folders, const char* program, bool off);
// The libraries of the last check, in folder order; empty before one.
const std::vector<PCK_PLUG_IN_TYPE>& pck_plug_ins_get_f();
// Whether the library file at code (the library of the item at path `item`: the file, or its
// package folder) may be loaded into the program: not when the last check refused or failed it,
// could not check it, ran with plug-ins off, or passed it and it or a library of its own changed
// since (*reason says why, in Mac Roman). A library that passed, and one from outside the checked
// folders, has its place and those of its own libraries looked at each time: one others may
// write to is refused (logged). One from outside is also
// probed as the start probes a library (components only when so), the first time it is asked for
// in each state since the check, and refused unless it passed (logged); before any check (and in
// a probe) no probe can be run, and it is judged by its place alone.
bool pck_plug_in_load_allowed_f(const char* item, const char* code, bool components_only, std::string* reason);
// Forgets the last check, and the verdicts on libraries from outside its folders.
void pck_plug_ins_forget();

// In a probe process: does with the item at path what the program does with it at start (a
// library whose header tells what is wrong with it fails at once; otherwise its
// components set up, then, unless components_only, its handshake, 'FREG' and 'LIBD'), the
// library kept loaded throughout so that its constructors and destructors run once; reports
// each stage, the files its load mapped beyond the program's own (once loaded, or as it
// crashes), and then "passed" (with " component" when it offers components) or
// "failed <message>" on the channel. Returns the process's exit status (0).
int32_t pck_plug_in_probe_f(const char* path, bool components_only, int channel);

// What the header of the library file at code says is wrong with it, before the loader is
// asked (whose words would call a library of another architecture a missing file, and which a
// library cut short may crash): not a shared library, another architecture, cut short (Mac
// Roman); empty when the header tells nothing wrong or cannot be read.
std::string pck_library_file_fault_get_f(const std::string& code);

// One line of the plug-ins list.
enum pck_row_state_type : int32_t { PCK_ROW_LOADED, PCK_ROW_FAILED, PCK_ROW_NOT_LOADED };
struct PCK_ROW_TYPE {
    std::string name;   // the item's name
    std::string path;   // the item's path
    int32_t state;      // loaded; failed (its check, or its load); not loaded (refused, no check, plug-ins off)
    std::string status; // "Loaded", "Failed" or "Not loaded"
    std::string detail; // the filters it added, or why it failed or was not loaded
};
// Every library of the last check, then each other plug-in file listed as failed in the filter
// registry: a library that passed shows the filters it registered (or that it offers
// components), or the registry's reason when it failed to load all the same. Texts in Mac Roman.
std::vector<PCK_ROW_TYPE> pck_plug_in_rows_get_f();
