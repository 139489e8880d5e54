// Two items of the playback control panel: the tempo item (item kind 24), a logarithmic scale
// from 0.1 to 10 (1 in the middle) with a triangular marker that shows and sets the tempo of
// the front dance, and the continuous-play button (item kind 26), shown inverted while
// playback loops. Both are function-table items.
#pragma once

#include <cstdint>

#include "view_framework/view_old.h"
#include "platform/graphics_manager.h"

constexpr int16_t TP_TEMPO_ITEM_KIND = 24;
constexpr int16_t CN_CONTINUOUS_PLAY_ITEM_KIND = 26;
constexpr float TP_TEMPO_MIN = 0.1f, TP_TEMPO_MAX = 10.0f;
constexpr int16_t TP_TRACK_INSET = 16; // the track runs 16 pixels in from each side
constexpr int16_t TP_TEMPO_STEP = 10;  // a drag sets the tempo in steps of 10 pixels
constexpr int16_t TP_ICON_FASTER = 2100, TP_ICON_SLOWER = 2101, CN_ICON_CONTINUOUS = 2300;

// The tempo the item shows: the front dance's; 0 without a dance or when it has no window.
float tp_control_panel_tempo_get_f(vic_view_item_class* item);
// A new marker for the tempo (the caller disposes it): a triangle pointing up whose apex
// stands at the tempo's place on the scale; null when it cannot be made.
gm_2d_polygon_hndl tp_control_panel_polygon_get_f(vic_view_item_class* item, float tempo);

// ---- item messages ----
// 12: on 3D-style controls the update rectangle gets the controls' background.
int32_t tp_control_panel_tempo_function_clear(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// 0: the two icons, the scale with its middle tick and the marker; nothing at tempo 0.
int32_t tp_control_panel_tempo_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// 7: the marker jumps under the click and follows the drag along the track; on release the
// front dance takes the tempo where it stops (in 10-pixel steps). A refused drag, tempo 0 or a
// track no wider than the marker changes nothing.
int32_t tp_control_panel_tempo_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE tp_control_panel_tempo_item_function_table[];

// 0: the framed button with its icon, inverted while the continuous_play preference is set.
int32_t cn_continuous_play_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// 7: runs the command assigned to the item.
int32_t cn_continuous_play_view_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE cn_continuous_play_view_item_function_table[];

// Installs both item kinds' tables; the windows' install calls it.
void cp_control_panel_items_install();
