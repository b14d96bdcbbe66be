// The customer accounts' rules without their screens: the search, the reminder link, the
// payment body, the form bodies, the receipts' ranges and totals, the loyalty programme's keys
// and the redeemed points.
#include "customers_screen/core/account_payment.h"
#include "customers_screen/core/customer_form.h"
#include "customers_screen/core/customer_rules.h"
#include "customers_screen/core/loyalty_programme.h"
#include "customers_screen/core/receipt_rules.h"
#include "models/customer_list_model.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"
#include "shell/l10n/app_localizations.h"
#include "support/fresh_store.h"

#include <QTest>

using namespace nv;

namespace {

// The keys come in the object's own order. The tests compare them with lists that are not
// alphabetical, so they also hold the bodies to the order in which their keys were added.
std::vector<std::string> keysOf(const json::Json& o)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : o.items())
        keys.push_back(key);
    return keys;
}

}  // namespace

// Each test calls the rule functions directly, with appData() as the shared state they read.
// init() gives that state the same account before each test function and each data row, and a test
// then overwrites just the fields it is about. Bodies are compared by key order or as whole JSON
// text, so a renamed, moved or differently formatted field fails.
class TestCustomerRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The reset comes first, or values set by an earlier test, such as the reminder's business
        // name, would leak into the next one.
        appData().reset();
        // The checks below compare English messages, so the language cannot be left to the
        // machine's locale.
        L10n::load(QLocale(QLocale::English));
        AppData& d = appData();
        d.globalAuth = "A";
        d.globalClientId = "9000000001";
        // Client and user share one id here. Tests that must tell which of the two a body uses
        // change globalUserId to 9000000002.
        d.globalUserId = "9000000001";
        d.globalBusinessId = "B1";
    }

    void searchRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        QTest::newRow("digits") << "987" << "" << "987";
        // A text that reads as a number goes to the contact with its blanks kept: " 987 " is not
        // trimmed.
        QTest::newRow("blanks around") << " 987 " << "" << " 987 ";
        // The test is whether the text is a number, not whether it is all digits, so "1e3" and
        // "-5" are contacts too.
        QTest::newRow("exponent") << "1e3" << "" << "1e3";
        QTest::newRow("sign") << "-5" << "" << "-5";
        QTest::newRow("letters") << "abc" << "abc" << "";
        // A blank between digits stops the text from being a number, so it is searched as a name.
        QTest::newRow("inner blank") << "91 987" << "91 987" << "";
    }
    void searchRows()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, contact);
        // The old name is there to be cleared: after "987" the name must be empty, which shows
        // that assigning one field empties the other.
        customer_rules::Search s{QStringLiteral("old"), QString()};
        customer_rules::assign(s, text);
        QCOMPARE(s.name, name);
        QCOMPARE(s.contactNumber, contact);
        // An empty text keeps the last values.
        customer_rules::assign(s, QString());
        QCOMPARE(s.name, name);
    }
    void shortSubmitDoesNothing()
    {
        customer_rules::Search s;
        // Two characters are refused and the search stays as it was; four are accepted below. The
        // case of three is not covered here.
        QVERIFY(!customer_rules::submit(s, QStringLiteral("12")));
        QCOMPARE(s, customer_rules::Search{});
        // The refresh button loads with what typing assigned: "12" as the contact.
        customer_rules::assign(s, QStringLiteral("12"));
        const json::Json body = customer_rules::listBody(appData(), s);
        // Both search keys are sent even when one is empty, as the name is here.
        QCOMPARE(keysOf(body), (std::vector<std::string>{"auth", "user_id", "business_id", "name", "contact_number"}));
        QCOMPARE(body.at("contact_number").get<std::string>(), std::string("12"));
        // An accepted submit also assigns the text, so no separate call to assign() is needed.
        QVERIFY(customer_rules::submit(s, QStringLiteral("abcd")));
        QCOMPARE(s.name, QStringLiteral("abcd"));
    }

    void reminderRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("upi");
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("link");
        const QString tail = QStringLiteral(
            "If+you+have+any+queries+and+concerns%2C+always+feel+free+to+contact+us+on+0801234. "
            "+%0A%0ABest+regards%2C%0A%0ATea+%26+Co%2C%0AFresh%2C%0A1+Road%60%60%60");
        QString tail2 = tail;
        // The literal above has a blank between "0801234." and "+%0A" that the link does not have.
        // This turns ". +%0A" into ".+%0A", and the rows use the result.
        tail2.replace(QStringLiteral(". +%0A"), QStringLiteral(".+%0A"));
        // The dash and the blank are dropped from "098-76 54" and the country code goes in front,
        // giving 910987654 with the inner 0 kept. A UPI ID adds the sentence about paying with it.
        QTest::newRow("upi, 91")
            << "Asha" << 0.0 << "shop@upi" << "91" << "098-76 54"
            << QStringLiteral("https://chat.example/910987654?text=%60%60%60Hi+Asha%21%0A%0AThis+is+a+gentle+reminder+that+your+"
                              "due+amount+is+0.00.+Please+send+the+payment+at+your+earliest+convenience.+You+can+use+our+"
                              "UPI+ID+%28shop%40upi%29+to+send+the+payment.+")
                   + tail2;
        // Without a country code the leading 0 goes as well, giving 987654, and the UPI sentence
        // is left out. The negative due keeps its sign, and the "&" in the name becomes %26 so
        // that it cannot end the text parameter.
        QTest::newRow("no upi, no code, negative")
            << "A & B" << -5.0 << "" << "" << "098-76 54"
            << QStringLiteral("https://chat.example/987654?text=%60%60%60Hi+A+%26+B%21%0A%0AThis+is+a+gentle+reminder+that+"
                              "your+due+amount+is+-5.00.+Please+send+the+payment+at+your+earliest+convenience.+")
                   + tail2;
        // The name is percent-encoded as UTF-8: four letters of two bytes each, so eight escapes.
        QTest::newRow("arabic name")
            << QStringLiteral("سارة") << 12.5 << "" << "91" << "9845"
            << QStringLiteral("https://chat.example/919845?text=%60%60%60Hi+%D8%B3%D8%A7%D8%B1%D8%A9%21%0A%0AThis+is+a+"
                              "gentle+reminder+that+your+due+amount+is+12.50.+Please+send+the+payment+at+your+earliest+"
                              "convenience.+")
                   + tail2;
    }
    void reminderRows()
    {
        QFETCH(QString, name);
        QFETCH(double, due);
        QFETCH(QString, upi);
        QFETCH(QString, countryCode);
        QFETCH(QString, contact);
        QFETCH(QString, link);
        // These fields supply the closing lines of the message, while the customer supplies the
        // greeting, the amount and the number.
        AppData& d = appData();
        d.globalBusinessUpiId = upi;
        d.globalBusinessCountryCode = countryCode;
        d.globalContactNumber = "0801234";
        d.globalBusinessName = "Tea & Co";
        d.globalBusinessDescription = "Fresh";
        d.globalBusinessAddress = "1 Road";
        CustomerListModel c;
        c.name = name;
        c.dueAmount = due;
        c.contactNo = contact;
        QCOMPARE(customer_rules::reminderLink(QStringLiteral("https://chat.example"), c, d), link);
        // The same customer gives an empty link when the base is not https, so a caller has to
        // handle an empty result.
        QVERIFY(customer_rules::reminderLink(QStringLiteral("http://chat.example"), c, d).isEmpty());
        QVERIFY(customer_rules::reminderLink(QStringLiteral("javascript:alert(1)"), c, d).isEmpty());
    }

    void cashPartiesRemovedAndTotals()
    {
        // The ids 1001 and 1002 are the cash parties. The other two rows must survive in their old
        // order, since the list is changed in place.
        QList<CustomerListModel> list(4);
        list[0].customerId = "1001";
        list[1].customerId = "1002";
        list[2].customerId = "c1";
        list[2].creditBalance = 10;
        list[2].dueAmount = 2.5;
        list[3].customerId = "c2";
        list[3].dueAmount = 7;
        customer_rules::removeCashCustomers(list);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].customerId, QStringLiteral("c1"));
        // Balance is 10 + 0 and dues are 2.5 + 7 = 9.5; the two are summed separately, not netted.
        const customer_rules::Totals t = customer_rules::totals(list);
        QCOMPARE(t.balance, 10.0);
        QCOMPARE(t.dues, 9.5);
    }

    void paymentRows_data()
    {
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("json");
        // The full stop is taken out of the reason, so "cheque no. 12" is sent as "cheque no 12".
        QTest::newRow("debit 12.5")
            << false << false << "12.5" << "cheque no. 12"
            << R"({"auth":"A","client_id":"9000000001","business_id":"B1","collected_user_id":"9000000002","customer_id":"c1","name":"Asha Rao","contact_number":"9876","payment_id":"P","paid_amount":12.5,"description":"cheque no 12"})";
        // A credit is sent as a negative amount: the user types 100 and the body holds -100.0. The
        // sign comes from the flag, not from the typed text.
        QTest::newRow("credit 100")
            << false << true << "100" << "x"
            << R"({"auth":"A","client_id":"9000000001","business_id":"B1","collected_user_id":"9000000002","customer_id":"c1","name":"Asha Rao","contact_number":"9876","payment_id":"P","paid_amount":-100.0,"description":"x"})";
        // The supplier profile changes two keys, paid_user_id for collected_user_id and vendor_id
        // for customer_id, and sends the name in capitals.
        QTest::newRow("supplier")
            << true << false << "5" << "Debit to Supplier Account"
            << R"({"auth":"A","client_id":"9000000001","business_id":"B1","paid_user_id":"9000000002","vendor_id":"c1","name":"ASHA RAO","contact_number":"9876","payment_id":"P","paid_amount":5.0,"description":"Debit to Supplier Account"})";
    }
    void paymentRows()
    {
        QFETCH(bool, supplier);
        QFETCH(bool, credit);
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        QFETCH(QString, json);
        // With a user id unlike the client id, the expected text shows which field each key is
        // filled from.
        appData().globalUserId = "9000000002";
        const auto& profile = supplier ? AccountPaymentProfile::supplier() : AccountPaymentProfile::customer();
        const std::optional<double> value = account_payment::amountToPost(amount);
        // The optional has to be checked before it is dereferenced below; a refused amount ends
        // the test here.
        QVERIFY(value);
        const json::Json body =
            account_payment::body(profile, appData(), {"c1", "Asha Rao", "98 76"}, "P", *value, credit, reason);
        // Comparing the whole text also fixes the key order and the number format, such as 5.0 for
        // a typed 5. The contact "98 76" loses its blank on the way.
        QCOMPARE(QString::fromStdString(json::dump(body)), json);
    }
    void amounts()
    {
        QCOMPARE(account_payment::formatOnFocusLoss(QStringLiteral("12.5")), QStringLiteral("12.50"));
        QCOMPARE(account_payment::formatOnFocusLoss(QString()), QStringLiteral("0.00"));
        // 0.001 is above zero and still refused, so a plain greater-than-zero check would not
        // pass.
        for (const char* refused : {"", "0", "0.00", "0.001"})
            QVERIFY2(!account_payment::amountToPost(QString::fromLatin1(refused)), refused);
    }

    void formBodies()
    {
        customer_form::Values v;
        v.taxPreference = "taxable";
        v[customer_form::Name] = "Asha";
        v[customer_form::Phone] = " 98 45 ";
        v[customer_form::BillingAddress] = "1 Road";
        // Forty characters long, so that copyAll() is seen to carry a long code over uncut.
        v[customer_form::PinCode] = "560001-extra-long-code-over-thirty-chars";
        v[customer_form::BillingEmail] = "bill@x";
        v[customer_form::ShippingEmail] = "ship@x";
        // Choosing type 1 sets the category to "general", and going back to type 0 resets it to
        // "na", so no wholesale category stays behind on such a customer.
        customer_form::chooseCustomerType(v, 1);
        QCOMPARE(v.wholesaleCategory, QStringLiteral("general"));
        customer_form::chooseCustomerType(v, 0);
        QCOMPARE(v.wholesaleCategory, QStringLiteral("na"));
        // The place of supply is still unset, which alone blocks saving: the same values pass once
        // it is chosen. With true as the second argument they are refused again.
        QVERIFY(!customer_form::canSave(v, false));
        v.placeOfSupply = customer_form::placeOfSupplyOf(1);
        QVERIFY(customer_form::canSave(v, false));
        QVERIFY(!customer_form::canSave(v, true));
        // Address and pin code are copied from billing to shipping, but the shipping email keeps
        // its own value, although the billing email differs.
        customer_form::copyAll(v);
        QCOMPARE(v[customer_form::ShippingPinCode], v[customer_form::PinCode]);
        QCOMPARE(v[customer_form::ShippingAddress], QStringLiteral("1 Road"));
        QCOMPARE(v[customer_form::ShippingEmail], QStringLiteral("ship@x"));
        appData().globalUserId = "9000000002";
        const json::Json add = customer_form::addBody(appData(), v, "cid");
        // The add body's keys in order. The edit body must start with the same ones, so this list
        // is reused below.
        const std::vector<std::string> head{"auth", "client_id", "business_id", "customer_id", "name", "company_name",
                                            "address", "contact_no", "email", "customer_type",
                                            "wholesale_customer_category", "tax_preference", "place_of_supply",
                                            "tax_registration_number", "billing_recipient_name", "billing_city",
                                            "billing_state", "billing_country", "billing_pin_code", "billing_phone",
                                            "billing_fax", "billing_email", "shipping_recipient_name",
                                            "shipping_address", "shipping_city", "shipping_state", "shipping_country",
                                            "shipping_pin_code", "shipping_phone", "shipping_fax", "shipping_email"};
        QCOMPARE(keysOf(add), head);
        // client_id is filled from globalUserId here, unlike the payment body, where it comes from
        // globalClientId.
        QCOMPARE(add.at("client_id").get<std::string>(), std::string("9000000002"));
        QCOMPARE(add.at("contact_no").get<std::string>(), std::string("9845"));
        QCOMPARE(add.at("wholesale_customer_category").get<std::string>(), std::string("na"));
        QCOMPARE(add.at("tax_preference").get<std::string>(), std::string("taxable"));
        QCOMPARE(add.at("place_of_supply").get<std::string>(), std::string("out_of_state"));

        v.loyalty[customer_form::ProgrammeName] = "Loyalty Points";
        // A half-typed number with a trailing point is accepted and sent as 12.0.
        v.loyalty[customer_form::MaximumPoints] = "12.";
        // The business and customer ids are arguments: "B9" is sent although appData() holds "B1".
        const json::Json edit = customer_form::editBody(appData(), v, "B9", "c7");
        // An edit sends the add keys followed by the seven loyalty keys, in this order.
        std::vector<std::string> all = head;
        for (const char* k : {"loyalty_programme_name", "loyalty_start_date", "loyalty_expiry_date",
                              "loyalty_points_redeem_threshold", "loyalty_points_reduction_rate",
                              "maximum_loyalty_points", "loyalty_maximum_bill_amount"})
            all.push_back(k);
        QCOMPARE(keysOf(edit), all);
        QCOMPARE(edit.at("business_id").get<std::string>(), std::string("B9"));
        QCOMPARE(edit.at("maximum_loyalty_points").get<double>(), 12.0);
        // A loyalty amount left empty is sent as the number 0.0, not as null or an empty text.
        QCOMPARE(json::dump(edit.at("loyalty_points_redeem_threshold")), std::string("0.0"));
    }
    void checks()
    {
        // A result means there is a problem. Blanks alone count as no phone, while a single digit
        // is enough.
        QVERIFY(customer_form::phoneProblem(QStringLiteral("   ")));
        QVERIFY(!customer_form::phoneProblem(QStringLiteral("9")));
        // The same empty field gives a different message in each form, so the form has to be
        // passed in.
        QCOMPARE(*customer_form::addressProblem(QString(), customer_form::Form::Add),
                 QStringLiteral("Please enter the billing address"));
        QCOMPARE(*customer_form::addressProblem(QString(), customer_form::Form::Edit),
                 QStringLiteral("Please enter the address"));
        // An unknown stored preference: the group stands under every tax system.
        QVERIFY(customer_form::showsTaxPreference(customer_form::Form::Edit, "VAT", ""));
        QVERIFY(customer_form::showsTaxPreference(customer_form::Form::Edit, "", ""));
        // Under VAT the edit form hides the group once a known preference is stored, while the add
        // form below shows it for the same values.
        QVERIFY(!customer_form::showsTaxPreference(customer_form::Form::Edit, "VAT", "taxable"));
        QVERIFY(customer_form::showsTaxPreference(customer_form::Form::Add, "VAT", "taxable"));
    }
    void editMapFillsTheForm()
    {
        CustomerListModel c;
        c.customerId = "c1";
        c.customerType = "wholesale";
        c.wholesaleCustomerCategory = "c2";
        // Not a known preference: the edit map may carry it, but reading the map back must give an
        // empty choice.
        c.taxPreference = "odd";
        c.placeOfSupply = "state";
        c.maximumLoyaltyPoints = 12.345;
        // The index and the programme's name are passed in beside the customer, and the index is
        // the map's first key.
        const json::Json map = customer_rules::editMap(c, 3, QStringLiteral("Loyalty Points"));
        QCOMPARE(map.begin().key(), std::string("index"));
        QCOMPARE(map.at("loyalty_programme_name").get<std::string>(), std::string("Loyalty Points"));
        const customer_form::Values v = customer_form::fromEditMap(map);
        QCOMPARE(v.customerType, QStringLiteral("wholesale"));
        QCOMPARE(v.wholesaleCategory, QStringLiteral("c2"));
        QCOMPARE(v.taxPreference, QString());
        // Amounts reach the form as texts with two decimals, so 12.345 shows as 12.35.
        QCOMPARE(v.loyalty[customer_form::MaximumPoints], QStringLiteral("12.35"));
    }

    void receiptRanges()
    {
        DateRange all;
        // With false the range starts on the given day itself, and with true, below, on the first
        // of its month: 2024/05/17 against 2024/05/01.
        all.setDate(receipt_rules::firstDate(false), QDate(2024, 5, 17));
        QCOMPARE(all.ctrTxtStartDate, QStringLiteral("2024/05/17"));
        DateRange inverted;
        inverted.setDate(receipt_rules::firstDate(true), QDate(2024, 5, 17));
        QCOMPARE(inverted.ctrTxtStartDate, QStringLiteral("2024/05/01"));
        QVERIFY(inverted.pickFromStart(QList<QDate>{QDate(2024, 5, 10), QDate(2024, 5, 17)}));
        // The end is now 3 May and the start 10 May. The range is kept as picked, neither swapped
        // nor refused.
        QVERIFY(inverted.pickFromEnd(QList<QDate>{QDate(2024, 5, 3)}));
        const json::Json body = receipt_rules::body(appData(), inverted, "c1");
        // The start gets 00:00:00 and the end 23:59:59, so both days count in full.
        QCOMPARE(QString::fromStdString(json::dump(body)),
                 QStringLiteral(R"({"auth":"A","user_id":"9000000001","business_id":"B1","payment_date":"2024/05/10 00:00:00","end_payment_date":"2024/05/03 23:59:59","customer_id":"c1"})"));
    }
    void receiptCells()
    {
        QList<CustomerPaymentsModel> list(3);
        list[0].customerName = "asha rao";
        list[0].paymentAmount = 0;
        list[1].paymentAmount = -7.5;
        list[2].paymentAmount = 20;
        // Column 0 is the name in capitals, and columns 4 and 5 split the amount by its sign. A
        // zero amount shows 0.00 in both; -7.5 shows as 7.50 in column 5 and 0.00 in column 4.
        QCOMPARE(receipt_rules::cell(list[0], 0), QStringLiteral("ASHA RAO"));
        QCOMPARE(receipt_rules::cell(list[0], 4), QStringLiteral("0.00"));
        QCOMPARE(receipt_rules::cell(list[0], 5), QStringLiteral("0.00"));
        QCOMPARE(receipt_rules::cell(list[1], 5), QStringLiteral("7.50"));
        QCOMPARE(receipt_rules::cell(list[1], 4), QStringLiteral("0.00"));
        // Positive amounts add up to the debit and negative ones to the credit. The credit total
        // keeps its minus sign, and unsigned2() drops it for display.
        const receipt_rules::Totals t = receipt_rules::totals(list);
        QCOMPARE(t.debit, 20.0);
        QCOMPARE(t.credit, -7.5);
        QCOMPARE(receipt_rules::unsigned2(t.credit), QStringLiteral("7.50"));
    }

    void loyaltyKeys()
    {
        test::FreshStore store;
        // The store has to be open before the programme is written to localStorage() below.
        QVERIFY(store.open());
        // The answer has no expiry date and gives its amounts as numbers, some of them whole. It
        // must still load, with an empty expiry date and 500 read as 500.0.
        const QByteArray answer = R"({"response":"Success","loyalty_id":"L","loyalty_programme_name":"Stars",
            "loyalty_start_date":"2024/04/01","maximum_points":500,"loyalty_points_reduction":0.25,
            "loyalty_maximum_amount":2000.5,"loyalty_points_threshold":100})";
        const loyalty_programme::LoadResult r = loyalty_programme::readLoad(answer);
        QCOMPARE(r.outcome, loyalty_programme::Load::Loaded);
        QCOMPARE(r.values.expiryDate, QString());
        QCOMPARE(r.values.maximumPoints, 500.0);
        // The fields are the form's texts, found by index: 3 is the maximum points, 4 the
        // reduction and 5 the maximum amount, shown as 2000.50.
        const loyalty_programme::Fields f = loyalty_programme::fieldsOf(r.values);
        QCOMPARE(f[4], QStringLiteral("0.25"));
        QCOMPARE(f[5], QStringLiteral("2000.50"));
        // The store keeps the names used in the answer, such as loyalty_points_reduction. The save
        // body below uses other names for the same values, such as loyalty_points_rate, so the two
        // sets cannot be interchanged.
        QVERIFY(loyalty_programme::store(localStorage(), r.values));
        QCOMPARE(localStorage().getDouble("loyalty_points_reduction"), std::optional<double>(0.25));
        QCOMPARE(localStorage().getDouble("maximum_points"), std::optional<double>(500.0));
        QCOMPARE(localStorage().getDouble("loyalty_points_threshold"), std::optional<double>(100.0));
        QCOMPARE(localStorage().getString("loyalty_start_date"), std::optional<QString>("2024/04/01"));

        // The id is an argument: the body carries "L2", not the "L" that was loaded.
        const json::Json save = loyalty_programme::saveBody(appData(), r.values, "L2");
        QCOMPARE(QString::fromStdString(json::dump(save)),
                 QStringLiteral(R"({"auth":"A","client_id":"9000000001","business_id":"B1","loyalty_id":"L2","loyalty_programme_name":"Stars","loyalty_start_date":"2024/04/01","loyalty_expiry_date":"","loyalty_threshold":100.0,"loyalty_points_rate":0.25,"maximum_loyalty":500.0,"loyalty_maximum_amount":2000.5})"));
        // Empty texts become 0.0, so a blank form still gives a body with numbers in it.
        const loyalty_programme::Values empty = loyalty_programme::valuesOf({});
        QCOMPARE(json::dump(loyalty_programme::saveBody(appData(), empty, "L3").at("maximum_loyalty")), std::string("0.0"));
        loyalty_programme::Fields twelve{};
        twelve[3] = "12.";
        QCOMPARE(loyalty_programme::valuesOf(twelve).maximumPoints, 12.0);
    }
    void loyaltyLoads_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The outcome travels as an int, so the enum needs no metatype declaration for the data
        // table.
        QTest::addColumn<int>("outcome");
        // A business without a programme is an outcome of its own, kept apart from an answer that
        // cannot be read.
        QTest::newRow("no programme") << QByteArray(R"({"response":"not exists","message":"none"})")
                                      << int(loyalty_programme::Load::NoProgramme);
        // One amount sent as text makes the whole answer unreadable, even though the response says
        // success.
        QTest::newRow("amounts as texts") << QByteArray(R"({"response":"success","maximum_points":"500"})")
                                          << int(loyalty_programme::Load::Unreadable);
        QTest::newRow("not json") << QByteArray("<html>") << int(loyalty_programme::Load::Unreadable);
        QTest::newRow("response a number") << QByteArray(R"({"response":1})") << int(loyalty_programme::Load::Unreadable);
    }
    void loyaltyLoads()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        // Bad input has to come back as an outcome: an exception from readLoad() on "<html>" would
        // fail the row.
        QCOMPARE(int(loyalty_programme::readLoad(body).outcome), outcome);
    }

    void redeemedPoints()
    {
        QList<CustomerLoyaltyRedeemedList> list(3);
        list[0].loyaltyPoints = "12.5";
        // The word "null" counts as nothing, so the total is 12.5 + 0 + 20 = 32.5.
        list[1].loyaltyPoints = "null";
        list[2].loyaltyPoints = "20";
        QCOMPARE(customer_rules::redeemedTotal(list), 32.5);
        QCOMPARE(customer_rules::redeemedTotal({}), 0.0);
    }
};

// Runs with a QCoreApplication, so the rules under test must not need widgets or a display.
QTEST_GUILESS_MAIN(TestCustomerRules)
#include "test_customer_rules.moc"
