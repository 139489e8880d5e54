/*
 * Keeps editable text fields: each record holds its text in a separate block and its wrapped line
 * starts at its own tail, so the record grows with the number of lines. Edits by key, paste,
 * insert or delete go through replace, which swaps the bytes, places the caret and rewraps;
 * drawing is a separate step that the public functions take afterwards where they need it. Hit
 * testing and offset_point turn points into text offsets and back from the same line starts, and
 * clicks, arrow keys, caret and selection rest on them. A list of live records lets a remade
 * window port be swapped into them.
 */
#include "platform/text_edit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/events/events.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/clipboard.h"
#include "platform/menu.h"
#include "platform/text_measure.h"

namespace {

constexpr int16_t kMemFullErr = -108;
constexpr int16_t kParamErr = -50;
// Counts waits in a row that bring no event while a click is tracked without a screen; past it
// tracking gives up, as nobody may be there to release the button.
constexpr uint32_t kTextHeadlessIdleLimit = 600;
// Size of the record up to its line starts; a block is this plus two bytes for each start kept.
constexpr int32_t kRecordBase = int32_t(offsetof(TE_TEXT_EDIT_RECORD, line_starts));
constexpr char kReturn = 13;

// The reference points into a block that lines_store resizes and so may move: take it afresh after
// anything that rewraps.
TE_TEXT_EDIT_RECORD& rec(te_text_edit_hndl record) { return **record; }

// Every record alive, so that a window's port made anew reaches those drawing into it.
std::vector<te_text_edit_hndl>& records() {
    static std::vector<te_text_edit_hndl> all;
    return all;
}

// The character boundaries before and after an offset of the record's text.
int16_t text_char_before(te_text_edit_hndl record, int32_t offset) {
    return int16_t(hr_text_char_start_before(*rec(record).h_text, size_t(offset)));
}
int16_t text_char_after(te_text_edit_hndl record, int32_t offset) {
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    return int16_t(offset + hr_text_char_size(*r.h_text + offset, size_t(r.te_length - offset)));
}

std::string text_of(te_text_edit_hndl record) {
    Handle text = rec(record).h_text;
    return std::string(*text, size_t(rec(record).te_length));
}

// Measures in the record's own font and size, so the answer does not depend on what the current
// port is set to.
int16_t text_width_of(te_text_edit_hndl record, const char* text, int32_t length) {
    return tm_text_width_f(rec(record).font, rec(record).size, text, length);
}

// The bytes of the character at `at` (a wide character is several).
int32_t text_char_size_at(const std::string& text, int32_t at) {
    return int32_t(hr_text_char_size(text.data() + at, text.size() - size_t(at)));
}

// Line starts for wrapping `text` into `width` pixels: a return ends a line, a line too wide
// breaks after its last blank (or, for one long word, before the character that overflows).
// Widths are summed per character, which is close enough to decide a break.
std::vector<int16_t> wrap(const std::string& text, int16_t width, int16_t font, int16_t size) {
    // Offset 0 goes in first, so even an empty text has one line.
    std::vector<int16_t> starts{0};
    const int32_t length = int32_t(text.size());
    int32_t line = 0, line_width = 0;
    for (int32_t i = 0; i < length;) {
        if (text[size_t(i)] == kReturn) {
            ++i;
            // A return at the very end opens no line: "a\rb" gives {0, 2} but "ab\r" gives just
            // {0}. te_text_edit_caret_draw makes up for the missing empty line.
            if (i < length) starts.push_back(int16_t(i));
            line = i;
            line_width = 0;
            continue;
        }
        const int32_t bytes = text_char_size_at(text, i);
        line_width += bytes == 1 ? tm_char_width_f(font, size, uint8_t(text[size_t(i)]))
                                 : tm_text_width_f(font, size, text.data() + i, bytes);
        // Asking for i > line keeps at least one character on each line, so the loop moves on even
        // when the width is smaller than a character.
        if (i > line && line_width > width) {
            int32_t cut = i;
            // The search begins at the overflowing character, so a blank that itself overflows
            // stays on its line. With 10-pixel characters and width 50, "aaa bbb" overflows at
            // offset 5, finds the blank at 3 and cuts at 4, giving {0, 4}.
            for (int32_t j = i; j > line; --j)
                if (text[size_t(j)] == ' ') {
                    cut = j + 1;
                    break;
                }
            starts.push_back(int16_t(cut));
            // Goes back to the cut, as the characters between it and the overflow now belong to
            // the new line and must be measured again.
            line = i = cut;
            line_width = 0;
            continue;
        }
        i += bytes;
    }
    return starts;
}

// Points the record at its lines (the block grows or shrinks with them). False when out of memory.
bool lines_store(te_text_edit_hndl record, const std::vector<int16_t>& starts) {
    // One entry more than there are lines: the last holds the text length, so line_starts[line +
    // 1] is the end of the last line too. Three lines take the base plus 8 bytes.
    const int32_t size = kRecordBase + int32_t(sizeof(int16_t)) * int32_t(starts.size() + 1);
    if (!mm_handle_resize_f(record, size)) return false;
    // Taken after the resize, which may have moved the block.
    TE_TEXT_EDIT_RECORD& r = rec(record);
    r.line_count = int16_t(starts.size());
    std::copy(starts.begin(), starts.end(), r.line_starts);
    r.line_starts[r.line_count] = r.te_length;
    return true;
}

void font_metrics_set(TE_TEXT_EDIT_RECORD& r, int16_t font, int16_t size) {
    r.font = font;
    r.size = size;
    int16_t ascent = 0, descent = 0, leading = 0;
    tm_font_metrics_get(font, size, &ascent, &descent, &leading);
    r.font_ascent = ascent;
    // At least 1, because the hit test divides by the line height.
    r.line_height = int16_t(std::max(1, ascent + descent + leading));
}

// Wraps to the width of dest_rect, not of view_rect, and draws nothing. te_length must already be
// right, since it bounds the text read here and becomes the closing line start.
void calculate(te_text_edit_hndl record) {
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    lines_store(record, wrap(text_of(record), int16_t(r.dest_rect.right - r.dest_rect.left), r.font, r.size));
}

// The 0-based line holding an offset (a line's end belongs to it, except after a return).
int16_t line_index(te_text_edit_hndl record, int32_t offset) {
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    int16_t line = 0;
    while (line + 1 < r.line_count && r.line_starts[line + 1] <= offset) ++line;
    return line;
}

// Left edge of a line's text after justification. Closing returns are left out of the width,
// closing blanks are not: 40 pixels of text in a 100-pixel box leave 60 spare, so centred text
// starts 30 in and right-justified text 60 in.
int16_t line_left(te_text_edit_hndl record, int16_t line) {
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    int32_t start = r.line_starts[line], end = r.line_starts[line + 1];
    while (end > start && (*r.h_text)[end - 1] == kReturn) --end;
    const int16_t spare =
        int16_t(r.dest_rect.right - r.dest_rect.left - text_width_of(record, *r.h_text + start, end - start));
    if (r.just == TE_JUST_CENTER) return int16_t(r.dest_rect.left + spare / 2);
    if (r.just == TE_JUST_RIGHT) return int16_t(r.dest_rect.left + spare);
    return r.dest_rect.left;
}

// Runs `draw` with the record's port current (nothing without one).
template <typename F>
void in_port(te_text_edit_hndl record, F draw) {
    hg_port* port = rec(record).port;
    if (!port) return;
    // The port that was current comes back afterwards, so callers may redraw a record in one
    // window while drawing in another.
    hg_port* saved = hg_current_port_get();
    hg_current_port_set(port);
    draw();
    hg_current_port_set(saved);
}

void redraw(te_text_edit_hndl record) {
    in_port(record, [&] { te_text_edit_update(record, &rec(record).view_rect); });
}

void selection_invert(te_text_edit_hndl record) {
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    const int16_t first = line_index(record, r.sel_start), last = line_index(record, r.sel_end);
    for (int16_t line = first; line <= last; ++line) {
        const int16_t top = int16_t(r.dest_rect.top + line * r.line_height);
        const int16_t left = line == first ? te_text_edit_offset_point_get_f(record, r.sel_start).h : r.dest_rect.left;
        const int16_t right = line == last ? te_text_edit_offset_point_get_f(record, r.sel_end).h : r.dest_rect.right;
        gm_2d_rect_type band{top, left, int16_t(top + r.line_height), right};
        if (!gm_2d_rect_empty(&band)) gm_2d_rect_invert(&band);
    }
}

// Replaces [start, end) with bytes; the caret goes after them. False (nothing changed, -50
// recorded) when the text would grow past TE_MAX_LENGTH, or out of memory.
bool replace(te_text_edit_hndl record, int32_t start, int32_t end, const char* bytes, int32_t length) {
    std::string text = text_of(record);
    // The new length is checked before anything is touched: 10 bytes with 3..5 replaced by 4 bytes
    // make 10 - 2 + 4 = 12.
    if (int64_t(text.size()) - (end - start) + length > TE_MAX_LENGTH) {
        em_error_report(kParamErr, EM_MANAGER_PLATFORM);
        return false;
    }
    // The edit is made on a copy, so a failed resize of the text block leaves the record as it
    // was.
    text.replace(size_t(start), size_t(end - start), bytes ? bytes : "", size_t(std::max(length, 0)));
    Handle h = rec(record).h_text;
    if (!mm_handle_resize_f(h, int32_t(text.size()))) return false;
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
    TE_TEXT_EDIT_RECORD& r = rec(record);
    // Length and caret are set before the rewrap, which reads the length. Putting 4 bytes in at 3
    // leaves the caret at 7. Nothing is drawn here; the caller redraws.
    r.te_length = int16_t(text.size());
    r.sel_start = r.sel_end = r.anchor = int16_t(start + std::max(length, 0));
    calculate(record);
    return true;
}

// Letters of other scripts (wide characters) are word characters too.
bool word_char(uint8_t c) { return std::isalnum(c) || c >= 0x80 || c == '_' || c == uint8_t(HR_TEXT_WIDE); }

// Positions outside the text answer false, so te_text_word_get can look two bytes to either side
// without checks of its own.
bool digit_at(const char* text, int32_t length, int32_t at) {
    return at >= 0 && at < length && std::isdigit(uint8_t(text[at]));
}

// The caret is drawn by exclusive-or, so the same call shows and hides it; the flag must flip
// along with each drawing to stay true to the screen.
void caret_toggle(te_text_edit_hndl record) {
    in_port(record, [&] { te_text_edit_caret_draw(record, rec(record).sel_start); });
    rec(record).caret_shown = !rec(record).caret_shown;
}

// Follows the mouse while the button is held, extending the selection from the anchor.
void text_click_track(te_text_edit_hndl record) {
    hs_point mouse{};
    he_mouse_get(&mouse);
    uint32_t idle = 0;
    for (;;) {
        EventRecord event{};
        // The resting area is the single pixel under the last known mouse position, so that
        // leaving it can end the wait.
        const hs_rect still{mouse.v, mouse.h, int16_t(mouse.v + 1), int16_t(mouse.h + 1)};
        if (!he_event_next_wait_f(HE_M_UP_MASK | HE_OS_MASK, &event, 1, &still)) {
            // Looks at the button itself too, so the loop ends even if no mouse-up event arrives.
            if (!he_still_down_f()) return;
            if (hs_screen_backend_get_f() == HS_BACKEND_HEADLESS && ++idle > kTextHeadlessIdleLimit) return;
            continue;
        }
        idle = 0;
        mouse = event.where;
        gm_2d_point_type local{mouse.v, mouse.h};
        if (rec(record).port) {
            // Event positions are global and the hit test wants port coordinates: v 120 with the
            // port's origin at 100 becomes 20.
            const hg_point origin = hg_port_global_origin_get(rec(record).port);
            local = gm_2d_point_type{int16_t(local.v - origin.v), int16_t(local.h - origin.h)};
        }
        const int16_t anchor = rec(record).anchor;
        const int16_t at = te_text_edit_hit_test_f(record, local);
        TE_TEXT_EDIT_RECORD& r = rec(record);
        // The anchor stays put while the other end follows the mouse, so a drag may cross it; min
        // and max keep sel_start <= sel_end, which the rest of the code relies on.
        r.sel_start = std::min(anchor, at);
        r.sel_end = std::max(anchor, at);
        r.anchor = anchor;
        redraw(record);
        // Checked after the selection is updated, so the place of release counts as well.
        if (event.what == HE_MOUSE_UP) return;
    }
}

} // namespace

te_text_edit_hndl te_text_edit_create_f(const gm_2d_rect_type* dest_rect, const gm_2d_rect_type* view_rect, int32_t) {
    // Room for two line starts, both cleared to 0: together with the line count of 1 they describe
    // an empty text without a wrap.
    te_text_edit_hndl record(mm_handle_create_clear_f(kRecordBase + 2 * int32_t(sizeof(int16_t))).number());
    Handle text = record ? mm_handle_create_f(0) : Handle();
    if (!record || !text) {
        mm_handle_dispose(record);
        em_error_report(kMemFullErr, EM_MANAGER_PLATFORM);
        return te_text_edit_hndl();
    }
    TE_TEXT_EDIT_RECORD& r = rec(record);
    r.dest_rect = dest_rect ? *dest_rect : gm_2d_rect_type{0, 0, 0, 0};
    r.view_rect = view_rect ? *view_rect : r.dest_rect;
    r.h_text = text;
    // The record draws into the port current at its creation and takes font and size from it, so
    // make the window's port current first. Without a port it gets the application font at 12 and
    // redraws do nothing until a port is set.
    r.port = hg_current_port_get();
    font_metrics_set(r, r.port ? hg_text_font_get(r.port) : int16_t(HG_FONT_APPLICATION),
                     r.port ? hg_text_size_get(r.port) : int16_t(12));
    r.just = TE_JUST_LEFT;
    // No offset is -1, so the first click cannot pass for the second of a double click.
    r.click_offset = -1;
    r.line_count = 1;
    records().push_back(record);
    return record;
}

// Rewraps only when font or size really changes, and leaves the redraw to the caller.
void te_text_edit_font_set(te_text_edit_hndl record, int16_t font, int16_t size) {
    if (!record || size <= 0) return;
    TE_TEXT_EDIT_RECORD& r = rec(record);
    if (r.font == font && r.size == size) return;
    font_metrics_set(r, font, size);
    calculate(record);
}

void te_text_edit_dispose(te_text_edit_hndl record) {
    if (!record) return;
    // Off the list first, so that te_text_edits_port_replace cannot reach a disposed record. The
    // text block goes before the record, which holds the one way to it.
    std::erase(records(), record);
    mm_handle_dispose(rec(record).h_text);
    mm_handle_dispose(record);
}

// The old port is compared by address and not looked into. Nothing is redrawn.
void te_text_edits_port_replace(hg_port* old_port, hg_port* new_port) {
    for (te_text_edit_hndl record : records())
        if (rec(record).port == old_port) rec(record).port = new_port;
}

void te_text_edit_activate(te_text_edit_hndl record) {
    if (!record || rec(record).active) return;
    rec(record).active = 1;
    rec(record).caret_shown = 1;
    // Restarts the blink, so the caret stays visible for a full interval after activation.
    rec(record).caret_time = hs_ticks_f();
    redraw(record);
}

void te_text_edit_deactivate(te_text_edit_hndl record) {
    if (!record || !rec(record).active) return;
    // Cleared before the redraw, which leaves out selection and caret for an inactive record.
    rec(record).active = 0;
    redraw(record);
}

// Meant to be called again and again while the program waits; a selection has no caret to blink.
// The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFB to 5 is 10 ticks.
void te_text_edit_idle(te_text_edit_hndl record) {
    if (!record || !rec(record).active || rec(record).sel_start != rec(record).sel_end) return;
    const uint32_t now = hs_ticks_f();
    if (now - rec(record).caret_time < TE_CARET_TICKS) return;
    rec(record).caret_time = now;
    caret_toggle(record);
}

// Replaces the whole text and leaves the caret at its end, without redrawing. Length 0 empties the
// record. A bad length is reported and answers true, with the old text kept.
bool te_text_edit_text_set_e(te_text_edit_hndl record, const char* text, int32_t length) {
    if (!record) return em_error_occurred_f();
    if (length < 0 || length > TE_MAX_LENGTH) {
        em_error_report(kParamErr, EM_MANAGER_PLATFORM);
        return true;
    }
    replace(record, 0, rec(record).te_length, text, length);
    return em_error_occurred_f();
}

// Hands out the record's own block, not a copy: it changes with later edits and goes away with the
// record, so the caller must not dispose it.
Handle te_text_edit_text_get_e(te_text_edit_hndl record) { return record ? rec(record).h_text : Handle(); }

int16_t te_text_edit_text_size_get_f(te_text_edit_hndl record) { return record ? rec(record).te_length : 0; }

int16_t te_text_edit_selection_size_get_f(te_text_edit_hndl record) {
    return record ? int16_t(rec(record).sel_end - rec(record).sel_start) : 0;
}

// Takes the ends in either order and pulls them into the text: (9, 4) on 6 bytes selects 4..6. The
// anchor goes to the lower end, so a later extending click grows from there. Offsets are not moved
// to character boundaries.
void te_text_edit_selection_set(te_text_edit_hndl record, int32_t start, int32_t end) {
    if (!record) return;
    TE_TEXT_EDIT_RECORD& r = rec(record);
    start = std::clamp<int32_t>(start, 0, r.te_length);
    end = std::clamp<int32_t>(end, 0, r.te_length);
    r.sel_start = int16_t(std::min(start, end));
    r.sel_end = int16_t(std::max(start, end));
    r.anchor = r.sel_start;
    redraw(record);
}

bool te_text_edit_key_e(te_text_edit_hndl record, uint8_t character) {
    if (!record) return em_error_occurred_f();
    TE_TEXT_EDIT_RECORD& r = rec(record);
    // Copied out before the edit, as replace may move the record and resets its selection.
    const int16_t start = r.sel_start, end = r.sel_end;
    switch (character) {
    case 8: // backspace
        if (start != end)
            replace(record, start, end, nullptr, 0);
        else if (start > 0)
            replace(record, text_char_before(record, start), start, nullptr, 0);
        break;
    // Home and end go to the ends of the whole text, not of the line.
    case 1: // home
        r.sel_start = r.sel_end = r.anchor = 0;
        break;
    case 4: // end
        r.sel_start = r.sel_end = r.anchor = r.te_length;
        break;
    case 127: // forward delete
        if (start != end)
            replace(record, start, end, nullptr, 0);
        else if (end < r.te_length)
            replace(record, start, text_char_after(record, end), nullptr, 0);
        break;
    // With a selection, left and right just collapse it to that side; the caret moves by a
    // character when there is none.
    case 28: // left
        r.sel_start = r.sel_end = r.anchor = start != end ? start : text_char_before(record, start);
        break;
    case 29: // right
        r.sel_start = r.sel_end = r.anchor = start != end ? end : text_char_after(record, end);
        break;
    case 30:   // up
    case 31: { // down
        const gm_2d_point_type at = te_text_edit_offset_point_get_f(record, start);
        const int16_t dv = character == 30 ? int16_t(-r.line_height) : r.line_height;
        const int16_t offset = line_index(record, start) == (character == 30 ? 0 : r.line_count - 1)
                                   ? (character == 30 ? int16_t(0) : r.te_length)
                                   : te_text_edit_hit_test_f(record, {int16_t(at.v - r.line_height / 2 + dv), at.h});
        r.sel_start = r.sel_end = r.anchor = offset;
        break;
    }
    default:
        // A wide character comes as its bytes, one key each, its mark first.
        if (character >= 32 || character == kReturn || character == 9 || character == uint8_t(HR_TEXT_WIDE)) {
            const char c = char(character);
            // The first byte of a wide character replaces the selection; the following ones find
            // the caret behind it and are added there.
            replace(record, start, end, &c, 1);
        }
        break;
    }
    // Keeps the caret visible while typing, even if it had just blinked off.
    rec(record).caret_shown = 1;
    redraw(record);
    return em_error_occurred_f();
}

void te_text_word_get(const char* text, int32_t length, int32_t offset, int32_t* start, int32_t* end) {
    // Begins as an empty range at the offset, held inside the text, and grows both ways; if
    // nothing there belongs to a word, the range stays empty.
    int32_t from = std::clamp<int32_t>(offset, 0, std::max(length, 0)), to = from;
    if (!text) {
        *start = *end = from;
        return;
    }
    const auto word_at = [&](int32_t at) { return at >= 0 && at < length && word_char(uint8_t(text[at])); };
    const auto point_at = [&](int32_t at) { return at >= 0 && at < length && (text[at] == '.' || text[at] == ','); };
    // A decimal point or comma between digits joins them; clicked on, it takes both sides.
    if (!word_at(from - 1) && !word_at(from) && point_at(from) && digit_at(text, length, from + 1)) ++to;
    // Each round takes in the word characters on both sides, then crosses one point or comma if
    // digits stand on both sides of it. In "12.5" from offset 1 the first round reaches 0..2 and
    // crosses the point, the second ends at 0..4. "a.b" is not joined.
    for (;;) {
        while (word_at(from - 1)) --from;
        while (word_at(to)) ++to;
        if (point_at(from - 1) && digit_at(text, length, from) && digit_at(text, length, from - 2))
            from -= 1;
        else if (point_at(to) && digit_at(text, length, to - 1) && digit_at(text, length, to + 1))
            to += 1;
        else
            break;
    }
    // A point before the digits (".5") and a sign before the number belong to it.
    if (point_at(from - 1) && digit_at(text, length, from) && !word_at(from - 2)) --from;
    // A sign straight after a word character is left out: " -5" takes its minus, while the 5 of
    // "3-5" stands alone. "-.5" is taken whole, as the point has already been joined.
    if (from > 0 && (text[from - 1] == '-' || text[from - 1] == '+') && from < to && !word_at(from - 2) &&
        (digit_at(text, length, from) || point_at(from)))
        --from;
    *start = from;
    *end = to;
}

// Handles select-all in either case; false leaves the key to the caller.
bool te_text_edit_command_key_f(te_text_edit_hndl record, uint8_t character) {
    if (!record || (character != 'a' && character != 'A')) return false;
    te_text_edit_selection_set(record, 0, rec(record).te_length);
    return true;
}

// Goes the way of a typed key, so control codes act instead of being inserted: 8 deletes
// backwards.
bool te_text_edit_char_insert_e(te_text_edit_hndl record, uint8_t character) {
    return te_text_edit_key_e(record, character);
}

// Puts the text in front of the selection instead of replacing it, and keeps the same bytes
// selected: 4 bytes inserted at selection 2..5 move it to 6..9.
bool te_text_edit_insert_e(te_text_edit_hndl record, const char* text, int32_t length) {
    if (!record || !text || length <= 0) return em_error_occurred_f();
    const int16_t start = rec(record).sel_start, selected = int16_t(rec(record).sel_end - start);
    if (replace(record, start, start, text, length)) {
        rec(record).sel_end = int16_t(rec(record).sel_start + selected);
        redraw(record);
    }
    return em_error_occurred_f();
}

void te_text_edit_text_delete(te_text_edit_hndl record) {
    if (!record || rec(record).sel_start == rec(record).sel_end) return;
    replace(record, rec(record).sel_start, rec(record).sel_end, nullptr, 0);
    redraw(record);
}

void te_text_edit_text_copy(te_text_edit_hndl record) {
    if (!record || rec(record).sel_start == rec(record).sel_end) return;
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    // The copy is made before the clipboard is emptied, so running out of memory here keeps the
    // old contents.
    Handle selected = mm_handle_from_ptr_f(*r.h_text + r.sel_start, r.sel_end - r.sel_start);
    if (!selected) return;
    sr_scrap_zero();
    sr_scrap_put_e(selected, SR_KIND_TEXT);
    mm_handle_dispose(selected);
}

void te_text_edit_text_cut(te_text_edit_hndl record) {
    if (!record || rec(record).sel_start == rec(record).sel_end) return;
    te_text_edit_text_copy(record);
    // Deletes only if no error stands after the copy, so a reported clipboard failure does not
    // cost the user the text.
    if (!em_error_occurred_f()) te_text_edit_text_delete(record);
}

void te_text_edit_text_paste(te_text_edit_hndl record) {
    if (!record) return;
    Handle text = sr_scrap_get_f(SR_KIND_TEXT);
    if (!text) return;
    // Locked because replace gets a bare pointer into this block while it resizes others, which
    // could move it. Text that would not fit leaves the record unchanged.
    mm_handle_lock(text);
    replace(record, rec(record).sel_start, rec(record).sel_end, *text, mm_handle_size_get_f(text));
    mm_handle_dispose(text);
    redraw(record);
}

// Answers whether the clipboard holds text, not how much.
bool te_text_edit_scrap_size_get_f() { return sr_scrap_available_f(SR_KIND_TEXT); }

bool te_text_edit_click_e(te_text_edit_hndl record, gm_2d_point_type point, bool extend) {
    if (!record) return em_error_occurred_f();
    // Tested first, so a control-click opens the menu with the selection still in place for its
    // commands.
    if (he_modifiers_get_f() & HE_CONTROL_KEY) {
        te_text_edit_menu_do_f(record, point);
        return em_error_occurred_f();
    }
    const int16_t at = te_text_edit_hit_test_f(record, point);
    const uint32_t now = hs_ticks_f();
    TE_TEXT_EDIT_RECORD& r = rec(record);
    if (extend) {
        r.sel_start = std::min(r.anchor, at);
        r.sel_end = std::max(r.anchor, at);
    } else if (at == r.click_offset && now - r.click_time <= TE_DOUBLE_CLICK_TICKS) {
        int32_t start = at, end = at;
        te_text_word_get(*r.h_text, r.te_length, at, &start, &end);
        r.sel_start = r.anchor = int16_t(start);
        r.sel_end = int16_t(end);
    } else {
        r.sel_start = r.sel_end = r.anchor = at;
    }
    r.click_offset = at;
    r.click_time = now;
    r.caret_shown = 1;
    redraw(record);
    text_click_track(record);
    return em_error_occurred_f();
}

// Answers the character boundary nearest to a point in port coordinates: points above the text
// give 0, points below it the text length.
int16_t te_text_edit_hit_test_f(te_text_edit_hndl record, gm_2d_point_type point) {
    if (!record) return 0;
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    if (r.te_length == 0) return 0;
    const int32_t row = (point.v - r.dest_rect.top) / std::max<int16_t>(r.line_height, 1);
    // Needed besides the row, as division rounds towards zero: 3 pixels above the top with height
    // 12 would still give row 0.
    if (point.v < r.dest_rect.top) return 0;
    if (row >= r.line_count) return r.te_length;
    const int16_t line = int16_t(row);
    const int32_t start = r.line_starts[line];
    int32_t end = r.line_starts[line + 1];
    while (end > start && (*r.h_text)[end - 1] == kReturn) --end;
    // The offset after that blank is the next line's start, where line_index would put the caret
    // one line down. With "aaa bbb" cut at 4, a click right of the first line answers 3.
    if (line + 1 < r.line_count && end == r.line_starts[line + 1] && end > start && (*r.h_text)[end - 1] == ' ')
        --end; // a wrapped line's caret stays before its closing blank
    const int16_t left = line_left(record, line);
    for (int32_t offset = start; offset < end;) {
        const int32_t next = std::min<int32_t>(end, text_char_after(record, offset));
        const int16_t before = text_width_of(record, *r.h_text + start, offset - start);
        const int16_t after = text_width_of(record, *r.h_text + start, next - start);
        // A character's middle decides its side: with its edges at 10 and 20 from the line's left,
        // a point before 15 goes in front of it.
        if (point.h < left + (before + after) / 2) return int16_t(offset);
        offset = next;
    }
    return int16_t(end);
}

// Answers the bottom of the offset's line, not its top or baseline, and the left edge of the
// character there. After a final return it gives the end of the line before.
gm_2d_point_type te_text_edit_offset_point_get_f(te_text_edit_hndl record, int32_t offset) {
    if (!record) return {0, 0};
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    offset = std::clamp<int32_t>(offset, 0, r.te_length);
    const int16_t line = line_index(record, offset);
    const int32_t start = r.line_starts[line];
    int32_t end = offset;
    while (end > start && (*r.h_text)[end - 1] == kReturn) --end;
    return {int16_t(r.dest_rect.top + (line + 1) * r.line_height),
            int16_t(line_left(record, line) + text_width_of(record, *r.h_text + start, end - start))};
}

// Draws into the current port, not the record's own, and leaves font, size and plain style set
// there. The area is cleared first because selection and caret invert what is under them, and a
// second pass over old pixels would erase them.
void te_text_edit_update(te_text_edit_hndl record, const gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    if (!record || !port || !rect) return;
    gm_2d_rect_type area{};
    if (!gm_2d_rect_intersect(rect, &rec(record).view_rect, &area)) return;
    gm_clip_push_set(&area);
    gm_2d_rect_clear(&area);
    hg_text_font_set(port, rec(record).font);
    hg_text_size_set(port, rec(record).size);
    hg_text_style_set(port, 0);
    for (int16_t line = 0; line < rec(record).line_count; ++line) {
        const TE_TEXT_EDIT_RECORD& r = rec(record);
        const int16_t top = int16_t(r.dest_rect.top + line * r.line_height);
        if (top >= area.bottom || top + r.line_height <= area.top) continue;
        int32_t start = r.line_starts[line], end = r.line_starts[line + 1];
        while (end > start && (*r.h_text)[end - 1] == kReturn) --end;
        hg_pen_location_set(port, line_left(record, line), int16_t(top + r.font_ascent));
        hg_text_draw(port, *r.h_text + start, end - start);
    }
    if (rec(record).active) {
        if (rec(record).sel_start != rec(record).sel_end)
            selection_invert(record);
        else if (rec(record).caret_shown)
            te_text_edit_caret_draw(record, rec(record).sel_start);
    }
    gm_clip_pop();
}

// Rewraps after a caller has changed the record itself; te_length is taken as it stands, and the
// redraw is the caller's.
void te_text_edit_calculate(te_text_edit_hndl record) {
    if (record) calculate(record);
}

// True when a rectangle changed and the text was rewrapped, which tells the caller to redraw.
bool te_text_edit_rects_set_f(te_text_edit_hndl record, const gm_2d_rect_type* dest_rect,
                              const gm_2d_rect_type* view_rect) {
    if (!record || !dest_rect || !view_rect) return false;
    // The comparison gets pointers into the record, so its block must not move meanwhile.
    mm_handle_lock(record);
    const bool same =
        gm_2d_rect_equal_f(dest_rect, &rec(record).dest_rect) && gm_2d_rect_equal_f(view_rect, &rec(record).view_rect);
    mm_handle_unlock(record);
    if (same) return false;
    rec(record).dest_rect = *dest_rect;
    rec(record).view_rect = *view_rect;
    calculate(record);
    return true;
}

void te_text_edit_caret_draw(te_text_edit_hndl record, int32_t offset) {
    hg_port* port = hg_current_port_get();
    if (!record || !port) return;
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    gm_2d_point_type at = te_text_edit_offset_point_get_f(record, offset);
    if (offset >= r.te_length && r.te_length > 0 && (*r.h_text)[r.te_length - 1] == kReturn) {
        // The empty line after a final return.
        const int16_t width = int16_t(r.dest_rect.right - r.dest_rect.left);
        at.v = int16_t(at.v + r.line_height);
        at.h = r.just == TE_JUST_CENTER  ? int16_t(r.dest_rect.left + width / 2)
               : r.just == TE_JUST_RIGHT ? r.dest_rect.right
                                         : r.dest_rect.left;
    }
    const int16_t mode = hg_pen_mode_get(port);
    hg_pen_mode_set(port, HG_MODE_PAT_XOR);
    // Runs from the line's last pixel row up to its first, one pixel left of the offset: with
    // bottom 24 and height 12, rows 23 to 12. The old pen mode is put back, since the port is
    // shared.
    hg_pen_location_set(port, int16_t(at.h - 1), int16_t(at.v - 1));
    hg_line_to(port, int16_t(at.h - 1), int16_t(at.v - 1 - (r.line_height - 1)));
    hg_pen_mode_set(port, mode);
}

bool te_text_edit_menu_do_f(te_text_edit_hndl record, gm_2d_point_type point) {
    if (!record) return false;
    const int16_t menu = mn_menu_create("Edit");
    if (!menu) return false;
    char name[256];
    // The order of these commands must match the cases below, which go by item position.
    for (int16_t command : {13, 14, 15, 16}) mn_item_append(menu, cm_command_name_get_f(command, name));
    const int16_t item = mn_pop_up_menu_select(menu, int16_t(point.h - 10), int16_t(point.v - 10), 1);
    mn_menu_dispose(menu);
    switch (item) {
    case 1: te_text_edit_text_cut(record); return true;
    case 2: te_text_edit_text_copy(record); return true;
    case 3: te_text_edit_text_paste(record); return true;
    case 4: te_text_edit_text_delete(record); return true;
    default: return false;
    }
}

// Finds the first line start at or after the offset, unlike line_index: with starts {0, 4} and
// length 8, offset 4 gives 1 but 5..8 give 2. The closing entry is searched too, and offsets past
// the text give the line count.
int16_t TEGetLine(int32_t offset, te_text_edit_hndl record) {
    if (!record) return 0;
    const TE_TEXT_EDIT_RECORD& r = rec(record);
    if (offset > r.te_length) return r.line_count;
    for (int16_t line = 0; line <= r.line_count; ++line)
        if (r.line_starts[line] >= offset) return line;
    return r.line_count;
}

// Draws a text once without a record, in the current port's font and size, with the same wrapping
// as the editable fields. Text past TE_MAX_LENGTH is dropped, and lines that run below the
// rectangle are clipped.
void te_text_box_draw(const char* text, int32_t length, const gm_2d_rect_type* rect, int16_t justification) {
    hg_port* port = hg_current_port_get();
    if (!port || !rect || !text || length <= 0) return;
    const int16_t font = hg_text_font_get(port), size = hg_text_size_get(port);
    int16_t ascent = 0, descent = 0, leading = 0;
    hg_text_metrics_get(port, &ascent, &descent, &leading);
    const int16_t height = int16_t(std::max(1, ascent + descent + leading));
    const std::string all(text, size_t(std::min<int32_t>(length, TE_MAX_LENGTH)));
    std::vector<int16_t> starts = wrap(all, int16_t(rect->right - rect->left), font, size);
    // The closing entry that lines_store adds for records, so the last line has an end here too.
    starts.push_back(int16_t(all.size()));
    gm_clip_push_within(rect);
    gm_2d_rect_clear(rect);
    for (size_t line = 0; line + 1 < starts.size(); ++line) {
        int32_t start = starts[line], end = starts[line + 1];
        while (end > start && all[size_t(end) - 1] == kReturn) --end;
        const int16_t width = hg_text_measure(port, all.data() + start, end - start);
        int16_t left = rect->left;
        if (justification == TE_JUST_CENTER) left = int16_t(rect->left + (rect->right - rect->left - width) / 2);
        if (justification == TE_JUST_RIGHT) left = int16_t(rect->right - width);
        hg_pen_location_set(port, left, int16_t(rect->top + int16_t(line) * height + ascent));
        hg_text_draw(port, all.data() + start, end - start);
    }
    gm_clip_pop();
}
