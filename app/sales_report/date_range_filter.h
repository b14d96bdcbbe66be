#pragma once

// The date row is the kit's: shell/lists/date_range_filter.h.
#include "shell/lists/date_range_filter.h"
