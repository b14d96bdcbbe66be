#pragma once

// The period is the kit's: shell/global/date_range.h.
#include "shell/global/date_range.h"
