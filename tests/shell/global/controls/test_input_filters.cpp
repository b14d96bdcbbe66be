/*
 * Types, pastes and deletes in a TextField under different filters and checks which text is left.
 * Kind names a set-up and configure() applies it to a fresh field, so a data row needs to carry
 * only a Kind, a starting text, the input and the expected rest. Typed input is judged key by key
 * and pasted input in one piece, which is why the same characters can end differently. Text set by
 * the program skips the filters, and the later tests cover that, the caret and taps.
 */
#include "shell/global/controls/text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

using namespace nv;

namespace {

// The arguments are the most digits allowed before and after the decimal point.
const QString kMoney = PatternFilter::numberPattern(9, 2);
const QString kQuantity = PatternFilter::numberPattern(5, 3);
// Matches a blank at the start, two blanks in a row, or one of the listed signs. DenyFilter takes
// out what matches, so this lists what may not stay, the reverse of the number patterns.
const QString kName = QStringLiteral("^\\s|[\\s]{2}|[#@!$^&,.?:|<>]");

enum class Kind { MoneyEmpties, MoneyRefuses, QuantityRefuses, Name, TwoDigits, Limit5, NameLimit10 };

void configure(TextField& field, Kind kind)
{
    switch (kind) {
    case Kind::MoneyEmpties:
        // With no second argument a mismatch empties the field; RefuseEdit below keeps the text as
        // it was before the edit.
        field.setInputFilters({PatternFilter(kMoney)});
        break;
    case Kind::MoneyRefuses:
        field.setInputFilters({PatternFilter(kMoney, PatternFilter::Mismatch::RefuseEdit)});
        break;
    case Kind::QuantityRefuses:
        field.setInputFilters({PatternFilter(kQuantity, PatternFilter::Mismatch::RefuseEdit)});
        break;
    case Kind::Name:
        field.setInputFilters({DenyFilter(kName)});
        break;
    case Kind::TwoDigits:
        // This pattern does not match an empty text, unlike the number patterns with their "^$"
        // branch, yet a third digit is still expected to leave the field empty.
        field.setInputFilters({PatternFilter(QStringLiteral("^\\d{1,2}$"))});
        break;
    case Kind::Limit5:
        field.setInputLimit(5);
        break;
    case Kind::NameLimit10:
        field.setInputFilters({DenyFilter(kName)});
        field.setInputLimit(10);
        break;
    }
}

}  // namespace

// Lets a Kind travel through the test's data table as a QVariant. It has to stand at global scope,
// outside the unnamed namespace, and before the first use in addColumn.
Q_DECLARE_METATYPE(Kind)

class TestInputFilters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberPattern()
    {
        // Nine digits become one of 1 to 9 and up to eight more, so a zero can only stand alone
        // before the point. The decimals may be missing after the point, or half-typed numbers
        // such as "5." could not be entered.
        QCOMPARE(kMoney, QStringLiteral("^$|^(0|([1-9][0-9]{0,8}))(\\.[0-9]{0,2})?$"));
        QCOMPARE(PatternFilter::numberPattern(5, 3), QStringLiteral("^$|^(0|([1-9][0-9]{0,4}))(\\.[0-9]{0,3})?$"));
    }

    // Each row: the field's text, then what is typed or pasted at the end, then what stays.
    void userInput_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("left");

        QTest::newRow("money typed") << Kind::MoneyEmpties << "" << false << "125.50" << "125.50";
        QTest::newRow("money trailing point") << Kind::MoneyEmpties << "" << false << "5." << "5.";
        QTest::newRow("money third decimal empties") << Kind::MoneyEmpties << "" << false << "12.345" << "";
        // "0" stands, "01" does not match and empties the field, and the "2" then starts afresh.
        QTest::newRow("money leading zero empties, then goes on") << Kind::MoneyEmpties << "" << false << "012" << "2";
        QTest::newRow("money zero point") << Kind::MoneyEmpties << "" << false << "0.25" << "0.25";
        QTest::newRow("money tenth digit empties") << Kind::MoneyEmpties << "" << false << "1234567890" << "";
        QTest::newRow("money letter empties") << Kind::MoneyEmpties << "12" << false << "a" << "";
        QTest::newRow("money paste good") << Kind::MoneyEmpties << "" << true << "999999999.99" << "999999999.99";
        QTest::newRow("money paste grouped empties") << Kind::MoneyEmpties << "" << true << "1,000" << "";
        QTest::newRow("money paste sign empties") << Kind::MoneyEmpties << "" << true << "-5" << "";
        QTest::newRow("money paste onto text") << Kind::MoneyEmpties << "12" << true << ".5" << "12.5";

        QTest::newRow("refused third decimal") << Kind::MoneyRefuses << "" << false << "12.345" << "12.34";
        QTest::newRow("refused letters") << Kind::MoneyRefuses << "" << false << "1a2b" << "12";
        // After the first "0" each further key would give "00", "01" or "02", and all three are
        // refused.
        QTest::newRow("refused leading zero") << Kind::MoneyRefuses << "" << false << "0012" << "0";
        QTest::newRow("refused paste keeps text") << Kind::MoneyRefuses << "5" << true << "abc" << "5";
        // The joined text is judged, not the pasted part: "5" and "0.75" make "50.75", which
        // matches.
        QTest::newRow("refused paste fits") << Kind::MoneyRefuses << "5" << true << "0.75" << "50.75";
        QTest::newRow("quantity three decimals") << Kind::QuantityRefuses << "" << false << "12.5005" << "12.500";
        QTest::newRow("quantity sixth digit") << Kind::QuantityRefuses << "" << false << "123456" << "12345";

        QTest::newRow("name leading blank") << Kind::Name << "" << false << " tea" << "tea";
        // The second blank makes a pair and both go, leaving "green", so the next word joins on
        // without a gap.
        QTest::newRow("name double blank") << Kind::Name << "" << false << "green  tea" << "greentea";
        QTest::newRow("name single blanks") << Kind::Name << "" << false << "green tea bag" << "green tea bag";
        QTest::newRow("name punctuation") << Kind::Name << "" << false << "a.b,c#d@e!f$g^h&i?j:k|l<m>n" << "abcdefghijklmn";
        QTest::newRow("name paste") << Kind::Name << "" << true << "Tea, cup. 250ml" << "Tea cup 250ml";
        // The first pass takes out the signs and leaves "MILK 1  2"; the blanks that now touch
        // match in a second pass, which gives "MILK 12".
        QTest::newRow("name paste symbols") << Kind::Name << "MILK " << true << "#1 @ $2" << "MILK 12";  // until nothing more matches
        QTest::newRow("name Arabic kept") << Kind::Name << "" << true << "شاي أخضر" << "شاي أخضر";

        QTest::newRow("two digits") << Kind::TwoDigits << "" << false << "12" << "12";
        QTest::newRow("third digit empties") << Kind::TwoDigits << "" << false << "123" << "";

        QTest::newRow("limit typed") << Kind::Limit5 << "" << false << "1234567" << "12345";
        QTest::newRow("limit paste cut") << Kind::Limit5 << "ab" << true << "cdefgh" << "abcde";
        QTest::newRow("limit paste at limit") << Kind::Limit5 << "abcde" << true << "xy" << "abcde";
        // Filtering first leaves twelve letters, cut to ten. Cutting first would keep "a.b.c.d.e."
        // and end as "abcde".
        QTest::newRow("filter then limit") << Kind::NameLimit10 << "" << true << "a.b.c.d.e.f.g.h.i.j.k.l" << "abcdefghij";
    }
    void userInput()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, start);
        QFETCH(bool, paste);
        QFETCH(QString, input);
        QFETCH(QString, left);

        TextField field;
        configure(field, kind);
        field.show();
        field.setText(start);
        field.setFocus();
        field.end(false);
        // Created after the starting text is set, so it records only changes that come from the
        // user's input.
        QSignalSpy changes(&field, &QLineEdit::textChanged);
        if (paste) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        } else {
            // Sends one key event per character, so the filters run after each one on the text
            // left by the one before.
            QTest::keyClicks(&field, input);
        }
        QCOMPARE(field.text(), left);
        // Listeners never see a text that the filters do not let stand.
        for (const QList<QVariant>& change : changes) {
            // Each text announced is run through the field's filters again; a result without a
            // value means the edit is refused, and the row fails.
            InputEdit edit{change.at(0).toString(), 0};
            QVERIFY2(field.filtered(edit, edit.text).has_value(), qPrintable(change.at(0).toString()));
        }
        QVERIFY(field.cursorPosition() <= field.text().size());
    }

    void programSetTextIsTakenWhole()
    {
        TextField field;
        configure(field, Kind::NameLimit10);
        // Breaks both rules at once, with denied signs and a double blank in 14 characters against
        // a limit of 10, and still has to stay unchanged.
        field.setText(QStringLiteral("A.B, C  D ltd."));
        QCOMPARE(field.text(), QStringLiteral("A.B, C  D ltd."));

        TextField money;
        configure(money, Kind::MoneyRefuses);
        money.show();
        money.setText(QStringLiteral("12.3456"));
        QCOMPARE(money.text(), QStringLiteral("12.3456"));
        QSignalSpy enter(&money, &QLineEdit::returnPressed);
        QTest::keyClick(&money, Qt::Key_Return);
        QCOMPARE(enter.count(), 1);
        QCOMPARE(money.text(), QStringLiteral("12.3456"));
        // The next keystroke is judged on the whole text again.
        money.end(false);
        // Would give "12.34567", and the Backspace below "12.345". Both have more than two
        // decimals, so each is refused and even deleting a single character changes nothing.
        QTest::keyClick(&money, Qt::Key_7);
        QCOMPARE(money.text(), QStringLiteral("12.3456"));
        QTest::keyClick(&money, Qt::Key_Backspace);
        QCOMPARE(money.text(), QStringLiteral("12.3456"));
        // Clearing everything in one edit gets through because the pattern accepts the empty text.
        money.selectAll();
        QTest::keyClick(&money, Qt::Key_Backspace);
        QCOMPARE(money.text(), QString());
    }

    void deletingInsideKeepsTheCaret()
    {
        TextField field;
        configure(field, Kind::Name);
        field.show();
        field.setText(QStringLiteral("ab cd"));
        // Puts the caret right after the blank, so the next one typed completes a pair that lies
        // partly before the edit. With both gone, the caret must step back from 3 to 2.
        field.setCursorPosition(3);
        QTest::keyClick(&field, Qt::Key_Space);  // "ab  cd": both blanks go
        QCOMPARE(field.text(), QStringLiteral("abcd"));
        QCOMPARE(field.cursorPosition(), 2);
        // Typing on shows that the caret is really used at that place, not just reported there.
        QTest::keyClicks(&field, QStringLiteral("X"));
        QCOMPARE(field.text(), QStringLiteral("abXcd"));
    }

    void tapIsSignalled()
    {
        TextField field;
        field.show();
        QSignalSpy taps(&field, &TextField::tapped);
        QTest::mouseClick(&field, Qt::LeftButton);
        QCOMPARE(taps.count(), 1);
        // Space types a blank into an open field; a read-only one (a date) takes it as a tap.
        QTest::keyClick(&field, Qt::Key_Space);
        QCOMPARE(taps.count(), 1);
        QCOMPARE(field.text(), QStringLiteral(" "));
        // The same key now counts as a tap, so taps goes from 1 to 2 while the text keeps its
        // single blank.
        field.setReadOnly(true);
        QTest::keyClick(&field, Qt::Key_Space);
        QCOMPARE(taps.count(), 2);
        QCOMPARE(field.text(), QStringLiteral(" "));
    }
};

QTEST_MAIN(TestInputFilters)
#include "test_input_filters.moc"
