#pragma once

#include "models/record_table.h"
#include "shell/api/api_conventions.h"
#include "shell/api/call_api.h"
#include "shell/api/with_timeout.h"

#include "platform/json/read_error.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>

#include <chrono>
#include <exception>
#include <optional>

namespace nv {

// How a list answer that holds records which do not read is taken. One rule for the whole
// program: a list is used in part only where it serves to pick one record (a user, a
// business, a product category) and nothing is summed, printed, sold from or kept on the
// device from it; every other list (items, customers, suppliers, sales, returns, estimates,
// payments, cess) keeps what it had, so no total and no document is made from part of a list.
enum class PartlyRead {
    KeepOld,      // the whole answer is refused: the screen keeps its rows
    UseReadable,  // the records that read are used; the others are named
};
PartlyRead partlyReadRuleFor(QStringView route);

// How one list answer came, as the screens tell it apart.
struct ListStatus {
    enum class Outcome {
        Loaded,        // status 200 and a list that reads (see `skipped`)
        NoConnection,  // no answer, a time-out
        Unreadable,    // status 200 and an answer that is not such a list
        Refused,       // status 200 and an action answer ("response", "message") in its place
        OtherStatus,   // an answer of another status: the service is there
    };
    Outcome outcome = Outcome::NoConnection;
    // Unreadable: where the answer went wrong; Loaded with records left out: where the first did.
    std::optional<json::ReadError> error;
    qsizetype skipped = 0;
    ActionAnswer refusal;       // Refused
    StatusAnswer statusAnswer;  // OtherStatus

    bool loaded() const { return outcome == Outcome::Loaded; }
    bool partly() const { return loaded() && skipped > 0; }
};

template <class Record>
struct ListAnswer : ListStatus {
    QList<Record> records;

    explicit operator bool() const { return loaded(); }
    // For the callers that only tell a list from none.
    operator std::optional<QList<Record>>() &&
    {
        if (!loaded())
            return std::nullopt;
        return std::move(records);
    }
    QList<Record>& operator*() { return records; }
    const QList<Record>& operator*() const { return records; }
    QList<Record>* operator->() { return &records; }
};

// Where an answer that does not read first goes wrong, for the user: `record 4, key "unit_price"`,
// `key "role"`, or that it is not in the form the program reads.
QString placeOf(const json::ReadError& error);

namespace list_answer {

// An answer of status 200 that is not the list: an action answer ("response", "message") that
// says no, else an unreadable one. Throws nothing.
ListStatus::Outcome notAList(const QByteArray& body, ActionAnswer& refusal);

}  // namespace list_answer

// The answer read by the rule of its route.
template <class Record>
ListAnswer<Record> readListAnswer(const std::optional<ApiResponse>& answer, PartlyRead rule)
{
    ListAnswer<Record> out;
    if (!answer)
        return out;
    if (answer->status != 200) {
        out.outcome = ListStatus::Outcome::OtherStatus;
        out.statusAnswer = statusAnswerOf(*answer);
        return out;
    }
    try {
        if (rule == PartlyRead::UseReadable) {
            models::ReadableRecords readable;
            out.records = models::readReadableList<Record>(answer->body, readable);
            out.skipped = readable.skipped;
            out.error = std::move(readable.firstBad);
        } else {
            out.records = models::readList<Record>(answer->body);
        }
        out.outcome = ListStatus::Outcome::Loaded;
    } catch (const json::ReadError& e) {
        out.records.clear();
        out.skipped = 0;
        out.error = e;
        out.outcome = list_answer::notAList(answer->body, out.refusal);
    }
    return out;
}

// How long a list route may take: the client's 15 s or the reports' 180 s.
enum class ListWait { Post, Report };

// Posts a list route (within `bound` too, when given) and reads its answer by the route's rule.
// Never throws.
template <class Record>
QCoro::Task<ListAnswer<Record>> fetchRecords(
    json::Json body, QString route, ListWait wait = ListWait::Post,
    std::optional<std::chrono::milliseconds> bound = std::nullopt)
{
    std::optional<ApiResponse> answer;
    try {
        const CallApi api;
        QCoro::Task<std::optional<ApiResponse>> request =
            wait == ListWait::Report ? api.postDataToReport(body, route) : api.postData(body, route);
        if (bound)
            request = withTimeout(std::move(request), *bound);
        answer = co_await std::move(request);
    } catch (const std::exception&) {
        co_return ListAnswer<Record>{};
    }
    co_return readListAnswer<Record>(answer, partlyReadRuleFor(route));
}

}  // namespace nv
