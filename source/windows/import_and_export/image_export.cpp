/*
 * Writes played frames as image files, or passes them to a plug-in. At start-up each writable
 * image format is registered with one shared entry function, which only answers the dialog's
 * questions. During an export ime_image_export_class turns a stage frame into a pixmap, then a
 * platform pixel map, then an ARGB image that goes to disk; rendered frames join at the second
 * step. initialize has to run first, since it sets the format and the first image number. The
 * plug-in recorder instead keeps a filter loaded from initialize to dispose and sends it each
 * stage frame.
 */
#include "import_and_export/image_export.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "external_code_interface/filter_entry.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "host/image/image.h"
#include "platform/device_independent_pixmap.h"
#include "platform/off_screen.h"

namespace {

constexpr int32_t kImeExtensionMax = 9;
constexpr int16_t kImeRowBytesMask = 0x3fff;
constexpr uint8_t kImeOpaque = 0xff;
constexpr int16_t kImeActionSaving = 1; // "It happened while saving" the file named

// The image writer's format of that file type; null when it writes none.
const HI_IMAGE_FORMAT* image_format_find(int32_t format) {
    // The result points into this list, so the list has to outlive the caller's use of it.
    for (const HI_IMAGE_FORMAT& f : hi_image_formats())
        if (f.writes && int32_t(f.type) == format) return &f;
    return nullptr;
}

// The first extension of a format's list ("jpg, jpeg,jpe" gives jpg).
std::string first_extension_of(const char* list) {
    std::string first(list ? list : "");
    first = first.substr(0, first.find(','));
    // A blank entry ends up empty: find_first_not_of gives npos, which erases everything, and npos
    // + 1 wraps to 0 in the next erase, which is valid on an empty string.
    first.erase(0, first.find_first_not_of(" \t"));
    first.erase(first.find_last_not_of(" \t") + 1);
    return first;
}

int16_t image_icon_of(int32_t format) {
    if (format == fourcc("BMPf")) return IME_ICON_BMP;
    if (format == fourcc("JPEG")) return IME_ICON_JPEG;
    if (format == fourcc("PICT")) return IME_ICON_PICT;
    if (format == fourcc("8BPS")) return IME_ICON_PSD;
    return IME_ICON_OTHER;
}

// The rectangle's pixels of a 32-bit map (B, G, R, A bytes) as an opaque image; false when the
// map is of another kind or the rectangle does not lie in it.
bool image_from_pixel_map(const hg_pixmap* map, const gm_2d_rect_type* rect, HI_IMAGE& image) {
    if (!map || !map->base_address || map->pixel_size != 32) return false;
    // Only the low 14 bits are the distance between rows; the two bits above them would make the
    // stride far too large.
    const int32_t row_bytes = map->row_bytes & kImeRowBytesMask;
    const int32_t map_width = map->bounds.right - map->bounds.left;
    const int32_t map_height = map->bounds.bottom - map->bounds.top;
    int32_t width = map_width, height = map_height;
    if (rect) {
        width = std::min<int32_t>(width, rect->right - rect->left);
        height = std::min<int32_t>(height, rect->bottom - rect->top);
    }
    // A row shorter than its pixels would make the copy run past it: 100 pixels need at least 400
    // bytes.
    if (width <= 0 || height <= 0 || row_bytes < width * 4) return false;
    image.width = width;
    image.height = height;
    image.argb.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        // Input rows advance by the map's own stride, which may include padding, while output rows
        // are packed. The size_t casts keep the products from overflowing 32 bits.
        const uint8_t* in = map->base_address + size_t(y) * size_t(row_bytes);
        uint8_t* out = &image.argb[size_t(y) * size_t(width) * 4];
        for (int32_t x = 0; x < width; ++x, in += 4, out += 4) {
            // The map's fourth byte is ignored, so whatever it holds the pixel is opaque. Bytes 10
            // 20 30 00 (B, G, R, A) become FF 30 20 10 (A, R, G, B).
            out[0] = kImeOpaque;
            out[1] = in[2];
            out[2] = in[1];
            out[3] = in[0];
        }
    }
    return true;
}

} // namespace

// The name is cut at its last dot, so "a.b.png" with 12 gives "a.b0012.png". Four digits are a
// minimum: 12345 is written in full. A name without a dot keeps the separator, "walk" with 3
// giving "walk0003.". The out buffer must hold 256 characters.
void ime_image_file_name_make(const char* target_name, int32_t number, char* out) {
    char base[256] = "";
    char extension[kImeExtensionMax + 1] = "";
    st_str_copy_f(base, target_name, sizeof base);
    if (char* dot = std::strrchr(base, '.')) {
        st_str_copy_f(extension, dot + 1, sizeof extension);
        *dot = 0;
    }
    st_nprintf_f(out, 256, "%s%04ld.%s", base, number, extension);
}

// Works from the stored options and path alone. A single-frame export is refused because its file
// bears the target's own name, and out is left untouched whenever the answer is false.
bool ime_image_sequence_target_get_f(DT_DATA_HNDL directory, FM_FILE_IDENTIFIER_TYPE* out) {
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    FP_FILE_PATH_TYPE path = dt_data_field_hndl_get_f(directory, DT_DATA_KIND_FILE_PATH);
    if (!options || !path || (*options)->start_frame == (*options)->end_frame ||
        !image_format_find((*options)->file_format))
        return false;
    fp_file_path_update_e(path);
    FM_FILE_IDENTIFIER_TYPE target{};
    if (fp_file_identifier_set_e(path, &target)) return false;
    // The copy keeps the rest of the identifier and changes only the name, so the first image is
    // looked for beside the target.
    FM_FILE_IDENTIFIER_TYPE first = target;
    ime_image_file_name_make(target.name, (*options)->start_frame, first.name);
    if (!fm_file_exists_f(&first)) return false;
    *out = target;
    return true;
}

void ime_image_export_filter_register() {
    // Last format first, so that the registry, newest first, lists them in the writer's order.
    const std::vector<HI_IMAGE_FORMAT>& formats = hi_image_formats();
    for (auto f = formats.rbegin(); f != formats.rend(); ++f) {
        if (!f->writes) continue;
        const auto format = int32_t(f->type);
        flt_filter_format_register_e(FLT_FILTER_KIND_IMAGE_RECORDER, format, false, image_icon_of(format), f->name,
                                     ime_image_export_output_filter_f, 0, 0, nullptr);
        char known[256] = "";
        // A name the file-format list already has is kept; the writer's description is added only
        // when there is none.
        if (!ffr_file_format_name_get_f(format, known, sizeof known)) ffr_file_format_add_f(format, f->name);
        // The list as a whole is no extension: its first one becomes the default.
        const std::string extension = first_extension_of(f->extensions);
        if (!extension.empty()) ffr_file_format_extension_default_set_f(format, extension.c_str());
    }
}

// A selector without a case gets the not-handled answer, which leaves the decision to the caller.
// The Export dialog, for one, counts it as yes when it asks about the frame range.
int32_t ime_image_export_output_filter_f(int32_t selector, intptr_t, intptr_t a2, intptr_t, intptr_t a4, intptr_t,
                                         intptr_t, intptr_t, intptr_t) {
    switch (selector) {
    case ZV_SELECTOR_PANEL_INITIALIZE: return ime_image_export_dialog_initialize_f(a2);
    case ZV_SELECTOR_ITEM_HIT: return ime_image_export_dialog_item_hit_f(a2, static_cast<int16_t>(a4));
    case ZV_SELECTOR_DIMENSIONS_SHOWN: return 1;
    case ZV_SELECTOR_INBETWEENS_HIDDEN: return 0;
    default: return EXC_ANSWER_NOT_HANDLED;
    }
}

int32_t ime_image_export_dialog_initialize_f(intptr_t) { return 1; }

int32_t ime_image_export_dialog_item_hit_f(intptr_t, int16_t) { return 0; }

// ---- the image-sequence recorder ----

uint8_t ime_image_export_class::initialize(const FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL options_directory) {
    // Without an options record the members keep their values, zero in a new object; start and end
    // are then equal and the target name is used unnumbered.
    open_ = 0;
    if (EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(options_directory)) {
        height_ = (*options)->height;
        width_ = (*options)->width;
        file_format_ = (*options)->file_format;
        start_frame_ = (*options)->start_frame;
        end_frame_ = (*options)->end_frame;
    }
    // Numbering follows the frame range and not zero: a range of 10 to 12 names its images 0010,
    // 0011 and 0012.
    next_image_number_ = start_frame_;
    return ef_export_file_pixel_map_class::initialize(file, options_directory);
}

uint8_t ime_image_export_class::open() { return em_error_occurred_f() ? 1 : 0; }

uint8_t ime_image_export_class::close() {
    ef_export_file_pixel_map_class::close();
    return 0;
}

int16_t ime_image_export_class::record_frame(const gm_2d_rect_type* rect, DT_DATA_HNDL, DT_DATA_HNDL,
                                             zv_handle<OS_OFF_SCREEN_TYPE>, zv_handle<OS_OFF_SCREEN_TYPE> frame, bool) {
    // This case records an error itself; a failed conversion below only returns the stop answer.
    if (!frame) {
        em_error_report(IME_ERROR_NO_BUFFER, EM_MANAGER_PLATFORM);
        return IME_ANSWER_STOP;
    }
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap = os_off_screen_to_dip_f(frame);
    if (!pixmap) return IME_ANSWER_STOP;
    const uint8_t answer = pixmap_frame_record_f(pixmap, rect);
    // The pixmap was made here for this one frame, so it is released here whatever the recording
    // answered.
    dip_device_independent_pixmap_dispose(pixmap);
    return answer;
}

uint8_t ime_image_export_class::pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap,
                                                      const gm_2d_rect_type* rect) {
    mms_safe_allocate_class guard(1);
    // The converted map belongs to this method and is disposed below; the pixmap remains the
    // caller's.
    hg_pixmap* map = dip_dip_to_mac_pixmap_hndl_f(pixmap);
    if (!map) return 1;
    const uint8_t answer = pixmap_handle_frame_record_f(rect, map);
    dip_mac_pixmap_dispose(map);
    return answer;
}

uint8_t ime_image_export_class::pixmap_handle_frame_record_f(const gm_2d_rect_type* rect, hg_pixmap* pixel_map) {
    mms_safe_allocate_class guard(1);
    const HI_IMAGE_FORMAT* format = image_format_find(file_format_);
    // The number is taken before anything can fail, so an early return or a failed write still
    // uses it up and a later image cannot take it.
    const int32_t number = next_image_number_++;
    // No writer for the format: nothing is written, and nothing reported.
    if (!format) return em_error_occurred_f() ? IME_ANSWER_STOP : 0;
    int16_t platform_error = 0;
    HI_IMAGE image;
    // A map that cannot be read takes the same road as a failed write: the error is kept until the
    // file name is known, then reported with it.
    if (!image_from_pixel_map(pixel_map, rect, image)) platform_error = HI_DAMAGED_ERR;
    FM_FILE_IDENTIFIER_TYPE file = target_file_;
    // The member target_file_ is never changed, so each numbered name is built from the original
    // and numbers do not pile up. With one frame the target name is used as chosen.
    if (start_frame_ != end_frame_) {
        char name[256] = "";
        ime_image_file_name_make(target_file_.name, number, name);
        st_str_copy_f(file.name, name, sizeof file.name);
    }
    if (platform_error == 0) {
        char path[1024] = "";
        if (!fm_file_identifier_path_get_f(&file, path, sizeof path))
            platform_error = HI_WRITE_ERR;
        else
            platform_error = hi_image_write(path, image, format->format);
    }
    if (platform_error != 0) {
        // The alert names the image file that could not be written.
        em_error_report(platform_error, EM_MANAGER_PLATFORM);
        em_error_action_object_set(file.name);
        em_error_action_set(kImeActionSaving);
    }
    // The test is on the program's error state, not on this image alone, so an error recorded
    // earlier also stops the playback.
    return em_error_occurred_f() ? IME_ANSWER_STOP : 0;
}

// ---- the image-recorder plug-in bridge ----

uint8_t fir_filter_image_recorder_class::initialize(const FM_FILE_IDENTIFIER_TYPE* file,
                                                    DT_DATA_HNDL options_directory) {
    // The format is kept as a member because dispose needs the same value to unload the filter.
    if (EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(options_directory)) {
        file_format_ = (*options)->file_format;
        height_ = (*options)->height;
        width_ = (*options)->width;
    }
    ef_export_file_class::initialize(file, options_directory);
    // A null filter_ marks the recorder as unusable; record_frame and dispose both test it before
    // calling the plug-in.
    filter_ = flt_filter_load_f(FLT_FILTER_KIND_IMAGE_RECORDER, file_format_);
    if (!filter_) return IME_ANSWER_STOP;
    // The plug-in gets the address of recorder_instance_, so it can leave a value there that is
    // passed back with each frame and at closing.
    const int32_t answer = exc_external_function_call_f(flt_filter_function_get_f(filter_), ZV_SELECTOR_RECORDER_OPEN,
                                                        static_cast<intptr_t>(options_directory.number()),
                                                        reinterpret_cast<intptr_t>(&target_file_),
                                                        reinterpret_cast<intptr_t>(&recorder_instance_), 0, 0, 0, 0, 0);
    // Only the low 16 bits of the answer count, and a nonzero value or a recorded error becomes 1.
    // The filter stays loaded after a refusal, so dispose still closes and unloads it.
    return static_cast<int16_t>(answer) != 0 || em_error_occurred_f() ? 1 : 0;
}

int16_t fir_filter_image_recorder_class::record_frame(const gm_2d_rect_type* rect, DT_DATA_HNDL objects,
                                                      DT_DATA_HNDL previous_objects,
                                                      zv_handle<OS_OFF_SCREEN_TYPE> background,
                                                      zv_handle<OS_OFF_SCREEN_TYPE> frame, bool first) {
    if (!filter_) return IME_ANSWER_STOP;
    // Handles cross to the plug-in as their numbers, while the rectangle goes as a plain pointer.
    const int32_t answer = exc_external_function_call_f(
        flt_filter_function_get_f(filter_), ZV_SELECTOR_RECORDER_FRAME, reinterpret_cast<intptr_t>(rect),
        static_cast<intptr_t>(objects.number()), static_cast<intptr_t>(previous_objects.number()),
        static_cast<intptr_t>(background.number()), static_cast<intptr_t>(frame.number()), first ? 1 : 0,
        recorder_instance_, 0);
    return static_cast<int16_t>(answer);
}

// The close call has to come before the unload, because its function is taken from the loaded
// filter. Clearing filter_ afterwards makes a second call skip both steps.
void fir_filter_image_recorder_class::dispose() {
    if (filter_) {
        exc_external_function_call_f(flt_filter_function_get_f(filter_), ZV_SELECTOR_RECORDER_CLOSE, recorder_instance_,
                                     0, 0, 0, 0, 0, 0, 0);
        flt_filter_unload(FLT_FILTER_KIND_IMAGE_RECORDER, file_format_);
        filter_ = nullptr;
    }
    ef_export_file_class::dispose();
}
