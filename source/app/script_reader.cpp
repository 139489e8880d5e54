/*
 * Runs text scripts that build and edit dances, one line at a time. scp_script_file_do reads a
 * file into memory and scp_script_text_do_f cuts the text into lines for scp_line_do_f, which
 * carries out a keyword, or failing that a menu command with that English name. Failures take two
 * paths: script errors come back as SCP_ codes with the offending item kept in globals, while
 * errors of the called modules stay on the error stack, which the run checks after each line.
 * During a run scp_key_lines remembers lookups and puts off window updates, so key_lines_end has
 * to come before anything that relies on the dance being up to date.
 */
#include "app/script_reader.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "app/file_commands.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/status.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/ui_types.h"
#include "view_framework/view_windows.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/stance_palette.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "dt_data/dt_sparse_array.h"
#include "edit_motion/geometry_edits.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "model_file/model_file.h"
#include "palettes/palette_menu.h"
#include "platform/dialog.h"
#include "platform/standard_dialogs.h"
#include "quaternion/euler_angles.h"
#include "script/script_format.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton_joint_ranges.h"

// The pending script error: the code picks the message, the item and the line complete it. A
// function that finds a bad item records it before returning its code, and the run adds the code
// and the line just before showing them. The code is cleared as each line starts, the two texts
// once they have been shown.
int16_t scp_error_id = 0;
char scp_error_line[256] = "";
char scp_error_item[256] = "";

namespace {

constexpr int16_t kScpCommandNew = 1;
constexpr int16_t kScpCommandOpen = 2;
constexpr int16_t kScpCommandDeleteDancer = 50;
constexpr int16_t kScpCommandCreateDancer = 131;
constexpr dt_stamp_type kScpStamp = 1;
constexpr int16_t kScpOpenAction = 2;
constexpr int16_t kScpMemoryFull = -108;
constexpr int16_t kScpFileNotFound = -43;

// The English keywords, read at the start of every run; the depth of runs inside runs.
SCF_KEYWORDS scp_keywords;
// At 0 a line is being carried out on its own, with no run to end the key lines later; nothing is
// then remembered from line to line and each change updates the dance at once.
int16_t scp_run_depth = 0;

// What a run reuses while key lines follow one another (a written script is almost nothing
// else): the front-most dance, the comment mark, the dancer and the joint the last key line
// named, and the dance its keys changed, whose length and windows follow once, when the key
// lines end. Any other line, a shown message and the end of the run end them: the other
// lines may open documents, add, rename or delete dancers, and rely on the dance's length.
// A progress step may give the event loop a turn: the front-most dance is found again.
constexpr int32_t kScpFrontUnknown = -2;
constexpr int32_t kScpProgressStep = 4096; // bytes of lines between progress steps

struct key_lines_state {
    int32_t front = kScpFrontUnknown; // the front-most dance document
    int16_t comment_mark = -1;        // -1: not read yet
    int32_t document = -1;
    DT_DATA_HNDL dancer;
    char dancer_item[SCF_ITEM_SIZE] = "";
    // The dancer the joint was looked up for, kept apart from the field above. If key lines name a
    // joint of A, then a location of B, then the same joint of A again, the dancer field has moved
    // to B and back while the joint's answer still stands.
    DT_DATA_HNDL joint_dancer;
    int16_t joint = -1;
    char joint_item[SCF_ITEM_SIZE] = "";
    // The dance whose update is still owed; -1 when none is.
    int32_t touched = -1;
};
key_lines_state scp_key_lines;

// Tells which lines may reuse what earlier lines found. They only write keys into a dancer that
// already exists. The shape keyword also writes keys but is left out, because it can open and
// close palette documents.
bool key_line_f(int16_t keyword) {
    switch (keyword) {
    case SCF_KEYWORD_LOCATION:
    case SCF_KEYWORD_ALTITUDE:
    case SCF_KEYWORD_FACING:
    case SCF_KEYWORD_ORIENTATION:
    case SCF_KEYWORD_ANGLES: return true;
    default: return false;
    }
}

// Runs the command through the status window with the English names current; code 0.
int16_t command_run_f(int16_t command, char* line) {
    if (line)
        stw_status_command_execute_with_command_line_e(command, line);
    else
        stw_status_command_execute_e(command);
    // Whatever the command ran into is not turned into a script code; the run looks for it on the
    // error stack after the line.
    return SCP_OK;
}

// The command an item names in English; -1 when none.
int16_t english_command_find_f(const char* item) {
    const int32_t saved = rm_resource_module_current_get_f();
    // Command names are looked up in the current resource module, so the English one is made
    // current just for the search; without the restore the rest of the program would go on in
    // English.
    rm_resource_module_current_set(rm_resource_module_english_get_f());
    const int16_t command = cm_command_name_id_get_f(item);
    rm_resource_module_current_set(saved);
    return command;
}

int16_t item_error_f(int16_t code, const char* item) {
    scp_script_error_report_item(item);
    return code;
}

// The dance gained keys or dancers: its length, changed mark and windows follow.
void dance_touched(int32_t document) {
    // key_lines_end passes -1 when no update is owed, and the dance may have been closed since its
    // last key line; both end here.
    if (document < 0 || !dc_document_hndl_get_f(document)) return;
    dn_dance_number_of_frames_update_f(document);
    dc_document_changed_set(document);
    dn_dance_windows_update_minimal(document, -1, DT_DATA_HNDL(), DT_DATA_HNDL(), -1, DT_DATA_HNDL());
}

// The run's key lines end: the dance they changed follows, and nothing they found is reused.
void key_lines_end() {
    // The number is copied out first because the reset wipes it, and the reset comes before the
    // update so that nothing remembered is left while windows are redrawn.
    const int32_t touched = scp_key_lines.touched;
    scp_key_lines = key_lines_state{};
    dance_touched(touched);
}

// A key line changed the document: at once outside a run, when the key lines end inside one.
void key_line_touched(int32_t document) {
    if (scp_run_depth == 0) {
        dance_touched(document);
        return;
    }
    // Only one dance can be owed an update. When the key lines move from dance 2 to dance 3, dance
    // 2 is brought up to date before 3 takes its place.
    if (scp_key_lines.touched != document) dance_touched(scp_key_lines.touched);
    scp_key_lines.touched = document;
}

// The comment mark: read once per run while only key lines and comments come.
char comment_mark_get_f() {
    if (scp_run_depth == 0) return scf_comment_mark_get_f();
    // The cast to unsigned keeps -1 free to mean "not read yet": a mark with the byte value 0xB5
    // is kept as 181, where a signed char would have given -75 and a fresh read on each line.
    if (scp_key_lines.comment_mark < 0) scp_key_lines.comment_mark = uint8_t(scf_comment_mark_get_f());
    return char(scp_key_lines.comment_mark);
}

// The dancer a key line's item names; the last line's when a run names it again.
DT_DATA_HNDL key_line_dancer_find_f(int32_t document, const char* item) {
    key_lines_state& k = scp_key_lines;
    // The handle is validated before reuse, as the dancer may have gone since. The names are
    // compared exactly although the search ignores case, so "anna" after "Anna" just costs another
    // search. Dancers that were not found are not remembered.
    if (scp_run_depth > 0 && k.dancer && k.document == document && std::strcmp(k.dancer_item, item) == 0 &&
        dt_data_hndl_validate_f(k.dancer, nullptr))
        return k.dancer;
    DT_DATA_HNDL dancer = scp_dancer_find_f(document, item);
    if (scp_run_depth > 0 && dancer) {
        k.document = document;
        k.dancer = dancer;
        st_str_copy_f(k.dancer_item, item, sizeof k.dancer_item);
    }
    return dancer;
}

// The joint the item names by internal name; -1 (item recorded) when none. A run reuses the
// last line's answer for the same dancer and name.
int16_t joint_get_f(DT_DATA_HNDL dancer, const SCF_ITEMS& items, int16_t item_number) {
    char item[SCF_ITEM_SIZE];
    scf_items_item_get_f(&items, item_number, item);
    key_lines_state& k = scp_key_lines;
    // The dancer is part of the test because the same joint name can have another number in
    // another dancer's skeleton.
    if (scp_run_depth > 0 && k.joint >= 0 && k.joint_dancer == dancer && std::strcmp(k.joint_item, item) == 0)
        return k.joint;
    const int16_t joint = item[0] ? skj_joint_id_get_by_internal_name_f(ky_key_frame_skeleton_get_f(dancer), item) : -1;
    if (joint < 0) {
        scp_script_error_report_item(item);
    } else if (scp_run_depth > 0) {
        k.joint_dancer = dancer;
        k.joint = joint;
        st_str_copy_f(k.joint_item, item, sizeof k.joint_item);
    }
    return joint;
}

// Sets the rotation as the joint's key at the frame; a zero rotation is no orientation.
int16_t orientation_set_f(DT_DATA_HNDL dancer, int32_t frame, int16_t joint, quaternion q, const SCF_ITEMS& items) {
    const float norm = std::sqrt(q.w * q.w + q.axis.x * q.axis.x + q.axis.y * q.axis.y + q.axis.z * q.axis.z);
    // Written as "not greater" so that a NaN is refused too. The finite test catches parts so
    // large that their squares overflow a float. Dividing by the norm makes a unit rotation: x, y,
    // z, w of 0, 0, 0, 2 become 0, 0, 0, 1.
    if (!(norm > 1e-6f) || !std::isfinite(norm)) {
        char item[SCF_ITEM_SIZE];
        scp_script_error_report_item(scf_items_item_get_f(&items, 4, item));
        return SCP_ERROR_ORIENTATION;
    }
    q.w /= norm;
    q.axis.x /= norm;
    q.axis.y /= norm;
    q.axis.z /= norm;
    // Lines of one frame come joint after joint: the first makes the body key, the others
    // write their joint into it.
    drf_dancer_frame_joint_orientation_set_without_undo_e(dancer, float(frame), joint, &q, kScpStamp);
    return SCP_OK;
}

// Item n of the split line read as a finite real that a float holds; false (the item recorded
// as the error item) when it is not.
bool double_get_f(const SCF_ITEMS& items, int16_t item_number, double* out) {
    char item[SCF_ITEM_SIZE];
    scf_items_item_get_f(&items, item_number, item);
    double value = 0;
    // Every number ends up in a float: one past its range is no number either.
    if (!scf_number_parse_f(item, &value) || std::fabs(value) > double(FLT_MAX)) {
        scp_script_error_report_item(item);
        return false;
    }
    *out = value;
    return true;
}

// The key lines on a line split once: a key line takes up to eight of its items.
int16_t location_do_f(DT_DATA_HNDL dancer, int32_t frame, const SCF_ITEMS& items, dt_stamp_type stamp) {
    // Items count from 0: keyword, dancer, frame, then x and z as items 3 and 4. Both are read
    // before anything is set, so a bad z leaves the dancer's location as it was.
    double x = 0, z = 0;
    if (!double_get_f(items, 3, &x)) return SCP_ERROR_X_OR_HEIGHT;
    if (!double_get_f(items, 4, &z)) return SCP_ERROR_Z;
    drf_dancer_frame_location_set(dancer, frame, float(x), float(z), stamp);
    return SCP_OK;
}

int16_t altitude_do_f(DT_DATA_HNDL dancer, int32_t frame, const SCF_ITEMS& items, dt_stamp_type stamp) {
    double height = 0;
    if (!double_get_f(items, 3, &height)) return SCP_ERROR_X_OR_HEIGHT;
    drf_dancer_frame_altitude_set(dancer, frame, float(height), stamp);
    return SCP_OK;
}

int16_t facing_do_f(DT_DATA_HNDL dancer, int32_t frame, const SCF_ITEMS& items, dt_stamp_type stamp) {
    double degrees = 0;
    if (!double_get_f(items, 3, &degrees)) return SCP_ERROR_ANGLE;
    drf_dancer_frame_turn_set(dancer, frame, float(degrees), stamp);
    return SCP_OK;
}

int16_t orientation_do_f(DT_DATA_HNDL dancer, int32_t frame, const SCF_ITEMS& items) {
    const int16_t joint = joint_get_f(dancer, items, 3);
    if (joint < 0) return SCP_ERROR_JOINT;
    // Items 4 to 7 are x, y, z and w, in that order, while the quaternion takes w first; hence
    // v[3] leads below.
    double v[4] = {};
    for (int16_t i = 0; i < 4; ++i)
        if (!double_get_f(items, int16_t(4 + i), &v[i])) return SCP_ERROR_ORIENTATION;
    return orientation_set_f(dancer, frame, joint, quaternion{float(v[3]), {float(v[0]), float(v[1]), float(v[2])}},
                             items);
}

int16_t angles_do_f(DT_DATA_HNDL dancer, int32_t frame, const SCF_ITEMS& items) {
    const int16_t joint = joint_get_f(dancer, items, 3);
    if (joint < 0) return SCP_ERROR_JOINT;
    char order[SCF_ITEM_SIZE];
    scf_items_item_get_f(&items, 4, order);
    if (std::strlen(order) != 3) return SCP_ERROR_UNKNOWN;
    // The axis order becomes a decimal number with one digit per letter, X being 0, Y 1 and Z 2.
    // "ZXY" goes 2, 20, 201; "XYZ" goes 0, 1, 12, its leading zero simply vanishing.
    int16_t code = 0;
    for (int16_t i = 0; i < 3; ++i) {
        const int16_t axis = scp_char_to_axis(order[i]);
        if (axis < 0) return SCP_ERROR_UNKNOWN;
        code = int16_t(code * 10 + axis);
    }
    double v[3] = {};
    for (int16_t i = 0; i < 3; ++i)
        if (!double_get_f(items, int16_t(5 + i), &v[i])) return SCP_ERROR_ORIENTATION;
    // The angles keep the order in which they are written, whatever the axis letters say; the
    // order code alone tells the conversion how to use them.
    const coord3 degrees{float(v[0]), float(v[1]), float(v[2])};
    quaternion q{};
    qt_angles_to_quat(&q, &degrees, code);
    return orientation_set_f(dancer, frame, joint, q, items);
}

// The line split once.
struct split_line {
    SCF_ITEMS items;
    explicit split_line(const char* line) { scf_items_split(line, &items); }
};

} // namespace

// Finds the joint values of a stance for the shape line. The palette is looked up by name in the
// palette menus, then as a file path; the stance by name, then by position. On return the caller
// owns the values and, when *document is not negative, a reference to that document. This holds
// even when the values are null, because the palette may have opened without containing the
// stance.
SJV_VALUES_HNDL scp_joints_values_get_f(const char* palette_item, const char* stance_item, int32_t* document) {
    scp_error_id = SCP_OK;
    *document = -1;
    em_error_action_set(kScpOpenAction);
    em_error_action_object_set(palette_item);
    bool open_before[DC_DOCUMENT_COUNT];
    // Which documents were open beforehand is noted because the menu call does not say whether it
    // opened the palette or found it open.
    for (int32_t d = 0; d < DC_DOCUMENT_COUNT; ++d) open_before[d] = bool(dc_document_hndl_get_f(d));
    int32_t menu = -1, index = -1;
    if (pm_palette_menu_item_find_f(1, palette_item, &menu, &index) ||
        pm_palette_menu_item_find_f(0, palette_item, &menu, &index)) {
        // A palette that was already open gets a further reference, so that the caller's dispose
        // gives back only this one and does not close the user's document.
        if (pm_palette_menu_pallette_open_f(menu, index, false, false, false, document) && *document >= 0 &&
            open_before[*document])
            dc_document_reference_add_f(*document);
    } else {
        FM_FILE_IDENTIFIER_TYPE file{};
        if (fm_file_path_to_identifier_f(palette_item, &file) == 0) {
            if (fm_file_exists_f(&file))
                *document = dc_document_open_without_windows_f(&file, FM_READ_WRITE);
            else
                em_error_report(kScpFileNotFound, 0);
        }
    }
    // No script code is set here: a failure of the opening calls is looked for on the error stack
    // instead.
    if (*document < 0) return SJV_VALUES_HNDL();
    const int16_t kind = dc_document_kind_get_f(*document);
    if (kind != DC_KIND_DANCE && kind != DC_KIND_STANCE_PALETTE) {
        scp_script_error_report_id(item_error_f(SCP_ERROR_NOT_A_PALETTE, stance_item));
        return SJV_VALUES_HNDL();
    }
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(*document);
    // The name comes first, so a stance called "3" is found before the stance at position 3; an
    // empty item is not tried as a number.
    int32_t id = sn_stance_name_search_f(palette, stance_item), position = 0;
    if (id < 0 && stance_item[0] && scf_whole_number_parse_f(stance_item, &position))
        id = sn_stance_id_get_f(palette, position);
    DT_DATA_HNDL pseudo = sn_stance_palette_key_frames_get_f(palette);
    SJV_VALUES_HNDL values = id >= 0 && pseudo ? ky_key_frame_joints_values_get_f(pseudo, id) : SJV_VALUES_HNDL();
    if (!values) scp_script_error_report_id(item_error_f(SCP_ERROR_NO_STANCE, stance_item));
    return values;
}

int16_t scp_script_file_do(const FM_FILE_IDENTIFIER_TYPE* file) {
    const int32_t reference = fm_file_open_f(file, 1);
    if (reference == -1) return 1;
    int16_t result = 0;
    const int32_t length = fm_file_length_get_f(reference);
    std::string text;
    try {
        text.resize(size_t(length > 0 ? length : 0));
    } catch (const std::bad_alloc&) {
        em_error_report(kScpMemoryFull, 0);
    }
    // This covers a failed length query as well as the memory error just reported; in both cases
    // only the close below remains to be done.
    if (!em_error_occurred_f()) {
        // Remembers whether a status window was opened here, so that the end of the script does
        // not close one that belongs to somebody else. Short scripts do without.
        bool status_opened = false;
        if (length > SCP_STATUS_MINIMUM_SIZE) {
            char title[256] = "";
            ffr_file_format_name_get_f(SCF_FORMAT, title, sizeof title);
            status_opened = stw_status_initialize_e(title, 1) == 0;
        }
        stw_status_job_type_name_set_e(file->name);
        stw_status_range_change_e(0, length);
        // An empty file skips the read and runs as an empty text; a read that comes up short runs
        // nothing, so half a script is never carried out.
        if (length == 0 || fm_file_read_f(reference, text.data(), length) == length)
            result = scp_script_text_do_f(text.data(), length);
        if (status_opened) stw_status_end();
    }
    fm_file_close(reference);
    return em_error_occurred_f() ? 1 : result;
}

int16_t scp_script_do_f(const char* text) { return scp_script_text_do_f(text, int32_t(std::strlen(text))); }

int16_t scp_script_text_do_f(const char* text, int32_t length) {
    // The setting is saved and put back at the end. The loop is left only by break, never by
    // return, so that this and the run depth are restored on each way out.
    const uint8_t confirm = dm_confirm_with_user_get_f();
    dm_confirm_with_user_set(0);
    scf_keywords_get(&scp_keywords);
    // A run started from inside another settles the outer run's owed update and starts with
    // nothing remembered.
    key_lines_end();
    ++scp_run_depth;
    int16_t code = SCP_OK;
    int32_t unreported = 0;
    char line[SCF_ITEM_SIZE];
    for (int32_t at = 0; at < length;) {
        bool refused = false;
        const int32_t next = scf_line_next_f(text, length, at, line, &refused);
        // A line that is not a key line resets the whole of scp_key_lines, this field included, so
        // the line after an open or a new dance is applied to the dance that is then in front.
        if (scp_key_lines.front == kScpFrontUnknown)
            scp_key_lines.front = dc_top_document_find_layer_f(DC_KIND_DANCE, VW_LAYER_DOCUMENT);
        // A line cut at 255 characters or at a NUL byte would run as another line: it is refused whole.
        code = refused ? item_error_f(SCP_ERROR_UNKNOWN, "") : scp_line_do_f(scp_key_lines.front, line);
        // Progress goes in steps: each one may give the event loop a turn.
        unreported += next - at;
        at = next;
        // With lines of 40 bytes the status is told every 103 lines, at 4120 bytes. The last line
        // and a failing one report at once, so the progress is right before a message appears.
        if (unreported >= kScpProgressStep || at >= length || code != SCP_OK) {
            stw_status_progress_increment_e(unreported);
            unreported = 0;
            scp_key_lines.front = kScpFrontUnknown;
        }
        // The error stack is looked at before the script code. An error found there is shown and
        // always ends the run, while after a script error the user may choose to go on.
        if (em_error_occurred_f()) {
            key_lines_end();
            di_error_display_f();
            em_error_reset();
            break;
        }
        if (code != SCP_OK) {
            key_lines_end();
            scp_script_error_report_id(code);
            scp_script_error_report_line(line);
            if (scp_script_error_display_f()) break;
        }
    }
    key_lines_end();
    --scp_run_depth;
    dm_confirm_with_user_set(confirm);
    // This is the code of the last line carried out, so a run that went on past a failed line can
    // still answer SCP_OK.
    return code;
}

// Carries out one line, with `document` as the dance it applies to. The tests go from the least to
// the most demanding lines: commands and the two document keywords need no dance, the next group
// needs a dance, select needs a dancer as well, and the key lines and shape need a frame too.
int16_t scp_line_do_f(int32_t document, const char* line) {
    scp_error_id = SCP_OK;
    // A line handed in without a run finds the keyword table still empty and fills it here.
    if (!scp_keywords.text[SCF_KEYWORD_LOCATION][0]) scf_keywords_get(&scp_keywords);
    const split_line split(line);
    const SCF_ITEMS& items = split.items;
    char first[SCF_ITEM_SIZE];
    scf_items_item_get_f(&items, 0, first);
    // Blank lines and comments return before key_lines_end is reached, so they may stand between
    // key lines without costing the remembered lookups.
    if (!first[0] || first[0] == comment_mark_get_f()) return SCP_OK;
    const int16_t keyword = scf_keyword_find_f(&scp_keywords, first);
    if (!key_line_f(keyword)) key_lines_end();
    if (keyword < 0) {
        const int16_t command = english_command_find_f(first);
        if (command < 0) return item_error_f(SCP_ERROR_UNKNOWN, first);
        // The command takes a writable text, hence the copy. It gets the whole line, its name
        // included, and only when a comma shows that there are parameters.
        char parameter[SCF_ITEM_SIZE];
        st_str_copy_f(parameter, line, sizeof parameter);
        return command_run_f(command, std::strchr(line, ',') ? parameter : nullptr);
    }
    switch (keyword) {
    case SCF_KEYWORD_OPEN: return scp_open_do_f(line);
    case SCF_KEYWORD_NEW_DANCE:
        command_run_f(kScpCommandNew, nullptr);
        // The delete is held back when the new dance failed, since it would then fall on whatever
        // dance was in front before.
        if (!em_error_occurred_f()) command_run_f(kScpCommandDeleteDancer, nullptr);
        return SCP_OK;
    default: break;
    }
    if (document < 0) return SCP_ERROR_NO_DANCE;
    switch (keyword) {
    case SCF_KEYWORD_FRAME_RATE: return scp_frame_rate_do_f(document, line);
    case SCF_KEYWORD_FIGURE: return scp_new_figure_do_f(document, line);
    case SCF_KEYWORD_DANCER: return command_run_f(kScpCommandCreateDancer, nullptr);
    case SCF_KEYWORD_ROTATE: return scp_rotate_do_f(document, line);
    default: break;
    }
    char item[SCF_ITEM_SIZE];
    DT_DATA_HNDL dancer = key_line_dancer_find_f(document, scf_items_item_get_f(&items, 1, item));
    if (!dancer) return item_error_f(SCP_ERROR_NO_DANCER, item);
    if (keyword == SCF_KEYWORD_SELECT) return scp_select_joint_do_f(dancer, line);
    int32_t frame = 0;
    // Frame 0 of the text lies before the dance's first frame: no key goes there, nor past the
    // frames a dance can hold.
    if (!scf_whole_number_parse_f(scf_items_item_get_f(&items, 2, item), &frame) || frame < 1 || frame > SDT_ID_LIMIT)
        return item_error_f(SCP_ERROR_FRAME, item);
    // Scripts count frames from 1 and the dance from 0: frame 10 of the text is stored as 9.
    --frame;
    int16_t code = SCP_ERROR_UNKNOWN;
    switch (keyword) {
    case SCF_KEYWORD_SHAPE: code = scp_shape_do_f(dancer, frame, line, kScpStamp); break;
    case SCF_KEYWORD_LOCATION: code = location_do_f(dancer, frame, items, kScpStamp); break;
    case SCF_KEYWORD_ALTITUDE: code = altitude_do_f(dancer, frame, items, kScpStamp); break;
    case SCF_KEYWORD_FACING: code = facing_do_f(dancer, frame, items, kScpStamp); break;
    case SCF_KEYWORD_ORIENTATION: code = orientation_do_f(dancer, frame, items); break;
    case SCF_KEYWORD_ANGLES: code = angles_do_f(dancer, frame, items); break;
    default: break;
    }
    // A refused line changed no key, so it leaves the dance's length and windows alone.
    if (code == SCP_OK) key_line_touched(document);
    return code;
}

// The forms for other callers take a frame that already counts from 0 and split the line
// themselves; the temporary split lives until the call returns, so the reference into it holds.
// They do not update the dance's length or windows, which is left to the caller.
int16_t scp_location_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp) {
    return location_do_f(dancer, frame, split_line(line).items, stamp);
}

int16_t scp_altitude_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp) {
    return altitude_do_f(dancer, frame, split_line(line).items, stamp);
}

int16_t scp_facing_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp) {
    return facing_do_f(dancer, frame, split_line(line).items, stamp);
}

// The stamp passed in has no effect here or in the angles form: orientation_set_f writes its key
// with kScpStamp.
int16_t scp_orientation_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type) {
    return orientation_do_f(dancer, frame, split_line(line).items);
}

int16_t scp_angles_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type) {
    return angles_do_f(dancer, frame, split_line(line).items);
}

// Gives the dancer a palette's stance at the frame, limited to the joints that the select lines
// chose. Items 3 and 4 name the palette and the stance. The result travels through scp_error_id,
// which scp_joints_values_get_f clears at its start and sets when it finds no stance.
int16_t scp_shape_do_f(DT_DATA_HNDL dancer, int32_t frame, const char* line, dt_stamp_type stamp) {
    char palette_item[SCF_ITEM_SIZE], stance_item[SCF_ITEM_SIZE];
    scf_item_get_f(line, 3, palette_item);
    scf_item_get_f(line, 4, stance_item);
    int32_t palette = -1;
    SJV_VALUES_HNDL stance = scp_joints_values_get_f(palette_item, stance_item, &palette);
    if (stance) {
        SK_SKELETON_HNDL from = sjv_skeleton_hndl_get_f(stance), to = ky_key_frame_skeleton_get_f(dancer);
        JTS_SELECTION_HNDL selection = scp_dancer_joints_selection_get_f(dancer);
        // Between like skeletons the values are used as they are. Otherwise a joint map is needed,
        // and the dancer's own pose at the frame is fetched as the target that the stance is
        // mapped onto, so that the values stored fit the dancer's skeleton.
        if (!jtm_joint_mapping_needed_f(from, to)) {
            ky_key_frame_angles_assume_e(dancer, frame, stamp, stance, selection);
        } else if (JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_find_f(from, to, 1)) {
            if (SJV_VALUES_HNDL pose = drf_dance_frame_joints_values_get_f(dancer, frame)) {
                jtm_joints_values_map(map, stance, pose, selection);
                ky_key_frame_angles_assume_e(dancer, frame, stamp, pose, selection);
                sjv_joints_values_dispose(pose);
            }
        } else {
            // The empty item wipes any earlier one, which would otherwise appear in this message.
            scp_script_error_report_item("");
            scp_error_id = SCP_ERROR_NO_JOINT_MAP;
        }
        sjv_joints_values_dispose(stance);
    }
    // The line's reference goes: a palette only the line opened closes.
    if (palette >= 0) dc_document_dispose_f(palette, false);
    return scp_error_id;
}

int16_t scp_select_joint_do_f(DT_DATA_HNDL dancer, const char* line) {
    char item[SCF_ITEM_SIZE];
    scf_item_get_f(line, 2, item);
    SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    JTS_SELECTION_HNDL selection = scp_dancer_joints_selection_get_f(dancer);
    JTS_SELECTION_HNDL added = selection ? jts_joint_selection_duplicate_f(selection) : DT_DATA_HNDL();
    if (!added) return SCP_OK; // the error is on the stack
    // Each word fills this emptied copy from the current selection, and the copy is then merged
    // in. The relative words therefore widen the selection: with joint 3 selected and 2 as its
    // parent, the parents word leaves 2 and 3 selected.
    jts_joints_selection_set_all(added, false);
    int16_t code = SCP_OK;
    switch (scf_selection_word_find_f(item)) {
    case SCF_SELECT_ALL: jts_joints_selection_set_all(added, true); break;
    // Only this word acts on the selection itself; the merge below then adds nothing to it.
    case SCF_SELECT_NONE: jts_joints_selection_set_all(selection, false); break;
    case SCF_SELECT_ANCESTORS: jts_joints_ancestors_select_f(skeleton, selection, added); break;
    case SCF_SELECT_DESCENDANTS: jts_selection_decendents_set_f(skeleton, selection, added, true); break;
    case SCF_SELECT_PARENTS: jts_joints_parents_select_f(skeleton, selection, added); break;
    case SCF_SELECT_FIRST_CHILDREN: jts_joints_first_child_select_f(skeleton, selection, added); break;
    case SCF_SELECT_NEXT_SIBLINGS: jts_joints_next_sibling_select_f(skeleton, selection, added); break;
    case SCF_SELECT_MIRRORS: jts_joints_mirror_select_f(skeleton, selection, added); break;
    default: {
        const int32_t saved = rm_resource_module_current_get_f();
        rm_resource_module_current_set(rm_resource_module_english_get_f());
        // Select lines use the joint's English display name, unlike the key lines, which use the
        // internal name. When a joint range is found for the joint, the whole range is selected.
        const int16_t joint = item[0] ? skj_joint_id_get_by_display_name_f(skeleton, item) : -1;
        rm_resource_module_current_set(saved);
        JTR_JOINT_RANGE_TYPE range{};
        if (joint < 0)
            code = item_error_f(SCP_ERROR_JOINT, item);
        else if (sjr_skeleton_joint_range_find_f(skeleton, joint, &range))
            jts_joint_range_select_f(skeleton, &range, added, true);
        else
            jts_joint_selection_set(added, joint, true);
    }
    }
    // After an unknown name the copy is still empty, so the merge leaves the selection as it was
    // and only the error code goes back.
    jts_joints_selections_or(selection, added, selection);
    jts_joint_selection_dispose(added);
    return code;
}

// The selection is stored inside the dancer, so it lasts from one select line to the next and
// callers must not dispose of it. A dancer without one gets all joints selected, which lets a
// shape line with no select before it set the whole body.
DT_DATA_HNDL scp_dancer_joints_selection_get_f(DT_DATA_HNDL dancer) {
    if (DT_DATA_HNDL selection = dt_data_field_hndl_get_f(dancer, JTS_DATA_KIND_JOINTS_SELECTION)) return selection;
    JTS_SELECTION_HNDL selection = jts_joint_selection_create_f(ky_key_frame_skeleton_get_f(dancer));
    if (!selection) return DT_DATA_HNDL();
    jts_joints_selection_set_all(selection, true);
    if (dt_data_element_hndl_insert_e(dancer, selection, -1)) {
        jts_joint_selection_dispose(selection);
        return DT_DATA_HNDL();
    }
    return selection;
}

int16_t scp_rotate_do_f(int32_t document, const char* line) {
    double degrees = 0;
    if (!scp_double_get_f(line, 1, &degrees)) return SCP_ERROR_ANGLE;
    const int32_t window = vw_view_window_find_layer_f(document, -1, -2, 1, -1);
    DT_DATA_HNDL selection = window >= 0 ? dn_dance_window_selection_get(window) : DT_DATA_HNDL();
    // A window that keeps no selection has nothing to rotate.
    if (!selection || dn_dance_selection_count_get_f(selection) == 0) return SCP_OK;
    der_dance_edit_rotate_e(document, selection, float(degrees), dn_dance_selection_start_get_f(selection));
    dance_touched(document);
    return SCP_OK;
}

int16_t scp_open_do_f(const char* line) {
    // The file opened may itself be a script and start another run; the limit stops a script that
    // opens itself from going on without end.
    if (scp_run_depth >= SCP_NESTING_MAX) return SCP_ERROR_NESTING;
    char path[SCF_ITEM_SIZE];
    scf_item_get_f(line, 1, path);
    if (!path[0]) return command_run_f(kScpCommandOpen, nullptr);
    em_error_action_set(kScpOpenAction);
    em_error_action_object_set(path);
    FM_FILE_IDENTIFIER_TYPE file{};
    // A path that names nothing is said so by the open itself.
    if (fm_file_path_to_identifier_f(path, &file) == 0) fc_open_e(&file, FM_READ_WRITE);
    return SCP_OK;
}

int16_t scp_new_figure_do_f(int32_t document, const char* line) {
    char name[SCF_ITEM_SIZE];
    scf_item_get_f(line, 1, name);
    FM_FILE_IDENTIFIER_TYPE file{};
    // A name with ':' or '/' is taken as a path and skips the search among the human skeletons. A
    // plain name that matches none of them is still tried as a file below.
    const bool plain = name[0] && !std::strchr(name, ':') && !std::strchr(name, '/');
    if (plain && hms_human_skeleton_file_identifier_get_given_name_f(&file, name) && fm_file_exists_f(&file)) {
        if (!dn_dancer_add_by_name_f(document, name)) return SCP_ERROR_FIGURE_NOT_ADDED;
        dance_touched(document);
        return SCP_OK;
    }
    if (!scp_file_identifier_get_f(line, 1, &file)) return item_error_f(SCP_ERROR_FIGURE, name);
    if (dc_file_document_kind_get_f(&file) == DC_KIND_SKELETON) {
        dn_dancer_add_from_skeleton_file_f(document, &file);
    } else if (DT_DATA_HNDL list = mdf_model_file_read_e(&file, true, nullptr, false)) {
        dn_dancers_add_e(document, list);
    } else if (!em_error_occurred_f()) {
        char text[FM_MESSAGE_NAME_LENGTH + 1];
        em_error_report_with_string_resource(FC_STRING_NO_READER,
                                             st_str_middle_shorten_f(text, file.name, FM_MESSAGE_NAME_LENGTH));
    }
    dance_touched(document);
    return SCP_OK;
}

int16_t scp_frame_rate_do_f(int32_t document, const char* line) {
    double rate = 0;
    if (!scp_double_get_f(line, 1, &rate)) return SCP_ERROR_FRAME_RATE;
    // The dance keeps a whole number of frames per minute: 24 becomes 1440, and 29.97 gives
    // 1798.2, cut to 1798. A rate of 0.01 gives 0.6, cut to 0, and is refused. The upper limit is
    // tested before the cast, which could not hold a larger number.
    const double per_minute = std::trunc(rate * 60.0);
    if (per_minute < 1.0 || per_minute > double(INT32_MAX)) {
        char item[SCF_ITEM_SIZE];
        return item_error_f(SCP_ERROR_FRAME_RATE, scf_item_get_f(line, 1, item));
    }
    dn_dance_frame_rate_set(document, static_cast<int32_t>(per_minute));
    dance_touched(document);
    return SCP_OK;
}

// Names win over positions, and the first of several equal names is taken. In a dance of three
// dancers "2" means the third, unless one is called "2"; "3" finds nothing.
DT_DATA_HNDL scp_dancer_find_f(int32_t document, const char* item) {
    const int32_t count = dn_dancer_count_get_f(document);
    char name[256];
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        dr_dancer_name_get(dancer, name);
        if (st_str_equal_ignore_case_f(name, item)) return dancer;
    }
    int32_t position = 0;
    if (!scf_whole_number_parse_f(item, &position) || position >= count) return DT_DATA_HNDL();
    return dn_dancer_hndl_indexed_get_f(document, position);
}

bool scp_double_get_f(const char* line, int16_t item_number, double* out) {
    return double_get_f(split_line(line).items, item_number, out);
}

bool scp_file_identifier_get_f(const char* line, int16_t item_number, FM_FILE_IDENTIFIER_TYPE* out) {
    char item[SCF_ITEM_SIZE];
    scf_item_get_f(line, item_number, item);
    if (!item[0]) return false;
    const int16_t errors = em_error_count_get_f();
    FM_FILE_IDENTIFIER_TYPE file{};
    const bool found =
        fm_file_path_to_identifier_f(item, &file) == 0 && (fm_file_exists_f(&file) || dir_file_exists_f(&file));
    // Errors reported during the search are dropped by putting the count back, because the caller
    // answers a missing file with a script error of its own.
    em_error_count_set(errors);
    if (found) *out = file;
    return found;
}

int16_t scp_char_to_axis(char c) {
    switch (c) {
    case 'X':
    case 'x': return 0;
    case 'Y':
    case 'y': return 1;
    case 'Z':
    case 'z': return 2;
    default: return -1;
    }
}

void scp_script_error_report_id(int16_t id) { scp_error_id = id; }

void scp_script_error_report_line(const char* line) { st_str_copy_f(scp_error_line, line, sizeof scp_error_line); }

void scp_script_error_report_item(const char* item) { st_str_copy_f(scp_error_item, item, sizeof scp_error_item); }

// Shows the pending script error and answers whether the run should stop. It stops when
// dm_notify_user_f takes the message, or when the alert is answered with its item 1; any other
// answer lets the script continue.
bool scp_script_error_display_f() {
    char message[256] = "", text[256] = "";
    st_indexed_str_get_f(SCF_ERROR_LIST, scp_error_id, message);
    st_nprintf_f(text, sizeof text, "%s%s\rIn line:%s", message, scp_error_item, scp_error_line);
    // Both texts are already in the message. Clearing them keeps this item out of a later error
    // that records none, such as the one for a missing dance.
    scp_error_item[0] = 0;
    scp_error_line[0] = 0;
    if (dm_notify_user_f(text)) return true;
    dm_parameter_text_set(text, "", "", "");
    return dm_alert_note_do_f(SCF_ALERT) == 1;
}
