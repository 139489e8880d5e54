// Skeleton info files ('ZVI ', ".zvi"): a dance document holding, per dancer of the dance it was
// made from, a copy of the dancer's skeleton without part geometry or surface data. Reading one
// back applies its set-up (rest orientations, axes, mirrors, joint maps, limits), fully or by one
// selector, to matching skeletons. Also the skeleton file filters ('ZVHS') of the filter registry:
// dances exported as skeleton files, skeleton files imported as one-dancer dances.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "skeleton/skeleton.h"

constexpr int32_t SKI_FILE_TYPE = fourcc("ZVI ");
constexpr int16_t SKF_RESOURCE_ID = 419;

// Selectors of what to apply.
enum : int16_t {
    SKI_SELECT_ALL = 0,
    SKI_SELECT_MIRRORS = 1,
    SKI_SELECT_JOINT_MAPS = 2,
    SKI_SELECT_ORIENTATIONS = 3,
    SKI_SELECT_AXES = 4,
    SKI_SELECT_LIMITS = 5,
};

// Adds a copy of the skeleton without part geometry as a new dancer of the document; true when
// it was added (errors stay on the stack).
bool ski_skeleton_info_save_f(int32_t document, SK_SKELETON_HNDL skeleton);
// Writes the skeleton info of every dancer of the dance to the file (type 'ZVI '); true when it
// was written without error. The working document is always disposed.
bool ski_skeleton_info_save_to_file_f(int32_t dance, const FM_FILE_IDENTIFIER_TYPE* file);
// Applies what the selector names from one skeleton to another (orientations, axes, mirrors,
// joint maps, limits in that order); true when at least one copy was made.
bool ski_skeleton_info_copy_from_skeleton_f(SK_SKELETON_HNDL from, SK_SKELETON_HNDL to, int16_t selector);
// Applies the first skeleton of the list that compares with the target at exactly the level
// (skc_skeleton_compare_include_names_f) and gives a copy; true when one did.
bool ski_skeleton_info_copy_match_f(DT_DATA_HNDL list, SK_SKELETON_HNDL target, int16_t selector, int16_t level);
// False for a locked target; else the match at level 0.
bool ski_skeleton_info_copy_f(DT_DATA_HNDL list, SK_SKELETON_HNDL target, int16_t selector);
// Applies the file's skeletons to each skeleton of the list; the answer for the last one, false
// (nothing changed) when the file cannot be read.
bool ski_skeleton_info_get_from_file_to_skeleton_list_f(DT_DATA_HNDL list, const FM_FILE_IDENTIFIER_TYPE* file,
                                                        int16_t selector);
// Applies the file's skeletons to the skeleton of every dancer the selection selects (null: all);
// the answer for the last selected dancer, false when the file cannot be read.
bool ski_skeleton_info_get_from_file_to_document_f(int32_t dance, const FM_FILE_IDENTIFIER_TYPE* file,
                                                   DT_DATA_HNDL selection, int16_t selector);

// Registers the output (kind 1) and input (kind 4) filters of 'ZVHS' with the filter registry.
void skf_skeleton_file_filters_register();
// The export filter: selector 6 saves one skeleton file per dancer of the document in w2 to the
// file in w3 (0); 5 and 'FLFR' 0; 7 1; others 5.
int32_t skf_skeleton_file_output_filter_f(int32_t selector, intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4,
                                          intptr_t w5, intptr_t w6, intptr_t w7, intptr_t w8);
// The import filter: 'IMPA' reads the skeleton file in w2 into a new one-dancer dance whose id
// goes where w3 points: 0; -1 (nothing written) when it cannot; 2 for a file of another format.
// Selector 7 answers 1, 5 answers 0, others 5.
int32_t skf_skeleton_file_input_filter_f(int32_t selector, intptr_t w1, intptr_t w2, intptr_t w3, intptr_t w4,
                                         intptr_t w5, intptr_t w6, intptr_t w7, intptr_t w8);
