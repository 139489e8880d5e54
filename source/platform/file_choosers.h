// The file questions the commands and editors ask through the open dialog, each with its
// kind pop-up: the Open command's (menu 33), importing figures (menu 42), animations and
// palettes (menu 37), and movies, sounds and pictures (menu 40).
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"

// The map of the Open dialog's kind pop-up; null after an error.
DT_DATA_HNDL fc_open_kind_active_menu_map_create_f();
// The map of the movie chooser's kind pop-up for its three flags (below); null after an error.
DT_DATA_HNDL fc_movie_kind_active_menu_map_create_f(bool first, bool second, bool third);
// Each runs the open dialog over its pop-up and answers whether a file was chosen into
// identifier; *flag (when given) says whether read-only was asked for. The movie chooser's
// flags add the formats of the non-image import filters (first), of the sound importers
// (second) and of the movie importers (third).
bool fc_file_identifier_get_import_figures_f(FM_FILE_IDENTIFIER_TYPE* identifier, bool* flag);
bool fc_animations_and_palettes_file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* identifier, bool* flag);
bool fc_movie_file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* identifier, bool* flag, bool first, bool second,
                                    bool third);
