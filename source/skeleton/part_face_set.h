// Indexed face sets: each distinct point once as a vertex, and faces as lists of 0-based vertex
// indices. A plain structure shared with plug-ins; every array is a memory-layer block owned
// by the set.
#pragma once

#include <cstdint>

#include "gen/geometry.h"

struct pob_indexed_face_type {
    int32_t point_count;
    int32_t* indices;
};

struct pob_indexed_face_set_type {
    int32_t face_count;
    pob_indexed_face_type* faces;
    int32_t vertex_count;
    coord3* vertices;
};

// A new empty set (no faces, no vertices), or null with the memory error reported.
pob_indexed_face_set_type* pob_indexed_face_set_create_f();
// Frees each face's indices, the faces, the vertices and the set; null is ignored.
void pob_delete_indexed_face_set(pob_indexed_face_set_type* set);
// Frees the index lists of count faces and the face array; null is ignored.
void pob_indexed_faces_dispose(pob_indexed_face_type* faces, int32_t count);
