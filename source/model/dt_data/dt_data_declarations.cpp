// The type descriptors of every declared data kind, and the declaration table that finds them.
#include "dt_data/dt_data_descriptor_internal.h"

// Primitives ---------------------------------------------------------------------------------
const dtd_field_entry_type char_dtd_type[] = {{1, nullptr, "char", nullptr, nullptr}};
// A primitive is one entry holding its width in bytes, its name and null pointers, with no end
// entry after it. The composite descriptors further down do close with dtd_end_entry, so code that
// walks entries has to recognise a primitive and stop there; stepping on to a second entry would
// read past the array.
const dtd_field_entry_type boolean_dtd_type[] = {{1, nullptr, "boolean", nullptr, nullptr}};
// A const object at namespace scope has internal linkage in C++ unless an earlier declaration made
// it extern. The descriptors outside the unnamed namespaces can therefore be shared with other
// sources only through extern declarations seen before this point, and the type here has to match
// such a declaration exactly.
const dtd_field_entry_type short_dtd_type[] = {{2, nullptr, "short", nullptr, nullptr}};
// The width is a literal 4 and not sizeof(long), because it measures the stored data and not the
// host's type. On a platform where long has 8 bytes, sizeof would move each field that follows a
// long in every record below.
const dtd_field_entry_type long_dtd_type[] = {{4, nullptr, "long", nullptr, nullptr}};
// Four bytes is also the width of long, hndl and ptr, so a width alone does not say how to
// interpret a value. A reader that formats or converts values has to tell these four apart by
// descriptor or by name.
const dtd_field_entry_type float_dtd_type[] = {{4, nullptr, "float", nullptr, nullptr}};
// Eight bytes, the size of an IEEE double. This is the widest number used by the records below,
// for example the "units" fields of the preferences and of the stage floor.
const dtd_field_entry_type en_short_double_type_dtd_type[] = {{8, nullptr, "en_short_double_type", nullptr, nullptr}};
// Ten bytes is the bare size of an 80-bit extended number. Common compilers give long double 8, 12
// or 16 bytes, so a value of this type cannot simply be copied into a host long double.
const dtd_field_entry_type en_long_double_type_dtd_type[] = {{10, nullptr, "en_long_double_type", nullptr, nullptr}};
// A handle takes a four-byte slot in the data whatever the size of a host pointer. On a 64-bit
// host the slot is too narrow for an address, so it cannot be overlaid with a real pointer. Most
// directory-like records below are a header followed by a run of these slots.
const dtd_field_entry_type hndl_dtd_type[] = {{4, nullptr, "hndl", nullptr, nullptr}};
// Same width as a handle but a separate descriptor, so that a pointer field can be told from a
// handle field by its type.
const dtd_field_entry_type ptr_dtd_type[] = {{4, nullptr, "ptr", nullptr, nullptr}};

// Aliases and arrays of primitives the display reads by name.
const dtd_field_entry_type dt_stamp_type_dtd_type[] = {DTD_FIELD(long, "dt_stamp_type"), dtd_end_entry};
// An alias is a composite with a single field whose name repeats the alias itself. It adds no
// bytes: the width comes from the primitive it names, here 2, while the alias name stays available
// to a reader that wants to treat the value differently from a plain short.
const dtd_field_entry_type fr_fraction_type_dtd_type[] = {DTD_FIELD(short, "fr_fraction_type"), dtd_end_entry};
// An alias of an alias: un_unit_type leads to fr_fraction_type, which leads to short, so the value
// has 2 bytes. A reader has to follow the chain until it meets a primitive, and may not assume
// that one step is enough.
const dtd_field_entry_type un_unit_type_dtd_type[] = {DTD_FIELD(fr_fraction_type, "un_unit_type"), dtd_end_entry};
// A fixed block of 256 chars. The whole block is part of the record however short the text in it
// is, so a record with one such field grows by 256 bytes, and the field after it starts 256 bytes
// later.
const dtd_field_entry_type st_str_type_dtd_type[] = {DTD_ARRAY(char, 256, "st_str_type"), dtd_end_entry};
// Thirty chars with no separate length. As the element type of the two joint name arrays below it
// also sets their stride: name 3, counted from 0, starts 90 bytes into the elements.
const dtd_field_entry_type skj_joint_name_type_dtd_type[] = {DTD_ARRAY(char, 30, "skj_joint_name_type"), dtd_end_entry};
// Sixteen floats, 64 bytes, listed as one flat run. The descriptor does not say whether rows or
// columns come first, so that has to be known by the code that uses the values.
const dtd_field_entry_type matrix_dtd_type[] = {DTD_ARRAY(float, 16, "matrix"), dtd_end_entry};

namespace {

// One four-byte slot described as a long, although the kind stored next to it in the memory-only
// header can also name a handle, a pointer or an object. The number shown for this field therefore
// has meaning only together with memory_only_field_kind.
constexpr dtd_field_entry_type dt_memory_only_field_type_dtd_type[] = {DTD_FIELD(long, "dt_memory_only_field_type"),
                                                                       dtd_end_entry};
// The C++ identifier needs an underscore because macros build descriptor names from a single
// token, while the name string can hold the real two-word type. The nested type is the signed
// short, so the fact that the value is unsigned is carried by this name alone: the bytes FF FF
// mean 65535 here and -1 as a plain short.
constexpr dtd_field_entry_type unsigned_short_dtd_type[] = {DTD_FIELD(short, "unsigned short"), dtd_end_entry};
// Works like the unsigned short above with the four-byte long underneath. Code that descends to
// the primitive without looking at the alias would show values from 2147483648 upwards as
// negative.
constexpr dtd_field_entry_type unsigned_long_dtd_type[] = {DTD_FIELD(long, "unsigned long"), dtd_end_entry};

// Enumerations of the record header.
constexpr DTD_TABLE_ITEM_TYPE memory_only_field_kind_items[] = {{"DT_MEMORY_ONLY_FIELD_KIND_NULL", nullptr},
                                                                {"DT_MEMORY_ONLY_FIELD_KIND_LONG", nullptr},
                                                                {"DT_MEMORY_ONLY_FIELD_KIND_DATA_HNDL", nullptr},
                                                                {"DT_MEMORY_ONLY_FIELD_KIND_HNDL", nullptr},
                                                                {"DT_MEMORY_ONLY_FIELD_KIND_PTR", nullptr},
                                                                {"DT_MEMORY_ONLY_FIELD_KIND_OBJ", nullptr},
                                                                {nullptr, nullptr}};
// The item list stores names without numbers, so a value can be matched to a name only by
// position. Counting from 0, the value 2 gives DT_MEMORY_ONLY_FIELD_KIND_DATA_HNDL. Inserting or
// reordering items changes the meaning of bytes already stored, and a value beyond the last name
// has to be caught before indexing.
constexpr DTD_TABLE_TYPE dt_memory_only_field_kind_table = {"dt_memory_only_field_kind_type", "dt_data/dt_data.h",
                                                            memory_only_field_kind_items};
// Two values by position: 0 keeps the original data on disk and 1 keeps references. The field that
// uses this list is called store_references_on_disk and reads like a flag, but it is described as
// an enumeration so that the choice is shown by name.
constexpr DTD_TABLE_ITEM_TYPE ref_kind_items[] = {{"DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK", nullptr},
                                                  {"DT_REF_KIND_STORE_REFERENCES_ON_DISK", nullptr},
                                                  {nullptr, nullptr}};
// The table holds no item count. The pair of null pointers that closes each item list is what ends
// a walk, so a new name has to go in before that pair.
constexpr DTD_TABLE_TYPE dt_ref_kind_table = {"dt_ref_kind_type", "dt_data/dt_data.h", ref_kind_items};
constexpr DTD_TABLE_ITEM_TYPE field_kind_items[] = {{"DT_ELEMENT_KIND_NULL", nullptr},
                                                    {"DT_ELEMENT_KIND_GENERIC", nullptr},
                                                    {"DT_ELEMENT_KIND_DATA_HNDL", nullptr},
                                                    {"DT_ELEMENT_KIND_ORDERED_UNDOABLE", nullptr},
                                                    {"DT_FIELD_KIND_FIELDS_IN_VARIABLE_PART", nullptr},
                                                    {nullptr, nullptr}};
// These names label the element_kind field of the record header. There the value is stored in a
// short, while the two enumerations of the memory-only header are stored in a char each. The width
// comes from the field that uses the table and not from the table itself.
constexpr DTD_TABLE_TYPE dt_data_field_kind_table = {"dt_data_field_kind_type", "dt_data/dt_data.h", field_kind_items};

} // namespace

// The record layer's own types --------------------------------------------------------------
const dtd_field_entry_type DT_DATA_MEMORY_ONLY_HEADER_TYPE_dtd_type[] = {
    DTD_FIELD(long, "reference_count"),
    DTD_FIELD(dt_memory_only_field_type, "memory_only_field"),
    DTD_ENUM(char, "memory_only_field_kind", &dt_memory_only_field_kind_table),
    DTD_FIELD(boolean, "memory_only"),
    DTD_ENUM(char, "store_references_on_disk", &dt_ref_kind_table),
    DTD_FIELD(char, "unused"),
    dtd_end_entry};

// The small and the full header share this field list, so both agree on the position of each
// common field. The memory-only header adds up to 12 bytes, which puts size at 12, version at 16,
// element_kind at 22, kind at 24, id at 28 and element_count at 40, ending at 44. Code can thus
// read kind before it knows which header follows. A field added here moves the contents of every
// record.
#define DTD_SMALL_HEADER_FIELDS                                                                                     \
    DTD_FIELD(DT_DATA_MEMORY_ONLY_HEADER_TYPE, "memory_only_header"), DTD_FIELD(long, "size"),                      \
        DTD_FIELD(short, "version"), DTD_FIELD(short, "data_header_size"), DTD_FIELD(short, "locked_count"),        \
        DTD_ENUM(short, "element_kind", &dt_data_field_kind_table), DTD_FIELD(long, "kind"), DTD_FIELD(long, "id"), \
        DTD_FIELD(long, "fixed_size"), DTD_FIELD(long, "element_size"), DTD_FIELD(long, "element_count")

// Four longs, 16 bytes. The full header embeds this twice, once for the selection before an action
// and once for the one after it, so a change of size here counts double in each record that has
// the full header.
const dtd_field_entry_type DT_SELECTION_TYPE_dtd_type[] = {
    DTD_FIELD(long, "selection_start"), DTD_FIELD(long, "selection_end"), DTD_FIELD(long, "real_selection_start"),
    DTD_FIELD(long, "real_selection_end"), dtd_end_entry};

// The common fields and nothing else, 44 bytes. Records that use it carry no stamps and no
// selections, and their own fields begin at offset 44 instead of 84.
const dtd_field_entry_type DT_DATA_SMALL_HEADER_TYPE_dtd_type[] = {DTD_SMALL_HEADER_FIELDS, dtd_end_entry};

// Extends the small header without moving any of its fields: 44 bytes, two stamps of 4 and two
// selections of 16 make 84. The stamps lie at 44 and 48, the selections at 52 and 68. A record
// must name the right one of the two headers, since the wrong choice shifts all its own fields by
// 40 bytes.
const dtd_field_entry_type DT_DATA_HEADER_TYPE_dtd_type[] = {DTD_SMALL_HEADER_FIELDS,
                                                             DTD_FIELD(dt_stamp_type, "stamp"),
                                                             DTD_FIELD(dt_stamp_type, "last_action_stamp"),
                                                             DTD_FIELD(DT_SELECTION_TYPE, "selection_before"),
                                                             DTD_FIELD(DT_SELECTION_TYPE, "selection_after"),
                                                             dtd_end_entry};

// Sixteen bytes that come before the payload of each element in the arrays that keep per-element
// history. The two stamps record insertion and deletion separately, so a deleted element can still
// be present in the array; its mere presence does not mean it is current.
const dtd_field_entry_type DT_ELEMENT_HEADER_TYPE_dtd_type[] = {
    DTD_FIELD(long, "id"), DTD_FIELD(long, "user_data"), DTD_FIELD(dt_stamp_type, "inserted_stamp"),
    DTD_FIELD(dt_stamp_type, "deleted_stamp"), dtd_end_entry};

// A generic container: the full header, then one four-byte handle per element. Three children give
// 84 + 12 = 96 bytes. Many kinds below reuse this layout under their own type names, for example
// 'JTDT', 'GEOM' and 'MAPA', so an extra field here would change all of them at once.
const dtd_field_entry_type DT_DATA_DIRECTORY_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                DTD_ELEMENTS(hndl, "data_hndl_array"), dtd_end_entry};

namespace {

// Pairs a data kind with a flag. The listed widths add up to 5, an odd number, and no pad entry is
// given, so the stride of an array of these should not be taken from the sum alone.
constexpr dtd_field_entry_type DT_DATA_ACTIVE_TYPE_dtd_type[] = {DTD_FIELD(long, "kind"), DTD_FIELD(boolean, "active"),
                                                                 dtd_end_entry};
// The elements entry carries a type and a name but no count. How many elements follow is known
// only from the record itself, whose header has element_size and element_count. In each record of
// this table that has such an entry it comes last, because nothing can have a fixed offset behind
// a run of variable length.
constexpr dtd_field_entry_type DT_DATA_ACTIVE_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(DT_DATA_ACTIVE_TYPE, "data_active_array"),
    dtd_end_entry};

// Holds two small headers: its own at offset 0 and a copy of the original record's at 48, after
// the index. 44 + 4 + 44 gives 92 bytes. Code that wants the kind of the referenced data has to
// read the second header, as the first one describes the reference.
constexpr dtd_field_entry_type DTR_DATA_REFERENCE_STORAGE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "header"), DTD_FIELD(long, "index"),
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "original_header"), dtd_end_entry};

// Four shorts in the order major, minor, revision, build, 8 bytes. Versions have to be compared
// field by field in this order; reading the 8 bytes as one number would depend on byte order.
constexpr dtd_field_entry_type VR_VERSION_TYPE_dtd_type[] = {DTD_FIELD(short, "major"), DTD_FIELD(short, "minor"),
                                                             DTD_FIELD(short, "revision"), DTD_FIELD(short, "build"),
                                                             dtd_end_entry};
// The version occupies bytes 44 to 51 and the message text fills the elements from 52 on. With an
// element count of zero the record is still complete, just without a message.
constexpr dtd_field_entry_type DTVR_DATA_VERSION_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                    DTD_FIELD(VR_VERSION_TYPE, "version"),
                                                                    DTD_ELEMENTS(char, "message"), dtd_end_entry};

// The wide form of a directory entry, four longs or 16 bytes. The type, offset and count together
// let a reader find a run of values without knowing the values that lie before it.
constexpr dtd_field_entry_type DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE_dtd_type[] = {
    DTD_FIELD(long, "id"), DTD_FIELD(long, "type"), DTD_FIELD(long, "offset"), DTD_FIELD(long, "count"), dtd_end_entry};
// Offsets and counts in these entries have 32 bits. For ten variables the directory takes 160
// bytes behind the small header, against 40 in the small form below.
constexpr dtd_field_entry_type DTV_DIRECTORY_LARGE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
    DTD_ELEMENTS(DTV_VARIABLE_DIRECTORY_ENTRY_LARGE_TYPE, "directory"), dtd_end_entry};
// The narrow form of the entry: the same four fields in the same order, one byte each. A byte can
// tell 256 values apart, so a directory with a larger id, offset or count needs the wide form. The
// fields have the same names in both, but the widths differ, so code cannot share a struct between
// them.
constexpr dtd_field_entry_type DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE_FOR_DTD_dtd_type[] = {
    DTD_FIELD(char, "id"), DTD_FIELD(char, "type"), DTD_FIELD(char, "offset"), DTD_FIELD(char, "count"), dtd_end_entry};
// Differs from the large directory in its element type alone. The header fields do not spell out
// the entry width by name, so the kind, 'DTVs' here and 'DTVL' for the wide one, decides how the
// elements are read.
constexpr dtd_field_entry_type DTV_DIRECTORY_SMALL_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
    DTD_ELEMENTS(DTV_VARIABLE_DIRECTORY_ENTRY_SMALL_TYPE_FOR_DTD, "directory"), dtd_end_entry};

// Generates a descriptor for a plain array of one element type after the small header. The macro
// ends with its own semicolon, which is why the uses below have none. The first argument is pasted
// into the identifier and later has to be repeated exactly in DTD_KIND, where the same suffix is
// added.
#define DTD_STORE(T, element)                                                                             \
    constexpr dtd_field_entry_type T##_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), \
                                                     DTD_ELEMENTS(element, "elements"), dtd_end_entry};
// Five stores with elements of 1, 2, 4, 4 and 8 bytes. The long and float stores are equally wide,
// so the kind has to tell 'DTV3' from 'DTV4'. The char store also serves as the layout of kinds
// whose content is treated as plain bytes, such as 'PTCF' and 'RSTC'.
DTD_STORE(DTV_DATA_STORE_CHAR_TYPE, char)
DTD_STORE(DTV_DATA_STORE_SHORT_TYPE, short)
DTD_STORE(DTV_DATA_STORE_LONG_TYPE, long)
DTD_STORE(DTV_DATA_STORE_FLOAT_TYPE, float)
DTD_STORE(DTV_DATA_STORE_DOUBLE_TYPE, en_short_double_type)

// Records of the other subsystems ----------------------------------------------------------
// Shared value types of the other subsystems.
constexpr dtd_field_entry_type sk_joint_id_type_dtd_type[] = {DTD_FIELD(short, "sk_joint_id_type"), dtd_end_entry};
// An angle held as a float. The older turn records below keep theirs as an unsigned short instead,
// so the two cannot be exchanged without a conversion.
constexpr dtd_field_entry_type un_angle_type_dtd_type[] = {DTD_FIELD(float, "un_angle_type"), dtd_end_entry};
// Same bytes as a long, under a separate name. This lets the index arrays and the count arrays of
// the geometry be told apart when their descriptors are read, though their elements are equally
// wide.
constexpr dtd_field_entry_type gmt_index_type_dtd_type[] = {DTD_FIELD(long, "gmt_index_type"), dtd_end_entry};
constexpr dtd_field_entry_type gmt_count_type_dtd_type[] = {DTD_FIELD(long, "gmt_count_type"), dtd_end_entry};
// Two floats, 8 bytes. Used for texture coordinates and for the scale, translation and center of a
// texture.
constexpr dtd_field_entry_type COORD2_dtd_type[] = {DTD_FIELD(float, "x"), DTD_FIELD(float, "y"), dtd_end_entry};
// Three floats, 12 bytes. This is the full-precision counterpart of the 6-byte unit coordinate
// that follows, and several records hold the same kind of quantity in both forms.
constexpr dtd_field_entry_type COORD3_dtd_type[] = {DTD_FIELD(float, "x"), DTD_FIELD(float, "y"), DTD_FIELD(float, "z"),
                                                    dtd_end_entry};
// Three two-byte fractions, 6 bytes, half the size of COORD3. The values are fractions and not
// lengths, so a record that uses them needs a scale from elsewhere, as the skeleton info does with
// unitize_scale_factor.
constexpr dtd_field_entry_type UN_COORD3_dtd_type[] = {DTD_FIELD(un_unit_type, "x"), DTD_FIELD(un_unit_type, "y"),
                                                       DTD_FIELD(un_unit_type, "z"), dtd_end_entry};
// The compact rotation, four fractions in 8 bytes with w first. Many libraries place w last, so
// the components have to be copied by name and not as a block.
constexpr dtd_field_entry_type uq_quaternion_dtd_type[] = {DTD_FIELD(un_unit_type, "w"), DTD_FIELD(un_unit_type, "x"),
                                                           DTD_FIELD(un_unit_type, "y"), DTD_FIELD(un_unit_type, "z"),
                                                           dtd_end_entry};
// The float rotation, 16 bytes, again with w first. Here the other three components are nested in
// a COORD3 called axis, so a path to one of them has one more level than in uq_quaternion: axis
// and then x.
constexpr dtd_field_entry_type QUATERNION_dtd_type[] = {DTD_FIELD(float, "w"), DTD_FIELD(COORD3, "axis"),
                                                        dtd_end_entry};
// Four floats, 16 bytes, in the order red, green, blue, alpha. Material colors use this, while the
// dancer, stage and joint colors use the 8-byte integer form GM_COLOR_TYPE.
constexpr dtd_field_entry_type COLOUR4_dtd_type[] = {DTD_FIELD(float, "red"), DTD_FIELD(float, "green"),
                                                     DTD_FIELD(float, "blue"), DTD_FIELD(float, "alpha"),
                                                     dtd_end_entry};
// A run of joints given by its first and last id, 4 bytes. Both ends are ids of the same type, and
// the descriptor does not say whether the end joint is part of the run.
constexpr dtd_field_entry_type JTR_JOINT_RANGE_TYPE_dtd_type[] = {
    DTD_FIELD(sk_joint_id_type, "start_joint"), DTD_FIELD(sk_joint_id_type, "end_joint"), dtd_end_entry};
// Four 16-bit channels, 8 bytes. They are unsigned, so full intensity is 65535; read as signed
// shorts the brighter half of the range would turn negative.
constexpr dtd_field_entry_type GM_COLOR_TYPE_dtd_type[] = {
    DTD_FIELD(unsigned_short, "red"), DTD_FIELD(unsigned_short, "green"), DTD_FIELD(unsigned_short, "blue"),
    DTD_FIELD(unsigned_short, "matte"), dtd_end_entry};
// The order is top, left, bottom, right, the one QuickDraw uses for its rectangles. Code that
// expects x before y has to swap: the first two shorts are y and then x.
constexpr dtd_field_entry_type GM_2D_RECT_SHORT_TYPE_dtd_type[] = {DTD_FIELD(short, "top"), DTD_FIELD(short, "left"),
                                                                   DTD_FIELD(short, "bottom"),
                                                                   DTD_FIELD(short, "right"), dtd_end_entry};
// Identical in layout to the rectangle above. It exists under a second name because the macros
// find a descriptor by pasting the type name, so each declared type needs a descriptor of its own
// even when the bytes agree.
constexpr dtd_field_entry_type GM_2D_RECT_TYPE_dtd_type[] = {DTD_FIELD(short, "top"), DTD_FIELD(short, "left"),
                                                             DTD_FIELD(short, "bottom"), DTD_FIELD(short, "right"),
                                                             dtd_end_entry};
// y comes before x, matching the vertical-first order of the rectangles. Reading the pair as x, y
// would mirror a click position across the diagonal.
constexpr dtd_field_entry_type GM_2D_POINT_SHORT_TYPE_dtd_type[] = {DTD_FIELD(short, "y"), DTD_FIELD(short, "x"),
                                                                    dtd_end_entry};

// Mesh dimensions in two directions, each with a flag for whether the mesh closes on itself that
// way. The widths add up to 4 + 4 + 1 + 1 = 10 bytes.
constexpr dtd_field_entry_type POLY_MESH_GEOM_INFO_TYPE_dtd_type[] = {DTD_FIELD(long, "nu"), DTD_FIELD(long, "nv"),
                                                                      DTD_FIELD(boolean, "uclosed"),
                                                                      DTD_FIELD(boolean, "vclosed"), dtd_end_entry};
// A wrapper with a single member. It adds no bytes but does add a level of nesting, so the path to
// a mesh count runs through geom_info, mesh_info and then nu or nv.
constexpr dtd_field_entry_type GEOM_INFO_TYPE_dtd_type[] = {DTD_FIELD(POLY_MESH_GEOM_INFO_TYPE, "mesh_info"),
                                                            dtd_end_entry};
// One piece of an object, which picks its points as a run in a separate point array: point_index
// says where the run begins and point_count how long it is. With index 12 and count 4 it covers
// points 12 to 15. Removing points from that array requires these runs to be adjusted.
constexpr dtd_field_entry_type O3_OBJECT_GEOM_TYPE_dtd_type[] = {
    DTD_FIELD(char, "kind"), DTD_FIELD(long, "point_index"), DTD_FIELD(long, "point_count"),
    DTD_FIELD(GEOM_INFO_TYPE, "geom_info"), dtd_end_entry};
// One layout for three kinds: '03PM', 'O3CI' and 'O3OI'. The first code starts with the digit zero
// and the other two with the letter O. The difference matters when one of them is typed or
// searched for, since the two characters are distinct bytes of the code.
constexpr dtd_field_entry_type O3_OBJECT_GEOM_INFO_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(O3_OBJECT_GEOM_TYPE, "geom_array"),
    dtd_end_entry};
// Points as floats, 12 bytes each after a 44-byte header, so point n starts at 44 + 12n. The runs
// given by the geometry records count points and not bytes.
constexpr dtd_field_entry_type O3_OBJECT_POINTS_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                   DTD_ELEMENTS(COORD3, "points"), dtd_end_entry};
// The same idea with 6-byte fractions. A hundred points need 600 bytes here against 1200 as
// floats. Contour and outline points, 'O3CP' and 'O3OP', share the layout.
constexpr dtd_field_entry_type O3_OBJECT_UNIT_POINTS_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(UN_COORD3, "points"), dtd_end_entry};
// Keeps the bounds twice, as floats and as fractions, each as a pair of corners. 44 + 24 + 12 puts
// the first handle at offset 80. The geometry and points are separate records reached through
// those handles, so copying this record alone does not copy the shape.
constexpr dtd_field_entry_type O3_OBJECT_3D_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ARRAY(COORD3, 2, "bounds"),
    DTD_ARRAY(UN_COORD3, 2, "unit_bounds"), DTD_ELEMENTS(hndl, "data"), dtd_end_entry};
// A named set of joints with a variable member list. Kind 0 also stands for the null kind, so a
// record that shows this kind number is weaker evidence of its type than one with a distinct code.
constexpr dtd_field_entry_type SK_JOINT_GROUP_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_FIELD(skj_joint_name_type, "name"),
    DTD_FIELD(boolean, "move_to_gether"), DTD_ELEMENTS(sk_joint_id_type, "members"), dtd_end_entry};
// The joints form a tree through ids: first_child_id leads to the first child and next_sibling_id
// from there to the others, while parent_id leads back up. Moving a joint means changing these
// links together. The offset is held both as fractions and as floats, so an edit has to update
// both forms.
constexpr dtd_field_entry_type SK_JOINT_TYPE_dtd_type[] = {DTD_FIELD(sk_joint_id_type, "id"),
                                                           DTD_FIELD(sk_joint_id_type, "parent_id"),
                                                           DTD_FIELD(sk_joint_id_type, "first_child_id"),
                                                           DTD_FIELD(sk_joint_id_type, "next_sibling_id"),
                                                           DTD_FIELD(uq_quaternion, "default_orientation"),
                                                           DTD_FIELD(short, "object_id"),
                                                           DTD_FIELD(UN_COORD3, "offset_units"),
                                                           DTD_FIELD(COORD3, "offset_float"),
                                                           DTD_FIELD(sk_joint_id_type, "mirror"),
                                                           DTD_FIELD(char, "axis"),
                                                           dtd_end_entry};
// The joints lie in one flat array, and their tree structure is in the ids stored in each. Since a
// joint also carries its own id, position in the array and id are separate values, and one should
// not be assumed to equal the other.
constexpr dtd_field_entry_type SK_JOINT_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(SK_JOINT_TYPE, "joint_array"), dtd_end_entry};
// Fixed fields only, with no elements entry. Names such as version and name occur here next to the
// version of the nested header, so a lookup has to say which level it means. root_joint_id is the
// entry point into the joint tree of the joint array, and unitize_scale_factor relates fractions
// to real lengths. The fields marked unused still take space and have to stay to hold later
// offsets.
constexpr dtd_field_entry_type SK_SKELETON_INFO_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                   DTD_ARRAY(char, 30, "name"),
                                                                   DTD_FIELD(long, "unused_time_created"),
                                                                   DTD_FIELD(long, "unused_time_last_updated"),
                                                                   DTD_FIELD(boolean, "editing"),
                                                                   DTD_FIELD(boolean, "locked"),
                                                                   DTD_FIELD(float, "reset_height"),
                                                                   DTD_FIELD(float, "reset_width"),
                                                                   DTD_FIELD(float, "reset_depth"),
                                                                   DTD_FIELD(float, "max_height"),
                                                                   DTD_FIELD(float, "max_width"),
                                                                   DTD_FIELD(float, "max_depth"),
                                                                   DTD_FIELD(long, "model_creator"),
                                                                   DTD_FIELD(float, "units_per_meter"),
                                                                   DTD_FIELD(short, "version"),
                                                                   DTD_FIELD(float, "unitize_scale_factor"),
                                                                   DTD_FIELD(float, "rotate_y"),
                                                                   DTD_FIELD(COORD3, "default_location"),
                                                                   DTD_FIELD(sk_joint_id_type, "root_joint_id"),
                                                                   DTD_FIELD(short, "unused_s"),
                                                                   DTD_ARRAY(long, 5, "unused"),
                                                                   dtd_end_entry};
// A lower and an upper bound in floats, 8 bytes. Nothing in the layout enforces that min is not
// greater than max.
constexpr dtd_field_entry_type SJK_ANGLE_RANGE_dtd_type[] = {DTD_FIELD(float, "min"), DTD_FIELD(float, "max"),
                                                             dtd_end_entry};
// Same layout as the angle range but a distinct type, so that a viewer can tell an angle from a
// position.
constexpr dtd_field_entry_type SJK_POSITION_RANGE_dtd_type[] = {DTD_FIELD(float, "min"), DTD_FIELD(float, "max"),
                                                                dtd_end_entry};
// Limits for three axes, with the ranges in arrays of three. The explicit pad byte after
// lock_flags brings the first float to offset 2 instead of 1. The whole entry adds up to 2 + 24 +
// 24 = 50 bytes, so an array of these does not keep its floats on four-byte boundaries.
constexpr dtd_field_entry_type SJK_JOINT_LIMITS_TYPE_dtd_type[] = {
    DTD_FIELD(char, "lock_flags"), DTD_FIELD(boolean, "pad"), DTD_ARRAY(SJK_ANGLE_RANGE, 3, "angle_ranges"),
    DTD_ARRAY(SJK_POSITION_RANGE, 3, "position_ranges"), dtd_end_entry};
// One 50-byte entry per element, the first at offset 44. The second therefore starts at 94, and
// floats should be copied out on hosts that need aligned access.
constexpr dtd_field_entry_type SJK_JOINT_LIMITS_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(SJK_JOINT_LIMITS_TYPE, "joint_limits"),
    dtd_end_entry};
// Fixed slots of 30 chars, so a name is found by multiplication and not by scanning for
// terminators: the name with index 2 starts at 44 + 60 = 104.
constexpr dtd_field_entry_type SKJ_DATA_KIND_JOINT_NAME_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(skj_joint_name_type, "names"), dtd_end_entry};
// Byte for byte like the joint names; the element label and the kind code, 'INAM' against 'NAME',
// are what keep the two lists apart.
constexpr dtd_field_entry_type SKJ_DATA_KIND_JOINT_INTERNAL_NAME_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(skj_joint_name_type, "internal_names"),
    dtd_end_entry};
// Each element is a long, while the object_id of a joint is a short. A value copied from here into
// that field is cut to 16 bits if it exceeds 32767.
constexpr dtd_field_entry_type SKJ_DATA_KIND_OBJECT_INDEX_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(long, "object_indices"), dtd_end_entry};
// A scale with a separate factor for each axis, 12 bytes per element. A scale of no effect is 1,
// 1, 1, so zero-filling new elements would collapse what they apply to.
constexpr dtd_field_entry_type SKJ_DATA_KIND_OBJECT_SCALE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(COORD3, "object_scales"), dtd_end_entry};
// Uses the 8-byte integer colors. Converting to the float colors of the materials means dividing
// by 65535, and dropping matte is a choice the caller has to make.
constexpr dtd_field_entry_type SKJ_DATA_KIND_COLOR_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(GM_COLOR_TYPE, "colors"), dtd_end_entry};
// A list of two-byte joint ids. As ids they refer to joints through the id field of the joint
// array and lose their meaning if joints are renumbered.
constexpr dtd_field_entry_type SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(sk_joint_id_type, "base_joints"), dtd_end_entry};
// One float per element, a single factor for all axes, where the 'SKJS' record that follows has
// three. The element widths are 4 and 12 bytes, so the kind has to be checked before the elements
// are read.
constexpr dtd_field_entry_type SKJ_DATA_KIND_UNIFORM_SCALE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(float, "uniform_scales"), dtd_end_entry};
// Has the same layout as the object scales, yet a different kind and element label. Both are runs
// of COORD3, so nothing in the bytes reveals a mix-up between them.
constexpr dtd_field_entry_type SKJ_DATA_KIND_SCALE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(COORD3, "scales"), dtd_end_entry};
// Rotations as floats, 16 bytes each, whereas the default_orientation of a joint is the 8-byte
// fraction form. Comparing the two needs a conversion first.
constexpr dtd_field_entry_type SKJ_DATA_KIND_ZERO_ORIENATION_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(QUATERNION, "zero_orientations"), dtd_end_entry};
// A permutation-like list of joint ids: here the position in the array carries the information, so
// sorting or compacting the elements would destroy it.
constexpr dtd_field_entry_type SKJ_DATA_KIND_JOINT_ORDER_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(sk_joint_id_type, "joint_order"), dtd_end_entry};
// The first record of this group with the full header, so its own fields start at 84. After the
// 40-char name the flags begin at 124, one char for each element.
constexpr dtd_field_entry_type JTS_JOINTS_SELECTION_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                       DTD_ARRAY(char, 40, "name"),
                                                                       DTD_ELEMENTS(char, "selected"), dtd_end_entry};
// Maps one run of joints to another and stores a rotation and an offset, both as full quaternions.
// Two record kinds below share this element, so a changed field here affects both of them.
constexpr dtd_field_entry_type JTM_JOINT_MAP_TYPE_dtd_type[] = {DTD_FIELD(JTR_JOINT_RANGE_TYPE, "source"),
                                                                DTD_FIELD(JTR_JOINT_RANGE_TYPE, "dest"),
                                                                DTD_FIELD(boolean, "mirror"),
                                                                DTD_FIELD(QUATERNION, "xform"),
                                                                DTD_FIELD(QUATERNION, "offset"),
                                                                dtd_end_entry};
// Has exactly the layout of JTM_JOINT_MAP_TABLE_TYPE further down, but is declared separately with
// the code 'JMPT' instead of 'JMP1'. The bytes of the two cannot be told apart, so a reader that
// treats them differently has to go by the kind.
constexpr dtd_field_entry_type JTM_JOINT_MAP_OLD_3_9_TABLE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(JTM_JOINT_MAP_TYPE, "joint_map_table"),
    dtd_end_entry};
// The earlier map element. It describes the change of axes by a map_kind, three angles and three
// signs, where the newer element has quaternions. Its widths add up to 4 + 4 + 1 + 1 + 12 + 3 + 1
// = 26 bytes, so old data cannot be read through the new layout.
constexpr dtd_field_entry_type JTM_JOINT_MAP_OLD_TYPE_dtd_type[] = {DTD_FIELD(JTR_JOINT_RANGE_TYPE, "source"),
                                                                    DTD_FIELD(JTR_JOINT_RANGE_TYPE, "dest"),
                                                                    DTD_FIELD(char, "map_kind"),
                                                                    DTD_FIELD(boolean, "mirror"),
                                                                    DTD_ARRAY(float, 3, "angles"),
                                                                    DTD_ARRAY(char, 3, "signs"),
                                                                    DTD_FIELD(char, "guessed"),
                                                                    dtd_end_entry};
// Uses the same field name, joint_map_table, as the newer tables but with the older element type.
// A lookup by field name succeeds on both, so the kind, 'JTMT' here, has to be checked before
// elements are interpreted.
constexpr dtd_field_entry_type JTM_JOINT_MAP_TABLE_OLD_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(JTM_JOINT_MAP_OLD_TYPE, "joint_map_table"),
    dtd_end_entry};
// The current element layout under the code 'JMP1'. The elements follow the 44-byte header
// directly, with no field of their own to give a format version.
constexpr dtd_field_entry_type JTM_JOINT_MAP_TABLE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(JTM_JOINT_MAP_TYPE, "joint_map_table"),
    dtd_end_entry};
// Two of the flags are named in the negative, so zero stands for showing the editor and for
// mapping mirrors automatically. The three flags and the 7 unused bytes make 10, and together with
// the handle slot before them they put the first element at 44 + 4 + 10 = 58.
constexpr dtd_field_entry_type JTM_JOINTS_MAPS_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                  DTD_FIELD(hndl, "dest_skeleton_hndl_unused"),
                                                                  DTD_FIELD(boolean, "dont_always_show_editor"),
                                                                  DTD_FIELD(boolean, "dont_auto_map_mirrors"),
                                                                  DTD_FIELD(boolean, "xforms_are_valid"),
                                                                  DTD_ARRAY(char, 7, "unused"),
                                                                  DTD_ELEMENTS(hndl, "data_hndl_array"),
                                                                  dtd_end_entry};
// Selection state of one dancer, tied to it by dancer_id and not by array position. The click time
// and point sit beside the selection, which is the same 16-byte type as in the full header. The
// entry adds up to 4 + 4 + 4 + 16 = 28 bytes.
constexpr dtd_field_entry_type DS_DANCER_SELECTION_TYPE_dtd_type[] = {
    DTD_FIELD(long, "dancer_id"), DTD_FIELD(long, "last_click_time"),
    DTD_FIELD(GM_2D_POINT_SHORT_TYPE, "last_click_point"), DTD_FIELD(DT_SELECTION_TYPE, "selection"), dtd_end_entry};
// selection_kind lies between the header and the array, so the elements start at 86. The header of
// this record holds two selections of its own, and those are separate from the one in each
// element.
constexpr dtd_field_entry_type DS_DANCE_SELECTION_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(short, "selection_kind"),
    DTD_ELEMENTS(DS_DANCER_SELECTION_TYPE, "dancer_selection_array"), dtd_end_entry};
// Five longs, 20 bytes, which describe the key-frame elements that follow. Records that include
// this block place it right after the full header, at offset 84, so common key-frame code can read
// it before it knows the element type.
constexpr dtd_field_entry_type KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE_dtd_type[] = {
    DTD_FIELD(long, "header_size"),  DTD_FIELD(long, "signature"), DTD_FIELD(long, "element_type_count"),
    DTD_FIELD(long, "element_type"), DTD_FIELD(long, "count"),     dtd_end_entry};
// Covers only the part that key-frame elements have in common, the 16-byte element header. It is a
// view of the start of an element and not its full size.
constexpr dtd_field_entry_type KFD_KEY_FRAME_ELEMENT_TYPE_dtd_type[] = {
    DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "element_header"), dtd_end_entry};
// The generic view of a key-frame record. Elements start at 84 + 20 = 104 here, but the listed
// element is just its 16-byte header. A real location key has 24 bytes, so stepping by the listed
// size would land inside the first element's payload. The stride has to come from the record.
constexpr dtd_field_entry_type KFD_KEY_FRAME_DATA_HEADER_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE, "header_info"),
    DTD_ELEMENTS(KFD_KEY_FRAME_ELEMENT_TYPE, "the_element"), dtd_end_entry};
// One 8-byte rectangle per element after the full header. The rectangles carry no id, so their
// meaning depends on the order in which they were added.
constexpr dtd_field_entry_type AN_OBJECT_RECTS_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(GM_2D_RECT_SHORT_TYPE, "rect_array"), dtd_end_entry};
// The color table has a fixed capacity of 44 entries and is part of the record even when
// number_of_joints is smaller. 44 colors of 8 bytes take 352 bytes. A joint index has to be
// checked against 44 before it is used, because there is no variable part that could grow.
constexpr dtd_field_entry_type BD_BODY_JOINT_COLOR_MAP_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(short, "number_of_joints"),
    DTD_FIELD(boolean, "initialized"), DTD_ARRAY(GM_COLOR_TYPE, 44, "color_array"), dtd_end_entry};
// Just the full header. What the record has beyond its 84 bytes is not described, so a display
// built from this descriptor ends after the header.
constexpr dtd_field_entry_type BV_BODY_VIEW_ITEM_DATA_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                         dtd_end_entry};
// Also header only, with its own name and kind, 40 against 41. The two entries keep those kinds
// recognisable even though no field of their own is listed.
constexpr dtd_field_entry_type BV_BODY_VIEW_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                               dtd_end_entry};
// Starts with a window rectangle and a short, followed by twelve one-byte flags. These flags give
// the later fields an offset that depends on their number: adding a thirteenth would move
// frame_rate, tempo and units. The name strings are data, so a lookup by field name has to use the
// spelling given here, even where it is unusual.
constexpr dtd_field_entry_type PF_PREFERENCES_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
    DTD_FIELD(GM_2D_RECT_SHORT_TYPE, "control_panel_rect"),
    DTD_FIELD(short, "close_animations_on_open_and_create"),
    DTD_FIELD(boolean, "stage"),
    DTD_FIELD(boolean, "timeline"),
    DTD_FIELD(boolean, "edit_body"),
    DTD_FIELD(boolean, "edit_palette"),
    DTD_FIELD(boolean, "palette_edit_body"),
    DTD_FIELD(boolean, "palettes_on_second_screen"),
    DTD_FIELD(boolean, "palettes_on_left_of_screen"),
    DTD_FIELD(boolean, "dont_sychronize_windows"),
    DTD_FIELD(boolean, "stop_at_last_frame"),
    DTD_FIELD(boolean, "continuous_play"),
    DTD_FIELD(boolean, "smear"),
    DTD_FIELD(boolean, "use_whole_screen"),
    DTD_FIELD(long, "frame_rate"),
    DTD_FIELD(float, "tempo"),
    DTD_FIELD(en_short_double_type, "units"),
    dtd_end_entry};
// Structurally the same as DT_DATA_DIRECTORY_TYPE: full header, then handles. It has its own
// descriptor so that the element array is shown under its own name.
constexpr dtd_field_entry_type PF_PREFERENCES_DIRECTORY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(hndl, "preferences_data_hndl_array"), dtd_end_entry};
// Each element is a first and last joint id, 4 bytes, so a range costs the same as two entries of
// the start joint table below.
constexpr dtd_field_entry_type SJR_SKELETON_JOINT_RANGES_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(JTR_JOINT_RANGE_TYPE, "ranges"), dtd_end_entry};
// Single joint ids of 2 bytes. Compared with the ranges it holds only one joint per element, so
// the end of a run cannot be derived from this record.
constexpr dtd_field_entry_type SJR_START_JOINT_TABLE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(sk_joint_id_type, "start_joints"), dtd_end_entry};
// Fixed fields after the full header. The short animation_type stands between two longs without a
// pad entry, which places frame_rate at 84 + 4 + 2 = 90, a multiple of 2 but not of 4. The unused
// longs at the end have to stay, because they are part of the stored size.
constexpr dtd_field_entry_type DN_DANCE_INFO_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                DTD_FIELD(long, "number_of_frames"),
                                                                DTD_FIELD(short, "animation_type"),
                                                                DTD_FIELD(long, "frame_rate"),
                                                                DTD_FIELD(boolean, "previous_frame_ghost"),
                                                                DTD_FIELD(boolean, "next_frame_ghost"),
                                                                DTD_FIELD(boolean, "show_names"),
                                                                DTD_FIELD(boolean, "talking_notes"),
                                                                DTD_FIELD(float, "tempo"),
                                                                DTD_FIELD(long, "unused2"),
                                                                DTD_FIELD(long, "unused3"),
                                                                DTD_FIELD(long, "unused4"),
                                                                dtd_end_entry};
// A dance is a list of handles to its parts. The parts have their own kinds, so a particular one,
// such as the info or the array of dancers, is found by looking at kinds and not by a fixed index.
constexpr dtd_field_entry_type DN_DANCE_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                           DTD_ELEMENTS(hndl, "dance_data_hndl_array"), dtd_end_entry};
// Each handle leads to a dancer, and the dancer's own data lies one level further down. The number
// of dancers follows from the header's element count, as no other field here gives it.
constexpr dtd_field_entry_type DN_DANCERS_ARRAY_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                   DTD_ELEMENTS(hndl, "dancer_array"), dtd_end_entry};
// Built like the dance one level up: a header and handles to parts. Notes, info and key tracks are
// separate records, so a dancer without one of them lacks an element instead of having an empty
// field.
constexpr dtd_field_entry_type DR_DANCER_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(hndl, "dancer_data_hndl_array"), dtd_end_entry};
// Every note reserves 272 bytes: the 16-byte element header and a text block of 256. An empty note
// costs as much as a full one, but in return the notes have a constant stride.
constexpr dtd_field_entry_type DR_DANCER_FRAME_NOTE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"), DTD_FIELD(st_str_type, "note_text"), dtd_end_entry};
// Notes start at 84 and repeat every 272 bytes, so the note with index 1 is at 356. Their element
// headers carry the stamps, and a reader that wants the current notes has to consider the deletion
// stamp.
constexpr dtd_field_entry_type DR_DANCER_NOTES_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(DR_DANCER_FRAME_NOTE_TYPE, "notes"), dtd_end_entry};
// The normal and the highlight color are each stored as a color value plus an index, so changing
// one without the other leaves the pair inconsistent. locked is a char and not a boolean, and each
// of the three interpolation modes has a byte of its own. The short name has exactly 4 chars,
// which leaves 3 if a terminator is kept.
constexpr dtd_field_entry_type DR_DANCER_INFO_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                 DTD_FIELD(short, "dancer_kind"),
                                                                 DTD_FIELD(GM_COLOR_TYPE, "normal_color"),
                                                                 DTD_FIELD(short, "normal_color_index"),
                                                                 DTD_FIELD(GM_COLOR_TYPE, "hilite_color"),
                                                                 DTD_FIELD(short, "hilite_color_index"),
                                                                 DTD_ARRAY(char, 60, "dancer_name"),
                                                                 DTD_ARRAY(char, 4, "dancer_short_name"),
                                                                 DTD_FIELD(boolean, "dont_pin_to_floor"),
                                                                 DTD_FIELD(char, "locked"),
                                                                 DTD_FIELD(short, "line_width_x"),
                                                                 DTD_FIELD(short, "line_width_y"),
                                                                 DTD_FIELD(short, "color_scheme"),
                                                                 DTD_FIELD(short, "transfer_mode"),
                                                                 DTD_FIELD(float, "dancer_height"),
                                                                 DTD_FIELD(char, "joint_angles_interp_mode"),
                                                                 DTD_FIELD(char, "altitude_interp_mode"),
                                                                 DTD_FIELD(char, "path_interp_mode"),
                                                                 DTD_FIELD(char, "unused"),
                                                                 dtd_end_entry};
// Identifies a voice by a creator and an id. Both are needed, because an id is meaningful only
// within its creator.
constexpr dtd_field_entry_type TTS_VOICE_SPEC_TYPE_dtd_type[] = {DTD_FIELD(long, "creator"), DTD_FIELD(long, "id"),
                                                                 dtd_end_entry};
constexpr dtd_field_entry_type TTS_VOICE_DESCRIPTION_TYPE_dtd_type[] = {DTD_FIELD(TTS_VOICE_SPEC_TYPE, "voice"),
                                                                        DTD_FIELD(short, "operating_system"),
                                                                        DTD_FIELD(long, "version"),
                                                                        DTD_ARRAY(char, 63, "name"),
                                                                        DTD_FIELD(short, "gender"),
                                                                        DTD_FIELD(short, "age"),
                                                                        DTD_FIELD(short, "language"),
                                                                        DTD_FIELD(short, "region"),
                                                                        DTD_ARRAY(long, 4, "unused"),
                                                                        dtd_end_entry};
// Nests a voice description that itself nests a voice specification. The path to the voice id thus
// has three steps below the record, and the flag before it says whether the voice is on without
// removing the description.
constexpr dtd_field_entry_type DR_DANCER_VOICE_DESCRIPTION_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_FIELD(boolean, "voice_on"),
    DTD_FIELD(TTS_VOICE_DESCRIPTION_TYPE, "voice_descrition"), dtd_end_entry};
// A key on the floor plane: x and z, with no y. Height is kept in a separate track, so a position
// in space has to be put together from two records whose keys need not coincide. The entry has 16
// + 8 = 24 bytes.
constexpr dtd_field_entry_type KY_KEY_LOCATION_TYPE_dtd_type[] = {
    DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"), DTD_FIELD(float, "x"), DTD_FIELD(float, "z"), dtd_end_entry};
// Header, key-frame info and saved_change_stamp put the first location at 84 + 20 + 4 = 108. The
// generic view KFD_KEY_FRAME_DATA_HEADER_TYPE has its elements at 104, so the extra long is a case
// where the generic offset does not fit.
constexpr dtd_field_entry_type KY_KEY_LOCATIONS_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE, "header_info"),
    DTD_FIELD(long, "saved_change_stamp"), DTD_ELEMENTS(KY_KEY_LOCATION_TYPE, "location_array"), dtd_end_entry};
// The vertical counterpart of the location key, 16 + 4 = 20 bytes. The element header comes first
// as in the other keys, so id and stamps can be read without knowing the track.
constexpr dtd_field_entry_type KY_KEY_HEIGHT_TYPE_dtd_type[] = {DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"),
                                                                DTD_FIELD(float, "y"), dtd_end_entry};
// Has the same fields before its array as the float locations, so code for both tracks can share
// everything but the element stride, 20 here and 24 there.
constexpr dtd_field_entry_type KY_KEY_HEIGHTS_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE, "header_info"),
    DTD_FIELD(long, "saved_change_stamp"), DTD_ELEMENTS(KY_KEY_HEIGHT_TYPE, "height_array"), dtd_end_entry};
// The angle is a 16-bit unsigned value, which makes the key 18 bytes long. The un_angle_type used
// by the views is a float, so a cast between the two is not enough.
constexpr dtd_field_entry_type KY_KEY_TURN_TYPE_dtd_type[] = {DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"),
                                                              DTD_FIELD(unsigned_short, "angle"), dtd_end_entry};
// Has no key-frame info block: the keys start directly after the full header at 84. Common code
// that expects header_info at that offset would read the first key's element header instead.
constexpr dtd_field_entry_type KY_KEY_TURNS_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(KY_KEY_TURN_TYPE, "turn_array"), dtd_end_entry};
// The 16-bit form of the location key. With 16 + 2 + 2 = 20 bytes it is exactly as long as the
// float height key, so the element size cannot be used to identify the type.
constexpr dtd_field_entry_type KY_KEY_SHORT_LOCATION_TYPE_dtd_type[] = {
    DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"), DTD_FIELD(short, "x"), DTD_FIELD(short, "z"), dtd_end_entry};
// The older companion of 'KYLf', stored as kind 13. It differs in the coordinate width and also
// lacks header_info and saved_change_stamp, so converting a record means rebuilding its start as
// well as its elements.
constexpr dtd_field_entry_type KY_KEY_SHORT_LOCATIONS_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(KY_KEY_SHORT_LOCATION_TYPE, "location_array"),
    dtd_end_entry};
// One short after the element header, 18 bytes. Like the short location it needs a scale from
// elsewhere to become a float height.
constexpr dtd_field_entry_type KY_KEY_SHORT_HEIGHT_TYPE_dtd_type[] = {DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"),
                                                                      DTD_FIELD(short, "y"), dtd_end_entry};
// Kind 14, the short form of 'KYHf'. Its keys begin at 84 instead of 108, the same difference as
// between the two location records.
constexpr dtd_field_entry_type KY_KEY_SHORT_HEIGHTS_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(KY_KEY_SHORT_HEIGHT_TYPE, "height_array"),
    dtd_end_entry};
// Keeps two rectangles, one for the window and one named for the user, with the not_open flag
// between them. Zero in that flag stands for an open window. Further state of the window, such as
// scrolling or view settings, is in child records. The file browser window kind 'FBWS' uses this
// layout too.
constexpr dtd_field_entry_type WS_WINDOW_SAVE_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                 DTD_FIELD(short, "window_kind"),
                                                                 DTD_FIELD(GM_2D_RECT_TYPE, "window_rect"),
                                                                 DTD_FIELD(boolean, "not_open"),
                                                                 DTD_FIELD(GM_2D_RECT_TYPE, "user_rect"),
                                                                 DTD_ELEMENTS(hndl, "window_data_array"),
                                                                 dtd_end_entry};
// The top of the saved window state: each handle leads to one window record, whose own handles
// lead to scroll and view records.
constexpr dtd_field_entry_type WS_WINDOW_SAVE_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(hndl, "saved_windows_array"), dtd_end_entry};
// Two longs after the full header, 92 bytes. Kind 31 and the code 'WSSS' both use this layout, so
// reading either needs no separate code, while writing has to choose the kind.
constexpr dtd_field_entry_type WS_WINDOW_SAVE_SCROLL_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(long, "scroll_value_horizonal"),
    DTD_FIELD(long, "scroll_value_vertical"), dtd_end_entry};
// This record and the older one below both add up to 100 bytes, so length does not tell them
// apart. Here zoom is a long, which puts angle_x at 88; there it is a short, which puts angle_x at
// 86. The kind has to decide, 'WSSV' for this one and 32 for the older.
constexpr dtd_field_entry_type WS_WINDOW_SAVE_VIEW_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(long, "zoom"),  DTD_FIELD(un_angle_type, "angle_x"),
    DTD_FIELD(un_angle_type, "angle_y"),           DTD_FIELD(long, "frame"), dtd_end_entry};
// The windows write this older view record with 98 bytes; its template makes 100, whose last two
// nothing reads.
constexpr dtd_field_entry_type WS_WINDOW_SAVE_VIEW_3_0_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                          DTD_FIELD(short, "zoom"),
                                                                          DTD_FIELD(un_angle_type, "angle_x"),
                                                                          DTD_FIELD(un_angle_type, "angle_y"),
                                                                          DTD_FIELD(long, "frame"),
                                                                          DTD_FIELD(short, "unused"),
                                                                          dtd_end_entry};
// A printable document's print record begins with the print-settings header; the dance's print
// layout extends it. The dance keeps it as 'dpcr', laid out as kind 23, the page format in its
// byte elements.
#define DTD_PRINT_HEADER_FIELDS                                                                                       \
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(short, "margin_left"), DTD_FIELD(short, "margin_right"), \
        DTD_FIELD(short, "margin_top"), DTD_FIELD(short, "margin_bottom"), DTD_FIELD(long, "unused1"),                \
        DTD_FIELD(long, "unused2"), DTD_FIELD(long, "unused3")
// Begins with the print-settings fields, so a dance layout can be read as plain print settings up
// to unused3, which ends at 84 + 8 + 12 = 104. New fields shared by both records belong in the
// first macro; a field added there also moves everything listed here.
#define DTD_DANCE_PRINT_FIELDS                                                                                        \
    DTD_PRINT_HEADER_FIELDS, DTD_FIELD(short, "cell_width"), DTD_FIELD(short, "cell_height"),                         \
        DTD_FIELD(short, "dancers_per_page"), DTD_FIELD(short, "title_width"), DTD_FIELD(char, "font_size_location"), \
        DTD_FIELD(char, "font_size_title"), DTD_FIELD(char, "font_size_dancer_names"),                                \
        DTD_FIELD(char, "font_size_frame_number"), DTD_FIELD(char, "font_size_header"), DTD_FIELD(short, "font"),     \
        DTD_FIELD(short, "zoom"), DTD_FIELD(short, "body_margin"), DTD_FIELD(boolean, "show_notes"),                  \
        DTD_FIELD(char, "note_lines"), DTD_FIELD(short, "body_height"), DTD_FIELD(char, "font_size_notes"),           \
        DTD_FIELD(char, "view"), DTD_FIELD(short, "unused5"), DTD_FIELD(long, "unused6"), DTD_FIELD(long, "unused7"), \
        DTD_FIELD(long, "unused8"), DTD_FIELD(char, "machine_print_data")
// The byte elements at the end hold the page format as raw bytes, without a description of their
// contents. The kinds 23 and 'dpcr' both refer to this descriptor, so a change applies to both.
constexpr dtd_field_entry_type DP_DANCE_PRINT_TYPE_dtd_type[] = {DTD_DANCE_PRINT_FIELDS,
                                                                 DTD_ELEMENTS(char, "print_record"), dtd_end_entry};
// The common print fields and then the bytes at once, so the elements start at 104. In the dance
// layout the bytes come after the cell and font settings; a fixed offset for print_record would
// therefore be right for only one of the two.
constexpr dtd_field_entry_type PS_PRINT_STANCE_TYPE_dtd_type[] = {DTD_PRINT_HEADER_FIELDS,
                                                                  DTD_ELEMENTS(char, "print_record"), dtd_end_entry};
// One rectangle after the full header, 92 bytes in total. The window scroll record has the same
// length, so the kind is needed to know which of them is at hand.
constexpr dtd_field_entry_type VW_VIEW_WINDOW_USER_RECT_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(GM_2D_RECT_SHORT_TYPE, "user_rect"), dtd_end_entry};
constexpr dtd_field_entry_type EFO_EXPORT_FILE_OPTIONS_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                          DTD_FIELD(boolean, "initialized"),
                                                                          DTD_FIELD(boolean, "all_frames"),
                                                                          DTD_FIELD(boolean, "only_record_changes"),
                                                                          DTD_FIELD(char, "open_after_export"),
                                                                          DTD_FIELD(short, "demensions_kind"),
                                                                          DTD_FIELD(short, "height"),
                                                                          DTD_FIELD(short, "width"),
                                                                          DTD_FIELD(short, "window_height"),
                                                                          DTD_FIELD(short, "window_width"),
                                                                          DTD_FIELD(short, "screen_height"),
                                                                          DTD_FIELD(short, "screen_width"),
                                                                          DTD_FIELD(long, "start_frame"),
                                                                          DTD_FIELD(long, "end_frame"),
                                                                          DTD_FIELD(long, "last_key_frame"),
                                                                          DTD_FIELD(short, "inbetween_frames"),
                                                                          DTD_FIELD(st_str_type, "file_name"),
                                                                          DTD_FIELD(short, "frames_per_second"),
                                                                          DTD_FIELD(long, "file_format"),
                                                                          DTD_FIELD(float, "frames_per_second_float"),
                                                                          dtd_end_entry};
// Is declared with kind 35, the number the options record has as well. The number alone cannot
// separate them: a search by kind that stops at the first match in the table finds the options.
// The difference is in the content, fixed fields there and a run of handles here.
constexpr dtd_field_entry_type EFO_EXPORT_FILE_DATA_DIRECTORY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(hndl, "export_file_data_hndl_array"), dtd_end_entry};
// Several settings appear twice, such as old_cell_width and cell_width or view and new_view. The
// later ones come at the end of the record, so the earlier offsets stay where they were. Code that
// reads the record has to decide which of a pair counts, and the older fields may not be removed,
// since they hold the place of what follows.
constexpr dtd_field_entry_type TV_TIME_VIEW_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                               DTD_FIELD(short, "old_cell_width"),
                                                               DTD_FIELD(short, "old_cell_height"),
                                                               DTD_FIELD(short, "view"),
                                                               DTD_FIELD(short, "old_left_margin"),
                                                               DTD_FIELD(short, "old_top_margin"),
                                                               DTD_FIELD(GM_2D_RECT_SHORT_TYPE, "range_rect"),
                                                               DTD_FIELD(short, "letters_base_line_offset"),
                                                               DTD_FIELD(short, "note_lines"),
                                                               DTD_FIELD(short, "note_height"),
                                                               DTD_FIELD(boolean, "show_jumps_and_turns"),
                                                               DTD_FIELD(short, "zoom"),
                                                               DTD_FIELD(short, "body_height"),
                                                               DTD_FIELD(short, "max_origin"),
                                                               DTD_FIELD(boolean, "show_angle_values"),
                                                               DTD_FIELD(short, "order"),
                                                               DTD_FIELD(short, "angles_y_origin"),
                                                               DTD_FIELD(short, "new_view"),
                                                               DTD_FIELD(short, "drawing_style"),
                                                               DTD_FIELD(short, "cell_width"),
                                                               dtd_end_entry};
// The volume and file name have fixed blocks of 32 chars, while the directory path has a variable
// length and therefore stands last, from offset 160. volume_ref_num and directory_id are classic
// Mac OS references that hold on the machine where they were made, so the names are needed to find
// the file elsewhere.
constexpr dtd_field_entry_type FP_FILE_PATH_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                               DTD_FIELD(short, "file_kind"),
                                                               DTD_FIELD(long, "directory_id"),
                                                               DTD_FIELD(short, "volume_ref_num"),
                                                               DTD_FIELD(unsigned_long, "time_stamp"),
                                                               DTD_ARRAY(char, 32, "volume_name"),
                                                               DTD_ARRAY(char, 32, "file_name"),
                                                               DTD_ELEMENTS(char, "directory_path"),
                                                               dtd_end_entry};
// Next to the two angles the record keeps sines and cosines as two-byte fractions. They follow
// from an angle, so changing the angle alone leaves stale values. animate_data_hndl is a handle
// among the fixed fields, so code that visits handles by looking at the elements alone would miss
// it. The pad bytes keep the shorts after the flags on even offsets.
constexpr dtd_field_entry_type SV_STAGE_VIEW_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                DTD_FIELD(unsigned_short, "zoom"),
                                                                DTD_FIELD(un_angle_type, "angle_x"),
                                                                DTD_FIELD(un_angle_type, "angle_y"),
                                                                DTD_FIELD(float, "rotation_x"),
                                                                DTD_FIELD(float, "rotation_y"),
                                                                DTD_FIELD(un_unit_type, "sin_x"),
                                                                DTD_FIELD(un_unit_type, "sin_y"),
                                                                DTD_FIELD(un_unit_type, "cos_x"),
                                                                DTD_FIELD(un_unit_type, "cos_y"),
                                                                DTD_FIELD(hndl, "animate_data_hndl"),
                                                                DTD_FIELD(boolean, "paths_flag"),
                                                                DTD_FIELD(boolean, "pad1"),
                                                                DTD_FIELD(short, "body_type"),
                                                                DTD_FIELD(boolean, "display_with_attributes"),
                                                                DTD_FIELD(boolean, "pad2"),
                                                                DTD_FIELD(short, "drawing_style"),
                                                                dtd_end_entry};
// old_units is text of 10 chars, and the later units field is a double; both are present, so a
// reader has to know which one applies. The fixed fields add up to 136 bytes, after which the
// handles to the floor figures begin. visable is a short although it reads like a flag.
constexpr dtd_field_entry_type SF_STAGE_FLOOR_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                 DTD_FIELD(float, "stage_width"),
                                                                 DTD_FIELD(float, "stage_depth"),
                                                                 DTD_FIELD(short, "visable"),
                                                                 DTD_FIELD(char, "pattern"),
                                                                 DTD_FIELD(boolean, "border"),
                                                                 DTD_ARRAY(char, 10, "old_units"),
                                                                 DTD_FIELD(short, "patterns_across"),
                                                                 DTD_FIELD(short, "patterns_back"),
                                                                 DTD_FIELD(GM_COLOR_TYPE, "stage_color"),
                                                                 DTD_FIELD(GM_COLOR_TYPE, "background_color"),
                                                                 DTD_FIELD(short, "color_index"),
                                                                 DTD_FIELD(en_short_double_type, "units"),
                                                                 DTD_ELEMENTS(hndl, "floor_figure_hndl_array"),
                                                                 dtd_end_entry};
// The command is a run of chars in the elements. Its length comes from the element count, so a
// reader should not rely on a terminating zero unless it has checked for one.
constexpr dtd_field_entry_type S3_SWIVEL_COMMAND_STR_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(char, "command_str"), dtd_end_entry};
// Display settings of the palette; the stances themselves are in other records. selected_stance is
// a position in those lists, so it has to be checked when stances are removed.
constexpr dtd_field_entry_type SN_STANCE_PALETTE_INFO_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                         DTD_FIELD(short, "selected_stance"),
                                                                         DTD_FIELD(short, "stance_width"),
                                                                         DTD_FIELD(short, "stance_height"),
                                                                         DTD_FIELD(char, "stance_view"),
                                                                         DTD_FIELD(boolean, "show_names"),
                                                                         DTD_FIELD(short, "number_of_columns"),
                                                                         DTD_FIELD(short, "number_of_rows"),
                                                                         DTD_FIELD(short, "drawing_style"),
                                                                         dtd_end_entry};
// An element header and 40 chars, 56 bytes. The id in the header lets a name be matched to its
// stance without relying on the order of the array.
constexpr dtd_field_entry_type SN_STANCE_NAME_TYPE_dtd_type[] = {DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"),
                                                                 DTD_ARRAY(char, 40, "name"), dtd_end_entry};
// The names start at 84 and repeat every 56 bytes. They are kept apart from the poses, so adding a
// stance means adding to both this array and the key-frame list.
constexpr dtd_field_entry_type SN_STANCE_NAME_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(SN_STANCE_NAME_TYPE, "stance_name_array"),
    dtd_end_entry};
// One handle per stance, with the pose data in the record it leads to. The name is not here, so
// the link to the name array has to be kept by the code that edits both.
constexpr dtd_field_entry_type SN_STANCE_KEY_FRAMES_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(hndl, "stance_data_hndl_array"), dtd_end_entry};
// The top of a stance palette: its handles lead to the parts, which are the info, the names and
// the poses. The spelling of the type name is repeated in the kind declaration and in the table,
// and all of these have to agree for the code to compile.
constexpr dtd_field_entry_type SN_STANCE_PALLETE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_ELEMENTS(hndl, "stance_palette_data_hndl_array"), dtd_end_entry};
// Each pixel is one four-byte long. The width and height are not stored here but in the pixmap
// record, so the pixels cannot be arranged into rows on their own.
constexpr dtd_field_entry_type PIX_PIXMAP_IMAGE_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                   DTD_ELEMENTS(long, "pixels"), dtd_end_entry};
// Describes the image and refers to the pixels through a handle in its elements. row_bytes is
// stored separately from width, so a row should be located as y * row_bytes and not as y * width *
// 4. An element count of zero means that there is no image record to follow.
constexpr dtd_field_entry_type PIX_PIXMAP_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                             DTD_FIELD(long, "width"),
                                                             DTD_FIELD(long, "height"),
                                                             DTD_FIELD(long, "row_bytes"),
                                                             DTD_FIELD(long, "pix_size"),
                                                             DTD_FIELD(long, "pix_type"),
                                                             DTD_ELEMENTS(hndl, "image_hndl"),
                                                             dtd_end_entry};
// How the texture lies on a joint. The image itself is reached through the handle in the elements,
// which start at 88 after the fixed fields and 4 unused bytes. changed_stamp lets a user of the
// texture notice an edit by comparison, provided that each edit updates it.
constexpr dtd_field_entry_type JOT_JOINT_TEXTURE_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                    DTD_FIELD(COORD2, "scale"),
                                                                    DTD_FIELD(COORD2, "translation"),
                                                                    DTD_FIELD(float, "rotation"),
                                                                    DTD_FIELD(boolean, "mirror"),
                                                                    DTD_FIELD(boolean, "flip"),
                                                                    DTD_FIELD(boolean, "map_style_x"),
                                                                    DTD_FIELD(boolean, "map_style_y"),
                                                                    DTD_FIELD(long, "changed_stamp"),
                                                                    DTD_FIELD(char, "mapping_type"),
                                                                    DTD_FIELD(char, "mapping_style"),
                                                                    DTD_FIELD(COORD2, "center"),
                                                                    DTD_FIELD(char, "fixed"),
                                                                    DTD_FIELD(char, "blend_mode"),
                                                                    DTD_ARRAY(char, 4, "unused"),
                                                                    DTD_ELEMENTS(hndl, "pixmap_hndl"),
                                                                    dtd_end_entry};
// Surface properties without colors, which are in the separate 'JOMC' record. The 18 unused bytes
// belong to the stored size of 44 + 4 + 4 + 2 + 18 = 72.
constexpr dtd_field_entry_type JOM_JOINT_MATERIAL_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
    DTD_FIELD(float, "shininess"),
    DTD_FIELD(float, "transparency"),
    DTD_FIELD(short, "surface_type"),
    DTD_ARRAY(char, 18, "unused"),
    dtd_end_entry};
// Unlike the material record it uses the full header, so its colors start at 84. Eight colors of
// 16 bytes are listed, and half of them are unused; the record is 84 + 128 = 212 bytes long.
constexpr dtd_field_entry_type JOM_JOINT_MATERIAL_COLOR_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
    DTD_FIELD(COLOUR4, "diffuse"),
    DTD_FIELD(COLOUR4, "ambient"),
    DTD_FIELD(COLOUR4, "specular"),
    DTD_FIELD(COLOUR4, "emission"),
    DTD_FIELD(COLOUR4, "unused_1"),
    DTD_FIELD(COLOUR4, "unused_2"),
    DTD_FIELD(COLOUR4, "unused_3"),
    DTD_FIELD(COLOUR4, "unused_4"),
    dtd_end_entry};
// num_coords is stored in addition to the header's element count. A loop over the coordinates
// should be bounded by the elements that are really present, as the two numbers are independent
// fields. binding_type says what a normal belongs to, so it has to be read before the list is
// applied.
constexpr dtd_field_entry_type JON_JOINT_NORMALS_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                    DTD_FIELD(long, "num_coords"),
                                                                    DTD_FIELD(char, "binding_type"),
                                                                    DTD_ARRAY(char, 20, "unused"),
                                                                    DTD_ELEMENTS(COORD3, "coords"),
                                                                    dtd_end_entry};
// Looks like the normals record but has no binding_type and 8-byte elements. The elements start at
// 44 + 4 + 20 = 68, while the widths before the normals add up to 69.
constexpr dtd_field_entry_type JTC_JOINT_TEXTURE_COORDINATES_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_FIELD(long, "num_coords"), DTD_ARRAY(char, 20, "unused"),
    DTD_ELEMENTS(COORD2, "coords"), dtd_end_entry};
// Two offsets and a list of indices they apply to. Each offset exists as fractions and as floats,
// and the directories for the two forms have codes that differ by case alone, 'odfd' and 'odfD'. A
// comparison of kinds that ignored case would merge them.
constexpr dtd_field_entry_type ODF_OBJECT_3D_DEFORM_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
    DTD_FIELD(UN_COORD3, "offset_1"),
    DTD_FIELD(UN_COORD3, "offset_2"),
    DTD_FIELD(COORD3, "float_offset_1"),
    DTD_FIELD(COORD3, "float_offset_2"),
    DTD_ELEMENTS(long, "index"),
    dtd_end_entry};
// A record for a single name: 44 + 256 = 300 bytes regardless of the length of the text. The other
// settings are in sibling records under the same 'RSTS' directory.
constexpr dtd_field_entry_type RST_RENDER_SETTINGS_NAME_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_FIELD(st_str_type, "name"), dtd_end_entry};
// Switches for how a figure is drawn, one byte each, plus a shader number. The 20 unused bytes
// leave room for more switches without a change of size, provided a new one is carved out of them
// and not added.
constexpr dtd_field_entry_type RST_RENDER_ATTRIBUTES_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
    DTD_FIELD(boolean, "textures"),
    DTD_FIELD(boolean, "antialias"),
    DTD_FIELD(boolean, "transparency"),
    DTD_FIELD(boolean, "backface_removal"),
    DTD_FIELD(char, "shader"),
    DTD_ARRAY(char, 20, "unused"),
    dtd_end_entry};
// Two flags for the surroundings and no unused bytes, 46 in total. A third flag would therefore
// make the record longer, unlike in the attributes above.
constexpr dtd_field_entry_type RST_RENDER_PROPS_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                   DTD_FIELD(boolean, "stage"),
                                                                   DTD_FIELD(boolean, "background"), dtd_end_entry};
// Precomputed drawing data for one joint. The two arrays of six belong together: slot i gives the
// start and the number of points of one run, so both have to be indexed alike. push and pop_count
// tie an entry to its neighbours, since a joint that is pushed has to be popped by a later one;
// entries cannot be reordered freely.
constexpr dtd_field_entry_type SKQ_JOINT_INFO_TYPE_dtd_type[] = {DTD_FIELD(sk_joint_id_type, "id"),
                                                                 DTD_FIELD(short, "object_id"),
                                                                 DTD_FIELD(sk_joint_id_type, "surfaces_base_joint_id"),
                                                                 DTD_FIELD(short, "transforms_index"),
                                                                 DTD_FIELD(UN_COORD3, "unit_offset"),
                                                                 DTD_FIELD(boolean, "push"),
                                                                 DTD_FIELD(short, "pop_count"),
                                                                 DTD_ARRAY(long, 6, "start_point_index"),
                                                                 DTD_ARRAY(long, 6, "number_of_points"),
                                                                 DTD_ARRAY(UN_COORD3, 8, "extents"),
                                                                 DTD_ARRAY(UN_COORD3, 2, "sticks"),
                                                                 dtd_end_entry};
// The six point counts here have the same number of slots as the arrays in each joint entry. The
// record has its own version besides the one in the header, so a change of the drawing format can
// be told from a change of the header.
constexpr dtd_field_entry_type SKQ_SKELETON_QUICK_DRAW_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(short, "version"), DTD_ARRAY(long, 6, "number_of_points"),
    DTD_ELEMENTS(SKQ_JOINT_INFO_TYPE, "joint_info_array"), dtd_end_entry};
// Settings for movie compression, all fixed fields. frame_rate goes with frame_rate_base at the
// very end, with the reserved longs between them, so the pair is easy to overlook. The short depth
// puts the fields after it at offsets that are not multiples of 4.
constexpr dtd_field_entry_type QM_COMPRESSION_PARAMS_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                   DTD_FIELD(long, "flags"),
                                                                   DTD_FIELD(long, "codec_type"),
                                                                   DTD_FIELD(long, "codec"),
                                                                   DTD_FIELD(long, "spatial_quality"),
                                                                   DTD_FIELD(long, "temporal_quality"),
                                                                   DTD_FIELD(short, "depth"),
                                                                   DTD_FIELD(long, "frame_rate"),
                                                                   DTD_FIELD(long, "key_frame_rate"),
                                                                   DTD_FIELD(long, "reserved_1"),
                                                                   DTD_FIELD(long, "reserved_2"),
                                                                   DTD_FIELD(long, "frame_rate_base"),
                                                                   dtd_end_entry};
// The full description of a snap, used as an element of the snap array and as the body of the
// default records 'SNPC' and 'SNPF'. A change here alters all three. Eleven one-byte flags come
// first, and the joint, offset and orientation of the figure are followed by the figure, joint and
// offset it is anchored to.
constexpr dtd_field_entry_type SNP_SNAP_INFO_TYPE_dtd_type[] = {DTD_FIELD(boolean, "snap_location_x"),
                                                                DTD_FIELD(boolean, "snap_location_y"),
                                                                DTD_FIELD(boolean, "snap_location_z"),
                                                                DTD_FIELD(boolean, "snap_rotate_x"),
                                                                DTD_FIELD(boolean, "snap_rotate_y"),
                                                                DTD_FIELD(boolean, "snap_rotate_z"),
                                                                DTD_FIELD(boolean, "adjust_following_location_x"),
                                                                DTD_FIELD(boolean, "adjust_following_location_y"),
                                                                DTD_FIELD(boolean, "adjust_following_location_z"),
                                                                DTD_FIELD(boolean, "automatic"),
                                                                DTD_FIELD(boolean, "keyframes_only"),
                                                                DTD_FIELD(sk_joint_id_type, "joint_id"),
                                                                DTD_FIELD(COORD3, "offset"),
                                                                DTD_FIELD(QUATERNION, "orientation"),
                                                                DTD_FIELD(float, "position_on_joint_axis"),
                                                                DTD_FIELD(long, "anchor_figure_id"),
                                                                DTD_FIELD(sk_joint_id_type, "anchor_joint_id"),
                                                                DTD_FIELD(COORD3, "anchor_offset"),
                                                                dtd_end_entry};
// Puts the element header in front of the snap, so the snap starts at 16 inside an element, while
// in a default record the same block starts at 84 after the full header.
constexpr dtd_field_entry_type SNP_SNAP_INFO_ELEMENT_TYPE_dtd_type[] = {
    DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"), DTD_FIELD(SNP_SNAP_INFO_TYPE, "snap_info"), dtd_end_entry};
// Has the key-frame info at 84, so the generic key-frame view fits: its elements start at 104, and
// each begins with an element header.
constexpr dtd_field_entry_type SNP_SNAP_INFO_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE, "header_info"),
    DTD_ELEMENTS(SNP_SNAP_INFO_ELEMENT_TYPE, "snap_info_array"), dtd_end_entry};
// Settings for a whole movie channel. use_bounds says whether the rectangle applies, so bounds
// should not be read as valid without it.
constexpr dtd_field_entry_type MCH_MOVIE_CHANNEL_INFO_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                         DTD_FIELD(long, "start_frame"),
                                                                         DTD_FIELD(boolean, "visable"),
                                                                         DTD_FIELD(boolean, "use_bounds"),
                                                                         DTD_FIELD(GM_2D_RECT_TYPE, "bounds"),
                                                                         DTD_FIELD(short, "origin_x"),
                                                                         DTD_FIELD(short, "origin_y"),
                                                                         dtd_end_entry};
// The placement for one moment: bounds, origin and zoom, 20 bytes. The channel record above has
// bounds and an origin as well, so there are two levels at which a placement can be given.
constexpr dtd_field_entry_type MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_dtd_type[] = {DTD_FIELD(GM_2D_RECT_TYPE, "bounds"),
                                                                               DTD_FIELD(short, "origin_x"),
                                                                               DTD_FIELD(short, "origin_y"),
                                                                               DTD_FIELD(long, "zoom"),
                                                                               DTD_FIELD(long, "unused"),
                                                                               dtd_end_entry};
// 16 + 20 = 36 bytes, with the element header first as the generic key-frame view expects.
constexpr dtd_field_entry_type MCH_MOVIE_CHANNEL_ELEMENT_TYPE_dtd_type[] = {
    DTD_FIELD(DT_ELEMENT_HEADER_TYPE, "header"), DTD_FIELD(MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE, "frame_info"),
    dtd_end_entry};
// The third kind of track that starts with the key-frame info and has no field between it and the
// elements, after the generic one and the snaps. The array therefore begins at 104.
constexpr dtd_field_entry_type MCH_MOVIE_CHANNE_INFO_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE, "header_info"),
    DTD_ELEMENTS(MCH_MOVIE_CHANNEL_ELEMENT_TYPE, "frame_info_array"), dtd_end_entry};
// Settings per axis are held in arrays of three, so index i refers to the same axis in each of
// them. In spite of its name the record has no element array; all its fields are fixed, and each
// mirror operation needs a record of its own in the 'MIRd' directory.
constexpr dtd_field_entry_type MIR_MIRROW_INFO_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
    DTD_ARRAY(boolean, 3, "mirror_location"),
    DTD_ARRAY(float, 3, "around"),
    DTD_ARRAY(char, 3, "around_kind"),
    DTD_ARRAY(boolean, 3, "adjust_following_location"),
    DTD_FIELD(boolean, "mirror_snap"),
    DTD_FIELD(boolean, "mirror_facing"),
    DTD_FIELD(boolean, "mirror_joints"),
    DTD_FIELD(boolean, "selected_joints_only"),
    DTD_FIELD(boolean, "snap_rotate_z"),
    DTD_FIELD(char, "group_selection"),
    dtd_end_entry};
// Options for pasting. Each of the three scale factors has a kind of its own, so a factor has to
// be read together with the kind for the same axis. scale_min and scale_max are separate fields,
// and nothing in the layout ensures their order. The unused booleans and longs at the end are part
// of the stored size.
constexpr dtd_field_entry_type PSP_PASTE_PARAM_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                  DTD_FIELD(boolean, "shape"),
                                                                  DTD_FIELD(boolean, "location"),
                                                                  DTD_FIELD(boolean, "altitude"),
                                                                  DTD_FIELD(boolean, "facing"),
                                                                  DTD_FIELD(boolean, "notes"),
                                                                  DTD_FIELD(char, "facing_mode"),
                                                                  DTD_FIELD(boolean, "location_absolute"),
                                                                  DTD_FIELD(boolean, "selected_joints_only"),
                                                                  DTD_FIELD(boolean, "adjust_timing"),
                                                                  DTD_FIELD(boolean, "adjust_clipboard"),
                                                                  DTD_FIELD(short, "scale_x_kind"),
                                                                  DTD_FIELD(short, "scale_y_kind"),
                                                                  DTD_FIELD(short, "scale_z_kind"),
                                                                  DTD_FIELD(float, "scale_x"),
                                                                  DTD_FIELD(float, "scale_y"),
                                                                  DTD_FIELD(float, "scale_z"),
                                                                  DTD_FIELD(float, "scale_min"),
                                                                  DTD_FIELD(float, "scale_max"),
                                                                  DTD_FIELD(char, "group_selection"),
                                                                  DTD_FIELD(boolean, "always_show_joint_maps"),
                                                                  DTD_FIELD(boolean, "don_t_comment"),
                                                                  DTD_ARRAY(boolean, 2, "unused_boolean"),
                                                                  DTD_ARRAY(long, 9, "unused"),
                                                                  dtd_end_entry};
// A plain list of float points, the basic building block of the geometry under 'GEOM'. It has the
// same layout as O3_OBJECT_POINTS_TYPE but a different element name and kind.
constexpr dtd_field_entry_type GMT_COORD3_ARRAY_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                   DTD_ELEMENTS(COORD3, "coords"), dtd_end_entry};
// Indices are positions in another array, which this record does not name. They have to be checked
// against the length of that array, as a long can hold negative and much larger values.
constexpr dtd_field_entry_type GMT_INDEX_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(gmt_index_type, "indices"), dtd_end_entry};
// Elements as wide as the indices, but each one is a number of items. Such a list gives runs in
// another array: counts 3, 4, 3 cover positions 0 to 2, 3 to 6 and 7 to 9, so changing one count
// shifts all later runs.
constexpr dtd_field_entry_type GMT_COUNT_ARRAY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(gmt_count_type, "counts"), dtd_end_entry};
// One float per element, as in the uniform scales and in the 'DTV4' store. The kind 'GEOF' is what
// marks the values as part of a geometry.
constexpr dtd_field_entry_type GMT_FLOAT_ARRAY_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                  DTD_ELEMENTS(float, "values"), dtd_end_entry};
// Three transforms, each with a 64-byte matrix and three vectors of 12 bytes, 100 bytes per group.
// The matrix and the vectors describe the same transform twice, so an edit has to keep them in
// step. Two name blocks of 256 bytes lie in between, which brings the widths to 860 in total.
constexpr dtd_field_entry_type GMT_GEOMETRY_JOINT_LINK_INFO_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
    DTD_FIELD(long, "mode"),
    DTD_FIELD(st_str_type, "name"),
    DTD_FIELD(matrix, "transform_matrix"),
    DTD_FIELD(COORD3, "transform_translation"),
    DTD_FIELD(COORD3, "transform_rotation"),
    DTD_FIELD(COORD3, "transform_scaling"),
    DTD_FIELD(matrix, "transform_link_matrix"),
    DTD_FIELD(COORD3, "transform_link_translation"),
    DTD_FIELD(COORD3, "transform_link_rotation"),
    DTD_FIELD(COORD3, "transform_link_scaling"),
    DTD_FIELD(st_str_type, "associate_model_name"),
    DTD_FIELD(matrix, "associate_model_matrix"),
    DTD_FIELD(COORD3, "associate_model_translation"),
    DTD_FIELD(COORD3, "associate_model_rotation"),
    DTD_FIELD(COORD3, "associate_model_scaling"),
    dtd_end_entry};
// Says how a mapped array is to be applied, in four longs after the header. The data itself is in
// sibling records of the 'MAPA' directory, and data_array_kind gives the kind to look for.
constexpr dtd_field_entry_type MAP_MAPPED_ARRAY_INFO_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
    DTD_FIELD(long, "mapping_mode"),
    DTD_FIELD(long, "reference_mode"),
    DTD_FIELD(long, "data_array_kind"),
    DTD_FIELD(long, "unused_1"),
    dtd_end_entry};

// The skeleton and its part-object array keep 4 bytes after the header that nothing reads; they
// are written as one reserved long.
constexpr dtd_field_entry_type DT_DATA_RESERVED_DIRECTORY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(long, "unused"), DTD_ELEMENTS(hndl, "data_hndl_array"),
    dtd_end_entry};

// Records of kinds the first 120 declarations leave out.
constexpr dtd_field_entry_type PM_PALETTE_MENU_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                  DTD_FIELD(short, "menu_id"),
                                                                  DTD_FIELD(short, "document_kind"),
                                                                  DTD_FIELD(boolean, "auto_add"),
                                                                  DTD_FIELD(char, "reserved"),
                                                                  DTD_FIELD(short, "first_item"),
                                                                  DTD_ARRAY(char, 10, "unused"),
                                                                  DTD_ELEMENTS(hndl, "file_path_hndl_array"),
                                                                  dtd_end_entry};
// A value type without a header: it occurs inside another record and is not a kind itself. The
// name has a fixed block of 256 chars, and the whole adds up to 264 bytes.
constexpr dtd_field_entry_type FM_FILE_IDENTIFIER_TYPE_dtd_type[] = {
    DTD_ARRAY(char, 256, "name"), DTD_FIELD(short, "volume_ref_num"), DTD_FIELD(long, "directory_id"),
    DTD_FIELD(short, "file_kind"), dtd_end_entry};
// Ends with the file identifier nested as a whole, so the file name is one level down. The
// pictures are not in the record: first_picture_id and the frame numbers locate them in the
// resource file, and the number of the current one has to stay below number_of_frames.
constexpr dtd_field_entry_type PI_PICS_WINDOW_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"),
                                                                 DTD_FIELD(long, "current_frame"),
                                                                 DTD_FIELD(long, "number_of_frames"),
                                                                 DTD_FIELD(long, "unused"),
                                                                 DTD_FIELD(short, "resource_file"),
                                                                 DTD_FIELD(short, "first_picture_id"),
                                                                 DTD_FIELD(FM_FILE_IDENTIFIER_TYPE, "file_identifier"),
                                                                 dtd_end_entry};
// The short timer_kind puts the first handle at 46, so this is not interchangeable with
// DT_DATA_DIRECTORY_TYPE, whose handles begin at 84.
constexpr dtd_field_entry_type DNT_DANCE_TIMER_DIRECTORY_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_FIELD(short, "timer_kind"),
    DTD_ELEMENTS(hndl, "timer_param_hndl_array"), dtd_end_entry};
// Snap defaults are a whole snap record stored as preference bytes, after the full header.
constexpr dtd_field_entry_type SNPC_SNAP_INFO_DEFAULT_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(SNP_SNAP_INFO_TYPE, "snap_info"), dtd_end_entry};
// A menu number and an item number, 4 bytes. Both are needed to name a command, and they go stale
// if menus are rearranged.
constexpr dtd_field_entry_type KSC_KEY_SHORTCUT_TYPE_dtd_type[] = {DTD_FIELD(short, "menu"), DTD_FIELD(short, "item"),
                                                                   dtd_end_entry};
// The key itself is not stored in an entry, so the position in the array has to stand for it.
// Entries therefore must not be sorted or compacted; an unused key still needs its slot.
constexpr dtd_field_entry_type KSC_KEY_SHORTCUTS_TABLE_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"), DTD_ELEMENTS(KSC_KEY_SHORTCUT_TYPE, "keys"), dtd_end_entry};
// Two flags and 30 unused bytes make a round 32 after the 84-byte header. A new flag can take one
// of the unused bytes and leave the size at 116.
constexpr dtd_field_entry_type QM_MOVIE_OPTIONS_TYPE_dtd_type[] = {
    DTD_FIELD(DT_DATA_HEADER_TYPE, "data_header"), DTD_FIELD(boolean, "flatten"), DTD_FIELD(boolean, "copy_soundtrack"),
    DTD_ARRAY(char, 30, "unused"), dtd_end_entry};
// Exactly three floats in the fixed part, 44 + 12 = 56 bytes. They are listed as an array with no
// separate names, so their roles have to be known by the code that reads them.
constexpr dtd_field_entry_type ILL_ILLUMINATION_TYPE_dtd_type[] = {DTD_FIELD(DT_DATA_SMALL_HEADER_TYPE, "data_header"),
                                                                   DTD_ARRAY(float, 3, "values"), dtd_end_entry};

// A kind descriptor; `table` names the layout, `declared` the kind's own type name.
#define DTD_KIND(code, table, declared, constant, header) \
    constexpr dtd_kind_entry_type declared##_kind = {code, table##_dtd_type, #table, #declared, constant, header};

// The third argument becomes the name of the object and has to be unique, while kind numbers and
// layouts may repeat. Type names are turned into strings as typed, so a display shows the declared
// name even when the layout is shared. Codes of four letters keep case and blanks: 'JTS ' needs
// its trailing blank. Declaring a kind here is not enough, since a search sees only what the table
// below lists.
DTD_KIND(19, DT_DATA_ACTIVE_ARRAY_TYPE, DT_DATA_ACTIVE_ARRAY_TYPE, "DT_DATA_KIND_DATA_ACTIVE", nullptr)
DTD_KIND(fourcc("03PM"), O3_OBJECT_GEOM_INFO_TYPE, O3_OBJECT_GEOM_INFO_TYPE, "'03PM'", nullptr)
DTD_KIND(fourcc("O3CI"), O3_OBJECT_GEOM_INFO_TYPE, O3_DATA_KIND_CONTOUR_GEOM_INFO_TYPE, "'O3CI'", nullptr)
DTD_KIND(fourcc("O3OI"), O3_OBJECT_GEOM_INFO_TYPE, O3_DATA_KIND_OUTLINE_GEOM_INFO_TYPE, "'O3OI'", nullptr)
DTD_KIND(fourcc("03MP"), O3_OBJECT_POINTS_TYPE, O3_OBJECT_POINTS_TYPE, "'03MP'", nullptr)
DTD_KIND(fourcc("O3UP"), O3_OBJECT_UNIT_POINTS_TYPE, O3_OBJECT_UNIT_POINTS_TYPE, "'O3UP'", nullptr)
DTD_KIND(fourcc("O3CP"), O3_OBJECT_UNIT_POINTS_TYPE, O3_DATA_KIND_CONTOUR_POINTS_TYPE, "'O3CP'", nullptr)
DTD_KIND(fourcc("O3OP"), O3_OBJECT_UNIT_POINTS_TYPE, O3_DATA_KIND_OUTLINE_POINTS_TYPE, "'O3OP'", nullptr)
DTD_KIND(53, DT_DATA_RESERVED_DIRECTORY_TYPE, o3_object_3d_array_hndl_type, "DT_DATA_KIND_OBJECT_3D_ARRAY", nullptr)
DTD_KIND(54, O3_OBJECT_3D_TYPE, O3_OBJECT_3D_TYPE, "kind 54", nullptr)
DTD_KIND(fourcc("O3NL"), O3_OBJECT_3D_TYPE, O3_DATA_KIND_OBJECT_3D_TYPE, "'O3NL'", nullptr)
DTD_KIND(fourcc("SKEL"), DT_DATA_RESERVED_DIRECTORY_TYPE, sk_skeleton_hndl_type, "'SKEL'", nullptr)
DTD_KIND(0, SK_JOINT_GROUP_TYPE, SK_JOINT_GROUP_TYPE, "DT_DATA_KIND_NULL", nullptr)
DTD_KIND(52, SK_JOINT_ARRAY_TYPE, SK_JOINT_ARRAY_TYPE, "DT_DATA_KIND_JOINT_ARRAY", nullptr)
DTD_KIND(51, SK_SKELETON_INFO_TYPE, SK_SKELETON_INFO_TYPE, "DT_DATA_KIND_SKELETON_INFO", nullptr)
DTD_KIND(fourcc("JTDT"), DT_DATA_DIRECTORY_TYPE, skj_joint_data_hndl_type, "'JTDT'", nullptr)
DTD_KIND(fourcc("SKJL"), SJK_JOINT_LIMITS_ARRAY_TYPE, SJK_JOINT_LIMITS_ARRAY_TYPE, "'SKJL'", nullptr)
DTD_KIND(fourcc("NAME"), SKJ_DATA_KIND_JOINT_NAME_TYPE, SKJ_DATA_KIND_JOINT_NAME_TYPE, "'NAME'", nullptr)
DTD_KIND(fourcc("INAM"), SKJ_DATA_KIND_JOINT_INTERNAL_NAME_TYPE, SKJ_DATA_KIND_JOINT_INTERNAL_NAME_TYPE, "'INAM'",
         nullptr)
DTD_KIND(fourcc("OBJI"), SKJ_DATA_KIND_OBJECT_INDEX_TYPE, SKJ_DATA_KIND_OBJECT_INDEX_TYPE, "'OBJI'", nullptr)
DTD_KIND(fourcc("OBJS"), SKJ_DATA_KIND_OBJECT_SCALE_TYPE, SKJ_DATA_KIND_OBJECT_SCALE_TYPE, "'OBJS'", nullptr)
DTD_KIND(fourcc("COLR"), SKJ_DATA_KIND_COLOR_TYPE, SKJ_DATA_KIND_COLOR_TYPE, "'COLR'", nullptr)
DTD_KIND(fourcc("SKDO"), SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT_TYPE, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT_TYPE,
         "'SKDO'", nullptr)
DTD_KIND(fourcc("SKJU"), SKJ_DATA_KIND_UNIFORM_SCALE_TYPE, SKJ_DATA_KIND_UNIFORM_SCALE_TYPE, "'SKJU'", nullptr)
DTD_KIND(fourcc("SKJS"), SKJ_DATA_KIND_SCALE_TYPE, SKJ_DATA_KIND_SCALE_TYPE, "'SKJS'", nullptr)
DTD_KIND(fourcc("SKJZ"), SKJ_DATA_KIND_ZERO_ORIENATION_TYPE, SKJ_DATA_KIND_ZERO_ORIENATION_TYPE, "'SKJZ'", nullptr)
DTD_KIND(fourcc("SKJo"), SKJ_DATA_KIND_JOINT_ORDER_TYPE, SKJ_DATA_KIND_JOINT_ORDER_TYPE, "'SKJo'", nullptr)
DTD_KIND(fourcc("JTS "), JTS_JOINTS_SELECTION_TYPE, JTS_JOINTS_SELECTION_TYPE, "'JTS '", nullptr)
DTD_KIND(fourcc("JMPT"), JTM_JOINT_MAP_OLD_3_9_TABLE_TYPE, JTM_JOINT_MAP_OLD_3_9_TABLE_TYPE, "'JMPT'", nullptr)
DTD_KIND(fourcc("JTMT"), JTM_JOINT_MAP_TABLE_OLD_TYPE, JTM_JOINT_MAP_TABLE_OLD_TYPE, "'JTMT'", nullptr)
DTD_KIND(fourcc("JMP1"), JTM_JOINT_MAP_TABLE_TYPE, JTM_JOINT_MAP_TABLE_TYPE, "'JMP1'", nullptr)
DTD_KIND(fourcc("JTM "), JTM_JOINTS_MAPS_TYPE, JTM_JOINTS_MAPS_TYPE, "'JTM '", nullptr)
DTD_KIND(fourcc("SKDM"), DT_DATA_DIRECTORY_TYPE, sjm_skeleton_joints_maps_list_hndl_type, "'SKDM'", nullptr)
DTD_KIND(6, DS_DANCE_SELECTION_TYPE, DS_DANCE_SELECTION_TYPE, "DT_DATA_KIND_DANCE_SELECTION", nullptr)
DTD_KIND(fourcc("KFDH"), KFD_KEY_FRAME_DATA_HEADER_TYPE, KFD_KEY_FRAME_DATA_HEADER_TYPE, "'KFDH'", nullptr)
DTD_KIND(7, AN_OBJECT_RECTS_TYPE, AN_OBJECT_RECTS_TYPE, "DT_DATA_KIND_OBJECT_RECTS", nullptr)
DTD_KIND(42, BD_BODY_JOINT_COLOR_MAP_TYPE, BD_BODY_JOINT_COLOR_MAP_TYPE, "DT_DATA_KIND_JOINT_COLOR", nullptr)
DTD_KIND(41, BV_BODY_VIEW_ITEM_DATA_TYPE, BV_BODY_VIEW_ITEM_DATA_TYPE, "kind 41", nullptr)
DTD_KIND(40, BV_BODY_VIEW_TYPE, BV_BODY_VIEW_TYPE, "kind 40", nullptr)
DTD_KIND(39, PF_PREFERENCES_TYPE, PF_PREFERENCES_TYPE, "DT_DATA_KIND_PREFERENCES", nullptr)
DTD_KIND(38, PF_PREFERENCES_DIRECTORY_TYPE, PF_PREFERENCES_DIRECTORY_TYPE, "DT_DATA_KIND_PREFERENCES_DIRECTORY",
         nullptr)
DTD_KIND(fourcc("SJR "), SJR_SKELETON_JOINT_RANGES_TYPE, SJR_SKELETON_JOINT_RANGES_TYPE, "'SJR '", nullptr)
DTD_KIND(fourcc("SJRT"), SJR_START_JOINT_TABLE_TYPE, SJR_START_JOINT_TABLE_TYPE, "'SJRT'", nullptr)
DTD_KIND(fourcc("SSL "), DT_DATA_DIRECTORY_TYPE, ssl_skeleton_selection_list_hndl_type, "'SSL '", nullptr)
DTD_KIND(16, DN_DANCE_INFO_TYPE, DN_DANCE_INFO_TYPE, "DT_DATA_KIND_DANCE_INFO", nullptr)
DTD_KIND(2, DN_DANCE_TYPE, DN_DANCE_TYPE, "DT_DATA_KIND_DANCE", nullptr)
DTD_KIND(18, DN_DANCERS_ARRAY_TYPE, DN_DANCERS_ARRAY_TYPE, "DT_DATA_KIND_DANCERS_ARRAY", nullptr)
DTD_KIND(3, DR_DANCER_TYPE, DR_DANCER_TYPE, "DT_DATA_KIND_DANCER", nullptr)
DTD_KIND(33, DR_DANCER_NOTES_TYPE, DR_DANCER_NOTES_TYPE, "DT_DATA_KIND_DANCER_NOTES", nullptr)
DTD_KIND(10, DR_DANCER_INFO_TYPE, DR_DANCER_INFO_TYPE, "DT_DATA_KIND_DANCER_INFO", nullptr)
DTD_KIND(fourcc("VOIC"), DR_DANCER_VOICE_DESCRIPTION_TYPE, DR_DANCER_VOICE_DESCRIPTION_TYPE, "'VOIC'", nullptr)
DTD_KIND(fourcc("KYLf"), KY_KEY_LOCATIONS_TYPE, KY_KEY_LOCATIONS_TYPE, "'KYLf'", nullptr)
DTD_KIND(fourcc("KYHf"), KY_KEY_HEIGHTS_TYPE, KY_KEY_HEIGHTS_TYPE, "'KYHf'", nullptr)
DTD_KIND(15, KY_KEY_TURNS_TYPE, KY_KEY_TURNS_TYPE, "DT_DATA_KIND_KEY_TURNS", nullptr)
DTD_KIND(13, KY_KEY_SHORT_LOCATIONS_TYPE, KY_KEY_SHORT_LOCATIONS_TYPE, "DT_DATA_KIND_KEY_SHORT_LOCATIONS", nullptr)
DTD_KIND(14, KY_KEY_SHORT_HEIGHTS_TYPE, KY_KEY_SHORT_HEIGHTS_TYPE, "DT_DATA_KIND_KEY_SHORT_HEIGHTS", nullptr)
DTD_KIND(29, WS_WINDOW_SAVE_TYPE, WS_WINDOW_SAVE_TYPE, "DT_DATA_KIND_WINDOW_SAVE", nullptr)
DTD_KIND(30, WS_WINDOW_SAVE_ARRAY_TYPE, WS_WINDOW_SAVE_ARRAY_TYPE, "DT_DATA_KIND_WINDOW_SAVE_ARRAY", nullptr)
DTD_KIND(31, WS_WINDOW_SAVE_SCROLL_TYPE, WS_WINDOW_SAVE_SCROLL_TYPE, "DT_DATA_KIND_WINDOW_SAVE_SCROLL", nullptr)
DTD_KIND(fourcc("WSSV"), WS_WINDOW_SAVE_VIEW_TYPE, WS_WINDOW_SAVE_VIEW_TYPE, "'WSSV'", nullptr)
DTD_KIND(fourcc("WSSS"), WS_WINDOW_SAVE_SCROLL_TYPE, WS_WINDOW_SAVE_SCROLL_3_5_TYPE, "'WSSS'", nullptr)
DTD_KIND(32, WS_WINDOW_SAVE_VIEW_3_0_TYPE, WS_WINDOW_SAVE_VIEW_3_0_TYPE, "DT_DATA_KIND_WINDOW_SAVE_VIEW", nullptr)
DTD_KIND(23, DP_DANCE_PRINT_TYPE, DP_DANCE_PRINT_TYPE, "DT_DATA_KIND_DANCE_PRINT", nullptr)
DTD_KIND(44, VW_VIEW_WINDOW_USER_RECT_TYPE, VW_VIEW_WINDOW_USER_RECT_TYPE, "DT_DATA_KIND_WINDOW_USER_RECT", nullptr)
DTD_KIND(35, EFO_EXPORT_FILE_OPTIONS_TYPE, EFO_EXPORT_FILE_OPTIONS_TYPE, "DT_DATA_KIND_EXPORT_FILE_OPTIONS", nullptr)
DTD_KIND(35, EFO_EXPORT_FILE_DATA_DIRECTORY_TYPE, EFO_EXPORT_FILE_DATA_DIRECTORY_TYPE,
         "DT_DATA_KIND_EXPORT_FILE_OPTIONS", nullptr)
DTD_KIND(36, TV_TIME_VIEW_TYPE, TV_TIME_VIEW_TYPE, "DT_DATA_KIND_TIME_VIEW", nullptr)
DTD_KIND(26, FP_FILE_PATH_TYPE, FP_FILE_PATH_TYPE, "DT_DATA_KIND_FILE_PATH", nullptr)
DTD_KIND(37, SV_STAGE_VIEW_TYPE, SV_STAGE_VIEW_TYPE, "DT_DATA_KIND_STAGE_VIEW", nullptr)
DTD_KIND(17, SF_STAGE_FLOOR_TYPE, SF_STAGE_FLOOR_TYPE, "DT_DATA_KIND_STAGE_FLOOR", nullptr)
DTD_KIND(fourcc("S3DI"), DT_DATA_DIRECTORY_TYPE, S3_SWIVEL_DATA_DIRECTORY_TYPE, "'S3DI'", nullptr)
DTD_KIND(fourcc("S3ST"), S3_SWIVEL_COMMAND_STR_TYPE, S3_SWIVEL_COMMAND_STR_TYPE, "'S3ST'", nullptr)
DTD_KIND(22, SN_STANCE_PALETTE_INFO_TYPE, SN_STANCE_PALETTE_INFO_TYPE, "DT_DATA_KIND_STANCE_PALETTE_INFO", nullptr)
DTD_KIND(20, SN_STANCE_NAME_ARRAY_TYPE, SN_STANCE_NAME_ARRAY_TYPE, "DT_DATA_KIND_STANCE_NAME_ARRAY", nullptr)
DTD_KIND(21, SN_STANCE_KEY_FRAMES_TYPE, SN_STANCE_KEY_FRAMES_TYPE, "DT_DATA_KIND_STANCE_KEY_FRAMES", nullptr)
DTD_KIND(5, SN_STANCE_PALLETE_TYPE, SN_STANCE_PALLETE_TYPE, "DT_DATA_KIND_STANCE_PALETTE", nullptr)
DTD_KIND(fourcc("PIXI"), PIX_PIXMAP_IMAGE_TYPE, PIX_PIXMAP_IMAGE_TYPE, "'PIXI'", nullptr)
DTD_KIND(fourcc("PIXM"), PIX_PIXMAP_TYPE, PIX_PIXMAP_TYPE, "'PIXM'", nullptr)
DTD_KIND(fourcc("JOTT"), JOT_JOINT_TEXTURE_TYPE, JOT_JOINT_TEXTURE_TYPE, "'JOTT'", nullptr)
DTD_KIND(fourcc("JOMM"), JOM_JOINT_MATERIAL_TYPE, JOM_JOINT_MATERIAL_TYPE, "'JOMM'", nullptr)
DTD_KIND(fourcc("JOMC"), JOM_JOINT_MATERIAL_COLOR_TYPE, JOM_JOINT_MATERIAL_COLOR_TYPE, "'JOMC'", nullptr)
DTD_KIND(fourcc("JONS"), JON_JOINT_NORMALS_TYPE, JON_JOINT_NORMALS_TYPE, "'JONS'", nullptr)
DTD_KIND(fourcc("JOTC"), JTC_JOINT_TEXTURE_COORDINATES_TYPE, JTC_JOINT_TEXTURE_COORDINATES_TYPE, "'JOTC'", nullptr)
DTD_KIND(fourcc("odfl"), ODF_OBJECT_3D_DEFORM_TYPE, ODF_OBJECT_3D_DEFORM_TYPE, "'odfl'", nullptr)
DTD_KIND(fourcc("odfd"), DT_DATA_DIRECTORY_TYPE, odf_list_directory_hndl_type, "'odfd'", nullptr)
DTD_KIND(fourcc("odfD"), DT_DATA_DIRECTORY_TYPE, odf_list_directory_float_hndl_type, "'odfD'", nullptr)
DTD_KIND(fourcc("RSTS"), DT_DATA_DIRECTORY_TYPE, rst_render_settings_hndl_type, "'RSTS'", nullptr)
DTD_KIND(fourcc("RSTn"), RST_RENDER_SETTINGS_NAME_TYPE, RST_RENDER_SETTINGS_NAME_TYPE, "'RSTn'", nullptr)
DTD_KIND(fourcc("RSTA"), RST_RENDER_ATTRIBUTES_TYPE, RST_RENDER_ATTRIBUTES_TYPE, "'RSTA'", nullptr)
DTD_KIND(fourcc("RSTP"), RST_RENDER_PROPS_TYPE, RST_RENDER_PROPS_TYPE, "'RSTP'", nullptr)
DTD_KIND(fourcc("DTRD"), DT_DATA_DIRECTORY_TYPE, dtr_data_reference_directory_storage_hndl_type, "'DTRD'", nullptr)
DTD_KIND(fourcc("DTRS"), DTR_DATA_REFERENCE_STORAGE_TYPE, DTR_DATA_REFERENCE_STORAGE_TYPE, "'DTRS'", nullptr)
DTD_KIND(fourcc("SKQ "), SKQ_SKELETON_QUICK_DRAW_TYPE, SKQ_SKELETON_QUICK_DRAW_TYPE, "'SKQ '", nullptr)
DTD_KIND(fourcc("QMCp"), QM_COMPRESSION_PARAMS, QM_COMPRESSION_PARAMS, "'QMCp'", nullptr)
DTD_KIND(fourcc("SNap"), SNP_SNAP_INFO_ARRAY_TYPE, SNP_SNAP_INFO_ARRAY_TYPE, "'SNap'", nullptr)
DTD_KIND(fourcc("DTVr"), DTVR_DATA_VERSION_TYPE, DTVR_DATA_VERSION_TYPE, "'DTVr'", nullptr)
DTD_KIND(fourcc("MCHI"), MCH_MOVIE_CHANNEL_INFO_TYPE, MCH_MOVIE_CHANNEL_INFO_TYPE, "'MCHI'", nullptr)
DTD_KIND(fourcc("MCHA"), MCH_MOVIE_CHANNE_INFO_ARRAY_TYPE, MCH_MOVIE_CHANNE_INFO_ARRAY_TYPE, "'MCHA'", nullptr)
DTD_KIND(fourcc("MIRi"), MIR_MIRROW_INFO_ARRAY_TYPE, MIR_MIRROW_INFO_ARRAY_TYPE, "'MIRi'", nullptr)
DTD_KIND(fourcc("MIRd"), DT_DATA_DIRECTORY_TYPE, mir_mirror_directory_hndl_type, "'MIRd'", nullptr)
DTD_KIND(fourcc("PSPd"), DT_DATA_DIRECTORY_TYPE, psp_paste_param_dir_type, "'PSPd'", nullptr)
DTD_KIND(fourcc("PSPp"), PSP_PASTE_PARAM_TYPE, PSP_PASTE_PARAM_TYPE, "'PSPp'", nullptr)
DTD_KIND(fourcc("JATA"), DT_DATA_DIRECTORY_TYPE, jat_joint_attrib_array_hndl_type, "'JATA'", nullptr)
DTD_KIND(fourcc("JATG"), DT_DATA_DIRECTORY_TYPE, jat_joint_attrib_group_array_hndl_type, "'JATG'", nullptr)
DTD_KIND(fourcc("GEOC"), GMT_COORD3_ARRAY_TYPE, GMT_COORD3_ARRAY_TYPE, "'GEOC'", nullptr)
DTD_KIND(fourcc("GEOI"), GMT_INDEX_ARRAY_TYPE, GMT_INDEX_ARRAY_TYPE, "'GEOI'", nullptr)
DTD_KIND(fourcc("GEO#"), GMT_COUNT_ARRAY_TYPE, GMT_COUNT_ARRAY_TYPE, "'GEO#'", nullptr)
DTD_KIND(fourcc("GEOF"), GMT_FLOAT_ARRAY_TYPE, GMT_FLOAT_ARRAY_TYPE, "'GEOF'", nullptr)
DTD_KIND(fourcc("GEOM"), DT_DATA_DIRECTORY_TYPE, gmt_geometry_hndl_type, "'GEOM'", nullptr)
DTD_KIND(fourcc("gegi"), GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, GMT_GEOMETRY_JOINT_LINK_INFO_TYPE, "'gegi'", nullptr)
DTD_KIND(fourcc("MAPI"), MAP_MAPPED_ARRAY_INFO_TYPE, MAP_MAPPED_ARRAY_INFO_TYPE, "'MAPI'", nullptr)
DTD_KIND(fourcc("MAPA"), DT_DATA_DIRECTORY_TYPE, map_mapped_array_hndl_type, "'MAPA'", nullptr)
DTD_KIND(fourcc("DTVL"), DTV_DIRECTORY_LARGE_TYPE, DTV_DIRECTORY_LARGE_TYPE, "'DTVL'", nullptr)
DTD_KIND(fourcc("DTVs"), DTV_DIRECTORY_SMALL_TYPE, DTV_DIRECTORY_SMALL_TYPE, "'DTVs'", nullptr)
DTD_KIND(fourcc("DTV0"), DTV_DATA_STORE_CHAR_TYPE, DTV_DATA_STORE_CHAR_TYPE, "'DTV0'", nullptr)
DTD_KIND(fourcc("DTV2"), DTV_DATA_STORE_SHORT_TYPE, DTV_DATA_STORE_SHORT_TYPE, "'DTV2'", nullptr)
DTD_KIND(fourcc("DTV3"), DTV_DATA_STORE_LONG_TYPE, DTV_DATA_STORE_LONG_TYPE, "'DTV3'", nullptr)
DTD_KIND(fourcc("DTV4"), DTV_DATA_STORE_FLOAT_TYPE, DTV_DATA_STORE_FLOAT_TYPE, "'DTV4'", nullptr)
DTD_KIND(fourcc("DTV5"), DTV_DATA_STORE_DOUBLE_TYPE, DTV_DATA_STORE_DOUBLE_TYPE, "'DTV5'", nullptr)
DTD_KIND(fourcc("FBWS"), WS_WINDOW_SAVE_TYPE, FBW_FILE_BROWSER_WINDOW_SAVE_TYPE, "'FBWS'", nullptr)
// Kinds the first 120 leave out that reach files all the same.
DTD_KIND(27, PM_PALETTE_MENU_TYPE, PM_PALETTE_MENU_TYPE, "kind 27", nullptr)
DTD_KIND(34, PS_PRINT_STANCE_TYPE, PS_PRINT_STANCE_TYPE, "kind 34", nullptr)
DTD_KIND(45, PI_PICS_WINDOW_TYPE, PI_PICS_WINDOW_TYPE, "kind 45", nullptr)
DTD_KIND(fourcc("DNTD"), DNT_DANCE_TIMER_DIRECTORY_TYPE, DNT_DANCE_TIMER_DIRECTORY_TYPE, "'DNTD'", nullptr)
DTD_KIND(fourcc("dpcr"), DP_DANCE_PRINT_TYPE, DP_DANCE_PRINT_RECORD_TYPE, "'dpcr'", nullptr)
DTD_KIND(fourcc("FBND"), DT_DATA_DIRECTORY_TYPE, fbn_file_button_directory_hndl_type, "'FBND'", nullptr)
DTD_KIND(fourcc("SNPC"), SNPC_SNAP_INFO_DEFAULT_TYPE, SNPC_SNAP_INFO_DEFAULT_TYPE, "'SNPC'", nullptr)
DTD_KIND(fourcc("SNPF"), SNPC_SNAP_INFO_DEFAULT_TYPE, SNPC_SNAP_TO_FIGURE_INFO_DEFAULT_TYPE, "'SNPF'", nullptr)
DTD_KIND(fourcc("KSCT"), KSC_KEY_SHORTCUTS_TABLE_TYPE, KSC_KEY_SHORTCUTS_TABLE_TYPE, "'KSCT'", nullptr)
DTD_KIND(fourcc("ILLL"), ILL_ILLUMINATION_TYPE, ILL_ILLUMINATION_TYPE, "'ILLL'", nullptr)
DTD_KIND(fourcc("QMOP"), QM_MOVIE_OPTIONS_TYPE, QM_MOVIE_OPTIONS_TYPE, "'QMOP'", nullptr)
DTD_KIND(fourcc("DTPN"), DTV_DATA_STORE_CHAR_TYPE, DTP_PROPERTY_NAME_TYPE, "'DTPN'", nullptr)
DTD_KIND(fourcc("PTCF"), DTV_DATA_STORE_CHAR_TYPE, PT_PAGE_FORMAT_TYPE, "'PTCF'", nullptr)
DTD_KIND(fourcc("RSTC"), DTV_DATA_STORE_CHAR_TYPE, RST_RENDER_CONFIGURATION_TYPE, "'RSTC'", nullptr)
DTD_KIND(fourcc("KSCA"), DTV_DATA_STORE_CHAR_TYPE, KSC_KEY_CHARACTERS_TYPE, "'KSCA'", nullptr)
DTD_KIND(fourcc("SKGD"), DT_DATA_DIRECTORY_TYPE, skg_skeleton_geometry_directory_hndl_type, "'SKGD'", nullptr)

} // namespace

// Holds 136 descriptors and a null pointer that ends a walk. The first 120 form a block, and later
// kinds are appended, so the palette menu has index 120. A new kind needs its layout, its DTD_KIND
// line, a row before the null and a larger DTD_DECLARATION_COUNT. Too many rows fail to compile;
// too few leave null slots at the end. For kind 35, the options come before the directory.
const dtd_kind_entry_type* const dtd_data_declaration_table[DTD_DECLARATION_COUNT + 1] = {
    &DT_DATA_ACTIVE_ARRAY_TYPE_kind,
    &O3_OBJECT_GEOM_INFO_TYPE_kind,
    &O3_DATA_KIND_CONTOUR_GEOM_INFO_TYPE_kind,
    &O3_DATA_KIND_OUTLINE_GEOM_INFO_TYPE_kind,
    &O3_OBJECT_POINTS_TYPE_kind,
    &O3_OBJECT_UNIT_POINTS_TYPE_kind,
    &O3_DATA_KIND_CONTOUR_POINTS_TYPE_kind,
    &O3_DATA_KIND_OUTLINE_POINTS_TYPE_kind,
    &o3_object_3d_array_hndl_type_kind,
    &O3_OBJECT_3D_TYPE_kind,
    &O3_DATA_KIND_OBJECT_3D_TYPE_kind,
    &sk_skeleton_hndl_type_kind,
    &SK_JOINT_GROUP_TYPE_kind,
    &SK_JOINT_ARRAY_TYPE_kind,
    &SK_SKELETON_INFO_TYPE_kind,
    &skj_joint_data_hndl_type_kind,
    &SJK_JOINT_LIMITS_ARRAY_TYPE_kind,
    &SKJ_DATA_KIND_JOINT_NAME_TYPE_kind,
    &SKJ_DATA_KIND_JOINT_INTERNAL_NAME_TYPE_kind,
    &SKJ_DATA_KIND_OBJECT_INDEX_TYPE_kind,
    &SKJ_DATA_KIND_OBJECT_SCALE_TYPE_kind,
    &SKJ_DATA_KIND_COLOR_TYPE_kind,
    &SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT_TYPE_kind,
    &SKJ_DATA_KIND_UNIFORM_SCALE_TYPE_kind,
    &SKJ_DATA_KIND_SCALE_TYPE_kind,
    &SKJ_DATA_KIND_ZERO_ORIENATION_TYPE_kind,
    &SKJ_DATA_KIND_JOINT_ORDER_TYPE_kind,
    &JTS_JOINTS_SELECTION_TYPE_kind,
    &JTM_JOINT_MAP_OLD_3_9_TABLE_TYPE_kind,
    &JTM_JOINT_MAP_TABLE_OLD_TYPE_kind,
    &JTM_JOINT_MAP_TABLE_TYPE_kind,
    &JTM_JOINTS_MAPS_TYPE_kind,
    &sjm_skeleton_joints_maps_list_hndl_type_kind,
    &DS_DANCE_SELECTION_TYPE_kind,
    &KFD_KEY_FRAME_DATA_HEADER_TYPE_kind,
    &AN_OBJECT_RECTS_TYPE_kind,
    &BD_BODY_JOINT_COLOR_MAP_TYPE_kind,
    &BV_BODY_VIEW_ITEM_DATA_TYPE_kind,
    &BV_BODY_VIEW_TYPE_kind,
    &PF_PREFERENCES_TYPE_kind,
    &PF_PREFERENCES_DIRECTORY_TYPE_kind,
    &SJR_SKELETON_JOINT_RANGES_TYPE_kind,
    &SJR_START_JOINT_TABLE_TYPE_kind,
    &ssl_skeleton_selection_list_hndl_type_kind,
    &DN_DANCE_INFO_TYPE_kind,
    &DN_DANCE_TYPE_kind,
    &DN_DANCERS_ARRAY_TYPE_kind,
    &DR_DANCER_TYPE_kind,
    &DR_DANCER_NOTES_TYPE_kind,
    &DR_DANCER_INFO_TYPE_kind,
    &DR_DANCER_VOICE_DESCRIPTION_TYPE_kind,
    &KY_KEY_LOCATIONS_TYPE_kind,
    &KY_KEY_HEIGHTS_TYPE_kind,
    &KY_KEY_TURNS_TYPE_kind,
    &KY_KEY_SHORT_LOCATIONS_TYPE_kind,
    &KY_KEY_SHORT_HEIGHTS_TYPE_kind,
    &WS_WINDOW_SAVE_TYPE_kind,
    &WS_WINDOW_SAVE_ARRAY_TYPE_kind,
    &WS_WINDOW_SAVE_SCROLL_TYPE_kind,
    &WS_WINDOW_SAVE_VIEW_TYPE_kind,
    &WS_WINDOW_SAVE_SCROLL_3_5_TYPE_kind,
    &WS_WINDOW_SAVE_VIEW_3_0_TYPE_kind,
    &DP_DANCE_PRINT_TYPE_kind,
    &VW_VIEW_WINDOW_USER_RECT_TYPE_kind,
    &EFO_EXPORT_FILE_OPTIONS_TYPE_kind,
    &EFO_EXPORT_FILE_DATA_DIRECTORY_TYPE_kind,
    &TV_TIME_VIEW_TYPE_kind,
    &FP_FILE_PATH_TYPE_kind,
    &SV_STAGE_VIEW_TYPE_kind,
    &SF_STAGE_FLOOR_TYPE_kind,
    &S3_SWIVEL_DATA_DIRECTORY_TYPE_kind,
    &S3_SWIVEL_COMMAND_STR_TYPE_kind,
    &SN_STANCE_PALETTE_INFO_TYPE_kind,
    &SN_STANCE_NAME_ARRAY_TYPE_kind,
    &SN_STANCE_KEY_FRAMES_TYPE_kind,
    &SN_STANCE_PALLETE_TYPE_kind,
    &PIX_PIXMAP_IMAGE_TYPE_kind,
    &PIX_PIXMAP_TYPE_kind,
    &JOT_JOINT_TEXTURE_TYPE_kind,
    &JOM_JOINT_MATERIAL_TYPE_kind,
    &JOM_JOINT_MATERIAL_COLOR_TYPE_kind,
    &JON_JOINT_NORMALS_TYPE_kind,
    &JTC_JOINT_TEXTURE_COORDINATES_TYPE_kind,
    &ODF_OBJECT_3D_DEFORM_TYPE_kind,
    &odf_list_directory_hndl_type_kind,
    &odf_list_directory_float_hndl_type_kind,
    &rst_render_settings_hndl_type_kind,
    &RST_RENDER_SETTINGS_NAME_TYPE_kind,
    &RST_RENDER_ATTRIBUTES_TYPE_kind,
    &RST_RENDER_PROPS_TYPE_kind,
    &dtr_data_reference_directory_storage_hndl_type_kind,
    &DTR_DATA_REFERENCE_STORAGE_TYPE_kind,
    &SKQ_SKELETON_QUICK_DRAW_TYPE_kind,
    &QM_COMPRESSION_PARAMS_kind,
    &SNP_SNAP_INFO_ARRAY_TYPE_kind,
    &DTVR_DATA_VERSION_TYPE_kind,
    &MCH_MOVIE_CHANNEL_INFO_TYPE_kind,
    &MCH_MOVIE_CHANNE_INFO_ARRAY_TYPE_kind,
    &MIR_MIRROW_INFO_ARRAY_TYPE_kind,
    &mir_mirror_directory_hndl_type_kind,
    &psp_paste_param_dir_type_kind,
    &PSP_PASTE_PARAM_TYPE_kind,
    &jat_joint_attrib_array_hndl_type_kind,
    &jat_joint_attrib_group_array_hndl_type_kind,
    &GMT_COORD3_ARRAY_TYPE_kind,
    &GMT_INDEX_ARRAY_TYPE_kind,
    &GMT_COUNT_ARRAY_TYPE_kind,
    &GMT_FLOAT_ARRAY_TYPE_kind,
    &gmt_geometry_hndl_type_kind,
    &GMT_GEOMETRY_JOINT_LINK_INFO_TYPE_kind,
    &MAP_MAPPED_ARRAY_INFO_TYPE_kind,
    &map_mapped_array_hndl_type_kind,
    &DTV_DIRECTORY_LARGE_TYPE_kind,
    &DTV_DIRECTORY_SMALL_TYPE_kind,
    &DTV_DATA_STORE_CHAR_TYPE_kind,
    &DTV_DATA_STORE_SHORT_TYPE_kind,
    &DTV_DATA_STORE_LONG_TYPE_kind,
    &DTV_DATA_STORE_FLOAT_TYPE_kind,
    &DTV_DATA_STORE_DOUBLE_TYPE_kind,
    &FBW_FILE_BROWSER_WINDOW_SAVE_TYPE_kind,
    &PM_PALETTE_MENU_TYPE_kind,
    &PS_PRINT_STANCE_TYPE_kind,
    &PI_PICS_WINDOW_TYPE_kind,
    &DNT_DANCE_TIMER_DIRECTORY_TYPE_kind,
    &DP_DANCE_PRINT_RECORD_TYPE_kind,
    &fbn_file_button_directory_hndl_type_kind,
    &SNPC_SNAP_INFO_DEFAULT_TYPE_kind,
    &SNPC_SNAP_TO_FIGURE_INFO_DEFAULT_TYPE_kind,
    &KSC_KEY_SHORTCUTS_TABLE_TYPE_kind,
    &ILL_ILLUMINATION_TYPE_kind,
    &QM_MOVIE_OPTIONS_TYPE_kind,
    &DTP_PROPERTY_NAME_TYPE_kind,
    &PT_PAGE_FORMAT_TYPE_kind,
    &RST_RENDER_CONFIGURATION_TYPE_kind,
    &KSC_KEY_CHARACTERS_TYPE_kind,
    &skg_skeleton_geometry_directory_hndl_type_kind,
    nullptr};
