// Submitters: short-lived objects that walk one piece of a document (a posed skeleton, a dancer
// at a frame, the stage, a whole dance frame) and issue the matching calls on a renderer. A
// caller creates one per drawing pass, configures it with setters, calls submit_f and disposes
// it; a submitter never owns what it is lent. This file holds the root class and the skeleton
// geometry submitter, which draws a skeleton's skinned meshes geometry by geometry, layer by
// layer and material by material.
#pragma once

#include <cstdint>

#include "core/object_class.h"
#include "gen/colour.h"
#include "gen/geometry.h"
#include "render/low_level_renderer.h"
#include "render/surface_attributes.h"
#include "skeleton/geometry_mesh.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_geometry.h"

// Degrees to radians, as the submitters turn figures.
constexpr double SUB_DEGREES_TO_RADIANS = 0.01745329252133956;

class sub_submitter_class : public obc_object_class {
public:
    // Borrows the renderer (may be null).
    explicit sub_submitter_class(llri_low_level_renderer_intf* renderer) : renderer_(renderer) {}
    llri_low_level_renderer_intf* renderer_get_f() const { return renderer_; }
    // Runs the pass; true when it ran to its end.
    virtual unsigned char submit_f() = 0;

protected:
    ~sub_submitter_class() override = default;
    llri_low_level_renderer_intf* renderer_;
};

// Whether long drawing should stop because the user is waiting.
bool sub_redraw_interrupted_f();
// The diffuse alpha and specular of a part whose attribute group holds a material: alpha =
// transparency, specular red, green and blue = shininess. Nothing without a material.
void sub_material_apply(jat_joint_attrib_group_array_hndl_type group, colour4f* diffuse, colour4f* specular);

// The scale of a figure of that height: unitize factor x height / default height.
float sub_figure_scale_f(SK_SKELETON_HNDL skeleton, float height);
// Opens the figure's group: translated to the position (raised so that the pose's lowest point
// lies at the position's height when pinned), turned by the rotation and scaled by the figure's scale. Locks the pose and
// answers its orientations, null without a pose; the caller unlocks it.
const uq_quaternion* sub_figure_group_begin_f(llri_low_level_renderer_intf* renderer, SK_SKELETON_HNDL skeleton,
                                              SJV_VALUES_HNDL pose, const coord3& position, bool pin_to_floor,
                                              float height, const quaternion& rotation);

class sgsb_skeleton_geometry_submit_class : public sub_submitter_class {
public:
    // Borrows the skeleton; rest pose at the origin, no turn, height 0, pinned to the floor.
    sgsb_skeleton_geometry_submit_class(llri_low_level_renderer_intf* renderer, SK_SKELETON_HNDL skeleton)
        : sub_submitter_class(renderer), skeleton_(skeleton) {}

    void joint_values_set(SJV_VALUES_HNDL values) { joint_values_ = values; } // borrowed; null: rest pose
    void position_set(const coord3* position) { position_ = *position; }      // metres
    void turn_angle_set(float degrees) { turn_angle_ = degrees; }             // about y
    void height_set(float height) { height_ = height; }                       // metres
    void pin_to_floor_set(unsigned char pin) { pin_to_floor_ = pin; }
    float height_get_f() const { return height_; }
    unsigned char pin_to_floor_get_f() const { return pin_to_floor_; }

    // One group holding every mesh placed, turned and scaled to the height; false (no renderer
    // call) without a renderer or without meshes. An interruption or a recorded error only cuts
    // the walk short: the group is always closed.
    unsigned char submit_f() override;
    // The steps of the walk: each answers true to go on.
    unsigned char geometry_list_submit_f();
    unsigned char geometry_submit_f(int32_t geometry);
    unsigned char layer_submit_f(int32_t geometry, gmt_geometry_layer_hndl_type layer);
    gmt_geometry_layer_directory_hndl_type layer_directory_get_f(gmt_geometry_hndl_type geometry);
    unsigned char geometry_submit_with_material_f(int32_t geometry, int32_t material,
                                                  gmt_geometry_layer_hndl_type layer);

private:
    SK_SKELETON_HNDL skeleton_;
    SJV_VALUES_HNDL joint_values_ = nullptr;
    coord3 position_{0, 0, 0};
    float turn_angle_ = 0;
    unsigned char pin_to_floor_ = 1;
    float height_ = 0;
    skg_skeleton_joint_transform_type* joint_transforms_ = nullptr; // only inside submit_f
    ifs_indexed_face_set_class** face_sets_ = nullptr;              // only inside submit_f
    DT_DATA_HNDL layer_attributes_ = nullptr;
};
