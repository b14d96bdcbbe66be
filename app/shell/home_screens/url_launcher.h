#pragma once

#include "shell/utils/url_launcher.h"
