/*
 * Keeps one process-wide list of folders opened as numbered picture sequences and answers lookups
 * from it by reference. Opening a folder walks it once and records which file stands for which
 * number. Later lookups read only that record, so a picture added afterwards is not found until
 * the sequence is closed and opened again. Opens are not counted: a single close ends the sequence
 * for everyone holding its reference.
 */
#include "file/picture_sequences.h"

#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "file/folders.h"
#include "host/files/files.h"

namespace {

struct psq_sequence {
    int16_t reference;
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    // Picture id -> its file; of two files with one id the first in the folder's order counts.
    std::map<int16_t, FM_FILE_IDENTIFIER_TYPE> pictures;
};

std::vector<psq_sequence>& psq_open_sequences() {
    static std::vector<psq_sequence> sequences;
    return sequences;
}

// The pointer leads into the vector, so it holds only until the next open or close adds or erases
// an entry.
psq_sequence* psq_sequence_find(int16_t reference) {
    for (psq_sequence& s : psq_open_sequences())
        if (s.reference == reference) return &s;
    return nullptr;
}

// The smallest reference no open sequence holds.
int16_t psq_reference_free_get_f() {
    // Starting at 1 keeps 0 and the failure value -1 out of use. Closed references return: with 1
    // and 3 open, the next is 2.
    int16_t reference = 1;
    while (psq_sequence_find(reference)) ++reference;
    return reference;
}

} // namespace

bool psq_picture_number_get_f(const char* name, int16_t* number) {
    if (!name || name[0] == '.') return false;
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    static const char* const kExtensions[] = {"png", "jpg", "jpeg", "tif", "tiff"};
    bool picture = false;
    for (const char* extension : kExtensions) picture = picture || st_str_equal_ignore_case_f(dot + 1, extension);
    if (!picture) return false;
    // Walks back from the dot over digits only, so "walk_0129.png" yields 0129, read as 129, and
    // "a-5.png" yields 5.
    const char* first = dot;
    while (first > name && std::isdigit(static_cast<unsigned char>(first[-1]))) --first;
    if (first == dot) return false;
    int32_t value = 0;
    for (const char* digit = first; digit < dot; ++digit) {
        value = value * 10 + (*digit - '0');
        // Testing after each digit keeps value at 327679 or less, so a long run of digits cannot
        // overflow.
        if (value > PSQ_PICTURE_ID_MAX) return false;
    }
    if (number) *number = static_cast<int16_t>(value);
    return true;
}

bool psq_folder_is_sequence_f(const FM_FILE_IDENTIFIER_TYPE* folder) {
    DIR_DIRECTORY_IDENTIFIER_TYPE directory{};
    if (!folder || !dir_file_to_directory_identifier_f(folder, &directory)) return false;
    // Names alone tell: every folder of a path shown is asked, large ones among them.
    std::vector<std::string> names;
    if (hf_catalog_names_get(directory.volume_ref_num, directory.directory_id, names) != HF_NO_ERR) return false;
    for (const std::string& name : names)
        if (psq_picture_number_get_f(name.c_str(), nullptr)) return true;
    return false;
}

int16_t psq_sequence_open_f(const FM_FILE_IDENTIFIER_TYPE* folder) {
    DIR_DIRECTORY_IDENTIFIER_TYPE directory{};
    if (!folder || !dir_file_to_directory_identifier_f(folder, &directory)) {
        // An item that exists but gives no folder is reported as a missing folder; a null or
        // absent one as a missing file.
        em_error_report(folder && fm_file_exists_f(folder) ? HF_DIR_NOT_FOUND_ERR : HF_FILE_NOT_FOUND_ERR,
                        EM_MANAGER_PLATFORM);
        return -1;
    }
    for (const psq_sequence& s : psq_open_sequences())
        if (dir_directory_equal_f(&s.folder, &directory)) return s.reference;
    // A folder without numbered pictures still opens: its count is 0 and its largest number -1.
    psq_sequence sequence{psq_reference_free_get_f(), directory, {}};
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE item;
    int16_t number = 0;
    while (dir_file_next_get_f(&directory, &index, nullptr, &item))
        if (psq_picture_number_get_f(item.name, &number)) sequence.pictures.emplace(number, item);
    psq_open_sequences().push_back(sequence);
    return sequence.reference;
}

void psq_sequence_close(int16_t reference) {
    std::vector<psq_sequence>& sequences = psq_open_sequences();
    for (auto it = sequences.begin(); it != sequences.end(); ++it)
        if (it->reference == reference) {
            // Erasing invalidates the iterator, so the loop must end here; references are unique,
            // so nothing is missed.
            sequences.erase(it);
            return;
        }
}

bool psq_picture_file_get_f(int16_t reference, int16_t number, FM_FILE_IDENTIFIER_TYPE* out) {
    const psq_sequence* s = psq_sequence_find(reference);
    if (!s) return false;
    auto found = s->pictures.find(number);
    if (found == s->pictures.end()) return false;
    if (out) *out = found->second;
    return true;
}

int32_t psq_picture_count_get_f(int16_t reference) {
    const psq_sequence* s = psq_sequence_find(reference);
    return s ? static_cast<int32_t>(s->pictures.size()) : 0;
}

int16_t psq_picture_number_max_get_f(int16_t reference) {
    const psq_sequence* s = psq_sequence_find(reference);
    // The map is ordered by id, so its last key is the largest.
    return s && !s->pictures.empty() ? s->pictures.rbegin()->first : int16_t(-1);
}
