/*
 * Reads an animation file into a dance document, or returns DC_NO_DOCUMENT. A native dance is
 * opened directly; any other file goes through the import filters, first the one for its own
 * format and then the rest until one succeeds. Each failed try is cleaned up before the next, and
 * the first failure is kept so it can be reported if none works. An imported dance is tidied
 * before it is handed back, and the skeleton query uses such a dance only temporarily.
 */
#include "dance/animation_file_reader.h"

#include "core/error_manager.h"
#include "dance/channels.h"
#include "dance/dance.h"
#include "documents/document.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_file.h"

namespace {

constexpr int32_t MODEL_FILE_PATH_ID = fourcc("MODL");

// One 'IMPA' call of the kind-4 filter of the format; true when it answered success.
bool import_with(int32_t format, const FM_FILE_IDENTIFIER_TYPE* file, int32_t* document, intptr_t flag1, intptr_t flag2,
                 intptr_t flag3, DT_DATA_HNDL target) {
    return flt_filter_load_and_call_f(FLT_FILTER_KIND_ANIMATION_IMPORT, format, ZV_SELECTOR_IMPORT_ANIMATION, 0,
                                      reinterpret_cast<intptr_t>(file), reinterpret_cast<intptr_t>(document), flag1,
                                      flag2, flag3, static_cast<intptr_t>(target.number()), 0) == EXC_ANSWER_DONE;
}

// Records the file as the model the skeleton came from: a file path record of id 'MODL'.
bool model_file_set_e(DT_DATA_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file) {
    // True means failure here. tidy ignores the result, so an import still stands when its model
    // record could not be added.
    FP_FILE_PATH_TYPE path = fp_file_path_create_f();
    if (!path) return true;
    dt_data_id_set(path, MODEL_FILE_PATH_ID);
    // The path is filled before it is inserted. If either step fails no skeleton holds the record,
    // so it is disposed here; after a successful insert it must be left alone.
    if (fp_file_path_set_e(path, file) || dt_data_element_hndl_insert_e(skeleton, path, -1)) {
        dt_data_dispose(path);
        return true;
    }
    return false;
}

// Makes an imported dance look native.
void tidy(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file) {
    dc_document_default_name_set(document, file->name, true);
    dn_dance_number_of_frames_update_f(document);
    for (int32_t i = 0; i < dn_dancer_count_get_f(document); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        DT_DATA_HNDL skeleton = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON);
        // Only a skeleton whose model creator is 0 gets the record; others keep what they came
        // with.
        if (skeleton && sk_skeleton_model_creator_get_f(skeleton) == 0) model_file_set_e(skeleton, file);
        if (chn_channels_orientation_separate_check_f(dancer)) chn_channels_orientation_unite_e(dancer, dancer);
    }
}

} // namespace

int32_t amf_animation_file_read_f(const FM_FILE_IDENTIFIER_TYPE* file, intptr_t flag1, intptr_t flag2) {
    // On this route the file is opened read-only and both flags go unused.
    if (dc_file_document_kind_get_f(file) == DC_KIND_DANCE)
        return dc_document_open_without_windows_f(file, FM_READ_ONLY);
    return amf_animation_file_read_using_filter_f(file, flag1, flag2);
}

int32_t amf_animation_file_read_using_filter_f(const FM_FILE_IDENTIFIER_TYPE* file, intptr_t flag1, intptr_t flag2) {
    return amf_animation_file_read_using_filter_extended_f(file, flag1, flag2, 0, nullptr);
}

int32_t amf_animation_file_read_using_filter_extended_f(const FM_FILE_IDENTIFIER_TYPE* file, intptr_t flag1,
                                                        intptr_t flag2, intptr_t flag3, DT_DATA_HNDL target) {
    int32_t document = DC_NO_DOCUMENT;
    const int32_t own = ffr_file_format_get_f(file);
    em_first_failure_class reason;
    // A reader that made a dance and then failed leaves it behind: it goes before the next one
    // tries (the file's own reader's reason goes first).
    auto failed = [&] {
        reason.take();
        if (document != DC_NO_DOCUMENT) dc_document_dispose_f(document, false);
        // Forgetting the disposed document keeps the cleanup after the loop from disposing it a
        // second time.
        document = DC_NO_DOCUMENT;
        // Without this reset, an error left by one reader would make the check after the loop
        // reject a good dance from a later one.
        em_error_count_set(0);
    };
    // When the format is 0 no filter is called, but failed() still runs and clears the error count
    // before the loop.
    bool read = own != 0 && import_with(own, file, &document, flag1, flag2, flag3, target);
    if (!read) failed();
    const int32_t count = flt_filter_count_get_f(FLT_FILTER_KIND_ANIMATION_IMPORT);
    for (int32_t i = 0; !read && i < count; ++i) {
        const int32_t format = flt_filter_format_get_by_index_f(FLT_FILTER_KIND_ANIMATION_IMPORT, i);
        // The file's own format has had its turn: with own format B and filters A, B, C the order
        // tried is B, A, C.
        if (format == 0 || format == own) continue;
        read = import_with(format, file, &document, flag1, flag2, flag3, target);
        if (!read) failed();
    }
    if (read && !em_error_occurred_f() && document != DC_NO_DOCUMENT) {
        tidy(document, file);
        return document;
    }
    // A filter that answered success but left an error or no dance hands back nothing.
    if (document != DC_NO_DOCUMENT) dc_document_dispose_f(document, false);
    // An error still standing here came from a filter that answered success, and it is left as it
    // is. Otherwise the kept reason is given back, and the general message with the file's name
    // follows only if that raised no error.
    if (!em_error_occurred_f()) reason.give_back();
    if (!em_error_occurred_f()) {
        char text[256];
        fmi_file_identifier_name_get_f(file, text, sizeof text);
        em_error_report_with_string_resource(AMF_STRING_NO_FILTER_READS, text);
    }
    return DC_NO_DOCUMENT;
}

DT_DATA_HNDL amf_animation_file_skeletons_get_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t document = amf_animation_file_read_using_filter_f(file, 1, 0);
    if (document == DC_NO_DOCUMENT) return nullptr;
    // The list has to be fetched while the document is still open, since the next step disposes
    // it.
    DT_DATA_HNDL list = dsk_document_skeletons_get_f(document);
    dc_document_dispose_f(document, false);
    return list;
}

bool amf_animation_file_check_f(const FM_FILE_IDENTIFIER_TYPE* file, intptr_t) {
    // A missing file is turned down before its kind is asked for. A native dance then passes
    // without consulting the filters, matching the direct route in amf_animation_file_read_f.
    if (!fm_file_exists_f(file)) return false;
    if (dc_file_document_kind_get_f(file) == DC_KIND_DANCE) return true;
    return flt_filter_kind_file_check_f(file, FLT_FILTER_KIND_ANIMATION_IMPORT);
}
