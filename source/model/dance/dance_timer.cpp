/*
 * Keeps a dance's choice of clock in a directory record inside the dance's data, with the clock
 * kinds' parameter records as its fields, and makes timers from it. Reading leaves a missing
 * directory missing and falls back to ticks, while setting a kind or parameters adds it first. A
 * document whose data is not a dance gets no directory.
 */
#include "dance/dance_timer.h"

#include "core/error_manager.h"
#include "dance/dance_animate.h"
#include "documents/document.h"
#include "file/file_manager.h"

namespace {

DT_DATA_HNDL timer_dance_of(int32_t document) {
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(document);
    return dance && dt_data_kind_get_f(dance) == DT_DATA_KIND_DANCE ? dance : nullptr;
}

// The directory's kind field; only a record long enough to hold it is read or written.
int16_t* timer_kind_field(DT_DATA_HNDL directory) {
    if (!directory || hm_handle_size(directory.number()) < DNT_TIMER_DIRECTORY_SIZE) return nullptr;
    return &(*directory.as<DNT_DANCE_TIMER_DIRECTORY_TYPE>())->timer_kind;
}

} // namespace

DT_DATA_HNDL dnt_dance_timer_directory_get_f(int32_t document) {
    return dt_data_field_hndl_get_f(timer_dance_of(document), DNT_DATA_KIND_TIMER_DIRECTORY);
}

DT_DATA_HNDL dnt_dance_timer_directory_add_if_not_found_f(int32_t document) {
    if (DT_DATA_HNDL found = dnt_dance_timer_directory_get_f(document)) return found;
    DT_DATA_HNDL dance = timer_dance_of(document);
    if (!dance) return nullptr;
    // Made cleared: clock kind 0.
    return dt_data_element_add_without_template_f(dance, -1, DNT_DATA_KIND_TIMER_DIRECTORY, DNT_TIMER_DIRECTORY_SIZE, 4,
                                                  DT_ELEMENT_KIND_DATA_HNDL);
}

int16_t dnt_dance_timer_kind_get_f(int32_t document) {
    const int16_t* kind = timer_kind_field(dnt_dance_timer_directory_get_f(document));
    if (!kind) return TIM_KIND_TICKS;
    // A value of 256 or more carries the kind in its high byte: 768 (0x0300) gives 3.
    return *kind >= 256 ? static_cast<int16_t>(*kind >> 8) : *kind;
}

bool dnt_dance_timer_kind_set_e(int32_t document, int16_t kind) {
    if (int16_t* field = timer_kind_field(dnt_dance_timer_directory_add_if_not_found_f(document))) *field = kind;
    return em_error_occurred_f();
}

DT_DATA_HNDL dnt_dance_timer_kind_param_hndl_get_f(int32_t document, int16_t kind) {
    return tim_timer_param_data_hndl_get_f(dnt_dance_timer_directory_get_f(document), kind);
}

// Takes over the parameters: they end up in the directory or are disposed, also on failure, so the
// caller must not dispose them afterwards.
bool dnt_dance_timer_kind_param_hndl_set_e(int32_t document, DT_DATA_HNDL parameters) {
    if (!parameters) return em_error_occurred_f();
    DT_DATA_HNDL directory = dnt_dance_timer_directory_add_if_not_found_f(document);
    if (!directory) {
        dt_data_dispose(parameters);
        return em_error_occurred_f();
    }
    DT_DATA_HNDL held = dt_data_field_hndl_get_f(directory, dt_data_kind_get_f(parameters));
    // Already the directory's own record; going on would dispose it while the directory still
    // holds it.
    if (held == parameters) return em_error_occurred_f();
    if (held) {
        dt_data_copy_e(parameters, held);
        dt_data_dispose(parameters);
    } else if (dt_data_element_hndl_insert_e(directory, parameters, 0)) {
        dt_data_dispose(parameters);
    }
    return em_error_occurred_f();
}

TIM_TIMER_STRUCT* dnt_dance_timer_create_f(int32_t document, bool flag) {
    // Muted sound asks for ticks without reading the stored kind.
    const int16_t kind = da_sound_hooks.get().sound_mute_get() ? TIM_KIND_TICKS : dnt_dance_timer_kind_get_f(document);
    const int16_t errors = em_error_count_get_f();
    FM_FILE_IDENTIFIER_TYPE saved_default;
    fmi_file_identifier_null_set(&saved_default);
    const bool default_known = !fm_default_get_e(&saved_default);
    // Failing to get or set a default file is not an error of this call, so the count returns to
    // its value on entry.
    em_error_count_set(errors);
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    if (dc_document_file_identifier_get_f(document, &file)) {
        // With its name emptied, the document's file identifier serves as the default while the
        // timer is made; the earlier default is put back afterwards.
        fmi_file_identifier_name_set_f(&file, "");
        fm_default_set_e(&file);
        em_error_count_set(errors);
    }
    TIM_TIMER_STRUCT* timer = tim_timer_create_f(dnt_dance_timer_directory_get_f(document), kind, flag);
    if (default_known) {
        fm_default_set_e(&saved_default);
        em_error_count_set(errors);
    }
    // The timer came out as another kind than asked for, so ticks is stored and the next call asks
    // for that directly.
    if (timer && timer->kind != kind) dnt_dance_timer_kind_set_e(document, TIM_KIND_TICKS);
    return timer;
}
