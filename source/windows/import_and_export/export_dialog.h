// The Export dialog: the list of export formats and, as far as the chosen format wants them,
// the frame range, the in-between count, the frame size and the render settings, over a dance
// document's export-options directory, which it edits in place (Cancel puts it back). The
// chosen format's own options stand in its panel below.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "dance/export_options.h"
#include "filter_dialogs/filter_dialog.h"

constexpr int16_t EDC_TEMPLATE = 2500;
constexpr int16_t EDC_STRING_LIST_TITLES = 2060; // 0 the frame-size group, 1 the frame range
constexpr int16_t EDC_ALERT_RANGE = 254;
constexpr int16_t EDC_ALERT_SIZE_RANGE = 256; // a frame size outside 1 to EDC_SIZE_MAX pixels
constexpr int16_t EDC_SIZE_MAX = 32767;
constexpr int16_t EDC_INBETWEENS_MAX = 300;

// The dialog's items.
enum : int16_t {
    EDC_ITEM_LIST = 4,
    EDC_ITEM_ALL_FRAMES = 5,
    EDC_ITEM_FRAME_RANGE = 6,
    EDC_ITEM_FROM = 7,
    EDC_ITEM_TO = 9,
    EDC_ITEM_INBETWEENS_LABEL = 10,
    EDC_ITEM_INBETWEENS = 11,
    EDC_ITEM_SIZE_FIRST = 12,
    EDC_ITEM_HEIGHT = 13,
    EDC_ITEM_WIDTH = 15,
    EDC_ITEM_SCREEN_SIZE = 16,
    EDC_ITEM_WINDOW_SIZE = 17,
    EDC_ITEM_CUSTOM_SIZE = 18,
    EDC_ITEM_EXPORT_SETTINGS = 19,
    EDC_ITEM_RENDER_SETTINGS = 20,
    EDC_ITEM_SIZE_BORDER = 21,
    EDC_ITEM_RANGE_BORDER = 22,
    EDC_ITEM_PANEL = 23,
    EDC_ITEM_SOURCE = 24, // the window a movie or image format records
};
// Items of list 2060 naming that window: one %s, the window's title.
constexpr int16_t EDC_STRING_SOURCE_STAGE = 4, EDC_STRING_SOURCE_CAMERA = 5;

class edc_export_file_dialog_class : public fdc_filter_dialog_class {
public:
    // Runs the dialog modally on the document's options directory; with animation available
    // (a stage or camera window) the movie and image formats are offered before and after the
    // document-export formats, and while one of them is chosen the dialog names `window`, the
    // stage or camera window it records (-1: none named). True when confirmed with OK; false on
    // Cancel and when the dialog cannot be made.
    static uint8_t do_f(int32_t document, DT_DATA_HNDL directory, uint8_t animation_available, int32_t window);
    // The dialog made and filled, not yet run: its window id, or -1 (the object disposed).
    int32_t export_file_dialog_init_e(int32_t document, DT_DATA_HNDL directory, uint8_t animation_available,
                                      int32_t window);

    // The options record being edited.
    EFO_EXPORT_FILE_OPTIONS_HNDL export_file_options_hndl_get_f() const;
    // Whether the chosen format wants a frame range: 0 without a format, else its answer to
    // 'FLFR' (5, not handled, counts as yes).
    uint8_t frame_range_visable_f();
    void frame_range_show();
    void frame_range_hide();
    void dimensions_show();
    void dimensions_hide();
    // Checks the size radio button of the options' size kind.
    void demension_buttons_set(EFO_EXPORT_FILE_OPTIONS_HNDL options);

    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // The number fields (7, 9, 11, 13, 15) as whole-number fields, the borders' places empty.
    bool item_create_f(int16_t n) override;
    // The base items, then the two group borders.
    bool create_e() override;
    bool item_values_set_e() override;
    bool item_values_store_f() override;
    // From and To within their ranges, else alert 254, and a shown height and width within 1 to
    // EDC_SIZE_MAX, else alert 256; the dialog stays, the refused field selected for typing.
    bool item_values_validate_f() override;
    // The base's change, then the items the new format wants.
    void format_change() override;

private:
    int32_t document_ = -1;
    uint8_t animation_available_{};
    int32_t window_ = -1;
    int32_t format_at_open_{};
};
