// What a window kind does when the windows of a dance keep in step: one table of operations a
// kind registers in its own install, which the dance windows' getters, frame and selection
// travel and updates after an edit call without knowing the window. An operation left null
// does what the table's comments say; a kind without a table answers as if every operation
// were null.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

struct DW_WINDOW_OPERATIONS_TYPE {
    // ---- getters (null: the class-based window's member, else null, 0 or false) ----
    DT_DATA_HNDL (*selection_get_f)(int32_t window){};
    int32_t (*current_frame_get_f)(int32_t window){};
    int32_t (*number_of_frames_get_f)(int32_t window){};
    int32_t (*last_key_frame_get_f)(int32_t window){};
    DT_DATA_HNDL (*stage_floor_get_f)(int32_t window){};
    bool (*display_with_attributes_get_f)(int32_t window){};
    void (*display_with_attributes_set)(int32_t window, bool flag){};
    int16_t (*body_type_get_f)(int32_t window){};
    // The window whose selection a range edit from the window works on; -1 (or null): its own.
    int32_t (*range_window_get_f)(int32_t window){};
    // The item showing the frame number (0: none).
    int16_t frame_number_item{};
    // The window keeps a DW_DANCE_WINDOW_DATA_TYPE block as its user data (an older dance
    // window; a class-based one holds its selection and frame itself).
    bool keeps_data_block{};

    // ---- frame and selection travel ----
    // Moves the window to the frame (null: a class-based window's frame_change only).
    void (*current_frame_set)(int32_t window, int32_t frame){};
    // Moves the window to the frame a window of its dance is playing and draws it at once: an
    // update left waiting would pause the playback (null: the window waits for its end).
    void (*playing_frame_follow)(int32_t window, int32_t frame){};
    // After the Go To command moved the window and its document's others.
    void (*frame_goto_follow)(int32_t window, int32_t frame){};
    // Takes a copy of the selection (null: copied into the window's own, then selection_changed).
    void (*selection_set)(int32_t window, DT_DATA_HNDL selection){};
    // Takes a selection another window of the document made (null: ignores it).
    void (*selection_synchronize)(int32_t document, int32_t window, DT_DATA_HNDL selection){};
    // Scrolls the window's selection into view (null: nothing).
    void (*selection_show)(int32_t window){};
    // After the front window or its frame changed (null: nothing): for windows that show the
    // front window's frame.
    void (*front_window_follow)(){};

    // ---- updates ----
    // Redraws what an edit changed (null: the whole window); see dn_dance_windows_update_minimal_low_level.
    void (*update)(int32_t window, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL after,
                   DT_DATA_HNDL active){};
    // After a change of the dancers' attributes (null: nothing).
    void (*attributes_update)(int32_t window, DT_DATA_HNDL dancer_selection){};
    // After dancers were added or removed (null: nothing).
    void (*dancer_count_changed)(int32_t window){};
    // After the dance's number of frames changed, before the window is redrawn (null: nothing).
    void (*number_of_frames_changed)(int32_t window, int32_t frames){};

    // ---- playback (null: the window does not play) ----
    DT_DATA_HNDL (*animate_data_get_f)(int32_t window){};
    void (*animate_start)(int32_t window, int16_t mode, DT_DATA_HNDL selection, bool whole_screen){};
    void (*animate_stop)(int32_t window){};
};

// Registers the kind's table (null: none again); the table must outlive the program. False,
// with an error on the stack, for a kind outside the per-kind tables (VW_WINDOW_KIND_TABLE_SIZE).
bool dw_window_operations_install(int16_t kind, const DW_WINDOW_OPERATIONS_TYPE* operations);
// The kind's table; null for a kind without one.
const DW_WINDOW_OPERATIONS_TYPE* dw_window_operations_get_f(int16_t kind);
// Calls every registered front_window_follow.
void dw_window_operations_front_window_follow();
