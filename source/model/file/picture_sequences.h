// Picture sequences: a folder of numbered pictures, one file per picture, standing where a file
// of numbered picture resources stood. A picture file is a PNG, JPEG or TIFF file (named with
// .png, .jpg, .jpeg, .tif or .tiff, case ignored) whose name ends in a number just before the
// extension: that number is the picture's id ("walk_0129.png" is picture 129). An open
// sequence is addressed by a 16-bit reference as an open resource file was; opening a folder
// that is already open answers its reference again. The pictures are listed when the folder
// is opened; the files themselves are read only by whoever draws them.
#pragma once

#include <cstdint>

#include "file/file_manager.h"

// Error codes of the platform's resource layer that a sequence answers with (manager 0).
constexpr int16_t PSQ_RESOURCE_NOT_FOUND = -192;
constexpr int16_t PSQ_PICTURE_ID_MAX = 32767;

// The picture id a file name stands for (the name's own bytes): true, and the id into *number
// when given, for a picture file name whose number lies in 0..32767; false otherwise.
bool psq_picture_number_get_f(const char* name, int16_t* number);
// Whether the item is a folder (aliases followed) holding at least one picture file.
bool psq_folder_is_sequence_f(const FM_FILE_IDENTIFIER_TYPE* folder);

// Opens the folder as a sequence and lists its pictures: its reference (above 0), or -1 with
// the platform's code reported (manager 0) when it is no folder that can be read.
int16_t psq_sequence_open_f(const FM_FILE_IDENTIFIER_TYPE* folder);
// Forgets the sequence; an unknown reference is ignored.
void psq_sequence_close(int16_t reference);
// The file of picture `number` of the sequence into out; false when it has none (or the
// reference is unknown).
bool psq_picture_file_get_f(int16_t reference, int16_t number, FM_FILE_IDENTIFIER_TYPE* out);
// The number of pictures and the largest picture id of the sequence; 0 and -1 when it has
// none (or the reference is unknown).
int32_t psq_picture_count_get_f(int16_t reference);
int16_t psq_picture_number_max_get_f(int16_t reference);
