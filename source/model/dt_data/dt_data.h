// Typed-data records: one relocatable block holding a fixed header, the fields of its data
// kind and an array of equal-sized elements. A record whose elements are child records is a
// directory, so every document is a tree of records. Failures come from the memory layer,
// which records them on the error stack; `_e` functions return whether any error is pending.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"

class obc_object_class;

#pragma pack(push, 2)

// A selection of element ids: [selection_start, selection_end) and the fade-in/out bounds.
struct DT_SELECTION_TYPE {
    int32_t selection_start;
    int32_t selection_end;
    int32_t real_selection_start;
    int32_t real_selection_end;
};
static_assert(sizeof(DT_SELECTION_TYPE) == 16);

using dt_stamp_type = int32_t;

enum dt_memory_only_field_kind_type : uint8_t {
    DT_MEMORY_ONLY_FIELD_KIND_NULL = 0,
    DT_MEMORY_ONLY_FIELD_KIND_LONG = 1,
    DT_MEMORY_ONLY_FIELD_KIND_DATA_HNDL = 2,
    DT_MEMORY_ONLY_FIELD_KIND_HNDL = 3,
    DT_MEMORY_ONLY_FIELD_KIND_PTR = 4,
    DT_MEMORY_ONLY_FIELD_KIND_OBJ = 5,
};

enum dt_ref_kind_type : uint8_t {
    DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK = 0,
    DT_REF_KIND_STORE_REFERENCES_ON_DISK = 1,
};

// Never written to files; reset whenever a record is created, read, duplicated or copied.
struct DT_DATA_MEMORY_ONLY_HEADER_TYPE {
    int32_t reference_count;
    int32_t memory_only_field;
    uint8_t memory_only_field_kind;
    boolean memory_only;
    uint8_t store_references_on_disk;
    uint8_t unused; // the ordered-array functions note here that they know the elements in order
};
static_assert(sizeof(DT_DATA_MEMORY_ONLY_HEADER_TYPE) == 12);

// The small header: kinds whose own fields follow element_count use only this much.
struct DT_DATA_SMALL_HEADER_TYPE {
    DT_DATA_MEMORY_ONLY_HEADER_TYPE memory_only_header;
    int32_t size;
    int16_t version;
    int16_t data_header_size;
    int16_t locked_count;
    int16_t element_kind;
    int32_t kind;
    int32_t id;
    int32_t fixed_size;
    int32_t element_size;
    int32_t element_count;
};
static_assert(sizeof(DT_DATA_SMALL_HEADER_TYPE) == 44);

struct DT_DATA_HEADER_TYPE_STRUCT {
    DT_DATA_MEMORY_ONLY_HEADER_TYPE memory_only_header;
    int32_t size;
    int16_t version;
    int16_t data_header_size;
    int16_t locked_count;
    int16_t element_kind;
    int32_t kind;
    int32_t id;
    int32_t fixed_size;
    int32_t element_size;
    int32_t element_count;
    dt_stamp_type stamp;
    dt_stamp_type last_action_stamp;
    DT_SELECTION_TYPE selection_before;
    DT_SELECTION_TYPE selection_after;
};
static_assert(sizeof(DT_DATA_HEADER_TYPE_STRUCT) == 84);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, size) == 12);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, version) == 16);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, data_header_size) == 18);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, locked_count) == 20);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, element_kind) == 22);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, kind) == 24);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, id) == 28);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, fixed_size) == 32);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, element_size) == 36);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, element_count) == 40);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, stamp) == 44);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, last_action_stamp) == 48);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, selection_before) == 52);
static_assert(offsetof(DT_DATA_HEADER_TYPE_STRUCT, selection_after) == 68);

using DT_DATA_HNDL = zv_handle<DT_DATA_HEADER_TYPE_STRUCT>;

// A directory: a record whose elements are the 4-byte handles of its children.
struct DT_DATA_DIRECTORY_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT header;
    DT_DATA_HNDL data_hndl_array[1];
};
static_assert(offsetof(DT_DATA_DIRECTORY_TYPE_STRUCT, data_hndl_array) == 84);

// The first fields of every element of an ordered undoable record.
struct DT_ELEMENT_HEADER_TYPE {
    int32_t id;
    int32_t user_data;
    dt_stamp_type inserted_stamp;
    dt_stamp_type deleted_stamp;
};
static_assert(sizeof(DT_ELEMENT_HEADER_TYPE) == 16);

#pragma pack(pop)

constexpr int32_t DT_DATA_HEADER_SIZE = 84;
constexpr int32_t DT_DATA_SMALL_HEADER_SIZE = 44;

enum dt_data_element_kind_type : int16_t {
    DT_ELEMENT_KIND_NULL = 0,
    DT_ELEMENT_KIND_GENERIC = 1,
    DT_ELEMENT_KIND_DATA_HNDL = 2,
    DT_ELEMENT_KIND_ORDERED_UNDOABLE = 3,
    DT_FIELD_KIND_FIELDS_IN_VARIABLE_PART = 4,
};
constexpr int16_t DT_FIELD_KIND_DATA_HNDL = 2;

// Data kinds declared with templates; four-character codes name the rest.
enum : int32_t {
    DT_DATA_KIND_NULL = 0,
    DT_DATA_KIND_DANCE = 2,
    DT_DATA_KIND_DANCER = 3,
    DT_DATA_KIND_STANCE_PALETTE = 5,
    DT_DATA_KIND_DANCE_SELECTION = 6,
    DT_DATA_KIND_OBJECT_RECTS = 7,
    DT_DATA_KIND_DANCER_INFO = 10,
    DT_DATA_KIND_KEY_BODY_ANGLES = 11,
    DT_DATA_KIND_KEY_SHORT_LOCATIONS = 13,
    DT_DATA_KIND_KEY_SHORT_HEIGHTS = 14,
    DT_DATA_KIND_KEY_TURNS = 15,
    DT_DATA_KIND_DANCE_INFO = 16,
    DT_DATA_KIND_STAGE_FLOOR = 17,
    DT_DATA_KIND_DANCERS_ARRAY = 18,
    DT_DATA_KIND_DATA_ACTIVE = 19,
    DT_DATA_KIND_STANCE_NAME_ARRAY = 20,
    DT_DATA_KIND_STANCE_KEY_FRAMES = 21,
    DT_DATA_KIND_STANCE_PALETTE_INFO = 22,
    DT_DATA_KIND_DANCE_PRINT = 23,
    DT_DATA_KIND_FILE_PATH = 26,
    DT_DATA_KIND_WINDOW_SAVE = 29,
    DT_DATA_KIND_WINDOW_SAVE_ARRAY = 30,
    DT_DATA_KIND_WINDOW_SAVE_SCROLL = 31,
    DT_DATA_KIND_WINDOW_SAVE_VIEW = 32,
    DT_DATA_KIND_DANCER_NOTES = 33,
    DT_DATA_KIND_EXPORT_FILE_OPTIONS = 35,
    DT_DATA_KIND_TIME_VIEW = 36,
    DT_DATA_KIND_STAGE_VIEW = 37,
    DT_DATA_KIND_PREFERENCES_DIRECTORY = 38,
    DT_DATA_KIND_PREFERENCES = 39,
    DT_DATA_KIND_JOINT_COLOR = 42,
    DT_DATA_KIND_DANCE_UNDO_DATA = 43,
    DT_DATA_KIND_WINDOW_USER_RECT = 44,
    DT_DATA_KIND_SKELETON_INFO = 51,
    DT_DATA_KIND_JOINT_ARRAY = 52,
    DT_DATA_KIND_OBJECT_3D_ARRAY = 53,
};
constexpr int32_t DT_DATA_KIND_SKELETON = fourcc("SKEL");
constexpr int32_t DT_DATA_KIND_KEY_LOCATIONS = fourcc("KYLf");
constexpr int32_t DT_DATA_KIND_KEY_HEIGHTS = fourcc("KYHf");
constexpr int32_t DT_DATA_KIND_DEAD = fourcc("DEAD");

struct DT_FIELD_TEMPLATE_TYPE {
    int16_t field_kind; // DT_FIELD_KIND_DATA_HNDL marks a child record
    int32_t data_kind;
    int16_t position; // where the child's handle sits in the record
};

struct DT_DATA_TEMPLATE_TYPE {
    int32_t kind;
    int16_t fixed_size;
    int32_t element_size;
    int16_t element_kind;
    int32_t element_data_kind;
    int16_t field_count;
    const DT_FIELD_TEMPLATE_TYPE* field_template_array;
};

// The template directory, ended by a null pointer; lookups take the first match.
extern const DT_DATA_TEMPLATE_TYPE* const dtt_data_template_directory[];

// Creation ---------------------------------------------------------------------------------
// A new record from the kind's template with `count` elements (a fields-as-elements template
// uses its field count); null for a kind without template (nothing reported), on failure, and
// whenever an error is pending.
DT_DATA_HNDL dt_data_create_f(int32_t kind, int32_t id, int32_t count);
// A new cleared record of `size` bytes, all fixed part, no elements; works with an error pending.
DT_DATA_HNDL dt_data_create_without_template_f(int32_t kind, int32_t size, int32_t element_size, int16_t element_kind);
// An empty directory of `kind`.
DT_DATA_HNDL dt_data_directory_create_f(int32_t kind);
// Creates as dt_data_create_without_template_f and inserts it into parent at index (-1 = end).
DT_DATA_HNDL dt_data_element_add_without_template_f(DT_DATA_HNDL parent, int32_t index, int32_t kind, int32_t size,
                                                    int32_t element_size, int16_t element_kind);
// The first child of `kind`, or a new one from the template (id 0, no elements) appended.
DT_DATA_HNDL dt_data_element_add_if_not_found_f(DT_DATA_HNDL parent, int32_t kind);
// Position of the first template of `kind` in the directory, or -1.
int32_t dtt_data_template_index_get(int32_t kind);

// Header access (a null record reads 0) ---------------------------------------------------
int32_t dt_data_kind_get_f(DT_DATA_HNDL record);
void dt_data_kind_set(DT_DATA_HNDL record, int32_t kind);
int32_t dt_data_id_get_f(DT_DATA_HNDL record);
void dt_data_id_set(DT_DATA_HNDL record, int32_t id);
int16_t dt_data_element_kind_get_f(DT_DATA_HNDL record);
int32_t dt_data_element_size_get_f(DT_DATA_HNDL record);
// Stores the element size only; nothing is resized.
void dt_data_element_size_set(DT_DATA_HNDL record, int32_t size);
int32_t dt_data_element_count_get_f(DT_DATA_HNDL record);
boolean dt_data_memory_only_get_f(DT_DATA_HNDL record);
void dt_data_memory_only_set(DT_DATA_HNDL record, boolean memory_only);
int32_t dt_data_reference_count_get_f(DT_DATA_HNDL record);
uint8_t dt_data_store_references_on_disk_get_f(DT_DATA_HNDL record);
// Puts the memory-only header to its initial values (one reference, no field).
void dt_data_memory_only_header_initialize(DT_DATA_HNDL record);

// Elements ---------------------------------------------------------------------------------
// Address of element n, unchecked; valid until the next resize unless the record is locked.
// The headers of an ordered record's elements change only through the functions of this
// module and the ordered-array module; their data may be written through the address.
char* dt_data_element_index_ptr_get_f(DT_DATA_HNDL record, int32_t n);
char* dt_debug_get_ptr_f(DT_DATA_HNDL record, int32_t n);
// 0 <= n < count.
bool dt_data_element_valid_f(DT_DATA_HNDL record, int32_t n, const char* name);
// Copies element n out; false unless n < count and length equals the element size.
bool dt_data_element_get_f(DT_DATA_HNDL record, void* out, int32_t n, int16_t length);
// Copy `length` bytes at `offset` of element n; false unless n < count and offset + length fits.
bool dt_data_element_get_partial_f(DT_DATA_HNDL record, void* out, int32_t n, int16_t length, int16_t offset);
bool dt_data_element_set_partial_f(DT_DATA_HNDL record, const void* in, int32_t n, int16_t length, int16_t offset);
// Copies n elements from first; false unless first + n <= count and length is n element sizes.
bool dt_data_elements_get_f(DT_DATA_HNDL record, void* out, int32_t first, int32_t n, int32_t length);
// Copy elements in; nothing when first + n exceeds the count.
void dt_data_element_set(DT_DATA_HNDL record, const char* in, int32_t n);
void dt_data_elements_set(DT_DATA_HNDL record, const void* in, int32_t first, int32_t n);
// Copies n elements in when first < count; the caller keeps first + n within the count.
void dt_data_set(DT_DATA_HNDL record, const char* in, int32_t first, int32_t n);
// Resizes the element array to `count` (negative: nothing); grown elements hold stale bytes.
bool dt_data_element_count_set_e(DT_DATA_HNDL record, int32_t count);
// Opens n elements at `at` (0..count) when no error is pending; they hold stale bytes.
bool dt_data_element_allocate_e(DT_DATA_HNDL record, int32_t at, int32_t n);
// Removes n elements at `at`; a range outside the array changes nothing.
bool dt_data_element_deallocate_e(DT_DATA_HNDL record, int32_t at, int32_t n);
// Inserts n elements (copied from `in` when given) at `at`, -1 meaning the end.
bool dt_data_elements_insert_e(DT_DATA_HNDL record, const void* in, int32_t at, int32_t n);
bool dt_data_element_insert_e(DT_DATA_HNDL record, const char* in, int32_t at);
// Deletes element `at`, -1 meaning the last.
bool dt_data_element_delete_e(DT_DATA_HNDL record, int32_t at);
// Inserts n elements of source from first into destination at `at`.
bool dt_data_elements_merge_e(DT_DATA_HNDL source, int32_t first, DT_DATA_HNDL destination, int32_t at, int32_t n);

// Fixed part -------------------------------------------------------------------------------
// Resizes the handle and stores the new size when no error resulted.
bool dt_data_size_change_e(DT_DATA_HNDL record, int32_t size);
// Element size 0 only: resizes, then sets size and fixed_size.
bool dt_data_fixed_size_change_e(DT_DATA_HNDL record, int32_t size);
// Element size 0 and smaller than `size` only: grows, clears the added bytes; true when grown.
bool dt_data_fixed_size_expand_if_needed_f(DT_DATA_HNDL record, int32_t size);
// Copies `length` bytes of the kind's own fields out; returns their length.
int32_t dt_data_fixed_size_data_get_f(DT_DATA_HNDL record, void* out, int32_t length);
// Element size 0 only: grows the own fields to `length` if shorter, copies in; returns their
// previous length (0 after a failed growth or for records with elements).
int32_t dt_data_fixed_size_data_set_f(DT_DATA_HNDL record, const void* in, int32_t length);

// Children of directories ------------------------------------------------------------------
// The handle in slot n; null outside 0..count-1.
DT_DATA_HNDL dt_data_element_hndl_get_f(DT_DATA_HNDL record, int32_t n);
// The first child of `kind`; null for a null record, a non-directory or no match.
DT_DATA_HNDL dt_data_field_hndl_get_f(DT_DATA_HNDL record, int32_t kind);
// The same without testing the element kind or null slots.
DT_DATA_HNDL dt_data_field_hndl_get_q_f(DT_DATA_HNDL record, int32_t kind);
// The first child with that kind and id.
DT_DATA_HNDL dt_data_element_hndl_find_f(DT_DATA_HNDL record, int32_t kind, int32_t id);
// The slot holding child, or -1.
int32_t dt_data_element_data_hndl_index_get_f(DT_DATA_HNDL record, DT_DATA_HNDL child);
// Stores child at `at` (-1 = end); the directory takes over one reference.
bool dt_data_element_hndl_insert_e(DT_DATA_HNDL record, DT_DATA_HNDL child, int32_t at);
// Adds a reference to child and inserts it; on failure gives the reference back. Child or null.
DT_DATA_HNDL dt_data_element_reference_insert_f(DT_DATA_HNDL record, DT_DATA_HNDL child, int32_t at,
                                                dt_ref_kind_type how);
// Inserts a duplicate of child; the duplicate or null.
DT_DATA_HNDL dt_data_element_insert_duplicate_e(DT_DATA_HNDL record, DT_DATA_HNDL child, int32_t at);
// Removes child's slot and disposes child; nothing when it is not a child.
void dt_data_element_data_hndl_delete(DT_DATA_HNDL record, DT_DATA_HNDL child);

// Sharing, copying and disposal ------------------------------------------------------------
// Raises the reference count (choosing how the shared record is stored on the first share).
DT_DATA_HNDL dt_data_reference_add_f(DT_DATA_HNDL record, dt_ref_kind_type how);
// A deep copy (shared children are shared once more), or null.
DT_DATA_HNDL dt_data_duplicate_f(DT_DATA_HNDL record);
DT_DATA_HNDL dt_data_duplicate_even_if_reference_f(DT_DATA_HNDL record);
// A deep copy whose children, at any depth, stay memory-only where the record's are: the copy
// writes to a file what the record writes (a plain duplicate's children are all written).
DT_DATA_HNDL dt_data_duplicate_keeping_memory_only_f(DT_DATA_HNDL record);
// Makes destination a deep copy of source in place; returns the error state.
bool dt_data_copy_e(DT_DATA_HNDL source, DT_DATA_HNDL destination);
// The same, the destination's children staying memory-only where the source's are.
bool dt_data_copy_keeping_memory_only_e(DT_DATA_HNDL source, DT_DATA_HNDL destination);
// A new record with the fixed part only.
DT_DATA_HNDL dt_data_duplicate_without_elements_f(DT_DATA_HNDL record);
// A new record with the fixed part and n elements from first, copied as bytes.
DT_DATA_HNDL dt_data_elements_duplicate_f(DT_DATA_HNDL record, int32_t first, int32_t n);
// A deep copy leaving out every child, at any depth, whose kind is among kinds[0..n).
DT_DATA_HNDL dt_data_duplicate_partial_f(DT_DATA_HNDL record, int16_t n, const int32_t* kinds);
// The same, its children staying memory-only where the record's are.
DT_DATA_HNDL dt_data_duplicate_partial_keeping_memory_only_f(DT_DATA_HNDL record, int16_t n, const int32_t* kinds);
bool dt_kind_look_up(int32_t kind, int16_t n, const int32_t* kinds);
// Drops one reference; frees the tree when none is left. Null is ignored.
void dt_data_dispose(DT_DATA_HNDL record);
bool dtr_data_reference_f(DT_DATA_HNDL record);
DT_DATA_HNDL dtr_data_reference_resolve_f(DT_DATA_HNDL record);
DT_DATA_HNDL dtr_data_reference_duplicate_f(DT_DATA_HNDL record);
DT_DATA_HNDL dtr_data_reference_element_insert_f(DT_DATA_HNDL record, DT_DATA_HNDL child, int32_t at);

// Locking (nested by locked_count) ---------------------------------------------------------
void dt_data_lock(DT_DATA_HNDL record);
void dt_data_unlock(DT_DATA_HNDL record);

// The memory-only field: one value owned by the record in memory only ---------------------
int32_t dtm_data_memory_only_field_get_f(DT_DATA_HNDL record);
uint8_t dtm_data_memory_only_field_kind_get_f(DT_DATA_HNDL record);
bool dtm_data_memory_only_field_get_valid_f(DT_DATA_HNDL record, uint8_t kind);
int32_t dtm_data_memory_only_field_long_get_f(DT_DATA_HNDL record);
DT_DATA_HNDL dtm_data_memory_only_field_data_hndl_get_f(DT_DATA_HNDL record);
Handle dtm_data_memory_only_field_hndl_get_f(DT_DATA_HNDL record);
char* dtm_data_memory_only_field_ptr_get_f(DT_DATA_HNDL record);
obc_object_class* dtm_data_memory_only_field_obj_get_f(DT_DATA_HNDL record);
// Disposes what the field held, then stores value and kind. Returns false when a pointer or
// object could not be given a handle number (an error is then recorded).
bool dtm_data_memory_only_field_set_f(DT_DATA_HNDL record, int32_t value, uint8_t kind);
bool dtm_data_memory_only_field_long_set_f(DT_DATA_HNDL record, int32_t value);
bool dtm_data_memory_only_field_data_hndl_set_f(DT_DATA_HNDL record, DT_DATA_HNDL value);
bool dtm_data_memory_only_field_hndl_set_f(DT_DATA_HNDL record, Handle value);
bool dtm_data_memory_only_field_ptr_set_f(DT_DATA_HNDL record, char* value);
bool dtm_data_memory_only_field_obj_set_f(DT_DATA_HNDL record, obc_object_class* object);
// Releases what the field holds and clears it.
void dtm_data_memory_only_field_dispose(DT_DATA_HNDL record);

// Checking and dumping ---------------------------------------------------------------------
// Kind not 'DEAD', size equals the handle's, above 43, and equals fixed part + elements.
bool dt_data_hndl_validate_f(DT_DATA_HNDL record, const char* name);
// The ordered-record check: stamps, id range and non-decreasing live ids.
bool dt_data_validate(DT_DATA_HNDL record, const char* name);
// Checks the whole tree; false at the first failure.
bool dt_data_verify_f(DT_DATA_HNDL record, const char* name);
bool dt_data_directory_validate_f(DT_DATA_HNDL record, const char* name);
// Writes the tree to the log; returns the error state.
bool dt_data_dump_data(DT_DATA_HNDL record);
