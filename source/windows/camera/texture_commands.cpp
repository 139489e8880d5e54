/*
 * Handles the commands that put a picture on the stage figure's floor or backdrop, and offers the
 * same change from a file for a joint of a given figure. The two command functions differ only in
 * the joint they hand to one shared handler, which takes a file from the parameter or else runs
 * the texture dialog. Both ways work inside one dance edit ended under the command's number, so
 * the change is one step. After it the handler marks the document changed and redraws its windows.
 */
#include "camera/camera_commands.h"

#include "camera/camera_window.h"
#include "camera/texture_dialog.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/stage_floor.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "render/pixmap.h"
#include "render/surface_attributes.h"
#include "skeleton/joint_selection.h"
#include "view_framework/view_windows.h"

namespace {

// The texture dialog on the stage figure's joint, inside one dance edit ended under the command.
bool stage_texture_dialog(DT_DATA_HNDL floor, int32_t document, int16_t joint, int32_t title_string, int16_t command) {
    DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor);
    SK_SKELETON_HNDL skeleton = sf_stage_floor_skeleton_get_f(floor);
    JTS_SELECTION_HNDL joints = skeleton ? jts_joint_selection_create_f(skeleton) : JTS_SELECTION_HNDL();
    // Without a figure or a selection no edit has been opened yet, so disposing the selection is
    // the only tidying needed.
    if (!figure || !joints) {
        jts_joint_selection_dispose(joints);
        return false;
    }
    jts_joint_selection_set(joints, joint, true);
    char title[256];
    st_string_get_f(title, title_string);
    de_dance_edit_begin_f(document);
    const bool ok = ted_texture_dialog_class::do_f(figure, joints, document, title);
    // A dialog that was not accepted may have changed the figure live. The cancel error makes the
    // end of the edit below roll that back; an error already pending does the same and is kept.
    if (!ok) {
        dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_CAMERA);
        if (!em_error_occurred_f()) em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
    }
    const bool ended = de_dance_edit_end_f(document, command);
    // Cancel has done its work once the edit is rolled back.
    if (!ok && em_user_cancelled_f()) em_error_reset();
    if (ended && joint == ACC_JOINT_FLOOR) {
        // The pattern tiles shine and show through as the floor does.
        if (JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_get_from_dancer_f(figure, ACC_JOINT_FLOOR)) {
            // Copied by value, so that creating and inserting the tiles' records below cannot
            // disturb the floor's values.
            const JOM_JOINT_MATERIAL_TYPE_STRUCT m = **material;
            for (int16_t tile : {ACC_JOINT_TILE_1, ACC_JOINT_TILE_2}) {
                JOM_JOINT_MATERIAL_HNDL own = jom_joint_material_get_from_dancer_f(figure, tile);
                if (!own) {
                    own = jom_joint_material_create_f();
                    if (!own || !jom_material_hndl_insert_f(own, figure, tile)) continue;
                    // Looked up again after the insertion, so that the values go into the record
                    // the figure now holds.
                    own = jom_joint_material_get_from_dancer_f(figure, tile);
                }
                if (!own) continue;
                (*own)->shininess = m.shininess;
                (*own)->transparency = m.transparency;
            }
        }
    }
    cm_commands_enable_handle();
    // The floor's stamp rises only for an accepted dialog whose edit stood; a cancelled one leaves
    // it as it was.
    if (ok && ended) ++(*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->data_header.stamp;
    jts_joint_selection_dispose(joints);
    return ok && ended;
}

// The texture command of the stage figure's joint, from a file or through the dialog.
uint8_t stage_texture_command(int16_t command, intptr_t parameter, int32_t window, char phase, int16_t joint) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return 0;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (document == -1 || dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    // Any dance document enables the command. The floor is looked up only in the run phase, where
    // a missing one returns 0.
    if (phase == CM_PHASE_ENABLE) return 1;
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document);
    if (!floor) return 0;
    // A non-zero parameter is a pointer to a file identifier. The window's current frame goes
    // along as the start frame of an animated picture.
    if (parameter) {
        acc_joint_image_file_set_f(document, sf_stage_floor_figure_get_or_create_f(floor), joint,
                                   reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(parameter), command,
                                   dw_dance_window_current_frame_get_f(window));
    } else {
        const bool ok = joint == ACC_JOINT_FLOOR ? acc_stage_floor_add_texture_f(floor, document)
                                                 : acc_stage_background_add_texture_f(floor, document);
        // After Cancel or a failed edit the document is not marked changed.
        if (!ok) return 0;
    }
    dc_document_changed_set(document);
    dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY);
    return 1;
}

} // namespace

bool acc_stage_floor_add_texture_f(DT_DATA_HNDL floor, int32_t document) {
    return stage_texture_dialog(floor, document, ACC_JOINT_FLOOR, ACC_STRING_FLOOR_TITLE, ACC_COMMAND_STAGE_TEXTURE);
}

bool acc_stage_background_add_texture_f(DT_DATA_HNDL floor, int32_t document) {
    return stage_texture_dialog(floor, document, ACC_JOINT_BACKDROP, ACC_STRING_BACKDROP_TITLE,
                                ACC_COMMAND_BACKDROP_TEXTURE);
}

bool acc_joint_image_file_set_f(int32_t document, DT_DATA_HNDL figure, int16_t joint,
                                const FM_FILE_IDENTIFIER_TYPE* file, int16_t command, int32_t frame) {
    // The edit is begun last in this test, so a missing figure or file returns without leaving one
    // open.
    if (!figure || !file || !de_dance_edit_begin_f(document)) return false;
    PIX_PIXMAP_HNDL pixmap = jot_joint_texture_set_from_file_f(figure, joint, file);
    if (pixmap) pix_pixmap_animation_frame_start_set_e(pixmap, frame);
    // A file that cannot be read leaves its error pending: ending rolls the edit back.
    return de_dance_edit_end_f(document, command) && pixmap;
}

uint8_t acc_command_function_background_texture_set(int16_t command, intptr_t parameter, int32_t window, char phase) {
    return stage_texture_command(command, parameter, window, phase, ACC_JOINT_BACKDROP);
}

uint8_t acc_command_function_stage_texture_set(int16_t command, intptr_t parameter, int32_t window, char phase) {
    return stage_texture_command(command, parameter, window, phase, ACC_JOINT_FLOOR);
}
