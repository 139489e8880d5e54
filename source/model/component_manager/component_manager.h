// Components: objects that plug-in libraries and the program itself offer through interfaces
// asked for by a four-character id. Every interface begins with the base slots (query,
// reference add, release) and every component adds its description (type, id, name, icon,
// version, error state); libraries are compiled against this slot order, so it never
// changes. Objects count their references and delete themselves at zero: the interfaces have
// no destructor slot.
//
// The component manager: component libraries ("containers") in the folders "Plug-Ins" and
// "Renderers" beside the program, then in the user's own folders of those names, export
// "cca_container_ptr_get_f", which hands out the library's container object. At start every
// library is loaded once, one agent kept per component (its type, id, name, icon and version),
// and the library unloaded again; asking an agent for an interface loads the library until
// the interface is given back. Nothing here reports to the error stack.
#pragma once

#include <cstdint>
#include <vector>

#include "core/types.h"
#include "file/file_manager.h"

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

// What a component library exports: a function without arguments answering its container.
constexpr const char* CCA_CONTAINER_FUNCTION_NAME = "cca_container_ptr_get_f";
// The folders searched, in this order, beside the program and then in the user's data folder.
constexpr const char* CCA_FOLDER_PLUG_INS = "Plug-Ins";
constexpr const char* CCA_FOLDER_RENDERERS = "Renderers";

// A library file: its folder (volume, folder id) and name.
class cca_container_id_type {
public:
    // The empty path: no file.
    cca_container_id_type();
    explicit cca_container_id_type(const FM_FILE_IDENTIFIER_TYPE& file);
    // From a colon path (Volume:Folder:Name); the empty id when it names nothing.
    explicit cca_container_id_type(const char* path);

    // The file identifier of the library.
    void file_identifier_get(FM_FILE_IDENTIFIER_TYPE* out) const;
    // The file name in one static 256-byte buffer that every call overwrites.
    const char* container_name_get_f() const;
    // Same volume, folder and name.
    bool operator==(const cca_container_id_type& other) const;

    int16_t volume_ref_num;
    int32_t parent_id;
    char name[256];
};

// The id of no file (built from the empty path).
extern const cca_container_id_type k_container_id_null;

// A component library's container: the base slots, then these, in this order.
class cca_component_container_intf : public cca_base_intf {
public:
    virtual const cca_container_id_type* container_id_get_f() = 0;
    // Set up after loading / before unloading; false when the container cannot work.
    virtual bool container_initialize_f() = 0;
    virtual bool container_terminate_f() = 0;
    // Gives back / takes one load of the library (counted); false when not loaded / not loadable.
    virtual bool container_unload_f() = 0;
    virtual bool container_load_f() = 0;
    virtual bool container_loaded_get_f() = 0;
    // The resource module of the library (0: none), and telling the container its module.
    virtual int32_t container_resource_module_get_f() = 0;
    virtual bool container_resource_module_set_f(int32_t module) = 0;
    // The number of components, and the component at an index (null past the last).
    virtual uint32_t num_components_get_f() = 0;
    virtual cca_component_intf* component_get_f(uint32_t index) = 0;

protected:
    ~cca_component_container_intf() = default;
};

// A loaded component library: its code and its resource module (0 when it has none).
struct CCA_LIBRARY_TYPE {
    int16_t resource_file;
    void* connection;
};

// The program's object for one library file; the library itself is loaded only while loads
// are held (container_load_f / container_unload_f).
class cca_external_container_class final : public cca_component_container_intf {
public:
    explicit cca_external_container_class(const cca_container_id_type& id);

    bool interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) override;
    int32_t reference_add_f() override;
    // At 0: terminates and unloads a library still loaded, then deletes this object.
    int32_t reference_release_f() override;
    const cca_container_id_type* container_id_get_f() override;
    bool container_initialize_f() override;
    bool container_terminate_f() override;
    bool container_unload_f() override;
    bool container_load_f() override;
    bool container_loaded_get_f() override;
    int32_t container_resource_module_get_f() override;
    bool container_resource_module_set_f(int32_t module) override;
    uint32_t num_components_get_f() override;
    cca_component_intf* component_get_f(uint32_t index) override;

private:
    ~cca_external_container_class() = default;

    cca_component_container_intf* container_ = nullptr; // the library's own, while loaded
    cca_container_id_type id_;
    int32_t references_ = 0;
    CCA_LIBRARY_TYPE* library_ = nullptr;
};

// The lasting description of one component of one container.
class cca_component_agent_class final : public cca_component_intf {
public:
    cca_component_agent_class() = default;

    bool interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) override;
    int32_t reference_add_f() override;
    int32_t reference_release_f() override;
    const cca_intf_type_type* type_get_f() override;
    int32_t id_get_f() override;
    // Copies the name; true.
    bool name_get(char* name) override;
    int32_t icon_id_get_f() override;
    const cca_version_class* version_get_f() override;
    // An agent is never in error: false, 0, the text unchanged.
    bool is_error_f() override;
    int32_t error_get_f() override;
    char* error_string_get_f(char* text) override;
    // Copies the name (256 bytes); answers name.
    virtual char* name_get_f(char* name);
    // The container's resource module.
    virtual int32_t resource_module_get_f();

    // Takes the container (one reference) and reads the component's description with the
    // library loaded for the time; false when the component cannot be reached.
    bool initialize_f(cca_component_container_intf* container, uint32_t index, const cca_version_class* host_version);
    // Gives back an interface got from interface_ptr_get_f; what the container's unload answered.
    bool interface_ptr_release_f(cca_base_intf** interface);
    // The component's base / component interface, asked for once and kept (a reference added
    // on every later call); null when it cannot be had.
    cca_base_intf* base_intf_ptr_get_f();
    cca_component_intf* component_intf_ptr_get_f();
    // Whether the agent describes a component (its type is not 'null').
    bool is_valid_f();

private:
    ~cca_component_agent_class();

    int32_t references_ = 0;
    int32_t id_ = 0;
    int32_t icon_id_ = -1;
    uint32_t index_ = 0;
    cca_base_intf* base_ = nullptr;
    cca_component_intf* component_ = nullptr;
    cca_component_container_intf* container_ = nullptr;
    cca_version_class* version_ = nullptr;
    cca_intf_type_type* type_ = nullptr;
    char name_[256] = " ";
};

// A ready component for code inside a container: answers 'base' and 'cmpt' with itself,
// holding a reference on its container while references on it are out.
class cca_component_class : public cca_component_intf {
public:
    cca_component_class(int32_t id, const char* name, const cca_intf_type_type& type, const cca_version_class& version,
                        int32_t icon_id, cca_component_container_intf* container);

    bool interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) override;
    int32_t reference_add_f() override;
    // Releases one container reference, then deletes this object at 0.
    int32_t reference_release_f() override;
    const cca_intf_type_type* type_get_f() override;
    int32_t id_get_f() override;
    // Copies the name; whether it is not empty.
    bool name_get(char* name) override;
    int32_t icon_id_get_f() override;
    const cca_version_class* version_get_f() override;

protected:
    virtual ~cca_component_class() = default;

private:
    int32_t id_;
    int32_t icon_id_;
    int32_t references_ = 0;
    cca_intf_type_type type_;
    cca_version_class version_;
    char name_[256] = {};
    cca_component_container_intf* container_;
};

// Agents in insertion order; the list holds one reference on each. Every answer that is an
// agent carries one reference more, which the caller gives back with reference_release_f.
class cca_component_list_class {
public:
    virtual ~cca_component_list_class();

    uint32_t num_components_get_f() const;
    // Null when index is not below the count.
    cca_component_agent_class* get_by_index_f(uint32_t index);
    // Null for an empty list.
    cca_component_agent_class* first_component_get_f();
    cca_component_agent_class* last_component_get_f();
    // The neighbour; null for null, an agent not in the list, or at that end.
    cca_component_agent_class* next_component_get_f(cca_component_agent_class* agent);
    cca_component_agent_class* prev_component_get_f(cca_component_agent_class* agent);
    // The first agent of that id / exactly that name; null when none.
    cca_component_agent_class* get_by_id_f(int32_t id);
    cca_component_agent_class* get_by_name_f(const char* name);
    // Appends (a reference added); true.
    bool component_add_f(cca_component_agent_class* agent);
    // Removes the agent and releases the list's reference; false for null or an agent not in the list.
    bool component_remove_f(cca_component_agent_class* agent);

protected:
    // Releases the list's references and empties it.
    void release_all();

private:
    cca_component_agent_class* added(size_t position);

    std::vector<cca_component_agent_class*> agents_;
};

// The one manager of the program's components.
class cca_component_manager_class : public cca_component_list_class {
public:
    // Takes the host version over (null: none).
    explicit cca_component_manager_class(cca_version_class* host_version);
    ~cca_component_manager_class() override;

    // How many agents have that type.
    int32_t num_components_of_type_f(const cca_intf_type_type& type);
    // The index-th agent of that type (from 0), or the first of that type and exactly that
    // name; null when there is none.
    cca_component_agent_class* get_by_type_and_index_f(const cca_intf_type_type& type, int32_t index);
    cca_component_agent_class* get_by_type_and_name_f(const cca_intf_type_type& type, const char* name);
    // Gives back an interface got from an agent (found by the component's id); true when no
    // agent has that id.
    bool component_release_f(cca_component_intf* component);
    // Releases one reference on the agent; whether references remain.
    bool component_release_f(cca_component_agent_class* agent);
    // Loads the library, adds one agent per component that can be described, unloads it;
    // false for the empty id or a library that cannot be loaded.
    bool components_add_by_container_f(const cca_container_id_type& id);
    // Drops the list's reference on every agent and empties the list; true.
    bool unload_all_components_f();
    // The host version given at creation, null when none.
    const cca_version_class* host_version_get_f() const;

private:
    cca_version_class* host_version_;
};

// The manager, null until cca_component_manager_get_f made it.
extern cca_component_manager_class* g_component_mgr_ptr;

// The manager, made on the first call with the program's version.
cca_component_manager_class* cca_component_manager_get_f();
// A new version object of the program's version; null when the program has none.
cca_version_class* cca_library_version_get_f();
// Registers the libraries of the component folders (beside the program, then the user's;
// none while plug-ins are off); the number of agents in the manager.
int32_t cca_components_register_e();
// Registers every library of the folder in catalog order, stopping while the option key is
// down; folders are skipped, aliases followed.
void cca_directory_component_register(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder);
// Unloads every component (at quit).
void cca_components_unload();
// The user's own folder of that name for plug-ins, components and palettes ($XDG_DATA_HOME's
// program folder), made with its parents when missing and `make` is set; false when it does
// not exist (or cannot be made), the error stack as it was.
bool cca_user_directory_get_f(const char* name, DIR_DIRECTORY_IDENTIFIER_TYPE* out, bool make = false);

// Library access of the external containers: load (null when the file is no library), a
// function the library itself exports (null when none), its resource module (0 for null),
// and unload (false for null, else whether the loader closed it; the record is freed).
CCA_LIBRARY_TYPE* cca_library_load_f(const cca_container_id_type& id);
void* cca_library_function_ptr_get_f(CCA_LIBRARY_TYPE* library, const char* name);
int32_t cca_resource_module_get_f(CCA_LIBRARY_TYPE* library);
bool cca_library_unload_f(CCA_LIBRARY_TYPE* library);
