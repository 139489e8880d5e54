/*
 * Offers the movie format in the Export dialog and runs its compression settings dialog. The
 * registered entry function finds the export directory from its first argument and passes panel
 * set-up and item hits on; check boxes edit the stored options at once. The compression button
 * takes a picture of the front window and opens a modal dialog, which works on a copy of the
 * settings and hands it back only after OK with valid fields. The picture reaches the drawing
 * callback through one file-wide variable, so only one such dialog can run at a time.
 */
#include "import_and_export/movie_export_options.h"

#include <cmath>

#include "core/error_manager.h"
#include "core/utilities.h"
#include "external_code_interface/filter_registry.h"
#include "host/movie/movie.h"
#include "platform/dialog.h"
#include "filter_dialogs/portable_dialog_manager.h"
#include "view_framework/view_scrap.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kSelectorPanelInitialize = 1, kSelectorItemHit = 4, kSelectorDimensionsShown = 5,
                  kSelectorInbetweensHidden = 7, kNotHandled = 5;
// The position in this table is the button's place in the depth group: the item
// QC_ITEM_FIRST_DEPTH + 2 stands for 16. Table and dialog template must keep the same order.
constexpr int16_t kDepths[] = {32, 24, 16, 40};
constexpr int16_t kDocumentLayer = 32000;
constexpr int32_t kOptionsOpenAfterOffset = 84 + 3; // open_after_export of the kind-35 options

DT_DATA_HNDL export_options_get(DT_DATA_HNDL directory) {
    return directory ? dt_data_field_hndl_get_f(directory, QM_DATA_KIND_EXPORT_FILE_OPTIONS) : DT_DATA_HNDL();
}
// Gives a reference straight into the options record, so writing to it edits the options in place.
// Callers must first check that the record is long enough and that the handle is not empty.
uint8_t& open_after_export(DT_DATA_HNDL options) {
    return *reinterpret_cast<uint8_t*>(reinterpret_cast<char*>(*options) + kOptionsOpenAfterOffset);
}

// A picture of view item 0 of the front document window; null when there is none.
pic_picture_hndl front_window_picture_get() {
    const int32_t window = vw_view_window_find_layer_f(-1, -1, -2, 1, kDocumentLayer);
    vic_view_item_class* item = window >= 0 ? vi_view_item_hndl_get_f(window, 0) : nullptr;
    if (!item) return nullptr;
    // The count is put back after the attempt, so a picture that fails leaves no error behind to
    // disturb the export.
    const int16_t errors = em_error_count_get_f();
    pic_picture_hndl picture = vs_view_item_to_picture_e(item);
    em_error_count_set(errors); // no picture: the dialog shows none
    return picture;
}

// The picture the dialog's test-image item draws while the dialog runs.
pic_picture_hndl shown_test_image = nullptr;

// Called by the dialog whenever the item is drawn. Its parameters have no room for a picture,
// hence the file-wide variable; without a picture only the frame appears.
void test_image_draw(dm_dialog_ptr dialog, int16_t item) {
    gm_2d_rect_type r{};
    int16_t kind = 0;
    if (!dm_item_rect_get_f(dialog, item, &r, &kind)) return;
    gm_2d_rect_frame(&r);
    if (!shown_test_image) return;
    // Fitted inside the frame, keeping its proportions.
    const gm_2d_rect_type frame = pic_picture_frame_get_f(shown_test_image);
    const double w = frame.right - frame.left, h = frame.bottom - frame.top;
    // The 4 leaves a margin of two pixels on each side, inside the frame line.
    const double room_w = r.right - r.left - 4, room_h = r.bottom - r.top - 4;
    if (w <= 0 || h <= 0 || room_w <= 0 || room_h <= 0) return;
    // The smaller ratio makes both sides fit. A 400 by 300 picture in a 104 by 104 item has 100 by
    // 100 of room, so the scale is 0.25 and it is drawn 100 by 75, 2 from the left and 14 from the
    // top. Small pictures are enlarged in the same way.
    const double scale = std::min(room_w / w, room_h / h);
    const int16_t dw = int16_t(w * scale), dh = int16_t(h * scale);
    const int16_t left = int16_t(r.left + (r.right - r.left - dw) / 2),
                  top = int16_t(r.top + (r.bottom - r.top - dh) / 2);
    const gm_2d_rect_type at{top, left, int16_t(top + dh), int16_t(left + dw)};
    pic_picture_draw(shown_test_image, &at);
}

// The chosen argument is an item number, whereas radio_group_get returns a place counted from 0.
// Writing every button of the group clears the old choice; a number outside the group leaves none
// set.
void radio_group_set(dm_dialog_ptr dialog, int16_t first, int16_t count, int16_t chosen) {
    for (int16_t i = 0; i < count; ++i) dm_item_value_set(dialog, int16_t(first + i), first + i == chosen ? 1 : 0);
}

int16_t radio_group_get(dm_dialog_ptr dialog, int16_t first, int16_t count) {
    for (int16_t i = 0; i < count; ++i)
        if (dm_item_value_get_f(dialog, int16_t(first + i))) return i;
    // With no button set the first one counts as chosen, so the result is a valid index for any
    // group that is not empty.
    return 0;
}

// Buttons follow the order of the known codecs, which settings_take relies on to turn a button
// back into a type. A codec type or depth that is not in its table shows as the first button.
void settings_show(dm_dialog_ptr dialog, const QM_COMPRESSION_SETTINGS_TYPE& s) {
    const auto& codecs = hmv_codecs_known();
    int16_t codec = 0;
    for (size_t i = 0; i < codecs.size(); ++i) {
        const int16_t item = int16_t(QC_ITEM_FIRST_CODEC + i);
        dm_item_control_enable_change(dialog, item, hmv_codec_present_f(codecs[i].type));
        if (int32_t(codecs[i].type) == s.codec_type) codec = int16_t(i);
    }
    radio_group_set(dialog, QC_ITEM_FIRST_CODEC, int16_t(codecs.size()), int16_t(QC_ITEM_FIRST_CODEC + codec));
    int16_t depth = 0;
    for (int16_t i = 0; i < int16_t(std::size(kDepths)); ++i)
        if (kDepths[i] == s.depth) depth = i;
    radio_group_set(dialog, QC_ITEM_FIRST_DEPTH, int16_t(std::size(kDepths)), int16_t(QC_ITEM_FIRST_DEPTH + depth));
    // Quality is shown as a percentage of HMV_QUALITY_LOSSLESS, so half of that value appears as
    // 50.
    dm_item_long_set(dialog, QC_ITEM_QUALITY, int32_t(std::lround(s.spatial_quality * 100.0 / HMV_QUALITY_LOSSLESS)));
    // The rate is a fixed-point number in which QM_FIXED_ONE is 1.0: 15 times QM_FIXED_ONE appears
    // as 15.00.
    dm_item_float_set(dialog, QC_ITEM_RATE, float(s.frame_rate) / QM_FIXED_ONE, 2);
    dm_item_long_set(dialog, QC_ITEM_KEY_FRAMES, s.key_frame_rate);
}

// Reads the fields back; false when one was out of range (its alert shown, the field reset).
bool settings_take(dm_dialog_ptr dialog, QM_COMPRESSION_SETTINGS_TYPE& s) {
    int32_t quality = 0, key_frames = 0;
    float rate = 0;
    // The checks stop at the first refused field, so one attempt gives one alert at most. The
    // values go into locals first, which leaves the settings unchanged on failure.
    if (dm_item_valid_long_get_f(dialog, QC_ITEM_QUALITY, &quality, 50, 0, 100, 0, 0) != 1 ||
        dm_item_valid_float_get_f(dialog, QC_ITEM_RATE, &rate, 30.0f, 0.1f, 1000.0f, 0, 0) != 1 ||
        dm_item_valid_long_get_f(dialog, QC_ITEM_KEY_FRAMES, &key_frames, 0, 0, 100000, 0, 0) != 1)
        return false;
    s.codec_type = int32_t(
        hmv_codecs_known()[size_t(radio_group_get(dialog, QC_ITEM_FIRST_CODEC, int16_t(hmv_codecs_known().size())))]
            .type);
    s.codec = 0;
    s.depth = kDepths[radio_group_get(dialog, QC_ITEM_FIRST_DEPTH, int16_t(std::size(kDepths)))];
    s.spatial_quality = int32_t(std::lround(quality * HMV_QUALITY_LOSSLESS / 100.0));
    // The tolerance is half of the last decimal shown, 0.005. A stored 29.97003 appears as 29.97
    // and differs by 0.00003 when read back, so the stored rate stays; typing 30 differs by about
    // 0.03 and replaces it.
    const int32_t fixed = int32_t(std::lround(double(rate) * QM_FIXED_ONE));
    // A rate left as shown keeps its exact stored value (the field shows two decimals).
    if (std::abs(fixed - s.frame_rate) > QM_FIXED_ONE / 200) s.frame_rate = fixed;
    s.key_frame_rate = key_frames;
    return true;
}

} // namespace

// The answer is true after Cancel as well, with the caller's settings unchanged; false means that
// no dialog was shown.
bool qc_qt_compression_dialog_do_f(QM_COMPRESSION_SETTINGS_TYPE* settings, pic_picture_hndl test_image) {
    if (!settings) return false;
    QM_COMPRESSION_SETTINGS_TYPE working = *settings;
    wt_wait_off();
    dm_dialog_ptr dialog = dm_centered_dialog_get_f(QC_DIALOG_TEMPLATE);
    if (!dialog) return false;
    // Set before the dialog is shown, since the first drawing of the item already needs it.
    shown_test_image = test_image;
    dm_user_item_proc_set(dialog, QC_ITEM_TEST_IMAGE, test_image_draw);
    settings_show(dialog, working);
    dm_item_select_set(dialog, QC_ITEM_RATE, 0, DM_SELECT_ALL_END);
    dm_dialog_show(dialog);
    const int16_t codec_count = int16_t(hmv_codecs_known().size());
    // An OK with a refused field matches no branch that leaves the loop, so the dialog stays open
    // for a correction. An item of 0 ends it like Cancel.
    for (;;) {
        int16_t item = 0;
        dm_modal_dialog(dm_dialog_default_filter, &item);
        if (item >= QC_ITEM_FIRST_CODEC && item < QC_ITEM_FIRST_CODEC + codec_count)
            radio_group_set(dialog, QC_ITEM_FIRST_CODEC, codec_count, item);
        else if (item >= QC_ITEM_FIRST_DEPTH && item < QC_ITEM_FIRST_DEPTH + int16_t(std::size(kDepths)))
            radio_group_set(dialog, QC_ITEM_FIRST_DEPTH, int16_t(std::size(kDepths)), item);
        else if (item == QC_ITEM_OK && settings_take(dialog, working)) {
            *settings = working;
            break;
        } else if (item == QC_ITEM_CANCEL || item == 0)
            break;
    }
    // The caller may dispose the picture as soon as this function returns, so the pointer must not
    // remain for a later drawing call.
    shown_test_image = nullptr;
    dm_dialog_dispose(dialog);
    return true;
}

bool qm_compression_dialog_do_f(DT_DATA_HNDL directory, pic_picture_hndl test_image) {
    QM_COMPRESSION_PARAMS_HNDL params = qm_compression_params_get_f(directory);
    if (!params) return false;
    QM_COMPRESSION_SETTINGS_TYPE settings = (*params)->settings;
    // Cancel and an untouched rate both leave the frame rate equal to this value, and the base
    // rate is then not written.
    const int32_t remembered = settings.frame_rate;
    if (!qc_qt_compression_dialog_do_f(&settings, test_image)) return false;
    (*params)->settings = settings;
    // The user's rate holds until the export rate changes.
    int32_t rate = 0;
    if (settings.frame_rate != remembered && qm_export_frame_rate_get_f(directory, &rate))
        (*params)->frame_rate_base = rate;
    return true;
}

void mof_movie_output_filter_register() {
    flt_filter_format_register_e(FLT_FILTER_KIND_IMAGE_RECORDER, MOF_FORMAT_MOVIE, false, MOF_ICON, "Movie",
                                 mof_movie_output_filter_f, MOF_PANEL_TEMPLATE, 0, nullptr);
}

// For the item hit, a4 is the address of the item number and a3 the base from which the panel's
// items are counted.
int32_t mof_movie_output_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t,
                                  intptr_t, intptr_t, intptr_t) {
    const DT_DATA_HNDL directory = fdt_filter_export_file_directory_get_f(a1);
    switch (selector) {
    case kSelectorPanelInitialize:
        return mof_movie_dialog_initialize_f(directory, reinterpret_cast<void*>(a2), int16_t(a3));
    case kSelectorItemHit:
        return mof_movie_dialog_item_hit_f(directory, reinterpret_cast<void*>(a2), int16_t(a3),
                                           reinterpret_cast<const int16_t*>(a4));
    case kSelectorDimensionsShown: return 1;
    case kSelectorInbetweensHidden: return 0;
    default: return kNotHandled;
    }
}

uint8_t mof_movie_dialog_initialize_f(DT_DATA_HNDL directory, void* panel, int16_t item_base) {
    DT_DATA_HNDL options = export_options_get(directory);
    // The flag's byte lies at offset 87, so a record with a size of 87 or less does not hold it
    // and the panel is not set up.
    if (!options || (*options)->size <= kOptionsOpenAfterOffset) return 0;
    pdm_item_value_set(panel, int16_t(item_base + MOF_ITEM_OPEN_AFTER), open_after_export(options));
    // Opening the movie needs the movie window, which this program does not have yet.
    pdm_item_enable_change(panel, int16_t(item_base + MOF_ITEM_OPEN_AFTER), 0);
    // Without movie options these two boxes are left as they are, and the panel still counts as
    // initialised.
    if (QM_MOVIE_OPTIONS_HNDL movie = qm_quicktime_movie_options_get_f(directory)) {
        pdm_item_value_set(panel, int16_t(item_base + MOF_ITEM_FLATTEN), (*movie)->flatten);
        pdm_item_value_set(panel, int16_t(item_base + MOF_ITEM_SOUNDTRACK), (*movie)->copy_soundtrack);
    }
    return 1;
}

uint8_t mof_movie_dialog_item_hit_f(DT_DATA_HNDL directory, void* panel, int16_t item_base, const int16_t* item) {
    if (!item) return 0;
    // Panel items are numbered from the base: with a base of 24, item 26 gives 2. Calls that set a
    // panel item need the full number, which is why they pass *item and not hit.
    const int16_t hit = int16_t(*item - item_base);
    if (hit == MOF_ITEM_COMPRESSION) {
        // The picture is made before the settings dialog opens and stays owned here; it has to
        // live until that dialog has closed.
        pic_picture_hndl picture = front_window_picture_get();
        qm_compression_dialog_do_f(directory, picture);
        pic_picture_dispose(picture);
        return 1;
    }
    if (hit == MOF_ITEM_OPEN_AFTER) {
        if (DT_DATA_HNDL options = export_options_get(directory);
            options && (*options)->size > kOptionsOpenAfterOffset) {
            uint8_t& value = open_after_export(options);
            // Any nonzero value counts as set, so the stored flag becomes exactly 0 or 1, and the
            // box is then drawn from the stored value.
            value = value ? 0 : 1;
            pdm_item_value_set(panel, *item, value);
        }
        return 0;
    }
    // The two remaining boxes live in the movie options; when that record cannot be had, the hit
    // changes nothing.
    QM_MOVIE_OPTIONS_HNDL movie = qm_quicktime_movie_options_get_f(directory);
    if (!movie) return 0;
    if (hit == MOF_ITEM_FLATTEN) {
        (*movie)->flatten = (*movie)->flatten ? 0 : 1;
        pdm_item_value_set(panel, *item, (*movie)->flatten);
    } else if (hit == MOF_ITEM_SOUNDTRACK) {
        (*movie)->copy_soundtrack = (*movie)->copy_soundtrack ? 0 : 1;
        pdm_item_value_set(panel, *item, (*movie)->copy_soundtrack);
    }
    return 0;
}
