// What the edit dialogs of the dance commands share: their titles, their opening on the record
// they edit, and the combo boxes they fill from texts by number.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

class cmb_combo_box_class;
class dtd_data_dialog_class;
class ven_view_enclosure_class;

// The command's name without its closing ellipsis, into title (256 bytes).
void dnc_dialog_title_get(int16_t command, char* title);
// Opens the dialog as a movable modal dialog of `kind` from the template, editing `record`,
// titled by the command as dnc_dialog_title_get gives it. False when it failed, the dialog then
// disposed.
bool dnc_modal_data_dialog_open_f(dtd_data_dialog_class* dialog, int16_t command, int16_t kind, int32_t template_id,
                                  DT_DATA_HNDL record);
// A combo box at the template item holding `count` texts: strings first, first + 1, ... (list
// 0), or the entries 0.. of string list `list`. Null after an error.
cmb_combo_box_class* dnc_combo_box_create_f(ven_view_enclosure_class* enclosure, int16_t item, int16_t list,
                                            const int32_t* strings, int16_t count);
