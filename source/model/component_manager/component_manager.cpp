/*
 * Finds plug-in libraries, lists the components they offer, and loads a library again when one of
 * its components is asked for. Registration walks the plug-in and renderer folders beside the
 * application, then the user's; a library found there becomes a container, is loaded, and gives an
 * agent for each component that describes itself. An agent keeps copies of that description, so
 * type, name and id can be read with the library closed. Lifetimes run on reference counts: an
 * agent obtained from the list carries a reference that the caller must release. One manager, made
 * on first use, holds the list.
 */
#include "component_manager/component_manager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/memory_manager.h"
#include "core/error_manager.h"
#include "core/environment_state.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "external_code_interface/plug_in_checks.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "host/code/code.h"
#include "host/files/files.h"

cca_version_class::cca_version_class(uint16_t major, uint16_t minor, uint16_t third, uint16_t fourth,
                                     const char* info_text)
    : major_number(major), minor_number(minor), third_number(third), fourth_number(fourth), info() {
    // info starts zeroed and at most sizeof info - 1 bytes are copied, so a longer text is cut and
    // still ends in a zero; a null text leaves the buffer zeroed.
    if (info_text) std::strncpy(info, info_text, sizeof info - 1);
}

cca_version_class::cca_version_class(uint16_t major, uint16_t minor, const char* info_text)
    : cca_version_class(major, minor, 0, 0, info_text) {}

cca_version_class::cca_version_class(uint16_t major, uint16_t minor)
    : cca_version_class(major, minor, 0, 0, k_null_version_info) {}

// Packs major and minor into one comparable number: 2.5 gives 2 * 256 + 5 = 517. The third and
// fourth numbers take no part, so versions differing only there compare equal. Minor has to stay
// below 256 for the result to be unique.
int32_t cca_version_class::version() const { return major_number * 256 + minor_number; }

bool cca_version_class::operator==(const cca_version_class& other) const {
    return version() == other.version() && is_info_equal_f(other);
}

// Bounded by the buffer size; the comparison ends at the terminating zero, so bytes after it do
// not matter.
bool cca_version_class::is_info_equal_f(const cca_version_class& other) const {
    return std::strncmp(info, other.info, sizeof info) == 0;
}

const cca_version_class k_null_version(0, 0);

namespace {

constexpr int16_t CCA_APPLICATION_NAME_LIST = 1510; // item 0: the program's name
constexpr uint32_t CCA_DATA_FOLDER_CODE = static_cast<uint32_t>(fourcc("asup"));
constexpr int32_t CCA_LIBRARY_FORMAT = fourcc("shlb");

using cca_container_get_type = cca_component_container_intf* (*)();

// Names in this code live in 256-byte buffers, and that size is the limit passed here. A
// destination must therefore have room for 256 bytes, including the buffers callers hand to the
// name_get methods.
void component_name_copy(char* to, const char* from) { st_str_copy_f(to, from, 256); }

} // namespace

// ---- Container ids ----

cca_container_id_type::cca_container_id_type() : volume_ref_num(0), parent_id(0), name() {}

cca_container_id_type::cca_container_id_type(const FM_FILE_IDENTIFIER_TYPE& file)
    : volume_ref_num(file.volume_ref_num), parent_id(file.directory_id), name() {
    component_name_copy(name, file.name);
}

cca_container_id_type::cca_container_id_type(const char* path) : cca_container_id_type() {
    if (!path || !*path) return;
    FM_FILE_IDENTIFIER_TYPE file{};
    const int16_t errors = em_error_count_get_f();
    // The id is assigned only when the path converts; otherwise it keeps the null value given by
    // the delegated constructor.
    if (fm_file_path_to_identifier_f(path, &file) == 0) *this = cca_container_id_type(file);
    em_error_count_set(errors); // an id names a file or nothing; it reports nothing
}

void cca_container_id_type::file_identifier_get(FM_FILE_IDENTIFIER_TYPE* out) const {
    // Nulling first gives the identifier's remaining fields a defined value, since an id carries
    // just volume, directory and name.
    fmi_file_identifier_null_set(out);
    out->volume_ref_num = volume_ref_num;
    out->directory_id = parent_id;
    std::memcpy(out->name, name, sizeof name);
}

const char* cca_container_id_type::container_name_get_f() const {
    // One buffer serves all ids, so the returned text lasts until the next call; copy it if two
    // names are needed together.
    static char text[256];
    component_name_copy(text, name);
    return text;
}

bool cca_container_id_type::operator==(const cca_container_id_type& other) const {
    return volume_ref_num == other.volume_ref_num && parent_id == other.parent_id &&
           std::strncmp(name, other.name, sizeof name) == 0;
}

const cca_container_id_type k_container_id_null("");

// ---- Library access ----

CCA_LIBRARY_TYPE* cca_library_load_f(const cca_container_id_type& id) {
    // Turns the id back into a full path, asks whether that plug-in may load, and then opens it.
    // The error count is restored after the path lookup, so an id without a path yields null and
    // leaves no pending error.
    FM_FILE_IDENTIFIER_TYPE file;
    id.file_identifier_get(&file);
    char path[1024];
    const int16_t errors = em_error_count_get_f();
    const bool named = fm_file_identifier_path_get_f(&file, path, sizeof path);
    em_error_count_set(errors);
    // One that failed its check at start is never loaded.
    if (!named || !pck_plug_in_load_allowed_f(path, path, true, nullptr)) return nullptr;
    // A bare library has no resources of its own here: it loads with none.
    void* connection = hc_library_open_f(path, nullptr);
    if (!connection) return nullptr;
    // The record belongs to the caller and is freed by cca_library_unload_f. Its resource file is
    // 0, which cca_resource_module_get_f then reports.
    return new CCA_LIBRARY_TYPE{0, connection};
}

void* cca_library_function_ptr_get_f(CCA_LIBRARY_TYPE* library, const char* name) {
    return library ? hc_library_symbol_get_f(library->connection, name) : nullptr;
}

int32_t cca_resource_module_get_f(CCA_LIBRARY_TYPE* library) { return library ? library->resource_file : 0; }

bool cca_library_unload_f(CCA_LIBRARY_TYPE* library) {
    if (!library) return false;
    const bool closed = hc_library_close_f(library->connection);
    // The record is freed whether or not the close succeeded, so the caller must drop its pointer
    // even when false comes back.
    delete library;
    return closed;
}

// ---- External containers ----

cca_external_container_class::cca_external_container_class(const cca_container_id_type& id) : id_(id) {}

// Offers the base and container interfaces. The reference is taken even when out is null, so a
// caller merely probing for support must release it as well.
bool cca_external_container_class::interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) {
    const bool offered = id == INTF_ID_BASE || id == INTF_ID_CONTAINER;
    if (offered) reference_add_f();
    if (out) *out = offered ? this : nullptr;
    return offered;
}

int32_t cca_external_container_class::reference_add_f() { return ++references_; }

int32_t cca_external_container_class::reference_release_f() {
    const int32_t remaining = --references_;
    if (remaining > 0) return remaining;
    // A library still open when the last reference goes is terminated and unloaded here, before
    // the object that holds its handle is deleted.
    if (library_) {
        container_terminate_f();
        container_unload_f();
    }
    delete this;
    return remaining;
}

const cca_container_id_type* cca_external_container_class::container_id_get_f() { return &id_; }

bool cca_external_container_class::container_initialize_f() {
    return container_ && container_->container_initialize_f();
}

bool cca_external_container_class::container_terminate_f() { return container_ && container_->container_terminate_f(); }

// The first load opens the library, calls its exported function to get the plug-in's own
// container, and initializes that. Every successful load, first or later, adds one reference to
// the plug-in's container, to be matched by one container_unload_f. A failed first load clears
// both pointers, so a later call starts afresh.
bool cca_external_container_class::container_load_f() {
    if (!library_) {
        CCA_LIBRARY_TYPE* library = cca_library_load_f(id_);
        if (!library) return false;
        auto get = reinterpret_cast<cca_container_get_type>(
            cca_library_function_ptr_get_f(library, CCA_CONTAINER_FUNCTION_NAME));
        container_ = get ? get() : nullptr;
        library_ = library;
        if (!container_) {
            cca_library_unload_f(library_);
            library_ = nullptr;
            return false;
        }
        if (!container_initialize_f()) {
            // Cleared before the library closes, because the pointer leads to an object supplied
            // by that library.
            container_ = nullptr;
            cca_library_unload_f(library_);
            library_ = nullptr;
            return false;
        }
        // Reached once per opening, after initialization has succeeded; later loads skip to the
        // reference below.
        container_->container_resource_module_set_f(cca_resource_module_get_f(library_));
    }
    container_->reference_add_f();
    return true;
}

// Gives back one load. True can also mean that other users remain: if the plug-in's count starts
// at 0, two loads make it 2, the first unload leaves 1 and returns true with the library open, and
// the second reaches 0 and closes it. False means nothing was loaded or the close failed.
bool cca_external_container_class::container_unload_f() {
    if (!library_ || !container_) return false;
    if (container_->reference_release_f() > 0) return true;
    if (!cca_library_unload_f(library_)) {
        library_ = nullptr; // the record is gone with the failed close; the code may stay mapped
        container_ = nullptr;
        return false;
    }
    library_ = nullptr;
    container_ = nullptr;
    return true;
}

bool cca_external_container_class::container_loaded_get_f() { return library_ != nullptr; }

int32_t cca_external_container_class::container_resource_module_get_f() { return cca_resource_module_get_f(library_); }

bool cca_external_container_class::container_resource_module_set_f(int32_t module) {
    return container_ && container_->container_resource_module_set_f(module);
}

// Answers 0 while the library is closed, so hold a load around any loop over the components.
uint32_t cca_external_container_class::num_components_get_f() {
    return container_ ? container_->num_components_get_f() : 0;
}

cca_component_intf* cca_external_container_class::component_get_f(uint32_t index) {
    return container_ ? container_->component_get_f(index) : nullptr;
}

// ---- Agents ----

cca_component_agent_class::~cca_component_agent_class() {
    // Both are the agent's own copies made in initialize_f; they stay null if that failed early,
    // which delete accepts.
    delete version_;
    delete type_;
}

bool cca_component_agent_class::interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) {
    *out = nullptr;
    // Success keeps three holds: a reference on this agent, one on the container, and one
    // container load. They stay until interface_ptr_release_f, so the library cannot close under
    // the interface handed out.
    reference_add_f();
    container_->reference_add_f();
    if (container_->container_load_f()) {
        if (cca_component_intf* component = container_->component_get_f(index_))
            component->interface_ptr_get_f(id, out);
        if (*out) return true;
        // Loaded, but the component is absent or lacks the interface: the load is undone first,
        // then the references.
        container_->container_unload_f();
    }
    container_->reference_release_f();
    // Last, because it may delete this agent; no member may be touched after it.
    reference_release_f();
    return false;
}

bool cca_component_agent_class::interface_ptr_release_f(cca_base_intf** interface) {
    // The interface is released before the unload, since its code lives in the library that the
    // unload may close.
    if (interface && *interface) (*interface)->reference_release_f();
    // Keep the container through its own unload, then let this agent go.
    cca_component_container_intf* container = container_;
    // The result is kept in a local because the agent may no longer exist when it is returned.
    const bool unloaded = container->container_unload_f();
    container->reference_release_f();
    reference_release_f();
    return unloaded;
}

int32_t cca_component_agent_class::reference_add_f() { return ++references_; }

int32_t cca_component_agent_class::reference_release_f() {
    const int32_t remaining = --references_;
    if (remaining > 0) return remaining;
    // The component goes before the container, whose last release can close the library the
    // component's code comes from.
    if (component_) component_->reference_release_f();
    if (container_) container_->reference_release_f();
    base_ = nullptr;
    delete this;
    return remaining;
}

// Never null: an agent without a type answers INTF_ID_NULL, which lets the manager's searches
// dereference the result unchecked.
const cca_intf_type_type* cca_component_agent_class::type_get_f() { return type_ ? type_ : &INTF_ID_NULL; }

int32_t cca_component_agent_class::id_get_f() { return id_; }

bool cca_component_agent_class::name_get(char* name) {
    component_name_copy(name, name_);
    return true;
}

// Returns the caller's own buffer, so the call can stand directly inside a comparison, as the
// searches by name do.
char* cca_component_agent_class::name_get_f(char* name) {
    component_name_copy(name, name_);
    return name;
}

int32_t cca_component_agent_class::icon_id_get_f() { return icon_id_; }

const cca_version_class* cca_component_agent_class::version_get_f() { return version_ ? version_ : &k_null_version; }

bool cca_component_agent_class::is_error_f() { return false; }

int32_t cca_component_agent_class::error_get_f() { return 0; }

char* cca_component_agent_class::error_string_get_f(char* text) { return text; }

int32_t cca_component_agent_class::resource_module_get_f() {
    return container_ ? container_->container_resource_module_get_f() : 0;
}

bool cca_component_agent_class::initialize_f(cca_component_container_intf* container, uint32_t index,
                                             const cca_version_class*) {
    // The container reference taken here lasts as long as the agent and is given back by its final
    // reference_release_f. That also covers failure: the caller just releases the agent.
    container_ = container;
    container_->reference_add_f();
    index_ = index;
    if (!container_->container_load_f()) return false;
    cca_component_intf* component = container_->component_get_f(index);
    cca_base_intf* asked = nullptr;
    // A successful query hands over a reference of its own, released below once the description
    // has been copied.
    if (!component || !component->interface_ptr_get_f(INTF_ID_COMPONENT, &asked) || !asked) {
        container_->container_unload_f();
        return false;
    }
    cca_component_intf* described = static_cast<cca_component_intf*>(asked);
    const cca_version_class* version = described->version_get_f();
    // Version and type are copied, not pointed to, because the originals belong to the plug-in and
    // its library may be closed a few lines on.
    version_ = new cca_version_class(version ? *version : k_null_version);
    const cca_intf_type_type* type = described->type_get_f();
    type_ = new cca_intf_type_type(type ? *type : INTF_ID_NULL);
    icon_id_ = described->icon_id_get_f();
    id_ = described->id_get_f();
    // Zeroed so that a plug-in which writes no name leaves a terminated string to copy.
    char name[256] = {};
    described->name_get(name);
    component_name_copy(name_, name);
    // The component must be released while its library is still loaded, hence before the unload.
    described->reference_release_f();
    container_->container_unload_f();
    return true;
}

cca_base_intf* cca_component_agent_class::base_intf_ptr_get_f() {
    // The first successful call goes through interface_ptr_get_f with all its holds; later calls
    // add a reference to the remembered interface only. After a failure nothing is remembered, so
    // the next call tries again.
    if (base_) {
        base_->reference_add_f();
        return base_;
    }
    cca_base_intf* out = nullptr;
    if (interface_ptr_get_f(INTF_ID_BASE, &out)) base_ = out;
    return base_;
}

cca_component_intf* cca_component_agent_class::component_intf_ptr_get_f() {
    if (component_) {
        component_->reference_add_f();
        return component_;
    }
    cca_base_intf* out = nullptr;
    if (interface_ptr_get_f(INTF_ID_COMPONENT, &out)) component_ = static_cast<cca_component_intf*>(out);
    return component_;
}

// False for an agent whose initialization failed before the type was read, and for a component
// that declares the null type.
bool cca_component_agent_class::is_valid_f() { return !(*type_get_f() == INTF_ID_NULL); }

// ---- Ready components ----

cca_component_class::cca_component_class(int32_t id, const char* name, const cca_intf_type_type& type,
                                         const cca_version_class& version, int32_t icon_id,
                                         cca_component_container_intf* container)
    : id_(id), icon_id_(icon_id), type_(type), version_(version), container_(container) {
    component_name_copy(name_, name);
}

bool cca_component_class::interface_ptr_get_f(const cca_intf_type_type& id, cca_base_intf** out) {
    // A successful query takes two references, one on the container and one on the component;
    // reference_release_f gives both back. For an unknown interface the container's is returned at
    // once.
    if (container_) container_->reference_add_f();
    if (id == INTF_ID_BASE || id == INTF_ID_COMPONENT) {
        reference_add_f();
        *out = this;
        return true;
    }
    if (container_) container_->reference_release_f();
    *out = nullptr;
    return false;
}

int32_t cca_component_class::reference_add_f() { return ++references_; }

int32_t cca_component_class::reference_release_f() {
    // Done while this object still exists, because container_ cannot be read after the delete
    // below.
    if (container_) container_->reference_release_f();
    const int32_t remaining = --references_;
    if (remaining == 0) delete this;
    return remaining;
}

const cca_intf_type_type* cca_component_class::type_get_f() { return &type_; }

int32_t cca_component_class::id_get_f() { return id_; }

bool cca_component_class::name_get(char* name) {
    component_name_copy(name, name_);
    // False tells the caller that the component has no name; the buffer is filled in either case.
    return name_[0] != 0;
}

int32_t cca_component_class::icon_id_get_f() { return icon_id_; }

const cca_version_class* cca_component_class::version_get_f() { return &version_; }

// ---- Lists ----

cca_component_list_class::~cca_component_list_class() { release_all(); }

void cca_component_list_class::release_all() {
    std::vector<cca_component_agent_class*> agents;
    // The list is emptied before any agent is released, so code run by a release sees no
    // half-released list, and a second call, as from the destructor after an unload, finds nothing
    // to do.
    agents.swap(agents_);
    for (cca_component_agent_class* agent : agents) agent->reference_release_f();
}

// The shared exit of the lookups: adds the reference the caller will own, or returns null for a
// position past the end.
cca_component_agent_class* cca_component_list_class::added(size_t position) {
    if (position >= agents_.size()) return nullptr;
    agents_[position]->reference_add_f();
    return agents_[position];
}

uint32_t cca_component_list_class::num_components_get_f() const { return static_cast<uint32_t>(agents_.size()); }

cca_component_agent_class* cca_component_list_class::get_by_index_f(uint32_t index) { return added(index); }

cca_component_agent_class* cca_component_list_class::first_component_get_f() { return added(0); }

cca_component_agent_class* cca_component_list_class::last_component_get_f() {
    return agents_.empty() ? nullptr : added(agents_.size() - 1);
}

// Steps by looking up the agent's position: in a list A, B, C, A gives B and C gives null. The
// agent passed in keeps its reference, so a walk must release each one itself after stepping on.
cca_component_agent_class* cca_component_list_class::next_component_get_f(cca_component_agent_class* agent) {
    const auto at = std::find(agents_.begin(), agents_.end(), agent);
    if (!agent || at == agents_.end()) return nullptr;
    return added(static_cast<size_t>(at - agents_.begin()) + 1);
}

cca_component_agent_class* cca_component_list_class::prev_component_get_f(cca_component_agent_class* agent) {
    const auto at = std::find(agents_.begin(), agents_.end(), agent);
    // The test against begin guards the subtraction below, as position 0 has no predecessor and an
    // unsigned 0 - 1 would wrap.
    if (!agent || at == agents_.end() || at == agents_.begin()) return nullptr;
    return added(static_cast<size_t>(at - agents_.begin()) - 1);
}

cca_component_agent_class* cca_component_list_class::get_by_id_f(int32_t id) {
    // Ids are not checked for uniqueness when agents are added; the earliest one registered wins.
    for (size_t i = 0; i < agents_.size(); ++i)
        if (agents_[i]->id_get_f() == id) return added(i);
    return nullptr;
}

cca_component_agent_class* cca_component_list_class::get_by_name_f(const char* name) {
    char own[256];
    for (size_t i = 0; i < agents_.size(); ++i)
        if (std::strcmp(agents_[i]->name_get_f(own), name ? name : "") == 0) return added(i);
    return nullptr;
}

bool cca_component_list_class::component_add_f(cca_component_agent_class* agent) {
    // The list takes its own reference and the caller keeps the one it had. An agent added twice
    // is listed twice and holds two references.
    agent->reference_add_f();
    agents_.push_back(agent);
    return true;
}

bool cca_component_list_class::component_remove_f(cca_component_agent_class* agent) {
    const auto at = std::find(agents_.begin(), agents_.end(), agent);
    if (!agent || at == agents_.end()) return false;
    // Taken out before the release, which may delete the agent, so the list never holds a dead
    // pointer.
    agents_.erase(at);
    agent->reference_release_f();
    return true;
}

// ---- The manager ----

cca_component_manager_class* g_component_mgr_ptr = nullptr;

// Takes over host_version, which may be null when the program's version could not be read; the
// destructor frees it.
cca_component_manager_class::cca_component_manager_class(cca_version_class* host_version)
    : host_version_(host_version) {}

cca_component_manager_class::~cca_component_manager_class() {
    delete host_version_;
    unload_all_components_f();
}

int32_t cca_component_manager_class::num_components_of_type_f(const cca_intf_type_type& type) {
    int32_t count = 0;
    for (uint32_t i = 0; i < num_components_get_f(); ++i) {
        cca_component_agent_class* agent = get_by_index_f(i);
        if (*agent->type_get_f() == type) ++count;
        // get_by_index_f added a reference; without this release each count would keep the agents
        // alive for good.
        agent->reference_release_f();
    }
    return count;
}

cca_component_agent_class* cca_component_manager_class::get_by_type_and_index_f(const cca_intf_type_type& type,
                                                                                int32_t index) {
    int32_t seen = 0;
    for (uint32_t i = 0; i < num_components_get_f(); ++i) {
        cca_component_agent_class* agent = get_by_index_f(i);
        // The index counts agents of this type only, because seen advances just when the type
        // matches. With types X, Y, X, asking for X at index 1 passes position 0 (seen 0), skips Y
        // and returns position 2. The match leaves with its reference, now the caller's.
        if (*agent->type_get_f() == type && seen++ == index) return agent;
        agent->reference_release_f();
    }
    return nullptr;
}

cca_component_agent_class* cca_component_manager_class::get_by_type_and_name_f(const cca_intf_type_type& type,
                                                                               const char* name) {
    char own[256];
    for (uint32_t i = 0; i < num_components_get_f(); ++i) {
        cca_component_agent_class* agent = get_by_index_f(i);
        if (*agent->type_get_f() == type && std::strcmp(agent->name_get_f(own), name ? name : "") == 0) return agent;
        agent->reference_release_f();
    }
    return nullptr;
}

// Undoes an agent's interface_ptr_get_f for a caller holding only the component. The agent is
// found by the component's id; a null component or an unknown id returns true with nothing
// released.
bool cca_component_manager_class::component_release_f(cca_component_intf* component) {
    if (!component) return true;
    cca_component_agent_class* agent = get_by_id_f(component->id_get_f());
    if (!agent) return true;
    cca_base_intf* interface = component;
    const bool released = agent->interface_ptr_release_f(&interface);
    // Returns the reference from get_by_id_f, which kept the agent alive through the call above.
    agent->reference_release_f();
    return released;
}

// True while others still hold the agent; false for null or when this was the last reference, so
// false is no sign of failure.
bool cca_component_manager_class::component_release_f(cca_component_agent_class* agent) {
    return agent && agent->reference_release_f() > 0;
}

bool cca_component_manager_class::components_add_by_container_f(const cca_container_id_type& id) {
    if (id == k_container_id_null) return false;
    auto* container = new cca_external_container_class(id);
    container->reference_add_f();
    // This load is held over the whole loop, so the agents' own loads and unloads during
    // initialization need not reopen the library each time.
    if (!container->container_load_f()) {
        container->reference_release_f();
        return false;
    }
    for (uint32_t index = 0; index < container->num_components_get_f(); ++index) {
        auto* agent = new cca_component_agent_class();
        agent->reference_add_f();
        if (!agent->initialize_f(container, index, host_version_)) {
            // Drops the failed agent together with the container reference it took; the remaining
            // components are still tried.
            agent->reference_release_f();
            scaf_debug_print("Error loading component %i in container %s", static_cast<int>(index),
                             id.container_name_get_f());
            continue;
        }
        component_add_f(agent);
        // The list now has its own reference, so the one taken at creation is surplus.
        agent->reference_release_f();
    }
    if (!container->container_unload_f()) return false;
    // Agents that were added hold references of their own, so the container object outlives this
    // release and can be loaded again on demand.
    container->reference_release_f();
    return true;
}

bool cca_component_manager_class::unload_all_components_f() {
    // Releases the list's references only; an agent that someone else still holds lives until that
    // holder lets go.
    release_all();
    return true;
}

const cca_version_class* cca_component_manager_class::host_version_get_f() const { return host_version_; }

cca_version_class* cca_library_version_get_f() {
    // The new version object is the caller's, here the manager's constructor; null when the
    // program's version cannot be read.
    VR_VERSION_TYPE_STRUCT version{};
    if (!vr_version_get_f(&version)) return nullptr;
    return new cca_version_class(static_cast<uint16_t>(version.major), static_cast<uint16_t>(version.minor),
                                 static_cast<uint16_t>(version.revision), static_cast<uint16_t>(version.build),
                                 k_null_version_info);
}

cca_component_manager_class* cca_component_manager_get_f() {
    if (!g_component_mgr_ptr) g_component_mgr_ptr = new cca_component_manager_class(cca_library_version_get_f());
    return g_component_mgr_ptr;
}

void cca_directory_component_register(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) {
    cca_component_manager_class* manager = cca_component_manager_get_f();
    // Carries the search position between calls, and must be disposed of after the loop however
    // the loop ends.
    int32_t index = 0;
    FM_FILE_IDENTIFIER_TYPE item;
    // The option key is tested before every item: held from the start it skips the folder, pressed
    // midway it ends the scan and keeps what was already added.
    while (!ut_option_key_down_f() && dir_file_next_get_f(folder, &index, nullptr, &item)) {
        if (dir_directory_file_identifier_f(&item)) continue;
        // Resolved before the format test, so an alias to a library is judged, and registered, as
        // the file it leads to.
        if (fm_file_is_alias_get_f(&item)) fm_alias_file_resolve_f(&item);
        if (ffr_file_format_get_f(&item) == CCA_LIBRARY_FORMAT)
            manager->components_add_by_container_f(cca_container_id_type(item));
    }
    dir_directory_search_ref_dispose(index);
}

bool cca_user_directory_get_f(const char* name, DIR_DIRECTORY_IDENTIFIER_TYPE* out, bool make) {
    int16_t volume = 0;
    int32_t id = 0;
    if (hf_special_folder(CCA_DATA_FOLDER_CODE, make, volume, id) != HF_NO_ERR) return false;
    char program[256] = "";
    st_indexed_str_get_f(CCA_APPLICATION_NAME_LIST, 0, program);
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{volume, id};
    const int16_t errors = em_error_count_get_f();
    bool found = true;
    // Descends one level per pass: first the program's folder inside the data folder, then name
    // inside that. folder moves along with each step, and once found is false the && skips the
    // rest. With make, each level is created before it is entered.
    for (const char* part : {static_cast<const char*>(program), name}) {
        FM_FILE_IDENTIFIER_TYPE item;
        found = found && dir_directory_child_file_identifier_get_f(&folder, part, &item) &&
                (!make || dir_directory_create_f(&item)) && dir_file_to_directory_identifier_f(&item, &folder);
    }
    // A missing folder is an ordinary result, so the lookups leave no pending error behind.
    em_error_count_set(errors);
    // out is written on success only; after a failure the caller's value stands.
    if (found) *out = folder;
    return found;
}

int32_t cca_components_register_e() {
    if (en_plug_ins_off) return 0;
    FM_FILE_IDENTIFIER_TYPE application;
    en_application_file_identifier_get(&application);
    for (const char* name : {CCA_FOLDER_PLUG_INS, CCA_FOLDER_RENDERERS}) {
        // Keeping the application's volume and directory and replacing just the name yields the
        // identifier of an item beside the application.
        FM_FILE_IDENTIFIER_TYPE beside = application;
        std::strncpy(beside.name, name, sizeof beside.name - 1);
        DIR_DIRECTORY_IDENTIFIER_TYPE folder;
        const int16_t errors = em_error_count_get_f();
        const bool found = dir_file_to_directory_identifier_f(&beside, &folder);
        em_error_count_set(errors);
        if (found) cca_directory_component_register(&folder);
    }
    // The user's folders come after the application's. As agents are appended and searched from
    // the front, an application component is found before a user one with the same id or name.
    for (const char* name : {CCA_FOLDER_PLUG_INS, CCA_FOLDER_RENDERERS}) {
        DIR_DIRECTORY_IDENTIFIER_TYPE folder;
        if (cca_user_directory_get_f(name, &folder)) cca_directory_component_register(&folder);
    }
    // The total in the manager, not the number added by this call. Nothing compares containers
    // with those already listed, so call cca_components_unload before registering again.
    return static_cast<int32_t>(cca_component_manager_get_f()->num_components_get_f());
}

// Empties the list but keeps the manager, which can be filled again by another registration.
void cca_components_unload() { cca_component_manager_get_f()->unload_all_components_f(); }
