// The side-view strip: three buttons attached to a skeleton view, each a miniature of the same
// figure in the same pose seen from the front, the right and the top (simple views 0, 1 and 2)
// with the view's name. A click turns the skeleton view to that simple view; the button of the
// simple view the skeleton view shows now shows its saved free orientation instead, so the
// strip always offers a way back. The buttons lie side by side in a strip wider than high,
// else one above the other, each a third of the longer side.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"

// The item kind of the strip.
constexpr int16_t ORV_ITEM_KIND = 16;

class orv_orthogonal_view : public vic_view_item_class {
public:
    // The strip as a view item (user data 0); null after an error. It is attached to its
    // skeleton view with that view's control_add_e.
    static orv_orthogonal_view* create_orthogonal_view_f(ve_view_class* parent, int16_t item_id, int16_t kind,
                                                         int16_t top, int16_t left, int16_t bottom, int16_t right,
                                                         const char* title);

    // Whether the buttons lie side by side, and each button's size along the strip (0 or less:
    // too small to draw or click).
    bool horizontal_get_f() const;
    int16_t button_size_get_f() const;

    // The three buttons and their miniatures; nothing without a skeleton and a pose, or when
    // too small. An interrupted redraw leaves the remaining miniatures out.
    void draw() override;
    // A click on button k shows simple view k on the skeleton view; true when a button was hit.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // The 16-bit matrix stack's top made the identity, then the text settings.
    void view_set() override;
    // The view's push and pop with the 16-bit matrix stack pushed after and popped before.
    void view_push() override;
    void view_pop() override;
    // A rotation of the skeleton view (kind 0) redraws the strip; other kinds do not.
    void owner_items_view_changed(intptr_t kind) override;
    // A changed pose or skeleton redraws the strip.
    void owner_items_contents_changed(intptr_t value) override;
};
