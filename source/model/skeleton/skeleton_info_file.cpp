/*
 * Carries joint settings such as axes, mirrors and limits from one skeleton to another, directly
 * or by way of a file, and connects skeleton files to the import and export filters. Saving puts
 * copies without geometry into a temporary dance document, one dancer per skeleton, and writes
 * that. Loading reads a file's skeletons into a list, looks for one equal to each target and
 * applies the selected copy functions. The filters work on whole skeletons instead: export hands a
 * dance to the skeleton file writer, and import builds a new dance around a copy of the file's
 * skeleton.
 */
#include "skeleton/skeleton_info_file.h"

#include "core/error_manager.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_file.h"

namespace {

// Part geometry and surface data left out of a skeleton's info.
const int32_t INFO_GEOMETRY_KINDS[] = {fourcc("03PM"), fourcc("03MP"), fourcc("O3UP"), fourcc("O3CP"),
                                       fourcc("O3CI"), fourcc("O3OP"), fourcc("O3OI"), fourcc("JATA")};
// Worked out from the array, so a kind added to the list is left out of the copies without further
// change.
constexpr int16_t GEOMETRY_KIND_COUNT = sizeof INFO_GEOMETRY_KINDS / sizeof INFO_GEOMETRY_KINDS[0];
constexpr int32_t INFO_NAME_SIZE = 256;

constexpr int32_t SELECTOR_OUTPUT = 6;
constexpr int32_t SELECTOR_FIVE = 5;
constexpr int32_t SELECTOR_SEVEN = 7;
constexpr int32_t SELECTOR_FILTER_FREE = fourcc("FLFR");
constexpr int32_t ANSWER_OTHER_FORMAT = 2;

using copy_function = bool (*)(SK_SKELETON_HNDL, SK_SKELETON_HNDL);
// Ties a selector to the function that copies that one group of settings; a new group needs only a
// new row in the table below.
struct selected_copy {
    int16_t selector;
    copy_function copy;
};
// In the order they are applied.
constexpr selected_copy COPIES[] = {
    {SKI_SELECT_ORIENTATIONS, sk_skeleton_joint_orientation_default_copy_f},
    {SKI_SELECT_AXES, sk_skeleton_joint_axis_copy_f},
    {SKI_SELECT_MIRRORS, sk_skeleton_joint_mirror_copy_f},
    {SKI_SELECT_JOINT_MAPS, sjm_skeleton_joints_maps_copy_f},
    {SKI_SELECT_LIMITS, sk_skeleton_joint_limits_copy_f},
};

// The skeletons of every dancer of the file, read and closed at once; null when it cannot be read.
DT_DATA_HNDL file_skeletons(const FM_FILE_IDENTIFIER_TYPE* file) { return dsk_document_file_skeletons_get_f(file); }

} // namespace

bool ski_skeleton_info_save_f(int32_t document, SK_SKELETON_HNDL skeleton) {
    if (!skeleton) return false;
    // The geometry kinds are left out of the duplicate only; the caller's skeleton keeps its
    // parts.
    DT_DATA_HNDL copy = dt_data_duplicate_partial_f(skeleton, GEOMETRY_KIND_COUNT, INFO_GEOMETRY_KINDS);
    if (!copy) return false;
    return dn_dancer_add_f(document, copy) != nullptr; // the dancer takes the copy over
}

// The new dance document serves only as a container for writing and is disposed without being
// handed out. The final error check covers the copying, the saving and the setting of the file
// type together.
bool ski_skeleton_info_save_to_file_f(int32_t dance, const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t info = DC_NO_DOCUMENT;
    if (dc_document_create_e(DC_KIND_DANCE, &info)) return false;
    for (int32_t i = 0; i < dn_dancer_count_get_f(dance); ++i)
        if (!ski_skeleton_info_save_f(info, ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(dance, i)))) break;
    // The type and creator are set only once the save has succeeded, as before that there may be
    // no file to mark.
    if (!em_error_occurred_f() && !dc_document_save_as_file_e(info, file))
        fm_file_type_and_creator_set_e(file, SKI_FILE_TYPE, FM_CREATOR);
    dc_document_dispose_f(info, false);
    return !em_error_occurred_f();
}

// True when at least one group was copied. SKI_SELECT_ALL tries all rows even after one fails,
// while SKI_SELECT_AXES, for example, runs only the axis copy.
bool ski_skeleton_info_copy_from_skeleton_f(SK_SKELETON_HNDL from, SK_SKELETON_HNDL to, int16_t selector) {
    int32_t made = 0;
    for (const selected_copy& c : COPIES)
        if ((selector == SKI_SELECT_ALL || selector == c.selector) && c.copy(from, to)) ++made;
    return made != 0;
}

bool ski_skeleton_info_copy_match_f(DT_DATA_HNDL list, SK_SKELETON_HNDL target, int16_t selector, int16_t level) {
    for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list); ++i) {
        SK_SKELETON_HNDL from = sk_skeleton_list_skeleton_get_f(list, i);
        // The comparison must give exactly `level`, not merely something close. A matching
        // skeleton from which nothing could be copied does not end the search, so a later one in
        // the list may still serve.
        if (from && skc_skeleton_compare_include_names_f(from, target) == level &&
            ski_skeleton_info_copy_from_skeleton_f(from, target, selector))
            return true;
    }
    return false;
}

bool ski_skeleton_info_copy_f(DT_DATA_HNDL list, SK_SKELETON_HNDL target, int16_t selector) {
    // A locked skeleton is refused before any comparing, so its settings stay as they are.
    if (!target || sk_skeleton_lock_get_f(target)) return false;
    return ski_skeleton_info_copy_match_f(list, target, selector, SKC_EQUAL);
}

bool ski_skeleton_info_get_from_file_to_skeleton_list_f(DT_DATA_HNDL list, const FM_FILE_IDENTIFIER_TYPE* file,
                                                        int16_t selector) {
    // The file is read once and its list serves all targets; the list belongs to this function and
    // is disposed after the loop.
    DT_DATA_HNDL read = file_skeletons(file);
    if (!read) return false;
    bool answer = false;
    for (int32_t i = 0; i < sk_skeleton_list_skeleton_count_get_f(list); ++i)
        answer = ski_skeleton_info_copy_f(read, sk_skeleton_list_skeleton_get_f(list, i), selector);
    dt_data_dispose(read);
    return answer;
}

bool ski_skeleton_info_get_from_file_to_document_f(int32_t dance, const FM_FILE_IDENTIFIER_TYPE* file,
                                                   DT_DATA_HNDL selection, int16_t selector) {
    DT_DATA_HNDL read = file_skeletons(file);
    if (!read) return false;
    bool answer = false;
    for (int32_t i = 0; i < dn_dancer_count_get_f(dance); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, i);
        // Without a selection all dancers are treated; with one, dancers whose id is not selected
        // are passed over.
        if (selection && !dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer))) continue;
        answer = ski_skeleton_info_copy_f(read, ky_key_frame_skeleton_get_f(dancer), selector);
    }
    dt_data_dispose(read);
    return answer;
}

// ---- Skeleton file filters ----

void skf_skeleton_file_filters_register() {
    // The format's name is fetched once and used for both registrations, which differ in filter
    // kind and callback: one for export, one for animation import.
    char name[INFO_NAME_SIZE] = {};
    ffr_file_format_name_get_f(SDC_FILE_TYPE, name, INFO_NAME_SIZE);
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, SDC_FILE_TYPE, false, SKF_RESOURCE_ID, name,
                                 skf_skeleton_file_output_filter_f, 0, 0, nullptr);
    flt_filter_format_register_e(FLT_FILTER_KIND_ANIMATION_IMPORT, SDC_FILE_TYPE, false, SKF_RESOURCE_ID, name,
                                 skf_skeleton_file_input_filter_f, 0, 0, nullptr);
}

// For output, w2 carries the dance document and w3 a pointer to the target file; without a file
// nothing is written.
int32_t skf_skeleton_file_output_filter_f(int32_t selector, intptr_t, intptr_t w2, intptr_t w3, intptr_t, intptr_t,
                                          intptr_t, intptr_t, intptr_t) {
    switch (selector) {
    case SELECTOR_OUTPUT:
        if (w3)
            sdc_dance_skeleton_files_save_e(static_cast<int32_t>(w2),
                                            reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(w3));
        return EXC_ANSWER_DONE;
    case SELECTOR_FIVE:
    case SELECTOR_FILTER_FREE: return EXC_ANSWER_DONE;
    case SELECTOR_SEVEN: return 1;
    default: return EXC_ANSWER_NOT_HANDLED;
    }
}

// For import, w2 points to the file and w3 to the place that receives the number of the new dance
// document. The skeleton document is opened read-only as a source and closed again before
// returning.
int32_t skf_skeleton_file_input_filter_f(int32_t selector, intptr_t, intptr_t w2, intptr_t w3, intptr_t, intptr_t,
                                         intptr_t, intptr_t, intptr_t) {
    if (selector == SELECTOR_SEVEN) return 1;
    if (selector == SELECTOR_FIVE) return EXC_ANSWER_DONE;
    if (selector != ZV_SELECTOR_IMPORT_ANIMATION) return EXC_ANSWER_NOT_HANDLED;
    const auto* file = reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(w2);
    // The format is checked before opening, so a missing file or one of another format gets its
    // own answer, distinct from a failed import.
    if (!file || ffr_file_format_get_f(file) != SDC_FILE_TYPE) return ANSWER_OTHER_FORMAT;
    const int32_t skeleton_document = dc_document_open_without_windows_f(file, FM_READ_ONLY);
    if (skeleton_document == DC_NO_DOCUMENT) return FLT_ANSWER_FAILED;
    int32_t dance = DC_NO_DOCUMENT;
    SK_SKELETON_HNDL skeleton = sdc_skeleton_document_skeleton_get_f(skeleton_document);
    if (skeleton && !dc_document_create_e(DC_KIND_DANCE, &dance)) {
        // The dancer gets a duplicate because the original belongs to the skeleton document, which
        // is disposed below.
        SK_SKELETON_HNDL copy = dt_data_duplicate_f(skeleton);
        if (!copy || !dn_dancer_add_f(dance, copy) || em_error_occurred_f()) {
            // A half-built dance is thrown away, and resetting the number makes the check below
            // report the failure.
            dc_document_dispose_f(dance, false);
            dance = DC_NO_DOCUMENT;
        }
    }
    dc_document_dispose_f(skeleton_document, false);
    if (dance == DC_NO_DOCUMENT) return FLT_ANSWER_FAILED;
    // From here on the receiver is responsible for the dance document.
    if (w3)
        *reinterpret_cast<int32_t*>(w3) = dance;
    else
        dc_document_dispose_f(dance, false); // nobody to hand it to
    return EXC_ANSWER_DONE;
}
