/*
 * Shows a DataTable on screen, scrolls it, taps it and keys into it, and checks its geometry, its
 * signals and how much it reads from its model. CountingModel makes up cell texts from row and
 * column numbers and records which rows were read, so a test can tell lazy reading from reading
 * everything. Each test declares its model before its table, so the table is destroyed first and
 * does not outlive the model it points to. Tests that need real layout or input wait until the
 * window is exposed; those about set widths or header texts alone read the column widths without
 * showing the table.
 */
#include "shell/global/controls/data_table.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace nv;

namespace {

// A model that counts what the view asks of it.
class CountingModel : public QAbstractTableModel {
public:
    CountingModel(int rows, int columns)
        : m_rows(rows),
          m_columns(columns)
    {}
    // Mutable because data() is const and still has to count. Calls for every role are counted, so
    // one painted cell can add several.
    mutable int dataCalls = 0;
    // A set, so a row read many times counts once and size() is the number of distinct rows the
    // view touched.
    mutable QSet<int> rowsAsked;
    QStringList headers;  // the header row's texts where given

    // A valid parent means a cell, and cells of a flat table have no children; returning m_rows
    // there would make the model look like a tree.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QStringList texts;  // the cells' texts by column where given, the same on every row

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Counted before the role is looked at, so calls that get an empty answer are recorded
        // too.
        ++dataCalls;
        rowsAsked.insert(index.row());
        // Columns past the end of texts fall back to a text made from their position: row 3,
        // column 2 reads "r3c2". Other roles get an invalid QVariant, which leaves font, colour
        // and alignment to the view.
        if (role == Qt::DisplayRole)
            return index.column() < texts.size() ? texts.at(index.column())
                                                 : QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Only column headers take their text from headers. A column past its end reads "COL" and
        // its zero-based number, while rows are numbered from one, so row 0 shows "1".
        if (orientation == Qt::Horizontal && section < headers.size())
            return headers.at(section);
        return orientation == Qt::Horizontal ? QStringLiteral("COL%1").arg(section) : QString::number(section + 1);
    }

private:
    int m_rows;
    int m_columns;
};

}  // namespace

class TestDataTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the test of the same name once for each row added here, so the whole scroll
    // check is done in both layout directions.
    void headerRowAndFirstColumnStayWhileTheBodyScrolls_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void headerRowAndFirstColumnStayWhileTheBodyScrolls()
    {
        QFETCH(Qt::LayoutDirection, direction);
        CountingModel model(200, 12);
        DataTable table;
        table.setLayoutDirection(direction);
        table.setModel(&model);
        table.setCornerText(QStringLiteral("SL#"));
        // Three widths for twelve columns: the rest fall back to 100, which the check on column 3
        // relies on.
        table.setColumnWidths({130, 120, 110});
        table.resize(500, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));

        QCOMPARE(table.columnWidth(0), 130);
        QCOMPARE(table.columnWidth(2), 110);
        QCOMPARE(table.columnWidth(3), 100);
        QCOMPARE(table.rowHeight(7), 40);
        QCOMPARE(table.horizontalHeader()->height(), 40);
        QCOMPARE(table.verticalHeader()->width(), 80);
        QCOMPARE(table.corner()->text(), QStringLiteral("SL#"));
        // The corner fills the square where the two headers meet. Its position is read from the
        // headers instead of assumed to be 0, because the row header moves to the other side in a
        // right-to-left layout.
        QCOMPARE(table.corner()->geometry(), QRect(table.verticalHeader()->x(), table.horizontalHeader()->y(), 80, 40));

        const QRect headerRow = table.horizontalHeader()->geometry();
        const QRect firstColumn = table.verticalHeader()->geometry();
        const QRect corner = table.corner()->geometry();

        // There is plenty to scroll both ways: 200 rows of 40 make 8000 pixels in a table 400
        // high, and the columns add up to 130 + 120 + 110 + 9 * 100 = 1260 in one 500 wide.
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
        table.horizontalScrollBar()->setValue(table.horizontalScrollBar()->maximum());
        // Without a real scroll the comparisons below would hold trivially, so both bars must have
        // moved first.
        QVERIFY(table.verticalScrollBar()->value() > 0);
        QVERIFY(table.horizontalScrollBar()->value() > 0);
        QTest::qWait(10);

        QCOMPARE(table.horizontalHeader()->geometry(), headerRow);
        QCOMPARE(table.verticalHeader()->geometry(), firstColumn);
        QCOMPARE(table.corner()->geometry(), corner);
        QVERIFY(table.corner()->isVisible());
        // The headers follow the body: the last row and column are the ones in view.
        QCOMPARE(table.verticalHeader()->offset(), table.verticalScrollBar()->value());
        // Offset and bar value are compared directly, which needs the bars to count in pixels;
        // with bars that count whole columns or rows the two would differ.
        QCOMPARE(table.horizontalHeader()->offset(), table.horizontalScrollBar()->value());
        QCOMPARE(table.rowAt(table.viewport()->height() - 1), 199);
        QCOMPARE(table.verticalHeader()->logicalIndexAt(table.verticalHeader()->height() - 1), 199);
        // Columns run from the right edge in a right-to-left layout, so the last one, number 11,
        // ends at the left edge of the viewport.
        const int lastX = direction == Qt::RightToLeft ? 1 : table.viewport()->width() - 1;
        QCOMPARE(table.columnAt(lastX), 11);
        QVERIFY(table.horizontalHeader()->logicalIndexAt(lastX) == 11);
    }

    void aHundredThousandRowsMakeNoWidgetPerRow()
    {
        CountingModel model(100000, 8);
        DataTable table;
        // Taken before the model is set, so a widget made for a row or cell at any later step
        // shows up as a difference.
        const int widgetsBefore = int(table.findChildren<QWidget*>().size());
        table.setModel(&model);
        table.resize(800, 600);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // The columns are sized by a few hundred rows, not by all.
        QVERIFY2(model.rowsAsked.size() < 500, qPrintable(QString::number(model.rowsAsked.size())));
        // Forgets the rows read for sizing and the first paint, so that the second limit measures
        // the scroll alone. dataCalls is not reset and covers the whole test.
        model.rowsAsked.clear();
        table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum() / 2);
        // Paints at once instead of waiting for the event loop, so the reads caused by the scroll
        // have happened before they are counted.
        table.repaint();
        QCOMPARE(int(table.findChildren<QWidget*>().size()), widgetsBefore);
        // Scrolled, only the rows in view are asked for.
        QVERIFY2(model.rowsAsked.size() < 100, qPrintable(QString::number(model.rowsAsked.size())));
        // Reading each cell just once would already take 100000 * 8 = 800000 calls, far past this
        // limit.
        QVERIFY(model.dataCalls < 20000);
        QCOMPARE(table.verticalHeader()->count(), 100000);
    }

    void tapsNameTheirCell()
    {
        CountingModel model(10, 4);
        DataTable table;
        table.setModel(&model);
        table.resize(600, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy cells(&table, &DataTable::cellTapped);
        QSignalSpy rowHeads(&table, &DataTable::rowHeaderTapped);
        // visualRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the table, whose origin lies outside the headers.
        const QRect cell = table.visualRect(model.index(3, 2));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.at(0).at(0).toInt(), 3);
        QCOMPARE(cells.at(0).at(1).toInt(), 2);
        // The row header has a viewport of its own. With a header 80 wide and rows 40 high, the
        // offsets 40 and 20 hit the middle of row 5.
        QTest::mouseClick(
            table.verticalHeader()->viewport(),
            Qt::LeftButton,
            {},
            QPoint(40, table.verticalHeader()->sectionViewportPosition(5) + 20));
        QCOMPARE(rowHeads.count(), 1);
        QCOMPARE(rowHeads.at(0).at(0).toInt(), 5);
    }

    void keysTapWhereTheFocusIs()
    {
        CountingModel model(10, 4);
        DataTable table;
        table.setModel(&model);
        table.setKeyboardTaps(true);
        table.resize(600, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.setFocus();
        QSignalSpy cells(&table, &DataTable::cellTapped);
        QSignalSpy rowHeads(&table, &DataTable::rowHeaderTapped);
        QSignalSpy corner(&table, &DataTable::cornerKeyed);
        // Enter with no cell in focus taps the first one.
        QTest::keyClick(&table, Qt::Key_Return);
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.at(0).at(0).toInt(), 0);
        QCOMPARE(cells.at(0).at(1).toInt(), 0);
        // Two steps down and one right reach row 2, column 1 only if the first cell is the current
        // one after Return, so this also checks where Return leaves the focus.
        QTest::keyClick(&table, Qt::Key_Down);
        QTest::keyClick(&table, Qt::Key_Down);
        QTest::keyClick(&table, Qt::Key_Right);
        QTest::keyClick(&table, Qt::Key_Enter);
        QCOMPARE(cells.count(), 2);
        QCOMPARE(cells.at(1).at(0).toInt(), 2);
        QCOMPARE(cells.at(1).at(1).toInt(), 1);
        // Space taps the header of the row in focus, row 2 here, and adds nothing to the cell
        // taps.
        QTest::keyClick(&table, Qt::Key_Space);
        QCOMPARE(rowHeads.count(), 1);
        QCOMPARE(rowHeads.at(0).at(0).toInt(), 2);
        QTest::keyClick(&table, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(corner.count(), 1);
        // Tab leaves the table instead of walking its cells.
        QVERIFY(!table.tabKeyNavigation());
        QCOMPARE(table.focusPolicy(), Qt::StrongFocus);
    }

    void columnWidthsSurviveAModelReset()
    {
        CountingModel model(3, 3);
        DataTable table;
        // Set while the table has no columns yet, so the widths have to be remembered and applied
        // once a model brings them.
        table.setColumnWidths({80, 150, 90});
        table.setModel(&model);
        QCOMPARE(table.columnWidth(1), 150);
        table.setModel(&model);  // the same model again keeps working
        QCOMPARE(table.columnWidth(2), 90);
        // An empty list drops the remembered widths, and column 1 goes from 150 back to the
        // default of 100.
        table.setColumnWidths({});
        QCOMPARE(table.columnWidth(1), 100);
    }

    // A cut text gets the room the columns leave in the view, then what columns wider than their
    // own texts can spare where that makes it whole (a category beside a wide name column with
    // short names, a date beside short figures); only then is it cut, and a text too long for
    // that takes nothing from the others. A column that gives keeps its own text whole, one that
    // takes is never narrower than it was set, and the table takes no more of the view than it
    // had.
    void columnsTakeTheRoomTheirTextsNeed_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("set");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("whole");
        QTest::addColumn<bool>("kept");  // every column as wide as it was set, or wider
        const QStringList three{
            QStringLiteral("COASTAL DAIRY FARMS AND TRADERS"),
            QStringLiteral("2024/05/10 10:00:00 AM"),
            QStringLiteral("12.00")};
        const QList<int> threeSet{100, 80, 100};
        // threeSet adds up to 280, and the row header takes 80 of the table's width. At 420 at
        // most 340 is left, about 60 to hand out; at 300 at most 220 is left, so a column can grow
        // only by what another gives up.
        QTest::newRow("room for every text") << 1000 << threeSet << three << QList<bool>{true, true, true} << true;
        QTest::newRow("room and spare for the date")
            << 420 << threeSet << three << QList<bool>{false, true, true} << false;
        QTest::newRow("no room, too little spare")
            << 300 << threeSet << three << QList<bool>{false, false, true} << true;
        // The name does not fit even with all that the short figure can spare, so nothing moves
        // and both columns keep their 100.
        QTest::newRow("no room, a name too long for the spare")
            << 300 << QList<int>{100, 100}
            << QStringList{QStringLiteral("EXTRA LONG GRAIN AGED BASMATI RICE, FAMILY SAVER PACK"), QStringLiteral("1.00")}
            << QList<bool>{false, true} << true;
        QTest::newRow("no room, spare for the category")
            << 700 << QList<int>{600, 100}
            << QStringList{QStringLiteral("Apples"), QStringLiteral("Fruits & Vegetables")} << QList<bool>{true, true}
            << false;
        // The date column is set to 110 and has to borrow from the four figure columns, whose
        // short texts stay whole in less than 100.
        QTest::newRow("no room, spare for the date")
            << 500 << QList<int>{110, 100, 100, 100, 100}
            << QStringList{QStringLiteral("2026/12/18 02:27:28 AM"), QStringLiteral("1145.00"), QStringLiteral("970.00"), QStringLiteral("776.00"), QStringLiteral("0.00")}
            << QList<bool>{true, true, true, true, true} << false;
    }
    void columnsTakeTheRoomTheirTextsNeed()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, set);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, whole);
        QFETCH(bool, kept);
        const int columns = int(set.size());
        CountingModel model(4, columns);
        model.texts = texts;
        DataTable table;
        table.setColumnWidths(set);
        table.setModel(&model);
        table.resize(width, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const QFontMetrics fm(table.font());
        int setTotal = 0;
        int total = 0;
        for (int c = 0; c < columns; ++c) {
            setTotal += set[c];
            total += table.columnWidth(c);
            // A text counts as whole when eliding it to the column width less 8 pixels, the room
            // kept around it, leaves it unchanged.
            const bool shown = fm.elidedText(texts[c], Qt::ElideRight, table.columnWidth(c) - 8) == texts[c];
            // A column may end up narrower than it was set only in rows where kept is false, and
            // then only while its own text still shows whole.
            QVERIFY2(table.columnWidth(c) >= set[c] || (shown && !kept), qPrintable(texts[c]));
            QCOMPARE(shown, whole[c]);
        }
        QVERIFY2(total <= std::max(setTotal, table.viewport()->width()), qPrintable(QString::number(total)));
        // With no free room, widths can only move between columns, so the sum must stay exact: the
        // row set to 600 and 100 must still total 700.
        if (table.viewport()->width() <= setTotal)
            QCOMPARE(total, setTotal);
    }

    void aColumnIsNeverNarrowerThanItsHeader()
    {
        CountingModel model(3, 3);
        model.headers = {
            QStringLiteral("NO"),
            QStringLiteral("ضريبة السلع والخدمات المتكاملة"),
            QStringLiteral("TOTAL AMOUNT INCLUDING EVERY TAX")};
        DataTable table;
        // Column 1 is set too narrow for its header and column 2 gets no width at all, so both the
        // set and the default width have to give way to the header text.
        table.setColumnWidths({90, 60});
        table.setModel(&model);
        QCOMPARE(table.columnWidth(0), 90);
        // Measured in bold, so a column sized for the regular weight alone can come out too narrow
        // here.
        QFont bold = table.horizontalHeader()->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        for (int c = 1; c < 3; ++c) {
            const QString text = model.headers.at(c);
            QVERIFY2(table.columnWidth(c) - 8 >= fm.horizontalAdvance(text), qPrintable(text));
            // Checked by eliding as well as by advance, since eliding is what would visibly cut
            // the header.
            QCOMPARE(fm.elidedText(text, Qt::ElideRight, table.columnWidth(c) - 8), text);
        }
    }
};

// Widgets need a QApplication, which this macro creates; QTEST_GUILESS_MAIN would not do here.
QTEST_MAIN(TestDataTable)
#include "test_data_table.moc"
