// The file image of a record tree: each record big-endian, without its memory-only header,
// followed depth first by the images of its children. One writer and one reader serve memory
// blocks, memory handles and files through small callbacks. Shared records marked to be
// stored by reference are written once, in a 'DTRD' storage directory at the end of the root,
// with an 80-byte 'DTRS' placeholder in each place that shares them.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

#pragma pack(push, 2)
// The placeholder that stands for a shared record while a tree is on disk.
struct DTR_DATA_REFERENCE_STORAGE_TYPE {
    DT_DATA_SMALL_HEADER_TYPE header;
    int32_t index;                             // position of the record in the storage directory
    DT_DATA_SMALL_HEADER_TYPE original_header; // the shared record's sizes, kind and count
};
#pragma pack(pop)
static_assert(sizeof(DTR_DATA_REFERENCE_STORAGE_TYPE) == 92);
static_assert(offsetof(DTR_DATA_REFERENCE_STORAGE_TYPE, index) == 44);
static_assert(offsetof(DTR_DATA_REFERENCE_STORAGE_TYPE, original_header) == 48);

constexpr int32_t DT_DATA_KIND_REFERENCE_DIRECTORY = fourcc("DTRD");
constexpr int32_t DT_DATA_KIND_REFERENCE_STORAGE = fourcc("DTRS");
// The memory-only header's length: what an image leaves out of each record.
constexpr int32_t DT_DATA_MEMORY_ONLY_HEADER_SIZE = 12;
// Image length of a record with the full header and no fields or elements.
constexpr int32_t DT_DATA_IMAGE_HEADER_SIZE = DT_DATA_HEADER_SIZE - DT_DATA_MEMORY_ONLY_HEADER_SIZE;

// Callbacks: they move `length` bytes and report failures on the error stack; they return
// whether an error is on the stack. `user` is the callback's own value (below).
using dt_data_write_function_type = bool (*)(const char* bytes, int32_t length, intptr_t user);
using dt_data_read_function_type = bool (*)(char* buffer, int32_t length, intptr_t user);

// The pointer callbacks' user value points at one of these: a moving position in a block
// that must not pass `end`.
struct DT_DATA_PTR_CURSOR_TYPE {
    char* position;
    char* end;
};

// Adds `length` to the int32_t that `user` points at (measures a stream).
bool dt_data_write_function_size_e(const char* bytes, int32_t length, intptr_t user);
// Copies the bytes to a DT_DATA_PTR_CURSOR_TYPE's position and advances it; past its end
// nothing is copied and an error is reported.
bool dt_data_write_function_ptr_write_e(const char* bytes, int32_t length, intptr_t user);
// Appends the bytes to the memory handle whose number `user` holds.
bool dt_data_write_function_handle_write_e(const char* bytes, int32_t length, intptr_t user);
// Copies from a DT_DATA_PTR_CURSOR_TYPE's position and advances it; asking for bytes past its
// end copies nothing and reports the end of the data (-39).
bool dt_data_read_function_ptr_read_e(char* buffer, int32_t length, intptr_t user);

// Writes / reads at the position of the open file whose reference `user` points at (an
// int32_t); a short read reports the end of the file (-39).
bool dt_data_write_function_file_write_e(const char* bytes, int32_t length, intptr_t user);
bool dt_data_read_function_file_read_e(char* buffer, int32_t length, intptr_t user);

// Writes the tree (memory-only children and empty slots left out); returns the error state.
// A null record writes nothing. The tree is as it was afterwards, whatever happened.
bool dt_data_write_e(DT_DATA_HNDL record, dt_data_write_function_type write, intptr_t user);
// Reads one tree; its root, or null with the error on the stack. Images whose sizes contradict
// each other, that run past the data or nest deeper than DT_DATA_READ_DEPTH_MAX are refused,
// and nothing read before the failure is kept.
DT_DATA_HNDL dt_data_read_f(dt_data_read_function_type read, intptr_t user);
constexpr int32_t DT_DATA_READ_DEPTH_MAX = 256;
// The length in bytes of the tree's stream (0 for null).
int32_t dt_data_file_size_needed_get_f(DT_DATA_HNDL record);

// Appends the tree's stream to a memory handle (no reference storage); returns the error state.
bool dt_data_handle_write_e(DT_DATA_HNDL record, Handle handle);
// Reads one tree from the handle starting at byte *position and moves *position past it;
// null (position unchanged) on failure. No reference restoring.
DT_DATA_HNDL dt_data_handle_read_f(Handle handle, int32_t* position);

// Writes the tree at the open file's position, each shared record stored by reference written
// once; the tree in memory is as it was afterwards. Returns the error state.
bool dt_data_file_write_e(DT_DATA_HNDL root, int32_t file_reference);
// Reads a tree from the open file's position and restores its shared records; the root, or null
// with the error on the stack. Read through memory, it leaves the position at the tree's start.
// Nothing the file holds after the tree is read.
DT_DATA_HNDL dt_data_file_read_f(int32_t file_reference);
// The length of the tree stream at the open file's position, found from its images' headers
// alone (no body is read); -1 when a header is damaged or the stream runs past the file. The
// position is left as it was; nothing is reported.
int32_t dt_data_file_extent_get_f(int32_t file_reference);

// Moves every shared record marked to be stored by reference into a 'DTRD' directory appended
// to the root, leaving placeholders in its places; false (tree as it was) on failure. A root
// that is not a directory needs no storage: true, nothing changed.
bool dtr_data_reference_storage_setup_f(DT_DATA_HNDL root);
// Puts the shared records back in place of their placeholders (taking a new reference for each
// place when add_reference) and removes the storage directory. True; also without storage.
bool dtr_data_reference_restore_from_storage_f(DT_DATA_HNDL root, boolean add_reference);
// The recursive walks of the two above over one record's subtree; false on failure.
bool dtr_data_reference_storage_setup_recursive_f(DT_DATA_HNDL record, DT_DATA_HNDL storage);
bool dtr_data_reference_restore_from_storage_recursive_f(DT_DATA_HNDL record, DT_DATA_HNDL storage,
                                                         boolean add_reference);
