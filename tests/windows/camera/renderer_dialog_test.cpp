// The renderer dialog on a dance's export settings, as Export Settings… opens it: its menus,
// its preview following each change, Cancel putting the directory back (the configuration kept
// by Configure too) and OK keeping the edits.
#include <gtest/gtest.h>

#include "camera/renderer_dialog.h"
#include "camera_fixture.h"
#include "platform/dialog_script.h"
#include "renderer_opengl/renderer_opengl.h"
#include "view_framework/popup_menus.h"

namespace {

// Runs the renderer dialog on the export settings stored in a document. The tests change items the
// way a click does and then read the settings through attributes() and props(), which go back
// through the handle on each call and so see what the dialog has written before OK. A dialog is
// ended by queueing a key first and then calling modal_handle_f, whose result names the item that
// closed it. The last test goes through the menu command instead and so also covers the document's
// changed mark.
class RendererDialog : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        settings_ = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_EXPORT);
        ASSERT_TRUE(settings_);
        dialog_ = rrd_renderer_dialog_class::create_f(settings_, document_);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        if (dialog_ && vw_view_window_obj_get_f(dialog_->id_get_f()) == dialog_) dialog_->dispose();
        CameraViewTest::TearDown();
    }
    RST_RENDER_ATTRIBUTES_TYPE* attributes() { return *rst_render_attributes_get_f(settings_); }
    RST_RENDER_PROPS_TYPE* props() { return *rst_render_props_get_f(settings_); }
    // The item's change, as a click on it sends it.
    void press(int16_t item) { dialog_->child_find_f(item)->parent_message_send_f(0, 0); }
    void check(int16_t item, bool on) {
        // The value goes in before the press, so that the dialog finds the new one when the
        // message arrives.
        dialog_->item_value_set_e(item, on);
        press(item);
    }
    void shader(int32_t row) {
        // A row number doubles as the shader's value: the tests pass an RST_SHADING_ constant as
        // the row and expect that same constant in the settings.
        dialog_->shader_menu_get_f()->row_selected_set(row);
        press(RRD_ITEM_SHADER);
    }

    DT_DATA_HNDL settings_{};
    rrd_renderer_dialog_class* dialog_ = nullptr;
};

TEST_F(RendererDialog, TheMenusHoldTheBuiltInRendererAndTheThreeShadersAndConfigureFollowsTheRenderer) {
    cmb_combo_box_class* renderers = dialog_->renderer_menu_get_f();
    ASSERT_NE(renderers, nullptr);
    ASSERT_EQ(renderers->row_count_get_f(), 1);
    char text[256] = {};
    renderers->string_get(text, sizeof text);
    EXPECT_STREQ(text, RGL_DEFAULT_NAME);
    ASSERT_EQ(dialog_->shader_menu_get_f()->row_count_get_f(), 3);
    EXPECT_EQ(dialog_->shader_menu_get_f()->value_get_f(), attributes()->shader);
    EXPECT_FALSE(dialog_->child_find_f(RRD_ITEM_CONFIGURE)->enable_get_f()) << "the built-in renderer has no dialog";
    for (int16_t item = RRD_ITEM_CONTROLS_FIRST; item < RRD_ITEM_CONTROLS_FIRST + 5; ++item)
        EXPECT_NE(dialog_->child_find_f(item), nullptr) << "the preview's bar " << item;

    renderer_.name = RGL_DEFAULT_NAME; // stands in for the built-in renderer
    rebind(dialog_->preview_get_f());
    ASSERT_TRUE(dialog_->renderer_menu_handle_f());
    EXPECT_TRUE(dialog_->child_find_f(RRD_ITEM_CONFIGURE)->enable_get_f()) << "the recording renderer has one";
}

TEST_F(RendererDialog, EachChangeGoesIntoTheSettingsAndThePreviewAndCancelTakesAllBack) {
    // These are copies, not pointers. The edits below write into the same records, so a pointer
    // would show the new value on both sides of each comparison.
    const RST_RENDER_ATTRIBUTES_TYPE attributes_before = *attributes();
    const RST_RENDER_PROPS_TYPE props_before = *props();
    renderer_.name = RGL_DEFAULT_NAME;
    rebind(dialog_->preview_get_f());
    shader(RST_SHADING_FLAT);
    EXPECT_EQ(attributes()->shader, RST_SHADING_FLAT);
    // Flipping the stored value guarantees a change whatever the default happens to be.
    check(RRD_ITEM_BACKFACE, !attributes_before.backface_removal);
    EXPECT_NE(attributes()->backface_removal, attributes_before.backface_removal);
    check(RRD_ITEM_STAGE, !props_before.stage);
    EXPECT_NE(props()->stage, props_before.stage);
    EXPECT_FALSE(renderer_.texts({"parameters_set_f"}).empty()) << "the preview renders the settings";
    // Configure keeps the renderer's configuration in the settings edited.
    renderer_.configuration = {1, 2};
    press(RRD_ITEM_CONFIGURE);
    EXPECT_TRUE(dt_data_element_hndl_find_f(settings_, RST_DATA_KIND_CONFIGURATION, renderer_.id));

    // The key is queued before the modal loop starts, because modal_handle_f returns only once
    // some input closes the dialog.
    escape_key();
    ASSERT_EQ(dialog_->modal_handle_f(), DIC_ITEM_CANCEL);
    EXPECT_EQ(attributes()->shader, attributes_before.shader);
    EXPECT_EQ(attributes()->backface_removal, attributes_before.backface_removal);
    EXPECT_EQ(props()->stage, props_before.stage);
    // Cancel has to take out an element that Configure added, as well as put back fields that were
    // there before.
    EXPECT_FALSE(dt_data_element_hndl_find_f(settings_, RST_DATA_KIND_CONFIGURATION, renderer_.id));
}

TEST_F(RendererDialog, OKKeepsTheEditsAndAnEmptyRowLeavesTheNameAlone) {
    shader(RST_SHADING_GOURAUD);
    check(RRD_ITEM_TEXTURES, false);
    // With no rows left there is no name to read; the handler still reports success and must not
    // store an empty name.
    dialog_->renderer_menu_get_f()->empty_list();
    EXPECT_TRUE(dialog_->renderer_menu_handle_f());
    EXPECT_STREQ((*rst_render_name_get_f(settings_))->name, RGL_DEFAULT_NAME);
    return_key();
    ASSERT_EQ(dialog_->modal_handle_f(), DIC_ITEM_OK);
    EXPECT_EQ(attributes()->shader, RST_SHADING_GOURAUD);
    EXPECT_EQ(attributes()->textures, 0);
}

TEST_F(CameraWindow, ExportSettingsOpensTheDialogOnTheExportSettingsAndOKMarksTheDocument) {
    DT_DATA_HNDL exported = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_EXPORT);
    const int16_t shader = (*rst_render_attributes_get_f(exported))->shader;
    // Cleared so that the flag read after each run can only have been set by that run.
    dc_document_changed_clear(document_);
    escape_key();
    EXPECT_EQ(cm_command_do_f(ACC_COMMAND_EXPORT_SETTINGS, 0, camera_, CM_PHASE_RUN), 0) << "cancelled";
    EXPECT_FALSE(dc_document_changed_get_f(document_));
    // OK without a single edit still marks the document as changed, though the shader stays what
    // it was.
    return_key();
    EXPECT_EQ(cm_command_do_f(ACC_COMMAND_EXPORT_SETTINGS, 0, camera_, CM_PHASE_RUN), 1);
    EXPECT_TRUE(dc_document_changed_get_f(document_));
    EXPECT_EQ((*rst_render_attributes_get_f(exported))->shader, shader);
}

} // namespace
