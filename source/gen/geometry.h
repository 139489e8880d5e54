// Float vectors and the vector geometry on them: length, distance, normalisation, cross
// product, the perpendicular from a line to a point, and picking a line against a plane or a
// planar polygon.
#pragma once

#include <cstddef>

#pragma pack(push, 2)
// A point, direction or set of angles in single precision.
struct coord3 {
    float x;
    float y;
    float z;
};

struct coord2 {
    float x;
    float y;
};
#pragma pack(pop)
static_assert(sizeof(coord3) == 12);
static_assert(offsetof(coord3, y) == 4);
static_assert(offsetof(coord3, z) == 8);
static_assert(sizeof(coord2) == 8);
static_assert(offsetof(coord2, y) == 4);

using COORD3 = coord3;
