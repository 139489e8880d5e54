/*
 * Makes, opens, titles and queries documents that hold poses as the body keys of a single
 * pseudo-dancer. The document layer enters through a function table; most queries start at the
 * root record, reach the pseudo-dancer as element 0 of the dancers array, and go on to its body
 * keys or name array. Ids (frames) and ordinals (places among the live keys) are different
 * numbers: the stored selection is an ordinal, while names, keys and selections for edits go by
 * id, and sn_stance_id_get_f leads from one to the other. The table must be installed before
 * palette documents are made or opened.
 */
#include "dance/stance_palette.h"

#include <cstring>

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/ui_types.h"
#include "core/window_registry_hooks.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "edit_motion/geometry_edits.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_services.h"

namespace {

constexpr int32_t kTitleSize = 256;
constexpr int16_t kNewWindowRect[4] = {30, 2, 300, 400};
// Stands in the place of a window to start a search at the front; to go on, a walk passes the
// window it found last, as sn_stance_skeleton_document_find_f does.
constexpr int32_t kFromFront = -2;
constexpr int16_t kStanceListTitles = 2010; // item 1: the title of a window on a frame without a stance
// The field palette_create_f leaves out when it copies a skeleton.
constexpr int32_t kJointAttributes = fourcc("JATA");

// The row with FN_END_KEY closes the table, so a new operation goes above it.
const FN_TABLE_RECORD_TYPE sn_stance_palette_document_function_table[] = {
    fn_entry(DC_OPERATION_CREATE, &sn_stance_palette_document_create),
    fn_entry(DC_OPERATION_OPEN, &sn_stance_palette_document_open),
    fn_entry(DC_OPERATION_SAVE, &dnd_dance_document_save_e),
    // The dance's dispose: a palette keeps undo data of its edits as a dance does.
    fn_entry(DC_OPERATION_DISPOSE, &dn_dance_document_function_dispose),
    fn_entry(DC_OPERATION_WINDOW_TITLE, &sn_stance_window_title_get),
    fn_entry(DC_OPERATION_WINDOWS_OPEN, &sn_stance_palette_document_function_windows_open_f),
    {FN_END_KEY, nullptr},
};

DT_DATA_HNDL body_keys_of(DT_DATA_HNDL palette) {
    return dt_data_field_hndl_get_f(sn_stance_palette_key_frames_get_f(palette), DT_DATA_KIND_KEY_BODY_ANGLES);
}

// The array comes back only when its elements are exactly 56 bytes. Readers cast an element to
// SN_STANCE_NAME_TYPE and copy 39 characters from it, which would run past a smaller one. An array
// of another size therefore counts as no names here, and palette_damage_f uses the same test to
// refuse the file.
DT_DATA_HNDL names_of(DT_DATA_HNDL palette) {
    DT_DATA_HNDL names =
        dt_data_field_hndl_get_f(sn_stance_palette_key_frames_get_f(palette), DT_DATA_KIND_STANCE_NAME_ARRAY);
    return dt_data_element_size_get_f(names) == int32_t(sizeof(SN_STANCE_NAME_TYPE)) ? names : DT_DATA_HNDL();
}

// A document of -1 matches palette windows of all documents; the result is -1 when there is none.
int32_t front_palette_window_f(int32_t document) {
    return vwh_window_registry_hooks.get().find_layer_f(document, VW_WINDOW_KIND_STANCE_PALETTE, kFromFront, 1,
                                                        VW_LAYER_ANY);
}

// The first record of the tree that is missing or not what a palette needs; 0 when sound.
int32_t palette_damage_f(DT_DATA_HNDL root) {
    // The checks run from the root down, and each directory is validated before a field or element
    // is looked up through it. Moving a lookup ahead of its validation would make it trust offsets
    // from a damaged file. The kind returned is the one the open operation puts in its report.
    if (dt_data_kind_get_f(root) != DT_DATA_KIND_STANCE_PALETTE || !dt_data_directory_validate_f(root, nullptr))
        return DT_DATA_KIND_STANCE_PALETTE;
    DT_DATA_HNDL info = dt_data_field_hndl_get_f(root, DT_DATA_KIND_STANCE_PALETTE_INFO);
    // The record must have no elements and at least the 96 bytes of older files. The drawing style
    // lies beyond those bytes, so its absence is not damage.
    if (!info || (*info)->element_size != 0 || (*info)->fixed_size < SN_INFO_SIZE_OLD)
        return DT_DATA_KIND_STANCE_PALETTE_INFO;
    DT_DATA_HNDL array = dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCERS_ARRAY);
    if (!array || !dt_data_directory_validate_f(array, nullptr)) return DT_DATA_KIND_DANCERS_ARRAY;
    DT_DATA_HNDL pseudo = sn_stance_palette_key_frames_get_f(root);
    if (!pseudo || !dt_data_directory_validate_f(pseudo, nullptr)) return DT_DATA_KIND_STANCE_KEY_FRAMES;
    DT_DATA_HNDL keys = dt_data_field_hndl_get_f(pseudo, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int32_t size = dt_data_element_size_get_f(keys);
    // After its element header a key consists of whole 8-byte units: a payload of 160 bytes
    // passes, one of 164 does not.
    if (!ky_key_frame_record_check_f(keys) || (size - KY_ELEMENT_HEADER_SIZE) % 8 != 0)
        return DT_DATA_KIND_KEY_BODY_ANGLES;
    DT_DATA_HNDL names = dt_data_field_hndl_get_f(pseudo, DT_DATA_KIND_STANCE_NAME_ARRAY);
    // Names are optional, so a palette without the array is sound; an array that is there must
    // pass the record check and have the element size names_of asks for.
    if (names && (!ky_key_frame_record_check_f(names) || !names_of(root))) return DT_DATA_KIND_STANCE_NAME_ARRAY;
    return 0;
}

} // namespace

void sn_stance_palette_document_kind_install() {
    dc_function_table_install(DC_KIND_STANCE_PALETTE, sn_stance_palette_document_function_table);
}

// ---- the document's operations ----

void sn_stance_palette_document_create(int32_t document) {
    DT_DATA_HNDL root = dt_data_create_f(DT_DATA_KIND_STANCE_PALETTE, document, 0);
    // The pseudo-dancer's id is its place, as every dancer's: selections name rows by it.
    DT_DATA_HNDL pseudo = root ? dt_data_create_f(DT_DATA_KIND_STANCE_KEY_FRAMES, 0, 0) : DT_DATA_HNDL();
    // Covers both failures: either the root could not be made and is null here, or only the
    // pseudo-dancer is missing and the root has to go.
    if (!pseudo) {
        dt_data_dispose(root);
        return;
    }
    // Until the insertion succeeds the pseudo-dancer belongs to this function, so a failure
    // disposes both records. Afterwards it is part of the root's tree and must not be disposed on
    // its own.
    if (dt_data_element_hndl_insert_e(dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCERS_ARRAY), pseudo, -1)) {
        dt_data_dispose(pseudo);
        dt_data_dispose(root);
        return;
    }
    // The tree is handed over only once the pseudo-dancer is in it, because the lookups by
    // document, such as sn_stance_key_frames_hndl_get_f, start from this root.
    dc_document_data_hndl_set(document, root);
    SN_STANCE_PALETTE_INFO_TYPE* info = *sn_stance_palette_info_get_f(root);
    info->selected_stance = -1;
    info->stance_width = info->stance_height = SN_STANCE_SIZE_DEFAULT;
    info->stance_view = 0;
    info->drawing_style = SN_STYLE_DEFAULT;
    ky_key_frame_skeleton_set_e(pseudo, nullptr);
}

// True means failure. Nothing of the tree is used before palette_damage_f has passed it; the
// repairs after that rely on the pseudo-dancer being there and its directory being valid.
bool sn_stance_palette_document_open(int32_t document, int32_t) {
    if (dc_document_data_read_e(document)) return true;
    if (const int32_t kind = palette_damage_f(dc_document_data_hndl_get_f(document))) {
        char text[16];
        st_nprintf_f(text, sizeof text, "%ld", kind);
        em_error_report_with_string_resource(SN_STRING_DAMAGED, text);
        return true;
    }
    // Files of older programs name the pseudo-dancer by the document it was made in.
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(document);
    dt_data_id_set(pseudo, 0);
    // Keys at frames no dance holds (a damaged file) are left out, as a dance's are.
    for (int32_t i = 0; i < dt_data_element_count_get_f(pseudo); ++i)
        sdt_sparse_data_wacko_elements_delete_f(dt_data_element_hndl_get_f(pseudo, i), 0);
    return em_error_occurred_f();
}

// Writes up to 256 bytes to out, whatever the kind of window. With a document "Duet", a stance
// "Leap" and a kind name "Editor", a figure editor window reads "Duet:Leap:Editor", or
// "Duet:Editor" when the stance at that frame has no name.
void sn_stance_window_title_get(int32_t document, int32_t window, int16_t window_kind, const char* document_name,
                                char* out) {
    char kind_name[kTitleSize] = {};
    dnd_dance_document_hooks.get().window_kind_name_get(window_kind, kind_name);
    if (window_kind == VW_WINDOW_KIND_STANCE_EDIT) {
        st_nprintf_f(out, kTitleSize, "%s:%s", document_name, kind_name);
    } else if (window_kind == VW_WINDOW_KIND_FIGURE_EDITOR) {
        DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
        // A stance's id is the frame of its key, so the window's current frame serves directly as
        // the id for both the name and the key lookup.
        const int32_t frame = dnd_dance_document_hooks.get().window_current_frame_get_f(window);
        char name[SN_NAME_SIZE];
        if (sn_stance_name_get_f(palette, frame, name)) {
            st_nprintf_f(out, kTitleSize, "%s:%s:%s", document_name, name, kind_name);
        } else {
            char format[kTitleSize] = "%s:%s";
            const DT_DATA_HNDL keys = body_keys_of(palette);
            // The built-in format stays for a stance that exists but is unnamed; the resource text
            // is fetched only when no key lies at the frame. That text is used as a format, so it
            // must take the same two strings in the same order: document name, then kind name.
            if (dt_data_element_index_equal_get_f(keys, frame) < 0) st_indexed_str_get_f(kStanceListTitles, 1, format);
            st_nprintf_f(out, kTitleSize, format, document_name, kind_name);
        }
    } else {
        st_nprintf_f(out, kTitleSize, "%s", document_name);
    }
}

bool sn_stance_palette_document_function_windows_open_f(int32_t document) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    if (!root) return false;
    // Saved windows come first, so that the search below can find a palette window among them and
    // no second one is made.
    dnd_saved_windows_open(document, root);
    if (front_palette_window_f(document) != -1) return true;
    char name[kTitleSize] = {};
    dc_document_name_get(document, name);
    return dnd_dance_document_hooks.get().window_create_f(document, VW_WINDOW_KIND_STANCE_PALETTE, name,
                                                          kNewWindowRect) != -1 &&
           !em_error_occurred_f();
}

// ---- records ----

DT_DATA_HNDL sn_stance_palette_key_frames_get_f(DT_DATA_HNDL palette) {
    DT_DATA_HNDL pseudo = dt_data_element_hndl_get_f(dt_data_field_hndl_get_f(palette, DT_DATA_KIND_DANCERS_ARRAY), 0);
    // The kind is tested because element 0 of a dancers array may be another kind of record;
    // callers then get null instead of a dancer that is not the palette's.
    return dt_data_kind_get_f(pseudo) == DT_DATA_KIND_STANCE_KEY_FRAMES ? pseudo : DT_DATA_HNDL();
}

DT_DATA_HNDL sn_stance_key_frames_hndl_get_f(int32_t document) {
    return sn_stance_palette_key_frames_get_f(dc_document_data_hndl_get_f(document));
}

SN_INFO_HNDL sn_stance_palette_info_get_f(DT_DATA_HNDL palette) {
    DT_DATA_HNDL info = dt_data_field_hndl_get_f(palette, DT_DATA_KIND_STANCE_PALETTE_INFO);
    // A record that passes has at least 96 bytes, which covers the fields up to number_of_rows.
    // The drawing style at offset 96 may still be absent and must be read and written through its
    // own two functions.
    if (!info || (*info)->fixed_size < SN_INFO_SIZE_OLD) return SN_INFO_HNDL();
    return info.as<SN_STANCE_PALETTE_INFO_TYPE>();
}

SN_INFO_HNDL sn_stance_palette_info_hndl_get_f(int32_t document) {
    return sn_stance_palette_info_get_f(dc_document_data_hndl_get_f(document));
}

int32_t sn_stance_count_get_f(DT_DATA_HNDL palette) {
    if (!sn_stance_palette_info_get_f(palette)) return 0;
    return dt_data_element_count_real_get_f(body_keys_of(palette));
}

int16_t sn_stance_drawing_style_get_f(SN_INFO_HNDL info) {
    // A 96-byte record ends just where the style would begin, so the size is tested before the
    // field is read.
    if (!info || (*info)->data_header.fixed_size < int32_t(sizeof(SN_STANCE_PALETTE_INFO_TYPE)))
        return SN_STYLE_DEFAULT;
    const int16_t style = (*info)->drawing_style;
    return style != 0 ? style : SN_STYLE_DEFAULT;
}

// True means the style was not stored. A null record is no error by itself: the result is then
// just the current error state, so a caller that must know should test the handle first.
bool sn_stance_drawing_style_set_e(SN_INFO_HNDL info, int16_t style) {
    if (!info) return em_error_occurred_f();
    DT_DATA_HNDL record = info.as<DT_DATA_HEADER_TYPE_STRUCT>();
    dt_data_fixed_size_expand_if_needed_f(record, int32_t(sizeof(SN_STANCE_PALETTE_INFO_TYPE)));
    // The size is tested again after the growth, since writing the style into a record still at 96
    // bytes would land past its end.
    if (em_error_occurred_f() || (*record)->fixed_size < int32_t(sizeof(SN_STANCE_PALETTE_INFO_TYPE))) return true;
    (*info)->drawing_style = style;
    return false;
}

// ---- skeleton ----

SK_SKELETON_HNDL sn_stance_skeleton_get_f(DT_DATA_HNDL palette) {
    return ky_key_frame_skeleton_get_f(sn_stance_palette_key_frames_get_f(palette));
}

bool sn_stance_skeleton_set_e(int32_t document, SK_SKELETON_HNDL skeleton) {
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(document);
    if (!pseudo) return em_error_occurred_f();
    return ky_key_frame_skeleton_set_e(pseudo, skeleton);
}

// Walks windows, not documents, so a palette with two windows may be compared twice, which does
// not change the answer. A window without a document is passed over, whereas a palette without a
// skeleton ends the search.
int32_t sn_stance_skeleton_document_find_f(SK_SKELETON_HNDL skeleton) {
    for (int32_t window = front_palette_window_f(-1); window != -1;
         window =
             vwh_window_registry_hooks.get().find_layer_f(-1, VW_WINDOW_KIND_STANCE_PALETTE, window, 1, VW_LAYER_ANY)) {
        const int32_t document = dc_document_hooks.get().window_document_id_get_f(window);
        if (document == -1) continue;
        SK_SKELETON_HNDL own = sn_stance_skeleton_get_f(dc_document_data_hndl_get_f(document));
        if (!own) return -1;
        if (skc_skeletons_equal_f(own, skeleton)) return document;
    }
    return -1;
}

// ---- names ----

char* sn_stance_name_get_f(DT_DATA_HNDL palette, int32_t id, char* name) {
    // The buffer is emptied before anything can fail, so a caller may use it as text even when
    // null comes back.
    name[0] = 0;
    DT_DATA_HNDL names = names_of(palette);
    const int32_t index = dt_data_element_index_equal_get_f(names, id);
    if (index < 0) return nullptr;
    const auto* element = reinterpret_cast<const SN_STANCE_NAME_TYPE*>(dt_data_element_index_ptr_get_f(names, index));
    // Takes 39 characters at most and adds the zero itself, so a stored field that lacks its
    // terminator still gives a proper string.
    std::memcpy(name, element->name, SN_NAME_LENGTH_MAX);
    name[SN_NAME_LENGTH_MAX] = 0;
    return name;
}

bool sn_stance_name_set_e(DT_DATA_HNDL palette, int32_t id, const char* name, dt_stamp_type stamp) {
    DT_DATA_HNDL names = names_of(palette);
    if (!names || !name) return em_error_occurred_f();
    // The field holds 39 characters and a zero; a shorter text is not read past its end.
    char field[SN_NAME_SIZE] = {};
    st_str_copy_f(field, name, SN_NAME_SIZE);
    // An element is 56 bytes with a 16-byte header, so the data part is the whole 40-byte field.
    // Its zero fill gives the bytes behind a short name a fixed value.
    return dt_data_undoable_element_replace_data_e(names, stamp, field, id);
}

// Goes through the live elements from ordinal 0 until the next index is negative. Each name is
// compared in a terminated copy cut at 39 characters, so a longer text finds no match.
int32_t sn_stance_name_search_f(DT_DATA_HNDL palette, const char* name) {
    DT_DATA_HNDL names = names_of(palette);
    for (int32_t i = dt_data_element_indexed_index_get_f(names, 0); i >= 0; i = dt_data_element_next_get_f(names, i)) {
        const auto* element = reinterpret_cast<const SN_STANCE_NAME_TYPE*>(dt_data_element_index_ptr_get_f(names, i));
        char own[SN_NAME_SIZE];
        std::memcpy(own, element->name, SN_NAME_LENGTH_MAX);
        own[SN_NAME_LENGTH_MAX] = 0;
        if (st_str_equal_ignore_case_f(own, name)) return element->header.id;
    }
    return -1;
}

// ---- poses and ids ----

int32_t sn_stance_id_get_f(DT_DATA_HNDL palette, int32_t ordinal) {
    DT_DATA_HNDL keys = body_keys_of(palette);
    // Turns an ordinal, which counts live keys, into the storage index that the pointer lookup
    // takes. With live ids 0, 4 and 9, ordinal 1 leads to id 4. The negative ordinal of an empty
    // selection is caught here, so callers may pass the stored selection untested.
    const int32_t index = ordinal >= 0 ? dt_data_element_indexed_index_get_f(keys, ordinal) : -1;
    if (index < 0) return -1;
    DT_ELEMENT_HEADER_TYPE header{};
    // The header is copied out rather than read through a cast, so the element's address needs no
    // particular alignment.
    std::memcpy(&header, dt_data_element_index_ptr_get_f(keys, index), sizeof header);
    return header.id;
}

// The ordinal becomes an id first, because keys are read by frame. Without a skeleton on the
// pseudo-dancer no pose is built.
SJV_VALUES_HNDL sn_stance_joints_values_get_f(DT_DATA_HNDL palette, int32_t ordinal) {
    const int32_t id = sn_stance_id_get_f(palette, ordinal);
    DT_DATA_HNDL pseudo = sn_stance_palette_key_frames_get_f(palette);
    if (id < 0 || !ky_key_frame_skeleton_get_f(pseudo)) return SJV_VALUES_HNDL();
    return ky_key_frame_joints_values_get_f(pseudo, id);
}

SJV_VALUES_HNDL sn_stance_joints_values_get_from_document_f(int32_t document) {
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
    SN_INFO_HNDL info = sn_stance_palette_info_get_f(palette);
    if (!info) return SJV_VALUES_HNDL();
    const int32_t selected = (*info)->selected_stance;
    // The stored ordinal is checked against the live count, as it can be -1 or lie past the last
    // stance.
    if (selected < 0 || selected >= sn_stance_count_get_f(palette)) return SJV_VALUES_HNDL();
    return sn_stance_joints_values_get_f(palette, selected);
}

SJV_VALUES_HNDL sn_current_stance_joints_values_get_f() {
    const int32_t window = front_palette_window_f(-1);
    if (window == -1) return SJV_VALUES_HNDL();
    return sn_stance_joints_values_get_from_document_f(dc_document_hooks.get().window_document_id_get_f(window));
}

int32_t sn_stance_selected_body_id_get_f(int32_t document) {
    // Asks for a palette window of any document, not of this one in particular, so the answer can
    // be an id although the given document has no window itself.
    if (front_palette_window_f(-1) == -1) return -1;
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
    SN_INFO_HNDL info = sn_stance_palette_info_get_f(palette);
    return info ? sn_stance_id_get_f(palette, (*info)->selected_stance) : -1;
}

int32_t sn_stance_last_body_id_get_f(int32_t document) {
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
    if (!sn_stance_palette_info_get_f(palette)) return 0;
    DT_DATA_HNDL keys = body_keys_of(palette);
    // Works from the largest live id, not from the count, because ids may have gaps: with stances
    // 0, 1 and 5 the result is 6, while the count of 3 could later run into 5. Keys above
    // 10,000,000 are ignored, so the result never exceeds 10,000,001.
    const int32_t index = dt_data_element_index_equal_or_less_get_f(keys, SN_ID_LIMIT);
    if (index < 0) return 0;
    DT_ELEMENT_HEADER_TYPE header{};
    std::memcpy(&header, dt_data_element_index_ptr_get_f(keys, index), sizeof header);
    return header.id + 1;
}

void sn_stance_selection_get(int32_t document, DT_DATA_HNDL selection) {
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(document);
    SN_INFO_HNDL info = sn_stance_palette_info_hndl_get_f(document);
    if (!pseudo || !info || !selection) return;
    int32_t id = sn_stance_id_get_f(dc_document_data_hndl_get_f(document), (*info)->selected_stance);
    if (id < 0) id = 0;
    // A stance is one frame long, so stance 7 is entered as the span from 7 to 8 under the
    // pseudo-dancer's id.
    dn_dance_selection_insert_e(selection, dt_data_id_get_f(pseudo), id, id + 1);
}

// ---- making palettes ----

namespace {

// Stores the dancer's figure file on the palette's pseudo-dancer; a file that no longer loads
// is replaced by the built-in figure of its name when there is one. Errors are cleared.
void figure_file_share(DT_DATA_HNDL pseudo, const FM_FILE_IDENTIFIER_TYPE* file) {
    // Sharing the file is optional: the error count is noted here and put back at the end, so a
    // failure does not make palette_create_f give up in the error test that follows. It is also
    // put back before the second try, so that the built-in file starts without the first one's
    // errors.
    const int16_t errors = em_error_count_get_f();
    if (!ky_keyframe_skeleton_file_set_f(pseudo, file) || em_error_occurred_f()) {
        em_error_count_set(errors);
        char name[256];
        FM_FILE_IDENTIFIER_TYPE built_in{};
        if (fmi_file_identifier_name_get_f(file, name, sizeof name) &&
            hms_human_skeleton_file_identifier_get_given_name_f(&built_in, name))
            ky_keyframe_skeleton_file_set_f(pseudo, &built_in);
    }
    em_error_count_set(errors);
}

// A palette document on a copy of the skeleton without its surface attributes (the human
// skeleton, or none, is not stored), sharing the figure file when one is given; -1 with nothing
// left behind on an error.
int32_t palette_create_f(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* figure_file) {
    SK_SKELETON_HNDL copy{};
    // For no skeleton or the human one the copy stays null, and passing null to
    // sn_stance_skeleton_set_e selects the built-in figure.
    if (skeleton && !hms_human_skeleton_check_f(skeleton)) {
        const int32_t left_out[] = {kJointAttributes};
        copy = dt_data_duplicate_partial_f(skeleton, 1, left_out);
        if (!copy) return -1;
    }
    int32_t document = -1;
    // No record holds the copy yet, so this exit has to dispose it.
    if (dc_document_create_e(DC_KIND_STANCE_PALETTE, &document)) {
        dt_data_dispose(copy);
        return -1;
    }
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(document);
    if (figure_file) figure_file_share(pseudo, figure_file);
    // The pseudo-dancer takes the copy over once it holds it.
    if (em_error_occurred_f() || sn_stance_skeleton_set_e(document, copy)) {
        // The failure may come before or after the pseudo-dancer took the copy. A copy it holds
        // goes with the document, and disposing it here too would free it twice; one it does not
        // hold would be lost. The test must precede the document's disposal, which ends the
        // pseudo-dancer.
        if (copy && dt_data_element_data_hndl_index_get_f(pseudo, copy) < 0) dt_data_dispose(copy);
        dc_document_dispose(document);
        return -1;
    }
    return document;
}

} // namespace

// A dancer with a figure file gives its skeleton through the resolved reference in its skeleton
// field, and the file is shared with the palette; another dancer gives the skeleton it uses
// itself. The skeleton is only borrowed, as palette_create_f makes its own copy.
int32_t sn_stance_create_from_dancer_f(DT_DATA_HNDL dancer) {
    FM_FILE_IDENTIFIER_TYPE file{};
    const bool named = dancer && ky_keyframe_skeleton_file_identifier_get_f(dancer, &file);
    SK_SKELETON_HNDL skeleton{};
    if (named)
        skeleton = dtr_data_reference_resolve_f(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON));
    else if (dancer)
        skeleton = dr_dancer_skeleton_get_f(dancer);
    return palette_create_f(skeleton, named ? &file : nullptr);
}

int32_t sn_stance_create_from_skeleton_f(SK_SKELETON_HNDL skeleton) {
    const int32_t document = palette_create_f(skeleton, nullptr);
    // The style is set inside the condition and only for a human or null skeleton; a true result
    // there is a failure, and the new document is removed. A palette made from a dancer does not
    // pass here and keeps the default style, even with the human figure.
    if (document != -1 && (!skeleton || hms_human_skeleton_check_f(skeleton)) &&
        sn_stance_drawing_style_set_e(sn_stance_palette_info_hndl_get_f(document), SN_STYLE_OUTLINE)) {
        dc_document_dispose(document);
        return -1;
    }
    return document;
}

void de_dance_edit_add_to_palette(int32_t document, int32_t palette, DT_DATA_HNDL selection, bool replace) {
    const int32_t dancer_id = dn_dance_selection_dancer_id_get_f(selection, 0);
    DT_DATA_HNDL dancer = dancer_id != -1 ? dn_dancer_hndl_get_f(document, dancer_id) : DT_DATA_HNDL();
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(palette);
    if (!dancer || !pseudo || !ky_key_frame_skeleton_get_f(dancer)) return;
    // Adding takes the id after the last stance: with live ids 0 to 4 the pose becomes stance 5.
    // Replacing takes the selected id, which is -1 when no palette window is open, and then
    // nothing is changed.
    const int32_t id = replace ? sn_stance_selected_body_id_get_f(palette) : sn_stance_last_body_id_get_f(palette);
    if (id == -1) return;
    int32_t start = 0;
    dn_dance_selection_get_f(selection, dancer_id, &start, nullptr);
    SJV_VALUES_HNDL pose = dr_dancer_frame_joints_values_get_f(dancer, start);
    DT_DATA_HNDL target = pose ? dn_dance_selection_create_f() : DT_DATA_HNDL();
    // The target covers the single frame id to id + 1 of the pseudo-dancer, so the dance's own
    // frame edit writes the pose there as a body key. If the entry cannot be made, the edit is
    // left out.
    if (target && !dn_dance_selection_insert_e(target, dt_data_id_get_f(pseudo), id, id + 1))
        dn_dance_frame_assume_e(palette, 0, target, true, pose, nullptr, nullptr);
    // Reached whether or not the edit took place: the selection and the pose both belong to this
    // function, and either may be null here.
    dn_dance_selection_dispose(target);
    sjv_joints_values_dispose(pose);
}
