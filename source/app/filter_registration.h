// The start-up step "filters": every filter the registry offers, registered in a fixed order
// so that a later registration of a kind and format hides an earlier one and each kind's table
// lists its filters newest first. Plug-ins come second, so a built-in filter registered later
// for the same kind and format hides a plug-in's.
#pragma once

#include <cstdint>

constexpr int16_t FLR_STRING_LIST_APPLICATION = 1510;
constexpr int16_t FLR_PLUG_IN_FOLDER_ITEM = 6; // the plug-in folder's name

// Registers every filter, in order: the plug-in files, the export formats, the model info, the
// sound formats and movie importers, the image-sequence formats, the preference panels, the filter components' formats, the skeleton
// files. Failures stay on the error stack; returns its state.
bool flr_filters_register_e();
// Registers every plug-in file of the plug-in folder beside the program, then of the user's own
// plug-in folder, until the option key is held down; none while plug-ins are off. Returns the
// error state.
bool flr_filter_register_external_files_e();
// The start-up step before any plug-in or component library is loaded: plug-ins go off when
// Shift is held down; the libraries of the plug-in and renderer folders (beside the program,
// then the user's) are checked in probes of the program itself, or only listed while plug-ins
// are off.
void flr_plug_ins_check();
