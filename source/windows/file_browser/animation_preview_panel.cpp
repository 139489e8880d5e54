/*
 * Plays a dance in a small panel: one that a host hands in through the hooks, or one that the
 * panel opens from a file. Both ways lead to document_change_f, which lets go of the old document,
 * gives the new one to the main view and fits the view to the dancers; animate_start and
 * animate_stop then drive that view and keep the buttons in step. document_held_ tells whether the
 * shown document is the panel's to release. Changing the document clears it through close, so code
 * that owns the new document must set it afterwards.
 */
#include "file_browser/animation_preview_panel.h"

#include <algorithm>

#include "camera/animation_view.h"
#include "core/error_manager.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "platform/graphics_manager.h"
#include "skeleton/skeleton_info_file.h"
#include "stage/stage_view.h"
#include "view_framework/dialog_preview.h"
#include "view_framework/simple_controls.h"
#include "view_framework/text_view.h"
#include "widgets/rotate_bar.h"
#include "widgets/view_controls.h"
#include "view_framework/control_view.h"

namespace {

constexpr int16_t kPreviewBar = SKV_CONTROL_THICKNESS;
constexpr int16_t kPreviewGrowMargin = 40;
constexpr int16_t kPreviewGrowMaxHeight = 400;
constexpr int16_t kPreviewMinHeight = 100;
constexpr int16_t kPreviewRotateAxisY = 1;
// Frames of the played range whose dancers the view is fitted to.
constexpr int32_t kPreviewFitSamples = 8;
constexpr float kPreviewFitMargin = 1.6f;

// Gives null for a null panel or one of another class, so each hook below does nothing in those
// cases.
app_animation_preview_panel_class* preview_panel_of(pnl_panel_class* panel) {
    return dynamic_cast<app_animation_preview_panel_class*>(panel);
}

// A dialog's panel is made with the viewing controls and tries for a rendered view; only the
// growth is the caller's choice.
pnl_panel_class* preview_hook_panel_create(ven_view_enclosure_class* enclosure, int16_t item, bool grow) {
    return app_animation_preview_panel_class::animation_preview_panel_create_with_viewing_controls_from_template_f(
        enclosure, item, PVD_PANEL_KIND, true, true, grow);
}
void preview_hook_document_change(pnl_panel_class* panel, int32_t document) {
    if (auto* p = preview_panel_of(panel)) p->document_change_f(document);
}
// This only stores the selection. The view is not fitted again and a running playback keeps its
// range until the next view_fit or animate_start reads it.
void preview_hook_selection_set(pnl_panel_class* panel, DT_DATA_HNDL selection) {
    if (auto* p = preview_panel_of(panel)) p->animation_selection_set(selection);
}
void preview_hook_show_paths_set(pnl_panel_class* panel, int16_t mode) {
    if (auto* p = preview_panel_of(panel)) p->show_paths_flag_set(mode);
}
void preview_hook_animate_stop(pnl_panel_class* panel) {
    if (auto* p = preview_panel_of(panel)) p->animate_stop();
}
void preview_hook_seen_from_set(pnl_panel_class* panel, float turn, float tilt) {
    if (auto* p = preview_panel_of(panel)) p->view_seen_from_set(turn, tilt);
}

} // namespace

// With both flags false, rendered_view_create returns at once, so create_e makes the stage view
// and a single rotate bar.
app_animation_preview_panel_class* app_animation_preview_panel_class::animation_preview_panel_create_f(
    ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    return animation_preview_panel_create_with_viewing_controls_f(parent, id, kind, top, left, bottom, right, false,
                                                                  false);
}

app_animation_preview_panel_class*
app_animation_preview_panel_class::animation_preview_panel_create_with_viewing_controls_f(
    ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right,
    bool viewing_controls, bool rendered) {
    // The callback answers true for failure. The error stack is asked as well, so an
    // initialisation that returns false but leaves an error behind still counts as failed.
    return ctv_create_f<app_animation_preview_panel_class>([&](app_animation_preview_panel_class* panel) {
        return panel->animation_preview_panel_init_e(parent, id, kind, top, left, bottom, right, viewing_controls,
                                                     rendered) ||
               em_error_occurred_f();
    });
}

bool app_animation_preview_panel_class::animation_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind,
                                                                       int16_t top, int16_t left, int16_t bottom,
                                                                       int16_t right, bool viewing_controls,
                                                                       bool rendered) {
    selection_ = {};
    document_held_ = opened_from_file_ = reopen_ = false;
    // create_e lays out the view and the controls by these two flags, so they are stored before
    // the base class is initialised.
    viewing_controls_ = viewing_controls;
    rendered_ = rendered;
    return file_panel_init_e(parent, id, kind, top, left, bottom, right);
}

app_animation_preview_panel_class*
app_animation_preview_panel_class::animation_preview_panel_create_with_viewing_controls_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item, int16_t kind, bool viewing_controls, bool rendered, bool grow) {
    gm_2d_rect_type r{};
    char title[256] = "";
    // The title's text is not used further; an item whose title or bounds cannot be read gives no
    // panel.
    if (!enclosure || !enclosure->template_item_bounds_get_f(item, &r) ||
        !enclosure->template_item_title_get_f(item, title))
        return nullptr;
    if (grow) {
        int16_t width = 0, height = 0;
        gm_screen_size_get(&width, &height);
        // The template's own bottom is replaced, not just extended. With the top at 100, a screen
        // 1080 high gives min(1040, 500) = 500, and one 480 high gives min(440, 500) = 440.
        r.bottom = int16_t(std::min<int32_t>(height - kPreviewGrowMargin, r.top + kPreviewGrowMaxHeight));
    }
    // Tested after the growth, which can also leave too little: a top at 380 on a screen 480 high
    // gives a bottom of 440, so 60 pixels, and no panel is made.
    if (r.bottom - r.top < kPreviewMinHeight) return nullptr;
    return animation_preview_panel_create_with_viewing_controls_f(enclosure, item, kind, r.top, r.left, r.bottom,
                                                                  r.right, viewing_controls, rendered);
}

// Does nothing once the animation view exists, so it can be called again freely. create_e tries
// first, and document_change_f tries again with each new document until a view could be made.
void app_animation_preview_panel_class::rendered_view_create() {
    if (!rendered_ || animation_view_) return;
    const int16_t right = viewing_controls_ ? int16_t(-kPreviewBar) : 0;
    animation_view_ =
        amv_animation_view_class::create_animation_view_f(this, APP_ITEM_VIEW, 0, 0, int16_t(-kPreviewBar), right, -1);
    // Without a renderer the stage view stands in.
    em_error_reset();
    if (!animation_view_) return;
    animation_view_->update_control_panel_set(0);
    animation_view_->disable_editing_set(1);
}

bool app_animation_preview_panel_class::create_e() {
    const int16_t right = viewing_controls_ ? int16_t(-kPreviewBar) : 0;
    // This has to come before the test below, which makes the stage view only when no animation
    // view resulted.
    rendered_view_create();
    if (!animation_view_) {
        stage_view_ =
            svc_stage_view_class::stage_view_create_f(this, APP_ITEM_VIEW, 0, 0, int16_t(-kPreviewBar), right);
        if (!stage_view_) return true;
        svc_stage_view_paths_flag_set(stage_view_, SVC_PATHS_ALL);
    }
    message_ = txv_text_view::text_view_create_non_control_f(this, APP_ITEM_MESSAGE, 0, 0, 0, 0, "");
    if (!message_) return true;
    message_->hide();
    message_->justification_set(1);
    vic_view_item_class* view = main_view_get_f();
    // Nothing is shown before there is a document; document_change_f shows the view again.
    view->hide();
    if (viewing_controls_) {
        if (!skv_joint_select_view_controls_add_f(view, APP_ITEM_SCROLL_VERTICAL, APP_ITEM_SCROLL_HORIZONTAL,
                                                  APP_ITEM_ROTATE_VERTICAL, APP_ITEM_ROTATE_HORIZONTAL, APP_ITEM_ZOOM,
                                                  -1))
            return true;
        // Only this control is remembered for showing and hiding with the document. The cast may
        // give null, so each use of navigation_ tests it.
        navigation_ = dynamic_cast<vic_view_item_class*>(child_find_f(APP_ITEM_ROTATE_HORIZONTAL));
    } else {
        // The bar starts kPreviewBar from the left, which leaves that corner of the strip for the
        // buttons.
        auto* bar = rb_rotate_bar_class::rotate_bar_create_f(this, APP_ITEM_ROTATE, int16_t(-kPreviewBar), kPreviewBar,
                                                             0, 0, kPreviewRotateAxisY, 0.0f);
        if (!bar || view->control_add_e(bar)) return true;
        navigation_ = bar;
        navigation_->hide();
    }
    // The buttons take the corner the controls leave free.
    const int16_t left = viewing_controls_ ? int16_t(-kPreviewBar) : 0;
    // Both buttons get the same square: the bottom right corner beside the viewing controls, else
    // the bottom left one before the rotate bar. They would cover each other, so buttons_show
    // keeps just one of them visible.
    const int16_t button_right = viewing_controls_ ? 0 : kPreviewBar;
    play_ =
        icb_icon_button_class::icon_button_create_f(this, APP_ITEM_PLAY, int16_t(-kPreviewBar), left, 0, button_right,
                                                    APP_ICON_PLAY, false, false, "", ICB_TITLE_NONE, false);
    if (!play_) return true;
    stop_ =
        icb_icon_button_class::icon_button_create_f(this, APP_ITEM_STOP, int16_t(-kPreviewBar), left, 0, button_right,
                                                    APP_ICON_STOP, false, false, "", ICB_TITLE_NONE, false);
    if (!stop_) return true;
    play_->hide();
    stop_->hide();
    return em_error_occurred_f();
}

// Null until create_e has made one of the two views. The answer can change from the stage view to
// the animation view when rendered_view_create succeeds later, so it is asked for anew rather than
// kept.
vic_view_item_class* app_animation_preview_panel_class::main_view_get_f() const {
    if (animation_view_) return animation_view_;
    return stage_view_;
}

// The view itself is the only record of the shown document; the panel keeps no id of its own.
int32_t app_animation_preview_panel_class::document_id_get_f() {
    if (animation_view_) return animation_view_->animation_get_f();
    return stage_view_ ? stage_view_->document_id_get_f() : -1;
}

int32_t app_animation_preview_panel_class::document_change_f(int32_t document) {
    // Setting the shown document again neither restarts it nor fits the view anew. It also keeps
    // close from releasing a held document that is about to be shown again.
    if (document == document_id_get_f()) return 1;
    if (document != -1) rendered_view_create();
    vic_view_item_class* view = main_view_get_f();
    if (!view) return 1;
    // Releases the old document only if the panel holds it, and clears document_held_. A caller
    // that hands over ownership of the new document therefore sets the flag after this method
    // returns, as open_f does.
    close();
    animate_stop();
    if (document == -1) {
        view->hide();
        if (play_) play_->hide();
        if (stop_) stop_->hide();
        if (navigation_) navigation_->hide();
        return 1;
    }
    // A stage view made before the animation view could be stays behind it, empty.
    if (stage_view_ && animation_view_) stage_view_->hide();
    // The document must be in the view before view_fit below, which asks the view for it.
    if (animation_view_)
        animation_view_->animation_set(document);
    else
        stage_view_->document_id_set(document);
    view->show();
    if (navigation_) navigation_->show();
    view_fit();
    // The new document stands still at first; open_f and show start the ones the panel holds.
    buttons_show(false);
    return 1;
}

// Unites the dancers' boxes at sampled frames and zooms the animation view to the result. The
// stage view is never fitted, and without a single box the zoom stays as it was.
void app_animation_preview_panel_class::view_fit() {
    const int32_t document = document_id_get_f();
    if (!animation_view_ || document == -1) return;
    // Every dancer the panel plays, wherever the range takes it: the stage's own box holds its
    // backdrop as well, far above and around the dancers, which it would leave out of sight.
    const bool ranged = dn_dance_selection_count_get_f(selection_) > 0;
    if (ranged) animation_view_->dance_selection_set(selection_);
    const int32_t start = ranged ? dn_dance_selection_start_get_f(selection_) : 0;
    // The dance's real last frame is needed here. With APP_PLAY_ALL_END, which animate_start
    // passes, the samples would lie 12500 frames apart and mostly past the end of a shorter dance.
    const int32_t end = ranged ? dn_dance_selection_end_get_f(selection_) : dn_dance_last_frame_get_f(document);
    coord3 min{}, max{};
    bool found = false;
    // Both ends are included, so eight steps give nine frames: for 0 to 80 they are 0, 10, 20 and
    // so on up to 80.
    for (int32_t i = 0; i <= kPreviewFitSamples; ++i) {
        // The product is taken in 64 bits because the range times i could overflow 32. An end
        // before the start counts as a length of zero, so the start frame is sampled each time.
        const int32_t frame = start + int32_t(int64_t(std::max(end - start, 0)) * i / kPreviewFitSamples);
        coord3 box[2];
        if (!dn_dance_frame_bounding_box_get_f(document, frame, ranged ? selection_ : DT_DATA_HNDL(), box)) continue;
        // The first box found is taken as it is. Merging it with the zeroed start values would
        // stretch the result to the origin even when no dancer stands there.
        min = found ? coord3{std::min(min.x, box[0].x), std::min(min.y, box[0].y), std::min(min.z, box[0].z)} : box[0];
        max = found ? coord3{std::max(max.x, box[1].x), std::max(max.y, box[1].y), std::max(max.z, box[1].z)} : box[1];
        found = true;
    }
    if (!found) return;
    // A fitted box's front fills a little more than the view's height: widened, the dancers
    // stand whole in it.
    animation_view_->zoom_to_box_seen_from(min, max, view_turn_, view_tilt_, kPreviewFitMargin);
}

// The angles are stored even when there is nothing to fit yet, and later fits use them.
void app_animation_preview_panel_class::view_seen_from_set(float turn, float tilt) {
    view_turn_ = turn;
    view_tilt_ = tilt;
    view_fit();
}

void app_animation_preview_panel_class::dispose() {
    // With the buttons forgotten, buttons_show returns at once, so the stops below and any message
    // a stopping view sends cannot touch them any more.
    play_ = nullptr;
    stop_ = nullptr;
    animate_stop();
    close();
    fpn_file_panel_class::dispose();
}

void app_animation_preview_panel_class::show() {
    fpn_file_panel_class::show();
    // A message covers the view.
    if (message_ && message_->visable_get_f()) {
        if (vic_view_item_class* view = main_view_get_f()) view->hide();
        message_->draw_flag_set_f(true);
    }
    // open_f may have fitted the view before the panel was up, so the fit is made again here.
    view_fit();
    // A file's dance plays once the panel is up: a hidden view cannot start.
    if (document_held_ && !playing_f()) animate_start();
}

void app_animation_preview_panel_class::hide() {
    // The animation view is hidden explicitly before the panel itself.
    if (animation_view_) animation_view_->hide();
    fpn_file_panel_class::hide();
}

// Returns the document's id, -1 when reading failed, or -2 when the file is not one this panel
// plays. open_f relies on the difference: -2 always means the file is not taken, while -1 for a
// dance document is taken so that its message can show.
int32_t app_animation_preview_panel_class::file_document_open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    if (dc_file_document_kind_get_f(file) == DC_KIND_DANCE) {
        // A skeleton-info file is a dance document by its header but never a dance to play.
        if (ffr_file_format_get_f(file) == SKI_FILE_TYPE) return -2;
        return document_open_f(file);
    }
    if (!amf_animation_file_check_f(file, 0)) return -2;
    const int32_t document = amf_animation_file_read_using_filter_f(file, 0, 0);
    // The filter can hand back a document and still leave an error. That document is disposed of
    // here because the caller gets only -1 and could not release it.
    if (em_error_occurred_f() && document != -1) {
        dc_document_dispose_f(document, false);
        return -1;
    }
    return document;
}

// Returns whether the panel takes the file. When it does, message_show empties the error stack at
// the end; when it does not, the panel hides and an import filter's error stays on the stack.
bool app_animation_preview_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    fpn_file_panel_class::open_f(file);
    if (message_) message_->hide();
    opened_from_file_ = false;
    bool taken = false;
    // An identifier without a real file behind it can only mean a document that is already open,
    // so it is looked up instead of read.
    if (fmi_file_identifier_not_real_file_f(file)) {
        // An untitled open dance plays as a copy of its own.
        em_error_reset();
        const int32_t open = dc_document_find_any_by_file_identifier_f(file);
        if (open != -1 && dc_document_kind_get_f(open) == DC_KIND_DANCE) {
            const int32_t copy = dc_document_duplicate_f(open);
            if (copy != -1) {
                // The flag follows the change because the change itself clears it. Holding the
                // copy means that close releases the copy and never the user's own document. It is
                // not started here; show does that.
                document_change_f(copy);
                document_held_ = true;
                taken = true;
            }
        }
        em_error_reset();
    } else if (!dir_directory_file_identifier_f(file) && dc_file_document_kind_get_f(file) != DC_KIND_JOB) {
        const int32_t document = file_document_open_f(file);
        const bool dance = dc_file_document_kind_get_f(file) == DC_KIND_DANCE;
        // A dance document is taken even when it cannot be read: its message shows here.
        taken = document >= 0 || (document == -1 && dance);
        // A failed read also goes through here as -1, so the dance shown before does not stay
        // behind the message.
        document_change_f(document < 0 ? -1 : document);
        if (document >= 0) {
            document_held_ = true;
            // Set for dance documents only, not for imported files or duplicates, so
            // file_open_begin lets go of nothing else.
            opened_from_file_ = dance;
            animate_start();
        }
    }
    if (!taken) {
        // A filter's failure goes on to the chooser.
        close();
        hide();
        return false;
    }
    message_show();
    return true;
}

void app_animation_preview_panel_class::message_show() {
    if (!message_) return;
    if (!em_error_occurred_f()) {
        message_->hide();
        return;
    }
    // An error not meant for the user is dropped without a message; the reset below runs in both
    // cases.
    if (em_error_stack[0].show_user) {
        char text[FPP_ERROR_TEXT_SIZE] = "";
        em_error_message_get(text, sizeof text);
        message_->text_size_set(APP_MESSAGE_TEXT_SIZE);
        message_->string_set_e(text);
        message_->show();
        message_->draw_flag_set_f(true);
    }
    em_error_reset();
}

void app_animation_preview_panel_class::message_get(char* out, int16_t size) {
    // The buffer is emptied before any test, so the caller gets a valid string even without a
    // message and must pass room for at least one character.
    out[0] = 0;
    if (message_ && message_->visable_get_f()) message_->string_get(out, size);
}

// Does nothing for a document a host handed in, which stays in the view.
void app_animation_preview_panel_class::close() {
    if (!document_held_) return;
    // Cleared before anything else, so a second call, such as the one in dispose, returns at once
    // and the document is released only once.
    document_held_ = false;
    const int32_t document = document_id_get_f();
    if (document == -1) return;
    animate_stop();
    // The view lets go of the document before it is released, so that it does not keep the id of a
    // document that is gone.
    if (animation_view_)
        animation_view_->animation_set(-1);
    else if (stage_view_)
        stage_view_->document_id_set(-1);
    document_release(document);
}

void app_animation_preview_panel_class::file_open_begin() {
    // Worked out before the change below, after which no document is shown and the test would
    // fail.
    reopen_ = opened_from_file_ && document_id_get_f() != -1;
    if (reopen_) document_change_f(-1);
}

void app_animation_preview_panel_class::file_open_end() {
    if (!reopen_) return;
    // Cleared before the error test, so a failed opening is not followed by a late attempt at the
    // next call.
    reopen_ = false;
    // The host's failure stays on the stack for the main loop: reading the file again would
    // take it into the message view.
    if (em_error_occurred_f()) return;
    FM_FILE_IDENTIFIER_TYPE file{};
    file_identifier_get(&file);
    open_f(&file);
}

void app_animation_preview_panel_class::buttons_show(bool playing) {
    // Does nothing before create_e has made both buttons and after dispose has forgotten them.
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

// Starts from the beginning of the range each time, even when playing already. With no selection,
// or an empty one, the whole dance plays.
void app_animation_preview_panel_class::animate_start() {
    if (document_id_get_f() == -1) return;
    animate_stop();
    const bool ranged = dn_dance_selection_count_get_f(selection_) > 0;
    const int32_t start = ranged ? dn_dance_selection_start_get_f(selection_) : 0;
    const int32_t end = ranged ? dn_dance_selection_end_get_f(selection_) : APP_PLAY_ALL_END;
    DT_DATA_HNDL limited = ranged ? selection_ : DT_DATA_HNDL();
    if (animation_view_) {
        animation_view_->frame_set(start);
        // On failure the play button is still up, since animate_stop above has just shown it.
        if (!animation_view_->animate_start_f(start, end, limited, false)) return;
    } else {
        stage_view_->current_frame_set(start);
        stage_view_->animate_start(start, end, limited, false);
    }
    // The stage view's start gives no result here, so the view is asked whether it really plays
    // before the stop button appears.
    buttons_show(playing_f());
}

// Both views are tested, not just the main one, because a panel can have a stage view behind its
// animation view.
void app_animation_preview_panel_class::animate_stop() {
    if (animation_view_ && animation_view_->animating_f()) animation_view_->animate_stop();
    if (stage_view_ && stage_view_->playing_f()) stage_view_->animation_stop();
    // Without a document both buttons stay hidden; showing play here would undo what
    // document_change_f did for -1.
    if (document_id_get_f() != -1) buttons_show(false);
}

// Only the animation view follows the mode; the stage view keeps the setting create_e gave it.
void app_animation_preview_panel_class::show_paths_flag_set(int16_t mode) {
    show_paths_ = mode;
    if (animation_view_) animation_view_->show_paths_flag_set(fsb_show_paths_type(mode));
}

// Only the play button comes this way. open_f and show call animate_start directly, so the parent
// cannot refuse those. Without a parent the dance simply plays.
void app_animation_preview_panel_class::play_request() {
    ve_view_class* parent = parent_get_f();
    if (parent && parent->childs_message_f(this, APP_MESSAGE_PLAY_REQUEST, 0) == APP_ANSWER_REFUSED) return;
    animate_start();
}

// The buttons are told apart by sender alone, whatever message they send. The end of playback
// counts only from the main view, so a stage view left behind the animation view cannot change the
// buttons.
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
    // The hooks are given by position, so their order here must match the order in which the hook
    // table takes them.
    pvd_preview_panel_hooks.install({preview_hook_panel_create, preview_hook_document_change,
                                     preview_hook_selection_set, preview_hook_show_paths_set, preview_hook_animate_stop,
                                     preview_hook_seen_from_set});
}
