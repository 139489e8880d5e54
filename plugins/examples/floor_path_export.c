/* An example plug-in: a document export filter that writes where each dancer of a dance stands
 * on the floor, key frame by key frame, as a "Floor Path" text file (format 'ZVFP', extension
 * ".zvfp"). File > Export offers it; floor_path_import.c reads such files back. Written from
 * zelvatrope_plugin.h alone, through floor_path.h, which both share. The file:
 *     Zelvatrope floor path 1
 *     dancer <name>
 *     <frame> <x> <z> <turn in degrees>      one line per key frame of the dancer's floor path
 *     ...                                    (then the next dancer) */
#include <stdio.h>

#include "floor_path.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

/* Whether the frame is a key of the dancer's floor path. */
static int floor_key(zv_handle_number figure, int32_t frame) {
    const zv_fgf_frame_value_key_f key = ZV_CALLBACK(lookup, start, fgf_frame_value_key_f);
    return key(figure, frame, ZV_CHANNEL_X) || key(figure, frame, ZV_CHANNEL_Z) || key(figure, frame, ZV_CHANNEL_TURN);
}

static int32_t dance_write(int32_t dance, const void* destination) {
    char path[4096];
    if (!ZV_CALLBACK(lookup, start, fm_file_identifier_path_get_f)(destination, path, sizeof path))
        return ZV_ANSWER_FAILED;
    FILE* out = fopen(path, "w");
    if (!out) {
        ZV_CALLBACK(lookup, start, em_error_report_with_string)("The floor path could not be written to %s.", path);
        return ZV_ANSWER_FAILED;
    }
    const zv_fgf_frame_value_get_f value = ZV_CALLBACK(lookup, start, fgf_frame_value_get_f);
    fputs(FLOOR_PATH_HEADER "\n", out);
    const int32_t dancers = ZV_CALLBACK(lookup, start, anm_animation_figure_count_get_f)(dance);
    for (int32_t d = 0; d < dancers; ++d) {
        const zv_handle_number figure = ZV_CALLBACK(lookup, start, anm_animation_figure_get_by_index_f)(dance, d);
        char name[60] = "";
        ZV_CALLBACK(lookup, start, fig_figure_name_get)(figure, name);
        fprintf(out, "dancer %s\n", name);
        const int32_t last = ZV_CALLBACK(lookup, start, fig_figure_max_frames_get)(figure);
        for (int32_t frame = 0; frame <= last; ++frame)
            if (floor_key(figure, frame))
                fprintf(out, "%ld %.6g %.6g %.6g\n", (long)frame, value(figure, frame, ZV_CHANNEL_X),
                        value(figure, frame, ZV_CHANNEL_Z), value(figure, frame, ZV_CHANNEL_TURN));
    }
    const int failed = ferror(out);
    if (fclose(out) != 0 || failed) {
        ZV_CALLBACK(lookup, start, em_error_report_with_string)("The floor path could not be written to %s.", path);
        return ZV_ANSWER_FAILED;
    }
    return ZV_ANSWER_DONE;
}

ZV_PLUGIN_EXPORT int32_t main_long(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5,
                                   zv_word a6, zv_word a7, zv_word a8) {
    (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    switch (selector) {
    case ZV_SELECTOR_CALLBACKS: return floor_path_callbacks_take(a1, a2);
    case ZV_SELECTOR_REGISTER: return floor_path_register(ZV_FILTER_KIND_DOCUMENT_EXPORT, (const void*)a1);
    case ZV_SELECTOR_PANEL_INITIALIZE: return 1;  /* no options panel */
    case ZV_SELECTOR_DIMENSIONS_SHOWN: return 0;  /* no picture: no width and height */
    case ZV_SELECTOR_INBETWEENS_HIDDEN: return 1; /* key frames only: no in-betweens */
    case ZV_SELECTOR_FRAME_RANGE_SHOWN: return 0; /* the whole dance */
    case ZV_SELECTOR_OUTPUT: return dance_write((int32_t)a2, (const void*)a3);
    default: return ZV_ANSWER_NOT_HANDLED;
    }
}
