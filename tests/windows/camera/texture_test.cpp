// The floor and backdrop textures of a camera window, the texture dialog (its drags, sharing a
// picture, Cancel), the figure select dialog and the picture writer.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/figure_select_dialog.h"
#include "camera/image_files.h"
#include "camera/texture_dialog.h"
#include "camera_fixture.h"
#include "dance/dance_selection.h"
#include "dance/stage_floor.h"
#include "edit_motion/edit_bracket.h"
#include "external_code_interface/filter_registry.h"
#include "graphics_filters/graphics_filters.h"
#include "graphics_filters/image_file_read.h"
#include "host/image/image.h"
#include "platform/dialog_script.h"
#include "render/pixmap.h"
#include "skeleton/joint_data.h"
#include "view_framework/joint_selection_combo_box.h"
#include "view_framework/numeric_edits.h"

namespace {

// Gives each test a camera window, a folder with one good and one broken picture, and the
// registered picture formats, then checks how pictures, colours and materials get onto joints. The
// floor and backdrop are joints of the stage's own figure, while a dancer's parts are reached
// through its skeleton and a joint selection. The dialog tests create a dialog on such a
// selection, send items the message a click sends and read the result from the texture, material
// or colour table. Tests that need changes rolled back open a dance edit before the dialog and end
// it after the dialog is disposed.
class Textures : public CameraWindow, public TempFolder {
protected:
    void SetUp() override {
        CameraWindow::SetUp();
        qtg_import_file_formats_register_f();
        qtg_export_file_formats_register_f();
        folder_make("zv-textures");
        HI_IMAGE image;
        image.width = image.height = 4;
        // 4 by 4 pixels of 4 bytes each make 64 bytes, and all of them at 0xFF give opaque white.
        image.argb.assign(4 * 4 * 4, 0xFF);
        // Starting at 1 with a step of 8 reaches the second byte of every other pixel (1, 9, 17 up
        // to 57), so 8 of the 16 pixels differ from the rest and the picture is not one flat
        // colour.
        for (size_t i = 1; i < image.argb.size(); i += 8) image.argb[i] = 0x20; // some red taken out
        ASSERT_EQ(hi_image_write(folder_ + "/cloth.png", image, HI_FORMAT_PNG), 0);
        // The name promises a PNG but the bytes are text, so only the contents can give it away.
        write("broken.png", "not a picture");
        cloth_ = file("cloth.png");
    }
    void TearDown() override {
        folder_remove();
        // SetUp registers the formats for each test, so the registry is taken down after each one
        // as well.
        flt_filter_registry_dispose();
        CameraWindow::TearDown();
    }
    DT_DATA_HNDL floor() { return dn_dance_stage_floor_get_f(document_); }
    DT_DATA_HNDL figure() { return sf_stage_floor_figure_get_or_create_f(floor()); }
    // Read again through the handle on each call, so two calls can be compared to tell whether an
    // edit touched the floor's data.
    dt_stamp_type stamp() { return (*floor().as<SF_STAGE_FLOOR_TYPE_STRUCT>())->data_header.stamp; }
    // Comparing two of these handles asks whether they are the same pixmap, not whether the
    // pictures look alike. The sharing test depends on that difference.
    PIX_PIXMAP_HNDL floor_pixmap() {
        return pix_pixmap_get_f(jot_joint_texture_get_from_dancer_f(figure(), ACC_JOINT_FLOOR));
    }

    FM_FILE_IDENTIFIER_TYPE cloth_{};
};

TEST_F(Textures, AFloorAndAJointGivenOnePictureShareOnePixmap) {
    // The picture's file travels in the integer argument, so the command sets it without a dialog.
    // The Cancel test passes 0 there and gets the dialog.
    ASSERT_EQ(acc_command_function_stage_texture_set(ACC_COMMAND_FLOOR_TEXTURE, reinterpret_cast<intptr_t>(&cloth_),
                                                     camera_, CM_PHASE_RUN),
              1);
    PIX_PIXMAP_HNDL on_floor = floor_pixmap();
    ASSERT_TRUE(on_floor);
    EXPECT_EQ(drt_document_pixmap_search_f(document_, &cloth_), on_floor) << "the stage figure is searched too";

    DT_DATA_HNDL dancer = dancer_add();
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(dr_dancer_skeleton_get_f(dancer));
    jts_joint_selection_set(joints, 1, true);
    ted_texture_dialog_class* dialog = ted_texture_dialog_class::create_f(dancer, joints, document_, "Texture");
    ASSERT_NE(dialog, nullptr);
    // The second argument decides about sharing: true takes the pixmap the document already holds
    // for this file, false reads the file again even though that pixmap is at hand.
    ASSERT_TRUE(dialog->texture_from_file_f(&cloth_, true));
    EXPECT_EQ(pix_pixmap_get_f(dialog->texture_get_f()), on_floor) << "shared, not read again";
    ASSERT_TRUE(dialog->texture_from_file_f(&cloth_, false));
    EXPECT_NE(pix_pixmap_get_f(dialog->texture_get_f()), on_floor) << "Reload reads the file anew";
    // The dialog was created on this selection, so it goes first and the selection after it.
    dialog->dispose();
    jts_joint_selection_dispose(joints);
}

TEST_F(Textures, AnUnreadablePictureLeavesTheDocumentAsItWasWithTheErrorShown) {
    // The floor gets a good picture first, so that there is something to lose. On a bare floor, a
    // texture left alone and a texture wiped out would look the same.
    ASSERT_EQ(acc_command_function_stage_texture_set(ACC_COMMAND_FLOOR_TEXTURE, reinterpret_cast<intptr_t>(&cloth_),
                                                     camera_, CM_PHASE_RUN),
              1);
    PIX_PIXMAP_HNDL before = floor_pixmap();
    const FM_FILE_IDENTIFIER_TYPE broken = file("broken.png");
    EXPECT_FALSE(
        acc_joint_image_file_set_f(document_, figure(), ACC_JOINT_FLOOR, &broken, ACC_COMMAND_FLOOR_TEXTURE, 0));
    EXPECT_TRUE(em_error_occurred_f()) << "the reason is shown";
    // The error stays set until it is reset, so it is cleared here before it can reach code that
    // runs later.
    em_error_reset();
    EXPECT_EQ(floor_pixmap(), before);
}

TEST_F(Textures, ACancelledFloorTextureDialogLeavesTexturesAndStamp) {
    ASSERT_EQ(acc_command_function_stage_texture_set(ACC_COMMAND_FLOOR_TEXTURE, reinterpret_cast<intptr_t>(&cloth_),
                                                     camera_, CM_PHASE_RUN),
              1);
    PIX_PIXMAP_HNDL before = floor_pixmap();
    // Taken after the first picture is set, so that only the cancelled dialog lies between the two
    // readings of the stamp.
    const dt_stamp_type stamp_before = stamp();
    dc_document_changed_clear(document_);
    escape_key();
    EXPECT_EQ(acc_command_function_stage_texture_set(ACC_COMMAND_FLOOR_TEXTURE, 0, camera_, CM_PHASE_RUN), 0);
    EXPECT_EQ(floor_pixmap(), before);
    EXPECT_EQ(stamp(), stamp_before);
    EXPECT_FALSE(dc_document_changed_get_f(document_));

    // What the dialog changed before Cancel goes back with the edit.
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(sf_stage_floor_skeleton_get_f(floor()));
    jts_joint_selection_set(joints, ACC_JOINT_BACKDROP, true);
    // The edit has to be open before the dialog changes anything, since it is the edit that
    // carries the state to go back to.
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    ted_texture_dialog_class* dialog = ted_texture_dialog_class::create_f(figure(), joints, document_, "Backdrop");
    ASSERT_NE(dialog, nullptr);
    dialog->child_find_f(TED_ITEM_MOVE_X)->parent_message_send_f(0, 0); // records the texture for undo
    ASSERT_TRUE(dialog->texture_from_file_f(&cloth_, true));
    escape_key();
    EXPECT_EQ(dialog->modal_handle_f(), DIC_ITEM_CANCEL);
    dialog->dispose();
    // Closing the dialog with Cancel does not by itself roll the edit back. The error reported
    // here makes de_dance_edit_end_f return false and restore the state from its beginning, which
    // leaves the backdrop without a picture again.
    em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
    EXPECT_FALSE(de_dance_edit_end_f(document_, ACC_COMMAND_BACKDROP_TEXTURE));
    em_error_reset();
    EXPECT_FALSE(pix_pixmap_get_f(jot_joint_texture_get_from_dancer_f(figure(), ACC_JOINT_BACKDROP)));
    jts_joint_selection_dispose(joints);
}

TEST_F(Textures, RotateDragsTurnByATenthOfARadianShownInDegreesAndWrapAtAFullTurn) {
    DT_DATA_HNDL dancer = dancer_add();
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(dr_dancer_skeleton_get_f(dancer));
    jts_joint_selection_set(joints, 1, true);
    ted_texture_dialog_class* dialog = ted_texture_dialog_class::create_f(dancer, joints, document_, "Texture");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->texture_from_file_f(&cloth_, true));
    // Setting the value only changes the item; the message on the next line makes the dialog
    // switch modes and clear the Move item.
    dialog->item_value_set_e(TED_ITEM_MODE_ROTATE, 1);
    dialog->child_find_f(TED_ITEM_MODE_ROTATE)->parent_message_send_f(0, 0);
    ASSERT_EQ(dialog->mode_get_f(), TED_MODE_ROTATE);
    EXPECT_EQ(dialog->item_value_get_f(TED_ITEM_MODE_MOVE), 0) << "one mode at a time";

    // Each call turns by a tenth whatever its distance, so a step of 3 counts the same as the
    // steps of 1 further down. Forty of them give 4.0 radians, and 4 x 180 / pi is the 229.18
    // degrees shown.
    for (int i = 0; i < 40; ++i) dialog->drag_step(3, 0, false);
    // Adding 0.1 forty times in float gathers rounding errors, hence a tolerance instead of an
    // exact match.
    EXPECT_NEAR((*dialog->texture_get_f())->rotation, 4.0f, 1e-4f);
    char shown[256] = {};
    dialog->item_string_get(TED_ITEM_ROTATION, shown, sizeof shown);
    EXPECT_STREQ(shown, "229.18");
    // Another 23 steps make 63 in all, or 6.3 radians, just over a full turn of about 6.283. The
    // stored angle must be the remainder, not the running sum.
    for (int i = 40; i < 63; ++i) dialog->drag_step(1, 0, false);
    EXPECT_NEAR((*dialog->texture_get_f())->rotation, std::fmod(6.3f, TED_ROTATION_MODULO), 1e-4f);

    // Scale mode: up with shift makes the two scales equal.
    dialog->item_value_set_e(TED_ITEM_MODE_SCALE, 1);
    dialog->child_find_f(TED_ITEM_MODE_SCALE)->parent_message_send_f(0, 0);
    // A sideways step without shift comes first, so that the equality checked below is not merely
    // that of two untouched scales.
    dialog->drag_step(1, 0, false);
    dialog->drag_step(0, -1, true);
    EXPECT_FLOAT_EQ((*dialog->texture_get_f())->scale.x, (*dialog->texture_get_f())->scale.y);
    dialog->dispose();
    jts_joint_selection_dispose(joints);
}

TEST_F(Textures, ChoosingAPartInTheJointMenuRetargetsTheDialogToThatPart) {
    DT_DATA_HNDL dancer = dancer_add();
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    const int16_t head = skj_joint_id_get_by_name_f(skeleton, "Head");
    const int16_t thigh = skj_joint_id_get_by_name_f(skeleton, "Left Thigh");
    const int16_t lower_back = skj_joint_id_get_by_name_f(skeleton, "Lower Back");
    ASSERT_GE(head, 0);
    ASSERT_GE(thigh, 0);
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(skeleton);
    jts_joint_selection_set(joints, head, true);
    ted_texture_dialog_class* dialog = ted_texture_dialog_class::create_f(dancer, joints, document_, "Texture");
    ASSERT_NE(dialog, nullptr);
    auto* menu = dynamic_cast<jsc_joint_selection_combo_box_class*>(dialog->child_find_f(TED_ITEM_JOINT_MENU));
    ASSERT_NE(menu, nullptr);
    char shown[256] = {};
    menu->string_get(shown, sizeof shown);
    EXPECT_STREQ(shown, "Head") << "the closed menu names the part, unindented";

    // Chosen as a click does: the row becomes the value and the dialog hears it.
    auto choose = [&](const char* name) {
        const int32_t row = menu->string_find_f(name);
        // A failed assert leaves only this lambda, and the test itself goes on. The name is
        // printed to show which choice was missing.
        ASSERT_GE(row, 0) << name;
        menu->value_set(row);
        // Rows count from 0 but the handler takes an item number counted from 1, hence the + 1.
        menu->item_choosen_handle(int16_t(row + 1));
    };
    choose("Left Thigh");
    EXPECT_EQ(dialog->joint_get_f(), thigh);
    // The count stays at 1, so the choice replaces the earlier part in the selection the test
    // passed in and does not add to it.
    EXPECT_EQ(jts_joints_selected_count_get_f(joints), 1);
    EXPECT_EQ(jts_joint_selected_get_f(dialog->preview_get_f()->joints_selection_get_f()), thigh)
        << "the preview shows it";
    auto* move_x = dynamic_cast<fte_float_edit_view_class*>(dialog->child_find_f(TED_ITEM_MOVE_X));
    ASSERT_NE(move_x, nullptr);
    move_x->float_set(0.5f, 2);
    move_x->parent_message_send_f(0, 0);
    EXPECT_FLOAT_EQ((*jot_joint_texture_get_from_dancer_f(dancer, thigh))->translation.x, 0.5f)
        << "the chosen part is edited";
    EXPECT_FLOAT_EQ((*jot_joint_texture_get_from_dancer_f(dancer, head))->translation.x, 0.0f)
        << "the first one is not";

    // A joint inside a named range dresses the range, and the menu shows that part.
    choose("Thorax 5");
    EXPECT_EQ(dialog->joint_get_f(), lower_back);
    menu->string_get(shown, sizeof shown);
    EXPECT_STREQ(shown, "Lower Back");
    // The thigh's field was set to 0.5 above, so 0.00 here proves that the field was filled again
    // for the new part.
    dialog->item_string_get(TED_ITEM_MOVE_X, shown, sizeof shown);
    EXPECT_STREQ(shown, "0.00") << "the fields are the new part's";
    dialog->dispose();
    jts_joint_selection_dispose(joints);
}

TEST_F(Textures, TheColourButtonColoursThePartAndRevertTakesEveryChangeBack) {
    DT_DATA_HNDL dancer = dancer_add();
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    const int16_t head = skj_joint_id_get_by_name_f(skeleton, "Head");
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(skeleton);
    jts_joint_selection_set(joints, head, true);
    // Looks the head's colour up again on each call, so the same lambda serves before the change,
    // after it and after Revert.
    const auto colour_of = [&] {
        gm_color_type c{};
        EXPECT_TRUE(skj_joint_color_table_entry_get(skeleton, head, dr_dancer_joints_color_table_get_f(dancer), &c));
        return c;
    };
    const gm_color_type before = colour_of();
    // Its callers run the dialog inside a dance edit, which Revert rolls back to.
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    ted_texture_dialog_class* dialog = ted_texture_dialog_class::create_f(dancer, joints, document_, "Texture");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->item_is_enabled_f(TED_ITEM_REVERT)) << "nothing to revert yet";

    // The colour picker's three fields, then OK.
    const char* values[] = {"255", "0", "0"};
    // All keys are queued in advance, because the press on the colour item runs the picker until
    // it closes. Three backspaces clear up to three digits in a field before the new value is
    // typed. Tab follows the first two fields only, so that Return comes straight after the third.
    for (int field = 0; field < 3; ++field) {
        for (int i = 0; i < 3; ++i) backspace_key();
        type(values[field]);
        if (field < 2) key(SDL_SCANCODE_TAB, SDLK_TAB);
    }
    return_key();
    dialog->child_find_f(TED_ITEM_COLOUR)->parent_message_send_f(0, 0);
    const gm_color_type red = colour_of();
    // The picker takes 0 to 255 and the colour table holds 16 bits, so 255 becomes 255 x 257 =
    // 65535.
    EXPECT_EQ(red.red, 65535);
    EXPECT_EQ(red.green, 0);
    EXPECT_EQ(red.blue, 0);
    EXPECT_TRUE(dialog->item_is_enabled_f(TED_ITEM_REVERT));
    auto* move_x = dynamic_cast<fte_float_edit_view_class*>(dialog->child_find_f(TED_ITEM_MOVE_X));
    ASSERT_NE(move_x, nullptr);
    move_x->float_set(0.5f, 2);
    move_x->parent_message_send_f(0, 0);
    // This is an assert because the check for 0 after Revert would mean nothing if the move had
    // never taken hold.
    ASSERT_FLOAT_EQ((*dialog->texture_get_f())->translation.x, 0.5f);

    // One press takes back both the colour and the move, which were made through different items.
    dialog->child_find_f(TED_ITEM_REVERT)->parent_message_send_f(0, 0);
    const gm_color_type back = colour_of();
    EXPECT_EQ(back.red, before.red);
    EXPECT_EQ(back.green, before.green);
    EXPECT_EQ(back.blue, before.blue);
    EXPECT_FLOAT_EQ((*dialog->texture_get_f())->translation.x, 0.0f);
    char shown[256] = {};
    dialog->item_string_get(TED_ITEM_MOVE_X, shown, sizeof shown);
    EXPECT_STREQ(shown, "0.00") << "the fields follow";
    EXPECT_FALSE(dialog->item_is_enabled_f(TED_ITEM_REVERT));
    dialog->dispose();
    // The edit is still open after Revert, so it has to be ended here. With no error reported
    // before it, the end succeeds.
    EXPECT_TRUE(de_dance_edit_end_f(document_, 180));
    jts_joint_selection_dispose(joints);
}

TEST_F(Textures, CopyFromTakesThePickedPartsMaterialAndColour) {
    DT_DATA_HNDL dancer = dancer_add();
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    const int16_t head = skj_joint_id_get_by_name_f(skeleton, "Head");
    DT_DATA_HNDL colours = dr_dancer_joints_color_table_get_f(dancer);
    ASSERT_TRUE(colours);
    // Every other part is see-through and green: whichever the pick meets gives those.
    const gm_color_type green{0, 65535, 0, 0};
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j) {
        // The head keeps its own look, so the values it has at the end can only have come from the
        // copy.
        if (j == head) continue;
        skj_joint_color_table_entry_set(skeleton, j, colours, &green);
        JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_get_from_dancer_f(dancer, j);
        // A part may have no material yet, so one is created and attached to the dancer before its
        // transparency is set.
        if (!material) {
            material = jom_joint_material_create_f();
            ASSERT_TRUE(jom_material_hndl_insert_f(material, dancer, j));
        }
        (*material)->transparency = 0.25f;
    }
    // Where the figure select dialog shows the dancer: the middle of its view, on the screen.
    DT_DATA_HNDL chosen = dn_dance_selection_create_f();
    JTS_SELECTION_HNDL picked = jts_joint_selection_create_f(skeleton);
    // This dialog is made only to learn where its view lies on the screen. The one opened by the
    // copy item runs until it is closed, so its click must be queued before it exists. That works
    // as long as both dialogs open at the same place and size.
    fsd_figure_select_dialog_class* probe =
        fsd_figure_select_dialog_class::create_f(document_, chosen, picked, TED_COPY_PROMPT);
    ASSERT_NE(probe, nullptr);
    gm_2d_rect_type b{}, content{};
    probe->view_get_f()->bounds_get(&b);
    vw_view_window_screen_rect_get(probe->id_get_f(), &content);
    // The view's bounds are local to the window, so the window's screen origin is added to their
    // middle. With a content top of 100 and bounds from 20 to 220, the point lies at 100 + 120 =
    // 220. The vertical part comes first in this type.
    const gm_2d_point_type middle{int16_t(content.top + (b.top + b.bottom) / 2),
                                  int16_t(content.left + (b.left + b.right) / 2)};
    probe->dispose();
    dn_dance_selection_dispose(chosen);
    jts_joint_selection_dispose(picked);

    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(skeleton);
    jts_joint_selection_set(joints, head, true);
    ASSERT_TRUE(de_dance_edit_begin_f(document_));
    ted_texture_dialog_class* dialog = ted_texture_dialog_class::create_f(dancer, joints, document_, "Texture");
    ASSERT_NE(dialog, nullptr);
    const uint32_t tick = hs_ticks_f();
    // Press and release share one point and lie 3 ticks apart, which makes a plain click and no
    // drag. Return then accepts the pick.
    mouse(SDL_MOUSEBUTTONDOWN, middle, tick);
    mouse(SDL_MOUSEBUTTONUP, middle, tick + 3);
    return_key();
    dialog->child_find_f(TED_ITEM_COPY)->parent_message_send_f(0, 0);
    EXPECT_FLOAT_EQ((*dialog->material_get_f())->transparency, 0.25f);
    gm_color_type now{};
    ASSERT_TRUE(skj_joint_color_table_entry_get(skeleton, head, dr_dancer_joints_color_table_get_f(dancer), &now));
    EXPECT_EQ(now.green, 65535);
    EXPECT_EQ(now.red, 0);
    dialog->dispose();
    EXPECT_TRUE(de_dance_edit_end_f(document_, 180));
    jts_joint_selection_dispose(joints);
}

TEST_F(Textures, TheFigureSelectDialogsCancelLeavesTheCallersSelectionAndOKTakesTheViews) {
    DT_DATA_HNDL dancer = dancer_add();
    DT_DATA_HNDL chosen = dn_dance_selection_create_f();
    // The selection starts with one dancer so that the two outcomes differ: Cancel leaves the
    // count at 1, while OK replaces it with the view's empty pick and gives 0.
    ASSERT_FALSE(dn_dance_selection_set_e(chosen, dr_dancer_id_get_f(dancer), 0, 0));
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(dr_dancer_skeleton_get_f(dancer));
    escape_key();
    EXPECT_FALSE(fsd_figure_select_dialog_class::do_f(document_, chosen, joints, TED_COPY_PROMPT));
    EXPECT_EQ(dn_dance_selection_count_get_f(chosen), 1);
    return_key();
    EXPECT_TRUE(fsd_figure_select_dialog_class::do_f(document_, chosen, joints, TED_COPY_PROMPT));
    EXPECT_EQ(dn_dance_selection_count_get_f(chosen), 0) << "nothing was picked in the view";
    dn_dance_selection_dispose(chosen);
    jts_joint_selection_dispose(joints);
}

TEST_F(Textures, ThePictureWriterWritesWhatTheReaderReadsAndRefusesNothing) {
    PIX_PIXMAP_HNDL pixmap = iif_image_file_read_f(&cloth_);
    ASSERT_TRUE(pixmap);
    const FM_FILE_IDENTIFIER_TYPE copy = file("copy.png");
    ASSERT_TRUE(ief_image_file_write_f(&copy, pixmap, IEF_FORMAT_PNG));
    PIX_PIXMAP_HNDL again = iif_image_file_read_f(&copy);
    ASSERT_TRUE(again);
    // The two pixmaps have different handles, so the images behind the locks are compared. Each
    // lock is paired with an unlock before its pixmap is disposed.
    EXPECT_EQ(*pix_pixmap_image_lock_f(again), *pix_pixmap_image_lock_f(pixmap));
    pix_pixmap_image_unlock(again);
    pix_pixmap_image_unlock(pixmap);
    // An empty handle and a format the writer does not take are both refused with false.
    EXPECT_FALSE(ief_image_file_write_f(&copy, PIX_PIXMAP_HNDL(), IEF_FORMAT_PNG));
    EXPECT_FALSE(ief_image_file_write_f(&copy, pixmap, fourcc("GIFf")));
    em_error_reset();
    pix_pixmap_dispose(pixmap);
    pix_pixmap_dispose(again);
}

} // namespace
