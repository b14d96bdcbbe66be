/*
 * Builds the first keys of request bodies and reads answers under shared rules. requireStatusOk
 * lets only a status 200 body through and throws for the rest; readActionAnswer and answerObject
 * parse such a body, the first into strings of its own, the second into a view of a shared
 * reader's document. statusAnswerOf makes a short text to show out of an answer, trying it as an
 * action answer first and as a page or plain text second.
 */
#include "shell/api/api_conventions.h"

#include "shell/api/app_exception.h"

#include "shell/l10n/app_localizations.h"

#include "platform/json/json_reader.h"

#include <QRegularExpression>

#include <simdjson.h>

namespace nv {

nv::json::Json requestBody(const QString& auth, const char* idKey, const QString& callerId,
                           const std::optional<QString>& businessId)
{
    nv::json::Json body = nv::json::Json::object();
    body["auth"] = auth.toStdString();
    body[idKey] = callerId.toStdString();
    if (businessId)
        body["business_id"] = businessId->toStdString();
    return body;
}

namespace {

// At most this many characters of what an answer says are shown.
constexpr qsizetype kSaidAtMost = 240;

QString cut(QString text)
{
    text = text.simplified();
    if (text.size() > kSaidAtMost) {
        // One place is kept for the ellipsis: a text of 300 characters becomes 239 and the
        // ellipsis, 240 in all.
        text.truncate(kSaidAtMost - 1);
        text += QChar(0x2026);
    }
    return text;
}

// The words of a body that is not an action answer: the text of a page without its markup,
// or the text itself.
QString wordsOf(const QByteArray& body)
{
    // Enough of the head for a page's title and first words; the rest is never shown.
    QString text = QString::fromUtf8(body.left(16 * 1024));
    if (text.contains(QLatin1Char('<'))) {
        // The end of the text also counts as a closing tag, since the 16 KiB cut can fall inside a
        // script, whose code would otherwise be shown as words.
        static const QRegularExpression hidden(
            QStringLiteral("<(script|style|head)\\b.*?(</\\1\\s*>|$)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression title(
            QStringLiteral("<title[^>]*>(.*?)</title"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*(>|$)"));
        // Read before the next line removes the head, and the title with it.
        const QString heading = title.match(text).captured(1).simplified();
        text.remove(hidden).replace(tag, QStringLiteral(" "));
        text = text.simplified();
        // A page that repeats its title as its heading says it once.
        if (!heading.isEmpty() && !text.startsWith(heading))
            text = heading + QLatin1String(": ") + text;
    }
    text.remove(QRegularExpression(QStringLiteral("[\\x00-\\x08\\x0b\\x0c\\x0e-\\x1f\\x7f]")));
    return text;
}

}  // namespace

StatusAnswer statusAnswerOf(const ApiResponse& answer)
{
    StatusAnswer said{answer.status, {}};
    try {
        // JSON without both text members throws as well, so {"error":"x"} is shown as it came. An
        // empty "message" does not throw and stays empty.
        said.message = cut(readActionAnswer(answer.body).message);
    } catch (const std::exception&) {
        said.message = cut(wordsOf(answer.body));
    }
    return said;
}

QString StatusAnswer::title() const
{
    return isFault() ? L10n::pick(QStringLiteral("THE SERVICE HAD A FAULT"), QStringLiteral("حدث عطل في الخدمة"))
                     : L10n::pick(QStringLiteral("REFUSED BY THE SERVICE"), QStringLiteral("رفضته الخدمة"));
}

QString StatusAnswer::text() const
{
    const QString code = QString::number(status);
    if (message.isEmpty())
        return L10n::pick(
                   QStringLiteral("The service answered with status %1."), QStringLiteral("ردّت الخدمة بالحالة %1."))
            .arg(code);
    // Both values go in through one arg call, so a "%1" inside the service's own message stays as
    // it is; a second chained call would replace it.
    return L10n::pick(
               QStringLiteral("The service answered with status %1: %2"), QStringLiteral("ردّت الخدمة بالحالة %1: %2"))
        .arg(code, message);
}

QByteArray requireStatusOk(const std::optional<ApiResponse>& answer)
{
    if (!answer)
        throw NoInternetException();
    if (answer->status != 200)
        throw StatusAnswerException(statusAnswerOf(*answer));
    return answer->body;
}

namespace {

QString textMember(simdjson::dom::object object, const char* key)
{
    std::string_view text;
    // A missing key and a value of another type both end here, because simdjson carries the
    // lookup's error through to get().
    if (object[key].get_string().get(text) != simdjson::SUCCESS)
        throw AnswerFormatException(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ActionAnswer readActionAnswer(const QByteArray& body)
{
    // Separate from the reader that answerObject uses, so this parse does not invalidate an object
    // a caller still holds from there.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(body.constData(), static_cast<size_t>(body.size())).get_object().get(object) != simdjson::SUCCESS)
        throw AnswerFormatException(QStringLiteral("the answer is not a JSON object"));
    return ActionAnswer{textMember(object, "response"), textMember(object, "message")};
}

simdjson::dom::object answerObject(const QByteArray& body)
{
    simdjson::dom::object object;
    if (json::Reader::shared().parse(std::string_view(body.constData(), size_t(body.size()))).get(object)
        != simdjson::SUCCESS)
        throw AnswerFormatException(QStringLiteral("the answer is not a JSON object"));
    return object;
}

}  // namespace nv
