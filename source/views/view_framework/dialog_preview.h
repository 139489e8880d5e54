// The preview dialog: a data dialog with an animation preview panel in which the user tries
// the dialog's operation on a dance. Starting playback in the panel asks for a trial: the
// values are stored, the previous trial is taken back, and preview_setup_f applies the
// operation under the document's undo with one trial stamp (the document's next command
// stamp); the panel plays it. OK and Cancel take the trial back, so the document leaves the
// dialog as it entered it, its Undo of the step before included; the caller applies the real
// operation after OK.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "view_framework/dialog.h"
#include "view_framework/panel.h"
#include "core/hook_table.h"

// Child messages of the preview panel and the answers to them.
constexpr int32_t PVD_MESSAGE_SIZE = fourcc("SIZE");
constexpr int32_t PVD_MESSAGE_VIEW_CHANGED = fourcc("AMVC");
constexpr int32_t PVD_PREVIEW_APPLIED = fourcc("APPS");
constexpr int32_t PVD_PREVIEW_REFUSED = fourcc("APPD");
// The panel asks its parent before it plays; PVD_PREVIEW_REFUSED keeps it from playing.
constexpr int32_t PVD_MESSAGE_PLAY_REQUEST = 3;
constexpr int16_t PVD_PANEL_KIND = 30;
constexpr int16_t PVD_SHOW_PATHS = 2;

// The animation preview panel belongs to the panels of the program's windows: its owner
// installs how it is made and driven. Without it no panel is made and no trial runs.
struct PVD_PREVIEW_PANEL_HOOKS {
    // A preview panel with viewing controls from the enclosure's template item (its id the
    // item number, panel kind 30, rendered when it can be); with grow its bottom reaches down
    // the screen. Null when none could be made.
    pnl_panel_class* (*panel_create_f)(ven_view_enclosure_class* enclosure, int16_t item, bool grow);
    void (*document_change)(pnl_panel_class* panel, int32_t document);
    // The dance selection (kind 6) the panel plays.
    void (*selection_set)(pnl_panel_class* panel, DT_DATA_HNDL selection);
    void (*show_paths_set)(pnl_panel_class* panel, int16_t mode);
    void (*animate_stop)(pnl_panel_class* panel);
    // Looks at the dance from `turn` degrees round and `tilt` degrees above.
    void (*seen_from_set)(pnl_panel_class* panel, float turn, float tilt);
};
extern hk_hook_table<PVD_PREVIEW_PANEL_HOOKS> pvd_preview_panel_hooks;

// A preview panel for a dialog of the program's windows, made and driven as its owner
// installed; without one none is made. The preview dialog below drives its panel so too.
pnl_panel_class* pvd_preview_panel_create_f(ven_view_enclosure_class* enclosure, int16_t item, bool grow);
void pvd_preview_panel_document_change(pnl_panel_class* panel, int32_t document);
void pvd_preview_panel_selection_set(pnl_panel_class* panel, DT_DATA_HNDL selection);
void pvd_preview_panel_animate_stop(pnl_panel_class* panel);
void pvd_preview_panel_seen_from_set(pnl_panel_class* panel, float turn, float tilt);

class pvd_preview_dialog_class : public dtd_data_dialog_class {
public:
    // For the document, playing the selection (not owned), the panel made from template item
    // `preview_item`.
    pvd_preview_dialog_class(int32_t document, DT_DATA_HNDL selection, int16_t preview_item);

    // data_dialog_init_e.
    int32_t preview_dialog_init_f(int16_t kind, int16_t style, const char* title, int32_t template_id,
                                  DT_DATA_HNDL record);
    // The selection the panel plays after the next trial (for trials that touch other frames or
    // dancers than the dialog was opened with).
    void preview_seletion_set(DT_DATA_HNDL selection) { selection_ = selection; }
    pnl_panel_class* preview_panel_get_f() const { return panel_; }
    int32_t document_id_get_f() const { return document_; }
    // Whether a trial is applied to the document now.
    bool trial_applied_get_f() const { return trial_applied_; }

    // A trial left applied (the dialog ended otherwise than by OK or Cancel) is taken back
    // first.
    void dispose() override;
    // The preview item becomes the panel (answered as made even when none could be); the rest
    // as a template dialog makes them.
    bool item_create_f(int16_t n) override;
    // Trials for the panel ('APPS' applied, 'APPD' refused); OK and Cancel take the trial back
    // before the dialog's own handling; any other child stops the panel.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;

    // ---- virtual operations added, in slot order ----
    // Applies the dialog's operation to the document's records; whether it did (1 here).
    virtual bool preview_setup_f();

private:
    int32_t document_ = -1;
    DT_DATA_HNDL selection_{};
    pnl_panel_class* panel_{};
    boolean first_trial_ = 1;
    int16_t preview_item_ = -1;
    bool trial_applied_ = false;
    // The undo directories of the document's last step, kept out of the trials' way, each with
    // the path (kind, id from the root down) of the record it belongs to: a trial taken back
    // leaves equal records, not always the same handles.
    struct kept_undo {
        std::vector<std::pair<int32_t, int32_t>> path;
        DT_DATA_HNDL directory;
    };
    std::vector<kept_undo> kept_;

    DT_DATA_HNDL tree_get_f() const;
    int32_t trial_stamp_get_f() const;
    // Undoes the trial and drops its undo copies.
    void trial_take_back();
    // Sets the undo directories below the record aside / puts them back.
    void undo_keep(DT_DATA_HNDL record, std::vector<std::pair<int32_t, int32_t>>& path);
    void undo_restore();
};
