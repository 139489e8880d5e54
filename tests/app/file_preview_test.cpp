/*
 * Saves a dance through the document code and checks the PNG thumbnail that the save leaves in the
 * user's cache. The fixture points the cache into the test's own folder, then creates a dance with
 * a stage window for the picture. Each test saves, asks hf_thumbnail_path where the thumbnail
 * belongs, and looks there; thumbnail_read takes the size and texts out of the PNG by hand.
 */
#include "app/file_preview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app_fixture.h"
#include "view_framework/view_item.h"
#include "view_framework/view_item_functions.h"
#include "dance/dance_document.h"
#include "windows/windows_install.h"
#include "host/files/files.h"
#include "host/memory/memory.h"
#include "platform/graphics_manager.h"

namespace {

struct thumbnail_facts {
    bool found = false;
    int32_t width = 0, height = 0;
    std::map<std::string, std::string> texts;
};

// PNG numbers are stored high byte first: 00 00 00 80 gives 128. The casts come before the shifts
// so that a high first byte does not land in the sign bit of an int.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The size and text chunks of the PNG at the path.
thumbnail_facts thumbnail_read(const std::string& path) {
    thumbnail_facts facts;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 8-byte signature and the 25-byte header chunk make 33. A file that is missing reads as
    // no bytes, so it also ends here with found still false.
    if (bytes.size() < 33) return facts;
    facts.found = true;
    facts.width = int32_t(be32(&bytes[16]));
    facts.height = int32_t(be32(&bytes[20]));
    // Chunks start after the signature; 12 bytes are the least one can take: length, type and
    // checksum around no data.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = be32(&bytes[at]);
        const std::string type(bytes.begin() + long(at + 4), bytes.begin() + long(at + 8));
        if (type == "tEXt") {
            const std::string body(bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + length));
            // A text chunk holds its keyword, a zero byte, then the text, so the zero parts key
            // from value.
            const size_t zero = body.find('\0');
            facts.texts[body.substr(0, zero)] = body.substr(zero + 1);
        }
        // The length counts the data alone. The header chunk's 13 bytes move the position from 8
        // to 33.
        at += 12 + length;
    }
    return facts;
}

// A dance with its stage window, the thumbnail cache in the test's folder.
class FilePreview : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
        dnd_dance_document_initialize();
        wi_windows_install();
        fmp_file_preview_install();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance_));
        const gm_2d_rect_type r{80, 40, 380, 440};
        stage_ = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, dance_, &r, 0, "Stage");
        ASSERT_NE(stage_, -1);
    }
    void TearDown() override {
        // The memory test sets this figure outside the fixture's own members, so it is set back
        // here for the tests that follow.
        hm_memory_free_report_set(-1);
        unsetenv("XDG_CACHE_HOME");
        AppTest::TearDown();
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    int32_t dance_ = -1;
    int32_t stage_ = -1;
};

TEST_F(FilePreview, ASavedDanceCarriesAThumbnailOfItsStageForTheFileInPlace) {
    FM_FILE_IDENTIFIER_TYPE walk = file("Walk across.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &walk)) << first_error();
    const std::string saved = path("Walk across.zva");
    const std::string where = hf_thumbnail_path(saved);
    const thumbnail_facts facts = thumbnail_read(where);
    ASSERT_TRUE(facts.found) << where;
    // The space in the name must come out as %20. The folder is compared as it stands, so its path
    // must need no escaping.
    EXPECT_EQ(facts.texts.at("Thumb::URI"), "file://" + folder_ + "/Walk%20across.zva");
    struct stat file_stat {};
    ASSERT_EQ(::stat(saved.c_str(), &file_stat), 0);
    EXPECT_EQ(facts.texts.at("Thumb::MTime"), std::to_string(file_stat.st_mtime)) << "the saved file's own time";
    gm_2d_rect_type view{};
    vi_view_item_hndl_get_f(stage_, 0)->bounds_get(&view);
    const int32_t width = view.right - view.left, height = view.bottom - view.top;
    // The longer side gets the full 128 pixels, so the two checks below hold only for a view wider
    // than high. One of 400 by 300 would give 300 * 128 / 400 = 96 rows.
    ASSERT_GT(width, height);
    EXPECT_EQ(facts.width, FMP_PREVIEW_SIDE) << "the stage view scaled to 128 pixels across";
    EXPECT_EQ(facts.height, height * FMP_PREVIEW_SIDE / width);
    struct stat thumb_stat {};
    ASSERT_EQ(::stat(where.c_str(), &thumb_stat), 0);
    EXPECT_EQ(thumb_stat.st_mode & 0777, 0600u) << "the user's alone";
    int32_t thumbnails = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(where).parent_path()))
        thumbnails += entry.is_regular_file();
    EXPECT_EQ(thumbnails, 1) << "none for the save's temporary file, none left half-written";
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(FilePreview, WithoutMemoryToSpareNoThumbnailIsWrittenAndNoErrorIsLeft) {
    // One below the limit here and exactly the limit further down, so the two saves pin both sides
    // of the boundary.
    hm_memory_free_report_set(FMP_MEMORY_NEEDED - 1);
    FM_FILE_IDENTIFIER_TYPE low = file("Low.zva");
    EXPECT_FALSE(dc_document_save_as_file_e(dance_, &low)) << first_error();
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(std::filesystem::exists(path("Low.zva"))) << "the save itself goes on";
    EXPECT_FALSE(std::filesystem::exists(hf_thumbnail_path(path("Low.zva"))));
    hm_memory_free_report_set(FMP_MEMORY_NEEDED);
    // Saves the same dance again to the file chosen above, with only the memory figure changed.
    ASSERT_FALSE(dc_document_save_e(dance_));
    EXPECT_TRUE(std::filesystem::exists(hf_thumbnail_path(path("Low.zva")))) << "with just enough";
}

} // namespace
