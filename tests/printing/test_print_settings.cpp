// The invoice print settings without their screen: the start-up and screen reads from the
// settings store, the checks of UPDATE, the save in one transaction, token numbering and the
// order-slip tick box.
#include "printing/core/print_settings.h"
#include "printing/core/global_printers.h"
#include "shell/global/app_data.h"
#include "shell/global/shared_preferences_helper.h"
#include "support/fresh_store.h"

#include <QRegularExpression>
#include <QTest>

using namespace nv;

using Stored = QList<std::pair<QString, QVariant>>;
using Fields = QMap<QString, QString>;
// The data tables carry this type in their columns, and QTest::addColumn and QFETCH pass values
// through Qt's meta-type system. The alias is needed for the macro too: the comma inside the pair
// would split the argument in two.
Q_DECLARE_METATYPE(Stored)
Q_DECLARE_METATYPE(Fields)

namespace {

// Built anew at each call, yet what a read or save changes through it shows in appData(),
// PrintColors and globalPrinters() afterwards. The tests rely on that: it refers to the shared
// objects and does not carry copies of them.
PrintSettings::Memory memory()
{
    return {appData(), PrintColors::instance(), globalPrinters()};
}

// Fills the store before the step under test. A QVERIFY that fails in here marks the test as
// failed but returns from put alone, so the caller still runs its next lines.
void put(const Stored& rows)
{
    SharedPreferences& store = localStorage();
    for (const auto& [key, value] : rows) {
        // The kind of the variant picks the setter, and so the kind under which the key is stored.
        // A row that should hold an integer must therefore be written as qint64(5) and not as "5",
        // which is stored as text.
        switch (value.typeId()) {
        case QMetaType::Bool:
            QVERIFY(store.setBool(key, value.toBool()));
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            QVERIFY(store.setInt(key, value.toLongLong()));
            break;
        // String literals arrive here as QString. A variant of a kind not named above would also
        // land here and be stored as its text.
        default:
            QVERIFY(store.setString(key, value.toString()));
        }
    }
}

// Keeps an optional without a value apart from one that holds an empty text. The order-slip
// printer needs this: after a start-up read its name is absent, after the screen's read of an
// empty store it is "".
QString shown(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("(absent)");
}

// Mind the overloads: a bare string literal would pick this one, since a pointer turns into bool
// before it turns into an optional. Pass a QString or an optional to get the text version.
QString shown(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Every field in memory that the settings fill.
Fields inMemory()
{
    // Reads the shared objects at the moment of the call, so it must run after the step under
    // test. Turning the whole memory into one map lets a single comparison also catch a field that
    // changed when it should not have.
    const AppData& app = appData();
    const PrintColors& c = PrintColors::instance();
    const GlobalPrinters& p = globalPrinters();
    return {
        {"logo", app.globalHeaderLogoPath},
        {"pdfLogo", app.globalHeaderPdfLogoPath},
        {"seal", app.globalSealSignatureImagePath},
        {"align", app.globalPdfLogoAlign},
        {"printName", shown(app.globalPrintBusinessName)},
        {"printDescription", shown(app.globalPrintBusinessDescription)},
        {"nameColor", QString::number(c.globalBusinessNameColor)},
        {"descriptionColor", QString::number(c.globalBusinessDescriptionColor)},
        {"titleColor", QString::number(c.globalPdfTitleColor)},
        {"normalColor", QString::number(c.globalPdfNormalColor)},
        {"borderColor", QString::number(c.globalPdfBorderLineColor)},
        {"headerColor", QString::number(c.globalPdfTableHeaderColor)},
        {"token", QString::number(app.globalTokenNumber)},
        {"shiftId", app.globalShiftId},
        {"footer1", app.globalFooterText1},
        {"footer2", app.globalFooterText2},
        {"feed", QString::number(p.globalThermalPaperFeed)},
        {"cut", shown(p.globalThermalPrintCut)},
        {"kotName", shown(p.globalKOTPrinterName)},
        {"kotAddress", shown(p.globalKOTPrinterAddress)},
        {"kotSelected", shown(p.globalKotPrinterSelected)},
    };
}

// Takes the base by value, so the constants below stay as they are. Calls can be nested and the
// outer changes win. A key that inMemory() does not have is added to the map and makes the
// comparison fail, so a misspelt name does not go unnoticed.
Fields with(Fields fields, const Fields& changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        fields[it.key()] = it.value();
    return fields;
}

// The memory of a program that has just started, with an empty store: the defaults.
const Fields kDefaults{
    {"logo", ""},
    {"pdfLogo", ""},
    {"seal", ""},
    {"align", "center"},
    {"printName", "true"},
    {"printDescription", "true"},
    {"nameColor", "4278351805"},
    {"descriptionColor", "4278430196"},
    {"titleColor", "4282532418"},
    {"normalColor", "4282532418"},
    {"borderColor", "4288585374"},
    {"headerColor", "4289979900"},
    {"token", "0"},
    {"shiftId", ""},
    {"footer1", "We Value Your Business Again!"},
    {"footer2", "POWERED BY NORVADO CLOUD"},
    {"feed", "3"},
    {"cut", "false"},
    {"kotName", "(absent)"},
    {"kotAddress", "(absent)"},
    {"kotSelected", "false"},
};

// A store holding every key, each of its kind.
const Stored kEveryKey{
    {"header_logo_path", "/support/header_logo/0a1b2c3d4e5f6071.jpg"},
    {"header_pdf_logo_path", "/support/header_logo/0a1b2c3d4e5f6072.jpg"},
    {"seal_signature_image_path", "/support/header_logo/0a1b2c3d4e5f6073.jpg"},
    {"pdf_logo_align", "right"},
    {"print_business_name", false},
    {"print_business_description", false},
    {"print_business_name_color", qint64(4294198070)},
    {"print_business_description_color", qint64(4280391411)},
    {"print_pdf_title_color", qint64(4278190080)},
    {"print_pdf_normal_color", qint64(4284513675)},
    {"print_pdf_border_line_color", qint64(4294967295)},
    {"print_pdf_table_header_cell_color", qint64(4293848814)},
    {"token_number", qint64(42)},
    {"shift_id", "0635a1f2c8e00801"},
    {"footer_text1", "Thank you"},
    {"footer_text2", ""},
    {"receipt_print_copies", qint64(2)},
    {"kot_print_copies", qint64(1)},
    {"thermal_paper_feed", qint64(6)},
    {"thermal_paper_cut", true},
    {"selected_kot_printer_name", "Kitchen"},
    {"selected_kot_printer_address", "AA:BB"},
};

// What both reads make of kEveryKey in the same way. The token, the shift id, the footers, the
// feed and the order-slip printer are left out because the start-up read and the screen's read
// treat them differently; each test adds its own expectation for them.
const Fields kEveryKeyShared{
    {"logo", "/support/header_logo/0a1b2c3d4e5f6071.jpg"},
    {"pdfLogo", "/support/header_logo/0a1b2c3d4e5f6072.jpg"},
    {"seal", "/support/header_logo/0a1b2c3d4e5f6073.jpg"},
    {"align", "right"},
    {"printName", "false"},
    {"printDescription", "false"},
    {"nameColor", "4294198070"},
    {"descriptionColor", "4280391411"},
    {"titleColor", "4278190080"},
    {"normalColor", "4284513675"},
    {"borderColor", "4294967295"},
    {"headerColor", "4293848814"},
    {"cut", "true"},
};

// Accepts sixteen lower-case hex digits, such as 0635a1f2c8e00801. An empty id or one with
// capitals does not match, so this also tells a new id from a cleared one.
bool isShiftId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}$"));
    return pattern.match(id).hasMatch();
}

}  // namespace

// QTest calls init() before each data row, then the slot, which fetches its columns from the
// function of the same name ending in _data. The slots share the store and the process-wide
// settings objects, so none may count on what another left behind.
class TestPrintSettings : public QObject {
    Q_OBJECT
    test::FreshStore m_store;

    // What the store holds of a key: "(absent)" or its kind and value.
    static QString storedOf(const QString& key)
    {
        const SharedPreferences& store = localStorage();
        // A missing key has no kind and is sent down the Decimal branch by value_or. That keeps
        // the switch free of an extra case; the last line then tells a missing key from a real
        // decimal.
        switch (store.kindOf(key).value_or(PreferenceKind::Decimal)) {
        case PreferenceKind::Text:
            // The getter may be dereferenced because the kind was read just above. The kind is
            // part of the result so that 5 stored as text and 5 stored as an integer compare as
            // different.
            return QStringLiteral("text ") + *store.getString(key);
        case PreferenceKind::Flag:
            return QStringLiteral("flag ") + shown(*store.getBool(key));
        case PreferenceKind::Integer:
            return QStringLiteral("integer ") + QString::number(*store.getInt(key));
        case PreferenceKind::Decimal:
            break;
        }
        // Both a decimal and a missing key get this far. The value of a decimal is left out, as no
        // setting in these tests is expected to be one.
        return store.containsKey(key) ? QStringLiteral("decimal") : QStringLiteral("(absent)");
    }

private Q_SLOTS:
    void init()
    {
        // Opens a store without keys; failedSaveChangesNothing checks this after opening it a
        // second time.
        QVERIFY(m_store.open());
        // These objects live as long as the program, not as long as a test. Without the resets a
        // token or colour set by one row would still be there for the next, and the comparisons
        // with kDefaults would depend on the order of the rows.
        appData().reset();
        PrintColors::instance() = PrintColors();
        globalPrinters().reset();
    }

    // The column "before" is for footer texts set in memory ahead of the read; "after" is the
    // complete memory expected, so fields that must stay put are checked as well.
    void startUpRead_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<Fields>("before");
        QTest::addColumn<Fields>("after");
        QTest::newRow("empty store") << Stored{} << Fields{} << kDefaults;
        // The inner call lays the shared fields over the defaults, the outer one adds those that
        // this read fills and the screen's read does not. The order-slip printer stays "(absent)"
        // although its keys are stored.
        QTest::newRow("every key") << kEveryKey << Fields{}
                                   << with(
                                          with(kDefaults, kEveryKeyShared),
                                          {{"token", "42"},
                                           {"shiftId", "0635a1f2c8e00801"},
                                           {"footer1", "Thank you"},
                                           {"footer2", ""},
                                           {"feed", "6"}});
        // The alignment is not checked against a list of known words: "middle" comes through
        // unchanged, where a missing key would give "center".
        QTest::newRow("alignment of another text")
            << Stored{{"pdf_logo_align", "middle"}} << Fields{} << with(kDefaults, {{"align", "middle"}});
        // A footer without a stored value keeps what memory holds and does not go back to its
        // default. Here footer 1 stays "Earlier text" while the stored footer 2 replaces "Earlier
        // 2".
        QTest::newRow("missing footer keeps its field")
            << Stored{{"footer_text2", "Come again"}} << Fields{{"footer1", "Earlier text"}, {"footer2", "Earlier 2"}}
            << with(kDefaults, {{"footer1", "Earlier text"}, {"footer2", "Come again"}});
        QTest::newRow("order-slip keys left alone")
            << Stored{{"selected_kot_printer_name", "Kitchen"}, {"selected_kot_printer_address", "AA:BB"}} << Fields{}
            << kDefaults;
        // No conversion between kinds takes place: the token stored as the text "5" leaves 0, the
        // feed stored as true leaves 3, and a footer stored as the integer 7 leaves the default
        // text.
        QTest::newRow("keys of another kind read as missing") << Stored{
            {"token_number", "5"},
            {"print_business_name", "no"},
            {"thermal_paper_feed", true},
            {"print_pdf_title_color", "black"},
            {"footer_text1", qint64(7)}} << Fields{} << kDefaults;
    }
    void startUpRead()
    {
        QFETCH(Stored, stored);
        QFETCH(Fields, before);
        put(stored);
        // The two footers are the only fields taken from "before"; any other key put in that
        // column would have no effect.
        if (before.contains("footer1"))
            appData().globalFooterText1 = before["footer1"];
        if (before.contains("footer2"))
            appData().globalFooterText2 = before["footer2"];
        PrintSettings::readAtStart(localStorage(), memory());
        // QTEST compares with the column of the current row, so "after" needs no QFETCH.
        QTEST(inMemory(), "after");
    }

    // The screen's read leaves the token, the footers and the feed in memory as they were and
    // shows the stored ones in its fields.
    void screenRead_data()
    {
        // The column "form" lists feed, token, footer 1, footer 2, bill copies and order-slip
        // copies. The order has to match the list that screenRead() builds from the form.
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<Fields>("after");
        QTest::addColumn<QStringList>("form");
        // This read turns a missing order-slip printer into empty texts, where the start-up read
        // leaves it absent. Missing footers are taken from memory, and the copy counts fall back
        // to 1 bill and 0 order slips.
        QTest::newRow("empty store") << Stored{} << with(kDefaults, {{"kotName", ""}, {"kotAddress", ""}})
                                     << QStringList{"3", "0", "Kept 1", "Kept 2", "1", "0"};
        // The stored values 6 and 42 appear in the form while memory still has feed 3 and token 0.
        // The stored footer 2 is empty and is shown as empty: a present key wins over "Kept 2".
        QTest::newRow("every key")
            << kEveryKey << with(with(kDefaults, kEveryKeyShared), {{"kotName", "Kitchen"}, {"kotAddress", "AA:BB"}})
            << QStringList{"6", "42", "Thank you", "", "2", "1"};
        QTest::newRow("alignment of another text")
            << Stored{{"pdf_logo_align", "middle"}}
            << with(kDefaults, {{"align", "middle"}, {"kotName", ""}, {"kotAddress", ""}})
            << QStringList{"3", "0", "Kept 1", "Kept 2", "1", "0"};
    }
    void screenRead()
    {
        QFETCH(Stored, stored);
        QFETCH(Fields, after);
        put(stored);
        AppData& app = appData();
        // Texts unlike both the defaults and the stored ones, so the result shows whether a footer
        // came from memory, from the store or from a default.
        app.globalFooterText1 = QStringLiteral("Kept 1");
        app.globalFooterText2 = QStringLiteral("Kept 2");
        const PrintSettingsForm form = PrintSettings::readForScreen(localStorage(), memory());
        QTEST(
            (QStringList{
                form.paperFeed,
                form.tokenNumber,
                form.footerText1,
                form.footerText2,
                form.billCopies,
                form.orderSlipCopies}),
            "form");
        // The rows are built on kDefaults and so hold the default footers. The texts set above are
        // laid over them here, which checks that the read left them in memory.
        QCOMPARE(inMemory(), with(after, {{"footer1", "Kept 1"}, {"footer2", "Kept 2"}}));
    }

    // Each line in "stored" is a key, a blank and what storedOf() gives for it. A row need not
    // name every key; those it leaves out are not compared.
    void save_data()
    {
        QTest::addColumn<QStringList>("form");     // feed, token, footer 1, footer 2, bill copies, order-slip copies
        QTest::addColumn<QVariant>("kotAddress");  // null: absent
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("kotSelected");

        // Follows from the memory set up in save() and does not depend on the row. The blank at
        // the end of the second line counts: the path is stored as an empty text, which differs
        // from a missing key.
        const QStringList common{
            "header_logo_path text /s/header_logo/00000000000000a1.jpg",
            "header_pdf_logo_path text ",
            "seal_signature_image_path text /s/header_logo/00000000000000a3.jpg",
            "pdf_logo_align text middle",
            "print_business_name flag true",
            "print_business_description flag false",
            "thermal_paper_feed integer 5",
            "thermal_paper_cut flag true",
            "print_business_name_color integer 4278351805",
            "print_business_description_color integer 4278430196",
            "print_pdf_title_color integer 4294198070",
            "print_pdf_normal_color integer 4282532418",
            "print_pdf_border_line_color integer 4288585374",
            "print_pdf_table_header_cell_color integer 4289979900",
        };
        QTest::newRow("every key with its kind")
            << QStringList{"5", "12", "Thanks", "See you", "2", "3"} << QVariant("AA:BB")
            << common
                + QStringList{"token_number integer 12", "shift_id text 0635a1f2c8e00801", "footer_text1 text Thanks", "footer_text2 text See you", "receipt_print_copies integer 2", "kot_print_copies integer 3", "selected_kot_printer_name text Kitchen", "selected_kot_printer_address text AA:BB"}
            << true;
        // Empty number fields are saved as the integer 0 and empty footers as empty texts, so
        // their keys exist. The absent printer address goes further and removes the name and
        // address that an earlier save left.
        QTest::newRow("empty footers, token and order-slip count") << QStringList{"5", "", "", "", "10", ""}
                                                                   << QVariant()
                                                                   << common
                + QStringList{
                    "token_number integer 0",
                    "footer_text1 text ",
                    "footer_text2 text ",
                    "receipt_print_copies integer 10",
                    "kot_print_copies integer 0",
                    "selected_kot_printer_name (absent)",
                    "selected_kot_printer_address (absent)"} << false;
        // An address that is present but empty is treated like an absent one: both printer keys go
        // and the printer does not count as selected, even though its name is set.
        QTest::newRow("empty order-slip address")
            << QStringList{"5", "0", "a", "b", "1", "0"} << QVariant("")
            << QStringList{"selected_kot_printer_name (absent)", "selected_kot_printer_address (absent)"} << false;
    }
    void save()
    {
        QFETCH(QStringList, form);
        QFETCH(QVariant, kotAddress);
        QFETCH(QStringList, stored);
        QFETCH(bool, kotSelected);
        // A store of an earlier save with an order-slip printer.
        put({{"selected_kot_printer_name", "Old"}, {"selected_kot_printer_address", "CC:DD"}});
        AppData& app = appData();
        // From here on memory is put in the state the screen leaves at UPDATE. The logos,
        // alignment, colours and shift id are not part of the form, so the save has to take them
        // from memory.
        app.globalHeaderLogoPath = QStringLiteral("/s/header_logo/00000000000000a1.jpg");
        app.globalSealSignatureImagePath = QStringLiteral("/s/header_logo/00000000000000a3.jpg");
        app.globalPdfLogoAlign = QStringLiteral("middle");
        app.globalPrintBusinessDescription = false;
        app.globalShiftId = QStringLiteral("0635a1f2c8e00801");
        // Stored as a plain integer: 0xFFF44336 is 4294198070, the number expected in save_data.
        // It does not fit in 32 signed bits, hence qint64 in the stored rows.
        PrintColors::instance().globalPdfTitleColor = 0xFFF44336;
        GlobalPrinters& printers = globalPrinters();
        // The same 5 as in the form. An accepted feed is put in memory by check(), so the two
        // agree by the time a save follows.
        printers.globalThermalPaperFeed = 5;
        printers.globalThermalPrintCut = true;
        printers.globalKOTPrinterName = QStringLiteral("Kitchen");
        // QVariant() leaves the address without a value, while QVariant("") sets it to an empty
        // text. The table has a row for each.
        if (!kotAddress.isNull())
            printers.globalKOTPrinterAddress = kotAddress.toString();

        // Filled by position, so the six entries must follow the order in which the form declares
        // its fields.
        const PrintSettingsForm values{form[0], form[1], form[2], form[3], form[4], form[5]};
        QVERIFY(PrintSettings::save(localStorage(), memory(), values));
        for (const QString& line : stored) {
            // Only the key is cut off, at the first blank. The value is not split but rebuilt by
            // storedOf() and compared as a whole line, so "footer_text2 text See you" works in
            // spite of its blanks.
            const QString key = line.section(QLatin1Char(' '), 0, 0);
            QCOMPARE(key + QLatin1Char(' ') + storedOf(key), line);
        }
        QCOMPARE(printers.globalKotPrinterSelected, kotSelected);
        // An empty token field gives 0 here, the same number that is stored for it.
        QCOMPARE(app.globalTokenNumber, form[1].toLongLong());
        QCOMPARE(app.globalFooterText1, form[2]);
        QCOMPARE(app.globalFooterText2, form[3]);
    }

    // A store that refuses the batch keeps every earlier value, and memory stays as it was.
    void failedSaveChangesNothing()
    {
        put({{"footer_text1", "Stored 1"}, {"token_number", qint64(4)}});
        SharedPreferencesHelper::close();  // every write now fails
        AppData& app = appData();
        app.globalTokenNumber = 4;
        app.globalFooterText1 = QStringLiteral("Stored 1");
        // With an address set, a save that went through would turn globalKotPrinterSelected on.
        // The flag still being off below shows that a failed save does not touch it.
        globalPrinters().globalKOTPrinterAddress = QStringLiteral("AA:BB");
        const PrintSettingsForm values{"3", "9", "New 1", "New 2", "1", "1"};
        QVERIFY(!PrintSettings::save(localStorage(), memory(), values));
        QCOMPARE(app.globalTokenNumber, qint64(4));
        QCOMPARE(app.globalFooterText1, QStringLiteral("Stored 1"));
        QVERIFY(!globalPrinters().globalKotPrinterSelected);

        // A count that is not a whole number stops the save before anything is written.
        QVERIFY(m_store.open());
        // The token "1.5" is the value that stops this save; the other counts are whole numbers.
        // The store was opened afresh just before, so a single key in it would betray a partial
        // write.
        QVERIFY(!PrintSettings::save(localStorage(), memory(), {"3", "1.5", "x", "y", "1", "0"}));
        QVERIFY(localStorage().getKeys().isEmpty());
    }

    // After a restart the stored shift id is read again, so a save of the footers alone keeps it.
    void shiftIdSurvivesARestart()
    {
        put({{"token_number", qint64(3)}, {"shift_id", "0635a1f2c8e00801"}});
        PrintSettings::readAtStart(localStorage(), memory());
        // Clears the shift id in memory while the store keeps it. A save writes the id from
        // memory, so without the second read the footer change would overwrite the stored id with
        // an empty one.
        appData().reset();  // a new run
        PrintSettings::readAtStart(localStorage(), memory());
        QCOMPARE(appData().globalShiftId, QStringLiteral("0635a1f2c8e00801"));
        // The form gets token 3 from the store. Only its footer is changed before the save, so
        // both the number and the id are expected back unchanged.
        PrintSettingsForm form = PrintSettings::readForScreen(localStorage(), memory());
        form.footerText1 = QStringLiteral("New footer");
        QVERIFY(PrintSettings::check(form, memory()).passed());
        QVERIFY(PrintSettings::save(localStorage(), memory(), form));
        QCOMPARE(localStorage().getString("shift_id"), std::optional<QString>("0635a1f2c8e00801"));
        QCOMPARE(localStorage().getInt("token_number"), std::optional<qint64>(3));
    }

    // The messages are compared as a list in which "" means that the field passed. "feedAfter" is
    // the feed in memory after the check: the new number if it was accepted, otherwise the default
    // 3.
    void checks_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("orderSlip");
        QTest::addColumn<bool>("orderSlipTicked");  // the tick box was tapped before: the printer address is gone
        QTest::addColumn<QStringList>("messages");  // feed, bill copy, order slip
        QTest::addColumn<qint64>("feedAfter");

        const QString feed = "Enter a valid paper feed value below 10";
        const QString min = "1 is the minimum value";
        const QString max = "10 is the maximum value";
        const QString printer = "Select the order slip printer";
        QTest::newRow("feed empty") << ""
                                    << "1"
                                    << "0" << false << QStringList{feed, "", ""} << qint64(3);
        QTest::newRow("feed 0") << "0"
                                << "1"
                                << "0" << false << QStringList{feed, "", ""} << qint64(3);
        // Judged by its number and not by its text: "00" is zero and is refused just like "0".
        QTest::newRow("feed 00") << "00"
                                 << "1"
                                 << "0" << false << QStringList{feed, "", ""} << qint64(3);
        // The lowest feed that passes. The check itself puts the number in memory, which is why
        // feedAfter is 1 without any save.
        QTest::newRow("feed 1") << "1"
                                << "1"
                                << "0" << false << QStringList{"", "", ""} << qint64(1);
        QTest::newRow("feed 10") << "10"
                                 << "1"
                                 << "0" << false << QStringList{"", "", ""} << qint64(10);
        // One past the highest accepted feed. The number is refused and memory keeps 3, so a bad
        // entry does not replace the feed in use.
        QTest::newRow("feed 11") << "11"
                                 << "1"
                                 << "0" << false << QStringList{feed, "", ""} << qint64(3);
        QTest::newRow("bill empty") << "3"
                                    << ""
                                    << "0" << false << QStringList{"", min, ""} << qint64(3);
        QTest::newRow("bill 0") << "3"
                                << "0"
                                << "0" << false << QStringList{"", min, ""} << qint64(3);
        QTest::newRow("bill 00") << "3"
                                 << "00"
                                 << "0" << false << QStringList{"", min, ""} << qint64(3);
        QTest::newRow("bill 1") << "3"
                                << "1"
                                << "0" << false << QStringList{"", "", ""} << qint64(3);
        QTest::newRow("bill 10") << "3"
                                 << "10"
                                 << "0" << false << QStringList{"", "", ""} << qint64(3);
        QTest::newRow("bill 11") << "3"
                                 << "11"
                                 << "0" << false << QStringList{"", max, ""} << qint64(3);
        // Text that is not a whole number gets the message for the minimum, the same as an empty
        // field, and not one of its own.
        QTest::newRow("bill 1.5") << "3"
                                  << "1.5"
                                  << "0" << false << QStringList{"", min, ""} << qint64(3);
        // An empty order-slip count passes, unlike an empty bill count, and the check rewrites it
        // to "0" in the form.
        QTest::newRow("order slip empty") << "3"
                                          << "1"
                                          << "" << false << QStringList{"", "", ""} << qint64(3);
        QTest::newRow("order slip 0") << "3"
                                      << "1"
                                      << "0" << false << QStringList{"", "", ""} << qint64(3);
        QTest::newRow("order slip 11") << "3"
                                       << "1"
                                       << "11" << false << QStringList{"", "", max} << qint64(3);
        // A count typed by hand brings no message about the printer, since the address read from
        // the store is an empty text. The message appears when the address is absent altogether,
        // as in the next row.
        QTest::newRow("order slip typed 3") << "3"
                                            << "1"
                                            << "3" << false << QStringList{"", "", ""} << qint64(3);
        // The tap turns "0" into "1" and drops the printer address from memory. The count alone
        // would pass; it is the absent address that brings the message.
        QTest::newRow("order slip 1 by its tick box") << "3"
                                                      << "1"
                                                      << "0" << true << QStringList{"", "", printer} << qint64(3);
        // The three fields are checked independently, so the first failure does not hide the
        // others.
        QTest::newRow("all three fail") << "0"
                                        << "11"
                                        << "11" << false << QStringList{feed, max, max} << qint64(3);
    }
    void checks()
    {
        QFETCH(QString, feed);
        QFETCH(QString, bill);
        QFETCH(QString, orderSlip);
        QFETCH(bool, orderSlipTicked);
        QFETCH(QStringList, messages);
        // Read from a store without an order-slip printer: its address reads "".
        PrintSettingsForm form = PrintSettings::readForScreen(localStorage(), memory());
        form.paperFeed = feed;
        form.billCopies = bill;
        form.orderSlipCopies = orderSlip;
        if (orderSlipTicked) {
            // Must come after the fields are filled, because the tap works from the count in the
            // form: from "0" it goes to "1".
            PrintSettings::tapOrderSlipTick(form, globalPrinters());
            QCOMPARE(form.orderSlipCopies, QStringLiteral("1"));
            QVERIFY(!globalPrinters().globalKOTPrinterAddress);
        }
        const PrintSettingsCheck check = PrintSettings::check(form, memory());
        QCOMPARE(
            (QStringList{
                check.paperFeed.value_or(""), check.billCopies.value_or(""), check.orderSlipCopies.value_or("")}),
            messages);
        // Joining the expected messages gives an empty text exactly when none is expected, so
        // passed() has to agree with the messages in both directions.
        QCOMPARE(check.passed(), messages.join(QString()).isEmpty());
        QTEST(globalPrinters().globalThermalPaperFeed, "feedAfter");
        if (orderSlip.isEmpty())
            QCOMPARE(form.orderSlipCopies, QStringLiteral("0"));
    }

    void tokenTickAndReset_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("shiftId");  // "new", "" or "kept"
        QTest::newRow("tick on empty") << "tick"
                                       << ""
                                       << "1"
                                       << "new";
        QTest::newRow("tick on 0") << "tick"
                                   << "0"
                                   << "1"
                                   << "new";
        // A tick on a running token switches numbering off: the number goes to 0 and the shift id
        // is emptied, not replaced.
        QTest::newRow("tick on 5") << "tick"
                                   << "5"
                                   << "0"
                                   << "";
        // A reset starts a new shift. The count begins again at 1, under an id that differs from
        // the earlier one.
        QTest::newRow("reset on 5") << "reset"
                                    << "5"
                                    << "1"
                                    << "new";
        // With numbering off there is nothing to reset, so neither the number nor the shift id
        // changes.
        QTest::newRow("reset on 0") << "reset"
                                    << "0"
                                    << "0"
                                    << "kept";
    }
    void tokenTickAndReset()
    {
        QFETCH(QString, action);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, shiftId);
        const QString earlier = QStringLiteral("0635a1f2c8e00801");
        AppData& app = appData();
        app.globalShiftId = earlier;
        PrintSettingsForm form;
        form.tokenNumber = before;
        // An empty field and "0" both count as not ticked, which is why a tap on either starts the
        // numbering at 1.
        QCOMPARE(PrintSettings::isTicked(before), before != "" && before != "0");
        if (action == "tick")
            PrintSettings::tapTokenTick(form, app);
        else
            PrintSettings::resetToken(form, app);
        QCOMPARE(form.tokenNumber, after);
        QCOMPARE(PrintSettings::isTicked(after), after != "0");
        if (shiftId == "new") {
            QVERIFY2(isShiftId(app.globalShiftId) && app.globalShiftId != earlier, qPrintable(app.globalShiftId));
            const QString first = app.globalShiftId;
            // The field holds "1" at this point, so the reset takes effect and makes another id.
            // The two are made right after each other and must still differ.
            PrintSettings::resetToken(form, app);
            QVERIFY(isShiftId(app.globalShiftId));
            QVERIFY(app.globalShiftId != first);
        } else if (shiftId == "kept") {
            QCOMPARE(app.globalShiftId, earlier);
        } else {
            QCOMPARE(app.globalShiftId, QString());
        }
        // The token number reaches memory only at a save.
        QCOMPARE(app.globalTokenNumber, qint64(0));
    }
};

QTEST_MAIN(TestPrintSettings)
#include "test_print_settings.moc"
