// Stance palettes (document kind 1): a set of named poses of one skeleton. The stances are the
// body keys of one pseudo-dancer (kind 21, id 0, element 0 of the root's kind-18 array), so the dance
// model's keys, selections and undo work on them unchanged. A stance's id is the frame of its
// key; its ordinal is its place among the live keys in id order (its cell in the grid). Here:
// the records, the document's function table, the queries and edits other parts call, making
// palettes from a dancer or a skeleton, and adding a dancer's pose as a stance. Every query
// answers quietly (null, -1, 0 or false) when a document, record, skeleton or window is missing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "skeleton/joint_values.h"

constexpr int16_t SN_NAME_SIZE = 40;       // the name field, with its terminating zero
constexpr int16_t SN_NAME_LENGTH_MAX = 39; // characters a name keeps
constexpr int16_t SN_STANCE_SIZE_DEFAULT = 50;
constexpr int16_t SN_STYLE_DEFAULT = 2; // extents
constexpr int16_t SN_STYLE_OUTLINE = 16;
constexpr int8_t SN_VIEW_NAMES_ONLY = -1; // stance_view 255: names only, no drawings
constexpr int32_t SN_ID_LIMIT = 10000000; // the largest id a new stance follows
constexpr int32_t SN_INFO_SIZE_OLD = 96;  // an info record of older files, without the style
constexpr int16_t SN_COMMAND_RENAME = 76;
// A damaged palette file: the kind of the record that cannot be read (%s).
constexpr int32_t SN_STRING_DAMAGED = 16212;

#pragma pack(push, 2)
struct SN_STANCE_PALETTE_INFO_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int16_t selected_stance; // ordinal; -1 none
    int16_t stance_width;    // pixels
    int16_t stance_height;   // always the width
    int8_t stance_view;      // simple view 0..4, or SN_VIEW_NAMES_ONLY
    boolean show_names;
    int16_t number_of_columns; // derived: rewritten on every resize
    int16_t number_of_rows;
    int16_t drawing_style; // absent in records of 96 bytes
};
struct SN_STANCE_NAME_TYPE {
    DT_ELEMENT_HEADER_TYPE header; // id = the stance id
    char name[SN_NAME_SIZE];       // Mac Roman, zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(SN_STANCE_PALETTE_INFO_TYPE) == 98);
static_assert(offsetof(SN_STANCE_PALETTE_INFO_TYPE, selected_stance) == 84);
static_assert(offsetof(SN_STANCE_PALETTE_INFO_TYPE, stance_view) == 90);
static_assert(offsetof(SN_STANCE_PALETTE_INFO_TYPE, number_of_columns) == 92);
static_assert(offsetof(SN_STANCE_PALETTE_INFO_TYPE, drawing_style) == 96);
static_assert(sizeof(SN_STANCE_NAME_TYPE) == 56);

using SN_INFO_HNDL = zv_handle<SN_STANCE_PALETTE_INFO_TYPE>;

// ---- the document kind ----
// Installs document kind 1's function table (create, open, save by the dance writer, dispose,
// window titles, open windows). May be called again.
void sn_stance_palette_document_kind_install();
// Operation 0: the record tree with its defaults (style 2, 50 x 50, view 0, none selected) and
// the human skeleton; without memory the document gets no data.
void sn_stance_palette_document_create(int32_t document);
// Operation 1: reads the tree; a tree without the palette's records reports string 16212 with
// the kind of the first one missing or damaged. The error state.
bool sn_stance_palette_document_open(int32_t document, int32_t file_reference);
// Operation 4: a window's title (256 bytes): kind 5 "name:kind", kind 1 "name:stance:kind" (the
// stance at the window's current frame), others the document's name.
void sn_stance_window_title_get(int32_t document, int32_t window, int16_t window_kind, const char* document_name,
                                char* out);
// Operation 6: the saved windows, then a palette window when the document has none; false
// without data or when making the window failed.
bool sn_stance_palette_document_function_windows_open_f(int32_t document);

// ---- records ----
// The pseudo-dancer (kind 21) of the document; null when missing.
DT_DATA_HNDL sn_stance_key_frames_hndl_get_f(int32_t document);
// The same of a palette's root record.
DT_DATA_HNDL sn_stance_palette_key_frames_get_f(DT_DATA_HNDL palette);
SN_INFO_HNDL sn_stance_palette_info_hndl_get_f(int32_t document);
SN_INFO_HNDL sn_stance_palette_info_get_f(DT_DATA_HNDL palette);
// Number of live stances; 0 without the info or key-frame record.
int32_t sn_stance_count_get_f(DT_DATA_HNDL palette);
// The drawing style: 2 when the record predates it (96 bytes) or holds 0.
int16_t sn_stance_drawing_style_get_f(SN_INFO_HNDL info);
// Grows an older record to 98 bytes first; nothing written when that fails. The error state.
bool sn_stance_drawing_style_set_e(SN_INFO_HNDL info, int16_t style);

// ---- skeleton ----
SK_SKELETON_HNDL sn_stance_skeleton_get_f(DT_DATA_HNDL palette);
// Null: the built-in human skeleton, not stored. The key size follows its active joints.
bool sn_stance_skeleton_set_e(int32_t document, SK_SKELETON_HNDL skeleton);
// The first palette, front to back among palette windows (kind 3), whose skeleton equals the
// given one; -1 when none (the walk ends at a palette without data or skeleton).
int32_t sn_stance_skeleton_document_find_f(SK_SKELETON_HNDL skeleton);

// ---- names ----
// The stance's name (at most 39 characters) into name (40 bytes); null and an empty name when
// it has none.
char* sn_stance_name_get_f(DT_DATA_HNDL palette, int32_t id, char* name);
// Replaces or makes the name of stance `id` under the stamp, undoably; at most 39 characters
// of name are kept. The error state.
bool sn_stance_name_set_e(DT_DATA_HNDL palette, int32_t id, const char* name, dt_stamp_type stamp);
// The id of the first live stance name equal to name ignoring case; -1 when none.
int32_t sn_stance_name_search_f(DT_DATA_HNDL palette, const char* name);

// ---- poses and ids ----
// A new pose (the caller disposes it) holding the stance at an ordinal; null when none.
SJV_VALUES_HNDL sn_stance_joints_values_get_f(DT_DATA_HNDL palette, int32_t ordinal);
// The pose of the document's selected stance; null without a valid selection.
SJV_VALUES_HNDL sn_stance_joints_values_get_from_document_f(int32_t document);
// The same for the document of the front palette window; null without one.
SJV_VALUES_HNDL sn_current_stance_joints_values_get_f();
// The id at an ordinal; -1 when there is no live stance there.
int32_t sn_stance_id_get_f(DT_DATA_HNDL palette, int32_t ordinal);
// The id of the selected stance; -1 when no palette window is open or the selection is not valid.
int32_t sn_stance_selected_body_id_get_f(int32_t document);
// One past the largest live id up to 10,000,000 (the id a new stance gets); 0 without stances.
int32_t sn_stance_last_body_id_get_f(int32_t document);
// Adds to the selection an entry for the pseudo-dancer over the selected stance (frames 0 to 1
// without a valid selection).
void sn_stance_selection_get(int32_t document, DT_DATA_HNDL selection);

// ---- making palettes ----
// A new palette without windows on the dancer's figure (null: the human figure); the human
// skeleton is not stored, another one is copied without its surface attributes. -1 on an
// error (nothing left behind).
int32_t sn_stance_create_from_dancer_f(DT_DATA_HNDL dancer);
// The same on a copy of the skeleton (the caller keeps its own); a human one draws in the
// outline style.
int32_t sn_stance_create_from_skeleton_f(SK_SKELETON_HNDL skeleton);
// The pose of the selection's first dancer at its start becomes a stance of the palette after
// the last one (replace: over the selected one), as one undoable step of the palette. Nothing
// without the dancer, its skeleton or a target stance.
void de_dance_edit_add_to_palette(int32_t document, int32_t palette, DT_DATA_HNDL selection, bool replace);
