// Skeleton files and documents: a document of kind 6 whose data is one skeleton, saved as a
// 'ZVHS' file; opening upgrades older skeleton versions. Also getting a skeleton by its file,
// closing the skeleton documents nobody holds, and finding the skeletons of open documents
// and of files.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "documents/document.h"
#include "file/file_manager.h"
#include "skeleton/skeleton.h"

constexpr int32_t SDC_FILE_TYPE = fourcc("ZVHS");
constexpr int32_t DSK_DATA_KIND_SEARCH_RESULT = fourcc("DTSR");

// Installs the skeleton document's function table (open, save, dispose); may be called again.
void sdc_skeleton_document_initialize();
// The first open document of kind 6, or -1.
int32_t sdc_skeleton_document_find_f();
void sdc_skeleton_document_skeleton_set(int32_t document, SK_SKELETON_HNDL skeleton);
// The document's data when it is a skeleton, else null.
SK_SKELETON_HNDL sdc_skeleton_document_skeleton_get_f(int32_t document);
// The open operation: reads the tree, upgrades versions 1 and 2 to 3 and drops the first nested
// skeleton; the document is not remembered at quit. A root that is no skeleton, or one linking a
// joint under two parents, is reported as "The skeleton is damaged". Returns the error state.
bool sdc_skeleton_document_function_open_e(int32_t document, int32_t file_reference);
// Writes the skeleton (nested copies 0 and 'SKBB' left out) to a new skeleton file with type
// 'ZVHS' and creator 'QRVT'. Returns the error state.
bool sdc_skeleton_file_save_e(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file);
// Writes the dancer's skeleton with the dancer's joint colours and attributes to a skeleton
// file; nothing for a dancer without skeleton. Returns the error state.
bool sdc_skeleton_document_dancer_save_e(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file);
// Writes every dancer's skeleton of the dance document: one dancer to the file itself, several
// to "<base> <dancer name>.<extension>" (or "<base><index>.<extension>" past 30 characters)
// beside it. Returns the error state.
bool sdc_dance_skeleton_files_save_e(int32_t dance, const FM_FILE_IDENTIFIER_TYPE* file);

// What the dance model answers about dancers; it installs these at start. Until then there are
// no dancers and nothing to save.
struct SDC_DANCE_SERVICES_TYPE {
    DT_DATA_HNDL (*dancer_skeleton_get)(DT_DATA_HNDL dancer);
    DT_DATA_HNDL (*dancer_color_table_get)(DT_DATA_HNDL dancer);
    DT_DATA_HNDL (*dancer_joint_attributes_get)(DT_DATA_HNDL dancer);
    int32_t (*dancer_count_get)(int32_t dance);
    DT_DATA_HNDL (*dancer_get)(int32_t dance, int32_t index);
    // The dancer's name into out (256 bytes).
    void (*dancer_name_get)(DT_DATA_HNDL dancer, char* out);
};
extern hk_hook_table<SDC_DANCE_SERVICES_TYPE> sdc_dance_services;
// The skeleton of a skeleton file, from its open document or opened (for writing, else read
// only); null when neither works (the error of the last attempt stays). Getting it marks nothing
// changed: the file is written only when the user saves it.
SK_SKELETON_HNDL sdc_skeleton_get_by_file_identifier_f(const FM_FILE_IDENTIFIER_TYPE* file);
// Closes, in number order, every skeleton document whose skeleton only the document holds.
void sdc_skeleton_documents_unused_purge();
// Makes a name usable as a file name inside its folder: '/', ':' and control characters become
// '_', and a name of "." or ".." becomes "_".
void sdc_file_name_sanitize(char* name);

// A new 'DTSR' list of references to the document's skeletons (nested copies not counted), or
// null when the document has no data. The caller disposes it.
DT_DATA_HNDL dsk_document_skeletons_get_f(int32_t document);
// The same for a file opened read-only without windows; null when it cannot be opened.
DT_DATA_HNDL dsk_document_file_skeletons_get_f(const FM_FILE_IDENTIFIER_TYPE* file);
// A copy of the skeleton of another open document most like the given one, comparing below
// `limit` on the names-included scale; null when none qualifies. The caller owns it.
SK_SKELETON_HNDL dsk_documents_skeleton_search_f(SK_SKELETON_HNDL skeleton, int32_t excluded, int16_t limit);
