#include "script/script_writer.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/status.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/channels.h"
#include "dance/dance.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/export_options.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "external_code_interface/filter_entry.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"

namespace {

constexpr int16_t kScoExportCommand = 92;
constexpr int16_t kScoNewCommand = 1;
constexpr size_t kScoWriteBlock = 1 << 16;

// A track line being made: at most the keyword, the dancer, the frame, a joint name (255
// characters each) and four numbers.
struct track_line {
    char text[4 * SCF_ITEM_SIZE];
    char* end = text;

    void append(const char* item) {
        const size_t size = std::strlen(item);
        std::memcpy(end, item, size);
        end += size;
    }
    void separator() {
        *end++ = ',';
        *end++ = ' ';
    }
    void number_append(double value) {
        separator();
        end = scf_number_format(end, value);
    }
};

// "keyword, dancer, " as every track line of the dancer begins.
track_line track_line_head(const SCO_SCRIPT_FILE* file, int16_t keyword, DT_DATA_HNDL dancer) {
    track_line line;
    char dancer_item[SCF_ITEM_SIZE];
    sco__dancer_name_get(dancer, dancer_item);
    line.append(file->keywords.text[keyword]);
    line.separator();
    line.append(dancer_item);
    line.separator();
    return line;
}

// The head followed by the frame, counted from 1.
track_line track_line_start(const track_line& head, int32_t frame) {
    track_line line;
    const size_t size = size_t(head.end - head.text);
    std::memcpy(line.text, head.text, size);
    line.end = std::to_chars(line.text + size, line.text + sizeof line.text, int64_t(frame) + 1).ptr;
    return line;
}

void track_line_write(SCO_SCRIPT_FILE* file, track_line& line) {
    *line.end++ = '\r';
    sco_text_write_e(file, std::string_view(line.text, size_t(line.end - line.text)));
}

// Calls each(frame) for the frame of every live key of the record from start to end, in order,
// until an error is recorded: the keys are walked, not every frame looked up.
template <class Each> void keys_each(DT_DATA_HNDL record, int32_t start, int32_t end, Each each) {
    if (!ky_key_frame_record_check_f(record)) return;
    for (int32_t i = dt_data_element_index_equal_or_greater_get_f(record, start); i >= 0 && !em_error_occurred_f();
         i = dt_data_element_next_get_f(record, i)) {
        const int32_t frame = reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(record, i))->id;
        if (frame > end) return;
        each(frame);
    }
}

// Writes one line per key of the record's kind in the range, its values from `values`.
template <class Values>
bool keys_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int32_t kind, int16_t keyword, int32_t start,
                  int32_t end, Values values) {
    const track_line head = track_line_head(file, keyword, dancer);
    keys_each(dt_data_field_hndl_get_f(dancer, kind), start, end, [&](int32_t f) {
        track_line line = track_line_start(head, f);
        values(line, f);
        track_line_write(file, line);
    });
    return em_error_occurred_f();
}

// The skeleton's model file path record, or null.
DT_DATA_HNDL model_path_get_f(DT_DATA_HNDL skeleton) {
    const auto get = dsv_dance_services.get().skeleton_model_file_path_get;
    return get && skeleton ? get(skeleton) : DT_DATA_HNDL();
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
    FP_FILE_PATH_TYPE model_path = model_path_get_f(skeleton);
    FM_FILE_IDENTIFIER_TYPE skeleton_file{};
    const bool has_skeleton_file = ky_keyframe_skeleton_file_identifier_get_f(dancer, &skeleton_file);
    std::string line = file->keywords.text[SCF_KEYWORD_FIGURE];
    FM_FILE_IDENTIFIER_TYPE model{};
    char path[256] = "";
    if (has_skeleton_file && !dsv_dance_services.get().human_skeleton_check(skeleton)) {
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
    for (int16_t j = 0; j < joints && !em_error_occurred_f(); ++j) sco_joint_orienations_write_e(file, dancer, j, start, end);
    return em_error_occurred_f();
}

bool sco_joint_orienations_write_e(SCO_SCRIPT_FILE* file, DT_DATA_HNDL dancer, int16_t joint, int32_t start,
                                   int32_t end) {
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    char dancer_name[256] = "", joint_name[256] = "";
    dr_dancer_name_get(dancer, dancer_name);
    skj_joint_internal_name_get_e(skeleton, joint, joint_name);
    // The dancer's name stays up for all its joints: it is drawn again only when it changes.
    if (file->status_dancer != dancer_name) {
        file->status_dancer = dancer_name;
        if (stw_status_action_name_set_e(dancer_name)) return true;
    }
    if (stw_status_action_object_name_set_e(joint_name) || stw_status_progress_increment_e(1)) return true;
    // Joints kept in channels have their own keys; otherwise every body key counts.
    DT_DATA_HNDL keys = chn_channels_orientation_separate_check_f(dancer)
                            ? chn_channel_orientation_hndl_get_f(dancer, joint)
                            : dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const track_line head = track_line_head(file, SCF_KEYWORD_ORIENTATION, dancer);
    keys_each(keys, start, end, [&](int32_t f) {
        quaternion q{};
        drf_dancer_frame_joint_orientation_get(dancer, float(f), joint, &q, false);
        track_line line = track_line_start(head, f);
        line.separator();
        line.append(joint_name);
        line.number_append(q.axis.x);
        line.number_append(q.axis.y);
        line.number_append(q.axis.z);
        line.number_append(q.w);
        track_line_write(file, line);
    });
    return em_error_occurred_f();
}

void sco__dancer_name_get(DT_DATA_HNDL dancer, char* text) { st_long_to_str_f(dr_dancer_id_get_f(dancer), text); }

bool sco_text_write_e(SCO_SCRIPT_FILE* file, std::string_view text) {
    file->pending += text;
    return file->pending.size() >= kScoWriteBlock ? sco_flush_e(file) : em_error_occurred_f();
}

bool sco_flush_e(SCO_SCRIPT_FILE* file) {
    if (file->pending.empty() || em_error_occurred_f()) return em_error_occurred_f();
    if (file->reference == -1) {
        em_error_report_with_string("sco_flush_e - the script file is not open");
        return true;
    }
    fm_file_write_f(file->reference, file->pending.data(), static_cast<int32_t>(file->pending.size()));
    file->pending.clear();
    return em_error_occurred_f();
}
