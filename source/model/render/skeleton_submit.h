// The submitters that draw bodies: the skeleton submitter draws one posed skeleton (its meshes,
// then every joint's part under the joint's own transform and picking name); the figure
// submitter is a skeleton submitter configured from a dancer posed at a frame, with its floor
// path; the stage submitter is a figure submitter on the stage floor's hidden figure that sets
// the background colour and draws the floor, its two-colour pattern and the backdrop. Group
// begins and ends are balanced after every submit_f, whatever stopped the walk.
#pragma once

#include <cstdint>

#include "render/submitter.h"
#include "skeleton/joint_selection.h"
#include "skeleton/object_3d_deform.h"
#include "skeleton/skeleton_quick_draw.h"

// Picking names: dancer id x 32000 + joint id.
constexpr int32_t SKSB_PICK_DANCER_FACTOR = 32000;

class sksb_skeleton_submit_class : public sub_submitter_class {
public:
    // Borrows the skeleton: rest pose at the origin, no turn, height 0, pinned to the floor, no
    // colour table, attributes, selection or joints display.
    sksb_skeleton_submit_class(llri_low_level_renderer_intf* renderer, SK_SKELETON_HNDL skeleton)
        : sub_submitter_class(renderer), skeleton_(skeleton) {}
    // Disposes the joint values it holds.
    void dispose() override;

    void joint_values_set(SJV_VALUES_HNDL values) { joint_values_ = values; } // taken over
    SJV_VALUES_HNDL joint_values_get_f() const { return joint_values_; }
    void position_set(const coord3* position) { position_ = *position; }
    void turn_angle_set(float degrees) { turn_angle_ = degrees; }
    void height_set(float height) { height_ = height; }
    float height_get_f() const { return height_; }
    void pin_to_floor_set(unsigned char pin) { pin_to_floor_ = pin; }
    unsigned char pin_to_floor_get_f() const { return pin_to_floor_; }
    void color_table_set(DT_DATA_HNDL table) { color_table_ = table; }              // borrowed; 'COLR'
    void attributes_hndl_set(DT_DATA_HNDL attributes) { attributes_ = attributes; } // borrowed; 'JATA'
    // The first selected joint met is drawn with its bounding box; the field is then cleared.
    void selection_set(JTS_SELECTION_HNDL selection) { selection_ = selection; }
    // Only flagged joints are drawn (null: all).
    void joints_display_set(JTS_SELECTION_HNDL display) { joints_display_ = display; }
    void id_set(int32_t dancer_id) { id_ = dancer_id; }

    // The meshes, then every joint of the quick-draw cache in one placed, turned and scaled
    // group; false without a renderer or a cache.
    unsigned char submit_f() override;
    // One joint's part with its colours and surfaces; false without a renderer, when the redraw
    // was interrupted or the renderer refused it.
    unsigned char joint_submit_f(const SKQ_JOINT_INFO_TYPE* entry, const uq_quaternion* orientations, float part_scale);
    // One joint alone at the model origin, undeformed and unnamed.
    unsigned char joint_submit_f(int16_t joint);
    unsigned char deformed_object_submit_f(O3_OBJECT_3D_HNDL object, const SKQ_JOINT_INFO_TYPE* entry,
                                           const uq_quaternion* orientations,
                                           jat_joint_attrib_group_array_hndl_type group, float part_scale);
    // The skeleton's first mesh as one face set with computed normals, under the joint's part.
    void geometry_mesh_submit(const SKQ_JOINT_INFO_TYPE* entry, const uq_quaternion* orientations,
                              jat_joint_attrib_group_array_hndl_type group, float part_scale);
    static int32_t figure_selection_encode(int32_t dancer_id, int32_t joint);
    // Quotient and remainder of the name by 32000, truncated toward zero.
    static void figure_selection_decode(int32_t name, int32_t* dancer_id, int32_t* joint);

protected:
    SK_SKELETON_HNDL skeleton_;
    SJV_VALUES_HNDL joint_values_ = nullptr;
    coord3 position_{0, 0, 0};
    float turn_angle_ = 0;
    unsigned char pin_to_floor_ = 1;
    float height_ = 0;
    DT_DATA_HNDL color_table_ = nullptr;
    DT_DATA_HNDL attributes_ = nullptr;
    JTS_SELECTION_HNDL selection_ = nullptr;
    JTS_SELECTION_HNDL joints_display_ = nullptr;
    int32_t id_ = 0;
};

// The deform lists of a deformed part: a memory-only 'odfD' keyed by the part's handle, kept in
// the joint's texture (stamped with its changed stamp) or else in the part; rebuilt when the
// stamp differs. Null when they cannot be built.
odf_list_directory_float_hndl_type sksb_object_deform_directory_cache_get_f(
    SK_SKELETON_HNDL skeleton, O3_OBJECT_3D_HNDL object, const SKQ_JOINT_INFO_TYPE* entry,
    jat_joint_attrib_group_array_hndl_type group, float part_scale, ifs_indexed_face_set_class* face_set);

using fsb_show_paths_type = int32_t; // 0: no floor path

class fsb_figure_submit_class : public sksb_skeleton_submit_class {
public:
    // Borrows the dancer: its skeleton, height, pin, attributes, id and colour table.
    fsb_figure_submit_class(llri_low_level_renderer_intf* renderer, DT_DATA_HNDL dancer);
    // Poses the figure at the (fractional) frame: pose, place, altitude and facing; the error state.
    bool current_frame_change_e(double frame);
    void show_paths_flag_set(fsb_show_paths_type show) { show_paths_ = show; }
    DT_DATA_HNDL figure_get_f() const { return dancer_; }
    // The path, then the skeleton with the dancer's current colour table.
    unsigned char submit_f() override;
    // A square marker of half-size 0.02 m at each location key, joined by lines, in the
    // dancer's colour; true and nothing drawn with paths off; false without keys or renderer.
    unsigned char figure_path_submit_f();

protected:
    double current_frame_ = 0;
    DT_DATA_HNDL dancer_;
    fsb_show_paths_type show_paths_ = 0;
};

class ssb_stage_submit_class : public fsb_figure_submit_class {
public:
    // Borrows the floor (kind 17) and the render settings ('RSTS', may be null).
    ssb_stage_submit_class(llri_low_level_renderer_intf* renderer, DT_DATA_HNDL stage_floor, DT_DATA_HNDL settings);
    // Background colour, backdrop and floor; false without a floor or renderer.
    unsigned char submit_f() override;
    // Background colour and backdrop only / floor only (drawn around the dancers).
    unsigned char submit_background_f();
    unsigned char submit_stage_f();

private:
    // What the settings ask to be shown; false when they show nothing.
    bool shown_get_f(bool* stage, bool* backdrop) const;
    void background_color_submit();
    void backdrop_submit(bool backdrop);
    void floor_submit(bool stage);

    DT_DATA_HNDL settings_;
    DT_DATA_HNDL stage_floor_;
};
