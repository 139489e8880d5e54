/*
 * Rebuilds the tail of a pop-up menu from a stored file path. The texts come from the record
 * itself, and looking up the file serves only to pick the first item's icon. The directory path is
 * cut from its end, which yields the innermost folder first.
 */
#include "platform/file_path_menu.h"

#include <string>

#include "file/file_formats.h"
#include "platform/menu.h"

namespace {

constexpr int32_t kFolderFormat = fourcc("fdrp");
constexpr int32_t kDiskFormat = fourcc("hdsk");

// Appends the name as an item with the format's small icon. Set after appending, so a name
// such as "-" stays a name and does not become a separator.
void path_item_append(int16_t menu, const std::string& text, int32_t format, bool enabled) {
    mn_item_append(menu, " ");
    const int16_t item = mn_menu_item_count_get_f(menu);
    mn_item_string_set(menu, item, text.c_str());
    if (const int32_t icon = ffr_file_format_icon_small_get_f(format))
        mn_item_icon_set_by_id(menu, item, int16_t(icon));
    mn_item_enable_set(menu, item, enabled);
}

} // namespace

void fp_file_path_menu_build(FP_FILE_PATH_TYPE record, int16_t menu, int16_t item) {
    // The item - 1 items before `item` stay; with item 1 the menu is emptied.
    mn_menu_chop(menu, int16_t(item - 1));
    mn_item_enable_set(menu, 0, true);
    if (!record) return;
    char name[256] = "", volume[256] = "", path[1024] = "";
    fp_file_path_file_name_get(record, name, sizeof name);
    fp_file_path_volume_name_get(record, volume, sizeof volume);
    fp_file_path_directory_path_get(record, path, int16_t(sizeof path));
    FM_FILE_IDENTIFIER_TYPE file{};
    // With a result other than 1 the name is still listed, using format 0 for its icon.
    const int32_t format = fp_file_path_indentifier_get_f(record, &file) == 1 ? ffr_file_format_get_f(&file) : 0;
    path_item_append(menu, name, format, true);
    const char separator = fp_file_path_separator_get_f(record);
    std::string folders = path;
    // With ':' as separator, "a:b:" first gives an empty piece, which is skipped, then b, then a.
    // Each pass shortens the string, so the loop ends.
    while (!folders.empty()) {
        const size_t cut = folders.rfind(separator);
        const std::string folder = cut == std::string::npos ? folders : folders.substr(cut + 1);
        if (!folder.empty()) path_item_append(menu, folder, kFolderFormat, false);
        folders.resize(cut == std::string::npos ? 0 : cut);
    }
    path_item_append(menu, volume, kDiskFormat, false);
}
