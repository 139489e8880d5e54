/* Zelvatrope plug-ins: everything a plug-in library needs to know of the program, in C. With
 * this header alone a plug-in adds import and export formats (plugins/examples/ holds one of
 * each).
 *
 * THE LIBRARY. A plug-in is a shared library (a ".so" file), put into "Plug-Ins" in the user's
 * data folder ($XDG_DATA_HOME/Zelvatrope/Plug-Ins/, ~/.local/share/Zelvatrope/Plug-Ins/ by
 * default) or, as a folder package, a folder holding the library and, optionally, a
 * "resources" folder of resource files. It exports two things:
 *   - its interface version: write ZV_PLUGIN_INTERFACE_VERSION_DEFINE; once in its sources;
 *   - its entry point, "main_long" (a bare library may name it "main" instead, as older plug-ins
 *     do; a C compiler warns about a "main" that is no program's main):
 *       ZV_PLUGIN_EXPORT int32_t main_long(int32_t selector, zv_word a1, zv_word a2, zv_word a3,
 *                                          zv_word a4, zv_word a5, zv_word a6, zv_word a7, zv_word a8);
 * Every call the program makes is a call of the entry with a selector and eight words; words a
 * selector does not use are 0. An entry answers ZV_ANSWER_NOT_HANDLED to a selector it does not
 * handle: the caller's default applies.
 *
 * ITS LIFE. At every start the program first checks each plug-in that is new or changed in a
 * probe process of its own, which loads it and makes the calls below: a plug-in that crashes,
 * hangs (says nothing for 5 seconds) or fails there is listed as failed in the Plug-ins window
 * with the reason and is never loaded into the program, until its file changes. Then, in the
 * program, each plug-in is loaded and sees, in order:
 *   'LIBS'  (no words) it was loaded;
 *   'CBIN'  a1 the look-up (zv_callback_lookup), a2 the start entry to pass to the look-up: keep
 *           both, they are how the plug-in finds the program's functions;
 *   'LIBR'  a1 the library reference (for the program's lib_ functions);
 *   'FREG'  a1 the plug-in's own file (a file identifier, opaque): register the plug-in's
 *           formats and filters now (see REGISTERING), naming this file, and answer
 *           ZV_ANSWER_DONE; the answer's low byte is given back to the registrar;
 *   'LIBD'  (no words) it is about to be unloaded; after this it must not call the program.
 * The library is unloaded after 'FREG'. Whenever one of its filters is used it is loaded again
 * and sees 'LIBS', 'CBIN', 'LIBR', then the filter's selectors, then 'LIBD'. So the entry is
 * the filters' entry too, and a plug-in keeps nothing between loads but its files.
 *
 * REGISTERING (during 'FREG'): find each function through the look-up with ZV_CALLBACK below.
 *   ffr_file_format_add_f(format, name)         makes the format (a four-character code, e.g.
 *                                               ZV_FOURCC('Z','V','F','P')) known by that name;
 *   ffr_file_format_extension_set_f(format, ext) lets files ending ".ext" be of the format;
 *   flt_filter_format_register_external_e(kind, format, name, file, 0, 0)
 *                                               registers a filter of that kind (ZV_FILTER_KIND_*)
 *                                               and format served by this plug-in's file (the
 *                                               'FREG' a1); 0, 0: the program's icon, no options
 *                                               panel. Its name is the one menus and the
 *                                               Plug-ins window show, as it is; the preferences
 *                                               dialog, listing every kind at once, adds
 *                                               "Importer" or "Exporter" to it.
 * A document export filter (kind 1) is offered by File > Export and Convert; an animation import
 * filter (kind 4) reads the files File > Open is given. A built-in filter of the same kind and
 * format hides a plug-in's.
 *
 * FILTER SELECTORS, the words each brings and the answer the program reads ("low byte": only
 * the answer's low 8 bits count). Filter globals: the options directory of the export or dialog
 * in progress (a handle).
 *   1 panel initialise   a1 globals, a2 panel, a3 item base, a4 panel value, a5 file,
 *                        a6 second panel value, a8 format. Answer 1 when the filter has no
 *                        options panel items to fill.
 *   2 panel cleanup      a1 globals, a2 panel, a3 item base. Answer ignored.
 *   4 item hit           a1 globals, a2 panel, a3 item base, a4 address of the hit item number
 *                        (int16_t), a8 format. Answer ignored.
 *   5 dimensions shown?  a1 globals. Low byte: non-zero shows the export's width and height.
 *   6 output (kind 1)    a1 globals, a2 the dance document's id (the "animation" of the anm_
 *                        functions), a3 the destination file (a file identifier: its path by
 *                        fm_file_identifier_path_get_f), a8 format. Write the file; answer 0
 *                        when written (low 16 bits), else report why (em_error_report_with_string)
 *                        and answer ZV_ANSWER_FAILED.
 *   7 in-betweens hidden? a1 globals. Low byte: non-zero hides the in-between frame items.
 *   'FLTQ' ask for a file?  (no words) ZV_ANSWER_NOT_HANDLED or non-zero: the program asks the
 *                        user for the destination file; 0: no file dialog.
 *   'FLFR' frame range shown? (no words) ZV_ANSWER_NOT_HANDLED or non-zero: the export dialog
 *                        shows the frame range.
 *   'IMPM' model import (kind 2)     a1 skeleton list to fill, a2 model file, a3 flag byte,
 *                        a4 text buffer. 0 when read (the skeletons added to the list).
 *   'IMPF' figure import (kind 3)    a1 file. 0 when opened; otherwise the file is tried as an
 *                        animation.
 *   'IMPA' animation import (kind 4) a2 file, a3 address of an int32_t receiving the new dance
 *                        document's id (preset -1), a4..a6 flag bytes, a7 the caller's record.
 *                        Make the dance (anm_animation_create_f), fill it, store its id and
 *                        answer 0; on failure dispose of it, report why and answer 1.
 *   'IMPI' image import (kind 5)     a2 file, a3 address of a pixmap handle to receive the image.
 *                        0 when read.
 *   'EXPI' image export (kind 6)     a2 destination file, a3 the pixmap, a4 format. 0 written.
 *   'IRCI' recorder open (kind 'IRC ') a1 export options, a2 destination file, a3 address of an
 *                        int32_t receiving the recorder instance. Low 16 bits: 0 ready.
 *   'IRCR' record a frame  a1 frame rectangle, a2 this frame's changed areas, a3 the previous
 *                        frame's, a4 background buffer, a5 drawing buffer, a6 first-frame flag
 *                        byte, a7 recorder instance. Low 16 bits: 0 recorded.
 *   'IRCC' recorder close  a1 recorder instance. Answer ignored.
 *   'JOBC' cancel a job    a1 the filter record, a2 the job document's id. 0 cancelled.
 *
 * THE PROGRAM'S FUNCTIONS are found by their names through the look-up and called with their
 * own parameters; the table holds about 1400. A name the look-up does not know gives the default
 * passed, or (with 0) a function that reports that the plug-in called a missing function and
 * answers 0. The types below (zv_<name>) are those of the functions an import or an export
 * filter needs. Handles (zv_handle_number) are 32-bit numbers; texts are Mac Roman. */
#ifndef ZELVATROPE_PLUGIN_H
#define ZELVATROPE_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A four-character code, the first character in the most significant byte. */
#define ZV_FOURCC(a, b, c, d)                                                                                    \
    ((int32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | \
               (uint32_t)(uint8_t)(d)))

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
#define ZV_PLUGIN_INTERFACE_VERSION_DEFINE \
    ZV_PLUGIN_EXPORT const int32_t zv_plugin_interface_version = ZV_PLUGIN_INTERFACE_VERSION

/* The entry point's names and form: "main_long" in a folder package, "main" or else "main_long"
 * in a bare library. */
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

/* Filter selectors (their words above). */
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
#define ZV_ANSWER_FAILED 1      /* also: no such filter */
#define ZV_ANSWER_NOT_HANDLED 5 /* the caller's default applies */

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
/* The program's function `name`, typed zv_<name>: ZV_CALLBACK(lookup, start, ffr_file_format_add_f). */
#define ZV_CALLBACK(lookup, start, name) ((zv_##name)(lookup)((start), #name, (zv_callback_function)0))

/* ---- The program's functions an import or export filter needs ---- */
typedef uint32_t zv_handle_number; /* a handle of the program (a record): 0 for none */

/* Registering ('FREG'). True when the format is known afterwards. */
typedef unsigned char (*zv_ffr_file_format_add_f)(int32_t format, const char* name);
/* The extension without its dot (at most 9 characters). True when the extension names the format. */
typedef unsigned char (*zv_ffr_file_format_extension_set_f)(int32_t format, const char* extension);
/* file: the 'FREG' a1. icon_id 0: the program's plug-in icon; dialog_template_id 0: no options panel. */
typedef void (*zv_flt_filter_format_register_external_e)(int32_t kind, int32_t format, const char* name,
                                                         const void* file, int16_t icon_id, int16_t dialog_template_id);

/* Files: the file's path (UTF-8) into out, cut to length - 1; false (reported) when it has none. */
typedef unsigned char (*zv_fm_file_identifier_path_get_f)(const void* file, char* out, int32_t length);

/* Errors: puts a message (printf form, "%ld" reads an int32_t) on the program's error stack; the
 * program shows it to the user when the command ends. */
typedef void (*zv_em_error_report_with_string)(const char* format, ...);

/* Dances ("animations", by document id). A new empty dance without windows, -1 when it cannot be
 * made; its disposal. */
typedef int32_t (*zv_anm_animation_create_f)(void);
typedef void (*zv_anm_animation_dispose)(int32_t animation);
/* Its dancers ("figures"): how many, the one at an index (0 first), a new one on the built-in
 * figure of that name ("Human"); separate 0. Null (0) when none. */
typedef int32_t (*zv_anm_animation_figure_count_get_f)(int32_t animation);
typedef zv_handle_number (*zv_anm_animation_figure_get_by_index_f)(int32_t animation, int32_t index);
typedef zv_handle_number (*zv_anm_animation_figure_add_by_name_f)(int32_t animation, const char* name,
                                                                  unsigned char separate);
/* A dancer's name (out: 60 bytes), its new name, and its last key frame. */
typedef void (*zv_fig_figure_name_get)(zv_handle_number figure, char* out);
typedef void (*zv_fig_figure_name_set)(zv_handle_number figure, const char* name);
typedef int32_t (*zv_fig_figure_max_frames_get)(zv_handle_number figure);

/* A dancer's channels at a frame (frames from 0): the interpolated value, whether the frame is a
 * key of the channel, and a key written there (without undo; the channel, or -1 for an unknown
 * one). */
#define ZV_CHANNEL_X 1                 /* floor position, x */
#define ZV_CHANNEL_ALTITUDE_ON_FLOOR 2 /* height including the floor under the dancer */
#define ZV_CHANNEL_Z 3                 /* floor position, z */
#define ZV_CHANNEL_TURN 1000000        /* facing, degrees */
#define ZV_CHANNEL_ALTITUDE 1000001    /* stored height */
typedef float (*zv_fgf_frame_value_get_f)(zv_handle_number figure, int32_t frame, int32_t channel);
typedef unsigned char (*zv_fgf_frame_value_key_f)(zv_handle_number figure, int32_t frame, int32_t channel);
typedef int32_t (*zv_fgf_frame_value_set_f)(zv_handle_number figure, int32_t frame, int32_t channel, float value);

#ifdef __cplusplus
}
#endif

#endif
