// Dialogs and alerts over host windows: templates loaded, scaled once and centred; items read
// and changed; the modal loop with the mouse and the keyboard; alerts and notifications.
#include "platform/dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/clipboard.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_template.h"
#include "platform/dialog_template_internal.h"
#include "platform/event_loop.h"
#include "platform/menu.h"
#include "platform/text_edit.h"
#include "platform/window_internal.h"

// Builds dialogs and alerts from JSON resources and runs them on host windows. template_get
// parses, scales and caches a template once; dm_dialog_make_f copies it into a live dialog with
// its own window, port and items, and dm_dialog_dispose takes that apart. Item numbers start at 1
// and 0 means none. Item changes mark parts of the window invalid, and dm_modal_dialog redraws
// before it waits for the next event. The module state holds templates, open dialogs and alert
// parameters. The checked number and text readers may open an alert, which runs a nested modal
// loop.
uint8_t dm_confirm_with_user = 1;

namespace {

constexpr const char* APPLICATION_NAME = "Zelvatrope";
// The markers are ^0 to ^3. The substitution compares a single digit, so this cannot grow past 10.
constexpr int16_t PARAMETER_COUNT = 4;
// Operating-system events bring wheel turns to the dialog's filter; releases are taken (and
// dropped) in their turn, so that the release of a click that needed no tracking never ends the
// tracking of the next one.
constexpr uint16_t MODAL_MASK = HE_M_DOWN_MASK | HE_M_UP_MASK | HE_KEY_DOWN_MASK | HE_AUTO_KEY_MASK | HE_OS_MASK;
// Limits one wait for an event, so that the modal loop comes round regularly to redraw and to
// notice a quit request or the end of input.
constexpr uint32_t MODAL_WAIT_TICKS = 30;
constexpr int16_t DEFAULT_DIALOG_STYLE = 5; // movable modal
constexpr int16_t DEFAULT_ALERT_STYLE = 1;  // modal
constexpr int16_t EDIT_CLICK_OUTSET = 3;
constexpr int16_t TOUCH_OUTSET = 5; // covers the edit frame and the default ring
constexpr int16_t SIZE_TO_FIT_MARGIN = 10;
constexpr int16_t SIZE_TO_FIT_BAND = 25;
// Start value of an inside-out rectangle: the first visible item replaces all four edges through
// min and max.
constexpr int16_t UNION_START = 32000;
constexpr int16_t POPUP_EXTRA_WIDTH = 16;
constexpr int16_t GROUP_OUTSET = 6;
constexpr int16_t GROUP_TITLE_INDENT = 4;

// Keys the modal loop knows.
constexpr uint8_t KEY_ENTER = 3, KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_RETURN = 13, KEY_ESCAPE = 27, KEY_LEFT = 28,
                  KEY_RIGHT = 29;

// The cached form of a template, kept until dm_cleanup. A dialog and an alert with the same number
// are two separate entries. The items handle is owned here but has no destructor to release it.
struct loaded_template {
    bool alert;
    int16_t id;
    gm_2d_rect_type rect; // scaled, at its last centred place
    Handle items;         // scaled
    std::string title;
    int16_t style;
    bool visible;
};

// Templates sit behind unique_ptr so that the pointers template_get hands out stay valid when the
// vector grows. Dialogs are plain pointers, owned by the list's users and deleted in
// dm_dialog_dispose.
struct module_state {
    std::vector<std::unique_ptr<loaded_template>> templates;
    std::vector<dm_dialog_ptr> dialogs; // open dialogs, oldest first
    std::string parameters[PARAMETER_COUNT];
    char notification[DM_NOTIFY_TEXT_MAX + 1] = "";
    int16_t last_alert = 0;
};

// Created on first use, so it does not depend on the order in which static objects of other files
// are built.
module_state& state() {
    static module_state s;
    return s;
}

hs_rect to_hs(const gm_2d_rect_type& r) { return {r.top, r.left, r.bottom, r.right}; }

// Reads four whole numbers in the order top, left, bottom, right and refuses an empty or inverted
// rectangle. [40, 60, 240, 380] is 320 wide and 200 high.
bool read_rect(const nlohmann::json& j, gm_2d_rect_type* out) {
    if (!j.is_array() || j.size() != 4) return false;
    int16_t v[4];
    for (size_t i = 0; i < 4; ++i) {
        // The range is checked before narrowing, otherwise 70000 would wrap to 4464 and look
        // valid.
        if (!j[i].is_number_integer() || j[i].get<int32_t>() < INT16_MIN || j[i].get<int32_t>() > INT16_MAX)
            return false;
        v[i] = j[i].get<int16_t>();
    }
    *out = {v[0], v[1], v[2], v[3]};
    return out->bottom > out->top && out->right > out->left;
}

// The template, loaded and scaled on first use; null with the error reported when missing
// (-192) or damaged (-199).
loaded_template* template_get(int16_t id, bool alert) {
    for (auto& t : state().templates)
        if (t->id == id && t->alert == alert) return t.get();
    const nlohmann::json* j = hr_resource_get(alert ? "alerts" : "dialogs", id);
    if (!j) {
        em_error_report(DGT_RES_NOT_FOUND, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    auto t = std::make_unique<loaded_template>();
    t->alert = alert;
    t->id = id;
    // The rectangle is required, while the title may be absent but must be a string when present.
    if (!j->is_object() || !j->contains("rect") || !read_rect((*j)["rect"], &t->rect) ||
        (j->contains("title") && !(*j)["title"].is_string())) {
        em_error_report(DGT_RES_DAMAGED, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    // The item list is found by the number alone, so a dialog and an alert with the same number
    // read the same list.
    t->items = dgt_dialog_template_load_f(id);
    if (!t->items) return nullptr;
    t->title = hr_utf8_to_mac_roman(j->value("title", std::string()));
    t->style = j->value("style", alert ? DEFAULT_ALERT_STYLE : DEFAULT_DIALOG_STYLE);
    t->visible = j->value("visible", true);
    // Scaling happens before the template enters the cache and never again for it; scaling a
    // cached template a second time would enlarge it twice.
    dgt_dialog_items_scale(t->items);
    gm_2d_rect_type& r = t->rect;
    r = {dgt_coordinate_scale_f(r.top, en_dialog_item_scale_y), dgt_coordinate_scale_f(r.left, en_dialog_item_scale_x),
         dgt_coordinate_scale_f(r.bottom, en_dialog_item_scale_y),
         dgt_coordinate_scale_f(r.right, en_dialog_item_scale_x)};
    // The move empties t, so the result has to be taken from the vector.
    state().templates.push_back(std::move(t));
    return state().templates.back().get();
}

// Moves the template's rectangle to the middle of the screen.
void template_center(loaded_template* t) {
    gm_2d_rect_type screen{};
    gm_screen_rect_get(&screen);
    const int16_t width = int16_t(t->rect.right - t->rect.left), height = int16_t(t->rect.bottom - t->rect.top);
    const int16_t left = int16_t(screen.left + (screen.right - screen.left - width) / 2);
    // A window taller than the screen starts at the screen's top instead of above it, which keeps
    // its title and first items reachable. With a screen 480 high, a height of 200 gives an offset
    // of 140 and a height of 600 gives 0.
    const int16_t top = int16_t(screen.top + std::max(0, (screen.bottom - screen.top - height) / 2));
    t->rect = {top, left, int16_t(top + height), int16_t(left + width)};
}

// Checks the dialog and the one-based number in one place, so callers need only test for null. The
// pointer goes stale once items are appended or chopped.
dm_item_type* item_get(dm_dialog_ptr dialog, int16_t item) {
    if (!dialog || item < 1 || item > int16_t(dialog->items.size())) return nullptr;
    return &dialog->items[size_t(item - 1)];
}

// The types that carry a value, can be greyed and track the mouse while pressed.
bool is_control(int16_t type) {
    return type == DGT_BUTTON || type == DGT_CHECK_BOX || type == DGT_RADIO_BUTTON || type == DGT_CONTROL;
}
bool is_text(int16_t type) { return type == DGT_STATIC_TEXT || type == DGT_EDIT_TEXT; }

void item_invalidate(dm_dialog_ptr dialog, const dm_item_type& item) {
    const hs_rect r{int16_t(item.rect.top - TOUCH_OUTSET), int16_t(item.rect.left - TOUCH_OUTSET),
                    int16_t(item.rect.bottom + TOUCH_OUTSET), int16_t(item.rect.right + TOUCH_OUTSET)};
    hs_window_invalidate(dialog->window, &r);
}

// An item can be out of use in three independent ways: by its template flag, by the disabled
// hilite, or by being hidden.
bool item_enabled(dm_dialog_ptr dialog, int16_t n) {
    const dm_item_type* item = item_get(dialog, n);
    return item && !item->disabled && item->hilite != DM_HILITE_DISABLED && dm_item_visable_get_f(dialog, n);
}

// Compares pointers without following them, so it may be asked about a dialog that has already
// been disposed.
bool dialog_open(dm_dialog_ptr dialog) {
    const auto& list = state().dialogs;
    return std::find(list.begin(), list.end(), dialog) != list.end();
}

// Renews the port after the window's surface changed size.
void port_refresh(dm_dialog_ptr dialog) {
    // The new port is made before the old one goes, so a failure leaves the dialog with a usable
    // port. The current port is switched first, otherwise it would point at a disposed one.
    hg_port* made = wm_host_window_port_create_f(dialog->window);
    if (!made) return;
    if (hg_current_port_get() == dialog->port) hg_current_port_set(made);
    hg_port_dispose(dialog->port);
    dialog->port = made;
}

void window_size_set(dm_dialog_ptr dialog, int32_t width, int32_t height) {
    // Sizes below 1 are raised to 1, and the port is renewed only when the host reports no error.
    if (!hs_window_size_set_e(dialog->window, std::max<int32_t>(width, 1), std::max<int32_t>(height, 1)))
        port_refresh(dialog);
}

// Appends the items of a loaded list, offset down by dv; roles from the list's resource.
void items_append(dm_dialog_ptr dialog, Handle list, int16_t list_id, int16_t dv) {
    const nlohmann::json* described = dgt_item_list_json_f(list_id);
    // Number of the first item to be added, used to turn list positions into dialog item numbers.
    // With 5 items present it is 6, so the list's second item becomes 6 + 2 - 1 = 7.
    const int16_t first = int16_t(dialog->items.size() + 1);
    const int16_t count = dgt_dialog_template_item_count_get_f(list);
    for (int16_t n = 1; n <= count; ++n) {
        dm_item_type item;
        char text[DGT_TEXT_LENGTH_MAX + 1];
        dgt_item_raw_get_f(list, n, &item.rect, text, &item.type);
        gm_2d_rect_offset(&item.rect, 0, dv);
        item.disabled = dgt_dialog_template_item_disabled_f(list, n);
        // For items without text the first two raw bytes hold a resource number; memcpy reads them
        // without assuming that the buffer is aligned.
        if (dgt_item_type_is_text_f(item.type))
            item.text = text;
        else
            std::memcpy(&item.resource_id, text, 2);
        dialog->items.push_back(item);
        // The JSON description may be missing or shorter than the list, in which case the
        // remaining items simply have no role. When several items claim a role, the last one wins.
        if (described && described->is_array() && size_t(n) <= described->size()) {
            const std::string role = (*described)[size_t(n - 1)].value("role", std::string());
            if (role == "ok" || role == "ok_cancel") dialog->ok_item = int16_t(first + n - 1);
            if (role == "cancel" || role == "ok_cancel") dialog->cancel_item = int16_t(first + n - 1);
        }
    }
}

// Prefers the dialog whose window is in front, then the newest one still visible. The list is
// oldest first, hence the backward walks.
dm_dialog_ptr front_dialog() {
    const auto& list = state().dialogs;
    const int32_t front = hs_window_front_f();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->window == front) return *it;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (hs_window_visible_f((*it)->window)) return *it;
    return nullptr;
}

// Moves the focus to item n, which must exist. The field losing the focus is redrawn as well, so
// that its caret or selection disappears. The ends are clamped to the text: with 5 bytes, 2 to a
// huge end becomes 2 to 5, and 4 to 1 becomes an empty selection at 4.
void focus_set(dm_dialog_ptr dialog, int16_t n, int16_t start, int16_t end) {
    if (dialog->edit_item) item_invalidate(dialog, dialog->items[size_t(dialog->edit_item - 1)]);
    dm_item_type& item = dialog->items[size_t(n - 1)];
    const int16_t size = int16_t(item.text.size());
    dialog->edit_item = n;
    dialog->select_start = std::clamp<int16_t>(start, 0, size);
    dialog->select_end = std::clamp<int16_t>(end, dialog->select_start, size);
    item_invalidate(dialog, item);
}

// Tab: the focus moves to the next (Shift: previous) visible edit field, all selected.
void focus_step(dm_dialog_ptr dialog, bool backwards) {
    const int16_t count = int16_t(dialog->items.size());
    if (count == 0) return;
    for (int16_t step = 1; step <= count; ++step) {
        // Without a focused field the search starts where the first step lands on the first item,
        // or on the last one when going backwards.
        const int16_t from = dialog->edit_item ? dialog->edit_item : (backwards ? 1 : count);
        // Adding count a second time is needed because the remainder of a negative number is
        // negative. Backwards from item 1 of 6: (0 - 1) % 6 = -1, then (-1 + 6) % 6 = 5, giving
        // item 6. The last step comes back to the starting item, so a single edit field selects
        // itself again.
        const int16_t n = int16_t(((from - 1 + (backwards ? -step : step)) % count + count) % count + 1);
        if (dialog->items[size_t(n - 1)].type == DGT_EDIT_TEXT && dm_item_visable_get_f(dialog, n)) {
            focus_set(dialog, n, 0, DM_SELECT_ALL_END);
            return;
        }
    }
}

// Replaces the focused field's selection with the bytes; the caret goes after them.
void selection_replace(dm_dialog_ptr dialog, const std::string& bytes) {
    // Needs a focused field and a selection inside its text. Empty bytes delete the selection.
    dm_item_type& item = dialog->items[size_t(dialog->edit_item - 1)];
    const size_t start = size_t(dialog->select_start), end = size_t(dialog->select_end);
    // A replacement that would pass the limit is refused whole rather than cut, so a paste is
    // never inserted in part.
    if (item.text.size() - (end - start) + bytes.size() > size_t(DM_EDIT_TEXT_MAX)) return;
    item.text.replace(start, end - start, bytes);
    dialog->select_start = dialog->select_end = int16_t(start + bytes.size());
    item_invalidate(dialog, item);
}

// Turns a key into the number of the item it hit, or 0 to keep the modal loop running. Command
// combinations are dealt with first so that they never type a letter into the field.
int16_t key_handle(dm_dialog_ptr dialog, const EventRecord& event) {
    const uint8_t c = uint8_t(event.message & HE_CHAR_CODE_MASK);
    // A missing, disabled or hidden button makes its key do nothing.
    const auto enabled_or_none = [&](int16_t n) { return n && item_enabled(dialog, n) ? n : int16_t(0); };
    if (event.modifiers & HE_CMD_KEY) {
        // Ctrl+A selects the whole field, as every desktop's text fields do.
        if ((c == 'a' || c == 'A') && dialog->edit_item && item_enabled(dialog, dialog->edit_item))
            focus_set(dialog, dialog->edit_item, 0, DM_SELECT_ALL_END);
        return c == '.' ? enabled_or_none(dialog->cancel_item) : int16_t(0);
    }
    if (c == KEY_RETURN || c == KEY_ENTER) return enabled_or_none(dialog->ok_item);
    if (c == KEY_ESCAPE) return enabled_or_none(dialog->cancel_item);
    if (c == KEY_TAB) {
        focus_step(dialog, (event.modifiers & HE_SHIFT_KEY) != 0);
        return 0;
    }
    const int16_t n = dialog->edit_item;
    if (!n || !item_enabled(dialog, n)) return 0;
    dm_item_type& item = dialog->items[size_t(n - 1)];
    int16_t& start = dialog->select_start;
    int16_t& end = dialog->select_end;
    // The caret and deletion step over a wide character whole.
    const auto before = [&](int16_t at) { return int16_t(hr_text_char_start_before(item.text.data(), size_t(at))); };
    const auto after = [&](int16_t at) {
        return int16_t(at + hr_text_char_size(item.text.data() + at, item.text.size() - size_t(at)));
    };
    if (c == KEY_BACKSPACE) {
        // With only a caret, the selection is first stretched back over one character and then
        // deleted like any other. At the start of the text nothing is removed.
        if (start == end && start > 0) start = before(start);
        selection_replace(dialog, std::string());
    } else if (c == KEY_LEFT || c == KEY_RIGHT) {
        // With a selection, the arrows collapse it to its near edge instead of moving: for 2 to 5,
        // left gives 2 and right gives 5. With only a caret they move by one character.
        const int16_t at = c == KEY_LEFT ? (start == end ? before(start) : start) : (start == end ? after(end) : end);
        start = end = at;
        item_invalidate(dialog, item);
    } else if ((c >= ' ' && c != 0x7f) || c == uint8_t(HR_TEXT_WIDE)) { // a wide character comes byte by byte
        selection_replace(dialog, std::string(1, char(c)));
    } else {
        return 0;
    }
    // Editing keys report the field as hit, so dm_modal_dialog returns to its caller after them
    // and the caller can react to the change.
    return n;
}

// Passed through mouse tracking while a control is held. The rectangle is in screen coordinates,
// because the tracking points are compared with it directly.
struct press_state {
    dm_dialog_ptr dialog;
    int16_t item;
    hs_rect global;
};

void press_moved(hs_point at, void* data) {
    auto* p = static_cast<press_state*>(data);
    const bool inside =
        at.v >= p->global.top && at.v < p->global.bottom && at.h >= p->global.left && at.h < p->global.right;
    // Lights the control only while the mouse is over it and draws at once, since the modal loop's
    // own redraw has to wait until tracking returns.
    dm_item_hilite_set(p->dialog, p->item, inside ? 1 : 0);
    dm_dialog_draw(p->dialog);
}

// The press point and the window's place at that moment stay fixed, so every move is worked out
// from the total distance and errors do not add up. From left 100, a press at 150 and a mouse at
// 170 give left 120.
struct window_drag_state {
    dm_dialog_ptr dialog;
    hs_point start;
    hs_rect origin;
};

void window_drag_moved(hs_point at, void* data) {
    auto* d = static_cast<window_drag_state*>(data);
    hs_window_move(d->dialog->window, int16_t(d->origin.left + at.h - d->start.h),
                   int16_t(d->origin.top + at.v - d->start.v));
    // The place is read back from the host rather than assumed, and the port's global origin
    // follows it so that conversions to screen coordinates stay right.
    hs_rect now{};
    hs_window_content_rect_get(d->dialog->window, &now);
    hg_port_global_origin_set(d->dialog->port, now.left, now.top);
}

int16_t click_handle(dm_dialog_ptr dialog, hs_point where) {
    int32_t window = 0;
    const hs_part part = hs_window_find_f(where, &window);
    // A click on any other window is ignored, which keeps the dialog modal.
    if (window != dialog->window) return 0;
    hs_rect content{};
    hs_window_content_rect_get(dialog->window, &content);
    if (part == HS_IN_DRAG) {
        window_drag_state d{dialog, where, content};
        wm_mouse_track(where, window_drag_moved, &d);
        return 0;
    }
    if (part != HS_IN_CONTENT) return 0;
    const gm_2d_point_type local{int16_t(where.v - content.top), int16_t(where.h - content.left)};
    // The lowest-numbered visible item under the mouse takes the click, so the order of items
    // decides where they overlap.
    for (int16_t n = 1; n <= int16_t(dialog->items.size()); ++n) {
        dm_item_type& item = dialog->items[size_t(n - 1)];
        gm_2d_rect_type r = item.rect;
        if (item.type == DGT_EDIT_TEXT) gm_2d_rect_inset(&r, -EDIT_CLICK_OUTSET, -EDIT_CLICK_OUTSET);
        if (!dm_item_visable_get_f(dialog, n) || !gm_2d_point_in_rect(local, &r)) continue;
        // A disabled item still swallows the click; items lying under it do not receive it.
        if (!item_enabled(dialog, n)) return 0;
        if (is_control(item.type)) {
            press_state p{dialog,
                          n,
                          {int16_t(content.top + item.rect.top), int16_t(content.left + item.rect.left),
                           int16_t(content.top + item.rect.bottom), int16_t(content.left + item.rect.right)}};
            // Shows the pressed look before the mouse has moved at all.
            press_moved(where, &p);
            wm_mouse_track(where, press_moved, &p);
            // The last hilite left by press_moved tells where the button was released: letting go
            // outside the control counts as no hit.
            const bool inside = dm_item_hilite_get_f(dialog, n) == 1;
            dm_item_hilite_set(dialog, n, 0);
            return inside ? n : int16_t(0);
        }
        if (item.type == DGT_EDIT_TEXT) {
            int16_t at = 0;
            const int16_t x = int16_t(local.h - item.rect.left);
            // Walks the text by whole characters until the measured width passes the click,
            // leaving the caret before the character that was hit. With characters 8 wide and a
            // click at 20, the widths 8 and 16 pass and 24 stops, so the caret is at 2. A click
            // beyond the text puts it at the end.
            for (int16_t next = 0; at < int16_t(item.text.size()); at = next) {
                next = int16_t(at + hr_text_char_size(item.text.data() + at, item.text.size() - size_t(at)));
                if (hg_text_measure(dialog->port, item.text.data(), next) > x) break;
            }
            // A second click at the same place selects the word or the whole number there.
            const uint32_t now = hs_ticks_f();
            int32_t start = at, end = at;
            // Both the item and the caret offset must match the previous click; otherwise start
            // and end stay equal and only a caret is set.
            if (n == dialog->click_item && at == dialog->click_offset &&
                now - dialog->click_time <= TE_DOUBLE_CLICK_TICKS)
                te_text_word_get(item.text.data(), int32_t(item.text.size()), at, &start, &end);
            // Remembered after a double click too, so a third quick click at the same place
            // selects the word again.
            dialog->click_item = n;
            dialog->click_offset = at;
            dialog->click_time = now;
            focus_set(dialog, n, int16_t(start), int16_t(end));
        }
        return n;
    }
    return 0;
}

int16_t event_handle(dm_dialog_ptr dialog, const EventRecord& event) {
    if (event.what == HE_MOUSE_DOWN) return click_handle(dialog, event.where);
    if (event.what == HE_KEY_DOWN || event.what == HE_AUTO_KEY) return key_handle(dialog, event);
    return 0;
}

std::string number_text(const char* format, double value, int16_t decimals) {
    // The format must take an int for the precision and then a double, as in "%.*f".
    char text[64];
    std::snprintf(text, sizeof text, format, int(decimals), value);
    return text;
}

// Shows the validation alert for a field with label (list, index) and the bound text.
void validation_alert(int16_t alert, int16_t list, int16_t index, const std::string& bound) {
    char label[256];
    st_indexed_str_get_f(list, index, label);
    // The label and the bound must be in place before the alert runs, because its texts read the
    // parameters when they are substituted.
    dm_parameter_text_set(label, bound.c_str(), "", "");
    dm_alert_note_do_f(alert);
}

// A number item's state and number checked against [min, max]: out of range or not a number,
// the user is told why (the edge passed as `edge_text(below)` writes it) and `reset` puts the
// default back into the item, which is selected. The number, or the default, into *value.
template <typename T, class EdgeText, class Reset>
int16_t item_number_checked_f(dm_dialog_ptr dialog, int16_t item, int16_t result, T number, T* value, T default_value,
                              T min, T max, int16_t list, int16_t index, int16_t not_number_alert, EdgeText edge_text,
                              Reset reset) {
    // With limits 1 and 10, an entry of 12 raises the above-maximum alert showing 10 and becomes
    // invalid. The else keeps this case from raising the not-a-number alert as well.
    if (result == DM_NUMBER_VALID && (number < min || number > max)) {
        validation_alert(number < min ? DM_ALERT_BELOW_MINIMUM : DM_ALERT_ABOVE_MAXIMUM, list, index,
                         edge_text(number < min));
        result = DM_NUMBER_INVALID;
    } else if (result == DM_NUMBER_INVALID) {
        validation_alert(not_number_alert, list, index, "");
    }
    if (result == DM_NUMBER_VALID) {
        if (value) *value = number;
        return result;
    }
    // Reached for an empty field too: it gets no alert, but the default is put back and the caller
    // still learns that the field was empty.
    if (value) *value = default_value;
    reset();
    dm_item_select_set(dialog, item, 0, DM_SELECT_ALL_END);
    return result;
}

// Whether the text is a decimal number or the beginning of one.
bool decimal_text_valid(const std::string& text) {
    // Follows sign, digits, point, digits and exponent, each part optional, and succeeds when the
    // whole text is used up. So "1.5e3", "-" and "2e" pass, while "12a" and "1.2.3" do not.
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && std::isdigit(uint8_t(text[i]))) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    while (i < text.size() && std::isdigit(uint8_t(text[i]))) ++i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        while (i < text.size() && std::isdigit(uint8_t(text[i]))) ++i;
    }
    return i == text.size();
}

// With nobody to answer (a run without a display, or one SIGTERM is ending) an alert takes its
// default item at once, and the log keeps what it said and what was answered.
int16_t unattended_answer_f(const dm_dialog_type* alert, int16_t id) {
    // Prefers the default button, then the cancel button, then the first item, so there is an
    // answer even when no roles are given.
    const int16_t answer = alert->ok_item ? alert->ok_item : alert->cancel_item ? alert->cancel_item : 1;
    std::string said, answered;
    for (size_t n = 0; n < alert->items.size(); ++n) {
        const dm_item_type& item = alert->items[n];
        if (item.type == DGT_STATIC_TEXT) said += (said.empty() ? "" : " ") + dm_parameters_substituted_f(item.text);
        if (int16_t(n + 1) == answer) answered = item.text;
    }
    em_log_printf("Alert %d answered \"%s\" unattended: %s", int(id), answered.c_str(), said.c_str());
    return answer;
}

} // namespace

// ---- services of the other dialog files ----

std::string dm_parameters_substituted_f(const std::string& text) {
    // Makes a single pass, so a ^ inside a parameter's own text is not expanded again. A marker
    // outside the range, such as ^7, stays as written. With parameter 0 set to Width, "^0 is too
    // small" becomes "Width is too small".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] < '0' + PARAMETER_COUNT) {
            out += state().parameters[text[i + 1] - '0'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool dm_template_content_rect_get_f(int16_t id, bool alert, gm_2d_rect_type* out) {
    loaded_template* t = template_get(id, alert);
    if (!t) return false;
    // Centred anew at each request, so the answer follows the current screen size.
    template_center(t);
    *out = t->rect;
    return true;
}

bool dm_template_item_global_rect_get_f(int16_t id, bool alert, int16_t item, gm_2d_rect_type* out) {
    gm_2d_rect_type content{};
    if (!dm_template_content_rect_get_f(id, alert, &content)) return false;
    const loaded_template* t = template_get(id, alert);
    if (!dgt_item_raw_get_f(t->items, item, out, nullptr, nullptr)) return false;
    // Item rectangles are relative to the content area; adding its corner makes them global.
    gm_2d_rect_offset(out, content.left, content.top);
    return true;
}

dm_dialog_ptr dm_dialog_make_f(int16_t id, bool alert) {
    loaded_template* t = template_get(id, alert);
    if (!t) return nullptr;
    template_center(t);
    hs_frame_kind frame = HS_FRAME_MODAL;
    uint16_t boxes = 0;
    wm_style_frame_get(t->style, &frame, &boxes);
    const int32_t window = hs_window_create_f(to_hs(t->rect), frame, 0, t->visible ? HS_WINDOW_VISIBLE : 0);
    hg_port* port = window ? wm_host_window_port_create_f(window) : nullptr;
    if (!port) {
        // The window may exist without a port; it is closed here so that a failed call leaves
        // nothing on the screen.
        if (window) hs_window_dispose(window);
        em_error_report(DM_ERROR_CREATE, EM_MANAGER_DIALOG, int32_t(id));
        return nullptr;
    }
    auto* dialog = new dm_dialog_type;
    dialog->window = window;
    dialog->port = port;
    dialog->title = t->title;
    dialog->ok_item = 0;
    items_append(dialog, t->items, id, 0);
    // When no item has the ok role, the first item becomes the default, provided it is a button.
    if (!dialog->ok_item && !dialog->items.empty() && dialog->items[0].type == DGT_BUTTON) dialog->ok_item = 1;
    hs_window_title_set(window, t->title.c_str());
    hs_window_bring_to_front(window);
    hs_window_hilite_set(window, true);
    // The first edit field starts with the focus and all its text selected, so typing replaces it.
    for (int16_t n = 1; n <= int16_t(dialog->items.size()); ++n)
        if (dialog->items[size_t(n - 1)].type == DGT_EDIT_TEXT) {
            focus_set(dialog, n, 0, DM_SELECT_ALL_END);
            break;
        }
    // From here on front_dialog and dialog_open can find the dialog, until dm_dialog_dispose takes
    // it out.
    state().dialogs.push_back(dialog);
    return dialog;
}

int16_t dm_alert_last_shown_f() { return state().last_alert; }
void dm_alert_last_shown_reset() { state().last_alert = 0; }

int16_t dm_alert_run_f(int16_t id, int16_t icon) {
    // Recorded before the alert is built, so it also names an alert that could not be shown.
    state().last_alert = id;
    const int16_t errors = em_error_count_get_f();
    dm_dialog_ptr alert = dm_dialog_make_f(id, true);
    if (!alert) {
        // Takes back one error if building the alert raised the count, so that an alert that
        // cannot be made does not leave an extra error of its own.
        if (em_error_count_get_f() > errors) em_error_count_set(int16_t(em_error_count_get_f() - 1));
        return -1;
    }
    alert->icon = icon;
    alert->outline_item = alert->ok_item;
    int16_t hit = 0;
    if (wm_nobody_to_answer_f()) {
        hit = unattended_answer_f(alert, id);
    } else {
        // Must come before the modal loop, which is not told which dialog to run and looks for the
        // front one.
        dm_dialog_show(alert);
        dm_modal_dialog(nullptr, &hit);
    }
    dm_dialog_dispose(alert);
    return hit;
}

// ---- start and end ----

void dm_initialize() {
    module_state& s = state();
    dm_confirm_with_user = 1;
    for (std::string& p : s.parameters) p.clear();
    s.notification[0] = 0;
}

void dm_cleanup() {
    module_state& s = state();
    while (!s.dialogs.empty()) dm_dialog_dispose(s.dialogs.back());
    // The item handles are released by hand, since clearing the vector frees only the structures
    // around them.
    for (auto& t : s.templates) dgt_dialog_template_unload_f(t->items);
    s.templates.clear();
}

// ---- items ----

void dm_item_value_set(dm_dialog_ptr dialog, int16_t item, int16_t value) {
    dm_item_type* i = item_get(dialog, item);
    // Setting the same value again causes no redraw.
    if (!i || !is_control(i->type) || i->value == value) return;
    i->value = value;
    item_invalidate(dialog, *i);
}

int16_t dm_item_value_get_f(dm_dialog_ptr dialog, int16_t item) {
    const dm_item_type* i = item_get(dialog, item);
    return i && is_control(i->type) ? i->value : int16_t(0);
}

void dm_item_hilite_set(dm_dialog_ptr dialog, int16_t item, int16_t hilite) {
    dm_item_type* i = item_get(dialog, item);
    if (!i || i->hilite == hilite) return;
    i->hilite = hilite;
    item_invalidate(dialog, *i);
}

int16_t dm_item_hilite_get_f(dm_dialog_ptr dialog, int16_t item) {
    const dm_item_type* i = item_get(dialog, item);
    return i ? i->hilite : int16_t(0);
}

void dm_item_control_enable(dm_dialog_ptr dialog, int16_t item) { dm_item_control_enable_change(dialog, item, true); }
void dm_item_control_disable(dm_dialog_ptr dialog, int16_t item) { dm_item_control_enable_change(dialog, item, false); }

void dm_item_control_enable_change(dm_dialog_ptr dialog, int16_t item, bool enabled) {
    const dm_item_type* i = item_get(dialog, item);
    // Works through the hilite alone: enabling also clears a pressed look, but an item disabled by
    // its template stays disabled.
    if (i && is_control(i->type)) dm_item_hilite_set(dialog, item, enabled ? 0 : DM_HILITE_DISABLED);
}

void dm_item_str_get(dm_dialog_ptr dialog, int16_t item, char* text) {
    const dm_item_type* i = item_get(dialog, item);
    // The caller's buffer must hold 256 bytes. It is left untouched when the item is missing or
    // has no text, which is why callers here start with an empty string.
    if (i && is_text(i->type) && text) st_str_copy_f(text, i->text.c_str(), 256);
}

void dm_item_str_set(dm_dialog_ptr dialog, int16_t item, const char* text) {
    dm_item_type* i = item_get(dialog, item);
    if (!i || !is_text(i->type)) return;
    const std::string value(text ? text : "", std::min<size_t>(text ? std::strlen(text) : 0, DGT_TEXT_LENGTH_MAX));
    // Returning early for the same text keeps the caret and selection where they are.
    if (value == i->text) return;
    i->text = value;
    // The old offsets could lie beyond the new text, so a focused field gets its caret at the end.
    if (dialog->edit_item == item) dialog->select_start = dialog->select_end = int16_t(value.size());
    item_invalidate(dialog, *i);
}

void dm_item_long_set(dm_dialog_ptr dialog, int16_t item, int32_t value) {
    dm_item_str_set(dialog, item, std::to_string(value).c_str());
}

int16_t dm_item_long_get_f(dm_dialog_ptr dialog, int16_t item, int32_t* value) {
    char text[256] = "";
    dm_item_str_get(dialog, item, text);
    if (!text[0]) return DM_NUMBER_EMPTY;
    int64_t number = 0;
    for (const char* c = text; *c; ++c) {
        // Only digits are accepted, so a sign, a space or a decimal point makes the entry invalid.
        if (*c < '0' || *c > '9') return DM_NUMBER_INVALID;
        // Digits past the long range still make a number: it reads as the largest, so that a
        // range check says it is too big rather than that it is no number.
        number = std::min<int64_t>(number * 10 + (*c - '0'), INT32_MAX);
    }
    if (value) *value = int32_t(number);
    return DM_NUMBER_VALID;
}

void dm_item_float_set(dm_dialog_ptr dialog, int16_t item, float value, int16_t decimals) {
    dm_item_str_set(dialog, item, number_text("%.*f", value, std::max<int16_t>(decimals, 0)).c_str());
}

int16_t dm_item_float_get_f(dm_dialog_ptr dialog, int16_t item, float* value) {
    char text[256] = "";
    dm_item_str_get(dialog, item, text);
    if (!text[0]) return DM_NUMBER_EMPTY;
    // strtof stops quietly at the first character it cannot use and would read "12a" as 12, hence
    // the separate check of the text. An overflow such as "1e99" becomes infinite; it is stored as
    // 0 and reported as invalid.
    const float number = std::strtof(text, nullptr);
    if (value) *value = std::isfinite(number) ? number : 0.0f;
    return decimal_text_valid(text) && std::isfinite(number) ? DM_NUMBER_VALID : DM_NUMBER_INVALID;
}

int16_t dm_item_valid_long_get_f(dm_dialog_ptr dialog, int16_t item, int32_t* value, int32_t default_value, int32_t min,
                                 int32_t max, int16_t list, int16_t index) {
    int32_t number = 0;
    const int16_t result = dm_item_long_get_f(dialog, item, &number);
    // The two callbacks run only when the entry is refused, so a good number costs no formatting.
    return item_number_checked_f(
        dialog, item, result, number, value, default_value, min, max, list, index, DM_ALERT_NOT_WHOLE_NUMBER,
        [&](bool below) { return std::to_string(below ? min : max); },
        [&] { dm_item_long_set(dialog, item, default_value); });
}

int16_t dm_item_valid_float_get_f(dm_dialog_ptr dialog, int16_t item, float* value, float default_value, float min,
                                  float max, int16_t list, int16_t index) {
    float number = 0;
    const int16_t result = dm_item_float_get_f(dialog, item, &number);
    return item_number_checked_f(
        dialog, item, result, number, value, default_value, min, max, list, index, DM_ALERT_NOT_DECIMAL,
        [&](bool below) { return below ? number_text("%.*f", min, 2) : number_text("%.*f", max, 0); },
        [&] { dm_item_float_set(dialog, item, default_value, 2); });
}

bool dm_item_valid_text_get_f(dm_dialog_ptr dialog, int16_t item, char* out, int16_t size, int16_t list,
                              int16_t index) {
    const dm_item_type* i = item_get(dialog, item);
    if (!i || !is_text(i->type) || !out || size < 1) return false;
    // The size includes the final zero: a buffer of 32 takes at most 31 bytes, and 31 is the
    // number the alert shows.
    if (i->text.size() < size_t(size)) {
        st_str_copy_f(out, i->text.c_str(), size);
        return true;
    }
    // The field holds bytes; a letter Mac Roman lacks is a wide character of several.
    char label[256] = "", wide_note[256] = "";
    st_indexed_str_get_f(list, index, label);
    if (i->text.find(HR_TEXT_WIDE) != std::string::npos) st_indexed_str_get_f(DM_STRING_LIST_TEXT, 0, wide_note);
    char shown[64];
    // Shortened in the middle so that both ends of a long entry remain recognisable. The field
    // itself keeps its full text, selected for the user to correct.
    st_str_middle_shorten_f(shown, i->text.c_str(), int16_t(sizeof shown - 1));
    dm_parameter_text_set(shown, label, std::to_string(size - 1).c_str(), wide_note);
    dm_alert_note_do_f(DM_ALERT_TOO_LONG);
    dm_item_select_set(dialog, item, 0, DM_SELECT_ALL_END);
    return false;
}

void dm_item_select_set(dm_dialog_ptr dialog, int16_t item, int16_t start, int16_t end) {
    const dm_item_type* i = item_get(dialog, item);
    if (i && i->type == DGT_EDIT_TEXT) focus_set(dialog, item, start, end);
}

void dm_dialog_item_printf(dm_dialog_ptr dialog, int16_t item, const char* format, ...) {
    dm_item_type* i = item_get(dialog, item);
    if (!i || i->type != DGT_EDIT_TEXT || !format) return;
    char text[DM_PRINTF_BUFFER];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Output is appended by moving the focus to the end of the field first, so this call takes the
    // focus from another field. Text that would pass the field's limit is not added.
    focus_set(dialog, item, int16_t(i->text.size()), int16_t(i->text.size()));
    selection_replace(dialog, text);
}

void dm_item_show(dm_dialog_ptr dialog, int16_t item) {
    dm_item_type* i = item_get(dialog, item);
    if (!i || dm_item_visable_get_f(dialog, item)) return;
    // Hidden items stay in the list, shifted sideways by a fixed offset, so their numbers do not
    // change. The visibility check above keeps the offset from being taken off twice.
    i->rect.left = int16_t(i->rect.left - DM_ITEM_HIDDEN_OFFSET);
    i->rect.right = int16_t(i->rect.right - DM_ITEM_HIDDEN_OFFSET);
    item_invalidate(dialog, *i);
}

void dm_item_hide(dm_dialog_ptr dialog, int16_t item) {
    dm_item_type* i = item_get(dialog, item);
    if (!i || !dm_item_visable_get_f(dialog, item)) return;
    // The area is marked before the move, while the rectangle still covers what has to be erased;
    // dm_item_show marks it after moving back.
    item_invalidate(dialog, *i);
    i->rect.left = int16_t(i->rect.left + DM_ITEM_HIDDEN_OFFSET);
    i->rect.right = int16_t(i->rect.right + DM_ITEM_HIDDEN_OFFSET);
    // A hidden field must not go on receiving keys.
    if (dialog->edit_item == item) dialog->edit_item = 0;
}

void dm_item_group_show(dm_dialog_ptr dialog, int16_t first, int16_t last) {
    for (int16_t n = first; n <= last; ++n) dm_item_show(dialog, n);
}

void dm_item_group_hide(dm_dialog_ptr dialog, int16_t first, int16_t last) {
    for (int16_t n = first; n <= last; ++n) dm_item_hide(dialog, n);
}

bool dm_item_visable_get_f(dm_dialog_ptr dialog, int16_t item) {
    const dm_item_type* i = item_get(dialog, item);
    // An item that does not exist counts as hidden.
    return i && i->rect.right < DM_ITEM_VISIBLE_LIMIT && i->rect.bottom < DM_ITEM_VISIBLE_LIMIT;
}

void dm_user_item_proc_set(dm_dialog_ptr dialog, int16_t item, dm_user_item_proc proc) {
    if (dm_item_type* i = item_get(dialog, item)) i->proc = proc;
}

dm_user_item_proc dm_user_item_proc_get_f(dm_dialog_ptr dialog, int16_t item) {
    const dm_item_type* i = item_get(dialog, item);
    return i ? i->proc : nullptr;
}

bool dm_item_rect_get_f(dm_dialog_ptr dialog, int16_t item, gm_2d_rect_type* rect, int16_t* type) {
    const dm_item_type* i = item_get(dialog, item);
    if (!i) return false;
    if (rect) *rect = i->rect;
    if (type) *type = i->type;
    return true;
}

void dm_item_touch(dm_dialog_ptr dialog, int16_t item) {
    const dm_item_type* i = item_get(dialog, item);
    if (!i) return;
    // One pixel smaller on each side than the item, so its border is not redrawn.
    const hs_rect r{int16_t(i->rect.top + 1), int16_t(i->rect.left + 1), int16_t(i->rect.bottom - 1),
                    int16_t(i->rect.right - 1)};
    hs_window_invalidate(dialog->window, &r);
}

void dm_dialog_items_rect_get(dm_dialog_ptr dialog, int16_t first, int16_t last, gm_2d_rect_type* rect) {
    if (!rect) return;
    *rect = {UNION_START, UNION_START, int16_t(-UNION_START), int16_t(-UNION_START)};
    for (int16_t n = first; n <= last; ++n) {
        const dm_item_type* i = item_get(dialog, n);
        // Hidden items are left out, as their shifted rectangles would stretch the result. If none
        // is visible the rectangle stays inside out, top 32000 and bottom -32000, which callers
        // can test.
        if (!i || !dm_item_visable_get_f(dialog, n)) continue;
        gm_2d_rect_type r = i->rect;
        if (i->type == DGT_EDIT_TEXT) gm_2d_rect_inset(&r, -2, -2);
        rect->top = std::min(rect->top, r.top);
        rect->left = std::min(rect->left, r.left);
        rect->bottom = std::max(rect->bottom, r.bottom);
        rect->right = std::max(rect->right, r.right);
    }
}

void dm_item_group_border_rect_get(dm_dialog_ptr dialog, int16_t first, int16_t last, gm_2d_rect_type* rect) {
    if (!rect) return;
    dm_dialog_items_rect_get(dialog, first, last, rect);
    // Grows the union by 6 on all sides, then top and left by 2 more: 20, 30, 100, 200 becomes 12,
    // 22, 106, 206.
    gm_2d_rect_inset(rect, -GROUP_OUTSET, -GROUP_OUTSET);
    rect->top = int16_t(rect->top - 2);
    rect->left = int16_t(rect->left - 2);
}

void dm_item_group_title_touch(dm_dialog_ptr dialog, int16_t first, int16_t last) {
    if (!dialog) return;
    gm_2d_rect_type border{};
    dm_item_group_border_rect_get(dialog, first, last, &border);
    int16_t ascent = 0, descent = 0, leading = 0;
    hg_text_metrics_get(dialog->port, &ascent, &descent, &leading);
    // The title straddles the top border, so the band follows the font. With the border at 50,
    // ascent 9 and descent 2 it runs from 44 to 57.
    const hs_rect band{int16_t(border.top - ascent + GROUP_TITLE_INDENT - 1), int16_t(border.left - 1),
                       int16_t(border.top + descent + GROUP_TITLE_INDENT + 1), int16_t(border.right + 1)};
    hs_window_invalidate(dialog->window, &band);
}

void dm_item_group_touch(dm_dialog_ptr dialog, int16_t first, int16_t last) {
    if (!dialog) return;
    gm_2d_rect_type border{};
    dm_item_group_border_rect_get(dialog, first, last, &border);
    // Takes in the border line itself; the title reaches higher and is marked separately.
    gm_2d_rect_inset(&border, -1, -1);
    const hs_rect r = to_hs(border);
    hs_window_invalidate(dialog->window, &r);
    dm_item_group_title_touch(dialog, first, last);
}

int16_t dm_dialog_popup_menu_select(dm_dialog_ptr dialog, int16_t item, int16_t menu, int16_t current) {
    gm_2d_rect_type r{};
    if (!dm_item_rect_get_f(dialog, item, &r, nullptr)) return 0;
    hg_port* saved = hg_current_port_get();
    hg_current_port_set(dialog->port);
    gm_2d_rect_inset(&r, 1, 1);
    int16_t width = 0, height = 0;
    mn_menu_dimensions_get(menu, &width, &height);
    // The menu is as wide as the box, arrow included, while it is up.
    mn_menu_dimensions_set(menu, int16_t(width + POPUP_EXTRA_WIDTH), height);
    // Centres the widened menu on the box: with 100 available and a menu of 60 + 16, it starts 12
    // from the left.
    const int16_t left = int16_t(r.left + (r.right - r.left - (width + POPUP_EXTRA_WIDTH)) / 2);
    const hs_rect box{int16_t(r.top - 1), int16_t(left - 1), int16_t(r.bottom + 1),
                      int16_t(left + width + POPUP_EXTRA_WIDTH + 1)};
    hs_window_invalidate(dialog->window, &box);
    const int16_t chosen = mn_pop_up_menu_select(menu, left, r.top, current);
    // The menu's own width comes back right after use, or it would grow by 16 at each call.
    mn_menu_dimensions_set(menu, width, height);
    if (chosen) hs_window_invalidate(dialog->window, &box);
    hg_current_port_set(saved);
    return chosen;
}

// ---- whole dialogs ----

bool dm_dialog_template_center_f(int16_t id) {
    loaded_template* t = template_get(id, false);
    if (t) template_center(t);
    return t != nullptr;
}

dm_dialog_ptr dm_centered_dialog_get_f(int16_t id) { return dm_dialog_make_f(id, false); }

int16_t dm_caution_alert_do_f(int16_t id) { return dm_alert_run_f(id, DM_ICON_CAUTION); }
int16_t dm_alert_stop_do_f(int16_t id) { return dm_alert_run_f(id, DM_ICON_STOP); }
int16_t dm_alert_note_do_f(int16_t id) { return dm_alert_run_f(id, DM_ICON_NOTE); }

void dm_parameter_text_set(const char* p0, const char* p1, const char* p2, const char* p3) {
    const char* given[PARAMETER_COUNT] = {p0, p1, p2, p3};
    // The texts are copied, so the caller's buffers may go away afterwards; null counts as empty.
    for (int16_t i = 0; i < PARAMETER_COUNT; ++i) state().parameters[i] = given[i] ? given[i] : "";
}

void dm_modal_dialog(dm_modal_filter filter, int16_t* item) {
    if (item) *item = 0;
    dm_dialog_ptr dialog = front_dialog();
    if (!dialog) return;
    uint32_t idle = 0;
    // The answer of a user who cancels (the script has ended, or the program is to quit).
    const auto cancel = [&] {
        // Falls back from the cancel item to the default item and then to 1, so a cancelled dialog
        // always reports a hit and callers looping until one arrives can finish.
        if (item) *item = dialog->cancel_item ? dialog->cancel_item : dialog->ok_item ? dialog->ok_item : 1;
    };
    for (;;) {
        if (hs_window_invalid_f(dialog->window)) dm_dialog_draw(dialog);
        ev_windows_update(); // the windows behind the dialog stay drawn
        // Closing the window or SIGTERM cancels the dialog so the quit can go ahead.
        if (he_quit_requested_f()) return cancel();
        EventRecord event{};
        const uint32_t before = hs_ticks_f();
        if (!he_event_next_wait_f(MODAL_MASK, &event, MODAL_WAIT_TICKS, nullptr)) {
            // Adds up waiting time over successive empty waits; any event sets it back to zero.
            idle += hs_ticks_f() - before;
            if (wm_input_ended_f(idle)) return cancel();
            continue;
        }
        idle = 0;
        if (event.what == HE_MOUSE_UP) continue;
        int16_t hit = 0;
        // A filter that returns true ends the loop with its own hit, even when that is 0.
        // Returning false lets the event, possibly changed by the filter, go on to the normal
        // handling.
        if (filter && filter(dialog, &event, &hit)) {
            if (item) *item = hit;
            return;
        }
        // The filter may have disposed the dialog, so it must be looked up before it is touched
        // again.
        if (!dialog_open(dialog)) return;
        hit = event_handle(dialog, event);
        if (hit) {
            if (item) *item = hit;
            return;
        }
    }
}

bool dm_dialog_default_filter(dm_dialog_ptr dialog, EventRecord* event, int16_t*) {
    if (!dialog || !event || event->what != HE_KEY_DOWN || !(event->modifiers & HE_CMD_KEY) || !dialog->edit_item)
        return false;
    const char c = char(std::tolower(int(event->message & HE_CHAR_CODE_MASK)));
    if (c != 'c' && c != 'v' && c != 'x') return false;
    const dm_item_type& field = dialog->items[size_t(dialog->edit_item - 1)];
    const std::string selected =
        field.text.substr(size_t(dialog->select_start), size_t(dialog->select_end - dialog->select_start));
    if (c == 'c' || c == 'x') {
        Handle copied = mm_handle_from_ptr_f(selected.data(), int32_t(selected.size()));
        if (copied) sr_scrap_put_e(copied, SR_KIND_TEXT);
        mm_handle_dispose(copied);
    }
    if (c == 'x') selection_replace(dialog, std::string());
    if (c == 'v') {
        if (Handle pasted = sr_scrap_get_f(SR_KIND_TEXT)) {
            // The length comes from the handle, since the pasted bytes need not end with a zero.
            selection_replace(dialog, std::string(*pasted, size_t(mm_handle_size_get_f(pasted))));
            mm_handle_dispose(pasted);
        }
    }
    // Clearing the event while returning false keeps the modal loop running and stops key_handle
    // from seeing the same key.
    event->what = HE_NULL_EVENT;
    return false;
}

int16_t dm_dialog_item_count_get_f(dm_dialog_ptr dialog) { return dialog ? int16_t(dialog->items.size()) : 0; }

// Keeps items 1 to last and drops the rest: with 7 items and last 4, items 5 to 7 go. Their areas
// are marked before the resize, because the rectangles are lost with them. Focus and button
// numbers pointing at dropped items are set to 0.
void dm_dialog_chop(dm_dialog_ptr dialog, int16_t last) {
    if (!dialog || last < 0 || last >= int16_t(dialog->items.size())) return;
    for (size_t n = size_t(last); n < dialog->items.size(); ++n) item_invalidate(dialog, dialog->items[n]);
    dialog->items.resize(size_t(last));
    if (dialog->edit_item > last) dialog->edit_item = 0;
    if (dialog->ok_item > last) dialog->ok_item = 0;
    if (dialog->cancel_item > last) dialog->cancel_item = 0;
    if (dialog->outline_item > last) dialog->outline_item = 0;
}

int16_t dm_dialog_append_f(dm_dialog_ptr dialog, int16_t id) {
    if (!dialog) return -1;
    const int16_t errors = em_error_count_get_f();
    Handle list = dgt_dialog_template_load_f(id);
    if (!list) {
        // Puts the count back as it was, so a list that cannot be loaded is reported by the -1
        // alone.
        em_error_count_set(errors);
        return -1;
    }
    // This list is loaded fresh and not taken from the template cache, so it has to be scaled
    // here.
    dgt_dialog_items_scale(list);
    hs_rect content{};
    hs_window_content_rect_get(dialog->window, &content);
    const int16_t first = int16_t(dialog->items.size() + 1);
    const int16_t saved_ok = dialog->ok_item;
    // The present content height is the offset, which places the new items below everything
    // already there.
    items_append(dialog, list, id, int16_t(content.bottom - content.top));
    // An existing default button survives the append, while a cancel role in the new list replaces
    // the old cancel item.
    dialog->ok_item = saved_ok ? saved_ok : dialog->ok_item;
    dgt_dialog_template_unload_f(list);
    gm_2d_rect_type all{};
    dm_dialog_items_rect_get(dialog, 1, dm_dialog_item_count_get_f(dialog), &all);
    // The window only grows here: with a width of 300 and items reaching 320 it becomes 330, and
    // with items reaching 200 it stays at 300.
    window_size_set(dialog, std::max<int32_t>(content.right - content.left, all.right + SIZE_TO_FIT_MARGIN),
                    std::max<int32_t>(content.bottom - content.top, all.bottom + SIZE_TO_FIT_MARGIN));
    return first;
}

void dm_dialog_size_to_fit(dm_dialog_ptr dialog) {
    if (!dialog || dialog->items.empty()) return;
    gm_2d_rect_type all{};
    dm_dialog_items_rect_get(dialog, 1, dm_dialog_item_count_get_f(dialog), &all);
    // An inside-out rectangle means that no item is visible, so there is nothing to fit.
    if (all.top > all.bottom) return;
    gm_2d_rect_inset(&all, -SIZE_TO_FIT_MARGIN, -SIZE_TO_FIT_MARGIN);
    window_size_set(dialog, all.right - all.left, all.bottom - all.top);
    const hs_rect band{int16_t(all.bottom - SIZE_TO_FIT_BAND), all.left, all.bottom, all.right};
    hs_window_invalidate(dialog->window, &band);
}

void dm_dialog_dispose(dm_dialog_ptr dialog) {
    if (!dialog) return;
    auto& list = state().dialogs;
    // Taken off the list first, so that dialog_open no longer finds it and the modal loop can tell
    // that it is gone.
    list.erase(std::remove(list.begin(), list.end(), dialog), list.end());
    // The current port must not be left pointing at the port freed on the next line.
    if (hg_current_port_get() == dialog->port) hg_current_port_set(nullptr);
    hg_port_dispose(dialog->port);
    hs_window_dispose(dialog->window);
    delete dialog;
}

void dm_set_dialog_port(dm_dialog_ptr dialog) {
    if (dialog) hg_current_port_set(dialog->port);
}

void dm_dialog_show(dm_dialog_ptr dialog) {
    if (!dialog) return;
    hs_window_show(dialog->window);
    hs_window_bring_to_front(dialog->window);
    // Drawn at once, so the contents appear even if the caller does not enter the modal loop.
    dm_dialog_draw(dialog);
}

const char* dm_dialog_title_get_f(dm_dialog_ptr dialog) { return dialog ? dialog->title.c_str() : ""; }

int32_t dm_dialog_window_get_f(dm_dialog_ptr dialog) { return dialog ? dialog->window : 0; }

int16_t dm_dialog_edit_item_get_f(dm_dialog_ptr dialog, int16_t* start, int16_t* end) {
    if (!dialog) return 0;
    if (start) *start = dialog->select_start;
    if (end) *end = dialog->select_end;
    return dialog->edit_item;
}

void dm_confirm_with_user_set(uint8_t flag) { dm_confirm_with_user = flag; }
uint8_t dm_confirm_with_user_get_f() { return dm_confirm_with_user; }

bool dm_interaction_with_user_allowed_f() { return en_interaction_with_user_flag_get_f(); }

void dm_notification_post(const char* separator, const char* text) {
    char* request = state().notification;
    // Cut to the buffer size when too long. The stored text is Mac Roman, so it is converted
    // before going to the error stream.
    std::snprintf(request, DM_NOTIFY_TEXT_MAX + 1, "%s%s%s", APPLICATION_NAME, separator, text ? text : "");
    std::fprintf(stderr, "%s\n", hr_mac_roman_to_utf8(request).c_str());
}

bool dm_notify_user_f(const char* text) {
    // False tells the caller that nothing was posted, which is also the case whenever talking to
    // the user directly is allowed.
    if (dm_interaction_with_user_allowed_f() || en_mac_system_version <= 0x0600) return false;
    dm_notification_post("\r\r", text);
    return true;
}

const char* dm_notification_text_get_f() { return state().notification; }

void dm_could_alert(int16_t) {}
