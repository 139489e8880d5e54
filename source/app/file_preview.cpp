#include "app/file_preview.h"

#include <algorithm>

#include "view_framework/view_item.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_scrap.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance_document.h"
#include "host/files/files.h"
#include "platform/graphics_manager.h"
#include "platform/pictures.h"

namespace {

constexpr int32_t kPreviewPathSize = 1024;
constexpr gm_color_type kPreviewFrame{0, 0, 0, 0};

// Whether a block of the memory a preview needs can be had (it is released at once).
bool preview_memory_available_f() {
    if (!mm_memory_check_f() || mm_memory_free_get_f() < FMP_MEMORY_NEEDED) return false;
    char* block = mm_pointer_create(FMP_MEMORY_NEEDED);
    if (!block) return false;
    mm_pointer_dispose(block);
    return true;
}

// The picture scaled to fit the preview's side and framed; null when it cannot be made.
pic_picture_hndl thumbnail_of(pic_picture_hndl picture) {
    const gm_2d_rect_type frame = pic_picture_frame_get_f(picture);
    const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int32_t side = std::max(width, height);
    if (side <= 0) return nullptr;
    const int32_t scaled = std::min<int32_t>(side, FMP_PREVIEW_SIDE);
    const gm_2d_rect_type thumb{0, 0, int16_t(std::max(1, height * scaled / side)),
                                int16_t(std::max(1, width * scaled / side))};
    pic_picture_hndl out = pic_picture_open_f(&thumb);
    if (!out) return nullptr;
    pic_picture_draw(picture, &thumb);
    gm_color_rgb_foreground_set(&kPreviewFrame);
    gm_2d_rect_frame(&thumb);
    pic_picture_close(out);
    return out;
}

void preview_store(const FM_FILE_IDENTIFIER_TYPE* file, vic_view_item_class* item) {
    char path[kPreviewPathSize];
    if (!fm_file_identifier_path_get_f(file, path, kPreviewPathSize)) return;
    pic_picture_hndl picture = vs_view_item_to_picture_e(item);
    if (!picture) return;
    pic_picture_hndl thumb = thumbnail_of(picture);
    pic_picture_dispose(picture);
    if (!thumb) return;
    Handle png = pic_picture_png_get_f(thumb);
    pic_picture_dispose(thumb);
    if (!png) return;
    hf_thumbnail_write(path, reinterpret_cast<const uint8_t*>(*png), size_t(mm_handle_size_get_f(png)));
    mm_handle_dispose(png);
}

// The dance document's preview: the window's view item 0, when it has one.
void window_preview_add(int32_t window, const FM_FILE_IDENTIFIER_TYPE* file) {
    if (vic_view_item_class* item = vi_view_item_hndl_get_f(window, 0)) fmp_file_preview_add(file, item);
}

} // namespace

void fmp_file_preview_add(const FM_FILE_IDENTIFIER_TYPE* file, vic_view_item_class* item) {
    if (!file || !item || em_error_occurred_f()) return;
    // Whatever goes wrong here leaves the preview missing and the error stack as it was.
    const int16_t errors = em_error_count_get_f();
    if (preview_memory_available_f()) preview_store(file, item);
    em_error_count_set(errors);
}

void fmp_file_preview_install() {
    DND_DANCE_DOCUMENT_HOOKS hooks{};
    hooks.file_preview_add = window_preview_add;
    dnd_dance_document_hooks.install(hooks);
}
