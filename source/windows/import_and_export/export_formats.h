// The built-in export formats of the Export dialog and the Convert command: the movie recorder,
// the script and the media gathering. Registered once while the program runs: at start, and
// again (doing nothing) each time before the Export dialog opens.
#pragma once

// Registers the export formats the first time it is called; later calls do nothing. Returns
// the error state.
bool flr_filter_register_export_file_formats_e();
