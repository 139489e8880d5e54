/*
 * Exercises the record of selected dancers, in which an entry ties a dancer id to a start and end
 * frame and two fade frames. The fixture here makes one empty selection after the base setup, and
 * the tests fill it through insert, set or the select-all calls and read it back by dancer id or
 * by index. It is disposed before the base teardown, because that step compares the live handle
 * count with the count taken at the start.
 */
#include "dance/dance_selection.h"

#include "dance_fixture.h"

namespace {

class DanceSelections : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        selection_ = dn_dance_selection_create_f();
        ASSERT_TRUE(selection_);
    }
    void TearDown() override {
        dn_dance_selection_dispose(selection_);
        DanceFixture::TearDown();
    }
    DT_DATA_HNDL selection_;
};

TEST_F(DanceSelections, NewEntriesGetFadesInsideTheirRange) {
    struct Case {
        int32_t start, end, fade_in, fade_out;
    };
    // The default fades lie five frames inside a range longer than ten: 10..30 gives 15 and 25,
    // and 10..21 gives 15 and 16. At 10..20 they would meet, so they fall back to the ends.
    for (const Case c : {Case{10, 30, 15, 25}, Case{10, 20, 10, 20}, Case{10, 21, 15, 16}, Case{10, 10, 10, 10}}) {
        dn_dance_selection_clear(selection_);
        ASSERT_FALSE(dn_dance_selection_insert_e(selection_, 3, c.start, c.end));
        EXPECT_EQ(dn_dance_selection_fade_in_get_f(selection_, 3), c.fade_in) << c.start << ".." << c.end;
        EXPECT_EQ(dn_dance_selection_fade_out_get_f(selection_, 3), c.fade_out) << c.start << ".." << c.end;
    }
    EXPECT_EQ(dn_dance_selection_fade_in_get_f(selection_, 4), -1);
}

TEST_F(DanceSelections, StoredFadesAreClampedOnReading) {
    dn_dance_selection_insert_e(selection_, 3, 10, 30);
    EXPECT_TRUE(dn_dance_selection_fade_in_set(selection_, 3, 40));
    // 40 is past the end, so it reads as 29, one before the end 30. The fade-out, 25 by default,
    // is then pushed to 30 to stay after it.
    EXPECT_EQ(dn_dance_selection_fade_in_get_f(selection_, 3), 29);
    EXPECT_EQ(dn_dance_selection_fade_out_get_f(selection_, 3), 30);
    EXPECT_TRUE(dn_dance_selection_fade_in_set(selection_, 3, 2));
    EXPECT_TRUE(dn_dance_selection_fade_out_set(selection_, 3, 5));
    EXPECT_EQ(dn_dance_selection_fade_in_get_f(selection_, 3), 10);
    EXPECT_EQ(dn_dance_selection_fade_out_get_f(selection_, 3), 11);
    EXPECT_FALSE(dn_dance_selection_fade_in_set(selection_, 9, 12));
}

TEST_F(DanceSelections, EntriesAndTheFirstEntry) {
    // An empty selection reads as 0..-1, which agrees with its size of 0.
    EXPECT_EQ(dn_dance_selection_start_get_f(selection_), 0);
    EXPECT_EQ(dn_dance_selection_end_get_f(selection_), -1);
    EXPECT_EQ(dn_dance_selection_size_get_f(selection_), 0);
    dn_dance_selection_insert_e(selection_, -1, 5, 9);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection_), 0) << "-1 adds nothing";
    dn_dance_selection_insert_e(selection_, 1, 0, 10);
    dn_dance_selection_insert_e(selection_, 2, 4, 8);
    EXPECT_EQ(dn_dance_selection_dancer_id_get_f(selection_, 0), 2) << "new entries go to the front";
    EXPECT_EQ(dn_dance_selection_dancer_id_get_f(selection_, 2), -1);
    // Inserting dancer 1 again replaces its range 0..10 with 20..30, so the move by 3 gives
    // 23..33.
    dn_dance_selection_insert_e(selection_, 1, 20, 30);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection_), 2) << "one entry per dancer";
    dn_dance_selection_move(selection_, 3);
    int32_t start = 0, end = 0;
    EXPECT_TRUE(dn_dance_selection_get_f(selection_, 1, &start, &end));
    EXPECT_EQ(start, 23);
    EXPECT_EQ(end, 33);
    dn_dance_selection_size_set(selection_, 2);
    EXPECT_EQ(dn_dance_selection_size_get_f(selection_), 2);
    // Setting drops the entries of dancers 1 and 2 and leaves the one for dancer 5.
    dn_dance_selection_set_e(selection_, 5, 1, 2);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection_), 1);
    dn_dance_selection_delete(selection_, 5);
    EXPECT_EQ(dn_dance_selection_count_get_f(selection_), 0);
}

TEST_F(DanceSelections, EqualityIgnoresOrderAndFades) {
    DT_DATA_HNDL other = dn_dance_selection_create_f();
    dn_dance_selection_insert_e(selection_, 1, 0, 10);
    dn_dance_selection_insert_e(selection_, 2, 5, 15);
    dn_dance_selection_insert_e(other, 2, 5, 15);
    dn_dance_selection_insert_e(other, 1, 0, 10);
    dn_dance_selection_fade_in_set(other, 1, 3);
    EXPECT_TRUE(dn_dance_selection_equal_f(selection_, other));
    dn_dance_selection_insert_e(other, 1, 0, 11);
    EXPECT_FALSE(dn_dance_selection_equal_f(selection_, other));
    dn_dance_selection_dispose(other);
}

// The length compared is end minus start: 10..15 gives 5 and is too short, 10..16 gives 6 and is
// enough.
TEST_F(DanceSelections, FadeHandlesNeedMoreThanFiveFrames) {
    dn_dance_selection_insert_e(selection_, 0, 10, 15);
    EXPECT_FALSE(dn_dance_selection_fade_in_out_active_f(selection_));
    dn_dance_selection_insert_e(selection_, 0, 10, 16);
    EXPECT_TRUE(dn_dance_selection_fade_in_out_active_f(selection_));
}

TEST_F(DanceSelections, SelectingAllDancersAndFrames) {
    DT_DATA_HNDL a = add_dancer();
    add_dancer();
    // This one key, at frame 40 of dancer 0, sets the end for both dancers: dancer 1 has no keys,
    // yet its range below ends at 41, one past the key.
    drf_dancer_frame_turn_set(a, 40, 10.0f, 1);
    EXPECT_EQ(dn_dance_select_all_dancers_e(selection_, document_, 0, 5), 2);
    EXPECT_EQ(dn_dance_selection_dancer_id_get_f(selection_, 0), 1) << "in reverse dancer order";
    dn_dance_select_all_frames_f(selection_, document_);
    int32_t start = -1, end = -1;
    dn_dance_selection_get_f(selection_, 1, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 41);
}

} // namespace
