// The document manager: the table of open documents (80 slots; a document's id is its slot),
// each a typed-data record tree with its kind, file, change flags, command stamps, undo state
// and reference count. What differs between kinds is reached through per-kind function
// tables; the files start with a 10-byte big-endian header (0, kind, 0, last command stamp)
// followed by the record file image of the root. A save writes a temporary file of its own
// beside the target (beside what a symbolic link points at; its header reads kind -2 until the
// save is complete), syncs it, renames it over the target and syncs the folder, so a failed
// save leaves the previous file as it was and two saves at once never mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/hook_table.h"
#include "core/types.h"
#include "core/ui_types.h"
#include "documents/function_table.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "file/file_paths.h"

constexpr int16_t DC_DOCUMENT_COUNT = 80;
constexpr int32_t DC_NO_DOCUMENT = -1;
constexpr int32_t DC_FIND_FROM_START = -3; // `after` of dc_document_find_f
constexpr int32_t DC_HEADER_SIZE = 10;

// Document kinds.
constexpr int16_t DC_KIND_DANCE = 0;
constexpr int16_t DC_KIND_STANCE_PALETTE = 1;
constexpr int16_t DC_KIND_PALETTE_MENU = 2;
constexpr int16_t DC_KIND_RESUME_FILE = 3;
constexpr int16_t DC_KIND_PREFERENCES = 4;
constexpr int16_t DC_KIND_RESERVED = 5;
constexpr int16_t DC_KIND_SKELETON = 6;
constexpr int16_t DC_KIND_GENERIC = 7;
constexpr int16_t DC_KIND_JOB = 8;
constexpr int16_t DC_KIND_COUNT = 9;
constexpr int16_t DC_KIND_ANY = -1;
constexpr int16_t DC_KIND_NONE = -2; // no document; also the header kind of an unfinished save

// Operations of a kind's function table, and the type each is stored with.
constexpr int16_t DC_OPERATION_CREATE = 0;
constexpr int16_t DC_OPERATION_OPEN = 1;
constexpr int16_t DC_OPERATION_SAVE = 2;
constexpr int16_t DC_OPERATION_DISPOSE = 3;
constexpr int16_t DC_OPERATION_WINDOW_TITLE = 4;
constexpr int16_t DC_OPERATION_SIZE = 5;
constexpr int16_t DC_OPERATION_WINDOWS_OPEN = 6;
// After a save has put the new file in place: the document and its file.
constexpr int16_t DC_OPERATION_SAVED = 7;
using dc_create_function_type = void (*)(int32_t document);
using dc_open_function_type = bool (*)(int32_t document, int32_t file_reference);
// A save writes at the file's position; the file kind it leaves in the document is the written file's.
using dc_save_function_type = bool (*)(int32_t document, int32_t file_reference);
using dc_dispose_function_type = void (*)(int32_t document);
using dc_window_title_function_type = void (*)(int32_t document, int32_t window, int16_t window_kind,
                                               const char* base_title, char* out);
using dc_size_function_type = int32_t (*)(int32_t document);
using dc_windows_open_function_type = bool (*)(int32_t document);
using dc_saved_function_type = void (*)(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file);

// Errors of manager 9.
constexpr int32_t DC_ERROR_TOO_MANY_DOCUMENTS = 1;
constexpr int32_t DC_ERROR_MAKE_OR_READ = 4;
constexpr int32_t DC_ERROR_UNFINISHED_SAVE = 5;
constexpr int32_t DC_ERROR_NOT_A_DOCUMENT = 6;

// Undo states.
constexpr int16_t DC_UNDO_CAN_UNDO = 0;
constexpr int16_t DC_UNDO_CAN_REDO = 1;
constexpr int16_t DC_UNDO_NOTHING = 2;

// Commands that name the Undo item, and the window message asking windows to store the data
// they are editing into their document.
constexpr int16_t DC_COMMAND_UNDO = 12;
constexpr int16_t DC_COMMAND_REDO = 72;
constexpr int16_t DC_COMMAND_CANT_UNDO = 73;
constexpr int16_t DC_WINDOW_MESSAGE_SAVE_DATA = 17;

// Texts: list 710 (item 0 the untitled name, item 1 the save prompt), the read-only title and
// the read-only alert.
constexpr int16_t DC_STRING_LIST = 710;
constexpr int32_t DC_STRING_READ_ONLY_TITLE = 15099;
constexpr int32_t DC_STRING_READ_ONLY_ALERT = 15101;
// Texts naming a file: it ends before its data; it holds more after its document; it is gone
// from where the document was; a damaged settings file was put aside under another name.
constexpr int32_t DC_STRING_INCOMPLETE = 15171;
constexpr int32_t DC_STRING_EXTRA_DATA = 15172;
constexpr int32_t DC_STRING_FILE_GONE = 15173;
constexpr int32_t DC_STRING_SET_ASIDE = 15174;

#pragma pack(push, 2)
struct DC_DOCUMENT_BLOCK_TYPE {
    int16_t kind;
    int32_t id;                              // = the slot
    boolean changed;                         // changes not yet saved
    boolean file_open;                       // the document lives in a file held open
    FM_FILE_IDENTIFIER_TYPE file_identifier; // its file; the name is the default name without one
    int32_t file_reference;                  // -1 when none
    int32_t command_stamp;                   // stamp of the last command; the next is + 1
    int16_t command;                         // the last command (names the Undo item)
    int16_t undo_state;                      // DC_UNDO_*
    DT_DATA_HNDL data_hndl;                  // the root record
    boolean changed_view;                    // only the view state changed since the last save
    boolean remember_resume_file;            // recorded in the resume file when closed at quit
    DT_DATA_HNDL undo_data_hndl;             // the kind's own undo record; never disposed here
    int32_t reference_count;                 // users; freed when the last one disposes it
    boolean read_only;                       // the file was opened for reading only
};
#pragma pack(pop)
static_assert(sizeof(DC_DOCUMENT_BLOCK_TYPE) == 300);
static_assert(offsetof(DC_DOCUMENT_BLOCK_TYPE, id) == 2);
static_assert(offsetof(DC_DOCUMENT_BLOCK_TYPE, file_identifier) == 8);
static_assert(offsetof(DC_DOCUMENT_BLOCK_TYPE, file_reference) == 272);
static_assert(offsetof(DC_DOCUMENT_BLOCK_TYPE, command_stamp) == 276);
static_assert(offsetof(DC_DOCUMENT_BLOCK_TYPE, data_hndl) == 284);
static_assert(offsetof(DC_DOCUMENT_BLOCK_TYPE, undo_data_hndl) == 290);
static_assert(offsetof(DC_DOCUMENT_BLOCK_TYPE, read_only) == 298);

using DC_DOCUMENT_HNDL = zv_handle<DC_DOCUMENT_BLOCK_TYPE>;

struct DC_DOCUMENT_DIRECTORY_ENTRY_TYPE {
    int16_t id; // written when the slot is taken, kept when it is freed
    DC_DOCUMENT_HNDL document;
    // The number an untitled document is named by, given when its name is first asked: the
    // lowest from 1 that no other open document holds (0 none yet). Numbered apart from the
    // slots, so documents the user never sees (preferences, resume file) take no number.
    int16_t untitled_number;
    // What Undo and Redo compare with to tell whether they bring the document back to its
    // file: the stamp and the undone state it was last saved (or read) at; the first step
    // made from that state, whose undoing returns to it (0 none); whether a change no undo
    // reaches was made since; and the step whose changes are still to be marked (0 none).
    int32_t saved_stamp;
    boolean saved_undone;
    int32_t clean_step;
    boolean changed_beyond_undo;
    int32_t step_to_mark;
};

extern DC_DOCUMENT_DIRECTORY_ENTRY_TYPE dc_document_directory[DC_DOCUMENT_COUNT];
// The function tables by document kind (kinds 0..4, 6, 7, 8, then the end). Kind 7's table is
// this module's; the owners of the other kinds install theirs at start.
extern FN_DIRECTORY_RECORD_TYPE dc_function_directory[DC_KIND_COUNT];
// The file kind of each document kind.
extern const int16_t dc_document_file_kind_array[DC_KIND_COUNT];
// The resume document being built while quitting; -1 at other times.
extern int32_t dc_resume_file_document_id;

// The services of higher layers that the manager calls. Windows are found through the
// window registry's queries (core/window_registry_hooks.h); the rest is installed here by
// their owners at start. Until then the defaults act as a program without windows and
// menus: no window, nothing added, no file chosen.
struct DC_DOCUMENT_HOOKS {
    // Sends a message to every window of the document (-1 any) and window kind (-1 any).
    void (*window_broadcast)(int32_t document, int16_t window_kind, uint8_t front_to_back, int16_t message,
                             intptr_t parameter);
    int32_t (*window_document_id_get_f)(int32_t window); // -1 for none
    int16_t (*window_kind_get_f)(int32_t window);        // -1 for no window
    void (*window_title_set)(int32_t window, const char* title);
    void (*window_dispose)(int32_t window);
    // Brings the document's windows to the front (Window menu).
    void (*document_select)(int32_t document);
    // Offers the document to an open palette menu that collects its kind; whether it was added.
    bool (*palette_menu_auto_add_f)(int32_t document);
    // Records a document in the resume document being built; returns the error state.
    bool (*resume_file_document_add_f)(int32_t resume, int32_t document);
    // Saves the resume document to the resume file's place and shows what went wrong.
    void (*resume_file_save)(int32_t resume);
    // The save dialog: the chosen file into out; false when the user cancelled.
    bool (*save_file_name_get_f)(FM_FILE_IDENTIFIER_TYPE* out, const char* prompt, const char* proposed,
                                 int32_t format);
    // Makes the chosen windows of the document and arranges them (the file commands').
    void (*windows_create)(int32_t document, bool stage, bool timeline, bool figure_editor, bool stance_edit);
    // Before a dance is opened: closes the open dances as the preferences say; false when the
    // user cancelled. The command is not read.
    bool (*open_dances_close_f)(int16_t command);
    // Before the save dialog of a document that has no file yet: points the dialog at the folder
    // that keeps its kind (a stance palette's: the Palettes folder).
    void (*save_place_propose)(int32_t document);
};
extern hk_hook_table<DC_DOCUMENT_HOOKS> dc_document_hooks;

// Start-up step: clears every slot's handle and gives the command manager its lookup of the
// front document.
void dc_initialize();
// Installs the function table of a document kind (null removes it); false for a kind the
// directory has no place for (5, or outside 0..8). The table must stay alive.
bool dc_function_table_install(int16_t kind, const FN_TABLE_RECORD_TYPE* table);

// ---- Lookup and accessors (an id naming no open document gives the value in brackets) ----
// The document's block; null when none.
DC_DOCUMENT_HNDL dc_document_hndl_get_f(int32_t id);
// The next open document of `kind` (-1 any) in slot order after the slot whose id is `after`
// (-3: from slot 0); -1 when none, or when no slot has the id `after`.
int32_t dc_document_find_f(int32_t after, int16_t kind);
int16_t dc_document_kind_get_f(int32_t id);           // (-2)
DT_DATA_HNDL dc_document_data_hndl_get_f(int32_t id); // (null)
void dc_document_data_hndl_set(int32_t id, DT_DATA_HNDL root);
int32_t dc_document_command_stamp_last_get_f(int32_t id); // (0)
int32_t dc_document_command_stamp_next_get_f(int32_t id); // last + 1 (0)
int16_t dc_document_command_get_f(int32_t id);            // (0)
bool dc_document_changed_get_f(int32_t id);               // (false)
bool dc_document_changed_view_get_f(int32_t id);          // (false)
int16_t dc_document_undo_state_get_f(int32_t id);         // (2)
// Sets the undo state. Undo and Redo (0 and 1 in turn) mark the document changed when they
// take it away from its last saved state and unchanged when they bring it back there.
void dc_document_undo_state_set(int32_t id, int16_t state);
DT_DATA_HNDL dc_document_undo_data_get_f(int32_t id); // (null)
void dc_document_undo_data_set(int32_t id, DT_DATA_HNDL record);
bool dc_document_remember_resume_file_get_f(int32_t id); // (false)
void dc_document_remember_resume_file_set(int32_t id, bool remember);
// One more reference; the id (-1 for none).
int32_t dc_document_reference_add_f(int32_t id);
// One reference less (the document stays even at 0; see dc_document_dispose_f); the count left (-1).
int32_t dc_document_reference_remove_f(int32_t id);
int32_t dc_document_reference_count_get_f(int32_t id); // (0)
// The file kind of the document's kind (-1); the same by kind (-1 outside 0..8).
int16_t dc_document_file_kind_get_f(int32_t id);
int16_t dc_document_kind_file_kind_get_f(int16_t kind);
// The format code of the document's file kind (0).
int32_t dc_document_file_format_get_f(int32_t id);
// The display name of the document's file kind into buffer (256 bytes); empty when none.
void dc_document_kind_name_get(int32_t id, char* buffer);
// Stores the file kind in the document's identifier and gives its file, when it has one, the
// kind's type and creator; returns the error state.
bool dc_document_file_kind_set_e(int32_t id, int16_t file_kind);
// Copies the document's file identifier; true when it has a file. Without one: a null
// identifier carrying the document's name and file kind, and false.
bool dc_document_file_identifier_get_f(int32_t id, FM_FILE_IDENTIFIER_TYPE* identifier);
// Stores the document's file into the stored file path record; false when it has no file.
bool dc_document_file_path_set_f(int32_t id, FP_FILE_PATH_TYPE path);
// The open document whose file is `identifier`; -1 when none.
int32_t dc_document_find_by_file_idenitier_f(const FM_FILE_IDENTIFIER_TYPE* identifier);
// The same comparing dc_document_file_identifier_get_f's identifiers, so an untitled document
// is found by its null identifier and name.
int32_t dc_document_find_any_by_file_identifier_f(const FM_FILE_IDENTIFIER_TYPE* identifier);
// The document of the front-most window of `layer` (-1 any) whose document is of `kind`
// (-1 any); -1 when none.
int32_t dc_top_document_find_layer_f(int16_t kind, int16_t layer);
// The same over the windows of every layer.
int32_t dc_top_document_find_f(int16_t kind);
// The window's document when it is of the kind (-1 any); -1 when none.
int32_t dc_window_document_find_f(int32_t window, int16_t kind);

// ---- Creating, opening, saving and closing ----
// Takes the first free slot with a fresh block; the id, or -1 (error 1: all 80 taken; error 4:
// no memory).
int32_t dc_document_allocate_f(int16_t kind);
// Allocates and runs the kind's create operation; *id is the new id, -1 on failure (nothing
// left behind). Returns the error state.
bool dc_document_create_e(int16_t kind, int32_t* id);
// Reads a document from a file (permission 0 read-write, 1 read-only); its id, or -1 with the
// error reported: 5 unfinished save, 6 not a document, 4 making or reading failed (also for a
// kind whose function table is not installed).
int32_t dc_document_read_f(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission);
// Opens a document with its windows; an already open one is brought forward and its id
// returned. A stationery pad becomes an untitled copy. -1 on failure.
int32_t dc_document_open(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission);
// Opens the document's windows through its kind's operation (a dance: its saved windows, else a
// stage or timeline); whether an error is on the stack after it (false for a kind without one).
bool dc_document_windows_open_e(int32_t id);
// Opens a document as an untitled copy without windows (an open one gains a reference); -1 on failure.
int32_t dc_document_open_without_windows_f(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission);
// Opens the document a stored file path names, with or without its windows, read-write or
// else read-only. Where the file is not found: searched beside the files of further_paths
// (null for none), then, when either search flag is set, located. *id gets the document or
// -1. Returns the find result (1 found). The second argument is not read.
int16_t dc_document_file_path_open_f(FP_FILE_PATH_TYPE path, int16_t ignored, bool with_windows, bool search,
                                     bool locate, int32_t* id, DT_DATA_HNDL further_paths);
// Reads the document's tree from its open file and makes it the document's data; returns the
// error state.
bool dc_document_data_read_e(int32_t id);
// A new document of the same kind holding a copy of the tree, its stamp and undo state 0; -1 on failure.
int32_t dc_document_duplicate_f(int32_t id);
// Saves in place when the document has a writable file, else through save-as (a read-only
// document's user is told first); returns the error state.
bool dc_document_save_e(int32_t id);
// Asks for a file and saves there; a cancel is no error. Returns the error state.
bool dc_document_save_as_e(int32_t id);
// Saves into `identifier`, which becomes the document's file; on failure the document keeps
// its previous file. Returns the error state.
bool dc_document_save_as_file_e(int32_t id, const FM_FILE_IDENTIFIER_TYPE* identifier);
// As dc_document_save_as_file_e, but saves in place when the document already lives there.
bool dc_document_save_to_file_e(int32_t id, const FM_FILE_IDENTIFIER_TYPE* identifier);
// Saves the document into its own file; refused for a read-only document (-61) or one without
// a file (-51). Returns the error state.
bool dc_document_save_existing_e(int32_t id);
// With query_only: true when some document is changed. Otherwise saves every changed document,
// showing and clearing each failure; false.
bool dc_document_save_all_f(bool query_only);
// Writes the document as it is now into a new file `identifier` names, through a temporary file
// beside it renamed into its place, never over an item of that name (-48 reported); the document
// keeps its own file and stays changed. Returns the error state.
bool dc_document_copy_write_e(int32_t id, const FM_FILE_IDENTIFIER_TYPE* identifier);
// The kind's size operation: bytes the file will need (0 without one or for no document).
int32_t dc_document_size_get_f(int32_t id);
// Asks the user about unsaved changes until they are saved or dropped; false when cancelled.
// With nobody to answer (di_nobody_to_answer_f) the answer is tried once, and a document it
// leaves unsaved is named in the log ("Not saved: name"), its error shown and cleared. While
// the system ends the program (di_system_ending_f) nobody is asked and the file is not written:
// the changes go into a recovery copy (rcv_recovery_copy_save_f).
bool dc_document_save_changes_f(int32_t id, bool can_cancel);
// Asks about changes, then disposes the document with its windows; false when cancelled.
bool dc_document_close_f(int32_t id, bool can_cancel);
// Closes every document of `kind` (-1 any) that has a window; false at the first cancel.
bool dc_document_close_all_f(int16_t kind, bool can_cancel);
// Closes every document of `kind` (-1 any) but the front-most; false at the first cancel.
bool dc_document_close_all_except_top_f(int16_t kind, bool can_cancel);
// Drops a reference (closing the windows first when asked); at the last one frees the
// document and its file. Returns the references left (0 when freed or for no document).
int32_t dc_document_dispose_f(int32_t id, bool close_windows);
void dc_document_dispose(int32_t id);
// Quitting: asks about every document (recording them in a resume document), saves the resume
// file, then disposes every window and document; false when the user cancelled.
bool dc_cleanup_f(bool interactive);
// The same up to saving the resume file; leaves the documents open.
bool dc_state_save_f(bool interactive);

// ---- Change, undo and naming ----
// Each sets or clears its flag and asks for command enabling when the flag changed. Clearing
// makes the document's present state the one Undo and Redo compare with, as a save does.
void dc_document_changed_set(int32_t id);
void dc_document_changed_clear(int32_t id);
bool dc_document_changed_view_set(int32_t id); // returns the previous state
void dc_document_changed_view_clear(int32_t id);
// The last command's stamp, undo state 0, Undo enabled.
void dc_document_undo_set(int32_t id, int32_t stamp);
// Undo state 2, Undo disabled.
void dc_document_undo_clear(int32_t id);
// Records the last command and renames the Undo item.
void dc_document_command_set(int32_t id, int16_t command);
// Sets the Undo item's text from the undo state and the last command.
void dc_document_undo_command_name_set(int32_t id);
// The file name as text for the user, or "<list 710 item 0>-<id>" without a file, into buffer
// (256 bytes); empty for no document.
void dc_document_name_get(int32_t id, char* buffer);
// For a document without a file: stores the file name (the host's bytes) save-as will suggest,
// with replace_extension the name's extension replaced by its format's default one; a name too
// long is shortened before its extension.
void dc_document_default_name_set(int32_t id, const char* name, bool replace_extension);
// Retitles every window of the document; false for no document.
bool dc_document_window_titles_update_f(int32_t id);
// Offers the document to the open palette menus that collect its kind, as opening it does;
// whether one took it.
bool dc_document_palette_menus_offer_f(int32_t id);
// Follows the document's open file to where it is now when it was renamed or moved while open
// (by its device and inode), retitling its windows; false when it was deleted and nothing holds
// its name any more (a file of that name put there by another program is saved over).
bool dc_document_file_follow_f(int32_t id);
// For a settings file the program could not read: when it is there and opens for reading (its
// contents are at fault, not its place or the user's rights), renames it beside itself to a name
// that says so ("<name> (damaged).<ext>", then with " 2", " 3" ... after it), never deleting
// it, and tells the user with string `text` (the name, then the new name; 0 tells nothing). True
// when it was set aside; leaves the error stack as it found it.
bool dc_document_file_set_aside_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t text);
// The file name `name` (the host's bytes) with its base marked as string `pattern` says
// (`fallback` without it: "%s (damaged)"), " n" after the mark when n > 1 and the extension
// kept; too long, the base is shortened by whole characters, never the mark, number or extension.
std::string dc_file_name_marked_f(const char* name, int32_t pattern, const char* fallback, int32_t n);
constexpr int32_t DC_STRING_SET_ASIDE_NAME = 15175; // "%s (damaged)": the base of the new name

// The document kind a file holds, or -2 (not a document, an unfinished save, or unreadable).
int16_t dc_file_document_kind_get_f(const FM_FILE_IDENTIFIER_TYPE* identifier);

// ---- The generic data-document operations ----
// Operation 1: reads the tree from the document's open file (dc_document_data_read_e).
bool dc_document_data_read_function_e(int32_t id, int32_t file_reference);
// Operation 2: writes the root's tree at the file's position; returns the error state.
bool dc_data_document_function_save_e(int32_t id, int32_t file_reference);
// Operation 3: disposes the root record.
void dc_data_document_function_dispose(int32_t id);
// Operation 5: the tree's file image length + 10.
int32_t dc_data_document_function_size_get_f(int32_t id);
