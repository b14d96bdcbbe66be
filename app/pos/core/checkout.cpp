#include "pos/core/checkout.h"

#include "models/customer_list_model.h"
#include "platform/decimal/number_format.h"
#include "pos/core/basket.h"
#include "printing/core/payment_link.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

#include <cmath>

namespace nv {

namespace {

QString money(double v) { return NumberFormat::money(v); }
QString tr2(const char* en, const char* ar) { return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar)); }

}  // namespace

bool isCashCustomer(const QString& customerId)
{
    return CustomerListModel::isCashParty(customerId);
}

QStringList paymentModes(const QString& customerId)
{
    QStringList modes{QStringLiteral("CASH")};
    if (!isCashCustomer(customerId))
        modes << QStringLiteral("CREDIT");
    modes << QStringLiteral("  UPI  ") << QStringLiteral("CARD") << QStringLiteral("NETBANK") << QStringLiteral("CHEQUE")
          << QStringLiteral("  DD  ");
    return modes;
}

double Checkout::billTotal() const
{
    const AppData& d = m_data;
    return d.globalTaxInclusivePrice ? d.globalSalesSubTotal + d.globalTotalCessTaxIncl + d.globalAdditionalTaxInclCess
                                     : d.globalSalesNetAmount;
}

double Checkout::percentOf(double amount) const
{
    const double s = m_data.globalSalesSubTotal;
    if (!(std::abs(s) > 1e-9) || !std::isfinite(amount))
        return 0.0;
    return amount / s * 100;
}

double Checkout::billDiscountOf(const QString& amountText) const
{
    const double a = amountText.toDouble();
    return m_data.globalSalesSubTotal > 0 && std::isfinite(a) ? a : 0.0;
}

double Checkout::taxOff(double percent) const
{
    return m_data.globalSalesTaxTotal * percent / 100;
}

double Checkout::discountedBill(double amount, double percent) const
{
    const AppData& d = m_data;
    if (d.globalTaxInclusivePrice) {
        const double s = d.globalSalesSubTotal;
        const double ci = d.globalTotalCessTaxIncl;
        const double ai = d.globalAdditionalTaxInclCess;
        return s - amount + (ci - amount * d.globalCessRate / 100) + (ai - percent * ai / 100);
    }
    return d.globalSalesNetAmount - (amount + taxOff(percent));
}

namespace {

bool taxed(const AppData& d) { return taxKindOf(d) != TaxKind::None; }

QString breakdown(double net, const QString& amountText, double tax, const QString& billText)
{
    return money(net) + QStringLiteral(" - ") + amountText + QStringLiteral(" - ") + money(tax) + QStringLiteral(" (Tax) = ")
        + billText;
}

}  // namespace

Checkout::DiscountView Checkout::fromAmount(const QString& amountText) const
{
    DiscountView view;
    view.amountText = amountText;
    if (amountText.isEmpty()) {
        view.percentText = QStringLiteral("0.00");
        view.billText = money(billTotal());
        return view;
    }
    const double a = billDiscountOf(amountText);
    const double p = percentOf(a);
    view.amount = a;
    view.percentText = NumberFormat::fixed(p, 4);
    view.billText = money(discountedBill(a, p));
    if (!m_data.globalTaxInclusivePrice && taxed(m_data))
        view.message = breakdown(m_data.globalSalesNetAmount, money(a), taxOff(p), view.billText);
    return view;
}

Checkout::DiscountView Checkout::fromPercent(const QString& percentText) const
{
    DiscountView view;
    view.percentText = percentText;
    if (percentText.isEmpty()) {
        view.billText = money(billTotal());
        return view;
    }
    const AppData& d = m_data;
    const double p = percentText.toDouble();
    if (d.globalTaxInclusivePrice) {
        view.amount = d.globalSalesSubTotal * p / 100;
        view.amountText = money(view.amount);
        view.billText = money(discountedBill(view.amount, p));
        return view;
    }
    const double tax = taxOff(p);
    const double n = d.globalSalesNetAmount;
    view.amount = n * p / 100 - tax;
    view.amountText = money(view.amount);
    view.billText = money(n - n * p / 100);
    if (taxed(d))
        view.message = breakdown(n, view.amountText, tax, view.billText);
    return view;
}

void Checkout::computeBalance(CheckoutValues& values)
{
    if (values.paidText.isEmpty()) {
        values.paidText = QStringLiteral("0.00");
        return;
    }
    const double paid = values.paid();
    values.paidText = money(paid);
    values.balance = NumberFormat::round(paid - values.bill(), 2);
    if (values.balance >= 0)
        values.balanceMessage = tr2("CHANGE", "تغيير") + QStringLiteral(": ") + money(values.balance);
    else
        values.balanceMessage = tr2("DUE", "مستحق") + QStringLiteral(": ") + money(-values.balance);
}

QString Checkout::cashRefusal(double balance) const
{
    if (!isCashCustomer(m_data.globalCustomerId) || !(balance < -0.001))
        return {};
    return L10n::pick(QStringLiteral("Not allowed to pay less than ") + money(-balance) + QStringLiteral(" for cash customers."),
                      QStringLiteral("غير مسموح بالدفع بمبلغ أقل من ") + money(-balance) + QStringLiteral(" للعملاء النقديين."));
}

void Checkout::applyBillDiscount(double amount, double percent)
{
    m_data.globalSalesNetAmount -= amount + taxOff(percent);
    m_data.globalSalesDiscount += amount;
}

void Checkout::undoBillDiscount(double amount, double percent)
{
    m_data.globalSalesNetAmount += amount + taxOff(percent);
    m_data.globalSalesDiscount -= amount;
}

void Checkout::rebuildPaymentLink(double amount)
{
    const PaymentPayee payee{m_data.globalBusinessUpiId, m_data.globalBusinessName, m_data.globalCurrency,
                             m_data.globalEnableRoundingOff};
    m_data.globalUpiPayload = paymentLink(payee, amount, m_data.globalLastInvoiceNo);
}

double Checkout::roundingOff(double bill, bool enabled)
{
    if (!enabled)
        return 0.0;
    // The difference of two decimals, kept to them: 101.5 gives 0.5, not 0.4999...
    return NumberFormat::round(NumberFormat::round(bill, 0) - bill, 2);
}

}  // namespace nv
