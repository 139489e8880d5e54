/*
 * Creates and frees indexed face sets, releasing inner blocks before the outer ones that hold
 * their pointers.
 */
#include "skeleton/part_face_set.h"

#include "core/memory_manager.h"

pob_indexed_face_set_type* pob_indexed_face_set_create_f() {
    return reinterpret_cast<pob_indexed_face_set_type*>(mm_pointer_create_clear_f(sizeof(pob_indexed_face_set_type)));
}

void pob_indexed_faces_dispose(pob_indexed_face_type* faces, int32_t count) {
    if (!faces) return;
    // The index lists must go first: their pointers live in the array freed next, and count must
    // match its entries.
    for (int32_t i = 0; i < count; ++i) mm_pointer_dispose(reinterpret_cast<char*>(faces[i].indices));
    mm_pointer_dispose(reinterpret_cast<char*>(faces));
}

void pob_delete_indexed_face_set(pob_indexed_face_set_type* set) {
    if (!set) return;
    pob_indexed_faces_dispose(set->faces, set->face_count);
    mm_pointer_dispose(reinterpret_cast<char*>(set->vertices));
    mm_pointer_dispose(reinterpret_cast<char*>(set));
}
