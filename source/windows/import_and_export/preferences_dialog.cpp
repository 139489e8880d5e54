/*
 * Builds and runs the modal preferences dialog on top of the filter dialog class, and hooks it up
 * for the preferences commands. do_f creates the object, has preferences_dialog_init_e make the
 * window, and only then lets filters_list fill the list and choose the selected filter, because
 * the list belongs to a dialog that already exists. A failed set-up ends the run before anything
 * is listed. pdc_preferences_dialog_install must have run before the hooks can reach do_f.
 */
#include "import_and_export/preferences_dialog.h"

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "documents/preferences.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"

namespace {

constexpr int16_t kPreferencesTitleSize = 256;

// Lists the preference panels first, then every other kind in the registry's order, never the
// failed plug-ins; the first kind with a filter of select_format becomes *select_kind when it is 0.
void all_kinds_add(pdc_preferences_dialog_class* dialog, int32_t select_format, int32_t* select_kind) {
    dialog->kind_add(FLT_FILTER_KIND_PREFERENCES);
    DT_DATA_HNDL directory = flt_filter_kind_directory_hndl_get_f();
    for (int32_t i = 0; i < dt_data_element_count_get_f(directory); ++i) {
        const int32_t kind = dt_data_kind_get_f(dt_data_element_hndl_get_f(directory, i));
        if (kind == FLT_FILTER_KIND_FAILED_PLUG_IN) continue;
        dialog->kind_add(kind);
        if (*select_kind == 0 && select_format != 0 && flt_filter_format_data_hndl_get_f(kind, select_format))
            *select_kind = kind;
    }
}

} // namespace

int16_t pdc_preferences_dialog_class::do_f(DT_DATA_HNDL globals, int32_t kind, int32_t format, int32_t select_kind,
                                           int32_t select_format, int32_t panel_value, FM_FILE_IDENTIFIER_TYPE* file,
                                           int32_t panel_value2, const char* title, uint8_t only_with_dialog) {
    auto* dialog = new pdc_preferences_dialog_class;
    if (!dialog) return 0;
    const int32_t id =
        dialog->preferences_dialog_init_e(globals, title, only_with_dialog != 0, panel_value, file, panel_value2);
    // The object is not touched after -1: preferences_dialog_init_e has disposed it by then.
    if (id == -1) return 0;
    dialog->filters_list(kind, format, select_kind, select_format);
    // Keeps the low 8 bits of the ending item, so 257 would come back as 1 and -1 as 255.
    return int16_t(dialog->modal_run_f() & 0xff);
}

int32_t pdc_preferences_dialog_class::preferences_dialog_init_e(DT_DATA_HNDL globals, const char* title,
                                                                bool only_with_dialog, int32_t panel_value,
                                                                FM_FILE_IDENTIFIER_TYPE* file, int32_t panel_value2) {
    char command_name[kPreferencesTitleSize] = "";
    if (!title) title = cm_command_name_get_f(PF_COMMAND_PREFERENCES, command_name);
    if (!globals) globals = pf_preferences_directory_hndl_get_f();
    const int32_t id = filter_dialog_init_e(VW_WINDOW_KIND_FILTER_PREFERENCES, DIC_STYLE_MOVABLE_MODAL, title,
                                            PDC_TEMPLATE, globals, PDC_LIST_ITEM, PDC_PANEL_ITEM, PDC_DEFAULTS_ITEM,
                                            only_with_dialog, panel_value, file, panel_value2);
    // A window can be made and an error still be recorded; that case is turned into -1 here, with
    // the dialog disposed, so callers test one value only.
    if (id == -1 || !em_error_occurred_f()) return id;
    dispose();
    return -1;
}

void pdc_preferences_dialog_class::filters_list(int32_t kind, int32_t format, int32_t select_kind,
                                                int32_t select_format) {
    // The file's format is a fallback: a select_format given by the caller wins over it.
    if (select_format == 0 && file_get_f()) select_format = ffr_file_format_get_f(file_get_f());
    if (kind != 0) {
        if (format != 0)
            format_add(kind, format);
        else
            kind_add(kind);
        // A format to select is looked for under the one kind listed, whatever select_kind the
        // caller gave. With select_format 0 the caller's select_kind goes on unchanged.
        if (select_format != 0) select_kind = kind;
    } else {
        all_kinds_add(this, select_format, &select_kind);
    }
    format_list_default_select_f(select_kind, select_format);
}

void pdc_preferences_dialog_install() {
    // The braces keep any hook not set below from holding an indeterminate value.
    PF_PREFERENCES_HOOKS hooks{};
    hooks.dialog_do = pdc_preferences_dialog_class::do_f;
    pf_preferences_hooks.install(hooks);
}
