// The figure edit view: the posing view at the centre of the figure editor (child 0). It takes
// its dancer and its attribute display from the window around it, keeps a stage floor of its own
// ('FEVS', 4.75 m square unless the preferences hold one) for the floor drawn under the figure,
// and colours its background from that floor. A movie file dropped on it becomes a movie
// background of its dancer from the window's frame.
#pragma once

#include <cstdint>

#include "figure_drawing/skeleton_edit_view.h"

constexpr int32_t FEV_STAGE_FLOOR_ID = fourcc("FEVS");
constexpr int16_t FEV_VIEW_KIND = 102;
constexpr float FEV_STAGE_SIZE = 4.75f;
// Colour-map entries the view draws with: the floor's stage colour and its background.
constexpr int16_t FEV_COLOR_STAGE = 5, FEV_COLOR_BACKGROUND = 4;

class fev_figure_edit_view_class : public sev_skeleton_edit_view_class {
public:
    // A view in parent at the relative bounds; null (the half-made view disposed, the error
    // recorded) when it cannot be made.
    static fev_figure_edit_view_class* create_figure_edit_view_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                                 int16_t top, int16_t left, int16_t bottom,
                                                                 int16_t right, const char* title);
    // The posing view, then its stage floor. The error state.
    bool init_figure_edit_view_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                 int16_t bottom, int16_t right, const char* title);

    // Background and foreground from the floor's colours; without a floor the parent's.
    void color_setup() override;
    // The parent dance window's flag.
    bool display_with_attributes_get_f() override;
    // The parent window's dancer; null outside dances.
    DT_DATA_HNDL dancer_get_f() override;
    // Whether a dropped file would become a background: a movie, with a dancer to hold it.
    bool drag_file_acceptable_f(DragRef drag, const gm_2d_point_type* point,
                                const FM_FILE_IDENTIFIER_TYPE* file) override;
    // A movie becomes a new background of the dancer starting at the window's frame; false for
    // other files or without a dancer.
    bool drag_file_receive_e(DragRef drag, const gm_2d_point_type* point, const FM_FILE_IDENTIFIER_TYPE* file) override;
    // A selected background moved or resized by its handles stores its placement at the frame.
    int32_t childs_message_f(ve_view_class* child, int32_t message, intptr_t value) override;
};
