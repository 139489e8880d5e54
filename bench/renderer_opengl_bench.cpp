// Thirty human figures on the default stage floor rendered by the built-in renderer into a
// 640 x 480 off-screen frame and read back, against a bare OpenGL program drawing the same
// triangles with the same lights, materials and frame (same context kind, multisampling and
// read-back): the renderer's cost on top of OpenGL itself. Run on Mesa's software rasterizer
// unless a GPU is present. Both draw a few frames before they are timed; a new renderer's first
// frame is timed on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_figure.h"
#include "view_framework/view_enclosure.h"
#include "dance/dancer.h"
#include "dance/stage_floor.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "host/gl/gl.h"
#include "render/indexed_face_set.h"
#include "renderer_opengl/renderer_opengl.h"
#include "skeleton/joint.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_floor.h"
#include "skeleton/skeleton_geometry.h"

namespace {

constexpr int16_t kWidth = 640, kHeight = 480;
// The two counts also fix the centring offsets in Scene's constructor, 2.5 for columns and 2 for
// rows, so a change here must change those too.
constexpr int kRows = 5, kColumns = 6; // 30 dancers
constexpr int kWarmFrames = 3;         // drawn before the timing starts
constexpr colour4f kWhite{1, 1, 1, 1}, kGrey{0.7f, 0.7f, 0.7f, 1}, kBackground{0.5f, 0.6f, 0.7f, 1};
// The two colours of the floor's checkerboard.
constexpr colour4f kCells[2] = {{0.45f, 0.4f, 0.35f, 1}, {0.25f, 0.22f, 0.2f, 1}};

// A part's triangles as the bare program draws them.
struct Mesh {
    // Vertex i and normal i describe the same corner, so one entry of `triangles` indexes both
    // arrays, as glDrawElements requires.
    std::vector<float> vertices, normals; // three floats each
    std::vector<uint32_t> triangles;
};

// The part's face set at the scale; false when it has none.
bool mesh_make(O3_OBJECT_3D_HNDL part, float scale, Mesh* mesh) {
    // A null part takes the same way out as a part without a face set: false, with `mesh`
    // untouched. Indices are copied without an offset, so `mesh` must come in empty.
    ifs_indexed_face_set_class* set = part ? ifs_indexed_face_set_create_f(part, nullptr, scale, true, true) : nullptr;
    if (!set) return false;
    for (int32_t i = 0; i < set->num_vertices_get_f(); ++i) {
        const coord3& v = set->vertices_get_f()[i];
        const coord3& n = set->normals_get_f()[i];
        mesh->vertices.insert(mesh->vertices.end(), {v.x, v.y, v.z});
        mesh->normals.insert(mesh->normals.end(), {n.x, n.y, n.z});
    }
    for (int32_t f = 0; f < set->num_faces_get_f(); ++f)
        for (int32_t c = 0; c < 3; ++c) mesh->triangles.push_back(uint32_t(set->faces_get_f()[f].indices[c]));
    // The mesh holds copies by now, so the set can go.
    set->dispose();
    return true;
}

// What both programs draw, built once and then only read. `parts` and `meshes` run in parallel,
// but `placed` is indexed by joint: joints without a face set are left out, so part p need not
// belong to joint p and joint_of has to map it.
struct Scene {
    SK_SKELETON_HNDL human = nullptr;
    skg_skeleton_joint_transform_type* placed = nullptr;
    int16_t joints = 0;
    float scale = 1;
    std::vector<O3_OBJECT_3D_HNDL> parts;
    std::vector<Mesh> meshes;
    std::vector<coord3> dancers;
    // The default floor as a dance draws it: the two colours of its checkerboard, at its
    // figure's scale.
    SF_STAGE_FLOOR_HNDL floor = nullptr;
    // The same two cells twice: handles for the renderer to submit, and triangles for the bare
    // program.
    O3_OBJECT_3D_HNDL cells[2] = {};
    Mesh cell_meshes[2];
    float floor_scale = 1;

    // Any early return leaves `cells` null, which ready() reports as false, so callers must ask
    // ready() before drawing.
    Scene() {
        bench_managers_start();
        bench_human_figure_load();
        human = bench_figure();
        if (!human) return;
        SJV_VALUES_HNDL pose = sjv_joints_values_create_f(human);
        sjv_joints_values_default_set(pose, nullptr);
        placed = skg_skeleton_geometry_joint_transforms_create_f(human, pose, 1);
        // Standing on the floor, as pinned dancers do.
        const float lift = skd_skeleton_pose_floor_y_meters_get_f(human, pose, sk_skeleton_default_height_get_f(human));
        sjv_joints_values_dispose(pose);
        joints = skj_joint_count_get_f(human);
        const float per_meter = sk_skeleton_units_per_meter_get_f(human);
        // A figure that gives zero units per meter would divide by zero, so it falls back to the
        // unitize factor alone.
        scale = (per_meter == 0 ? 1.0f : 1.0f / 16384.0f / per_meter) * sk_skeleton_unitize_scale_factor_get_f(human);
        for (int16_t j = 0; j < joints; ++j) {
            O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(human, j);
            Mesh mesh;
            // The scale goes into the mesh's vertices here, so the bare program draws them without
            // scaling, while the renderer is given the part and the scale separately.
            if (!mesh_make(part, scale, &mesh)) continue;
            parts.push_back(part);
            meshes.push_back(std::move(mesh));
        }
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) dancers.push_back({(c - 2.5f) * 0.9f, lift, (r - 2) * 1.1f});

        floor = sf_stage_floor_create_f();
        sf_stage_floor_initialize_f(floor);
        DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor);
        SK_SKELETON_HNDL ground = sf_stage_floor_skeleton_get_f(floor);
        if (!figure || !ground) return;
        // The floor figure's height over its skeleton's default height: equal heights give a
        // factor of 1 and leave the unitize factor as it is.
        const float figure_scale = sk_skeleton_unitize_scale_factor_get_f(ground) * dr_dancer_height_get_f(figure) /
                                   sk_skeleton_default_height_get_f(ground);
        floor_scale = figure_scale / 16384.0f / sk_skeleton_units_per_meter_get_f(ground);
        for (int16_t c = 0; c < 2; ++c) {
            cells[c] = sf_stage_floor_get_geometry_f(floor, int16_t(SF_JOINT_FIRST_COLOR + c));
            if (!mesh_make(cells[c], floor_scale, &cell_meshes[c])) cells[c] = nullptr;
        }
    }
    bool ready() const { return human && cells[0] && cells[1]; }
    // Finds the joint by comparing handles, 0 if none matches. It is a linear search, so both
    // programs call it while setting up and keep the answers, out of the timed frames.
    int16_t joint_of(size_t part) const {
        for (int16_t j = 0; j < joints; ++j)
            if (skj_joint_object_3d_get_f(human, j) == parts[part]) return j;
        return 0;
    }
};

// Built on the first call, which each benchmark makes before its timed loop, and shared by all of
// them.
Scene& scene() {
    static Scene s;
    return s;
}

// The camera of both: in front of the floor and up, looking a little down.
constexpr float kCameraY = -1.6f, kCameraZ = -7.5f, kCameraTilt = 12;
// The lights of both: an ambient light and two directional lights.
constexpr float kAmbient = 0.2f;
constexpr coord3 kKey{-0.4f, 0.6f, -1}, kFill{1, 0.2f, 0.5f};

// A renderer bound to a 640 x 480 off-screen view, lit and placed as the bare program is.
struct Renderer {
    ven_view_enclosure_class* view = new ven_view_enclosure_class;
    rgl_renderer_opengl_class* renderer = rgl_renderer_opengl_create_f();
    std::vector<int16_t> joint;
    // Stays false when the constructor gives up early; frame() must not be called then.
    bool ready = false;

    Renderer() {
        // Vertical comes before horizontal in this rectangle, hence height before width.
        const gm_2d_rect_type bounds{0, 0, kHeight, kWidth};
        view->init_view(0, 0, &bounds);
        // Nonzero means failure, and a failed initialize_f skips view_set_f. The destructor still
        // runs afterwards, as the constructor returns normally.
        if (renderer->initialize_f() || renderer->view_set_f(view)) return;
        renderer->camera_translate_f(LLR_AXIS_Y, kCameraY);
        renderer->camera_translate_f(LLR_AXIS_Z, kCameraZ);
        renderer->camera_rotate_f(LLR_AXIS_X, kCameraTilt);
        coord3 key = kKey, fill = kFill;
        renderer->ambient_light_create_f(kAmbient, &kWhite);
        renderer->dir_light_create_f(0.8f, &kWhite, &key, 0);
        renderer->dir_light_create_f(0.3f, &kWhite, &fill, 0);
        renderer->color_background_set(kBackground);
        const Scene& s = scene();
        for (size_t p = 0; p < s.parts.size(); ++p) joint.push_back(s.joint_of(p));
        ready = true;
    }
    ~Renderer() {
        // The renderer is shut down and released before the view it was bound to is disposed.
        renderer->exit_f();
        renderer->reference_release_f();
        view->dispose();
    }
    // The destructor gives up both raw pointers, so a copy would release them a second time.
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws in the same order as the bare program's `draw`: floor cells, then each dancer's parts.
    // The two must change together, or the comparison no longer measures the same picture.
    void frame() {
        const Scene& s = scene();
        renderer->rendering_start_f();
        for (int c = 0; c < 2; ++c) {
            renderer->color_diffuse_set(kCells[c]);
            renderer->object_3d_submit_f(s.cells[c], nullptr, s.floor_scale);
        }
        for (size_t d = 0; d < s.dancers.size(); ++d) {
            // The outer group holds the dancer's place and turn, the inner one a single joint's
            // transform. Each part gets just its own matrix on top of the dancer's, so `placed`
            // has to be relative to the whole figure, not to a parent joint.
            renderer->group_begin_f();
            renderer->translate_f(&s.dancers[d]);
            renderer->rotate_f(LLR_AXIS_Y, 0.3f * float(d));
            for (size_t p = 0; p < s.parts.size(); ++p) {
                renderer->color_diffuse_set(kGrey);
                // Ids of different dancers cannot meet while joints number below 32000: dancer 2,
                // joint 5 gives 64005. The largest dancer's base, 29 * 32000 = 928000, fits easily
                // in 32 bits.
                renderer->id_set(int32_t(d) * 32000 + joint[p]);
                renderer->group_begin_f();
                renderer->matrix_transform_f(&s.placed[joint[p]].transform[0][0]);
                renderer->object_3d_submit_f(s.parts[p], nullptr, s.scale);
                renderer->group_end_f();
            }
            // The floor cells of the next frame set no id, so the last part's must not linger.
            renderer->id_clear();
            renderer->group_end_f();
        }
        renderer->rendering_stop_f();
        // Asking for the pixmap inside the frame puts it in the timing, as the counterpart of the
        // bare program's read-back.
        benchmark::DoNotOptimize(renderer->pixmap_get_f());
    }
};

void BM_RendererThirtyDancers(benchmark::State& state) {
    if (!scene().ready()) return state.SkipWithError("no human figure or floor");
    Renderer r;
    if (!r.ready) return state.SkipWithError("no OpenGL");
    // A new renderer makes its context and builds its retained objects on its first frames:
    // they are timed on their own below.
    for (int warm = 0; warm < kWarmFrames; ++warm) r.frame();
    for (auto _ : state) r.frame();
}
BENCHMARK(BM_RendererThirtyDancers)->Unit(benchmark::kMillisecond);

// The first frame of a new renderer, as a person meets it when a view opens: its context made
// and its retained objects built.
void BM_RendererFirstFrame(benchmark::State& state) {
    if (!scene().ready()) return state.SkipWithError("no human figure or floor");
    for (auto _ : state) {
        // Construction and destruction both happen with the clock stopped; what is timed is the
        // ready check and one frame().
        state.PauseTiming();
        auto r = std::make_unique<Renderer>();
        state.ResumeTiming();
        if (!r->ready) {
            state.SkipWithError("no OpenGL");
            break;
        }
        r->frame();
        state.PauseTiming();
        r.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RendererFirstFrame)->Unit(benchmark::kMillisecond);

void BM_BareOpenGlThirtyDancers(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready()) return state.SkipWithError("no human figure or floor");
    hgl_context* context = hgl_context_open_f(kWidth, kHeight, RGL_SAMPLES);
    if (!context) return state.SkipWithError("no OpenGL");
    // Four bytes a pixel, with rows packed at kWidth * 4 as the read-back below is told: 1,228,800
    // bytes.
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4);
    hgl_gl().glEnable(GL_DEPTH_TEST);
    hgl_gl().glEnable(GL_NORMALIZE);
    hgl_gl().glEnable(GL_CULL_FACE);
    hgl_gl().glEnable(GL_LIGHTING);
    // OpenGL starts with this enabled, so it takes an explicit call to turn it off.
    hgl_gl().glDisable(GL_MULTISAMPLE);
    hgl_gl().glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    hgl_gl().glEnableClientState(GL_VERTEX_ARRAY);
    hgl_gl().glEnableClientState(GL_NORMAL_ARRAY);
    const float ambient[4] = {kAmbient * 1.4f, kAmbient * 1.4f, kAmbient * 1.4f, 1};
    hgl_gl().glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const float key_diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, fill_diffuse[4] = {0.3f, 0.3f, 0.3f, 1};
    const float specular[4] = {0.2f, 0.2f, 0.2f, 1};
    // OpenGL's default diffuse colour is white for light 0 but black for the others, so light 1
    // would add nothing unless set.
    hgl_gl().glLightfv(GL_LIGHT0, GL_DIFFUSE, key_diffuse);
    hgl_gl().glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    hgl_gl().glLightfv(GL_LIGHT1, GL_DIFFUSE, fill_diffuse);
    hgl_gl().glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    hgl_gl().glEnable(GL_LIGHT0);
    hgl_gl().glEnable(GL_LIGHT1);
    coord3 key = kKey, fill = kFill;
    // Scales both directions to unit length; the key light, 1.233 long, becomes about (-0.324,
    // 0.487, -0.811).
    for (coord3* d : {&key, &fill}) {
        const float length = std::sqrt(d->x * d->x + d->y * d->y + d->z * d->z);
        d->x /= length, d->y /= length, d->z /= length;
    }
    // A fourth component of 0 makes the light directional: x, y, z point towards it and distance
    // plays no part.
    const float key_position[4] = {key.x, key.y, key.z, 0}, fill_position[4] = {fill.x, fill.y, fill.z, 0};
    hgl_gl().glClearColor(kBackground.red, kBackground.green, kBackground.blue, 1);
    hgl_gl().glMatrixMode(GL_PROJECTION);
    hgl_gl().glLoadIdentity();
    // The vertical angle is in degrees, here one radian.
    hgl_gl().gluPerspective(57.29578, double(kWidth) / kHeight, 0.1, 200);
    hgl_gl().glMatrixMode(GL_MODELVIEW);
    std::vector<int16_t> joint(s.parts.size());
    for (size_t p = 0; p < s.parts.size(); ++p) joint[p] = s.joint_of(p);
    const float grey[4] = {kGrey.red, kGrey.green, kGrey.blue, kGrey.alpha};
    auto draw = [&] {
        hgl_gl().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The camera is multiplied onto the current matrix, so without this reset it would pile up
        // from frame to frame.
        hgl_gl().glLoadIdentity();
        hgl_gl().glTranslatef(0, kCameraY, kCameraZ);
        hgl_gl().glRotatef(kCameraTilt, 1, 0, 0);
        // Mirrors z, so a larger scene z lies farther away: leaving out the tilt, the row at -2.2
        // lands at -5.3 and the row at 2.2 at -9.7. Mirroring also reverses the winding of
        // triangles on screen, which decides what face culling drops.
        hgl_gl().glScalef(1, 1, -1);
        // OpenGL transforms a light's position by the matrix current at this call. Set after the
        // camera and before any dancer's matrix, the lights stay fixed to the scene.
        hgl_gl().glLightfv(GL_LIGHT0, GL_POSITION, key_position);
        hgl_gl().glLightfv(GL_LIGHT1, GL_POSITION, fill_position);
        for (int c = 0; c < 2; ++c) {
            const Mesh& m = s.cell_meshes[c];
            const float colour[4] = {kCells[c].red, kCells[c].green, kCells[c].blue, kCells[c].alpha};
            hgl_gl().glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
            // The pointers refer to the Mesh's own memory, read when glDrawElements runs, so the
            // vectors must stay alive and unmoved until then.
            hgl_gl().glVertexPointer(3, GL_FLOAT, 0, m.vertices.data());
            hgl_gl().glNormalPointer(GL_FLOAT, 0, m.normals.data());
            hgl_gl().glDrawElements(GL_TRIANGLES, GLsizei(m.triangles.size()), GL_UNSIGNED_INT, m.triangles.data());
        }
        for (size_t d = 0; d < s.dancers.size(); ++d) {
            hgl_gl().glPushMatrix();
            hgl_gl().glTranslatef(s.dancers[d].x, s.dancers[d].y, s.dancers[d].z);
            // glRotated wants degrees, so the 0.3 radians a dancer are divided by pi / 180: dancer
            // 1 turns about 17.19 degrees.
            hgl_gl().glRotated(0.3 * double(d) / 0.01745329252133956, 0, 1, 0);
            for (size_t p = 0; p < s.meshes.size(); ++p) {
                const Mesh& m = s.meshes[p];
                hgl_gl().glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
                hgl_gl().glPushMatrix();
                // The same 16 floats the renderer gets; OpenGL reads them column by column. The
                // push and pop around it keep one part's matrix from reaching the next.
                hgl_gl().glMultMatrixf(&s.placed[joint[p]].transform[0][0]);
                hgl_gl().glVertexPointer(3, GL_FLOAT, 0, m.vertices.data());
                hgl_gl().glNormalPointer(GL_FLOAT, 0, m.normals.data());
                hgl_gl().glDrawElements(GL_TRIANGLES, GLsizei(m.triangles.size()), GL_UNSIGNED_INT, m.triangles.data());
                hgl_gl().glPopMatrix();
            }
            hgl_gl().glPopMatrix();
        }
        hgl_context_read_back_e(context, frame.data(), kWidth * 4);
        benchmark::DoNotOptimize(frame.data());
    };
    // As many untimed frames as the renderer is given, so neither side's first-frame work enters
    // the comparison.
    for (int warm = 0; warm < kWarmFrames; ++warm) draw();
    for (auto _ : state) draw();
    hgl_context_close(context);
}
BENCHMARK(BM_BareOpenGlThirtyDancers)->Unit(benchmark::kMillisecond);

} // namespace
