// The program's own preference panels, filters of kind 10 shown first in the Preferences
// dialog: general (what opening or creating a dance does to the open ones), units (the length
// units), windows (which windows open with a dance or a stance palette) and joint names (which
// joint names are shown). Each works on the preferences directory the dialog hands it, so
// Cancel takes back what it stored, and sets its panel's items, numbered from the panel's
// first item, through the portable dialog manager.
#pragma once

#include <cstdint>

#include "core/types.h"

constexpr int32_t PFF_FORMAT_GENERAL = fourcc("GENE");
constexpr int32_t PFF_FORMAT_UNITS = fourcc("UNIT");
constexpr int32_t PFF_FORMAT_WINDOWS = fourcc("WIND");
constexpr int32_t PFF_FORMAT_JOINT_NAMES = fourcc("jsmd");
// Names (strings) and icon and panel templates (the same number).
constexpr int32_t PFF_STRING_UNITS = 18000;
constexpr int32_t PFF_STRING_WINDOWS = 18001;
constexpr int32_t PFF_STRING_GENERAL = 18002;
constexpr int32_t PFF_STRING_JOINT_NAMES = 18003;
constexpr int16_t PFF_PANEL_UNITS = 2351;
constexpr int16_t PFF_PANEL_WINDOWS = 2352;
constexpr int16_t PFF_PANEL_GENERAL = 2353;
constexpr int16_t PFF_PANEL_JOINT_NAMES = 2354;
// The two length units.
constexpr double PFF_UNITS_FIRST = 1.0;
constexpr double PFF_UNITS_SECOND = 3.3;
constexpr double PFF_UNITS_TOLERANCE = 0.0001;

// Registers the four panels in the order general, units, windows, joint names. Failures stay
// on the error stack.
void pff_preference_filters_register();

// The panels' filter entries: (selector, preferences directory, panel, first item, pointer to
// the hit item's number, four unused words). Selector 1 sets the panel up, 4 hears a hit;
// general and units answer 1 to both, windows and joint names 1 to set-up and 5 to a hit (the
// check box keeps its own state); any other selector answers 5 and changes nothing.
int32_t pff_preference_filter_general_f(int32_t selector, intptr_t globals, intptr_t panel, intptr_t first_item,
                                        intptr_t item_hit, intptr_t, intptr_t, intptr_t, intptr_t);
int32_t pff_preference_filter_units_f(int32_t selector, intptr_t globals, intptr_t panel, intptr_t first_item,
                                      intptr_t item_hit, intptr_t, intptr_t, intptr_t, intptr_t);
int32_t pff_preference_filter_windows_f(int32_t selector, intptr_t globals, intptr_t panel, intptr_t first_item,
                                        intptr_t item_hit, intptr_t, intptr_t, intptr_t, intptr_t);
int32_t pff_preference_filter_joint_names_f(int32_t selector, intptr_t globals, intptr_t panel, intptr_t first_item,
                                            intptr_t item_hit, intptr_t, intptr_t, intptr_t, intptr_t);
