/* Zelvatrope plug-ins: everything a plug-in library needs to know of the program, in C.
 *
 * A plug-in is a shared library. It exports its interface version (ZV_PLUGIN_INTERFACE_VERSION_DEFINE)
 * and one entry point: "main" in a bare library, "main_long" in a folder package (a folder
 * holding the library and, optionally, a "resources" folder of resource files). The program
 * calls the entry with a selector and eight word arguments:
 *   'LIBS' after loading; 'CBIN' with the look-up (a1) and the table's newest entry (a2);
 *   'LIBR' with the library reference (a1); then 'FREG' (register your filters, a1 = your
 *   file) or the filter selectors; 'LIBD' before unloading. After 'LIBD' a plug-in must not
 *   call into the program.
 * Every other program function is found by name through the look-up and called with its own
 * parameters; a name the program does not offer gives the default passed, or a function that
 * reports the missing function and answers 0. Handles are 32-bit handle numbers.
 * A library made for another major interface version is listed as failed and never called. */
#ifndef ZELVATROPE_PLUGIN_H
#define ZELVATROPE_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A four-character code, the first character in the most significant byte. */
#define ZV_FOURCC(a, b, c, d)                                                                        \
    ((int32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) |                  \
               ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

/* The interface version: major x 65536 + minor. A library is refused when its major differs. */
#define ZV_PLUGIN_INTERFACE_MAJOR 1
#define ZV_PLUGIN_INTERFACE_MINOR 0
#define ZV_PLUGIN_INTERFACE_VERSION ((ZV_PLUGIN_INTERFACE_MAJOR << 16) | ZV_PLUGIN_INTERFACE_MINOR)
#define ZV_PLUGIN_INTERFACE_VERSION_SYMBOL "zv_plugin_interface_version"

/* What a plug-in exports: the entry point and its interface version. */
#ifdef __cplusplus
#define ZV_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define ZV_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
/* Put this once in a plug-in's sources. */
#define ZV_PLUGIN_INTERFACE_VERSION_DEFINE                                                           \
    ZV_PLUGIN_EXPORT const int32_t zv_plugin_interface_version = ZV_PLUGIN_INTERFACE_VERSION

/* The entry point's names and form. */
#define ZV_PLUGIN_ENTRY_NAME "main"
#define ZV_PLUGIN_PACKAGE_ENTRY_NAME "main_long"
typedef intptr_t zv_word;
typedef int32_t (*zv_plugin_entry)(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5,
                                   zv_word a6, zv_word a7, zv_word a8);

/* Library selectors. */
#define ZV_SELECTOR_LIBRARY_START ZV_FOURCC('L', 'I', 'B', 'S')
#define ZV_SELECTOR_CALLBACKS ZV_FOURCC('C', 'B', 'I', 'N')
#define ZV_SELECTOR_LIBRARY_REFERENCE ZV_FOURCC('L', 'I', 'B', 'R')
#define ZV_SELECTOR_REGISTER ZV_FOURCC('F', 'R', 'E', 'G')
#define ZV_SELECTOR_LIBRARY_END ZV_FOURCC('L', 'I', 'B', 'D')

/* Filter selectors (a1 ... a8 as the program documents each). */
#define ZV_SELECTOR_PANEL_INITIALIZE 1
#define ZV_SELECTOR_PANEL_CLEANUP 2
#define ZV_SELECTOR_ITEM_HIT 4
#define ZV_SELECTOR_DIMENSIONS_SHOWN 5
#define ZV_SELECTOR_OUTPUT 6
#define ZV_SELECTOR_INBETWEENS_HIDDEN 7
#define ZV_SELECTOR_SAVE_DIALOG_WANTED ZV_FOURCC('F', 'L', 'T', 'Q')
#define ZV_SELECTOR_FRAME_RANGE_SHOWN ZV_FOURCC('F', 'L', 'F', 'R')
#define ZV_SELECTOR_IMPORT_MODEL ZV_FOURCC('I', 'M', 'P', 'M')
#define ZV_SELECTOR_IMPORT_FIGURE ZV_FOURCC('I', 'M', 'P', 'F')
#define ZV_SELECTOR_IMPORT_ANIMATION ZV_FOURCC('I', 'M', 'P', 'A')
#define ZV_SELECTOR_IMPORT_IMAGE ZV_FOURCC('I', 'M', 'P', 'I')
#define ZV_SELECTOR_EXPORT_IMAGE ZV_FOURCC('E', 'X', 'P', 'I')
#define ZV_SELECTOR_RECORDER_OPEN ZV_FOURCC('I', 'R', 'C', 'I')
#define ZV_SELECTOR_RECORDER_FRAME ZV_FOURCC('I', 'R', 'C', 'R')
#define ZV_SELECTOR_RECORDER_CLOSE ZV_FOURCC('I', 'R', 'C', 'C')
#define ZV_SELECTOR_JOB_CANCEL ZV_FOURCC('J', 'O', 'B', 'C')

/* Answers. */
#define ZV_ANSWER_DONE 0
#define ZV_ANSWER_FAILED 1         /* also: no such filter */
#define ZV_ANSWER_NOT_HANDLED 5    /* the caller's default applies */

/* Filter kinds. */
#define ZV_FILTER_KIND_DOCUMENT_EXPORT 1
#define ZV_FILTER_KIND_MODEL_IMPORT 2
#define ZV_FILTER_KIND_FIGURE_IMPORT 3
#define ZV_FILTER_KIND_ANIMATION_IMPORT 4
#define ZV_FILTER_KIND_IMAGE_IMPORT 5
#define ZV_FILTER_KIND_IMAGE_EXPORT 6
#define ZV_FILTER_KIND_MOVIE_IMPORT 7
#define ZV_FILTER_KIND_AUDIO_IMPORT 8
#define ZV_FILTER_KIND_OTHER_MOVIE_IMPORT 9
#define ZV_FILTER_KIND_PREFERENCE_PANEL 10
#define ZV_FILTER_KIND_FAILED_PLUG_IN 11
#define ZV_FILTER_KIND_IMAGE_RECORDER ZV_FOURCC('I', 'R', 'C', ' ')

/* The look-up ('CBIN': a1 the look-up, a2 the start entry to pass back). */
typedef void (*zv_callback_function)(void);
typedef struct ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE zv_callback_entry;
typedef zv_callback_function (*zv_callback_lookup)(const zv_callback_entry* start, const char* name,
                                                   zv_callback_function default_function);

#ifdef __cplusplus
}
#endif

#endif
