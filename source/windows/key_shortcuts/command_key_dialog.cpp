#include "key_shortcuts/command_key_dialog.h"

#include <array>

#include "core/command_count.h"
#include "core/error_manager.h"
#include "core/ui_types.h"
#include "core/utilities.h"
#include "dance_commands/edit_dialogs.h"
#include "documents/preferences.h"
#include "host/events/events.h"
#include "key_shortcuts/key_shortcuts.h"
#include "platform/menu.h"
#include "view_framework/popup_menus.h"
#include "view_framework/view_windows.h"

// The dialog's command table: every command, built the first time the dialog opens; room for
// every command the tables can hold and the end entry.
std::array<CM_COMMAND_ENTRY_TYPE, CM_COMMAND_ENABLED_COUNT + 1> ckd_command_function_table{};
// The null entries pointer at the end marks the table as not yet built;
// ckd_command_table_initialize tests it and fills it in.
CM_COMMAND_TABLE_TYPE ckd_command_key_dialog_command_table = {
    0, 0, CM_TARGET_WINDOW, -1, VW_WINDOW_KIND_COMMAND_KEYS, VW_LAYER_MODAL, 1, 0, {0, 0, 0, 0}, nullptr};
// The command manager's per-menu handlers while the dialog is up.
cm_menu_command_function_type ckd_saved_menu_command_function_table[CM_MENU_HANDLER_COUNT] = {};

namespace {

// The visible command key dialog, or null.
ckd_command_key_dialog_class* dialog_of(int32_t window) {
    // The cast also yields null for a window of another class, so callers need only the one null
    // test.
    return dynamic_cast<ckd_command_key_dialog_class*>(vw_view_window_obj_get_f(window));
}
ckd_command_key_dialog_class* front_dialog() {
    return dialog_of(vw_view_window_find_layer_visable_f(-1, VW_WINDOW_KIND_COMMAND_KEYS, -2, 1, VW_LAYER_MODAL));
}

// The menus show exactly what the record holds: the command items' keys cleared, the record's laid on.
void menus_from_record(DT_DATA_HNDL record) {
    // Clearing comes first, since laying the record on alone would leave keys in the menus that
    // the record does not hold.
    ksc_key_shortcut_existing_menu_shortcuts_clear(record);
    ksc_key_shortcut_menus_setup_f(record);
}

// Whether the general table already holds the command (an install run again).
bool general_table_holds_f(int16_t command) {
    // The walk relies on the end entry with command -1. An entry without a handler does not count
    // as registered.
    for (const CM_COMMAND_ENTRY_TYPE* e = ct_command_table.entries; e->command != -1; ++e)
        if (e->command == command && e->handler) return true;
    return false;
}

} // namespace

// ---- opening ----

ckd_command_key_dialog_class* ckd_command_key_dialog_class::create_f(DT_DATA_HNDL record) {
    if (!record) return nullptr;
    auto* dialog = new ckd_command_key_dialog_class;
    if (!dnc_modal_data_dialog_open_f(dialog, CKD_COMMAND_KEYS, VW_WINDOW_KIND_COMMAND_KEYS, CKD_TEMPLATE, record))
        return nullptr;
    // front_dialog searches this layer, so menu picks would not find the dialog in another one.
    dialog->window_layer_set(VW_LAYER_MODAL);
    return dialog;
}

bool ckd_command_key_dialog_class::do_f(intptr_t) {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(KSC_DATA_KIND_DIRECTORY);
    if (!record) {
        DT_DATA_HNDL made = ksc_key_shortcuts_directory_standard_create_f();
        if (!made) return false;
        // The menus' present keys must be read in here, before menus_from_record below clears them
        // from the menus.
        ksc_key_shortcut_existing_menu_shortcuts_get_f(made);
        record = pf_preferences_hndl_set_e(made);
        // Disposed whether or not storing worked; from here on only the handle that the
        // preferences gave back is used.
        dt_data_dispose(made);
        if (!record) return false;
    }
    menus_from_record(record);
    ckd_command_table_initialize();
    ckd_command_key_dialog_class* dialog = create_f(record);
    if (!dialog) return false;
    // Taken before the modal loop, because the dialog may be gone afterwards. The id then tells
    // whether the window still exists before dispose is called on it.
    const int32_t id = dialog->id_get_f();
    // The dialog's table stands in the directory only while the dialog is up: at other times
    // it would claim every command.
    ct_command_table_directory_install(CT_CKD_COMMAND_KEY_DIALOG_TABLE, &ckd_command_key_dialog_command_table);
    ckd_menu_function_table_setup();
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    const bool ok = dialog->modal_handle_f() == dialog->item_id_ok_get_f();
    ckd_menu_function_table_restore();
    ct_command_table_directory_install(CT_CKD_COMMAND_KEY_DIALOG_TABLE, nullptr);
    cm_commands_enable_handle();
    if (vw_view_window_obj_get_f(id) == dialog) dialog->dispose();
    // Cancel has put the record back: the menus follow it.
    if (!ok) menus_from_record(record);
    return ok;
}

// ---- items ----

bool ckd_command_key_dialog_class::item_create_f(int16_t n) {
    // Reported as made although nothing is: the popup needs a menu, which is known only at the
    // first selection, so menu_item_set creates it.
    if (n == CKD_ITEM_POPUP) return true;
    return dtd_data_dialog_class::item_create_f(n);
}

void ckd_command_key_dialog_class::dispose() {
    // Dropped before the base tears down, so that code testing popup_ finds null and not a stale
    // pointer.
    popup_ = nullptr;
    dtd_data_dialog_class::dispose();
}

bool ckd_command_key_dialog_class::item_values_set_e() {
    // Stays empty without a selection, which blanks both items.
    char text[256] = "";
    if (menu_ != 0 && item_ != 0) mn_item_string_get(menu_, item_, text);
    item_string_set_e(CKD_ITEM_TAKEN_NAME, text);
    text[0] = 0;
    if (menu_ != 0 && item_ != 0) mn_item_shortcut_text_get(menu_, item_, text);
    item_string_set_e(CKD_ITEM_SHORTCUT, text);
    items_enable_handle();
    return false;
}

void ckd_command_key_dialog_class::items_enable_handle() {
    // The two kinds of former holder are kept apart: a plain menu item in the taken pair, a
    // command in conflict_command_.
    if ((taken_menu_ != 0 && taken_item_ != 0) || conflict_command_ != -1)
        item_group_show(CKD_ITEM_TAKEN, CKD_ITEM_TAKEN_NAME);
    else
        item_group_hide(CKD_ITEM_TAKEN, CKD_ITEM_TAKEN_NAME);
    item_show(CKD_ITEM_RESTORE);
    const bool selected = menu_ != 0 && item_ != 0;
    item_enable_change(CKD_ITEM_REMOVE, selected);
    item_enable_change(CKD_ITEM_RESTORE, selected);
}

int32_t ckd_command_key_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (dtd_data_dialog_class::childs_message_f(sender, message, value)) return 1;
    if (!sender) return 0;
    switch (sender->id_get_f()) {
    case CKD_ITEM_POPUP:
        // The popup lists only items of the current menu, so menu_ still applies and just the item
        // changes.
        if (popup_) menu_item_change(menu_, int16_t(popup_->value_get_f()));
        break;
    case CKD_ITEM_REMOVE: shortcut_change(0, 0); break;
    // shortcut_change makes the present key the previous one, so Restore swaps the two. With S
    // replaced by K, the first press gives S back and the next one K again.
    case CKD_ITEM_RESTORE: shortcut_change(previous_key_, previous_modifiers_); break;
    default: break;
    }
    items_enable_handle();
    return 1;
}

void ckd_command_key_dialog_class::childs_selection_changed(ve_view_class*, ve_view_class*, intptr_t) {
    items_enable_handle();
}

// ---- selecting ----

void ckd_command_key_dialog_class::command_change(int16_t command) {
    command_ = command;
    conflict_command_ = -1;
    int16_t menu = 0, item = 0;
    if (cm_command_menu_find_f(command, &menu, &item)) menu_item_set(menu, item);
    item_values_set_e();
}

void ckd_command_key_dialog_class::menu_item_change(int16_t menu, int16_t item) {
    conflict_command_ = -1;
    // With -1 the item has no command, and command_ stays -1 so that shortcut_change files the key
    // under menu and item instead.
    const int16_t command = cm_menu_command_find_f(menu, item);
    if (command == -1) {
        command_ = -1;
        menu_item_set(menu, item);
        item_values_set_e();
    } else {
        command_change(command);
    }
    items_enable_handle();
}

void ckd_command_key_dialog_class::menu_item_set(int16_t menu, int16_t item) {
    // Another item of the same menu keeps the popup and only moves its value.
    if (menu != menu_ || !popup_) {
        if (popup_) popup_->dispose();
        popup_ = pmv_popup_menu_view::popup_menu_view_create_from_template_f(this, CKD_ITEM_POPUP, menu, item, 0);
        if (popup_)
            popup_->active_set(active_get_f()); // made after the window's activation
        else
            em_error_reset(); // the dialog works on without its popup
        menu_ = menu;
    }
    item_ = item;
    if (popup_) {
        popup_->value_set(item);
        popup_->touch(nullptr);
    }
    // Only the taken pair is forgotten here; command_change and menu_item_change reset
    // conflict_command_ themselves.
    taken_menu_ = taken_item_ = 0;
    // Its present key is what Restore gives back until the first change.
    int16_t key = 0, modifiers = 0;
    if (!mn_item_command_key_get_f(menu, item, &key, &modifiers) || key == 0) key = modifiers = 0;
    key_ = previous_key_ = key;
    modifiers_ = previous_modifiers_ = key ? modifiers : 0;
}

// ---- keys ----

bool ckd_command_key_dialog_class::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    // Shift or Alt alone does not make a shortcut; such keys go on to the base.
    if (menu_ == 0 || item_ == 0 || !(modifiers & (HE_CMD_KEY | HE_CONTROL_KEY)))
        return dtd_data_dialog_class::key(character, key_code, modifiers, time);
    // The key code fills the low byte and the modifiers bits 8 to 15. When that gives no
    // character, the low byte of the typed one is used.
    int32_t typed = ut_key_char_get_f((key_code & 0xFF) | (modifiers & 0xFF00), 0);
    if (typed == 0) typed = character & 0xFF;
    // Upper case gives each letter one form in lookups and in the record: 'a' is 97, less 32 is
    // 65, 'A'.
    if (typed >= 'a' && typed <= 'z') typed -= 'a' - 'A';
    shortcut_change(typed, modifiers & KSC_MODIFIERS_MASK);
    return true;
}

void ckd_command_key_dialog_class::shortcut_change(int32_t key, int32_t modifiers) {
    if (menu_ == 0 || item_ == 0) return;
    DT_DATA_HNDL record = data_modified_get_f();
    // The record no longer gives the selection its old key: a removed or replaced shortcut
    // would otherwise come back at the next start.
    int16_t held_menu = 0, held_item = 0;
    // A lookup answering menu 0 carries a command number in held_item, otherwise a menu and item.
    // With command_ 12, the answer (0, 12) is the selection's own, while (3, 12) belongs to a menu
    // item and must not be cleared.
    const bool selection_held =
        ksc_key_shortcut_menu_item_get_f(record, key_, modifiers_, &held_menu, &held_item) &&
        (command_ == -1 ? held_menu == menu_ && held_item == item_ : held_menu == 0 && held_item == command_);
    if (key_ != 0 && selection_held) ksc_key_shortcut_clear_f(record, key_, modifiers_);
    // Saved before the overwrite, and after the clearing above, which still needs the old key.
    previous_key_ = key_;
    previous_modifiers_ = modifiers_;
    key_ = key;
    modifiers_ = modifiers;
    // Must run before the new key is recorded, or the lookup could no longer tell who held it.
    if (key != 0 && ksc_key_shortcut_menu_item_get_f(record, key, modifiers, &held_menu, &held_item)) {
        conflict_command_ = -1;
        taken_menu_ = taken_item_ = 0;
        if (held_menu != 0) {
            if (held_menu != menu_ || held_item != item_) {
                taken_menu_ = held_menu;
                taken_item_ = held_item;
                mn_item_command_key_set_f(held_menu, held_item, 0, 0);
            }
        } else if (held_item != 0 && held_item != command_) {
            // Another command holds the key: shown, and taken from its item so that no two
            // items answer one key.
            conflict_command_ = held_item;
            // A command without a menu item has no key to clear in the menus; it is only noted as
            // the conflict.
            int16_t menu = 0, item = 0;
            if (cm_command_menu_find_f(held_item, &menu, &item)) mn_item_command_key_set_f(menu, item, 0, 0);
        }
        items_enable_handle();
    }
    // Comes after the former holder's item was cleared. Key 0 takes the same path, so removal
    // reaches both the menu and the record.
    mn_item_command_key_set_f(menu_, item_, int16_t(key), int16_t(modifiers));
    if (command_ == -1)
        ksc_key_shortcut_for_menu_set_f(record, menu_, item_, key, modifiers);
    else
        ksc_key_shortcut_for_command_set_f(record, command_, key, modifiers);
    item_values_set_e();
    if (popup_) popup_->touch(nullptr);
}

// ---- the command manager's side ----

uint8_t ckd_command_function_enable_command(int16_t command, intptr_t, int32_t target, char phase) {
    if (phase == CM_PHASE_RUN) {
        // Answers 1 even when the target is no command key dialog; the pick is then dropped.
        if (ckd_command_key_dialog_class* dialog = dialog_of(target)) dialog->command_change(command);
    } else if (phase == CM_PHASE_ENABLE) {
        // Items that would be dimmed at the moment must be open to picking too, since here they
        // are selected and not run.
        mn_menus_enable_all();
    } else {
        return CM_PHASE_NOT_HANDLED;
    }
    return 1;
}

uint8_t ckd_menu_command_function(int16_t menu, int16_t item, char phase) {
    if (phase == CM_PHASE_ENABLE) {
        mn_menus_enable_all();
    } else if (phase == CM_PHASE_RUN) {
        // Menu handlers get no target window, so the dialog is looked up by kind and layer.
        if (ckd_command_key_dialog_class* dialog = front_dialog()) dialog->menu_item_change(menu, item);
    } else {
        return CM_PHASE_NOT_HANDLED;
    }
    mn_item_enable_set(menu, 0, true);
    return 1;
}

void ckd_command_table_initialize() {
    if (ckd_command_key_dialog_command_table.entries) return;
    // The count must not exceed CM_COMMAND_ENABLED_COUNT. With 300 commands, entries 0 to 299 are
    // filled and entry 300 ends the table.
    const int16_t count = cm_command_count_f();
    for (int16_t command = 0; command < count; ++command)
        ckd_command_function_table[size_t(command)] = {command, ckd_command_function_enable_command, command == 0, 0};
    ckd_command_function_table[size_t(count)] = {-1, nullptr, 0, 0};
    ckd_command_key_dialog_command_table.entries = ckd_command_function_table.data();
}

void ckd_menu_function_table_setup() {
    for (int16_t menu = 0; menu < CM_MENU_HANDLER_COUNT; ++menu) {
        ckd_saved_menu_command_function_table[menu] = cm_menu_command_function_table[menu];
        // Empty slots stay empty, so a menu without a handler does not gain one.
        if (cm_menu_command_function_table[menu]) cm_menu_command_function_table[menu] = ckd_menu_command_function;
    }
}

// Valid only after a setup; the saved table starts out null, and copying it earlier would wipe
// every handler.
void ckd_menu_function_table_restore() {
    for (int16_t menu = 0; menu < CM_MENU_HANDLER_COUNT; ++menu)
        cm_menu_command_function_table[menu] = ckd_saved_menu_command_function_table[menu];
}

uint8_t ckd_command_function_command_keys(int16_t, intptr_t parameter, int32_t, char phase) {
    // Returns only when the dialog has closed; OK and Cancel give the same answer.
    if (phase == CM_PHASE_RUN) ckd_command_key_dialog_class::do_f(parameter);
    return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN ? 1 : CM_PHASE_NOT_HANDLED;
}

void ckd_command_key_dialog_install() {
    if (!general_table_holds_f(CKD_COMMAND_KEYS))
        cm_command_register_f(CKD_COMMAND_KEYS, "", ckd_command_function_command_keys, nullptr, 0, 0);
}
