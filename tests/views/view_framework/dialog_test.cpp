/*
 * Runs dialogs built from a template and checks their size and place, their fields, and what OK
 * and Cancel do to the data behind them. The data dialog tests open height_dialog on a small
 * record tree, feed it keys or button presses, and compare the tree afterwards, for Cancel byte
 * for byte. OK goes through validation and then storing, while Cancel restores the tree in place.
 * The preview tests add a document with one undoable step: a trial changes the document under
 * undo, and however the dialog ends, both the data and that earlier step must be as before. Panel
 * calls are recorded in a shared log through installed hooks.
 */
#include "view_framework/dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "view_framework/buttons.h"
#include "view_framework/dialog_preview.h"
#include "view_framework/numeric_edits.h"
#include "core/memory_manager.h"
#include "documents/document.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_undo.h"
#include "platform/dialog_script.h"
#include "templates_fixture.h"
#include "support/record_image.h"

namespace {

constexpr int32_t kValueKind = fourcc("TVAL");
constexpr int16_t kHeightItem = 3;
// A user item of the template: a plain template dialog makes no view for it, and the preview
// dialog puts its panel there.
constexpr int16_t kPreviewItem = 6;

// A record holding one long after its header.
DT_DATA_HNDL value_record(int32_t id, int32_t value) {
    // The size is the header plus four bytes, with no elements. The value is copied in bytewise,
    // so its place after the header need not suit an int32_t. The caller owns the record until it
    // is inserted into a tree.
    DT_DATA_HNDL r = dt_data_create_without_template_f(kValueKind, DT_DATA_HEADER_SIZE + 4, 0, 0);
    dt_data_id_set(r, id);
    std::memcpy(reinterpret_cast<char*>(*r) + DT_DATA_HEADER_SIZE, &value, 4);
    return r;
}
// Reads the four bytes after the header without checking kind or size, so it may only be given
// records made by value_record.
int32_t value_of(DT_DATA_HNDL r) {
    int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(*r) + DT_DATA_HEADER_SIZE, 4);
    return v;
}
void value_set(DT_DATA_HNDL r, int32_t v) { std::memcpy(reinterpret_cast<char*>(*r) + DT_DATA_HEADER_SIZE, &v, 4); }
// A directory with the values 10 (id 1) and 20 (id 2).
DT_DATA_HNDL record_tree() {
    DT_DATA_HNDL root = dt_data_directory_create_f(fourcc("TDOC"));
    dt_data_element_hndl_insert_e(root, value_record(1, 10), -1);
    dt_data_element_hndl_insert_e(root, value_record(2, 20), -1);
    return root;
}

// A data dialog on the value tree: the height field (item 3, 0..3) is stored into value 1.
class height_dialog : public dtd_data_dialog_class {
public:
    // Only the height item is replaced, by a field limited to 0 to 3; the other items are made by
    // the base class. False is returned when the field could not be made.
    bool item_create_f(int16_t n) override {
        if (n != kHeightItem) return dtd_data_dialog_class::item_create_f(n);
        auto* field = fte_float_edit_view_class::float_edit_view_create_from_template_f(this, n);
        if (field) field->range_set(0, 3);
        return field != nullptr;
    }
    // The record holds tenths: 10 becomes 1.0 and, with two decimals, shows as \"1.00\".
    bool item_values_set_e() override { return item_float_set_e(kHeightItem, float(value_of(value_get_f(1))) / 10, 2); }
    // Called when OK is pressed. It has to report the error itself before refusing, since the
    // tests expect one to be pending after a refusal. The counter also goes up on a refusal.
    bool item_values_validate_f() override {
        ++validated;
        float height = 0;
        if (item_float_get_f(kHeightItem, &height)) return true;
        em_error_report_with_string("The height must be a number from 0 to 3.");
        return false;
    }
    // Relies on validation having passed, as it ignores whether the field could be read; an
    // unreadable field would store 0. The cast drops whatever is finer than a tenth: 2.5 is stored
    // as 25, and so would 2.59 be.
    bool item_values_store_f() override {
        ++stored;
        float height = 0;
        item_float_get_f(kHeightItem, &height);
        value_set(value_get_f(1), int32_t(height * 10));
        return true;
    }
    // Looks the value up afresh in the record being edited on each call, so no handle is kept
    // across changes to the tree.
    DT_DATA_HNDL value_get_f(int32_t id) { return dt_data_element_hndl_find_f(data_modified_get_f(), kValueKind, id); }
    int validated = 0, stored = 0;
};

class Dialogs : public TemplatesTest {
protected:
    // The dialog's button `item` pressed.
    static int32_t press(vwc_view_window_class* dialog, int16_t item) {
        // Sends the button's message straight to the dialog, without mouse or event loop, and
        // returns the dialog's answer: 0 when the press is refused, 1 when it ends the dialog. The
        // item must exist.
        return dialog->child_find_f(item)->parent_message_send_f(0, 0);
    }
};

TEST_F(Dialogs, ATemplateDialogIsBuiltSizedAndCentred) {
    auto* dialog = new dft_dialog_from_template_class;
    const int32_t id = dialog->dialog_dialog_from_template_init_e(VW_WINDOW_KIND_THIN_KEY_FRAMES,
                                                                  DIC_STYLE_MOVABLE_MODAL, "Thin", kDialogTemplate);
    ASSERT_NE(id, -1);
    EXPECT_FALSE(em_error_occurred_f());
    // Init leaves the window hidden; showing it is a separate step, which the resize test takes
    // explicitly.
    EXPECT_FALSE(dialog->visable_get_f());
    EXPECT_EQ(dialog->window_layer_get_f(), VW_LAYER_MODAL);
    EXPECT_EQ(static_cast<btn_button_class*>(dialog->child_find_f(1))->kind_get_f(), BTN_KIND_DEFAULT);
    EXPECT_EQ(static_cast<btn_button_class*>(dialog->child_find_f(2))->kind_get_f(), BTN_KIND_CANCEL);
    EXPECT_NE(dynamic_cast<tev_text_edit_view*>(dialog->child_find_f(3)), nullptr);
    EXPECT_EQ(dialog->child_find_f(6), nullptr) << "a user item is the subclass's to make";
    gm_2d_rect_type r{};
    dialog->bounds_get(&r);
    // Bounds end one past the port, hence the - 1: the right side is expected to read 291 and the
    // bottom 141.
    EXPECT_EQ(r.right - 1, 280 + 4 + 6) << "the default button's ring, then 6 pixels";
    EXPECT_EQ(r.bottom - 1, 130 + 4 + 6);
    gm_2d_rect_type screen{}, content{};
    gm_screen_rect_get(&screen);
    dialog->screen_rect_get(&content);
    // The midpoints come from integer halves, so a small difference is allowed.
    EXPECT_NEAR((content.left + content.right) / 2, (screen.left + screen.right) / 2, 2) << "centred";
    dialog->dispose();

    auto* empty = new dft_dialog_from_template_class;
    ASSERT_NE(
        empty->dialog_dialog_from_template_init_e(VW_WINDOW_KIND_THIN_KEY_FRAMES, DIC_STYLE_MOVABLE_MODAL, "", 29999),
        -1)
        << "a missing template gives a dialog without items";
    EXPECT_EQ(empty->child_count_get_f(), 0);
    empty->bounds_get(&r);
    const int16_t width = r.right;
    // On an empty dialog the result feeds on itself: a right side of 100 becomes 107, and another
    // call would add to it again.
    empty->size_calc();
    empty->bounds_get(&r);
    EXPECT_EQ(r.right - width, 1 + 6) << "without items it is sized from its own bounds (one past its port) and grows";
    empty->dispose();

    auto* noshow = new dic_dialog_class;
    // The kind passed in is not the one the window ends up with: this init replaces it with the
    // no-show kind.
    ASSERT_NE(noshow->dialog_init_noshow_e(VW_WINDOW_KIND_MIRROR, DIC_STYLE_MOVABLE_MODAL, ""), -1);
    EXPECT_EQ(noshow->kind_get_f(), VW_WINDOW_KIND_DIALOG_NO_SHOW);
    noshow->dispose();
}

// A resize makes the window's port anew: the field with the focus types and draws into the new
// one, never the old one freed.
TEST_F(Dialogs, AFieldWithTheFocusTypesAfterItsDialogIsResized) {
    auto* dialog = new dft_dialog_from_template_class;
    ASSERT_NE(dialog->dialog_dialog_from_template_init_e(VW_WINDOW_KIND_THIN_KEY_FRAMES, DIC_STYLE_MOVABLE_MODAL,
                                                         "Thin", kDialogTemplate),
              -1);
    dialog->show();
    auto* field = dynamic_cast<tev_text_edit_view*>(dialog->child_find_f(kHeightItem));
    ASSERT_NE(field, nullptr);
    dialog->item_string_set_e(kHeightItem, "1");
    // The focus is taken before the resize on purpose, so the field already has it when the port
    // is replaced.
    ASSERT_TRUE(field->keyboard_focus_set_f());
    gm_2d_rect_type bounds{};
    dialog->bounds_get(&bounds);
    // The new size has to differ from the old one, and resize has to follow, for the field to meet
    // a changed window before it gets the key.
    dialog->size_set(int16_t(bounds.right + 60), int16_t(bounds.bottom + 40));
    dialog->resize();
    field->key('2', 0, 0, 0);
    char text[256];
    dialog->item_string_get(kHeightItem, text, 256);
    EXPECT_STREQ(text, "12");
    // Typing may draw only the field; this draws the whole window once more through the new port.
    vw_view_window_draw(dialog->id_get_f(), 0);
    dialog->dispose();
}

TEST_F(Dialogs, OkIsRefusedWhileAFieldDoesNotValidate) {
    DT_DATA_HNDL tree = record_tree();
    auto* dialog = new height_dialog;
    ASSERT_NE(dialog->data_dialog_init_e(VW_WINDOW_KIND_THIN_KEY_FRAMES, DIC_STYLE_MOVABLE_MODAL, "Height",
                                         kDialogTemplate, tree),
              -1);
    char text[256];
    dialog->item_string_get(kHeightItem, text, 256);
    EXPECT_STREQ(text, "1.00") << "filled from the record";

    dialog->item_string_set_e(kHeightItem, "4.5");
    // 4.5 is a number but outside 0 to 3, so this refusal comes from the range. One validation is
    // counted and nothing is stored.
    EXPECT_EQ(press(dialog, 1), 0);
    EXPECT_EQ(dialog->validated, 1);
    EXPECT_EQ(dialog->stored, 0) << "not stored when it does not validate";
    EXPECT_TRUE(em_error_occurred_f()) << "the validation says why";
    // The error was expected; clearing it keeps it from still being pending when the dialog runs
    // below.
    em_error_reset();

    // In the running dialog: Return presses OK and is refused, then the ended script cancels.
    return_key();
    // The result is the item that ended the run, 2 for Cancel. The validation count goes from 1 to
    // 2, for Return alone: cancelling does not validate.
    EXPECT_EQ(dialog->modal_handle_f(), 2);
    EXPECT_EQ(dialog->validated, 2);
    EXPECT_EQ(dialog->stored, 0);
    auto* ok = static_cast<btn_button_class*>(dialog->child_find_f(1));
    EXPECT_EQ(nc_control_hilite_get_f(ok->control_get_f()), NC_PART_NONE) << "the refused OK is not left pressed";

    // The same dialog is run a second time, so neither the refusal nor the earlier cancelled run
    // may have disposed of it.
    dialog->item_string_set_e(kHeightItem, "2.5");
    return_key();
    EXPECT_EQ(dialog->modal_handle_f(), 1);
    EXPECT_EQ(dialog->stored, 1);
    EXPECT_EQ(value_of(dt_data_element_hndl_find_f(tree, kValueKind, 1)), 25) << "OK keeps what was stored";
    dialog->dispose();
    // The tree belongs to the test, not to the dialog, and is disposed of after the dialog that
    // refers to it.
    dt_data_dispose(tree);
}

TEST_F(Dialogs, CancelPutsTheRecordBackWithItsChildren) {
    DT_DATA_HNDL tree = record_tree();
    // A working record the tree keeps out of files stays out once Cancel has put the tree back.
    DT_DATA_HNDL working = value_record(4, 40);
    dt_data_memory_only_set(working, 1);
    dt_data_element_hndl_insert_e(tree, working, -1);
    // Taken once the working record is in, so the image covers that record as well.
    const std::vector<char> before = record_image(tree);
    auto* dialog = new height_dialog;
    ASSERT_NE(dialog->data_dialog_init_e(VW_WINDOW_KIND_THIN_KEY_FRAMES, DIC_STYLE_MOVABLE_MODAL, "Height",
                                         kDialogTemplate, tree),
              -1);
    // What items of a dialog may do to its record: change a child, drop one, add one.
    value_set(dt_data_element_hndl_find_f(tree, kValueKind, 1), 99);
    // The delete and the insert below balance out: the tree goes from ids 1, 2, 4 to 1, 4, 3 and
    // still has three children. The count alone would not notice a missed restore, so the images
    // are compared.
    dt_data_element_data_hndl_delete(tree, dt_data_element_hndl_find_f(tree, kValueKind, 2));
    dt_data_element_hndl_insert_e(tree, value_record(3, 30), -1);
    // Makes sure the edits show in the image; otherwise the comparison after Cancel would pass
    // without proving anything.
    ASSERT_NE(record_image(tree), before);

    escape_key();
    EXPECT_EQ(dialog->modal_handle_f(), 2);
    EXPECT_EQ(record_image(tree), before) << "byte for byte";
    EXPECT_EQ(dt_data_element_count_get_f(tree), 3);
    // The handle must stay the same because the test, like any other holder of the tree, goes on
    // using it after the dialog is gone.
    EXPECT_EQ(dialog->data_modified_get_f(), tree) << "the same record, changed in place";
    dialog->dispose();
    dt_data_dispose(tree);
}

// A dialog whose modal run ends with the window closed by someone else (the program quitting).
class closed_while_running_dialog : public height_dialog {
public:
    // Closes the window by its id and then returns OK as if the user had pressed it. The dialog
    // may be gone after the close, so only a constant is returned and no member is touched.
    int32_t modal_handle_f() override {
        vw_view_window_close_f(id_get_f(), 0);
        return DIC_ITEM_OK;
    }
};

TEST_F(Dialogs, ARunEndsWithTheDialogGoneWhoeverClosedIt) {
    DT_DATA_HNDL tree = record_tree();
    // The dialogs are allocated here and not disposed of by the test: modal_run_ok_f leaves none
    // behind. The inputs are plain function pointers, to which a lambda without captures converts.
    struct {
        const char* how;
        height_dialog* dialog;
        void (*input)();
        bool ok;
    } runs[] = {
        {"OK", new height_dialog, return_key, true},
        {"Cancel", new height_dialog, escape_key, false},
        {"closed during the run, not disposed again", new closed_while_running_dialog, [] {}, true},
    };
    for (auto& run : runs) {
        ASSERT_NE(run.dialog->data_dialog_init_e(VW_WINDOW_KIND_THIN_KEY_FRAMES, DIC_STYLE_MOVABLE_MODAL, "Height",
                                                 kDialogTemplate, tree),
                  -1);
        // The id is read before the run because the dialog pointer must not be used once the run
        // has returned.
        const int32_t id = run.dialog->id_get_f();
        // The key is queued before the run starts, so the run finds it waiting and ends.
        run.input();
        EXPECT_EQ(run.dialog->modal_run_ok_f(), run.ok) << run.how;
        EXPECT_EQ(vw_view_window_obj_get_f(id), nullptr) << run.how;
    }
    dt_data_dispose(tree);
}

// ---- preview dialogs ----

std::vector<std::string>& panel_log() {
    // One log for the whole process, since the hooks are plain functions and can carry no state.
    // It keeps its entries between tests, so SetUp clears it.
    static std::vector<std::string> log;
    return log;
}

// Replaces the real panel calls. The first hook makes a panel at the bounds of the template item,
// or returns null when the template has no such item; the others only note that they were called.
// The entries are matched by position, so their order must follow the struct.
const PVD_PREVIEW_PANEL_HOOKS kTestPanel = {
    [](ven_view_enclosure_class* enclosure, int16_t item, bool) -> pnl_panel_class* {
        gm_2d_rect_type r{};
        if (!enclosure->template_item_bounds_get_f(item, &r)) return nullptr;
        auto* panel = new pnl_panel_class;
        panel->init_panel_e(enclosure, item, PVD_PANEL_KIND, r.top, r.left, r.bottom, r.right, nullptr);
        return panel;
    },
    [](pnl_panel_class*, int32_t document) { panel_log().push_back("document " + std::to_string(document)); },
    [](pnl_panel_class*, DT_DATA_HNDL) { panel_log().push_back("selection"); },
    [](pnl_panel_class*, int16_t mode) { panel_log().push_back("paths " + std::to_string(mode)); },
    [](pnl_panel_class*) { panel_log().push_back("stop"); },
    [](pnl_panel_class*, float, float) { panel_log().push_back("turn"); },
};

// A preview dialog whose trial raises value 1 by ten and adds value 3.
class raise_dialog : public pvd_preview_dialog_class {
public:
    using pvd_preview_dialog_class::pvd_preview_dialog_class;
    // Called for each trial. The edits are made before the result is decided, so a trial told to
    // fail has already changed the document and has to be taken back too.
    bool preview_setup_f() override {
        ++trials;
        DT_DATA_HNDL root = dc_document_data_hndl_get_f(document_id_get_f());
        DT_DATA_HNDL value = dt_data_element_hndl_find_f(root, kValueKind, 1);
        // The old value must be saved before it is changed: with 10 saved and 20 written, undoing
        // gives 10 again. The new child works the other way round and is registered once it is in
        // the tree.
        dtu_data_undo_add_f(root, value);
        value_set(value, value_of(value) + 10);
        DT_DATA_HNDL added = value_record(3, 30);
        dt_data_element_hndl_insert_e(root, added, -1);
        dtu_data_undo_insert_f(root, added);
        return !fail;
    }
    int trials = 0;
    bool fail = false;
};

class PreviewDialogs : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        pvd_preview_panel_hooks.install(kTestPanel);
        // The log may still hold entries of an earlier test, and the first preview test compares
        // it whole.
        panel_log().clear();
        dc_initialize();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document_));
        root_ = record_tree();
        dc_document_data_hndl_set(document_, root_);
        // The document's last step: value 2 became 21, undoable.
        const int32_t stamp = dc_document_command_stamp_next_get_f(document_);
        // Begin, save the old value, change it, end, and only then name the stamp as the
        // document's undo. In this order the step can be undone from 21 to 20, which
        // expect_as_it_was later proves.
        ASSERT_TRUE(dtu_data_undo_save_begin_f(stamp));
        DT_DATA_HNDL value = dt_data_element_hndl_find_f(root_, kValueKind, 2);
        dtu_data_undo_add_f(root_, value);
        value_set(value, 21);
        dtu_data_undo_save_end_f();
        dc_document_undo_set(document_, stamp);
        // The image and the undo state are taken after the step above, so they describe the
        // document as the dialog will find it.
        before_ = record_image(root_);
        undo_state_ = dc_document_undo_state_get_f(document_);
        last_stamp_ = dc_document_command_stamp_last_get_f(document_);
        record_ = dt_data_directory_create_f(fourcc("TSET"));
    }
    void TearDown() override {
        Dialogs::TearDown();
        dt_data_dispose(record_);
        dc_document_dispose_f(document_, false);
        // The hooks are global, so they are put back for whatever test runs next.
        pvd_preview_panel_hooks.reset();
    }
    raise_dialog* open() {
        auto* dialog = new raise_dialog(document_, DT_DATA_HNDL(), kPreviewItem);
        EXPECT_NE(dialog->preview_dialog_init_f(VW_WINDOW_KIND_MIRROR, DIC_STYLE_MOVABLE_MODAL, "Mirror",
                                                kDialogTemplate, record_),
                  -1);
        return dialog;
    }
    // Sends the panel's message to the dialog, which answers with a PVD_PREVIEW code. The panel
    // must exist.
    static int32_t trial(raise_dialog* dialog) { return dialog->preview_panel_get_f()->parent_message_send_f(0, 0); }
    // The document as it entered the dialog, its Undo of the last step included.
    void expect_as_it_was(const char* why) {
        // Reads through the document, not the dialog, so it also works after the dialog is
        // disposed of. It finishes by undoing the last step, which changes the data: call it once,
        // after the other checks of a test.
        DT_DATA_HNDL root = dc_document_data_hndl_get_f(document_);
        EXPECT_EQ(record_image(root), before_) << why;
        EXPECT_EQ(dc_document_undo_state_get_f(document_), undo_state_) << why;
        EXPECT_EQ(dc_document_command_stamp_last_get_f(document_), last_stamp_) << why;
        EXPECT_FALSE(dtu_data_undo_save_active_f()) << why;
        dtu_data_undo_f(root, last_stamp_);
        EXPECT_EQ(value_of(dt_data_element_hndl_find_f(root, kValueKind, 2)), 20) << why << ": the last step undoes";
    }

    int32_t document_ = -1;
    // root_ was handed to the document and goes with it; record_ stays with the fixture, and
    // TearDown disposes of it separately.
    DT_DATA_HNDL root_{}, record_{};
    std::vector<char> before_;
    int16_t undo_state_ = 0;
    int32_t last_stamp_ = 0;
};

TEST_F(PreviewDialogs, TrialsAreTakenBackOnCancel) {
    raise_dialog* dialog = open();
    ASSERT_NE(dialog->preview_panel_get_f(), nullptr);
    EXPECT_EQ(panel_log(),
              (std::vector<std::string>{"document " + std::to_string(document_), "selection", "paths 2", "stop"}));
    EXPECT_EQ(trial(dialog), PVD_PREVIEW_APPLIED);
    EXPECT_EQ(trial(dialog), PVD_PREVIEW_APPLIED);
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document_);
    // The second trial starts from the restored document: 10 goes to 20, back to 10 and to 20
    // again. Without the step back it would read 30.
    EXPECT_EQ(value_of(dt_data_element_hndl_find_f(root, kValueKind, 1)), 20) << "one trial at a time";
    // The undo directory is itself a child of the root, so it is left out to count the values 1, 2
    // and 3.
    EXPECT_EQ(dt_data_element_count_get_f(root) - (dtu_data_undo_directory_get_f(root) ? 1 : 0), 3);
    EXPECT_EQ(press(dialog, 2), 1);
    EXPECT_EQ(dialog->modal_result_get_f(), 2);
    expect_as_it_was("after Cancel");
    dialog->dispose();
}

TEST_F(PreviewDialogs, OkLeavesTheDocumentForTheRealOperation) {
    raise_dialog* dialog = open();
    EXPECT_EQ(trial(dialog), PVD_PREVIEW_APPLIED);
    EXPECT_EQ(press(dialog, 1), 1);
    // OK takes the trial back as well, so an operation that follows starts from unchanged data and
    // does not raise the value twice.
    EXPECT_FALSE(dialog->trial_applied_get_f());
    expect_as_it_was("after OK");
    dialog->dispose();
}

TEST_F(PreviewDialogs, ADialogEndedOtherwiseTakesItsTrialBack) {
    raise_dialog* dialog = open();
    EXPECT_EQ(trial(dialog), PVD_PREVIEW_APPLIED);
    dialog->dispose();
    // No button was pressed here, so the dispose itself has to undo the trial.
    expect_as_it_was("after dispose");
}

TEST_F(PreviewDialogs, CancelWithoutATrialLeavesTheUndoAlone) {
    raise_dialog* dialog = open();
    DT_DATA_HNDL undo = dtu_data_undo_directory_get_f(root_);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(press(dialog, 2), 1);
    // The same handle is expected, not just equal contents: a cancel with no trial must not
    // rebuild the undo directory.
    EXPECT_EQ(dtu_data_undo_directory_get_f(root_), undo) << "untouched";
    EXPECT_EQ(dialog->trials, 0);
    expect_as_it_was("after Cancel");
    dialog->dispose();
}

TEST_F(PreviewDialogs, AFailedTrialIsNotPlayedAndOtherChildrenStopThePanel) {
    raise_dialog* dialog = open();
    // Drops the entries written while the dialog opened, so that only the trial's own calls are
    // compared.
    panel_log().clear();
    dialog->fail = true;
    EXPECT_EQ(trial(dialog), PVD_PREVIEW_REFUSED);
    // The panel hears of the selection but gets no call to set paths or to turn.
    EXPECT_EQ(panel_log(), std::vector<std::string>{"selection"});
    EXPECT_EQ(dialog->childs_message_f(dialog->preview_panel_get_f(), PVD_MESSAGE_SIZE, 0), 0);
    EXPECT_EQ(dialog->trials, 1) << "'SIZE' is no trial";
    panel_log().clear();
    // A message from an item other than the panel is answered with 0, so the dialog stays open,
    // but it stops the panel.
    EXPECT_EQ(dialog->child_find_f(5)->parent_message_send_f(1, 0), 0);
    EXPECT_EQ(panel_log(), std::vector<std::string>{"stop"});
    EXPECT_EQ(press(dialog, 2), 1);
    expect_as_it_was("after a failed trial and Cancel");
    dialog->dispose();
}

} // namespace
