/*
 * Builds geometry meshes, reads them back through their accessors, damages them and sends them
 * through a file. Face sets made by set_of go into the fixture's mesh, while faces_of and longs_of
 * copy results into vectors that can be compared after the originals are freed. mesh_stream_of
 * turns a whole record tree into bytes, so equal streams before and after a refused call show that
 * nothing changed. The fixture compares the number of live handles at both ends of a test, so a
 * record has to be attached to the mesh or disposed of by the test that made it.
 */
#include "skeleton/geometry_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_data_variables.h"
#include "file/file_test_folder.h"
#include "skeleton/mapped_array.h"

namespace {

using Faces = std::vector<std::vector<int32_t>>;
using MeshBytes = std::vector<uint8_t>;

// A set of the vertices and faces; the caller deletes it.
pob_indexed_face_set_type* set_of(const std::vector<coord3>& vertices, const Faces& faces) {
    pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
    set->vertex_count = static_cast<int32_t>(vertices.size());
    set->vertices = reinterpret_cast<coord3*>(mm_pointer_create(int32_t(sizeof(coord3) * vertices.size())));
    std::memcpy(set->vertices, vertices.data(), sizeof(coord3) * vertices.size());
    set->face_count = static_cast<int32_t>(faces.size());
    set->faces = reinterpret_cast<pob_indexed_face_type*>(
        mm_pointer_create(int32_t(sizeof(pob_indexed_face_type) * faces.size())));
    for (size_t j = 0; j < faces.size(); ++j) {
        set->faces[j].point_count = static_cast<int32_t>(faces[j].size());
        // Each face has an index block of its own, four bytes per index, besides the two blocks
        // for vertices and faces.
        set->faces[j].indices = reinterpret_cast<int32_t*>(mm_pointer_create(int32_t(4 * faces[j].size())));
        std::memcpy(set->faces[j].indices, faces[j].data(), 4 * faces[j].size());
    }
    return set;
}

// Copies the indices out, so the result stays usable once the faces are disposed of.
Faces faces_of(const pob_indexed_face_type* faces, int32_t count) {
    Faces out;
    for (int32_t j = 0; j < count; ++j) out.emplace_back(faces[j].indices, faces[j].indices + faces[j].point_count);
    return out;
}

// The array's elements must be 32-bit integers, as its data is read directly as such.
std::vector<int32_t> longs_of(DT_DATA_HNDL array) {
    const auto* p = reinterpret_cast<const int32_t*>(dt_data_element_index_ptr_get_f(array, 0));
    return std::vector<int32_t>(p, p + dt_data_element_count_get_f(array));
}

// The stream of a tree as the writers write it.
MeshBytes mesh_stream_of(DT_DATA_HNDL record) {
    // Starts at size zero and is grown by the write; the data pointer is therefore taken from the
    // handle only afterwards.
    Handle h = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(record, h));
    MeshBytes out(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + mm_handle_size_get_f(h));
    mm_handle_dispose(h);
    return out;
}

// Puts the most significant byte first: 01 02 03 04 gives 0x01020304. Widening to unsigned before
// the shift keeps a high top byte from overflowing a signed int.
int32_t mesh_be32(const MeshBytes& b, size_t at) {
    return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
                                uint32_t{b[at + 3]});
}

// Offset in the stream of the first image of the kind (its kind field sits 12 bytes in).
size_t mesh_image_of(const MeshBytes& stream, int32_t kind) {
    // Tries each byte offset, not just aligned ones, and steps back from the kind field to the
    // image's start: a match at 60 gives 48. The stream's size stands for no match.
    for (size_t at = 12; at + 4 <= stream.size(); ++at)
        if (mesh_be32(stream, at) == kind) return at - 12;
    return stream.size();
}

// Four corners of a unit square and, as point 4, one more point outside it.
const std::vector<coord3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};

class GeometryMesh : public FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        // Counted before the mesh is made, so the mesh itself must be gone as well when TearDown
        // compares.
        live_before_ = hm_live_handle_count();
        mesh_ = gmt_geometry_mesh_create_f("body");
        ASSERT_TRUE(mesh_);
    }
    void TearDown() override {
        gmt_geometry_dispose(mesh_);
        // Turns off a failure that a test may have left pending.
        hm_allocation_fail_after(0);
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
        FileTestFolder::TearDown();
    }
    // Gives the mesh the square's points and faces (0 1 2) and (0 2 3 4).
    void faces_set() {
        pob_indexed_face_set_type* set = set_of(square, {{0, 1, 2}, {0, 2, 3, 4}});
        ASSERT_TRUE(gmt_geometry_mesh_index_face_set_add_f(mesh_, set));
        // The set can go at once because the mesh keeps its own copy of points and faces.
        pob_delete_indexed_face_set(set);
    }
    DT_DATA_HNDL mesh_;
    int32_t live_before_ = 0;
};

TEST_F(GeometryMesh, ANewMeshIsEmptyAndNamed) {
    EXPECT_EQ(dt_data_kind_get_f(mesh_), GMT_DATA_KIND_GEOMETRY);
    EXPECT_EQ(gmt_geometry_control_points_count_get_f(mesh_), 0);
    EXPECT_EQ(dt_data_element_count_get_f(gmt_geometry_mesh_face_point_count_array_hndl_get_f(mesh_)), 0);
    // The face arrays exist from the start, though empty, whereas the layer directory is missing
    // until a layer is added.
    EXPECT_TRUE(gmt_geometry_mesh_face_start_index_array_hndl_get_f(mesh_));
    EXPECT_TRUE(gmt_geometry_mesh_faces_control_point_index_hndl_get_f(mesh_));
    EXPECT_FALSE(gmt_geometry_layer_directory_get_f(mesh_));
    EXPECT_EQ(gmt_geometry_joint_link_count_get_f(mesh_), 0);
    char name[64] = {};
    EXPECT_TRUE(dtp_data_name_get_f(mesh_, name, sizeof name));
    EXPECT_STREQ(name, "body");
    EXPECT_TRUE(gmt_geometry_mesh_valid_f(mesh_));
}

TEST_F(GeometryMesh, FaceSetsGoInAndComeOut) {
    faces_set();
    // A face's start is the sum of the counts before it, so faces of 3 and 4 points start at 0 and
    // 3 in the single index array checked below.
    EXPECT_EQ(longs_of(gmt_geometry_mesh_face_start_index_array_hndl_get_f(mesh_)), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(longs_of(gmt_geometry_mesh_face_point_count_array_hndl_get_f(mesh_)), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(longs_of(gmt_geometry_mesh_faces_control_point_index_hndl_get_f(mesh_)),
              (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 4}));

    // New control points go first.
    const coord3 front[2] = {{7, 7, 7}, {8, 8, 8}};
    // The two new points push the five old ones back: old point 0 is now 2, and old point 4 is now
    // 6.
    EXPECT_TRUE(gmt_geometry_control_points_set_f(mesh_, front, 2));
    coord3* copy = gmt_geometry_control_points_array_create_f(mesh_);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy[0].x, 7.0f);
    EXPECT_EQ(copy[2].x, 0.0f);
    EXPECT_EQ(copy[6].x, 2.0f);
    mm_pointer_dispose(reinterpret_cast<char*>(copy));

    pob_indexed_face_set_type* set = gmt_geometry_mesh_index_face_set_create_f(mesh_);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->vertex_count, 7);
    EXPECT_EQ(set->vertices[1].y, 8.0f);
    // The faces keep their numbers although the points moved, so face 0 1 2 now uses both new
    // points and old point 0.
    EXPECT_EQ(faces_of(set->faces, set->face_count), (Faces{{0, 1, 2}, {0, 2, 3, 4}}));
    pob_delete_indexed_face_set(set);
}

TEST_F(GeometryMesh, AFaceSetNamingNoVertexIsRefusedWhole) {
    faces_set();
    const MeshBytes before = mesh_stream_of(mesh_);
    // The first face is acceptable, as 0 and 1 are both below 6; the second alone causes the
    // refusal, which must then cover the whole set.
    pob_indexed_face_set_type* bad = set_of({{5, 5, 5}}, {{0, 1}, {0, 6}}); // 1 + 5 vertices: 6 is past them
    EXPECT_FALSE(gmt_geometry_mesh_index_face_set_add_f(mesh_, bad));
    pob_delete_indexed_face_set(bad);
    EXPECT_EQ(last_error(), (std::pair<int32_t, int16_t>{1, EM_MANAGER_SKELETON})) << "the skeleton is damaged";
    em_error_reset();
    EXPECT_EQ(mesh_stream_of(mesh_), before);

    // Out of memory part way: the mesh is as it was.
    pob_indexed_face_set_type* good = set_of(square, {{0, 1, 2, 3}, {1, 4, 2}});
    // Makes the first allocation fail, then the second and so on, and stops as soon as the
    // addition succeeds.
    for (int32_t fail = 1; fail <= 4; ++fail) {
        hm_allocation_fail_after(fail);
        const bool added = gmt_geometry_mesh_index_face_set_add_f(mesh_, good);
        // Turned off before anything else runs, since mesh_stream_of needs an allocation of its
        // own.
        hm_allocation_fail_after(0);
        if (added) break;
        EXPECT_TRUE(em_error_occurred_f());
        em_error_reset();
        EXPECT_EQ(mesh_stream_of(mesh_), before) << "failing allocation " << fail;
    }
    pob_delete_indexed_face_set(good);
}

TEST_F(GeometryMesh, DamagedMeshesAreRefused) {
    // Each damage as a file may hold it, written over a sound mesh.
    const struct {
        const char* name;
        // The sound mesh has 5 points, starts 0 and 3, counts 3 and 4, and 7 indices. Index 5 is
        // thus one past the last point, and a count of 5 from start 3 would end at 8, past the 7
        // indices.
        void (*damage)(DT_DATA_HNDL mesh);
    } cases[] = {
        {"face index past the points",
         [](DT_DATA_HNDL m) {
             *gmt_geometry_index_array_element_ptr_get_f(gmt_geometry_mesh_faces_control_point_index_hndl_get_f(m), 4) =
                 5;
         }},
        {"negative face index",
         [](DT_DATA_HNDL m) {
             *gmt_geometry_index_array_element_ptr_get_f(gmt_geometry_mesh_faces_control_point_index_hndl_get_f(m), 0) =
                 -1;
         }},
        {"face running past the index array",
         [](DT_DATA_HNDL m) {
             *gmt_geometry_count_array_element_ptr_get_f(gmt_geometry_mesh_face_point_count_array_hndl_get_f(m), 1) = 5;
         }},
        {"negative start",
         [](DT_DATA_HNDL m) {
             *gmt_geometry_index_array_element_ptr_get_f(gmt_geometry_mesh_face_start_index_array_hndl_get_f(m), 0) =
                 -3;
         }},
        {"fewer starts than counts",
         [](DT_DATA_HNDL m) { gmt_array_size_set_f(gmt_geometry_mesh_face_start_index_array_hndl_get_f(m), 1); }},
        {"linked point past the points",
         [](DT_DATA_HNDL m) {
             // Links joint 3 to point 9, while the mesh has only points 0 to 4. The faces stay
             // sound in this case.
             DT_DATA_HNDL linked = gmt_geometry_joint_link_control_point_index_array_add_f(m, 0, 3, nullptr);
             gmt_array_size_set_f(linked, 1);
             *gmt_geometry_index_array_element_ptr_get_f(linked, 0) = 9;
         }},
    };
    for (const auto& c : cases) {
        // Damage stays in the mesh, so each case begins with a new one; TearDown disposes of the
        // last.
        gmt_geometry_dispose(mesh_);
        mesh_ = gmt_geometry_mesh_create_f(nullptr);
        faces_set();
        DT_DATA_HNDL layer = gmt_geometry_layer_get_or_add_f(mesh_, 0);
        DT_DATA_HNDL materials = map_mapped_array_hnld_create_f(GMT_DATA_KIND_MATERIAL_ARRAY, 0, 0);
        // Both faces get material 1, so the query for it below has matches and can't fail merely
        // for want of one.
        map_mapped_array_index_append_f(materials, 1);
        map_mapped_array_index_append_f(materials, 1);
        gmt_geometry_data_add_to_layer_f(mesh_, 0, materials);
        c.damage(mesh_);
        const MeshBytes before = mesh_stream_of(mesh_);
        // The case with the bad linked point is refused here too, so the check covers the whole
        // mesh and not just the face arrays being read.
        EXPECT_FALSE(gmt_geometry_mesh_index_face_set_create_f(mesh_)) << c.name;
        EXPECT_TRUE(em_error_occurred_f()) << c.name;
        em_error_reset();
        pob_indexed_face_type* faces = nullptr;
        // A count of -1 and a null pointer show whether a refused call has touched its outputs.
        int32_t count = -1;
        EXPECT_FALSE(gmt_geometry_mesh_material_faces_create_f(mesh_, layer, 1, &faces, &count)) << c.name;
        EXPECT_EQ(faces, nullptr);
        EXPECT_EQ(count, -1);
        EXPECT_TRUE(em_error_occurred_f()) << c.name;
        em_error_reset();
        EXPECT_EQ(mesh_stream_of(mesh_), before) << c.name;
    }
}

TEST_F(GeometryMesh, LayersAreAddedByPosition) {
    // Asking for position 1 of a mesh without layers gives a layer with id 1, but it is stored at
    // position 0.
    DT_DATA_HNDL first = gmt_geometry_layer_get_or_add_f(mesh_, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(dt_data_id_get_f(first), 1);
    EXPECT_EQ(gmt_geometry_layer_get_f(mesh_, 0), first);
    // Position 1 is still empty: a second call adds another layer.
    DT_DATA_HNDL second = gmt_geometry_layer_get_or_add_f(mesh_, 1);
    EXPECT_NE(second, first);
    EXPECT_EQ(dt_data_element_count_get_f(gmt_geometry_layer_directory_get_f(mesh_)), 2);
    // Position 1 is now filled, so the same request finds the second layer instead of adding a
    // third.
    EXPECT_EQ(gmt_geometry_layer_get_or_add_f(mesh_, 1), second);
    EXPECT_FALSE(gmt_layer_directory_layer_get_f(nullptr, 0));

    EXPECT_FALSE(gmt_geometry_layer_data_find_f(mesh_, 0, GMT_DATA_KIND_MATERIAL_ARRAY));
    DT_DATA_HNDL materials = map_mapped_array_hnld_create_f(GMT_DATA_KIND_MATERIAL_ARRAY, 0, 0);
    // The array itself is attached, not a copy: the same handle is found below, and it goes with
    // the mesh without a separate dispose.
    EXPECT_TRUE(gmt_geometry_data_add_to_layer_f(mesh_, 0, materials));
    EXPECT_EQ(gmt_geometry_layer_data_find_f(mesh_, 0, GMT_DATA_KIND_MATERIAL_ARRAY), materials);
    EXPECT_EQ(gmt_layer_material_directory_get_f(first), materials);
}

TEST_F(GeometryMesh, FacesOfOneMaterial) {
    faces_set();
    pob_indexed_face_set_type* more = set_of(square, {{0, 1, 2}, {0, 2, 3, 4}, {4, 3, 2}});
    ASSERT_TRUE(gmt_geometry_mesh_index_face_set_add_f(mesh_, more));
    pob_delete_indexed_face_set(more);
    DT_DATA_HNDL materials = map_mapped_array_hnld_create_f(GMT_DATA_KIND_MATERIAL_ARRAY, 0, 0);
    for (int32_t id : {7, 2}) map_mapped_array_index_append_f(materials, id); // face 2 has no entry
    gmt_geometry_data_add_to_layer_f(mesh_, 0, materials);
    DT_DATA_HNDL layer = gmt_geometry_layer_get_f(mesh_, 0);

    pob_indexed_face_type* faces = nullptr;
    int32_t count = 0;
    // Entry i of the material array belongs to face i. The entries are 7 and 2, so material 2
    // selects face 1, which is 0 2 3 4.
    ASSERT_TRUE(gmt_geometry_mesh_material_faces_create_f(mesh_, layer, 2, &faces, &count));
    EXPECT_EQ(faces_of(faces, count), (Faces{{0, 2, 3, 4}}));
    // The count is needed along with the pointer, because each face has its own index block.
    pob_indexed_faces_dispose(faces, count);
    faces = nullptr;
    // A material that no face uses gives false and leaves the pointer null.
    EXPECT_FALSE(gmt_geometry_mesh_material_faces_create_f(mesh_, layer, 5, &faces, &count));
    EXPECT_EQ(faces, nullptr);
    // The layer added here has no material array, which also counts as nothing found.
    EXPECT_FALSE(
        gmt_geometry_mesh_material_faces_create_f(mesh_, gmt_geometry_layer_get_or_add_f(mesh_, 1), 7, &faces, &count));
    // Finding nothing is not an error, unlike the damaged meshes above, which do set one.
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(GeometryMesh, FacesUsingListedVertices) {
    pob_indexed_face_set_type* set = set_of(square, {{0, 1, 2}, {2, 3, 4}, {3, 4}});
    const int32_t listed[] = {1, 5};
    // With true, one listed vertex is enough to keep a face: 0 1 2 stays because of 1. The listed
    // 5 matches nothing.
    pob_indexed_face_set_type* touching = gmt_index_face_set_intersection_f(set, listed, 2, true);
    ASSERT_TRUE(touching);
    // All five vertices are kept even if no remaining face uses them, so the face indices need no
    // renumbering.
    EXPECT_EQ(touching->vertex_count, 5);
    EXPECT_EQ(faces_of(touching->faces, touching->face_count), (Faces{{0, 1, 2}}));
    pob_delete_indexed_face_set(touching);
    // With false, all of a face's vertices must be listed. No face consists of 1 and 5 alone, and
    // the result is null rather than an empty set.
    EXPECT_FALSE(gmt_index_face_set_intersection_f(set, listed, 2, false));
    // The list needs no order: 2 3 4 and 3 4 lie wholly within it, while 0 1 2 fails on 0 and 1.
    const int32_t all_of_two[] = {3, 4, 2};
    pob_indexed_face_set_type* whole = gmt_index_face_set_intersection_f(set, all_of_two, 3, false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(faces_of(whole->faces, whole->face_count), (Faces{{2, 3, 4}, {3, 4}}));
    pob_delete_indexed_face_set(whole);
    pob_delete_indexed_face_set(set);

    // The result follows the source's order and repeats: both 4s and the 9 stay, 1 is dropped, and
    // 0 adds nothing as the source lacks it.
    const int32_t source[] = {4, 1, 4, 9}, values[] = {4, 9, 0};
    int32_t* kept = nullptr;
    int32_t kept_count = 0;
    ASSERT_TRUE(gmt_index_array_intersection_get_f(source, 4, values, 3, &kept, &kept_count));
    EXPECT_EQ(std::vector<int32_t>(kept, kept + kept_count), (std::vector<int32_t>{4, 4, 9}));
    mm_pointer_dispose(reinterpret_cast<char*>(kept));
    kept = nullptr;
    EXPECT_FALSE(gmt_index_array_intersection_get_f(source, 4, values, 0, &kept, &kept_count));
    EXPECT_EQ(kept, nullptr);
}

TEST_F(GeometryMesh, LayersLinksAndMappedArraysSurviveAFile) {
    faces_set();
    // Four different bytes make a wrong byte order show up in the file check below.
    DT_DATA_HNDL materials = map_mapped_array_hnld_create_f(GMT_DATA_KIND_MATERIAL_ARRAY, 0x01020304, 5);
    for (int32_t id : {1, 0}) map_mapped_array_index_append_f(materials, id);
    DT_DATA_HNDL attributes =
        dt_data_create_without_template_f(GMT_DATA_KIND_FLOAT_ARRAY, 44, 4, DT_ELEMENT_KIND_GENERIC);
    dt_data_element_count_set_e(attributes, 2);
    *gmt_geometry_float_array_element_ptr_get_f(attributes, 1) = 0.25f;
    // The attribute array now hangs below the material array and is saved along with it.
    ASSERT_TRUE(map_mapped_array_data_array_set_f(materials, attributes));
    ASSERT_TRUE(gmt_geometry_data_add_to_layer_f(mesh_, 0, materials));

    DT_DATA_HNDL group = gmt_geometry_joint_link_group_get_or_add_f(mesh_, fourcc("lnk0"), 12, "Thigh");
    ASSERT_TRUE(group);
    // The code and joint id identify the group, so the same pair returns the existing one even
    // without a name.
    EXPECT_EQ(gmt_geometry_joint_link_group_get_or_add_f(mesh_, fourcc("lnk0"), 12, nullptr), group);
    DT_DATA_HNDL linked = gmt_geometry_joint_link_control_point_index_array_add_f(mesh_, fourcc("lnk0"), 12, nullptr);
    ASSERT_TRUE(gmt_array_size_set_f(linked, 2));
    *gmt_geometry_index_array_element_ptr_get_f(linked, 0) = 4;
    *gmt_geometry_index_array_element_ptr_get_f(linked, 1) = 2;
    DT_DATA_HNDL weights =
        gmt_geometry_array_hndl_add_f(group, GMT_DATA_KIND_FLOAT_ARRAY, GMT_ID_JOINT_LINK_WEIGHTS, 4);
    ASSERT_TRUE(gmt_array_size_set_f(weights, 2));
    *gmt_geometry_float_array_element_ptr_get_f(weights, 0) = 0.75f;
    DT_DATA_HNDL info = gmt_geometry_joint_link_group_info_get_or_add_f(group);
    ASSERT_TRUE(info);
    EXPECT_EQ(gmt_geometry_joint_link_group_info_get_or_add_f(group), info);
    // Points into the record's own data, so the fields are filled in before another record is
    // added to the mesh.
    auto* link = *info.as<GMT_GEOMETRY_JOINT_LINK_INFO_TYPE>();
    link->mode = 0x0A0B0C0D;
    std::strcpy(link->name, "Thigh");
    link->transform_link_matrix[3][1] = -2.5f;
    link->transform_link_translation = {0.5f, 1.5f, -0.5f};
    link->associate_model_scaling = {1, 2, 3};
    // A second group without link data, for joint 3, which must come back at position 1 after
    // joint 12's.
    gmt_geometry_joint_link_group_get_or_add_f(mesh_, fourcc("lnk0"), 3, nullptr);
    EXPECT_EQ(gmt_geometry_joint_link_count_get_f(mesh_), 2);
    ASSERT_TRUE(gmt_geometry_mesh_valid_f(mesh_));

    const MeshBytes stream = mesh_stream_of(mesh_);
    int32_t file = -1;
    {
        // Creates the file empty, so that there is one to open for writing.
        write("mesh", "");
        FM_FILE_IDENTIFIER_TYPE id = id_of("mesh");
        file = fm_file_open_f(&id, FM_READ_WRITE);
        ASSERT_GE(file, 0);
        EXPECT_FALSE(dt_data_file_write_e(mesh_, file));
        fm_file_close(file);
    }
    // Read only after the file is closed, as raw bytes, to check the stored layout apart from the
    // reader.
    const std::string text = read("mesh");
    const MeshBytes bytes(text.begin(), text.end());
    // Every field big-endian: the link's mode and the mapped array's mapping mode.
    EXPECT_EQ(mesh_be32(bytes, mesh_image_of(bytes, GMT_DATA_KIND_JOINT_LINK_INFO) + 32), 0x0A0B0C0D);
    EXPECT_EQ(mesh_be32(bytes, mesh_image_of(bytes, MAP_DATA_KIND_INFO) + 32), 0x01020304);

    FM_FILE_IDENTIFIER_TYPE id = id_of("mesh");
    file = fm_file_open_f(&id, FM_READ_ONLY);
    DT_DATA_HNDL back = dt_data_file_read_f(file);
    fm_file_close(file);
    ASSERT_TRUE(back);
    // Equal streams cover the whole tree at once; the checks below show that the accessors also
    // find their way through the reloaded one.
    EXPECT_EQ(mesh_stream_of(back), stream);
    DT_DATA_HNDL back_materials = gmt_layer_material_directory_get_f(gmt_geometry_layer_get_f(back, 0));
    EXPECT_EQ(map_mapped_array_mapping_mode_get_f(back_materials), 0x01020304);
    EXPECT_EQ(map_mapped_array_reference_mode_get_f(back_materials), 5);
    EXPECT_EQ(map_mapped_array_index_count_get_f(back_materials), 2);
    EXPECT_EQ(*gmt_geometry_float_array_element_ptr_get_f(map_mapped_array_data_array_get_f(back_materials), 1), 0.25f);
    DT_DATA_HNDL back_group = gmt_geometry_joint_link_group_get_by_joint_id_f(back, 12);
    ASSERT_TRUE(back_group);
    // Reading keeps the groups' order, so position 0 and joint id 12 lead to the same record.
    EXPECT_EQ(gmt_geometry_joint_link_group_get_by_index_f(back, 0), back_group);
    EXPECT_EQ(gmt_geometry_joint_link_group_joint_id_get_f(gmt_geometry_joint_link_group_get_by_index_f(back, 1)), 3);
    EXPECT_EQ(longs_of(gmt_geometry_joint_link_index_array_get_f(back_group)), (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(*gmt_geometry_float_array_element_ptr_get_f(gmt_geometry_joint_link_weight_array_get_f(back_group), 0),
              0.75f);
    const auto* back_link =
        *gmt_geometry_joint_link_group_info_get_f(back_group).as<GMT_GEOMETRY_JOINT_LINK_INFO_TYPE>();
    EXPECT_EQ(back_link->transform_link_matrix[3][1], -2.5f);
    EXPECT_EQ(back_link->transform_link_translation.y, 1.5f);
    EXPECT_EQ(back_link->associate_model_scaling.z, 3.0f);
    EXPECT_STREQ(back_link->name, "Thigh");
    EXPECT_TRUE(gmt_geometry_mesh_valid_f(back));
    // The reloaded tree doesn't belong to the fixture, so leaving it here would fail the live
    // handle check.
    gmt_geometry_dispose(back);
}

} // namespace
