/*
 * Checks the format registry: which code, name, extensions and icon belong to a format, and how
 * the format of a file on disk is decided. The registry belongs to the process and not to a test,
 * so what one test adds is still there for the next. Counts are therefore compared with a value
 * read just before the change, not with fixed numbers. Files and folders are made in the base
 * fixture's folder and reached through identifiers.
 */
#include "file/file_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "file/file_test_folder.h"

namespace {

// Registers the formats before each test, so that a test also works when it is run alone.
class FileFormats : public FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        fm_file_kind_formats_register(); // registering again adds nothing
    }
};

TEST_F(FileFormats, KindsHaveFixedFormatCodesAndNames) {
    EXPECT_EQ(fm_file_kind_format_get_f(0), fourcc("APPL"));
    EXPECT_EQ(fm_file_kind_format_get_f(19), fourcc("ZVHS"));
    // Numbers outside the known kinds, above or below, answer 0.
    EXPECT_EQ(fm_file_kind_format_get_f(21), 0);
    EXPECT_EQ(fm_file_kind_format_get_f(-1), 0);
    char name[256];
    ASSERT_NE(fm_file_kind_name_get_f(1, name), nullptr);
    EXPECT_STREQ(name, "Dance");
    ASSERT_TRUE(ffr_file_format_name_get_f(fourcc("DAN2"), name, sizeof name));
    EXPECT_STREQ(name, "Dance");
    // The length includes the terminator, so 4 leaves room for three characters. A shortened name
    // still counts as success.
    ASSERT_TRUE(ffr_file_format_name_get_f(fourcc("fdrp"), name, 4));
    EXPECT_STREQ(name, "Fol");
    // The junk makes sure that what the failed lookup leaves behind is not a remnant of the name
    // before.
    std::memset(name, 0xde, sizeof name);
    EXPECT_FALSE(ffr_file_format_name_get_f(fourcc("none"), name, sizeof name));
    EXPECT_STREQ(name, "");
}

TEST_F(FileFormats, ExtensionsAnswerTheFirstFormatRegistered) {
    // A leading dot and upper or lower case make no difference, and an extension nobody registered
    // answers 0.
    struct Case {
        const char* extension;
        int32_t format;
    } cases[] = {{".ZVA", fourcc("DAN2")}, {"zva", fourcc("DAN2")}, {"Zva", fourcc("DAN2")}, {"yqa", fourcc("DAN2")},
                 {"zvp", fourcc("STN2")},  {"zvs", fourcc("ZVHS")}, {"exe", fourcc("APPL")}, {"app", fourcc("APPL")},
                 {"DLL", fourcc("shlb")},  {"mov", fourcc("MooV")}, {"nobodys", 0},          {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(ffr_file_extension_format_get_f(c.extension), c.format) << c.extension;
    EXPECT_TRUE(ffr_file_extension_and_format_equal_f("zva", fourcc("DAN2")));
    // "zva" belongs to both DAN2 and DANC. The lookup above can answer only the first registered,
    // but this comparison accepts either.
    EXPECT_TRUE(ffr_file_extension_and_format_equal_f("ZVA", fourcc("DANC")));
    EXPECT_FALSE(ffr_file_extension_and_format_equal_f("zva", fourcc("ZVHS")));
}

// Scripts are written with ".scp" (the Export dialog and batch conversion name them so); a file
// named ".script" is a script all the same.
TEST_F(FileFormats, ScriptsAreNamedScpAndAScriptNamedScriptStillOpens) {
    char extension[FM_EXTENSION_LENGTH] = "";
    ASSERT_TRUE(ffr_file_format_extension_default_get_f(fourcc(".scp"), extension));
    EXPECT_STREQ(extension, "scp");
    for (const char* name : {"scp", "script", "SCP"})
        EXPECT_EQ(ffr_file_extension_format_get_f(name), fourcc(".scp")) << name;
    // The test writes no such file, so the kind has to come from the name.
    EXPECT_EQ(fm_file_kind_get_f("moves.scp", 0), 15);
}

TEST_F(FileFormats, SettingExtensionsOnlyAdds) {
    int32_t dance = fourcc("DAN2");
    int32_t count = ffr_file_format_extension_count_get_f(dance);
    // Setting an extension the format already has succeeds without adding it twice.
    EXPECT_TRUE(ffr_file_format_extension_set_f(dance, "zva"));
    EXPECT_EQ(ffr_file_format_extension_count_get_f(dance), count);

    int32_t other = fourcc("Xtst");
    int32_t formats = ffr_file_format_count_get_f();
    // Setting an extension on an unknown format registers that format, at the end of the list.
    // Indexes start at 0, so the old count is the index of the new entry.
    EXPECT_TRUE(ffr_file_format_extension_set_f(other, ".zva"));
    EXPECT_EQ(ffr_file_format_count_get_f(), formats + 1);
    EXPECT_EQ(ffr_file_format_get_by_index_f(0, formats), other);
    EXPECT_EQ(ffr_file_format_get_by_index_f(0, formats + 1), 0);
    // The new format also claims "zva" now, but the earlier registration keeps precedence.
    EXPECT_EQ(ffr_file_extension_format_get_f("zva"), dance);
    EXPECT_TRUE(ffr_file_format_extension_set_f(other, "averyverylongone"));
    char extension[FM_EXTENSION_LENGTH];
    ASSERT_TRUE(ffr_file_format_extension_get_f(other, 1, extension));
    // The long extension is cut to nine characters and stored at index 1, behind "zva".
    EXPECT_STREQ(extension, "averyvery");
    EXPECT_FALSE(ffr_file_format_extension_get_f(other, 2, extension));
    EXPECT_STREQ(extension, "");
    // Tells two kinds of failure apart: an index past the end clears the buffer, as just seen,
    // while a negative index or an unknown format leaves it untouched.
    std::strcpy(extension, "keep");
    EXPECT_FALSE(ffr_file_format_extension_get_f(other, -1, extension));
    EXPECT_FALSE(ffr_file_format_extension_get_f(fourcc("none"), 0, extension));
    EXPECT_STREQ(extension, "keep");

    int32_t movie = fourcc("MooV");
    count = ffr_file_format_extension_count_get_f(movie);
    // "MOV" matches the stored "mov", so the count stays the same. "qt" is new: it is added,
    // becomes the default, and "mov" is then found at index 1 in its old spelling.
    EXPECT_TRUE(ffr_file_format_extension_default_set_f(movie, "MOV"));
    EXPECT_EQ(ffr_file_format_extension_count_get_f(movie), count);
    EXPECT_TRUE(ffr_file_format_extension_default_set_f(movie, "qt"));
    EXPECT_EQ(ffr_file_format_extension_count_get_f(movie), count + 1);
    ASSERT_TRUE(ffr_file_format_extension_default_get_f(movie, extension));
    EXPECT_STREQ(extension, "qt");
    ASSERT_TRUE(ffr_file_format_extension_get_f(movie, 1, extension));
    EXPECT_STREQ(extension, "mov");
}

TEST_F(FileFormats, IconsFallBackToTheUnknownFormatsOnlyWhenRegistered) {
    EXPECT_EQ(ffr_file_format_icon_small_get_f(fourcc("DAN2")), 301);
    EXPECT_EQ(ffr_file_format_icon_small_get_f(fourcc("DANC")), 301);
    EXPECT_EQ(ffr_file_format_icon_small_get_f(fourcc("PICT")), 359);
    EXPECT_EQ(ffr_file_format_icon_small_get_f(fourcc("shlb")), 351);
    // An unregistered code has no icon of its own and finds nothing to fall back on, so it answers
    // 0. A registered format without a large icon does the same until one is set.
    EXPECT_EQ(ffr_file_format_icon_small_get_f(fourcc("none")), 0);
    EXPECT_EQ(ffr_file_format_icon_large_get_f(fourcc("shlb")), 0);
    ffr_file_format_icon_large_set(fourcc("shlb"), 400);
    EXPECT_EQ(ffr_file_format_icon_large_get_f(fourcc("shlb")), 400);
}

TEST_F(FileFormats, AFilesFormatWeighsTypeThenExtensionThenKind) {
    write("x.zva", "");
    write("plain", "");
    std::filesystem::create_directories(root + "/Tool.app");
    std::filesystem::create_directories(root + "/Folder");
    FM_FILE_IDENTIFIER_TYPE dance = id_of("x.zva"), plain = id_of("plain");
    EXPECT_EQ(ffr_file_format_get_f(&dance), fourcc("DAN2"));
    // This file has neither an extension nor a type to go by, so the kind carried in the
    // identifier decides: 19 gives ZVHS, and -1 gives nothing.
    plain.file_kind = 19;
    EXPECT_EQ(ffr_file_format_get_f(&plain), fourcc("ZVHS"));
    plain.file_kind = -1;
    EXPECT_EQ(ffr_file_format_get_f(&plain), 0);
    // Both are folders, but the extension "app" makes the second one an application.
    FM_FILE_IDENTIFIER_TYPE folder = id_of("Folder"), tool = id_of("Tool.app");
    EXPECT_EQ(ffr_file_format_get_f(&folder), fourcc("fdrp"));
    EXPECT_EQ(ffr_file_format_get_f(&tool), fourcc("APPL"));
    FM_FILE_IDENTIFIER_TYPE volume;
    ASSERT_TRUE(fm_file_identifier_path_set_f(&volume, "/"));
    int32_t format = ffr_file_format_get_f(&volume);
    // What the root is mounted from depends on the machine, so each of the three volume formats is
    // accepted.
    EXPECT_TRUE(format == fourcc("hdsk") || format == fourcc("srvr") || format == fourcc("CDRM"));

    // Functions ending in _e answer an error code, so false means success here.
    ASSERT_FALSE(fm_file_type_and_creator_set_e(&dance, fourcc("TEXT"), 0));
    int32_t type, creator;
    fm_file_type_and_creator_get_e(&dance, &type, &creator);
    // The type is read back because a successful call does not prove that the file system kept it.
    if (type != fourcc("TEXT")) GTEST_SKIP() << "the file system keeps no user attributes";
    // The type TEXT gives way to the extension, whereas MooV below wins over the same extension.
    EXPECT_EQ(ffr_file_format_get_f(&dance), fourcc("DAN2"));
    ASSERT_FALSE(fm_file_type_and_creator_set_e(&dance, fourcc("MooV"), 0));
    EXPECT_EQ(ffr_file_format_get_f(&dance), fourcc("MooV"));
}

} // namespace
