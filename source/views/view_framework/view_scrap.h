// Pictures of view items: what an item draws, recorded as a picture, for the clipboard and
// for file previews.
#pragma once

#include "view_framework/view_item.h"
#include "platform/pictures.h"

// A picture of the item cleared and drawn over its bounds (the left edge one pixel in), owned
// by the caller; null when memory runs short (nothing is drawn then) or the picture cannot be
// made. The item is redrawn on screen at the next update.
pic_picture_hndl vs_view_item_to_picture_e(vic_view_item_class* item);
// Puts that picture on the clipboard as 'PICT' (PNG bytes); returns the error state.
bool vs_view_item_to_scrap_e(vic_view_item_class* item);
