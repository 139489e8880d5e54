/*
 * Holds the operations on a dance document: its settings record, its list of dancers, and the
 * conversion of frame numbers to and from text. Settings are reached through a fresh lookup for
 * each call, and dancers through walks that pass over memory-only children, so that an index means
 * the same dancer everywhere. New dancers go at the end of the list with an id and letter derived
 * from the last one; inserting or deleting renumbers them so that ids equal places. Failures
 * collect on the shared error stack, and several operations refuse to start while an error is
 * already there.
 */
#include "dance/dance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "core/error_manager.h"
#include "core/strings.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dt_data/dt_undo.h"
#include "dance/stage_floor.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_file.h"
#include "snap/snap.h"

namespace {

// Only a dance's root passes. A stance palette therefore has no settings here, though dancers_of
// accepts it.
DT_DATA_HNDL dance_of(int32_t document) {
    DT_DATA_HNDL dance = dc_document_data_hndl_get_f(document);
    return dance && dt_data_kind_get_f(dance) == DT_DATA_KIND_DANCE ? dance : nullptr;
}

// The settings' fields, or null (with the accessor's debug line when there is no data); valid
// until the next allocation.
DN_DANCE_INFO_TYPE* info(int32_t document, const char* accessor) {
    DT_DATA_HNDL dance = dance_of(document);
    if (!dance) {
        if (accessor) em_debug_printf("%s: NULL data handle document_id %hd", accessor, static_cast<int16_t>(document));
        return nullptr;
    }
    DT_DATA_HNDL record = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCE_INFO);
    // A record shorter than the structure counts as missing, so that no field is read or written
    // beyond its end.
    if (!record || hm_handle_size(record.number()) < static_cast<int32_t>(sizeof(DN_DANCE_INFO_TYPE))) return nullptr;
    return *record.as<DN_DANCE_INFO_TYPE>();
}

// A one-byte settings flag (the wider fields lie unaligned in the packed record), or zero
// without settings; the accessor is named in the debug line.
template <boolean DN_DANCE_INFO_TYPE::*flag>
boolean info_flag_get(int32_t document, const char* accessor) {
    const DN_DANCE_INFO_TYPE* p = info(document, accessor);
    return p ? p->*flag : boolean{0};
}

// Sets a one-byte settings flag; nothing without settings.
template <boolean DN_DANCE_INFO_TYPE::*flag>
void info_flag_set(int32_t document, boolean on, const char* accessor) {
    if (DN_DANCE_INFO_TYPE* p = info(document, accessor)) p->*flag = on;
}

// A dance's dancers; in a stance palette the one pseudo-dancer whose keys are its stances.
DT_DATA_HNDL dancers_of(int32_t document) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    const int32_t kind = dt_data_kind_get_f(root);
    if (kind != DT_DATA_KIND_DANCE && kind != DT_DATA_KIND_STANCE_PALETTE) return nullptr;
    return dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCERS_ARRAY);
}

// Calls f(dancer, index) for each dancer in order, in one pass over the container, until f
// answers true; returns that dancer (null when none did).
template <class F>
DT_DATA_HNDL dancer_find(int32_t document, F&& f) {
    DT_DATA_HNDL dancers = dancers_of(document);
    if (dt_data_element_kind_get_f(dancers) != DT_ELEMENT_KIND_DATA_HNDL) return nullptr;
    const int32_t n = dt_data_element_count_get_f(dancers);
    for (int32_t i = 0, index = 0; i < n; ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(dancers, i);
        // A memory-only child does not advance the index: with children A, an undo directory and
        // B, B has index 1.
        if (dt_data_memory_only_get_f(child)) continue;
        if (child && f(child, index)) return child;
        ++index; // an empty slot counts, as dn_dancer_hndl_indexed_get_f counts it
    }
    return nullptr;
}

template <class F>
void for_each_dancer(int32_t document, F&& f) {
    // Answering false each time keeps the search going to the last dancer. The number of children
    // is read once at the start, so f must not add or remove dancers.
    dancer_find(document, [&](DT_DATA_HNDL dancer, int32_t) {
        f(dancer);
        return false;
    });
}

// A figure name may not lead out of the models folder or hold control characters.
bool figure_name_safe(const char* name) {
    // Two dots are refused anywhere, even inside a longer name such as "A..B". The unsigned cast
    // matters for accented letters: as signed characters, bytes from 0x80 up would be negative and
    // be taken for control characters.
    if (!name || !*name || std::strstr(name, "..")) return false;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) return false;
    return true;
}

} // namespace

// Settings --------------------------------------------------------------------------------------

int32_t dn_dance_frame_rate_get_f(int32_t document) {
    // The rate counts frames a minute, so 1800 is 30 a second. Without settings the answer is 1
    // and not 0, and no debug line is written.
    const DN_DANCE_INFO_TYPE* p = info(document, nullptr);
    return p ? p->frame_rate : 1;
}
void dn_dance_frame_rate_set(int32_t document, int32_t frames_per_minute) {
    if (DN_DANCE_INFO_TYPE* p = info(document, "dn_dance_frame_rate_set")) p->frame_rate = frames_per_minute;
}
float dn_dance_tempo_get_f(int32_t document) {
    const DN_DANCE_INFO_TYPE* p = info(document, "dn_dance_tempo_get_f");
    return p ? p->tempo : 0.0f;
}
void dn_dance_tempo_set(int32_t document, float tempo) {
    if (DN_DANCE_INFO_TYPE* p = info(document, "dn_dance_tempo_set")) p->tempo = tempo;
}
int32_t dn_dance_number_of_frames_get_f(int32_t document) {
    const DN_DANCE_INFO_TYPE* p = info(document, "dn_dance_number_of_frames_get_f");
    return p ? p->number_of_frames : 0;
}
void dn_dance_number_of_frames_set(int32_t document, int32_t frames) {
    DN_DANCE_INFO_TYPE* p = info(document, "dn_dance_number_of_frames_set");
    if (!p) return;
    p->number_of_frames = frames;
    // Announced only after the field is written, so a listener that asks for the length gets the
    // new one. The call may allocate, so p must not be used after it.
    dsv_dance_services.get().number_of_frames_changed(document, frames);
}
boolean dn_dance_show_names_get_f(int32_t document) {
    return info_flag_get<&DN_DANCE_INFO_TYPE::show_names>(document, "dn_dance_show_names_get_f");
}
void dn_dance_show_names_set(int32_t document, boolean on) {
    info_flag_set<&DN_DANCE_INFO_TYPE::show_names>(document, on, "dn_dance_show_names_set");
}
boolean dn_dance_talking_notes_get_f(int32_t document) {
    return info_flag_get<&DN_DANCE_INFO_TYPE::talking_notes>(document, "dn_dance_talking_notes_get_f");
}
void dn_dance_talking_notes_set(int32_t document, boolean on) {
    info_flag_set<&DN_DANCE_INFO_TYPE::talking_notes>(document, on, "dn_dance_talking_notes_set");
}
boolean dn_dance_ghost_previous_get_f(int32_t document) {
    return info_flag_get<&DN_DANCE_INFO_TYPE::previous_frame_ghost>(document, "dn_dance_ghost_previous_get_f");
}
void dn_dance_ghost_previous_set(int32_t document, boolean on) {
    info_flag_set<&DN_DANCE_INFO_TYPE::previous_frame_ghost>(document, on, "dn_dance_ghost_previous_set");
}
boolean dn_dance_ghost_next_get_f(int32_t document) {
    return info_flag_get<&DN_DANCE_INFO_TYPE::next_frame_ghost>(document, "dn_dance_ghost_next_get_f");
}
void dn_dance_ghost_next_set(int32_t document, boolean on) {
    info_flag_set<&DN_DANCE_INFO_TYPE::next_frame_ghost>(document, on, "dn_dance_ghost_next_set");
}

// Dance level -----------------------------------------------------------------------------------

int32_t dn_dance_preferred_frame_rate_get_f() {
    uint8_t bytes[4] = {};
    // The rate is stored as four bytes, highest first, whatever the processor's own order: 1800 is
    // 00 00 07 08. A preference that is missing or has another length answers 0, which
    // dn_dance_create_f replaces by the default.
    if (pf_preferences_data_get_f(DN_PREFERENCE_FRAME_RATE, bytes, sizeof bytes) != sizeof bytes) return 0;
    return int32_t(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]);
}

void dn_dance_preferred_frame_rate_set(int32_t frames_per_minute) {
    const uint32_t v = uint32_t(frames_per_minute);
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    pf_preferences_data_set_f(DN_PREFERENCE_FRAME_RATE, bytes, sizeof bytes);
}

DT_DATA_HNDL dn_dance_create_f(int32_t document) {
    // Starting without errors means that an error found at the end arose here, and the unfinished
    // dance can be thrown away for it.
    if (em_error_occurred_f()) return nullptr;
    DT_DATA_HNDL dance = dt_data_create_f(DT_DATA_KIND_DANCE, document, 0);
    if (!dance) return nullptr;
    DT_DATA_HNDL settings = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCE_INFO);
    DT_DATA_HNDL floor = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_STAGE_FLOOR);
    // Creating a dance is expected to bring its settings and stage floor with it; without either,
    // or with settings too short for the structure, there is no usable dance.
    if (!settings || hm_handle_size(settings.number()) < static_cast<int32_t>(sizeof(DN_DANCE_INFO_TYPE)) || !floor) {
        dt_data_dispose(dance);
        return nullptr;
    }
    // The preference and the screen are asked before the settings pointer is taken, because that
    // pointer holds only until the next allocation.
    const int32_t preferred = dn_dance_preferred_frame_rate_get_f();
    const boolean two_colours = dsv_dance_services.get().two_colour_screen() ? 1 : 0;
    DN_DANCE_INFO_TYPE* p = *settings.as<DN_DANCE_INFO_TYPE>();
    p->number_of_frames = DN_DEFAULT_FRAMES;
    p->frame_rate = preferred > 0 ? preferred : DN_DEFAULT_FRAME_RATE;
    p->show_names = two_colours;
    p->tempo = 1.0f;
    dt_data_id_set(floor, 0);
    sf_stage_floor_initialize_f(floor);
    if (em_error_occurred_f()) {
        dt_data_dispose(dance);
        return nullptr;
    }
    return dance;
}

DT_DATA_HNDL dn_dance_stage_floor_get_f(int32_t document) {
    DT_DATA_HNDL dance = dance_of(document);
    if (!dance) {
        em_debug_printf("dn_dance_stage_floor_get_f: NULL data handle document_id %hd", static_cast<int16_t>(document));
        return nullptr;
    }
    DT_DATA_HNDL floor = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_STAGE_FLOOR);
    if (floor) dt_data_id_set(floor, 0);
    return floor;
}

int32_t dn_dance_last_key_frame_get_f(int32_t document) {
    int32_t last = 0;
    for_each_dancer(document, [&](DT_DATA_HNDL dancer) { last = std::max(last, ky_key_frame_last_get_f(dancer)); });
    // Frames count from 0 and the answer is one past the last key: a last key at 99 gives 100. A
    // dance without dancers or keys gives 1.
    return last + 1;
}

int32_t dn_dance_last_frame_get_f(int32_t document) {
    // Without settings the number of frames is 0, and so is this answer.
    return std::min(dn_dance_last_key_frame_get_f(document), dn_dance_number_of_frames_get_f(document));
}

bool dn_dance_number_of_frames_update_f(int32_t document) {
    // One frame more than the last key needs: with a key at 99 the dance is made at least 101
    // frames long. It is lengthened here but never shortened.
    const int32_t needed = dn_dance_last_key_frame_get_f(document) + 1;
    // The settings are tested separately because without them the length reads as 0, and the
    // function would report a change that it could not make.
    if (!info(document, nullptr) || dn_dance_number_of_frames_get_f(document) >= needed) return false;
    dn_dance_number_of_frames_set(document, needed);
    return true;
}

int16_t dn_dance_height_max_get_f(int32_t document) {
    int16_t highest = 0;
    for_each_dancer(document,
                    [&](DT_DATA_HNDL dancer) { highest = std::max(highest, ky_key_frame_height_max_get_f(dancer)); });
    return highest;
}

bool dn_dance_version_1_check_f(int32_t document) {
    // True as long as no dancer carries a skeleton of its own, which includes a dance without
    // dancers.
    bool plain = true;
    for_each_dancer(document, [&](DT_DATA_HNDL dancer) {
        if (dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON)) plain = false;
    });
    return plain;
}

DT_DATA_HNDL dn_dance_frame_get_f(int32_t document, int32_t frame, DT_DATA_HNDL selection, bool only_selected,
                                  bool within_selection) {
    if (!dance_of(document) || em_error_occurred_f()) return nullptr;
    // The copy belongs to document 0 and is handed to the caller, who then owns it.
    DT_DATA_HNDL copy = dt_data_create_f(DT_DATA_KIND_DANCE, 0, 0);
    DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(copy, DT_DATA_KIND_DANCERS_ARRAY);
    bool failed = !copy || !dancers;
    for (int32_t i = 0; !failed && i < dn_dancer_count_get_f(document); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (!dancer) {
            failed = true;
            break;
        }
        const int32_t id = dr_dancer_id_get_f(dancer);
        if (only_selected && !dr_dancer_selection_get_f(selection, id)) continue;
        DT_DATA_HNDL reduced = nullptr;
        int32_t start = 0, end = 0;
        // Only a dancer with a selected range is reduced to that range; one without is copied as
        // if within_selection were off.
        if (within_selection && dn_dance_selection_get_f(selection, id, &start, &end))
            reduced = ky_key_frame_duplicate_selection_f(dancer, start, end, frame);
        else
            reduced = ky_key_frame_duplicate_f(dancer, frame);
        // Until it is inserted, the reduced dancer belongs to nobody else and must be disposed
        // here. Once inserted, it goes with the copy, which is why disposing the copy below is
        // enough for the earlier ones.
        if (!reduced || dt_data_element_hndl_insert_e(dancers, reduced, -1)) {
            dt_data_dispose(reduced);
            failed = true;
        }
    }
    if (failed || em_error_occurred_f()) {
        dt_data_dispose(copy);
        return nullptr;
    }
    return copy;
}

int32_t dn_dance_frame_do(int32_t document, int32_t frame, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params,
                          DT_DATA_HNDL selection) {
    const DSV_DANCE_SERVICES_TYPE& s = dsv_dance_services.get();
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count; ++i) {
        // Asked before each dancer, so that a long redraw can be abandoned between two figures.
        if (s.redraw_interrupt()) return 1;
        if (dr_dancer_frame_do(dn_dancer_hndl_indexed_get_f(document, i), frame, params, selection)) return 1;
    }
    return count;
}

// Dancers ---------------------------------------------------------------------------------------

// The dancers are the container's children other than the memory-only undo directory that an
// edit keeps there while its step can be undone.
int32_t dn_dancer_count_get_f(int32_t document) {
    DT_DATA_HNDL dancers = dancers_of(document);
    if (dt_data_element_kind_get_f(dancers) != DT_ELEMENT_KIND_DATA_HNDL) return 0;
    const int32_t n = dt_data_element_count_get_f(dancers);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (!dt_data_memory_only_get_f(dt_data_element_hndl_get_f(dancers, i))) ++count;
    return count;
}

DT_DATA_HNDL dn_dancer_hndl_indexed_get_f(int32_t document, int32_t index) {
    DT_DATA_HNDL dancers = dancers_of(document);
    if (index < 0 || dt_data_element_kind_get_f(dancers) != DT_ELEMENT_KIND_DATA_HNDL) return nullptr;
    const int32_t n = dt_data_element_count_get_f(dancers);
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(dancers, i);
        if (dt_data_memory_only_get_f(child)) continue;
        // Counts down on dancers only, and the one met at zero is the answer. Each call walks from
        // the start, so going through a large dance by index costs more than one pass of
        // dancer_find.
        if (index-- == 0) return child;
    }
    return nullptr;
}

DT_DATA_HNDL dn_dancer_hndl_get_f(int32_t document, int32_t dancer_id) {
    // Matches the id stored in the dancer, not its place; the two agree after
    // dr_dancer_ids_adjust. If two dancers share an id, the first is returned.
    return dancer_find(document, [&](DT_DATA_HNDL dancer, int32_t) { return dr_dancer_id_get_f(dancer) == dancer_id; });
}

int32_t dn_dancer_index_get_f(int32_t document, int32_t dancer_id) {
    int32_t found = 0;
    const DT_DATA_HNDL hit = dancer_find(document, [&](DT_DATA_HNDL dancer, int32_t index) {
        found = index;
        return dr_dancer_id_get_f(dancer) == dancer_id;
    });
    // An unknown id answers 0, which is also the first dancer's index, so a caller must know that
    // the dancer exists.
    return hit ? found : 0;
}

DT_DATA_HNDL dn_dancer_hndl_get_by_name_f(int32_t document, const char* name) {
    if (!name) return nullptr;
    // Names need not be unique; the first dancer in order with the name is returned.
    return dancer_find(document, [&](DT_DATA_HNDL dancer, int32_t) {
        char dancer_name[DR_DANCER_NAME_SIZE];
        dr_dancer_name_get(dancer, dancer_name);
        return st_str_equal_f(dancer_name, name);
    });
}

namespace {

// The id and letter of a dancer appended to the container.
std::pair<int32_t, char> dancer_next_id_and_letter(DT_DATA_HNDL dancers) {
    // The last dancer, found from the end: adding dancers one by one costs the same each time.
    DT_DATA_HNDL last = nullptr;
    for (int32_t i = dt_data_element_count_get_f(dancers) - 1; i >= 0; --i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(dancers, i);
        if (dt_data_memory_only_get_f(child)) continue;
        last = child;
        break;
    }
    if (!last) return {0, 'A'};
    char short_name[DR_DANCER_SHORT_NAME_SIZE];
    dr_dancer_short_name_get(last, short_name);
    // The id follows the last dancer's id and not the count.
    const int32_t id = dr_dancer_id_get_f(last) + 1;
    // After a short name that does not begin with a Mac Roman character (a letter of another
    // alphabet, or none) the letters go on from the dancer's place.
    const uint8_t first = uint8_t(short_name[0]);
    // After "C" comes D. 0x7E is left out because the character after it is the control character
    // 0x7F. Otherwise the letter comes from the new id: after a last dancer with id 4 it is 'A' +
    // 5, or F, and from id 26 on the letters start again at A.
    return {id, first >= 0x20 && first < 0xFE && first != 0x7E ? static_cast<char>(first + 1)
                                                               : static_cast<char>('A' + id % 26)};
}

// A dancer brought in from another dance whose letter or name one of the document's dancers
// has takes the next letter, as a new dancer would, and its name follows: the old letter ending
// it is replaced ("Dancer A" becomes "Dancer C"), any other name gets the letter after it.
void dancer_names_unique_make(int32_t document, DT_DATA_HNDL dancers, DT_DATA_HNDL dancer) {
    char short_name[DR_DANCER_SHORT_NAME_SIZE], name[DR_DANCER_NAME_SIZE];
    dr_dancer_short_name_get(dancer, short_name);
    dr_dancer_name_get(dancer, name);
    // Must run before the dancer is put into the container: the search does not exclude it, so it
    // would clash with itself.
    const bool clash = !!dancer_find(document, [&](DT_DATA_HNDL other, int32_t) {
        char other_short[DR_DANCER_SHORT_NAME_SIZE], other_name[DR_DANCER_NAME_SIZE];
        dr_dancer_short_name_get(other, other_short);
        dr_dancer_name_get(other, other_name);
        return st_str_equal_f(other_short, short_name) || st_str_equal_f(other_name, name);
    });
    if (!clash) return;
    const char letter = dancer_next_id_and_letter(dancers).second;
    const std::string old_letter = short_name;
    std::string renamed = name;
    // An empty short name would match the end of any name, and the new letter would be joined on
    // without a space; the first test sends that case to the other branch. A longer short name is
    // dropped whole: "Lead AB" with "AB" becomes "Lead " and then takes the letter.
    if (!old_letter.empty() && renamed.size() >= old_letter.size() &&
        renamed.compare(renamed.size() - old_letter.size(), old_letter.size(), old_letter) == 0)
        renamed.resize(renamed.size() - old_letter.size());
    else
        renamed += ' ';
    renamed += letter;
    const char new_short[2] = {letter, 0};
    dr_dancer_short_name_set(dancer, new_short);
    dr_dancer_name_set(dancer, renamed.c_str());
}

// Whether a dancer of the document other than this one wears its colour.
bool colour_worn_by_another(int32_t document, DT_DATA_HNDL dancer) {
    gm_color_type own{};
    dr_dancer_color_get(dancer, &own);
    return !!dancer_find(document, [&](DT_DATA_HNDL other, int32_t) {
        gm_color_type worn{};
        dr_dancer_color_get(other, &worn);
        // Here the dancer is already in the container, so it has to be left out of the comparison,
        // or its colour would always count as worn.
        return other != dancer && worn.red == own.red && worn.green == own.green && worn.blue == own.blue;
    });
}

} // namespace

DT_DATA_HNDL dn_dancer_add_f(int32_t document, DT_DATA_HNDL skeleton) {
    DT_DATA_HNDL dancers = dancers_of(document);
    if (!dancers || em_error_occurred_f()) {
        // The skeleton is taken over even when nothing can be added, so callers do not dispose it
        // after this call.
        dt_data_dispose(skeleton);
        return nullptr;
    }
    const auto [id, letter] = dancer_next_id_and_letter(dancers);
    DT_DATA_HNDL dancer = dr_dancer_create_f(id, letter, skeleton);
    if (!dancer) return nullptr;
    // Goes at the end, where the next call looks for the last dancer. A dancer that cannot be
    // inserted has no owner and is disposed.
    if (dt_data_element_hndl_insert_e(dancers, dancer, -1)) {
        dt_data_dispose(dancer);
        return nullptr;
    }
    // Inside an edit step the new dancer is one of its changes, so that Undo takes it away.
    if (!dtu_data_undo_insert_or_remove_f(dancers, dancer)) return nullptr;
    return dancer;
}

bool dn_dancer_add_e(int32_t document, DT_DATA_HNDL skeleton) {
    dn_dancer_add_f(document, skeleton);
    // Answers the error state as a whole, so an error from before the call also gives true.
    return em_error_occurred_f();
}

DT_DATA_HNDL dn_dancer_add_from_skeleton_file_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file) {
    DT_DATA_HNDL skeleton = nullptr;
    if (file) {
        DT_DATA_HNDL figure = sdc_skeleton_get_by_file_identifier_f(file);
        if (!figure) return nullptr;
        // A human figure leaves the skeleton null, so the dancer is made without one of its own.
        // Any other figure is duplicated, because the dancer takes ownership of what it is given
        // and the figure's document must keep its original.
        if (!hms_human_skeleton_is_f(figure)) {
            skeleton = sk_skeleton_bounding_box_duplicate_f(figure);
            if (!skeleton) return nullptr;
        }
    }
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, skeleton);
    if (!dancer) return nullptr;
    // A dancer given its own skeleton is stripped of its memory-only fields and its joint
    // attributes; one with the human figure keeps them.
    if (skeleton) {
        dtm_data_memory_only_field_dispose(dancer);
        dt_data_element_data_hndl_delete(dancer, dr_dancer_joints_attributes_hndl_get_f(dancer));
    }
    if (file) {
        dr_dancer_skeleton_file_set_f(dancer, file);
        char text[256], base[256], short_name[DR_DANCER_SHORT_NAME_SIZE], name[DR_DANCER_NAME_SIZE];
        fmi_file_identifier_name_get_f(file, text, sizeof text);
        fme_file_extension_remove(text, base, sizeof base);
        // The letter is known only now that the dancer has been added. A file "Horse" with any
        // extension, added as dancer B, is named "Horse B".
        dr_dancer_short_name_get(dancer, short_name);
        st_nprintf_f(name, sizeof name, "%s %s", base, short_name);
        dr_dancer_name_set(dancer, name);
    }
    return dancer;
}

DT_DATA_HNDL dn_dancer_add_by_name_f(int32_t document, const char* name) {
    // Checked before the name is used to look up a file, so a refused name never reaches the
    // lookup.
    if (!figure_name_safe(name)) {
        em_error_report_with_string_resource(DN_STRING_FIGURE_NAME_REFUSED, name ? name : "");
        return nullptr;
    }
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!hms_human_skeleton_file_identifier_get_given_name_f(&file, name)) return nullptr;
    DT_DATA_HNDL dancer = dn_dancer_add_from_skeleton_file_f(document, &file);
    // Replaces the name made from the file and the letter by the plain one asked for, so that
    // dn_dancer_hndl_get_by_name_f can find the dancer by it.
    if (dancer) dr_dancer_name_set(dancer, name);
    return dancer;
}

bool dn_dancers_add_e(int32_t document, DT_DATA_HNDL skeleton_list) {
    const int32_t count = sk_skeleton_list_skeleton_count_get_f(skeleton_list);
    for (int32_t i = 0; i < count && !em_error_occurred_f(); ++i) {
        // Each round removes the first entry, by deleting it or by moving it to a dancer, so the
        // next skeleton is always at 0; the count was taken before the list began to shrink.
        DT_DATA_HNDL slot = dt_data_element_hndl_get_f(skeleton_list, 0);
        DT_DATA_HNDL skeleton = sk_skeleton_list_skeleton_get_f(skeleton_list, 0);
        if (!slot || !skeleton) {
            em_error_report_with_string("dn_dancers_add_e - skeleton_hndl == NULL");
            break;
        }
        // The stage floor's skeleton is no dancer: it is deleted from the list together with its
        // data.
        if (dt_data_id_get_f(skeleton) == DN_STAGE_FLOOR_SKELETON_ID) {
            dt_data_element_data_hndl_delete(skeleton_list, slot);
            continue;
        }
        // Only the entry is removed and the skeleton lives on. It has to leave the list before the
        // dancer takes it over, or disposing the list at the end would free it a second time.
        dt_data_element_delete_e(skeleton_list, 0);
        dn_dancer_add_e(document, slot);
    }
    // The list is used up in every case, along with skeletons not reached because of an error.
    dt_data_dispose(skeleton_list);
    return em_error_occurred_f();
}

int32_t dn_dancer_insert_e(int32_t document, DT_DATA_HNDL dancer) {
    DT_DATA_HNDL dancers = dancers_of(document);
    if (!dancers || !dancer) return 0;
    // Answers the new number of dancers, or 0 on failure. The names are settled while the dancer
    // is still outside the container.
    dancer_names_unique_make(document, dancers, dancer);
    if (dt_data_element_hndl_insert_e(dancers, dancer, -1)) return 0;
    // The dancer needs its final id before the colours are tried, since they are counted on from
    // its place.
    const int32_t count = dr_dancer_ids_adjust(document);
    // It keeps the colour it wears, which the person may have chosen, unless a dancer here wears
    // it too; then it takes the first dancer colour from its place's on that none wears.
    const int16_t errors = em_error_count_get_f();
    const int32_t colours = dr_dancer_place_colors_count_get_f();
    int32_t later = 0;
    while (later < colours && colour_worn_by_another(document, dancer)) dr_dancer_place_color_set(dancer, later++);
    // Reached with the colours used up and the last one tried also worn: the dancer then shares
    // its place's own colour. If the last one tried was free, the second test keeps it.
    if (later == colours && colour_worn_by_another(document, dancer)) dr_dancer_place_color_set(dancer);
    // In whole or not at all: a dancer left in after a failure would be in no step's undo.
    if (em_error_count_get_f() != errors) {
        // Once the entry is out, the ids are adjusted again so that the remaining dancers are
        // numbered as before.
        dt_data_element_deallocate_e(dancers, dt_data_element_data_hndl_index_get_f(dancers, dancer), 1);
        dr_dancer_ids_adjust(document);
        return 0;
    }
    return count;
}

bool dr_dancer_delete_e(int32_t document, int32_t dancer_id) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dancer_id);
    if (!dancer) return em_error_occurred_f();
    dt_data_element_data_hndl_delete(dancers_of(document), dancer);
    // The later dancers move down before the anchors are told, so dancer_id there means the number
    // the deleted dancer had, which another may now carry. The purge comes last, when the dancer
    // no longer uses its figure.
    dr_dancer_ids_adjust(document);
    snp_snap_anchors_dancer_deleted(document, dancer_id);
    sdc_skeleton_documents_unused_purge();
    return em_error_occurred_f();
}

int32_t dr_dancer_ids_adjust(int32_t document) {
    const int32_t n = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        // The id becomes the place: after the second of three dancers is deleted, the one with id
        // 2 gets id 1. An id kept from before such a change may name another dancer. The colour
        // index follows the place as well.
        dt_data_id_set(dancer, i);
        DT_DATA_HNDL settings = dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO);
        if (settings && hm_handle_size(settings.number()) >= static_cast<int32_t>(sizeof(DR_DANCER_INFO_TYPE)))
            (*settings.as<DR_DANCER_INFO_TYPE>())->normal_color_index = static_cast<int16_t>(i + DR_COLOR_INDEX_FIRST);
    }
    return n;
}

int32_t dn_dance_data_add_e(int32_t document, int32_t kind) {
    const int32_t n = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < n; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        // Dancers that already have the data are passed over, so a repeated call adds nothing
        // twice. After a failure the records added to earlier dancers stay.
        if (dt_data_field_hndl_get_f(dancer, kind)) continue;
        DT_DATA_HNDL record = dt_data_create_f(kind, 0, 0);
        if (!record) return 0;
        if (dt_data_element_hndl_insert_e(dancer, record, -1)) {
            dt_data_dispose(record);
            return 1;
        }
    }
    return n;
}

void dn_dance_data_delete_e(int32_t document, int32_t kind) {
    for_each_dancer(document, [&](DT_DATA_HNDL dancer) {
        dt_data_element_data_hndl_delete(dancer, dt_data_field_hndl_get_f(dancer, kind));
    });
}

// Frame numbers and times -----------------------------------------------------------------------

void dn_dance_frame_number_to_string(int32_t frame, char* text) {
    // Frames count from 0 inside and from 1 for the reader, so frame 0 is "1". The buffer must
    // hold 12 characters, enough for the longest 32-bit number with its sign and end. Adding
    // unsigned avoids signed overflow at the largest frame.
    if (text) st_nprintf_f(text, 12, "%ld", static_cast<int32_t>(static_cast<uint32_t>(frame) + 1u));
}

void dn_dance_frame_number_to_time_string(int32_t document, int32_t frame, char* text, int16_t length) {
    if (!text || length <= 0) return;
    uint32_t rate = static_cast<uint32_t>(dn_dance_frame_rate_get_f(document));
    // A stored rate of 0 would otherwise divide by zero.
    if (rate == 0) rate = 1;
    const auto f = static_cast<uint32_t>(frame);
    const uint32_t fps = rate / 60u;
    // 64 bits: a frame times 600 passes 32 bits past 7 million frames.
    const uint64_t tenths = (uint64_t(f) * 600u) / rate;
    const auto minutes = static_cast<int32_t>(tenths / 600u);
    const auto seconds = static_cast<int32_t>((tenths / 10u) % 60u);
    // The frame within its second counts from the second's first frame: at a rate that is no whole
    // number of frames a second, a frame number modulo the whole part would wrap mid-second.
    const uint64_t second_first_frame = ((tenths / 10u) * rate + 59u) / 60u;
    // At 1800 frames a minute, frame 95 gives 31 tenths, so second 3; that second starts at frame
    // (3 * 1800 + 59) / 60 = 90, which leaves 5 and the text "0:03.05". Adding 59 rounds up to the
    // first whole frame within the second: at 90 a minute, second 1 begins at frame 2.
    const auto within = static_cast<int32_t>(f - second_first_frame);
    // Below 60 frames a minute there is less than one frame a second, so no frame part is shown;
    // from 10 a second on it takes two digits.
    if (fps == 0)
        st_nprintf_f(text, length, "%ld:%02ld", minutes, seconds);
    else if (fps < 10)
        st_nprintf_f(text, length, "%ld:%02ld.%1ld", minutes, seconds, within);
    else
        st_nprintf_f(text, length, "%ld:%02ld.%02ld", minutes, seconds, within);
}

int16_t st_string_to_time_f(const char* text, ut_date_time_type* time, int32_t* fraction) {
    if (!text) return 0;
    // The answer tells the form found: 0 for unreadable text, 1 for a plain number, otherwise the
    // character ':' or '.'. Empty text counts as the plain number 0.
    int16_t form = 1;
    uint32_t n = 0, minutes = 0, hours = 0, part = 0;
    for (const char* c = text; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            n = n * 10u + static_cast<uint32_t>(*c - '0');
        } else if (*c == ':') {
            // Each colon moves the numbers up one unit: "1:02:03" ends with 1 hour, 2 minutes and
            // 3 left in n for the seconds.
            hours = minutes;
            minutes = n;
            n = 0;
            form = ':';
        } else if (*c == '.') {
            // A colon seen earlier keeps the form, so "1:05.12" is ':' with a part of 12, while
            // "5.12" is '.'. The part is a whole number and not a decimal fraction: ".5" and ".05"
            // both give 5.
            if (form == 1) form = '.';
            for (const char* d = c + 1; *d; ++d) {
                if (*d < '0' || *d > '9') return 0;
                part = part * 10u + static_cast<uint32_t>(*d - '0');
            }
            break;
        } else {
            return 0;
        }
    }
    // Written only for readable text. A plain number is not a number of seconds: it goes out
    // through fraction, and the seconds stay 0.
    if (time) {
        time->year = time->month = time->day = time->day_of_week = 0;
        time->hour = static_cast<int32_t>(hours);
        time->minute = static_cast<int32_t>(minutes);
        time->second = form == 1 ? 0 : static_cast<int32_t>(n);
    }
    if (fraction) *fraction = static_cast<int32_t>(form == 1 ? n : part);
    return form;
}

int32_t dn_dance_time_string_to_frame_number_f(int32_t document, const char* text, int32_t current, bool* valid,
                                               bool* relative, bool* is_time) {
    bool is_relative = false;
    int32_t sign = 1;
    const char* c = text ? text : "";
    // A leading sign makes the entry an offset from the current frame. It is removed here because
    // st_string_to_time_f accepts no signs.
    if (*c == '-') {
        is_relative = true;
        sign = -1;
        ++c;
    }
    if (*c == '+') {
        is_relative = true;
        sign = 1;
        ++c;
    }
    ut_date_time_type time{};
    int32_t fraction = 0;
    const int16_t form = st_string_to_time_f(c, &time, &fraction);
    // Set for unreadable text too, unlike the other two answers, which are then false.
    if (relative) *relative = is_relative;
    if (form == 0) {
        if (valid) *valid = false;
        if (is_time) *is_time = false;
        return -1;
    }
    if (is_time) *is_time = form == '.' || form == ':';
    const float seconds = static_cast<float>(time.minute) * 60.0f + static_cast<float>(time.second);
    const float frames =
        seconds * (static_cast<float>(dn_dance_frame_rate_get_f(document)) / 60.0f) + static_cast<float>(fraction);
    // At 1800 frames a minute "1:05.12" is 65 * 30 + 12 = 1962. Values that are too large or not
    // finite become 2000000000 before the conversion, which would otherwise be undefined, and 64
    // bits leave room for adding the current frame.
    int64_t v = std::isfinite(frames) && frames < 2.0e9f ? static_cast<int64_t>(frames) : int64_t{2000000000};
    // A plain "42" is the reader's count from 1 and becomes frame 41. A time is not shifted, since
    // 0:00 is already frame 0, and neither is an offset: "+10" at frame 20 gives 30.
    if (is_relative)
        v = current + sign * v;
    else if (form == 1)
        v -= 1;
    // Judged before the limit is applied, so a frame past the end is valid and is brought down to
    // the number of frames. A negative result is returned as it is, marked not valid.
    if (valid) *valid = v >= 0;
    return static_cast<int32_t>(std::min<int64_t>(v, dn_dance_number_of_frames_get_f(document)));
}
