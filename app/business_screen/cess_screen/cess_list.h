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
class CessList : public FormPage {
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
    void _setLoadingFalse();

    bool isLoading = true;
    bool isBusy = false;

    QList<QWidget*> rows() const { return m_rows; }
    QToolButton* addButton() const { return m_add; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* makeRow(int position, const CessListModel& cess);

    LoadingState m_loading{this, [this] { rebuild(); }};
    bool m_started = false;
    QToolButton* m_add = nullptr;
    QWidget* m_spinner = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<QWidget*> m_rows;
};

}  // namespace nv
