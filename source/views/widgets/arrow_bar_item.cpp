/*
 * Connects an arrow bar record to a view item through the item's functions. The settings travel in
 * a temporary handle: ab_arrow_bar_item_create_f fills it, and the create function reads it, makes
 * the bar and stores the bar's handle number as the item's user data. Drawing, resizing, tracking,
 * reading and disposing then find the bar again through ab_arrow_bar_of_f.
 */
#include "widgets/arrow_bar_item.h"

#include "core/memory_manager.h"
#include "view_framework/view_item_functions.h"

vic_view_item_class* ab_arrow_bar_item_create_f(int32_t window, int16_t id, int16_t kind, int16_t top, int16_t left,
                                                int16_t bottom, int16_t right, const AB_CREATE_BLOCK_TYPE* settings) {
    Handle creation = mm_handle_from_ptr_f(reinterpret_cast<const char*>(settings), int32_t(sizeof *settings));
    if (!creation) return nullptr;
    vic_view_item_class* item = vi_view_item_create_f(window, id, kind, top, left, bottom, right, 0, 0, 0, 0, 0,
                                                      int32_t(creation.number()), "");
    // The block only has to last through the item's creation, so it is disposed of whether or not
    // an item came back.
    mm_handle_dispose(creation);
    return item;
}

ab_arrow_bar_hndl ab_arrow_bar_of_f(vic_view_item_class* item) {
    const Handle h = Handle(uint32_t(item ? item->user_data_get_f() : 0));
    // The size test turns away user data that names a block too small to hold a bar record.
    return h && hm_handle_size(h.number()) >= int32_t(sizeof(AB_ARROW_BAR_TYPE)) ? h.as<AB_ARROW_BAR_TYPE>()
                                                                                 : ab_arrow_bar_hndl();
}

int32_t ab_arrow_bar_function_create(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    AB_CREATE_BLOCK_TYPE block{};
    const Handle creation = Handle(uint32_t(parameters ? parameters->create.user_data : 0));
    // Without a creation block of full size the zeros above stay, and the bar gets 0 for every
    // setting.
    if (creation && hm_handle_size(creation.number()) >= int32_t(sizeof block))
        block = **creation.as<AB_CREATE_BLOCK_TYPE>();
    ab_arrow_bar_hndl bar = ab_arrow_bar_create_f(block.value, block.minimum_speed, block.maximum_speed,
                                                  block.parameter_a, block.parameter_b, block.accumulate);
    // 0 marks an item without a bar, for which ab_arrow_bar_of_f answers null.
    item->user_data_set(bar ? int32_t(bar.number()) : 0);
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    ab_arrow_bar_rect_calculate(bar, &bounds);
    return 0;
}

int32_t ab_arrow_bar_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    ab_arrow_bar_hndl bar = ab_arrow_bar_of_f(item);
    if (!bar) return 0;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    ab_arrow_bar_rect_calculate(bar, &bounds);
    ab_arrow_bar_draw_all(bar, item->active_get_f(), item->enable_get_f());
    return 0;
}

int32_t ab_arrow_bar_function_resize(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    ab_arrow_bar_rect_calculate(ab_arrow_bar_of_f(item), &bounds);
    return 0;
}

int32_t ab_arrow_bar_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    // The draw function reads the active state, so it is set before the item is touched.
    item->active_set(false);
    item->touch(nullptr);
    return 0;
}

int32_t ab_arrow_bar_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    item->active_set(true);
    item->touch(nullptr);
    return 0;
}

int32_t ab_arrow_bar_function_dispose(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    ab_arrow_bar_dispose(ab_arrow_bar_of_f(item));
    // Cleared so that a later lookup gives null instead of the handle of a disposed bar.
    item->user_data_set(0);
    return 0;
}

int32_t ab_arrow_bar_function_track(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    ab_arrow_bar_hndl bar = ab_arrow_bar_of_f(item);
    if (!bar || !parameters) return 0;
    gm_2d_rect_type bounds{};
    item->bounds_get(&bounds);
    return ab_arrow_bar_track(bar, &bounds, parameters->point);
}

int32_t ab_arrow_bar_function_value_get(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    const int32_t value = ab_arrow_bar_value_get_f(ab_arrow_bar_of_f(item));
    // The value is answered twice: as the result, and in the parameters when there are any.
    if (parameters) parameters->value.value = value;
    return value;
}
