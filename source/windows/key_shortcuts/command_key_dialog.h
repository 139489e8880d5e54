// The command key dialog (Edit > Command Keys…, window kind 100, template 4250): while it is up,
// picking a menu item or command from the menus selects it here instead of running it, and
// the next key pressed with Ctrl (and Shift or Alt as wished) becomes its shortcut, shown at
// once in the menus and recorded in the preferences' key shortcuts ('KSCd'). OK keeps the
// changes; Cancel puts the record and the menus back as they were.
#pragma once

#include <cstdint>

#include "core/command_manager.h"
#include "view_framework/dialog.h"

class pmv_popup_menu_view;

constexpr int32_t CKD_TEMPLATE = 4250;
constexpr int16_t CKD_COMMAND_KEYS = 277; // Edit > Command Keys…
enum : int16_t {
    CKD_ITEM_POPUP = 4,      // the selected item's menu, the item chosen
    CKD_ITEM_SHORTCUT = 6,   // the current shortcut as the menus show it
    CKD_ITEM_TAKEN = 8,      // shown while the key was taken from another item or command ...
    CKD_ITEM_TAKEN_NAME = 9, // ... with the selected item's text
    CKD_ITEM_REMOVE = 10,
    CKD_ITEM_RESTORE = 11,
};

class ckd_command_key_dialog_class : public dtd_data_dialog_class {
public:
    // Opens the dialog modally over the stored shortcuts (made from the menus' present keys
    // when there are none), the per-menu handlers diverted meanwhile; true when OK ended it.
    // False without preferences or when the dialog cannot be made.
    static bool do_f(intptr_t parameter);
    // The dialog made over the record and shown, not run and without the menus diverted; null
    // after an error.
    static ckd_command_key_dialog_class* create_f(DT_DATA_HNDL record);

    // A key with Ctrl or Super while an item is selected becomes its shortcut (letters in upper
    // case); other keys go to the dialog as usual.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // After the base's OK and Cancel: 4 selects the popup's item, 10 removes the shortcut, 11
    // gives back the one before the last change.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // 4 stays empty until an item is selected; the template's others.
    bool item_create_f(int16_t n) override;
    // Item 9 the selected item's text, item 6 its shortcut, then items_enable_handle. False.
    bool item_values_set_e() override;
    // The record is edited in place: nothing to store.
    bool item_values_store_f() override { return true; }
    void dispose() override;

    // The command is selected (its menu item too, when it has one); the conflict is forgotten.
    void command_change(int16_t command);
    // The menu item is selected, as its command when it has one.
    void menu_item_change(int16_t menu, int16_t item);
    // Shows the item in the popup (made again for another menu) and takes its present key.
    void menu_item_set(int16_t menu, int16_t item);
    // Gives the selected item the key (0 removes it) with the modifiers, in the menus and, where
    // a table serves the modifiers, in the record; a key another item or command held is taken
    // from it and shown with items 8 and 9.
    void shortcut_change(int32_t key, int32_t modifiers);
    // Items 8 and 9 shown while a key was taken; 11 always.
    void items_enable_handle();

    int16_t menu_get_f() const { return menu_; }
    int16_t item_get_f() const { return item_; }
    int16_t command_get_f() const { return command_; }
    int16_t conflict_command_get_f() const { return conflict_command_; }
    int32_t key_get_f() const { return key_; }
    int32_t modifiers_get_f() const { return modifiers_; }

private:
    int16_t menu_ = 0;
    int16_t item_ = 0;
    int16_t command_ = -1;
    int16_t taken_menu_ = 0;
    int16_t taken_item_ = 0;
    int16_t conflict_command_ = -1;
    int32_t key_ = 0;
    int32_t modifiers_ = 0;
    int32_t previous_key_ = 0;
    int32_t previous_modifiers_ = 0;
    pmv_popup_menu_view* popup_ = nullptr;
};

// While the dialog is in front, every command: phase 1 selects it in the dialog of the target
// window, phase 0 enables every menu; 255 for other phases, else 1.
uint8_t ckd_command_function_enable_command(int16_t command, intptr_t parameter, int32_t target, char phase);
// Stands in for every per-menu handler while the dialog is up: phase 0 enables every menu,
// phase 1 selects the item in the dialog; then the menu is enabled and 1 answered (255 above 1).
uint8_t ckd_menu_command_function(int16_t menu, int16_t item, char phase);
// Builds the dialog's command table (every command below cm_command_count_f(), window kind 100, layer 1) once.
void ckd_command_table_initialize();
// Saves the 96 per-menu handlers and puts ckd_menu_command_function in place of each set one;
// restore puts the saved ones back.
void ckd_menu_function_table_setup();
void ckd_menu_function_table_restore();
// Command 277: phase 1 runs the dialog; 1 for phases 0 and 1, 255 otherwise.
uint8_t ckd_command_function_command_keys(int16_t command, intptr_t parameter, int32_t target, char phase);
// Registers command 277 in the general table (once); may be called again. The dialog's own
// table enters the directory only while the dialog is up.
void ckd_command_key_dialog_install();
