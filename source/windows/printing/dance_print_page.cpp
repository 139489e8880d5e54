#include "printing/dance_print.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance/stage_floor.h"
#include "documents/document.h"
#include "figure_drawing/key_frame_draw.h"
#include "platform/graphics_manager.h"
#include "platform/text_edit.h"
#include "view_framework/view_old.h"
#include "view_framework/view_windows.h"

namespace {

constexpr gm_color_type kDpBlack{0, 0, 0, 0};
constexpr int16_t kDpStyleBold = 1;
constexpr int16_t kDpStyleUnderline = 4;
constexpr int16_t kDpStyleOutline = 8;
constexpr int16_t kDpPatternSolid = 1;
constexpr int16_t kDpPatternGrey = 4;
constexpr int16_t kDpPatternDotted = 23;
constexpr int16_t kDpPrintZoom = 4200;
constexpr int16_t kDpBodyDrawingStyle = 16;
constexpr int16_t kDpFloorPageTextSize = 9;
constexpr int16_t kDpViewLabelIndent = 22;
constexpr int32_t kDpBandGap = 12; // points between two bands of the score
constexpr double kDpFeetPerMetre = 3.3;
constexpr double kDpRadiansPerDegree = 0.01745329252133956;

struct dp_metrics {
    int16_t ascent = 0, descent = 0, leading = 0;
};

dp_metrics dp_text_size(int16_t size) {
    gm_text_size_set(size);
    dp_metrics m;
    gm_text_info_get(&m.ascent, &m.descent, &m.leading);
    return m;
}

// What every page of the score is laid out from.
struct dp_page_layout {
    int32_t document;
    int16_t page;
    gm_2d_rect_type r; // the page inset by 1, its top moving down as the page fills
    const gm_2d_rect_type* update;
    int32_t dancers, last_frame, per_row, first, score_pages;
    int16_t allowance;    // the altitude allowance A
    int32_t first_dancer; // the rows this page holds
    int32_t rows;
    bool strip; // whether the floor strip follows them
};

// How the score fills its pages: bands of frame columns, each with the frame numbers and times,
// every dancer's row and the floor strip, one under another with a gap between them. The rows
// of a band flow on to the next page where the page ends, under the band's frame numbers again,
// so that every page is filled and no dancer is left off the paper.
struct dp_score_layout {
    int32_t per_row = 1; // frames a band
    int32_t bands = 0;   // the score's bands: none for a dance without frames
    int32_t dancers = 0;
    int32_t columns = 0, row = 0, strip = 0; // points: the frame numbers, a dancer's row, the strip
    int32_t room = 0;                        // points a page has under its header
    int32_t score_pages = 0;
};

// The part of a band on one page: its frame numbers, then `rows` dancers from `first_dancer`,
// then the strip when `strip` is set, `top` points under the header.
struct dp_band_piece {
    int32_t band = 0, first_dancer = 0, rows = 0, top = 0;
    bool strip = false;
};

void dp_text_centred(const char* text, int32_t centre, int32_t baseline) {
    gm_2d_move_to(int16_t(centre - gm_2d_str_measure_f(text) / 2), int16_t(baseline));
    gm_2d_str_draw(text);
}

// Centred between r's sides, or shortened to fit them; answers the text's left edge.
int32_t dp_text_centred_to_fit(const char* text, const gm_2d_rect_type& r, int32_t baseline) {
    const int32_t width = gm_2d_str_measure_f(text);
    if (width <= r.right - r.left) {
        dp_text_centred(text, (r.left + r.right) / 2, baseline);
        return (r.left + r.right) / 2 - width / 2;
    }
    gm_2d_move_to(r.left, int16_t(baseline));
    gm_2d_str_draw_to_fit(text, int16_t(r.right - r.left), true);
    return r.left;
}

void dp_line(int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    gm_2d_move_to(int16_t(h1), int16_t(v1));
    gm_2d_line_to(int16_t(h2), int16_t(v2));
}

// The index is an int: va_start after a parameter that promotes is undefined.
void dp_indexed_format(char* out, int index, ...) {
    char format[256] = "";
    st_indexed_str_get_f(DP_STRING_LIST_PAGE, int16_t(index), format);
    va_list args;
    va_start(args, index);
    st_vnprintf_f(out, 256, format, args);
    va_end(args);
}

// The row colour: black on a two-colour port, else the dancer's own.
void dp_dancer_colour_set(DT_DATA_HNDL dancer) {
    gm_color_type colour = kDpBlack;
    if (gm_colors_available_current_get_f() != 2) dr_dancer_color_get(dancer, &colour);
    gm_color_rgb_foreground_set(&colour);
}

void dp_header_draw(const DP_DANCE_PRINT_TYPE& p, dp_page_layout* l) {
    char name[256] = "";
    dc_document_name_get(l->document, name);
    gm_text_style_set(kDpStyleBold);
    dp_metrics m = dp_text_size(p.font_size_title);
    dp_text_centred_to_fit(name, l->r, l->r.top + m.ascent);
    gm_text_style_set(GM_STYLE_PLAIN);
    l->r.top = int16_t(l->r.top + m.ascent + m.descent);

    m = dp_text_size(p.font_size_header);
    char texts[DP_HEADER_PIECES][256] = {};
    dp_indexed_format(texts[DP_HEADER_PAGE], 0, int32_t(l->page + 1));
    dp_indexed_format(texts[DP_HEADER_LAST_FRAME], 1, l->last_frame);
    dp_indexed_format(texts[DP_HEADER_FRAME_RATE], 2, dn_dance_frame_rate_get_f(l->document) / 60.0);
    const int32_t now = ut_date_time_get_f();
    st_date_str_get_f(texts[DP_HEADER_DATE], now, 2);
    st_time_str_get_f(texts[DP_HEADER_TIME], now, false);
    int32_t widths[DP_HEADER_PIECES], lefts[DP_HEADER_PIECES];
    for (int i = 0; i < DP_HEADER_PIECES; ++i) widths[i] = gm_2d_str_measure_f(texts[i]);
    dp_header_line_layout(l->r.left, l->r.right, widths, gm_2d_str_measure_f("     "), gm_2d_str_measure_f("  "),
                          lefts);
    const int32_t baseline = l->r.top + m.ascent;
    for (int i = 0; i < DP_HEADER_PIECES; ++i) {
        if (lefts[i] == DP_HEADER_LEFT_OUT) continue;
        gm_2d_move_to(int16_t(lefts[i]), int16_t(baseline));
        // Only the page number stays when nothing else fits, and it may be wider than the page.
        if (lefts[i] + widths[i] <= l->r.right)
            gm_2d_str_draw(texts[i]);
        else
            gm_2d_str_draw_to_fit(texts[i], int16_t(std::max<int32_t>(0, l->r.right - lefts[i])), true);
    }
    l->r.top = int16_t(l->r.top + m.ascent + m.descent + m.leading + p.body_margin);
}

// The frame numbers and times above the columns; answers the top of the dancer rows.
int32_t dp_columns_draw(const DP_DANCE_PRINT_TYPE& p, const dp_page_layout& l) {
    const dp_metrics m = dp_text_size(p.font_size_frame_number);
    const int32_t columns_left = l.r.left + p.title_width;
    auto each_column = [&](auto draw) {
        int32_t x = columns_left;
        for (int32_t f = l.first; f < l.last_frame && f - l.first < l.per_row && x <= l.r.right; ++f, x += p.cell_width)
            draw(f, x);
    };
    int32_t y = l.r.top + m.ascent + m.descent + m.leading;
    each_column([&](int32_t f, int32_t x) {
        dp_line(x - 1, l.r.top, x - 1, y - 1);
        char number[16];
        dn_dance_frame_number_to_string(f, number);
        dp_text_centred(number, x + p.cell_width / 2, l.r.top + m.ascent);
    });
    y += m.ascent + m.descent + 1;
    each_column([&](int32_t f, int32_t x) {
        dp_line(x - 1, l.r.top, x - 1, y - 1);
        // The time as the timeline shows it: a frame of the second after the seconds, so that
        // frames within one second differ.
        char time[32];
        dn_dance_frame_number_to_time_string(l.document, f, time, sizeof time);
        if (gm_2d_str_measure_f(time) >= p.cell_width) {
            gm_text_style_set(GM_STYLE_CONDENSED);
            gm_2d_move_to(int16_t(x + 1), int16_t(y - m.descent));
            gm_2d_str_draw(time);
            gm_text_style_set(GM_STYLE_PLAIN);
        } else {
            dp_text_centred(time, x + p.cell_width / 2, y - m.descent);
        }
    });
    return y;
}

// One dancer's row; answers the row's bottom, or -1 when the dancer is gone.
int32_t dp_dancer_row_draw(DP_DANCE_PRINT_HNDL record, const dp_page_layout& l, int32_t index, int32_t y) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(l.document, index);
    if (!dancer || !dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO)) return -1;
    DP_DANCE_PRINT_TYPE& p = **record;
    const dp_metrics m = dp_text_size(p.font_size_dancer_names);
    const int32_t x = l.r.left + p.title_width, row_length = int32_t(p.cell_width) * l.per_row;
    gm_pattern_and_line_style_set(kDpPatternSolid);
    dp_dancer_colour_set(dancer);
    char name[DR_DANCER_NAME_SIZE] = "";
    dr_dancer_name_get(dancer, name);
    gm_2d_rect_type box{int16_t(y), l.r.left, int16_t(y + p.cell_height), int16_t(l.r.left + p.title_width + 5)};
    gm_2d_rect_inset(&box, 2, 2);
    gm_text_style_set(kDpStyleBold);
    te_text_box_draw(name, int32_t(std::strlen(name)), &box, 0);
    gm_text_style_set(GM_STYLE_PLAIN);

    p.zoom = kDpPrintZoom;
    if (p.view == 0) p.view = 1;
    const int32_t last = std::min(l.first + l.per_row - 1, l.last_frame - 1);
    const float height = dr_dancer_height_get_f(dancer);
    for (int16_t b = 0; b < DP_VIEW_COUNT; ++b) {
        if (!((**record).view & (1 << b))) continue;
        dp_dancer_colour_set(dancer);
        const DP_DANCE_PRINT_TYPE& q = **record;
        ky_key_frame_body_draw(dancer, l.first, last, int16_t(x), int16_t(y), q.cell_width, q.cell_height,
                               int16_t(q.body_height + l.allowance - 1), q.zoom, b, l.update, height,
                               kDpBodyDrawingStyle, true);
        y += q.body_height + l.allowance;
        gm_color_rgb_foreground_set(&kDpBlack);
        char label[256] = "";
        st_indexed_str_get_f(DP_STRING_LIST_VIEWS, b, label);
        gm_2d_move_to(int16_t(l.r.left + kDpViewLabelIndent), int16_t(y - m.leading - 2));
        gm_2d_str_draw(label);
        gm_pattern_and_line_style_set(kDpPatternDotted);
        dp_line(x, y, x + row_length, y);
        gm_pattern_and_line_style_set(kDpPatternSolid);
    }
    const DP_DANCE_PRINT_TYPE& q = **record;
    if (q.show_notes) {
        gm_text_size_set(q.font_size_notes);
        const int16_t box_height = int16_t(q.cell_height - q.body_height - l.allowance);
        // A note that began on an earlier page shows its rest in the cells, not over the names.
        const gm_2d_rect_type cells{int16_t(y + 1), int16_t(x), int16_t(y + 1 + box_height),
                                    int16_t(std::min<int32_t>(x + row_length, l.r.right))};
        gm_clip_push_within(&cells);
        ky_key_frame_text_draw(dancer, DT_DATA_KIND_DANCER_NOTES, l.first, int16_t(x), int16_t(y + 1), -1, q.cell_width,
                               int16_t(q.cell_width - 1), box_height, l.update);
        gm_clip_pop();
        y += q.note_lines * (m.ascent + m.descent + m.leading) + 3;
    }
    gm_pattern_and_line_style_set(kDpPatternGrey);
    dp_line(x, y, x + row_length, y);
    gm_pattern_and_line_style_set(kDpPatternSolid);
    return y;
}

// The location (x, z) at a frame; whether the frame is a location key.
bool dp_location_get(DT_DATA_HNDL dancer, int32_t frame, float* x, float* z) {
    float location[2] = {0, 0};
    const int16_t answer = ky_key_frame_interp_get_f(dr_dancer_info_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS), frame,
                                                     location, ky_key_frame_interp_function_location_f, dancer);
    *x = location[0];
    *z = location[1];
    return answer == 2;
}

// The strip of small floor plans under the rows: each dancer's short name where it stands.
void dp_floor_strip_draw(const DP_DANCE_PRINT_TYPE& p, const dp_page_layout& l, int32_t y) {
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(l.document);
    if (!floor) return;
    const SF_STAGE_FLOOR_TYPE_STRUCT& stage = **floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    if (stage.stage_width <= 0 || stage.stage_depth <= 0) return;
    const dp_metrics m = dp_text_size(p.font_size_location);
    const int32_t w2 = 2 * p.cell_width, h2 = int32_t(w2 * stage.stage_depth / stage.stage_width);
    const float k = float(w2) / stage.stage_width;
    for (int32_t i = 0; i < l.dancers && !vw_view_window_interupt_redraw(); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(l.document, i);
        if (!dancer) break;
        char name[8] = "";
        dr_dancer_short_name_get(dancer, name);
        dp_dancer_colour_set(dancer);
        int32_t x = l.r.left + p.title_width - p.cell_width;
        DT_DATA_HNDL turns = dr_dancer_info_get_f(dancer, DT_DATA_KIND_KEY_TURNS);
        for (int32_t f = l.first; f < l.last_frame && f - l.first < l.per_row; ++f, x += p.cell_width) {
            if (vw_view_window_interupt_redraw()) break;
            const int32_t top = (f - l.first) % 2 == 0 ? y : y + h2;
            float lx = 0, lz = 0;
            int16_t style = dp_location_get(dancer, f, &lx, &lz) ? kDpStyleBold : GM_STYLE_PLAIN;
            uint16_t turn = 0;
            if (ky_key_frame_interp_get_f(turns, f, &turn, ky_key_frame_interp_function_turn_f, dancer) == 2)
                style = int16_t(style | kDpStyleUnderline);
            gm_text_style_set(style);
            const double angle = turn * M_PI / 32768 / kDpRadiansPerDegree;
            const int32_t h = x + (w2 - gm_2d_str_measure_f(name)) / 2 + int32_t(lx * k);
            const int32_t v = top + (h2 + m.ascent) / 2 - int32_t(lz * k);
            gm_2d_move_to(int16_t(h), int16_t(v));
            gm_rotated_str_draw(name, float(angle), 2, 0, 0);
            gm_text_style_set(GM_STYLE_PLAIN);
        }
    }
    const dp_metrics n = dp_text_size(p.font_size_frame_number);
    gm_color_rgb_foreground_set(&kDpBlack);
    gm_pattern_and_line_style_set(kDpPatternGrey);
    int32_t x = l.r.left + p.title_width - p.cell_width;
    for (int32_t f = l.first; f < l.last_frame && f - l.first < l.per_row; ++f, x += p.cell_width) {
        const bool upper = (f - l.first) % 2 == 0;
        const int32_t top = upper ? y : y + h2;
        const gm_2d_rect_type box{int16_t(top), int16_t(x), int16_t(top + h2 + 1), int16_t(x + w2 + 1)};
        gm_2d_rect_frame(&box);
        char number[16];
        dn_dance_frame_number_to_string(f, number);
        dp_text_centred(number, x + p.cell_width, upper ? y - n.descent : y + 2 * h2 + n.ascent + 2);
    }
    gm_pattern_and_line_style_set(kDpPatternSolid);
}

// One band of the score from l.r.top for the frames from l.first.
void dp_score_band_draw(DP_DANCE_PRINT_HNDL record, const dp_page_layout& l) {
    int32_t y = dp_columns_draw(**record, l);
    for (int32_t i = l.first_dancer; i < l.first_dancer + l.rows; ++i) {
        if (vw_view_window_interupt_redraw()) return;
        y = dp_dancer_row_draw(record, l, i, y);
        if (y < 0) return;
    }
    if (!l.strip) return;
    const dp_metrics m = dp_text_size((**record).font_size_dancer_names);
    dp_floor_strip_draw(**record, l, y + m.ascent + m.descent + 2);
}

void dp_floor_page_draw(const DP_DANCE_PRINT_TYPE& p, dp_page_layout l) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(l.document, l.page - l.score_pages);
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(l.document);
    if (!dancer || !dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO) || !floor) return;
    const SF_STAGE_FLOOR_TYPE_STRUCT& stage = **floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    const double width = stage.stage_width, depth = stage.stage_depth;
    if (width <= 0 || depth <= 0) return;
    dp_metrics m = dp_text_size(p.font_size_title);
    char name[DR_DANCER_NAME_SIZE] = "";
    dr_dancer_name_get(dancer, name);
    const int32_t name_left = dp_text_centred_to_fit(name, l.r, l.r.top + m.ascent);
    gm_text_style_set(GM_STYLE_PLAIN);
    const dp_metrics header = dp_text_size(p.font_size_header);
    char text[256];
    dp_indexed_format(text, 3, width, depth, width * kDpFeetPerMetre, depth * kDpFeetPerMetre);
    // The stage's size gives way to the dancer's name on a narrow page.
    if (l.r.left + gm_2d_str_measure_f(text) + gm_2d_str_measure_f("  ") <= name_left) {
        gm_2d_move_to(l.r.left, int16_t(l.r.top + header.ascent));
        gm_2d_str_draw(text);
    }
    l.r.top = int16_t(l.r.top + m.ascent + m.descent + m.leading);
    m = dp_text_size(kDpFloorPageTextSize);
    l.r.top = int16_t(l.r.top + m.ascent + m.descent + m.leading);

    double w = l.r.right - l.r.left, h = w * depth / width;
    if (h > l.r.bottom - l.r.top) {
        h = l.r.bottom - l.r.top;
        w = h * width / depth;
    }
    const int32_t left = l.r.left + int32_t((l.r.right - l.r.left - w) / 2),
                  top = l.r.top + int32_t((l.r.bottom - l.r.top - h) / 2);
    const gm_2d_rect_type box{int16_t(top), int16_t(left), int16_t(top + int32_t(h)), int16_t(left + int32_t(w))};
    gm_2d_rect_frame(&box);
    const float k = float(w / width);
    const int16_t ch = int16_t(left + w / 2), cv = int16_t(top + h / 2);

    dp_dancer_colour_set(dancer);
    bool started = false;
    for (int32_t f = 0; f < l.last_frame; ++f) {
        float x = 0, z = 0;
        if (!dp_location_get(dancer, f, &x, &z)) continue;
        const int16_t ph = int16_t(ch + x * k), pv = int16_t(cv - z * k);
        if (started)
            gm_2d_line_to(ph, pv);
        else
            gm_2d_move_to(ph, pv);
        started = true;
    }
    gm_text_style_set(kDpStyleOutline);
    gm_color_background_set(0);
    dp_path_key_frame_numbers_draw(dr_dancer_info_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS), l.last_frame, ch, cv,
                                   m.ascent, k);
    gm_text_style_set(GM_STYLE_PLAIN);
    gm_color_background_set(0);
    gm_color_rgb_foreground_set(&kDpBlack);
}

// The altitude allowance A: the height the highest altitude key of any dancer takes above a
// body in the print's projection; 0 for the side view alone or a dance that never leaves the floor.
int16_t dp_altitude_allowance_f(int32_t document, const DP_DANCE_PRINT_TYPE& p) {
    const int16_t altitude = p.view != 2 ? dn_dance_height_max_get_f(document) : int16_t(0);
    if (altitude == 0) return 0;
    gm_3d_scale_z_set(1);
    gm_3d_scale_x_y_set(1);
    gm_3d_view_origin_set(0, 0, p.zoom);
    const gm_3d_point_type point{0, altitude / gm_3d_scale_divisor_x_y, 0};
    gm_2d_point_type projected{};
    gm_3d_project_one(&projected, &point);
    return projected.v;
}

// The header's height, as dp_header_draw moves the page's top down.
int32_t dp_header_height_f(const DP_DANCE_PRINT_TYPE& p) {
    const dp_metrics title = dp_text_size(p.font_size_title), header = dp_text_size(p.font_size_header);
    return title.ascent + title.descent + header.ascent + header.descent + header.leading + p.body_margin;
}

// The heights of a band's parts, as dp_score_band_draw moves down: the frame numbers and times
// above the columns, one dancer's row (its views and note lines), and the floor strip with the
// frame numbers above and below it (0 without a stage).
struct dp_band_parts {
    int32_t columns = 0, row = 0, strip = 0;
};

dp_band_parts dp_band_parts_get(const DP_DANCE_PRINT_TYPE& p, int32_t document, int16_t allowance) {
    const dp_metrics numbers = dp_text_size(p.font_size_frame_number), names = dp_text_size(p.font_size_dancer_names);
    const int32_t views = std::popcount(uint32_t(p.view ? p.view & ((1 << DP_VIEW_COUNT) - 1) : 1));
    dp_band_parts b;
    b.row = views * (p.body_height + allowance);
    if (p.show_notes) b.row += p.note_lines * (names.ascent + names.descent + names.leading) + 3;
    b.columns = numbers.ascent + numbers.descent + numbers.leading + numbers.ascent + numbers.descent + 1;
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document);
    const SF_STAGE_FLOOR_TYPE_STRUCT* stage = floor ? *floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>() : nullptr;
    if (stage && stage->stage_width > 0 && stage->stage_depth > 0) {
        const int32_t h2 = int32_t(2 * p.cell_width * stage->stage_depth / stage->stage_width);
        b.strip = names.ascent + names.descent + 2 + 2 * h2 + numbers.ascent + 2 + numbers.descent;
    }
    return b;
}

// Lays the score's bands out page after page, handing each piece to visit(page, piece) until
// visit answers false; the number of pages the score takes (as far as it was laid out).
template <class Visit>
int32_t dp_score_pieces_walk(const dp_score_layout& s, Visit visit) {
    int32_t page = 0, used = 0; // points used of the page's room
    for (int32_t band = 0, row = 0; band < s.bands;) {
        const int32_t top = used > 0 ? used + kDpBandGap : 0, left = s.room - top - s.columns;
        const int32_t remaining = s.dancers - row;
        int32_t rows = s.row > 0 ? std::clamp<int32_t>(left / s.row, 0, remaining) : remaining;
        bool strip = rows == remaining && left - rows * s.row >= s.strip;
        if (rows == 0 && !(strip && remaining == 0)) {
            if (used > 0) { // the band starts on the next page
                ++page;
                used = 0;
                continue;
            }
            // A page too short for one row still takes one, or the strip alone.
            rows = std::min(remaining, 1);
            strip = rows == remaining;
        }
        if (!visit(page, dp_band_piece{band, row, rows, top, strip})) return page + 1;
        used = top + s.columns + rows * s.row + (strip ? s.strip : 0);
        row += rows;
        if (row == s.dancers && (strip || s.strip == 0)) {
            ++band;
            row = 0;
        } else {
            ++page; // the rest of the band, or its strip, goes on over the next page
            used = 0;
        }
    }
    return page + (used > 0 ? 1 : 0);
}

// The score's layout on a page whose drawing area (the page inset by 1) is `r`.
dp_score_layout dp_score_layout_get(int32_t document, const DP_DANCE_PRINT_TYPE& p, const gm_2d_rect_type& r,
                                    int16_t allowance) {
    dp_score_layout s;
    s.per_row = dp_frames_per_row_get_f(int16_t(r.right - r.left), p.title_width, p.cell_width);
    s.bands = int32_t((int64_t(dn_dance_last_frame_get_f(document)) + s.per_row - 1) / s.per_row);
    s.dancers = dn_dancer_count_get_f(document);
    const dp_band_parts b = dp_band_parts_get(p, document, allowance);
    s.columns = b.columns;
    s.row = b.row;
    s.strip = b.strip;
    s.room = r.bottom - r.top - dp_header_height_f(p);
    s.score_pages = dp_score_pieces_walk(s, [](int32_t, const dp_band_piece&) { return true; });
    return s;
}

} // namespace

int32_t dp_score_page_count_get_f(int32_t document, const gm_2d_rect_type* page_rect) {
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    if (!record || !page_rect) return 0;
    gm_2d_rect_type r = *page_rect;
    gm_2d_rect_inset(&r, 1, 1);
    const DP_DANCE_PRINT_TYPE& p = **record;
    return dp_score_layout_get(document, p, r, dp_altitude_allowance_f(document, p)).score_pages;
}

int32_t dp_frames_per_row_get_f(int16_t page_width, int16_t title_width, int16_t cell_width) {
    if (cell_width <= 0) return 1;
    return std::max<int32_t>((int32_t(page_width) - title_width) / cell_width, 1);
}

void dp_header_line_layout(int32_t left, int32_t right, const int32_t widths[DP_HEADER_PIECES], int32_t gap,
                           int32_t space, int32_t lefts[DP_HEADER_PIECES]) {
    // Left out in this order until the left pieces end `space` before the right ones begin.
    constexpr int kLeftOut[] = {DP_HEADER_TIME, DP_HEADER_DATE, DP_HEADER_FRAME_RATE, DP_HEADER_LAST_FRAME};
    bool shown[DP_HEADER_PIECES] = {true, true, true, true, true};
    for (int dropped = 0;; ++dropped) {
        int32_t x = left, left_end = left;
        for (int i = DP_HEADER_PAGE; i <= DP_HEADER_FRAME_RATE; ++i) {
            lefts[i] = shown[i] ? x : DP_HEADER_LEFT_OUT;
            if (!shown[i]) continue;
            left_end = x + widths[i];
            x = left_end + gap;
        }
        // With nothing at the right the left pieces may reach `right`.
        int32_t cursor = right, right_start = right + space;
        for (int i = DP_HEADER_TIME; i >= DP_HEADER_DATE; --i) {
            lefts[i] = shown[i] ? cursor - widths[i] : DP_HEADER_LEFT_OUT;
            if (!shown[i]) continue;
            right_start = lefts[i];
            cursor = right_start - space;
        }
        if (left_end + space <= right_start || dropped == int(std::size(kLeftOut))) return;
        shown[kLeftOut[dropped]] = false;
    }
}

bool dp_dance_print_page(int32_t document, int16_t page, const gm_2d_rect_type* page_rect,
                         const gm_2d_rect_type* update) {
    gm_3d_scale_z_set(1);
    gm_3d_scale_x_y_set(1);
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    if (!record || !page_rect || !update) return false;
    dp_page_layout l{document, page, *page_rect, update, 0, 0, 0, 0, 0, 0, 0, 0, true};
    gm_2d_rect_inset(&l.r, 1, 1);
    {
        DP_DANCE_PRINT_TYPE& p = **record;
        p.cell_height = p.body_height;
        if (p.show_notes) {
            const dp_metrics m = dp_text_size(p.font_size_notes);
            p.cell_height = int16_t(p.body_height + p.note_lines * (m.ascent + m.descent + m.leading));
        }
        l.allowance = dp_altitude_allowance_f(document, p);
        p.cell_height = int16_t(p.cell_height + l.allowance);
    }
    gm_color_rgb_foreground_set(&kDpBlack);
    const DP_DANCE_PRINT_TYPE& p = **record;
    const dp_score_layout score = dp_score_layout_get(document, p, l.r, l.allowance);
    l.dancers = dn_dancer_count_get_f(document);
    l.last_frame = dn_dance_last_frame_get_f(document);
    l.per_row = score.per_row;
    l.score_pages = score.score_pages;
    const bool beyond = page >= l.score_pages + l.dancers;
    gm_2d_rect_type meet{};
    if (beyond || !gm_2d_rect_intersect(page_rect, update, &meet)) return beyond;
    dp_header_draw(p, &l);
    if (page >= l.score_pages) {
        dp_floor_page_draw(**record, l);
        return false;
    }
    // The pieces of bands laid out on this page.
    const int16_t body_top = l.r.top;
    dp_score_pieces_walk(score, [&](int32_t at, const dp_band_piece& piece) {
        if (at < page) return true;
        if (at > page || vw_view_window_interupt_redraw()) return false;
        l.first = piece.band * score.per_row;
        l.first_dancer = piece.first_dancer;
        l.rows = piece.rows;
        l.strip = piece.strip;
        l.r.top = int16_t(body_top + piece.top);
        dp_score_band_draw(record, l);
        return true;
    });
    return false;
}

void dp_path_key_frame_numbers_draw(DT_DATA_HNDL locations, int32_t frame_count, int16_t centre_h, int16_t centre_v,
                                    int16_t ascent, float scale) {
    int32_t last_h = -2000, last_v = -2000;
    float location[2] = {0, 0};
    for (int32_t f = 0; f < frame_count; ++f) {
        if (ky_key_frame_interp_get_f(locations, f, location, ky_key_frame_interp_function_location_f, nullptr) != 2)
            continue;
        char text[16];
        dn_dance_frame_number_to_string(f, text);
        const int32_t w = gm_2d_str_measure_f(text);
        const int32_t h = centre_h - w / 2 + int32_t(location[0] * scale);
        const int32_t v = centre_v + ascent / 2 - int32_t(location[1] * scale);
        if (std::abs(v - last_v) < ascent && std::abs(h - last_h) < w) continue;
        gm_2d_move_to(int16_t(h), int16_t(v));
        gm_2d_str_draw(text);
        last_h = h;
        last_v = v;
    }
}

uint8_t dp_command_function_print(int16_t, intptr_t, int32_t document, char phase) {
    if (phase == CM_PHASE_ENABLE) return dc_document_kind_get_f(document) == DC_KIND_DANCE ? 1 : 0;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    if (!dp_print_data_get_f(document)) return 0;
    vw_view_window_broadcast(document, -1, 0, VW_MESSAGE_SAVE_DATA, nullptr);
    // A window may have let the document go.
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    if (!record) return 0;
    // The pages are laid out in the record (the row height, the zoom, a chosen view, the page
    // format): the document keeps what it had, and printing leaves it unchanged.
    DT_DATA_HNDL before = dt_data_duplicate_f(record.as<DT_DATA_HEADER_TYPE_STRUCT>());
    if (!before) return 1;
    pt_print_document_f(document, record.as<DT_DATA_HEADER_TYPE_STRUCT>(), dp_dance_print_page);
    if (DP_DANCE_PRINT_HNDL after = dp_print_data_get_f(document))
        dt_data_copy_e(before, after.as<DT_DATA_HEADER_TYPE_STRUCT>());
    dt_data_dispose(before);
    return 1;
}
