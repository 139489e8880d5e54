// A big dance for trying the program at scale: dancers on the built-in human figure, keyed at
// a steady step over many frames with poses that swing every joint a little, each dancer and
// joint at its own pace, so that no two cells show the same body.
#pragma once

#include <cstdint>
#include <string>

// A new dance document of `dancers` dancers over `frames` frames, a body key every `key_step`
// frames (1: every frame) and a location and a turn key every tenth key. The built-in figures
// are read from `resources` (the program's resources folder). The document's id, or -1 with
// the error on the stack.
int32_t bd_big_dance_make_f(const std::string& resources, int32_t dancers, int32_t frames, int32_t key_step);
