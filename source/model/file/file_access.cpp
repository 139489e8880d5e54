// Byte access to open files, whole-file operations and folder searches.
#include <cstdarg>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/error_manager.h"
#include "core/strings.h"
#include "file/file_manager.h"
#include "file/file_manager_internal.h"
#include "file/folders.h"
#include "host/files/files.h"

// ---- Open files ----

int32_t fm_file_open_f(const FM_FILE_IDENTIFIER_TYPE* id, int16_t mode) {
    // Callers tell failure by -1, the preset that is also returned after a report.
    int32_t reference = -1;
    if (fm_report(hf_open(id->volume_ref_num, id->directory_id, fm_host_name(id), mode, reference))) return -1;
    return reference;
}

int32_t fm_file_read_f(int32_t reference, void* buffer, int32_t count) {
    // Preset to 0 because the count is returned even after a reported error. A caller compares it
    // with the count it asked for and looks at the error stack to tell a short read from a
    // failure.
    int32_t done = 0;
    fm_report(hf_read(reference, buffer, count, done));
    return done;
}

int32_t fm_file_write_f(int32_t reference, const void* buffer, int32_t count) {
    int32_t done = 0;
    fm_report(hf_write(reference, buffer, count, done));
    return done;
}

// Reads a block of up to length bytes at the current position, finds the first line end in it,
// then sets the position back to just after that line. The next call therefore starts at the next
// line, although more bytes than the line were read.
char* fm_file_gets_f(int32_t reference, char* out, int16_t length) {
    // A buffer with no room for a character could never move on: callers reading to the
    // end would never get there.
    if (length < 2) return nullptr;
    int32_t position = 0, end = 0;
    if (fm_report(hf_position_get(reference, position)) || fm_report(hf_length_get(reference, end))) return nullptr;
    // Takes what is left of the file or length bytes, whichever is less. At the end of the file
    // that is 0, and null is returned with no error reported.
    int32_t count = end - position < length ? end - position : length;
    if (count <= 0) return nullptr;
    std::vector<char> bytes(static_cast<size_t>(count));
    int32_t done = 0;
    if (fm_report(hf_read(reference, bytes.data(), count, done))) return nullptr;
    int32_t line = 0;
    // Stops at length - 1 characters to leave room for the closing zero, while the block may hold
    // one byte more, so that a line end right after a full buffer is still seen.
    while (line < count && line < length - 1 && bytes[static_cast<size_t>(line)] != '\r' &&
           bytes[static_cast<size_t>(line)] != '\n')
        ++line;
    // With length 4, "abcdef\r" gives "abc" with no line end at index 3, so the position moves by
    // 3. The next call gives "def", finds '\r' at index 3 and moves by 4, past it. A line too long
    // for the buffer thus comes in pieces, without an empty one at its end.
    bool ended = line < count && (bytes[static_cast<size_t>(line)] == '\r' || bytes[static_cast<size_t>(line)] == '\n');
    std::memcpy(out, bytes.data(), static_cast<size_t>(line));
    out[line] = 0;
    if (fm_report(hf_position_set(reference, position + line + (ended ? 1 : 0), FM_FROM_START))) return nullptr;
    return out;
}

bool fm_file_printf_e(int32_t reference, const char* format, ...) {
    char text[1000];
    va_list arguments;
    va_start(arguments, format);
    st_vnprintf_f(text, sizeof text, format, arguments);
    va_end(arguments);
    // The length is taken up to the closing zero, which is not written to the file. The answer is
    // the state of the error stack, so an error left there by an earlier call also gives true.
    fm_file_write_f(reference, text, static_cast<int32_t>(std::strlen(text)));
    return em_error_occurred_f();
}

bool fm_file_position_set_e(int32_t reference, int32_t offset, int16_t mode) {
    // A mode outside the range is reported as a parameter error and never reaches the host, so the
    // position stays where it was.
    fm_report(mode < FM_FROM_START || mode > FM_FROM_END ? HF_PARAM_ERR : hf_position_set(reference, offset, mode));
    return em_error_occurred_f();
}

int32_t fm_file_position_get_f(int32_t reference) {
    int32_t position = 0;
    // A failure also answers 0, the same as the start of the file; the error stack tells them
    // apart.
    if (fm_report(hf_position_get(reference, position))) return 0;
    return position;
}

int32_t fm_file_length_get_f(int32_t reference) {
    int32_t length = 0;
    if (fm_report(hf_length_get(reference, length))) return 0;
    return length;
}

bool fm_file_eof_set(int32_t reference, int32_t length) {
    fm_report(hf_length_set(reference, length));
    return em_error_occurred_f();
}

void fm_file_flush(int32_t reference) {
    // The file goes first, then the volume it is on. If the file's flush fails, the volume is not
    // flushed.
    if (fm_report(hf_flush(reference))) return;
    int16_t volume;
    if (!fm_report(hf_open_volume_get(reference, volume))) fm_report(hf_volume_flush(volume));
}

void fm_file_close(int32_t reference) {
    // The file's own data reaches the disk before it is closed; nothing here is reported.
    hf_flush(reference);
    hf_close(reference);
}

bool fm_file_rename_e(const FM_FILE_IDENTIFIER_TYPE* id, const char* name) {
    // The same folder is given as source and destination, so the item changes its name but not its
    // place. The identifier is const and still holds the old name afterwards.
    return fm_report(hf_rename(id->volume_ref_num, id->directory_id, fm_host_name(id), id->directory_id, name));
}

bool fm_file_lock_e(int32_t reference) { return fm_report(hf_lock(reference)); }

int16_t fm_file_open_follow_f(int32_t reference, FM_FILE_IDENTIFIER_TYPE* id) {
    // Works on copies, so that id changes in all three parts together or, when the host answers an
    // error, not at all. The code is returned without being reported.
    int16_t volume = id->volume_ref_num;
    int32_t folder = id->directory_id;
    std::string name = fm_host_name(id);
    const int16_t code = hf_open_item_follow(reference, volume, folder, name);
    if (code != HF_NO_ERR) return code;
    id->volume_ref_num = volume;
    id->directory_id = folder;
    fm_host_name_set(id, name);
    return code;
}

// ---- Whole files ----

bool fm_file_create_e(const FM_FILE_IDENTIFIER_TYPE* id) {
    std::string name = fm_host_name(id);
    HF_CATALOG_INFO info;
    int16_t found = hf_catalog_get(id->volume_ref_num, id->directory_id, name, info);
    // An existing file is deleted first so that the new one starts afresh. A folder of that name
    // is not touched; the create call below then meets it and its code is reported.
    if (found == HF_NO_ERR && !info.is_folder) {
        int16_t code = hf_delete(id->volume_ref_num, id->directory_id, name);
        // A file that vanished between the look-up and the delete is no failure, since the name is
        // free either way.
        if (code != HF_NO_ERR && code != HF_FILE_NOT_FOUND_ERR) {
            fm_report(code);
            return true;
        }
    }
    if (fm_report(hf_file_create(id->volume_ref_num, id->directory_id, name))) return true;
    return fm_file_kind_set_e(id);
}

bool fm_file_delete_e(const FM_FILE_IDENTIFIER_TYPE* id) {
    std::string name = fm_host_name(id);
    HF_CATALOG_INFO info;
    // The delete is tried just for a file the catalogue finds; a folder or a missing item is
    // passed over without a report.
    if (hf_catalog_get(id->volume_ref_num, id->directory_id, name, info) == HF_NO_ERR && !info.is_folder)
        hf_delete(id->volume_ref_num, id->directory_id, name);
    return em_error_occurred_f();
}

bool fm_file_copy_e(const FM_FILE_IDENTIFIER_TYPE* source, const FM_FILE_IDENTIFIER_TYPE* destination) {
    // Source and destination being the same file leaves nothing to copy, and its contents are not
    // touched.
    if (fmi_file_identifiers_equal_f(source, destination)) return em_error_occurred_f();
    // The copy replaces the destination only once it is complete, so the old file is not
    // deleted beforehand: a failed copy leaves it as it was.
    fm_report(hf_file_copy(source->volume_ref_num, source->directory_id, fm_host_name(source),
                           destination->volume_ref_num, destination->directory_id, fm_host_name(destination)));
    return em_error_occurred_f();
}

bool fm_file_temporary_create_e(const FM_FILE_IDENTIFIER_TYPE* target, FM_FILE_IDENTIFIER_TYPE* temporary) {
    int16_t volume = 0;
    int32_t folder = 0;
    std::string name;
    if (fm_report(hf_temporary_create(target->volume_ref_num, target->directory_id, fm_host_name(target), volume,
                                      folder, name)))
        return true;
    // Clears the whole identifier before the name, volume and folder are filled in, so nothing the
    // caller had in it remains. The kind comes from the target, so that the temporary file already
    // has it when it takes the target's place.
    fmi_file_identifier_null_set(temporary);
    fm_host_name_set(temporary, name);
    temporary->volume_ref_num = volume;
    temporary->directory_id = folder;
    temporary->file_kind = target->file_kind;
    // A temporary file whose kind cannot be set is removed again. The error stays on the stack, so
    // the caller gets true and has no file to clean up.
    if (fm_file_kind_set_e(temporary)) fm_file_delete_e(temporary);
    return em_error_occurred_f();
}

namespace {

// Puts the temporary file in target's place through the host's `move` (replacing or placing);
// *moved tells whether the rename was done. Returns the error state.
using temporary_move_function = int16_t (*)(int16_t, int32_t, const std::string&, int16_t, int32_t, const std::string&,
                                            bool&);
bool temporary_move_e(temporary_move_function move, const FM_FILE_IDENTIFIER_TYPE* temporary,
                      const FM_FILE_IDENTIFIER_TYPE* target, bool* moved) {
    bool done = false;
    fm_report(move(temporary->volume_ref_num, temporary->directory_id, fm_host_name(temporary), target->volume_ref_num,
                   target->directory_id, fm_host_name(target), done));
    // Set whether or not an error was reported, so the caller should read the two answers
    // separately. A null moved is allowed.
    if (moved) *moved = done;
    return em_error_occurred_f();
}

} // namespace

bool fm_file_temporary_replace_e(const FM_FILE_IDENTIFIER_TYPE* temporary, const FM_FILE_IDENTIFIER_TYPE* target,
                                 bool* replaced) {
    return temporary_move_e(hf_temporary_replace, temporary, target, replaced);
}

bool fm_file_temporary_place_e(const FM_FILE_IDENTIFIER_TYPE* temporary, const FM_FILE_IDENTIFIER_TYPE* target,
                               bool* placed) {
    return temporary_move_e(hf_temporary_place, temporary, target, placed);
}

bool fm_file_staging_create_e(const FM_FILE_IDENTIFIER_TYPE* target, FM_FILE_IDENTIFIER_TYPE* staged) {
    int16_t volume = 0;
    int32_t folder = 0;
    if (fm_report(hf_temporary_folder_create(target->volume_ref_num, target->directory_id, fm_host_name(target), volume,
                                             folder)))
        return true;
    *staged = *target;
    // The copy of target keeps its name and kind; just the place changes to the temporary folder.
    // The file is thus written under its final name, which the commit relies on. When the folder
    // cannot be made, staged is left as it was.
    staged->volume_ref_num = volume;
    staged->directory_id = folder;
    return false;
}

bool fm_file_staging_commit_e(const FM_FILE_IDENTIFIER_TYPE* staged, const FM_FILE_IDENTIFIER_TYPE* target,
                              bool* replaced) {
    bool done = false;
    // The target gives its volume and folder but not its name: the file is committed under the
    // staged name.
    fm_report(hf_temporary_folder_commit(staged->volume_ref_num, staged->directory_id, fm_host_name(staged),
                                         target->volume_ref_num, target->directory_id, done));
    if (replaced) *replaced = done;
    return em_error_occurred_f();
}

void fm_file_staging_dispose(const FM_FILE_IDENTIFIER_TYPE* staged) {
    // The host's answer is dropped, so a removal that fails is not reported to the caller.
    hf_temporary_folder_remove(staged->volume_ref_num, staged->directory_id);
}

// ---- Searches ----

namespace {

using Visited = std::set<std::pair<int16_t, int32_t>>;

// Goes depth first through the folder. The answer 2 means nothing was found here, and the caller
// goes on with its next item; any other answer from a subfolder ends the whole search and is
// passed up unchanged.
int16_t search(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, FM_FILE_SEARCH_TEST test, int32_t user, bool descend,
               FM_FILE_IDENTIFIER_TYPE* found, Visited& visited) {
    // A folder is known by volume and directory number together. One that was already entered in
    // this search counts as holding nothing, so it is neither searched twice nor entered without
    // end.
    if (!visited.insert(std::make_pair(int16_t{folder->volume_ref_num}, int32_t{folder->directory_id})).second)
        return 2;
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE item;
    fmi_file_identifier_null_set(&item);
    while (dir_file_next_get_f(folder, &index, nullptr, &item)) {
        int32_t type = 0, creator = 0;
        fm_file_type_and_creator_get_e(&item, &type, &creator);
        // An item is tested before it is entered, so a folder can itself be the match. A test
        // answer of 0 goes on; any other is returned at once with the item copied to found.
        if (int16_t answer = test(&item, type, creator, user)) {
            fmi_file_identifier_copy_e(&item, found);
            return answer;
        }
        // Aliases are not entered: one pointing at an enclosing folder would never end.
        if (descend && !fm_file_is_alias_get_f(&item) && dir_directory_file_identifier_f(&item)) {
            DIR_DIRECTORY_IDENTIFIER_TYPE child;
            // A folder that cannot be turned into a directory identifier is skipped, and the
            // search goes on with the next item.
            if (dir_file_to_directory_identifier_f(&item, &child)) {
                int16_t answer = search(&child, test, user, descend, found, visited);
                if (answer != 2) return answer;
            }
        }
    }
    return 2;
}

} // namespace

int16_t fm_file_search_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, FM_FILE_SEARCH_TEST test, int32_t user,
                         bool descend, FM_FILE_IDENTIFIER_TYPE* found) {
    // Made anew for each search, so folders entered by an earlier search are looked through again.
    Visited visited;
    return search(folder, test, user, descend, found, visited);
}

bool fm_file_resources_get_e(const FM_FILE_IDENTIFIER_TYPE* id, int32_t type, std::vector<HF_RESOURCE>& out) {
    // Emptied first, so that a fork that cannot be read leaves no resources from an earlier call
    // in out.
    out.clear();
    std::vector<uint8_t> fork;
    if (fm_report(hf_resource_fork_read(id->volume_ref_num, id->directory_id, fm_host_name(id), fork))) return true;
    return fm_report(hf_resources_get(fork, static_cast<uint32_t>(type), out));
}
