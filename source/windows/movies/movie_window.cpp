/*
 * Runs the movie windows: finds or opens the one window for a file, lays it out around the picture
 * and controller bar, and carries out its menu commands. Every command handler is called first to
 * tell whether its item is enabled and later to run, mostly through qmw_command. Edits go through
 * qmw_edit, which hides the bar, changes the movie and calls movie_window_fix to fit the window to
 * the result. Window, view, movie and controller are looked up afresh from the window id at each
 * call. qm_movies_install puts the command table and the movie texture hook in place.
 */
#include "movies/movie_window.h"

#include <cstring>
#include <string>
#include <vector>

#include "view_framework/view_windows.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands.h"
#include "documents/recovery_copy.h"
#include "file/file_formats.h"
#include "movies/movie_backgrounds.h"
#include "movies/movie_object.h"
#include "movies/movie_pixmap.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"

namespace {

// Top, left, bottom, right: a starting place only, since quicktime_movie_open_f centres the window
// afterwards.
constexpr gm_2d_rect_type kQmwRect{40, 20, 100, 100};
constexpr int16_t kQmwStyle = 0;
constexpr uint8_t kQmwDisabled = 0, kQmwDone = 1;
// save_changes_f tests for these three answers; whatever else the alert returns means going on
// without saving.
constexpr int16_t kQmwAlertSave = 1, kQmwAlertCancel = 2, kQmwAlertSaveAs = 4;

// The window's class decides, not its kind: a plain window may carry the movie kind.
qmw_quicktime_movie_window_class* qmw_of(int32_t window) {
    return dynamic_cast<qmw_quicktime_movie_window_class*>(vw_view_window_obj_get_f(window));
}

// The common form: 255 past phase 1, the enabled state for phase 0, nothing when disabled.
// A target that is no movie window (the table is asked before an enabling pass) has nothing on.
template <class Run>
uint8_t qmw_command(int32_t window, char phase, bool enabled, Run run) {
    // Handlers work out `enabled` before calling, so it must be computed without assuming that the
    // window or its movie exists.
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // Save As and Select All pass plain true, so for them this test alone greys the item when the
    // target is no movie window.
    enabled = enabled && qmw_of(window);
    if (phase == CM_PHASE_ENABLE || !enabled) return enabled ? 1 : kQmwDisabled;
    // Reached only in the run phase with the condition true, which is why the handlers' lambdas
    // use their window pointer untested. The run may close that window, so nothing after it may
    // touch the window.
    const uint8_t answer = run();
    // The command may have changed what can be done next, such as Undo or Save after an edit, so
    // the items are enabled anew.
    cm_commands_enable_handle();
    return answer;
}

// The movie on the clipboard under 'MooV' (the program's own store).
void qmw_scrap_put(MovieType* movie) {
    // The movie goes to the clipboard as its serialised edits, the form qmw_scrap_movie_get_f
    // reads back. It stays the caller's to dispose.
    const std::vector<uint8_t> bytes = hmv_player_edits_get_f(movie);
    Handle block = mm_handle_from_ptr_f(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()));
    // Without a block the put is skipped, which leaves the earlier clipboard content in place.
    if (block) sr_scrap_put_e(block, QMW_SCRAP_KIND);
    mm_handle_dispose(block);
}

// Null when the clipboard holds nothing of this kind; otherwise a new movie that the caller must
// dispose.
MovieType* qmw_scrap_movie_get_f() {
    Handle block = sr_scrap_get_f(QMW_SCRAP_KIND);
    if (!block) return nullptr;
    const int32_t size = mm_handle_size_get_f(block);
    // The bytes are copied out first because the handle is disposed before the movie is built from
    // them.
    const std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(*block),
                                     reinterpret_cast<const uint8_t*>(*block) + size);
    mm_handle_dispose(block);
    return hmv_player_from_edits_f(bytes);
}

// Hides the bar, runs the edit and lays the window out again.
template <class Edit>
void qmw_edit(qmw_quicktime_movie_window_class* w, Edit edit) {
    // The controller must exist: each caller tests for it before coming here. movie_window_fix
    // shows the bar again, so an edit that fails must still run on to that call.
    QTC_MOVIE_CONTROLLER* c = w->movie_controller_get_f();
    qtc_visible_set(c, false);
    edit(c);
    w->movie_window_fix();
}

// After Save As: this window closes unasked and the written file opens in a window of its own.
uint8_t qmw_saved_as_reopen(int32_t window, MovieType* written, const FM_FILE_IDENTIFIER_TYPE& file) {
    // The order matters. The written movie is let go before its file is opened again, and this
    // window closes before the search in qmw_movie_window_show_f, which could otherwise find it
    // when the chosen file is its own. `file` must not refer to the window's own member, as the
    // window may be gone by then.
    hmv_player_dispose(written);
    if (qmw_quicktime_movie_window_class* w = qmw_of(window)) w->close_f(false);
    return qmw_movie_window_show_f(&file) ? 1 : 0;
}

// First Frame and Last Frame: each is grey where the movie already stands at its end.
uint8_t end_command(int32_t window, char phase, bool to_last) {
    // The item is enabled while the movie's time differs from the wanted end. With a duration of
    // 600 and the time at 600, Last Frame is grey and First Frame is enabled; with a duration of 0
    // and the time at 0, both are grey.
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    MovieType* movie = w ? w->movie_get_f() : nullptr;
    qmv_quicktime_movie_view_class* v = w ? w->movie_view_get_f() : nullptr;
    const int32_t end = movie && to_last ? hmv_player_duration_get_f(movie) : 0;
    return qmw_command(window, phase, movie && v && hmv_player_time_get_f(movie) != end, [&] {
        if (to_last)
            v->last();
        else
            v->rewind();
        v->touch(nullptr);
        return kQmwDone;
    });
}

} // namespace

// ---- the window ----

qmw_quicktime_movie_window_class* qmw_quicktime_movie_window_class::quicktime_movie_open_f(
    const FM_FILE_IDENTIFIER_TYPE* file) {
    // Version 0 means that movies are not available; qtu_movie_error_report also sets it when the
    // library turns out to be absent.
    if (en_quick_time_version == 0) return nullptr;
    auto* w = new qmw_quicktime_movie_window_class;
    if (!w) return nullptr;
    // A failed initialisation has disposed the window already.
    if (w->quicktime_movie_window_init_e(file) < 0) return nullptr;
    // The window exists but an error was recorded on the way. close_f works here because the
    // initialisation has already enabled closing, and false keeps it from asking about changes.
    if (em_error_occurred_f()) {
        w->close_f(false);
        return nullptr;
    }
    w->center_on_screen();
    return w;
}

qmw_quicktime_movie_window_class* qmw_quicktime_movie_window_class::movie_window_find_f(
    const FM_FILE_IDENTIFIER_TYPE* file) {
    // The search starts at -2, goes on from the last id found and ends at -1.
    for (int32_t id = vw_view_window_find_f(-1, VW_WINDOW_KIND_MOVIE, -2, 0); id != -1;
         id = vw_view_window_find_f(-1, VW_WINDOW_KIND_MOVIE, id, 0)) {
        qmw_quicktime_movie_window_class* w = qmw_of(id);
        if (!w) continue;
        // The address of file_ is used only between lock and unlock, as in create_e. The answer is
        // kept in `same` so that the window is unlocked on both paths.
        w->lock();
        const bool same = fmi_file_identifiers_equal_f(&w->file_, file);
        w->unlock();
        if (same) return w;
    }
    return nullptr;
}

int32_t qmw_quicktime_movie_window_class::quicktime_movie_window_init_e(const FM_FILE_IDENTIFIER_TYPE* file) {
    // Stored before the window is built, because create_e hands the address of file_ to the movie
    // view.
    file_ = *file;
    char title[256] = "";
    fmi_file_identifier_name_get_f(file, title, sizeof title);
    const int32_t id =
        init_view_window(VW_WINDOW_KIND_MOVIE, -1, &kQmwRect, 0, title, false, false, kQmwStyle, QMW_LAYER);
    // Only a successful start may touch the member: after a failure the object has already been
    // disposed.
    if (id >= 0) close_enabled_ = true;
    return id;
}

// True means failure here. The created view is not looked at; an error recorded while opening the
// movie is what counts.
bool qmw_quicktime_movie_window_class::create_e() {
    lock();
    qmv_quicktime_movie_view_class::quicktime_movie_view_create_f(this, QMW_ITEM_MOVIE_VIEW, 0, 0, 0, 0, &file_, true,
                                                                  true);
    unlock();
    return em_error_occurred_f();
}

bool qmw_quicktime_movie_window_class::file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    // `out` is left untouched when there is no movie.
    if (!movie_get_f()) return false;
    *out = file_;
    return true;
}

// Null when the item is absent or of another class. The movie, controller and playing getters pass
// that on as null or false, so their callers need to test only the final result.
qmv_quicktime_movie_view_class* qmw_quicktime_movie_window_class::movie_view_get_f() {
    return dynamic_cast<qmv_quicktime_movie_view_class*>(child_find_f(QMW_ITEM_MOVIE_VIEW));
}

MovieType* qmw_quicktime_movie_window_class::movie_get_f() {
    qmv_quicktime_movie_view_class* view = movie_view_get_f();
    return view ? view->movie_get_f() : nullptr;
}

QTC_MOVIE_CONTROLLER* qmw_quicktime_movie_window_class::movie_controller_get_f() {
    qmv_quicktime_movie_view_class* view = movie_view_get_f();
    return view ? view->movie_controller_get_f() : nullptr;
}

bool qmw_quicktime_movie_window_class::playing_f() {
    qmv_quicktime_movie_view_class* view = movie_view_get_f();
    return view && view->playing_f();
}

bool qmw_quicktime_movie_window_class::close_f(bool ask) {
    // Tested before the question, so that nobody is asked about saving a window that cannot close.
    if (!close_enabled_) return false;
    if (ask && !save_changes_f(true)) return false;
    // The question has been settled by now, so the base class is told not to ask.
    return vwc_view_window_class::close_f(false);
}

bool qmw_quicktime_movie_window_class::save_changes_f(bool can_cancel) {
    MovieType* movie = movie_get_f();
    // Nothing to save counts as success, so closing and quitting go on without an alert.
    if (!movie || !hmv_player_changed_f(movie)) return true;
    char title[256] = "", kind[256] = "";
    title_get(title);
    ffr_file_format_name_get_f(ffr_file_format_get_f(&file_), kind, sizeof kind);
    const int16_t answer = di_save_changes_alert_do_f(title, kind, can_cancel);
    bool failed = false;
    if (answer == kQmwAlertSave) {
        // The view needs no test: the movie above came from it.
        failed = movie_view_get_f()->movie_save_e();
    } else if (answer == kQmwAlertCancel) {
        return false;
    } else if (answer == kQmwAlertSaveAs) {
        // A copy, so file_ keeps naming the old file whatever is chosen.
        FM_FILE_IDENTIFIER_TYPE chosen = file_;
        MovieType* written = qmw_quicktime_movie_save_as_f(movie, &chosen, QMW_SAVE_PROMPT, QTU_MOVIE_FORMAT);
        // Leaving the file dialog without a choice also gives null, so it counts as a failed save
        // and the window stays open as long as someone can answer.
        failed = !written;
        hmv_player_dispose(written);
    }
    if (!failed) return true;
    // With nobody to answer, the same answer would come again: the log names what was left.
    if (!di_nobody_to_answer_f()) return false;
    em_error_display();
    em_error_reset();
    em_log_printf("Not saved: %s", title);
    return true;
}

void qmw_quicktime_movie_window_class::movie_window_fix() {
    MovieType* movie = movie_get_f();
    QTC_MOVIE_CONTROLLER* c = movie_controller_get_f();
    // Without a movie or a controller there is nothing to lay out, and the window is left as it
    // stands.
    if (!movie || !c) return;
    int32_t width = 0, height = 0;
    hmv_player_natural_size_get(movie, &width, &height);
    if (width <= 0 || height <= 0) {
        // No image left: the bar alone, at the bottom of the window as it stands.
        qtc_attached_set(c, false);
        // With a bar 16 high in a port whose bottom is 200 and right is 300, the bar gets top 183,
        // bottom 199 and right 299. The movie gets an empty box at the bar's top left corner.
        gm_2d_rect_type port{};
        bounds_get(&port);
        const int16_t bar_height = int16_t(c->bar.bottom - c->bar.top);
        const gm_2d_rect_type bar{int16_t(port.bottom - 1 - bar_height), c->bar.left, int16_t(port.bottom - 1),
                                  int16_t(port.right - 1)};
        const gm_2d_rect_type none{bar.top, bar.left, bar.top, bar.left};
        const int16_t empty_box[4] = {none.top, none.left, none.bottom, none.right};
        hmv_player_box_set(movie, empty_box);
        qtc_position(c, &none, &bar);
    } else {
        // The bar is attached to the picture again, so only the movie's box is given and no
        // rectangle for the bar.
        qtc_attached_set(c, true);
        const gm_2d_rect_type box{0, 0, int16_t(height), int16_t(width)};
        const int16_t movie_box[4] = {box.top, box.left, box.bottom, box.right};
        hmv_player_box_set(movie, movie_box);
        qtc_position(c, &box, nullptr);
        gm_2d_rect_type whole{};
        // qmw_edit has hidden the bar, so it is shown before the bounds are taken for the window's
        // size.
        qtc_visible_set(c, true);
        qtc_bounds_get(c, &whole);
        // One more than the bounds each way: a whole of 320 by 256 makes a window of 321 by 257.
        // The layout without an image keeps the same spare pixel at the right and bottom.
        size_set(int16_t(whole.right - whole.left + 1), int16_t(whole.bottom - whole.top + 1));
    }
    // Needed for the layout without an image, which has not shown the bar yet.
    qtc_visible_set(c, true);
    resize();
    clear(nullptr);
    touch(nullptr);
}

// ---- files ----

MovieType* qmw_quicktime_movie_save_as_f(MovieType* movie, FM_FILE_IDENTIFIER_TYPE* file, const char* prompt,
                                         int32_t format) {
    char name[256] = "", extension[256] = "";
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    std::string proposed = name;
    // The proposed name takes the format's extension. If that is "mov", "clip.avi" becomes
    // "clip.mov", while ".clip" becomes ".clip.mov" because a dot in first place is not taken for
    // an extension. An empty name stays empty.
    if (!proposed.empty() && ffr_file_format_extension_default_get_f(format, extension) && extension[0]) {
        const size_t dot = proposed.rfind('.');
        if (dot != std::string::npos && dot > 0) proposed.erase(dot);
        // The extension may come with or without its own dot.
        proposed += extension[0] == '.' ? extension : std::string(".") + extension;
    }
    // The caller's identifier changes only once a file is chosen; it then keeps the new name even
    // if the writing fails.
    FM_FILE_IDENTIFIER_TYPE chosen = *file;
    if (!fmd_save_file_name_get_f(&chosen, prompt, proposed.c_str(), format)) return nullptr;
    *file = chosen;
    return qmc_movie_flatten_f(movie, &chosen);
}

bool qmw_movie_windows_save_changes_f(bool can_cancel) {
    for (int32_t id = vw_view_window_find_f(-1, VW_WINDOW_KIND_MOVIE, -2, 0); id != -1;
         id = vw_view_window_find_f(-1, VW_WINDOW_KIND_MOVIE, id, 0)) {
        qmw_quicktime_movie_window_class* w = qmw_of(id);
        MovieType* movie = w ? w->movie_get_f() : nullptr;
        // Windows of this kind without a movie, or with an unchanged one, are passed over.
        if (!movie || !hmv_player_changed_f(movie)) continue;
        if (di_system_ending_f()) {
            char title[256] = "";
            w->title_get(title);
            // The outcome is not looked at: the loop goes on to the next window, so one failed
            // copy does not cost the others theirs.
            rcv_recovery_copy_write_f(title, w->file_get_f(), [movie](const FM_FILE_IDENTIFIER_TYPE* copy) {
                return qmc_movie_file_write_e(movie, copy);
            });
        } else if (!w->save_changes_f(can_cancel) && can_cancel) {
            // Stops at the first refusal, leaving later windows unasked. When cancelling is not
            // allowed, a refusal or a failed save does not stop the loop.
            return false;
        }
    }
    return true;
}

bool qmw_movie_window_show_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    qmw_quicktime_movie_window_class* w = qmw_quicktime_movie_window_class::movie_window_find_f(file);
    if (!w) w = qmw_quicktime_movie_window_class::quicktime_movie_open_f(file);
    if (!w) return false;
    w->select();
    return true;
}

// ---- commands ----

uint8_t qmw_command_function_rewind(int16_t, intptr_t, int32_t window, char phase) {
    return end_command(window, phase, false);
}

uint8_t qmw_command_function_last(int16_t, intptr_t, int32_t window, char phase) {
    return end_command(window, phase, true);
}

uint8_t qmw_command_function_animate(int16_t, intptr_t, int32_t window, char phase) {
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    return qmw_command(window, phase, w && w->movie_get_f() && !w->playing_f(), [&] {
        // The bar's play button shows the movie playing before its first frame is due.
        w->movie_view_get_f()->animate();
        w->movie_view_get_f()->touch(nullptr);
        return kQmwDone;
    });
}

uint8_t qmw_command_function_stop(int16_t command, intptr_t parameter, int32_t window, char phase) {
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    return qmw_command(window, phase, w && w->playing_f(), [&] {
        // The run phase is certain here, so the dance's own stop command below receives it too;
        // its window is -1 rather than this movie window.
        qtc_stop(w->movie_controller_get_f());
        w->movie_view_get_f()->touch(nullptr);
        dn_command_function_dance_animate_stop(command, parameter, -1, phase);
        return kQmwDone;
    });
}

uint8_t qmw_command_function_close(int16_t, intptr_t, int32_t window, char phase) {
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    return qmw_command(window, phase, w && w->close_enabled_get_f(), [&] {
        // The answer is the same whether the window closed or the user cancelled.
        w->close_f(true);
        return kQmwDone;
    });
}

uint8_t qmw_command_function_copy(int16_t, intptr_t, int32_t window, char phase) {
    // Copy, Paste, Clear and Cut handle the phases themselves: they are enabled on any movie
    // window, and only the run finds out whether there is something to work on. Without a
    // controller they still answer as done.
    if (phase != CM_PHASE_RUN) return phase == CM_PHASE_ENABLE ? (qmw_of(window) ? 1 : 0) : CM_PHASE_NOT_HANDLED;
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    QTC_MOVIE_CONTROLLER* c = w ? w->movie_controller_get_f() : nullptr;
    if (!c) return kQmwDone;
    MovieType* copied = qtc_copy_f(c);
    if (copied)
        qmw_scrap_put(copied);
    else
        em_error_report_with_string_resource(QMW_STRING_NOTHING_SELECTED);
    // The copy belongs to this handler, and the clipboard has its own serialised form by now.
    hmv_player_dispose(copied);
    cm_commands_enable_handle();
    return kQmwDone;
}

uint8_t qmw_command_function_undo(int16_t, intptr_t, int32_t window, char phase) {
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    // No controller counts as no movie, which greys the item and lets the edit below rely on the
    // controller.
    MovieType* movie = w && w->movie_controller_get_f() ? w->movie_get_f() : nullptr;
    return qmw_command(window, phase, movie && hmv_player_undo_available_f(movie), [&] {
        qmw_edit(w, [](QTC_MOVIE_CONTROLLER* c) {
            if (const int16_t result = qtc_undo_f(c)) em_error_report(result, EM_MANAGER_PLATFORM);
        });
        return kQmwDone;
    });
}

uint8_t qmw_command_function_paste(int16_t, intptr_t parameter, int32_t window, char phase) {
    if (phase != CM_PHASE_RUN) return phase == CM_PHASE_ENABLE ? (qmw_of(window) ? 1 : 0) : CM_PHASE_NOT_HANDLED;
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    if (!w || !w->movie_controller_get_f()) return kQmwDone;
    qmc_quicktime_movie_class* object = nullptr;
    MovieType* scrap = nullptr;
    // The parameter is a pointer to a file identifier passed as an integer. Opening that file may
    // fail, so `object` can still be null afterwards.
    if (parameter) {
        object =
            qmc_quicktime_movie_class::create_and_open_f(reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(parameter));
    } else {
        scrap = qmw_scrap_movie_get_f();
    }
    // Only borrowed from the object or the scrap, so both are released after the paste and not
    // before.
    const MovieType* source = object ? object->movie_get_f() : scrap;
    if (!source) {
        // An error already recorded, as by a file that did not open, is kept instead of being
        // covered by the general message.
        if (!em_error_occurred_f()) em_error_report_with_string_resource(QMW_STRING_NOTHING_TO_PASTE);
    } else {
        qmw_edit(w, [&](QTC_MOVIE_CONTROLLER* c) {
            if (const int16_t result = qtc_paste_f(c, source)) em_error_report(result, EM_MANAGER_PLATFORM);
        });
    }
    if (object) object->dispose();
    hmv_player_dispose(scrap);
    cm_commands_enable_handle();
    return kQmwDone;
}

uint8_t qmw_command_function_clear(int16_t, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_RUN) return phase == CM_PHASE_ENABLE ? (qmw_of(window) ? 1 : 0) : CM_PHASE_NOT_HANDLED;
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    // Unlike Cut, nothing is reported here when there is no selection, and the clipboard is left
    // alone.
    if (w && w->movie_controller_get_f()) qmw_edit(w, [](QTC_MOVIE_CONTROLLER* c) { qtc_clear(c); });
    cm_commands_enable_handle();
    return kQmwDone;
}

uint8_t qmw_command_function_cut(int16_t, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_RUN) return phase == CM_PHASE_ENABLE ? (qmw_of(window) ? 1 : 0) : CM_PHASE_NOT_HANDLED;
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    if (w && w->movie_controller_get_f()) {
        qmw_edit(w, [](QTC_MOVIE_CONTROLLER* c) {
            // The removed part is this handler's to dispose. With nothing selected the result is
            // null and a message is recorded, but the window is still laid out again.
            MovieType* cut = qtc_cut_f(c);
            if (cut)
                qmw_scrap_put(cut);
            else
                em_error_report_with_string_resource(QMW_STRING_NOTHING_SELECTED);
            hmv_player_dispose(cut);
        });
    }
    cm_commands_enable_handle();
    return kQmwDone;
}

uint8_t qmw_command_function_save(int16_t, intptr_t, int32_t window, char phase) {
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    MovieType* movie = w ? w->movie_get_f() : nullptr;
    return qmw_command(window, phase, movie && hmv_player_changed_f(movie), [&] {
        // The result is not passed on: the command answers as done even when saving failed.
        w->movie_view_get_f()->movie_save_e();
        return kQmwDone;
    });
}

uint8_t qmw_command_function_save_as(int16_t, intptr_t, int32_t window, char phase) {
    qmw_quicktime_movie_window_class* w = qmw_of(window);
    // The return type is spelled out because the lambda returns both a plain 0 and a uint8_t,
    // which could not be deduced together.
    return qmw_command(window, phase, true, [&]() -> uint8_t {
        MovieType* movie = w ? w->movie_get_f() : nullptr;
        if (!movie) return 0;
        // A copy, since the dialog's choice is written into it and it must outlive the window,
        // which closes before the file is shown again.
        FM_FILE_IDENTIFIER_TYPE file = w->file_get_f();
        MovieType* written = qmw_quicktime_movie_save_as_f(movie, &file, QMW_SAVE_PROMPT, QTU_MOVIE_FORMAT);
        if (!written) return 0;
        return qmw_saved_as_reopen(window, written, file);
    });
}

uint8_t qmw_command_function_select_all(int16_t, intptr_t, int32_t window, char phase) {
    return qmw_command(window, phase, true, [&] {
        qmw_quicktime_movie_window_class* w = qmw_of(window);
        if (MovieType* movie = w ? w->movie_get_f() : nullptr) {
            // The whole movie, from time 0 to its duration.
            hmv_player_selection_set(movie, 0, hmv_player_duration_get_f(movie));
            w->movie_view_get_f()->touch(nullptr);
        }
        return kQmwDone;
    });
}

namespace {

// The row with -1 closes the list, so new commands belong above it.
CM_COMMAND_ENTRY_TYPE qmw_command_entries[] = {
    {QMW_COMMAND_REWIND, qmw_command_function_rewind, 1, 0},
    {QMW_COMMAND_LAST, qmw_command_function_last, 1, 0},
    {QMW_COMMAND_ANIMATE, qmw_command_function_animate, 1, 0},
    {QMW_COMMAND_STOP, qmw_command_function_stop, 1, 0},
    {QMW_COMMAND_CLOSE, qmw_command_function_close, 1, 0},
    {QMW_COMMAND_COPY, qmw_command_function_copy, 0, 0},
    {QMW_COMMAND_UNDO, qmw_command_function_undo, 1, 0},
    {QMW_COMMAND_PASTE, qmw_command_function_paste, 0, 0},
    {QMW_COMMAND_CLEAR, qmw_command_function_clear, 0, 0},
    {QMW_COMMAND_CUT, qmw_command_function_cut, 0, 0},
    {QMW_COMMAND_SAVE, qmw_command_function_save, 1, 0},
    {QMW_COMMAND_SAVE_AS, qmw_command_function_save_as, 1, 0},
    {QMW_COMMAND_SELECT_ALL, qmw_command_function_select_all, 1, 0},
    {-1, nullptr, 0, 0},
};

} // namespace

CM_COMMAND_TABLE_TYPE qmw_quicktime_movie_window_command_table = {
    0, 0, CM_TARGET_WINDOW, -1, VW_WINDOW_KIND_MOVIE, QMW_LAYER, 1, 0, {}, qmw_command_entries};

namespace {

// The movie backgrounds' handlers that the stage's and the figure editor's lists offer.
constexpr uint16_t kBackgroundLists = DNC_LIST_STAGE | DNC_LIST_FIGURE_EDITOR;
constexpr DNC_COMMAND_ROW_TYPE kSharedRows[] = {
    {kBackgroundLists, {MBG_COMMAND_SHOW, mbg_window_command_show_f, 1, 0}},
    {kBackgroundLists, {MBG_COMMAND_SET, mbg_window_movie_background_set_f, 0, 0}},
    {kBackgroundLists, {MBG_COMMAND_CLEAR, mbg_window_movie_background_clear_f, 1, 0}},
    {kBackgroundLists, {MBG_COMMAND_START_FRAME, mbg_window_movie_background_start_frame_set_f, 1, 0}},
    {kBackgroundLists, {MBG_COMMAND_VIDEO_WINDOW, mbg_command_video_window_f, 1, 0}},
    {kBackgroundLists, {MBG_COMMAND_BACKGROUND_LIST, mbg_command_function_background_list_f, 1, 0}},
};

} // namespace

// The background rows are installed for the stage and the figure editor, while the window's own
// table is made active and entered in the directory. Only the frame hook is set; other members of
// the hooks structure keep their defaults.
void qm_movies_install() {
    dnc_command_rows_install(kSharedRows);
    qmw_quicktime_movie_window_command_table.active = 1;
    ct_command_table_directory_install(CT_QMW_QUICKTIME_MOVIE_WINDOW_COMMAND_TABLE,
                                       &qmw_quicktime_movie_window_command_table);
    DRT_MOVIE_TEXTURE_HOOKS textures{};
    textures.pixmap_frame_set = qix_quicktime_pixmap_frame_set_f;
    drt_movie_texture_hooks.install(textures);
}
