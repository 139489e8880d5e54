// The stage floor of a dance (kind 17): its size, whether it is shown, its pattern and its two
// colours, and the floor figure derived from it: a hidden dancer 'STAH' inside the record whose
// skeleton 'SFSK' carries the floor as four joints (0 the plain floor, 1 and 2 the two colours
// of the checkerboard, 3 the backdrop sphere), so renderers draw, colour and texture the floor
// as a body. Also the floor's grid in 2D projection units, shared by its 2D drawings. Errors of
// the record layer stay on the error stack; nothing here reports on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "render/surface_attributes.h"
#include "skeleton/object_3d.h"

constexpr int32_t SF_FLOOR_FIGURE_ID = fourcc("STAH");
constexpr int32_t SF_FLOOR_SKELETON_ID = fourcc("SFSK");
constexpr char SF_FLOOR_FIGURE_LETTER = '#';

// The floor figure's joints.
enum : int16_t {
    SF_JOINT_FLOOR = 0,       // plane top and skirts; the floor's attribute group
    SF_JOINT_FIRST_COLOR = 1, // cells with i + j even, and skirts
    SF_JOINT_SECOND_COLOR = 2,
    SF_JOINT_BACKDROP = 3, // sphere of radius 100; the background's attribute group
};
enum : char { SF_PATTERN_PLAIN = 0, SF_PATTERN_GRID = 1, SF_PATTERN_CHECKERBOARD = 2 };

constexpr float SF_SKIRT_DEPTH = 0.3f;
constexpr float SF_BACKDROP_RADIUS = 100.0f;
// The most cells across or back the floor dialog accepts; more in a file is damage.
constexpr int16_t SF_PATTERNS_MAX = 100;
// Texts: the joints' names.
constexpr int32_t SF_STRING_JOINT_FIRST_COLOR = 15039;
constexpr int32_t SF_STRING_JOINT_SECOND_COLOR = 15040;
constexpr int32_t SF_STRING_JOINT_BACKDROP = 15041;
constexpr int32_t SF_STRING_JOINT_FLOOR = 15042;

#pragma pack(push, 2)
struct SF_STAGE_FLOOR_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT data_header; // stamp: raised when the figure's geometry or a texture changes
    float stage_width;                      // metres across (x)
    float stage_depth;                      // metres back (z)
    int16_t visable;                        // non-zero: drawn
    char pattern;                           // SF_PATTERN_*
    boolean border;                         // frame the outline
    char old_units[10];
    int16_t patterns_across; // cells
    int16_t patterns_back;
    gm_color_type stage_color;               // first colour
    gm_color_type background_color;          // second colour and backdrop
    int16_t color_index;                     // colour-map entry of the default stage colour
    double units;                            // display units per metre when the floor was set
    DT_DATA_HNDL floor_figure_hndl_array[1]; // the elements: the floor figure at 0
};
#pragma pack(pop)
using SF_STAGE_FLOOR_TYPE = SF_STAGE_FLOOR_TYPE_STRUCT;
using SF_STAGE_FLOOR_HNDL = DT_DATA_HNDL;
constexpr int32_t SF_STAGE_FLOOR_SIZE = 136;
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, stage_width) == 84);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, visable) == 92);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, pattern) == 94);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, old_units) == 96);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, patterns_across) == 106);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, stage_color) == 110);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, background_color) == 118);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, color_index) == 126);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, units) == 128);
static_assert(offsetof(SF_STAGE_FLOOR_TYPE_STRUCT, floor_figure_hndl_array) == SF_STAGE_FLOOR_SIZE);

// The floor's grid in 2D projection units: cell size, the shift that centres an odd count, and
// the span. Computed in 32 bits and saturated to 16, so huge floors stay on the grid's edge.
struct SF_STAGE_FLOOR_GRID_TYPE {
    int16_t across; // cells, at least 1
    int16_t back;
    int16_t tw; // cell width and depth
    int16_t td;
    int16_t ox; // -tw / 2 for an odd count across, else 0
    int16_t oz;
    int16_t x0, x1, z0, z1; // the span
};

// Record and defaults ---------------------------------------------------------------------------
// A new floor record (kind 17, id 0) with the defaults; null when it cannot be made.
SF_STAGE_FLOOR_HNDL sf_stage_floor_create_f();
// A copy of the preferences' floor record of the same id when there is one; else width 35/3.3,
// depth 27/3.3 m, visible, checkerboard of 8 x 8 cells with border, colours from colour-map
// entries 3 and 2 (matte 0), colour index 3, units 3.3. Nothing for null.
void sf_stage_floor_initialize_f(SF_STAGE_FLOOR_HNDL floor);
// Stores the flag (0 or 1) / whether the floor is drawn; false for null.
void sf_stage_floor_visable_set(SF_STAGE_FLOOR_HNDL floor, boolean flag);
bool sf_stage_floor_visable_get_f(SF_STAGE_FLOOR_HNDL floor);
// False when a floor read from a file has cells across or back outside 1..SF_PATTERNS_MAX (a
// damaged record: none leaves nothing to draw, a huge count builds faces without end).
bool sf_stage_floor_cells_valid_f(SF_STAGE_FLOOR_HNDL floor);

// Floor figure ----------------------------------------------------------------------------------
// The floor figure, built with its memory-only skeleton when missing (the figure made for drawing
// taken over when there is one; also a skeleton alone when the figure lost it); null for null, for a floor whose elements are not 4-byte handles (a
// damaged file) or when a step fails.
DT_DATA_HNDL sf_stage_floor_figure_get_or_create_f(SF_STAGE_FLOOR_HNDL floor);
// The floor figure of a dance document, or null when it has no floor.
DT_DATA_HNDL sf_stage_floor_figure_get_f(int32_t document);
// The figure to draw the floor with: the floor's own (its skeleton rebuilt when missing), or,
// for a floor that holds none, one made for drawing and kept beside the record in memory only,
// so that a view or a preview leaves the document and its saved file as they were. The next
// get-or-create takes that figure over as the floor's own. Null for null or on failure.
DT_DATA_HNDL sf_stage_floor_figure_shown_get_f(SF_STAGE_FLOOR_HNDL floor);
// The floor figure of a dance document when its floor holds one; null otherwise. Nothing is
// made, so readers leave the document as it was.
DT_DATA_HNDL sf_stage_floor_figure_find_f(int32_t document);
// The figure's skeleton, or null.
DT_DATA_HNDL sf_stage_floor_skeleton_get_f(SF_STAGE_FLOOR_HNDL floor);
// The part object of a joint of the figure's skeleton (joint 3 for the background), or null.
O3_OBJECT_3D_HNDL sf_stage_floor_get_geometry_f(SF_STAGE_FLOOR_HNDL floor, int16_t joint);
O3_OBJECT_3D_HNDL sf_stage_background_get_geometry_f(SF_STAGE_FLOOR_HNDL floor);
// Attribute group 0 (floor) / 3 (backdrop) of the figure, made when missing; null on failure.
jat_joint_attrib_group_array_hndl_type sf_stage_floor_group_hndl_get_f(SF_STAGE_FLOOR_HNDL floor);
jat_joint_attrib_group_array_hndl_type sf_stage_background_group_hndl_get_f(SF_STAGE_FLOOR_HNDL floor);
// Puts the texture (taken over) on the floor / backdrop joint and raises the floor's stamp by
// one; true on success.
bool sf_stage_floor_add_texture_f(SF_STAGE_FLOOR_HNDL floor, JOT_JOINT_TEXTURE_HNDL texture);
bool sf_stage_background_add_texture_f(SF_STAGE_FLOOR_HNDL floor, JOT_JOINT_TEXTURE_HNDL texture);
// Rebuilds the figure's skeleton from the record (after sizes or counts changed); from then on
// it is saved with the document. Raises the stamp by one; true on success.
bool sf_stage_floor_create_geometry_f(SF_STAGE_FLOOR_HNDL floor);
// which 0 or 1: stage colour and joints 0 and 1; 2 or 3: background colour and joints 2 and 3;
// others change nothing. False when the figure, skeleton, colour table or a selection is missing.
bool sf_stage_floor_change_color_f(SF_STAGE_FLOOR_HNDL floor, int16_t which, const gm_color_type* colour);
// Builds the four joints and their geometry from the floor into an empty skeleton and finishes
// it; false when a part cannot be made.
bool sf_stage_floor_add_geometry_to_skeleton_f(DT_DATA_HNDL skeleton, SF_STAGE_FLOOR_HNDL floor);

// Grid ------------------------------------------------------------------------------------------
// The grid of the floor at the projection's x-y divisor (below 1 counts as 1) / of a flat
// drawing whose larger side spans about 4000 units; false for null.
bool sf_stage_floor_grid_get_f(SF_STAGE_FLOOR_HNDL floor, int16_t divisor, SF_STAGE_FLOOR_GRID_TYPE* grid);
bool sf_stage_floor_flat_grid_get_f(SF_STAGE_FLOOR_HNDL floor, SF_STAGE_FLOOR_GRID_TYPE* grid);
// value saturated to the 16-bit range.
int16_t sf_short_saturate_f(int64_t value);
