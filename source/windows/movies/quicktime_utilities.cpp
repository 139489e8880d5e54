/*
 * Opens movie files, moves a movie to a given frame, registers the movie and sound formats that
 * can be imported, and draws a movie file into a pixmap. The registered formats share one
 * callback, qtu_quicktime_movie_import_filter_f, which leads through
 * qtu_quicktime_file_pixmap_get_f to getMovieFromFile. A global version number of 0 switches
 * registration and pixmap import off, and a report that the library is absent sets it to 0.
 * Importer details such as MIME type and extensions are read from atom containers as short
 * strings.
 */
#include "movies/quicktime_utilities.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "host/audio/audio.h"
#include "host/resources/resources.h"
#include "platform/device_independent_pixmap.h"

namespace {

constexpr int32_t kQtuGuard = 1;
constexpr int32_t kQtuSelectorImageImport = fourcc("IMPI");
constexpr int32_t kQtuAnswerMade = 0, kQtuAnswerNone = 2, kQtuAnswerError = 4, kQtuAnswerNotHandled = 5;
// The longest text taken from an atom, without its closing zero; a buffer for it needs one byte
// more.
constexpr size_t kQtuStringMax = 256;

// Each open file gets its own non-zero number, as a file reference does.
int16_t qtu_next_file_reference = 0;

// Removes every space and tab, those inside the text as well as those at its ends.
std::string qtu_trimmed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// One callback serves every kind and format, so it cannot tell from its address which registration
// led to it.
void qtu_filter_register(int32_t kind, uint32_t format, const char* name) {
    flt_filter_format_register_e(kind, int32_t(format), false, 0, name, qtu_quicktime_movie_import_filter_f, 0, 0,
                                 nullptr);
}

} // namespace

int32_t qtu_movies_enter_f() { return hmv_library_version_f(); }

void qtu_movies_exit() { ha_audio_close(); }

void qtu_movie_error_report(int16_t result) {
    // From here on the tests for version 0 turn away new windows, format registration and pixmap
    // import.
    if (result == HMV_NO_LIBRARY_ERR) en_quick_time_version = 0;
    em_error_report(result, EM_MANAGER_PLATFORM);
}

// Ticks count sixtieths of a second, so 90 ticks give 1500. The unsigned step keeps a count past
// the signed 32-bit range positive, and the 64-bit product cannot overflow.
int64_t qtu_milliseconds_get_f() { return int64_t(uint32_t(ut_ticks_get_f())) * 1000 / 60; }

// Returns a movie the caller must dispose, or null with the error reported. The reference is set
// to 0 first and stays so on failure; the resource id is written only on success.
MovieType* getMovieFromFile(const FM_FILE_IDENTIFIER_TYPE* file, int16_t* file_reference, int16_t* resource_id, bool) {
    *file_reference = 0;
    if (!mm_memory_check_f()) {
        em_error_report(QTU_MEMORY_ERR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    char path[4096] = "";
    // Errors recorded while looking up the path are dropped by restoring the count, so a missing
    // file is reported once, as not found.
    const int16_t errors = em_error_count_get_f();
    const bool found = file && fm_file_identifier_path_get_f(file, path, sizeof path);
    em_error_count_set(errors);
    MovieType* movie = nullptr;
    int16_t result = found ? int16_t(0) : HMV_FILE_NOT_FOUND_ERR;
    if (result == 0) {
        mms_safe_allocate_class guard(kQtuGuard);
        result = hmv_player_open(path, &movie);
    }
    if (result != 0) {
        qtu_movie_error_report(result);
        return nullptr;
    }
    // After 32767 the number wraps to a negative value and starts again at 1, so it stays positive
    // but can repeat in a very long run.
    if (++qtu_next_file_reference <= 0) qtu_next_file_reference = 1;
    *file_reference = qtu_next_file_reference;
    *resource_id = 0;
    return movie;
}

void qtu_movie_tracks_enable_set(MovieType* movie, uint32_t characteristic, bool on) {
    if (movie) hmv_player_tracks_enable_set(movie, characteristic, on);
}

void qtu_movie_damaged_report(const MovieType* movie) {
    // Only the last part of the path is shown, converted from UTF-8 to Mac Roman for the message.
    const std::string name = std::filesystem::path(hmv_player_path_get_f(movie)).filename().string();
    em_error_report_with_string_resource(QTU_STRING_DAMAGED, hr_utf8_to_mac_roman(name).c_str());
}

bool qtu_movie_frame_set_f(MovieType* movie, int32_t frame, int32_t frame_rate) {
    if (!movie) return false;
    const int64_t scale = HMV_TIME_SCALE;
    // A stopped movie has rate 0, so its preferred rate is used, and normal speed if that is 0
    // too.
    int32_t rate = hmv_player_rate_get_f(movie);
    if (rate == 0) rate = hmv_player_preferred_rate_get_f(movie);
    if (rate == 0) rate = HMV_RATE_ONE;
    const int64_t u = int64_t(double(rate) / HMV_RATE_ONE * frame_rate);
    // Below 1 the rule has no answer: such a rate or frame rate is refused.
    if (u < 1) return false;
    // Adding half the divisor rounds to the nearest time unit. At normal speed with a frame_rate
    // of 1800, frame 30 gives 30 * 60 * scale / 1800, which is exactly one HMV_TIME_SCALE. The
    // clamp keeps the later casts to 32 bits in range.
    const int64_t target = std::clamp<int64_t>((int64_t(frame) * 60 * scale + u / 2) / u, INT32_MIN, INT32_MAX);
    const int64_t current = hmv_player_time_get_f(movie);
    if (current == target) return false;
    // Tested before the time is set, so a movie without any step is left where it was.
    if (hmv_player_next_step_f(movie, 1, 0, true) == -1) return false;
    const bool forward = target > current;
    const int64_t boundary = hmv_player_next_step_f(movie, 1, int32_t(target), !forward);
    hmv_player_time_set(movie, int32_t(target));
    return forward ? target >= boundary : target <= boundary;
}

bool qtu_atom_data_get_f(QTAtomContainer container, int32_t parent_atom, int32_t type, int32_t id, void* buffer,
                         int32_t max_size, int32_t* size) {
    const HMV_ATOM* atom = hmv_atom_find_f(container, parent_atom, uint32_t(type), id);
    if (!atom || !buffer || max_size < 0) return false;
    // Longer data is cut to the buffer: an atom of 300 bytes read with max_size 256 gives 256
    // bytes and still returns true. An empty atom returns true with size 0. On failure `size` is
    // not written.
    const int32_t n = int32_t(std::min<size_t>(atom->data.size(), size_t(max_size)));
    if (n > 0) std::memcpy(buffer, atom->data.data(), size_t(n));
    if (size) *size = n;
    return true;
}

// The buffer must hold kQtuStringMax + 1 bytes, since a text of full length puts its closing zero
// at index 256. On failure it holds an empty string.
bool qtu_atom_string_get_f(QTAtomContainer container, int32_t type, int32_t id, char* buffer) {
    buffer[0] = 0;
    int32_t size = 0;
    if (!qtu_atom_data_get_f(container, 0, type, id, buffer, int32_t(kQtuStringMax), &size)) return false;
    buffer[size] = 0;
    return true;
}

bool qtu_import_movie_formats_register_from_f(const HMV_IMPORTER* importers, size_t count) {
    if (en_quick_time_version == 0) return false;
    for (size_t n = 0; n < count; ++n) {
        const HMV_IMPORTER& importer = importers[n];
        const uint32_t format = importer.code;
        // A format already registered for movie import is skipped whole, so a repeated call or a
        // code listed twice adds nothing.
        if (flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_MOVIE_IMPORT, int32_t(format))) continue;
        qtu_filter_register(FLT_FILTER_KIND_MOVIE_IMPORT, format, importer.name);
        ffr_file_format_add_f(int32_t(format), importer.name);
        HMV_ATOM_CONTAINER list;
        // An importer without a MIME list or type stays registered for movie import under its
        // name, with no further kinds and no extensions.
        if (!hmv_importer_mime_list_get_f(importer, &list)) continue;
        char text[kQtuStringMax + 1];
        if (!qtu_atom_string_get_f(&list, fourcc("mime"), 1, text)) continue;
        // The part before the slash decides the further kinds: "video/quicktime" gives "video",
        // and a text without a slash is taken whole.
        std::string major = qtu_trimmed(std::string(text).substr(0, std::string(text).find('/')));
        std::transform(major.begin(), major.end(), major.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (major == "audio") {
            qtu_filter_register(FLT_FILTER_KIND_AUDIO_IMPORT, format, importer.name);
        } else if (major != "image") {
            // Types other than audio and image get both of these kinds; an image type keeps the
            // movie import kind alone.
            qtu_filter_register(FLT_FILTER_KIND_IMAGE_IMPORT, format, importer.name);
            qtu_filter_register(FLT_FILTER_KIND_OTHER_MOVIE_IMPORT, format, importer.name);
        }
        if (qtu_atom_string_get_f(&list, fourcc("desc"), 1, text)) ffr_file_format_add_f(int32_t(format), text);
        if (qtu_atom_string_get_f(&list, fourcc("ext "), 1, text)) {
            const std::string all = text;
            // Splits at commas: "mov, qt" gives "mov" from 0 to 3, then "qt" from 4 to 7, and ends
            // with `at` at 8. A closing comma or a doubled one yields an empty item, which is
            // skipped.
            for (size_t at = 0; at <= all.size();) {
                const size_t comma = std::min(all.find(',', at), all.size());
                const std::string item = qtu_trimmed(all.substr(at, comma - at));
                // Inserting at the current count appends, so the extensions keep the importer's
                // order after those already there.
                if (!item.empty())
                    ffr_file_format_extension_insert_f(int32_t(format), item.c_str(),
                                                       ffr_file_format_extension_count_get_f(int32_t(format)));
                at = comma + 1;
            }
        }
    }
    return true;
}

bool qtu_import_movie_formats_register_f() {
    const std::vector<HMV_IMPORTER>& known = hmv_importers_known();
    return qtu_import_movie_formats_register_from_f(known.data(), known.size());
}

bool qtu_sound_formats_register_from_f(const HMV_SOUND_CONVERTER* converters, size_t count) {
    if (en_quick_time_version == 0) return false;
    for (size_t n = 0; n < count; ++n) {
        const int32_t format = int32_t(converters[n].code);
        // The check is against movie import, so a code shared with a movie importer is left out
        // only if the importers were registered before the sound converters.
        if (flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_MOVIE_IMPORT, format)) continue;
        qtu_filter_register(FLT_FILTER_KIND_AUDIO_IMPORT, uint32_t(format), converters[n].name);
        ffr_file_format_add_f(format, converters[n].name);
    }
    return true;
}

bool qtu_sound_formats_register_f() {
    const std::vector<HMV_SOUND_CONVERTER>& known = hmv_sound_converters_known();
    return qtu_sound_formats_register_from_f(known.data(), known.size());
}

int32_t qtu_quicktime_movie_import_filter_f(int32_t selector, intptr_t, intptr_t a2, intptr_t a3, intptr_t, intptr_t,
                                            intptr_t, intptr_t, intptr_t) {
    // Any other selector is declined before the parameters are looked at, so the result is not
    // written.
    if (selector != kQtuSelectorImageImport) return kQtuAnswerNotHandled;
    PIX_PIXMAP_HNDL pixmap = qtu_quicktime_file_pixmap_get_f(reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(a2));
    // The result is stored before the error check, so the caller's variable is written even when
    // the answer is an error.
    if (a3) *reinterpret_cast<PIX_PIXMAP_HNDL*>(a3) = pixmap;
    if (em_error_occurred_f()) return kQtuAnswerError;
    return pixmap ? kQtuAnswerMade : kQtuAnswerNone;
}

PIX_PIXMAP_HNDL qtu_quicktime_file_pixmap_get_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    if (en_quick_time_version == 0) return nullptr;
    int16_t reference = 0, resource = 0;
    // The movie is opened for this one picture and disposed before returning; the reference and
    // resource id are not used further.
    MovieType* movie = getMovieFromFile(file, &reference, &resource, true);
    if (!movie) return nullptr;
    int16_t box[4];
    hmv_player_box_get(movie, box);
    // The box is ordered top, left, bottom, right: {0, 0, 240, 320} gives a width of 320 and a
    // height of 240.
    const int32_t width = box[3] - box[1], height = box[2] - box[0];
    PIX_PIXMAP_HNDL pixmap;
    if (width > 0 && height > 0) {
        // The buffer starts with all bits set, so pixels the movie does not draw keep that value.
        // It has no padding: each row is width * 4 bytes.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFFu);
        bool drawn = false;
        {
            mms_safe_allocate_class guard(kQtuGuard);
            drawn = hmv_player_frame_draw_f(movie, pixels.data(), width, height, width * 4);
        }
        if (drawn) {
            hg_pixmap world{};
            world.base_address = reinterpret_cast<uint8_t*>(pixels.data());
            world.row_bytes = int16_t(width * 4);
            world.bounds = {0, 0, int16_t(height), int16_t(width)};
            world.pixel_type = HG_PIXEL_TYPE_DIRECT;
            world.pixel_size = 32;
            pixmap = pix_pixmap_from_mac_pixmap_f(&world);
        }
        if (pixmap) {
            dt_data_id_set(pixmap, QTU_MOVIE_FORMAT);
            pix_pixmap_file_path_set_f(pixmap, file);
        }
    }
    hmv_player_dispose(movie);
    return pixmap;
}
