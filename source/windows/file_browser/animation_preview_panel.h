// The animation preview panel: a small view that plays a dance (a rendered animation view, or
// the stage view when none can be rendered), with play and stop buttons under it and either a
// rotate bar or the viewing controls (rotate bars, zoom bar, scroll bars). In the preview
// dialogs it plays the dialog's working dance, handed in and never owned; play asks the parent
// dialog first (message 3), whose answer 'APPD' (the values do not validate) keeps it from
// playing. As a file panel it previews dance documents and files the animation import filters
// read, holding the document it opened, and shows a failure in its own message view.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file_browser/file_panel.h"

class svc_stage_view_class;
class amv_animation_view_class;
class icb_icon_button_class;
class txv_text_view;
class vic_view_item_class;

enum : int16_t {
    APP_ITEM_VIEW = 0,
    APP_ITEM_ROTATE = 1,
    APP_ITEM_STOP = 2,
    APP_ITEM_PLAY = 3,
    APP_ITEM_MESSAGE = 6,
    APP_ITEM_ROTATE_HORIZONTAL = 7,
    APP_ITEM_ROTATE_VERTICAL = 8,
    APP_ITEM_ZOOM = 9,
    APP_ITEM_SCROLL_HORIZONTAL = 10,
    APP_ITEM_SCROLL_VERTICAL = 11,
};
constexpr int16_t APP_ICON_PLAY = 490;
constexpr int16_t APP_ICON_STOP = 491;
constexpr int32_t APP_MESSAGE_PLAY_REQUEST = 3;
constexpr int32_t APP_ANSWER_REFUSED = fourcc("APPD");
constexpr int32_t APP_PLAY_ALL_END = 100000;
constexpr int16_t APP_MESSAGE_TEXT_SIZE = 10;

class app_animation_preview_panel_class : public fpn_file_panel_class {
public:
    // A panel with the stage view only and a rotate bar; null after an error.
    static app_animation_preview_panel_class* animation_preview_panel_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t kind, int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right);
    // A panel with the viewing controls (and a rendered view when asked and possible); null
    // (the half-made panel disposed) after an error.
    static app_animation_preview_panel_class* animation_preview_panel_create_with_viewing_controls_f(
        ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom, int16_t right,
        bool viewing_controls, bool rendered);
    // Clears the selection and the document-held, opened-from-file and reopen flags, keeps the
    // two creation flags and initialises the file panel. The error state.
    bool animation_preview_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left,
                                        int16_t bottom, int16_t right, bool viewing_controls, bool rendered);
    // The same at the bounds of the enclosure's template item (which needs a title); with grow
    // the bottom reaches the screen's bottom less 40, at most 400 below the top. Null when less
    // than 100 pixels of height would remain.
    static app_animation_preview_panel_class* animation_preview_panel_create_with_viewing_controls_from_template_f(
        ven_view_enclosure_class* enclosure, int16_t item, int16_t kind, bool viewing_controls, bool rendered,
        bool grow);

    // Shows the document (-1: none, the views and buttons hidden) and plays it; nothing for the
    // document already shown. 1.
    int32_t document_change_f(int32_t document);
    // The document shown; -1 when none.
    int32_t document_id_get_f() override;
    // The range to play (not owned; null: the whole dance).
    void animation_selection_set(DT_DATA_HNDL selection) { selection_ = selection; }
    // Plays the range from its start (the whole dance without one); the stop button shows.
    void animate_start();
    // Stops playing; the play button shows.
    void animate_stop();
    // Whether the main view plays now.
    bool playing_f();
    void show_paths_flag_set(int16_t mode);
    // The animation view when there is one, else the stage view.
    vic_view_item_class* main_view_get_f() const;
    // Fits the rendered view to the dancers over the range it plays, seen turned by `turn`
    // degrees about the vertical and tilted by `tilt` (both 0 until set), now and at every fit.
    void view_seen_from_set(float turn, float tilt);

    // The main view, the message view, the buttons and the controls. The error state.
    bool create_e() override;
    // Takes folders and jobs never; an open untitled dance as a duplicate; a dance document
    // (never a skeleton-info file) always, its failure shown in the message view; another file
    // when an animation import filter reads it into a dance. The error stack is left empty.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* file) override;
    // Stops and releases a document the panel opened or duplicated itself; a host's stays.
    void close() override;
    // Lets go of a document opened from the offered file while the host opens it; the end
    // offers the file again.
    void file_open_begin() override;
    void file_open_end() override;
    // The message shown instead of the animation; empty when none.
    void message_get(char* out, int16_t size);
    // The panel, and the view fitted to the dance it shows once it has its place on the screen.
    void show() override;
    // The animation view only while no message covers it.
    void hide() override;
    // Forgets its buttons and releases what it holds first: a view that stops tells the panel.
    void dispose() override;
    // Play (3) and the main view's start request ask the parent first; stop (2) stops; the end of
    // playback shows the play button. Nothing goes on to the parent. 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;

private:
    bool viewing_controls_ = true;
    bool rendered_ = true;
    bool document_held_ = false;
    bool opened_from_file_ = false;
    bool reopen_ = false;
    int16_t show_paths_ = 0;
    float view_turn_ = 0;
    float view_tilt_ = 0;
    DT_DATA_HNDL selection_{};
    svc_stage_view_class* stage_view_ = nullptr;
    amv_animation_view_class* animation_view_ = nullptr;
    icb_icon_button_class* play_ = nullptr;
    icb_icon_button_class* stop_ = nullptr;
    vic_view_item_class* navigation_ = nullptr;
    txv_text_view* message_ = nullptr;

    // The animation view when it can be made (only when rendered); errors are cleared.
    void rendered_view_create();
    // The document this file makes: a dance document opened, or a file the filters read; -1
    // with the error on the stack.
    int32_t file_document_open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The first error, when meant for the user, in the message view; the stack is reset.
    void message_show();
    void buttons_show(bool playing);
    void view_fit();
    void play_request();
};

// Installs the panel as the preview dialogs' panel.
void app_animation_preview_panel_install();
