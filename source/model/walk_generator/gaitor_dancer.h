// The walk generator bound to one dancer and its selected frames: the engine's body fitted to
// the dancer's figure and height, the settings of an earlier walk read from just before the
// selection, the walk placed at the dancer's floor position and facing, and every computed
// step written as key frames (floor location, turn and a pose built on the human figure by
// joint name, carried through a joint map to other figures) into a separate walk dancer,
// which is pasted over the selection as one undoable step of the dance document. The walk's
// last frame keeps its parameters ('gdcT' ... 'gdcP') so that a later walk continues with them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "dt_data/dt_data.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_values.h"
#include "walk_generator/gaitor.h"

// The walk settings kept on key frames: floats of the six parameters' user values, the turning
// first step and the important-frames flag and current leg as chars, the parameter order as
// six longs.
constexpr int32_t GDC_KIND_TIME = fourcc("gdcT");
constexpr int32_t GDC_KIND_DISTANCE = fourcc("gdcD");
constexpr int32_t GDC_KIND_STEP_COUNT = fourcc("gdcS");
constexpr int32_t GDC_KIND_VELOCITY = fourcc("gdcV");
constexpr int32_t GDC_KIND_STEP_LENGTH = fourcc("gdcM");
constexpr int32_t GDC_KIND_STEP_FREQUENCY = fourcc("gdcF");
constexpr int32_t GDC_KIND_TURN_ON_FIRST_STEP = fourcc("gdc1");
constexpr int32_t GDC_KIND_ORDER = fourcc("gdcP");
constexpr int32_t GDC_KIND_LEG = fourcc("gdcL");
constexpr int32_t GDC_KIND_IMPORTANT_ONLY = fourcc("gdcI");

// Human joints whose offsets measure a figure's thigh, shank and ankle-to-toe drop.
constexpr int16_t GDC_HUMAN_KNEE = 37;
constexpr int16_t GDC_HUMAN_ANKLE = 38;
constexpr int16_t GDC_HUMAN_TOES = 39;

class gdc_gaitor_dancer_class : public gtc_gaitor_class {
public:
    gdc_gaitor_dancer_class();
    ~gdc_gaitor_dancer_class() override;
    // Disposes the walk dancer, then the walk generator.
    void dispose() override;
    // No dancer or walk dancer, an empty selection, then gaitor_init_f; its result.
    int32_t gaitor_dancer_init_e();
    // Binds the dancer of the document (end exclusive; frames per second of the dance; first:
    // the parameter the user fixes first, 0 distance, 1 time, -1 none) under the stamp the
    // walk will be pasted with. 0, else the first failing step's result (an error recorded).
    int32_t gaitor_dancer_setup_f(int32_t document, DT_DATA_HNDL dancer, int32_t start, int32_t end,
                                  dt_stamp_type stamp, float frame_rate, int32_t first);
    // Stores the dancer, makes the walk dancer (its record without keys) and fits the body to
    // the dancer's height and figure; 1 when the walk dancer cannot be made or fitting failed.
    int32_t dancer_set_f(DT_DATA_HNDL dancer);
    // Fits the body to the figure: the human figure's proportions at the height, or the legs of
    // another figure measured through its joint map; either way the foot's ball where the
    // figure's toes turn. True with an error recorded when the figure has no map from the human
    // figure or no thigh, shank or hip width.
    bool skeleton_set_f(SK_SKELETON_HNDL skeleton);
    // Stores the range and loads the walk settings and parameters stored before it, with the
    // distance and time of the selection itself; 0.
    int32_t selection_set_f(int32_t start, int32_t end, int32_t first);
    // Places the walk at the dancer's position and facing at the selection start; 0.
    int32_t start_pose_setup_f();
    // Computes the walk into the walk dancer, its parameters on its last frame, its frames
    // scaled from 30 a second to the dance's rate. 0 when the walk is complete; otherwise
    // non-zero and nothing may be inserted (a cancel is reported as the user's cancel).
    int32_t walk_do_f() override;
    // Frames of the walk written (last key + 1), 0 without a walk dancer.
    int32_t walk_frame_count_get_f() const;
    // Pastes the complete walk over the dancer's selection as one undoable step under the
    // stamp; true (the dancer unchanged) when an error is recorded or no complete walk is ready.
    bool walk_insert_e();
    // The same paste under the stamp without closing a step: the records it adds go with the
    // stamp's undo, the document's undo state and change flag are the caller's, who keeps a copy
    // of the dancer to put back after a failure (the dancer may then be half pasted). True when
    // an error is recorded or no complete walk is ready.
    bool walk_paste_e();
    // One engine step written as key frames; 1 when an error has been recorded.
    int32_t state_do_f() override;
    // The six parameters' user values, the turning first step and the order on the frame; 0.
    int32_t parameter_save(int32_t frame);
    // Writes one step's walk records (count of them) as key frames from the frame number on,
    // turning by rotation (radians) over the step; with `important` only the step's key
    // moments. Nothing when an error is pending or the figure has no joint map or pose.
    void loco_wlk2dancer(DT_DATA_HNDL record, const GTC_WALK_DATA_TYPE* walk, int32_t count, int32_t* frame,
                         walk_pose* pose, float rotation, uint8_t important);

    DT_DATA_HNDL dancer_get_f() const { return dancer_; }
    DT_DATA_HNDL walk_dancer_get_f() const { return walk_dancer_; }
    int32_t selection_start_get_f() const { return selection_start_; }
    int32_t selection_end_get_f() const { return selection_end_; }

    // The angles (degrees) and their axis order that the walk record gives the human joint of
    // the internal name; (0, 0, 0) for a joint the walk leaves alone.
    static coord3 walk_joint_angles_get(const GTC_WALK_DATA_TYPE& w, const char* joint_name, int16_t* order);

    // The offset of a human joint's mapped joint from the mapped joint of its parent in the
    // pose `values` of the mapped figure; (0, 0, 0) when the joint is not mapped.
    static void mapped_offset_get(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL human, SJV_VALUES_HNDL values,
                                  int16_t joint, coord3* offset);

private:
    // The step's leg and important-frames flag on the frame last written.
    void step_keys_set();
    // walk_joints_ for the first `count` joints of the human figure, none of them turned yet.
    void walk_joints_find(SK_SKELETON_HNDL human, size_t count);
    // The walk record's pose on the human figure: every joint's orientation, set at once
    // (orientations: room for as many as the pose holds).
    void walk_pose_set(SJV_VALUES_HNDL pose, const GTC_WALK_DATA_TYPE& w, std::vector<uq_quaternion>& orientations);

    int32_t document_ = -1;
    DT_DATA_HNDL dancer_ = nullptr;
    DT_DATA_HNDL walk_dancer_ = nullptr;
    int32_t selection_start_ = 0;
    int32_t selection_end_ = 0;
    dt_stamp_type command_stamp_ = 0;
    bool walk_ready_ = false;
    // While walk_do_f runs: the human figure, how the walk turns each of its joints and a pose
    // of it, found once for the whole walk.
    struct walk_joint;
    SK_SKELETON_HNDL walk_human_ = nullptr;
    std::vector<walk_joint> walk_joints_;
    SJV_VALUES_HNDL walk_pose_ = nullptr;
};

// The walk demonstration ---------------------------------------------------------------------
using loco_phrase_type = std::array<intptr_t, 6>;
struct loco_phrase_list_type {
    int32_t count = 0;
    std::vector<loco_phrase_type> phrases;
};
// An empty phrase list.
loco_phrase_list_type phraselist_alloc();
// Appends the phrase; false when the list cannot grow.
bool loco_insert_phrase(loco_phrase_list_type* list, const loco_phrase_type& phrase);
// A new dance (60 frames a second, 1000 frames) with one dancer walking a start step, 10 steps
// and an end step, its windows opened; the document id, or -1 with the error recorded. The
// phrases are not consulted.
int32_t loco_to_dance(const loco_phrase_list_type* phrases);
// Walks the dancer of the document as above and pastes the walk over its first frames; the
// error state.
bool loco_build_keyframes(const loco_phrase_list_type* phrases, int32_t document, DT_DATA_HNDL dancer);
