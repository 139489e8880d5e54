/*
 * Record creation and appending are kept together so that one ownership rule holds: a child passed
 * to the append step ends up in the parent or is disposed.
 */
#include "render/render_internal.h"

DT_DATA_HNDL rnd_small_record_create_f(int32_t kind, int32_t size, int32_t element_size, int16_t element_kind) {
    DT_DATA_HNDL record = dt_data_create_without_template_f(kind, size, element_size, element_kind);
    if (record) (*record)->data_header_size = DT_DATA_SMALL_HEADER_SIZE;
    return record;
}

bool rnd_child_append_f(DT_DATA_HNDL parent, DT_DATA_HNDL child) {
    if (!parent || !child) {
        dt_data_dispose(child);
        return false;
    }
    // Judged by the count: an error already pending must not make a stored child look lost.
    const int32_t count = dt_data_element_count_get_f(parent);
    dt_data_element_hndl_insert_e(parent, child, -1);
    if (dt_data_element_count_get_f(parent) == count + 1) return true;
    dt_data_dispose(child);
    return false;
}

DT_DATA_HNDL rnd_small_record_add_f(DT_DATA_HNDL parent, int32_t kind, int32_t size, int32_t element_size,
                                    int16_t element_kind) {
    // Checked before creation, so that no record is made only to be thrown away.
    if (!parent) return nullptr;
    DT_DATA_HNDL record = rnd_small_record_create_f(kind, size, element_size, element_kind);
    // The null answer needs no cleanup here, because rnd_child_append_f has already disposed the
    // record.
    return rnd_child_append_f(parent, record) ? record : nullptr;
}
