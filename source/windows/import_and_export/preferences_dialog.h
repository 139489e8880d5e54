// The Preferences dialog: the filter dialog over the preferences directory, listing the
// preference panels first and then every other filter with options, the selected one's panel
// below the list. Whatever a panel stores while the dialog is open goes into the directory,
// where the filters find it later; Cancel puts the directory back as it was. The same dialog,
// restricted to one kind, shows the options of the animation import filters (commands 111 and
// 274).
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "filter_dialogs/filter_dialog.h"

constexpr int16_t PDC_TEMPLATE = 2350;
constexpr int16_t PDC_LIST_ITEM = 3;
constexpr int16_t PDC_DEFAULTS_ITEM = 4;
constexpr int16_t PDC_PANEL_ITEM = 5;

class pdc_preferences_dialog_class : public fdc_filter_dialog_class {
public:
    // Runs the dialog over globals (null: the preferences directory): kind 0 lists the
    // preference panels, then every other kind in the registry's order but the failed plug-ins;
    // a kind lists that kind's filters, or with a format that one filter. Selects the filter of
    // select kind and format first (with format 0 and a file, the file's format, under the first
    // kind that has a filter for it); panel values and file go to the panels; title null is the
    // name of command 111. The item that ended it (8 bits), 0 when it could not be made.
    static int16_t do_f(DT_DATA_HNDL globals, int32_t kind, int32_t format, int32_t select_kind, int32_t select_format,
                        int32_t panel_value, FM_FILE_IDENTIFIER_TYPE* file, int32_t panel_value2, const char* title,
                        uint8_t only_with_dialog);

    // The steps of do_f. The dialog of kind 38 from template 2350 over globals (null: the
    // preferences directory), titled so (null: command 111's name): the window id, or -1 with
    // an error recorded (the object disposed).
    int32_t preferences_dialog_init_e(DT_DATA_HNDL globals, const char* title, bool only_with_dialog,
                                      int32_t panel_value, FM_FILE_IDENTIFIER_TYPE* file, int32_t panel_value2);
    // Lists the filters of kind and format and selects the first one (see do_f).
    void filters_list(int32_t kind, int32_t format, int32_t select_kind, int32_t select_format);
};

// Installs the dialog as the one the preferences commands open; start-up and the tests'
// fixtures call it.
void pdc_preferences_dialog_install();
