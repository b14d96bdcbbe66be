#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace nv {

enum class PrinterKind { Bluetooth, Usb, Network };
// What the status streams report: a link came up, or it is gone.
enum class LinkStatus { None, Connecting, Connected };

// A printer that discovery reported, with what its link needs to reach it: the queue name of
// a USB printer, the address of a Bluetooth or network one.
struct FoundPrinter {
    QString name;
    QString address;
    QString vendorId;
    QString productId;
};

// The way to one kind of receipt printer. Tests put a fake in place of a real one
// (PrinterManager::replaceLink).
class PrinterLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual PrinterKind kind() const = 0;
    // Reports each printer with found(), then discoveryFinished(). `hints` are addresses worth
    // trying besides those the link finds by itself (network: the remembered address).
    virtual void startDiscovery(const QStringList& hints) = 0;
    virtual void stopDiscovery() {}
    // True once the printer named by `target` can take a job.
    virtual QCoro::Task<bool> connectPrinter(QString target) = 0;
    // The whole job in one piece; connects again to the last target when the link is down.
    virtual QCoro::Task<bool> send(QByteArray bytes) = 0;
    // A disconnect the program asks for is not reported on the status stream.
    virtual QCoro::Task<> disconnectPrinter() = 0;
    virtual bool isConnected() const = 0;
    // Why the last connect or send failed, for the debug log.
    QString lastError() const { return m_lastError; }
    // What the last connect was to: a queue name or an address.
    QString target() const { return m_target; }

Q_SIGNALS:
    void found(const nv::FoundPrinter& printer);
    void discoveryFinished();
    void statusChanged(nv::LinkStatus status);

protected:
    QString m_lastError;
    QString m_target;
};

QString printerKindName(PrinterKind kind);

}  // namespace nv
