/*
 * Checks windows and items whose behaviour comes from tables of functions keyed by message rather
 * than from a class of their own. One table serves a window kind and one an item kind, and most of
 * their functions write a line into a shared log together with the active or current state at that
 * moment. The fixture installs both tables before a test and removes them afterwards. A test
 * performs operations and compares the exact sequence returned by take(), which also empties the
 * log. A few file-level variables change what some functions do, so SetUp restores their defaults.
 */
#include "view_framework/view_old.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view_framework/view_item_functions.h"
#include "documents/document.h"
#include "views_fixture.h"

namespace {

// The table functions are lambdas without captures, turned into plain function pointers by the
// unary plus, so they can reach the log only through something at file level. The function-local
// static is built on first use.
std::vector<std::string>& old_style_log() {
    static std::vector<std::string> log;
    return log;
}

// ---- a window kind written as functions: the stage's kind 2 ----

bool close_on_click = false;

// The suffix records the window's state while the function runs. It shows, for example, that the
// active flag is already set when the activate message arrives and already cleared when deactivate
// does.
void window_note(vwc_view_window_class* window, const std::string& what) {
    old_style_log().push_back("window " + what + (window->active_get_f() ? " active" : ""));
}

// The table has no length of its own: the entry with FN_END_KEY closes it and must stay last.
const FN_TABLE_RECORD_TYPE window_table[] = {
    fn_entry(
        VW_MESSAGE_CREATE, +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "create"); }),
    fn_entry(
        VW_MESSAGE_ACTIVATE,
        +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "activate"); }),
    fn_entry(
        VW_MESSAGE_DEACTIVATE,
        +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "deactivate"); }),
    fn_entry(
        VW_MESSAGE_RESIZE, +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "resize"); }),
    fn_entry(
        VW_MESSAGE_DISPOSE, +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "dispose"); }),
    fn_entry(
        VW_MESSAGE_DRAW,
        +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE* p) {
            // off_screen is printed as a number, so the update(true) in the first test appears as
            // "draw 1".
            window_note(w, "draw " + std::to_string(p->draw.off_screen));
        }),
    fn_entry(
        VW_MESSAGE_CLEARED,
        +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE* p) {
            window_note(w, "cleared " + std::to_string(p->rect.bottom) + "," + std::to_string(p->rect.right));
        }),
    fn_entry(
        VW_MESSAGE_CLICK,
        +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE* p) {
            // Points are written vertical first but logged horizontal first: a click at {50, 60}
            // gives "click 60,50".
            window_note(w, "click " + std::to_string(p->event.point.h) + "," + std::to_string(p->event.point.v));
            // Disposes of the window from inside its own click function, so w must not be used
            // after this and the note has to come before it.
            if (close_on_click) w->dispose();
        }),
    fn_entry(
        VW_MESSAGE_CURSOR, +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "cursor"); }),
    fn_entry(
        VW_MESSAGE_SELECTION_SIZE,
        +[](vwc_view_window_class*, VW_FUNCTION_PARAMETER_TYPE* p) { p->selection_size.result = 42; }),
    fn_entry(
        VW_MESSAGE_MOVED, +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "moved"); }),
    fn_entry(
        VW_MESSAGE_SELECTION_CHANGED,
        +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "selection"); }),
    fn_entry(
        VW_MESSAGE_SAVE,
        +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE* p) {
            // The base has saved the zoom rectangle already.
            const bool saved = dt_data_field_hndl_get_f(p->save.record, DT_DATA_KIND_WINDOW_USER_RECT) != nullptr;
            // Had the function run before the base, the record would hold no rectangle yet and the
            // log would read plain "save".
            window_note(w, saved ? "save after base" : "save");
        }),
    fn_entry(
        VW_MESSAGE_RESTORE, +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "restore"); }),
    fn_entry(
        VW_MESSAGE_SAVE_DATA,
        +[](vwc_view_window_class* w, VW_FUNCTION_PARAMETER_TYPE*) { window_note(w, "save data"); }),
    fn_entry(
        VW_MESSAGE_SIZE_LIMITS,
        +[](vwc_view_window_class*, VW_FUNCTION_PARAMETER_TYPE* p) {
            // The block arrives filled with the default limits and is changed in place. Adding 100
            // to the default minimum width of 20 gives the 120 checked later, and limits left
            // alone keep their defaults.
            p->size_limits.min_width = int16_t(p->size_limits.min_width + 100);
        }),
    {FN_END_KEY, nullptr},
};

// ---- an item kind written as functions: the stance palette view's kind 8 ----

int32_t replaced_user_data = 0;
// Copied into the key message's answer: 1 reports the key as used, 0 lets it travel on.
char item_handled = 1;

// Active and current are separate states, so both are noted. An item can be current before it is
// activated, as the log after creation shows.
void item_note(vic_view_item_class* item, const std::string& what) {
    const bool current = vi_current_item_get_f() == item;
    old_style_log().push_back("item " + what + (item->active_get_f() ? " active" : "") + (current ? " current" : ""));
}

// Unlike the window functions, these return a number. For most messages here it is 0, and any
// answer that matters goes back through the parameter block; the value-set function returns 7 so
// that a test can see the number reach the caller.
const FN_TABLE_RECORD_TYPE item_table[] = {
    fn_entry(
        VI_MESSAGE_CREATE,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* p) -> int32_t {
            item_note(item, "create " + std::to_string(p->create.user_data));
            // Zero means the item keeps the user data it was created with. A function that stores
            // a record of its own replaces that value here, during creation.
            if (replaced_user_data) item->user_data_set(replaced_user_data);
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_DRAW,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) -> int32_t {
            item_note(item, "draw");
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_ACTIVATE,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) -> int32_t {
            item_note(item, "activate");
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_DEACTIVATE,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) -> int32_t {
            item_note(item, "deactivate");
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_RESIZE,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) -> int32_t {
            // Read from the item instead of the message, so the logged right edge proves that the
            // new bounds are in place before the function is called.
            gm_2d_rect_type r{};
            item->bounds_get(&r);
            item_note(item, "resize " + std::to_string(r.right));
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_DISPOSE,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) -> int32_t {
            // Distinguishes an item told of its disposal while still attached to its parent from
            // one that has already been taken out.
            item_note(item, item->parent_get_f() ? "dispose in parent" : "dispose");
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_CLICK,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) -> int32_t {
            item_note(item, "click");
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_KEY,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* p) -> int32_t {
            item_note(item, std::string("key ") + p->key.character);
            // This field decides what vi_view_item_key answers; the 0 returned below does not.
            p->key.handled = uint8_t(item_handled);
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_IDLE,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) -> int32_t {
            item_note(item, "idle");
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_CLEAR,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* p) -> int32_t {
            // The top edge tells which rectangle arrived. When the caller passes null, the
            // function still receives one, and it starts at the item's own top of 10.
            item_note(item, "clear " + std::to_string(p->rect.top));
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_VALUE_GET,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* p) -> int32_t {
            p->value.value = item->item_data_get_f();
            return 0;
        }),
    fn_entry(
        VI_MESSAGE_VALUE_SET,
        +[](vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* p) -> int32_t {
            // The value itself is kept in the item's data, where the value-get function finds it
            // again, while the 7 goes back to the caller as the result of the set.
            item->item_data_set(p->value.value);
            return 7;
        }),
    {FN_END_KEY, nullptr},
};
// An installed table with no functions is a different case from no table: the kind then counts as
// one that draws nothing, as the updatable check shows.
const FN_TABLE_RECORD_TYPE empty_table[] = {{FN_END_KEY, nullptr}};

constexpr int16_t kItemKind = 8;

// Gives each test both tables, an empty log and the default switches. Tests that want only later
// messages call take() first to drop those from creating the window.
class OldStyle : public ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        old_style_log().clear();
        close_on_click = false;
        replaced_user_data = 0;
        item_handled = 1;
        // Installation can be refused, as it is for a kind the directory does not list, and
        // without the tables the logs below would prove nothing, hence the assertion.
        ASSERT_TRUE(vwt_function_table_install(VW_WINDOW_KIND_STAGE, window_table));
        ASSERT_TRUE(vit_function_table_install(kItemKind, item_table));
    }
    void TearDown() override {
        // The base is torn down while the tables are still installed, so functions called during
        // that step can still be found. Their notes land in the log, which the next SetUp empties.
        ViewsTest::TearDown();
        vwt_function_table_install(VW_WINDOW_KIND_STAGE, nullptr);
        vit_function_table_install(kItemKind, nullptr);
        // One test installs a table for kind 6. Null removes it here even when that test stops
        // early at a failed assertion.
        vit_function_table_install(6, nullptr);
    }
    // The log since the last call.
    static std::vector<std::string> take() {
        std::vector<std::string> out;
        // Swapping with an empty vector returns the lines and clears the log in one step, so the
        // next call reports only what came after this one.
        out.swap(old_style_log());
        return out;
    }
    using log = std::vector<std::string>;
};

TEST_F(OldStyle, AWindowKindHearsItsMessagesInTheOrderOfTheOperations) {
    const int32_t w = window();
    ASSERT_NE(w, -1);
    auto* win = dynamic_cast<vwo_view_window_old_class*>(obj(w));
    ASSERT_NE(win, nullptr) << "kinds without a class are old-style windows";
    // Create and resize arrive before the window is active; activation sets the flag first and
    // sends its message afterwards.
    EXPECT_EQ(take(), (log{"window create", "window resize", "window activate active"}));

    // The window is made the current view around the update, and the push has to be matched by the
    // pop below.
    win->current_view_push_set();
    win->update(true);
    ve_view_class::current_view_pop();
    EXPECT_EQ(take(), (log{"window draw 1 active", "window cleared 301,401 active"}));

    const gm_2d_point_type p{50, 60};
    EXPECT_EQ(win->mouse_down_f(&p, 0, 0), VE_MOUSE_NOT_HANDLED) << "the click function answers nothing";
    win->cursor_set(&p, 0, 0);
    EXPECT_EQ(win->selection_size_get_f(), 42);
    int16_t limits[4];
    win->size_limits_get_f(&limits[0], &limits[1], &limits[2], &limits[3]);
    // The defaults are 20, 40, 8000 and 8000. The table's function raised the first by 100 and
    // left the last alone.
    EXPECT_EQ(limits[0], 120);
    EXPECT_EQ(limits[3], 8000);
    vw_view_window_move(w, 30, 40);
    vw_view_window_selection_changed(w);
    DT_DATA_HNDL saved = dt_data_directory_create_f(29);
    EXPECT_FALSE(vw_view_window_save(w, saved));
    EXPECT_FALSE(vw_view_window_restore(w, saved));
    // Save fills the record but does not take it over, so it is disposed of here, after restore
    // has read it.
    dt_data_dispose(saved);
    vw_view_window_deactivate(w);
    vw_view_window_dispose(w);
    // The two deactivation and disposal lines carry no "active": the flag is off before the
    // deactivate function runs, and disposing of an inactive window sends no second deactivate.
    EXPECT_EQ(take(), (log{"window click 60,50 active", "window cursor active", "window moved active",
                           "window selection active", "window save after base active", "window restore active",
                           "window deactivate", "window dispose"}));
}

TEST_F(OldStyle, AClickFunctionThatClosesItsWindowEndsTheClick) {
    const int32_t w = window();
    // Four zero offsets fill the window, so this item lies under the click and would answer it if
    // it were asked.
    probe_item* item = probe_item::make(obj(w), 1, {0, 0, 0, 0});
    item->click_answer = true;
    take();
    view_log().clear();
    close_on_click = true;
    const gm_2d_point_type p{50, 60};
    // The window is freed during this call. click_f has to notice that and answer false without
    // touching its own members or children again. The next line looks the window up by id, since a
    // kept pointer would no longer be valid.
    EXPECT_FALSE(obj(w)->click_f(&p, 0, 0));
    EXPECT_EQ(obj(w), nullptr);
    EXPECT_TRUE(view_log().empty()) << "the children are not asked";
}

TEST_F(OldStyle, AKindWithoutTableIsAPlainWindow) {
    const int32_t w = window(VW_WINDOW_KIND_MOVIE);
    ASSERT_NE(dynamic_cast<vwo_view_window_old_class*>(obj(w)), nullptr);
    probe_item* item = probe_item::make(obj(w), 1, {0, 0, 0, 0});
    item->click_answer = true;
    EXPECT_EQ(obj(w)->selection_size_get_f(), 0);
    int16_t limits[4];
    obj(w)->size_limits_get_f(&limits[0], &limits[1], &limits[2], &limits[3]);
    EXPECT_EQ((std::vector<int16_t>(limits, limits + 4)), (std::vector<int16_t>{20, 40, 8000, 8000}));
    const gm_2d_point_type p{50, 60};
    // With no click function in the way, the click goes on to the child, whose answer makes it
    // handled.
    EXPECT_EQ(obj(w)->mouse_down_f(&p, 0, 0), VE_MOUSE_HANDLED);
    EXPECT_EQ(vw_view_window_send(w, VW_MESSAGE_DRAW, nullptr), 0);
    // An id without a window answers 0, the same as a kind without a function for the message.
    EXPECT_EQ(vw_view_window_send(-3, VW_MESSAGE_DRAW, nullptr), 0);
    EXPECT_TRUE(take().empty());
}

TEST_F(OldStyle, SaveDataReachesEveryWindowOfTheDocumentBeforeItIsSaved) {
    dc_initialize();
    int32_t document = -1, other = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document));
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &other));
    window(VW_WINDOW_KIND_STAGE, document);
    window(VW_WINDOW_KIND_STAGE, document);
    window(VW_WINDOW_KIND_STAGE, other);
    // Drops the lines from making three windows. The count below looks only at how many lines
    // there are, so leftovers would spoil it.
    take();
    dc_document_hooks.get().window_broadcast(document, -1, 0, VW_MESSAGE_SAVE_DATA, 0);
    // Two windows belong to the document. A third line would mean that the other document's window
    // had been told as well.
    EXPECT_EQ(take().size(), 2u);
    view_framework_reset();
    dc_document_dispose_f(document, false);
    dc_document_dispose_f(other, false);
}

TEST_F(OldStyle, AnItemKindHearsItsMessagesInTheOrderOfTheOperations) {
    const int32_t w = window(VW_WINDOW_KIND_MOVIE);
    take();
    replaced_user_data = 1234;
    vic_view_item_class* item = vi_view_item_create_f(w, 5, kItemKind, 10, 10, 50, 90, 0, 0, 0, 0, 0, 77, "old");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(dynamic_cast<vio_view_item_old_class*>(item), nullptr);
    EXPECT_EQ(item->user_data_get_f(), 1234) << "the create function keeps a record of its own";
    // The item becomes current between the two messages: it is not yet so in create, but is by the
    // time of resize.
    EXPECT_EQ(take(), (log{"item create 77", "item resize 90 current"}));

    // Activating an active item sends nothing, so these four calls leave three lines: activate,
    // deactivate, activate.
    vi_view_item_activate(item);
    vi_view_item_activate(item);
    vi_view_item_deactivate(item);
    vi_view_item_activate(item);
    const gm_2d_point_type p{20, 20};
    EXPECT_TRUE(vi_view_item_click(item, &p, 0, 0));
    EXPECT_TRUE(vi_view_item_key(item, 'a', 0, 0));
    item_handled = 0;
    EXPECT_FALSE(vi_view_item_key(item, 'b', 0, 0)) << "the key travels on";
    // No idle time has been set yet, so this call leaves no line. After the idle time is set, the
    // same call leaves the single "item idle" in the log.
    vi_view_item_idle(item);
    vi_view_item_idle_set(item, 99);
    vi_view_item_idle(item);
    vi_view_item_clear(item, nullptr);
    EXPECT_EQ(take(), (log{"item activate active current", "item deactivate current", "item activate active current",
                           "item click active current", "item key a active current", "item key b active current",
                           "item idle active current", "item clear 10 active current"}));

    vi_view_item_enable_set(item, false);
    // The enable check comes before the function is called: the answer is false and the table
    // hears nothing.
    EXPECT_FALSE(vi_view_item_click(item, &p, 0, 0));
    EXPECT_FALSE(vi_view_item_key(item, 'a', 0, 0));
    EXPECT_TRUE(take().empty()) << "a disabled item hears no clicks or keys";

    EXPECT_EQ(vi_view_item_value_set(item, 31), 7);
    EXPECT_EQ(vi_view_item_value_get_f(item), 31);
    vi_view_item_dispose(item);
    // An active item is disposed of without a deactivate message first. It is still attached to
    // its parent but no longer the current item.
    EXPECT_EQ(take(), (log{"item dispose in parent active"}));
}

TEST_F(OldStyle, OnlyKindsWhoseTableDrawsAreUpdatable) {
    const int32_t w = window(VW_WINDOW_KIND_MOVIE);
    ASSERT_TRUE(vit_function_table_install(6, empty_table));
    // Kind 8 has a table that draws and kind 6 one that does not. Kinds 0 and 100 have no table
    // here, and such items count as updatable too.
    struct {
        int16_t kind;
        bool updatable;
    } const cases[] = {{kItemKind, true}, {6, false}, {0, true}, {100, true}};
    for (const auto& c : cases) {
        auto* item = vio_view_item_old_class::view_item_create_f(obj(w), 1, c.kind, 0, 0, 10, 10, 0, nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->updatable_f(), c.updatable) << c.kind;
        item->dispose();
    }
    EXPECT_FALSE(vit_function_table_install(100, empty_table)) << "a kind the directory does not list";
}

// An item that records the key code it is given.
class key_item : public vic_view_item_class {
public:
    bool key(int32_t character, int32_t key_code, int32_t, int32_t) override {
        // Keeps both numbers, so a test can see what vi_view_item_key passes as key code when it
        // is given a character alone.
        got = {character, key_code};
        return true;
    }
    std::pair<int32_t, int32_t> got{};
};

TEST_F(OldStyle, ItemsAreFoundByWindowAndItemIdAndAClosedWindowHasNone) {
    const int32_t w = window(VW_WINDOW_KIND_MOVIE);
    probe_item* outer = probe_item::make(obj(w), 1, {0, 0, 100, 100});
    auto* inner = new key_item;
    ASSERT_FALSE(inner->init_view_item_e(outer, 9, 1, 0, 0, 10, 10, 0, nullptr));
    // Has the same id 9 as the inner item. The search goes down into the first child before it
    // moves to the second, so inner is found first.
    probe_item* later = probe_item::make(obj(w), 9, {0, 0, 10, 10});
    EXPECT_EQ(vi_view_item_hndl_get_f(w, 9), inner) << "depth first";
    EXPECT_EQ(vi_view_item_owner_window_id_get_f(inner), w);
    // The index is the place among the parent's children, not the id: outer is 0 and later is 1.
    EXPECT_EQ(vi_view_item_index_get_f(later), 1);
    EXPECT_TRUE(vi_view_item_key(inner, 'a', 0, 0));
    EXPECT_EQ(inner->got, (std::pair<int32_t, int32_t>{'a', 'a'}));

    view_log().clear();
    VW_FUNCTION_PARAMETER_TYPE block;
    // This item is a class and not a table kind, so the draw message runs its draw method and the
    // call answers 1.
    EXPECT_EQ(vi_view_item_send(w, 1, VI_MESSAGE_DRAW, &block), 1);
    EXPECT_EQ(view_log(), (std::vector<std::string>{"draw item 1"})) << "its own drawing runs without a function";

    vw_view_window_dispose(w);
    EXPECT_EQ(vi_view_item_hndl_get_f(w, 1), nullptr);
    EXPECT_EQ(vi_view_item_send(w, 1, VI_MESSAGE_VALUE_SET, &block), 0);
    // Item functions accept null: those asking for a value or a result answer 0, those asking for
    // an id or a place answer -1.
    EXPECT_EQ(vi_view_item_value_get_f(nullptr), 0);
    EXPECT_EQ(vi_view_item_index_get_f(nullptr), -1);
    EXPECT_EQ(vi_view_item_owner_window_id_get_f(nullptr), -1);
    EXPECT_EQ(vi_view_item_action_do(nullptr), 0);
    EXPECT_EQ(vi_view_item_owner_item_get_f(nullptr), -1);
}

TEST_F(OldStyle, ActionsIdleAndBoundsGoThroughTheItem) {
    const int32_t w = window(VW_WINDOW_KIND_MOVIE);
    probe_item* item = probe_item::make(obj(w), 1, {0, 0, 100, 100});
    EXPECT_EQ(vi_view_item_action_do(item), 0);
    // The action's result is passed back unchanged: id 1 plus 40 is 41. Before an action is set,
    // the same call answers 0.
    vi_view_item_action_set(item, [](vic_view_item_class* i) { return i->id_get_f() + 40; });
    EXPECT_EQ(vi_view_item_action_do(item), 41);

    vi_view_item_idle_set(item, 1234);
    EXPECT_EQ(item->idle_time_get_f(), 1234);
    // Giving the item an idle time also switches idling on for its window, and clearing it
    // switches it off again, as no other item here needs it.
    EXPECT_TRUE(vw_view_window_idle_get(w));
    vi_view_item_idle_clear(item);
    EXPECT_FALSE(vw_view_window_idle_get(w));

    // The last two numbers are the largest width and height, width first, although the bounds
    // start with the vertical coordinate.
    vi_view_item_bounds_set(item, 5, 6, 25, 46, 300, 200);
    gm_2d_rect_type r{};
    vi_view_item_bounds_get(item, &r);
    EXPECT_EQ(r, (gm_2d_rect_type{5, 6, 25, 46}));
    int16_t mw = 0, mh = 0;
    item->max_get(&mw, &mh);
    EXPECT_EQ(mw, 300);
    EXPECT_EQ(mh, 200);
}

} // namespace
