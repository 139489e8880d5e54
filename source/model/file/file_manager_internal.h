// Shared by the file module's sources: name conversion to the host layer and reporting.
#pragma once

#include <cstdint>
#include <string>

#include "file/file_manager.h"

// The identifier's name as the host layer takes it (its bytes unchanged).
std::string fm_host_name(const FM_FILE_IDENTIFIER_TYPE* id);
// Sets the identifier's name to a host name's bytes (at most 255).
void fm_host_name_set(FM_FILE_IDENTIFIER_TYPE* id, const std::string& host_name);
// Reports a non-zero platform code under manager 0; returns whether it was non-zero.
bool fm_report(int16_t code);
// True for the desktop overview as an item (volume 0, directory 11).
bool fm_desktop_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id);
// The folder names from just below the volume's root down to the folder, each after ':'
// (each cut to 31 bytes); empty for the root or an unreadable folder.
std::string fm_folder_chain_get(int16_t volume, int32_t folder_id);
