// For tests of the modal dialogs on the headless screen: scripted keys, and a temporary
// folder to point the file dialogs at.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "file/file_manager.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "support/sdl_key_event.h"
#include "support/temporary_folder.h"

// A key pressed and released.
inline void key(SDL_Scancode scancode, SDL_Keycode sym) {
    hs_headless_event_push(sdl_key_event(scancode, sym), 0);
    hs_headless_event_push(sdl_key_event(scancode, sym, KMOD_NONE, SDL_KEYUP), 0);
}
inline void return_key() { key(SDL_SCANCODE_RETURN, SDLK_RETURN); }
inline void escape_key() { key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
inline void backspace_key() { key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); }
// Types lower-case letters, digits and '.'.
inline void type(const char* text) {
    for (const char* c = text; *c; ++c) {
        if (*c >= 'a' && *c <= 'z')
            key(SDL_Scancode(SDL_SCANCODE_A + (*c - 'a')), SDL_Keycode(*c));
        else if (*c >= '1' && *c <= '9')
            key(SDL_Scancode(SDL_SCANCODE_1 + (*c - '1')), SDL_Keycode(*c));
        else if (*c == '0')
            key(SDL_SCANCODE_0, SDLK_0);
        else if (*c == '.')
            key(SDL_SCANCODE_PERIOD, SDLK_PERIOD);
    }
}

// Types UTF-8 text as a desktop's text input brings it: a character an event, a tick apart, so
// that the event queue takes them all.
inline void text_type(const std::string& utf8) {
    uint32_t tick = hs_ticks_f();
    for (const char* at = utf8.c_str(); *at;) {
        const char* start = at;
        hr_utf8_next(at);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, start, size_t(at - start));
        hs_headless_event_push(e, ++tick);
    }
}
// Ctrl with a letter (lower case).
inline void ctrl_key(char letter) {
    const auto scancode = SDL_Scancode(SDL_SCANCODE_A + (letter - 'a'));
    hs_headless_event_push(sdl_key_event(scancode, SDL_Keycode(letter), KMOD_LCTRL), 0);
    // Ctrl let go with the key
    hs_headless_event_push(sdl_key_event(scancode, SDL_Keycode(letter), KMOD_NONE, SDL_KEYUP), 0);
}

// A temporary folder, made by folder_make and removed by folder_remove.
class TempFolder {
protected:
    void folder_make(const char* prefix) {
        folder_ = test_temporary_folder_make(prefix);
        ASSERT_FALSE(folder_.empty());
        ASSERT_EQ(hf_path_to_folder(folder_, volume_, directory_), 0);
    }
    void folder_remove() const { std::filesystem::remove_all(folder_); }
    // The identifier of a name in the folder.
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const {
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        fmi_file_identifier_name_set_f(&id, name.c_str());
        id.volume_ref_num = volume_;
        id.directory_id = directory_;
        return id;
    }
    void write(const std::string& name, const std::string& bytes) const {
        FILE* f = std::fopen((folder_ + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::string folder_;
    int16_t volume_ = 0;
    int32_t directory_ = 0;
};
