/*
 * Ties the rotate and zoom bar function tables to their item kind numbers.
 */
#include "widgets/widgets_install.h"

#include "widgets/rotate_bar.h"
#include "widgets/zoom_bar.h"

void wg_widgets_install() {
    vit_function_table_install(RB_ITEM_KIND, rb_rotate_bar_item_function_table);
    vit_function_table_install(ZB_ITEM_KIND, zb_zoom_bar_item_function_table);
}
