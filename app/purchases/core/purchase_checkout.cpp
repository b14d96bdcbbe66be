/*
 * Works out what a purchase checkout shows and does, from the typed amount to the posted lines.
 * The dialog's Values start from the cart's net amount, checkout() refreshes the balance and picks
 * the next Step, and prompt() words the question for an account supplier. stamp() copies the
 * stored balance without working it out again, so computeBalance() or checkout() has to come
 * first. post() then takes the purchase id from the first line and uses the outbox to tell a first
 * post from a repeated one.
 */
#include "purchases/core/purchase_checkout.h"

#include "platform/decimal/number_format.h"
#include "purchases/core/purchase_cart.h"
#include "purchases/core/purchase_outbox.h"
#include "purchases/core/purchase_supplier.h"
#include "shell/api/action_call.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "shell/l10n/left_to_right.h"

namespace nv::purchase_checkout {

namespace {

QString t(const char* en, const char* ar)
{
    return L10n::pick(QString::fromUtf8(en), QString::fromUtf8(ar));
}

QString money(Decimal v)
{
    return NumberFormat::money(v);
}

// Spaces around the number are dropped first. Text that does not parse counts as 0, so an
// unreadable paid amount against a bill of 100.00 gives a balance of -100.00.
Decimal numberIn(const QString& text)
{
    return Decimal::parse(text.trimmed().toStdString()).value_or(Decimal());
}

}  // namespace

bool isCashSupplier(const QString& vendorId)
{
    return vendorId == QLatin1String(kCashSupplierId);
}

QString savedText(const AppData& data, const PurchaseModel& line)
{
    // The fallback is the configured cash supplier's name, or the bare vendor id for any other
    // supplier. The first vendor entry with this id and a name replaces it; an entry with an empty
    // name is passed over.
    QString name = isCashSupplier(line.vendorId) ? purchase_supplier::cashSupplier(data).name : line.vendorId;
    for (const VendorListModel& v : data.globalVendors)
        if (v.vendorId == line.vendorId && !v.name.isEmpty()) {
            name = v.name;
            break;
        }
    return L10n::pick(QStringLiteral("Purchase saved: %1 from %2."), QStringLiteral("تم حفظ الشراء: %1 من %2."))
        .arg(leftToRight(NumberFormat::money(line.billAmt)), ownDirection(name));
}

Decimal Values::paid() const
{
    return numberIn(paidText);
}

Decimal Values::bill() const
{
    return numberIn(billText);
}

Values start(Decimal netAmount)
{
    Values v;
    v.billText = money(netAmount);
    return v;
}

void computeBalance(Values& v)
{
    if (v.paidText.isEmpty()) {
        v.paidText = QStringLiteral("0.00");
        return;
    }
    const Decimal paid = v.paid();
    v.paidText = money(paid);
    // Both as shown: the bill rounded to paise is what the user pays against.
    v.balance = paid.rounded(2) - v.bill().rounded(2);
    // Paying 120 on a bill of 100 reads "CHANGE: 20.00" and paying 80 reads "BALANCE: 20.00"; an
    // exact payment counts as change of 0.00.
    v.balanceLine = v.balance.sign() >= 0 ? t("CHANGE", "تغيير") + QStringLiteral(": ") + money(v.balance)
                                          : t("BALANCE", "الرصيد") + QStringLiteral(": ") + money(-v.balance);
}

Step checkout(Values& v, const QString& vendorId)
{
    // Tested before computeBalance(), which would turn the empty text into "0.00" and let an old
    // balance decide the step.
    if (v.paidText.isEmpty()) {
        v.balanceLine = t("Please enter the amount paid", "الرجاء إدخال المبلغ المدفوع");
        return Step::Stay;
    }
    computeBalance(v);
    // A cash supplier has no debit/credit question: paying short stays in the dialog, while an
    // exact or larger amount posts at once.
    if (isCashSupplier(vendorId)) {
        if (v.balance.sign() < 0) {
            v.balanceLine = L10n::pick(
                                QStringLiteral("Not allowed to pay less than %1 for cash suppliers."),
                                QStringLiteral("غير مسموح بالدفع بمبلغ أقل من %1 للموردين النقديين."))
                                .arg(money(-v.balance));
            return Step::Stay;
        }
        return Step::Post;
    }
    return v.balance.isZero() ? Step::Post : Step::Prompt;
}

Prompt prompt(Decimal balance)
{
    const QString amount = money(balance.abs());
    // Only a positive balance is a debit. Everything else gets the credit wording, so a balance of
    // 0 must not reach this point.
    if (balance.sign() > 0)
        return {
            t("DEBIT ON SUPPLIER A/C?", "مدين لحساب المورد؟"),
            L10n::pick(
                QStringLiteral("Do you need to debit the receivable amount %1 to the supplier account?"),
                QStringLiteral("هل ترغب في تحصيل المبلغ المستحق %1 إلى حساب المورد؟"))
                .arg(amount)};
    return {
        t("CREDIT TO SUPPLIER A/C?", "ائتمان لحساب المورد؟"),
        L10n::pick(
            QStringLiteral("Do you need to credit the payable amount %1 to the supplier account?"),
            QStringLiteral("هل ترغب في اعتماد المبلغ المستحق %1 إلى حساب المورد؟"))
            .arg(amount)};
}

void stamp(AppData& data, const Values& values, bool balanceOnAccount, const QDateTime& now)
{
    if (data.globalPurchaseDate.isEmpty())
        data.globalPurchaseDate = purchaseStamp(now);
    const double paid = values.paid().toDouble();
    const double bill = values.bill().toDouble();
    // The sign is kept: 80 paid on a bill of 100 stamps -20 on each line, or 0 when the balance
    // stays off the account.
    const double balance = balanceOnAccount ? values.balance.rounded(2).toDouble() : 0.0;
    for (PurchaseModel& line : data.globalPurchaseBasket) {
        line.purchaseDate = data.globalPurchaseDate;
        line.vendorId = data.globalVendorId;
        line.paidAmount = paid;
        line.billAmt = bill;
        line.balanceAmount = balance;
    }
}

// The list is taken by value so that the coroutine owns its lines while it is suspended on the
// request.
QCoro::Task<Posted> post(QList<PurchaseModel> lines)
{
    Posted out;
    if (lines.isEmpty())
        co_return out;
    const QString id = lines.first().purchaseID;
    // Asked before keep(), because afterwards the outbox would hold the id in either case and a
    // first post would pass for a repeated one.
    out.wasInDoubt = PurchaseOutbox::holds(id);
    if (!out.wasInDoubt && !PurchaseOutbox::keep(lines, &out.problem)) {
        out.kind = Posted::Kind::NotKept;
        co_return out;
    }
    const ActionResult result = co_await postAction(
        PurchaseModel::encodeToJson(lines), QStringLiteral("nv-add-purchase"), appData().globalApiTimeout);
    out.answer = result.answer;
    switch (result.outcome) {
    case ActionResult::Outcome::Success:
        out.kind = Posted::Kind::Saved;
        break;
    case ActionResult::Outcome::Refused:
        // A stored purchase sent again: the post that went unanswered stored these lines.
        out.kind = result.answer.is(u"exists") && out.wasInDoubt ? Posted::Kind::Saved : Posted::Kind::Refused;
        break;
    case ActionResult::Outcome::OtherStatus:
        out.kind = Posted::Kind::OtherStatus;
        out.statusAnswer = result.statusAnswer;
        break;
    case ActionResult::Outcome::NoConnection:
    case ActionResult::Outcome::Fault:
        // Status 200 means the service did answer, though not readably; any other status here
        // counts as no connection. Both leave the purchase in doubt.
        out.kind = result.status == 200 ? Posted::Kind::Unreadable : Posted::Kind::NoConnection;
        break;
    }
    // Dropped only once the outcome is settled. Lines that stay let the next post of this id start
    // as in doubt, which is what turns an "exists" answer into Saved.
    if (!out.inDoubt())
        PurchaseOutbox::drop(id);
    co_return out;
}

}  // namespace nv::purchase_checkout
