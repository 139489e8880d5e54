// Opens arbitrary bytes as a movie file and plays it as a movie window or a soundtrack does: its
// length, size and tracks, then at a few times from its start to its end and back to the start a
// picture drawn and sound taken, and the steps between samples. A damaged picture or sound may
// be left out (the movie then says it is damaged); nothing may crash, hang or stay allocated.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "host/movie/movie.h"

namespace {

std::string folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_folder_make("zv-fuzz-movie");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string path = folder + "/input.mov";
    fuzz_file_write(path, data, size);
    HMV_PLAYER* movie = nullptr;
    const int16_t result = hmv_player_open(path, &movie);
    fuzz_check((result == 0) == (movie != nullptr), "a movie opens exactly when it is given");
    if (!movie) return 0;
    const int32_t duration = hmv_player_duration_get_f(movie);
    fuzz_check(duration > 0, "an opened movie lasts");
    int32_t width = 0, height = 0;
    hmv_player_natural_size_get(movie, &width, &height);
    fuzz_check(width >= 0 && height >= 0, "a size of 0 or more");
    hmv_player_has_f(movie, HMV_VISUAL);
    hmv_player_has_f(movie, HMV_AUDIBLE);
    constexpr int32_t kWidth = 32, kHeight = 24, kSound = HMV_SOUND_RATE / 20;
    std::vector<uint32_t> pixels(kWidth * kHeight);
    std::vector<int16_t> sound(kSound * 2);
    for (const int32_t t : {0, duration / 3, duration - 1, duration, 0}) {
        hmv_player_time_set(movie, t);
        fuzz_check(hmv_player_time_get_f(movie) == t, "a time within the movie is kept");
        hmv_player_frame_draw_f(movie, pixels.data(), kWidth, kHeight, kWidth * 4);
        const int32_t frames = hmv_player_sound_get_f(movie, t, kSound, sound.data());
        fuzz_check(frames >= 0 && frames <= kSound, "no more sound than asked for");
        for (const bool forward : {true, false})
            if (const int32_t step = hmv_player_next_step_f(movie, 3, t, forward); step != -1)
                fuzz_check(forward ? step >= t : step <= t, "a step in its direction");
    }
    hmv_player_damaged_f(movie);
    hmv_player_dispose(movie);
    return 0;
}
