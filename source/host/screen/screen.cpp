// The screen: its backend, its surface, the menu-bar strip and the compositor.
#include "host/screen/screen.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "host/screen/screen_internal.h"

namespace {

// Keeps one shared screen state, reached through hs_state(), and turns its window and menu-bar
// surfaces into a single picture. Code that writes pixels reports it through hs_pixels_changed,
// which gathers a damage region; a compose first lets the frame and bar painters run, then redraws
// just that region, and a present hands the result to the backend. Opacity is tracked per layer,
// so covered pixels are skipped and solid content is copied, not blended. Nearly everything
// depends on a successful hs_screen_open_e before it. Calls ending in _e return true on failure
// and leave the reason in the shared error number.
constexpr int32_t SCREEN_SIZE_MIN = 64;
constexpr uint32_t WHITE = 0xffffffff;

bool screen_size_valid(int32_t width, int32_t height) {
    return width >= SCREEN_SIZE_MIN && height >= SCREEN_SIZE_MIN && width <= HS_SIZE_MAX && height <= HS_SIZE_MAX;
}

// Takes the pointer by reference and leaves it null, so a second release does nothing. The pixels
// behind the image belong to an hs_pixels and are not freed here.
void image_release(pixman_image_t*& image) {
    if (image) pixman_image_unref(image);
    image = nullptr;
}

// Makes the screen and menu-bar buffers for a size; the bar keeps what it held where it fits.
bool screen_buffers_make(hs_screen_state& s, int32_t width, int32_t height) {
    // Everything new is built in locals first, so a failed allocation returns with the old screen,
    // bar and images still in use.
    hs_pixels screen;
    hs_pixels bar;
    if (!screen.allocate_filled(width, height, HS_DESKTOP_COLOR) ||
        !bar.allocate_filled(width, HS_MENU_BAR_HEIGHT, WHITE))
        return false;
    pixman_image_t* screen_image = hs_image_make(screen.surface);
    pixman_image_t* bar_image = hs_image_make(bar.surface);
    if (!screen_image || !bar_image) {
        if (screen_image) pixman_image_unref(screen_image);
        if (bar_image) pixman_image_unref(bar_image);
        return false;
    }
    // There is no earlier strip on the first open. Rows are copied one at a time because the
    // strides differ: going from 800 to 1024 pixels wide, 800 pixels of each row are kept and the
    // other 224 stay white.
    if (s.bar.count() > 0) {
        int32_t keep = std::min(width, s.bar.surface.width);
        for (int32_t y = 0; y < HS_MENU_BAR_HEIGHT; ++y)
            std::memcpy(bar.surface.pixels + static_cast<size_t>(y) * bar.surface.stride,
                        s.bar.surface.pixels + static_cast<size_t>(y) * s.bar.surface.stride,
                        static_cast<size_t>(keep) * 4);
    }
    // The old images go before the memory they point into. Moving the new buffers passes on their
    // heap blocks at the same addresses, so the images made from them above stay valid.
    image_release(s.screen_image);
    image_release(s.bar_image);
    s.screen = std::move(screen);
    s.bar = std::move(bar);
    s.screen_image = screen_image;
    s.bar_image = bar_image;
    s.bar_unchecked = true;
    // Must follow the move, since hs_damage_add clips to the size of the surface now in the state.
    hs_damage_add(0, 0, width, height);
    return true;
}

// Paints the frames of visible windows that need it. The painter is outside code: when it
// changed the window list, the walk starts again (painted frames are marked done first).
void frames_paint(hs_screen_state& s) {
    for (size_t i = 0; i < s.order.size(); ++i) {
        hs_window_record& w = *s.order[i];
        if (!w.visible || !w.frame_invalid) continue;
        // Taken before the painter runs, because the window behind `w` may be gone when it
        // returns.
        size_t count = s.order.size();
        int32_t id = w.id;
        hs_window_frame_paint(w);
        // The size is compared first, so order[i] is read only while the index still exists. The
        // largest size_t wraps to 0 at the loop's ++i, which starts the walk at the front again.
        if (s.order.size() != count || s.order[i]->id != id) i = static_cast<size_t>(-1);
    }
}

// Whether `count` pixels from `row` are all opaque (a loop the compiler vectorises).
bool row_opaque(const uint32_t* row, int32_t count) {
    // ANDing the words keeps the top byte at 0xff only if every alpha was 0xff: one pixel of
    // 0x80123456 leaves 0x80 there. A count of 0 answers true.
    uint32_t all = 0xffffffff;
    for (int32_t x = 0; x < count; ++x) all &= row[x];
    return (all >> 24) == 0xff;
}

// Whether every pixel of the surface under the region (surface coordinates) is opaque.
bool surface_opaque(const hs_surface& surface, pixman_region32_t* region) {
    // The boxes index straight into the pixels, so the region must already lie inside the surface.
    // An empty region counts as opaque.
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
    for (int i = 0; i < count; ++i)
        for (int32_t y = boxes[i].y1; y < boxes[i].y2; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(surface.pixels + static_cast<size_t>(y) * surface.stride);
            if (!row_opaque(row + boxes[i].x1, boxes[i].x2 - boxes[i].x1)) return false;
        }
    return true;
}

// Looks again at what was written in the window's content since it was last looked at: all
// of it when it was not opaque then, as the writes may have covered what was not.
void window_opacity_update(hs_window_record& w) {
    if (!pixman_region32_not_empty(&w.unchecked)) return;
    // An opaque window can lose its opacity only where something was written, so a 10 x 10 write
    // costs a look at 100 pixels. A window that was not opaque needs the full look, because the
    // pixel that made it so may lie outside the writes.
    if (!w.opaque) {
        const pixman_box32_t whole{0, 0, w.width, w.height};
        pixman_region32_reset(&w.unchecked, &whole);
    }
    w.opaque = surface_opaque(w.content, &w.unchecked);
    pixman_region32_clear(&w.unchecked);
}

// The strip has just a flag instead of a region of unchecked pixels, so any write leads to one
// look at all of it at the next compose.
void bar_opacity_update(hs_screen_state& s) {
    if (!s.bar_unchecked) return;
    pixman_region32_t whole;
    pixman_region32_init_rect(&whole, 0, 0, static_cast<uint32_t>(s.bar.surface.width),
                              static_cast<uint32_t>(s.bar.surface.height));
    s.bar_opaque = surface_opaque(s.bar.surface, &whole);
    s.bar_unchecked = false;
    pixman_region32_fini(&whole);
}

// A layer of the screen: a window (whole surface at its place) or the menu bar.
struct compose_layer {
    // Borrowed from the window or the screen state without taking a reference, so a layer must not
    // outlive the compose that made it.
    pixman_image_t* image;
    int32_t left, top;       // of the image on the screen
    pixman_box32_t content;  // a window's content or the whole bar, on the screen
    bool opaque;             // the content is all opaque: copied, and what it hides is not drawn
    pixman_region32_t shown; // of the damage, what is not hidden by opaque layers in front
};

// The shown part of the layer's content.
void content_shown(const compose_layer& layer, pixman_region32_t* out) {
    // `out` must be an initialised region; its old contents are replaced. The frame around the
    // content is left out, because `opaque` says nothing about it.
    pixman_region32_intersect_rect(out, &layer.shown, layer.content.x1, layer.content.y1,
                                   static_cast<uint32_t>(layer.content.x2 - layer.content.x1),
                                   static_cast<uint32_t>(layer.content.y2 - layer.content.y1));
}

// The region is in screen coordinates, and the layer's place is taken off to find the source
// pixel: for an image at left 100, a box starting at x 130 reads from column 30 of the image.
void region_composite(hs_screen_state& s, pixman_op_t op, const compose_layer& layer, pixman_region32_t* region) {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
    for (int i = 0; i < count; ++i)
        pixman_image_composite32(op, layer.image, nullptr, s.screen_image, boxes[i].x1 - layer.left,
                                 boxes[i].y1 - layer.top, 0, 0, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1,
                                 boxes[i].y2 - boxes[i].y1);
}

// Where anything changed since the last compose: the desktop, the plain windows back to front,
// the menu bar and the overlays, as if each were blended over the last; but what an opaque
// content in front hides is not drawn, and an opaque content is copied, as most windows'
// contents are. The rest of the screen still shows the same.
void layers_compose(hs_screen_state& s) {
    const auto width = static_cast<uint32_t>(s.screen.surface.width);
    const auto height = static_cast<uint32_t>(s.screen.surface.height);
    // Damage noted before the screen shrank can reach past the new edges, and the desktop fill
    // below writes to memory without a further check.
    pixman_region32_intersect_rect(&s.damage, &s.damage, 0, 0, width, height);
    if (!pixman_region32_not_empty(&s.damage)) return;
    std::vector<compose_layer> layers; // back to front
    layers.reserve(s.order.size() + 1);
    auto add = [&](pixman_image_t* image, int32_t left, int32_t top, pixman_box32_t content, bool opaque) {
        layers.push_back({image, left, top, content, opaque, {}});
        // Initialised where it is stored. The drawing loop below releases each one, so a return
        // added between the two would leak them.
        pixman_region32_t& shown = layers.back().shown;
        pixman_region32_init_rect(&shown, left, top, static_cast<uint32_t>(pixman_image_get_width(image)),
                                  static_cast<uint32_t>(pixman_image_get_height(image)));
        pixman_region32_intersect(&shown, &shown, &s.damage);
    };
    auto windows_add = [&](bool overlays) {
        // s.order runs front to back, so it is walked in reverse. The two passes put the plain
        // windows below the menu bar and the overlays above it.
        for (auto it = s.order.rbegin(); it != s.order.rend(); ++it) {
            hs_window_record& w = **it;
            if (!w.visible || w.overlay != overlays) continue;
            // Reached only by visible windows: writes to a hidden one stay in its unchecked region
            // until it is shown again.
            window_opacity_update(w);
            // The image includes the frame, so it starts up and left of the content by the insets:
            // content at left 100, top 80 with insets of 1 and 20 puts the image at 99, 60.
            add(w.image, w.left - w.insets.left, w.top - w.insets.top,
                {w.left, w.top, w.left + w.width, w.top + w.height}, w.opaque);
        }
    };
    windows_add(false);
    bar_opacity_update(s);
    add(s.bar_image, 0, 0, {0, 0, s.bar.surface.width, s.bar.surface.height}, s.bar_opaque);
    windows_add(true);

    pixman_region32_t hidden, part;
    pixman_region32_init(&hidden);
    pixman_region32_init(&part);
    // Front to back, so `hidden` holds just what lies in front of the layer at hand. If an opaque
    // content in front covers x 0 to 100 and this layer's damage spans 50 to 150, it keeps 100 to
    // 150. Only opaque content is added; frames and translucent windows hide nothing.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        compose_layer& layer = *it;
        pixman_region32_subtract(&layer.shown, &layer.shown, &hidden);
        if (!layer.opaque) continue;
        content_shown(layer, &part);
        pixman_region32_union(&hidden, &hidden, &part);
    }

    // The desktop where no opaque content lies.
    pixman_region32_subtract(&part, &s.damage, &hidden);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&part, &count);
    for (int i = 0; i < count; ++i)
        for (int32_t y = boxes[i].y1; y < boxes[i].y2; ++y) {
            // The buffer has no padding between rows, so a row starts at y times width words. The
            // fill also covers what lies under translucent layers, which would otherwise be
            // blended over the pixels of the last compose.
            uint32_t* row = s.screen.words.get() + static_cast<size_t>(y) * width;
            std::fill(row + boxes[i].x1, row + boxes[i].x2, HS_DESKTOP_COLOR);
        }

    for (compose_layer& layer : layers) {
        // Opaque content is copied and then taken out of `shown`, so the blend below handles just
        // the rest, such as the frame. A layer that is not opaque is blended whole.
        if (layer.opaque) {
            content_shown(layer, &part);
            region_composite(s, PIXMAN_OP_SRC, layer, &part);
            pixman_region32_subtract(&layer.shown, &layer.shown, &part);
        }
        region_composite(s, PIXMAN_OP_OVER, layer, &layer.shown);
        pixman_region32_fini(&layer.shown);
    }
    pixman_region32_fini(&part);
    pixman_region32_fini(&hidden);
    const pixman_box32_t* rows = pixman_region32_extents(&s.damage);
    // The rows composed since the last present, as several composes may come before one. Equal
    // ends mean none yet; rows 40 to 60 followed by 10 to 20 give 10 to 60. `rows` points into the
    // damage region, so it has to be read before the clear.
    const bool none = s.composed_top == s.composed_bottom;
    s.composed_top = none ? rows->y1 : std::min(s.composed_top, rows->y1);
    s.composed_bottom = none ? rows->y2 : std::max(s.composed_bottom, rows->y2);
    pixman_region32_clear(&s.damage);
}

// Where `first` lies in the pixels (column and row); false when it is not among them.
bool pixel_place(const hs_pixels& pixels, const uint8_t* first, int32_t* x, int32_t* y) {
    const auto begin = reinterpret_cast<uintptr_t>(pixels.words.get());
    // Compared as integers, because the address may belong to quite different memory, where
    // ordering pointers has no defined meaning.
    const auto at = reinterpret_cast<uintptr_t>(first);
    if (pixels.count() == 0 || at < begin || at >= begin + pixels.count() * 4) return false;
    // With a stride of 400 bytes, an offset of 1212 is row 3 with 12 bytes left over, which is
    // column 3.
    const uintptr_t offset = at - begin;
    const auto stride = static_cast<uintptr_t>(pixels.surface.stride);
    *y = static_cast<int32_t>(offset / stride);
    *x = static_cast<int32_t>(offset % stride / 4);
    return true;
}

// Adds a rectangle to a region; a region cut into many pieces becomes its bounding box, which
// only means composing or looking at a little more.
void region_add(pixman_region32_t* region, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // An empty or inverted rectangle has to stop here, as its negative size would become a huge
    // unsigned one.
    if (right <= left || bottom <= top) return;
    pixman_region32_union_rect(region, region, left, top, static_cast<uint32_t>(right - left),
                               static_cast<uint32_t>(bottom - top));
    constexpr int PIECES_MAX = 32;
    if (pixman_region32_n_rects(region) > PIECES_MAX) {
        // Copied out, because the extents live inside the region that the reset overwrites.
        const pixman_box32_t box = *pixman_region32_extents(region);
        pixman_region32_reset(region, &box);
    }
}

} // namespace

bool hs_pixels::allocate(int32_t width, int32_t height) {
    const size_t n = static_cast<size_t>(width) * height;
    try {
        // The pixels are left uninitialised, so the caller must write them before they are read.
        // When memory runs out, the old words and surface stay as they were.
        words = std::make_unique_for_overwrite<uint32_t[]>(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    surface = {width, height, width * 4, reinterpret_cast<uint8_t*>(words.get())};
    return true;
}

bool hs_pixels::allocate_filled(int32_t width, int32_t height, uint32_t fill) {
    if (!allocate(width, height)) return false;
    std::fill_n(words.get(), count(), fill);
    return true;
}

// Wraps the surface's memory without copying it, so the pixels must outlive the image. The caller
// owns the reference and gets null on failure.
pixman_image_t* hs_image_make(const hs_surface& surface) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.width, surface.height,
                                    reinterpret_cast<uint32_t*>(surface.pixels), surface.stride);
}

hs_screen_state::hs_screen_state() { pixman_region32_init(&damage); }

hs_screen_state::~hs_screen_state() { pixman_region32_fini(&damage); }

// Clipped to the screen; with none open the surface is 0 x 0 and nothing is added.
void hs_damage_add(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    hs_screen_state& s = hs_state();
    region_add(&s.damage, std::max(left, 0), std::max(top, 0), std::min(right, s.screen.surface.width),
               std::min(bottom, s.screen.surface.height));
}

// Covers the window only where it is now and only while visible, so moving it takes a call before
// and one after, and hiding it takes the call first.
void hs_window_damage(const hs_window_record& w) {
    if (w.visible)
        hs_damage_add(w.left - w.insets.left, w.top - w.insets.top, w.left + w.width + w.insets.right,
                      w.top + w.height + w.insets.bottom);
}

void hs_pixels_changed(const uint8_t* first, int32_t stride, int32_t width, int32_t height) {
    hs_screen_state& s = hs_state();
    if (!s.open || !first || width <= 0 || height <= 0) return;
    // Capped before anything is added to them, so that the sums below cannot overflow.
    width = std::min(width, HS_SIZE_MAX);
    height = std::min(height, HS_SIZE_MAX);
    int32_t x = 0, y = 0;
    if (pixel_place(s.bar, first, &x, &y)) {
        s.bar_unchecked = true;
        // With another stride the rows do not line up with the strip's, so the place of the
        // written pixels is unknown and the whole strip is taken.
        if (stride == s.bar.surface.stride)
            hs_damage_add(x, y, x + width, y + height);
        else
            hs_damage_add(0, 0, s.bar.surface.width, s.bar.surface.height);
        return;
    }
    for (const auto& record : s.order) {
        hs_window_record& w = *record;
        if (!pixel_place(w.pixels, first, &x, &y)) continue;
        if (stride != w.pixels.surface.stride) { // not a view of these pixels: all of them, to be safe
            x = y = 0;
            width = w.pixels.surface.width;
            height = w.pixels.surface.height;
        }
        // Content-local.
        const int32_t left = std::max(x - w.insets.left, 0), top = std::max(y - w.insets.top, 0);
        // The whole surface starts at the frame, so the insets come off: with a left inset of 1,
        // columns 0 to 10 of the surface are content columns 0 to 9. A write to the frame alone
        // gives an empty rectangle, which region_add drops.
        const int32_t right = std::min(x + width - w.insets.left, w.width);
        const int32_t bottom = std::min(y + height - w.insets.top, w.height);
        region_add(&w.unchecked, left, top, right, bottom);
        // The screen shows nothing of a hidden window, so there is no damage; its unchecked area
        // was noted above all the same.
        if (w.visible) {
            const int32_t at_left = w.left - w.insets.left, at_top = w.top - w.insets.top;
            hs_damage_add(at_left + x, at_top + y, at_left + x + width, at_top + y + height);
        }
        return;
    }
}

hs_screen_state& hs_state() {
    static hs_screen_state state;
    return state;
}

void hs_error_set(int16_t error, const char* text) {
    hs_state().error = error;
    hs_state().error_text = text;
}

int16_t hs_error_get_f() { return hs_state().error; }

// The pointer is good only until the next hs_error_set replaces the text.
const char* hs_error_text_f() { return hs_state().error_text.c_str(); }

bool hs_screen_open_e(hs_backend_kind backend, int32_t width, int32_t height, const char* title) {
    hs_screen_state& s = hs_state();
    if (s.open || !screen_size_valid(width, height) || (backend != HS_BACKEND_HEADLESS && backend != HS_BACKEND_SDL)) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    // Comes before the backend, so running out of memory never leaves a display window to take
    // down.
    if (!screen_buffers_make(s, width, height)) {
        hs_error_set(HS_MEM_FULL_ERR);
        return true;
    }
    s.backend = backend == HS_BACKEND_SDL ? hs_sdl_backend_make() : hs_headless_backend_make();
    std::string error;
    // Passed in as the size wanted and read back as the size given. Asking for 1280 x 800 and
    // getting 1024 x 700 has the buffers made a second time below.
    int32_t got_width = width, got_height = height;
    const hs_rect* place = s.placement_requested ? &s.placement : nullptr;
    bool opened = s.backend->open(&got_width, &got_height, place, title, &error);
    // The display may have given the window another size than asked (a small desktop).
    if (opened && (got_width != width || got_height != height) &&
        (!screen_size_valid(got_width, got_height) || !screen_buffers_make(s, got_width, got_height))) {
        error = "the display gave the window no usable size";
        s.backend->close();
        opened = false;
    }
    if (!opened) {
        // Shared by a backend that did not open and one closed just above for its size; the images
        // are released before the buffers they point into.
        s.backend.reset();
        image_release(s.screen_image);
        image_release(s.bar_image);
        s.screen = {};
        s.bar = {};
        hs_error_set(HS_BACKEND_ERR, error.c_str());
        return true;
    }
    s.kind = backend;
    s.open = true;
    s.next_id = 1;
    s.bar_unpainted = false;
    s.stale = false;
    s.presented = false;
    s.full_screen = false;
    s.cursor = HS_CURSOR_ARROW;
    s.cursor_pixels.clear();
    hs_error_set(HS_NO_ERR);
    return false;
}

void hs_screen_close() {
    hs_screen_state& s = hs_state();
    if (!s.open) return;
    // Windows go first, while the backend and the buffers still exist. The bar painter and the
    // placement request are not reset here.
    hs_windows_dispose_all();
    s.backend->close();
    s.backend.reset();
    image_release(s.screen_image);
    image_release(s.bar_image);
    s.screen = {};
    s.bar = {};
    s.kind = HS_BACKEND_HEADLESS;
    s.open = false;
}

bool hs_screen_is_open_f() { return hs_state().open; }

hs_backend_kind hs_screen_backend_get_f() { return hs_state().kind; }

void hs_screen_rect_get(hs_rect* out) {
    const hs_screen_state& s = hs_state();
    *out = {};
    if (!s.open) return;
    // HS_SIZE_MAX is 16384, so the sides fit in 16 bits; the limit guards the narrowing should
    // that constant grow.
    out->bottom = static_cast<int16_t>(std::min<int32_t>(s.screen.surface.height, INT16_MAX));
    out->right = static_cast<int16_t>(std::min<int32_t>(s.screen.surface.width, INT16_MAX));
}

void hs_screen_available_rect_get(hs_rect* out) {
    hs_screen_rect_get(out);
    if (hs_state().open) out->top = HS_MENU_BAR_HEIGHT;
}

bool hs_screen_resize_e(int32_t width, int32_t height) {
    hs_screen_state& s = hs_state();
    if (!s.open || !screen_size_valid(width, height)) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    // An unchanged size succeeds without a repaint and leaves the error number as it was.
    if (width == s.screen.surface.width && height == s.screen.surface.height) return false;
    if (!screen_buffers_make(s, width, height)) {
        hs_error_set(HS_MEM_FULL_ERR);
        return true;
    }
    s.bar_unpainted = true;
    s.stale = true;
    hs_error_set(HS_NO_ERR);
    return false;
}

const hs_surface* hs_screen_compose_f() {
    hs_screen_state& s = hs_state();
    if (!s.open) return nullptr;
    frames_paint(s);
    if (!s.open) return nullptr; // the painter closed the screen
    if (s.bar_unpainted && s.bar_painter) {
        // Lowered before the call, so an invalidation made by the painter itself holds for the
        // next compose. Without a painter the flag stays up until one is installed.
        s.bar_unpainted = false;
        s.bar_painter();
        if (!s.open) return nullptr;
    }
    layers_compose(s);
    return &s.screen.surface;
}

void hs_screen_present() {
    hs_screen_state& s = hs_state();
    const hs_surface* screen = hs_screen_compose_f();
    if (!screen) return;
    // The backend gets the rows composed since the last present and the stale flag; both are reset
    // only after it has had them.
    s.backend->present(*screen, s.stale, s.composed_top, s.composed_bottom);
    s.composed_top = s.composed_bottom = 0;
    s.stale = false;
    s.presented = true;
    s.presented_at = s.backend->ticks();
}

void hs_screen_refresh(bool idle) {
    hs_screen_state& s = hs_state();
    if (!s.open) return;
    // If the last present was at tick 100, another call in tick 100 does nothing and one in tick
    // 101 presents. Testing for a difference, not for a larger value, keeps this right when the
    // counter wraps.
    if (idle || s.stale || !s.presented || s.backend->ticks() != s.presented_at) hs_screen_present();
}

bool hs_screen_stale_f() { return hs_state().open && hs_state().stale; }

void hs_screen_stale_set() {
    if (hs_state().open) hs_state().stale = true;
}

hs_rect hs_screen_window_fit_f(const hs_rect& usable, const hs_rect& frame, const hs_rect& wanted, bool placed) {
    // The area the content may take: the usable area less the frame on each side.
    const int32_t top = usable.top + frame.top, left = usable.left + frame.left;
    const int32_t bottom = usable.bottom - frame.bottom, right = usable.right - frame.right;
    // A usable area smaller than its frame would make the room negative; the minimum keeps the
    // lower bound of each clamp from passing the upper one, which std::clamp does not allow.
    const int32_t room_width = std::max<int32_t>(right - left, SCREEN_SIZE_MIN);
    const int32_t room_height = std::max<int32_t>(bottom - top, SCREEN_SIZE_MIN);
    // With a usable area of 1600 x 1000 at 0, 0 and a frame of 30 on top and 5 on the other sides,
    // the room is 1590 x 965. A wanted 2000 x 600 becomes 1590 x 600 and, when not placed, lands
    // at left 5, top 212.
    const int32_t width = std::clamp<int32_t>(wanted.right - wanted.left, SCREEN_SIZE_MIN, room_width);
    const int32_t height = std::clamp<int32_t>(wanted.bottom - wanted.top, SCREEN_SIZE_MIN, room_height);
    int32_t x = placed ? wanted.left : left + (room_width - width) / 2;
    int32_t y = placed ? wanted.top : top + (room_height - height) / 2;
    x = std::clamp<int32_t>(x, left, left + room_width - width);
    y = std::clamp<int32_t>(y, top, top + room_height - height);
    return {int16_t(y), int16_t(x), int16_t(y + height), int16_t(x + width)};
}

void hs_screen_placement_request(const hs_rect* place) {
    hs_screen_state& s = hs_state();
    s.placement_requested = place != nullptr;
    if (place) s.placement = *place;
}

bool hs_screen_placement_get_f(hs_rect* out) {
    hs_screen_state& s = hs_state();
    return s.open && !s.full_screen && out && s.backend->placement_get(out);
}

void hs_screen_minimum_size_set(int32_t width, int32_t height) {
    hs_screen_state& s = hs_state();
    if (s.open)
        s.backend->minimum_size_set(std::clamp<int32_t>(width, 64, HS_SIZE_MAX),
                                    std::clamp<int32_t>(height, 64, HS_SIZE_MAX));
}

bool hs_screen_full_screen_set_e(bool full_screen) {
    hs_screen_state& s = hs_state();
    if (!s.open || !s.backend->full_screen_set(full_screen)) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    // Changed only once the backend has agreed. The buffers keep their size here;
    // hs_screen_resize_e is what gives them a new one.
    s.full_screen = full_screen;
    s.stale = true;
    hs_error_set(HS_NO_ERR);
    return false;
}

bool hs_screen_full_screen_f() { return hs_state().open && hs_state().full_screen; }

// ---- cursor ----

void hs_cursor_set(hs_cursor_kind kind) {
    hs_screen_state& s = hs_state();
    // HS_CURSOR_IMAGE is refused because it needs pixels, which only hs_cursor_image_set_e
    // supplies.
    if (!s.open || kind < HS_CURSOR_ARROW || kind >= HS_CURSOR_IMAGE) return;
    s.cursor = kind;
    s.cursor_pixels.clear();
    s.cursor_width = s.cursor_height = 0;
    s.cursor_hot = {};
    s.backend->cursor_set(kind, nullptr, {});
}

bool hs_cursor_image_set_e(const hs_surface& image, hs_point hot) {
    hs_screen_state& s = hs_state();
    // The stride may exceed the row's bytes but not fall short of them, and the hot spot must be a
    // pixel of the image: in a 16 x 16 image, 15 is the largest value for either coordinate.
    if (!s.open || !image.pixels || image.width < 1 || image.height < 1 || image.width > HS_CURSOR_SIZE_MAX ||
        image.height > HS_CURSOR_SIZE_MAX || image.stride < image.width * 4 || hot.v < 0 || hot.h < 0 ||
        hot.v >= image.height || hot.h >= image.width) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    // A copy: the caller's pixels need not outlive the call.
    s.cursor_pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(&s.cursor_pixels[static_cast<size_t>(y) * image.width],
                    image.pixels + static_cast<size_t>(y) * image.stride, static_cast<size_t>(image.width) * 4);
    s.cursor = HS_CURSOR_IMAGE;
    s.cursor_width = image.width;
    s.cursor_height = image.height;
    s.cursor_hot = hot;
    // Rows are packed in the copy, so its stride is exactly the width times 4. Its pixels live in
    // the state until the next cursor change, while this surface struct ends with the call.
    const hs_surface copy{image.width, image.height, image.width * 4,
                          reinterpret_cast<uint8_t*>(s.cursor_pixels.data())};
    s.backend->cursor_set(HS_CURSOR_IMAGE, &copy, hot);
    hs_error_set(HS_NO_ERR);
    return false;
}

hs_cursor_kind hs_cursor_get_f(int32_t* width, int32_t* height, hs_point* hot) {
    const hs_screen_state& s = hs_state();
    if (width) *width = s.cursor_width;
    if (height) *height = s.cursor_height;
    if (hot) *hot = s.cursor_hot;
    return s.cursor;
}

void hs_menu_bar_painter_set(hs_menu_bar_painter painter) { hs_state().bar_painter = painter; }

void hs_menu_bar_invalidate() {
    if (hs_state().open) hs_state().bar_unpainted = true;
}

bool hs_screen_read_back_e(uint8_t* pixels, int32_t stride) {
    hs_screen_state& s = hs_state();
    // The caller's buffer must hold `stride` bytes for each row of the current screen height. A
    // refusal by the backend is reported with the same number as a bad argument.
    if (!s.open || !pixels || stride < s.screen.surface.width * 4 ||
        !s.backend->read_back(pixels, stride, s.screen.surface.width, s.screen.surface.height)) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    hs_error_set(HS_NO_ERR);
    return false;
}

// ---- busy cursor ----

void hs_busy_begin() {
    hs_screen_state& s = hs_state();
    if (!s.open) return;
    s.busy = true;
    // Gives the backend the tick at which the watch is due: work begun at tick 200 shows it from
    // tick 215.
    s.backend->busy_watch(true, s.backend->ticks() + HS_BUSY_DELAY_TICKS);
}

void hs_busy_poke() {
    hs_screen_state& s = hs_state();
    // Moves the due tick later only while the watch is still waiting; once it shows, it stays
    // until hs_busy_end.
    if (s.open && s.busy && !s.backend->busy_shown())
        s.backend->busy_watch(true, s.backend->ticks() + HS_BUSY_DELAY_TICKS);
}

void hs_busy_end() {
    hs_screen_state& s = hs_state();
    // An end without a begin does nothing, so the two need not be paired strictly.
    if (!s.open || !s.busy) return;
    s.busy = false;
    s.backend->busy_watch(false, 0);
}

bool hs_busy_shown_f() {
    hs_screen_state& s = hs_state();
    return s.open && s.busy && s.backend->busy_shown();
}

bool hs_backend_event_next_f(SDL_Event* out, uint32_t timeout_ticks) {
    hs_screen_state& s = hs_state();
    return s.open && out && s.backend->next_event(out, timeout_ticks);
}

uint32_t hs_ticks_f() {
    hs_screen_state& s = hs_state();
    return s.open ? s.backend->ticks() : 0;
}

void hs_headless_event_push(const SDL_Event& event, uint32_t at_tick) {
    hs_screen_state& s = hs_state();
    // The kind is checked because the headless functions are handed the bare backend pointer,
    // which must be a headless one.
    if (s.open && s.kind == HS_BACKEND_HEADLESS) hs_headless_backend_push(s.backend.get(), event, at_tick);
}

void hs_headless_ticks_advance(uint32_t ticks) {
    hs_screen_state& s = hs_state();
    if (s.open && s.kind == HS_BACKEND_HEADLESS) hs_headless_backend_advance(s.backend.get(), ticks);
}

void hs_headless_real_time_set(bool real_time) {
    hs_screen_state& s = hs_state();
    if (s.open && s.kind == HS_BACKEND_HEADLESS) hs_headless_backend_real_time_set(s.backend.get(), real_time);
}

bool hs_headless_unattended_f() {
    hs_screen_state& s = hs_state();
    return s.open && s.kind == HS_BACKEND_HEADLESS && hs_headless_backend_real_time_get_f(s.backend.get());
}

const hs_surface* hs_menu_bar_surface_get_f() {
    hs_screen_state& s = hs_state();
    return s.open ? &s.bar.surface : nullptr;
}
