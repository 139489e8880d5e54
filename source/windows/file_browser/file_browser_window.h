// The file browser window (kind 14): the browser panel to walk the disks, the preview chooser
// showing the selected file live, and action buttons that open the file, add it to the front
// dance, paste its motion, make it a texture, background or soundtrack, or close the window
// that shows it. Up to 650 wide the three stand stacked; wider, the preview stands beside the
// panel. Its placement, folder and kind filter are kept in the preferences ('FBWS'), and it
// comes back at start when it was open at quit.
#pragma once

#include <cstdint>

#include "view_framework/view_window.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

class cmb_combo_box_class;
class fbp_file_browser_panel_class;
class fpp_file_preview_panel_class;

constexpr int32_t FBW_SAVE_KIND = fourcc("FBWS");
constexpr int32_t FBW_MESSAGE_OPEN = fourcc("OPEN");
constexpr int16_t FBW_STACKED_WIDTH_MAX = 650;
constexpr int16_t FBW_TEXT_SIZE = 9;

// Items of the window.
enum : int16_t {
    FBW_ITEM_OPEN = 0,
    FBW_ITEM_ADD_DANCER = 1,
    FBW_ITEM_PASTE = 2,
    FBW_ITEM_PASTE_SPECIAL = 3,
    FBW_ITEM_PASTE_GROUP = 4,
    FBW_ITEM_GROUP = 5,
    FBW_ITEM_BACKGROUND = 6,
    FBW_ITEM_JOINT_TEXTURE = 7,
    FBW_ITEM_STAGE_TEXTURE = 8,
    FBW_ITEM_SOUNDTRACK = 9,
    FBW_ITEM_CLOSE = 10,
    FBW_ITEM_PREVIEW = 1000,
    FBW_ITEM_PANEL = 2000,
};

class fbw_file_browser_window_class : public vwc_view_window_class {
public:
    // The window registry's constructor for kind 14.
    static vwc_view_window_class* fbw_file_browser_window_class_new_f();
    // The first file browser window; null when none.
    static fbw_file_browser_window_class* file_browser_get_f();

    // The panel, the buttons, the group box and the hidden chooser, laid out. The error state.
    bool create_e() override;
    // The panel shows the default folder; true on success.
    bool default_directory_display_f();
    // Previews the panel's selected file, or closes the preview when nothing is selected.
    void preview_file();
    void preview_close();
    // Closes the window or document showing the file (not a browser); whether it closed.
    bool file_close_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The panel's selected item; false when none.
    bool file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* out) override;
    // Around opening the previewed file for real: the preview lets go of it and takes it up again.
    void file_open_begin();
    void file_open_end();
    // Shows, hides, enables and disables the action buttons for the selection.
    void items_enable_handle();
    // The panel shows the container; false for an item that is none.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Selects the file in the panel's list and previews it; whether it was listed.
    bool file_select_f(const FM_FILE_IDENTIFIER_TYPE* file);
    fbp_file_browser_panel_class* browser_panel_get_f() const { return browser_panel_; }
    fpp_file_preview_panel_class* preview_panel_get_f() const { return preview_panel_; }
    int16_t buttons_top_get_f() const { return buttons_top_; }
    int16_t preview_left_get_f() const { return preview_left_; }

    // Stores the placement in the preferences as 'FBWS', then goes.
    void dispose() override;
    void show() override;
    // The window's own background colours, active and inactive.
    void color_setup() override;
    // 'OPEN' from a child opens the file; the buttons act on the selected file.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // The folder shown and the kind filter travel with the placement.
    bool save_e(DT_DATA_HNDL record) override;
    bool restore_e(DT_DATA_HNDL record) override;
    // Stacked up to 650 wide, side by side beyond.
    void resize_contents() override;
    // A browser the user closes stays closed at the next start.
    bool close_f(bool ask) override;

private:
    fbp_file_browser_panel_class* browser_panel_ = nullptr;
    cmb_combo_box_class* group_combo_box_ = nullptr;
    fpp_file_preview_panel_class* preview_panel_ = nullptr;
    int16_t buttons_top_ = 300;
    int16_t panel_right_ = -2;
    int16_t preview_top_ = 0;
    int16_t preview_left_ = 3;
    float button_scale_ = 1.0f;

    void buttons_place();
    // The horizontal scale of the buttons: the platform's, or more where a title needs it.
    float button_scale_f();
    // The windows of a file it opened step out from under it.
    void opened_windows_uncover(const FM_FILE_IDENTIFIER_TYPE* file);
    // Runs the command on the selected file inside the open bracket.
    void file_command_do(int16_t command, intptr_t parameter);
    bool selected_open_f(FM_FILE_IDENTIFIER_TYPE* item);
};

// What the file commands ask of a browser window, by window id: the file its preview shows
// (false: none), closing and showing that preview again, closing a file it shows (whether it
// did), its default folder. Nothing for a window that is no file browser.
bool fbw_file_browser_file_get_f(int32_t window, FM_FILE_IDENTIFIER_TYPE* out);
void fbw_file_browser_preview_close(int32_t window);
void fbw_file_browser_preview_file(int32_t window);
bool fbw_file_browser_file_close_f(int32_t window, const FM_FILE_IDENTIFIER_TYPE* file);
void fbw_file_browser_default_directory_display(int32_t window);
// The browser floats above the documents: the windows of the document that the browser window
// covers step out to its right, as far as the screen has room. Any window id serves as the
// browser; nothing for a document of -1.
void fbw_file_browser_covered_windows_uncover(int32_t window, int32_t document);

// Installs the window class of kind 14, the job window (kind 41) and the window-switch keys.
void fbw_file_browser_install();
