#include "app/window_menu.h"

#include <string>

#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "file/file_manager.h"
#include "platform/event_loop.h"
#include "platform/menu.h"

boolean wdm_window_menu_build_flag = false;
int16_t wdm_document_menu_array[DC_DOCUMENT_COUNT] = {};

namespace {

bool menu_array_cleared = false;
// The windowless documents the Window menu lists, as "id name" lines, to know when they change.
std::string windowless_listed;

std::string windowless_signature() {
    std::string signature;
    for (int32_t d = wdm_windowless_document_next_f(DC_FIND_FROM_START); d >= 0;
         d = wdm_windowless_document_next_f(d)) {
        char name[256];
        dc_document_name_get(d, name);
        signature += std::to_string(d) + ' ' + name + '\n';
    }
    return signature;
}

// Windows front to back; -1 ends.
int32_t next_window_f(int32_t document, int32_t after) {
    return vw_view_window_find_layer_f(document, -1, after, 1, -1);
}

bool window_listed_f(int32_t window) {
    int16_t kind = vw_view_window_kind_get_f(window);
    return kind != 7 && kind != 8;
}

int32_t document_window_count_f(int32_t document) {
    int32_t count = 0;
    for (int32_t w = next_window_f(document, -2); w >= 0; w = next_window_f(document, w)) ++count;
    return count;
}

// The front window of its layer carries the check mark.
bool window_front_of_layer_f(int32_t window) {
    int16_t layer = vw_view_window_layer_get_f(window);
    return vw_view_window_find_layer_f(-1, -1, -2, 1, layer) == window;
}

// Whether the window stands for a whole document in the menu (several windows).
bool window_is_document_item_f(int32_t window, int32_t* document) {
    *document = vw_view_window_document_id_get_f(window);
    return *document >= 0 && document_window_count_f(*document) > 1;
}

// The listed windows front to back, each document once at its front window: the window at
// listed position `position` (from 0); -1 when there is none.
int32_t listed_window_at_f(int32_t position) {
    bool seen[DC_DOCUMENT_COUNT] = {};
    for (int32_t w = next_window_f(-1, -2); w >= 0; w = next_window_f(-1, w)) {
        if (!window_listed_f(w)) continue;
        int32_t document = -1;
        if (window_is_document_item_f(w, &document)) {
            if (seen[document]) continue;
            seen[document] = true;
        }
        if (position-- == 0) return w;
    }
    return -1;
}

// The windowless document listed `position` (from 0) places after the windows; -1 when none.
int32_t windowless_document_at_f(int32_t position) {
    for (int32_t w = 0; listed_window_at_f(w) >= 0; ++w) --position;
    if (position < 0) return -1;
    int32_t d = wdm_windowless_document_next_f(DC_FIND_FROM_START);
    for (; d >= 0 && position > 0; --position) d = wdm_windowless_document_next_f(d);
    return d;
}

// A document without a window, chosen, gets its windows, and the front one is selected. The
// windows hold a reference of their own: whoever held the document without one (a browser's
// preview, a script, a plug-in) may let it go meanwhile, and closing them leaves it to that one.
void windowless_document_show(int32_t document) {
    dc_document_reference_add_f(document);
    dc_document_windows_open_e(document);
    // None opened: the reference goes again; the event loop shows why.
    if (next_window_f(document, -2) < 0) {
        dc_document_reference_remove_f(document);
        return;
    }
    wdm_document_select(document);
    wdm_window_menu_build();
}

void window_title_get(int32_t window, char* out) { vw_view_window_title_get(window, out); }

// A window chosen from a menu comes forward and takes the keys, as a click on it does.
void window_choose(int32_t window) {
    vw_view_window_select(window);
    ev_keyboard_focus_move(window);
}

int16_t document_submenu_f(int32_t document, const char* name) {
    if (!menu_array_cleared) {
        for (int16_t& id : wdm_document_menu_array) id = 0;
        menu_array_cleared = true;
    }
    int16_t& id = wdm_document_menu_array[document];
    if (id == 0 || !mn_menu_ref_get_f(id)) {
        id = mn_menu_create(name);
        if (id == 0) {
            em_error_reset();
            return 0;
        }
        cm_menu_command_function_set(id, wdm_document_window_command_function_f);
    }
    mn_menu_chop(id, 0);
    char text[256];
    mn_item_append(id, st_string_get_f(text, WDM_STRING_BRING_ALL));
    // Bring All to Front has nothing to do while the document's windows are the front ones of
    // their layer, and the front window's entry is checked as in the menu itself.
    bool all_in_front = true;
    for (int32_t w = next_window_f(document, -2); w >= 0; w = next_window_f(document, w)) {
        window_title_get(w, text);
        mn_item_append(id, text);
        int16_t item = mn_menu_item_count_get_f(id);
        mn_item_icon_set_by_id(id, item, int16_t(WDM_WINDOW_ICON_BASE + vw_view_window_kind_get_f(w)));
        mn_item_check(id, item, window_front_of_layer_f(w));
        for (int32_t other = vw_view_window_find_layer_f(-1, -1, -2, 1, vw_view_window_layer_get_f(w));
             other >= 0 && other != w;
             other = vw_view_window_find_layer_f(-1, -1, other, 1, vw_view_window_layer_get_f(w)))
            if (vw_view_window_document_id_get_f(other) != document) all_in_front = false;
    }
    mn_item_enable_set(id, 1, !all_in_front);
    mn_menu_insert(id, -1);
    return id;
}

void window_menu_item_append(int32_t window) {
    int32_t document = -1;
    char text[256];
    int16_t item = int16_t(mn_menu_item_count_get_f(WDM_MENU) + 1);
    if (window_is_document_item_f(window, &document)) {
        dc_document_name_get(document, text);
        mn_item_append(WDM_MENU, text);
        mn_item_icon_set_by_id(WDM_MENU, item, int16_t(WDM_DOCUMENT_ICON_BASE + dc_document_kind_get_f(document)));
        mn_item_icon_set_by_format(WDM_MENU, item, FM_CREATOR, dc_document_file_format_get_f(document));
        if (int16_t submenu = document_submenu_f(document, text)) mn_item_submenu_set(WDM_MENU, item, submenu);
    } else {
        window_title_get(window, text);
        mn_item_append(WDM_MENU, text);
        mn_item_icon_set_by_id(WDM_MENU, item, int16_t(WDM_WINDOW_ICON_BASE + vw_view_window_kind_get_f(window)));
    }
    mn_item_check(WDM_MENU, item, window_front_of_layer_f(window));
}

void windowless_document_append(int32_t document) {
    char text[256];
    dc_document_name_get(document, text);
    mn_item_append(WDM_MENU, text);
    const int16_t item = mn_menu_item_count_get_f(WDM_MENU);
    mn_item_icon_set_by_id(WDM_MENU, item, int16_t(WDM_DOCUMENT_ICON_BASE + dc_document_kind_get_f(document)));
}

// The platform's request (a window came, went or changed): the menu is rebuilt now.
void window_menu_rebuild() {
    wdm_window_menu_build_flag = true;
    wdm_window_menu_build_do();
}

} // namespace

bool wdm_document_windowless_f(int32_t document) {
    const int16_t kind = dc_document_kind_get_f(document);
    return (kind == DC_KIND_DANCE || kind == DC_KIND_STANCE_PALETTE) && next_window_f(document, -2) < 0;
}

int32_t wdm_windowless_document_next_f(int32_t after) {
    for (int32_t d = dc_document_find_f(after, DC_KIND_ANY); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_ANY))
        if (wdm_document_windowless_f(d)) return d;
    return -1;
}

void wdm_initialize() {
    mn_window_menu_build_function_set(window_menu_rebuild);
    cm_menu_command_function_set(WDM_MENU, wdm_window_command_function_f);
    DC_DOCUMENT_HOOKS documents{};
    documents.document_select = wdm_document_select;
    dc_document_hooks.install(documents);
    wdm_window_menu_build();
}

int16_t wdm_fixed_items_f() { return mn_menu_resource_item_count_f(WDM_MENU); }

int16_t wdm_first_window_item_f() { return int16_t(wdm_fixed_items_f() + 2); }

void wdm_window_menu_build() {
    wdm_window_menu_build_flag = true;
    mn_window_menu_build();
}

void wdm_window_menu_build_do() {
    if (!wdm_window_menu_build_flag) return;
    wdm_window_menu_build_flag = false;
    if (!mn_menu_ref_get_f(WDM_MENU)) return;
    cm_menu_command_function_set(WDM_MENU, wdm_window_command_function_f);
    mn_menu_chop(WDM_MENU, wdm_fixed_items_f());
    int32_t position = 0;
    for (;; ++position) {
        int32_t window = listed_window_at_f(position);
        if (window < 0) break;
        if (position == 0) mn_item_separator_append(WDM_MENU);
        window_menu_item_append(window);
    }
    for (int32_t d = wdm_windowless_document_next_f(DC_FIND_FROM_START); d >= 0;
         d = wdm_windowless_document_next_f(d)) {
        if (position++ == 0) mn_item_separator_append(WDM_MENU);
        windowless_document_append(d);
    }
    windowless_listed = windowless_signature();
    mn_item_enable_set(WDM_MENU, mn_menu_item_count_get_f(WDM_MENU), true);
}

void wdm_next_document_window_activate(int32_t document, int32_t window) {
    if (window < 0) return;
    wdm_next_document_window_activate(document,
                                      vw_view_window_find_layer_f(document, -1, window, 1, VW_LAYER_DOCUMENT));
    vw_view_window_select(window);
}

void wdm_document_select(int32_t document) {
    int32_t floating = vw_view_window_find_layer_f(document, -1, -2, 1, VW_LAYER_FLOATING);
    if (floating >= 0) vw_view_window_select(floating);
    const int32_t front = vw_view_window_find_layer_f(document, -1, -2, 1, VW_LAYER_DOCUMENT);
    wdm_next_document_window_activate(document, front);
    // The document chosen takes the keys, and with them the commands on the front document.
    if (front >= 0 || floating >= 0) ev_keyboard_focus_move(front >= 0 ? front : floating);
}

uint8_t wdm_window_command_function_f(int16_t, int16_t item, char phase) {
    if (phase == CM_PHASE_ENABLE) {
        // Documents come and go without a window to ask for the rebuild: the menu must show
        // them before it is next pulled down.
        if (windowless_signature() != windowless_listed) {
            wdm_window_menu_build();
            wdm_window_menu_build_do();
        }
        return 1;
    }
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    if (item < wdm_first_window_item_f()) return 0;
    int32_t window = listed_window_at_f(item - wdm_first_window_item_f());
    if (window < 0) {
        if (const int32_t document = windowless_document_at_f(item - wdm_first_window_item_f()); document >= 0)
            windowless_document_show(document);
        return 1;
    }
    int32_t document = -1;
    if (window_is_document_item_f(window, &document))
        wdm_document_select(document);
    else
        window_choose(window);
    return 1;
}

uint8_t wdm_document_window_command_function_f(int16_t menu, int16_t item, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    int32_t document = -1;
    for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d)
        if (menu != 0 && wdm_document_menu_array[d] == menu) document = d;
    if (document < 0) return 1;
    if (item == 1) {
        wdm_document_select(document);
        return 1;
    }
    int32_t window = next_window_f(document, -2);
    for (int16_t n = 2; n < item && window >= 0; ++n) window = next_window_f(document, window);
    if (window >= 0) window_choose(window);
    return 1;
}
