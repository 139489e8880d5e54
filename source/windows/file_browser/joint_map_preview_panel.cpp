/*
 * Shows the joint maps kept with the first skeleton of a document, one map at a time. open_f opens
 * the file's document and passes it to document_change_f, which finds the first skeleton and its
 * map records, fills the strip through list_build and shows map 0. A choice in the strip comes
 * back through childs_message_f to map_change, which picks a skeleton for both sides and hands
 * them to the list with the map. Letting go runs the other way: the list view drops map and
 * skeletons, then the panel's copies go, then the search lists, and last the document.
 */
#include "file_browser/joint_map_preview_panel.h"

#include <cstdio>

#include "core/error_manager.h"
#include "documents/document.h"
#include "dt_data/dt_data_traverse.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "joint_map_window/joint_map_list_view.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_map.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_info_file.h"
#include "skeleton/skeleton_model_file.h"
#include "view_framework/popup_menus.h"

namespace {

constexpr int16_t kJointMapListId = 0;
constexpr int16_t kJointMapBoxId = 1;
constexpr int16_t kJointMapHeaderKind = DC_KIND_RESERVED;

// The first skeleton another open document holds with the same hierarchy and joint names; null
// when none.
SK_SKELETON_HNDL identical_skeleton_find_f(SK_SKELETON_HNDL skeleton, int32_t except) {
    // The excepted document gets a null data handle, so nothing is found in it and the loop moves
    // on. The search list is disposed before the match is returned, but the match is an element of
    // the other document's data: the caller duplicates it and must not dispose it.
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_ANY)) {
        DT_DATA_HNDL data = d == except ? DT_DATA_HNDL() : dc_document_data_hndl_get_f(d);
        DT_DATA_HNDL found = data ? dts_data_search_f(data, DT_DATA_KIND_SKELETON, 0) : DT_DATA_HNDL();
        SK_SKELETON_HNDL match{};
        for (int32_t i = 0; found && !match && i < dt_data_element_count_get_f(found); ++i) {
            SK_SKELETON_HNDL candidate = dt_data_element_hndl_get_f(found, i);
            if (candidate && candidate != skeleton && skc_skeletons_heiarchy_equal_f(candidate, skeleton) &&
                skc_skeletons_names_equal_f(candidate, skeleton))
                match = candidate;
        }
        dt_data_dispose(found);
        if (match) return match;
    }
    return nullptr;
}

} // namespace

jmp_joint_map_preview_panel_class* jmp_joint_map_preview_panel_class::joint_map_preview_panel_create_f(
    ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    return fpn_panel_create_f(&jmp_joint_map_preview_panel_class::joint_map_preview_panel_init_e, parent, id, kind, top,
                              left, bottom, right);
}

bool jmp_joint_map_preview_panel_class::joint_map_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind,
                                                                       int16_t top, int16_t left, int16_t bottom,
                                                                       int16_t right) {
    document_ = -1;
    document_held_ = false;
    return file_panel_init_e(parent, id, kind, top, left, bottom, right);
}

bool jmp_joint_map_preview_panel_class::create_e() {
    list_view_ = jlv_joint_map_list_view::joint_map_list_view_create_f(this, kJointMapListId, JMP_LIST_TOP, 0, 0, 0);
    // The strip takes 0 to 20 and the list starts at 25, which leaves a gap of 5 between them.
    // Without a list no strip is made, and the panel counts as failed.
    if (list_view_) map_box_ = cmb_combo_box_class::combo_box_create_f(this, kJointMapBoxId, 0, 0, JMP_BOX_HEIGHT, 0);
    return !list_view_ || !map_box_ || em_error_occurred_f();
}

bool jmp_joint_map_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    fpn_file_panel_class::open_f(file);
    if (!fmi_file_identifier_not_real_file_f(file) && !dir_directory_file_identifier_f(file) &&
        (ffr_file_format_get_f(file) == SKI_FILE_TYPE || dc_file_document_kind_get_f(file) == kJointMapHeaderKind)) {
        const int32_t document = document_open_f(file);
        // One that cannot be read goes on with its error: the chooser shows the message.
        if (document != -1) {
            // The result is not looked at: a skeleton file without maps gives 0 here and is still
            // taken, with its list hidden.
            document_change_f(document);
            // Set after document_change_f, because the close() in there clears the flag and
            // releases the document held before. Set earlier, the flag would be lost and the new
            // document never released.
            document_held_ = true;
            return true;
        }
    }
    close();
    hide();
    return false;
}

int32_t jmp_joint_map_preview_panel_class::document_change_f(int32_t document) {
    if (document == -1) {
        close();
        if (list_view_) list_view_->hide();
        return 1;
    }
    if (document == document_) return 1;
    close();
    document_ = document;
    // close() returns at once for a document the panel does not hold, so the lists of such a
    // document are dropped here.
    lists_dispose();
    if (DT_DATA_HNDL data = dc_document_data_hndl_get_f(document)) {
        // The list is the panel's to dispose; first_skeleton_ is just an element of it and is
        // cleared, not disposed.
        skeleton_list_ = dts_data_search_f(data, DT_DATA_KIND_SKELETON, 0);
        if (skeleton_list_ && dt_data_element_count_get_f(skeleton_list_) > 0)
            first_skeleton_ = dt_data_element_hndl_get_f(skeleton_list_, 0);
    }
    if (first_skeleton_) maps_list_create_f();
    // A missing strip also makes list_build answer 0, so the document then counts as one without
    // maps.
    if (!maps_list_ || list_build() == 0) {
        map_change(-1);
        if (list_view_) list_view_->hide();
        return 0;
    }
    map_change(0);
    if (map_box_) map_box_->value_set(0);
    if (list_view_) {
        list_view_->show();
        // Laid out while hidden, the list takes its place now.
        list_view_->resize();
        list_view_->draw_flag_set_f(true);
    }
    return 1;
}

bool jmp_joint_map_preview_panel_class::maps_list_create_f() {
    dt_data_dispose(maps_list_);
    maps_list_ = first_skeleton_ && dc_document_data_hndl_get_f(document_)
                     ? dts_data_search_f(first_skeleton_, JTM_DATA_KIND_JOINTS_MAPS, 0)
                     : DT_DATA_HNDL();
    return maps_list_ != nullptr;
}

void jmp_joint_map_preview_panel_class::skeleton_name_get(SK_SKELETON_HNDL skeleton, char* out, int16_t size) {
    FP_FILE_PATH_TYPE model = sk_skeleton_model_file_path_get_f(skeleton ? skeleton : first_skeleton_);
    // Emptied first, so that the test below also catches a skeleton without a model path; both
    // cases get the built-in skeleton's name.
    out[0] = 0;
    if (model) fp_file_path_file_name_get(model, out, size);
    if (!out[0]) std::snprintf(out, size_t(size), "%s", JMP_HUMAN_SKELETON_NAME);
}

int32_t jmp_joint_map_preview_panel_class::list_build() {
    if (!map_box_) return 0;
    map_box_->empty_list();
    const int32_t count = maps_list_ ? dt_data_element_count_get_f(maps_list_) : 0;
    for (int32_t i = 0; i < count; ++i) {
        JTM_JOINTS_MAPS_TYPE map = dt_data_element_hndl_get_f(maps_list_, i);
        // Two names of 255 characters and the " > " between them make 513, of which the row keeps
        // 255 and the terminator. snprintf still answers 513 then, so the row is appended; a
        // negative answer leaves it out.
        char source[JMP_ROW_SIZE] = "", destination[JMP_ROW_SIZE] = "", row[JMP_ROW_SIZE] = "";
        skeleton_name_get(jtm_joint_map_source_skeleton_get_f(map), source, JMP_ROW_SIZE);
        skeleton_name_get(jtm_joint_map_dest_skeleton_get_f(map), destination, JMP_ROW_SIZE);
        // A row longer than the strip's rows is cut.
        if (std::snprintf(row, sizeof row, "%s > %s", source, destination) >= 0) map_box_->row_append_string_f(row);
    }
    return count;
}

SK_SKELETON_HNDL jmp_joint_map_preview_panel_class::best_skeleton_get_f(SK_SKELETON_HNDL skeleton) {
    if (!skeleton) return first_skeleton_;
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    if (human && skc_skeletons_equal_f(skeleton, human)) return human;
    if (SK_SKELETON_HNDL identical = identical_skeleton_find_f(skeleton, document_)) {
        // A copy is shown because the other document may close while this map is still on view. If
        // copying fails, the error is cleared and the map's own skeleton serves instead.
        if (SK_SKELETON_HNDL copy = dt_data_duplicate_f(identical)) return copy;
        em_error_reset();
    }
    return skeleton;
}

void jmp_joint_map_preview_panel_class::map_change(int32_t index) {
    if (!list_view_) return;
    // An index outside the list gives a null map, which empties the view below and stops there.
    JTM_JOINTS_MAPS_TYPE map = index >= 0 && maps_list_ && index < dt_data_element_count_get_f(maps_list_)
                                   ? dt_data_element_hndl_get_f(maps_list_, index)
                                   : JTM_JOINTS_MAPS_TYPE();
    // The list lets go of the previous skeletons before their copies go.
    list_view_->joints_maps_set(JTM_JOINTS_MAPS_TYPE());
    list_view_->skeletons_set_e(nullptr, nullptr);
    copies_dispose();
    if (!map) return;
    const SK_SKELETON_HNDL sides[2] = {jtm_joint_map_source_skeleton_get_f(map),
                                       jtm_joint_map_dest_skeleton_get_f(map)};
    SK_SKELETON_HNDL best[2]{};
    for (int i = 0; i < 2; ++i) {
        // best_skeleton_get_f does not say whether it made a copy, so that is worked out by
        // comparison. For a side without a skeleton it answers first_skeleton_: this differs from
        // the null side but matches the third test, so it is not taken for a copy and never
        // disposed.
        best[i] = best_skeleton_get_f(sides[i]);
        // The panel owns a copy that is none of the document's or the built-in skeletons.
        if (best[i] && best[i] != sides[i] && best[i] != first_skeleton_ && best[i] != hms_human_skeleton_get_f())
            copies_[i] = best[i];
    }
    // Skeletons go in before the map and come out after it, so the list is not given a map while
    // it has no skeletons.
    list_view_->skeletons_set_e(best[0], best[1]);
    list_view_->joints_maps_set(map);
}

void jmp_joint_map_preview_panel_class::copies_dispose() {
    for (SK_SKELETON_HNDL& copy : copies_) {
        dt_data_dispose(copy);
        copy = SK_SKELETON_HNDL();
    }
}

void jmp_joint_map_preview_panel_class::lists_dispose() {
    dt_data_dispose(maps_list_);
    dt_data_dispose(skeleton_list_);
    maps_list_ = skeleton_list_ = DT_DATA_HNDL();
    first_skeleton_ = SK_SKELETON_HNDL();
}

int32_t jmp_joint_map_preview_panel_class::childs_message_f(ve_view_class* sender, int32_t, intptr_t) {
    // The null test matters while there is no strip, when a null sender would equal map_box_. The
    // row is read from the strip, not from the message.
    if (sender && sender == map_box_) map_change(map_box_->value_get_f());
    return 0;
}

void jmp_joint_map_preview_panel_class::close() {
    // A document given straight to document_change_f belongs to its caller, so it is not released
    // here.
    if (!document_held_) return;
    document_held_ = false;
    if (list_view_) {
        list_view_->joints_maps_set(JTM_JOINTS_MAPS_TYPE());
        list_view_->skeletons_set_e(nullptr, nullptr);
        copies_dispose();
        lists_dispose();
    }
    if (map_box_) map_box_->empty_list();
    if (document_ != -1) {
        // Released after the lists and copies are gone, since the lists were searched out of this
        // document's data.
        document_release(document_);
        document_ = -1;
    }
}

void jmp_joint_map_preview_panel_class::dispose() {
    // close() still calls the list and the strip, so it comes before the file panel's own dispose.
    close();
    fpn_file_panel_class::dispose();
}

void jmp_joint_map_preview_panel_class::show() {
    fpn_file_panel_class::show();
    // The list stays hidden for a document without maps, as document_change_f left it; the strip
    // is shown either way.
    if (list_view_ && maps_list_ && dt_data_element_count_get_f(maps_list_) > 0) {
        list_view_->show();
        list_view_->resize();
    }
    if (map_box_) map_box_->show();
}

void jmp_joint_map_preview_panel_class::hide() {
    if (list_view_) list_view_->hide();
    if (map_box_) map_box_->hide();
    fpn_file_panel_class::hide();
}
