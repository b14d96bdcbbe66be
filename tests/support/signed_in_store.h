#pragma once

#include "business_screen/core/business_profile.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"
#include "user_screens/core/signed_in_user.h"

#include <QString>

namespace nv::test {

// A stored sign-in of an account owner with every right, as the sign-in screen leaves it.
inline bool storeSignIn(const QString& mobile, const QString& password = QStringLiteral("secret-1"))
{
    SignedInUser user;
    user.userId = mobile;
    user.role = QStringLiteral("Admin");
    user.displayName = QStringLiteral("Owner");
    user.clientId = mobile;
    user.rights.fill(true);
    return user.store(localStorage(), password);
}

// A stored business, as the business selection leaves it.
inline bool storeBusiness(const QString& businessId, const QString& name = QStringLiteral("Stored Shop"))
{
    AppData& data = appData();
    data.globalBusinessId = businessId;
    data.globalBusinessName = name;
    data.globalBusinessCountryCode = QStringLiteral("91");
    data.globalTaxSystem = QStringLiteral("GST");
    const bool stored = BusinessProfile::of(data).store(localStorage());
    data.globalBusinessId.clear();
    data.globalBusinessName.clear();
    return stored;
}

}  // namespace nv::test
