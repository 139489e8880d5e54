// Local HTML pages drawn into the ports of the 2D layer: a renderer lays a page out with
// litehtml and draws it with cairo and pango inside its rendering rectangle (the layout library
// sits in a module beside the program, zelvatrope_html.so, opened at the first page shown), scrolled by a
// vertical scroll bar of its own when the page is taller than the rectangle. Pages are read
// from local files only: nothing is ever fetched from the network and no script runs; images
// (PNG, JPEG, TIFF) and style sheets come only from the page's own folder (or below it), and
// links to other pages there open in the same renderer.
#pragma once

#include <cstdint>
#include <string>

#include "host/gfx2d/gfx2d.h"

// Error numbers of this layer.
constexpr int16_t HH_FILE_NOT_FOUND_ERR = -43;
constexpr int16_t HH_NOT_A_FILE_ERR = -1302;
constexpr int16_t HH_TOO_LARGE_ERR = -8960; // a page larger than HH_PAGE_BYTES_MAX
constexpr int16_t HH_MEMORY_ERR = -108;
constexpr int16_t HH_NO_MODULE_ERR = -9408; // the layout module is missing beside the program or damaged
constexpr int64_t HH_PAGE_BYTES_MAX = int64_t{16} * 1024 * 1024;
constexpr int16_t HH_SCROLL_BAR_WIDTH = 15;

// Scroll bar states.
enum : int16_t { HH_SCROLL_BARS_OFF = 1, HH_SCROLL_BARS_AUTOMATIC = 2 };

struct hh_renderer;

// Whether pages can be shown here: true (this build has the renderer; a missing layout module
// is told when a page is opened).
bool hh_available_f();
// A new renderer with no page into *out; 0, or the error number (*out null then).
int16_t hh_renderer_create(hh_renderer** out);
// Frees the renderer, its page and its pictures; null is ignored.
void hh_renderer_dispose(hh_renderer* renderer);
// Tests only: the next renderer made fails with `code` (0: none fails).
void hh_fault_inject(int16_t code);
// Tests only: the layout module is looked for at path from the next page opened by a renderer
// without a page yet (null or "": beside the program again).
void hh_module_path_set(const char* path);

// Opens the page at path (absolute) in place of the one shown, scrolled to its top; 0, or the
// error number (the page shown stays): -43 missing, -1302 not a plain file, -8960 too large,
// -9408 the layout module cannot be opened.
int16_t hh_renderer_file_open(hh_renderer* renderer, const std::string& path);
// The page shown ("" before one is opened); its title.
const std::string& hh_renderer_file_get(const hh_renderer* renderer);
const std::string& hh_renderer_title_get(const hh_renderer* renderer);
// The rectangle the page is drawn in (port-local); the page is laid out again for its width.
void hh_renderer_rect_set(hh_renderer* renderer, const hg_rect& rect);
// Scroll bar states (1 off, 2 automatic) across and down; the page is laid out again. Only the
// vertical bar is ever drawn: pages are laid out to the rectangle's width.
void hh_renderer_scroll_bar_state_set(hh_renderer* renderer, int16_t horizontal, int16_t vertical);
// The first page row shown (pixels from the page's top); the page's laid-out height.
int32_t hh_renderer_scroll_get_f(const hh_renderer* renderer);
int32_t hh_renderer_page_height_get_f(const hh_renderer* renderer);
// Active renderers draw their scroll bar in the active look.
void hh_renderer_activate(hh_renderer* renderer, bool active);
// Draws the page (white behind it) and its scroll bar into the port, inside the rectangle.
void hh_renderer_draw(hh_renderer* renderer, hg_port* port);
// A mouse-down at the point (port-local): a click on the scroll bar pages the page, a click on
// a link to a page of the same folder opens it. True when the click was taken.
bool hh_renderer_mouse_down_f(hh_renderer* renderer, hg_point point);
