#pragma once

#include "models/basket_list_model.h"
#include "pos/core/checkout.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace nv {

class AppData;

// The invoice number the counter makes after the service's last one: its first "/" part plus
// one, padded to 5 digits (longer ones are not cut), "/ON//" and its fourth part, so
// "00041/ON/B2C/2024-25" gives "00042/ON//2024-25". None when the first part is no whole
// number or the number has fewer than four parts.
std::optional<QString> counterInvoiceNo(const QString& lastInvoiceNo);

// Saving the counter's basket (AppData::globalBasket) without widgets: an online sale, the
// offline queue "last_offline_sales", an estimate in "last_estimate", and the last sale
// "last_print". What it writes reaches the settings store before it returns, and a save goes
// on to its end when the screen that started it has gone.
//
// A sale is on disk before the first request of its save: its stamped lines stand in
// "sales_outbox" (as the first batch of the offline queue holds them; the lines of the post
// itself before the post) until the service confirmed it, the service refused it, or it
// joined the offline queue, in one write with the queue. A program that ended meanwhile
// finds it there at its next start (recoverInterruptedSale) and it joins the queue: the
// service keeps a sale once by its sales id, so one that did arrive is not doubled.
class SaleSaver {
public:
    enum class Kind { Online, Offline, Estimate };

    struct Outcome {
        enum class Result {
            SavedOnline,
            SavedOffline,
            SavedEstimate,
            Refused,         // the service refused the sale: `title` and `message` are its answer
            InvoiceRefused,  // the service gave no last invoice number
            // A 4xx to the invoice number or to the sale: refused, and it would be refused again
            // from the queue; `title` and `message` say the status and what the answer said.
            // (A 5xx is the service's own fault: the sale is saved offline, `message` saying it.)
            OtherStatus,
            NotSaved,  // the store could not keep it (`message` says why); nothing changed
            Empty,
        };
        Result result = Result::Empty;
        QString title;
        QString message;  // SavedOffline: why, when the service answered and it still went offline
        bool saved() const
        {
            return result == Result::SavedOnline || result == Result::SavedOffline || result == Result::SavedEstimate;
        }
    };

    explicit SaleSaver(AppData& data)
        : m_data(data)
    {}

    // Stamps every basket line with the sale's header values. The bill discount is spread over
    // the lines (billDiscountPercents) once: the lines' own discounts as they were before this
    // saver's first stamping are where it starts from.
    void stamp(Kind kind, const CheckoutValues& values, const QString& invoiceNo = QString());
    // Gives the lines their own discounts back (a sale that was not saved).
    void unstampDiscount();

    // Appends the stamped basket to its queue as a record of its own: the basket-line form when
    // the queue holds none, else the queue's record form. The same commit writes "last_print"
    // and the raised token (and, for the offline queue, empties the outbox). False (nothing
    // written) when the store cannot be written.
    bool appendToOfflineQueue(QString* problem);
    bool appendToEstimateQueue(QString* problem);

    // The whole road of a sale: last invoice number, the waiting queue uploaded first, the post,
    // or the offline queue when the service cannot be reached, has a fault of its own (5xx) or
    // the waiting queue cannot go up.
    static QCoro::Task<Outcome> checkout(CheckoutValues values);
    // An estimate: stamped, queued, its quantities back in stock.
    static Outcome saveEstimate(const CheckoutValues& values);

    // "last_print" = the basket's lines, and the token advanced while token numbering is on;
    // for a sale whose save wrote them already, only the token in memory follows.
    static bool savePrint(AppData& data, QString* problem);
    // The basket, the customer and the totals cleared for the next sale, with a new sales id.
    // The stock stays as it is.
    static void resetAfterSave(AppData& data);
    // AppData::globalSalesId, a new one.
    static void generateSalesId(AppData& data);

    // A sale that a program which ended during its save left in the outbox goes into the
    // offline queue (a sale already queued stays as it is), and becomes the last print with its
    // token given, in one commit. False, with the reason, when the outbox cannot be read or the
    // store written: the outbox then stays as it is.
    static bool recoverInterruptedSale(QString* problem = nullptr);

private:
    // `ownPercents`: the lines' per cents before any bill discount, kept by the first stamping.
    void stampLines(
        QList<BasketListModel>& lines, Kind kind, const CheckoutValues& values, const QString& invoiceNo,
        std::vector<double>& ownPercents);

    AppData& m_data;
    std::vector<double> m_ownPercents;
};

}  // namespace nv
