/*
 * Fixes the binary layout of the renderer interface and checks the recording renderer that
 * implements it. The first test turns pointers to the interface's virtual members into table slots
 * and compares them with their position in a list. The second drives a recorder through a
 * reference to the interface, then reads back the calls as text and checks its scripted answers,
 * its untouched outputs and the ownership of the pick list. The tests share no state.
 */
#include "render/low_level_renderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/recording_renderer.h"

namespace {

using renderer_intf = llri_low_level_renderer_intf;

// The virtual-table slot a pointer to a virtual member names (the Itanium C++ ABI stores the
// slot's byte offset plus one).
template <class F>
ptrdiff_t vtable_slot(F member) {
    // Mirrors a pointer to member as two machine words: the function part, and the adjustment
    // applied to the object pointer.
    struct {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } representation;
    // A compiler that lays out member pointers in another size stops here at build time; otherwise
    // memcpy would read the wrong bytes.
    static_assert(sizeof representation == sizeof member);
    std::memcpy(&representation, &member, sizeof representation);
    // With 8-byte pointers, slot 3 is stored as 3 * 8 + 1 = 25, and (25 - 1) / 8 gives 3 again.
    // The result means something for virtual members only.
    return static_cast<ptrdiff_t>((representation.pointer - 1) / sizeof(void*));
}

// Renderer libraries are compiled against this order: the component's eleven slots, then the
// renderer's own, with no destructor slot anywhere.
TEST(RendererInterface, OperationsStandInTheirFixedSlots) {
    // The position in this list is the expected slot. Inserting, removing or moving a virtual
    // function in the interface shifts the slots behind it and breaks libraries that are already
    // built, so this list must not simply be adapted to such a change.
    const ptrdiff_t slots[] = {
        vtable_slot(&renderer_intf::interface_ptr_get_f),
        vtable_slot(&renderer_intf::reference_add_f),
        vtable_slot(&renderer_intf::reference_release_f),
        vtable_slot(&renderer_intf::type_get_f),
        vtable_slot(&renderer_intf::id_get_f),
        vtable_slot(&renderer_intf::name_get),
        vtable_slot(&renderer_intf::icon_id_get_f),
        vtable_slot(&renderer_intf::version_get_f),
        vtable_slot(&renderer_intf::is_error_f),
        vtable_slot(&renderer_intf::error_get_f),
        vtable_slot(&renderer_intf::error_string_get_f),
        vtable_slot(&renderer_intf::view_set_f),
        vtable_slot(&renderer_intf::id_set),
        vtable_slot(&renderer_intf::id_clear),
        vtable_slot(&renderer_intf::initialize_f),
        vtable_slot(&renderer_intf::exit_f),
        vtable_slot(&renderer_intf::parameter_set_f),
        vtable_slot(&renderer_intf::parameter_get_f),
        vtable_slot(&renderer_intf::num_parameters_get_f),
        vtable_slot(&renderer_intf::parameter_name_get_f),
        vtable_slot(&renderer_intf::parameters_set_f),
        vtable_slot(&renderer_intf::current_renderer_name_get_f),
        vtable_slot(&renderer_intf::rendering_start_f),
        vtable_slot(&renderer_intf::rendering_stop_f),
        vtable_slot(&renderer_intf::resize),
        vtable_slot(&renderer_intf::moved),
        vtable_slot(&renderer_intf::click_f),
        vtable_slot(&renderer_intf::color_background_set),
        vtable_slot(&renderer_intf::color_diffuse_set),
        vtable_slot(&renderer_intf::color_ambient_set),
        vtable_slot(&renderer_intf::color_specular_set),
        vtable_slot(&renderer_intf::color_emission_set),
        vtable_slot(&renderer_intf::color_shininess_set),
        vtable_slot(&renderer_intf::point_submit_f),
        vtable_slot(&renderer_intf::point_list_submit_f),
        vtable_slot(&renderer_intf::line_submit_f),
        vtable_slot(&renderer_intf::line_list_submit_f),
        vtable_slot(&renderer_intf::polygon_submit_f),
        vtable_slot(&renderer_intf::triangle_submit_f),
        vtable_slot(&renderer_intf::box_submit_f),
        vtable_slot(&renderer_intf::bounding_box_submit_f),
        vtable_slot(&renderer_intf::object_3d_submit_f),
        vtable_slot(&renderer_intf::indexed_face_set_submit_f),
        vtable_slot(&renderer_intf::ambient_light_create_f),
        vtable_slot(&renderer_intf::spot_light_create_f),
        vtable_slot(&renderer_intf::point_light_create_f),
        vtable_slot(&renderer_intf::dir_light_create_f),
        vtable_slot(&renderer_intf::light_group_create_f),
        vtable_slot(&renderer_intf::light_group_dispose_f),
        vtable_slot(&renderer_intf::light_group_set_f),
        vtable_slot(&renderer_intf::group_stack_top_f),
        vtable_slot(&renderer_intf::group_begin_f),
        vtable_slot(&renderer_intf::group_end_f),
        vtable_slot(&renderer_intf::group_submit_f),
        vtable_slot(&renderer_intf::quaternion_transform_f),
        vtable_slot(&renderer_intf::translate_f),
        vtable_slot(&renderer_intf::scale_f),
        vtable_slot(&renderer_intf::rotate_f),
        vtable_slot(&renderer_intf::rotate_about_point_f),
        vtable_slot(&renderer_intf::rotate_about_axis_f),
        vtable_slot(&renderer_intf::matrix_transform_f),
        vtable_slot(&renderer_intf::camera_rotate_f),
        vtable_slot(&renderer_intf::camera_translate_f),
        vtable_slot(&renderer_intf::selection_end_f),
        vtable_slot(&renderer_intf::selection_start_f),
        vtable_slot(&renderer_intf::retained_objects_clear_f),
        vtable_slot(&renderer_intf::offscreen_pixmap_use),
        vtable_slot(&renderer_intf::offscreen_pixmap_release),
        vtable_slot(&renderer_intf::pixmap_lock_f),
        vtable_slot(&renderer_intf::pixmap_get_f),
        vtable_slot(&renderer_intf::pixmap_unlock_f),
        vtable_slot(&renderer_intf::pixmap_set_f),
        vtable_slot(&renderer_intf::has_modal_configure_f),
        vtable_slot(&renderer_intf::modal_configure_f),
        vtable_slot(&renderer_intf::get_configuration_data_f),
        vtable_slot(&renderer_intf::set_configuration_data_f),
        vtable_slot(&renderer_intf::get_configuration_data_size_f),
    };
    // Guards the list itself: dropping an entry at the end would otherwise leave a slot unchecked.
    static_assert(std::size(slots) == 77);
    for (ptrdiff_t i = 0; i < 77; ++i) EXPECT_EQ(slots[i], i);
    // A virtual destructor would take up slots of its own, so the interface has to be polymorphic
    // without one.
    EXPECT_TRUE(std::is_polymorphic_v<renderer_intf> && !std::has_virtual_destructor_v<renderer_intf>);
}

TEST(RecordingRenderer, RecordsEveryCallWithItsArguments) {
    recording_renderer recorder;
    // Scripts one answer. The first rendering_stop_f uses it up, and the second call falls back to
    // LLR_DONE.
    recorder.answers["rendering_stop_f"] = {LLR_SUBMIT_AGAIN};
    // The calls go through the interface, so they take the same virtual dispatch as a caller that
    // knows nothing of the recorder.
    renderer_intf& renderer = recorder;

    cca_base_intf* asked = nullptr;
    EXPECT_TRUE(renderer.interface_ptr_get_f(INTF_ID_RENDERER, &asked));
    EXPECT_EQ(asked, static_cast<cca_base_intf*>(&recorder));
    EXPECT_FALSE(renderer.interface_ptr_get_f(INTF_ID_CONTAINER, &asked));
    // The pointer still held the recorder from the successful query, so null proves that a refused
    // query clears it.
    EXPECT_EQ(asked, nullptr);
    // The recorder is a local object used further below, so a count of 0 must not delete it.
    EXPECT_EQ(renderer.reference_release_f(), 0);

    // The fractions are exact in binary, which lets the recorded text show them without rounding
    // digits.
    const colour4f sky{0.25f, 0.5f, 1, 1};
    const coord3 offset{1, -2, 0.5f};
    EXPECT_EQ(renderer.rendering_start_f(), LLR_DONE);
    renderer.color_background_set(sky);
    renderer.group_begin_f();
    renderer.translate_f(&offset);
    // 3 * 32000 + 17 is 96017, the number expected in the text and used again as a pick below.
    renderer.id_set(3 * 32000 + 17);
    // A handle is recorded by its number: 7 for the one built here and 0 for the default one.
    renderer.object_3d_submit_f(O3_OBJECT_3D_HNDL(7), DT_DATA_HNDL(), 1.5f);
    renderer.id_clear();
    renderer.group_end_f();
    EXPECT_EQ(renderer.rendering_stop_f(), LLR_SUBMIT_AGAIN);
    EXPECT_EQ(renderer.rendering_stop_f(), LLR_DONE);
    // texts() picks the named calls and keeps them in the order they were made. rendering_stop_f
    // is named once but was called twice, so it appears twice; the interface queries made earlier
    // are not asked for and do not appear.
    EXPECT_EQ(
        recorder.texts({"rendering_start_f", "color_background_set", "group_begin_f", "translate_f", "id_set",
                        "object_3d_submit_f", "id_clear", "group_end_f", "rendering_stop_f"}),
        (std::vector<std::string>{"rendering_start_f()", "color_background_set(0.25, 0.5, 1, 1)", "group_begin_f()",
                                  "translate_f(1, -2, 0.5)", "id_set(96017)", "object_3d_submit_f(7, 0, 1.5)",
                                  "id_clear()", "group_end_f()", "rendering_stop_f()", "rendering_stop_f()"}));

    // A marker value: a refused parameter query has to leave the caller's variable as it was.
    int16_t value = 0x7ead;
    EXPECT_FALSE(renderer.parameter_get_f(LLR_PARAMETER_DEFAULT, &value));
    EXPECT_EQ(value, 0x7ead);
    recorder.picks = {96017};
    // Both outputs start with values that cannot pass the checks, so selection_end_f must have
    // written them.
    int32_t count = -1;
    int32_t* names = nullptr;
    renderer.selection_end_f(&count, &names);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names[0], 96017);
    // The caller owns the list of picks and returns it to the memory manager, which takes a char
    // pointer.
    mm_pointer_dispose(reinterpret_cast<char*>(names));
}

} // namespace
