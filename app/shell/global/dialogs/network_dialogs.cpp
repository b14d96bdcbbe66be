#include "shell/global/dialogs/network_dialogs.h"

#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace nv {

NetworkDialog::NetworkDialog(QWidget* screen, const NetworkDialogOptions& options, std::function<void()> retry)
    : m_options(options)
    , m_retry(std::move(retry))
    , m_screenShown(Mounted::orNoScreen(screen))
{
    setObjectName(QStringLiteral("NetworkDialog"));
    setTitle(options.title.value_or(QString()), true);
    if (options.closeIcon) {
        connect(addCloseIcon(), &QToolButton::clicked, this, [this] {
            if (!m_screenShown)
                return dismiss();
            if (m_options.onClose)
                m_options.onClose();
            dismiss();
        });
    }
    setMessage(options.message.value_or(QString()));
    m_action = addButton(options.buttonText.value_or(QString()), ButtonStyle::Filled, 95);
    m_action->setEnabled(options.retryEnabled);
    connect(m_action, &QPushButton::clicked, this, &NetworkDialog::onAction);
}

NetworkDialog* NetworkDialog::open(QWidget* context, NetworkDialogOptions options, std::function<void()> retry)
{
    AppData& app = AppData::instance();
    if (!options.title)
        options.title = app.globalNoInternetTitle;
    if (!options.message)
        options.message = app.globalNoInternetMessage;
    if (!options.buttonText)
        options.buttonText = L10n::pick(QStringLiteral("Retry"), QStringLiteral("حاول مجددا"));
    auto* dialog = new NetworkDialog(context, options, std::move(retry));
    ModalOverlay* overlay = ModalOverlay::open(context, dialog, {false, !options.refuseBack});
    return overlay ? dialog : nullptr;
}

DialogAwaiter NetworkDialog::closed() const
{
    return overlay()->result();
}

void NetworkDialog::setRetryEnabled(bool enabled)
{
    m_action->setEnabled(enabled);
}

void NetworkDialog::onAction()
{
    if (!m_screenShown || !m_retry)
        return dismiss();
    // Hold what the retry needs: closing the dialog deletes this panel later.
    auto retry = m_retry;
    if (m_options.closeBeforeRetry) {
        dismiss();
        retry();
    } else {
        retry();
        dismiss();
    }
}

QCoro::Task<> globalNoConnectivity(QWidget* context, std::function<void()> retry)
{
    NetworkDialog* dialog = NetworkDialog::open(context, {}, std::move(retry));
    if (dialog)
        co_await dialog->closed();
}

QCoro::Task<> globalNetworkIssue(QWidget* context)
{
    AppData& app = AppData::instance();
    NetworkDialogOptions options;
    options.title = app.globalNetworkIssueTitle;
    options.message = app.globalNetworkIssueMessage;
    options.buttonText = L10n::pick(QStringLiteral("OK"), QStringLiteral("موافق"));
    NetworkDialog* dialog = NetworkDialog::open(context, options, nullptr);
    if (dialog)
        co_await dialog->closed();
}

QCoro::Task<> globalConnectivityIssue(QWidget* context, QString title, QString message, std::function<void()> retry)
{
    NetworkDialogOptions options;
    options.title = title;
    options.message = message;
    NetworkDialog* dialog = NetworkDialog::open(context, options, std::move(retry));
    if (dialog)
        co_await dialog->closed();
}

NetworkDialog* noConnectivity(QWidget* screen, std::function<void()> retry, NetworkDialogOptions options)
{
    return NetworkDialog::open(screen, std::move(options), std::move(retry));
}

}  // namespace nv
