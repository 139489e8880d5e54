#include "movies/live_video_settings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/resources/resources.h"
#include "platform/dialog.h"
#include "platform/menu.h"

namespace {

// A number field: the value, or empty for 0 (the source's own).
void vds_field_set(dm_dialog_ptr dialog, int16_t item, int32_t value) {
    if (value > 0)
        dm_item_long_set(dialog, item, value);
    else
        dm_item_str_set(dialog, item, "");
}

// The fields into the settings; false (an alert shown, the field reset) for a value out of
// range. A size needs both sides; either empty takes the source's own.
bool vds_fields_take_f(dm_dialog_ptr dialog, HMV_CAPTURE_SETTINGS* s) {
    int32_t width = 0, height = 0, rate = 0;
    const int16_t w = dm_item_valid_long_get_f(dialog, VDS_ITEM_WIDTH, &width, 0, VDS_SIDE_MIN, HMV_SIDE_MAX, 0, 0);
    if (w == DM_NUMBER_INVALID) return false;
    const int16_t h = dm_item_valid_long_get_f(dialog, VDS_ITEM_HEIGHT, &height, 0, VDS_SIDE_MIN, HMV_SIDE_MAX, 0, 0);
    if (h == DM_NUMBER_INVALID) return false;
    const int16_t r = dm_item_valid_long_get_f(dialog, VDS_ITEM_RATE, &rate, 0, 1, VDS_RATE_MAX, 0, 0);
    if (r == DM_NUMBER_INVALID) return false;
    const bool sized = w == DM_NUMBER_VALID && h == DM_NUMBER_VALID;
    s->width = sized ? width : 0;
    s->height = sized ? height : 0;
    s->rate = r == DM_NUMBER_VALID ? rate : 0;
    return true;
}

} // namespace

bool vds_video_settings_dialog_do_f(HMV_CAPTURE_SETTINGS* settings) {
    if (!settings) return false;
    std::vector<std::string> sources = hmv_capture_devices_get_f();
    if (std::find(sources.begin(), sources.end(), settings->device) == sources.end())
        sources.insert(sources.begin(), settings->device);
    dm_popup_dialog_type source;
    if (!dm_popup_dialog_open_f(&source, VDS_DIALOG, VDS_ITEM_SOURCE)) return false;
    dm_dialog_ptr dialog = source.dialog;
    for (size_t i = 0; i < sources.size(); ++i) {
        mn_item_append(source.menu, hr_utf8_to_mac_roman(sources[i]).c_str()); // menus show Mac Roman
        if (sources[i] == settings->device) source.current = int16_t(i + 1);
    }
    vds_field_set(dialog, VDS_ITEM_WIDTH, settings->width);
    vds_field_set(dialog, VDS_ITEM_HEIGHT, settings->height);
    vds_field_set(dialog, VDS_ITEM_RATE, settings->rate);
    dm_item_select_set(dialog, VDS_ITEM_WIDTH, 0, DM_SELECT_ALL_END);
    dm_dialog_show(dialog);
    HMV_CAPTURE_SETTINGS chosen = *settings;
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        dm_modal_dialog(dm_dialog_default_filter, &item);
        if (item == VDS_ITEM_SOURCE) {
            dm_popup_dialog_choose(&source);
        } else if (item == VDS_ITEM_OK && vds_fields_take_f(dialog, &chosen)) {
            accepted = true;
            break;
        } else if (item == VDS_ITEM_CANCEL || item == 0) {
            break;
        }
    }
    dm_popup_dialog_close(&source);
    if (accepted) {
        chosen.device = sources[size_t(source.current - 1)];
        *settings = chosen;
    }
    return accepted;
}
