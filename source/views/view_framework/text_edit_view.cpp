/*
 * An editable text field that works in one of two ways, told apart throughout by control_get_f().
 * With the appearance look a native control holds the text and does the editing. Without it the
 * field is a plain text view that opens an editing record, edit_, when it gains the keyboard
 * focus: the view's text is copied into the record, edited there, and copied back when the focus
 * leaves, after which the record is disposed. Typing, pasting and inserting send the parent
 * message 0, and validity is compared before and after such a change to see whether a repaint is
 * due.
 */
#include "view_framework/text_edit_view.h"

#include <algorithm>
#include <cstring>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "host/events/events.h"
#include "host/gfx2d/look_painter.h"
#include "platform/drag.h"
#include "platform/interface_colors.h"

namespace {

constexpr int32_t kEditEnter = 3, kEditReturn = 13, kEditEscape = 27;
constexpr int16_t kEditTextEnabled = 9;
constexpr int16_t kEditTextDisabled = 19;
// Both select-all ends are large fixed numbers, used so that the length of the text need not be
// asked first.
constexpr int32_t kEditSelectAllNative = 10000;
constexpr int32_t kEditSelectAll = 100000;
constexpr int16_t kEditTextCursor = 1;
constexpr gm_color_type kEditWhite{65535, 65535, 65535, 0};
constexpr gm_color_type kEditInvalidRed{65535, 0, 0, 0};

bool edit_appearance_f() { return en_appearance_version > 0; }

} // namespace

tev_text_edit_view* tev_text_edit_view::text_edit_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                int16_t left, int16_t bottom, int16_t right,
                                                                const char* text, bool border) {
    return edit_view_create_f<tev_text_edit_view>(parent, id, top, left, bottom, right, text, border);
}

tev_text_edit_view* tev_text_edit_view::text_edit_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                              int16_t item) {
    return edit_view_create_from_template_f<tev_text_edit_view>(enclosure, item);
}

bool tev_text_edit_view::text_edit_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                               int16_t bottom, int16_t right, const char* text, bool border) {
    edit_ = te_text_edit_hndl();
    border_ = border;
    // -1 stands for no drag caret on screen; 0 cannot, being the offset before the first
    // character.
    drag_caret_ = -1;
    // Its idle time is the caret's blink.
    idle_interval_set(int32_t(TE_CARET_TICKS));
    if (edit_appearance_f()) {
        if (control_init_e(parent, id, int16_t(top + 1), int16_t(left + 1), int16_t(bottom - 1), int16_t(right - 1),
                           nullptr, NC_DEF_EDIT_TEXT + NC_DEF_WINDOW_FONT, 0, 0, 0, nullptr))
            return true;
        bounds_calc(); // now around the native field's focus ring
        return em_error_occurred_f();
    }
    if (text_view_init_e(parent, id, top, left, bottom, right, text)) return true;
    if (border_) {
        gm_2d_rect_type b{};
        bounds_get(&b);
        // From here on the bounds include this inset. Drawing and editing apply the same amount
        // with the opposite sign to get back to the rectangle of the text itself.
        gm_2d_rect_inset(&b, border_inset_get_f(), border_inset_get_f());
        bounds_set(&b);
    }
    return em_error_occurred_f();
}

void tev_text_edit_view::dispose() {
    te_text_edit_dispose(edit_);
    // Emptied before the text view's own dispose, so that nothing running there can reach the
    // freed record through edit_.
    edit_ = te_text_edit_hndl();
    txv_text_view::dispose();
}

int16_t tev_text_edit_view::border_thickness_get_f() const { return edit_appearance_f() ? 2 : 1; }

int16_t tev_text_edit_view::total_inset_get_f() const {
    return int16_t(border_inset_get_f() - (control_get_f() ? focus_rect_thickness_get_f() : 0));
}

template <class F>
void tev_text_edit_view::on_white(F work) {
    // Runs the work with the view's port current and a white background, so that whatever the
    // editing routines erase turns white. The colour is set inside in_view_port because it has to
    // go to that port.
    in_view_port([&] {
        gm_color_rgb_background_set(&kEditWhite);
        work();
    });
}

void tev_text_edit_view::edit_rects_get(gm_2d_rect_type* dest, gm_2d_rect_type* view) {
    dest_rect_get(dest);
    bounds_get(view);
    // The border's inset is taken off again, as in draw, so that the record lays out and clips its
    // text in the same rectangle in which the field paints it.
    if (!border_) return;
    gm_2d_rect_inset(dest, int16_t(-border_inset_get_f()), int16_t(-border_inset_get_f()));
    gm_2d_rect_inset(view, int16_t(-border_inset_get_f()), int16_t(-border_inset_get_f()));
}

// ---- drawing ----

void tev_text_edit_view::draw() {
    if (!visable_f()) return;
    if (control_get_f()) {
        color_setup();
        clear(nullptr);
        txv_text_view::draw();
        return;
    }
    const bool lively = enable_get_f() && active_get_f();
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    if (border_) {
        if (lively) {
            gm_color_rgb_background_set(&kEditWhite);
            gm_2d_rect_type text_rect = bounds;
            gm_2d_rect_inset(&text_rect, HG_LOOK_EDIT_FRAME_OUTSET, HG_LOOK_EDIT_FRAME_OUTSET);
            hg_look_edit_frame(hg_current_port_get(), gm_rect_to_hg(text_rect), HG_LOOK_ACTIVE);
        } else {
            gm_2d_rect_clear(&bounds);
        }
        // The bounds are narrowed for a while and the clip set to match, so that the text cannot
        // paint over the border. They must be put back at the end, since resizing, editing and the
        // next draw all start from the full bounds.
        gm_2d_rect_type inner = bounds;
        gm_2d_rect_inset(&inner, int16_t(-border_inset_get_f()), int16_t(-border_inset_get_f()));
        bounds_set(&inner);
        clip_set();
    }
    // Without the appearance look an invalid text is passed over here, which leaves the red that
    // color_setup chose in force.
    if (valid_f() || edit_appearance_f()) clr_text_color_set(lively ? kEditTextEnabled : kEditTextDisabled);
    if (edit_ && enable_get_f()) {
        gm_2d_rect_type inner{};
        bounds_get(&inner);
        gm_color_rgb_background_set(&kEditWhite);
        te_text_edit_update(edit_, &inner);
    } else {
        txv_text_view::draw();
    }
    if (border_) {
        bounds_set(&bounds);
        clip_set();
    }
}

void tev_text_edit_view::color_setup() {
    txv_text_view::color_setup();
    if (edit_appearance_f() || !enable_get_f() || !active_get_f()) return;
    gm_color_rgb_background_set(&kEditWhite);
    if (!valid_f()) gm_color_rgb_foreground_set(&kEditInvalidRed);
}

void tev_text_edit_view::focus_rect_draw(bool show) {
    if (!control_get_f()) return;
    gm_2d_rect_type r{};
    border_rect_get(&r);
    hg_port* saved = hg_current_port_get();
    current_view_push_set();
    // The ring lies around the field, on the parent's ground, so the parent's colours are set
    // first. The frame is drawn after the ring, and also when the ring is being removed, so that
    // it ends up whole on top.
    if (ve_view_class* parent = parent_get_f()) parent->color_setup();
    hg_look_focus_ring(hg_current_port_get(), gm_rect_to_hg(r), show);
    hg_look_edit_frame(hg_current_port_get(), gm_rect_to_hg(r), HG_LOOK_ACTIVE);
    current_view_pop();
    hg_current_port_set(saved);
}

void tev_text_edit_view::border_rect_get(gm_2d_rect_type* rect) {
    bounds_get(rect);
    // With a thickness of 2 this comes to minus the total inset and exactly undoes bounds_calc;
    // with a thickness of 1 the rectangle lies one pixel further in.
    const int16_t by = int16_t(2 - total_inset_get_f() - border_thickness_get_f());
    gm_2d_rect_inset(rect, by, by);
}

void tev_text_edit_view::bounds_calc() {
    ve_view_class::bounds_calc();
    if (!border_) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    // Applied to the bounds just calculated above; repeated on bounds already adjusted, the inset
    // would add up.
    gm_2d_rect_inset(&b, total_inset_get_f(), total_inset_get_f());
    bounds_set(&b);
}

void tev_text_edit_view::resize() {
    if (control_get_f()) {
        ctl_control_class::resize();
        if (visable_f()) update(true);
        return;
    }
    vic_view_item_class::resize();
    // Without a record there is nothing to lay out: the next focus makes one from the bounds of
    // that moment.
    if (!edit_) return;
    gm_2d_rect_type dest{}, view{};
    edit_rects_get(&dest, &view);
    te_text_edit_rects_set_f(edit_, &dest, &view);
}

// ---- showing and activity ----

void tev_text_edit_view::hide() {
    // The focus goes while the field is still visible, because keyboard_enabled_f is false for a
    // hidden one and the record would then not be deactivated. It is forced, so an invalid text
    // does not keep the focus here.
    if (keyboard_focus_get_f()) keyboard_focus_clear_f(true);
    deactivate();
    txv_text_view::hide();
}

void tev_text_edit_view::show() {
    // The reverse order of hide: activate wakes the record only once the field counts as visible.
    txv_text_view::show();
    activate();
}

void tev_text_edit_view::activate() {
    txv_text_view::activate();
    if (!control_get_f() && keyboard_enabled_f() && edit_) on_white([&] { te_text_edit_activate(edit_); });
    update(true);
}

void tev_text_edit_view::deactivate() {
    txv_text_view::deactivate();
    if (!control_get_f() && keyboard_enabled_f() && edit_) on_white([&] { te_text_edit_deactivate(edit_); });
    update(true);
}

void tev_text_edit_view::idle() {
    if (control_get_f()) {
        current_view_push_set();
        // This idles the controls of the whole window, not just this one, and so takes the
        // window's id.
        nc_window_controls_idle(int16_t(window_id_find_f()));
        current_view_pop();
        return;
    }
    if (edit_ && idle_flag_get_f() && keyboard_enabled_f()) on_white([&] { te_text_edit_idle(edit_); });
}

// ---- keys and clicks ----

bool tev_text_edit_view::valid_key_f(int32_t character, int32_t, int32_t) {
    return character != kEditEnter && character != kEditReturn && character != kEditEscape;
}

// Any text will do here. The red colour, the refusal to give up the focus and the return to the
// earlier text take effect only where a derived class overrides this.
bool tev_text_edit_view::valid_f() { return true; }

bool tev_text_edit_view::keyboard_focus_get_f() {
    const ve_view_class* parent = parent_get_f();
    // No flag is kept for the focus: the parent's keyboard child is the one record of it, and a
    // field without a parent never has it.
    return parent && parent->keyboard_child_get_f() == this;
}

bool tev_text_edit_view::keyboard_enabled_f() { return enable_get_f() && visable_f(); }

bool tev_text_edit_view::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t) {
    if (!keyboard_enabled_f()) return false;
    // Command keys are the text editing's own (Ctrl+A) or the menus'; they never type.
    if (modifiers & HE_CMD_KEY) {
        bool taken = false;
        on_white([&] {
            taken = control_get_f()
                        ? nc_control_key_f(control_get_f(), int16_t(key_code), uint8_t(character), modifiers) != 0
                        : te_text_edit_command_key_f(edit_, uint8_t(character));
        });
        if (taken) cm_commands_enable_handle();
        return taken;
    }
    // Enter, Return and Escape come back as not handled, which leaves them to the caller. Command
    // keys have been dealt with before this filter and do not pass through it.
    if (!valid_key_f(character, key_code, modifiers)) return false;
    if (control_get_f()) {
        on_white([&] { nc_control_key_f(control_get_f(), int16_t(key_code), uint8_t(character), modifiers); });
        parent_message_send_f(0, 0);
        cm_commands_enable_handle();
        return true;
    }
    if (!edit_) return true;
    const bool was_valid = valid_f();
    on_white([&] { te_text_edit_key_e(edit_, uint8_t(character)); });
    // Validity decides the text's colour, so the whole field is repainted only when this key has
    // changed it; otherwise the editing routine's own drawing is enough.
    if (valid_f() != was_valid) update(true);
    parent_message_send_f(0, 0);
    cm_commands_enable_handle();
    return true;
}

bool tev_text_edit_view::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (!keyboard_enabled_f()) return false;
    if (control_get_f()) {
        te_text_edit_hndl record = nc_edit_text_record_get_f(control_get_f());
        // A click with the control key opens the text's menu and returns before the focus is asked
        // for, so a field can offer the menu without becoming the keyboard child. The parent is
        // told whatever was chosen.
        if (record && ut_control_key_down_check_f(modifiers)) {
            on_white([&] { te_text_edit_menu_do_f(record, *point); });
            update(true);
            parent_message_send_f(0, 0);
            return true;
        }
    }
    if (!keyboard_focus_get_f() && !keyboard_focus_set_f()) return false;
    if (control_get_f()) {
        activate();
        te_text_edit_hndl record = nc_edit_text_record_get_f(control_get_f());
        // Copied by value before the click, which may scroll the record. If the top has moved, say
        // from 10 to 4, the whole old rectangle is put back, its left edge included.
        const gm_2d_rect_type dest = record ? (*record)->dest_rect : gm_2d_rect_type{};
        const bool taken = ctl_control_class::click_f(point, modifiers, time);
        // A field of one line never scrolls vertically.
        if (record && (*record)->line_count <= 1 && (*record)->dest_rect.top != dest.top) {
            te_text_edit_rects_set_f(record, &dest, &(*record)->view_rect);
            update(true);
        }
        cm_commands_enable_handle();
        return taken;
    }
    // An open record is needed here; for a field that did not have the focus, the call to
    // keyboard_focus_set_f above has just made it.
    on_white([&] { te_text_edit_click_e(edit_, *point, ut_shift_key_down_check_f(modifiers)); });
    cm_commands_enable_handle();
    return true;
}

void tev_text_edit_view::cursor_set(const gm_2d_point_type*, int32_t, int32_t) {
    if (keyboard_enabled_f()) gm_cursor_set(kEditTextCursor, 0, 0);
}

// ---- keyboard focus ----

bool tev_text_edit_view::keyboard_focus_set_f() {
    if (!txv_text_view::keyboard_focus_set_f()) return false;
    if (control_get_f()) {
        // Kept so that keyboard_focus_clear_f can bring this text back if the field is left with
        // an invalid one. A text longer than the buffer is saved cut off.
        string_get(saved_text_, int16_t(sizeof saved_text_));
        in_view_port([&] { nc_control_keyboard_focus_set(control_get_f(), true); });
        update(true);
        idle_change(true);
        cm_commands_enable_handle();
        return true;
    }
    // A field that is already being edited keeps its record, and with it the text typed so far. A
    // new one gets its justification and text before it is activated.
    if (!edit_) {
        gm_2d_rect_type dest{}, view{};
        edit_rects_get(&dest, &view);
        in_view_port([&] { edit_ = te_text_edit_create_f(&dest, &view, 0); });
        if (!edit_) return false;
        (*edit_)->just = justification_get_f();
        text_to_edit_text_e();
        on_white([&] { te_text_edit_activate(edit_); });
        if (border_) focus_rect_draw(true);
        idle_change(true);
        cm_commands_enable_handle();
    }
    return true;
}

bool tev_text_edit_view::keyboard_focus_clear_f(bool force) {
    if (!txv_text_view::keyboard_focus_clear_f(force)) return false;
    // Unless forced, an invalid text keeps the focus. This is settled before anything is changed,
    // so that a refusal leaves the editing as it was.
    if (!force && !valid_f()) return false;
    if (keyboard_focus_get_f()) parent_get_f()->keyboard_child_set(nullptr);
    if (control_get_f()) {
        in_view_port([&] { nc_control_keyboard_focus_set(control_get_f(), false); });
        update(true);
        if (!valid_f()) {
            string_set_e(saved_text_);
            parent_message_send_f(0, 0);
        }
    } else if (edit_) {
        if (keyboard_enabled_f()) on_white([&] { te_text_edit_deactivate(edit_); });
        // Only a valid text is copied back. If "12" was changed to "1x" and the focus is forced
        // away, the view's own text is still "12", and the field is wiped and invalidated so that
        // it shows again.
        if (valid_f()) {
            text_from_edit_text_e();
        } else {
            parent_message_send_f(0, 0);
            clear(nullptr);
            touch(nullptr);
        }
        // Last, because valid_f and text_from_edit_text_e still read the record; once edit_ is
        // empty the text methods turn to the view's own text.
        te_text_edit_dispose(edit_);
        edit_ = te_text_edit_hndl();
    }
    idle_change(false);
    cm_commands_enable_handle();
    return true;
}

void tev_text_edit_view::select_default() {
    if (control_get_f())
        nc_edit_text_selection_set(control_get_f(), 0, kEditSelectAllNative);
    else if (edit_)
        on_white([&] { te_text_edit_selection_set(edit_, 0, kEditSelectAll); });
}

// ---- text ----

void tev_text_edit_view::string_get(char* buffer, int16_t size) {
    if (!buffer || size <= 0) return;
    if (control_get_f()) {
        nc_edit_text_get(control_get_f(), buffer, size);
        return;
    }
    if (!edit_) {
        txv_text_view::string_get(buffer, size);
        return;
    }
    // While editing, the record holds the field's text.
    const int32_t length = std::min<int32_t>(te_text_edit_text_size_get_f(edit_), size - 1);
    if (length > 0) std::memcpy(buffer, *te_text_edit_text_get_e(edit_), size_t(length));
    buffer[std::max(length, 0)] = 0;
}

bool tev_text_edit_view::string_set_e(const char* text) {
    if (!text) text = "";
    if (control_get_f()) {
        in_view_port([&] {
            nc_edit_text_set(control_get_f(), text);
            nc_control_draw(control_get_f());
        });
        return em_error_occurred_f();
    }
    if (edit_) {
        on_white([&] {
            // While editing, the new text goes to the record alone, cut to TE_MAX_LENGTH; the
            // view's own text follows when the focus leaves. The lines are then worked out afresh
            // and the whole text is selected.
            te_text_edit_text_set_e(edit_, text, int32_t(std::min<size_t>(std::strlen(text), TE_MAX_LENGTH)));
            te_text_edit_calculate(edit_);
            te_text_edit_selection_set(edit_, 0, kEditSelectAll);
        });
        clear(nullptr);
        update(true);
        return em_error_occurred_f();
    }
    return txv_text_view::string_set_e(text);
}

Handle tev_text_edit_view::text_hndl_get_f() {
    // While editing this is the record's own handle, so it must not be kept beyond the loss of the
    // focus, when the record is disposed.
    return edit_ ? te_text_edit_text_get_e(edit_) : txv_text_view::text_hndl_get_f();
}

bool tev_text_edit_view::text_insert_e(const char* text, int32_t length) {
    te_text_edit_hndl record = edit_record_get_f();
    // Without a record nothing is inserted and the result tells only of an error already pending.
    // A caller has to see to the focus first, as drag_data_receive_kind_e does with its click.
    if (!record) return em_error_occurred_f();
    const bool was_valid = valid_f();
    on_white([&] { te_text_edit_insert_e(record, text, length); });
    if (valid_f() != was_valid) update(true);
    parent_message_send_f(0, 0);
    return em_error_occurred_f();
}

te_text_edit_hndl tev_text_edit_view::edit_record_get_f() const {
    return control_get_f() ? nc_edit_text_record_get_f(control_get_f()) : edit_;
}

void tev_text_edit_view::text_paste() {
    te_text_edit_hndl record = edit_record_get_f();
    if (!record) return;
    const bool was_valid = valid_f();
    on_white([&] { te_text_edit_text_paste(record); });
    if (valid_f() != was_valid) update(true);
    parent_message_send_f(0, 0);
}

bool tev_text_edit_view::text_to_edit_text_e() {
    // Asks the text view by name: this class's own text_hndl_get_f would return the record's text,
    // and the copy would run from the record to itself.
    Handle text = txv_text_view::text_hndl_get_f();
    if (control_get_f() || !edit_ || !text) return em_error_occurred_f();
    // Locked because the call below gets a bare pointer into the block, which could move if
    // setting the text allocates memory.
    mm_handle_lock(text);
    const bool failed =
        te_text_edit_text_set_e(edit_, *text, std::min<int32_t>(mm_handle_size_get_f(text), TE_MAX_LENGTH));
    mm_handle_unlock(text);
    return failed;
}

bool tev_text_edit_view::text_from_edit_text_e() {
    Handle text = txv_text_view::text_hndl_get_f();
    if (control_get_f() || !edit_ || !text) return em_error_occurred_f();
    // The contents are copied, not the handle, since the record's handle goes with the record.
    return mm_handle_copy_e(te_text_edit_text_get_e(edit_), text);
}

// ---- dragged text ----

bool tev_text_edit_view::drag_acceptable_f(DragRef drag, const gm_2d_point_type*) {
    return drg_drag_kind_available_f(drag, DRG_FLAVOUR_TEXT);
}

bool tev_text_edit_view::drag_data_acceptable_f(DragRef, const gm_2d_point_type*, int32_t kind) {
    return kind == DRG_FLAVOUR_TEXT;
}

int32_t tev_text_edit_view::drag_data_preferred_kind_f(DragRef, const gm_2d_point_type*) { return DRG_FLAVOUR_TEXT; }

void tev_text_edit_view::drag_tracking_enter(DragRef drag) {
    txv_text_view::drag_tracking_enter(drag);
    drag_caret_ = -1;
}

void tev_text_edit_view::drag_track(DragRef, const gm_2d_point_type* point) {
    if (!keyboard_enabled_f()) return;
    // A drag passing over the field takes the focus, since without it a plain field has no record
    // to test the point against.
    if (!keyboard_focus_get_f() && !keyboard_focus_set_f()) return;
    te_text_edit_hndl record = edit_record_get_f();
    if (!record) return;
    const int32_t offset = te_text_edit_hit_test_f(record, *point);
    if (offset == drag_caret_) return;
    on_white([&] {
        // Drawing the caret a second time at the same offset removes it. Moving from 4 to 7 draws
        // at 4 to take the old one away, then at 7; drag_tracking_leave clears the last one
        // likewise.
        if (drag_caret_ != -1) te_text_edit_caret_draw(record, drag_caret_);
        drag_caret_ = offset;
        te_text_edit_caret_draw(record, drag_caret_);
    });
}

void tev_text_edit_view::drag_tracking_leave(DragRef drag) {
    if (drag_caret_ != -1) {
        te_text_edit_hndl record = edit_record_get_f();
        if (record) on_white([&] { te_text_edit_caret_draw(record, drag_caret_); });
        drag_caret_ = -1;
    }
    txv_text_view::drag_tracking_leave(drag);
}

bool tev_text_edit_view::drag_data_receive_kind_e(DragRef, const gm_2d_point_type* point, int32_t, const void* data,
                                                  int32_t size) {
    // A plain click at the drop point brings the focus and puts the insertion point there. If it
    // is refused, as in a disabled field, nothing is inserted.
    if (!click_f(point, 0, 0)) return em_error_occurred_f();
    // Forgotten before the insertion, which shifts the text: a later drag_tracking_leave would
    // otherwise draw a caret at an offset that no longer fits.
    drag_caret_ = -1;
    return text_insert_e(static_cast<const char*>(data), size);
}
