// The "Movie" format of the Export dialog: its options panel (compression settings, open after
// export, fast start, soundtrack) and the compression settings dialog, which lists the encoders
// present and edits codec, colours, quality, frame rate and key frame rate over a picture of
// the front document window.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "import_and_export/movie_writer.h"
#include "platform/pictures.h"

constexpr int32_t MOF_FORMAT_MOVIE = fourcc("MooV");
constexpr int16_t MOF_ICON = 412;
constexpr int16_t MOF_PANEL_TEMPLATE = 2701;
constexpr int16_t QC_DIALOG_TEMPLATE = 2702;
// Items of the compression dialog.
enum : int16_t {
    QC_ITEM_OK = 1,
    QC_ITEM_CANCEL = 2,
    QC_ITEM_FIRST_CODEC = 4,
    QC_ITEM_FIRST_DEPTH = 10,
    QC_ITEM_QUALITY = 15,
    QC_ITEM_RATE = 17,
    QC_ITEM_KEY_FRAMES = 19,
    QC_ITEM_TEST_IMAGE = 20
};
// Items of the panel, after its item base.
enum : int16_t { MOF_ITEM_COMPRESSION = 0, MOF_ITEM_OPEN_AFTER = 1, MOF_ITEM_FLATTEN = 2, MOF_ITEM_SOUNDTRACK = 3 };

// Registers the movie output filter (kind 'IRC ', 'MooV', "Movie", icon 412, panel 2701).
void mof_movie_output_filter_register();
// The filter's entry: 1 sets up the panel, 4 an item hit, 5 answers 1 (sizes shown), 7 answers
// 0 (in-betweens shown); anything else 5.
int32_t mof_movie_output_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                  intptr_t a6, intptr_t a7, intptr_t a8);
// Shows the directory's stored choices in the panel (items from item_base); 0 when the
// directory has no options record, else 1.
uint8_t mof_movie_dialog_initialize_f(DT_DATA_HNDL directory, void* panel, int16_t item_base);
// Runs the compression dialog or flips a check box and its stored value; 1 after the dialog,
// else 0.
uint8_t mof_movie_dialog_item_hit_f(DT_DATA_HNDL directory, void* panel, int16_t item_base, const int16_t* item);
// The compression dialog on the directory's 'QMCp' record; a changed frame rate then holds at
// the current export rate. False when the record cannot be had or the dialog failed.
bool qm_compression_dialog_do_f(DT_DATA_HNDL directory, pic_picture_hndl test_image);
// The compression dialog on a 38-byte settings block (copied back only on OK); the picture,
// when given, is drawn as the test image. False only when the dialog could not run.
bool qc_qt_compression_dialog_do_f(QM_COMPRESSION_SETTINGS_TYPE* settings, pic_picture_hndl test_image);
