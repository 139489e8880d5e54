// A program killed in the middle of saving a dance: the file is always one whole version, the
// old one or the new one, and the temporary the save leaves goes at the next save into the
// folder or at the next start. ZV_KILLED_SAVES sets how many saves are killed (a longer run by
// hand), ZV_KILLED_SAVES_SEED the moments they are killed at: each run takes a new seed and
// prints it, so a run that fails can be repeated.
#include "dance/dance_document.h"

#include <csignal>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/file_identifier.h"

#include "dance_fixture.h"
#include "host/files/files.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

class KilledSaves : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        dnd_dance_document_initialize();
        folder_ = test_temporary_path("zv-killed-saves-") + std::to_string(getpid());
        fs::create_directories(folder_);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance_));
    }
    void TearDown() override {
        dc_document_dispose_f(dance_, false);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        DanceFixture::TearDown();
    }

    FM_FILE_IDENTIFIER_TYPE file(const char* name) const { return zv_file_identifier(folder_, name); }
    std::string bytes_of(const char* name) const {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int temporaries() const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().rfind(HF_TEMPORARY_PREFIX, 0) == 0) ++n;
        return n;
    }

    // Dancers with a body key and a location on every frame, written straight into their
    // records: a file of some megabytes.
    void dance_fill(int32_t dancers, int32_t frames, float angle) {
        for (int32_t d = 0; d < dancers; ++d) {
            DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance_, d);
            if (!dancer) dancer = dn_dancer_add_f(dance_, nullptr);
            ASSERT_TRUE(dancer);
            DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
            DT_DATA_HNDL places = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
            ASSERT_FALSE(dt_data_element_count_set_e(body, frames));
            ASSERT_FALSE(dt_data_element_count_set_e(places, frames));
            for (int32_t f = 0; f < frames; ++f) {
                const DT_ELEMENT_HEADER_TYPE header = {f, 0, 1, 0};
                const uq_quaternion pose[3] = {turn_y(angle + f % 90), turn_y(static_cast<float>(d)), turn_y(0)};
                char* key = dt_data_element_index_ptr_get_f(body, f);
                std::memcpy(key, &header, sizeof header);
                std::memcpy(key + sizeof header, pose, sizeof pose);
                const float place[2] = {angle + f * 0.01f, static_cast<float>(d)};
                key = dt_data_element_index_ptr_get_f(places, f);
                std::memcpy(key, &header, sizeof header);
                std::memcpy(key + sizeof header, place, sizeof place);
            }
        }
    }

    // A program that saves the dance, killed `delay` after it begins the save (never, for a
    // negative delay); the time from the save's beginning to the program's end.
    std::chrono::microseconds save_in_child(std::chrono::microseconds delay) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1) _exit(2);
            _exit(dc_document_save_e(dance_) ? 1 : 0);
        }
        char go = 0;
        EXPECT_EQ(::read(ready[0], &go, 1), 1);
        const auto start = std::chrono::steady_clock::now();
        if (delay.count() >= 0) {
            std::this_thread::sleep_for(delay);
            kill(child, SIGKILL);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        const auto took = std::chrono::steady_clock::now() - start;
        if (delay.count() < 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
        }
        close(ready[0]);
        close(ready[1]);
        return std::chrono::duration_cast<std::chrono::microseconds>(took);
    }

    std::string folder_;
    int32_t dance_ = -1;
};

TEST_F(KilledSaves, TheFileIsAlwaysOneWholeVersionAndTheTemporaryGoesLater) {
    const char* count_text = std::getenv("ZV_KILLED_SAVES");
    const int kills = count_text && *count_text ? std::atoi(count_text) : 10;
    dance_fill(12, 4000, 0);
    const FM_FILE_IDENTIFIER_TYPE target = file("Large.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &target));
    const std::string old_version = bytes_of("Large.zva");
    ASSERT_GT(old_version.size(), 2000000u);
    // The new version: the same dance changed throughout, saved once without a kill.
    dance_fill(12, 4000, 45);
    dc_document_changed_set(dance_);
    std::chrono::microseconds whole = save_in_child(std::chrono::microseconds(-1));
    const std::string new_version = bytes_of("Large.zva");
    ASSERT_NE(new_version, old_version);
    EXPECT_EQ(temporaries(), 0);

    // The other document saved into the folder after each kill.
    int32_t other = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &other));
    const FM_FILE_IDENTIFIER_TYPE small = file("Small.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(other, &small));

    const char* seed_text = std::getenv("ZV_KILLED_SAVES_SEED");
    const uint32_t seed =
        seed_text && *seed_text ? static_cast<uint32_t>(std::strtoul(seed_text, nullptr, 10)) : std::random_device{}();
    std::cout << "ZV_KILLED_SAVES_SEED=" << seed << "\n";
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    int olds = 0, news = 0, left = 0;
    for (int k = 0; k < kills; ++k) {
        // A save's time changes with the machine's load: it is measured again now and then, so
        // that the kills keep reaching the save's end (the rename) as well as its middle.
        if (k % 25 == 24) {
            std::ofstream(folder_ + "/Large.zva", std::ios::binary | std::ios::trunc) << old_version;
            whole = save_in_child(std::chrono::microseconds(-1));
            ASSERT_EQ(bytes_of("Large.zva"), new_version);
        }
        std::ofstream(folder_ + "/Large.zva", std::ios::binary | std::ios::trunc) << old_version;
        const auto delay = std::chrono::microseconds(random() % (whole.count() + whole.count() / 5 + 1));
        save_in_child(delay);
        const std::string found = bytes_of("Large.zva");
        ASSERT_TRUE(found == old_version || found == new_version)
            << "killed " << delay.count() << " us into a save of " << whole.count() << " us: " << found.size()
            << " bytes, neither version (ZV_KILLED_SAVES_SEED=" << seed << ")";
        (found == old_version ? olds : news)++;
        if (temporaries() == 0) continue;
        ++left;
        // The next save into the folder takes the leftover away; every other one the next start.
        if (left % 2) {
            dc_document_changed_set(other);
            ASSERT_FALSE(dc_document_save_e(other));
        } else {
            hf_temporaries_left_over_remove_noted();
        }
        EXPECT_EQ(temporaries(), 0) << "after kill " << k;
    }
    dc_document_dispose_f(other, false);
    std::cout << kills << " saves killed (each save " << whole.count() << " us): " << olds << " left the old version, "
              << news << " the new one, " << left << " left a temporary\n";
}

} // namespace
