// The script reader: runs a script file line by line against the front-most dance. A line is a
// keyword line, a comment, or the English name of a menu command (run with the line as its
// parameter when it holds a comma). A line that fails gets a code (an item of list 2950) and a
// message naming the line and the offending item, and the user stops the script or lets it go
// on; an error on the error stack (file, memory, a cancel, a command's own) is shown and always
// ends the run. Key frames a script sets are made under command stamp 1.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "skeleton/joint_values.h"

// Line codes (items of list 2950).
enum : int16_t {
    SCP_OK = 0,
    SCP_ERROR_FIGURE_NOT_ADDED = 1,
    SCP_ERROR_UNKNOWN = 2,
    SCP_ERROR_NO_DANCE = 3,
    SCP_ERROR_NO_DANCER = 4,
    SCP_ERROR_FRAME = 5,
    SCP_ERROR_X_OR_HEIGHT = 6,
    SCP_ERROR_Z = 7,
    SCP_ERROR_ANGLE = 9,
    SCP_ERROR_NO_STANCE = 10,
    SCP_ERROR_NESTING = 11,
    SCP_ERROR_JOINT = 12,
    SCP_ERROR_NOT_A_PALETTE = 13,
    SCP_ERROR_NO_JOINT_MAP = 14,
    SCP_ERROR_FRAME_RATE = 15,
    SCP_ERROR_ORIENTATION = 16,
    SCP_ERROR_FIGURE = 17,
};
// Scripts open scripts this many deep at most.
constexpr int16_t SCP_NESTING_MAX = 16;
constexpr int16_t SCP_STATUS_MINIMUM_SIZE = 400;

// The current line's code, and the failing line and item kept for the message.
extern int16_t scp_error_id;
extern char scp_error_line[256];
extern char scp_error_item[256];

// Runs a script file: 1 when it cannot be opened or read or an error is recorded, else the
// code of the last line carried out (0 when it succeeded). A status window with Cancel shows
// the progress of files over 400 bytes.
int16_t scp_script_file_do(const FM_FILE_IDENTIFIER_TYPE* file);
// Runs the lines of a NUL-terminated text with confirmations off (restored after); the code of
// the last line carried out. Failing lines are shown; errors on the stack are shown and end it.
int16_t scp_script_do_f(const char* text);
// The same for a text of `length` bytes, as a file holds it: a line holding a NUL byte fails
// like any line not in the script's form, and the lines after it still come.
int16_t scp_script_text_do_f(const char* text, int32_t length);
// Carries out one line (at most 255 characters) against the dance document (-1 none); its code.
int16_t scp_line_do_f(int32_t document, const char* line);

// The keyword operations: the dancer, the internal frame (0-based) and the line; their code.
int16_t scp_shape_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp);
int16_t scp_location_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp);
int16_t scp_altitude_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp);
int16_t scp_facing_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp);
int16_t scp_select_joint_do_f(DT_DATA_HNDL dancer, const char* line);
int16_t scp_orientation_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp);
int16_t scp_angles_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp);
// The document operations: open (no dance needed), add a figure, frame rate, rotate.
int16_t scp_open_do_f(const char* line);
int16_t scp_new_figure_do_f(int32_t document, const char* line);
int16_t scp_frame_rate_do_f(int32_t document, const char* line);
int16_t scp_rotate_do_f(int32_t document, const char* line);

// The dancer an item names: the first whose name equals it (case ignored), else, for decimal
// digits (empty reads 0), the dancer at that 0-based position; null when none.
DT_DATA_HNDL scp_dancer_find_f(int32_t document, const char* item);
// The dancer's joint selection ('JTS '), made with every joint selected when it has none;
// null when it cannot be made.
DT_DATA_HNDL scp_dancer_joints_selection_get_f(DT_DATA_HNDL dancer);
// The stance the items name: the palette item an entry of a palettes menu (kind 1 menus first)
// or a colon path of a dance or stance palette document, opened without windows with one
// reference for the caller into *document (-1 none); the stance by name, else by 0-based
// position. Null with the code in scp_error_id (10 no such stance, 13 not a palette) or an
// error on the stack. The values use the palette's skeleton: the caller disposes them, then
// lets the document go (dc_document_dispose_f).
SJV_VALUES_HNDL scp_joints_values_get_f(const char* palette_item, const char* stance_item, int32_t* document);
// Item n of the line read as a finite real that a float holds; false (the item recorded as the
// error item) when it is not.
bool scp_double_get_f(const char* line, int16_t item, double* out);
// Item n of the line as a colon path (a bare name: in the default folder) naming an existing
// file or folder; false otherwise, nothing left on the error stack.
bool scp_file_identifier_get_f(const char* line, int16_t item, FM_FILE_IDENTIFIER_TYPE* out);
// 0 for X or x, 1 for Y or y, 2 for Z or z, -1 otherwise.
int16_t scp_char_to_axis(char c);
// Store the code, the line and the item (cut to 255 characters) for the message.
void scp_script_error_report_id(int16_t id);
void scp_script_error_report_line(const char* line);
void scp_script_error_report_item(const char* item);
// Shows the stored error ("%s%s\rIn line:%s": message of the code, item, line) as note alert
// 2950, or as a notification while the program may not interact (then stops); empties the
// item and line. Whether the script stops: its first item (Stop) was hit.
bool scp_script_error_display_f();
