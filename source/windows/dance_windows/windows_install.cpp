/*
 * Connects the dance model, the dance documents and the edit code to window functions through
 * three sets of hooks, then runs the installs of the timeline, the picture window and the dance
 * commands. Each set is filled in a local structure and handed over in one install call.
 */
#include "dance_windows/windows_install.h"

#include "dance/dance_document.h"
#include "dance/dance_services.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_windows.h"
#include "edit_motion/edit_bracket.h"
#include "figure_drawing/key_frame_draw.h"
#include "pictures/pics_window.h"
#include "printing/dance_print.h"
#include "timeline/timeline_window.h"

namespace {

void update_minimal(int32_t document, int32_t window, DT_DATA_HNDL before, DT_DATA_HNDL after, int16_t kind,
                    DT_DATA_HNDL active) {
    dn_dance_windows_update_minimal(document, window, before, after, kind, active);
}

void attributes_update(int32_t document) {
    // The hook receives only a document, so the dancers to update come from that document's edit
    // undo selection.
    dw_dance_windows_update_attributes(document, de_dance_edit_undo_selection_get_f(document));
}

} // namespace

void wi_windows_install() {
    // Value-initialised, as are the two structures below, so members not assigned here keep their
    // defaults.
    DSV_DANCE_SERVICES_TYPE services{};
    services.number_of_frames_changed = dw_dance_windows_number_of_frames_changed;
    services.key_frame_do = ky_key_frame_do;
    services.dance_windows_update_minimal = update_minimal;
    dsv_dance_services.install(services);

    DND_DANCE_DOCUMENT_HOOKS documents{};
    documents.animate_window_find_f = dn_dance_animate_view_window_target_find_f;
    documents.window_selection_get_f = dn_dance_window_selection_get;
    documents.print_data_initialize_e = dp_print_data_initialize_e;
    dnd_dance_document_hooks.install(documents);

    DE_EDIT_HOOKS_TYPE edits{};
    edits.dance_windows_update_attributes = attributes_update;
    de_edit_hooks.install(edits);

    tl_time_line_install();
    pi_pics_window_install();
    dnc_dance_commands_install();
}
