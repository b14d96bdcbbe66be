#include "shell/api/http_request.h"

#include "shell/api/app_exception.h"
#include "shell/api/with_timeout.h"
#include "platform/timing/background_work.h"
#include "platform/timing/resume_later.h"
#include "platform/timing/time_scale.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <zlib.h>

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

// What Qt's own decoding refuses, kept: beyond 10 MiB, an answer may grow at most 40-fold.
constexpr qsizetype kInflateFreely = 10 * 1024 * 1024;
constexpr qsizetype kMaxInflateRatio = 40;
// Room after the text for the JSON reader to read it where it is.
constexpr qsizetype kReadRoom = 64;
// An answer at least this long is put together on the background thread.
constexpr qsizetype kJoinInBackground = 1024 * 1024;
// What the reply holds is taken at most this much at a time, and the rest at the event loop's
// next turn: a long answer that came at once is not copied in one stop of the UI thread.
constexpr qint64 kPieceBytes = 1024 * 1024;

// Resumes the coroutine at the event loop's next turn.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { resumeLater(handle); }
    void await_resume() const noexcept {}
};

// An answer's body in the pieces it came in: kept as they are on the UI thread, so that a long
// list costs this thread neither a buffer of its size nor a copy into it.
struct Pieces {
    std::vector<QByteArray> parts;
    qsizetype size = 0;

    // The next piece of what the reply holds.
    void takeFrom(QNetworkReply* reply)
    {
        const qint64 length = std::min(kPieceBytes, reply->bytesAvailable());
        if (length <= 0)
            return;
        QByteArray part = reply->read(length);
        size += part.size();
        parts.push_back(std::move(part));
    }
    // The body whole, with room after it (none when it is empty).
    QByteArray joined() const
    {
        QByteArray out;
        if (size == 0)
            return out;
        out.reserve(size + kReadRoom);
        for (const QByteArray& part : parts)
            out.append(part);
        return out;
    }
};

// A gzip or zlib body as it was before compression; none when it does not decode whole, or
// grows beyond the bound above.
std::optional<QByteArray> inflated(const QByteArray& packed)
{
    z_stream stream{};
    // 15 window bits, +32: gzip or zlib, as its header says.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return std::nullopt;
    const auto end = qScopeGuard([&stream] { inflateEnd(&stream); });
    const qsizetype limit = std::max(kInflateFreely, packed.size() * kMaxInflateRatio);
    // A gzip body ends with its length (modulo 4 GiB): room for all of it at once.
    qsizetype expected = packed.size() * 8;
    if (packed.size() >= 18 && uchar(packed[0]) == 0x1f && uchar(packed[1]) == 0x8b) {
        const auto* tail = reinterpret_cast<const uchar*>(packed.constData() + packed.size() - 4);
        expected = qsizetype(tail[0]) | qsizetype(tail[1]) << 8 | qsizetype(tail[2]) << 16 | qsizetype(tail[3]) << 24;
    }
    QByteArray out;
    out.resize(std::clamp<qsizetype>(expected, 64 * 1024, limit) + kReadRoom);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (qsizetype(stream.total_out) == out.size()) {
            if (out.size() >= limit)
                return std::nullopt;
            out.resize(std::min(out.size() * 2, limit));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(std::min<qsizetype>(out.size() - qsizetype(stream.total_out), 1 << 30));
        result = inflate(&stream, Z_NO_FLUSH);
    }
    if (result != Z_STREAM_END || stream.avail_in != 0)
        return std::nullopt;
    out.resize(qsizetype(stream.total_out));
    return out;
}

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
    // Named here, Qt leaves a compressed answer as it came (it would decode it on this thread,
    // a long list for hundreds of milliseconds): it is decoded on the background thread below.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);

    // Declared first so that it goes last: the reply reads it until it ends.
    const std::unique_ptr<OneShotBody, DeleteLater> upload(new OneShotBody(body.value_or(QByteArray())));
    upload->declareIn(request);
    Transfer transfer;
    transfer.setReply(body ? transfer.manager()->post(request, upload.get())
                           : transfer.manager()->sendCustomRequest(request, "GET", upload.get()));
    QNetworkReply* const reply = transfer.reply();
    // The answer is taken a piece at a time as it comes, rather than copied whole at its end:
    // a long list arrives without a long stop of this thread.
    const auto received = std::make_shared<Pieces>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received] { received->takeFrom(reply); });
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
    if (status.isValid()) {
        for (received->takeFrom(reply); reply->bytesAvailable() > 0; received->takeFrom(reply)) {
            // A named awaiter, as above.
            const NextTurn turn;
            co_await turn;
            // Ended with the program meanwhile.
            if (!transfer.reply())
                co_return std::nullopt;
        }
        ApiResponse answer{status.toInt(), {}};
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const bool packed = encoding == "gzip" || encoding == "deflate";
        if (!packed && received->size < kJoinInBackground) {
            answer.body = received->joined();
            co_return answer;
        }
        // The pieces go with the job, and are let go there.
        QCoro::Task<std::optional<QByteArray>> decoding =
            BackgroundWork::run<std::optional<QByteArray>>([pieces = std::move(*received), packed] {
                return packed ? inflated(pieces.joined()) : std::optional<QByteArray>(pieces.joined());
            });
        std::optional<QByteArray> plain = co_await std::move(decoding);
        if (!plain)
            throw NetworkException(QNetworkReply::ProtocolFailure,
                                   QStringLiteral("the answer's compressed body cannot be decoded"));
        answer.body = std::move(*plain);
        co_return answer;
    }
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
