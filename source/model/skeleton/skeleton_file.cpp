/*
 * Ties figure files to the document system: reads and checks skeleton documents, writes skeletons
 * and dancers out as new files, and finds skeletons among open documents. Opening validates the
 * data before upgrading older records in place. Saving goes through one helper that edits a
 * duplicate inside a temporary document, so the skeleton passed in keeps its own contents. Dancers
 * are reached only through a replaceable table of services. The open and save functions return
 * true on failure, often straight from the shared error state.
 */
#include "skeleton/skeleton_file.h"

#include <initializer_list>
#include <iterator>

#include "core/error_manager.h"
#include "core/strings.h"
#include "dt_data/dt_data_traverse.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_internal.h"

namespace {

constexpr int16_t SKELETON_VERSION_FLOAT_OFFSETS = 2;
constexpr float UPGRADED_MAX_EXTENT = 2.4610744f;
constexpr float UPGRADED_RESET_EXTENT = 1.7272727f;

// Saving and disposing use the generic data document functions; only opening needs its own, for
// the checks and the upgrade. The end key closes the table.
const FN_TABLE_RECORD_TYPE skeleton_function_table[] = {
    fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
    fn_entry(DC_OPERATION_OPEN, &sdc_skeleton_document_function_open_e),
    fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
    {FN_END_KEY, nullptr},
};

bool is_skeleton(DT_DATA_HNDL data) { return data && dt_data_kind_get_f(data) == DT_DATA_KIND_SKELETON; }

// Brings an older record up to date in steps, each raising the version before the next test, so a
// record that has just taken the first step is tested again for the second. A current record
// passes through unchanged.
void upgrade(SK_SKELETON_HNDL skeleton) {
    SK_SKELETON_INFO_TYPE* info = sk_info_get_f(skeleton);
    if (!info) return;
    if (info->version < SKELETON_VERSION_FLOAT_OFFSETS) {
        info->version = SKELETON_VERSION_FLOAT_OFFSETS;
        for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
            SK_JOINT_TYPE* r = sk_joint_get_f(skeleton, j);
            // Stored units count 16384 to 1.0, so an offset of 8192 becomes 0.5. The integer
            // offsets stay as they were.
            r->offset_float = {r->offset_units.x / 16384.0f, r->offset_units.y / 16384.0f,
                               r->offset_units.z / 16384.0f};
        }
        hms_human_skeleton_default_color_set(skeleton);
        // Fetched and checked again after the colour call instead of relying on the earlier
        // pointer.
        info = sk_info_get_f(skeleton);
        if (!info) return;
    }
    if (info->version < SK_SKELETON_VERSION) {
        info->version = SK_SKELETON_VERSION;
        info->max_height = info->max_width = info->max_depth = UPGRADED_MAX_EXTENT;
        info->reset_width = info->reset_depth = UPGRADED_RESET_EXTENT;
    }
}

constexpr int32_t FILE_DATA_KIND_JOINT_ATTRIBUTES = fourcc("JATA");
constexpr int16_t DANCER_FILE_NAME_MAX = 30;
constexpr int16_t FILE_NAME_SIZE = 256;

DT_DATA_HNDL no_record(DT_DATA_HNDL) { return nullptr; }
int32_t no_dancers(int32_t) { return 0; }
DT_DATA_HNDL no_dancer(int32_t, int32_t) { return nullptr; }
void no_name(DT_DATA_HNDL, char* out) { out[0] = 0; }
constexpr SDC_DANCE_SERVICES_TYPE DEFAULT_DANCE_SERVICES = {no_record,  no_record, no_record,
                                                            no_dancers, no_dancer, no_name};

// Saves a copy of the skeleton, with colours and attributes copied over the copy's own when
// both exist, as a new skeleton file.
bool save_copy(SK_SKELETON_HNDL skeleton, DT_DATA_HNDL colours, DT_DATA_HNDL attributes,
               const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t document = DC_NO_DOCUMENT;
    if (dc_document_create_e(DC_KIND_SKELETON, &document)) return true;
    // Until the document is given the copy, the two are separate, so the failure paths up to that
    // point must release each of them.
    SK_SKELETON_HNDL copy = dt_data_duplicate_f(skeleton);
    if (!copy) {
        dc_document_dispose_f(document, false);
        return true;
    }
    // Nested skeletons, the one with id 0 and the bounding-box one, are removed from the copy so
    // that they do not reach the file.
    for (int32_t id : {0, SK_SKELETON_ID_BOUNDING_BOX})
        if (SK_SKELETON_HNDL nested = dt_data_element_hndl_find_f(copy, DT_DATA_KIND_SKELETON, id))
            dt_data_element_data_hndl_delete(copy, nested);
    DT_DATA_HNDL own_colours = skj_skeleton_joints_color_table_get_f(copy);
    if (colours && own_colours) dt_data_copy_e(colours, own_colours);
    DT_DATA_HNDL own_attributes = dt_data_field_hndl_get_f(copy, FILE_DATA_KIND_JOINT_ATTRIBUTES);
    if (attributes && own_attributes) dt_data_copy_e(attributes, own_attributes);
    // One test covers the deletions and both table copies above; nothing has been written to the
    // file yet.
    if (em_error_occurred_f()) {
        dt_data_dispose(copy);
        dc_document_dispose_f(document, false);
        return true;
    }
    // From here the document holds the copy, so disposing the document is the only cleanup left.
    sdc_skeleton_document_skeleton_set(document, copy);
    // A false return means the save succeeded, and only then are the type and creator set. A
    // failure of either call is reported through the error state below.
    if (!dc_document_save_as_file_e(document, file)) fm_file_type_and_creator_set_e(file, SDC_FILE_TYPE, FM_CREATOR);
    dc_document_dispose_f(document, false);
    return em_error_occurred_f();
}

// Open documents of kind 6 in number order, after `after` (-3: from the start).
int32_t next_skeleton_document(int32_t after) { return dc_document_find_f(after, DC_KIND_SKELETON); }

} // namespace

// Initialized at compile time, so the defaults are in place before any dynamic initializer runs.
constinit hk_hook_table<SDC_DANCE_SERVICES_TYPE> sdc_dance_services{DEFAULT_DANCE_SERVICES};

void sdc_skeleton_document_initialize() { dc_function_table_install(DC_KIND_SKELETON, skeleton_function_table); }

int32_t sdc_skeleton_document_find_f() { return next_skeleton_document(DC_FIND_FROM_START); }

void sdc_skeleton_document_skeleton_set(int32_t document, SK_SKELETON_HNDL skeleton) {
    dc_document_data_hndl_set(document, skeleton);
}

// Gives null when the document has no data or its data is of another kind, so callers need no kind
// test of their own.
SK_SKELETON_HNDL sdc_skeleton_document_skeleton_get_f(int32_t document) {
    DT_DATA_HNDL data = dc_document_data_hndl_get_f(document);
    return is_skeleton(data) ? data : DT_DATA_HNDL();
}

// The tree and part checks must come before the upgrade, which walks the joints and writes to
// them. Returning true tells the caller that the open failed.
bool sdc_skeleton_document_function_open_e(int32_t document, int32_t) {
    if (dc_document_data_read_e(document)) return true;
    dc_document_remember_resume_file_set(document, false);
    SK_SKELETON_HNDL skeleton = sdc_skeleton_document_skeleton_get_f(document);
    // A figure document holds a skeleton; anything else is a damaged file.
    if (!skeleton || !sk_skeleton_tree_check_f(skeleton) || !sk_skeleton_parts_check_f(skeleton)) {
        sk_skeleton_damaged_report();
        return true;
    }
    upgrade(skeleton);
    if (SK_SKELETON_HNDL nested = dt_data_field_hndl_get_f(skeleton, DT_DATA_KIND_SKELETON))
        dt_data_element_data_hndl_delete(skeleton, nested);
    return em_error_occurred_f();
}

bool sdc_skeleton_file_save_e(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file) {
    return skeleton ? save_copy(skeleton, nullptr, nullptr, file) : em_error_occurred_f();
}

bool sdc_skeleton_document_dancer_save_e(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file) {
    SK_SKELETON_HNDL skeleton = sdc_dance_services.get().dancer_skeleton_get(dancer);
    if (!skeleton) return em_error_occurred_f();
    return save_copy(skeleton, sdc_dance_services.get().dancer_color_table_get(dancer),
                     sdc_dance_services.get().dancer_joint_attributes_get(dancer), file);
}

// A single dancer is saved under the chosen name itself. With more, each gets a name built from
// the chosen one: base "Duet" and dancer "Anna" give "Duet Anna" plus the extension.
bool sdc_dance_skeleton_files_save_e(int32_t dance, const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t count = sdc_dance_services.get().dancer_count_get(dance);
    if (count <= 0) return em_error_occurred_f();
    if (count == 1) return sdc_skeleton_document_dancer_save_e(sdc_dance_services.get().dancer_get(dance, 0), file);
    char base[FILE_NAME_SIZE], extension[FM_EXTENSION_LENGTH] = {};
    fme_file_extension_remove(file->name, base, FILE_NAME_SIZE);
    // If removing the extension leaves nothing, the whole name serves as the base.
    if (!base[0]) st_str_copy_f(base, file->name, FILE_NAME_SIZE);
    fme_file_extension_get_f(file->name, extension);
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = sdc_dance_services.get().dancer_get(dance, i);
        char dancer_name[FILE_NAME_SIZE] = {}, stem[FILE_NAME_SIZE], name[FILE_NAME_SIZE];
        sdc_dance_services.get().dancer_name_get(dancer, dancer_name);
        // The file's own name bytes, and the dancer's name (a text) as a file name.
        fm_file_name_from_text_f(dancer_name, dancer_name);
        st_nprintf_f(stem, FILE_NAME_SIZE, "%s %s", base, dancer_name);
        fme_file_extension_add(name, FILE_NAME_SIZE, stem, extension);
        if (!extension[0]) st_str_copy_f(name, stem, FILE_NAME_SIZE);
        // The limit counts the extension too. A longer name falls back to the base and the
        // dancer's index from 0, so the third dancer of "Duet" becomes "Duet2"; this shorter form
        // is not measured again.
        if (st_str_length_get_f(name) > DANCER_FILE_NAME_MAX) {
            st_nprintf_f(stem, FILE_NAME_SIZE, "%s%ld", base, static_cast<int32_t>(i));
            fme_file_extension_add(name, FILE_NAME_SIZE, stem, extension);
            if (!extension[0]) st_str_copy_f(name, stem, FILE_NAME_SIZE);
        }
        // Done on the finished name, since the base and the dancer's name can both bring in
        // characters to replace.
        sdc_file_name_sanitize(name);
        // Copying the identifier keeps everything but the name, which is then replaced.
        FM_FILE_IDENTIFIER_TYPE target = *file;
        st_str_copy_f(target.name, name, sizeof target.name);
        // The first failure ends the loop; files already written stay.
        if (sdc_skeleton_document_dancer_save_e(dancer, &target)) return true;
    }
    return em_error_occurred_f();
}

// Reuses a document already open on the file, otherwise reads it. The result is the document's own
// skeleton, not a duplicate, and is null if the document holds something else.
SK_SKELETON_HNDL sdc_skeleton_get_by_file_identifier_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t document = dc_document_find_by_file_idenitier_f(file);
    if (document == DC_NO_DOCUMENT) {
        document = dc_document_read_f(file, FM_READ_WRITE);
        if (document == DC_NO_DOCUMENT) {
            // Clears the error of the failed read-write attempt so that it does not outlive a
            // successful read-only one.
            em_error_reset();
            document = dc_document_read_f(file, FM_READ_ONLY);
        }
        if (document == DC_NO_DOCUMENT) return nullptr;
        // A document of another kind opened here is not kept open for nothing.
        if (!sdc_skeleton_document_skeleton_get_f(document)) {
            dc_document_dispose_f(document, false);
            return nullptr;
        }
    }
    // Only read: what a dance adds to the figure in memory (its bounding-box copy) is never
    // written back over the user's file, which changes only when the user saves it.
    dc_document_remember_resume_file_set(document, false);
    return sdc_skeleton_document_skeleton_get_f(document);
}

void sdc_skeleton_documents_unused_purge() {
    int32_t document = sdc_skeleton_document_find_f();
    while (document != DC_NO_DOCUMENT) {
        // The next number is taken first, because the current document may be closed below.
        int32_t next = next_skeleton_document(document);
        SK_SKELETON_HNDL skeleton = sdc_skeleton_document_skeleton_get_f(document);
        // A count of 1 means that the document is the only holder; a skeleton still referenced
        // elsewhere keeps its document open.
        if (skeleton && dt_data_reference_count_get_f(skeleton) == 1) dc_document_close_f(document, true);
        document = next;
    }
}

// Works in place and never lengthens the name: "a/b:c" becomes "a_b_c".
void sdc_file_name_sanitize(char* name) {
    for (char* c = name; *c; ++c)
        if (*c == '/' || *c == ':' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) *c = '_';
    // These two names mean directories, not files. The size 2 is the underscore and its
    // terminator, which fits in the space of either name.
    if (st_str_equal_f(name, ".") || st_str_equal_f(name, "..")) st_str_copy_f(name, "_", 2);
}

DT_DATA_HNDL dsk_document_skeletons_get_f(int32_t document) {
    DT_DATA_HNDL data = dc_document_data_hndl_get_f(document);
    return data ? dts_data_search_f(data, DT_DATA_KIND_SKELETON, 1) : nullptr;
}

DT_DATA_HNDL dsk_document_file_skeletons_get_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t document = dc_document_open_without_windows_f(file, FM_READ_ONLY);
    if (document == DC_NO_DOCUMENT) return nullptr;
    // The list has to be taken while the document still exists; it is returned after the document
    // is gone.
    DT_DATA_HNDL list = dsk_document_skeletons_get_f(document);
    dc_document_dispose_f(document, false);
    return list;
}

// Returns a duplicate of the skeleton with the lowest comparison result below limit, or null. On a
// tie the first one found stays: with limit 5, results of 4, 4 and 2 copy the first, skip the
// second and replace it with the third.
SK_SKELETON_HNDL dsk_documents_skeleton_search_f(SK_SKELETON_HNDL skeleton, int32_t excluded, int16_t limit) {
    int16_t best = SKC_DIFFERENT;
    SK_SKELETON_HNDL result = nullptr;
    for (int32_t document = 0; document < DC_DOCUMENT_COUNT; ++document) {
        DT_DATA_HNDL data = dc_document_data_hndl_get_f(document);
        if (document == excluded || !data) continue;
        DT_DATA_HNDL list = dts_data_search_f(data, DT_DATA_KIND_SKELETON, 0);
        for (int32_t i = 0; i < dt_data_element_count_get_f(list); ++i) {
            SK_SKELETON_HNDL candidate = dt_data_element_hndl_get_f(list, i);
            int16_t c = skc_skeleton_compare_include_names_f(candidate, skeleton);
            if (c >= limit || c >= best) continue;
            SK_SKELETON_HNDL copy = dt_data_duplicate_f(candidate);
            // A failed duplicate leaves the earlier result and its score standing, so the search
            // goes on with a valid pair.
            if (!copy) continue;
            dt_data_dispose(result);
            result = copy;
            best = c;
        }
        dt_data_dispose(list);
    }
    return result;
}
