// The renderer dialog (template 4100, window kind 25): edits one render settings directory of a
// dance (the screen or the export settings) in place: the renderer, its configuration, the
// shading, the four renderer options and whether stage and backdrop are drawn, each change shown
// at once in a live preview of the dance. Cancel puts the directory back as it was.
#pragma once

#include <cstdint>

#include "camera/animation_view.h"
#include "view_framework/dialog.h"

class cmb_combo_box_class;

constexpr int32_t RRD_TEMPLATE = 4100;
constexpr int16_t RRD_WINDOW_KIND = 25;
constexpr int16_t RRD_TITLE_COMMAND = 210; // its name titles the dialog
// The shader menu's rows: flat, Gouraud, Phong.
constexpr int32_t RRD_STRING_SHADER_FIRST = 17029;

enum : int16_t {
    RRD_ITEM_PREVIEW = 3,
    RRD_ITEM_RENDERER = 4,
    RRD_ITEM_CONFIGURE = 5,
    RRD_ITEM_SHADER = 6,
    RRD_ITEM_BACKGROUND = 7,
    RRD_ITEM_STAGE = 8,
    RRD_ITEM_TEXTURES = 9,
    RRD_ITEM_ANTIALIAS = 10,
    RRD_ITEM_TRANSPARENCY = 11,
    RRD_ITEM_BACKFACE = 12,
    RRD_ITEM_BORDER = 13,
    RRD_ITEM_CONTROLS_FIRST = 14, // 14..18: the preview's scroll, rotate and zoom bars
};

class rrd_renderer_dialog_class : public dtd_data_dialog_class {
public:
    // Runs the dialog on the settings directory of the document; whether OK ended it.
    static bool do_f(DT_DATA_HNDL settings, int32_t document);
    // The dialog made and filled, not yet run; null after an error.
    static rrd_renderer_dialog_class* create_f(DT_DATA_HNDL settings, int32_t document);

    bool create_e() override;
    // 3 the preview, 4 the renderer menu, 6 the shader menu, 13 the border; the template's others.
    bool item_create_f(int16_t n) override;
    bool item_values_set_e() override;
    // The check boxes and the shader (rows 0..2 only) into the settings; true.
    bool item_values_store_f() override;
    // Each item's change goes into the settings and the preview renders them at once.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;

    // The preview of the document in the item's bounds with its bars, rendering the settings.
    bool preview_export_f(int16_t id);
    // The renderer combo box: each renderer component's name (the built-in renderer's alone
    // without any), the current one selected.
    bool renderer_menu_create_f(int16_t id);
    // The chosen row's name into the settings and the preview rebound; the menu then shows the
    // renderer actually bound and Configure follows its dialog. False without menu or renderer.
    bool renderer_menu_handle_f();
    // The chosen row's shading into the settings (a row of another text changes nothing).
    bool shader_menu_handle_f();
    // The preview renderer's configuration dialog; an accepted one is kept in the settings edited.
    // False without a renderer, a dialog or when keeping it fails.
    bool renderer_configure_handle_f();

    amv_animation_view_class* preview_get_f() const { return preview_; }
    cmb_combo_box_class* renderer_menu_get_f() const { return renderer_menu_; }
    cmb_combo_box_class* shader_menu_get_f() const { return shader_menu_; }

private:
    amv_animation_view_class* preview_ = nullptr;
    cmb_combo_box_class* renderer_menu_ = nullptr;
    cmb_combo_box_class* shader_menu_ = nullptr;
    int32_t document_ = -1;

    // The settings handed to the preview again and drawn at once.
    void preview_refresh();
};
