#pragma once

#include "customers_screen/account_payments_page.h"
#include "customers_screen/core/receipt_rules.h"
#include "shell/lists/date_range_filter.h"

class QLabel;

namespace nv {

struct VendorPaymentsModel;
template <class Payment>
class PaymentsTableModel;

// The payments made to suppliers in a date range, of one supplier (its map from the supplier
// list) or of every supplier (a map of empty texts, from the More screen), with their count,
// totals and the statements. Of loads that overlap, the newest one's answer is shown.
class VendorPayments : public AccountPaymentsPage {
    Q_OBJECT
public:
    explicit VendorPayments(QMap<QString, QString> supplier, QWidget* parent = nullptr);
    ~VendorPayments() override;

    const QMap<QString, QString>& supplier() const { return party(); }

    QCoro::Task<> _paymentList();
    void _exportPdfVendorReceiptsForAll();
    void _exportPdfVendorReceipts();

    QLabel* supplierLine() const { return m_supplierLine; }

private:
    QCoro::Task<> load() override { return _paymentList(); }
    qsizetype listSize() const override;
    void exportStatement(bool oneSupplier) override;

    QLabel* m_supplierLine = nullptr;
    PaymentsTableModel<VendorPaymentsModel>* m_model = nullptr;
};

}  // namespace nv
