// The main of every test program. A program holds the tests of one layer; given
// --zv_module=<folder of tests/> it runs only the tests written in that folder, so that each
// folder stays a test of its own for ctest, and of those only the ones a --gtest_filter given
// beside it names.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <fnmatch.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// Whether gtest's filter `filter` ("positive:patterns[-negative:patterns]") names `test`.
bool filter_names(const std::string& filter, const std::string& test) {
    const size_t minus = filter.find('-');
    const auto any = [&test](const std::string& patterns) {
        std::istringstream in(patterns);
        for (std::string pattern; std::getline(in, pattern, ':');)
            if (fnmatch(pattern.c_str(), test.c_str(), 0) == 0) return true;
        return false;
    };
    const std::string positive = filter.substr(0, minus);
    return (positive.empty() || any(positive)) && (minus == std::string::npos || !any(filter.substr(minus + 1)));
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const char* module = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--zv_module=", 12) == 0) module = argv[i] + 12;
    // A death test's child run in a fresh process keeps the one test gtest's own filter names.
    if (module && GTEST_FLAG_GET(internal_run_death_test).empty()) {
        const std::string folder = std::string("/tests/") + module + "/";
        const std::string given = GTEST_FLAG_GET(filter);
        std::string filter;
        const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const testing::TestSuite& suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                const testing::TestInfo& info = *suite.GetTestInfo(t);
                // Written in the folder itself, not in a folder below it (tests/app holds the
                // menu sweep's folders, each a module of its own).
                const std::string file = info.file();
                const size_t at = file.find(folder);
                if (at == std::string::npos || file.find('/', at + folder.size()) != std::string::npos) continue;
                const std::string name = std::string(suite.name()) + "." + info.name();
                if (filter_names(given, name)) filter += (filter.empty() ? "" : ":") + name;
            }
        }
        GTEST_FLAG_SET(filter, filter.empty() ? "-*" : filter);
    }
    const int failed = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Check for leaks now, while the libraries' worker threads stand idle: the check at exit
    // runs while they are being torn down, and its tracer can crash on a thread half gone.
    __lsan_do_leak_check();
#endif
    return failed;
}
