/*
 * Carries out Cut, Copy, Clear and Paste for dance windows, and the menu items that set the paste
 * defaults. A handler is called with a phase: enabling finds out whether the command applies,
 * running does the work, and another phase is answered as not handled. While a note is being
 * typed, Cut, Copy, Clear and plain Paste work on its text instead of on motion. Cut and Copy keep
 * the motion in a file-level handle and also offer it to the system clipboard. Paste turns its
 * source into a temporary document, settles parameters, frame rates and joint maps, and then edits
 * the dance between a begin and an end call. Window updates need the selection as it was, so it is
 * duplicated before a cut or a paste.
 */
#include "dance_commands/clipboard_commands.h"

#include <cstring>
#include <string>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/stance_palette.h"
#include "dance_commands/paste_special_dialog.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/geometry_edits.h"
#include "edit_motion/time_scaling.h"
#include "paste_engine/paste_engine.h"
#include "paste_engine/paste_params.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "skeleton/joint_groups.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "snap/snap.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_scrap.h"
#include "view_framework/view_windows.h"
#include "dance_windows/dance_command_lists.h"

namespace {

constexpr int16_t kClipboardAnyWindow = -1;
constexpr int32_t kPasteNoteLength = 256;

// The dance clipboard: the motion last cut or copied, and the first copied dancer's joint colours.
DT_DATA_HNDL dn_scrap_hndl;
// Filled by Copy alone. Cut, and a paste that takes in the system clipboard's motion, replace the
// motion and leave these colours as they were.
DT_DATA_HNDL dn_scrap_joint_color_map_hnld;

// A new kind of channel that can be cleared belongs in this list too: left out, it would count as
// active and be emptied by each single-channel Clear.
constexpr int32_t kClearChannels[] = {DT_DATA_KIND_KEY_BODY_ANGLES, DT_DATA_KIND_KEY_LOCATIONS,
                                      DT_DATA_KIND_KEY_HEIGHTS,     DT_DATA_KIND_KEY_TURNS,
                                      DT_DATA_KIND_DANCER_NOTES,    SNP_DATA_KIND_SNAP};

// The channel a Clear command empties; -1 for every one.
int32_t clear_channel(int16_t command) {
    // Clear and Clear All have no case of their own and reach the default, so both empty every
    // channel. The two snap commands share one channel.
    switch (command) {
    case DNC_COMMAND_CLEAR_BODY: return DT_DATA_KIND_KEY_BODY_ANGLES;
    case DNC_COMMAND_CLEAR_LOCATIONS: return DT_DATA_KIND_KEY_LOCATIONS;
    case DNC_COMMAND_CLEAR_TURNS: return DT_DATA_KIND_KEY_TURNS;
    case DNC_COMMAND_CLEAR_ALTITUDES: return DT_DATA_KIND_KEY_HEIGHTS;
    case DNC_COMMAND_CLEAR_NOTES: return DT_DATA_KIND_DANCER_NOTES;
    case DNC_COMMAND_CLEAR_SNAP_RECORDS:
    case DNC_COMMAND_CLEAR_SNAPS: return SNP_DATA_KIND_SNAP;
    default: return -1;
    }
}

// An active-channel record naming every channel, only `channel` active (all for -1): an unlisted
// kind would count as active. Null without memory.
DT_DATA_HNDL channels_create_f(int32_t channel) {
    // For the heights channel, heights are set active and the other five kinds inactive. The
    // handle is tested on each pass, so a failed creation falls through the loop and returns null.
    DT_DATA_HNDL active = ac_data_active_create_f();
    for (int32_t kind : kClearChannels)
        if (active && ac_data_active_set_e(active, kind, channel == -1 || channel == kind)) {
            // A half-filled record can't be used: the kinds not yet reached would still count as
            // active, and a Clear would empty them.
            dt_data_dispose(active);
            return DT_DATA_HNDL();
        }
    return active;
}

// The note being typed in the window, null when none.
te_text_edit_hndl note_edit_f(int32_t window) { return dw_dance_window_text_edit_hndl_get_f(window); }

bool selection_has_frames_f(DT_DATA_HNDL selection) { return dn_dance_selection_size_get_f(selection) > 0; }

// Takes over `motion`; null just empties the clipboard. The old motion is freed first, so the
// handle already held must not be passed in.
void clipboard_replace(DT_DATA_HNDL motion) {
    dt_data_dispose(dn_scrap_hndl);
    dn_scrap_hndl = motion;
}

// Both clipboards hold dance motion to paste.
bool motion_available_f() { return dn_scrap_hndl || sr_scrap_available_f(SR_KIND_DANCE); }

// The source of a paste as a temporary document (kind 7); -1 (an error pending, or nothing to
// paste) otherwise. Motion from a file carries the file's name as range notes when `comment`:
// they go in before the copy, whose own notes would name the file's untitled reading.
int32_t paste_source_document_f(const DNC_PASTE_REQUEST_TYPE* request, DT_DATA_HNDL* source_selection, bool comment) {
    // The caller owns both results, the document and the selection. On -1 `source_selection` is
    // left unwritten, so the caller must start it as null. A document can also come back with a
    // null selection when the duplicate fails, which the caller has to test for.
    DT_DATA_HNDL motion;
    if (request && request->file.name[0]) {
        const int32_t read = amf_animation_file_read_f(&request->file, true, true);
        if (read < 0) {
            // The general message is reported only when the reader left no error of its own, so
            // the more precise one is kept.
            if (!em_error_occurred_f()) em_error_report(6, 9);
            return -1;
        }
        dc_document_palette_menus_offer_f(read);
        // A request may name the part of the file to paste; without one, all dancers and all
        // frames are selected. Either way `all` belongs to this function, which is why it can be
        // disposed of below without touching the request.
        DT_DATA_HNDL all = request->source ? dt_data_duplicate_f(request->source) : dn_dance_selection_create_f();
        if (all && !request->source) {
            dn_dance_select_all_dancers_e(all, read, 0, 0);
            dn_dance_select_all_frames_f(all, read);
        }
        if (all && comment) {
            char name[kPasteNoteLength] = "";
            fmi_file_identifier_name_get_f(&request->file, name, sizeof name);
            dnc_dance_paste_notes_add(read, all, name);
        }
        // An error while the notes were added stops the paste here. The copy is made before the
        // file's document goes, since it is taken from that document's dancers.
        motion = all && !em_error_occurred_f() ? de_dance_edit_copy_f(read, all, DT_DATA_HNDL()) : DT_DATA_HNDL();
        dn_dance_selection_dispose(all);
        dc_document_dispose_f(read, false);
    } else {
        // The system clipboard's motion, checked as it is read, replaces the program's copy;
        // a clipboard that could not be read (damaged, or its owner silent) pastes nothing.
        // Read without asking first: a silent owner costs its wait once, not twice.
        if (DT_DATA_HNDL image = sr_scrap_dance_get_f())
            clipboard_replace(image);
        else if (em_error_occurred_f())
            return -1;
        // The temporary document is thrown away after the paste and its motion with it, so it gets
        // a duplicate and the clipboard can be pasted again.
        motion = dn_scrap_hndl ? dt_data_duplicate_f(dn_scrap_hndl) : DT_DATA_HNDL();
    }
    if (!motion) return -1;
    int32_t temporary = DC_NO_DOCUMENT;
    // A nonzero result is a failure. The motion has no document yet, so it has to be freed here.
    if (dc_document_create_e(DC_KIND_GENERIC, &temporary)) {
        dt_data_dispose(motion);
        return -1;
    }
    // From here on the document owns the motion; disposing of the document is enough.
    dc_document_data_hndl_set(temporary, motion);
    // The selection asked for wins over the one stored with the motion. It is duplicated in both
    // cases, so the caller can dispose of it without asking where it came from.
    DT_DATA_HNDL own = dt_data_field_hndl_get_f(motion, DT_DATA_KIND_DANCE_SELECTION);
    *source_selection = dt_data_duplicate_f(request && request->source ? request->source : own);
    return temporary;
}

// The parameters of a paste, a fixed-up copy owned by the caller; null when there are none.
DT_DATA_HNDL paste_params_get_f(const DNC_PASTE_REQUEST_TYPE* request) {
    // Parameters given in the request are written into a new record; otherwise the paste defaults
    // are duplicated. The paste may change its parameters, as when it drops the timing adjustment,
    // and must not change the request or the defaults by doing so.
    const bool given = request && request->parameters;
    DT_DATA_HNDL params = given ? create_paste_params_dir() : dt_data_duplicate_f(psp_default_params_get_f());
    if (params && given && !psp_paste_params_write_f(params, request->parameters)) {
        dt_data_dispose(params);
        return DT_DATA_HNDL();
    }
    if (params) dep_paste_params_fix(params);
    return params;
}

// Puts `text` on the clipboard item's label: the command's own name for 14, "Copy Picture" else.
void copy_item_text_set(bool motion) {
    // The label is set anew for both answers, so the command's own name comes back once motion can
    // be copied again.
    char text[256] = "";
    if (motion)
        cm_command_name_get_f(DNC_COMMAND_COPY, text);
    else
        st_string_get_f(text, DNC_STRING_COPY_PICTURE);
    cm_command_string_set(DNC_COMMAND_COPY, text);
}

// A picture of the window's first view on the clipboard; its error stays.
void view_picture_put(int32_t window) {
    if (vic_view_item_class* view = vi_view_item_hndl_get_f(window, 0)) vs_view_item_to_scrap_e(view);
}

} // namespace

// The clipboard keeps ownership: callers must not dispose of the handle, nor hold it across a cut,
// copy or paste, which may free it. Null when no motion is held.
DT_DATA_HNDL dnc_dance_clipboard_get_f() { return dn_scrap_hndl; }

// Owned by the clipboard in the same way, and freed by the next copy of motion. Null when the
// dancer copied first had no joint colours.
DT_DATA_HNDL dnc_dance_clipboard_joint_colors_get_f() { return dn_scrap_joint_color_map_hnld; }

// Frees motion and colours together and leaves both handles null. Copy calls it before filling
// them, so colours from an earlier copy can't stay beside new motion.
void dnc_dance_clipboard_dispose() {
    clipboard_replace(DT_DATA_HNDL());
    dt_data_dispose(dn_scrap_joint_color_map_hnld);
    dn_scrap_joint_color_map_hnld = DT_DATA_HNDL();
}

// Returns 0 when there is nothing to cut and 1 when the command applies or has run. Enabling
// returns before anything is changed.
uint8_t dn_command_function_dance_cut(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (te_text_edit_hndl note = note_edit_f(window)) {
        if (te_text_edit_selection_size_get_f(note) == 0) return 0;
        if (phase == CM_PHASE_RUN) {
            te_text_edit_text_cut(note);
            dc_document_changed_set(document);
        }
        return 1;
    }
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (!selection_has_frames_f(selection)) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    // The cut may change the window's own selection, and the update below needs the old and the
    // new one. The duplicate is taken before the clipboards are emptied, so running out of memory
    // here costs nothing.
    DT_DATA_HNDL before = dt_data_duplicate_f(selection);
    if (!before) return 0;
    // Both clipboards are emptied before the edit, so when the cut gives no motion, an older one
    // can't be pasted in its place.
    sr_scrap_zero();
    clipboard_replace(DT_DATA_HNDL());
    DT_DATA_HNDL active = dn_dance_window_data_active_get(window);
    if (DT_DATA_HNDL cut = de_dance_edit_cut_f(document, selection, active)) {
        // The clipboard owns the motion from here; the system clipboard is then offered the same
        // handle.
        clipboard_replace(cut);
        sr_scrap_dance_put_e(cut);
        // Failing to reach the system clipboard is not an error of the cut: the program's own copy
        // is enough to paste from.
        em_error_reset();
        cm_commands_enable_handle();
        dc_document_command_set(document, command);
        dn_dance_windows_update_minimal(document, window, before, selection, kClipboardAnyWindow, active);
    }
    dn_dance_selection_dispose(before);
    return 1;
}

// Copies note text or motion and returns 0 when neither is selected. The Copy command relies on
// that answer to choose between motion and a picture.
uint8_t dn_command_function_dance_copy_real_f(int16_t, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    if (te_text_edit_hndl note = note_edit_f(window)) {
        if (te_text_edit_selection_size_get_f(note) == 0) return 0;
        if (phase == CM_PHASE_RUN) te_text_edit_text_copy(note);
        return 1;
    }
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (!selection_has_frames_f(selection)) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const int32_t document = vw_view_window_document_id_get_f(window);
    sr_scrap_zero();
    dnc_dance_clipboard_dispose();
    // However many dancers are selected, the colours are taken from the first one in the
    // selection.
    DT_DATA_HNDL first = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    if (DT_DATA_HNDL colours = dt_data_field_hndl_get_f(first, DR_DATA_KIND_JOINT_COLORS))
        dn_scrap_joint_color_map_hnld = dt_data_duplicate_f(colours);
    // Assigned directly, because the dispose call above has already freed the old motion.
    dn_scrap_hndl = de_dance_edit_copy_f(document, selection, dn_dance_window_data_active_get(window));
    // Once the motion is on the system clipboard, a picture of the view is added for programs that
    // can't read motion. An error from the picture is dropped since the motion is there; an error
    // from the motion itself stays pending.
    if (dn_scrap_hndl && !em_error_occurred_f() && !sr_scrap_dance_put_e(dn_scrap_hndl)) {
        view_picture_put(window);
        em_error_reset();
    }
    return 1;
}

// Always returns 1 for the phases it handles: with no motion or text selected, Copy still has the
// view's picture to offer, and its label says so.
uint8_t dn_command_function_dance_copy(int16_t command, intptr_t parameter, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const bool motion = dn_command_function_dance_copy_real_f(command, parameter, window, phase) == 1;
    // Reached when no frames are selected, or when a note is open with no text selected. The
    // system clipboard is emptied, but the program's own motion from an earlier cut or copy stays.
    if (!motion && phase == CM_PHASE_RUN) {
        sr_scrap_zero();
        view_picture_put(window);
    }
    // What the clipboard now holds turns Paste and Paste Special on, as after Cut.
    if (phase == CM_PHASE_RUN) cm_commands_enable_handle();
    copy_item_text_set(motion);
    return 1;
}

// Serves the whole family of Clear commands; the command number decides which channels are
// emptied. It also keeps the submenu of channels in step with the window, which is why menu calls
// come before the early returns.
uint8_t dn_command_function_dance_clear(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (te_text_edit_hndl note = note_edit_f(window)) {
        // Note text has no channels, so Clear becomes a plain item while a note is open.
        if (command == DNC_COMMAND_CLEAR) cm_command_submenu_set(command, 0);
        mn_item_enable_set(DNC_MENU_CLEAR_CHANNELS, 0, false);
        if (te_text_edit_selection_size_get_f(note) == 0) return 0;
        if (phase == CM_PHASE_RUN) {
            te_text_edit_text_delete(note);
            dc_document_changed_set(document);
        }
        return 1;
    }
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const bool dance = dc_document_kind_get_f(document) == DC_KIND_DANCE;
    // Channels are offered for dance documents only; in other kinds Clear empties everything at
    // once.
    if (command == DNC_COMMAND_CLEAR) cm_command_submenu_set(command, dance ? DNC_MENU_CLEAR_CHANNELS : 0);
    if (!selection_has_frames_f(selection)) {
        mn_item_enable_set(DNC_MENU_CLEAR_CHANNELS, 0, false);
        return 0;
    }
    mn_item_enable_set(DNC_MENU_CLEAR_CHANNELS, 0, dance);
    if (phase == CM_PHASE_ENABLE) return 1;
    // Clear Body gives a record with body angles alone active, Clear All one with every kind
    // active. If it can't be made, the dance has not been touched yet.
    DT_DATA_HNDL channels = channels_create_f(clear_channel(command));
    if (!channels) return 0;
    de_dance_edit_clear(document, selection, channels);
    dc_document_command_set(document, command);
    // The same selection is passed as the old and the new one, and the channel record tells the
    // windows what was emptied. It can be freed only after this call.
    dn_dance_windows_update_minimal(document, window, selection, selection, kClipboardAnyWindow, channels);
    dt_data_dispose(channels);
    return 1;
}

// Serves plain Paste, Paste Special and the pastes asked for with a request. The checks up to the
// enable return change no motion. After that there is no early return: failures turn `go` false
// and all paths meet at the cleanup.
uint8_t dn_command_function_dance_paste(int16_t command, intptr_t parameter, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    if (phase == CM_PHASE_ENABLE && command == DNC_COMMAND_PASTE_SPECIAL) {
        char text[256] = "";
        cm_command_string_set(command, st_string_get_f(text, PSD_STRING_ITEM_TEXT));
    }
    const int32_t document = vw_view_window_document_id_get_f(window);
    // Only plain Paste goes into an open note; the other paste commands go on with motion.
    if (te_text_edit_hndl note = command == DNC_COMMAND_PASTE ? note_edit_f(window) : te_text_edit_hndl()) {
        if (!te_text_edit_scrap_size_get_f()) return 0;
        if (phase == CM_PHASE_RUN) {
            te_text_edit_text_paste(note);
            dc_document_changed_set(document);
        }
        return 1;
    }
    // The two menu commands carry no request, so their parameter is ignored. For the others it
    // must be null or point to a request that lives until this handler returns.
    const auto* request = command == DNC_COMMAND_PASTE || command == DNC_COMMAND_PASTE_SPECIAL
                              ? nullptr
                              : reinterpret_cast<const DNC_PASTE_REQUEST_TYPE*>(parameter);
    DT_DATA_HNDL destination =
        request && request->destination ? request->destination : dn_dance_window_selection_get(window);
    if (!destination) return 0;
    // A paste with a request is not stopped here, since it may bring a file and need no clipboard
    // at all. If its source turns out empty, the source document comes back as -1.
    if ((command == DNC_COMMAND_PASTE || command == DNC_COMMAND_PASTE_SPECIAL) && !motion_available_f()) return 0;
    // Paste Special needs at least one dancer selected. Plain Paste goes on without any, a case
    // the update after the paste treats separately.
    if (command == DNC_COMMAND_PASTE_SPECIAL && dn_dance_selection_count_get_f(destination) == 0) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;

    DT_DATA_HNDL params = paste_params_get_f(request);
    PSP_PASTE_PARAM_TYPE_STRUCT settings{};
    const bool read = params && psp_paste_params_read_f(params, &settings);
    DT_DATA_HNDL source_selection{};
    const int32_t source = read ? paste_source_document_f(request, &source_selection, !settings.don_t_comment) : -1;
    // A request without questions leaves out the frame rate alert and the joint map step alike.
    const bool asks = !(request && request->no_questions);
    bool go = source >= 0 && source_selection && selection_has_frames_f(source_selection);
    if (go && (command == DNC_COMMAND_PASTE_SPECIAL || command == DNC_COMMAND_PASTE_SPECIAL_REQUEST)) {
        // The dialog edits (and tries) the last paste's parameters; OK pastes with them.
        go = psd_paste_special_dialog_class::do_f(document, destination, source, source_selection,
                                                  psp_previous_params_get_f(), dc_document_data_hndl_get_f(source));
        // The dialog may have let the window go.
        destination = dn_dance_window_selection_get(window);
        DT_DATA_HNDL chosen = go ? dt_data_duplicate_f(psp_previous_params_get_f()) : DT_DATA_HNDL();
        // If the window has meanwhile lost its selection or shows another document, the paste is
        // given up rather than made somewhere else.
        go = chosen && destination && vw_view_window_document_id_get_f(window) == document;
        // The choice replaces the parameters made earlier, so there is still one handle to free at
        // the end. Being a duplicate, it can be fixed up without altering the remembered ones.
        if (chosen) {
            dt_data_dispose(params);
            params = chosen;
            dep_paste_params_fix(params);
        }
    }
    // Questions and cancelling come before the edit begins, so a cancelled paste leaves the
    // destination's motion as it was.
    go = go && dnc_paste_prepare_f(document, destination, source, source_selection, params, asks, asks);
    DT_DATA_HNDL before = go ? dt_data_duplicate_f(destination) : DT_DATA_HNDL();
    if (before && de_dance_edit_begin_f(document)) {
        // The result is kept in a variable so that the end call is made even when the paste fails.
        // Testing `pasted` first in the condition below would leave the edit open.
        const bool pasted = dep_dance_edit_paste_f(document, destination, source, source_selection, params);
        if (de_dance_edit_end_f(document, command) && pasted)
            dnc_update_all_f(document, window, destination, before, source_selection);
    }
    dn_dance_selection_dispose(before);
    // Run for a failed paste too, because reading the source may have replaced the program's
    // clipboard.
    cm_commands_enable_handle();
    if (source >= 0) {
        dc_document_dispose_f(source, false);
        dn_dance_selection_dispose(source_selection);
    }
    dt_data_dispose(params);
    return 1;
}

// Settles what must be known before a paste, and returns false when the user cancels or an error
// is pending. The parameters may come back changed. Stance names become notes last, once nothing
// can be cancelled, but still before the paste copies the source's notes.
bool dnc_paste_prepare_f(int32_t destination_document, DT_DATA_HNDL destination, int32_t source_document,
                         DT_DATA_HNDL source_selection, DT_DATA_HNDL parameters, bool ask, bool joint_maps) {
    PSP_PASTE_PARAM_TYPE_STRUCT settings{};
    if (!psp_paste_params_read_f(parameters, &settings) ||
        !dnc_paste_params_verify_f(destination_document, destination, source_document, source_selection, parameters,
                                   ask))
        return false;
    if (joint_maps && !dnc_joint_maps_get_f(destination_document, destination, source_document, source_selection,
                                            settings.always_show_joint_maps, parameters))
        return false;
    dnc_dance_convert_stance_names_to_notes(source_document, source_selection);
    return !em_error_occurred_f();
}

// Decides how a faster source is fitted to a slower dance and writes the decision into
// `parameters`. With 30 frames a second pasted into 15 the ratio is 0.5: the source is compressed
// if it can be, otherwise the user is asked. With 15 into 30 the ratio is 2.0 and the parameters
// stay as they are. Returns false when the parameters can't be read or the user cancels.
bool dnc_paste_params_verify_f(int32_t destination_document, DT_DATA_HNDL destination, int32_t source_document,
                               DT_DATA_HNDL source_selection, DT_DATA_HNDL parameters, bool ask) {
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    if (!psp_paste_params_read_f(parameters, &p)) return false;
    bool keep = true;
    // Pasting selected joints or a joint group fits the clipboard to the dance without asking,
    // provided both selections have frames. A group of 255 means that no group is chosen.
    if ((p.selected_joints_only || p.group_selection != 255) && selection_has_frames_f(destination) &&
        selection_has_frames_f(source_selection)) {
        p.adjust_timing = p.adjust_clipboard = 1;
    } else if (p.adjust_timing) {
        const int32_t to = dn_dance_frame_rate_get_f(destination_document);
        const int32_t from = dn_dance_frame_rate_get_f(source_document);
        // A source rate of 1 is not converted and counts as equal. A destination rate of 1 does
        // give a ratio below 1, and the timing adjustment is then dropped further down without a
        // question.
        const double ratio = from == 1 || from == to ? 1.0 : double(to) / double(from);
        if (ratio < 1.0) {
            if (p.adjust_clipboard) {
                // The first selected dancer's range is used for the trial on every dancer. One
                // dancer that can't be compressed is enough to turn the clipboard's adjustment off
                // and end the loop.
                int32_t start = 0, end = 0;
                dn_dance_selection_get_f(source_selection, dn_dance_selection_dancer_id_get_f(source_selection, 0),
                                         &start, &end);
                const DT_SELECTION_TYPE range{start, end, start, end};
                const int32_t dancers = dn_dancer_count_get_f(source_document);
                // By place: the clipboard's dancers keep the ids they had in the dance copied from.
                for (int32_t index = 0; index < dancers && p.adjust_clipboard; ++index)
                    // Only asked: the paste itself compresses the source to the destination's rate.
                    if (!kye_key_frame_selection_compress_f(dn_dancer_hndl_indexed_get_f(source_document, index), 0,
                                                            &range, DT_DATA_HNDL(), ratio, true))
                        p.adjust_clipboard = 0;
                // A failed trial is an answer, not an error. Left pending, it would make the final
                // check of the preparation refuse the paste.
                em_error_reset();
            }
            // Reached when adjusting the clipboard was off from the start or has just proved
            // impossible.
            if (!p.adjust_clipboard) {
                if (!ask || to == 1 || from == 1) {
                    p.adjust_timing = 0;
                } else {
                    // The answer that keeps the timing changes this dance: the alert names its new rate.
                    const std::string faster = std::to_string(from), own = std::to_string(to);
                    dm_parameter_text_set(faster.c_str(), own.c_str(), "", "");
                    // Answer 2 cancels the paste and 3 pastes without adjusting the timing. Any
                    // other answer keeps the adjustment on while the clipboard's stays off.
                    const int16_t answer = dm_alert_note_do_f(DNC_ALERT_FRAME_RATE_SLOWER);
                    if (answer == 2) keep = false;
                    if (answer == 3) p.adjust_timing = 0;
                }
            }
        }
    }
    // `p` is a local copy, so the paste learns of the decisions only through this write.
    psp_paste_params_write_f(parameters, &p);
    return keep;
}

// Goes through the selected destination dancers and, where the paired source has another skeleton,
// finds a joint map and may show it for editing. Returns false when no map can be had or the user
// cancels; maps confirmed for earlier dancers stay stored.
bool dnc_joint_maps_get_f(int32_t destination_document, DT_DATA_HNDL destination, int32_t source_document,
                          DT_DATA_HNDL source_selection, int16_t question_mode, DT_DATA_HNDL parameters) {
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    p.group_selection = 255;
    if (parameters) psp_paste_params_read_f(parameters, &p);
    const int32_t sources = dn_dancer_count_get_f(source_document);
    const int32_t dancers = dn_dancer_count_get_f(destination_document);
    int32_t from = 0;
    // Source dancers are dealt out in turn, and the turn also advances past unselected dancers.
    // With 2 sources and 5 dancers the pairing is 0, 1, 0, 1, 0, so dancer 3 gets source 1 even
    // when it alone is selected. The test on `sources` keeps the remainder from dividing by zero.
    for (int32_t id = 0; id < dancers && sources > 0; ++id, from = (from + 1) % sources) {
        if (!dr_dancer_selection_get_f(destination, id)) continue;
        DT_DATA_HNDL target = dn_dancer_hndl_get_f(destination_document, id);
        DT_DATA_HNDL origin = dn_dancer_hndl_get_f(source_document, from);
        SK_SKELETON_HNDL to = ky_key_frame_skeleton_get_f(target);
        SK_SKELETON_HNDL of = ky_key_frame_skeleton_get_f(origin);
        int32_t start = 0, end = 0;
        if (!source_selection || !dn_dance_selection_get_f(source_selection, from, &start, &end)) start = 0;
        // Only the existence of a pose at the start frame matters here; its values are freed at
        // once. A dancer with none is passed over without a map.
        SJV_VALUES_HNDL pose =
            jtm_joint_mapping_needed_f(of, to) ? dr_dancer_frame_joints_values_get_f(origin, start) : SJV_VALUES_HNDL();
        if (pose) {
            sjv_joints_values_dispose(pose);
            // A duplicate, so editing it changes no stored map until it is confirmed. It is freed
            // below whatever the answer.
            JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(of, to);
            if (!map) return false;
            bool show = false;
            // Mode 0 shows the map if Shift is held or the map itself asks for it, 1 shows it each
            // time, and 3 only when no map is found in either direction. Other modes use the best
            // map without showing it.
            switch (question_mode) {
            case 0: show = ut_shift_key_down_f() || jtm_joint_map_show_editor_get_f(map); break;
            case 1: show = true; break;
            case 3:
                show = !sjm_skeleton_joint_map_find_f(of, to, 0) && !sjm_skeleton_joint_map_find_f(to, of, 0);
                break;
            default: break;
            }
            bool confirmed = true;
            if (show) {
                // An answer that is neither confirmed nor cancelled lets the paste go on without
                // storing the edited map.
                const int16_t answer = de_assume_hooks.get().joint_map_edit(map, of, to);
                confirmed = answer != DE_JOINT_MAP_EDIT_CANCELLED;
                if (answer == DE_JOINT_MAP_EDIT_CONFIRMED) sjm_skeletons_joint_map_store_e(of, to, map);
            }
            dt_data_dispose(map);
            if (!confirmed) return false;
        }
        if (p.group_selection != 255) grs_group_selection_map_f(p.group_selection, to);
    }
    return true;
}

// Writes `text` as a note over each selected dancer's own range; dancers outside the selection get
// none. Empty text adds nothing, and the first pending error ends the loop.
void dnc_dance_paste_notes_add(int32_t source_document, DT_DATA_HNDL source_selection, const char* text) {
    if (!text || !text[0]) return;
    const int32_t dancers = dn_dancer_count_get_f(source_document);
    for (int32_t id = 0; id < dancers && !em_error_occurred_f(); ++id) {
        int32_t start = 0, end = 0;
        if (dn_dance_selection_get_f(source_selection, id, &start, &end))
            de_dancer_range_notes_add(dn_dancer_hndl_get_f(source_document, id), text, start, end, 0);
    }
}

// Brings the windows up to date after a paste and records in the dance which frames the pasted
// motion now covers. `before` must be the selection from before the paste, as its start and its
// dancers say where the motion went.
bool dnc_update_all_f(int32_t document, int32_t window, DT_DATA_HNDL destination, DT_DATA_HNDL before,
                      DT_DATA_HNDL source_selection) {
    de_dance_edit_number_of_frames_update_f(document);
    const int32_t count = dn_dance_selection_count_get_f(before);
    // No dancer was selected before the paste, so there is no old range to compare or remember.
    // The windows are updated as a whole and the change in the number of dancers is announced.
    if (count == 0) {
        dn_dance_windows_update(document, kClipboardAnyWindow, nullptr, nullptr, kClipboardAnyWindow);
        dc_document_changed_set(document);
        dn_dancer_count_change_handle(document);
        return true;
    }
    dn_dance_windows_update_minimal(document, window, before, destination, kClipboardAnyWindow, nullptr);
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(document);
    DT_DATA_HNDL pasted = dt_data_duplicate_f(source_selection);
    if (!dance || !pasted) {
        dn_dance_selection_dispose(pasted);
        return false;
    }
    // Shifts the pasted ranges to where they landed. If the source covered frames 20 to 50 and the
    // old selection started at 100, the move is 80 and the range becomes 100 to 130.
    dn_dance_selection_move(pasted, dn_dance_selection_start_get_f(before) - dn_dance_selection_start_get_f(pasted));
    DT_DATA_HNDL last = dn_dance_selection_create_f();
    // Dancers are paired by their place in the two selections, and the shorter one sets the end:
    // with 3 selected and 2 pasted, two entries are made. Each takes its id from the destination
    // and its frames from the source.
    for (int32_t i = 0; last && i < count && i < dn_dance_selection_count_get_f(pasted); ++i) {
        int32_t start = 0, end = 0;
        dn_dance_selection_get_f(pasted, dn_dance_selection_dancer_id_get_f(pasted, i), &start, &end);
        dn_dance_selection_insert_e(last, dn_dance_selection_dancer_id_get_f(before, i), start, end);
    }
    if (last) {
        // A dance that already has a remembered selection gets its contents replaced; otherwise a
        // duplicate is added. Either way `last` still belongs to this function.
        if (DT_DATA_HNDL own = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCE_SELECTION))
            dt_data_copy_e(last, own);
        else
            dt_data_element_insert_duplicate_e(dance, last, -1);
    }
    const bool kept = last != nullptr;
    dn_dance_selection_dispose(last);
    dn_dance_selection_dispose(pasted);
    return kept;
}

// Turns the stance names of dancer 0 into notes on the same frames, within the selected range,
// both ends included. Other dancers are not looked at. Nothing happens if that dancer has no names
// or is not in the selection.
void dnc_dance_convert_stance_names_to_notes(int32_t source_document, DT_DATA_HNDL source_selection) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(source_document, 0);
    DT_DATA_HNDL names = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_STANCE_NAME_ARRAY);
    int32_t start = 0, end = 0;
    if (!names || !dn_dance_selection_get_f(source_selection, 0, &start, &end)) return;
    for (int32_t frame = start; frame <= end && !em_error_occurred_f(); ++frame) {
        // The names are looked up by frame number; a frame without a name gives a negative index
        // and is skipped.
        const int32_t index = dt_data_element_index_equal_get_f(names, frame);
        if (index < 0) continue;
        char name[SN_NAME_SIZE];
        // The name lies right behind the element's header. It is copied out so that it can be
        // ended with a zero even when it fills the whole field, and so that the text stays apart
        // from the dancer's data while the note is written to that dancer.
        std::memcpy(name, dt_data_element_index_ptr_get_f(names, index) + sizeof(DT_ELEMENT_HEADER_TYPE), sizeof name);
        name[SN_NAME_SIZE - 1] = 0;
        drf_dancer_frame_note_set_e(dancer, frame, name, 1, 0);
    }
}

// Runs the items that set the paste defaults. Each case changes the local copy when running and
// then works out the check mark from it, so the mark shows the new state; when enabling it shows
// the current one.
uint8_t dnc_command_function_paste_defaults_f(int16_t command, intptr_t, int32_t, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL defaults = psp_default_params_get_f();
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    if (!defaults || !psp_paste_params_read_f(defaults, &p)) return 0;
    const bool run = phase == CM_PHASE_RUN;
    bool checked = false;
    switch (command) {
    case DNC_COMMAND_LOCATION_RELATIVE:
    case DNC_COMMAND_LOCATION_ABSOLUTE: {
        // Relative and absolute are a pair: each item sets its own value rather than toggling, so
        // choosing the checked one again changes nothing.
        const boolean value = command == DNC_COMMAND_LOCATION_ABSOLUTE;
        if (run) p.location_absolute = value;
        checked = p.location_absolute == value;
        break;
    }
    case DNC_COMMAND_FACING_RELATIVE:
    case DNC_COMMAND_FACING_ABSOLUTE:
    case DNC_COMMAND_FACING_PATH: {
        const char mode = command == DNC_COMMAND_FACING_RELATIVE   ? PSP_FACING_MODE_RELATIVE
                          : command == DNC_COMMAND_FACING_ABSOLUTE ? PSP_FACING_MODE_ABSOLUTE
                                                                   : PSP_FACING_MODE_USE_PATH_DIRECTION;
        if (run) p.facing_mode = mode;
        checked = p.facing_mode == mode;
        break;
    }
    case DNC_COMMAND_SCALE_FLOOR:
        // Both floor axes follow the x value, so they can't end up different: x at 0 sets both to
        // 2, and any other x sets both back to 0. The item is checked at 0.
        if (run) p.scale_x_kind = p.scale_z_kind = p.scale_x_kind == 0 ? 2 : 0;
        checked = p.scale_x_kind == 0;
        break;
    case DNC_COMMAND_SCALE_HEIGHT:
        if (run) p.scale_y_kind = p.scale_y_kind == 0 ? 2 : 0;
        checked = p.scale_y_kind == 0;
        break;
    case DNC_COMMAND_ADJUST_TIMING:
        if (run) p.adjust_timing = !p.adjust_timing;
        checked = p.adjust_timing;
        break;
    case DNC_COMMAND_ADD_COMMENTS:
        if (run) p.don_t_comment = !p.don_t_comment;
        // The stored setting is the negative one, so the mark is its opposite.
        checked = !p.don_t_comment;
        break;
    default: return 1; // the item holding the submenu
    }
    if (run) {
        // Written into the shared defaults, which a paste without its own parameters duplicates.
        // Enabling the commands again lets the other items of a group update their marks.
        psp_paste_params_write_f(defaults, &p);
        cm_commands_enable_handle();
    }
    cm_command_check_set(command, checked);
    return 1;
}

namespace {

// The clipboard commands' rows, each with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kClipboardRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CUT, dn_command_function_dance_cut, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_COPY, dn_command_function_dance_copy, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_PASTE, dn_command_function_dance_paste, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR_ALL, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR_BODY, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR_LOCATIONS, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR_TURNS, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR_ALTITUDES, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR_NOTES, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DNC_COMMAND_PASTE_FILE, dn_command_function_dance_paste, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DNC_COMMAND_PASTE_DEFAULT, dn_command_function_dance_paste, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DNC_COMMAND_PASTE_SPECIAL_REQUEST, dn_command_function_dance_paste, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DNC_COMMAND_PASTE_BROWSER, dn_command_function_dance_paste, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR_SNAP_RECORDS, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_CLEAR_SNAPS, dn_command_function_dance_clear, 1, 0}},
    {DNC_LIST_STAGE_SELECTION | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_CAMERA_SELECTION,
     {DNC_COMMAND_PASTE_SPECIAL, dn_command_function_dance_paste, 1, 0}},
};

} // namespace

// Several rows share one handler, which tells its commands apart by the number it is passed. A new
// Clear or Paste command therefore needs its row here as well as its place in the handler.
void dnc_clipboard_command_rows_install() { dnc_command_rows_install(kClipboardRows); }
