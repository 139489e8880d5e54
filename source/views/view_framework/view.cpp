/*
 * Places the nodes of a view tree, clips them, passes on their requests for redraw and switches
 * drawing state between them. Layout runs from resize through bounds_calc, which turns stored edge
 * offsets into window coordinates, to bounds_set, which recomputes the clips of the subtree.
 * Requests for redraw climb from parent to parent through touch. Drawing is bracketed by
 * current_view_push_set and current_view_pop, which work on one static stack shared by the views,
 * so the two calls have to pair up.
 */
#include "view_framework/view.h"

#include "core/utilities.h"
#include "platform/graphics_manager.h"
#include "platform/interface_colors.h"
#include "platform/window.h"

namespace {

constexpr gm_color_type kBlack{0, 0, 0, 0};
constexpr gm_color_type kWhite{65535, 65535, 65535, 0};
constexpr int16_t kRootForeground = 1;
constexpr int16_t kRootBackground = 5;

} // namespace

// Parallel arrays: an entry's flag records what its push did, so that the pop undoes exactly that.
ve_view_class* ve_view_class::stack_[VE_CURRENT_VIEW_STACK_SIZE] = {};
bool ve_view_class::stack_pushed_port_[VE_CURRENT_VIEW_STACK_SIZE] = {};
int16_t ve_view_class::stack_top_ = -1;

// ---- set-up and fields ----

void ve_view_class::init_view(int16_t kind, int32_t id, const gm_2d_rect_type* rect) {
    init_tree_e();
    enabled_ = true;
    kind_ = kind;
    id_set(id);
    bounds_ = *rect;
    idle_flag_ = false;
    draw_flag_ = true;
    fore_colour_ = kBlack;
    back_colour_ = kWhite;
    window_id_ = -1;
    active_ = false;
    visible_ = true;
    invalid_ = false;
    // Offsets and bounds hold the same numbers until bounds_calc runs. The clip rectangle is not
    // set here; a view with a parent gets it from clip_calc or clip_rect_set.
    relative_ = *rect;
    origin_h_ = origin_v_ = 0;
}

void ve_view_class::dispose() {
    // The same view can stand on the stack several times, so the search does not stop at the first
    // match. Entries are nulled rather than removed to keep the depth right for pops still to
    // come.
    for (ve_view_class*& entry : stack_)
        if (entry == this) entry = nullptr;
    parent_leave();
    trc_tree_class::dispose();
}

void ve_view_class::parent_leave() {
    // The parent has to be told before detach, since it is reached through the tree link that
    // detach cuts.
    if (ve_view_class* parent = parent_get_f()) parent->child_forget(this);
    detach();
}

void ve_view_class::child_forget(ve_view_class* child) {
    if (keyboard_child_ == child) keyboard_child_ = nullptr;
}

void ve_view_class::idle_flag_set(bool flag) {
    idle_time_ = ut_ticks_get_f();
    idle_flag_ = flag;
}

bool ve_view_class::draw_flag_set_f(bool flag) {
    const bool previous = draw_flag_;
    draw_flag_ = flag;
    return previous;
}

void ve_view_class::bounds_origin_get(int16_t* h, int16_t* v) const {
    *h = origin_h_;
    *v = origin_v_;
}

void ve_view_class::bounds_origin_set(int16_t h, int16_t v) {
    origin_h_ = h;
    origin_v_ = v;
}

int32_t ve_view_class::window_id_find_f() const {
    for (const ve_view_class* view = this; view; view = view->parent_get_f())
        if (view->window_id_ != -1) return view->window_id_;
    return -1;
}

// Looks at the whole chain, unlike visable_get_f: hiding a parent makes its children answer false
// here while their own flags stay set.
bool ve_view_class::visable_f() const {
    for (const ve_view_class* view = this; view; view = view->parent_get_f())
        if (!view->visible_) return false;
    return true;
}

bool ve_view_class::drawing_enabled_f() const {
    for (const ve_view_class* view = this; view; view = view->parent_get_f())
        if (!view->draw_flag_) return false;
    return true;
}

void ve_view_class::view_origin_get(int16_t* h, int16_t* v) const {
    *h = bounds_.left;
    *v = bounds_.top;
}

// ---- layout ----

void ve_view_class::bound_relative_set(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    relative_ = {top, left, bottom, right};
    bounds_ = relative_;
}

void ve_view_class::bound_relative_change(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    // The old area must be touched first: bound_relative_set overwrites the bounds with raw
    // offsets, and those are what resize then takes as the old rectangle.
    if (visible_) touch(nullptr);
    bound_relative_set(top, left, bottom, right);
    resize();
    if (visable_f()) touch(nullptr);
}

void ve_view_class::clip_rect_get(gm_2d_rect_type* rect) const { *rect = parent_get_f() ? clip_rect_ : bounds_; }

void ve_view_class::bounds_get(gm_2d_rect_type* rect) { *rect = bounds_; }

void ve_view_class::bounds_set(const gm_2d_rect_type* rect) {
    bounds_ = *rect;
    clip_calc();
}

bool ve_view_class::parent_bounds_get_f(gm_2d_rect_type* rect) {
    ve_view_class* parent = parent_get_f();
    if (!parent) return false;
    parent->bounds_get(rect);
    return true;
}

void ve_view_class::bounds_calc() {
    gm_2d_rect_type p{};
    if (!parent_bounds_get_f(&p)) return;
    // A scrolled parent moves its children with its contents.
    int16_t plain_h = 0, plain_v = 0, own_h = 0, own_v = 0;
    // The shift is the parent's contents origin less its plain corner. With a left edge of 50 and
    // an origin of 30, children move 20 to the left; a parent using the default origin_get gives
    // 0.
    parent_get_f()->view_origin_get(&plain_h, &plain_v);
    parent_get_f()->origin_get(&own_h, &own_v);
    gm_2d_rect_offset(&p, int16_t(own_h - plain_h), int16_t(own_v - plain_v));
    const gm_2d_rect_type& r = relative_;
    // The sign picks the edge. In a parent with top 100, left 50, bottom 400 and right 300,
    // offsets 10, -60, 0, -5 give top 110, left 240, bottom 400, right 295. A 0 means the near
    // edge for top and left but the far edge for bottom and right.
    gm_2d_rect_type out{
        int16_t(r.top + (r.top < 0 ? p.bottom : p.top)), int16_t(r.left + (r.left < 0 ? p.right : p.left)),
        int16_t(r.bottom + (r.bottom <= 0 ? p.bottom : p.top)), int16_t(r.right + (r.right <= 0 ? p.right : p.left))};
    gm_2d_rect_offset(&out, origin_h_, origin_v_);
    bounds_set(&out);
}

void ve_view_class::resize() {
    ve_view_class* parent = parent_get_f();
    if (!parent) return;
    gm_2d_rect_type old_bounds{}, new_bounds{};
    bounds_get(&old_bounds);
    bounds_calc();
    bounds_get(&new_bounds);
    // A hidden view is still laid out, so its bounds are right when it is shown; just the redraw
    // is skipped.
    if (!visable_f() || gm_2d_rect_equal_f(&old_bounds, &new_bounds)) return;
    const bool moved = old_bounds.top != new_bounds.top || old_bounds.left != new_bounds.left;
    for (ve_view_class* ancestor = parent; ancestor; ancestor = ancestor->parent_get_f()) {
        ancestor->current_view_push_set();
        ancestor->touch(&old_bounds);
        if (clear_items_on_resize_ && moved) {
            ancestor->color_setup();
            // The qualified call bypasses overrides of clear. It pushes the ancestor a second time
            // in a row, which leaves port and clip as they are.
            ancestor->ve_view_class::clear(&old_bounds);
        }
        ancestor->touch(&new_bounds);
        current_view_pop();
    }
}

void ve_view_class::clip_calc() {
    gm_2d_rect_type clip = bounds_;
    if (ve_view_class* parent = parent_get_f()) {
        gm_2d_rect_type parent_clip{};
        parent->clip_rect_get(&parent_clip);
        gm_2d_rect_intersect(&bounds_, &parent_clip, &clip);
    }
    clip_rect_ = clip;
    // Children are clipped again from the bounds they already have; they are not laid out here.
    const int32_t count = child_count_get_f();
    for (int32_t i = 0; i < count; ++i)
        if (ve_view_class* child = child_get_f(i)) child->clip_calc();
}

void ve_view_class::clip_set() {
    gm_2d_rect_type clip{};
    clip_rect_get(&clip);
    gm_clip_set(&clip);
}

void ve_view_class::clip_push_set() {
    gm_2d_rect_type clip{};
    clip_rect_get(&clip);
    gm_clip_push_set(&clip);
}

void ve_view_class::clip_pop() { gm_clip_pop(); }

// The stored offsets are not changed, so the next bounds_calc brings back the size they give.
void ve_view_class::size_set(int16_t width, int16_t height) {
    gm_2d_rect_type r = bounds_;
    r.bottom = int16_t(r.top + height);
    r.right = int16_t(r.left + width);
    bounds_set(&r);
}

bool ve_view_class::hit_test_f(const gm_2d_point_type* point) {
    return visible_ && gm_2d_point_in_rect(*point, &bounds_);
}

void ve_view_class::origin_get(int16_t* h, int16_t* v) { view_origin_get(h, v); }

// The cast is unchecked and relies on the children of a view being views themselves.
ve_view_class* ve_view_class::child_find_f(int32_t id) { return static_cast<ve_view_class*>(child_find_by_id_f(id)); }

// ---- drawing and invalidation ----

void ve_view_class::clear(const gm_2d_rect_type* rect) {
    if (!drawing_enabled_f()) return;
    current_view_push_set();
    gm_2d_rect_clear(rect ? rect : &bounds_);
    current_view_pop();
}

void ve_view_class::update(bool) {}

void ve_view_class::draw() {}

void ve_view_class::idle() {}

void ve_view_class::file_system_changed() {}

void ve_view_class::touch(const gm_2d_rect_type* rect) {
    // A null rectangle is replaced before climbing; otherwise the parent would take it as its own
    // bounds.
    if (ve_view_class* parent = parent_get_f()) parent->touch(rect ? rect : &bounds_);
}

void ve_view_class::untouch(const gm_2d_rect_type* rect) {
    if (ve_view_class* parent = parent_get_f()) parent->untouch(rect ? rect : &bounds_);
}

void ve_view_class::hide() {
    if (!visible_) return;
    current_view_push_set();
    // The parent's colours are set so that the erased area takes on the background the view was
    // covering.
    if (ve_view_class* parent = parent_get_f()) parent->color_setup();
    gm_2d_rect_clear(&bounds_);
    current_view_pop();
    visible_ = false;
    touch(nullptr);
}

void ve_view_class::show() {
    if (visible_) return;
    visible_ = true;
    touch(nullptr);
}

void ve_view_class::color_setup() {
    if (ve_view_class* parent = parent_get_f()) {
        parent->color_setup();
        return;
    }
    gm_color_foreground_set(kRootForeground);
    clr_window_background_set(kRootBackground);
}

void ve_view_class::fore_color_set(const gm_color_type* colour) { fore_colour_ = colour ? *colour : kBlack; }

void ve_view_class::back_color_set(const gm_color_type* colour) { back_colour_ = colour ? *colour : kWhite; }

void ve_view_class::activate() { active_ = true; }

void ve_view_class::deactivate() { active_ = false; }

void ve_view_class::enable_change(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    touch(nullptr);
}

void ve_view_class::enable_handle() {}

// Changes just the field; the port gets the new font at the next view_set, from a push or from a
// pop that uncovers this view.
void ve_view_class::text_font_set(int16_t font) { text_font_ = font; }

void ve_view_class::text_size_set(int16_t size) { text_size_ = size; }

void ve_view_class::text_style_set(int16_t style) { text_style_ = style; }

// ---- current view ----

void ve_view_class::view_set() {
    gm_text_font_set(text_font_);
    gm_text_size_set(text_size_);
    gm_text_style_set(text_style_);
}

void ve_view_class::view_pop() {}

void ve_view_class::view_push() {}

void ve_view_class::current_view_push_set() {
    if (stack_top_ + 1 >= VE_CURRENT_VIEW_STACK_SIZE) return;
    stack_[++stack_top_] = this;
    // Compares with the entry directly below only: pushing A, A pushes one port, while A, B, A
    // pushes three.
    stack_pushed_port_[stack_top_] = !(stack_top_ > 0 && stack_[stack_top_ - 1] == this);
    if (!stack_pushed_port_[stack_top_]) return;
    wm_current_window_push_set(int16_t(window_id_find_f()));
    clip_push_set();
    view_push();
    view_set();
}

ve_view_class* ve_view_class::current_view_get_f() { return stack_top_ >= 0 ? stack_[stack_top_] : nullptr; }

void ve_view_class::current_view_pop() {
    if (stack_top_ < 0) return;
    ve_view_class* top = stack_[stack_top_];
    // A view disposed while it stood here left a null entry: its port and clip still go.
    if (stack_pushed_port_[stack_top_]) {
        if (top)
            top->clip_pop();
        else
            gm_clip_pop();
        wm_current_window_pop();
        if (top) top->view_pop();
    }
    stack_[stack_top_--] = nullptr;
    // The uncovered view's text settings are applied again, since the popped view may have
    // replaced them; a null entry is passed over.
    if (stack_top_ >= 0 && stack_[stack_top_]) stack_[stack_top_]->view_set();
}
