// The joint map preview panel: the joint maps a skeleton-info file keeps with its first
// skeleton, one map at a time in the joint map list, chosen in a strip of rows "source >
// destination" above it. The file is opened without windows (an open one is shared) and
// released again in close.
#pragma once

#include <cstdint>

#include "file_browser/file_panel.h"
#include "skeleton/skeleton.h"

class cmb_combo_box_class;
class jlv_joint_map_list_view;

constexpr int16_t JMP_VIEW_KIND = 1000;
constexpr int16_t JMP_ROW_SIZE = 256;
constexpr int16_t JMP_BOX_HEIGHT = 20;
constexpr int16_t JMP_LIST_TOP = 25;
constexpr const char* JMP_HUMAN_SKELETON_NAME = "Zelvatrope Human Skeleton";

class jmp_joint_map_preview_panel_class : public fpn_file_panel_class {
public:
    // A panel with its list and map strip; null (disposed) after an error.
    static jmp_joint_map_preview_panel_class* joint_map_preview_panel_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t kind, int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right);
    // Sets the document to -1, clears the document-held flag and initialises the file panel.
    // The error state.
    bool joint_map_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                        int16_t bottom, int16_t right);
    // The list below and, when it was made, the strip of maps above. The error state.
    bool create_e() override;
    // Takes skeleton-info files (and files whose header says kind 5) and shows their maps; one
    // that cannot be read is refused with its error on the stack, for the chooser to show.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    // Releases the document the panel opened with its search lists.
    void close() override;
    int32_t document_id_get_f() override { return document_; }
    // Stores the document, nothing else.
    void document_id_set(int32_t document) { document_ = document; }
    // Shows the document's maps: -1 hides the list (1); the one shown already, 1; another, the
    // first map shown (1), or no map when it has none (0).
    int32_t document_change_f(int32_t document);
    jlv_joint_map_list_view* main_view_get_f() const { return list_view_; }
    cmb_combo_box_class* map_box_get_f() const { return map_box_; }
    // The joint map records of the first skeleton, searched through; whether there is a list.
    bool maps_list_create_f();
    // One strip row per map, "source > destination" by model file name; the number of maps.
    int32_t list_build();
    // The skeleton to show a map's side against: the first skeleton for none, the built-in
    // human for one equal to it, else a copy of an identical one another open document holds
    // (owned by the panel until the next map), else the skeleton itself.
    SK_SKELETON_HNDL best_skeleton_get_f(SK_SKELETON_HNDL skeleton);
    // Shows map `index` (-1 or past the end: none) against its best skeletons.
    void map_change(int32_t index);
    // Choosing a row of the strip shows its map; 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // Closes first.
    void dispose() override;
    // The panel, then its children / the children, then the panel.
    void show() override;
    void hide() override;

private:
    jlv_joint_map_list_view* list_view_ = nullptr;
    cmb_combo_box_class* map_box_ = nullptr;
    DT_DATA_HNDL maps_list_{};
    int32_t document_ = -1;
    DT_DATA_HNDL skeleton_list_{};
    SK_SKELETON_HNDL first_skeleton_{};
    bool document_held_ = false;
    // The copies best_skeleton_get_f made for the map shown.
    SK_SKELETON_HNDL copies_[2]{};

    void lists_dispose();
    void copies_dispose();
    // The model file's name of the skeleton (the first skeleton standing for none).
    void skeleton_name_get(SK_SKELETON_HNDL skeleton, char* out, int16_t size);
};
