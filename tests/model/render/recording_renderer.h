// A renderer that draws nothing and records every call made on it with its arguments, for
// tests of what the program asks of renderers. Numbers, handles (their numbers) and pointers
// (their addresses) are recorded as they come; colours, points, quaternions and matrices as
// their components (nothing for a null pointer); output buffers not at all. Answers come from
// per-operation queues, front first; with none queued a long answers LLR_DONE and a boolean
// true. The test owns the object: a release to 0 does not delete it.
#pragma once

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "render/low_level_renderer.h"

// Turns each interface call into an entry in one ordered list, then answers from state the test
// prepared. Operations that go through result() or boolean() take the next value queued for them
// in answers, while the others report fields such as id, error, parameters, configuration and
// pixmap. A test fills those queues and fields first, runs the code that uses the renderer, then
// reads calls or texts(). Recorded calls and unused answers stay until the test clears them, so
// one object reused for a second scenario carries over what the first left behind.
class recording_renderer final : public llri_low_level_renderer_intf {
public:
    // Arguments are flattened to doubles so that one list can hold every kind. 32-bit integers and
    // floats fit exactly; a pointer value above 2^53 could be rounded.
    struct call {
        std::string operation;
        std::vector<double> arguments;

        // "operation(a, b, ...)", whole numbers without a fraction.
        std::string text() const {
            // Builds the text piece by piece: operation "scale_f" with arguments {3, 0.5, 1}
            // becomes "scale_f(3, 0.5, 1)", and a call without arguments becomes "scale_f()".
            std::string out = operation + "(";
            for (size_t i = 0; i < arguments.size(); ++i) {
                char number[40];
                const double a = arguments[i];
                // The 1e15 bound keeps the fixed notation short enough for the 40-character
                // buffer. Larger values, infinities and NaN fail this test and take the %.9g form.
                // Nine digits tell floats apart, so 0.1f appears as 0.100000001 and expected texts
                // must say so, whereas 0.5f stays 0.5.
                if (a == std::floor(a) && std::fabs(a) < 1e15)
                    std::snprintf(number, sizeof number, "%.0f", a);
                else
                    std::snprintf(number, sizeof number, "%.9g", a);
                // The separator goes before every argument but the first. Wrapping the number in
                // std::string makes + concatenate; two plain character pointers could not be
                // added.
                out += (i ? ", " : "") + std::string(number);
            }
            return out + ")";
        }
    };

    // Only record() appends here, so the index order is the order in which the calls arrived.
    std::vector<call> calls;
    // The key is the operation's name exactly as passed to record(). With answers["resize"] = {5,
    // 0}, three calls of resize() return 5, then 0, then LLR_DONE. A misspelt key goes unnoticed,
    // and a queue for an operation that does not use result() or boolean() is not consulted.
    std::map<std::string, std::deque<int32_t>> answers;
    // What the identity and state operations report.
    std::string name = "Recording Renderer";
    int32_t id = fourcc("rrec");
    // Drives is_error_f, error_get_f and error_string_get_f together, so the three agree with each
    // other.
    bool error = false;
    // Starts at 0 because the test's own hold is not counted. Code that balances its references
    // brings it back to 0; one release too many makes it negative.
    int32_t references = 0;
    std::map<int32_t, int16_t> parameters; // parameter_get_f answers false for the others
    std::vector<uint8_t> configuration;    // the configuration bytes given out and taken back
    std::deque<int32_t> picks;             // selection_end_f hits these names, one per call
    // Handed out by pixmap_get_f as it is. This class neither creates nor frees it, so the test
    // must keep it valid as long as it can be asked for.
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap = nullptr;

    // The texts of the recorded calls of these operations (all when empty), in order.
    std::vector<std::string> texts(std::initializer_list<const char*> operations = {}) const {
        // The result follows the order of the calls, not the order of the names in the argument
        // list.
        std::vector<std::string> out;
        for (const call& c : calls) {
            bool wanted = operations.size() == 0;
            // operation is a std::string, so this compares characters and not the addresses of the
            // literals.
            for (const char* o : operations) wanted = wanted || c.operation == o;
            if (wanted) out.push_back(c.text());
        }
        return out;
    }

    // Offers this one object under three interface types. An unknown type answers false, sets the
    // output to null and leaves the reference count alone.
    bool interface_ptr_get_f(const cca_intf_type_type& type, cca_base_intf** out) override {
        record("interface_ptr_get_f", {double(type.value())});
        const bool offered = type == INTF_ID_BASE || type == INTF_ID_COMPONENT || type == INTF_ID_RENDERER;
        // A successful query counts as a reference, so the caller owes a matching
        // reference_release_f. This holds even when out is null.
        if (offered) ++references;
        if (out) *out = offered ? this : nullptr;
        return offered;
    }
    // The comma operator records the call first and then yields the value on its right, here the
    // count after the increment. The one-line getters below use the same form.
    int32_t reference_add_f() override { return record("reference_add_f", {}), ++references; }
    int32_t reference_release_f() override { return record("reference_release_f", {}), --references; }
    const cca_intf_type_type* type_get_f() override { return record("type_get_f", {}), &INTF_ID_RENDERER; }
    int32_t id_get_f() override { return record("id_get_f", {}), id; }
    bool name_get(char* buffer) override {
        record("name_get", {});
        // The caller's buffer must have room for the name as copy_name() writes it, up to 256
        // bytes.
        copy_name(buffer);
        return true;
    }
    int32_t icon_id_get_f() override { return record("icon_id_get_f", {}), 0; }
    const cca_version_class* version_get_f() override { return record("version_get_f", {}), &version_; }
    bool is_error_f() override { return record("is_error_f", {}), error; }
    int32_t error_get_f() override { return record("error_get_f", {}), error ? 1 : 0; }
    // Writes the message only while error is set and otherwise leaves the buffer as it was. The
    // message needs 29 bytes with its terminator. The return value is the caller's own pointer,
    // null included.
    char* error_string_get_f(char* text) override {
        record("error_string_get_f", {});
        if (text && error) std::strcpy(text, "The recording renderer fails");
        return text;
    }

    // The view is recorded by address and not dereferenced, so a test may pass a pointer that
    // serves only as a marker.
    int32_t view_set_f(ve_view_class* view) override { return result("view_set_f", {address(view)}); }
    void id_set(int32_t pick_name) override { record("id_set", {double(pick_name)}); }
    void id_clear() override { record("id_clear", {}); }
    int32_t initialize_f() override { return result("initialize_f", {}); }
    int32_t exit_f() override { return result("exit_f", {}); }
    bool parameter_set_f(int32_t index, int16_t value) override {
        // Integers are converted with double(...) because a braced list refuses the implicit
        // conversion of an integer variable to double. Floats widen without a cast.
        record("parameter_set_f", {double(index), double(value)});
        // The value is stored before the answer is chosen, so parameter_get_f reports it even when
        // a queued 0 makes this call return false.
        parameters[index] = value;
        return boolean("parameter_set_f");
    }
    bool parameter_get_f(int32_t index, int16_t* value) override {
        record("parameter_get_f", {double(index)});
        const auto found = parameters.find(index);
        // An unknown index returns before *value is written, so the caller's variable keeps its
        // old content.
        if (found == parameters.end()) return false;
        *value = found->second;
        return true;
    }
    int32_t num_parameters_get_f() override { return record("num_parameters_get_f", {}), int32_t(parameters.size()); }
    bool parameter_name_get_f(int32_t index, char* buffer) override {
        record("parameter_name_get_f", {double(index)});
        // The index is a key of parameters, not a position from 0 to the count. With only
        // parameter 7 set, num_parameters_get_f answers 1, index 7 has a name and index 0 answers
        // false.
        if (!parameters.count(index)) return false;
        std::snprintf(buffer, 256, "Parameter %" PRId32, index);
        return true;
    }
    bool parameters_set_f(llr_directory_hndl settings) override {
        // Only the handle's number is noted. The settings are not read and the parameters map
        // stays as it was.
        record("parameters_set_f", {double(settings.number())});
        return boolean("parameters_set_f");
    }
    void current_renderer_name_get_f(char* buffer) override {
        record("current_renderer_name_get_f", {});
        copy_name(buffer);
    }
    int32_t rendering_start_f() override { return result("rendering_start_f", {}); }
    int32_t rendering_stop_f() override { return result("rendering_stop_f", {}); }
    int32_t resize() override { return result("resize", {}); }
    int32_t moved() override { return result("moved", {}); }
    int32_t click_f(int16_t h, int16_t v, int32_t when, int32_t modifiers) override {
        return result("click_f", {double(h), double(v), double(when), double(modifiers)});
    }
    // The colour setters pass the address of their reference so that they can share the
    // components() overload that also accepts null pointers.
    void color_background_set(const colour4f& c) override { record("color_background_set", components(&c)); }
    void color_diffuse_set(const colour4f& c) override { record("color_diffuse_set", components(&c)); }
    void color_ambient_set(const colour4f& c) override { record("color_ambient_set", components(&c)); }
    void color_specular_set(const colour4f& c) override { record("color_specular_set", components(&c)); }
    void color_emission_set(const colour4f& c) override { record("color_emission_set", components(&c)); }
    void color_shininess_set(float shininess) override { record("color_shininess_set", {shininess}); }
    int32_t point_submit_f(const coord3& point) override { return result("point_submit_f", components(&point)); }
    int32_t point_list_submit_f(const coord3* points, int32_t count) override {
        // The count comes first, then three numbers a point: two points give seven arguments.
        return result("point_list_submit_f", counted(points, count, count));
    }
    int32_t line_submit_f(const coord3& from, const coord3& to) override {
        // Six numbers without a count: the start point's x, y and z, then the end point's.
        std::vector<double> a = components(&from);
        for (double d : components(&to)) a.push_back(d);
        return result("line_submit_f", a);
    }
    int32_t line_list_submit_f(const coord3* points, int32_t count) override {
        // Here count means lines, so twice as many points are read from the array. A count of 3
        // reads six points and records 19 numbers: the 3 and then 18 coordinates.
        return result("line_list_submit_f", counted(points, count, 2 * count));
    }
    int32_t polygon_submit_f(const gob_polygon_type& polygon) override {
        return result("polygon_submit_f", counted(polygon.points, polygon.count, polygon.count));
    }
    int32_t triangle_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) override {
        return result("triangle_submit_f", {double(object.number()), double(attributes.number()), scale});
    }
    int32_t box_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes) override {
        return result("box_submit_f", {double(object.number()), double(attributes.number())});
    }
    int32_t bounding_box_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) override {
        return result("bounding_box_submit_f", {double(object.number()), double(attributes.number()), scale});
    }
    int32_t object_3d_submit_f(O3_OBJECT_3D_HNDL object, llr_directory_hndl attributes, float scale) override {
        return result("object_3d_submit_f", {double(object.number()), double(attributes.number()), scale});
    }
    int32_t indexed_face_set_submit_f(ifs_indexed_face_set_class* face_set, O3_OBJECT_3D_HNDL object,
                                      llr_directory_hndl attributes) override {
        return result("indexed_face_set_submit_f",
                      {address(face_set), double(object.number()), double(attributes.number())});
    }
    int32_t ambient_light_create_f(float intensity, const colour4f* c) override {
        // A null colour adds nothing, so the call has one argument without a colour and five with
        // one.
        return result("ambient_light_create_f", joined({intensity}, components(c)));
    }
    int32_t spot_light_create_f(float intensity, const colour4f* c, float inner, float outer, coord3* location,
                                coord3* direction, llr_attenuation_type attenuation, llr_falloff_type falloff,
                                uint8_t flag) override {
        // The numbers follow the parameter order. With colour, location and direction all given
        // there are 16: 1 + 4 + 2 + 3 + 3 + 3. Each null pointer drops its components and moves
        // the later ones forward, so positions depend on which pointers were given.
        std::vector<double> a =
            joined(joined(joined({intensity}, components(c)), {inner, outer}), components(location));
        a = joined(joined(a, components(direction)), {double(attenuation), double(falloff), double(flag)});
        return result("spot_light_create_f", a);
    }
    int32_t point_light_create_f(float intensity, const colour4f* c, coord3* location, llr_attenuation_type attenuation,
                                 uint8_t flag) override {
        std::vector<double> a = joined(joined({intensity}, components(c)), components(location));
        return result("point_light_create_f", joined(a, {double(attenuation), double(flag)}));
    }
    int32_t dir_light_create_f(float intensity, const colour4f* c, coord3* direction, uint8_t flag) override {
        std::vector<double> a = joined(joined({intensity}, components(c)), components(direction));
        return result("dir_light_create_f", joined(a, {double(flag)}));
    }
    int32_t light_group_create_f() override { return result("light_group_create_f", {}); }
    int32_t light_group_dispose_f() override { return result("light_group_dispose_f", {}); }
    int32_t light_group_set_f() override { return result("light_group_set_f", {}); }
    bool group_stack_top_f() override {
        record("group_stack_top_f", {});
        return boolean("group_stack_top_f");
    }
    int32_t group_begin_f() override { return result("group_begin_f", {}); }
    int32_t group_end_f() override { return result("group_end_f", {}); }
    int32_t group_submit_f() override { return result("group_submit_f", {}); }
    int32_t quaternion_transform_f(const quaternion* q) override {
        // The scalar part w comes first, then the axis.
        return result("quaternion_transform_f",
                      q ? std::vector<double>{q->w, q->axis.x, q->axis.y, q->axis.z} : std::vector<double>{});
    }
    int32_t translate_f(const coord3* offset) override { return result("translate_f", components(offset)); }
    int32_t scale_f(const coord3* factors) override { return result("scale_f", components(factors)); }
    int32_t rotate_f(llr_axis_type axis, float radians) override { return result("rotate_f", {double(axis), radians}); }
    int32_t rotate_about_point_f(llr_axis_type axis, float radians, const coord3* point) override {
        return result("rotate_about_point_f", joined({double(axis), radians}, components(point)));
    }
    int32_t rotate_about_axis_f(const coord3* point, coord3* axis, float radians) override {
        // Point, axis, then angle: seven numbers when both pointers are given.
        return result("rotate_about_axis_f", joined(joined(components(point), components(axis)), {radians}));
    }
    int32_t matrix_transform_f(const float* matrix) override {
        // Copies 16 floats in memory order, so the pointer must lead to a full 4 x 4 matrix.
        return result("matrix_transform_f", matrix ? std::vector<double>(matrix, matrix + 16) : std::vector<double>{});
    }
    void camera_rotate_f(llr_axis_type axis, float degrees) override {
        record("camera_rotate_f", {double(axis), degrees});
    }
    void camera_translate_f(llr_axis_type axis, float offset) override {
        record("camera_translate_f", {double(axis), offset});
    }
    int32_t selection_end_f(int32_t* count, int32_t** names) override {
        // Recorded and answered before the outputs are filled. The answer and the hits are
        // independent: a queued failure code can still come with a hit.
        const int32_t answer = result("selection_end_f", {});
        *count = 0;
        *names = nullptr;
        // With picks {7, 9} the first call reports one hit named 7, the second one named 9, and
        // the third a count of 0 with a null list. The list is allocated through the memory
        // manager and passes to the caller, as no copy of the pointer is kept here.
        if (!picks.empty()) {
            *names = reinterpret_cast<int32_t*>(mm_pointer_create(sizeof(int32_t)));
            // If the allocation fails, the call reports no hits, with count and list still
            // agreeing.
            if (*names) {
                **names = picks.front();
                *count = 1;
            }
            // The pick is used up even when its list could not be allocated, so later calls still
            // meet the picks meant for them.
            picks.pop_front();
        }
        return answer;
    }
    int32_t selection_start_f() override { return result("selection_start_f", {}); }
    int32_t retained_objects_clear_f() override { return result("retained_objects_clear_f", {}); }
    void offscreen_pixmap_use() override { record("offscreen_pixmap_use", {}); }
    void offscreen_pixmap_release() override { record("offscreen_pixmap_release", {}); }
    int32_t pixmap_lock_f() override { return result("pixmap_lock_f", {}); }
    DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap_get_f() override { return record("pixmap_get_f", {}), pixmap; }
    int32_t pixmap_unlock_f() override { return result("pixmap_unlock_f", {}); }
    int32_t pixmap_set_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* p) override {
        // Only the address is recorded. The pixmap field does not change, so pixmap_get_f goes on
        // returning what the test put there.
        return result("pixmap_set_f", {address(p)});
    }
    bool has_modal_configure_f() override {
        record("has_modal_configure_f", {});
        return boolean("has_modal_configure_f");
    }
    bool modal_configure_f(vwc_view_window_class* window) override {
        record("modal_configure_f", {address(window)});
        return boolean("modal_configure_f");
    }
    bool get_configuration_data_f(void* buffer, uint32_t size) override {
        record("get_configuration_data_f", {double(size)});
        // A request for more than is stored returns before the queue is consulted, so a queued
        // answer waits for the next call. With 3 bytes stored, a size of 4 is refused and a size
        // of 2 copies the first two.
        if (size > configuration.size()) return false;
        std::memcpy(buffer, configuration.data(), size);
        return boolean("get_configuration_data_f");
    }
    bool set_configuration_data_f(const void* buffer, uint32_t size) override {
        record("set_configuration_data_f", {double(size)});
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Replaces the whole configuration, so its new length is size even if it was longer
        // before. This happens whatever the queued answer is.
        configuration.assign(bytes, bytes + size);
        return boolean("set_configuration_data_f");
    }
    uint32_t get_configuration_data_size_f() override {
        return record("get_configuration_data_size_f", {}), uint32_t(configuration.size());
    }

private:
    void record(const char* operation, std::vector<double> arguments) {
        // The arguments arrive by value and are moved into the entry, which saves a second copy of
        // the list.
        calls.push_back({operation, std::move(arguments)});
    }
    int32_t answer(const char* operation, int32_t otherwise) {
        // operator[] creates an empty queue for a name seen for the first time, so answers gains
        // keys as operations are called.
        std::deque<int32_t>& queued = answers[operation];
        if (queued.empty()) return otherwise;
        // Copied before pop_front, which destroys the front element.
        const int32_t a = queued.front();
        queued.pop_front();
        return a;
    }
    int32_t result(const char* operation, std::vector<double> arguments) {
        // Recording comes first, so the call is in the list whatever answer follows.
        record(operation, std::move(arguments));
        return answer(operation, LLR_DONE);
    }
    // Any queued value other than 0 means true. It does not record, so callers call record()
    // themselves beforehand.
    bool boolean(const char* operation) { return answer(operation, 1) != 0; }
    // A name longer than 255 characters is cut, and the terminator is always written.
    void copy_name(char* buffer) const { std::snprintf(buffer, 256, "%s", name.c_str()); }

    static double address(const void* pointer) { return double(reinterpret_cast<uintptr_t>(pointer)); }
    static std::vector<double> components(const colour4f* c) {
        return c ? std::vector<double>{c->red, c->green, c->blue, c->alpha} : std::vector<double>{};
    }
    static std::vector<double> components(const coord3* p) {
        return p ? std::vector<double>{p->x, p->y, p->z} : std::vector<double>{};
    }
    // The count, then the components of `points` points.
    static std::vector<double> counted(const coord3* list, int32_t count, int32_t points) {
        // The count is recorded as the caller gave it, even when the list is null and no
        // coordinates follow.
        std::vector<double> a{double(count)};
        for (int32_t i = 0; list && i < points; ++i) a = joined(a, components(&list[i]));
        return a;
    }
    // Takes a by value so that it can be extended and returned without touching the caller's list;
    // this is what lets the light operations nest their calls.
    static std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // version_get_f hands out this member's address, so the pointer is valid only as long as the
    // renderer lives.
    cca_version_class version_{1, 0};
};
