// Recovery copies: when the system ends the program (a logout, a shutdown) nobody chose to save,
// so no document's file is written over. A changed document's changes go into a copy of their
// own instead, beside its file ("<name> (recovered).<ext>"), or, for a document without a file
// or whose folder takes none, in the folder "Recovered Documents" in the preferences folder.
// Each copy is noted in a file of its own in the preferences folder before it is placed (the
// note goes again when the placing fails), named in the log, and the next start tells the user
// where it is.
#pragma once

#include <cstdint>
#include <functional>

#include "core/types.h"

struct FM_FILE_IDENTIFIER_TYPE;

constexpr int32_t RCV_STRING_NAME = 15176;   // "%s (recovered)": the base of a copy's name
constexpr int32_t RCV_STRING_FOLDER = 15177; // the recovery folder's name
constexpr int32_t RCV_STRING_TOLD = 15178;   // "%s", "%s": a copy's name, then its folder
constexpr int32_t RCV_STRING_LOST = 15179;   // "%s": what no copy could keep
// "%ld", "%s": how many copies, then their list (RF_STRING_GONE_EACH, ST_STRING_LIST_MORE).
constexpr int32_t RCV_STRING_TOLD_SEVERAL = 15180;
// The folder of the preferences folder that holds the notes not yet told, "1", "2" ... in the
// order they were written; each note a document whose root is of one of the data kinds below.
// When it cannot take a note, the note goes in the preferences folder itself, named after the
// folder and numbered ("Recovery Copies Not Yet Told 1").
constexpr const char* RCV_NOTES_FOLDER_NAME = "Recovery Copies Not Yet Told";
// A note's root: the stored file path of a copy.
constexpr int32_t RCV_DATA_KIND_COPIES = fourcc("RCOP");
// A note's root: the name whose changes no copy could keep.
constexpr int32_t RCV_DATA_KIND_LOST = fourcc("RLOS");

// Writes the changed document as it is now into a recovery copy, crash-safe as every save (a
// temporary file renamed into place, never over any file: a name taken, even meanwhile by
// another program, moves on to the next): beside its file, else in the recovery folder. The
// document keeps its file as last saved and stays changed. The log names the copy ("Recovery
// copy of <name>: <path>") and a note written before it is placed keeps it for the next start (a
// note that cannot be written is logged with why); when no copy can be written
// the error is shown once, the log says "Not saved: <name>" and a note keeps the name for the
// next start. Whether a copy was written; leaves the error stack empty.
bool rcv_recovery_copy_save_f(int32_t id);
// The same for changes kept outside the documents (a movie's edits): `write` writes them into
// the new file it is handed, never over an item of that name (-48 reported), and answers the
// error state; the copy is named from `file`'s name and made beside it, else in the recovery
// folder; the log and the next start name it as they do a document's, after `name`.
bool rcv_recovery_copy_write_f(const char* name, const FM_FILE_IDENTIFIER_TYPE& file,
                               const std::function<bool(const FM_FILE_IDENTIFIER_TYPE*)>& write);
// At start: tells the user in one alert where every noted copy still there is, then, an alert
// each, whose changes no copy kept; deletes the notes once answered, but none the system's ending
// answered (nor tells any while it ends): those tell at the next start. Leaves the error stack as
// it found it.
void rcv_recovery_copies_tell();
