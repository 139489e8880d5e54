// Types and constants that the model, the platform and the windows share: 16-bit screen
// points and rectangles, 16-bit-per-channel colours, the view windows' errors, the window kinds
// and the window layers.
// Defined here once so that any header of any layer can be included beside any other.
#pragma once

#include <cstddef>
#include <cstdint>

using gm_2d_coord_type = int16_t;

#pragma pack(push, 2)
struct gm_2d_point_type {
    gm_2d_coord_type v, h;
};
// The same point stored y first, as dance selections keep their last click.
struct GM_2D_POINT_SHORT_TYPE {
    gm_2d_coord_type y, x;
};
struct gm_2d_rect_type {
    gm_2d_coord_type top, left, bottom, right; // bottom and right exclusive
};
using GM_2D_RECT_TYPE = gm_2d_rect_type;
using GM_2D_RECT_SHORT_TYPE = gm_2d_rect_type;
// A colour as the colour map and the stored joint colours ('COLR') keep it: 0..65535 a channel.
struct gm_color_type {
    uint16_t red, green, blue, matte;
};
using GM_COLOR_TYPE = gm_color_type;
#pragma pack(pop)
static_assert(sizeof(gm_2d_point_type) == 4 && offsetof(gm_2d_point_type, h) == 2);
static_assert(sizeof(GM_2D_POINT_SHORT_TYPE) == 4 && offsetof(GM_2D_POINT_SHORT_TYPE, x) == 2);
static_assert(sizeof(gm_2d_rect_type) == 8 && offsetof(gm_2d_rect_type, right) == 6);
static_assert(sizeof(gm_color_type) == 8 && offsetof(gm_color_type, matte) == 6);

// Errors of the view windows (manager 11): every window slot taken, a window's contents not made.
enum : int32_t {
    VW_ERROR_NO_SLOT = 1,
    VW_ERROR_CREATE = 2,
};

// Window kinds: what a view window is. A kind's display name is string 15045 + kind; a kind
// below 0 is a window of the system. -1 matches any kind in searches.
constexpr int16_t VW_WINDOW_KIND_ANY = -1;
constexpr int16_t VW_WINDOW_KIND_STATUS = 0;
constexpr int16_t VW_WINDOW_KIND_FIGURE_EDITOR = 1;
constexpr int16_t VW_WINDOW_KIND_STAGE = 2;
constexpr int16_t VW_WINDOW_KIND_STANCE_PALETTE = 3;
constexpr int16_t VW_WINDOW_KIND_TIMELINE = 4;
constexpr int16_t VW_WINDOW_KIND_STANCE_EDIT = 5;
constexpr int16_t VW_WINDOW_KIND_PRINT_PREVIEW = 6;
constexpr int16_t VW_WINDOW_KIND_CONTROL_PANEL = 7;
constexpr int16_t VW_WINDOW_KIND_FLOATING = 8;
constexpr int16_t VW_WINDOW_KIND_PICTURES = 9;
constexpr int16_t VW_WINDOW_KIND_JOINT_MAP_VIEWER = 10;
constexpr int16_t VW_WINDOW_KIND_DIALOG_NO_SHOW = 12;
constexpr int16_t VW_WINDOW_KIND_MOVIE = 13;
constexpr int16_t VW_WINDOW_KIND_FILE_BROWSER = 14;
constexpr int16_t VW_WINDOW_KIND_CAMERA = 15;
constexpr int16_t VW_WINDOW_KIND_MOVIE_CHOICE = 19;
constexpr int16_t VW_WINDOW_KIND_EXPORT = 20;
constexpr int16_t VW_WINDOW_KIND_STAGE_MAKER = 21;
constexpr int16_t VW_WINDOW_KIND_PASTE_SPECIAL = 22;
constexpr int16_t VW_WINDOW_KIND_TEXTURE = 23;
constexpr int16_t VW_WINDOW_KIND_THIN_KEY_FRAMES = 24;
constexpr int16_t VW_WINDOW_KIND_RENDERER = 25;
constexpr int16_t VW_WINDOW_KIND_WALK_GENERATOR = 26;
constexpr int16_t VW_WINDOW_KIND_DATA_BROWSER = 27;
constexpr int16_t VW_WINDOW_KIND_FIGURE_SELECT = 28;
constexpr int16_t VW_WINDOW_KIND_MOVIE_LABEL = 31;
constexpr int16_t VW_WINDOW_KIND_WINDOW_SWITCH = 33;
constexpr int16_t VW_WINDOW_KIND_SNAP_TO_FIGURE = 34;
constexpr int16_t VW_WINDOW_KIND_VIDEO = 35;
constexpr int16_t VW_WINDOW_KIND_MIRROR = 36;
constexpr int16_t VW_WINDOW_KIND_FILTER_PREFERENCES = 38;
constexpr int16_t VW_WINDOW_KIND_CONVERT = 39;
constexpr int16_t VW_WINDOW_KIND_PALETTE_MENU = 40;
constexpr int16_t VW_WINDOW_KIND_JOB = 41;
constexpr int16_t VW_WINDOW_KIND_LAST_STORED = 41; // the last kind a stored placement may name
constexpr int16_t VW_WINDOW_KIND_COMMAND_KEYS = 100;
constexpr int16_t VW_WINDOW_KIND_PLUG_INS = 101;
// The per-kind tables (template rows, dance-window operations) hold kinds 0 to this less one;
// a kind's install beyond them is refused.
constexpr int16_t VW_WINDOW_KIND_TABLE_SIZE = 128;

// Window layers: the layer of modal dialogs stands in front of the floating palettes, which
// stand in front of the document windows. -1 matches any layer in searches and is the layer
// of no window.
constexpr int16_t VW_LAYER_ANY = -1;
constexpr int16_t VW_LAYER_NONE = -1;
constexpr int16_t VW_LAYER_MODAL = 1;
constexpr int16_t VW_LAYER_FLOATING = 4;
constexpr int16_t VW_LAYER_DOCUMENT = 32000;
