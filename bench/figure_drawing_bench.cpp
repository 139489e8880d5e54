// The built-in human figure drawn in each style into a 640 x 480 off-screen port, against cairo
// stroking the same line segments directly into a 640 x 480 image (aliased, one pixel wide, one
// stroke per line): the cost of posing, transforming and projecting the figure on top of
// drawing its lines; sticks and extents also against cairo in the same run, in turns.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_figure.h"
#include "figure_drawing/skeleton_draw.h"
#include "figure_drawing/skeleton_draw_internal.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "host/gfx2d/gfx2d.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_file.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Ends are kept in whole-figure port coordinates as projected; the half pixel cairo needs is added
// only when a segment is stroked.
struct Segment {
    gm_2d_point_type a, b;
};

// The human figure, its pose, the off-screen port and the projection every run shares.
struct Scene {
    // Stays null when the figure file is not found or not read. The constructor then returns early
    // with no pose, port or view set, so each benchmark tests this before it touches anything else
    // here.
    SK_SKELETON_HNDL human = nullptr;
    SJV_VALUES_HNDL pose = nullptr;
    // Must be declared before `surface`, which takes this buffer's address as it is initialized;
    // resizing the vector later would leave the surface pointing at freed memory.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFFFFFFFFu);
    // The third value is the bytes in a row: 640 pixels of 4 bytes give 2560.
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(pixels.data())};
    hg_port* port = nullptr;
    float height = 0;

    Scene() {
        bench_managers_start();
        fm_file_kind_formats_register();
        sdc_skeleton_document_initialize();
        FM_FILE_IDENTIFIER_TYPE file{};
        const std::string path = std::string(ZV_RESOURCE_DIR) + "/Built-in Figures/Human.zvs";
        if (fm_file_identifier_path_set_f(&file, path.c_str())) human = sdc_skeleton_get_by_file_identifier_f(&file);
        if (!human) return;
        pose = sjv_joints_values_create_f(human);
        sjv_joints_values_default_set(pose, nullptr);
        height = sk_skeleton_default_height_get_f(human);
        port = hg_port_create(&surface, 0, 0);
        // The current port, the view and the matrix are state outside this struct, set once here.
        // The draws below name no port, so code that changes any of these changes what later
        // benchmarks measure.
        hg_current_port_set(port);
        gm_3d_scale_x_y_set(1);
        // The origin is centred across and 40 pixels above the bottom edge, at (320, 440). The
        // last value shrinks as the figure grows: a height of 160 gives 400, a height of 200 gives
        // 320.
        gm_3d_view_origin_set(kWidth / 2, kHeight - 40, int32_t(16000 * 400 / (height * 100)));
        um_identity();
        um_rotate(-20.0f, 1);
    }
};

Scene& scene() {
    // Built on the first call and then shared, so the cost of reading the figure falls outside the
    // timed loops.
    static Scene s;
    return s;
}

// Benchmark arguments index this table and `kNames` alike, so the two must keep the same order;
// moving an entry also changes what the Arg numbers below select.
constexpr int16_t kStyles[6] = {SKD_STYLE_GEOMETRY, SKD_STYLE_EXTENTS, SKD_STYLE_CONTOURS,
                                SKD_STYLE_STICKS,   SKD_STYLE_OUTLINE, SKD_STYLE_PIVOT_POINTS};
const char* const kNames[6] = {"geometry", "extents", "contours", "sticks", "outline", "pivot"};

// The segments the style draws, projected the way the figure drawing projects them: sticks one
// per joint, boxes their nine visible edges, polygons their closed rings.
std::vector<Segment> segments(int16_t style) {
    Scene& s = scene();
    std::vector<Segment> out;
    // The quick-draw cache has to exist before a style can be looked up in it; -1 stands for a
    // figure that has none.
    const int16_t quick =
        skq_skeleton_quick_draw_hndl_get_or_create_f(s.human)
            ? skd_drawing_style_to_drawing_quick_style_f(skd_skeleton_drawing_style_available_f(s.human, style))
            : int16_t{-1};
    // If another quick style would take this one's place, the segments would not match the style
    // asked for, so the list is left empty.
    if (quick < 0 || skd_quick_style_with_room_f(s.human, quick, false) != quick) return out;
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_f(s.human);
    sjv_joints_values_lock(s.pose);
    const int32_t n = skd_points_calc_f(s.human, cache, quick, sjv_joints_values_orientation_ptr_get_f(s.pose), 0,
                                        nullptr, false, nullptr);
    sjv_joints_values_unlock(s.pose);
    gm_3d_point_type* points = skd_points_get_f();
    // Changes the points in place, so both the projection and the depth test for boxes below see
    // transformed points.
    skd_scale_and_transform(points, n, skd_body_scale_get_f(s.human, s.height), skd_origin_point_get_f(nullptr));
    std::vector<gm_2d_point_type> p(static_cast<size_t>(n));
    gm_3d_to_2d_project(p.data(), points, n);
    // Corner numbers act as three bits, and each edge joins two corners that differ in just one of
    // them: 0-4, 0-1 and 0-2 are the edges at corner 0.
    static constexpr int kEdges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {2, 3},
                                          {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}};
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(cache);
    for (int32_t i = 0; i < dt_data_element_count_get_f(cache); ++i) {
        const int32_t at = entries[i].start_point_index[quick];
        if (quick == SKQ_STYLE_STICKS) out.push_back({p[at], p[at + 1]});
        if (quick == SKQ_STYLE_EXTENTS) {
            // The corner with the smallest z, counted from 0 within this box. Three of the twelve
            // edges meet there and are dropped, leaving nine: with corner 0 at the back, 0-4, 0-1
            // and 0-2 go.
            const int16_t back = gm_3d_index_min_z_get_f(points + at, 8);
            for (const auto& e : kEdges)
                if (e[0] != back && e[1] != back) out.push_back({p[at + e[0]], p[at + e[1]]});
        }
        if (quick == SKQ_STYLE_GEOMETRY) {
            O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(s.human, entries[i].id);
            // Polygons lie one after another in the joint's points, and `used` is where the
            // current one starts: after one of 4 points the next starts at 4. The remainder joins
            // the last point to the first, (3 + 1) % 4 = 0. A joint without a part adds nothing.
            for (int32_t g = 0, used = 0; part && g < o3_object_geom_count_get_f(part); ++g) {
                const int32_t k = o3_object_geom_points_count_get_f(part, g);
                for (int32_t j = 0; j < k; ++j) out.push_back({p[at + used + j], p[at + used + (j + 1) % k]});
                used += k;
            }
        }
    }
    return out;
}

void BM_FigureDraw(benchmark::State& state) {
    Scene& s = scene();
    if (!s.human) return state.SkipWithError("the built-in human figure cannot be read");
    const int16_t style = kStyles[state.range(0)];
    // Selects every joint, but only the pivot point style is handed it; the other styles get null.
    JTS_SELECTION_HNDL every = jts_joint_selection_create_f(s.human);
    jts_joints_selection_set_all(every, true);
    // The orientation pointer is taken under this lock and used by every draw, so the lock is held
    // until the loop ends.
    sjv_joints_values_lock(s.pose);
    const uq_quaternion* orientations = sjv_joints_values_orientation_ptr_get_f(s.pose);
    for (auto _ : state) {
        gm_2d_rect_type bounds{};
        skd_skeleton_draw(s.human, orientations, nullptr, 0, s.height, style, nullptr,
                          style == SKD_STYLE_PIVOT_POINTS ? every : nullptr, &bounds, 0, 1, 0, nullptr);
        benchmark::DoNotOptimize(bounds);
    }
    sjv_joints_values_unlock(s.pose);
    jts_joint_selection_dispose(every);
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_FigureDraw)->DenseRange(0, 5);

void BM_CairoSegments(benchmark::State& state) {
    Scene& s = scene();
    if (!s.human) return state.SkipWithError("the built-in human figure cannot be read");
    // Worked out before the loop, so cairo's time holds no posing or projecting.
    const std::vector<Segment> lines = segments(kStyles[state.range(0)]);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (auto _ : state) {
        for (const Segment& l : lines) {
            // Half a pixel puts the line on pixel centres: at 10.5 a line one wide covers 10 to
            // 11, while at 10 it would straddle two pixels.
            cairo_move_to(cr, l.a.h + 0.5, l.a.v + 0.5);
            cairo_line_to(cr, l.b.h + 0.5, l.b.v + 0.5);
            // Stroking also clears the path, so each segment is a drawing call of its own;
            // gathering them into one stroke would measure a different peer.
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetLabel(std::string(kNames[state.range(0)]) + ", " + std::to_string(lines.size()) + " segments");
}
// Only geometry, extents and sticks, the styles `segments` builds lines for; another style would
// time an empty list.
BENCHMARK(BM_CairoSegments)->Arg(0)->Arg(1)->Arg(3);

// A style against cairo stroking its segments in the same run, blocks of each in turn so that
// a loaded machine slows both alike; `ratio` is the figure's time over cairo's.
void BM_FigureAgainstCairo(benchmark::State& state) {
    Scene& s = scene();
    if (!s.human) return state.SkipWithError("the built-in human figure cannot be read");
    const int16_t style = kStyles[state.range(0)];
    const std::vector<Segment> lines = segments(style);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    sjv_joints_values_lock(s.pose);
    const uq_quaternion* orientations = sjv_joints_values_orientation_ptr_get_f(s.pose);
    using clock = std::chrono::steady_clock;
    double figure_s = 0, cairo_s = 0;
    // One iteration is 50 figure draws followed by 50 cairo passes, so the time the library itself
    // reports covers both; the separate costs are in the counters.
    constexpr int kBlock = 50;
    for (auto _ : state) {
        const auto start = clock::now();
        for (int i = 0; i < kBlock; ++i) {
            gm_2d_rect_type bounds{};
            skd_skeleton_draw(s.human, orientations, nullptr, 0, s.height, style, nullptr, nullptr, &bounds, 0, 1, 0,
                              nullptr);
            benchmark::DoNotOptimize(bounds);
        }
        // Ends the figure's block and starts cairo's, so no time falls between the two.
        const auto middle = clock::now();
        for (int i = 0; i < kBlock; ++i) {
            for (const Segment& l : lines) {
                cairo_move_to(cr, l.a.h + 0.5, l.a.v + 0.5);
                cairo_line_to(cr, l.b.h + 0.5, l.b.v + 0.5);
                cairo_stroke(cr);
            }
            cairo_surface_flush(surface);
        }
        figure_s += std::chrono::duration<double>(middle - start).count();
        cairo_s += std::chrono::duration<double>(clock::now() - middle).count();
    }
    sjv_joints_values_unlock(s.pose);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Each side drew this many times: 100 iterations make 5000 draws, and 0.5 seconds over them is
    // 100 microseconds each. The ratio needs no such division, as both sides share the count.
    const double draws = static_cast<double>(state.iterations()) * kBlock;
    state.counters["figure_us"] = figure_s / draws * 1e6;
    state.counters["cairo_us"] = cairo_s / draws * 1e6;
    state.counters["ratio"] = figure_s / cairo_s;
    state.SetLabel(std::string(kNames[state.range(0)]) + ", " + std::to_string(lines.size()) + " segments");
}
BENCHMARK(BM_FigureAgainstCairo)->Arg(1)->Arg(3);

} // namespace
