// A headless screen with the window slots, dialogs and menus up, a temporary folder, and a
// small window registry standing in for the view windows: each window has a kind, a document,
// a layer, a title and a screen rectangle, kept in front-to-back order.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_command_hooks.h"
#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "app/window_menu.h"
#include "app/window_save.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/window_registry_hooks.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/screen/screen.h"
#include "platform/apple_events.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/window.h"

struct FakeWindow {
    int16_t kind;
    int32_t document;
    int16_t layer;
    std::string title;
    gm_2d_rect_type rect;
    bool open = true;
    bool visible = false;
};

struct FakeWindows {
    std::vector<FakeWindow> windows;
    std::vector<int32_t> order; // front first
    std::vector<int32_t> selected;

    static FakeWindows& get() {
        static FakeWindows w;
        return w;
    }
    int32_t add(int16_t kind, int32_t document, const gm_2d_rect_type& rect, const std::string& title) {
        int16_t layer = kind == 7 || kind == 8 ? 4 : 32000;
        windows.push_back({kind, document, layer, title.empty() ? "Window " + std::to_string(windows.size()) : title, rect});
        int32_t id = int32_t(windows.size() - 1);
        order.push_back(id); // made behind the others
        return id;
    }
    bool valid(int32_t w) const { return w >= 0 && size_t(w) < windows.size() && windows[size_t(w)].open; }
    void to_front(int32_t w) {
        order.erase(std::find(order.begin(), order.end(), w));
        order.insert(order.begin(), w);
    }
    static int32_t find(int32_t document, int16_t kind, int32_t after, uint8_t, int16_t layer) {
        FakeWindows& f = get();
        bool started = after == -2;
        for (int32_t w : f.order) {
            if (!started) {
                started = w == after;
                continue;
            }
            const FakeWindow& fw = f.windows[size_t(w)];
            if (!fw.open || (document != -1 && fw.document != document) || (kind != -1 && fw.kind != kind) ||
                (layer != -1 && fw.layer != layer))
                continue;
            return w;
        }
        return -1;
    }
    static int32_t find_visible(int32_t document, int16_t kind, int32_t after, uint8_t f2b, int16_t layer) {
        for (int32_t w = find(document, kind, after, f2b, layer); w >= 0; w = find(document, kind, w, f2b, layer))
            if (get().windows[size_t(w)].visible) return w;
        return -1;
    }
    static void install() {
        get() = FakeWindows{};
        VWH_WINDOW_REGISTRY_HOOKS registry{};
        registry.find_layer_f = find;
        registry.find_layer_visable_f = find_visible;
        vwh_window_registry_hooks_install(registry);
        FCH_VIEW_WINDOW_SERVICES s{};
        s.window_create_f = [](int16_t kind, int32_t document, const gm_2d_rect_type* rect, const char* title) {
            return get().add(kind, document, *rect, title);
        };
        // A window opened from a placement comes to the front, as a shown window does.
        s.window_open_f = [](int16_t kind, int32_t document, const gm_2d_rect_type* rect, DT_DATA_HNDL) {
            int32_t w = get().add(kind, document, *rect, "");
            get().to_front(w);
            return w;
        };
        // Camera windows (kind 15) mark their placements as left out of the array of id 0.
        s.window_save_e = [](int32_t w, DT_DATA_HNDL placement) {
            if (get().valid(w) && get().windows[size_t(w)].kind == 15) dt_data_id_set(placement, WS_ARRAY_ID_ALL);
            return false;
        };
        s.window_dispose = [](int32_t w) {
            if (get().valid(w)) get().windows[size_t(w)].open = false;
        };
        s.window_kind_get_f = [](int32_t w) { return get().valid(w) ? get().windows[size_t(w)].kind : int16_t(-1); };
        s.window_document_get_f = [](int32_t w) { return get().valid(w) ? get().windows[size_t(w)].document : -1; };
        s.window_layer_get_f = [](int32_t w) { return get().valid(w) ? get().windows[size_t(w)].layer : int16_t(0); };
        s.window_title_get = [](int32_t w, char* out) {
            std::snprintf(out, 256, "%s", get().valid(w) ? get().windows[size_t(w)].title.c_str() : "");
        };
        s.window_title_set = [](int32_t w, const char* title) {
            if (get().valid(w)) get().windows[size_t(w)].title = title;
        };
        s.window_screen_rect_get = [](int32_t w, gm_2d_rect_type* rect) {
            if (get().valid(w)) *rect = get().windows[size_t(w)].rect;
        };
        s.window_visible_f = [](int32_t w) { return get().valid(w) && get().windows[size_t(w)].visible; };
        s.window_show = [](int32_t w) {
            if (get().valid(w)) get().windows[size_t(w)].visible = true;
        };
        s.window_kind_available_f = [](int16_t) { return true; };
        s.window_select = [](int32_t w) {
            if (!get().valid(w)) return;
            get().to_front(w);
            get().selected.push_back(w);
        };
        fch_view_window_services_install(s);
        DC_DOCUMENT_HOOKS dh{};
        dh.window_document_id_get_f = s.window_document_get_f;
        dh.window_kind_get_f = s.window_kind_get_f;
        dh.window_dispose = s.window_dispose;
        dh.window_title_set = s.window_title_set;
        fc_document_hooks_fill(&dh);
        dc_document_hooks_install(dh);
    }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 1024, 768, "app"));
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        en_interaction_with_user_flag_set(true);
        dm_confirm_with_user_set(1);
        dc_initialize();
        fm_file_kind_formats_register();
        FakeWindows::install();
        fc_initialize();
        char pattern[] = "/tmp/zv-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_EQ(hf_path_to_folder(folder_, volume_, directory_), 0);
        em_error_reset();
    }
    void TearDown() override {
        for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d)
            if (dc_document_hndl_get_f(d)) dc_document_dispose_f(d, false);
        for (int16_t kind = 0; kind < DC_KIND_COUNT; ++kind)
            if (kind != DC_KIND_GENERIC) dc_function_table_install(kind, nullptr);
        fch_hooks_reset();
        aeh_file_open_function_set(nullptr);
        vwh_window_registry_hooks_reset();
        dc_document_hooks_reset();
        mni_menus_dispose_all();
        for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order)
            if (order != CT_COMMAND_TABLE) ct_command_table_directory_install(order, nullptr);
        dm_cleanup();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
        std::filesystem::remove_all(folder_);
        em_error_reset();
    }

    // The identifier of a name in the temporary folder.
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

    // Scripted keys for the modal dialogs.
    static void key(SDL_Scancode scancode, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        hs_headless_event_push(e, 0);
        e.type = SDL_KEYUP;
        hs_headless_event_push(e, 0);
    }
    static void return_key() { key(SDL_SCANCODE_RETURN, SDLK_RETURN); }
    static void escape_key() { key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
    static void backspace_key() { key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); }
    // Types lower-case letters, digits and '.'.
    static void type(const char* text) {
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

    // The first error on the stack as "manager/code: message".
    static std::string first_error() {
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        if (!em_error_first_get(&code, &manager, &level)) return "none";
        char message[256];
        em_error_message_get(message, sizeof message);
        return std::to_string(manager) + "/" + std::to_string(code) + ": " + message;
    }

    std::string folder_;
    int16_t volume_ = 0;
    int32_t directory_ = 0;
};
