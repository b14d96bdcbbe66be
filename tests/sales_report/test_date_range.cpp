#include "shell/lists/date_range_filter.h"

#include "support/wait_for.h"

#include <QLineEdit>
#include <QTest>

using namespace nv;

namespace {

using Picked = std::optional<QList<QDate>>;

const QDate kToday(2026, 3, 15);

// A filter on the fixed day, with a host whose reloads note the search text they carry.
struct Host {
    QWidget screen;
    QLineEdit* search = new QLineEdit(&screen);
    QStringList reloads;
    DateRangeFilter* filter = nullptr;

    explicit Host(DefaultFirstDate first)
    {
        filter = new DateRangeFilter({first, [this] { reloads << search->text(); }, search}, &screen);
        filter->setDate();
    }
};

void answerPicker(Picked answer, QList<QDate>* initial = nullptr)
{
    DateRangeFilter::setPicker([answer, initial](QWidget*, QList<QDate> shown) -> QCoro::Task<Picked> {
        if (initial)
            *initial = shown;
        co_return answer;
    });
}

}  // namespace

class TestDateRange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { DateRangeFilter::setToday([] { return kToday; }); }
    void cleanup()
    {
        DateRangeFilter::setToday({});
        DateRangeFilter::setPicker({});
    }

    void defaultPeriod_data()
    {
        QTest::addColumn<DefaultFirstDate>("first");
        QTest::addColumn<QString>("start");
        // the sales list for all customers; for one customer and the returns list: the month
        QTest::newRow("today") << DefaultFirstDate::Today << "2026/03/15";
        QTest::newRow("month start") << DefaultFirstDate::MonthStart << "2026/03/01";
    }
    void defaultPeriod()
    {
        QFETCH(DefaultFirstDate, first);
        QFETCH(QString, start);
        Host host(first);
        QCOMPARE(host.filter->startField()->text(), start);
        QCOMPARE(host.filter->endField()->text(), QStringLiteral("2026/03/15"));
        QCOMPARE(host.filter->startDate(), start + QStringLiteral(" 00:00:00"));
        QCOMPARE(host.filter->endDate(), QStringLiteral("2026/03/15 23:59:59"));
        QVERIFY(host.filter->startField()->isReadOnly() && host.filter->endField()->isReadOnly());
    }

    void picks_data()
    {
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<Picked>("picked");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("reloads");
        const QDate d10(2026, 3, 10), d12(2026, 3, 12), d20(2026, 3, 20);
        QTest::newRow("cancel from start") << true << Picked() << "2026/03/01" << "2026/03/15" << 0;
        QTest::newRow("cancel from end") << false << Picked() << "2026/03/01" << "2026/03/15" << 0;
        QTest::newRow("empty answer") << true << Picked(QList<QDate>{}) << "2026/03/01" << "2026/03/15" << 0;
        QTest::newRow("one day from start") << true << Picked({d20}) << "2026/03/20" << "2026/03/20" << 1;
        // the end alone moves, even before the start
        QTest::newRow("one day from end") << false << Picked({d10}) << "2026/03/01" << "2026/03/10" << 1;
        QTest::newRow("two days from start") << true << Picked({d10, d12}) << "2026/03/10" << "2026/03/12" << 1;
        QTest::newRow("two days from end") << false << Picked({d10, d20}) << "2026/03/10" << "2026/03/20" << 1;
    }
    void picks()
    {
        QFETCH(bool, fromStart);
        QFETCH(Picked, picked);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, reloads);
        Host host(DefaultFirstDate::MonthStart);
        QList<QDate> initial;
        answerPicker(picked, &initial);
        test::waitFor(fromStart ? host.filter->pickStart() : host.filter->pickEnd());
        const QDate shown = fromStart ? QDate(2026, 3, 1) : kToday;
        QCOMPARE(initial, (QList<QDate>{shown, shown}));
        QCOMPARE(host.filter->startField()->text(), start);
        QCOMPARE(host.filter->endField()->text(), end);
        QCOMPARE(host.filter->startDate(), start + QStringLiteral(" 00:00:00"));
        QCOMPARE(host.filter->endDate(), end + QStringLiteral(" 23:59:59"));
        QCOMPARE(host.reloads.size(), reloads);
    }

    void searchTextGoesOnceThenEmpties()
    {
        Host host(DefaultFirstDate::Today);
        host.search->setText(QStringLiteral("INV-0042"));
        answerPicker(Picked({QDate(2026, 3, 2), QDate(2026, 3, 9)}));
        test::waitFor(host.filter->pickStart());
        QCOMPARE(host.reloads, QStringList{QStringLiteral("INV-0042")});
        QTRY_COMPARE_WITH_TIMEOUT(host.search->text(), QString(), 2000);
        test::waitFor(host.filter->pickEnd());
        QCOMPARE(host.reloads, (QStringList{QStringLiteral("INV-0042"), QString()}));
    }

    void tapOpensThePicker()
    {
        Host host(DefaultFirstDate::Today);
        answerPicker(Picked({QDate(2026, 3, 4)}));
        host.screen.show();
        QTest::mouseClick(host.filter->endField(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(host.reloads.size(), 1, 2000);
        QCOMPARE(host.filter->endField()->text(), QStringLiteral("2026/03/04"));
        QCOMPARE(host.filter->startField()->text(), QStringLiteral("2026/03/15"));
    }

    void keysOpenThePicker_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("reloads");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << 1;
        QTest::newRow("F4") << int(Qt::Key_F4) << 1;
        QTest::newRow("a letter") << int(Qt::Key_X) << 0;
    }
    void keysOpenThePicker()
    {
        QFETCH(int, key);
        QFETCH(int, reloads);
        Host host(DefaultFirstDate::Today);
        answerPicker(Picked({QDate(2026, 3, 4)}));
        host.screen.show();
        QTest::keyClick(host.filter->startField(), Qt::Key(key));
        QTRY_COMPARE_WITH_TIMEOUT(host.reloads.size(), reloads, 2000);
        QCOMPARE(host.filter->startField()->text(),
                 reloads ? QStringLiteral("2026/03/04") : QStringLiteral("2026/03/15"));
    }

    void tabGoesThroughTheDatesThenTheSearch()
    {
        Host host(DefaultFirstDate::Today);
        QCOMPARE(host.filter->startField()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        const auto nextStop = [](QWidget* from) {
            QWidget* next = from->nextInFocusChain();
            while (next && next != from && !(next->focusPolicy() & Qt::TabFocus))
                next = next->nextInFocusChain();
            return next;
        };
        QCOMPARE(nextStop(host.filter->startField()), static_cast<QWidget*>(host.filter->endField()));
        QCOMPARE(nextStop(host.filter->endField()), static_cast<QWidget*>(host.search));
    }
};

QTEST_MAIN(TestDateRange)
#include "test_date_range.moc"
