/*
 * Drives the file browser window, which joins a browsing panel, a block of command buttons and a
 * file preview that sits below them or, in a wide window, to the right. A change of selection in
 * the panel refreshes the preview and decides which buttons are shown and enabled. A button press
 * comes back as a child message and becomes an open, a command or a close on the selected file.
 * Openings, closings and the paste commands are bracketed by file_open_begin and file_open_end, so
 * that the preview does not hold the file meanwhile. Folder, filter and placement are saved with
 * the window, and the free functions at the end reach a browser by its window id.
 */
#include "file_browser/file_browser_window.h"
#include "file_browser/animation_preview_panel.h"
#include "file_browser/job_window.h"

#include <algorithm>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/ui_types.h"
#include "dance_commands/clipboard_commands.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "file_browser/animation_tab_dialog.h"
#include "file_browser/file_browser_panel.h"
#include "file_browser/file_panel.h"
#include "movies/movie_view.h"
#include "paste_engine/paste_params.h"
#include "platform/apple_events.h"
#include "platform/file_choosers.h"
#include "platform/graphics_manager.h"
#include "platform/interface_colors.h"
#include "skeleton/joint_groups.h"
#include "view_framework/buttons.h"
#include "view_framework/popup_menus.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"

namespace {

constexpr int16_t kMinWidth = 100, kMinHeight = 300;
// Negative edges only make sense counted from the window's far side: a panel from left 2 to right
// -2 fills the width less a margin. In the wide layout the buttons therefore start 100 above the
// bottom edge, and the preview starts 5 to the right of the panel.
constexpr int16_t kSideBySideButtonsTop = -100, kSideBySidePanelRight = 350, kSideBySidePreviewLeft = 355;
constexpr int16_t kPreviewBottom = -15, kPreviewRight = -3;
constexpr int16_t kForegroundColour = 1, kBackgroundActive = 27, kBackgroundInactive = 28;
constexpr int32_t kStringPasteGroup = 17006, kStringSoundtrack = 17026, kStringBackground = 17065;

// The commands the buttons run.
enum : int16_t {
    kCommandOpen = 2,
    kCommandClose = 3,
    kCommandPaste = 15,
    kCommandPasteSpecial = 100,
    kCommandSoundtrack = 158,
    kCommandAddDancer = 170,
    kCommandJointTexture = 180,
    kCommandBackdropTexture = 212,
    kCommandStageTexture = 229,
    kCommandMovieBackground = 257,
};

// A button's place: its row (1..3) and its left and right edges as a + b·sx.
struct button_place {
    int16_t item;
    int16_t row;
    // With sx 1.5 the Add Dancer button runs from 58 to 58 + 70 · 1.5 = 163 and Close from 63 +
    // 105 = 168 to 273, so the gap of 5 between them holds at any scale.
    float left, left_scaled, right, right_scaled;
};
// Rows 2 and 3 are used twice: the motion buttons and the media buttons overlap there, so the two
// sets must not be visible together. items_enable_handle sees to that.
constexpr button_place kPlaces[] = {
    {FBW_ITEM_OPEN, 1, 3, 0, 53, 0},
    {FBW_ITEM_ADD_DANCER, 1, 58, 0, 58, 70},
    {FBW_ITEM_CLOSE, 1, 63, 70, 63, 140},
    {FBW_ITEM_PASTE, 2, 3, 0, 53, 0},
    {FBW_ITEM_PASTE_SPECIAL, 2, 58, 0, 58, 70},
    {FBW_ITEM_JOINT_TEXTURE, 2, 3, 0, 103, 0},
    {FBW_ITEM_BACKGROUND, 2, 108, 0, 188, 0},
    {FBW_ITEM_PASTE_GROUP, 3, 3, 0, 83, 0},
    {FBW_ITEM_GROUP, 3, 88, 0, 188, 0},
    {FBW_ITEM_STAGE_TEXTURE, 3, 3, 0, 103, 0},
    {FBW_ITEM_SOUNDTRACK, 3, 108, 0, 188, 0},
};
// Open, Add Dancer and Close are in neither set. The first two stay in place whatever is selected,
// and Close has its own rule in items_enable_handle.
constexpr int16_t kMotionSet[] = {FBW_ITEM_PASTE, FBW_ITEM_PASTE_SPECIAL, FBW_ITEM_GROUP, FBW_ITEM_PASTE_GROUP};
constexpr int16_t kMediaSet[] = {FBW_ITEM_BACKGROUND, FBW_ITEM_JOINT_TEXTURE, FBW_ITEM_STAGE_TEXTURE,
                                 FBW_ITEM_SOUNDTRACK};

// The space between the browser and a window that steps out from under it.
constexpr int16_t kUncoverGap = 8;

// The room a button's title needs beside its text: the frame and its rounded ends.
constexpr int16_t kButtonTitleMargin = 14;

// A scale of 1.25 gives rows of 20. The fraction is cut off, and both the button heights and the
// preview's top are built on this one value so that they agree.
int16_t row_height() { return int16_t(16.0f * en_dialog_item_scale_y); }

// The front document window that is no file browser; -1 when none.
int32_t front_window_f() {
    // The search starts at -2 and then continues from the window last found. Browsers have to be
    // skipped because this one may itself be in front when its buttons are pressed, while the
    // commands are meant for the document behind it.
    for (int32_t w = vw_view_window_find_layer_visable_f(-1, -1, -2, 1, VW_LAYER_DOCUMENT); w >= 0;
         w = vw_view_window_find_layer_visable_f(-1, -1, w, 1, VW_LAYER_DOCUMENT))
        if (vw_view_window_kind_get_f(w) != VW_WINDOW_KIND_FILE_BROWSER) return w;
    return -1;
}

// The cast gives null for a window of another class, which lets the free functions below accept
// any window id and do nothing for the wrong one.
fbw_file_browser_window_class* browser_of(int32_t window) {
    return dynamic_cast<fbw_file_browser_window_class*>(vw_view_window_obj_get_f(window));
}

// A folder is a container unless it is an application package.
bool container_f(const FM_FILE_IDENTIFIER_TYPE* item) {
    if (!dir_directory_file_identifier_f(item)) return false;
    char extension[FM_EXTENSION_LENGTH] = "";
    // The package test asks for the file's format first and then for the format its extension
    // stands for, so a package recognised by either is opened as a file rather than browsed.
    return ffr_file_format_get_f(item) != fourcc("APPL") &&
           !(fme_file_extension_get_from_identifier_f(item, extension) &&
             ffr_file_extension_and_format_equal_f(extension, fourcc("APPL")));
}

} // namespace

// The factory that fbw_file_browser_install registers for this window kind. The object is still
// empty here; create_e builds its contents.
vwc_view_window_class* fbw_file_browser_window_class::fbw_file_browser_window_class_new_f() {
    return new fbw_file_browser_window_class;
}

fbw_file_browser_window_class* fbw_file_browser_window_class::file_browser_get_f() {
    const int32_t window = vw_view_window_find_f(-1, VW_WINDOW_KIND_FILE_BROWSER, -2, 0);
    return window < 0 ? nullptr : browser_of(window);
}

// Returns true on error, at the first child that cannot be made. The order matters: the buttons
// must exist before their titles are measured, and the scale must be known before resize_contents
// places anything.
bool fbw_file_browser_window_class::create_e() {
    clear_items_on_resize_set(true);
    text_size_set(FBW_TEXT_SIZE);
    size_limits_set(kMinWidth, kMinHeight, 8000, 8000);
    // Provisional edges, enough to create the children with. The resize_contents call further down
    // replaces them according to the real window size.
    buttons_top_ = 300;
    panel_right_ = -2;
    preview_top_ = int16_t(buttons_top_ + 16 + 3 * row_height());
    preview_left_ = 3;
    browser_panel_ = fbp_file_browser_panel_class::file_browser_panel_create_f(
        this, FBW_ITEM_PANEL, 0, 2, buttons_top_, panel_right_, fc_open_kind_active_menu_map_create_f(), 1);
    if (!browser_panel_) return true;
    char title[256] = "";
    for (int16_t item : {FBW_ITEM_OPEN, FBW_ITEM_ADD_DANCER, FBW_ITEM_PASTE, FBW_ITEM_PASTE_SPECIAL,
                         FBW_ITEM_PASTE_GROUP, FBW_ITEM_GROUP, FBW_ITEM_BACKGROUND, FBW_ITEM_STAGE_TEXTURE,
                         FBW_ITEM_JOINT_TEXTURE, FBW_ITEM_SOUNDTRACK, FBW_ITEM_CLOSE}) {
        title[0] = 0;
        switch (item) {
        case FBW_ITEM_OPEN: cm_command_name_get_f(kCommandOpen, title); break;
        case FBW_ITEM_ADD_DANCER: cm_command_name_get_f(kCommandAddDancer, title); break;
        case FBW_ITEM_CLOSE: cm_command_name_get_f(kCommandClose, title); break;
        case FBW_ITEM_PASTE: cm_command_name_get_f(kCommandPaste, title); break;
        case FBW_ITEM_PASTE_SPECIAL: cm_command_name_get_f(kCommandPasteSpecial, title); break;
        case FBW_ITEM_JOINT_TEXTURE: cm_command_name_get_f(kCommandJointTexture, title); break;
        case FBW_ITEM_STAGE_TEXTURE: cm_command_name_get_f(kCommandStageTexture, title); break;
        case FBW_ITEM_PASTE_GROUP: st_string_get_f(title, kStringPasteGroup); break;
        case FBW_ITEM_SOUNDTRACK: st_string_get_f(title, kStringSoundtrack); break;
        case FBW_ITEM_BACKGROUND: st_string_get_f(title, kStringBackground); break;
        default: break;
        }
        if (item == FBW_ITEM_GROUP) {
            group_combo_box_ = cmb_combo_box_class::combo_box_create_f(this, item, 0, 0, 16, 100);
            if (!group_combo_box_) return true;
            // The rows are appended in id order because the paste group button later hands the
            // chosen row's value on as the group selection.
            for (int16_t id = 0; id < grs_group_selection_count_get_f(); ++id)
                if (grs_group_selection_name_get_f(id, title)) group_combo_box_->row_append_string_f(title);
            group_combo_box_->value_set(0);
        } else if (!btn_button_class::button_create_f(this, item, 0, 0, 16, 50, title, 0, true)) {
            // The size given here is a placeholder; buttons_place sets the real one from kPlaces.
            return true;
        }
        if (em_error_occurred_f()) return true;
    }
    button_scale_ = button_scale_f();
    preview_panel_ = fpp_file_preview_panel_class::file_preview_panel_create_f(
        this, FBW_ITEM_PREVIEW, FPP_VIEW_KIND, preview_top_, preview_left_, kPreviewBottom, kPreviewRight);
    if (!preview_panel_) return true;
    // The preview starts hidden because nothing has been selected yet. preview_file opens a file
    // in it once the panel reports a selection.
    preview_panel_->hide();
    resize_contents();
    items_enable_handle();
    return em_error_occurred_f();
}

// Starts from the system's scale and only ever raises it. For each button with a scaled part, it
// solves fixed + scaled · s = title width + margin for s. Close has a fixed part of 0 and a scaled
// part of 70, so a title 91 wide needs (91 + 14) / 70 = 1.5. The largest result serves all the
// buttons, which keeps their columns aligned.
float fbw_file_browser_window_class::button_scale_f() {
    // The command names run wider in this system's fonts than the 70 pixels a scaled button
    // starts from: the scale grows until the widest title fits.
    float scale = en_dialog_item_scale_x;
    // Text is measured with this window as the current view, so that its own text size applies.
    // The push must be matched by the pop after the loop.
    current_view_push_set();
    for (const button_place& p : kPlaces) {
        auto* item = dynamic_cast<vic_view_item_class*>(child_find_f(p.item));
        // Buttons of fixed width are skipped: no scale could widen them, and dividing by their
        // scaled part would be a division by zero.
        if (!item || p.right_scaled - p.left_scaled <= 0) continue;
        char title[256] = "";
        item->title_get(title);
        const float fixed = p.right - p.left, scaled = p.right_scaled - p.left_scaled;
        scale = std::max(scale, (float(gm_2d_str_measure_f(title) + kButtonTitleMargin) - fixed) / scaled);
    }
    current_view_pop();
    return scale;
}

void fbw_file_browser_window_class::buttons_place() {
    const float sx = button_scale_;
    const int16_t h = row_height();
    for (const button_place& p : kPlaces) {
        ve_view_class* item = child_find_f(p.item);
        if (!item) continue;
        // Each row lies 4 below the one before. With buttons_top_ at 300 and rows of 16, the tops
        // are 304, 324 and 344, and the last row ends at 360, which leaves 4 before a stacked
        // preview at 300 + 16 + 48 = 364.
        const int16_t top = int16_t(buttons_top_ + 4 * p.row + (p.row - 1) * h);
        gm_2d_rect_type old{};
        item->bounds_get(&old);
        // The old rectangle is cleared before the move; afterwards its position would be lost and
        // the button's old image could stay on screen.
        clear(&old);
        item->bound_relative_change(top, int16_t(p.left + p.left_scaled * sx), int16_t(top + h),
                                    int16_t(p.right + p.right_scaled * sx));
    }
}

// Chooses between two layouts by width, then moves the panel, the buttons and the preview to
// match. The checks for missing children let it run before create_e has made them all.
void fbw_file_browser_window_class::resize_contents() {
    gm_2d_rect_type screen{};
    screen_rect_get(&screen);
    const int16_t width = int16_t(screen.right - screen.left), height = int16_t(screen.bottom - screen.top);
    clear(nullptr);
    touch(nullptr);
    if (width <= FBW_STACKED_WIDTH_MAX) {
        // Stacked: the panel takes the upper half, the buttons come below it and the preview fills
        // the rest. A height of 600 puts the buttons at 300 and, with rows of 16, the preview at
        // 364.
        buttons_top_ = int16_t(height / 2);
        panel_right_ = -2;
        preview_top_ = int16_t(buttons_top_ + 16 + 3 * row_height());
        preview_left_ = 3;
    } else {
        buttons_top_ = kSideBySideButtonsTop;
        panel_right_ = kSideBySidePanelRight;
        preview_top_ = 2;
        preview_left_ = kSideBySidePreviewLeft;
        size_limits_set(kMinWidth, kMinHeight, 8000, 8000);
    }
    if (browser_panel_) browser_panel_->bound_relative_change(0, 2, buttons_top_, panel_right_);
    buttons_place();
    if (preview_panel_) {
        // Only a visible preview has left anything on screen to clear, but a hidden one is still
        // moved, so that it appears in the right place when shown.
        if (preview_panel_->visable_get_f()) {
            gm_2d_rect_type old{};
            preview_panel_->bounds_get(&old);
            clear(&old);
        }
        preview_panel_->bound_relative_change(preview_top_, preview_left_, kPreviewBottom, kPreviewRight);
    }
    vwc_view_window_class::resize_contents();
}

void fbw_file_browser_window_class::color_setup() {
    gm_color_foreground_set(kForegroundColour);
    clr_window_background_set(active_get_f() ? kBackgroundActive : kBackgroundInactive);
}

void fbw_file_browser_window_class::show() {
    vwc_view_window_class::show();
    if (browser_panel_) browser_panel_->show();
}

bool fbw_file_browser_window_class::default_directory_display_f() {
    return browser_panel_ && browser_panel_->default_directory_display_f();
}

// Without a selection `out` is set to the null identifier, so a caller that ignores the result
// does not go on with an old file.
bool fbw_file_browser_window_class::file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    if (!browser_panel_ || !browser_panel_->file_selected_get_f(out)) {
        fmi_file_identifier_null_set(out);
        return false;
    }
    return true;
}

// Brings the preview in line with the selection: it opens the selected item or, when there is
// none, closes what was shown. It must follow any change of selection made from code, as
// file_select_f does.
void fbw_file_browser_window_class::preview_file() {
    if (!preview_panel_) return;
    FM_FILE_IDENTIFIER_TYPE selected{};
    if (file_identifier_get_f(&selected))
        preview_panel_->preview_open_f(&selected);
    else
        preview_close();
}

void fbw_file_browser_window_class::preview_close() {
    if (preview_panel_) preview_panel_->preview_close();
}

// Must be paired with file_open_end on every path. Between the two the preview gives up its file,
// so that a document held only for previewing is not mistaken for one the user has open.
void fbw_file_browser_window_class::file_open_begin() {
    if (preview_panel_) preview_panel_->file_open_begin();
}

void fbw_file_browser_window_class::file_open_end() {
    if (preview_panel_) preview_panel_->file_open_end();
}

bool fbw_file_browser_window_class::open_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    return browser_panel_ && browser_panel_->open_f(file);
}

bool fbw_file_browser_window_class::file_select_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const bool found = browser_panel_ && browser_panel_->file_select_f(file);
    preview_file();
    items_enable_handle();
    return found;
}

// Returns false when no window shows the file or when the close did not go through.
bool fbw_file_browser_window_class::file_close_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t shown = vw_view_window_find_file_any_f(-1, file);
    if (shown < 0) return false;
    // The preview is released before the close and filled again only after file_open_end, so that
    // it does not hold on to the document being closed.
    file_open_begin();
    preview_close();
    const int32_t document = vw_view_window_document_id_get_f(shown);
    // A window without a document is closed by itself. Otherwise the document is closed rather
    // than just the one window that was found.
    const bool closed = document == -1 ? vw_view_window_close_f(shown, 1) : dc_document_close_f(document, true);
    items_enable_handle();
    file_open_end();
    preview_file();
    return closed;
}

// Works in three passes over the current selection: which button set is visible, which buttons are
// enabled, and whether Close appears. It has to run again whenever the selection, the open windows
// or the front window may have changed, because all three are read afresh and nothing is kept.
void fbw_file_browser_window_class::items_enable_handle() {
    if (!browser_panel_) return;
    const auto item = [this](int16_t id) { return dynamic_cast<vic_view_item_class*>(child_find_f(id)); };
    const auto shown = [&](const int16_t* ids, size_t count, bool show) {
        for (size_t i = 0; i < count; ++i)
            if (vic_view_item_class* v = item(ids[i])) show ? v->show() : v->hide();
    };
    // The browser floats: its buttons stay live while a document window is in front, so one
    // enabled then looks enabled rather than greyed as the inactive window's would.
    const auto enable = [](vic_view_item_class* v, bool on) {
        v->enable_change(on);
        if (on) v->activate();
    };
    FM_FILE_IDENTIFIER_TYPE selected{};
    const bool any = browser_panel_->file_selected_get_f(&selected);
    if (vic_view_item_class* open = item(FBW_ITEM_OPEN)) enable(open, any);
    const bool folder = any && dir_directory_file_identifier_f(&selected);
    const bool exists = any && !folder && fm_file_exists_f(&selected);
    // Looking at the file may leave an error behind. It is dropped here and again after the kind
    // tests, because create_e ends by asking whether an error occurred and would otherwise report
    // a failure.
    em_error_reset();
    // With no selection, or with a dance, the motion buttons show. A selection that fits no
    // branch, such as a folder, leaves the visible set as it was, so the buttons do not jump while
    // the user walks through folders.
    if (!any) {
        shown(kMediaSet, std::size(kMediaSet), false);
        shown(kMotionSet, std::size(kMotionSet), true);
    } else if (exists && dc_file_document_kind_get_f(&selected) == DC_KIND_DANCE) {
        shown(kMediaSet, std::size(kMediaSet), false);
        shown(kMotionSet, std::size(kMotionSet), true);
    } else if (exists && dc_file_document_kind_get_f(&selected) == DC_KIND_NONE && qmv_file_is_movie_f(&selected)) {
        const int32_t front = front_window_f();
        // A movie window in front can take a movie only by pasting, so both sets are hidden and
        // Paste alone is brought back. With any other front window, or none, the media buttons
        // offer the movie as texture, background or soundtrack.
        if (front >= 0 && vw_view_window_kind_get_f(front) == VW_WINDOW_KIND_MOVIE) {
            shown(kMediaSet, std::size(kMediaSet), false);
            shown(kMotionSet, std::size(kMotionSet), false);
            if (vic_view_item_class* paste = item(FBW_ITEM_PASTE)) paste->show();
        } else {
            shown(kMotionSet, std::size(kMotionSet), false);
            shown(kMediaSet, std::size(kMediaSet), true);
        }
    }
    em_error_reset();
    // The buttons act on a file; one whose command nothing handles yet stays off.
    struct action {
        int16_t item, command;
    };
    constexpr action kActions[] = {
        {FBW_ITEM_ADD_DANCER, kCommandAddDancer},
        {FBW_ITEM_PASTE, DNC_COMMAND_PASTE_DEFAULT},
        {FBW_ITEM_PASTE_SPECIAL, DNC_COMMAND_PASTE_SPECIAL_REQUEST},
        {FBW_ITEM_GROUP, DNC_COMMAND_PASTE_BROWSER},
        {FBW_ITEM_PASTE_GROUP, DNC_COMMAND_PASTE_BROWSER},
        {FBW_ITEM_BACKGROUND, kCommandMovieBackground},
        {FBW_ITEM_JOINT_TEXTURE, kCommandJointTexture},
        {FBW_ITEM_STAGE_TEXTURE, kCommandStageTexture},
        {FBW_ITEM_SOUNDTRACK, kCommandSoundtrack},
    };
    for (const action& a : kActions) {
        bool handled = cm_command_handled_f(a.command);
        // The background button has two possible commands, and childs_message_f tries them in
        // turn, so one handler for either is enough to enable it.
        if (a.item == FBW_ITEM_BACKGROUND) handled = handled || cm_command_handled_f(kCommandBackdropTexture);
        if (vic_view_item_class* v = item(a.item)) enable(v, any && !folder && handled);
    }
    if (vic_view_item_class* close = item(FBW_ITEM_CLOSE)) {
        // Close is offered only for a file that some window already shows. It is hidden otherwise,
        // not just greyed.
        const bool elsewhere = any && !folder && vw_view_window_find_file_any_f(-1, &selected) >= 0;
        elsewhere ? close->show() : close->hide();
        enable(close, elsewhere);
    }
}

// Returns whether the item was opened as a file, which the caller uses to decide on the recent
// places; browsing into a container gives false. An alias is resolved in place, so the caller
// passes a copy and keeps the item as it was listed.
bool fbw_file_browser_window_class::selected_open_f(FM_FILE_IDENTIFIER_TYPE* item) {
    if (fm_file_is_alias_get_f(item) && !fm_alias_file_resolve_f(item)) return false;
    int16_t kind = DC_KIND_NONE;
    const bool container = container_f(item);
    if (!container) kind = dc_file_document_kind_get_f(item);
    em_error_reset();
    // Palette menus and resume files are documents, but they are shown in the panel as lists of
    // files, just like folders.
    if (container || kind == DC_KIND_PALETTE_MENU || kind == DC_KIND_RESUME_FILE) {
        browser_panel_->open_f(item);
        return false;
    }
    // The preview lets go of the file first: the document it holds is no document the user opened.
    file_open_begin();
    // The lookup must come after file_open_begin. Before it, a document loaded only for the
    // preview could be found and the file taken for already open.
    const int32_t document = dc_document_find_by_file_idenitier_f(item);
    const int32_t window = document == -1 ? -1 : vw_view_window_find_f(document, -1, -2, 1);
    bool opened = true;
    if (window >= 0) {
        const int32_t front = front_window_f();
        // Opening a dance that is already in front has nothing to bring forward, so the panel
        // lists the files the dance uses instead.
        if (dc_document_kind_get_f(document) == DC_KIND_DANCE && front == window) {
            browser_panel_->open_f(item);
        } else {
            // Every window of the document comes forward, the front one last.
            for (int32_t w = vw_view_window_find_f(document, -1, -2, 0); w >= 0;
                 w = vw_view_window_find_f(document, -1, w, 0))
                vw_view_window_select(w);
            // Selected once more after the loop, because the loop leaves whichever window it met
            // last in front.
            vw_view_window_select(window);
            browser_panel_->file_list_rebuild_f();
        }
        em_error_reset();
    } else if (document == -1) {
        em_error_reset();
        aeh_file_open_e(item, FM_READ_WRITE);
        opened = !em_error_occurred_f();
        if (opened) opened_windows_uncover(item);
    }
    file_open_end();
    return opened;
}

void fbw_file_browser_window_class::opened_windows_uncover(const FM_FILE_IDENTIFIER_TYPE* file) {
    fbw_file_browser_covered_windows_uncover(id_get_f(), dc_document_find_by_file_idenitier_f(file));
}

// Runs a command with the preview released. The error state is cleared first, so that an error
// seen afterwards belongs to this command; childs_message_f relies on that before it adds to the
// recent places.
void fbw_file_browser_window_class::file_command_do(int16_t command, intptr_t parameter) {
    file_open_begin();
    em_error_reset();
    cm_command_do_f(command, parameter, -1, CM_PHASE_RUN);
    file_open_end();
}

// Handles two kinds of message. An open message carries a pointer to a file and needs no
// selection; anything else acts on the selected item according to the sender's id and is ignored
// without a selection.
int32_t fbw_file_browser_window_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (!browser_panel_) return 0;
    if (message == FBW_MESSAGE_OPEN && value) {
        // The identifier is copied before anything is opened, so the steps that follow do not
        // depend on the sender's storage.
        const FM_FILE_IDENTIFIER_TYPE file = *reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(value);
        file_open_begin();
        em_error_reset();
        // The panel gets the first try. It returns false for an item that is no container, and
        // only then is the file opened as a document.
        if (!browser_panel_->open_f(&file)) {
            aeh_file_open_e(&file, FM_READ_WRITE);
            if (!em_error_occurred_f()) {
                opened_windows_uncover(&file);
                browser_panel_->add_to_recent_f(&file);
            }
        }
        file_open_end();
        items_enable_handle();
        preview_file();
        return 0;
    }
    FM_FILE_IDENTIFIER_TYPE selected{};
    if (!browser_panel_->file_selected_get_f(&selected)) return 0;
    const int32_t id = sender ? sender->id_get_f() : -1;
    const bool folder = dir_directory_file_identifier_f(&selected);
    bool recent = true;
    switch (id) {
    // A message from the panel itself does the same as the Open button.
    case FBW_ITEM_PANEL:
    case FBW_ITEM_OPEN: {
        FM_FILE_IDENTIFIER_TYPE item = selected;
        recent = selected_open_f(&item);
        items_enable_handle();
        break;
    }
    case FBW_ITEM_ADD_DANCER:
        // The parameter points to a local variable here, as it does for the other commands, so a
        // handler must finish with it before returning and must not keep the pointer.
        if (!folder) file_command_do(kCommandAddDancer, reinterpret_cast<intptr_t>(&selected));
        break;
    case FBW_ITEM_PASTE:
    case FBW_ITEM_PASTE_SPECIAL: {
        if (folder) break;
        const int32_t front = front_window_f();
        DNC_PASTE_REQUEST_TYPE request{};
        request.file = selected;
        // A movie window gets the plain Paste command with the bare file identifier. Other windows
        // get a paste request, which is a different structure, so command and parameter must be
        // changed together.
        if (front >= 0 && vw_view_window_kind_get_f(front) == VW_WINDOW_KIND_MOVIE)
            file_command_do(kCommandPaste, reinterpret_cast<intptr_t>(&selected));
        else
            file_command_do(id == FBW_ITEM_PASTE ? DNC_COMMAND_PASTE_DEFAULT : DNC_COMMAND_PASTE_SPECIAL_REQUEST,
                            reinterpret_cast<intptr_t>(&request));
        break;
    }
    case FBW_ITEM_PASTE_GROUP: {
        if (folder) break;
        PSP_PASTE_PARAM_TYPE_STRUCT parameters{};
        DT_DATA_HNDL defaults = psp_default_params_get_f();
        // Without default paste settings the group paste is skipped.
        if (!defaults || em_error_occurred_f() || !psp_paste_params_read_f(defaults, &parameters)) {
            em_error_reset();
            break;
        }
        // This replaces only the group in the default paste settings; the other settings go to the
        // command as they were read.
        parameters.group_selection = uint8_t(group_combo_box_ ? group_combo_box_->value_get_f() : 0);
        DNC_PASTE_REQUEST_TYPE request{};
        request.file = selected;
        request.parameters = &parameters;
        file_command_do(DNC_COMMAND_PASTE_BROWSER, reinterpret_cast<intptr_t>(&request));
        break;
    }
    // Choosing a group only sets what the paste group button will use, so nothing is run and
    // nothing is added to the recent places.
    case FBW_ITEM_GROUP: recent = false; break;
    case FBW_ITEM_BACKGROUND:
        // The movie background is tried first. When that command returns false, the same file is
        // offered as a backdrop texture.
        if (!folder &&
            !cm_command_do_f(kCommandMovieBackground, reinterpret_cast<intptr_t>(&selected), -1, CM_PHASE_RUN))
            cm_command_do_f(kCommandBackdropTexture, reinterpret_cast<intptr_t>(&selected), -1, CM_PHASE_RUN);
        break;
    case FBW_ITEM_JOINT_TEXTURE:
    case FBW_ITEM_STAGE_TEXTURE:
    case FBW_ITEM_SOUNDTRACK: {
        const int16_t command = id == FBW_ITEM_JOINT_TEXTURE   ? kCommandJointTexture
                                : id == FBW_ITEM_STAGE_TEXTURE ? kCommandStageTexture
                                                               : kCommandSoundtrack;
        if (!folder) cm_command_do_f(command, reinterpret_cast<intptr_t>(&selected), -1, CM_PHASE_RUN);
        break;
    }
    case FBW_ITEM_CLOSE: file_close_f(&selected); break;
    default: recent = false; break;
    }
    // The container is added before the file. The newest place comes first in the list, so the
    // file ends up above the container it was found in.
    if (recent && !em_error_occurred_f()) {
        browser_panel_->current_container_add_to_recent_f();
        browser_panel_->add_to_recent_f(&selected);
    }
    return 0;
}

// Only the panel's selection concerns the preview. A change in another child, such as the group
// box, just refreshes the buttons.
void fbw_file_browser_window_class::childs_selection_changed(ve_view_class* child, ve_view_class*, intptr_t) {
    if (child == browser_panel_) preview_file();
    items_enable_handle();
}

// Adds the current container's path to the record, with the filter's kind item stored as the
// path's data id, and then lets the base class save the rest.
bool fbw_file_browser_window_class::save_e(DT_DATA_HNDL record) {
    FM_FILE_IDENTIFIER_TYPE folder{};
    if (browser_panel_ && browser_panel_->current_container_get_f(&folder)) {
        FP_FILE_PATH_TYPE path = fp_file_path_create_f();
        if (path && !fp_file_path_set_e(path, &folder)) {
            dt_data_id_set(path, browser_panel_->kind_item_get_f());
            // Once inserted, the path belongs to the record. It is disposed here only when the
            // insertion fails.
            if (dt_data_element_hndl_insert_e(record, path, dt_data_element_count_get_f(record))) dt_data_dispose(path);
        } else {
            dt_data_dispose(path);
        }
        // A container that cannot be stored does not make the save fail; the window is then saved
        // without it.
        em_error_reset();
    }
    return vwc_view_window_class::save_e(record);
}

// Reads back what save_e wrote: the first path element gives the folder and its data id the
// filter's kind item. A record without a path leaves the panel as it is.
bool fbw_file_browser_window_class::restore_e(DT_DATA_HNDL record) {
    FP_FILE_PATH_TYPE path{};
    for (int32_t i = 0; i < dt_data_element_count_get_f(record) && !path; ++i) {
        DT_DATA_HNDL element = dt_data_element_hndl_get_f(record, i);
        if (dt_data_kind_get_f(element) == DT_DATA_KIND_FILE_PATH) path = element;
    }
    if (path && browser_panel_) {
        FM_FILE_IDENTIFIER_TYPE folder{};
        // A folder that is gone gives the default one.
        if (fp_file_path_update_e(path) == 1 && fp_file_path_indentifier_get_f(path, &folder) == 1 &&
            dir_directory_file_identifier_f(&folder))
            browser_panel_->open_f(&folder);
        else
            default_directory_display_f();
        em_error_reset();
        browser_panel_->kind_item_change(int16_t(dt_data_id_get_f(path)));
    }
    const bool error = vwc_view_window_class::restore_e(record);
    // Comes after the base class has restored the window, so that the layout is worked out for the
    // size it has then.
    resize();
    return error;
}

// The placement has to be taken before the base class disposes the window, because it is read
// through the window's id. The error reset keeps a failed save from disturbing the closing.
void fbw_file_browser_window_class::dispose() {
    if (DT_DATA_HNDL placement = ws_window_save_f(id_get_f())) {
        dt_data_kind_set(placement, FBW_SAVE_KIND);
        pf_preferences_hndl_set_e(placement);
        dt_data_dispose(placement);
    }
    em_error_reset();
    vwc_view_window_class::dispose();
}

bool fbw_file_browser_window_class::close_f(bool ask) {
    // The object is gone once closed: only the preferences are touched after.
    if (!vwc_view_window_class::close_f(ask)) return false;
    // Closing has already run dispose, which wrote the placement, so the mark must be set
    // afterwards or it would be overwritten. A window disposed without close_f does not get the
    // mark from here. The fields are read, changed and written back to keep the rest of the
    // placement.
    if (DT_DATA_HNDL placement = pf_preferences_hndl_get_f(FBW_SAVE_KIND)) {
        WS_WINDOW_SAVE_FIELDS fields{};
        ws_window_save_fields_get(placement, &fields);
        fields.not_open = 1;
        ws_window_save_fields_set(placement, &fields);
    }
    return true;
}

// When the window is no browser, `out` is left untouched; when it is a browser without a
// selection, `out` is set to null. Both give false.
bool fbw_file_browser_file_get_f(int32_t window, FM_FILE_IDENTIFIER_TYPE* out) {
    fbw_file_browser_window_class* browser = browser_of(window);
    return browser && browser->file_identifier_get_f(out);
}

void fbw_file_browser_covered_windows_uncover(int32_t window, int32_t document) {
    // In the window search -1 stands for any document, so without this check a file that has no
    // document would move the windows of all the others.
    if (window < 0 || document == -1) return;
    gm_2d_rect_type mine{};
    vw_view_window_screen_rect_get(window, &mine);
    int16_t width = 0, height = 0;
    gm_screen_size_get(&width, &height);
    for (int32_t w = vw_view_window_find_f(document, -1, -2, 0); w >= 0;
         w = vw_view_window_find_f(document, -1, w, 0)) {
        gm_2d_rect_type r{};
        vw_view_window_screen_rect_get(w, &r);
        // Windows that merely touch the browser's edge do not count as covered.
        if (r.left >= mine.right || r.right <= mine.left || r.top >= mine.bottom || r.bottom <= mine.top) continue;
        // A window too wide for the room beside the browser goes as far as the screen allows.
        const int16_t left = std::min<int16_t>(int16_t(mine.right + kUncoverGap), int16_t(width - (r.right - r.left)));
        // Windows move only to the right and keep their top. With the browser's right edge at 350,
        // a window 600 wide at left 100 goes to 358 on a screen 1024 wide, but on one 800 wide it
        // goes to 200 and stays partly covered.
        if (left > r.left) vw_view_window_move(w, left, r.top);
    }
}

void fbw_file_browser_preview_close(int32_t window) {
    if (fbw_file_browser_window_class* browser = browser_of(window)) browser->preview_close();
}

void fbw_file_browser_preview_file(int32_t window) {
    if (fbw_file_browser_window_class* browser = browser_of(window)) browser->preview_file();
}

bool fbw_file_browser_file_close_f(int32_t window, const FM_FILE_IDENTIFIER_TYPE* file) {
    fbw_file_browser_window_class* browser = browser_of(window);
    return browser && browser->file_close_f(file);
}

void fbw_file_browser_default_directory_display(int32_t window) {
    if (fbw_file_browser_window_class* browser = browser_of(window)) browser->default_directory_display_f();
}

// Registers the factory for this window kind, so it must run before a browser window is asked for
// by kind. The job window, the animation tab dialog and the animation preview panel are installed
// along with it.
void fbw_file_browser_install() {
    vwt_class_function_new_install(VW_WINDOW_KIND_FILE_BROWSER,
                                   fbw_file_browser_window_class::fbw_file_browser_window_class_new_f);
    jbw_job_window_install();
    atd_animation_tab_dialog_install();
    app_animation_preview_panel_install();
}
