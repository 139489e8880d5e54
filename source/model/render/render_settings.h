// Render settings: how a document's dance is rendered, kept in the document's own data as a
// directory 'RSTS' (id 0 the screen, id 1 export) of an attributes record 'RSTA', a props
// record 'RSTP', the renderer's name 'RSTn' and per renderer an opaque configuration 'RSTC'.
// Directories and records are made lazily, the first time something asks for them; failures
// are left on the error stack by the record layer and answered with null or false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"

constexpr int32_t RST_DATA_KIND_SETTINGS = fourcc("RSTS");
constexpr int32_t RST_DATA_KIND_ATTRIBUTES = fourcc("RSTA");
constexpr int32_t RST_DATA_KIND_PROPS = fourcc("RSTP");
constexpr int32_t RST_DATA_KIND_NAME = fourcc("RSTn");
constexpr int32_t RST_DATA_KIND_CONFIGURATION = fourcc("RSTC");
constexpr int32_t RST_ID_SCREEN = 0;
constexpr int32_t RST_ID_EXPORT = 1;

using rst_shading_type = char;
enum : char { RST_SHADING_FLAT = 0, RST_SHADING_GOURAUD = 1, RST_SHADING_PHONG = 2 };

#pragma pack(push, 2)
struct RST_RENDER_ATTRIBUTES_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    boolean textures;
    boolean antialias;
    boolean transparency;
    boolean backface_removal;
    rst_shading_type shader;
    char unused[20];
};
struct RST_RENDER_PROPS_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    boolean stage;      // draw the stage floor
    boolean background; // draw the backdrop
};
struct RST_RENDER_SETTINGS_NAME_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    char name[256]; // zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(RST_RENDER_ATTRIBUTES_TYPE) == 70);
static_assert(offsetof(RST_RENDER_ATTRIBUTES_TYPE, textures) == 44);
static_assert(offsetof(RST_RENDER_ATTRIBUTES_TYPE, shader) == 48);
static_assert(sizeof(RST_RENDER_PROPS_TYPE) == 46);
static_assert(offsetof(RST_RENDER_PROPS_TYPE, background) == 45);
static_assert(sizeof(RST_RENDER_SETTINGS_NAME_TYPE) == 300);

using rst_render_settings_hndl_type = DT_DATA_HNDL;
using RST_RENDER_ATTRIBUTES_HNDL = zv_handle<RST_RENDER_ATTRIBUTES_TYPE>;
using RST_RENDER_PROPS_HNDL = zv_handle<RST_RENDER_PROPS_TYPE>;
using RST_RENDER_NAME_HNDL = zv_handle<RST_RENDER_SETTINGS_NAME_TYPE>;

// Directories --------------------------------------------------------------------------------
// The document's 'RSTS' child of that id; null when it has none.
rst_render_settings_hndl_type rst_render_settings_dir_find_f(int32_t document, int32_t id);
// The document's 'RSTS' child of that id, else a new empty one appended; null when the
// document has no data or creation fails.
rst_render_settings_hndl_type rst_render_settings_dir_get_or_add_f(int32_t document, int32_t id);
// As above, then gets or adds its attributes (initialised for the id), props and name; null
// when any step fails.
rst_render_settings_hndl_type rst_render_settings_dir_get_with_elements_f(int32_t document, int32_t id);
// A new empty 'RSTS' appended to the data record's elements, then given the id; null on error.
rst_render_settings_hndl_type rst_render_settings_create_and_insert_f(DT_DATA_HNDL data, int32_t id);
// Disposes the directory and its children; true when no error is pending.
bool rst_render_settings_dispose_f(rst_render_settings_hndl_type directory);

// Children -----------------------------------------------------------------------------------
// The directory's first child of the kind; null for a null directory, a missing child or a
// pending error.
RST_RENDER_ATTRIBUTES_HNDL rst_render_attributes_get_f(rst_render_settings_hndl_type directory);
RST_RENDER_PROPS_HNDL rst_render_props_get_f(rst_render_settings_hndl_type directory);
RST_RENDER_NAME_HNDL rst_render_name_get_f(rst_render_settings_hndl_type directory);
// The child, else a new one (attributes initialised for the id) appended; null when an error
// was recorded.
RST_RENDER_ATTRIBUTES_HNDL rst_render_attributes_get_or_add_f(rst_render_settings_hndl_type directory, int32_t id);
RST_RENDER_PROPS_HNDL rst_render_props_get_or_add_f(rst_render_settings_hndl_type directory);
RST_RENDER_NAME_HNDL rst_render_name_get_or_add_f(rst_render_settings_hndl_type directory);

// Records ------------------------------------------------------------------------------------
// A new 70-byte attributes record, initialised for export when id is 1, for the screen
// otherwise; null on failure.
RST_RENDER_ATTRIBUTES_HNDL rst_render_attributes_create_f(int32_t id);
// A new 46-byte props record drawing stage and backdrop; null on failure.
RST_RENDER_PROPS_HNDL rst_render_props_hndl_create_f();
// A new 300-byte name record holding the empty name; null on failure.
RST_RENDER_NAME_HNDL rst_render_name_create_f();
// Textures, antialiasing and transparency on, back faces kept, Phong shading, spare bytes 0.
void rst_render_attributes_initialize(RST_RENDER_ATTRIBUTES_HNDL attributes);
// The same defaults for the export settings.
void rst_render_attributes_export_initialize(RST_RENDER_ATTRIBUTES_HNDL attributes);
// Stage and backdrop drawn.
void rst_render_props_initialize(RST_RENDER_PROPS_HNDL props);
// Stores the renderer's name cut to 255 characters; nothing for a null record or name.
void rst_render_name_set(RST_RENDER_NAME_HNDL record, const char* name);

// Setters (the dance argument is not used): get or add the directory of the id, then write the
// existing child's fields; false when the directory or the child is missing.
bool rst_render_attributes_set_f(DT_DATA_HNDL dance, int32_t document, int32_t id, boolean textures, boolean antialias,
                                 boolean transparency, boolean backface_removal, rst_shading_type shader);
bool rst_render_props_hndl_set_f(DT_DATA_HNDL dance, int32_t document, int32_t id, boolean stage, boolean background);
