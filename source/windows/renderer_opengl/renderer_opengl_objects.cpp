// Body parts in the built-in renderer: each part object becomes a triangulated face set once,
// kept under its handle with its texture and drawn again from vertex arrays in later frames;
// caller-built face sets are drawn as they come. Textures are uploaded at the power of two at
// or below the image's size and placed by a texture matrix from the texture record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "host/gl/gl.h"
#include "render/indexed_face_set.h"
#include "renderer_opengl/renderer_opengl.h"

namespace {

// The object and face set calls turn a handle number into a key and look it up in a table of
// records. A miss builds a record and stores it; a hit compares the kept texture with the
// attributes and redoes what differs. The draw then reads the record by its index, because storing
// a record may move the table. A record owns its GL texture name, which is deleted when the
// texture is dropped or replaced. The submit methods draw nothing until context_ready answers
// true, and the two box calls work without the table.
constexpr int32_t k_table_growth = 128;

// Keeps the sign and pushes small values out to a thousandth: -0.0004 becomes -0.001, and 0
// becomes 0.001 because it is not below zero. texture_draw_set divides by the result, so the
// factor there stays within 1000 either way.
float rgl_away_from_zero(float v) {
    if (v > -0.001f && v < 0.001f) return v < 0 ? -0.001f : 0.001f;
    return v;
}

// The texture record's placement (scale, translation with x negated, centre, rotation, flip and mirror).
void rgl_placement_copy(JOT_JOINT_TEXTURE_HNDL record, rgl_retained_texture* texture) {
    const JOT_JOINT_TEXTURE_TYPE_STRUCT& r = **record;
    texture->scale = {rgl_away_from_zero(r.scale.x), rgl_away_from_zero(r.scale.y)};
    // x is negated here and once more in texture_draw_set, so the two cancel: a record translation
    // of (0.25, 0.5) is kept as (-0.25, 0.5) and moves the coordinates by (0.25, 0.5). Change both
    // places or neither.
    texture->translation = {-r.translation.x, r.translation.y};
    texture->center = r.center;
    texture->rotation = r.rotation;
    texture->flip = r.flip;
    texture->mirror = r.mirror;
}

// The kept values are what wrapping_unchanged_f compares with the group's record and what
// texture_wrap_set turns into wrap modes, so they have to be in place before an upload.
void rgl_mapping_copy(JOT_JOINT_TEXTURE_HNDL record, rgl_retained_texture* texture) {
    texture->mapping_type = (*record)->mapping_type;
    texture->mapping_style = (*record)->mapping_style;
    texture->map_style_x = (*record)->map_style_x;
    texture->map_style_y = (*record)->map_style_y;
}

// Copies the set's triangles, normals and (one per vertex) texture coordinates into the record;
// faces naming no vertex of the set are left out. False when the set has no vertices.
bool rgl_geometry_copy(ifs_indexed_face_set_class* set, rgl_retained_object* record) {
    const int32_t count = set->num_vertices_get_f();
    // Returns before the record is touched, so a refresh that finds no vertices leaves the earlier
    // geometry as it was.
    if (count <= 0) return false;
    const coord3* vertices = set->vertices_get_f();
    const coord3* normals = set->normals_get_f();
    record->vertices.resize(static_cast<size_t>(count) * 4);
    // Normals start as zeros and stay so when the set has none. The array still has one entry per
    // vertex, which glDrawElements needs because a single index picks position, normal and texture
    // coordinate together.
    record->normals.assign(static_cast<size_t>(count) * 4, 0.0f);
    for (int32_t i = 0; i < count; ++i) {
        float* v = &record->vertices[static_cast<size_t>(i) * 4];
        // Four floats a vertex, the last one 1. The draw passes size 3 with a stride of four
        // floats, so the fourth is stepped over; the layout here and the strides in
        // retained_object_draw must change together.
        v[0] = vertices[i].x, v[1] = vertices[i].y, v[2] = vertices[i].z, v[3] = 1;
        if (!normals) continue;
        float* n = &record->normals[static_cast<size_t>(i) * 4];
        n[0] = normals[i].x, n[1] = normals[i].y, n[2] = normals[i].z;
    }
    record->triangles.clear();
    const ifs_face_type* faces = set->faces_get_f();
    for (int32_t f = 0; f < set->num_faces_get_f(); ++f) {
        const ifs_face_type& face = faces[f];
        bool valid = face.indices != nullptr;
        // A single index outside 0 to count - 1 drops the whole face, so the triangle list holds
        // only indices that lie inside the vertex array.
        for (int32_t c = 0; valid && c < face.point_count; ++c) valid = face.indices[c] >= 0 && face.indices[c] < count;
        if (!valid) continue;
        // Splits a face into a fan around its first corner: indices 4, 7, 9, 2 give the triangles
        // 4 7 9 and 4 9 2. A face of n corners gives n - 2 triangles, and one with fewer than
        // three corners gives none.
        for (int32_t c = 1; c + 1 < face.point_count; ++c)
            record->triangles.insert(record->triangles.end(), {uint32_t(face.indices[0]), uint32_t(face.indices[c]),
                                                               uint32_t(face.indices[c + 1])});
    }
    record->uv.clear();
    // Coordinates are taken only when there is at least one for each vertex. Otherwise uv stays
    // empty, which retained_object_draw reads as no coordinate array and object_3d_submit_f as a
    // reason to rebuild once a texture turns up.
    if (set->uv_mapping_get_f() && set->num_uv_coords_get_f() >= count) {
        const coord2* uv = set->uv_mapping_get_f();
        record->uv.resize(static_cast<size_t>(count) * 2);
        for (int32_t i = 0; i < count; ++i) record->uv[2 * i] = uv[i].x, record->uv[2 * i + 1] = uv[i].y;
    }
    return true;
}

// The box's six faces (y max, y min, x max, x min, z max, z min), each with its outward normal
// and counter-clockwise as model space has it (left-handed: the camera mirrors z).
void rgl_box_draw(const coord3 b[2], GLenum mode) {
    // b[0] holds the low corner and b[1] the high one; swapping them would turn the faces away
    // from their normals.
    const float x0 = b[0].x, y0 = b[0].y, z0 = b[0].z, x1 = b[1].x, y1 = b[1].y, z1 = b[1].z;
    const float faces[6][4][3] = {{{x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {x0, y1, z0}},
                                  {{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}},
                                  {{x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}},
                                  {{x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}},
                                  {{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}},
                                  {{x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}}};
    const float normals[6][3] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        // Each face has its own glBegin and glEnd because a line loop or a polygon takes all
        // vertices of the pair as one figure. The same corner order serves both modes.
        hgl_gl().glBegin(mode);
        hgl_gl().glNormal3fv(normals[f]);
        for (const auto& corner : faces[f]) hgl_gl().glVertex3fv(corner);
        hgl_gl().glEnd();
    }
}

} // namespace

// ---- the table ------------------------------------------------------------------------------

int32_t rgl_renderer_opengl_class::retained_object_get_f(int32_t key, int32_t* index) {
    *index = -1;
    const int32_t count = static_cast<int32_t>(retained_.size());
    // The last hit is tried first, so asking repeatedly for one object skips the scan. The range
    // test guards the index, and comparing the key guards against a slot that holds another
    // object.
    if (last_found_ >= 0 && last_found_ < count && retained_[last_found_].key == key) {
        *index = last_found_;
        return LLR_DONE;
    }
    // A linear scan; keys are unique because retained_object_store_f replaces the record of a key
    // it already finds. A miss leaves last_found_ alone and *index at -1.
    for (int32_t i = 0; i < count; ++i) {
        if (retained_[i].key != key) continue;
        *index = last_found_ = i;
        return LLR_DONE;
    }
    return LLR_FAILED;
}

// On LLR_DONE the record has been moved into the table. On LLR_FAILED it has not been moved, so
// the caller still owns its arrays and texture and has to free the texture; both submit methods
// count on this.
int32_t rgl_renderer_opengl_class::retained_object_store_f(int32_t key, rgl_retained_object&& record) {
    record.key = key;
    int32_t index = -1;
    if (retained_object_get_f(key, &index) == LLR_DONE) {
        rgl_retained_object& kept = retained_[index];
        // The old texture is deleted only if the new record brings another name. With equal names
        // the texture passes to the new record, and deleting it would leave that record naming a
        // dead texture.
        if (kept.texture.name != record.texture.name) texture_forget(&kept.texture);
        kept = std::move(record);
        return LLR_DONE;
    }
    try {
        // Room is made before the move, in steps of 128 records: a full table of 128 asks for 256.
        // If reserve throws, the record is still whole, and the push_back after it has no need to
        // allocate.
        if (retained_.size() == retained_.capacity()) retained_.reserve(retained_.capacity() + k_table_growth);
        retained_.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return LLR_FAILED;
    }
    return LLR_DONE;
}

int32_t rgl_renderer_opengl_class::retained_objects_clear_f() {
    // Textures go first, while their names can still be read from the records.
    for (rgl_retained_object& record : retained_) texture_forget(&record.texture);
    // Swapping with an empty vector gives the memory back, which clear() would not do, since it
    // keeps the capacity.
    std::vector<rgl_retained_object>().swap(retained_);
    // The remembered index would otherwise refer to a slot that is gone.
    last_found_ = -1;
    return LLR_DONE;
}

int32_t rgl_renderer_opengl_class::retained_object_build_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes,
                                                           float scale, rgl_retained_object* record) {
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_create_f(object, attributes, scale, true, true);
    if (!set) return LLR_FAILED;
    // The answer is not checked: a texture that can't be made leaves the part untextured, and its
    // geometry is still copied.
    texture_from_group_f(attributes, &record->texture);
    const bool copied = rgl_geometry_copy(set, record);
    // The set is only a source for the copy, so it is disposed of whether or not the copy worked.
    set->dispose();
    return copied ? error_state_f() : LLR_FAILED;
}

// As retained_object_build_f, but the texture in the record is left alone. Only the vertex arrays
// are replaced, and they keep their old contents if no set can be made.
int32_t rgl_renderer_opengl_class::retained_geometry_refresh_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes,
                                                               float scale, rgl_retained_object* record) {
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_create_f(object, attributes, scale, true, true);
    if (!set) return LLR_FAILED;
    const bool copied = rgl_geometry_copy(set, record);
    set->dispose();
    return copied ? error_state_f() : LLR_FAILED;
}

// ---- textures -------------------------------------------------------------------------------

void rgl_renderer_opengl_class::texture_forget(rgl_retained_texture* texture) {
    // Without a ready context there is nothing to delete the name in, so it is just dropped. The
    // record is reset in both cases, which makes a second call harmless.
    if (texture->name && context_ready()) {
        const GLuint name = texture->name;
        hgl_gl().glDeleteTextures(1, &name);
    }
    *texture = {};
}

int32_t rgl_renderer_opengl_class::texture_from_group_f(llr_directory_hndl attributes, rgl_retained_texture* texture) {
    JOT_JOINT_TEXTURE_HNDL record = jot_joint_texture_get_f(attributes);
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_get_f(record);
    if (!pixmap) {
        texture_forget(texture);
        return LLR_DONE;
    }
    // Placement and mapping are copied before the upload because texture_from_pixmap_f sets the
    // wrap modes from them.
    rgl_placement_copy(record, texture);
    rgl_mapping_copy(record, texture);
    // The stamp is stored with the texture so that texture_current_f can tell a later edit of the
    // same pixmap.
    texture->changed_stamp = (*record)->changed_stamp;
    return texture_from_pixmap_f(pixmap, texture);
}

// Leaves the texture bound. texture_from_pixmap_f relies on that: the filters and the image it
// sets next go to whichever texture is bound.
void rgl_renderer_opengl_class::texture_wrap_set(const rgl_retained_texture& texture) {
    hgl_gl().glBindTexture(GL_TEXTURE_2D, texture.name);
    const bool tile = texture.mapping_style == JOT_MAPPING_STYLE_TILE;
    // Each axis repeats only in the tile style with its own map style equal to 1; every other
    // combination clamps to the edge, so one axis can tile while the other does not.
    hgl_gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                             tile && texture.map_style_x == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    hgl_gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                             tile && texture.map_style_y == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

int32_t rgl_renderer_opengl_class::texture_from_pixmap_f(PIX_PIXMAP_HNDL pixmap, rgl_retained_texture* texture) {
    if (!context_ready()) return LLR_FAILED;
    const PIX_PIXMAP_TYPE_STRUCT& sizes = **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
    const int32_t width = sizes.width, height = sizes.height, row_bytes = sizes.row_bytes;
    // The pixmap is checked before it is locked. At 100 by 50 pixels a row needs at least 400
    // bytes, and with rows of exactly 400 the image must hold 20000. The product is taken in 64
    // bits so that it can't overflow.
    const bool usable = sizes.pix_size == 32 && width >= 2 && height >= 2 && row_bytes >= width * 4 &&
                        pix_pixmap_image_size_get_f(pixmap) >= int64_t(row_bytes) * height;
    // Once this lock succeeds, each way out of the method has to unlock the pixmap.
    pix_pixel_component_type* pixels = usable ? pix_pixmap_image_lock_f(pixmap) : nullptr;
    if (!pixels) {
        texture_forget(texture);
        return LLR_FAILED;
    }
    GLint most = 0;
    hgl_gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    // The cap is an exponent: a limit of 16384 gives 14. An image 300 wide has floor(log2(300)) =
    // 8 and is uploaded 256 wide; one 1000 high gives 9 and becomes 512.
    const int cap = most > 0 ? int(std::floor(std::log2(double(most)))) : 0;
    const int32_t upload_width = 1 << std::min(int(std::floor(std::log2(double(width)))), cap);
    const int32_t upload_height = 1 << std::min(int(std::floor(std::log2(double(height)))), cap);
    // A texture of the same upload size keeps its name and just gets new pixels; another size gets
    // a new name, and the old one is deleted first.
    if (!texture->name || texture->width != upload_width || texture->height != upload_height) {
        if (texture->name) {
            const GLuint old = texture->name;
            hgl_gl().glDeleteTextures(1, &old);
        }
        GLuint name = 0;
        hgl_gl().glGenTextures(1, &name);
        texture->name = name;
        texture->width = name ? upload_width : 0;
        texture->height = name ? upload_height : 0;
        if (!name) {
            pix_pixmap_image_unlock(pixmap);
            return LLR_FAILED;
        }
    }
    hgl_gl().glEnable(GL_TEXTURE_2D);
    texture_wrap_set(*texture);
    hgl_gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mipmapping_ ? GL_LINEAR : GL_NEAREST);
    hgl_gl().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapping_ ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    hgl_gl().glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // Pixels are 0xAARRGGBB values: blue, green, red, alpha from the low byte up.
    constexpr GLenum format = GL_BGRA, type = GL_UNSIGNED_INT_8_8_8_8_REV;
    int32_t answer = LLR_DONE;
    std::unique_ptr<uint32_t[]> scaled;
    const void* image = pixels;
    // Row length is counted in pixels, hence the division by 4. It lets GL step over padding at
    // the end of the pixmap's rows.
    hgl_gl().glPixelStorei(GL_UNPACK_ROW_LENGTH, row_bytes / 4);
    if (upload_width != width || upload_height != height) {
        scaled.reset(new (std::nothrow) uint32_t[static_cast<size_t>(upload_width) * upload_height]);
        if (scaled)
            hgl_gl().gluScaleImage(format, width, height, type, pixels, upload_width, upload_height, type,
                                   scaled.get());
        // The scaled copy has no padding, so the row length must return to 0 before it is
        // uploaded.
        hgl_gl().glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        image = scaled.get();
    }
    if (image) {
        if (mipmapping_)
            hgl_gl().gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, upload_width, upload_height, format, type, image);
        else
            hgl_gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, upload_width, upload_height, 0, format, type, image);
    } else {
        // No memory for the scaled image: red and white squares show that the texture is missing.
        static const uint8_t squares[12] = {255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0};
        hgl_gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, squares);
        texture->width = texture->height = 2;
        answer = LLR_FAILED;
    }
    hgl_gl().glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    pix_pixmap_image_unlock(pixmap);
    // Kept also when there was no memory for the scaled image: the pixmap and stamp then match, so
    // texture_current_f does not ask for another upload in each frame.
    texture->pixmap = pixmap;
    // Called on both outcomes, with an earlier failure taking precedence over its answer.
    const int32_t state = error_state_f();
    return answer != LLR_DONE ? answer : state;
}

bool rgl_renderer_opengl_class::texture_current_f(llr_directory_hndl attributes, rgl_retained_texture* texture) {
    JOT_JOINT_TEXTURE_HNDL record = jot_joint_texture_get_f(attributes);
    // Without a group or a texture record the part is untextured: current once nothing is kept.
    if (!record) return !attributes ? !texture->name && !texture->pixmap : true;
    // A new pixmap or a new stamp calls for an upload. Short of that the placement is copied
    // afresh, since it acts through the texture matrix at draw time: a changed rotation or scale
    // shows without touching the pixels.
    if (pix_pixmap_get_f(record) != texture->pixmap || (*record)->changed_stamp != texture->changed_stamp) return false;
    rgl_placement_copy(record, texture);
    return true;
}

bool rgl_renderer_opengl_class::wrapping_unchanged_f(llr_directory_hndl attributes,
                                                     const rgl_retained_texture& texture) {
    JOT_JOINT_TEXTURE_HNDL record = jot_joint_texture_get_f(attributes);
    if (!record) return true;
    return (*record)->mapping_style == texture.mapping_style && (*record)->mapping_type == texture.mapping_type &&
           (*record)->map_style_x == texture.map_style_x && (*record)->map_style_y == texture.map_style_y;
}

void rgl_renderer_opengl_class::texture_draw_set(const rgl_retained_texture& texture) {
    if (!texture.name || !parameters_[RGL_PARAMETER_TEXTURES]) {
        hgl_gl().glDisable(GL_TEXTURE_2D);
        return;
    }
    // The matrix mode is read and put back at the end, so the caller's later matrix calls go to
    // the stack it had chosen.
    GLint mode = GL_MODELVIEW;
    hgl_gl().glGetIntegerv(GL_MATRIX_MODE, &mode);
    hgl_gl().glEnable(GL_TEXTURE_2D);
    hgl_gl().glBindTexture(GL_TEXTURE_2D, texture.name);
    hgl_gl().glMatrixMode(GL_TEXTURE);
    hgl_gl().glLoadIdentity();
    // GL applies these steps to a coordinate from the last call to the first. With scale 1 and no
    // other placement, (0.25, 0.25) becomes (0.25, 0.75): y is negated, then 1 is added. With
    // scale 2 it becomes (0.125, 0.875). The order of the calls is therefore part of the result.
    hgl_gl().glTranslatef(0, 1, 0);
    hgl_gl().glTranslatef(-texture.translation.x, texture.translation.y, 0);
    hgl_gl().glTranslatef(-texture.center.x, -texture.center.y, 0);
    // The record's rotation is in radians and GL takes degrees, so a rotation of 1.5708 turns by
    // about 90.
    hgl_gl().glRotated(texture.rotation * 57.29577951308232, 0, 0, 1);
    hgl_gl().glScalef(1 / texture.scale.x, 1 / texture.scale.y, 1);
    hgl_gl().glTranslatef(texture.center.x, texture.center.y, 0);
    hgl_gl().glScalef(1, -1, 1);
    hgl_gl().glMatrixMode(static_cast<GLenum>(mode));
    // The texture's colours show unaltered.
    diffuse_.red = diffuse_.green = diffuse_.blue = 1;
    const float white[4] = {1, 1, 1, diffuse_.alpha};
    hgl_gl().glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}

// ---- drawing --------------------------------------------------------------------------------

void rgl_renderer_opengl_class::retained_object_draw(const rgl_retained_object& record) {
    const int32_t count = record.vertex_count();
    if (count == 0 || record.triangles.empty()) return;
    // The pointers refer to the record's own vectors, which must stay unchanged until
    // glDrawElements returns. The vertex and normal arrays have to be enabled already, because
    // only the texture coordinate array is switched here.
    hgl_gl().glVertexPointer(3, GL_FLOAT, 4 * sizeof(float), record.vertices.data());
    hgl_gl().glNormalPointer(GL_FLOAT, 4 * sizeof(float), record.normals.data());
    const bool textured = record.texture.name && parameters_[RGL_PARAMETER_TEXTURES];
    texture_draw_set(record.texture);
    if (textured && !record.uv.empty()) {
        hgl_gl().glTexCoordPointer(2, GL_FLOAT, 0, record.uv.data());
        hgl_gl().glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        hgl_gl().glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Locking promises GL that the first count vertices stay put during the draw; the unlock must
    // follow before the pointers change.
    if (locked_arrays_) hgl_gl().glLockArraysEXT(0, count);
    hgl_gl().glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(record.triangles.size()), GL_UNSIGNED_INT,
                            record.triangles.data());
    if (locked_arrays_) hgl_gl().glUnlockArraysEXT();
    hgl_gl().glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Picking needs positions alone, so texture, normals and material are skipped. The name must be
// loaded beforehand, as glLoadName is not allowed between glBegin and glEnd.
void rgl_renderer_opengl_class::retained_object_pick_draw(const rgl_retained_object& record) {
    hgl_gl().glBegin(GL_TRIANGLES);
    for (uint32_t i : record.triangles) hgl_gl().glVertex3fv(&record.vertices[static_cast<size_t>(i) * 4]);
    hgl_gl().glEnd();
}

int32_t rgl_renderer_opengl_class::object_3d_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes,
                                                      float scale) {
    if (!context_ready() || !object) return LLR_FAILED;
    const int32_t key = static_cast<int32_t>(object.number());
    int32_t index = -1;
    if (retained_object_get_f(key, &index) != LLR_DONE) {
        rgl_retained_object fresh;
        // The answer is not checked: a failed build leaves no triangles, and the record is stored
        // all the same. Drawing then passes over it.
        retained_object_build_f(object, attributes, scale, &fresh);
        if (retained_object_store_f(key, std::move(fresh)) != LLR_DONE) {
            // No room to keep it: drawn this once.
            picking_ ? retained_object_pick_draw(fresh) : retained_object_draw(fresh);
            texture_forget(&fresh.texture);
            return error_state_f();
        }
        retained_object_get_f(key, &index);
    } else {
        rgl_retained_object& kept = retained_[index];
        // Compared before texture_from_group_f runs, because that call overwrites the kept mapping
        // values and the change would no longer show.
        const bool unchanged = wrapping_unchanged_f(attributes, kept.texture);
        if (!texture_current_f(attributes, &kept.texture)) {
            texture_from_group_f(attributes, &kept.texture);
            // A part that was untextured may have been built without coordinates, so a texture
            // alone can't be shown and the whole record is built again.
            if (kept.texture.name && (kept.uv.empty() || kept.vertices.empty())) {
                rgl_retained_object fresh;
                retained_object_build_f(object, attributes, scale, &fresh);
                // The key is already in the table, so the record is replaced in its slot and the
                // reference kept stays valid. The texture uploaded just above is deleted by the
                // store, as the fresh record has its own.
                retained_object_store_f(key, std::move(fresh));
            }
        }
        if (!unchanged) {
            retained_geometry_refresh_f(object, attributes, scale, &kept);
            if (kept.texture.name) texture_wrap_set(kept.texture);
        }
    }
    const rgl_retained_object& record = retained_[index];
    if (picking_) {
        hgl_gl().glLoadName(static_cast<GLuint>(pick_name_));
        retained_object_pick_draw(record);
    } else {
        retained_object_draw(record);
    }
    return error_state_f();
}

// The table serves only the texture here; corners are read from the caller's set on each call and
// are not kept. The caller still owns the set afterwards.
int32_t rgl_renderer_opengl_class::indexed_face_set_submit_f(ifs_indexed_face_set_class* face_set,
                                                             O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes) {
    if (!context_ready() || !face_set) return LLR_FAILED;
    if (picking_) hgl_gl().glLoadName(static_cast<GLuint>(pick_name_));
    const int32_t key = static_cast<int32_t>(object.number());
    int32_t index = -1;
    if (retained_object_get_f(key, &index) != LLR_DONE) {
        rgl_retained_object fresh;
        texture_from_group_f(attributes, &fresh.texture);
        if (retained_object_store_f(key, std::move(fresh)) != LLR_DONE) {
            texture_forget(&fresh.texture);
            return LLR_FAILED;
        }
        retained_object_get_f(key, &index);
    } else if (!texture_current_f(attributes, &retained_[index].texture)) {
        texture_from_group_f(attributes, &retained_[index].texture);
    }
    // Done before glBegin, since binding a texture and changing matrices are not allowed inside
    // the pair.
    texture_draw_set(retained_[index].texture);

    const int32_t count = face_set->num_vertices_get_f();
    const coord3* vertices = face_set->vertices_get_f();
    const coord3* normals = face_set->normals_get_f();
    const coord2* uv = parameters_[RGL_PARAMETER_TEXTURES] && face_set->num_uv_coords_get_f() >= count
                           ? face_set->uv_mapping_get_f()
                           : nullptr;
    // Wireframe is drawn without lighting. Lighting is switched back on only if the lights
    // parameter was set, so a scene with lights off stays that way.
    const bool unlit = parameters_[RGL_PARAMETER_LIGHTS] && parameters_[RGL_PARAMETER_WIREFRAME];
    if (unlit) hgl_gl().glDisable(GL_LIGHTING);
    hgl_gl().glBegin(primitive_mode_);
    const ifs_face_type* faces = face_set->faces_get_f();
    for (int32_t f = 0; vertices && f < face_set->num_faces_get_f(); ++f) {
        const ifs_face_type& face = faces[f];
        bool valid = face.indices != nullptr;
        for (int32_t c = 0; valid && c < face.point_count; ++c) valid = face.indices[c] >= 0 && face.indices[c] < count;
        // Faces of more than three corners are drawn as fans of triangles.
        for (int32_t c = 1; valid && c + 1 < face.point_count; ++c) {
            for (int32_t i : {face.indices[0], face.indices[c], face.indices[c + 1]}) {
                if (normals) hgl_gl().glNormal3f(normals[i].x, normals[i].y, normals[i].z);
                if (uv) hgl_gl().glTexCoord2f(uv[i].x, uv[i].y);
                hgl_gl().glVertex3f(vertices[i].x, vertices[i].y, vertices[i].z);
            }
        }
    }
    hgl_gl().glEnd();
    if (unlit) hgl_gl().glEnable(GL_LIGHTING);
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::bounding_box_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl, float scale) {
    if (!context_ready()) return LLR_FAILED;
    ifs_indexed_face_set_class* set = ifs_indexed_face_set_new_f();
    if (!set) return LLR_FAILED;
    if (!set->build_indexed_face_set_f(object, scale)) {
        set->dispose();
        return LLR_FAILED;
    }
    if (set->num_faces_get_f() == 0 || set->num_vertices_get_f() == 0) {
        set->dispose();
        // An object without faces has no box to show, which counts as success.
        return LLR_DONE;
    }
    set->bounds_calc();
    // The bounds are copied out because the set that holds them is disposed of before the box is
    // drawn.
    const coord3 bounds[2] = {set->bounds_get_f()[0], set->bounds_get_f()[1]};
    set->dispose();
    // glColor shows only with lighting off, so the lighting state is saved, switched off for the
    // green outline and restored after the colour is back to white.
    const bool lit = hgl_gl().glIsEnabled(GL_LIGHTING);
    hgl_gl().glDisable(GL_LIGHTING);
    hgl_gl().glColor3f(0, 1, 0);
    rgl_box_draw(bounds, GL_LINE_LOOP);
    hgl_gl().glColor3f(1, 1, 1);
    if (lit) hgl_gl().glEnable(GL_LIGHTING);
    // The answer is dropped: once the box is drawn the method reports LLR_DONE.
    error_state_f();
    return LLR_DONE;
}

// Draws a filled box from the object's own bounds, with no face set built and no scale applied.
// Lighting is left as it is, so the face normals count here.
int32_t rgl_renderer_opengl_class::box_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl) {
    if (!context_ready() || !object) return LLR_FAILED;
    coord3 bounds[2];
    o3_object_bounds_get(object, bounds);
    rgl_box_draw(bounds, GL_POLYGON);
    return error_state_f();
}
