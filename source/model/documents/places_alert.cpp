/*
 * Gathers file names with their folders and shows them in one alert of at most 255 characters. The
 * pairs are shortened and stored as they are added; telling then formats a single file with its
 * own text, or groups several by folder and builds a list that stops before the file that would no
 * longer fit. Telling leaves the stored files in place, so a second call shows them again.
 */
#include "documents/places_alert.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "file/file_manager.h"

namespace {

constexpr size_t kAlertLength = 255;
constexpr int16_t kFolderShown = 80; // characters of a folder's path an alert shows

// The string numbered `id` into out (256 bytes), or `fallback` when there is none.
const char* string_or_text_get(int32_t id, const char* fallback, char* out) {
    if (!st_string_get_f(out, id)) st_str_copy_f(out, fallback, 256);
    return out;
}

} // namespace

void dc_places_alert_class::add(const char* name, const char* folder) {
    if (!name || !name[0]) return;
    char shortened[FM_MESSAGE_NAME_LENGTH + 1], shortened_folder[kFolderShown + 1];
    places_.push_back({st_str_middle_shorten_f(shortened, name, FM_MESSAGE_NAME_LENGTH),
                       fm_path_text_shorten_f(shortened_folder, folder ? folder : "", kFolderShown)});
}

void dc_places_alert_class::tell() const {
    if (places_.empty()) return;
    char format[256], text[kAlertLength + 1];
    if (places_.size() == 1) {
        st_nprintf_f(text, sizeof text, string_or_text_get(texts_.one, texts_.one_text, format),
                     places_[0].name.c_str(), places_[0].folder.c_str());
        di_alert_error_message(text);
        return;
    }
    // The files of one folder together, in the order their folders first come.
    std::vector<place_type> places;
    // A folder already in `places` is skipped, so a in X, b in Y, c in X become a, c, b.
    for (const place_type& first : places_)
        if (std::none_of(places.begin(), places.end(), [&](const place_type& p) { return p.folder == first.folder; }))
            std::copy_if(places_.begin(), places_.end(), std::back_inserter(places),
                         [&](const place_type& p) { return p.folder == first.folder; });
    char each[256], name[256], more[256], listed[kAlertLength + 1] = "";
    string_or_text_get(texts_.several, texts_.several_text, format);
    string_or_text_get(texts_.each, texts_.each_text, each);
    string_or_text_get(DC_STRING_PLACE_NAME, "\xD2%s\xD3", name);
    string_or_text_get(texts_.more, texts_.more_text, more);
    // `open` ends with names whose folder the next file gives; `list` gives every folder.
    std::string open, list;
    size_t shown = 0;
    // For a and c in X and b in Y, `list` goes from “a” in X to “a”, “c” in X and then gains “b”
    // in Y after "; ". A stop at any point therefore leaves no name without its folder.
    for (; shown < places.size(); ++shown) {
        char item[512], rest[256];
        st_nprintf_f(item, sizeof item, each, places[shown].name.c_str(), places[shown].folder.c_str());
        const std::string longer = open + item;
        // The tail is measured as if this file were taken: at index 2 of 5 it counts 2 more, the
        // same number written below if the loop stops at index 3.
        st_nprintf_f(rest, sizeof rest, more, int32_t(places.size() - shown - 1));
        const size_t ends = shown + 1 < places.size() ? std::strlen(rest) : 0;
        // The first file is taken whatever its length, so the list is never empty.
        if (shown > 0 && std::strlen(format) + longer.size() + ends > kAlertLength) break;
        list = longer;
        if (shown + 1 < places.size() && places[shown + 1].folder == places[shown].folder) {
            st_nprintf_f(item, sizeof item, name, places[shown].name.c_str());
            open += std::string(item) + ", ";
        } else {
            open = longer + "; ";
        }
    }
    if (shown < places.size()) {
        char rest[256];
        st_nprintf_f(rest, sizeof rest, more, int32_t(places.size() - shown));
        list += rest;
    }
    st_str_copy_f(listed, list.c_str(), sizeof listed);
    st_nprintf_f(text, sizeof text, format, int32_t(places.size()), listed);
    di_alert_error_message(text);
}
