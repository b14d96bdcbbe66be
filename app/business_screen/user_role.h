#pragma once

#include "shell/global/app_data.h"

#include <QLatin1String>

namespace nv::business_screen {

// Whether the signed-in user is the business's Admin (who may add and change shops and cesses).
inline bool isAdmin()
{
    return appData().globalUserRole == QLatin1String("Admin");
}

}  // namespace nv::business_screen
