// The list of a joint map's entries in the joint-map editor: one row per entry, its source
// range on the left half and its destination range on the right, each half in its own
// skeleton's joint colour. Selections made in the two skeleton views go into the selected
// entry (source) or pick the entry and set its range (destination); the list keeps one undo
// copy of the map.
#pragma once

#include <cstdint>

#include "skeleton/joint_map.h"
#include "skeleton/joint_selection.h"
#include "view_framework/list_view.h"

constexpr int16_t JLV_TEXT_SIZE = 9;
constexpr int16_t JLV_RANGE_TEXT_SIZE = 257;

// The text of a range (JLV_RANGE_TEXT_SIZE bytes): "<None>" when unmapped, else "first-second"
// or the first name alone; with `joint_fallback`, a range without names reads "Joint <id>".
void jlv_range_text_get(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, bool joint_fallback, char* out);
// Draws the range's text at the pen, fitted to width pixels with an ellipsis.
void jlv_draw_range(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, int16_t width);

class jlv_joint_map_list_view : public clv_custom_list_view {
public:
    // A list of 0 rows, one column and a vertical scroll bar in text size 9; null after an error.
    static jlv_joint_map_list_view* joint_map_list_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                 int16_t left, int16_t bottom, int16_t right);

    // Shows the map itself (not copied), its copy the new undo state; one row per entry.
    void joints_maps_set(JTM_JOINTS_MAPS_TYPE map);
    JTM_JOINTS_MAPS_TYPE joints_maps_get_f() const { return map_; }
    // One row per entry of the map as it now stands, redrawn; the undo copy is kept.
    void rows_update();
    // Stores both skeletons as given (references are resolved when read). The error state.
    bool skeletons_set_e(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination);
    SK_SKELETON_HNDL source_skeleton_get_f() const;
    SK_SKELETON_HNDL dest_skeleton_get_f() const;
    // The selected row's entry; false (out untouched) when no row is selected.
    bool current_joint_map_get_f(JTM_JOINT_MAP_TYPE* entry);
    // Writes the entry at the selected row, its mirror twin mapped too when the map asks for it.
    void current_joint_map_set(const JTM_JOINT_MAP_TYPE* entry);
    // Clears the selection, then selects the selected entry's source (destination) range in it.
    void source_selection_get(JTS_SELECTION_HNDL selection);
    void dest_selection_get(JTS_SELECTION_HNDL selection);
    // The range the source selection spans becomes the selected entry's source (undo saved first).
    void source_selection_handle(JTS_SELECTION_HNDL selection);
    // The entry whose destination holds the selection's start gets the selected range and is
    // selected; with none the list's selection is cleared.
    void dest_selection_handle(JTS_SELECTION_HNDL selection);
    // The map into the undo copy, and back (the list redrawn).
    void update_undo();
    void undo();
    // The colours a row's halves are drawn in: each half its own skeleton's colour of its start
    // joint. False for a row outside the map or without both skeletons.
    bool row_colors_get_f(int32_t row, gm_color_type* source, gm_color_type* destination);

    void dispose() override;
    // The source range's text without the joint-number fallback.
    bool row_string_get(int32_t row, char* buffer, int16_t size) override;
    void cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected) override;

private:
    JTM_JOINTS_MAPS_TYPE map_{};
    JTM_JOINTS_MAPS_TYPE undo_{};
    SK_SKELETON_HNDL source_{};
    SK_SKELETON_HNDL destination_{};

    void range_selection_get(JTS_SELECTION_HNDL selection, bool source);
};
