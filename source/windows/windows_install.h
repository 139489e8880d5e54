// The windows layer's install, at start and in tests: the services the dance model and the
// dance documents wait for (window updates after edits, the dance's length, key and body
// drawing, the floor paths and names on stages, the palette, the windows' selections and
// creation, the print layout of new dances), the bars' item tables, the timeline's, the stage
// window's, the pictures window's and the camera windows' window, item and command tables, the
// dance commands, the stance palettes' windows, menus and document kinds, the Preferences
// dialog, the control panel window with its tempo and continuous-play items, and the figure
// editor's body command tables, and the command key dialog's command.
#pragma once

// May be called again.
void wi_windows_install();
