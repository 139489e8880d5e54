/*
 * Records what a view item draws by sending its drawing to a buffer and copying that into a
 * picture, which can then go to the clipboard as PNG bytes.
 */
#include "view_framework/view_scrap.h"

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "platform/clipboard.h"
#include "platform/off_screen.h"

pic_picture_hndl vs_view_item_to_picture_e(vic_view_item_class* item) {
    if (!item || !mm_memory_check_f()) return nullptr;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    gm_2d_rect_type frame = bounds;
    // With bounds from 10 to 50 the picture spans 11 to 50, while the buffer still covers 10.
    ++frame.left;
    vi_current_item_push_set(item);
    // The item draws into a buffer over its bounds (its window's port stands for the buffer
    // meanwhile), which the picture then takes whole.
    pic_picture_hndl picture = nullptr;
    if (os_off_screen_hndl buffer = os_off_screen_allocate(&bounds)) {
        os_off_screen_drawing_set(buffer);
        item->clear(nullptr);
        item->update(false);
        os_off_screen_drawing_clear(buffer);
        picture = pic_picture_open_f(&frame);
        if (picture) {
            os_off_screen_copy(buffer, &frame);
            pic_picture_close(picture);
        }
        os_off_screen_deallocate(buffer);
    }
    item->touch(nullptr);
    vi_current_item_pop();
    // Memory may have run short while drawing, so the picture is dropped rather than returned.
    if (!mm_memory_check_f()) {
        pic_picture_dispose(picture);
        return nullptr;
    }
    return picture;
}

bool vs_view_item_to_scrap_e(vic_view_item_class* item) {
    pic_picture_hndl picture = vs_view_item_to_picture_e(item);
    // No picture is not an error by itself: a null item with no error pending answers false.
    if (!picture) return em_error_occurred_f();
    Handle png = pic_picture_png_get_f(picture);
    pic_picture_dispose(picture);
    if (png) sr_scrap_put_e(png, SR_KIND_PICTURE);
    mm_handle_dispose(png);
    return em_error_occurred_f();
}
