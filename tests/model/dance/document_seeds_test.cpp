// The committed seeds of the document fuzzer still open, each the way its first byte chooses: a
// seed this program no longer reads (its format moved on) fuzzes nothing but the refusal, so it
// is made again by the fuzz build's fuzz_corpus target.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/stage_floor.h"
#include "skeleton/figure_files_fixture.h"

namespace {

namespace fs = std::filesystem;

class DocumentSeeds : public FigureFilesFixture {};

// A dance seed's floor stands out from its backdrop: a writer without the colour map saved both
// black, and the stage opened all black.
void floor_seen_expect(int32_t document) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document);
    if (!floor || hm_handle_size(floor.number()) < SF_STAGE_FLOOR_SIZE) return;
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = *floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    const auto rgb = [](const gm_color_type& c) { return std::vector<int>{c.red, c.green, c.blue}; };
    EXPECT_NE(rgb(f->stage_color), rgb(f->background_color)) << "the floor's colours";
}

TEST_F(DocumentSeeds, EveryCommittedSeedOpensTheWayItChooses) {
    built_in_install();
    dnd_dance_document_initialize();
    ASSERT_TRUE(hms_human_skeleton_get_f());
    const fs::path seeds = fs::path(ZV_TEST_DATA_DIR) / ".." / ".." / "fuzz" / "corpus" / "document_open_fuzz";
    ASSERT_TRUE(fs::is_directory(seeds)) << seeds;
    int opened = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty());
        // The fuzzer's ways: 0 the document manager, 1 the animation file reader, 2 a figure file.
        const int way = static_cast<unsigned char>(bytes[0]) % 3;
        const char* name = way == 2 ? "Seed.zvs" : "Seed.yqa";
        std::ofstream(folder_ + "/" + name, std::ios::binary)
            .write(bytes.data() + 1, static_cast<std::streamsize>(bytes.size() - 1));
        FM_FILE_IDENTIFIER_TYPE file{};
        ASSERT_TRUE(fm_file_identifier_path_set_f(&file, (folder_ + "/" + name).c_str()));
        em_error_reset();
        if (way == 2) {
            EXPECT_TRUE(sdc_skeleton_get_by_file_identifier_f(&file));
        } else {
            const int32_t document =
                way == 0 ? dc_document_read_f(&file, FM_READ_ONLY) : amf_animation_file_read_f(&file, 0, 0);
            EXPECT_NE(document, DC_NO_DOCUMENT);
            if (document != DC_NO_DOCUMENT) {
                floor_seen_expect(document);
                dc_document_dispose_f(document, false);
            }
        }
        char message[EM_MESSAGE_LENGTH] = {};
        em_error_message_get(message, sizeof message);
        EXPECT_FALSE(em_error_occurred_f()) << message;
        const int32_t figure = dc_document_find_by_file_idenitier_f(&file);
        if (figure != DC_NO_DOCUMENT) dc_document_dispose_f(figure, false);
        sdc_skeleton_documents_unused_purge();
        em_error_reset();
        ++opened;
    }
    EXPECT_GT(opened, 10);
}

} // namespace
