// Edit > Skeleton Information > Edit Joint Map… of a dance: the joint-map editor on the map
// that carries motion onto the selected dancer's figure, from the human figure or, with two
// dancers selected, from the first one's figure to the second's. OK stores the edited map with
// both figures (the dance is then changed, so the map is saved with it); Cancel changes nothing.
#pragma once

#include <cstdint>

constexpr int16_t JMW_COMMAND_EDIT_JOINT_MAP = 225;

// Target: the dance document. Phase 0: enabled when the dance's front window has a selected
// dancer whose figure places its joints otherwise than the source figure (one a map is needed
// for). Phase 1 runs the editor on the best map between the two (stored, reversed or guessed
// by names). Answers 1; other phases 255.
uint8_t jmw_command_function_joint_map_edit_f(int16_t command, intptr_t parameter, int32_t document, char phase);
