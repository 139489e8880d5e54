// The windows layer's install, at start and in tests: the services the dance model and the
// dance documents wait for (window updates after edits, the dance's length, key and body
// drawing, the floor paths and names on stages, the palette, the windows' selections and
// creation), the bars' item tables, the timeline's and the stage window's window, item and
// command tables, the dance commands, the stance palettes' windows, menus and document kinds,
// and the Preferences dialog.
#pragma once

// May be called again.
void wi_windows_install();
