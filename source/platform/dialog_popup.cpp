// A dialog with one pop-up menu: the user item's procedure has no context of its own, so the
// running dialog's menu and choice are found here.
#include "platform/dialog.h"

#include "platform/menu.h"

namespace {

dm_popup_dialog_type* popup_running = nullptr;

void popup_dialog_draw(dm_dialog_ptr dialog, int16_t item) {
    if (popup_running) dm_dialog_popup_menu_draw(dialog, item, popup_running->menu, popup_running->current);
}

} // namespace

bool dm_popup_dialog_open_f(dm_popup_dialog_type* popup, int16_t id, int16_t item) {
    *popup = {nullptr, item, mn_menu_create(""), 1};
    popup->dialog = popup->menu ? dm_centered_dialog_get_f(id) : nullptr;
    if (!popup->dialog) {
        if (popup->menu) mn_menu_dispose(popup->menu);
        popup->menu = 0;
        return false;
    }
    popup_running = popup;
    dm_user_item_proc_set(popup->dialog, item, popup_dialog_draw);
    return true;
}

void dm_popup_dialog_choose(dm_popup_dialog_type* popup) {
    const int16_t picked = dm_dialog_popup_menu_select(popup->dialog, popup->item, popup->menu, popup->current);
    if (picked > 0) popup->current = picked;
    dm_item_touch(popup->dialog, popup->item);
}

void dm_popup_dialog_close(dm_popup_dialog_type* popup) {
    dm_dialog_dispose(popup->dialog);
    mn_menu_dispose(popup->menu);
    popup->dialog = nullptr;
    popup->menu = 0;
    if (popup_running == popup) popup_running = nullptr;
}
