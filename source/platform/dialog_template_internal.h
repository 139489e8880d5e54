// The resource side of the item lists, shared with the dialogs that read the items' roles.
#pragma once

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

// The items array of item list `id` (see dialog_template.h for where it is looked up);
// null when there is none.
const nlohmann::json* dgt_item_list_json_f(int16_t id);

#include "platform/dialog_template.h"

// dgt_dialog_template_item_get_f without the scaling: the rectangle as the block holds it.
bool dgt_item_raw_get_f(dgt_dialog_template_hndl template_hndl, int16_t item, gm_2d_rect_type* rect, char* text,
                        int16_t* type);
