// The suppliers' rules without their screens: the tile's letter and buttons, the maps handed
// on, the payment bodies and texts of the supplier side, the form's checks and bodies, the
// payments' ranges, cells and totals, and the statements. Golden statements:
// tests/data/supplier_documents/<case>.json (the payments as the service sends them) beside
// <case>.txt (file name, page count and pdftotext -layout of each page, Arabic normalised).
#include "customers_screen/core/account_payment.h"
#include "models/basket_list_model.h"
#include "models/purchase_model.h"
#include "models/record_table.h"
#include "platform/pdf/pdf_render.h"
#include "purchases/core/supplier_documents.h"
#include "purchases/core/vendor_form.h"
#include "purchases/core/vendor_rules.h"
#include "shell/global/app_data.h"
#include "shell/l10n/app_localizations.h"
#include "support/golden_files.h"
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace nv;
using nv::test::GoldenFiles;
namespace tools = nv::test::pdf;

namespace {

// NV_TEST_DATA_DIR has to reach the compiler as a quoted string, because the folder name is joined
// to it as a neighbouring literal.
QString dataDir()
{
    return QStringLiteral(NV_TEST_DATA_DIR "/supplier_documents");
}

// A key that is missing gives an empty string, so a golden case may leave out fields it has
// nothing for. A key that is there with a value other than a string throws and fails the case.
QString text(const json::Json& o, const char* key)
{
    return QString::fromStdString(o.value(key, std::string()));
}

// Makes one payment per amount, in the order given, all with the same supplier name; the other
// fields keep their defaults. The name is in small letters so that the cell test can see it turned
// into capitals.
QList<VendorPaymentsModel> payments(std::initializer_list<double> amounts)
{
    QList<VendorPaymentsModel> list;
    for (double a : amounts) {
        VendorPaymentsModel p;
        p.vendorName = QStringLiteral("ravi traders");
        p.paymentAmount = a;
        list.append(p);
    }
    return list;
}

}  // namespace

// Qt Test runs each private slot as a test, except init, which it calls around them, and the slots
// ending in _data, which supply the rows for the test of the same name. A failed QVERIFY or
// QCOMPARE returns from its slot at once, so the lines after it may count on what was checked.
class TestSupplierRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and before each data row. The tests switch on rights, fill baskets and
    // load Arabic in the shared state, and one that fails half way never reaches its own line back
    // to English, so everything is set again here.
    void init()
    {
        appData().reset();
        L10n::load(QLocale(QLocale::English));
        AppData& d = appData();
        d.globalAuth = "A";
        // The client and user ids differ in their last digit so that the bodies below show which
        // one went where: paid_user_id carries the user's 9000000002, while user_id in the
        // payments request carries the client's 9000000001.
        d.globalClientId = "9000000001";
        d.globalUserId = "9000000002";
        d.globalBusinessId = "B1";
    }

    void avatar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("a name") << "ravi traders"
                                << "R";
        // Blanks in front are skipped before the letter is taken, so "  metro" gives M and not a
        // blank.
        QTest::newRow("blanks first") << "  metro"
                                      << "M";
        QTest::newRow("arabic") << QStringLiteral("مؤسسة النور") << QStringLiteral("م");
        QTest::newRow("empty") << ""
                               << "?";
        // A name of blanks alone has no letter left once they are skipped and falls back to the
        // same question mark as an empty name.
        QTest::newRow("blanks only") << "   "
                                     << "?";
    }
    void avatar()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(vendor_rules::avatarText(name), letter);
    }

    // The tile's letters open lists only with the rights the More tiles ask for them.
    void tileButtons()
    {
        AppData& d = appData();
        // The reset in init leaves all rights off, so the tile starts with none of its five
        // buttons.
        vendor_rules::TileButtons b = vendor_rules::tileButtons(d);
        QVERIFY(!b.purchases && !b.returns && !b.payments && !b.payment && !b.edit);
        // Two rights, two buttons: purchases and edit open, and the other three have to stay shut.
        d.globalUserReportPurchaseInvoices = true;
        d.globalUserEditSupplier = true;
        b = vendor_rules::tileButtons(d);
        QVERIFY(b.purchases && !b.returns && !b.payments && !b.payment && b.edit);
        // The two remaining rights open the last three buttons between them: returns, the payments
        // list and the single payment.
        d.globalUserReportReturnPurchaseInvoices = true;
        d.globalUserRecordSupplierPayments = true;
        b = vendor_rules::tileButtons(d);
        QVERIFY(b.returns && b.payments && b.payment);
    }

    void maps()
    {
        VendorListModel v;
        v.clientId = "9000000001";
        v.businessId = "B1";
        v.vendorId = "v1";
        v.name = "RAVI TRADERS";
        v.address = "4 Temple Street";
        v.contactNo = "98450 90123";
        // An amount due is set to show that it stays out of the edit map. The email is left unset
        // and still appears there as an empty string.
        v.dueAmount = 12;
        const json::Json edit = vendor_rules::editMap(v, 3);
        // The dump is compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(
            QString::fromStdString(json::dump(edit)),
            QStringLiteral(
                R"({"index":3,"client_id":"9000000001","business_id":"B1","vendor_id":"v1","name":"RAVI TRADERS","address":"4 Temple Street","contact_no":"98450 90123","email":""})"));
        // The map made for the edit screen is read back by the form. The key contact_no fills the
        // Phone field, and the blank inside the number is kept; blanks go only when a body is
        // built.
        const vendor_form::Values filled = vendor_form::fromEditMap(edit);
        QCOMPARE(filled[vendor_form::Phone], QStringLiteral("98450 90123"));
        QCOMPARE(
            vendor_rules::paymentsMap(v).keys(), (QStringList{"address", "contact_no", "email", "name", "vendor_id"}));
        QCOMPARE(vendor_rules::paymentsMap(v).value("vendor_id"), QStringLiteral("v1"));
    }

    // Each row gives the typed amount and reason and the exact body expected. A credit goes out as
    // a negative amount, so 250.5 becomes -250.5, and a debit stays positive. The second row also
    // shows that full stops are dropped from the reason: "Cheque no. 12." becomes "Cheque no 12".
    void paymentBodies_data()
    {
        QTest::addColumn<bool>("credit");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("json");
        QTest::newRow("credit 250.5")
            << true << "250.5"
            << "Credit to Supplier Account"
            << R"({"auth":"A","client_id":"9000000001","business_id":"B1","paid_user_id":"9000000002","vendor_id":"v1","name":"RAVI TRADERS","contact_number":"9845090123","payment_id":"P","paid_amount":-250.5,"description":"Credit to Supplier Account"})";
        QTest::newRow("debit 250.5 with a cheque")
            << false << "250.5"
            << "Cheque no. 12."
            << R"({"auth":"A","client_id":"9000000001","business_id":"B1","paid_user_id":"9000000002","vendor_id":"v1","name":"RAVI TRADERS","contact_number":"9845090123","payment_id":"P","paid_amount":250.5,"description":"Cheque no 12"})";
    }
    void paymentBodies()
    {
        QFETCH(bool, credit);
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        QFETCH(QString, json);
        // The typed text may give no amount at all, so the optional is checked before it is
        // dereferenced.
        const std::optional<double> value = account_payment::amountToPost(amount);
        QVERIFY(value);
        // The amount is handed over without regard to the side; the credit flag decides its sign
        // inside the body. The name goes in small letters and the phone with two blanks, to come
        // out as RAVI TRADERS and 9845090123.
        const json::Json body = account_payment::body(
            AccountPaymentProfile::supplier(),
            appData(),
            {"v1", "ravi traders", "98450 90 123"},
            "P",
            *value,
            credit,
            reason);
        QCOMPARE(QString::fromStdString(json::dump(body)), json);
    }

    // The supplier side's own texts; the customer side keeps its own.
    void supplierTexts()
    {
        const AccountPaymentProfile& s = AccountPaymentProfile::supplier();
        const AccountPaymentProfile& c = AccountPaymentProfile::customer();
        QCOMPARE(s.reasonLimit, 35);
        QVERIFY(s.newIdPerPost && s.nameInCapitals);
        // The profiles were fetched while English was loaded, yet their texts come out in Arabic
        // from here on: text() looks up the language at the time of the call, so a profile can be
        // kept across a change of language.
        L10n::load(QLocale(QLocale::Arabic));
        QCOMPARE(s.debitTitle.text(), QStringLiteral("دفع المورد (مدين)"));
        QCOMPARE(s.creditTitle.text(), QStringLiteral("دفع المورد (ائتمان)"));
        QCOMPARE(s.creditLabel.text(), QStringLiteral("ائتمان"));
        QCOMPARE(s.creditAmountLabel.text(), QStringLiteral("مبلغ الائتمان"));
        QCOMPARE(s.debitPreset.text(), QStringLiteral("مدين لحساب المورد"));
        QCOMPARE(s.creditPreset.text(), QStringLiteral("ائتمان لحساب المورد"));
        QCOMPARE(account_payment::invalidAmountText(s), QStringLiteral("الرجاء إدخال مبلغ صحيح"));
        QCOMPARE(s.failureMessage.text(), QStringLiteral("يرجى التحقق من حساب المورد الخاص بك لتأكيد آخر عملية تحويل"));
        // The two sides use different Arabic words for credit and for the invalid amount message,
        // so neither may be replaced by the other's text. The debit label takes no profile and is
        // shared.
        QCOMPARE(c.creditLabel.text(), QStringLiteral("دائن"));
        QCOMPARE(account_payment::invalidAmountText(c), QStringLiteral("يرجى إدخال مبلغ صحيح"));
        QCOMPARE(account_payment::debitLabel().text(), QStringLiteral("مدين"));
        L10n::load(QLocale(QLocale::English));
        QCOMPARE(account_payment::invalidAmountText(s), QStringLiteral("Please enter a valid amount"));
    }

    void formChecks()
    {
        // New values are all empty. A check returns a message when the field fails and nothing
        // when it passes.
        vendor_form::Values v;
        QCOMPARE(*vendor_form::nameProblem(v[vendor_form::Name]), QStringLiteral("Please enter the supplier name"));
        QCOMPARE(
            *vendor_form::addressProblem(v[vendor_form::Address]), QStringLiteral("Please enter the supplier address"));
        QCOMPARE(*vendor_form::phoneProblem(v[vendor_form::Phone]), QStringLiteral("Please enter the phone number"));
        QVERIFY(!vendor_form::passesChecks(v));
        v[vendor_form::Name] = "Acme";
        v[vendor_form::Address] = " ";
        v[vendor_form::Phone] = "   ";
        // An address of one blank passes; a phone of blanks would go out empty and does not.
        QVERIFY(!vendor_form::addressProblem(v[vendor_form::Address]));
        QVERIFY(vendor_form::phoneProblem(v[vendor_form::Phone]));
        // One digit is enough for the phone. The email is still empty here, so the form passes
        // without one.
        v[vendor_form::Phone] = "9";
        QVERIFY(vendor_form::passesChecks(v));
        QCOMPARE(vendor_form::limitOf(vendor_form::Name), 50);
        QCOMPARE(vendor_form::limitOf(vendor_form::Address), 120);
        QCOMPARE(vendor_form::limitOf(vendor_form::Phone), 15);
        QCOMPARE(vendor_form::limitOf(vendor_form::Email), 35);
        L10n::load(QLocale(QLocale::Arabic));
        QCOMPARE(*vendor_form::phoneProblem(QString()), QStringLiteral("الرجاء إدخال رقم الهاتف"));
        L10n::load(QLocale(QLocale::English));
    }

    void formBodies()
    {
        vendor_form::Values v;
        // The name goes out in capitals, the address as typed, and the phone without its blanks,
        // "10 01" as 1001. An email left empty is still sent as an empty string.
        v[vendor_form::Name] = "Acme Traders";
        v[vendor_form::Address] = "5 Mill Road";
        v[vendor_form::Phone] = "10 01";
        QCOMPARE(
            QString::fromStdString(json::dump(vendor_form::addBody(appData(), v, "v9"))),
            QStringLiteral(
                R"({"auth":"A","client_id":"9000000001","business_id":"B1","vendor_id":"v9","name":"ACME TRADERS","address":"5 Mill Road","contact_number":"1001","email":""})"));
        // The edit body differs from the add body in two ways: the phone's key is contact_no
        // instead of contact_number, and the business id is the one passed in, B7, not the B1 of
        // the app data. The client id still comes from the app data.
        v[vendor_form::Email] = "a@b.example";
        QCOMPARE(
            QString::fromStdString(json::dump(vendor_form::editBody(appData(), v, "B7", "v3"))),
            QStringLiteral(
                R"({"auth":"A","client_id":"9000000001","business_id":"B7","vendor_id":"v3","name":"ACME TRADERS","address":"5 Mill Road","contact_no":"1001","email":"a@b.example"})"));
    }

    void editWaitsForEmptyBaskets()
    {
        AppData& d = appData();
        QVERIFY(vendor_form::basketsEmpty(d));
        // An item with nothing but default values already blocks the edit; it is the presence of a
        // row that counts.
        d.globalBasket.append(BasketListModel{});
        QVERIFY(!vendor_form::basketsEmpty(d));
        // Cleared first so that the next check fails because of the purchase basket alone.
        d.globalBasket.clear();
        d.globalPurchaseBasket.append(PurchaseModel{});
        QVERIFY(!vendor_form::basketsEmpty(d));
        QCOMPARE(
            vendor_form::basketNotice(), QStringLiteral("PLEASE CLEAR THE ITEM(S) FROM THE BASKET OR PURCHASE LIST"));
    }

    void paymentRanges()
    {
        DateRange all;
        // Both ends fall on 17 May; the start gets 00:00:00 and the end 23:59:59, so the whole day
        // is covered. Without a supplier the vendor_id is sent empty, not left out.
        all.setDate(receipt_rules::firstDate(false), QDate(2024, 5, 17));
        QCOMPARE(
            QString::fromStdString(json::dump(vendor_rules::paymentsBody(appData(), all, QString()))),
            QStringLiteral(
                R"({"auth":"A","user_id":"9000000001","business_id":"B1","payment_date":"2024/05/17 00:00:00","end_payment_date":"2024/05/17 23:59:59","vendor_id":""})"));
        // One supplier opened on the first of a month: the range is that one day.
        DateRange one;
        one.setDate(receipt_rules::firstDate(true), QDate(2024, 6, 1));
        QCOMPARE(one.startDate, QStringLiteral("2024/06/01 00:00:00"));
        QCOMPARE(one.endDate, QStringLiteral("2024/06/01 23:59:59"));
        // An end picked before the start goes out as it stands.
        QVERIFY(one.pickFromEnd(QList<QDate>{QDate(2024, 5, 20)}));
        // Only the end has moved: the start stays on 1 June, and the end becomes 20 May with its
        // last second. Neither the range nor the body swaps them.
        const json::Json inverted = vendor_rules::paymentsBody(appData(), one, "v1");
        QCOMPARE(inverted.at("payment_date").get<std::string>(), std::string("2024/06/01 00:00:00"));
        QCOMPARE(inverted.at("end_payment_date").get<std::string>(), std::string("2024/05/20 23:59:59"));
        QCOMPARE(inverted.at("vendor_id").get<std::string>(), std::string("v1"));
    }

    void paymentCellsAndTotals()
    {
        // One amount of each kind: zero, a negative one, which is a credit, and a positive one,
        // which is a debit. Column 3 shows the debit and column 4 the credit, without its sign;
        // the side that does not apply shows 0.00.
        const QList<VendorPaymentsModel> list = payments({0, -250.5, 20});
        QCOMPARE(vendor_rules::paymentCell(list[0], 0), QStringLiteral("RAVI TRADERS"));
        QCOMPARE(vendor_rules::paymentCell(list[0], 3), QStringLiteral("0.00"));
        QCOMPARE(vendor_rules::paymentCell(list[0], 4), QStringLiteral("0.00"));
        QCOMPARE(vendor_rules::paymentCell(list[1], 3), QStringLiteral("0.00"));
        QCOMPARE(vendor_rules::paymentCell(list[1], 4), QStringLiteral("250.50"));
        QCOMPARE(vendor_rules::paymentCell(list[2], 3), QStringLiteral("20.00"));
        // The credit total keeps its sign, -250.5, and loses it only when unsigned2 formats it as
        // 250.50. Callers that pass totals on must expect the negative value.
        const receipt_rules::Totals t = receipt_rules::totals(list);
        QCOMPARE(t.debit, 20.0);
        QCOMPARE(t.credit, -250.5);
        QCOMPARE(receipt_rules::unsigned2(t.credit), QStringLiteral("250.50"));
        // With no payments the credit total must show as 0.00, with no minus sign in front.
        const receipt_rules::Totals none = receipt_rules::totals(QList<VendorPaymentsModel>{});
        QCOMPARE(receipt_rules::unsigned2(none.credit), QStringLiteral("0.00"));
    }

    void statements_data() { GoldenFiles(dataDir(), QStringLiteral(".json"), QStringLiteral(".txt")).addRows(); }
    void statements()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const json::Json c = json::Json::parse(GoldenFiles::read(input).toStdString());
        // The payments are turned back into bytes so that they pass through the models' own reader
        // instead of being filled in by hand.
        const QList<VendorPaymentsModel> list =
            models::readList<VendorPaymentsModel>(QByteArray::fromStdString(json::dump(c.at("payments"))));
        // Stays empty when the case has no "supplier" key, which asks for the statement without a
        // party.
        std::optional<customer_documents::StatementParty> who;
        if (c.contains("supplier")) {
            const json::Json& s = c.at("supplier");
            who = customer_documents::StatementParty{text(s, "name"), text(s, "address"), text(s, "contact_no")};
        }
        // The totals are the screen's, of the payments as read.
        const receipt_rules::Totals totals = receipt_rules::totals(list);
        // The date and time are fixed so that the printed text does not change from run to run.
        // The credit total is passed with its negative sign.
        const PdfReport report = supplier_documents::statement(
            list,
            text(c, "start"),
            text(c, "end"),
            totals.debit,
            totals.credit,
            who,
            QDateTime(QDate(2024, 5, 17), QTime(15, 4, 5)),
            PdfReportLayout::poweredBy(QStringLiteral("Norvado")));
        // The "business" object is required, since at() throws without it, though its fields may
        // be missing. They are matched to ReportBusiness by position and are all strings, so a
        // changed order would compile and show up only in the golden text.
        const json::Json& b = c.at("business");
        const ReportBusiness business{
            text(b, "name"),
            text(b, "description"),
            text(b, "address"),
            text(b, "taxSystem"),
            text(b, "taxId"),
            text(b, "countryCode"),
            text(b, "contact"),
            text(b, "email"),
            text(b, "website")};
        const pdf::RenderResult r = pdf::render(PdfReportLayout::document(report, business));
        QVERIFY2(r.ok(), qPrintable(r.message));
        // NV_PDF_OUT names a folder to keep the documents in, to be looked at.
        if (const QString out = qEnvironmentVariable("NV_PDF_OUT"); !out.isEmpty()) {
            // The document is named after the case, with .json replaced by .pdf. The folder has to
            // exist already, or the open fails and the test with it.
            QFile keep(QDir(out).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".pdf")));
            QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write(r.bytes) == r.bytes.size());
        }
        QVERIFY2(tools::checkFile(r.bytes).isEmpty(), qPrintable(tools::checkFile(r.bytes)));
        const QStringList fonts = tools::fonts(r.bytes);
        // Without this check a document that lists no fonts would pass the loop below unseen.
        QVERIFY(!fonts.isEmpty());
        // Every font has to be embedded, so that the document does not depend on the fonts of the
        // machine that opens it.
        for (const QString& font : fonts)
            QVERIFY2(font.contains(QLatin1String("emb=yes")), qPrintable(font));
        const QStringList pages = tools::layoutPages(r.bytes);
        QString actual = QStringLiteral("file: %1\npages: %2\n").arg(report.fileName).arg(pages.size());
        // Pages are numbered from 1. The number is filled in before the page's text, so a percent
        // sign followed by a digit in that text is not taken for a placeholder.
        for (int i = 0; i < pages.size(); ++i)
            actual += QStringLiteral("--- page %1\n%2\n").arg(i + 1).arg(pages[i]);
        NV_VERIFY_GOLDEN(actual, expected);
    }

    // One builder for both sides: the names, the user's column and the later pages' header.
    void oneStatementForBothSides()
    {
        const QDateTime when(QDate(2024, 5, 17), QTime(9, 0));
        const PdfReport supplier = supplier_documents::statement({}, "a", "b", 0, 0, std::nullopt, when, QString());
        const PdfReport customer = customer_documents::statement(
            QList<CustomerPaymentsModel>{}, "a", "b", 0, 0, std::nullopt, when, QString());
        QCOMPARE(supplier.fileName, QStringLiteral("Supplier-Payments.pdf"));
        QCOMPARE(supplier.title, QStringLiteral("SUPPLIER PAYMENTS STATEMENT"));
        // With no party given, the user's column is at index 4. With one, as in the header list
        // further down, it moves to index 2, because two columns before it fall away.
        QCOMPARE(supplier.tables.at(0).header.at(4), QStringLiteral("PAID-BY"));
        QCOMPARE(customer.tables.at(0).header.at(4), QStringLiteral("RCVD-BY"));
        QCOMPARE(customer.fileName, QStringLiteral("Customer-Payments.pdf"));
        // What both sides must share is checked on each report in turn, so that a change made for
        // one side cannot quietly split them.
        for (const PdfReport* r : {&supplier, &customer}) {
            QVERIFY(r->profile == PdfReport::Profile::Statement);
            QVERIFY(r->headerAtEnd && !r->headerWithRange);
            QCOMPARE(r->headerScale, 1.25);
            QCOMPARE(r->headerTitle, r->title);
            QVERIFY(r->declaration.isEmpty());
        }
        const PdfReport one = supplier_documents::statement(
            {}, "a", "b", 0, 0, customer_documents::StatementParty{"N", "A", "C"}, when, QString());
        QCOMPARE(one.tables.at(0).header, (QStringList{"SL#", "DATE", "PAID-BY", "DEBIT", "CREDIT", "NARRATION"}));
        // The block is optional and is expected once a party is given; this check has to come
        // before the entries are read.
        QVERIFY(one.businessRight);
        QCOMPARE(one.businessRight->at(0).second, 1.4);
        QCOMPARE(one.businessRight->at(2).second, 1.1);
    }
};

QTEST_GUILESS_MAIN(TestSupplierRules)
#include "test_supplier_rules.moc"
