// The texture dialog (template 4000, window kind 23): dresses one body part of a dancer, or the
// floor, pattern or backdrop of the stage figure: the picture on it and how it is placed (move,
// scale, rotation, mapping, tiling), its material (shininess, transparency) and its colour, with
// a live preview of that part alone in which dragging moves, scales or turns the picture. It
// edits the dancer's texture and material records in place, each recorded once for undo; its
// callers run it inside a dance edit and roll the edit back when it is cancelled.
#pragma once

#include <cstdint>

#include "camera/animation_view.h"
#include "file/file_manager.h"
#include "render/surface_attributes.h"
#include "skeleton/joint_selection.h"
#include "view_framework/dialog.h"

class cmb_combo_box_class;
class dcb_directory_combo_box_class;
class jsc_joint_selection_combo_box_class;
class slv_slider_view_class;

constexpr int32_t TED_TEMPLATE = 4000;
constexpr int16_t TED_WINDOW_KIND = 23;
constexpr int32_t TED_MESSAGE_CURSOR = fourcc("TDVT"); // the preview asks for the mode's cursor
constexpr float TED_ROTATION_MODULO = 6.2831855f;
constexpr int16_t TED_TEXT_SIZE = 9;
constexpr int32_t TED_STRING_NO_TEXTURE = 17020, TED_STRING_OTHER = 17021, TED_STRING_UNREADABLE = 17035;
constexpr int16_t TED_COLOUR_PROMPT_LIST = 1960;
constexpr int16_t TED_ICON_FIRST = 4000;   // move, scale, rotate
constexpr int16_t TED_CURSOR_FIRST = 4100; // move, scale, rotate
constexpr char TED_COPY_PROMPT[] = "Choose joint to copy material from";

enum : int16_t {
    TED_ITEM_REVERT = 3,
    TED_ITEM_REMOVE = 4,
    TED_ITEM_FILE_MENU = 5,
    TED_ITEM_CHOOSE = 6,
    TED_ITEM_PREVIEW = 7,
    TED_ITEM_JOINT_MENU = 8,
    TED_ITEM_MOVE_X = 9,
    TED_ITEM_MOVE_Y = 10,
    TED_ITEM_SCALE_X = 11,
    TED_ITEM_SCALE_Y = 12,
    TED_ITEM_ROTATION = 13,
    TED_ITEM_MAPPING = 14,
    TED_ITEM_TILE = 15,
    TED_ITEM_REPEAT_U = 16,
    TED_ITEM_REPEAT_V = 17,
    TED_ITEM_COLOUR = 18,
    TED_ITEM_SHININESS_SLIDER = 19,
    TED_ITEM_SHININESS = 20,
    TED_ITEM_TRANSPARENCY_SLIDER = 21,
    TED_ITEM_TRANSPARENCY = 22,
    TED_ITEM_MODE_MOVE = 23,
    TED_ITEM_MODE_SCALE = 24,
    TED_ITEM_MODE_ROTATE = 25,
    TED_ITEM_JOINT_LABEL = 37,
    TED_ITEM_FRAME_1 = 40,
    TED_ITEM_FRAME_2 = 41,
    TED_ITEM_UP_DOWN_FIRST = 42, // 42..48: the arrows of fields 9..13, 20 and 22
    TED_ITEM_RELOAD = 49,
    TED_ITEM_COPY = 50,
    TED_ITEM_CONTROLS_FIRST = 51, // 51..55: the preview's bars
};
// Manipulation modes of a drag in the preview.
enum : int16_t { TED_MODE_MOVE = 0, TED_MODE_SCALE = 1, TED_MODE_ROTATE = 2, TED_MODE_NONE = 3 };

// The preview: the dressed part alone, at frame 0, on the stage floor's background colour.
class tdv_texture_dialog_view_class : public amv_animation_view_class {
public:
    // Made and initialised in the parent; null (disposed) when that fails or an error is pending.
    static tdv_texture_dialog_view_class* create_texture_dialog_view_view_f(
        ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right, int32_t document,
        DT_DATA_HNDL dance_selection, JTS_SELECTION_HNDL joint_selection, const char* title);
    bool init(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
              int32_t document, DT_DATA_HNDL dance_selection, JTS_SELECTION_HNDL joint_selection);

    void cursor_set(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    bool submit_f() override;
    // The dressed part alone (the hit-point marker when enabled) on the floor's background.
    bool objects_submit_f() override;
    int32_t frame_get_f() override { return 0; }
    bool contents_bounds_3d_get_f(uint8_t which, coord3* min, coord3* max) override;
    // Fits the part, centred.
    bool zoom_to_fit_f(uint8_t which) override;
    // The first dancer of the display selection; 'STAH' is the stage figure (made when missing).
    DT_DATA_HNDL dancer_get_f() override;
    bool selected_joint_matrix_get_f(matrix out) override;

    // ---- operations added ----
    // On: drags turn the view as in any 3D view; off: they go to the dialog.
    void mouse_override_set(unsigned char on) { mouse_override_ = on; }
    unsigned char mouse_override_get_f() const { return mouse_override_; }

private:
    unsigned char mouse_override_ = 0;
    float pan_offset_x_ = 0, pan_offset_y_ = 0;

    void background_colour_set();
    // The dressed part's box where the figure at the origin holds it; false without a part.
    bool part_box_get_f(coord3* min, coord3* max);
};

class ted_texture_dialog_class : public dft_dialog_from_template_class {
public:
    // Runs the dialog on the dancer's selected joint (a one-joint selection is first replaced
    // by its deform base); whether OK ended it, the document then marked changed. False for a
    // null dancer or selection or when the dialog cannot be made.
    static bool do_f(DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints, int32_t document, const char* title);
    // The dialog made and filled, not yet run; null after an error.
    static ted_texture_dialog_class* create_f(DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints, int32_t document,
                                              const char* title);

    bool create_e() override;
    bool item_create_f(int16_t n) override;
    bool item_values_set_e() override;
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    void dispose() override;

    // The joint dressed: the start of the named range holding the first selected joint; -1.
    int16_t joint_get_f();
    // Makes the picture of the file the joint's texture image: the document's pixmap of that
    // file shared when asked and there is one (a movie only at the same start frame), else read
    // anew; an unreadable file reports 17035 and keeps the old picture. Whether it was set.
    bool texture_from_file_f(const FM_FILE_IDENTIFIER_TYPE* file, bool share);
    // The fields, menus and sliders from the records (made when missing).
    void items_fill();
    // One drag step in the preview (dh, dv) by the manipulation mode; shift in scale mode
    // evens the two scales.
    void drag_step(int16_t dh, int16_t dv, bool shift);
    int16_t mode_get_f() const { return mode_; }
    tdv_texture_dialog_view_class* preview_get_f() const { return preview_; }
    dcb_directory_combo_box_class* file_menu_get_f() const { return file_menu_; }
    JOT_JOINT_TEXTURE_HNDL texture_get_f();
    JOM_JOINT_MATERIAL_HNDL material_get_f();

private:
    DT_DATA_HNDL dancer_{};
    JTS_SELECTION_HNDL joints_{};
    int32_t document_ = -1;
    tdv_texture_dialog_view_class* preview_ = nullptr;
    dcb_directory_combo_box_class* file_menu_ = nullptr;
    jsc_joint_selection_combo_box_class* joint_menu_ = nullptr;
    int16_t mode_ = TED_MODE_MOVE;
    bool tracking_ = false;
    slv_slider_view_class* transparency_slider_ = nullptr;
    slv_slider_view_class* shininess_slider_ = nullptr;
    bool texture_items_enabled_ = false;
    FM_FILE_IDENTIFIER_TYPE file_{};
    DT_DATA_HNDL dance_selection_{};

    bool stage_figure_f();
    void file_menu_fill();
    void texture_items_enable(bool enabled);
    // The item's own change; false when nothing came of it.
    bool item_change_f(int16_t id, int32_t message, intptr_t value);
    void field_show(int16_t id, float value);
    void stamp_raise();
    void copy_from_joint();
    void colour_choose();
    void mode_set(int16_t mode);
};
