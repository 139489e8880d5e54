// The built-in document-export filters: model info ('ZVI ', the dance's skeleton-info file), the
// native document ('DAN2', registered only while the Convert dialog runs) and Gather Media Files
// ('DAN2' otherwise: every media file the dance refers to copied into a ".media" folder beside
// the target, the dance pointed at the copies and saved as the target). All three hide the frame
// size and the in-betweens in the Export dialog and get the save-file dialog.
#pragma once

#include <cstdint>

#include "file/file_manager.h"

constexpr int32_t SIF_FORMAT = fourcc("ZVI ");
constexpr int32_t ZVO_FORMAT = fourcc("DAN2");
constexpr int16_t SIF_ICON = 411, ZVO_ICON = 401, GMF_ICON = 413;
constexpr int32_t SIF_ANSWER_FAILED = 4;

// Registers the model-info filter (kind 1, 'ZVI ', "Model Info") and the format 'ZVI ' with
// that name and the default extension "zvi".
void sif_skeleton_info_export_filter_register();
// The model-info filter's entry (selectors 1, 5, 7, 'FLFR', 6; 5 to any other).
int32_t sif_skeleton_info_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                   intptr_t a6, intptr_t a7, intptr_t a8);
// Writes the document's skeleton info to the file under a status window: 0 written (type 'ZVI ',
// creator 'QRVT'), 4 failed (the error stays recorded).
int32_t sif_skeleton_info_export_do_f(void* options, int32_t document, FM_FILE_IDENTIFIER_TYPE* file);

// Registers the native-document filter (kind 1, 'DAN2', the format's registered name).
void zvo_zva_output_filter_register();
// Its entry: selector 6 saves the document as the file (0); 0 to 5, 1 to 7, 5 to any other.
int32_t zvo_zva_output_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                intptr_t a6, intptr_t a7, intptr_t a8);

// Registers Gather Media Files (kind 1, 'DAN2', "Gather Media Files").
void gmf_gather_media_files_export_filter_register();
// Its entry (selectors 1, 5, 7, 'FLFR', 6; 5 to any other).
int32_t gmf_gather_media_files_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                        intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8);
// Gathers the document's media beside the file and saves it as the file (the document itself
// when the file is its own, else a copy, the open document keeping its paths), under a status
// window: 0 written, 4 failed.
int32_t gmf_gather_media_files_export_do_f(void* options, int32_t document, FM_FILE_IDENTIFIER_TYPE* file);
// Copies every media file the document's stored paths find into the target's ".media" folder
// (made when first needed; animation files and non-media left out; a file already its copy
// copied no more; two files of one name from different folders kept apart under distinct
// names) and points the paths at the copies. 1 done, also when a copy failed (its error
// recorded, the paths before it re-pointed); 0 when the folder or a copy's name cannot be made.
uint8_t gmf_gather_media_files_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* target);
