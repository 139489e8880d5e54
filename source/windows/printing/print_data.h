// The print settings every printable document keeps: a print record that begins with the
// print-settings header (margins), and the page format the user chose in Page Setup (paper,
// orientation, scale), stored in the record's byte elements as our own big-endian block, so
// that it travels with the document as it is. The page-setup dialog (template 1351: paper,
// orientation and scale, with OK and Cancel) is drawn by the program; its owner may append
// items to it and take over the item handling and the modal filter while it runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "platform/dialog.h"

constexpr int16_t PT_PAGE_SETUP_DIALOG = 1351;
constexpr int16_t PT_STRING_LIST_FIELDS = 1351; // 0: the scale field's name in alerts
constexpr int16_t PT_USER_CANCELLED = 128;
constexpr int16_t PT_DEFAULT_MARGIN = 24; // points
constexpr int32_t PT_PAGE_FORMAT_TAG = fourcc("ZVPF");
constexpr int16_t PT_PAGE_FORMAT_VERSION = 1;
constexpr int32_t PT_PAGE_FORMAT_SIZE = 12; // bytes of the stored block
constexpr int16_t PT_SCALE_MIN = 10;        // percent
constexpr int16_t PT_SCALE_MAX = 400;
constexpr int16_t PT_SCALE_DEFAULT = 100;

enum : int16_t { PT_PAPER_A4 = 0, PT_PAPER_LETTER = 1, PT_PAPER_LEGAL = 2 };
enum : int16_t { PT_ORIENTATION_PORTRAIT = 0, PT_ORIENTATION_LANDSCAPE = 1 };

// Items of the page-setup dialog.
enum : int16_t {
    PT_ITEM_OK = 1,
    PT_ITEM_CANCEL = 2,
    PT_ITEM_A4 = 4,
    PT_ITEM_LETTER = 5,
    PT_ITEM_LEGAL = 6,
    PT_ITEM_PORTRAIT = 8,
    PT_ITEM_LANDSCAPE = 9,
    PT_ITEM_SCALE = 11,
};

#pragma pack(push, 2)
struct PT_PRINT_DATA_HEADER_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int16_t margin_left; // the least distance in points between the paper's edge and the drawing
    int16_t margin_right;
    int16_t margin_top;
    int16_t margin_bottom;
    int32_t unused1;
    int32_t unused2;
    int32_t unused3;
};
#pragma pack(pop)
static_assert(sizeof(PT_PRINT_DATA_HEADER_TYPE) == 104);
static_assert(offsetof(PT_PRINT_DATA_HEADER_TYPE, margin_left) == 84);
static_assert(offsetof(PT_PRINT_DATA_HEADER_TYPE, unused3) == 100);

// A page format as the program uses it; stored as tag, version, paper, orientation and scale,
// each big-endian.
struct PT_PAGE_FORMAT_TYPE {
    int16_t paper = PT_PAPER_A4;
    int16_t orientation = PT_ORIENTATION_PORTRAIT;
    int16_t scale = PT_SCALE_DEFAULT; // percent
};

// The state of one printing operation: its pending error (0, or PT_USER_CANCELLED when the
// user cancelled a dialog).
struct PT_PRINT_SESSION_TYPE {
    int16_t error = 0;
};

// The page-setup dialog while it runs: an item handler called with every item hit before the
// dialog acts on its own items (null: none), and the modal filter it runs with.
using pt_item_handler = void (*)(dm_dialog_ptr dialog, int16_t item);
struct PT_PAGE_SETUP_DIALOG_TYPE {
    dm_dialog_ptr dialog = nullptr;
    pt_item_handler item_handler = nullptr;
    dm_modal_filter modal_filter = nullptr;
};
// Called once the dialog shows the format, before it is shown: may append items and replace
// the item handler and the modal filter.
using pt_dialog_init_function = void (*)(const PT_PAGE_FORMAT_TYPE* format, PT_PAGE_SETUP_DIALOG_TYPE* setup);

// Nothing to prepare: the header keeps its zero-filled values. Answers false (no error).
bool pt_print_data_initialize_e(DT_DATA_HNDL record);
// The page format for printing the record into out: the one it holds, else (none, or one this
// program cannot read) the defaults, with the record's four margins set to 24 points; either
// way stored into the record. 0, or the platform's error code (nothing stored then).
int16_t pt_mac_print_record_create_f(DT_DATA_HNDL record, PT_PAGE_FORMAT_TYPE* out);
// Stores the format into the record's byte elements (replacing what they held); a record
// whose elements are not bytes keeps them. Returns the error state.
bool pt_print_data_from_mac_e(DT_DATA_HNDL record, const PT_PAGE_FORMAT_TYPE* format);
// Runs the page-setup dialog on the format (init may add to it): true when the user accepted,
// the format then holding the choice; false when cancelled (the session's error is then 128)
// or when the dialog could not be made (error 1 of manager 7). A scale outside 10..400 % is
// refused with an alert and the dialog goes on.
bool pt_page_setup_dialog_do_f(PT_PRINT_SESSION_TYPE* session, PT_PAGE_FORMAT_TYPE* format,
                               pt_dialog_init_function init);
