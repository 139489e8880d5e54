/*
 * Tests how a renderer is chosen for a dance document and how its settings are kept. One fixture
 * works on documents directly, checking that a chosen name goes to both the document and the
 * preferences document, that a document without a name reads the preferences one, and that
 * configurations are stored under the renderer's id. The other registers a component library and
 * checks which renderer a name or the default yields. Both initialize dance documents before
 * creating one, and renderers obtained from the getters are handed back through the release call.
 */
#include "camera/renderer_choice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "component_manager/components_fixture.h"
#include "dance/dance_document.h"
#include "documents/preferences_fixture.h"
#include "render/recording_renderer.h"
#include "render/render_settings.h"

namespace {

// Fills name buffers before a lookup; no name used in these tests starts with this byte, so an
// untouched buffer can be told from a written one.
constexpr char NAME_POISON = '\xde';

class RendererChoice : public PreferencesFolder {
protected:
    void SetUp() override {
        PreferencesFolder::SetUp();
        dnd_dance_document_initialize();
        dance_ = dance();
    }
    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a failed creation is recorded and the test runs on.
    int32_t dance() {
        int32_t id = DC_NO_DOCUMENT;
        EXPECT_FALSE(dc_document_create_e(DC_KIND_DANCE, &id));
        return id;
    }
    // The document's choice, "" when it has none (the buffer then stays as it was).
    static std::string chosen(int32_t document) {
        // Room for 255 characters and the terminator, the length to which longer names are cut.
        char name[256];
        std::memset(name, NAME_POISON, sizeof name);
        if (!ric_current_renderer_name_get_f(document, name)) {
            EXPECT_EQ(name[0], NAME_POISON);
            return "";
        }
        return name;
    }
    // Looks up the record by renderer id among the document's screen settings; the handle tests
    // false when that renderer has stored nothing.
    static DT_DATA_HNDL configuration(int32_t document, int32_t renderer_id) {
        return dt_data_element_hndl_find_f(rst_render_settings_dir_get_or_add_f(document, RST_ID_SCREEN),
                                           RST_DATA_KIND_CONFIGURATION, renderer_id);
    }
    // Copies by element count rather than up to a terminator, so a zero byte in a configuration
    // would not shorten the result. The record must exist, as the handle is not checked here.
    static std::string bytes(DT_DATA_HNDL record) {
        const char* first = dt_data_element_index_ptr_get_f(record, 0);
        return std::string(first, first + dt_data_element_count_get_f(record));
    }

    int32_t dance_ = DC_NO_DOCUMENT;
};

TEST_F(RendererChoice, ADocumentWithoutAChoiceTakesThePreferencesOneWhichFollowsEveryChoice) {
    EXPECT_EQ(chosen(dance_), "");
    EXPECT_EQ(chosen(RIC_PREFERENCES_DOCUMENT), ""); // no preferences document
    // Setting succeeds even with no preferences document to update; the name then lives in the
    // document alone.
    EXPECT_TRUE(ric_current_renderer_name_set_f(dance_, "Plug"));
    EXPECT_EQ(chosen(dance_), "Plug");

    ASSERT_FALSE(pf_preferences_initialize_e());
    const int32_t second = dance();
    // The "Plug" set earlier did not reach these preferences, which were created afterwards, so
    // there is nothing to fall back on.
    EXPECT_EQ(chosen(second), "");
    EXPECT_TRUE(ric_current_renderer_name_set_f(dance_, "Wire Frame"));
    EXPECT_EQ(chosen(RIC_PREFERENCES_DOCUMENT), "Wire Frame");
    EXPECT_EQ(chosen(second), "Wire Frame");
    // Once a document has its own name, later choices elsewhere no longer affect it: dance_ stays
    // at "Wire Frame" while the preferences move on to "Plug".
    EXPECT_TRUE(ric_current_renderer_name_set_f(second, "Plug"));
    EXPECT_EQ(chosen(dance_), "Wire Frame");
    EXPECT_EQ(chosen(RIC_PREFERENCES_DOCUMENT), "Plug");

    // The preferences document itself is set through any other document, never as its own.
    EXPECT_FALSE(ric_current_renderer_name_set_f(RIC_PREFERENCES_DOCUMENT, "Other"));
    // The name is stored although the call returned false, so false does not mean that nothing
    // changed.
    EXPECT_EQ(chosen(RIC_PREFERENCES_DOCUMENT), "Other");

    EXPECT_TRUE(ric_current_renderer_name_set_f(dance_, std::string(300, 'r').c_str()));
    EXPECT_EQ(chosen(dance_), std::string(255, 'r'));
}

TEST_F(RendererChoice, TheChoiceAndTheConfigurationRoundTripThroughTheFiles) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    recording_renderer renderer;
    renderer.configuration = {1, 2, 3, 250};
    ASSERT_TRUE(ric_current_renderer_name_set_f(dance_, "Recording Renderer"));
    ASSERT_TRUE(ric_save_render_settings_f(dance_, &renderer));

    const std::filesystem::path path = root / "Dance.yqa";
    std::ofstream{path}; // an identifier names a file that exists
    FM_FILE_IDENTIFIER_TYPE file{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, path.c_str()));
    ASSERT_FALSE(dc_document_save_as_file_e(dance_, &file));
    const int32_t copy = dc_document_read_f(&file, FM_READ_ONLY);
    ASSERT_NE(copy, DC_NO_DOCUMENT);
    // From here on dance_ is no longer a valid document, and the remaining checks use the copy or
    // the preferences.
    dc_document_dispose_f(dance_, false); // the copy must not lean on the preferences' name
    EXPECT_EQ(chosen(copy), "Recording Renderer");
    DT_DATA_HNDL kept = configuration(copy, renderer.id);
    ASSERT_TRUE(kept);
    // 250 is 0xfa, so the four configuration bytes come back unchanged and in order.
    EXPECT_EQ(bytes(kept), std::string("\x01\x02\x03\xfa"));

    close_all(); // quitting saves the preferences
    ASSERT_FALSE(pf_preferences_initialize_e());
    EXPECT_EQ(chosen(RIC_PREFERENCES_DOCUMENT), "Recording Renderer");
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(RendererChoice, EachRendererKeepsOneConfigurationAndNothingHalfIsStored) {
    recording_renderer renderer;
    // An empty configuration counts as success but adds no record.
    EXPECT_TRUE(ric_save_render_settings_f(dance_, &renderer)); // nothing to keep
    EXPECT_FALSE(configuration(dance_, renderer.id));

    renderer.configuration = {9};
    ASSERT_TRUE(ric_save_render_settings_f(dance_, &renderer));
    // The second save under the same id replaces the first, even though the size grows from one
    // byte to three.
    renderer.configuration = {7, 7, 7};
    ASSERT_TRUE(ric_save_render_settings_f(dance_, &renderer));
    recording_renderer other;
    other.id = fourcc("othr");
    other.configuration = {5};
    ASSERT_TRUE(ric_save_render_settings_f(dance_, &other));
    DT_DATA_HNDL settings = rst_render_settings_dir_get_or_add_f(dance_, RST_ID_SCREEN);
    EXPECT_EQ(dt_data_element_count_get_f(settings), 2); // one record per renderer
    EXPECT_EQ(bytes(configuration(dance_, renderer.id)), std::string(3, '\x07'));
    EXPECT_EQ(bytes(configuration(dance_, other.id)), std::string(1, '\x05'));

    // A scripted answer of 0 makes the renderer's configuration call fail, and the save must
    // report that.
    renderer.answers["get_configuration_data_f"] = {0};
    EXPECT_FALSE(ric_save_render_settings_f(dance_, &renderer)); // the renderer refuses

    recording_renderer third;
    third.id = fourcc("thrd");
    third.configuration = {1};
    // The third renderer has no record yet, so saving it has to allocate one; the later call with
    // 0 ends the forced failure.
    hm_allocation_fail_after(1);
    EXPECT_FALSE(ric_save_render_settings_f(dance_, &third)); // no memory for the record
    hm_allocation_fail_after(0);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();

    int32_t no_data = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &no_data));
    // The configuration is not empty, so this refusal comes from the kind of document and not from
    // having nothing to save.
    EXPECT_FALSE(ric_save_render_settings_f(no_data, &third));
    EXPECT_FALSE(ric_current_renderer_name_set_f(no_data, "Plug"));
}

} // namespace

namespace {

// Without renderer components every request is served by the built-in renderer.
TEST_F(RendererChoice, WithoutComponentsTheBuiltInRendererServesAndBecomesTheChoice) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    llri_low_level_renderer_intf* renderer = ric_default_renderer_get_f(dance_);
    ASSERT_TRUE(renderer);
    char name[256] = {};
    EXPECT_TRUE(renderer->name_get(name));
    EXPECT_STREQ(name, "OpenGL Renderer");
    EXPECT_EQ(renderer->id_get_f(), fourcc("rogl"));
    EXPECT_EQ(renderer->version_get_f()->major_number, 1);
    EXPECT_EQ(renderer->version_get_f()->minor_number, 1);
    EXPECT_EQ(*renderer->type_get_f(), INTF_ID_RENDERER);
    // Asking for the default also records its name, in the document and in the preferences.
    EXPECT_EQ(chosen(dance_), "OpenGL Renderer");
    EXPECT_EQ(chosen(RIC_PREFERENCES_DOCUMENT), "OpenGL Renderer") << "new documents start with it";
    ric_release_chosen_renderer(renderer);

    // A stored name no component carries still gets the built-in renderer, and keeps the name.
    ASSERT_TRUE(ric_current_renderer_name_set_f(dance_, "Plug"));
    for (llri_low_level_renderer_intf* other :
         {ric_get_chosen_renderer_f(dance_), ric_get_renderer_by_name_f("Plug")}) {
        ASSERT_TRUE(other);
        EXPECT_EQ(other->id_get_f(), fourcc("rogl"));
        ric_release_chosen_renderer(other);
    }
    // Unlike the default request, falling back for an unknown name leaves the stored choice alone.
    EXPECT_EQ(chosen(dance_), "Plug");
    // Releasing null must be harmless.
    ric_release_chosen_renderer(nullptr);
}

// Renderer components: the tests' library of two recording renderers, the second asking to be
// the default, in "Renderers" beside the program.
class RendererComponents : public ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        dnd_dance_document_initialize();
        ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance_));
        ASSERT_EQ(cca_components_register_e(), 5);
    }
    // The document goes before the base fixture is torn down, the reverse of the order in SetUp.
    void TearDown() override {
        dc_document_dispose_f(dance_, false);
        ComponentsTest::TearDown();
    }
    // Gives an empty string for a null renderer, so a failed lookup shows up as a name mismatch
    // instead of a crash.
    static std::string name_of(llri_low_level_renderer_intf* renderer) {
        char name[256] = "";
        if (renderer) renderer->name_get(name);
        return name;
    }
    int32_t dance_ = DC_NO_DOCUMENT;
};

TEST_F(RendererComponents, AComponentIsFoundByNameAndTheOneAskingIsTheDefault) {
    llri_low_level_renderer_intf* named = ric_get_renderer_by_name_f("Recording Renderer");
    EXPECT_EQ(name_of(named), "Recording Renderer");
    EXPECT_TRUE(loaded(first_)) << "its library stays loaded while the renderer is out";
    ric_release_chosen_renderer(named);
    // Releasing the only renderer taken from the library unloads it, so the pointer must not be
    // used afterwards.
    EXPECT_FALSE(loaded(first_));

    llri_low_level_renderer_intf* chosen = ric_default_renderer_get_f(dance_);
    EXPECT_EQ(name_of(chosen), "Default Recording Renderer") << "it asks with 'DEFA', though not first";
    char stored[256] = "";
    EXPECT_TRUE(ric_current_renderer_name_get_f(dance_, stored));
    EXPECT_STREQ(stored, "Default Recording Renderer");
    ric_release_chosen_renderer(chosen);

    // The document's choice by name, and a name no component has: the built-in renderer.
    ASSERT_TRUE(ric_current_renderer_name_set_f(dance_, "Recording Renderer"));
    llri_low_level_renderer_intf* again = ric_get_chosen_renderer_f(dance_);
    EXPECT_EQ(name_of(again), "Recording Renderer");
    ric_release_chosen_renderer(again);
    llri_low_level_renderer_intf* built_in = ric_get_renderer_by_name_f("No Such Renderer");
    ASSERT_TRUE(built_in);
    EXPECT_EQ(built_in->id_get_f(), fourcc("rogl"));
    ric_release_chosen_renderer(built_in);
    // Every renderer has been released by now, so a library still loaded here would mean a release
    // was not matched to its get.
    EXPECT_FALSE(loaded(first_));
}

} // namespace
