// The dialog classes every modal dialog derives from, each a subclass of the one before: a
// modal dialog window that knows its OK, Cancel and default items, sizes and centres itself,
// and ends on OK only when its item values validate and store; a dialog whose items are made
// from a dialog template (item ids are the template's item numbers, 1 OK and default, 2
// Cancel); a template dialog that edits a typed-data record of the caller in place and puts
// it back as it was on Cancel; and (dialog_preview.h) a data dialog that tries its operation
// on a dance in a preview panel.
//
// The protocol: make the object, call its init (which builds the items, sizes, centres and
// fills them with item_values_set_e), run modal_handle_f, compare the result with
// item_id_ok_get_f, read what is needed, dispose; modal_run_ok_f does all but the reading for
// a dialog whose caller needs nothing more from it. An init that answers -1 has disposed the
// object already.
#pragma once

#include <cstdint>

#include "view_framework/view_window.h"
#include "dt_data/dt_data.h"

// The window style of the system's dialogs (movable modal).
constexpr int16_t DIC_STYLE_MOVABLE_MODAL = 5;
constexpr int16_t DIC_ITEM_OK = 1;
constexpr int16_t DIC_ITEM_CANCEL = 2;

class dic_dialog_class : public vwc_view_window_class {
public:
    // The hidden, fixed-size window of `kind` in layer 1 (no document), built by create_e, then
    // centred and filled by item_values_set_e. The window id, or -1 (error on the stack, the
    // object disposed).
    int32_t dialog_init_e(int16_t kind, int16_t style, const char* title);
    // The same as a window of kind 12 whatever the kind.
    int32_t dialog_init_noshow_e(int16_t kind, int16_t style, const char* title);

    // Foreground 1 on dialog background 25 (26 while inactive).
    void color_setup() override;
    // OK ends the dialog when the values validate and store (1), else 0 and it stays open;
    // Cancel ends it (1); other messages answer 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // System font, then size_calc. The error state.
    bool create_e() override;

    // ---- virtual operations added, in slot order ----
    // Fills the items from the dialog's data; nothing here. The error state.
    virtual bool item_values_set_e();
    // Stores the items' values into the data; 1 (stored) here.
    virtual bool item_values_store_f();
    // Whether the items' values are acceptable (reporting why not); 1 here.
    virtual bool item_values_validate_f();
    virtual int16_t item_id_cancel_get_f();
    virtual int16_t item_id_default_get_f();
    virtual int16_t item_id_ok_get_f();
    // modal_run_f: whether OK ended the dialog. The object is gone on return.
    bool modal_run_ok_f();
    // The window's size: the union of the children's bounds and 6 pixels right and below.
    virtual void size_calc();
};

class dft_dialog_from_template_class : public dic_dialog_class {
public:
    // The template (a missing one leaves the dialog without items), then dialog_init_e /
    // dialog_init_noshow_e.
    int32_t dialog_dialog_from_template_init_e(int16_t kind, int16_t style, const char* title, int32_t template_id);
    int32_t dialog_dialog_from_template_noshow_init_e(int16_t kind, int16_t style, const char* title,
                                                      int32_t template_id);

    // Buttons take the default or cancel role by their item number; other items as the
    // enclosure makes them. Whether an item was made.
    bool item_create_f(int16_t n) override;
    // System font, the template's items 1..count (stopping at the first error), then size_calc.
    bool create_e() override;
};

class dtd_data_dialog_class : public dft_dialog_from_template_class {
public:
    // Keeps a duplicate of the caller's record (which the items then edit in place), then
    // dialog_dialog_from_template_init_e. -1 (the object disposed) when the duplicate or the
    // window cannot be made.
    int32_t data_dialog_init_e(int16_t kind, int16_t style, const char* title, int32_t template_id,
                               DT_DATA_HNDL record);
    // data_dialog_init_e as a movable modal dialog; false, the object disposed, when it failed.
    bool modal_data_dialog_init_f(int16_t kind, const char* title, int32_t template_id, DT_DATA_HNDL record);
    // The caller's record the items edit (not owned).
    DT_DATA_HNDL data_modified_get_f() const { return modified_; }
    void data_modified_set(DT_DATA_HNDL record) { modified_ = record; }
    // The duplicate taken at init (owned).
    DT_DATA_HNDL data_original_get_f() const { return original_; }
    void data_original_set(DT_DATA_HNDL record) { original_ = record; }

    // Frees the duplicate, then the window.
    void dispose() override;
    // The modal run; on Cancel the caller's record is made again what it was at init, children
    // and all. The item that ended the dialog.
    int32_t modal_handle_f() override;

private:
    DT_DATA_HNDL original_{};
    DT_DATA_HNDL modified_{};
};
