// The joint-map editor's install: the figure model's and the pose assume's ways to it.
#pragma once

// Fills the skeleton services' joint-map editor and the assume hooks (the editor, the shift key).
void joint_map_window_install();
