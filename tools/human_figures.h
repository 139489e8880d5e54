// Builds the built-in figures with the program's own skeleton API and writes them into the
// built-in folder: the human skeleton file (string 15031), "Female.zvs" and the joint-map file
// (string 15032). The joints, their numbering, hierarchy, offsets and roles follow the unit
// body's table of 44 turning joints; offsets are scaled to an adult height.
#pragma once

#include <string>

#include "skeleton/skeleton.h"

// A finished human skeleton of the given height in metres, with model creator 'MALE', its
// parts' contours and outlines and the eight default named selections. The female build
// narrows the shoulders and widens the hips. Null on failure.
SK_SKELETON_HNDL hfg_human_skeleton_build_f(float height, bool female);
// Writes the three files into `parent`/<string 15030>/, creating that folder, replacing what
// was there; the application identifier is pointed into `parent` while writing and restored.
// False (error reported) on failure.
bool hfg_built_in_figures_write_f(const std::string& parent);
