/*
 * Builds push buttons, check boxes and radio buttons on native controls and turns clicks and keys
 * into messages to the parent view. The creators that take a title from a string list or a
 * template end in the plain creator, which runs the class's init on a new object. Clicks are
 * handled with the view made current, and the message for a finished click goes out only after
 * that is undone, since the parent may close the window in answer. A push button also keeps a
 * kind, which decides the keys it takes and whether its bounds include the default ring.
 */
#include "view_framework/buttons.h"

#include "view_framework/view_windows.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "host/gfx2d/look_painter.h"

namespace {

constexpr int16_t kDocumentLayer = 32000;
constexpr int16_t kFrontLayer = 1;
// Used for the default button's bounds and for the clip of push buttons, which must leave room for
// the ring.
constexpr int16_t kRingOutset = 4;
constexpr int32_t kReturn = 13, kEnter = 3, kEscape = 27, kPeriod = 46;

// The window-font form of a native definition is the plain number plus a fixed offset, so callers
// choose only the plain one.
int16_t buttons_definition_f(int16_t plain, bool window_font) {
    return int16_t(plain + (window_font ? NC_DEF_WINDOW_FONT : 0));
}

// The control's button action while a repeating button is held: the owning view's parent
// hears (0, 0) once per call.
void buttons_repeat_action(nc_control_ref control, int16_t part) {
    // Other parts send nothing, so the message repeats only while the native control reports the
    // button itself.
    if (part != NC_PART_BUTTON) return;
    // The parent's answer may change the current port, and native tracking goes on after this
    // returns, so the port is put back.
    hg_port* saved = hg_current_port_get();
    wt_wait_off();
    // The reference is the view that control_init_e stored in the control; without one nothing is
    // sent.
    if (auto* view = static_cast<ve_view_class*>(nc_control_reference_get_f(control)))
        view->parent_message_send_f(0, 0);
    hg_current_port_set(saved);
}

} // namespace

// ---- push buttons ----

btn_button_class* btn_button_class::button_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                    int16_t bottom, int16_t right, const char* title, uint8_t kind,
                                                    bool window_font) {
    // The init answers true for an error, so its result is passed on unchanged for ctv_create_f to
    // act on.
    return ctv_create_f<btn_button_class>([&](btn_button_class* b) {
        return b->button_init_e(parent, id, top, left, bottom, right, title, kind, window_font);
    });
}

btn_button_class* btn_button_class::button_create_with_indexed_str_title_f(ve_view_class* parent, int16_t id,
                                                                           int16_t top, int16_t left, int16_t bottom,
                                                                           int16_t right, int16_t list, int16_t index,
                                                                           uint8_t kind, bool window_font) {
    char title[256];
    st_indexed_str_get_f(list, index, title);
    return button_create_f(parent, id, top, left, bottom, right, title, kind, window_font);
}

btn_button_class* btn_button_class::button_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item,
                                                                  uint8_t kind, bool window_font) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    // The item number doubles as the view's id, so the parent can tell its children apart by
    // template number.
    return button_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, title, kind, window_font);
}

bool btn_button_class::button_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                     int16_t right, const char* title, uint8_t kind, bool window_font) {
    const ve_view_class* root = parent ? parent->root_get_f() : nullptr;
    // A button without a parent or a root counts as being in a document window and so becomes a
    // push button.
    const int16_t layer = root ? vw_view_window_layer_get_f(root->id_get_f()) : kDocumentLayer;
    const int16_t plain =
        layer == kDocumentLayer || layer == kFrontLayer ? NC_DEF_PUSH_BUTTON : NC_DEF_BEVEL_BUTTON_SMALL;
    // A bevel's last value names its icon: a plain bevel button has none.
    const int16_t last = plain == NC_DEF_PUSH_BUTTON ? 1 : 0;
    // On failure the kind is not stored yet, so the button stays plain.
    if (control_init_e(parent, id, top, left, bottom, right, title, buttons_definition_f(plain, window_font), 0, 0,
                       last, nullptr))
        return true;
    kind_ = kind;
    // With Appearance the native control shows the default look itself; without it draw() paints
    // the ring.
    if (en_appearance_version > 0 && kind_ == BTN_KIND_DEFAULT) nc_push_button_default_set(control_get_f(), true);
    // The ring widens the bounds now that the kind is known.
    if (kind_ == BTN_KIND_DEFAULT) bounds_calc();
    return em_error_occurred_f();
}

void btn_button_class::draw() {
    // The ring is painted first and the base class then draws the button inside it.
    if (en_appearance_version <= 0 && kind_ == BTN_KIND_DEFAULT && visable_f()) {
        in_view_port([&] {
            gm_2d_rect_type r{};
            // The ring goes around the native control's rectangle, because the view's bounds
            // already include the ring.
            nc_control_rect_get(control_get_f(), &r);
            hg_look_default_ring(hg_current_port_get(), gm_rect_to_hg(r));
        });
    }
    ctl_control_class::draw();
}

bool btn_button_class::key(int32_t character, int32_t, int32_t modifiers, int32_t) {
    // A period counts only with Command held; a plain button takes no key at all.
    const bool taken = (kind_ == BTN_KIND_DEFAULT && (character == kReturn || character == kEnter)) ||
                       (kind_ == BTN_KIND_CANCEL &&
                        (character == kEscape || (character == kPeriod && ut_command_key_down_check_f(modifiers))));
    if (!taken) return false;
    current_view_push_set();
    // No mouse tracking happens for a key, so the pressed look is set by hand before the parent
    // hears.
    nc_control_hilite(control_get_f(), NC_PART_BUTTON);
    current_view_pop();
    // Both are read before the message, as the button may no longer exist after it.
    const int32_t window = window_id_find_f();
    const int32_t item = id_get_f();
    parent_message_send_f(0, 0);
    // A dialog that stays open (its OK refused) shows the button up again. The message may have
    // closed the window and disposed the button, so the button is found again before use.
    vwc_view_window_class* still = vw_view_window_obj_get_f(window);
    // The result is compared with this pointer before a member is used, so another view found
    // under the same id is left alone. A closed or hidden window ends the matter here.
    if (still && still->visable_f() && still->child_find_f(item) == this) {
        current_view_push_set();
        nc_control_hilite(control_get_f(), NC_PART_NONE);
        current_view_pop();
    }
    return true;
}

void btn_button_class::bounds_calc() {
    // Starts from freshly computed plain bounds, so calling this repeatedly does not add the ring
    // twice.
    ve_view_class::bounds_calc();
    if (kind_ != BTN_KIND_DEFAULT) return;
    gm_2d_rect_type r{};
    bounds_get(&r);
    // Bounds of top 100, left 50, bottom 120, right 110 become 96, 46, 124, 114, and the next line
    // brings the top to 97.
    gm_2d_rect_inset(&r, -kRingOutset, -kRingOutset);
    r.top = int16_t(r.top + 1);
    bounds_set(&r);
}

// Runs after the base class has set the clip and lowers its bottom by 4 for each kind of button,
// not just the default one: 120 becomes 124.
void btn_button_class::clip_calc() {
    ctl_control_class::clip_calc();
    gm_2d_rect_type clip{};
    clip_rect_get(&clip);
    clip.bottom = int16_t(clip.bottom + kRingOutset);
    clip_rect_set(&clip);
}

void btn_button_class::activate() {
    ctl_control_class::activate();
    // A disabled button keeps its inactive look when the view becomes active.
    if (enable_get_f()) nc_control_hilite(control_get_f(), NC_PART_NONE);
}

void btn_button_class::deactivate() {
    ctl_control_class::deactivate();
    // Done for a hidden button too, where the base class leaves the native control as it is.
    nc_control_hilite(control_get_f(), NC_HILITE_INACTIVE);
}

bool btn_button_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t) {
    if (!enable_get_f()) return false;
    bool sent = false;
    current_view_push_set();
    // The native control first says whether the press is on the button; only then is the mouse
    // tracked.
    if (nc_control_handle_click_f(control_get_f(), *point, modifiers, nullptr) == NC_PART_BUTTON) {
        wt_wait_off();
        // Tracking answers no part when the mouse is released elsewhere, so nothing is sent then.
        // With the repeat flag the parent hears during the hold and once more for a release on the
        // button.
        if (nc_control_track_f(control_get_f(), *point, repeat_get_f() ? buttons_repeat_action : nullptr) !=
            NC_PART_NONE)
            sent = true;
    }
    current_view_pop();
    // Only the local flag is used from here on, because the parent may dispose the button while
    // answering.
    if (sent) parent_message_send_f(0, 0);
    return sent;
}

void btn_button_class::resize() {
    // Without a native control this does nothing, where the base class would still resize the
    // view.
    if (control_get_f()) ctl_control_class::resize();
}

// ---- check boxes ----

cbc_check_box_class* cbc_check_box_class::check_box_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right,
                                                             const char* title, bool window_font) {
    return ctv_create_f<cbc_check_box_class>([&](cbc_check_box_class* c) {
        return c->check_box_init_e(parent, id, top, left, bottom, right, title, window_font);
    });
}

cbc_check_box_class* cbc_check_box_class::check_box_create_with_indexed_str_title_f(ve_view_class* parent, int16_t id,
                                                                                    const gm_2d_rect_type* rect,
                                                                                    int16_t list, int16_t index,
                                                                                    bool window_font) {
    char title[256];
    st_indexed_str_get_f(list, index, title);
    return check_box_create_f(parent, id, rect->top, rect->left, rect->bottom, rect->right, title, window_font);
}

cbc_check_box_class* cbc_check_box_class::check_box_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                           int16_t item, bool window_font) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    // As with push buttons, the template item number becomes the id.
    return check_box_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, title, window_font);
}

bool cbc_check_box_class::check_box_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                           int16_t right, const char* title, bool window_font) {
    // Starts at 0 in a range of 0 to 1, so a new box is off.
    return control_init_e(parent, id, top, left, bottom, right, title,
                          buttons_definition_f(NC_DEF_CHECK_BOX, window_font), 0, 0, 1, nullptr);
}

bool cbc_check_box_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t) {
    // -1 stands for a click that did not end on the box, since 0 is a real state to report.
    int16_t value = -1;
    current_view_push_set();
    if (nc_control_handle_click_f(control_get_f(), *point, modifiers, nullptr) != NC_PART_NONE) {
        // Any value other than 0 turns to 0, so the result is 0 or 1 whatever was there before.
        value = nc_control_value_get_f(control_get_f()) == 0 ? 1 : 0;
        nc_control_value_set(control_get_f(), value);
        // Drawn before the parent hears, so the new state is on screen however long the answer
        // takes.
        nc_control_draw(control_get_f());
    }
    current_view_pop();
    if (value < 0) return false;
    parent_message_send_f(value, 0);
    return true;
}

// ---- radio buttons ----

rdb_radio_button_class* rdb_radio_button_class::radio_button_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                      int16_t left, int16_t bottom, int16_t right,
                                                                      const char* title, bool window_font) {
    return ctv_create_f<rdb_radio_button_class>([&](rdb_radio_button_class* r) {
        return r->radio_button_init_e(parent, id, top, left, bottom, right, title, window_font);
    });
}

rdb_radio_button_class* rdb_radio_button_class::radio_button_create_with_indexed_str_title_f(
    ve_view_class* parent, int16_t id, const gm_2d_rect_type* rect, int16_t list, int16_t index, bool window_font) {
    char title[256];
    st_indexed_str_get_f(list, index, title);
    return radio_button_create_f(parent, id, rect->top, rect->left, rect->bottom, rect->right, title, window_font);
}

rdb_radio_button_class* rdb_radio_button_class::radio_button_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                                    int16_t item, bool window_font) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return radio_button_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, title, window_font);
}

bool rdb_radio_button_class::radio_button_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                 int16_t bottom, int16_t right, const char* title, bool window_font) {
    // Starts off, like a check box; whoever builds the group turns the first one on.
    return control_init_e(parent, id, top, left, bottom, right, title,
                          buttons_definition_f(NC_DEF_RADIO_BUTTON, window_font), 0, 0, 1, nullptr);
}

bool rdb_radio_button_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t) {
    bool newly_on = false;
    current_view_push_set();
    const int16_t part = nc_control_handle_click_f(control_get_f(), *point, modifiers, nullptr);
    // A hit on a radio button is reported with the check box part code. One that is already on is
    // neither set nor redrawn.
    if (part == NC_PART_CHECK_BOX && nc_control_value_get_f(control_get_f()) != 1) {
        nc_control_value_set(control_get_f(), 1);
        nc_control_draw(control_get_f());
        newly_on = true;
    }
    current_view_pop();
    // The answer depends on the hit and not on a change: clicking a button that is already on
    // returns true but sends nothing.
    if (part != NC_PART_CHECK_BOX) return false;
    if (newly_on) parent_message_send_f(1, 0);
    return true;
}
