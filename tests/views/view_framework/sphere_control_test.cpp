/*
 * Checks a control that turns mouse points into directions on a sphere, stores them, reports to
 * its parent and draws itself. Points become unit vectors through the sphere's centre and radius,
 * with the far flag choosing the sign of z. Press and drag store the result; the drawing tests
 * read single pixels from the window's surface. Two separate states decide the look: whether the
 * view is active, and whether it is the active sphere.
 */
#include "view_framework/sphere_control.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls_fixture.h"

namespace {

class SphereControl : public ControlsTest {
protected:
    // 100 wide and 60 high: radius 30, centre (80, 40).
    sph_sphere_control_class* make(bool far = false, gm_2d_rect_type r = {10, 10, 70, 110}) {
        // The radius is half the shorter side, and the sphere sits at the right end: its centre is
        // at 110 - 30 = 80 across.
        auto* sphere = sph_sphere_control_class::sphere_control_create_f(panel_, 1, r.top, r.left, r.bottom, r.right,
                                                                         "Twist", far);
        EXPECT_NE(sphere, nullptr);
        return sphere;
    }
    // The window's content pixel at (h, v), without alpha.
    uint32_t pixel(int h, int v) const {
        // The stride is in bytes, so it is divided by 4 to step through 32-bit pixels.
        const hs_surface* s = hs_window_content_surface_get_f(host(w_));
        return reinterpret_cast<const uint32_t*>(s->pixels)[size_t(v) * size_t(s->stride / 4) + size_t(h)] & 0xFFFFFFu;
    }
    static void draw(sph_sphere_control_class* sphere) {
        vi_in_view_port(sphere, [&] {
            // Cleared first, so that nothing from an earlier draw is taken for part of this one.
            sphere->clear(nullptr);
            sphere->draw();
        });
    }
};

void expect_near(const coord3& got, coord3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

TEST_F(SphereControl, ClicksMapToDirectionsAtTheCentreOnTheRimAndBeyondIt) {
    sph_sphere_control_class* sphere = make();
    int16_t h = 0, v = 0, radius = 0;
    sphere->sphere_dimensions_get(&h, &v, &radius);
    EXPECT_EQ(radius, 30);
    EXPECT_EQ(h, 110 - 30);
    EXPECT_EQ(v, 10 + 30);

    const float half = std::sqrt(0.5f);
    // With centre (80, 40) and radius 30, x is (h - 80) / 30, y is (40 - v) / 30, and z completes
    // the unit length. At h 95, x is 0.5 and z is the root of 0.75. Points beyond the rim are
    // scaled back to it: 60 right and 60 down gives (half, -half, 0).
    struct {
        gm_2d_point_type point;
        bool far;
        coord3 want;
        const char* what;
    } cases[] = {
        {{40, 80}, false, {0, 0, 1}, "the centre, near side"},
        {{40, 80}, true, {0, 0, -1}, "the centre, far side"},
        {{40, 110}, false, {1, 0, 0}, "on the rim: z = 0"},
        {{10, 80}, true, {0, 1, 0}, "the top of the rim"},
        {{40, 50}, false, {-1, 0, 0}, "the left of the rim"},
        {{40, 140}, false, {1, 0, 0}, "beyond the rim: on the equator"},
        {{100, 140}, true, {half, -half, 0}, "beyond the rim, down and right"},
        {{40, 95}, false, {0.5f, 0, std::sqrt(0.75f)}, "half way out"},
        {{40, 95}, true, {0.5f, 0, -std::sqrt(0.75f)}, "half way out, far side"},
    };
    for (const auto& c : cases) {
        coord3 out{};
        ASSERT_TRUE(sphere->sphere_from_mouse_position_f(&out, c.point, c.far)) << c.what;
        expect_near(out, c.want, c.what);
    }

    // Such a sphere has no direction to offer, so the call returns false and leaves the output
    // alone.
    sph_sphere_control_class* flat = make(false, {80, 10, 80, 110}); // no height: radius 0
    coord3 untouched{7, 7, 7};
    EXPECT_FALSE(flat->sphere_from_mouse_position_f(&untouched, {80, 60}, false));
    expect_near(untouched, {7, 7, 7}, "a sphere of radius 0 maps nothing");
}

TEST_F(SphereControl, PressDragAndReleaseTellTheParentAndOnlyPressAndDragStoreTheVector) {
    // Made with far set, so a press at the centre stores z = -1 and not 1.
    sph_sphere_control_class* sphere = make(true);
    const gm_2d_point_type centre{40, 80}, rim{40, 110}, left{40, 50};
    EXPECT_EQ(sphere->mouse_down_f(&centre, 0, 1), VE_MOUSE_CAPTURED);
    coord3 vector{};
    sphere->vector_get(&vector);
    expect_near(vector, {0, 0, -1}, "the press stores the far centre");
    EXPECT_EQ(sphere->mouse_move_f(&rim, 0, 2), VE_MOUSE_CAPTURED);
    sphere->vector_get(&vector);
    expect_near(vector, {1, 0, 0}, "a drag stores its point");
    EXPECT_EQ(sphere->mouse_up_f(&left, 0, 3), VE_MOUSE_HANDLED);
    sphere->vector_get(&vector);
    expect_near(vector, {1, 0, 0}, "the release does not store its point");
    ASSERT_EQ(panel_->heard.size(), 3u);
    // Sender id and message: 0 for a press, 3 for a drag, 1 for a release. The value after them is
    // not fixed, so only the start of each text is compared, and the value is merely required not
    // to be 0.
    const std::string messages[] = {"1 0 ", "1 3 ", "1 1 "};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(panel_->heard[i].rfind(messages[i], 0), 0u) << panel_->heard[i];
        EXPECT_NE(panel_->heard[i], messages[i] + "0") << "with the point";
    }

    // A sphere of radius 0 still tells its parent, with no point.
    sph_sphere_control_class* flat = make(false, {80, 10, 80, 110});
    panel_->heard.clear();
    const gm_2d_point_type anywhere{80, 50};
    flat->mouse_down_f(&anywhere, 0, 4);
    flat->mouse_move_f(&anywhere, 0, 5);
    flat->mouse_up_f(&anywhere, 0, 6);
    EXPECT_EQ(panel_->heard, (std::vector<std::string>{"1 0 0", "1 3 0", "1 1 0"}));

    // A disabled sphere answers "not handled" and keeps its vector.
    sphere->enable_change(false);
    panel_->heard.clear();
    EXPECT_EQ(sphere->mouse_down_f(&centre, 0, 7), VE_MOUSE_NOT_HANDLED);
    sphere->vector_get(&vector);
    expect_near(vector, {1, 0, 0}, "a disabled sphere keeps its vector");
    EXPECT_TRUE(panel_->heard.empty());
}

TEST_F(SphereControl, OnlyAnActiveEnabledSphereShowsItsWiresAndOnlyTheActiveSphereItsVector) {
    sph_sphere_control_class* sphere = make();
    // Has length 1 and z = 0, so the drawn vector reaches the rim.
    const coord3 up_right{0.6f, 0.8f, 0.0f};
    sphere->vector_set(&up_right);
    const gm_color_type red{65535, 0, 0, 0};
    sphere->vector_color_set(&red);
    // Being the active sphere is set apart from being an active view; the wires and the vector
    // need different combinations of the two, so both are switched on here.
    sphere->set_as_active_sphere(true);
    sphere->activate(); // as its window's activation would
    ASSERT_TRUE(sphere->active_get_f());

    // Pixels: on the circle's left edge, on the vertical wire line half way up, and on the
    // vector a third of the way out (the vector ends at (80 + 18, 40 - 24)).
    const auto circle = [&] { return pixel(50, 40); };
    const auto wire = [&] { return pixel(80, 25); };
    const auto vector = [&] { return pixel(86, 32); };
    draw(sphere);
    // Background for comparison: inside the control, but left of the circle, whose edge is at 80 -
    // 30 = 50.
    const uint32_t blank = pixel(20, 15);
    EXPECT_EQ(circle(), 0x000000u);
    EXPECT_EQ(wire(), 0x000000u);
    EXPECT_EQ(vector(), 0xFF0000u);

    sphere->set_as_active_sphere(false);
    draw(sphere);
    EXPECT_EQ(vector(), blank) << "only the active sphere's vector is drawn";

    sphere->set_as_active_sphere(true);
    sphere->enable_set(false);
    draw(sphere);
    EXPECT_EQ(circle(), 0x808080u) << "a disabled sphere is grey";
    EXPECT_EQ(wire(), blank) << "without wire lines";
    EXPECT_EQ(vector(), blank) << "and without its vector";

    sphere->enable_set(true);
    // The sphere is still enabled and still the active sphere, so the grey comes from the view's
    // inactive state alone.
    sphere->active_set(false);
    draw(sphere);
    EXPECT_EQ(circle(), 0x808080u) << "an inactive sphere is grey";
    EXPECT_EQ(wire(), blank);
}

// In the figure editor's size the circle passes through the title's corner: the title is
// cleared behind, so a blank title as wide as "Upper" leaves no line of the circle there.
TEST_F(SphereControl, TheCircleNeverRunsThroughTheTitle) {
    sph_sphere_control_class* sphere = make(true, {4, 1, 65, 82});
    // Spaces leave no ink of their own, so any black pixel found in the title's box belongs to the
    // circle.
    sphere->title_set("      ");
    sphere->activate();
    draw(sphere);
    gm_2d_rect_type box{};
    vi_in_view_port(sphere, [&] {
        int16_t ascent = 0, descent = 0, leading = 0;
        // Widths and heights are measured inside the view's port with the title's own style, or
        // the box would not match the cleared area; the plain style is put back afterwards.
        gm_text_style_set(1); // bold, as the title is drawn
        gm_text_info_get(&ascent, &descent, &leading);
        const int16_t baseline = int16_t(65 - descent - 3);
        box = {int16_t(baseline - ascent), 3, baseline, int16_t(3 + gm_2d_str_measure_f("      "))};
        gm_text_style_set(GM_STYLE_PLAIN);
    });
    // Without this, a box with no width would pass the count below without looking at a single
    // pixel.
    ASSERT_GT(box.right - box.left, 15);
    int lines = 0;
    for (int v = box.top; v < box.bottom; ++v)
        for (int h = box.left; h < box.right; ++h) lines += pixel(h, v) == 0x000000u;
    EXPECT_EQ(lines, 0);
}

} // namespace
