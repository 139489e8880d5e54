#include "platform/text_measure.h"

#include <algorithm>
#include <iterator>

#include "host/gfx2d/gfx2d.h"

namespace {

hg_port* measuring_port(int16_t font, int16_t size) {
    static uint32_t pixel = 0;
    static hg_surface surface{1, 1, 4, reinterpret_cast<uint8_t*>(&pixel)};
    static hg_port* port = hg_port_create(&surface, 0, 0);
    if (port) {
        hg_text_font_set(port, font);
        hg_text_size_set(port, size);
        hg_text_style_set(port, 0);
    }
    return port;
}

} // namespace

int16_t tm_text_width_f(int16_t font, int16_t size, const char* text, int32_t length) {
    hg_port* port = measuring_port(font, size);
    return port && text && length > 0 ? hg_text_measure(port, text, length) : 0;
}

void tm_font_metrics_get(int16_t font, int16_t size, int16_t* ascent, int16_t* descent, int16_t* leading) {
    int16_t a = 0, d = 0, l = 0;
    if (hg_port* port = measuring_port(font, size)) hg_text_metrics_get(port, &a, &d, &l);
    if (ascent) *ascent = a;
    if (descent) *descent = d;
    if (leading) *leading = l;
}

int16_t tm_char_width_f(int16_t font, int16_t size, uint8_t ch) {
    // The last font asked for is kept, each character measured when first asked for: wrapping
    // asks for the same font again and again, and a text uses few of the 256.
    static int16_t cached_font = -1, cached_size = -1;
    static int16_t cached[256];
    if (font != cached_font || size != cached_size) {
        std::fill(std::begin(cached), std::end(cached), int16_t(-1));
        cached_font = font;
        cached_size = size;
    }
    if (cached[ch] < 0) {
        const char c = char(ch);
        cached[ch] = tm_text_width_f(font, size, &c, 1);
    }
    return cached[ch];
}
