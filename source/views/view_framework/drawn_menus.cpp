/*
 * Builds the menu objects for the picture menus and draws their cells. Each create call hands
 * ctv_create_f a lambda that sizes the grid through menu_class_init_e; the item_draw overrides
 * then get a cell rectangle and an item number counted from 1. They draw with the port's shared
 * pen, colour and mode, so they set what they changed to a fixed default before returning. The
 * control-axis menu reuses the twist-axis drawing and overrides only the mapping from item to
 * axis. menu_item_color_get_f goes from a menu id back to its colour menu object.
 */
#include "view_framework/drawn_menus.h"

#include <algorithm>

#include "view_framework/control_view.h"
#include "platform/graphics_manager.h"
#include "skeleton/joint.h"

namespace {

constexpr gm_color_type kDrawnMenuBlack{0, 0, 0, 0};
constexpr gm_color_type kDrawnMenuGrey{40000, 40000, 40000, 0};
constexpr uint32_t kDrawnMenuFewColours = 4; // ports with this many colours or fewer grey with a pattern
constexpr int16_t kDrawnMenuGreyPattern = 4;
constexpr int16_t kDrawnMenuSolidPattern = 1;
// One more than the 16 steps of a full turn: point 16 lies at 16 * 22.5 = 360 degrees, on point 0
// again, which closes the outline.
constexpr int16_t kTwistCirclePoints = 17;
constexpr float kTwistCircleStep = 22.5f; // degrees between the twist circle's points
constexpr int16_t kLineMenuIndent = 15;   // the line menu's lines start right of the check mark

// The grey of a disabled item, and back to black after it.
void drawn_menu_disabled_begin() {
    if (gm_colors_available_current_get_f() > kDrawnMenuFewColours)
        gm_color_rgb_foreground_set(&kDrawnMenuGrey);
    else
        gm_pattern_and_line_style_set(kDrawnMenuGreyPattern);
}

// Makes the same test as drawn_menu_disabled_begin, so the port's colour count must not change
// between the two calls; otherwise the grey colour or the pattern would stay set.
void drawn_menu_disabled_end() {
    if (gm_colors_available_current_get_f() <= kDrawnMenuFewColours)
        gm_pattern_and_line_style_set(kDrawnMenuSolidPattern);
    else
        gm_color_rgb_foreground_set(&kDrawnMenuBlack);
}

// Half a pixel away from zero, so truncation rounds.
float drawn_menu_rounded(float x) { return x > 0.0f ? x + 0.5f : x < 0.0f ? x - 0.5f : x; }

// An existing menu keeps only its first item before a menu object fills it.
void drawn_menu_chop(int16_t menu_id) {
    // Id 0 asks for a new menu, so there is nothing to cut.
    if (menu_id != 0 && mn_menu_item_count_get_f(menu_id) > 0) mn_menu_chop(menu_id, 1);
}

} // namespace

// ---- twist-axis menu ----

tam_twist_axis_menu_class* tam_twist_axis_menu_class::tam_twist_axis_menu_create_f(const char* title,
                                                                                   int16_t item_width,
                                                                                   int16_t item_height,
                                                                                   int16_t menu_id) {
    return ctv_create_f<tam_twist_axis_menu_class>([&](tam_twist_axis_menu_class* menu) {
        return menu->axis_menu_init_e(title, TAM_ITEM_COUNT, item_width, item_height, menu_id);
    });
}

bool tam_twist_axis_menu_class::axis_menu_init_e(const char* title, int16_t items, int16_t item_width,
                                                 int16_t item_height, int16_t menu_id) {
    // Unlike the colour and line menus, the axis menus do not cut an existing menu down first.
    show_plane_ = 0;
    return menu_class_init_e(title, items, 1, item_width, item_height, menu_id);
}

void tam_twist_axis_menu_class::transforms_set(const quaternion* transforms) {
    transforms_ = *transforms;
    // The inverse is worked out only here, which keeps it in step with transforms_. Nothing is
    // redrawn; the new orientation shows at the next item_draw.
    qt_invert(&inverse_, &transforms_);
}

int16_t tam_twist_axis_menu_class::item_axis_get_f(int16_t item) { return int16_t(item - 1); }

void tam_twist_axis_menu_class::item_draw(const gm_2d_rect_type* rect, int16_t item) {
    if (!rect) return;
    // A marked item gets the thicker pen for both its axis line and its twist circle; the pen goes
    // back to 1 x 1 before the text.
    if (mn_item_mark_get_f(menu_id_get_f(), item) != 0) gm_line_size_set(2, 2);
    gm_2d_rect_clear(rect);
    const bool enabled = item_enabled_get_f(item);
    if (!enabled) drawn_menu_disabled_begin();

    // The call is virtual, so the control-axis menu gets its signed axis through this same drawing
    // code.
    const int16_t axis = item_axis_get_f(item);
    coord3 direction{};
    skj_reference_axis_get(axis, &direction);
    // Turns the axis in place from the joint's own frame into the drawn one. Only x and y are used
    // below, so an axis pointing along z shrinks to its dot.
    qt_xform(&transforms_, &direction, 1, &direction);

    const int16_t width = int16_t(rect->right - rect->left), height = int16_t(rect->bottom - rect->top);
    // The picture fills a square as wide as the cell is high. With a height of 16, h is 7: the dot
    // sits at left + 8, top + 7 and the line is at most 7 pixels long.
    const int16_t h = int16_t(height / 2 - 1);
    gm_2d_circle_fill(int16_t(rect->left + h + 1), int16_t(rect->top + h), 2);
    if (enabled) {
        gm_2d_move_to(int16_t(rect->left + h + 1), int16_t(rect->top + h));
        // The line is given as an offset from the dot. The vertical part is negated because screen
        // coordinates grow downwards while y points up.
        gm_2d_line(int16_t(float(h) * direction.x), int16_t(-float(h) * direction.y));
        if (show_plane_) {
            // Smaller than the axis line's reach, so the circle stays inside the square: a height
            // of 16 gives a radius of 5.
            const int16_t r = int16_t(height / 2 - 3);
            const int16_t centre_h = int16_t(rect->left + r + 2), centre_v = int16_t(rect->top + r + 2);
            coord3 twist{};
            skj_axis_twist_get(axis, &twist);
            matrix m;
            mx_push();
            mx_load(qt_to_mx(m, &transforms_));
            for (int16_t i = 0; i < kTwistCirclePoints; ++i) {
                coord3 p{};
                // Each point starts again from the orientation loaded above. Without this push and
                // its pop the rotations would add up from point to point.
                mx_push();
                // Opposite axes share a rotation axis: codes 1 and 4 both turn about y.
                mx_rotate(float(i) * kTwistCircleStep, int16_t(axis % 3));
                mx_xform(&p, 1, &twist);
                mx_pop();
                // The offset is rounded on its own, before the centre is added, so points on
                // opposite sides of the circle stay symmetric about it.
                const auto x = int16_t(float(centre_h) + drawn_menu_rounded(p.x * float(r)));
                const auto y = int16_t(float(centre_v) - drawn_menu_rounded(p.y * float(r)));
                if (i == 0)
                    gm_2d_move_to(x, y);
                else
                    gm_2d_line_to(x, y);
            }
            mx_pop();
        }
    }
    gm_line_size_set(1, 1);

    char text[256] = "";
    item_string_get(item, text);
    // Text needs room to the right of the square picture, so a square or narrow cell shows the
    // picture alone.
    if (height < width && text[0] != 0) {
        int16_t ascent = 0, descent = 0, leading = 0;
        gm_text_info_get(&ascent, &descent, &leading);
        // Sets the baseline so that the ascent is centred in the cell: a height of 16 and an
        // ascent of 10 put it 10 + 3 = 13 pixels below the top.
        gm_2d_move_to(int16_t(rect->left + height + 1), int16_t(rect->top + ascent + (height - ascent) / 2));
        gm_2d_str_draw(text);
    }
    // Comes after the text so that a disabled item's text is grey too.
    if (!enabled) drawn_menu_disabled_end();
}

// ---- control-axis menu ----

cam_control_axis_menu_class* cam_control_axis_menu_class::cam_control_axis_menu_create_f(const char* title,
                                                                                         int16_t item_width,
                                                                                         int16_t item_height,
                                                                                         int16_t menu_id) {
    return ctv_create_f<cam_control_axis_menu_class>([&](cam_control_axis_menu_class* menu) {
        menu->sign_ = 1;
        return menu->axis_menu_init_e(title, CAM_ITEM_COUNT, item_width, item_height, menu_id);
    });
}

int16_t cam_control_axis_menu_class::item_axis_get_f(int16_t item) {
    // Any sign other than 1 counts as negative: item 2 is axis 1 (+y) with sign 1 and axis 4 (-y)
    // otherwise.
    return sign_ == 1 ? int16_t(item - 1) : int16_t(item + 2);
}

// ---- colour menu ----

gm_color_type cmc_color_table_entry_get_f(int16_t index) {
    constexpr int16_t kCube = 215; // the 6 x 6 x 6 cube without its black corner
    constexpr int16_t kRamp = 10;
    constexpr uint16_t kCubeStep = 0x3333;
    // The ramps' levels: every 0x1111 step from 0xEEEE down that the cube lacks.
    constexpr uint16_t kRampLevels[kRamp] = {0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888,
                                             0x7777, 0x5555, 0x4444, 0x2222, 0x1111};
    // The clamp keeps the ramp lookup below inside its table for any index.
    index = std::clamp<int16_t>(index, 0, CMC_ITEM_COUNT - 1);
    // Red changes slowest and blue fastest, each from 5 steps down to 0. Index 50 gives 4, 3 and 3
    // steps, which is 0xCCCC, 0x9999, 0x9999.
    if (index < kCube)
        return gm_color_type{uint16_t((5 - index / 36) * kCubeStep), uint16_t((5 - index / 6 % 6) * kCubeStep),
                             uint16_t((5 - index % 6) * kCubeStep), 0};
    if (index == CMC_ITEM_COUNT - 1) return kDrawnMenuBlack;
    // Entries 215 to 254 form four ramps of ten. Index 237 is 22 past the cube, so ramp 2 (blue)
    // and level 2, 0xBBBB.
    const int16_t ramp = int16_t((index - kCube) / kRamp);
    const uint16_t level = kRampLevels[(index - kCube) % kRamp];
    switch (ramp) {
    case 0: return gm_color_type{level, 0, 0, 0};
    case 1: return gm_color_type{0, level, 0, 0};
    case 2: return gm_color_type{0, 0, level, 0};
    default: return gm_color_type{level, level, level, 0};
    }
}

cmc_color_menu_class* cmc_color_menu_class::color_menu_create_f(const char* title, int16_t menu_id) {
    // Cut before the object is created, so a failed creation still leaves an existing menu with
    // one item.
    drawn_menu_chop(menu_id);
    return ctv_create_f<cmc_color_menu_class>([&](cmc_color_menu_class* menu) {
        return menu->menu_class_init_e(title, CMC_ITEM_COUNT, CMC_COLUMNS, CMC_ITEM_SIZE, CMC_ITEM_SIZE, menu_id);
    });
}

bool cmc_color_menu_class::item_color_get_f(int16_t item, gm_color_type* out) {
    const int16_t index = int16_t(item - 1);
    // Looks at the current port at each call, so the same item can give different colours on
    // different ports.
    if (gm_screen_depth_current_get_f() == 1) {
        const uint16_t level = index == 0 ? 65535 : 0;
        *out = gm_color_type{level, level, level, 0};
    } else {
        *out = cmc_color_table_entry_get_f(index);
    }
    return true;
}

void cmc_color_menu_class::item_draw(const gm_2d_rect_type* rect, int16_t item) {
    if (!rect) return;
    gm_color_type colour{};
    item_color_get_f(item, &colour);
    gm_color_rgb_foreground_set(&colour);
    gm_2d_rect_type swatch = *rect;
    // Leaves a margin of one pixel around the swatch, 6 x 6 pixels in an 8 x 8 cell.
    gm_2d_rect_inset(&swatch, 1, 1);
    gm_2d_rect_fill(&swatch);
    // Takes the foreground off the swatch's colour so that later drawing does not pick it up.
    gm_color_foreground_set(1);
}

void cmc_color_menu_class::item_hilite_f(const gm_2d_rect_type* rect, int16_t) {
    if (!rect) return;
    gm_mode_set(GM_MODE_XOR);
    gm_2d_rect_frame(rect);
    // Without this, whatever is drawn next would be inverted too.
    gm_mode_set(GM_MODE_COPY);
}

bool menu_item_color_get_f(int16_t menu_id, int16_t item, gm_color_type* out) {
    // The cast gives null both when the menu has no object and when its object is of another kind.
    auto* menu = dynamic_cast<cmc_color_menu_class*>(mnc_menu_class::menu_object_get_f(menu_id));
    return menu && menu->item_color_get_f(item, out);
}

// ---- line menu ----

lmc_line_menu_class* lmc_line_menu_class::line_menu_create_f(const char* title, int16_t item_width, int16_t item_height,
                                                             int16_t menu_id) {
    drawn_menu_chop(menu_id);
    return ctv_create_f<lmc_line_menu_class>([&](lmc_line_menu_class* menu) {
        return menu->menu_class_init_e(title, LMC_ITEM_COUNT, 1, item_width, item_height, menu_id);
    });
}

void lmc_line_menu_class::item_draw(const gm_2d_rect_type* rect, int16_t item) {
    if (!rect) return;
    const bool enabled = item_enabled_get_f(item);
    if (!enabled) drawn_menu_disabled_begin();
    gm_2d_rect_clear(rect);
    gm_line_size_set(1, item);
    // Takes v as the line's top edge: item 6 in a cell 20 high starts 7 pixels down and leaves 7
    // below. The line stays inside only if the cell is at least as high as the item number.
    const int16_t v = int16_t(rect->top + (rect->bottom - rect->top - item) / 2);
    gm_2d_move_to(int16_t(rect->left + kLineMenuIndent), v);
    gm_2d_line_to(int16_t(rect->right - 3), v);
    // The check mark must not be drawn with the thick pen.
    gm_line_size_set(1, 1);
    item_check_draw(rect, item);
    if (!enabled) drawn_menu_disabled_end();
}
