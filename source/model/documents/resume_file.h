// The resume file (document kind 3): the documents that were open when the program quit,
// as a list of stored file paths, reopened at the next start. It is built while quitting
// (the document manager records each document it closes) and saved to the resume file's
// place; at start it is read, its documents are opened and it is closed again.
#pragma once

#include <cstdint>

#include "file/file_manager.h"

constexpr int32_t RF_DATA_KIND_RESUME_FILE = 28;
// "An entry of “%s” is damaged ...": the resume file's name.
constexpr int32_t RF_STRING_ENTRY_DAMAGED = 15187;
// A document no longer where it was: its name and folder; several: their count and a list of
// RF_STRING_GONE_EACH ("“%s” in %s") as st_list_join_f makes it.
constexpr int32_t RF_STRING_GONE = 15193;
constexpr int32_t RF_STRING_GONE_SEVERAL = 15194;
constexpr int32_t RF_STRING_GONE_EACH = 15195;
// No window left: the first document's name and how many are left.
constexpr int32_t RF_STRING_NO_WINDOW_LEFT = 15197;

// The resume document being read at start-up; -1 at other times.
extern int32_t rf_resume_file_document_id;

// Installs document kind 3's function table and the document manager's resume services
// (recording a document, saving the resume file to en_resume_file_identifier); the manager's
// other services stay as installed.
void rf_resume_file_document_kind_install();

// Opens the resume file read-only and reopens its documents, leaving out the `count` document
// kinds in `kinds`; closes it again, unless entries are left for want of a window: it then stays
// open (rf_resume_file_document_id) and quitting keeps them. A damaged resume file is kept under
// a name that says so and the user told, with no error. Returns the error state.
bool rf_resume_file_open_e(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t count, const int16_t* kinds);
// Opens, in order, every document the resume document names whose file is found and whose
// kind is not left out (read-write, else read-only); one entry's errors never stop the next,
// and each entry not reopened (damaged or unreadable) is shown and logged; the files gone are
// logged and told in one alert with their folders. When no window (or document) is left, it
// stops, says so once and leaves the entries not reopened, and only those, in the resume
// document: true then, else false. Leaves the error stack empty.
bool rf_resume_file_documents_open_f(int32_t resume, int16_t count, const int16_t* kinds);
// Appends the document's file to the resume document (not the one being read, and only for a
// document with a file). Returns the error state.
bool rf_resume_file_document_add_f(int32_t resume, int32_t document);
// Disposes a resume document left from start-up, its entries first appended to `resume`, saves
// `resume` into the file (errors of the save itself are not reported), then shows what is on
// the error stack; the error state.
bool rf_resume_file_save(int32_t resume, const FM_FILE_IDENTIFIER_TYPE* identifier);

// The kind's document operations.
void rf_resume_file_document_create(int32_t id);
bool rf_resume_file_document_open(int32_t id, int32_t file_reference);
void rf_resume_file_document_dispose(int32_t id);
