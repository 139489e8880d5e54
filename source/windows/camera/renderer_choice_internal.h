// The default renderer among the renderer components, apart from where they come from.
#pragma once

#include <cstdint>

#include "render/low_level_renderer.h"

// The default among `count` renderers given in the component manager's order (null: a
// component that cannot be used): the first whose parameter 'DEFA' answers true with 1,
// else the first usable one; -1 when none is. *asked tells whether the renderer asked for it.
int32_t ric_default_renderer_index_pick_f(llri_low_level_renderer_intf* const* renderers, int32_t count, bool* asked);
