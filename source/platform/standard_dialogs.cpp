// The fixed dialogs and alerts over the dialog operations, and the platform services the
// lower layers reach them through.
#include "platform/standard_dialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/graphics_manager.h"
#include "platform/window_internal.h"

// The code puts up the program's modal dialogs and alerts and turns the user's answers into return
// values and outputs. A typical dialog is opened by standard_dialog_open, has its items filled,
// loops on modal_step until an accepted OK or a Cancel, and is disposed before the function
// returns. Popup items are drawn by procedures that receive just the dialog and the item number,
// so the current choices live in variables at file level and must be set before drawing.
// di_initialize has to run before lower layers can reach the alert services through
// ps_platform_services.
int16_t di_paste_special_location_menu_item = 1;
// Counts menu items from 1, while the callers of di_paste_special_dialog_f count choices from 0.
// That function converts on the way in and out, and the popup's item procedure reads the variable
// whenever it draws.
int16_t di_paste_special_altitude_menu_item = 1;

namespace {

constexpr int16_t ALERT_OK_ITEM = 1;
constexpr int16_t ALERT_CANCEL_ITEM = 2;
constexpr int16_t TEXT_SIZE = 256;
constexpr int16_t NOT_ASKED = 3; // what the body and close-before-open questions answer unasked
// A mouse press, a key press or a repeating key ends the about box.
constexpr uint16_t ABOUT_END_MASK = HE_M_DOWN_MASK | HE_KEY_DOWN_MASK | HE_AUTO_KEY_MASK;
constexpr uint32_t ABOUT_WAIT_TICKS = 30; // short, so that a quit asked for meanwhile ends the box
constexpr hg_rgb ABOUT_VERSION_COLOUR{43690, 43690, 43690};
constexpr int16_t ABOUT_VERSION_SIZE = 12;
constexpr int32_t FRAME_RATE_MIN = 1;
// Both limits are in frames per minute. The per-second and length fields derive their own limits
// from them, so 10000 here means about 166.67 frames per second.
constexpr int32_t FRAME_RATE_MAX = 10000;
constexpr int16_t FRAME_RATE_LIST = 1260;
constexpr int16_t HEIGHT_LIST = 610;
constexpr int16_t PASTE_SPECIAL_LIST = 611;
constexpr int16_t COLOR_LIST = 632;
constexpr int16_t NAME_LIST = 613; // the name dialog's fields as alerts name them
constexpr int16_t COLOR_COMPONENT_MAX = 255;
// Widens an 8-bit component to 16 bits so that both ends meet: 255 x 257 = 65535. Dividing by 257
// gives the byte back exactly, for instance 200 to 51400 to 200.
constexpr uint16_t COLOR_COMPONENT_SCALE = 257;

// The hook table's starting entry. std::exit does not return and does not unwind the stack, so a
// caller must have finished its own cleanup first.
void quit_default() { std::exit(EXIT_SUCCESS); }
constexpr DI_HOOKS DEFAULT_HOOKS = {quit_default};

// Makes the template's dialog, shows it and rings item 1; null when it cannot be made.
dm_dialog_ptr standard_dialog_open(int16_t id) {
    // The dialog is shown before the caller has filled its items or set item procedures, so a
    // caller whose item needs a procedure to draw may have to redraw. The caller owns the result
    // and must dispose it.
    dm_dialog_ptr dialog = dm_centered_dialog_get_f(id);
    if (!dialog) return nullptr;
    dm_dialog_show(dialog);
    dm_dialog_default_item_outline(dialog, ALERT_OK_ITEM);
    return dialog;
}

// One round of a dialog's loop: waits for a hit, then rings the OK button again and returns the
// item. The result is 0 when no item was reported, so loops must tolerate a number that matches
// none of their cases.
int16_t modal_step(dm_dialog_ptr dialog, dm_modal_filter filter = nullptr) {
    int16_t item = 0;
    dm_modal_dialog(filter, &item);
    dm_dialog_default_item_outline(dialog, ALERT_OK_ITEM);
    return item;
}

// Both the confirmation setting and the permission to interact must hold. Callers need an answer
// of their own for the false case: deletion goes ahead, while the two document questions return
// NOT_ASKED.
bool asking_allowed() { return dm_confirm_with_user_get_f() && dm_interaction_with_user_allowed_f(); }

// Writes the whole group on each call, so the previous choice is cleared without being looked up.
// A chosen item outside the group would leave the group with nothing selected.
void radio_choose(dm_dialog_ptr dialog, int16_t chosen, std::initializer_list<int16_t> group) {
    for (int16_t item : group) dm_item_value_set(dialog, item, item == chosen ? 1 : 0);
}

// Does not check what kind of item it is given, so callers must first sort out radio buttons, text
// fields and popups.
void toggle(dm_dialog_ptr dialog, int16_t item) { dm_item_value_set(dialog, item, !dm_item_value_get_f(dialog, item)); }

// ---- services for the lower layers ----

void error_display_service() { di_error_display_f(); }

void alert_error_message_service(const char* text) {
    // A true result means the text needs no alert, so the function stops before touching the
    // shared parameter texts.
    if (dm_notify_user_f(text)) return;
    dm_parameter_text_set(text, "", "", "");
    dm_caution_alert_do_f(DI_ERROR_ALERT);
}

void debug_alert_service(const char* text) {
    if (dm_notify_user_f(text)) return;
    dm_dialog_ptr dialog = standard_dialog_open(DI_DEBUG_DIALOG);
    if (!dialog) return;
    dm_dialog_item_printf(dialog, 3, "%s\r", text ? text : "");
    int16_t item = 0;
    // Called once rather than in a loop, so the first hit reported closes the dialog, and an item
    // without a case below simply dismisses it.
    dm_modal_dialog(nullptr, &item);
    // Disposed before the choice is acted on, because the quit hook may not return.
    dm_dialog_dispose(dialog);
    switch (item) {
    case 2: // no system debugger to break into: the message goes to the log
        em_log_printf("debug: %s", text ? text : "");
        break;
    case 4: en_debug = 0; break;
    case 5: // quit, but only once every document has been closed (or saved) with the user's consent
        di_hooks.get().quit();
        break;
    default: break;
    }
}

int16_t save_changes_alert_service(const char* document_name, const char* kind_name, bool can_cancel) {
    dm_parameter_text_set(document_name, kind_name, "", "");
    // The returned number is the item hit in whichever of the two alerts was shown, so callers
    // must read it by that alert's layout.
    return dm_caution_alert_do_f(can_cancel ? DI_SAVE_CHANGES_ALERT : DI_SAVE_CHANGES_NO_CANCEL_ALERT);
}

// Returns the number it was given, and the rectangle is discarded. The lookup is made for its own
// effect, with the error count put back if it fails.
int16_t alert_template_center_service(int16_t id) {
    gm_2d_rect_type rect{};
    const int16_t errors = em_error_count_get_f();
    // Takes back one error, and only if the failed lookup raised the count: from 2 to 3 and back
    // to 2. Errors recorded earlier keep their place.
    if (!dm_template_content_rect_get_f(id, true, &rect) && em_error_count_get_f() > errors)
        em_error_count_set(int16_t(em_error_count_get_f() - 1));
    return id;
}

// ---- popups of the dialogs ----

void paste_special_location_user_item_proc(dm_dialog_ptr dialog, int16_t item) {
    dm_dialog_popup_menu_draw(dialog, item, DI_PASTE_SPECIAL_MENU, di_paste_special_location_menu_item);
}

void paste_special_altitude_user_item_proc(dm_dialog_ptr dialog, int16_t item) {
    dm_dialog_popup_menu_draw(dialog, item, DI_PASTE_SPECIAL_MENU, di_paste_special_altitude_menu_item);
}

// The palette-menu removal dialog's menu and choice, for its popup's item procedure.
int16_t palette_menu_remove_menu = 0;
// Counted from 1 and reset each time the dialog is opened, so an earlier choice does not carry
// over.
int16_t palette_menu_remove_choice = 1;

void palette_menu_remove_user_item_proc(dm_dialog_ptr dialog, int16_t item) {
    dm_dialog_popup_menu_draw(dialog, item, palette_menu_remove_menu, palette_menu_remove_choice);
}

// Runs the popup in the item; a choice replaces *current.
void popup_run(dm_dialog_ptr dialog, int16_t item, int16_t menu, int16_t* current) {
    const int16_t chosen = dm_dialog_popup_menu_select(dialog, item, menu, *current);
    // Zero means that nothing was picked from the popup, and the earlier choice then stays.
    if (chosen) *current = chosen;
}

// Shows the value items of one paste-special option while its check box is on: the label and
// popup always, the value field only while the popup's second choice is made.
void paste_special_option_show(dm_dialog_ptr dialog, int16_t check_box, int16_t first, int16_t choice) {
    // The three items must be numbered in a row: label, popup, value field. With first = 12 they
    // are 12, 13 and 14, and switching the check box off hides them together.
    if (!dm_item_value_get_f(dialog, check_box)) {
        dm_item_group_hide(dialog, first, int16_t(first + 2));
        return;
    }
    dm_item_group_show(dialog, first, int16_t(first + 1));
    const int16_t field = int16_t(first + 2);
    if (choice != 2) {
        dm_item_hide(dialog, field);
    } else if (!dm_item_visable_get_f(dialog, field)) {
        // Reached only when the field goes from hidden to shown. The function runs on every round
        // of the dialog's loop, and selecting the text each time would disturb what the user is
        // typing.
        dm_item_show(dialog, field);
        dm_item_select_set(dialog, field, 0, DM_SELECT_ALL_END);
    }
}

constexpr int16_t FRAME_RATE_FIELDS[] = {3, 6, 8}; // frames per minute, per second, the length
constexpr int32_t FRAME_RATE_FIELD_COUNT = int32_t(std::size(FRAME_RATE_FIELDS));

// The item's place among the frame-rate fields; FRAME_RATE_FIELD_COUNT for another item.
int32_t frame_rate_field_index(int16_t item) {
    return int32_t(std::find(std::begin(FRAME_RATE_FIELDS), std::end(FRAME_RATE_FIELDS), item) -
                   std::begin(FRAME_RATE_FIELDS));
}

// Tab in the frame-rate dialog is a hit on the field it goes to, as a click there is, so that
// the field left is read and the other two follow it; the dialog's loop then moves the focus.
bool frame_rate_filter(dm_dialog_ptr dialog, EventRecord* event, int16_t* item) {
    // Tab counts whether pressed or repeating, but not with the command key. For other events
    // false leaves the handling to the dialog.
    if ((event->what != HE_KEY_DOWN && event->what != HE_AUTO_KEY) || (event->modifiers & HE_CMD_KEY) ||
        (event->message & HE_CHAR_CODE_MASK) != '\t')
        return false;
    const int32_t from = frame_rate_field_index(dm_dialog_edit_item_get_f(dialog, nullptr, nullptr));
    // Going back is done as two steps forward in a ring of three, which avoids a negative
    // remainder. From index 0 Shift-Tab gives (0 + 2) % 3 = 2, item 8; from index 2 Tab gives 0,
    // item 3. With the focus elsewhere both start at item 3.
    const int32_t step = (event->modifiers & HE_SHIFT_KEY) ? FRAME_RATE_FIELD_COUNT - 1 : 1;
    *item = FRAME_RATE_FIELDS[from == FRAME_RATE_FIELD_COUNT ? 0 : (from + step) % FRAME_RATE_FIELD_COUNT];
    return true;
}

// The texts the frame-rate fields last showed, in the order of FRAME_RATE_FIELDS.
using frame_rate_texts = std::array<std::array<char, TEXT_SIZE>, FRAME_RATE_FIELD_COUNT>;

// Notes what the three fields show now.
void frame_rate_texts_keep(dm_dialog_ptr dialog, frame_rate_texts* shown) {
    for (int32_t i = 0; i < FRAME_RATE_FIELD_COUNT; ++i)
        dm_item_str_get(dialog, FRAME_RATE_FIELDS[i], (*shown)[i].data());
}

// Whether the user changed the field's text since the dialog last wrote it: a rounded value
// merely shown (the length to 2 digits) is never read back over the rate it came from.
bool frame_rate_field_edited(dm_dialog_ptr dialog, const frame_rate_texts& shown, int16_t item) {
    // The item must be one of the three frame-rate fields, since any other yields an index past
    // the end of the kept texts. The dialog's loop checks this before calling.
    char text[TEXT_SIZE] = "";
    dm_item_str_get(dialog, item, text);
    return std::strcmp(text, shown[size_t(frame_rate_field_index(item))].data()) != 0;
}

// The three frame-rate fields from frames per minute.
void frame_rate_fields_set(dm_dialog_ptr dialog, int32_t frames_per_minute, int32_t frames) {
    // The three values describe one rate. For 1440 frames per minute and 720 frames the fields
    // show 1440, 24.00 and 30.00 seconds.
    dm_item_long_set(dialog, 3, frames_per_minute);
    dm_item_float_set(dialog, 6, float(frames_per_minute) / 60.0f, 2);
    // The test keeps a zero rate out of the division. A length of 0, as for a dance without
    // frames, is then shown as 1.
    const float length = frames_per_minute > 0 ? float(frames) * 60.0f / float(frames_per_minute) : 0.0f;
    dm_item_float_set(dialog, 8, length == 0.0f ? 1.0f : length, 2);
}

void swatch_draw(dm_dialog_ptr dialog, int16_t item) {
    gm_2d_rect_type rect{};
    dm_item_rect_get_f(dialog, item, &rect, nullptr);
    // The components are read from the fields as they stand, before OK has checked them, so the
    // swatch can follow the typing.
    int32_t c[3] = {0, 0, 0};
    for (int16_t i = 0; i < 3; ++i) dm_item_long_get_f(dialog, int16_t(4 + i), &c[i]);
    const auto component = [](int32_t v) {
        // Clamping comes before scaling, so a typed 300 paints as 255 (65535) and -5 as 0, with no
        // wrap in the 16-bit result.
        return uint16_t(std::clamp<int32_t>(v, 0, COLOR_COMPONENT_MAX) * COLOR_COMPONENT_SCALE);
    };
    const hg_rgb saved = hg_fore_color_get(dialog->port);
    hg_fore_color_set(dialog->port, {component(c[0]), component(c[1]), component(c[2])});
    hg_rect_draw(dialog->port, {rect.top, rect.left, rect.bottom, rect.right}, HG_PAINT);
    // The port's own colour is back before the frame is drawn, so the outline does not take on the
    // swatch's colour.
    hg_fore_color_set(dialog->port, saved);
    hg_rect_draw(dialog->port, {rect.top, rect.left, rect.bottom, rect.right}, HG_FRAME);
}

} // namespace

// constinit has the table filled at compile time, so the default quit is in place even for code
// that runs during the start-up of other files.
constinit hk_hook_table<DI_HOOKS> di_hooks{DEFAULT_HOOKS};

void di_initialize() {
    // The entries are matched by position, so their order must follow the fields of the services
    // structure. error_display_service is there to drop the result of di_error_display_f.
    ps_platform_services.install({error_display_service, alert_error_message_service, debug_alert_service,
                                  alert_template_center_service, save_changes_alert_service, gm_screen_size_whole_get,
                                  wm_nobody_to_answer_f, he_terminated_f});
}

void di_about_dialog() {
    char version[TEXT_SIZE] = "";
    VR_VERSION_TYPE_STRUCT v{};
    // If the version cannot be read the text stays empty and the box opens without it.
    if (vr_version_get_f(&v)) vr_version_string_get_f(&v, version, TEXT_SIZE);
    // Clears the errors recorded so far, including one from the version lookup, so they are not
    // reported later.
    em_error_reset();
    dm_parameter_text_set(version, "", "", "");
    const float saved_x = en_dialog_item_scale_x, saved_y = en_dialog_item_scale_y;
    // The item scale is global and is set to 1 just while this dialog is made. It is restored
    // before the null test, so a failed creation does not leave later dialogs unscaled.
    en_dialog_item_scale_x = en_dialog_item_scale_y = 1.0f;
    dm_dialog_ptr dialog = dm_centered_dialog_get_f(DI_ABOUT_DIALOG);
    en_dialog_item_scale_x = saved_x;
    en_dialog_item_scale_y = saved_y;
    if (!dialog) return;
    dm_dialog_show(dialog);
    gm_2d_rect_type anchor{};
    dm_item_rect_get_f(dialog, 1, &anchor, nullptr);
    hg_port* port = dialog->port;
    const hg_rgb saved_colour = hg_fore_color_get(port);
    hg_text_size_set(port, ABOUT_VERSION_SIZE);
    hg_fore_color_set(port, ABOUT_VERSION_COLOUR);
    // The version text starts at the lower left corner of item 1, whose rectangle serves as the
    // anchor. It is drawn straight into the port, not held by an item.
    hg_pen_location_set(port, anchor.left, anchor.bottom);
    hg_text_draw(port, version, int32_t(std::strlen(version)));
    hg_fore_color_set(port, saved_colour);
    uint32_t idle = 0;
    EventRecord event{};
    for (;;) {
        const uint32_t before = hs_ticks_f();
        if (he_event_next_wait_f(ABOUT_END_MASK, &event, ABOUT_WAIT_TICKS, nullptr)) break;
        // Adds up the ticks spent in waits that brought no event, as wm_input_ended_f needs the
        // total idle time. The unsigned difference stays right when the tick counter wraps.
        idle += hs_ticks_f() - before;
        if (wm_input_ended_f(idle) || he_quit_requested_f()) break;
    }
    dm_dialog_dispose(dialog);
}

void di_alert_error_message_indexed_string(int16_t list, int16_t index) {
    char text[TEXT_SIZE];
    st_indexed_str_get_f(list, index, text);
    di_alert_error_message(text);
}

// Answers 0 at once and shows nothing; the text is ignored.
int16_t di_skip_alert_do_f(const char*) { return 0; }

int16_t di_error_display_f() {
    // The count is tested first, because entry 0 of the stack has meaning only when an error is
    // recorded. With nothing to show the answer is 1, the number of the OK item.
    if (em_error_count_get_f() < 1 || !em_error_stack[0].show_user) return 1;
    const char* message = em_error_stack[0].message;
    // While the program is in the background the message is posted as a notification instead of
    // opening an alert, and the answer is again 1.
    if (!en_active && en_mac_system_version > 0x0600) {
        dm_notification_post("\r", message);
        return 1;
    }
    // Action number 0 means that no attempted action is known, so the message is shown alone.
    // Otherwise the alert also names the action and its object.
    if (em_error_action_number == 0) {
        dm_parameter_text_set(message, "", "", "");
        return dm_caution_alert_do_f(DI_ERROR_ALERT);
    }
    char action[TEXT_SIZE];
    st_indexed_str_get_f(DI_ERROR_ACTION_LIST, em_error_action_number, action);
    dm_parameter_text_set(message, action, em_error_action_object_str, "");
    return dm_caution_alert_do_f(DI_ERROR_ACTION_ALERT);
}

bool di_dancer_delete_confirm_f(const char* dancer_name) {
    if (!asking_allowed()) return true;
    dm_parameter_text_set(dancer_name, "", "", "");
    // Item 2 is the consenting button in this alert, unlike di_continue_alert_do_f, where item 1
    // is.
    return dm_caution_alert_do_f(DI_DANCER_DELETE_ALERT) == 2;
}

int16_t di_edit_body_open_dialog_do_f(int32_t count) {
    if (!asking_allowed()) return NOT_ASKED;
    // Kept in a named string so that the pointer passed on stays valid until the alert has closed.
    const std::string number = std::to_string(count);
    dm_parameter_text_set(number.c_str(), "", "", "");
    return dm_alert_note_do_f(DI_EDIT_BODY_ALERT);
}

int16_t di_close_before_open_dialog_do_f(const char* document_name) {
    if (!asking_allowed()) return NOT_ASKED;
    dm_parameter_text_set(document_name, "", "", "");
    return dm_alert_note_do_f(DI_CLOSE_BEFORE_OPEN_ALERT);
}

bool di_continue_alert_do_f(const char* text) {
    // Unlike the questions above, this one does not consult asking_allowed, so it appears even
    // when confirmations are switched off.
    dm_parameter_text_set(text, "", "", "");
    return dm_alert_note_do_f(DI_CONTINUE_ALERT) == ALERT_OK_ITEM;
}

bool di_long_get_f(int32_t* value, int32_t initial, int32_t min, int32_t max, const char* label, int16_t list,
                   int16_t index) {
    dm_dialog_ptr dialog = standard_dialog_open(DI_LONG_DIALOG);
    if (!dialog) return false;
    dm_item_str_set(dialog, 4, label);
    dm_item_long_set(dialog, 3, initial);
    dm_item_select_set(dialog, 3, 0, DM_SELECT_ALL_END);
    bool result = false;
    for (;;) {
        const int16_t item = modal_step(dialog);
        if (item == ALERT_CANCEL_ITEM) break;
        // A refused number keeps the dialog open. The check writes straight into the caller's
        // variable, so the value counts only when the function returns true.
        if (item == ALERT_OK_ITEM &&
            dm_item_valid_long_get_f(dialog, 3, value, initial, min, max, list, index) == DM_NUMBER_VALID) {
            result = true;
            break;
        }
    }
    dm_dialog_dispose(dialog);
    return result;
}

bool di_dance_frame_rate_get_f(int32_t frames_per_minute, int32_t* out, int32_t frames, bool* by_length) {
    dm_dialog_ptr dialog = standard_dialog_open(DI_FRAME_RATE_DIALOG);
    if (!dialog) return false;
    // Holds the last accepted rate in frames per minute, whichever field it was typed in. The
    // fields are views of it, so rounding in their text does not build up.
    int32_t rate = frames_per_minute;
    frame_rate_fields_set(dialog, rate, frames);
    frame_rate_texts shown{};
    frame_rate_texts_keep(dialog, &shown);
    dm_item_select_set(dialog, 3, 0, DM_SELECT_ALL_END);
    // `last` is the item hit in the previous round. A field is read when the user leaves it, that
    // is when `last` names the field and `item` something else.
    int16_t last = 0, item = 0;
    // Remembers whether the latest accepted edit was made in the length field, so the caller can
    // tell a chosen length from a chosen rate.
    bool length_made = false;
    for (;;) {
        item = modal_step(dialog, frame_rate_filter);
        if (item == ALERT_CANCEL_ITEM) break;
        // A field reached by Tab or a click and left as shown was not typed into: the rate
        // stays what the field typed before it made it.
        if (frame_rate_field_index(last) != FRAME_RATE_FIELD_COUNT && !frame_rate_field_edited(dialog, shown, last))
            last = 0;
        bool valid = true, changed = false;
        if (last == 3 && item != 3) {
            int32_t typed = 0;
            valid = dm_item_valid_long_get_f(dialog, 3, &typed, rate, FRAME_RATE_MIN, FRAME_RATE_MAX, FRAME_RATE_LIST,
                                             5) == DM_NUMBER_VALID;
            // A refused entry leaves the rate alone, and `valid` then also keeps OK from closing
            // the dialog.
            if (valid) rate = typed;
            changed = valid;
        }
        if (last == 6 && item != 6) {
            float typed = 0;
            valid = dm_item_valid_float_get_f(dialog, 6, &typed, float(rate) / 60.0f, float(FRAME_RATE_MIN) / 60.0f,
                                              float(FRAME_RATE_MAX) / 60.0f, FRAME_RATE_LIST, 6) == DM_NUMBER_VALID;
            // The fraction is cut off, not rounded: 23.98 frames per second gives 1438.8 and is
            // kept as 1438.
            if (valid) rate = int32_t(typed * 60.0f);
            changed = valid;
        }
        if (last == 8 && item != 8) {
            // The length at the current rate is the default offered if the typed one is refused.
            const float length = rate > 0 ? float(frames) * 60.0f / float(rate) : 0.0f;
            // A length shorter than the highest rate allows would store a rate the frames per
            // minute field itself refuses.
            const float shortest = std::max(0.1f, float(frames) * 60.0f / float(FRAME_RATE_MAX));
            float typed = 0;
            // The bounds mirror the rate limits. For 720 frames the shortest length is 720 x 60 /
            // 10000 = 4.32 seconds and the longest 720 x 60 = 43200, which is one frame per
            // minute.
            valid = dm_item_valid_float_get_f(dialog, 8, &typed, length, shortest, float(frames) * 60.0f,
                                              FRAME_RATE_LIST, 7) == DM_NUMBER_VALID;
            // With 720 frames a length of 30 seconds gives 43200 / 30 = 1440. The minimum keeps a
            // rounding error at the shortest length from passing the highest rate.
            if (valid) rate = std::min(FRAME_RATE_MAX, int32_t(float(frames) * 60.0f / typed));
            changed = valid;
        }
        // Comes after the field just left has been read, so a newly typed rate is the one made the
        // preference. Cancelling the dialog later does not undo it.
        if (item == 9) dn_dance_preferred_frame_rate_set(rate);
        if (changed) {
            length_made = last == 8;
            // Rewrites the three fields together, so the two that were not typed in follow the new
            // rate.
            frame_rate_fields_set(dialog, rate, frames);
        }
        if (last != 0 && item != last) frame_rate_texts_keep(dialog, &shown); // a refused field shows its default
        // A field reached by Tab takes the focus, all selected, unless the one left was refused.
        if (valid && frame_rate_field_index(item) != FRAME_RATE_FIELD_COUNT &&
            dm_dialog_edit_item_get_f(dialog, nullptr, nullptr) != item)
            dm_item_select_set(dialog, item, 0, DM_SELECT_ALL_END);
        dm_dialog_default_item_outline(dialog, ALERT_OK_ITEM);
        if (item == ALERT_OK_ITEM && valid) break;
        // A button or other non-field item stored here matches none of the field tests, so the
        // next round reads nothing.
        last = item;
    }
    dm_dialog_dispose(dialog);
    // Written after Cancel too, with the last accepted rate, so callers must look at the result
    // before using it.
    if (out) *out = rate;
    if (by_length) *by_length = length_made;
    return item == ALERT_OK_ITEM;
}

bool di_dancer_name_get_f(char* name, int16_t name_size, char* second, int16_t second_size) {
    // Even an empty name needs one byte for its terminator, so a smaller buffer is refused before
    // a dialog is opened.
    if (!name || name_size < 1) return false;
    dm_dialog_ptr dialog = standard_dialog_open(DI_NAME_DIALOG);
    if (!dialog) return false;
    dm_item_str_set(dialog, 3, name);
    dm_item_select_set(dialog, 3, 0, DM_SELECT_ALL_END);
    if (second_size > 0 && second)
        dm_item_str_set(dialog, 6, second);
    else
        dm_item_group_hide(dialog, 5, 7);
    // A text too long for its field is refused with the field's room in letters, and the
    // dialog stays for a shorter one.
    std::string typed(size_t(name_size), '\0'), typed_second(size_t(std::max<int16_t>(second_size, 1)), '\0');
    int16_t item = 0;
    for (;;) {
        item = modal_step(dialog);
        if (item == ALERT_CANCEL_ITEM) break;
        if (item != ALERT_OK_ITEM || !dm_item_valid_text_get_f(dialog, 3, typed.data(), name_size, NAME_LIST, 0))
            continue;
        // The second field is checked only when the caller asked for it. Both texts go to local
        // buffers first, so a refused second text leaves the caller's first name untouched.
        if (second_size <= 0 || !second ||
            dm_item_valid_text_get_f(dialog, 6, typed_second.data(), second_size, NAME_LIST, 1))
            break;
    }
    if (item == ALERT_OK_ITEM) {
        st_str_copy_f(name, typed.c_str(), name_size);
        if (second_size > 0 && second) st_str_copy_f(second, typed_second.c_str(), second_size);
    }
    dm_dialog_dispose(dialog);
    return item == ALERT_OK_ITEM;
}

bool di_dancer_height_get_f(float height, float* out, float reference, float units, const char* units_name,
                            bool relative_only) {
    // Both divisors must be positive and the height finite, as the percentage below divides by
    // reference x units and OK divides by units.
    if (units <= 0.0f || reference <= 0.0f || !std::isfinite(height)) return false;
    dm_dialog_ptr dialog = standard_dialog_open(DI_HEIGHT_DIALOG);
    if (!dialog) return false;
    // `units` is the number of display units in one unit of height. A height of 1.8 with units 100
    // shows as 180.00, and against a reference of 1.5 as 180 / 150 = 120 percent.
    const float shown = height * units;
    dm_parameter_text_set(units_name, "", "", "");
    // The absolute field always holds the height, so that OK reads it in both forms.
    dm_item_float_set(dialog, 3, shown, 2);
    dm_item_float_set(dialog, 6, shown / (reference * units) * 100.0f, 0);
    if (relative_only) {
        // Hides the absolute field but keeps it in use: typing a percentage still rewrites item 3,
        // and OK reads that.
        dm_item_group_hide(dialog, 3, 5);
        dm_item_select_set(dialog, 6, 0, DM_SELECT_ALL_END);
    } else {
        dm_item_select_set(dialog, 3, 0, DM_SELECT_ALL_END);
    }
    bool result = false;
    for (;;) {
        const int16_t item = modal_step(dialog);
        if (item == ALERT_CANCEL_ITEM) break;
        float value = 0;
        if (item == ALERT_OK_ITEM) {
            // The limits scale with the units, so the height itself must lie between 0.001 and
            // 1000 whatever unit is shown.
            if (dm_item_valid_float_get_f(dialog, 3, &value, shown, units * 0.001f, units * 1000.0f, HEIGHT_LIST, 0) ==
                DM_NUMBER_VALID) {
                if (out) *out = value / units;
                result = true;
                break;
            }
            // After a refusal the percentage is worked out again from the value the check handed
            // back, so the two fields agree.
            dm_item_float_set(dialog, 6, value / units / reference * 100.0f, 0);
        } else if (item == 3 && dm_item_float_get_f(dialog, 3, &value) == DM_NUMBER_VALID) {
            dm_item_float_set(dialog, 6, value / units / reference * 100.0f, 0);
        } else if (item == 6 && dm_item_float_get_f(dialog, 6, &value) == DM_NUMBER_VALID) {
            // The reverse conversion: 120 percent of a reference of 1.5 with units 100 gives
            // 180.00. Going through the shown text limits the height to two decimals of the
            // display unit.
            dm_item_float_set(dialog, 3, value / 100.0f * reference * units, 2);
        }
    }
    dm_dialog_dispose(dialog);
    return result;
}

bool di_close_all_dialog_f(uint8_t* all_dances, uint8_t* dances_but_front, uint8_t* palettes, uint8_t* floating,
                           uint8_t* palette_menus) {
    dm_dialog_ptr dialog = standard_dialog_open(DI_CLOSE_ALL_DIALOG);
    if (!dialog) return false;
    // Items 3, 7 and 8 exclude one another, and closing all dances is the starting choice. The
    // remaining choices, 4 to 6, are independent check boxes.
    radio_choose(dialog, 8, {3, 7, 8});
    dm_item_group_border_draw(dialog, 3, 9, dm_dialog_title_get_f(dialog));
    int16_t item = 0;
    for (;;) {
        item = modal_step(dialog);
        if (item == ALERT_OK_ITEM || item == ALERT_CANCEL_ITEM) break;
        if (item == 3 || item == 7 || item == 8)
            radio_choose(dialog, item, {3, 7, 8});
        else
            toggle(dialog, item);
    }
    if (item == ALERT_OK_ITEM) {
        uint8_t* outputs[] = {all_dances, dances_but_front, palettes, floating, palette_menus};
        // Paired by position with the outputs above. Item 7 has no output: choosing it shows as
        // both dance flags being 0.
        const int16_t items[] = {8, 3, 4, 5, 6};
        for (int i = 0; i < 5; ++i)
            if (outputs[i]) *outputs[i] = uint8_t(dm_item_value_get_f(dialog, items[i]));
    }
    dm_dialog_dispose(dialog);
    return item == ALERT_OK_ITEM;
}

bool di_menu_kind_dialog_f(uint8_t* first_kind, uint8_t* second_kind, uint8_t* in_menu_bar) {
    dm_dialog_ptr dialog = standard_dialog_open(DI_MENU_KIND_DIALOG);
    if (!dialog) return false;
    // Items 3 and 4 are the two kinds, the first chosen at the start, and item 5 is a separate
    // check box.
    radio_choose(dialog, 3, {3, 4});
    dm_item_group_border_draw(dialog, 3, 4, dm_dialog_title_get_f(dialog));
    int16_t item = 0;
    for (;;) {
        item = modal_step(dialog);
        if (item == ALERT_OK_ITEM || item == ALERT_CANCEL_ITEM) break;
        if (item == 3 || item == 4)
            radio_choose(dialog, item, {3, 4});
        else
            toggle(dialog, item);
    }
    if (item == ALERT_OK_ITEM) {
        // The values are read while the dialog still exists. After Cancel the caller's flags are
        // left as they were.
        if (first_kind) *first_kind = uint8_t(dm_item_value_get_f(dialog, 3));
        if (second_kind) *second_kind = uint8_t(dm_item_value_get_f(dialog, 4));
        if (in_menu_bar) *in_menu_bar = uint8_t(dm_item_value_get_f(dialog, 5));
    }
    dm_dialog_dispose(dialog);
    return item == ALERT_OK_ITEM;
}

bool di_paste_special_dialog_f(uint8_t flags[5], int16_t* location_choice, int16_t* altitude_choice,
                               int16_t* location_choice_copy, float* location_value, float* altitude_value,
                               float* location_value_copy, float min, float max) {
    // The two copy outputs may be null; the other pointers are required.
    if (!flags || !location_choice || !altitude_choice || !location_value || !altitude_value) return false;
    // Set before the dialog opens so that the popups' procedures find the right choice when they
    // first draw. A choice of 0 becomes menu item 1.
    di_paste_special_location_menu_item = int16_t(*location_choice + 1);
    di_paste_special_altitude_menu_item = int16_t(*altitude_choice + 1);
    dm_dialog_ptr dialog = standard_dialog_open(DI_PASTE_SPECIAL_DIALOG);
    if (!dialog) return false;
    // The five flags belong to items 4 to 8 in order. Item 3 is derived from them and is set in
    // the loop.
    for (int16_t i = 0; i < 5; ++i) dm_item_value_set(dialog, int16_t(4 + i), flags[i] ? 1 : 0);
    dm_item_float_set(dialog, 11, *location_value, 3);
    dm_item_float_set(dialog, 14, *altitude_value, 3);
    dm_item_group_hide(dialog, 9, 14);
    dm_user_item_proc_set(dialog, 10, paste_special_location_user_item_proc);
    dm_user_item_proc_set(dialog, 13, paste_special_altitude_user_item_proc);
    dm_item_group_border_draw(dialog, 3, 8, dm_dialog_title_get_f(dialog));
    bool result = false;
    for (;;) {
        // Runs before each wait, so a check box or popup changed in the last round takes effect on
        // the dependent items before the user acts again.
        paste_special_option_show(dialog, 6, 12, di_paste_special_altitude_menu_item);
        paste_special_option_show(dialog, 5, 9, di_paste_special_location_menu_item);
        bool all = true, any = false;
        for (int16_t i = 4; i <= 8; ++i) {
            all = all && dm_item_value_get_f(dialog, i);
            any = any || dm_item_value_get_f(dialog, i);
        }
        // Item 3 is on exactly when the five options are. OK is enabled while at least one is, so
        // an empty selection cannot be confirmed.
        dm_item_value_set(dialog, 3, all ? 1 : 0);
        dm_item_control_enable_change(dialog, ALERT_OK_ITEM, any);
        const int16_t item = modal_step(dialog);
        if (item == ALERT_CANCEL_ITEM) break;
        if (item == 3) {
            // A click on item 3 only switches options on; clicking it when they are already on
            // leaves them on.
            for (int16_t i = 4; i <= 8; ++i) dm_item_value_set(dialog, i, 1);
        } else if (item == 10) {
            popup_run(dialog, 10, DI_PASTE_SPECIAL_MENU, &di_paste_special_location_menu_item);
        } else if (item == 13) {
            popup_run(dialog, 13, DI_PASTE_SPECIAL_MENU, &di_paste_special_altitude_menu_item);
        } else if (item == ALERT_OK_ITEM) {
            float location = 0, altitude = 0;
            // Both numbers are checked whether or not their fields are showing, the location
            // first. The altitude is checked only once the location has passed, so one OK reports
            // at most one refusal.
            const bool location_valid = dm_item_valid_float_get_f(dialog, 11, &location, *location_value, min, max,
                                                                  PASTE_SPECIAL_LIST, 1) == DM_NUMBER_VALID;
            const bool altitude_valid =
                location_valid && dm_item_valid_float_get_f(dialog, 14, &altitude, *altitude_value, min, max,
                                                            PASTE_SPECIAL_LIST, 1) == DM_NUMBER_VALID;
            // Nothing has been written to the caller yet, so going round again after a refusal and
            // then cancelling leaves the inputs intact.
            if (!altitude_valid) continue;
            for (int16_t i = 0; i < 5; ++i) flags[i] = uint8_t(dm_item_value_get_f(dialog, int16_t(4 + i)));
            *altitude_choice = int16_t(di_paste_special_altitude_menu_item - 1);
            *location_choice = int16_t(di_paste_special_location_menu_item - 1);
            if (location_choice_copy) *location_choice_copy = *location_choice;
            *location_value = location;
            *altitude_value = altitude;
            if (location_value_copy) *location_value_copy = location;
            result = true;
            break;
        } else if (item != 11 && item != 14) {
            // Reached by the check boxes; hits in the two value fields are kept out, since their
            // contents are text and not an on or off state.
            toggle(dialog, item);
        }
    }
    dm_dialog_dispose(dialog);
    return result;
}

int16_t di_palette_menu_remove_dialog_f(int16_t menu, int16_t* item) {
    constexpr int16_t kPopup = 3;
    palette_menu_remove_menu = menu;
    palette_menu_remove_choice = 1;
    dm_dialog_ptr dialog = standard_dialog_open(DI_PALETTE_MENU_REMOVE_DIALOG);
    // Failure to open counts as Cancel, and *item is then left unset.
    if (!dialog) return ALERT_CANCEL_ITEM;
    dm_user_item_proc_set(dialog, kPopup, palette_menu_remove_user_item_proc);
    dm_dialog_draw(dialog); // shown before the popup had its procedure
    int16_t hit = kPopup;
    // The popup is the one item that keeps the dialog open; a hit on anything else ends the loop
    // and becomes the result.
    while ((hit = modal_step(dialog)) == kPopup)
        popup_run(dialog, kPopup, palette_menu_remove_menu, &palette_menu_remove_choice);
    // Stored for Cancel as well as OK, so callers must test the returned item before removing
    // anything.
    if (item) *item = palette_menu_remove_choice;
    dm_dialog_dispose(dialog);
    return hit;
}

bool di_dialog_color_get_f(gm_color_type* out, const gm_color_type* initial, const char* prompt) {
    dm_dialog_ptr dialog = standard_dialog_open(DI_COLOR_DIALOG);
    if (!dialog) return false;
    // Without an initial colour the dialog starts from black with matte 0. The matte has no field
    // here and passes through unchanged to the result.
    const gm_color_type start = initial ? *initial : gm_color_type{0, 0, 0, 0};
    const uint16_t components[3] = {start.red, start.green, start.blue};
    // The fields show 0 to 255, so a 16-bit component loses its finer part: 1000 shows as 3 and
    // comes back from OK as 771, even if it was not edited.
    for (int16_t i = 0; i < 3; ++i) dm_item_long_set(dialog, int16_t(4 + i), components[i] / COLOR_COMPONENT_SCALE);
    dm_item_str_set(dialog, 3, prompt);
    dm_item_select_set(dialog, 4, 0, DM_SELECT_ALL_END);
    dm_user_item_proc_set(dialog, 10, swatch_draw);
    bool result = false;
    for (;;) {
        const int16_t item = modal_step(dialog);
        if (item == ALERT_CANCEL_ITEM) break;
        // A hit in a component field marks the swatch for redrawing, and swatch_draw then picks up
        // the new numbers.
        if (item >= 4 && item <= 6) dm_item_touch(dialog, 10);
        if (item != ALERT_OK_ITEM) continue;
        int32_t chosen[3] = {0, 0, 0};
        bool valid = true;
        // Stops at the first refused component, so the user sees one message at a time. The index
        // also picks that component's entry in the list.
        for (int16_t i = 0; i < 3 && valid; ++i)
            valid = dm_item_valid_long_get_f(dialog, int16_t(4 + i), &chosen[i], components[i] / COLOR_COMPONENT_SCALE,
                                             0, COLOR_COMPONENT_MAX, COLOR_LIST, i) == DM_NUMBER_VALID;
        if (!valid) continue;
        if (out)
            *out = {uint16_t(chosen[0] * COLOR_COMPONENT_SCALE), uint16_t(chosen[1] * COLOR_COMPONENT_SCALE),
                    uint16_t(chosen[2] * COLOR_COMPONENT_SCALE), start.matte};
        result = true;
        break;
    }
    dm_dialog_dispose(dialog);
    return result;
}
