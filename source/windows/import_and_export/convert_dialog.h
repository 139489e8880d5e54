// The Convert dialog: a filter dialog over the conversion settings ('CNVF') whose own list is
// the destination formats (document-export filters) with the chosen one's options panel, and
// a second list of source formats (animation import filters) with its own panel; the source
// and destination places, the mapping model with its joint-map editor mode and paste
// parameters, and the log file. Cancel puts the settings back as they were.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "filter_dialogs/filter_dialog.h"

constexpr int16_t CVD_TEMPLATE = 4550;
constexpr int16_t CVD_SOURCE_BORDER = 1000;

// The dialog's items.
enum : int16_t {
    CVD_ITEM_DESTINATION_LIST = 3,
    CVD_ITEM_DESTINATION_PANEL = 4,
    CVD_ITEM_SOURCE_PATH = 5,
    CVD_ITEM_SOURCE_CHOOSE = 6,
    CVD_ITEM_RECURSE = 7,
    CVD_ITEM_SOURCE_PANEL = 8,
    CVD_ITEM_SOURCE_LIST = 9,
    CVD_ITEM_DESTINATION_PATH = 10,
    CVD_ITEM_DESTINATION_CHOOSE = 11,
    CVD_ITEM_RETARGET = 12,
    CVD_ITEM_MODEL_PATH = 13,
    CVD_ITEM_MODEL_CHOOSE = 14,
    CVD_ITEM_SAVE_MODEL = 15,
    CVD_ITEM_MODE_BORDER = 16,
    CVD_ITEM_MODE_ALWAYS = 17,    // mode 1
    CVD_ITEM_MODE_NEW_PAIRS = 18, // mode 3
    CVD_ITEM_MODE_SHIFT = 19,     // mode 0
    CVD_ITEM_LOG = 20,
    CVD_ITEM_LOG_PATH = 21,
    CVD_ITEM_LOG_CHOOSE = 22,
    CVD_ITEM_PASTE_PARAMETERS = 23,
    CVD_ITEM_CURRENT_FILE = 31,
    CVD_ITEM_MODE_NEVER = 32, // mode 2
    CVD_ITEM_KEEP_STATUS_MODE = 33,
};
constexpr int32_t CVD_STRING_SOURCE_PROMPT = 17085;
constexpr int32_t CVD_STRING_DESTINATION_PROMPT = 17086;
constexpr int32_t CVD_STRING_MODEL_PROMPT = 17089;
constexpr int32_t CVD_STRING_ANY_FORMAT = 17090;
constexpr int32_t CVD_STRING_PATH_GONE = 17091;    // "%s" the path's name, "%s" the path
constexpr int32_t CVD_STRING_PATH_MISSING = 17092; // "%s" the path's name
constexpr int32_t CVD_STRING_SOURCE_NAME = 17093;
constexpr int32_t CVD_STRING_DESTINATION_NAME = 17094;
constexpr int32_t CVD_STRING_MODEL_NAME = 17095;
constexpr int32_t CVD_STRING_LOG_PROMPT = 17096;

class cvd_convert_dialog_class : public fdc_filter_dialog_class {
public:
    // Runs the dialog on the settings, offering current_file (may be null) as the source:
    // whether the user ended it with OK. The long is not used.
    static uint8_t do_f(FM_FILE_IDENTIFIER_TYPE* current_file, int32_t unused, DT_DATA_HNDL settings);
    // The dialog made, filled and its destination format selected, not yet run: its window id,
    // or -1 (the object disposed).
    int32_t convert_dialog_init_e(FM_FILE_IDENTIFIER_TYPE* current_file, DT_DATA_HNDL settings);

    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // Item 8 is a place only; the source list at 9 with its rows.
    bool item_create_f(int16_t n) override;
    bool create_e() override;
    bool item_values_set_e() override;
    // The source, the destination and (re-targeting) the model must name existing places.
    bool item_values_store_f() override;
    void dispose() override;

    // The choosers; each answers whether something was stored under the code.
    bool directory_choose_f(int32_t code, int32_t prompt, bool files_allowed);
    bool animation_file_choose_f(int32_t code, int32_t prompt);
    bool log_file_name_get_f(int32_t code, int32_t prompt);
    // The stored path as the item's text; the item is left alone without one.
    void item_file_path_set(int16_t item, DT_DATA_HNDL settings, int32_t code);

private:
    FM_FILE_IDENTIFIER_TYPE* current_file_{};
    ftl_filter_list_class* source_list_{};
    fpc_filter_panel_class* source_panel_{};

    void source_panel_remove();
    void source_panel_add();
    // The current file as the source, read natively, no source panel.
    void current_file_take();
    bool path_check_f(int32_t code, int32_t name_string);
    void paste_parameters_edit();
};
