// The soundtrack choice dialogs: the choose dialog (window kind 19) that shows the soundtrack's
// folder path with Locate and Choose, and the label dialog (kind 31) of an audio CD track.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_paths.h"
#include "view_framework/dialog.h"

class pmc_popup_menu_control;

constexpr int32_t MDC_CHOOSE_TEMPLATE = 3300;
constexpr int32_t MDC_LABEL_TEMPLATE = 3253;
constexpr int32_t MDC_STRING_TITLE = 17026;
constexpr int16_t MDC_STRING_LIST_CD = 3260;
constexpr int16_t MDC_LABEL_STYLE = 1;
enum : int16_t {
    MDC_ITEM_LOCATE = 4,
    MDC_ITEM_CHOOSE = 5,
    MDC_ITEM_PATH = 6,
    MDC_ITEM_LABEL_1 = 7,
    MDC_ITEM_LABEL_2 = 8,
    MDC_ITEM_LABEL_1_TITLE = 9,
    MDC_ITEM_LABEL_2_TITLE = 10,
    MDC_LABEL_ITEM_1 = 3,
    MDC_LABEL_ITEM_2 = 4,
};
constexpr int32_t MDC_FORMAT_MIDI = fourcc("Midi");
constexpr int32_t MDC_FORMAT_CD = fourcc("CDRM");
constexpr int32_t MDC_FORMAT_CD_TRACK = fourcc("trak");
constexpr int32_t MDC_FORMAT_ALL = fourcc("ALL!");
constexpr int32_t MDC_FORMAT_MOVIE = fourcc("MooV");

// The CD label record: kind 1 in the clock parameter record, two texts of at most 50
// characters. Version 2 keeps them after the header; an older record (160 bytes, written
// before) kept them at bytes 59 and 109, across header fields, and is grown on first use.
constexpr int32_t MDC_LABEL_KIND = 1;
constexpr int16_t MDC_LABEL_VERSION = 2;
constexpr int32_t MDC_LABEL_TEXT_LENGTH = 50;
constexpr int32_t MDC_LABEL_OLD_SIZE = 160;
constexpr int32_t MDC_LABEL_OLD_FIRST = 59;
constexpr int32_t MDC_LABEL_OLD_SECOND = 109;
#pragma pack(push, 2)
struct MDC_CD_LABEL_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT header;
    char label_1[MDC_LABEL_TEXT_LENGTH + 1];
    char label_2[MDC_LABEL_TEXT_LENGTH + 1];
};
#pragma pack(pop)
static_assert(sizeof(MDC_CD_LABEL_TYPE) == 186);
static_assert(offsetof(MDC_CD_LABEL_TYPE, label_1) == 84);
static_assert(offsetof(MDC_CD_LABEL_TYPE, label_2) == 135);

// The two label texts of a label record of either version into out (51 bytes each); false
// (outs empty) for a null or too short record.
bool mdc_cd_labels_get_f(DT_DATA_HNDL label, char* first, char* second);

class mdc_movie_dialog_choose_class : public dtd_data_dialog_class {
public:
    // Chooses or confirms the soundtrack of the clock parameter record: straight to the file
    // chooser without a soundtrack (or, in CD mode, one that is no CD track), else the choose
    // dialog; a CD track chosen then asks for its labels. Whether a soundtrack was chosen or
    // confirmed; the record as it was otherwise.
    static bool do_f(DT_DATA_HNDL record, uint8_t cd_mode, int32_t format);
    // mdc_movie_choose_f on the dialog's record, the file dialogs pointed at an audio CD first
    // in CD mode; the items set again when a file was chosen.
    bool movie_choose_f();
    // The soundtrack's file path of the dialog's record, or null.
    FP_FILE_PATH_TYPE file_path_get_f();

    void dispose() override;
    // Font 0, then the template's items.
    bool create_e() override;
    // Item 6 becomes the path pop-up.
    bool item_create_f(int16_t n) override;
    // The path pop-up from the soundtrack, the labels of a CD track or items 7-10 hidden.
    bool item_values_set_e() override;
    bool item_values_store_f() override { return true; }
    bool item_values_validate_f() override { return true; }
    // OK and Cancel as the base; 4 locates the file, 5 chooses another; every message handled.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;

private:
    uint8_t cd_mode_{};
    int32_t format_{};
    pmc_popup_menu_control* path_menu_{};
};

class mdc_movie_dialog_label_class : public dtd_data_dialog_class {
public:
    // The label dialog over the record; whether it ended with OK (false when it cannot be made).
    static bool do_f(DT_DATA_HNDL record);
    // The record's label record, grown to the current version, or a new one appended; null on failure.
    DT_DATA_HNDL cd_param_hndl_get_f();
    // Font 0, then the template's items; the first field takes the keyboard.
    bool create_e() override;
    // The two fields into the label record, 50 characters at most each.
    bool item_values_store_f() override;
};

// Asks for a soundtrack file (MIDI files only for format 'Midi', else movies and sounds) and
// stores it as the record's soundtrack path (made at index 0 when missing); false when
// cancelled or no path can be made.
bool mdc_movie_choose_f(DT_DATA_HNDL record, int32_t format);
// Whether the path names a file of format 'trak'.
bool mdc_cd_track_is_f(FP_FILE_PATH_TYPE path);
// The first mounted volume of format 'CDRM' into out; false when there is none.
bool mdc_find_cd_f(FM_FILE_IDENTIFIER_TYPE* out);
