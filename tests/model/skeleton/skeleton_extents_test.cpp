/*
 * Checks the extents worked out from a skeleton's parts, the scaling to unit height, and the
 * guesses of each joint's twin and axis. Small figures are built joint by joint on the fixture's
 * skeleton, values are put straight into its info record where a calculation reads them, and the
 * results are read back through the getters. The twin guess is also held against a slow reference
 * search that runs on the same skeleton, first on random figures and then on the built-in ones.
 * Both searches write the mirrors into the skeleton, so these are reset before each run.
 */
#include "skeleton/skeleton_extents.h"

#include <algorithm>
#include <random>

#include "figure_files_fixture.h"
#include "skeleton/skeleton_internal.h"
#include "skeleton_fixture.h"

namespace {

// The mirror guess searched plainly: after every pair taken, every pair of the level again, the
// lowest score (then a, then b) taken. The guess must pair every figure as this does.
void mirror_guess_plain(SK_SKELETON_HNDL s) {
    const int16_t root = sk_skeleton_root_joint_get_f(s);
    // Without a part on the root, or with joints not linked to it, nothing is paired and the
    // mirrors stay as they were.
    if (!skj_joint_object_3d_get_f(s, root) || sk_skeleton_unlinked_get_f(s)) return;
    const int16_t count = skj_joint_count_get_f(s);
    // A level of 0 means not reached yet; the root has 1 and its children 2. The same number keeps
    // the walk from entering a joint twice.
    std::vector<int16_t> level(size_t(count), 0), walk{root};
    std::vector<coord3> at(size_t(count), coord3{0, 0, 0});
    level[root] = 1;
    skj_joint_offset_get_e(s, root, &at[root]);
    // The walk grows while it is read, which visits the joints breadth first; an index is used
    // because push_back may move the vector's storage.
    for (size_t i = 0; i < walk.size(); ++i)
        for (int16_t c = skj_first_child_get_f(s, walk[i]); c >= 0 && !level[c]; c = skj_next_sibling_get_f(s, c)) {
            coord3 o;
            skj_joint_offset_get_e(s, c, &o);
            level[c] = int16_t(level[walk[i]] + 1);
            // Offsets are simply added up from the root, with no rest orientation applied.
            at[c] = {at[walk[i]].x + o.x, at[walk[i]].y + o.y, at[walk[i]].z + o.z};
            walk.push_back(c);
        }
    // Dividing by the scale factor brings the width to the units of the joint offsets, with which
    // the tolerance is compared.
    const float width = sk_skeleton_default_width_get_f(s) / sk_skeleton_unitize_scale_factor_get_f(s);
    auto parent = [&](int16_t j) {
        int16_t p = SKJ_NONE;
        skj_joint_parent_get_e(s, j, &p);
        return p;
    };
    std::vector<uint8_t> taken(size_t(count), 0);
    // Levels run from the root outwards because a pair is judged by its parents' mirrors, which
    // must be settled first. The tolerance grows with depth: a width of 1 gives 0.1 at level 2 and
    // 0.15 at level 3. Each round of the inner loop takes one pair, until none is left.
    for (int16_t L = 2; L <= *std::max_element(level.begin(), level.end()); ++L)
        for (float tolerance = width / 20.0f * L;;) {
            int16_t best_a = SKJ_NONE, best_b = SKJ_NONE;
            float best = 0;
            for (int16_t a = int16_t(root + 1); a < count; ++a)
                for (int16_t b = int16_t(root + 1); b < count; ++b) {
                    // The parents must be twins of each other, or one shared parent that is its
                    // own mirror, as the root is for the first pairs.
                    if (a == b || level[a] != L || level[b] != L || taken[a] || taken[b] ||
                        parent(b) != skj_joint_mirror_get_f(s, parent(a)))
                        continue;
                    // Sides are measured from the root, so an exact pair has distances that cancel
                    // out, such as 0.3 and -0.3.
                    const float dxa = at[a].x - at[root].x, dxb = at[b].x - at[root].x;
                    O3_OBJECT_3D_HNDL pa = skj_joint_object_3d_get_f(s, a), pb = skj_joint_object_3d_get_f(s, b);
                    if (std::fabs(dxa + dxb) > tolerance || !pa || !pb || !o3_object_compare(pa, pb)) continue;
                    const float score =
                        std::fabs(dxa + dxb) + std::fabs(at[a].y - at[b].y) + std::fabs(at[a].z - at[b].z);
                    // Strictly lower only, so on equal scores the pair met first stays: lowest a,
                    // then lowest b.
                    if (best_a == SKJ_NONE || score < best) {
                        best_a = a;
                        best_b = b;
                        best = score;
                    }
                }
            if (best_a == SKJ_NONE) break;
            skj_joint_mirror_set_e(s, best_a, best_b);
            taken[best_a] = taken[best_b] = 1;
        }
}

// Every joint made its own mirror again; the twins each guess gives, joint by joint.
std::vector<int16_t> mirrors_guessed(SK_SKELETON_HNDL s, void (*guess)(SK_SKELETON_HNDL)) {
    // A pairing left by an earlier guess would otherwise count as a result of this one, and steer
    // it through the parents' mirrors.
    for (int16_t j = 0; j < skj_joint_count_get_f(s); ++j) skj_joint_mirror_set_e(s, j, j);
    guess(s);
    std::vector<int16_t> out;
    for (int16_t j = 0; j < skj_joint_count_get_f(s); ++j) out.push_back(skj_joint_mirror_get_f(s, j));
    return out;
}

// Counts joints, not pairs: one pair of twins adds two.
int twins_in(const std::vector<int16_t>& mirrors) {
    int n = 0;
    for (size_t j = 0; j < mirrors.size(); ++j) n += mirrors[j] != int16_t(j);
    return n;
}

class ExtentsTest : public SkeletonFixture {
protected:
    // A part whose eight unit points are the corners of lo..hi.
    void box_with_points(int16_t joint, UN_COORD3 lo, UN_COORD3 hi) {
        O3_OBJECT_3D_HNDL p = o3_object_create_f();
        ASSERT_FALSE(o3_object_points_count_set_e(p, 8));
        // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z, so i = 5 gives
        // hi.x, lo.y, hi.z.
        for (int i = 0; i < 8; ++i)
            o3_object_unit_points_get_f(p)[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        o3_object_bounds_calc(p);
        skj_joint_object_3d_set_e(skeleton_, joint, p);
    }
};

TEST_F(ExtentsTest, NoPartsGiveNoExtents) {
    int16_t root = add(-1);
    add(root, {0, 1, 0});
    sk_skeleton_height_calculate(skeleton_);
    EXPECT_EQ(sk_skeleton_default_height_get_f(skeleton_), 0.0f);
    EXPECT_EQ(sk_skeleton_default_width_get_f(skeleton_), 0.0f);
    EXPECT_EQ(sk_skeleton_default_depth_get_f(skeleton_), 0.0f);
}

TEST_F(ExtentsTest, MaxHeightFollowsTheLongestBranch) {
    int16_t root = add(-1);
    int16_t leaf = add(root, {0, 2, 0});
    part(root, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    part(leaf, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    // down(root) = 0 + (2 + 1) = 3, span(root, true) = 1 - 0 = 1.
    sk_skeleton_max_height_calculate(skeleton_);
    EXPECT_FLOAT_EQ(sk_skeleton_max_height_depth_width_get_f(skeleton_), 4.0f);
    sk_info_get_f(skeleton_)->unitize_scale_factor = 2;
    sk_skeleton_max_height_calculate(skeleton_);
    EXPECT_FLOAT_EQ(sk_skeleton_max_height_depth_width_get_f(skeleton_), 8.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(sk_info_get_f(skeleton_)->max_width), 8.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(sk_info_get_f(skeleton_)->max_depth), 8.0f);
}

TEST_F(ExtentsTest, MaxHeightOfAJointUnderTwoParentsIsRefusedAsDamaged) {
    const int16_t root = add(-1);
    const int16_t a = add(root, {0, 1, 0});
    const int16_t b = add(root, {0, 1, 0});
    record(a)->first_child_id = b; // b is also a's child, as a damaged file could link it
    sk_info_get_f(skeleton_)->max_height = 7;
    sk_skeleton_max_height_calculate(skeleton_);
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_FLOAT_EQ(sk_skeleton_max_height_depth_width_get_f(skeleton_), 7.0f) << "nothing changed";
}

TEST_F(ExtentsTest, RestPoseExtentsTurnWithTheRestOrientation) {
    int16_t root = add(-1, {7, 7, 7}); // the root's own offset is not applied
    int16_t child = add(root, {0, 2, 0});
    // The two boxes reach from -0.5 to 0.5 and from 1.5 to 2.5 in y, which makes a height of 3 and
    // a width of 1.
    part(root, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    part(child, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    sk_skeleton_height_calculate(skeleton_);
    EXPECT_NEAR(sk_skeleton_default_height_get_f(skeleton_), 3.0f, 1e-4f);
    EXPECT_NEAR(sk_skeleton_default_width_get_f(skeleton_), 1.0f, 1e-4f);

    // A quarter turn about z lays the child's offset along x, so height and width change places.
    uq_quaternion quarter;
    uq_rotatez(&quarter, static_cast<float>(M_PI / 2));
    skj_joint_orientation_default_set_e(skeleton_, root, &quarter);
    sk_skeleton_height_calculate(skeleton_);
    EXPECT_NEAR(sk_skeleton_default_height_get_f(skeleton_), 1.0f, 1e-3f);
    EXPECT_NEAR(sk_skeleton_default_width_get_f(skeleton_), 3.0f, 1e-3f);
    EXPECT_EQ(mx_top_of_stack_get_f(), 0) << "the matrix stack is left as it was";
}

TEST_F(ExtentsTest, UnitizeDividesByTheMaximumHeight) {
    int16_t root = add(-1);
    int16_t child = add(root, {0, 1, 0.5f});
    // max_height is still 0 here, and dividing by it is refused with the offsets and the scale
    // factor unchanged.
    sk_skeleton_unitize(skeleton_);
    EXPECT_TRUE(em_error_occurred_f()) << "a skeleton without height is refused";
    coord3 o;
    skj_joint_offset_get_e(skeleton_, child, &o);
    expect_coord(o, 0, 1, 0.5f);
    EXPECT_EQ(static_cast<float>(sk_info_get_f(skeleton_)->unitize_scale_factor), 0.0f);

    em_error_reset();
    sk_info_get_f(skeleton_)->max_height = 2;
    sk_skeleton_unitize(skeleton_);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(sk_skeleton_unitize_scale_factor_get_f(skeleton_), 2.0f);
    skj_joint_offset_get_e(skeleton_, child, &o);
    expect_coord(o, 0, 0.5f, 0.25f);
    UN_COORD3 u;
    skj_joint_offset_units_get_e(skeleton_, child, &u);
    // Unit offsets hold 16384 for 1.0: 1 / 2 = 0.5 becomes 8192, and 0.5 / 2 = 0.25 becomes 4096.
    EXPECT_EQ(u.y, 8192);
    EXPECT_EQ(u.z, 4096);
}

TEST_F(ExtentsTest, MirrorGuessPairsAlikeTwins) {
    // Seen from the root the right joint lies at 0.3. Against -0.29 the sum is 0.01, within the
    // tolerance of 0.1; against -0.19 it is 0.11, just outside.
    const struct {
        float left_x;
        bool twins;
    } cases[] = {{-0.29f, true}, {-0.19f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left_x);
        sk_skeleton_hndl_dispose(skeleton_);
        skeleton_ = sk_skeleton_hndl_create_f();
        int16_t root = add(-1, {0.05f, 1, 0});
        int16_t right = add(root, {0.3f, 0, 0});
        int16_t left = add(root, {c.left_x, 0, 0});
        int16_t spine = add(root, {0, 0.5f, 0});
        part(root, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
        part(right, {-0.1f, -0.5f, -0.1f}, {0.1f, 0, 0.1f});
        // Slightly longer than the right part, 0.55 against 0.5: twins need only be alike, not
        // equal.
        part(left, {-0.1f, -0.55f, -0.1f}, {0.1f, 0, 0.1f});
        part(spine, {-0.1f, 0, -0.1f}, {0.1f, 0.5f, 0.1f});
        sk_info_get_f(skeleton_)->reset_width = 1; // tolerance 0.1 at level 2
        sk_joints_mirror_guess(skeleton_);
        EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, right), c.twins ? left : right);
        EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, left), c.twins ? right : left);
        EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, spine), spine);
    }
}

// Small figures of joints on a coarse grid (ties everywhere, parts of three sizes, some joints
// without one): the guess pairs them as the plain search does.
TEST_F(ExtentsTest, MirrorGuessPairsAsThePlainSearchDoes) {
    // Counted to prove that the random figures hold pairs at all; two searches that found nothing
    // would agree too.
    int twins = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        sk_skeleton_hndl_dispose(skeleton_);
        skeleton_ = sk_skeleton_hndl_create_f();
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        const int16_t root = add(-1, {0.05f * float(pick(3)), 1, 0});
        part(root, {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
        for (int n = 3 + pick(12); n > 0; --n) {
            const int16_t j = add(int16_t(pick(skj_joint_count_get_f(skeleton_))),
                                  {0.1f * float(pick(7) - 3), 0.5f * float(pick(3) - 1), 0.25f * float(pick(2))});
            const float size = 0.1f * float(1 + pick(3));
            if (pick(8)) part(j, {-size, -size, -size}, {size, 0, size});
        }
        sk_info_get_f(skeleton_)->reset_width = 1.0f + float(pick(3));
        const std::vector<int16_t> plain = mirrors_guessed(skeleton_, mirror_guess_plain);
        EXPECT_EQ(mirrors_guessed(skeleton_, sk_joints_mirror_guess), plain);
        twins += twins_in(plain);
    }
    EXPECT_GT(twins, 300) << "the figures hold twins to find";
}

// Thousands of alike joints at one place, as a stand-in figure holds, are paired with their
// neighbours as the plain search pairs them (which, searching every pair again after each one
// taken, takes hours here).
TEST_F(ExtentsTest, MirrorGuessOfThousandsOfJointsAtOnePlaceTwinsNeighbours) {
    const int16_t root = add(-1);
    part(root, {-0.1f, -1, -0.1f}, {0.1f, 1, 0.1f});
    // The root and 2000 others, an even number, so that no joint is left over.
    constexpr int16_t kJoints = 2001;
    for (int16_t j = 1; j < kJoints; ++j) part(add(root), {-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    sk_info_get_f(skeleton_)->reset_width = 1;
    sk_joints_mirror_guess(skeleton_);
    int unpaired = 0;
    // All scores are 0, so the order decides: 1 goes with 2, 3 with 4. An odd joint expects the
    // next one and an even joint the one before.
    for (int16_t j = 1; j < kJoints; ++j)
        if (skj_joint_mirror_get_f(skeleton_, j) != (j % 2 ? j + 1 : j - 1)) ++unpaired;
    EXPECT_EQ(unpaired, 0);
}

TEST_F(ExtentsTest, AxisGuessFromShape) {
    int16_t root = add(-1);
    int16_t cube = add(root, {0.25f, 0, 0});
    int16_t rod = add(root, {-0.25f, 0, 0});
    box_with_points(root, {-1000, -1000, -1000}, {1000, 1000, 1000});
    box_with_points(cube, {-1000, -1000, -1000}, {1000, 1000, 1000});
    // The rod is 4000 long in x and 1000 in y and z, so x wins; its joint lies at -0.25, hence the
    // negative side.
    box_with_points(rod, {-4000, -500, -500}, {0, 500, 500});
    // A part shaped as the one before it takes its excess, but its side from its own place.
    int16_t rod_again = add(root, {0.25f, 0, 0});
    int16_t cube_again = add(root, {0.25f, 0, 0});
    // The same box as the rod's, but on a joint at +0.25, so the axis points the other way.
    box_with_points(rod_again, {-4000, -500, -500}, {0, 500, 500});
    box_with_points(cube_again, {-1000, -1000, -1000}, {1000, 1000, 1000});
    sk_joints_axis_guess(skeleton_);
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, cube), SK_JOINT_AXIS_POS_Z) << "equal excess on every axis chooses Z";
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, rod), SK_JOINT_AXIS_NEG_X);
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, rod_again), SK_JOINT_AXIS_POS_X);
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, cube_again), SK_JOINT_AXIS_POS_Z);
}

TEST_F(ExtentsTest, AxisGuessFromTwinChildren) {
    int16_t root = add(-1);
    // The middle of the twins is (0, -0.5, 0), straight below the root joint, and the axis
    // expected is the one that points there.
    int16_t right = add(root, {0.25f, -0.5f, 0});
    int16_t left = add(root, {-0.25f, -0.5f, 0});
    skj_joint_mirror_set_e(skeleton_, right, left);
    part(root, {-0.1f, -0.5f, -0.1f}, {0.1f, 0, 0.1f}); // centred on x and z, no unit points
    sk_joints_axis_guess(skeleton_);
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, root), SK_JOINT_AXIS_NEG_Y);
}

TEST_F(ExtentsTest, GuessesLeaveUnlinkedSkeletonsAlone) {
    int16_t root = add(-1);
    // Created without a parent, which makes the skeleton count as unlinked.
    int16_t loose = skj_joint_create_f(skeleton_);
    part(root, {-0.1f, -0.5f, -0.1f}, {0.1f, 0, 0.1f});
    part(loose, {-0.1f, -0.5f, -0.1f}, {0.1f, 0, 0.1f});
    skj_joint_axis_set_e(skeleton_, loose, SK_JOINT_AXIS_POS_X);
    // This would allow a tolerance of 10 at level 2, so distance cannot be what keeps the joints
    // unpaired.
    sk_info_get_f(skeleton_)->reset_width = 100;
    sk_joints_mirror_guess(skeleton_);
    sk_joints_axis_guess(skeleton_);
    EXPECT_EQ(skj_joint_mirror_get_f(skeleton_, loose), loose);
    EXPECT_EQ(skj_joint_axis_get_f(skeleton_, loose), SK_JOINT_AXIS_POS_X);
}

} // namespace

namespace {

class BuiltInFigureExtents : public FigureFilesFixture {};

// The built-in figures are twinned as the plain search twins them, left and right throughout.
TEST_F(BuiltInFigureExtents, MirrorGuessTwinsTheBuiltInFiguresAsThePlainSearchDoes) {
    built_in_install();
    for (const char* name : {"Human.zvs", "Female.zvs"}) {
        SCOPED_TRACE(name);
        const FM_FILE_IDENTIFIER_TYPE file = built_in_file(name);
        SK_SKELETON_HNDL figure = sdc_skeleton_get_by_file_identifier_f(&file);
        ASSERT_TRUE(figure);
        const std::vector<int16_t> plain = mirrors_guessed(figure, mirror_guess_plain);
        EXPECT_EQ(mirrors_guessed(figure, sk_joints_mirror_guess), plain);
        EXPECT_GE(twins_in(plain), 16) << "the limbs are twinned";
    }
}

} // namespace
