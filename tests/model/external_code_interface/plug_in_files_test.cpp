/*
 * Drives the filter registry and the library loader with real shared libraries copied into a
 * private folder, and judges them by the log those plug-ins write. A test registers a file or a
 * folder, or loads a library directly, then compares the records, the error stack and the
 * selectors received. Reading the log also removes it, so a reading covers only what happened
 * since the one before, and a bare log() call drops the lines of registration. An error that a
 * test provokes must be reset before the test ends, because the base fixture fails on one left
 * behind.
 */
#include "external_code_interface/plug_in_files.h"

#include <dlfcn.h>

#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "external_code_interface/library.h"
#include "external_code_interface/plug_in_fixture.h"
#include "host/resources/resources.h"
#include "support/library_copies.h"

namespace {

// This code and the next must stay equal to TEST_FORMAT and TEST_CALL in logging_plugin.c, which
// is built against the public plug-in header alone and so repeats them.
constexpr int32_t PLUG_IN_FORMAT = fourcc("ZVTA");
constexpr int32_t PLUG_IN_TEST_CALL = fourcc("TCAL");
constexpr int32_t PLUG_IN_KIND = FLT_FILTER_KIND_ANIMATION_IMPORT;

using PlugInFiles = PlugInTest;

// Registration has to load the library to ask it for its filters, but it lets go again at once:
// LIBD ends the log. What stays is a record with a load count of 0 and no library, which names the
// file to load later.
TEST_F(PlugInFiles, RegisteringAPlugInIsOneFullHandshakeAndLeavesItsFilterUnloaded) {
    const FM_FILE_IDENTIFIER_TYPE file = identifier(install("logging_plugin", root_ / "Plug-Ins", "logging.so"));
    EXPECT_EQ(flt_filter_file_register_f(&file), ZV_ANSWER_DONE);
    EXPECT_EQ(log(), (std::vector<std::string>{"LIBS", "CBIN", "LIBR", "FREG", "LIBD"}));
    const FTL_FILTER_DATA_HNDL record = flt_filter_format_data_hndl_get_f(PLUG_IN_KIND, PLUG_IN_FORMAT);
    ASSERT_TRUE(record);
    const FTL_FILTER_DATA_TYPE fields = **record; // packed: fields are compared as values (+)
    // The unary plus makes a temporary value. EXPECT_EQ takes its arguments by reference, and a
    // field of a packed struct cannot be bound to one.
    EXPECT_EQ(+fields.external, 1);
    EXPECT_EQ(+fields.second_resource_id, 1);
    EXPECT_EQ(+fields.load_count, 0);
    EXPECT_EQ(+fields.library, 0u);
    EXPECT_EQ(+fields.icon, FLT_ICON_EXTERNAL);
    EXPECT_STREQ(fields.name, "Test Animation");
    EXPECT_TRUE(fm_file_identifiers_equal(&fields.file, &file));
    EXPECT_EQ(flt_filter_function_get_f(record), nullptr);
    // The format it registered is known by its extension.
    EXPECT_EQ(ffr_file_extension_format_get_f("zvta"), PLUG_IN_FORMAT);
}

// Loads are counted per record. Two loads make one handshake, the first unload takes the count
// from 2 to 1 and changes nothing the plug-in can see, and the second takes it to 0, which sends
// LIBD and clears the entry.
TEST_F(PlugInFiles, NestedLoadsShareOneLibraryUntilTheLastUnload) {
    const FM_FILE_IDENTIFIER_TYPE file = identifier(install("logging_plugin", root_, "logging.so"));
    flt_filter_file_register_f(&file);
    log();
    const FTL_FILTER_DATA_HNDL first = flt_filter_load_f(PLUG_IN_KIND, PLUG_IN_FORMAT);
    const FTL_FILTER_DATA_HNDL second = flt_filter_load_f(PLUG_IN_KIND, PLUG_IN_FORMAT);
    ASSERT_TRUE(first);
    EXPECT_EQ(second, first);
    EXPECT_EQ(log(), (std::vector<std::string>{"LIBS", "CBIN", "LIBR"}));
    const exc_entry_type entry = flt_filter_function_get_f(first);
    ASSERT_TRUE(entry);
    flt_filter_unload(PLUG_IN_KIND, PLUG_IN_FORMAT);
    EXPECT_EQ(flt_filter_function_get_f(first), entry) << "kept by the second load";
    EXPECT_TRUE(log().empty());
    flt_filter_unload(PLUG_IN_KIND, PLUG_IN_FORMAT);
    EXPECT_EQ(log(), (std::vector<std::string>{"LIBD"}));
    EXPECT_EQ(flt_filter_function_get_f(first), nullptr);
    // Copied into a local for the same reason as the plus signs above: the field is packed.
    const int32_t loads = (*first)->load_count;
    EXPECT_EQ(loads, 0);
    flt_filter_unload(PLUG_IN_KIND, PLUG_IN_FORMAT); // one too many: nothing
    EXPECT_TRUE(log().empty());

    // One call: load, handshake, the call, unload.
    EXPECT_EQ(flt_filter_load_and_call_f(PLUG_IN_KIND, PLUG_IN_FORMAT, 7, 0, 0, 0, 0, 0, 0, 0, 0),
              ZV_ANSWER_NOT_HANDLED);
    // Selector 7 is below 256, so the plug-in logs it as a number and not as four characters.
    EXPECT_EQ(log(), (std::vector<std::string>{"LIBS", "CBIN", "LIBR", "7", "LIBD"}));
}

TEST_F(PlugInFiles, APlugInFindsTheProgramsFunctionsByTheirExactNames) {
    const FM_FILE_IDENTIFIER_TYPE file = identifier(install("logging_plugin", root_, "logging.so"));
    flt_filter_file_register_f(&file);
    log();
    EXPECT_EQ(flt_filter_load_and_call_f(PLUG_IN_KIND, PLUG_IN_FORMAT, PLUG_IN_TEST_CALL, 0, 0, 0, 0, 0, 0, 0, 0),
              ZV_ANSWER_NOT_HANDLED);
    const std::vector<std::string> lines = log();
    // Eight lines are expected in all. Dropping LIBS, CBIN and LIBR in front and LIBD at the end
    // leaves the four that belong to the test call.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 1),
              (std::vector<std::string>{"TCAL", "qt_slerp found", "QT_SLERP default", "missing answered 0"}));
    // The single error comes from calling what the lookup gave for "zv_no_such_function" without a
    // default. The "QT_SLERP" lookup brings its own default, so it reports nothing.
    ASSERT_EQ(em_error_count_get_f(), 1);
    char message[EM_MESSAGE_LENGTH];
    em_error_message_get(message, sizeof message);
    EXPECT_STREQ(message,
                 "Error:Plug-in has called an unimplemented callback function. You need a newer version of Zelvatrope");
    em_error_reset();
}

TEST_F(PlugInFiles, FilesThatCannotBeLoadedAreListedAsFailedPlugInsAndNeverCalled) {
    // Failed plug-ins get running numbers as their formats. The leading letters of the file names
    // show which is which: a, b, c, f and g become 0 to 4, while the text file d and the hidden
    // file e take no number. The table lists the newest first, hence 4 down to 0.
    const std::filesystem::path folder = root_ / "Plug-Ins";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a broken.so") << "not a library";
    install("no_entry_plugin", folder, "b no entry.so");
    install("other_version_plugin", folder, "c next version.so");
    std::ofstream(folder / "d notes.txt") << "not a plug-in at all";
    std::ofstream(folder / ".e hidden.so") << "invisible";
    // The loader calls these a missing file; their headers tell what is wrong.
    const std::filesystem::path library = std::filesystem::path(ZV_TEST_PLUGIN_DIR) / "logging_plugin.so";
    library_copy_other_architecture(library, folder / "f other machine.so");
    // Half of the file still begins with an intact header, but parts which that header names now
    // lie beyond the end.
    library_copy_cut(library, folder / "g cut short.so", size_t(std::filesystem::file_size(library) / 2));
    const DIR_DIRECTORY_IDENTIFIER_TYPE directory = folder_of(folder);
    flt_directory_filter_files_register(&directory);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(log().empty()) << "the other version's entry was called";
    ASSERT_EQ(formats(FLT_FILTER_KIND_FAILED_PLUG_IN), (std::vector<int32_t>{4, 3, 2, 1, 0}));
    // The foreign copy is made for a machine other than the one running the test, so the expected
    // wording depends on the host.
    const std::string other = library_copy_other_machine() == EM_AARCH64 ? "ARM, 64-bit" : "x86-64";
    const struct {
        int32_t format;
        std::string starts;
        std::string holds;
    } cases[] = {
        {0, "a broken.so :", "a broken.so: not a shared library"},
        {1, "b no entry.so :Function not found: main", ""},
        {2, "c next version.so :", "version 2.0"},
        {3, "f other machine.so :", "f other machine.so: built for another architecture (" + other + ")"},
        {4, "g cut short.so :", "g cut short.so: cut short: the file ends before the parts its header names"},
    };
    for (const auto& c : cases) {
        const FTL_FILTER_DATA_HNDL record = flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_FAILED_PLUG_IN, c.format);
        ASSERT_TRUE(record);
        const std::string name = (*record)->name;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for a prefix.
        EXPECT_EQ(name.rfind(c.starts, 0), 0u) << name;
        EXPECT_NE(name.find(c.holds), std::string::npos) << name;
        const FTL_FILTER_DATA_TYPE fields = **record;
        EXPECT_EQ(+fields.external, 0);
        EXPECT_EQ(+fields.icon, FLT_ICON_FAILED_PLUG_IN);
        EXPECT_EQ(+fields.dialog_template_id, FLT_TEMPLATE_FAILED_PLUG_IN);
        EXPECT_EQ(flt_filter_function_get_f(record), nullptr);
        // Never called: a call answers as a null entry does.
        EXPECT_EQ(flt_filter_load_and_call_f(FLT_FILTER_KIND_FAILED_PLUG_IN, c.format, 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(PlugInFiles, HoldingTheOptionKeyStopsTheFolderScanBeforeTheNextFile) {
    const std::filesystem::path folder = root_ / "Plug-Ins";
    // The comma expression creates the folder before the stream opens a file in it.
    std::ofstream((std::filesystem::create_directories(folder), folder / "a broken.so")) << "not a library";
    std::ofstream(folder / "b broken.so") << "not a library";
    std::ofstream(folder / "c broken.so") << "not a library";
    // The hook below captures nothing, so its counter has to be static. It is set to zero here
    // because a static keeps its value when the test is repeated in one process.
    static int checks;
    checks = 0;
    UT_UTILITY_HOOKS hooks{};
    hooks.event_get = [](uint16_t, bool, UT_EVENT_TYPE* out) {
        *out = {};
        // Looks 1 and 2 report no key and let files a and b through. Look 3 reports the key, and
        // file c is never registered, which gives the count of 2.
        out->modifiers = ++checks >= 3 ? UT_OPTION_KEY : 0; // held from the third look on
        return false;
    };
    ut_utility_hooks.install(hooks);
    const DIR_DIRECTORY_IDENTIFIER_TYPE directory = folder_of(folder);
    flt_directory_filter_files_register(&directory);
    ut_utility_hooks.reset();
    EXPECT_EQ(flt_filter_count_get_f(FLT_FILTER_KIND_FAILED_PLUG_IN), 2) << "the files before the key stay listed";
}

TEST_F(PlugInFiles, APackageFolderLoadsItsLibraryByThePackageEntryWithItsResources) {
    // The folder itself is the plug-in here, and the library lies inside it. The suffix "+
    // package" in the log shows that main_long was called, where a bare library file is called
    // through main.
    const std::filesystem::path package = root_ / "Logging.plugin";
    install("logging_plugin", package, "logging.so");
    std::filesystem::create_directories(package / LIB_RESOURCES_FOLDER);
    std::ofstream(package / LIB_RESOURCES_FOLDER / "strings.json") << R"({"strings": {"29000": "From the package"}})";
    const FM_FILE_IDENTIFIER_TYPE item = identifier(package);
    LIB_LIBRARY_TYPE* library = lib_library_load_f(&item);
    ASSERT_TRUE(library);
    EXPECT_EQ(log(), (std::vector<std::string>{"LIBS + package", "CBIN + package", "LIBR + package"}));
    const int32_t module = lib_resource_module_get_f(library);
    ASSERT_NE(module, 0);
    char text[256] = "";
    EXPECT_TRUE(st_string_get_from_resource_module_f(text, 29000, module));
    EXPECT_STREQ(text, "From the package");
    EXPECT_EQ(lib_library_function_ptr_get_f(library, "main"), reinterpret_cast<void*>(library->main));
    EXPECT_FALSE(lib_library_function_ptr_get_f(library, "missing"));
    ASSERT_TRUE(em_error_occurred_f()); // a package names what it lacks
    em_error_reset();
    lib_library_unload(library);
    EXPECT_EQ(log(), (std::vector<std::string>{"LIBD + package"}));
    EXPECT_FALSE(st_string_get_f(text, 29000)) << "the resources went with the library";

    // A folder whose name begins with "(" is no package, and a bare library needs no resources.
    std::filesystem::rename(package, root_ / "(Logging.plugin)");
    const FM_FILE_IDENTIFIER_TYPE hidden = identifier(root_ / "(Logging.plugin)");
    // The refusal is silent. The log and error checks at the end of this test cover this attempt
    // too, and they find one handshake, that of the bare library, and no error.
    EXPECT_FALSE(lib_library_load_f(&hidden));
    const FM_FILE_IDENTIFIER_TYPE bare = identifier(root_ / "(Logging.plugin)" / "logging.so");
    LIB_LIBRARY_TYPE* plain = lib_library_load_f(&bare);
    ASSERT_TRUE(plain);
    EXPECT_EQ(lib_resource_module_get_f(plain), 0);
    lib_library_unload(plain);
    EXPECT_EQ(log(), (std::vector<std::string>{"LIBS", "CBIN", "LIBR", "LIBD"}));
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PlugInFiles, AnEntryTheLibraryOnlyInheritsIsNotItsOwn) {
    // The test program has a "main" of its own; a library without one must not be given it.
    const FM_FILE_IDENTIFIER_TYPE file = identifier(install("no_entry_plugin", root_, "no entry.so"));
    EXPECT_FALSE(lib_library_load_f(&file));
    char message[EM_MESSAGE_LENGTH];
    em_error_message_get(message, sizeof message);
    EXPECT_STREQ(message, "Function not found: main");
    em_error_reset();
    // Shows that the check above means something: a search through the whole process does find a
    // main, so the loader must have told the library's own symbols from the others.
    EXPECT_TRUE(dlsym(RTLD_DEFAULT, "main")) << "the program's main is there to be found";
    EXPECT_TRUE(lib_system_function_ptr_get_f("strlen"));
    EXPECT_FALSE(lib_system_function_ptr_get_f("flt_filter_count_get_f")) << "the program is no system library";
}

TEST_F(PlugInFiles, AComponentLibraryInThePlugInFolderIsLeftToTheComponentManager) {
    const FM_FILE_IDENTIFIER_TYPE file = identifier(install("components_second", root_, "components.so"));
    // The answer is 0 with neither an error nor a failed record, so this file is passed over,
    // unlike the library without an entry in the folder test, which is listed as failed.
    EXPECT_EQ(flt_filter_file_register_f(&file), 0);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(flt_filter_count_get_f(FLT_FILTER_KIND_FAILED_PLUG_IN), 0);
}

} // namespace
