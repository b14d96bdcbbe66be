#pragma once

#include "customers_screen/account_list_page.h"

#include <memory>

class QFrame;

namespace nv {

struct VendorListModel;

// The supplier accounts of the business: AppData.globalVendors as tiles with their balances,
// searched through the service, with each supplier's purchases, purchase returns, payments,
// payment entry and edit form, and the add form.
class VendorList : public AccountListPage {
    Q_OBJECT
public:
    explicit VendorList(QWidget* parent = nullptr);
    ~VendorList() override;

    // Loads the suppliers with the search as it stands into AppData.globalVendors; a failure
    // keeps what the list held and offers Retry.
    QCoro::Task<> _fetchSuppliers();

    bool isFirstLoad() const { return m_firstLoad; }

    // What a tile's buttons and the add button do, each by its right, by the supplier's place
    // in the list.
    void openAdd();
    // After an add: the search cleared, the list loaded, the new supplier's tile in view.
    QCoro::Task<> showAdded(QString vendorId);
    void openPayment(int index);
    void openEdit(int index);
    void openPurchases(int index);
    void openReturns(int index);
    void openPayments(int index);

private:
    QCoro::Task<> load() override { return _fetchSuppliers(); }
    QWidget* makeTile(int index, QWidget* parent) override;
    qsizetype listSize() const override;
    QFrame* buildTile(const VendorListModel& v, int index, QWidget* parent);
    static int listed(const QString& vendorId);
    // A tile's height at the list's width: its lines (a name and an address of up to three
    // lines each, the e-mail where there is one) and its buttons, without a band to spare.
    int tileHeightFor(int index, int width);
    static QString nameText(const VendorListModel& v);
    static QString addressText(const VendorListModel& v);

    std::unique_ptr<QFrame> m_probe;
};

}  // namespace nv
