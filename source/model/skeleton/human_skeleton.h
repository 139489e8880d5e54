// The built-in human skeleton: found in the built-in folder beside the application (string
// 15030) as the skeleton file of string 15031, else "Female.zvs"; recognised by its model
// creator 'MALE'; sharing its joint-map lists with the joint-map file (string 15032) so that
// maps made for it are saved there. Also its default and shirt colours.
#pragma once

#include <cstdint>

#include "file/file_manager.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"

constexpr int32_t HMS_STRING_FOLDER = 15030;
constexpr int32_t HMS_STRING_HUMAN_FILE = 15031;
constexpr int32_t HMS_STRING_JOINT_MAP_FILE = 15032;
constexpr int32_t HMS_STRING_NOT_FOUND = 15033;
constexpr int32_t HMS_STRING_USER_FOLDER = 15034; // the user's own figures folder
constexpr int32_t HMS_JOINT_MAP_FILE_TYPE = fourcc("ZVI ");
constexpr const char* HMS_FALLBACK_NAME = "Female.zvs";
constexpr int16_t HMS_JOINT_COUNT = 44;

// The human skeleton (loaded and unified on first need), or null with string 15033 reported.
SK_SKELETON_HNDL hms_human_skeleton_get_f();
// True when the skeleton's model creator is 'MALE'.
bool hms_human_skeleton_check_f(SK_SKELETON_HNDL skeleton);
// True when the skeleton is the human skeleton's own record (what hms_human_skeleton_get_f
// answers); false for null. A skeleton that no open built-in file holds is not it: nothing is
// loaded, and nothing reported, only to answer.
bool hms_human_skeleton_is_f(SK_SKELETON_HNDL skeleton);
// The built-in folder; false when it cannot be had.
bool hms_human_skeleton_directory_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out);
// The user's own figures folder, beside Palettes in $XDG_DATA_HOME's program folder (string
// 15034), made when missing and `make` is set: where the user's figures are saved, since the
// built-in folder is the program's and never written; false when there is none.
bool hms_user_figures_directory_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out, bool make);
// The figure file the figure menus mean by the name (given the skeleton extension when it has
// none): the user's own figure of that name when there is one, else the built-in folder's;
// false when neither folder can be had.
bool hms_figure_file_identifier_get_given_name_f(FM_FILE_IDENTIFIER_TYPE* out, const char* name);
// The human skeleton file; false when the folder cannot be had.
bool hms_human_skeleton_file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* out);
// The file of that name (made safe, given the skeleton extension when it has none) in the
// built-in folder; false when the folder cannot be had.
bool hms_human_skeleton_file_identifier_get_given_name_f(FM_FILE_IDENTIFIER_TYPE* out, const char* name);
// A built-in skeleton by file name or file; null (errors cleared) when it cannot be had.
SK_SKELETON_HNDL hms_human_skeleton_get_by_name_f(const char* name);
SK_SKELETON_HNDL hms_human_skeleton_get_by_file_identifier_f(const FM_FILE_IDENTIFIER_TYPE* file);
// True when the file's format is 'ZVHS'.
bool hms_human_skeleton_file_check_f(const FM_FILE_IDENTIFIER_TYPE* file);
// The file's name without its extension (256 bytes of room); true.
bool hms_human_skeleton_name_get_from_file_id_f(const FM_FILE_IDENTIFIER_TYPE* file, char* out);
// True when the file holds a skeleton with the skeleton's hierarchy; errors are cleared.
bool hms_human_skeleton_file_skeleton_match_f(SK_SKELETON_HNDL skeleton, const FM_FILE_IDENTIFIER_TYPE* file);
// The first skeleton file of the built-in folder with the skeleton's hierarchy; false when none.
bool hms_human_skeleton_file_search_f(SK_SKELETON_HNDL skeleton, FM_FILE_IDENTIFIER_TYPE* out);
// The joint-map file: the user's own copy in the preferences folder, seeded from the built-in
// folder's file when missing, so maps made for the human skeleton are saved where the user may
// write and the program's own folder is never changed; the built-in file itself when there is
// no preferences folder. False when the built-in folder cannot be had.
bool hms_human_skeleton_joint_map_file_get_f(FM_FILE_IDENTIFIER_TYPE* out);
// The joint-map file's document: open, else opened for writing, else read-only, else a new
// one (the human skeleton without part geometry) saved as that file, a damaged file there first
// kept under a name that says so (the user told); -1 when none can be had.
int32_t hms_human_skeleton_joint_map_document_get_f(SK_SKELETON_HNDL human, const FM_FILE_IDENTIFIER_TYPE* file);
// Makes the human skeleton use the joint-map file's lists, writing that file when missing;
// true when done or not needed (not the human skeleton), false when the file cannot be had.
// The file is written again at quit only after a map changed.
bool hms_human_skeleton_joint_maps_unify_f(SK_SKELETON_HNDL skeleton);
// A map of a human skeleton's lists changed: the joint-map file's document (when open) is
// saved at quit. Nothing for other skeletons.
void hms_human_skeleton_joint_maps_changed(SK_SKELETON_HNDL skeleton);
// The default 'COLR' colours of the 44 human joints.
void hms_human_skeleton_default_color_set(SK_SKELETON_HNDL skeleton);
// Sets the shirt joints' entries of a colour table (lengthened as needed); nothing for null.
void hms_human_skeleton_color_shirt_set(SK_SKELETON_HNDL skeleton, DT_DATA_HNDL table, const gm_color_type* colour);
