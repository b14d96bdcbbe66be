/*
 * Lays out the customer accounts list and the payment statements as PdfReport values; nothing is
 * drawn or saved here. Each report gets a title block, one table of rows and a one-line table of
 * totals, then its header and footer settings. Both sides' statements share one layout: the
 * customer overload at the end converts its payments to StatementPayment rows and hands them on
 * with its own titles. The money totals come from the caller and are not summed again, so they
 * must belong to the same list as the rows.
 */
#include "customers_screen/core/customer_documents.h"

#include "customers_screen/core/receipt_rules.h"

#include "platform/decimal/number_format.h"

#include <QLocale>

namespace nv::customer_documents {

using namespace pdf;

namespace {

constexpr double kBase = PdfReportLayout::kBase;

// One paragraph with its size given as a multiple of the base size, so a scale of 1.4 is 1.4 times
// kBase.
Paragraph line(const QString& t, double scale, Align align = Align::Start, bool bold = false)
{
    return Paragraph(t, TextStyle(kBase * scale, bold), align);
}

// Sets two paragraphs side by side in a row of two columns. The second one needs Align::End from
// its caller to reach the far edge; the row does not align it.
Row ends(Paragraph start, Paragraph end)
{
    Row row;
    row.columns.resize(2);
    row.columns[0].blocks.push_back(std::move(start));
    row.columns[1].blocks.push_back(std::move(end));
    return row;
}

}  // namespace

QString stamp(const QDateTime& when)
{
    // The English locale keeps the digits and AM/PM the same whatever language the app shows. "AP"
    // also turns "hh" into the 12-hour clock: 15:04:05 prints as "03:04:05 PM", and midnight as
    // 12.
    return QLocale(QLocale::English).toString(when, QStringLiteral("yyyy/MM/dd hh:mm:ss AP"));
}

PdfReport customerList(const QList<CustomerListModel>& customers, double balanceTotal, double duesTotal,
                       const QDateTime& when, const QString& footer)
{
    PdfReport r;
    r.fileName = QStringLiteral("Customers-List.pdf");
    r.profile = PdfReport::Profile::Report;
    r.title = QStringLiteral("CUSTOMER ACCOUNTS");
    Blocks title;
    title.push_back(line(r.title, 1.4, Align::Center, true));
    title.push_back(Spacer{10});
    title.push_back(line(QStringLiteral("Date: ") + stamp(when), 1.1, Align::End));
    title.push_back(Spacer{5});
    r.titleBlock = std::move(title);

    ReportTable t;
    // The header, the alignments, the widths and each row below hold seven entries in the same
    // order; a column added or moved must change in all four.
    t.header = {QStringLiteral("SL#"), QStringLiteral("NAME"), QStringLiteral("MOBILE"), QStringLiteral("TYPE"),
                QStringLiteral("CATEGORY"), QStringLiteral("BALANCE"), QStringLiteral("DUES")};
    t.align = {Align::Center, Align::Left, Align::Left, Align::Center, Align::Center, Align::Right, Align::Right};
    t.widths = {0, 110, 0, 0, 0, 0, 0};
    t.rows.reserve(customers.size());
    int n = 0;
    // The serial number is raised before use, so it runs from 1 in list order. An empty list gives
    // a table with a header and no rows, and a count of 0 below.
    for (const CustomerListModel& c : customers)
        t.rows.append({QString::number(++n), c.name, c.contactNo, c.customerType.toUpper(),
                       c.wholesaleCustomerCategory.toUpper(), NumberFormat::money(c.creditBalance),
                       NumberFormat::money(c.dueAmount)});
    r.tables.push_back(std::move(t));

    ReportTable totals;
    totals.header = {QString(), QStringLiteral("CUSTOMERS"), QStringLiteral("BALANCE"), QStringLiteral("DUES")};
    totals.align = {Align::Center, Align::Right, Align::Right, Align::Right};
    // The count is taken from the list itself, while the two sums are printed as passed in.
    totals.rows.append({QStringLiteral("TOTAL"), QString::number(customers.size()), NumberFormat::money(balanceTotal),
                        NumberFormat::money(duesTotal)});
    r.totals = std::move(totals);

    r.headerTitle = r.title;
    r.headerScale = 1.25;
    r.headerWithRange = false;
    r.headerAtEnd = true;
    r.headerBorder = 1;
    r.headerBorderColor = kBlack;
    r.footerText = footer;
    return r;
}

// With a party, its name, address and contact stand once at the top and the rows carry the
// narration instead. Without one, each row names its own party and the description is not printed.
PdfReport statement(
    const StatementKind& kind, const QList<StatementPayment>& payments, const QString& startDate,
    const QString& endDate, double debitTotal, double creditTotal, const std::optional<StatementParty>& party,
    const QDateTime& when, const QString& footer)
{
    PdfReport r;
    r.fileName = kind.fileName;
    r.profile = PdfReport::Profile::Statement;
    r.title = kind.title;
    r.startDate = startDate;
    r.endDate = endDate;
    // Each pair is a text and its scale, the name being the largest at 1.4. Without a party the
    // field is left unset.
    if (party)
        r.businessRight =
            std::vector<std::pair<QString, double>>{{party->name, 1.4}, {party->address, 1.1}, {party->contactNo, 1.1}};
    Blocks title;
    title.push_back(line(r.title, 1.4, Align::Center, true));
    title.push_back(Spacer{10});
    title.push_back(ends(line(PdfReportLayout::range(startDate, endDate), 1.1),
                         line(QStringLiteral("Date: ") + stamp(when), 1.1, Align::End)));
    title.push_back(Spacer{5});
    r.titleBlock = std::move(title);

    ReportTable t;
    // This choice and the one in the row loop must agree: six columns with a party, seven without.
    // A column changed here needs the same change in the alignments and in the matching row.
    if (party) {
        t.header = {
            QStringLiteral("SL#"),
            QStringLiteral("DATE"),
            kind.userHead,
            QStringLiteral("DEBIT"),
            QStringLiteral("CREDIT"),
            QStringLiteral("NARRATION")};
        t.align = {Align::Center, Align::Center, Align::Center, Align::Right, Align::Right, Align::Center};
    } else {
        t.header = {
            QStringLiteral("SL#"),
            QStringLiteral("NAME"),
            QStringLiteral("PHONE"),
            QStringLiteral("DATE"),
            kind.userHead,
            QStringLiteral("DEBIT"),
            QStringLiteral("CREDIT")};
        t.align = {Align::Center, Align::Center, Align::Center, Align::Center, Align::Center, Align::Right, Align::Right};
    }
    t.rows.reserve(payments.size());
    int n = 0;
    for (const StatementPayment& p : payments) {
        const QString serial = QString::number(++n);
        // Both texts are made from the one signed amount, in which a credit is negative, so each
        // row fills its DEBIT and CREDIT cells without a separate kind field.
        const QString debit = receipt_rules::debitText(p.amount);
        const QString credit = receipt_rules::creditText(p.amount);
        if (party)
            t.rows.append({serial, p.date, p.userId, debit, credit, p.description});
        else
            t.rows.append({serial, p.name, p.contactNumber, p.date, p.userId, debit, credit});
    }
    r.tables.push_back(std::move(t));

    ReportTable totals;
    totals.header = {QString(), QStringLiteral("NOS"), QStringLiteral("DEBIT"), QStringLiteral("CREDIT")};
    totals.align = {Align::Center, Align::Center, Align::Right, Align::Right};
    // The credit total arrives negative, so it goes through unsigned2() rather than money() as the
    // debit total does.
    totals.rows.append({QStringLiteral("TOTAL"), QString::number(payments.size()), NumberFormat::money(debitTotal),
                        receipt_rules::unsigned2(creditTotal)});
    r.totals = std::move(totals);

    r.headerTitle = r.title;
    r.headerScale = 1.25;
    r.headerWithRange = false;
    r.headerAtEnd = true;
    r.headerBorder = 0.5;
    r.headerBorderColor = PdfReportLayout::kGrey;
    r.footerText = footer;
    return r;
}

// Its parameters fit the Statement type of AccountPaymentsPage for CustomerPaymentsModel, so it
// can be passed to exportPayments() as it is; a changed parameter would break that.
PdfReport statement(
    const QList<CustomerPaymentsModel>& payments, const QString& startDate, const QString& endDate, double debitTotal,
    double creditTotal, const std::optional<StatementCustomer>& customer, const QDateTime& when, const QString& footer)
{
    static const StatementKind kind{
        QStringLiteral("Customer-Payments.pdf"),
        QStringLiteral("CUSTOMER PAYMENTS STATEMENT"),
        QStringLiteral("RCVD-BY")};
    QList<StatementPayment> rows;
    rows.reserve(payments.size());
    // The fields are filled by position and five of the six are strings, so a swapped pair would
    // compile and print in the wrong column.
    for (const CustomerPaymentsModel& p : payments)
        rows.append(StatementPayment{
            p.customerName, p.customerContactNo, p.paymentDate, p.collectedUserId, p.description, p.paymentAmount});
    return statement(kind, rows, startDate, endDate, debitTotal, creditTotal, customer, when, footer);
}

}  // namespace nv::customer_documents
