/*
 * Turns a generated walk into key frames of a dancer. Setup takes the dancer, fits the engine's
 * body to its skeleton and reads walk settings from the dancer's own frames; start_pose_setup_f
 * then fixes where the walk begins and which way it faces. walk_do_f builds the walk at the
 * engine's rate in a private walk dancer: state_do_f hands a step's records to loco_wlk2dancer,
 * which writes location, turn and joint angles and moves frame_number_ and pose_ on for the next
 * step. The finished walk is brought to the dance's rate, and walk_insert_e or walk_paste_e copies
 * it into the real dancer. The calls must come in that order, and dispose releases the private
 * dancer.
 */
#include "walk_generator/gaitor_dancer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "documents/document.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/edit_step.h"
#include "edit_motion/range_edits.h"
#include "edit_motion/time_scaling.h"
#include "quaternion/euler_angles.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton.h"

namespace {

constexpr float kEngineFrameRate = 30; // frames per second the engine walks at
constexpr float kDegreesToRadians = 0.017453292f;
// The digits are axis numbers, 0 for x to 2 for z, in order of application. 012 is written as 12
// because a leading zero would make the literal octal.
constexpr int16_t kOrderXYZ = 12;  // x, then y, then z
constexpr int16_t kOrderZYX = 210; // z, then y, then x
// Thigh, shank, ankle height and the foot of the walk body (fractions of the height).
constexpr float kThigh = 0.2367f, kShank = 0.2456f, kAnkleHeight = 0.0385f;
// The ankle-to-ball reach and the ball's drop are fallbacks for a mapped skeleton with no usable
// toes; the other two lengths go into the anatomy as they stand.
constexpr float kAnkleToBall = 0.0769f, kBallToToe = 0.0473f, kBallDrop = 0.0237f, kHeelToAnkle = 0.0296f;

// What a human joint takes from a walk record, found by the joint's internal name.
enum class joint_role : int8_t {
    // The default for a name that is not recognised; such a joint gets zero angles.
    other,
    pelvis,
    cervical,
    thorax,
    lumbar,
    right_shoulder,
    left_shoulder,
    right_elbow,
    left_elbow,
    right_hip,
    left_hip,
    right_knee,
    left_knee,
    right_ankle,
    left_ankle,
    right_toes,
    left_toes,
};

struct joint_part {
    joint_role role = joint_role::other;
    // Indexes the record's per-vertebra arrays, so it must stay within 0..6 for cervical, 0..11
    // for thorax and 0..4 for lumbar; the counts given to vertebra() see to that.
    int8_t index = 0; // vertebra 0.. of the cervical, thorax and lumbar runs
};

// "prefix_n" with n in 1..count: n - 1, else -1.
int8_t vertebra(const char* name, const char* prefix, int count) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) return -1;
    int n = 0;
    char end = 0;
    // The %c is there to catch trailing text. With count 5, "lumbar_3" converts one item and gives
    // 2, "lumbar_3a" converts two and is refused, and "lumbar_6" fails the range test.
    if (std::sscanf(name + length, "%d%c", &n, &end) != 1 || n < 1 || n > count) return -1;
    return static_cast<int8_t>(n - 1);
}

// Compares exactly, case included: first the single joints, then the numbered runs. A name that
// fits nothing yields the default part, role other and index 0.
joint_part joint_part_of(const char* name) {
    static constexpr struct {
        const char* name;
        joint_role role;
    } kSingles[] = {{"pelvis", joint_role::pelvis},
                    {"right shoulder", joint_role::right_shoulder},
                    {"left shoulder", joint_role::left_shoulder},
                    {"right elbow", joint_role::right_elbow},
                    {"left elbow", joint_role::left_elbow},
                    {"right hip", joint_role::right_hip},
                    {"left hip", joint_role::left_hip},
                    {"right knee", joint_role::right_knee},
                    {"left knee", joint_role::left_knee},
                    {"right ankle", joint_role::right_ankle},
                    {"left ankle", joint_role::left_ankle},
                    {"right toes", joint_role::right_toes},
                    {"left toes", joint_role::left_toes}};
    for (const auto& single : kSingles)
        if (std::strcmp(name, single.name) == 0) return {single.role, 0};
    if (int8_t i = vertebra(name, "cervical_", 7); i >= 0) return {joint_role::cervical, i};
    if (int8_t i = vertebra(name, "thorax_", 12); i >= 0) return {joint_role::thorax, i};
    if (int8_t i = vertebra(name, "lumbar_", 5); i >= 0) return {joint_role::lumbar, i};
    return {};
}

// The foot: -90 - x about x (a whole half turn is none), the others negated.
coord3 ankle_angles(const coord3& a) {
    // An x of 90 gives -90 - 90 = -180, which becomes 0, and a z of -180 negates to 180, which
    // also becomes 0. The tests are exact, so an angle just off the half turn is kept.
    coord3 out = {-90 - a.x, -a.y, -a.z};
    if (out.x == -180) out.x = 0;
    if (out.z == 180) out.z = 0;
    return out;
}

coord3 negated(const coord3& a) { return {-a.x, -a.y, -a.z}; }

// The joint's angles in degrees from the record, and the order they are applied in.
coord3 joint_angles(const GTC_WALK_DATA_TYPE& w, joint_part part, int16_t* order) {
    *order = kOrderZYX;
    switch (part.role) {
    // The pelvis is the one role applied x, y, z; the order set above stands for the rest. Signs
    // differ by role because the record and the skeleton do not share a direction for each bend.
    case joint_role::pelvis: *order = kOrderXYZ; return {0, -w.pelvic_rotation, w.pelvic_list};
    case joint_role::cervical: return {w.cervical_x[part.index], w.cervical_y[part.index], 0};
    case joint_role::thorax: return {0, w.thorax_y[part.index], 0};
    case joint_role::lumbar: return {w.lumbar_x[part.index], w.lumbar_y[part.index], w.lumbar_z[part.index]};
    case joint_role::right_shoulder: return w.right_shoulder;
    case joint_role::left_shoulder: return w.left_shoulder;
    case joint_role::right_elbow: return {w.right_elbow, 0, 0};
    case joint_role::left_elbow: return {w.left_elbow, 0, 0};
    case joint_role::right_hip: return negated(w.right_hip);
    case joint_role::left_hip: return negated(w.left_hip);
    case joint_role::right_knee: return {-w.right_knee, 0, 0};
    case joint_role::left_knee: return {-w.left_knee, 0, 0};
    case joint_role::right_ankle: return ankle_angles(w.right_ankle);
    case joint_role::left_ankle: return ankle_angles(w.left_ankle);
    case joint_role::right_toes: return {-w.right_toes, 0, 0};
    case joint_role::left_toes: return {-w.left_toes, 0, 0};
    case joint_role::other: break;
    }
    return {0, 0, 0};
}

// Fills both start and end pairs with the same range. Callers give an end one past the last frame
// they want, such as last key + 1, and range_of(0, 0) is the empty range.
DT_SELECTION_TYPE range_of(int32_t start, int32_t end) { return {start, end, start, end}; }

// A stored value that no walk can have (damaged, negative or not a number) counts as none.
float stored_value(DT_DATA_HNDL dancer, int32_t kind, int32_t frame) {
    // A return of 0 means "nothing stored": selection_set_f skips zeros and leaves the parameter
    // as it was. The finite test also stops infinity, which would pass v > 0.
    const float v = kfd_key_frame_float_get_f(dancer, kind, frame, 0);
    return std::isfinite(v) && v > 0 ? v : 0;
}

// A stored order is used only when it names every parameter once.
bool order_valid(const int32_t* ids) {
    bool seen[PRL_QUANTITY_COUNT] = {};
    for (int i = 0; i < PRL_QUANTITY_COUNT; ++i) {
        // The range tests must come before seen[] is indexed, since the ids come from stored data.
        // As many different ids as there are parameters, all in range, can only be a full
        // permutation.
        if (ids[i] < 0 || ids[i] >= PRL_QUANTITY_COUNT || seen[ids[i]]) return false;
        seen[ids[i]] = true;
    }
    return true;
}

} // namespace

// A human joint as the walk turns it: its part of the walk record, and the orientations that
// recent angles of it gave, each worked out once (the spine, head and arms take the same angles
// step after step). The orientations are kept by their angles bit for bit, one to a place;
// angles that find their place taken work theirs out and take it.
struct gdc_gaitor_dancer_class::walk_joint {
    static constexpr size_t kPlaces = 128; // more than the frames of a stride
    struct turn {
        uint32_t angles[3] = {};
        // Needed because an unused place holds zero bits, which equal the angles (0, 0, 0);
        // without the flag a resting joint would be served the empty orientation.
        bool known = false;
        uq_quaternion orientation{};
    };
    int8_t role = 0; // a joint_role
    int8_t vertebra = 0;
    std::array<turn, kPlaces> turns{};
};

// Constructor and destructor are defined here because walk_joints_ holds walk_joint, which is a
// complete type only from this point on. The destructor does not release walk_dancer_; dispose
// does that.
gdc_gaitor_dancer_class::gdc_gaitor_dancer_class() = default;
gdc_gaitor_dancer_class::~gdc_gaitor_dancer_class() = default;

// Looks the role up by name on each call and uses no remembered orientations, so it needs no
// running walk. The walk itself resolves names once, in walk_joints_find.
coord3 gdc_gaitor_dancer_class::walk_joint_angles_get(const GTC_WALK_DATA_TYPE& w, const char* joint_name,
                                                      int16_t* order) {
    return joint_angles(w, joint_part_of(joint_name), order);
}

// Resolves each joint's name to its role once, so that the frames need no string compares. It also
// empties the orientation tables, and must run before walk_pose_set, which handles as many joints
// as there are entries here.
void gdc_gaitor_dancer_class::walk_joints_find(SK_SKELETON_HNDL human, size_t count) {
    walk_joints_.assign(count, {});
    for (size_t j = 0; j < count; ++j) {
        char name[64] = {};
        skj_joint_internal_name_get_e(human, static_cast<int16_t>(j), name);
        const joint_part part = joint_part_of(name);
        walk_joints_[j].role = static_cast<int8_t>(part.role);
        walk_joints_[j].vertebra = part.index;
    }
}

// Works out one orientation per joint, at the joint's own index, and hands the array to the pose
// in one call. The caller must size orientations to at least the number of entries in
// walk_joints_.
void gdc_gaitor_dancer_class::walk_pose_set(SJV_VALUES_HNDL pose, const GTC_WALK_DATA_TYPE& w,
                                            std::vector<uq_quaternion>& orientations) {
    // Runs of vertebrae, and the joints the walk leaves alone, mostly share one joint's angles:
    // the joint before's orientation serves them without a look in their own tables.
    const walk_joint::turn* before = nullptr;
    int16_t before_order = 0;
    for (size_t j = 0; j < walk_joints_.size(); ++j) {
        walk_joint& joint = walk_joints_[j];
        int16_t order = 0;
        const coord3 angles = joint_angles(w, {static_cast<joint_role>(joint.role), joint.vertebra}, &order);
        // Comparing bits rather than floats makes 0 and -0 different keys, at the cost of one more
        // conversion, and lets a NaN match itself instead of missing each time.
        uint32_t bits[3];
        static_assert(sizeof bits == sizeof angles);
        std::memcpy(bits, &angles, sizeof bits);
        // The order is part of this test because the orientation may come from another joint:
        // equal angles under another order give another rotation. The pointer stays good since the
        // tables are not resized here and a joint writes only to its own.
        if (!before || before_order != order || std::memcmp(before->angles, bits, sizeof bits) != 0) {
            // The place is taken from the upper half of the hash because round angles have many
            // low zero bits. 90.0f is 0x42B40000, whose product ends in 18 zero bits, so the low
            // bits alone would send such angles to place 0.
            const uint64_t hash = (bits[0] * 0x9E3779B97F4A7C15ull) ^ (bits[1] * 0xC2B2AE3D27D4EB4Full) ^
                                  (bits[2] * 0x165667B19E3779F9ull);
            walk_joint::turn& turn = joint.turns[(hash >> 32) % walk_joint::kPlaces];
            // The order is not compared here, as a table belongs to one joint and its role fixes
            // the order. A miss overwrites the place, so a clash costs time but does not give a
            // wrong orientation.
            if (!turn.known || std::memcmp(turn.angles, bits, sizeof bits) != 0) {
                uq_angles_to_quat_quick(&turn.orientation, &angles, order);
                std::memcpy(turn.angles, bits, sizeof bits);
                turn.known = true;
            }
            before = &turn;
            before_order = order;
        }
        orientations[j] = before->orientation;
    }
    sjv_joints_values_orientation_set(pose, orientations.data());
}

// Releases the walk dancer this object made. dancer_ is left alone, since it was handed in by the
// caller and not created here.
void gdc_gaitor_dancer_class::dispose() {
    if (walk_dancer_) dt_data_dispose(walk_dancer_);
    walk_dancer_ = nullptr;
    gtc_gaitor_class::dispose();
}

// Brings the object back to having no dancer, selection or walk, so that setup can be run again on
// the same object. With walk_ready_ false, inserting or pasting is refused until a new walk is
// done.
int32_t gdc_gaitor_dancer_class::gaitor_dancer_init_e() {
    if (walk_dancer_) dt_data_dispose(walk_dancer_);
    dancer_ = walk_dancer_ = nullptr;
    selection_start_ = selection_end_ = 0;
    walk_ready_ = false;
    return gaitor_init_f();
}

// Runs the steps in the order they depend on each other and stops at the first failure.
// selection_set_f comes last because it reads settings from dancer_ and divides by the frame rate.
// The document and the stamp are stored only on success.
int32_t gdc_gaitor_dancer_class::gaitor_dancer_setup_f(int32_t document, DT_DATA_HNDL dancer, int32_t start,
                                                       int32_t end, dt_stamp_type stamp, float frame_rate,
                                                       int32_t first) {
    int32_t result = gaitor_dancer_init_e();
    if (result == 0) result = frame_rate_set_f(frame_rate);
    if (result == 0) result = dancer_set_f(dancer);
    if (result == 0) result = selection_set_f(start, end, first);
    if (result != 0) return result;
    document_ = document;
    command_stamp_ = stamp;
    return 0;
}

int32_t gdc_gaitor_dancer_class::dancer_set_f(DT_DATA_HNDL dancer) {
    dancer_ = dancer;
    if (walk_dancer_) dt_data_dispose(walk_dancer_);
    walk_ready_ = false;
    const DT_SELECTION_TYPE none = range_of(0, 0);
    // Duplicating an empty range gives a separate dancer to build the walk in, so the real one
    // stays unchanged until the paste. A null dancer leaves this null and the call returns 1.
    walk_dancer_ = dancer ? ky_key_frame_selection_duplicate_f(dancer, 0, &none) : nullptr;
    if (!walk_dancer_) return 1;
    // Must come before skeleton_set_f, which may divide the height set here to make up for
    // rescaled legs.
    height_set(dr_dancer_height_get_f(dancer));
    return skeleton_set_f(dr_dancer_skeleton_get_f(dancer)) ? 1 : 0;
}

// Returns true on failure. Without a mapping the default anatomy is kept apart from the ball of
// the foot; with one, thigh and shank are measured on the figure, and a missing map or unusable
// leg length is an error.
bool gdc_gaitor_dancer_class::skeleton_set_f(SK_SKELETON_HNDL skeleton) {
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    if (!human || !skeleton) return true;
    init_anatomy_default(&engine_);
    if (!jtm_joint_mapping_needed_f(human, skeleton)) {
        // The walk rolls the foot over the figure's own ball, where its toes bend; elsewhere
        // the toes would sink into the floor or hang above it as the heel rises.
        coord3 ball{};
        skj_joint_offset_get_e(skeleton, GDC_HUMAN_TOES, &ball);
        // Turns the skeleton's own offsets into fractions of its height, the unit the anatomy is
        // given in.
        const float scale =
            sk_skeleton_unitize_scale_factor_get_f(skeleton) / sk_skeleton_default_height_get_f(skeleton);
        const float reach = std::hypot(ball.x, ball.z) * scale, drop = std::fabs(ball.y) * scale;
        // An unusable ball offset is no error: the default anatomy set above then stays in force.
        if (std::isfinite(reach) && std::isfinite(drop) && reach > 0)
            anatomy_set(0.1f, 0.47f, kThigh, kShank, reach, kBallToToe, drop, kHeelToAnkle, kAnkleHeight);
        anatomy_changed();
        return em_error_occurred_f();
    }
    JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_find_f(human, skeleton, 0);
    if (!map) {
        em_error_report_with_indexed_string(GTC_ERROR_NO_JOINT_MAP, GTC_STRING_LIST_ERRORS);
        return true;
    }
    // From here on failures set a flag instead of returning, so that both poses are released at
    // the end. Creating either one may have failed, hence the null tests there.
    SJV_VALUES_HNDL human_pose = sjv_joints_values_create_f(human);
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(skeleton);
    bool failed = !human_pose || !pose;
    if (!failed) {
        sjv_joints_values_default_set(human_pose, nullptr);
        sjv_joints_values_default_set(pose, nullptr);
        // The human's default pose is carried over to the figure first, so the leg is measured in
        // the human's stance, where its length lies along y and the absolute y offset can stand
        // for it.
        jtm_joints_values_map(map, human_pose, pose, nullptr);

        float scale = sk_skeleton_unitize_scale_factor_get_f(skeleton) / sk_skeleton_default_height_get_f(skeleton);
        coord3 offset;
        mapped_offset_get(map, human, pose, GDC_HUMAN_KNEE, &offset);
        float thigh = std::fabs(offset.y) * scale;
        mapped_offset_get(map, human, pose, GDC_HUMAN_ANKLE, &offset);
        float shank = std::fabs(offset.y) * scale;
        const float hip_width = 0.1f;
        // The number doubles as the index of the error string: 1 for a zero thigh, 2 for a zero
        // shank, -1 for no zero length. A length that is not finite is reported as 1.
        const int32_t zero = hip_width == 0 ? 0 : thigh == 0 ? 1 : shank == 0 ? 2 : -1;
        if (zero >= 0 || !std::isfinite(thigh) || !std::isfinite(shank)) {
            em_error_report_with_indexed_string(zero >= 0 ? zero : 1, GTC_STRING_LIST_ERRORS);
            failed = true;
        } else {
            // The walk body keeps its proportions while its legs get the figure's length.
            float ankle = kAnkleHeight * shank / kShank;
            // The standard leg is 0.2367 + 0.2456 + 0.0385 = 0.5208 of the height. The figure's
            // ankle height follows its shank, so a longer shank brings a higher ankle.
            const float standard = kThigh + kShank + kAnkleHeight;
            if (thigh + shank + ankle != standard) {
                // With thigh and shank both 0.2, the ankle is about 0.0314 and the leg 0.4314, so
                // f is about 1.207. The lengths grow by f while the height shrinks to about 0.828
                // of itself, and their product, the real leg length, is unchanged.
                const float f = standard / (thigh + shank + ankle);
                thigh *= f;
                shank *= f;
                ankle *= f;
                // The scale has to follow as well, since the toe offset below is measured with it
                // and must match the rescaled leg.
                scale *= f;
                height_set(height_get_f() / f);
            }
            float reach = kAnkleToBall, drop = kBallDrop;
            // Without a counterpart for the toes the walk body's own ball is used. Toes straight
            // below the ankle give a reach of 0, so the standard reach is kept while the measured
            // drop is taken.
            if (jtm_joint_map_dest_start_joint_get_f(map, human, GDC_HUMAN_TOES) >= 0) {
                mapped_offset_get(map, human, pose, GDC_HUMAN_TOES, &offset);
                drop = std::fabs(offset.y) * scale;
                if (const float r = std::hypot(offset.x, offset.z) * scale; std::isfinite(r) && r > 0) reach = r;
            }
            anatomy_set(hip_width, 0.47f, thigh, shank, reach, kBallToToe, drop, kHeelToAnkle, ankle);
            anatomy_changed();
        }
    }
    if (human_pose) sjv_joints_values_dispose(human_pose);
    if (pose) sjv_joints_values_dispose(pose);
    return failed || em_error_occurred_f();
}

// Gives the offset, in the given pose, from the counterpart of the joint's parent to the
// counterpart of the joint itself. The joint is numbered in the human skeleton, the pose belongs
// to the figure.
void gdc_gaitor_dancer_class::mapped_offset_get(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL human,
                                                SJV_VALUES_HNDL values, int16_t joint, coord3* offset) {
    *offset = {0, 0, 0};
    const int16_t mapped = jtm_joint_map_dest_start_joint_get_f(map, human, joint);
    // The offset stays zero when the figure has no such joint. For the knee and ankle
    // skeleton_set_f then sees a zero length and reports an error.
    if (mapped < 0) return;
    int16_t parent = -1;
    skj_joint_parent_get_e(human, joint, &parent);
    const int16_t mapped_parent = parent >= 0 ? jtm_joint_map_dest_start_joint_get_f(map, human, parent) : -1;
    if (mapped_parent < 0) {
        sjv_joint_transformed_offset_get(values, mapped, offset);
        return;
    }
    // The two counterparts need not be neighbours in the figure, so the offset is the difference
    // of their positions and spans whatever joints lie between. Positions (1, 5, 0) and (1, 9, 0)
    // give (0, -4, 0).
    const coord3 origin = {0, 0, 0};
    coord3 at, parent_at;
    sjv_joint_coord_transform(values, mapped, &origin, &at, 1);
    sjv_joint_coord_transform(values, mapped_parent, &origin, &parent_at, 1);
    *offset = {at.x - parent_at.x, at.y - parent_at.y, at.z - parent_at.z};
}

// Starts from the settings an earlier walk stored in the dancer, then lets the distance and time
// measured on the selection replace the stored ones. first is the parameter id to put in front, -1
// for none; a distance or time that cannot be measured loses that place. Needs dancer_ and the
// frame rate set.
int32_t gdc_gaitor_dancer_class::selection_set_f(int32_t start, int32_t end, int32_t first) {
    selection_start_ = start;
    selection_end_ = end;
    wpg_walk_param_group_class* group = walk_param_group_;
    float values[PRL_QUANTITY_COUNT] = {}; // by parameter id
    if (start > 0) {
        // The settings stored by the walk that ends just before the selection (or at its end).
        auto holds = [&](int32_t frame) {
            // The leg key marks the last frame of a walk's step, since step_keys_set writes one
            // there. The frame >= 0 test matters near the start, where start - 2 may be -1.
            return frame >= 0 && drf_dancer_frame_is_key_f(dancer_, frame, GDC_KIND_LEG);
        };
        int32_t stored = -1;
        // A leg key on the selection's last frame means the selection covers a walk, so its own
        // settings are preferred to those of the walk before it.
        if (end > start && holds(end - 1)) {
            stored = end - 1;
        } else {
            // For start 10 the frames tried are 9, 8, 10 and 7. For start 2 they are 1, 0, 2 and
            // 3, because start - 3 would lie before the dance.
            for (int32_t frame : {start - 1, start - 2, start, start - 1 >= 2 ? start - 3 : start + 1})
                if (holds(frame)) {
                    stored = frame;
                    break;
                }
        }
        if (stored < 0) stored = start - 1;
        int32_t order[PRL_QUANTITY_COUNT];
        if (group &&
            kfd_key_frame_data_get_f(dancer_, GDC_KIND_ORDER, stored, order, 3, PRL_QUANTITY_COUNT) == KFD_OK &&
            order_valid(order))
            group->parameter_positions_set(order);
        start_leg_ = kfd_key_frame_char_get_f(dancer_, GDC_KIND_LEG, stored, 0);
        important_frames_only_ = kfd_key_frame_char_get_f(dancer_, GDC_KIND_IMPORTANT_ONLY, stored, 1);
        turn_on_first_step_ = kfd_key_frame_char_get_f(dancer_, GDC_KIND_TURN_ON_FIRST_STEP, stored, 1);
        values[PRL_DISTANCE] = stored_value(dancer_, GDC_KIND_DISTANCE, stored);
        values[PRL_TIME] = stored_value(dancer_, GDC_KIND_TIME, stored);
        values[PRL_STEP_COUNT] = stored_value(dancer_, GDC_KIND_STEP_COUNT, stored);
        values[PRL_VELOCITY] = stored_value(dancer_, GDC_KIND_VELOCITY, stored);
        values[PRL_STEP_LENGTH] = stored_value(dancer_, GDC_KIND_STEP_LENGTH, stored);
        values[PRL_STEP_FREQUENCY] = stored_value(dancer_, GDC_KIND_STEP_FREQUENCY, stored);
    } else {
        // A selection at frame 0 has no walk before it to continue, so no settings are read and
        // the values stay 0 unless measured below.
        important_frames_only_ = 1;
        turn_on_first_step_ = 1;
    }
    if (!group) return 0;

    // One frame or none spans no distance, so distance cannot lead here. A stored distance is
    // still kept in values.
    if (end - start <= 1) {
        if (first == PRL_DISTANCE) first = -1;
    } else {
        float distance = 0;
        if (drf_dancer_frame_value_is_key_f(dancer_, start, DRF_VALUE_X) &&
            drf_dancer_frame_value_is_key_f(dancer_, end - 1, DRF_VALUE_X))
            distance = kye_key_frame_distance_get_f(dancer_, static_cast<float>(start), static_cast<float>(end - 1));
        // Below the parameter's minimum the two ends count as the same place, and the stored
        // distance, if there is one, stays in use.
        if (distance < group->parameter_get_by_id_f(PRL_DISTANCE)->static_min_get_f()) distance = 0;
        if (distance != 0)
            values[PRL_DISTANCE] = distance;
        else if (first == PRL_DISTANCE)
            first = -1;
    }
    if (end > start && frame_rate_ > 0) {
        prc_parameter_class* time = group->parameter_get_by_id_f(PRL_TIME);
        // Frames over rate gives seconds, which are then divided by the parameter's unit: 90
        // frames at 30 a second are 3 seconds, or 0.05 with a unit of 60. The rate was tested
        // above, so there is no division by zero.
        float minutes = static_cast<float>((static_cast<float>(end - start) / frame_rate_) / time->units_get_f());
        if (minutes < time->static_min_get_f()) minutes = 0;
        if (minutes != 0)
            values[PRL_TIME] = minutes;
        else if (first == PRL_TIME)
            first = -1;
    } else if (first == PRL_TIME) {
        first = -1;
    }

    if (first == PRL_DISTANCE) {
        // Distance is moved to the front last, so it ends up ahead of step count and step length.
        for (int32_t id : {PRL_STEP_LENGTH, PRL_STEP_COUNT, PRL_DISTANCE}) group->parameter_first_set(id);
    } else if (first != -1) {
        group->parameter_first_set(first);
    }
    // Zero means that nothing was stored or measured, and the group then keeps the value it has.
    for (int32_t id : {PRL_TIME, PRL_DISTANCE, PRL_STEP_COUNT, PRL_VELOCITY, PRL_STEP_LENGTH, PRL_STEP_FREQUENCY})
        if (values[id] != 0) group->parameter_value_set(id, values[id]);
    return 0;
}

// Places the pose at the dancer's location on the first selected frame and chooses its facing.
// Needs the setup done and turn_on_first_step_ decided, and must run before walk_do_f, which moves
// the pose on.
int32_t gdc_gaitor_dancer_class::start_pose_setup_f() {
    pose_reset();
    init_angles(&engine_);
    assign_angles(&engine_, 0);
    const int32_t start = selection_start_, end = selection_end_;
    float x = 0, z = 0;
    drf_dancer_frame_location_get(dancer_, static_cast<float>(start), &x, &z);
    pose_.pose_position = {x, 0, z};

    float facing = 0;
    bool along_line = false;
    // The line runs from start to end - 1, so at least two frames are needed for the ends to
    // differ, and both ends must have a location key of their own.
    if (end - start >= 2 && drf_dancer_frame_value_is_key_f(dancer_, start, DRF_VALUE_X) &&
        drf_dancer_frame_value_is_key_f(dancer_, end - 1, DRF_VALUE_X)) {
        // Along the line between the selection's ends, unless they are the same place.
        facing = kye_key_frame_line_angle_get_f(dancer_, static_cast<float>(start), static_cast<float>(end - 1));
        // 9999 is the answer for a line without a direction; the dancer's own turn at the start is
        // used then.
        along_line = facing != 9999.0f;
    }
    if (!along_line) drf_dancer_frame_turn_get(dancer_, static_cast<float>(start), &facing);

    if (turn_on_first_step_ && start > 0) {
        float before = 0;
        drf_dancer_frame_turn_get(dancer_, static_cast<float>(start - 1), &before);
        float d = facing - before;
        // Takes the shorter way round: from -170 to 170 the difference is 340, which becomes -20.
        // A difference of 180 becomes -180 here and 180 again on the next line, so a half turn
        // from either side ends as +180.
        if (d >= 180) d -= 360;
        if (d <= -180) d += 360;
        // The pose keeps the facing of the frame before, and the difference is left for the first
        // step to turn through. Otherwise the walk starts out already facing its new way.
        first_step_rotation_ = d * kDegreesToRadians;
        qt_rotatey(&pose_.pose_orientation, before * kDegreesToRadians);
    } else {
        qt_rotatey(&pose_.pose_orientation, facing * kDegreesToRadians);
    }
    // start_leg_ is read from the dancer only when there are frames before the selection, so at
    // frame 0 the engine's own choice of leg stands.
    if (start > 0) current_leg_set(start_leg_);
    return 0;
}

// Returns 0 on success. walk_ready_ goes up on the last line only, so a walk that failed anywhere
// on the way cannot be pasted.
int32_t gdc_gaitor_dancer_class::walk_do_f() {
    walk_ready_ = false;
    if (!walk_dancer_) return 1;
    // The human figure is found once for the whole walk rather than at every step: finding it
    // asks the file system.
    walk_human_ = hms_human_skeleton_get_f();
    walk_joints_.clear();
    // Its destructor runs on each return below, so the pose kept for the walk is released exactly
    // once. Clearing walk_human_ also tells a later loco_wlk2dancer outside a walk to find its own
    // human and pose.
    const struct human_release {
        gdc_gaitor_dancer_class& gaitor;
        ~human_release() {
            gaitor.walk_human_ = nullptr;
            gaitor.walk_joints_.clear();
            if (gaitor.walk_pose_) sjv_joints_values_dispose(gaitor.walk_pose_);
            gaitor.walk_pose_ = nullptr;
        }
    } release{*this};
    // The walk dancer may still hold the keys of an earlier run on the same object, and these
    // would mix with the new ones where the new walk has none.
    DT_SELECTION_TYPE all = range_of(0, ky_key_frame_last_get_f(walk_dancer_) + 3);
    ky_key_frame_selection_clear(walk_dancer_, 2, &all, nullptr);
    ky_key_frame_deletion_commit(walk_dancer_, 2);
    int32_t result = gtc_gaitor_class::walk_do_f();
    if (result != 0) return result;
    if (!include_end_step_ && frame_number_ > 0) {
        // A walk that goes on ends on its last heel strike, as far from its first frame as its
        // steps reach, and keeps there what the next walk continues from.
        loco_wlk2dancer(walk_dancer_, walk_get_f() + number_of_frames_get_f(), 1, &frame_number_, &pose_, 0, 0);
        // The closing frame is now the last one, so the leg key has to be written there as well
        // for the next walk to find it.
        step_keys_set();
        if (em_error_occurred_f()) return 1;
    }
    // Stored before the rate changes, while frame_number_ still counts the engine's frames and so
    // names the walk's last frame.
    parameter_save(frame_number_ - 1);
    // The engine walks at 30 frames a second; the walk takes the dance's rate.
    const double factor = frame_rate_ / kEngineFrameRate;
    // For a dance at 60 frames a second the factor is 2 and the keys are spread out; at 15 it is
    // 0.5 and they are drawn together. A factor of exactly 1 leaves the walk alone.
    const DT_SELECTION_TYPE walk = range_of(0, ky_key_frame_last_key_get_f(walk_dancer_) + 1);
    if (factor > 1)
        kye_key_frame_selection_expand_e(walk_dancer_, 1, &walk, nullptr, factor);
    else if (factor > 0 && factor < 1)
        kye_key_frame_selection_compress_destructive_e(walk_dancer_, 1, &walk, nullptr, factor);
    if (em_error_occurred_f()) return 1;
    walk_ready_ = true;
    return 0;
}

// Frames count from 0, so the last one plus 1 is the length. After walk_do_f it is in the dance's
// frame rate, before the final scaling in the engine's.
int32_t gdc_gaitor_dancer_class::walk_frame_count_get_f() const {
    return walk_dancer_ ? ky_key_frame_last_get_f(walk_dancer_) + 1 : 0;
}

// Pastes the walk as one undoable edit, and returns true on failure. walk_paste_e does the copying
// alone, for callers that look after the edit step themselves.
bool gdc_gaitor_dancer_class::walk_insert_e() {
    if (em_error_occurred_f() || !walk_ready_ || !dancer_) return true;
    de_edit::edit_step_class step(document_, command_stamp_);
    if (step.dancer_save_f(dancer_)) walk_paste_e();
    // A walk that fails goes whole, the records it added too.
    if (em_error_occurred_f()) dtu_data_undo_remove_f(dancer_);
    // The step is ended after a failure too, once the failed walk's undo has been taken off the
    // dancer.
    step.end_f();
    return em_error_occurred_f();
}

bool gdc_gaitor_dancer_class::walk_paste_e() {
    if (em_error_occurred_f() || !walk_ready_ || !dancer_) return true;
    // The records the walk adds to the dancer (its legs, its settings) go with its undo as its
    // keys do: an edit of its stamp, which every dancer walked at once shares. The walk dialog
    // pastes here too, each preview into the dancer as the dialog found it.
    const bool bracket = dtu_data_undo_save_begin_f(command_stamp_);
    // A false bracket means that this call did not open the undo save, so it neither removes older
    // undos nor closes the save below.
    if (bracket) dtu_data_undo_remove_older(dc_document_data_hndl_get_f(document_), command_stamp_);
    // The target is the selection and the source the whole walk. The two ranges may differ in
    // length, as the walk's length comes from its steps and not from the selection.
    DT_SELECTION_TYPE target = range_of(selection_start_, selection_end_);
    const DT_SELECTION_TYPE walk = range_of(0, ky_key_frame_last_key_get_f(walk_dancer_) + 1);
    ky_key_frame_selection_paste_e(dancer_, command_stamp_, &target, walk_dancer_, &walk, nullptr, nullptr);
    if (bracket) dtu_data_undo_save_end_f();
    return em_error_occurred_f();
}

// The base class works out the state's records first, and these are then written to the walk
// dancer at once, since walk_get_f gives the records of the current step.
int32_t gdc_gaitor_dancer_class::state_do_f() {
    gtc_gaitor_class::state_do_f();
    if (walk_dancer_) {
        // The end step also writes its closing record, the walk's final standing frame.
        const int32_t count = number_of_frames_get_f() + (engine_.state == GTC_STATE_END ? 1 : 0);
        loco_wlk2dancer(walk_dancer_, walk_get_f(), count, &frame_number_, &pose_, rotation_, important_frames_only_);
        step_keys_set();
    }
    return em_error_occurred_f() ? 1 : 0;
}

// Marks the frame written last. frame_number_ already points past it, hence the - 1, and at least
// one frame must have been written before the call.
void gdc_gaitor_dancer_class::step_keys_set() {
    kfd_key_frame_char_set_f(walk_dancer_, GDC_KIND_LEG, frame_number_ - 1, 0, static_cast<char>(current_leg_get_f()));
    kfd_key_frame_char_set_f(walk_dancer_, GDC_KIND_IMPORTANT_ONLY, frame_number_ - 1, 0,
                             static_cast<char>(important_frames_only_));
}

// Stores on one frame the settings that selection_set_f reads back when a later walk continues
// from it; the leg and important-frames flags come from step_keys_set. Both sides must use the
// same kinds and the same length of order.
int32_t gdc_gaitor_dancer_class::parameter_save(int32_t frame) {
    wpg_walk_param_group_class* group = walk_param_group_;
    if (!group || !walk_dancer_) return 0;
    static constexpr struct {
        int32_t kind;
        int32_t id;
    } kValues[] = {{GDC_KIND_TIME, PRL_TIME},
                   {GDC_KIND_DISTANCE, PRL_DISTANCE},
                   {GDC_KIND_STEP_COUNT, PRL_STEP_COUNT},
                   {GDC_KIND_VELOCITY, PRL_VELOCITY},
                   {GDC_KIND_STEP_LENGTH, PRL_STEP_LENGTH},
                   {GDC_KIND_STEP_FREQUENCY, PRL_STEP_FREQUENCY}};
    for (const auto& v : kValues)
        kfd_key_frame_float_set_f(walk_dancer_, v.kind, frame, 0,
                                  group->parameter_get_by_id_f(v.id)->user_value_get_f());
    kfd_key_frame_char_set_f(walk_dancer_, GDC_KIND_TURN_ON_FIRST_STEP, frame, 0,
                             static_cast<char>(turn_on_first_step_));
    int32_t order[PRL_QUANTITY_COUNT];
    group->parameter_positions_get(order, PRL_QUANTITY_COUNT);
    kfd_key_frame_data_set_f(walk_dancer_, GDC_KIND_ORDER, frame, order, 3, PRL_QUANTITY_COUNT, 0);
    return 0;
}

// Writes count records as frames starting at *frame, and leaves *frame and *pose where the next
// step continues. rotation is the turn in radians spread over these records; a nonzero important
// keeps just the frames that shape the step.
void gdc_gaitor_dancer_class::loco_wlk2dancer(DT_DATA_HNDL record, const GTC_WALK_DATA_TYPE* walk, int32_t count,
                                              int32_t* frame, walk_pose* pose, float rotation, uint8_t important) {
    if (em_error_occurred_f()) return;
    SK_SKELETON_HNDL human = walk_human_ ? walk_human_ : hms_human_skeleton_get_f();
    if (!human) return;
    SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(record);
    JTM_JOINTS_MAPS_TYPE map = nullptr;
    if (jtm_joint_mapping_needed_f(human, skeleton) && !(map = sjm_skeleton_joint_map_find_f(human, skeleton, 0)))
        return;
    SJV_VALUES_HNDL human_pose = walk_pose_ ? walk_pose_ : sjv_joints_values_create_f(human);
    // A walk keeps the human pose for all its steps.
    if (walk_human_) walk_pose_ = human_pose;
    // A second pose is needed only when the dancer's skeleton differs from the human one: the walk
    // is set on the human pose and then mapped onto this one.
    SJV_VALUES_HNDL own_pose = map && human_pose ? sjv_joints_values_create_f(skeleton) : nullptr;
    if (!human_pose || (map && !own_pose)) {
        if (human_pose && human_pose != walk_pose_) sjv_joints_values_dispose(human_pose);
        return;
    }
    const auto joint_count = static_cast<size_t>(sjv_joints_values_orientation_count_get_f(human_pose));
    std::vector<uq_quaternion> orientations(joint_count);
    // Within a walk the joints are found at the first step and reused. Outside one they are found
    // on each call, as nothing then ties the remembered ones to this human.
    if (!walk_human_ || walk_joints_.size() != joint_count) walk_joints_find(human, joint_count);

    const float degrees = static_cast<float>(rotation * 180 / GTC_PI);
    quaternion turn = {1, {0, 0, 0}};
    // The turn is split over the gaps between records and starts at the second: 0.6 radians over
    // 31 records is 0.02 on each of 30. A single record has no gap, so it leaves the facing alone.
    if (degrees != 0 && count > 1) qt_rotatey(&turn, rotation / static_cast<float>(count - 1));
    quaternion quarter;
    qt_rotatey(&quarter, static_cast<float>(GTC_PI / 2));
    coord3 turned_angles{}; // the facing's angles, the same all step when it does not turn
    bool turned = false;
    const int32_t endds = engine_.frnum_endds, sw1 = engine_.frnum_endsw1, sw2 = engine_.frnum_endsw2;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && degrees != 0) qt_multiply(&pose->pose_orientation, &turn, &pose->pose_orientation);
        // The turn above is applied before this test, so frames left out still add their share.
        // The first and last records are written in both modes, which keeps the pose up to date
        // for the next step.
        const bool written =
            !important || i == 0 || i == sw1 / 2 || i == count - 1 || i == sw1 || i == sw2 || i == endds;
        if (written) {
            const GTC_WALK_DATA_TYPE& w = walk[i];
            const int32_t n = *frame;
            // The first frame's pelvis becomes the origin of the walk, so the figure starts
            // exactly at pose_position wherever the engine's own walk began.
            if (n == 0) pose->pose_distance = w.pelvis;
            coord3 d = {w.pelvis.x - pose->pose_distance.x, w.pelvis.y - pose->pose_distance.y,
                        w.pelvis.z - pose->pose_distance.z};
            quaternion facing;
            qt_multiply(&facing, &quarter, &pose->pose_orientation);
            // The same turn with w >= 0: the inverse qt_xform takes rounds w = -1 to +1, which
            // would send a walk along +x (facing 270 degrees) backwards.
            if (facing.w < 0) facing = {-facing.w, {-facing.axis.x, -facing.axis.y, -facing.axis.z}};
            qt_xform(&facing, &d, 1, &d);
            const float x = pose->pose_position.x + d.x, z = pose->pose_position.z + d.z;
            drf_dancer_frame_location_set(record, n, x, z, 0);
            if (!turned || degrees != 0) qt_to_angles_yxz(&turned_angles, &pose->pose_orientation);
            turned = true;
            drf_dancer_frame_turn_set(record, n, turned_angles.y, 0);
            // While turning, each piece of the path must be laid down with the facing of its own
            // frame. Without a turn the origin stays put and positions are measured from it, so
            // rounding does not add up.
            if (degrees != 0) {
                // Each frame continues from the last with the new facing.
                pose->pose_distance = w.pelvis;
                pose->pose_position.x = x;
                pose->pose_position.z = z;
            }
            walk_pose_set(human_pose, w, orientations);
            if (map) jtm_joints_values_map(map, human_pose, own_pose, nullptr);
            ky_key_frame_angles_assume_e(record, n, 0, map ? own_pose : human_pose, nullptr);
            if (em_error_occurred_f()) break;
        }
        // Counted for frames that were left out as well, so the written keys keep their true
        // times. An error breaks out before this, and the poses below are still released.
        ++*frame;
    }
    // The pose kept for the whole walk is left alone here; walk_do_f releases it at its end.
    if (human_pose != walk_pose_) sjv_joints_values_dispose(human_pose);
    if (own_pose) sjv_joints_values_dispose(own_pose);
}

// The walk demonstration ---------------------------------------------------------------------

loco_phrase_list_type phraselist_alloc() { return {}; }

// Returns true on success, the reverse of the bool functions around it that return true on
// failure. When memory runs out the list and its count are as they were.
bool loco_insert_phrase(loco_phrase_list_type* list, const loco_phrase_type& phrase) {
    try {
        list->phrases.push_back(phrase);
    } catch (const std::bad_alloc&) {
        return false;
    }
    list->count = static_cast<int32_t>(list->phrases.size());
    return true;
}

bool loco_build_keyframes(const loco_phrase_list_type*, int32_t document, DT_DATA_HNDL dancer) {
    auto* gaitor = new gdc_gaitor_dancer_class;
    if (!gaitor) return true;
    // The 3600 set by loco_to_dance gives 60 frames a second, so walk_do_f spreads the engine's 30
    // by a factor of 2.
    const float frame_rate = static_cast<float>(dn_dance_frame_rate_get_f(document)) / 60;
    // The walk goes into the dancer in place of its first frame.
    bool failed = gaitor->gaitor_dancer_setup_f(document, dancer, 0, 1, dc_document_command_stamp_next_get_f(document),
                                                frame_rate, -1) != 0;
    if (!failed) {
        gaitor->old_parameters_set_f(83.333336f, 0.75f, 111);
        gaitor->include_start_step_set(1);
        gaitor->include_end_step_set(1);
        // These flags must follow the setup, which sets both to 1 for a selection starting at
        // frame 0, and come before start_pose_setup_f, which reads this one.
        gaitor->turn_on_first_step_set(0);
        gaitor->important_frames_only_set(0);
        gaitor->step_count_set(11); // a start step, 10 steps and an end step
        gaitor->start_pose_setup_f();
        failed = gaitor->walk_do_f() != 0;
    }
    if (!failed) failed = gaitor->walk_insert_e();
    // Reached on success and failure alike; by now the walk has been copied into the dancer, so
    // the private one can go.
    gaitor->dispose();
    return failed || em_error_occurred_f();
}

// Returns the new document, or -1 if it could not be made or filled. On failure the half-built
// document is disposed of, so the caller has nothing to clean up.
int32_t loco_to_dance(const loco_phrase_list_type* phrases) {
    int32_t document = -1;
    if (dc_document_create_e(DC_KIND_DANCE, &document)) return -1;
    // Must be set before the walk is built, as loco_build_keyframes reads the rate back from the
    // document.
    dn_dance_frame_rate_set(document, 3600);
    dn_dance_number_of_frames_set(document, 1000);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    if (!dancer || loco_build_keyframes(phrases, document, dancer)) {
        dc_document_dispose_f(document, false);
        return -1;
    }
    // Opened last, so no window is shown for a document that is about to be thrown away.
    dn_dance_function_windows_open_f(document);
    return document;
}
