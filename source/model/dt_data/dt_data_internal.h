// Small helpers the typed-data modules share.
#pragma once

#include <bit>

#include "dt_data/dt_data_descriptor.h"

// Files are big-endian; a big-endian host keeps its records as they are.
constexpr bool host_swaps = std::endian::native == std::endian::little;

// The record's header; the record must be live. Always inlined, as the dereference it is.
[[gnu::always_inline]] inline DT_DATA_HEADER_TYPE_STRUCT& hdr(DT_DATA_HNDL record) { return **record; }

// A live record whose elements are 4-byte child handles.
inline bool is_directory(DT_DATA_HNDL record) {
    return record && hdr(record).element_kind == DT_ELEMENT_KIND_DATA_HNDL && hdr(record).element_size == 4;
}

// The element type of a table's variable part (after its fixed fields), or null when it has none.
inline const dtd_field_entry_type* variable_entry_type(const dtd_field_entry_type* table) {
    while (table->count > 0) ++table;
    return table->count == DTD_VARIABLE ? table->type : nullptr;
}
