#include "view_framework/orientation_angles_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "host/gfx2d/gfx2d_fixture.h"
#include "quaternion/euler_angles.h"
#include "views_fixture.h"

namespace {

class OrientationAngles : public ViewsTest {
protected:
    void TearDown() override {
        hg_current_port_set(nullptr);
        ViewsTest::TearDown();
    }
};

constexpr const char* kTimelineFormat = "%6.1f, %6.1f, %6.1f";

std::string text_of(const uq_quaternion& q, int16_t order) {
    char text[256];
    ord_angles_text_get(&q, order, kTimelineFormat, text, 256);
    return text;
}

TEST_F(OrientationAngles, EachOrderCodeWritesTheAnglesItWasBuiltFrom) {
    // Building with an order and reading with the reversed one give the same three angles.
    struct {
        int16_t read, built;
    } orders[] = {{12, 210}, {210, 12}, {21, 120}, {120, 21}, {102, 201}, {201, 102}};
    const coord3 degrees{10.0f, -20.0f, 30.0f};
    for (auto o : orders) {
        uq_quaternion q{};
        uq_angles_to_quat(&q, &degrees, o.built);
        EXPECT_EQ(text_of(q, o.read), "  10.0,  -20.0,   30.0") << o.read;
    }
    // A quarter turn about y alone reads 90 in the y place in every order.
    const coord3 quarter_y{0.0f, 90.0f, 0.0f};
    uq_quaternion about_y{};
    uq_angles_to_quat(&about_y, &quarter_y, 12);
    for (auto o : orders) {
        float first = 1, second = 0, third = 1;
        ASSERT_EQ(std::sscanf(text_of(about_y, o.read).c_str(), "%f, %f, %f", &first, &second, &third), 3);
        EXPECT_EQ(std::fabs(first) + std::fabs(third), 0.0f) << o.read;
        EXPECT_EQ(second, 90.0f) << o.read;
    }
}

} // namespace
