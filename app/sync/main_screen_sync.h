#pragma once

#include "sync/connectivity_monitor.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace nv {

// What the main frame starts of the offline data and synchronisation: the connectivity
// watch, the lists filled from the cached copies in the settings store, and the loyalty
// settings. It belongs to one frame and does nothing once that frame is gone.
class MainScreenSync : public QObject {
    Q_OBJECT
public:
    explicit MainScreenSync(QWidget* frame);

    // The text of the last connectivity state handled; "Unknown" before the first.
    QString connectionStatus() const { return m_connectionStatus; }

    // Reads the current connectivity once and hands it to updateConnectionStatus.
    QCoro::Task<> initConnectivity();
    void updateConnectionStatus(ConnectivityResult result);

    // Each fills its list of AppData from the settings store after its delay.
    void fetchLocalCustomers();
    void fetchLocalVendors();
    void fetchLocalProductCategories();
    void fetchLocalInventory();
    void fetchLocalCess();
    // From the store, or from the service when the stored reduction rate is missing or 0.
    QCoro::Task<> getLoyaltySettings();

Q_SIGNALS:
    // The frame shows what changed.
    void statusChanged();
    // A new connection: the refresh of the master data and the upload of the queues begin here.
    void refreshRequested();

private:
    bool frameShown() const;

    QPointer<QWidget> m_frame;
    QString m_connectionStatus{QStringLiteral("Unknown")};
};

}  // namespace nv
