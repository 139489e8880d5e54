// The Plug-ins window (application menu > Plug-ins…, command 276, template 4620): every plug-in
// and component library found at start, each with its status (loaded, failed, not loaded) and,
// below its name, the formats it added or the whole reason it failed, wrapped, and its file's
// path, so that a user can tell which file to remove.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "external_code_interface/plug_in_checks.h"
#include "view_framework/dialog.h"
#include "view_framework/list_view.h"

constexpr int32_t PIW_TEMPLATE = 4620;
constexpr int16_t PIW_COMMAND_PLUG_INS = 276;
enum : int16_t {
    PIW_ITEM_LIST = 2,
};
// A row: the name and status line, three lines of detail (room for the longest message the
// program records), the path line.
constexpr int16_t PIW_ROW_LINES = 5;

class piw_plug_in_list_view : public clv_custom_list_view {
public:
    // An empty list with a vertical scroll bar; null after an error (the half-made one disposed).
    static piw_plug_in_list_view* plug_in_list_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right);
    // One row per plug-in, the first selected.
    void rows_set(const std::vector<PCK_ROW_TYPE>& rows);
    // The row's plug-in name (type-select finds plug-ins by name).
    bool row_string_get(int32_t row, char* buffer, int16_t size) override;
    // Icon, name and status (failed in red, loaded in green), the detail wrapped on the next
    // three lines, the path in grey below.
    void cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected) override;
    // Rows PIW_ROW_LINES lines of the list's font high.
    void text_attributes_changed() override;

private:
    std::vector<PCK_ROW_TYPE> rows_;
};

class piw_plug_ins_window_class : public dft_dialog_from_template_class {
public:
    // Runs the window modally over the plug-ins of this start; the item that ended it (8 bits),
    // 0 when it could not be made.
    static int16_t do_f();
    // The window made, filled and shown, not run; null after an error.
    static piw_plug_ins_window_class* create_f();
    piw_plug_in_list_view* list_get_f();
    // The list at PIW_ITEM_LIST; the template's others.
    bool item_create_f(int16_t n) override;
    // The plug-ins into the list. The error state.
    bool item_values_set_e() override;
    // Nothing here to cancel: Escape closes the window as OK does.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
};

// Command 276: phase 1 runs the window and answers 1; phase 0 answers 1 (always enabled); others 255.
uint8_t piw_plug_ins_command_function(int16_t command, intptr_t parameter, int32_t target, char phase);
// Installs the command; start-up and the tests' fixtures call it.
void piw_plug_ins_window_install();
