// Recovery copies: when the system ends the program (a logout, a shutdown) nobody chose to save,
// so no document's file is written over. A changed document's changes go into a copy of their
// own instead, beside its file ("<name> (recovered).<ext>"), or, for a document without a file
// or whose folder takes none, in the folder "Recovered Documents" in the preferences folder.
// Each copy is named in the log and noted in a file of its own in the preferences folder, and
// the next start tells the user where it is.
#pragma once

#include <cstdint>

#include "core/types.h"

constexpr int32_t RCV_STRING_NAME = 15176;   // "%s (recovered)": the base of a copy's name
constexpr int32_t RCV_STRING_FOLDER = 15177; // the recovery folder's name
constexpr int32_t RCV_STRING_TOLD = 15178;   // "%s", "%s": a copy's name, then its folder
// The folder of the preferences folder that holds the notes of copies not yet told, "1", "2"
// ... in the order they were written; each note a document whose root, of this data kind, holds
// a copy's stored file path.
constexpr const char* RCV_NOTES_FOLDER_NAME = "Recovery Copies Not Yet Told";
constexpr int32_t RCV_DATA_KIND_COPIES = fourcc("RCOP");

// Writes the changed document as it is now into a recovery copy, crash-safe as every save (a
// temporary file renamed into place, never over any file: a name taken, even meanwhile by
// another program, moves on to the next): beside its file, else in the recovery folder. The
// document keeps its file as last saved and stays changed. The log names the copy ("Recovery
// copy of <name>: <path>") and a note keeps it for the next start; when no copy can be written
// the error is shown once and the log says "Not saved: <name>". Whether a copy was written;
// leaves the error stack empty.
bool rcv_recovery_copy_save_f(int32_t id);
// At start: tells the user, one alert each, where every noted copy still there is, then
// deletes the notes. Leaves the error stack as it found it.
void rcv_recovery_copies_tell();
