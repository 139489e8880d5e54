#include "host/movie/ffmpeg_library.h"

#include <string>
#include <vector>

namespace {

HMV_FFMPEG loaded;

// The libraries of the FFmpeg the program is built against, by their ABI's names.
std::vector<std::string> ffmpeg_libraries() {
    return {"libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
            "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
            "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
            "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR),
            "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR)};
}

} // namespace

bool hmv_ffmpeg_load_f() {
    static const bool ok =
        hc_library_table_load_f(&loaded, ffmpeg_libraries(), {HMV_FFMPEG_FUNCTIONS(HC_FUNCTION_NAME)});
    return ok;
}

const HMV_FFMPEG& hmv_av() { return loaded; }
