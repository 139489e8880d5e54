#include "host/code/code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/temporary_folder.h"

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
    EXPECT_FALSE(hc_library_open_f(test_temporary_path("zv-no-such-library.so").c_str(), &error));
    EXPECT_NE(error.find("zv-no-such-library.so"), std::string::npos) << error;
}

TEST(HostCode, SystemFunctionsComeFromTheCAndMathsLibraries) {
    EXPECT_EQ(reinterpret_cast<size_t (*)(const char*)>(hc_system_function_get_f("strlen"))("four"), 4u);
    EXPECT_TRUE(hc_system_function_get_f("fopen"));
    EXPECT_FALSE(hc_system_function_get_f("hc_system_function_get_f")) << "the program is no system library";
}

// Functions come from the first library that defines each, in the order asked; a missing
// library or function gives none of them and says which.
TEST(HostCode, FunctionsOfLibrariesLoadedOnDemandComeAllOrNone) {
    std::string error;
    const std::vector<void*> found =
        hc_library_functions_get_f({"libm.so.6", "libc.so.6"}, {"strlen", "cos", "fopen"}, &error);
    ASSERT_EQ(found.size(), 3u) << error;
    EXPECT_EQ(reinterpret_cast<size_t (*)(const char*)>(found[0])("four"), 4u);
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(found[1])(0.0), 1.0);
    EXPECT_EQ(found[2], hc_system_function_get_f("fopen"));

    const struct {
        std::vector<std::string> libraries;
        std::vector<const char*> functions;
        const char* said;
    } failures[] = {
        {{"libm.so.6", "libzv-no-such-library.so.1"}, {"cos"}, "libzv-no-such-library.so.1"},
        {{"libm.so.6"}, {"cos", "zv_no_such_function"}, "zv_no_such_function"},
        {{"libm.so.6"}, {"strlen"}, "strlen"}, // the C library's: libm only links against it
    };
    for (const auto& failure : failures) {
        error.clear();
        EXPECT_TRUE(hc_library_functions_get_f(failure.libraries, failure.functions, &error).empty()) << failure.said;
        EXPECT_NE(error.find(failure.said), std::string::npos) << error;
    }
}

// A table takes its functions by the names of its own list, or stays empty.
#define CODE_TEST_FUNCTIONS(F) F(cosf) F(strlen)
struct code_test_table {
    CODE_TEST_FUNCTIONS(HC_FUNCTION_MEMBER)
};

TEST(HostCode, ATableOfFunctionsFillsWhole) {
    code_test_table table;
    ASSERT_TRUE(hc_library_table_load_f(&table, {"libm.so.6", "libc.so.6"}, {CODE_TEST_FUNCTIONS(HC_FUNCTION_NAME)}));
    EXPECT_EQ(table.cosf(0.0f), 1.0f);
    EXPECT_EQ(table.strlen("four"), 4u);
    code_test_table untouched;
    EXPECT_FALSE(hc_library_table_load_f(&untouched, {"libm.so.6"}, {CODE_TEST_FUNCTIONS(HC_FUNCTION_NAME)}));
    EXPECT_FALSE(hc_library_table_load_f(&untouched, {"libm.so.6", "libc.so.6"}, {"cosf"})) << "a name short";
    EXPECT_EQ(untouched.cosf, nullptr);
    EXPECT_EQ(untouched.strlen, nullptr);
}

HC_PROBE_TYPE probe_of(std::vector<std::string> arguments) {
    HC_PROBE_TYPE probe;
    probe.arguments = std::move(arguments);
    return probe;
}
// A probe that runs the shell command.
HC_PROBE_TYPE shell(const std::string& command) { return probe_of({"/bin/sh", "-c", command}); }

TEST(HostCode, ProbesEndAsTheirProgramsDidWithWhatTheyWrote) {
    std::vector<HC_PROBE_TYPE> probes = {
        shell("echo hello; exit 3"),
        shell("echo before; kill -SEGV $$; echo after"),
        shell("echo one; sleep 30; echo never"),
        shell("for i in 1 2 3 4 5 6; do echo $i; sleep 0.1; done"), // never silent for long
        shell("sleep 30 & echo left"),                              // its background job keeps the output open
        probe_of({"/no/such/program"}),
    };
    hc_probes_run(&probes, 2, 1000, 400);
    const struct {
        hc_probe_end_type end;
        int32_t status;
        const char* output;
    } expected[] = {
        {HC_PROBE_EXITED, 3, "hello\n"},  {HC_PROBE_SIGNALLED, SIGSEGV, "before\n"},
        {HC_PROBE_TIMED_OUT, 0, "one\n"}, {HC_PROBE_EXITED, 0, "1\n2\n3\n4\n5\n6\n"},
        {HC_PROBE_EXITED, 0, "left\n"},   {HC_PROBE_NOT_STARTED, ENOENT, ""},
    };
    for (size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(probes[i].end, expected[i].end) << i;
        EXPECT_EQ(probes[i].status, expected[i].status) << i;
        EXPECT_EQ(probes[i].output, expected[i].output) << i;
        // What a hung probe had mapped is noted as it is stopped: the shell's C library.
        const bool libc = std::any_of(probes[i].mapped.begin(), probes[i].mapped.end(), [](const std::string& file) {
            return std::filesystem::path(file).filename().string().starts_with("libc.so");
        });
        EXPECT_EQ(libc, expected[i].end == HC_PROBE_TIMED_OUT) << i;
    }
}

// The loaded files name what a load mapped, as the loader found it; a probe that crashes as a
// library loads first tells every file mapped since the files it was given.
TEST(HostCode, ACrashingLoadTellsWhatItHadMapped) {
    const std::vector<std::string> before = hc_loaded_files_get_f();
    for (const std::string& file : before) EXPECT_NE(file.find('/'), std::string::npos) << file;
    void* library = hc_library_open_f(kLibrary.c_str(), nullptr);
    ASSERT_NE(library, nullptr);
    const std::vector<std::string> after = hc_loaded_files_get_f();
    EXPECT_EQ(std::count(before.begin(), before.end(), kLibrary), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), kLibrary), 1);
    EXPECT_TRUE(hc_library_close_f(library));

    const std::string crashing = std::string(ZV_TEST_PLUGIN_DIR) + "/libown_library_crashing.so";
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        hc_probe_crash_report_set(channel[1], "mapped ", hc_loaded_files_get_f());
        hc_library_open_f(crashing.c_str(), nullptr);
        _exit(0);
    }
    close(channel[1]);
    std::string told;
    char buffer[4096];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;) told.append(buffer, size_t(count));
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    EXPECT_EQ(told, "mapped " + crashing + "\n") << "the crashing library, and nothing the program had";
}

// A busy machine makes no hang: a probe kept from the processor by a busy thread on the one
// processor it may use, where it runs at a low priority, takes far longer than the limit between
// its lines by the clock and is waited for, while one that sleeps as long is stopped (above).
TEST(HostCode, AProbeKeptFromTheProcessorIsNotTakenForHung) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed)) ++cpu;
    std::atomic<bool> done{false};
    std::thread busy([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        while (!done.load(std::memory_order_relaxed)) {}
    });
    // Each line wants a few hundredths of a second of the processor; it gets a few hundredths
    // of the processor's time.
    std::vector<HC_PROBE_TYPE> probes = {
        probe_of({"/usr/bin/taskset", "-c", std::to_string(cpu), "/usr/bin/nice", "-n", "15", "/bin/sh", "-c",
                  "for line in 1 2 3; do i=0; while [ $i -lt 10000 ]; do i=$((i + 1)); done; echo $line; done"})};
    hc_probes_run(&probes, 1, 400, 400);
    done = true;
    busy.join();
    EXPECT_EQ(probes[0].end, HC_PROBE_EXITED);
    EXPECT_EQ(probes[0].status, 0);
    EXPECT_EQ(probes[0].output, "1\n2\n3\n");
}

TEST(HostCode, AProbeSilentFromTheStartIsKilledWithEverythingItStarted) {
    const std::filesystem::path job_pid =
        std::filesystem::temp_directory_path() / ("zv-probe-job-" + std::to_string(getpid()));
    std::filesystem::remove(job_pid);
    // The job it leaves behind says who it is and would run on long after the probe; no timing is
    // assumed, since a loaded machine may take its time to kill the probe.
    std::vector<HC_PROBE_TYPE> probes = {shell("sleep 300 & echo $! > '" + job_pid.string() + "'; sleep 300")};
    hc_probes_run(&probes, 1, 200, 200);
    EXPECT_EQ(probes[0].end, HC_PROBE_TIMED_OUT);
    pid_t job = 0;
    std::ifstream(job_pid) >> job;
    std::filesystem::remove(job_pid);
    if (job <= 0) return; // killed before it started the job: nothing could outlive it
    // A killed job may stand a moment as a zombie until it is reaped.
    const auto outlived = [job] {
        std::string state;
        std::ifstream stat("/proc/" + std::to_string(job) + "/stat");
        std::getline(stat, state);
        const size_t close = state.rfind(')');
        return close != std::string::npos && close + 2 < state.size() && state[close + 2] != 'Z';
    };
    for (int look = 0; look < 600 && outlived(); ++look) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(outlived()) << "the probe's group outlived it";
}

TEST(HostCode, AFileRewrittenOrReplacedGetsAnotherIdentity) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zv-identity-" + std::to_string(getpid()));
    std::ofstream(path) << "first";
    HC_FILE_IDENTITY_TYPE first, again, rewritten, replaced;
    ASSERT_TRUE(hc_file_identity_get_f(path.c_str(), &first));
    ASSERT_TRUE(hc_file_identity_get_f(path.c_str(), &again));
    EXPECT_EQ(first, again);
    EXPECT_EQ(first.size, 5);
    // Same size, later time.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    ASSERT_TRUE(hc_file_identity_get_f(path.c_str(), &rewritten));
    EXPECT_NE(rewritten, first);
    // Another file moved into its place, with the same time.
    const std::filesystem::path other = path.string() + ".new";
    std::ofstream(other) << "first";
    std::filesystem::last_write_time(other, std::filesystem::last_write_time(path));
    std::filesystem::rename(other, path);
    ASSERT_TRUE(hc_file_identity_get_f(path.c_str(), &replaced));
    EXPECT_NE(replaced.inode, rewritten.inode);
    std::filesystem::remove(path);
    EXPECT_FALSE(hc_file_identity_get_f(path.c_str(), &replaced));
}

} // namespace
