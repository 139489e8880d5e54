// Opens arbitrary bytes as a stance palette file and uses it as its windows and the Palettes
// menu do: every stance's id, name and pose and the poses beside it (the first 64), a search by
// name, the drawing style, the next id, the figure; then renames the first stance, saves the
// palette and opens the saved file again, which must open as a palette of as many stances. A
// refused file leaves an error; a file of another kind is closed unused; nothing may stay
// allocated.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "dance/key_frame.h"
#include "dance/stance_palette.h"
#include "document_setup.h"

namespace {

std::string folder;

// What the palette's windows and menu read of it: each stance, and the poses between them.
void palette_use(int32_t document) {
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(document);
    const int32_t count = sn_stance_count_get_f(palette);
    char name[SN_NAME_SIZE];
    for (int32_t ordinal = 0; ordinal < std::min(count, 64); ++ordinal) {
        const int32_t id = sn_stance_id_get_f(palette, ordinal);
        sn_stance_name_get_f(palette, id, name);
        if (SJV_VALUES_HNDL pose = sn_stance_joints_values_get_f(palette, ordinal)) sjv_joints_values_dispose(pose);
        for (const int64_t frame : {int64_t(id) - 1, int64_t(id) + 1}) {
            if (frame < INT32_MIN || frame > INT32_MAX) continue;
            if (SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(pseudo, int32_t(frame)))
                sjv_joints_values_dispose(pose);
        }
    }
    sn_stance_name_search_f(palette, "Stance");
    sn_stance_drawing_style_get_f(sn_stance_palette_info_hndl_get_f(document));
    sn_stance_last_body_id_get_f(document);
    fuzz_skeleton_use(sn_stance_skeleton_get_f(palette));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_documents_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const FM_FILE_IDENTIFIER_TYPE file = fuzz_input_write(folder, "Input.zvp", data, size);
    em_error_reset();
    const int32_t document = dc_document_read_f(&file, FM_READ_ONLY);
    if (document == DC_NO_DOCUMENT) {
        fuzz_check(em_error_occurred_f(), "a refused file leaves an error");
    } else if (dc_document_kind_get_f(document) == DC_KIND_STANCE_PALETTE) {
        fuzz_check(!em_error_occurred_f(), "an opened palette leaves no error");
        palette_use(document);
        DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
        const int32_t count = sn_stance_count_get_f(palette);
        if (count > 0) sn_stance_name_set_e(palette, sn_stance_id_get_f(palette, 0), "Renamed", 1);
        em_error_reset();
        const FM_FILE_IDENTIFIER_TYPE saved = fuzz_input_write(folder, "Saved.zvp", nullptr, 0);
        fuzz_check(!dc_document_save_as_file_e(document, &saved), "an opened palette saves");
        dc_document_dispose_f(document, false);
        const int32_t again = dc_document_read_f(&saved, FM_READ_ONLY);
        fuzz_check(again != DC_NO_DOCUMENT && !em_error_occurred_f(), "a saved palette opens");
        fuzz_check(dc_document_kind_get_f(again) == DC_KIND_STANCE_PALETTE, "as a palette");
        fuzz_check(sn_stance_count_get_f(dc_document_data_hndl_get_f(again)) == count, "with its stances");
        palette_use(again);
    }
    fuzz_documents_close_all();
    fuzz_handles_check();
    return 0;
}
