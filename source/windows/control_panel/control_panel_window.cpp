/*
 * Turns button presses, slider drags and typed frames into commands, frame jumps and tempo changes
 * on a target window, and copies that window's state back into the controls. The target is looked
 * up again for each event instead of being stored, so a window that closes leaves no old reference
 * in the panel. User input goes out through childs_message_f and key; state comes back through
 * refresh_contents, frame_show and continuous_play_show. While the frame field has the keyboard,
 * the return path leaves its text alone, so typing has to end before the field follows the target
 * again.
 */
#include "control_panel/control_panel_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/stance_palette.h"
#include "dance_windows/dance_window.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "platform/graphics_manager.h"
#include "playback/dance_playback.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/simple_controls.h"
#include "view_framework/up_down_and_slider.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int32_t kCpFromFront = -2;
constexpr int16_t kCpWidth = 220, kCpHeight = 81;
constexpr int16_t kCpRoomRight = 6, kCpRoomBelow = 2;
constexpr int16_t kCpFieldTextSize = 9;
constexpr int16_t kCpTempoTicks = 3;
constexpr int16_t kCpFieldTextMax = 256;
constexpr int32_t kCpKeyReturn = 13, kCpKeyEnter = 3;

struct cp_button_row {
    int16_t id;
    gm_2d_rect_type bounds;
    int16_t icon;
    int16_t command;
    // Passed to repeat_set; set only for the two single-frame steps.
    bool repeats;
};
// Bounds are top, left, bottom, right: squares of 30 pixels with 7 between them. The row order
// must match the member array in create_e, which is paired with this table by index.
constexpr cp_button_row kCpButtons[] = {
    {CP_ITEM_REWIND, {5, 5, 35, 35}, 4650, CP_COMMAND_FIRST_FRAME, false},
    {CP_ITEM_PREVIOUS, {5, 42, 35, 72}, 4651, CP_COMMAND_PREVIOUS_FRAME, true},
    {CP_ITEM_STOP, {5, 79, 35, 109}, 4652, CP_COMMAND_STOP, false},
    {CP_ITEM_NEXT, {5, 116, 35, 146}, 4653, CP_COMMAND_NEXT_FRAME, true},
    {CP_ITEM_PLAY, {5, 153, 35, 183}, 4654, CP_COMMAND_PLAY, false},
    {CP_ITEM_LAST_KEY, {5, 190, 35, 220}, 4655, CP_COMMAND_LAST_KEY_FRAME, false},
};
// 176 wide and 14 high, so the square thumb is 14 wide and has 162 pixels to travel.
constexpr gm_2d_rect_type kCpFrameSlider{40, 6, 54, 182};
constexpr gm_2d_rect_type kCpFrameField{40, 191, 53, 220};
constexpr gm_2d_rect_type kCpTempoSlider{56, 23, 80, 165};
constexpr gm_2d_rect_type kCpIconSlower{56, 6, 72, 22};
constexpr gm_2d_rect_type kCpIconFaster{56, 166, 72, 182};
constexpr gm_2d_rect_type kCpContinuous{58, 192, 72, 210};
constexpr int16_t kCpIconSlowerId = 2101, kCpIconFasterId = 2100, kCpIconContinuousId = 2300;

// The frame slider: its thumb is the panel's own (a square as high as the slider), so a drag
// and the drawing agree on where each frame stands.
class cp_frame_slider_class : public slv_slider_view_class {
public:
    // The base class's thumb is used only while the panel's own cannot be worked out, which is the
    // case for a maximum of 0.
    void thumb_rect_get(gm_2d_rect_type* rect, int32_t value) override {
        if (!cp_control_panel_slider_thumb_rect_value_get(this, rect, value))
            slv_slider_view_class::thumb_rect_get(rect, value);
    }
};

// Creates the derived class so that its thumb_rect_get override is the one in use; the tempo
// slider is made through the stock class and keeps the stock thumb.
cp_frame_slider_class* cp_frame_slider_create_f(ve_view_class* parent, const gm_2d_rect_type& r) {
    return ctv_create_f<cp_frame_slider_class>([&](cp_frame_slider_class* s) {
        return s->slider_view_init_e(parent, CP_ITEM_FRAME_SLIDER, r.top, r.left, r.bottom, r.right, "", 0,
                                     SLV_POINTS_NONE);
    });
}

// Points straight into the preferences record, so a write through it, as in moved, changes the
// record itself. Callers fetch it for each use and must expect null when there is no record.
PF_PREFERENCES_TYPE* cp_preferences_f() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record ? reinterpret_cast<PF_PREFERENCES_TYPE*>(*record) : nullptr;
}

// The tempo of the window's dance; 0 for a window without a dance.
float cp_target_tempo_get_f(int32_t target) {
    const int32_t document = vw_view_window_document_id_get_f(target);
    return dc_document_kind_get_f(document) == DC_KIND_DANCE ? dn_dance_tempo_get_f(document) : 0.0f;
}

// The listed kinds qualify by kind alone; any other window must have an object that belongs to the
// dance window class.
bool cp_target_kind_f(int32_t window) {
    switch (vw_view_window_kind_get_f(window)) {
    case VW_WINDOW_KIND_STAGE:
    case VW_WINDOW_KIND_TIMELINE:
    case VW_WINDOW_KIND_STANCE_EDIT:
    case VW_WINDOW_KIND_PICTURES: return true;
    default: return dw_dance_window_class_member_f(vw_view_window_obj_get_f(window));
    }
}

// A control's value and maximum, redrawn only when they change.
void cp_slider_set(slv_slider_view_class* slider, int32_t maximum, int32_t value, bool enabled) {
    // The maximum goes first so that the value is set against its own range: going from a
    // 100-frame dance to frame 250 of a longer one, the slider already reaches past 250 when the
    // value arrives.
    if (slider->max_get_f() != maximum) {
        slider->max_set(maximum);
        slider->touch(nullptr);
    }
    if (slider->value_get_f() != value) slider->value_change(value);
    slider->enable_change(enabled);
}

} // namespace

// Tempo scale ------------------------------------------------------------------------------------

int32_t cp_control_panel_tempo_position_get_f(float tempo) {
    // Written as a negated comparison so that a NaN tempo also gives 0 instead of reaching the
    // logarithm and the integer conversion.
    if (!(tempo > 0.0f)) return 0;
    // The logarithm runs from -1 at tempo 0.1 to 1 at tempo 10, which is mapped to 0..99. Tempo 2
    // gives (0.301 + 1) / 2 x 99 = 64.4, so position 64.
    const double position = (std::log10(double(tempo)) + 1.0) / 2.0 * CP_TEMPO_SLIDER_MAX;
    // Clamped while still a double, so the conversion to int32_t stays in range: tempo 20 works
    // out at 113.9 and becomes 99.
    return int32_t(std::clamp(position, 0.0, double(CP_TEMPO_SLIDER_MAX)));
}

float cp_control_panel_tempo_from_position_get_f(int32_t position, int32_t maximum) {
    // The tempo slider has maximum 0 while there is no tempo to show; this keeps that state from
    // dividing by zero.
    if (maximum <= 0) return 0.0f;
    // Tempo 1 belongs at 49.5 but is truncated to 49, and the formula would turn 49 back into
    // about 0.977. The special case makes 1 survive the round trip. Other tempos come back only
    // roughly: 2 becomes position 64, which reads as about 1.96. The test assumes a maximum of
    // CP_TEMPO_SLIDER_MAX.
    if (position == CP_TEMPO_SLIDER_NORMAL) return 1.0f;
    return std::pow(10.0f, float(position) / float(maximum) * 2.0f - 1.0f);
}

// Target and range -------------------------------------------------------------------------------

int32_t cpw_control_panel_target_window_get_f() {
    if (const int32_t playing = dn_dance_animate_view_window_find_f(-1); playing != -1) return playing;
    int32_t window = vw_view_window_find_layer_f(-1, VW_WINDOW_KIND_ANY, kCpFromFront, 1, VW_LAYER_DOCUMENT);
    // Reached only when the document layer has no window; this search names the stage kind and
    // gives no layer.
    if (window == -1) window = vw_view_window_find_f(-1, VW_WINDOW_KIND_STAGE, kCpFromFront, 1);
    // Only the one window found is judged. If the front document window is of another kind the
    // answer is -1, and the windows behind it are not tried.
    return window != -1 && cp_target_kind_f(window) ? window : -1;
}

int32_t cp_control_panel_slider_max_get_f() {
    const int32_t target = cpw_control_panel_target_window_get_f();
    if (target == -1) return 0;
    const int32_t document = vw_view_window_document_id_get_f(target);
    if (document == -1) return dw_dance_window_last_key_frame_get_f(target);
    switch (dc_document_kind_get_f(document)) {
    // A dance of 300 frames gives 299, the last 0-based frame; an empty dance would give -1 and is
    // raised to 0.
    case DC_KIND_DANCE: return std::max(dn_dance_number_of_frames_get_f(document) - 1, 0);
    case DC_KIND_STANCE_PALETTE: return sn_stance_last_body_id_get_f(document);
    default: return dw_dance_window_last_key_frame_get_f(target);
    }
}

uint8_t cp_control_panel_slider_thumb_rect_value_get(vic_view_item_class* slider, gm_2d_rect_type* out, int32_t value) {
    if (!slider || !out) return 0;
    // An item that is not a control counts as having maximum 0, so it gets no thumb and the
    // caller's rectangle stays as it was.
    auto* control = dynamic_cast<ctv_control_view*>(slider);
    const int32_t maximum = control ? control->max_get_f() : 0;
    if (maximum <= 0) return 0;
    gm_2d_rect_type b{};
    slider->bounds_get(&b);
    // The thumb is as wide as the slider is high, and the left edge moves over the remaining
    // width. With a slider from 6 to 182, 14 high, maximum 299 and value 150, left is 6 + 162 x
    // 150 / 299 = 87 and right is 101; at value 299 the thumb covers 168 to 182 and ends flush
    // with the track.
    const int64_t side = b.bottom - b.top;
    // A long dance times the track's width passes 32 bits.
    const int64_t left = b.left + int64_t(b.right - b.left - side) * value / maximum;
    *out = {b.top, int16_t(left), b.bottom, int16_t(left + side)};
    return 1;
}

// The window ---------------------------------------------------------------------------------------

vwc_view_window_class* cpw_control_panel_window_class_new_f() { return new cpw_control_panel_window_class; }

cpw_control_panel_window_class* cpw_control_panel_window_get_f() {
    const int32_t window = vw_view_window_find_f(-1, VW_WINDOW_KIND_CONTROL_PANEL, kCpFromFront, 1);
    // An object of another class, or none, comes out of the cast as null, which the callers test
    // for.
    return dynamic_cast<cpw_control_panel_window_class*>(vw_view_window_obj_get_f(window));
}

// Returns true on failure, like the base class call it starts with. Items made before a failure
// keep their pointers and the later ones stay null.
bool cpw_control_panel_window_class::create_e() {
    if (vwc_view_window_class::create_e()) return true;
    // Same order as kCpButtons: entry i receives the button made from row i, so a new button needs
    // a place at the same index in both.
    icb_icon_button_class** buttons[] = {&rewind_, &previous_, &stop_, &next_, &play_, &last_key_};
    for (size_t i = 0; i < std::size(kCpButtons); ++i) {
        const cp_button_row& row = kCpButtons[i];
        const gm_2d_rect_type& r = row.bounds;
        icb_icon_button_class* button = icb_icon_button_class::icon_button_create_f(
            this, row.id, r.top, r.left, r.bottom, r.right, row.icon, true, false, "", ICB_TITLE_NONE, true);
        if (!button) return true;
        // The command number is what lets childs_message_f serve all the buttons in one branch,
        // without knowing which one sent the message.
        vi_view_item_command_set(button, row.command);
        button->repeat_set(row.repeats);
        *buttons[i] = button;
    }
    frame_slider_ = cp_frame_slider_create_f(this, kCpFrameSlider);
    if (!frame_slider_) return true;
    const gm_2d_rect_type& f = kCpFrameField;
    frame_field_ = lge_long_edit_view_class::long_edit_view_create_f(this, CP_ITEM_FRAME_FIELD, f.top, f.left, f.bottom,
                                                                     f.right, "", true);
    if (!frame_field_) return true;
    frame_field_->text_size_set(kCpFieldTextSize);
    const gm_2d_rect_type& t = kCpTempoSlider;
    tempo_slider_ = slv_slider_view_class::slider_view_create_extended_f(
        this, CP_ITEM_TEMPO_SLIDER, t.top, t.left, t.bottom, t.right, "", kCpTempoTicks, SLV_POINTS_DEFAULT);
    if (!tempo_slider_) return true;
    // Starts in the state that stands for no tempo; refresh_contents gives it the real maximum
    // once the target has a tempo.
    tempo_slider_->max_set(0);
    tempo_slider_->value_set(0);
    // The scale's end marks are decoration: the panel works without them.
    const gm_2d_rect_type& s = kCpIconSlower;
    siv_small_icon_view::small_icon_view_create_f(this, CP_ITEM_ICON_SLOWER, s.top, s.left, s.bottom, s.right,
                                                  kCpIconSlowerId, 0, 0);
    const gm_2d_rect_type& q = kCpIconFaster;
    siv_small_icon_view::small_icon_view_create_f(this, CP_ITEM_ICON_FASTER, q.top, q.left, q.bottom, q.right,
                                                  kCpIconFasterId, 0, 0);
    const gm_2d_rect_type& c = kCpContinuous;
    continuous_ =
        icb_icon_button_class::icon_button_create_f(this, CP_ITEM_CONTINUOUS, c.top, c.left, c.bottom, c.right,
                                                    kCpIconContinuousId, true, true, "", ICB_TITLE_NONE, true);
    if (!continuous_) return true;
    vi_view_item_command_set(continuous_, CP_COMMAND_CONTINUOUS_PLAY);
    // Has to follow the assignment of continuous_, because it returns at once while that is null.
    continuous_play_show();

    // The rectangle the window was made with: empty when it was never placed.
    gm_2d_rect_type asked{};
    // Must be read before size_set gives the window a width; after that an unplaced window would
    // look like a placed one.
    bound_relative_get(&asked);
    const bool never_placed = asked.right - asked.left <= 0;
    size_set(kCpWidth, kCpHeight);
    gm_2d_rect_type items{};
    childrens_bounds_get(&items);
    // With the bounds above, the items reach 220 to the right and 80 down, which makes the window
    // 226 by 82.
    size_set(int16_t(items.right + kCpRoomRight), int16_t(items.bottom + kCpRoomBelow));
    // Placed once its size is final, so its corner stands exactly inside the screen's.
    if (never_placed) {
        gm_2d_rect_type screen{};
        gm_screen_rect_get(&screen);
        gm_2d_rect_type now{};
        screen_rect_get(&now);
        // The size is taken from the window's own screen rectangle. On a screen whose right edge
        // is 1024, a rectangle 226 wide gets its left edge at 1024 - 15 - 226 = 783.
        move(int16_t(screen.right - CP_SCREEN_INSET - (now.right - now.left)),
             int16_t(screen.bottom - CP_SCREEN_INSET - (now.bottom - now.top)));
    }
    return em_error_occurred_f();
}

// Without the null test, a window with no keyboard child and no field yet would count as typing.
bool cpw_control_panel_window_class::typing_f() const { return frame_field_ && keyboard_child_get_f() == frame_field_; }

// Once the focus is gone, refresh_contents and frame_show write to the field again.
void cpw_control_panel_window_class::typing_end() {
    if (typing_f()) keyboard_child_clear_f(true);
}

void cpw_control_panel_window_class::refresh_contents() {
    if (!frame_field_ || !frame_slider_ || !tempo_slider_) return;
    const int32_t target = cpw_control_panel_target_window_get_f();
    if (target == -1) {
        frame_field_->hide();
        cp_slider_set(frame_slider_, 0, 0, false);
        cp_slider_set(tempo_slider_, 0, 0, false);
        return;
    }
    // Stance ids and key frames arrive here unclamped; a negative one becomes 0 so that the slider
    // and the field keep a usable range.
    const int32_t last = std::max(cp_control_panel_slider_max_get_f(), 0);
    const int32_t frame = dw_dance_window_shown_frame_get_f(target);
    frame_field_->show();
    // Neither the text nor the allowed range is touched under the user's cursor.
    if (!typing_f()) {
        int32_t shown = 0;
        // Rewritten only when the field holds no number or a different one: frame 41 is shown as
        // 42.
        if (!frame_field_->long_get_f(&shown) || shown != int64_t(frame) + 1) frame_field_->long_set(frame + 1);
        // The sum is made in 64 bits and capped, so a last frame of INT32_MAX does not wrap to a
        // negative upper limit.
        frame_field_->range_set(1, int32_t(std::min<int64_t>(int64_t(last) + 1, INT32_MAX)));
    }
    continuous_->enable_change(true);
    cp_slider_set(frame_slider_, last, frame, true);
    // A tempo of 0 or less has no place on the logarithmic scale.
    const float tempo = cp_target_tempo_get_f(target);
    // Targets that are not dances report tempo 0, so a stance palette, for example, leaves this
    // slider disabled while the frame slider still works.
    if (tempo > 0.0f)
        cp_slider_set(tempo_slider_, CP_TEMPO_SLIDER_MAX, cp_control_panel_tempo_position_get_f(tempo), true);
    else
        cp_slider_set(tempo_slider_, 0, 0, false);
}

// A lighter path than refresh_contents: range and tempo stay as the last refresh left them. The
// slider moves even during typing, while the field does not.
void cpw_control_panel_window_class::frame_show(int32_t frame) {
    if (!frame_field_ || !frame_slider_) return;
    if (!typing_f()) frame_field_->long_set(frame + 1);
    if (frame_slider_->value_get_f() != frame) frame_slider_->value_change(frame);
}

void cpw_control_panel_window_class::continuous_play_show() {
    const PF_PREFERENCES_TYPE* p = cp_preferences_f();
    if (!continuous_ || !p) return;
    // Drawn in every case: a click has flipped the button's own value already.
    continuous_->value_change(p->continuous_play ? 1 : 0);
}

void cpw_control_panel_window_class::enable_handle() {
    vwc_view_window_class::enable_handle();
    refresh_contents();
}

void cpw_control_panel_window_class::moved() {
    PF_PREFERENCES_TYPE* p = cp_preferences_f();
    if (!p) return;
    gm_2d_rect_type r{};
    screen_rect_get(&r);
    // Kept in screen coordinates, in the order top, left, bottom, right.
    p->control_panel_rect = {r.top, r.left, r.bottom, r.right};
}

int32_t cpw_control_panel_window_class::childs_message_f(ve_view_class* sender, int32_t, intptr_t) {
    auto* item = dynamic_cast<vic_view_item_class*>(sender);
    // Items with a command are served before the target is looked up, so the buttons work without
    // a target. The sliders are given no command here and go on to the branches below.
    if (item && item->command_number_get_f() != -1) {
        // Typing ends before the command runs, so that a refresh caused by the command can already
        // write the new frame into the field.
        typing_end();
        cm_command_execute(item->command_number_get_f());
        return 0;
    }
    const int32_t target = cpw_control_panel_target_window_get_f();
    if (target == -1) return 0;
    if (sender == tempo_slider_) {
        const int32_t document = vw_view_window_document_id_get_f(target);
        if (dc_document_kind_get_f(document) == DC_KIND_DANCE)
            dn_dance_tempo_set(document, cp_control_panel_tempo_from_position_get_f(tempo_slider_->value_get_f(),
                                                                                    tempo_slider_->max_get_f()));
    } else if (sender == frame_slider_) {
        // Ended first so that the field is free to show the frame being dragged to.
        typing_end();
        dw_dance_window_current_frame_set_all(target, frame_slider_->value_get_f());
    }
    return 0;
}

bool cpw_control_panel_window_class::field_frame_go_f(int32_t target, bool absolute_only) {
    const int32_t document = vw_view_window_document_id_get_f(target);
    if (document == -1) {
        int32_t n = 0;
        if (!frame_field_->long_get_f(&n)) return false;
        // The field counts from 1 and the windows from 0, so an entry of 42 goes to frame 41.
        // Without a document the entry is read as a plain number, and absolute_only plays no part.
        dw_dance_window_current_frame_set_all(target, n - 1);
        return true;
    }
    char text[kCpFieldTextMax] = "";
    frame_field_->string_get(text, kCpFieldTextMax);
    bool valid = false, relative = false, is_time = false;
    const int32_t frame = dn_dance_time_string_to_frame_number_f(
        document, text, dw_dance_window_current_frame_get_f(target), &valid, &relative, &is_time);
    // Relative entries must wait for Return, because key calls this after each character. From
    // frame 30, "+12" would otherwise jump to 31 at "+1" and then to 43 instead of 42.
    if (!valid || (absolute_only && relative)) return false;
    dw_dance_window_current_frame_set_all(target, frame);
    return true;
}

bool cpw_control_panel_window_class::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    if (!typing_f()) return vwc_view_window_class::key(character, key_code, modifiers, time);
    const int32_t target = cpw_control_panel_target_window_get_f();
    if (target == -1) return false;
    if (character == kCpKeyReturn || character == kCpKeyEnter) {
        // Read before the jump. With a document, Return is used up even when the entry is invalid;
        // without one, an unreadable entry falls through to the ordinary key handling below.
        const bool has_document = vw_view_window_document_id_get_f(target) != -1;
        if (field_frame_go_f(target, false) || has_document) return true;
    }
    int16_t command = -1;
    // These characters run a command and return before the base class sees them, so they do not
    // become text in the field. '+' is not among them, which leaves it free for relative entries.
    switch (character) {
    case '>':
    case '=': command = CP_COMMAND_NEXT_FRAME; break;
    case '<': command = CP_COMMAND_PREVIOUS_FRAME; break;
    case '[':
    case '{': command = CP_COMMAND_FIRST_FRAME; break;
    case ']':
    case '}': command = CP_COMMAND_LAST_KEY_FRAME; break;
    default: break;
    }
    if (command != -1) {
        // '<' and '>' are typed with Shift on most keyboards: they still step one frame.
        cm_command_do_f(command, DW_FRAME_STEP_PLAIN, -1, CM_PHASE_RUN);
        return true;
    }
    // Taken while the object surely exists. After the base call only the pointer value of this is
    // compared, and no member is used until the id has led back to the same object.
    const int32_t self = vw_id_get_f(this);
    const bool handled = vwc_view_window_class::key(character, key_code, modifiers, time);
    // A command key may have closed the panel or the target: both are asked for again.
    if (vw_view_window_obj_get_f(self) != this) return handled;
    // The character has been handled by now, so the field is read with it included: typing 120
    // acts on 1, then 12, then 120.
    if (const int32_t again = cpw_control_panel_target_window_get_f(); again != -1) field_frame_go_f(again, true);
    return handled;
}

// Entry points ---------------------------------------------------------------------------------------

void cp_control_panel_update() {
    if (cpw_control_panel_window_class* panel = cpw_control_panel_window_get_f()) panel->refresh_contents();
}

void cp_control_panel_touch() {}

void cpw_control_panel_frame_number_change(int32_t window, int32_t frame) {
    // Playback names the panel by window id, so the frame goes to that window and not to whichever
    // panel is in front.
    if (window == -1) return;
    if (auto* panel = dynamic_cast<cpw_control_panel_window_class*>(vw_view_window_obj_get_f(window)))
        panel->frame_show(frame);
}

void cp_control_panel_continuous_play_draw() {
    if (cpw_control_panel_window_class* panel = cpw_control_panel_window_get_f()) panel->continuous_play_show();
}

void cp_control_panel_install() {
    // Static because its address is handed over below and has to stay valid after this function
    // returns.
    static const DW_WINDOW_OPERATIONS_TYPE operations = {.front_window_follow = cp_control_panel_update};
    dw_window_operations_install(VW_WINDOW_KIND_CONTROL_PANEL, &operations);
    vwt_class_function_new_install(VW_WINDOW_KIND_CONTROL_PANEL, cpw_control_panel_window_class_new_f);
    DA_PLAYBACK_WINDOW_HOOKS hooks{};
    hooks.control_panel_frame_number_change = cpw_control_panel_frame_number_change;
    da_playback_window_hooks.install(hooks);
}
