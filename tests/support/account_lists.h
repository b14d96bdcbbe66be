#pragma once

#include "platform/json/json_writer.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <QLocale>
#include <QString>

#include <string>

namespace nv::test {

// AppData afresh in English, signed in as the account owner `owner` ("Admin") of `business`
// with the service's access string.
inline void startOwnerSession(const std::string& access, const std::string& owner, const std::string& business)
{
    appData().reset();
    L10n::load(QLocale(QLocale::English));
    AppData& d = appData();
    d.globalAuth = QString::fromStdString(access);
    d.globalClientId = QString::fromStdString(owner);
    d.globalUserId = d.globalClientId;
    d.globalUserRole = QStringLiteral("Admin");
    d.globalBusinessId = QString::fromStdString(business);
}

// An account list of 156 records (`idKey` "<idPrefix><i>", "name" "<namePrefix><i>", "due_amount"
// "1.00") whose 17th record holds a number where the text is read.
inline QString accountsWithOneBadRecord(const char* idKey, const char* idPrefix, const char* namePrefix)
{
    json::Json list = json::Json::array();
    for (int i = 0; i < 156; ++i)
        list.push_back(
            {{idKey, idPrefix + std::to_string(i)}, {"name", namePrefix + std::to_string(i)}, {"due_amount", "1.00"}});
    list[16]["due_amount"] = 12.5;
    return QString::fromStdString(json::dump(list));
}

// Whether a dialog's text says that the answer of the list `what` could not be read, and where,
// and not that the connection was lost.
inline bool saysUnreadable(const QString& said, const QString& what, const QString& place = QString())
{
    return said.contains(QStringLiteral("COULD NOT BE READ")) && said.contains(what)
        && (place.isEmpty() || said.contains(place)) && !said.contains(QStringLiteral("NO INTERNET"));
}

}  // namespace nv::test
