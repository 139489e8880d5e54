// Reading any animation file into a new document without windows: native dance documents are
// opened as documents, everything else goes through the animation import filters, and an
// imported dance is tidied to look native (named after the file, long enough for its keys, its
// figures remembering their file, its rotations in body keys).
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t FLT_ANSWER_FAILED = -1; // the filter took the file but could not read it
constexpr int32_t AMF_STRING_NO_FILTER_READS = 16211;

// The document read from the file (a dance document opened read-only without windows, anything
// else through the filters with the flags), or -1 with the error on the stack.
int32_t amf_animation_file_read_f(const FM_FILE_IDENTIFIER_TYPE* file, intptr_t flag1, intptr_t flag2);
// The file through the animation import filters (flag 3 = 0, no target); -1 on failure.
int32_t amf_animation_file_read_using_filter_f(const FM_FILE_IDENTIFIER_TYPE* file, intptr_t flag1, intptr_t flag2);
// The file's own format's filter first, then every other animation import filter in order until
// one reads it; the new dance tidied. -1 with the last attempt's errors (or string 16211).
int32_t amf_animation_file_read_using_filter_extended_f(const FM_FILE_IDENTIFIER_TYPE* file, intptr_t flag1,
                                                        intptr_t flag2, intptr_t flag3, DT_DATA_HNDL target);
// A new list of the skeletons the filters read from the file (the caller disposes it); null
// when nothing could be read.
DT_DATA_HNDL amf_animation_file_skeletons_get_f(const FM_FILE_IDENTIFIER_TYPE* file);
// False for a missing file or a folder; true for a dance document; else whether an animation
// import filter takes the file's format. The second argument is not read.
bool amf_animation_file_check_f(const FM_FILE_IDENTIFIER_TYPE* file, intptr_t ignored);
