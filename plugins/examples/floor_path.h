/* What the two Floor Path examples share: the format's code and first line, the program's
 * look-up, and registering the format with a filter of one kind. Each plug-in is a library of
 * its own, so each holds its own copy of the look-up. */
#pragma once

#include "zelvatrope_plugin.h"

#define FLOOR_PATH_FORMAT ZV_FOURCC('Z', 'V', 'F', 'P')
#define FLOOR_PATH_HEADER "Zelvatrope floor path 1"

/* The look-up and its start entry, from 'CBIN'. */
static zv_callback_lookup lookup;
static const zv_callback_entry* start;

/* Keeps the look-up the program hands over with ZV_SELECTOR_CALLBACKS. */
static inline int32_t floor_path_callbacks_take(zv_word table, zv_word entry) {
    lookup = (zv_callback_lookup)table;
    start = (const zv_callback_entry*)entry;
    return ZV_ANSWER_DONE;
}

/* Registers the format, its extension and a filter of that kind offered by the library file. */
static inline int32_t floor_path_register(int32_t filter_kind, const void* file) {
    ZV_CALLBACK(lookup, start, ffr_file_format_add_f)(FLOOR_PATH_FORMAT, "Floor Path");
    ZV_CALLBACK(lookup, start, ffr_file_format_extension_set_f)(FLOOR_PATH_FORMAT, "zvfp");
    ZV_CALLBACK(lookup, start, flt_filter_format_register_external_e)
    (filter_kind, FLOOR_PATH_FORMAT, "Floor Path", file, 0, 0);
    return ZV_ANSWER_DONE;
}
