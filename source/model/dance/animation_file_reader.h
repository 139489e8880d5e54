// Reading any animation file into a new document without windows: native dance documents are
// opened as documents, everything else goes through the animation import filters, and an
// imported dance is tidied to look native (named after the file, long enough for its keys, its
// figures remembering their file, its rotations in body keys). The filter registry belongs to
// the plug-in layer and is reached through services it installs; until then there are no filters.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int16_t FLT_FILTER_KIND_EXPORT = 1;
constexpr int16_t FLT_FILTER_KIND_ANIMATION_IMPORT = 4;
constexpr int32_t FLT_SELECTOR_IMPORT_ANIMATION = fourcc("IMPA");
constexpr int32_t FLT_ANSWER_SUCCESS = 0;
constexpr int32_t FLT_ANSWER_NO_FILTER = 1;
constexpr int32_t FLT_ANSWER_NOT_HANDLED = 5;
constexpr int32_t FLT_ANSWER_FAILED = -1; // the filter took the file but could not read it
constexpr int32_t AMF_STRING_NO_FILTER_READS = 16211;

// A filter's entry: the selector and eight words. Called through the registry, the words are
// the format code, the second value and the six words of the call.
using flt_filter_entry_type = int32_t (*)(int32_t selector, intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4,
                                          intptr_t w5, intptr_t w6, intptr_t w7, intptr_t w8);

struct FLT_FILTER_SERVICES_TYPE {
    // The number of filters of the kind. Default: 0.
    int32_t (*filter_count_get_f)(int16_t kind);
    // The format code of filter `index` of the kind, 0 when none. Default: 0.
    int32_t (*filter_format_get_by_index_f)(int16_t kind, int32_t index);
    // Calls the kind's filter of the format: its answer (0 success), 1 when there is none.
    // Default: 1.
    int32_t (*filter_load_and_call_f)(int16_t kind, int32_t format, int32_t selector, intptr_t second,
                                      const intptr_t words[6]);
    // Whether the file's format is known and a filter of the kind exists for it. Default: false.
    bool (*filter_kind_file_check_f)(const FM_FILE_IDENTIFIER_TYPE* file, int16_t kind);
    // Registers a filter entry of the kind for the format; the error state. Default: false.
    bool (*filter_format_register_e)(int16_t kind, int32_t format, int16_t resource_id, const char* name,
                                     flt_filter_entry_type entry);
};
extern hk_hook_table<FLT_FILTER_SERVICES_TYPE> flt_filter_services;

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
