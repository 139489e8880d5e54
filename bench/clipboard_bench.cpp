// Copy and Paste of a 20-dancer, 10000-frame selection (a body key on every frame) through the
// clipboard as the Edit menu's commands do it: Copy makes the clipboard dance and puts its
// big-endian image under 'DANC'; Paste reads the image back, checks it, and pastes it into the
// same dancers of a second dance. In milliseconds, against the floor of writing and reading the
// same clipboard dance as a plain record image in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench_figure.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_ordered_array.h"
#include "core/memory_manager.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "paste_engine/paste_engine.h"
#include "paste_engine/paste_params.h"
#include "platform/clipboard.h"

namespace {

constexpr int32_t kClipFrames = 10000;
constexpr int32_t kClipDancers = 20;

// A dance of kClipDancers dancers with a body key on every frame, put in as one insertion each.
int32_t keyed_dance_make(bool keyed) {
    int32_t document = -1;
    dc_document_create_e(DC_KIND_DANCE, &document);
    dn_dance_number_of_frames_set(document, kClipFrames);
    std::vector<char> elements;
    for (int32_t d = 0; d < kClipDancers; ++d) {
        DT_DATA_HNDL body = dt_data_field_hndl_get_f(dn_dancer_add_f(document, nullptr), DT_DATA_KIND_KEY_BODY_ANGLES);
        if (!keyed) continue;
        const int32_t size = dt_data_element_size_get_f(body);
        std::vector<uq_quaternion> key((size - sizeof(DT_ELEMENT_HEADER_TYPE)) / sizeof(uq_quaternion));
        elements.assign(static_cast<size_t>(size) * kClipFrames, 0);
        for (int32_t frame = 0; frame < kClipFrames; ++frame) {
            for (size_t j = 0; j < key.size(); ++j) uq_rotatey(&key[j], std::sin(0.01f * (frame + d * 7 + j)));
            char* element = elements.data() + static_cast<size_t>(size) * frame;
            std::memcpy(element, &frame, sizeof frame);
            std::memcpy(element + sizeof(DT_ELEMENT_HEADER_TYPE), key.data(), key.size() * sizeof key[0]);
        }
        DT_SELECTION_TYPE at = {0, 0, 0, 0};
        const DT_SELECTION_TYPE range = {0, kClipFrames, 0, kClipFrames};
        dt_data_undoable_insert_e(body, 1, &at, elements.data(), &range, kClipFrames);
    }
    return document;
}

DT_DATA_HNDL all_selected(int32_t document, int32_t start, int32_t end) {
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    for (int32_t d = 0; d < kClipDancers; ++d) dn_dance_selection_insert_e(selection, d, start, end);
    (void)document;
    return selection;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_CopyAndPasteThroughTheClipboard(benchmark::State& state) {
    bench_managers_start();
    bench_human_figure_load();
    dnd_dance_document_initialize();
    const int32_t source = keyed_dance_make(true);
    const int32_t target = keyed_dance_make(false);
    DT_DATA_HNDL copied = all_selected(source, 0, kClipFrames);
    DT_DATA_HNDL params = create_paste_params_dir();
    double copy_s = 0, paste_s = 0, floor_s = 0;
    for (auto _ : state) {
        // Copy: the clipboard dance, then its image on the clipboard.
        auto t = std::chrono::steady_clock::now();
        DT_DATA_HNDL clip = de_dance_edit_copy_f(source, copied, DT_DATA_HNDL());
        if (!clip || sr_scrap_dance_put_e(clip)) state.SkipWithError("the copy failed");
        copy_s += seconds_since(t);

        // Paste: the image read back and checked, pasted over the target's dancers.
        t = std::chrono::steady_clock::now();
        DT_DATA_HNDL read = sr_scrap_dance_get_f();
        int32_t temporary = -1;
        dc_document_create_e(DC_KIND_GENERIC, &temporary);
        dc_document_data_hndl_set(temporary, read);
        DT_DATA_HNDL destination = all_selected(target, 0, 0);
        DT_DATA_HNDL from = dt_data_field_hndl_get_f(read, DT_DATA_KIND_DANCE_SELECTION);
        if (!read) state.SkipWithError("the clipboard image could not be read");
        if (!de_dance_edit_begin_f(target) || !dep_dance_edit_paste_f(target, destination, temporary, from, params)) {
            state.SkipWithError("the paste failed");
        }
        de_dance_edit_end_f(target, 15);
        paste_s += seconds_since(t);
        dn_dance_selection_dispose(destination);
        dc_document_dispose_f(temporary, false);
        de_dance_edit_undo(target); // the target is empty again for the next turn

        // The floor: the same clipboard dance written as a record image and read back.
        t = std::chrono::steady_clock::now();
        Handle image = mm_handle_create_f(0);
        dt_data_handle_write_e(clip, image);
        mm_handle_lock(image);
        DT_DATA_PTR_CURSOR_TYPE cursor{*image, *image + mm_handle_size_get_f(image)};
        DT_DATA_HNDL back = dt_data_read_f(dt_data_read_function_ptr_read_e, reinterpret_cast<intptr_t>(&cursor));
        floor_s += seconds_since(t);
        dt_data_dispose(back);
        mm_handle_dispose(image);
        dt_data_dispose(clip);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["copy_ms"] = 1000.0 * copy_s / n;
    state.counters["paste_ms"] = 1000.0 * paste_s / n;
    state.counters["image_ms"] = 1000.0 * floor_s / n;
    state.counters["copy_ratio"] = copy_s / floor_s;
    state.counters["paste_ratio"] = paste_s / floor_s;
    dt_data_dispose(params);
    dn_dance_selection_dispose(copied);
    sr_scrap_zero();
    dc_document_dispose_f(source, false);
    dc_document_dispose_f(target, false);
}
BENCHMARK(BM_CopyAndPasteThroughTheClipboard)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
