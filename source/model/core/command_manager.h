// The command manager: numbered commands, the tables that name their handlers per kind of
// target, the enabled state and menu items of every command, and dispatch to the handler
// with its target resolved. Enabling is deferred: whoever changes what it depends on calls
// cm_commands_enable_handle(), and the event loop (or a phase-1 dispatch) does the work.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/hook_table.h"
#include "core/types.h"
#include "core/ui_types.h"

struct FM_FILE_IDENTIFIER_TYPE;
class vic_view_item_class;

// The capacity of the tables kept per command, and the count of commands, are in core/command_count.h.
constexpr int16_t CM_MENU_HANDLER_COUNT = 96;  // menu ids 0..95
constexpr int16_t CM_COMMAND_NAME_BASE = 5400; // a command's name is string 5400 + command
constexpr int16_t CM_GENERAL_TABLE_FREE_SLOTS = 52;

// The general table's built-in commands, whose handlers other modules install.
enum : int16_t {
    CM_COMMAND_HIDE_PALETTES = 67,
    CM_COMMAND_SHOW_ALL = 108,
    CM_COMMAND_PREFERENCES = 111,
    CM_COMMAND_DATA_BROWSER = 213,
    CM_COMMAND_CONVERT = 273,
    CM_COMMAND_IMPORT_FILTERS = 274,
    CM_COMMAND_PLUG_INS = 276,
    CM_COMMAND_ICON_RESOURCES_BUILD = 281,
};

// Phases of a handler call: run, ask whether enabled; any other phase is answered 255.
constexpr char CM_PHASE_ENABLE = 0;
constexpr char CM_PHASE_RUN = 1;
constexpr uint8_t CM_PHASE_NOT_HANDLED = 255;

// Target kinds of a command table.
enum : uint8_t { CM_TARGET_NONE = 0, CM_TARGET_WINDOW = 1, CM_TARGET_DOCUMENT = 2 };

// A command handler: (command, parameter, target window or document id or 0, phase).
// The parameter is pointer-sized so that callers can pass a block's address.
using cm_command_function_type = uint8_t (*)(int16_t command, intptr_t parameter, int32_t target, char phase);
// A menu handler: (menu id, item from 1 or 0 for the enabling call, phase).
using cm_menu_command_function_type = uint8_t (*)(int16_t menu, int16_t item, char phase);

// The handler tables live only in memory and hold pointers: they keep the machine's alignment.
struct CM_COMMAND_ENTRY_TYPE {
    int16_t command;                  // -1 ends the table
    cm_command_function_type handler; // null: the command is disabled here
    boolean has_enable_query;         // the enabling pass asks the handler with phase 0
    uint8_t flag;                     // kept for the tables' owners; not read here
};

struct CM_COMMAND_TABLE_TYPE {
    int16_t tag;                 // the table's group; not read here
    boolean active;              // enabled by the last enabling pass
    uint8_t target_kind;         // CM_TARGET_*
    int16_t document_kind;       // target kind 2: kind of the front document, -1 any
    int16_t window_kind;         // target kind 1: kind of the front window, -1 any
    int16_t layer;               // window layer searched, -1 any
    boolean needs_active_window; // the target's window must be the active window
    boolean needs_selection;     // target kind 1: the window must have a selection
    uint8_t reserved[4];
    CM_COMMAND_ENTRY_TYPE* entries;
};

#pragma pack(push, 2)
struct CM_COMMAND_MENU_TYPE {
    int16_t command; // -1 ends the table
    int16_t menu;
    int16_t item; // from 1
    int16_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(CM_COMMAND_MENU_TYPE) == 8);
static_assert(offsetof(CM_COMMAND_MENU_TYPE, item) == 4);

// Places of the command tables in the directory, in search order. Each subsystem installs
// its own table in its place at start (ct_command_table_directory_install); the general
// table is this module's and is in place from the beginning.
enum : int16_t {
    CT_DN_DANCE_COMMAND_STOP_ANIMATION_TABLE = 0,
    CT_PI_PICS_WINDOW_COMMAND_TABLE,
    CT_QMW_QUICKTIME_MOVIE_WINDOW_COMMAND_TABLE,
    CT_FC_FILE_COMMAND_ALWAYS_ACTIVE_COMMAND_TABLE,
    CT_COMMAND_TABLE,
    CT_ACC_ANIMATION_CAMERA_COMMAND_TABLE,
    CT_ACC_ANIMATION_CAMERA_SELECTION_COMMAND_TABLE,
    CT_ACC_ANIMATION_CAMERA_COMMAND_CONTROL_TABLE,
    CT_FC_FILE_COMMAND_COMMAND_TABLE,
    CT_SG_STAGE_COMMAND_TABLE,
    CT_SG_STAGE_SELECTION_COMMAND_TABLE,
    CT_TL_TIME_LINE_SELECTION_COMMAND_TABLE,
    CT_TL_TIME_LINE_COMMAND_TABLE,
    CT_BC_BODY_COMMAND_TABLE,
    CT_BC_BODY_SELECTION_COMMAND_TABLE,
    CT_DN_DANCE_COMMAND_TABLE,
    CT_SN_STANCE_COMMAND_TABLE,
    CT_SE_STANCE_EDIT_COMMAND_TABLE,
    CT_SE_STANCE_EDIT_SELECTION_COMMAND_TABLE,
    CT_SG_STAGE_COMMAND_CONTROL_TABLE,
    CT_PP_PRINT_PREVIEW_COMMAND_TABLE,
    CT_WC_WINDOW_COMMANDS_TABLE_LAYER_BACK,
    CT_WC_WINDOW_COMMANDS_TABLE,
    CT_CKD_COMMAND_KEY_DIALOG_TABLE, // holds every command while the command key dialog is in front
    CT_COMMAND_TABLE_COUNT           // 24
};

// The directory: one place per table above (null until installed) and a null end.
extern CM_COMMAND_TABLE_TYPE* ct_command_table_directory[CT_COMMAND_TABLE_COUNT + 1];
// The general table (target none): its built-in entries, 52 free slots and the end entry.
extern CM_COMMAND_TABLE_TYPE ct_command_table;
// The command-to-menu table in force: the menus build it from the commands their items name
// as they load; until then it holds the end entry alone.
extern const CM_COMMAND_MENU_TYPE* current_command_menu_table_ptr;
// The enabled state of every command, set by the enabling passes (CM_COMMAND_ENABLED_COUNT entries).
extern boolean cm_command_enabled_table[];
// The menu handlers by menu id; null when a menu has none.
extern cm_menu_command_function_type cm_menu_command_function_table[CM_MENU_HANDLER_COUNT];
// Set when enabling must be redone at the next opportunity; initially true.
extern boolean cm_commands_enable_handle_flag;

// Puts `table` in directory place `order` (0..23, not the general table's place 4); null
// empties the place. False, nothing changed, for any other place.
bool ct_command_table_directory_install(int16_t order, CM_COMMAND_TABLE_TYPE* table);
// Gives every built-in entry of the general table holding `command` the handler (the
// owners of those handlers call this at start); false when the general table has no such
// built-in entry.
bool ct_command_table_handler_set_f(int16_t command, cm_command_function_type handler);

// Start-up: clears the 96 menu handlers.
void cm_command_mgr_initialize();

// The handler that does nothing: 1 for phases 0 and 1, 255 for any other phase.
uint8_t cm_command_function_null(int16_t command, intptr_t parameter, int32_t target, char phase);

// Dispatches a command: orders the window layers, does pending enabling first when the
// phase is not 0, finds the first active table holding the command and resolves a target
// of -1 by that table. 0 when no active table holds it, its handler is null or no target
// exists; otherwise the handler's answer. With a target of -1, a table whose handler answers
// 0 passes the command on to the next active table holding it. Before a handler runs in phase
// 1, the windows store what is being typed in them, unless the command is Undo (12).
uint8_t cm_command_do_f(int16_t command, intptr_t parameter, int32_t target, char phase);
// cm_command_do_f(command, 0, -1, 1).
uint8_t cm_command_execute(int16_t command);
// Runs the command a view item stands for; nothing when it stands for none (-1).
void cm_command_view_item_execute(vic_view_item_class* item);
// Whether any table of the directory, active or not, holds the command with a handler: a
// command none holds has nothing to run it.
bool cm_command_handled_f(int16_t command);
// cm_command_handled_f of every command 0..CM_COMMAND_ENABLED_COUNT - 1 at once, into handled.
void cm_commands_handled_get(bool handled[]);
// The entry of the first active table (directory order) holding the command, its table in
// *table; null (and *table null) when none. `table` may be null.
CM_COMMAND_ENTRY_TYPE* cm_command_function_find_f(int16_t command, CM_COMMAND_TABLE_TYPE** table);
// Runs a menu selection: the item's command when it maps to one that runs, else the menu's
// handler (menu ids 0..95) with phase 1, after the windows stored what is being typed in them.
// Returns the answer that was taken, 0 when none.
// The third argument is not read.
uint8_t cm_menu_item_execute(int16_t menu, int16_t item, int32_t ignored);

// Asks for enabling to be redone between events (a flag only).
void cm_commands_enable_handle();
// The same, called on every selection change.
void cm_command_selection_change_handle();
// Redoes enabling when asked: menus, menu handlers, both enabling passes, the menus' own
// upkeep, the windows' controls. Leaves the error stack as deep as it found it.
void cm_commands_enable_handle_do();
// One enabling pass over every table (phase 0 switches off the commands of disabled tables,
// phase 1 sets those of enabled tables); stores each table's state.
void cm_commands_enable_set(char phase);

// Stores the command's enabled state (commands outside 0 .. CM_COMMAND_ENABLED_COUNT - 1 are
// ignored) and enables or disables its menu item.
void cm_command_enable_set(int16_t command, bool enabled);
// The command's enabled state; false outside 0 .. CM_COMMAND_ENABLED_COUNT - 1.
bool cm_command_enable_get_f(int16_t command);
// Sets or clears the check mark of the command's menu item; nothing when it has none.
void cm_command_check_set(int16_t command, bool checked);
// Sets the text of the command's menu item; nothing when it has none.
void cm_command_string_set(int16_t command, const char* text);
// Copies the text of the command's menu item into out (room for `length` bytes, 256 when
// length is not above 0); empty when it has none. Returns out.
char* cm_command_string_get_f(int16_t command, char* out, int16_t length);
// Attaches menu `submenu` (0 = none) to the command's menu item; nothing when it has none.
void cm_command_submenu_set(int16_t command, int16_t submenu);

// The menu and item (from 1) carrying the command in the table in force; false (outputs
// untouched) when none does.
bool cm_command_menu_find_f(int16_t command, int16_t* menu, int16_t* item);
// The command of a menu item in the table in force; -1 when none.
int16_t cm_menu_command_find_f(int16_t menu, int16_t item);
// cm_menu_command_find_f of the menu's items 1..count at once, into commands[0..count).
void cm_menu_commands_get(int16_t menu, int16_t* commands, int32_t count);
// Puts a command-to-menu table in force (kept by the caller); null puts the empty one back.
void cm_command_menu_table_set(const CM_COMMAND_MENU_TYPE* table);
// Installs the handler of menu ids 0..95 (null removes it); other ids are ignored.
void cm_menu_command_function_set(int16_t menu, cm_menu_command_function_type function);

// Adds a command to the first free slot of the general table; returns the command, or 0 when
// the table is full or the command lies outside 0 .. CM_COMMAND_ENABLED_COUNT - 1. Name and
// file are not used.
int16_t cm_command_register_f(int16_t command, const char* name, cm_command_function_type handler,
                              const FM_FILE_IDENTIFIER_TYPE* file, boolean has_enable_query, uint8_t flag);

// Copies the command's name (string 5400 + command) into out (256 bytes of room); empty
// when it has none. Returns out.
char* cm_command_name_get_f(int16_t command, char* out);
// The first command below cm_command_count_f() whose name equals text ignoring case; -1 when none.
int16_t cm_command_name_id_get_f(const char* text);

// The command keys for a typed character no view took: Escape stops playback (command 21),
// '~' runs command 57, '`' starts playback (command 20); true when the key was one of
// them. The last three arguments are not read.
bool ckd_command_key_dispatch_f(char character, int32_t key_code, int32_t modifiers, int32_t time);

// The document lookups the command tables need until the document layer installs its own: the
// front document of a kind (-1 any) among the windows of a layer, and the document of a window
// when it is of the kind; -1 when none.
struct CM_DOCUMENT_HOOKS {
    int32_t (*top_document_find_layer_f)(int16_t kind, int16_t layer);
    int32_t (*window_document_find_f)(int32_t window, int16_t kind);
};
// Its default finds no document.
extern hk_hook_table<CM_DOCUMENT_HOOKS> cm_document_hooks;
