/*
 * Exercises the document layer against real files in a temporary folder, with the window, alert,
 * dialog and menu layers replaced by small recording functions. Those functions share one global,
 * which a test fills with answers beforehand and reads afterwards for what was asked or shown. The
 * fixture resets that state, installs the hooks and an operation table for one test kind before
 * each test, and undoes both afterwards, documents first. Most tests build a tree of leaves, hand
 * it to a document, mark edits on it, save, and compare the file byte for byte or reopen it.
 * Functions whose names end in "_e" are checked as returning true on failure.
 */
#include "documents/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/menu_hooks.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/window_registry_hooks.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_data_variables.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kRootKind = fourcc("TDOC");
constexpr int32_t kLeafKind = fourcc("TLEF");

// ---- What the tests install in place of the higher layers ----

struct Window {
    // -1 stands for a window that belongs to no document; find_window skips it when a particular
    // document is asked for.
    int32_t document;
    int16_t kind;
    std::string title;
    // Disposing clears this flag and keeps the entry, because a window's handle here is its index
    // in the vector and erasing would renumber the later ones.
    bool open = true;
};

// Everything the installed functions hand out or record. It has to be reachable from plain
// function pointers, which carry no state of their own, so it lives in one global that SetUp
// replaces with a fresh value.
struct World {
    std::vector<Window> windows;
    std::vector<int16_t> alert_answers; // the save-changes alert's answers, in turn
    bool nobody_answers = false;        // the alerts answer themselves (a run without a display)
    int alerts = 0;
    int error_displays = 0;
    // Holds the latest alert alone, so a test that expects silence after an earlier alert has to
    // clear it first.
    std::string alert_text;
    // False acts as cancelling the file dialog; dialog_choice is handed out while this is true.
    bool dialog_answers = false;
    FM_FILE_IDENTIFIER_TYPE dialog_choice{};
    std::string dialog_prompt, dialog_proposed;
    std::vector<int32_t> offered, resumed, selected;
    // Stays -1 until the resume file is saved, which lets the quitting test tell a cancelled quit
    // from a recorded one.
    int32_t resume_saved = -1;
    int broadcasts = 0;
    std::string fill_disk; // a file that the windows' store step grows until the disk is full
    int disposals = 0;
    bool fail_save = false;
    // The kind field as test_save reads it from the file's header in the middle of a save, before
    // the save has finished.
    int16_t header_kind_during_save = 0;
    std::string undo_text;
};
World world;

// Walks the windows in vector order, which therefore serves as front-to-back order. A negative
// `after` starts at index 0, otherwise the search goes on one past it: with after = 1 the first
// candidate is 2. A document of -1 matches any open window. The kind and the two last arguments
// play no part in the choice.
int32_t find_window(int32_t document, int16_t, int32_t after, uint8_t, int16_t) {
    for (int32_t w = after < 0 ? 0 : after + 1; w < static_cast<int32_t>(world.windows.size()); ++w)
        if (world.windows[w].open && (document == -1 || world.windows[w].document == document)) return w;
    return -1;
}
int32_t window_document(int32_t w) { return world.windows[w].document; }
int16_t window_kind(int32_t w) { return world.windows[w].kind; }
void window_title_set(int32_t w, const char* title) { world.windows[w].title = title; }
void window_dispose(int32_t w) { world.windows[w].open = false; }
// Counts message 17, which the document layer sends so that windows store their data before a
// save. When a filler path is set, it also uses up the disk at that moment, between the save's
// check for space and its writing.
void broadcast(int32_t, int16_t, uint8_t, int16_t message, intptr_t) {
    world.broadcasts += message == 17;
    if (world.fill_disk.empty()) return;
    // Another program takes the room left between the save's check for space and its writing.
    std::ofstream filler(world.fill_disk, std::ios::binary);
    // Blocks of 4096 bytes are flushed one at a time, so that a full disk shows up as a failed
    // flush and ends the loop instead of staying hidden in the stream's buffer.
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
}
void document_select(int32_t id) { world.selected.push_back(id); }
// Notes which documents are offered and declines each one, so the tests see the offer without
// further effects.
bool auto_add(int32_t id) {
    world.offered.push_back(id);
    return false;
}
bool resume_add(int32_t, int32_t id) {
    world.resumed.push_back(id);
    return false;
}
void resume_save(int32_t resume) { world.resume_saved = resume; }
// Records the prompt and the proposed name even when it then cancels, so a test can check the
// suggestion without saving anything. `out` is left untouched on a cancel.
bool save_file_name(FM_FILE_IDENTIFIER_TYPE* out, const char* prompt, const char* proposed, int32_t) {
    world.dialog_prompt = prompt;
    world.dialog_proposed = proposed;
    if (world.dialog_answers) *out = world.dialog_choice;
    return world.dialog_answers;
}
// Takes the answers from the front of the list: 1 saves, 2 cancels, 3 does not save. An empty list
// answers 3, so a test that sets no answers still gets its documents closed, and the count tells
// whether the question came up.
int16_t save_changes_alert(const char*, const char*, bool) {
    int16_t answer = world.alert_answers.empty() ? 3 : world.alert_answers.front();
    if (!world.alert_answers.empty()) world.alert_answers.erase(world.alert_answers.begin());
    ++world.alerts;
    return answer;
}
void error_display() { ++world.error_displays; }
void alert_text(const char* text) { world.alert_text = text; }
// Keeps the text of menu 3, item 1 alone, the place that kUndoItemRow gives to the Undo command;
// other items are ignored.
void item_string_set(int16_t menu, int16_t item, const char* text) {
    if (menu == 3 && item == 1) world.undo_text = text;
}
// The Undo item's row, as the menus hand it down when they load.
const CM_COMMAND_MENU_TYPE kUndoItemRow[] = {{DC_COMMAND_UNDO, 3, 1, 0}, {-1, 0, 0, 0}};

// A test kind (installed as kind 8): the generic operations, a save that can be made to fail
// after it has written part of the tree, and a counted dispose.
bool test_save(int32_t id, int32_t reference) {
    if (!world.fail_save) {
        // Like a kind that prepares what it writes, the save needs working memory.
        Handle scratch = mm_handle_create_f(64);
        // An injected allocation failure can land here, inside the operation, which is one of the
        // points the allocation loop in the failed-save test goes through.
        if (!scratch) return true;
        mm_handle_dispose(scratch);
        uint8_t header[DC_HEADER_SIZE];
        // Goes back to the start to read the header, whose DC_HEADER_SIZE bytes bring the position
        // to where the tree begins. The generic save then writes from there, so the read must
        // cover the header exactly.
        fm_file_position_set_e(reference, 0, FM_FROM_START);
        fm_file_read_f(reference, header, DC_HEADER_SIZE);
        // The kind is big-endian in bytes 2 and 3: 0x00, 0x08 gives 8. The cast to 16 bits turns
        // 0xFF, 0xFE back into -2.
        world.header_kind_during_save = static_cast<int16_t>((header[2] << 8) | header[3]);
        return dc_data_document_function_save_e(id, reference);
    }
    const char part[5] = {1, 2, 3, 4, 5};
    // Five bytes reach the file before the error is reported, so a save that wrote straight into
    // the old file would be caught by the byte comparisons.
    fm_file_write_f(reference, part, sizeof part);
    em_error_report(HF_DISK_FULL_ERR, EM_MANAGER_PLATFORM);
    return true;
}
void test_dispose(int32_t id) {
    // Counted before the generic dispose, so a test can tell dropping a reference from really
    // letting the document go.
    ++world.disposals;
    dc_data_document_function_dispose(id);
}
const FN_TABLE_RECORD_TYPE test_table[] = {
    fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
    fn_entry(DC_OPERATION_SAVE, &test_save),
    fn_entry(DC_OPERATION_DISPOSE, &test_dispose),
    fn_entry(DC_OPERATION_SIZE, &dc_data_document_function_size_get_f),
    {FN_END_KEY, nullptr},
};

// ---- Records and bytes ----

// A directory with `leaves` children, each with a few own bytes and `leaves` elements.
DT_DATA_HNDL sample_tree(int32_t leaves) {
    DT_DATA_HNDL root = dt_data_directory_create_f(kRootKind);
    for (int32_t i = 0; i < leaves; ++i) {
        DT_DATA_HNDL leaf = dt_data_element_add_without_template_f(root, -1, kLeafKind, 88, 4, DT_ELEMENT_KIND_GENERIC);
        // Ids run from 100, so three leaves are 100, 101 and 102.
        dt_data_id_set(leaf, 100 + i);
        // The count must be set before the values, since the loop below writes into elements that
        // have to exist.
        dt_data_element_count_set_e(leaf, leaves);
        for (int32_t e = 0; e < leaves; ++e) {
            // Leaf 2, element 1 holds 2001, so a value names its own place.
            const int32_t value = i * 1000 + e;
            dt_data_element_set(leaf, reinterpret_cast<const char*>(&value), e);
        }
    }
    return root;
}

// The tree's file image.
Bytes image_of(DT_DATA_HNDL root) {
    // Starts with an empty handle that the write enlarges; its size is read afterwards. The bytes
    // are copied out before the handle is disposed, as the vector's constructor reads straight
    // from the handle's memory.
    Handle h = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(root, h));
    Bytes out(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + mm_handle_size_get_f(h));
    mm_handle_dispose(h);
    return out;
}

// Builds the ten bytes in front of the tree: kind in bytes 2 and 3, command stamp in bytes 6 to 9,
// both big-endian, zeros elsewhere. Kind 8 with stamp 43 gives 0 0 0 8 0 0 0 0 0 43. The casts to
// unsigned make the shifts plain bit moves for negative input too.
Bytes header_bytes(int16_t kind, int32_t stamp) {
    const auto k = static_cast<uint16_t>(kind);
    const auto s = static_cast<uint32_t>(stamp);
    return {0, 0, uint8_t(k >> 8), uint8_t(k), 0, 0, uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(s >> 8), uint8_t(s)};
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Compares the most recent error, which may have been laid on top of an earlier cause; tests that
// want the cause use em_error_first_get. False when no error is pending.
bool last_error_is(int32_t code, int16_t manager) {
    int32_t c = 0;
    int16_t m = -1, level = 0;
    return em_error_get(&c, &m, &level) && c == code && m == manager;
}

// Counts by the same walk the program uses: begin at DC_FIND_FROM_START, pass each id back in, and
// stop at -1.
int32_t open_documents() {
    int32_t n = 0;
    for (int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY); id != -1;
         id = dc_document_find_f(id, DC_KIND_ANY))
        ++n;
    return n;
}

// Fixture for all the tests: it owns the temporary folder, the installed hooks and the helpers
// that build, save and inspect documents. Tests may leave documents open and files behind, because
// TearDown disposes the documents and removes the folder.
class Documents : public ::testing::Test {
protected:
    // The table for the test kind goes in after dc_initialize and before any document of that kind
    // exists, since its open, save and dispose run through it. A failed assertion on the folder
    // returns from here before the hooks are installed.
    void SetUp() override {
        em_error_reset();
        world = World{};
        dc_initialize();
        dc_function_table_install(DC_KIND_JOB, test_table);
        folder_ = test_temporary_folder_make("zv-documents");
        ASSERT_FALSE(folder_.empty());
        // Turns the path into the volume and directory numbers that file identifiers use; file()
        // copies them into each identifier it makes.
        ASSERT_EQ(hf_path_to_folder(folder_, volume_, directory_), 0);
        VWH_WINDOW_REGISTRY_HOOKS registry{};
        registry.find_layer_f = find_window;
        vwh_window_registry_hooks.install(registry);
        // The functions are matched to the hooks by position, so a new or moved hook in the
        // structure means reordering this list. The three last hooks are left empty.
        dc_document_hooks.install({broadcast, window_document, window_kind, window_title_set, window_dispose,
                                   document_select, auto_add, resume_add, resume_save, save_file_name, nullptr, nullptr,
                                   nullptr});
        PS_PLATFORM_SERVICES services{};
        services.error_display = error_display;
        services.alert_error_message = alert_text;
        services.save_changes_alert_do = save_changes_alert;
        // Reads the flag at each call, so a test can switch to a run with nobody present after
        // SetUp.
        services.nobody_to_answer = [] { return world.nobody_answers; };
        ps_platform_services.install(services);
        MNH_MENU_HOOKS menus{};
        menus.item_string_set = item_string_set;
        mnh_menu_hooks.install(menus);
    }
    // The order matters. Failure injection is switched off first, because a test that stopped at
    // an assertion may have left it armed. Documents go next, while the operation table and the
    // window hooks they use while closing are still in place, and the folder that holds their
    // files is removed last.
    void TearDown() override {
        hm_allocation_fail_after(0);
        // dc_document_dispose_f takes away one reference at a time, so a document opened twice
        // needs two calls before its slot is empty.
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            while (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        dc_function_table_install(DC_KIND_JOB, nullptr);
        dc_document_hooks.reset();
        vwh_window_registry_hooks.reset();
        ps_platform_services.reset();
        mnh_menu_hooks.reset();
        cm_command_menu_table_set(nullptr);
        em_error_reset();
        fs::remove_all(folder_);
    }

    // The file `name` (the host's bytes) in the test folder, or in `subfolder` of it.
    FM_FILE_IDENTIFIER_TYPE file(const char* name, const std::string& subfolder = "") {
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        st_str_copy_f(id.name, name, sizeof id.name);
        id.volume_ref_num = volume_;
        id.directory_id = directory_;
        if (!subfolder.empty()) {
            int16_t volume = 0;
            int32_t directory = 0;
            EXPECT_EQ(hf_path_to_folder(folder_ + "/" + subfolder, volume, directory), 0);
            id.volume_ref_num = volume;
            id.directory_id = directory;
        }
        return id;
    }
    // A file that is missing gives an empty vector, so comparing it with a real image fails
    // instead of crashing.
    Bytes bytes_of(const char* name) {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Opening the stream empties an existing file, so the same name can be rewritten for each
    // case.
    void write(const char* name, const Bytes& bytes) {
        std::ofstream(folder_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The record file image of the tree, as the record layer writes it into a file.
    Bytes file_image_of(DT_DATA_HNDL root) {
        // The scratch file lies beside the test folder and not in it, so it cannot turn up in the
        // folder listings that look for leftover temporary files.
        const std::string scratch = folder_ + ".image";
        // Creates the file empty, because the open below expects one to be there.
        std::ofstream(scratch, std::ios::binary).close();
        FM_FILE_IDENTIFIER_TYPE id;
        EXPECT_TRUE(fm_file_identifier_path_set_f(&id, scratch.c_str()));
        const int32_t reference = fm_file_open_f(&id, FM_READ_WRITE);
        EXPECT_FALSE(dt_data_file_write_e(root, reference));
        // Closed before it is read back through a separate stream, so the whole image is in the
        // file by then.
        fm_file_close(reference);
        std::ifstream in(scratch, std::ios::binary);
        Bytes image(std::istreambuf_iterator<char>(in), {});
        fs::remove(scratch);
        return image;
    }
    std::vector<std::string> folder_names(const std::string& subfolder = "") {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_ + "/" + subfolder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no particular order; sorting by byte value makes the lists
        // comparable, with capitals before small letters.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The number of leaves of the tree in the file, or -1 when it does not open.
    int32_t leaves_in(const FM_FILE_IDENTIFIER_TYPE& file) {
        const int32_t id = dc_document_open(&file, FM_READ_ONLY);
        if (id == -1) return -1;
        const int32_t leaves = dt_data_element_count_get_f(dc_document_data_hndl_get_f(id));
        dc_document_dispose(id);
        return leaves;
    }
    // Adds a leaf to the document's tree as a command would.
    void grow(int32_t id) {
        dt_data_element_add_without_template_f(dc_document_data_hndl_get_f(id), -1, kLeafKind, 84, 0,
                                               DT_ELEMENT_KIND_NULL);
        commands(id, 1);
    }
    // A new document of `kind` holding `tree` (whose id becomes the document's).
    int32_t document_with(DT_DATA_HNDL tree, int16_t kind = DC_KIND_GENERIC) {
        int32_t id = -1;
        EXPECT_FALSE(dc_document_create_e(kind, &id));
        dt_data_id_set(tree, id);
        dc_document_data_hndl_set(id, tree);
        return id;
    }
    // Runs `n` commands through the edit protocol's bookkeeping.
    void commands(int32_t id, int n) {
        for (int i = 0; i < n; ++i) {
            dc_document_undo_set(id, dc_document_command_stamp_next_get_f(id));
            dc_document_changed_set(id);
            dc_document_command_set(id, 14);
        }
    }
    // A saved document of the test kind in `name`; its file's bytes.
    Bytes saved(const char* name, int32_t* id, int32_t leaves = 3) {
        *id = document_with(sample_tree(leaves), DC_KIND_JOB);
        const FM_FILE_IDENTIFIER_TYPE target = file(name);
        EXPECT_FALSE(dc_document_save_as_file_e(*id, &target));
        return bytes_of(name);
    }

    // A text by number filled with one name; the untitled name of a document.
    static std::string formatted(const char* format, const char* name) {
        char out[256];
        EXPECT_NE(format, nullptr);
        return format ? st_nprintf_f(out, sizeof out, format, name) : "";
    }
    // The name of the untitled document numbered `number`.
    std::string untitled(int32_t number) {
        return std::string(st_indexed_str_get_f(DC_STRING_LIST, 0, text_)) + "-" + std::to_string(number);
    }

    char text_[256];
    std::string folder_;
    int16_t volume_ = 0;
    int32_t directory_ = 0;
};

// ---- The file ----

TEST_F(Documents, SavedFileIsTheHeaderThenTheRootsImage) {
    const int32_t id = document_with(sample_tree(3));
    // From stamp 1, 41 commands lead to 42, the 0x2A expected in the last byte of the header
    // below.
    commands(id, 41);
    const FM_FILE_IDENTIFIER_TYPE target = file("dance.zvd");
    ASSERT_FALSE(dc_document_save_as_file_e(id, &target));
    EXPECT_EQ(bytes_of("dance.zvd"),
              concat(Bytes{0, 0, 0, 7, 0, 0, 0, 0, 0, 0x2A}, file_image_of(dc_document_data_hndl_get_f(id))));
    EXPECT_FALSE(dc_document_changed_get_f(id));
    EXPECT_EQ((*dc_document_hndl_get_f(id))->file_open, 1);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"dance.zvd"}) << "no temporary file is left";

    // Saving a shorter tree again leaves nothing of the longer one behind, and a private file
    // stays private.
    fs::permissions(folder_ + "/dance.zvd", fs::perms::owner_read | fs::perms::owner_write);
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(id);
    // Removing a leaf makes the new image shorter than the file on disk. Writing over the old
    // bytes without cutting the file would leave a tail and break the exact comparison.
    dt_data_element_data_hndl_delete(root, dt_data_element_hndl_get_f(root, 0));
    commands(id, 1);
    ASSERT_FALSE(dc_document_save_e(id));
    // One further command takes the stamp from 42 to 43.
    EXPECT_EQ(bytes_of("dance.zvd"), concat(header_bytes(7, 43), file_image_of(root)));
    EXPECT_EQ(fs::status(folder_ + "/dance.zvd").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Documents, DocumentReopensEqualRecordForRecord) {
    int32_t id = -1;
    saved("palette.zvd", &id, 4);
    commands(id, 2);
    ASSERT_FALSE(dc_document_save_e(id));
    // Taken while the document is still open, since disposing it also lets go of the tree.
    const Bytes image = image_of(dc_document_data_hndl_get_f(id));
    dc_document_dispose(id);
    ASSERT_EQ(dc_document_hndl_get_f(id), nullptr);

    const FM_FILE_IDENTIFIER_TYPE target = file("palette.zvd");
    const int32_t again = dc_document_open(&target, FM_READ_WRITE);
    // The lowest free slot is taken, so the reopened document gets the id it had before, and the
    // tree's stored id still fits.
    ASSERT_EQ(again, id);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dc_document_kind_get_f(again), DC_KIND_JOB);
    // Stamp 1 from creation plus two commands makes 3; reading the file must restore it instead of
    // starting again at 1.
    EXPECT_EQ(dc_document_command_stamp_last_get_f(again), 3) << "stamps keep growing across save and reopen";
    EXPECT_EQ(image_of(dc_document_data_hndl_get_f(again)), image);
    EXPECT_EQ(world.header_kind_during_save, DC_KIND_NONE) << "an interrupted save is recognisable";
    // Asked once with the document open and once after it is closed, when nothing but the bytes on
    // the disk can answer.
    EXPECT_EQ(dc_file_document_kind_get_f(&target), DC_KIND_JOB);
    dc_document_dispose(again);
    EXPECT_EQ(dc_file_document_kind_get_f(&target), DC_KIND_JOB) << "sniffed from the file itself";
    // Opening offers the document once; the earlier save through dc_document_save_as_file_e made
    // no offer.
    EXPECT_EQ(world.offered, std::vector<int32_t>{again});
}

TEST_F(Documents, DamagedAndForeignFilesAreRefused) {
    int32_t id = -1;
    const Bytes good = saved("good.zvd", &id);
    dc_document_dispose(id);
    // The case below takes the first 93 bytes, so the file must be longer than that for the cut to
    // be a real one.
    ASSERT_GT(good.size(), 93u);
    // Data that needs a newer program than this one.
    const VR_VERSION_TYPE_STRUCT future = {9, 0, 0, 0};
    const int32_t newer_id = document_with(sample_tree(1), DC_KIND_JOB);
    // Marks the tree as needing version 9 before it is saved, so that the file is well formed and
    // refused for its version alone.
    ASSERT_TRUE(dtvr_data_version_add_f(dc_document_data_hndl_get_f(newer_id), 2, &future, "future data"));
    const FM_FILE_IDENTIFIER_TYPE newer_file = file("newer.zvd");
    ASSERT_FALSE(dc_document_save_as_file_e(newer_id, &newer_file));
    dc_document_dispose(newer_id);
    const Bytes newer = bytes_of("newer.zvd");
    // Copies the good file and overwrites two bytes, high byte first. At offset 2 that replaces
    // the kind, at offset 16 a field of the root, 6 bytes into the tree, because the header takes
    // 10.
    auto with16 = [&](size_t at, int16_t v) {
        Bytes b = good;
        b[at] = uint8_t(uint16_t(v) >> 8);
        b[at + 1] = uint8_t(v);
        return b;
    };
    Bytes longer_size = good;
    // Byte 13 is the fourth byte of the tree, the low end of the root's size. One more than the
    // true size disagrees with what the root's parts add up to.
    ++longer_size[13];
    constexpr int16_t kNotSniffed = 99; // the sniffed kind is not checked
    // Each case damages one thing. Opening and sniffing are judged apart: a known kind without
    // installed operations cannot be opened, yet its header still names the kind, and so does data
    // of a newer program.
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t error; // of manager 9
        int16_t sniffed;
    } cases[] = {
        {"unfinished save", with16(2, -2), DC_ERROR_UNFINISHED_SAVE, DC_KIND_NONE},
        {"kind 9", with16(2, 9), DC_ERROR_NOT_A_DOCUMENT, DC_KIND_NONE},
        {"kind -1", with16(2, -1), DC_ERROR_NOT_A_DOCUMENT, kNotSniffed},
        {"93 bytes", Bytes(good.begin(), good.begin() + 93), DC_ERROR_MAKE_OR_READ, DC_KIND_NONE},
        {"root header size 40", with16(16, 40), DC_ERROR_MAKE_OR_READ, DC_KIND_NONE},
        {"root size not fixed + elements", longer_size, DC_ERROR_MAKE_OR_READ, DC_KIND_NONE},
        {"a kind whose operations are not installed", with16(2, DC_KIND_DANCE), DC_ERROR_MAKE_OR_READ, DC_KIND_DANCE},
        {"shorter than a header", Bytes{0, 0, 0}, DC_ERROR_NOT_A_DOCUMENT, DC_KIND_NONE},
        {"data of a newer program", newer, DC_ERROR_MAKE_OR_READ, DC_KIND_JOB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("bad.zvd", c.bytes);
        const FM_FILE_IDENTIFIER_TYPE bad = file("bad.zvd");
        // Each case starts with no pending error, so an error left by the one before cannot pass
        // for this one's.
        em_error_reset();
        EXPECT_EQ(dc_document_open(&bad, FM_READ_WRITE), -1);
        EXPECT_TRUE(last_error_is(c.error, EM_MANAGER_DOCUMENT));
        // A refusal late in reading has already taken a slot, so it has to be given back, or
        // repeated failures would use up the table.
        EXPECT_EQ(open_documents(), 0) << "no slot stays taken";
        em_error_reset();
        if (c.sniffed != kNotSniffed) {
            EXPECT_EQ(dc_file_document_kind_get_f(&bad), c.sniffed);
        }
        EXPECT_EQ(bytes_of("bad.zvd"), c.bytes) << "a refused file is not touched";
    }
}

TEST_F(Documents, RefusedFilesAreNamedWithTheRealReasonAndTheMessageFits) {
    int32_t id = -1;
    const Bytes good = saved("good.zvd", &id);
    dc_document_dispose(id);
    // Half the file keeps a good header but breaks off inside the tree, so the reader meets the
    // end of the file.
    write("Cut Short.zvd", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
    // Two links that point at each other can never be resolved, which gives a platform error other
    // than a missing file.
    fs::create_symlink(folder_ + "/loop b.zvd", folder_ + "/loop a.zvd");
    fs::create_symlink(folder_ + "/loop a.zvd", folder_ + "/loop b.zvd");
    // 200 letters plus the 8 of " end.zvd" make 208 bytes, far more than the 110 allowed for the
    // whole message. The name has to be shortened in the middle, so the case looks for a piece of
    // its beginning and its end.
    const std::string long_name = std::string(200, 'x') + " end.zvd";
    write(long_name.c_str(), Bytes(good.begin(), good.begin() + 50));
    struct Case {
        std::string name;
        int32_t code; // the first error, of the platform
        std::vector<std::string> said;
    };
    // The opening quote 0xD2 stands in a literal of its own before "Cut", because C is a
    // hexadecimal digit and would be taken into the escape. In front of "loop" no split is needed.
    const Case cases[] = {
        {"Cut Short.zvd",
         HF_EOF_ERR,
         {"\xD2"
          "Cut Short.zvd\xD3",
          "damaged or incomplete"}},
        {"loop a.zvd", HF_LINK_LOOP_ERR, {"\xD2loop a.zvd\xD3", "loop of links"}},
        {long_name, HF_EOF_ERR, {"xxxxx", "x end.zvd", "damaged or incomplete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FM_FILE_IDENTIFIER_TYPE target = file(c.name.c_str());
        EXPECT_EQ(dc_document_read_f(&target, FM_READ_ONLY), -1);
        int32_t code = 0;
        int16_t manager = -1, level = 0;
        // The first error is the platform's cause; the document layer reports its own failure
        // after it, so the most recent error would not show why the file could not be read.
        ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(manager, EM_MANAGER_PLATFORM);
        char message[EM_MESSAGE_LENGTH];
        em_error_message_get(message, sizeof message);
        for (const std::string& part : c.said) EXPECT_NE(std::string(message).find(part), std::string::npos) << message;
        EXPECT_LE(std::strlen(message), 110u) << message;
        // The shortened name is also kept within its own limit, apart from the length of the full
        // message.
        EXPECT_LE(std::strlen(em_error_action_object_str), static_cast<size_t>(FM_MESSAGE_NAME_LENGTH));
        em_error_reset();
    }
}

TEST_F(Documents, OnlyTheDocumentIsReadAndExtraDataAfterItIsTold) {
    int32_t id = -1;
    const Bytes good = saved("tail.zvd", &id, 5);
    const Bytes image = image_of(dc_document_data_hndl_get_f(id));
    dc_document_dispose(id);
    // A gigabyte after the document, sparse on disk: it must never come into memory.
    constexpr uintmax_t kTail = uintmax_t{1} << 30;
    // Lengthens the file without writing data, so the test stays quick and takes little room.
    fs::resize_file(folder_ + "/tail.zvd", good.size() + kTail);
    // Linux gives ru_maxrss as the peak in kilobytes. Reading the whole file would raise it by
    // about 1048576, while the check further down allows 256 * 1024 = 262144, a quarter of that.
    struct rusage before {
    }, after{};
    getrusage(RUSAGE_SELF, &before);
    const FM_FILE_IDENTIFIER_TYPE target = file("tail.zvd");
    const int32_t again = dc_document_open(&target, FM_READ_ONLY);
    getrusage(RUSAGE_SELF, &after);
    ASSERT_NE(again, -1);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(image_of(dc_document_data_hndl_get_f(again)), image);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes taken";
    EXPECT_NE(world.alert_text.find("\xD2tail.zvd\xD3"), std::string::npos) << world.alert_text;
    // The alert must give the exact number of extra bytes, 1073741824, along with the file's name.
    EXPECT_NE(world.alert_text.find(std::to_string(kTail)), std::string::npos) << world.alert_text;
    dc_document_dispose(again);
    // A file that ends with its document says nothing.
    world.alert_text.clear();
    // Cut back to the size of the document, the same file must now open in silence.
    fs::resize_file(folder_ + "/tail.zvd", good.size());
    const int32_t plain = dc_document_open(&target, FM_READ_ONLY);
    EXPECT_NE(plain, -1);
    EXPECT_TRUE(world.alert_text.empty()) << world.alert_text;
    dc_document_dispose(plain);
}

// ---- Failed saves ----

TEST_F(Documents, FailedSaveLeavesThePreviousFileAndIsReported) {
    int32_t id = -1;
    const Bytes before = saved("keep.zvd", &id);
    // The tree grows, then the save fails after writing part of it.
    dt_data_element_add_without_template_f(dc_document_data_hndl_get_f(id), -1, kLeafKind, 84, 0, DT_ELEMENT_KIND_NULL);
    commands(id, 1);
    // From here test_save writes five bytes and then reports a full disk, so the failure comes
    // after output has begun.
    world.fail_save = true;
    EXPECT_TRUE(dc_document_save_e(id));
    EXPECT_TRUE(last_error_is(HF_DISK_FULL_ERR, EM_MANAGER_PLATFORM));
    EXPECT_EQ(bytes_of("keep.zvd"), before);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"keep.zvd"}) << "the temporary file is removed";
    EXPECT_TRUE(dc_document_changed_get_f(id));

    // Allocation failures at every point of the save: reported, and the file stays as it was.
    world.fail_save = false;
    int failures = 0;
    // Lets the n-th allocation fail, for n = 1, 2, 3 and so on, until a save makes fewer than n
    // allocations and succeeds. That success ends the loop. Should the limit of 50 be too small,
    // the check of the changed flag after the loop fails.
    for (int32_t n = 1; n < 50; ++n) {
        em_error_reset();
        hm_allocation_fail_after(n);
        const bool failed = dc_document_save_e(id);
        // Switched off before the checks, which allocate memory themselves.
        hm_allocation_fail_after(0);
        if (!failed) break;
        ++failures;
        EXPECT_TRUE(em_error_occurred_f());
        EXPECT_EQ(bytes_of("keep.zvd"), before) << "allocation " << n;
        EXPECT_TRUE(dc_document_changed_get_f(id));
    }
    // Guards against a loop whose first save succeeds, which would have tested no failure at all.
    EXPECT_GT(failures, 0);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_FALSE(dc_document_changed_get_f(id)) << "a save without injected failures succeeds";
    EXPECT_NE(bytes_of("keep.zvd"), before);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"keep.zvd"});
}

TEST_F(Documents, AFullDiskAtTheWriteLeavesThePreviousFile) {
    int32_t id = -1;
    const Bytes before = saved("full.zvd", &id);
    grow(id);
    hf_fault_inject(HF_FAULT_WRITE, 2, ENOSPC); // the header goes, the tree meets a full disk
    EXPECT_TRUE(dc_document_save_e(id));
    // Cleared at once, so that no later write in this test can meet the fault.
    hf_fault_inject(HF_FAULT_WRITE, 0, 0);
    EXPECT_TRUE(last_error_is(HF_DISK_FULL_ERR, EM_MANAGER_PLATFORM));
    EXPECT_EQ(bytes_of("full.zvd"), before);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"full.zvd"}) << "the temporary file is removed";
    EXPECT_TRUE(dc_document_changed_get_f(id));
}

// The same on a real small disk, in a process of its own that mounts one where it may.
TEST_F(Documents, AFullRealDiskAtTheWriteLeavesThePreviousFile) {
    const std::string disk = folder_ + "/disk";
    fs::create_directories(disk);
    // The mount must not be seen by the test program, so it is made in a child with its own view
    // of the file systems. The child reports through its exit status, as its memory is a copy that
    // the parent cannot read.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The first attempt needs privileges; the second gains them inside a new user namespace.
        // Status 77 tells the parent to skip the test, and it cannot be mistaken for failed
        // checks, whose bits add up to at most 63.
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
        // Makes the mounts private first, since a shared root would pass the new one on to the
        // system outside.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=192k") != 0)
            _exit(77);
        // The path "disk" now leads to another file system than before the mount, so whatever was
        // remembered about it must be dropped.
        hf_caches_clear();
        em_error_reset();
        const FM_FILE_IDENTIFIER_TYPE target = file("full.zvd", "disk");
        // 30 leaves with 30 four-byte values are 3600 bytes of values alone, and the leaves' own
        // headers take the tree past 4096 bytes. A smaller tree could still fit into a partly used
        // page after the filler has stopped.
        const int32_t id = document_with(sample_tree(30), DC_KIND_JOB); // more than a page of the disk
        int failed = dc_document_save_as_file_e(id, &target) ? 1 : 0;
        const Bytes before = bytes_of("disk/full.zvd");
        grow(id);
        // Set after the first save, which has to succeed; the next save's broadcast then fills the
        // disk.
        world.fill_disk = disk + "/filler";
        // Each failed check sets its own bit: 2 the save went through, 4 another error, 8 the old
        // file altered, 16 other names in the folder, 32 the changed mark lost. A status of 12
        // means the error and the file's contents were both wrong.
        failed |= dc_document_save_e(id) ? 0 : 2;
        failed |= last_error_is(HF_DISK_FULL_ERR, EM_MANAGER_PLATFORM) ? 0 : 4;
        failed |= bytes_of("disk/full.zvd") == before ? 0 : 8;
        failed |= folder_names("disk") == std::vector<std::string>{"filler", "full.zvd"} ? 0 : 16;
        failed |= dc_document_changed_get_f(id) ? 0 : 32;
        // Leaves at once, without going back into the test framework, whose teardown in the child
        // would remove the folder the parent still uses.
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small disk can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
}

TEST_F(Documents, TheFileIsSyncedBeforeItReplacesTheOldAndItsFolderAfter) {
    int32_t id = -1;
    const Bytes before = saved("synced.zvd", &id);
    grow(id);
    // The first sync of the file's data fails. Were the new file moved into place before that
    // sync, the comparison with the old bytes would show it.
    hf_fault_inject(HF_FAULT_FILE_SYNC, 1, EIO);
    EXPECT_TRUE(dc_document_save_e(id));
    EXPECT_TRUE(last_error_is(HF_IO_ERR, EM_MANAGER_PLATFORM));
    EXPECT_EQ(bytes_of("synced.zvd"), before) << "data that may not be on the disk replace nothing";
    EXPECT_EQ(folder_names(), std::vector<std::string>{"synced.zvd"});
    EXPECT_TRUE(dc_document_changed_get_f(id));

    // The new file is in place but its folder may not be on the disk yet: reported, and the
    // document stays changed until a save goes through whole.
    em_error_reset();
    // This fault strikes after the replacement, so the checks turn round: the contents are new,
    // but the save still counts as failed.
    hf_fault_inject(HF_FAULT_FOLDER_SYNC, 1, EIO);
    EXPECT_TRUE(dc_document_save_e(id));
    EXPECT_TRUE(last_error_is(HF_IO_ERR, EM_MANAGER_PLATFORM));
    const Bytes after = bytes_of("synced.zvd");
    EXPECT_NE(after, before);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"synced.zvd"});
    EXPECT_TRUE(dc_document_changed_get_f(id));
    em_error_reset();
    // Succeeds without the fault being cleared, so an injected fault strikes once.
    EXPECT_FALSE(dc_document_save_e(id));
    EXPECT_FALSE(dc_document_changed_get_f(id));
    // Three leaves from the first save and one from grow make four. The save that was repeated did
    // not add anything twice.
    EXPECT_EQ(leaves_in(file("synced.zvd")), 4);
}

TEST_F(Documents, FailedSaveWhileClosingIsShownAndTheUserAskedAgain) {
    int32_t id = -1;
    const Bytes before = saved("close.zvd", &id);
    commands(id, 1);
    world.fail_save = true;
    // The failure must be shown and the question put again. Without the second question the
    // document would either be lost or stay open, and the counts below tell these apart.
    world.alert_answers = {1, 3}; // save (fails), then don't save
    EXPECT_TRUE(dc_document_close_f(id, true));
    EXPECT_EQ(world.alerts, 2);
    EXPECT_EQ(world.error_displays, 1);
    EXPECT_EQ(dc_document_hndl_get_f(id), nullptr);
    EXPECT_EQ(bytes_of("close.zvd"), before);

    // A view-only change is saved quietly when the document is disposed; its failure stays reported.
    world.fail_save = false;
    // Saved while saving still works; the failure is switched on afterwards so that it meets the
    // save made by the dispose.
    const Bytes view_before = saved("view.zvd", &id);
    world.fail_save = true;
    dc_document_changed_view_set(id);
    // Leaves a clean slate, so the error found after the dispose can come from nowhere else.
    em_error_reset();
    dc_document_dispose(id);
    EXPECT_TRUE(last_error_is(HF_DISK_FULL_ERR, EM_MANAGER_PLATFORM));
    EXPECT_EQ(bytes_of("view.zvd"), view_before);
}

TEST_F(Documents, ViewOnlyChangeIsSavedWhenTheDocumentIsDisposed) {
    int32_t id = -1;
    saved("view.zvd", &id);
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(id);
    dt_data_element_add_without_template_f(root, -1, kLeafKind, 84, 0, DT_ELEMENT_KIND_NULL);
    // Worked out before the dispose, which lets go of the tree. The stamp stays 1, because a
    // view-only change is not a command.
    const Bytes expected = concat(header_bytes(DC_KIND_JOB, 1), file_image_of(root));
    world.windows = {{id, 2, ""}};
    dc_document_changed_view_set(id);
    dc_document_dispose(id);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(bytes_of("view.zvd"), expected);
    // One broadcast belongs to the save inside saved(), the other to the save made by the dispose.
    EXPECT_EQ(world.broadcasts, 2) << "windows store their data before each save";
    EXPECT_FALSE(world.windows[0].open);
}

// ---- Slots and references ----

TEST_F(Documents, EightyFirstDocumentIsRefused) {
    // Made while slots are free, as the table is full later when this file is to be read.
    int32_t id = -1;
    saved("one.zvd", &id);
    dc_document_dispose(id);
    std::vector<int32_t> ids;
    for (int i = 0; i < DC_DOCUMENT_COUNT; ++i) {
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &id));
        ids.push_back(id);
    }
    EXPECT_EQ(ids.front(), 0);
    // Slots are handed out from 0 upwards, so the eightieth document has id 79.
    EXPECT_EQ(ids.back(), 79);
    EXPECT_TRUE(dc_document_create_e(DC_KIND_GENERIC, &id));
    // The id still held 79 from the last success, so -1 shows that a refusal overwrites it and a
    // caller cannot go on with an old document.
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(last_error_is(DC_ERROR_TOO_MANY_DOCUMENTS, EM_MANAGER_DOCUMENT));
    em_error_reset();
    const FM_FILE_IDENTIFIER_TYPE one = file("one.zvd");
    EXPECT_EQ(dc_document_read_f(&one, FM_READ_WRITE), -1);
    int32_t first = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&first, &manager, &level));
    // The full table is the cause and comes first; the reader then adds that the document could
    // not be read.
    EXPECT_EQ(first, DC_ERROR_TOO_MANY_DOCUMENTS);
    EXPECT_TRUE(last_error_is(DC_ERROR_MAKE_OR_READ, EM_MANAGER_DOCUMENT));

    em_error_reset();
    // Frees a slot in the middle, which shows that the search for a free one covers the whole
    // table and does not just look past the last document.
    dc_document_dispose(37);
    EXPECT_EQ(dc_document_read_f(&one, FM_READ_WRITE), 37) << "a closed slot is taken again";
}

TEST_F(Documents, LastReferenceDisposesTheDocument) {
    int32_t id = -1;
    saved("shared.zvd", &id);
    dc_document_dispose(id);
    const FM_FILE_IDENTIFIER_TYPE shared = file("shared.zvd");
    // The dispose above was counted too, so the count starts afresh for the document that is
    // opened next.
    world.disposals = 0;
    id = dc_document_open(&shared, FM_READ_WRITE);
    ASSERT_NE(id, -1);
    // The document needs a window here for the second open to bring it to the front.
    world.windows = {{id, 2, ""}};
    EXPECT_EQ(dc_document_open(&shared, FM_READ_WRITE), id) << "an open file is not read again";
    EXPECT_EQ(world.selected, std::vector<int32_t>{id});
    // Selecting an open document adds no reference, whereas opening it without windows adds one,
    // since that caller holds the document for itself.
    EXPECT_EQ(dc_document_reference_count_get_f(id), 1);
    EXPECT_EQ(dc_document_open_without_windows_f(&shared, FM_READ_WRITE), id);
    EXPECT_EQ(dc_document_reference_count_get_f(id), 2);

    // Returns the references that remain: 1 here, then 0 once the last one goes. The kind's
    // dispose operation and the closing of windows wait for that last one.
    EXPECT_EQ(dc_document_dispose_f(id, false), 1);
    EXPECT_NE(dc_document_hndl_get_f(id), nullptr);
    EXPECT_EQ(world.disposals, 0);
    EXPECT_EQ(dc_document_dispose_f(id, true), 0);
    EXPECT_EQ(dc_document_hndl_get_f(id), nullptr);
    EXPECT_EQ(world.disposals, 1);
    EXPECT_FALSE(world.windows[0].open);
    EXPECT_EQ(dc_document_kind_get_f(id), DC_KIND_NONE);
    EXPECT_EQ(dc_document_dispose_f(id, true), 0) << "nothing left to dispose";
}

TEST_F(Documents, FindVisitsEveryOpenDocumentOnceInSlotOrder) {
    int32_t id = -1;
    // Fills slots 0 to 4 with alternating kinds. Disposing 1 then leaves 0, 2 and 4 generic and 3
    // of the test kind.
    for (int16_t kind : {DC_KIND_GENERIC, DC_KIND_JOB, DC_KIND_GENERIC, DC_KIND_JOB, DC_KIND_GENERIC})
        ASSERT_FALSE(dc_document_create_e(kind, &id));
    dc_document_dispose(1);
    auto visit = [](int16_t kind) {
        std::vector<int32_t> seen;
        for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, kind); d != -1; d = dc_document_find_f(d, kind))
            seen.push_back(d);
        return seen;
    };
    EXPECT_EQ(visit(DC_KIND_ANY), (std::vector<int32_t>{0, 2, 3, 4}));
    EXPECT_EQ(visit(DC_KIND_GENERIC), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(visit(DC_KIND_JOB), (std::vector<int32_t>{3}));
    // This lets a caller dispose documents while walking over them.
    EXPECT_EQ(dc_document_find_f(1, DC_KIND_ANY), 2) << "a freed slot keeps its id for the walk";
    EXPECT_EQ(dc_document_find_f(60, DC_KIND_ANY), -1) << "no slot ever had that id";
}

// ---- Opening ----

TEST_F(Documents, StationeryAndTemplatesOpenAsUntitledCopies) {
    int32_t id = -1;
    const Bytes pad = saved("pad.zvd", &id);
    dc_document_dispose(id);
    const FM_FILE_IDENTIFIER_TYPE target = file("pad.zvd");
    ASSERT_EQ(hf_finder_info_set(volume_, directory_, "pad.zvd", 0, 0, HF_FLAG_STATIONERY), 0);
    // Reads the flag back, because the call that sets it can succeed on a file system that does
    // not keep it.
    if (!fm_file_stationery_get_f(&target)) GTEST_SKIP() << "the file system keeps no Finder flags";

    id = dc_document_open(&target, FM_READ_WRITE);
    ASSERT_NE(id, -1);
    FM_FILE_IDENTIFIER_TYPE identifier;
    EXPECT_FALSE(dc_document_file_identifier_get_f(id, &identifier));
    EXPECT_EQ(std::string(identifier.name), untitled(1));
    // The wider search finds a document without a file by its untitled identifier, while the
    // search by file must not take the copy for the pad it came from.
    EXPECT_EQ(dc_document_find_any_by_file_identifier_f(&identifier), id);
    EXPECT_EQ(dc_document_find_by_file_idenitier_f(&target), -1);
    EXPECT_TRUE(world.offered.empty());

    // Saving it asks for a new file; the pad stays as it was.
    world.dialog_answers = true;
    world.dialog_choice = file("from pad.zvd");
    ASSERT_FALSE(dc_document_save_e(id));
    EXPECT_EQ(world.dialog_prompt, formatted(st_indexed_str_get_f(DC_STRING_LIST, 1, text_), untitled(1).c_str()));
    EXPECT_EQ(bytes_of("pad.zvd"), pad);
    // No command was run, so the stamp is unchanged and the new file equals the pad down to its
    // header.
    EXPECT_EQ(bytes_of("from pad.zvd"), pad);
    EXPECT_EQ(dc_document_find_by_file_idenitier_f(&world.dialog_choice), id);

    // Without windows: a second, independent untitled copy.
    const int32_t copy = dc_document_open_without_windows_f(&target, FM_READ_WRITE);
    EXPECT_NE(copy, id);
    EXPECT_FALSE(dc_document_file_identifier_get_f(copy, &identifier));
}

TEST_F(Documents, ReadOnlyDocumentIsTitledSoAndSavedElsewhere) {
    int32_t id = -1;
    const Bytes original = saved("locked.zvd", &id);
    dc_document_dispose(id);
    const FM_FILE_IDENTIFIER_TYPE locked = file("locked.zvd");
    id = dc_document_open(&locked, FM_READ_ONLY);
    ASSERT_NE(id, -1);
    // Two windows show this document and one belongs to another id, so the update has to reach
    // beyond the first match and still pass over the stranger.
    world.windows = {{id, 2, ""}, {id + 1, 2, ""}, {id, 4, ""}};
    dc_document_window_titles_update_f(id);
    const std::string read_only_title = formatted(st_string_get_f(text_, DC_STRING_READ_ONLY_TITLE), "locked.zvd");
    EXPECT_NE(read_only_title, "locked.zvd");
    EXPECT_EQ(world.windows[0].title, read_only_title);
    EXPECT_EQ(world.windows[1].title, "") << "another document's window";
    EXPECT_EQ(world.windows[2].title, read_only_title);

    // The change takes the stamp to 2, which is why the new file is compared with the original
    // from byte 10 on, past the header.
    commands(id, 1);
    EXPECT_TRUE(dc_document_save_existing_e(id)) << "a read-only file is never written";
    EXPECT_TRUE(last_error_is(HF_WRITE_PERMISSION_ERR, EM_MANAGER_PLATFORM));
    em_error_reset();

    world.dialog_answers = true;
    world.dialog_choice = file("unlocked.zvd");
    // The same save that the direct call refused now shows the read-only alert, asks for a new
    // file and moves the document there.
    ASSERT_FALSE(dc_document_save_e(id));
    EXPECT_EQ(world.alert_text, formatted(st_string_get_f(text_, DC_STRING_READ_ONLY_ALERT), "locked.zvd"));
    EXPECT_EQ(bytes_of("locked.zvd"), original);
    const Bytes unlocked = bytes_of("unlocked.zvd");
    EXPECT_EQ(Bytes(unlocked.begin() + 10, unlocked.end()), Bytes(original.begin() + 10, original.end()));
    EXPECT_EQ(world.windows[0].title, "unlocked.zvd");
    EXPECT_FALSE(dc_document_changed_get_f(id));
    // Saving under a new name offers the document again, as it now belongs to another file.
    EXPECT_EQ(world.offered.back(), id);
}

TEST_F(Documents, StoredPathsNameAndReopenTheFile) {
    int32_t id = document_with(sample_tree(1));
    DT_DATA_HNDL path = fp_file_path_create_f();
    ASSERT_TRUE(path);
    // The path is filled from the document's file, so the call fails before the first save and
    // works right after it.
    EXPECT_FALSE(dc_document_file_path_set_f(id, path)) << "an untitled document has no file";
    const FM_FILE_IDENTIFIER_TYPE target = file("path.zvd");
    ASSERT_FALSE(dc_document_save_as_file_e(id, &target));
    ASSERT_TRUE(dc_document_file_path_set_f(id, path));
    const Bytes image = image_of(dc_document_data_hndl_get_f(id));
    dc_document_dispose(id);

    int32_t opened = -1;
    // Returns 1 when the file was found and opened. The third argument decides between an untitled
    // copy here and the file itself in the next call.
    EXPECT_EQ(dc_document_file_path_open_f(path, 0, false, false, false, &opened, nullptr), 1);
    ASSERT_NE(opened, -1);
    EXPECT_EQ(image_of(dc_document_data_hndl_get_f(opened)), image);
    FM_FILE_IDENTIFIER_TYPE identifier;
    EXPECT_FALSE(dc_document_file_identifier_get_f(opened, &identifier)) << "opened without windows: untitled";
    dc_document_dispose(opened);

    EXPECT_EQ(dc_document_file_path_open_f(path, 0, true, false, false, &opened, nullptr), 1);
    EXPECT_EQ(dc_document_find_by_file_idenitier_f(&target), opened);
    dc_document_dispose(opened);

    fs::remove(folder_ + "/path.zvd");
    EXPECT_NE(dc_document_file_path_open_f(path, 0, true, false, false, &opened, nullptr), 1);
    // `opened` still held an id from the call before, so the -1 shows that it is reset on failure.
    EXPECT_EQ(opened, -1);
    EXPECT_EQ(open_documents(), 0);
    // The path was made by the test and stays its own; documents opened through it do not take it
    // over.
    dt_data_dispose(path);
}

// ---- Names and places on disk ----

TEST_F(Documents, FilesNamedInAnyBytesAreOpenedSavedAndFoundAgainAsThemselves) {
    // Cyrillic, Chinese and an emoji in UTF-8, and last a name whose single 0xE9 bytes are not
    // valid UTF-8. File names have to be carried as bytes for the last one to survive.
    const char* const names[] = {"Танец.zvd", "舞.zvd", "😀 dance.zvd", "\xE9t\xE9.zvd"};
    const uint32_t run = fp_time_stamp;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Beside it a decoy named as the name reads in the program's texts.
        char shown[256];
        // The readable form differs from the real name. A layer that opened files by the readable
        // form would land on the decoy, which has 1 leaf against the real file's 2.
        fm_file_name_text_get_f(name, shown, sizeof shown);
        ASSERT_STRNE(shown, name);
        int32_t id = -1;
        const Bytes decoy = saved(shown, &id, 1);
        dc_document_dispose(id);
        saved(name, &id, 2);
        dc_document_dispose(id);

        // Opened by its path, as the command line opens files; shown by its readable name.
        FM_FILE_IDENTIFIER_TYPE by_path;
        ASSERT_TRUE(fm_file_identifier_path_set_f(&by_path, (folder_ + "/" + name).c_str()));
        EXPECT_STREQ(by_path.name, name);
        id = dc_document_open(&by_path, FM_READ_WRITE);
        ASSERT_NE(id, -1);
        EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(id)), 2) << "the file, not the decoy";
        char title[256];
        dc_document_name_get(id, title);
        EXPECT_STREQ(title, shown);
        grow(id);
        ASSERT_FALSE(dc_document_save_e(id));
        dc_document_dispose(id);
        // The edit must not have reached the decoy either, which a save by the readable name would
        // have done.
        EXPECT_EQ(bytes_of(shown), decoy);

        // Found again in its folder's listing and through a stored path of a later run.
        const DIR_DIRECTORY_IDENTIFIER_TYPE folder{volume_, directory_};
        FM_FILE_IDENTIFIER_TYPE listed;
        int32_t index = 0;
        // Stops at the wanted name or at the end of the listing; the assertion below tells the two
        // apart.
        while (dir_file_next_get_f(&folder, &index, nullptr, &listed) && std::strcmp(listed.name, name) != 0) {}
        ASSERT_STREQ(listed.name, name);
        EXPECT_EQ(leaves_in(listed), 3);
        FP_FILE_PATH_TYPE stored = fp_file_path_create_f();
        ASSERT_FALSE(fp_file_path_set_e(stored, &listed));
        // Another time stamp together with empty caches makes the stored path look as if it came
        // from an earlier run, so it has to be resolved from what it holds. The stamp is put back
        // at the end of the round for the next name.
        fp_time_stamp = run + 1;
        hf_caches_clear();
        FM_FILE_IDENTIFIER_TYPE found;
        EXPECT_EQ(fp_file_path_indentifier_get_f(stored, &found), 1);
        EXPECT_STREQ(found.name, name);
        EXPECT_EQ(leaves_in(found), 3);
        fp_time_stamp = run;
        dt_data_dispose(stored);
        EXPECT_EQ(bytes_of(shown), decoy);
    }
}

TEST_F(Documents, SavingThroughALinkChangesTheFileItPointsAt) {
    fs::create_directories(folder_ + "/elsewhere");
    int32_t id = document_with(sample_tree(2), DC_KIND_JOB);
    // The folder has to be there already, as file() looks up the subfolder's numbers.
    const FM_FILE_IDENTIFIER_TYPE real = file("Real.zvd", "elsewhere");
    ASSERT_FALSE(dc_document_save_as_file_e(id, &real));
    dc_document_dispose(id);
    // The target is relative and so is read from the folder that holds the link.
    fs::create_symlink("elsewhere/Real.zvd", folder_ + "/Link.zvd");

    const FM_FILE_IDENTIFIER_TYPE link = file("Link.zvd");
    id = dc_document_open(&link, FM_READ_WRITE);
    ASSERT_NE(id, -1);
    grow(id);
    ASSERT_FALSE(dc_document_save_e(id));
    dc_document_dispose(id);
    EXPECT_TRUE(fs::is_symlink(folder_ + "/Link.zvd")) << "the link stays a link";
    EXPECT_EQ(leaves_in(real), 3) << "the edit reached the file it points at";
    // 2 leaves and 1 from grow make 3 by either way in. A save that replaced the link with a plain
    // file would leave 2 in the real one.
    EXPECT_EQ(leaves_in(link), 3);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"Link.zvd", "elsewhere"}));
    EXPECT_EQ(folder_names("elsewhere"), std::vector<std::string>{"Real.zvd"});
}

// Two programs save one file over and over at the same time: each save succeeds, and the
// file always holds one whole document.
TEST_F(Documents, TwoProgramsSavingOneFileAtOnceNeverMixTheirData) {
    int32_t id = -1;
    saved("shared.zvd", &id, 2);
    // Each child gets a copy of the open document by fork, so both hold the same file while their
    // trees go separate ways.
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_NE(children[c], -1);
        if (children[c] == 0) {
            // The first child adds nothing and keeps 2 leaves, the second adds 3 and has 5. Any
            // other number at the end means that their data were mixed.
            for (int leaf = 0; leaf < 3 * c; ++leaf) grow(id); // this program's dance: 2 or 5 leaves
            int failures = 0;
            for (int round = 0; round < 60; ++round) {
                // A successful save clears the mark, so it is set again to give each round
                // something to save.
                dc_document_changed_set(id);
                if (dc_document_save_e(id)) ++failures;
                em_error_reset();
            }
            // At most 60 rounds can fail, which fits into an exit status.
            _exit(failures);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed";
    }
    // Closed first, so that the count comes from the file and not from this program's open
    // document.
    dc_document_dispose(id);
    const int32_t leaves = leaves_in(file("shared.zvd"));
    EXPECT_TRUE(leaves == 2 || leaves == 5) << leaves;
    EXPECT_EQ(folder_names(), std::vector<std::string>{"shared.zvd"}) << "no temporary file is left";
}

TEST_F(Documents, OneFileHasOneWriterAndASecondProgramGetsItReadOnly) {
    int32_t id = -1;
    saved("shared.zvd", &id);
    dc_document_dispose(id);
    const FM_FILE_IDENTIFIER_TYPE shared = file("shared.zvd");
    id = dc_document_open(&shared, FM_READ_WRITE);
    ASSERT_NE(id, -1);
    // The lock moves with the document to the file each save makes.
    grow(id);
    ASSERT_FALSE(dc_document_save_e(id));
    const pid_t other = fork();
    ASSERT_NE(other, -1);
    if (other == 0) {
        // The second program: writing is refused, reading is not; its copy is read-only.
        em_error_reset();
        // The child inherits the open document. dc_document_open would simply hand that one back,
        // while dc_document_read_f goes to the file again and meets the lock.
        int failures = dc_document_read_f(&shared, FM_READ_WRITE) == -1 ? 0 : 1;
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        failures += em_error_first_get(&code, &manager, &level) && code == HF_OPEN_FOR_WRITING_ERR ? 0 : 2;
        em_error_reset();
        const int32_t copy = dc_document_read_f(&shared, FM_READ_ONLY);
        failures += copy != -1 && (*dc_document_hndl_get_f(copy))->read_only ? 0 : 4;
        _exit(failures);
    }
    int status = 0;
    // Waits before disposing, since the lock has to be held for as long as the second program
    // tries.
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: writing allowed, 2: not said why, 4: no read-only copy";
    dc_document_dispose(id);
    // Closed, the file is free for the next writer.
    id = dc_document_read_f(&shared, FM_READ_WRITE);
    EXPECT_NE(id, -1);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(Documents, AFileRenamedOrMovedWhileOpenIsSavedWhereItIsNow) {
    int32_t id = -1;
    saved("first.zvd", &id, 1);
    world.windows = {{id, 2, ""}};
    fs::create_directories(folder_ + "/moved");
    struct Case {
        std::string from, to, name;
    };
    // The second case starts where the first ended: first a new name in the same folder, then a
    // move to another folder with a new name as well.
    const Case cases[] = {{"first.zvd", "Second Name.zvd", "Second Name.zvd"},
                          {"Second Name.zvd", "moved/third.zvd", "third.zvd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        fs::rename(folder_ + "/" + c.from, folder_ + "/" + c.to);
        // Each round adds a leaf, so the count in the file, 2 and then 3, shows that this round's
        // save arrived there.
        grow(id);
        ASSERT_FALSE(dc_document_save_e(id));
        // Saving under the name it was opened with would bring back a file here and leave the
        // renamed one out of date.
        EXPECT_FALSE(fs::exists(folder_ + "/" + c.from)) << "nothing is made under the old name";
        const FM_FILE_IDENTIFIER_TYPE now =
            c.to.rfind("moved/", 0) == 0 ? file(c.name.c_str(), "moved") : file(c.name.c_str());
        const int32_t copy = dc_document_read_f(&now, FM_READ_ONLY); // a second reading, beside the open one
        ASSERT_NE(copy, -1);
        EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(copy)),
                  dt_data_element_count_get_f(dc_document_data_hndl_get_f(id)));
        dc_document_dispose_f(copy, false);
        char name[256];
        dc_document_name_get(id, name);
        EXPECT_EQ(std::string(name), c.name);
        // The window's title follows the file without a separate call from the test.
        EXPECT_EQ(world.windows[0].title, c.name);
    }
}

TEST_F(Documents, AFileDeletedWhileOpenIsNotMadeAgainAndTheUserIsAskedWhere) {
    int32_t id = -1;
    saved("doomed.zvd", &id, 1);
    fs::remove(folder_ + "/doomed.zvd");
    grow(id);
    // The direct save has no way to ask, so it fails with the cause; dc_document_save_e below
    // turns the same situation into an alert and a file dialog.
    EXPECT_TRUE(dc_document_save_existing_e(id));
    EXPECT_TRUE(last_error_is(HF_FILE_NOT_FOUND_ERR, EM_MANAGER_PLATFORM));
    em_error_reset();
    // A cancel is not an error, so this returns false although nothing was saved; the changed flag
    // is what tells the difference.
    EXPECT_FALSE(dc_document_save_e(id)) << "cancelled in the dialog";
    // The quote is split from the name because the d of "doomed" would otherwise be read as part
    // of the hexadecimal escape.
    EXPECT_NE(world.alert_text.find("\xD2"
                                    "doomed.zvd\xD3"),
              std::string::npos)
        << world.alert_text;
    EXPECT_TRUE(folder_names().empty()) << "the deleted file is not made again";
    EXPECT_TRUE(dc_document_changed_get_f(id));
    // The user may choose the same name: a new file is made there.
    world.dialog_answers = true;
    world.dialog_choice = file("doomed.zvd");
    ASSERT_FALSE(dc_document_save_e(id));
    EXPECT_FALSE(dc_document_changed_get_f(id));
    const FM_FILE_IDENTIFIER_TYPE made = file("doomed.zvd");
    const int32_t copy = dc_document_read_f(&made, FM_READ_ONLY);
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(copy)), 2);
    dc_document_dispose_f(copy, false);
}

TEST_F(Documents, NamesUpToTheLongestTheDiskTakesAreSaved) {
    std::string cjk;
    // The sign takes 3 bytes in UTF-8, so 83 of them are 249 and the name with ".zvd" has 253
    // bytes. One more would make 256, past the 255 that Linux file systems commonly allow.
    for (int i = 0; i < 83; ++i) cjk += "舞";
    std::vector<std::string> names(1, cjk + ".zvd");
    // 251 letters and the extension reach exactly 255 bytes, leaving no room for a temporary name
    // made by lengthening this one.
    names.push_back(std::string(251, 'a') + ".zvd");
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        int32_t id = -1;
        saved(name.c_str(), &id, 2);
        EXPECT_FALSE(em_error_occurred_f());
        dc_document_dispose(id);
        EXPECT_EQ(leaves_in(file(name.c_str())), 2);
        fs::remove(folder_ + "/" + name);
    }
}

TEST_F(Documents, ASlashAndAColonInANameAreTwoFiles) {
    int32_t slash = -1, colon = -1;
    saved("A/B.zvd", &slash, 1);
    saved("A:B.zvd", &colon, 4);
    dc_document_dispose(slash);
    dc_document_dispose(colon);
    // A slash cannot stand in a file name on the disk, so it is written as "%:", while a plain
    // colon stays as it is. The different leaf counts, 1 and 4, show that neither file overwrote
    // the other.
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"A%:B.zvd", "A:B.zvd"}));
    EXPECT_EQ(leaves_in(file("A/B.zvd")), 1);
    EXPECT_EQ(leaves_in(file("A:B.zvd")), 4);
    const DIR_DIRECTORY_IDENTIFIER_TYPE folder{volume_, directory_};
    std::vector<std::string> listed;
    FM_FILE_IDENTIFIER_TYPE item;
    for (int32_t index = 0; dir_file_next_get_f(&folder, &index, nullptr, &item);) listed.push_back(item.name);
    std::sort(listed.begin(), listed.end());
    // The listing turns the stored form back into the slash, so the names read as the user gave
    // them.
    EXPECT_EQ(listed, (std::vector<std::string>{"A/B.zvd", "A:B.zvd"}));
}

// ---- Save as ----

TEST_F(Documents, SaveAsMovesTheDocumentOrSavesInPlace) {
    int32_t id = document_with(sample_tree(2));
    // Nothing chosen: nothing happens and nothing is reported.
    EXPECT_FALSE(dc_document_save_as_e(id));
    EXPECT_EQ(world.dialog_proposed, "");
    EXPECT_TRUE(folder_names().empty());

    world.dialog_answers = true;
    world.dialog_choice = file("first.zvd");
    ASSERT_FALSE(dc_document_save_as_e(id));
    const Bytes first = bytes_of("first.zvd");
    const int32_t first_reference = (*dc_document_hndl_get_f(id))->file_reference;

    // The same file chosen again: saved in place.
    commands(id, 1);
    world.dialog_proposed.clear();
    ASSERT_FALSE(dc_document_save_as_e(id));
    EXPECT_EQ(world.dialog_proposed, "first.zvd");
    // The tree is the same and the command moved the stamp from 1 to 2, so only the header differs
    // from the first image.
    EXPECT_EQ(bytes_of("first.zvd"), concat(header_bytes(DC_KIND_GENERIC, 2), Bytes(first.begin() + 10, first.end())));

    // Another file: the document moves there, the first file stays and is let go.
    world.dialog_choice = file("second.zvd");
    ASSERT_FALSE(dc_document_save_as_e(id));
    EXPECT_EQ(bytes_of("second.zvd"), bytes_of("first.zvd"));
    FM_FILE_IDENTIFIER_TYPE now;
    ASSERT_TRUE(dc_document_file_identifier_get_f(id, &now));
    EXPECT_EQ(std::string(now.name), "second.zvd");
    EXPECT_EQ(now.file_kind, dc_document_kind_file_kind_get_f(DC_KIND_GENERIC));
    // The reference to the first file must be exchanged for one to the second, or later saves
    // would work on the wrong file.
    EXPECT_NE((*dc_document_hndl_get_f(id))->file_reference, first_reference);

    // A failing save to a third file leaves the document in the second.
    const Bytes second = bytes_of("second.zvd");
    // A separate untitled document of the test kind makes this attempt, since its save can be told
    // to fail. It must stay untitled, and the second file, which belongs to the other document,
    // must not change.
    int32_t job = document_with(sample_tree(1), DC_KIND_JOB);
    world.fail_save = true;
    const FM_FILE_IDENTIFIER_TYPE third = file("third.zvd");
    EXPECT_TRUE(dc_document_save_to_file_e(job, &third));
    EXPECT_FALSE(dc_document_file_identifier_get_f(job, &now));
    EXPECT_EQ(std::string(now.name), untitled(1));
    EXPECT_FALSE(fs::exists(folder_ + "/third.zvd"));
    EXPECT_EQ(bytes_of("second.zvd"), second);
}

// ---- Bookkeeping ----

TEST_F(Documents, FlagsAskForEnablingOnlyWhenTheyChange) {
    int32_t id = document_with(sample_tree(0));
    // The cases run in order and each starts from the state the one before left, so they cannot be
    // reordered or dropped singly.
    struct Case {
        const char* what;
        void (*change)(int32_t);
        bool asks;
    } cases[] = {
        {"changed set", dc_document_changed_set, true},
        {"changed set again", dc_document_changed_set, false},
        {"changed clear", dc_document_changed_clear, true},
        {"changed clear again", dc_document_changed_clear, false},
        {"view set", [](int32_t d) { dc_document_changed_view_set(d); }, true},
        {"view set again", [](int32_t d) { dc_document_changed_view_set(d); }, false},
        {"view clear", dc_document_changed_view_clear, true},
        {"view clear again", dc_document_changed_view_clear, false},
    };
    for (const Case& c : cases) {
        // Cleared before each change, so a request seen afterwards comes from that change.
        cm_commands_enable_handle_flag = 0;
        c.change(id);
        EXPECT_EQ(cm_commands_enable_handle_flag != 0, c.asks) << c.what;
    }
    // The result is the state before the call: false the first time, true when the mark was
    // already there.
    EXPECT_FALSE(dc_document_changed_view_set(id));
    EXPECT_TRUE(dc_document_changed_view_set(id));
}

TEST_F(Documents, UndoStateStampsAndTheUndoItem) {
    // Gives the Undo command its place in the menus before any text is set; without the row there
    // is no item to write to. TearDown takes the table away again.
    cm_command_menu_table_set(kUndoItemRow);
    int32_t id = document_with(sample_tree(0));
    EXPECT_EQ(dc_document_command_stamp_last_get_f(id), 1);
    EXPECT_EQ(dc_document_undo_state_get_f(id), DC_UNDO_NOTHING);
    char name[256];
    // The two names go into separate buffers because each call returns the buffer it was given,
    // and both are used in one expression.
    auto undo_item = [&](int16_t verb) {
        char a[256], b[256];
        return std::string(cm_command_name_get_f(verb, a)) + " " + cm_command_name_get_f(14, b);
    };
    commands(id, 1);
    EXPECT_EQ(dc_document_command_stamp_last_get_f(id), 2);
    // Asking for the next stamp gives 3 but leaves the last at 2 until a command takes it, as the
    // check near the end confirms.
    EXPECT_EQ(dc_document_command_stamp_next_get_f(id), 3);
    EXPECT_EQ(dc_document_undo_state_get_f(id), DC_UNDO_CAN_UNDO);
    EXPECT_TRUE(cm_command_enable_get_f(DC_COMMAND_UNDO));
    EXPECT_EQ(world.undo_text, undo_item(DC_COMMAND_UNDO));
    // The state alone does not rewrite the item here; the call that follows brings the text in
    // line with it.
    dc_document_undo_state_set(id, DC_UNDO_CAN_REDO);
    dc_document_undo_command_name_set(id);
    EXPECT_EQ(world.undo_text, undo_item(DC_COMMAND_REDO));
    // A command that asks first ends its name with an ellipsis; Undo and Redo leave it off.
    constexpr int16_t kWalk = 172;
    const std::string walk = cm_command_name_get_f(kWalk, name);
    // Makes sure that the chosen command really ends with the one-byte ellipsis, otherwise the
    // comparison below would prove nothing.
    ASSERT_EQ(uint8_t(walk.back()), 0xC9) << walk;
    // Setting the command refreshes the item by itself, with the Redo verb that is still in force.
    dc_document_command_set(id, kWalk);
    char verb[256];
    EXPECT_EQ(world.undo_text,
              std::string(cm_command_name_get_f(DC_COMMAND_REDO, verb)) + " " + walk.substr(0, walk.size() - 1));
    dc_document_undo_clear(id);
    dc_document_undo_command_name_set(id);
    EXPECT_EQ(world.undo_text, std::string(cm_command_name_get_f(DC_COMMAND_CANT_UNDO, name)));
    EXPECT_FALSE(cm_command_enable_get_f(DC_COMMAND_UNDO));
    EXPECT_EQ(dc_document_command_stamp_last_get_f(id), 2) << "clearing undo keeps the stamp";
}

TEST_F(Documents, UndoAndRedoMarkTheDocumentChangedAgainstItsFile) {
    // One step, then what comes after it: a save, undo and redo in turn, as the user does them.
    auto undo = [](int32_t id) {
        dc_document_undo_state_set(
            id, dc_document_undo_state_get_f(id) == DC_UNDO_CAN_UNDO ? DC_UNDO_CAN_REDO : DC_UNDO_CAN_UNDO);
        return dc_document_changed_get_f(id);
    };
    struct Case {
        const char* what;
        bool save_after_step; // else saved before it
        bool change_beyond_undo;
        std::vector<bool> changed_after_each_undo;
    };
    // In the first case the file holds the step, so undo makes a difference and redo removes it:
    // true, false, true. In the second the file is older than the step, so the answers are
    // reversed. In the third a change outside undo lies in between, and no amount of undoing gets
    // back to the file.
    const Case cases[] = {
        {"saved, then undone: the file holds the step", true, false, {true, false, true}},
        {"a step after the save, undone: the file's state again", false, false, {false, true, false}},
        {"a change no undo reaches, then a step", false, true, {true, true, true}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "undo " + std::to_string(++n) + ".zvd";
        const int32_t id = document_with(sample_tree(1), DC_KIND_JOB);
        const FM_FILE_IDENTIFIER_TYPE target = file(name.c_str());
        if (!c.save_after_step) {
            ASSERT_FALSE(dc_document_save_as_file_e(id, &target));
        }
        // Marks a change without an undo entry, after the save and before the step.
        if (c.change_beyond_undo) dc_document_changed_set(id);
        commands(id, 1);
        if (c.save_after_step) {
            ASSERT_FALSE(dc_document_save_as_file_e(id, &target));
        }
        for (bool expected : c.changed_after_each_undo) EXPECT_EQ(undo(id), expected);
        // Closing asks about the changes exactly when there are some.
        world.alerts = 0;
        const bool changed = dc_document_changed_get_f(id);
        // No answers are set, so the alert says not to save, and the document closes either way.
        EXPECT_TRUE(dc_document_close_f(id, true));
        EXPECT_EQ(world.alerts, changed ? 1 : 0);
    }
}

TEST_F(Documents, DuplicateCopiesTreeAndStamp) {
    int32_t id = document_with(sample_tree(3));
    commands(id, 5);
    const int32_t copy = dc_document_duplicate_f(id);
    ASSERT_NE(copy, -1);
    EXPECT_EQ(dc_document_kind_get_f(copy), DC_KIND_GENERIC);
    // Stamp 1 and five commands make 6, which the copy takes over together with its undo state.
    EXPECT_EQ(dc_document_command_stamp_last_get_f(copy), 6);
    EXPECT_EQ(dc_document_undo_state_get_f(copy), DC_UNDO_CAN_UNDO);
    // Equal images but different handles: the copy has a tree of its own, so editing one document
    // leaves the other alone.
    EXPECT_NE(dc_document_data_hndl_get_f(copy), dc_document_data_hndl_get_f(id));
    EXPECT_EQ(image_of(dc_document_data_hndl_get_f(copy)), image_of(dc_document_data_hndl_get_f(id)));

    // A failing copy leaves no document behind.
    hm_allocation_fail_after(2);
    EXPECT_EQ(dc_document_duplicate_f(id), -1);
    hm_allocation_fail_after(0);
    EXPECT_EQ(open_documents(), 2);
}

TEST_F(Documents, UntitledDocumentsAreNumberedFromOneWhateverSlotsTheyTake) {
    // Documents the user never sees by name (preferences, resume file) take the first slots.
    for (int i = 0; i < 3; ++i) document_with(sample_tree(0));
    const int32_t first = document_with(sample_tree(0));
    const int32_t second = document_with(sample_tree(0));
    ASSERT_EQ(first, 3);
    char name[256];
    // The number is given when the name is first asked for. The three documents in slots 0 to 2
    // were never asked, so the one in slot 3 becomes number 1.
    dc_document_name_get(first, name);
    EXPECT_EQ(std::string(name), untitled(1));
    dc_document_name_get(second, name);
    EXPECT_EQ(std::string(name), untitled(2));
    dc_document_name_get(first, name);
    EXPECT_EQ(std::string(name), untitled(1)) << "a document keeps its number";

    // A closed document's number goes to the next new one; a saved one gives its number up.
    dc_document_dispose(first);
    const int32_t third = document_with(sample_tree(0));
    dc_document_name_get(third, name);
    EXPECT_EQ(std::string(name), untitled(1));
    const FM_FILE_IDENTIFIER_TYPE target = file("saved.zvd");
    ASSERT_FALSE(dc_document_save_to_file_e(second, &target));
    dc_document_name_get(second, name);
    EXPECT_EQ(std::string(name), "saved.zvd");
    const int32_t fourth = document_with(sample_tree(0));
    dc_document_name_get(fourth, name);
    EXPECT_EQ(std::string(name), untitled(2));
}

TEST_F(Documents, NamesAndDefaultNames) {
    int32_t id = document_with(sample_tree(0));
    char name[256];
    dc_document_name_get(id, name);
    EXPECT_EQ(std::string(name), untitled(1));
    // Slot 70 holds no document, and its name comes out empty instead of leaving the earlier text
    // in the buffer.
    dc_document_name_get(70, name);
    EXPECT_EQ(std::string(name), "");
    dc_document_default_name_set(id, "Walk.txt", false);
    world.dialog_answers = false;
    dc_document_save_as_e(id);
    EXPECT_EQ(world.dialog_proposed, "Walk.txt") << "the stored name is what save-as suggests";
    // With the last argument true the extension is dropped from the stored name; with false the
    // name was kept whole.
    dc_document_default_name_set(id, "Walk.txt", true);
    dc_document_save_as_e(id);
    EXPECT_EQ(world.dialog_proposed.rfind("Walk", 0), 0u);
    EXPECT_EQ(world.dialog_proposed.find(".txt"), std::string::npos);

    // A dance named after a file of too long a name keeps its extension, and an untitled one
    // is proposed under its name.
    fm_file_kind_formats_register();
    char extension[FM_EXTENSION_LENGTH];
    ASSERT_TRUE(ffr_file_format_extension_default_get_f(fm_file_kind_format_get_f(1), extension));
    const std::string dotted = std::string(".") + extension;
    int32_t dance = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    dc_document_save_as_e(dance);
    // Number 2, as the first document of this test still holds number 1.
    EXPECT_EQ(world.dialog_proposed, untitled(2) + dotted);
    dc_document_default_name_set(dance, (std::string(300, 'w') + ".txt").c_str(), true);
    dc_document_save_as_e(dance);
    // The stem is cut, not the extension, so that the whole comes to 255 bytes. With a dotted
    // extension of 4 characters, 251 of the 300 letters would stay.
    EXPECT_EQ(world.dialog_proposed, std::string(255 - dotted.size(), 'w') + dotted);
}

TEST_F(Documents, SaveAllSavesChangedDocumentsAndShowsEachFailure) {
    int32_t clean = -1, first = -1, second = -1;
    saved("clean.zvd", &clean);
    saved("first.zvd", &first);
    saved("second.zvd", &second);
    // With true the call just answers whether anything is unsaved; with false it saves.
    EXPECT_FALSE(dc_document_save_all_f(true));
    commands(first, 1);
    commands(second, 1);
    const Bytes second_before = bytes_of("second.zvd");
    EXPECT_TRUE(dc_document_save_all_f(true));
    EXPECT_TRUE(dc_document_changed_get_f(first)) << "a query saves nothing";

    world.fail_save = true;
    EXPECT_FALSE(dc_document_save_all_f(false));
    // Both changed documents are tried although the first fails, and each error is shown and then
    // cleared, so none is pending afterwards.
    EXPECT_EQ(world.error_displays, 2);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(bytes_of("second.zvd"), second_before);
    world.fail_save = false;
    EXPECT_FALSE(dc_document_save_all_f(false));
    EXPECT_FALSE(dc_document_save_all_f(true));
    // Byte 9 is the low byte of the stamp: 1 from creation plus one command.
    EXPECT_EQ(bytes_of("first.zvd")[9], 2) << "saved with the stamp of its last command";
}

// ---- Quitting ----
// Nobody there (a run without a display): "Save" comes for an untitled
// document whose file nobody chooses, and for a save that fails, as often as it is asked. One
// try each; the quit goes on, and the log names what stays unsaved.
TEST_F(Documents, WithNobodyToAnswerAnUnsavableDocumentIsTriedOnceAndNamedInTheLog) {
    int32_t untitled = -1, failing = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &untitled));
    commands(untitled, 1);
    saved("failing.zvd", &failing);
    commands(failing, 1);
    std::vector<std::string> expected;
    // The names are gathered beforehand, as the documents are gone once the cleanup is through.
    for (const int32_t id : {untitled, failing}) {
        char name[256];
        dc_document_name_get(id, name);
        expected.push_back(std::string("Not saved: ") + name);
    }
    world.fail_save = true;
    world.nobody_answers = true;
    // Eight answers of "save" are more than the two questions expected, so a loop that kept asking
    // would use further ones and show up in the count.
    world.alert_answers.assign(8, 1);
    // Reads the log afresh at each call; the number of lines before the quit marks where this
    // test's entries begin.
    const auto log_lines = [] {
        std::vector<std::string> lines;
        std::ifstream in(em_log_path_get_f());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const size_t before = log_lines().size();
    EXPECT_TRUE(dc_cleanup_f(true));
    EXPECT_EQ(world.alerts, 2) << "one question each";
    EXPECT_EQ(open_documents(), 0);
    const std::vector<std::string> after = log_lines();
    // The smaller of the two counts is used, so that a log which has become shorter in between
    // gives an empty range and not one that starts past its end.
    const std::vector<std::string> logged(after.begin() + std::ptrdiff_t(std::min(before, after.size())), after.end());
    for (const std::string& line : expected)
        EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end()) << line;
}

TEST_F(Documents, QuittingAsksRecordsAndDisposesEverything) {
    int32_t kept = -1, changed = -1;
    saved("kept.zvd", &kept);
    saved("changed.zvd", &changed);
    const Bytes before = bytes_of("changed.zvd");
    commands(changed, 1);
    world.windows = {{kept, 2, ""}, {changed, 2, ""}};

    // The user cancels: quitting stops, everything stays.
    world.alert_answers = {2};
    EXPECT_FALSE(dc_cleanup_f(true));
    EXPECT_EQ(open_documents(), 2);
    EXPECT_EQ(dc_resume_file_document_id, -1);
    EXPECT_EQ(world.resume_saved, -1);

    // Saving the state records both documents and leaves them open.
    world.alert_answers = {3};
    world.resumed.clear();
    EXPECT_TRUE(dc_state_save_f(true));
    EXPECT_EQ(world.resumed, (std::vector<int32_t>{kept, changed}));
    EXPECT_NE(world.resume_saved, -1);
    EXPECT_EQ(open_documents(), 2);

    // Quitting: the changed document is saved on request, then everything goes.
    world.alert_answers = {1};
    world.resumed.clear();
    // Takes one document out of the resume list, so just the changed one is recorded although both
    // are closed.
    dc_document_remember_resume_file_set(kept, false);
    EXPECT_TRUE(dc_cleanup_f(true));
    EXPECT_EQ(world.resumed, std::vector<int32_t>{changed});
    // Answer 1 must have written the change before the document was disposed.
    EXPECT_NE(bytes_of("changed.zvd"), before);
    EXPECT_EQ(open_documents(), 0);
    EXPECT_EQ(dc_resume_file_document_id, -1);
    EXPECT_FALSE(world.windows[0].open);
    EXPECT_FALSE(world.windows[1].open);
}

TEST_F(Documents, FrontDocumentOfAKindFromTheWindows) {
    int32_t generic = document_with(sample_tree(0));
    int32_t job = document_with(sample_tree(0), DC_KIND_JOB);
    // The first window has no document and must be skipped. After it the job's window lies in
    // front of the generic one, so the job is the front document of any kind.
    world.windows = {{-1, 7, ""}, {job, 2, ""}, {generic, 2, ""}};
    EXPECT_EQ(dc_top_document_find_f(DC_KIND_ANY), job);
    EXPECT_EQ(dc_top_document_find_f(DC_KIND_GENERIC), generic);
    // No window shows a document of this kind, so the search ends with -1.
    EXPECT_EQ(dc_top_document_find_f(DC_KIND_DANCE), -1);
    // With the job's window closed the generic document becomes the front one, so it is the one
    // that stays and the job is closed.
    world.windows[1].open = false;
    EXPECT_TRUE(dc_document_close_all_except_top_f(DC_KIND_ANY, true));
    EXPECT_EQ(open_documents(), 1);
    EXPECT_NE(dc_document_hndl_get_f(generic), nullptr);
}

} // namespace
