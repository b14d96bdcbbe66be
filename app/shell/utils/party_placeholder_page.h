#pragma once

#include "shell/utils/placeholder_page.h"

#include <QMap>

namespace nv {

// A placeholder for a screen opened for one customer or supplier, named by id and name; empty
// ones stand for all of them.
class PartyPlaceholderPage : public PlaceholderPage {
public:
    PartyPlaceholderPage(const QString& title, const QString& partyId, const QString& partyName, QWidget* parent)
        : PlaceholderPage(title, parent)
        , m_partyId(partyId)
        , m_partyName(partyName)
    {
    }
    QString partyId() const { return m_partyId; }
    QString partyName() const { return m_partyName; }

private:
    QString m_partyId;
    QString m_partyName;
};

// The same, opened with the party's fields ("name", "address", ...); all empty for every party.
class PartyMapPlaceholderPage : public PlaceholderPage {
public:
    PartyMapPlaceholderPage(const QString& title, QMap<QString, QString> party, QWidget* parent)
        : PlaceholderPage(title, parent)
        , m_party(std::move(party))
    {
    }
    const QMap<QString, QString>& party() const { return m_party; }

private:
    QMap<QString, QString> m_party;
};

}  // namespace nv
