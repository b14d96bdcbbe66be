#include "shell/api/http_request.h"

#include "shell/api/app_exception.h"
#include "shell/api/with_timeout.h"
#include "platform/timing/time_scale.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace nv {

namespace {

// Objects that may still be inside their own signal when we are done with them.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

class Transfer;

// The requests on their way (UI thread only). Each runs a network thread of its own, which
// must not outlive the program's exit. Never freed: requests ended by endOpenRequests() stay
// listed until the process is gone.
std::vector<Transfer*>& liveTransfers()
{
    static auto* transfers = new std::vector<Transfer*>;
    return *transfers;
}

// A request's manager and its reply, dropped together when the request ends.
class Transfer {
public:
    Transfer() : m_manager(new QNetworkAccessManager) { liveTransfers().push_back(this); }
    ~Transfer()
    {
        auto& transfers = liveTransfers();
        transfers.erase(std::remove(transfers.begin(), transfers.end(), this), transfers.end());
        if (m_reply)
            m_reply->deleteLater();
        if (m_manager)
            m_manager->deleteLater();
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    QNetworkAccessManager* manager() const { return m_manager; }
    QNetworkReply* reply() const { return m_reply; }
    void setReply(QNetworkReply* reply) { m_reply = reply; }

    // At once: the manager's destructor drops its replies, then ends its network thread and
    // waits for it. A request resumed after this (by what was queued before) gets no answer.
    void end() { delete m_manager.data(); }

private:
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
};

// A request body that Qt reads once and cannot rewind. Qt's HTTP layer sends a request
// again by itself when its connection closes before any answer, but only after rewinding
// the body: with this one it fails the request instead (ContentReSendError). An empty one
// holds a GET to one delivery the same way (it then carries "Content-Length: 0"). Qt reads
// it as it is, without a copy of its own that it could rewind, only when the request
// declares its length and disallows buffering.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

    void declareIn(QNetworkRequest& request) const
    {
        request.setHeader(QNetworkRequest::ContentLengthHeader, m_bytes.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_bytes.size() - m_read);
        if (count <= 0)
            return -1;
        std::memcpy(data, m_bytes.constData() + m_read, static_cast<size_t>(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

// Waits for the reply's end or the time-out, whichever comes first (true: the reply ended).
// The coroutine goes on from the event loop, never from inside the reply's or the timer's
// own signal, so it may drop both.
class ReplyEnd {
public:
    ReplyEnd(QNetworkReply* reply, std::chrono::milliseconds timeout)
        : m_reply(reply), m_timeout(timeout), m_state(std::make_shared<State>())
    {
    }

    bool await_ready() const { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        State* state = m_state.get();
        state->timer.setSingleShot(true);
        state->timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(m_reply, &QNetworkReply::finished, &state->timer, [state, handle] {
            state->end(handle, false);
        });
        QObject::connect(&state->timer, &QTimer::timeout, [state, handle] { state->end(handle, true); });
        state->timer.start(m_timeout);
    }
    bool await_resume() const { return !m_state->timedOut; }

private:
    struct State {
        QTimer timer;
        bool ended = false;
        bool timedOut = false;

        void end(std::coroutine_handle<> handle, bool byTimeout)
        {
            if (std::exchange(ended, true))
                return;
            timedOut = byTimeout;
            timer.stop();
            detail::resumeLater(handle);
        }
    };
    QNetworkReply* m_reply;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<State> m_state;
};

std::atomic<int> openCount{0};

// Counts a request from its start to its end, however it ends.
struct OpenRequest {
    OpenRequest() { ++openCount; }
    ~OpenRequest() { --openCount; }
    OpenRequest(const OpenRequest&) = delete;
    OpenRequest& operator=(const OpenRequest&) = delete;
};

}  // namespace

int openRequests()
{
    return openCount.load();
}

void endOpenRequests()
{
    // The transfers stay listed: most of the requests they belong to are never resumed, and
    // stay where the program can see them until it exits.
    for (Transfer* transfer : liveTransfers())
        transfer->end();
}

QCoro::Task<std::optional<ApiResponse>> sendRequest(QUrl url, std::optional<QByteArray> body,
                                                    std::chrono::milliseconds timeout, QByteArray authorization,
                                                    QByteArray contentType)
{
    const OpenRequest open;
    QNetworkRequest request(url);
    if (contentType.isEmpty())
        contentType = body ? "application/json; charset=utf-8" : "application/json";
    request.setRawHeader("Content-type", contentType);
    request.setRawHeader("Accept", "application/json");
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);

    // Declared first so that it goes last: the reply reads it until it ends.
    const std::unique_ptr<OneShotBody, DeleteLater> upload(new OneShotBody(body.value_or(QByteArray())));
    upload->declareIn(request);
    Transfer transfer;
    transfer.setReply(body ? transfer.manager()->post(request, upload.get())
                           : transfer.manager()->sendCustomRequest(request, "GET", upload.get()));
    QNetworkReply* const reply = transfer.reply();
    // A named awaiter: g++ 12 destroys a temporary awaiter of a co_await twice.
    ReplyEnd end(reply, scaledServiceWait(timeout));
    const bool replyEnded = co_await end;
    // Ended with the program (endOpenRequests): the reply is gone, and no answer came.
    if (!transfer.reply())
        co_return std::nullopt;
    if (!replyEnded) {
        qDebug("request to %s timed out", qPrintable(url.toDisplayString()));
        // Dropping the reply (with its manager, below) ends the transfer quietly. An abort()
        // reports a cancellation at once, and the network thread's own report of the
        // transfer's end then comes as a second error of the same reply.
        co_return std::nullopt;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        co_return ApiResponse{status.toInt(), reply->readAll()};
    if (reply->error() == QNetworkReply::ContentReSendError)
        throw NetworkException(reply->error(),
                               QStringLiteral("the connection ended before an answer; the request is not sent again"));
    throw NetworkException(reply->error(), reply->errorString());
}

QCoro::Task<std::optional<ApiResponse>> noAnswer()
{
    co_return std::nullopt;
}

}  // namespace nv
