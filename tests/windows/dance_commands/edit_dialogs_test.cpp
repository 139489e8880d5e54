// How the edit dialogs open: titled by their command without its ellipsis, editing the
// caller's record, and gone again when they cannot open.
#include <gtest/gtest.h>

#include "camera/renderer_dialog.h"
#include "core/error_manager.h"
#include "dance_commands/edit_dialogs.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/paste_special_dialog.h"
#include "edit_dialogs_fixture.h"
#include "key_shortcuts/command_key_dialog.h"
#include "stage_maker/stage_maker.h"
#include "view_framework/dialog.h"

namespace {

constexpr int32_t kNoTemplate = 29999; // a dialog without items

// One record serves each dialog a test opens and stays the fixture's own, while the dialog pointer
// and window id track the one open now.
class EditDialogsOpen : public EditDialogsTest {
protected:
    void TearDown() override {
        // A test that stops at a failed assertion can leave its dialog open. The pointer is only
        // compared with the object found under the id, and used once they match; the dialog goes
        // before the record it edits.
        if (dialog_ && vw_view_window_obj_get_f(id_) == dialog_) dialog_->dispose();
        dt_data_dispose(record_);
        EditDialogsTest::TearDown();
    }
    bool open(int16_t command, int16_t kind) {
        dialog_ = new dtd_data_dialog_class;
        // On failure the dialog is already gone, so its id is read only after success and -1
        // stands for no window.
        const bool opened = dnc_modal_data_dialog_open_f(dialog_, command, kind, kNoTemplate, record_);
        id_ = opened ? dialog_->id_get_f() : -1;
        return opened;
    }

    DT_DATA_HNDL record_ = dt_data_directory_create_f(fourcc("TDOC"));
    dtd_data_dialog_class* dialog_ = nullptr;
    int32_t id_ = -1;
};

TEST_F(EditDialogsOpen, TheTitleIsTheCommandsNameWithoutItsEllipsisAndTheDialogEditsTheRecord) {
    const struct {
        int16_t command;
        int16_t kind;
        const char* title;
    } cases[] = {
        {MRD_COMMAND_MIRROR, MRD_WINDOW_KIND, "Mirror"},
        {PSD_COMMAND_PASTE_SPECIAL, PSD_WINDOW_KIND, "Paste Special"},
        {SMC_COMMAND, VW_WINDOW_KIND_STAGE_MAKER, "Stage Maker"},
        {RRD_TITLE_COMMAND, RRD_WINDOW_KIND, "Export Settings"},
        {CKD_COMMAND_KEYS, VW_WINDOW_KIND_COMMAND_KEYS, "Command Keys"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(open(c.command, c.kind));
        char title[256] = {};
        vw_view_window_title_get(id_, title);
        EXPECT_STREQ(title, c.title);
        EXPECT_EQ(vw_view_window_kind_get_f(id_), c.kind);
        // The same handle, not a copy, so edits land in the caller's record.
        EXPECT_EQ(dialog_->data_modified_get_f(), record_);
        dialog_->dispose();
        // Cleared so that TearDown does not look at a disposed dialog.
        dialog_ = nullptr;
    }
}

TEST_F(EditDialogsOpen, ADialogThatCannotOpenIsGone) {
    // An error already pending is what makes the open fail.
    em_error_report(1, EM_MANAGER_UNIX);
    EXPECT_FALSE(open(MRD_COMMAND_MIRROR, MRD_WINDOW_KIND));
    em_error_reset();
    // -1 means that no window of this kind was left behind.
    EXPECT_EQ(vw_view_window_find_f(-1, MRD_WINDOW_KIND, -2, 1), -1);
    dialog_ = nullptr;
}

} // namespace
