/*
 * Defines the program-wide table of owner hooks.
 */
#include "app/file_command_hooks.h"

// Constant-initialized, so start-up constructors cannot run before it.
constinit hk_hook_table<FCH_OWNER_HOOKS> fch_owner_hooks{FCH_OWNER_HOOKS{}};
