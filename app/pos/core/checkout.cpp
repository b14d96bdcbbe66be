/*
 * Works out the bill, its discount and the balance from the running totals and the basket lines in
 * AppData. A discount typed as an amount or a per cent becomes one amount, which is spread over a
 * copy of the lines, and the bill is made afresh from that copy. fromAmount and fromPercent only
 * preview; applyBillDiscount writes the discounted totals into AppData but leaves the basket's
 * lines alone, which is what lets undoBillDiscount rebuild the plain totals. The previews measure
 * against the current totals, so they belong before the discount is applied.
 */
#include "pos/core/checkout.h"

#include "models/customer_list_model.h"
#include "platform/decimal/number_format.h"
#include "platform/decimal/sale_figures.h"
#include "pos/core/basket.h"
#include "printing/core/payment_link.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"

namespace nv {

namespace {

QString money(Decimal v)
{
    return NumberFormat::money(v);
}

QString tr2(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

Decimal numberIn(const QString& text)
{
    return Decimal::parse(text.trimmed().toStdString()).value_or(Decimal());
}

const Decimal kHundred = Decimal::of(100);

}  // namespace

QList<BasketListModel> withBillDiscount(QList<BasketListModel> lines, Decimal amount)
{
    // One per cent comes back for each line, in line order, on both ways out of
    // billDiscountPercents, so the index below fits.
    const std::vector<double> percents = billDiscountPercents(lines, amount);
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].priceDiscount = percents[std::size_t(i)];
    return lines;
}

Decimal CheckoutValues::paid() const
{
    return numberIn(paidText);
}

Decimal CheckoutValues::bill() const
{
    return numberIn(billText);
}

bool isCashCustomer(const QString& customerId)
{
    return CustomerListModel::isCashParty(customerId);
}

QStringList paymentModes(const QString& customerId)
{
    QStringList modes{QStringLiteral("CASH")};
    if (!isCashCustomer(customerId))
        modes << QStringLiteral("CREDIT");
    // The blanks around UPI and DD are part of the label, so a mode has to be trimmed before it is
    // compared or stored.
    modes << QStringLiteral("  UPI  ") << QStringLiteral("CARD") << QStringLiteral("NETBANK") << QStringLiteral("CHEQUE")
          << QStringLiteral("  DD  ");
    return modes;
}

std::vector<double> billDiscountPercents(const QList<BasketListModel>& lines, Decimal amount)
{
    std::vector<double> percents;
    std::vector<SaleLineValues> values;
    percents.reserve(std::size_t(lines.size()));
    values.reserve(std::size_t(lines.size()));
    Decimal subTotal;
    for (const BasketListModel& line : lines) {
        percents.push_back(line.priceDiscount);
        // Valued without tax: only the amount, discount and gross are used here, and the split
        // follows the amounts before tax.
        values.push_back(SaleLineValues::of(SaleFigureLine::of(line), SaleTax::None, false));
        subTotal += values.back().amount;
    }
    // Also guards the division by subTotal below.
    if (amount.isZero() || subTotal.sign() <= 0)
        return percents;
    std::vector<Decimal> exact;
    exact.reserve(values.size());
    // Exact shares are rarely whole paise: 10.00 over three lines of 50.00 is 3.333... each.
    // apportion turns them into 333, 333 and 334 paise, which still add up to 1000.
    for (const SaleLineValues& v : values)
        exact.push_back(amount * v.amount / subTotal);
    const std::vector<qint64> shares = apportion(amount.paise(), exact);
    // The per cent is made from the summed money, not by adding per cents: a gross of 100.00 with
    // its own 10.00 off and a share of 9.00 becomes 19 per cent. A line without a share keeps its
    // stored per cent exactly.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (shares[i] != 0)
            percents[i] = percentOf(values[i].discount + Decimal::fromPaise(shares[i]), values[i].gross);
    return percents;
}

Decimal Checkout::billTotal() const
{
    return Decimal::fromPaise(BasketTotals::of(m_data).billAmount(m_data.globalTaxInclusivePrice).paise());
}

Decimal Checkout::netOf(Decimal bill) const
{
    return m_data.globalEnableRoundingOff ? bill.rounded(0) : bill;
}

Decimal Checkout::percentOf(Decimal amount) const
{
    const Decimal s = m_data.globalSalesSubTotal;
    if (s.sign() <= 0)
        return {};
    return amount * kHundred / s;
}

Decimal Checkout::billDiscountOf(const QString& amountText) const
{
    return m_data.globalSalesSubTotal.sign() > 0 ? numberIn(amountText) : Decimal();
}

Decimal Checkout::discountedBill(Decimal amount) const
{
    // The running totals already hold this answer, so the lines are not added again. Once
    // applyBillDiscount has run, those totals include the applied discount.
    if (amount.isZero())
        return billTotal();
    const ExactSum bill = BasketTotals::ofLines(withBillDiscount(m_data.globalBasket, amount), taxKindOf(m_data))
                              .billAmount(m_data.globalTaxInclusivePrice);
    return Decimal::fromPaise(bill.paise());
}

Decimal Checkout::taxOff(Decimal amount) const
{
    // For one line of 100.00 at 18 per cent, N is 118.00; with 10.00 off the bill is 106.20, so
    // the tax taken off is 118.00 - 10.00 - 106.20 = 1.80.
    return m_data.globalSalesNetAmount.rounded(2) - amount - discountedBill(amount);
}

namespace {

bool taxed(const AppData& d)
{
    return taxKindOf(d) != TaxKind::None;
}

QString breakdown(Decimal net, const QString& amountText, Decimal tax, const QString& billText)
{
    return money(net) + QStringLiteral(" - ") + amountText + QStringLiteral(" - ") + money(tax)
        + QStringLiteral(" (Tax) = ") + billText;
}

}  // namespace

Checkout::DiscountView Checkout::fromAmount(const QString& amountText) const
{
    DiscountView view;
    // The typed text goes back as it came, so the field being edited is not reformatted under the
    // user; fromPercent does the same with its own field.
    view.amountText = amountText;
    if (amountText.isEmpty()) {
        view.percentText = QStringLiteral("0.00");
        view.billText = money(billTotal());
        return view;
    }
    const Decimal a = billDiscountOf(amountText);
    view.amount = a;
    view.percentText = NumberFormat::fixed(percentOf(a), 4);
    view.billText = money(discountedBill(a));
    if (!m_data.globalTaxInclusivePrice && taxed(m_data))
        view.message = breakdown(m_data.globalSalesNetAmount, money(a), taxOff(a), view.billText);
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
    // The money the per cent takes off the sub-total, to the paisa, as its field shows it.
    const Decimal s = m_data.globalSalesSubTotal;
    // Rounded before the bill is worked out, so the amount shown is the amount charged: 12.5 per
    // cent of 99.99 is 12.49875 and counts as 12.50.
    view.amount = s.sign() > 0 ? (s * numberIn(percentText) / kHundred).rounded(2) : Decimal();
    view.amountText = money(view.amount);
    view.billText = money(discountedBill(view.amount));
    if (!m_data.globalTaxInclusivePrice && taxed(m_data))
        view.message = breakdown(m_data.globalSalesNetAmount, view.amountText, taxOff(view.amount), view.billText);
    return view;
}

void Checkout::computeBalance(CheckoutValues& values) const
{
    if (values.paidText.isEmpty()) {
        values.paidText = QStringLiteral("0.00");
        return;
    }
    const Decimal paid = values.paid();
    values.paidText = money(paid);
    // With rounding on, a bill of 99.60 owes 100, so paying 90.00 leaves -10.00 and shows as DUE.
    // An exact payment gives 0 and shows as CHANGE.
    values.balance = paid.rounded(2) - netOf(values.bill().rounded(2));
    if (values.balance.sign() >= 0)
        values.balanceMessage = tr2("CHANGE", "تغيير") + QStringLiteral(": ") + money(values.balance);
    else
        values.balanceMessage = tr2("DUE", "مستحق") + QStringLiteral(": ") + money(-values.balance);
}

QString Checkout::cashRefusal(Decimal balance) const
{
    if (!isCashCustomer(m_data.globalCustomerId) || balance.sign() >= 0)
        return {};
    return L10n::pick(QStringLiteral("Not allowed to pay less than ") + money(-balance) + QStringLiteral(" for cash customers."),
                      QStringLiteral("غير مسموح بالدفع بمبلغ أقل من ") + money(-balance) + QStringLiteral(" للعملاء النقديين."));
}

void Checkout::applyBillDiscount(Decimal amount)
{
    // The lines are copied, so the basket keeps its own per cents, and applying a second amount
    // replaces the first instead of adding to it.
    BasketTotals::ofLines(withBillDiscount(m_data.globalBasket, amount), taxKindOf(m_data)).storeIn(m_data);
}

void Checkout::undoBillDiscount()
{
    if (m_data.globalBasket.isEmpty())
        BasketTotals().storeIn(m_data);
    else
        BasketTotals::ofLines(m_data.globalBasket, taxKindOf(m_data)).storeIn(m_data);
}

void Checkout::rebuildPaymentLink(Decimal amount)
{
    const PaymentPayee payee{
        m_data.globalBusinessUpiId, m_data.globalBusinessName, m_data.globalCurrency, m_data.globalEnableRoundingOff};
    // The link takes the amount and globalLastInvoiceNo as they stand now, so it has to be rebuilt
    // after either changes.
    m_data.globalUpiPayload = paymentLink(payee, amount.toDouble(), m_data.globalLastInvoiceNo);
}

Decimal Checkout::roundingOff(Decimal bill, bool enabled)
{
    // A bill of 99.60 gives 0.40 and one of 100.30 gives -0.30; the bill plus this is what netOf
    // answers when rounding is on.
    return enabled ? bill.rounded(0) - bill : Decimal();
}

}  // namespace nv
