// The module's install: the figure model's and the pose assume's ways to the joint-map editor,
// and Edit Skeleton's handler.
#pragma once

// Fills the skeleton services' joint-map editor and the assume hooks (the editor, the shift key),
// and gives command 214 its handler.
void joint_map_window_install();
