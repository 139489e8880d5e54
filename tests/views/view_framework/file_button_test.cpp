/*
 * Exercises a button that holds a shortcut to a file: clicking it, dropping a file on it, emptying
 * it, and saving and restoring the shortcut. A panel is the parent of the buttons and writes down
 * each message they send, so a test acts on a button and then compares the panel's list. Shortcuts
 * travel through a directory record: save_e puts paths under FBN_SAVE_KIND, and restore_e takes
 * the path whose id is the button's own. The tests read a true result from a call ending in _e as
 * failure.
 */
#include "view_framework/file_button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "controls_fixture.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Records what the file buttons tell it, with the name of an opened file.
class shortcut_panel : public vic_view_item_class {
public:
    // An entry is the sender's id, the message and the value, as in "7 0 0". For FBN_MESSAGE_OPEN
    // the value is a pointer to the file's identifier, so the name is copied into the entry at
    // once and the pointer is not kept.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override {
        std::string entry = std::to_string(sender->id_get_f()) + " " + std::to_string(message);
        if (message == FBN_MESSAGE_OPEN)
            entry += std::string(" ") + reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(value)->name;
        else
            entry.append(" ").append(std::to_string(value));
        heard.push_back(entry);
        return 0;
    }
    std::vector<std::string> heard;
};

class FileButton : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        fm_file_kind_formats_register();
        fs::create_directories(folder_);
        // Written first, so that the identifier set from this path below names a file that is on
        // disk.
        std::ofstream(folder_ + "/waltz.yqa") << "dance";
        fmi_file_identifier_null_set(&waltz_);
        ASSERT_TRUE(fm_file_identifier_path_set_f(&waltz_, (folder_ + "/waltz.yqa").c_str()));
        panel_ = new shortcut_panel;
        ASSERT_FALSE(panel_->init_view_item_e(win_, 99, 2, 0, 0, 0, 0, 0, nullptr));
    }
    void TearDown() override {
        WindowTest::TearDown();
        fs::remove_all(folder_);
    }
    fbn_file_button_class* make(int16_t id, const FM_FILE_IDENTIFIER_TYPE* file) {
        // Buttons are 32 pixels square and 40 apart: id 1 starts at 10 and id 2 at 50, so
        // different ids do not overlap. A null file gives an empty button, a given one a fixed
        // shortcut.
        auto* button =
            fbn_file_button_class::file_button_create_f(panel_, id, 10, int16_t(10 + 40 * (id - 1)), 42,
                                                        int16_t(42 + 40 * (id - 1)), file, 0, 0, 0, ICB_TITLE_NONE);
        EXPECT_NE(button, nullptr);
        return button;
    }
    // How many pixels of the button's area differ from the window's background after drawing it.
    int drawn_pixels(fbn_file_button_class* button) {
        // The area is cleared first so that an icon from an earlier drawing is not counted.
        vi_in_view_port(button, [&] {
            button->clear(nullptr);
            button->draw();
        });
        gm_2d_rect_type b{};
        button->bounds_get(&b);
        const hs_surface* s = hs_window_content_surface_get_f(host(w_));
        const auto* pixels = reinterpret_cast<const uint32_t*>(s->pixels);
        // The surface's stride is in bytes and a pixel takes four, so this is the row length in
        // pixels.
        const size_t stride = size_t(s->stride / 4);
        // The button's top left pixel stands for the background, so the count relies on the
        // drawing leaving that corner bare.
        const uint32_t background = pixels[size_t(b.top) * stride + size_t(b.left)];
        int n = 0;
        for (int v = b.top; v < b.bottom; ++v)
            for (int h = b.left; h < b.right; ++h) n += pixels[size_t(v) * stride + size_t(h)] != background;
        return n;
    }

    // The process id keeps apart test runs that go on at the same time.
    std::string folder_ = test_temporary_path("zv-file-button-") + std::to_string(getpid());
    FM_FILE_IDENTIFIER_TYPE waltz_{};
    shortcut_panel* panel_ = nullptr;
};

TEST_F(FileButton, AnEmptyButtonAsksForAFileAndADroppedFileIsOpenedNamedByPathAndSaved) {
    fbn_file_button_class* button = make(7, nullptr);
    EXPECT_TRUE(button->empty_get_f());
    const gm_2d_point_type inside{20, 20};
    EXPECT_TRUE(button->click_f(&inside, 0, 0));
    // An empty button reports a plain click as message 0 with value 0.
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"7 0 0"});
    char text[256];
    button->help_description_get_f(text, 256, &inside);
    EXPECT_STREQ(text, "Command click to add shortcut to the selected disk, folder or file");
    EXPECT_EQ(drawn_pixels(button), 0) << "an empty button shows no icon";

    // Nothing to save yet.
    DT_DATA_HNDL record = dt_data_directory_create_f(DT_DATA_KIND_WINDOW_SAVE);
    // Saving an empty button is no error; it just adds no field to the record.
    EXPECT_FALSE(button->save_e(record));
    EXPECT_EQ(dt_data_field_hndl_get_f(record, FBN_SAVE_KIND), nullptr);

    ASSERT_TRUE(button->drag_file_acceptable_f(nullptr, &inside, &waltz_));
    EXPECT_FALSE(button->drag_file_receive_e(nullptr, &inside, &waltz_));
    EXPECT_FALSE(button->empty_get_f());
    EXPECT_FALSE(button->fixed_get_f()) << "a dropped file is the user's shortcut";
    EXPECT_GT(drawn_pixels(button), 100) << "the dance icon";
    // Forgetting the earlier entries leaves only what the next click sends.
    panel_->heard.clear();
    button->click_f(&inside, 0, 0);
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"7 " + std::to_string(FBN_MESSAGE_OPEN) + " waltz.yqa"});
    ASSERT_TRUE(button->help_name_get_f(text, 256));
    EXPECT_EQ(std::string(text), folder_ + "/waltz.yqa");
    button->help_description_get_f(text, 256, &inside);
    EXPECT_STREQ(text, "Command click to remove shortcut");

    // The same record is used again. It had no FBN_SAVE_KIND field a moment ago, so what is found
    // now comes from this save.
    EXPECT_FALSE(button->save_e(record));
    DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, FBN_SAVE_KIND);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(dt_data_element_kind_get_f(saved), DT_ELEMENT_KIND_DATA_HNDL);
    ASSERT_EQ(dt_data_element_count_get_f(saved), 1);
    DT_DATA_HNDL path = dt_data_element_hndl_get_f(saved, 0);
    EXPECT_EQ(dt_data_kind_get_f(path), DT_DATA_KIND_FILE_PATH);
    EXPECT_EQ(dt_data_id_get_f(path), 7) << "the path carries the button's item id";
    dt_data_dispose(record);
}

TEST_F(FileButton, AShortcutSavedUnderFbndComesBackBigEndianIntoTheButtonOfTheSameId) {
    // Both buttons hold the same file, but this one gets it through file_change_f and the next at
    // its creation. Only the second is fixed, and a fixed button shows the bare file name and is
    // left out of the save.
    fbn_file_button_class* mine = make(3, nullptr);
    mine->file_change_f(&waltz_);
    fbn_file_button_class* fixed = make(4, &waltz_);
    EXPECT_TRUE(fixed->fixed_get_f());
    char text[256];
    ASSERT_TRUE(fixed->help_name_get_f(text, 256));
    EXPECT_STREQ(text, "waltz.yqa") << "a fixed shortcut is named by its file";

    DT_DATA_HNDL record = dt_data_directory_create_f(DT_DATA_KIND_WINDOW_SAVE);
    EXPECT_FALSE(panel_->save_e(record)) << "every button of the panel saves";
    DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, FBN_SAVE_KIND);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(dt_data_element_count_get_f(saved), 1) << "the fixed shortcut is not saved";

    // The file image holds the directory's kind and the path's id big-endian.
    Handle image = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(record, image));
    // The length is given because the image contains zero bytes. The string is a copy, so it stays
    // valid after the handle is disposed.
    const std::string bytes(*image, size_t(mm_handle_size_get_f(image)));
    EXPECT_NE(bytes.find("FBND"), std::string::npos);
    const char path_header[] = {0, 0, 0, 26, 0, 0, 0, 3}; // kind 26, id 3
    // The explicit length of 8 is needed because the header begins with a zero byte, where a plain
    // C string would end.
    EXPECT_NE(bytes.find(std::string(path_header, 8)), std::string::npos);
    int32_t position = 0;
    DT_DATA_HNDL read_back = dt_data_handle_read_f(image, &position);
    mm_handle_dispose(image);
    ASSERT_NE(read_back, nullptr);

    // A fresh empty button of item 3 takes the shortcut; one of another id does not.
    fbn_file_button_class* again = make(5, nullptr);
    fbn_file_button_class* other = make(6, nullptr);
    // The button was made as 5 to get a place of its own beside button 3, and only now takes the
    // id that the saved path carries.
    again->id_set(3);
    EXPECT_FALSE(again->restore_e(read_back));
    FM_FILE_IDENTIFIER_TYPE restored;
    ASSERT_TRUE(again->file_get_f(&restored));
    EXPECT_TRUE(fm_file_identifiers_equal(&restored, &waltz_));
    EXPECT_FALSE(again->fixed_get_f());
    // Finding no path for id 6 is not an error; the button just stays empty.
    EXPECT_FALSE(other->restore_e(read_back));
    EXPECT_TRUE(other->empty_get_f());

    // A shortcut whose file is gone leaves the button as it was.
    fs::remove(folder_ + "/waltz.yqa");
    fbn_file_button_class* lost = make(8, nullptr);
    lost->id_set(3);
    EXPECT_FALSE(lost->restore_e(read_back));
    EXPECT_TRUE(lost->empty_get_f());
    dt_data_dispose(read_back);
    dt_data_dispose(record);
}

TEST_F(FileButton, CommandClickEmptiesAFullButtonAndAsksAnEmptyOneToBeSet) {
    fbn_file_button_class* button = make(2, &waltz_);
    const gm_2d_point_type inside{20, 60};
    EXPECT_GT(drawn_pixels(button), 100);
    // On a full button this press removes the shortcut and sends the panel nothing.
    EXPECT_EQ(button->mouse_right_down_f(&inside, 0x0100, 0), VE_MOUSE_HANDLED);
    EXPECT_TRUE(button->empty_get_f());
    EXPECT_EQ(drawn_pixels(button), 0) << "no icon once emptied";
    EXPECT_TRUE(panel_->heard.empty());
    // The same press on the button, now empty, sends FBN_MESSAGE_SET with value 0 instead.
    button->mouse_right_down_f(&inside, 0x0100, 0);
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"2 " + std::to_string(FBN_MESSAGE_SET) + " 0"});
}

} // namespace
