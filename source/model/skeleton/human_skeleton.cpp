#include "skeleton/human_skeleton.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include "component_manager/component_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dt_data/dt_data_traverse.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_file.h"

namespace {

constexpr int16_t NAME_SIZE = 256;

// Joints that wear the shirt (the green default colour).
constexpr int16_t SHIRT_JOINTS[] = {9,  10, 11, 14, 15, 16, 19, 20, 21, 22, 23, 24,
                                    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};

struct DefaultColour {
    gm_color_type colour;
    int16_t first;
    int16_t last;
};
constexpr DefaultColour DEFAULT_COLOURS[] = {
    {{0, 0, 48000, 0}, 0, 0},           {{0, 0, 48000, 0}, 36, 37},         {{0, 0, 48000, 0}, 40, 41},
    {{0, 38000, 0, 0}, 9, 11},          {{0, 38000, 0, 0}, 14, 16},         {{0, 38000, 0, 0}, 19, 35},
    {{28000, 15000, 15000, 0}, 38, 39}, {{28000, 15000, 15000, 0}, 42, 43}, {{60000, 50000, 40000, 0}, 1, 8},
    {{60000, 50000, 40000, 0}, 12, 13}, {{60000, 50000, 40000, 0}, 17, 18},
};

// Records of the joint-map file's copy left out: part geometry and attributes.
constexpr int32_t GEOMETRY_KINDS[] = {fourcc("03PM"), fourcc("03MP"), fourcc("O3UP"), fourcc("O3CP"),
                                      fourcc("O3CI"), fourcc("O3OP"), fourcc("O3OI"), fourcc("JATA")};
constexpr int32_t DATA_KIND_JOINT_ATTRIBUTES = fourcc("JATA");

// The open skeleton document of the file, or -1.
int32_t skeleton_document_open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t document = dc_document_find_by_file_idenitier_f(file);
    return document != DC_NO_DOCUMENT && dc_document_kind_get_f(document) == DC_KIND_SKELETON ? document
                                                                                              : DC_NO_DOCUMENT;
}

// The file of that name in the folder, the name made safe and given the skeleton extension when
// it has none.
void file_in_folder_get(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, const char* name, FM_FILE_IDENTIFIER_TYPE* out) {
    char file_name[NAME_SIZE], extension[FM_EXTENSION_LENGTH];
    st_str_copy_f(file_name, name, NAME_SIZE);
    sdc_file_name_sanitize(file_name);
    char base[NAME_SIZE];
    st_str_copy_f(base, file_name, NAME_SIZE);
    if (!fme_file_extension_get_f(file_name, extension) &&
        ffr_file_format_extension_default_get_f(SDC_FILE_TYPE, extension) && extension[0])
        fme_file_extension_add(file_name, NAME_SIZE, base, extension);
    fmi_file_identifier_null_set(out);
    fmi_file_identifier_name_set_f(out, file_name);
    out->volume_ref_num = folder->volume_ref_num;
    out->directory_id = folder->directory_id;
}

// A skeleton's hierarchy as the comparison of hierarchies reads it: each joint's first child and
// next sibling.
std::vector<int16_t> hierarchy_links(SK_SKELETON_HNDL skeleton) {
    std::vector<int16_t> links;
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
        links.push_back(skj_first_child_get_f(skeleton, j));
        links.push_back(skj_next_sibling_get_f(skeleton, j));
    }
    return links;
}

// The hierarchy of a figure file as read while the file stays as it was (same item, size and
// modification time), so that a search made for every dancer of a dance whose figure is found
// nowhere reads each built-in figure file once. Run state, as the file system's listings are;
// plain numbers only, no records. Null when the file holds no skeleton.
const std::vector<int16_t>* file_hierarchy(const FM_FILE_IDENTIFIER_TYPE* file) {
    struct Read {
        int32_t item;
        int64_t size, modified;
        int32_t nanoseconds;
        bool skeleton;
        std::vector<int16_t> links;
    };
    static std::map<std::tuple<int16_t, int32_t, std::string>, Read> read;
    HF_CATALOG_INFO info;
    if (fm_file_info_get_f(file, &info) != 0) return nullptr;
    const int16_t volume = file->volume_ref_num; // the identifier is packed: copied, never bound
    const int32_t folder = file->directory_id;
    Read& r = read[{volume, folder, std::string(file->name)}];
    if (r.item != info.own_id || r.size != info.data_size || r.modified != info.modified ||
        r.nanoseconds != info.modified_nanoseconds) {
        const int32_t document = dc_document_open_without_windows_f(file, FM_READ_ONLY);
        DT_DATA_HNDL data = dc_document_data_hndl_get_f(document);
        r = Read{info.own_id,
                 info.data_size,
                 info.modified,
                 info.modified_nanoseconds,
                 data && dt_data_kind_get_f(data) == DT_DATA_KIND_SKELETON,
                 {}};
        if (r.skeleton) r.links = hierarchy_links(data);
        if (document != DC_NO_DOCUMENT) dc_document_dispose_f(document, false);
        em_error_reset();
    }
    return r.skeleton ? &r.links : nullptr;
}

// The figure of the file, open or read; a file that is not there is not tried (a dance whose
// figure is found nowhere asks for every dancer).
SK_SKELETON_HNDL figure_get_if_there(const FM_FILE_IDENTIFIER_TYPE* file) {
    if (dc_document_find_by_file_idenitier_f(file) == DC_NO_DOCUMENT && !fm_file_exists_f(file)) return nullptr;
    return sdc_skeleton_get_by_file_identifier_f(file);
}

} // namespace

SK_SKELETON_HNDL hms_human_skeleton_get_f() {
    sdc_skeleton_document_initialize();
    FM_FILE_IDENTIFIER_TYPE file;
    SK_SKELETON_HNDL skeleton = nullptr;
    if (hms_human_skeleton_file_identifier_get_f(&file)) {
        int32_t document = skeleton_document_open_f(&file);
        if (document != DC_NO_DOCUMENT) return sdc_skeleton_document_skeleton_get_f(document);
        document = dc_document_read_f(&file, FM_READ_ONLY);
        skeleton = sdc_skeleton_document_skeleton_get_f(document);
        if (document != DC_NO_DOCUMENT && !skeleton) dc_document_dispose_f(document, false);
        // Memory that ran out is no missing file: another figure never stands in for the human
        // one (a dancer would take it for a figure of its own), and the memory error stays.
        if (!skeleton && mm_memory_error_first_f()) return nullptr;
    }
    if (!skeleton) skeleton = hms_human_skeleton_get_by_name_f(HMS_FALLBACK_NAME);
    if (skeleton) {
        hms_human_skeleton_joint_maps_unify_f(skeleton);
        return skeleton;
    }
    em_error_reset();
    char folder[NAME_SIZE] = {};
    st_string_get_f(folder, HMS_STRING_FOLDER);
    em_error_report_with_string_resource(HMS_STRING_NOT_FOUND, folder);
    return nullptr;
}

bool hms_human_skeleton_check_f(SK_SKELETON_HNDL skeleton) {
    return skeleton && sk_skeleton_model_creator_get_f(skeleton) == SK_MODEL_CREATOR_HUMAN;
}

bool hms_human_skeleton_is_f(SK_SKELETON_HNDL skeleton) {
    if (!skeleton) return false;
    FM_FILE_IDENTIFIER_TYPE file;
    if (hms_human_skeleton_file_identifier_get_f(&file)) {
        const int32_t document = skeleton_document_open_f(&file);
        if (document != DC_NO_DOCUMENT) return skeleton == sdc_skeleton_document_skeleton_get_f(document);
    }
    // Without the human skeleton's file open the skeleton can be the human skeleton only as the
    // open fallback figure, and then only when the human skeleton's file cannot be read.
    if (!hms_human_skeleton_file_identifier_get_given_name_f(&file, HMS_FALLBACK_NAME)) return false;
    const int32_t fallback = skeleton_document_open_f(&file);
    return fallback != DC_NO_DOCUMENT && skeleton == sdc_skeleton_document_skeleton_get_f(fallback) &&
           skeleton == hms_human_skeleton_get_f();
}

bool hms_human_skeleton_directory_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    FM_FILE_IDENTIFIER_TYPE folder;
    char name[NAME_SIZE] = {};
    en_application_file_identifier_get(&folder);
    if (fmi_file_identifier_not_real_file_f(&folder) || !st_string_get_f(name, HMS_STRING_FOLDER)) return false;
    fmi_file_identifier_name_set_f(&folder, name);
    return dir_file_to_directory_identifier_f(&folder, out);
}

bool hms_user_figures_directory_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out, bool make) {
    char name[NAME_SIZE] = {};
    return st_string_get_f(name, HMS_STRING_USER_FOLDER) && cca_user_directory_get_f(name, out, make);
}

bool hms_figure_file_identifier_get_given_name_f(FM_FILE_IDENTIFIER_TYPE* out, const char* name) {
    DIR_DIRECTORY_IDENTIFIER_TYPE own;
    if (hms_user_figures_directory_get_f(&own, false)) {
        file_in_folder_get(&own, name, out);
        if (dir_file_exists_f(out)) return true;
    }
    return hms_human_skeleton_file_identifier_get_given_name_f(out, name);
}

bool hms_human_skeleton_file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    char name[NAME_SIZE] = {};
    return st_string_get_f(name, HMS_STRING_HUMAN_FILE) &&
           hms_human_skeleton_file_identifier_get_given_name_f(out, name);
}

bool hms_human_skeleton_file_identifier_get_given_name_f(FM_FILE_IDENTIFIER_TYPE* out, const char* name) {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    if (!hms_human_skeleton_directory_get_f(&folder)) return false;
    file_in_folder_get(&folder, name, out);
    return true;
}

SK_SKELETON_HNDL hms_human_skeleton_get_by_name_f(const char* name) {
    FM_FILE_IDENTIFIER_TYPE file;
    return hms_human_skeleton_file_identifier_get_given_name_f(&file, name)
               ? hms_human_skeleton_get_by_file_identifier_f(&file)
               : nullptr;
}

SK_SKELETON_HNDL hms_human_skeleton_get_by_file_identifier_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    SK_SKELETON_HNDL skeleton = figure_get_if_there(file);
    if (!skeleton) {
        em_error_reset();
        char name[NAME_SIZE];
        FM_FILE_IDENTIFIER_TYPE built_in;
        if (fmi_file_identifier_name_get_f(file, name, NAME_SIZE) &&
            hms_human_skeleton_file_identifier_get_given_name_f(&built_in, name))
            skeleton = figure_get_if_there(&built_in);
    }
    em_error_reset();
    return skeleton;
}

bool hms_human_skeleton_file_check_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    return ffr_file_format_get_f(file) == SDC_FILE_TYPE;
}

bool hms_human_skeleton_name_get_from_file_id_f(const FM_FILE_IDENTIFIER_TYPE* file, char* out) {
    char text[NAME_SIZE];
    fmi_file_identifier_name_get_f(file, text, NAME_SIZE);
    fme_file_extension_remove(text, out, NAME_SIZE);
    return true;
}

bool hms_human_skeleton_file_skeleton_match_f(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t document = dc_document_open_without_windows_f(file, FM_READ_ONLY);
    DT_DATA_HNDL data = dc_document_data_hndl_get_f(document);
    bool match =
        data && dt_data_kind_get_f(data) == DT_DATA_KIND_SKELETON && skc_skeletons_heiarchy_equal_f(data, skeleton);
    if (document != DC_NO_DOCUMENT) dc_document_dispose_f(document, false);
    em_error_reset();
    return match;
}

bool hms_human_skeleton_file_search_f(SK_SKELETON_HNDL skeleton, FM_FILE_IDENTIFIER_TYPE* out) {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    if (!hms_human_skeleton_directory_get_f(&folder)) return false;
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE file;
    const std::vector<int16_t> links = hierarchy_links(skeleton);
    while (dir_file_next_get_f(&folder, &index, nullptr, &file)) {
        // Only skeleton files count: the joint-map file holds a human copy too.
        if (!hms_human_skeleton_file_check_f(&file)) continue;
        const std::vector<int16_t>* found = file_hierarchy(&file);
        if (!found || *found != links) continue;
        dir_directory_search_ref_dispose(index);
        *out = file;
        return true;
    }
    dir_directory_search_ref_dispose(index);
    return false;
}

int32_t hms_human_skeleton_joint_map_document_get_f(SK_SKELETON_HNDL human, const FM_FILE_IDENTIFIER_TYPE* file) {
    int32_t document = dc_document_find_by_file_idenitier_f(file);
    if (document != DC_NO_DOCUMENT) return document;
    // Only a file of the joint maps' own kind is read as them: any other document there (a
    // dance put in its place) is as damaged as one cut short.
    if (dc_file_document_kind_get_f(file) == DC_KIND_GENERIC) {
        document = dc_document_read_f(file, FM_READ_WRITE);
        if (document != DC_NO_DOCUMENT) return document;
        em_error_reset();
        document = dc_document_read_f(file, FM_READ_ONLY);
        if (document != DC_NO_DOCUMENT) return document;
    }
    em_error_reset();
    // The user's joint maps are never lost without a word: a file that does not read is kept
    // under a name that says so before a new one is made from the skeleton.
    dc_document_file_set_aside_f(file, DC_STRING_SET_ASIDE);
    if (dc_document_create_e(DC_KIND_GENERIC, &document)) return DC_NO_DOCUMENT;
    SK_SKELETON_HNDL copy =
        dt_data_duplicate_partial_f(human, static_cast<int16_t>(std::size(GEOMETRY_KINDS)), GEOMETRY_KINDS);
    if (!copy) {
        dc_document_dispose_f(document, false);
        return DC_NO_DOCUMENT;
    }
    dc_document_data_hndl_set(document, copy);
    if (!dc_document_save_as_file_e(document, file))
        fm_file_type_and_creator_set_e(file, HMS_JOINT_MAP_FILE_TYPE, FM_CREATOR);
    return document;
}

bool hms_human_skeleton_joint_map_file_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    char name[NAME_SIZE] = {};
    FM_FILE_IDENTIFIER_TYPE built_in;
    if (!st_string_get_f(name, HMS_STRING_JOINT_MAP_FILE) ||
        !hms_human_skeleton_file_identifier_get_given_name_f(&built_in, name) ||
        !fmi_file_identifier_name_get_f(&built_in, name, NAME_SIZE))
        return false;
    DIR_DIRECTORY_IDENTIFIER_TYPE preferences;
    if (!dir_directory_find_by_index_f(&preferences, DIR_INDEX_PREFERENCES) ||
        !dir_directory_child_file_identifier_get_f(&preferences, name, out)) {
        *out = built_in;
        return true;
    }
    // A copy that cannot be made is no failure: the file is then made afresh from the skeleton.
    if (!dir_file_exists_f(out) && dir_file_exists_f(&built_in)) {
        const int16_t errors = em_error_count_get_f();
        fm_file_copy_e(&built_in, out);
        em_error_count_set(errors);
    }
    return true;
}

bool hms_human_skeleton_joint_maps_unify_f(SK_SKELETON_HNDL human) {
    if (!hms_human_skeleton_check_f(human)) return true;
    FM_FILE_IDENTIFIER_TYPE file;
    if (!hms_human_skeleton_joint_map_file_get_f(&file)) return false;
    // Held while the file is read: closing a document that fails to read purges the skeleton
    // documents nobody holds, this one's own among them.
    dt_data_reference_add_f(human, static_cast<dt_ref_kind_type>(dt_data_store_references_on_disk_get_f(human)));
    const int32_t document = hms_human_skeleton_joint_map_document_get_f(human, &file);
    if (document == DC_NO_DOCUMENT) {
        dt_data_dispose(human);
        return false;
    }
    DT_DATA_HNDL data = dc_document_data_hndl_get_f(document);
    if (DT_DATA_HNDL attributes = dts_data_search_f(data, DATA_KIND_JOINT_ATTRIBUTES, 0)) {
        for (int32_t i = 0; i < dt_data_element_count_get_f(attributes); ++i)
            dt_data_memory_only_set(dt_data_element_hndl_get_f(attributes, i), 1);
        dt_data_dispose(attributes);
    }
    // Saved at quit only when a map changes (hms_human_skeleton_joint_maps_changed): the
    // user's file is left alone otherwise.
    dc_document_remember_resume_file_set(document, false);
    DT_DATA_HNDL skeletons = dsk_document_skeletons_get_f(document);
    for (int32_t i = 0; i < dt_data_element_count_get_f(skeletons); ++i) {
        SK_SKELETON_HNDL s = dt_data_element_hndl_get_f(skeletons, i);
        if (!skc_skeletons_equal_f(s, human)) continue;
        for (int32_t id : {JTM_SKELETON_ID_DEST, JTM_SKELETON_ID_SOURCE}) {
            DT_DATA_HNDL shared = sjm_skeleton_joints_maps_list_get_f(s, id);
            DT_DATA_HNDL own = dt_data_element_hndl_find_f(human, SJM_DATA_KIND_JOINTS_MAPS_LIST, id);
            if (!shared || shared == own) continue;
            if (own) dt_data_element_data_hndl_delete(human, own);
            dtr_data_reference_element_insert_f(human, shared, -1);
        }
    }
    dt_data_dispose(skeletons);
    dt_data_dispose(human);
    return true;
}

void hms_human_skeleton_joint_maps_changed(SK_SKELETON_HNDL skeleton) {
    if (!hms_human_skeleton_check_f(skeleton)) return;
    FM_FILE_IDENTIFIER_TYPE file;
    const int16_t errors = em_error_count_get_f();
    if (hms_human_skeleton_joint_map_file_get_f(&file)) {
        const int32_t document = dc_document_find_by_file_idenitier_f(&file);
        if (document != DC_NO_DOCUMENT) dc_document_changed_view_set(document);
    }
    em_error_count_set(errors);
}

void hms_human_skeleton_default_color_set(SK_SKELETON_HNDL skeleton) {
    for (const DefaultColour& c : DEFAULT_COLOURS)
        for (int16_t j = c.first; j <= c.last; ++j) skl_skeleton_joint_color_set(skeleton, j, &c.colour);
}

void hms_human_skeleton_color_shirt_set(SK_SKELETON_HNDL skeleton, DT_DATA_HNDL table, const gm_color_type* colour) {
    if (!table) return;
    for (int16_t j : SHIRT_JOINTS) skj_joint_color_table_entry_set(skeleton, j, table, colour);
}
