#include "shell/api/http_request.h"

#include "shell/api/app_exception.h"
#include "shell/api/with_timeout.h"
#include "platform/timing/time_scale.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace nv {

namespace {

// Objects that may still be inside their own signal when we are done with them.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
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

}  // namespace

QCoro::Task<std::optional<ApiResponse>> sendRequest(QUrl url, std::optional<QByteArray> body,
                                                    std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setRawHeader("Content-type", body ? "application/json; charset=utf-8" : "application/json");
    request.setRawHeader("Accept", "application/json");

    const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(body ? manager->post(request, *body)
                                                                 : manager->get(request));
    // A named awaiter: g++ 12 destroys a temporary awaiter of a co_await twice.
    ReplyEnd end(reply.get(), scaled(timeout));
    if (!co_await end) {
        qDebug("request to %s timed out", qPrintable(url.toDisplayString()));
        reply->abort();
        co_return std::nullopt;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        co_return ApiResponse{status.toInt(), reply->readAll()};
    throw NetworkException(reply->error(), reply->errorString());
}

QCoro::Task<std::optional<ApiResponse>> noAnswer()
{
    co_return std::nullopt;
}

}  // namespace nv
