/*
 * Holds copied blocks in a map by kind and works with whichever clipboard is within reach: the
 * desktop's when connected, else SDL's for text while video is up, else the map alone. A put
 * stores the bytes in the map and offers the whole map to the desktop, while SDL text bypasses the
 * map. A get asks the other program when one holds the desktop's clipboard, and otherwise reads
 * SDL or the map. The choice is made afresh on every call. Failures go on the shared error stack,
 * so a returned error state can also reflect an error recorded earlier.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"
#include "host/clipboard/clipboard.h"
#include "host/resources/resources.h"

namespace {

constexpr int32_t kDamagedDataString = 15950;

// Built on the first call and shared by all the functions here. A kind with an empty block is
// still a key, so it counts as held.
std::map<int32_t, std::vector<char>>& store() {
    static std::map<int32_t, std::vector<char>> s;
    return s;
}

// SDL's clipboard carries the text when the desktop's is not reached.
bool system_clipboard_f() { return !hcb_clipboard_connected_f() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// The desktop's names of each kind, the preferred first.
struct scrap_target {
    int32_t kind;
    const char* target;
};
// Row order matters: desktop_read_f asks for names from the top and takes the first that is
// answered. A kind without a row is neither offered to the desktop nor read from it.
constexpr scrap_target kScrapTargets[] = {{SR_KIND_TEXT, "UTF8_STRING"},
                                          {SR_KIND_TEXT, "text/plain;charset=utf-8"},
                                          {SR_KIND_PICTURE, "image/png"},
                                          {SR_KIND_DANCE, SR_DANCE_TARGET}};

// Another program holds the desktop's clipboard: the store is no longer what it holds.
bool desktop_other_f() { return hcb_clipboard_connected_f() && !hcb_clipboard_owned_f(); }

// Mac Roman with returns to UTF-8 with line feeds, and back (a CR LF pair is one line end).
std::string text_to_system(const std::vector<char>& mac) {
    std::string lines(mac.begin(), mac.end());
    for (char& c : lines)
        if (c == '\r') c = '\n';
    return hr_mac_roman_to_utf8(lines);
}

std::vector<char> text_from_system(const char* utf8) {
    const std::string mac = hr_utf8_to_mac_roman(utf8);
    std::vector<char> lines;
    lines.reserve(mac.size());
    for (size_t i = 0; i < mac.size(); ++i) {
        // Only the CR of a pair is skipped; the LF after it then becomes the CR. So "a", CR, LF,
        // "b" gives "a", CR, "b", and a lone CR or LF also ends as one CR.
        if (mac[i] == '\r' && i + 1 < mac.size() && mac[i + 1] == '\n') continue;
        lines.push_back(mac[i] == '\n' ? '\r' : mac[i]);
    }
    return lines;
}

std::vector<char> text_from_system(const std::vector<uint8_t>& utf8) {
    std::string text(utf8.begin(), utf8.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text_from_system(text.c_str());
}

// Offers the store to the desktop: every kind under each of its names.
bool desktop_offer_e() {
    // The list is rebuilt from the whole store each time, so kinds put earlier stay on offer
    // beside the new one. A store with text and a dance gives three formats, because text goes out
    // under two names.
    std::vector<hcb_format> formats;
    for (const auto& [kind, bytes] : store())
        for (const scrap_target& t : kScrapTargets) {
            if (t.kind != kind) continue;
            if (kind == SR_KIND_TEXT) {
                const std::string text = text_to_system(bytes);
                formats.push_back({t.target, std::vector<uint8_t>(text.begin(), text.end())});
            } else {
                formats.push_back({t.target, std::vector<uint8_t>(bytes.begin(), bytes.end())});
            }
        }
    if (!hcb_clipboard_own_f(std::move(formats))) em_error_report(SR_NO_SCRAP_ERR, EM_MANAGER_PLATFORM);
    return em_error_occurred_f();
}

// The kind's data from the program holding the desktop's clipboard, into out; false when it
// offers none, or with SR_STRING_OWNER_SILENT recorded when it does not answer.
bool desktop_read_f(int32_t kind, std::vector<char>* out) {
    for (const scrap_target& t : kScrapTargets) {
        if (t.kind != kind) continue;
        std::vector<uint8_t> bytes;
        const hcb_answer answer = hcb_clipboard_read_f(t.target, &bytes);
        // Silence ends the search at once, since the next name would be asked of the same silent
        // program. Any other failure just moves on to the next name.
        if (answer == HCB_NO_ANSWER) {
            em_error_report_with_string_resource(SR_STRING_OWNER_SILENT, long(HCB_SILENCE_SECONDS));
            return false;
        }
        if (answer != HCB_DONE) continue;
        *out = kind == SR_KIND_TEXT ? text_from_system(bytes) : std::vector<char>(bytes.begin(), bytes.end());
        return true;
    }
    return false;
}

} // namespace

bool sr_scrap_desktop_open_f(const char* display) { return hcb_clipboard_open_f(display); }

void sr_scrap_desktop_close() { hcb_clipboard_close(true); }

bool sr_scrap_desktop_changed_f() {
    // Asking uses up the change: a second call with no new change in between answers false, so two
    // independent callers would take changes from each other.
    static uint32_t seen = 0;
    const uint32_t changes = hcb_clipboard_changes_f();
    if (changes == seen) return false;
    seen = changes;
    return true;
}

void sr_scrap_zero() {
    store().clear();
    if (hcb_clipboard_connected_f())
        desktop_offer_e();
    else if (system_clipboard_f())
        SDL_SetClipboardText("");
}

bool sr_scrap_put_e(Handle data, int32_t kind) {
    std::vector<char> bytes;
    if (data) {
        // Locked so that the block cannot move while its bytes are copied out.
        mm_handle_lock(data);
        bytes.assign(*data, *data + mm_handle_size_get_f(data));
        mm_handle_unlock(data);
    }
    if (kind == SR_KIND_TEXT && system_clipboard_f()) {
        if (SDL_SetClipboardText(text_to_system(bytes).c_str()) != 0)
            em_error_report(SR_NO_SCRAP_ERR, EM_MANAGER_PLATFORM);
        // The text now lives with SDL, so an older copy in the store is dropped; otherwise it
        // could come back once SDL's video is down or the desktop is reached. This happens even
        // when SDL refused the text.
        store().erase(kind);
        return em_error_occurred_f();
    }
    // What another program put is gone once the program takes the desktop's clipboard.
    if (desktop_other_f()) store().clear();
    // Must come before the offer, which reads the store, and after the clearing above, which would
    // remove the new block too.
    store()[kind] = std::move(bytes);
    if (hcb_clipboard_connected_f()) return desktop_offer_e();
    return em_error_occurred_f();
}

bool sr_scrap_available_f(int32_t kind) {
    if (desktop_other_f()) {
        std::vector<std::string> targets;
        // Asks for the names on offer, not the data, so checking a kind does not transfer its
        // contents.
        if (hcb_clipboard_targets_get_f(&targets) != HCB_DONE) return false;
        for (const scrap_target& t : kScrapTargets)
            if (t.kind == kind && std::find(targets.begin(), targets.end(), t.target) != targets.end()) return true;
        return false;
    }
    if (kind == SR_KIND_TEXT && system_clipboard_f()) return SDL_HasClipboardText() == SDL_TRUE;
    return store().count(kind) != 0;
}

Handle sr_scrap_get_f(int32_t kind) {
    std::vector<char> bytes;
    // The sources are tried in the same order as in sr_scrap_available_f; keep the two in step, or
    // Paste could be offered for data that cannot be fetched.
    if (desktop_other_f()) {
        if (!desktop_read_f(kind, &bytes)) return Handle();
    } else if (kind == SR_KIND_TEXT && system_clipboard_f()) {
        if (!SDL_HasClipboardText()) return Handle();
        char* utf8 = SDL_GetClipboardText();
        if (!utf8) return Handle();
        bytes = text_from_system(utf8);
        SDL_free(utf8);
    } else {
        auto it = store().find(kind);
        if (it == store().end()) return Handle();
        bytes = it->second;
    }
    Handle copy = mm_handle_create_f(int32_t(bytes.size()));
    if (em_error_occurred_f() || !copy) {
        mm_handle_dispose(copy);
        return Handle();
    }
    mm_handle_lock(copy);
    if (!bytes.empty()) mm_memory_move(bytes.data(), *copy, int32_t(bytes.size()));
    mm_handle_unlock(copy);
    return copy;
}

bool sr_scrap_dance_put_e(DT_DATA_HNDL dance) {
    // Starts at size zero and is filled by the record writer. The put happens only after a
    // successful write, so a failed one leaves the clipboard as it was. sr_scrap_put_e copies the
    // bytes, so the image is disposed of here either way.
    Handle image = mm_handle_create_f(0);
    if (!image) return true;
    if (!dt_data_handle_write_e(dance, image)) sr_scrap_put_e(image, SR_KIND_DANCE);
    mm_handle_dispose(image);
    return em_error_occurred_f();
}

DT_DATA_HNDL sr_scrap_dance_get_f() {
    Handle image = sr_scrap_get_f(SR_KIND_DANCE);
    if (!image) return DT_DATA_HNDL();
    mm_handle_lock(image);
    // The cursor holds raw pointers into the image, so the block stays locked until the reader has
    // finished with it.
    DT_DATA_PTR_CURSOR_TYPE cursor{*image, *image + mm_handle_size_get_f(image)};
    DT_DATA_HNDL dance = dt_data_read_f(dt_data_read_function_ptr_read_e, reinterpret_cast<intptr_t>(&cursor));
    // Worked out before the image is disposed of, while both pointers still refer to a live block.
    // Bytes left over make this false, and the record is then rejected even if it was read without
    // trouble.
    const bool whole = cursor.position == cursor.end;
    mm_handle_dispose(image);
    if (dance && (!whole || dt_data_kind_get_f(dance) != DT_DATA_KIND_DANCE)) {
        dt_data_dispose(dance);
        dance = DT_DATA_HNDL();
        em_error_report_with_string_resource(kDamagedDataString);
    }
    return dance;
}
