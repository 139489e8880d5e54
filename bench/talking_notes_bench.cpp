// Twenty dancers played in a stage window as the stage playback bench does, each with a note
// every few frames, with talking notes on (speech through the dummy sound driver) against the
// same dance with them off, passes taken in turn in one run: `ratio` is the frames a second
// with talking notes over those without, and must stay at 0.9 or more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench_folder.h"
#include "dance/dance.h"
#include "dance/dancer_frame.h"
#include "sound/sound.h"
#include "stage_scene.h"

namespace {

constexpr int32_t kNoteEvery = 6; // frames between one dancer's notes

// Each dancer speaks a short note every kNoteEvery frames, the dancers' notes staggered.
void notes_add(int32_t document) {
    for (int32_t d = 0; d < kStageDancers; ++d) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, d);
        for (int32_t frame = d % kNoteEvery; frame < kStageFrames; frame += kNoteEvery)
            drf_dancer_frame_note_set_e(dancer, frame, ("step " + std::to_string(frame)).c_str(), 0, 1);
    }
}

// One pass of Play from the first frame to the last, every frame drawn; its milliseconds.
double pass_ms(const stage_scene& scene, benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    sg_stage_current_frame_set(scene.window, 0);
    sg_stage_animate_start(scene.window, DW_PLAY_DANCE, nullptr, false);
    DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(scene.window);
    if (!playing) {
        state.SkipWithError("no playback");
        return 0;
    }
    if (dn_dance_talking_notes_get_f(scene.document) && !da_dance_animate_elements_get_f(playing)[0].speech_channel) {
        state.SkipWithError("talking notes have no speech channel");
        return 0;
    }
    da_animate_data_get_f(playing)->timer_in_use = 0;
    scene.view->idle();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_TalkingNotesAgainstSilentNotes(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    bench_temporary_folder(); // the speech library's sound server keeps a folder there
    stage_scene scene;
    if (!scene.view || dn_dancer_count_get_f(scene.document) != kStageDancers) {
        state.SkipWithError("the stage could not be made");
        return;
    }
    if (!tts_text_to_speech_present_f()) {
        state.SkipWithError("no speech here");
        return;
    }
    notes_add(scene.document);
    svc_stage_view_body_type_set(scene.view, 16);
    double talking = 0, silent = 0;
    for (auto _ : state) {
        dn_dance_talking_notes_set(scene.document, true);
        talking += pass_ms(scene, state);
        dn_dance_talking_notes_set(scene.document, false);
        silent += pass_ms(scene, state);
    }
    const double frames = double(state.iterations()) * kStageFrames;
    state.counters["talking_fps"] = talking > 0 ? frames * 1000 / talking : 0;
    state.counters["silent_fps"] = silent > 0 ? frames * 1000 / silent : 0;
    state.counters["ratio"] = talking > 0 ? silent / talking : 0;
}
BENCHMARK(BM_TalkingNotesAgainstSilentNotes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
