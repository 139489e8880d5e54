/*
 * Shows a dance inside a dialog, with play and stop buttons, through a rendered animation view or,
 * when that is not wanted or cannot be made, a stage view. At most one of the two view pointers is
 * set, and most methods branch on animation_view_ first. The dialog code drives the panel through
 * the hooks at the end: it creates the panel, gives it a document and a selection, and stops it. A
 * click on play asks the parent first and then runs the selection's dancers and frames, or the
 * whole dance when the selection is empty. View and buttons stay hidden until there is a document.
 */
#include "dance_commands/animation_preview_panel.h"

#include <algorithm>

#include "camera/animation_view.h"
#include "core/error_manager.h"
#include "dance/dance_selection.h"
#include "platform/graphics_manager.h"
#include "stage/stage_view.h"
#include "view_framework/dialog_preview.h"
#include "view_framework/simple_controls.h"
#include "widgets/view_controls.h"

namespace {

// Thickness of the strip kept free along the bottom for the buttons and, with viewing controls,
// along the right side too.
constexpr int16_t kPreviewBar = SKV_CONTROL_THICKNESS;
constexpr int16_t kPreviewGrowMargin = 40;
constexpr int16_t kPreviewGrowMaxHeight = 400;
constexpr int16_t kPreviewMinHeight = 100;

// The hooks receive the base class; a panel of another class becomes null here, and the hook then
// does nothing.
app_animation_preview_panel_class* preview_panel_of(pnl_panel_class* panel) {
    return dynamic_cast<app_animation_preview_panel_class*>(panel);
}

pnl_panel_class* preview_hook_panel_create(ven_view_enclosure_class* enclosure, int16_t item) {
    return app_animation_preview_panel_class::animation_preview_panel_create_with_viewing_controls_from_template_f(
        enclosure, item, PVD_PANEL_KIND, true, true, true);
}
void preview_hook_document_change(pnl_panel_class* panel, int32_t document) {
    if (auto* p = preview_panel_of(panel)) p->document_change_f(document);
}
void preview_hook_selection_set(pnl_panel_class* panel, DT_DATA_HNDL selection) {
    if (auto* p = preview_panel_of(panel)) p->animation_selection_set(selection);
}
void preview_hook_show_paths_set(pnl_panel_class* panel, int16_t mode) {
    if (auto* p = preview_panel_of(panel)) p->show_paths_flag_set(mode);
}
void preview_hook_animate_stop(pnl_panel_class* panel) {
    if (auto* p = preview_panel_of(panel)) p->animate_stop();
}

} // namespace

app_animation_preview_panel_class* app_animation_preview_panel_class::animation_preview_panel_create_with_viewing_controls_f(
    ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right,
    bool viewing_controls, bool rendered) {
    auto* panel = new app_animation_preview_panel_class;
    // Both flags are set before init_panel_e because create_e reads them to choose the view and
    // lay out the items.
    panel->viewing_controls_ = viewing_controls;
    panel->rendered_ = rendered;
    // A true result means failure. The error state is tested as well, so a panel that was made but
    // left an error behind is also given up.
    if (panel->init_panel_e(parent, id, kind, top, left, bottom, right, "") || em_error_occurred_f()) {
        panel->dispose();
        return nullptr;
    }
    return panel;
}

app_animation_preview_panel_class*
app_animation_preview_panel_class::animation_preview_panel_create_with_viewing_controls_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item, int16_t kind, bool viewing_controls, bool rendered, bool grow) {
    gm_2d_rect_type r{};
    char title[256] = "";
    if (!enclosure || !enclosure->template_item_bounds_get_f(item, &r) || !enclosure->template_item_title_get_f(item, title))
        return nullptr;
    if (grow) {
        int16_t width = 0, height = 0;
        gm_screen_size_get(&width, &height);
        // The template's own bottom is replaced. With top 100 on a screen 480 high, the bottom is
        // min(440, 500) = 440; on a screen 768 high it is 500, the full 400 pixels of height.
        r.bottom = int16_t(std::min<int32_t>(height - kPreviewGrowMargin, r.top + kPreviewGrowMaxHeight));
    }
    // Tested after growing: with top 350 on a screen 480 high only 90 pixels remain, so no panel
    // is made.
    if (r.bottom - r.top < kPreviewMinHeight) return nullptr;
    return animation_preview_panel_create_with_viewing_controls_f(enclosure, item, kind, r.top, r.left, r.bottom,
                                                                  r.right, viewing_controls, rendered);
}

bool app_animation_preview_panel_class::create_e() {
    // Without viewing controls the view takes the full width, but the bottom strip is still left
    // out for the buttons.
    const int16_t right = viewing_controls_ ? int16_t(-kPreviewBar) : 0;
    if (rendered_) {
        // Made without a document, hence the -1. A failure here is not final: the error state is
        // cleared, or the test at the end of create_e would reject a panel whose stage view works.
        animation_view_ = amv_animation_view_class::create_animation_view_f(this, APP_ITEM_VIEW, 0, 0, int16_t(-kPreviewBar),
                                                                            right, -1);
        // Without a renderer the stage view stands in.
        em_error_reset();
        if (animation_view_) {
            animation_view_->update_control_panel_set(0);
            animation_view_->disable_editing_set(1);
        }
    }
    if (!animation_view_) {
        stage_view_ = svc_stage_view_class::stage_view_create_f(this, APP_ITEM_VIEW, 0, 0, int16_t(-kPreviewBar), right);
        if (!stage_view_) return true;
        svc_stage_view_paths_flag_set(stage_view_, SVC_PATHS_ALL);
    }
    vic_view_item_class* view = main_view_get_f();
    // Stays hidden until document_change_f brings a document; the two buttons below are hidden for
    // the same reason.
    view->hide();
    if (viewing_controls_ &&
        !skv_joint_select_view_controls_add_f(view, APP_ITEM_SCROLL_VERTICAL, APP_ITEM_SCROLL_HORIZONTAL,
                                              APP_ITEM_ROTATE_VERTICAL, APP_ITEM_ROTATE_HORIZONTAL, APP_ITEM_ZOOM, -1))
        return true;
    // The buttons take the corner the controls leave free.
    const int16_t left = viewing_controls_ ? int16_t(-kPreviewBar) : 0;
    // With viewing controls the button spans -kPreviewBar to 0, the bottom-right corner; without
    // them it spans 0 to kPreviewBar at the bottom left.
    const int16_t button_right = viewing_controls_ ? 0 : kPreviewBar;
    play_ = icb_icon_button_class::icon_button_create_f(this, APP_ITEM_PLAY, int16_t(-kPreviewBar), left, 0, button_right,
                                                        APP_ICON_PLAY, false, false, "", ICB_TITLE_NONE, false);
    if (!play_) return true;
    // Takes the same rectangle as the play button, so no more than one of the two may be visible;
    // buttons_show sees to that.
    stop_ = icb_icon_button_class::icon_button_create_f(this, APP_ITEM_STOP, int16_t(-kPreviewBar), left, 0, button_right,
                                                        APP_ICON_STOP, false, false, "", ICB_TITLE_NONE, false);
    if (!stop_) return true;
    play_->hide();
    stop_->hide();
    return em_error_occurred_f();
}

vic_view_item_class* app_animation_preview_panel_class::main_view_get_f() const {
    if (animation_view_) return animation_view_;
    return stage_view_;
}

int32_t app_animation_preview_panel_class::document_id_get_f() {
    if (animation_view_) return animation_view_->animation_get_f();
    return stage_view_ ? stage_view_->document_id_get_f() : -1;
}

int32_t app_animation_preview_panel_class::document_change_f(int32_t document) {
    vic_view_item_class* view = main_view_get_f();
    // Setting the same document again changes nothing: playback goes on and the zoom is not fitted
    // anew.
    if (!view || document == document_id_get_f()) return 1;
    // Playback is stopped while the view still holds the old document, before the new one replaces
    // it.
    animate_stop();
    if (animation_view_)
        animation_view_->animation_set(document);
    else
        stage_view_->document_id_set(document);
    // animate_stop may just have shown the play button for the old document, so both buttons are
    // hidden here.
    if (document == -1) {
        view->hide();
        if (play_) play_->hide();
        if (stop_) stop_->hide();
        return 1;
    }
    view->show();
    // Only has an effect once the document is set, because it returns early for -1.
    view_fit();
    buttons_show(false);
    return 1;
}

void app_animation_preview_panel_class::view_fit() {
    if (!animation_view_ || document_id_get_f() == -1) return;
    // The dancers the panel plays, or the whole stage when it plays the whole dance.
    if (dn_dance_selection_count_get_f(selection_) > 0) {
        // The view needs the selection before it is asked to fit AMV_CONTENTS_SELECTED.
        animation_view_->dance_selection_set(selection_);
        animation_view_->zoom_to_fit_f(AMV_CONTENTS_SELECTED);
    } else {
        animation_view_->zoom_to_fit_f(AMV_CONTENTS_STAGE);
    }
}

void app_animation_preview_panel_class::dispose() {
    // Cleared first, so that the buttons_show call inside animate_stop returns without touching
    // the buttons. Playback has to stop before the base class disposes the panel, while the views
    // can still be called.
    play_ = nullptr;
    stop_ = nullptr;
    animate_stop();
    pnl_panel_class::dispose();
}

void app_animation_preview_panel_class::show() {
    pnl_panel_class::show();
    view_fit();
}

void app_animation_preview_panel_class::buttons_show(bool playing) {
    if (!play_ || !stop_) return;
    if (playing) {
        play_->hide();
        stop_->show();
    } else {
        stop_->hide();
        play_->show();
    }
}

bool app_animation_preview_panel_class::playing_f() {
    if (animation_view_) return animation_view_->animating_f();
    return stage_view_ && stage_view_->playing_f();
}

void app_animation_preview_panel_class::animate_start() {
    if (document_id_get_f() == -1) return;
    // A second start while playing begins again from the first frame. It also puts the play button
    // back, which is what remains visible if the view refuses to start.
    animate_stop();
    // The same test as in view_fit, so what plays is what was zoomed to. A selection without
    // dancers plays from frame 0 to APP_PLAY_ALL_END with an empty handle, meaning no limit to
    // certain dancers.
    const bool ranged = dn_dance_selection_count_get_f(selection_) > 0;
    const int32_t start = ranged ? dn_dance_selection_start_get_f(selection_) : 0;
    const int32_t end = ranged ? dn_dance_selection_end_get_f(selection_) : APP_PLAY_ALL_END;
    DT_DATA_HNDL limited = ranged ? selection_ : DT_DATA_HNDL();
    if (animation_view_) {
        animation_view_->frame_set(start);
        if (!animation_view_->animate_start_f(start, end, limited, false)) return;
    } else {
        stage_view_->current_frame_set(start);
        stage_view_->animate_start(start, end, limited, false);
    }
    // Asks the view instead of assuming success, because the stage view's start is called without
    // a result to test.
    buttons_show(playing_f());
}

void app_animation_preview_panel_class::animate_stop() {
    if (animation_view_ && animation_view_->animating_f()) animation_view_->animate_stop();
    if (stage_view_ && stage_view_->playing_f()) stage_view_->animation_stop();
    // Without a document both buttons must stay hidden, so the play button is not brought back.
    if (document_id_get_f() != -1) buttons_show(false);
}

void app_animation_preview_panel_class::show_paths_flag_set(int16_t mode) {
    show_paths_ = mode;
    // Only the animation view follows the mode; a stage view keeps the SVC_PATHS_ALL it was given
    // in create_e.
    if (animation_view_) animation_view_->show_paths_flag_set(fsb_show_paths_type(mode));
}

void app_animation_preview_panel_class::play_request() {
    ve_view_class* parent = parent_get_f();
    // The parent is asked before anything starts. Only an explicit refusal stops the request;
    // without a parent, or with any other answer, the dance plays.
    if (parent && parent->childs_message_f(this, APP_MESSAGE_PLAY_REQUEST, 0) == APP_ANSWER_REFUSED) return;
    animate_start();
}

int32_t app_animation_preview_panel_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t) {
    if (sender == play_) {
        play_request();
    } else if (sender == stop_) {
        animate_stop();
    } else if (sender && sender == main_view_get_f() &&
               (message == AMV_MESSAGE_PLAYBACK_ENDED || message == SVC_MESSAGE_PLAY_ENDED)) {
        buttons_show(false);
    }
    return 0;
}

void app_animation_preview_panel_install() {
    // The hooks are matched by position, so their order here must follow the members of the hook
    // structure.
    pvd_preview_panel_hooks.install(
        {preview_hook_panel_create, preview_hook_document_change, preview_hook_selection_set, preview_hook_show_paths_set, preview_hook_animate_stop});
}
