#include "dance_commands_fixture.h"

#include <cstdlib>

#include "edit_motion/edit_sequence.h"
#include "edit_motion/geometry_edits.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_variables.h"
#include "dance_commands/walk_dialog.h"
#include "figure_drawing/figure_drawing_fixture.h"
#include "figure_drawing/joint_selection_view.h"
#include "figure_drawing/skeleton_edit_view.h"
#include "figure_editor/body_commands.h"
#include "figure_editor/enter_body.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "paste_engine/paste_params.h"
#include "platform/dialog_script.h"

namespace {

// Runs a command as the user would: a timeline of the dance shows the selection and channels,
// the command is dispatched there, and the window closes again. The clipboards are emptied after
// a paste so that nothing outlives a sequence.
class timeline_runner_class final : public edit_sequence::command_runner_class {
public:
    void run(int16_t command, int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active, int32_t fail_at) override {
        const int32_t window = timeline_open(document, selection);
        if (window == -1) return;
        DT_DATA_HNDL channels = dw_dance_window_data_active_get_f(window);
        if (active)
            dt_data_copy_e(active, channels);
        else
            ac_data_active_set_all_e(channels, 1);
        hm_allocation_fail_after(fail_at);
        cm_command_do_f(command, 0, window, CM_PHASE_RUN);
        hm_allocation_fail_after(0);
        vw_view_window_dispose(window);
        if (command != DNC_COMMAND_COPY) clipboards_empty();
    }

    void skeleton_edit(int32_t document, DT_DATA_HNDL selection, int16_t joint, float shift, bool ok,
                       int32_t fail_at) override {
        const int32_t window = timeline_open(document, selection);
        if (window == -1) return;
        if (shift == 0.0f) {
            // Through the command's handler, the dialog ended by its default button or Escape.
            ok ? ::return_key() : ::escape_key();
            hm_allocation_fail_after(fail_at);
            cm_command_do_f(SEW_COMMAND, 0, window, CM_PHASE_RUN);
            hm_allocation_fail_after(0);
        } else {
            // The handler's dialog run in its steps, an offset typed between them.
            DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
            hm_allocation_fail_after(fail_at);
            if (auto* dialog = sew_skeleton_edit_window_class::create_f(document, dancer, nullptr)) {
                dialog->skeleton_view_get_f()->joint_selected_set(joint);
                dialog->joint_change(joint, dialog->skeleton_view_get_f());
                float x = 0.0f;
                if (dialog->item_float_get_f(SEW_ITEM_OFFSET_X, &x)) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.3f", x + shift);
                    dialog->item_string_set_e(SEW_ITEM_OFFSET_X, text);
                    dialog->child_find_f(SEW_ITEM_OFFSET_X)->parent_message_send_f(0, 0);
                }
                // An edit the dialog could not make is shown and cleared, as the event loop does.
                em_error_reset();
                dialog->close(ok);
                cm_commands_enable_handle();
            }
            hm_allocation_fail_after(0);
        }
        events_drain();
        vw_view_window_dispose(window);
    }

    void parts_replace(int32_t from, DT_DATA_HNDL copied, int32_t document, int32_t id, JTS_SELECTION_HNDL joints,
                       int32_t fail_at) override {
        clipboards_empty();
        run(DNC_COMMAND_COPY, from, copied, nullptr, 0);
        em_error_reset();
        // A figure editor on the dancer (the one open already, as a person leaves it), the joints
        // selected, then the item chosen from the menu; the editor stays open.
        DT_DATA_HNDL target = dn_dance_selection_create_f();
        if (target && !dn_dance_selection_set_e(target, id, 0, 1) &&
            !dn_dance_enter_body_e(document, -1, target, false, false)) {
            const int32_t editor = dw_enter_body_view_window_find_f(document, id, 0);
            if (editor != -1) front(editor);
            auto* view = editor == -1 ? nullptr : bc_body_view_get_f(editor);
            int16_t menu = 0, item = 0;
            if (view && !view->joints_selection_change_e(joints) &&
                cm_command_menu_find_f(BC_COMMAND_PART_REPLACE, &menu, &item)) {
                cm_commands_enable_handle();
                cm_commands_enable_handle_do();
                hm_allocation_fail_after(fail_at);
                if (mn_item_enable_get_f(menu, 0) && mn_item_enable_get_f(menu, item))
                    mn_menu_selection_handle(menu, item);
                hm_allocation_fail_after(0);
            }
        }
        dn_dance_selection_dispose(target);
        clipboards_empty();
    }

    void walk(int32_t document, DT_DATA_HNDL selection, int32_t fail_at) override {
        // Any figure editor a step left open stays open, as a person leaves it.
        const int32_t window = timeline_open(document, selection);
        if (window == -1) return;
        // The frame rate's question first, when the dance is too slow, then a dialog a dancer.
        if (dn_dance_frame_rate_get_f(document) < GTD_WALK_FRAME_RATE) ::return_key();
        for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i) ::return_key();
        hm_allocation_fail_after(fail_at);
        cm_command_do_f(GTD_COMMAND_WALK, 0, window, CM_PHASE_RUN);
        hm_allocation_fail_after(0);
        events_drain();
        vw_view_window_dispose(window);
    }

    void undo(int32_t document, DT_DATA_HNDL selection) override {
        const int32_t window = timeline_open(document, selection);
        if (window == -1) return;
        // In front, as a click brings it, so that its own Undo answers.
        front(window);
        cm_command_do_f(DNC_COMMAND_UNDO, 0, window, CM_PHASE_RUN);
        vw_view_window_dispose(window);
    }

    void windows_close(int32_t document) override {
        for (int32_t editor = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1); editor != -1;
             editor = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1))
            vw_view_window_dispose(editor);
    }

private:
    // A timeline of the dance showing the selection; -1 when it cannot be made.
    static int32_t timeline_open(int32_t document, DT_DATA_HNDL selection) {
        const gm_2d_rect_type r{60, 20, 560, 900};
        const int32_t window = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document, &r, 0, "Sequence");
        if (window != -1) dn_dance_window_selection_set(window, selection);
        return window;
    }
    // The window shown in front, as a click brings it.
    static void front(int32_t window) {
        vw_view_window_show(window);
        vw_view_window_select(window);
        vw_view_window_layer_maintain_do();
    }
    // Keys a step queued for a dialog that did not come.
    static void events_drain() {
        SDL_Event e;
        while (hs_backend_event_next_f(&e, 0)) {}
    }
    static void clipboards_empty() {
        dnc_dance_clipboard_dispose();
        sr_scrap_zero();
    }
};

class EditSequenceCommands : public DanceCommandsTest {
protected:
    void SetUp() override {
        DanceCommandsTest::SetUp();
        vw_view_window_dispose(window_);
        window_ = -1;
        edit_sequence::edit_sequence_set_up(folder_);
        edit_sequence::edit_sequence_command_runner_set(&runner_);
        // The windows' drawing keeps its buffers for the whole program: made here, they are no
        // records a sequence leaves behind, whichever test ran first.
        figure_drawing_buffers_make();
        // A map confirmed in the joint-map editor stays with the figure whatever is undone, like
        // a setting: the sequences assume across figures with the model's own answer.
        de_assume_hooks.reset();
        // The paste defaults the preferences keep from the first paste on are no leftover of a sequence.
        ASSERT_TRUE(psp_default_params_get_f());
        // Nor is the walk's rate question, whose template stays loaded once it is first asked.
        ::escape_key();
        dm_alert_note_do_f(GTD_ALERT_FRAME_RATE);
        SDL_Event e;
        while (hs_backend_event_next_f(&e, 0)) {}
    }
    void TearDown() override {
        edit_sequence::edit_sequence_tear_down();
        DanceCommandsTest::TearDown();
    }
    static int64_t setting(const char* name, int64_t fallback) {
        const char* value = std::getenv(name);
        return value && *value ? std::strtoll(value, nullptr, 10) : fallback;
    }
    timeline_runner_class runner_;
};

// The random edit sequences with every command kind, those of the windows (Cut, Copy and Paste,
// Clear, Retrograde, Edit Skeleton…, Replace Body Parts, Walk…) run through their handlers,
// Replace Body Parts chosen from its item in a figure editor left open for the steps after it:
// every step undoes and redoes byte for byte. ZV_EDIT_SEQUENCES sets how many,
// ZV_EDIT_SEQUENCE_FIRST the first seed and ZV_EDIT_SEQUENCE_STEPS their length.
TEST_F(EditSequenceCommands, HandlersUndoAndRedoExactly) {
    const int64_t first = setting("ZV_EDIT_SEQUENCE_FIRST", 1);
    const int64_t count = setting("ZV_EDIT_SEQUENCES", 15);
    const auto steps = static_cast<int32_t>(setting("ZV_EDIT_SEQUENCE_STEPS", 10));
    for (int64_t seed = first; seed < first + count; ++seed)
        ASSERT_EQ(edit_sequence::edit_sequence_seed_run(uint64_t(seed) * 7919, steps), "") << "seed " << seed;
}

// Seeds that once met a fault, each run to the step that met it: Replace Body Parts and Import
// Figures with an allocation failing while the human figure's joint maps were shared with it.
TEST_F(EditSequenceCommands, SeedsThatMetAFaultStayMended) {
    for (const auto& [seed, steps] : {std::pair{800314, 7}, std::pair{901291, 2}})
        EXPECT_EQ(edit_sequence::edit_sequence_seed_run(uint64_t(seed) * 7919, steps), "") << "seed " << seed;
}

} // namespace
