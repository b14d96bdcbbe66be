#pragma once

#include "models/customer_list_model.h"
#include "shell/utils/navigator.h"

#include <QAbstractTableModel>

class QLabel;

namespace nv {

class DataTable;

// The redemptions of one customer, in the record's order.
class RedeemedPointsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RedeemedPointsModel(QList<CustomerLoyaltyRedeemedList> list, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    static QString getDataCell(const CustomerLoyaltyRedeemedList& entry, int column);

private:
    QList<CustomerLoyaltyRedeemedList> m_list;
};

// The points a customer redeemed, with the points available and the total redeemed; it
// shows what the customer record brought and asks the service nothing.
class LoyaltyRedeemed : public Page {
    Q_OBJECT
public:
    LoyaltyRedeemed(double availablePoints, QString name, CustomerListModel customer, QWidget* parent = nullptr);

    bool onBackPressed() override;
    double redeemedTotal() const { return m_total; }
    DataTable* table() const { return m_table; }
    QLabel* summary() const { return m_summary; }

private:
    double m_total = 0.0;
    DataTable* m_table = nullptr;
    QLabel* m_summary = nullptr;
};

}  // namespace nv
