// Windows on the host screen: their surfaces, order, frames and parts, visible and
// invalid areas.
#include <algorithm>
#include <cstring>

#include "host/screen/screen_internal.h"

namespace {

// Colours are 32-bit words with alpha in the top byte: 0xff is opaque, and the shadow's 0x80 is
// half transparent black.
constexpr uint32_t WINDOW_WHITE = 0xffffffff;
constexpr uint32_t DEFAULT_BORDER = 0xff3c3c3c;
constexpr uint32_t DEFAULT_TITLE_ACTIVE = 0xffc8c8c8;
constexpr uint32_t DEFAULT_TITLE_INACTIVE = 0xffe6e6e6;
constexpr uint32_t DEFAULT_SHADOW = 0x80000000;
constexpr int32_t BOX_MARGIN = 8; // close and zoom boxes from the window's side

// Insets (top = title bar or border, left, bottom, right) by frame kind.
constexpr hs_rect FRAME_INSETS[HS_FRAME_KIND_COUNT] = {
    {0, 0, 0, 0},  // none
    {22, 1, 1, 1}, // document
    {6, 6, 6, 6},  // modal
    {1, 1, 1, 1},  // plain
    {1, 1, 3, 3},  // shadowed
    {22, 1, 1, 1}, // movable modal
    {16, 1, 1, 1}, // floating
};

// The kinds whose top inset is a title bar. Only they have a drag part, and only they may carry
// close and zoom boxes.
bool has_title_bar(hs_frame_kind frame) {
    return frame == HS_FRAME_DOCUMENT || frame == HS_FRAME_MOVABLE_MODAL || frame == HS_FRAME_FLOATING;
}

// Pins a value to the 16-bit range instead of letting it wrap: a window at left 32700 that is 200
// wide ends at 32900, which becomes 32767 and not -32636.
int16_t clamp16(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

hs_rect rect_make(int32_t top, int32_t left, int32_t bottom, int32_t right) {
    return {clamp16(top), clamp16(left), clamp16(bottom), clamp16(right)};
}

// The record's position and size are those of the content, so the insets grow the rectangle
// outwards. A document window with content at left 50, top 100, 300 wide and 150 high has the
// whole rectangle top 78, left 49, bottom 251, right 351.
hs_rect whole_rect(const hs_window_record& w) {
    return rect_make(w.top - w.insets.top, w.left - w.insets.left, w.top + w.height + w.insets.bottom,
                     w.left + w.width + w.insets.right);
}

hs_rect content_rect(const hs_window_record& w) { return rect_make(w.top, w.left, w.top + w.height, w.left + w.width); }

// The bottom and right edges are outside, so rectangles that touch share no point and an empty one
// holds none.
bool point_in(hs_point p, const hs_rect& r) { return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right; }

// Cuts the rectangle out of the region in place. An empty or inverted rectangle must leave first,
// because its negative width or height would turn into a huge unsigned size.
void region_rect_subtract(pixman_region32_t* region, const hs_rect& r) {
    if (r.bottom <= r.top || r.right <= r.left) return;
    pixman_region32_t cut;
    pixman_region32_init_rect(&cut, r.left, r.top, static_cast<uint32_t>(r.right - r.left),
                              static_cast<uint32_t>(r.bottom - r.top));
    pixman_region32_subtract(region, region, &cut);
    pixman_region32_fini(&cut);
}

// (Re)makes the window's whole surface for its size, keeping the content pixels that fit.
bool window_surface_make(hs_window_record& w, int32_t width, int32_t height) {
    // Damages the place the window covers at its old size; the call at the end does the same for
    // the new size. If an allocation fails in between, the record still has its old surface and
    // size, and only some extra composing follows.
    hs_window_damage(w);
    const bool had_content = w.image != nullptr;
    int32_t whole_width = width + w.insets.left + w.insets.right;
    int32_t whole_height = height + w.insets.top + w.insets.bottom;
    hs_pixels pixels;
    if (!pixels.allocate(whole_width, whole_height)) return false;
    pixman_image_t* image = hs_image_make(pixels.surface);
    if (!image) return false;
    // An address inside the new buffer. It stays right when `pixels` is moved into the record
    // below, since the move hands over the buffer without copying it.
    uint8_t* content =
        pixels.surface.pixels + static_cast<size_t>(w.insets.top) * pixels.surface.stride + w.insets.left * 4;
    // The part common to both sizes. A new record has width and height 0, so nothing is kept and
    // its content becomes all white.
    int32_t keep_width = std::min(width, w.width);
    int32_t keep_height = std::min(height, w.height);
    // Each pixel written once: the frame's cleared, the content's kept or white.
    for (int32_t y = 0; y < whole_height; ++y) {
        // Rows are stepped by whole_width words, which relies on the new buffer having no padding
        // between them.
        uint32_t* whole_row = pixels.words.get() + static_cast<size_t>(y) * whole_width;
        const int32_t content_y = y - w.insets.top;
        if (content_y < 0 || content_y >= height) {
            std::fill_n(whole_row, whole_width, 0u);
            continue;
        }
        uint32_t* row = whole_row + w.insets.left;
        // Rows below the old content keep nothing, so they are white over their full width.
        int32_t kept = content_y < keep_height ? keep_width : 0;
        std::fill(whole_row, row, 0u);
        if (kept > 0)
            std::memcpy(row, w.content.pixels + static_cast<size_t>(content_y) * w.content.stride,
                        static_cast<size_t>(kept) * 4);
        std::fill(row + kept, row + width, WINDOW_WHITE);
        std::fill(row + width, whole_row + whole_width, 0u);
    }
    // The old image goes before the buffer under it, which the move assignment below frees. The
    // old content has been copied from by now.
    if (w.image) pixman_image_unref(w.image);
    w.image = image;
    w.pixels = std::move(pixels);
    w.content = {width, height, w.pixels.surface.stride, content};
    // What the old size did not cover becomes invalid; the invalid area stays inside the content.
    pixman_region32_t grown;
    // Growing from 100 x 50 to 120 x 40 keeps 100 x 40, so only the strip from x 100 to 120 is
    // added to the invalid area. For a new window the kept rectangle is empty, nothing is
    // subtracted and the whole content becomes invalid.
    pixman_region32_init_rect(&grown, 0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    region_rect_subtract(&grown, rect_make(0, 0, keep_height, keep_width));
    pixman_region32_union(&w.invalid, &w.invalid, &grown);
    pixman_region32_fini(&grown);
    pixman_region32_intersect_rect(&w.invalid, &w.invalid, 0, 0, static_cast<uint32_t>(width),
                                   static_cast<uint32_t>(height));
    w.width = width;
    w.height = height;
    w.frame_invalid = true;
    // A new content is white: opaque. A resized one kept its pixels and what was known of
    // them; what it gained is white.
    if (!had_content) w.opaque = true;
    // Areas still to be looked at for opacity are cut to the new size, so that none lies outside
    // the content.
    pixman_region32_intersect_rect(&w.unchecked, &w.unchecked, 0, 0, static_cast<uint32_t>(width),
                                   static_cast<uint32_t>(height));
    hs_window_damage(w);
    return true;
}

// Paints only the frame's pixels and leaves the content alone. It works from the window's id
// through the public getters, as an installed painter would, and needs the insets to match those
// the surface was made with.
void default_frame_paint(int32_t window, const hs_surface* whole) {
    hs_rect insets;
    hs_frame_insets_get(hs_window_frame_get_f(window), &insets);
    uint32_t title = hs_window_hilited_f(window) ? DEFAULT_TITLE_ACTIVE : DEFAULT_TITLE_INACTIVE;
    bool shadowed = hs_window_frame_get_f(window) == HS_FRAME_SHADOWED;
    // A shadowed frame gives its last two columns and rows to the shadow; `right` and `bottom` are
    // where the bordered body ends.
    int32_t right = whole->width - (shadowed ? 2 : 0);
    int32_t bottom = whole->height - (shadowed ? 2 : 0);
    for (int32_t y = 0; y < whole->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(whole->pixels + static_cast<size_t>(y) * whole->stride);
        bool content_row = y >= insets.top && y < whole->height - insets.bottom;
        for (int32_t x = 0; x < whole->width; ++x) {
            if (content_row && x >= insets.left && x < whole->width - insets.right) continue;
            // The shadow starts two pixels in from the left and the top, and the corners it misses
            // stay transparent. With content of 100 x 50 the whole is 104 x 54 and the body 102 x
            // 52: the pixel at x 102, y 1 is clear and the one at x 102, y 2 is shadow.
            if (x >= right || y >= bottom)
                row[x] = (x >= 2 && y >= 2) ? DEFAULT_SHADOW : 0;
            else if (x == 0 || y == 0 || x == right - 1 || y == bottom - 1)
                row[x] = DEFAULT_BORDER;
            else
                row[x] = y < insets.top && insets.top > insets.left ? title : DEFAULT_BORDER;
        }
    }
}

// The window list position of a window, or the end.
auto order_find(hs_screen_state& s, int32_t window) {
    return std::find_if(s.order.begin(), s.order.end(), [window](const auto& w) { return w->id == window; });
}

// Index where a window of the layer goes when placed at the front or the back of the layer.
size_t layer_front(const hs_screen_state& s, bool overlay) {
    // Overlays come before all plain windows in the list, so their layer starts at 0 and the
    // number of overlays is the index of the first plain window.
    if (overlay) return 0;
    return static_cast<size_t>(std::count_if(s.order.begin(), s.order.end(), [](const auto& w) { return w->overlay; }));
}

// The overlay layer ends where the plain one starts. With two overlays and one plain window, the
// back is 2 for an overlay and 3 for a plain window.
size_t layer_back(const hs_screen_state& s, bool overlay) { return overlay ? layer_front(s, false) : s.order.size(); }

// Takes the window out of the list and puts it back at `index` (counted without it).
void order_place(hs_screen_state& s, int32_t window, size_t (*where)(const hs_screen_state&, bool, int32_t),
                 int32_t arg) {
    auto it = order_find(s, window);
    if (it == s.order.end()) return;
    std::unique_ptr<hs_window_record> record = std::move(*it);
    // The emptied slot must go before `where` runs, because the layer functions look into every
    // entry and this one is now null. It also makes the index count without the window.
    s.order.erase(it);
    hs_window_damage(*record);
    size_t index = where(s, record->overlay, arg);
    s.order.insert(s.order.begin() + static_cast<std::ptrdiff_t>(index), std::move(record));
}

} // namespace

// pixman regions are plain C structs, so they must be initialised before the first union or
// intersection and released by the destructor.
hs_window_record::hs_window_record() {
    pixman_region32_init(&invalid);
    pixman_region32_init(&unchecked);
}

// The body runs before the members are destroyed, so the image is released while the pixels under
// it still exist.
hs_window_record::~hs_window_record() {
    if (image) pixman_image_unref(image);
    pixman_region32_fini(&invalid);
    pixman_region32_fini(&unchecked);
}

// Ids start at 1, which leaves 0 free to mean no window. The list owns the record: the pointer
// outlives a change of order but not the window's disposal.
hs_window_record* hs_window_find_record(int32_t window) {
    hs_screen_state& s = hs_state();
    if (window <= 0) return nullptr;
    auto it = order_find(s, window);
    return it == s.order.end() ? nullptr : it->get();
}

// The records release their own images and regions. No damage is added for the places they
// covered.
void hs_windows_dispose_all() { hs_state().order.clear(); }

void hs_window_frame_paint(hs_window_record& record) {
    if (!record.frame_invalid) return;
    // Cleared before the painter runs, so a frame invalidated from inside the painter is painted
    // again next time.
    record.frame_invalid = false;
    if (record.frame == HS_FRAME_NONE) return;
    hs_window_damage(record);
    hs_frame_painter painter = hs_state().painter ? hs_state().painter : default_frame_paint;
    painter(record.id, &record.pixels.surface);
}

// A kind outside the table gives zero insets, as for a window without a frame.
void hs_frame_insets_get(hs_frame_kind frame, hs_rect* out) {
    *out = frame >= 0 && frame < HS_FRAME_KIND_COUNT ? FRAME_INSETS[frame] : hs_rect{};
}

// Null brings the default painter back. Frames are only marked here; each is painted when
// hs_window_frame_paint next gets its record.
void hs_frame_painter_set(hs_frame_painter painter) {
    hs_screen_state& s = hs_state();
    s.painter = painter;
    for (auto& w : s.order) w->frame_invalid = true;
}

// Answers the new id, or 0 with the error set. The window starts at the back of its layer, with
// its whole content white and invalid and its frame still to be painted.
int32_t hs_window_create_f(const hs_rect& content, hs_frame_kind frame, uint16_t boxes, uint16_t flags) {
    hs_screen_state& s = hs_state();
    int32_t width = content.right - content.left;
    int32_t height = content.bottom - content.top;
    if (!s.open || frame < 0 || frame >= HS_FRAME_KIND_COUNT || width < 1 || height < 1 || width > HS_SIZE_MAX ||
        height > HS_SIZE_MAX) {
        hs_error_set(HS_PARAM_ERR);
        return 0;
    }
    auto record = std::make_unique<hs_window_record>();
    record->frame = frame;
    record->insets = FRAME_INSETS[frame];
    // Close and zoom boxes are placed inside a title bar, so a frame without one keeps at most the
    // grow box.
    record->boxes = has_title_bar(frame) ? boxes : static_cast<uint16_t>(boxes & HS_BOX_GROW);
    record->left = content.left;
    record->top = content.top;
    record->visible = (flags & HS_WINDOW_VISIBLE) != 0;
    record->overlay = (flags & HS_WINDOW_OVERLAY) != 0;
    // The surface is made before the record gets an id or enters the list, so a failure leaves
    // both the list and the id counter as they were.
    if (!window_surface_make(*record, width, height)) {
        hs_error_set(HS_MEM_FULL_ERR);
        return 0;
    }
    record->id = s.next_id++;
    // Copied out because the record pointer is empty once the list has taken it.
    int32_t id = record->id;
    s.order.insert(s.order.begin() + static_cast<std::ptrdiff_t>(layer_back(s, record->overlay)), std::move(record));
    hs_error_set(HS_NO_ERR);
    return id;
}

void hs_window_dispose(int32_t window) {
    hs_screen_state& s = hs_state();
    auto it = order_find(s, window);
    if (it == s.order.end()) return;
    // The damage is read from the record, so it has to come before the erase that destroys it.
    hs_window_damage(**it);
    s.order.erase(it);
}

bool hs_window_exists_f(int32_t window) { return hs_window_find_record(window) != nullptr; }

// Sets the content's corner, not the frame's. Both the old and the new place are damaged, the
// first to uncover what was behind; the pixels and the invalid area are content-local and need no
// change.
void hs_window_move(int32_t window, int16_t left, int16_t top) {
    if (hs_window_record* w = hs_window_find_record(window)) {
        hs_window_damage(*w);
        w->left = left;
        w->top = top;
        hs_window_damage(*w);
    }
}

// True means failure, with the error set. An unchanged size returns early and leaves both the
// surface and the last error alone.
bool hs_window_size_set_e(int32_t window, int32_t width, int32_t height) {
    hs_window_record* w = hs_window_find_record(window);
    if (!w || width < 1 || height < 1 || width > HS_SIZE_MAX || height > HS_SIZE_MAX) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    if (width == w->width && height == w->height) return false;
    if (!window_surface_make(*w, width, height)) {
        hs_error_set(HS_MEM_FULL_ERR);
        return true;
    }
    hs_error_set(HS_NO_ERR);
    return false;
}

void hs_window_show(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    if (!w) return;
    // Set before the damage call, which counts a window only while it shows; hiding needs the
    // opposite order.
    w->visible = true;
    hs_window_damage(*w);
}

void hs_window_hide(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    if (!w) return;
    // Must come while the window still counts as visible, or the place it leaves would not be
    // composed again.
    hs_window_damage(*w);
    w->visible = false;
}

bool hs_window_visible_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w && w->visible;
}

// The front of its own layer only: a plain window still stays behind every overlay.
void hs_window_bring_to_front(int32_t window) {
    order_place(
        hs_state(), window, [](const hs_screen_state& s, bool overlay, int32_t) { return layer_front(s, overlay); }, 0);
}

void hs_window_send_behind(int32_t window, int32_t behind) {
    // Without this the window would be looked for after it was taken out of the list, not be
    // found, and land at the back.
    if (window == behind) return;
    order_place(
        hs_state(), window,
        [](const hs_screen_state& s, bool overlay, int32_t other) {
            // The index is found with the window already taken out: in the order 1, 2, 3, sending
            // 1 behind 3 searches 2, 3 and answers 2, which gives 2, 3, 1. An unknown id, or a
            // window of the other layer, sends it to the back of its own layer.
            for (size_t i = 0; i < s.order.size(); ++i)
                if (s.order[i]->id == other && s.order[i]->overlay == overlay) return i + 1;
            return layer_back(s, overlay);
        },
        behind);
}

// Walks the list from front to back, hidden windows and overlays included: 0 asks for the first,
// and 0 comes back after the last. An unknown id also gives 0, so take the next id before
// disposing of a window during a walk.
int32_t hs_window_next_f(int32_t window) {
    hs_screen_state& s = hs_state();
    if (window == 0) return s.order.empty() ? 0 : s.order.front()->id;
    auto it = order_find(s, window);
    if (it == s.order.end() || ++it == s.order.end()) return 0;
    return (*it)->id;
}

// The frontmost visible plain window, or 0; overlays never count as the front window.
int32_t hs_window_front_f() {
    for (const auto& w : hs_state().order)
        if (w->visible && !w->overlay) return w->id;
    return 0;
}

bool hs_window_overlay_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w && w->overlay;
}

void hs_window_content_rect_get(int32_t window, hs_rect* out) {
    hs_window_record* w = hs_window_find_record(window);
    *out = w ? content_rect(*w) : hs_rect{};
}

void hs_window_whole_rect_get(int32_t window, hs_rect* out) {
    hs_window_record* w = hs_window_find_record(window);
    *out = w ? whole_rect(*w) : hs_rect{};
}

// Points at the surface description inside the record, which lasts until the window is disposed
// of. A resize replaces the pixels it describes, so a pixel address taken from it earlier no
// longer holds.
const hs_surface* hs_window_surface_get_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w ? &w->pixels.surface : nullptr;
}

const hs_surface* hs_window_content_surface_get_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w ? &w->content : nullptr;
}

// Starts from the content rectangle in screen coordinates, cuts away what hides it, and moves the
// rest to content coordinates. `out` must be an initialised region; it ends up empty for an
// unknown or hidden window.
void hs_window_visible_region_get(int32_t window, pixman_region32_t* out) {
    hs_screen_state& s = hs_state();
    pixman_region32_clear(out);
    hs_window_record* w = hs_window_find_record(window);
    if (!w || !w->visible) return;
    hs_rect screen;
    hs_screen_rect_get(&screen);
    hs_rect content = content_rect(*w);
    pixman_box32_t box{content.left, content.top, content.right, content.bottom};
    pixman_region32_reset(out, &box);
    pixman_region32_intersect_rect(out, out, 0, 0, static_cast<uint32_t>(screen.right),
                                   static_cast<uint32_t>(screen.bottom));
    // The menu bar lies over the plain windows but under the overlays.
    if (!w->overlay) region_rect_subtract(out, {0, 0, HS_MENU_BAR_HEIGHT, screen.right});
    // The list runs front to back, so only windows before this one can cover it. Their frames
    // cover too, hence the whole rectangles.
    for (const auto& other : s.order) {
        if (other.get() == w) break;
        if (other->visible) region_rect_subtract(out, whole_rect(*other));
    }
    // Content at left 100 that is 200 wide, covered from x 250 on, shows from 100 to 250 on the
    // screen, which becomes 0 to 150 here.
    pixman_region32_translate(out, -w->left, -w->top);
}

// The rectangle is content-local, and null means the whole content. What falls outside is cut off
// again, so the invalid area never reaches past the content.
void hs_window_invalidate(int32_t window, const hs_rect* rect) {
    hs_window_record* w = hs_window_find_record(window);
    if (!w) return;
    hs_rect r = rect ? *rect : rect_make(0, 0, w->height, w->width);
    if (r.bottom <= r.top || r.right <= r.left) return;
    pixman_region32_union_rect(&w->invalid, &w->invalid, r.left, r.top, static_cast<uint32_t>(r.right - r.left),
                               static_cast<uint32_t>(r.bottom - r.top));
    pixman_region32_intersect_rect(&w->invalid, &w->invalid, 0, 0, static_cast<uint32_t>(w->width),
                                   static_cast<uint32_t>(w->height));
}

// Null validates the whole content. The rectangle needs no cutting, since subtracting what lies
// outside changes nothing.
void hs_window_validate(int32_t window, const hs_rect* rect) {
    hs_window_record* w = hs_window_find_record(window);
    if (!w) return;
    if (rect)
        region_rect_subtract(&w->invalid, *rect);
    else
        pixman_region32_clear(&w->invalid);
}

// `out` must be an initialised region; its old contents are replaced, and the window's own invalid
// area stays as it is.
void hs_window_invalid_region_get(int32_t window, pixman_region32_t* out) {
    hs_window_record* w = hs_window_find_record(window);
    if (w)
        pixman_region32_copy(out, &w->invalid);
    else
        pixman_region32_clear(out);
}

bool hs_window_invalid_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w && pixman_region32_not_empty(&w->invalid);
}

void hs_window_hilite_set(int32_t window, bool hilited) {
    hs_window_record* w = hs_window_find_record(window);
    // An unchanged state leaves the frame alone, so setting it repeatedly costs no repaint.
    if (!w || w->hilited == hilited) return;
    w->hilited = hilited;
    w->frame_invalid = true;
}

bool hs_window_hilited_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w && w->hilited;
}

void hs_window_title_set(int32_t window, const char* title) {
    hs_window_record* w = hs_window_find_record(window);
    if (!w) return;
    std::string text(title ? title : "");
    // Cut before the comparison, so a title that differs only after its first 255 bytes counts as
    // unchanged and causes no repaint.
    if (text.size() > 255) text.resize(255);
    if (text == w->title) return;
    w->title = std::move(text);
    w->frame_invalid = true;
}

// The text belongs to the record: it holds until the title is changed or the window disposed of.
const char* hs_window_title_get_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w ? w->title.c_str() : "";
}

void hs_window_refcon_set(int32_t window, int32_t refcon) {
    if (hs_window_record* w = hs_window_find_record(window)) w->refcon = refcon;
}

// 0 is also the answer for an unknown window, so it cannot tell the two apart.
int32_t hs_window_refcon_get_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w ? w->refcon : 0;
}

hs_frame_kind hs_window_frame_get_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w ? w->frame : HS_FRAME_NONE;
}

uint16_t hs_window_boxes_get_f(int32_t window) {
    hs_window_record* w = hs_window_find_record(window);
    return w ? w->boxes : 0;
}

// Only sets the mark; the damage is added when the frame is painted.
void hs_window_frame_invalidate(int32_t window) {
    if (hs_window_record* w = hs_window_find_record(window)) w->frame_invalid = true;
}

// Gives the part in screen coordinates. When the window is unknown or lacks the part, the answer
// is false and `out` is all zero.
bool hs_window_part_rect_get_f(int32_t window, hs_part part, hs_rect* out) {
    *out = {};
    hs_window_record* w = hs_window_find_record(window);
    if (!w) return false;
    hs_rect whole = whole_rect(*w);
    hs_rect content = content_rect(*w);
    bool title_bar = has_title_bar(w->frame);
    // Close and zoom boxes: squares centred in the title bar, a margin in from each side.
    int32_t side = w->insets.top * 6 / 11;
    // A 22 pixel title bar gives boxes of 12 with 5 above them, a 16 pixel one boxes of 8 with 4
    // above. With the whole rectangle from left 49 to right 351, the 12 pixel close box spans 57
    // to 69 and the zoom box 331 to 343.
    int32_t box_top = whole.top + (w->insets.top - side) / 2;
    switch (part) {
    case HS_IN_CONTENT: *out = content; return true;
    case HS_IN_DRAG:
        if (!title_bar) return false;
        *out = rect_make(whole.top, whole.left, content.top, whole.right);
        return true;
    case HS_IN_GO_AWAY:
        if (!(w->boxes & HS_BOX_CLOSE)) return false;
        *out = rect_make(box_top, whole.left + BOX_MARGIN, box_top + side, whole.left + BOX_MARGIN + side);
        return true;
    case HS_IN_ZOOM_OUT:
        if (!(w->boxes & HS_BOX_ZOOM)) return false;
        *out = rect_make(box_top, whole.right - BOX_MARGIN - side, box_top + side, whole.right - BOX_MARGIN);
        return true;
    // The grow box lies inside the content's bottom right corner and takes its space from the
    // content, not from the frame.
    case HS_IN_GROW:
        if (!(w->boxes & HS_BOX_GROW)) return false;
        *out = rect_make(content.bottom - HS_GROW_BOX_SIZE, content.right - HS_GROW_BOX_SIZE, content.bottom,
                         content.right);
        return true;
    default: return false;
    }
}

// Walks from front to back and stops at the first visible window whose whole rectangle holds the
// point. The id stays 0 for the desk and the menu bar.
hs_part hs_window_find_f(hs_point where, int32_t* window) {
    hs_screen_state& s = hs_state();
    *window = 0;
    if (!s.open) return HS_IN_DESK;
    bool in_bar = where.v >= 0 && where.v < HS_MENU_BAR_HEIGHT && where.h >= 0 && where.h < s.screen.surface.width;
    for (const auto& w : s.order) {
        if (!w->visible) continue;
        // The bar lies between the two layers: once the walk reaches a plain window, no overlay
        // holds the point and the bar wins.
        if (!w->overlay && in_bar) return HS_IN_MENU_BAR;
        if (!point_in(where, whole_rect(*w))) continue;
        *window = w->id;
        // An overlay has no parts of its own here: its frame, if it has one, counts as content
        // too.
        if (w->overlay) return HS_IN_CONTENT;
        hs_rect part;
        // The boxes lie inside the content or the title bar, so they must be tested before those
        // larger parts.
        for (hs_part boxed : {HS_IN_GROW, HS_IN_GO_AWAY, HS_IN_ZOOM_OUT})
            if (hs_window_part_rect_get_f(w->id, boxed, &part) && point_in(where, part)) return boxed;
        // Without a title bar the border counts as content. With one, whatever is outside the
        // content drags the window, the thin side and bottom borders included.
        if (point_in(where, content_rect(*w)) || !has_title_bar(w->frame)) return HS_IN_CONTENT;
        return HS_IN_DRAG;
    }
    // Reached when no visible window holds the point; the bar still has to be checked, as there
    // may be no visible plain window at all.
    return in_bar ? HS_IN_MENU_BAR : HS_IN_DESK;
}
