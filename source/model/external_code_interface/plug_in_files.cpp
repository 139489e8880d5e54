/*
 * Loads a plug-in library, makes the one 'FREG' call through its entry and unloads it again, with
 * a folder loop that feeds items in one by one. The error stack links the steps: what the load
 * leaves there decides whether a failed file is listed with its message or passed over silently.
 */
#include "external_code_interface/plug_in_files.h"

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/utilities.h"
#include "external_code_interface/filter_registry.h"
#include "external_code_interface/library.h"
#include "file/folders.h"

uint8_t flt_filter_file_register_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!file || !fm_file_visable_get_f(file)) return 0;
    char name[256];
    fmi_file_identifier_name_get_f(file, name, sizeof name);
    LIB_LIBRARY_TYPE* library = lib_library_load_f(file);
    if (library) {
        em_error_reset();
        em_log_printf("flt_filter_file_register_f");
        em_log_printf("%s", name);
        const int32_t answer = exc_external_function_call_f(library->main, ZV_SELECTOR_REGISTER,
                                                            reinterpret_cast<intptr_t>(file), 0, 0, 0, 0, 0, 0, 0);
        lib_library_unload(library);
        return static_cast<uint8_t>(answer);
    }
    if (!em_error_occurred_f()) return 0;
    char message[EM_MESSAGE_LENGTH];
    em_error_message_get(message, sizeof message);
    em_error_reset();
    char listed[FLT_NAME_SIZE];
    st_nprintf_f(listed, FLT_NAME_SIZE, "%s :%s", name, message);
    // The count so far serves as the format, so the first failed file is listed under 0 and the
    // next under 1.
    flt_filter_format_register_e(FLT_FILTER_KIND_FAILED_PLUG_IN, flt_filter_count_get_f(FLT_FILTER_KIND_FAILED_PLUG_IN),
                                 false, FLT_ICON_FAILED_PLUG_IN, listed, nullptr, FLT_TEMPLATE_FAILED_PLUG_IN, 0, file);
    return 0;
}

void flt_directory_filter_files_register(const DIR_DIRECTORY_IDENTIFIER_TYPE* directory) {
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE item;
    while (!ut_option_key_down_f() && dir_file_next_get_f(directory, &index, nullptr, &item))
        flt_filter_file_register_f(&item);
    // Needed after an early stop too, when the search is still under way.
    dir_directory_search_ref_dispose(index);
}
