// The window kinds the program's installs declare past the stored ones, each declared whole: its
// own class, its own template row, its operations when its windows show a dance, and Clone
// Window making a second window of it. The kinds are the program's own, so a new kind that
// leaves a step of its install out fails here.
#include <gtest/gtest.h>

#include "app/started_program_fixture.h"
#include "dance_windows/dance_window.h"
#include "dance_windows/window_operations.h"
#include "documents/document.h"
#include "platform/window_arrange.h"
#include "view_framework/view_windows.h"

namespace {

using WindowKinds = StartedProgramTest;

TEST_F(WindowKinds, EveryKindPastTheStoredOnesIsDeclaredWhole) {
    int32_t dance = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    const gm_2d_rect_type r{80, 40, 380, 440};
    for (int16_t kind = VW_WINDOW_KIND_LAST_STORED + 1; kind < VW_WINDOW_KIND_TABLE_SIZE; ++kind) {
        // A kind whose install declared its row or operations but not its class would still
        // open, as a blank plain window.
        const bool available = vw_view_window_kind_available_f(kind);
        if (!available && !vwt_template_declared_f(kind) && !dw_window_operations_get_f(kind)) continue;
        SCOPED_TRACE(kind);
        EXPECT_TRUE(vwt_template_declared_f(kind)) << "its install declares no template row";
        if (!available) {
            ADD_FAILURE() << "its install installs no class";
            continue;
        }
        const int32_t window = vw_view_window_create_f(kind, dance, &r, 0, "Declared");
        ASSERT_NE(window, -1) << error_first_text();
        if (dw_dance_window_class_member_f(vw_view_window_obj_get_f(window))) {
            EXPECT_NE(dw_window_operations_get_f(kind), nullptr) << "a dance window without operations";
        }
        vw_view_window_show(window);
        EXPECT_EQ(wc_window_command_function_clone(WC_COMMAND_CLONE, 0, window, CM_PHASE_ENABLE), 1);
        wc_window_command_function_clone(WC_COMMAND_CLONE, 0, window, CM_PHASE_RUN);
        int32_t clone = vw_view_window_find_f(dance, kind, -2, 0);
        if (clone == window) clone = vw_view_window_find_f(dance, kind, window, 0);
        EXPECT_NE(clone, -1) << "Clone Window made no second window";
        if (clone != -1) vw_view_window_dispose(clone);
        vw_view_window_dispose(window);
    }
    dc_document_dispose_f(dance, false);
}

} // namespace
