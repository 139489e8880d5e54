// The widgets' install, at start and in tests: the item function tables of the rotate bar
// (kind 3) and the zoom bar (kind 10). May be called again.
#pragma once

void wg_widgets_install();
