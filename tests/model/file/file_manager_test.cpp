/*
 * Checks the file manager in two ways: plain text work on names, extensions, paths and kinds, and
 * real file work inside the folder that the FileTestFolder fixture provides. Nearly everything
 * passes through an identifier made of a volume reference, a folder id, a name and a kind; tests
 * build one, hand it to a call, then compare the result with what the fixture's own helpers see on
 * disk. Failures collect on the error manager's stack, which the tests share with the code under
 * test. After an expected failure a test therefore resets that stack before the next check that
 * reads it.
 */
#include "file/file_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "core/error_manager.h"
#include "file/file_formats.h"
#include "file/file_test_folder.h"
#include "file/folders.h"
#include "host/files/files.h"

namespace {

using FileManager = FileTestFolder;

// The marker for "no file" is the pair of volume 20000 and folder -1. The last two checks change
// one half at a time, and either change alone is enough to make the identifier count as real.
TEST(FileIdentifier, NullIdentifierIsTheOnlyUnrealOne) {
    FM_FILE_IDENTIFIER_TYPE id;
    // Filling with 0xde first shows that the null setter writes each field checked below, instead
    // of passing because the memory happened to hold the right values.
    std::memset(&id, 0xde, sizeof id);
    fmi_file_identifier_null_set(&id);
    EXPECT_STREQ(id.name, "");
    // The unary plus hands the macro a promoted copy, so it does not bind a reference to the
    // struct's own field.
    EXPECT_EQ(+id.volume_ref_num, 20000);
    EXPECT_EQ(+id.directory_id, -1);
    EXPECT_EQ(+id.file_kind, -1);
    EXPECT_TRUE(fmi_file_identifier_not_real_file_f(&id));
    id.volume_ref_num = -1;
    EXPECT_FALSE(fmi_file_identifier_not_real_file_f(&id));
    id.volume_ref_num = 20000;
    id.directory_id = 2;
    EXPECT_FALSE(fmi_file_identifier_not_real_file_f(&id));
}

TEST(FileIdentifier, NamesAreTheHostsBytesAndTextsAreConvertedBothWays) {
    FM_FILE_IDENTIFIER_TYPE a, b;
    fmi_file_identifier_null_set(&a);
    // A name holds at most 255 bytes before its zero, and the setter returns 1 when it had to cut.
    // With an extension the cut falls in the stem: 255 less the 4 bytes of ".zva" leaves 251 times
    // 'x', so the file keeps its kind.
    std::string long_name(300, 'x');
    EXPECT_EQ(fmi_file_identifier_name_set_f(&a, long_name.c_str()), 1);
    EXPECT_EQ(std::strlen(a.name), 255u);
    EXPECT_EQ(fmi_file_identifier_name_set_f(&a, std::string(long_name).append(".zva").c_str()), 1)
        << "cut before the extension";
    EXPECT_EQ(std::string(a.name), std::string(251, 'x') + ".zva");
    // Six bytes hold five characters and the terminating zero; the getter cuts to the size it is
    // given.
    char small[6];
    fmi_file_identifier_name_get_f(&a, small, sizeof small);
    EXPECT_STREQ(small, "xxxxx");

    // A text (Mac Roman) becomes the host's bytes and back; a character Mac Roman lacks is a wide
    // character of the text, its UTF-8 bytes behind the mark, and comes back as it was.
    EXPECT_EQ(fmi_file_identifier_name_set_f(&a, "Caf\x8E.zva"), 0);
    EXPECT_STREQ(a.name, "Caf\xC3\xA9.zva");
    char text[256];
    fmi_file_identifier_name_get_f(&a, text, sizeof text);
    EXPECT_STREQ(text, "Caf\x8E.zva");
    // Five letters of two UTF-8 bytes each. In the text every one of them takes three bytes, the
    // mark 0x1A and then the two, and this is what lets the setter below rebuild exactly the same
    // name in b.
    std::strcpy(a.name, "\xD0\xA2\xD0\xB0\xD0\xBD\xD0\xB5\xD1\x86.zva"); // Cyrillic
    fmi_file_identifier_name_get_f(&a, text, sizeof text);
    EXPECT_STREQ(text, "\x1A\xD0\xA2\x1A\xD0\xB0\x1A\xD0\xBD\x1A\xD0\xB5\x1A\xD1\x86.zva");
    EXPECT_EQ(fmi_file_identifier_name_set_f(&b, text), 0);
    EXPECT_STREQ(b.name, a.name);
    // 0xE9 opens a three-byte UTF-8 sequence, but a '.' follows, so the byte cannot be decoded and
    // a single '?' stands for it. Unlike the marked letters above, this text no longer leads back
    // to the name.
    std::strcpy(a.name, "caf\xE9.zva"); // bytes that are not UTF-8 show as '?'
    fmi_file_identifier_name_get_f(&a, text, sizeof text);
    EXPECT_STREQ(text, "caf?.zva");

    // Names are compared byte for byte: two Cyrillic names are never one, and on a file system
    // that keeps case, neither are two names differing in case.
    fmi_file_identifier_copy_e(&a, &b);
    // After the copy both identifiers share volume and folder, so the name alone decides. These
    // two names differ in just their second byte, and neither letter exists in Mac Roman; a
    // comparison of converted texts without the marked bytes could take them for one.
    std::strcpy(b.name, "\xD0\x80.zva");
    std::strcpy(a.name, "\xD0\x8A.zva");
    EXPECT_FALSE(fm_file_identifiers_equal(&a, &b));
    std::strcpy(b.name, a.name);
    EXPECT_TRUE(fm_file_identifiers_equal(&a, &b));
    fmi_file_identifier_name_set_f(&a, "Walk.ZVA");
    fmi_file_identifier_name_set_f(&b, "walk.zva");
    EXPECT_FALSE(fm_file_identifiers_equal(&a, &b)) << "no such files: nothing makes them one";
    fmi_file_identifier_copy_e(&a, &b);
    // The names are equal again here, so this shows that a different folder id is enough to make
    // two identifiers unequal.
    b.directory_id = 99;
    EXPECT_FALSE(fm_file_identifiers_equal(&a, &b));
}

// White space around the ending is trimmed before it is judged: "walk. " has nothing but a space
// after its dot and so counts as having no extension, while "pad.\t zva \r" yields "zva". A dot at
// the very start counts like any other, so ".profile" has the extension "profile".
TEST(FileExtension, IsTheTrimmedTextAfterTheLastDotUpToNineCharacters) {
    struct Case {
        const char* name;
        bool has;
        const char* extension;
    } cases[] = {
        {"Report.ZVA", true, "ZVA"},    {"a.verylongextension", true, "verylonge"},
        {"x.tar.gz", true, "gz"},       {"walk. ", false, ""},
        {"plain", false, ""},           {"trail.", false, ""},
        {"pad.\t zva \r", true, "zva"}, {".profile", true, "profile"},
    };
    for (const Case& c : cases) {
        char out[FM_EXTENSION_LENGTH];
        // The fill shows that the output is set to an empty text even when the function returns
        // false, so callers may read it without checking the result.
        std::memset(out, 0xde, sizeof out);
        EXPECT_EQ(fme_file_extension_get_f(c.name, out), c.has) << c.name;
        EXPECT_STREQ(out, c.extension) << c.name;
    }
}

TEST(FileExtension, AddRemoveSetAndCompare) {
    char out[16];
    fme_file_extension_add(out, sizeof out, "walk", ".zvs");
    EXPECT_STREQ(out, "walk.zvs");
    fme_file_extension_add(out, sizeof out, "walk", "zvs");
    EXPECT_STREQ(out, "walk.zvs");
    // The size includes the zero: "walk.zvs" needs nine bytes, and six leave room for "walk."
    // alone.
    fme_file_extension_add(out, 6, "walk", "zvs");
    EXPECT_STREQ(out, "walk.");

    // The length counts the terminating zero, so "plain" in 4 becomes "pla". "walk.zva" gives
    // "walk" once there is room for the name, its dot and the zero, which makes 6; with 5 the
    // result is empty. Just the last extension goes, as "a.b.c" shows, and a name that is all
    // extension leaves nothing.
    struct Remove {
        const char* name;
        int16_t length;
        const char* result;
    } removes[] = {{"walk.zva", 16, "walk"}, {"plain", 16, "plain"},  {"plain", 4, "pla"}, {".zva", 16, ""},
                   {"walk.zva", 5, ""},      {"walk.zva", 6, "walk"}, {"a.b.c", 16, "a.b"}};
    for (const Remove& r : removes) {
        char buffer[16];
        std::memset(buffer, 0xde, sizeof buffer);
        fme_file_extension_remove(r.name, buffer, r.length);
        EXPECT_STREQ(buffer, r.result) << r.name << " " << r.length;
    }

    FM_FILE_IDENTIFIER_TYPE id;
    fmi_file_identifier_null_set(&id);
    fmi_file_identifier_name_set_f(&id, "walk.zva");
    // Setting an empty extension keeps the dot, which differs from removing the extension. A dot
    // at the start of the new extension, as in ".zvs" below, is not doubled.
    fmi_file_identifier_extension_set_f(&id, "");
    EXPECT_STREQ(id.name, "walk.");
    fmi_file_identifier_name_set_f(&id, "walk.zva");
    fmi_file_identifier_extension_set_f(&id, ".zvs");
    EXPECT_STREQ(id.name, "walk.zvs");

    // The extension to compare with is given without its dot, and case is ignored. A name without
    // any extension matches the empty text.
    EXPECT_FALSE(fme_file_extension_equal_f("walk.zva", ".zva"));
    EXPECT_TRUE(fme_file_extension_equal_f("walk.zva", "ZVA"));
    EXPECT_TRUE(fme_file_extension_equal_f("walk", ""));
    EXPECT_FALSE(fme_file_extension_equal_f("walk", "zva"));
}

// A path in a message reads as a person writes it: the home folder as "~", and a path too long
// for its place loses whole folders from its middle, never a part of a word, its first folder and
// its name kept whole.
TEST(PathText, HomeIsATildeAndLongPathsLoseWholeFolders) {
    const char* home = std::getenv("HOME");
    // Copied before setenv runs, because changing the environment may overwrite or free the string
    // that getenv returned.
    const std::string saved = home ? home : "";
    // The home folder is given with a slash at its end on purpose: the rows still expect
    // "/home/ann" to match it and "/home/annex" not to.
    ASSERT_EQ(setenv("HOME", "/home/ann/", 1), 0);
    // The mark for what was left out is the single byte 0xC9, the ellipsis of Mac Roman, so it
    // costs one character. "/tmp/", the mark, "/Documents/" and "Missing One.zva" make 5 + 1 + 11
    // + 15 = 32, which is why a limit of 32 still shows Documents and 31 drops that folder whole.
    // The limit does not count the terminating zero.
    const struct {
        const char* path;
        int16_t characters;
        const char* shown;
    } rows[] = {
        {"/home/ann", 80, "~"},
        {"/home/ann/Documents", 80, "~/Documents"},
        {"/home/annex/Documents", 80, "/home/annex/Documents"}, // another user's home
        {"/tmp/Documents/Missing One.zva", 30, "/tmp/Documents/Missing One.zva"},
        {"/tmp/zv-long-resume/another folder/Documents/Missing One.zva", 40, "/tmp/\xC9/Documents/Missing One.zva"},
        {"/tmp/zv-long-resume/another folder/Documents/Missing One.zva", 32, "/tmp/\xC9/Documents/Missing One.zva"},
        {"/tmp/zv-long-resume/another folder/Documents/Missing One.zva", 31, "/tmp/\xC9/Missing One.zva"},
        {"/home/ann/a folder/and another/Documents/Moved Away", 30, "~/\xC9/Documents/Moved Away"},
        // A name too long to stand whole, and a text with no folders: cut in the middle.
        {"/tmp/A name far too long to be shown whole.zva", 20, "/tmp/A na\xC9 whole.zva"},
        {"Plain name that is long.zva", 12, "Plain\xC9ng.zva"},
    };
    for (const auto& r : rows) {
        char out[128];
        std::memset(out, 0xde, sizeof out);
        EXPECT_STREQ(fm_path_text_shorten_f(out, r.path, r.characters), r.shown) << r.path << " in " << r.characters;
        EXPECT_LE(std::strlen(out), size_t(r.characters));
    }
    // Tests the pointer and not the saved text, because saved is empty both when HOME was unset
    // and when it was set to nothing, and the two must be restored differently.
    if (home)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

// A type that belongs to a kind beats the name: "movie.zva" with MooV is 12 and not 1. TEXT
// belongs to none, so the ending decides, giving 1 for "x.zva" and -1 for "notes.txt". Endings
// match in either case and need their dot, so the bare name "zva" has no kind.
TEST(FileKind, TypeDecidesFirstThenTheNameEnding) {
    struct Case {
        const char* name;
        int32_t type;
        int16_t kind;
    } cases[] = {
        {"dance.ZVA", 0, 1},
        {"dance.zvp", 0, 2},
        {"notes.txt", fourcc("TEXT"), -1},
        {"x.zva", fourcc("TEXT"), 1},
        {"anything", fourcc("ZVHS"), 19},
        {"movie.zva", fourcc("MooV"), 12},
        {"job.zvjob", 0, 20},
        {"zva", 0, -1},
        {"", 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(fm_file_kind_get_f(c.name, c.type), c.kind) << c.name;
    EXPECT_EQ(fm_file_kind_type_get_f(1), fourcc("DAN2"));
    // A kind without a type of its own answers 0, which callers must tell apart from a real type.
    EXPECT_EQ(fm_file_kind_type_get_f(21), 0);
}

TEST_F(FileManager, CreateWriteReadCopyAndDelete) {
    FM_FILE_IDENTIFIER_TYPE id = id_of("dance.zva");
    // The kind is set before creation so that the new file can carry that kind's type. Where the
    // file system keeps no attributes, the ending ".zva" leads to the same type, so the check of
    // DAN2 holds either way.
    id.file_kind = 1;
    ASSERT_FALSE(fm_file_create_e(&id));
    int32_t type, creator;
    EXPECT_FALSE(fm_file_type_and_creator_get_e(&id, &type, &creator));
    EXPECT_EQ(type, fourcc("DAN2"));
    EXPECT_TRUE(creator == fourcc("QRVT") || creator == 0); // 0 where the file system keeps no attributes
    EXPECT_TRUE(fm_file_exists_f(&id));

    int32_t ref = fm_file_open_f(&id, FM_READ_WRITE);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(fm_file_write_f(ref, "hello", 5), 5);
    EXPECT_FALSE(fm_file_printf_e(ref, " %s %ld", "world", int32_t{42}));
    EXPECT_EQ(fm_file_length_get_f(ref), 14);
    EXPECT_EQ(fm_reference_number_get_f(&id), ref);
    // The file now holds "hello world 42": 5 bytes written plus 9 printed make 14. Offset 6 is the
    // 'w', and reading five bytes from there ends at 11.
    EXPECT_FALSE(fm_file_position_set_e(ref, 6, FM_FROM_START));
    // Zeroed because the read stores bytes without a terminator, and the comparison below needs
    // one.
    char buffer[8] = {};
    EXPECT_EQ(fm_file_read_f(ref, buffer, 5), 5);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(fm_file_position_get_f(ref), 11);
    // Three back from the end is 14 - 3 = 11, the same place where the read stopped.
    EXPECT_FALSE(fm_file_position_set_e(ref, -3, FM_FROM_END));
    EXPECT_EQ(fm_file_position_get_f(ref), 11);
    EXPECT_FALSE(fm_file_eof_set(ref, 5));
    EXPECT_EQ(fm_file_length_get_f(ref), 5);
    fm_file_flush(ref);
    EXPECT_FALSE(em_error_occurred_f());
    fm_file_close(ref);
    // Read back through the fixture after closing, so the check does not depend on the manager's
    // own reading.
    EXPECT_EQ(read("dance.zva"), "hello");
    // 0 means that the file exists but is not open; while it was open, the same call returned its
    // reference.
    EXPECT_EQ(fm_reference_number_get_f(&id), 0);

    // Copy, copy over an existing file, copy onto itself.
    FM_FILE_IDENTIFIER_TYPE copy = id_of("copy.zva");
    // The old contents are longer than the new ones, so a copy that merely wrote over the start
    // would leave a tail behind.
    write("copy.zva", "older and longer contents");
    EXPECT_FALSE(fm_file_copy_e(&id, &copy));
    EXPECT_EQ(read("copy.zva"), "hello");
    // Copying a file onto itself must succeed and keep its contents. A copy that emptied its
    // destination before reading the source would lose the file here.
    FM_FILE_IDENTIFIER_TYPE same = id;
    EXPECT_FALSE(fm_file_copy_e(&id, &same));
    EXPECT_EQ(read("dance.zva"), "hello");
    // A name differing only in case is another file here.
    FM_FILE_IDENTIFIER_TYPE upper = id_of("DANCE.ZVA");
    EXPECT_FALSE(fm_file_identifiers_equal(&id, &upper));
    EXPECT_FALSE(fm_file_copy_e(&id, &upper));
    EXPECT_EQ(read("DANCE.ZVA"), "hello");

    // Create replaces; delete removes; deleting a missing file records nothing.
    ASSERT_FALSE(fm_file_create_e(&copy));
    EXPECT_EQ(read("copy.zva"), "");
    EXPECT_FALSE(fm_file_delete_e(&copy));
    EXPECT_FALSE(exists("copy.zva"));
    EXPECT_FALSE(fm_file_delete_e(&copy));
    EXPECT_FALSE(em_error_occurred_f());
}

// last_error gives a pair, the code and the manager it came from: platform codes carry manager 0,
// the file manager's own carry EM_MANAGER_FILE. Errors stay on the stack until they are reset, so
// without the resets between the steps a later check could be met by an earlier failure.
TEST_F(FileManager, FailuresAreReportedWithThePlatformCode) {
    FM_FILE_IDENTIFIER_TYPE missing = id_of("missing");
    EXPECT_EQ(fm_file_open_f(&missing, FM_READ_ONLY), -1);
    EXPECT_EQ(last_error(), std::make_pair(int32_t{-43}, int16_t{0}));
    em_error_reset();

    // A copy from a missing file reports and leaves the destination alone.
    write("keep", "kept");
    FM_FILE_IDENTIFIER_TYPE keep = id_of("keep");
    EXPECT_TRUE(fm_file_copy_e(&missing, &keep));
    EXPECT_EQ(read("keep"), "kept");
    em_error_reset();

    // Reading past the end gives what is there and reports the end of the file.
    int32_t ref = fm_file_open_f(&keep, FM_READ_ONLY);
    char buffer[16];
    EXPECT_EQ(fm_file_read_f(ref, buffer, 10), 4);
    EXPECT_EQ(last_error(), std::make_pair(int32_t{-39}, int16_t{0}));
    em_error_reset();
    EXPECT_EQ(fm_file_write_f(ref, "x", 1), 0); // opened read only
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_TRUE(fm_file_position_set_e(ref, 0, 3)); // only three modes exist
    EXPECT_EQ(last_error().first, -50);
    em_error_reset();
    // A position before the start of the file is refused; a negative offset is accepted when it
    // counts from the end and lands inside the file.
    EXPECT_TRUE(fm_file_position_set_e(ref, -1, FM_FROM_START));
    em_error_reset();
    fm_file_close(ref);

    // Closing an invalid reference leaves the stack exactly as it was.
    em_error_report(-36, EM_MANAGER_PLATFORM);
    // This reference was already closed above, and -1 is what a failed open returns. The count of
    // 1 proves two things at once: closing neither reports an error of its own nor clears the one
    // that was waiting.
    fm_file_close(ref);
    fm_file_close(-1);
    EXPECT_EQ(em_error_count_get_f(), 1);
    em_error_reset();

    // Setting a kind's type on a missing file adds error 1 of the file manager.
    missing.file_kind = 1;
    EXPECT_TRUE(fm_file_kind_set_e(&missing));
    EXPECT_EQ(last_error(), std::make_pair(int32_t{FM_ERROR_FILE_KIND_SET}, int16_t{EM_MANAGER_FILE}));
    // Two entries, because the failure underneath stays on the stack and the file manager's own
    // error is added on top of it, where last_error finds it.
    EXPECT_EQ(em_error_count_get_f(), 2);
    em_error_reset();

    // Pipes and folders are not files to open.
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);
    FM_FILE_IDENTIFIER_TYPE pipe = id_of("pipe");
    // An ordinary POSIX open of a pipe for reading waits until a writer appears. The kind of item
    // must therefore be known before such an open, or this test would hang instead of failing.
    EXPECT_EQ(fm_file_open_f(&pipe, FM_READ_ONLY), -1);
    EXPECT_EQ(last_error().first, -1302);
    em_error_reset();

    // Creating a file where a folder of that name is fails and keeps the folder.
    std::filesystem::create_directory(root + "/folder");
    FM_FILE_IDENTIFIER_TYPE folder = id_of("folder");
    EXPECT_TRUE(fm_file_create_e(&folder));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/folder"));
    // A folder does not count as an existing file, even though something of that name is on disk.
    EXPECT_FALSE(fm_file_exists_f(&folder));
}

// Each carriage return or line feed ends a line by itself, so "\r\n" yields an empty line between
// its neighbours. The length includes the zero: with 4, "abcdef" comes as "abc" and "def", and the
// carriage return right after the full buffer is consumed with it and makes no empty line. Text
// after the last line end is still a line, but a line end at the very end adds none.
TEST_F(FileManager, LinesEndAtCarriageReturnOrLineFeed) {
    struct Case {
        const char* bytes;
        int16_t length;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab\r\ncd", 64, {"ab", "", "cd"}},
        {"abcdef\rxy\n", 4, {"abc", "def", "xy"}},
        {"abc\rd", 4, {"abc", "d"}},
        {"", 64, {}},
        {"\n\n", 64, {"", ""}},
    };
    FM_FILE_IDENTIFIER_TYPE id = id_of("lines");
    write("lines", "abc");
    int32_t tiny = fm_file_open_f(&id, FM_READ_ONLY);
    char one[1];
    // One byte has room for the zero alone. Returning a line here would make no progress through
    // the file, and a caller looping until nullptr would never stop.
    EXPECT_EQ(fm_file_gets_f(tiny, one, 1), nullptr); // no room for a character
    fm_file_close(tiny);
    for (const Case& c : cases) {
        write("lines", c.bytes);
        int32_t ref = fm_file_open_f(&id, FM_READ_ONLY);
        ASSERT_GT(ref, 0);
        char line[64];
        for (const std::string& expected : c.lines) {
            std::memset(line, 0xde, sizeof line);
            ASSERT_EQ(fm_file_gets_f(ref, line, c.length), line) << c.bytes;
            EXPECT_EQ(line, expected) << c.bytes;
        }
        // The end of the file is told by nullptr alone. Unlike fm_file_read_f, which reports -39
        // at the end, reading lines records no error, so loops can run to the end without a reset.
        EXPECT_EQ(fm_file_gets_f(ref, line, c.length), nullptr) << c.bytes;
        EXPECT_FALSE(em_error_occurred_f()) << c.bytes;
        fm_file_close(ref);
    }
}

TEST_F(FileManager, PlatformPathsNameExistingAndNewItems) {
    write("sub/file.txt", "x");
    FM_FILE_IDENTIFIER_TYPE id;
    fmi_file_identifier_null_set(&id);
    std::string path = root + "/sub/file.txt";
    ASSERT_TRUE(fm_file_identifier_path_set_f(&id, path.c_str()));
    EXPECT_STREQ(id.name, "file.txt");
    FM_FILE_IDENTIFIER_TYPE expected = id_of("sub/file.txt");
    EXPECT_TRUE(fm_file_identifiers_equal(&id, &expected));
    char out[512];
    ASSERT_TRUE(fm_file_identifier_path_get_f(&id, out, sizeof out));
    EXPECT_EQ(out, path);

    // The folder must exist but the file need not, so a path can be made for an item that is yet
    // to be created.
    fmi_file_identifier_name_set_f(&id, "new.txt");
    ASSERT_TRUE(fm_file_identifier_path_get_f(&id, out, sizeof out));
    EXPECT_EQ(out, root + "/sub/new.txt");

    std::string absent = root + "/none/file";
    // When the folder itself is missing, the call fails but still fills the identifier: the whole
    // path becomes its name, and volume and folder are 0, not the null markers 20000 and -1.
    EXPECT_FALSE(fm_file_identifier_path_set_f(&id, absent.c_str()));
    EXPECT_EQ(id.name, absent);
    EXPECT_EQ(+id.volume_ref_num, 0);
    EXPECT_EQ(+id.directory_id, 0);

    // "%2E" is an encoded dot, so the address has to be decoded before it names the file. Schemes
    // other than file are refused, as the http line shows.
    std::string url = "file://" + root + "/sub/file%2Etxt";
    ASSERT_TRUE(fiu_url_to_file_identifier_f(url.c_str(), &id));
    EXPECT_TRUE(fm_file_identifiers_equal(&id, &expected));
    EXPECT_FALSE(fiu_url_to_file_identifier_f("http://host/x", &id));

    // A writable array and not a literal, since the function is handed no other buffer for its
    // result.
    char backslashes[] = "a\\b\\c";
    EXPECT_STREQ(fm_file_path_native_make(backslashes), "a/b/c");
}

TEST_F(FileManager, NamesNeverReachOutsideTheirFolder) {
    // A '/' in a name is stored as ':' on disk; "." and ".." are not names.
    FM_FILE_IDENTIFIER_TYPE id = id_of("x");
    fmi_file_identifier_name_set_f(&id, "a/b");
    ASSERT_FALSE(fm_file_create_e(&id));
    EXPECT_TRUE(exists("a:b"));
    for (const char* name : {"..", ".", ""}) {
        fmi_file_identifier_name_set_f(&id, name);
        EXPECT_TRUE(fm_file_create_e(&id)) << name;
        EXPECT_EQ(last_error().first, -37) << name;
        em_error_reset();
    }
    std::filesystem::create_directories(root + "/inner");
    FM_FILE_IDENTIFIER_TYPE inner = id_of("inner/x");
    // Once the slash is stored as a colon, the leading ".." is just the beginning of a longer
    // name: "..:escaped" is created inside inner, and nothing appears one level up.
    fmi_file_identifier_name_set_f(&inner, "../escaped");
    EXPECT_FALSE(fm_file_create_e(&inner));
    EXPECT_TRUE(exists("inner/..:escaped"));
    EXPECT_FALSE(exists("escaped"));
}

TEST_F(FileManager, ColonPathsNameItemsByVolumeAndFolders) {
    write("Outer/Inner/notes", "n");
    FM_FILE_IDENTIFIER_TYPE id;
    fmi_file_identifier_null_set(&id);

    EXPECT_EQ(fm_file_path_to_identifier_f("", &id), -37);
    EXPECT_EQ(last_error(), std::make_pair(int32_t{-37}, int16_t{0}));
    em_error_reset();
    EXPECT_EQ(fm_file_path_to_identifier_f("NoSuchVolumeZV:notes", &id), -35);
    em_error_reset();

    // Relative colon paths and plain names take the default folder.
    FM_FILE_IDENTIFIER_TYPE folder = id_of("Outer/x");
    // Outer/x does not exist and does not have to; its volume and folder are what the default
    // takes over.
    ASSERT_FALSE(fm_default_set_e(&folder));
    FM_FILE_IDENTIFIER_TYPE expected = id_of("Outer/Inner/notes");
    // The leading colon makes the path relative to the default folder, Outer, and blanks around
    // each part are dropped, so this leads to Outer/Inner/notes.
    EXPECT_EQ(fm_file_path_to_identifier_f(" :Inner : notes ", &id), 0);
    EXPECT_TRUE(fm_file_identifiers_equal(&id, &expected));
    EXPECT_EQ(fm_file_path_to_identifier_f("notes", &id), 0);
    EXPECT_EQ(+id.directory_id, +folder.directory_id);
    EXPECT_STREQ(id.name, "notes");
    EXPECT_EQ(fm_file_path_to_identifier_f(":Missing:notes", &id), -120);
    em_error_reset();

    // An identifier's colon path leads back to it, for existing and new items.
    for (const char* name : {"notes", "not yet there"}) {
        FM_FILE_IDENTIFIER_TYPE item = id_of(std::string("Outer/Inner/") + name);
        char text[256];
        ASSERT_TRUE(fm_file_id_to_path_name_f(&item, text));
        EXPECT_NE(std::string(text).find(":Outer:Inner:"), std::string::npos) << text;
        EXPECT_EQ(fm_file_path_to_identifier_f(text, &id), 0) << text;
        EXPECT_TRUE(fm_file_identifiers_equal(&id, &item)) << text;
    }
    EXPECT_FALSE(em_error_occurred_f());
    std::string platform = root + "/Outer/Inner/notes";
    EXPECT_TRUE(fm_path_name_to_file_id_f(platform.c_str(), &id));
    EXPECT_TRUE(fm_file_identifiers_equal(&id, &expected));
}

TEST_F(FileManager, TypesOfFoldersVolumesAndTheDesktop) {
    fm_file_kind_formats_register();
    std::filesystem::create_directories(root + "/Tool.app");
    std::filesystem::create_directories(root + "/Tool");
    write("plain.zvs", "");
    // Types are derived for items that have none stored: a folder ending in ".app" is APPL, any
    // other folder fdrp, a file goes by its ending. An absent item gives 0 and no error. Starting
    // both outputs at -1 shows that they are written in every case.
    struct Case {
        FM_FILE_IDENTIFIER_TYPE id;
        int32_t type;
    } cases[] = {{id_of("Tool.app"), fourcc("APPL")},
                 {id_of("Tool"), fourcc("fdrp")},
                 {id_of("plain.zvs"), fourcc("ZVHS")},
                 {id_of("absent"), 0}};
    for (Case& c : cases) {
        int32_t type = -1, creator = -1;
        EXPECT_FALSE(fm_file_type_and_creator_get_e(&c.id, &type, &creator)) << c.id.name;
        EXPECT_EQ(type, c.type) << c.id.name;
        EXPECT_EQ(creator, 0) << c.id.name;
    }
    FM_FILE_IDENTIFIER_TYPE desktop;
    fmi_file_identifier_null_set(&desktop);
    // Volume 0 with folder id 11 stands for the desktop.
    desktop.volume_ref_num = 0;
    desktop.directory_id = 11;
    int32_t type, creator;
    fm_file_type_and_creator_get_e(&desktop, &type, &creator);
    EXPECT_EQ(type, fourcc("DESK"));

    FM_FILE_IDENTIFIER_TYPE volume;
    fmi_file_identifier_null_set(&volume);
    ASSERT_TRUE(fm_file_identifier_path_set_f(&volume, "/"));
    // Folder id 1 stands for the volume itself. Which of the three types below it gets depends on
    // the machine running the test.
    EXPECT_EQ(+volume.directory_id, 1);
    fm_file_type_and_creator_get_e(&volume, &type, &creator);
    EXPECT_TRUE(type == fourcc("hdsk") || type == fourcc("srvr") || type == fourcc("CDRM"));

    // Explicit types win; a file without one is typed by its extension.
    FM_FILE_IDENTIFIER_TYPE movie = id_of("plain.zvs");
    EXPECT_FALSE(fm_file_type_and_creator_set_e(&movie, fourcc("MooV"), fourcc("TVOD")));
    fm_file_type_and_creator_get_e(&movie, &type, &creator);
    if (type != fourcc("ZVHS")) { // the file system keeps attributes
        EXPECT_EQ(type, fourcc("MooV"));
        EXPECT_EQ(creator, fourcc("TVOD"));
        // The kind follows the stored type, 12 for MooV, although the ending ".zvs" by itself
        // would give that of ZVHS, 19.
        EXPECT_FALSE(fm_file_identifier_file_kind_retrieve_e(&movie));
        EXPECT_EQ(+movie.file_kind, 12);
    }
}

TEST_F(FileManager, FactsOfAliasesAndHiddenFiles) {
    write("target.txt", "t");
    write(".hidden", "h");
    std::filesystem::create_symlink(root + "/target.txt", root + "/alias");
    std::filesystem::create_symlink(root + "/gone", root + "/broken");
    FM_FILE_IDENTIFIER_TYPE alias = id_of("alias"), broken = id_of("broken"), target = id_of("target.txt");
    EXPECT_TRUE(fm_file_is_alias_get_f(&alias));
    EXPECT_FALSE(fm_file_is_alias_get_f(&target));
    // Resolving rewrites the identifier in place, so alias names the target afterwards. An
    // ordinary file and a link whose target is gone both return false.
    ASSERT_TRUE(fm_alias_file_resolve_f(&alias));
    EXPECT_TRUE(fm_file_identifiers_equal(&alias, &target));
    EXPECT_FALSE(fm_alias_file_resolve_f(&target));
    EXPECT_FALSE(fm_alias_file_resolve_f(&broken));

    // A leading dot hides a file. An absent one counts as visible and not stationery, and its
    // reference number is -1, distinct from the 0 of a file that exists but is closed.
    FM_FILE_IDENTIFIER_TYPE hidden = id_of(".hidden"), absent = id_of("absent");
    EXPECT_FALSE(fm_file_visable_get_f(&hidden));
    EXPECT_TRUE(fm_file_visable_get_f(&target));
    EXPECT_TRUE(fm_file_visable_get_f(&absent));
    EXPECT_FALSE(fm_file_stationery_get_f(&absent));
    EXPECT_EQ(fm_reference_number_get_f(&absent), -1);
}

TEST_F(FileManager, DiskSpaceCheckCountsWhatTheFileHolds) {
    FM_FILE_IDENTIFIER_TYPE id = id_of("space");
    EXPECT_TRUE(fm_file_disk_space_check_f(&id, 1024));
    EXPECT_FALSE(em_error_occurred_f());
    FM_FILE_IDENTIFIER_TYPE nowhere = id;
    // 20000 is the volume of the null identifier, so no mounted volume answers to it and the check
    // fails with -35, the code an unknown volume name also gives.
    nowhere.volume_ref_num = 20000;
    EXPECT_FALSE(fm_file_disk_space_check_f(&nowhere, 1));
    EXPECT_EQ(last_error().first, -35);
}

// The search calls this for the items it meets and passes the wanted type through unchanged;
// returning 1 accepts the item and 0 lets the search go on.
int16_t find_by_type(FM_FILE_IDENTIFIER_TYPE*, int32_t type, int32_t, int32_t wanted) { return type == wanted ? 1 : 0; }

TEST_F(FileManager, SearchDescendsOnlyWhenAsked) {
    write("a/b/deep.zvs", "");
    write("a/top.txt", "");
    // The link leads back to the folder being searched, so a search that followed it would go
    // round in circles. The last search below matches nothing and must visit everything, which
    // makes it the one that proves the descent ends. A result of 1 means found, 2 not found.
    std::filesystem::create_directory_symlink(root + "/a", root + "/a/b/loop");
    DIR_DIRECTORY_IDENTIFIER_TYPE folder = folder_of(root + "/a");
    FM_FILE_IDENTIFIER_TYPE found;
    fmi_file_identifier_null_set(&found);
    EXPECT_EQ(fm_file_search_f(&folder, find_by_type, fourcc("ZVHS"), false, &found), 2);
    EXPECT_EQ(fm_file_search_f(&folder, find_by_type, fourcc("ZVHS"), true, &found), 1);
    EXPECT_STREQ(found.name, "deep.zvs");
    EXPECT_EQ(fm_file_search_f(&folder, find_by_type, fourcc("none"), true, &found), 2);
}

} // namespace
