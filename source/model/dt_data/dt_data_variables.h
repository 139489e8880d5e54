// Extra information a directory record keeps in child records, so that it travels with the
// record through copies and files: version records ('DTVr'), typed variables (value stores
// 'DTV0'..'DTV5' and a 'DTVL' or 'DTVs' variable directory), property names ('DTPN') and the
// active flags of a kind-19 record. Nothing here reports errors of its own: a child that cannot
// be made leaves the memory error on the stack and the call answers null, false or -1.
#pragma once

#include <cstdint>

#include "core/memory_manager.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_descriptor.h"

constexpr int32_t DT_DATA_KIND_VERSION = fourcc("DTVr");
constexpr int32_t DT_DATA_KIND_VARIABLE_STORE = fourcc("DTV0"); // + the variable type
constexpr int32_t DT_DATA_KIND_VARIABLE_DIRECTORY_LARGE = fourcc("DTVL");
constexpr int32_t DT_DATA_KIND_VARIABLE_DIRECTORY_SMALL = fourcc("DTVs");
constexpr int32_t DT_DATA_KIND_PROPERTY_NAME = fourcc("DTPN");
constexpr int32_t DT_DATA_PROPERTY_ID_NAME = fourcc("DTPn"); // the id of a record's own name

// Version record ids this layer interprets.
constexpr int32_t DTVR_ID_OLDEST_READER = 2;
constexpr int32_t DTVR_ID_WARNING = 3;
constexpr int32_t DTVR_FIXED_SIZE = 53; // small header, four shorts, one spare byte

// Variable types (`dtv_data_variable_type_type`).
enum : int32_t {
    DTV_TYPE_CHAR = 0,
    DTV_TYPE_BOOLEAN = 1,
    DTV_TYPE_SHORT = 2,
    DTV_TYPE_LONG = 3,
    DTV_TYPE_FLOAT = 4,
    DTV_TYPE_DOUBLE = 5,
};

#pragma pack(push, 2)
struct DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE {
    int32_t id;
    int32_t type;
    int32_t offset; // index of the first value in the store of the type
    int32_t count;
};
struct DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE {
    int8_t id;
    int8_t type;
    int8_t offset;
    int8_t count;
};
struct DT_DATA_ACTIVE_TYPE {
    int32_t kind;
    boolean active;
    uint8_t filler;
};
#pragma pack(pop)
static_assert(sizeof(DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE) == 16);
static_assert(sizeof(DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE) == 4);
static_assert(sizeof(DT_DATA_ACTIVE_TYPE) == 6);
static_assert(offsetof(DT_DATA_ACTIVE_TYPE, active) == 4);

// Versions ---------------------------------------------------------------------------------
// Sets the version record `id` of the directory (appended when missing) to version and message
// (null: empty); the record, or null.
DT_DATA_HNDL dtvr_data_version_add_f(DT_DATA_HNDL record, int32_t id, const VR_VERSION_TYPE_STRUCT* version,
                                     const char* message);
// The version record `id` when `version` is below its stored version, else null.
DT_DATA_HNDL dtvr_data_version_compatable_search_f(DT_DATA_HNDL record, int32_t id,
                                                   const VR_VERSION_TYPE_STRUCT* version);
// False (string 15093 reported) when the data needs a newer program than this one; else true.
bool dtvr_data_version_compatable_check_f(DT_DATA_HNDL record);
// True when the data carries a warning for this program: `text` (256 bytes) gets string 15094
// and the warning record is removed. False leaves `text` alone.
bool dtvr_data_version_warning_get_f(DT_DATA_HNDL record, char* text);

// Typed variables --------------------------------------------------------------------------
// Size in bytes of a variable type (0 for an unknown type) and its primitive descriptor (null).
int32_t dtv_type_size_get_f(int32_t type);
const dtd_field_entry_type* dtv_type_declaration_table_get_f(int32_t type);
// The 'DTVL' child, else the 'DTVs' child, else null.
DT_DATA_HNDL dtv_data_store_directory_hndl_get_f(DT_DATA_HNDL record);
// Makes sure the store of `type` and a variable directory ('DTVL' when large, else 'DTVs'; an
// existing directory of either size is kept) exist; whether both do afterwards.
bool dtv_data_variable_store_add_f(DT_DATA_HNDL record, int32_t type, boolean large);
// The first entry of `id`: its type, value count, first value index and byte length; false when
// there is none. Null outputs are skipped.
bool dtv_data_variable_directory_entry_get_f(DT_DATA_HNDL record, int32_t id, int32_t* type, int32_t* count,
                                             int32_t* offset, int32_t* bytes);
// Copies the values of variable `id` out when `length` is their byte length; false otherwise.
bool dtv_data_variable_get_f(DT_DATA_HNDL record, int32_t id, void* out, int32_t length);
// One value of 8, 4, 4, 2 or 1 bytes; `fallback` when the variable is missing or of another length.
double dtv_data_variable_double_get_f(DT_DATA_HNDL record, int32_t id, double fallback);
float dtv_data_variable_float_get_f(DT_DATA_HNDL record, int32_t id, float fallback);
int32_t dtv_data_variable_long_get_f(DT_DATA_HNDL record, int32_t id, int32_t fallback);
int16_t dtv_data_variable_short_get_f(DT_DATA_HNDL record, int32_t id, int16_t fallback);
char dtv_data_variable_char_get_f(DT_DATA_HNDL record, int32_t id, char fallback);
// Adds variable `id` with `count` values of `type` (a small directory keeps the low 8 bits of
// id, type, offset and count); false when it could not be stored (nothing is left half-added).
bool dtv_data_variable_add_f(DT_DATA_HNDL record, int32_t id, const void* values, int32_t type, int32_t count);
// Overwrites variable `id` when it has that type and count, adds it when missing; a clash of
// type or count is logged and answers false.
bool dtv_data_variable_set_f(DT_DATA_HNDL record, int32_t id, const void* values, int32_t type, int32_t count);
bool dtv_data_variable_double_set_f(DT_DATA_HNDL record, int32_t id, double value);
bool dtv_data_variable_float_set_f(DT_DATA_HNDL record, int32_t id, float value);
bool dtv_data_variable_long_set_f(DT_DATA_HNDL record, int32_t id, int32_t value);
bool dtv_data_variable_short_set_f(DT_DATA_HNDL record, int32_t id, int16_t value);
bool dtv_data_variable_char_set_f(DT_DATA_HNDL record, int32_t id, char value);

// Names ------------------------------------------------------------------------------------
// Appends a name child with `id` (-1: the record's element count before the append); the id,
// or -1 when it could not be made.
int32_t dtp_data_property_name_add_f(DT_DATA_HNDL record, const char* name, int32_t id);
// Copies the name out when its length with the NUL is below `size`; false otherwise.
bool dtp_data_property_name_hndl_name_get_f(DT_DATA_HNDL name_record, char* out, int32_t size);
// The first name child whose text equals `name` (never one of 256 characters or more); null.
DT_DATA_HNDL dtp_data_property_name_hndl_get_f(DT_DATA_HNDL record, const char* name);
// Its id, or -1.
int32_t dtp_data_property_id_get_f(DT_DATA_HNDL record, const char* name);
// The record's own name / the name of property `id`, copied as by the handle getter.
bool dtp_data_name_get_f(DT_DATA_HNDL record, char* out, int32_t size);
bool dtp_data_property_name_get_f(DT_DATA_HNDL record, char* out, int32_t id, int32_t size);
// Replaces or adds the record's own name (false only when a child could not be made) / the
// name of property `id` (the id, or -1).
bool dtp_data_name_set_f(DT_DATA_HNDL record, const char* name);
int32_t dtp_data_property_name_set_f(DT_DATA_HNDL record, const char* name, int32_t id);

// Active flags -----------------------------------------------------------------------------
// A new kind-19 record, or null.
DT_DATA_HNDL ac_data_active_create_f();
// The flag of `key`; true when the key is absent or the record null.
bool ac_data_active_get_f(DT_DATA_HNDL record, int32_t key);
// Sets the flag of `key`, appending the key when absent; returns the error state.
bool ac_data_active_set_e(DT_DATA_HNDL record, int32_t key, boolean active);
// Sets every flag; returns the number of elements.
int32_t ac_data_active_set_all_e(DT_DATA_HNDL record, boolean active);
