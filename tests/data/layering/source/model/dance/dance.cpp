// A model file reaching up into the windows layer.
#include "timeline/timeline.h"
