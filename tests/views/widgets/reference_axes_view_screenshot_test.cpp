// The reference axes view drawn on the SDL2 backend (offscreen driver) and saved as PNGs: each
// axis in its colour where the transform puts it, its white dot over the line's end when it
// points toward the viewer and under it when it points away, the reference axis as a double
// pyramid drawn after an axis of the same depth, and the title in the top left corner.
#include <gtest/gtest.h>

#include "support/screen_shot.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "view_framework/views_fixture.h"
#include "widgets/reference_axes_view.h"
#include "widgets/widgets_install.h"

namespace {

struct rgb {
    int r, g, b;
};

bool red(rgb c) { return c.r > 170 && c.g < 110 && c.b < 110; }
bool green(rgb c) { return c.g > 170 && c.r < 110 && c.b < 110; }
bool blue(rgb c) { return c.b > 170 && c.r < 110 && c.g < 110; }
bool white(rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }
bool teal(rgb c) { return c.g > 90 && c.b > 90 && c.r < 90; }
bool magenta(rgb c) { return c.r > 120 && c.b > 120 && c.g < 90; }

class ReferenceAxesScreenshot : public ViewsTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ViewsTest::SetUp();
        wg_widgets_install();
        w_ = window(VW_WINDOW_KIND_STAGE, -1, {60, 40, 360, 440});
        ASSERT_NE(w_, -1);
        axes_ = rav_reference_axes_view::reference_axes_view_create_f(obj(w_), 1, 10, 10, 130, 170);
        ASSERT_NE(axes_, nullptr);
        ASSERT_EQ(axes_->axes_length_get_f(), 54);
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }

    // The window drawn and saved; the pixels read back.
    void shoot(const char* name) {
        vw_view_window_touch(w_, nullptr);
        zv_updates_run(20);
        shot_ = screenshot_save(name);
        ASSERT_FALSE(shot_.empty());
        vw_view_window_screen_rect_get(w_, &content_);
    }
    rgb at(int h, int v) const {
        const uint32_t p = shot_[size_t(content_.top + v) * kWidth + size_t(content_.left + h)];
        return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    }
    // Whether a pixel within one of (h, v) passes the test (lines are smoothed at their edges).
    template <class Test>
    bool near(int h, int v, Test test) const {
        for (int dv = -1; dv <= 1; ++dv)
            for (int dh = -1; dh <= 1; ++dh)
                if (test(at(h + dh, v + dv))) return true;
        return false;
    }
    // The screen point of an axis direction turned by the transform, at `fraction` of the length.
    gm_2d_point_type screen_of(const matrix m, coord3 axis, float fraction) const {
        coord3 turned{};
        mx_push();
        mx_load(m);
        mx_xform(&turned, 1, &axis);
        mx_pop();
        const float length = float(axes_->axes_length_get_f()) * fraction;
        const gm_2d_point_type c = axes_->centre_get_f();
        return {int16_t(c.v - int32_t(turned.y * length)), int16_t(c.h + int32_t(turned.x * length))};
    }
    static void rotation(float degrees, int16_t axis, float then_degrees, matrix out) {
        mx_push();
        mx_identity();
        mx_rotate(degrees, axis);
        mx_rotate(then_degrees, 0);
        mx_get(out);
        mx_pop();
    }

    int32_t w_ = -1;
    rav_reference_axes_view* axes_ = nullptr;
    std::vector<uint32_t> shot_;
    gm_2d_rect_type content_{};
};

TEST_F(ReferenceAxesScreenshot, TheAxesInTheirColoursWhereTheTransformPutsThem) {
    struct turn {
        const char* shot;
        float degrees;
        int16_t axis;
        float then_degrees; // then about x
    };
    const coord3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool (*const colours[3])(rgb) = {red, green, blue};
    for (const turn& t :
         {turn{"reference_axes_identity.png", 0, 0, 0}, turn{"reference_axes_turned_y.png", 50, 1, 25},
          turn{"reference_axes_turned_back.png", -130, 1, -25}, turn{"reference_axes_tilted_x.png", 30, 0, 0},
          turn{"reference_axes_turned_z.png", 40, 2, 0}}) {
        matrix m;
        rotation(t.degrees, t.axis, t.then_degrees, m);
        axes_->transform_set(m);
        shoot(t.shot);
        for (int k = 0; k < 3; ++k) {
            coord3 turned{};
            mx_push();
            mx_load(m);
            mx_xform(&turned, 1, &axes[k]);
            mx_pop();
            // An axis seen end on is only its dot and letter at the centre.
            if (std::hypot(turned.x, turned.y) < 0.3f) continue;
            const gm_2d_point_type middle = screen_of(m, axes[k], 0.5f);
            EXPECT_TRUE(near(middle.h, middle.v, colours[k])) << t.shot << " axis " << k << " halfway";
            // Two pixels short of the tip, inside its dot: the line's colour when the axis points
            // away (the dot was drawn first), white when it points toward the viewer. (The letter
            // stands over the line's end of an upright axis: those are seen halfway only.)
            if (std::fabs(turned.x) < std::fabs(turned.y)) continue;
            const float short_of_tip = 1.0f - 2.0f / float(axes_->axes_length_get_f() * std::hypot(turned.x, turned.y));
            const gm_2d_point_type inside = screen_of(m, axes[k], short_of_tip);
            if (turned.z > 0.01f)
                EXPECT_TRUE(colours[k](at(inside.h, inside.v))) << t.shot << " axis " << k << " over its dot";
            else
                EXPECT_TRUE(white(at(inside.h, inside.v))) << t.shot << " axis " << k << " under its dot";
        }
    }
}

TEST_F(ReferenceAxesScreenshot, TheReferenceAxisAndTheTitle) {
    const gm_2d_point_type c = axes_->centre_get_f();
    const int16_t length = axes_->axes_length_get_f();
    gm_2d_rect_type b{};
    axes_->bounds_get(&b);
    const auto title_pixels = [&](bool (*test)(rgb)) {
        int n = 0;
        for (int v = b.top + 3; v < b.top + 16; ++v)
            for (int h = b.left + 3; h < b.left + 60; ++h) n += test(at(h, v));
        return n;
    };
    shoot("reference_axes_plain.png");
    // Unset, the reference axis draws nothing: no teal across where the pyramid would stand.
    EXPECT_EQ(title_pixels(magenta), 0);
    for (int h = c.h - length / 10 - 2; h <= c.h + length / 10 + 2; ++h)
        EXPECT_FALSE(teal(at(h, c.v - length / 2))) << h;

    axes_->reference_axis_set({0, 1, 0});
    axes_->reference_axis_colour_set({0, 40000, 40000, 0});
    axes_->title_colour_set({50000, 0, 50000, 0});
    axes_->title_set("Left shoulder");
    shoot("reference_axes_reference_y.png");
    EXPECT_GT(title_pixels(magenta), 10) << "the title in its colour at the top left";
    // Along y: a square across the axis at half its length, 0.2 of the length on a side, seen
    // edge on as a line; lines from the centre and from the tip meet its corners.
    const int half = length / 2, side = length / 10;
    EXPECT_TRUE(near(c.h - side, c.v - half, teal)) << "the square's left corner";
    EXPECT_TRUE(near(c.h + side, c.v - half, teal)) << "the square's right corner";
    EXPECT_TRUE(near(c.h + side / 2, c.v - half / 2, teal)) << "a line from the centre to a corner";
    EXPECT_TRUE(near(c.h + side / 2, c.v - half - half / 2, teal)) << "a line from the tip to a corner";
    // Y lies at the same depth: the reference axis goes after it, over its green line.
    EXPECT_TRUE(near(c.h, c.v - half, teal)) << "drawn over the Y axis";
    EXPECT_FALSE(near(c.h + side + 4, c.v - half, teal)) << "nothing beyond the square";
}

} // namespace
