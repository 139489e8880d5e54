/*
 * Lets plug-ins create, open, read, change and save dances by document id. Arguments go through
 * the api_internal checks, which report a refused one, and the work is then passed to the
 * document, dancer or export functions. Figures come back as dancer handles, and both ways of
 * adding one end in anm_separated. Nothing is kept here between calls: the state lives in the
 * document and on the error stack, which some functions read to learn whether a call worked.
 */
#include "api/animation.h"

#include "api/api_internal.h"
#include "api/figure.h"
#include "core/error_manager.h"
#include "dance/animation_file_reader.h"
#include "dance/channels.h"
#include "dance/dance.h"
#include "dance/export_options.h"
#include "documents/document.h"
#include "skeleton/skeleton_file.h"

namespace {

constexpr int16_t ANM_SEARCH_LIMIT = 6; // compare values below this count as alike
constexpr float ANM_SECONDS_PER_MINUTE = 60.0f;
// Keeps the cast to int32_t in anm_animation_frame_rate_set in range: 1.0e9 is below the largest
// int32_t, 2147483647.
constexpr float ANM_FRAMES_PER_MINUTE_MAX = 1.0e9f;

// The figure's orientations moved into per-joint channels when asked.
DT_DATA_HNDL anm_separated(DT_DATA_HNDL figure, unsigned char separate) {
    // A null figure from a failed add passes straight through, so the callers need no test of
    // their own.
    if (figure && separate) chn_channels_orientation_separate_e(figure, figure);
    return figure;
}

} // namespace

int32_t anm_animation_open_f(const FM_FILE_IDENTIFIER_TYPE* file, unsigned char as_animation) {
    if (!api_pointer_check_f(file)) return DC_NO_DOCUMENT;
    if (as_animation) return amf_animation_file_read_f(file, 1, 1);
    return dc_document_open_without_windows_f(file, FM_READ_WRITE);
}

DT_DATA_HNDL anm_animations_skeleton_search_f(DT_DATA_HNDL skeleton, int32_t excluded) {
    if (!api_skeleton_check_f(skeleton)) return nullptr;
    return dsk_documents_skeleton_search_f(skeleton, excluded, ANM_SEARCH_LIMIT);
}

void anm_animation_dispose(int32_t animation) {
    if (api_animation_check_f(animation)) dc_document_dispose(animation);
}

int32_t anm_animation_create_f() {
    // Preset so that a creation that fails without writing an id still answers DC_NO_DOCUMENT.
    int32_t animation = DC_NO_DOCUMENT;
    dc_document_create_e(DC_KIND_DANCE, &animation);
    return animation;
}

DT_DATA_HNDL anm_animation_figure_add_by_name_f(int32_t animation, const char* name, unsigned char separate) {
    if (!api_animation_check_f(animation) || !api_pointer_check_f(name)) return nullptr;
    return anm_separated(dn_dancer_add_by_name_f(animation, name), separate);
}

DT_DATA_HNDL anm_animation_figure_get_by_name_f(int32_t animation, const char* name) {
    if (!api_animation_check_f(animation) || !api_pointer_check_f(name)) return nullptr;
    return dn_dancer_hndl_get_by_name_f(animation, name);
}

DT_DATA_HNDL anm_animation_figure_get_by_index_f(int32_t animation, int32_t index) {
    return api_animation_check_f(animation) ? dn_dancer_hndl_indexed_get_f(animation, index) : nullptr;
}

int32_t anm_animation_figure_count_get_f(int32_t animation) {
    // Answered before the check, which would report this id as an error.
    if (animation == DC_NO_DOCUMENT) return 0;
    return api_animation_check_f(animation) ? dn_dancer_count_get_f(animation) : 0;
}

void anm_animation_altitudes_fix(int32_t animation) {
    if (!api_animation_check_f(animation)) return;
    for (int32_t i = 0; i < dn_dancer_count_get_f(animation); ++i)
        fig_figure_altitude_fix(dn_dancer_hndl_indexed_get_f(animation, i));
}

DT_DATA_HNDL anm_animation_figure_add_f(int32_t animation, DT_DATA_HNDL skeleton, unsigned char separate) {
    if (!api_animation_check_f(animation) || !api_skeleton_check_f(skeleton)) return nullptr;
    dn_dancer_add_e(animation, skeleton);
    // The add returns nothing used here, so the error stack tells whether it worked; without this
    // test an older figure could be handed back as the new one.
    if (em_error_occurred_f()) return nullptr;
    // The new figure is taken to be the last: with three figures after the add, it is index 2.
    return anm_separated(dn_dancer_hndl_indexed_get_f(animation, dn_dancer_count_get_f(animation) - 1), separate);
}

void anm_animation_frame_rate_set(int32_t animation, float frames_per_second) {
    if (!api_animation_check_f(animation)) return;
    const float per_minute = frames_per_second * ANM_SECONDS_PER_MINUTE;
    // At least a frame a minute (NaN fails the test too).
    if (!(per_minute >= 1.0f && per_minute <= ANM_FRAMES_PER_MINUTE_MAX)) {
        em_error_report(API_PARAMETER_ERR, EM_MANAGER_PLATFORM);
        return;
    }
    // For example, 29.97 frames a second make 1798.2 a minute, stored as 1798 and read back as
    // about 29.967.
    dn_dance_frame_rate_set(animation, static_cast<int32_t>(per_minute));
}

float anm_animation_frame_rate_get_f(int32_t animation) {
    if (!api_animation_check_f(animation)) return 0.0f;
    return static_cast<float>(dn_dance_frame_rate_get_f(animation)) / ANM_SECONDS_PER_MINUTE;
}

int32_t anm_animation_number_of_frames_get_f(int32_t animation) {
    return api_animation_check_f(animation) ? dn_dance_number_of_frames_get_f(animation) : 0;
}

int32_t anm_animation_save_as_f(int32_t animation, const FM_FILE_IDENTIFIER_TYPE* file, int32_t format,
                                DT_DATA_HNDL options) {
    if (!api_animation_check_f(animation) || !api_pointer_check_f(file)) return 0;
    if (format == 0 || format == ANM_FORMAT_NATIVE) {
        dc_document_save_as_file_e(animation, file);
        return em_error_occurred_f() ? 0 : 1;
    }
    if (!options) options = ef_export_file_options_directory_get_f(animation);
    EFO_EXPORT_FILE_OPTIONS_HNDL record = efo_export_file_options_hndl_get_f(options);
    if (!record) return 1;
    // Must come before the format is set, so that initialising the record cannot replace the
    // format asked for.
    ef_export_file_options_hndl_initialize(record, animation, -1);
    (*record)->file_format = format;
    // The export takes a pointer it may write through, so it gets a copy and the caller's
    // identifier stays as it was.
    FM_FILE_IDENTIFIER_TYPE target = *file;
    return ef_export_file_f(animation, -1, &target, options);
}
