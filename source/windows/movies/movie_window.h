// The movie window (kind 13): one movie file in a window of its own, sized to the movie and
// its controller bar, played, stepped and edited (cut, copy, paste, clear, undo, select all)
// and saved in place or as a new file. Opening a movie file ends here; one window per file.
#pragma once

#include <cstdint>

#include "view_framework/view_window.h"
#include "core/command_manager.h"
#include "file/file_manager.h"
#include "movies/movie_view.h"

constexpr int16_t QMW_ITEM_MOVIE_VIEW = 0;
constexpr int16_t QMW_LAYER = 32000;
constexpr const char* QMW_SAVE_PROMPT = "Save Movie as:";
constexpr int32_t QMW_SCRAP_KIND = fourcc("MooV");
// What an edit with nothing to take says: Cut and Copy with no selection, Paste with no movie.
constexpr int32_t QMW_STRING_NOTHING_SELECTED = 17183;
constexpr int32_t QMW_STRING_NOTHING_TO_PASTE = 17184;

enum : int16_t {
    QMW_COMMAND_CLOSE = 3,
    QMW_COMMAND_SAVE = 4,
    QMW_COMMAND_SAVE_AS = 5,
    QMW_COMMAND_UNDO = 12,
    QMW_COMMAND_CUT = 13,
    QMW_COMMAND_COPY = 14,
    QMW_COMMAND_PASTE = 15,
    QMW_COMMAND_CLEAR = 16,
    QMW_COMMAND_SELECT_ALL = 17,
    QMW_COMMAND_ANIMATE = 20,
    QMW_COMMAND_STOP = 21,
    QMW_COMMAND_REWIND = 22,
    QMW_COMMAND_LAST = 53,
};

class qmw_quicktime_movie_window_class : public vwc_view_window_class {
public:
    // A hidden movie window on the file, centred; null when movies are absent or an error was
    // recorded (a movie that does not open still gets its window, showing why).
    static qmw_quicktime_movie_window_class* quicktime_movie_open_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The first movie window showing the file, in slot order; null when none.
    static qmw_quicktime_movie_window_class* movie_window_find_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The window (kind 13, no document, titled with the file's name, hidden, not resizable,
    // layer 32000), close enabled; its id or -1.
    int32_t quicktime_movie_window_init_e(const FM_FILE_IDENTIFIER_TYPE* file);

    // The movie view (item 0) filling the window, controller shown, sized to fit.
    bool create_e() override;
    // False without a movie; else the window's file.
    bool file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* out) override;
    // False when close is disabled or the user cancels; asks about unsaved changes when `ask`.
    bool close_f(bool ask) override;
    // Asks about the movie's unsaved changes as about a document's (alert 602, without Cancel
    // unless `can_cancel`): Save writes it in place, Save As into a file chosen. False when
    // cancelled, or when the save failed (its error on the stack) and someone can answer again;
    // true at once for a movie without changes.
    bool save_changes_f(bool can_cancel);

    qmv_quicktime_movie_view_class* movie_view_get_f();
    MovieType* movie_get_f();
    QTC_MOVIE_CONTROLLER* movie_controller_get_f();
    bool playing_f();
    bool close_enabled_get_f() const { return close_enabled_; }
    void close_enabled_set(bool flag) { close_enabled_ = flag; }
    const FM_FILE_IDENTIFIER_TYPE& file_get_f() const { return file_; }
    // Lays the window out again after an edit: sized to movie and bar, or, with no image left,
    // the bar at the window's bottom and the size kept.
    void movie_window_fix();

private:
    FM_FILE_IDENTIFIER_TYPE file_{};
    bool close_enabled_{};
};

// Asks for a file (the prompt, the name with the format's extension) and writes the movie
// there; the written movie (the caller's), or null when cancelled or failed (the error on the
// stack). The identifier then names the chosen file.
MovieType* qmw_quicktime_movie_save_as_f(MovieType* movie, FM_FILE_IDENTIFIER_TYPE* file, const char* prompt,
                                         int32_t format);
// Quitting: every movie window's unsaved changes are asked about (save_changes_f); while the
// system ends the program nobody is asked and they go into a recovery copy beside the movie
// (documents/recovery_copy.h), its file left as last saved. False at the first cancel.
bool qmw_movie_windows_save_changes_f(bool can_cancel);
// Shows the file in its movie window (the existing one, else a new one), selected; false when
// none could be shown.
bool qmw_movie_window_show_f(const FM_FILE_IDENTIFIER_TYPE* file);

// ---- commands (target: the front movie window) ----
uint8_t qmw_command_function_rewind(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_last(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_animate(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_stop(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_close(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_copy(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_undo(int16_t command, intptr_t parameter, int32_t window, char phase);
// A non-zero parameter is a movie file to paste (the clipboard untouched); 0 the clipboard's.
uint8_t qmw_command_function_paste(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_clear(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_cut(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_save(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_save_as(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t qmw_command_function_select_all(int16_t command, intptr_t parameter, int32_t window, char phase);
extern CM_COMMAND_TABLE_TYPE qmw_quicktime_movie_window_command_table;

// The movies' install, at start and in tests: the command table, the movie clock's hooks.
void qm_movies_install();
