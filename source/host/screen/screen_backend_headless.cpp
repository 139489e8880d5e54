// The headless backend: no display. Input comes from a script of SDL events, each due at a
// tick of a virtual clock that only moves when asked or when the caller waits, so tests
// run without delays and always alike. A program without a display keeps real time instead:
// its waits sleep, so it idles without using the processor.
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include "host/screen/screen_internal.h"

namespace {

struct scripted_event {
    SDL_Event event;
    uint32_t at_tick;
    std::string file; // a drop event's file name, handed out as a copy the receiver frees
};

// One tick count, now_, drives event delivery, ticks() and the busy watch. Tick comparisons take
// the signed 32-bit difference, so they hold across the counter's wrap: an event at 5 seen from
// 0xFFFFFFFE is 7 ticks ahead.
class headless_backend final : public hs_backend {
public:
    bool open(int32_t*, int32_t*, const hs_rect*, const char*, std::string*) override {
        // The script is left as it is, so events pushed before the open are still delivered. Real
        // time has to be chosen after the open, which resets it.
        now_ = 0;
        real_time_ = false;
        return true;
    }

    bool next_event(SDL_Event* out, uint32_t timeout_ticks) override {
        if (real_time_) {
            // Sleeps only when nothing is scripted; a timeout of 30 ticks gives 500000
            // microseconds, half a second.
            if (timeout_ticks > 0 && script_.empty())
                std::this_thread::sleep_for(std::chrono::microseconds(uint64_t(timeout_ticks) * 1000000 / 60));
            now_ = real_ticks();
        }
        if (!script_.empty()) {
            scripted_event& next = script_.front();
            int32_t wait = static_cast<int32_t>(next.at_tick - now_);
            if (wait <= 0 || static_cast<uint32_t>(wait) <= timeout_ticks) {
                // Waiting moves the clock just to the event's due tick. At tick 100 with an event
                // due at 130, a timeout of 60 returns it at 130, while a timeout of 20 returns
                // false at 120. An overdue event leaves the clock alone.
                if (wait > 0) now_ = next.at_tick;
                *out = next.event;
                if (is_drop(out->type)) out->drop.file = SDL_strdup(next.file.c_str());
                script_.pop_front();
                return true;
            }
        }
        if (!real_time_) now_ += timeout_ticks;
        return false;
    }

    void present(const hs_surface& screen, bool, int32_t, int32_t) override {
        shown_.resize(static_cast<size_t>(screen.height) * screen.width);
        // Copied row by row because the source stride is in bytes and may exceed width * 4, while
        // shown_ is packed without padding.
        for (int32_t y = 0; y < screen.height; ++y)
            std::memcpy(&shown_[static_cast<size_t>(y) * screen.width],
                        screen.pixels + static_cast<size_t>(y) * screen.stride, static_cast<size_t>(screen.width) * 4);
        shown_width_ = screen.width;
        shown_height_ = screen.height;
    }

    bool read_back(uint8_t* pixels, int32_t stride, int32_t width, int32_t height) override {
        // Fails until a non-empty screen has been presented, and then unless the size asked for
        // matches that screen exactly.
        if (shown_.empty() || width != shown_width_ || height != shown_height_) return false;
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(pixels + static_cast<size_t>(y) * stride, &shown_[static_cast<size_t>(y) * width],
                        static_cast<size_t>(width) * 4);
        return true;
    }

    uint32_t ticks() override { return real_time_ ? now_ = real_ticks() : now_; }
    void close() override { script_.clear(); }
    void cursor_set(hs_cursor_kind, const hs_surface*, hs_point) override {}
    bool full_screen_set(bool) override { return true; }
    bool placement_get(hs_rect*) override { return false; }
    void minimum_size_set(int32_t, int32_t) override {}
    // No cursor to show: the watch is a matter of the clock.
    void busy_watch(bool armed, uint32_t at_tick) override {
        busy_armed_ = armed;
        busy_at_ = at_tick;
    }
    bool busy_shown() override { return busy_armed_ && static_cast<int32_t>(ticks() - busy_at_) >= 0; }

    // Real time carries on from the current tick, so the switch causes no jump. Switching back
    // leaves now_ at its last value, and the clock is virtual again from there.
    void real_time_set(bool real_time) {
        real_time_ = real_time;
        if (real_time) {
            start_ = std::chrono::steady_clock::now();
            base_ = now_;
        }
    }

    bool real_time_get_f() const { return real_time_; }

    // Keeps the script in due order, which lets next_event look at the front alone: after an entry
    // at 50, one pushed for 30 is moved to 50 and delivered second.
    void push(const SDL_Event& event, uint32_t at_tick) {
        scripted_event entry{event, at_tick, {}};
        // A later event never overtakes an earlier one.
        if (!script_.empty() && static_cast<int32_t>(at_tick - script_.back().at_tick) < 0)
            entry.at_tick = script_.back().at_tick;
        if (is_drop(event.type)) {
            if (event.drop.file) entry.file = event.drop.file;
            // The caller's pointer is not kept, as it may be gone by delivery; next_event makes a
            // new copy from the stored name.
            entry.event.drop.file = nullptr;
        }
        script_.push_back(std::move(entry));
    }

    void advance(uint32_t ticks) { now_ += ticks; }

private:
    static bool is_drop(uint32_t type) { return type == SDL_DROPFILE || type == SDL_DROPTEXT; }

    uint32_t real_ticks() const {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        // Counted from start_ on every call, so rounding down never accumulates: 250 ms gives 15
        // ticks, 260 ms still 15.
        return base_ + uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 60 / 1000);
    }

    std::deque<scripted_event> script_;
    bool busy_armed_ = false;
    uint32_t busy_at_ = 0;
    uint32_t now_ = 0;
    bool real_time_ = false;
    std::chrono::steady_clock::time_point start_{};
    uint32_t base_ = 0;
    std::vector<uint32_t> shown_;
    int32_t shown_width_ = 0;
    int32_t shown_height_ = 0;
};

} // namespace

std::unique_ptr<hs_backend> hs_headless_backend_make() { return std::make_unique<headless_backend>(); }

void hs_headless_backend_push(hs_backend* backend, const SDL_Event& event, uint32_t at_tick) {
    // The cast is unchecked: the backend must come from hs_headless_backend_make, here and in the
    // functions below.
    static_cast<headless_backend*>(backend)->push(event, at_tick);
}

void hs_headless_backend_advance(hs_backend* backend, uint32_t ticks) {
    static_cast<headless_backend*>(backend)->advance(ticks);
}

void hs_headless_backend_real_time_set(hs_backend* backend, bool real_time) {
    static_cast<headless_backend*>(backend)->real_time_set(real_time);
}

bool hs_headless_backend_real_time_get_f(hs_backend* backend) {
    return static_cast<headless_backend*>(backend)->real_time_get_f();
}
