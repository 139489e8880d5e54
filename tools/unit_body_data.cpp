#include "tools/unit_body_data.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

constexpr uint8_t E = UB_STEP_ENTER, L = UB_STEP_LEAVE, S = UB_STEP_STAY;

// The walk once around the front outline of the body: down the outside of the right leg, up
// its inside, down the inside of the left leg and up its outside, up the left side of the
// trunk, down the inside of the left arm and up its outside, around the head, down the outside
// of the right arm and up its inside, and down the right side of the trunk. A dot lies in the
// frame of the joint entered last; an entered limb joint emits its inner or outer side as the
// walk goes down, the leave its other side on the way back up.
// clang-format off
constexpr ub_body_dot WALK[UB_DOT_COUNT] = {
    {0, E, 1, {-1357, 1551, 0}},   // right waist
    {36, E, 1, {-775, -1260, 0}},  // right thigh, outside
    {36, S, 1, {-484, -3877, 0}},  // right knee, outside
    {37, E, 1, {-470, -1300, 0}},  // right calf, outside
    {37, S, 1, {-400, -3000, 0}},  // right shin, outside
    {38, E, 1, {-380, -380, 0}},   // right ankle, outside
    {39, E, 1, {0, -242, -630}},   // right toes
    {39, S, 1, {339, -242, -630}},
    {39, L, 1, {380, -150, 0}},    // right foot, inside
    {38, L, 1, {330, -380, 0}},    // right ankle, inside
    {37, L, 1, {400, -1300, 0}},   // right calf, inside
    {36, S, 1, {420, -3877, 0}},   // right knee, inside
    {36, L, 1, {560, -1260, 0}},   // right thigh, inside
    {0, S, 1, {-60, -1000, 0}},    // crotch
    {0, S, 1, {60, -1000, 0}},
    {40, E, 1, {-560, -1260, 0}},  // left thigh, inside
    {40, S, 1, {-420, -3877, 0}},  // left knee, inside
    {41, E, 1, {-400, -1300, 0}},  // left calf, inside
    {41, S, 1, {-360, -3000, 0}},  // left shin, inside
    {42, E, 1, {-330, -380, 0}},   // left ankle, inside
    {43, E, 1, {-380, -150, 0}},   // left foot, inside
    {43, S, 1, {-339, -242, -630}}, // left toes
    {43, L, 1, {0, -242, -630}},
    {42, L, 1, {380, -380, 0}},    // left ankle, outside
    {41, L, 1, {470, -1300, 0}},   // left calf, outside
    {40, S, 1, {484, -3877, 0}},   // left knee, outside
    {40, L, 1, {775, -1260, 0}},   // left thigh, outside
    {0, S, 1, {1357, 1551, 0}},    // left waist
    {35, E, 0, {0, 0, 0}},         // up the trunk's left side, a dot on each vertebra but the lowest two
    {34, E, 0, {0, 0, 0}},
    {33, E, 1, {1360, 150, 0}},
    {32, E, 1, {1362, -14, 0}},
    {31, E, 1, {1364, -129, 0}},
    {30, E, 1, {1366, -244, 0}},
    {29, E, 1, {1368, -359, 0}},
    {28, E, 1, {1370, -426, 0}},
    {27, E, 1, {1372, -493, 0}},
    {26, E, 1, {1374, -560, 0}},
    {25, E, 1, {1376, -627, 0}},
    {24, E, 1, {1378, -694, 0}},
    {23, E, 1, {1380, -761, 0}},
    {22, E, 1, {1382, -779, 0}},
    {21, E, 1, {1384, -797, 0}},
    {20, E, 1, {1386, -815, 0}},
    {19, E, 1, {1388, -833, 0}},
    {14, E, 0, {0, 0, 0}},         // left collar
    {15, E, 1, {-330, -450, 0}},   // left armpit
    {16, E, 1, {-300, 0, 0}},      // left elbow, inside
    {17, E, 1, {-250, 0, 0}},      // left wrist, inside
    {18, E, 1, {-280, 0, 0}},      // left hand, inside
    {18, S, 1, {-200, -700, 0}},   // left fingers
    {18, S, 1, {150, -824, 0}},
    {18, L, 1, {300, -100, 0}},    // left hand, outside
    {17, L, 1, {300, 0, 0}},       // left wrist, outside
    {16, L, 1, {380, 0, 0}},       // left elbow, outside
    {15, S, 1, {450, -300, 0}},    // left upper arm, outside
    {15, L, 1, {350, 250, 0}},     // left shoulder
    {14, L, 0, {0, 0, 0}},
    {8, E, 0, {0, 0, 0}},          // up the neck's left side
    {7, E, 0, {0, 0, 0}},
    {6, E, 1, {500, 0, 0}},
    {5, E, 1, {480, 0, 0}},
    {4, E, 1, {470, 0, 0}},
    {3, E, 1, {460, 0, 0}},
    {2, E, 1, {470, 0, 0}},
    {1, E, 1, {600, 0, 0}},
    {1, S, 1, {760, 300, 0}},      // around the head
    {1, S, 1, {780, 700, 0}},
    {1, S, 1, {700, 1100, 0}},
    {1, S, 1, {450, 1380, 0}},
    {1, S, 1, {0, 1454, 0}},
    {1, S, 1, {-450, 1380, 0}},
    {1, S, 1, {-700, 1100, 0}},
    {1, S, 1, {-780, 700, 0}},
    {1, S, 1, {-760, 300, 0}},
    {1, L, 1, {-600, 0, 0}},       // down the neck's right side
    {2, L, 1, {-470, 0, 0}},
    {3, L, 1, {-460, 0, 0}},
    {4, L, 1, {-470, 0, 0}},
    {5, L, 1, {-480, 0, 0}},
    {6, L, 1, {-500, 0, 0}},
    {7, L, 0, {0, 0, 0}},
    {8, L, 0, {0, 0, 0}},
    {9, E, 0, {0, 0, 0}},          // right collar
    {10, E, 1, {-350, 250, 0}},    // right shoulder
    {10, S, 1, {-450, -300, 0}},   // right upper arm, outside
    {11, E, 1, {-380, 0, 0}},      // right elbow, outside
    {12, E, 1, {-300, 0, 0}},      // right wrist, outside
    {13, E, 1, {-300, -100, 0}},   // right hand, outside
    {13, S, 1, {-150, -824, 0}},   // right fingers
    {13, S, 1, {200, -700, 0}},
    {13, L, 1, {280, 0, 0}},       // right hand, inside
    {12, L, 1, {250, 0, 0}},       // right wrist, inside
    {11, L, 1, {300, 0, 0}},       // right elbow, inside
    {10, L, 1, {330, -450, 0}},    // right armpit
    {9, L, 0, {0, 0, 0}},
    {19, L, 1, {-1388, -833, 0}},  // down the trunk's right side
    {20, L, 1, {-1386, -815, 0}},
    {21, L, 1, {-1384, -797, 0}},
    {22, L, 1, {-1382, -779, 0}},
    {23, L, 1, {-1380, -761, 0}},
    {24, L, 1, {-1378, -694, 0}},
    {25, L, 1, {-1376, -627, 0}},
    {26, L, 1, {-1374, -560, 0}},
    {27, L, 1, {-1372, -493, 0}},
    {28, L, 1, {-1370, -426, 0}},
    {29, L, 1, {-1368, -359, 0}},
    {30, L, 1, {-1366, -244, 0}},
    {31, L, 1, {-1364, -129, 0}},
    {32, L, 1, {-1362, -14, 0}},
    {33, L, 1, {-1360, 150, 0}},
    {34, L, 0, {0, 0, 0}},
    {35, L, 0, {0, 0, 0}},
    {0, L, 1, {-1357, 1551, 0}},   // back at the right waist
};
// clang-format on

// Half thickness of each joint's part across its segment (x then z), 2.14.
// clang-format off
constexpr int16_t HALF[UB_JOINT_COUNT][2] = {
    {1350, 900}, {760, 920}, {480, 480}, {480, 480}, {480, 480}, {480, 480}, {480, 480}, {480, 480}, {520, 520},
    {400, 480}, {480, 480}, {380, 380}, {300, 160}, {280, 140}, {400, 480}, {480, 480}, {380, 380}, {300, 160},
    {280, 140}, {1380, 950}, {1380, 950}, {1380, 950}, {1380, 950}, {1380, 950}, {1360, 950}, {1360, 950},
    {1340, 900}, {1340, 900}, {1320, 880}, {1320, 860}, {1300, 850}, {1300, 850}, {1300, 850}, {1320, 850},
    {1340, 850}, {1360, 900}, {700, 700}, {520, 520}, {420, 420}, {400, 200}, {700, 700}, {520, 520}, {420, 420},
    {400, 200}, {700, 780}, {260, 120}, {260, 120}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
// clang-format on

// The far end of a joint's part: the offset of its first child, else of its landmark.
UN_COORD3 segment_end(int16_t joint) {
    for (int16_t j = 0; j < UB_JOINT_COUNT; ++j)
        if (ub_unit_body_joints[j].parent == joint && j != 9 && j != 14) return ub_unit_body_joints[j].offset;
    return {0, 0, 0};
}

// Cross-sections of a part at three heights along it: ellipses of 8, 12 and 10 points, each
// starting at another angle and the middle one running the other way round.
ub_contour_container part_contours(int16_t joint) {
    ub_contour_container c{};
    c.joint = joint;
    c.contour_count = 3;
    const UN_COORD3 end = joint == 44 ? UN_COORD3{0, -700, 0} : segment_end(joint);
    const double rx = HALF[joint][0] + std::abs(end.x) / 2.0, rz = HALF[joint][1] + std::abs(end.z) / 2.0;
    static constexpr int16_t counts[3] = {8, 12, 10};
    for (int k = 0; k < 3; ++k) {
        const double t = (k + 1) / 4.0;
        const double cx = end.x * 0.5, cz = end.z * 0.5;
        const double y = std::abs(end.y) > 100 ? end.y * t : (k - 1) * HALF[joint][1] / 2.0;
        ub_contour& contour = c.contours[k];
        contour.point_count = counts[k];
        for (int p = 0; p < counts[k]; ++p) {
            const double a = (k == 1 ? -1.0 : 1.0) * 6.283185307179586 * p / counts[k] + k * 0.7;
            contour.points[p] = {static_cast<int16_t>(std::lround(cx + rx * std::cos(a))),
                                 static_cast<int16_t>(std::lround(y)),
                                 static_cast<int16_t>(std::lround(cz + rz * std::sin(a)))};
        }
    }
    return c;
}

// The limb parts end where the next part begins: each gets the next part's first contour.
constexpr int16_t LIMB_JOINS[][2] = {{36, 37}, {37, 38}, {40, 41}, {41, 42}, {10, 11}, {11, 12}, {15, 16}, {16, 17}};

// Whether the value is written on one line: a primitive, or an array of primitives and arrays
// of primitives (a dot, a contour, the joins).
bool one_line(const nlohmann::json& value, int level = 0) {
    if (!value.is_structured()) return true;
    if (!value.is_array() || level > 1) return false;
    return std::all_of(value.begin(), value.end(), [level](const nlohmann::json& e) { return one_line(e, level + 1); });
}

// One line per dot, per contour and per field of a container, so that the file reads and
// compares line by line.
void write_compact(std::ostream& out, const nlohmann::json& value, int depth) {
    if (one_line(value)) {
        out << value.dump();
        return;
    }
    const std::string indent(static_cast<size_t>(depth + 1), ' ');
    const bool object = value.is_object();
    out << (object ? "{\n" : "[\n");
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        out << indent;
        if (object) out << nlohmann::json(it.key()).dump() << ": ";
        write_compact(out, *it, depth + 1);
        out << (i + 1 < value.size() ? ",\n" : "\n");
    }
    out << std::string(static_cast<size_t>(depth), ' ') << (object ? "}" : "]");
}

} // namespace

const ub_body_dot* ubd_dot_walk_get() { return WALK; }

void ubd_contour_table_build(ub_contour_container* containers) {
    for (int16_t c = 0; c < UB_CONTAINER_COUNT; ++c) containers[c] = part_contours(c);
}

std::string ubd_unit_body_resource_text() {
    ub_contour_container containers[UB_CONTAINER_COUNT];
    ubd_contour_table_build(containers);
    std::vector<ub_contour_join> joins;
    for (const auto& j : LIMB_JOINS) joins.push_back({j[0], 3, j[1], 0});
    nlohmann::json doc;
    doc[UB_RESOURCE_TYPE][std::to_string(UB_RESOURCE_ID)] =
        ub_contour_body_resource_f(containers, joins.data(), static_cast<int32_t>(joins.size()));
    doc[UB_RESOURCE_DOTS_TYPE][std::to_string(UB_RESOURCE_ID)] = ub_dot_walk_resource_f(WALK, UB_DOT_COUNT);
    std::ostringstream out;
    write_compact(out, doc, 0);
    out << "\n";
    return out.str();
}

bool ubd_unit_body_resource_write_f(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ubd_unit_body_resource_text();
    return static_cast<bool>(out.flush());
}
