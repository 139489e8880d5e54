// What the tests' component libraries are made of: a container listing components given to
// it, input and output filter components that answer with fixed values, and renderer
// components built on the tests' recording renderer. Every object lives as long as the library.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "component_manager/component_manager.h"
#include "external_code_interface/filter_components.h"
#include "render/recording_renderer.h"

namespace test_components {

// What an input or output filter component says of itself and answers.
struct filter_description {
    int32_t id;
    const char* name;
    int32_t kind;
    int32_t format;
    const char* extension;
    int32_t import_answer; // of component_import_do_f / component_output_do_f
};

// The description and reference count of a filter component of either interface.
template <class Interface>
class filter_component final : public Interface {
public:
    filter_component(const cca_intf_type_type& type, const filter_description& d) : type_(type), d_(d) {}

    bool interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) override {
        const bool offered = id == INTF_ID_BASE || id == INTF_ID_COMPONENT || id == type_;
        if (offered) ++references_;
        *out = offered ? this : nullptr;
        return offered;
    }
    int32_t reference_add_f() override { return ++references_; }
    int32_t reference_release_f() override { return --references_; }
    const cca_intf_type_type* type_get_f() override { return &type_; }
    int32_t id_get_f() override { return d_.id; }
    bool name_get(char* name) override { return std::snprintf(name, 256, "%s", d_.name) > 0; }
    int32_t icon_id_get_f() override { return 0; }
    const cca_version_class* version_get_f() override { return &version_; }
    bool is_error_f() override { return false; }
    int32_t error_get_f() override { return 0; }
    char* error_string_get_f(char* text) override { return text; }

    int32_t component_format_get_f() override { return d_.format; }
    int32_t component_extension_get(char* text) override { return std::snprintf(text, 10, "%s", d_.extension); }
    int32_t component_format_name_get(char* text) override { return std::snprintf(text, 256, "%s", d_.name); }
    int32_t component_kind_get_f() override { return d_.kind; }
    int32_t component_dialog_initialize_f(intptr_t, intptr_t, int16_t item_base) override { return item_base; }
    int32_t component_dialog_cleanup(intptr_t, intptr_t, int16_t) override { return 0; }
    int32_t component_dialog_item_hit_f(intptr_t, intptr_t, int16_t, intptr_t) override { return 0; }
    int32_t component_dimensions_visable_f() { return 1; }
    int32_t component_import_do_f(intptr_t, intptr_t, intptr_t) { return d_.import_answer; }
    int32_t component_image_import_do_f(intptr_t, intptr_t, intptr_t) { return d_.import_answer; }
    int32_t component_output_do_f(intptr_t, intptr_t, intptr_t) { return d_.import_answer; }

private:
    cca_intf_type_type type_;
    filter_description d_;
    cca_version_class version_{1, 0};
    int32_t references_ = 0;
};

using input_filter = filter_component<ifi_input_filter_intf>;
using output_filter = filter_component<ofi_output_filter_intf>;

// A renderer component: the recording renderer under a name and id of its own.
inline recording_renderer* renderer(recording_renderer& r, const char* name, int32_t id, bool wants_default) {
    r.name = name;
    r.id = id;
    if (wants_default) r.parameters[LLR_PARAMETER_DEFAULT] = 1;
    return &r;
}

// The library's container: its components in order; the library may close when the count
// of its references returns to 0.
class container final : public cca_component_container_intf {
public:
    explicit container(std::vector<cca_component_intf*> components) : components_(std::move(components)) {}

    bool interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) override {
        const bool offered = id == INTF_ID_BASE || id == INTF_ID_CONTAINER;
        if (offered) ++references_;
        *out = offered ? this : nullptr;
        return offered;
    }
    int32_t reference_add_f() override { return ++references_; }
    int32_t reference_release_f() override { return --references_; }
    const cca_container_id_type* container_id_get_f() override { return nullptr; }
    bool container_initialize_f() override { return true; }
    bool container_terminate_f() override { return true; }
    bool container_unload_f() override { return true; }
    bool container_load_f() override { return true; }
    bool container_loaded_get_f() override { return true; }
    int32_t container_resource_module_get_f() override { return module_; }
    bool container_resource_module_set_f(int32_t module) override {
        module_ = module;
        return true;
    }
    uint32_t num_components_get_f() override { return static_cast<uint32_t>(components_.size()); }
    cca_component_intf* component_get_f(uint32_t index) override {
        return index < components_.size() ? components_[index] : nullptr;
    }

private:
    std::vector<cca_component_intf*> components_;
    int32_t references_ = 0;
    int32_t module_ = 0;
};

} // namespace test_components
