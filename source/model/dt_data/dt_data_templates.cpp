// The templates from which records of the declared kinds are made, in directory order.
#include "dt_data/dt_data.h"

#include <iterator>

namespace {

// The one-letter constants keep the table rows short; this one marks a field that holds the handle
// of a child record.
constexpr int16_t H = DT_FIELD_KIND_DATA_HNDL;

// The third value of each row is the field's byte offset from the start of the variable part, not
// of the record. Handles take 4 bytes, so the offsets rise in steps of 4. The four fields here
// fill bytes 0 to 15, and after this kind's 84-byte fixed part the last one lies at byte 96 of the
// record.
constexpr DT_FIELD_TEMPLATE_TYPE dance_fields[] = {{H, DT_DATA_KIND_DANCE_INFO, 0},
                                                   {H, DT_DATA_KIND_DANCERS_ARRAY, 4},
                                                   {H, DT_DATA_KIND_STAGE_FLOOR, 8},
                                                   {H, DT_DATA_KIND_DANCE_PRINT, 12}};
// Seven handles at offsets 0 to 24 make a 28-byte variable part. A further field would go at
// offset 28, and with_fields would count it without another edit.
constexpr DT_FIELD_TEMPLATE_TYPE dancer_fields[] = {
    {H, DT_DATA_KIND_DANCER_INFO, 0},  {H, DT_DATA_KIND_KEY_BODY_ANGLES, 4}, {H, DT_DATA_KIND_KEY_LOCATIONS, 8},
    {H, DT_DATA_KIND_KEY_HEIGHTS, 12}, {H, DT_DATA_KIND_KEY_TURNS, 16},      {H, DT_DATA_KIND_DANCER_NOTES, 20},
    {H, DT_DATA_KIND_JOINT_COLOR, 24}};
constexpr DT_FIELD_TEMPLATE_TYPE stance_palette_fields[] = {{H, DT_DATA_KIND_STANCE_PALETTE_INFO, 0},
                                                            {H, DT_DATA_KIND_DANCERS_ARRAY, 4}};
constexpr DT_FIELD_TEMPLATE_TYPE stance_key_frames_fields[] = {{H, DT_DATA_KIND_KEY_BODY_ANGLES, 0},
                                                               {H, DT_DATA_KIND_STANCE_NAME_ARRAY, 4}};
constexpr DT_FIELD_TEMPLATE_TYPE skeleton_fields[] = {
    {H, DT_DATA_KIND_SKELETON_INFO, 0}, {H, DT_DATA_KIND_JOINT_ARRAY, 4}, {H, DT_DATA_KIND_OBJECT_3D_ARRAY, 8}};

// Describes a record whose elements are all alike, or one without elements when element_size is 0.
// The closing 0 and null say that there is no field table. element_data_kind stays 0 unless the
// elements are child handles, whose templates pass a kind there.
constexpr DT_DATA_TEMPLATE_TYPE plain(int32_t kind, int16_t fixed, int32_t element_size, int16_t element_kind,
                                      int32_t element_data_kind = 0) {
    return {kind, fixed, element_size, element_kind, element_data_kind, 0, nullptr};
}

// Taking the table as a reference to an array lets N be deduced, so the stored count cannot drift
// from the rows. Only a pointer to the table is kept, so the table must have static storage, as
// the constants above do.
template <size_t N>
constexpr DT_DATA_TEMPLATE_TYPE with_fields(int32_t kind, int16_t fixed, const DT_FIELD_TEMPLATE_TYPE (&fields)[N]) {
    // Element size 4 is the length of one handle and agrees with the offset steps in the tables.
    // The element data kind is 0 because each field row names the kind of its own child.
    return {kind, fixed, 4, DT_FIELD_KIND_FIELDS_IN_VARIABLE_PART, 0, static_cast<int16_t>(N), fields};
}

constexpr int16_t G = DT_ELEMENT_KIND_GENERIC;
// is_directory accepts a record only with this element kind and an element size of 4, so the
// templates that use it must give 4 as their size.
constexpr int16_t D = DT_ELEMENT_KIND_DATA_HNDL;
constexpr int16_t O = DT_ELEMENT_KIND_ORDERED_UNDOABLE;

} // namespace

// The fixed size counts from the start of the record, header included, and the elements begin
// right after it. With an element size of 0 this record has nothing beyond its 84 bytes.
constexpr DT_DATA_TEMPLATE_TYPE dt_data_template_null = plain(DT_DATA_KIND_NULL, 84, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE dn_dance_data_template = with_fields(DT_DATA_KIND_DANCE, 84, dance_fields);
constexpr DT_DATA_TEMPLATE_TYPE dr_dancer_data_template = with_fields(DT_DATA_KIND_DANCER, 84, dancer_fields);
constexpr DT_DATA_TEMPLATE_TYPE sn_stance_palette_data_template =
    with_fields(DT_DATA_KIND_STANCE_PALETTE, 84, stance_palette_fields);
// Elements start at byte 86 here, so a record with three of them ends at 86 + 3 * 28 = 170.
constexpr DT_DATA_TEMPLATE_TYPE dn_dance_selection_data_template = plain(DT_DATA_KIND_DANCE_SELECTION, 86, 28, G);
constexpr DT_DATA_TEMPLATE_TYPE an_object_rects_data_template = plain(DT_DATA_KIND_OBJECT_RECTS, 84, 8, G);
constexpr DT_DATA_TEMPLATE_TYPE da_animate_data_template = plain(8, 238, 284, G);
constexpr DT_DATA_TEMPLATE_TYPE uq_interp_data_template = plain(9, 84, 24, G);
constexpr DT_DATA_TEMPLATE_TYPE dr_dancer_info_data_template = plain(DT_DATA_KIND_DANCER_INFO, 188, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE ky_key_body_angles_data_template = plain(DT_DATA_KIND_KEY_BODY_ANGLES, 84, 24, O);
constexpr DT_DATA_TEMPLATE_TYPE ky_key_locations_data_template = plain(DT_DATA_KIND_KEY_LOCATIONS, 108, 24, O);
constexpr DT_DATA_TEMPLATE_TYPE ky_key_heights_data_template = plain(DT_DATA_KIND_KEY_HEIGHTS, 108, 20, O);
constexpr DT_DATA_TEMPLATE_TYPE ky_key_turns_data_template = plain(DT_DATA_KIND_KEY_TURNS, 84, 18, O);
constexpr DT_DATA_TEMPLATE_TYPE dn_dance_info_data_template = plain(DT_DATA_KIND_DANCE_INFO, 114, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE sf_stage_floor_data_template = plain(DT_DATA_KIND_STAGE_FLOOR, 136, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE dn_dancers_array_data_template =
    plain(DT_DATA_KIND_DANCERS_ARRAY, 84, 4, D, DT_DATA_KIND_DANCER);
constexpr DT_DATA_TEMPLATE_TYPE ac_data_active_array_data_template = plain(DT_DATA_KIND_DATA_ACTIVE, 84, 6, G);
constexpr DT_DATA_TEMPLATE_TYPE sn_stance_key_frames_data_template =
    with_fields(DT_DATA_KIND_STANCE_KEY_FRAMES, 84, stance_key_frames_fields);
constexpr DT_DATA_TEMPLATE_TYPE sn_stance_palette_info_data_template =
    plain(DT_DATA_KIND_STANCE_PALETTE_INFO, 98, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE sn_stance_name_array_data_template = plain(DT_DATA_KIND_STANCE_NAME_ARRAY, 84, 56, O);
// The fixed part has an odd length, which works because the elements are single bytes and may
// start at any address.
constexpr DT_DATA_TEMPLATE_TYPE dp_dance_print_data_template = plain(DT_DATA_KIND_DANCE_PRINT, 145, 1, G);
constexpr DT_DATA_TEMPLATE_TYPE pc_point_cache_body_angles_data_template = plain(24, 96, 358, G);
constexpr DT_DATA_TEMPLATE_TYPE pc_point_cache_body_points_data_template = plain(25, 84, 1224, G);
constexpr DT_DATA_TEMPLATE_TYPE fp_file_path_data_template = plain(DT_DATA_KIND_FILE_PATH, 160, 1, G);
constexpr DT_DATA_TEMPLATE_TYPE pm_palette_menu_data_template = plain(27, 102, 4, D, DT_DATA_KIND_FILE_PATH);
constexpr DT_DATA_TEMPLATE_TYPE rf_resume_file_data_template = plain(28, 84, 4, D, DT_DATA_KIND_FILE_PATH);
constexpr DT_DATA_TEMPLATE_TYPE ws_window_save_data_template = plain(DT_DATA_KIND_WINDOW_SAVE, 104, 4, D, 1);
constexpr DT_DATA_TEMPLATE_TYPE ws_window_save_array_data_template =
    plain(DT_DATA_KIND_WINDOW_SAVE_ARRAY, 84, 4, D, DT_DATA_KIND_WINDOW_SAVE);
constexpr DT_DATA_TEMPLATE_TYPE ws_window_save_view_data_template = plain(DT_DATA_KIND_WINDOW_SAVE_VIEW, 100, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE ws_window_save_scroll_data_template = plain(DT_DATA_KIND_WINDOW_SAVE_SCROLL, 92, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE dr_dancer_notes_data_template = plain(DT_DATA_KIND_DANCER_NOTES, 84, 272, O);
constexpr DT_DATA_TEMPLATE_TYPE ps_print_stance_data_template = plain(34, 104, 1, G);
constexpr DT_DATA_TEMPLATE_TYPE ef_export_file_options_data_template =
    plain(DT_DATA_KIND_EXPORT_FILE_OPTIONS, 382, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE tv_time_view_data_template = plain(DT_DATA_KIND_TIME_VIEW, 128, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE sv_stage_view_data_template = plain(DT_DATA_KIND_STAGE_VIEW, 122, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE pf_preferences_directory_data_template =
    plain(DT_DATA_KIND_PREFERENCES_DIRECTORY, 84, 4, D, 1);
constexpr DT_DATA_TEMPLATE_TYPE pf_preferences_data_template = plain(DT_DATA_KIND_PREFERENCES, 122, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE bd_body_joint_color_map_data_template = plain(DT_DATA_KIND_JOINT_COLOR, 440, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE dn_dance_undo_data_template = plain(DT_DATA_KIND_DANCE_UNDO_DATA, 84, 4, D, 1);
constexpr DT_DATA_TEMPLATE_TYPE vw_view_window_user_rect_data_template = plain(DT_DATA_KIND_WINDOW_USER_RECT, 92, 0, 0);
constexpr DT_DATA_TEMPLATE_TYPE pi_pics_window_data_template = plain(45, 364, 0, 0);
// The field offsets are relative to byte 88 here, not 84: the three handles lie at bytes 88, 92
// and 96, and the record is 100 bytes long.
constexpr DT_DATA_TEMPLATE_TYPE sk_skeleton_data_template = with_fields(DT_DATA_KIND_SKELETON, 88, skeleton_fields);
constexpr DT_DATA_TEMPLATE_TYPE sk_skeleton_info_data_template = plain(DT_DATA_KIND_SKELETON_INFO, 162, 0, 0);
// The fixed part is just 44 bytes, the length of DT_DATA_SMALL_HEADER_TYPE, while the other
// templates here have at least 84. Code that handles this kind must not count on the fields of the
// full header.
constexpr DT_DATA_TEMPLATE_TYPE sk_joint_data_template = plain(DT_DATA_KIND_JOINT_ARRAY, 44, 40, G);
constexpr DT_DATA_TEMPLATE_TYPE o3_object_3d_array_data_template = plain(DT_DATA_KIND_OBJECT_3D_ARRAY, 88, 4, D, 2);
constexpr DT_DATA_TEMPLATE_TYPE ky_key_short_heights_data_template = plain(DT_DATA_KIND_KEY_SHORT_HEIGHTS, 84, 18, O);
// Compared with the plain locations template, both the fixed part and the elements are smaller:
// 100 elements take 84 + 100 * 20 = 2084 bytes instead of 108 + 100 * 24 = 2508. The two kinds
// therefore cannot share element offsets.
constexpr DT_DATA_TEMPLATE_TYPE ky_key_short_locations_data_template =
    plain(DT_DATA_KIND_KEY_SHORT_LOCATIONS, 84, 20, O);

// A position in this list is not a kind: the template of kind 8 stands at index 6 and that of kind
// 24 at index 22. A template has to be found by comparing kinds, and the closing null lets a scan
// stop without knowing the length.
const DT_DATA_TEMPLATE_TYPE* const dtt_data_template_directory[] = {
    &dt_data_template_null,
    &dn_dance_data_template,
    &dr_dancer_data_template,
    &sn_stance_palette_data_template,
    &dn_dance_selection_data_template,
    &an_object_rects_data_template,
    &da_animate_data_template,
    &uq_interp_data_template,
    &dr_dancer_info_data_template,
    &ky_key_body_angles_data_template,
    &ky_key_locations_data_template,
    &ky_key_heights_data_template,
    &ky_key_turns_data_template,
    &dn_dance_info_data_template,
    &sf_stage_floor_data_template,
    &dn_dancers_array_data_template,
    &ac_data_active_array_data_template,
    &sn_stance_key_frames_data_template,
    &sn_stance_palette_info_data_template,
    &sn_stance_palette_data_template, // a second template of kind 5: lookups never reach it
    &sn_stance_name_array_data_template,
    &dp_dance_print_data_template,
    &pc_point_cache_body_angles_data_template,
    &pc_point_cache_body_points_data_template,
    &fp_file_path_data_template,
    &pm_palette_menu_data_template,
    &rf_resume_file_data_template,
    &ws_window_save_data_template,
    &ws_window_save_array_data_template,
    &ws_window_save_view_data_template,
    &ws_window_save_scroll_data_template,
    &dr_dancer_notes_data_template,
    &ps_print_stance_data_template,
    &ef_export_file_options_data_template,
    &tv_time_view_data_template,
    &sv_stage_view_data_template,
    &pf_preferences_directory_data_template,
    &pf_preferences_data_template,
    &bd_body_joint_color_map_data_template,
    &dn_dance_undo_data_template,
    &vw_view_window_user_rect_data_template,
    &pi_pics_window_data_template,
    &sk_skeleton_data_template,
    &sk_skeleton_info_data_template,
    &sk_joint_data_template,
    &o3_object_3d_array_data_template,
    &ky_key_short_heights_data_template,
    &ky_key_short_locations_data_template,
    nullptr,
};
// Counts 48 template pointers and the closing null, so adding or dropping an entry fails to
// compile until this number is changed too.
static_assert(std::size(dtt_data_template_directory) == 49);
