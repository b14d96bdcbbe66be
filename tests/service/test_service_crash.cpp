// The service killed (kill -9) while payments, purchases and returns come in at once, a few
// rounds, each restarted on the same data folder, where the requests that got no answer are
// sent again. Afterwards every payment and return stored is whole, and every balance and stock
// is what the stored records add up to.
#include "service/lib/record_store.h"
#include "service/lib/routes/routes.h"
#include "service/lib/service_config.h"
#include "service/lib/state_db.h"

#include "platform/json/json_writer.h"

#include <httplib.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include <atomic>
#include <csignal>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <thread>

using namespace nv;

namespace {

// All requests and all record lookups use this one business of the demo account.
const std::string kBusiness = service::kDemoBusinessId;
constexpr const char* kSupplier = "crash-v1";
constexpr const char* kCustomer = "crash-c1";
// Bought and returned to the supplier; sold and returned by the customer.
constexpr const char* kBought[] = {"crash-p1", "crash-p2"};
// These start with 1000 units each, while the bought pair starts at zero. checkInvariants() begins
// its count from the same figures.
constexpr const char* kSold[] = {"crash-p3", "crash-p4"};
constexpr int kRounds = 6;
// Each sale has 5 units a line and each return takes 1, so these sales can take 200 different
// returns.
constexpr int kSales = 40;

// A request as it was sent, so that the same body, ids included, can be sent a second time.
struct Sent {
    std::string route;
    json::Json body;
    bool answered = false;
};

// Takes a number stored either as a JSON number or as text. A missing field, or text that is no
// number, counts as 0, so it adds nothing to a sum.
double numberIn(const json::Json& record, const char* key)
{
    const auto at = record.find(key);
    if (at == record.end())
        return 0.0;
    if (at->is_number())
        return at->get<double>();
    return at->is_string() ? std::strtod(at->get<std::string>().c_str(), nullptr) : 0.0;
}

// A missing field or one that is not text gives an empty string, which matches neither trial
// party, so the record is passed over.
std::string textIn(const json::Json& record, const char* key)
{
    const auto at = record.find(key);
    return at != record.end() && at->is_string() ? at->get<std::string>() : std::string();
}

}  // namespace

// Runs the service as a child process and talks to it over HTTPS. Load threads run only between a
// start and the join after a kill; starting, sending again and checking are done by the test's own
// thread.
class TestServiceCrash : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the process is gone by the time its data
    // folder is removed.
    QProcess m_program;
    // Changes with each start. Load threads read it without a lock, which holds because
    // startService() runs only when they are joined.
    int m_port = 0;
    service::ServiceConfig m_config;
    // Guards m_sent while load threads run. After the join the test's thread uses the list without
    // it.
    std::mutex m_sentMutex;
    // The requests of the current round, added as each one ends. Those of one thread keep their
    // order, so a purchase stands ahead of its own return.
    std::vector<Sent> m_sent;

    std::filesystem::path dataDir() { return m_dir.filePath("service").toStdString(); }

    // Returns once the service has printed "ready". It needs the former process to have been
    // waited for, as a QProcess runs one program at a time.
    void startService()
    {
        // Port 0 lets the system choose a free port, so a restart does not depend on the old one
        // being free again.
        m_program.start(NV_SERVICE_PROGRAM, {"--data-dir", m_dir.filePath("service"), "--port", "0", "--no-sessions"});
        QStringList lines;
        // The limit of 20 seconds holds for each wait for output, not for the whole start. The
        // wait also ends when the process exits, and the check below then shows its error output.
        while (!lines.contains("ready") && m_program.waitForReadyRead(20000))
            while (m_program.canReadLine())
                lines << QString::fromUtf8(m_program.readLine()).trimmed();
        QVERIFY2(lines.contains("ready"), qPrintable(QString::fromUtf8(m_program.readAllStandardError())));
        // The port stands after the second colon of the first line printed, followed by one more
        // character: from "x:y:40123/" section() leaves "40123/" and chopped() "40123".
        m_port = lines[0].section(':', 2).chopped(1).toInt();
        m_config = service::ServiceConfig::loadOrCreate(dataDir() / "service.conf");
    }

    // SIGKILL cannot be caught, so the service gets no chance to finish or tidy up. This only
    // sends the signal; waitForTheEnd() must follow before a new start.
    void killService() { ::kill(static_cast<pid_t>(m_program.processId()), SIGKILL); }
    void waitForTheEnd() { QVERIFY(m_program.waitForFinished(10000)); }

    // One request; nothing when no answer came.
    std::optional<json::Json> post(const std::string& route, const json::Json& body, int timeoutSeconds = 5)
    {
        // A client for each request, so the load threads share no connection and none is carried
        // over a restart.
        httplib::SSLClient client("127.0.0.1", m_port);
        client.set_ca_cert_path((dataDir() / "ca.pem").c_str());
        client.enable_server_certificate_verification(true);
        // Bounds how long a load thread can hang on a dead service, and so how long the join after
        // a kill takes.
        client.set_connection_timeout(timeoutSeconds, 0);
        client.set_read_timeout(timeoutSeconds, 0);
        const auto answer = client.Post("/" + route, json::dump(body), "application/json");
        // A status other than 200 counts as no answer too, so under load such a request is sent
        // again.
        if (!answer || answer->status != 200)
            return std::nullopt;
        // Parsing is told not to throw: an exception leaving a load thread would end the whole
        // test program.
        return json::Json::parse(answer->body, nullptr, false);
    }

    // Sent under load: kept, to be sent again when it went unanswered.
    void load(const std::string& route, const json::Json& body)
    {
        // Sent before the lock is taken. Under the lock the requests would go one at a time and
        // the kill would no longer meet several at once.
        const bool answered = post(route, body, 2).has_value();
        std::lock_guard lock(m_sentMutex);
        m_sent.push_back({route, body, answered});
    }

    json::Json head(const char* key)
    {
        // Each inner pair begins with a string, so the JSON library builds an object from this
        // list, not an array.
        return {{"auth", m_config.accessString}, {key, m_config.demoMobile}, {"business_id", kBusiness}};
    }

    json::Json payment(bool customer, const std::string& id, double amount)
    {
        // The amount may be negative. checkInvariants() adds it with its sign to the party's
        // balance.
        json::Json b = head("client_id");
        b[customer ? "collected_user_id" : "paid_user_id"] = m_config.demoMobile;
        b[customer ? "customer_id" : "vendor_id"] = customer ? kCustomer : kSupplier;
        b["name"] = "CRASH";
        b["contact_number"] = customer ? "7100000001" : "7100000002";
        b["payment_id"] = id;
        b["paid_amount"] = amount;
        b["description"] = "";
        return b;
    }

    // Two lines, 2 units of each product at 10.00 and 20.00, with 5 % GST on the first: a bill of
    // 61.00, paid 50.00, the balance on account.
    json::Json purchase(const std::string& id)
    {
        // The bill is 2 x 10.00 x 1.05 + 2 x 20.00 = 61.00.
        json::Json lines = json::Json::array();
        for (int i = 0; i < 2; ++i) {
            json::Json l = head("client_id");
            l["purchase_id"] = id;
            l["user_id"] = m_config.demoMobile;
            l["vendor_id"] = kSupplier;
            l["paid_amount"] = 50.0;
            l["bill_amount"] = 61.0;
            // Paid less billed, 50.00 - 61.00. Like the other bill totals it stands on both lines,
            // so a sum over lines must take it once.
            l["balance_amount"] = -11.0;
            l["product_id"] = kBought[i];
            l["item_qty"] = 2.0;
            l["unit_cost"] = i == 0 ? 10.0 : 20.0;
            l["unit_price"] = 30.0;
            l["gst_rate"] = i == 0 ? 5.0 : 0.0;
            l["purchase_date"] = "2026/03/10 09:30:00 AM";
            lines.push_back(l);
        }
        return lines;
    }

    json::Json purchaseReturn(const std::string& purchaseId)
    {
        // One of the 2 units of each product goes back. The refund is per line, 10.00 with 5 % GST
        // and 20.00, so 30.50 in all goes on account.
        json::Json lines = json::Json::array();
        for (int i = 0; i < 2; ++i) {
            json::Json r = head("client_id");
            r["purchase_id"] = purchaseId;
            r["vendor_id"] = kSupplier;
            r["refund_amount"] = i == 0 ? 10.5 : 20.0;
            r["refund_on_account"] = "yes";
            r["product_id"] = kBought[i];
            r["purchased_qty"] = 2.0;
            r["rtnd_qty"] = 1.0;
            r["return_date"] = "2026/03/12 04:00:00 PM";
            lines.push_back(r);
        }
        return lines;
    }

    // Two lines of 5 units at 12.00: a bill of 120.00, paid, or owed on the customer's account.
    json::Json sale(const std::string& id, bool onCredit = false)
    {
        json::Json lines = json::Json::array();
        for (int i = 0; i < 2; ++i) {
            json::Json l = head("client_id");
            l["sales_id"] = id;
            l["user_id"] = m_config.demoMobile;
            l["invoice_no"] = id;
            l["customer_id"] = kCustomer;
            l["product_id"] = kSold[i];
            l["item_qty"] = 5.0;
            l["unit_price"] = 12.0;
            l["unit_cost"] = 8.0;
            l["price_discount"] = 0.0;
            l["gst_rate"] = 0.0;
            l["sales_date"] = "2026/03/10 10:00:00 AM";
            l["tax_inclusive"] = "false";
            l["paid_amount"] = onCredit ? 0.0 : 120.0;
            l["bill_amount"] = 120.0;
            // Paid less billed for the whole sale, repeated on both lines as in purchase().
            l["balance_amount"] = onCredit ? -120.0 : 0.0;
            lines.push_back(l);
        }
        return lines;
    }

    // Gives back 1 unit of each line, 24.00 in all on account. Five such returns use up a sale's 5
    // units a line.
    json::Json saleReturn(const std::string& salesId, int n)
    {
        json::Json lines = json::Json::array();
        for (int i = 0; i < 2; ++i) {
            json::Json r = head("client_id");
            r["sales_id"] = salesId;
            r["customer_id"] = kCustomer;
            r["refund_amount"] = 12.0;
            r["refund_on_account"] = "yes";
            r["product_id"] = kSold[i];
            r["sold_qty"] = 5.0;
            r["rtnd_qty"] = 1.0;
            r["unit_price"] = 12.0;
            // The second is all that tells the returns of one sale apart. It is a single digit
            // after a fixed 0, so n must stay within 0 to 9; callers pass 0 to 4.
            r["return_date"] = "2026/03/12 04:00:0" + std::to_string(n) + " PM";
            lines.push_back(r);
        }
        return lines;
    }

    // What the stored records add up to, against the balances and stock stored beside them.
    void checkInvariants()
    {
        // Opened directly, with the service killed and waited for, so it reads what is on disk and
        // nothing changes it meanwhile.
        service::StateDb db(dataDir() / "state.sqlite");
        const auto records = [&](const char* kind) {
            std::vector<std::pair<std::string, json::Json>> out;
            for (const auto& row : db.query(
                     "SELECT record_id, body FROM records WHERE account = ? AND business_id = ? AND kind = ?"
                     " ORDER BY seq",
                     {m_config.demoMobile, kBusiness, std::string(kind)}))
                out.emplace_back(service::storedText(row[0]), json::Json::parse(service::storedText(row[1])));
            return out;
        };
        // The record must exist, since the result is used unchecked. It is asked only for the
        // parties and products added in initTestCase().
        const auto one = [&](const char* kind, const std::string& id) {
            return json::Json::parse(*db.records().get({m_config.demoMobile, kBusiness, kind, id}));
        };
        // Signed balances: above zero is credit, below zero is due.
        double supplier = 0, customer = 0;
        // The opening stock given in initTestCase(); the two must agree.
        std::map<std::string, double> stock{{kBought[0], 0}, {kBought[1], 0}, {kSold[0], 1000}, {kSold[1], 1000}};
        for (const auto& [id, p] : records("vendor_payments"))
            if (textIn(p, "vendor_id") == kSupplier)
                supplier += numberIn(p, "paid_amount");
        for (const auto& [id, p] : records("customer_payments"))
            if (textIn(p, "customer_id") == kCustomer)
                customer += numberIn(p, "paid_amount");
        // The kind is part of the key, so a purchase and its return are counted apart even if
        // their ids group alike.
        std::map<std::string, int> linesOf;  // purchase, return or sale -> lines stored
        for (const auto& [id, line] : records("purchases")) {
            if (textIn(line, "vendor_id") != kSupplier)
                continue;
            // The balance of the bill is on both lines, so only the first line counts. Taking both
            // would make -11.00 into -22.00.
            if (id.ends_with("/0"))
                supplier += numberIn(line, "balance_amount");
            stock[textIn(line, "product_id")] += numberIn(line, "item_qty");
            ++linesOf["purchase " + service::RecordStore::groupOf(id)];
        }
        for (const auto& [id, line] : records("purchase_returns")) {
            if (textIn(line, "vendor_id") != kSupplier)
                continue;
            // Refunds belong to their own line, so every line is added, unlike the balance above.
            supplier += numberIn(line, "refund_amount");
            stock[textIn(line, "product_id")] -= numberIn(line, "rtnd_qty");
            ++linesOf["purchase return " + service::RecordStore::groupOf(id)];
        }
        for (const auto& [id, line] : records("sales")) {
            if (textIn(line, "customer_id") != kCustomer)
                continue;
            // A paid sale adds 0 here and a credit sale -120.00, once for its two lines.
            if (id.ends_with("/0"))
                customer += numberIn(line, "balance_amount");
            stock[textIn(line, "product_id")] -= numberIn(line, "item_qty");
            ++linesOf["sale " + service::RecordStore::groupOf(id)];
        }
        for (const auto& [id, line] : records("sales_returns")) {
            if (textIn(line, "customer_id") != kCustomer)
                continue;
            customer += numberIn(line, "refund_amount");
            stock[textIn(line, "product_id")] += numberIn(line, "rtnd_qty");
            ++linesOf["sales return " + service::RecordStore::groupOf(id)];
        }
        // A request that left no line has no entry here and passes. One cut off halfway would show
        // as 1 line, one booked twice into the same group as 4.
        for (const auto& [what, count] : linesOf)
            QVERIFY2(
                count == 2,
                qPrintable(
                    QString::fromStdString(what) + " is stored with " + QString::number(count) + " of its 2 lines"));
        const json::Json vendor = one("vendors", kSupplier);
        // The stored record keeps credit and due apart, so their difference is compared. A
        // purchase with its return, for example, comes to -11.00 + 10.50 + 20.00 = 19.50.
        QCOMPARE(numberIn(vendor, "credit_balance") - numberIn(vendor, "due_amount"), std::round(supplier * 100) / 100);
        const json::Json buyer = one("customers", kCustomer);
        QCOMPARE(numberIn(buyer, "credit_balance") - numberIn(buyer, "due_amount"), std::round(customer * 100) / 100);
        // One sale and one return of it, for example, leave 1000 - 5 + 1 = 996 of each sold
        // product.
        for (const auto& [productId, qty] : stock)
            QCOMPARE(numberIn(one("inventory", productId), "item_qty"), qty);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A request written to a service just killed ends with an error, not with the test.
        std::signal(SIGPIPE, SIG_IGN);
        startService();
        // The parties and products of the trial, with nothing on them yet.
        for (const bool customer : {true, false}) {
            json::Json b = head("client_id");
            b[customer ? "customer_id" : "vendor_id"] = customer ? kCustomer : kSupplier;
            b["name"] = "CRASH";
            b[customer ? "contact_no" : "contact_number"] = customer ? "7100000001" : "7100000002";
            if (!customer) {
                b["address"] = "";
                b["email"] = "";
            }
            const auto answer = post(customer ? "nv-add-customer" : "nv-add-vendor", b);
            QVERIFY(answer && answer->value("response", "") == "success");
        }
        for (const char* productId : {kBought[0], kBought[1], kSold[0], kSold[1]}) {
            json::Json p = head("client_id");
            p["product_id"] = productId;
            p["barcode"] = productId;
            p["item"] = "CRASH ITEM";
            // Compared as std::string, because == on the bare pointers would compare addresses and
            // not the text.
            p["item_qty"] = std::string(productId) == kSold[0] || std::string(productId) == kSold[1] ? 1000.0 : 0.0;
            p["unit_cost"] = 10.0;
            p["unit_price"] = 12.0;
            const auto answer = post("nv-add-inventory", p);
            QVERIFY(answer && answer->value("response", "") == "success");
        }
        // Every second sale is on credit. Before the first kill the customer thus owes 20 x 120.00
        // = 2400.00, and each sold product is down by 200 units to 800.
        for (int n = 0; n < kSales; ++n) {
            const auto answer = post("nv-post-sales", sale("crash-s" + std::to_string(n), n % 2 == 1));
            QVERIFY(answer && answer->value("response", "") == "success");
        }
    }
    void cleanupTestCase()
    {
        // Still running only when a check failed midway, as the test itself ends with a kill.
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            m_program.waitForFinished(10000);
        }
    }

    void killedUnderLoadBooksEachRequestWholeOrNotAtAll()
    {
        // A fixed seed gives the same delays before the kills in each run, though the threads
        // still interleave freely.
        std::mt19937 random(20240517u);
        // The count in sold runs on over the rounds, so each round continues with further returns.
        // While threads run, only the sales return thread touches it.
        int purchases = 0, payments = 0, sold = 0;
        for (int round = 0; round < kRounds; ++round) {
            // The threads hold references to this flag, so they must be joined before the round
            // ends.
            std::atomic<bool> stop = false;
            std::vector<std::thread> threads;
            for (const bool customer : {true, false})
                threads.emplace_back([&, customer, round] {
                    // The counter restarts each round, so the round is part of the id to keep
                    // payments distinct. Every third amount is negative: three in a row come to
                    // 12.50 + 12.50 - 7.25 = 17.75.
                    for (int i = 0; !stop; ++i)
                        load(
                            customer ? "nv-add-customer-payment" : "nv-add-vendor-payment",
                            payment(
                                customer,
                                "crash-" + std::to_string(customer) + "-" + std::to_string(round) + "-"
                                    + std::to_string(i),
                                i % 3 == 2 ? -7.25 : 12.5));
                });
            threads.emplace_back([&, round] {
                for (int i = 0; !stop; ++i) {
                    const std::string id = "CP" + std::to_string(round) + "-" + std::to_string(i);
                    load("nv-add-purchase", purchase(id));
                    // Sent whether or not the purchase was answered. If the kill cut off both,
                    // they are sent again in this order.
                    load("nv-purchase-item-return", purchaseReturn(id));
                }
            });
            threads.emplace_back([&] {
                for (int i = 0; !stop; ++i) {
                    const int n = sold++;
                    // Five returns to a sale, then the next: n = 7 is return 2 of crash-s1. From n
                    // = 200 on it starts over at crash-s0 with returns already sent.
                    load("nv-sales-item-return", saleReturn("crash-s" + std::to_string(n / 5 % kSales), n % 5));
                }
            });
            // Credit sales, each given back in part on account.
            threads.emplace_back([&, round] {
                for (int i = 0; !stop; ++i) {
                    const std::string id = "crash-c" + std::to_string(round) + "-" + std::to_string(i);
                    load("nv-post-sales", sale(id, true));
                    // Gives back 24.00 of the 120.00 owed, which leaves -96.00 on the account for
                    // each such pair.
                    load("nv-sales-item-return", saleReturn(id, 0));
                }
            });
            // Between 150 and 399 milliseconds, so the kill falls at a different point of the work
            // in each round.
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 250));
            // The kill comes before the stop flag, so that it strikes while requests are still
            // under way. With the flag first, the threads could finish their requests undisturbed.
            killService();
            stop = true;
            // Only after this may m_sent be read without the lock and the port be changed by the
            // restart.
            for (std::thread& t : threads)
                t.join();
            waitForTheEnd();
            startService();
            // Sent again in the order first sent: what the killed service did not book is booked
            // now, what it booked is answered as booked.
            for (Sent& sent : m_sent) {
                if (sent.answered)
                    continue;
                const auto answer = post(sent.route, sent.body);
                QVERIFY2(answer, sent.route.c_str());
                const std::string response = answer->value("response", "");
                // A refusal counts as an answer as well. Whether the books are right is not judged
                // by these words but by checkInvariants() from the stored records.
                QVERIFY2(
                    response == "success" || response == "exist" || response == "exists" || response == "failed",
                    (sent.route + ": " + json::dump(*answer)).c_str());
                sent.answered = true;
            }
            for (const Sent& sent : m_sent) {
                // Counts what was sent, answered or not; a true comparison adds 1.
                purchases += sent.route == "nv-add-purchase";
                payments += sent.route.ends_with("payment");
            }
            m_sent.clear();
        }
        // Without a fair number of requests the kills would have met no load, and the checks below
        // would show little.
        QVERIFY(purchases > kRounds && payments > kRounds);
        // Leaves the database to this process alone before it is checked.
        killService();
        waitForTheEnd();
        checkInvariants();
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestServiceCrash)
#include "test_service_crash.moc"
