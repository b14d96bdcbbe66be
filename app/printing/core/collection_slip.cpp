/*
 * Turns ready-made texts into the print job of a slip of takings by payment mode. build() first
 * checks that the keys it needs are there, then prints them in a fixed order from title to total.
 * It adds nothing up, so the amounts and the total must arrive computed and formatted.
 */
#include "printing/core/collection_slip.h"

#include "platform/escpos/font_line_raster.h"
#include "printing/core/receipt_writer.h"

namespace nv {

using escpos::Align;
using escpos::Style;

QByteArray CollectionSlip::build(Kind kind, const QHash<QString, QString>& slip, escpos::Paper paper, QString* error)
{
    QStringList keys{QStringLiteral("title"), QStringLiteral("date_from"), QStringLiteral("date_to"),
                     QStringLiteral("cash"), QStringLiteral("upi"), QStringLiteral("card"),
                     QStringLiteral("netbank"), QStringLiteral("cheque"), QStringLiteral("dd"),
                     QStringLiteral("to_bank"), QStringLiteral("total")};
    if (kind == Kind::PerUser)
        keys << QStringLiteral("user") << QStringLiteral("user_id");
    // Checked before any output, so half a slip is never returned. Only the presence of a key
    // counts: an empty text passes. With both "cash" and "dd" missing, the error names "cash", the
    // earlier one in the list.
    for (const QString& key : keys) {
        if (!slip.contains(key)) {
            if (error)
                *error = QStringLiteral("The collection slip has no \"%1\".").arg(key);
            return {};
        }
    }

    escpos::Generator out(paper, &escpos::FontLineRaster::instance());
    // value() gives an empty text for an unknown key, so a row added below needs its key in the
    // list above, or a missing amount would print as a blank.
    const auto line = [&](const QString& left, const QString& key, const Style& style = {}) {
        out.text(ReceiptWriter::leftRightText(left, slip.value(key), paper), style);
    };
    out.reset();
    Style title;
    title.align = Align::Center;
    title.bold = true;
    title.height = 2;
    out.text(slip.value(QStringLiteral("title")), title);
    out.feed(2);
    if (kind == Kind::PerUser) {
        line(QStringLiteral("USER:"), QStringLiteral("user"));
        line(QStringLiteral("ID:"), QStringLiteral("user_id"));
    }
    line(QStringLiteral("FROM:"), QStringLiteral("date_from"));
    line(QStringLiteral("TO:"), QStringLiteral("date_to"));
    out.rule();
    line(QStringLiteral("CASH"), QStringLiteral("cash"));
    line(QStringLiteral("UPI"), QStringLiteral("upi"));
    line(QStringLiteral("CARD"), QStringLiteral("card"));
    line(QStringLiteral("NETBANK"), QStringLiteral("netbank"));
    line(QStringLiteral("CHEQUE"), QStringLiteral("cheque"));
    line(QStringLiteral("DD"), QStringLiteral("dd"));
    out.rule();
    line(QStringLiteral("TO BANK A/C"), QStringLiteral("to_bank"));
    out.rule();
    Style total;
    total.align = Align::Center;
    total.bold = true;
    line(QStringLiteral("TOTAL"), QStringLiteral("total"), total);
    out.rule('=');
    // GlobalThermalPrintService::printEscPos() appends the feed and the cut.
    return out.takeBytes();
}

}  // namespace nv
