// File previews as freedesktop thumbnails: a PNG named by the MD5 of the file's URI in the
// user's thumbnail cache, carrying the URI and the file's modification time so that a file
// manager knows it is current.
#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/files/files.h"

namespace {

constexpr size_t kPngSignatureSize = 8;
constexpr size_t kChunkOverhead = 12; // length, type, CRC
constexpr mode_t kThumbnailFolderMode = 0700;
constexpr mode_t kThumbnailMode = 0600;

std::string cache_home() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return cache;
    const char* home = std::getenv("HOME");
    return std::string(home && *home == '/' ? home : "/tmp") + "/.cache";
}

// The file's URI as GLib writes it (the form every thumbnailer hashes); empty when the path is
// not absolute or cannot be turned into one.
std::string file_uri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return {};
    std::string out(uri);
    g_free(uri);
    return out;
}

uint32_t crc32_of(const uint8_t* bytes, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

void be32_append(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// A tEXt chunk of the key and the text.
void text_chunk_append(std::vector<uint8_t>& out, const std::string& key, const std::string& text) {
    std::vector<uint8_t> body = {'t', 'E', 'X', 't'};
    body.insert(body.end(), key.begin(), key.end());
    body.push_back(0);
    body.insert(body.end(), text.begin(), text.end());
    be32_append(out, uint32_t(body.size() - 4));
    out.insert(out.end(), body.begin(), body.end());
    be32_append(out, crc32_of(body.data(), body.size()));
}

// The PNG with the text chunks after its header chunk; empty when it is no PNG.
std::vector<uint8_t> with_texts(const uint8_t* png, size_t size, const std::string& uri, const std::string& mtime) {
    static const uint8_t signature[kPngSignatureSize] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!png || size < kPngSignatureSize + kChunkOverhead || !std::equal(signature, signature + 8, png)) return {};
    const size_t header_length =
        (size_t(png[8]) << 24) | (size_t(png[9]) << 16) | (size_t(png[10]) << 8) | size_t(png[11]);
    const size_t after_header = kPngSignatureSize + kChunkOverhead + header_length;
    if (after_header > size || std::string(reinterpret_cast<const char*>(png + 12), 4) != "IHDR") return {};
    std::vector<uint8_t> out(png, png + after_header);
    text_chunk_append(out, "Thumb::URI", uri);
    text_chunk_append(out, "Thumb::MTime", mtime);
    text_chunk_append(out, "Software", "Zelvatrope");
    out.insert(out.end(), png + after_header, png + size);
    return out;
}

} // namespace

std::string hf_thumbnail_path(const std::string& file_path) {
    const std::string uri = file_uri(file_path);
    if (uri.empty()) return {};
    gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.c_str(), -1);
    if (!md5) return {};
    std::string path = cache_home() + "/thumbnails/normal/" + md5 + ".png";
    g_free(md5);
    return path;
}

int16_t hf_thumbnail_write(const std::string& file_path, const uint8_t* png, size_t size) {
    struct stat file_stat {};
    if (::stat(file_path.c_str(), &file_stat) != 0) return HF_FILE_NOT_FOUND_ERR;
    const std::string path = hf_thumbnail_path(file_path);
    if (path.empty()) return HF_BAD_NAME_ERR;
    const std::vector<uint8_t> bytes =
        with_texts(png, size, file_uri(file_path), std::to_string(static_cast<long long>(file_stat.st_mtime)));
    if (bytes.empty()) return HF_PARAM_ERR;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return HF_DIR_NOT_FOUND_ERR;
    ::chmod(folder.c_str(), kThumbnailFolderMode);
    // Written beside its place and renamed over it, so a reader never meets half a thumbnail.
    std::string temporary = folder.string() + "/.zv-thumbnail-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return HF_IO_ERR;
    ::fchmod(fd, kThumbnailMode);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    const bool all_written = written == bytes.size();
    const bool closed = ::close(fd) == 0;
    if (!all_written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return all_written ? HF_IO_ERR : HF_DISK_FULL_ERR;
    }
    return HF_NO_ERR;
}
