#pragma once

#include "sync/core/connectivity_monitor.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QWidget;

namespace nv {

// What the main frame runs of the offline data and synchronisation: the lists filled from the
// cached copies in the settings store at start, the loyalty settings, and the connectivity
// watch with the refresh of each new connection (item count and cess; then the upload of the
// queues, customers, suppliers and a background sign-in that reloads the rights, the items and
// the categories). It belongs to one frame and applies nothing once that frame is gone.
class MainScreenSync : public QObject {
    Q_OBJECT
public:
    explicit MainScreenSync(QWidget* frame);

    // The text of the last connectivity state handled; "Unknown" before the first.
    QString connectionStatus() const { return m_connectionStatus; }
    // Set by a good item count, cleared by a failed one.
    bool inventoryCountOk() const { return m_inventoryCountOk; }

    // Reads the current connectivity once and hands it to updateConnectionStatus.
    QCoro::Task<> initConnectivity();
    // The watch: "none" ends the connection; the first other state of a connection starts
    // its refresh, later ones start nothing.
    void updateConnectionStatus(ConnectivityResult result);

    // The refresh. Each returns once its request is answered; nobody waits for another.
    QCoro::Task<> getInventoryCount();
    QCoro::Task<> getCess();
    QCoro::Task<> getCustomers();
    QCoro::Task<> getVendors();
    QCoro::Task<> userLogin();
    QCoro::Task<> getInventory();
    QCoro::Task<> getProductCategories();

    // Each fills its list of AppData from the settings store after its delay.
    void fetchLocalCustomers();
    void fetchLocalVendors();
    void fetchLocalProductCategories();
    void fetchLocalInventory();
    void fetchLocalCess();
    // From the store, or from the service when the stored reduction rate is missing or 0.
    QCoro::Task<> getLoyaltySettings();

    // The sign-in screen's message after a refused background sign-in.
    static QString signInAgainMessage(bool dataWaits);

    static constexpr std::chrono::milliseconds kSignInAgainDelay{3000};

    // The saved lists the start could not read (said once, when the start's reads have ended).
    enum SavedList { Products = 1, Customers = 2, Categories = 4 };
    int toldUnreadableSaved() const { return m_toldSaved; }
    // The words of that notice.
    static QString savedListsNotice(int unreadable);

Q_SIGNALS:
    // The frame shows what changed.
    void statusChanged();
    // Offline sales went up (in any run): the counter shows the emptied queue.
    void offlineSalesUploaded();
    // The item list was replaced.
    void productsReloaded();

private:
    bool frameShown() const;
    void savedReadEnded();
    QCoro::Task<> readSavedInventory();
    QCoro::Task<> uploadQueues();
    // Customers or suppliers: the list handed to `take`, then its text stored under `storeKey`.
    QCoro::Task<>
    getParties(const char* route, const char* storeKey, const char* what, std::function<void(const QByteArray&)> take);
    QCoro::Task<> signInRefused(bool blocked);
    void noConnectivity();

    QPointer<QWidget> m_frame;
    QString m_connectionStatus{QStringLiteral("Unknown")};
    bool m_inventoryCountOk = false;
    bool m_refusedSignIn = false;
    int m_savedReads = 0;       // saved lists the start still reads
    int m_unreadableSaved = 0;  // SavedList flags, not told yet
    int m_toldSaved = 0;
};

}  // namespace nv
