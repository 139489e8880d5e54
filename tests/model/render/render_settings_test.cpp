/*
 * Checks the render settings stored in a document's data directory: a directory for each id,
 * holding attributes, props and a name record. The fixture gives every test a new document with an
 * empty "DATA" directory, so each test starts without settings. The tests follow the chain from
 * finding or adding a directory, through its default records and the setters that change them, to
 * the null results when data or memory is missing.
 */
#include "render/render_settings.h"

#include <cstring>
#include <string>

#include "render_fixture.h"

namespace {

class RenderSettings : public RenderFixture {
protected:
    void SetUp() override {
        // The base fixture must be ready first, since the document and its data directory are
        // created on top of it. TearDown runs in the opposite order.
        RenderFixture::SetUp();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document_));
        dc_document_data_hndl_set(document_, dt_data_directory_create_f(fourcc("DATA")));
    }
    void TearDown() override {
        dc_document_dispose_f(document_, false);
        RenderFixture::TearDown();
    }
    int32_t document_ = -1;
};

TEST_F(RenderSettings, EachIdHasOneDirectoryWithDefaultRecords) {
    DT_DATA_HNDL screen = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_SCREEN);
    ASSERT_TRUE(screen);
    // Asking again, by either function, must give the same handle. The count of 3 below then shows
    // that repeated calls do not add the records twice.
    EXPECT_EQ(rst_render_settings_dir_get_or_add_f(document_, RST_ID_SCREEN), screen);
    EXPECT_EQ(rst_render_settings_dir_get_with_elements_f(document_, RST_ID_SCREEN), screen);
    EXPECT_EQ(dt_data_element_count_get_f(screen), 3);
    DT_DATA_HNDL exported = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_EXPORT);
    ASSERT_TRUE(exported);
    EXPECT_NE(exported, screen);
    EXPECT_EQ(dt_data_id_get_f(exported), RST_ID_EXPORT);
    // The document's own directory holds one element for each id asked for, here the screen and
    // the export settings.
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(document_)), 2);

    for (DT_DATA_HNDL directory : {screen, exported}) {
        RST_RENDER_ATTRIBUTES_HNDL a = rst_render_attributes_get_f(directory);
        ASSERT_TRUE(a);
        EXPECT_EQ((*a)->data_header.size, 70);
        EXPECT_EQ((*a)->textures, 1);
        EXPECT_EQ((*a)->antialias, 1);
        EXPECT_EQ((*a)->transparency, 1);
        EXPECT_EQ((*a)->backface_removal, 0);
        EXPECT_EQ((*a)->shader, RST_SHADING_PHONG);
        RST_RENDER_PROPS_HNDL p = rst_render_props_get_f(directory);
        ASSERT_TRUE(p);
        EXPECT_EQ((*p)->stage, 1);
        EXPECT_EQ((*p)->background, 1);
        RST_RENDER_NAME_HNDL n = rst_render_name_get_f(directory);
        ASSERT_TRUE(n);
        EXPECT_EQ((*n)->name[0], 0);
    }
}

TEST_F(RenderSettings, SettersWriteOnlyRecordsThatExist) {
    // There is no settings directory yet, so both setters have nothing to write to and return
    // false.
    EXPECT_FALSE(rst_render_attributes_set_f(nullptr, document_, RST_ID_SCREEN, 0, 0, 0, 1, RST_SHADING_FLAT));
    EXPECT_FALSE(rst_render_props_hndl_set_f(nullptr, document_, RST_ID_SCREEN, 0, 0));
    // This call adds the bare directory without its records. An empty one here proves that the
    // refused setters left nothing behind.
    DT_DATA_HNDL screen = rst_render_settings_dir_get_or_add_f(document_, RST_ID_SCREEN);
    EXPECT_EQ(dt_data_element_count_get_f(screen), 0) << "a setter added a record";

    ASSERT_TRUE(rst_render_settings_dir_get_with_elements_f(document_, RST_ID_SCREEN));
    // Textures go from the default 1 to 0 and backface removal from 0 to 1, so an argument written
    // to the wrong field would show up below.
    EXPECT_TRUE(rst_render_attributes_set_f(nullptr, document_, RST_ID_SCREEN, 0, 1, 0, 1, RST_SHADING_GOURAUD));
    EXPECT_TRUE(rst_render_props_hndl_set_f(nullptr, document_, RST_ID_SCREEN, 0, 1));
    RST_RENDER_ATTRIBUTES_HNDL a = rst_render_attributes_get_f(screen);
    EXPECT_EQ((*a)->textures, 0);
    EXPECT_EQ((*a)->antialias, 1);
    EXPECT_EQ((*a)->backface_removal, 1);
    EXPECT_EQ((*a)->shader, RST_SHADING_GOURAUD);
    EXPECT_EQ((*rst_render_props_get_f(screen))->stage, 0);
    // The export settings are a directory of their own.
    EXPECT_EQ((*rst_render_attributes_get_f(rst_render_settings_dir_get_with_elements_f(document_, 1)))->textures, 1);
}

TEST_F(RenderSettings, NamesAreCutTo255Characters) {
    RST_RENDER_NAME_HNDL n = rst_render_name_get_or_add_f(rst_render_settings_dir_get_or_add_f(document_, 0));
    ASSERT_TRUE(n);
    // The lengths sit at the limit, one above it and far above it. A name of 255 is kept whole,
    // while 256 and 400 both come out as 255.
    for (size_t length : {size_t{255}, size_t{256}, size_t{400}}) {
        const std::string name(length, 'r');
        rst_render_name_set(n, name.c_str());
        EXPECT_EQ(std::strlen((*n)->name), 255u) << length;
    }
    rst_render_name_set(n, "OpenGL");
    EXPECT_STREQ((*n)->name, "OpenGL");
    EXPECT_EQ((*n)->name[255], 0);
}

TEST_F(RenderSettings, MissingDataOrMemoryGivesNull) {
    int32_t empty = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &empty));
    // A document that was never given a data directory has no place for settings, so the result is
    // null.
    EXPECT_FALSE(rst_render_settings_dir_get_with_elements_f(empty, 0));
    dc_document_dispose_f(empty, false);
    EXPECT_FALSE(rst_render_attributes_get_f(nullptr));

    // Every allocation of the chain failing in turn leaves no half-made record behind.
    for (int32_t n = 1; n <= 4; ++n) {
        hm_allocation_fail_after(n);
        DT_DATA_HNDL made = rst_render_settings_dir_get_with_elements_f(document_, 1);
        // The failure is switched off before the checks, so that nothing after the call under test
        // can fail because of it.
        hm_allocation_fail_after(0);
        EXPECT_FALSE(made) << n;
        EXPECT_TRUE(em_error_occurred_f()) << n;
        em_error_reset();
    }
    // The same call with memory available must still build the complete set of three records after
    // the four failed attempts.
    DT_DATA_HNDL whole = rst_render_settings_dir_get_with_elements_f(document_, 1);
    ASSERT_TRUE(whole);
    EXPECT_EQ(dt_data_element_count_get_f(whole), 3);
}

} // namespace
