/* An example plug-in: an animation import filter that reads "Floor Path" text files (format
 * 'ZVFP', extension ".zvfp", as floor_path_export.c writes them) into a new dance, one human
 * dancer per "dancer" line with a key frame for each of its lines. File > Open reads them
 * through it. Written from zelvatrope_plugin.h alone, through floor_path.h, which both share. */
#include <stdio.h>
#include <string.h>

#include "floor_path.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

/* Reads the lines after the header into the dance; 0 when the file holds a dancer and every
 * line reads, else the number of the first line that does not. */
static long dancers_read(FILE* in, int32_t dance) {
    const zv_fgf_frame_value_set_f key = ZV_CALLBACK(lookup, start, fgf_frame_value_set_f);
    zv_handle_number figure = 0;
    char line[256];
    long number = 1;
    while (fgets(line, sizeof line, in)) {
        ++number;
        line[strcspn(line, "\r\n")] = 0;
        long frame;
        float x, z, turn;
        if (strncmp(line, "dancer ", 7) == 0) {
            figure = ZV_CALLBACK(lookup, start, anm_animation_figure_add_by_name_f)(dance, "Human", 0);
            if (!figure) return number;
            ZV_CALLBACK(lookup, start, fig_figure_name_set)(figure, line + 7);
        } else if (figure && sscanf(line, "%ld %f %f %f", &frame, &x, &z, &turn) == 4 && frame >= 0) {
            key(figure, (int32_t)frame, ZV_CHANNEL_X, x);
            key(figure, (int32_t)frame, ZV_CHANNEL_Z, z);
            key(figure, (int32_t)frame, ZV_CHANNEL_TURN, turn);
        } else if (line[0] != 0) {
            return number;
        }
    }
    return figure ? 0 : number;
}

static int32_t dance_read(const void* file, int32_t* document) {
    char path[4096];
    if (!document || !ZV_CALLBACK(lookup, start, fm_file_identifier_path_get_f)(file, path, sizeof path))
        return ZV_ANSWER_FAILED;
    FILE* in = fopen(path, "r");
    char header[64] = "";
    if (!in || !fgets(header, sizeof header, in) ||
        strncmp(header, FLOOR_PATH_HEADER, strlen(FLOOR_PATH_HEADER)) != 0) {
        if (in) fclose(in);
        ZV_CALLBACK(lookup, start, em_error_report_with_string)("%s is no floor path file.", path);
        return ZV_ANSWER_FAILED;
    }
    const int32_t dance = ZV_CALLBACK(lookup, start, anm_animation_create_f)();
    const long bad = dance < 0 ? 0 : dancers_read(in, dance);
    fclose(in);
    if (dance < 0) return ZV_ANSWER_FAILED; /* the program reported why */
    if (bad) {
        ZV_CALLBACK(lookup, start, anm_animation_dispose)(dance);
        ZV_CALLBACK(lookup, start, em_error_report_with_string)
        ("Line %ld of the floor path %s cannot be read.", (int32_t)bad, path);
        return ZV_ANSWER_FAILED;
    }
    *document = dance;
    return ZV_ANSWER_DONE;
}

ZV_PLUGIN_EXPORT int32_t main_long(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5,
                                   zv_word a6, zv_word a7, zv_word a8) {
    (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    switch (selector) {
    case ZV_SELECTOR_CALLBACKS: return floor_path_callbacks_take(a1, a2);
    case ZV_SELECTOR_REGISTER: return floor_path_register(ZV_FILTER_KIND_ANIMATION_IMPORT, (const void*)a1);
    case ZV_SELECTOR_IMPORT_ANIMATION: return dance_read((const void*)a2, (int32_t*)a3);
    default: return ZV_ANSWER_NOT_HANDLED;
    }
}
