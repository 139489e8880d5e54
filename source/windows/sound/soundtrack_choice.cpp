/*
 * Lets the user pick a soundtrack file for a clock parameter record and, when the file is an audio
 * CD track, type two label texts for it. The static do_f of the choose dialog is the way in: it
 * opens the file chooser directly or runs the dialog, and both ways store the path through
 * mdc_movie_choose_f. Label texts are read from either record layout, but written only after
 * cd_param_hndl_get_f has brought the record to the current one.
 */
#include "sound/soundtrack_choice.h"

#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "file/file_formats.h"
#include "platform/file_choosers.h"
#include "platform/file_dialogs.h"
#include "platform/file_path_menu.h"
#include "platform/menu.h"
#include "timers/timer_quicktime_movie.h"
#include "view_framework/popup_menus.h"

namespace {

constexpr int16_t kMdcDialogFont = 0;
constexpr int16_t kMdcCdTitleIndex = 0;
constexpr int16_t kMdcPathMenuFirstItem = 1;
constexpr int16_t kMdcMovieFilters = 9; // non-image import filters
constexpr int16_t kMdcSoundFilters = 8; // sound importers and converters

// The pointer comes from the handle's block, so fetch it again after anything that can resize the
// record.
MDC_CD_LABEL_TYPE* mdc_label_of(DT_DATA_HNDL label) { return *label.as<MDC_CD_LABEL_TYPE>(); }

// The handle must not be null; callers test it first.
int32_t mdc_label_size(DT_DATA_HNDL label) { return mdc_label_of(label)->header.fixed_size; }

// Size is tested before version: an old record of 160 bytes fails against the 186 needed, and its
// version is not looked at.
bool mdc_label_current_f(DT_DATA_HNDL label) {
    return label && mdc_label_size(label) >= int32_t(sizeof(MDC_CD_LABEL_TYPE)) &&
           mdc_label_of(label)->header.version >= MDC_LABEL_VERSION;
}

// Copies at most 50 characters of the text, ended.
void mdc_label_copy(char* out, const char* text) {
    // The output needs 51 bytes. A text of 60 characters gives n = 50 and the end mark goes to
    // out[50]; a shorter one is copied whole.
    const size_t n = strnlen(text, MDC_LABEL_TEXT_LENGTH);
    std::memcpy(out, text, n);
    out[n] = 0;
}

// The window title: string 17026, or in CD mode the first text of list 3260.
void mdc_title_get(char* title, bool cd) {
    if (cd)
        st_indexed_str_get_f(MDC_STRING_LIST_CD, kMdcCdTitleIndex, title);
    else
        st_string_get_f(title, MDC_STRING_TITLE);
}

// Returning true moves on to the next volume and false ends the search, so the first CD found is
// kept.
bool mdc_cd_visit(FM_FILE_IDENTIFIER_TYPE* volume, void* out) {
    if (ffr_file_format_get_f(volume) != MDC_FORMAT_CD) return true;
    *static_cast<FM_FILE_IDENTIFIER_TYPE*>(out) = *volume;
    return false;
}

// Asks for a MIDI file in an open dialog whose kind pop-up lists MIDI files only.
bool mdc_midi_file_ask_f(FM_FILE_IDENTIFIER_TYPE* out) {
    const int16_t menu = mn_menu_create(" ");
    if (menu == 0) return false;
    DT_DATA_HNDL map = fmd_kind_active_menu_map_create_f(menu, 0);
    bool chosen = false;
    // The dialog opens only when the map exists and took the MIDI format; otherwise chosen stays
    // false and the clean-up below still runs.
    if (map && fmd_kind_active_menu_map_format_add_f(map, MDC_FORMAT_MIDI) != 0)
        chosen = fmd_open_file_name_get_f(out, "MIDI", "", menu, map);
    dt_data_dispose(map);
    mn_menu_dispose(menu);
    return chosen;
}

} // namespace

bool mdc_cd_labels_get_f(DT_DATA_HNDL label, char* first, char* second) {
    first[0] = second[0] = 0;
    if (mdc_label_current_f(label)) {
        mdc_label_copy(first, mdc_label_of(label)->label_1);
        mdc_label_copy(second, mdc_label_of(label)->label_2);
        return true;
    }
    // Anything that is not current but has at least 160 bytes is read by the old offsets. The
    // second text starts at 109 and at most 50 bytes are looked at, up to 158, so the size test
    // covers both reads.
    if (!label || mdc_label_size(label) < MDC_LABEL_OLD_SIZE) return false;
    const char* bytes = reinterpret_cast<const char*>(mdc_label_of(label));
    // A full first text runs from 59 to 108 with the second right behind it; the limit of 50 in
    // the copy keeps them apart.
    mdc_label_copy(first, bytes + MDC_LABEL_OLD_FIRST);
    mdc_label_copy(second, bytes + MDC_LABEL_OLD_SECOND);
    return true;
}

bool mdc_cd_track_is_f(FP_FILE_PATH_TYPE path) {
    if (!path) return false;
    FM_FILE_IDENTIFIER_TYPE file{};
    // A path whose file is not found is an ordinary answer here, so the error count is put back.
    // Otherwise item_values_set_e, which ends by asking whether an error occurred, could report a
    // failure.
    const int16_t errors = em_error_count_get_f();
    const bool found = fp_file_path_indentifier_get_f(path, &file) == 1;
    em_error_count_set(errors);
    return found && ffr_file_format_get_f(&file) == MDC_FORMAT_CD_TRACK;
}

bool mdc_find_cd_f(FM_FILE_IDENTIFIER_TYPE* out) {
    FM_FILE_IDENTIFIER_TYPE found{};
    // A true result means the visitor never stopped the walk, so there is no CD and out is left
    // untouched.
    if (vol_volumes_traverse_f(mdc_cd_visit, &found)) return false;
    *out = found;
    return true;
}

bool mdc_movie_choose_f(DT_DATA_HNDL record, int32_t format) {
    FM_FILE_IDENTIFIER_TYPE file{};
    if (format == MDC_FORMAT_MIDI) {
        if (!mdc_midi_file_ask_f(&file)) return false;
    } else {
        bool flag = false;
        if (!fc_movie_file_identifier_get_f(&file, &flag, true, true, false)) return false;
    }
    // Reached only with a file chosen; cancelling returns earlier, before the record is touched.
    return tqm_timer_quicktime_movie_file_path_set_f(record, &file);
}

// ---- The choose dialog ----

bool mdc_movie_dialog_choose_class::do_f(DT_DATA_HNDL record, uint8_t cd_mode, int32_t format) {
    FP_FILE_PATH_TYPE path = tqm_timer_quicktime_movie_file_path_get_f(record);
    bool result;
    // In CD mode a path to a movie file goes to the chooser, and a path to a CD track goes to the
    // dialog. Outside CD mode any path goes to the dialog.
    if (!path || (cd_mode && !mdc_cd_track_is_f(path))) {
        FM_FILE_IDENTIFIER_TYPE cd{};
        if (cd_mode && mdc_find_cd_f(&cd)) fmd_default_location_set_f(&cd);
        result = mdc_movie_choose_f(record, format);
    } else {
        auto* dialog = new mdc_movie_dialog_choose_class;
        // Both values must be set before the dialog runs, because movie_choose_f reads them when
        // Choose is pressed.
        dialog->cd_mode_ = cd_mode;
        dialog->format_ = format;
        char title[256] = "";
        mdc_title_get(title, cd_mode);
        if (dialog->data_dialog_init_e(VW_WINDOW_KIND_MOVIE_CHOICE, DIC_STYLE_MOVABLE_MODAL, title, MDC_CHOOSE_TEMPLATE,
                                       record) == -1)
            return false;
        result = dialog->modal_run_ok_f();
    }
    // The path is fetched again since the choice may have replaced it. The label dialog's result
    // is ignored, so cancelling the labels does not undo the chosen soundtrack.
    if (result && mdc_cd_track_is_f(tqm_timer_quicktime_movie_file_path_get_f(record)))
        mdc_movie_dialog_label_class::do_f(record);
    return result;
}

bool mdc_movie_dialog_choose_class::movie_choose_f() {
    DT_DATA_HNDL record = data_modified_get_f();
    FM_FILE_IDENTIFIER_TYPE cd{};
    if (cd_mode_ && mdc_find_cd_f(&cd)) fmd_default_location_set_f(&cd);
    const bool chosen = record && mdc_movie_choose_f(record, format_);
    // The new file can differ in kind from the last, so both the path menu and the labels are
    // worked out again.
    if (chosen) item_values_set_e();
    return chosen;
}

FP_FILE_PATH_TYPE mdc_movie_dialog_choose_class::file_path_get_f() {
    return tqm_timer_quicktime_movie_file_path_get_f(data_modified_get_f());
}

// The pop-up is not disposed here; only the pointer is dropped, before the base takes the dialog
// down.
void mdc_movie_dialog_choose_class::dispose() {
    path_menu_ = nullptr;
    dtd_data_dialog_class::dispose();
}

bool mdc_movie_dialog_choose_class::create_e() {
    text_font_set(kMdcDialogFont);
    return dtd_data_dialog_class::create_e();
}

bool mdc_movie_dialog_choose_class::item_create_f(int16_t n) {
    if (n != MDC_ITEM_PATH) return dtd_data_dialog_class::item_create_f(n);
    path_menu_ = pmc_popup_menu_control::popup_menu_control_create_from_template_f(this, n, 0, 0, 0);
    return path_menu_ != nullptr;
}

// True means an error, as with create_e. The pop-up may be null, and then only the labels are
// handled.
bool mdc_movie_dialog_choose_class::item_values_set_e() {
    FP_FILE_PATH_TYPE path = file_path_get_f();
    if (path_menu_) {
        fp_file_path_menu_build(path, path_menu_->menu_id_get_f(), kMdcPathMenuFirstItem);
        path_menu_->menu_change_handle();
        // The value is set last, because it selects an item of the menu just rebuilt.
        path_menu_->value_set(kMdcPathMenuFirstItem);
    }
    char first[MDC_LABEL_TEXT_LENGTH + 1], second[MDC_LABEL_TEXT_LENGTH + 1];
    // The track test comes first, so a label record left from an earlier CD track is not shown
    // beside an ordinary movie file.
    if (mdc_cd_track_is_f(path) &&
        mdc_cd_labels_get_f(dt_data_field_hndl_get_f(data_modified_get_f(), MDC_LABEL_KIND), first, second)) {
        item_string_set_e(MDC_ITEM_LABEL_1, first);
        item_string_set_e(MDC_ITEM_LABEL_2, second);
    } else {
        // Hides the range 7 to 10, both texts and their titles, which relies on those item numbers
        // staying consecutive.
        item_group_hide(MDC_ITEM_LABEL_1, MDC_ITEM_LABEL_2_TITLE);
    }
    return em_error_occurred_f();
}

int32_t mdc_movie_dialog_choose_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    // The base sees each message first, and what it handles goes no further.
    if (dtd_data_dialog_class::childs_message_f(sender, message, value)) return 1;
    // A null sender becomes item 0, which matches no case.
    switch (sender ? sender->id_get_f() : 0) {
    case MDC_ITEM_CHOOSE: movie_choose_f(); break;
    case MDC_ITEM_LOCATE:
        if (FP_FILE_PATH_TYPE path = file_path_get_f(); path && fp_file_path_locate_file_f(path) == 1)
            item_values_set_e();
        break;
    default: break;
    }
    return 1;
}

// ---- The label dialog ----

bool mdc_movie_dialog_label_class::do_f(DT_DATA_HNDL record) {
    auto* dialog = new mdc_movie_dialog_label_class;
    char title[256] = "";
    mdc_title_get(title, true);
    if (dialog->data_dialog_init_e(VW_WINDOW_KIND_MOVIE_LABEL, MDC_LABEL_STYLE, title, MDC_LABEL_TEMPLATE, record) ==
        -1)
        return false;
    // The dialog can be made and still have left an error; it is then disposed here, since it will
    // not run.
    if (em_error_occurred_f()) {
        dialog->dispose();
        return false;
    }
    return dialog->modal_run_ok_f();
}

// Returns a current record as it is, appends one when there is none, and converts an older one in
// place. Callers may therefore write label_1 and label_2 at their current offsets whenever the
// result is not null.
DT_DATA_HNDL mdc_movie_dialog_label_class::cd_param_hndl_get_f() {
    DT_DATA_HNDL record = data_modified_get_f();
    if (!record) return DT_DATA_HNDL();
    DT_DATA_HNDL label = dt_data_field_hndl_get_f(record, MDC_LABEL_KIND);
    if (mdc_label_current_f(label)) return label;
    if (!label) {
        if (!dt_data_element_add_without_template_f(record, -1, MDC_LABEL_KIND, sizeof(MDC_CD_LABEL_TYPE), 0,
                                                    DT_ELEMENT_KIND_NULL))
            return DT_DATA_HNDL();
        label = dt_data_field_hndl_get_f(record, MDC_LABEL_KIND);
        // Without the version the new record would not count as current, and its texts would be
        // read at the old offsets.
        mdc_label_of(label)->header.version = MDC_LABEL_VERSION;
        return label;
    }
    // An older record: its texts move behind the header, which gets its own fields back.
    char first[MDC_LABEL_TEXT_LENGTH + 1], second[MDC_LABEL_TEXT_LENGTH + 1];
    // The texts are saved first because their old bytes, 59 to 159, lie in the area cleared below.
    mdc_cd_labels_get_f(label, first, second);
    // A true result is a failure.
    if (dt_data_fixed_size_change_e(label, sizeof(MDC_CD_LABEL_TYPE))) return DT_DATA_HNDL();
    MDC_CD_LABEL_TYPE* l = mdc_label_of(label);
    if (!l) return DT_DATA_HNDL();
    const size_t cleared_from = offsetof(DT_DATA_HEADER_TYPE_STRUCT, selection_before);
    // Header fields before selection_before keep their values; the rest of the header and both
    // texts are zeroed. The version is written afterwards so that the clearing cannot wipe it.
    std::memset(reinterpret_cast<char*>(l) + cleared_from, 0, sizeof(MDC_CD_LABEL_TYPE) - cleared_from);
    l->header.version = MDC_LABEL_VERSION;
    mdc_label_copy(l->label_1, first);
    mdc_label_copy(l->label_2, second);
    return label;
}

bool mdc_movie_dialog_label_class::create_e() {
    text_font_set(kMdcDialogFont);
    if (dtd_data_dialog_class::create_e()) return true;
    // The field can be looked up only after the base has created the items, so a failed creation
    // returns before this.
    if (ve_view_class* field = item_get_f(MDC_LABEL_ITEM_1)) field->keyboard_focus_set_f();
    return false;
}

bool mdc_movie_dialog_label_class::item_values_store_f() {
    // An older record is converted here, when the fields are stored; reading its labels leaves it
    // in the old layout.
    DT_DATA_HNDL label = cd_param_hndl_get_f();
    if (!label) return false;
    char first[256] = "", second[256] = "";
    // The size passed is 51, which leaves room for 50 characters and the end mark.
    item_string_get(MDC_LABEL_ITEM_1, first, MDC_LABEL_TEXT_LENGTH + 1);
    item_string_get(MDC_LABEL_ITEM_2, second, MDC_LABEL_TEXT_LENGTH + 1);
    MDC_CD_LABEL_TYPE* l = mdc_label_of(label);
    if (!l) return false;
    mdc_label_copy(l->label_1, first);
    mdc_label_copy(l->label_2, second);
    return true;
}
