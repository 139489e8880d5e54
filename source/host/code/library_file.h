// A library file looked at before it is loaded, or after the loader refused it: whether others
// could have put their own code in its place, and what its ELF header says it is, so that a
// refusal can say what is wrong rather than pass on the loader's words (which call a library
// of another architecture "No such file or directory").
#pragma once

#include <cstdint>
#include <string>

// Why a library's place cannot be trusted.
enum hc_library_place_type : int32_t {
    HC_PLACE_TRUSTED,
    HC_PLACE_WRITABLE,   // the file, or a folder it lies in, may be written by other users
    HC_PLACE_OTHER_USER, // the file, or a folder it lies in, belongs to another user
    HC_PLACE_UNKNOWN,    // the file or a folder of its path cannot be looked at
};
struct HC_LIBRARY_PLACE_TYPE {
    hc_library_place_type fault = HC_PLACE_TRUSTED;
    std::string path; // the file or folder at fault
};
// Whether the library file at path, as named and with every link resolved, may be loaded:
// the file and each folder above it belong to root or to `user` (the running user in the
// program), and none may be written by other users: not by all (a sticky folder counts as
// writable when it holds the file itself, though not above, where it keeps others from moving
// what is ours) nor by a group other than the user's own. The first fault found from the file up.
HC_LIBRARY_PLACE_TYPE hc_library_place_check_f(const char* path, uint32_t user);
// Whether the file at path is a system library: it and each folder above it, as named and with
// every link resolved, belong to root and none may be written by a group or by all (sticky or
// not), so that only root can have put it there or change it.
bool hc_library_is_system_f(const char* path);
// The user the program runs as (its effective user id).
uint32_t hc_user_id_get_f();

// What a file's ELF header says of it as a library for this program.
enum hc_library_file_type : int32_t {
    HC_LIBRARY_FILE_FITS,          // a shared library of this program's architecture, whole
    HC_LIBRARY_FILE_NOT_LIBRARY,   // no ELF file, or a program or object file rather than a library
    HC_LIBRARY_FILE_OTHER_MACHINE, // built for another architecture (or byte order, or word size)
    HC_LIBRARY_FILE_CUT_SHORT,     // ends before the parts its header names
    HC_LIBRARY_FILE_UNREADABLE,    // cannot be read (the loader's words say why)
};
struct HC_LIBRARY_FILE_TYPE {
    hc_library_file_type kind = HC_LIBRARY_FILE_UNREADABLE;
    std::string machine; // for another machine: the architecture it is built for ("ARM, 64-bit")
    std::string ours;    // ... and the program's own, named alike
};
// Reads the header (and program headers) of the file at path; null gives unreadable.
HC_LIBRARY_FILE_TYPE hc_library_file_check_f(const char* path);
