/*
 * Returns a fixed string; includers also get <string> through this header.
 */
#pragma once

#include <string>

inline std::string brought() { return "brought"; }
