// Opens arbitrary bytes as a MIDI soundtrack and plays it: its length, then sound from its start,
// its middle and across its end, and from its start again (a seek back). The first byte chooses
// whether the synthesiser is made (its low bit: loading the SoundFont takes a while, so the
// file's timing alone is read the other times); the rest is the file. A file that opens lasts
// from 0 to what its length in milliseconds can say.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "host/audio/audio.h"

namespace {

std::string folder;
std::string soundfont;

// `frames` stereo frames from frame `from` on.
void play(HA_MIDI* midi, int64_t from, int32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    ha_midi_sound_get(midi, from, frames, out.data());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_folder_make("zv-fuzz-midi");
    soundfont = ha_midi_soundfont_get_f();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const std::string path = folder + "/input.mid";
    fuzz_file_write(path, data + 1, size - 1);
    setenv("ZV_SOUNDFONT", (data[0] & 1) ? soundfont.c_str() : "", 1);
    HA_MIDI* midi = nullptr;
    const int16_t result = ha_midi_open(path, &midi);
    fuzz_check((result == 0) == (midi != nullptr), "a file opens exactly when it is given");
    if (!midi) return 0;
    const int32_t duration = ha_midi_duration_f(midi);
    fuzz_check(duration >= 0, "a length of 0 or more");
    const int64_t end = int64_t(duration) * HA_SOUND_RATE / 1000;
    play(midi, 0, 512);
    play(midi, end / 2, 512);
    play(midi, end > 256 ? end - 256 : 0, 512);
    play(midi, 0, 256);
    ha_midi_close(midi);
    return 0;
}
