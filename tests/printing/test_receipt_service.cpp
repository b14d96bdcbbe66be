// The receipt service's edge cases, byte by byte: widths and cuts of the header and customer
// texts, the feed and cut, the QR store length, the estimate id, the settlement line, the UPI
// block and its payment link, and the jobs that must not reach a printer.

#include "platform/escpos/escpos_decoder.h"
#include "printing/core/global_printers.h"
#include "printing/core/global_thermal_print_service.h"
#include "printing/core/payment_link.h"
#include "printing/receipt_case.h"
#include "printing/core/receipt_writer.h"
#include "printing/core/test_page.h"
#include "shell/global/app_data.h"
#include "support/wait_for.h"

#include <QTest>

using nv::ReceiptPrintModel;
using nv::SalesInvoiceListModel;
using nv::escpos::Paper;

// Lets the enum travel in a QVariant, which the "layout" column and its QFETCH in the cess test
// need. The macro specialises a Qt template, so it has to stand at global scope, outside the
// namespace below and ahead of the first use.
Q_DECLARE_METATYPE(nv::ReceiptLayout)

namespace {

// Builds the plain sale the tests start from: one untaxed cash line whose paid amount and bill
// both equal price times quantity, so it counts as an exact payment. Tests that need another
// settlement overwrite those fields afterwards.
ReceiptPrintModel saleLine(double price, double qty = 1.0)
{
    ReceiptPrintModel l;
    l.salesId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    l.invoiceNo = QStringLiteral("INV-1");
    // The same id that customer() gives, so a customer put into globalCustomers is the one this
    // sale belongs to. With different ids the customer tests would find no name to print.
    l.customerId = QStringLiteral("C1");
    l.item = QStringLiteral("Item");
    l.salesDate = QStringLiteral("2024/05/01");
    l.taxInclusive = QStringLiteral("false");
    l.paymentMethod = QStringLiteral("Cash");
    l.unitPrice = price;
    l.itemQty = qty;
    l.paidAmount = price * qty;
    l.billAmt = price * qty;
    return l;
}

// Builds a customer who owns the sales made by saleLine(). The contact number matters beyond being
// printed: customerLines() shows that it decides which customer lines appear at all.
nv::CustomerListModel customer(const QString& name, const QString& contact, double due = 0.0)
{
    nv::CustomerListModel c;
    c.customerId = QStringLiteral("C1");
    c.name = name;
    c.contactNo = contact;
    c.dueAmount = due;
    return c;
}

}  // namespace

// Drives the process-wide receipt service with a recording sink in the printer's place, then reads
// back the bytes of the last job, mostly as decoded text. Qt Test pairs each function with the
// `_data` function of the same name and runs it once per row, so a column's name and type must
// match its QFETCH exactly.
class TestReceiptService : public QObject {
    Q_OBJECT

    std::shared_ptr<nv::test::RecordingSink> m_sink;

    // The lines of the decoded job sent last.
    QStringList printed() const
    {
        // With nothing sent there is no last job to decode. The empty list makes lineStarting()
        // answer null, but first() and at() on it would fail, so tests check that printing
        // succeeded before they index.
        if (m_sink->jobs.isEmpty())
            return {};
        return nv::escpos::decodeToText(m_sink->jobs.last()).split(QLatin1Char('\n'));
    }
    // The text of the first printed line starting with `start`, or a null text.
    QString lineStarting(const QString& start) const
    {
        // A decoded text line reads as a character count, a bar, the text and a closing bar, as in
        // " 15|NNNNNNNNNNNNNNN|". Here the bar is at 3, the text starts at 4, and chopped(1) drops
        // the closing bar. Lines holding only commands such as "[reset]" have no bar and are
        // passed over.
        for (const QString& l : printed()) {
            const int bar = l.indexOf(QLatin1Char('|'));
            if (bar > 0 && l.mid(bar + 1).startsWith(start))
                return l.mid(bar + 1).chopped(1);
        }
        // Null rather than merely empty, because callers use isNull() to tell that a line was not
        // printed.
        return {};
    }
    // Sends a receipt through the service and waits for its asynchronous answer, so the job is in
    // m_sink by the time this returns. The result is what the service reports: false when nothing
    // was sent or the sink refused the job.
    bool
    printNonTax(QList<ReceiptPrintModel> lines, Paper paper = Paper::Mm58, const QString& mode = QStringLiteral("CASH"))
    {
        return nv::test::waitFor(nv::globalThermalPrint().prepNonTaxReceipt(lines, paper, mode));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row. The app data,
    // the printer settings and the service are global, so whatever one row changes, including a
    // removed sink, would otherwise leak into the next.
    void init()
    {
        // Has to come first: it wipes the app data, and a business name set earlier would be lost.
        // Several tests also rely on the values it leaves, such as roundingLine(), which never
        // turns rounding on itself.
        nv::appData().reset();
        nv::appData().globalBusinessName = QStringLiteral("Shop");
        nv::GlobalPrinters::instance().globalThermalPaperFeed = 3;
        nv::GlobalPrinters::instance().globalThermalPrintCut = false;
        // A new sink for each row starts with no jobs, which the tests counting jobs depend on.
        // The test keeps its own pointer, so it can read the jobs even after the service has been
        // given another sink.
        m_sink = std::make_shared<nv::test::RecordingSink>();
        nv::globalThermalPrint().setSink(m_sink);
    }

    // A line holds 32 characters on 58 mm paper and 48 on 80 mm, so at double width 16 and 24. The
    // name is double width only while it is shorter than that: 15 and 23 are the last lengths that
    // get it, while 16 and 24 fall back to single width and keep the double height.
    void businessNameWidth_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("size");
        QTest::newRow("58 mm, 15") << "58mm" << 15 << "[size w2 h2]";
        QTest::newRow("58 mm, 16") << "58mm" << 16 << "[size w1 h2]";
        QTest::newRow("80 mm, 23") << "80mm" << 23 << "[size w2 h2]";
        QTest::newRow("80 mm, 24") << "80mm" << 24 << "[size w1 h2]";
    }
    void businessNameWidth()
    {
        QFETCH(QString, paper);
        QFETCH(int, length);
        QFETCH(QString, size);
        // The sink's paper and the paper passed to the service are set separately, so both are
        // given the same width here.
        m_sink->paper = paper;
        nv::appData().globalBusinessName = QString(length, QLatin1Char('N'));
        QVERIFY(printNonTax({saleLine(10)}, paper == QLatin1String("58mm") ? Paper::Mm58 : Paper::Mm80));
        // Compares the whole first line, so the commands and their order are fixed too: reset,
        // then alignment and bold, then the size chosen for this length.
        QCOMPARE(printed().first(), QStringLiteral("[reset] [align center] [bold on] ") + size);
        QCOMPARE(printed().at(1), QStringLiteral(" %1|%2|").arg(length).arg(QString(length, QLatin1Char('N'))));
    }

    // Looks for the name that init() set, so a null answer means the switch held it back and not
    // that there was no name to print.
    void businessNameOnlyWhenSet()
    {
        nv::appData().globalPrintBusinessName = false;
        QVERIFY(printNonTax({saleLine(10)}));
        QVERIFY(lineStarting(QStringLiteral("Shop")).isNull());
    }

    // Each limit is tried at its exact length and one above: 96 for the description, 120 for the
    // address and 16 for the customer's name.
    void textsCut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("printed");
        QTest::newRow("description 96") << "description" << 96 << 96;
        QTest::newRow("description 97") << "description" << 97 << 96;
        QTest::newRow("address 120") << "address" << 120 << 120;
        QTest::newRow("address 121") << "address" << 121 << 120;
        QTest::newRow("customer 16") << "customer" << 16 << 16;
        QTest::newRow("customer 17") << "customer" << 17 << 16;
    }
    void textsCut()
    {
        QFETCH(QString, field);
        QFETCH(int, length);
        QFETCH(int, printed);
        // The closing "z" marks the last character. At 96 the text is 95 "x" and a "z", and the
        // "z" must print; at 97 it is the 97th character and must be gone. A cut one place off
        // shows up either way.
        const QString text = QStringLiteral("x").repeated(length - 1) + QLatin1Char('z');
        if (field == QLatin1String("description"))
            nv::appData().globalBusinessDescription = text;
        else if (field == QLatin1String("address"))
            nv::appData().globalBusinessAddress = text;
        else
            nv::appData().globalCustomers = {customer(text, QStringLiteral("555"))};
        QVERIFY(printNonTax({saleLine(10)}));
        if (field == QLatin1String("customer")) {
            // The customer's name is cut and printed in capitals at the right edge: 9 characters
            // of label and at most 16 of name leave 7 blanks in a 32 character line.
            QCOMPARE(
                lineStarting(QStringLiteral("CUSTOMER:")),
                nv::ReceiptWriter::leftRightText(
                    QStringLiteral("CUSTOMER:"), text.left(printed).toUpper(), Paper::Mm58));
        } else {
            // Description and address reach the printer as one line of up to 96 or 120 characters,
            // longer than the paper is wide, so the whole text can be compared at once.
            QCOMPARE(lineStarting(QStringLiteral("xx")), text.left(printed));
        }
    }

    // The contacts "1001" and "1002" mark cash customers: their name prints but the number does
    // not pass for a phone. Without a contact neither line prints. The token is independent of all
    // this, as the last row shows with token 1 and no customer lines.
    void customerLines_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<qint64>("token");
        QTest::addColumn<bool>("customerLine");
        QTest::addColumn<bool>("phoneLine");
        QTest::newRow("named") << "0501234567" << qint64(0) << true << true;
        QTest::newRow("cash 1001") << "1001" << qint64(2) << true << false;
        QTest::newRow("cash 1002") << "1002" << qint64(0) << true << false;
        QTest::newRow("no contact") << "" << qint64(1) << false << false;
    }
    void customerLines()
    {
        QFETCH(QString, contact);
        QFETCH(qint64, token);
        QFETCH(bool, customerLine);
        QFETCH(bool, phoneLine);
        nv::appData().globalCustomers = {customer(QStringLiteral("Asha"), contact)};
        nv::appData().globalTokenNumber = token;
        QVERIFY(printNonTax({saleLine(10)}));
        QCOMPARE(!lineStarting(QStringLiteral("CUSTOMER:")).isNull(), customerLine);
        QCOMPARE(!lineStarting(QStringLiteral("PHONE:")).isNull(), phoneLine);
        // A token number of 0 means there is none, so the line needs a number above zero.
        QCOMPARE(!lineStarting(QStringLiteral("TOKEN#:")).isNull(), token > 0);
    }

    void lineHelpers()
    {
        const QString date = QStringLiteral("2024/05/01");
        // 6 characters of label, 16 blanks and 10 of date fill the 32 characters of the line.
        QCOMPARE(
            nv::ReceiptWriter::leftRightText(QStringLiteral("Date: "), date, Paper::Mm58),
            QStringLiteral("Date: ") + QString(16, QLatin1Char(' ')) + date);
        // The NET line is printed at double width, so it has half the columns: 3 + 14 + 7 = 24 on
        // 80 mm paper, and 16 on 58 mm.
        QCOMPARE(
            nv::ReceiptWriter::leftRightTextS2(QStringLiteral("1234.50"), Paper::Mm80),
            QStringLiteral("NET") + QString(14, QLatin1Char(' ')) + QStringLiteral("1234.50"));
        QCOMPARE(nv::ReceiptWriter::leftRightTextS2(QStringLiteral("1234.50"), Paper::Mm58).size(), 16);
        // Nothing is cut, and a blank stands between label and figure: where the line has no
        // room for both, the figure stands whole at the end of the next line.
        QCOMPARE(
            nv::ReceiptWriter::leftRightText(QString(30, QLatin1Char('L')), QStringLiteral("RIGHT"), Paper::Mm58),
            QString(30, QLatin1Char('L')) + QLatin1Char('\n') + QString(27, QLatin1Char(' '))
                + QStringLiteral("RIGHT"));
        // The label has 18 characters and the figure 14, which fill the 32 exactly and leave no
        // column for the blank between them. The figure therefore moves down, behind 18 blanks.
        QCOMPARE(
            nv::ReceiptWriter::leftRightText(
                QStringLiteral("1.50% CESS AMOUNT:"), QStringLiteral("99999999999.99"), Paper::Mm58),
            QStringLiteral("1.50% CESS AMOUNT:\n") + QString(18, QLatin1Char(' ')) + QStringLiteral("99999999999.99"));
        // The tightest fit on one line: 10 + 1 + 21 = 32.
        QCOMPARE(
            nv::ReceiptWriter::leftRightText(QStringLiteral("SUB TOTAL:"), QString(21, QLatin1Char('9')), Paper::Mm58),
            QStringLiteral("SUB TOTAL: ") + QString(21, QLatin1Char('9')));
        // A label's own blank is the gap.
        QCOMPARE(
            nv::ReceiptWriter::leftRightText(QStringLiteral("Invoice#: "), QString(22, QLatin1Char('9')), Paper::Mm58),
            QStringLiteral("Invoice#: ") + QString(22, QLatin1Char('9')));
        // Centred texts break at blanks, a label with its figure.
        QCOMPARE(
            nv::ReceiptWriter::wrapped(QStringLiteral("PAID: 99999999999.99 CHANGE 99999999999.99"), 32),
            QStringLiteral("PAID: 99999999999.99\nCHANGE 99999999999.99"));
        // Label and figure together need 19 + 1 + 14 = 34 characters, so here the pair has to be
        // split, and the break comes just before the figure.
        QCOMPARE(
            nv::ReceiptWriter::wrapped(QStringLiteral("INCLUDING PREV DUE: 99999999999.99"), 32),
            QStringLiteral("INCLUDING PREV DUE:\n99999999999.99"));
        // At 37 characters this must break. It does so after the first figure and not at the last
        // blank that fits, which would be behind "QTY:3.000"; the second line then has 28
        // characters.
        QCOMPARE(
            nv::ReceiptWriter::wrapped(QStringLiteral("ITEMS: 2 QTY:3.000 VAT:15254237288.13"), 32),
            QStringLiteral("ITEMS: 2\nQTY:3.000 VAT:15254237288.13"));
        // At 25 characters nothing has to break, and the text comes back unchanged, double blank
        // included.
        QCOMPARE(
            nv::ReceiptWriter::wrapped(QStringLiteral("PAID: 118.00  CHANGE 0.00"), 32),
            QStringLiteral("PAID: 118.00  CHANGE 0.00"));
    }

    // ESC d (1B 64) feeds the number of lines in its single byte, so 300 cannot be expressed and
    // the command is left out altogether. A cut adds five line feeds and GS V (1D 56 30), whether
    // or not a feed was sent. The sizes are given explicitly because a zero byte would otherwise
    // end the array early, as in the "feed 0" row.
    void feedAndCut_data()
    {
        QTest::addColumn<int>("feed");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("feed 0") << 0 << false << QByteArray("\n\x1B\x64\x00", 4);
        QTest::newRow("feed 3, cut") << 3 << true << QByteArray("\n\x1B\x64\x03\n\n\n\n\n\x1D\x56\x30", 12);
        QTest::newRow("feed 300") << 300 << false << QByteArray("\n", 1);
        QTest::newRow("feed 300, cut") << 300 << true << QByteArray("\n\n\n\n\n\n\x1D\x56\x30", 9);
    }
    void feedAndCut()
    {
        QFETCH(int, feed);
        QFETCH(bool, cut);
        QFETCH(QByteArray, tail);
        nv::GlobalPrinters::instance().globalThermalPaperFeed = feed;
        nv::GlobalPrinters::instance().globalThermalPrintCut = cut;
        QVERIFY(printNonTax({saleLine(10)}));
        // The receipt ends with the last footer's line feed.
        QVERIFY2(
            m_sink->jobs.last().endsWith(QByteArray("CLOUD") + tail),
            m_sink->jobs.last().right(16).toHex(' ').constData());
    }

    // The QR store command carries its length as two bytes, low byte first, and counts three bytes
    // of its own besides the payload. 252 + 3 = 255 gives FF 00, 253 + 3 = 256 carries into the
    // high byte as 00 01, and 300 + 3 = 303 gives 2F 01.
    void qrStoreLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("store");
        QTest::newRow("252") << 252 << QByteArray("\x1D\x28\x6B\xFF\x00\x31\x50\x30", 8);
        QTest::newRow("253") << 253 << QByteArray("\x1D\x28\x6B\x00\x01\x31\x50\x30", 8);
        QTest::newRow("300") << 300 << QByteArray("\x1D\x28\x6B\x2F\x01\x31\x50\x30", 8);
    }
    void qrStoreLength()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, store);
        nv::AppData& d = nv::appData();
        d.globalPrintUPIQrCodeInThermalBill = true;
        d.globalBusinessUpiId = QStringLiteral("a@b");
        // The name must be empty while the link is measured below, or the "Shop" from init() would
        // be counted as well. An "a" is not percent-encoded, so each one added lengthens the link
        // by exactly one character.
        d.globalBusinessName.clear();
        // The link the receipt prints for its net, made as long as the row wants by the name.
        d.globalBusinessName =
            QString(length - nv::paymentLink(10.0, QStringLiteral("INV-1")).size(), QLatin1Char('a'));
        const QString payload = nv::paymentLink(10.0, QStringLiteral("INV-1"));
        QCOMPARE(payload.size(), length);
        // Deliberately not the expected link: the receipt must build its own from the net. It
        // still may not be empty, since without a checkout link the UPI block is not printed.
        d.globalUpiPayload = QStringLiteral("the checkout's link");
        QVERIFY(printNonTax({saleLine(10)}, Paper::Mm58, QStringLiteral("UPI")));
        // Expects the print command directly behind the payload, which proves that the declared
        // length and the bytes sent agree with nothing in between.
        QVERIFY(m_sink->jobs.last().contains(
            store + payload.toLatin1() + QByteArray("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8)));
    }

    // The block needs three things at once: a payment mode that contains "upi" in any case, the
    // setting, and a checkout link that is not empty. The last three rows each take one of them
    // away.
    void upiBlock_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("printed");
        QTest::newRow("UPI") << "UPI" << true << "upi://pay?pa=x@bank" << true;
        QTest::newRow("Upi") << "Upi" << true << "upi://pay?pa=x@bank" << true;
        QTest::newRow("card and upi") << "CARD+UPI" << true << "upi://pay?pa=x@bank" << true;
        QTest::newRow("cash") << "CASH" << true << "upi://pay?pa=x@bank" << false;
        QTest::newRow("setting off") << "UPI" << false << "upi://pay?pa=x@bank" << false;
        QTest::newRow("no checkout link") << "UPI" << true << "" << false;
    }
    void upiBlock()
    {
        QFETCH(QString, mode);
        QFETCH(bool, setting);
        QFETCH(QString, payload);
        QFETCH(bool, printed);
        nv::appData().globalPrintUPIQrCodeInThermalBill = setting;
        nv::appData().globalBusinessUpiId = QStringLiteral("x@bank");
        nv::appData().globalUpiPayload = payload;
        QVERIFY(printNonTax({saleLine(10)}, Paper::Mm58, mode));
        QCOMPARE(!lineStarting(QStringLiteral("SCAN TO PAY")).isNull(), printed);
        // `this->` is needed because the fetched `printed` hides the member function. The "&" at
        // the end of the text sought matters: the checkout's link has none, so only a link built
        // by the receipt itself matches.
        QCOMPARE(
            this->printed()
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("[qr print module 4] upi://pay?pa=x@bank&")),
            printed);
    }

    // The counter's code asks for the net the receipt prints, whatever amount the checkout's
    // link held (a cess rate or the rounding changed since), and pays nobody without a UPI id.
    void counterPaymentLinkAsksTheNet()
    {
        nv::AppData& d = nv::appData();
        d.globalPrintUPIQrCodeInThermalBill = true;
        d.globalBusinessUpiId = QStringLiteral("shop@bank");
        // With rounding on, 99.50 becomes a net of 100.00, while the checkout's link below still
        // says 99.50. The two amounts differ so that the printed code shows which one was used.
        d.globalEnableRoundingOff = true;
        d.globalUpiPayload = QStringLiteral("upi://pay?pa=shop@bank&pn=Shop&am=99.50&tn=Invoice%20No.%20INV-1&cu=INR");
        QVERIFY(printNonTax({saleLine(99.5)}, Paper::Mm58, QStringLiteral("UPI")));
        QString text = printed().join(QLatin1Char('\n'));
        QVERIFY2(
            text.contains(QStringLiteral(
                "[qr print module 4] upi://pay?pa=shop@bank&pn=Shop&am=100.00&tn=Invoice%20No.%20INV-1&cu=INR")),
            qPrintable(text));
        QVERIFY(!lineStarting(QStringLiteral("NET")).isNull());
        // Only the id is cleared; the checkout's link stays set. The second receipt must therefore
        // drop the block instead of falling back to that link.
        d.globalBusinessUpiId.clear();
        QVERIFY(printNonTax({saleLine(99.5)}, Paper::Mm58, QStringLiteral("UPI")));
        text = printed().join(QLatin1Char('\n'));
        QVERIFY2(
            !text.contains(QLatin1String("[qr print")) && lineStarting(QStringLiteral("SCAN TO PAY")).isNull(),
            qPrintable(text));
    }

    // A reprint carries the payment link of its own invoice and amount, not the counter's last.
    void reprintPaymentLinkIsItsOwn()
    {
        nv::appData().globalPrintUPIQrCodeInThermalBill = true;
        nv::appData().globalBusinessUpiId = QStringLiteral("shop@bank");
        // Another amount and invoice than those of the reprinted sale, so a link taken from here
        // could not be mistaken for the right one.
        nv::appData().globalUpiPayload = QStringLiteral("upi://pay?pa=shop@bank&am=1.00&tn=Invoice No. LAST");
        nv::appData().globalEnableRoundingOff = true;
        SalesInvoiceListModel l;
        l.invoiceNo = QStringLiteral("OLD-7");
        l.item = QStringLiteral("Item");
        l.unitPrice = 99.5;
        l.itemQty = 1;
        l.paymentMethod = QStringLiteral("Upi");
        QVERIFY(
            nv::test::waitFor(nv::globalThermalPrint().salesNonTaxReceipt({l}, Paper::Mm58, QStringLiteral("UPI"))));
        // The stored price of 99.5 is rounded like a counter sale, so the link asks for 100.00 and
        // names invoice OLD-7.
        const QString text = printed().join(QLatin1Char('\n'));
        QVERIFY2(
            text.contains(QStringLiteral(
                "[qr print module 4] upi://pay?pa=shop@bank&pn=Shop&am=100.00&tn=Invoice%20No.%20OLD-7&cu=INR")),
            qPrintable(text));
    }

    // The counter's receipt charges the cess its lines carry: a taxable sale's basket lines
    // carry the business's rate, an exempt sale's none, so its receipt shows none and its net is
    // the bill the basket made.
    void counterCessOnlyForTaxableSales_data()
    {
        // A rate of 1 % on a line of 100 adds 1.00, so a taxable sale comes to 101.00 and an
        // exempt one stays at 100.00, under each layout tried.
        QTest::addColumn<nv::ReceiptLayout>("layout");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<bool>("cess");
        QTest::addColumn<QString>("net");
        using nv::ReceiptLayout;
        QTest::newRow("VAT, taxable") << ReceiptLayout::Vat << "taxable" << true << "101.00";
        QTest::newRow("VAT, exempt") << ReceiptLayout::Vat << "exempt" << false << "100.00";
        QTest::newRow("overseas GST, exempt") << ReceiptLayout::OverseasGst << "exempt" << false << "100.00";
        QTest::newRow("India GST, taxable") << ReceiptLayout::IndiaGst << "taxable" << true << "101.00";
        QTest::newRow("India GST, exempt") << ReceiptLayout::IndiaGst << "exempt" << false << "100.00";
    }
    void counterCessOnlyForTaxableSales()
    {
        QFETCH(nv::ReceiptLayout, layout);
        QFETCH(QString, preference);
        QFETCH(bool, cess);
        QFETCH(QString, net);
        // The business's rate is 1 in the exempt rows as well. A receipt that took the rate from
        // here instead of from its lines would show a cess line and a net of 101.00.
        nv::appData().globalCessRate = 1;
        nv::appData().globalEnableRoundingOff = false;
        ReceiptPrintModel l = saleLine(100);
        l.taxPreference = preference;
        l.cessRate = preference == QLatin1String("exempt") ? 0 : 1;
        l.billAmt = 0;  // no bill stored: the NET is what the lines make
        // receiptBytes() hands back the job without sending it, so the bytes are decoded directly
        // and m_sink stays empty.
        const QByteArray bytes = nv::globalThermalPrint().receiptBytes(
            layout, nv::ReceiptSource::Counter, {nv::ReceiptLine::from(l)}, Paper::Mm58, QStringLiteral("CASH"));
        const QString text = nv::escpos::decodeToText(bytes);
        QCOMPARE(text.contains(QStringLiteral("% CESS AMOUNT:")), cess);
        QVERIFY2(text.contains(nv::ReceiptWriter::leftRightTextS2(net, Paper::Mm58)), qPrintable(text));
    }

    // The printed id is up to nine characters of the sales id, starting at index 6. From 32
    // characters that gives "6789ABCDE", from "ABCDEF123" only "123" is left, and an id of six
    // characters or fewer gives an empty text.
    void estimateId_data()
    {
        QTest::addColumn<QString>("salesId");
        QTest::addColumn<QString>("id");
        QTest::newRow("32 characters") << "0123456789ABCDEF0123456789ABCDEF"
                                       << "6789ABCDE";
        QTest::newRow("9 characters") << "ABCDEF123"
                                      << "123";
        QTest::newRow("3 characters") << "ABC"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void estimateId()
    {
        QFETCH(QString, salesId);
        QFETCH(QString, id);
        ReceiptPrintModel l = saleLine(10);
        // This invoice number turns the receipt into an estimate, with its own heading and id
        // line.
        l.invoiceNo = QStringLiteral("0000000");
        l.salesId = salesId;
        QVERIFY(printNonTax({l}));
        // The line is printed even when the id is empty. The search is case-sensitive, so it does
        // not stop at the "ESTIMATE" heading checked next.
        QCOMPARE(
            lineStarting(QStringLiteral("Estimate ID:")),
            nv::ReceiptWriter::leftRightText(QStringLiteral("Estimate ID: "), id, Paper::Mm58));
        QCOMPARE(lineStarting(QStringLiteral("ESTIMATE")), QStringLiteral("ESTIMATE"));
    }

    // The payment line against the net the receipt prints: an exact payment paid the net,
    // a UPI payment has no change, any other shows what was paid and the change or due
    // against the net, its sign included.
    void settlementLine_data()
    {
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("bill");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("line");
        // 104.58 rounds up to 105.00, 500.14 down to 500.00
        QTest::newRow("exact, rounding up")
            << true << 104.58 << "Cash" << 104.58 << 104.58 << 0.0 << "PAID: 105.00 CHANGE 0.00";
        QTest::newRow("exact, rounding down")
            << true << 500.14 << "Cash" << 500.14 << 500.14 << 0.0 << "PAID: 500.00 CHANGE 0.00";
        QTest::newRow("exact, rounding off")
            << false << 104.58 << "Cash" << 104.58 << 104.58 << 0.0 << "PAID: 104.58 CHANGE 0.00";
        QTest::newRow("rounded total typed")
            << true << 104.58 << "Cash" << 105.0 << 104.58 << 0.42 << "PAID: 105.00 CHANGE 0.00";
        // The change is worked out from the printed net, 200.00 - 105.00 = 95.00, and not taken
        // from the stored balance of 95.42, which refers to the unrounded bill.
        QTest::newRow("over, rounding on")
            << true << 104.58 << "Cash" << 200.0 << 104.58 << 95.42 << "PAID: 200.00 CHANGE 95.00";
        QTest::newRow("over, rounding off")
            << false << 104.58 << "Cash" << 200.0 << 104.58 << 95.42 << "PAID: 200.00 CHANGE 95.42";
        QTest::newRow("under, rounding on")
            << true << 500.14 << "Cash" << 400.0 << 500.14 << -100.14 << "PAID: 400.00 DUE: 100.00";
        QTest::newRow("under, rounding off")
            << false << 104.58 << "Cash" << 100.0 << 104.58 << -4.58 << "PAID: 100.00 DUE: 4.58";
        // The payment covers the bill of 104.58 but not the net of 105.00. The stored balance is
        // +0.22, yet the line must show 0.20 as due.
        QTest::newRow("above the bill, short of the rounded net")
            << true << 104.58 << "Cash" << 104.80 << 104.58 << 0.22 << "PAID: 104.80 DUE: 0.20";
        QTest::newRow("credit") << true << 104.58 << "CREDIT" << 0.0 << 104.58 << -104.58 << "PAID: 0.00 DUE: 105.00";
        // The stored balance is 0 although 600.00 was paid against 500.00, so the change can only
        // come from the paid amount and the net.
        QTest::newRow("excess not booked")
            << true << 500.14 << "Cash" << 600.0 << 500.14 << 0.0 << "PAID: 600.00 CHANGE 100.00";
        QTest::newRow("UPI, exact") << true << 136.10 << "UPI" << 136.10 << 136.10 << 0.0 << "PAID: 136.00 CHANGE 0.00";
        // A UPI payment above the net is shown as the net itself, 136.00 and not 150.00. One below
        // the net, as in the next row, still shows what was paid and what is due.
        QTest::newRow("UPI, over") << true << 136.10 << "UPI" << 150.0 << 136.10 << 13.90 << "PAID: 136.00 CHANGE 0.00";
        QTest::newRow("UPI, under") << false << 136.10 << "Upi" << 100.0 << 136.10 << -36.10
                                    << "PAID: 100.00 DUE: 36.10";
        // With neither a payment nor a bill stored, the sale counts as paid exactly, so the line
        // shows the net instead of a due of 105.00.
        QTest::newRow("nothing stored") << true << 104.58 << "" << 0.0 << 0.0 << 0.0 << "PAID: 105.00 CHANGE 0.00";
    }
    void settlementLine()
    {
        QFETCH(bool, rounding);
        QFETCH(double, price);
        QFETCH(QString, method);
        QFETCH(double, paid);
        QFETCH(double, bill);
        QFETCH(double, balance);
        QFETCH(QString, line);
        nv::appData().globalEnableRoundingOff = rounding;
        ReceiptPrintModel l = saleLine(price);
        // Replaces the exact payment saleLine() filled in. Price and bill are set apart from each
        // other so that a row can store a bill of 0 and still have a net.
        l.paymentMethod = method;
        l.paidAmount = paid;
        l.billAmt = bill;
        l.balanceAmount = balance;
        QVERIFY(printNonTax({l}));
        QCOMPARE(lineStarting(QStringLiteral("PAID:")), line);
    }

    // A half rounds up: 118.50 becomes 119.00 with "+0.50", while 118.40 drops to 118.00 with
    // "-0.40". An empty text in the rounding column means that the line must not be printed at
    // all.
    void roundingLine_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("rounding");
        QTest::addColumn<QString>("net");
        QTest::newRow("118.40") << 118.40 << "-0.40"
                                << "118.00";
        QTest::newRow("118.50") << 118.50 << "+0.50"
                                << "119.00";
        QTest::newRow("118.00") << 118.0 << ""
                                << "118.00";
    }
    void roundingLine()
    {
        QFETCH(double, price);
        QFETCH(QString, rounding);
        QFETCH(QString, net);
        QVERIFY(nv::test::waitFor(
            nv::globalThermalPrint().prepIndiaGstReceipt({saleLine(price)}, Paper::Mm58, QStringLiteral("CASH"))));
        const QString line = lineStarting(QStringLiteral("ROUNDING OFF:"));
        QCOMPARE(line.isNull(), rounding.isEmpty());
        // The blank in front of the figure makes the match cover all of it, sign included; without
        // it, a longer number with the same ending would pass as well.
        if (!rounding.isEmpty())
            QVERIFY(line.endsWith(QLatin1Char(' ') + rounding));
        QVERIFY(lineStarting(QStringLiteral("NET")).endsWith(QLatin1Char(' ') + net));
    }

    // 0.01 + 2.01 + 0.98 adds up to 2.9999999999999996 in binary: a whole bill all the same,
    // with no "ROUNDING OFF: +0.00".
    void noRoundingLineFromBinaryNoise()
    {
        // The order of the prices matters, because binary addition rounds after each step and
        // another order may give a different sum.
        QList<ReceiptPrintModel> lines{saleLine(0.01), saleLine(2.01), saleLine(0.98)};
        for (ReceiptPrintModel& l : lines)
            l.billAmt = 0.01 + 2.01 + 0.98;  // each line of a sale stores the sale's bill
        QVERIFY(nv::test::waitFor(nv::globalThermalPrint().prepVatReceipt(lines, Paper::Mm58, QStringLiteral("CASH"))));
        QVERIFY(lineStarting(QStringLiteral("ROUNDING OFF:")).isNull());
        QVERIFY(lineStarting(QStringLiteral("NET")).endsWith(QStringLiteral(" 3.00")));
    }

    // Each row takes away one thing a job needs: the selected printer, the receipt's lines or the
    // sink itself.
    void notSent_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("no printer selected") << "printer";
        QTest::newRow("no lines") << "lines";
        QTest::newRow("no sink") << "sink";
    }
    void notSent()
    {
        QFETCH(QString, why);
        QList<ReceiptPrintModel> lines{saleLine(10)};
        if (why == QLatin1String("printer"))
            m_sink->printer.reset();
        else if (why == QLatin1String("lines"))
            lines.clear();
        else
            nv::globalThermalPrint().setSink(nullptr);
        QVERIFY(!printNonTax(lines));
        // A test page needs no receipt lines, so in the "lines" row it would be sent and leave a
        // job behind. It is tried only where the printer or the sink is gone.
        if (why != QLatin1String("lines"))
            QVERIFY(!nv::test::waitFor(nv::globalThermalPrint().onTestPrint()));
        // Still readable in the "sink" row, since m_sink keeps the recording sink alive after the
        // service has let go of it.
        QVERIFY(m_sink->jobs.isEmpty());
    }

    // The test page breaks its lines between words at the paper's width, and leaves out the
    // "Visit" and "Powered by" lines of an address that is not set.
    void testPageLines_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("width");
        QTest::newRow("58 mm") << "58mm"
                               << "https://norvado.example/" << 32;
        QTest::newRow("80 mm") << "80mm"
                               << "https://norvado.example/" << 48;
        QTest::newRow("no addresses") << "80mm"
                                      << "" << 48;
    }
    void testPageLines()
    {
        QFETCH(QString, paper);
        QFETCH(QString, site);
        QFETCH(int, width);
        nv::TestPageContent c;
        c.deviceName = QStringLiteral("Counter printer with a rather long name of its own");
        c.kindName = QStringLiteral("network");
        c.paperText = paper;
        c.appVersion = QStringLiteral("1.8.1");
        c.productWebsite = site;
        c.makerWebsite = site;
        // A tiny logo, 8 dots wide and 1 high with every dot set; the vector needs width times
        // height entries.
        c.logo = {8, 1, std::vector<bool>(8, true)};
        QStringList texts;
        // Keeps only text lines of single width. A double-width character takes two columns, so
        // the length of such a line could not be compared with the paper's width.
        for (const nv::escpos::DecodedItem& item : nv::escpos::decode(nv::TestPage::build(c)))
            if (item.kind == nv::escpos::DecodedItem::Kind::Line && item.style.width == 1)
                texts << item.text;
        // Joining with one blank undoes the line breaks, so a sentence is found wherever it was
        // broken. This works only if each break replaced exactly one blank, which the loop below
        // checks from the other side by refusing blanks at either end of a line.
        const QString all = texts.join(QLatin1Char(' '));
        QVERIFY2(
            all.contains(QLatin1String("you have the power to control your business anytime, anywhere.")),
            qPrintable(all));
        QVERIFY2(
            all.contains(QLatin1String("Printer Name: Counter printer with a rather long name of its own")),
            qPrintable(all));
        for (const QString& t : texts) {
            QVERIFY2(t.size() <= width, qPrintable(t));
            QVERIFY2(!t.startsWith(QLatin1Char(' ')) && !t.endsWith(QLatin1Char(' ')), qPrintable(t));
        }
        QCOMPARE(all.contains(QLatin1String("Visit")), !site.isEmpty());
        QCOMPARE(all.contains(QLatin1String("Powered by")), !site.isEmpty());
    }

    // The sink records the job and then answers false. The refusal must reach the caller, and the
    // count of one shows that the job was handed over once and not tried again.
    void failedSendIsReported()
    {
        m_sink->answer = false;
        QVERIFY(!printNonTax({saleLine(10)}));
        QCOMPARE(m_sink->jobs.size(), 1);
    }

    void slipWithoutAKeyIsNotSent()
    {
        QHash<QString, QString> slip;
        // The keys the plain collection slip needs. The values play no part here, so even the
        // title and the dates are "0.00".
        for (const char* key :
             {"title", "date_from", "date_to", "cash", "upi", "card", "netbank", "cheque", "dd", "to_bank", "total"})
            slip.insert(QString::fromLatin1(key), QStringLiteral("0.00"));
        QVERIFY(nv::test::waitFor(nv::globalThermalPrint().collectionSlipSummeryPrint(slip, Paper::Mm58)));
        // The same slip is refused by the user-based print, which needs more than these keys.
        // Removing "dd" then makes the plain print refuse it too, so only the first of the three
        // calls leaves a job.
        QVERIFY(!nv::test::waitFor(nv::globalThermalPrint().collectionSlipSummeryPrintUserBased(slip, Paper::Mm58)));
        slip.remove(QStringLiteral("dd"));
        QVERIFY(!nv::test::waitFor(nv::globalThermalPrint().collectionSlipSummeryPrint(slip, Paper::Mm58)));
        QCOMPARE(m_sink->jobs.size(), 1);
    }

    // With rounding on, 99.5 asks for 100.00 and 99.49 for 99.00; with it off the amount keeps its
    // two decimals. In names and invoice numbers "&" and "=" become %26 and %3D, so they cannot
    // start a field of their own, while "/" stays. Arabic letters are encoded as UTF-8, two
    // escapes for each of the four.
    void paymentLink_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("rounding");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("link");
        QTest::newRow("rounding on, 99.5")
            << "Om Stores" << true << 99.5 << "INV/7"
            << "upi://pay?pa=om@bank&pn=Om%20Stores&am=100.00&tn=Invoice%20No.%20INV/7&cu=INR";
        QTest::newRow("rounding on, 99.49") << "Om" << true << 99.49 << "1"
                                            << "upi://pay?pa=om@bank&pn=Om&am=99.00&tn=Invoice%20No.%201&cu=INR";
        QTest::newRow("rounding off, 99.49") << "Om" << false << 99.49 << "1"
                                             << "upi://pay?pa=om@bank&pn=Om&am=99.49&tn=Invoice%20No.%201&cu=INR";
        QTest::newRow("a name cannot change the amount")
            << "Om&am=1.00" << false << 500.0 << "9&am=1"
            << "upi://pay?pa=om@bank&pn=Om%26am%3D1.00&am=500.00&tn=Invoice%20No.%209%26am%3D1&cu=INR";
        QTest::newRow("arabic name")
            << "متجر" << false << 5.0 << "1"
            << "upi://pay?pa=om@bank&pn=%D9%85%D8%AA%D8%AC%D8%B1&am=5.00&tn=Invoice%20No.%201&cu=INR";
    }
    void paymentLink()
    {
        QFETCH(QString, name);
        QFETCH(bool, rounding);
        QFETCH(double, amount);
        QFETCH(QString, invoice);
        QFETCH(QString, link);
        nv::appData().globalBusinessUpiId = QStringLiteral("om@bank");
        nv::appData().globalBusinessName = name;
        nv::appData().globalEnableRoundingOff = rounding;
        QCOMPARE(nv::paymentLink(amount, invoice), link);
    }

    // init() has just reset the app data, so no UPI id is set. The link is then an empty text,
    // which callers can test for.
    void noPaymentLinkWithoutUpiId() { QCOMPARE(nv::paymentLink(10.0, QStringLiteral("1")), QString()); }

private:
};

// Defines main(), which runs the private slots as tests. The moc file has to be included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestReceiptService)
#include "test_receipt_service.moc"
