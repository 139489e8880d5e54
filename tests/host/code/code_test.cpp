#include "host/code/code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string kLibrary = std::string(ZV_TEST_PLUGIN_DIR) + "/logging_plugin.so";

TEST(HostCode, ALibraryHandsOutOnlyWhatItDefinesItself) {
    std::string error;
    void* library = hc_library_open_f(kLibrary.c_str(), &error);
    ASSERT_TRUE(library) << error;
    EXPECT_TRUE(hc_library_symbol_get_f(library, "main"));
    EXPECT_TRUE(hc_library_symbol_get_f(library, "zv_plugin_interface_version"));
    EXPECT_FALSE(hc_library_symbol_get_f(library, "fopen")) << "the C library's, not its own";
    EXPECT_FALSE(hc_library_symbol_get_f(library, "no_such_symbol"));
    EXPECT_FALSE(hc_library_symbol_get_f(nullptr, "main"));
    EXPECT_TRUE(hc_library_close_f(library));
    EXPECT_TRUE(hc_library_close_f(nullptr));
}

TEST(HostCode, AFileThatIsNoLibraryFailsWithTheLoadersText) {
    std::string error;
    EXPECT_FALSE(hc_library_open_f("/tmp/zv-no-such-library.so", &error));
    EXPECT_NE(error.find("zv-no-such-library.so"), std::string::npos) << error;
}

TEST(HostCode, SystemFunctionsComeFromTheCAndMathsLibraries) {
    EXPECT_EQ(reinterpret_cast<size_t (*)(const char*)>(hc_system_function_get_f("strlen"))("four"), 4u);
    EXPECT_TRUE(hc_system_function_get_f("fopen"));
    EXPECT_FALSE(hc_system_function_get_f("hc_system_function_get_f")) << "the program is no system library";
}

} // namespace
