/*
 * Shows and stores the program's own preferences as four filter panels, registered under the
 * preferences filter kind. A panel's entry function gets a selector and untyped words, which
 * call_of turns into a panel_call; it then finds its record in the preferences directory, applies
 * a hit to it and sets the panel's items from it. General, units and windows share one fixed-size
 * record, while joint names keeps a record of its own, made on demand. The panels hold no state
 * between calls: what they show is read from the directory again.
 */
#include "app/preference_filters.h"

#include <cmath>

#include "view_framework/view_windows.h"
#include "core/strings_by_number.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "external_code_interface/filter_registry.h"
#include "filter_dialogs/portable_dialog_manager.h"

namespace {

constexpr int16_t kGeneralChoices = 3;
constexpr int16_t kWindowBoxes = 5;
constexpr int16_t kJointNameBoxes = 3;
constexpr char kJointNameShown = 1;
// What a panel answers when it has done the work itself.
constexpr int32_t kPanelDone = 1;

// One call of a panel's filter: the directory, the panel, its first item and the item hit
// (relative to the first item; -1 when none).
struct panel_call {
    DT_DATA_HNDL directory;
    void* panel;
    int16_t first;
    int16_t hit;
};

// The hit arrives as a pointer to the item's number in the whole dialog. With a first item of 5
// and a hit on item 7 the panel sees 2. A null pointer gives -1, which is why the entry functions
// pass 0 when the selector is not a hit.
panel_call call_of(intptr_t globals, intptr_t panel, intptr_t first_item, intptr_t item_hit) {
    const int16_t first = int16_t(first_item);
    const auto* hit = reinterpret_cast<const int16_t*>(item_hit);
    return {fdt_filter_export_file_directory_get_f(globals), reinterpret_cast<void*>(panel), first,
            int16_t(hit ? *hit - first : -1)};
}

// The general preferences record of the directory; null when it has none of the full size.
PF_PREFERENCES_TYPE* general_of(DT_DATA_HNDL directory) {
    DT_DATA_HNDL record = directory ? dt_data_field_hndl_get_f(directory, DT_DATA_KIND_PREFERENCES) : DT_DATA_HNDL{};
    // A record shorter than the structure is treated as missing, since reading its later fields
    // would run past its end.
    if (!record || (*record)->size < PF_RECORD_SIZE) return nullptr;
    return reinterpret_cast<PF_PREFERENCES_TYPE*>(*record);
}

// Radio buttons first .. first + count - 1: the one of `chosen` on, the others off.
void radio_set(void* panel, int16_t first, int16_t count, int16_t chosen) {
    for (int16_t i = 0; i < count; ++i) pdm_item_value_set(panel, int16_t(first + i), i == chosen ? 1 : 0);
}

// The window booleans in the order of the panel's check boxes.
boolean* window_flag_of(PF_PREFERENCES_TYPE* p, int16_t box) {
    boolean* flags[kWindowBoxes] = {&p->stage, &p->timeline, &p->edit_body, &p->edit_palette, &p->palette_edit_body};
    return box >= 0 && box < kWindowBoxes ? flags[box] : nullptr;
}

// The joint names record: the directory's first 'jsmd' child, made as its last child when
// missing; null when it can be neither found nor made.
DT_DATA_HNDL joint_names_get_or_create_f(DT_DATA_HNDL directory) {
    if (!directory) return nullptr;
    if (DT_DATA_HNDL found = dt_data_field_hndl_get_f(directory, PFF_FORMAT_JOINT_NAMES)) return found;
    DT_DATA_HNDL made = dt_data_directory_create_f(PFF_FORMAT_JOINT_NAMES);
    // Until the insertion succeeds the new record belongs to this function, so a failed insertion
    // disposes of it; afterwards the directory holds it.
    if (made && dt_data_element_hndl_insert_e(directory, made, -1)) {
        dt_data_dispose(made);
        return nullptr;
    }
    return made;
}

// The panel number is handed over twice because the icon and the panel template share it.
void register_panel(int32_t format, int32_t name_string, int16_t panel, exc_entry_type entry) {
    char name[FLT_NAME_SIZE] = "";
    st_string_get_f(name, name_string);
    flt_filter_format_register_e(FLT_FILTER_KIND_PREFERENCES, format, false, panel, name, entry, panel, 0, nullptr);
}

} // namespace

// The order of these calls is the order of registration, which decides where each panel stands in
// the kind's table.
void pff_preference_filters_register() {
    register_panel(PFF_FORMAT_GENERAL, PFF_STRING_GENERAL, PFF_PANEL_GENERAL, pff_preference_filter_general_f);
    register_panel(PFF_FORMAT_UNITS, PFF_STRING_UNITS, PFF_PANEL_UNITS, pff_preference_filter_units_f);
    register_panel(PFF_FORMAT_WINDOWS, PFF_STRING_WINDOWS, PFF_PANEL_WINDOWS, pff_preference_filter_windows_f);
    register_panel(PFF_FORMAT_JOINT_NAMES, PFF_STRING_JOINT_NAMES, PFF_PANEL_JOINT_NAMES,
                   pff_preference_filter_joint_names_f);
}

int32_t pff_preference_filter_general_f(int32_t selector, intptr_t globals, intptr_t panel, intptr_t first_item,
                                        intptr_t item_hit, intptr_t, intptr_t, intptr_t, intptr_t) {
    if (selector != ZV_SELECTOR_PANEL_INITIALIZE && selector != ZV_SELECTOR_ITEM_HIT) return EXC_ANSWER_NOT_HANDLED;
    const panel_call call = call_of(globals, panel, first_item, selector == ZV_SELECTOR_ITEM_HIT ? item_hit : 0);
    PF_PREFERENCES_TYPE* p = general_of(call.directory);
    if (!p) return kPanelDone;
    // The stored value is the button's own index, 0 to 2. At set-up the hit is -1, so nothing is
    // stored and the line below only shows the current choice.
    if (call.hit >= 0 && call.hit < kGeneralChoices) p->close_animations_on_open_and_create = call.hit;
    radio_set(call.panel, call.first, kGeneralChoices, p->close_animations_on_open_and_create);
    return kPanelDone;
}

int32_t pff_preference_filter_units_f(int32_t selector, intptr_t globals, intptr_t panel, intptr_t first_item,
                                      intptr_t item_hit, intptr_t, intptr_t, intptr_t, intptr_t) {
    if (selector != ZV_SELECTOR_PANEL_INITIALIZE && selector != ZV_SELECTOR_ITEM_HIT) return EXC_ANSWER_NOT_HANDLED;
    const panel_call call = call_of(globals, panel, first_item, selector == ZV_SELECTOR_ITEM_HIT ? item_hit : 0);
    PF_PREFERENCES_TYPE* p = general_of(call.directory);
    if (!p) return kPanelDone;
    if (call.hit == 0) p->units = PFF_UNITS_FIRST;
    if (call.hit == 1) p->units = PFF_UNITS_SECOND;
    // The comparison allows for rounding in the stored value. 3.3 lights the second button; 1.0
    // lies 2.3 away and lights the first, as does any other value outside the tolerance.
    radio_set(call.panel, call.first, 2, std::fabs(p->units - PFF_UNITS_SECOND) <= PFF_UNITS_TOLERANCE ? 1 : 0);
    return kPanelDone;
}

int32_t pff_preference_filter_windows_f(int32_t selector, intptr_t globals, intptr_t panel, intptr_t first_item,
                                        intptr_t item_hit, intptr_t, intptr_t, intptr_t, intptr_t) {
    if (selector != ZV_SELECTOR_PANEL_INITIALIZE && selector != ZV_SELECTOR_ITEM_HIT) return EXC_ANSWER_NOT_HANDLED;
    const panel_call call = call_of(globals, panel, first_item, selector == ZV_SELECTOR_ITEM_HIT ? item_hit : 0);
    PF_PREFERENCES_TYPE* p = general_of(call.directory);
    if (selector == ZV_SELECTOR_ITEM_HIT) {
        // Only the stored flag is flipped here; the check box is not set. The "not handled" answer
        // after it leaves the box's own change to the dialog.
        if (boolean* flag = p ? window_flag_of(p, call.hit) : nullptr) *flag = *flag ? 0 : 1;
        return EXC_ANSWER_NOT_HANDLED;
    }
    // The boxes of the timeline and the two figure editors are named after their windows.
    const int16_t named[][2] = {
        {1, VW_WINDOW_KIND_TIMELINE}, {2, VW_WINDOW_KIND_FIGURE_EDITOR}, {4, VW_WINDOW_KIND_FIGURE_EDITOR}};
    // The names are set even when the general record is missing; only the check marks below depend
    // on it.
    for (const auto& [box, kind] : named) {
        char name[VW_TITLE_SIZE] = "";
        vw_view_window_kind_name_get_f(kind, name);
        pdm_item_str_set(call.panel, int16_t(call.first + box), name);
    }
    for (int16_t box = 0; p && box < kWindowBoxes; ++box)
        pdm_item_value_set(call.panel, int16_t(call.first + box), *window_flag_of(p, box) ? 1 : 0);
    return kPanelDone;
}

int32_t pff_preference_filter_joint_names_f(int32_t selector, intptr_t globals, intptr_t panel, intptr_t first_item,
                                            intptr_t item_hit, intptr_t, intptr_t, intptr_t, intptr_t) {
    if (selector != ZV_SELECTOR_PANEL_INITIALIZE && selector != ZV_SELECTOR_ITEM_HIT) return EXC_ANSWER_NOT_HANDLED;
    const panel_call call = call_of(globals, panel, first_item, selector == ZV_SELECTOR_ITEM_HIT ? item_hit : 0);
    // Set-up comes through here too, so merely showing the panel adds an empty joint names record
    // to a directory that has none.
    DT_DATA_HNDL names = joint_names_get_or_create_f(call.directory);
    if (selector == ZV_SELECTOR_ITEM_HIT) {
        // Boxes 0 to 2 are stored as variables 1 to 3. The value is read from the check box
        // itself, not flipped from the stored one, so the record follows what the panel shows.
        if (names && call.hit >= 0 && call.hit < kJointNameBoxes)
            dtv_data_variable_char_set_f(names, call.hit + 1,
                                         char(pdm_item_value_get_f(call.panel, int16_t(call.first + call.hit))));
        return EXC_ANSWER_NOT_HANDLED;
    }
    for (int16_t box = 0; box < kJointNameBoxes; ++box) {
        // A variable that was never stored counts as 1, so a new record, or none at all, shows all
        // three boxes on.
        const char shown = names ? dtv_data_variable_char_get_f(names, box + 1, kJointNameShown) : kJointNameShown;
        pdm_item_value_set(call.panel, int16_t(call.first + box), shown ? 1 : 0);
    }
    return kPanelDone;
}
