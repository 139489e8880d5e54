#include "edit_sequence.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "skeleton/figure_files_fixture.h"

namespace {

// Sequences of random edits on dances of the built-in figures, each step undone and redone and
// compared byte for byte. ZV_EDIT_SEQUENCES, ZV_EDIT_SEQUENCE_FIRST and ZV_EDIT_SEQUENCE_STEPS run
// other seeds and lengths by hand.
class EditSequences : public FigureFilesFixture {
protected:
    void SetUp() override {
        FigureFilesFixture::SetUp();
        built_in_install();
        edit_sequence::edit_sequence_set_up(folder_);
    }
    void TearDown() override {
        edit_sequence::edit_sequence_tear_down();
        FigureFilesFixture::TearDown();
    }

    static int64_t setting(const char* name, int64_t fallback) {
        const char* value = std::getenv(name);
        return value && *value ? std::strtoll(value, nullptr, 10) : fallback;
    }
    static std::string run(uint64_t seed, int32_t steps) { return edit_sequence::edit_sequence_seed_run(seed, steps); }
};

constexpr int32_t STEPS = 8;
constexpr int32_t RANDOM_WINDOW = 150;
constexpr int32_t RANDOM_WINDOW_STEPS = 16;

TEST_F(EditSequences, EveryStepUndoesAndRedoesExactly) {
    const int64_t first = setting("ZV_EDIT_SEQUENCE_FIRST", 1);
    const int64_t count = setting("ZV_EDIT_SEQUENCES", 200);
    const int64_t steps = setting("ZV_EDIT_SEQUENCE_STEPS", STEPS);
    for (int64_t seed = first; seed < first + count; ++seed) {
        const std::string problem = run(static_cast<uint64_t>(seed), static_cast<int32_t>(steps));
        ASSERT_EQ(problem, "") << "seed " << seed;
    }
}

// A window of seeds no run has tried before, longer sequences, chosen afresh each run and named
// in the output so that a failure can be run again (ZV_EDIT_SEQUENCE_RANDOM_FIRST).
TEST_F(EditSequences, AFreshWindowOfLongerSequencesUndoesAndRedoesExactly) {
    const int64_t first =
        setting("ZV_EDIT_SEQUENCE_RANDOM_FIRST", static_cast<int64_t>(std::random_device{}() % 1000000000u) + 1000000);
    std::printf("edit sequences: seeds %lld to %lld, %d steps each\n", static_cast<long long>(first),
                static_cast<long long>(first + RANDOM_WINDOW - 1), RANDOM_WINDOW_STEPS);
    std::fflush(stdout);
    for (int64_t seed = first; seed < first + RANDOM_WINDOW; ++seed) {
        const std::string problem = run(static_cast<uint64_t>(seed), RANDOM_WINDOW_STEPS);
        ASSERT_EQ(problem, "") << "seed " << seed << " (ZV_EDIT_SEQUENCE_RANDOM_FIRST=" << first << ")";
    }
}

// Longer sequences that once went wrong, kept as they were found.
TEST_F(EditSequences, SequencesThatFoundFaults) {
    const struct {
        uint64_t seed;
        int32_t steps;
    } found[] = {
        {23381, 12},  // a dancer deletion with no dancer left is refused, the last step stays undoable
        {200197, 24}, // the same after several dancers were deleted in turn
        {302751, 12}, // a key move with nothing selected moves nothing (no shift drawn from a
        {302776, 12}, // range that overflows)
        {9001412, 7}, // the human figure read while memory ran out gave the female one, whose
        {9000969, 7}, // outline a dancer then took for its own outside any edit
        {9017941, 12},
    };
    for (const auto& f : found) EXPECT_EQ(run(f.seed, f.steps), "") << "seed " << f.seed;
}

} // namespace
