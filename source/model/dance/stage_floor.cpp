/*
 * Builds and maintains the stage floor: a record of sizes, cell counts and colours, and a figure
 * whose four-joint skeleton is generated from that record. The figure is made on demand. For
 * drawing it sits in the floor's memory-only field, and the first call that needs a lasting figure
 * moves it into the record as an element. Geometry, colour and texture calls all go through that
 * lasting figure, and geometry and texture changes also raise the floor's stamp. The grid
 * functions at the end work from the record alone and turn it into 16-bit cell sizes and spans.
 */
#include "dance/stage_floor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "documents/preferences.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_selection.h"
#include "skeleton/part_object_builder.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_services.h"

namespace {

// Every reader of the record goes through this size check, so a null or too short handle gives
// null instead of a read past its end. The pointer leads into the handle's own block, so it is
// fetched afresh in each function and not kept.
SF_STAGE_FLOOR_TYPE_STRUCT* fields(SF_STAGE_FLOOR_HNDL floor) {
    if (!floor || hm_handle_size(floor.number()) < SF_STAGE_FLOOR_SIZE) return nullptr;
    return *floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
}

gm_color_type color_map_entry(int16_t index) {
    gm_color_type colour{};
    sk_skeleton_services.get().color_map_get(index, &colour);
    colour.matte = 0;
    return colour;
}

// Dereferences without a check: callers must already have obtained the floor's figure, which
// succeeds only for a record that passed the size check in fields.
void stamp_raise(SF_STAGE_FLOOR_HNDL floor) { ++(*floor)->stamp; }

// Appends the four-vertex faces to a new part object; null (nothing left) when one fails.
O3_OBJECT_3D_HNDL faces_object(const std::vector<std::array<coord3, 4>>& faces) {
    O3_OBJECT_3D_HNDL part = pob_part_object_obj_create_f(0);
    if (!part) return nullptr;
    for (const auto& face : faces) {
        if (!pob_part_object_polygon_add(part, face.data(), 4)) {
            pob_part_object_obj_free(part);
            return nullptr;
        }
    }
    return part;
}

// Four walls hang from height 0 down to -SF_SKIRT_DEPTH around the floor's edge. The corner order
// of each gives a right-hand normal pointing inwards, just as the floor plane and the cells give
// one pointing down; a new face should keep this winding.
void skirts_add(std::vector<std::array<coord3, 4>>& faces, float hw, float hd) {
    const float s = -SF_SKIRT_DEPTH;
    faces.push_back({{{hw, s, hd}, {-hw, s, hd}, {-hw, 0, hd}, {hw, 0, hd}}});
    faces.push_back({{{hw, 0, -hd}, {-hw, 0, -hd}, {-hw, s, -hd}, {hw, s, -hd}}});
    faces.push_back({{{hw, s, -hd}, {hw, s, hd}, {hw, 0, hd}, {hw, 0, -hd}}});
    faces.push_back({{{-hw, 0, -hd}, {-hw, 0, hd}, {-hw, s, hd}, {-hw, s, -hd}}});
}

// The cells of one colour (parity 0: i + j even), in i then j order.
void cells_add(std::vector<std::array<coord3, 4>>& faces, const SF_STAGE_FLOOR_TYPE_STRUCT& f, int parity) {
    // The grid is centred on the origin, with i running along x and j along z. At a width of 10.6
    // and 8 cells across, a cell is 1.325 wide and cell 0 starts at x = -5.3. Counts of zero or
    // less skip the loops and add no faces.
    const float hw = f.stage_width / 2, hd = f.stage_depth / 2;
    const float cw = f.stage_width / f.patterns_across, cd = f.stage_depth / f.patterns_back;
    for (int16_t i = 0; i < f.patterns_across; ++i) {
        for (int16_t j = 0; j < f.patterns_back; ++j) {
            if ((i + j) % 2 != parity) continue;
            const float x0 = -hw + i * cw, x1 = x0 + cw, z0 = -hd + j * cd, z1 = z0 + cd;
            faces.push_back({{{x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, {x0, 0, z0}}});
        }
    }
}

// Joint data of one floor joint: one upward normal for the whole object.
bool upward_normal_set(DT_DATA_HNDL skeleton, int16_t joint) {
    JON_JOINT_NORMALS_HNDL normals = jon_joint_normals_create_f();
    if (!normals) return false;
    // The record needs room for one element before coords[0] is written. Because the normal is
    // bound to the object, the skirt walls carry the upward normal too.
    if (dt_data_element_count_set_e(normals.as<DT_DATA_HEADER_TYPE_STRUCT>(), 1)) {
        jon_joint_normals_dispose_f(normals);
        return false;
    }
    (*normals)->binding_type = JON_BINDING_TYPE_OBJECT;
    (*normals)->num_coords = 1;
    (*normals)->coords[0] = {0.0f, 1.0f, 0.0f};
    return jon_skeleton_normals_hndl_insert_f(normals, skeleton, joint);
}

bool texture_mapping_set(DT_DATA_HNDL skeleton, int16_t joint, jot_joint_mapping_type mapping) {
    JOT_JOINT_TEXTURE_HNDL texture = jot_skeleton_joint_texture_get_or_create_f(skeleton, joint);
    if (!texture) return false;
    (*texture)->mapping_type = mapping;
    return true;
}

// A joint carrying the part (taken over), under parent, coloured and named.
int16_t floor_joint_add(DT_DATA_HNDL skeleton, O3_OBJECT_3D_HNDL part, int16_t parent, const gm_color_type& colour,
                        int32_t name_string) {
    const int16_t joint = skj_joint_create_f(skeleton);
    if (joint == SKJ_NONE) {
        pob_part_object_obj_free(part);
        return SKJ_NONE;
    }
    skj_joint_object_3d_set_e(skeleton, joint, part);
    // Reading the part back shows whether the skeleton really took it. If not, it is still this
    // function's to free; from here on it belongs to the skeleton, so later failures must leave it
    // alone.
    if (skj_joint_object_3d_get_f(skeleton, joint) != part) {
        pob_part_object_obj_free(part);
        return SKJ_NONE;
    }
    skj_joint_parent_set_e(skeleton, joint, parent);
    skl_skeleton_joint_color_set(skeleton, joint, &colour);
    char name[256] = {};
    st_string_get_f(name, name_string);
    skj_joint_name_set_e(skeleton, joint, name);
    // Parent, colour and name are set without looking at their results; this one check of the
    // error stack covers them all.
    return em_error_occurred_f() ? SKJ_NONE : joint;
}

// A new skeleton 'SFSK' built from the floor; null on failure.
DT_DATA_HNDL floor_skeleton_create(SF_STAGE_FLOOR_HNDL floor, bool memory_only) {
    DT_DATA_HNDL skeleton = sk_skeleton_hndl_create_f();
    if (!skeleton) return nullptr;
    dt_data_id_set(skeleton, SF_FLOOR_SKELETON_ID);
    if (memory_only) dt_data_memory_only_set(skeleton, 1);
    // A failed build may already have added some joints, so the whole skeleton is thrown away.
    if (!sf_stage_floor_add_geometry_to_skeleton_f(skeleton, floor)) {
        sk_skeleton_hndl_dispose(skeleton);
        return nullptr;
    }
    return skeleton;
}

DT_DATA_HNDL figure_find(SF_STAGE_FLOOR_HNDL floor) {
    return dt_data_element_hndl_find_f(floor, DT_DATA_KIND_DANCER, SF_FLOOR_FIGURE_ID);
}

// A new floor figure 'STAH' on a memory-only skeleton built from the floor; null on failure.
DT_DATA_HNDL figure_create(SF_STAGE_FLOOR_HNDL floor) {
    DT_DATA_HNDL skeleton = floor_skeleton_create(floor, true);
    if (!skeleton) return nullptr;
    return dr_dancer_create_f(SF_FLOOR_FIGURE_ID, SF_FLOOR_FIGURE_LETTER, skeleton);
}

// The figure made for drawing (kept in the floor's memory-only field), handed over to the
// caller; null when there is none.
DT_DATA_HNDL shown_take(SF_STAGE_FLOOR_HNDL floor) {
    DT_DATA_HNDL shown = dtm_data_memory_only_field_data_hndl_get_f(floor);
    if (!shown) return nullptr;
    // The reference must be added before the field is disposed, or the figure could go with the
    // field. The caller then holds that reference and has to insert the figure somewhere or
    // dispose it.
    dt_data_reference_add_f(shown, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    dtm_data_memory_only_field_dispose(floor);
    return shown;
}

// Asking for a group is not a pure read: it can give the floor a lasting figure and create the
// attribute array and the group.
jat_joint_attrib_group_array_hndl_type group_get(SF_STAGE_FLOOR_HNDL floor, int16_t joint) {
    DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor);
    if (!figure) return nullptr;
    return jat_attrib_group_get_or_create_f(jat_attributes_array_get_or_create_f(figure), joint);
}

// The texture is handed over by the caller, so it is disposed here even when there is no figure to
// put it on. The stamp rises only after a successful insert.
bool texture_add(SF_STAGE_FLOOR_HNDL floor, JOT_JOINT_TEXTURE_HNDL texture, int16_t joint) {
    DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor);
    if (!figure) {
        jot_joint_texture_dispose_f(texture);
        return false;
    }
    if (!jot_texture_hndl_insert_f(texture, figure, joint)) return false;
    stamp_raise(floor);
    return true;
}

// A stored count of zero or less acts as one cell, which keeps the divisions in the grid functions
// away from zero.
int16_t cells_clamped(int16_t count) { return std::max<int16_t>(count, 1); }

// The span of a grid of `cells` cells of size t shifted by o.
void span_set(int16_t cells, int16_t t, int16_t o, int16_t* from, int16_t* to) {
    *from = sf_short_saturate_f(int64_t{-(cells / 2)} * t + o);
    *to = sf_short_saturate_f(int64_t{cells - cells / 2} * t + o);
}

// Needs across, back, tw and td filled in first. An odd count cannot be split evenly about the
// origin, so the grid is shifted by half a cell to centre it. The halving truncates: 5 cells of
// 101 shift by -50 and span -252 to 253.
void grid_complete(SF_STAGE_FLOOR_GRID_TYPE* g) {
    g->ox = g->across % 2 ? static_cast<int16_t>(-g->tw / 2) : int16_t{0};
    g->oz = g->back % 2 ? static_cast<int16_t>(-g->td / 2) : int16_t{0};
    span_set(g->across, g->tw, g->ox, &g->x0, &g->x1);
    span_set(g->back, g->td, g->oz, &g->z0, &g->z1);
}

int16_t truncated(double value) {
    // Converting NaN or a huge double to an integer is undefined, so NaN becomes 0 and the rest is
    // clamped before the cast. Thus 132.58 gives 132 and infinity ends up as 32767.
    if (std::isnan(value)) return 0;
    return sf_short_saturate_f(static_cast<int64_t>(std::clamp(std::trunc(value), -1e9, 1e9)));
}

} // namespace

// Record and defaults ---------------------------------------------------------------------------

SF_STAGE_FLOOR_HNDL sf_stage_floor_create_f() {
    SF_STAGE_FLOOR_HNDL floor = dt_data_create_f(DT_DATA_KIND_STAGE_FLOOR, 0, 0);
    if (!floor) return nullptr;
    sf_stage_floor_initialize_f(floor);
    // Initialising returns nothing, so the error stack is the only sign that copying the
    // preferences failed.
    if (em_error_occurred_f()) {
        dt_data_dispose(floor);
        return nullptr;
    }
    return floor;
}

void sf_stage_floor_initialize_f(SF_STAGE_FLOOR_HNDL floor) {
    if (!floor) return;
    // A preference record of the same kind and id takes the place of all the defaults below. When
    // the floor is itself that record, it is left as it is, since copying it onto itself would be
    // pointless.
    if (DT_DATA_HNDL preferred = pf_preferences_hndl_find_f(DT_DATA_KIND_STAGE_FLOOR, dt_data_id_get_f(floor))) {
        if (preferred != floor) dt_data_copy_e(preferred, floor);
        return;
    }
    SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor);
    if (!f) return;
    f->units = 3.3;
    f->pattern = SF_PATTERN_CHECKERBOARD;
    f->visable = 1;
    f->patterns_across = 8;
    f->patterns_back = 8;
    // The defaults come to about 10.61 by 8.18, so each of the 8 by 8 cells measures about 1.33 by
    // 1.02.
    f->stage_width = 35 / 3.3f;
    f->stage_depth = 27 / 3.3f;
    f->border = 1;
    f->stage_color = color_map_entry(3);
    f->background_color = color_map_entry(2);
    f->color_index = 3;
}

void sf_stage_floor_visable_set(SF_STAGE_FLOOR_HNDL floor, boolean flag) {
    if (SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor)) f->visable = flag ? 1 : 0;
}

bool sf_stage_floor_visable_get_f(SF_STAGE_FLOOR_HNDL floor) {
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor);
    return f && f->visable != 0;
}

bool sf_stage_floor_cells_valid_f(SF_STAGE_FLOOR_HNDL floor) {
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor);
    // This tests the counts as stored: a count of 0 fails here, although the grid functions would
    // treat it as 1.
    auto fits = [](int16_t cells) { return cells >= 1 && cells <= SF_PATTERNS_MAX; };
    return f && fits(f->patterns_across) && fits(f->patterns_back);
}

// Floor figure ----------------------------------------------------------------------------------

DT_DATA_HNDL sf_stage_floor_figure_get_or_create_f(SF_STAGE_FLOOR_HNDL floor) {
    // Gives the floor's lasting figure in one of three ways: the one already in the record, the
    // one made for drawing, or a new one. An existing figure that lacks its skeleton is repaired
    // as well, so a figure returned from here has one to work on.
    if (!fields(floor)) return nullptr;
    // Only an empty record is made a directory: elements of another size are no figure's handles.
    if ((*floor)->element_count == 0) {
        (*floor)->element_kind = DT_ELEMENT_KIND_DATA_HNDL;
        // Kind and element size have to be in place before the insert below stores the figure's
        // handle as an element.
        dt_data_element_size_set(floor, 4);
    } else if ((*floor)->element_kind != DT_ELEMENT_KIND_DATA_HNDL || (*floor)->element_size != 4) {
        return nullptr;
    }
    DT_DATA_HNDL figure = figure_find(floor);
    if (!figure) {
        // A figure made for drawing becomes the floor's own, so that what was drawn stays.
        figure = shown_take(floor);
        if (!figure) figure = figure_create(floor);
        if (!figure) return nullptr;
        if (dt_data_element_hndl_insert_e(floor, figure, 0)) {
            dt_data_dispose(figure);
            return nullptr;
        }
        return figure;
    }
    // The skeleton is created memory-only, so a figure can turn up without one. It is then rebuilt
    // from the floor record, and its colour table is duplicated into the figure.
    if (!dt_data_field_hndl_get_f(figure, DT_DATA_KIND_SKELETON)) {
        DT_DATA_HNDL skeleton = floor_skeleton_create(floor, true);
        if (!skeleton) return nullptr;
        if (DT_DATA_HNDL table = skj_skeleton_joints_color_table_get_f(skeleton))
            dt_data_element_insert_duplicate_e(figure, table, -1);
        if (em_error_occurred_f() || dt_data_element_hndl_insert_e(figure, skeleton, -1)) {
            // The error may come from the table or from the insert, so the skeleton is disposed
            // only if the figure does not already hold it.
            if (dt_data_element_data_hndl_index_get_f(figure, skeleton) < 0) sk_skeleton_hndl_dispose(skeleton);
            return nullptr;
        }
    }
    return figure;
}

DT_DATA_HNDL sf_stage_floor_figure_get_f(int32_t document) {
    SF_STAGE_FLOOR_HNDL floor = dn_dance_stage_floor_get_f(document);
    return floor ? sf_stage_floor_figure_get_or_create_f(floor) : nullptr;
}

DT_DATA_HNDL sf_stage_floor_figure_shown_get_f(SF_STAGE_FLOOR_HNDL floor) {
    if (!fields(floor)) return nullptr;
    // While the record has no elements, the figure for drawing is kept in the memory-only field,
    // so merely showing a floor adds no element to it. Once there are elements, the lasting figure
    // is used.
    if ((*floor)->element_count > 0) return sf_stage_floor_figure_get_or_create_f(floor);
    if (DT_DATA_HNDL shown = dtm_data_memory_only_field_data_hndl_get_f(floor)) return shown;
    DT_DATA_HNDL figure = figure_create(floor);
    if (figure && !dtm_data_memory_only_field_data_hndl_set_f(floor, figure)) {
        dt_data_dispose(figure);
        return nullptr;
    }
    return figure;
}

// Unlike the getters above, this creates nothing and does not look in the memory-only field, so a
// figure made only for drawing is not found.
DT_DATA_HNDL sf_stage_floor_figure_find_f(int32_t document) {
    SF_STAGE_FLOOR_HNDL floor = dn_dance_stage_floor_get_f(document);
    if (!fields(floor) || (*floor)->element_kind != DT_ELEMENT_KIND_DATA_HNDL) return nullptr;
    return figure_find(floor);
}

DT_DATA_HNDL sf_stage_floor_skeleton_get_f(SF_STAGE_FLOOR_HNDL floor) {
    return dr_dancer_skeleton_get_f(sf_stage_floor_figure_get_or_create_f(floor));
}

O3_OBJECT_3D_HNDL sf_stage_floor_get_geometry_f(SF_STAGE_FLOOR_HNDL floor, int16_t joint) {
    DT_DATA_HNDL skeleton = sf_stage_floor_skeleton_get_f(floor);
    return skeleton ? skj_joint_object_3d_get_f(skeleton, joint) : nullptr;
}

O3_OBJECT_3D_HNDL sf_stage_background_get_geometry_f(SF_STAGE_FLOOR_HNDL floor) {
    return sf_stage_floor_get_geometry_f(floor, SF_JOINT_BACKDROP);
}

jat_joint_attrib_group_array_hndl_type sf_stage_floor_group_hndl_get_f(SF_STAGE_FLOOR_HNDL floor) {
    return group_get(floor, SF_JOINT_FLOOR);
}

jat_joint_attrib_group_array_hndl_type sf_stage_background_group_hndl_get_f(SF_STAGE_FLOOR_HNDL floor) {
    return group_get(floor, SF_JOINT_BACKDROP);
}

bool sf_stage_floor_add_texture_f(SF_STAGE_FLOOR_HNDL floor, JOT_JOINT_TEXTURE_HNDL texture) {
    return texture_add(floor, texture, SF_JOINT_FLOOR);
}

bool sf_stage_background_add_texture_f(SF_STAGE_FLOOR_HNDL floor, JOT_JOINT_TEXTURE_HNDL texture) {
    return texture_add(floor, texture, SF_JOINT_BACKDROP);
}

bool sf_stage_floor_create_geometry_f(SF_STAGE_FLOOR_HNDL floor) {
    DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor);
    if (!figure) return false;
    DT_DATA_HNDL old_skeleton = dt_data_field_hndl_get_f(figure, DT_DATA_KIND_SKELETON);
    if (!old_skeleton) return false;
    // The new skeleton is only a source for the copy, so it is not marked memory-only. Its
    // contents are copied into the existing skeleton, which keeps its handle and its place in the
    // figure, and the temporary one is then disposed.
    DT_DATA_HNDL skeleton = floor_skeleton_create(floor, false);
    if (!skeleton) return false;
    dt_data_copy_e(skeleton, old_skeleton);
    sk_skeleton_hndl_dispose(skeleton);
    // After the copy old_skeleton holds the new geometry, so this is the new colour table going
    // into the figure.
    if (DT_DATA_HNDL table = skj_skeleton_joints_color_table_get_f(old_skeleton))
        dt_data_element_insert_duplicate_e(figure, table, -1);
    if (em_error_occurred_f()) return false;
    // Raised only when the whole rebuild went through without an error.
    stamp_raise(floor);
    return true;
}

bool sf_stage_floor_change_color_f(SF_STAGE_FLOOR_HNDL floor, int16_t which, const gm_color_type* colour) {
    DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor);
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(figure);
    DT_DATA_HNDL table = dr_dancer_joints_color_table_get_f(figure);
    if (!figure || !skeleton || !table || !colour) return false;
    JTS_SELECTION_HNDL selection = jts_joint_selection_create_f(skeleton);
    if (!selection) return false;
    // No null check is needed: a figure was obtained above, and that requires a valid record.
    SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor);
    // Values 0 and 1 colour the floor plane and the first set of cells; 2 and 3 colour the second
    // set and the backdrop. The colour goes into the record as well as the table, so a later
    // rebuild of the geometry keeps it.
    if (which == 0 || which == 1) {
        f->stage_color = *colour;
        jts_joint_selection_set(selection, SF_JOINT_FLOOR, true);
        jts_joint_selection_set(selection, SF_JOINT_FIRST_COLOR, true);
    } else if (which == 2 || which == 3) {
        f->background_color = *colour;
        jts_joint_selection_set(selection, SF_JOINT_SECOND_COLOR, true);
        jts_joint_selection_set(selection, SF_JOINT_BACKDROP, true);
    }
    // Any other value of which has selected nothing by now: no colour changes, yet the result is
    // true.
    if (jts_joint_selected_any_get_f(selection)) skj_joint_color_table_selected_set(skeleton, selection, table, colour);
    jts_joint_selection_dispose(selection);
    return true;
}

bool sf_stage_floor_add_geometry_to_skeleton_f(DT_DATA_HNDL skeleton, SF_STAGE_FLOOR_HNDL floor) {
    const SF_STAGE_FLOOR_TYPE_STRUCT* p = fields(floor);
    if (!skeleton || !p) return false;
    // Works on a copy, so the values do not depend on the record's block staying put during the
    // many creating calls below.
    const SF_STAGE_FLOOR_TYPE_STRUCT f = *p;
    const float hw = f.stage_width / 2, hd = f.stage_depth / 2;

    // The root joint is one undivided rectangle with skirts. Later functions address the joints by
    // the SF_JOINT constants and not by the indexes returned here, so the order of creation,
    // plane, first cells, second cells, backdrop, must agree with those constants.
    std::vector<std::array<coord3, 4>> faces{{{{-hw, 0, hd}, {-hw, 0, -hd}, {hw, 0, -hd}, {hw, 0, hd}}}};
    skirts_add(faces, hw, hd);
    O3_OBJECT_3D_HNDL plane = faces_object(faces);
    if (!plane) return false;
    const int16_t root = floor_joint_add(skeleton, plane, SKJ_NONE, f.stage_color, SF_STRING_JOINT_FLOOR);
    if (root == SKJ_NONE || !upward_normal_set(skeleton, root) ||
        !texture_mapping_set(skeleton, root, JOT_MAPPING_TYPE_FLAT_Y))
        return false;
    sk_skeleton_root_joint_set(skeleton, root);

    faces.clear();
    // Cells with even i + j, starting with the corner at -x and -z, take the stage colour. This
    // part gets skirts of its own; the second one does not.
    cells_add(faces, f, 0);
    skirts_add(faces, hw, hd);
    O3_OBJECT_3D_HNDL first = faces_object(faces);
    if (!first) return false;
    const int16_t one = floor_joint_add(skeleton, first, root, f.stage_color, SF_STRING_JOINT_FIRST_COLOR);
    if (one == SKJ_NONE || !upward_normal_set(skeleton, one)) return false;

    faces.clear();
    // On a 1 by 1 grid no cell has odd parity, so this part gets no faces, but its joint is still
    // created and the backdrop keeps its index.
    cells_add(faces, f, 1);
    O3_OBJECT_3D_HNDL second = faces_object(faces);
    if (!second) return false;
    const int16_t two = floor_joint_add(skeleton, second, root, f.background_color, SF_STRING_JOINT_SECOND_COLOR);
    if (two == SKJ_NONE || !upward_normal_set(skeleton, two)) return false;

    O3_OBJECT_3D_HNDL sphere = pob_part_object_obj_create_f(0);
    if (!sphere) return false;
    if (!pob_part_object_sphere_add_f(sphere, SF_BACKDROP_RADIUS, 1, true)) {
        pob_part_object_obj_free(sphere);
        return false;
    }
    // The backdrop takes the background colour like the second cells. It gets a spherical texture
    // mapping and, unlike the other three joints, no upward normal.
    const int16_t three = floor_joint_add(skeleton, sphere, root, f.background_color, SF_STRING_JOINT_BACKDROP);
    if (three == SKJ_NONE || !texture_mapping_set(skeleton, three, JOT_MAPPING_TYPE_SPHERICAL)) return false;

    // The closing steps work on the complete skeleton, so they start only when all four joints
    // went in without an error. Their own failures are picked up from the error stack at the end.
    if (em_error_occurred_f()) return false;
    sk_skeleton_hndl_edit_end_f(skeleton);
    sk_skeleton_contours_add_e(skeleton);
    sk_skeleton_outlines_add_e(skeleton);
    sk_skeleton_floating_point_objects_remove(skeleton);
    return !em_error_occurred_f();
}

// Grid ------------------------------------------------------------------------------------------

int16_t sf_short_saturate_f(int64_t value) {
    // The low end is -32767 and not -32768, so a saturated value can be negated and still fit 16
    // bits.
    return static_cast<int16_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min() + 1, std::numeric_limits<int16_t>::max()));
}

bool sf_stage_floor_grid_get_f(SF_STAGE_FLOOR_HNDL floor, int16_t divisor, SF_STAGE_FLOOR_GRID_TYPE* grid) {
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor);
    if (!f || !grid) return false;
    const int32_t d = std::max<int16_t>(divisor, 1);
    SF_STAGE_FLOOR_GRID_TYPE g{};
    g.across = cells_clamped(f->patterns_across);
    g.back = cells_clamped(f->patterns_back);
    // Sizes are in hundredths of a stage unit, cut to whole numbers. The default width with
    // divisor 1 gives 10.606 / 8 * 100 = 132.58, so tw is 132 and the span -528 to 528. Divisor 2
    // gives 66 and -264 to 264: the cells shrink while their number stays the same.
    g.tw = truncated(static_cast<double>(f->stage_width / static_cast<float>(g.across * d)) * 100.0);
    g.td = truncated(static_cast<double>(f->stage_depth / static_cast<float>(g.back * d)) * 100.0);
    grid_complete(&g);
    *grid = g;
    return true;
}

bool sf_stage_floor_flat_grid_get_f(SF_STAGE_FLOOR_HNDL floor, SF_STAGE_FLOOR_GRID_TYPE* grid) {
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = fields(floor);
    if (!f || !grid) return false;
    SF_STAGE_FLOOR_GRID_TYPE g{};
    g.across = cells_clamped(f->patterns_across);
    g.back = cells_clamped(f->patterns_back);
    // The longer side is scaled to about 4000 units and the other in proportion, whatever the
    // stage's real size. If both sides are 0, the product below is NaN, which truncated turns into
    // 0.
    const float s = std::max(f->stage_width, f->stage_depth);
    g.tw = sf_short_saturate_f(2 * int64_t{truncated(2000.0 / s * f->stage_width / g.across)});
    // Truncating before doubling makes the cell size even, so the half-cell shift for odd counts
    // is exact. The default depth gives 2000 / 10.606 * 8.182 / 8 = 192.86, hence 192 and td 384.
    // This line calculates in float and the one above in double; changing either can move a result
    // across a whole number.
    g.td = sf_short_saturate_f(2 * int64_t{truncated(2000.0f / s * f->stage_depth / static_cast<float>(g.back))});
    grid_complete(&g);
    *grid = g;
    return true;
}
