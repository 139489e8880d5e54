/* A test plug-in written against the public plug-in header alone. It appends every selector it
 * receives to the file named by ZV_TEST_PLUGIN_LOG (one line each; "+ package" after those that
 * came through the package entry), registers an animation import filter of format 'ZVTA'
 * (extension "zvta") on 'FREG', and reads such files on 'IMPA': a line "<frame> <x> <z>" per
 * key of one "Human" figure. 'TCAL' looks functions up and logs what it found. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zelvatrope_plugin.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

#define TEST_FORMAT ZV_FOURCC('Z', 'V', 'T', 'A')
#define TEST_CALL ZV_FOURCC('T', 'C', 'A', 'L')

/* The lookup returns an untyped function pointer, so these types repeat the signatures of the
   program's functions by hand. The compiler cannot notice a mismatch; a changed signature there
   must be changed here as well. */
typedef unsigned char (*format_add_t)(int32_t format, const char* name);
typedef unsigned char (*extension_set_t)(int32_t format, const char* extension);
typedef void (*register_external_t)(int32_t kind, int32_t format, const char* name, const void* file, int16_t icon,
                                    int16_t dialog_template);
typedef unsigned char (*path_get_t)(const void* file, char* out, int32_t length);
typedef int32_t (*animation_create_t)(void);
typedef void (*animation_dispose_t)(int32_t animation);
typedef uint32_t (*figure_add_by_name_t)(int32_t animation, const char* name, unsigned char separate);
typedef int32_t (*frame_value_set_t)(uint32_t figure, int32_t frame, int32_t channel, float value);
typedef void (*report_t)(const char* format, ...);
typedef int32_t (*unknown_t)(void);

/* Both are filled in by the callbacks selector. Until that has arrived, find answers NULL, so no
   selector that calls the program may come earlier. */
static zv_callback_lookup lookup;
static const zv_callback_entry* table;

/* The file is opened and closed for each line. The test reads and removes the log between calls,
   so no line may wait in a buffer and no handle may stay open on a removed file. */
static void log_text(const char* text, int package) {
    const char* path = getenv("ZV_TEST_PLUGIN_LOG");
    FILE* out = path ? fopen(path, "a") : NULL;
    if (!out) return;
    fprintf(out, "%s%s\n", text, package ? " + package" : "");
    fclose(out);
}

/* Values from 0 to 255 are written as decimal numbers, others as four characters from the highest
   byte down: 0x4C494253 gives "LIBS". */
static void log_selector(int32_t selector, int package) {
    char text[16];
    if (selector >= 0 && selector < 256)
        snprintf(text, sizeof text, "%d", (int)selector);
    else
        snprintf(text, sizeof text, "%c%c%c%c", (char)(selector >> 24), (char)(selector >> 16), (char)(selector >> 8),
                 (char)selector);
    log_text(text, package);
}

/* With NULL as the default, the lookup decides what an unknown name answers. */
static zv_callback_function find(const char* name) { return lookup ? lookup(table, name, NULL) : NULL; }

static int32_t register_filters(const void* file) {
    ((format_add_t)find("ffr_file_format_add_f"))(TEST_FORMAT, "Test Animation");
    ((extension_set_t)find("ffr_file_format_extension_set_f"))(TEST_FORMAT, "zvta");
    ((register_external_t)find("flt_filter_format_register_external_e"))(ZV_FILTER_KIND_ANIMATION_IMPORT, TEST_FORMAT,
                                                                         "Test Animation", file, 0, 0);
    return ZV_ANSWER_DONE;
}

/* The document is written only on success, and the animation then belongs to the caller. */
static int32_t import_animation(const void* file, int32_t* document) {
    char path[1024];
    if (!file || !document || !((path_get_t)find("fm_file_identifier_path_get_f"))(file, path, sizeof path))
        return ZV_ANSWER_FAILED;
    FILE* in = fopen(path, "r");
    if (!in) return ZV_ANSWER_FAILED;
    const int32_t animation = ((animation_create_t)find("anm_animation_create_f"))();
    /* A negative animation means that creation failed, and figure 0 that there is no figure.
       Either way the loop below reads nothing, and the branch for zero keys handles the failure. */
    const uint32_t figure =
        animation < 0 ? 0 : ((figure_add_by_name_t)find("anm_animation_figure_add_by_name_f"))(animation, "Human", 0);
    int keys = 0;
    long frame;
    float x, z;
    /* Reading ends at the first text that is not three numbers. The lines "0 1.5 2" and "end" give
       one key, with 1.5 in channel 1 and 2 in channel 3. */
    while (figure && fscanf(in, "%ld %f %f", &frame, &x, &z) == 3) {
        ((frame_value_set_t)find("fgf_frame_value_set_f"))(figure, (int32_t)frame, 1, x);
        ((frame_value_set_t)find("fgf_frame_value_set_f"))(figure, (int32_t)frame, 3, z);
        ++keys;
    }
    fclose(in);
    if (keys == 0) {
        /* Nobody else has been given this animation yet, so it must be disposed of here. */
        if (animation >= 0) ((animation_dispose_t)find("anm_animation_dispose"))(animation);
        ((report_t)find("em_error_report_with_string"))("The file holds no keys.");
        return ZV_ANSWER_FAILED;
    }
    *document = animation;
    return ZV_ANSWER_DONE;
}

static void call_test(void) {
    log_text(find("qt_slerp") ? "qt_slerp found" : "qt_slerp missing", 0);
    /* The function's own address serves as a default that is easy to recognise; it is compared but
       not called. The lookup is used directly because find has no way to pass a default. */
    const zv_callback_function fallback = (zv_callback_function)call_test;
    log_text(lookup(table, "QT_SLERP", fallback) == fallback ? "QT_SLERP default" : "QT_SLERP found", 0);
    char text[64];
    snprintf(text, sizeof text, "missing answered %d", (int)((unknown_t)find("zv_no_such_function"))());
    log_text(text, 0);
}

static int32_t entry(int32_t selector, zv_word a1, zv_word a2, zv_word a3, int package) {
    /* Logged before anything is done, so the selector's line precedes the lines its handling
       writes. */
    log_selector(selector, package);
    if (selector == ZV_SELECTOR_CALLBACKS) {
        lookup = (zv_callback_lookup)a1;
        table = (const zv_callback_entry*)a2;
    } else if (selector == ZV_SELECTOR_REGISTER) {
        return register_filters((const void*)a1);
    } else if (selector == ZV_SELECTOR_IMPORT_ANIMATION) {
        /* The file comes in the second argument here, while registration gets it in the first. */
        return import_animation((const void*)a2, (int32_t*)a3);
    } else if (selector == TEST_CALL) {
        call_test();
    }
    return ZV_ANSWER_NOT_HANDLED;
}

ZV_PLUGIN_EXPORT int32_t main(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5, zv_word a6,
                              zv_word a7, zv_word a8) {
    (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    return entry(selector, a1, a2, a3, 0);
}

/* Exporting both entries lets one built library serve as a bare file and inside a package; the
   last argument records which way the call came. */
ZV_PLUGIN_EXPORT int32_t main_long(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5,
                                   zv_word a6, zv_word a7, zv_word a8) {
    (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    return entry(selector, a1, a2, a3, 1);
}
