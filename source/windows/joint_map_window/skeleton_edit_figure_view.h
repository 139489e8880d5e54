// The rendered preview of the skeleton edit dialog: the camera's figure joint selection view
// showing the dialog's dancer at frame 0 in the dialog's own pose (when it was given one), and,
// unless hidden, the reference mesh dancer the figure's skeleton carries.
#pragma once

#include <cstdint>

#include "camera/joint_selection_view.h"
#include "skeleton/joint_values.h"

// The smallest and largest heights the preview takes from its template item.
constexpr int16_t SEW_PREVIEW_MIN_HEIGHT = 100;
constexpr int16_t SEW_PREVIEW_MAX_HEIGHT = 600;

class sew_figure_joint_selection_view_class : public fjs_figure_joint_selection_view_class {
public:
    // A preview of the document at the enclosure's template item (fitted to the screen), mesh
    // shown and no pose of its own; null when the item is missing or too low, or the view cannot
    // be made.
    static sew_figure_joint_selection_view_class* sew_joint_selection_create_from_template_f(
        ven_view_enclosure_class* enclosure, int16_t item_id, int32_t document);
    // Shows a copy of the values instead of the dancer's own pose (null: the dancer's) and redraws.
    void joints_values_change(SJV_VALUES_HNDL values);
    SJV_VALUES_HNDL joints_values_get_f() const { return values_; }
    // Shows or hides the reference mesh and redraws.
    void mesh_visable_change(bool visible);
    bool mesh_visable_get_f() const { return mesh_visible_ != 0; }

    // Disposes the pose copy, then the view.
    void dispose() override;
    // The dancer at frame 0 at the origin, unpinned, with the view's joint selection and the
    // pose copy; then the mesh dancer when shown. False without a dancer.
    bool objects_submit_f() override;

private:
    uint8_t mesh_visible_ = 1;
    SJV_VALUES_HNDL values_{};
};
