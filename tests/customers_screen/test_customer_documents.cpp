// The customer accounts list and the payment statements, read back with pdftotext: each case
// of tests/data/customer_documents/ gives the business, the rows, the page count and the
// words each page must (and must not) hold.
#include "customers_screen/core/customer_documents.h"
#include "models/record_table.h"
#include "platform/pdf/pdf_render.h"
#include "support/pdf_tools.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace nv;
namespace tools = nv::test::pdf;

namespace {

// NV_TEST_DATA_DIR has to be a string literal macro set by the build, because QStringLiteral
// accepts nothing else.
QString dataDir()
{
    return QStringLiteral(NV_TEST_DATA_DIR) + QStringLiteral("/customer_documents");
}

// A key left out of the case reads as an empty string, so a case file need name just the fields it
// cares about.
QString text(const json::Json& o, const char* key)
{
    return QString::fromStdString(o.value(key, std::string()));
}

// The values are matched to the struct by position. They are all strings, so two swapped lines
// would still compile and put the wrong text on the page.
ReportBusiness businessOf(const json::Json& b)
{
    return ReportBusiness{text(b, "name"),  text(b, "description"), text(b, "address"),
                          text(b, "taxSystem"), text(b, "taxId"),   text(b, "countryCode"),
                          text(b, "contact"), text(b, "email"),     text(b, "website")};
}

}  // namespace

// Qt Test calls cases() once for each row that cases_data() makes, one row per JSON file. A row
// goes from JSON to models, to a report, to PDF bytes and back to words. headerBoxes() stops at
// the report and renders nothing.
class TestCustomerDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList files = QDir(dataDir()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        // A wrong or empty data directory fails here instead of leaving cases() with no rows to
        // run.
        QVERIFY(!files.isEmpty());
        // The row is named after its file, so a failure names the case, and a new JSON file
        // becomes a test without a code change.
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << QDir(dataDir()).filePath(f);
    }
    void cases()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const json::Json c = json::Json::parse(file.readAll().toStdString());
        // The moment is fixed so that a printed date or time is the same on each run and the case
        // files can expect it.
        const QDateTime when(QDate(2024, 5, 17), QTime(15, 4, 5));
        const QString footer = PdfReportLayout::poweredBy(QStringLiteral("Norvado"));
        PdfReport report;
        // Any kind other than "list" is taken as a statement, so a misspelt kind ends up in the
        // else branch.
        if (c.at("kind") == "list") {
            json::Json rows = c.value("customers", json::Json::array());
            // Generated rows follow the case's own ones and serve to fill pages: "generate": 2
            // adds "Customer 1" with 9800000001 and "Customer 2" with 9800000002.
            for (int i = 1; i <= c.value("generate", 0); ++i)
                rows.push_back({{"name", "Customer " + std::to_string(i)}, {"contact_no", std::to_string(9800000000 + i)},
                                {"customer_type", "retail"}, {"wholesale_customer_category", "na"}});
            const QList<CustomerListModel> list = models::readList<CustomerListModel>(QByteArray::fromStdString(json::dump(rows)));
            // The totals come from the case, not from a sum over the rows; left out, they are 0.
            report = customer_documents::customerList(list, c.value("balance", 0.0), c.value("dues", 0.0), when, footer);
        } else {
            const QList<CustomerPaymentsModel> list =
                models::readList<CustomerPaymentsModel>(QByteArray::fromStdString(json::dump(c.at("payments"))));
            // Stays empty unless the case names a customer, which covers the statement without
            // one.
            std::optional<customer_documents::StatementCustomer> who;
            if (c.contains("customer")) {
                const json::Json& w = c.at("customer");
                who = customer_documents::StatementCustomer{text(w, "name"), text(w, "address"), text(w, "contact_no")};
            }
            report = customer_documents::statement(list, text(c, "start"), text(c, "end"), c.value("debit", 0.0),
                                                   c.value("credit", 0.0), who, when, footer);
        }
        const pdf::RenderResult r = pdf::render(PdfReportLayout::document(report, businessOf(c.at("business"))));
        QVERIFY2(r.ok(), qPrintable(r.message));
        const QList<tools::Page> pages = tools::words(r.bytes);
        // This has to come before the loops: QCOMPARE leaves the function on a mismatch, so the
        // page indexes below hold as long as "expect" and "absent" list no more pages than "pages"
        // says.
        QCOMPARE(pages.size(), c.at("pages").get<int>());
        for (std::size_t p = 0; p < c.at("expect").size(); ++p) {
            const QString page = tools::normalised(pages[int(p)].joined());
            for (const auto& word : c.at("expect")[p]) {
                const QString w = tools::normalised(QString::fromStdString(word.get<std::string>()));
                // pdftotext gives a right-to-left word in the order it stands on the page.
                QString drawn = w;
                // Either order passes, so "abc" is also found as "cba".
                std::reverse(drawn.begin(), drawn.end());
                QVERIFY2(page.contains(w) || page.contains(drawn), qPrintable(QStringLiteral("page %1 lacks \"%2\": %3").arg(p + 1).arg(w, page.left(400))));
            }
        }
        // Optional, and matched to pages by position: an empty inner list skips a page.
        const json::Json absent = c.value("absent", json::Json::array());
        for (std::size_t p = 0; p < absent.size(); ++p) {
            const QString page = tools::normalised(pages[int(p)].joined());
            for (const auto& word : absent[p]) {
                const QString w = QString::fromStdString(word.get<std::string>());
                QVERIFY2(!page.contains(w), qPrintable(QStringLiteral("page %1 holds \"%2\"").arg(p + 1).arg(w)));
            }
        }
        QCOMPARE(report.fileName, c.at("kind") == "list" ? QStringLiteral("Customers-List.pdf")
                                                         : QStringLiteral("Customer-Payments.pdf"));
    }

    // The later pages' header box: a 1 pt black frame for the list, a 0.5 pt grey one for the
    // statements, the title at its right end.
    void headerBoxes()
    {
        const PdfReport list = customer_documents::customerList({}, 0, 0, QDateTime::currentDateTime(), QString());
        QCOMPARE(list.headerBorder, 1.0);
        QVERIFY(list.headerBorderColor == pdf::kBlack);
        QVERIFY(list.headerAtEnd);
        const PdfReport statement =
            customer_documents::statement({}, "a", "b", 0, 0, std::nullopt, QDateTime::currentDateTime(), QString());
        QCOMPARE(statement.headerBorder, 0.5);
        QVERIFY(statement.headerBorderColor == PdfReportLayout::kGrey);
        QVERIFY(statement.profile == PdfReport::Profile::Statement);
    }
};

// The guiless main creates a QCoreApplication, so the PDF has to render without a GUI application.
QTEST_GUILESS_MAIN(TestCustomerDocuments)
#include "test_customer_documents.moc"
