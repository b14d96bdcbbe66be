/*
 * Runs the blocking CUPS calls on worker threads and resumes the link's coroutines with the
 * result. checkQueue and printRaw answer with an empty string on success and otherwise with the
 * reason, which the link keeps in m_lastError. send needs a target from an earlier connectPrinter,
 * but not a successful one: it tests m_target, not m_connected.
 */
#include "platform/printer_link/usb_link.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <cups/cups.h>

namespace nv {
namespace {

struct QueueList {
    QList<FoundPrinter> printers;
};

QueueList listQueues()
{
    QueueList list;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i)
        list.printers << FoundPrinter{QString::fromUtf8(dests[i].name), {}, {}, {}};
    // The names were copied into QStrings above, so the array CUPS allocated can go.
    cupsFreeDests(count, dests);
    return list;
}

// Empty when the queue can take a job, else why not.
QString checkQueue(const QByteArray& name)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return QStringLiteral("no print queue named ") + QString::fromUtf8(name);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    // state points into dest, so it is compared before dest is freed. In IPP 5 means stopped; idle
    // (3), processing (4) or no state at all passes.
    const bool stopped = state && QByteArray(state) == "5";
    cupsFreeDests(1, dest);
    return stopped ? QStringLiteral("the print queue is stopped") : QString();
}

// The steps build on each other: create the job, open its one document, write, finish. CUPS
// returns job 0 when none was created.
QString printRaw(const QByteArray& name, const QByteArray& bytes)
{
    cups_option_t* options = nullptr;
    int count = cupsAddOption("raw", "true", 0, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), "Norvado receipt", count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        return QString::fromUtf8(cupsLastErrorString());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, "receipt", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        return QString::fromUtf8(cupsLastErrorString());
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<size_t>(bytes.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        return QString::fromUtf8(cupsLastErrorString());
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        return QString::fromUtf8(cupsLastErrorString());
    return {};
}

}  // namespace

void UsbLink::startDiscovery(const QStringList&)
{
    QPointer<UsbLink> self(this);
    // The spooler may take its time to answer; the screen goes on meanwhile.
    auto future = QtConcurrent::run(listQueues);
    // The state comes in as parameters, which the coroutine frame keeps; captures would die with
    // this temporary lambda at the first suspension.
    [](QPointer<UsbLink> self, QFuture<QueueList> future) -> QCoro::Task<> {
        const QueueList list = co_await future;
        if (!self)
            co_return;
        for (const FoundPrinter& printer : list.printers)
            Q_EMIT self->found(printer);
        Q_EMIT self->discoveryFinished();
    }(self, future);
}

QCoro::Task<bool> UsbLink::connectPrinter(QString target)
{
    QPointer<UsbLink> self(this);
    m_target = target;
    m_connected = false;
    const QString problem = co_await QtConcurrent::run(checkQueue, target.toUtf8());
    // Another connectPrinter may have run during the wait: if A was asked, then B, the answer for
    // A is dropped here and B's state stands.
    if (!self || m_target != target)
        co_return false;
    m_lastError = problem;
    m_connected = problem.isEmpty();
    Q_EMIT statusChanged(m_connected ? LinkStatus::Connected : LinkStatus::None);
    co_return m_connected;
}

QCoro::Task<bool> UsbLink::send(QByteArray bytes)
{
    QPointer<UsbLink> self(this);
    if (m_target.isEmpty()) {
        m_lastError = QStringLiteral("no printer chosen");
        co_return false;
    }
    const QString problem = co_await QtConcurrent::run(printRaw, m_target.toUtf8(), bytes);
    if (!self)
        co_return false;
    m_lastError = problem;
    // Only a link that was up reports its loss; one already down just records the reason.
    if (!problem.isEmpty() && m_connected) {
        m_connected = false;
        Q_EMIT statusChanged(LinkStatus::None);
    }
    co_return problem.isEmpty();
}

QCoro::Task<> UsbLink::disconnectPrinter()
{
    m_connected = false;
    co_return;
}

}  // namespace nv

#include "moc_usb_link.cpp"
