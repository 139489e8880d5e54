/*
 * Keeps the slot array that turns a window id into its window object, beside a table of starting
 * values per window kind and a list of functions that make or open a kind. Creating a window takes
 * the class from that list and the values from the table, then hands over to the object's own
 * initialisation. Functions given an id look the slot up and pass the call on, treating a free
 * slot as no window. Stacking order is read from the platform's window list, and a flag defers its
 * repair until the upkeep function runs. Idle work and interruptible redraw keep their shared
 * state here, which vw_initialize resets.
 */
#include "view_framework/view_windows.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>

#include "view_framework/text_edit_view.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_old.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/environment_state.h"
#include "core/utilities.h"
#include "dance/dance_document.h"
#include "host/files/folder_watch.h"
#include "platform/event_loop.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"
#include "platform/off_screen.h"
#include "platform/window.h"

namespace {

constexpr int16_t kDocumentLayer = VW_LAYER_DOCUMENT;
constexpr int16_t kKindWindowSwitch = VW_WINDOW_KIND_WINDOW_SWITCH;
// Start value for the searches, distinct from the -1 they answer for "none". Walking front to
// back, an `after` of -1 names no window and ends the search at once, so a fresh search has to
// pass this.
constexpr int32_t kFromStart = -2;
// The most rows the factory list may hold; the array has one element more so that the end mark
// still fits when the list is full.
constexpr int16_t kFactoryRows = 48;

// Layers that only one built-in kind uses: the control panel floats in front of the palettes,
// and the floating kind's windows in front of it.
constexpr int16_t kControlPanelLayer = 3;
constexpr int16_t kFloatingFrontLayer = 2;

// The rows of the stored kinds that are not modal dialogs; every other kind starts with the
// modal dialog's row until its install declares its own.
constexpr VW_VIEW_WINDOW_TEMPLATE_TYPE kModalRow{
    .kind = 0, .visible = 0, .resizable = 0, .style = WM_STYLE_MOVABLE_MODAL, .layer = VW_LAYER_MODAL};
// clang-format off
constexpr VW_VIEW_WINDOW_TEMPLATE_TYPE kBuiltInRows[] = {
    {.kind = VW_WINDOW_KIND_STATUS,
     .visible = 1, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_FIGURE_EDITOR,
     .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_STAGE,
     .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_STANCE_PALETTE,
     .visible = 0, .resizable = 0, .style = WM_STYLE_FLOATING, .layer = VW_LAYER_FLOATING},
    {.kind = VW_WINDOW_KIND_TIMELINE,
     .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_STANCE_EDIT,
     .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_PRINT_PREVIEW,
     .visible = 1, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_CONTROL_PANEL,
     .visible = 1, .resizable = 0, .style = WM_STYLE_FLOATING, .layer = kControlPanelLayer},
    {.kind = VW_WINDOW_KIND_FLOATING,
     .visible = 0, .resizable = 0, .style = WM_STYLE_FLOATING, .layer = kFloatingFrontLayer},
    {.kind = VW_WINDOW_KIND_PICTURES,
     .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_MOVIE,
     .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_FILE_BROWSER,
     .visible = 0, .resizable = 1, .style = WM_STYLE_FLOATING_GROW, .layer = VW_LAYER_FLOATING},
    {.kind = VW_WINDOW_KIND_CAMERA,
     .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
    {.kind = VW_WINDOW_KIND_JOB,
     .visible = 0, .resizable = 1, .style = WM_STYLE_DOCUMENT_ZOOM_GROW, .layer = kDocumentLayer},
};
// clang-format on

constexpr bool built_in_rows_distinct_and_stored() {
    // Runs at compile time. template_row_of does not stop at its first match, so with two rows for
    // one kind the later would silently win; this check turns that into a build error.
    for (size_t i = 0; i < std::size(kBuiltInRows); ++i) {
        if (kBuiltInRows[i].kind < 0 || kBuiltInRows[i].kind > VW_WINDOW_KIND_LAST_STORED) return false;
        // Comparing with the earlier rows alone is enough: each pair is met once, when the later
        // of the two is reached.
        for (size_t j = 0; j < i; ++j)
            if (kBuiltInRows[j].kind == kBuiltInRows[i].kind) return false;
    }
    return true;
}
static_assert(built_in_rows_distinct_and_stored(), "one built-in row per stored kind");

// The starting row of a kind: its built-in row, or the modal dialog's.
constexpr VW_VIEW_WINDOW_TEMPLATE_TYPE template_row_of(int16_t kind) {
    // Starts from the modal row and is replaced whole when a built-in row matches, so the values
    // of the two are not mixed.
    VW_VIEW_WINDOW_TEMPLATE_TYPE row = kModalRow;
    for (const VW_VIEW_WINDOW_TEMPLATE_TYPE& built_in : kBuiltInRows)
        if (built_in.kind == kind) row = built_in;
    // The modal row carries kind 0, so the kind asked for has to be written in when no built-in
    // row matched.
    row.kind = kind;
    return row;
}

// Fills one row per kind from 0 up, plus one extra row whose kind of -1 marks the end for code
// that walks the table without knowing its size.
constexpr std::array<VW_VIEW_WINDOW_TEMPLATE_TYPE, VW_WINDOW_KIND_TABLE_SIZE + 1> templates_make() {
    std::array<VW_VIEW_WINDOW_TEMPLATE_TYPE, VW_WINDOW_KIND_TABLE_SIZE + 1> out{};
    for (int16_t k = 0; k < VW_WINDOW_KIND_TABLE_SIZE; ++k) out[size_t(k)] = template_row_of(k);
    out[VW_WINDOW_KIND_TABLE_SIZE] = {.kind = -1, .visible = 0, .resizable = 0, .style = 0, .layer = 0};
    return out;
}

// What a kind has installed: `function` makes a bare object, `opener` opens a whole window. Either
// may be null, but a row with both null is removed from the list.
struct factory_row {
    int16_t kind;
    vw_window_class_new_function function;
    vw_window_open_function opener;
};

// The registry's own state.
vwc_view_window_class* window_slots[VW_WINDOW_SLOT_COUNT] = {};
std::bitset<VW_WINDOW_KIND_TABLE_SIZE> declared_rows; // the kinds whose install declared a row
// Ended by the first row of kind -1. The elements after that mark are zero-filled and so read as
// kind 0, which is why a walk must stop at the mark and not run over the whole array.
factory_row window_factories[kFactoryRows + 1] = {{-1, nullptr, nullptr}};
// A count and not a flag, so that pauses can nest: idle work returns to normal when as many
// resumes as pauses have come.
int32_t idle_pause_count = 0;
// Set when the stacking order may need repair; vw_view_window_layer_maintain_do takes it down and
// does the work.
bool layer_upkeep_flag = false;
uint32_t file_system_changes_seen = 0; // the changes on disk the windows have heard of

// The interruptible redraw.
vw_interrupt_test_function interrupt_test = nullptr;
// Absolute tick count after which the timer test asks for an interruption.
int32_t interrupt_expiry = 0;
// Held in global coordinates, as the mouse position it is compared with is converted to global
// too.
gm_2d_point_type interrupt_start_point{};
// The outcome of the latest interruption test, kept after the drawing has stopped so that callers
// can ask how it ended.
uint8_t user_interrupt = 0;

// Each of the three values may be -1 for "any". Document -1 therefore matches all windows and
// cannot be used to pick out those without a document.
bool window_matches(const vwc_view_window_class* w, int32_t document, int16_t kind, int16_t layer) {
    return (document == -1 || w->document_id_get_f() == document) && (kind == -1 || w->kind_get_f() == kind) &&
           (layer == -1 || w->window_layer_get_f() == layer);
}

// The platform calls here number their windows with 16-bit slots, while the view keeps the number
// as 32 bits.
int16_t window_platform_slot(const vwc_view_window_class* w) { return int16_t(w->window_id_get_f()); }

// The window ids from the front to the back (at most the walk limit); their count.
int32_t windows_front_to_back_get(int32_t* ids) {
    // Counts recorded windows, so the bound keeps `ids` from overflowing. Callers provide room for
    // VW_WINDOW_SLOT_COUNT entries.
    int32_t n = 0;
    for (int16_t slot = wm_window_next_get_f(-1); slot != -1 && n < VW_WINDOW_SLOT_COUNT;
         slot = wm_window_next_get_f(slot)) {
        const int32_t id = wm_view_window_id_get_f(slot);
        // A platform window whose id has no object in the registry is passed over, so callers may
        // use each id as an index into window_slots until something closes a window.
        if (vw_view_window_obj_get_f(id)) ids[n++] = id;
    }
    return n;
}

} // namespace

// constinit makes the table part of the program's constant data start-up, so an install that runs
// while other static objects are being built already finds the rows filled.
constinit std::array<VW_VIEW_WINDOW_TEMPLATE_TYPE, VW_WINDOW_KIND_TABLE_SIZE + 1> vwt_view_window_template_array =
    templates_make();

// ---- kinds ----

namespace {

// Points into the live table, so writing through it changes the kind for windows created later.
// The end row is out of reach, as its index equals the table size.
VW_VIEW_WINDOW_TEMPLATE_TYPE* kind_template_row(int16_t kind) {
    return kind >= 0 && kind < VW_WINDOW_KIND_TABLE_SIZE ? &vwt_view_window_template_array[size_t(kind)] : nullptr;
}

} // namespace

// A null row takes the kind back to its starting row and withdraws the declaration.
bool vwt_template_install(int16_t kind, const VW_VIEW_WINDOW_TEMPLATE_TYPE* row) {
    VW_VIEW_WINDOW_TEMPLATE_TYPE* t = kind_template_row(kind);
    if (!t) {
        em_error_report_with_string("vwt_template_install - window kind %d lies outside 0 to %d", int(kind),
                                    int(VW_WINDOW_KIND_TABLE_SIZE - 1));
        return false;
    }
    // Whether the kind is hidden is run-time state and not part of a declaration, so it is carried
    // across the copy that overwrites the whole row.
    const boolean hidden = t->kind_hidden;
    *t = row ? *row : template_row_of(kind);
    declared_rows[size_t(kind)] = row != nullptr;
    // The given row may carry another kind number; the index decides, so that row and position
    // stay in agreement.
    t->kind = kind;
    t->kind_hidden = hidden;
    return true;
}

bool vwt_template_declared_f(int16_t kind) {
    // Stored kinds count as declared from the start, whether or not they have a built-in row.
    // Higher kinds count once a row was installed for them.
    return kind_template_row(kind) && (kind <= VW_WINDOW_KIND_LAST_STORED || declared_rows[size_t(kind)]);
}

// Sets one member of the kind's row (made when missing); a row left with neither is dropped.
template <class T>
bool factory_row_set(int16_t kind, T factory_row::*member, T value) {
    if (kind < 0) return false; // -1 ends the table
    // Stops at the kind's row or at the end mark; in the second case `i` is also the number of
    // rows in use.
    int16_t i = 0;
    while (window_factories[i].kind != -1 && window_factories[i].kind != kind) ++i;
    if (window_factories[i].kind == -1) {
        // Clearing something that was not installed changes nothing and counts as success.
        if (!value) return true;
        // With 47 rows in use `i` is 47: the new row goes there and the end mark into element 48,
        // the last one. With 48 in use there is no room for the mark, so the install is refused.
        if (i >= kFactoryRows) return false;
        window_factories[i] = {kind, nullptr, nullptr};
        // The end mark moves up by one before anything walks the list again; without it a walk
        // would run on into the unused elements.
        window_factories[i + 1] = {-1, nullptr, nullptr};
    }
    window_factories[i].*member = value;
    // Once both members are null the later rows move down by one. The last copy made is that of
    // the end mark, so the list stays closed.
    if (!window_factories[i].function && !window_factories[i].opener)
        for (; window_factories[i].kind != -1; ++i) window_factories[i] = window_factories[i + 1];
    return true;
}

bool vwt_class_function_new_install(int16_t kind, vw_window_class_new_function function) {
    return factory_row_set(kind, &factory_row::function, function);
}

bool vwt_open_function_install(int16_t kind, vw_window_open_function opener) {
    return factory_row_set(kind, &factory_row::opener, opener);
}

vw_window_class_new_function vwt_class_function_new_get_f(int16_t kind) {
    // A row may exist for its opener alone, so the function is tested as well and such a kind
    // still gets the default class.
    for (const factory_row* r = window_factories; r->kind != -1; ++r)
        if (r->kind == kind && r->function) return r->function;
    return vw_view_window_class_new_f;
}

// The object is not registered yet and belongs to the caller until init_view_window gives it a
// slot or disposes of it.
vwc_view_window_class* vw_view_window_class_new_f() { return new vwo_view_window_old_class; }

bool vw_view_window_kind_available_f(int16_t kind) {
    // A kind is usable when it has its own class, or when the default class finds a create
    // function for it among the kind's message functions.
    return vwt_class_function_new_get_f(kind) != vw_view_window_class_new_f ||
           vwt_function_get_f(kind, VW_MESSAGE_CREATE) != nullptr;
}

void vw_initialize() {
    // Forgets the windows without disposing of them, so this belongs at start-up, before any
    // window exists. Declared rows and installed functions are kept, which lets kinds be installed
    // earlier.
    for (vwc_view_window_class*& slot : window_slots) slot = nullptr;
    for (VW_VIEW_WINDOW_TEMPLATE_TYPE& row : vwt_view_window_template_array) row.kind_hidden = 0;
    idle_pause_count = 0;
    layer_upkeep_flag = false;
    // Takes the present count as already seen, so changes from before the start are not announced
    // to the windows.
    file_system_changes_seen = hf_changes_count_f();
    vw_view_window_interupt_redraw_clear();
    user_interrupt = 0;
}

// ---- creating and opening ----

int32_t vw_view_window_create_f(int16_t kind, int32_t document, const gm_2d_rect_type* rect, int32_t user_data,
                                const char* title) {
    vwc_view_window_class* window = vwt_class_function_new_get_f(kind)();
    if (!window) return -1;
    // Kinds past the table (dialogs made with their own values) take the modal row.
    const VW_VIEW_WINDOW_TEMPLATE_TYPE* row = kind_template_row(kind);
    // Only the row's values are borrowed here; the window itself still gets the kind number that
    // was asked for.
    const VW_VIEW_WINDOW_TEMPLATE_TYPE t = row ? *row : template_row_of(VW_WINDOW_KIND_DIALOG_NO_SHOW);
    // On failure init_view_window has already disposed of the object and answers -1, so there is
    // nothing to release here and `window` must not be used afterwards.
    return window->init_view_window(kind, document, rect, user_data, title, t.visible, t.resizable, t.style, t.layer);
}

int32_t vw_view_window_open_f(int16_t kind, int32_t document, const gm_2d_rect_type* rect, DT_DATA_HNDL saved) {
    vw_window_open_function opener = nullptr;
    for (const factory_row* r = window_factories; r->kind != -1; ++r)
        if (r->kind == kind) opener = r->opener;
    // An opener takes over the creation and is handed the saved record as well; without one the
    // window starts with no user data and an empty title.
    const int32_t id = opener ? opener(document, saved, rect) : vw_view_window_create_f(kind, document, rect, 0, "");
    if (id == -1) return -1;
    // Restored before it is shown, so the window first appears in its saved state. The result is
    // not looked at: a record that could not be applied still leaves an open window.
    vw_view_window_restore(id, saved);
    vw_view_window_show(id);
    return id;
}

// ---- registry ----

int32_t vw_view_window_slot_free_get_f() {
    // Answers the lowest free slot, so ids are reused: an id kept after its window was disposed of
    // may later name a different window.
    for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT; ++id)
        if (!window_slots[id]) return id;
    return -1;
}

void vw_view_window_slot_set(int32_t id, vwc_view_window_class* window) {
    // A null window frees the slot. The registry holds plain pointers and does not delete what it
    // drops.
    if (id >= 0 && id < VW_WINDOW_SLOT_COUNT) window_slots[id] = window;
}

vwc_view_window_class* vw_view_window_obj_get_f(int32_t id) {
    // Answers null both for an id out of range, -1 included, and for a free slot, so callers need
    // a single test.
    return id >= 0 && id < VW_WINDOW_SLOT_COUNT ? window_slots[id] : nullptr;
}

vwc_view_window_class* vw_view_window_hndl_get_f(int32_t id) { return vw_view_window_obj_get_f(id); }

// The id is the window's slot in this registry; the window id of the next function is the
// platform's number. The two are not interchangeable.
int32_t vw_id_get_f(const vwc_view_window_class* window) { return window ? window->id_get_f() : -1; }

int32_t vw_window_id_get_f(const vwc_view_window_class* window) { return window ? window->window_id_get_f() : -1; }

// ---- looking up ----

int32_t vw_view_window_find_layer_f(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back,
                                    int16_t layer) {
    if (!front_to_back) {
        // In slot order just the number of `after` matters, so a search can go on even when that
        // window has been closed. After 4 it continues at 5; from the start it begins at 0.
        for (int32_t id = after == kFromStart ? 0 : after + 1; id < VW_WINDOW_SLOT_COUNT; ++id)
            if (id >= 0 && window_slots[id] && window_matches(window_slots[id], document, kind, layer)) return id;
        return -1;
    }
    int16_t slot = -1;
    if (after != kFromStart) {
        // Front to back, the position comes from the window itself, so `after` must still be open.
        // If it was closed during a loop the search ends with -1.
        vwc_view_window_class* from = vw_view_window_obj_get_f(after);
        if (!from) return -1;
        slot = window_platform_slot(from);
    }
    for (slot = wm_window_next_get_f(slot); slot != -1; slot = wm_window_next_get_f(slot)) {
        vwc_view_window_class* w = vw_view_window_obj_get_f(wm_view_window_id_get_f(slot));
        // A platform window without a registered object ends the search here, whereas
        // windows_front_to_back_get passes over it.
        if (!w) return -1;
        if (window_matches(w, document, kind, layer)) return w->id_get_f();
    }
    return -1;
}

int32_t vw_view_window_find_f(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back) {
    return vw_view_window_find_layer_f(document, kind, after, front_to_back, -1);
}

int32_t vw_view_window_find_layer_visable_f(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back,
                                            int16_t layer) {
    // Each find is handed back as the next `after`, which walks the matches one by one until a
    // visible one turns up.
    for (int32_t w = vw_view_window_find_layer_f(document, kind, after, front_to_back, layer); w != -1;
         w = vw_view_window_find_layer_f(document, kind, w, front_to_back, layer))
        if (window_slots[w]->visable_get_f()) return w;
    return -1;
}

int32_t vw_view_window_find_first_document_window_only_f(int32_t document, int16_t kind, int32_t after,
                                                         uint8_t front_to_back, int16_t layer, uint8_t flag) {
    // Answers one window per document: a window passes when a fresh search for its own document
    // finds it first. If windows 3 and 5 show document 7 and window 6 shows document 8, slot order
    // gives 3 and then 6.
    for (int32_t w = vw_view_window_find_layer_f(document, kind, after, front_to_back, layer); w != -1;
         w = vw_view_window_find_layer_f(document, kind, w, front_to_back, layer)) {
        const int32_t own = window_slots[w]->document_id_get_f();
        if (own == -1 && !flag) return w;
        // For a window without a document `own` is -1, which matches any document. With `flag` set
        // such a window therefore passes only when it comes first among all windows of that kind
        // and layer.
        if (vw_view_window_find_layer_f(own, kind, kFromStart, front_to_back, layer) == w) return w;
    }
    return -1;
}

int32_t vw_view_window_document_find_f(int32_t document, int16_t kind, int32_t after, uint8_t front_to_back) {
    // Document -1 lets all windows through, so those without a document are dropped here; this
    // finds "any window that has a document".
    for (int32_t w = vw_view_window_find_f(document, kind, after, front_to_back); w != -1;
         w = vw_view_window_find_f(document, kind, w, front_to_back))
        if (window_slots[w]->document_id_get_f() != -1) return w;
    return -1;
}

namespace {

int32_t window_find_file(int16_t kind, const FM_FILE_IDENTIFIER_TYPE* file, bool any) {
    for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT; ++id) {
        vwc_view_window_class* w = window_slots[id];
        // File browsers are left out even when their kind is asked for by number.
        if (!w || w->kind_get_f() == VW_WINDOW_KIND_FILE_BROWSER || (kind != -1 && w->kind_get_f() != kind)) continue;
        FM_FILE_IDENTIFIER_TYPE shown{};
        const bool has = any ? w->file_identifier_any_get_f(&shown) : w->file_identifier_get_f(&shown);
        // Looked up again: a window's answer may have closed it.
        if (has && window_slots[id] == w && fm_file_identifiers_equal(&shown, file)) return id;
    }
    return -1;
}

} // namespace

int32_t vw_view_window_find_file_f(int16_t kind, const FM_FILE_IDENTIFIER_TYPE* file) {
    return window_find_file(kind, file, false);
}

int32_t vw_view_window_find_file_any_f(int16_t kind, const FM_FILE_IDENTIFIER_TYPE* file) {
    return window_find_file(kind, file, true);
}

int16_t vw_view_window_number_highest_get_f(int32_t document, int16_t kind) {
    int16_t highest = 0;
    // The document is compared exactly here, so -1 means the windows without a document and not
    // all windows. The answer is 0 when none match.
    for (vwc_view_window_class* w : window_slots)
        if (w && w->document_id_get_f() == document && w->kind_get_f() == kind && w->window_number_get_f() > highest)
            highest = w->window_number_get_f();
    return highest;
}

int32_t vw_view_windows_idle_count_f() {
    int32_t ids[VW_WINDOW_SLOT_COUNT];
    const int32_t n = windows_front_to_back_get(ids);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (window_slots[ids[i]]->idle_flag_get_f() && window_slots[ids[i]]->visable_f()) ++count;
    return count;
}

int32_t vw_view_windows_idle_interval_f() {
    // -1 stands for "none found yet", so that a real interval of 0 is kept as the smallest.
    // Intervals of 30 and 10 give 10; with no visible idle window the last line turns -1 into 0.
    int32_t interval = -1;
    for (vwc_view_window_class* w : window_slots)
        if (w && w->idle_flag_get_f() && w->visable_f())
            interval = interval < 0 ? w->idle_interval_get_f() : std::min(interval, w->idle_interval_get_f());
    return std::max(interval, 0);
}

// ---- per-window operations ----

void vw_view_window_activate(int32_t id) {
    // From here on the id is looked up on each call and an id without a window does nothing, so
    // callers may keep an id past the window's closing without testing it.
    if (auto* w = vw_view_window_obj_get_f(id)) w->activate();
}

void vw_view_window_deactivate(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->deactivate();
}

void vw_view_window_show(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->show();
}

void vw_view_window_hide(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->hide();
}

void vw_view_window_select(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->select();
}

void vw_view_window_bring_to_front(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->bring_to_front();
}

void vw_view_window_dispose(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->dispose();
}

bool vw_view_window_close_f(int32_t id, uint8_t ask) {
    auto* w = vw_view_window_obj_get_f(id);
    // False also when there is no such window, so it does not by itself mean that the closing was
    // refused.
    return w && w->close_f(ask);
}

void vw_view_window_draw(int32_t id, uint8_t off_screen) {
    auto* w = vw_view_window_obj_get_f(id);
    if (!w) return;
    // An interruption left over from an earlier drawing must not count for this one.
    user_interrupt = 0;
    w->update(off_screen);
}

void vw_view_window_clear(int32_t id, const gm_2d_rect_type* rect) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->clear(rect);
}

void vw_view_window_touch(int32_t id, const gm_2d_rect_type* rect) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->touch(rect);
}

void vw_view_window_untouch(int32_t id, const gm_2d_rect_type* rect) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->untouch(rect);
}

void vw_view_window_click(int32_t id, const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->click_f(point, modifiers, time);
}

void vw_view_window_cursor_set(int32_t id, const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->cursor_set(point, modifiers, time);
}

uint8_t vw_view_window_key(int32_t id, char character, char key_code, int32_t modifiers, int32_t time) {
    auto* w = vw_view_window_obj_get_f(id);
    // Both values pass through uint8_t because a plain char may be signed: byte 0xE9 would
    // otherwise arrive as -23 instead of 233.
    return w && w->key(uint8_t(character), uint8_t(key_code), modifiers, time) ? 1 : 0;
}

tev_text_edit_view* vw_view_window_text_field_get_f(int32_t id) {
    // Follows the keyboard focus from the window down to the innermost view. The cast answers null
    // when that view is not a text field, and also when the window does not exist.
    ve_view_class* view = vw_view_window_obj_get_f(id);
    while (view && view->keyboard_child_get_f()) view = view->keyboard_child_get_f();
    return dynamic_cast<tev_text_edit_view*>(view);
}

ve_view_class* vw_view_window_item_hit_get_f(int32_t id, const gm_2d_point_type* point) {
    auto* w = vw_view_window_obj_get_f(id);
    return w ? w->child_hit_get_f(point) : nullptr;
}

void vw_view_window_move(int32_t id, int16_t h, int16_t v) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->move(h, v);
}

void vw_view_window_size_set(int32_t id, int16_t width, int16_t height) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->size_set(width, height);
}

void vw_view_window_resize(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->resize();
}

void vw_view_window_move_and_resize(int32_t id, int16_t h, int16_t v, int16_t width, int16_t height) {
    // The order matters: the platform window has to have its new size before resize reads the
    // port's bounds and lays the children out within them.
    vw_view_window_move(id, h, v);
    vw_view_window_size_set(id, width, height);
    vw_view_window_resize(id);
}

void vw_view_window_selection_changed(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->selection_changed();
}

void vw_view_window_title_set(int32_t id, const char* title) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->title_set(title);
}

void vw_view_window_title_get(int32_t id, char* out) {
    // `out` needs room for VW_TITLE_SIZE characters; it receives an empty string when the window
    // is gone, so it can be read either way.
    if (auto* w = vw_view_window_obj_get_f(id))
        w->title_get(out);
    else
        out[0] = 0;
}

void vw_view_window_screen_rect_get(int32_t id, gm_2d_rect_type* rect) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->screen_rect_get(rect);
}

bool vw_view_window_resizable_f(int32_t id, int16_t* min_width, int16_t* min_height, int16_t* max_width,
                                int16_t* max_height) {
    auto* w = vw_view_window_obj_get_f(id);
    if (!w) return false;
    // The limits are filled in even for a window that cannot be resized. For a missing window they
    // stay as the caller left them.
    w->size_limits_get_f(min_width, min_height, max_width, max_height);
    return w->resizeable_get_f();
}

int16_t vw_view_window_kind_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w ? w->kind_get_f() : int16_t(-1);
}

int32_t vw_view_window_document_id_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w ? w->document_id_get_f() : -1;
}

bool vw_view_window_visable_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w && w->visable_get_f();
}

bool vw_view_window_active_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w && w->active_get_f();
}

bool vw_view_window_kind_hidden(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w && w->kind_hidden_get_f();
}

bool vw_view_window_idle_get(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w && w->idle_flag_get_f();
}

void vw_view_window_idle_set(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->idle_change();
}

void vw_view_window_user_data_set(int32_t id, int32_t value) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->user_data_set(value);
}

int32_t vw_view_window_user_data_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    // A stored value of 0 looks the same as a missing window.
    return w ? w->user_data_get_f() : 0;
}

// The functions below have no defined answer for a free id in the classic interface; here
// they answer "none" like the others instead of reaching for a window that is not there.
void vw_window_color_background_set(int32_t id, const gm_color_type* colour) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->back_color_set(colour);
}

void vw_window_color_title_bar_set(int32_t id, const gm_color_type* colour) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->color_title_bar_set(colour);
}

uint8_t vw_view_window_top_check_f(int32_t) { return 0; }

void vw_view_window_invalid_items_touch(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->invalid_children_touch();
}

void vw_view_window_moved(int32_t id) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->moved();
}

bool vw_view_window_restore(int32_t id, DT_DATA_HNDL record) {
    auto* w = vw_view_window_obj_get_f(id);
    return w && w->restore_e(record);
}

bool vw_view_window_save(int32_t id, DT_DATA_HNDL record) {
    auto* w = vw_view_window_obj_get_f(id);
    return w && w->save_e(record);
}

int32_t vw_view_window_selection_size_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w ? w->selection_size_get_f() : 0;
}

int16_t vw_view_window_number_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w ? w->window_number_get_f() : int16_t(0);
}

int16_t vw_view_window_layer_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w ? w->window_layer_get_f() : VW_LAYER_NONE;
}

void vw_view_window_layer_set(int32_t id, int16_t layer) {
    if (auto* w = vw_view_window_obj_get_f(id)) w->window_layer_set(layer);
}

bool vw_view_window_draw_set_f(int32_t id, bool flag) {
    auto* w = vw_view_window_obj_get_f(id);
    return w && w->draw_flag_set_f(flag);
}

bool vw_view_window_draw_get_f(int32_t id) {
    auto* w = vw_view_window_obj_get_f(id);
    return w && w->draw_flag_get_f();
}

void vw_view_window_keyboard_item_set(int32_t id, int16_t item) {
    // An item that cannot be found leaves the focus where it was.
    if (vic_view_item_class* view = vi_view_item_hndl_get_f(id, item)) view->keyboard_focus_set_f();
}

uint8_t vw_view_window_send(int32_t id, int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    vwc_view_window_class* w = vw_view_window_obj_get_f(id);
    if (!w) return 0;
    // The function is chosen by the window's kind and the message. The 1 returned says that one
    // existed, not what it did; any answer has to travel through the parameters.
    vw_window_function function = vwt_function_get_f(w->kind_get_f(), message);
    if (!function) return 0;
    // The function may close the window, so `w` is not used after this call.
    function(w, parameters);
    return 1;
}

void vw_view_window_broadcast(int32_t document, int16_t kind, uint8_t front_to_back, int16_t message,
                              VW_FUNCTION_PARAMETER_TYPE* parameters) {
    // The windows are found first: a function may close windows, its own or others.
    std::array<int32_t, VW_WINDOW_SLOT_COUNT> found{};
    size_t count = 0;
    for (int32_t w = vw_view_window_find_f(document, kind, kFromStart, front_to_back); w != -1 && count < found.size();
         w = vw_view_window_find_f(document, kind, w, front_to_back))
        found[count++] = w;
    // Each id is looked up again when its turn comes, so a window closed by an earlier function is
    // skipped.
    for (size_t i = 0; i < count; ++i) vw_view_window_send(found[i], message, parameters);
}

// ---- further functions ----

void vw_view_window_send_behind(int32_t id, int32_t other) {
    auto* w = vw_view_window_obj_get_f(id);
    auto* o = vw_view_window_obj_get_f(other);
    // -1 is a permitted `other` and goes on to the platform as slot -1. Any other id without a
    // window is refused, so that it is not taken for that case.
    if (!w || (other != -1 && !o)) return;
    wm_window_select(window_platform_slot(w), o ? window_platform_slot(o) : int16_t(-1));
}

void vw_view_windows_enable_handle() {
    for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT; ++id)
        if (window_slots[id]) window_slots[id]->enable_handle();
}

bool vw_view_window_close_all_f(int16_t kind, uint8_t ask) {
    bool all = true;
    // Slots are read afresh at each step, since closing one window can take others with it. The
    // first window that stays open ends the loop, and those after it are left alone.
    for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT && all; ++id)
        if (window_slots[id] && (kind == -1 || window_slots[id]->kind_get_f() == kind))
            all = vw_view_window_close_f(id, ask);
    vw_view_window_layer_maintain();
    return all;
}

void vw_view_window_kind_name_get_f(int16_t kind, char* name) {
    // Kind names lie in the string table in kind order, counted from a base number. A kind without
    // a string gets an empty name.
    if (!st_string_get_f(name, VW_STRING_KIND_NAME + kind)) name[0] = 0;
}

void vw_view_windows_hide(int16_t kind) {
    VW_VIEW_WINDOW_TEMPLATE_TYPE* t = kind_template_row(kind);
    // A kind already hidden is not gone through again. A kind past the table has no row to
    // remember the state in, so its windows stay as they are.
    if (t && !t->kind_hidden) {
        for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT; ++id) {
            if (!window_slots[id] || window_slots[id]->kind_get_f() != kind) continue;
            // Marks the window as hidden along with its kind, which tells it apart from one hidden
            // on its own; select() takes the mark off again.
            window_slots[id]->kind_hidden_set(true);
            window_slots[id]->hide();
        }
        t->kind_hidden = 1;
    }
    vw_view_window_layer_maintain();
    cm_commands_enable_handle();
}

void vw_view_windows_show(int16_t kind) {
    VW_VIEW_WINDOW_TEMPLATE_TYPE* t = kind_template_row(kind);
    if (!t || !t->kind_hidden) return;
    // The search goes front to back because the recursive function needs that order to rebuild the
    // stack.
    vw_view_windows_show_recursive(kind, vw_view_window_find_f(-1, kind, kFromStart, 1));
    t->kind_hidden = 0;
    vw_view_window_layer_maintain();
    cm_commands_enable_handle();
}

void vw_view_windows_show_recursive(int16_t kind, int32_t id) {
    // Back to front, so the windows keep their order.
    int32_t ids[VW_WINDOW_SLOT_COUNT];
    int32_t n = 0;
    // The ids are collected before anything is selected, as selecting changes the very order the
    // search walks. For A, B, C from front to back, the loop selects C, B and then A, which leaves
    // A in front again.
    for (int32_t w = id; w != -1 && n < VW_WINDOW_SLOT_COUNT; w = vw_view_window_find_f(-1, kind, w, 1)) ids[n++] = w;
    while (n > 0) vw_view_window_select(ids[--n]);
}

uint8_t vw_view_windows_command_function_hide(int16_t command, intptr_t, int32_t, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int16_t kind = VW_WINDOW_KIND_STANCE_PALETTE;
    // Without a palette window there is nothing to hide or show, so the command does nothing and
    // its text stays as it was.
    if (vw_view_window_find_f(-1, kind, kFromStart, 0) == -1) return 0;
    const bool hidden = vwt_view_window_template_array[kind].kind_hidden;
    if (phase == CM_PHASE_RUN) {
        if (hidden)
            vw_view_windows_show(kind);
        else
            vw_view_windows_hide(kind);
    }
    char format[256], name[256], text[256];
    // The flag is read again and not taken from `hidden`, because the run phase has just flipped
    // it. String 0 is used while the kind is hidden and 1 while it is shown, so the text fits the
    // next use of the command.
    st_indexed_str_get_f(VW_STRING_LIST_HIDE_SHOW, vwt_view_window_template_array[kind].kind_hidden ? 0 : 1, format);
    vw_view_window_kind_name_get_f(kind, name);
    st_nprintf_f(text, sizeof text, format, name);
    cm_command_string_set(command, text);
    return 1;
}

// ---- layers ----

void vw_view_window_layer_maintain() {
    // Asks for the repair without doing it, so several changes in a row cost one pass. The
    // commands and the window menu are refreshed at once.
    layer_upkeep_flag = true;
    cm_commands_enable_handle();
    mn_window_menu_build();
}

void vw_view_window_layer_maintain_do() {
    if (!layer_upkeep_flag) return;
    // The error count is put back at the end, so errors recorded during the upkeep do not add to
    // those the caller already had.
    const int16_t depth = em_error_count_get_f();
    // Taken down before the work starts: a request made by a window while the pass runs then
    // survives for the next call.
    layer_upkeep_flag = false;
    // Visibility is not asked about here, so a hidden modal window counts as well.
    const int32_t modal = vw_view_window_find_layer_f(-1, -1, kFromStart, 1, VW_LAYER_MODAL);
    // While the window-switch dialog is the front modal window, order and active states are left
    // alone.
    const bool switching = modal != -1 && window_slots[modal]->kind_get_f() == kKindWindowSwitch;
    bool stop = switching;
    if (!stop) {
        const int32_t visible = vw_view_window_find_layer_visable_f(-1, -1, kFromStart, 1, kDocumentLayer);
        const int32_t front = vw_view_window_find_layer_f(-1, -1, kFromStart, 1, kDocumentLayer);
        // A hidden window at the front of the document layer would take that layer's active place
        // in the walk below, and the visible one behind it would be deactivated. Bringing the
        // visible one forward first avoids this.
        if (visible != -1 && visible != front) {
            // A whole-screen window is not reordered, and the walk is skipped for this pass too.
            if (window_slots[visible]->whole_screen_get_f())
                stop = true;
            else
                window_slots[visible]->select();
        }
    }
    if (!stop) {
        const bool foreground = en_active_get_f();
        // Layers should grow from front to back. The first window met in each larger layer becomes
        // active and the others of that layer do not: layers 2, 3, 3, 5 without a modal window
        // leave the second 3 inactive.
        int16_t last_layer = -1;
        int16_t slot = wm_window_next_get_f(-1);
        // Selecting a window moves it forward in the list being walked, so windows can be met
        // again; the limit makes sure the walk ends.
        for (int32_t walked = 0; slot != -1 && walked < VW_WINDOW_WALK_LIMIT; ++walked) {
            const int32_t id = wm_view_window_id_get_f(slot);
            vwc_view_window_class* w = vw_view_window_obj_get_f(id);
            if (w) {
                const int16_t layer = w->window_layer_get_f();
                const bool visible = w->visable_get_f();
                if (foreground && layer > last_layer) {
                    if (visible) {
                        // With a modal window present it alone may be active; the front windows of
                        // the other layers are deactivated.
                        const bool active = modal == -1 || modal == id;
                        wm_window_active_set(slot, active);
                        active ? w->activate() : w->deactivate();
                    }
                    // Moves on even when the window is hidden, so a hidden window still stands for
                    // its layer.
                    last_layer = layer;
                } else if (foreground && layer < last_layer) {
                    if (visible) {
                        // A smaller layer found behind a larger one is out of order. select() puts
                        // it in front of its layer, and the walk goes on from its new place,
                        // working through the windows behind it again.
                        w->select();
                        last_layer = layer;
                    }
                } else {
                    // Reached by the further windows of a layer, and by all windows while the
                    // program is in the background.
                    wm_window_active_set(slot, false);
                    vw_view_window_deactivate(id);
                }
            }
            slot = wm_window_next_get_f(slot);
        }
    }
    cm_commands_enable_handle();
    em_error_count_set(depth);
}

// ---- idle ----

void vw_view_window_idle_pause() { ++idle_pause_count; }

void vw_view_window_idle_resume() {
    // A resume without a matching pause is ignored; a negative count would swallow the next pause.
    if (idle_pause_count > 0) --idle_pause_count;
}

void vw_view_window_idle() {
    if (idle_pause_count > 0) {
        // A window recording an export plays on under a status window: its frames are the export.
        for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT; ++id) {
            if (!window_slots[id] || !dnd_dance_document_hooks.get().window_recording_f(id)) continue;
            window_slots[id]->idle();
            // Goes through the id and not the pointer, since the idle work may have closed the
            // window.
            vw_view_window_invalid_items_touch(id);
        }
        return;
    }
    // What changed on disk reaches the views that follow folders or volumes, in every window.
    if (const uint32_t changes = hf_changes_count_f(); changes != file_system_changes_seen) {
        // Noted before the windows are told, so that a change on disk made while they react is
        // announced on the next pass.
        file_system_changes_seen = changes;
        for (vwc_view_window_class* w : window_slots)
            if (w) w->file_system_changed();
    }
    // Picks the idle window with the largest idle time and serves it first. With equal times the
    // lowest id wins, because a later window must exceed the time and not just equal it.
    int32_t chosen = -1;
    for (int32_t id = 0; id < VW_WINDOW_SLOT_COUNT; ++id) {
        vwc_view_window_class* w = window_slots[id];
        if (w && w->idle_flag_get_f() &&
            (chosen == -1 || w->idle_time_get_f() > window_slots[chosen]->idle_time_get_f()))
            chosen = id;
    }
    if (chosen != -1) {
        window_slots[chosen]->idle();
        // Idle work may have closed it.
        if (window_slots[chosen]) window_slots[chosen]->invalid_children_touch();
    }
    int32_t ids[VW_WINDOW_SLOT_COUNT];
    const int32_t n = windows_front_to_back_get(ids);
    for (int32_t i = 0; i < n; ++i) {
        // The chosen window has had its turn already. The slot is tested again because the idle
        // work of a window further forward may have closed this one.
        if (ids[i] == chosen || !window_slots[ids[i]]) continue;
        window_slots[ids[i]]->idle();
        vw_view_window_invalid_items_touch(ids[i]);
    }
}

// ---- interruptible redraw ----

void vw_view_window_interupt_redraw_function_set(vw_interrupt_test_function test) {
    interrupt_test = test;
    // A result from the previous test says nothing about the new one.
    user_interrupt = 0;
}

int32_t vw_view_window_interupt_redraw_timer_set(int32_t ticks) {
    // Turns a duration into a point in time: at tick 1000 with 30 ticks the expiry is 1030. The
    // test still answers 0 at 1030 and answers 1 from 1031.
    interrupt_expiry = ut_ticks_get_f() + ticks;
    vw_view_window_interupt_redraw_function_set(vw_view_window_interupt_redraw_function_timer_f);
    return interrupt_expiry;
}

uint8_t vw_view_window_interupt_redraw_function_timer_f() { return ut_ticks_get_f() > interrupt_expiry ? 1 : 0; }

void vw_view_window_interupt_redraw_function_mouse_moved_start_point_set(const gm_2d_point_type* point) {
    interrupt_start_point = *point;
    // The copy is converted, so the caller's point stays local.
    gm_2d_point_local_to_global(&interrupt_start_point);
}

uint8_t vw_view_window_interupt_redraw_function_mouse_moved_f() {
    gm_2d_point_type mouse{};
    gm_mouse_get(&mouse);
    gm_2d_point_local_to_global(&mouse);
    return gm_points_equal_f(mouse, interrupt_start_point) ? 0 : 1;
}

uint8_t vw_view_window_interupt_redraw_function_timer_and_mouse_f() {
    // The mouse is read only once the time is up; until then a moved mouse does not interrupt.
    return vw_view_window_interupt_redraw_function_timer_f() && vw_view_window_interupt_redraw_function_mouse_moved_f();
}

void vw_view_window_interupt_redraw_set(const gm_2d_point_type* point, int32_t ticks) {
    // Must come first: it installs the plain timer test, which the last line replaces with the
    // combined one when a point is given. In the other order the timer test would win and the
    // mouse would be ignored.
    vw_view_window_interupt_redraw_timer_set(ticks);
    if (!point) return;
    vw_view_window_interupt_redraw_function_mouse_moved_start_point_set(point);
    vw_view_window_interupt_redraw_function_set(vw_view_window_interupt_redraw_function_timer_and_mouse_f);
}

void vw_view_window_interupt_redraw_timer_clear() { vw_view_window_interupt_redraw_clear(); }

void vw_view_window_interupt_redraw_clear() {
    // The last result is left in place, so it can still be asked for after the test is gone.
    interrupt_test = nullptr;
    interrupt_expiry = 0;
}

uint8_t vw_view_window_interupt_redraw() {
    // Without a test, and with no window being updated, drawing is not interruptible; the stored
    // result is neither read nor changed.
    if (!interrupt_test && ev_update_window_id_get_f() == -1) return 0;
    // The test looks at the real screen, not at a buffer being drawn.
    os_off_screen_drawing_turn_off();
    // An installed test overwrites the result at each call, so it can go back to 0. Without one, a
    // waiting user event can only raise it to 1, where it stays until it is cleared or a new
    // drawing begins.
    if (interrupt_test)
        user_interrupt = interrupt_test();
    else if (ev_user_event_available_f())
        user_interrupt = 1;
    // Pairs with the turn-off above; leaving in between would let the rest of the drawing miss its
    // buffer.
    os_off_screen_drawing_turn_on();
    return user_interrupt;
}

// Reports the stored result without running the test again, so asking has no effect on the
// drawing.
bool vw_view_window_user_interrupt_f() { return user_interrupt != 0; }

void vw_view_window_user_interrupt_clear() { user_interrupt = 0; }
