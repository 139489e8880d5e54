// The render view: a view that draws through a renderer instead of the 2D graphics layer. It
// holds the bound renderer (not owned: whoever binds it obtains and releases it) and runs the
// rendering pass: start, submit the scene, stop, again while the renderer asks for another
// pass. Subclasses give the scene in objects_submit_f; the viewing state is the 3D view's.
#pragma once

#include <cstdint>

#include "view_framework/view_3d.h"
#include "render/low_level_renderer.h"

constexpr int16_t RNV_VIEW_KIND = 1000;

class rnv_render_view_class : public v3c_view_3d_class {
public:
    llri_low_level_renderer_intf* renderer_get_f() const { return renderer_; }
    // Binds the renderer; the previous one is not released.
    void renderer_set(llri_low_level_renderer_intf* renderer) { renderer_ = renderer; }
    // An untitled 3D view of kind 1000 with those relative bounds; true when no error was recorded.
    bool render_view_init(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right);

    // ---- virtual operations added, in slot order ----
    // The scene in passes (at most LLR_PASSES_MAX) under the wait cursor; true when the
    // renderer's last answer was LLR_DONE. False without a renderer.
    virtual bool submit_f();
    // Submits the scene's content; whether it went well. Nothing here: true.
    virtual bool objects_submit_f();

private:
    llri_low_level_renderer_intf* renderer_ = nullptr;
};
