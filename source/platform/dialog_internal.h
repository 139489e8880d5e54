// The dialog record and the template cache, shared by the dialog files and reachable by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

struct dm_item_type {
    int16_t type = 0;
    bool disabled = false;
    gm_2d_rect_type rect{};
    std::string text;
    int16_t resource_id = 0;
    int16_t value = 0;
    int16_t hilite = 0;
    dm_user_item_proc proc = nullptr;
};

// Icons alerts carry.
enum : int16_t {
    DM_ICON_NONE = -1,
    DM_ICON_STOP = 0,
    DM_ICON_NOTE = 1,
    DM_ICON_CAUTION = 2,
};

struct dm_dialog_type {
    int32_t window = 0;
    hg_port* port = nullptr;
    std::vector<dm_item_type> items; // item n at index n - 1
    std::string title;
    int16_t ok_item = 1;      // what Return and Enter stand for (0: nothing)
    int16_t cancel_item = 0;  // what Escape and Command-period stand for (0: nothing)
    int16_t outline_item = 0; // the item with the default ring
    int16_t edit_item = 0;    // the edit field with the focus
    int16_t select_start = 0;
    int16_t select_end = 0;
    uint32_t click_time = 0; // ticks of the last click in a field, for double clicks
    int16_t click_item = 0;
    int16_t click_offset = -1;
    int16_t icon = DM_ICON_NONE;
    struct group_frame {
        int16_t first, last;
        std::string title;
    };
    std::vector<group_frame> groups; // titled frames drawn with the items
};

// The content rectangle (global) the next dialog (or alert) made from template `id` gets,
// and one of its items' rectangles in global coordinates; false when there is no template.
bool dm_template_content_rect_get_f(int16_t id, bool alert, gm_2d_rect_type* out);
bool dm_template_item_global_rect_get_f(int16_t id, bool alert, int16_t item, gm_2d_rect_type* out);
// The dialog shown from template `id` of either kind; null when it cannot be made.
dm_dialog_ptr dm_dialog_make_f(int16_t id, bool alert);
// Runs an alert with an icon; the item hit.
int16_t dm_alert_run_f(int16_t id, int16_t icon);
// Draws the text of a dialog item (parameters substituted for static text) wrapped into rect.
void dm_text_box_draw(hg_port* port, const std::string& text, const gm_2d_rect_type& rect);
// The text with ^0 .. ^3 replaced by the parameter texts.
std::string dm_parameters_substituted_f(const std::string& text);
// The id of the last alert run (0 before any): what the validation and confirmation tests
// look at, since an alert is gone once answered.
int16_t dm_alert_last_shown_f();
void dm_alert_last_shown_reset();
// Posts a background notification: "<application name><separator><text>", cut to 256 bytes.
void dm_notification_post(const char* separator, const char* text);
