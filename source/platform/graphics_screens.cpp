// The graphics manager's screens, depth, cursor, mouse and icons over the host screen and
// event queue.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/events/events.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/graphics_manager.h"
#include "platform/graphics_manager_internal.h"

namespace {

// Answers questions about screens, depth and mouse by asking the host and converting its global
// coordinates to those of the current port. Cursors and icons are looked up by number among the
// resources: PNG files are decoded on demand, and small icons fall back to one-bit rows when there
// is no colour version. Decoded colour icons stay in a cache for the life of the program, while
// gm_icon_get_f hands out separate copies that the caller disposes of. The position functions
// depend on the current port, so it must be set before they are called.
constexpr int16_t RES_NOT_FOUND = -192;
constexpr int16_t SMALL_ICON_SIZE = 16;
// -1 means no cursor was asked for yet, so that a first request for cursor 0 is not taken as a
// repeat.
int16_t last_cursor_id = -1;

gm_2d_rect_type screen_from_hs(const hs_rect& r) { return {r.top, r.left, r.bottom, r.right}; }

int32_t area_of(const gm_2d_rect_type& r) { return int32_t(r.bottom - r.top) * int32_t(r.right - r.left); }

// The local position of a global point in the current port.
gm_2d_point_type local_of(hs_point global) {
    gm_2d_point_type p{global.v, global.h};
    gm_2d_point_global_to_local(&p);
    return p;
}

// A colour icon's pixels: premultiplied BGRA rows, width x 4 bytes each.
struct colour_icon_type {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels; // empty when there is no such icon
};

// The colour icon of that id, a PNG among the resources; read once and kept, as a resource stays
// loaded once read (a row of the timeline plots the same few icons again and again).
const colour_icon_type& colour_icon_find(int32_t id) {
    // References to map entries stay valid when others are added, which lets callers hold the
    // returned icon.
    static std::map<int32_t, colour_icon_type> loaded;
    if (auto found = loaded.find(id); found != loaded.end()) return found->second;
    // The entry is made before the file is tried, so a failed load is remembered as an empty icon
    // and is not tried again.
    colour_icon_type& icon = loaded[id];
    const std::string& folder = hr_resources_folder();
    if (folder.empty()) return icon;
    const std::string path = folder + "/icons/" + std::to_string(id) + ".png";
    uint8_t* pixels = hg_png_load(path.c_str(), &icon.width, &icon.height);
    if (!pixels) return icon;
    icon.pixels.assign(pixels, pixels + size_t(icon.width) * size_t(icon.height) * 4);
    hg_png_free(pixels);
    return icon;
}

// The colour icon of that id as a handle {width, height, BGRA pixels}; null when there is none.
Handle colour_icon_load(int32_t id) {
    const colour_icon_type& found = colour_icon_find(id);
    if (found.pixels.empty()) return Handle();
    // Two 4-byte sizes, then the pixels: a 16 x 16 icon takes 8 + 1024 = 1032 bytes.
    Handle icon = mm_handle_create_f(int32_t(8 + found.pixels.size()));
    if (icon) {
        std::memcpy(*icon, &found.width, 4);
        std::memcpy(*icon + 4, &found.height, 4);
        std::memcpy(*icon + 8, found.pixels.data(), found.pixels.size());
    }
    return icon;
}

// Draws a colour icon's pixels scaled into rect of the current port.
void colour_icon_pixels_draw(int32_t width, int32_t height, uint8_t* pixels, const gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    if (!port || !rect || width <= 0 || height <= 0) return;
    const hg_surface surface{width, height, width * 4, pixels};
    hg_surface_over(&surface, port, gm_rect_to_hg(*rect));
}

// Draws a colour icon handle scaled into rect of the current port.
void colour_icon_draw(Handle icon, const gm_2d_rect_type* rect) {
    // The sizes can only be read from a block that holds the 8 bytes of the header.
    if (!icon || mm_handle_size_get_f(icon) < 8) return;
    int32_t width = 0, height = 0;
    std::memcpy(&width, *icon, 4);
    std::memcpy(&height, *icon + 4, 4);
    if (width <= 0 || height <= 0 || mm_handle_size_get_f(icon) < 8 + width * height * 4) return;
    colour_icon_pixels_draw(width, height, reinterpret_cast<uint8_t*>(*icon + 8), rect);
}

} // namespace

// ---- screens and depth ----

void gm_screen_rect_get(gm_2d_rect_type* rect) {
    hs_rect r{};
    hs_screen_available_rect_get(&r);
    if (rect) *rect = screen_from_hs(r);
}

void gm_screen_size_whole_get(int16_t* width, int16_t* height) {
    hs_rect r{};
    hs_screen_rect_get(&r);
    if (width) *width = int16_t(r.right - r.left);
    if (height) *height = int16_t(r.bottom - r.top);
}

void gm_screen_size_get(int16_t* width, int16_t* height) {
    int16_t h = 0;
    gm_screen_size_whole_get(width, &h);
    // The width is that of the whole screen; only the height loses the menu bar, and it stops at
    // 0.
    if (height) *height = int16_t(h > HS_MENU_BAR_HEIGHT ? h - HS_MENU_BAR_HEIGHT : 0);
}

bool gm_screen_rect_largest_among_f(const gm_screen_description* screens, int16_t count, gm_2d_rect_type* out,
                                    const gm_2d_rect_type* window_rect, bool allow_span) {
    if (!out || !window_rect || !screens || count < 1) return true;
    *out = screens[0].bounds;
    // Stays -1 until a screen overlaps the window. If none does, the main screen's full bounds,
    // set just above, remain the answer.
    int16_t best = -1;
    int32_t best_area = 0;
    bool span = false;
    gm_2d_rect_type spanned{};
    for (int16_t i = 0; i < count; ++i) {
        gm_2d_rect_type meet{};
        gm_2d_rect_intersect(&screens[i].available, window_rect, &meet);
        const int32_t area = gm_2d_rect_empty(&meet) ? 0 : area_of(meet);
        // A best screen always has an area above 0, so neither division below can meet a zero.
        if (allow_span && best >= 0 && area > 0) {
            // Two screens are spanned when their shares are comparable. Against a best of 300, a
            // share of 101 spans (300 / 101 = 2) but 100 does not (3); 1199 spans (3) but 1200
            // does not (4) and cancels an earlier span.
            if (area / best_area < 4 && best_area / area < 3) {
                // Joins this screen with the best one so far, so it has to happen before best is
                // updated below. With a third screen the union is made anew from two screens, not
                // extended.
                gm_2d_rect_union(&screens[i].bounds, &screens[best].bounds, &spanned);
                span = true;
            } else if (area / best_area >= 4) {
                span = false;
            }
        }
        // Strictly larger, so the earlier screen wins a tie.
        if (area > best_area) {
            best = i;
            best_area = area;
        }
    }
    // A span gives full bounds, menu bar included, while a single screen gives only its window
    // area.
    if (span)
        *out = spanned;
    else if (best >= 0)
        *out = screens[best].available;
    // False only when one screen other than the main one was chosen.
    return best < 0 || best == 0 || span;
}

// With a single host screen the result is always true and nothing is ever spanned: out becomes the
// window area if the window touches it, otherwise the full bounds.
bool gm_screen_rect_largest_get_f(gm_2d_rect_type* out, const gm_2d_rect_type* window_rect, bool allow_span) {
    hs_rect whole{}, available{};
    hs_screen_rect_get(&whole);
    hs_screen_available_rect_get(&available);
    const gm_screen_description main_screen{screen_from_hs(whole), screen_from_hs(available)};
    return gm_screen_rect_largest_among_f(&main_screen, 1, out, window_rect, allow_span);
}

int16_t gm_screen_depth_get_f() {
    // Without a current port the answer is a fixed 8, whether or not the host screen is open.
    if (!hg_current_port_get()) return 8;
    return hs_screen_is_open_f() ? 32 : 1;
}

int16_t gm_screen_depth_current_get_f() {
    hg_port* port = hg_current_port_get();
    return port ? hg_port_pixmap_get(port).pixel_size : 0;
}

namespace {
// Two to the power of the depth: 1 gives 2, 8 gives 256. Shifting a 32-bit value by 32 is
// undefined, so from 32 up all bits are set instead, and a negative depth counts as 0.
uint32_t colours_for(int16_t depth) { return depth > 31 ? 0xFFFFFFFFu : (uint32_t(1) << std::max<int16_t>(depth, 0)); }
} // namespace

uint32_t gm_colors_available_get_f() { return colours_for(gm_screen_depth_get_f()); }
uint32_t gm_colors_available_current_get_f() { return colours_for(gm_screen_depth_current_get_f()); }

// ---- cursor and mouse ----

void gm_cursor_set(int16_t id, int16_t, int16_t) {
    if (id == last_cursor_id) return;
    // Recorded before the cursor is looked up, so a number that turns out to be missing is still
    // reported by gm_cursor_id_get_f and is not looked up again while it stays the latest.
    last_cursor_id = id;
    if (id == 0) {
        hs_cursor_set(HS_CURSOR_ARROW);
        return;
    }
    // A numbered cursor is one of the desktop's own or a PNG with its hot spot; a missing one
    // leaves the cursor as it is.
    const nlohmann::json* cursor = hr_resource_get("cursors", id);
    if (!cursor || !cursor->is_object()) return;
    // A system name takes precedence over a file; an unknown name changes nothing.
    if (cursor->contains("system")) {
        static const std::pair<const char*, hs_cursor_kind> kinds[] = {{"arrow", HS_CURSOR_ARROW},
                                                                       {"ibeam", HS_CURSOR_IBEAM},
                                                                       {"cross", HS_CURSOR_CROSS},
                                                                       {"watch", HS_CURSOR_WATCH},
                                                                       {"hand", HS_CURSOR_HAND}};
        const std::string name = cursor->value("system", std::string());
        for (const auto& [text, kind] : kinds)
            if (name == text) hs_cursor_set(kind);
        return;
    }
    const std::string file = cursor->value("file", std::string());
    // The hot spot must be exactly two whole numbers, or the cursor on screen stays.
    const nlohmann::json hot = cursor->value("hot", nlohmann::json::array());
    // Only a file of the cursors folder itself.
    if (file.empty() || std::filesystem::path(file).filename().string() != file || file == ".." || !hot.is_array() ||
        hot.size() != 2 || !hot[0].is_number_integer() || !hot[1].is_number_integer())
        return;
    const std::string path = hr_resources_folder() + "/cursors/" + file;
    int32_t width = 0, height = 0;
    uint8_t* pixels = hg_png_load(path.c_str(), &width, &height);
    if (!pixels) return;
    hs_cursor_image_set_e(hs_surface{width, height, width * 4, pixels},
                          hs_point{hot[0].get<int16_t>(), hot[1].get<int16_t>()});
    hg_png_free(pixels);
}
int16_t gm_cursor_id_get_f() { return last_cursor_id; }
void gm_cursor_obscure() {}
void gm_show_mouse() {}
void gm_hide_mouse() {}
void gm_capture_mouse() {}
void gm_uncapture_mouse() {}

void gm_mouse_get(gm_2d_point_type* point) {
    if (!point) return;
    hs_point global{};
    he_mouse_get(&global);
    *point = local_of(global);
    // The adjustment is in local coordinates, so it is added after the conversion.
    point->h = int16_t(point->h + gm_mouse_adjust_x);
    point->v = int16_t(point->v + gm_mouse_adjust_y);
}

bool gm_mouse_down_f() { return he_button_f(); }
bool gm_mouse_still_down_f() { return he_still_down_f(); }

// Returns true while the button is held, waiting at most one tick. The caller keeps idle_ticks
// between calls, starting from 0; it must not be null, whereas point may be.
bool gm_mouse_sample_f(gm_2d_point_type* point, uint32_t* idle_ticks) {
    hs_point at{};
    he_mouse_get(&at);
    // A rectangle of one pixel, so any movement ends the wait.
    const hs_rect still{at.v, at.h, int16_t(at.v + 1), int16_t(at.h + 1)};
    const uint32_t before = hs_ticks_f();
    EventRecord event{};
    bool released = false;
    if (he_event_next_wait_f(HE_M_UP_MASK | HE_OS_MASK, &event, 1, &still)) {
        *idle_ticks = 0;
        // An event carries its own position, which for a release is where the button came up and
        // not where the mouse is by now.
        at = event.where;
        released = event.what == HE_MOUSE_UP;
    } else {
        *idle_ticks += hs_ticks_f() - before;
    }
    if (point) {
        *point = local_of(at);
        point->h = int16_t(point->h + gm_mouse_adjust_x);
        point->v = int16_t(point->v + gm_mouse_adjust_y);
    }
    // A headless run whose script ended holds no button any more.
    const bool input_ended = hs_screen_backend_get_f() == HS_BACKEND_HEADLESS && *idle_ticks >= GM_MOUSE_IDLE_LIMIT;
    // The button is asked as well, which catches a release that did not arrive as an event.
    return !released && !input_ended && he_button_f();
}

// Returns 2 when the button was released, 0 when another event such as a move came first, and 1
// when the time ran out.
int16_t gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(gm_2d_point_type start, gm_2d_point_type* end,
                                                                  int16_t h_tolerance, int16_t v_tolerance,
                                                                  int32_t ticks) {
    // The host compares global positions, so the local start has to be converted before the box is
    // made.
    gm_2d_point_local_to_global(&start);
    // Within the tolerances, both ends included, the mouse has not moved: a tolerance of 0
    // still holds the start point, so waiting ends on the first real move.
    const hs_rect box{int16_t(start.v - v_tolerance), int16_t(start.h - h_tolerance),
                      int16_t(start.v + v_tolerance + 1), int16_t(start.h + h_tolerance + 1)};
    const uint32_t began = hs_ticks_f();
    // Zero or negative ticks make a single poll.
    const uint32_t limit = ticks > 0 ? uint32_t(ticks) : 0;
    EventRecord event{};
    int16_t result = 1;
    for (;;) {
        // Unsigned subtraction stays right when the tick counter wraps round.
        const uint32_t elapsed = hs_ticks_f() - began;
        const uint32_t left = elapsed < limit ? limit - elapsed : 0;
        if (he_event_next_wait_f(HE_M_UP_MASK | HE_OS_MASK, &event, left, &box)) {
            result = event.what == HE_MOUSE_UP ? 2 : 0;
            break;
        }
        // The host may come back early without an event; the loop then waits only for the time
        // that is left.
        if (hs_ticks_f() - began >= limit) break;
    }
    if (end) *end = local_of(event.where);
    return result;
}

bool gm_mouse_change_wait(gm_2d_point_type start, gm_2d_point_type* end) {
    // Anything but a release counts as true, including 10000 ticks without movement, so callers
    // must not take true as proof of a move. The start is passed by value, so start and end may be
    // the same variable.
    return gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(start, end, 0, 0, 10000) != 2;
}

bool gm_points_equal_f(gm_2d_point_type a, gm_2d_point_type b) { return a.v == b.v && a.h == b.h; }

// ---- icons ----

void gm_small_icon_plot(int16_t id, const gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    if (!port || !rect) return;
    const colour_icon_type& colour = colour_icon_find(id);
    if (!colour.pixels.empty()) {
        // The port made over the kept pixels only reads them.
        colour_icon_pixels_draw(colour.width, colour.height, const_cast<uint8_t*>(colour.pixels.data()), rect);
        return;
    }
    // The one-bit small icon, 16 rows of 16 bits, copied: 1 bits in the fore colour, 0 bits in the back colour.
    const nlohmann::json* rows = hr_resource_get("small_icons", id);
    // Fewer than 16 rows is treated like a missing icon: the error is reported and the rectangle
    // is not erased.
    if (!rows || !rows->is_array() || rows->size() < size_t(SMALL_ICON_SIZE)) {
        em_error_report(RES_NOT_FOUND, EM_MANAGER_PLATFORM);
        return;
    }
    const int32_t width = rect->right - rect->left, height = rect->bottom - rect->top;
    // Paints the back colour for all 0 bits at once, leaving only the 1 bits to draw.
    hg_rect_draw(port, gm_rect_to_hg(*rect), HG_ERASE);
    for (int32_t y = 0; y < height; ++y) {
        // Picks the nearest source row: at height 32, y = 0 and 1 use row 0 and y = 31 uses row
        // 15. An empty rectangle never enters the loop, so the division is not reached with 0.
        const auto& row = (*rows)[size_t(y * SMALL_ICON_SIZE / height)];
        const uint16_t bits = row.is_number() ? row.get<uint16_t>() : 0;
        for (int32_t x = 0; x < width; ++x) {
            // The highest bit is the leftmost column. At width 32, x = 31 maps to column 15, which
            // is bit 0.
            if (!((bits >> (15 - x * SMALL_ICON_SIZE / width)) & 1)) continue;
            const hg_rect dot{int16_t(rect->top + y), int16_t(rect->left + x), int16_t(rect->top + y + 1),
                              int16_t(rect->left + x + 1)};
            hg_rect_draw(port, dot, HG_FILL, nullptr);
        }
    }
}

// The icon owns its pixel handle, and gm_icon_dispose releases both. Null means there is no such
// colour icon or no memory, and in the second case the pixels already loaded are released here.
gm_icon_hndl gm_icon_get_f(int32_t id) {
    Handle colour = colour_icon_load(id);
    if (!colour) return gm_icon_hndl();
    gm_icon_hndl icon = mm_handle_create_clear_f(sizeof(GM_ICON_TYPE)).as<GM_ICON_TYPE>();
    if (!icon) {
        mm_handle_dispose(colour);
        return gm_icon_hndl();
    }
    (*icon)->id = id;
    (*icon)->icon_type = fourcc("TEMP") + id;
    (*icon)->color_icon = colour;
    return icon;
}

void gm_icon_draw(gm_icon_hndl icon, const gm_2d_rect_type* rect) {
    if (icon) colour_icon_draw((*icon)->color_icon, rect);
}

void gm_icon_dispose(gm_icon_hndl icon) {
    if (!icon) return;
    // The pixels go first, because their handle is stored in the icon block.
    mm_handle_dispose((*icon)->color_icon);
    mm_handle_dispose(icon);
}

int32_t gm_icon_id_get_f(gm_icon_hndl icon) { return icon ? (*icon)->id : 0; }
// The handle still belongs to the icon: disposing of it separately would leave the icon pointing
// at released memory.
Handle gm_icon_data_hndle_get_f(gm_icon_hndl icon) { return icon ? (*icon)->color_icon : Handle(); }
