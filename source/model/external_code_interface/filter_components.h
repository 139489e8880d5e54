// Filter components: components of the component libraries that offer an input filter
// ('inpf') or an output filter ('otpf'). Their formats, names and extensions join the file
// format registry at start; they are not in the filter registry's tables, and are offered a
// call only as the last resort of its two call-every-filter patterns: the first component of
// each interface, input first, when its kind and format match the call. A dispatcher turns the
// filter selectors into the interface's operations; item base is the low 16 bits of a3.
#pragma once

#include <cstdint>

#include "component_manager/component_manager.h"

constexpr int32_t FLC_SELECTOR_FORMAT_GET = fourcc("FFFG");

// The input filter: the component slots, then these, in this order.
class ifi_input_filter_intf : public cca_component_intf {
public:
    virtual int32_t component_format_get_f() = 0;
    // The format's file extension (at most 9 characters) into text.
    virtual int32_t component_extension_get(char* text) = 0;
    virtual int32_t component_reserved_3_f() { return 0; }
    // The format's display name (at most 255 characters) into text.
    virtual int32_t component_format_name_get(char* text) = 0;
    // 2 model, 3 figure, 4 animation or 5 image.
    virtual int32_t component_kind_get_f() = 0;
    virtual int32_t component_reserved_6_f() { return 0; }
    virtual int32_t component_dialog_initialize_f(intptr_t a1, intptr_t a2, int16_t item_base) = 0;
    virtual int32_t component_dialog_cleanup(intptr_t a1, intptr_t a2, int16_t item_base) = 0;
    virtual int32_t component_dialog_item_hit_f(intptr_t a1, intptr_t a2, int16_t item_base, intptr_t a4) = 0;
    virtual int32_t component_dimensions_visable_f() = 0;
    // Reads a model, figure or animation; reads an image.
    virtual int32_t component_import_do_f(intptr_t a1, intptr_t a2, intptr_t a3) = 0;
    virtual int32_t component_image_import_do_f(intptr_t a1, intptr_t a2, intptr_t a3) = 0;

protected:
    ~ifi_input_filter_intf() = default;
};

// The output filter: the component slots, then these, in this order.
class ofi_output_filter_intf : public cca_component_intf {
public:
    virtual int32_t component_format_get_f() = 0;
    virtual int32_t component_extension_get(char* text) = 0;
    virtual int32_t component_reserved_3_f() { return 0; }
    virtual int32_t component_format_name_get(char* text) = 0;
    virtual int32_t component_reserved_5_f() { return 0; }
    virtual int32_t component_kind_get_f() = 0;
    virtual int32_t component_dialog_initialize_f(intptr_t a1, intptr_t a2, int16_t item_base) = 0;
    virtual int32_t component_dialog_cleanup(intptr_t a1, intptr_t a2, int16_t item_base) = 0;
    virtual int32_t component_dialog_item_hit_f(intptr_t a1, intptr_t a2, int16_t item_base, intptr_t a4) = 0;
    virtual int32_t component_reserved_10_f() { return 0; }
    // Writes a document.
    virtual int32_t component_output_do_f(intptr_t a1, intptr_t a2, intptr_t a3) = 0;

protected:
    ~ofi_output_filter_intf() = default;
};

// Adds every filter component's format, name and first extension to the file format registry
// (nothing before the component manager exists). Returns the error state.
bool flc_filter_component_filters_register_e();
// Offers one filter call to the first input component (else the first output component) when
// its kind and format match; its answer, 1 when none takes the call (or there is no manager).
int32_t flc_load_and_call_component_filters(int32_t kind, int32_t format, int32_t selector, intptr_t a1, intptr_t a2,
                                            intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7,
                                            intptr_t a8);
// The dispatchers: the operation a selector stands for and its answer; 5 for selectors the
// interface does not serve.
int32_t flc_call_component_import_filter_function(ifi_input_filter_intf* filter, int32_t selector, intptr_t a1,
                                                  intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                                  intptr_t a7, intptr_t a8);
int32_t flc_call_component_export_filter_function(ofi_output_filter_intf* filter, int32_t selector, intptr_t a1,
                                                  intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                                  intptr_t a7, intptr_t a8);
