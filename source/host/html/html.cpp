// The page renderer: its rectangle, scroll bar and files here; the layout module
// (html_layout_internal.h) lays the page out and draws it, opened at the first page shown so
// that the program starts without the layout library.
#include "host/html/html.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "host/code/code.h"
#include "host/gfx2d/look_painter.h"
#include "host/html/html_layout_internal.h"
#include "host/image/image.h"
#include "host/resources/resources.h"

namespace fs = std::filesystem;

namespace {

// Least thumb height in pixels; a click that pages the view also keeps this many rows in sight.
constexpr int kHhThumbMin = 16;

int16_t hh_fault_next = 0; // tests: the error the next renderer made fails with

// The picture file as a premultiplied cairo surface; null when it cannot be read.
cairo_surface_t* hh_picture_read(const char* path) {
    HI_IMAGE image;
    if (hi_image_read(path, image) != 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo wants pending drawing flushed before its pixels are written directly, and the surface
    // marked dirty afterwards.
    cairo_surface_flush(surface);
    uint8_t* rows = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* in = &image.argb[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            const uint32_t a = in[0];
            // The source bytes run A, R, G, B with plain colours, while cairo wants a native
            // 32-bit word whose colours are already multiplied by alpha. The division rounds down:
            // red 200 at alpha 128 gives 25600 / 255 = 100, so no colour exceeds its alpha.
            const uint32_t pixel = (a << 24) | ((in[1] * a / 255) << 16) | ((in[2] * a / 255) << 8) | (in[3] * a / 255);
            // Rows are found through cairo's stride, which may be wider than width x 4.
            std::memcpy(rows + size_t(y) * size_t(stride) + size_t(x) * 4, &pixel, 4);
        }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The layout module: where it is looked for, and its table once opened.
struct hh_module_state {
    std::string path; // "" for beside the program
    // The path last tried, whether or not it gave a table.
    std::string opened_path;
    const HH_LAYOUT_TABLE_TYPE* table = nullptr;
};

hh_module_state& hh_module() {
    static hh_module_state state;
    return state;
}

std::string hh_module_path_get_f() {
    const hh_module_state& m = hh_module();
    if (!m.path.empty()) return m.path;
    return (fs::path(hc_program_path_get_f()).parent_path() / HH_LAYOUT_MODULE).string();
}

// The module's table, opened at the first call for its path (kept open to the end of the
// process); null, for that path, when it is missing or is not this program's module.
const HH_LAYOUT_TABLE_TYPE* hh_module_table_get_f() {
    hh_module_state& m = hh_module();
    const std::string path = hh_module_path_get_f();
    // A failure is remembered too: while the path stays the same, null is answered without trying
    // the library again.
    if (path == m.opened_path) return m.table;
    m.opened_path = path;
    m.table = nullptr;
    std::string error;
    void* library = hc_library_open_f(path.c_str(), &error);
    const auto get = reinterpret_cast<hh_layout_table_get_f>(hc_library_symbol_get_f(library, HH_LAYOUT_ENTRY));
    m.table = get ? get(HH_LAYOUT_VERSION) : nullptr;
    // A library that gave no table is of no use and is closed; one that did must stay open, since
    // the table and its functions live in it.
    if (library && !m.table) hc_library_close_f(library);
    return m.table;
}

} // namespace

struct hh_renderer {
    const HH_LAYOUT_TABLE_TYPE* module = nullptr; // opened at the first page
    hh_layout* layout = nullptr;
    std::string file;
    std::string title;
    hg_rect rect{0, 0, 0, 0};
    int16_t bar_state = HH_SCROLL_BARS_OFF;
    bool bar_shown = false;
    bool active = true;
    int32_t scroll = 0;
    int32_t height = 0; // the page's laid-out height

    hh_renderer() = default;
    ~hh_renderer() {
        // A layout exists only after layout_make() has set module, so module needs no test of its
        // own.
        if (layout) module->dispose(layout);
    }
    hh_renderer(const hh_renderer&) = delete;
    hh_renderer& operator=(const hh_renderer&) = delete;

    // The layout, made with the module at the first call; 0 or the error number.
    int16_t layout_make() {
        if (layout) return 0;
        module = hh_module_table_get_f();
        if (!module) return HH_NO_MODULE_ERR;
        std::string master;
        // The result is ignored: with no readable style sheet, master stays empty and the layout
        // is made all the same.
        hh_file_read_f(fs::path(hr_resources_folder()) / "html" / "master.css", master, HH_PAGE_BYTES_MAX);
        layout = module->create(master.c_str(), hh_picture_read);
        return layout ? 0 : HH_MEMORY_ERR;
    }

    int content_width() const { return std::max(0, rect.right - rect.left - (bar_shown ? HH_SCROLL_BAR_WIDTH : 0)); }
    int view_height() const { return std::max(0, rect.bottom - rect.top); }

    // Lays out at full width first and adds the bar only if the page proves too tall, then lays
    // out again in the narrower width. In a 400 x 300 rectangle, a page 900 high is rendered at
    // 400, then at 385. The bar stays even if the second height would fit.
    void layout_again() {
        bar_shown = false;
        height = 0;
        if (!layout || file.empty()) return;
        height = module->render(layout, std::max(content_width(), 1), view_height());
        if (bar_state == HH_SCROLL_BARS_AUTOMATIC && height > view_height() &&
            rect.right - rect.left > HH_SCROLL_BAR_WIDTH) {
            bar_shown = true;
            height = module->render(layout, std::max(content_width(), 1), view_height());
        }
        // The old offset may lie beyond the end of a page that has become shorter, so it is
        // clamped again.
        scroll_set(scroll);
    }

    // The inner max keeps the upper bound from falling below 0 when the page is shorter than the
    // view. A 900-row page in a 300-row view scrolls from 0 to 600.
    void scroll_set(int32_t value) { scroll = std::clamp<int32_t>(value, 0, std::max(0, height - view_height())); }

    void paint(cairo_t* cr) {
        if (layout) {
            // Scrolling moves the page's origin up while the clip stays on the rectangle.
            module->draw(layout, cr, rect.left, rect.top - scroll, rect.left, rect.top, content_width(), view_height());
            return;
        }
        cairo_rectangle(cr, rect.left, rect.top, content_width(), view_height());
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }

    hg_rect bar_rect() const { return {rect.top, int16_t(rect.right - HH_SCROLL_BAR_WIDTH), rect.bottom, rect.right}; }
    // The thumb takes the share of the bar that the view takes of the page. With view 300 and page
    // 900 it is 100 high and has 200 to travel over 600 rows of scroll, so scroll 300 puts it 100
    // below the bar's top. In a view lower than the least thumb, it is cut off at the bar's
    // bottom.
    hg_rect thumb_rect() const {
        const hg_rect bar = bar_rect();
        const int32_t view = view_height(), page = std::max(height, 1);
        const int32_t thumb = std::clamp<int32_t>(view * view / page, kHhThumbMin, std::max(view, kHhThumbMin));
        const int32_t room = std::max(view - thumb, 0), range = std::max(page - view, 1);
        const int32_t top = bar.top + int32_t(int64_t(room) * scroll / range);
        return {int16_t(top), bar.left, int16_t(std::min<int32_t>(top + thumb, bar.bottom)), bar.right};
    }
};

bool hh_available_f() { return true; }

int16_t hh_renderer_create(hh_renderer** out) {
    *out = nullptr;
    // The injected error is cleared before it is returned, so it fails one creation only.
    if (const int16_t code = hh_fault_next) {
        hh_fault_next = 0;
        return code;
    }
    *out = new (std::nothrow) hh_renderer;
    return *out ? 0 : HH_MEMORY_ERR;
}

void hh_renderer_dispose(hh_renderer* renderer) { delete renderer; }

void hh_fault_inject(int16_t code) { hh_fault_next = code; }

void hh_module_path_set(const char* path) { hh_module().path = path ? path : ""; }

// Everything that can fail comes before module->open, so an error leaves the shown page, its title
// and its scroll untouched.
int16_t hh_renderer_file_open(hh_renderer* renderer, const std::string& path) {
    std::error_code ec;
    // Resolves symbolic links, so the folder given to the module is the one really holding the
    // file.
    const fs::path real = fs::canonical(path, ec);
    if (ec) return HH_FILE_NOT_FOUND_ERR;
    if (!fs::is_regular_file(real, ec)) return HH_NOT_A_FILE_ERR;
    if (int64_t(fs::file_size(real, ec)) > HH_PAGE_BYTES_MAX) return HH_TOO_LARGE_ERR;
    std::string text;
    if (!hh_file_read_f(real, text, HH_PAGE_BYTES_MAX)) return HH_NOT_A_FILE_ERR;
    if (const int16_t result = renderer->layout_make()) return result;
    renderer->module->open(renderer->layout, text.c_str(), real.parent_path().string().c_str());
    renderer->file = real.string();
    renderer->title = renderer->module->title(renderer->layout);
    // Must precede layout_again(), which keeps the current offset as far as the new page allows.
    renderer->scroll = 0;
    renderer->layout_again();
    return 0;
}

const std::string& hh_renderer_file_get(const hh_renderer* renderer) { return renderer->file; }
const std::string& hh_renderer_title_get(const hh_renderer* renderer) { return renderer->title; }

void hh_renderer_rect_set(hh_renderer* renderer, const hg_rect& rect) {
    renderer->rect = rect;
    renderer->layout_again();
}

void hh_renderer_scroll_bar_state_set(hh_renderer* renderer, int16_t, int16_t vertical) {
    renderer->bar_state = vertical;
    renderer->layout_again();
}

int32_t hh_renderer_scroll_get_f(const hh_renderer* renderer) { return renderer->scroll; }
int32_t hh_renderer_page_height_get_f(const hh_renderer* renderer) { return renderer->height; }

void hh_renderer_activate(hh_renderer* renderer, bool active) { renderer->active = active; }

void hh_renderer_draw(hh_renderer* renderer, hg_port* port) {
    if (!renderer || !port) return;
    // The lambda captures nothing and gets the renderer through the user pointer.
    hg_port_cairo_draw(
        port, [](cairo_t* cr, void* user) { static_cast<hh_renderer*>(user)->paint(cr); }, renderer);
    if (!renderer->bar_shown) return;
    const hg_rect bar = renderer->bar_rect();
    hg_look_placard(port, bar, renderer->active ? HG_LOOK_ACTIVE : HG_LOOK_INACTIVE);
    if (renderer->active)
        hg_look_thumb(port, renderer->thumb_rect(), true, true, {0xEEEE, 0xEEEE, 0xEEEE}, {0x8888, 0x8888, 0x8888});
}

bool hh_renderer_mouse_down_f(hh_renderer* renderer, hg_point point) {
    const hg_rect& r = renderer->rect;
    if (point.h < r.left || point.h >= r.right || point.v < r.top || point.v >= r.bottom) return false;
    if (renderer->bar_shown && point.h >= r.right - HH_SCROLL_BAR_WIDTH) {
        const hg_rect thumb = renderer->thumb_rect();
        // One page is the view less a small overlap: 284 rows for a view of 300.
        const int32_t page = std::max(renderer->view_height() - kHhThumbMin, 1);
        // Both tests use the thumb as it was before scrolling, so one click pages once at most; a
        // click on the thumb itself is taken but moves nothing.
        if (point.v < thumb.top) renderer->scroll_set(renderer->scroll - page);
        if (point.v >= thumb.bottom) renderer->scroll_set(renderer->scroll + page);
        return true;
    }
    if (!renderer->layout || renderer->file.empty()) return false;
    // The answer is copied into a string because the module's text lasts only until its next call,
    // and opening the page makes several.
    const std::string next =
        renderer->module->click(renderer->layout, point.h - r.left, point.v - r.top, renderer->scroll);
    return !next.empty() && hh_renderer_file_open(renderer, next) == 0;
}
