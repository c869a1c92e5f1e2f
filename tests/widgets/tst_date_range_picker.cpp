/*
 * Checks that dates are held between 1 January 2020 and 1 January 2030 and that a range's start
 * never passes its end. The limits are tried first on DateBounds alone, then through a
 * DateRangePicker, whose date fields are set directly and whose result is read back from start()
 * and end(). Each row builds its own picker, so no state passes between rows.
 */
#include "widgets/date_range_picker.h"

#include <QDateEdit>
#include <QtTest>

class TestDateRangePicker : public QObject {
    Q_OBJECT
private slots:
    void clamp_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("clamped");
        QTest::newRow("inside") << QDate(2025, 4, 17) << QDate(2025, 4, 17);
        QTest::newRow("before the first") << QDate(2019, 12, 31) << QDate(2020, 1, 1);
        QTest::newRow("after the last") << QDate(2031, 5, 1) << QDate(2030, 1, 1);
        // The upper limit is itself allowed.
        QTest::newRow("the last itself") << QDate(2030, 1, 1) << QDate(2030, 1, 1);
        // A null date becomes the first allowed day and does not stay null.
        QTest::newRow("invalid") << QDate() << QDate(2020, 1, 1);
    }
    void clamp()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, clamped);
        QCOMPARE(DateBounds{}.clamp(date), clamped);
    }

    void startNeverAfterEnd_data()
    {
        QTest::addColumn<bool>("moveStart");
        QTest::addColumn<QDate>("typed");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("start past end drags end") << true << QDate(2025, 5, 10) << QDate(2025, 5, 10) << QDate(2025, 5, 10);
        // The end typed as 2 March lies before the start of 1 April, so the start follows it down
        // to 2 March.
        QTest::newRow("end before start drags start") << false << QDate(2025, 3, 2) << QDate(2025, 3, 2) << QDate(2025, 3, 2);
        QTest::newRow("inside keeps the other") << true << QDate(2025, 4, 3) << QDate(2025, 4, 3) << QDate(2025, 4, 17);
    }
    void startNeverAfterEnd()
    {
        QFETCH(bool, moveStart);
        QFETCH(QDate, typed);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        DateRangePicker picker(QDate(2025, 4, 1), QDate(2025, 4, 17));
        // Attached after construction, so only signals caused by the edit are counted.
        QSignalSpy changed(&picker, &DateRangePicker::rangeChanged);
        (moveStart ? picker.startField() : picker.endField())->setDate(typed);
        QCOMPARE(picker.start(), start);
        QCOMPARE(picker.end(), end);
        // One edit gives one signal, even when it moves both ends.
        QCOMPARE(changed.size(), 1);
    }

    void initialRangeIsClampedAndOrdered()
    {
        // Clamped, these are 1 January 2030 and 1 January 2020, still in reverse. The end is
        // raised to the start; swapping them would have given 2020 to 2030.
        DateRangePicker picker(QDate(2035, 1, 1), QDate(2019, 1, 1));
        QCOMPARE(picker.start(), QDate(2030, 1, 1));
        QCOMPARE(picker.end(), QDate(2030, 1, 1));
        QCOMPARE(picker.startField()->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(picker.endField()->maximumDate(), QDate(2030, 1, 1));
        QCOMPARE(picker.startField()->displayFormat(), QString("d/M/yyyy"));
    }
};

QTEST_MAIN(TestDateRangePicker)
#include "tst_date_range_picker.moc"
