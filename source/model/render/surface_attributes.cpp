/*
 * Stores and finds the surface records (texture, material, colours, normals, texture coordinates)
 * that belong to a dancer, a skeleton or a mesh layer. An owner holds one attribute array, the
 * array holds numbered groups, and a group holds records that are told apart by their data kind.
 * Getters walk that path and answer null at the first missing link, while inserting functions
 * create the array and groups on the way. Most inserts funnel through
 * attributes_owner_record_insert and attributes_group_record_replace, which take the record over
 * and keep one per kind. Success is usually read from the recorded error state, so an error that
 * is already pending also turns an answer into false.
 */
#include "render/surface_attributes.h"

#include <cstring>

#include "core/error_manager.h"
#include "dance/dancer.h"
#include "dt_data/dt_undo.h"
#include "file/file_paths.h"
#include "graphics_filters/image_file_read.h"
#include "render/pixmap.h"
#include "render/render_internal.h"
#include "skeleton/mapped_array.h"
#include "skeleton/skeleton_geometry.h"

namespace {

// The owner's array ---------------------------------------------------------------------------

DT_DATA_HNDL attributes_array_find(DT_DATA_HNDL owner) {
    return owner ? dt_data_field_hndl_get_f(owner, JAT_DATA_KIND_ARRAY) : nullptr;
}

// The new array is answered only once it hangs under the owner, so a caller does not get a
// detached one.
DT_DATA_HNDL attributes_array_make(DT_DATA_HNDL owner) {
    if (!owner) return nullptr;
    DT_DATA_HNDL array = dt_data_directory_create_f(JAT_DATA_KIND_ARRAY);
    return rnd_child_append_f(owner, array) ? array : nullptr;
}

DT_DATA_HNDL attributes_array_find_or_make(DT_DATA_HNDL owner) {
    DT_DATA_HNDL array = attributes_array_find(owner);
    return array ? array : attributes_array_make(owner);
}

// A null owner needs no check here: the array lookup answers null and jat_attrib_group_get_f
// passes that on.
DT_DATA_HNDL attributes_group_of(DT_DATA_HNDL owner, int32_t n) {
    return jat_attrib_group_get_f(attributes_array_find(owner), n);
}

// Records in a group --------------------------------------------------------------------------

DT_DATA_HNDL attributes_child_find(DT_DATA_HNDL group, int32_t kind) {
    // A pending error makes the lookup answer null, so a null here does not prove that the record
    // is absent.
    if (!group || em_error_occurred_f()) return nullptr;
    return dt_data_field_hndl_get_f(group, kind);
}

// Makes `record` the group's one record of its kind: appended first, the old one removed after,
// so a failure leaves the group as it was. The group takes the record over.
bool attributes_group_record_replace(DT_DATA_HNDL group, DT_DATA_HNDL record) {
    if (!group || !record) {
        // The record belongs to this function from the call on, so it is disposed even when there
        // is no group to put it in.
        dt_data_dispose(record);
        return false;
    }
    // Looked up before the append, while the old record is the only one of its kind. Afterwards
    // the two could not be told apart by kind.
    DT_DATA_HNDL present = dt_data_field_hndl_get_f(group, dt_data_kind_get_f(record));
    // Inserting the record that is already there must change nothing. Without this test it would
    // be appended a second time and then deleted as the old one.
    if (present == record) return !em_error_occurred_f();
    if (!rnd_child_append_f(group, record)) return false;
    if (present) dt_data_element_data_hndl_delete(group, present);
    return !em_error_occurred_f();
}

// Puts the record into group n of the owner (array and group made as needed).
bool attributes_owner_record_insert(DT_DATA_HNDL record, DT_DATA_HNDL owner, int32_t n) {
    // Bad arguments cost the caller the record too: after a false answer the handle must not be
    // used again.
    if (!record || !owner || n < 0) {
        dt_data_dispose(record);
        return false;
    }
    // If the array or the group cannot be made, the group is null and the replace step disposes
    // the record, so no separate cleanup is needed here.
    return attributes_group_record_replace(jat_attrib_group_get_or_create_f(attributes_array_find_or_make(owner), n),
                                           record);
}

// The owner joint's record of the kind; null for a null owner, n < 0 or a missing link.
DT_DATA_HNDL attributes_owner_record_find(DT_DATA_HNDL owner, int32_t n, int32_t kind) {
    if (!owner || n < 0) return nullptr;
    return attributes_child_find(attributes_group_of(owner, n), kind);
}

// Texture lookups by group pass through here, so an old texture is converted the first time it is
// read. A null record comes back as null, since the fix ignores it.
JOT_JOINT_TEXTURE_HNDL attributes_texture_fixed(DT_DATA_HNDL record) {
    JOT_JOINT_TEXTURE_HNDL texture = record.as<JOT_JOINT_TEXTURE_TYPE_STRUCT>();
    jot_joint_texture_fix(texture);
    return texture;
}

// A texture put into the joint of the owner, a new one made when it has none.
JOT_JOINT_TEXTURE_HNDL attributes_texture_find_or_make(DT_DATA_HNDL owner, int32_t n) {
    if (JOT_JOINT_TEXTURE_HNDL present = jot_joint_texture_get_from_skeleton_f(owner, n)) return present;
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
    // On failure the new texture has already been given up to the insert, hence null and no
    // dispose here.
    return attributes_owner_record_insert(texture.as<DT_DATA_HEADER_TYPE_STRUCT>(), owner, n) ? texture : nullptr;
}

} // namespace

// Arrays and groups ---------------------------------------------------------------------------

jat_joint_attrib_array_hndl_type jat_attributes_array_get_f(DT_DATA_HNDL dancer) {
    return attributes_array_find(dancer);
}
jat_joint_attrib_array_hndl_type jat_skeleton_attributes_array_get_f(DT_DATA_HNDL skeleton) {
    return attributes_array_find(skeleton);
}
jat_joint_attrib_array_hndl_type jat_attributes_array_create_f(DT_DATA_HNDL dancer) {
    return attributes_array_make(dancer);
}
jat_joint_attrib_array_hndl_type jat_skeleton_attributes_array_create_f(DT_DATA_HNDL skeleton) {
    return attributes_array_make(skeleton);
}
jat_joint_attrib_array_hndl_type jat_attributes_array_get_or_create_f(DT_DATA_HNDL dancer) {
    return attributes_array_find_or_make(dancer);
}
jat_joint_attrib_array_hndl_type jat_skeleton_attributes_array_get_or_create_f(DT_DATA_HNDL skeleton) {
    return attributes_array_find_or_make(skeleton);
}

// Deleting from a skeleton that has no array counts as success. The groups are reached only
// through the array, so handles to them must not be kept across this call.
bool jat_skeleton_attrib_array_delete_f(DT_DATA_HNDL skeleton) {
    if (DT_DATA_HNDL array = attributes_array_find(skeleton)) dt_data_element_data_hndl_delete(skeleton, array);
    return !em_error_occurred_f();
}

jat_joint_attrib_group_array_hndl_type jat_attrib_group_get_f(jat_joint_attrib_array_hndl_type array, int32_t n) {
    if (!array || em_error_occurred_f()) return nullptr;
    return dt_data_element_hndl_get_f(array, n);
}

jat_joint_attrib_group_array_hndl_type jat_attrib_group_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n) {
    return attributes_group_of(dancer, n);
}

jat_joint_attrib_group_array_hndl_type jat_attrib_group_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_group_of(skeleton, n);
}

// Goes from the dancer to its skeleton, mesh, layer and that layer's material directory. The array
// found belongs to the mesh layer, not to the dancer's own joint attributes, so its groups are
// numbered by material.
jat_joint_attrib_array_hndl_type jat_geometry_attributes_array_get_f(DT_DATA_HNDL dancer, int32_t geometry,
                                                                     int32_t layer) {
    gmt_geometry_hndl_type mesh = skg_skeleton_geometry_get_by_index_f(dr_dancer_skeleton_get_f(dancer), geometry);
    DT_DATA_HNDL materials = gmt_layer_material_directory_get_f(gmt_geometry_layer_get_f(mesh, layer));
    return materials ? map_mapped_array_data_array_get_f(materials) : nullptr;
}

jat_joint_attrib_group_array_hndl_type jat_geometry_attrib_group_get_from_dancer_f(DT_DATA_HNDL dancer,
                                                                                   int32_t material, int32_t geometry,
                                                                                   int32_t layer) {
    return jat_attrib_group_get_f(jat_geometry_attributes_array_get_f(dancer, geometry, layer), material);
}

jat_joint_attrib_group_array_hndl_type jat_attrib_group_create_f() {
    return dt_data_directory_create_f(JAT_DATA_KIND_GROUP);
}

bool jat_attrib_group_add_f(jat_joint_attrib_array_hndl_type array, jat_joint_attrib_group_array_hndl_type group,
                            int32_t n) {
    if (!array || !group) return false;
    const int32_t count = dt_data_element_count_get_f(array);
    dt_data_element_hndl_insert_e(array, group, n);
    // The insert gives no answer of its own, so success is read from the element count: with 3
    // groups before, anything but 4 afterwards means the group was not taken and is still ours to
    // dispose.
    if (dt_data_element_count_get_f(array) != count + 1) {
        dt_data_dispose(group);
        return false;
    }
    return !em_error_occurred_f();
}

// Appends without looking for a texture that is already there. Call it only for a group that has
// none, as jot_joint_texture_set_from_file_f does, or the group ends up with two.
bool jat_attrib_group_add_texture_f(jat_joint_attrib_group_array_hndl_type group, JOT_JOINT_TEXTURE_HNDL texture) {
    return rnd_child_append_f(group, texture.as<DT_DATA_HEADER_TYPE_STRUCT>()) && !em_error_occurred_f();
}

jat_joint_attrib_group_array_hndl_type jat_attrib_group_get_or_create_f(jat_joint_attrib_array_hndl_type array,
                                                                        int32_t n) {
    if (!array || n < 0) return nullptr;
    if (dt_data_element_count_get_f(array) > n) {
        if (DT_DATA_HNDL group = dt_data_element_hndl_get_f(array, n)) return group;
        // An empty slot (left by a damaged file) gets a group of its own.
        DT_DATA_HNDL group = jat_attrib_group_create_f();
        if (!group) return nullptr;
        // Overwrites slot n in place instead of inserting, so the groups after it keep their
        // numbers.
        dt_data_elements_set(array, &group, n, 1);
        return group;
    }
    DT_DATA_HNDL group = nullptr;
    // Fills the gap up to n so that a group's position equals its number. With 2 groups and n = 4,
    // it appends groups 2, 3 and 4 and answers the last. If an append fails, the groups added
    // before it stay.
    for (int32_t i = dt_data_element_count_get_f(array); i <= n; ++i) {
        group = jat_attrib_group_create_f();
        if (!rnd_child_append_f(array, group)) return nullptr;
    }
    return group;
}

// Textures ------------------------------------------------------------------------------------

JOT_JOINT_TEXTURE_HNDL jot_joint_texture_create_f() {
    // The elements are data handles because the pixmap is stored as a child of the texture record.
    auto texture = rnd_small_record_create_f(JOT_DATA_KIND_TEXTURE, JOT_TEXTURE_SIZE, 4, DT_ELEMENT_KIND_DATA_HNDL)
                       .as<JOT_JOINT_TEXTURE_TYPE_STRUCT>();
    jot_joint_texture_initialize(texture);
    return texture;
}

void jot_joint_texture_initialize(JOT_JOINT_TEXTURE_HNDL texture) {
    if (!texture) return;
    JOT_JOINT_TEXTURE_TYPE_STRUCT& t = **texture;
    t.scale = {1.0f, 1.0f};
    t.translation = {0.0f, 0.0f};
    t.rotation = 0.0f;
    t.mirror = 0;
    t.flip = 0;
    t.map_style_x = 1;
    t.map_style_y = 1;
    t.mapping_type = JOT_MAPPING_TYPE_CYLINDRICAL;
    t.mapping_style = JOT_MAPPING_STYLE_TILE;
    t.center = {0.5f, 0.5f};
    // A new texture already follows the current conventions, so it is marked as fixed. Otherwise
    // jot_joint_texture_fix could change its centre and translation on the first lookup.
    t.fixed = 1;
    t.blend_mode = JOT_BLEND_MODE_TRANSLUCENT;
    std::memset(t.unused, 0, sizeof t.unused);
}

bool jot_joint_texture_dispose_f(JOT_JOINT_TEXTURE_HNDL texture) {
    dt_data_dispose(texture.as<DT_DATA_HEADER_TYPE_STRUCT>());
    return !em_error_occurred_f();
}

// Reading can modify the record: a texture not yet fixed is converted before it is answered.
JOT_JOINT_TEXTURE_HNDL jot_joint_texture_get_f(jat_joint_attrib_group_array_hndl_type group) {
    return attributes_texture_fixed(attributes_child_find(group, JOT_DATA_KIND_TEXTURE));
}

JOT_JOINT_TEXTURE_HNDL jot_joint_texture_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n) {
    return jot_joint_texture_get_f(attributes_group_of(dancer, n));
}

JOT_JOINT_TEXTURE_HNDL jot_joint_texture_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n) {
    return jot_joint_texture_get_f(attributes_group_of(skeleton, n));
}

JOT_JOINT_TEXTURE_HNDL jot_geometry_texture_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t material, int32_t geometry,
                                                              int32_t layer) {
    return jot_joint_texture_get_f(jat_geometry_attrib_group_get_from_dancer_f(dancer, material, geometry, layer));
}

// The texture is taken over whatever the answer, and it replaces the one that group n already
// holds.
bool jot_texture_hndl_insert_f(JOT_JOINT_TEXTURE_HNDL texture, DT_DATA_HNDL dancer, int32_t n) {
    return attributes_owner_record_insert(texture.as<DT_DATA_HEADER_TYPE_STRUCT>(), dancer, n);
}

bool jot_skeleton_texture_hndl_insert_f(JOT_JOINT_TEXTURE_HNDL texture, DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_owner_record_insert(texture.as<DT_DATA_HEADER_TYPE_STRUCT>(), skeleton, n);
}

JOT_JOINT_TEXTURE_HNDL jot_skeleton_joint_texture_get_or_create_f(DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_texture_find_or_make(skeleton, n);
}

// Converts a texture once, with the fixed flag as guard: a second run would flip the sign of
// translation.x back. For a file path whose system value is 1, a translation of (0.25, 0.5)
// becomes (-0.25, 0.5) and the centre moves to (0, 0).
void jot_joint_texture_fix(JOT_JOINT_TEXTURE_HNDL texture) {
    if (!texture || (*texture)->fixed) return;
    DT_DATA_HNDL path = dt_data_field_hndl_get_f(pix_pixmap_get_f(texture), DT_DATA_KIND_FILE_PATH);
    if (path && fp_file_path_os_get_f(path) == 1) {
        (*texture)->center = {0.0f, 0.0f};
        (*texture)->translation.x = -(*texture)->translation.x;
    }
    (*texture)->fixed = 1;
}

// A null scale, translation or centre keeps the present value, while the rotation, mirror, flip
// and both mapping settings are always written. The map styles, the blend mode and the pixmap are
// not touched.
void jot_joint_texture_set_elements(JOT_JOINT_TEXTURE_HNDL texture, const coord2* scale, const coord2* translation,
                                    float rotation, const coord2* center, boolean mirror, boolean flip,
                                    jot_joint_mapping_type mapping_type, jot_joint_mapping_style mapping_style) {
    if (!texture) return;
    JOT_JOINT_TEXTURE_TYPE_STRUCT& t = **texture;
    if (scale) t.scale = *scale;
    if (translation) t.translation = *translation;
    t.rotation = rotation;
    if (center) t.center = *center;
    t.mirror = mirror;
    t.flip = flip;
    t.mapping_type = mapping_type;
    t.mapping_style = mapping_style;
}

PIX_PIXMAP_HNDL jot_joint_texture_pixmap_get_f(jat_joint_attrib_group_array_hndl_type group) {
    return pix_pixmap_get_f(jot_joint_texture_get_f(group));
}

bool jot_joint_texture_set_pixmap(JOT_JOINT_TEXTURE_HNDL texture, PIX_PIXMAP_HNDL pixmap) {
    DT_DATA_HNDL record = texture.as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (!texture || !pixmap) {
        // The pixmap is taken over even on failure, so callers do not dispose it after a false
        // answer.
        dt_data_dispose(pixmap);
        return false;
    }
    PIX_PIXMAP_HNDL present = pix_pixmap_get_f(texture);
    // Setting the present pixmap again is a no-op. Going on would insert it twice and then delete
    // it.
    if (present == pixmap) return !em_error_occurred_f();
    const int32_t count = dt_data_element_count_get_f(record);
    // The new pixmap goes in before the old one is removed, so a failed insert leaves the texture
    // with its old image. The element count, one higher than before, shows that the insert took
    // place.
    dt_data_element_hndl_insert_e(record, pixmap, 0);
    if (dt_data_element_count_get_f(record) != count + 1) {
        dt_data_dispose(pixmap);
        return false;
    }
    if (present) dt_data_element_data_hndl_delete(record, present);
    return !em_error_occurred_f();
}

PIX_PIXMAP_HNDL jot_joint_texture_pixmap_hndl_get_or_create_f(JOT_JOINT_TEXTURE_HNDL texture) {
    if (!texture) return nullptr;
    if (PIX_PIXMAP_HNDL present = pix_pixmap_get_f(texture)) return present;
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_create_f();
    // When setting fails, the new pixmap has already been disposed by the setter, so only null may
    // be answered.
    return jot_joint_texture_set_pixmap(texture, pixmap) ? pixmap : nullptr;
}

JOT_JOINT_TEXTURE_HNDL jot_joint_texture_hndl_duplicate(JOT_JOINT_TEXTURE_HNDL texture) {
    DT_DATA_HNDL copy = dt_data_duplicate_f(texture.as<DT_DATA_HEADER_TYPE_STRUCT>());
    // A copy made while an error is recorded may be incomplete, so it is thrown away and null is
    // answered.
    if (em_error_occurred_f()) {
        dt_data_dispose(copy);
        return nullptr;
    }
    return copy.as<JOT_JOINT_TEXTURE_TYPE_STRUCT>();
}

// Pixmaps are compared by handle, so two separate copies of one image count as different. Floats
// must match exactly, two null textures are equal, and one null is not. The blend mode, the fixed
// flag and the changed stamp do not take part.
bool jot_textures_compare(JOT_JOINT_TEXTURE_HNDL a, JOT_JOINT_TEXTURE_HNDL b) {
    if (!a || !b) return !a && !b;
    const JOT_JOINT_TEXTURE_TYPE_STRUCT& x = **a;
    const JOT_JOINT_TEXTURE_TYPE_STRUCT& y = **b;
    return pix_pixmap_get_f(a) == pix_pixmap_get_f(b) && x.scale.x == y.scale.x && x.scale.y == y.scale.y &&
           x.translation.x == y.translation.x && x.translation.y == y.translation.y && x.center.x == y.center.x &&
           x.center.y == y.center.y && x.rotation == y.rotation && x.mirror == y.mirror && x.flip == y.flip &&
           x.map_style_x == y.map_style_x && x.map_style_y == y.map_style_y && x.mapping_type == y.mapping_type &&
           x.mapping_style == y.mapping_style;
}

bool jot_texture_hndl_delete_f(JOT_JOINT_TEXTURE_HNDL texture, DT_DATA_HNDL dancer, int32_t n) {
    DT_DATA_HNDL group = jat_attrib_group_get_or_create_f(attributes_array_find_or_make(dancer), n);
    if (group && texture) dt_data_element_data_hndl_delete(group, texture.as<DT_DATA_HEADER_TYPE_STRUCT>());
    return !em_error_occurred_f();
}

// Null arguments give false here. The texture is deleted from the group and its handle is dead
// afterwards.
bool jot_joint_texture_dispose_from_group_f(jat_joint_attrib_group_array_hndl_type group,
                                            JOT_JOINT_TEXTURE_HNDL texture) {
    if (!group || !texture) return false;
    dt_data_element_data_hndl_delete(group, texture.as<DT_DATA_HEADER_TYPE_STRUCT>());
    return !em_error_occurred_f();
}

bool jot_texture_create_and_add_f(jat_joint_attrib_array_hndl_type array, PIX_PIXMAP_HNDL pixmap, int32_t n) {
    DT_DATA_HNDL group = jat_attrib_group_get_or_create_f(array, n);
    JOT_JOINT_TEXTURE_HNDL texture = group ? jot_joint_texture_create_f() : nullptr;
    if (!texture) {
        // The pixmap is taken over on every path. Here no texture exists to hold it, so it is
        // disposed directly.
        dt_data_dispose(pixmap);
        return false;
    }
    if (!jot_joint_texture_set_pixmap(texture, pixmap)) {
        // The setter has already disposed the pixmap, so only the empty texture is left to free.
        jot_joint_texture_dispose_f(texture);
        return false;
    }
    return attributes_group_record_replace(group, texture.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

// Prepares the group, texture and material first and reads the image after that. If the file
// cannot be read, the answer is null and the old image stays, but a group, texture or material
// made on the way remains in the dancer.
PIX_PIXMAP_HNDL jot_joint_texture_set_from_file_f(DT_DATA_HNDL dancer, int32_t joint,
                                                  const FM_FILE_IDENTIFIER_TYPE* file) {
    if (em_error_occurred_f() || !dancer || !file || joint < 0) return nullptr;
    DT_DATA_HNDL group = jat_attrib_group_get_or_create_f(attributes_array_find_or_make(dancer), joint);
    if (!group) return nullptr;
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_f(group);
    if (!texture) {
        texture = jot_joint_texture_create_f();
        if (!jat_attrib_group_add_texture_f(group, texture)) return nullptr;
    }
    // A textured joint must also have a material, so a default one is added when there is none. A
    // material already present is kept with its settings.
    if (!jom_joint_material_get_f(group) &&
        !attributes_group_record_replace(group, jom_joint_material_create_f().as<DT_DATA_HEADER_TYPE_STRUCT>()))
        return nullptr;
    PIX_PIXMAP_HNDL pixmap = iif_image_file_read_f(file);
    if (!pixmap) return nullptr;
    // The image replaced is kept for undo too, so undoing brings it back.
    DT_DATA_HNDL record = texture.as<DT_DATA_HEADER_TYPE_STRUCT>();
    // The old image has to be registered before the setter runs, because the setter deletes it
    // from the record.
    if (PIX_PIXMAP_HNDL present = pix_pixmap_get_f(texture)) dtu_data_undo_add_f(record, present);
    if (!jot_joint_texture_set_pixmap(texture, pixmap)) return nullptr;
    // The new image is registered only now, once it is really a child of the texture record.
    dtu_data_undo_insert_f(record, pixmap);
    // Counted up only after the new image is in place, so a failed load leaves the stamp alone.
    ++(*texture)->changed_stamp;
    return pixmap;
}

// Materials -----------------------------------------------------------------------------------

JOM_JOINT_MATERIAL_HNDL jom_joint_material_create_f() {
    auto material = rnd_small_record_create_f(JOM_DATA_KIND_MATERIAL, sizeof(JOM_JOINT_MATERIAL_TYPE_STRUCT), 0, 0)
                        .as<JOM_JOINT_MATERIAL_TYPE_STRUCT>();
    jom_joint_material_initialize(material);
    return material;
}

// These defaults reach the drawing through sub_material_apply: transparency 1 becomes a diffuse
// alpha of 1, and shininess 0 sets specular red, green and blue to 0. Transparency therefore works
// as opacity, with larger values less see-through.
void jom_joint_material_initialize(JOM_JOINT_MATERIAL_HNDL material) {
    if (!material) return;
    (*material)->shininess = 0.0f;
    (*material)->transparency = 1.0f;
    (*material)->surface_type = 0;
    std::memset((*material)->unused, 0, sizeof(JOM_JOINT_MATERIAL_TYPE_STRUCT::unused));
}

bool jom_joint_material_dispose_f(JOM_JOINT_MATERIAL_HNDL material) {
    dt_data_dispose(material.as<DT_DATA_HEADER_TYPE_STRUCT>());
    return !em_error_occurred_f();
}

// Unlike a texture, a material is answered as stored, with no conversion on reading.
JOM_JOINT_MATERIAL_HNDL jom_joint_material_get_f(jat_joint_attrib_group_array_hndl_type group) {
    return attributes_child_find(group, JOM_DATA_KIND_MATERIAL).as<JOM_JOINT_MATERIAL_TYPE_STRUCT>();
}

JOM_JOINT_MATERIAL_HNDL jom_joint_material_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n) {
    return attributes_owner_record_find(dancer, n, JOM_DATA_KIND_MATERIAL).as<JOM_JOINT_MATERIAL_TYPE_STRUCT>();
}

JOM_JOINT_MATERIAL_HNDL jom_joint_material_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_owner_record_find(skeleton, n, JOM_DATA_KIND_MATERIAL).as<JOM_JOINT_MATERIAL_TYPE_STRUCT>();
}

// The material index picks the group within the mesh layer's array. It is not a joint number as in
// jom_joint_material_get_from_dancer_f.
JOM_JOINT_MATERIAL_HNDL jom_geometry_material_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t material, int32_t geometry,
                                                                int32_t layer) {
    return jom_joint_material_get_f(jat_geometry_attrib_group_get_from_dancer_f(dancer, material, geometry, layer));
}

// Ownership passes to the dancer's group n, and a material already there is removed once the new
// one is in.
bool jom_material_hndl_insert_f(JOM_JOINT_MATERIAL_HNDL material, DT_DATA_HNDL dancer, int32_t n) {
    return attributes_owner_record_insert(material.as<DT_DATA_HEADER_TYPE_STRUCT>(), dancer, n);
}

bool jom_skeleton_material_hndl_insert_f(JOM_JOINT_MATERIAL_HNDL material, DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_owner_record_insert(material.as<DT_DATA_HEADER_TYPE_STRUCT>(), skeleton, n);
}

JOM_JOINT_MATERIAL_HNDL jom_skeleton_material_hndl_get_or_create_f(DT_DATA_HNDL skeleton, int32_t n) {
    if (JOM_JOINT_MATERIAL_HNDL present = jom_joint_material_get_from_skeleton_f(skeleton, n)) return present;
    // Checked before anything is created, so bad arguments do not cost a record that would be
    // disposed at once.
    if (!skeleton || n < 0) return nullptr;
    JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_create_f();
    return jom_skeleton_material_hndl_insert_f(material, skeleton, n) ? material : nullptr;
}

// Calls must be paired with jom_joint_material_hndl_unlock on the same handle.
void jom_joint_material_hndl_lock(JOM_JOINT_MATERIAL_HNDL material) {
    dt_data_lock(material.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

void jom_joint_material_hndl_unlock(JOM_JOINT_MATERIAL_HNDL material) {
    dt_data_unlock(material.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

// Without a colour record it answers false and leaves the outputs untouched, so callers can preset
// them with defaults, as geometry_submit_with_material_f does. Null outputs are skipped.
bool jom_joint_material_colors_get_f(jat_joint_attrib_group_array_hndl_type group, colour4f* diffuse, colour4f* ambient,
                                     colour4f* specular, colour4f* emission) {
    auto colours = attributes_child_find(group, JOM_DATA_KIND_MATERIAL_COLOR).as<JOM_JOINT_MATERIAL_COLOR_TYPE>();
    if (!colours) return false;
    if (diffuse) *diffuse = (*colours)->diffuse;
    if (ambient) *ambient = (*colours)->ambient;
    if (specular) *specular = (*colours)->specular;
    if (emission) *emission = (*colours)->emission;
    return true;
}

bool jom_joint_material_colors_set_f(jat_joint_attrib_group_array_hndl_type group, const colour4f* diffuse,
                                     const colour4f* ambient, const colour4f* specular, const colour4f* emission) {
    if (!group) return false;
    auto colours = dt_data_field_hndl_get_f(group, JOM_DATA_KIND_MATERIAL_COLOR).as<JOM_JOINT_MATERIAL_COLOR_TYPE>();
    // A new record starts from the default diffuse and specular colours, so passing only a diffuse
    // colour still leaves a usable specular one. Ambient and emission get no default here.
    if (!colours) {
        DT_DATA_HNDL made = dt_data_create_without_template_f(JOM_DATA_KIND_MATERIAL_COLOR,
                                                              sizeof(JOM_JOINT_MATERIAL_COLOR_TYPE), 0, 0);
        if (!rnd_child_append_f(group, made)) return false;
        colours = made.as<JOM_JOINT_MATERIAL_COLOR_TYPE>();
        (*colours)->diffuse = gen_default_diffuse_color;
        (*colours)->specular = gen_default_specular_color;
    }
    // A null colour means keep: in an existing record, setting only the ambient colour leaves the
    // other three as they were.
    if (diffuse) (*colours)->diffuse = *diffuse;
    if (ambient) (*colours)->ambient = *ambient;
    if (specular) (*colours)->specular = *specular;
    if (emission) (*colours)->emission = *emission;
    return true;
}

// Normals -------------------------------------------------------------------------------------

JON_JOINT_NORMALS_HNDL jon_joint_normals_create_f() {
    // Each element has the size of one coord3, so the normals themselves are stored as elements
    // behind the fixed part of the record.
    return rnd_small_record_create_f(JON_DATA_KIND_NORMALS, JON_NORMALS_SIZE, sizeof(coord3), DT_ELEMENT_KIND_GENERIC)
        .as<JON_JOINT_NORMALS_TYPE_STRUCT>();
}

// Resets only the header fields: the count goes to 0 and the binding to per face. Elements already
// stored are not removed.
void jon_joint_normals_initialize(JON_JOINT_NORMALS_HNDL normals) {
    if (!normals) return;
    (*normals)->num_coords = 0;
    (*normals)->binding_type = JON_BINDING_TYPE_FACE;
}

bool jon_joint_normals_dispose_f(JON_JOINT_NORMALS_HNDL normals) {
    dt_data_dispose(normals.as<DT_DATA_HEADER_TYPE_STRUCT>());
    return !em_error_occurred_f();
}

JON_JOINT_NORMALS_HNDL jon_joint_normals_get_f(jat_joint_attrib_group_array_hndl_type group) {
    return attributes_child_find(group, JON_DATA_KIND_NORMALS).as<JON_JOINT_NORMALS_TYPE_STRUCT>();
}

// A negative n or a null dancer answers null, as does a group without normals.
JON_JOINT_NORMALS_HNDL jon_joint_normals_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n) {
    return attributes_owner_record_find(dancer, n, JON_DATA_KIND_NORMALS).as<JON_JOINT_NORMALS_TYPE_STRUCT>();
}

JON_JOINT_NORMALS_HNDL jon_joint_normals_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_owner_record_find(skeleton, n, JON_DATA_KIND_NORMALS).as<JON_JOINT_NORMALS_TYPE_STRUCT>();
}

// Replaces the normals of group n and takes the handle over, even when the answer is false.
bool jon_normals_hndl_insert_f(JON_JOINT_NORMALS_HNDL normals, DT_DATA_HNDL dancer, int32_t n) {
    return attributes_owner_record_insert(normals.as<DT_DATA_HEADER_TYPE_STRUCT>(), dancer, n);
}

bool jon_skeleton_normals_hndl_insert_f(JON_JOINT_NORMALS_HNDL normals, DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_owner_record_insert(normals.as<DT_DATA_HEADER_TYPE_STRUCT>(), skeleton, n);
}

// Texture coordinates -------------------------------------------------------------------------

JTC_JOINT_TEXTURE_COORDINATES_HNDL jtc_joint_texture_coordinates_create_f() {
    // One element is the size of a coord2, a pair of coordinates per entry.
    return rnd_small_record_create_f(JTC_DATA_KIND_TEXTURE_COORDINATES, JTC_TEXTURE_COORDINATES_SIZE, sizeof(coord2),
                                     DT_ELEMENT_KIND_GENERIC)
        .as<JTC_JOINT_TEXTURE_COORDINATES_TYPE_STRUCT>();
}

// The record has no header field to reset here, so a call leaves it as it is.
void jtc_joint_texture_coordinates_initialize(JTC_JOINT_TEXTURE_COORDINATES_HNDL) {}

bool jtc_joint_texture_coordinates_dispose_f(JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates) {
    dt_data_dispose(coordinates.as<DT_DATA_HEADER_TYPE_STRUCT>());
    return !em_error_occurred_f();
}

JTC_JOINT_TEXTURE_COORDINATES_HNDL jtc_joint_texture_coordinates_get_f(jat_joint_attrib_group_array_hndl_type group) {
    return attributes_child_find(group, JTC_DATA_KIND_TEXTURE_COORDINATES)
        .as<JTC_JOINT_TEXTURE_COORDINATES_TYPE_STRUCT>();
}

JTC_JOINT_TEXTURE_COORDINATES_HNDL jtc_joint_texture_coordinates_get_from_dancer_f(DT_DATA_HNDL dancer, int32_t n) {
    return attributes_owner_record_find(dancer, n, JTC_DATA_KIND_TEXTURE_COORDINATES)
        .as<JTC_JOINT_TEXTURE_COORDINATES_TYPE_STRUCT>();
}

JTC_JOINT_TEXTURE_COORDINATES_HNDL jtc_joint_texture_coordinates_get_from_skeleton_f(DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_owner_record_find(skeleton, n, JTC_DATA_KIND_TEXTURE_COORDINATES)
        .as<JTC_JOINT_TEXTURE_COORDINATES_TYPE_STRUCT>();
}

// As with the other records, the group keeps one set of coordinates and the handle is given up by
// the call.
bool jtc_texture_coordinates_hndl_insert_f(JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates, DT_DATA_HNDL dancer,
                                           int32_t n) {
    return attributes_owner_record_insert(coordinates.as<DT_DATA_HEADER_TYPE_STRUCT>(), dancer, n);
}

bool jtc_skeleton_texture_coordinates_hndl_insert_f(JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates,
                                                    DT_DATA_HNDL skeleton, int32_t n) {
    return attributes_owner_record_insert(coordinates.as<DT_DATA_HEADER_TYPE_STRUCT>(), skeleton, n);
}

// Illumination --------------------------------------------------------------------------------

ILL_ILLUMINATION_HNDL ill_illumination_create_f() {
    // Has no elements: the three values lie in the fixed part of the record.
    return rnd_small_record_create_f(ILL_DATA_KIND_ILLUMINATION, sizeof(ILL_ILLUMINATION_TYPE_STRUCT), 0, 0)
        .as<ILL_ILLUMINATION_TYPE_STRUCT>();
}

void ill_illumination_initialize(ILL_ILLUMINATION_HNDL illumination) { ill_illumination_set(illumination, 0, 0, 0); }

// Writes the three values in order and ignores a null record, which also makes
// ill_illumination_initialize harmless on null.
void ill_illumination_set(ILL_ILLUMINATION_HNDL illumination, float first, float second, float third) {
    if (!illumination) return;
    (*illumination)->values[0] = first;
    (*illumination)->values[1] = second;
    (*illumination)->values[2] = third;
}
