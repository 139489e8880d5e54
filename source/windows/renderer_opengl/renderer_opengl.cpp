// The built-in renderer's identity, parameters, context, frame, state operations, picking and
// read-back. Every operation that reaches OpenGL first makes this renderer's own context
// current, so several views' renderers never draw into each other's frames.
#include "renderer_opengl/renderer_opengl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>

#include "view_framework/view.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings_by_number.h"
#include "host/gl/gl.h"
#include "platform/window.h"
#include "render/render_settings.h"

namespace {

// The one library state shared by every renderer: whether a context has ever worked, whether the
// first attempts failed, and the OpenGL version found.
ogl_OpenGL_Library ogl_library;

// The position in this table is the parameter index that parameter_name_get_f receives, so the
// order must match the parameter constants.
constexpr const char* k_parameter_names[RGL_PARAMETER_COUNT] = {
    "Skeleton",     "Bounding Box", "Wireframe",      "Flat",    "Smooth",           "Textures",      "Lights",
    "Centerpoints", "Fog",          "Immediate Mode", "Normals", "Backface Removal", "Anti Aliasing", "Debug strings"};

// Angles arrive in radians while glRotate takes degrees, so callers divide by this: 1.5708 /
// 0.0174533 is about 90.
constexpr double k_radians_per_degree = 0.01745329252133956;

// The destination must have room for 256 bytes. Longer text is cut to 255 characters and is still
// terminated.
void rgl_name_copy(char* out, const char* text) { std::snprintf(out, 256, "%s", text); }

void gl_colour(const colour4f& c, float out[4]) {
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
    out[3] = c.alpha;
}

void gl_switch(GLenum capability, bool on) {
    if (on)
        hgl_gl().glEnable(capability);
    else
        hgl_gl().glDisable(capability);
}

// OpenGL numbers its lights consecutively from GL_LIGHT0, so slot 3 of lights_ is GL_LIGHT3.
GLenum gl_light(int32_t index) { return static_cast<GLenum>(GL_LIGHT0 + index); }

void gl_axis(llr_axis_type axis, float out[3]) {
    out[0] = axis == LLR_AXIS_X ? 1.0f : 0.0f;
    out[1] = axis == LLR_AXIS_Y ? 1.0f : 0.0f;
    out[2] = axis == LLR_AXIS_Z ? 1.0f : 0.0f;
}

// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A zero vector is left as it is and answered
// with false, which avoids a division by zero.
bool rgl_normalise(coord3* v) {
    const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    if (length <= 0) return false;
    v->x /= length;
    v->y /= length;
    v->z /= length;
    return true;
}

} // namespace

ogl_OpenGL_Library* ogl_library_ptr = &ogl_library;

// ---- the library ------------------------------------------------------------------------

bool ogl_OpenGL_Library::initialize_f() {
    exit_f();
    return true;
}

// Assigning a fresh object puts every member back to its initial value, so an earlier failure or
// version is forgotten along with the rest.
void ogl_OpenGL_Library::exit_f() { *this = {}; }

// Ready means that no failure is on record, not that a context exists. Renderers ask this before
// they try to make one.
bool ogl_OpenGL_Library::ready_f() { return !failed_; }

// Only the first context is queried; later calls return at once. The version queries need a
// current context, so this is called after a context has been made.
void ogl_OpenGL_Library::context_made() {
    if (worked_) return;
    worked_ = true;
    failed_ = false;
    hgl_gl().glGetIntegerv(GL_MAJOR_VERSION, &major_);
    hgl_gl().glGetIntegerv(GL_MINOR_VERSION, &minor_);
}

void ogl_OpenGL_Library::context_failed(const char* reason) {
    em_debug_printf("OpenGL context: %s\n", reason);
    // A failure counts against the whole library only while no context has ever worked. Once one
    // has, a later failure stays with the renderer that met it and does not stop the others.
    if (!worked_) failed_ = true;
}

int32_t ogl_OpenGL_Library::major_version_get_f() { return major_; }

int32_t ogl_OpenGL_Library::minor_version_get_f() { return minor_; }

bool ogl_OpenGL_Library::version_get_f() { return major_ != 0 || minor_ != 0; }

// ---- object and identity -------------------------------------------------------------------

rgl_renderer_opengl_class::rgl_renderer_opengl_class() : primitive_mode_(GL_TRIANGLES) {
    parameters_[RGL_PARAMETER_SMOOTH] = true;
    parameters_[RGL_PARAMETER_TEXTURES] = true;
    parameters_[RGL_PARAMETER_LIGHTS] = true;
    parameters_[RGL_PARAMETER_IMMEDIATE_MODE] = true;
    parameters_[RGL_PARAMETER_BACKFACE_REMOVAL] = true;
}

rgl_renderer_opengl_class::~rgl_renderer_opengl_class() {
    // Retained objects go first, while the context is still open; context_destroy then closes it.
    retained_objects_clear_f();
    context_destroy();
}

// The new renderer comes with a reference added for the caller, who gives it back through
// reference_release_f. When memory runs out the error is reported and null is returned.
rgl_renderer_opengl_class* rgl_renderer_opengl_create_f() {
    auto* renderer = new (std::nothrow) rgl_renderer_opengl_class;
    if (!renderer) {
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    renderer->reference_add_f();
    return renderer;
}

bool rgl_renderer_opengl_class::interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) {
    const bool offered = id == INTF_ID_BASE || id == INTF_ID_COMPONENT || id == INTF_ID_RENDERER;
    // Every true answer has added a reference, which the caller owes back. For an unknown id no
    // reference is added and out is set to null.
    if (offered) reference_add_f();
    if (out) *out = offered ? this : nullptr;
    return offered;
}

int32_t rgl_renderer_opengl_class::reference_add_f() { return ++references_; }

int32_t rgl_renderer_opengl_class::reference_release_f() {
    // The count is copied to a local because the object may be gone by the time it is returned.
    const int32_t left = --references_;
    if (left <= 0) delete this;
    return left;
}

const cca_intf_type_type* rgl_renderer_opengl_class::type_get_f() { return &INTF_ID_RENDERER; }

int32_t rgl_renderer_opengl_class::id_get_f() { return RGL_COMPONENT_ID; }

bool rgl_renderer_opengl_class::name_get(char* name) {
    current_renderer_name_get_f(name);
    return true;
}

void rgl_renderer_opengl_class::current_renderer_name_get_f(char* name) {
    if (!name) return;
    // The built-in default name stands in when the string lookup finds nothing.
    if (!st_string_get_f(name, RGL_STRING_NAME)) rgl_name_copy(name, RGL_DEFAULT_NAME);
}

int32_t rgl_renderer_opengl_class::icon_id_get_f() { return RGL_ICON_ID; }

const cca_version_class* rgl_renderer_opengl_class::version_get_f() { return &version_; }

bool rgl_renderer_opengl_class::is_error_f() { return !ogl_library_ptr->ready_f(); }

int32_t rgl_renderer_opengl_class::error_get_f() { return ogl_library_ptr->ready_f() ? 0 : 1; }

char* rgl_renderer_opengl_class::error_string_get_f(char* text) {
    // The text is written only on failure; otherwise the caller's buffer keeps what it held.
    if (text && !ogl_library_ptr->ready_f()) rgl_name_copy(text, RGL_NOT_INSTALLED_TEXT);
    return text;
}

void rgl_renderer_opengl_class::id_set(int32_t name) { pick_name_ = name; }

void rgl_renderer_opengl_class::id_clear() { pick_name_ = LLR_NO_PICK_NAME; }

// No context is made here. That waits for the first draw or pick, through context_drawable.
int32_t rgl_renderer_opengl_class::initialize_f() { return ogl_library_ptr->ready_f() ? LLR_DONE : LLR_FAILED; }

int32_t rgl_renderer_opengl_class::exit_f() {
    if (!ogl_library_ptr->ready_f()) return LLR_FAILED;
    // Same order as in the destructor. The bound view is kept, while the lights return to their
    // starting values and have to be created again.
    retained_objects_clear_f();
    context_destroy();
    lights_clear();
    return LLR_DONE;
}

int32_t rgl_renderer_opengl_class::pixmap_release_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* record) {
    if (record) {
        // The pixels are disposed of first because their pointer is read from the record.
        mm_pointer_dispose(static_cast<char*>(record->data));
        dip_device_independent_pixmap_dispose(record);
    }
    return LLR_DONE;
}

// Only stored here; rendering_stop_f reads it when it decides whether to show the frame.
int32_t rgl_renderer_opengl_class::double_buffering_enable_f(bool enable) {
    double_buffering_ = enable;
    return LLR_DONE;
}

// ---- parameters and configuration -------------------------------------------------------------

bool rgl_renderer_opengl_class::parameter_get_f(int32_t index, int16_t* value) {
    if (index < 0 || index >= RGL_PARAMETER_COUNT || !value) {
        em_debug_printf("Bad menu choice\n");
        return false;
    }
    *value = parameters_[index] ? 1 : 0;
    return true;
}

// The value argument is not used. Flat and smooth exclude each other, so choosing one clears the
// other, while any other valid index flips its switch: calling twice with the fog index leaves fog
// as it was. Two special indices outside that range detach and reattach the context.
bool rgl_renderer_opengl_class::parameter_set_f(int32_t index, int16_t) {
    if (index == RGL_PARAMETER_FLAT || index == RGL_PARAMETER_SMOOTH) {
        parameters_[RGL_PARAMETER_FLAT] = index == RGL_PARAMETER_FLAT;
        parameters_[RGL_PARAMETER_SMOOTH] = index == RGL_PARAMETER_SMOOTH;
    } else if (index >= 0 && index < RGL_PARAMETER_COUNT) {
        parameters_[index] = !parameters_[index];
    } else if (index == LLR_PARAMETER_DISABLE) {
        // Detaching keeps the context open but makes context_ready refuse it, so operations fail
        // until something attaches it again.
        glue_.detached = true;
        hgl_context_release_current();
    } else if (index == LLR_PARAMETER_ENABLE) {
        // The flag has to be cleared first, since context_ready refuses a detached context.
        glue_.detached = false;
        context_ready();
    } else {
        em_debug_printf("Bad menu choice\n");
    }
    return true;
}

int32_t rgl_renderer_opengl_class::num_parameters_get_f() { return RGL_PARAMETER_COUNT; }

bool rgl_renderer_opengl_class::parameter_name_get_f(int32_t index, char* name) {
    if (index < 0 || index >= RGL_PARAMETER_COUNT || !name) return false;
    rgl_name_copy(name, k_parameter_names[index]);
    return true;
}

// Settings without render attributes answer false and change nothing. These switches are assigned
// from the settings, whereas parameter_set_f flips them. A missing configuration is no error.
bool rgl_renderer_opengl_class::parameters_set_f(llr_directory_hndl settings) {
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(settings);
    if (!attributes) return false;
    parameters_[RGL_PARAMETER_TEXTURES] = (*attributes)->textures != 0;
    parameters_[RGL_PARAMETER_ANTI_ALIASING] = (*attributes)->antialias != 0;
    transparency_ = (*attributes)->transparency != 0;
    parameters_[RGL_PARAMETER_BACKFACE_REMOVAL] = (*attributes)->backface_removal != 0;
    DT_DATA_HNDL configuration = dt_data_field_hndl_get_f(settings, RST_DATA_KIND_CONFIGURATION);
    if (!configuration) return true;
    return set_configuration_data_f(dt_data_element_index_ptr_get_f(configuration, 0),
                                    static_cast<uint32_t>(dt_data_element_count_get_f(configuration)));
}

bool rgl_renderer_opengl_class::has_modal_configure_f() { return false; }

bool rgl_renderer_opengl_class::modal_configure_f(vwc_view_window_class*) { return false; }

bool rgl_renderer_opengl_class::get_configuration_data_f(void*, uint32_t) { return true; }

// Accepts any block without reading it, so parameters_set_f does not fail over its configuration
// data.
bool rgl_renderer_opengl_class::set_configuration_data_f(const void*, uint32_t) { return true; }

uint32_t rgl_renderer_opengl_class::get_configuration_data_size_f() { return RGL_CONFIGURATION_SIZE; }

void rgl_renderer_opengl_class::offscreen_pixmap_use() {}

void rgl_renderer_opengl_class::offscreen_pixmap_release() {}

int32_t rgl_renderer_opengl_class::pixmap_lock_f() { return LLR_DONE; }

int32_t rgl_renderer_opengl_class::pixmap_unlock_f() { return LLR_DONE; }

// Drawing into a pixmap supplied by the caller is refused; pixels are read back through
// pixmap_get_f instead.
int32_t rgl_renderer_opengl_class::pixmap_set_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE*) { return LLR_FAILED; }

int32_t rgl_renderer_opengl_class::light_group_create_f() { return LLR_DONE; }

int32_t rgl_renderer_opengl_class::light_group_dispose_f() { return LLR_DONE; }

int32_t rgl_renderer_opengl_class::light_group_set_f() { return LLR_DONE; }

// ---- context --------------------------------------------------------------------------------

bool rgl_renderer_opengl_class::context_ready() {
    // The gate in front of the OpenGL calls: a context must exist, must not be detached and must
    // become current. The make-current call answers true on failure, hence the negation. It never
    // creates a context; only context_drawable does.
    return glue_.context && !glue_.detached && !hgl_context_make_current_e(glue_.context);
}

// Makes the context on demand. One that exists or is detached is only checked, never replaced.
// Otherwise a view must be bound and no earlier attempt may have failed.
bool rgl_renderer_opengl_class::context_drawable() {
    if (glue_.context || glue_.detached) return context_ready();
    if (!view_ || glue_.failed || !ogl_library_ptr->ready_f()) return false;
    if (context_make_e()) {
        // Remembered so that a view that cannot get a context does not try again at every draw.
        // resize clears the flag.
        glue_.failed = true;
        ogl_library_ptr->context_failed(hgl_error_text_f());
        return false;
    }
    ogl_library_ptr->context_made();
    mipmapping_ = glue_.accelerated;
    locked_arrays_ = true;
    // Colours and lights may be set before any context exists and wait in members until now. The
    // baseline state goes in first, then the ambient light, the lights, the background and the
    // held materials.
    state_initial_set();
    ambient_gl_set();
    for (int32_t i = 0; i < RGL_LIGHT_COUNT; ++i) light_gl_set(i);
    float c[4];
    gl_colour(background_, c);
    hgl_gl().glClearColor(c[0], c[1], c[2], c[3]);
    hgl_gl().glFogfv(GL_FOG_COLOR, c);
    // Only materials that were actually set are sent. The others keep OpenGL's own defaults.
    for (const auto& [bit, name, colour] :
         {std::tuple{RGL_HELD_DIFFUSE, GL_DIFFUSE, &diffuse_}, std::tuple{RGL_HELD_AMBIENT, GL_AMBIENT, &ambient_},
          std::tuple{RGL_HELD_SPECULAR, GL_SPECULAR, &specular_},
          std::tuple{RGL_HELD_EMISSION, GL_EMISSION, &emission_}})
        if (materials_held_ & bit) material_set(name, *colour);
    if (materials_held_ & RGL_HELD_SHININESS)
        hgl_gl().glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess_, 0.0f, 128.0f));
    materials_held_ = 0;
    if (error_state_f() != LLR_DONE || projection_set_f() != LLR_DONE) {
        // Destroying resets the whole glue_ record, so the failure flag must be set after it or it
        // would be lost.
        context_destroy();
        glue_.failed = true;
        return false;
    }
    return true;
}

void rgl_renderer_opengl_class::view_bounds(gm_2d_rect_type* bounds) {
    *bounds = {};
    // With no view the rectangle stays empty and the lines below make it one by one, so the aspect
    // ratio never divides by zero.
    if (view_) view_->bounds_get(bounds);
    // A frame has at least one pixel, whatever the view's size.
    bounds->bottom = std::max<gm_2d_coord_type>(bounds->bottom, gm_2d_coord_type(bounds->top + 1));
    bounds->right = std::max<gm_2d_coord_type>(bounds->right, gm_2d_coord_type(bounds->left + 1));
}

// Answers true on failure. The view is used without a test here, so the caller must have checked
// it, as context_drawable does.
bool rgl_renderer_opengl_class::context_make_e() {
    gm_2d_rect_type b;
    view_bounds(&b);
    const wm_window_ptr window = wm_window_ptr_get_f(static_cast<int16_t>(view_->window_id_find_f()));
    glue_.host_window = window ? window->host_window : 0;
    // A view in a host window gets a context placed at its rectangle there. Without a host window
    // the context is offscreen, with the view's width and height only.
    glue_.context = glue_.host_window ? hgl_context_open_for_window_f(
                                            glue_.host_window, hs_rect{b.top, b.left, b.bottom, b.right}, RGL_SAMPLES)
                                      : hgl_context_open_f(b.right - b.left, b.bottom - b.top, RGL_SAMPLES);
    if (!glue_.context) {
        // Cleared so that a non-zero host window always goes with an open context.
        glue_.host_window = 0;
        return true;
    }
    glue_.accelerated = hgl_context_accelerated_f(glue_.context);
    glue_.detached = false;
    return false;
}

void rgl_renderer_opengl_class::context_destroy() {
    hgl_context_close(glue_.context);
    // Resets the detached and failed flags together with the context. A pick under way ends too,
    // since its selection mode belonged to that context.
    glue_ = {};
    picking_ = false;
}

// Sets the baseline for a new context. rendering_start_f later changes parts of it, such as
// culling, shading, fog, textures and lighting, to follow the parameters.
void rgl_renderer_opengl_class::state_initial_set() {
    hgl_gl().glColor3f(1, 1, 1);
    hgl_gl().glClearDepth(1);
    hgl_gl().glDepthRange(0, 1);
    hgl_gl().glEnable(GL_DEPTH_TEST);
    hgl_gl().glDepthFunc(GL_LESS);
    hgl_gl().glShadeModel(GL_SMOOTH);
    // Scaling also changes the length of normals. OpenGL must bring them back to unit length or
    // the lighting would become brighter or darker with scale.
    hgl_gl().glEnable(GL_NORMALIZE);
    hgl_gl().glEnable(GL_CULL_FACE);
    // Winding is judged after all transformations. The z mirror in camera_place reverses it, so a
    // change to that mirror also changes which faces are culled.
    hgl_gl().glFrontFace(GL_CCW);
    hgl_gl().glCullFace(GL_BACK);
    for (GLenum off : {GL_LIGHTING, GL_ALPHA_TEST, GL_BLEND, GL_DITHER, GL_FOG}) hgl_gl().glDisable(off);
    // Rows are packed without padding. With OpenGL's default alignment of 4, a row of 15 bytes
    // would be taken as 16 and the following rows would shift.
    hgl_gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    hgl_gl().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    hgl_gl().glEnableClientState(GL_VERTEX_ARRAY);
    hgl_gl().glEnableClientState(GL_NORMAL_ARRAY);
    // Blending itself is off at this point; the function is set now so that it applies as soon as
    // anti_aliasing_set turns blending on.
    hgl_gl().glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    hgl_gl().glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    hgl_gl().glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    hgl_gl().glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    hgl_gl().glHint(GL_FOG_HINT, GL_NICEST);
}

// OpenGL keeps an error until it is read, so a failure reported here may stem from any call since
// the last check, not just the nearest one.
int32_t rgl_renderer_opengl_class::error_state_f() {
    const GLenum error = hgl_gl().glGetError();
    if (error == GL_NO_ERROR) return LLR_DONE;
    em_debug_printf("OpenGL: %s\n", reinterpret_cast<const char*>(hgl_gl().gluErrorString(error)));
    // Remaining errors are drained so that the next operation is not blamed for them. The limit of
    // 16 ends the loop even if glGetError goes on reporting errors.
    for (int i = 0; i < 16 && hgl_gl().glGetError() != GL_NO_ERROR; ++i) {}
    return LLR_FAILED;
}

int32_t rgl_renderer_opengl_class::view_set_f(ve_view_class* view) {
    if (!ogl_library_ptr->ready_f()) return LLR_FAILED;
    // A new binding gets a new context, made when the view first draws; what the old one held
    // goes with it.
    retained_objects_clear_f();
    context_destroy();
    // Lights do not survive a change of view and must be created after the binding. Passing null
    // drops the old view and its state in the same way, but answers failed.
    lights_clear();
    view_ = view;
    return view_ ? LLR_DONE : LLR_FAILED;
}

int32_t rgl_renderer_opengl_class::projection_set_f() {
    gm_2d_rect_type b;
    view_bounds(&b);
    // The aspect ratio comes from the view's rectangle, while the viewport takes the context's own
    // size. A view of 300 by 200 gives 1.5.
    aspect_ = float(b.right - b.left) / float(b.bottom - b.top);
    hgl_gl().glViewport(0, 0, hgl_context_width_f(glue_.context), hgl_context_height_f(glue_.context));
    hgl_gl().glMatrixMode(GL_PROJECTION);
    hgl_gl().glLoadIdentity();
    hgl_gl().gluPerspective(field_of_view_, aspect_, near_, far_);
    // The transformation functions multiply into whichever matrix is current, so the modelview
    // matrix must be selected again before leaving.
    hgl_gl().glMatrixMode(GL_MODELVIEW);
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::resize() {
    // A view that could not draw at its old size may at the new one.
    glue_.failed = false;
    // With no context there is nothing to resize: the next one is made from the view's bounds at
    // that time.
    if (!glue_.context) return view_ ? LLR_DONE : LLR_FAILED;
    if (!context_ready()) return LLR_FAILED;
    gm_2d_rect_type b;
    view_bounds(&b);
    // A hosted context takes the full rectangle, as its place in the window may have changed too;
    // an offscreen one takes only a size. Both calls answer true on failure.
    const bool failed = glue_.host_window
                            ? hgl_context_rect_set_e(glue_.context, hs_rect{b.top, b.left, b.bottom, b.right})
                            : hgl_context_size_set_e(glue_.context, b.right - b.left, b.bottom - b.top);
    if (failed) return LLR_FAILED;
    // The viewport and aspect ratio depend on the size, so they are worked out again.
    return projection_set_f();
}

int32_t rgl_renderer_opengl_class::moved() {
    // The frame is placed in the window's content, which moves with the window.
    if (!glue_.context) return view_ ? LLR_DONE : LLR_FAILED;
    return context_ready() ? LLR_DONE : LLR_FAILED;
}

// ---- frame ----------------------------------------------------------------------------------

void rgl_renderer_opengl_class::camera_place() {
    // OpenGL applies the matrix given last to the vertices first. A point is therefore mirrored in
    // z, turned about y, then x, then z, and finally moved by the camera translation.
    hgl_gl().glMatrixMode(GL_MODELVIEW);
    hgl_gl().glLoadIdentity();
    hgl_gl().glTranslatef(camera_translation_[0], camera_translation_[1], camera_translation_[2]);
    hgl_gl().glRotatef(camera_rotation_[2], 0, 0, 1);
    hgl_gl().glRotatef(camera_rotation_[0], 1, 0, 0);
    hgl_gl().glRotatef(camera_rotation_[1], 0, 1, 0);
    // Mirrors the z axis between the scene's coordinates and OpenGL's, where the viewer looks
    // along negative z.
    hgl_gl().glScalef(1, 1, -1);
    // OpenGL transforms a light position by the modelview matrix current when it is set. Each
    // position is sent again after the camera is placed, or the lights would stay where an earlier
    // camera had put them.
    for (int32_t i = 0; i < RGL_LIGHT_COUNT; ++i)
        if (lights_[i].on) hgl_gl().glLightfv(gl_light(i), GL_POSITION, light_pos_[i]);
}

// A multisampled frame smooths every edge, and OpenGL ignores point, line and polygon
// smoothing while multisampling is on, yet a software rasterizer still pays for smoothing:
// only a frame the driver could not multisample is smoothed. Blending, once on, stays on for
// transparent materials.
void rgl_renderer_opengl_class::anti_aliasing_set() {
    const bool on = parameters_[RGL_PARAMETER_ANTI_ALIASING];
    // With 4 samples per pixel smoothing stays off; with 0 it is turned on.
    const bool smoothing = on && hgl_context_samples_f(glue_.context) == 0;
    if (on) hgl_gl().glEnable(GL_BLEND);
    for (GLenum smooth : {GL_POLYGON_SMOOTH, GL_LINE_SMOOTH, GL_POINT_SMOOTH}) gl_switch(smooth, smoothing);
    gl_switch(GL_MULTISAMPLE, on);
    const GLenum quality = smoothing ? GL_NICEST : GL_FASTEST;
    hgl_gl().glHint(GL_POLYGON_SMOOTH_HINT, quality);
    hgl_gl().glHint(GL_LINE_SMOOTH_HINT, quality);
}

int32_t rgl_renderer_opengl_class::rendering_start_f() {
    // Starting a frame attaches the context again, so a detach made through parameter_set_f lasts
    // only until the next frame or pick.
    glue_.detached = false;
    if (!context_drawable()) return LLR_FAILED;
    // A picking pass produces hit records, not a picture, so nothing is cleared for it.
    if (!picking_) {
        hgl_gl().glClearColor(background_.red, background_.green, background_.blue, background_.alpha);
        hgl_gl().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The matrix pushed here is popped by rendering_stop_f, so the two calls must come in pairs.
    if (!immediate() && group_begin_f() != LLR_DONE) return LLR_FAILED;
    if (parameters_[RGL_PARAMETER_BACKFACE_REMOVAL])
        hgl_gl().glEnable(GL_CULL_FACE);
    else
        hgl_gl().glDisable(GL_CULL_FACE);
    // A picking pass must leave before projection_set_f, which would replace the narrow projection
    // that click_f has set up around the pointer. Only the camera is needed for the hits to match
    // the picture.
    if (picking_) {
        camera_place();
        return error_state_f();
    }
    projection_set_f();
    camera_place();
    anti_aliasing_set();
    if (parameters_[RGL_PARAMETER_SMOOTH]) hgl_gl().glShadeModel(GL_SMOOTH);
    if (parameters_[RGL_PARAMETER_FLAT]) hgl_gl().glShadeModel(GL_FLAT);
    primitive_mode_ = GL_TRIANGLES;
    const GLenum fill = parameters_[RGL_PARAMETER_WIREFRAME] ? GL_LINE : GL_FILL;
    // With back faces removed, only the mode of the front faces matters; otherwise both sides must
    // be set, or the backs would keep their earlier mode.
    hgl_gl().glPolygonMode(parameters_[RGL_PARAMETER_BACKFACE_REMOVAL] ? GL_FRONT : GL_FRONT_AND_BACK, fill);
    if (parameters_[RGL_PARAMETER_FOG]) {
        float colour[4];
        gl_colour(background_, colour);
        hgl_gl().glEnable(GL_FOG);
        hgl_gl().glFogfv(GL_FOG_COLOR, colour);
        hgl_gl().glFogi(GL_FOG_MODE, GL_LINEAR);
        // Fog thickens linearly from a third of near plus far up to the far plane: with near 1 and
        // far 299 it starts at 100 and is complete at 299. It takes the background colour, so
        // distant parts fade into the backdrop.
        hgl_gl().glFogf(GL_FOG_START, (near_ + far_) / 3);
        hgl_gl().glFogf(GL_FOG_END, far_);
    } else {
        hgl_gl().glDisable(GL_FOG);
    }
    if (parameters_[RGL_PARAMETER_TEXTURES])
        hgl_gl().glEnable(GL_TEXTURE_2D);
    else
        hgl_gl().glDisable(GL_TEXTURE_2D);
    if (parameters_[RGL_PARAMETER_LIGHTS])
        hgl_gl().glEnable(GL_LIGHTING);
    else
        hgl_gl().glDisable(GL_LIGHTING);
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::rendering_stop_f() {
    if (!context_ready()) return LLR_FAILED;
    if (!immediate()) {
        const int32_t submitted = group_submit_f();
        // The group is ended even when the submit failed, which keeps the matrix stack balanced
        // for the next frame.
        group_end_f();
        if (submitted != LLR_DONE) return LLR_FAILED;
    }
    // The frame is shown only for a hosted context with double buffering on, and never after a
    // picking pass. An offscreen frame is fetched through pixmap_get_f. A true answer from the
    // show call means failure.
    if (double_buffering_ && !picking_ && glue_.host_window && hgl_context_show_e(glue_.context)) return LLR_FAILED;
    return error_state_f();
}

// ---- colours and lights ---------------------------------------------------------------------

void rgl_renderer_opengl_class::material_set(uint32_t face_name, const colour4f& color) {
    // The setters have already stored the colour in its member. Without a context, a bit records
    // that it was set, and context_drawable sends it once a context exists.
    if (!context_ready()) {
        if (!glue_.context)
            materials_held_ |= face_name == GL_DIFFUSE    ? RGL_HELD_DIFFUSE
                               : face_name == GL_AMBIENT  ? RGL_HELD_AMBIENT
                               : face_name == GL_SPECULAR ? RGL_HELD_SPECULAR
                                                          : RGL_HELD_EMISSION;
        return;
    }
    float c[4];
    gl_colour(color, c);
    hgl_gl().glMaterialfv(GL_FRONT_AND_BACK, face_name, c);
}

void rgl_renderer_opengl_class::color_background_set(const colour4f& color) {
    // No held bit is needed for the background: context_drawable sends it to every new context,
    // and rendering_start_f uses it again for each cleared frame.
    background_ = color;
    if (!context_ready()) return;
    float c[4];
    gl_colour(color, c);
    hgl_gl().glClearColor(c[0], c[1], c[2], c[3]);
    hgl_gl().glFogfv(GL_FOG_COLOR, c);
}

void rgl_renderer_opengl_class::color_diffuse_set(const colour4f& color) {
    diffuse_ = color;
    material_set(GL_DIFFUSE, color);
}

void rgl_renderer_opengl_class::color_ambient_set(const colour4f& color) {
    ambient_ = color;
    material_set(GL_AMBIENT, color);
}

void rgl_renderer_opengl_class::color_specular_set(const colour4f& color) {
    // The alpha passed in is dropped; the specular colour is always kept and sent with alpha 1.
    specular_ = {color.red, color.green, color.blue, 1};
    material_set(GL_SPECULAR, specular_);
}

void rgl_renderer_opengl_class::color_emission_set(const colour4f& color) {
    emission_ = color;
    material_set(GL_EMISSION, color);
}

void rgl_renderer_opengl_class::color_shininess_set(float shininess) {
    // A setting of 5 becomes 64 and 10 becomes 128. A setting of 12 is kept as 153.6 and clamped
    // only when it is sent.
    shininess_ = shininess * 12.8f;
    // OpenGL refuses exponents outside 0..128 (and would fail the next operation).
    if (context_ready())
        hgl_gl().glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess_, 0.0f, 128.0f));
    else if (!glue_.context)
        materials_held_ |= RGL_HELD_SHININESS;
}

// Without a context the value was merely stored and no OpenGL call was made. There is no error to
// ask for, so the answer is done.
int32_t rgl_renderer_opengl_class::held_or_error_state_f() { return glue_.context ? error_state_f() : LLR_DONE; }

void rgl_renderer_opengl_class::lights_clear() {
    // Only the members are reset. Callers destroy the context first, so no light is left enabled
    // in OpenGL.
    for (rgl_light& light : lights_) light = {};
    // The same grey of 0.2 that OpenGL starts with as its global ambient light.
    ambient_model_[0] = ambient_model_[1] = ambient_model_[2] = 0.2f;
    ambient_model_[3] = 1;
}

void rgl_renderer_opengl_class::ambient_gl_set() { hgl_gl().glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient_model_); }

void rgl_renderer_opengl_class::light_gl_set(int32_t i) {
    const rgl_light& light = lights_[i];
    if (!light.on) return;
    hgl_gl().glLightfv(gl_light(i), GL_DIFFUSE, light.diffuse);
    // Without a specular colour of its own the light keeps OpenGL's default, which is white for
    // light 0 and black for the others. Spot lights take this path.
    if (light.specular_set) hgl_gl().glLightfv(gl_light(i), GL_SPECULAR, light.specular);
    hgl_gl().glLightfv(gl_light(i), GL_POSITION, light_pos_[i]);
    if (light.spot) {
        hgl_gl().glLightfv(gl_light(i), GL_SPOT_DIRECTION, light.spot_direction);
        hgl_gl().glLightf(gl_light(i), GL_SPOT_CUTOFF, light.spot_cutoff);
        // The exponent and cutoff are sent only for spot lights; other lights keep OpenGL's
        // default cutoff of 180 degrees and shine in all directions.
        hgl_gl().glLightf(gl_light(i), GL_SPOT_EXPONENT, light.spot_exponent);
    }
    hgl_gl().glEnable(gl_light(i));
}

// Takes the first free slot and returns its index, or -1 when all are in use. A w of 1 makes the
// coordinate a place, and a w of 0 makes it a direction, as OpenGL reads light positions.
int32_t rgl_renderer_opengl_class::light_add_f(const float diffuse[4], const float* specular, const coord3& at, float w,
                                               const spot_type* spot) {
    int32_t i = 0;
    while (i < RGL_LIGHT_COUNT && lights_[i].on) ++i;
    if (i == RGL_LIGHT_COUNT) return -1;
    rgl_light& light = lights_[i];
    light.on = true;
    std::copy(diffuse, diffuse + 4, light.diffuse);
    light.specular_set = specular != nullptr;
    if (specular) std::copy(specular, specular + 4, light.specular);
    if (spot) {
        light.spot = true;
        std::copy(spot->direction, spot->direction + 3, light.spot_direction);
        light.spot_cutoff = spot->cutoff;
        light.spot_exponent = spot->exponent;
    }
    float* position = light_pos_[i];
    position[0] = at.x, position[1] = at.y, position[2] = at.z, position[3] = w;
    // Without a usable context the light stays in its slot; a context made later gets every slot
    // that is on.
    if (context_ready()) light_gl_set(i);
    return i;
}

int32_t rgl_renderer_opengl_class::ambient_light_create_f(float intensity, const colour4f* color) {
    if (!color || (glue_.context && !context_ready())) return LLR_FAILED;
    // Intensity is raised by a factor of 1.4: at 0.5 a full red of 1 gives 0.7. There is a single
    // ambient value, so a second call replaces the first instead of adding to it.
    const float k = intensity * 1.4f;
    ambient_model_[0] = color->red * k, ambient_model_[1] = color->green * k, ambient_model_[2] = color->blue * k;
    ambient_model_[3] = 1;
    if (!glue_.context) return LLR_DONE;
    hgl_gl().glEnable(GL_LIGHTING);
    ambient_gl_set();
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::point_light_create_f(float intensity, const colour4f* color, coord3* location,
                                                        llr_attenuation_type, uint8_t) {
    if (!color || !location || (glue_.context && !context_ready())) return LLR_FAILED;
    const float diffuse[4] = {color->red * intensity, color->green * intensity, color->blue * intensity, color->alpha};
    // Black specular: a point light brightens surfaces but adds no highlights. The attenuation
    // argument is not used.
    const float specular[4] = {0, 0, 0, 1};
    if (light_add_f(diffuse, specular, *location, 1, nullptr) < 0) return LLR_FAILED;
    return held_or_error_state_f();
}

int32_t rgl_renderer_opengl_class::dir_light_create_f(float intensity, const colour4f* color, coord3* direction,
                                                      uint8_t) {
    if (!color || !direction || (glue_.context && !context_ready())) return LLR_FAILED;
    const float diffuse[4] = {color->red * intensity, color->green * intensity, color->blue * intensity, 1};
    const float specular[4] = {0.2f, 0.2f, 0.2f, 1};
    // Worked on a copy, so the caller's direction is normalised only if a light slot was found. A
    // zero direction passes through unchanged.
    coord3 unit = *direction;
    rgl_normalise(&unit);
    if (light_add_f(diffuse, specular, unit, 0, nullptr) < 0) return LLR_FAILED;
    *direction = unit;
    return held_or_error_state_f();
}

int32_t rgl_renderer_opengl_class::spot_light_create_f(float intensity, const colour4f* color, float inner_angle,
                                                       float outer_angle, coord3* location, coord3* direction,
                                                       llr_attenuation_type, llr_falloff_type, uint8_t) {
    if (!color || !location || !direction || (glue_.context && !context_ready())) return LLR_FAILED;
    const float diffuse[4] = {color->red * intensity, color->green * intensity, color->blue * intensity, color->alpha};
    // The outer angle is the cutoff, and its distance from the inner angle is the exponent: 30 and
    // 45 give a cutoff of 45 and an exponent of 15. OpenGL accepts cutoffs from 0 to 90 or exactly
    // 180, and exponents from 0 to 128.
    const spot_type spot{{direction->x, direction->y, direction->z}, outer_angle, outer_angle - inner_angle};
    if (light_add_f(diffuse, nullptr, *location, 1, &spot) < 0) return LLR_FAILED;
    return held_or_error_state_f();
}

// ---- transformations ------------------------------------------------------------------------

bool rgl_renderer_opengl_class::group_stack_top_f() {
    // With no usable context there is no stack to be inside of, so the answer is true.
    if (!context_ready()) return true;
    GLint depth = 0;
    hgl_gl().glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // OpenGL counts the base matrix, so a depth of 1 means that no group is open.
    return depth == 1;
}

int32_t rgl_renderer_opengl_class::group_begin_f() {
    if (!context_ready()) return LLR_FAILED;
    // Every successful call needs a group_end_f. Pushing past the stack's limit is an OpenGL
    // error, which the check below answers as failed.
    hgl_gl().glPushMatrix();
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::group_end_f() {
    if (!context_ready()) return LLR_FAILED;
    hgl_gl().glPopMatrix();
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::group_submit_f() { return context_ready() ? error_state_f() : LLR_FAILED; }

int32_t rgl_renderer_opengl_class::translate_f(const coord3* offset) {
    if (!context_ready()) return LLR_FAILED;
    // When immediate() is false or the pointer is null, the matrix stays as it is and the call
    // only reports the error state. The scale, matrix and quaternion functions follow the same
    // rule.
    if (immediate() && offset) hgl_gl().glTranslatef(offset->x, offset->y, offset->z);
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::scale_f(const coord3* factors) {
    if (!context_ready()) return LLR_FAILED;
    if (immediate() && factors) hgl_gl().glScalef(factors->x, factors->y, factors->z);
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::rotate_f(llr_axis_type axis, float radians) {
    if (!context_ready()) return LLR_FAILED;
    float unit[3];
    gl_axis(axis, unit);
    if (immediate()) hgl_gl().glRotated(radians / k_radians_per_degree, unit[0], unit[1], unit[2]);
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::rotate_about_point_f(llr_axis_type axis, float radians, const coord3* point) {
    if (!point) return LLR_FAILED;
    // Move the point to the origin first: the matrix applied last to the vertices comes first.
    const coord3 back{-point->x, -point->y, -point->z};
    // Turning (2, 0, 0) by 90 degrees about z around the point (1, 0, 0): the last call moves it
    // to (1, 0, 0), the rotation gives (0, 1, 0), and the first call brings it to (1, 1, 0).
    translate_f(point);
    rotate_f(axis, radians);
    return translate_f(&back);
}

int32_t rgl_renderer_opengl_class::rotate_about_axis_f(const coord3* point, coord3* axis, float radians) {
    if (!point || !axis) return LLR_FAILED;
    // The caller's axis itself is normalised, so it comes back changed.
    rgl_normalise(axis);
    const coord3 back{-point->x, -point->y, -point->z};
    translate_f(point);
    if (context_ready()) hgl_gl().glRotated(radians / k_radians_per_degree, axis->x, axis->y, axis->z);
    return translate_f(&back);
}

int32_t rgl_renderer_opengl_class::matrix_transform_f(const float* matrix) {
    if (!context_ready()) return LLR_FAILED;
    // OpenGL reads the sixteen values column by column, so a translation stands in elements 12 to
    // 14.
    if (immediate() && matrix) hgl_gl().glMultMatrixf(matrix);
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::quaternion_transform_f(const quaternion* rotation) {
    if (!context_ready()) return LLR_FAILED;
    if (immediate() && rotation) {
        const double w = rotation->w, x = rotation->axis.x, y = rotation->axis.y, z = rotation->axis.z;
        // Written column by column, as glMultMatrixd expects, and a pure rotation only for a
        // quaternion of unit length. With w and z at 0.7071 and x and y at 0, the first column is
        // (0, 1, 0), so the x axis turns onto y: 90 degrees about z.
        const double m[16] = {1 - 2 * (y * y + z * z),
                              2 * (x * y + w * z),
                              2 * (x * z - w * y),
                              0,
                              2 * (x * y - w * z),
                              1 - 2 * (x * x + z * z),
                              2 * (y * z + w * x),
                              0,
                              2 * (x * z + w * y),
                              2 * (y * z - w * x),
                              1 - 2 * (x * x + y * y),
                              0,
                              0,
                              0,
                              0,
                              1};
        hgl_gl().glMultMatrixd(m);
    }
    return error_state_f();
}

void rgl_renderer_opengl_class::camera_rotate_f(llr_axis_type axis, float degrees) {
    // The angle replaces the earlier one instead of adding to it, and takes effect when
    // camera_place next runs. The axis is used as an index, so any other value is ignored to stay
    // within the array.
    if (axis >= LLR_AXIS_X && axis <= LLR_AXIS_Z) camera_rotation_[axis] = degrees;
}

void rgl_renderer_opengl_class::camera_translate_f(llr_axis_type axis, float offset) {
    if (axis >= LLR_AXIS_X && axis <= LLR_AXIS_Z) camera_translation_[axis] = offset;
}

// ---- primitives -----------------------------------------------------------------------------

int32_t rgl_renderer_opengl_class::point_submit_f(const coord3& point) { return point_list_submit_f(&point, 1); }

int32_t rgl_renderer_opengl_class::point_list_submit_f(const coord3* points, int32_t count) {
    if (!context_ready()) return LLR_FAILED;
    // An empty or null list draws nothing and is no failure; only the error state decides the
    // answer.
    if (immediate() && points && count > 0) {
        hgl_gl().glBegin(GL_POINTS);
        for (int32_t i = 0; i < count; ++i) hgl_gl().glVertex3f(points[i].x, points[i].y, points[i].z);
        hgl_gl().glEnd();
    }
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::line_submit_f(const coord3& from, const coord3& to) {
    const coord3 ends[2] = {from, to};
    return line_list_submit_f(ends, 1);
}

int32_t rgl_renderer_opengl_class::line_list_submit_f(const coord3* points, int32_t count) {
    if (!context_ready()) return LLR_FAILED;
    if (immediate() && points && count > 0) {
        hgl_gl().glBegin(GL_LINES);
        // The count is in lines, not points: a count of 3 reads 6 points, two for each line.
        for (int32_t i = 0; i < 2 * count; ++i) hgl_gl().glVertex3f(points[i].x, points[i].y, points[i].z);
        hgl_gl().glEnd();
    }
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::polygon_submit_f(const gob_polygon_type& polygon) {
    if (!context_ready()) return LLR_FAILED;
    if (immediate() && polygon.points && polygon.count > 0) {
        // rendering_start_f sets the mode to triangles for each drawn frame. The points are then
        // taken in threes, so 6 points make two triangles.
        hgl_gl().glBegin(primitive_mode_);
        for (int32_t i = 0; i < polygon.count; ++i)
            hgl_gl().glVertex3f(polygon.points[i].x, polygon.points[i].y, polygon.points[i].z);
        hgl_gl().glEnd();
    }
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::triangle_submit_f(O3_OBJECT_3D_HNDL, llr_directory_hndl, float) {
    return context_ready() ? error_state_f() : LLR_FAILED;
}

// ---- picking --------------------------------------------------------------------------------

int32_t rgl_renderer_opengl_class::selection_start_f() {
    // Picking runs in a fixed order: this call, click_f to narrow the projection,
    // rendering_start_f and the scene, rendering_stop_f, then selection_end_f to read the result.
    glue_.detached = false;
    if (!context_drawable()) return LLR_FAILED;
    // Filled with a value that selection_end_f takes as the end of the records, which matters
    // after an overflow, when no hit count is available.
    std::fill(std::begin(selection_), std::end(selection_), 0xffffffffu);
    // OpenGL requires the buffer to be named before selection mode is entered.
    hgl_gl().glSelectBuffer(RGL_SELECTION_BUFFER_SIZE, selection_);
    hgl_gl().glRenderMode(GL_SELECT);
    hgl_gl().glInitNames();
    // glLoadName replaces the top of the name stack and is an error on an empty one, so one entry
    // is pushed at the start.
    hgl_gl().glPushName(static_cast<GLuint>(LLR_NO_PICK_NAME));
    hgl_gl().glMatrixMode(GL_PROJECTION);
    // Saves the normal projection, which click_f overwrites; selection_end_f pops it.
    hgl_gl().glPushMatrix();
    picking_ = true;
    hgl_gl().glMatrixMode(GL_MODELVIEW);
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::click_f(int16_t h, int16_t v, int32_t, int32_t) {
    if (!context_ready()) return LLR_FAILED;
    GLint viewport[4];
    hgl_gl().glGetIntegerv(GL_VIEWPORT, viewport);
    gm_2d_rect_type b;
    view_bounds(&b);
    aspect_ = float(b.right - b.left) / float(b.bottom - b.top);
    hgl_gl().glMatrixMode(GL_PROJECTION);
    hgl_gl().glLoadIdentity();
    // OpenGL counts rows from the bottom while the view counts from the top. With a top of 0, a
    // viewport 200 high starting at 0 and v at 30, the row is 170. The pick matrix must come
    // before the perspective so that it narrows the finished projection to 5 by 5 pixels.
    hgl_gl().gluPickMatrix(h - b.left, b.top + viewport[3] - v + viewport[1], 5, 5, viewport);
    hgl_gl().gluPerspective(field_of_view_, aspect_, near_, far_);
    hgl_gl().glMatrixMode(GL_MODELVIEW);
    hgl_gl().glLoadIdentity();
    return error_state_f();
}

int32_t rgl_renderer_opengl_class::selection_end_f(int32_t* count, int32_t** names) {
    *count = 0;
    *names = nullptr;
    // Both results are already cleared, so a caller that ignores the status sees zero hits and a
    // null pointer.
    if (!context_ready() || !picking_) return LLR_FAILED;
    hgl_gl().glMatrixMode(GL_PROJECTION);
    hgl_gl().glPopMatrix();
    hgl_gl().glPopName();
    hgl_gl().glFlush();
    hgl_gl().glFinish();
    // Leaving selection mode is what delivers the number of hits, or a negative number when the
    // buffer overflowed.
    const GLint hits = hgl_gl().glRenderMode(GL_RENDER);
    picking_ = false;
    // Each hit record: the number of names n, the minimum and maximum depth, then n names.
    // After an overflow (hits < 0) only the records that fit whole are read.
    const GLuint* best = nullptr;
    size_t at = 0;
    for (GLint hit = 0; (hits < 0 || hit < hits) && at + 3 <= RGL_SELECTION_BUFFER_SIZE; ++hit) {
        const GLuint n = selection_[at];
        // A record is used only if its names also fit in the buffer. One name takes four entries,
        // so a record at 0 is followed by the next at 4.
        if (n == 0xffffffffu || at + 3 + n > RGL_SELECTION_BUFFER_SIZE) break;
        // The smallest minimum depth is the hit nearest the viewer. On equal depth the later
        // record wins. Records without names are passed over.
        if (n > 0 && (!best || selection_[at + 1] <= best[1])) best = &selection_[at];
        at += 3 + n;
    }
    if (best) {
        // Hands back one name, the last and so innermost of the nearest hit: with two names,
        // element 4 of the record. The caller receives the block; if it cannot be allocated, the
        // result stays at zero hits.
        auto* block = reinterpret_cast<int32_t*>(mm_pointer_create(sizeof(int32_t)));
        if (block) {
            *block = static_cast<int32_t>(best[2 + best[0]]);
            *names = block;
            *count = 1;
        }
    }
    hgl_gl().glMatrixMode(GL_PROJECTION);
    hgl_gl().glLoadIdentity();
    // Rebuilds the viewport and the normal projection from the view's present bounds, since its
    // size may have changed during the pick.
    resize();
    hgl_gl().glMatrixMode(GL_MODELVIEW);
    return error_state_f();
}

// ---- read-back ------------------------------------------------------------------------------

DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* rgl_renderer_opengl_class::pixmap_get_f() {
    if (!context_ready()) return nullptr;
    const int32_t width = hgl_context_width_f(glue_.context), height = hgl_context_height_f(glue_.context);
    // The buffer is reused while the size stays the same. The missing-buffer test also makes a
    // call after a failed allocation try again, although the record already holds the new size.
    if (!read_back_pixels_ || read_back_.width != width || read_back_.height != height) {
        read_back_pixels_.reset();
        read_back_ = {width, height, width * 4, 32, DIP_FORMAT_DIRECT_32, 1, 0, 0, nullptr};
        // The cast makes the product size_t from the start, so a large frame does not overflow
        // 32-bit arithmetic. A frame of 640 by 480 needs 1228800 bytes in rows of 2560.
        read_back_pixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(height) * width * 4]);
        if (!read_back_pixels_) return nullptr;
        read_back_.data = read_back_pixels_.get();
    }
    if (hgl_context_read_back_e(glue_.context, read_back_pixels_.get(), read_back_.row_bytes)) return nullptr;
    // The record and its pixels belong to the renderer, and the next call overwrites or replaces
    // them, so a caller who needs them longer must copy them.
    return &read_back_;
}
