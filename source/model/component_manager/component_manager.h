// Components: objects that plug-in libraries and the program itself offer through interfaces
// asked for by a four-character id. Every interface begins with the base slots (query,
// reference add, release) and every component adds its description (type, id, name, icon,
// version, error state); libraries are compiled against this slot order, so it never
// changes. Objects count their references and delete themselves at zero: the interfaces have
// no destructor slot.
#pragma once

#include <cstdint>

#include "core/types.h"

// An interface id: a four-character code, compared for equality only.
class cca_intf_type_type {
public:
    constexpr explicit cca_intf_type_type(uint32_t value) : value_(value) {}
    constexpr uint32_t value() const { return value_; }
    constexpr bool operator==(const cca_intf_type_type&) const = default;

private:
    uint32_t value_;
};

inline constexpr cca_intf_type_type INTF_ID_BASE{static_cast<uint32_t>(fourcc("base"))};
inline constexpr cca_intf_type_type INTF_ID_COMPONENT{static_cast<uint32_t>(fourcc("cmpt"))};
inline constexpr cca_intf_type_type INTF_ID_CONTAINER{static_cast<uint32_t>(fourcc("cont"))};
inline constexpr cca_intf_type_type INTF_ID_NULL{static_cast<uint32_t>(fourcc("null"))};
inline constexpr cca_intf_type_type INTF_ID_RENDERER{static_cast<uint32_t>(fourcc("rndr"))};
inline constexpr cca_intf_type_type INTF_ID_INPUT_FILTER{static_cast<uint32_t>(fourcc("inpf"))};
inline constexpr cca_intf_type_type INTF_ID_OUTPUT_FILTER{static_cast<uint32_t>(fourcc("otpf"))};

inline constexpr char k_null_version_info[] = " ";

// A component's version: the four dot-separated numbers of a version text and an info text.
class cca_version_class {
public:
    // The info text is copied up to 255 characters; null gives "".
    cca_version_class(uint16_t major, uint16_t minor, uint16_t third, uint16_t fourth, const char* info);
    // Third and fourth numbers 0.
    cca_version_class(uint16_t major, uint16_t minor, const char* info);
    // Third and fourth numbers 0, info k_null_version_info.
    cca_version_class(uint16_t major, uint16_t minor);

    // major x 256 + minor.
    int32_t version() const;
    // Same version() and the same info text; the third and fourth numbers take no part.
    bool operator==(const cca_version_class& other) const;
    // Whether the info texts agree.
    bool is_info_equal_f(const cca_version_class& other) const;

    uint16_t major_number;
    uint16_t minor_number;
    uint16_t third_number;
    uint16_t fourth_number;
    char info[256];
};

// Version 0.0 with info k_null_version_info.
extern const cca_version_class k_null_version;

// The root interface every component object answers.
class cca_base_intf {
public:
    // Stores in *out this object's interface of that id with one reference added and answers
    // true; stores null and answers false for an id the object does not offer.
    virtual bool interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) = 0;
    // Adds a reference; answers the new count.
    virtual int32_t reference_add_f() = 0;
    // Drops a reference; answers the remaining count. The object deletes itself at 0.
    virtual int32_t reference_release_f() = 0;

protected:
    ~cca_base_intf() = default;
};

// A component: the base slots and the component's description.
class cca_component_intf : public cca_base_intf {
public:
    // The interface type the component is selected by (and its working interface's id).
    virtual const cca_intf_type_type* type_get_f() = 0;
    // The component's id, a four-character code.
    virtual int32_t id_get_f() = 0;
    // Copies the name into `name` (256 bytes, zero-terminated); answers whether there is one.
    virtual bool name_get(char* name) = 0;
    // The icon's resource id.
    virtual int32_t icon_id_get_f() = 0;
    virtual const cca_version_class* version_get_f() = 0;
    // Whether the component cannot work.
    virtual bool is_error_f() = 0;
    // The error code, 0 for none.
    virtual int32_t error_get_f() = 0;
    // Copies a text for the error into `text` (256 bytes) when there is one; answers `text`.
    virtual char* error_string_get_f(char* text) = 0;

protected:
    ~cca_component_intf() = default;
};
