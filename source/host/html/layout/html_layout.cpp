// The page layout module: litehtml lays pages out and draws them through this document
// container, with fonts and text by pango, shapes and pictures by cairo, and files only from the
// page's own folder. Built as a shared library of its own and opened by html.cpp at the first page.
#include "host/html/html_layout_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <litehtml.h>
#include <pango/pangocairo.h>

namespace fs = std::filesystem;

namespace {

constexpr int kHhDefaultFontSize = 14;
constexpr const char* kHhDefaultFont = "sans-serif";
// Serves both pt_to_px and the resolution reported to media queries, so lengths in points and
// resolution queries agree.
constexpr int kHhDotsPerInch = 96;
// 16 MiB, or 16777216 bytes: the limit handed to hh_file_read_f for each linked or imported style
// sheet.
constexpr int64_t kHhFileBytesMax = int64_t{16} * 1024 * 1024;

// What a litehtml font handle points to. create_font makes it and delete_font frees it together
// with the description it owns. The metrics are whole pixels, kept so that drawing need not
// measure the font again.
struct hh_font {
    PangoFontDescription* description;
    unsigned decoration;
    int ascent;
    int descent;
    int x_height;
};

// %XX escapes decoded.
std::string hh_url_decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be inside the string and be hex digits, otherwise std::stoi could
        // throw. "a%20b" becomes "a b", while "50%" and "%zz" pass through unchanged. The casts
        // keep bytes above 127 from reaching isxdigit as negative numbers.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(char(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void hh_color_set(cairo_t* cr, const litehtml::web_color& color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

void hh_rectangle(cairo_t* cr, const litehtml::position& p) { cairo_rectangle(cr, p.x, p.y, p.width, p.height); }

} // namespace

// The state of one open page and the callbacks litehtml makes while it parses, lays out and draws
// that page. The document keeps a pointer to this object and to the context, so both must outlive
// it. Copying is ruled out because the object owns raw cairo and pango handles.
struct hh_layout final : litehtml::document_container {
    litehtml::context context;
    litehtml::document::ptr document;
    hh_picture_read_f picture_read = nullptr;
    // A one-pixel surface that is never shown: it exists so that pango has a context to measure
    // text in before there is anything to draw on.
    cairo_surface_t* measure_surface = nullptr;
    cairo_t* measure_cr = nullptr;
    PangoLayout* measure_layout = nullptr;
    std::string folder; // the page's folder, its real path
    std::string title;
    std::string pending; // a page a link asked for
    // The size given to the last render, which get_client_rect and get_media_features report back
    // to litehtml.
    int32_t width = 1, height = 0;
    // A stack: set_clip pushes, del_clip pops, and each drawing callback intersects all entries
    // through clips_apply.
    std::vector<litehtml::position> clips;
    // Pictures of the current page by real path, so two spellings of one URL share an entry. The
    // surfaces are owned here. A null entry records a picture that could not be read, so it is not
    // tried again until the next page is opened.
    std::map<std::string, cairo_surface_t*> images;

    hh_layout(const char* master_css, hh_picture_read_f read) : picture_read(read) {
        measure_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        measure_cr = cairo_create(measure_surface);
        measure_layout = pango_cairo_create_layout(measure_cr);
        if (master_css && *master_css) context.load_master_stylesheet(master_css);
    }
    ~hh_layout() {
        // The document goes first: its destruction calls back into delete_font, which needs this
        // object still whole. The layout is released before the cairo context it was made from,
        // and that context before its surface.
        document.reset();
        images_forget();
        g_object_unref(measure_layout);
        cairo_destroy(measure_cr);
        cairo_surface_destroy(measure_surface);
    }
    hh_layout(const hh_layout&) = delete;
    hh_layout& operator=(const hh_layout&) = delete;

    void images_forget() {
        for (auto& [path, surface] : images)
            if (surface) cairo_surface_destroy(surface);
        images.clear();
    }

    // The file a URL of the page names inside the page's folder; "" for anything else: other
    // schemes (the network, data, scripts) and paths leading out of the folder.
    std::string local_path(const std::string& url) const {
        // The fragment and query are cut off before decoding, so an escaped %23 can still stand
        // for a "#" in a file name. A bare "#top" leaves nothing and is answered with "" below.
        std::string u = url.substr(0, url.find_first_of("#?"));
        if (u.rfind("file://", 0) == 0) {
            u = u.substr(7);
        } else {
            const size_t colon = u.find(':'), slash = u.find('/');
            if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return "";
        }
        // Decoding comes before the path is resolved, so that escaped dots such as "%2e%2e/" are
        // seen as ".." by the folder test.
        u = hh_url_decode(u);
        if (u.empty() || folder.empty()) return "";
        std::error_code ec;
        // Resolves "..", "." and symbolic links in the part of the path that exists, so the test
        // below compares real places and not spellings. A file that does not exist still gets a
        // path here; the later read finds that out.
        const fs::path real = fs::weakly_canonical(u[0] == '/' ? fs::path(u) : fs::path(folder) / u, ec);
        if (ec) return "";
        const std::string path = real.string();
        // The added slash keeps neighbours out: with the folder "/a/page", the path
        // "/a/page2/x.png" does not match. The folder itself does not match either. The test
        // relies on the folder being in its real form without a trailing slash.
        return path.rfind(folder + "/", 0) == 0 ? path : "";
    }

    // Looks the picture up by its resolved path and reads it at the first request. The surface
    // returned belongs to the images map: callers must not destroy it or keep it past
    // images_forget.
    cairo_surface_t* image_get(const std::string& src) {
        const std::string path = local_path(src);
        if (path.empty()) return nullptr;
        auto found = images.find(path);
        if (found != images.end()) return found->second;
        cairo_surface_t* surface = picture_read ? picture_read(path.c_str()) : nullptr;
        images[path] = surface;
        return surface;
    }

    // Each cairo_clip narrows the region already set, so the result is the intersection of all
    // entries. It cannot be widened again except by restoring, hence callers wrap this in
    // cairo_save and cairo_restore.
    void clips_apply(cairo_t* cr) const {
        for (const litehtml::position& clip : clips) {
            hh_rectangle(cr, clip);
            cairo_clip(cr);
        }
    }

    // ---- the container ----
    litehtml::uint_ptr create_font(const char* face, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        std::string families = face ? face : kHhDefaultFont;
        // Pango takes a plain comma-separated family list, so the CSS quotes are dropped: "Open
        // Sans", serif is passed on as Open Sans, serif.
        families.erase(std::remove_if(families.begin(), families.end(), [](char c) { return c == '"' || c == '\''; }),
                       families.end());
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, families.c_str());
        // An absolute size is in pixels and not points, counted in pango units: 14 pixels are 14 *
        // 1024 = 14336. Sizes below 1 are raised to 1.
        pango_font_description_set_absolute_size(description, double(std::max(size, 1)) * PANGO_SCALE);
        // Pango's weights run from 100 to 1000, so a number outside that range is brought to its
        // nearest end.
        pango_font_description_set_weight(description, PangoWeight(std::clamp(weight, 100, 1000)));
        pango_font_description_set_style(description,
                                         italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        PangoFontMetrics* metrics =
            pango_context_get_metrics(pango_layout_get_context(measure_layout), description, nullptr);
        // Ascent and descent are rounded up so that glyphs are not cut at the line box. The x
        // height stays 0 until it is measured below.
        auto* font = new hh_font{description, decoration, PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics)),
                                 PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics)), 0};
        pango_font_metrics_unref(metrics);
        // The x height is taken from the inked box of a real "x" set in this font. This changes
        // the shared measuring layout, which does no harm because text_width sets its own font and
        // text each time.
        pango_layout_set_font_description(measure_layout, description);
        pango_layout_set_text(measure_layout, "x", 1);
        PangoRectangle ink{};
        pango_layout_get_pixel_extents(measure_layout, &ink, nullptr);
        font->x_height = ink.height;
        if (fm) {
            fm->ascent = font->ascent;
            fm->descent = font->descent;
            fm->height = font->ascent + font->descent;
            fm->x_height = font->x_height;
            // With a decoration the spaces must be drawn as well, or an underline would break
            // between words.
            fm->draw_spaces = decoration != litehtml::font_decoration_none;
        }
        return reinterpret_cast<litehtml::uint_ptr>(font);
    }
    void delete_font(litehtml::uint_ptr handle) override {
        auto* font = reinterpret_cast<hh_font*>(handle);
        if (!font) return;
        pango_font_description_free(font->description);
        delete font;
    }
    // Measures with the shared layout in whole pixels. litehtml breaks lines by these widths, so
    // font setup here and in draw_text must stay alike.
    int text_width(const char* text, litehtml::uint_ptr handle) override {
        const auto* font = reinterpret_cast<const hh_font*>(handle);
        if (!font || !text) return 0;
        pango_layout_set_font_description(measure_layout, font->description);
        pango_layout_set_text(measure_layout, text, -1);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(measure_layout, &width, &height);
        return width;
    }
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr handle, litehtml::web_color color,
                   const litehtml::position& pos) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        const auto* font = reinterpret_cast<const hh_font*>(handle);
        if (!font || !text) return;
        cairo_save(cr);
        clips_apply(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font->description);
        pango_layout_set_text(layout, text, -1);
        // The baseline of this text may differ from the font's own ascent, for instance when a
        // fallback font supplies some glyphs. Moving the text by the difference keeps all runs of
        // a line level: with ascent 12 and baseline 15 the layout starts 3 pixels above pos.y, and
        // its baseline still falls on pos.y + 12.
        const int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
        hh_color_set(cr, color);
        cairo_move_to(cr, pos.x, pos.y + font->ascent - baseline);
        pango_cairo_show_layout(cr, layout);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        g_object_unref(layout);
        auto line = [&](int y) {
            cairo_rectangle(cr, pos.x, y, width, 1);
            cairo_fill(cr);
        };
        // The decorations are bits and may be combined. All are one pixel thick and placed from
        // the font's metrics: with ascent 12 and x height 7 the strike line lies at pos.y + 12 -
        // 3, through the middle of small letters.
        if (font->decoration & litehtml::font_decoration_underline) line(pos.y + font->ascent + 1);
        if (font->decoration & litehtml::font_decoration_linethrough) line(pos.y + font->ascent - font->x_height / 2);
        if (font->decoration & litehtml::font_decoration_overline) line(pos.y);
        cairo_restore(cr);
    }
    // Multiplies before dividing, so that the integer division loses less: 12 points give 1152 /
    // 72 = 16 pixels, and 10 points give 13, rounded down.
    int pt_to_px(int pt) const override { return pt * kHhDotsPerInch / 72; }
    int get_default_font_size() const override { return kHhDefaultFontSize; }
    const char* get_default_font_name() const override { return kHhDefaultFont; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        clips_apply(cr);
        hh_color_set(cr, marker.color);
        const litehtml::position& p = marker.pos;
        switch (marker.marker_type) {
        case litehtml::list_style_type_none: break;
        case litehtml::list_style_type_circle:
            cairo_set_line_width(cr, 1);
            // The radius is half a pixel short because the one-pixel stroke spreads half to each
            // side: an 8 pixel box gives radius 3.5 and an outer edge at 4. The lower bound keeps
            // a tiny box from giving a negative radius. 6.2832 is a full turn in radians.
            cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(p.width / 2.0 - 0.5, 0.5), 0, 6.2832);
            cairo_stroke(cr);
            break;
        case litehtml::list_style_type_square:
            hh_rectangle(cr, p);
            cairo_fill(cr);
            break;
        case litehtml::list_style_type_disc:
            cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 6.2832);
            cairo_fill(cr);
            break;
        default: {
            // Numbered and lettered lists: the item's number, right-aligned before the item.
            const std::string number = std::to_string(marker.index) + ".";
            const int width = text_width(number.c_str(), marker.font);
            const auto* font = reinterpret_cast<const hh_font*>(marker.font);
            if (font) {
                // draw_text puts the baseline at the top of its box plus the ascent, so this box
                // sets the number's baseline on the marker's bottom edge.
                litehtml::position at(p.right() - width, p.bottom() - font->ascent, width,
                                      font->ascent + font->descent);
                // draw_text saves the state and applies the clips itself. The state is restored
                // first, and the early return skips the restore at the end, so saves and restores
                // stay paired.
                cairo_restore(cr);
                draw_text(hdc, number.c_str(), marker.font, marker.color, at);
                return;
            }
        }
        }
        cairo_restore(cr);
    }
    // Fills the cache while the page loads; get_image_size and draw_background then find the
    // picture there. The base URL is ignored, since paths start from the page's folder.
    void load_image(const char* src, const char*, bool) override {
        if (src) image_get(src);
    }
    void get_image_size(const char* src, const char*, litehtml::size& sz) override {
        cairo_surface_t* surface = src ? image_get(src) : nullptr;
        // A missing or unreadable picture counts as 0 by 0.
        sz.width = surface ? cairo_image_surface_get_width(surface) : 0;
        sz.height = surface ? cairo_image_surface_get_height(surface) : 0;
    }
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        clips_apply(cr);
        // The clip box bounds both paints below, which would otherwise fill everything the clips
        // allow.
        hh_rectangle(cr, bg.clip_box);
        cairo_clip(cr);
        if (bg.color.alpha) {
            hh_color_set(cr, bg.color);
            cairo_paint(cr);
        }
        cairo_surface_t* surface = bg.image.empty() ? nullptr : image_get(bg.image);
        // The sizes are divisors in the matrix below, so a zero must not get through.
        if (surface && bg.image_size.width > 0 && bg.image_size.height > 0) {
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
            cairo_matrix_t matrix;
            // A pattern matrix maps from the page to the picture, the reverse of drawing. A
            // picture 200 pixels wide shown 100 wide has scale 2; with position_x 10, the page
            // point 30 reads picture column (30 - 10) * 2 = 40. The translation is added after the
            // scale because cairo applies the one added last first.
            cairo_matrix_init_scale(&matrix, double(cairo_image_surface_get_width(surface)) / bg.image_size.width,
                                    double(cairo_image_surface_get_height(surface)) / bg.image_size.height);
            cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
            cairo_pattern_set_matrix(pattern, &matrix);
            cairo_pattern_set_extend(
                pattern, bg.repeat == litehtml::background_repeat_no_repeat ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_REPEAT);
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            // The cairo context holds its own reference to the source, so this only drops ours;
            // cairo_restore lets go of the other.
            cairo_pattern_destroy(pattern);
        }
        cairo_restore(cr);
    }
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& p,
                      bool) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        cairo_save(cr);
        clips_apply(cr);
        // Each side is a filled rectangle inside the border box. Left and right are painted after
        // top and bottom, so they own the corners where the colours differ.
        auto side = [&](const litehtml::border& b, double x, double y, double w, double h) {
            if (b.width <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden)
                return;
            hh_color_set(cr, b.color);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        side(borders.top, p.x, p.y, p.width, borders.top.width);
        side(borders.bottom, p.x, p.bottom() - borders.bottom.width, p.width, borders.bottom.width);
        side(borders.left, p.x, p.y, borders.left.width, p.height);
        side(borders.right, p.right() - borders.right.width, p.y, borders.right.width, p.height);
        cairo_restore(cr);
    }
    void set_caption(const char* caption) override { title = caption ? caption : ""; }
    // A <base> could point anywhere: pages take their files from their own folder only.
    void set_base_url(const char*) override {}
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override {
        const char* rel = el ? el->get_attr("rel") : nullptr;
        const char* href = el ? el->get_attr("href") : nullptr;
        // Both attributes may be absent, and strcmp must not be given a null. Only the exact value
        // "stylesheet" is taken.
        if (!rel || !href || std::strcmp(rel, "stylesheet") != 0) return;
        const std::string path = local_path(href);
        std::string css;
        if (!path.empty() && hh_file_read_f(path, css, kHhFileBytesMax))
            doc->add_stylesheet(css.c_str(), fs::path(path).parent_path().string().c_str(), el->get_attr("media"));
    }
    // Called from within hh_layout_click when a link is hit. It only notes the target: opening a
    // page here would destroy the document whose method is still running.
    void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
        const std::string path = url ? local_path(url) : "";
        std::error_code ec;
        // The error code overload answers false instead of throwing through litehtml. Folders and
        // missing files are no targets, so pending stays empty.
        if (!path.empty() && fs::is_regular_file(path, ec)) pending = path;
    }
    void set_cursor(const char*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform how) override {
        if (how == litehtml::text_transform_uppercase)
            for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        else if (how == litehtml::text_transform_lowercase)
            for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        else if (how == litehtml::text_transform_capitalize && !text.empty())
            text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    }
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
        const std::string path = local_path(url);
        // Cleared first, so a refused URL leaves an empty sheet. The base URL changes only when
        // the file was read.
        text.clear();
        if (!path.empty() && hh_file_read_f(path, text, kHhFileBytesMax))
            baseurl = fs::path(path).parent_path().string();
    }
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                  bool valid_y) override {
        litehtml::position clip = pos;
        // An axis that is not valid is not to be clipped, so it gets a span from -16777216 to
        // 16777216, far beyond any ordinary page.
        if (!valid_x) {
            clip.x = -(1 << 24);
            clip.width = 1 << 25;
        }
        if (!valid_y) {
            clip.y = -(1 << 24);
            clip.height = 1 << 25;
        }
        clips.push_back(clip);
    }
    void del_clip() override {
        // pop_back on an empty vector is undefined, so an unmatched call is ignored.
        if (!clips.empty()) clips.pop_back();
    }
    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, width, height);
    }
    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Null tells litehtml to make its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = width;
        media.height = media.device_height = height;
        media.color = 8;
        media.resolution = kHhDotsPerInch;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture.clear();
    }
};

namespace {

hh_layout* hh_layout_create(const char* master_css, hh_picture_read_f picture_read) {
    // Null when there is no memory for the object, so the caller must check the result.
    return new (std::nothrow) hh_layout(master_css, picture_read);
}

void hh_layout_dispose(hh_layout* layout) { delete layout; }

void hh_layout_open(hh_layout* layout, const char* text, const char* folder) {
    // The old document goes while its container is still as it knew it. Folder, title and pending
    // link must be set before createFromUTF8, because parsing already calls link, load_image and
    // set_caption. The pictures are dropped so that files are read anew. Neither text nor folder
    // may be null.
    layout->document.reset();
    layout->images_forget();
    layout->folder = folder;
    layout->title.clear();
    layout->pending.clear();
    layout->document = litehtml::document::createFromUTF8(text, layout, &layout->context);
}

int32_t hh_layout_render(hh_layout* layout, int32_t width, int32_t height) {
    // Stored before the layout runs, because litehtml asks for them through get_client_rect during
    // it. The answer is the height of the whole page, which may exceed the window, or 0 with no
    // page open.
    layout->width = std::max(width, 1);
    layout->height = std::max(height, 0);
    if (!layout->document) return 0;
    layout->document->render(layout->width);
    return layout->document->height();
}

void hh_layout_draw(hh_layout* layout, cairo_t* cr, int32_t left, int32_t top, int32_t clip_left, int32_t clip_top,
                    int32_t clip_width, int32_t clip_height) {
    // The clip is set on the caller's context and left there, so the caller has to save and
    // restore around this call. The white ground is painted even with no page open.
    cairo_rectangle(cr, clip_left, clip_top, clip_width, clip_height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (!layout->document) return;
    const litehtml::position clip(clip_left, clip_top, clip_width, clip_height);
    // A drawing starts with an empty stack, so an entry left from an earlier one cannot cut into
    // it.
    layout->clips.clear();
    layout->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), left, top, &clip);
}

const char* hh_layout_click(hh_layout* layout, int32_t x, int32_t y, int32_t scroll) {
    // A click that hits no link must not return the previous target.
    layout->pending.clear();
    if (!layout->document) return "";
    litehtml::position::vector redraw;
    // litehtml wants the point both on the page and in the window: a click at y 40 with the page
    // scrolled by 300 is at 340 on the page. Pressing and releasing at one point makes a click,
    // and on_anchor_click runs inside these calls.
    layout->document->on_lbutton_down(x, y + scroll, x, y, redraw);
    layout->document->on_lbutton_up(x, y + scroll, x, y, redraw);
    // Points into the layout's own string: valid until the next click or open, or until the layout
    // is disposed of.
    return layout->pending.c_str();
}

const char* hh_layout_title(const hh_layout* layout) { return layout->title.c_str(); }

// Filled by position, so the order must match the members of HH_LAYOUT_TABLE_TYPE.
constexpr HH_LAYOUT_TABLE_TYPE kHhLayoutTable = {hh_layout_create, hh_layout_dispose, hh_layout_open, hh_layout_render,
                                                 hh_layout_draw,   hh_layout_click,   hh_layout_title};

} // namespace

// The library's exported entry, with a plain C name so it can be looked up at run time. A caller
// built for another table version gets null and not a table whose members it would misread.
extern "C" __attribute__((visibility("default"))) const HH_LAYOUT_TABLE_TYPE* zv_html_layout_table_get(
    int32_t version) {
    return version == HH_LAYOUT_VERSION ? &kHhLayoutTable : nullptr;
}
