#pragma once

#include "business_screen/form_page.h"
#include "models/cess_list_model.h"
#include "shell/global/dialogs/loading_state.h"

#include <QCoroTask>

#include <functional>

namespace nv {

// The business's common cess: one row per entry of AppData.globalCessList; for "Admin" an add
// icon, and on each row a delete icon and an arrow to the edit form. The sum of the rates is
// the business cess rate.
class CessList : public RowListPage {
    Q_OBJECT
public:
    explicit CessList(QWidget* parent = nullptr);

    bool onBackPressed() override;
    // Loads from the service unless the cached list holds entries (first show does it).
    void start();
    QCoro::Task<> _getCess();
    void refresh();
    QCoro::Task<> _initRemove(int position, QString name);
    QCoro::Task<> _removeItem(QString cessId, QString name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild() override;
    QWidget* makeRow(int position, const CessListModel& cess);

    bool m_started = false;
};

}  // namespace nv
