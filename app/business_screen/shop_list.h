#pragma once

#include "business_screen/form_page.h"
#include "models/shop_list_model.h"
#include "shell/global/dialogs/loading_state.h"
#include "sync/core/offline_sync.h"

#include <QCoroTask>

namespace nv {

// The businesses of the account ("get-shops"). A tap uploads what waits offline (products,
// sales, estimates) and then selects the business: the first selection opens the main frame; a
// change of business, once confirmed, clears the settings store but the printer keys and the
// business's part of AppData, selects the new business and starts again at the splash screen.
// A change is refused with a notice while anything queued cannot be uploaded, so nothing that
// waits offline is lost.
class ShopList : public RowListPage {
    Q_OBJECT
public:
    explicit ShopList(QWidget* parent = nullptr);

    bool onBackPressed() override;
    QCoro::Task<> _shopList();
    // The tap sequence for the row at `index`.
    QCoro::Task<> onTap(int index);
    QCoro::Task<> _conformChangeShop(QString businessId);
    QCoro::Task<> _clearCurrentShop(QString businessId);
    // Selects the business; on success opens the main frame (a first selection) or starts
    // again at the splash screen (a change). A lost connection shows the no-connection dialog,
    // whose Retry selects it again.
    QCoro::Task<> _selectShop(QString businessId, bool change);
    static void _clearGlobalVariables();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild() override;
    QWidget* makeRow(int index, const ShopListModel& shop);
    // Tells why the queues are still waiting; the change does not go on.
    void reportUploadStop(const OfflineSync::Result& result);
    void startAgain();

    bool m_started = false;
};

}  // namespace nv
