/*
 * Makes the joint-map editor reachable from three places: the dance's command list, the skeleton
 * services and the pose assume's hooks, and lastly has Edit Skeleton install itself. Both hooks
 * end in the same editor function.
 */
#include "joint_map_window/joint_map_window_install.h"

#include "dance_windows/dance_command_lists.h"
#include "edit_motion/geometry_edits.h"
#include "joint_map_window/joint_map_command.h"
#include "joint_map_window/joint_map_controller.h"
#include "joint_map_window/skeleton_edit_dialog_install.h"
#include "skeleton/skeleton_services.h"

namespace {

// Adapts the editor to the assume hook: the map comes first here but last in the editor's call,
// and its true or false becomes the confirmed or cancelled code.
int16_t joint_map_edit(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination) {
    return jmw_joint_map_editor_do_f(source, destination, map) ? DE_JOINT_MAP_EDIT_CONFIRMED
                                                               : DE_JOINT_MAP_EDIT_CANCELLED;
}

// Edit Joint Map stands in the dance's list.
constexpr DNC_COMMAND_ROW_TYPE kDanceRows[] = {
    {DNC_LIST_DANCE, {JMW_COMMAND_EDIT_JOINT_MAP, jmw_command_function_joint_map_edit_f, 1, 0}},
};

} // namespace

void joint_map_window_install() {
    dnc_command_rows_install(kDanceRows);
    SK_SKELETON_SERVICES_TYPE services{};
    services.joint_map_editor_do = jmw_joint_map_editor_do_f;
    sk_skeleton_services.install(services);
    DE_ASSUME_HOOKS_TYPE assume{};
    assume.joint_map_edit = joint_map_edit;
    de_assume_hooks.install(assume);
    sed_skeleton_edit_install();
}
