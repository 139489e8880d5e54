// File previews: after a dance or stance palette is saved, a picture of its stage, camera or
// palette window is kept as the file's preview, the freedesktop thumbnail that file managers
// and file dialogs show. A preview that cannot be made is simply missing: nothing is reported.
#pragma once

#include <cstdint>

#include "file/file_manager.h"

class vic_view_item_class;

// A preview needs this much memory to spare, or none is made.
constexpr int32_t FMP_MEMORY_NEEDED = 250000;
// The largest side of a preview, in pixels.
constexpr int16_t FMP_PREVIEW_SIDE = 128;

// Stores a picture of the item, framed and scaled to at most 128 pixels a side, as the
// preview of the file. Nothing when an error is on the stack or memory is short (less than
// 250000 bytes to spare); the error stack is left as it was found.
void fmp_file_preview_add(const FM_FILE_IDENTIFIER_TYPE* file, vic_view_item_class* item);

// Installs the preview as the one a saved dance document stores (the window's view item 0);
// start-up and the tests' fixtures call it.
void fmp_file_preview_install();
