/*
 * Shows a sequence of numbered pictures in a window and plays it as an animation. Each window's
 * user data names a record holding the sequence, the first picture's number and the current frame,
 * and the handlers find their way back to it from the window. Opening a file fills that record;
 * drawing loads the current picture from its file each time and disposes it again. Playing runs on
 * the view's idle time: the animate command starts it, the idle handler draws and advances, and
 * stopping clears it. Windows can share a sequence, so it is closed only after a search finds no
 * other window using it.
 */
#include "pictures/pics_window.h"

#include <algorithm>

#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_windows.h"
#include "control_panel/control_panel_window.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "documents/preferences.h"
#include "file/picture_sequences.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/pictures.h"
#include "platform/window_arrange.h"

namespace {

constexpr int16_t kPiScrollBarRoom = 16; // right and bottom, beside the pictures view
constexpr int16_t kPiOffsetLeft = 4;
constexpr int16_t kPiOffsetTop = 20;
constexpr int16_t kPiSmallest = 64;
constexpr int32_t kPiTicksPerMinute = 3600;

// Gives an empty handle for a missing window, a window of another kind, or one whose record was
// never made or is already disposed. The handlers rely on this single test before they touch the
// record.
PI_PICS_WINDOW_HNDL pi_record_of_window(const vwc_view_window_class* window) {
    if (!window || window->kind_get_f() != VW_WINDOW_KIND_PICTURES) return {};
    const PI_PICS_WINDOW_HNDL record(static_cast<uint32_t>(window->user_data_get_f()));
    return *record ? record : PI_PICS_WINDOW_HNDL();
}

PI_PICS_WINDOW_HNDL pi_record_of(int32_t window) { return pi_record_of_window(vw_view_window_obj_get_f(window)); }

vic_view_item_class* pi_view_of(int32_t window) { return vi_view_item_hndl_get_f(window, PI_ITEM_PICTURES_VIEW); }

// Whether the window's pictures are being played: the view takes idle time only then.
bool pi_playing_f(const vic_view_item_class* view) { return view && view->idle_flag_get_f(); }

// The picture of the window's current frame; null when the sequence has none.
pic_picture_hndl pi_frame_picture_load_f(PI_PICS_WINDOW_HNDL record) {
    // Frames count from 0 and pictures from the first id: with a first id of 128, frame 3 is
    // picture 131. The range is checked in 32 bits before the number is narrowed to 16. The caller
    // owns the loaded picture and must dispose it.
    const int32_t number = (*record)->first_picture_id + (*record)->current_frame;
    FM_FILE_IDENTIFIER_TYPE file;
    if (number < 0 || number > PSQ_PICTURE_ID_MAX ||
        !psq_picture_file_get_f((*record)->resource_file, int16_t(number), &file))
        return nullptr;
    mms_safe_allocate_class guard(1);
    return pic_picture_file_load_f(&file);
}

// Draws before returning instead of leaving it to a later update, so a played frame is on screen
// before the count moves on.
void pi_view_draw_now(vic_view_item_class* view) {
    vi_in_view_port(view, [&] {
        view->touch(nullptr);
        view->update(false);
    });
}

const PF_PREFERENCES_TYPE* pi_preferences_get_f() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record ? reinterpret_cast<const PF_PREFERENCES_TYPE*>(*record) : nullptr;
}

bool pi_continuous_play_f() {
    const PF_PREFERENCES_TYPE* preferences = pi_preferences_get_f();
    return preferences && preferences->continuous_play;
}

// Ticks from one played frame to the next: the frame rate new dances get (frames a minute).
int32_t pi_frame_ticks_get_f() {
    const PF_PREFERENCES_TYPE* preferences = pi_preferences_get_f();
    // A missing preferences record or a rate that is not positive falls back to the default, which
    // also keeps the division below from dividing by zero.
    const int32_t rate = preferences && preferences->frame_rate > 0 ? preferences->frame_rate : DN_DEFAULT_FRAME_RATE;
    // A rate of 1800 frames a minute gives 2 ticks a frame. Rates above 3600 would round down to
    // 0, so one tick is the shortest step.
    return std::max<int32_t>(1, kPiTicksPerMinute / rate);
}

// The window's rectangle for a first picture of that frame: moved into the area the document
// windows use, with room for the scroll bars, and kept inside that area.
gm_2d_rect_type pi_window_rect_get_f(const gm_2d_rect_type& frame) {
    // For an area from (20, 0) to (600, 800), top and left first, and a picture 200 high and 300
    // wide at the origin, the window gets top 40, left 4, bottom 256 and right 320. A picture 1000
    // high would be cut off at 600. The inner maximum leaves at least 64 pixels from the offset
    // corner when the area itself is tiny.
    gm_2d_rect_type area{};
    wa_window_arrange_background_layer_rect_get(&area);
    const int32_t top = area.top + kPiOffsetTop, left = area.left + kPiOffsetLeft;
    const int32_t height = std::max<int32_t>(frame.bottom - frame.top + kPiScrollBarRoom, kPiSmallest);
    const int32_t width = std::max<int32_t>(frame.right - frame.left + kPiScrollBarRoom, kPiSmallest);
    return {int16_t(top + frame.top), int16_t(left + frame.left),
            int16_t(std::min<int32_t>(top + frame.top + height, std::max<int32_t>(area.bottom, top + kPiSmallest))),
            int16_t(std::min<int32_t>(left + frame.left + width, std::max<int32_t>(area.right, left + kPiSmallest)))};
}

// The answer of a command handler without its own enable query.
uint8_t pi_phase_answer(char phase) {
    // Says yes to the enable query whatever the window's state, so a handler that depends on that
    // state has to answer the query itself.
    return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN ? 1 : CM_PHASE_NOT_HANDLED;
}

// The entry with command -1 ends the list and must stay last.
CM_COMMAND_ENTRY_TYPE pi_command_entries[] = {
    {PI_COMMAND_CLOSE, pi_pics_view_command_function_close, 0, 0},
    {PI_COMMAND_COPY, pi_pics_view_command_function_copy, 0, 0},
    {PI_COMMAND_ANIMATE, pi_pics_view_command_function_animate, 1, 0},
    {PI_COMMAND_STOP, pi_pics_view_command_function_stop, 1, 0},
    {DW_COMMAND_FIRST_FRAME, dw_dance_window_command_function_frame_change, 1, 0},
    {DW_COMMAND_NEXT_FRAME, dw_dance_window_command_function_frame_change, 1, 0},
    {DW_COMMAND_PREVIOUS_FRAME, dw_dance_window_command_function_frame_change, 1, 0},
    {DW_COMMAND_LAST_KEY_FRAME, dw_dance_window_command_function_frame_change, 1, 0},
    {DW_COMMAND_GOTO, dw_dance_window_command_function_goto, 0, 0},
    {-1, nullptr, 0, 0},
};

} // namespace

// Activating and deactivating share one handler from the dance windows. The end key closes the
// table.
const FN_TABLE_RECORD_TYPE pi_window_function_table[] = {
    fn_entry(VW_MESSAGE_CREATE, &pi_pics_window_function_create),
    fn_entry(VW_MESSAGE_DISPOSE, &pi_pics_window_function_dispose),
    fn_entry(VW_MESSAGE_SAVE, &pi_pics_window_function_save),
    fn_entry(VW_MESSAGE_RESTORE, &pi_pics_window_function_restore),
    fn_entry(VW_MESSAGE_ACTIVATE, &dw_dance_window_function_activate_change),
    fn_entry(VW_MESSAGE_DEACTIVATE, &dw_dance_window_function_activate_change),
    {FN_END_KEY, nullptr},
};

const FN_TABLE_RECORD_TYPE pi_pics_window_view_item_function_table[] = {
    fn_entry(VI_MESSAGE_DRAW, &pi_pics_view_function_draw),
    fn_entry(VI_MESSAGE_IDLE, &pi_pics_view_function_idle),
    {FN_END_KEY, nullptr},
};

CM_COMMAND_TABLE_TYPE pi_pics_window_command_table = {
    0, 0, CM_TARGET_WINDOW, -1, VW_WINDOW_KIND_PICTURES, VW_LAYER_ANY, 1, 0, {}, pi_command_entries};

// The tables are handed over by address, which is why they are globals and not built here.
void pi_pics_window_install() {
    pi_pics_window_operations_install();
    vwt_function_table_install(VW_WINDOW_KIND_PICTURES, pi_window_function_table);
    vit_function_table_install(PI_ITEM_KIND_PICTURES_VIEW, pi_pics_window_view_item_function_table);
    ct_command_table_directory_install(CT_PI_PICS_WINDOW_COMMAND_TABLE, &pi_pics_window_command_table);
}

// Opening ----------------------------------------------------------------------------------------

bool pi_pics_file_open(const FM_FILE_IDENTIFIER_TYPE* file, int16_t) {
    const int16_t sequence = psq_sequence_open_f(file);
    if (sequence < 0) return em_error_occurred_f();
    // When a window already shows this sequence it is brought forward, and no second one is made.
    if (const int32_t shown = pi_pics_window_find(-1, sequence); shown != -1) {
        vw_view_window_select(shown);
        return em_error_occurred_f();
    }
    // The sequence stays open only while a window shows it.
    auto failed = [&] {
        // Asks whether a window shows the sequence before closing it, and returns true, this
        // function's answer for an error, so that callers can return its result directly.
        if (pi_pics_window_find(-1, sequence) == -1) psq_sequence_close(sequence);
        return true;
    };
    int16_t first = PI_FIRST_PICTURE_ID;
    FM_FILE_IDENTIFIER_TYPE picture_file;
    // Sequences start at one of two numbers. The older one is tried when the first is missing, and
    // the next test covers both cases: it also leaves picture_file naming the picture whose frame
    // sizes the window.
    if (!psq_picture_file_get_f(sequence, first, &picture_file)) first = PI_FIRST_PICTURE_ID_OLD;
    if (!psq_picture_file_get_f(sequence, first, &picture_file)) {
        failed();
        dm_alert_note_do_f(PI_ALERT_NO_PICTURES);
        em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
        return true;
    }
    gm_2d_rect_type frame{};
    {
        // The first picture is loaded for its frame alone and disposed at once; the block also
        // ends the allocation guard before the window is made.
        mms_safe_allocate_class guard(1);
        pic_picture_hndl picture = pic_picture_file_load_f(&picture_file);
        if (!picture) return failed();
        frame = pic_picture_frame_get_f(picture);
        pic_picture_dispose(picture);
    }
    const gm_2d_rect_type rect = pi_window_rect_get_f(frame);
    char title[256];
    fmi_file_identifier_name_get_f(file, title, sizeof title);
    const int32_t window = vw_view_window_create_f(VW_WINDOW_KIND_PICTURES, -1, &rect, 0, title);
    if (window == -1) return failed();
    // The record is made by the window's create message, so it can be missing even though the
    // window exists.
    PI_PICS_WINDOW_HNDL record = pi_record_of(window);
    if (!record || em_error_occurred_f()) {
        // The record does not name the sequence yet, so closing it is left to failed() once the
        // window is gone.
        vw_view_window_dispose(window);
        return failed();
    }
    (*record)->resource_file = sequence;
    (*record)->first_picture_id = first;
    (*record)->number_of_frames = psq_picture_number_max_get_f(sequence) - first + 1;
    (*record)->file_identifier = *file;
    // The window is selected after its record is filled. The frame count spans the numbers from
    // first to highest: 128 to 137 make 10 frames, and a number missing in between still counts as
    // a frame that draws nothing.
    vw_view_window_select(window);
    return em_error_occurred_f();
}

// Accessors -----------------------------------------------------------------------------------------

int32_t pi_pics_window_number_of_frames_get_f(int32_t window) {
    PI_PICS_WINDOW_HNDL record = pi_record_of(window);
    return record ? (*record)->number_of_frames : 0;
}

int32_t pi_pics_window_current_frame_get_f(int32_t window) {
    PI_PICS_WINDOW_HNDL record = pi_record_of(window);
    return record ? (*record)->current_frame : 0;
}

// Stores the frame as given, without a range check, so callers keep it within the sequence. The
// active window is redrawn at once; another one is only marked and drawn later.
void pi_pics_window_current_frame_set(int32_t window, int32_t frame) {
    PI_PICS_WINDOW_HNDL record = pi_record_of(window);
    if (!record) return;
    (*record)->current_frame = frame;
    vic_view_item_class* view = pi_view_of(window);
    if (view && vw_view_window_active_get_f(window))
        pi_view_draw_now(view);
    else
        vw_view_window_touch(window, nullptr);
}

// The excluded window lets one that is closing or changing its sequence ask whether anyone else
// still needs it; -1 excludes none. The answer is the first match, or -1.
int32_t pi_pics_window_find(int32_t excluded, int16_t resource_file) {
    for (int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_PICTURES, -2, 0); w != -1;
         w = vw_view_window_find_f(-1, VW_WINDOW_KIND_PICTURES, w, 0)) {
        if (w == excluded) continue;
        PI_PICS_WINDOW_HNDL record = pi_record_of(w);
        if (record && (*record)->resource_file == resource_file) return w;
    }
    return -1;
}

// Window messages -------------------------------------------------------------------------------------

void pi_pics_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    DT_DATA_HNDL record = dt_data_create_f(PI_DATA_KIND_PICS_WINDOW, 0, 0);
    // The window then stays without a record, which pi_pics_file_open checks for after creating
    // it.
    if (!record) return;
    // The number is stored before the view is created, because the view's handlers reach the
    // record through the window.
    window->user_data_set(int32_t(record.number()));
    fmi_file_identifier_null_set(&(*record.as<PI_PICS_WINDOW_TYPE>())->file_identifier);
    vio_view_item_old_class::view_item_create_f(window, PI_ITEM_PICTURES_VIEW, PI_ITEM_KIND_PICTURES_VIEW, 0, 0,
                                                -kPiScrollBarRoom, -kPiScrollBarRoom, 0, nullptr);
}

// The sequence is closed while the window still exists, so its own id is excluded from the search;
// otherwise it would find itself and keep the sequence open. Clearing the user data makes later
// lookups come back empty instead of naming the disposed record.
void pi_pics_window_function_dispose(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    PI_PICS_WINDOW_HNDL record = pi_record_of_window(window);
    if (!record) return;
    const int16_t sequence = (*record)->resource_file;
    if (sequence > 0 && pi_pics_window_find(vw_id_get_f(window), sequence) == -1) psq_sequence_close(sequence);
    dt_data_dispose(record.as<DT_DATA_HEADER_TYPE_STRUCT>());
    window->user_data_set(0);
}

void pi_pics_window_function_save(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    PI_PICS_WINDOW_HNDL record = pi_record_of_window(window);
    if (!record || !parameters) return;
    DT_DATA_HNDL copy = dt_data_duplicate_f(record.as<DT_DATA_HEADER_TYPE_STRUCT>());
    // On success the copy belongs to the save record; after a failed insertion it is still ours
    // and is disposed here.
    if (copy && dt_data_element_hndl_insert_e(parameters->save.record, copy, -1)) dt_data_dispose(copy);
}

void pi_pics_window_function_restore(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    PI_PICS_WINDOW_HNDL record = pi_record_of_window(window);
    if (!record || !parameters) return;
    DT_DATA_HNDL saved = dt_data_field_hndl_get_f(parameters->save.record, PI_DATA_KIND_PICS_WINDOW);
    // A saved record shorter than the structure is refused, since its missing fields would be read
    // from beyond its end.
    if (!saved || mm_handle_size_get_f(saved) < int32_t(sizeof(PI_PICS_WINDOW_TYPE))) return;
    // Remembered before the copy below overwrites it, so the sequence shown until now can still be
    // closed.
    const int16_t previous = (*record)->resource_file;
    if (dt_data_copy_e(saved, record.as<DT_DATA_HEADER_TYPE_STRUCT>())) return;
    // A saved reference names a sequence of the run that saved it: the folder is opened again.
    const FM_FILE_IDENTIFIER_TYPE file = (*record)->file_identifier;
    const int16_t sequence = psq_sequence_open_f(&file);
    const int32_t id = vw_id_get_f(window);
    // The old sequence is closed only when it differs from the one just opened and no other window
    // shows it.
    if (previous > 0 && previous != sequence && pi_pics_window_find(id, previous) == -1) psq_sequence_close(previous);
    PI_PICS_WINDOW_TYPE& r = **record;
    // Zero stands for no sequence, matching the test for a positive reference made when the window
    // is disposed.
    r.resource_file = sequence > 0 ? sequence : int16_t(0);
    r.number_of_frames = std::max<int32_t>(r.number_of_frames, 0);
    // With 10 frames the range is 0 to 9. A window saved at the end of a play can hold 10, one
    // past the last, and comes back at 9. Without frames the result is 0.
    r.current_frame = std::clamp<int32_t>(r.current_frame, 0, std::max<int32_t>(r.number_of_frames - 1, 0));
    char title[256];
    fmi_file_identifier_name_get_f(&file, title, sizeof title);
    window->title_set(title);
}

// Item messages ----------------------------------------------------------------------------------------

int32_t pi_pics_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    PI_PICS_WINDOW_HNDL record = pi_record_of(vi_view_item_owner_window_id_get_f(item));
    if (!record) return 0;
    pic_picture_hndl picture = pi_frame_picture_load_f(record);
    // A frame without a picture draws nothing and is not an error.
    if (!picture) return 0;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    const gm_2d_rect_type frame = pic_picture_frame_get_f(picture);
    const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Pictures shrink to fit but are never enlarged, and one scale for both directions keeps their
    // shape: 600 x 400 in a view of 300 x 300 gives min(1, 0.5, 0.75) = 0.5, so 300 x 200.
    const double scale =
        std::min({1.0, double(bounds.right - bounds.left) / width, double(bounds.bottom - bounds.top) / height});
    // The picture keeps the offset of its own frame inside the view; the scale applies to its
    // size, not to that offset.
    const int16_t top = int16_t(bounds.top + frame.top), left = int16_t(bounds.left + frame.left);
    const gm_2d_rect_type rect{top, left, int16_t(top + int32_t(height * scale)),
                               int16_t(left + int32_t(width * scale))};
    pic_picture_draw(picture, &rect);
    pic_picture_dispose(picture);
    return 0;
}

// One step of a play. While playing, current_frame is the next frame to draw: three pictures
// started at 0 are drawn as 0, 1 and 2, the count reaches 3, and the next due call either loops or
// ends the play.
int32_t pi_pics_view_function_idle(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    const int32_t window = vi_view_item_owner_window_id_get_f(item);
    PI_PICS_WINDOW_HNDL record = pi_record_of(window);
    if (!record) return 0;
    // Frames come at a frame rate, not as fast as the screen takes them; the view's idle time
    // is when the last one was drawn. Coming to the end takes no time of its own.
    const int32_t now = ut_ticks_get_f();
    // The unsigned difference stays right when the tick counter wraps around.
    if (uint32_t(now) - uint32_t(item->idle_time_get_f()) < uint32_t(pi_frame_ticks_get_f())) return 0;
    if ((*record)->current_frame >= (*record)->number_of_frames) {
        // Looping resets the frame without touching the idle time, so the first picture is due on
        // the very next call and the loop adds no pause.
        if (pi_continuous_play_f()) {
            (*record)->current_frame = 0;
        } else {
            // Idling stops first, then the window returns to the frame that the animate command
            // kept in the item data.
            vi_view_item_idle_clear(item);
            pi_pics_window_current_frame_set(window, item->item_data_get_f());
        }
        return 0;
    }
    // A waiting user event goes first. The idle time is left alone, so the frame remains due and
    // is drawn on a later call, delayed but not dropped.
    if (ut_user_event_available_f()) return 0;
    // Taken from before the drawing, so the time spent loading and drawing counts towards the
    // frame's interval.
    item->idle_time_set(now);
    pi_view_draw_now(item);
    // Looked up again after the drawing, so the count is advanced only if the window still has its
    // record.
    record = pi_record_of(window);
    if (record) ++(*record)->current_frame;
    cp_control_panel_update();
    return 0;
}

// Commands ------------------------------------------------------------------------------------------------

uint8_t pi_pics_view_command_function_close(int16_t, intptr_t, int32_t window, char phase) {
    // Disposing the window sends it the dispose message, which releases the record and perhaps the
    // sequence.
    if (phase == CM_PHASE_RUN) vw_view_window_dispose(window);
    return pi_phase_answer(phase);
}

uint8_t pi_pics_view_command_function_copy(int16_t, intptr_t, int32_t window, char phase) {
    PI_PICS_WINDOW_HNDL record = pi_record_of(window);
    // The enable query is answered yes without looking for a picture; running without a record
    // does nothing and still counts as handled.
    if (phase != CM_PHASE_RUN || !record) return pi_phase_answer(phase);
    if (pic_picture_hndl picture = pi_frame_picture_load_f(record)) {
        Handle png = pic_picture_png_get_f(picture);
        // The picture is finished with once its PNG data exists. The data handle is owned here too
        // and is disposed after the clipboard has been given it.
        pic_picture_dispose(picture);
        if (png) sr_scrap_put_e(png, SR_KIND_PICTURE);
        mm_handle_dispose(png);
    }
    return 1;
}

// The same conditions serve the query and the run, so a second Play during a play is refused and
// cannot overwrite the frame to come back to.
uint8_t pi_pics_view_command_function_animate(int16_t, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    vic_view_item_class* view = pi_view_of(window);
    // A single picture has nothing to animate; answering no lets another table's Play take it.
    if (!view || pi_playing_f(view) || pi_pics_window_number_of_frames_get_f(window) < 2) return 0;
    // Setting the idle time is what starts the play. At tick 1000 with 2 ticks a frame it is set
    // to 998, so the idle handler finds the full interval already past.
    if (phase == CM_PHASE_RUN) {
        // Where a play that does not loop comes back to.
        view->item_data_set(pi_pics_window_current_frame_get_f(window));
        // The first frame is due at once.
        vi_view_item_idle_set(view, ut_ticks_get_f() - pi_frame_ticks_get_f());
    }
    return 1;
}

// Enabled only while playing, the reverse of the animate command. Stopping leaves the current
// frame where it is; the return to the starting frame belongs to the idle handler when a play
// reaches its end.
uint8_t pi_pics_view_command_function_stop(int16_t, intptr_t, int32_t window, char phase) {
    vic_view_item_class* view = pi_view_of(window);
    if (phase == CM_PHASE_ENABLE) return pi_playing_f(view);
    if (phase == CM_PHASE_RUN && view) vi_view_item_idle_clear(view);
    return pi_phase_answer(phase);
}
