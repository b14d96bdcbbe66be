#pragma once

#include "models/purchase_model.h"
#include "platform/decimal/decimal.h"
#include "shell/api/api_conventions.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

namespace nv {

class AppData;

// The checkout of the purchase cart without widgets: the dialog's amounts and balance line,
// what CHECKOUT leads to, the stamps on the lines and the post to "nv-add-purchase".
namespace purchase_checkout {

inline constexpr const char* kCashSupplierId = "1001";
bool isCashSupplier(const QString& vendorId);

// The checkout dialog's values.
struct Values {
    QString paidText = QStringLiteral("0.00");
    QString billText = QStringLiteral("0.00");
    Decimal balance;  // paid less the bill as shown, in whole paise
    QString balanceLine;

    // The texts as numbers, exactly; 0 for one that is no number.
    Decimal paid() const;
    Decimal bill() const;
};

// What "Purchase" opens the dialog with: the bill as the cart's total, to the paisa.
Values start(Decimal netAmount);

// The paid text normalised to 2 decimals and the balance worked out against the bill as shown:
// "CHANGE: x" or "BALANCE: x" (without its sign). An empty paid text becomes "0.00" and leaves
// the balance and its line as they were.
void computeBalance(Values& values);

// Where CHECKOUT leads.
enum class Step {
    Stay,    // the balance line says why (no amount, or a cash supplier paying short)
    Post,    // no question: post at once
    Prompt,  // an account supplier with a balance: the debit/credit question first
};
Step checkout(Values& values, const QString& vendorId);

// The debit/credit question for a balance other than 0.
struct Prompt {
    QString title;
    QString message;
};
Prompt prompt(Decimal balance);

// Every line stamped as the purchase: the date (the present moment when none was picked, which
// then stays in AppData::globalPurchaseDate), the supplier, the paid and bill amounts and the
// balance (0 when the balance is not to go on the supplier's account).
void stamp(AppData& data, const Values& values, bool balanceOnAccount, const QDateTime& now);

// How a post of a purchase ended.
struct Posted {
    enum class Kind {
        Saved,         // "success"; or "exists" for a purchase that was in doubt
        Refused,       // another answer: shown with its "response" and "message"; nothing stored
        OtherStatus,   // another status than 200 (`statusAnswer`): refused (4xx), or a fault (5xx)
        Unreadable,    // status 200 with an answer that does not read
        NoConnection,  // no answer within the bound, or no connection
        NotKept,       // the lines could not be kept on the device (`problem`): nothing was sent
    };
    Kind kind = Kind::NoConnection;
    ActionAnswer answer;
    StatusAnswer statusAnswer;
    QString problem;
    // The purchase was in doubt before this post (a Retry, or one that came back at start).
    bool wasInDoubt = false;

    // Whether the service may have stored it: its lines stay in the outbox. A service's fault
    // may come after it stored the purchase; a refusal stores nothing.
    bool inDoubt() const
    {
        return (kind == Kind::OtherStatus && statusAnswer.isFault()) || kind == Kind::Unreadable
            || kind == Kind::NoConnection;
    }
    // The service said no: the purchase goes again under a new purchase id.
    bool refused() const { return kind == Kind::Refused || (kind == Kind::OtherStatus && !statusAnswer.isFault()); }
};

// What a save says, naming the bill and the supplier: "Purchase saved: 100.00 from NAME.".
QString savedText(const AppData& data, const PurchaseModel& line);

// Posts the lines of one purchase (PurchaseModel::encodeToJson) to "nv-add-purchase" within
// AppData::globalApiTimeout. They are in the outbox (PurchaseOutbox) before the request, and
// leave it once the answer says what became of them.
QCoro::Task<Posted> post(QList<PurchaseModel> lines);

}  // namespace purchase_checkout

}  // namespace nv
