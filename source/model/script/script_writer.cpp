#include "script/script_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/status.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/channels.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/export_options.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "external_code_interface/filter_entry.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_model_file.h"

namespace {

constexpr int16_t kScoExportCommand = 92;
constexpr int16_t kScoNewCommand = 1;
// The longest track line: the keyword, the dancer, the frame and a joint name (255 characters
// each at most) and four numbers; a line started inside the block always fits behind it.
constexpr size_t kScoLineRoom = 4 * SCF_ITEM_SIZE;
constexpr float kScoUnit = 16384.0f; // 1 in 2.14 fixed point
constexpr int32_t kScoUnitValues = 65536;

// The pending text's block, made on first use; false (a memory error reported) when it cannot be.
bool block_ready_f(SCO_SCRIPT_FILE* file) {
    if (file->block) return true;
    file->block.reset(new (std::nothrow) char[SCO_WRITE_BLOCK + kScoLineRoom]);
    if (!file->block) em_error_report_with_string("sco_text_write_e - no memory for the script's text");
    return file->block != nullptr;
}

// Where the next line goes: the end of the pending text, written out first when the block is
// full; null when there is no block.
char* line_room_f(SCO_SCRIPT_FILE* file) {
    if (!block_ready_f(file)) return nullptr;
    if (file->pending >= SCO_WRITE_BLOCK) sco_flush_e(file);
    return file->block.get() + file->pending;
}

// Makes the text of the value of k units of 2.14 fixed point, as scf_number_format writes it.
void unit_text_make(SCO_SCRIPT_FILE* file, int16_t k) {
    if (file->unit_texts.empty()) file->unit_texts.resize(kScoUnitValues);
    SCO_NUMBER_TEXT& known = file->unit_texts[size_t(k + kScoUnitValues / 2)];
    char text[SCF_NUMBER_SIZE];
    known.size = uint8_t(scf_number_format(text, float(k) / kScoUnit) - text);
    std::memcpy(known.text, text, known.size);
}

// Writes the value of k units of 2.14 fixed point as scf_number_format does. The components of
// joint rotations lie on that grid, 65536 values met over and over: their texts are made once and
// copied.
inline char* unit_number_put(SCO_SCRIPT_FILE* file, char* out, int16_t k) {
    const size_t at = size_t(k + kScoUnitValues / 2);
    if (file->unit_texts.empty() || file->unit_texts[at].size == 0) unit_text_make(file, k);
    const SCO_NUMBER_TEXT& known = file->unit_texts[at];
    std::memcpy(out, known.text, sizeof known.text);
    return out + known.size;
}

// The value in units of 2.14 fixed point into k when it is one of them exactly (negative zero is
// not: its text differs).
bool unit_of(float value, int16_t* k) {
    const float units = value * kScoUnit; // exact: a power of two
    if (!(units >= -kScoUnit * 2 && units < kScoUnit * 2) || (units == 0 && std::signbit(units))) return false;
    *k = int16_t(units);
    return float(*k) == units;
}

// Writes the value as scf_number_format does.
char* number_put(SCO_SCRIPT_FILE* file, char* out, float value) {
    int16_t k = 0;
    return unit_of(value, &k) ? unit_number_put(file, out, k) : scf_number_format(out, value);
}

// An item a line is made of, read in whole pieces of kScoPiece bytes: its room is that much
// larger than its longest text.
constexpr size_t kScoPiece = 16;
struct line_item {
    char text[2 * SCF_ITEM_SIZE + kScoPiece];
    size_t size = 0;
};

// A track line being written in place at the end of the pending text. Items are copied in whole
// pieces, past their ends into the line's spare room: lines are short, and a copy of a length
// known only at run time costs more than the line's numbers.
struct track_line {
    SCO_SCRIPT_FILE* file;
    char* end;

    void append(const line_item& item) {
        for (size_t at = 0; at < item.size; at += kScoPiece) std::memcpy(end + at, item.text + at, kScoPiece);
        end += item.size;
    }
    void separator() {
        *end++ = ',';
        *end++ = ' ';
    }
    void number_append(float value) {
        separator();
        end = number_put(file, end, value);
    }
    // A component of a unit quaternion: k units of 2.14.
    void number_append(int16_t k) {
        separator();
        end = unit_number_put(file, end, k);
    }
    void close() {
        *end++ = '\r';
        file->pending = size_t(end - file->block.get());
    }
};

// "keyword, dancer, " as every track line of the dancer begins.
line_item track_line_head(const SCO_SCRIPT_FILE* file, int16_t keyword, DT_DATA_HNDL dancer) {
    line_item head{};
    char dancer_item[SCF_ITEM_SIZE];
    sco__dancer_name_get(dancer, dancer_item);
    const int size =
        std::snprintf(head.text, sizeof head.text - kScoPiece, "%s, %s, ", file->keywords.text[keyword], dancer_item);
    head.size = size_t(std::clamp(size, 0, int(sizeof head.text - kScoPiece - 1)));
    return head;
}

// A line begun at the end of the pending text with the head and the frame, counted from 1; its
// end null when there is no room.
track_line track_line_start(SCO_SCRIPT_FILE* file, const line_item& head, int32_t frame) {
    track_line line{file, line_room_f(file)};
    if (!line.end) return line;
    line.append(head);
    line.end = std::to_chars(line.end, line.end + SCF_ITEM_SIZE, int64_t(frame) + 1).ptr;
    return line;
}

// Calls each(frame, element) for every live key of the record from start to end, in order, until
// an error is recorded: the keys are walked, not every frame looked up.
template <class Each>
void keys_each(DT_DATA_HNDL record, int32_t start, int32_t end, Each each) {
    if (!ky_key_frame_record_check_f(record)) return;
    for (int32_t i = dt_data_element_index_equal_or_greater_get_f(record, start); i >= 0 && !em_error_occurred_f();
         i = dt_data_element_next_get_f(record, i)) {
        const char* element = dt_data_element_index_ptr_get_f(record, i);
        const int32_t frame = reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(element)->id;
        if (frame > end) return;
        each(frame, element);
    }
}

// Writes one line per key of the record's kind in the range, its values from `values`.
template <class Values>
bool keys_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t kind, int16_t keyword, int32_t start, int32_t end,
                  Values values) {
    const line_item head = track_line_head(file, keyword, dancer);
    keys_each(dt_data_field_hndl_get_f(dancer, kind), start, end, [&](int32_t f, const char*) {
        track_line line = track_line_start(file, head, f);
        if (!line.end) return;
        values(line, f);
        line.close();
    });
    return em_error_occurred_f();
}

// Joint by joint, as a lone question asks it.
void joint_rotation_get(DT_DATA_HNDL dancer, int32_t frame, int16_t joint, quaternion* out) {
    drf_dancer_frame_joint_orientation_get(dancer, float(frame), joint, out, false);
}

// Moves the status bar by the joints written since it last moved; the error state.
bool status_steps_show_e(SCO_SCRIPT_FILE* file) {
    const int32_t steps = std::exchange(file->status_steps, 0);
    return steps > 0 ? stw_status_progress_increment_e(steps) : em_error_occurred_f();
}

} // namespace

void sco_script_output_filter_register() {
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, SCF_FORMAT, false, SCF_ICON, SCF_FORMAT_NAME,
                                 sco_script_output_filter_f, 0, 0, nullptr);
    ffr_file_format_add_f(SCF_FORMAT, SCF_FORMAT_NAME);
}

int32_t sco_script_output_filter_f(int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t,
                                   intptr_t, intptr_t, intptr_t) {
    switch (selector) {
    case ZV_SELECTOR_PANEL_INITIALIZE: return sco_script_dialog_initialize_f(a2);
    case ZV_SELECTOR_ITEM_HIT: return sco_script_dialog_item_hit_f(a2, static_cast<int16_t>(a4));
    case ZV_SELECTOR_DIMENSIONS_SHOWN: return 0;
    case ZV_SELECTOR_OUTPUT:
        return static_cast<int16_t>(sco_script_output_do_f(DT_DATA_HNDL(static_cast<uint32_t>(a1)),
                                                           static_cast<int32_t>(a2),
                                                           reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(a3)));
    case ZV_SELECTOR_INBETWEENS_HIDDEN: return 1;
    default: return EXC_ANSWER_NOT_HANDLED;
    }
}

int32_t sco_script_dialog_initialize_f(intptr_t) { return 1; }

int32_t sco_script_dialog_item_hit_f(intptr_t, int16_t) { return 0; }

int32_t sco_script_output_do_f(DT_DATA_HNDL options_directory, int32_t document, const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!file || !efo_export_file_options_hndl_get_f(options_directory)) {
        em_error_report_with_string("sco_script_output_do_f - no file or options");
        return 1;
    }
    FM_FILE_IDENTIFIER_TYPE temporary{};
    if (fm_file_temporary_create_e(file, &temporary)) return 1;
    SCO_SCRIPT_FILE script;
    script.reference = fm_file_open_f(&temporary, 0);

    char title[256] = "", job[256] = "";
    cm_command_name_get_f(kScoExportCommand, title);
    ffr_file_format_name_get_f(SCF_FORMAT, job, sizeof job);
    const bool status_opened = script.reference != -1 && stw_status_initialize_e(title, 1) == 0;
    if (status_opened) {
        stw_status_job_type_name_set_e(job);
        stw_status_job_object_name_set_e(file->name);
    }
    scf_keywords_get(&script.keywords);
    if (!em_error_occurred_f()) {
        char command[256] = "";
        const int32_t saved = rm_resource_module_current_get_f();
        rm_resource_module_current_set(rm_resource_module_english_get_f());
        cm_command_name_get_f(kScoNewCommand, command);
        rm_resource_module_current_set(saved);
        std::string head = command;
        head += '\r';
        head += script.keywords.text[SCF_KEYWORD_FRAME_RATE];
        head += ',';
        scf_number_append(head, double(float(dn_dance_frame_rate_get_f(document)) / 60.0f));
        head += '\r';
        if (!sco_text_write_e(&script, head) && !sco_figures_define_e(&script, document))
            sco_tracks_write_e(&script, document, efo_export_file_options_start_frame_get_f(options_directory),
                               efo_export_file_options_end_frame_get_f(options_directory),
                               efo_export_file_options_inbetween_frames_get_f(options_directory), true);
        if (!em_error_occurred_f()) sco_flush_e(&script);
    }
    if (script.reference != -1) fm_file_close(script.reference);
    if (status_opened) stw_status_end();
    bool replaced = false;
    if (!em_error_occurred_f() && !fm_file_type_and_creator_set_e(&temporary, SCF_TYPE, FM_CREATOR))
        fm_file_temporary_replace_e(&temporary, file, &replaced);
    if (!replaced) fm_file_delete_e(&temporary);
    return em_error_occurred_f() ? 1 : 0;
}

bool sco_figures_define_e(SCO_SCRIPT_FILE* file, int32_t document) {
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count && !em_error_occurred_f(); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        stw_status_max_increment_e(skj_joint_count_get_f(ky_key_frame_skeleton_get_f(dancer)));
        if (!em_error_occurred_f()) sco_figure_define_e(file, dancer);
    }
    return em_error_occurred_f();
}

bool sco_figure_define_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer) {
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    FP_FILE_PATH_TYPE model_path = sk_skeleton_model_file_path_get_f(skeleton);
    FM_FILE_IDENTIFIER_TYPE skeleton_file{};
    const bool has_skeleton_file = ky_keyframe_skeleton_file_identifier_get_f(dancer, &skeleton_file);
    std::string line = file->keywords.text[SCF_KEYWORD_FIGURE];
    FM_FILE_IDENTIFIER_TYPE model{};
    char path[256] = "";
    if (has_skeleton_file && !hms_human_skeleton_is_f(skeleton)) {
        // A figure of its own file comes back by that file's name.
        char base[256];
        fme_file_extension_remove(skeleton_file.name, base, sizeof base);
        line += ',';
        line += base;
    } else if (model_path && fp_file_path_indentifier_get_f(model_path, &model) == 1 &&
               fm_file_id_to_path_name_f(&model, path)) {
        char name[256] = "";
        sk_skeleton_name_get(skeleton, name);
        line += ',';
        line += path;
        line += ',';
        line += name;
    } else {
        line = file->keywords.text[SCF_KEYWORD_DANCER];
    }
    line += '\r';
    return sco_text_write_e(file, line);
}

bool sco_tracks_write_e(SCO_SCRIPT_FILE* file, int32_t document, int32_t start, int32_t end, int16_t, bool) {
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count && !em_error_occurred_f(); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (!sco_figure_positions_write_e(file, dancer, start, end))
            sco_figure_orienations_write_e(file, dancer, start, end);
    }
    return em_error_occurred_f();
}

bool sco_figure_positions_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    return sco_dancer_frame_locatations_write_e(file, dancer, start, end) ||
           sco_dancer_frame_altitude_write_e(file, dancer, start, end) ||
           sco_dancer_frame_facing_write_e(file, dancer, start, end);
}

bool sco_dancer_frame_locatations_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    return keys_write_e(file, dancer, DT_DATA_KIND_KEY_LOCATIONS, SCF_KEYWORD_LOCATION, start, end,
                        [&](track_line& line, int32_t f) {
                            float x = 0, z = 0;
                            drf_dancer_frame_location_get(dancer, float(f), &x, &z);
                            line.number_append(x);
                            line.number_append(z);
                        });
}

bool sco_dancer_frame_altitude_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    return keys_write_e(file, dancer, DT_DATA_KIND_KEY_HEIGHTS, SCF_KEYWORD_ALTITUDE, start, end,
                        [&](track_line& line, int32_t f) {
                            float height = 0;
                            drf_dancer_frame_altitude_get(dancer, float(f), &height);
                            line.number_append(height);
                        });
}

bool sco_dancer_frame_facing_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    return keys_write_e(file, dancer, DT_DATA_KIND_KEY_TURNS, SCF_KEYWORD_FACING, start, end,
                        [&](track_line& line, int32_t f) {
                            float degrees = 0;
                            drf_dancer_frame_turn_get(dancer, float(f), &degrees);
                            line.number_append(degrees);
                        });
}

bool sco_figure_orienations_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    const int16_t joints = skj_joint_count_get_f(ky_key_frame_skeleton_get_f(dancer));
    sco_key_poses_take(file, dancer, start, end);
    for (int16_t j = 0; j < joints && !em_error_occurred_f(); ++j)
        sco_joint_orienations_write_e(file, dancer, j, start, end);
    file->poses.dancer = {};
    if (!em_error_occurred_f()) status_steps_show_e(file);
    return em_error_occurred_f();
}

void sco_key_poses_take(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t start, int32_t end) {
    SCO_KEY_POSES& poses = file->poses;
    poses.dancer = {};
    poses.frames.clear();
    poses.rotations.clear();
    if (chn_channels_orientation_separate_check_f(dancer)) return;
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int16_t joints = std::max<int16_t>(skj_joint_count_get_f(ky_key_frame_skeleton_get_f(dancer)), 0);
    const int16_t stored = std::min(ky_key_frame_joint_count_get_f(dancer), joints);
    bool on_grid = true;
    if (body) dt_data_lock(body);
    keys_each(body, start, end, [&](int32_t f, const char* element) {
        poses.frames.push_back(f);
        // A key's pose is its element's data, as a lookup at the key's own frame answers it;
        // frame -1 (no motion) and joints the keys do not hold are asked joint by joint.
        const size_t at = poses.rotations.size();
        poses.rotations.resize(at + size_t(joints));
        uq_quaternion* pose = poses.rotations.data() + at;
        const int16_t whole = f == -1 ? 0 : stored;
        std::memcpy(pose, element + KY_ELEMENT_HEADER_SIZE, sizeof *pose * size_t(whole));
        for (int16_t j = whole; j < joints; ++j) {
            quaternion q{};
            joint_rotation_get(dancer, f, j, &q);
            on_grid = on_grid && unit_of(q.axis.x, &pose[j].axis.x) && unit_of(q.axis.y, &pose[j].axis.y) &&
                      unit_of(q.axis.z, &pose[j].axis.z) && unit_of(q.w, &pose[j].w);
        }
    });
    if (body) dt_data_unlock(body);
    if (!on_grid) return;
    poses.dancer = dancer;
    poses.joints = joints;
    poses.start = start;
    poses.end = end;
}

bool sco_joint_orienations_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int16_t joint, int32_t start,
                                   int32_t end) {
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    char dancer_name[256] = "", joint_name[256] = "";
    dr_dancer_name_get(dancer, dancer_name);
    skj_joint_internal_name_get_e(skeleton, joint, joint_name);
    // The names and the bar are drawn at a pace a user can follow, not for every joint: at once
    // for the first joint, then each SCO_STATUS_TICKS, the steps between shown together.
    ++file->status_steps;
    const int32_t now = ut_ticks_get_f();
    if (!file->status_named || now - file->status_tick >= SCO_STATUS_TICKS) {
        file->status_named = true;
        file->status_tick = now;
        if (file->status_dancer != dancer_name) {
            file->status_dancer = dancer_name;
            if (stw_status_action_name_set_e(dancer_name)) return true;
        }
        if (stw_status_action_object_name_set_e(joint_name) || status_steps_show_e(file)) return true;
    }
    const line_item head = track_line_head(file, SCF_KEYWORD_ORIENTATION, dancer);
    line_item joint_item{};
    joint_item.size = size_t(std::snprintf(joint_item.text, SCF_ITEM_SIZE + 2, ", %s", joint_name));
    // Takes a quaternion or a unit quaternion (its components in units of 2.14).
    const auto line_write = [&](int32_t f, const auto& q) {
        track_line line = track_line_start(file, head, f);
        if (!line.end) return;
        line.append(joint_item);
        line.number_append(q.axis.x);
        line.number_append(q.axis.y);
        line.number_append(q.axis.z);
        line.number_append(q.w);
        line.close();
    };
    const SCO_KEY_POSES& poses = file->poses;
    if (poses.dancer == dancer && poses.start == start && poses.end == end && joint >= 0 && joint < poses.joints) {
        // Indexed, not stepped from the start: no pose at all keeps no rotations to point into.
        for (size_t k = 0; k < poses.frames.size() && !em_error_occurred_f(); ++k)
            line_write(poses.frames[k], poses.rotations[k * static_cast<size_t>(poses.joints) + joint]);
        return em_error_occurred_f();
    }
    // Joints kept in channels have their own keys; otherwise every body key counts.
    DT_DATA_HNDL keys_record = chn_channels_orientation_separate_check_f(dancer)
                                   ? chn_channel_orientation_hndl_get_f(dancer, joint)
                                   : dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    keys_each(keys_record, start, end, [&](int32_t f, const char*) {
        quaternion q{};
        joint_rotation_get(dancer, f, joint, &q);
        line_write(f, q);
    });
    return em_error_occurred_f();
}

void sco__dancer_name_get(DT_DATA_HNDL dancer, char* text) { st_long_to_str_f(dr_dancer_id_get_f(dancer), text); }

bool sco_text_write_e(SCO_SCRIPT_FILE* file, std::string_view text) {
    while (!text.empty() && !em_error_occurred_f() && block_ready_f(file)) {
        const size_t size = std::min(text.size(), SCO_WRITE_BLOCK + kScoLineRoom - file->pending);
        std::memcpy(file->block.get() + file->pending, text.data(), size);
        file->pending += size;
        text.remove_prefix(size);
        if (file->pending >= SCO_WRITE_BLOCK) sco_flush_e(file);
    }
    return em_error_occurred_f();
}

bool sco_flush_e(SCO_SCRIPT_FILE* file) {
    const size_t size = std::exchange(file->pending, 0);
    if (size == 0 || em_error_occurred_f()) return em_error_occurred_f();
    if (file->reference == -1) {
        em_error_report_with_string("sco_flush_e - the script file is not open");
        return true;
    }
    fm_file_write_f(file->reference, file->block.get(), static_cast<int32_t>(size));
    return em_error_occurred_f();
}
