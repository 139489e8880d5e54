// Shared libraries loaded at run time: plug-ins and component libraries. A library is opened
// privately (its symbols stay its own), every symbol it needs resolved at once, so a library
// that cannot work fails here with the loader's text rather than later inside a call. Only
// a library's own exports are handed out: a name it merely inherits from a library it links
// against is not found. Built on the C library's dynamic loader (dlopen and its family).
// Libraries nobody has vetted yet are tried in probe processes: children that may crash or
// hang without taking the program with them.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

// Error number of this layer: the library cannot be loaded (the loader's text says why).
constexpr int16_t HC_LIBRARY_LOAD_ERR = -2804;

// Opens the shared library at path; its handle, or null with the loader's text in *error.
void* hc_library_open_f(const char* path, std::string* error);
// The address of the library's own exported symbol of that name; null when the library
// does not define it itself (or the library is null).
void* hc_library_symbol_get_f(void* library, const char* name);
// Closes a handle of hc_library_open_f; false when the loader refuses. Null is ignored (true).
bool hc_library_close_f(void* library);
// The address of a function of the system's C or maths library by name; null when neither has it.
void* hc_system_function_get_f(const char* name);
// Functions of system libraries that load at their first use rather than with the program:
// opens every library named (sonames, found as the loader finds them; kept open to the end of
// the process) and takes each function from the first of them that defines it itself. The
// addresses in the order of `functions`; empty (the libraries closed again, the loader's text
// or the missing function's name in *error) when a library does not open or a function is in none.
std::vector<void*> hc_library_functions_get_f(const std::vector<std::string>& libraries,
                                              const std::vector<const char*>& functions, std::string* error);

// A table of such functions is a struct of one pointer per function, listed once in an X-macro
// LIST(F): its members are LIST(HC_FUNCTION_MEMBER), the names to load {LIST(HC_FUNCTION_NAME)}.
#define HC_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
#define HC_FUNCTION_NAME(name) #name,
// Fills the table (members in the order of `functions`, one each) from the libraries as
// hc_library_functions_get_f does; false, the table untouched, when a library or function is missing.
template <class TABLE>
bool hc_library_table_load_f(TABLE* table, const std::vector<std::string>& libraries,
                             const std::vector<const char*>& functions) {
    static_assert(std::is_trivially_copyable_v<TABLE> && sizeof(TABLE) % sizeof(void*) == 0);
    if (functions.size() * sizeof(void*) != sizeof(TABLE)) return false;
    const std::vector<void*> found = hc_library_functions_get_f(libraries, functions, nullptr);
    if (found.size() != functions.size()) return false;
    std::memcpy(static_cast<void*>(table), found.data(), sizeof(TABLE));
    return true;
}

// The table of TABLE's functions, loaded as hc_library_table_load_f does at the first call and
// kept for the process (one table for each TABLE); null, for good, when a library or function
// is missing. Later calls only look.
template <class TABLE>
const TABLE* hc_library_table_once_f(std::initializer_list<const char*> libraries,
                                     std::initializer_list<const char*> functions) {
    static TABLE table;
    static const bool loaded =
        hc_library_table_load_f(&table, std::vector<std::string>(libraries.begin(), libraries.end()), functions);
    return loaded ? &table : nullptr;
}

// The running program's file; empty when it cannot be told.
std::string hc_program_path_get_f();

// Which file a path names and the state it is in: a file replaced, rewritten or touched gets
// another identity.
struct HC_FILE_IDENTITY_TYPE {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_ns = 0; // the last change of its contents, in nanoseconds since 1970
    bool operator==(const HC_FILE_IDENTITY_TYPE&) const = default;
};
// The identity of the file at path (links followed); false when it cannot be read.
bool hc_file_identity_get_f(const char* path, HC_FILE_IDENTITY_TYPE* out);

// How a probe process ended.
enum hc_probe_end_type : int32_t {
    HC_PROBE_NOT_STARTED, // the program could not be started (status: the system's error number)
    HC_PROBE_EXITED,      // it ended by itself (status: its exit status)
    HC_PROBE_SIGNALLED,   // a signal ended it (status: the signal)
    HC_PROBE_TIMED_OUT,   // it fell silent for too long and was killed
};
struct HC_PROBE_TYPE {
    std::vector<std::string> arguments; // the program's path, then its arguments
    std::string output;                 // everything it wrote on its standard output
    hc_probe_end_type end = HC_PROBE_NOT_STARTED;
    int32_t status = 0;
    std::vector<std::string> mapped; // timed out: the files its program had mapped when it was stopped
};
// Runs every probe to its end, at most `parallel` (at least 1) at a time, each in a process
// group of its own with its input and error output on /dev/null. A probe that writes nothing
// for quiet_ms (start_ms before its first output) of its own time is killed with its group and
// marked timed out, the files its program had mapped noted first: the time its group's threads
// waited for a processor does not count, so a busy machine makes no probe look hung (where the
// system keeps no such count, every moment counts). Whatever its group leaves running when it
// ends is killed too.
void hc_probes_run(std::vector<HC_PROBE_TYPE>* probes, int32_t parallel, int32_t start_ms, int32_t quiet_ms);
// In a probe process: takes the standard output as the channel to the program and points the
// standard output itself at /dev/null, so that nothing a library prints mixes with the report;
// a crash is left to the system, so that it ends the probe at once by its signal in every build
// (a sanitizer's handler would first write its report, silent on the channel for long enough to
// look hung, and then exit). The channel's descriptor, -1 when it cannot be had.
int hc_probe_channel_open_f();
// Writes the line and a line end to the channel at once.
void hc_probe_channel_write(int channel, const std::string& line);
// The files of the objects loaded in the process, in the loader's order (the program's own file
// and objects that have none left out), each as the loader named it.
std::vector<std::string> hc_loaded_files_get_f();
// In a probe process: from now on a crash (a fatal signal) first writes a line of `prefix` and
// the file for each object loaded then that `known` does not name, so that the program learns
// what a load had mapped when it crashed; the signal then ends the process as before.
void hc_probe_crash_report_set(int channel, const std::string& prefix, const std::vector<std::string>& known);
