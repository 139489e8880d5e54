/*
 * Runs the tile, stack, hide, show and clone window commands against real window slots on a
 * headless screen. An in-memory list holds what the commands ask about a view window, while
 * position, visibility and front-to-back order live in the window manager. install() fills two
 * hook tables with lambdas that look an id up in the list and act on its slot. A test makes
 * windows front to back, calls a command function with a phase, and compares rectangles or order.
 * The lists and hook tables outlive a test, so the fixture clears them around every one.
 */
#include "platform/window_arrange.h"

#include <algorithm>
#include <vector>

#include "core/window_registry_hooks.h"
#include "window_fixture.h"

namespace {

// A small stand-in for the view-window registry: view windows over window slots.
struct view {
    // Given out by make() as list size plus one, so ids start at 1 and -1 can stand for no window.
    int32_t id;
    int16_t slot;
    int16_t kind;
    // -1 for a window without a document.
    int32_t document;
    int16_t layer;
    int16_t min_height;
    bool resizable;
};
// At file scope because the lambdas in install() capture nothing and could not reach a fixture
// member.
std::vector<view> views_list;
std::vector<int32_t> changed_documents;

// The pointer goes into views_list, so a later make() may reallocate the list and leave it
// dangling. Look the view up again instead of keeping it.
view* find_view(int32_t id) {
    for (view& v : views_list)
        if (v.id == id) return &v;
    return nullptr;
}

// Walks the slots front to back and returns the first match behind the window `after`. With -2 the
// search starts at the front; feeding each result back in as `after` visits the matches one by
// one. -1 as document, kind or layer matches any value. The result is -1 when nothing matches or
// when `after` is not found among the slots.
int32_t find(int32_t document, int16_t kind, int32_t after, uint8_t, int16_t layer, bool visible_only) {
    bool started = after == -2;
    for (int16_t s = wm_window_next_get_f(-1); s != -1; s = wm_window_next_get_f(s)) {
        const view* v = find_view(wm_view_window_id_get_f(s));
        if (!v) continue;
        // The window `after` is itself skipped by the continue, otherwise a caller's loop would
        // get the same id back forever.
        if (!started) {
            started = v->id == after;
            continue;
        }
        if ((document == -1 || v->document == document) && (kind == -1 || v->kind == kind) &&
            (layer == -1 || v->layer == layer) && (!visible_only || wm_window_visible_f(s)))
            return v->id;
    }
    return -1;
}

// An unknown id gives -1, the value the window manager uses for no slot.
int16_t slot_of(int32_t id) { return find_view(id) ? find_view(id)->slot : -1; }

void install() {
    VWH_WINDOW_REGISTRY_HOOKS registry{};
    registry.find_layer_f = [](int32_t d, int16_t k, int32_t a, uint8_t f, int16_t l) {
        return find(d, k, a, f, l, false);
    };
    registry.find_layer_visable_f = [](int32_t d, int16_t k, int32_t a, uint8_t f, int16_t l) {
        return find(d, k, a, f, l, true);
    };
    vwh_window_registry_hooks.install(registry);
    WA_VIEW_WINDOW_SERVICES s{};
    s.slot_get_f = slot_of;
    // This getter and those for document, minimum height and resizability dereference the lookup,
    // so they need an id that make() returned.
    s.kind_get_f = [](int32_t id) { return find_view(id)->kind; };
    s.document_get_f = [](int32_t id) { return find_view(id)->document; };
    s.min_size_get = [](int32_t id, int16_t* w, int16_t* h) {
        *w = 50;
        *h = find_view(id)->min_height;
    };
    s.resizable_f = [](int32_t id) { return find_view(id)->resizable; };
    s.move_and_resize = [](int32_t id, int16_t left, int16_t top, int16_t width, int16_t height) {
        wm_window_move(slot_of(id), left, top);
        wm_window_size_set(slot_of(id), width, height);
    };
    s.move = [](int32_t id, int16_t left, int16_t top) { wm_window_move(slot_of(id), left, top); };
    s.show = [](int32_t id) { wm_window_show(slot_of(id)); };
    s.hide = [](int32_t id) { wm_window_hide(slot_of(id)); };
    // Naming the current front window as the reference is what brings the window to the front and
    // selects it.
    s.select = [](int32_t id) { wm_window_select(slot_of(id), wm_window_next_get_f(-1)); };
    // A reference of -1 is not in the list, so slot_of turns it into slot -1 and the window goes
    // behind all others. With a listed reference the window is placed directly in front of it.
    s.send_behind = [](int32_t id, int32_t reference) { wm_window_select(slot_of(id), slot_of(reference)); };
    s.show_recursive = [](int32_t) {
        // The order is copied first because the selecting below rearranges the very list being
        // walked.
        std::vector<int16_t> order;
        for (int16_t s = wm_window_next_get_f(-1); s != -1; s = wm_window_next_get_f(s)) order.push_back(s);
        // Going from back to front keeps the order: with a, b, c, selecting c gives c, a, b, then
        // b gives b, c, a, then a gives a, b, c.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            wm_window_show(*it);
            wm_window_select(*it, wm_window_next_get_f(-1));
        }
    };
    s.clonable_f = [](int32_t) { return true; }; // a window without a document too (the file browser)
    // Logs one entry per call, repeats included, so a test can count the notices.
    s.document_changed_view_set = [](int32_t document) { changed_documents.push_back(document); };
    wa_view_window_services.install(s);
}

class Arrangement : public WindowFixture {
protected:
    // The base set-up comes first since make() needs the window manager running. Clearing the list
    // also makes the ids start at 1 again in every test.
    void SetUp() override {
        WindowFixture::SetUp();
        views_list.clear();
        changed_documents.clear();
        install();
    }
    void TearDown() override {
        // Reset, not an empty table installed: installing keeps the entries an empty table lacks,
        // and the next test of the program would call into this one's windows.
        vwh_window_registry_hooks.reset();
        wa_view_window_services.reset();
        // wc_initialize() fills these two directory entries in PhasesAndTables; emptying them
        // keeps that from reaching later tests.
        ct_command_table_directory_install(CT_WC_WINDOW_COMMANDS_TABLE, nullptr);
        ct_command_table_directory_install(CT_WC_WINDOW_COMMANDS_TABLE_LAYER_BACK, nullptr);
        WindowFixture::TearDown();
    }
    // A visible view window made behind the others.
    static int32_t make(int16_t kind, int32_t document, int16_t layer = VW_LAYER_DOCUMENT,
                        gm_2d_rect_type rect = {100, 100, 300, 400}, bool resizable = true) {
        // Unique because nothing is taken out of the list during a test.
        const int32_t id = int32_t(views_list.size() + 1);
        // Rectangles are top, left, bottom, right, so the default one is 300 wide and 200 high.
        // The id is stored with the slot, which is how find() gets from a slot back to its view.
        const int16_t slot =
            wm_window_create_f(&rect, "view", 1, layer == VW_LAYER_FLOATING ? WM_STYLE_FLOATING : 8, id, 0);
        views_list.push_back({id, slot, kind, document, layer, 100, resizable});
        return id;
    }
    static gm_2d_rect_type rect_of(int32_t id) {
        // Zeroed because the window manager leaves the rectangle untouched for an empty slot.
        gm_2d_rect_type r{};
        wm_window_screen_rect_get(slot_of(id), &r);
        return r;
    }
    // Takes a width and a height, while the window manager's rectangles hold edges.
    static void expect_rect(int32_t id, int left, int top, int width, int height) {
        const gm_2d_rect_type r = rect_of(id);
        EXPECT_EQ(r.left, left) << "window " << id;
        EXPECT_EQ(r.top, top) << "window " << id;
        EXPECT_EQ(r.right - r.left, width) << "window " << id;
        EXPECT_EQ(r.bottom - r.top, height) << "window " << id;
    }
    // Hidden windows keep their place in the slot list, so they have to be filtered out here.
    static std::vector<int32_t> visible_order() {
        std::vector<int32_t> ids;
        for (int16_t s = wm_window_next_get_f(-1); s != -1; s = wm_window_next_get_f(s))
            if (wm_window_visible_f(s)) ids.push_back(wm_view_window_id_get_f(s));
        return ids;
    }
};

TEST_F(Arrangement, TilingADanceOnAWideArea) {
    // The screen is 1024 x 768 below a 20-pixel menu bar; document borders are 22, 1, 1, 1.
    const int32_t stage = make(VW_WINDOW_KIND_STAGE, 1);
    // Made after the stage and therefore behind it, which leaves the stage in front for the last
    // check.
    const int32_t timeline = make(VW_WINDOW_KIND_TIMELINE, 1);
    const int32_t editor = make(VW_WINDOW_KIND_FIGURE_EDITOR, 1);
    ASSERT_EQ(wc_window_command_function_arrange(WC_COMMAND_TILE, 0, stage, CM_PHASE_ENABLE), 1);
    ASSERT_EQ(wc_window_command_function_arrange(WC_COMMAND_TILE, 0, stage, CM_PHASE_RUN), 1);
    // The bottom third: 748 / 3 = 249 high, full width less the side borders.
    expect_rect(timeline, 1, 768 - 249 - 1, 1022, 249);
    // The rest (20 .. 496) split in halves of (1024 - 4) / 2 = 510, each 476 - 23 high.
    expect_rect(stage, 1, 42, 510, 453);
    // 513 is the stage's left edge 1 plus its width 510, its right border 1 and the editor's own
    // left border 1. The top 42 is 20 plus the 22-pixel title border.
    expect_rect(editor, 513, 42, 510, 453);
    EXPECT_EQ(visible_order().front(), stage); // the front window stays in front
}

TEST_F(Arrangement, TilingANarrowAreaOverlapsTheUpperWindows) {
    const int32_t stage = make(VW_WINDOW_KIND_STAGE, 1);
    const int32_t timeline = make(VW_WINDOW_KIND_TIMELINE, 1);
    const int32_t editor = make(VW_WINDOW_KIND_FIGURE_EDITOR, 1);
    const gm_2d_rect_type area{20, 0, 768, 550};
    // Called directly with an area 550 wide, where the command would work out the area itself.
    wa_windows_arrange(stage, timeline, editor, -1, &area);
    // w = 2 (550 - 4) / 3 = 364; the editor starts at w / 2 + 1.
    expect_rect(stage, 1, 42, 364, 453);
    expect_rect(editor, 183, 42, 364, 453);
    const gm_2d_rect_type a = rect_of(stage), b = rect_of(editor);
    // The stage ends at 1 + 364 = 365 and the editor starts at 183, so they share 182 pixels.
    EXPECT_EQ(a.right - b.left, 182); // about a third of the area
}

TEST_F(Arrangement, TilingGivesTheBottomStripToTheStanceEdit) {
    const int32_t stage = make(VW_WINDOW_KIND_STAGE, 1);
    make(VW_WINDOW_KIND_FIGURE_EDITOR, 1);
    const int32_t stance = make(VW_WINDOW_KIND_STANCE_EDIT, 1);
    const int32_t timeline = make(VW_WINDOW_KIND_TIMELINE, 1);
    const gm_2d_rect_type timeline_before = rect_of(timeline);
    wc_window_command_function_arrange(WC_COMMAND_TILE, 0, stage, CM_PHASE_RUN);
    expect_rect(stance, 1, 768 - 249 - 1, 1022, 249);
    const gm_2d_rect_type timeline_after = rect_of(timeline);
    // The bottom strip has one occupant: with a stance edit there, the timeline keeps its place.
    EXPECT_TRUE(gm_2d_rect_equal_f(&timeline_before, &timeline_after));
    expect_rect(stage, 1, 42, 510, 453);
}

TEST_F(Arrangement, TwoTimelinesShareTheScreenHeight) {
    const int32_t a = make(VW_WINDOW_KIND_TIMELINE, 1);
    const int32_t b = make(VW_WINDOW_KIND_TIMELINE, 2);
    wc_window_command_function_arrange(WC_COMMAND_TILE, 0, a, CM_PHASE_RUN);
    // h = (748 - 2 x 23) / 2 = 351; the second starts below the first and its borders.
    expect_rect(a, 1, 42, 1022, 351);
    // The sum is 416: the first one's top 42 and height 351, its bottom border 1 and the next
    // title border 22. The second then ends at 767, leaving the last pixel row for its border.
    expect_rect(b, 1, 20 + 44 + 1 + 351, 1022, 351);
}

TEST_F(Arrangement, StackingTenWindowsStartsASecondCycleAfterSeven) {
    std::vector<int32_t> ids;
    // Ten windows of 300 by 200, each with a document of its own, 0 to 9.
    for (int i = 0; i < 10; ++i) ids.push_back(make(VW_WINDOW_KIND_STAGE, i));
    wc_window_command_function_arrange(WC_COMMAND_STACK, 0, ids[0], CM_PHASE_RUN);
    // Area (20, 2, 768, 1021): the front window lowest and leftmost, each behind it 10 right, 20 up.
    const int expected_left[] = {2, 12, 22, 32, 42, 52, 62, 2, 12, 22};
    // The lowest top is the area's top 20 plus 7 steps of 20, which is 160. The seventh window is
    // 6 steps higher at 40, and the eighth starts at 160 again.
    const int expected_top[] = {160, 140, 120, 100, 80, 60, 40, 160, 140, 120};
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const gm_2d_rect_type r = rect_of(ids[i]);
        EXPECT_EQ(r.left, expected_left[i]);
        EXPECT_EQ(r.top, expected_top[i]);
        EXPECT_EQ(r.right - r.left, 300);
    }
    EXPECT_EQ(changed_documents.size(), 10u);
}

TEST_F(Arrangement, StackingCutsToTheAreaAndLeavesTinyWindowsAlone) {
    const int32_t big = make(VW_WINDOW_KIND_STAGE, 1, VW_LAYER_DOCUMENT, {100, 100, 700, 1000});
    // 100 wide and 9 high.
    const int32_t tiny = make(VW_WINDOW_KIND_STAGE, 2, VW_LAYER_DOCUMENT, {300, 300, 309, 400});
    const int32_t fixed = make(VW_WINDOW_KIND_STAGE, 3, VW_LAYER_DOCUMENT, {100, 100, 700, 300}, false);
    const gm_2d_rect_type area{20, 0, 500, 800};
    // The numbers are the cycle length, the step to the right and the step up.
    wc_windows_stack(VW_LAYER_DOCUMENT, &area, 7, 10, 20);
    // c = 3: the big one at (0, 80) cut to the area; the tiny one untouched; the fixed one is
    // only moved, up to the area's bottom less its height but not above top + N.
    expect_rect(big, 0, 80, 800, 420);
    expect_rect(tiny, 300, 300, 100, 9);
    // Its left is one step of 10, not two, as the tiny window uses up no step. Bottom less height
    // would be 500 - 600 = -100, so the limit 20 + 7 = 27 applies.
    expect_rect(fixed, 10, 27, 200, 600);
}

TEST_F(Arrangement, FloatingWindowsKeepTheirSideOfTheScreen) {
    gm_2d_rect_type area{};
    wa_window_arrange_background_layer_rect_get(&area);
    const gm_2d_rect_type screen{20, 0, 768, 1024};
    EXPECT_TRUE(gm_2d_rect_equal_f(&area, &screen));
    const int32_t palette = make(5, -1, VW_LAYER_FLOATING, {100, 880, 400, 1000});
    make(5, -1, VW_LAYER_FLOATING, {100, 900, 115, 1000}); // 15 high: not counted
    wa_window_arrange_background_layer_rect_get(&area);
    // The palette spans 880 to 1000, nearer the right edge, so the area ends where it begins.
    EXPECT_EQ(area.right, 880);
    EXPECT_EQ(area.left, 0);
    wm_window_move(slot_of(palette), 10, 100);
    wa_window_arrange_background_layer_rect_get(&area);
    // Now spanning 10 to 130, the palette takes its space from the left, and the right edge
    // returns to 1024.
    EXPECT_EQ(area.left, 130);
    EXPECT_EQ(area.right, 1024);
    // The count includes the 15-high window that the area calculation passes over.
    EXPECT_EQ(wc_view_window_count(-1, -1, -2, VW_LAYER_FLOATING), 2);
    EXPECT_EQ(wc_view_window_find_widest(-1, -1, -2, VW_LAYER_FLOATING), palette);
}

TEST_F(Arrangement, ArrangingStacksTheFloatingWindowsInAStrip) {
    const int32_t palette = make(5, -1, VW_LAYER_FLOATING, {100, 880, 400, 1000});
    const int32_t stage = make(VW_WINDOW_KIND_STAGE, 1);
    wc_window_command_function_arrange(WC_COMMAND_TILE, 0, stage, CM_PHASE_RUN);
    // Nearer the right: the strip ends 8 in from the right edge, 24 below the top.
    const gm_2d_rect_type r = rect_of(palette);
    // 120 is the palette's width, kept while it is moved, which gives a left edge of 891.
    EXPECT_EQ(r.left, 1024 - 8 - 120 - 5);
    EXPECT_EQ(r.top, 20 + 24 + 11);
    // The stage fills the area left of the palettes' strip.
    const gm_2d_rect_type s = rect_of(stage);
    // Checks that the two do not overlap, not how wide the stage became.
    EXPECT_LE(s.right, r.left);
}

TEST_F(Arrangement, ShowAllAfterHideAllRestoresTheOrder) {
    make(VW_WINDOW_KIND_STAGE, 1);
    make(VW_WINDOW_KIND_TIMELINE, 1);
    make(VW_WINDOW_KIND_STAGE, 2);
    const std::vector<int32_t> before = visible_order();
    // With every window visible there is nothing to show, so the command is off; after hiding, the
    // two commands swap states.
    EXPECT_EQ(wc_window_command_function_show_all(WC_COMMAND_SHOW_ALL, 0, -1, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(wc_window_command_function_hide_all(WC_COMMAND_HIDE_ALL, 0, -1, CM_PHASE_ENABLE), 1);
    wc_window_command_function_hide_all(WC_COMMAND_HIDE_ALL, 0, -1, CM_PHASE_RUN);
    EXPECT_TRUE(visible_order().empty());
    EXPECT_EQ(wc_window_command_function_hide_all(WC_COMMAND_HIDE_ALL, 0, -1, CM_PHASE_ENABLE), 0);
    EXPECT_EQ(wc_window_command_function_show_all(WC_COMMAND_SHOW_ALL, 0, -1, CM_PHASE_ENABLE), 1);
    wc_window_command_function_show_all(WC_COMMAND_SHOW_ALL, 0, -1, CM_PHASE_RUN);
    EXPECT_EQ(visible_order(), before);
}

TEST_F(Arrangement, HideTopAndHideAllButTop) {
    const int32_t a = make(VW_WINDOW_KIND_STAGE, 1);
    const int32_t b = make(VW_WINDOW_KIND_TIMELINE, 1);
    const int32_t c = make(VW_WINDOW_KIND_STAGE, 2);
    wc_window_command_function_hide_all_but_top(WC_COMMAND_HIDE_ALL_BUT_TOP, 0, a, CM_PHASE_RUN);
    EXPECT_EQ(visible_order(), std::vector<int32_t>{a});
    // Showing a window does not change its place in the order, so b is still in front of c below.
    wm_window_show(slot_of(b));
    wm_window_show(slot_of(c));
    wc_window_command_function_hide_top(WC_COMMAND_HIDE_TOP, 0, a, CM_PHASE_RUN);
    EXPECT_EQ(visible_order(), (std::vector<int32_t>{b, c}));
}

TEST_F(Arrangement, ArrangingIsGreyWhileTheWindowsStandWhereItWouldPutThem) {
    const int32_t palette = make(VW_WINDOW_KIND_STAGE, -1, VW_LAYER_FLOATING);
    const int32_t stage = make(VW_WINDOW_KIND_STAGE, 1);
    const int32_t timeline = make(VW_WINDOW_KIND_TIMELINE, 1);
    make(VW_WINDOW_KIND_FIGURE_EDITOR, 1);
    // The second round starts from the tiled layout, which is not a stacked one, so stacking is
    // enabled at first.
    for (const int16_t command : {WC_COMMAND_TILE, WC_COMMAND_STACK}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(wc_window_command_function_arrange(command, 0, stage, CM_PHASE_ENABLE), 1);
        wc_window_command_function_arrange(command, 0, stage, CM_PHASE_RUN);
        EXPECT_EQ(wc_window_command_function_arrange(command, 0, stage, CM_PHASE_ENABLE), 0) << "already arranged";
        // Moved by hand, a document window or a floating one is arranged again.
        for (const int32_t moved : {timeline, palette}) {
            // Read again for each window because the arranging has moved it since it was made.
            const gm_2d_rect_type was = rect_of(moved);
            wm_window_move(slot_of(moved), int16_t(was.left + 30), int16_t(was.top + 40));
            EXPECT_EQ(wc_window_command_function_arrange(command, 0, stage, CM_PHASE_ENABLE), 1) << moved;
            // Puts the layout back in order, so that the next window moved is the one difference
            // the enable phase can see.
            wc_window_command_function_arrange(command, 0, stage, CM_PHASE_RUN);
        }
    }
}

TEST_F(Arrangement, PhasesAndTables) {
    EXPECT_EQ(wc_window_command_function_arrange(WC_COMMAND_TILE, 0, -1, CM_PHASE_ENABLE), 0); // nothing to arrange
    // A phase that is neither enable nor run is handed back as not handled, a different answer
    // from the 0 of a disabled command.
    EXPECT_EQ(wc_window_command_function_arrange(WC_COMMAND_TILE, 0, -1, 2), CM_PHASE_NOT_HANDLED);
    // Clone Window is for a document's windows, though one without a document can be cloned.
    EXPECT_EQ(wc_window_command_function_clone(WC_COMMAND_CLONE, 0, make(VW_WINDOW_KIND_STAGE, -1), CM_PHASE_ENABLE),
              0);
    EXPECT_EQ(wc_window_command_function_clone(WC_COMMAND_CLONE, 0, make(VW_WINDOW_KIND_STAGE, 3), CM_PHASE_ENABLE), 1);
    EXPECT_EQ(wc_window_command_function_hide_top(WC_COMMAND_HIDE_TOP, 0, 1, 7), CM_PHASE_NOT_HANDLED);
    wc_initialize();
    // Compares addresses: the directory points at the tables themselves, not at copies.
    EXPECT_EQ(ct_command_table_directory[CT_WC_WINDOW_COMMANDS_TABLE], &wc_window_commands_table);
    EXPECT_EQ(ct_command_table_directory[CT_WC_WINDOW_COMMANDS_TABLE_LAYER_BACK], &wc_window_commands_table_layer_back);
    CM_COMMAND_TABLE_TYPE* table = nullptr;
    cm_commands_enable_set(CM_PHASE_RUN);
    CM_COMMAND_ENTRY_TYPE* entry = cm_command_function_find_f(WC_COMMAND_SHOW_ALL, &table);
    // Stops the test here, as the next line dereferences the entry.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler, wc_window_command_function_show_all);
}

} // namespace
