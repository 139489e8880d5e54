// What the file commands and the Window menu ask of the subsystems built beside them: the
// dance, stance palette, palette menu, movie and browser subsystems, and the
// preferences and exit routine. Each owner installs its part at start. Until then every hook
// is null: callers test for null and treat the part as absent (a file only that part reads
// gets a clear error).
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

// The general preferences the file commands read (the preferences record's fields).
struct FCH_GENERAL_PREFERENCES {
    int16_t close_animations_on_open_and_create; // 0 close, 1 keep, 2 ask
    boolean stage;
    boolean timeline;
    boolean edit_body;
    boolean palette_edit_body;
    boolean edit_palette;
    gm_2d_rect_type control_panel_rect;
};

// The owners of the file kinds and commands that live in higher subsystems. Functions that
// answer whether they took a file answer false when they did not; errors go on the stack.
struct FCH_OWNER_HOOKS {
    // Preferences: false when there is no general preferences record.
    bool (*general_preferences_get_f)(FCH_GENERAL_PREFERENCES* out);
    // Ends the program, asking about unsaved documents when can_cancel.
    void (*exit)(bool can_cancel);
    // The pictures window: shows the picture file or sequence in it; whether an error is pending.
    bool (*pics_file_open_f)(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission);
    // Whether the dance has a dancer; its first dancer's record id into *dancer.
    bool (*dance_first_dancer_get_f)(int32_t dance, int32_t* dancer);
    // Opens the figure editor on a dancer of the dance over frames 0 to 1; returns the error state.
    bool (*dance_enter_body_e)(int32_t dance, int32_t dancer);
    // The first dancer selected in a dance window; false when none.
    bool (*dance_window_selected_dancer_get_f)(int32_t window, int32_t* dancer);
    // Makes the file the soundtrack of the dance; whether it was set.
    bool (*dance_soundtrack_set_f)(int32_t dance, const FM_FILE_IDENTIFIER_TYPE* file);
    // Movies: whether the file is a movie; whether it is sound only; shows it in its movie
    // window (the existing one or a new one), selected; false when not shown.
    bool (*file_is_movie_f)(const FM_FILE_IDENTIFIER_TYPE* file);
    bool (*file_audio_only_f)(const FM_FILE_IDENTIFIER_TYPE* file);
    bool (*movie_window_show_f)(const FM_FILE_IDENTIFIER_TYPE* file);
    // Stance palettes: a new palette from the dancer of the dance (dancer -1 or dance -1: an
    // empty one); its document id, or -1.
    int32_t (*stance_create_from_dancer_f)(int32_t dance, int32_t dancer);
    // Palette menus: runs the kind dialog of a new palette-menu document.
    void (*palette_menu_kind_dialog_do)(int32_t document);
    // The data browser on a record's tree.
    void (*data_browser_open)(DT_DATA_HNDL record);
    // The file browser window: the file its preview shows (false: none), closing and showing
    // its preview again, closing a file it shows (whether it did), its default folder.
    bool (*file_browser_file_get_f)(int32_t window, FM_FILE_IDENTIFIER_TYPE* out);
    void (*file_browser_preview_close)(int32_t window);
    void (*file_browser_preview_file)(int32_t window);
    bool (*file_browser_file_close_f)(int32_t window, const FM_FILE_IDENTIFIER_TYPE* file);
    void (*file_browser_default_directory_display)(int32_t window);
    // The human skeleton record (the data browser's default record); null when none.
    DT_DATA_HNDL (*human_skeleton_get_f)();
};
extern hk_hook_table<FCH_OWNER_HOOKS> fch_owner_hooks;
