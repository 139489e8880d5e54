// Feeds arbitrary bytes to the record reader: every tree it accepts must be sound, write back
// as the stream it was read from (less the room of ordered records) and again as it wrote, and
// be released without a handle left behind; refused input must leave an error on the stack and
// nothing allocated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_data_traverse.h"
#include "fuzz_support.h"

namespace {

bool started = [] {
    setenv("XDG_STATE_HOME", (fuzz_folder_make("zv-fuzz-records") + "/state").c_str(), 1);
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    return true;
}();

// Shows every field of every record, as the data browser would.
class Shower : public dttr_data_traverse_using_table_class {
public:
    bool node_do_f(const dtd_field_entry_type* entry, const char* position, int32_t) override {
        char text[256];
        field_value_string_get_f(entry, position, text, sizeof text);
        return true;
    }
};

void show(DT_DATA_HNDL record) {
    Shower shower;
    dttr_data_traverse_shallow_using_table_f(record, &shower);
    fuzz_check(shower.depth == 0, "the traversal comes back to its start");
    if ((*record)->element_kind != DT_ELEMENT_KIND_DATA_HNDL || (*record)->element_size != 4) return;
    for (int32_t i = 0; i < (*record)->element_count; ++i)
        if (DT_DATA_HNDL child = dt_data_element_hndl_get_f(record, i)) show(child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    em_error_reset();
    int32_t live = hm_live_handle_count();
    std::vector<char> bytes(data, data + size);
    DT_DATA_PTR_CURSOR_TYPE cursor{bytes.data(), bytes.data() + bytes.size()};
    DT_DATA_HNDL root = dt_data_read_f(dt_data_read_function_ptr_read_e, reinterpret_cast<intptr_t>(&cursor));
    if (!root) {
        fuzz_check(em_error_occurred_f(), "a refused stream leaves an error");
        fuzz_check(hm_live_handle_count() == live, "a refused stream leaves no record");
        return 0;
    }
    fuzz_check(!em_error_occurred_f(), "a read tree leaves no error");
    DT_DATA_HEADER_TYPE_STRUCT& h = **root;
    fuzz_check(h.size == hm_handle_size(root.number()) && h.fixed_size <= h.size &&
                   h.fixed_size + static_cast<int64_t>(h.element_count) * h.element_size == h.size,
               "the root's sizes agree");
    size_t consumed = static_cast<size_t>(cursor.position - bytes.data());
    show(root);

    // What was read writes back as the stream, apart from the locked counts and slots, and the
    // empty slots of ordered records (room kept in memory, never written); what was written
    // reads whole and writes again byte for byte.
    Handle out = mm_handle_create_f(0);
    fuzz_check(!dt_data_handle_write_e(root, out), "a read tree writes");
    fuzz_check(mm_handle_size_get_f(out) == dt_data_file_size_needed_get_f(root), "in the size it says it needs");
    fuzz_check(static_cast<size_t>(mm_handle_size_get_f(out)) <= consumed, "no longer than the stream read");
    int32_t position = 0;
    DT_DATA_HNDL again = dt_data_handle_read_f(out, &position);
    fuzz_check(again && position == mm_handle_size_get_f(out), "what was written reads whole");
    Handle out_again = mm_handle_create_f(0);
    fuzz_check(!dt_data_handle_write_e(again, out_again) && mm_handle_size_get_f(out_again) == position &&
                   std::memcmp(*out, *out_again, size_t(position)) == 0,
               "and writes again as it was written");
    mm_handle_dispose(out_again);

    dtr_data_reference_restore_from_storage_f(again, true);
    em_error_reset();
    if (dtr_data_reference_storage_setup_f(again)) dtr_data_reference_restore_from_storage_f(again, false);
    em_error_reset();
    dt_data_dispose(again);
    mm_handle_dispose(out);
    dt_data_dispose(root);
    fuzz_check(hm_live_handle_count() == live, "a read tree leaves no record");
    return 0;
}
