/*
 * Connects filter components to the program's file formats and to its selector-based filter calls.
 * Registration walks the input and output filter components and enters their formats and
 * extensions in the registry. At run time a call is matched to a component by kind and format, and
 * its selector is then translated into a method of the filter's interface. Both paths borrow the
 * component through one helper, which holds the agent and interface only while the work runs.
 */
#include "external_code_interface/filter_components.h"

#include "core/error_manager.h"
#include "external_code_interface/filter_entry.h"
#include "file/file_formats.h"

namespace {

// Both sizes count the terminating zero, so at most 255 characters of a name and 9 of an extension
// are kept.
constexpr int32_t FLC_NAME_SIZE = 256;
constexpr int32_t FLC_EXTENSION_SIZE = 10;

// Keeps the low 16 bits as a signed number: 0x10005 gives 5, and 0xffff gives -1.
int16_t flc_item_base(intptr_t a3) { return static_cast<int16_t>(a3 & 0xffff); }

// The index-th component of the type with its interface of that id, handed to `use`; false when
// there is none. The agent and the interface are given back afterwards.
template <class Interface, class Use>
bool flc_with_component(const cca_intf_type_type& type, int32_t index, Use&& use) {
    cca_component_agent_class* agent = g_component_mgr_ptr->get_by_type_and_index_f(type, index);
    if (!agent) return false;
    cca_base_intf* interface = nullptr;
    if (agent->interface_ptr_get_f(type, &interface) && interface) {
        // The cast is unchecked, so the caller must pair the Interface type with the matching
        // interface id. The pointer is valid only until use returns and must not be kept.
        use(static_cast<Interface*>(interface));
        // The interface is released through the agent, so this has to come before the agent's own
        // reference is given up.
        agent->interface_ptr_release_f(&interface);
    }
    agent->reference_release_f();
    return true;
}

// Adds the format of every component of the type to the file format registry.
template <class Interface>
void flc_formats_register(const cca_intf_type_type& type) {
    for (int32_t i = 0; i < g_component_mgr_ptr->num_components_of_type_f(type); ++i)
        flc_with_component<Interface>(type, i, [](Interface* filter) {
            const int32_t format = filter->component_format_get_f();
            // Starts empty, so a filter that writes nothing leaves a valid empty string instead of
            // stray bytes.
            char name[FLC_NAME_SIZE] = "";
            filter->component_format_name_get(name);
            // Ends the string even when the filter filled the whole buffer.
            name[FLC_NAME_SIZE - 1] = 0;
            // The format is added before its extension, which is attached to it by the same format
            // number.
            ffr_file_format_add_f(format, name);
            char extension[FLC_EXTENSION_SIZE] = "";
            filter->component_extension_get(extension);
            extension[FLC_EXTENSION_SIZE - 1] = 0;
            // A filter without an extension still has its format registered; only the extension
            // step is passed over.
            if (extension[0]) ffr_file_format_extension_insert_f(format, extension, 0);
        });
}

} // namespace

bool flc_filter_component_filters_register_e() {
    // Without a component manager there is nothing to register, and the answer is just the current
    // error state.
    if (!g_component_mgr_ptr) return em_error_occurred_f();
    flc_formats_register<ifi_input_filter_intf>(INTF_ID_INPUT_FILTER);
    flc_formats_register<ofi_output_filter_intf>(INTF_ID_OUTPUT_FILTER);
    return em_error_occurred_f();
}

int32_t flc_load_and_call_component_filters(int32_t kind, int32_t format, int32_t selector, intptr_t a1, intptr_t a2,
                                            intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7,
                                            intptr_t a8) {
    // Stays the answer when there is no manager, or when the component looked at differs in kind
    // or format. The lambdas below overwrite it by reference, since the helper's own result does
    // not carry the filter's answer.
    int32_t answer = EXC_ANSWER_FAILED;
    cca_component_manager_class* manager = g_component_mgr_ptr;
    if (!manager) return answer;
    if (manager->num_components_of_type_f(INTF_ID_INPUT_FILTER) > 0) {
        flc_with_component<ifi_input_filter_intf>(INTF_ID_INPUT_FILTER, 0, [&](ifi_input_filter_intf* filter) {
            // Kind and format must both match before the selector is passed on; a match in one
            // alone leaves the filter uncalled.
            if (filter->component_kind_get_f() == kind && filter->component_format_get_f() == format)
                answer = flc_call_component_import_filter_function(filter, selector, a1, a2, a3, a4, a5, a6, a7, a8);
        });
    } else if (manager->num_components_of_type_f(INTF_ID_OUTPUT_FILTER) > 0) {
        flc_with_component<ofi_output_filter_intf>(INTF_ID_OUTPUT_FILTER, 0, [&](ofi_output_filter_intf* filter) {
            if (filter->component_kind_get_f() == kind && filter->component_format_get_f() == format)
                answer = flc_call_component_export_filter_function(filter, selector, a1, a2, a3, a4, a5, a6, a7, a8);
        });
    }
    return answer;
}

// Turns a selector into a call on an import filter. Only a1 to a4 are used, a4 by the item hit
// alone; the last four arguments are accepted so that the signature matches the general call, and
// are ignored.
int32_t flc_call_component_import_filter_function(ifi_input_filter_intf* filter, int32_t selector, intptr_t a1,
                                                  intptr_t a2, intptr_t a3, intptr_t a4, intptr_t, intptr_t, intptr_t,
                                                  intptr_t) {
    // The import selectors each belong to one kind of component.
    auto import_of_kind = [&](int32_t kind) {
        // A selector meant for another kind is answered as not handled without starting an import:
        // a figure import sent to a model filter never reaches component_import_do_f.
        return filter->component_kind_get_f() == kind ? filter->component_import_do_f(a1, a2, a3)
                                                      : EXC_ANSWER_NOT_HANDLED;
    };
    switch (selector) {
    case ZV_SELECTOR_PANEL_INITIALIZE: return filter->component_dialog_initialize_f(a1, a2, flc_item_base(a3));
    case ZV_SELECTOR_PANEL_CLEANUP: return filter->component_dialog_cleanup(a1, a2, flc_item_base(a3));
    // Answered here as done, without asking the filter.
    case 3: return EXC_ANSWER_DONE;
    case ZV_SELECTOR_ITEM_HIT: return filter->component_dialog_item_hit_f(a1, a2, flc_item_base(a3), a4);
    case ZV_SELECTOR_DIMENSIONS_SHOWN: return filter->component_dimensions_visable_f();
    // An input filter produces no output, so the selector is declined explicitly.
    case ZV_SELECTOR_OUTPUT: return EXC_ANSWER_NOT_HANDLED;
    case ZV_SELECTOR_INBETWEENS_HIDDEN: return EXC_ANSWER_DONE;
    case FLC_SELECTOR_FORMAT_GET: return filter->component_format_get_f();
    case ZV_SELECTOR_IMPORT_MODEL: return import_of_kind(ZV_FILTER_KIND_MODEL_IMPORT);
    case ZV_SELECTOR_IMPORT_FIGURE: return import_of_kind(ZV_FILTER_KIND_FIGURE_IMPORT);
    case ZV_SELECTOR_IMPORT_ANIMATION: return import_of_kind(ZV_FILTER_KIND_ANIMATION_IMPORT);
    case ZV_SELECTOR_IMPORT_IMAGE:
        // Images have an import method of their own, so the kind is tested here and not through
        // import_of_kind.
        return filter->component_kind_get_f() == ZV_FILTER_KIND_IMAGE_IMPORT
                   ? filter->component_image_import_do_f(a1, a2, a3)
                   : EXC_ANSWER_NOT_HANDLED;
    default: return EXC_ANSWER_NOT_HANDLED;
    }
}

// The counterpart for export filters. Unlike the import side it does not test the filter's kind
// for any selector; flc_load_and_call_component_filters has compared it by then, but a direct
// caller must choose the right filter itself.
int32_t flc_call_component_export_filter_function(ofi_output_filter_intf* filter, int32_t selector, intptr_t a1,
                                                  intptr_t a2, intptr_t a3, intptr_t a4, intptr_t, intptr_t, intptr_t,
                                                  intptr_t) {
    switch (selector) {
    case ZV_SELECTOR_PANEL_INITIALIZE: return filter->component_dialog_initialize_f(a1, a2, flc_item_base(a3));
    case ZV_SELECTOR_PANEL_CLEANUP: return filter->component_dialog_cleanup(a1, a2, flc_item_base(a3));
    case ZV_SELECTOR_ITEM_HIT: return filter->component_dialog_item_hit_f(a1, a2, flc_item_base(a3), a4);
    // A fixed answer: the import side asks its filter here, while an export filter is not
    // consulted.
    case ZV_SELECTOR_DIMENSIONS_SHOWN: return 1;
    case ZV_SELECTOR_OUTPUT: return filter->component_output_do_f(a1, a2, a3);
    case ZV_SELECTOR_INBETWEENS_HIDDEN: return EXC_ANSWER_DONE;
    case FLC_SELECTOR_FORMAT_GET: return filter->component_format_get_f();
    // The import selectors end here too, as an export filter has no method for them.
    default: return EXC_ANSWER_NOT_HANDLED;
    }
}
