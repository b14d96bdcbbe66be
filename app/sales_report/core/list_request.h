#pragma once

#include "models/record_table.h"
#include "shell/api/call_api.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace nv {

// How long a list route may take: the client's 15 s or the reports' 180 s.
enum class ListWait { Post, Report };

// Posts a list route and reads the answer's records; nothing when the answer does not come,
// is not 200, or is not an array of such records.
template<typename Record>
QCoro::Task<std::optional<QList<Record>>> fetchRecords(json::Json body, QString route, ListWait wait = ListWait::Post)
{
    std::optional<ApiResponse> answer;
    try {
        const CallApi api;
        if (wait == ListWait::Report)
            answer = co_await api.postDataToReport(body, route);
        else
            answer = co_await api.postData(body, route);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    QList<Record> records;
    if (!models::tryReadList(answer->body, records))
        co_return std::nullopt;
    co_return records;
}

// "auth", "user_id" and "business_id" of the signed-in business: how the lists' bodies begin.
json::Json businessRequest();

// Which of the loads of one list is the newest: the answer of an older one is dropped, and
// the list stays busy until the last one has ended.
class LoadSequence {
public:
    int begin()
    {
        ++m_running;
        return ++m_latest;
    }
    // Ends a load; true when its answer is the newest one's.
    bool end(int ticket)
    {
        if (m_running > 0)
            --m_running;
        return ticket == m_latest;
    }
    bool running() const { return m_running > 0; }

private:
    int m_latest = 0;
    int m_running = 0;
};

}  // namespace nv
