/*
 * Picks the rule for a list answer that reads only in part, words the place of a read error for
 * the user, and sorts a status-200 body that did not read as a list. fetchRecords asks for the
 * rule by route; readListAnswer applies it and calls notAList only after the list read has thrown.
 */
#include "shell/api/list_answer.h"

#include "shell/l10n/app_localizations.h"

#include <QRegularExpression>

#include <array>

namespace nv {

PartlyRead partlyReadRuleFor(QStringView route)
{
    // The lists to pick one record from.
    static constexpr std::array<std::u16string_view, 3> kPickLists{
        u"nv-get-users", u"get-shops", u"nv-get-product-category"};
    for (const std::u16string_view picked : kPickLists)
        if (route == picked)
            return PartlyRead::UseReadable;
    // A route missing from the table gets the strict rule.
    return PartlyRead::KeepOld;
}

QString placeOf(const json::ReadError& error)
{
    const QString where = QString::fromStdString(error.where());
    // "[3].unit_price" gives "3" and "unit_price", shown as record 4; "[3]" alone leaves the key
    // empty.
    static const QRegularExpression item(QStringLiteral("^\\[(\\d+)\\]\\.?(.*)$"));
    const QRegularExpressionMatch match = item.match(where);
    if (match.hasMatch()) {
        const QString record = QString::number(match.captured(1).toLongLong() + 1);
        const QString key = match.captured(2);
        if (key.isEmpty())
            return L10n::pick(QStringLiteral("record %1"), QStringLiteral("السجل %1")).arg(record);
        return L10n::pick(QStringLiteral("record %1, key \"%2\""), QStringLiteral("السجل %1، المفتاح \"%2\""))
            .arg(record, key);
    }
    if (!where.isEmpty())
        return L10n::pick(QStringLiteral("key \"%1\""), QStringLiteral("المفتاح \"%1\"")).arg(where);
    return L10n::pick(
        QStringLiteral("it is not in the form Norvado reads"), QStringLiteral("ليس بالشكل الذي يقرؤه نورفادو"));
}

namespace list_answer {

ListStatus::Outcome notAList(const QByteArray& body, ActionAnswer& refusal)
{
    try {
        refusal = readActionAnswer(body);
        if (!refusal.isSuccess())
            return ListStatus::Outcome::Refused;
        // A body that reads as a success is still no list, so the refusal is emptied again.
        refusal = {};
    } catch (const std::exception&) {}
    return ListStatus::Outcome::Unreadable;
}

}  // namespace list_answer

}  // namespace nv
