// The Swivel 3D model importer: a built-in model import filter (kind 2, 'SMDL') that turns the
// object hierarchy of a model file's 'SWIV' resources into skeletons, one per top-level object,
// with each object's surface as the part object of its joint when geometry is wanted.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "skeleton/skeleton.h"

constexpr int32_t SW_FILE_TYPE = fourcc("SMDL");
constexpr int32_t SW_RESOURCE_TYPE = fourcc("SWIV");
constexpr int16_t SW_STRING_LIST = 3310;
constexpr int16_t SW_TEXT_JOINT_NAME_SPACE = 0; // "%s": a joint name holding a space
constexpr int16_t SW_TEXT_DAMAGED = 1;          // "%s": the file, whose objects cannot be read

// Registers the filter: kind 2, format 'SMDL', named "Swivel".
void sw_swivel_import_register();
// The filter entry. 'IMPM' (a1 the skeleton list to fill, a2 the file, a3 geometry wanted, a4 a
// name): for a file of type 'SMDL' the list read replaces a1's contents and 0 is answered (also
// when reading failed, the error then on the stack); 2 for another type. Other selectors: 5.
int32_t sw_swivel_import_function_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                    intptr_t a6, intptr_t a7, intptr_t a8);
// A new skeleton list ('SKSL') from the file's objects, or null with the error on the stack: a
// missing fork, a damaged map, object ids outside 0-1023, more than 1023 objects, a parent that
// is no object of the file, a parent chain that never reaches the top, a list or field past its
// resource's end, a polygon count below 0, a cancel. The name is not used.
DT_DATA_HNDL sw_swivel_file_read_f(const FM_FILE_IDENTIFIER_TYPE* file, bool with_geometry, const char* name);
// The representative of four values: the most frequent (the first on a tie) when it occurs more
// than once, else their mean truncated toward zero.
int16_t FindCenterZ(const int16_t* values, int16_t stride);
// The rotation of X, Y and Z angles in degrees, applied Y first, then X, then Z.
void angles_yxz_to_qt(quaternion* out, const coord3* angles);
