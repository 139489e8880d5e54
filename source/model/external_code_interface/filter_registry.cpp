/*
 * Holds the filters two levels deep: a directory of tables by kind, each a list of records by
 * format. Registration puts a record at its table's front, a lookup by format walks from there,
 * and a full call chains find, load, call and unload. A plug-in record has its library and entry
 * only between first load and last unload, while a built-in one carries its entry from
 * registration. The dialog and export wrappers at the end do not load, so their caller must hold a
 * load around them. A load or call can change the registry, so record handles are checked again
 * afterwards.
 */
#include "external_code_interface/filter_registry.h"


#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "documents/preferences.h"
#include "external_code_interface/filter_components.h"
#include "external_code_interface/library.h"
#include "file/file_formats.h"
#include "host/resources/resources.h"

// Every table and record hangs from here. After flt_filter_registry_dispose sets it back to null,
// the next lookup builds a fresh, empty directory.
DT_DATA_HNDL flt_filter_kind_directory_hndl = nullptr;

namespace {

DT_DATA_HNDL filter_data(FTL_FILTER_DATA_HNDL record) { return record.as<DT_DATA_HEADER_TYPE_STRUCT>(); }

// The entry and the library sit in 32-bit fields as registered pointer numbers.
exc_entry_type filter_entry_of(FTL_FILTER_DATA_HNDL record) {
    const uint32_t number = (*record)->entry;
    return number ? reinterpret_cast<exc_entry_type>(hm_pointer_registered_get(number)) : nullptr;
}

void filter_entry_set(FTL_FILTER_DATA_HNDL record, exc_entry_type entry) {
    // The old number is given up before a new one is stored, so setting an entry twice leaks none.
    // A null entry leaves 0, which filter_entry_of reads back as null.
    if ((*record)->entry) hm_handle_free((*record)->entry);
    (*record)->entry = entry ? hm_pointer_register(reinterpret_cast<void*>(entry)) : 0;
}

LIB_LIBRARY_TYPE* filter_library_of(FTL_FILTER_DATA_HNDL record) {
    const uint32_t number = (*record)->library;
    return number ? static_cast<LIB_LIBRARY_TYPE*>(hm_pointer_registered_get(number)) : nullptr;
}

// Clears the entry and library fields and unloads the library they held ('LIBD' sent).
void filter_library_release(FTL_FILTER_DATA_HNDL record) {
    filter_entry_set(record, nullptr);
    // The pointer is fetched before its number is freed, since that number is the record's only
    // way to the library. The fields are cleared before the unload, so code that runs during it
    // finds the record not loaded.
    LIB_LIBRARY_TYPE* library = filter_library_of(record);
    if ((*record)->library) hm_handle_free((*record)->library);
    (*record)->library = 0;
    (*record)->load_count = 0;
    lib_library_unload(library);
}

// The record's numbers freed, its library unloaded; the record itself stays for its owner.
void filter_record_empty(FTL_FILTER_DATA_HNDL record) {
    if (!hm_handle_valid(record.number())) return;
    filter_library_release(record);
}

FTL_FILTER_DATA_HNDL filter_record_at(DT_DATA_HNDL table, int32_t index) {
    return dt_data_element_hndl_get_f(table, index).as<FTL_FILTER_DATA_TYPE>();
}

void filter_name_copy(char* to, const char* from) { st_str_copy_f(to, from, FLT_NAME_SIZE); }

bool filter_import_kind(int32_t kind) {
    switch (kind) {
    case FLT_FILTER_KIND_MODEL_IMPORT:
    case FLT_FILTER_KIND_FIGURE_IMPORT:
    case FLT_FILTER_KIND_ANIMATION_IMPORT:
    case FLT_FILTER_KIND_IMAGE_IMPORT:
    case FLT_FILTER_KIND_MOVIE_IMPORT:
    case FLT_FILTER_KIND_AUDIO_IMPORT:
    case FLT_FILTER_KIND_OTHER_MOVIE_IMPORT: return true;
    default: return false;
    }
}

} // namespace

// ---- Tables ----

DT_DATA_HNDL flt_filter_kind_directory_hndl_get_f() {
    if (!flt_filter_kind_directory_hndl)
        flt_filter_kind_directory_hndl = dt_data_directory_create_f(FLT_FILTER_KIND_DIRECTORY_KIND);
    return flt_filter_kind_directory_hndl;
}

DT_DATA_HNDL flt_filter_table_hndl_get_f(int32_t kind) {
    DT_DATA_HNDL directory = flt_filter_kind_directory_hndl_get_f();
    if (!directory) return nullptr;
    // A table's data kind is the filter kind. A kind asked for the first time falls through and
    // gets an empty table appended, so even a count or a name lookup can change the directory.
    for (int32_t i = 0; i < dt_data_element_count_get_f(directory); ++i) {
        DT_DATA_HNDL table = dt_data_element_hndl_get_f(directory, i);
        if (dt_data_kind_get_f(table) == kind) return table;
    }
    return dt_data_element_add_without_template_f(directory, -1, kind, DT_DATA_HEADER_SIZE, 4,
                                                  DT_ELEMENT_KIND_DATA_HNDL);
}

void flt_filter_registry_dispose() {
    DT_DATA_HNDL directory = flt_filter_kind_directory_hndl;
    if (!directory) return;
    // Records are emptied before the tree is disposed because they hold registered numbers and
    // libraries that live outside it.
    for (int32_t t = 0; t < dt_data_element_count_get_f(directory); ++t) {
        DT_DATA_HNDL table = dt_data_element_hndl_get_f(directory, t);
        for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i)
            filter_record_empty(filter_record_at(table, i));
    }
    // Cleared first, so the global does not name a directory that is being taken down.
    flt_filter_kind_directory_hndl = nullptr;
    dt_data_dispose(directory);
}

// ---- Registration ----

void flt_filter_format_register_e(int32_t kind, int32_t format, bool external, int16_t icon_id, const char* name,
                                  exc_entry_type entry, int16_t dialog_template_id, int16_t second_id,
                                  const FM_FILE_IDENTIFIER_TYPE* file) {
    // Errors reported before are set aside: they must not stop the registry's own record work.
    const int16_t pending = em_error_count_get_f();
    em_error_count_set(0);
    DT_DATA_HNDL table = flt_filter_table_hndl_get_f(kind);
    DT_DATA_HNDL made =
        table ? dt_data_create_without_template_f(format, sizeof(FTL_FILTER_DATA_TYPE), 0, DT_ELEMENT_KIND_NULL)
              : nullptr;
    // Index 0 puts the record ahead of older ones of the same format, which it then hides from
    // lookups by format. A true answer means the table did not take the record, so it still has to
    // be disposed here.
    if (made && dt_data_element_hndl_insert_e(table, made, 0)) {
        dt_data_dispose(made);
        made = nullptr;
    }
    if (!made) {
        // An error reported by this attempt stays as the caller's sign of failure; only when there
        // is none does the earlier count come back.
        if (!em_error_occurred_f()) em_error_count_set(pending);
        return;
    }
    em_error_count_set(pending);
    const FTL_FILTER_DATA_HNDL record = made.as<FTL_FILTER_DATA_TYPE>();
    filter_name_copy((*record)->name, name);
    // The caller's icon wins, then the format's, then 2703 for a plug-in filter. A plug-in
    // registered with icon 0 for a format without an icon gets 2703.
    int32_t icon = icon_id != 0 ? icon_id : ffr_file_format_icon_large_get_f(format);
    if (external && icon == 0 && icon_id == 0) icon = FLT_ICON_EXTERNAL;
    // A format without a large icon takes over this filter's. After the 2703 case the format has
    // 2703 too, and a later filter of that format registered with icon 0 picks it up from there.
    if (ffr_file_format_icon_large_get_f(format) == 0 && icon != 0) ffr_file_format_icon_large_set(format, icon);
    (*record)->icon = icon;
    (*record)->external = external ? 1 : 0;
    // Relies on the new record's entry field being 0, as filter_entry_set frees whatever nonzero
    // number it finds there.
    filter_entry_set(record, entry);
    (*record)->dialog_template_id = dialog_template_id;
    (*record)->second_resource_id = second_id;
    (*record)->library = 0;
    (*record)->load_count = 0;
    (*record)->kind = kind;
    if (file) (*record)->file = *file;
}

void flt_filter_format_register_external_e(int32_t kind, int32_t format, const char* name,
                                           const FM_FILE_IDENTIFIER_TYPE* file, int16_t icon_id,
                                           int16_t dialog_template_id) {
    flt_filter_format_register_e(kind, format, true, icon_id, name, nullptr, dialog_template_id, 1, file);
}

void flt_filter_unregister(int32_t kind, int32_t format) {
    const FTL_FILTER_DATA_HNDL record = flt_filter_format_data_hndl_get_f(kind, format);
    if (!record) return;
    DT_DATA_HNDL table = flt_filter_table_hndl_get_f(kind);
    // The record leaves the table before its library is unloaded, so a lookup made during the
    // unload cannot find it. An older filter of the same format, hidden until now, becomes the one
    // lookups return.
    dt_data_element_deallocate_e(table, dt_data_element_data_hndl_index_get_f(table, filter_data(record)), 1);
    filter_record_empty(record);
    dt_data_dispose(filter_data(record));
}

// ---- Lookups ----

int32_t flt_filter_count_get_f(int32_t kind) { return dt_data_element_count_get_f(flt_filter_table_hndl_get_f(kind)); }

int32_t flt_filter_format_get_by_index_f(int32_t kind, int32_t index) {
    return dt_data_kind_get_f(dt_data_element_hndl_get_f(flt_filter_table_hndl_get_f(kind), index));
}

FTL_FILTER_DATA_HNDL flt_filter_format_data_hndl_get_f(int32_t kind, int32_t format) {
    DT_DATA_HNDL table = flt_filter_table_hndl_get_f(kind);
    // The record's data kind is its format code. Walking from index 0 meets the newest first, so
    // the first match is the right one even when a format was registered several times.
    for (int32_t i = 0; i < dt_data_element_count_get_f(table); ++i) {
        const FTL_FILTER_DATA_HNDL record = filter_record_at(table, i);
        if (dt_data_kind_get_f(filter_data(record)) == format) return record;
    }
    return nullptr;
}

void flt_filter_name_get(int32_t kind, int32_t format, char* text, bool long_form) {
    const FTL_FILTER_DATA_HNDL record = flt_filter_format_data_hndl_get_f(kind, format);
    if (!record || !text) return;
    char name[FLT_NAME_SIZE];
    filter_name_copy(name, (*record)->name);
    int32_t suffix = 0;
    if (long_form && filter_import_kind(kind)) suffix = FLT_STRING_IMPORT_SUFFIX;
    if (long_form && (kind == FLT_FILTER_KIND_EXPORT || kind == FLT_FILTER_KIND_IMAGE_EXPORT))
        suffix = FLT_STRING_EXPORT_SUFFIX;
    char added[256] = "";
    // With no suffix for this kind, the short form, or a string that cannot be fetched, the plain
    // name is the result. The kinds without a suffix are preference panels, failed plug-ins and
    // recorders.
    if (suffix == 0 || !st_string_get_f(added, suffix)) {
        filter_name_copy(text, name);
        return;
    }
    st_nprintf_f(text, FLT_NAME_SIZE, "%s %s", name, added);
}

bool flt_filter_kind_file_check_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t kind) {
    if (!file) return false;
    const int32_t format = ffr_file_format_get_f(file);
    // Format 0 stands for an unrecognised file, so it is turned down before the table is searched.
    return format != 0 && flt_filter_format_data_hndl_get_f(kind, format) != nullptr;
}

// ---- Loading ----

bool flt_filter_load_given_hndl_e(FTL_FILTER_DATA_HNDL record) {
    // The answer is the error state as a whole, here and below: an error left from earlier also
    // reads as true, even for a built-in record where nothing was tried.
    if (!record || !hm_handle_valid(record.number()) || !(*record)->external) return em_error_occurred_f();
    // Counted before the library test so that repeated loads are counted too. Two loads read the
    // library once and leave the count at 2; the first unload then brings it to 1 and the second
    // releases the library.
    ++(*record)->load_count;
    if ((*record)->library) return em_error_occurred_f();
    // The loader gets a copy of the file identifier, so its argument does not depend on the
    // record, which the plug-in's own code may remove during the load.
    const FM_FILE_IDENTIFIER_TYPE file = (*record)->file;
    dt_data_lock(filter_data(record));
    LIB_LIBRARY_TYPE* library = lib_library_load_f(&file);
    // The handshake may have taken the filter away; then the library goes again.
    if (!hm_handle_valid(record.number())) {
        // The record that would have owned the library is gone, so there is no count to correct
        // and nothing to unlock.
        lib_library_unload(library);
        return em_error_occurred_f();
    }
    dt_data_unlock(filter_data(record));
    if (!library) {
        --(*record)->load_count; // nothing is held, so nothing is owed
        return em_error_occurred_f();
    }
    (*record)->library = hm_pointer_register(library);
    // The entry becomes available only here, taken from the library; until then
    // flt_filter_function_get_f answers null for a plug-in filter.
    filter_entry_set(record, library->main);
    return em_error_occurred_f();
}

void flt_filter_unload_given_hndl(FTL_FILTER_DATA_HNDL record) {
    // A record without a library owes nothing, which covers built-in filters and failed loads, so
    // an unload may follow every load without asking how it went.
    if (!record || !hm_handle_valid(record.number()) || !(*record)->library) return;
    if (--(*record)->load_count > 0) return;
    filter_library_release(record);
}

FTL_FILTER_DATA_HNDL flt_filter_load_f(int32_t kind, int32_t format) {
    const FTL_FILTER_DATA_HNDL record = flt_filter_format_data_hndl_get_f(kind, format);
    if (record) flt_filter_load_given_hndl_e(record);
    return record;
}

void flt_filter_unload(int32_t kind, int32_t format) {
    // This goes by kind and format, not by the record loaded. If a newer filter of that format was
    // registered since the load, the newer one is found; a caller that may meet this should keep
    // the handle and use flt_filter_unload_given_hndl.
    flt_filter_unload_given_hndl(flt_filter_format_data_hndl_get_f(kind, format));
}

exc_entry_type flt_filter_function_get_f(FTL_FILTER_DATA_HNDL record) {
    // The handle may outlive its record, so it is tested before the entry is read.
    return record && hm_handle_valid(record.number()) ? filter_entry_of(record) : nullptr;
}

void flt_filter_resource_module_current_set(FTL_FILTER_DATA_HNDL record) {
    if (!record || !(*record)->external) return;
    // A module number of 0 leaves the current module as it was.
    if (const int32_t module = lib_resource_module_get_f(filter_library_of(record)))
        hr_module_current_set(static_cast<int16_t>(module));
}

// ---- Calling ----

int32_t flt_filter_load_and_call_f(int32_t kind, int32_t format, int32_t selector, intptr_t a1, intptr_t a2,
                                   intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8) {
    const FTL_FILTER_DATA_HNDL record = flt_filter_load_f(kind, format);
    if (!record) return EXC_ANSWER_FAILED;
    const int32_t answer =
        exc_external_function_call_f(flt_filter_function_get_f(record), selector, a1, a2, a3, a4, a5, a6, a7, a8);
    // The very record loaded is let go (a filter registered meanwhile under the same format is
    // not the one holding the load); a record taken away during the call is ignored.
    flt_filter_unload_given_hndl(record);
    return answer;
}

int32_t flt_filter_load_and_call_all_filters_f(int32_t kind, int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3,
                                               intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8,
                                               bool stop_on_success) {
    const int32_t count = flt_filter_count_get_f(kind);
    em_first_failure_class reason;
    exc_entry_type last_built_in = nullptr;
    // Kept outside the loop because the component filters are offered the format it ends on: that
    // of the table's last filter, or 0 for an empty table.
    int32_t format = 0;
    for (int32_t i = 0; i < count; ++i) {
        format = flt_filter_format_get_by_index_f(kind, i);
        const FTL_FILTER_DATA_HNDL record = flt_filter_format_data_hndl_get_f(kind, format);
        if (record && !(*record)->external) {
            const exc_entry_type entry = filter_entry_of(record);
            // Only built-in entries are compared, and a plug-in filter in between does not reset
            // the memory. For the order X, X, plug-in, X, the entry X is called once and the
            // plug-in once.
            if (entry == last_built_in) continue;
            last_built_in = entry;
        }
        const int32_t answer = flt_filter_load_and_call_f(kind, format, selector, a1, a2, a3, a4, a5, a6, a7, a8);
        if (stop_on_success && answer == EXC_ANSWER_DONE) return EXC_ANSWER_DONE;
        reason.take();
    }
    const int32_t answer = flc_load_and_call_component_filters(kind, format, selector, a1, a2, a3, a4, a5, a6, a7, a8);
    // Taken after all the others, so the component filters' errors reach the caller only if no
    // filter before them reported any.
    reason.take();
    reason.give_back();
    return answer;
}

int32_t flt_filter_load_and_call_all_filters_with_probable_format_f(int32_t kind, int32_t* probable_format,
                                                                    int32_t selector, intptr_t a1, intptr_t a2,
                                                                    intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                                                    intptr_t a7, intptr_t a8) {
    int32_t none = 0;
    // With a null pointer the local zero stands in, so the rest can read and write the probable
    // format without further tests.
    int32_t* probable = probable_format ? probable_format : &none;
    em_first_failure_class reason;
    int32_t answer = EXC_ANSWER_FAILED;
    // Format 0 skips this call and leaves the answer at failed, which sends control on to the
    // loop.
    if (*probable != 0) answer = flt_filter_load_and_call_f(kind, *probable, selector, a1, a2, a3, a4, a5, a6, a7, a8);
    if (answer == EXC_ANSWER_DONE) return answer;
    reason.take();
    const int32_t count = flt_filter_count_get_f(kind);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t format = flt_filter_format_get_by_index_f(kind, i);
        // The probable filter has had its turn. With probable format A and a table of B, A, C, the
        // calls run A, B, C; if C answers 0, C is written back.
        if (format == *probable) continue;
        answer = flt_filter_load_and_call_f(kind, format, selector, a1, a2, a3, a4, a5, a6, a7, a8);
        // The attempts that failed before are forgotten; what the one that read left stays.
        if (answer == EXC_ANSWER_DONE) {
            *probable = format;
            return answer;
        }
        reason.take();
    }
    // The probable format is still the caller's here, since the loop changes it only when it
    // returns. A component filter that succeeds leaves it unchanged.
    answer = flc_load_and_call_component_filters(kind, *probable, selector, a1, a2, a3, a4, a5, a6, a7, a8);
    if (answer == EXC_ANSWER_DONE) return answer;
    reason.take();
    reason.give_back();
    return answer;
}

// ---- Per-filter settings ----

DT_DATA_HNDL fdt_filter_export_file_directory_get_f(intptr_t globals) {
    // The reverse of filter_word, which sends a directory's handle number as the word.
    return DT_DATA_HNDL(static_cast<uint32_t>(globals));
}

DT_DATA_HNDL fdt_filter_data_get_f(DT_DATA_HNDL directory, int32_t kind, int32_t id) {
    if (!directory) return nullptr;
    // The directory's own record comes first, so settings already changed there win over the
    // stored preferences. Once copied in, the preferences' record is found here on the next
    // request.
    if (DT_DATA_HNDL found = dt_data_element_hndl_find_f(directory, kind, id)) return found;
    DT_DATA_HNDL stored = pf_preferences_hndl_find_f(kind, id);
    return stored ? dt_data_element_insert_duplicate_e(directory, stored, 0) : nullptr;
}

DT_DATA_HNDL fdt_filter_data_add_f(DT_DATA_HNDL directory, int32_t kind, int32_t id, int32_t size,
                                   int32_t element_size) {
    if (!directory) return nullptr;
    // No search is made for a record of the same kind and id, so adding twice leaves two. The id
    // is set afterwards because the add call takes only the kind.
    DT_DATA_HNDL record =
        dt_data_element_add_without_template_f(directory, -1, kind, size, element_size, DT_ELEMENT_KIND_GENERIC);
    if (record) dt_data_id_set(record, id);
    return record;
}

// ---- One filter's dialog and export calls ----

namespace {

int32_t filter_call(FTL_FILTER_DATA_HNDL filter, int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                    intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8) {
    // Nothing is loaded here. A plug-in filter that is not held loaded has a null entry, and the
    // call then answers 0 without reaching the filter.
    return exc_external_function_call_f(flt_filter_function_get_f(filter), selector, a1, a2, a3, a4, a5, a6, a7, a8);
}

intptr_t filter_word(DT_DATA_HNDL record) { return static_cast<intptr_t>(record.number()); }

// Handed over as the eighth word by the set-up, item-hit and output calls, so one entry serving
// several formats can tell which is meant. The other wrappers send 0 there.
intptr_t filter_format_of(FTL_FILTER_DATA_HNDL filter) { return dt_data_kind_get_f(filter_data(filter)); }

} // namespace

uint8_t cfl_call_filter_dialog_initialize_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, void* panel,
                                            int16_t item_base, intptr_t panel_value,
                                            const FM_FILE_IDENTIFIER_TYPE* file, intptr_t second_panel_value) {
    // Only the low byte of the answer survives: 5, not handled, still arrives as 5, but 256 would
    // arrive as 0.
    return static_cast<uint8_t>(filter_call(
        filter, ZV_SELECTOR_PANEL_INITIALIZE, filter_word(globals), reinterpret_cast<intptr_t>(panel), item_base,
        panel_value, reinterpret_cast<intptr_t>(file), second_panel_value, 0, filter_format_of(filter)));
}

void cfl_call_filter_dialog_cleanup(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, void* panel, int16_t item_base) {
    if (filter)
        filter_call(filter, ZV_SELECTOR_PANEL_CLEANUP, filter_word(globals), reinterpret_cast<intptr_t>(panel),
                    item_base, 0, 0, 0, 0, 0);
}

uint8_t cfl_call_filter_dialog_item_hit_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, void* panel,
                                          int16_t item_base, int16_t* item) {
    // The item goes over as an address, not a value, so the filter can change the caller's number.
    return static_cast<uint8_t>(filter_call(filter, ZV_SELECTOR_ITEM_HIT, filter_word(globals),
                                            reinterpret_cast<intptr_t>(panel), item_base,
                                            reinterpret_cast<intptr_t>(item), 0, 0, 0, filter_format_of(filter)));
}

uint8_t cfl_call_filter_dimensions_visable_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals) {
    return static_cast<uint8_t>(
        filter_call(filter, ZV_SELECTOR_DIMENSIONS_SHOWN, filter_word(globals), 0, 0, 0, 0, 0, 0, 0));
}

int16_t cfl_call_filter_output_do_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, int32_t document,
                                    const FM_FILE_IDENTIFIER_TYPE* file) {
    // The document number is cut to 16 signed bits, so it must lie between -32768 and 32767 to
    // arrive unchanged; 70000 would arrive as 4464.
    return static_cast<int16_t>(filter_call(filter, ZV_SELECTOR_OUTPUT, filter_word(globals),
                                            static_cast<int16_t>(document), reinterpret_cast<intptr_t>(file), 0, 0, 0,
                                            0, filter_format_of(filter)));
}

uint8_t cfl_call_filter_inbetween_frames_not_visable_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals) {
    return static_cast<uint8_t>(
        filter_call(filter, ZV_SELECTOR_INBETWEENS_HIDDEN, filter_word(globals), 0, 0, 0, 0, 0, 0, 0));
}

bool cfl_call_filter_display_save_file_dialog_query_f(FTL_FILTER_DATA_HNDL filter) {
    const int32_t answer = filter_call(filter, ZV_SELECTOR_SAVE_DIALOG_WANTED, 0, 0, 0, 0, 0, 0, 0, 0);
    // Answers 1 and 5 give true and 0 gives false. Apart from 5, only the low byte counts, so 256
    // gives false as well.
    return answer == EXC_ANSWER_NOT_HANDLED || static_cast<uint8_t>(answer) != 0;
}
