// Includes the stage one way only: not in a cycle.
#include "stage/stage_window.h"
