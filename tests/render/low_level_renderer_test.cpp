/*
 * Holds the renderer interface to its binary layout and checks the recorder that other tests rely
 * on. The first test converts pointers to virtual members into table slot numbers and compares
 * them with a fixed order. The second makes calls through the interface and compares the recorded
 * texts, the queued replies and the returned picks.
 */
#include "render/low_level_renderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/recording_renderer.h"

namespace {

using llri = llri_low_level_renderer_intf;

// The virtual-table slot a pointer to a virtual member names (the Itanium C++ ABI stores the
// slot's byte offset plus one).
template <class F> ptrdiff_t slot(F member) {
    // The two machine words of a member pointer. With 8-byte pointers the member in slot 2 is
    // stored as 2 * 8 + 1 = 17, and (17 - 1) / 8 gives 2 again. This holds for virtual members
    // only; for others the first word is a function address.
    struct {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } representation;
    // Stops the build where member pointers have another size, since the copy below would then
    // read the wrong bytes.
    static_assert(sizeof representation == sizeof member);
    // The language has no cast from a member pointer to an integer, so the bytes are copied.
    std::memcpy(&representation, &member, sizeof representation);
    return static_cast<ptrdiff_t>((representation.pointer - 1) / sizeof(void*));
}

// Renderer libraries are compiled against this order: the component's eleven slots, then the
// renderer's own, with no destructor slot anywhere.
TEST(RendererInterface, OperationsStandInTheirFixedSlots) {
    // The position in this list is the expected slot. view_set_f, the first operation after the
    // component's eleven, stands at index 11. Inserting, removing or moving a virtual member in
    // the interface shifts the slots behind it, and libraries already built would then call the
    // wrong operation.
    const ptrdiff_t slots[] = {
        slot(&llri::interface_ptr_get_f),   slot(&llri::reference_add_f),       slot(&llri::reference_release_f),
        slot(&llri::type_get_f),            slot(&llri::id_get_f),              slot(&llri::name_get),
        slot(&llri::icon_id_get_f),         slot(&llri::version_get_f),         slot(&llri::is_error_f),
        slot(&llri::error_get_f),           slot(&llri::error_string_get_f),    slot(&llri::view_set_f),
        slot(&llri::id_set),                slot(&llri::id_clear),              slot(&llri::initialize_f),
        slot(&llri::exit_f),                slot(&llri::parameter_set_f),       slot(&llri::parameter_get_f),
        slot(&llri::num_parameters_get_f),  slot(&llri::parameter_name_get_f),  slot(&llri::parameters_set_f),
        slot(&llri::current_renderer_name_get_f), slot(&llri::rendering_start_f), slot(&llri::rendering_stop_f),
        slot(&llri::resize),                slot(&llri::moved),                 slot(&llri::click_f),
        slot(&llri::color_background_set),  slot(&llri::color_diffuse_set),     slot(&llri::color_ambient_set),
        slot(&llri::color_specular_set),    slot(&llri::color_emission_set),    slot(&llri::color_shininess_set),
        slot(&llri::point_submit_f),        slot(&llri::point_list_submit_f),   slot(&llri::line_submit_f),
        slot(&llri::line_list_submit_f),    slot(&llri::polygon_submit_f),      slot(&llri::triangle_submit_f),
        slot(&llri::box_submit_f),          slot(&llri::bounding_box_submit_f), slot(&llri::object_3d_submit_f),
        slot(&llri::indexed_face_set_submit_f), slot(&llri::ambient_light_create_f), slot(&llri::spot_light_create_f),
        slot(&llri::point_light_create_f),  slot(&llri::dir_light_create_f),    slot(&llri::light_group_create_f),
        slot(&llri::light_group_dispose_f), slot(&llri::light_group_set_f),     slot(&llri::group_stack_top_f),
        slot(&llri::group_begin_f),         slot(&llri::group_end_f),           slot(&llri::group_submit_f),
        slot(&llri::quaternion_transform_f), slot(&llri::translate_f),          slot(&llri::scale_f),
        slot(&llri::rotate_f),              slot(&llri::rotate_about_point_f),  slot(&llri::rotate_about_axis_f),
        slot(&llri::matrix_transform_f),    slot(&llri::camera_rotate_f),       slot(&llri::camera_translate_f),
        slot(&llri::selection_end_f),       slot(&llri::selection_start_f),     slot(&llri::retained_objects_clear_f),
        slot(&llri::offscreen_pixmap_use),  slot(&llri::offscreen_pixmap_release), slot(&llri::pixmap_lock_f),
        slot(&llri::pixmap_get_f),          slot(&llri::pixmap_unlock_f),       slot(&llri::pixmap_set_f),
        slot(&llri::has_modal_configure_f), slot(&llri::modal_configure_f),     slot(&llri::get_configuration_data_f),
        slot(&llri::set_configuration_data_f), slot(&llri::get_configuration_data_size_f),
    };
    static_assert(std::size(slots) == 77);
    for (ptrdiff_t i = 0; i < 77; ++i) EXPECT_EQ(slots[i], i);
    // A virtual destructor would take table entries of its own and push the members declared after
    // it out of place.
    EXPECT_TRUE(std::is_polymorphic_v<llri> && !std::has_virtual_destructor_v<llri>);
}

TEST(RecordingRenderer, RecordsEveryCallWithItsArguments) {
    recording_renderer recorder;
    recorder.answers["rendering_stop_f"] = {LLR_SUBMIT_AGAIN};
    // Calling through the interface goes by the virtual table, as a submitter's calls do.
    llri& renderer = recorder;

    cca_base_intf* asked = nullptr;
    EXPECT_TRUE(renderer.interface_ptr_get_f(INTF_ID_RENDERER, &asked));
    EXPECT_EQ(asked, static_cast<cca_base_intf*>(&recorder));
    // asked still holds the pointer from the successful query, so the null check proves that a
    // refused query clears it.
    EXPECT_FALSE(renderer.interface_ptr_get_f(INTF_ID_CONTAINER, &asked));
    EXPECT_EQ(asked, nullptr);
    // The recorder is a local object and is used further on, so a release that reaches zero must
    // not delete it.
    EXPECT_EQ(renderer.reference_release_f(), 0);

    const colour4f sky{0.25f, 0.5f, 1, 1};
    const coord3 offset{1, -2, 0.5f};
    EXPECT_EQ(renderer.rendering_start_f(), LLR_DONE);
    renderer.color_background_set(sky);
    renderer.group_begin_f();
    renderer.translate_f(&offset);
    // The sum is 96017, the name for dancer 3 and joint 17.
    renderer.id_set(3 * 32000 + 17);
    renderer.object_3d_submit_f(O3_OBJECT_3D_HNDL(7), DT_DATA_HNDL(), 1.5f);
    renderer.id_clear();
    renderer.group_end_f();
    // The single queued reply is used up here; the next stop falls back to LLR_DONE.
    EXPECT_EQ(renderer.rendering_stop_f(), LLR_SUBMIT_AGAIN);
    EXPECT_EQ(renderer.rendering_stop_f(), LLR_DONE);
    // The filter names rendering_stop_f once but both stops come back, in call order. Pointer
    // arguments are recorded by their coordinates, and the null data handle as 0.
    EXPECT_EQ(recorder.texts({"rendering_start_f", "color_background_set", "group_begin_f", "translate_f", "id_set",
                              "object_3d_submit_f", "id_clear", "group_end_f", "rendering_stop_f"}),
              (std::vector<std::string>{"rendering_start_f()", "color_background_set(0.25, 0.5, 1, 1)", "group_begin_f()",
                                        "translate_f(1, -2, 0.5)", "id_set(96017)", "object_3d_submit_f(7, 0, 1.5)",
                                        "id_clear()", "group_end_f()", "rendering_stop_f()", "rendering_stop_f()"}));

    // A marker value: a refused parameter query must leave the caller's variable untouched.
    int16_t value = 0x7ead;
    EXPECT_FALSE(renderer.parameter_get_f(LLR_PARAMETER_DEFAULT, &value));
    EXPECT_EQ(value, 0x7ead);
    recorder.picks = {96017};
    int32_t count = -1;
    int32_t* names = nullptr;
    // Hands the picks over as an allocated array, which the caller disposes.
    renderer.selection_end_f(&count, &names);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names[0], 96017);
    mm_pointer_dispose(reinterpret_cast<char*>(names));
}

} // namespace
