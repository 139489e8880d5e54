// Laban linear interpolation: every joint turns about its own twist axis so that the swing of
// its bone and its twist progress independently; the joints of a named joint range move as one.
// The working data ('llid', memory only) hold one element per joint, prepared once per pair of
// keys so that each fraction costs two short sine polynomials for the swing and the twist of each joint.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"
#include "quaternion/quaternion_interpolation.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_range.h"

constexpr int32_t LLI_DATA_KIND = fourcc("llid");

#pragma pack(push, 2)
struct LLI_INTERP_DATA_TYPE {
    uq_quaternion hold_value; // output while the joint does not move
    quaternion start;         // the joint's (or range's) rotation at the earlier key
    quaternion end;           // and at the later key
    uint8_t hold;
    uint8_t in_range;
    uint8_t first_of_range;
    uint8_t unused;
    JTR_JOINT_RANGE_TYPE range;
};
#pragma pack(pop)
static_assert(sizeof(LLI_INTERP_DATA_TYPE) == 48);

// What a moving joint's pair of keys leaves for every fraction: the swing and twist prepared.
// The data record keeps these in a block of its memory-only field, with the twist axes. For
// the joints of a named range, the walk its gather and spread take, element by element, kept
// with the skeleton half so that a range costs only its products and its spread. 64 bytes a
// joint: the twist axes, which only the preparation reads, are kept apart.
struct LLI_MOTION_TYPE {
    QT_TWIST_INTERP_TYPE parts;
    int16_t range_walk;  // first of a range: the element walked first; -1: the skeleton walks it
    int16_t range_next;  // an element of a kept walk: the next one walked, -1 after the last
    int16_t range_count; // first of a range: the joints its rotation is spread over
};
static_assert(sizeof(LLI_MOTION_TYPE) == 64);

// What Laban intervals rest on in a skeleton besides the keys: its joint records (hierarchy,
// offsets, axes) and its joint ranges, as bytes (null and 0 where a record has none).
struct LLI_SKELETON_FACTS {
    const char* joints = nullptr;
    int32_t joints_size = 0;
    const char* ranges = nullptr;
    int32_t ranges_size = 0;
    int32_t size() const { return joints_size + ranges_size; }
};
// The skeleton's facts as they stand; valid until the skeleton is edited.
LLI_SKELETON_FACTS lli_skeleton_facts_get(DT_DATA_HNDL skeleton);
// Whether `kept` (facts.size() bytes) holds these facts; when not, they are copied into it.
bool lli_skeleton_facts_keep(char* kept, const LLI_SKELETON_FACTS& facts);

// Data of `count` elements, or null (nothing left behind).
DT_DATA_HNDL lli_laban_linear_interp_data_create_f(int32_t count);
// Prepares every element from the two poses (arrays of the data's count); what the skeleton
// alone decides is kept from the last time while the skeleton and its facts are the same.
void lli_laban_linear_interp_initialize(DT_DATA_HNDL data, const uq_quaternion* from, const uq_quaternion* to,
                                        DT_DATA_HNDL skeleton);
// Writes every joint at the 2.14 fraction into out.
void lli_laban_linear_interp(DT_DATA_HNDL skeleton, DT_DATA_HNDL data, uq_quaternion* out, int16_t fraction);
// The same over `count` elements, motions and twist axes that may live anywhere, standing for
// the joints first_joint.. (a whole pose from 0: joint ranges are looked up only for more than
// one joint); out[n] receives element n.
void lli_laban_linear_interp_joints_prepare(LLI_INTERP_DATA_TYPE* elements, LLI_MOTION_TYPE* motions, coord3* axes,
                                            int32_t count, int16_t first_joint, const uq_quaternion* from,
                                            const uq_quaternion* to, DT_DATA_HNDL skeleton);
// The two halves of that preparation: what the skeleton alone decides (the joint ranges each
// element lies in, the twist axes), kept while the skeleton's joints and ranges stay as they
// were, and what the keys decide, on elements whose skeleton half is done (with its axes).
void lli_laban_linear_interp_skeleton_prepare(LLI_INTERP_DATA_TYPE* elements, LLI_MOTION_TYPE* motions, coord3* axes,
                                              int32_t count, int16_t first_joint, DT_DATA_HNDL skeleton);
void lli_laban_linear_interp_keys_prepare(LLI_INTERP_DATA_TYPE* elements, LLI_MOTION_TYPE* motions, const coord3* axes,
                                          int32_t count, const uq_quaternion* from, const uq_quaternion* to,
                                          DT_DATA_HNDL skeleton);
void lli_laban_linear_interp_joints_get(DT_DATA_HNDL skeleton, const LLI_INTERP_DATA_TYPE* elements,
                                        const LLI_MOTION_TYPE* motions, int32_t count, uq_quaternion* out,
                                        int16_t fraction);
// The whole-body between-keys callback (user: the skeleton).
int16_t lli_laban_linear_interp_between_key_function_angles_f(double time, int32_t before, int32_t after,
                                                              const char* before_data, const char* after_data,
                                                              char* out, DT_DATA_HNDL skeleton, int32_t user2);
// The single-joint callback (user2: the joint; negative -j for a one-joint channel of joint j).
int16_t lli_laban_linear_interp_function_single_angle_f(double time, int32_t before, int32_t after,
                                                        const char* before_data, const char* after_data, char* out,
                                                        DT_DATA_HNDL skeleton, int32_t joint);
