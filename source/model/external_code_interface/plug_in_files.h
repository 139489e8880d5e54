// Plug-in files: each is loaded once at start to answer 'FREG', during which it registers its
// filters through the callback table, naming its own file so the registry can load it again
// on demand; then it is unloaded. A file that cannot be loaded is listed as a failed plug-in
// (kind 11: "<file> :<message>"), never called.
#pragma once

#include <cstdint>

#include "file/file_manager.h"

constexpr int16_t FLT_ICON_FAILED_PLUG_IN = 4600;
constexpr int16_t FLT_TEMPLATE_FAILED_PLUG_IN = 4600;

// Registers one plug-in file: an invisible file is skipped; the low byte of its 'FREG' answer,
// 0 when it could not be loaded (listed under kind 11 with the loader's message when one was
// reported; the error stack is then reset).
uint8_t flt_filter_file_register_f(const FM_FILE_IDENTIFIER_TYPE* file);
// Registers every item of the folder in its order, stopping before the next one as soon as the
// option key is held down.
void flt_directory_filter_files_register(const DIR_DIRECTORY_IDENTIFIER_TYPE* directory);
