/*
 * Tries an operation on a document while its dialog is open and takes it back before OK or Cancel
 * is handled. A request from the panel stores the item values, removes an earlier trial, lets
 * preview_setup_f change the records while undo saving is open, and hands the panel its selection.
 * The first trial moves the undo directories already in the document's tree into kept_, and they
 * return once the trial is undone. trial_applied_ tells the next request and trial_take_back
 * whether there is something to undo.
 */
#include "view_framework/dialog_preview.h"

#include "documents/document.h"
#include "dt_data/dt_undo.h"

namespace {

// With these defaults panel_ stays null, and childs_message_f then returns before it starts a
// trial.
pnl_panel_class* no_panel(ven_view_enclosure_class*, int16_t, bool) { return nullptr; }
void no_document(pnl_panel_class*, int32_t) {}
void no_selection(pnl_panel_class*, DT_DATA_HNDL) {}
void no_paths(pnl_panel_class*, int16_t) {}
void no_stop(pnl_panel_class*) {}
void no_turn(pnl_panel_class*, float, float) {}

bool holds_records(DT_DATA_HNDL record) {
    return record && dt_data_element_kind_get_f(record) == DT_ELEMENT_KIND_DATA_HNDL;
}

} // namespace

// Constant initialization makes the defaults callable before the dynamic initializers of other
// files run.
constinit hk_hook_table<PVD_PREVIEW_PANEL_HOOKS> pvd_preview_panel_hooks{
    {no_panel, no_document, no_selection, no_paths, no_stop, no_turn}};

pnl_panel_class* pvd_preview_panel_create_f(ven_view_enclosure_class* enclosure, int16_t item, bool grow) {
    return pvd_preview_panel_hooks.get().panel_create_f(enclosure, item, grow);
}

void pvd_preview_panel_document_change(pnl_panel_class* panel, int32_t document) {
    pvd_preview_panel_hooks.get().document_change(panel, document);
}

void pvd_preview_panel_selection_set(pnl_panel_class* panel, DT_DATA_HNDL selection) {
    pvd_preview_panel_hooks.get().selection_set(panel, selection);
}

void pvd_preview_panel_animate_stop(pnl_panel_class* panel) { pvd_preview_panel_hooks.get().animate_stop(panel); }

void pvd_preview_panel_seen_from_set(pnl_panel_class* panel, float turn, float tilt) {
    pvd_preview_panel_hooks.get().seen_from_set(panel, turn, tilt);
}

pvd_preview_dialog_class::pvd_preview_dialog_class(int32_t document, DT_DATA_HNDL selection, int16_t preview_item)
    : document_(document), selection_(selection), preview_item_(preview_item) {}

int32_t pvd_preview_dialog_class::preview_dialog_init_f(int16_t kind, int16_t style, const char* title,
                                                        int32_t template_id, DT_DATA_HNDL record) {
    return data_dialog_init_e(kind, style, title, template_id, record);
}

bool pvd_preview_dialog_class::preview_setup_f() { return true; }

bool pvd_preview_dialog_class::item_create_f(int16_t n) {
    if (n != preview_item_) return dtd_data_dialog_class::item_create_f(n);
    panel_ = pvd_preview_panel_create_f(this, n, true);
    if (panel_) {
        pvd_preview_panel_document_change(panel_, document_);
        pvd_preview_panel_selection_set(panel_, selection_);
        pvd_preview_panel_hooks.get().show_paths_set(panel_, PVD_SHOW_PATHS);
        pvd_preview_panel_animate_stop(panel_);
    }
    return true;
}

void pvd_preview_dialog_class::dispose() {
    trial_take_back();
    // Its panel goes with the window.
    panel_ = nullptr;
    dtd_data_dialog_class::dispose();
}

DT_DATA_HNDL pvd_preview_dialog_class::tree_get_f() const { return dc_document_data_hndl_get_f(document_); }

int32_t pvd_preview_dialog_class::trial_stamp_get_f() const {
    const int32_t stamp = dc_document_command_stamp_next_get_f(document_);
    return stamp > 0 ? stamp : 1;
}

// Walks the tree depth first; path holds the steps from the root to record, so the root's own
// directory is kept with an empty path. The directory is taken out before the loop, which
// therefore does not descend into it. kept_ then holds the handle until undo_restore inserts or
// disposes it.
void pvd_preview_dialog_class::undo_keep(DT_DATA_HNDL record, std::vector<std::pair<int32_t, int32_t>>& path) {
    if (!holds_records(record)) return;
    if (DT_DATA_HNDL directory = dtu_data_undo_directory_get_f(record)) {
        dt_data_element_delete_e(record, dt_data_element_data_hndl_index_get_f(record, directory));
        kept_.push_back({path, directory});
    }
    for (int32_t i = 0; i < dt_data_element_count_get_f(record); ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(record, i);
        if (!child) continue;
        path.emplace_back(dt_data_kind_get_f(child), dt_data_id_get_f(child));
        undo_keep(child, path);
        path.pop_back();
    }
}

void pvd_preview_dialog_class::undo_restore() {
    DT_DATA_HNDL tree = tree_get_f();
    for (kept_undo& kept : kept_) {
        DT_DATA_HNDL record = tree;
        // An empty path skips this loop and leaves the tree's root; a step that is not found
        // leaves record null for the rest.
        for (const auto& [kind, id] : kept.path)
            record = record ? dt_data_element_hndl_find_f(record, kind, id) : DT_DATA_HNDL();
        // A record that is gone takes its step's undo with it.
        if (!record || dtu_data_undo_directory_get_f(record) ||
            dt_data_element_hndl_insert_e(record, kept.directory, -1))
            dt_data_dispose(kept.directory);
    }
    kept_.clear();
}

// The kept directories return last, since a commit after that would drop them along with the
// trial's copies. trial_stamp_get_f must still give the stamp the trial was saved under.
void pvd_preview_dialog_class::trial_take_back() {
    if (!trial_applied_) return;
    DT_DATA_HNDL tree = tree_get_f();
    dtu_data_undo_f(tree, trial_stamp_get_f());
    dtu_data_changes_commit_f(tree);
    trial_applied_ = false;
    undo_restore();
}

int32_t pvd_preview_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (message == PVD_MESSAGE_SIZE || message == PVD_MESSAGE_VIEW_CHANGED) return 0;
    const int32_t item = sender ? sender->id_get_f() : -1;
    if (sender && item == item_id_ok_get_f() && item_values_store_f()) {
        trial_take_back();
        dtu_data_undo_save_end_f();
    }
    // The document keeps its Undo: the trial never touched the step before it.
    if (sender && item == item_id_cancel_get_f()) trial_take_back();
    if (const int32_t answer = dtd_data_dialog_class::childs_message_f(sender, message, value)) return answer;

    if (!panel_) return 0;
    if (sender != panel_) {
        pvd_preview_panel_animate_stop(panel_);
        return 0;
    }
    if (!item_values_store_f()) return PVD_PREVIEW_REFUSED;
    first_trial_ = 0;
    DT_DATA_HNDL tree = tree_get_f();
    const int32_t stamp = trial_stamp_get_f();
    // Each trial starts from the document without the one before: at stamp 7 a second request
    // undoes 7 and saves under 7 again. kept_ is already filled then, so undo_keep runs only when
    // no trial is applied.
    if (trial_applied_) {
        dtu_data_undo_f(tree, stamp);
    } else {
        std::vector<std::pair<int32_t, int32_t>> path;
        undo_keep(tree, path);
    }
    dtu_data_changes_commit_f(tree);
    trial_applied_ = false;
    // A trial needs the undo to itself: with saving already open elsewhere it does not run.
    if (!dtu_data_undo_save_begin_f(stamp)) {
        undo_restore();
        return PVD_PREVIEW_REFUSED;
    }
    // Set before preview_setup_f so that changes it made before failing are also undone, by the
    // next request or by trial_take_back.
    trial_applied_ = true;
    const bool applied = preview_setup_f();
    dtu_data_undo_save_end_f();
    // Comes after preview_setup_f, which may have chosen another selection through
    // preview_seletion_set.
    pvd_preview_panel_selection_set(panel_, selection_);
    return applied ? PVD_PREVIEW_APPLIED : PVD_PREVIEW_REFUSED;
}
