#include "component_manager/component_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ComponentVersion, EqualByMajorMinorAndInfoOnly) {
    struct {
        cca_version_class a, b;
        bool equal;
    } const cases[] = {
        {{1, 2, 3, 4, "build"}, {1, 2, 9, 9, "build"}, true}, // third and fourth take no part
        {{1, 2, "one"}, {1, 2, "two"}, false},
        {{1, 2}, {1, 3}, false},
        {{1, 2}, {1, 2, k_null_version_info}, true},
        {{0, 0}, k_null_version, true},
        {{1, 0}, {0, 256}, true}, // major x 256 + minor
    };
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.a.version() << " " << c.b.version();
    EXPECT_EQ(cca_version_class(1, 1).version(), 257);
    EXPECT_STREQ(cca_version_class(3, 0, nullptr).info, "");
    const std::string long_info(300, 'x');
    EXPECT_EQ(std::string(cca_version_class(1, 0, long_info.c_str()).info), long_info.substr(0, 255));
}

TEST(ComponentVersion, InterfaceIdsAreTheirCodes) {
    EXPECT_EQ(INTF_ID_RENDERER.value(), 0x726e6472u);
    EXPECT_FALSE(INTF_ID_BASE == INTF_ID_COMPONENT);
    EXPECT_TRUE(INTF_ID_CONTAINER == cca_intf_type_type(fourcc("cont")));
}

} // namespace
