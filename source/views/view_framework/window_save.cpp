/*
 * Turns open windows into placement records and records back into windows. Records start in
 * ws_window_save_f, which writes the fixed fields, lets the window add its view state and hands
 * the record to its caller. The caller either inserts it into document data, which then owns it,
 * or disposes of it after one use, as copying and cloning do. Failures travel on the shared error
 * stack, so an error left there by earlier code makes a save fail too; saving a whole document
 * clears the stack at the end.
 */
#include "view_framework/window_save.h"

#include <cstring>

#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "dance/dance_document.h"
#include "documents/document.h"

namespace {

// Placements are kept under kind 29 in documents and under their own kinds in the
// preferences: any record whose fixed part holds the fields will do.
bool fields_present_f(DT_DATA_HNDL record) {
    if (!record) return false;
    const auto* header = reinterpret_cast<const DT_DATA_HEADER_TYPE_STRUCT*>(*record);
    // The size counts the header as well, so a record needs at least 84 + 20 = 104 bytes. A larger
    // one passes, and what follows the fields is not touched here.
    return header->fixed_size >= int32_t(DT_DATA_HEADER_SIZE + sizeof(WS_WINDOW_SAVE_FIELDS));
}

// The document's windows from the front; -1 ends.
int32_t next_window_f(int32_t document, int32_t after) {
    return vw_view_window_find_layer_f(document, -1, after, 1, -1);
}

void document_windows_open(DT_DATA_HNDL array, int32_t document) { ws_document_windows_open_f(array, document); }

} // namespace

void ws_window_save_install() {
    DND_DANCE_DOCUMENT_HOOKS hooks{};
    hooks.windows_save_e = ws_window_save_document_windows_save_e;
    hooks.windows_open = document_windows_open;
    dnd_dance_document_hooks.install(hooks);
}

// A record too short for the fields reads like a null one, as kind 0 with zero rectangles, because
// the output is cleared before the size is tested.
void ws_window_save_fields_get(DT_DATA_HNDL record, WS_WINDOW_SAVE_FIELDS* out) {
    *out = WS_WINDOW_SAVE_FIELDS{};
    if (fields_present_f(record))
        std::memcpy(out, reinterpret_cast<const char*>(*record) + DT_DATA_HEADER_SIZE, sizeof *out);
}

void ws_window_save_fields_set(DT_DATA_HNDL record, const WS_WINDOW_SAVE_FIELDS* in) {
    if (fields_present_f(record)) std::memcpy(reinterpret_cast<char*>(*record) + DT_DATA_HEADER_SIZE, in, sizeof *in);
}

DT_DATA_HNDL ws_window_save_f(int32_t window) {
    DT_DATA_HNDL record = dt_data_create_f(DT_DATA_KIND_WINDOW_SAVE, 0, 0);
    if (!record) return DT_DATA_HNDL();
    WS_WINDOW_SAVE_FIELDS fields{};
    fields.window_kind = vw_view_window_kind_get_f(window);
    vw_view_window_screen_rect_get(window, &fields.window_rect);
    ws_window_save_fields_set(record, &fields);
    vw_view_window_save(window, record);
    // This catches a failure while the window adds its state, and also an error that was on the
    // stack before the call, in which case the finished record is thrown away as well.
    if (em_error_occurred_f()) {
        dt_data_dispose(record);
        return DT_DATA_HNDL();
    }
    return record;
}

int32_t ws_window_open_f(DT_DATA_HNDL record, int32_t document) {
    if (!record) return 0;
    WS_WINDOW_SAVE_FIELDS fields{};
    ws_window_save_fields_get(record, &fields);
    // A kind whose windows only their own code makes (a movie, a dialog) is not remade from a
    // placement: it would come back as a plain window carrying that kind.
    if (fields.window_kind > VW_WINDOW_KIND_LAST_STORED || !vw_view_window_kind_available_f(fields.window_kind))
        return -1;
    // The record stays the caller's: nothing here disposes of it, whether or not a window opens.
    return vw_view_window_open_f(fields.window_kind, document, &fields.window_rect, record);
}

DT_DATA_HNDL ws_document_window_save_get_f(int32_t document, int16_t window_kind) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    return root ? dt_data_element_hndl_find_f(root, DT_DATA_KIND_WINDOW_SAVE, window_kind) : DT_DATA_HNDL();
}

void ws_window_save_to_document(int32_t window, int32_t document) {
    if (em_error_occurred_f()) return;
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    if (!root) return;
    DT_DATA_HNDL record = ws_window_save_f(window);
    if (!record) return;
    WS_WINDOW_SAVE_FIELDS fields{};
    ws_window_save_fields_get(record, &fields);
    // The lookup goes by id, which for these records is the window kind. Deleting the match first
    // keeps one placement per kind under the root.
    if (DT_DATA_HNDL old = ws_document_window_save_get_f(document, fields.window_kind))
        dt_data_element_data_hndl_delete(root, old);
    // The id must be the kind before the record goes in, or the next lookup by kind would miss it.
    dt_data_id_set(record, fields.window_kind);
    // A nonzero result means the root did not take the record, so it is still owned here and has
    // to be disposed of.
    if (dt_data_element_hndl_insert_e(root, record, -1)) dt_data_dispose(record);
}

int32_t ws_window_create_from_document_f(int32_t document, int16_t window_kind) {
    DT_DATA_HNDL record = ws_document_window_save_get_f(document, window_kind);
    return record ? ws_window_open_f(record, document) : -1;
}

void ws_window_save_to_window(int32_t source, int32_t target) {
    DT_DATA_HNDL record = ws_window_save_f(source);
    if (!record) return;
    vw_view_window_restore(target, record);
    dt_data_dispose(record);
}

bool ws_window_clonable_f(int32_t window) {
    const int16_t kind = vw_view_window_kind_get_f(window);
    return kind >= 0 && vw_view_window_kind_available_f(kind);
}

int32_t ws_window_save_clone_f(int32_t window) {
    if (!ws_window_clonable_f(window)) return -1;
    DT_DATA_HNDL record = ws_window_save_f(window);
    if (!record) return -1;
    WS_WINDOW_SAVE_FIELDS fields{};
    ws_window_save_fields_get(record, &fields);
    // Both edges of each axis move by the same amount, so the size is kept: left 100, top 50,
    // right 500, bottom 350 become 110, 70, 510, 370, still 400 by 300.
    fields.window_rect.left += WS_CLONE_OFFSET_RIGHT;
    fields.window_rect.right += WS_CLONE_OFFSET_RIGHT;
    fields.window_rect.top += WS_CLONE_OFFSET_DOWN;
    fields.window_rect.bottom += WS_CLONE_OFFSET_DOWN;
    // Written back so that the record and the rectangle passed beside it agree.
    ws_window_save_fields_set(record, &fields);
    // The registry is called directly because ws_window_open_f refuses kinds above
    // VW_WINDOW_KIND_LAST_STORED, which may be cloned.
    const int32_t clone = vw_view_window_open_f(fields.window_kind, vw_view_window_document_id_get_f(window),
                                                &fields.window_rect, record);
    dt_data_dispose(record);
    return clone;
}

void ws_document_windows_save(DT_DATA_HNDL array, int32_t document) {
    bool drop_marked = dt_data_id_get_f(array) == 0;
    for (int32_t window = next_window_f(document, -2); window >= 0; window = next_window_f(document, window)) {
        DT_DATA_HNDL record = ws_window_save_f(window);
        if (!record) return;
        // Records are created with id 0, so this mark can only have been set while
        // vw_view_window_save filled the record.
        if (drop_marked && dt_data_id_get_f(record) == WS_ARRAY_ID_ALL) {
            dt_data_dispose(record);
            continue;
        }
        // Inserting at 0 reverses the walk: windows A, B, C from the front end up as C, B, A, so A
        // is reopened last.
        if (dt_data_element_hndl_insert_e(array, record, 0)) {
            dt_data_dispose(record);
            return;
        }
    }
}

DT_DATA_HNDL ws_document_windows_array_get_f(int32_t document, int32_t array_id) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    return root ? dt_data_element_hndl_find_f(root, DT_DATA_KIND_WINDOW_SAVE_ARRAY, array_id) : DT_DATA_HNDL();
}

bool ws_window_save_document_windows_save_e(int32_t document, int32_t array_id) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    bool failed = false;
    if (root) {
        DT_DATA_HNDL array = ws_document_windows_array_get_f(document, array_id);
        if (array) {
            if (next_window_f(document, -2) >= 0) {
                // Element 0 is asked for again after each deletion, so the loop ends when the
                // array is empty.
                while (DT_DATA_HNDL old = dt_data_element_hndl_get_f(array, 0))
                    dt_data_element_data_hndl_delete(array, old);
            }
        } else {
            array = dt_data_create_f(DT_DATA_KIND_WINDOW_SAVE_ARRAY, array_id, 0);
            // The new array goes under the root before it is filled. If that fails it is disposed
            // of and set to null, which skips the save below.
            if (array && dt_data_element_hndl_insert_e(root, array, -1)) {
                dt_data_dispose(array);
                array = DT_DATA_HNDL();
            }
        }
        if (array) ws_document_windows_save(array, document);
    }
    // The result has to be read before the reset, which would otherwise hide the failure. With no
    // root nothing is saved, but the stack is still read and cleared.
    failed = em_error_occurred_f();
    em_error_reset();
    return failed;
}

int32_t ws_document_windows_open_f(DT_DATA_HNDL array, int32_t document) {
    int32_t count = array ? dt_data_element_count_get_f(array) : 0;
    for (int32_t i = 0; i < count; ++i) {
        // The returned id is not looked at: a refused kind gives -1 and the loop goes on, so three
        // placements with one refused still return 3. Only an error on the stack ends the loop
        // early.
        ws_window_open_f(dt_data_element_hndl_get_f(array, i), document);
        if (em_error_occurred_f()) return 1;
    }
    return count;
}
