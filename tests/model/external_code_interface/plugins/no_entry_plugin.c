/* A library that says which interface it was made for but has no entry point. */
#include "zelvatrope_plugin.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

ZV_PLUGIN_EXPORT int32_t not_the_entry(int32_t selector) { return selector; }
