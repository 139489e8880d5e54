// The renderer interface: the one contract between the program and whatever turns a scene
// into pixels. Views bind a renderer, then describe each frame as a stream of calls (colours,
// lights, transform groups, part objects, face sets, lines and points) between a rendering
// start and a rendering stop. A renderer is a reference-counted component of type 'rndr';
// renderer libraries are compiled against the order of the operations below, which never
// changes. Results: long answers are LLR_DONE or LLR_FAILED (rendering_stop_f may also answer
// LLR_SUBMIT_AGAIN); boolean answers are true for success.
#pragma once

#include <cstdint>

#include "component_manager/component_manager.h"
#include "dt_data/dt_data.h"
#include "gen/colour.h"
#include "gen/geometry.h"
#include "quaternion/quaternion.h"
#include "skeleton/object_3d.h"

class ve_view_class;
class vwc_view_window_class;
class ifs_indexed_face_set_class;
struct DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE;

constexpr int32_t LLR_DONE = 0;
constexpr int32_t LLR_FAILED = 1;
constexpr int32_t LLR_SUBMIT_AGAIN = 2; // rendering_stop_f: submit the whole scene once more
// The most passes a caller runs for one frame, however often the renderer asks for another.
constexpr int32_t LLR_PASSES_MAX = 8;

constexpr int32_t LLR_NO_PICK_NAME = -1;

// Parameter selectors beside the renderer's numbered parameters.
constexpr int32_t LLR_PARAMETER_DISABLE = fourcc("DSAB"); // detach the drawing surface (hidden view)
constexpr int32_t LLR_PARAMETER_ENABLE = fourcc("ENAB");  // attach it again
constexpr int32_t LLR_PARAMETER_DEFAULT = fourcc("DEFA"); // answers 1 when it wants to be the default renderer

enum llr_axis_type : int32_t { LLR_AXIS_X = 0, LLR_AXIS_Y = 1, LLR_AXIS_Z = 2 };
// Light attenuation and spot fall-off kinds: the renderer's own; the program passes 0.
enum llr_attenuation_type : int32_t { LLR_ATTENUATION_NONE = 0 };
enum llr_falloff_type : int32_t { LLR_FALLOFF_NONE = 0 };

// The points of one polygon, in order.
struct gob_polygon_type {
    int32_t count;
    coord3* points;
};

// The joint's attribute group ('JATG' directory) or a render settings directory ('RSTS').
using llr_directory_hndl = DT_DATA_HNDL;

class llri_low_level_renderer_intf : public cca_component_intf {
public:
    // Binds the renderer to the view it draws into (its bounds and its window).
    virtual int32_t view_set_f(ve_view_class* view) = 0;
    // Part objects and face sets submitted until id_clear carry this pick name.
    virtual void id_set(int32_t name) = 0;
    // Pick name back to LLR_NO_PICK_NAME.
    virtual void id_clear() = 0;
    // Must answer LLR_DONE before the renderer is used.
    virtual int32_t initialize_f() = 0;
    // Drops retained objects and the drawing context; called before release or replacement.
    virtual int32_t exit_f() = 0;
    // Sets parameter 0..count - 1, or acts on a selector (LLR_PARAMETER_DISABLE, _ENABLE).
    virtual bool parameter_set_f(int32_t index, int16_t value) = 0;
    // Stores the parameter's value; false (value untouched) for an index out of range or an
    // unknown selector. LLR_PARAMETER_DEFAULT: true and 1 when the renderer wants to be the default.
    virtual bool parameter_get_f(int32_t index, int16_t* value) = 0;
    // The number of named parameters.
    virtual int32_t num_parameters_get_f() = 0;
    // Copies the parameter's name (256 bytes); false for an index not below the count.
    virtual bool parameter_name_get_f(int32_t index, char* name) = 0;
    // Applies a render settings directory's 'RSTA' flags and the renderer's 'RSTC' bytes;
    // false without a directory or an 'RSTA' record.
    virtual bool parameters_set_f(llr_directory_hndl settings) = 0;
    // Copies the renderer's display name (256 bytes), compared with the stored 'RSTn' name.
    virtual void current_renderer_name_get_f(char* name) = 0;
    // Opens a frame: the surface made current, cleared (not when picking), the camera applied.
    // Nothing is submitted when it fails.
    virtual int32_t rendering_start_f() = 0;
    // Closes the frame and shows it; LLR_SUBMIT_AGAIN asks for the scene and this call again.
    virtual int32_t rendering_stop_f() = 0;
    // The view's bounds changed: drawing area and projection follow.
    virtual int32_t resize() = 0;
    // The window moved.
    virtual int32_t moved() = 0;
    // Between selection_start_f and the frame: narrows the projection to the pick area around
    // (h, v) in window coordinates; the two longs of the mouse event are unused.
    virtual int32_t click_f(int16_t h, int16_t v, int32_t when, int32_t modifiers) = 0;
    // Clear colour of the next frames.
    virtual void color_background_set(const colour4f& color) = 0;
    // Current material colours and shininess, for everything drawn afterwards.
    virtual void color_diffuse_set(const colour4f& color) = 0;
    virtual void color_ambient_set(const colour4f& color) = 0;
    virtual void color_specular_set(const colour4f& color) = 0;
    virtual void color_emission_set(const colour4f& color) = 0;
    virtual void color_shininess_set(float shininess) = 0;
    // One point; `count` points.
    virtual int32_t point_submit_f(const coord3& point) = 0;
    virtual int32_t point_list_submit_f(const coord3* points, int32_t count) = 0;
    // One segment; `count` segments from 2 x count points taken in pairs.
    virtual int32_t line_submit_f(const coord3& from, const coord3& to) = 0;
    virtual int32_t line_list_submit_f(const coord3* points, int32_t count) = 0;
    // The polygon's points in order as one primitive.
    virtual int32_t polygon_submit_f(const gob_polygon_type& polygon) = 0;
    // Has no caller; a renderer may draw nothing.
    virtual int32_t triangle_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) = 0;
    // The part object's bounding box as a solid.
    virtual int32_t box_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes) = 0;
    // The outline of the part object's box at the scale (the highlight of selected joints).
    virtual int32_t bounding_box_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) = 0;
    // The body part with its surface attributes (null group: none) at the scale; the renderer
    // may keep what it built under the object's handle until retained_objects_clear_f.
    virtual int32_t object_3d_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) = 0;
    // A face set the caller built, with the group's texture.
    virtual int32_t indexed_face_set_submit_f(ifs_indexed_face_set_class* face_set, O3_OBJECT_3D_HNDL object,
                                              llr_directory_hndl attributes) = 0;
    // Lights stay in force until exit_f. A directional light's direction may be normalised in place.
    virtual int32_t ambient_light_create_f(float intensity, const colour4f* color) = 0;
    virtual int32_t spot_light_create_f(float intensity, const colour4f* color, float inner_angle, float outer_angle,
                                        coord3* location, coord3* direction, llr_attenuation_type attenuation,
                                        llr_falloff_type falloff, uint8_t flag) = 0;
    virtual int32_t point_light_create_f(float intensity, const colour4f* color, coord3* location,
                                         llr_attenuation_type attenuation, uint8_t flag) = 0;
    virtual int32_t dir_light_create_f(float intensity, const colour4f* color, coord3* direction, uint8_t flag) = 0;
    // Light groups have no caller; a renderer may answer them with no effect.
    virtual int32_t light_group_create_f() = 0;
    virtual int32_t light_group_dispose_f() = 0;
    virtual int32_t light_group_set_f() = 0;
    // Whether no group is open.
    virtual bool group_stack_top_f() = 0;
    // Saves the current transform (groups nest); group_end_f restores the matching one.
    virtual int32_t group_begin_f() = 0;
    virtual int32_t group_end_f() = 0;
    virtual int32_t group_submit_f() = 0;
    // Transforms of everything submitted later in the group. quaternion_transform_f applies
    // the rotation without normalising it.
    virtual int32_t quaternion_transform_f(const quaternion* rotation) = 0;
    virtual int32_t translate_f(const coord3* offset) = 0;
    virtual int32_t scale_f(const coord3* factors) = 0;
    virtual int32_t rotate_f(llr_axis_type axis, float radians) = 0;
    // Rotation about an axis through the point.
    virtual int32_t rotate_about_point_f(llr_axis_type axis, float radians, const coord3* point) = 0;
    // Rotation about an arbitrary axis (normalised in place) through the point.
    virtual int32_t rotate_about_axis_f(const coord3* point, coord3* axis, float radians) = 0;
    // Multiplies the current transform by a 4 x 4 matrix given column after column.
    virtual int32_t matrix_transform_f(const float* matrix) = 0;
    // The camera's angle about (degrees) or offset along one axis, used from the next rendering start.
    virtual void camera_rotate_f(llr_axis_type axis, float degrees) = 0;
    virtual void camera_translate_f(llr_axis_type axis, float offset) = 0;
    // Ends picking: *count 0 when nothing was hit; otherwise *names is a block the caller frees
    // with mm_pointer_dispose whose first long is the nearest hit's pick name.
    virtual int32_t selection_end_f(int32_t* count, int32_t** names) = 0;
    // Starts picking: the next frame is neither cleared nor shown.
    virtual int32_t selection_start_f() = 0;
    // Forgets everything kept by object_3d_submit_f (the shown document or a skeleton's
    // geometry changed).
    virtual int32_t retained_objects_clear_f() = 0;
    // A recording starts (frames will be read back) / ended.
    virtual void offscreen_pixmap_use() = 0;
    virtual void offscreen_pixmap_release() = 0;
    // Bracket pixmap_get_f.
    virtual int32_t pixmap_lock_f() = 0;
    // The last finished frame, rows top first, owned by the renderer; null when there is none.
    virtual DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap_get_f() = 0;
    virtual int32_t pixmap_unlock_f() = 0;
    virtual int32_t pixmap_set_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap) = 0;
    // Whether the renderer has a configuration dialog; running it answers whether the user confirmed.
    virtual bool has_modal_configure_f() = 0;
    virtual bool modal_configure_f(vwc_view_window_class* window) = 0;
    // The renderer's opaque configuration: fills / takes back `size` bytes.
    virtual bool get_configuration_data_f(void* buffer, uint32_t size) = 0;
    virtual bool set_configuration_data_f(const void* buffer, uint32_t size) = 0;
    // Bytes of configuration to save, 0 for none.
    virtual uint32_t get_configuration_data_size_f() = 0;

protected:
    ~llri_low_level_renderer_intf() = default;
};
