/*
 * Implements small dialog items, several of which exist in two forms: a native control or a view
 * that draws itself. The choice is made once, at initialisation, from en_appearance_version;
 * afterwards the drawing and click code asks control_get_f which form it has. The create functions
 * pass an initialiser to ctv_create_f, and the template variants first fetch a rectangle and then
 * take the same route. Placards, small icon views and picture views have only the self-drawn form.
 * Clickable items store their new value first and then send it to the parent.
 */
#include "view_framework/simple_controls.h"

#include <algorithm>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "platform/control_looks.h"
#include "platform/interface_colors.h"

namespace {

constexpr int16_t kBorderTitleRaise = 11;
constexpr int16_t kBorderTitleIndent = 4;
constexpr int16_t kSmallIconSide = 16;
constexpr int16_t kLargeBevelHeight = 20;
constexpr int16_t kSeparatorActive = 10;
constexpr int16_t kSeparatorInactive = 11;

bool simple_controls_native_f() { return en_appearance_version > 0; }

// gm_text_info_get takes no view and reports on the current one, so the view is made current
// around the call. The push and pop must stay paired.
int16_t simple_ascent_f(ve_view_class* view) {
    int16_t ascent = 0, descent = 0, leading = 0;
    view->current_view_push_set();
    gm_text_info_get(&ascent, &descent, &leading);
    ve_view_class::current_view_pop();
    return ascent;
}

// Only the top left corner of the bounds counts; larger or smaller bounds do not scale the icon.
void simple_small_icon_draw(int16_t id, const gm_2d_rect_type& bounds) {
    const gm_2d_rect_type r{bounds.top, bounds.left, int16_t(bounds.top + kSmallIconSide),
                            int16_t(bounds.left + kSmallIconSide)};
    gm_small_icon_plot(id, &r);
}

} // namespace

// ---- borders ----

bdv_border_view* bdv_border_view::create_border_view_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                       int16_t bottom, int16_t right, const char* title) {
    // The initialiser follows the convention of the init functions: true means an error, false
    // success.
    return ctv_create_f<bdv_border_view>([&](bdv_border_view* b) {
        if (b->border_view_init_e(parent, id, top, left, bottom, right, title)) return true;
        b->pattern_ = 1;
        return false;
    });
}

bdv_border_view* bdv_border_view::border_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                     int16_t item) {
    // The template item's number also becomes the new view's id. When the item can't be fetched,
    // nothing is created.
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return create_border_view_f(enclosure, item, r.top, r.left, r.bottom, r.right, title);
}

// In the native form only the top moves for a title, so the box grows upwards: a top of 30 becomes
// 19, and a top of 5 becomes 0 rather than -6. The bottom stays as given. The self-drawn form
// keeps the top here and makes its room in bounds_calc.
bool bdv_border_view::border_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                         int16_t right, const char* title) {
    if (!simple_controls_native_f())
        return init_view_item_e(parent, id, SCV_DECORATION_KIND, top, left, bottom, right, 0, title);
    // Room for the title above the frame, but never above the parent's top edge.
    if (title && *title) top = int16_t(std::max(0, top - kBorderTitleRaise));
    if (control_init_e(parent, id, top, left, bottom, right, title, NC_DEF_GROUP_BOX + NC_DEF_WINDOW_FONT, 0, 0, 0,
                       nullptr))
        return true;
    // Detaching and adding again at index 0 changes the drawing order. A negative result from
    // element_detach means there is nothing to put back, so the add is skipped.
    if (auto* owner = parent_get_f(); owner && owner->element_detach(this) >= 0) owner->element_add(this, 0);
    enable_change(false);
    return em_error_occurred_f();
}

void bdv_border_view::remove() {
    hide();
    dispose();
}

// The raise is applied to the bounds the base class has just calculated, so the base call must
// come first. draw lowers the frame by the same half ascent, which puts the frame line back at the
// calculated top. With a calculated top of 40 and an ascent of 12, the bounds start at 34 and the
// line is drawn at 40.
void bdv_border_view::bounds_calc() {
    ctl_control_class::bounds_calc();
    char title[256];
    title_get(title);
    if (simple_controls_native_f() || !*title) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    b.top = int16_t(b.top - simple_ascent_f(this) / 2);
    bounds_set(&b);
}

void bdv_border_view::draw() {
    if (control_get_f()) {
        ctl_control_class::draw();
        return;
    }
    char title[256];
    title_get(title);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    gm_2d_rect_type frame_rect{};
    bounds_get(&frame_rect);
    if (*title) frame_rect.top = int16_t(frame_rect.top + ascent / 2);
    // The pattern applies to the frame alone. It is shared drawing state, so it is set back to 1
    // before the title is drawn.
    gm_pattern_and_line_style_set(pattern_);
    cl_placard_draw(&frame_rect, active_get_f() && enable_get_f() ? 2 : 0);
    gm_pattern_and_line_style_set(1);
    if (!*title) return;
    // A strip one pixel high cuts the frame line where the title stands, with one spare pixel on
    // each side. For a frame at left 10 and a title 50 wide, the text runs from 14 to 64 and the
    // strip from 13 to 65.
    const gm_2d_rect_type behind{frame_rect.top, int16_t(frame_rect.left + kBorderTitleIndent - 1),
                                 int16_t(frame_rect.top + 1),
                                 int16_t(frame_rect.left + kBorderTitleIndent + gm_2d_str_measure_f(title) + 1)};
    gm_2d_rect_clear(&behind);
    // The baseline lies half an ascent below the frame line, so the title is centred on it: with
    // the line at 40 and an ascent of 12, the baseline is at 46.
    gm_2d_move_to(int16_t(frame_rect.left + kBorderTitleIndent), int16_t(frame_rect.top + ascent / 2));
    gm_2d_str_draw(title);
}

bool bdv_border_view::hit_test_f(const gm_2d_point_type*) { return false; }
// The border's bounds also cover the items inside it, so clearing them would wipe those items; the
// border therefore erases only the strip behind its title.
void bdv_border_view::clear(const gm_2d_rect_type*) {}
void bdv_border_view::untouch(const gm_2d_rect_type*) {}
// The argument is ignored, so a border is never updated with the off-screen flag set.
void bdv_border_view::update(bool) { ctl_control_class::update(false); }

// ---- separators ----

sep_separator_view_class* sep_separator_view_class::separator_view_create_f(ve_view_class* parent, int16_t id,
                                                                            int16_t top, int16_t left, int16_t bottom,
                                                                            int16_t right) {
    return ctv_create_f<sep_separator_view_class>(
        [&](sep_separator_view_class* s) { return s->separator_view_init_e(parent, id, top, left, bottom, right); });
}

sep_separator_view_class* sep_separator_view_class::separator_view_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item) {
    gm_2d_rect_type r{};
    if (!ctv_template_item_get_f(enclosure, item, &r, nullptr)) return nullptr;
    return separator_view_create_f(enclosure, item, r.top, r.left, r.bottom, r.right);
}

bool sep_separator_view_class::separator_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                     int16_t bottom, int16_t right) {
    // Both branches return true on an error. Only the first asks for a native control; draw later
    // tells the two forms apart by control_get_f.
    if (simple_controls_native_f())
        return control_init_e(parent, id, top, left, bottom, right, nullptr, NC_DEF_SEPARATOR, 0, 0, 0, nullptr);
    return init_view_item_e(parent, id, SCV_DECORATION_KIND, top, left, bottom, right, 0, nullptr);
}

void sep_separator_view_class::draw() {
    if (control_get_f()) {
        ctl_control_class::draw();
        return;
    }
    gm_2d_rect_type b{};
    bounds_get(&b);
    clr_foreground_color_set(active_get_f() && enable_get_f() ? kSeparatorActive : kSeparatorInactive);
    // A square counts as upright, since the test is strictly wider than high. Right and bottom
    // edges lie just outside the bounds, hence the -1: a separator from left 10 to right 110 is
    // drawn from 10 to 109.
    if (b.right - b.left > b.bottom - b.top) {
        gm_2d_move_to(b.left, int16_t(b.bottom - 1));
        gm_2d_line_to(int16_t(b.right - 1), int16_t(b.bottom - 1));
    } else {
        gm_2d_move_to(int16_t(b.right - 1), b.top);
        gm_2d_line_to(int16_t(b.right - 1), int16_t(b.bottom - 1));
    }
    // The foreground colour is shared drawing state and goes back to 1 for whatever is drawn next.
    gm_color_foreground_set(1);
}

bool sep_separator_view_class::hit_test_f(const gm_2d_point_type*) { return false; }

// ---- indicator bars ----

inb_indicator_bar_class* inb_indicator_bar_class::indicator_bar_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                         int16_t left, int16_t bottom, int16_t right,
                                                                         int32_t minimum, int32_t maximum) {
    return ctv_create_f<inb_indicator_bar_class>([&](inb_indicator_bar_class* i) {
        return i->indicator_bar_init_e(parent, id, top, left, bottom, right, minimum, maximum);
    });
}

bool inb_indicator_bar_class::indicator_bar_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                   int16_t bottom, int16_t right, int32_t minimum, int32_t maximum) {
    if (simple_controls_native_f()) {
        if (control_init_e(parent, id, top, left, bottom, right, nullptr, NC_DEF_PROGRESS_BAR, 0, minimum, maximum,
                           nullptr))
            return true;
        // The view keeps the range too, scaled onto the native control.
        min_set(minimum);
        max_set(maximum);
        return em_error_occurred_f();
    }
    if (init_view_item_e(parent, id, CTV_ITEM_KIND, top, left, bottom, right, 0, nullptr)) return true;
    // These setters give no result here; the one error that can be reported was already checked on
    // the line above.
    max_set(maximum);
    min_set(minimum);
    return false;
}

void inb_indicator_bar_class::draw() {
    if (control_get_f()) {
        ctl_control_class::draw();
        return;
    }
    // A disabled bar or one with an empty range draws nothing at all, not even its frame.
    if (!enable_get_f() || max_get_f() - min_get_f() <= 0) return;
    frame();
    gm_2d_rect_type inside{};
    bounds_get(&inside);
    // The inset keeps the fill off the one-pixel frame. filled_width_f stops at the width less 2,
    // so the fill can't run over the right side either.
    gm_2d_rect_inset(&inside, 1, 1);
    inside.right = int16_t(inside.left + filled_width_f(value_get_f()));
    gm_2d_rect_fill(&inside);
}

void inb_indicator_bar_class::value_change(int32_t value) {
    // The old width has to be measured before value_set replaces the value. The value is stored
    // even if nothing is redrawn. With a width of 102 and a range of 0 to 1000, going from 0 to 9
    // leaves the width at 0, while 10 gives 1 and a redraw. The same test governs the native form.
    const int32_t before = filled_width_f(value_get_f());
    value_set(value);
    if (filled_width_f(value) != before) update(true);
}

int32_t inb_indicator_bar_class::filled_width_f(int32_t value) {
    const int32_t range = max_get_f() - min_get_f();
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    const int32_t width = bounds.right - bounds.left;
    // An empty or reversed range must leave before the division below.
    if (range <= 0) return 0;
    // With a width of 102 and a range of 0 to 200, the value 100 gives 51, and 200 gives 102, cut
    // to 100. Values under the minimum give 0. The product is formed in 64 bits because a large
    // value times the width can exceed 32. The inner max keeps the upper limit from falling below
    // 0 in a very narrow bar, which std::clamp does not allow.
    return int32_t(std::clamp<int64_t>((int64_t(value) - min_get_f()) * width / range, 0, std::max(0, width - 2)));
}

// ---- placards ----

pcv_placard_view_class* pcv_placard_view_class::placard_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                      int16_t left, int16_t bottom, int16_t right) {
    return ctv_create_f<pcv_placard_view_class>([&](pcv_placard_view_class* p) {
        return p->init_view_item_e(parent, id, SCV_DECORATION_KIND, top, left, bottom, right, 0, nullptr);
    });
}

void pcv_placard_view_class::draw() {
    gm_2d_rect_type b{};
    bounds_get(&b);
    // Only the local copy is shifted, so the view's bounds and hit testing are unaffected. A
    // placard from 0 to 20 is drawn from -1 to 20.
    if (b.top == 0) b.top = -1;
    if (b.left == 0) b.left = -1;
    cl_placard_draw(&b, 1);
    vic_view_item_class::draw();
}

// Nothing is erased beforehand; the placard drawn in draw has to serve as the ground for the
// children drawn after it.
void pcv_placard_view_class::clear(const gm_2d_rect_type*) {}
void pcv_placard_view_class::update(bool) { vic_view_item_class::update(false); }

bool pcv_placard_view_class::hit_test_f(const gm_2d_point_type* point) {
    return enable_get_f() && vic_view_item_class::hit_test_f(point);
}

// ---- small icon views ----

siv_small_icon_view* siv_small_icon_view::small_icon_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                   int16_t left, int16_t bottom, int16_t right,
                                                                   int16_t first_icon, int32_t maximum,
                                                                   int32_t message) {
    return ctv_create_f<siv_small_icon_view>([&](siv_small_icon_view* s) {
        if (s->control_view_init_e(parent, id, top, left, bottom, right, nullptr, 0)) return true;
        // Set only once the base initialisation has succeeded. The maximum is the last value, not
        // the number of icons: a maximum of 2 steps through three icons.
        s->first_icon_ = first_icon;
        s->message_ = message;
        s->max_set(maximum);
        return false;
    });
}

void siv_small_icon_view::draw() {
    if (!enable_get_f()) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    // The icons must have consecutive ids: a first icon of 200 and a value of 2 plot icon 202.
    simple_small_icon_draw(int16_t(first_icon_ + value_get_f()), b);
}

bool siv_small_icon_view::click_f(const gm_2d_point_type*, int32_t, int32_t) {
    if (max_get_f() == 0) return false;
    // With a maximum of 2 the values run 0, 1, 2 and back to 0. The view is changed and redrawn
    // before the message goes out, so a parent that reads the value during the message finds the
    // new one.
    const int32_t next = value_get_f() + 1 > max_get_f() ? 0 : value_get_f() + 1;
    value_change(next);
    parent_message_send_f(message_, next);
    return true;
}

void siv_small_icon_view::value_change(int32_t value) {
    value_set(value);
    update(false);
}

void siv_small_icon_view::update(bool) {
    // Clearing first keeps the previous icon from showing around the next one. A disabled view
    // draws nothing, so for it only the cleared ground remains.
    clear(nullptr);
    ctv_control_view::update(false);
}

void siv_small_icon_view::activate() {
    ctv_control_view::activate();
    // Activation redraws at once, while deactivate only calls touch. The argument makes no
    // difference, since update ignores it.
    update(true);
}

void siv_small_icon_view::deactivate() {
    ctv_control_view::deactivate();
    touch(nullptr);
}

// ---- picture views ----

ptv_picture_view_class* ptv_picture_view_class::picture_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                      int16_t left, int16_t bottom, int16_t right,
                                                                      int16_t picture_id) {
    return ctv_create_f<ptv_picture_view_class>([&](ptv_picture_view_class* p) {
        if (p->init_view_item_e(parent, id, CTV_ITEM_KIND, top, left, bottom, right, 0, "")) return true;
        // The view owns the loaded picture until dispose. A null result is not treated as an
        // error: the view is still created, and draw does nothing.
        p->picture_ = pic_picture_resource_load_f(picture_id);
        return false;
    });
}

ptv_picture_view_class* ptv_picture_view_class::picture_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                                    int16_t item, int16_t picture_id) {
    gm_2d_rect_type r{};
    if (!ctv_template_item_get_f(enclosure, item, &r, nullptr)) return nullptr;
    return picture_view_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, picture_id);
}

void ptv_picture_view_class::dispose() {
    // The handle is cleared after it is freed, so a draw that comes later finds no picture and
    // returns.
    pic_picture_dispose(picture_);
    picture_ = nullptr;
    vic_view_item_class::dispose();
}

void ptv_picture_view_class::draw() {
    if (!picture_) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    pic_picture_draw(picture_, &b);
}

bool ptv_picture_view_class::click_f(const gm_2d_point_type*, int32_t, int32_t) {
    // An invisible view sends no message, but the result is false either way.
    if (visable_f()) parent_message_send_f(0, 0);
    return false;
}

// ---- icon buttons ----

icb_icon_button_class* icb_icon_button_class::icon_button_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                   int16_t left, int16_t bottom, int16_t right,
                                                                   int16_t icon_id, bool framed, bool toggles,
                                                                   const char* title, icb_title_position_type position,
                                                                   bool native) {
    return ctv_create_f<icb_icon_button_class>([&](icb_icon_button_class* b) {
        return b->icon_button_init_e(parent, id, top, left, bottom, right, icon_id, framed, toggles, title, position,
                                     native);
    });
}

icb_icon_button_class* icb_icon_button_class::icon_button_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                                 int16_t item, int16_t icon_id,
                                                                                 bool framed, bool toggles, const char*,
                                                                                 icb_title_position_type position) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    // Passing true for native is only a request; icon_button_init_e still checks
    // en_appearance_version.
    return icon_button_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, icon_id, framed, toggles, title,
                                position, true);
}

bool icb_icon_button_class::icon_button_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                               int16_t bottom, int16_t right, int16_t icon_id, bool framed,
                                               bool toggles, const char* title, icb_title_position_type position,
                                               bool native) {
    // These are stored ahead of the branch because both forms need them, for example for
    // icon_id_get_f.
    framed_ = framed;
    icon_id_ = icon_id;
    title_position_ = position;
    if (native && simple_controls_native_f()) {
        // The height picks the variant: a button from 10 to 30 is 20 high and gets the large one,
        // while 19 gets the small one.
        const int16_t definition =
            bottom - top >= kLargeBevelHeight ? NC_DEF_BEVEL_BUTTON_LARGE : NC_DEF_BEVEL_BUTTON_SMALL;
        // The bevel button reuses the range arguments of control_init_e: the content flags go
        // where the indicator bar passes its minimum, and the icon id where it passes its maximum.
        const int32_t content = NC_BEVEL_CONTENT_ICON + (toggles ? NC_BEVEL_TOGGLES : 0);
        return control_init_e(parent, id, top, left, bottom, right, title, definition, 0, content, icon_id, nullptr);
    }
    if (init_view_item_e(parent, id, CTV_ITEM_KIND, top, left, bottom, right, 0, title)) return true;
    // The maximum doubles as the toggle mark for the self-drawn form: click_f changes the value
    // only when it is not 0.
    max_set(toggles ? 1 : 0);
    return false;
}

void icb_icon_button_class::draw() {
    if (control_get_f()) {
        ctl_control_class::draw();
        return;
    }
    if (framed_) {
        gm_2d_rect_type b{};
        bounds_get(&b);
        // Disabled or inactive wins over the value, so a switched-on button in an inactive window
        // is drawn in state 0, not 2.
        cl_button_rect_draw(&b, !enable_get_f() || !active_get_f() ? 0 : value_get_f() ? 2 : 1);
    }
    // This is a virtual call, so a subclass can replace the icon and keep the frame.
    icon_draw();
}

void icb_icon_button_class::icon_draw() {
    gm_2d_rect_type b{};
    bounds_get(&b);
    simple_small_icon_draw(icon_id_, b);
}

void icb_icon_button_class::hide() {
    ctl_control_class::hide();
    // Only the self-drawn form is updated here; a native control is left to the base class. show
    // follows the same rule.
    if (!control_get_f()) update(true);
}

void icb_icon_button_class::show() {
    ctl_control_class::show();
    if (!control_get_f()) update(true);
}

bool icb_icon_button_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (!visable_f()) return false;
    if (control_get_f()) {
        // A false result from the base class ends the click without a message. On success the
        // value is read afterwards, so the parent gets what the control holds once the click is
        // over.
        if (!ctl_control_class::click_f(point, modifiers, time)) return false;
        parent_message_send_f(0, value_get_f());
        return true;
    }
    // With a maximum of 1 the value goes from 0 to 1 and back to 0. With a maximum of 0 it stays
    // as it is, and the parent still gets the message.
    if (max_get_f() != 0) value_change(value_get_f() + 1 > max_get_f() ? 0 : value_get_f() + 1);
    parent_message_send_f(0, value_get_f());
    return true;
}
