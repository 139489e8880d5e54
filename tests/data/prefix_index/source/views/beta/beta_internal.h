/*
 * Defines a function returning 0, inline so several sources may include it.
 */
#pragma once
inline int internal_header_f() { return 0; }
