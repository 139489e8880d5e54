/*
 * Checks component versions and interface ids as plain values, then the component manager on real
 * libraries that the fixture copies into folders. Registering walks the folders, notes what each
 * component says of itself and lets the libraries go again; asking an agent for an interface loads
 * its library until that interface is released. Agents got from the manager carry a reference that
 * the caller gives back, here often through name_of(), so an agent is not used after that call.
 */
#include "component_manager/component_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ComponentVersion, EqualByMajorMinorAndInfoOnly) {
    struct {
        cca_version_class a, b;
        bool equal;
    } const cases[] = {
        {{1, 2, 3, 4, "build"}, {1, 2, 9, 9, "build"}, true}, // third and fourth take no part
        {{1, 2, "one"}, {1, 2, "two"}, false},
        {{1, 2}, {1, 3}, false},
        {{1, 2}, {1, 2, k_null_version_info}, true},
        {{0, 0}, k_null_version, true},
        {{1, 0}, {0, 256}, true}, // major x 256 + minor
    };
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.a.version() << " " << c.b.version();
    EXPECT_EQ(cca_version_class(1, 1).version(), 257);
    // A null info is stored as empty text, so the field can be read without a check.
    EXPECT_STREQ(cca_version_class(3, 0, nullptr).info, "");
    // 300 characters are cut to 255.
    const std::string long_info(300, 'x');
    EXPECT_EQ(std::string(cca_version_class(1, 0, long_info.c_str()).info), long_info.substr(0, 255));
}

TEST(ComponentVersion, InterfaceIdsAreTheirCodes) {
    EXPECT_EQ(INTF_ID_RENDERER.value(), 0x726e6472u);
    EXPECT_FALSE(INTF_ID_BASE == INTF_ID_COMPONENT);
    EXPECT_TRUE(INTF_ID_CONTAINER == cca_intf_type_type(fourcc("cont")));
}

} // namespace

#include "component_manager/components_fixture.h"
#include "core/utilities.h"
#include "render/low_level_renderer.h"

namespace {

using ComponentManager = ComponentsTest;

TEST_F(ComponentManager, RegistrationDescribesEveryComponentAndLeavesNothingLoaded) {
    // Four components from the first library and one from the second.
    EXPECT_EQ(cca_components_register_e(), 5);
    EXPECT_FALSE(loaded(first_));
    EXPECT_FALSE(loaded(second_));
    cca_component_manager_class* manager = g_component_mgr_ptr;
    ASSERT_TRUE(manager);
    // "Plug-Ins" first, each library's components in index order, then "Renderers".
    const struct {
        cca_intf_type_type type;
        const char* name;
    } expected[] = {{INTF_ID_INPUT_FILTER, "Test Figures"},
                    {INTF_ID_RENDERER, "Recording Renderer"},
                    {INTF_ID_OUTPUT_FILTER, "Test Output"},
                    {INTF_ID_RENDERER, "Default Recording Renderer"},
                    {INTF_ID_INPUT_FILTER, "Test Models"}};
    // Fatal, because the loop below uses an agent for each expected row and needs the manager to
    // have that many.
    ASSERT_EQ(manager->num_components_get_f(), std::size(expected));
    for (uint32_t i = 0; i < std::size(expected); ++i) {
        cca_component_agent_class* agent = manager->get_by_index_f(i);
        EXPECT_TRUE(*agent->type_get_f() == expected[i].type) << i;
        EXPECT_TRUE(agent->is_valid_f());
        // Last in the loop, since name_of() gives the agent's reference back.
        EXPECT_EQ(name_of(agent), expected[i].name);
    }
    EXPECT_EQ(manager->num_components_of_type_f(INTF_ID_RENDERER), 2);
    // Counting only renderers: the second renderer is the fourth agent.
    EXPECT_EQ(name_of(manager->get_by_type_and_index_f(INTF_ID_RENDERER, 1)), "Default Recording Renderer");
    // Counting starts at 0, so index 2 is past the second of two renderers.
    EXPECT_FALSE(manager->get_by_type_and_index_f(INTF_ID_RENDERER, 2));
    cca_component_agent_class* last = manager->last_component_get_f();
    EXPECT_FALSE(manager->next_component_get_f(last));
    EXPECT_EQ(name_of(manager->prev_component_get_f(last)), "Default Recording Renderer");
    // Held until here because the two neighbour lookups above start from it.
    last->reference_release_f();
    EXPECT_EQ(name_of(manager->get_by_type_and_name_f(INTF_ID_INPUT_FILTER, "Test Models")), "Test Models");
    EXPECT_FALSE(manager->get_by_type_and_name_f(INTF_ID_INPUT_FILTER, "test models")) << "names compare exactly";
    EXPECT_FALSE(manager->get_by_type_and_name_f(INTF_ID_RENDERER, "Test Models")) << "of the type asked for";

    // An interface loads its library until it is given back.
    cca_component_agent_class* second_renderer = manager->get_by_type_and_index_f(INTF_ID_RENDERER, 1);
    cca_base_intf* interface = nullptr;
    ASSERT_TRUE(second_renderer->interface_ptr_get_f(INTF_ID_RENDERER, &interface));
    EXPECT_TRUE(loaded(first_));
    auto* renderer = static_cast<llri_low_level_renderer_intf*>(interface);
    // Starts at 0, so the 1 expected below must come from the renderer that was set up to ask for
    // the default.
    int16_t value = 0;
    EXPECT_TRUE(renderer->parameter_get_f(LLR_PARAMETER_DEFAULT, &value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(manager->component_release_f(renderer));
    EXPECT_FALSE(loaded(first_));
    // The variable still holds the pointer released above. A failed request must set it to null
    // and leave the library closed.
    EXPECT_FALSE(second_renderer->interface_ptr_get_f(INTF_ID_OUTPUT_FILTER, &interface)) << "an interface it lacks";
    EXPECT_FALSE(interface);
    EXPECT_FALSE(loaded(first_));
    second_renderer->reference_release_f();
    cca_components_unload();
    EXPECT_EQ(manager->num_components_get_f(), 0u);
}

TEST_F(ComponentManager, TheUsersOwnFoldersComeAfterTheProgramsAndTheOptionKeyStopsAWalk) {
    // Moves the second library rather than adding a copy, so the total stays 4 + 1 = 5.
    std::filesystem::remove(second_);
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data);
    const std::filesystem::path own =
        install("components_second", std::filesystem::path(data) / "Zelvatrope" / "Renderers");
    std::filesystem::create_directories(root_ / CCA_FOLDER_PLUG_INS / "a folder"); // folders are passed over
    std::ofstream(root_ / CCA_FOLDER_PLUG_INS / "notes.txt") << "no library";
    EXPECT_EQ(cca_components_register_e(), 5);
    EXPECT_EQ(name_of(g_component_mgr_ptr->last_component_get_f()), "Test Models");
    EXPECT_FALSE(loaded(own));
    // TearDown clears only root_, and this copy lies in the user's data folder.
    std::filesystem::remove(own);

    // The option key held: no folder is walked.
    cca_components_unload();
    UT_UTILITY_HOOKS hooks{};
    // Answers that there is no event but still fills in the modifiers, which is where the held key
    // is read from.
    hooks.event_get = [](uint16_t, bool, UT_EVENT_TYPE* out) {
        *out = {};
        out->modifiers = UT_OPTION_KEY;
        return false;
    };
    ut_utility_hooks.install(hooks);
    // The first library is still in its folder, so a walk would have found its four components.
    EXPECT_EQ(cca_components_register_e(), 0);
    // The hook would otherwise outlive this test and keep later registrations from walking.
    ut_utility_hooks.reset();
}

} // namespace
