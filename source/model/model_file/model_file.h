// Figures from files of every kind: the system's own documents, 3D model files read by the model
// import filters, animation files, Swivel 3D models and pictures (a flat textured figure). Every
// skeleton read from a model keeps a stored path to its file ('MODL'), so it can be checked
// against that file or the file found again.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "file/file_paths.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_model_file.h"

constexpr int16_t MDF_FILE_KIND_SWIVEL = 16;

// A new skeleton list ('SKSL') from any file: null for a skeleton information file ('ZVI '), the
// skeletons of a document, else a model through the import filters, else (animations set) an
// animation's skeletons, else a Swivel 3D model through its reader. Null with the readers'
// errors on the stack when nothing gave skeletons. The caller owns the list.
DT_DATA_HNDL mdf_model_file_read_e(const FM_FILE_IDENTIFIER_TYPE* file, bool with_geometry, const char* name,
                                   bool animations);
// The model import filters' list for the file (its probable format's filter first), every
// skeleton given a 'MODL' path and the format as model creator and a skeleton information file
// beside it applied; null (errors on the stack) when no filter read it.
DT_DATA_HNDL mdf_model_file_read_f(const FM_FILE_IDENTIFIER_TYPE* file, bool with_geometry, const char* name);
// A new dance document without windows holding one dancer per skeleton of the file; -1 (errors
// on the stack) when nothing came.
int32_t mdf_model_file_document_read_f(const FM_FILE_IDENTIFIER_TYPE* file);
// The picture as a one-joint dancer of the dance: a polygon of the picture's size (1 pixel =
// 0.01 model units, centred) textured flat along z, its start frame `frame`. The dancer, or null
// with everything made disposed.
DT_DATA_HNDL mdl_model_texture_figure_import_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t dance, int32_t frame);

// Whether the model file still holds a skeleton equal to this one (its first skeleton).
bool sk_skeleton_in_model_file_f(SK_SKELETON_HNDL skeleton, int32_t unused);
// Whether the model file is found, by its stored path or a search (which may ask the user).
bool sk_skeleton_model_file_locate_f(SK_SKELETON_HNDL skeleton, int32_t unused1, int32_t unused2);
