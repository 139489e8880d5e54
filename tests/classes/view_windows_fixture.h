// A small window registry standing in for the view windows: each window has a kind, a
// document, a layer, a title and a screen rectangle, kept in front-to-back order. Installed
// into the window registry's queries, the view-window services and the document manager's
// window questions.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "classes/view_window_services.h"
#include "classes/window_save.h"
#include "core/window_registry_hooks.h"
#include "documents/document.h"

// One window's record. Its id is its index in FakeWindows::windows, and closing it only clears
// `open`, so the ids of the others never shift. A new window is open but not yet visible.
struct FakeWindow {
    int16_t kind;
    int32_t document;
    int16_t layer;
    std::string title;
    gm_2d_rect_type rect;
    bool open = true;
    bool visible = false;
};

// The whole registry. `order` holds ids and keeps those of closed windows, which the searches
// skip; `selected` records each selection in turn, repeats included.
struct FakeWindows {
    std::vector<FakeWindow> windows;
    std::vector<int32_t> order; // front first
    std::vector<int32_t> selected;

    // A single shared instance, because the installed functions capture nothing and must reach the
    // windows through a static call.
    static FakeWindows& get() {
        static FakeWindows w;
        return w;
    }
    int32_t add(int16_t kind, int32_t document, const gm_2d_rect_type& rect, const std::string& title) {
        // Kinds 7 and 8 get layer 4 and the others 32000, so a search by layer tells the two
        // groups apart. An empty title becomes "Window " and the count before the push, which
        // equals the new id: the third window has id 2 and is "Window 2".
        int16_t layer = kind == 7 || kind == 8 ? 4 : 32000;
        windows.push_back({kind, document, layer, title.empty() ? "Window " + std::to_string(windows.size()) : title, rect});
        int32_t id = int32_t(windows.size() - 1);
        order.push_back(id); // made behind the others
        return id;
    }
    // False for negative ids, ids past the end and closed windows. The services test it before
    // they index the vector.
    bool valid(int32_t w) const { return w >= 0 && size_t(w) < windows.size() && windows[size_t(w)].open; }
    // `w` must be in `order`: erasing the end iterator that std::find returns for a missing id is
    // undefined.
    void to_front(int32_t w) {
        order.erase(std::find(order.begin(), order.end(), w));
        order.insert(order.begin(), w);
    }
    // Returns the first open match behind `after`, or from the front when `after` is -2; -1 for
    // document, kind or layer matches any. With order 2, 0, 1 and `after` 2, the search begins at
    // 0. The unnamed flag is ignored, so the direction is always front to back.
    static int32_t find(int32_t document, int16_t kind, int32_t after, uint8_t, int16_t layer) {
        FakeWindows& f = get();
        bool started = after == -2;
        for (int32_t w : f.order) {
            if (!started) {
                // The window equal to `after` is itself passed over, so feeding each result back
                // in walks through all matches. An id not in `order` never starts the search and
                // gives -1.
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
    // Steps from match to match with find() until one is visible, so hidden windows in front do
    // not end the search.
    static int32_t find_visible(int32_t document, int16_t kind, int32_t after, uint8_t f2b, int16_t layer) {
        for (int32_t w = find(document, kind, after, f2b, layer); w >= 0; w = find(document, kind, w, f2b, layer))
            if (get().windows[size_t(w)].visible) return w;
        return -1;
    }
    // Begins by replacing the registry with an empty one, so windows of an earlier test are gone
    // and ids start again at 0.
    static void install() {
        get() = FakeWindows{};
        VWH_WINDOW_REGISTRY_HOOKS registry{};
        registry.find_layer_f = find;
        registry.find_layer_visable_f = find_visible;
        vwh_window_registry_hooks.install(registry);
        VW_VIEW_WINDOW_SERVICES s{};
        // A created window goes behind the others and stays hidden until window_show, which does
        // not change the order.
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
        // The id stays in `order`, so a search can still continue from a window that has just been
        // disposed.
        s.window_dispose = [](int32_t w) {
            if (get().valid(w)) get().windows[size_t(w)].open = false;
        };
        s.window_kind_get_f = [](int32_t w) { return get().valid(w) ? get().windows[size_t(w)].kind : int16_t(-1); };
        s.window_document_get_f = [](int32_t w) { return get().valid(w) ? get().windows[size_t(w)].document : -1; };
        s.window_layer_get_f = [](int32_t w) { return get().valid(w) ? get().windows[size_t(w)].layer : int16_t(-1); };
        // `out` must have room for 256 bytes; longer titles are cut, and an id that is not valid
        // gives an empty string.
        s.window_title_get = [](int32_t w, char* out) {
            std::snprintf(out, 256, "%s", get().valid(w) ? get().windows[size_t(w)].title.c_str() : "");
        };
        s.window_title_set = [](int32_t w, const char* title) {
            if (get().valid(w)) get().windows[size_t(w)].title = title;
        };
        // For an id that is not valid the rectangle is left as the caller had it.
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
        vw_view_window_services.install(s);
        // The document manager gets the same functions as the view-window services, so both see
        // one set of windows: a window it disposes of is closed for the searches too.
        DC_DOCUMENT_HOOKS dh{};
        dh.window_document_id_get_f = s.window_document_get_f;
        dh.window_kind_get_f = s.window_kind_get_f;
        dh.window_dispose = s.window_dispose;
        dh.window_title_set = s.window_title_set;
        dc_document_hooks.install(dh);
    }
};
