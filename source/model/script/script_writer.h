// The script writer: the built-in document-export filter ('.scp', "Script") that writes a dance
// as a script: the New command's name, the frame rate, one figure line per dancer and every
// key frame of every dancer in the exported range, under a status window with Cancel. The
// script is written beside the target and put in its place only when complete, so a failed or
// cancelled export leaves any earlier file as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "quaternion/unit_quaternion.h"
#include "script/script_format.h"

// A dancer's rotations at its body keys over a range, key by key: rotations[key * joints + joint].
struct SCO_KEY_POSES {
    DT_DATA_HNDL dancer{};
    int16_t joints = 0;
    int32_t start = 0, end = -1;
    std::vector<int32_t> frames;
    std::vector<uq_quaternion> rotations;
};

// A number's text as the script writes it, kept for a value met again.
struct SCO_NUMBER_TEXT {
    uint8_t size;
    char text[15];
};

// The script being written: the open file, the English keywords, the text not yet written (up
// to SCO_WRITE_BLOCK bytes), the texts the status window shows, the poses of the dancer whose
// rotations are written and the texts of the 2.14 values met so far (made on first use).
constexpr size_t SCO_WRITE_BLOCK = size_t(1) << 20;
constexpr int32_t SCO_STATUS_TICKS = 6; // a tenth of a second: as fast as a name can be read
struct SCO_SCRIPT_FILE {
    int32_t reference = -1;
    SCF_KEYWORDS keywords{};
    std::unique_ptr<char[]> block;
    size_t pending = 0;
    std::string status_dancer;
    bool status_named = false;
    int32_t status_tick = 0;
    int32_t status_steps = 0; // joints written and not yet shown on the bar
    SCO_KEY_POSES poses;
    std::vector<SCO_NUMBER_TEXT> unit_texts;
};

// Registers the filter (kind 1, '.scp', "Script", icon 415) and names the format "Script".
void sco_script_output_filter_register();
// The filter entry: 1 panel initialise (1), 4 item hit (0), 5 dimensions (0: none), 6 output
// (a1 options directory, a2 dance document, a3 the file: sco_script_output_do_f), 7 in-betweens
// hidden (1); 5 to any other selector.
int32_t sco_script_output_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                   intptr_t a6, intptr_t a7, intptr_t a8);
// The options panel has no items: 1.
int32_t sco_script_dialog_initialize_f(intptr_t panel);
// 0.
int32_t sco_script_dialog_item_hit_f(intptr_t panel, int16_t item);
// Writes the dance (the options' start to end frame, both inclusive) as a script into the file:
// 0 written (type 'TEXT', creator 'QRVT'), 1 when an error was recorded (a cancel included;
// the file is then as it was before).
int32_t sco_script_output_do_f(DT_DATA_HNDL options_directory, int32_t document, const FM_FILE_IDENTIFIER_TYPE* file);

// The figure lines of the dance's dancers, in dancer order; the error state.
bool sco_figures_define_e(SCO_SCRIPT_FILE* file, int32_t document);
// One dancer's figure line: keyword 8 for the human figure, 9 with the skeleton file's name
// (no extension), or 9 with the model file's colon path and the skeleton's name; the error state.
bool sco_figure_define_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer);
// Every dancer's key lines from start to end (inclusive, internal frames); the in-betweens and
// key-frames-only flag change nothing (only key frames are written). The error state.
bool sco_tracks_write_e(SCO_SCRIPT_FILE* file, int32_t document, int32_t start, int32_t end, int16_t inbetweens,
                        bool key_frames_only);
// A dancer's location, altitude and facing lines; the error state.
bool sco_figure_positions_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end);
bool sco_dancer_frame_locatations_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end);
bool sco_dancer_frame_altitude_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end);
bool sco_dancer_frame_facing_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end);
// A dancer's orientation lines, joint by joint, its body key poses taken whole first; the bar
// has moved one step per joint when it returns. The error state.
bool sco_figure_orienations_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end);
// Takes into file->poses the dancer's rotations at each of its body keys from start to end, each
// key's pose read whole from its element; none for a dancer whose joints keep keys of their own.
void sco_key_poses_take(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end);
// One joint's orientation (without the facing) at every body key of the range, from the poses
// taken when they are the dancer's over that range; one progress step. The status window names
// the joint (and the dancer) and moves the bar on the first call and then at most every
// SCO_STATUS_TICKS. The error state.
bool sco_joint_orienations_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int16_t joint, int32_t start,
                                   int32_t end);
// The dancer item of track lines: the dancer's id in decimal, into text (256 bytes).
void sco__dancer_name_get(DT_DATA_HNDL dancer, char* text);
// Appends the text to the file's pending text, writing it out when the block is full; the error state.
bool sco_text_write_e(SCO_SCRIPT_FILE* file, std::string_view text);
// Writes out the pending text (dropped when the write fails); the error state.
bool sco_flush_e(SCO_SCRIPT_FILE* file);
