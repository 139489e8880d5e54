/*
 * Uses std::string, which it gets only through brings_string.h.
 */
#include "brings_string.h"

std::string used = brought();
