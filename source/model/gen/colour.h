// Colours handed to renderers: four floats, and the surface colours of a body part that has
// no material of its own.
#pragma once

#include <cstddef>

#pragma pack(push, 2)
struct colour4f {
    float red;
    float green;
    float blue;
    float alpha;
};
#pragma pack(pop)
static_assert(sizeof(colour4f) == 16);

using COLOUR4 = colour4f;

// (0.7, 0.7, 0.7, 1) and (0, 0, 0, 1).
extern const colour4f gen_default_diffuse_color;
extern const colour4f gen_default_specular_color;
