#pragma once

#include "printing/core/receipt_sink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace nv::test {

// A printer side that keeps every job it is given.
class RecordingSink : public ReceiptSink {
public:
    std::optional<ReceiptPrinter> printer = ReceiptPrinter{QStringLiteral("Stand-in"), {}, {}, QStringLiteral("network")};
    QString paper{QStringLiteral("58mm")};
    bool answer = true;
    QList<QByteArray> jobs;

    std::optional<ReceiptPrinter> selectedPrinter() const override { return printer; }
    QString paperSize() const override { return paper; }
    QCoro::Task<bool> send(QByteArray job) override
    {
        jobs.append(job);
        co_return answer;
    }
};

// A receipt case: a JSON object with the entry point ("entry", a service operation's name),
// the paper text ("paper"), the payment mode, the business and settings applied to the
// program's state, the printer, the customers and the sale (support/sale_case.h; or the slip).
// See tests/data/receipts/README.md.
struct ReceiptCase {
    QByteArray job;     // what reached the printer; empty when nothing did
    bool sent = false;  // the operation's answer
};

// Applies the case to the program's state (AppData reset first), installs `sink` and runs the
// entry point. Throws std::runtime_error for a case it cannot read.
ReceiptCase runReceiptCase(const QByteArray& json, const std::shared_ptr<RecordingSink>& sink);

}  // namespace nv::test
