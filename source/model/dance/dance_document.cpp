/*
 * Connects dance documents to the generic document layer: a function table hands create, open,
 * save, dispose and window requests to the functions here, and dnd_dance_document_initialize must
 * install it first. Open reads the records, checks their structure before anything walks them,
 * rebuilds float key positions from 16-bit copies where needed, then repairs the dancers and
 * settles the stage floor. Save does the reverse, adding version stamps, 16-bit copies and window
 * records before the data is written. Window and alert work passes through a hook table with
 * harmless defaults. The steps share the error manager's state, and a true result from the
 * functions ending in _e means failure.
 */
#include "dance/dance_document.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/ui_types.h"
#include "core/window_registry_hooks.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dance/stage_floor.h"
#include "dance/stance_palette.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array_internal.h"
#include "dt_data/dt_sparse_array.h"
#include "skeleton/skeleton_file.h"

namespace {

constexpr int32_t STRING_SIZE = 256;
// Counts the characters without the terminator, so the formatting calls pass TITLE_MAX + 1 as the
// buffer size, which equals STRING_SIZE.
constexpr int16_t TITLE_MAX = 255;
constexpr int32_t KFD_TYPE_FLOAT = 4;
constexpr int32_t LOCATION_VALUES = 2;
constexpr int32_t HEIGHT_VALUES = 1;
// The 16-bit copies hold hundredths: 1.25 is stored as 125, and the range of a short covers
// -327.68 to 327.67.
constexpr float SHORT_SCALE = 100.0f;
constexpr int16_t UQ_ONE = 16384;
constexpr int16_t NEW_WINDOW_RECT[4] = {30, 80, 300, 500};
constexpr VR_VERSION_TYPE_STRUCT OLDEST_READER = {3, 1, 0, 0};
constexpr const char* SYSTEM_VERSION_TEXT = "Mac";

// Texts of this module.
constexpr int32_t STRING_RECORD_DAMAGED = 16210;

// Open passes these kinds one by one to dn_dance_data_delete_e, so a kind still in use must not be
// listed here.
const int32_t OBSOLETE_DANCER_KINDS[] = {
    fourcc("GDCL"), fourcc("GDCI"), fourcc("GDC1"), fourcc("GDCP"), fourcc("GDCD"), fourcc("GDCT"), fourcc("GDCS"),
    fourcc("GDCV"), fourcc("GDCM"), fourcc("GDCF"), fourcc("KYLF"), fourcc("KYHF"), fourcc("SNAP"), fourcc("SNAp"),
};

// The entry with FN_END_KEY ends the table; new operations go before it.
const FN_TABLE_RECORD_TYPE dc_dance_document_function_table[] = {
    fn_entry(DC_OPERATION_CREATE, &dn_dance_function_create),
    fn_entry(DC_OPERATION_SAVE, &dnd_dance_document_save_e),
    fn_entry(DC_OPERATION_SAVED, &dnd_dance_document_saved),
    fn_entry(DC_OPERATION_SIZE, &dc_data_document_function_size_get_f),
    fn_entry(DC_OPERATION_OPEN, &dn_dance_function_open),
    fn_entry(DC_OPERATION_DISPOSE, &dn_dance_document_function_dispose),
    fn_entry(DC_OPERATION_WINDOW_TITLE, &dn_dance_window_title_get),
    fn_entry(DC_OPERATION_WINDOWS_OPEN, &dn_dance_function_windows_open_f),
    {FN_END_KEY, nullptr},
};

// ---- Hooks ----

bool print_default(int32_t) { return false; }
bool windows_save_default(int32_t, int32_t) { return false; }
void windows_open_default(DT_DATA_HNDL, int32_t) {}
// -1 means no window; dn_dance_function_windows_open_f turns it into a false result.
int32_t window_create_default(int32_t, int16_t, const char*, const int16_t*) { return -1; }
// Going on is the default answer, so without an installed alert neither a version warning nor
// damaged dancers cancel an opening.
bool continue_default(const char*) { return true; }
int32_t animate_default(int32_t) { return -1; }
void preview_default(int32_t, const FM_FILE_IDENTIFIER_TYPE*) {}
void kind_name_default(int16_t, char* out) { out[0] = 0; }
int16_t number_default(int32_t) { return 1; }
// Below 2, so titles carry no window number until a real hook is installed.
int16_t highest_default(int32_t, int16_t) { return 0; }
bool recording_default(int32_t) { return false; }
bool renderer_default(int32_t, char*) { return false; }
DT_DATA_HNDL selection_default(int32_t) { return nullptr; }
int16_t kind_default(int32_t) { return -1; }
int32_t frame_default(int32_t) { return 0; }

// The initialiser is positional: the order must follow the fields of DND_DANCE_DOCUMENT_HOOKS, and
// a new hook needs its default at the same place.
constexpr DND_DANCE_DOCUMENT_HOOKS DEFAULT_HOOKS = {
    print_default,     windows_save_default, windows_open_default, window_create_default, continue_default,
    animate_default,   preview_default,      kind_name_default,    number_default,        highest_default,
    recording_default, renderer_default,     selection_default,    kind_default,          frame_default,
};

// ---- Skeleton-file services of the dance model ----

DT_DATA_HNDL dancer_skeleton(DT_DATA_HNDL dancer) { return ky_key_frame_skeleton_get_f(dancer); }
DT_DATA_HNDL dancer_colours(DT_DATA_HNDL dancer) { return dt_data_field_hndl_get_f(dancer, DR_DATA_KIND_JOINT_COLORS); }
// The caller's buffer must have room for STRING_SIZE bytes, the bound given to the copy.
void dancer_name(DT_DATA_HNDL dancer, char* out) {
    char name[DR_DANCER_NAME_SIZE] = {};
    dr_dancer_name_get(dancer, name);
    st_str_copy_f(out, name, STRING_SIZE);
}
constexpr SDC_DANCE_SERVICES_TYPE SKELETON_FILE_SERVICES = {
    dancer_skeleton,
    dancer_colours,
    dr_dancer_joints_attributes_hndl_get_f,
    dn_dancer_count_get_f,
    dn_dancer_hndl_indexed_get_f,
    dancer_name,
};

// ---- Dancers of a dance or stance palette ----

// The kind-18 array of the document's root (a dance's dancers, a palette's stances).
DT_DATA_HNDL dancer_array(int32_t document) {
    return dt_data_field_hndl_get_f(dc_document_data_hndl_get_f(document), DT_DATA_KIND_DANCERS_ARRAY);
}

// The callback returns true to stop the walk, and the walk then returns true as well. Otherwise
// the result is the error state, so an error that was already pending gives true even though all
// dancers were visited. Callers that only gather something return false from the callback and
// ignore the result.
template <class F>
bool for_each_dancer_e(int32_t document, F&& f) {
    // An array whose elements are not data handles is not walked at all; the result is then just
    // the error state.
    DT_DATA_HNDL array = dancer_array(document);
    if (dt_data_element_kind_get_f(array) != DT_ELEMENT_KIND_DATA_HNDL) return em_error_occurred_f();
    for (int32_t i = 0; i < dt_data_element_count_get_f(array); ++i) {
        DT_DATA_HNDL dancer = dt_data_element_hndl_get_f(array, i);
        // An edit's memory-only undo directory among the dancers is none of them.
        if (dancer && !dt_data_memory_only_get_f(dancer) && f(dancer)) return true;
    }
    return em_error_occurred_f();
}

// No dancer (or stance) holds a figure of its own.
bool version_1_check(int32_t document) {
    // Stays true when there are no dancers to visit. Save relies on this answer to choose the file
    // kind.
    bool plain = true;
    for_each_dancer_e(document, [&](DT_DATA_HNDL dancer) {
        if (dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON)) plain = false;
        return false;
    });
    return plain;
}

// ---- Older-format copies ----

struct copy_layout {
    // The float record is the one the program works with; the short record is its copy, filled at
    // save and merged back at open when it is the newer of the two.
    int32_t float_kind;
    int32_t short_kind;
    int32_t values; // 2 locations (x, z), 1 heights (y)
};
constexpr copy_layout LOCATIONS = {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_SHORT_LOCATIONS, LOCATION_VALUES};
constexpr copy_layout HEIGHTS = {DT_DATA_KIND_KEY_HEIGHTS, DT_DATA_KIND_KEY_SHORT_HEIGHTS, HEIGHT_VALUES};

// An element is the key header followed directly by its values: a location carries 8 bytes of
// floats against 4 bytes of shorts, a height 4 against 2.
int32_t float_element_size(const copy_layout& l) { return KY_ELEMENT_HEADER_SIZE + l.values * 4; }
int32_t short_element_size(const copy_layout& l) { return KY_ELEMENT_HEADER_SIZE + l.values * 2; }

// The float record's fields: the 'KFDH' information and the saved stamp.
KY_KEY_LOCATIONS_TYPE* float_fields(DT_DATA_HNDL record) { return *record.as<KY_KEY_LOCATIONS_TYPE>(); }

// Reports a record of the kind as damaged: small kinds by number, the others as four characters.
void record_damaged(int32_t kind) {
    // Room for four characters and the terminator; the longest number printed here, 255, needs
    // less.
    char text[5];
    const auto k = static_cast<uint32_t>(kind);
    if (kind > 0 && kind < 256)
        st_nprintf_f(text, sizeof text, "%ld", kind);
    else
        st_nprintf_f(text, sizeof text, "%c%c%c%c", static_cast<char>(k >> 24), static_cast<char>(k >> 16),
                     static_cast<char>(k >> 8), static_cast<char>(k));
    em_error_report_with_string_resource(STRING_RECORD_DAMAGED, text);
}

// Whether a record read from a file has the layout the conversion relies on; reports when not.
bool layout_valid(DT_DATA_HNDL record, int32_t fixed_size, int32_t element_size) {
    const DT_DATA_HEADER_TYPE_STRUCT* h = *record;
    // A larger fixed part passes, since the elements are found through the record's own header.
    // The element size must match exactly, because the conversions step through the values by byte
    // offset and would otherwise read or write past an element.
    if (h->fixed_size >= fixed_size && h->element_size == element_size &&
        h->element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE)
        return true;
    record_damaged(h->kind);
    return false;
}

// The records every later step walks into: the dance, its dancer array and each dancer are
// directories (each dancer of the dancer kind), and no dancer's own figure, nor the stage
// floor's figure, links a joint under two parents or has geoms outside their points. Reports
// the first that is not; the error state.
bool dance_structure_check_e(int32_t document) {
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(document);
    if (!dt_data_directory_validate_f(dance, nullptr)) {
        record_damaged(DT_DATA_KIND_DANCE);
        return true;
    }
    DT_DATA_HNDL array = dancer_array(document);
    if (!array) return em_error_occurred_f();
    if (!dt_data_directory_validate_f(array, nullptr)) {
        record_damaged(DT_DATA_KIND_DANCERS_ARRAY);
        return true;
    }
    auto figure_sound = [](DT_DATA_HNDL dancer) {
        // The directory is validated first, because reading the kind and then looking up the
        // skeleton field count on a sound one.
        if (!dt_data_directory_validate_f(dancer, nullptr) || dt_data_kind_get_f(dancer) != DT_DATA_KIND_DANCER) {
            record_damaged(DT_DATA_KIND_DANCER);
            return false;
        }
        SK_SKELETON_HNDL skeleton = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON);
        if (!sk_skeleton_tree_check_f(skeleton) || !sk_skeleton_parts_check_f(skeleton)) {
            record_damaged(DT_DATA_KIND_SKELETON);
            return false;
        }
        return true;
    };
    // Goes by index rather than through for_each_dancer_e, so that no element is passed over, a
    // memory-only one included.
    for (int32_t i = 0; i < dt_data_element_count_get_f(array); ++i)
        if (!figure_sound(dt_data_element_hndl_get_f(array, i))) return true;
    DT_DATA_HNDL floor = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_STAGE_FLOOR);
    // A floor with other elements is let through here; stage_floor_settle judges those later in
    // the opening.
    if (floor && dt_data_element_kind_get_f(floor) == DT_ELEMENT_KIND_DATA_HNDL) {
        if (!dt_data_directory_validate_f(floor, nullptr)) {
            record_damaged(DT_DATA_KIND_STAGE_FLOOR);
            return true;
        }
        DT_DATA_HNDL figure = dt_data_element_hndl_find_f(floor, DT_DATA_KIND_DANCER, SF_FLOOR_FIGURE_ID);
        if (figure && !figure_sound(figure)) return true;
    }
    return em_error_occurred_f();
}

// value x 100 truncated toward zero, kept in 16 bits.
int16_t to_short(float value) {
    // 1.239 becomes 123 and -1.239 becomes -123. A value beyond the range of a short wraps instead
    // of stopping at the limit: 400.0 gives 40000, which is kept as -25536.
    const double scaled = std::trunc(static_cast<double>(value) * SHORT_SCALE);
    // A NaN or an infinity has no integer value, and converting one would be undefined, so it is
    // stored as 0.
    if (!std::isfinite(scaled)) return 0;
    // Bounded to 32 bits first, because converting a larger double to int32_t is undefined. The
    // low 16 bits are taken afterwards: 30000000.0 scales to 3000000000, is held to 2147483647 and
    // ends as -1.
    const double bounded = std::fmax(std::fmin(scaled, 2147483647.0), -2147483648.0);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(bounded))));
}

// Fills the 16-bit copy of one record and leaves the float values as they are. A dancer without
// the float record gets no copy, which is no error in itself.
bool to_short_e(DT_DATA_HNDL dancer, const copy_layout& l) {
    DT_DATA_HNDL source = dt_data_field_hndl_get_f(dancer, l.float_kind);
    if (!source) return em_error_occurred_f();
    // Checked before the header information and the saved stamp are written into the fixed part
    // below.
    if (!layout_valid(source, KFD_FIXED_SIZE + 4, float_element_size(l))) return true;
    KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE& info = float_fields(source)->header_info;
    info = {static_cast<int32_t>(sizeof(KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE)), KFD_SIGNATURE, 1, KFD_TYPE_FLOAT,
            l.values};
    // A copy left from an earlier opening is used again, which is why its layout is checked too
    // before its elements are overwritten.
    DT_DATA_HNDL copy = dt_data_element_add_if_not_found_f(dancer, l.short_kind);
    if (!copy) return true;
    if (!layout_valid(copy, DT_DATA_HEADER_SIZE, short_element_size(l))) return true;
    const int32_t count = dt_data_element_count_get_f(source);
    // If the copy cannot be brought to the source's count it is deleted, so that no copy with a
    // wrong number of keys stays with the dancer.
    if (dt_data_element_count_set_e(copy, count)) {
        dt_data_element_data_hndl_delete(dancer, copy);
        return true;
    }
    // Fetched again instead of kept from above, as adding and resizing elements can move the block
    // behind a handle.
    KY_KEY_LOCATIONS_TYPE* f = float_fields(source);
    // Marks the floats as in step with the copy. to_float_e compares this stamp with both records
    // to learn whether either has changed since the save.
    f->saved_change_stamp = f->data_header.last_action_stamp;
    // The copy's stamp may be lowered to the float record's but is never raised. A higher one
    // would make the next opening take the copy for the newer record and rebuild the floats from
    // rounded values.
    if (f->data_header.last_action_stamp < (*copy)->last_action_stamp) {
        (*copy)->last_action_stamp = f->data_header.last_action_stamp;
        dt_ordered::order_forget(copy);
    }
    for (int32_t i = 0; i < count; ++i) {
        const char* from = dt_data_element_index_ptr_get_f(source, i);
        char* to = dt_data_element_index_ptr_get_f(copy, i);
        // The key header goes over unchanged; the size of the values after it is the sole
        // difference between the two element forms.
        std::memcpy(to, from, KY_ELEMENT_HEADER_SIZE);
        for (int32_t v = 0; v < l.values; ++v) {
            float value;
            std::memcpy(&value, from + KY_ELEMENT_HEADER_SIZE + v * 4, sizeof value);
            const int16_t s = to_short(value);
            std::memcpy(to + KY_ELEMENT_HEADER_SIZE + v * 2, &s, sizeof s);
        }
    }
    return em_error_occurred_f();
}

// Brings the float record up to date from the 16-bit copy, then drops the copy. When the floats
// are already current both records stay as they are, and the next save fills the same copy again.
bool to_float_e(DT_DATA_HNDL dancer, const copy_layout& l) {
    DT_DATA_HNDL target = dt_data_field_hndl_get_f(dancer, l.float_kind);
    DT_DATA_HNDL copy = dt_data_field_hndl_get_f(dancer, l.short_kind);
    if (target && !layout_valid(target, KFD_FIXED_SIZE + 4, float_element_size(l))) return true;
    if (copy && !layout_valid(copy, DT_DATA_HEADER_SIZE, short_element_size(l))) return true;
    if (target) {
        const KY_KEY_LOCATIONS_TYPE* f = float_fields(target);
        const dt_stamp_type saved = f->saved_change_stamp;
        // With a saved stamp of 40, floats last changed at 40 and a copy at 40 or less, the floats
        // are kept with their full precision. A copy at 45 was changed after the save, so the
        // floats are rebuilt from it. Floats whose own stamp differs from the saved one are
        // rebuilt as well, if there is a copy.
        if (saved == f->data_header.last_action_stamp && (!copy || (*copy)->last_action_stamp <= saved))
            return em_error_occurred_f();
    }
    // Adds the record even where there is no copy to fill it from, so later code finds a float
    // record, possibly without keys.
    target = dt_data_element_add_if_not_found_f(dancer, l.float_kind);
    if (!target || !copy) return em_error_occurred_f();
    const int32_t count = dt_data_element_count_get_f(copy);
    if (dt_data_element_count_set_e(target, count)) return true;
    for (int32_t i = 0; i < count; ++i) {
        const char* from = dt_data_element_index_ptr_get_f(copy, i);
        char* to = dt_data_element_index_ptr_get_f(target, i);
        std::memcpy(to, from, KY_ELEMENT_HEADER_SIZE);
        for (int32_t v = 0; v < l.values; ++v) {
            int16_t s;
            std::memcpy(&s, from + KY_ELEMENT_HEADER_SIZE + v * 2, sizeof s);
            // Brings back hundredths at best: 1.239 was stored as 123 and returns as 1.23.
            const float value = static_cast<float>(s) / SHORT_SCALE;
            std::memcpy(to + KY_ELEMENT_HEADER_SIZE + v * 4, &value, sizeof value);
        }
    }
    (*target)->last_action_stamp = (*copy)->last_action_stamp;
    dt_ordered::order_forget(target);
    // Deleted last, after its keys and its stamp have been taken over. The next save makes a new
    // copy.
    dt_data_element_data_hndl_delete(dancer, copy);
    return em_error_occurred_f();
}

// ---- Versions ----

void versions_write(DT_DATA_HNDL root, int32_t id, int32_t text_id) {
    VR_VERSION_TYPE_STRUCT own{};
    vr_version_get_f(&own);
    char text[STRING_SIZE] = {};
    st_string_get_f(text, text_id);
    dtvr_data_version_add_f(root, id, &own, text);
}

// ---- Stage floor ----

// Whether every field of the floor before its units is zero: a floor never set (earlier builds
// saved a new dance's floor so), not a floor set to nothing.
bool stage_floor_never_set(DT_DATA_HNDL floor) {
    const char* p = *floor.as<char>();
    // The units are left out of the test because dnd_stage_floor_upgrade_e sets them to 1.0 when
    // it grows a record; otherwise a floor that was just grown could never count as unset.
    return std::all_of(p + offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, stage_width),
                       p + offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, units), [](char c) { return c == 0; });
}

// The floor as read: grown to the present size; a floor never set takes a new dance's floor
// fields (its elements stay); a floor whose cells are out of range, or whose elements are
// anything but the handles of its figure, is damaged.
void stage_floor_settle(DT_DATA_HNDL floor) {
    // The upgrade must come first: the fields read below may lie beyond the fixed part of a
    // shorter record. When it fails it has already reported the error.
    if (!floor || dnd_stage_floor_upgrade_e(floor)) return;
    if (stage_floor_never_set(floor)) {
        SF_STAGE_FLOOR_HNDL fresh = sf_stage_floor_create_f();
        if (!fresh) return;
        // Copying starts at the first floor field and ends with the fixed part, so the record
        // keeps its own header, with its size and element count, and the elements behind.
        constexpr size_t from = offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, stage_width);
        // Both blocks are live; testing them keeps an optimised build from copying past a null one.
        char* to = *floor.as<char>();
        const char* made = *fresh.as<char>();
        if (to && made) std::memcpy(to + from, made + from, SF_STAGE_FLOOR_SIZE - from);
        dt_data_dispose(fresh);
    }
    const DT_DATA_HEADER_TYPE_STRUCT& h = **floor;
    // The element kind and size matter only when there are elements; an empty floor passes with
    // either.
    const bool figure_slots =
        h.element_count == 0 || (h.element_kind == DT_ELEMENT_KIND_DATA_HNDL && h.element_size == 4);
    if (!figure_slots || !sf_stage_floor_cells_valid_f(floor)) record_damaged(DT_DATA_KIND_STAGE_FLOOR);
}

// ---- Windows ----

int32_t first_window(int32_t document, int16_t kind) {
    // Returns -1 when there is no such window, which the callers test for.
    return vwh_window_registry_hooks.get().find_layer_f(document, kind, -2, 1, -1);
}

} // namespace

// Constant initialisation puts the defaults in place before any dynamic initialiser runs, so the
// hooks can be called at any time.
constinit hk_hook_table<DND_DANCE_DOCUMENT_HOOKS> dnd_dance_document_hooks{DEFAULT_HOOKS};

// Has to run before the first dance document is created or opened, since the document layer finds
// the functions of this module through the installed table.
void dnd_dance_document_initialize() {
    dc_function_table_install(DC_KIND_DANCE, dc_dance_document_function_table);
    sn_stance_palette_document_kind_install();
    sdc_dance_services.install(SKELETON_FILE_SERVICES);
}

// ---- Operations ----

void dn_dance_function_create(int32_t document) {
    DT_DATA_HNDL dance = dn_dance_create_f(document);
    if (!dance) return;
    // The root must be in the document before the hook runs, because the hook is given nothing but
    // the document.
    dc_document_data_hndl_set(document, dance);
    // The error count is put back after the hook, so a failure to prepare the print data does not
    // make creating the dance fail.
    const int16_t depth = em_error_count_get_f();
    dnd_dance_document_hooks.get().print_data_initialize_e(document);
    em_error_count_set(depth);
    versions_write(dance, DND_VERSION_ID_CREATED, DND_STRING_VERSION_CREATED);
}

// Returns true as soon as a stage fails. The order matters: the later stages walk dancers, keys
// and floor on the strength of the checks before them.
bool dn_dance_function_open(int32_t document, int32_t) {
    if (dc_document_data_read_e(document)) return true;
    if (dt_data_kind_get_f(dc_document_data_hndl_get_f(document)) != DT_DATA_KIND_DANCE) {
        em_error_report_with_string_resource(STRING_RECORD_DAMAGED, "2");
        return true;
    }
    if (dance_structure_check_e(document)) return true;
    // A dance sent from another machine names its figures' folders there: a figure file that
    // travelled with it lies beside it.
    FM_FILE_IDENTIFIER_TYPE own{};
    if (dc_document_file_identifier_get_f(document, &own))
        for_each_dancer_e(document, [&](DT_DATA_HNDL dancer) {
            ky_keyframe_skeleton_file_beside_find(dancer, &own);
            return false;
        });
    // The calls from here to the end of the loop are not tested one by one; the error state
    // checked after them covers them together.
    dn_dance_data_add_e(document, DT_DATA_KIND_DANCER_NOTES);
    dn_dance_data_add_e(document, DT_DATA_KIND_JOINT_COLOR);
    for (int32_t kind : OBSOLETE_DANCER_KINDS) dn_dance_data_delete_e(document, kind);
    if (em_error_occurred_f()) return true;
    // Worked out once before the walk, so that all dancers commit their deletions with the same
    // stamp: a next stamp of 12 gives 13.
    const dt_stamp_type commit = dc_document_command_stamp_next_get_f(document) + 1;
    for_each_dancer_e(document, [&](DT_DATA_HNDL dancer) {
        ky_key_frame_deletion_commit(dancer, commit);
        return false;
    });
    // Comes before the repairs, so that they also cover the float records just built from 16-bit
    // copies.
    if (dcv_dance_locations_and_altitude_to_float(document)) return true;
    // A stored tempo of zero is replaced by 1; any other value is kept.
    if (dn_dance_tempo_get_f(document) == 0.0f) dn_dance_tempo_set(document, 1.0f);
    // No dance is longer than the frames a key can lie at.
    const int32_t frames = dn_dance_number_of_frames_get_f(document);
    // A negative length becomes 0, and one above SDT_ID_LIMIT becomes the limit itself.
    if (frames < 0 || frames > SDT_ID_LIMIT) dn_dance_number_of_frames_set(document, frames < 0 ? 0 : SDT_ID_LIMIT);
    // False asks for repair rather than a mere check. What was found wrong does not stop the
    // opening, so the result is not used.
    dnd_dance_document_fix_f(document, false);
    dnd_dance_quaternions_fix_f(document);
    if (em_error_occurred_f()) return true;
    // Reports a damaged floor through the error state, which is why the opening ends by returning
    // that state.
    stage_floor_settle(dn_dance_stage_floor_get_f(document));
    return em_error_occurred_f();
}

// Prepares everything that belongs in the file inside the document's data first, because
// dc_data_document_function_save_e then writes that data. Without a root nothing is written and
// the result is just the error state.
bool dnd_dance_document_save_e(int32_t document, int32_t file_reference) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    if (!root) return em_error_occurred_f();
    versions_write(root, DND_VERSION_ID_SAVED, DND_STRING_VERSION_SAVED);
    // This program reads what it writes: a file it saved never asks for a newer one.
    VR_VERSION_TYPE_STRUCT oldest = OLDEST_READER, own{};
    vr_version_get_f(&own);
    // If the running version is 3.0, it sorts before 3.1 and is written as the oldest reader in
    // its place; from 3.1 on, the constant stands.
    if (vr_version_compare_f(&own, VR_LESS, &oldest)) oldest = own;
    char text[STRING_SIZE] = {};
    st_string_get_f(text, DND_STRING_VERSION_OLDEST_READER);
    dtvr_data_version_add_f(root, DND_VERSION_ID_OLDEST_READER, &oldest, text);
    VR_VERSION_TYPE_STRUCT system{};
    vr_version_os_get_f(&system);
    // The build is cleared, so the system is recorded by its version numbers alone.
    system.build = 0;
    dtvr_data_version_add_f(root, DND_VERSION_ID_SYSTEM, &system, SYSTEM_VERSION_TEXT);
    if (em_error_occurred_f()) return true;
    // The copies must exist before the data is written, and their stamps are settled against the
    // float records at this point.
    if (dcv_dance_locations_and_altitude_to_short(document)) return true;
    // The windows are saved under two ids, 0 and the one for all windows; dnd_saved_windows_open
    // looks for the second and falls back to the first. Failures show up in the error state tested
    // below.
    dnd_dance_document_hooks.get().windows_save_e(document, 0);
    dnd_dance_document_hooks.get().windows_save_e(document, DND_WINDOW_SAVE_ID_ALL);
    if (em_error_occurred_f() || dc_data_document_function_save_e(document, file_reference)) return true;

    const int16_t kind = dc_document_kind_get_f(document);
    int16_t file_kind = dc_document_kind_file_kind_get_f(kind);
    // A single dancer or stance with a figure of its own is enough to keep the present file kind.
    // With none, the version 1 kind is used, the dance's or, for any other document kind, the
    // stance's.
    if (version_1_check(document))
        file_kind = kind == DC_KIND_DANCE ? DND_FILE_KIND_DANCE_VERSION_1 : DND_FILE_KIND_STANCE_VERSION_1;
    // The kind goes into the document only, not onto the file it holds open: the save that
    // called us gives the file it is writing the document's kind.
    DC_DOCUMENT_HNDL block = dc_document_hndl_get_f(document);
    if (!block) return em_error_occurred_f();
    (*block)->file_identifier.file_kind = file_kind;
    return em_error_occurred_f();
}

void dnd_dance_document_saved(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file) {
    // A dance takes its preview from the animate window, other documents from their first stance
    // palette window. With neither open the file gets no preview, which is no error.
    const int32_t preview = dc_document_kind_get_f(document) == DC_KIND_DANCE
                                ? dnd_dance_document_hooks.get().animate_window_find_f(document)
                                : first_window(document, VW_WINDOW_KIND_STANCE_PALETTE);
    if (preview != -1) dnd_dance_document_hooks.get().file_preview_add(preview, file);
}

void dn_dance_document_function_dispose(int32_t document) {
    if (DT_DATA_HNDL undo = dc_document_undo_data_get_f(document)) {
        // The undo data is detached before it is disposed of, so the generic dispose below does
        // not meet a handle that is already gone.
        dc_document_undo_data_set(document, nullptr);
        dt_data_dispose(undo);
    }
    dc_data_document_function_dispose(document);
    // Runs last, when this document's dancers are gone and no longer hold on to their skeleton
    // documents.
    sdc_skeleton_documents_unused_purge();
}

void dn_dance_window_title_get(int32_t document, int32_t window, int16_t window_kind, const char* document_name,
                               char* out) {
    char kind_name[STRING_SIZE] = {};
    char title[STRING_SIZE] = {};
    dnd_dance_document_hooks.get().window_kind_name_get(window_kind, kind_name);
    switch (window_kind) {
    case VW_WINDOW_KIND_FIGURE_EDITOR: {
        char name[DR_DANCER_NAME_SIZE] = {};
        DT_DATA_HNDL selection = dnd_dance_document_hooks.get().window_selection_get_f(window);
        const int32_t id = dn_dance_selection_dancer_id_get_f(selection, 0);
        // Without a selected dancer the name stays empty and the title keeps its two colons, as in
        // "Swan::" followed by the kind name.
        if (id != -1) dr_dancer_name_get(dn_dancer_hndl_get_f(document, id), name);
        st_nprintf_f(title, TITLE_MAX + 1, "%s:%s:%s", document_name, name, kind_name);
        break;
    }
    case VW_WINDOW_KIND_CAMERA:
    case VW_WINDOW_KIND_STAGE:
    case VW_WINDOW_KIND_TIMELINE:
    case VW_WINDOW_KIND_PRINT_PREVIEW: {
        // A camera window shows the renderer's name in place of its kind name when the hook
        // supplies one.
        if (window_kind == VW_WINDOW_KIND_CAMERA) {
            char renderer[STRING_SIZE] = {};
            if (dnd_dance_document_hooks.get().renderer_name_get_f(document, renderer))
                st_str_copy_f(kind_name, renderer, STRING_SIZE);
        }
        char format[STRING_SIZE] = "%s:%s";
        // The text replaces the format string itself, so it must take exactly two strings, the
        // document name and then the kind name.
        if (dnd_dance_document_hooks.get().window_recording_f(window))
            st_string_get_f(format, DND_STRING_RECORDING_TITLE);
        st_nprintf_f(title, TITLE_MAX + 1, format, document_name, kind_name);
        break;
    }
    default:
        // A kind declared past the stored ones names itself by its kind name, as the stage does.
        if (window_kind > VW_WINDOW_KIND_LAST_STORED && kind_name[0])
            st_nprintf_f(title, TITLE_MAX + 1, "%s:%s", document_name, kind_name);
        else
            st_nprintf_f(title, TITLE_MAX + 1, "%s", document_name);
        break;
    }
    // Numbers appear once the highest window number of the kind reaches 2: "Swan:Stage" then
    // becomes "Swan:Stage:1" beside "Swan:Stage:2". Figure editors are told apart by their dancer
    // instead.
    if (window_kind != VW_WINDOW_KIND_FIGURE_EDITOR &&
        dnd_dance_document_hooks.get().window_number_highest_get_f(document, window_kind) >= 2) {
        // Needs a buffer of its own, because the title is an input of the same formatting call.
        char numbered[STRING_SIZE];
        st_nprintf_f(numbered, TITLE_MAX + 1, "%s:%hd", title,
                     dnd_dance_document_hooks.get().window_number_get_f(window));
        st_str_copy_f(title, numbered, STRING_SIZE);
    }
    // The caller's buffer must hold TITLE_MAX + 1 bytes.
    st_str_copy_f(out, title, TITLE_MAX + 1);
}

void dnd_saved_windows_open(int32_t document, DT_DATA_HNDL root) {
    DT_DATA_HNDL saved = dt_data_element_hndl_find_f(root, DT_DATA_KIND_WINDOW_SAVE_ARRAY, DND_WINDOW_SAVE_ID_ALL);
    if (!saved) saved = dt_data_element_hndl_find_f(root, DT_DATA_KIND_WINDOW_SAVE_ARRAY, 0);
    if (!saved) return;
    // Errors from reopening saved windows are dropped; the caller looks whether the document has a
    // window and creates one if not.
    const int16_t depth = em_error_count_get_f();
    dnd_dance_document_hooks.get().windows_open(saved, document);
    em_error_count_set(depth);
}

namespace {

// Tells of the dance's damaged dancers in one alert: one dancer's own message, or several named
// in a list. Whether the user goes on (also when none is damaged).
bool damaged_dancers_tell_f(int32_t document) {
    constexpr size_t kAlertLength = 255;
    char message[EM_MESSAGE_LENGTH + 1] = {};
    std::vector<std::string> items;
    for_each_dancer_e(document, [&](DT_DATA_HNDL dancer) {
        // The count is remembered for each dancer so that damage found here ends up in the alert
        // and not as a pending error that would fail the opening.
        const int16_t depth = em_error_count_get_f();
        bool stand_in = false;
        int32_t joints = 0;
        if (!ky_key_frame_skeleton_check_e(dancer, &stand_in, &joints)) return false;
        // The message must be read before the count is put back. Each damaged dancer overwrites
        // the last one's text, which does no harm, as the text is used only when there is exactly
        // one.
        em_error_message_get(message, sizeof message);
        em_error_count_set(depth);
        char format[256], name[DR_DANCER_NAME_SIZE] = {}, grouped[16], item[512];
        dr_dancer_name_get(dancer, name);
        // The format, from the resource or the fallback, takes two strings: the name and then the
        // joint count, already grouped as text.
        if (!st_string_get_f(format, stand_in ? DN_STRING_DAMAGED_EACH_STAND_IN : DN_STRING_DAMAGED_EACH_NO_FIGURE))
            st_str_copy_f(format, "\xD2%s\xD3 (%s joints)", sizeof format);
        items.push_back(
            st_nprintf_f(item, sizeof item, format, name, st_number_grouped_f(grouped, sizeof grouped, joints)));
        return false;
    });
    if (items.empty()) return true;
    char text[kAlertLength + 1] = {};
    if (items.size() == 1) {
        st_str_copy_f(text, message, sizeof text);
    } else {
        char format[256], listed[kAlertLength + 1];
        if (!st_string_get_f(format, DN_STRING_DAMAGED_SEVERAL))
            st_str_copy_f(format, "%ld dancers are damaged: %s.", sizeof format);
        // The room the list has is what the text leaves without it.
        st_nprintf_f(text, sizeof text, format, int32_t(items.size()), "");
        // The first formatting, with an empty list, measures the fixed text. For three dancers the
        // fallback gives "3 dancers are damaged: .", 24 characters, which leaves 231 of the 255
        // for the joined names.
        st_str_copy_f(listed, st_list_join_f(items, kAlertLength - std::strlen(text)).c_str(), sizeof listed);
        st_nprintf_f(text, sizeof text, format, int32_t(items.size()), listed);
    }
    return dnd_dance_document_hooks.get().continue_alert_f(text);
}

} // namespace

bool dn_dance_function_windows_open_f(int32_t document) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    if (!root) return false;
    char warning[STRING_SIZE] = {};
    if (dtvr_data_version_warning_get_f(root, warning) && !dnd_dance_document_hooks.get().continue_alert_f(warning)) {
        // Reported as a cancellation, so the caller can tell the user's refusal from a plain false
        // result.
        em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
        return false;
    }
    // Damaged dancers are told of here, where the user sees it, before the rest of the dance opens.
    if (!damaged_dancers_tell_f(document)) {
        em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
        return false;
    }
    dnd_saved_windows_open(document, root);
    // Saved windows may be absent or may have failed to open, so the document is asked whether it
    // has a window of any kind before a new one is made.
    if (first_window(document, -1) != -1) return true;
    char name[STRING_SIZE] = {};
    dc_document_name_get(document, name);
    const int32_t front = first_window(-1, -1);
    // The new window follows the one in front: a timeline there gives a timeline, anything else,
    // or no window at all, gives the stage.
    const int16_t kind =
        front != -1 && dnd_dance_document_hooks.get().window_kind_get_f(front) == VW_WINDOW_KIND_TIMELINE
            ? VW_WINDOW_KIND_TIMELINE
            : VW_WINDOW_KIND_STAGE;
    return dnd_dance_document_hooks.get().window_create_f(document, kind, name, NEW_WINDOW_RECT) != -1;
}

// ---- Repairs ----

bool dnd_dance_document_fix_f(int32_t document, bool check_only) {
    // Turns false if any record of any dancer fails, but the walk goes on, so one bad record does
    // not keep the others from being repaired.
    bool sound = true;
    for_each_dancer_e(document, [&](DT_DATA_HNDL dancer) {
        for (int32_t i = 0; i < dt_data_element_count_get_f(dancer); ++i)
            if (!sdt_sparse_data_wacko_elements_delete_f(dt_data_element_hndl_get_f(dancer, i), check_only ? 1 : 0))
                sound = false;
        return false;
    });
    return sound;
}

int32_t dnd_dance_quaternions_fix_f(int32_t document) {
    // Counts the dancers visited, not the keys changed, so a dance with three sound dancers also
    // returns 3.
    int32_t dancers = 0;
    for_each_dancer_e(document, [&](DT_DATA_HNDL dancer) {
        ++dancers;
        DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t size = dt_data_element_size_get_f(body);
        if (!body || size < KY_ELEMENT_HEADER_SIZE) return false;
        // The joint count follows from the element size at 8 bytes a quaternion: 40 bytes after
        // the key header mean 5 joints.
        const int32_t joints = (size - KY_ELEMENT_HEADER_SIZE) / static_cast<int32_t>(sizeof(int16_t[4]));
        for (int32_t i = 0; i < dt_data_element_count_get_f(body); ++i) {
            char* key = dt_data_element_index_ptr_get_f(body, i) + KY_ELEMENT_HEADER_SIZE;
            for (int32_t j = 0; j < joints; ++j) {
                int16_t q[4];
                std::memcpy(q, key + j * sizeof q, sizeof q);
                // Four zeros have no length and cannot describe a rotation. Setting the first
                // component to UQ_ONE makes a unit quaternion that leaves the joint unturned;
                // quaternions with any nonzero component are not touched.
                if (q[0] != 0 || q[1] != 0 || q[2] != 0 || q[3] != 0) continue;
                q[0] = UQ_ONE;
                std::memcpy(key + j * sizeof q, q, sizeof q);
            }
        }
        return false;
    });
    return dancers;
}

// Grows a floor record with a shorter fixed part to the present size and keeps its elements. With
// made-up sizes: a fixed part of 80 in a record of 120, grown to 100, moves the 40 element bytes
// from offset 80 to 100, clears bytes 80 to 99 and leaves a size of 140.
bool dnd_stage_floor_upgrade_e(DT_DATA_HNDL floor) {
    if (!floor) return em_error_occurred_f();
    const int32_t fixed = (*floor)->fixed_size;
    const int32_t size = (*floor)->size;
    if (fixed >= SF_STAGE_FLOOR_SIZE) return em_error_occurred_f();
    // A size below the fixed part would make the byte count of the move negative, and so huge once
    // converted to size_t.
    if (fixed < DT_DATA_HEADER_SIZE || size < fixed) {
        em_error_report_with_string_resource(STRING_RECORD_DAMAGED, "17");
        return true;
    }
    const int32_t grow = SF_STAGE_FLOOR_SIZE - fixed;
    if (!mm_handle_resize_f(floor, size + grow)) return true;
    // The pointer is taken after the resize, which may have moved the block.
    char* p = *floor.as<char>();
    // The old and new places of the elements can overlap, so this has to be memmove, and it must
    // run before the gap is cleared.
    std::memmove(p + SF_STAGE_FLOOR_SIZE, p + fixed, static_cast<size_t>(size - fixed));
    std::memset(p + fixed, 0, static_cast<size_t>(grow));
    // Zero is no usable default for the units, so they are set after the clearing.
    const double units = 1.0;
    std::memcpy(p + offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, units), &units, sizeof units);
    (*floor)->size = size + grow;
    (*floor)->fixed_size = SF_STAGE_FLOOR_SIZE;
    return em_error_occurred_f();
}

// ---- Older-format copies ----

bool dcv_dancer_locations_to_short_e(DT_DATA_HNDL dancer) { return to_short_e(dancer, LOCATIONS); }
bool dcv_dancer_altitudes_to_short_e(DT_DATA_HNDL dancer) { return to_short_e(dancer, HEIGHTS); }
bool dcv_dancer_convert_locations_to_float_e(DT_DATA_HNDL dancer) { return to_float_e(dancer, LOCATIONS); }
bool dcv_dancer_convert_altitude_to_float_e(DT_DATA_HNDL dancer) { return to_float_e(dancer, HEIGHTS); }

// Stops at the first dancer that fails, without trying that dancer's heights if its locations
// failed. Copies already made for earlier dancers stay.
bool dcv_dance_locations_and_altitude_to_short(int32_t document) {
    return for_each_dancer_e(document, [](DT_DATA_HNDL dancer) {
        return dcv_dancer_locations_to_short_e(dancer) || dcv_dancer_altitudes_to_short_e(dancer);
    });
}

// Also stops at the first failure; open then gives up, so a half-converted dance is not used
// further.
bool dcv_dance_locations_and_altitude_to_float(int32_t document) {
    return for_each_dancer_e(document, [](DT_DATA_HNDL dancer) {
        return dcv_dancer_convert_locations_to_float_e(dancer) || dcv_dancer_convert_altitude_to_float_e(dancer);
    });
}
