// The clipboard: blocks of data under four-character kinds. Text ('TEXT', Mac Roman with
// return line ends) goes through the system clipboard whenever SDL's video is up, converted
// to UTF-8 with line feeds; every other kind, and text when there is no system clipboard,
// is kept in the program's own store. Dance data ('DANC') travels as a record image, checked
// when it is read back.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "dt_data/dt_data.h"

constexpr int32_t SR_KIND_TEXT = fourcc("TEXT");
constexpr int32_t SR_KIND_PICTURE = fourcc("PICT");
constexpr int32_t SR_KIND_DANCE = fourcc("DANC");
constexpr int16_t SR_NO_SCRAP_ERR = -100; // the system clipboard refused the data

// Empties the clipboard, the system's text included.
void sr_scrap_zero();
// Puts the whole block under the kind, replacing what that kind held (other kinds stay);
// the block keeps its contents and ends unlocked. A null handle puts an empty block. A
// system clipboard failure records SR_NO_SCRAP_ERR (manager 0). Returns the error state.
bool sr_scrap_put_e(Handle data, int32_t kind);
// Whether the clipboard holds data of the kind (an empty system text counts as none).
bool sr_scrap_available_f(int32_t kind);
// A new handle with a copy of the kind's data, owned by the caller; null when there is none,
// or when an error is on the stack after the block was sized (out of memory records one).
Handle sr_scrap_get_f(int32_t kind);

// Puts the dance record's image under 'DANC'; returns the error state.
bool sr_scrap_dance_put_e(DT_DATA_HNDL dance);
// The dance record read back from the 'DANC' image, owned by the caller; null when there is
// none, and null with an error on the stack when the image is damaged, is not a whole dance
// record, or holds bytes past it.
DT_DATA_HNDL sr_scrap_dance_get_f();
