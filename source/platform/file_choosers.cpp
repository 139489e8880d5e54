/*
 * Builds maps that tell the open dialog which file formats each kind pop-up item lists, then asks
 * the file question over them. Record n of a map belongs to menu item n, counted from 1, and is
 * filled from file kinds, single formats or the formats of import filters. Calls that add filters
 * or formats by name may also append items to the menu, so map and menu grow together. The
 * choosers pass their finished map to map_question_f, which disposes it; the two map creators
 * leave that to their caller.
 */
#include "platform/file_choosers.h"

#include <initializer_list>

#include "core/environment_state.h"
#include "file/file_formats.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"

namespace {

// A kind whose type is 0 or TEXT adds nothing, so an item can list fewer formats than the kinds
// named here.
void kinds_active(DT_DATA_HNDL map, int16_t item, std::initializer_list<int16_t> kinds) {
    for (int16_t kind : kinds) fmd_kind_active_menu_map_item_kind_active_set(map, item, kind);
}

void all_kinds_active(DT_DATA_HNDL map, int16_t item) {
    for (int16_t kind = 0; kind < FM_FILE_KIND_COUNT; ++kind)
        fmd_kind_active_menu_map_item_kind_active_set(map, item, kind);
}

// Runs the open dialog over the map and disposes it; whether a file was chosen.
bool map_question_f(DT_DATA_HNDL map, int16_t menu, FM_FILE_IDENTIFIER_TYPE* identifier, bool* flag) {
    // A map that could not be built counts as no choice, and leaves *flag and the identifier as
    // they were.
    if (!map) return false;
    bool chosen = fmd_open_file_name_get_f(identifier, "", "", menu, map);
    if (flag) *flag = fmd_open_read_only_get_f();
    // The dialog filters its list through the map at each folder or pop-up change, so the map is
    // freed only once the dialog has returned.
    dt_data_dispose(map);
    return chosen;
}

} // namespace

DT_DATA_HNDL fc_open_kind_active_menu_map_create_f() {
    DT_DATA_HNDL map = fmd_kind_active_menu_map_create_f(FMD_MENU_OPEN, 0);
    if (!map) return DT_DATA_HNDL();
    // Marked before any format is added: later additions to other items are copied here as they
    // are made, and earlier ones would be missed.
    fmd_kind_active_menu_map_all_known_item_set_e(map, 6);
    kinds_active(map, 2, {1, 13});
    kinds_active(map, 3, {2, 14});
    kinds_active(map, 4, {3});
    kinds_active(map, 12, {15});
    fmd_kind_active_menu_map_item_format_active_set(map, 12, fourcc(".scp"));
    // Matches whatever the file's format is, and is the one value not copied to the all-known
    // item.
    fmd_kind_active_menu_map_item_format_active_set(map, 7, FMD_ALL_FILES);
    // A MIDI file plays as a dance's soundtrack, as sounds do.
    const int32_t midi = ffr_file_extension_format_get_f(".mid");
    if (en_quick_time_version != 0) {
        kinds_active(map, 9, {12});
        fmd_kind_active_menu_map_item_filters_add(map, 9, 7);
        if (midi) fmd_kind_active_menu_map_item_format_active_set(map, 9, midi);
    } else {
        // Item 9 is disabled in the menu itself; its map record stays, empty.
        mn_item_enable_set(FMD_MENU_OPEN, 9, false);
    }
    // Item 1 lists every document the program opens: its own (jobs too), picture sequences and
    // scripts, the pictures, movies and sounds it reads, and whatever the import filters read.
    kinds_active(map, 1, {1, 2, 3, 8, 12, 13, 14, 15, 20}); // 8: picture sequences
    // Formats are appended without a check for duplicates, so one given to items 12 and 1 stands
    // twice in item 6. Lookups stop at the first match, but the format count includes both.
    fmd_kind_active_menu_map_item_format_active_set(map, 1, fourcc(".scp"));
    for (int16_t filter : {2, 3, 4, 5, 7, 8}) fmd_kind_active_menu_map_item_filters_add(map, 1, filter);
    if (midi && en_quick_time_version != 0) fmd_kind_active_menu_map_item_format_active_set(map, 1, midi);
    // Unlike the per-item call, this finds or appends a menu item named after each format.
    // Appended items outlast the map; the next map gets records for them from the menu's item
    // count, and the name search avoids adding them twice.
    fmd_kind_active_menu_map_filters_add(map, 4);
    fmd_kind_active_menu_map_item_filters_add(map, 13, 5);
    fmd_kind_active_menu_map_filters_add(map, 2);
    fmd_kind_active_menu_map_filters_add(map, 3);
    return map;
}

bool fc_file_identifier_get_import_figures_f(FM_FILE_IDENTIFIER_TYPE* identifier, bool* flag) {
    DT_DATA_HNDL map = fmd_kind_active_menu_map_create_f(FMD_MENU_IMPORT_FIGURES, 0);
    if (!map) return false;
    all_kinds_active(map, 1);
    all_kinds_active(map, 2);
    kinds_active(map, 4, {1});
    kinds_active(map, 5, {2});
    // No item is marked all-known in this map, so these formats show under their own items and
    // under item 2, which takes all files.
    fmd_kind_active_menu_map_filters_add(map, 2);
    fmd_kind_active_menu_map_filters_add(map, 4);
    fmd_kind_active_menu_map_item_filters_add(map, 6, 5);
    fmd_kind_active_menu_map_item_format_active_set(map, 2, FMD_ALL_FILES);
    return map_question_f(map, FMD_MENU_IMPORT_FIGURES, identifier, flag);
}

bool fc_animations_and_palettes_file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* identifier, bool* flag) {
    DT_DATA_HNDL map = fmd_kind_active_menu_map_create_f(FMD_MENU_ANIMATIONS_AND_PALETTES, 0);
    if (!map) return false;
    fmd_kind_active_menu_map_item_format_active_set(map, 2, FMD_ALL_FILES);
    kinds_active(map, 1, {1, 2, 19});
    fmd_kind_active_menu_map_item_format_active_set(map, 1, fourcc("ZVI "));
    kinds_active(map, 4, {1});
    fmd_kind_active_menu_map_item_format_active_set(map, 5, fourcc("STN2"));
    fmd_kind_active_menu_map_item_format_active_set(map, 6, fourcc("ZVI "));
    return map_question_f(map, FMD_MENU_ANIMATIONS_AND_PALETTES, identifier, flag);
}

DT_DATA_HNDL fc_movie_kind_active_menu_map_create_f(bool first, bool second, bool third) {
    DT_DATA_HNDL map = fmd_kind_active_menu_map_create_f(FMD_MENU_MOVIES, 0);
    if (!map) return DT_DATA_HNDL();
    // Item 1 gathers every format the filters below add, so the movies and sounds they read
    // show under it and not only under their own items.
    fmd_kind_active_menu_map_all_known_item_set_e(map, 1);
    // Item 1 is itself the all-known item, so these formats are stored once, not copied a second
    // time.
    all_kinds_active(map, 1);
    fmd_kind_active_menu_map_item_format_active_set(map, 2, FMD_ALL_FILES);
    if (first && second && third) {
        fmd_kind_active_menu_map_filters_add(map, 7);
        fmd_kind_active_menu_map_filters_add(map, 8);
    } else {
        if (second) fmd_kind_active_menu_map_filters_add(map, 8);
        // Added whatever the flags are: with all three false it is the only format added by name.
        // With only second true, the formats of filter 8 come first, then this one.
        fmd_kind_active_menu_map_format_add_f(map, fourcc("MooV"));
        if (first) fmd_kind_active_menu_map_filters_add(map, 9);
        if (third) fmd_kind_active_menu_map_filters_add(map, 7);
    }
    return map;
}

bool fc_movie_file_identifier_get_f(FM_FILE_IDENTIFIER_TYPE* identifier, bool* flag, bool first, bool second,
                                    bool third) {
    return map_question_f(fc_movie_kind_active_menu_map_create_f(first, second, third), FMD_MENU_MOVIES, identifier,
                          flag);
}
