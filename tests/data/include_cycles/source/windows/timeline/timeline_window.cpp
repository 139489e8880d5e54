#include "timeline/timeline_window.h"

#include "stage/stage_window.h"
