/*
 * Builds resource forks in memory, stores or corrupts them, and checks what the reader makes of
 * them. The first test goes through the disk: a companion file carries the fork, the catalog
 * supplies the type, and the bytes read back are parsed into resources. The second skips the disk
 * and patches single fields of a valid fork. A failed call must leave an empty result, so output
 * vectors are reused or filled beforehand to show that they are cleared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "host/files/files.h"
#include "support/apple_double.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSwiv = 0x53574956; // 'SWIV'
constexpr uint32_t kSmdl = 0x534D444C; // 'SMDL'

class HostResourceFork : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("zv_fork_" + std::to_string(getpid()));
        fs::create_directories(folder);
        // The file calls address a folder by volume and folder id, so the path is translated once
        // here; a fatal failure in SetUp keeps the test body from running with zero ids.
        ASSERT_EQ(hf_path_to_folder(folder.string(), volume, folder_id), HF_NO_ERR);
    }
    void TearDown() override { fs::remove_all(folder); }
    // A file "model" whose companion carries the fork.
    void model_write(const std::vector<uint8_t>& fork) {
        // The file itself stays empty; its type and fork come only from the companion written
        // next.
        std::ofstream(folder / "model") << "";
        zv_test_companion_write((folder / "model").string(), kSmdl, 0x53574956, &fork);
    }
    fs::path folder;
    int16_t volume = 0;
    int32_t folder_id = 0;
};

TEST_F(HostResourceFork, ResourcesOfATypeComeInMapOrderAndTheTypeFromTheCompanion) {
    // The ids 7, 3, 1023 are deliberately unsorted and a resource of another type sits between
    // them, so sorting by id or failing to filter by type would show. The empty resource must
    // still be listed.
    model_write(zv_test_resource_fork(
        {{kSwiv, 7, {1, 2, 3}}, {0x54455854, 5, {9}}, {kSwiv, 3, {}}, {kSwiv, 1023, std::vector<uint8_t>(1200, 4)}}));
    HF_CATALOG_INFO info;
    ASSERT_EQ(hf_catalog_get(volume, folder_id, "model", info), HF_NO_ERR);
    EXPECT_EQ(info.type, kSmdl);
    std::vector<uint8_t> fork;
    ASSERT_EQ(hf_resource_fork_read(volume, folder_id, "model", fork), HF_NO_ERR);
    std::vector<HF_RESOURCE> found;
    ASSERT_EQ(hf_resources_get(fork, kSwiv, found), HF_NO_ERR);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].id, 7);
    EXPECT_EQ(found[0].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(found[1].id, 3);
    EXPECT_TRUE(found[1].data.empty());
    EXPECT_EQ(found[2].id, 1023);
    EXPECT_EQ(found[2].data.size(), 1200u);
    EXPECT_EQ(hf_resources_get(fork, 0x50494354, found), HF_NO_ERR) << "a type the map does not hold";
    EXPECT_TRUE(found.empty());

    std::ofstream(folder / "plain") << "";
    // fork still holds the model's bytes here, so the check below shows that a failed read empties
    // it.
    EXPECT_EQ(hf_resource_fork_read(volume, folder_id, "plain", fork), HF_RESOURCE_FILE_NOT_FOUND_ERR);
    EXPECT_TRUE(fork.empty());
}

TEST_F(HostResourceFork, AMapThatRunsOutsideItsForkIsRefusedWholeAndNeverReadPast) {
    const std::vector<uint8_t> good = zv_test_resource_fork({{kSwiv, 1, {1, 2, 3, 4}}, {kSwiv, 2, {5}}});
    // The map is taken to end the fork: 28 bytes of header, a 2-byte type count, one 8-byte type
    // entry, then two 12-byte references. Hence the type entry is at map + 30, the first reference
    // at map + 38 and the second at map + 50.
    const uint32_t data = 256, map = static_cast<uint32_t>(good.size() - 30 - 8 - 24);
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        bool wide;
    } cases[] = {
        {"data past the end", 8, 0x7FFFFFF0u, true},
        {"map past the end", 4, 0x7FFFFFF0u, true},
        {"type list outside the map", map + 24, 0xFFF0u, false},
        {"more types than the map holds", map + 28, 0x0400u, false},
        {"references outside the map", map + 30 + 6, 0xFFF0u, false},
        {"more references than the map holds", map + 30 + 4, 0x0100u, false},
        {"a resource's offset past the data", map + 38 + 4, 0x00FFFFF0u, true},
        {"the second resource's offset past the data, the first read", map + 38 + 12 + 4, 0x00FFFFF0u, true},
        {"a resource's length past the data", data, 0x00100000u, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> fork = good;
        if (c.wide)
            zv_test_put32(fork, c.at, c.value);
        else
            zv_test_put16(fork, c.at, static_cast<uint16_t>(c.value));
        // Starts with one entry, so an untouched result cannot pass for a cleared one.
        std::vector<HF_RESOURCE> found{{9, {9}}};
        EXPECT_EQ(hf_resources_get(fork, kSwiv, found), HF_MAP_READ_ERR);
        EXPECT_TRUE(found.empty());
    }
    std::vector<HF_RESOURCE> found;
    EXPECT_EQ(hf_resources_get(std::vector<uint8_t>(good.begin(), good.begin() + 10), kSwiv, found), HF_MAP_READ_ERR);
    // Thousands of references to one large resource: the copies would outgrow the fork many
    // times over (once 4 GiB asked for a fork of 852 KB).
    std::vector<ZV_TEST_RESOURCE> shared{{kSwiv, 0, std::vector<uint8_t>(65536, 7)}};
    for (int16_t id = 1; id < 2000; ++id) shared.push_back({kSwiv, id, {}});
    std::vector<uint8_t> fork = zv_test_resource_fork(shared);
    const size_t references = fork.size() - 2000 * 12;
    // Zeroing the offset in every reference points all 2000 at the first resource, so copying them
    // would need 2000 x 65536 bytes, about 131 MB.
    for (size_t r = 0; r < 2000; ++r) zv_test_put32(fork, references + r * 12 + 4, 0);
    EXPECT_EQ(hf_resources_get(fork, kSwiv, found), HF_MAP_READ_ERR);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(hf_resources_get(good, kSwiv, found), HF_NO_ERR);
    EXPECT_EQ(found.size(), 2u);
}

} // namespace
