#include "host/speech/speech.h"

#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/audio.h"
#include "host/code/code.h"

// A channel's state, shared with the synthesis jobs that write into it, so a channel disposed
// mid-synthesis is freed only when its last job lets go.
struct HSP_CHANNEL_STATE {
    std::mutex lock;
    HA_STREAM* stream = nullptr;
    uint32_t text_number = 0; // the readied text; samples of older texts are dropped
    bool released = false;    // the readied text may be heard
    bool disposed = false;
    std::vector<int16_t> held; // stereo frames of the readied text not yet released
    ~HSP_CHANNEL_STATE() { ha_audio_stream_dispose(stream); }
};

struct HSP_CHANNEL {
    std::shared_ptr<HSP_CHANNEL_STATE> state;
    int32_t voice;
    float rate = HSP_RATE_NORMAL;
};

namespace {

struct speech_job {
    std::shared_ptr<HSP_CHANNEL_STATE> state;
    uint32_t text_number;
    std::string text;
    std::string voice; // espeak-ng's name of the voice
    int rate;
};

// The job being synthesised, read by the synthesis callback on the same thread.
struct synthesis_position {
    speech_job* job = nullptr;
    int64_t in = 0;  // source samples taken
    int64_t out = 0; // stereo frames made
};

struct speech_engine {
    bool started = false, present = false;
    std::string absent_reason;
    int sample_rate = 0;
    bool voices_listed = false; // at the first question about voices, not when presence is asked
    std::vector<HSP_VOICE> voices;
    std::vector<std::string> voice_names; // espeak-ng's names, in voice order
    std::string default_voice;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<speech_job> jobs;
    std::atomic<bool> stopping = false; // cuts the text being synthesised too
    // The synthesis thread runs only while channels exist, so a program that never speaks
    // (or a process forked from it) holds no thread of ours, and the last channel's disposal
    // joins it. Main thread only.
    std::thread worker;
    int32_t channels = 0;
    synthesis_position position; // worker thread only
};

speech_engine* engine = nullptr;

// espeak-ng is loaded when the engine is first asked for, not with the program.
constexpr const char* kEspeakLibrary = "libespeak-ng.so.1";
// clang-format off
#define HSP_ESPEAK_FUNCTIONS(F)                                                                                        \
    F(espeak_ListVoices) F(espeak_SetParameter) F(espeak_SetSynthCallback) F(espeak_SetVoiceByName) F(espeak_Synth)   \
    F(espeak_ng_ClearErrorContext) F(espeak_ng_GetSampleRate) F(espeak_ng_GetStatusCodeMessage)                        \
    F(espeak_ng_Initialize) F(espeak_ng_InitializeOutput) F(espeak_ng_InitializePath)
// clang-format on

struct espeak_functions {
    HSP_ESPEAK_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// The table; null where the library is missing.
const espeak_functions* espeak() {
    return hc_library_table_once_f<espeak_functions>({kEspeakLibrary}, {HSP_ESPEAK_FUNCTIONS(HC_FUNCTION_NAME)});
}
// espeak-ng is started once a run and never ended: its termination waits for a thread of its
// own that synchronous mode never started. A later start only points it at its data again.
bool espeak_started = false;

// espeak-ng speaks at nearly full scale, some 20 dB over a MIDI soundtrack's notes: talking notes
// are brought down to the soundtrack's level, so that neither drowns the other.
constexpr float kSpeechGain = 0.1f;

// The samples at HA_SOUND_RATE in stereo, nearest sample, at the speech's level, continuing the
// job's position.
int synthesis_callback(short* wav, int count, espeak_EVENT*) {
    synthesis_position& p = engine->position;
    HSP_CHANNEL_STATE& c = *p.job->state;
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.disposed || c.text_number != p.job->text_number || engine->stopping) return 1; // cut: stop synthesising
    if (!wav || count <= 0) return 0;
    std::vector<int16_t> frames;
    const int64_t end = (p.in + count) * HA_SOUND_RATE / engine->sample_rate;
    for (; p.out < end; ++p.out) {
        const int16_t s = int16_t(
            kSpeechGain * wav[std::clamp<int64_t>(p.out * engine->sample_rate / HA_SOUND_RATE - p.in, 0, count - 1)]);
        frames.push_back(s);
        frames.push_back(s);
    }
    p.in += count;
    if (c.released)
        ha_audio_stream_queue_f(c.stream, frames.data(), int32_t(frames.size() / 2));
    else
        c.held.insert(c.held.end(), frames.begin(), frames.end());
    return 0;
}

// Runs only once the engine is present, espeak-ng loaded.
void synthesis_run() {
    const espeak_functions& es = *espeak();
    for (;;) {
        speech_job job;
        {
            std::unique_lock<std::mutex> guard(engine->lock);
            engine->wake.wait(guard, [] { return engine->stopping || !engine->jobs.empty(); });
            if (engine->stopping) return;
            job = std::move(engine->jobs.front());
            engine->jobs.pop_front();
        }
        {
            std::lock_guard<std::mutex> guard(job.state->lock);
            if (job.state->disposed || job.state->text_number != job.text_number) continue;
        }
        engine->position = {&job, 0, 0};
        if (es.espeak_SetVoiceByName(job.voice.c_str()) != EE_OK)
            es.espeak_SetVoiceByName(engine->default_voice.c_str());
        es.espeak_SetParameter(espeakRATE, job.rate, 0);
        es.espeak_Synth(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        engine->position = {};
    }
}

// Whether the folder named by ESPEAK_DATA_PATH holds espeak-ng's data (true when unset).
bool data_path_usable(const char* path) {
    if (!path) return true;
    std::error_code error;
    const std::filesystem::path folder(path);
    return std::filesystem::exists(folder / "espeak-ng-data" / "phontab", error) ||
           std::filesystem::exists(folder / "phontab", error);
}

// Whether espeak-ng's library file is in a folder the loader searches first: those of
// LD_LIBRARY_PATH and the one the program was built against. Asked without loading it.
bool library_file_found() {
    static const bool found = [] {
        const char* path = std::getenv("LD_LIBRARY_PATH");
        const std::string folders = std::string(path ? path : "") + ":" + ZV_ESPEAK_LIBDIR;
        std::error_code error;
        for (size_t at = 0; at <= folders.size();) {
            const size_t end = std::min(folders.find(':', at), folders.size());
            const std::string folder = folders.substr(at, end - at);
            if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / kEspeakLibrary, error))
                return true;
            at = end + 1;
        }
        return false;
    }();
    return found;
}

// Whether speech will start when first used, told before it is: the synthesiser (its library
// and data read) is started by the first voice or channel asked for, not by the menus asking
// whether speech works. Only a yes is told this way: a no is left to a real start to confirm.
bool start_expected() { return !engine && library_file_found() && data_path_usable(std::getenv("ESPEAK_DATA_PATH")); }

// The voices and the default one, read of espeak-ng once (main thread).
void voices_list() {
    if (engine->voices_listed) return;
    engine->voices_listed = true;
    const espeak_VOICE** list = espeak()->espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        engine->voices.push_back({list[i]->name ? list[i]->name : "", list[i]->gender, list[i]->age});
        engine->voice_names.push_back(engine->voices.back().name);
    }
    const auto english = std::find(engine->voice_names.begin(), engine->voice_names.end(), "English (Great Britain)");
    engine->default_voice = english != engine->voice_names.end() ? *english : "en";
}

speech_engine* engine_get() {
    if (engine) return engine;
    engine = new (std::nothrow) speech_engine;
    if (!engine) return nullptr;
    engine->started = true;
    const char* path = std::getenv("ESPEAK_DATA_PATH");
    if (!data_path_usable(path)) {
        engine->absent_reason = std::string("espeak-ng's data is not in ") + path + " (ESPEAK_DATA_PATH)";
        return engine;
    }
    const espeak_functions* es = espeak();
    if (!es) {
        engine->absent_reason = "espeak-ng's library (libespeak-ng.so.1) cannot be loaded";
        return engine;
    }
    es->espeak_ng_InitializePath(path);
    if (!espeak_started) {
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = es->espeak_ng_Initialize(&context);
        es->espeak_ng_ClearErrorContext(&context);
        if (status == ENS_OK) status = es->espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status != ENS_OK) {
            char message[256] = "";
            es->espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
            engine->absent_reason = std::string("espeak-ng did not start: ") + message;
            return engine;
        }
        es->espeak_SetSynthCallback(synthesis_callback);
        espeak_started = true;
    }
    engine->sample_rate = es->espeak_ng_GetSampleRate();
    engine->present = engine->sample_rate > 0;
    if (!engine->present) engine->absent_reason = "espeak-ng gives no sound";
    return engine;
}

// Starts the synthesiser when it has not started; whether it runs.
bool engine_started_present() {
    const speech_engine* e = engine_get();
    return e && e->present;
}

// Ends the synthesis thread once its current text is cut (its channel is disposed by now)
// and drops the jobs of disposed channels still queued.
void worker_stop() {
    if (!engine->worker.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(engine->lock);
        engine->stopping = true;
        engine->jobs.clear();
    }
    engine->wake.notify_one();
    engine->worker.join();
    engine->stopping = false;
}

} // namespace

bool hsp_speech_present_f() { return start_expected() || engine_started_present(); }

std::string hsp_speech_absent_reason_f() {
    if (start_expected()) return "";
    const speech_engine* e = engine_get();
    return e ? e->absent_reason : "no memory for speech";
}

int32_t hsp_voice_count_f() {
    if (!engine_started_present()) return 0;
    voices_list(); // before a channel and its synthesis thread exist: read only from then on
    return int32_t(engine->voices.size());
}

bool hsp_voice_get_f(int32_t index, HSP_VOICE* out) {
    if (index < 0 || index >= hsp_voice_count_f()) return false;
    *out = engine->voices[size_t(index)];
    return true;
}

HSP_CHANNEL* hsp_channel_create_f(int32_t voice_index) {
    if (!engine_started_present()) return nullptr;
    auto* channel = new (std::nothrow) HSP_CHANNEL;
    if (!channel) return nullptr;
    channel->state = std::make_shared<HSP_CHANNEL_STATE>();
    channel->state->stream = ha_audio_stream_create_f();
    channel->voice = voice_index >= 0 && voice_index < hsp_voice_count_f() ? voice_index : -1;
    if (!channel->state->stream) {
        delete channel;
        return nullptr;
    }
    if (!engine->worker.joinable()) engine->worker = std::thread(synthesis_run);
    ++engine->channels;
    ha_audio_open_e(); // without a device the dummy driver stands in; without that, silence
    return channel;
}

void hsp_channel_dispose(HSP_CHANNEL* channel) {
    if (!channel) return;
    {
        std::lock_guard<std::mutex> guard(channel->state->lock);
        channel->state->disposed = true;
    }
    ha_audio_stream_clear(channel->state->stream);
    delete channel;
    if (engine && --engine->channels == 0) worker_stop();
}

int16_t hsp_channel_rate_set(HSP_CHANNEL* channel, float words_per_minute) {
    if (!channel) return HSP_PARAM_ERR;
    channel->rate = std::clamp(words_per_minute, HSP_RATE_MIN, HSP_RATE_MAX);
    return 0;
}

float hsp_channel_rate_get_f(const HSP_CHANNEL* channel) { return channel ? channel->rate : 0.0f; }

int16_t hsp_channel_prepare(HSP_CHANNEL* channel, const std::string& text) {
    if (!channel) return 0;
    HSP_CHANNEL_STATE& c = *channel->state;
    uint32_t number;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        number = ++c.text_number;
        c.released = false;
        c.held.clear();
    }
    ha_audio_stream_clear(c.stream);
    const std::string& voice =
        channel->voice >= 0 ? engine->voice_names[size_t(channel->voice)] : engine->default_voice;
    {
        std::lock_guard<std::mutex> guard(engine->lock);
        engine->jobs.push_back({channel->state, number, text, voice, int(channel->rate)});
    }
    engine->wake.notify_one();
    return 0;
}

int16_t hsp_channel_continue(HSP_CHANNEL* channel) {
    if (!channel) return 0;
    HSP_CHANNEL_STATE& c = *channel->state;
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.text_number == 0 || c.released) return 0;
    c.released = true;
    ha_audio_stream_queue_f(c.stream, c.held.data(), int32_t(c.held.size() / 2));
    c.held.clear();
    return 0;
}

void hsp_speech_shutdown() {
    if (!engine) return;
    worker_stop();
    delete engine;
    engine = nullptr;
}
