// The built-in renderer: the renderer interface drawn with the OpenGL 1.x fixed-function
// pipeline and GLU into a context of its own per bound view (host/gl), made when the view first
// draws (a frame or a pick), never at binding. A view inside a platform window gets a context
// whose finished frames go into the view's rectangle of the window's content; a view without a
// window gets an off-screen frame of its size, read back with pixmap_get_f. The renderer keeps
// all drawing state itself (parameters, camera, projection, material colours, up to eight
// lights), answers picking through the OpenGL selection buffer, and keeps each body part's
// triangles, normals, texture coordinates and texture under the part object's handle until the
// retained objects are cleared. Long answers are LLR_DONE, or LLR_FAILED when OpenGL reported
// an error or there is no context.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ui_types.h"
#include "platform/device_independent_pixmap.h"
#include "render/low_level_renderer.h"
#include "render/pixmap.h"

struct hgl_context;

constexpr int32_t RGL_COMPONENT_ID = fourcc("rogl");
constexpr int32_t RGL_ICON_ID = 2703;
constexpr int32_t RGL_STRING_NAME = 1003;
constexpr const char* RGL_DEFAULT_NAME = "OpenGL Renderer";
constexpr const char* RGL_NOT_INSTALLED_TEXT = "OpenGL is not installed on this machine";
constexpr int32_t RGL_SELECTION_BUFFER_SIZE = 512;
constexpr int32_t RGL_LIGHT_COUNT = 8;
constexpr int32_t RGL_CONFIGURATION_SIZE = 2;
constexpr int32_t RGL_SAMPLES = 4; // multisampling of the drawing surface
// The material colours a renderer holds for its context to come.
enum : uint8_t {
    RGL_HELD_DIFFUSE = 1,
    RGL_HELD_AMBIENT = 2,
    RGL_HELD_SPECULAR = 4,
    RGL_HELD_EMISSION = 8,
    RGL_HELD_SHININESS = 16,
};

// The numbered parameters (parameter_get_f / parameter_set_f).
enum : int32_t {
    RGL_PARAMETER_SKELETON = 0, // kept and reported only
    RGL_PARAMETER_BOUNDING_BOX = 1,
    RGL_PARAMETER_WIREFRAME = 2,
    RGL_PARAMETER_FLAT = 3,
    RGL_PARAMETER_SMOOTH = 4,
    RGL_PARAMETER_TEXTURES = 5,
    RGL_PARAMETER_LIGHTS = 6,
    RGL_PARAMETER_CENTERPOINTS = 7,
    RGL_PARAMETER_FOG = 8,
    RGL_PARAMETER_IMMEDIATE_MODE = 9,
    RGL_PARAMETER_NORMALS = 10,
    RGL_PARAMETER_BACKFACE_REMOVAL = 11,
    RGL_PARAMETER_ANTI_ALIASING = 12,
    RGL_PARAMETER_DEBUG_STRINGS = 13,
    RGL_PARAMETER_COUNT = 14,
};

// The OpenGL library, shared by every built-in renderer. Nothing of OpenGL is loaded until a
// view first needs to draw: the library is ready until a context could not be made where none
// ever was (no working driver), and its version is known once one was.
class ogl_OpenGL_Library {
public:
    // Forgets what earlier contexts told; ready again. True.
    bool initialize_f();
    void exit_f();
    // Whether OpenGL can be used as far as is known (loads nothing).
    bool ready_f();
    // OpenGL's version numbers (0 before the first context); whether one was read.
    int32_t major_version_get_f();
    int32_t minor_version_get_f();
    bool version_get_f();
    // A context was made and is current: OpenGL works; the version is read from it.
    void context_made();
    // No context could be made (`reason`, the driver's words, goes to the debug log). When
    // none ever was, OpenGL is not ready from now on.
    void context_failed(const char* reason);

private:
    bool worked_ = false;
    bool failed_ = false;
    int32_t major_ = 0, minor_ = 0;
};
extern ogl_OpenGL_Library* ogl_library_ptr;

// A texture made from a joint's texture record, placed by the record's settings.
struct rgl_retained_texture {
    uint32_t name = 0; // OpenGL texture name, 0 none
    PIX_PIXMAP_HNDL pixmap;
    int32_t changed_stamp = 0;
    int32_t width = 0, height = 0; // uploaded, powers of two
    coord2 scale{};                // kept away from zero
    coord2 translation{};          // x negated
    coord2 center{};
    float rotation = 0; // radians
    int8_t mapping_type = 0, mapping_style = 0;
    uint8_t map_style_x = 0, map_style_y = 0;
    uint8_t flip = 0, mirror = 0; // not applied
    int32_t spare = 0;
};

// One body part's triangles, kept under its part object's handle.
struct rgl_retained_object {
    int32_t key = 0; // the part object's handle number
    rgl_retained_texture texture;
    std::vector<float> vertices;     // x, y, z, 1 each
    std::vector<float> normals;      // x, y, z, 0 each
    std::vector<float> uv;           // u, v per vertex; empty without texture coordinates
    std::vector<uint32_t> triangles; // three vertex indices each, counter-clockwise

    int32_t vertex_count() const { return int32_t(vertices.size() / 4); }
    int32_t triangle_count() const { return int32_t(triangles.size() / 3); }
};

class rgl_renderer_opengl_class final : public llri_low_level_renderer_intf {
public:
    rgl_renderer_opengl_class();
    rgl_renderer_opengl_class(const rgl_renderer_opengl_class&) = delete;
    rgl_renderer_opengl_class& operator=(const rgl_renderer_opengl_class&) = delete;

    bool interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) override;
    int32_t reference_add_f() override;
    int32_t reference_release_f() override;
    const cca_intf_type_type* type_get_f() override;
    int32_t id_get_f() override;
    bool name_get(char* name) override;
    int32_t icon_id_get_f() override;
    const cca_version_class* version_get_f() override;
    bool is_error_f() override;
    int32_t error_get_f() override;
    char* error_string_get_f(char* text) override;

    int32_t view_set_f(ve_view_class* view) override;
    void id_set(int32_t name) override;
    void id_clear() override;
    int32_t initialize_f() override;
    int32_t exit_f() override;
    bool parameter_set_f(int32_t index, int16_t value) override;
    bool parameter_get_f(int32_t index, int16_t* value) override;
    int32_t num_parameters_get_f() override;
    bool parameter_name_get_f(int32_t index, char* name) override;
    bool parameters_set_f(llr_directory_hndl settings) override;
    void current_renderer_name_get_f(char* name) override;
    int32_t rendering_start_f() override;
    int32_t rendering_stop_f() override;
    int32_t resize() override;
    int32_t moved() override;
    int32_t click_f(int16_t h, int16_t v, int32_t when, int32_t modifiers) override;
    void color_background_set(const colour4f& color) override;
    void color_diffuse_set(const colour4f& color) override;
    void color_ambient_set(const colour4f& color) override;
    void color_specular_set(const colour4f& color) override;
    void color_emission_set(const colour4f& color) override;
    void color_shininess_set(float shininess) override;
    int32_t point_submit_f(const coord3& point) override;
    int32_t point_list_submit_f(const coord3* points, int32_t count) override;
    int32_t line_submit_f(const coord3& from, const coord3& to) override;
    int32_t line_list_submit_f(const coord3* points, int32_t count) override;
    int32_t polygon_submit_f(const gob_polygon_type& polygon) override;
    int32_t triangle_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) override;
    int32_t box_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes) override;
    int32_t bounding_box_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) override;
    int32_t object_3d_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) override;
    int32_t indexed_face_set_submit_f(ifs_indexed_face_set_class* face_set, O3_OBJECT_3D_HNDL object,
                                      llr_directory_hndl attributes) override;
    int32_t ambient_light_create_f(float intensity, const colour4f* color) override;
    int32_t spot_light_create_f(float intensity, const colour4f* color, float inner_angle, float outer_angle,
                                coord3* location, coord3* direction, llr_attenuation_type attenuation,
                                llr_falloff_type falloff, uint8_t flag) override;
    int32_t point_light_create_f(float intensity, const colour4f* color, coord3* location,
                                 llr_attenuation_type attenuation, uint8_t flag) override;
    int32_t dir_light_create_f(float intensity, const colour4f* color, coord3* direction, uint8_t flag) override;
    int32_t light_group_create_f() override;
    int32_t light_group_dispose_f() override;
    int32_t light_group_set_f() override;
    bool group_stack_top_f() override;
    int32_t group_begin_f() override;
    int32_t group_end_f() override;
    int32_t group_submit_f() override;
    int32_t quaternion_transform_f(const quaternion* rotation) override;
    int32_t translate_f(const coord3* offset) override;
    int32_t scale_f(const coord3* factors) override;
    int32_t rotate_f(llr_axis_type axis, float radians) override;
    int32_t rotate_about_point_f(llr_axis_type axis, float radians, const coord3* point) override;
    int32_t rotate_about_axis_f(const coord3* point, coord3* axis, float radians) override;
    int32_t matrix_transform_f(const float* matrix) override;
    void camera_rotate_f(llr_axis_type axis, float degrees) override;
    void camera_translate_f(llr_axis_type axis, float offset) override;
    int32_t selection_end_f(int32_t* count, int32_t** names) override;
    int32_t selection_start_f() override;
    int32_t retained_objects_clear_f() override;
    void offscreen_pixmap_use() override;
    void offscreen_pixmap_release() override;
    int32_t pixmap_lock_f() override;
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap_get_f() override;
    int32_t pixmap_unlock_f() override;
    int32_t pixmap_set_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap) override;
    bool has_modal_configure_f() override;
    bool modal_configure_f(vwc_view_window_class* window) override;
    bool get_configuration_data_f(void* buffer, uint32_t size) override;
    bool set_configuration_data_f(const void* buffer, uint32_t size) override;
    uint32_t get_configuration_data_size_f() override;

    // ---- added operations ----
    // Frees a read-back record made elsewhere and its pixel block (nothing for null); LLR_DONE.
    int32_t pixmap_release_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record);
    // Whether rendering_stop_f shows the frame; LLR_DONE.
    int32_t double_buffering_enable_f(bool enable);
    // Replaces the object of that key (taking over the record's arrays and texture), else
    // appends it; LLR_FAILED when the table cannot grow.
    int32_t retained_object_store_f(int32_t key, rgl_retained_object&& record);
    // LLR_DONE and the object's index in *index, else LLR_FAILED and -1.
    int32_t retained_object_get_f(int32_t key, int32_t* index);

private:
    ~rgl_renderer_opengl_class();

    // Context and frame. context_ready makes the context current when there is one;
    // context_drawable first makes it (with the state, lights and projection the renderer
    // holds) when the bound view has none yet. False when no context can be had.
    bool context_ready();
    bool context_drawable();
    bool context_make_e();
    void context_destroy();
    void view_bounds(gm_2d_rect_type* bounds);
    int32_t projection_set_f();
    void camera_place();
    void anti_aliasing_set();
    void state_initial_set();
    int32_t error_state_f();
    bool immediate() const { return parameters_[RGL_PARAMETER_IMMEDIATE_MODE]; }
    // A spot light's direction, cut-off and exponent.
    struct spot_type {
        float direction[3];
        float cutoff, exponent;
    };
    // Takes the first light not in use, with these colours (no specular for null) at (at, w)
    // and the spot (none for null), set in the context when there is one; its index, -1 when
    // all eight are in use.
    int32_t light_add_f(const float diffuse[4], const float* specular, const coord3& at, float w,
                        const spot_type* spot);
    // No light in use, the light model's ambient colour OpenGL's default.
    void lights_clear();
    // Gives the current context the light model's ambient colour and light i as held.
    void ambient_gl_set();
    void light_gl_set(int32_t i);
    // The answer of a state operation: the error state in a context, else done (held for the
    // context to come).
    int32_t held_or_error_state_f();
    void material_set(uint32_t face_name, const colour4f& color);

    // Retained objects and textures.
    int32_t retained_object_build_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale,
                                    rgl_retained_object* record);
    int32_t retained_geometry_refresh_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale,
                                        rgl_retained_object* record);
    int32_t texture_from_group_f(llr_directory_hndl attributes, rgl_retained_texture* texture);
    int32_t texture_from_pixmap_f(PIX_PIXMAP_HNDL pixmap, rgl_retained_texture* texture);
    void texture_forget(rgl_retained_texture* texture);
    void texture_wrap_set(const rgl_retained_texture& texture);
    bool texture_current_f(llr_directory_hndl attributes, rgl_retained_texture* texture);
    bool wrapping_unchanged_f(llr_directory_hndl attributes, const rgl_retained_texture& texture);
    void texture_draw_set(const rgl_retained_texture& texture);
    void retained_object_draw(const rgl_retained_object& record);
    void retained_object_pick_draw(const rgl_retained_object& record);

    struct OglWnd {
        hgl_context* context = nullptr;
        int32_t host_window = 0; // 0: an off-screen frame
        bool accelerated = false;
        bool detached = false; // 'DSAB': nothing reaches OpenGL until the next attach
        bool failed = false;   // no context could be made for the bound view at its size
    } glue_;
    bool double_buffering_ = true;
    uint32_t primitive_mode_; // GL_TRIANGLES
    float camera_rotation_[3] = {};
    float camera_translation_[3] = {};
    colour4f background_{0, 0, 0, 0};
    colour4f diffuse_{}, ambient_{}, specular_{}, emission_{};
    float shininess_ = 0;
    float field_of_view_ = 57.29578f, aspect_ = 1.0f, near_ = 0.1f, far_ = 200.0f;
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE read_back_{};
    std::unique_ptr<uint8_t[]> read_back_pixels_;
    ve_view_class* view_ = nullptr;
    int32_t pick_name_ = LLR_NO_PICK_NAME;
    int32_t references_ = 0;
    cca_version_class version_{1, 1};
    uint32_t selection_[RGL_SELECTION_BUFFER_SIZE] = {};
    bool picking_ = false;
    bool parameters_[RGL_PARAMETER_COUNT] = {};
    bool transparency_ = true;
    bool mipmapping_ = false;
    std::vector<rgl_retained_object> retained_;
    int32_t last_found_ = -1;
    bool locked_arrays_ = false;
    // The lights as created (in force in every frame until exit_f or a new binding) and the
    // light model's ambient colour (OpenGL's default until an ambient light is created).
    struct rgl_light {
        bool on = false;
        float diffuse[4] = {};
        bool specular_set = false; // else OpenGL's default stays
        float specular[4] = {};
        bool spot = false;
        float spot_direction[3] = {};
        float spot_cutoff = 0, spot_exponent = 0;
    };
    rgl_light lights_[RGL_LIGHT_COUNT];
    float light_pos_[RGL_LIGHT_COUNT][4] = {};
    float ambient_model_[4] = {0.2f, 0.2f, 0.2f, 1};
    // The material colours set while there was no context, given to it when made.
    uint8_t materials_held_ = 0;
};

// A new built-in renderer holding one reference (the caller's); null when out of memory.
rgl_renderer_opengl_class* rgl_renderer_opengl_create_f();
