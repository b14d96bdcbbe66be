/*
 * Drives a text field that offers suggestions below itself, from typing to the signal that reports
 * a choice. Typed text waits for a quiet time, is handed to a source that returns the matches, and
 * a row builder turns matches into rows. Most tests share one small window holding the field, a
 * second field to take the focus, and a source that counts its calls. The source and row builder
 * can be replaced after that window is set up, which the tests with very long lists use to count
 * how much work is done.
 */
#include "shell/global/controls/type_ahead_field.h"
#include "platform/timing/time_scale.h"

#include <QApplication>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace nv;

namespace {

// Numbers are padded to five digits, so item 12 is "ITEM 00012". The equal length lets a typed
// prefix select an exact block of ten.
QVariantList products(int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("ITEM %1").arg(i, 5, 10, QLatin1Char('0'));
    return list;
}

// The source keeps a pointer to this object, so a Screen has to stay where it was built for as
// long as the field may ask for suggestions.
struct Screen {
    QWidget window;
    TypeAheadField* field;
    QLineEdit* other;
    QVariantList catalogue;
    int sourceCalls = 0;

    explicit Screen(QVariantList items)
        : catalogue(std::move(items))
    {
        auto* layout = new QVBoxLayout(&window);
        field = new TypeAheadField(&window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addStretch();
        // Matches the text anywhere in the name, ignoring case. An empty text is contained in
        // every name and so returns the whole catalogue.
        field->setSource([this](const QString& text) {
            ++sourceCalls;
            QVariantList hits;
            for (const QVariant& v : catalogue)
                if (v.toString().toLower().contains(text.toLower()))
                    hits << v;
            return hits;
        });
        field->setRowBuilder([](const QVariant& v) {
            // The row text is markup, so the name is escaped before it goes in.
            return SuggestionRow{QIcon(), QStringLiteral("<b>%1</b><br>Code: %1").arg(v.toString().toHtmlEscaped())};
        });
        field->setNoMatchText(QStringLiteral("Not found in products"));
        window.resize(600, 500);
        window.show();
        window.activateWindow();
        field->setFocus();
    }
};

}  // namespace

class TestTypeAhead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsAfterTheQuietTimeAndChooses()
    {
        Screen s(products(30));
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        s.field->setDelay(500);
        QSignalSpy chosen(s.field, &TypeAheadField::suggestionSelected);
        // Ten of the thirty names contain this text, "ITEM 00010" to "ITEM 00019".
        QTest::keyClicks(s.field, QStringLiteral("item 0001"));
        QVERIFY(!s.field->suggestionsVisible());
        QCOMPARE(s.sourceCalls, 0);  // not before the quiet time
        // The delay is scaled like the field's own, and two more seconds leave room for a slow
        // machine.
        QTRY_VERIFY_WITH_TIMEOUT(s.field->suggestionsVisible(), scaledMs(500) + 2000);
        QCOMPARE(s.sourceCalls, 1);  // once for the whole burst of keys
        QCOMPARE(s.field->suggestions().size(), 10);  // ITEM 00010 .. 00019
        QListView* list = s.field->suggestionList();
        // The list is a child of the window, not a window of its own, so its geometry and the
        // field's share the same coordinates and can be compared.
        QCOMPARE(list->parentWidget(), &s.window);
        QVERIFY(list->geometry().top() >= s.field->geometry().bottom());

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, s.field->suggestionRect(2).center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("ITEM 00012"));
        QVERIFY(!s.field->suggestionsVisible());
        QCOMPARE(s.field->text(), QStringLiteral("item 0001"));  // the screen decides what the field shows
    }

    // Enter has two meanings. With no row selected it goes through as the field's normal
    // returnPressed, and with a row selected it chooses that row.
    void keysChooseAndEnterPassesWithoutAChoice()
    {
        Screen s(products(5));
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        QSignalSpy chosen(s.field, &TypeAheadField::suggestionSelected);
        QSignalSpy enter(s.field, &QLineEdit::returnPressed);
        s.field->setText(QStringLiteral("item"));
        s.field->showSuggestions();
        QTest::keyClick(s.field, Qt::Key_Return);
        QCOMPARE(enter.count(), 1);
        QCOMPARE(chosen.count(), 0);
        s.field->showSuggestions();
        // The first Down selects row 0 and the second row 1, hence "ITEM 00001".
        QTest::keyClick(s.field, Qt::Key_Down);
        QTest::keyClick(s.field, Qt::Key_Down);
        QTest::keyClick(s.field, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("ITEM 00001"));
        // Escape closes the list first.
        s.field->showSuggestions();
        QTest::keyClick(s.field, Qt::Key_Escape);
        QVERIFY(!s.field->suggestionsVisible());
    }

    // When the source finds nothing, the list still opens with one row that carries the message.
    // Neither a click nor Down and Enter may report it as a suggestion.
    void noMatchShowsOneRowThatCannotBeChosen()
    {
        Screen s(products(5));
        QSignalSpy chosen(s.field, &TypeAheadField::suggestionSelected);
        s.field->setText(QStringLiteral("milk"));
        s.field->showSuggestions();
        QVERIFY(s.field->suggestionsVisible());
        QListView* list = s.field->suggestionList();
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("Not found in products"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, s.field->suggestionRect(0).center());
        QTest::keyClick(s.field, Qt::Key_Down);
        QTest::keyClick(s.field, Qt::Key_Return);
        QCOMPARE(chosen.count(), 0);
    }

    void anyNumberOfSuggestionsBuildsOnlyTheRowsInView()
    {
        int built = 0;
        Screen s(products(20000));
        s.field->setRowBuilder([&built](const QVariant& v) {
            ++built;
            return SuggestionRow{QIcon(), v.toString()};
        });
        // A fixed row height of 40 in a list at most 300 high leaves about eight rows in view, far
        // below the limit of 100 builds.
        s.field->setRowHeight(40);
        s.field->setText(QString());
        s.field->showSuggestions();
        QCOMPARE(s.field->suggestions().size(), 20000);
        // Paints at once, so the rows needed for drawing are counted before the check.
        s.field->suggestionList()->repaint();
        QVERIFY2(built < 100, qPrintable(QString::number(built)));
        QVERIFY(s.field->suggestionList()->height() <= 300);
    }

    // A source that counts its suggestions and makes each when asked: only those in view are
    // made, and a choice far down the list takes the one at its own place.
    void aCountedSourceMakesOnlyTheSuggestionsInView()
    {
        Screen s(products(3));
        int made = 0;
        s.field->setSource([&made](const QString&) {
            // Takes the number of suggestions and a function that makes the one at a given index,
            // so 100000 entries cost nothing until they are asked for.
            return Suggestions(100000, [&made](qsizetype i) {
                ++made;
                return QVariant(QStringLiteral("ITEM %1").arg(i, 6, 10, QLatin1Char('0')));
            });
        });
        s.field->setRowHeight(0);  // the height is measured on the first rows
        s.field->showSuggestions();
        s.field->suggestionList()->repaint();
        QCOMPARE(s.field->suggestionList()->model()->rowCount(), 100000);
        QVERIFY2(made < 200, qPrintable(QString::number(made)));
        QSignalSpy chosen(s.field, &TypeAheadField::suggestionSelected);
        // Choosing by index asks for entry 76543 directly, and six digits of padding give "ITEM
        // 076543".
        s.field->choose(76543);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("ITEM 076543"));
    }

    void showOnFocusListsEverythingForAnEmptyText()
    {
        Screen s(products(3));
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        // The window starts with the focus in the field. It has to leave first, or the later
        // setFocus would change nothing and no list would open.
        s.other->setFocus();
        s.field->setShowOnFocus(true);
        s.field->setDelay(100);
        s.field->setFocus();
        QTRY_VERIFY(s.field->suggestionsVisible());
        QCOMPARE(s.field->suggestions().size(), 3);
        s.other->setFocus();
        // Checked without waiting, because losing the focus has to close the list immediately.
        QVERIFY(!s.field->suggestionsVisible());
    }

    // Setting the text from code must not start the quiet time, or a screen filling the field
    // after a choice would open the list again.
    void programmaticTextDoesNotList()
    {
        Screen s(products(3));
        s.field->setDelay(10);
        s.field->setText(QStringLiteral("ITEM"));
        // Waits past the shortened delay, so a list that was going to open would be open by now.
        QTest::qWait(scaledMs(10) + 50);
        QVERIFY(!s.field->suggestionsVisible());
    }
};

QTEST_MAIN(TestTypeAhead)
#include "test_type_ahead.moc"
