// Which renderer draws a document. The choice is kept by name in the 'RSTn' record of the
// document's screen render settings; the preferences document keeps one too, which serves
// documents that have none and follows every choice made, so new documents start with the
// renderer chosen last. A renderer's own configuration bytes are kept beside it, keyed by the
// renderer's id. Renderers are the component manager's renderer components ('rndr'); the
// built-in OpenGL renderer serves where there is none.
#pragma once

#include <cstdint>

#include "component_manager/component_manager.h"
#include "dt_data/dt_data.h"
#include "render/low_level_renderer.h"

constexpr int32_t RIC_PREFERENCES_DOCUMENT = -1; // the `document` naming the preferences document

// A new built-in OpenGL renderer holding the caller's reference (not yet bound to a view); null
// when out of memory. The name is not used.
llri_low_level_renderer_intf* ric_renderer_built_in_f(const char* name);
// The agent's renderer interface (its library loaded until it is given back); null, with
// "Error retrieving renderer component %s" or the component's own error text reported, when
// the component gives none or reports an error. Null for a null agent.
llri_low_level_renderer_intf* ric_renderer_interface_get_f(cca_component_agent_class* agent);
// Hands a renderer obtained here back: a component's to the component manager, the built-in
// one released (deleted with its last reference). Call its exit_f first. Nothing for null.
void ric_release_chosen_renderer(llri_low_level_renderer_intf* renderer);
// The renderer component of that name; a built-in renderer without a component manager or
// when no renderer component has the name. Null when it cannot be made or the component fails.
llri_low_level_renderer_intf* ric_get_renderer_by_name_f(const char* name);
// The document's chosen renderer, whose component's own name becomes the choice; a built-in
// one without a manager, a choice or a component of that name. Null when the component fails.
llri_low_level_renderer_intf* ric_get_chosen_renderer_f(int32_t document);
// The default renderer: without a component manager a built-in one, whose name becomes the
// document's choice (and the preferences'); with no renderer components a built-in one (the
// choice left alone); otherwise the component that asks to be the default ('DEFA' answering 1,
// remembered until the program quits), else the first that works, whose name becomes the
// choice. Null when components exist but none works.
llri_low_level_renderer_intf* ric_default_renderer_get_f(int32_t document);
// Copies the renderer name chosen for the document (RIC_PREFERENCES_DOCUMENT: the preferences
// document) into `buffer` (256 bytes): its own, else the preferences document's; false, buffer
// untouched, when neither has one. Adds the screen settings to a document without them.
bool ric_current_renderer_name_get_f(int32_t document, char* buffer);
// Stores the name (cut to 255 characters) as the preferences document's choice, then as the
// document's; true when the document's is stored (false for RIC_PREFERENCES_DOCUMENT).
bool ric_current_renderer_name_set_f(int32_t document, const char* name);
// Stores the renderer's configuration bytes in the document's screen settings ('RSTC' record
// of the renderer's id, replaced or appended); true when stored or when the renderer has none,
// false when the settings or the record cannot be had (error on the stack) or the renderer
// refuses to give them.
bool ric_save_render_settings_f(int32_t document, llri_low_level_renderer_intf* renderer);
// The same into a settings directory of the caller's ('RSTS', screen or export).
bool ric_save_render_settings_into_f(DT_DATA_HNDL settings, llri_low_level_renderer_intf* renderer);
