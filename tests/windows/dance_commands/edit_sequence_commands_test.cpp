#include "dance_commands_fixture.h"

#include <cstdlib>

#include "edit_motion/edit_sequence.h"
#include "edit_motion/geometry_edits.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_variables.h"
#include "paste_engine/paste_params.h"

namespace {

// Runs a command as the user would: a timeline of the dance shows the selection and channels,
// the command is dispatched there, and the window closes again. The clipboards are emptied after
// a paste so that nothing outlives a sequence.
class timeline_runner_class final : public edit_sequence::command_runner_class {
public:
    void run(int16_t command, int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL active, int32_t fail_at) override {
        const gm_2d_rect_type r{60, 20, 560, 900};
        const int32_t window = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document, &r, 0, "Sequence");
        if (window == -1) return;
        dn_dance_window_selection_set(window, selection);
        DT_DATA_HNDL channels = dw_dance_window_data_active_get_f(window);
        if (active)
            dt_data_copy_e(active, channels);
        else
            ac_data_active_set_all_e(channels, 1);
        hm_allocation_fail_after(fail_at);
        cm_command_do_f(command, 0, window, CM_PHASE_RUN);
        hm_allocation_fail_after(0);
        vw_view_window_dispose(window);
        if (command != DNC_COMMAND_COPY) {
            dnc_dance_clipboard_dispose();
            sr_scrap_zero();
        }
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
        // A map confirmed in the joint-map editor stays with the figure whatever is undone, like
        // a setting: the sequences assume across figures with the model's own answer.
        de_assume_hooks.reset();
        // The paste defaults the preferences keep from the first paste on are no leftover of a sequence.
        ASSERT_TRUE(psp_default_params_get_f());
    }
    void TearDown() override {
        edit_sequence::edit_sequence_tear_down();
        DanceCommandsTest::TearDown();
    }
    timeline_runner_class runner_;
};

// The random edit sequences with Cut, Copy and Paste, Clear and Retrograde run through their
// handlers in a timeline: every step undoes and redoes byte for byte. ZV_EDIT_SEQUENCES sets how many.
TEST_F(EditSequenceCommands, HandlersUndoAndRedoExactly) {
    const char* setting = std::getenv("ZV_EDIT_SEQUENCES");
    const int64_t count = setting && *setting ? std::strtoll(setting, nullptr, 10) : 15;
    for (int64_t seed = 1; seed <= count; ++seed) {
        edit_sequence::seeded_choices_class choices(uint64_t(seed) * 7919);
        std::vector<std::string> log;
        const std::string problem = edit_sequence::edit_sequence_run(choices, 8, &log);
        std::string text;
        for (const std::string& step : log) text += step + "\n";
        ASSERT_EQ(problem, "") << "seed " << seed << "\n" << text;
    }
}

} // namespace
