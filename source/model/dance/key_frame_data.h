// Key-frame data records: key-frame records of any kind chosen by their user whose keys hold a
// fixed number of values of one primitive type, made without a template with the 20-byte 'KFDH'
// header information after the common header (elements at byte 104 in memory). Also the field
// declaration tables that let the record layer byte-swap body records and these records, whose
// element layout depends on their contents; they are installed into the record layer at start.
#pragma once

#include <cstdint>

#include "dance/key_frame.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_descriptor.h"

constexpr int32_t KFD_FIXED_SIZE = DT_DATA_HEADER_SIZE + 20;
// The id of a dancer's 'KYED' array: the kinds of key record whose keys a squeeze may drop.
constexpr int32_t KYE_MARKING_ID = fourcc("KYED");

// Answers of the set and get functions.
enum : int16_t {
    KFD_OK = 0,
    KFD_NO_RECORD = 1,
    KFD_TYPE_DIFFERS = 2,
    KFD_COUNT_DIFFERS = 3,
    KFD_FAILED = 4,
    KFD_NO_KEY = 5,
};

// 16 + count x the type's size, plus a pad byte when that product is odd; 0 for an unknown type
// or a count below 1.
int32_t kfd_key_frame_element_size_get_f(int32_t type, int32_t count);
// The dancer's first child of the kind (type and count not checked), or a new key-frame data
// record appended; null when it cannot be made.
DT_DATA_HNDL kfd_key_frame_data_hndl_add_if_not_found_f(DT_DATA_HNDL dancer, int32_t kind, int32_t type, int32_t count);
// Writes a key at the frame undoably (count values of type from `value`); 0, 3 when the values do
// not fit the record's keys, or 4.
int16_t kfd_key_frame_data_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, const void* value, int32_t type,
                                 int32_t count, dt_stamp_type stamp);
// The same in place, without undo.
int16_t kfd_key_frame_data_set_without_undo_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, const void* value,
                                              int32_t type, int32_t count);
// Overwrites the live key at the frame in place; 5 when there is none, 4 on failure, else 0.
int16_t kfd_key_frame_existing_data_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, const void* value,
                                          int32_t type, int32_t count);
// Copies count values of the live key at the frame; 1, 2, 3, 5 or 0. Makes nothing.
int16_t kfd_key_frame_data_get_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, void* out, int32_t type,
                                 int32_t count);

// One value, undoably; the answer of kfd_key_frame_data_set_f.
int16_t kfd_key_frame_double_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, dt_stamp_type stamp, double value);
int16_t kfd_key_frame_float_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, dt_stamp_type stamp, float value);
int16_t kfd_key_frame_long_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, dt_stamp_type stamp, int32_t value);
int16_t kfd_key_frame_short_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, dt_stamp_type stamp, int16_t value);
int16_t kfd_key_frame_char_set_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, dt_stamp_type stamp, char value);
// The value keyed at the frame when the record holds single values of that type, else fallback.
double kfd_key_frame_double_get_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, double fallback);
float kfd_key_frame_float_get_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, float fallback);
int32_t kfd_key_frame_long_get_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, int32_t fallback);
int16_t kfd_key_frame_short_get_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, int16_t fallback);
char kfd_key_frame_char_get_f(DT_DATA_HNDL dancer, int32_t kind, int32_t frame, char fallback);

// Declaration tables: for a body record (kind 11) or a 'KFDH' record, the descriptor to
// byte-swap it in host order (write) or just read in file order (read); null otherwise. The
// descriptors are shared and valid until the next request.
const dtd_field_entry_type* kfd_key_frame_data_write_declaration_table_create_f(DT_DATA_HNDL record);
const dtd_field_entry_type* kfd_key_frame_data_read_declaration_table_create_f(DT_DATA_HNDL record);
// Nothing to free.
void kfd_key_frame_data_declaration_table_dispose(const dtd_field_entry_type* table);
// Installs the two makers into the record layer (done once at start; repeating is harmless).
void kfd_key_frame_data_tables_install();

// Marks a kind destructively compressible (only when the dancer has no 'KYED' array yet); a
// marking made inside an edit goes with the step's undo.
void kye_key_frame_kind_destructive_compressable_set(DT_DATA_HNDL dancer, int32_t kind);
