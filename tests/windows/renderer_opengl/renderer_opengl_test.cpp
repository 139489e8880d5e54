/*
 * Draws boxes with the built-in OpenGL renderer and checks the frames pixel by pixel, along with
 * the state the renderer reports. The usual path through a test is lights and parameters first,
 * then start(), one or more submits, and stop(), which copies the finished frame into pixels_ for
 * at() and count() to read. Some tests look into the GL state directly between those calls, which
 * needs the context that start() has made ready. Shades depend on light and rasterization, so they
 * are compared with bounds or tolerances, while sizes, names, parameters and return codes must
 * match exactly. The fixture's TearDown adds a check to each test: no error may be left on the
 * stack and no record leaked.
 */
#include "renderer_opengl/renderer_opengl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "host/gl/gl.h"
#include "render/indexed_face_set.h"
#include "render/pixmap.h"
#include "render/render_settings.h"
#include "renderer_opengl_fixture.h"

namespace {

// The default box reaches half a unit each way, so placed here its front face stands 2.5 from the
// camera.
constexpr coord3 kAhead{0, 0, 3}; // in front of the camera, 3 away

// The centre pixel falls on the box and the pixel at (2, 2) on the bare background, so one frame
// checks the lighting, the diffuse colour and the clearing.
TEST_F(RendererOpenGl, TheBackgroundAndALitPartWhereExpected) {
    light_from_camera();
    start();
    submit(box(), kAhead);
    stop();
    ASSERT_EQ(width_, kWidth);
    ASSERT_EQ(height_, kHeight);
    const rgl_pixel centre = at(kWidth / 2, kHeight / 2), corner = at(2, 2);
    EXPECT_GT(centre.red(), 120) << std::hex << centre.value;
    EXPECT_LT(centre.green() + centre.blue(), 30) << std::hex << centre.value;
    EXPECT_LT(corner.red() + corner.green(), 10) << std::hex << corner.value;
    EXPECT_GT(corner.blue(), 240) << std::hex << corner.value;
    // The box's front is a third of the frame's height across: 16 x 16 pixels or so.
    int reddish = 0;
    // Asking for little blue as well as much red keeps out the blue background and pixels mixed
    // with it. The wide tolerance of 80 allows for the estimate of the box's size.
    for (uint32_t p : pixels_) reddish += rgl_pixel{p}.red() > 100 && rgl_pixel{p}.blue() < 40;
    EXPECT_NEAR(reddish, 16 * 16, 80);

    // Lit from behind, the face the camera sees is dark.
    renderer_->exit_f();
    // The exit drops the light set for the first frame: were it still in force, the front face
    // would stay bright and the last check would fail. The view has to be bound again before the
    // renderer can draw.
    ASSERT_EQ(renderer_->view_set_f(view_), LLR_DONE);
    // A directional light's vector points towards the light, so +z puts the light beyond the box,
    // where it reaches the far face and not the one in view.
    coord3 behind{0, 0, 1};
    ASSERT_EQ(renderer_->dir_light_create_f(1, &kWhite, &behind, 0), LLR_DONE);
    start();
    submit(box(), kAhead);
    stop();
    EXPECT_LT(at(kWidth / 2, kHeight / 2).red(), 20);
}

// A bound renderer makes its context at its first frame, not at binding: there is no frame to
// read before it, and the colours and lights set before it are in force in it.
TEST_F(RendererOpenGl, TheContextComesWithTheFirstFrameWithWhatWasSetBefore) {
    EXPECT_EQ(renderer_->pixmap_get_f(), nullptr);
    // A change of size or place reported before there is a context must succeed without one.
    EXPECT_EQ(renderer_->resize(), LLR_DONE);
    EXPECT_EQ(renderer_->moved(), LLR_DONE);
    const colour4f green{0, 1, 0, 1};
    renderer_->color_diffuse_set(green);
    light_from_camera();
    start(kBlack);
    // No group is opened here, so the translation acts straight on the frame's own model-view
    // matrix.
    ASSERT_EQ(renderer_->translate_f(&kAhead), LLR_DONE);
    EXPECT_EQ(renderer_->object_3d_submit_f(box(), nullptr, 1.0f), LLR_DONE);
    stop();
    const rgl_pixel centre = at(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.green(), 120) << std::hex << centre.value;
    EXPECT_LT(centre.red() + centre.blue(), 30) << std::hex << centre.value;
}

TEST_F(RendererOpenGl, ReadBackRowsAreTopFirst) {
    // With the frame about 3 units high at a distance of 2.5, as the first test reckons, it is
    // about 3.3 high at this small box's front, 2.75 away. The box spans 0.95 to 1.45 above the
    // middle there, roughly rows 3 to 10 of 48 counted from the top. Were the rows read bottom
    // first, all of it would land in the lower half.
    light_from_camera();
    start();
    submit(box({-4096, -4096, -4096}, {4096, 4096, 4096}), {0, 1.2f, 3}); // above the middle
    stop();
    int top_half = 0, bottom_half = 0;
    for (int32_t v = 0; v < kHeight; ++v)
        for (int32_t h = 0; h < kWidth; ++h) (v < kHeight / 2 ? top_half : bottom_half) += at(h, v).red() > 120;
    EXPECT_GT(top_half, 20);
    EXPECT_EQ(bottom_half, 0);
}

// The box turned to show two faces: welded corners share their normals, so smooth shading
// grades each face while flat shading gives each triangle one colour.
TEST_F(RendererOpenGl, FlatSmoothAndWireframe) {
    light_from_camera();
    O3_OBJECT_3D_HNDL part = box();
    // The box is moved first and turned second, so it turns about its own centre and stays ahead
    // of the camera. The parameters in force are whatever the calls before each draw have left.
    const auto draw = [&] {
        start(kBlack);
        renderer_->group_begin_f();
        renderer_->translate_f(&kAhead);
        renderer_->rotate_f(LLR_AXIS_Y, 0.5f);
        renderer_->color_diffuse_set(kWhite);
        EXPECT_EQ(renderer_->object_3d_submit_f(part, nullptr, 1.0f), LLR_DONE);
        renderer_->group_end_f();
        stop();
    };
    // A white box in white light comes out grey, so the lowest byte alone tells the shades apart.
    // Pixels with a red of 10 or less are taken for the black background and left out.
    const auto shades_across_middle = [&] {
        std::set<uint32_t> shades;
        for (int32_t h = 0; h < kWidth; ++h)
            if (at(h, kHeight / 2).red() > 10) shades.insert(at(h, kHeight / 2).value & 0xff);
        return shades.size();
    };
    draw();
    // Despite its name this is the number of black pixels, those the filled box leaves uncovered.
    // The later checks subtract it from the whole frame to get the covered area.
    const int filled = count(kBlack, 8);
    EXPECT_GT(shades_across_middle(), 6u) << "smooth";

    // Choosing flat also turns smooth off, and the 0 passed has no effect. Two faces of two
    // triangles each are in view, which gives the limit of four shades below.
    renderer_->parameter_set_f(RGL_PARAMETER_FLAT, 0);
    draw();
    EXPECT_LE(shades_across_middle(), 4u) << "flat";
    EXPECT_EQ(count(kBlack, 8), filled) << "the same pixels are covered";

    // Wireframe starts off and each set toggles it, so this one call turns it on.
    renderer_->parameter_set_f(RGL_PARAMETER_WIREFRAME, 0);
    draw();
    const int outlined = kWidth * kHeight - count(kBlack, 8);
    EXPECT_GT(outlined, 20) << "the edges are drawn";
    // The right-hand side is half the area the filled box covered: the frame's pixels less the
    // black ones, divided by two.
    EXPECT_LT(outlined, (kWidth * kHeight - filled) / 2) << "the faces are not";
}

// A box turned in the frame so that its edges run across the pixels. Anti-aliased, the pixels
// the edges cross take shades between the box's and the background's, and the box covers about
// as much as before; without, nearly every pixel is one or the other. A half-transparent box is
// seen through once anti-aliasing has turned blending on.
TEST_F(RendererOpenGl, AntiAliasingShadesTheEdgesAndKeepsTransparency) {
    light_from_camera();
    O3_OBJECT_3D_HNDL part = box();
    const auto draw = [&](const colour4f& diffuse) {
        start(kBlack);
        renderer_->group_begin_f();
        renderer_->translate_f(&kAhead);
        renderer_->rotate_f(LLR_AXIS_Z, 0.4f);
        renderer_->color_diffuse_set(diffuse);
        EXPECT_EQ(renderer_->object_3d_submit_f(part, nullptr, 1.0f), LLR_DONE);
        renderer_->group_end_f();
        stop();
    };
    // Pixels between a fifth and four fifths of the box's red, and the red of all pixels.
    const auto edges = [&](int inside) {
        int between = 0, red = 0;
        for (uint32_t p : pixels_) {
            between += rgl_pixel{p}.red() > inside / 5 && rgl_pixel{p}.red() < inside * 4 / 5;
            red += rgl_pixel{p}.red();
        }
        return std::pair{between, red};
    };
    draw(kRed);
    const int inside = at(kWidth / 2, kHeight / 2).red();
    ASSERT_GT(inside, 120);
    const auto [sharp, red_sharp] = edges(inside);
    EXPECT_LE(sharp, 2) << "not anti-aliased";

    // This is a toggle from off to on; the 1 is not what turns it on.
    renderer_->parameter_set_f(RGL_PARAMETER_ANTI_ALIASING, 1);
    draw(kRed);
    const auto [smoothed, red_smoothed] = edges(inside);
    EXPECT_GE(smoothed, 16) << "the edges, about 64 pixels long, are shaded";
    EXPECT_NEAR(red_smoothed, red_sharp, red_sharp / 10) << "the box covers as much";
    EXPECT_NEAR(at(kWidth / 2, kHeight / 2).red(), inside, 2) << "inside, the box is as it was";

    start(kBlue);
    // With an alpha of 0.5 the blend takes half of each side: half the box's red plus none from
    // the background, and none of the box's blue plus half of 255, about 127.
    submit(box(), kAhead, nullptr, colour4f{1, 0, 0, 0.5f});
    stop();
    const rgl_pixel centre = at(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.red(), inside / 2, 8) << std::hex << centre.value;
    EXPECT_NEAR(centre.blue(), 255 / 2, 8) << "the background shows through: " << std::hex << centre.value;
}

// Directional and point lights draw on the same eight places, so once eight directional lights
// exist a further light of either kind is refused. TearDown also requires that a refusal leaves no
// error on the stack.
TEST_F(RendererOpenGl, ANinthLightIsRefused) {
    colour4f grey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(renderer_->ambient_light_create_f(0.3f, &grey), LLR_DONE) << "the ambient light takes no light";
    for (int i = 0; i < 8; ++i) {
        // Declared afresh in the loop because the call overwrites it: a length of 2 comes back as
        // 1.
        coord3 direction{0, 0, -2};
        EXPECT_EQ(renderer_->dir_light_create_f(1, &grey, &direction, 0), LLR_DONE) << i;
        EXPECT_FLOAT_EQ(direction.z, -1) << "normalised in place";
    }
    coord3 where{1, 2, 3};
    EXPECT_EQ(renderer_->point_light_create_f(1, &grey, &where, LLR_ATTENUATION_NONE, 0), LLR_FAILED);
    EXPECT_EQ(renderer_->dir_light_create_f(1, &grey, &where, 0), LLR_FAILED);
    start();
    stop(); // the frame still draws
}

TEST_F(RendererOpenGl, PickingAnswersTheNearestPartsName) {
    light_from_camera();
    O3_OBJECT_3D_HNDL near_part = box(), far_part = box();
    // The calls must come in this order: selection mode, the point clicked, a whole frame of named
    // parts, and then the answer. The far part is submitted first, so an answer that followed the
    // order of submission instead of depth would give 5. The caller owns the list of names and
    // disposes it here, and it is read only when something was hit.
    const auto pick = [&](int16_t h, int16_t v, bool named_near) {
        EXPECT_EQ(renderer_->selection_start_f(), LLR_DONE);
        EXPECT_EQ(renderer_->click_f(h, v, 0, 0), LLR_DONE);
        EXPECT_EQ(renderer_->rendering_start_f(), LLR_DONE);
        renderer_->id_set(5);
        submit(far_part, {0, 0, 6});
        if (named_near)
            renderer_->id_set(96017);
        else
            renderer_->id_clear();
        submit(near_part, kAhead);
        renderer_->id_clear();
        EXPECT_EQ(renderer_->rendering_stop_f(), LLR_DONE);
        int32_t count = -1, *names = nullptr;
        EXPECT_EQ(renderer_->selection_end_f(&count, &names), LLR_DONE);
        const int32_t name = count ? names[0] : 0;
        mm_pointer_dispose(reinterpret_cast<char*>(names));
        return std::pair{count, name};
    };
    EXPECT_EQ(pick(kWidth / 2, kHeight / 2, true), std::pair(1, 96017));
    // Both parts lie under the point, yet one name is answered; -1 stands for the nearest part
    // when it has no name, rather than the name of the part behind it.
    EXPECT_EQ(pick(kWidth / 2, kHeight / 2, false), std::pair(1, -1)) << "a part submitted without a name";
    EXPECT_EQ(pick(2, 2, true), std::pair(0, 0)) << "nothing under the point";
    // More hits than the selection buffer holds: the records that fit are read, and no more.
    EXPECT_EQ(renderer_->selection_start_f(), LLR_DONE);
    renderer_->click_f(kWidth / 2, kHeight / 2, 0, 0);
    renderer_->rendering_start_f();
    // An OpenGL hit record with one name takes four entries: the number of names, the least and
    // greatest depth, and the name. A quarter of the buffer's size is therefore the number of
    // records that fit, and 20 more overflow it. The boxes go in nearest first, so the nearest
    // one, named 1000, is among those recorded.
    for (int32_t i = 0; i < RGL_SELECTION_BUFFER_SIZE / 4 + 20; ++i) {
        renderer_->id_set(1000 + i);
        submit(near_part, {0, 0, 3 + 0.05f * float(i)});
    }
    renderer_->rendering_stop_f();
    int32_t count = 0, *names = nullptr;
    EXPECT_EQ(renderer_->selection_end_f(&count, &names), LLR_DONE);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names[0], 1000) << "the nearest of those recorded";
    mm_pointer_dispose(reinterpret_cast<char*>(names));
    // Drawing goes on as before.
    start();
    submit(near_part, kAhead);
    stop();
    EXPECT_GT(at(kWidth / 2, kHeight / 2).red(), 120);
}

// A pixmap of w x h pixels all of one colour (0xAARRGGBB) as a texture in a new attribute group.
DT_DATA_HNDL textured_group(int32_t w, int32_t h, uint32_t colour) {
    // The pixels may be written only between the lock and the unlock. The pixmap and texture are
    // not disposed here; the caller hands the group to keep(), and TearDown disposes it.
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_create_f();
    EXPECT_TRUE(pix_pixmap_set(pixmap, w, h, 32, 0));
    pix_pixel_component_type* pixels = pix_pixmap_image_lock_f(pixmap);
    for (int32_t i = 0; i < w * h; ++i) pixels[i] = static_cast<pix_pixel_component_type>(colour);
    pix_pixmap_image_unlock(pixmap);
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
    EXPECT_TRUE(jot_joint_texture_set_pixmap(texture, pixmap));
    DT_DATA_HNDL group = jat_attrib_group_create_f();
    EXPECT_TRUE(jat_attrib_group_add_texture_f(group, texture));
    return group;
}

TEST_F(RendererOpenGl, TexturesAreUploadedAtThePowerOfTwoBelow) {
    light_from_camera();
    DT_DATA_HNDL group = keep(textured_group(300, 200, 0xff00ff00));
    O3_OBJECT_3D_HNDL part = box();
    start();
    submit(part, kAhead, group);
    GLint width = 0, height = 0;
    // The size is asked for inside the frame, right after the submit, because the query answers
    // for whichever texture is bound at that moment.
    hgl_gl().glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    hgl_gl().glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 128);
    stop();
    const rgl_pixel centre = at(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.green(), 120) << "the texture's colour shows, not the red diffuse colour";
    EXPECT_LT(centre.red(), 30);

    // Moving the image or scaling it (0 stands for 0.001) without a new stamp places it anew
    // without uploading it again.
    GLint uploaded = 0, placed = 0;
    hgl_gl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &uploaded);
    // The texture is changed through the handle the group holds, so the next submit of the same
    // group meets the new placing.
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_f(group);
    (*texture)->translation = {0.25f, 0};
    (*texture)->scale = {0, 1};
    start();
    submit(part, kAhead, group);
    hgl_gl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &placed);
    float matrix[16];
    hgl_gl().glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    stop();
    EXPECT_EQ(placed, uploaded);
    // A scale of 0 is replaced by 0.001 and the matrix holds its inverse, 1 / 0.001 = 1000, so no
    // division by zero occurs.
    EXPECT_NEAR(matrix[0], 1000, 0.01);
    // OpenGL matrices are stored by columns, so element 12 is the shift along the first texture
    // axis: 0.25 - 0.5 + 500 = 499.75.
    EXPECT_NEAR(matrix[12], 0.25f - 0.5f + 1000 * 0.5f, 0.01) << "moved, and scaled about the centre (0.5, 0.5)";

    // Switching textures off draws the same kept object in its own colour.
    renderer_->parameter_set_f(RGL_PARAMETER_TEXTURES, 0);
    start();
    submit(part, kAhead, group);
    stop();
    EXPECT_GT(at(kWidth / 2, kHeight / 2).red(), 120);
    // The part still has its record among the retained objects after being drawn both with and
    // without its texture.
    int32_t index = -1;
    EXPECT_EQ(renderer_->retained_object_get_f(int32_t(part.number()), &index), LLR_DONE);

    // Images smaller than 2 pixels across give no texture.
    DT_DATA_HNDL thin = keep(textured_group(1, 8, 0xff00ff00));
    // This second set toggles textures on again. Without it the thin image would be ignored
    // because textures are off, and the check would say nothing about its size.
    renderer_->parameter_set_f(RGL_PARAMETER_TEXTURES, 0);
    start();
    submit(box(), kAhead, thin);
    stop();
    EXPECT_GT(at(kWidth / 2, kHeight / 2).red(), 120);
}

// Records are numbered in the order in which parts are first submitted: a gets 0, b gets 1, and
// the second submit of a finds record 0 again. A part without a record fails the lookup and sets
// the index to -1. No light is needed, as no pixel is examined.
TEST_F(RendererOpenGl, RetainedObjectsAreKeptByPartUntilCleared) {
    O3_OBJECT_3D_HNDL a = box(), b = box();
    int32_t index = 0;
    EXPECT_EQ(renderer_->retained_object_get_f(int32_t(a.number()), &index), LLR_FAILED);
    EXPECT_EQ(index, -1);
    start();
    submit(a, kAhead);
    submit(b, kAhead);
    submit(a, kAhead);
    stop();
    EXPECT_EQ(renderer_->retained_object_get_f(int32_t(b.number()), &index), LLR_DONE);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(renderer_->retained_object_get_f(int32_t(a.number()), &index), LLR_DONE);
    EXPECT_EQ(index, 0) << "one record per part";
    EXPECT_EQ(renderer_->retained_objects_clear_f(), LLR_DONE);
    EXPECT_EQ(renderer_->retained_object_get_f(int32_t(a.number()), &index), LLR_FAILED);
}

TEST_F(RendererOpenGl, ParametersToggleAndFlatAndSmoothExcludeEachOther) {
    const auto value = [&](int32_t index) {
        // The 7 is a value no parameter takes by default, so a getter that reports success without
        // writing shows up.
        int16_t v = 7;
        EXPECT_TRUE(renderer_->parameter_get_f(index, &v));
        return v;
    };
    const int16_t defaults[RGL_PARAMETER_COUNT] = {0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    for (int32_t i = 0; i < RGL_PARAMETER_COUNT; ++i) EXPECT_EQ(value(i), defaults[i]) << i;
    EXPECT_EQ(renderer_->num_parameters_get_f(), 14);
    char name[256];
    ASSERT_TRUE(renderer_->parameter_name_get_f(RGL_PARAMETER_BACKFACE_REMOVAL, name));
    EXPECT_STREQ(name, "Backface Removal");
    EXPECT_FALSE(renderer_->parameter_name_get_f(14, name));

    // Flat is switched on with a value of 0, which shows that the value is ignored here too. Flat
    // and smooth form a pair: choosing one clears the other, and choosing flat twice does not
    // toggle it off.
    EXPECT_TRUE(renderer_->parameter_set_f(RGL_PARAMETER_FLAT, 0));
    EXPECT_EQ(value(RGL_PARAMETER_FLAT), 1);
    EXPECT_EQ(value(RGL_PARAMETER_SMOOTH), 0);
    renderer_->parameter_set_f(RGL_PARAMETER_FLAT, 0);
    EXPECT_EQ(value(RGL_PARAMETER_FLAT), 1) << "setting flat again keeps it";
    renderer_->parameter_set_f(RGL_PARAMETER_WIREFRAME, 1);
    renderer_->parameter_set_f(RGL_PARAMETER_WIREFRAME, 1);
    EXPECT_EQ(value(RGL_PARAMETER_WIREFRAME), 0) << "the value is not used: two sets toggle back";

    // Indexes just below and just past the range, and a four-character code, are all unknown. The
    // getter fails and leaves the output as it was, but the setter still answers true, so its
    // answer does not prove that a parameter changed.
    for (int32_t bad : {-1, 14, int32_t(fourcc("DEFA"))}) {
        int16_t untouched = 7;
        EXPECT_FALSE(renderer_->parameter_get_f(bad, &untouched)) << bad;
        EXPECT_EQ(untouched, 7);
        EXPECT_TRUE(renderer_->parameter_set_f(bad, 1)) << bad;
    }

    // Render settings: textures, anti-aliasing and back-face removal come from 'RSTA'.
    EXPECT_FALSE(renderer_->parameters_set_f(nullptr));
    DT_DATA_HNDL settings = keep(dt_data_directory_create_f(RST_DATA_KIND_SETTINGS));
    EXPECT_FALSE(renderer_->parameters_set_f(settings)) << "no attributes";
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_or_add_f(settings, RST_ID_SCREEN);
    ASSERT_TRUE(attributes);
    (*attributes)->textures = 0;
    (*attributes)->antialias = 1;
    (*attributes)->backface_removal = 0;
    EXPECT_TRUE(renderer_->parameters_set_f(settings));
    EXPECT_EQ(value(RGL_PARAMETER_TEXTURES), 0);
    EXPECT_EQ(value(RGL_PARAMETER_ANTI_ALIASING), 1);
    EXPECT_EQ(value(RGL_PARAMETER_BACKFACE_REMOVAL), 0);
    start();
    stop(); // anti-aliased frames draw
}

TEST_F(RendererOpenGl, TransformsAndGroupsActOnTheModelView) {
    start();
    // The last column of the model-view matrix, elements 12 to 14, is the point to which the
    // transforms so far take the origin.
    const auto origin_goes_to = [] {
        float m[16];
        hgl_gl().glGetFloatv(GL_MODELVIEW_MATRIX, m);
        return coord3{m[12], m[13], m[14]};
    };
    EXPECT_TRUE(renderer_->group_stack_top_f());
    renderer_->group_begin_f();
    // Clearing the camera's matrix makes the expected points plain numbers. Doing so inside a
    // group is harmless to the frame, since the end of the group brings the earlier matrix back.
    hgl_gl().glLoadIdentity();
    // Half a turn about the z axis through (1, 0, 0) takes the origin to (2, 0, 0).
    const coord3 pivot{1, 0, 0};
    EXPECT_EQ(renderer_->rotate_about_point_f(LLR_AXIS_Z, float(M_PI), &pivot), LLR_DONE);
    EXPECT_NEAR(origin_goes_to().x, 2, 1e-5);
    EXPECT_NEAR(origin_goes_to().y, 0, 1e-5);
    hgl_gl().glLoadIdentity();
    coord3 axis{0, 0, 5};
    EXPECT_EQ(renderer_->rotate_about_axis_f(&pivot, &axis, float(M_PI)), LLR_DONE);
    EXPECT_NEAR(origin_goes_to().x, 2, 1e-5);
    EXPECT_FLOAT_EQ(axis.z, 1) << "normalised in place";
    hgl_gl().glLoadIdentity();
    const quaternion quarter{std::sqrt(0.5f), {0, 0, std::sqrt(0.5f)}}; // a quarter turn about z
    const coord3 x{1, 0, 0};
    // The later call acts first on a point: the origin moves to (1, 0, 0) and the quarter turn
    // then takes it to (0, 1, 0). In the opposite order it would end at (1, 0, 0).
    renderer_->quaternion_transform_f(&quarter);
    renderer_->translate_f(&x);
    EXPECT_NEAR(origin_goes_to().x, 0, 1e-5);
    EXPECT_NEAR(origin_goes_to().y, 1, 1e-5);
    renderer_->group_end_f();
    EXPECT_EQ(renderer_->group_end_f(), LLR_FAILED) << "more ends than begins";

    // With "Immediate Mode" off transforms and lines are ignored, part objects still drawn, and
    // every frame ends with the model-view matrix it started with.
    stop();
    renderer_->parameter_set_f(RGL_PARAMETER_IMMEDIATE_MODE, 0);
    light_from_camera();
    start(kBlack);
    float before[16];
    // Taken after the start, so that it holds the matrix the frame begins with, for the comparison
    // after the stop.
    hgl_gl().glGetFloatv(GL_MODELVIEW_MATRIX, before);
    const coord3 aside{5, 5, 5};
    // An ignored transform still reports LLR_DONE, so callers cannot tell from the answer that
    // nothing moved.
    EXPECT_EQ(renderer_->translate_f(&aside), LLR_DONE);
    renderer_->color_diffuse_set(kRed);
    EXPECT_EQ(renderer_->line_submit_f({-1, -1, 3}, {1, 1, 3}), LLR_DONE);
    // Since translate_f is ignored in this mode, the box is brought in front of the camera through
    // OpenGL itself. No group surrounds the move, so it is the end of the frame that has to undo
    // it.
    hgl_gl().glTranslatef(kAhead.x, kAhead.y, kAhead.z);
    EXPECT_EQ(renderer_->object_3d_submit_f(box(), nullptr, 1.0f), LLR_DONE);
    stop();
    float after[16];
    hgl_gl().glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    EXPECT_GT(at(kWidth / 2, kHeight / 2).red(), 120);
}

TEST_F(RendererOpenGl, TheReadBackFollowsTheViewsSize) {
    start();
    stop();
    // The rectangle runs top, left, bottom, right, so this is 20 high and 30 wide.
    const gm_2d_rect_type smaller{0, 0, 20, 30};
    view_->bounds_set(&smaller);
    EXPECT_EQ(renderer_->resize(), LLR_DONE);
    start(kRed);
    stop();
    EXPECT_EQ(width_, 30);
    EXPECT_EQ(height_, 20);
    // An empty frame is all background, so every one of the 600 pixels must be red; any left from
    // the old size would lower the count.
    EXPECT_EQ(count(kRed, 2), 30 * 20);
}

TEST_F(RendererOpenGl, IdentityAndConfiguration) {
    char name[256] = {};
    EXPECT_TRUE(renderer_->name_get(name));
    EXPECT_STREQ(name, "OpenGL Renderer");
    EXPECT_EQ(renderer_->id_get_f(), fourcc("rogl"));
    EXPECT_EQ(renderer_->version_get_f()->version(), 0x0101);
    EXPECT_EQ(renderer_->icon_id_get_f(), 2703);
    EXPECT_EQ(*renderer_->type_get_f(), INTF_ID_RENDERER);
    EXPECT_FALSE(renderer_->is_error_f());
    char text[256] = "untouched";
    // With no error to report, the call returns the caller's own buffer and leaves its text alone.
    EXPECT_EQ(renderer_->error_string_get_f(text), text);
    EXPECT_STREQ(text, "untouched");
    EXPECT_FALSE(renderer_->has_modal_configure_f());
    EXPECT_EQ(renderer_->get_configuration_data_size_f(), 2u);

    cca_base_intf* same = nullptr;
    EXPECT_TRUE(renderer_->interface_ptr_get_f(INTF_ID_RENDERER, &same));
    EXPECT_EQ(same, static_cast<cca_base_intf*>(renderer_));
    // A successful interface query adds a reference, which is given back here. The 1 that remains
    // is the fixture's own, released in TearDown.
    EXPECT_EQ(renderer_->reference_release_f(), 1);
    // A query for an interface the renderer does not offer clears the pointer and adds no
    // reference, so there is nothing to release.
    EXPECT_FALSE(renderer_->interface_ptr_get_f(INTF_ID_CONTAINER, &same));
    EXPECT_EQ(same, nullptr);
}

TEST_F(RendererOpenGl, AHiddenViewDrawsNothingUntilShownAgain) {
    EXPECT_TRUE(renderer_->parameter_set_f(LLR_PARAMETER_DISABLE, 0));
    // While disabled, the renderer refuses transforms with LLR_FAILED, unlike the mode without
    // immediate drawing, which ignores them and reports success.
    EXPECT_EQ(renderer_->translate_f(&kAhead), LLR_FAILED);
    EXPECT_EQ(renderer_->pixmap_get_f(), nullptr);
    EXPECT_TRUE(renderer_->parameter_set_f(LLR_PARAMETER_ENABLE, 0));
    start(kRed);
    stop();
    // All 64 x 48 = 3072 pixels must show the background, so enabling brings back drawing over the
    // whole view.
    EXPECT_EQ(count(kRed, 2), kWidth * kHeight);
}

} // namespace
