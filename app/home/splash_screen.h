#pragma once

#include "shell/global/dialogs/dialog_panel.h"
#include "shell/global/dialogs/network_dialogs.h"
#include "shell/utils/navigator.h"

#include <QCoroTask>

#include <chrono>

class QLabel;

namespace nv {

// The first page of every start: logo, version and caption while it checks the version,
// loads the auth configuration and restores the stored sign-in and business; then it gives
// its place to the sign-in screen, the main frame, the business list or the first-business
// form.
class SplashScreen : public Page {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    bool onBackPressed() override { return false; }

    QLabel* caption() const { return m_caption; }
    // The dialogs while they are open (the first also when it tells of an unreadable answer).
    NetworkDialog* noConnectionDialog() const;
    DialogPanel* updateDialog() const;

    // The pauses before it leaves: to the sign-in screen, after a confirmed or found
    // business, and after a failed confirmation.
    static constexpr std::chrono::milliseconds signInDelay{3000};
    static constexpr std::chrono::milliseconds businessDelay{1000};
    static constexpr std::chrono::milliseconds unconfirmedDelay{3000};

    // The settings keys of which any one means a business is stored.
    static const QStringList& storedBusinessKeys();

private:
    void initState();
    void build();
    void getInvoiceData();
    QCoro::Task<> start();
    QCoro::Task<> getSecureAuthStep();
    void userLogin();
    void getBusinessId();
    QCoro::Task<> getCurrentShopDetails();
    QCoro::Task<> lookUpBusiness();
    void noConnectivity();
    // The service answered with another status: the status dialog with the same Retry and close.
    void statusAnswer(const StatusAnswer& answer);
    // The configuration came but cannot be kept (a full disk): said, with Retry.
    void storeFailed();
    // The no-connection dialog's twin for an answer that came but does not read.
    void unreadableAnswer(const QString& what, const json::ReadError& error);
    void showUpdateDialog(const QString& version);
    // Runs `then` after the pause, while the page is still shown.
    void goToLogin();

    QLabel* m_caption = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_copyright = nullptr;
    QPointer<NetworkDialog> m_noConnection;
    QPointer<DialogPanel> m_update;
    int m_year = 0;
};

}  // namespace nv
