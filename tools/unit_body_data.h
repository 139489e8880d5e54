// The unit body's data as the program reads it from resources/figures/unit_body.json: the
// dot walk around the front outline of the body and the contour body ('BODY' 1000), its
// cross-sections made from the joint table and each part's thickness.
#pragma once

#include <string>

#include "ub_unit_body/unit_body.h"

// The 114 dots of the walk.
const ub_body_dot* ubd_dot_walk_get();
// The 45 containers of cross-sections, one per joint 0..44.
void ubd_contour_table_build(ub_contour_container* containers);
// The resource file's text.
std::string ubd_unit_body_resource_text();
// Writes the resource file; false when it cannot be written.
bool ubd_unit_body_resource_write_f(const std::string& path);
