// The graphics manager: the one drawing interface of the program. Its state side (text,
// pen, patterns, modes, colours and the colour map, the clip stack, screens, cursor, mouse,
// icons, update queries), the 2D shapes, text fitting, picking and rubber-band tracking, and
// the integer 3D projection of the software-drawn views. Everything draws into the current
// port (a window's or an off-screen buffer's); without a current port drawing does nothing.
// Coordinates are 16-bit pixels, local to the current port unless a call says global.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quaternion/matrix_stack.h" // gm_3d_point_type
#include "core/types.h"
#include "core/ui_types.h"
#include "host/gfx2d/gfx2d.h"

using gm_color_index_type = int16_t;

#pragma pack(push, 2)
struct gm_2d_circle_type {
    gm_2d_coord_type v, h, radius;
};
// A polygon in a movable block: size in bytes (10 + 4 x points), bounds, then the points.
struct gm_2d_polygon_type {
    int16_t size;
    gm_2d_rect_type bounds;
    gm_2d_point_type points[1];
};
#pragma pack(pop)
static_assert(sizeof(gm_2d_circle_type) == 6);
static_assert(sizeof(gm_3d_point_type) == 12 && offsetof(gm_3d_point_type, z) == 8);
static_assert(offsetof(gm_2d_polygon_type, bounds) == 2 && offsetof(gm_2d_polygon_type, points) == 10);

using gm_2d_polygon_hndl = zv_handle<gm_2d_polygon_type>;

// Transfer modes the program uses.
constexpr int16_t GM_MODE_COPY = 8;
constexpr int16_t GM_MODE_XOR = 10;
constexpr int16_t GM_MODE_HIGHLIGHT = 50;
// Style bits.
constexpr int16_t GM_STYLE_PLAIN = 0;
constexpr int16_t GM_STYLE_CONDENSED = 32;
constexpr int16_t GM_CLIP_STACK_SIZE = 40;
constexpr int16_t GM_PATTERN_LIST = 950;
constexpr int32_t GM_PROJECTION_DENOMINATOR = 16000;
constexpr uint8_t GM_ELLIPSIS = 0xC9; // in the program's Mac Roman texts

// ---- state (globals the other layers read) ----

extern gm_2d_rect_type gm_clip_stack[GM_CLIP_STACK_SIZE];
extern int16_t gm_clip_stack_top; // index of the top entry, -1 when empty
extern int16_t gm_mouse_adjust_x;
extern int16_t gm_mouse_adjust_y;
extern uint8_t gm_background_pattern_changed;
extern int32_t gm_3d_origin_x;
extern int32_t gm_3d_origin_y;
extern int32_t gm_3d_origin_z;
extern int16_t gm_3d_scale_divisor_x_y;
extern int16_t gm_3d_scale_divisor_z;
extern int16_t gm_3d_scale_shift_z;

// Conversions to and from the drawing layer's rectangle.
inline hg_rect gm_rect_to_hg(const gm_2d_rect_type& r) { return {r.top, r.left, r.bottom, r.right}; }
inline gm_2d_rect_type gm_rect_from_hg(const hg_rect& r) { return {r.top, r.left, r.bottom, r.right}; }

// ---- text, pen and modes ----

// The current font's ascent, descent and leading in pixels (0 without a port).
void gm_text_info_get(int16_t* ascent, int16_t* descent, int16_t* leading);
// Font number, size in points (= pixels; 0 or less means 12) and style bits of the current
// port (1 bold, 2 italic, 4 underline, 8 outline, 16 shadow, 32 condensed, 64 extended; 0
// plain). The getters answer 0 without a port; the setters then do nothing.
void gm_text_font_set(int16_t font);
int16_t gm_text_font_get_f();
void gm_text_size_set(int16_t size);
int16_t gm_text_size_get_f();
void gm_text_style_set(int16_t style);
int16_t gm_text_style_get_f();
// Pen size in pixels; a side of 0 or less draws nothing.
void gm_line_size_set(int16_t width, int16_t height);
// Pen pattern = pattern `index` (from 1) of list 950; an index the list lacks changes nothing.
void gm_pattern_and_line_style_set(int16_t index);
// The same pattern shifted so its origin falls on (h, v).
void gm_pattern_and_line_style_aligned_set(int16_t index, int16_t h, int16_t v);
// The pattern of list 950 at index shifted for (h, v); false when the list lacks it.
bool gm_pattern_aligned_get_f(int16_t index, int16_t h, int16_t v, hg_pattern* out);
// Pen transfer mode: 8 pattern copy, 10 pattern XOR (bitwise: twice restores), 50 highlight
// (background and highlight colours exchanged); other modes draw as pattern copy.
void gm_mode_set(int16_t mode);

// ---- colours ----

// The current port's fore colour (matte ignored); null or no port: nothing.
void gm_color_rgb_foreground_set(const gm_color_type* colour);
// The back colour; restores the white back pattern first when gm_background_pattern_changed.
void gm_color_rgb_background_set(const gm_color_type* colour);
// The current port's back colour (matte 0); white without a port.
void gm_color_rgb_background_get(gm_color_type* out);
// Fore colour = colour-map entry index; unchanged for an index outside the map.
void gm_color_foreground_set(gm_color_index_type index);
// Back colour = entry (index mod count); without a map, 0 black on white, others white on black.
void gm_color_background_set(gm_color_index_type index);
// Entries of colour map 0 (resources "palettes" 0); 0 when missing.
int16_t gm_color_map_size_get_f();
// Copies entry index (red, green, blue and the fourth word as matte); out untouched past the end.
void gm_color_map_get(gm_color_index_type index, gm_color_type* out);
// Changes red, green and blue of entry index in memory; nothing past the end.
void gm_color_map_set(gm_color_index_type index, const gm_color_type* colour);
// Lends colour map 0 to the figure model (joint, dancer and stage floor colours by index).
void gm_skeleton_services_install();

// ---- clip stack ----

void gm_clip_set(const gm_2d_rect_type* rect);      // clip, and replace the top entry when there is one
void gm_clip_push_set(const gm_2d_rect_type* rect); // push and clip; ignored on a full stack
void gm_clip_pop();                                 // drop the top; clip to the new top when one remains
// Push the rectangle narrowed to the clip on top (empty when they do not meet) and clip to it;
// a drawing that clips to its own box this way never paints outside its caller's clip.
void gm_clip_push_within(const gm_2d_rect_type* rect);

// ---- screens and depth ----

// The host screen below the menu bar, global; empty when no screen is open.
void gm_screen_rect_get(gm_2d_rect_type* rect);
// The whole screen's size, and the same without the menu bar's height; 0 when none is open.
void gm_screen_size_whole_get(int16_t* width, int16_t* height);
void gm_screen_size_get(int16_t* width, int16_t* height);
// The screen a window rectangle (global) lies on, or the union of two it spans (allow_span);
// true when it met no screen, lies on the main screen or spans.
bool gm_screen_rect_largest_get_f(gm_2d_rect_type* out, const gm_2d_rect_type* window_rect, bool allow_span);
// Bits per pixel of the screen under the current port: 32; 8 without a port, 1 without a screen.
int16_t gm_screen_depth_get_f();
// The current port's bits per pixel (32); 0 without a port.
int16_t gm_screen_depth_current_get_f();
// 2 to the power of the matching depth; all bits set for depths above 31 bits.
uint32_t gm_colors_available_get_f();
uint32_t gm_colors_available_current_get_f();

// ---- cursor, mouse and icons ----

// 0 the arrow, others numbered cursor `id` of the resources ("cursors": one of the desktop's
// own, or a PNG with its hot spot), shown by the host screen; a missing one is ignored and a
// repeated id does nothing.
void gm_cursor_set(int16_t id, int16_t ignored_a, int16_t ignored_b);
// The last cursor id set, -1 at start.
int16_t gm_cursor_id_get_f();
// Cursor visibility and capture: the host screen draws no cursor of its own, so these do nothing.
void gm_cursor_obscure();
void gm_show_mouse();
void gm_hide_mouse();
void gm_capture_mouse();
void gm_uncapture_mouse();
// Mouse position in the current port's local coordinates plus the mouse adjustment.
void gm_mouse_get(gm_2d_point_type* point);
// Whether the button is down now; and down with no mouse-up waiting since the last mouse-down.
bool gm_mouse_down_f();
bool gm_mouse_still_down_f();
// 2 released, 0 moved out of the tolerance box (start +- tolerances), 1 still held after `ticks`;
// end gets the last position (local).
int16_t gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(gm_2d_point_type start, gm_2d_point_type* end,
                                                                  int16_t h_tolerance, int16_t v_tolerance,
                                                                  int32_t ticks);
// One sample of a mouse-tracking loop: waits at most one tick for the mouse to move or come
// up, puts the mouse (local) in point and answers whether the button is still down. idle_ticks
// (start it at 0) counts the ticks without input: a headless run idle for GM_MOUSE_IDLE_LIMIT
// ticks, whose script has ended, counts as released.
constexpr uint32_t GM_MOUSE_IDLE_LIMIT = 600;
bool gm_mouse_sample_f(gm_2d_point_type* point, uint32_t* idle_ticks);
// Waits (up to 10000 ticks) for any move or the release; false when released.
bool gm_mouse_change_wait(gm_2d_point_type start, gm_2d_point_type* end);
// Both coordinates equal.
bool gm_points_equal_f(gm_2d_point_type a, gm_2d_point_type b);

// An icon record (a movable block).
#pragma pack(push, 2)
struct GM_ICON_TYPE {
    int32_t id;
    uint32_t icon_reference; // 0: none
    int32_t icon_type;       // 'TEMP' + id
    Handle color_icon;       // 0: none
};
#pragma pack(pop)
static_assert(sizeof(GM_ICON_TYPE) == 16);
using gm_icon_hndl = zv_handle<GM_ICON_TYPE>;

// Draws colour icon `id` scaled into rect, else small icon `id`; reports a resource error when neither exists.
void gm_small_icon_plot(int16_t id, const gm_2d_rect_type* rect);
// The icon record of colour icon id (resources/icons/<id>.png); null when missing or out of memory.
gm_icon_hndl gm_icon_get_f(int32_t id);
// Draws the icon scaled into rect of the current port; null is ignored.
void gm_icon_draw(gm_icon_hndl icon, const gm_2d_rect_type* rect);
// Frees the colour icon and the record; null is ignored.
void gm_icon_dispose(gm_icon_hndl icon);
// The record's id and colour-icon handle; 0 for a null icon.
int32_t gm_icon_id_get_f(gm_icon_hndl icon);
Handle gm_icon_data_hndle_get_f(gm_icon_hndl icon);

// ---- updates, start and end ----

// Whether rect meets the current port's visible region (true without a port).
bool gm_rect_needs_updating_f(const gm_2d_rect_type* rect);
bool gm_rect_visable_f(const gm_2d_rect_type* rect);
// Bounds of the current port's visible region; (0, 0, 0, 0) without a port.
void gm_update_rect_get(gm_2d_rect_type* rect);
// Start hook: makes the look painter draw the host screen's window frames; answers 0. End hook: nothing.
int16_t gm_initialize();
void gm_cleanup();

// ---- rectangles ----

// In place: top and bottom move in by dv, left and right by dh (negative values grow it).
void gm_2d_rect_inset(gm_2d_rect_type* rect, int16_t dh, int16_t dv);
// In place: moved by (dh, dv).
void gm_2d_rect_offset(gm_2d_rect_type* rect, int16_t dh, int16_t dv);
// In place: top exchanged with left, bottom with right.
void gm_2d_rect_flip(gm_2d_rect_type* rect);
// The overlap into out; false with out (0, 0, 0, 0) when they do not overlap.
bool gm_2d_rect_intersect(const gm_2d_rect_type* a, const gm_2d_rect_type* b, gm_2d_rect_type* out);
// The smallest rectangle holding both.
void gm_2d_rect_union(const gm_2d_rect_type* a, const gm_2d_rect_type* b, gm_2d_rect_type* out);
// No pixels inside (bottom <= top or right <= left); all four sides equal; point inside
// (bottom and right exclusive).
bool gm_2d_rect_empty(const gm_2d_rect_type* rect);
bool gm_2d_rect_equal_f(const gm_2d_rect_type* a, const gm_2d_rect_type* b);
bool gm_2d_point_in_rect(gm_2d_point_type point, const gm_2d_rect_type* rect);
// In the current port: frame (pen inside the rectangle), paint with the pen, erase to the
// background, invert (bitwise), and exchange background and highlight colours.
void gm_2d_rect_frame(const gm_2d_rect_type* rect);
void gm_2d_rect_fill(const gm_2d_rect_type* rect);
void gm_2d_rect_clear(const gm_2d_rect_type* rect);
void gm_2d_rect_invert(const gm_2d_rect_type* rect);
void gm_2d_rect_hilite(const gm_2d_rect_type* rect);
// In place, between the current port's local and global (screen) coordinates; no port: unchanged.
void gm_2d_rect_local_to_global(gm_2d_rect_type* rect);
void gm_2d_point_local_to_global(gm_2d_point_type* point);
void gm_2d_point_global_to_local(gm_2d_point_type* point);

// ---- lines, ovals and arcs ----

// Pen moves (absolute, relative) and pen-sized lines from the pen (absolute, relative end).
void gm_2d_move_to(int16_t h, int16_t v);
void gm_2d_move(int16_t dh, int16_t dv);
void gm_2d_line_to(int16_t h, int16_t v);
void gm_2d_line(int16_t dh, int16_t dv);
// The pen-sized lines ends[2i] to ends[2i + 1], i < segments, drawn as one shape where the pen
// mode allows (as many moves and lines would draw them); the pen is left at the last end.
void gm_2d_segments_draw(const gm_2d_point_type* ends, int32_t segments);
// The oval in (v - rv, h - rh, v + rv, h + rh), framed or painted; a circle has rh = rv = radius.
void gm_2d_circle_frame(int16_t h, int16_t v, int16_t radius);
void gm_2d_circle_fill(int16_t h, int16_t v, int16_t radius);
void gm_2d_oval_frame(int16_t h, int16_t v, int16_t radius_h, int16_t radius_v);
void gm_2d_oval_fill(int16_t h, int16_t v, int16_t radius_h, int16_t radius_v);
// Frames the arc from start to end degrees; drawn from -(start + 180) over -(end - start)
// degrees of the drawing layer (twelve o'clock, clockwise), each truncated.
void gm_2d_arc_frame(int16_t h, int16_t v, int16_t radius, float start, float end);

// ---- text (Mac Roman bytes) ----

// Width in pixels in the current font, size and style: what drawing advances the pen by;
// 0 for null, a length of 0 or less, or no port.
int16_t gm_2d_str_measure_f(const char* text);
int16_t gm_2d_text_measure_f(const char* text, int16_t length);
// Draws at the pen (baseline) and advances it by the measured width.
void gm_2d_str_draw(const char* text);
void gm_2d_text_draw(const char* text, int16_t length);
// Condensed when too wide; with cut, shortened with an ellipsis until it fits; style plain after.
void gm_2d_str_draw_to_fit(const char* text, int16_t width, bool cut);
// Rotated by angle degrees (counter-clockwise) about the pen plus (centre dh, centre dv).
void gm_rotated_str_draw(const char* text, float angle, int16_t justification, float centre_dv, float centre_dh);
void gm_rotated_text_draw(const char* text, int16_t length, float angle, int16_t justification, float centre_dv,
                          float centre_dh);

// ---- polygons ----

// A cleared block for that many points with the size field set (the caller fills the
// points); null (error reported) when out of memory.
gm_2d_polygon_hndl gm_2d_polygon_create_f(int16_t points);
// Size field = 10 + 4 x points; the block itself is not resized.
void gm_2d_polygon_size_set(gm_2d_polygon_hndl polygon, int16_t points);
// (size - 10) / 4, never more than the block holds; 0 for null.
int16_t gm_2d_polygon_point_count_get_f(gm_2d_polygon_hndl polygon);
// Bounds from the points (unchanged without points).
void gm_2d_polygon_rect_calc(gm_2d_polygon_hndl polygon);
// Removes consecutive duplicate points and sets the size to what is left.
void gm_2d_polygon_compress(gm_2d_polygon_hndl polygon);
// Moves the points and the bounds.
void gm_2d_polygon_offset(gm_2d_polygon_hndl polygon, int16_t dh, int16_t dv);
// Exchanges the vertical and horizontal coordinates of every point; the bounds follow.
void gm_2d_polygon_flip(gm_2d_polygon_hndl polygon);
// Recomputes the bounds and paints (even-odd); frames the lines between consecutive points.
void gm_2d_polygon_fill(gm_2d_polygon_hndl polygon);
void gm_2d_polygon_frame(gm_2d_polygon_hndl polygon);
// Frees the block; null is ignored.
void gm_2d_polygon_dispose(gm_2d_polygon_hndl polygon);
// Kept for callers; does nothing.
void gm_2d_polygon_dump(gm_2d_polygon_hndl polygon);

// ---- point sets and picking ----

// Bounds (min v, min h, max v, max h) of the points; out untouched for count 0.
void gm_2d_points_rect_calc(const gm_2d_point_type* points, int16_t count, gm_2d_rect_type* out);
// Index of the point with the smallest or largest h (x) or v (y); the first wins a tie; 0 when empty.
int16_t gm_2d_index_min_x_get_f(const gm_2d_point_type* points, int16_t count);
int16_t gm_2d_index_max_x_get_f(const gm_2d_point_type* points, int16_t count);
int16_t gm_2d_index_min_y_get_f(const gm_2d_point_type* points, int16_t count);
int16_t gm_2d_index_max_y_get_f(const gm_2d_point_type* points, int16_t count);
// Squared distance from the centre at most the squared radius.
bool gm_2d_point_in_circle(gm_2d_point_type point, const gm_2d_circle_type* circle);
// Within 2 x tolerance of an end, or of the segment between them.
bool gm_2d_point_on_line_f(gm_2d_point_type a, gm_2d_point_type b, gm_2d_point_type point, int16_t tolerance);
// On a segment between consecutive points (closing segment only when the first point repeats).
bool gm_2d_point_on_polygon_f(gm_2d_point_type point, gm_2d_polygon_hndl polygon, int16_t tolerance);
// Inside, on, or within 2 pixels of the polygon; false 3 pixels beyond its bounds.
bool gm_2d_point_in_polygon_f(gm_2d_point_type point, gm_2d_polygon_hndl polygon);
// Whether the rectangle meets the polygon's area.
bool gm_2d_rect_in_polygon_f(const gm_2d_rect_type* rect, gm_2d_polygon_hndl polygon);

// ---- rubber-band tracking ----

using gm_2d_rect_track_function = void (*)(const gm_2d_rect_type* rect, bool in_area, void* reference);
using gm_2d_polygon_track_function = void (*)(gm_2d_polygon_hndl polygon, bool in_area, void* reference);
// Drags the rectangle's outline (XOR, pattern 4) kept inside limit while the button is down;
// true and rect moved when released inside area.
bool gm_2d_rect_track_f(gm_2d_rect_type* rect, const gm_2d_rect_type* limit, const gm_2d_rect_type* area,
                        gm_2d_point_type start, gm_2d_rect_track_function callback, void* reference);
// The same for a polygon's outline (limit may be null); false with nothing drawn when out of memory.
bool gm_2d_polygon_track_f(gm_2d_polygon_hndl polygon, const gm_2d_rect_type* limit, const gm_2d_rect_type* area,
                           gm_2d_point_type start, gm_2d_polygon_track_function callback, void* reference);

// ---- 3D projection ----

// The view origin: screen offsets x, y (pixels) and the perspective base z.
void gm_3d_view_origin_set(int32_t x, int32_t y, int32_t z);
void gm_3d_view_origin_point_get(gm_3d_point_type* point);
void gm_3d_view_origin_point_set(const gm_3d_point_type* point);
// Stores the x-y divisor for the callers that read it back (the projection does not use it).
void gm_3d_scale_x_y_set(int16_t divisor);
void gm_3d_scale_z_set(int16_t divisor); // shift = floor(log2(divisor)); 0 for divisors below 1
// h = x k / 16000 + origin x, v = y k / 16000 + origin y, k = (z >> shift) + origin z.
void gm_3d_project_one(gm_2d_point_type* out, const gm_3d_point_type* point);
// Projects count points into out, in batches of 32000; count 0 or less does nothing.
void gm_3d_to_2d_project(gm_2d_point_type* out, const gm_3d_point_type* points, int32_t count);
void gm_3d_to_2d_project_short(gm_2d_point_type* out, const gm_3d_point_type* points, int16_t count);
// Screen point back to x, y at the point's own depth; a zero divisor k is refused (error, point unchanged).
void gm_3d_inverse_project_one(gm_3d_point_type* point, const gm_2d_point_type* screen);
// Screen point (x, y) onto the floor plane; a zero origin z is refused (error, point unchanged).
void gm_3d_screen_to_point_project(gm_3d_point_type* out, const gm_3d_point_type* screen, int32_t ignored);
// Shifts the points so the lowest y (starting from 16384) becomes 0; answers that y.
int32_t gm_3d_floor_y(gm_3d_point_type* points, int32_t count);
int32_t gm_3d_floor_y_short(gm_3d_point_type* points, int16_t count);
// Smallest y starting from 16384; largest y starting from -16384.
int32_t gm_3d_min_y_find(const gm_3d_point_type* points, int32_t count);
int32_t gm_3d_min_y_find_short(const gm_3d_point_type* points, int16_t count);
int32_t gm_3d_max_y_find(const gm_3d_point_type* points, int32_t count);
// y -= dy for each point.
void gm_3d_y_subtract_short(gm_3d_point_type* points, int16_t count, int32_t dy);
// Index of the smallest z below 32000 (the first wins a tie); 0 when none is below.
int16_t gm_3d_index_min_z_get_f(const gm_3d_point_type* points, int16_t count);
