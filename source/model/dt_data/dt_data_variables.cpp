/*
 * Keeps small facts about a record inside it as child records: version stamps with a message,
 * named properties, and numeric variables of six types; a separate kind of record lists active
 * flags by key. Versions and names carry an id and a text of one-byte elements. Variables need two
 * cooperating children: a store for each value type, where the values of different variables lie
 * end to end, and one directory whose entries give type, offset and count for an id. Reads and
 * writes go through the directory, so an entry and its stretch of the store must agree.
 */
#include "dt_data/dt_data_variables.h"

#include <cstring>

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dt_data/dt_data_internal.h"

namespace {

constexpr int32_t NEEDS_NEWER_PROGRAM_STRING = 15093;
constexpr int32_t VERSION_WARNING_STRING = 15094;
// version_texts and dtvr_data_version_warning_get_f write texts of up to this many bytes into
// buffers that arrive without a size, so a caller must provide at least this much room.
constexpr int32_t TEXT_LENGTH = 256;

// A child made without template with the small header and one-byte or typed plain elements.
DT_DATA_HNDL child_add(DT_DATA_HNDL record, int32_t kind, int32_t size, int32_t element_size) {
    return dt_data_element_add_without_template_f(record, -1, kind, size, element_size, DT_ELEMENT_KIND_GENERIC);
}

// Whether the record keeps a text: one-byte elements (a record read from a damaged file may not).
bool text_record(DT_DATA_HNDL record) { return hdr(record).element_size == 1; }

// Replaces the elements of a one-byte-element record by the text and its NUL.
bool text_set(DT_DATA_HNDL record, const char* text) {
    // The old elements go before the new ones are inserted, so the old text is lost even when the
    // insert then fails. A null text is stored like an empty one, as a single NUL; "abc" becomes 4
    // elements.
    if (!text_record(record)) return false;
    if (!text) text = "";
    if (dt_data_element_count_set_e(record, 0)) return false;
    return !dt_data_elements_insert_e(record, text, -1, static_cast<int32_t>(std::strlen(text)) + 1);
}

// The text of a one-byte-element record, cut to the out buffer; false when it does not fit.
bool text_get(DT_DATA_HNDL record, char* out, int32_t size) {
    if (!record || !out || size <= 0 || hdr(record).element_size != 1) return false;
    int32_t count = hdr(record).element_count;
    // The count normally includes the stored NUL, and one more byte is needed for the NUL written
    // below: "abc" with its 4 elements needs a buffer of 5. A text that is too long is refused
    // whole, not shortened.
    if (count >= size) return false;
    if (count > 0) std::memcpy(out, dt_data_element_index_ptr_get_f(record, 0), static_cast<size_t>(count));
    out[count] = 0; // a text stored without its NUL still ends
    return true;
}

// --- versions -----------------------------------------------------------------------------

bool version_room(DT_DATA_HNDL record) {
    return hdr(record).fixed_size >= DT_DATA_SMALL_HEADER_SIZE + static_cast<int32_t>(sizeof(VR_VERSION_TYPE_STRUCT));
}

// The version lies directly behind the small header in the fixed part. When the fixed part is too
// short `out` stays untouched, and version_texts then leaves its version string empty.
bool version_read(DT_DATA_HNDL record, VR_VERSION_TYPE_STRUCT* out) {
    if (!version_room(record)) return false;
    std::memcpy(out, *record.as<char>() + DT_DATA_SMALL_HEADER_SIZE, sizeof *out);
    return true;
}

// The record's message and its version as text, for the two version strings.
void version_texts(DT_DATA_HNDL record, char* message, char* version) {
    message[0] = version[0] = 0;
    char stored[TEXT_LENGTH];
    if (text_get(record, stored, TEXT_LENGTH)) st_str_copy_f(message, stored, TEXT_LENGTH);
    VR_VERSION_TYPE_STRUCT v{};
    if (version_read(record, &v)) vr_version_string_get_f(&v, version, TEXT_LENGTH);
}

// --- typed variables ----------------------------------------------------------------------

DT_DATA_HNDL store_get(DT_DATA_HNDL record, int32_t type) {
    // Each value type has a store kind of its own, the base kind plus the type number, so a type
    // leads straight to its store.
    return dt_data_field_hndl_get_f(record, DT_DATA_KIND_VARIABLE_STORE + type);
}

// The form is told by the element size and not by the directory's kind; reading and adding entries
// both rely on this one test.
bool large_entries(DT_DATA_HNDL directory) { return hdr(directory).element_size == 16; }

// The directory's entry n in the large form, whatever its stored form.
bool entry_read(DT_DATA_HNDL directory, int32_t n, DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE* out) {
    const char* at = dt_data_element_index_ptr_get_f(directory, n);
    if (large_entries(directory)) {
        std::memcpy(out, at, sizeof *out);
        return true;
    }
    // A shorter element would be read past its end. A longer one passes, and only its leading
    // bytes are used; dtv_data_variable_add_f is stricter and wants the exact size.
    if (hdr(directory).element_size < static_cast<int32_t>(sizeof(DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE)))
        return false;
    DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE small;
    std::memcpy(&small, at, sizeof small);
    *out = {small.id, small.type, small.offset, small.count};
    return true;
}

// T comes from the type of the fallback and sets the byte size asked for. The fallback is returned
// for a missing id and also for a variable of another size, so the caller cannot tell the two
// apart.
template <class T>
T value_get(DT_DATA_HNDL record, int32_t id, T fallback) {
    T value;
    return dtv_data_variable_get_f(record, id, &value, sizeof value) ? value : fallback;
}

// --- active flags -------------------------------------------------------------------------

bool active_elements(DT_DATA_HNDL record) {
    // An element must reach at least to its flag byte. The key lies before the flag, so an element
    // that passes can also be searched by active_find.
    return record && hdr(record).element_size >= static_cast<int32_t>(offsetof(DT_DATA_ACTIVE_TYPE, active) + 1);
}

// Call it only after active_elements has accepted the record: neither the record nor its element
// size is tested here. The first entry with the key wins; -1 means it is not listed.
int32_t active_find(DT_DATA_HNDL record, int32_t key) {
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        int32_t kind;
        std::memcpy(&kind, dt_data_element_index_ptr_get_f(record, i), sizeof kind);
        if (kind == key) return i;
    }
    return -1;
}

} // namespace

// Versions ---------------------------------------------------------------------------------
DT_DATA_HNDL dtvr_data_version_add_f(DT_DATA_HNDL record, int32_t id, const VR_VERSION_TYPE_STRUCT* version,
                                     const char* message) {
    if (!record || !version) return nullptr;
    DT_DATA_HNDL v = dt_data_element_hndl_find_f(record, DT_DATA_KIND_VERSION, id);
    // One read from a damaged file that cannot hold a version and its text is made anew.
    if (v && !(version_room(v) && text_record(v))) {
        dt_data_element_data_hndl_delete(record, v);
        v = nullptr;
    }
    if (!v) v = child_add(record, DT_DATA_KIND_VERSION, DTVR_FIXED_SIZE, 1);
    // A record just made has not been tested yet, and the copy below writes the whole version
    // behind the header, so the room must be certain at this point.
    if (!v || !version_room(v)) return nullptr;
    std::memcpy(*v.as<char>() + DT_DATA_SMALL_HEADER_SIZE, version, sizeof *version);
    dt_data_id_set(v, id);
    return text_set(v, message) ? v : nullptr;
}

// Answers the stored record only when `version` is less than the version in it: program 2 against
// stored 3 gives the record, 3 against 3 gives null. Null also stands for a missing or unreadable
// record, so callers take it as no objection.
DT_DATA_HNDL dtvr_data_version_compatable_search_f(DT_DATA_HNDL record, int32_t id,
                                                   const VR_VERSION_TYPE_STRUCT* version) {
    DT_DATA_HNDL v = dt_data_element_hndl_find_f(record, DT_DATA_KIND_VERSION, id);
    VR_VERSION_TYPE_STRUCT stored{};
    if (!v || !version || !version_read(v, &stored)) return nullptr;
    return vr_version_compare_f(version, VR_LESS, &stored) ? v : nullptr;
}

// False only when the stored oldest reader is newer than the program, and the error has then been
// reported already. A program without a version of its own accepts the record.
bool dtvr_data_version_compatable_check_f(DT_DATA_HNDL record) {
    VR_VERSION_TYPE_STRUCT program{};
    if (!vr_version_get_f(&program)) return true;
    DT_DATA_HNDL v = dtvr_data_version_compatable_search_f(record, DTVR_ID_OLDEST_READER, &program);
    if (!v) return true;
    char message[TEXT_LENGTH], version[TEXT_LENGTH];
    version_texts(v, message, version);
    em_error_report_with_string_resource(NEEDS_NEWER_PROGRAM_STRING, message, version);
    return false;
}

bool dtvr_data_version_warning_get_f(DT_DATA_HNDL record, char* text) {
    VR_VERSION_TYPE_STRUCT program{};
    if (!text || !vr_version_get_f(&program)) return false;
    DT_DATA_HNDL v = dtvr_data_version_compatable_search_f(record, DTVR_ID_WARNING, &program);
    if (!v) return false;
    char format[TEXT_LENGTH], message[TEXT_LENGTH], version[TEXT_LENGTH];
    version_texts(v, message, version);
    if (st_string_get_f(format, VERSION_WARNING_STRING)) st_nprintf_f(text, TEXT_LENGTH, format, message, version);
    // The texts were copied out above, so the record can go now; a later call will not find it and
    // repeat the warning.
    dt_data_element_data_hndl_delete(record, v);
    return true;
}

// Typed variables --------------------------------------------------------------------------
int32_t dtv_type_size_get_f(int32_t type) {
    // Indexed by the type number, so the order must follow the DTV_TYPE values. The 0 for an
    // unknown type is what the functions that add stores and variables test to refuse it.
    static constexpr int32_t sizes[] = {1, 1, 2, 4, 4, 8};
    return type >= DTV_TYPE_CHAR && type <= DTV_TYPE_DOUBLE ? sizes[type] : 0;
}

const dtd_field_entry_type* dtv_type_declaration_table_get_f(int32_t type) {
    switch (type) {
    case DTV_TYPE_CHAR: return char_dtd_type;
    case DTV_TYPE_BOOLEAN: return boolean_dtd_type;
    case DTV_TYPE_SHORT: return short_dtd_type;
    case DTV_TYPE_LONG: return long_dtd_type;
    case DTV_TYPE_FLOAT: return float_dtd_type;
    case DTV_TYPE_DOUBLE: return en_short_double_type_dtd_type;
    default: return nullptr;
    }
}

DT_DATA_HNDL dtv_data_store_directory_hndl_get_f(DT_DATA_HNDL record) {
    if (DT_DATA_HNDL large = dt_data_field_hndl_get_f(record, DT_DATA_KIND_VARIABLE_DIRECTORY_LARGE)) return large;
    return dt_data_field_hndl_get_f(record, DT_DATA_KIND_VARIABLE_DIRECTORY_SMALL);
}

// Makes sure that both the store of this type and the directory exist. `large` matters only when
// the directory has to be made; one already present keeps its form, since its entries are laid out
// in it.
bool dtv_data_variable_store_add_f(DT_DATA_HNDL record, int32_t type, boolean large) {
    int32_t size = dtv_type_size_get_f(type);
    if (!record || size == 0) return false;
    DT_DATA_HNDL store = store_get(record, type);
    bool store_added = false;
    if (!store) {
        store = child_add(record, DT_DATA_KIND_VARIABLE_STORE + type, DT_DATA_SMALL_HEADER_SIZE, size);
        store_added = store != nullptr;
    }
    if (!store) return false;
    if (dtv_data_store_directory_hndl_get_f(record)) return true;
    DT_DATA_HNDL directory =
        large ? child_add(record, DT_DATA_KIND_VARIABLE_DIRECTORY_LARGE, DT_DATA_SMALL_HEADER_SIZE, 16)
              : child_add(record, DT_DATA_KIND_VARIABLE_DIRECTORY_SMALL, DT_DATA_SMALL_HEADER_SIZE, 4);
    if (directory) return true;
    // Only a store made by this call is taken back. One that was there before may hold values of
    // other variables.
    if (store_added) dt_data_element_data_hndl_delete(record, store);
    return false;
}

bool dtv_data_variable_directory_entry_get_f(DT_DATA_HNDL record, int32_t id, int32_t* type, int32_t* count,
                                             int32_t* offset, int32_t* bytes) {
    DT_DATA_HNDL directory = dtv_data_store_directory_hndl_get_f(record);
    if (!directory) return false;
    // The first entry with the id wins, and an unreadable entry ends the search. Any out pointer
    // may be null. The offset counts elements of the store, not bytes: a long at offset 3 begins
    // 12 bytes in.
    for (int32_t i = 0; i < hdr(directory).element_count; ++i) {
        DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE e;
        if (!entry_read(directory, i, &e)) return false;
        if (e.id != id) continue;
        if (type) *type = e.type;
        if (count) *count = e.count;
        if (offset) *offset = e.offset;
        if (bytes) *bytes = static_cast<int32_t>(static_cast<int64_t>(e.count) * dtv_type_size_get_f(e.type));
        return true;
    }
    return false;
}

bool dtv_data_variable_get_f(DT_DATA_HNDL record, int32_t id, void* out, int32_t length) {
    int32_t type = 0, count = 0, offset = 0, bytes = 0;
    // The match is by total bytes and not by type, which the caller does not pass: three shorts
    // need a length of exactly 6. A float read through the long getter therefore passes and gives
    // its bit pattern.
    if (!record || !out || !dtv_data_variable_directory_entry_get_f(record, id, &type, &count, &offset, &bytes) ||
        bytes != length)
        return false;
    return dt_data_elements_get_f(store_get(record, type), out, offset, count, length);
}

double dtv_data_variable_double_get_f(DT_DATA_HNDL record, int32_t id, double fallback) {
    return value_get(record, id, fallback);
}
float dtv_data_variable_float_get_f(DT_DATA_HNDL record, int32_t id, float fallback) {
    return value_get(record, id, fallback);
}
int32_t dtv_data_variable_long_get_f(DT_DATA_HNDL record, int32_t id, int32_t fallback) {
    return value_get(record, id, fallback);
}
int16_t dtv_data_variable_short_get_f(DT_DATA_HNDL record, int32_t id, int16_t fallback) {
    return value_get(record, id, fallback);
}
char dtv_data_variable_char_get_f(DT_DATA_HNDL record, int32_t id, char fallback) {
    return value_get(record, id, fallback);
}

// Appends without looking whether the id is already listed. A second entry would stay hidden
// behind the first in lookups, so use dtv_data_variable_set_f when the id may exist.
bool dtv_data_variable_add_f(DT_DATA_HNDL record, int32_t id, const void* values, int32_t type, int32_t count) {
    if (!record || count < 0 || (count > 0 && !values) || dtv_type_size_get_f(type) == 0) return false;
    DT_DATA_HNDL store = store_get(record, type);
    DT_DATA_HNDL directory = dtv_data_store_directory_hndl_get_f(record);
    if (!store || !directory) {
        if (!dtv_data_variable_store_add_f(record, type, true)) return false;
        store = store_get(record, type);
        directory = dtv_data_store_directory_hndl_get_f(record);
    }
    if (!store || !directory || em_error_occurred_f()) return false;
    // Taken before the insert, as the new values go to the end: with 5 floats stored, 3 more get
    // offset 5 and fill elements 5 to 7.
    int32_t offset = hdr(store).element_count;
    char entry[sizeof(DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE)];
    if (large_entries(directory)) {
        DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE e{id, type, offset, count};
        std::memcpy(entry, &e, sizeof e);
    } else if (hdr(directory).element_size == static_cast<int32_t>(sizeof(DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE))) {
        DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE e{static_cast<int8_t>(id), static_cast<int8_t>(type),
                                                  static_cast<int8_t>(offset), static_cast<int8_t>(count)};
        std::memcpy(entry, &e, sizeof e);
    } else {
        return false; // a damaged directory takes no entries
    }
    if (dt_data_element_insert_e(directory, entry, -1)) return false;
    // The entry went in first, so when the values cannot follow it is removed again; otherwise it
    // would point at elements that are not there. A count of 0 leaves an entry without values.
    if (count > 0 && dt_data_elements_insert_e(store, values, -1, count)) {
        dt_data_element_delete_e(directory, -1);
        return false;
    }
    return true;
}

bool dtv_data_variable_set_f(DT_DATA_HNDL record, int32_t id, const void* values, int32_t type, int32_t count) {
    int32_t stored_type = 0, stored_count = 0, offset = 0;
    if (!dtv_data_variable_directory_entry_get_f(record, id, &stored_type, &stored_count, &offset, nullptr))
        return dtv_data_variable_add_f(record, id, values, type, count);
    // Values are overwritten in place and the next variable begins right behind them, so neither
    // the type nor the count of an existing variable can change.
    if (stored_type != type || stored_count != count) {
        em_log_printf("dtv_data_variable_set_f:type %ld!=%ld or count %ld!=%ld", stored_type, type, stored_count,
                      count);
        return false;
    }
    DT_DATA_HNDL store = store_get(record, type);
    // The directory may disagree with the store, so the stretch is checked before writing. The sum
    // is made in 64 bits because a large offset plus count could overflow 32.
    if (!values || !store || offset < 0 || static_cast<int64_t>(offset) + count > hdr(store).element_count)
        return false;
    dt_data_elements_set(store, values, offset, count);
    return true;
}

// The single-value setters create a missing id, but refuse one of another type even when the size
// is equal: a boolean variable can be read by the char getter yet not set by the char setter.
bool dtv_data_variable_double_set_f(DT_DATA_HNDL record, int32_t id, double value) {
    return dtv_data_variable_set_f(record, id, &value, DTV_TYPE_DOUBLE, 1);
}
bool dtv_data_variable_float_set_f(DT_DATA_HNDL record, int32_t id, float value) {
    return dtv_data_variable_set_f(record, id, &value, DTV_TYPE_FLOAT, 1);
}
bool dtv_data_variable_long_set_f(DT_DATA_HNDL record, int32_t id, int32_t value) {
    return dtv_data_variable_set_f(record, id, &value, DTV_TYPE_LONG, 1);
}
bool dtv_data_variable_short_set_f(DT_DATA_HNDL record, int32_t id, int16_t value) {
    return dtv_data_variable_set_f(record, id, &value, DTV_TYPE_SHORT, 1);
}
bool dtv_data_variable_char_set_f(DT_DATA_HNDL record, int32_t id, char value) {
    return dtv_data_variable_set_f(record, id, &value, DTV_TYPE_CHAR, 1);
}

// Names ------------------------------------------------------------------------------------
int32_t dtp_data_property_name_add_f(DT_DATA_HNDL record, const char* name, int32_t id) {
    if (!record) return -1;
    // Counted before the child is added, so a name put into a record of 3 elements gets id 3.
    if (id == -1) id = dt_data_element_count_get_f(record);
    DT_DATA_HNDL child = child_add(record, DT_DATA_KIND_PROPERTY_NAME, DT_DATA_SMALL_HEADER_SIZE, 1);
    if (!child) return -1;
    dt_data_id_set(child, id);
    if (text_set(child, name)) return id;
    // A name without its text is not left behind; the child made above goes again.
    dt_data_element_data_hndl_delete(record, child);
    return -1;
}

bool dtp_data_property_name_hndl_name_get_f(DT_DATA_HNDL name_record, char* out, int32_t size) {
    return text_get(name_record, out, size);
}

DT_DATA_HNDL dtp_data_property_name_hndl_get_f(DT_DATA_HNDL record, const char* name) {
    // Only direct children are compared, and only when the elements are record handles. The length
    // limit matches the buffer below, which could not hold a longer stored name.
    if (!record || !name || std::strlen(name) >= TEXT_LENGTH || hdr(record).element_kind != DT_ELEMENT_KIND_DATA_HNDL)
        return nullptr;
    for (int32_t i = 0; i < hdr(record).element_count; ++i) {
        DT_DATA_HNDL child = dt_data_element_hndl_get_f(record, i);
        char text[TEXT_LENGTH];
        if (child && hdr(child).kind == DT_DATA_KIND_PROPERTY_NAME && text_get(child, text, TEXT_LENGTH) &&
            std::strcmp(text, name) == 0)
            return child;
    }
    return nullptr;
}

int32_t dtp_data_property_id_get_f(DT_DATA_HNDL record, const char* name) {
    DT_DATA_HNDL child = dtp_data_property_name_hndl_get_f(record, name);
    return child ? dt_data_id_get_f(child) : -1;
}

bool dtp_data_name_get_f(DT_DATA_HNDL record, char* out, int32_t size) {
    return dtp_data_property_name_get_f(record, out, DT_DATA_PROPERTY_ID_NAME, size);
}

// Here `id` comes before `size`, and both are int32_t, so swapped arguments would compile without
// complaint.
bool dtp_data_property_name_get_f(DT_DATA_HNDL record, char* out, int32_t id, int32_t size) {
    return text_get(dt_data_element_hndl_find_f(record, DT_DATA_KIND_PROPERTY_NAME, id), out, size);
}

bool dtp_data_name_set_f(DT_DATA_HNDL record, const char* name) {
    return dtp_data_property_name_set_f(record, name, DT_DATA_PROPERTY_ID_NAME) != -1;
}

// Returns the id in use, or -1 on failure. When `id` is -1 and no such name exists, the add picks
// the id, so the result may differ from what was passed.
int32_t dtp_data_property_name_set_f(DT_DATA_HNDL record, const char* name, int32_t id) {
    DT_DATA_HNDL child = dt_data_element_hndl_find_f(record, DT_DATA_KIND_PROPERTY_NAME, id);
    if (child && !text_record(child)) {
        dt_data_element_data_hndl_delete(record, child); // from a damaged file: made anew
        child = nullptr;
    }
    if (!child) return dtp_data_property_name_add_f(record, name, id);
    return text_set(child, name) ? id : -1;
}

// Active flags -----------------------------------------------------------------------------
DT_DATA_HNDL ac_data_active_create_f() { return dt_data_create_f(DT_DATA_KIND_DATA_ACTIVE, 0, 0); }

// Active is the default: a missing record, elements too short for a flag and an unlisted key all
// answer true. Only a listed key with a zero flag is inactive.
bool ac_data_active_get_f(DT_DATA_HNDL record, int32_t key) {
    if (!active_elements(record)) return true;
    int32_t at = active_find(record, key);
    return at < 0 || dt_data_element_index_ptr_get_f(record, at)[offsetof(DT_DATA_ACTIVE_TYPE, active)] != 0;
}

// Returns the error state, so true means failure. A record that cannot hold flags is passed over
// without raising an error of its own.
bool ac_data_active_set_e(DT_DATA_HNDL record, int32_t key, boolean active) {
    if (!active_elements(record)) return em_error_occurred_f();
    int32_t at = active_find(record, key);
    if (at >= 0) {
        dt_data_element_index_ptr_get_f(record, at)[offsetof(DT_DATA_ACTIVE_TYPE, active)] = static_cast<char>(active);
        return em_error_occurred_f();
    }
    // An existing flag can be changed in a longer element, but a new entry is copied in whole and
    // so needs elements of exactly its size.
    if (hdr(record).element_size != static_cast<int32_t>(sizeof(DT_DATA_ACTIVE_TYPE))) return em_error_occurred_f();
    DT_DATA_ACTIVE_TYPE element{key, active, 0};
    return dt_data_element_insert_e(record, reinterpret_cast<const char*>(&element), -1);
}

// Returns the number of entries changed, not an error state. Keys that are not listed are not
// added, so after setting all to false they still count as active.
int32_t ac_data_active_set_all_e(DT_DATA_HNDL record, boolean active) {
    if (!active_elements(record)) return 0;
    for (int32_t i = 0; i < hdr(record).element_count; ++i)
        dt_data_element_index_ptr_get_f(record, i)[offsetof(DT_DATA_ACTIVE_TYPE, active)] = static_cast<char>(active);
    return hdr(record).element_count;
}
