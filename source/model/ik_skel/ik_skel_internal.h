// What the IK skeleton and its handles share: joint tests, single bits of joint masks, default
// settings, and releasing a record's handles.
#pragma once

#include <cstdint>

#include "ik_skel/ik_skel.h"

// 0 <= joint < the skeleton's joint count.
bool ik_joint_valid(const IK_SKEL* skel, int16_t joint);
// Bit j of a joint mask; j outside 0..671 reads false and is not written.
bool ik_bit_get(const uint32_t* mask, int16_t joint);
void ik_bit_set(uint32_t* mask, int16_t joint, bool on);
// All zero, weight 1.0.
IK_JOINT_INFO ik_settings_default();
// The joint's settings, or the defaults when it has none.
IK_JOINT_INFO ik_settings_get(const IK_SKEL* skel, int16_t joint);
// Whether bit flag of the joint's ui_mask is set (the mask lies unaligned in the settings: it is
// only ever copied).
bool ik_ui_flag(const IK_SKEL* skel, int16_t joint, int16_t flag);
// Frees every handle of the record and its locks without touching the skeleton.
void ik_handles_release(IK_SKEL* skel);
