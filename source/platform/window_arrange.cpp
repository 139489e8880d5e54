// Window commands and arrangement over the view-window registry's searches and the window slots.
#include "platform/window_arrange.h"

#include <algorithm>

#include "core/window_registry_hooks.h"
#include "platform/window.h"

namespace {

// Places groups of windows, by cascade or by tiling, and answers the menu commands that show,
// hide, clone and arrange them. A command handler is asked first whether it is enabled and later
// to run. For tile and stack both questions go through the same layout code, with an arrange_pass
// that either moves the windows or just compares their rectangles. Floating windows are placed
// first, because the area left for document windows is measured from where they stand. Windows are
// found front to back through the registry and moved through the installed service table, while
// the fit to a changed screen keeps its memory in the platform window slots.
constexpr int16_t FRONT = -2; // "start from the front" in the registry's searches
constexpr int16_t ANY = -1;
constexpr int16_t FLOATING_MAX = 7; // floating windows counted in their strip
constexpr int16_t FLOATING_STEP_X = 5;
constexpr int16_t FLOATING_STEP_Y = 11;
constexpr int16_t STRIP_TOP = 24;
constexpr int16_t STRIP_BOTTOM = 10;
constexpr int16_t STRIP_RIGHT_MARGIN = 8;
constexpr int16_t STACK_COUNT = 7;
constexpr int16_t STACK_STEP_X = 10;
constexpr int16_t STACK_STEP_Y = 20;
constexpr int16_t STACK_AREA_LEFT = 2;
constexpr int16_t STACK_AREA_RIGHT = 3;
constexpr int16_t STACK_MIN_HEIGHT = 9; // windows this high or lower are never stacked
constexpr int16_t EXTREMES_MIN_HEIGHT = 20;
// Areas wider than this get the stage and figure editor side by side; at 550 or less the two
// overlap.
constexpr int16_t NARROW_WIDTH = 550;
constexpr int16_t STANCE_STRIP_HEIGHT = 100;

// The defaults answer -1, false or zero sizes, so the code below can call any service without
// testing whether one is installed.
int16_t no_slot(int32_t) { return -1; }
int16_t arrange_no_kind(int32_t) { return -1; }
int32_t arrange_no_document(int32_t) { return -1; }
void no_min_size(int32_t, int16_t* width, int16_t* height) { *width = *height = 0; }
bool arrange_not_resizable(int32_t) { return false; }
void no_move_and_resize(int32_t, int16_t, int16_t, int16_t, int16_t) {}
void arrange_no_move(int32_t, int16_t, int16_t) {}
void arrange_no_window(int32_t) {}
void no_pair(int32_t, int32_t) {}
void no_kind_change(int16_t) {}
int32_t no_clone(int32_t) { return -1; }
bool not_clonable(int32_t) { return false; }
void no_request() {}
// The entries are positional and must follow the field order of WA_VIEW_WINDOW_SERVICES. Several
// neighbours share a signature, such as show, hide and select, so a swapped pair would still
// compile.
constexpr WA_VIEW_WINDOW_SERVICES NO_WINDOWS = {no_slot,
                                                arrange_no_kind,
                                                arrange_no_document,
                                                no_min_size,
                                                arrange_not_resizable,
                                                no_move_and_resize,
                                                arrange_no_move,
                                                arrange_no_window,
                                                arrange_no_window,
                                                arrange_no_window,
                                                no_pair,
                                                no_kind_change,
                                                no_kind_change,
                                                arrange_no_window,
                                                no_clone,
                                                not_clonable,
                                                arrange_no_window,
                                                no_request};

// Steps through visible windows front to back: `after` is FRONT for the first one or the window
// found last, and -1 comes back at the end. ANY leaves the document, kind or layer open.
int32_t next_visible(int32_t document, int16_t kind, int32_t after, int16_t layer) {
    return vwh_window_registry_hooks.get().find_layer_visable_f(document, kind, after, 1, layer);
}

gm_2d_rect_type window_rect(int32_t window) {
    gm_2d_rect_type r{};
    wm_window_screen_rect_get(wa_view_window_services.get().slot_get_f(window), &r);
    return r;
}

// An absent window (-1) has a border of zeros, so the layout sums can include it without a test of
// their own.
gm_2d_rect_type border_of(int32_t window) {
    gm_2d_rect_type b{};
    if (window != -1) wm_window_border_thickness_get(wa_view_window_services.get().slot_get_f(window), &b);
    return b;
}

// Gives 0 for an absent window, which therefore drops out when the larger of two minimum heights
// is taken.
int16_t min_height_of(int32_t window) {
    int16_t width = 0, height = 0;
    if (window != -1) wa_view_window_services.get().min_size_get(window, &width, &height);
    return height;
}

int16_t arrange_width_of(const gm_2d_rect_type& r) { return int16_t(r.right - r.left); }
int16_t height_of(const gm_2d_rect_type& r) { return int16_t(r.bottom - r.top); }

// Layout sums are done in 32 bits and narrowed to the service's 16 bits here.
void place(int32_t window, int32_t left, int32_t top, int32_t width, int32_t height) {
    wa_view_window_services.get().move_and_resize(window, int16_t(left), int16_t(top), int16_t(width), int16_t(height));
}

// Carries out an arrangement, or only finds whether it would change anything, so the commands
// are grey while the windows already stand where they would put them.
class arrange_pass {
public:
    explicit arrange_pass(bool trial) : trial_(trial) {}
    // Set by a trial alone; after a real run it is still false, and the arrange handler relies on
    // that to carry on past the floating windows.
    bool changed() const { return changed_; }

    void place(int32_t window, int32_t left, int32_t top, int32_t width, int32_t height) {
        // The `::` is needed: a plain place would name this member and call itself without end.
        if (!trial_) return ::place(window, left, top, width, height);
        const gm_2d_rect_type now = window_rect(window);
        // Differences are or-ed in, so one window out of place is enough and a later one that
        // already fits cannot clear the result.
        changed_ |=
            now.left != left || now.top != top || now.right - now.left != width || now.bottom - now.top != height;
    }
    void move(int32_t window, int16_t left, int16_t top) {
        if (!trial_) return wa_view_window_services.get().move(window, left, top);
        const gm_2d_rect_type now = window_rect(window);
        changed_ |= now.left != left || now.top != top;
    }
    // Brings `behind` up to stand directly behind `front`, which stays in front.
    void follow(int32_t behind, int32_t front) {
        // The order counts as changed unless `behind` is already the next visible window after
        // `front`, in any layer.
        if (trial_) {
            changed_ |= next_visible(ANY, ANY, front, ANY) != behind;
            return;
        }
        // send_behind puts its first window just in front of its second, so two calls are needed.
        // From the order front, X, behind the first gives behind, front, X and the second gives
        // front, behind, X.
        wa_view_window_services.get().send_behind(behind, front);
        wa_view_window_services.get().send_behind(front, behind);
    }
    void view_changed(int32_t window) {
        const int32_t document = wa_view_window_services.get().document_get_f(window);
        // A trial must leave the document unmarked, since enabling a menu item moves nothing.
        if (!trial_ && document != -1) wa_view_window_services.get().document_changed_view_set(document);
    }

private:
    bool trial_;
    bool changed_ = false;
};

bool is_visible(int32_t window) { return wm_window_visible_f(wa_view_window_services.get().slot_get_f(window)); }

// Whether `first` comes before `second` among the visible windows, front to back.
bool in_front_of(int32_t first, int32_t second) {
    // One walk settles it: whichever of the two turns up first is in front. If neither is visible
    // the answer is false.
    for (int32_t w = next_visible(ANY, ANY, FRONT, ANY); w != -1; w = next_visible(ANY, ANY, w, ANY)) {
        if (w == first) return true;
        if (w == second) return false;
    }
    return false;
}

// Answers the phases other than run: the enabled state for the enabling phase, not handled for the
// rest.
uint8_t phase_answer(char phase, bool enabled) {
    return phase == CM_PHASE_ENABLE ? uint8_t(enabled) : CM_PHASE_NOT_HANDLED;
}


// Walks the layer from the front window back, giving the front one the lowest and leftmost place
// and each next one a place higher and further right. Sizes are cut to the area but not enlarged.
// The caller's pass decides whether windows move or are just compared.
void windows_stack(arrange_pass& pass, int16_t layer, const gm_2d_rect_type& r, int16_t count_per_cycle, int16_t step_x,
                   int16_t step_y) {
    if (count_per_cycle < 1) return;
    // The cycle is as long as the number of windows, up to count_per_cycle. Low windows that are
    // skipped below still count here.
    const int32_t c = std::min<int32_t>(wc_view_window_count(ANY, ANY, FRONT, layer), count_per_cycle);
    // With no windows there is nothing to place, and c is the divisor of the remainder below.
    if (c == 0) return;
    int32_t y = r.top + c * step_y;
    int32_t i = 0;
    for (int32_t w = next_visible(ANY, ANY, FRONT, layer); w != -1; w = next_visible(ANY, ANY, w, layer)) {
        // count_per_cycle also serves as the least distance from the top, in pixels. With three
        // windows, a step of 20 and a cycle of 7, y runs top+60, top+40, top+20; the next value,
        // top+0, is under top+7, so it starts again at top+60.
        if (y < r.top + count_per_cycle) y = r.top + c * step_y;
        const gm_2d_rect_type now = window_rect(w);
        const int32_t width = arrange_width_of(now), height = height_of(now);
        // A skipped window uses up no place, as i and y advance only after a placement.
        if (height <= STACK_MIN_HEIGHT) continue;
        // x starts again at the left after c windows, in step with y: for c = 3 and a step of 5
        // the offsets are 0, 5, 10, 0.
        const int32_t x = r.left + (i % c) * step_x;
        if (wa_view_window_services.get().resizable_f(w)) {
            pass.place(w, x, y, std::min<int32_t>(width, r.right - x), std::min<int32_t>(height, r.bottom - y));
        } else {
            // A window of fixed size that would pass the bottom is raised until it fits, but no
            // higher than count_per_cycle below the top; beyond that it hangs over the bottom
            // instead.
            const int32_t top =
                y + height > r.bottom ? std::max<int32_t>(r.bottom - height, r.top + count_per_cycle) : y;
            pass.move(w, int16_t(x), int16_t(top));
        }
        pass.view_changed(w);
        ++i;
        y -= step_y;
    }
}

// Gives the bottom strip its place first, cuts it off the area, and shares what remains between
// the stage and figure editor. `r` is a copy, so the cut does not reach the caller. Borders are
// added separately because the rectangles placed are content rectangles.
void windows_arrange(arrange_pass& pass, int32_t stage, int32_t timeline, int32_t figure_editor, int32_t stance_edit,
                     gm_2d_rect_type r) {
    // Without a stage or figure editor, the lists keep to the foot of the area and the space above
    // them is left alone.
    if (stage == -1 && figure_editor == -1) {
        if (stance_edit != -1) {
            const gm_2d_rect_type b = border_of(stance_edit);
            pass.place(stance_edit, r.left + b.left, r.bottom - STANCE_STRIP_HEIGHT,
                       arrange_width_of(r) - (b.left + b.right), STANCE_STRIP_HEIGHT);
        }
        if (timeline != -1) {
            const gm_2d_rect_type b = border_of(timeline);
            const int32_t h = height_of(r) / 3;
            pass.place(timeline, r.left + b.left, r.bottom - h, arrange_width_of(r) - (b.left + b.right), h);
        }
        return;
    }
    // The windows above the strip stand side by side or overlapping, so the height they need is
    // the larger minimum, not the sum.
    const int32_t m = std::max(min_height_of(stage), min_height_of(figure_editor));
    // Stance edit takes the strip ahead of the timeline; a timeline passed along with it is not
    // placed.
    const int32_t strip = stance_edit != -1 ? stance_edit : timeline;
    gm_2d_rect_type bs{};
    if (strip != -1) {
        bs = border_of(strip);
        int32_t h = height_of(r) / 3;
        // The strip gets a third unless that leaves the windows above it too low. Two frame
        // heights are taken off, one for the strip and one for the windows above. With a height of
        // 600, frames of 25 and m = 400, a third leaves 600 - 200 - 50 = 350, so h becomes 150.
        if (h >= min_height_of(strip) && height_of(r) - h - 2 * (bs.top + bs.bottom) < m)
            h = height_of(r) - m - 2 * (bs.top + bs.bottom);
        pass.place(strip, r.left + bs.left, r.bottom - h - bs.bottom, arrange_width_of(r) - (bs.left + bs.right), h);
        // Takes off the strip with its frame. In the example above 175 goes, leaving 425, which is
        // the needed 400 plus one frame.
        r.bottom = int16_t(r.bottom - (bs.top + bs.bottom + h));
    }
    const gm_2d_rect_type ba = border_of(stage), bc = border_of(figure_editor);
    if (stage != -1 && figure_editor != -1 && strip != -1) {
        const int32_t whole = arrange_width_of(r);
        const int32_t height = height_of(r) - (bs.top + bs.bottom);
        if (whole > NARROW_WIDTH) {
            // Two equal columns with a frame on both sides of each. For a width of 800 and side
            // borders of 4, w = (800 - 16) / 2 = 392; the stage content starts at 4 and the figure
            // editor's at 404, so their frames meet at 400.
            const int32_t w = (whole - 2 * (bs.left + bs.right)) / 2;
            pass.place(stage, r.left + ba.left, r.top + ba.top, w, height);
            pass.place(figure_editor, r.left + w + 2 * bs.left + bs.right, r.top + bc.top, w, height);
        } else {
            // Each window gets two thirds of the width and the second starts half a window further
            // right. A width of 500 with borders of 4 gives w = 2 * 484 / 3 = 322, with the figure
            // editor starting at 165.
            const int32_t w = 2 * (whole - 2 * (bs.left + bs.right)) / 3;
            pass.place(stage, r.left + ba.left, r.top + ba.top, w, height);
            pass.place(figure_editor, r.left + w / 2 + bs.left, r.top + bc.top, w, height);
        }
    } else if (stage != -1 && figure_editor != -1) {
        const int32_t width = arrange_width_of(r) - (ba.left + ba.right);
        // With no strip the two stand one above the other, about two fifths to the stage and three
        // fifths to the figure editor. A height of 500 with frames of 25 gives content heights of
        // 200 - 25 = 175 and 3 * 475 / 5 = 285.
        pass.place(stage, r.left + ba.left, r.top + ba.top, width, 2 * height_of(r) / 5 - (ba.top + ba.bottom));
        const int32_t lower = 3 * (height_of(r) - (ba.top + ba.bottom)) / 5;
        pass.place(figure_editor, r.left + bc.left, r.bottom - lower, width, lower);
    } else {
        // One of the two is present here, as the case of neither has returned above. It fills the
        // area, less any strip already cut off.
        const int32_t only = stage != -1 ? stage : figure_editor;
        const gm_2d_rect_type b = stage != -1 ? ba : bc;
        pass.place(only, r.left + b.left, r.top + b.top, arrange_width_of(r) - (b.left + b.right),
                   height_of(r) - (b.top + b.bottom));
    }
}

// The floating windows stacked in a strip beside the widest of them.
void floating_windows_arrange(arrange_pass& pass) {
    const int32_t widest = wc_view_window_find_widest(ANY, ANY, FRONT, VW_LAYER_FLOATING);
    if (widest == -1) return;
    const gm_2d_rect_type w = window_rect(widest);
    // Past seven windows the cascade starts over, so the strip needs no more room for steps than
    // seven take.
    const int16_t n = std::min<int16_t>(wc_view_window_count(ANY, ANY, FRONT, VW_LAYER_FLOATING), FLOATING_MAX);
    gm_2d_rect_type s{};
    if (!gm_screen_rect_largest_get_f(&s, &w, false)) gm_screen_rect_get(&s);
    // Leaves one step per window beside the widest. A widest of 100 and three windows give 115,
    // enough for the last one, which is shifted by 10.
    const int16_t strip_width = int16_t(arrange_width_of(w) + FLOATING_STEP_X * n);
    gm_2d_rect_type strip{int16_t(s.top + STRIP_TOP), s.left, int16_t(s.bottom - STRIP_BOTTOM),
                          int16_t(s.left + strip_width)};
    // The strip goes to the side the widest window is nearer to, and to the right on a tie. On a
    // screen from 0 to 1000 with that window at 850 to 950, the gaps are 850 and 50, so a strip
    // 115 wide runs from 877 to 992.
    if (w.left - s.left >= s.right - w.right) {
        s.right = int16_t(s.right - STRIP_RIGHT_MARGIN);
        strip.left = int16_t(s.right - strip_width);
        strip.right = s.right;
    }
    windows_stack(pass, VW_LAYER_FLOATING, strip, FLOATING_MAX, FLOATING_STEP_X, FLOATING_STEP_Y);
}

// Tiling for the two front document windows F and S.
void tile(arrange_pass& pass, int32_t front, int32_t second, gm_2d_rect_type area) {
    gm_2d_rect_type screen{};
    gm_screen_rect_get(&screen);
    if (second == -1) {
        // The window is passed as the stage whatever its kind, since a lone stage gets the whole
        // area inside its border.
        windows_arrange(pass, front, -1, -1, -1, area);
        return;
    }
    const int16_t front_kind = wa_view_window_services.get().kind_get_f(front),
                  second_kind = wa_view_window_services.get().kind_get_f(second);
    const auto lists = [](int16_t k) { return k == VW_WINDOW_KIND_TIMELINE || k == VW_WINDOW_KIND_STANCE_EDIT; };
    const gm_2d_rect_type b = border_of(front);
    const int32_t width = arrange_width_of(area) - (b.left + b.right);
    if (lists(front_kind) && lists(second_kind)) {
        // Two lists get equal heights, the front one on top, after both frames are taken off. A
        // screen height of 650 with frames of 25 gives 300 each.
        const int32_t h = (height_of(screen) - 2 * (b.top + b.bottom)) / 2;
        pass.place(front, area.left + b.left, screen.top + b.top, width, h);
        pass.place(second, area.left + b.left, screen.top + 2 * b.top + b.bottom + h, width, h);
        return;
    }
    if (front_kind == VW_WINDOW_KIND_STANCE_EDIT || second_kind == VW_WINDOW_KIND_STANCE_EDIT) {
        // At most one of the two is stance edit here, because a pair of them was handled as two
        // lists above.
        const int32_t stance = second_kind == VW_WINDOW_KIND_STANCE_EDIT ? second : front;
        const int32_t other = stance == second ? front : second;
        const int32_t h = height_of(area) / 3;
        pass.place(stance, area.left + b.left, screen.bottom - h - b.bottom, width, h);
        // The strip and its frame must come off before the other window's height is worked out
        // from the area.
        area.bottom = int16_t(area.bottom - (b.bottom + h + b.top));
        pass.place(other, area.left + b.left, screen.top + b.top, width, height_of(area) - (b.top + b.bottom));
        return;
    }
    const int32_t document = wa_view_window_services.get().document_get_f(front);
    int32_t stage = next_visible(document, VW_WINDOW_KIND_STAGE, FRONT, ANY);
    const int32_t timeline = next_visible(document, VW_WINDOW_KIND_TIMELINE, FRONT, ANY);
    int32_t figure_editor = next_visible(document, VW_WINDOW_KIND_FIGURE_EDITOR, FRONT, ANY);
    const int32_t stance_edit = next_visible(document, VW_WINDOW_KIND_STANCE_EDIT, FRONT, ANY);
    const int32_t camera = next_visible(document, VW_WINDOW_KIND_CAMERA, FRONT, ANY);
    // The camera window has no place of its own in the layout. It fills an empty stage place, then
    // an empty figure editor place; with both taken it replaces the stage only when it stands in
    // front of it, and the stage window is then left where it is.
    if (camera != -1) {
        if (stage == -1)
            stage = camera;
        else if (figure_editor == -1)
            figure_editor = camera;
        else if (in_front_of(camera, stage))
            stage = camera;
    }
    // The document's next window comes up to stand directly behind the front one.
    const int32_t behind = next_visible(document, ANY, front, ANY);
    if (behind != -1) pass.follow(behind, front);
    windows_arrange(pass, stage, timeline, figure_editor, stance_edit, area);
}

CM_COMMAND_ENTRY_TYPE layer_back_entries[] = {
    {WC_COMMAND_CLONE, wc_window_command_function_clone, 1, 0}, // grey for a window that cannot be cloned
    {WC_COMMAND_HIDE_TOP, wc_window_command_function_hide_top, 0, 0},
    {WC_COMMAND_HIDE_ALL_BUT_TOP, wc_window_command_function_hide_all_but_top, 0, 0},
    {-1, nullptr, 0, 0},
};
// Tile and stack share one handler, which tells them apart by the command number.
CM_COMMAND_ENTRY_TYPE any_layer_entries[] = {
    {WC_COMMAND_TILE, wc_window_command_function_arrange, 1, 0},
    {WC_COMMAND_STACK, wc_window_command_function_arrange, 1, 0},
    {WC_COMMAND_HIDE_ALL, wc_window_command_function_hide_all, 1, 0},
    {-1, nullptr, 0, 0},
};

} // namespace

// Constant-initialised, so the defaults are in place before any start-up code runs.
constinit hk_hook_table<WA_VIEW_WINDOW_SERVICES> wa_view_window_services{NO_WINDOWS};

// Active in the initial data, so that the first enabling pass switches their commands off
// while no window is there for them.
CM_COMMAND_TABLE_TYPE wc_window_commands_table_layer_back = {0, 1,  CM_TARGET_WINDOW,  ANY, ANY, VW_LAYER_DOCUMENT, 1,
                                                             0, {}, layer_back_entries};
CM_COMMAND_TABLE_TYPE wc_window_commands_table = {0, 1, CM_TARGET_WINDOW, ANY, ANY, ANY, 0, 0, {}, any_layer_entries};

void wc_initialize() {
    ct_command_table_directory_install(CT_WC_WINDOW_COMMANDS_TABLE_LAYER_BACK, &wc_window_commands_table_layer_back);
    ct_command_table_directory_install(CT_WC_WINDOW_COMMANDS_TABLE, &wc_window_commands_table);
    // Show all is in neither of the window tables, whose commands go off while no window is there;
    // its handler is set by command number instead.
    ct_command_table_handler_set_f(WC_COMMAND_SHOW_ALL, wc_window_command_function_show_all);
}

uint8_t wc_window_command_function_show_all(int16_t, intptr_t, int32_t, char phase) {
    const auto& registry = vwh_window_registry_hooks.get();
    if (phase == CM_PHASE_ENABLE) {
        // This search also returns hidden windows, unlike next_visible. The command is enabled as
        // soon as one hidden window is found.
        for (int32_t w = registry.find_layer_f(ANY, ANY, FRONT, 1, ANY); w != -1;
             w = registry.find_layer_f(ANY, ANY, w, 1, ANY))
            if (!is_visible(w)) return 1;
        return 0;
    }
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // The same two kinds that hide all hides as a whole are brought back first; the front window
    // is looked up after that.
    wa_view_window_services.get().kind_show(8);
    wa_view_window_services.get().kind_show(3);
    const int32_t front = registry.find_layer_f(ANY, ANY, FRONT, 1, ANY);
    if (front != -1) wa_view_window_services.get().show_recursive(front);
    wa_view_window_services.get().layer_maintain_request();
    cm_commands_enable_handle();
    return 1;
}

uint8_t wc_window_command_function_hide_all(int16_t, intptr_t, int32_t, char phase) {
    if (phase != CM_PHASE_RUN) return phase_answer(phase, next_visible(ANY, ANY, FRONT, ANY) != -1);
    wa_view_window_services.get().kind_hide(8);
    wa_view_window_services.get().kind_hide(3);
    // Starts again from the front after each hide rather than stepping on from a window that is no
    // longer visible.
    for (int32_t w = next_visible(ANY, ANY, FRONT, ANY); w != -1; w = next_visible(ANY, ANY, FRONT, ANY)) {
        wa_view_window_services.get().hide(w);
        if (is_visible(w)) break; // a window that will not hide must not stop the loop forever
    }
    return 1;
}

uint8_t wc_window_command_function_hide_top(int16_t, intptr_t, int32_t target, char phase) {
    if (phase != CM_PHASE_RUN) return phase_answer(phase, true);
    wa_view_window_services.get().hide(target);
    // With the target hidden, the search finds the document window now in front, which becomes the
    // selected one. If none is left, nothing is selected.
    const int32_t front = next_visible(ANY, ANY, FRONT, VW_LAYER_DOCUMENT);
    if (front != -1) wa_view_window_services.get().select(front);
    wa_view_window_services.get().layer_maintain_request();
    return 1;
}

uint8_t wc_window_command_function_hide_all_but_top(int16_t, intptr_t, int32_t target, char phase) {
    if (phase != CM_PHASE_RUN) return phase_answer(phase, true);
    // The walk starts behind the target, so the target itself is not hidden, nor are windows of
    // other layers.
    for (int32_t w = next_visible(ANY, ANY, target, VW_LAYER_DOCUMENT); w != -1;) {
        // The next window must be found before this one is hidden, because the search over visible
        // windows goes on from it.
        const int32_t next = next_visible(ANY, ANY, w, VW_LAYER_DOCUMENT);
        wa_view_window_services.get().hide(w);
        w = next;
    }
    cm_commands_enable_handle();
    return 1;
}

uint8_t wc_window_command_function_clone(int16_t, intptr_t, int32_t target, char phase) {
    // Run is held to the same test: a run may reach a window its enabling pass never saw. Only
    // a document's windows are cloned here; File Browser clones its own window without one.
    const WA_VIEW_WINDOW_SERVICES& services = wa_view_window_services.get();
    // The document is tested first, so clonable_f is not asked about a window without one.
    const bool enabled = services.document_get_f(target) != -1 && services.clonable_f(target);
    if (phase != CM_PHASE_RUN) return phase_answer(phase, enabled);
    if (!enabled) return 0;
    const int32_t made = services.clone_f(target);
    // The clone is selected only if one was made; the command counts as handled either way.
    if (made != -1) services.select(made);
    return 1;
}

uint8_t wc_window_command_function_arrange(int16_t command, intptr_t, int32_t, char phase) {
    if (phase != CM_PHASE_RUN && phase != CM_PHASE_ENABLE) return CM_PHASE_NOT_HANDLED;
    // The enabling phase makes a trial pass, so both phases use the same layout code and cannot
    // disagree about the target places.
    arrange_pass pass(phase == CM_PHASE_ENABLE);
    floating_windows_arrange(pass);
    // Grey while every window already stands where arranging would put it. Moved floating windows
    // change the area the rest is arranged in, so a trial stops at them.
    if (pass.changed()) return 1;
    gm_2d_rect_type area{};
    // Must follow the floating windows' placement, as the area is measured from where they now
    // stand.
    wa_window_arrange_background_layer_rect_get(&area);
    if (command == WC_COMMAND_STACK) {
        area.right = int16_t(area.right - STACK_AREA_RIGHT);
        area.left = int16_t(area.left + STACK_AREA_LEFT);
        windows_stack(pass, VW_LAYER_DOCUMENT, area, STACK_COUNT, STACK_STEP_X, STACK_STEP_Y);
    } else if (const int32_t front = next_visible(ANY, ANY, FRONT, VW_LAYER_DOCUMENT); front != -1) {
        // With no document window there is nothing to tile. Otherwise the two front ones decide
        // the layout, the second being -1 when there is just one.
        tile(pass, front, next_visible(ANY, ANY, front, VW_LAYER_DOCUMENT), area);
    }
    // A run answers 1 even if no window had to move; the enabling phase answers whether one would.
    return phase == CM_PHASE_RUN || pass.changed();
}

void wc_windows_stack(int16_t layer, const gm_2d_rect_type* area, int16_t count_per_cycle, int16_t step_x,
                      int16_t step_y) {
    arrange_pass pass(false);
    if (area) windows_stack(pass, layer, *area, count_per_cycle, step_x, step_y);
}

void wa_windows_arrange(int32_t stage, int32_t timeline, int32_t figure_editor, int32_t stance_edit,
                        const gm_2d_rect_type* area) {
    arrange_pass pass(false);
    if (area) windows_arrange(pass, stage, timeline, figure_editor, stance_edit, *area);
}


// Works from two rectangles in each slot: unfitted_rect, where the window stood before it was
// squeezed, and fitted_rect, where the squeeze left it. With no border, a window at 700 to 900
// goes to 600 to 800 on a screen 800 wide, to 650 to 850 when it grows to 850, and back to 700 at
// 1000, where both rectangles are cleared.
void wa_windows_fit_to_screen() {
    gm_2d_rect_type screen{};
    gm_screen_rect_get(&screen);
    const WA_VIEW_WINDOW_SERVICES& services = wa_view_window_services.get();
    for (int32_t w = next_visible(ANY, ANY, FRONT, ANY); w != -1; w = next_visible(ANY, ANY, w, ANY)) {
        wm_window_ptr slot = wm_window_ptr_get_f(services.slot_get_f(w));
        // Without a slot there is nowhere to keep the two rectangles, so the window is passed
        // over.
        if (!slot) continue;
        const gm_2d_rect_type now = window_rect(w), b = border_of(w);
        // A window the user has moved or sized since a smaller screen placed it stays where he put it.
        const bool squeezed = !gm_2d_rect_empty(&slot->unfitted_rect) && gm_2d_rect_equal_f(&slot->fitted_rect, &now);
        // Fitted from where it stood before any squeeze, so a screen grown again gives it back.
        const gm_2d_rect_type r = squeezed ? slot->unfitted_rect : now;
        // The frame's outside stays inside the area where it can; a larger window shrinks to it
        // (not below its minimum size), one that cannot shrink keeps its title bar in reach.
        int32_t width = arrange_width_of(r), height = height_of(r);
        if (services.resizable_f(w)) {
            int16_t min_width = 0, min_height = 0;
            services.min_size_get(w, &min_width, &min_height);
            // The minimum is applied last and wins over the screen: a width of 900 on a borderless
            // screen of 800 with a minimum of 850 becomes 850.
            width = std::max<int32_t>(std::min<int32_t>(width, arrange_width_of(screen) - b.left - b.right), min_width);
            height = std::max<int32_t>(std::min<int32_t>(height, height_of(screen) - b.top - b.bottom), min_height);
        }
        // The left limit is applied after the right one, so it wins when the window is too wide. A
        // fixed width of 1200 on a screen from 0 to 800 gives -400 from the right limit, then 0
        // from the left. The top works the same way.
        const int32_t left =
            std::max<int32_t>(std::min<int32_t>(r.left, screen.right - b.right - width), screen.left + b.left);
        const int32_t top =
            std::max<int32_t>(std::min<int32_t>(r.top, screen.bottom - b.bottom - height), screen.top + b.top);
        // True when the place before any squeeze fits as it is; the memory is then emptied, and
        // the next call starts from the window's current place.
        const bool whole = left == r.left && top == r.top && width == arrange_width_of(r) && height == height_of(r);
        slot->unfitted_rect = whole ? gm_2d_rect_type{} : r;
        if (left != now.left || top != now.top || width != arrange_width_of(now) || height != height_of(now)) {
            // A window that keeps its size is just moved, which avoids the resize and the new
            // layout that comes with it.
            if (width != arrange_width_of(now) || height != height_of(now))
                place(w, left, top, width, height);
            else
                services.move(w, int16_t(left), int16_t(top));
            const int32_t document = services.document_get_f(w);
            if (document != -1) services.document_changed_view_set(document);
        }
        // Read back from the window rather than taken from the computed values, because the next
        // call compares it exactly with the window's rectangle to tell whether the user has moved
        // it.
        slot->fitted_rect = whole ? gm_2d_rect_type{} : window_rect(w);
    }
}

void wa_window_arrange_background_layer_rect_get(gm_2d_rect_type* rect) {
    if (!rect) return;
    gm_2d_rect_type screen{};
    gm_screen_rect_get(&screen);
    *rect = screen;
    gm_2d_rect_type e{};
    wa_view_window_find_extremes(ANY, ANY, FRONT, VW_LAYER_FLOATING, &e);
    // No floating window narrowed the screen, so the whole of it is free.
    if (gm_2d_rect_equal_f(&e, &screen)) return;
    const int32_t mid = screen.left + arrange_width_of(screen) / 2;
    // One side is cut at most. On a screen from 0 to 1000 a floating window at 900 to 1000 gives
    // e.right = 900, past the middle, so the area ends at 900; one at 0 to 100 gives e.left = 100
    // and the area starts there. With windows on both sides e is 1000 to 0, neither test holds,
    // and the area stays the full screen.
    if (mid < e.right)
        rect->right = e.right;
    else if (e.left < mid)
        rect->left = e.left;
}

// When `start` is a window, the count covers those behind it and leaves that window out.
int16_t wc_view_window_count(int32_t document, int16_t kind, int32_t start, int16_t layer) {
    int16_t count = 0;
    for (int32_t w = next_visible(document, kind, start, layer); w != -1; w = next_visible(document, kind, w, layer))
        ++count;
    return count;
}

int32_t wc_view_window_find_widest(int32_t document, int16_t kind, int32_t start, int16_t layer) {
    // Starting the width at -1 lets even a window of zero width be found, so -1 comes back only
    // when the search finds no window wide enough to beat it.
    int32_t widest = -1, widest_width = -1;
    for (int32_t w = next_visible(document, kind, start, layer); w != -1; w = next_visible(document, kind, w, layer)) {
        const int32_t width = arrange_width_of(window_rect(w));
        if (width > widest_width) {
            widest = w;
            widest_width = width;
        }
    }
    return widest;
}

void wa_view_window_find_extremes(int32_t document, int16_t kind, int32_t start, int16_t layer, gm_2d_rect_type* rect) {
    if (!rect) return;
    gm_screen_rect_get(rect);
    for (int32_t w = next_visible(document, kind, start, layer); w != -1; w = next_visible(document, kind, w, layer)) {
        const gm_2d_rect_type r = window_rect(w);
        if (height_of(r) <= EXTREMES_MIN_HEIGHT) continue;
        // Both edges move for each window, whichever side it stands on, so the result can have its
        // left beyond its right. Callers should read the two edges separately and not as a
        // rectangle with a width.
        rect->right = std::min(rect->right, r.left);
        rect->left = std::max(rect->left, r.right);
    }
}
