#include "palettes/palettes_install.h"

#include "palettes/stance_edit_window.h"
#include "palettes/stance_palette_window.h"

void pl_palettes_install() {
    sn_stance_palette_window_install();
    se_stance_edit_window_install();
}
