/*
 * Formats and checks cess names and rates and builds the request bodies for listing, saving and
 * deleting them. A typed rate passes the pattern and rateProblem() as text and becomes a number in
 * putBody() through rateOf(). The bodies take the sign-in and business from AppData when called,
 * so those must be set first.
 */
#include "business_screen/core/cess_rules.h"

#include "shell/api/api_conventions.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include "platform/decimal/number_format.h"

#include <QLocale>

namespace nv {

QString CessRules::format(double rate)
{
    return NumberFormat::fixed(rate, 2);
}

QString CessRules::shortest(double rate)
{
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    // A whole rate prints without a point, so 5 becomes "5.0"; 12.5 is left alone, and so is an
    // exponent form such as "1e+20", which a suffix would spoil.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString CessRules::badgeOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

QString CessRules::ratePattern()
{
    // "0.75", "12." and "99999.99" match; "05", "123456" and "1.234" do not. The empty branch lets
    // the field be cleared while typing.
    return QStringLiteral("^$|^(0|([1-9][0-9]{0,4}))(\\.[0-9]{0,2})?$");
}

double CessRules::rateOf(const QString& text)
{
    bool ok = false;
    const double rate = text.toDouble(&ok);
    // Text that is no number counts as 0, so an empty field must be refused by rateProblem()
    // beforehand.
    return ok ? rate : 0.0;
}

std::optional<QString> CessRules::nameProblem(const QString& text)
{
    if (!text.trimmed().isEmpty())
        return std::nullopt;
    return L10n::pick(QStringLiteral("Please enter the Cess name"), QStringLiteral("الرجاء إدخال اسم الرسم"));
}

std::optional<QString> CessRules::rateProblem(const QString& text)
{
    if (!text.isEmpty())
        return std::nullopt;
    return L10n::pick(QStringLiteral("Please enter the Cess rate %"), QStringLiteral("الرجاء إدخال نسبة الرسم %"));
}

nv::json::Json CessRules::putBody(const QString& cessId, const QString& name, const QString& rateText)
{
    const AppData& data = appData();
    nv::json::Json body = requestBody(data.globalAuth, "client_id", data.globalClientId, data.globalBusinessId);
    body["cess_id"] = cessId.toStdString();
    body["cess_name"] = name.toUpper().toStdString();
    body["cess_rate"] = rateOf(rateText);
    return body;
}

nv::json::Json CessRules::listBody()
{
    const AppData& data = appData();
    return requestBody(data.globalAuth, "user_id", data.globalClientId, data.globalBusinessId);
}

nv::json::Json CessRules::deleteBody(const QString& cessId)
{
    // Starts from listBody() to keep "user_id" as the account key, where putBody() uses
    // "client_id".
    nv::json::Json body = listBody();
    body["cess_id"] = cessId.toStdString();
    return body;
}

}  // namespace nv
