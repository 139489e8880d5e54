/*
 * Checks palette menus end to end: the record and its file image, the menu items built from it,
 * the commands run from them, menus made from folders, and the dialog that removes entries. Tests
 * go from document to menu with menu_of and back with pm_palette_menu_document_id_get_f. Dialogs
 * run without a user, so key presses and hook answers are set up before the call that consumes
 * them. Hooks, the error state and the program's location outlive a single call, so several tests
 * restore what they change, and TearDown disposes the menus noted in made_menus_.
 */
#include "palettes_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "core/status_recorder.h"
#include "core/utilities.h"
#include "documents/preferences.h"
#include "edit_motion/edit_primitives.h"
#include "dance/key_frame.h"
#include "file/file_paths.h"
#include "palettes/palette_menu.h"
#include "palettes/palette_menu_dialog.h"
#include "view_framework/file_list_view.h"
#include "view_framework/view_item_functions.h"
#include "platform/apple_events.h"
#include "platform/dialog_script.h"
#include "platform/file_dialogs.h"

namespace {

class PaletteMenu : public PaletteTest, protected TempFolder {
protected:
    void SetUp() override {
        PaletteTest::SetUp();
        folder_make("palette-menus");
    }
    void TearDown() override {
        // Menus a test created itself, or had built from a folder, go first, while the base
        // fixture is still up.
        for (int16_t menu : made_menus_) mn_menu_dispose(menu);
        // One test installs an opener that writes to a static string; clearing it keeps that
        // opener from serving later tests.
        aeh_file_open_function_set(nullptr);
        PaletteTest::TearDown();
        folder_remove();
    }

    // A palette menu of the kind with its menu in the bar.
    int32_t palette_menu_make(int16_t kind = PM_KIND_STANCE_PALETTES, bool auto_add = false) {
        int32_t document = -1;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_PALETTE_MENU, &document));
        // Kind and auto-add are written straight into the record, before the menu is created and
        // built from it.
        PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(document);
        (*record)->document_kind = kind;
        (*record)->auto_add = auto_add ? 1 : 0;
        // Creating gives the record its menu id, which menu_of reads later; building then fills in
        // the items. The tests expect both steps to have run before they look at items.
        EXPECT_FALSE(pm_palette_menu_menu_create_e(document, "Poses"));
        pm_palette_menu_menu_build(document);
        return document;
    }
    // The identifier of `name` in the folder (or its sub-folder `where`, made when missing).
    FM_FILE_IDENTIFIER_TYPE file_in(const std::string& name, const std::string& where = "") const {
        // The qualified call is needed because the local variable of the same name hides the
        // fixture's method from its own initializer on.
        FM_FILE_IDENTIFIER_TYPE file = this->file(name);
        if (!where.empty()) {
            std::filesystem::create_directories(folder_ + "/" + where);
            int16_t volume = 0;
            int32_t directory = 0;
            EXPECT_EQ(hf_path_to_folder(folder_ + "/" + where, volume, directory), 0);
            // Only the volume and directory are replaced; the name set by the fixture's method
            // stays, so the same name can be placed in two folders.
            file.volume_ref_num = volume;
            file.directory_id = directory;
        }
        return file;
    }
    // A new palette saved as `name` in the folder (or `where`).
    int32_t palette_saved(const std::string& name, const std::string& where = "") {
        // The palette stays open as a document after the save, so callers can add it to a menu or
        // dispose it to test a closed file.
        const int32_t palette = sn_stance_create_from_dancer_f(nullptr);
        const FM_FILE_IDENTIFIER_TYPE file = file_in(name, where);
        EXPECT_FALSE(dc_document_save_as_file_e(palette, &file));
        return palette;
    }
    // The save dialog answers `file` from now on.
    static void save_dialog_answer(const FM_FILE_IDENTIFIER_TYPE& file) {
        // The hook is a lambda without captures and can reach only static storage. A later call
        // overwrites the same variable, so the newest answer is the one given.
        static FM_FILE_IDENTIFIER_TYPE answer;
        answer = file;
        // Value-initialised, so the save-name hook is the only one this table sets.
        DC_DOCUMENT_HOOKS documents{};
        documents.save_file_name_get_f = [](FM_FILE_IDENTIFIER_TYPE* out, const char*, const char*, int32_t) {
            *out = answer;
            return true;
        };
        dc_document_hooks.install(documents);
    }
    static int16_t menu_of(int32_t document) { return (*pm_palette_menu_hndl_get_f(document))->menu_id; }
    static std::string item_text(int16_t menu, int16_t item) {
        char text[256];
        mn_item_string_get(menu, item, text);
        return text;
    }
    static std::vector<std::string> labels(int32_t document) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < pm_palette_menu_entry_count_get_f(document); ++i) {
            char label[256];
            pm_palette_menu_entry_label_get(document, i, label);
            out.emplace_back(label);
        }
        return out;
    }
    // Used for menus built from folders, where the tests do not depend on the order the entries
    // come in.
    static std::vector<std::string> sorted_labels(int32_t document) {
        std::vector<std::string> out = labels(document);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The labels of the submenu hung at the entry `label` of the directory menu's `menu`.
    std::vector<std::string> submenu_labels(int32_t document, int16_t menu, const std::string& label) {
        const std::vector<std::string> in_order = labels(document);
        // An entry's index plus the menu's first entry item gives its item number: with first item
        // 1 and the label at index 2, the item is 3. A label that is not listed yields the item
        // just past the last entry.
        const auto item = int16_t(pm_palette_menu_first_item_get_f(document) +
                                  (std::find(in_order.begin(), in_order.end(), label) - in_order.begin()));
        const int16_t submenu = mn_item_submenu_get_f(menu, item);
        // Zero means the item has no submenu, and the caller then sees an empty list, which
        // differs from any folder with entries.
        if (submenu == 0) return {};
        // Noted before it is read, so TearDown disposes the submenu even when the caller's
        // comparison fails.
        made_menus_.push_back(submenu);
        // A submenu has a palette menu document of its own, found through the submenu's id, so the
        // same label reader works on it.
        return labels(pm_palette_menu_document_id_get_f(submenu));
    }
    static std::string entry_folder(int32_t document, int32_t index) {
        FM_FILE_IDENTIFIER_TYPE file;
        // The identifier starts out null and is then filled from the entry's stored element; the
        // path it resolves to shows which folder the entry points at, which its label cannot.
        fmi_file_identifier_null_set(&file);
        fp_file_identifier_set_e(
            dt_data_element_hndl_get_f(pm_palette_menu_hndl_get_f(document).as<DT_DATA_HEADER_TYPE_STRUCT>(), index),
            &file);
        // Starting as an empty string makes the returned folder empty if no path is written.
        char path[1024] = "";
        fm_file_identifier_path_get_f(&file, path, sizeof path);
        return std::filesystem::path(path).parent_path().string();
    }
    // Ids of menus that no other step of a test disposes; a menu disposed within the test, such as
    // the remove popup, is not put here.
    std::vector<int16_t> made_menus_;
};

TEST_F(PaletteMenu, AnEmptyMenuHasItsThreeCommandsWithRemoveOff) {
    const int32_t menu_document = palette_menu_make();
    const int16_t menu = menu_of(menu_document);
    ASSERT_NE(menu, 0);
    EXPECT_TRUE(mn_menu_in_bar_f(menu));
    EXPECT_EQ(pm_palette_menu_document_id_get_f(menu), menu_document);
    // Item 0 stands for the menu as a whole. The enable phase is run before the item states below
    // are read.
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, 0, CM_PHASE_ENABLE), 1);
    // No divider is present while there are no entries; the next test, with three entries, counts
    // four items ahead of them.
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 3);
    EXPECT_FALSE(mn_item_enable_get_f(menu, PM_ITEM_REMOVE));
    EXPECT_TRUE(mn_item_enable_get_f(menu, PM_ITEM_CLOSE));
    EXPECT_FALSE(mn_item_enable_get_f(menu, PM_ITEM_ADD)) << "no palette to add";
    EXPECT_EQ(item_text(menu, PM_ITEM_ADD), "Add Front Stance Palette");
    char name[256];
    dc_document_name_get(menu_document, name);
    // The bytes D2 and D3 are the curly opening and closing double quotes in Mac Roman, so the
    // expected text is built from bytes and not from UTF-8 characters.
    EXPECT_EQ(item_text(menu, PM_ITEM_CLOSE), std::string("Close \xD2") + name + "\xD3") << "in Mac Roman";
    // Closing takes its menu out of the bar.
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, PM_ITEM_CLOSE, CM_PHASE_RUN), 1);
    // Closing disposes the document as well, so its id now reports no kind.
    EXPECT_EQ(dc_document_kind_get_f(menu_document), DC_KIND_NONE);
    EXPECT_FALSE(mn_menu_in_bar_f(menu));
    // The menu id is now stale, yet the handler must still answer for it: the enable phase counts
    // as handled, while phase 2 is reported as not handled.
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, 0, CM_PHASE_ENABLE), 1) << "a menu of no document";
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, 0, 2), CM_PHASE_NOT_HANDLED);
}

TEST_F(PaletteMenu, EntriesStaySortedAndAnEqualNameRePointsWithoutAdding) {
    const int32_t menu_document = palette_menu_make();
    const int16_t menu = menu_of(menu_document);
    // Saved and added out of order, with one name in lower case. Sorting must ignore case: by byte
    // value, curl would come after Dip, since a lower-case c is greater than an upper-case D.
    const int32_t b = palette_saved("Bend.zvp"), d = palette_saved("Dip.zvp"), c = palette_saved("curl.zvp");
    for (int32_t palette : {b, d, c}) EXPECT_TRUE(pm_palette_menu_document_add_f(menu_document, palette, true));
    EXPECT_EQ(labels(menu_document), (std::vector<std::string>{"Bend.zvp", "curl.zvp", "Dip.zvp"}));
    // Three commands and the divider make 4, followed by the 3 entries.
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 4 + 3);
    EXPECT_EQ(item_text(menu, PM_ITEM_FIRST_ENTRY + 1), "curl.zvp");
    EXPECT_FALSE(mn_item_enable_get_f(menu, PM_ITEM_DIVIDER));
    EXPECT_EQ(pm_palette_menu_first_item_get_f(menu_document), PM_ITEM_FIRST_ENTRY);
    EXPECT_TRUE(dc_document_changed_view_get_f(menu_document));

    // A palette of an entry's name elsewhere: the question leaves the entry alone, the add
    // re-points it and adds nothing.
    const int32_t moved = palette_saved("Curl.zvp", "elsewhere");
    // With false as the last argument the call only asks whether the palette would be added. The
    // answer is no, because the name is listed, and index 1 (curl) keeps its folder.
    EXPECT_FALSE(pm_palette_menu_document_add_f(menu_document, moved, false));
    EXPECT_EQ(entry_folder(menu_document, 1), folder_);
    // The result tells whether an entry was added, not whether anything changed: it is false here
    // although the entry now points at the other folder.
    EXPECT_FALSE(pm_palette_menu_document_add_f(menu_document, moved, true));
    EXPECT_EQ(pm_palette_menu_entry_count_get_f(menu_document), 3);
    EXPECT_EQ(entry_folder(menu_document, 1), folder_ + "/elsewhere");
    // No document, or one without a file, is never added.
    EXPECT_FALSE(pm_palette_menu_document_add_f(menu_document, -1, true));
    EXPECT_FALSE(pm_palette_menu_document_add_f(menu_document, sn_stance_create_from_dancer_f(nullptr), true));
    EXPECT_EQ(pm_palette_menu_entry_count_get_f(menu_document), 3);
}

TEST_F(PaletteMenu, OpeningOrSavingAnewAddsToTheMenuOfItsKindWithAutoAdd) {
    // Of the three menus only the last has both the matching kind and auto-add on: the first fails
    // on kind, the second on auto-add. A saved stance palette must therefore reach the last one
    // alone.
    const int32_t dances = palette_menu_make(PM_KIND_DANCES, true);
    const int32_t quiet = palette_menu_make(PM_KIND_STANCE_PALETTES, false);
    const int32_t poses = palette_menu_make(PM_KIND_STANCE_PALETTES, true);
    // Saved under a new name through the save dialog.
    static FM_FILE_IDENTIFIER_TYPE chosen;
    chosen = file("Arabesque.zvp");
    DC_DOCUMENT_HOOKS documents{};
    documents.save_file_name_get_f = [](FM_FILE_IDENTIFIER_TYPE* out, const char*, const char*, int32_t) {
        *out = chosen;
        return true;
    };
    dc_document_hooks.install(documents);
    // The name comes from the hook above, and the save under that new name is what triggers the
    // automatic add.
    ASSERT_FALSE(dc_document_save_as_e(sn_stance_create_from_dancer_f(nullptr)));
    EXPECT_EQ(labels(poses), (std::vector<std::string>{"Arabesque.zvp"}));
    EXPECT_EQ(pm_palette_menu_entry_count_get_f(quiet), 0);
    EXPECT_EQ(pm_palette_menu_entry_count_get_f(dances), 0);

    // Chosen from the menu, a closed palette opens with its window; chosen with shift held, it
    // opens nothing and changes no dance.
    dc_document_dispose(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE));
    ASSERT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE), -1);
    // The current hooks are copied and only the event reader is replaced, so the rest keep
    // working; the copy is installed again right after the shifted choice.
    const UT_UTILITY_HOOKS utilities = ut_utility_hooks.get();
    UT_UTILITY_HOOKS shifted = utilities;
    // Returning false reports no event, but the record is still filled in, and the shift test
    // reads the key state from its modifiers.
    shifted.event_get = [](uint16_t, bool, UT_EVENT_TYPE* out) {
        *out = {};
        out->modifiers = UT_SHIFT_KEY;
        return false;
    };
    ut_utility_hooks.install(shifted);
    ASSERT_TRUE(ut_shift_key_down_f());
    // The fixture's dance starts unmarked, so a paste by the shifted choice would show up as a
    // change below.
    dc_document_changed_clear(document_);
    EXPECT_EQ(pm_palette_menu_command_function_f(menu_of(poses), PM_ITEM_FIRST_ENTRY, CM_PHASE_RUN), 1);
    // The plain reader has to be back before the second choice, which must open the file and not
    // paste it.
    ut_utility_hooks.install(utilities);
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE), -1);
    EXPECT_FALSE(dc_document_changed_get_f(document_));
    // Cleared so that the mark checked after the choice can only come from opening the palette.
    dc_document_changed_view_clear(poses);
    EXPECT_EQ(pm_palette_menu_command_function_f(menu_of(poses), PM_ITEM_FIRST_ENTRY, CM_PHASE_RUN), 1);
    const int32_t palette = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE);
    ASSERT_NE(palette, -1);
    EXPECT_NE(palette_window_of(palette), -1);
    EXPECT_TRUE(dc_document_changed_view_get_f(poses));
    EXPECT_EQ(pm_palette_menu_entry_count_get_f(poses), 1) << "opened again, it is not listed twice";

    // Add is on only for a front palette not yet listed.
    vw_view_window_select(palette_window_of(palette));
    vw_view_window_layer_maintain_do();
    // Both menus hold stance palettes, but this one already lists the file and the quiet one does
    // not, hence the different answers. Passing false asks without adding.
    EXPECT_FALSE(pm_palette_menu_pallette_add_f(poses, false));
    EXPECT_TRUE(pm_palette_menu_pallette_add_f(quiet, false));
    int32_t found = -1, index = -1;
    // The search ignores case and is limited to one kind. The quiet menu is of this kind too but
    // has no entries, so the match is in the other one, at index 0.
    EXPECT_TRUE(pm_palette_menu_item_find_f(PM_KIND_STANCE_PALETTES, "ARABESQUE.zvp", &found, &index));
    EXPECT_EQ(found, poses);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(pm_palette_menu_item_find_f(PM_KIND_DANCES, "Arabesque.zvp", &found, &index));
}

TEST_F(PaletteMenu, TheKindReadsOneFromOldRecordsAndTheRecordRoundTripsBigEndian) {
    const int32_t menu_document = palette_menu_make();
    pm_palette_menu_document_add_f(menu_document, palette_saved("Plie.zvp"), true);
    PM_PALETTE_MENU_HNDL record = pm_palette_menu_hndl_get_f(menu_document);
    // Values are written straight into the field and read through the accessor. 256 is hexadecimal
    // 0100, the two bytes of 1 in the opposite order, and must read as 1; 0 and the directory kind
    // read as themselves.
    const struct {
        int16_t stored, reads;
    } cases[] = {{0, PM_KIND_DANCES}, {1, 1}, {256, 1}, {PM_KIND_DIRECTORY, PM_KIND_DIRECTORY}};
    for (const auto& c : cases) {
        (*record)->document_kind = c.stored;
        EXPECT_EQ(pm_palette_menu_document_kind_get_f(menu_document), c.reads) << c.stored;
    }

    // Saved, every field is big-endian.
    (*record)->document_kind = 1;
    (*record)->auto_add = 1;
    const FM_FILE_IDENTIFIER_TYPE file = this->file("Poses.zvm");
    ASSERT_FALSE(dc_document_save_to_file_e(menu_document, &file));
    const std::string path = folder_ + "/Poses.zvm";
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // On disk the record leaves out the header's first 12 bytes, after the document's 10.
    const size_t own = DC_HEADER_SIZE - 12, kind_at = own + 86, first_at = own + 90;
    // The fixed offsets below are indexed directly, so a file too short for them stops the test
    // here.
    ASSERT_GT(bytes.size(), first_at + 2);
    // The casts keep a byte above 127 from turning negative when char is signed. The shift binds
    // tighter than the or, so the first byte is the high one.
    EXPECT_EQ(uint8_t(bytes[kind_at]) << 8 | uint8_t(bytes[kind_at + 1]), 1);
    EXPECT_EQ(uint8_t(bytes[own + 88]), 1) << "auto add";
    // Closed before its file is rewritten and opened again, so the reopened record comes from
    // disk.
    dc_document_dispose(menu_document);

    // A stored 256, and an older record of 86 bytes without the kind, open as stance palette
    // menus of the full size that keep their entry.
    auto reopened_kind = [&](const std::string& image) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the open below.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << image;
        const int32_t reopened = dc_document_open(&file, FM_READ_WRITE);
        char message[256] = "";
        em_error_message_get(message, sizeof message);
        EXPECT_NE(reopened, -1) << message;
        PM_PALETTE_MENU_HNDL back = pm_palette_menu_hndl_get_f(reopened);
        // Ends the helper before a null record is used. The value matches no kind the callers
        // expect, and its type must agree with the other return, since the lambda's return type is
        // deduced from both.
        if (!back) return int16_t(-9);
        // The full size is the old 86 bytes plus the 16 cut out further down, so the older record
        // must have been grown on opening.
        EXPECT_EQ((*back)->data_header.fixed_size, 102);
        EXPECT_EQ(labels(reopened), (std::vector<std::string>{"Plie.zvp"}));
        EXPECT_NE(menu_of(reopened), 0) << "its menu is made when it opens";
        // Read from the field and not through the accessor, which shows that opening itself
        // corrects the stored value. It is copied out because the record goes with the document.
        const int16_t kind = (*back)->document_kind;
        dc_document_dispose(reopened);
        return kind;
    };
    std::string swapped = bytes;
    // In big-endian order the bytes 1 and 0 store 256.
    swapped[kind_at] = 1;
    swapped[kind_at + 1] = 0;
    EXPECT_EQ(reopened_kind(swapped), 1);
    // An older file's record of 86 bytes, without the kind, opens grown as a stance palette
    // menu. On disk sizes leave out the 12 memory-only bytes too.
    std::string old = bytes;
    // Cuts memory bytes 86 to 101, from the kind to the end of the fixed part, so that the entry
    // follows byte 85 directly as in an older file.
    old.erase(kind_at, 16);
    // The shift runs 24, 16, 8, 0, putting the highest byte first: 74 is written as 0, 0, 0, 74.
    auto be32_put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) old[at + i] = char(value >> (24 - 8 * i));
    };
    auto be32_get = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(old[at + i]);
        return v;
    };
    // The total must shrink by the same 16 bytes that were erased, or it would reach past the end
    // of the entry.
    be32_put(DC_HEADER_SIZE + 0, be32_get(DC_HEADER_SIZE + 0) - 16); // the record's size
    // Offset 32 in memory is offset 20 of the record on disk. The size stored there falls from 102
    // - 12 = 90 to 86 - 12 = 74.
    be32_put(DC_HEADER_SIZE + 32 - 12, PM_SIZE_OLD - 12);            // its fixed part
    EXPECT_EQ(reopened_kind(old), 1);
}

TEST_F(PaletteMenu, DirectoryMenusListFilesAndFoldersButNotPaletteMenusOrDotFolders) {
    // The folder holds one candidate of each sort: a palette, a sub-folder with its own palette, a
    // dot folder, a plain text file and, below, a saved palette menu.
    palette_saved("Bend.zvp");
    palette_saved("Inner.zvp", "Sub");
    std::filesystem::create_directories(folder_ + "/.cache");
    write("Notes.txt", "notes");
    const int32_t palette_menu = palette_menu_make();
    const FM_FILE_IDENTIFIER_TYPE menu_file = file("Menu.zvm");
    ASSERT_FALSE(dc_document_save_as_file_e(palette_menu, &menu_file));
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{volume_, directory_};
    const FM_FILE_IDENTIFIER_TYPE folder_file = file("Folder");

    // A menu of its own.
    const int32_t own = pm_palette_menu_directory_directory_menu_build_f(&folder, 0, &folder_file);
    ASSERT_NE(own, -1);
    const int16_t menu = menu_of(own);
    made_menus_.push_back(menu);
    // Labels lose their extension, and a text file is listed like a palette; the menu file and the
    // dot folder are left out.
    EXPECT_EQ(sorted_labels(own), (std::vector<std::string>{"Bend", "Notes", "Sub"}));
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 3);
    EXPECT_EQ(pm_palette_menu_first_item_get_f(own), 1);
    EXPECT_EQ(submenu_labels(own, menu, "Sub"), (std::vector<std::string>{"Inner"}));

    // Appended to a menu of two items, which keeps both, then a divider and the entries.
    const int16_t host = mn_menu_create("Host");
    made_menus_.push_back(host);
    mn_item_append(host, "One");
    mn_item_append(host, "Two");
    // The same folder is built a second time, now onto an existing menu, which gives a second
    // document for it.
    const int32_t appended = pm_palette_menu_directory_directory_menu_build_f(&folder, host, &folder_file);
    EXPECT_EQ(mn_menu_item_count_get_f(host), 2 + 1 + 3);
    EXPECT_EQ(item_text(host, 2), "Two");
    // The host's items are 1 and 2 and the divider is 3, so entries start at 4.
    EXPECT_EQ(pm_palette_menu_first_item_get_f(appended), 4);
    // Its items open their files through the program's opener; the host's own are not its.
    static std::string opened;
    // The opener records the name and returns false, opening nothing. The string is static because
    // a lambda without captures must reach it.
    aeh_file_open_function_set([](const FM_FILE_IDENTIFIER_TYPE* f, int16_t) {
        char name[256];
        fmi_file_identifier_name_get_f(f, name, sizeof name);
        opened = name;
        return false;
    });
    // An item ahead of the first entry is declined with 0, leaving it to the menu's owner, and the
    // opener is not called.
    EXPECT_EQ(pm_palette_menu_command_function_f(host, 2, CM_PHASE_RUN), 0);
    EXPECT_EQ(opened, "");
    char first[256];
    pm_palette_menu_entry_label_get(appended, 0, first);
    EXPECT_EQ(pm_palette_menu_command_function_f(host, 4, CM_PHASE_RUN), 1);
    // The opener receives the file's name with its extension while the label has none, so the
    // stems are compared. Taking the label of entry 0 avoids assuming which file comes first.
    EXPECT_EQ(std::filesystem::path(opened).stem().string(), first);
}

TEST_F(PaletteMenu, AtStartAFolderBesideTheProgramJoinsAMenuAndAMissingOneIsPassedOver) {
    palette_saved("Turn.zvp", "Palettes");
    // Folders are looked for beside this file, so pointing it into the test's folder makes the
    // Palettes made above the one found. The named file itself is never created.
    en_application_file_identifier = file("zelvatrope");
    const int16_t host = mn_menu_create("Palettes");
    made_menus_.push_back(host);
    const int32_t appended = pm_palette_menu_named_directory_menu_append_f("Palettes", host);
    ASSERT_NE(appended, -1);
    EXPECT_EQ(labels(appended), (std::vector<std::string>{"Turn"}));
    // Unlike the host with two items, one without items has nothing to set apart, so the entries
    // begin at item 1.
    EXPECT_EQ(mn_menu_item_count_get_f(host), 1) << "an empty menu gets no divider";
    EXPECT_EQ(pm_palette_menu_first_item_get_f(appended), 1);
    // A folder that cannot be found gives -1 from both the appending and the building call, and
    // must leave no error behind, since a missing folder is an ordinary case.
    EXPECT_EQ(pm_palette_menu_named_directory_menu_append_f("Movies", host), -1);
    EXPECT_EQ(pm_palette_menu_named_directory_menu_build_f("Documentation"), -1);
    EXPECT_FALSE(em_error_occurred_f());
}

// Without a folder beside the program, the user's own of the name ($XDG_DATA_HOME/Zelvatrope)
// serves; a palette saved anew into a folder's menu joins it at once, one saved elsewhere not.
TEST_F(PaletteMenu, AFolderMenuListsWhatIsSavedIntoItAndTheUsersOwnFolderServes) {
    // Sets the variable for one test and puts it back in the destructor, which also runs when an
    // ASSERT leaves the test early. The old text is copied because a later setenv may invalidate
    // the pointer from getenv; afterwards the pointer only tells whether the variable was set at
    // all.
    struct data_home_set {
        const char* before = std::getenv("XDG_DATA_HOME");
        const std::string kept = before ? before : "";
        explicit data_home_set(const std::string& folder) { setenv("XDG_DATA_HOME", folder.c_str(), 1); }
        ~data_home_set() { before ? setenv("XDG_DATA_HOME", kept.c_str(), 1) : unsetenv("XDG_DATA_HOME"); }
    } data_home(folder_ + "/data");
    const std::string palettes = folder_ + "/data/Zelvatrope/Palettes";
    std::filesystem::create_directories(palettes);
    const FM_FILE_IDENTIFIER_TYPE program = en_application_file_identifier;
    en_application_file_identifier = file("zelvatrope"); // nothing named Palettes beside it
    const int16_t host = mn_menu_create("Palettes");
    made_menus_.push_back(host);
    const int32_t listed = pm_palette_menu_named_directory_menu_append_f("Palettes", host);
    en_application_file_identifier = program; // where the built-in figure is
    ASSERT_NE(listed, -1);
    // The folder was found but is empty: there is a document to list into, yet no item, not even a
    // divider.
    EXPECT_EQ(mn_menu_item_count_get_f(host), 0);

    // Goes into the test's own folder, which is not the one the menu stands for.
    save_dialog_answer(file("Elsewhere.zvp"));
    ASSERT_FALSE(dc_document_save_as_e(sn_stance_create_from_dancer_f(nullptr)));
    EXPECT_EQ(mn_menu_item_count_get_f(host), 0);
    int16_t volume = 0;
    int32_t directory = 0;
    // The menu's folder is turned into a volume and directory pair, so the next save lands exactly
    // there.
    ASSERT_EQ(hf_path_to_folder(palettes, volume, directory), 0);
    FM_FILE_IDENTIFIER_TYPE arms = file("Arms.zvp");
    arms.volume_ref_num = volume;
    arms.directory_id = directory;
    save_dialog_answer(arms);
    ASSERT_FALSE(dc_document_save_as_e(sn_stance_create_from_dancer_f(nullptr)));
    EXPECT_EQ(labels(listed), (std::vector<std::string>{"Arms"}));
    EXPECT_EQ(mn_menu_item_count_get_f(host), 1);
    EXPECT_EQ(item_text(host, 1), "Arms");
}

// The Palettes menu lists stance palettes only: a dance there at start, or saved there anew, is
// no palette, in the folder or in a sub-folder's menu.
TEST_F(PaletteMenu, ThePalettesMenuListsStancePalettesOnly) {
    palette_saved("Arms.zvp", "Palettes");
    palette_saved("Inner.zvp", "Palettes/More");
    for (const auto& [name, where] : {std::pair{"Old Dance.zva", "Palettes"}, {"Inner Dance.zva", "Palettes/More"}}) {
        // The fixture's dance is saved into the folder and its sub-folder before the menu is
        // built, which tests the listing made at start.
        const FM_FILE_IDENTIFIER_TYPE dance = file_in(name, where);
        ASSERT_FALSE(dc_document_save_as_file_e(document_, &dance));
    }
    const FM_FILE_IDENTIFIER_TYPE program = en_application_file_identifier;
    en_application_file_identifier = file("zelvatrope"); // its Palettes folder is the test's
    const int16_t host = mn_menu_create("Palettes");
    made_menus_.push_back(host);
    const int32_t listed = pm_palette_menu_named_directory_menu_append_f("Palettes", host);
    en_application_file_identifier = program; // where the built-in figure is
    ASSERT_NE(listed, -1);
    EXPECT_EQ(sorted_labels(listed), (std::vector<std::string>{"Arms", "More"}));
    // The filter has to carry over to the submenu: Inner Dance lies beside Inner but does not
    // appear.
    EXPECT_EQ(submenu_labels(listed, host, "More"), (std::vector<std::string>{"Inner"}));

    // Now the menu exists, and a dance then a palette are saved into its folder. The one check
    // after both saves shows Legs joined and Six Dancers did not.
    save_dialog_answer(file_in("Six Dancers.zva", "Palettes"));
    ASSERT_FALSE(dc_document_save_as_e(document_));
    save_dialog_answer(file_in("Legs.zvp", "Palettes"));
    ASSERT_FALSE(dc_document_save_as_e(sn_stance_create_from_dancer_f(nullptr)));
    EXPECT_EQ(sorted_labels(listed), (std::vector<std::string>{"Arms", "Legs", "More"}));
}

// A new user has no Palettes folder: the Palettes menu makes it ($XDG_DATA_HOME/Zelvatrope),
// the first save of a new stance palette opens there, and the palette saved is listed at once.
TEST_F(PaletteMenu, ANewUsersPalettesFolderIsMadeAndAPaletteSavedThereIsListedAtOnce) {
    // Restores the variable on every way out of the test; it points at a folder that does not
    // exist yet.
    struct data_home_set {
        const char* before = std::getenv("XDG_DATA_HOME");
        const std::string kept = before ? before : "";
        explicit data_home_set(const std::string& folder) { setenv("XDG_DATA_HOME", folder.c_str(), 1); }
        ~data_home_set() { before ? setenv("XDG_DATA_HOME", kept.c_str(), 1) : unsetenv("XDG_DATA_HOME"); }
    } data_home(folder_ + "/new-user");
    const std::string palettes = folder_ + "/new-user/Zelvatrope/Palettes";
    // Confirms that the folder is absent, so finding it later proves the menu call made it.
    ASSERT_FALSE(std::filesystem::exists(palettes));
    const FM_FILE_IDENTIFIER_TYPE program = en_application_file_identifier;
    en_application_file_identifier = file("zelvatrope"); // nothing named Palettes beside it
    const int16_t host = mn_menu_create("Palettes");
    made_menus_.push_back(host);
    const int32_t listed = pm_palette_menu_named_directory_menu_append_f("Palettes", host);
    // Asked while the program still seems to be in the test's folder, where no Movies folder
    // exists either.
    EXPECT_EQ(pm_palette_menu_named_directory_menu_append_f("Movies", host), -1) << "other folders are not made";
    en_application_file_identifier = program;
    ASSERT_NE(listed, -1);
    EXPECT_TRUE(std::filesystem::is_directory(palettes));

    DC_DOCUMENT_HOOKS documents{};
    // The real save dialog is used here instead of a fixed answer, because the folder it opens in
    // is part of what is tested.
    documents.save_file_name_get_f = fmd_save_file_name_get_f;
    dc_document_hooks.install(documents);
    // The typed name and the return key are queued before the save, as the dialog reads them while
    // it runs. The name is given without an extension, and the file is expected to get .zvp.
    type("arms");
    return_key();
    ASSERT_FALSE(dc_document_save_as_e(sn_stance_create_from_dancer_f(nullptr)));
    EXPECT_TRUE(std::filesystem::exists(palettes + "/arms.zvp"));
    EXPECT_EQ(labels(listed), (std::vector<std::string>{"arms"}));
    EXPECT_EQ(item_text(host, 1), "arms");
}

TEST_F(PaletteMenu, CancellingTheKindDialogReportsTheUsersCancel) {
    int32_t document = -1;
    // Created directly and not through palette_menu_make, since the dialog has to meet a document
    // whose menu has not been made.
    ASSERT_FALSE(dc_document_create_e(DC_KIND_PALETTE_MENU, &document));
    escape_key();
    pm_palette_menu_document_kind_dialog_do(document);
    EXPECT_TRUE(em_user_cancelled_f());
    // Cancelling must stop before a menu is created, so the id is still 0.
    EXPECT_EQ(menu_of(document), 0);
    // A cancel stays in the error state until it is reset, and would otherwise be seen by later
    // checks.
    em_error_reset();
}

TEST_F(PaletteMenu, DroppingMissingEntriesShowsEachInAStatusWindowAndCancelKeepsTheRest) {
    // Installs the recorder and resets it on every way out, so a failed ASSERT does not leave it
    // in place.
    struct recorder_scope {
        recorder_scope() { status_recorder::install(); }
        ~recorder_scope() { status_recorder::reset(); }
    } recorder;
    // A reference to the live log, so the later checks see new lines without fetching it again.
    const std::vector<std::string>& status = status_recorder::log();
    const int32_t menu_document = palette_menu_make();
    const DT_DATA_HNDL record = pm_palette_menu_hndl_get_f(menu_document).as<DT_DATA_HEADER_TYPE_STRUCT>();
    EXPECT_FALSE(pm_palette_menu_pallette_remove_missing_hndl_f(record));
    EXPECT_TRUE(status.empty()) << "no entries, no window";

    for (const char* name : {"Bend.zvp", "curl.zvp", "Dip.zvp", "Keep.zvp"})
        EXPECT_TRUE(pm_palette_menu_document_add_f(menu_document, palette_saved(name), true));
    // The files go after their entries were added; Keep.zvp remains as the one that must survive.
    for (const char* name : {"Bend.zvp", "curl.zvp", "Dip.zvp"}) std::filesystem::remove(folder_ + "/" + name);

    // Cancelled at the third file: the one walked before it goes, the rest stay.
    status_recorder::cancel_at() = 3;
    // True because Dip was dropped, even though the walk was cancelled afterwards.
    EXPECT_TRUE(pm_palette_menu_pallette_remove_missing_hndl_f(record));
    EXPECT_TRUE(em_user_cancelled_f());
    em_error_reset();
    EXPECT_EQ(labels(menu_document), (std::vector<std::string>{"Bend.zvp", "curl.zvp", "Keep.zvp"}));
    EXPECT_EQ(status.back(), "end");

    // Installed again so the second walk starts with a new log and runs to its end; the full
    // comparison below relies on this.
    status_recorder::install();
    EXPECT_TRUE(pm_palette_menu_pallette_remove_missing_hndl_f(record));
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(labels(menu_document), (std::vector<std::string>{"Keep.zvp"}));
    // Each entry is shown, not just the missing ones: three remained, so the range is 0 to 3 with
    // three steps. Going from last to first means a removal does not shift the entries still to be
    // visited.
    EXPECT_EQ(status,
              (std::vector<std::string>{"open  with Cancel", "range 0 3", "text 5 Keep.zvp", "increment 1",
                                        "text 5 curl.zvp", "increment 1", "text 5 Bend.zvp", "increment 1", "end"}));
    EXPECT_FALSE(pm_palette_menu_pallette_remove_missing_hndl_f(record)) << "nothing left to drop";
}

// The palette menu dialog over a menu listing the named palettes (saved in the folder), not run.
// The modifier keys a menu choice is made with (the app's event reader stands in here).
uint16_t held_modifiers = 0;
// Reports no event but fills in the modifiers, which is where the key tests look. It reads a
// global because the hook is a plain function.
bool held_modifiers_event_get(uint16_t, bool, UT_EVENT_TYPE* out) {
    *out = UT_EVENT_TYPE{};
    out->modifiers = held_modifiers;
    return false;
}
// Replaces the whole hook table with one that sets only the event reader, so the tests reset the
// hooks once the menu choice is done.
void modifiers_hold(uint16_t modifiers) {
    held_modifiers = modifiers;
    UT_UTILITY_HOOKS hooks{};
    hooks.event_get = held_modifiers_event_get;
    ut_utility_hooks.install(hooks);
}

// Remove with the option key held: one entry chosen from a popup of them (the first at start)
// goes; Cancel leaves the list.
TEST_F(PaletteMenu, OptionRemoveTakesOutTheEntryChosenFromAPopupOfThem) {
    const int32_t menu_document = palette_menu_make();
    const int16_t menu = menu_of(menu_document);
    for (const char* name : {"Bend.zvp", "Dip.zvp"})
        EXPECT_TRUE(pm_palette_menu_document_add_f(menu_document, palette_saved(name), true));
    // The popup is first built on its own to check its items: one per entry from item 1, without
    // commands, so Dip is item 2.
    const int16_t popup = pm_palette_menu_remove_menu_build(menu_document);
    ASSERT_NE(popup, 0);
    EXPECT_EQ(mn_menu_item_count_get_f(popup), 2);
    EXPECT_EQ(item_text(popup, 2), "Dip.zvp");
    EXPECT_TRUE(mn_item_enable_get_f(popup, 1) && mn_item_enable_get_f(popup, 2));
    // Disposed here, as the remove command below makes its own popup.
    mn_menu_dispose(popup);

    modifiers_hold(0x0800);
    dc_document_changed_clear(menu_document);
    // Queued before the command, which runs the dialog to its end. The command counts as handled
    // even when it is cancelled.
    escape_key();
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, PM_ITEM_REMOVE, CM_PHASE_RUN), 1);
    EXPECT_EQ(labels(menu_document), (std::vector<std::string>{"Bend.zvp", "Dip.zvp"})) << "cancelled";
    // Return accepts the popup's first choice, Bend.
    return_key();
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, PM_ITEM_REMOVE, CM_PHASE_RUN), 1);
    ut_utility_hooks.reset();
    EXPECT_EQ(labels(menu_document), (std::vector<std::string>{"Dip.zvp"}));
    EXPECT_TRUE(dc_document_changed_view_get_f(menu_document));
    EXPECT_EQ(item_text(menu, PM_ITEM_FIRST_ENTRY), "Dip.zvp") << "the menu rebuilt";
}

// Shift held, an entry's motion is pasted at the front dance window's selection, its file not
// opened; without a selected dancer nothing happens.
TEST_F(PaletteMenu, AShiftChoicePastesTheEntrysMotionAtTheFrontDancesSelection) {
    // The kind has to be installed before a preferences document can be created; the paste takes
    // its parameters from there.
    pf_preferences_document_kind_install(); // the default paste parameters
    int32_t preferences = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences));
    DT_DATA_HNDL dancer = dancer_add();
    const int32_t menu_document = palette_menu_make(PM_KIND_DANCES);
    int32_t source = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &source));
    DT_DATA_HNDL mover = dn_dancer_add_from_skeleton_file_f(source, nullptr);
    ASSERT_TRUE(mover);
    // Two neighbouring body-angle keys, at frames 0 and 1, so the paste can be told from one that
    // copies a single frame.
    for (int32_t frame : {0, 1}) ASSERT_FALSE(ky_key_frame_key_frame_e(mover, frame, DT_DATA_KIND_KEY_BODY_ANGLES, 1));
    // Brings the frame count in line with the new keys before the dance is saved.
    de_dance_edit_number_of_frames_update_f(source);
    FM_FILE_IDENTIFIER_TYPE file = this->file("Sway.zva");
    ASSERT_FALSE(dc_document_save_as_file_e(source, &file));
    EXPECT_TRUE(pm_palette_menu_document_add_f(menu_document, source, true));
    // Closed after it was added, so the menu choice has only the file to take the motion from.
    dc_document_dispose_f(source, false);
    // The paste goes to the front dance window, so the fixture's own is put in front first.
    vw_view_window_select(window_);
    vw_view_window_layer_maintain_do();
    modifiers_hold(0x0200);
    const int16_t menu = menu_of(menu_document);
    // Handled as a command although there is nothing to paste onto.
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, PM_ITEM_FIRST_ENTRY, CM_PHASE_RUN), 1);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 10, DT_DATA_KIND_KEY_BODY_ANGLES)) << "no selection: nothing";
    // Selects the one dancer at frame 10 alone. The source's frames 0 and 1 must land at 10 and
    // 11, so the paste runs past the end of the selection.
    ASSERT_FALSE(dn_dance_selection_set_e(selection(), dr_dancer_id_get_f(dancer), 10, 10));
    EXPECT_EQ(pm_palette_menu_command_function_f(menu, PM_ITEM_FIRST_ENTRY, CM_PHASE_RUN), 1);
    ut_utility_hooks.reset();
    char message[256] = "";
    em_error_message_get(message, sizeof message);
    EXPECT_FALSE(em_error_occurred_f()) << message;
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 10, DT_DATA_KIND_KEY_BODY_ANGLES));
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 11, DT_DATA_KIND_KEY_BODY_ANGLES));
    // The motion was read without leaving a document open for the file.
    EXPECT_EQ(dc_document_find_by_file_idenitier_f(&file), -1) << "the file is not opened";
}

class PaletteMenuDialog : public PaletteMenu {
protected:
    void TearDown() override {
        // Handling the dialog modally may already have closed it. The window is therefore asked
        // whether it still holds this object, and the pointer is only compared, not followed,
        // until that is known.
        if (dialog_ && vw_view_window_obj_get_f(window_) == dialog_) dialog_->dispose();
        PaletteMenu::TearDown();
    }
    // Saves and lists the named palettes, then creates the dialog without running it. An empty
    // list of names is allowed.
    void open(std::initializer_list<const char*> names) {
        document_ = palette_menu_make();
        for (const char* name : names)
            EXPECT_TRUE(pm_palette_menu_document_add_f(document_, palette_saved(name), true));
        dialog_ = pmd_palette_menu_dialog_class::create_f(document_);
        ASSERT_NE(dialog_, nullptr);
        window_ = dialog_->id_get_f();
    }
    // Hands the item's message straight to the dialog, as if the item had been used, so no modal
    // loop is needed.
    void hit(int16_t item) { dialog_->childs_message_f(vi_view_item_hndl_get_f(window_, item), 0, 0); }
    bool enabled(int16_t item) { return vi_view_item_hndl_get_f(window_, item)->enable_get_f(); }

    // These hide the base fixture's dance document and window of the same names: in the dialog
    // tests document_ is the palette menu and window_ the dialog.
    int32_t document_ = -1;
    pmd_palette_menu_dialog_class* dialog_ = nullptr;
    int32_t window_ = -1;
};

TEST_F(PaletteMenuDialog, RemovingTheLastPaletteTurnsBothButtonsOff) {
    open({"Bend.zvp", "Dip.zvp"});
    ASSERT_EQ(dialog_->list_get_f()->row_count_get_f(), 2);
    // Rows count from 0, so this is Dip.
    dialog_->list_get_f()->row_selected_set(1);
    hit(PMD_ITEM_REMOVE);
    EXPECT_EQ(labels(document_), (std::vector<std::string>{"Bend.zvp"}));
    EXPECT_EQ(dialog_->list_get_f()->row_count_get_f(), 1);
    EXPECT_TRUE(enabled(PMD_ITEM_REMOVE) && enabled(PMD_ITEM_REMOVE_MISSING));
    // No row is chosen again in between: after the first removal the selection must have moved to
    // the row that is left.
    hit(PMD_ITEM_REMOVE);
    EXPECT_TRUE(labels(document_).empty());
    EXPECT_FALSE(enabled(PMD_ITEM_REMOVE));
    EXPECT_FALSE(enabled(PMD_ITEM_REMOVE_MISSING));
}

TEST_F(PaletteMenuDialog, AnEmptyListKeepsItsButtonsUntilTheFirstMessage) {
    open({});
    // The buttons are brought up to date when a message is handled, not on creation, so they start
    // enabled even over an empty list.
    EXPECT_TRUE(enabled(PMD_ITEM_REMOVE) && enabled(PMD_ITEM_REMOVE_MISSING));
    hit(PMD_ITEM_REMOVE_MISSING);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_FALSE(enabled(PMD_ITEM_REMOVE) || enabled(PMD_ITEM_REMOVE_MISSING));
}

TEST_F(PaletteMenuDialog, RemovingMissingPalettesWhenAllArePresentChangesNothing) {
    open({"Bend.zvp", "Dip.zvp", "Keep.zvp"});
    // The selection serves as a marker: showing the list anew would lose it, so finding row 2
    // still selected proves nothing was reloaded.
    dialog_->list_get_f()->row_selected_set(2);
    hit(PMD_ITEM_REMOVE_MISSING);
    EXPECT_EQ(labels(document_).size(), 3u);
    EXPECT_EQ(dialog_->list_get_f()->row_selected_get_f(), 2) << "the list was not shown again";
    std::filesystem::remove(folder_ + "/Dip.zvp");
    hit(PMD_ITEM_REMOVE_MISSING);
    EXPECT_EQ(labels(document_), (std::vector<std::string>{"Bend.zvp", "Keep.zvp"}));
    EXPECT_EQ(dialog_->list_get_f()->row_count_get_f(), 2);
}

TEST_F(PaletteMenuDialog, CancelPutsBackEveryPaletteEitherButtonRemoved) {
    open({"Bend.zvp", "Dip.zvp", "Keep.zvp"});
    std::filesystem::remove(folder_ + "/Keep.zvp");
    // Takes out Keep, whose file is gone, and leaves Bend at row 0 for the plain remove that
    // follows.
    hit(PMD_ITEM_REMOVE_MISSING);
    dialog_->list_get_f()->row_selected_set(0);
    hit(PMD_ITEM_REMOVE);
    EXPECT_EQ(labels(document_), (std::vector<std::string>{"Dip.zvp"}));
    // Queued before the modal run, which reads it and ends with the cancel item.
    escape_key();
    EXPECT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);
    // Keep returns as well, though its file is still missing: the list is restored as it was on
    // opening, in its order, without checking the files.
    EXPECT_EQ(labels(document_), (std::vector<std::string>{"Bend.zvp", "Dip.zvp", "Keep.zvp"}));
}

} // namespace
