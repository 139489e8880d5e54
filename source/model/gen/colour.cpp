/*
 * Fallback surface colours: opaque grey diffuse, and black specular for no highlight.
 */
#include "gen/colour.h"

const colour4f gen_default_diffuse_color = {0.7f, 0.7f, 0.7f, 1.0f};
const colour4f gen_default_specular_color = {0.0f, 0.0f, 0.0f, 1.0f};
