/*
 * Runs the modal dialog in which the user picks an export format, a frame range, an image size,
 * in-between frames and render settings. Opening it registers the formats, lists them by filter
 * kind and selects the one used last; a change of format then asks the chosen filter which groups
 * of items apply to it. The format and the button choices are written into the directory's export
 * options as they are made, while typed numbers stay in their fields until they are validated and
 * stored. Frames are counted from 1 on screen and from 0 in the options, so each crossing between
 * the two adds or subtracts one.
 */
#include "import_and_export/export_dialog.h"

#include <string>
#include <utility>

#include "view_framework/numeric_edits.h"
#include "view_framework/view_windows.h"
#include "camera/renderer_dialog.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "external_code_interface/filter_entry.h"
#include "import_and_export/export_commands.h"
#include "import_and_export/export_formats.h"
#include "platform/dialog.h"
#include "render/render_settings.h"

namespace {

constexpr int16_t kEdcDialogFont = 0;
constexpr int32_t kEdcMovieFormat = fourcc("MooV");
// Field names put into the refusal alerts as their first parameter, ahead of the low and high
// bounds.
constexpr char kEdcFromFrame[] = "From Frame";
constexpr char kEdcToFrame[] = "To Frame";
constexpr char kEdcHeight[] = "Height";
constexpr char kEdcWidth[] = "Width";

// A filter's format code is the kind of its own data record, so no separate lookup is needed.
int32_t edc_format_of(FTL_FILTER_DATA_HNDL filter) {
    return dt_data_kind_get_f(filter.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

// The filter's answer to a yes-or-no query of the Export dialog, loaded for the call: the low
// byte, or -1 when the filter cannot be had.
int32_t edc_filter_query_f(FTL_FILTER_DATA_HNDL filter, int32_t selector, DT_DATA_HNDL globals) {
    if (!filter) return -1;
    // The load is paired with the unload below, so the filter is held just for this one call.
    flt_filter_load_given_hndl_e(filter);
    // Two selectors hand the filter the globals' handle number as first argument. The others send
    // 0, which is why the frame range query can pass null globals.
    intptr_t first = 0;
    if (selector == ZV_SELECTOR_DIMENSIONS_SHOWN || selector == ZV_SELECTOR_INBETWEENS_HIDDEN)
        first = static_cast<intptr_t>(globals.number());
    const int32_t answer =
        exc_external_function_call_f(flt_filter_function_get_f(filter), selector, first, 0, 0, 0, 0, 0, 0, 0);
    flt_filter_unload_given_hndl(filter);
    // The mask keeps a filter's answer within 0 to 255, so it cannot be mistaken for the -1 above:
    // a filter that returned -1 itself would come out as 255.
    return answer & 0xff;
}

// Shows the alert naming the field and the bounds it takes, and leaves the field selected with
// the keyboard focus, ready to be typed over; false, for the dialog to stay.
bool edc_field_refuse_f(lge_long_edit_view_class* field, int16_t alert, const char* name, int32_t low, int32_t high) {
    dm_parameter_text_set(name, std::to_string(low).c_str(), std::to_string(high).c_str(), "");
    dm_alert_note_do_f(alert);
    field->keyboard_focus_set_f();
    field->select_default();
    return false;
}

} // namespace

// The formats are registered before the dialog is set up, since the set-up fills its list from the
// registered filters. The set-up runs while the arguments are evaluated, so modal_confirm_f
// receives its result, a window id or -1.
uint8_t edc_export_file_dialog_class::do_f(int32_t document, DT_DATA_HNDL directory, uint8_t animation_available,
                                           int32_t window) {
    flr_filter_register_export_file_formats_e();
    auto* dialog = new edc_export_file_dialog_class;
    if (!dialog) return 0;
    return modal_confirm_f(dialog, dialog->export_file_dialog_init_e(document, directory, animation_available, window));
}

int32_t edc_export_file_dialog_class::export_file_dialog_init_e(int32_t document, DT_DATA_HNDL directory,
                                                                uint8_t animation_available, int32_t window) {
    document_ = document;
    animation_available_ = animation_available;
    const int16_t kind = vw_view_window_kind_get_f(window);
    // From here on window_ is either a stage or camera window that can be recorded or -1, and -1
    // keeps the source line hidden for every format.
    window_ = animation_available && (kind == VW_WINDOW_KIND_STAGE || kind == VW_WINDOW_KIND_CAMERA) ? window : -1;
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    // Taken before any format is selected, because format_change overwrites file_format in the
    // same options. It serves to reselect the format below and later to tell whether the user
    // picked another one.
    format_at_open_ = options ? (*options)->file_format : 0;
    char title[256] = "";
    cm_command_name_get_f(EF_COMMAND_EXPORT, title);
    const int32_t id =
        filter_dialog_init_e(VW_WINDOW_KIND_EXPORT, DIC_STYLE_MOVABLE_MODAL, title, EDC_TEMPLATE, directory,
                             EDC_ITEM_LIST, EDC_ITEM_PANEL, FDC_NO_ITEM, false, document, nullptr, 0);
    if (id == -1) return -1;
    // The window can exist and an error still have been recorded while it was built; the dialog is
    // then disposed here and the caller sees the same -1.
    if (em_error_occurred_f()) {
        dispose();
        return -1;
    }
    if (window_ != -1) {
        char format[256] = "", title[256] = "", text[256] = "";
        st_indexed_str_get_f(EDC_STRING_LIST_TITLES,
                             kind == VW_WINDOW_KIND_CAMERA ? EDC_STRING_SOURCE_CAMERA : EDC_STRING_SOURCE_STAGE,
                             format);
        vw_view_window_title_get(window_, title);
        st_nprintf_f(text, sizeof text, format, title);
        item_string_set_e(EDC_ITEM_SOURCE, text);
    }
    // Adding the movie format ahead of the export filters puts it first in the list. Movie and
    // image formats need a window to play, so they are left out when no animation is available.
    if (animation_available_ && flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_IMAGE_RECORDER, kEdcMovieFormat))
        format_add(FLT_FILTER_KIND_IMAGE_RECORDER, kEdcMovieFormat);
    kind_add(FLT_FILTER_KIND_EXPORT);
    if (animation_available_) {
        // The movie is listed first already.
        for (int32_t i = 0; i < flt_filter_count_get_f(FLT_FILTER_KIND_IMAGE_RECORDER); ++i) {
            const int32_t format = flt_filter_format_get_by_index_f(FLT_FILTER_KIND_IMAGE_RECORDER, i);
            if (format != kEdcMovieFormat) format_add(FLT_FILTER_KIND_IMAGE_RECORDER, format);
        }
    }
    // The last format chosen is selected again, a movie or image format under its own kind.
    const bool recorded = animation_available_ &&
                          !flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_EXPORT, format_at_open_) &&
                          flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_IMAGE_RECORDER, format_at_open_);
    // A code found under both kinds is selected as an export filter, since recorded needs the
    // export kind to lack it. Without animation the recorder kind is not tried, as its formats
    // were not listed.
    format_list_default_select_f(recorded ? FLT_FILTER_KIND_IMAGE_RECORDER : FLT_FILTER_KIND_EXPORT, format_at_open_);
    return id;
}

EFO_EXPORT_FILE_OPTIONS_HNDL edc_export_file_dialog_class::export_file_options_hndl_get_f() const {
    return efo_export_file_options_hndl_get_f(filter_globals_get_f());
}

// A filter that does not handle the query still gets the range; having no filter at all hides it.
uint8_t edc_export_file_dialog_class::frame_range_visable_f() {
    const int32_t answer = edc_filter_query_f(filter_format_data_get_f(), ZV_SELECTOR_FRAME_RANGE_SHOWN, nullptr);
    if (answer == -1) return 0;
    return answer == EXC_ANSWER_NOT_HANDLED || answer != 0 ? 1 : 0;
}

void edc_export_file_dialog_class::frame_range_show() {
    item_show(EDC_ITEM_RANGE_BORDER);
    item_group_show(EDC_ITEM_ALL_FRAMES, EDC_ITEM_TO);
}

void edc_export_file_dialog_class::frame_range_hide() {
    item_group_hide(EDC_ITEM_ALL_FRAMES, EDC_ITEM_TO);
    item_hide(EDC_ITEM_RANGE_BORDER);
}

// The two settings items belong with the size: a format that takes no dimensions shows neither the
// export settings check nor the render settings button.
void edc_export_file_dialog_class::dimensions_show() {
    item_show(EDC_ITEM_SIZE_BORDER);
    item_group_show(EDC_ITEM_SIZE_FIRST, EDC_ITEM_CUSTOM_SIZE);
    item_show(EDC_ITEM_EXPORT_SETTINGS);
    item_show(EDC_ITEM_RENDER_SETTINGS);
}

void edc_export_file_dialog_class::dimensions_hide() {
    item_group_hide(EDC_ITEM_SIZE_FIRST, EDC_ITEM_CUSTOM_SIZE);
    item_hide(EDC_ITEM_SIZE_BORDER);
    item_hide(EDC_ITEM_EXPORT_SETTINGS);
    item_hide(EDC_ITEM_RENDER_SETTINGS);
}

// All three buttons are set from the one stored kind, so choosing one clears the other two.
void edc_export_file_dialog_class::demension_buttons_set(EFO_EXPORT_FILE_OPTIONS_HNDL options) {
    if (!options) return;
    const int16_t kind = (*options)->demensions_kind;
    item_value_set_e(EDC_ITEM_SCREEN_SIZE, kind == EFO_DIMENSIONS_SCREEN);
    item_value_set_e(EDC_ITEM_WINDOW_SIZE, kind == EFO_DIMENSIONS_WINDOW);
    item_value_set_e(EDC_ITEM_CUSTOM_SIZE, kind == EFO_DIMENSIONS_CUSTOM);
}

// Handles the export items itself and leaves the format list and panel to the base class. Button
// choices change the options right away; sizes and frame numbers go only into the fields, from
// which item_values_store_f reads them back.
int32_t edc_export_file_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f();
    const int32_t item = sender ? sender->id_get_f() : 0;
    if (!options) return fdc_filter_dialog_class::childs_message_f(sender, message, value);
    switch (item) {
    // Any message from the From or To field counts as choosing a range, so the user need not press
    // the range button first.
    case EDC_ITEM_ALL_FRAMES:
    case EDC_ITEM_FRAME_RANGE:
    case EDC_ITEM_FROM:
    case EDC_ITEM_TO:
        (*options)->all_frames = item == EDC_ITEM_ALL_FRAMES ? 1 : 0;
        if ((*options)->all_frames) {
            // All frames fills in the whole dance counted from 1: with last_key_frame 99 the
            // fields read 1 and 100.
            item_long_set_e(EDC_ITEM_FROM, 1);
            item_long_set_e(EDC_ITEM_TO, (*options)->last_key_frame + 1);
        }
        item_value_set_e(EDC_ITEM_ALL_FRAMES, (*options)->all_frames);
        item_value_set_e(EDC_ITEM_FRAME_RANGE, !(*options)->all_frames);
        return 1;
    // Working in either size field switches to the custom size. The numbers are left as they
    // stand, so a screen or window size can serve as the starting point.
    case EDC_ITEM_HEIGHT:
    case EDC_ITEM_WIDTH:
    case EDC_ITEM_CUSTOM_SIZE:
        (*options)->demensions_kind = EFO_DIMENSIONS_CUSTOM;
        demension_buttons_set(options);
        return 1;
    case EDC_ITEM_SCREEN_SIZE:
        (*options)->demensions_kind = EFO_DIMENSIONS_SCREEN;
        // Only the fields receive the screen's size here; height and width in the options follow
        // when the dialog is stored.
        item_long_set_e(EDC_ITEM_HEIGHT, (*options)->screen_height);
        item_long_set_e(EDC_ITEM_WIDTH, (*options)->screen_width);
        demension_buttons_set(options);
        return 1;
    case EDC_ITEM_WINDOW_SIZE:
        (*options)->demensions_kind = EFO_DIMENSIONS_WINDOW;
        item_long_set_e(EDC_ITEM_HEIGHT, (*options)->window_height);
        item_long_set_e(EDC_ITEM_WIDTH, (*options)->window_width);
        demension_buttons_set(options);
        return 1;
    case EDC_ITEM_EXPORT_SETTINGS:
        // The check's state lives in the item alone until item_values_store_f turns it into a
        // render settings reference.
        item_value_set_e(EDC_ITEM_EXPORT_SETTINGS, !item_value_get_f(EDC_ITEM_EXPORT_SETTINGS));
        item_enable_change(EDC_ITEM_RENDER_SETTINGS, item_value_get_f(EDC_ITEM_EXPORT_SETTINGS) != 0);
        return 1;
    case EDC_ITEM_RENDER_SETTINGS:
        if (item_is_enabled_f(EDC_ITEM_RENDER_SETTINGS))
            if (DT_DATA_HNDL settings = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_EXPORT))
                rrd_renderer_dialog_class::do_f(settings, document_);
        return 1;
    default: {
        const int32_t answer = fdc_filter_dialog_class::childs_message_f(sender, message, value);
        // A 0 from the base class is passed on as 1; its other answers go through unchanged.
        return answer == 0 ? 1 : answer;
    }
    }
}

// The number items must be long edits: the range setting and the validation find them by a cast to
// that class and skip a field that is anything else.
bool edc_export_file_dialog_class::item_create_f(int16_t n) {
    switch (n) {
    case EDC_ITEM_FROM:
    case EDC_ITEM_TO:
    case EDC_ITEM_INBETWEENS:
    case EDC_ITEM_HEIGHT:
    case EDC_ITEM_WIDTH: return lge_long_edit_view_class::long_edit_view_create_from_template_f(this, n) != nullptr;
    case EDC_ITEM_SIZE_BORDER:
    case EDC_ITEM_RANGE_BORDER: return true; // made by create_e around their items
    default: return fdc_filter_dialog_class::item_create_f(n);
    }
}

// Answers true on failure. The borders come after the template's items because each is drawn
// around a group that must already exist, and the size is calculated last so that it takes in the
// borders.
bool edc_export_file_dialog_class::create_e() {
    text_font_set(kEdcDialogFont);
    if (template_items_create_e()) return true;
    item_group_border_create_f(EDC_ITEM_SIZE_BORDER, EDC_ITEM_SIZE_FIRST, EDC_ITEM_CUSTOM_SIZE, EDC_STRING_LIST_TITLES,
                               0);
    item_group_border_create_f(EDC_ITEM_RANGE_BORDER, EDC_ITEM_ALL_FRAMES, EDC_ITEM_TO, EDC_STRING_LIST_TITLES, 1);
    if (!em_error_occurred_f()) size_calc();
    return em_error_occurred_f();
}

bool edc_export_file_dialog_class::item_values_set_e() {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f();
    if (options) {
        // A copy, so the values shown are those from the start even if setting an item changes the
        // options on the way.
        const EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT o = **options;
        item_long_set_e(EDC_ITEM_HEIGHT, o.height);
        item_long_set_e(EDC_ITEM_WIDTH, o.width);
        demension_buttons_set(options);
        for (int16_t field : {EDC_ITEM_FROM, EDC_ITEM_TO})
            if (auto* edit = dynamic_cast<lge_long_edit_view_class*>(child_find_f(field)))
                edit->range_set(1, o.last_key_frame + 1);
        // A frame of no pixels records nothing, and the size is stored in 16 bits.
        for (int16_t field : {EDC_ITEM_HEIGHT, EDC_ITEM_WIDTH})
            if (auto* edit = dynamic_cast<lge_long_edit_view_class*>(child_find_f(field)))
                edit->range_set(1, EDC_SIZE_MAX);
        // Unlike a size, zero is allowed here: it means no frames between the recorded ones.
        if (auto* edit = dynamic_cast<lge_long_edit_view_class*>(child_find_f(EDC_ITEM_INBETWEENS)))
            edit->range_set(0, EDC_INBETWEENS_MAX);
        // Stored frames count from 0: a start_frame of 0 is shown as 1, and item_values_store_f
        // takes the one off again.
        item_long_set_e(EDC_ITEM_FROM, o.start_frame + 1);
        item_long_set_e(EDC_ITEM_TO, o.end_frame + 1);
        item_long_set_e(EDC_ITEM_INBETWEENS, o.inbetween_frames);
        item_value_set_e(EDC_ITEM_ALL_FRAMES, o.all_frames);
        item_value_set_e(EDC_ITEM_FRAME_RANGE, !o.all_frames);
        DT_DATA_HNDL settings = dt_data_field_hndl_get_f(filter_globals_get_f(), EF_RENDER_SETTINGS_KIND);
        // The id of the referenced settings tells which choice was stored last; options without a
        // reference start with the export settings ticked.
        const bool export_settings = !settings || dt_data_id_get_f(settings) == RST_ID_EXPORT;
        item_value_set_e(EDC_ITEM_EXPORT_SETTINGS, export_settings);
        item_enable_change(EDC_ITEM_RENDER_SETTINGS, export_settings);
    }
    return fdc_filter_dialog_class::item_values_set_e();
}

// Answers false after an alert on the first bad field, which then has the focus. Fields hidden for
// the current format are not checked, so a number the user cannot see does not block the dialog. A
// From beyond To passes here and is settled when the values are stored.
bool edc_export_file_dialog_class::item_values_validate_f() {
    auto* from = dynamic_cast<lge_long_edit_view_class*>(child_find_f(EDC_ITEM_FROM));
    auto* to = dynamic_cast<lge_long_edit_view_class*>(child_find_f(EDC_ITEM_TO));
    if (from && to && from->visable_get_f()) { // else a format without a range
        // Both fields are read before either is refused, because each alert uses the other field's
        // number as a bound: a bad From is told it must lie between the minimum and To, a bad To
        // between From and the maximum.
        int32_t first = 0, last = 0;
        const bool first_valid = from->long_get_f(&first);
        const bool last_valid = to->long_get_f(&last);
        if (!first_valid) return edc_field_refuse_f(from, EDC_ALERT_RANGE, kEdcFromFrame, from->min_get_f(), last);
        if (!last_valid) return edc_field_refuse_f(to, EDC_ALERT_RANGE, kEdcToFrame, first, to->max_get_f());
    }
    for (const auto& [item, name] : {std::pair{EDC_ITEM_HEIGHT, kEdcHeight}, std::pair{EDC_ITEM_WIDTH, kEdcWidth}}) {
        auto* field = dynamic_cast<lge_long_edit_view_class*>(child_find_f(item));
        // Called with null, since only the validity matters here; the number itself is read at
        // storing.
        if (field && field->visable_get_f() && !field->long_get_f(nullptr))
            return edc_field_refuse_f(field, EDC_ALERT_SIZE_RANGE, name, field->min_get_f(), field->max_get_f());
    }
    return true;
}

// Answers false without options or when the From or in-betweens field cannot be read. What was
// written before that point stays in the options, so a false answer does not mean they are
// untouched.
bool edc_export_file_dialog_class::item_values_store_f() {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f();
    if (!options) return false;
    int32_t value = 0;
    if (item_long_get_f(EDC_ITEM_HEIGHT, &value)) (*options)->height = static_cast<int16_t>(value);
    if (item_long_get_f(EDC_ITEM_WIDTH, &value)) (*options)->width = static_cast<int16_t>(value);
    if (!item_long_get_f(EDC_ITEM_FROM, &value)) return false;
    (*options)->start_frame = value - 1;
    if (item_long_get_f(EDC_ITEM_TO, &value)) (*options)->end_frame = value - 1;
    // A reversed range becomes the single frame at its start: From 10 and To 5 are stored as 9 and
    // 4, and the end is then raised to 9.
    if ((*options)->end_frame < (*options)->start_frame) (*options)->end_frame = (*options)->start_frame;
    const bool inbetweens_read = item_long_get_f(EDC_ITEM_INBETWEENS, &value);
    // format_change has already written the new format into the options, so only format_at_open_
    // can show a change. With the name emptied, ef_export_file_name_propose builds one from the
    // document's name.
    if (inbetweens_read) {
        (*options)->inbetween_frames = static_cast<int16_t>(value);
        // Another format proposes a fresh name.
        if ((*options)->file_format != format_at_open_) (*options)->file_name[0] = 0;
    }
    DT_DATA_HNDL directory = filter_globals_get_f();
    // The old reference goes before the new one is added, so repeated use does not pile up render
    // settings in the directory.
    if (DT_DATA_HNDL old = dt_data_field_hndl_get_f(directory, EF_RENDER_SETTINGS_KIND))
        dt_data_element_data_hndl_delete(directory, old);
    // An unticked check stores a reference too, to the screen settings; its id is what
    // item_values_set_e reads to restore the check.
    const int32_t id = item_value_get_f(EDC_ITEM_EXPORT_SETTINGS) ? RST_ID_EXPORT : RST_ID_SCREEN;
    if (DT_DATA_HNDL settings = rst_render_settings_dir_get_with_elements_f(document_, id)) {
        // On a failure the options keep no render settings: the export then takes the document's.
        const int16_t errors = em_error_count_get_f();
        dt_data_element_reference_insert_f(directory, settings, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
        em_error_count_set(errors);
    }
    return inbetweens_read;
}

// Fits the dialog to the newly selected format. Whether it records a window is found by comparing
// filter handles, not codes, because one code may be registered both as an export filter and as an
// image recorder.
void edc_export_file_dialog_class::format_change() {
    fdc_filter_dialog_class::format_change();
    FTL_FILTER_DATA_HNDL filter = filter_format_data_get_f();
    EFO_EXPORT_FILE_OPTIONS_HNDL options = export_file_options_hndl_get_f();
    // Without a filter every optional group is hidden, and file_format keeps the last format that
    // was selected.
    if (!filter || !options) {
        frame_range_hide();
        dimensions_hide();
        item_group_hide(EDC_ITEM_INBETWEENS_LABEL, EDC_ITEM_INBETWEENS);
        item_hide(EDC_ITEM_SOURCE);
        return;
    }
    (*options)->file_format = edc_format_of(filter);
    // Only a movie or image format plays a window.
    if (window_ != -1 &&
        filter == flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_IMAGE_RECORDER, edc_format_of(filter)))
        item_show(EDC_ITEM_SOURCE);
    else
        item_hide(EDC_ITEM_SOURCE);
    DT_DATA_HNDL globals = filter_globals_get_f();
    // Any answer but 0 shows the size group.
    if (edc_filter_query_f(filter, ZV_SELECTOR_DIMENSIONS_SHOWN, globals) != 0)
        dimensions_show();
    else
        dimensions_hide();
    if (frame_range_visable_f())
        frame_range_show();
    else
        frame_range_hide();
    // This query asks the opposite of the one for dimensions: 0 shows the in-between items and any
    // other answer hides them.
    if (edc_filter_query_f(filter, ZV_SELECTOR_INBETWEENS_HIDDEN, globals) == 0)
        item_group_show(EDC_ITEM_INBETWEENS_LABEL, EDC_ITEM_INBETWEENS);
    else
        item_group_hide(EDC_ITEM_INBETWEENS_LABEL, EDC_ITEM_INBETWEENS);
}
