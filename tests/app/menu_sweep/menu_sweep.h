// Every enabled menu command, run as a menu choice with each kind of window in front over a
// small dance of two keyed dancers: it acts (the windows, a menu's marks or texts, a document,
// the clipboard, a dialog or alert shown, or what the windows draw change) or it is grey; no
// crash; when the dance moved it still saves and reads back with its dancers, and where the
// command offers Undo, Undo gives back what the dance showed before it. Modal dialogs answer
// Cancel (the headless script has ended); modeless windows a command opens are closed again,
// and new documents disposed. Quit on a changed dance answers its save question Save and the
// program ends with the dance in its file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/file_commands.h"
#include "app/program_teardown.h"
#include "app/started_program_fixture.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "host/files/files.h"
#include "host/screen/screen.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_script.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "skeleton/joint_values.h"
#include "support/screen_shot.h"
#include "view_framework/view_old.h"
#include "view_framework/view_window.h"
#include "view_framework/view_windows.h"

class MenuSweep;

struct sweep_window_kind {
    const char* name;
    int16_t kind;                   // the view window kind that must be in front
    void (*open)(MenuSweep& sweep); // puts it there over the start dance
};

constexpr int16_t kSweepEditMenu = 3;

// Commands the sweep leaves alone: Quit ends the program (it ends the sweep instead), and Help
// hands its page to the desktop's browser.
inline const std::set<std::string> kSweepSkipped = {"Quit", "Zelvatrope Help"};

inline std::string sweep_item_text(int16_t menu, int16_t item) {
    char text[256] = {};
    mn_item_string_get(menu, item, text);
    return text;
}

inline std::string sweep_bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the dance shows: each dancer's name and, frame by frame over its keys and past them, its
// place, height, facing and joint rotations. Undo must give it back whole; the file's change
// stamps and caches may move on meanwhile.
inline std::string sweep_dance_shown(int32_t document) {
    std::string shown;
    char line[160];
    for (int32_t i = 0; i < dn_dancer_count_get_f(document); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        char name[256] = {};
        dr_dancer_name_get(dancer, name);
        shown += name;
        for (int32_t frame = 0; frame < 16; ++frame) {
            float x = 0, z = 0, altitude = 0, turn = 0;
            drf_dancer_frame_location_get(dancer, float(frame), &x, &z);
            drf_dancer_frame_altitude_get(dancer, float(frame), &altitude);
            drf_dancer_frame_turn_get(dancer, float(frame), &turn);
            std::snprintf(line, sizeof line, "\n%d: %.4f %.4f %.4f %.3f", int(frame), x, z, altitude, turn);
            shown += line;
            SJV_VALUES_HNDL values = dr_dancer_frame_joints_values_get_f(dancer, frame);
            if (!values) continue;
            std::vector<uq_quaternion> joints(size_t(sjv_joints_values_orientation_count_get_f(values)));
            sjv_joints_values_orientation_get(values, joints.data(), nullptr);
            sjv_joints_values_dispose(values);
            for (const uq_quaternion& q : joints) {
                std::snprintf(line, sizeof line, " %d,%d,%d,%d", int(q.w), int(q.axis.x), int(q.axis.y), int(q.axis.z));
                shown += line;
            }
        }
        shown += "\n";
    }
    return shown;
}

// The first line where two of those part, as "<before> / <now>" cut short; "" when none.
inline std::string sweep_first_difference(const std::string& before, const std::string& now) {
    size_t line = 0, at = 0;
    while (at < before.size() && at < now.size() && before[at] == now[at])
        if (before[at++] == '\n') line = at;
    if (at == before.size() && at == now.size()) return "";
    auto cut = [line](const std::string& text) {
        return text.substr(line, std::min<size_t>(text.find('\n', line) - line, 120));
    };
    return cut(before) + " / " + cut(now);
}

inline std::vector<std::string> sweep_dancer_names(int32_t document) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < dn_dancer_count_get_f(document); ++i) {
        char name[256] = {};
        dr_dancer_name_get(dn_dancer_hndl_indexed_get_f(document, i), name);
        names.emplace_back(name);
    }
    return names;
}

// Every view window, front to back.
inline std::vector<int32_t> sweep_windows_open() {
    std::vector<int32_t> out;
    for (int32_t w = vw_view_window_find_layer_f(-1, -1, -2, 1, -1); w != -1;
         w = vw_view_window_find_layer_f(-1, -1, w, 1, -1))
        out.push_back(w);
    return out;
}

inline std::set<int32_t> sweep_documents_open() {
    std::set<int32_t> out;
    for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d)
        if (dc_document_hndl_get_f(d)) out.insert(d);
    return out;
}

// The kinds the clipboard holds for the program's documents.
inline constexpr int32_t kSweepClipboardKinds[] = {SR_KIND_TEXT, SR_KIND_DANCE, SR_KIND_PICTURE};

// The clipboard's blocks, kind by kind ("" for a kind it does not hold).
inline std::vector<std::string> sweep_clipboard() {
    std::vector<std::string> blocks;
    for (int32_t kind : kSweepClipboardKinds) {
        Handle h = sr_scrap_get_f(kind);
        blocks.push_back(h ? std::string(*h, size_t(mm_handle_size_get_f(h))) : std::string());
        mm_handle_dispose(h);
    }
    em_error_reset();
    return blocks;
}

inline void sweep_clipboard_set(const std::vector<std::string>& blocks) {
    sr_scrap_zero();
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].empty()) continue;
        Handle h = mm_handle_from_ptr_f(blocks[i].data(), int32_t(blocks[i].size()));
        sr_scrap_put_e(h, kSweepClipboardKinds[i]);
        mm_handle_dispose(h);
    }
}

// The id the next host window gets: it moves on when a command shows anything in a window of
// its own, a dialog or alert answered and gone included.
inline int32_t sweep_next_host_window() {
    const int32_t probe = hs_window_create_f(hs_rect{0, 0, 1, 1}, HS_FRAME_NONE, 0, 0);
    hs_window_dispose(probe);
    return probe + 1;
}

// The pixels of the window's content, hashed; 0 for a window drawn nowhere.
inline size_t sweep_window_pixels(int32_t id) {
    const int32_t slot = vw_window_id_get_f(vw_view_window_obj_get_f(id));
    const wm_window_ptr window = slot >= 0 ? wm_window_ptr_get_f(int16_t(slot)) : nullptr;
    const hs_surface* content = window ? hs_window_content_surface_get_f(window->host_window) : nullptr;
    if (!content || !content->pixels) return 0;
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(content->pixels),
                                                          size_t(content->stride) * size_t(content->height)));
}

// What a person can see of the program, and what a command may change of it.
struct sweep_state {
    std::string windows;   // front to back: id, kind, place on the screen, shown, title, pixels of the shown ones
    std::string menus;     // every item's text and mark
    std::string documents; // each open one: id, kind, last command stamp, changed, view changed
    std::vector<std::string> clipboard;
    int32_t next_host_window = 0;
    int16_t alert = 0;
    std::string notification;

    static sweep_state now(const std::vector<std::pair<int16_t, int16_t>>& items) {
        zv_updates_run();
        sweep_state s;
        for (int32_t w : sweep_windows_open()) {
            char title[VW_TITLE_SIZE] = {};
            vw_view_window_title_get(w, title);
            const bool shown = vw_view_window_visable_get_f(w);
            gm_2d_rect_type place{};
            vw_view_window_screen_rect_get(w, &place);
            s.windows += std::to_string(w) + " " + std::to_string(vw_view_window_kind_get_f(w)) + " " +
                         std::to_string(place.left) + "," + std::to_string(place.top) + "," +
                         std::to_string(place.right) + "," + std::to_string(place.bottom) + " " +
                         std::to_string(shown) + " " + title + " " +
                         std::to_string(shown ? sweep_window_pixels(w) : 0) + "\n";
        }
        for (const auto& [menu, item] : items)
            s.menus += sweep_item_text(menu, item) + " " + std::to_string(mn_item_mark_get_f(menu, item)) + "\n";
        for (int32_t d : sweep_documents_open())
            s.documents += std::to_string(d) + " " + std::to_string(dc_document_kind_get_f(d)) + " " +
                           std::to_string(dc_document_command_stamp_last_get_f(d)) + " " +
                           std::to_string(dc_document_changed_get_f(d)) + " " +
                           std::to_string(dc_document_changed_view_get_f(d)) + "\n";
        s.clipboard = sweep_clipboard();
        s.next_host_window = sweep_next_host_window();
        s.alert = dm_alert_last_shown_f();
        s.notification = dm_notification_text_get_f();
        return s;
    }
    // Whether nothing changed since `before` (whose own probe took one host window id).
    bool same_as(const sweep_state& before) const {
        return std::tie(windows, menus, documents, clipboard, next_host_window, alert, notification) ==
               std::forward_as_tuple(before.windows, before.menus, before.documents, before.clipboard,
                                     before.next_host_window + 1, before.alert, before.notification);
    }
};

class MenuSweep : public StartedProgramTest,
                  public ::testing::WithParamInterface<sweep_window_kind>,
                  protected TempFolder {
public:
    // The item with that text, in whichever menu holds it, chosen as a person chooses it; it
    // must be enabled.
    static void choose(const char* text) {
        enabling_do();
        const menu_items all = items_all();
        for (const auto& [menu, item] : all.items) {
            if (sweep_item_text(menu, item) != text) continue;
            ASSERT_TRUE(all.choosable_f(menu, item)) << text << " is grey";
            mn_menu_selection_handle(menu, item);
            ASSERT_FALSE(em_error_occurred_f()) << text << ": " << first_error();
            return;
        }
        FAIL() << "no menu item " << text;
    }
    // Every dancer selected on the stage, so that the commands on a selection are offered.
    void dancers_select() { ASSERT_EQ(cm_command_execute(FC_COMMAND_SELECT_ALL), 1); }
    int32_t dance() const { return dance_; }
    FM_FILE_IDENTIFIER_TYPE file_in(const std::string& name) const { return file(name); }
    std::filesystem::path path_in(const std::string& name) const { return std::filesystem::path(folder_) / name; }
    static std::string first_error() { return error_first_text(); }

protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        folder_make("zv-sweep");
    }
    void TearDown() override {
        // Each document with its windows, so a window's open note is stored while its dance stands.
        for (int32_t d : sweep_documents_open()) dc_document_dispose_f(d, true);
        folder_remove();
        StartedProgramTest::TearDown();
    }
    // The dance saved into `name`, its bytes ("" with the error when it would not save).
    std::string saved_image(const std::string& name) {
        const FM_FILE_IDENTIFIER_TYPE id = file(name);
        if (dc_document_save_to_file_e(dance_, &id)) return "";
        return sweep_bytes_of(path_in(name));
    }

    // A new dance of two dancers with a few keys, saved, and the kind's window in front.
    void start_state() {
        documents_dispose_all();
        // The program's own start reads its preferences before any command.
        ASSERT_FALSE(pf_preferences_initialize_e()) << first_error();
        ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
        dance_ = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE);
        ASSERT_NE(dance_, DC_NO_DOCUMENT);
        for (const char* figure : {"Female", "Human"}) {
            DT_DATA_HNDL dancer = dn_dancer_add_by_name_f(dance_, figure);
            ASSERT_TRUE(dancer) << figure;
            SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
            ASSERT_TRUE(pose);
            for (int32_t frame : {0, 6, 12}) {
                ASSERT_FALSE(ky_key_frame_assume_e(dancer, frame, 1, pose, nullptr, nullptr))
                    << frame << " " << first_error();
                drf_dancer_frame_location_set(dancer, frame, 0.1f * frame, -0.05f * frame, 1);
            }
            sjv_joints_values_dispose(pose);
        }
        ASSERT_NE(saved_image("start.zva"), "") << first_error();
        const sweep_window_kind& kind = GetParam();
        ASSERT_NO_FATAL_FAILURE(kind.open(*this));
        ASSERT_FALSE(em_error_occurred_f()) << first_error();
        vw_view_window_layer_maintain_do();
        // Floating palettes stay above it.
        front_ = vw_view_window_find_layer_f(-1, kind.kind, -2, 1, -1);
        ASSERT_GE(front_, 0) << "no " << kind.name << " window";
        // A kind installed without its class still opens, as a blank plain window: the adapter
        // for old-style windows with no function table behind it.
        const vwc_view_window_class* shown = vw_view_window_obj_get_f(front_);
        ASSERT_FALSE(shown && typeid(*shown) == typeid(vwo_view_window_old_class) &&
                     !vwt_function_get_f(kind.kind, VW_MESSAGE_CREATE) &&
                     !vwt_function_get_f(kind.kind, VW_MESSAGE_DRAW))
            << kind.name << ": its install installs no class";
        vw_view_window_select(front_);
        windows_ = sweep_windows_open();
        documents_ = sweep_documents_open();
    }
    // Back to the start state's windows and documents after a command, the kind's window in
    // front; false when the dance or that window went (a fresh start is made).
    bool restore() {
        // Playback a command started ends, as the user's Stop would end it.
        for (int32_t w = dn_dance_animate_view_window_find_f(-1), stops = 0; w != -1 && stops < 8;
             w = dn_dance_animate_view_window_find_f(-1), ++stops)
            dw_dance_window_animate_stop(w);
        for (int32_t d : sweep_documents_open())
            if (!documents_.count(d)) dc_document_dispose_f(d, false);
        for (int32_t w : sweep_windows_open())
            if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) vw_view_window_close_f(w, 0);
        if (!dc_document_hndl_get_f(dance_) || vw_view_window_kind_get_f(front_) != GetParam().kind) return false;
        for (int32_t w : windows_)
            if (!vw_view_window_visable_get_f(w)) vw_view_window_show(w);
        vw_view_window_select(front_);
        return true;
    }
    // Every item of the bar's menus and their submenus that runs something itself, and the
    // item each submenu hangs from.
    struct menu_items {
        std::vector<std::pair<int16_t, int16_t>> items;
        std::map<int16_t, std::pair<int16_t, int16_t>> parent_of;
        // Whether a person can choose it: it, its menu and the items leading to it are enabled.
        bool choosable_f(int16_t menu, int16_t item) const {
            if (!mn_item_enable_get_f(menu, 0) || !mn_item_enable_get_f(menu, item)) return false;
            const auto parent = parent_of.find(menu);
            return parent == parent_of.end() || choosable_f(parent->second.first, parent->second.second);
        }
    };
    static menu_items items_all() {
        menu_items out;
        std::vector<int16_t> menus;
        for (int16_t menu = MN_MENU_COUNT - 1; menu > 0; --menu)
            if (mn_menu_in_bar_f(menu) && menu != MN_MENU_ID_DEBUG) menus.push_back(menu);
        std::set<int16_t> seen(menus.begin(), menus.end());
        while (!menus.empty()) {
            const int16_t menu = menus.back();
            menus.pop_back();
            for (int16_t item = 1; item <= mn_menu_item_count_get_f(menu); ++item) {
                if (const int16_t submenu = mn_item_submenu_get_f(menu, item)) {
                    if (!seen.insert(submenu).second) continue;
                    out.parent_of[submenu] = {menu, item};
                    menus.push_back(submenu);
                } else if (sweep_item_text(menu, item) != "-") {
                    out.items.emplace_back(menu, item);
                }
            }
        }
        return out;
    }

    void sweep();
    void dance_kept(const std::string& where, const std::string& before_shown);
    void quit_saving();

    int32_t dance_ = DC_NO_DOCUMENT;
    int32_t front_ = -1;
    std::vector<int32_t> windows_;
    std::set<int32_t> documents_;
};

// After a command that moved the dance: it still saves and reads back with its dancers, and
// Undo, where offered, gives back what it showed before.
inline void MenuSweep::dance_kept(const std::string& where, const std::string& before_shown) {
    EXPECT_NE(saved_image("after.zva"), "") << where << ": the dance no longer saves: " << first_error();
    em_error_reset();
    const FM_FILE_IDENTIFIER_TYPE after = file("after.zva");
    const int32_t reread = dc_document_read_f(&after, 1);
    EXPECT_NE(reread, DC_NO_DOCUMENT) << where << ": the saved dance does not read back: " << first_error();
    if (reread != DC_NO_DOCUMENT) {
        EXPECT_EQ(sweep_dancer_names(reread), sweep_dancer_names(dance_)) << where << ": the saved dance's dancers";
        dc_document_dispose_f(reread, false);
    }
    em_error_reset();

    // Edit > Undo undoes the front window's document: a palette's own, with it in front.
    enabling_do();
    if (vw_view_window_document_id_get_f(front_) != dance_ || !mn_item_enable_get_f(kSweepEditMenu, 1)) return;
    const std::string undo = sweep_item_text(kSweepEditMenu, 1);
    mn_menu_selection_handle(kSweepEditMenu, 1);
    EXPECT_EQ(sweep_first_difference(before_shown, sweep_dance_shown(dance_)), "")
        << where << ": " << undo << " did not give back the dance before it";
    EXPECT_FALSE(em_error_occurred_f()) << where << ": " << undo << " left an error unshown: " << first_error();
    em_error_reset();
}

// Runs every enabled item with the kind's window in front.
inline void MenuSweep::sweep() {
    const sweep_window_kind& kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_state());
    const menu_items all = items_all();
    const std::vector<std::pair<int16_t, int16_t>>& items = all.items;
    for (const auto& [menu, item] : items) {
        if (!restore()) {
            ASSERT_NO_FATAL_FAILURE(start_state());
        }
        enabling_do();
        if (!all.choosable_f(menu, item)) continue;
        const std::string text = sweep_item_text(menu, item);
        if (kSweepSkipped.count(text)) continue;
        const std::string where = std::string(kind.name) + ": menu " + std::to_string(menu) + " \"" + text + "\"";
        // Run with an empty clipboard, so that a copy shows, unless the command needs what it
        // holds.
        const std::vector<std::string> clipboard = sweep_clipboard();
        sr_scrap_zero();
        enabling_do();
        if (!all.choosable_f(menu, item)) {
            sweep_clipboard_set(clipboard);
            enabling_do();
        }
        const sweep_state before = sweep_state::now(items);
        const std::string before_shown = sweep_dance_shown(dance_);
        // What Undo offers afterwards is then the command's own.
        dc_document_undo_clear(dance_);
        mn_menu_selection_handle(menu, item);
        // An error left on the stack is shown as the event loop shows it, in an alert; the
        // user's own cancel is none.
        if (em_error_occurred_f() && !em_user_cancelled_f()) em_error_display();
        em_error_reset();
        enabling_do();
        const sweep_state after = sweep_state::now(items);
        // A checked item that changes nothing is the choice already made (the view shown, the
        // window in front): choosing it again rightly leaves things as they are.
        EXPECT_TRUE(!after.same_as(before) || mn_item_mark_get_f(menu, item) != 0)
            << where << " is enabled and does nothing";
        if (!dc_document_hndl_get_f(dance_)) continue; // closed, as Close does
        if (after.documents != before.documents || sweep_dance_shown(dance_) != before_shown)
            dance_kept(where, before_shown);
    }
}

// Quit from the menu on a changed dance: Save answers the question, the dance is saved with
// the change, and the program ends. The program is forked to quit: before any 3D view has
// started threads that a forked child could not end.
inline void MenuSweep::quit_saving() {
    ASSERT_NO_FATAL_FAILURE(start_state());
    const FM_FILE_IDENTIFIER_TYPE own = file("quit.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &own)) << first_error();
    ASSERT_TRUE(dn_dancer_add_by_name_f(dance_, "Human")) << first_error();
    dc_document_changed_set(dance_);
    const std::vector<std::string> names = sweep_dancer_names(dance_);
    return_key(); // Save
    EXPECT_EXIT(choose("Quit"), ::testing::ExitedWithCode(0), "");
    const int32_t reread = dc_document_read_f(&own, 1);
    ASSERT_NE(reread, DC_NO_DOCUMENT) << "the dance was not saved at Quit: " << first_error();
    EXPECT_EQ(sweep_dancer_names(reread), names) << "the change before Quit was not saved";
    dc_document_dispose_f(reread, false);
}

// The kind's name with its spaces made underscores, for the test's name.
inline std::string sweep_kind_test_name(const ::testing::TestParamInfo<sweep_window_kind>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}
