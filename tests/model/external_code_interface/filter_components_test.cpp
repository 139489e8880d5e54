/*
 * Exercises filters that are supplied by components instead of the filter registry. Once the
 * components are registered, their formats can be looked up in the format registry, and a call
 * reaches them through the registry's probable-format function when it has no filter of the kind.
 * The last test skips that route: it takes the interfaces from the component manager and calls the
 * import and export dispatchers directly. Registering the components has to come before
 * registering their filters.
 */
#include "external_code_interface/filter_components.h"

#include "component_manager/components_fixture.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"

namespace {

constexpr int32_t FIGURES = fourcc("TSTA"); // the first input component: kind 3
constexpr int32_t MODELS = fourcc("TSTB");  // the second input component: kind 2
constexpr int32_t OUTPUT = fourcc("TSTO");  // the output component: kind 1

class FilterComponents : public ComponentsTest {
protected:
    // The filter registry outlives a single test, and a filter left in it could take the calls
    // meant for the components, so it is emptied on both sides of each test.
    void SetUp() override {
        ComponentsTest::SetUp();
        flt_filter_registry_dispose();
    }
    void TearDown() override {
        flt_filter_registry_dispose();
        ComponentsTest::TearDown();
    }
    // One call offered through the probable-format pattern (no filter of the kind is registered).
    static int32_t offered(int32_t kind, int32_t format, int32_t selector) {
        // The called function takes the format by address and may write to it, so it gets a local
        // copy of the constant.
        int32_t probable = format;
        return flt_filter_load_and_call_all_filters_with_probable_format_f(kind, &probable, selector, 0, 0, 0, 0, 0, 0,
                                                                           0, 0);
    }
};

TEST_F(FilterComponents, WithoutComponentsNothingIsRegisteredAndEveryCallAnswersOne) {
    EXPECT_FALSE(flc_filter_component_filters_register_e());
    EXPECT_EQ(flc_load_and_call_component_filters(3, FIGURES, ZV_SELECTOR_IMPORT_FIGURE, 0, 0, 0, 0, 0, 0, 0, 0), 1);
}

TEST_F(FilterComponents, TheirFormatsJoinTheFormatRegistryWithNameAndFirstExtension) {
    ASSERT_EQ(cca_components_register_e(), 5);
    EXPECT_FALSE(flc_filter_component_filters_register_e());
    for (const auto& [format, name, extension] :
         {std::tuple{FIGURES, "Test Figures", "tsta"}, std::tuple{MODELS, "Test Models", "tstb"},
          std::tuple{OUTPUT, "Test Output", "tsto"}}) {
        char text[256];
        EXPECT_TRUE(ffr_file_format_name_get_f(format, text, sizeof text));
        EXPECT_STREQ(text, name);
        EXPECT_TRUE(ffr_file_format_extension_get_f(format, 0, text));
        EXPECT_STREQ(text, extension);
    }
    EXPECT_EQ(flt_filter_count_get_f(3), 0) << "component filters are no filters of the registry";
    // Reading a component's formats does not leave it loaded.
    EXPECT_FALSE(loaded(first_));
}

TEST_F(FilterComponents, OnlyTheFirstInputComponentIsOfferedCallsAndOnlyWhenKindAndFormatMatch) {
    ASSERT_EQ(cca_components_register_e(), 5);
    // An answer of 0 means done, 1 that no component took the call, and 5 that the component was
    // reached but does not know the selector. The format selector is different: its answer is the
    // format code itself.
    const struct {
        int32_t kind, format, selector, answer;
    } cases[] = {
        {3, FIGURES, ZV_SELECTOR_IMPORT_FIGURE, 0}, // matched: read
        {3, FIGURES, ZV_SELECTOR_IMPORT_MODEL, 5},  // matched, but 'IMPM' is for a kind-2 component
        {3, FIGURES, FLC_SELECTOR_FORMAT_GET, FIGURES},
        {2, MODELS, ZV_SELECTOR_IMPORT_MODEL, 1},  // the second input component is never asked
        {2, FIGURES, ZV_SELECTOR_IMPORT_MODEL, 1}, // the kind does not match
        {1, OUTPUT, ZV_SELECTOR_OUTPUT, 1},        // with an input component there, no output one is asked
    };
    for (const auto& c : cases)
        EXPECT_EQ(offered(c.kind, c.format, c.selector), c.answer) << c.kind << " " << c.selector;
    // The calls above did reach the first component, so this shows that it is not kept loaded
    // between calls.
    EXPECT_FALSE(loaded(first_));
    EXPECT_FALSE(loaded(second_));
}

TEST_F(FilterComponents, TheDispatchersTurnSelectorsIntoOperations) {
    ASSERT_EQ(cca_components_register_e(), 5);
    cca_component_manager_class* manager = g_component_mgr_ptr;
    // The agents and the interfaces obtained from them are counted references; the end of the test
    // gives back all four.
    cca_component_agent_class* input = manager->get_by_type_and_index_f(INTF_ID_INPUT_FILTER, 0);
    cca_component_agent_class* output = manager->get_by_type_and_index_f(INTF_ID_OUTPUT_FILTER, 0);
    cca_base_intf* in = nullptr;
    cca_base_intf* out = nullptr;
    ASSERT_TRUE(input->interface_ptr_get_f(INTF_ID_INPUT_FILTER, &in));
    ASSERT_TRUE(output->interface_ptr_get_f(INTF_ID_OUTPUT_FILTER, &out));
    // The downcasts hold because each pointer was asked for under the id of the interface it is
    // cast to.
    auto* import = static_cast<ifi_input_filter_intf*>(in);
    auto* exporter = static_cast<ofi_output_filter_intf*>(out);
    // The first row's 5 is the item base, 0x70005 & 0xffff, returned as the answer. In the other
    // rows 5 means that this side has no operation for the selector: output answers 5 on import
    // and 0 on export, and importing a figure does the reverse.
    const struct {
        int32_t selector;
        intptr_t a3;
        int32_t import_answer, export_answer;
    } cases[] = {
        {ZV_SELECTOR_PANEL_INITIALIZE, 0x70005, 5, 5}, // the item base is a3's low 16 bits
        {ZV_SELECTOR_PANEL_CLEANUP, 0, 0, 0},
        {3, 0, 0, 5},
        {ZV_SELECTOR_DIMENSIONS_SHOWN, 0, 1, 1},
        {ZV_SELECTOR_OUTPUT, 0, 5, 0},
        {ZV_SELECTOR_INBETWEENS_HIDDEN, 0, 0, 0},
        {FLC_SELECTOR_FORMAT_GET, 0, FIGURES, OUTPUT},
        {ZV_SELECTOR_IMPORT_FIGURE, 0, 0, 5},
        {ZV_SELECTOR_IMPORT_IMAGE, 0, 5, 5},
        {fourcc("what"), 0, 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(flc_call_component_import_filter_function(import, c.selector, 0, 0, c.a3, 0, 0, 0, 0, 0),
                  c.import_answer)
            << c.selector;
        EXPECT_EQ(flc_call_component_export_filter_function(exporter, c.selector, 0, 0, c.a3, 0, 0, 0, 0, 0),
                  c.export_answer)
            << c.selector;
    }
    // Interfaces go back before the agents that handed them out.
    input->interface_ptr_release_f(&in);
    output->interface_ptr_release_f(&out);
    input->reference_release_f();
    output->reference_release_f();
}

} // namespace
