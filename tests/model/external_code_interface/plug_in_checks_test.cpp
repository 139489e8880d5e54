#include "external_code_interface/plug_in_checks.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sys/stat.h>

#include "component_manager/component_manager.h"
#include "external_code_interface/library.h"
#include "external_code_interface/plug_in_fixture.h"
#include "external_code_interface/plug_in_files.h"

namespace {

// A stand-in for the program's probe: it notes each library it is asked about and answers by
// the library's name as a probe of a library of that kind would.
constexpr const char* kProbe = R"(#!/bin/sh
echo "$2" >> "$(dirname "$0")/probed.txt"
case "$2" in
  *early*) exit 1 ;;
esac
echo "stage started"
case "$2" in
  *crash*) echo "stage loading"; kill -SEGV $$ ;;
  *hang*) echo "stage loading"; echo "stage LIBS"; sleep 60 ;;
  *refused*) echo "stage loading"; echo "failed Function not found: main" ;;
  *exits*) echo "stage FREG"; exit 3 ;;
  *component*) [ "$3" = --components-only ] && echo "passed component" ;;
  *own*) library="$(dirname "$0")/shared/libraries/libown.so"; echo "stage loading"; echo "maps $library"
         grep -q crash "$library" && kill -SEGV $$; echo "passed" ;;
  *) echo "passed" ;;
esac
)";

class PlugInChecks : public PlugInTest {
protected:
    void SetUp() override {
        PlugInTest::SetUp();
        plug_ins_ = root_ / "Plug-Ins";
        renderers_ = root_ / "Renderers";
        probe_ = root_ / "probe.sh";
        std::ofstream(probe_) << kProbe;
        chmod(probe_.c_str(), 0755);
        for (const char* name : {"a fine.so", "b crash.so", "d refused.so", "e exits.so", "f early.so", "notes.txt",
                                 "(Off).plugin/x.so", "Good.plugin/lib.so"})
            write(plug_ins_ / name, "code");
        write(renderers_ / "r component.so", "code");
        folders_ = {{folder_of(plug_ins_), false}, {folder_of(renderers_), true}};
        std::filesystem::remove(checks_file());
    }
    void TearDown() override {
        pck_plug_ins_forget();
        PlugInTest::TearDown();
    }
    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // The libraries each probe run was asked about since the last call.
    std::vector<std::string> probed() {
        std::vector<std::string> names;
        std::ifstream in(root_ / "probed.txt");
        for (std::string line; std::getline(in, line);) names.push_back(std::filesystem::path(line).filename());
        std::filesystem::remove(root_ / "probed.txt");
        std::sort(names.begin(), names.end());
        return names;
    }
    // Each listed library's name -> verdict and reason.
    static std::map<std::string, std::pair<int32_t, std::string>> verdicts() {
        std::map<std::string, std::pair<int32_t, std::string>> out;
        for (const PCK_PLUG_IN_TYPE& p : pck_plug_ins_get_f()) out[p.item.name] = {p.verdict, p.reason};
        return out;
    }
    void check(bool off = false) { pck_plug_ins_check(folders_, probe_.c_str(), off); }
    // A plug-in bringing a library of its own (the stand-in lists it as loaded, and crashes when
    // it says "crash"), which lies below a folder anyone may write to, as /tmp is: no system
    // library even for root. The library's path.
    std::filesystem::path own_library_install() {
        const std::filesystem::path library = root_ / "shared" / "libraries" / "libown.so";
        write(library, "code");
        chmod((root_ / "shared").c_str(), 01777);
        write(plug_ins_ / "u own library.so", "code");
        return library;
    }
    static const PCK_PLUG_IN_TYPE* listed(const std::string& name) {
        for (const PCK_PLUG_IN_TYPE& p : pck_plug_ins_get_f())
            if (name == p.item.name) return &p;
        return nullptr;
    }
    static std::filesystem::path checks_file() {
        return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Zelvatrope" / PCK_CHECKS_FILE_NAME;
    }

    std::filesystem::path probe_;
    std::filesystem::path plug_ins_;
    std::filesystem::path renderers_;
    std::vector<PCK_FOLDER_TYPE> folders_;
};

TEST_F(PlugInChecks, EachNewLibraryIsJudgedByItsProbeAndTheVerdictsAreKept) {
    write(plug_ins_ / "c hang.so", "code");
    check();
    const std::string not_checked =
        "could not be checked: the check ended before it reached the library. It is "
        "checked again at the next start";
    const std::map<std::string, std::pair<int32_t, std::string>> expected = {
        {"Good.plugin", {PCK_PASSED, ""}},
        {"a fine.so", {PCK_PASSED, ""}},
        {"b crash.so", {PCK_FAILED, "crashed (Segmentation fault) while loading its library"}},
        {"c hang.so", {PCK_FAILED, "did not answer for 5 seconds in its \xd4LIBS\xd5 call, and was stopped"}},
        {"d refused.so", {PCK_FAILED, "Function not found: main"}},
        {"e exits.so",
         {PCK_FAILED,
          "ended the program (exit status 3) in its \xd4"
          "FREG\xd5 call"}},
        {"f early.so", {PCK_NOT_CHECKED, not_checked}},
        {"r component.so", {PCK_PASSED, ""}},
    };
    EXPECT_EQ(verdicts(), expected);
    EXPECT_EQ(probed().size(), expected.size()) << "every library once, nothing else";
    const PCK_PLUG_IN_TYPE& package = pck_plug_ins_get_f().front();
    EXPECT_EQ(package.code, (plug_ins_ / "Good.plugin" / "lib.so").string()) << "listed first, its library inside";
    EXPECT_TRUE(pck_plug_ins_get_f().back().component);

    // The next start probes only what no probe could tell about.
    check();
    EXPECT_EQ(verdicts(), expected);
    EXPECT_EQ(probed(), std::vector<std::string>{"f early.so"});

    // A library rewritten, one added, one gone: only the changed and the new are probed, and
    // the gone one's verdict is dropped from the file.
    std::filesystem::last_write_time(
        plug_ins_ / "a fine.so", std::filesystem::last_write_time(plug_ins_ / "a fine.so") + std::chrono::seconds(5));
    write(plug_ins_ / "g new.so", "code");
    std::filesystem::remove(plug_ins_ / "b crash.so");
    check();
    EXPECT_EQ(probed(), (std::vector<std::string>{"a fine.so", "f early.so", "g new.so"}));
    std::ifstream kept(checks_file());
    const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("b crash.so"), std::string::npos);
    EXPECT_NE(text.find("hang.so"), std::string::npos);
    EXPECT_NE(text.find("in its \xe2\x80\x98LIBS\xe2\x80\x99 call"), std::string::npos) << "UTF-8 in the file";
}

TEST_F(PlugInChecks, OnlyLibrariesThatPassedAndStayUnchangedMayBeLoaded) {
    check();
    std::string reason;
    EXPECT_TRUE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / "a fine.so").c_str(), false, &reason));
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / "b crash.so").c_str(), false, &reason));
    EXPECT_EQ(reason, "crashed (Segmentation fault) while loading its library");
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / "f early.so").c_str(), false, &reason));
    EXPECT_TRUE(pck_plug_in_load_allowed_f(nullptr, (root_ / "elsewhere.so").c_str(), false, &reason))
        << "not there: the loader says so";
    // Rewritten after its check, and replaced by another file under its name.
    write(plug_ins_ / "Good.plugin" / "lib.so", "other code");
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / "Good.plugin" / "lib.so").c_str(), false, &reason));
    EXPECT_EQ(reason, "changed since Zelvatrope started: it is checked at the next start");
    write(root_ / "replacement.so", "code");
    std::filesystem::rename(root_ / "replacement.so", plug_ins_ / "a fine.so");
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / "a fine.so").c_str(), false, &reason));

    // The loader lists a refused library as failed with the check's reason, and runs nothing.
    install("logging_plugin", plug_ins_, "b crash.so");
    check();
    const FM_FILE_IDENTIFIER_TYPE listed = identifier(plug_ins_ / "b crash.so");
    EXPECT_EQ(flt_filter_file_register_f(&listed), 0);
    EXPECT_TRUE(log().empty()) << "the library was never called";
    const FTL_FILTER_DATA_HNDL failed = flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_FAILED_PLUG_IN, 0);
    ASSERT_TRUE(failed);
    EXPECT_STREQ((*failed)->name, "b crash.so :crashed (Segmentation fault) while loading its library");
}

// A library others may change, or that lies in a folder they may write to (a sticky one too),
// is refused: listed with the reason, never probed nor loaded, judged again at every start.
TEST_F(PlugInChecks, ALibraryOthersMayChangeIsRefusedUnprobed) {
    write(plug_ins_ / "h anyone.so", "code");
    chmod((plug_ins_ / "h anyone.so").c_str(), 0666);
    write(plug_ins_ / "Shared.plugin" / "lib.so", "code");
    chmod((plug_ins_ / "Shared.plugin").c_str(), 01777);
    check();
    const std::string anyone = (plug_ins_ / "h anyone.so").string(), shared = (plug_ins_ / "Shared.plugin").string();
    const std::map<std::string, std::pair<int32_t, std::string>> refused = {
        {"h anyone.so",
         {PCK_REFUSED, "not loaded, as other users may change " + anyone + ": it could hold their code"}},
        {"Shared.plugin",
         {PCK_REFUSED, "not loaded, as other users may change " + shared + ": it could hold their code"}},
    };
    for (const auto& [name, verdict] : refused) EXPECT_EQ(verdicts()[name], verdict) << name;
    EXPECT_EQ(verdicts()["a fine.so"].first, PCK_PASSED);
    const std::vector<std::string> asked = probed();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "h anyone.so"), 0) << "never run, not even in a probe";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "lib.so"), 0);
    std::string reason;
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, anyone.c_str(), false, &reason));
    EXPECT_EQ(reason, refused.at("h anyone.so").second);
    const std::vector<PCK_ROW_TYPE> rows = pck_plug_in_rows_get_f();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [](const PCK_ROW_TYPE& r) { return r.name == "h anyone.so"; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->state, PCK_ROW_NOT_LOADED);
    EXPECT_EQ(row->detail, refused.at("h anyone.so").second);
    std::ifstream kept(checks_file());
    const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("anyone"), std::string::npos) << "judged at every start, not kept";

    // Made safe, it is checked as any new library; the whole folder open to all refuses them all.
    chmod(anyone.c_str(), 0644);
    check();
    EXPECT_EQ(verdicts()["h anyone.so"].first, PCK_PASSED);
    chmod(plug_ins_.c_str(), 0777);
    check(true);
    for (const PCK_PLUG_IN_TYPE& p : pck_plug_ins_get_f())
        EXPECT_EQ(p.verdict, p.components_only ? PCK_OFF : PCK_REFUSED) << p.item.name;
    chmod(plug_ins_.c_str(), 0755);
}

// A library that passed at start and is opened to others during the run, the file itself or a
// folder above it (its identity unchanged), is refused at its next load with the reason: it is
// never called again, and the list says why.
TEST_F(PlugInChecks, ALibraryOpenedToOthersAfterTheStartIsRefusedAtItsNextLoad) {
    const std::string fine = install("logging_plugin", plug_ins_, "a fine.so").string();
    const std::string good = (plug_ins_ / "Good.plugin" / "lib.so").string();
    check();
    const FM_FILE_IDENTIFIER_TYPE listed = identifier(fine);
    flt_filter_file_register_f(&listed);
    ASSERT_FALSE(log().empty()) << "loaded and called while its place is safe";
    em_error_reset();
    const std::string others_may = "not loaded, as other users may change ";
    const std::string theirs = ": it could hold their code";
    chmod(fine.c_str(), 0666);
    chmod((plug_ins_ / "Good.plugin").c_str(), 0777);
    const std::pair<std::string, std::string> cases[] = {{fine, fine}, {good, (plug_ins_ / "Good.plugin").string()}};
    for (const auto& [code, at_fault] : cases) {
        std::string reason;
        EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, code.c_str(), false, &reason)) << code;
        EXPECT_EQ(reason, others_may + at_fault + theirs);
    }
    EXPECT_EQ(flt_filter_file_register_f(&listed), 0);
    EXPECT_TRUE(log().empty()) << "never called again";
    const std::vector<PCK_ROW_TYPE> rows = pck_plug_in_rows_get_f();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [](const PCK_ROW_TYPE& r) { return r.name == "a fine.so"; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->state, PCK_ROW_NOT_LOADED);
    EXPECT_EQ(row->detail, others_may + fine + theirs);
    chmod((plug_ins_ / "Good.plugin").c_str(), 0755);
}

// A library no check listed (a file a plug-in names from elsewhere) is loaded only from a place
// no other user may change, as the plug-in folders' libraries are.
TEST_F(PlugInChecks, ALibraryFromOutsideThePlugInFoldersIsRefusedWhereOthersMayChangeIt) {
    const std::filesystem::path elsewhere = root_ / "Elsewhere";
    const FM_FILE_IDENTIFIER_TYPE outside = identifier(install("logging_plugin", elsewhere, "outside.so"));
    check();
    flt_filter_file_register_f(&outside);
    ASSERT_FALSE(log().empty()) << "loaded and called while its place is safe";
    em_error_reset();
    chmod(elsewhere.c_str(), 0777);
    const std::string why =
        "not loaded, as other users may change " + elsewhere.string() + ": it could hold their code";
    std::string reason;
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (elsewhere / "outside.so").c_str(), false, &reason));
    EXPECT_EQ(reason, why);
    EXPECT_EQ(lib_library_load_f(&outside), nullptr);
    char message[EM_MESSAGE_LENGTH] = "";
    em_error_message_get(message, sizeof message);
    EXPECT_EQ(message, why);
    em_error_reset();
    EXPECT_EQ(flt_filter_file_register_f(&outside), 0);
    EXPECT_TRUE(log().empty()) << "never called";
    const std::vector<PCK_ROW_TYPE> rows = pck_plug_in_rows_get_f();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [](const PCK_ROW_TYPE& r) { return r.name == "outside.so"; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->state, PCK_ROW_FAILED);
    EXPECT_EQ(row->detail, why);
    std::ifstream program_log(em_log_path_get_f());
    std::string line, refused;
    while (std::getline(program_log, line))
        if (line.rfind("Plug-in refused: ", 0) == 0) refused = line;
    EXPECT_EQ(refused, "Plug-in refused: " + (elsewhere / "outside.so").string() + ": " + why);
    chmod(elsewhere.c_str(), 0755);
}

// A library a plug-in names from outside the plug-in folders is probed as theirs are at start,
// the first time either loader asks for it in each state: one whose probe crashed is refused with
// the reason and never called; one that passed loads, and is not probed again until it changes.
TEST_F(PlugInChecks, ALibraryFromOutsideThePlugInFoldersIsProbedBeforeItLoads) {
    const std::filesystem::path elsewhere = root_ / "Elsewhere";
    const std::filesystem::path crashing = install("logging_plugin", elsewhere, "outside crash.so");
    const std::filesystem::path fine = install("logging_plugin", elsewhere, "outside.so");
    check();
    probed();
    const std::string crashed = "crashed (Segmentation fault) while loading its library";
    const FM_FILE_IDENTIFIER_TYPE crashing_item = identifier(crashing);
    EXPECT_EQ(lib_library_load_f(&crashing_item), nullptr);
    char message[EM_MESSAGE_LENGTH] = "";
    em_error_message_get(message, sizeof message);
    EXPECT_EQ(message, crashed);
    em_error_reset();
    EXPECT_EQ(cca_library_load_f(cca_container_id_type(crashing_item)), nullptr);
    EXPECT_TRUE(log().empty()) << "never called";
    std::string reason;
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, crashing.c_str(), false, &reason));
    EXPECT_EQ(reason, crashed);
    EXPECT_EQ(probed(), (std::vector<std::string>{"outside crash.so", "outside crash.so"}))
        << "once as a plug-in, once as a component library";

    const FM_FILE_IDENTIFIER_TYPE fine_item = identifier(fine);
    for (int time = 0; time < 2; ++time) {
        LIB_LIBRARY_TYPE* library = lib_library_load_f(&fine_item);
        ASSERT_NE(library, nullptr) << time;
        lib_library_unload(library);
    }
    EXPECT_FALSE(log().empty()) << "loaded and called once it passed";
    EXPECT_EQ(probed(), std::vector<std::string>{"outside.so"});
    std::filesystem::last_write_time(fine, std::filesystem::last_write_time(fine) + std::chrono::seconds(5));
    EXPECT_TRUE(pck_plug_in_load_allowed_f(nullptr, fine.c_str(), false, &reason));
    EXPECT_EQ(probed(), std::vector<std::string>{"outside.so"}) << "changed: probed again";

    std::ifstream program_log(em_log_path_get_f());
    std::string line, failed;
    while (std::getline(program_log, line))
        if (line.rfind("Plug-in failed: ", 0) == 0) failed = line;
    EXPECT_EQ(failed, "Plug-in failed: " + crashing.string() + ": " + crashed);
}

// A plug-in's verdict holds for its library and the libraries of its own it loads, as they were:
// one of them changed, or a verdict that does not list them (an older file's), and it is probed
// again; one changed after the check, and it is not loaded. A crash names those libraries.
TEST_F(PlugInChecks, APlugInIsProbedAgainWhenALibraryOfItsOwnChanges) {
    const std::filesystem::path library = own_library_install();
    const std::string own = "u own library.so";
    check();
    ASSERT_TRUE(listed(own));
    EXPECT_EQ(listed(own)->verdict, PCK_PASSED);
    ASSERT_EQ(listed(own)->libraries.size(), 1u);
    EXPECT_EQ(listed(own)->libraries.front().path, library.string());
    const std::vector<std::string> first = probed();
    EXPECT_EQ(std::count(first.begin(), first.end(), own), 1);
    check();
    EXPECT_EQ(probed(), std::vector<std::string>{"f early.so"}) << "nothing of it changed";

    // A line without the list, as an older file has: probed again.
    std::ifstream in(checks_file());
    std::string text;
    for (std::string line; std::getline(in, line);)
        text += (line.find(own) == std::string::npos ? line : line.substr(0, line.find(own) + own.size())) + "\n";
    in.close();
    std::ofstream(checks_file()) << text;
    check();
    EXPECT_EQ(probed(), (std::vector<std::string>{"f early.so", own}));

    // Its library replaced by one that crashes as it loads, the plug-in's own file untouched.
    write(library, "crash code");
    check();
    EXPECT_EQ(probed(), (std::vector<std::string>{"f early.so", own}));
    const std::string crashed =
        "crashed (Segmentation fault) while loading its library (its own libraries: " + library.string() + ")";
    EXPECT_EQ(verdicts()[own], std::make_pair(int32_t(PCK_FAILED), crashed));
    std::string reason;
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / own).c_str(), false, &reason));
    EXPECT_EQ(reason, crashed);

    // Good again, then changed during the run: not loaded.
    write(library, "code");
    check();
    EXPECT_EQ(verdicts()[own].first, PCK_PASSED);
    EXPECT_TRUE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / own).c_str(), false, &reason));
    write(library, "other code");
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / own).c_str(), false, &reason));
    EXPECT_EQ(reason, "changed since Zelvatrope started: it is checked at the next start");
}

// A plug-in whose library of its own lies where other users may change it is refused with the
// reason, whether its probe has just listed the library or its kept verdict does, and is not
// loaded when that happens during the run.
TEST_F(PlugInChecks, APlugInWhoseOwnLibraryOthersMayChangeIsRefused) {
    const std::filesystem::path library = own_library_install();
    const std::filesystem::path folder = library.parent_path();
    const std::string own = "u own library.so";
    const struct {
        const char* what;
        std::function<bool()> open; // false when it cannot be done here
        std::string reason;
    } cases[] = {
        {"a folder anyone may write to", [&] { return chmod(folder.c_str(), 0777) == 0; },
         "not loaded, as other users may change " + folder.string() + ": it could hold their code"},
        {"another user's library", [&] { return chown(library.c_str(), 65534, gid_t(-1)) == 0; },
         "not loaded, as " + library.string() + " belongs to another user: it could hold their code"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(checks_file());
        check();
        ASSERT_EQ(verdicts()[own].first, PCK_PASSED) << c.what;
        if (!c.open()) {
            std::cout << "skipped: " << c.what << " (only the superuser can give a file to another user)\n";
            continue;
        }
        std::string reason;
        EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / own).c_str(), false, &reason)) << c.what;
        EXPECT_EQ(reason, c.reason);
        probed();
        check();
        EXPECT_EQ(probed(), std::vector<std::string>{"f early.so"}) << c.what << ": its kept verdict lists it";
        EXPECT_EQ(verdicts()[own], std::make_pair(int32_t(PCK_REFUSED), c.reason)) << c.what;
        std::filesystem::remove(checks_file());
        check();
        const std::vector<std::string> asked = probed();
        EXPECT_EQ(std::count(asked.begin(), asked.end(), own), 1) << c.what;
        EXPECT_EQ(verdicts()[own], std::make_pair(int32_t(PCK_REFUSED), c.reason)) << c.what << ": its probe lists it";
        const std::vector<PCK_ROW_TYPE> rows = pck_plug_in_rows_get_f();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const PCK_ROW_TYPE& r) { return r.name == own; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->state, PCK_ROW_NOT_LOADED);
        EXPECT_EQ(row->detail, c.reason) << "the plug-ins list says why";
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(chown(library.c_str(), geteuid(), gid_t(-1)), 0);
    }
}

TEST_F(PlugInChecks, WithPlugInsOffTheLibrariesAreListedAndNoneIsProbedOrLoaded) {
    check(true);
    EXPECT_TRUE(probed().empty());
    ASSERT_EQ(verdicts().size(), 7u);
    for (const auto& [name, verdict] : verdicts()) {
        EXPECT_EQ(verdict.first, PCK_OFF) << name;
        EXPECT_EQ(verdict.second, "Zelvatrope was started without plug-ins (Shift held down, or --no-plug-ins)");
    }
    std::string reason;
    EXPECT_FALSE(pck_plug_in_load_allowed_f(nullptr, (plug_ins_ / "a fine.so").c_str(), false, &reason));
    EXPECT_FALSE(std::filesystem::exists(checks_file())) << "no verdicts to keep";
}

} // namespace
