// The clipboard: blocks of data under four-character kinds. Once the desktop's clipboard is
// reached (sr_scrap_desktop_open_f), every kind put makes the program its owner, and other
// programs read text ('TEXT', Mac Roman with return line ends) as UTF-8 with line feeds,
// pictures ('PICT', PNG files) as image/png and dance motion ('DANC') under SR_DANCE_TARGET;
// what another program put is read back under those names. Without the desktop's clipboard,
// text goes through SDL's whenever SDL's video is up and the rest stays in the program. Dance
// data travels as a record image, checked when it is read back.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "dt_data/dt_data.h"

constexpr int32_t SR_KIND_TEXT = fourcc("TEXT");
constexpr int32_t SR_KIND_PICTURE = fourcc("PICT");
constexpr int32_t SR_KIND_DANCE = fourcc("DANC");
constexpr int16_t SR_NO_SCRAP_ERR = -100;         // the system clipboard refused the data
constexpr int32_t SR_STRING_OWNER_SILENT = 15951; // the program holding the clipboard did not answer
// The desktop's name for dance motion.
constexpr const char* SR_DANCE_TARGET = "application/x-zelvatrope-dance";

// Reaches the desktop's clipboard on the X display named (null: $DISPLAY; under Wayland the
// XWayland server carries it to the desktop); true when reached, already or now.
bool sr_scrap_desktop_open_f(const char* display);
// Hands what the program put to the desktop's clipboard manager, where one runs, so it stays
// after the program ends; then leaves the desktop's clipboard. Nothing when it was not reached.
void sr_scrap_desktop_close();

// Whether the desktop's clipboard changed (another program, or this one, put something there)
// since the last time this answered; what Paste offers is then asked again.
bool sr_scrap_desktop_changed_f();
// Empties the clipboard, the system's text included.
void sr_scrap_zero();
// Puts the whole block under the kind, replacing what that kind held (other kinds stay);
// the block keeps its contents and ends unlocked. A null handle puts an empty block. A
// system clipboard failure records SR_NO_SCRAP_ERR (manager 0). Returns the error state.
bool sr_scrap_put_e(Handle data, int32_t kind);
// Whether the clipboard holds data of the kind (an empty system text counts as none); another
// program that does not answer within HCB_SILENCE_SECONDS holds none.
bool sr_scrap_available_f(int32_t kind);
// A new handle with a copy of the kind's data, owned by the caller; null when there is none,
// or when an error is on the stack after the block was sized (out of memory records one), or
// with SR_STRING_OWNER_SILENT recorded when the program holding it does not answer.
Handle sr_scrap_get_f(int32_t kind);

// Puts the dance record's image under 'DANC'; returns the error state.
bool sr_scrap_dance_put_e(DT_DATA_HNDL dance);
// The dance record read back from the 'DANC' image, owned by the caller; null when there is
// none, and null with an error on the stack when the image is damaged, is not a whole dance
// record, or holds bytes past it.
DT_DATA_HNDL sr_scrap_dance_get_f();
