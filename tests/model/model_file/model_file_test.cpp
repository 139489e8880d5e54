#include "model_file/model_file.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/file_identifier.h"
#include "dance/dance_document.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "graphics_filters/graphics_filters.h"
#include "host/files/files.h"
#include "model/dance/dance_fixture.h"
#include "render/pixmap.h"
#include "render/surface_attributes.h"
#include "skeleton/object_3d.h"
#include "support/temporary_folder.h"

namespace {

constexpr int32_t kFake = fourcc("FAKE");

// A model import filter that reads any file as two one-joint skeletons, and an image import
// filter that reads any file as a 640 x 480 picture.
struct fake_filters {
    // Shared by all tests of the process, so SetUp puts it back to zero.
    inline static int models_read = 0;
    static int32_t model(int32_t selector, intptr_t a1, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                         intptr_t) {
        // A filter is called with different selectors; anything but the import itself is declined.
        if (selector != ZV_SELECTOR_IMPORT_MODEL) return EXC_ANSWER_NOT_HANDLED;
        ++models_read;
        // The caller's list arrives as a number in a1. The filter adds its skeletons to that list
        // instead of returning one of its own.
        DT_DATA_HNDL list(static_cast<uint32_t>(a1));
        for (int i = 0; i < 2; ++i) {
            SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
            skj_joint_create_f(skeleton);
            sk_skeleton_list_add_e(list, skeleton);
        }
        return EXC_ANSWER_DONE;
    }
    static int32_t picture(int32_t selector, intptr_t, intptr_t, intptr_t a3, intptr_t, intptr_t, intptr_t, intptr_t,
                           intptr_t) {
        if (selector != QTG_SELECTOR_IMPORT) return EXC_ANSWER_NOT_HANDLED;
        PIX_PIXMAP_HNDL pixmap = pix_pixmap_create_f();
        // The size matters to the picture test, which derives the figure's width and height from
        // 640 x 480. The handle goes back through the address in a3.
        pix_pixmap_set(pixmap, 640, 480, 32, 0);
        *reinterpret_cast<PIX_PIXMAP_HNDL*>(a3) = pixmap;
        return EXC_ANSWER_DONE;
    }
};

class ModelFiles : public DanceFixture {
protected:
    static void SetUpTestSuite() {
        DanceFixture::SetUpTestSuite();
        fm_file_kind_formats_register(); // the registries live on: made before counting
        ffr_file_format_extension_set_f(kFake, "fake");
        ffr_file_format_extension_set_f(fourcc("ZVI "), "zvi");
        ffr_file_format_extension_set_f(fourcc("PNGf"), "png");
    }
    void SetUp() override {
        DanceFixture::SetUp();
        dnd_dance_document_initialize();
        flt_filter_format_register_e(FLT_FILTER_KIND_MODEL_IMPORT, kFake, false, 0, "Fake", fake_filters::model, 0, 0,
                                     nullptr);
        flt_filter_format_register_e(FLT_FILTER_KIND_IMAGE_IMPORT, fourcc("PNGf"), false, 0, "Picture",
                                     fake_filters::picture, 0, 0, nullptr);
        fake_filters::models_read = 0;
        // The process number keeps test programs running at the same time out of each other's
        // folders.
        root_ = test_temporary_path("zv-model-files-") + std::to_string(getpid());
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        // Takes away the filters registered in SetUp, so each test registers them afresh and none
        // adds up over the run.
        flt_filter_registry_dispose();
        std::filesystem::remove_all(root_);
        DanceFixture::TearDown();
    }
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before it is identified.
        std::ofstream(root_ + "/" + name) << "model";
        return zv_file_identifier(root_, name);
    }
    static std::string model_name(SK_SKELETON_HNDL skeleton) {
        FP_FILE_PATH_TYPE path = sk_skeleton_model_file_path_get_f(skeleton);
        char name[256] = "";
        // A skeleton without a model file path gives an empty name, which fails a comparison
        // instead of crashing.
        if (path) fp_file_path_file_name_get(path, name, sizeof name);
        return name;
    }
    std::string root_;
};

TEST_F(ModelFiles, ASkeletonInformationFileGivesNothingWithoutAskingAnyReader) {
    FM_FILE_IDENTIFIER_TYPE info = file("figure.zvi");
    // An empty result here is not a failure: no list comes back, but no error is left either.
    EXPECT_FALSE(mdf_model_file_read_e(&info, true, nullptr, true));
    EXPECT_EQ(fake_filters::models_read, 0);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(ModelFiles, EverySkeletonAFilterReadsRemembersItsModelFileAndFormat) {
    FM_FILE_IDENTIFIER_TYPE model = file("two.fake");
    DT_DATA_HNDL list = mdf_model_file_read_e(&model, true, nullptr, false);
    ASSERT_TRUE(list);
    ASSERT_EQ(sk_skeleton_list_skeleton_count_get_f(list), 2);
    for (int32_t i = 0; i < 2; ++i) {
        SK_SKELETON_HNDL skeleton = sk_skeleton_list_skeleton_get_f(list, i);
        EXPECT_EQ(model_name(skeleton), "two.fake");
        // The creator is the format code the filter was registered under, not something the filter
        // itself sets.
        EXPECT_EQ(sk_skeleton_model_creator_get_f(skeleton), kFake);
    }
    // A second model file is appended; the first is the one found.
    SK_SKELETON_HNDL first = sk_skeleton_list_skeleton_get_f(list, 0);
    FM_FILE_IDENTIFIER_TYPE other = file("other.fake");
    // Functions ending in _e return an error, so false means the second file was accepted.
    EXPECT_FALSE(sk_skeleton_model_file_set_e(first, &other));
    EXPECT_EQ(model_name(first), "two.fake");
    EXPECT_TRUE(sk_skeleton_model_file_locate_f(first, 0, 0));
    EXPECT_TRUE(sk_skeleton_in_model_file_f(first, 0));
    dt_data_dispose(list);

    // The same file read as a document gives a dance with one dancer for each of the two
    // skeletons.
    const int32_t dance = mdf_model_file_document_read_f(&model);
    ASSERT_NE(dance, DC_NO_DOCUMENT);
    EXPECT_EQ(dn_dancer_count_get_f(dance), 2);
    dc_document_dispose_f(dance, false);
}

TEST_F(ModelFiles, APictureBecomesAFlatFigureOfItsSizeTexturedAlongZ) {
    FM_FILE_IDENTIFIER_TYPE picture = file("photo.png");
    int32_t dance = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    DT_DATA_HNDL dancer = mdl_model_texture_figure_import_f(&picture, dance, 12);
    // Fetched before the assertion so that a failed import prints its reason.
    char message[256] = "";
    em_error_message_get(message, sizeof message);
    ASSERT_TRUE(dancer) << message;
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    EXPECT_EQ(skj_joint_count_get_f(skeleton), 1);
    EXPECT_EQ(model_name(skeleton), "photo.png");
    skj_joint_name_type name;
    skj_joint_name_get_e(skeleton, 0, name);
    // Joint names count from one, so joint 0 is called Joint1.
    EXPECT_STREQ(name, "Joint1");
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, 0);
    ASSERT_TRUE(part);
    EXPECT_EQ(o3_object_geom_count_get_f(part), 1);
    coord3 bounds[2];
    o3_object_bounds_get(part, bounds);
    // A pixel becomes 0.02 units: 640 pixels give 12.8 across and 480 give 9.6 up, which keeps the
    // picture's proportions.
    EXPECT_NEAR(bounds[1].x - bounds[0].x, 12.8f, 1e-4);
    EXPECT_NEAR(bounds[1].y - bounds[0].y, 9.6f, 1e-4);
    EXPECT_NEAR(bounds[0].x + bounds[1].x, 0.0f, 1e-4) << "centred on the joint";
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_from_dancer_f(dancer, 0);
    ASSERT_TRUE(texture);
    EXPECT_EQ((*texture)->mapping_type, JOT_MAPPING_TYPE_FLAT_Z);
    // The 12 passed to the import comes back as the frame at which the texture's animation starts.
    EXPECT_EQ(pix_pixmap_animation_frame_start_get_f(pix_pixmap_get_f(texture)), 12);
    dc_document_dispose_f(dance, false);
}

} // namespace
