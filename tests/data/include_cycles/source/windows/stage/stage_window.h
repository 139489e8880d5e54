// Includes the timeline, which includes this module back.
#pragma once

#include "timeline/timeline_window.h"
