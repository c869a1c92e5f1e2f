/*
 * Drives the attendance screen through its real widgets against a test database and a fixed clock.
 * A test fills the database through TestEnv, opens the screen on a ScreenStage, finds cards and
 * buttons by object name, clicks them, then compares the cards, the last notice and the attendance
 * table. Loads and saves end in signals, so the helpers wait on signal spies before anything is
 * compared. The notice and the clock are shared state outside the screen, which is why they are
 * set up again around each test.
 */
#include "support/screen_stage.h"
#include "services/clock.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/hr/attendance_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

namespace {

// The clock is held at this moment, so "today" is 2025-03-07. The date strings in the tests and in
// the inserted attendance rows are written to match it and have to change together with it.
const QDateTime kNow(QDate(2025, 3, 7), QTime(15, 30));

struct Staff {
    qint64 ravi = 0;
    qint64 sita = 0;
};

// Ravi is inserted before Sita, and the tests that read rows by position count on his id being the
// lower one. The double space in his name, Sita's small letter and missing designation, and the
// inactive third employee are all deliberate: neverSavedDay checks how each is shown or left out.
Staff addStaff(TestEnv& env)
{
    Staff s;
    const qint64 loader = env.insert("designations", {{"name", "Loader"}});
    s.ravi = env.insert("employees", {{"name", "Ravi  Kumar"}, {"designation_id", loader}, {"status", "Active"}});
    s.sita = env.insert("employees", {{"name", "sita"}, {"status", "Active"}});
    env.insert("employees", {{"name", "Gone"}, {"status", "Inactive"}});
    return s;
}

// The spy is attached once the screen is on the stage, so it catches a load that ends later from
// the event loop. The wait lasts at most five seconds and its result is not looked at; a load that
// does not end shows up in the caller's comparisons.
AttendanceScreen* openLoaded(ScreenStage& stage)
{
    auto* s = stage.push<AttendanceScreen>();
    QSignalSpy loaded(s, &AttendanceScreen::loadFinished);
    if (loaded.isEmpty())
        loaded.wait(5000);
    return s;
}

// Gives null when no card carries that employee id, which neverSavedDay uses as a check. Tests
// look the card up again after a save rather than keep a pointer across the reload.
AttendanceCard* cardOf(AttendanceScreen* s, qint64 employeeId)
{
    return s->findChild<AttendanceCard*>(QStringLiteral("attendanceCard_%1").arg(employeeId));
}

// The fixed order lets two results be compared as a whole, as failedSaveLeavesDay does, and lets
// rows.at(0) mean the lower employee id.
Rows stored(TestEnv& env)
{
    return env.query("SELECT employee_id, date, status FROM attendance ORDER BY employee_id, date");
}

// Returns nothing because the QTRY macros leave the function with a bare return. Needs a screen
// whose first load has ended, or that load could be taken for the reload after the save.
void saveAndWait(AttendanceScreen* s)
{
    // Both spies exist before the click, so even a signal sent during the click is counted.
    QSignalSpy saved(s, &AttendanceScreen::saveFinished);
    QSignalSpy loaded(s, &AttendanceScreen::loadFinished);
    s->findChild<QPushButton*>("saveAttendance")->click();
    QTRY_VERIFY(!saved.isEmpty());
    // The first argument of saveFinished tells whether the save worked. A reload is awaited only
    // after a successful save.
    if (saved.first().first().toBool())
        QTRY_VERIFY(!loaded.isEmpty());
}

} // namespace

// QtTest runs init() and cleanup() around every test and every data row. Each test declares its
// TestEnv before its ScreenStage, so the stage is destroyed first and the environment outlives it.
class TestAttendanceScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Notice::resetLast();
        Clock::setFixed(kNow);
    }
    // QtTest calls this after a failed test too, so kNow does not stay set for whatever runs next.
    void cleanup() { Clock::setFixed({}); }

    // A day never saved: every active employee present, nothing stored.
    void neverSavedDay()
    {
        TestEnv env;
        const Staff st = addStaff(env);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        // Three employees were inserted, but the inactive one gets no row.
        QCOMPARE(s->dayRows().size(), 2);
        QVERIFY(!cardOf(s, 999));
        for (qint64 id : {st.ravi, st.sita}) {
            QCOMPARE(cardOf(s, id)->chosenStatus(), QString("Present"));
        }
        // Two spaces between the names still give two initials: "Ravi  Kumar" becomes RK. One word
        // gives one letter, raised to a capital: "sita" becomes S.
        QCOMPARE(cardOf(s, st.ravi)->findChild<QLabel*>("avatar")->text(), QString("RK"));
        QCOMPARE(cardOf(s, st.ravi)->findChild<QLabel*>("designation")->text(), QString("Loader"));
        QCOMPARE(cardOf(s, st.sita)->findChild<QLabel*>("avatar")->text(), QString("S"));
        // "Staff" stands in for the designation Sita does not have.
        QCOMPARE(cardOf(s, st.sita)->findChild<QLabel*>("designation")->text(), QString("Staff"));
        QCOMPARE(s->findChild<QPushButton*>("dateChip")->text(), QString("Today, 2025-03-07"));
        // The screen opens on the clock's own day, and there is no moving on into the future from
        // it.
        QVERIFY(!s->findChild<QToolButton*>("nextDay")->isEnabled());
        QVERIFY(s->findChild<QPushButton*>("markAllPresent")->isVisible());
        // Present on the cards is a default for display; opening the day writes nothing.
        QCOMPARE(stored(env).size(), 0);
    }

    // Marks are saved, reloaded, and a second save updates rather than adds.
    void marksSavedAndReloaded()
    {
        TestEnv env;
        const Staff st = addStaff(env);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        cardOf(s, st.ravi)->findChild<AttendanceChip*>("absent")->click();
        cardOf(s, st.sita)->findChild<AttendanceChip*>("halfDay")->click();
        saveAndWait(s);
        QCOMPARE(Notice::last().text, QString("Attendance saved successfully!"));
        QCOMPARE(cardOf(s, st.ravi)->chosenStatus(), QString("Absent"));
        QCOMPARE(cardOf(s, st.sita)->chosenStatus(), QString("Half Day"));

        // Only Sita's mark changes before the second save, so Ravi's Absent has to survive the
        // reload and be kept by this save.
        cardOf(s, st.sita)->findChild<AttendanceChip*>("leave")->click();
        saveAndWait(s);
        const Rows rows = stored(env);
        // Two employees saved twice still make two rows; a save that only inserted would leave
        // four.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value("status").toString(), QString("Absent"));
        QCOMPARE(rows.at(0).value("date").toString(), QString("2025-03-07"));
        QCOMPARE(rows.at(1).value("status").toString(), QString("Leave"));
    }

    // "Mark All Present" changes the cards only; the save stores it.
    void markAllPresent()
    {
        TestEnv env;
        const Staff st = addStaff(env);
        env.insert("attendance", {{"employee_id", st.ravi}, {"date", "2025-03-07"}, {"status", "Absent"}});
        env.insert("attendance", {{"employee_id", st.sita}, {"date", "2025-03-07"}, {"status", "Leave"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        // A stored status takes the place of the Present default.
        QCOMPARE(cardOf(s, st.ravi)->chosenStatus(), QString("Absent"));
        s->findChild<QPushButton*>("markAllPresent")->click();
        QCOMPARE(cardOf(s, st.ravi)->chosenStatus(), QString("Present"));
        QCOMPARE(cardOf(s, st.sita)->chosenStatus(), QString("Present"));
        settle();
        // Counted before any save is clicked: a button that wrote by itself would already give 2
        // here.
        QCOMPARE(env.query("SELECT id FROM attendance WHERE status = 'Present'").size(), 0);
        saveAndWait(s);
        QCOMPARE(env.query("SELECT id FROM attendance WHERE status = 'Present'").size(), 2);
        // Together with the count above, this shows that the two existing rows were changed and
        // none were added.
        QCOMPARE(stored(env).size(), 2);
    }

    // A refused row leaves the whole day as it was, and the cards as the user set them.
    void failedSaveLeavesDay()
    {
        TestEnv env;
        const Staff st = addStaff(env);
        env.insert("attendance", {{"employee_id", st.ravi}, {"date", "2025-03-07"}, {"status", "Leave"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        // The trigger refuses inserts for Sita alone. She has no row for the day, so saving her
        // means an insert, while Ravi's stored Leave can be written over.
        env.exec(QStringLiteral("CREATE TRIGGER refuse_sita BEFORE INSERT ON attendance WHEN NEW.employee_id = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                     .arg(st.sita));
        const Rows before = stored(env);
        cardOf(s, st.ravi)->findChild<AttendanceChip*>("absent")->click();
        saveAndWait(s);
        QCOMPARE(Notice::last().text, QString("Error: disk is full"));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        // Ravi's card says Absent but his row must still say Leave: the refusal of Sita's row has
        // to undo his change as well.
        QCOMPARE(stored(env), before);
        QCOMPARE(cardOf(s, st.ravi)->chosenStatus(), QString("Absent"));
        // The button is usable again, so the user can retry with the same marks.
        QVERIFY(s->findChild<QPushButton*>("saveAttendance")->isEnabled());
    }

    // Steps back one day and forward again, checking that the next button is enabled on the past
    // day and disabled once more on today.
    void dayMoves()
    {
        TestEnv env;
        addStaff(env);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        QSignalSpy loaded(s, &AttendanceScreen::loadFinished);
        s->findChild<QToolButton*>("previousDay")->click();
        QTRY_VERIFY(!loaded.isEmpty());
        // The selected value keeps the time of day: one step back from 2025-03-07 15:30 is
        // 2025-03-06 15:30.
        QCOMPARE(s->selected(), kNow.addDays(-1));
        QCOMPARE(s->findChild<QPushButton*>("dateChip")->text(), QString("2025-03-06"));
        QVERIFY(s->findChild<QToolButton*>("nextDay")->isEnabled());
        // Without this the wait below would pass at once on the signal left from the first move.
        loaded.clear();
        s->findChild<QToolButton*>("nextDay")->click();
        QTRY_VERIFY(!loaded.isEmpty());
        QCOMPARE(s->selected(), kNow);
        QVERIFY(!s->findChild<QToolButton*>("nextDay")->isEnabled());
    }

    // With inactive employees only, a text takes the place of the cards and the button for marking
    // them is hidden.
    void noActiveEmployees()
    {
        TestEnv env;
        env.insert("employees", {{"name", "Gone"}, {"status", "Inactive"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        QVERIFY(s->findChild<QLabel*>("emptyText")->isVisible());
        QCOMPARE(s->findChild<QLabel*>("emptyText")->text(), QString("No active employees found."));
        QVERIFY(!s->findChild<QPushButton*>("markAllPresent")->isVisible());
    }

    // The widths sit on both sides of each step. The upper limits belong to the smaller count: 600
    // gives one column and 601 gives two.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("600") << 600 << 1;
        QTest::newRow("601") << 601 << 2;
        QTest::newRow("900") << 900 << 2;
        QTest::newRow("901") << 901 << 3;
        QTest::newRow("1200") << 1200 << 3;
        QTest::newRow("1201") << 1201 << 4;
    }
    // The grid follows the width it is given, as the window is resized.
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The rule is checked by itself first, so a wrong limit is told apart from a grid that
        // does not follow its width.
        QCOMPARE(AttendanceScreen::gridColumns(width), columns);
        TestEnv env;
        addStaff(env);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        auto* grid = s->findChild<QScrollArea*>("attendanceGrid");
        // The window is sized until the grid's own viewport is `width` wide
        // (the side bar comes and goes with the window's width).
        for (int i = 0; i < 5 && grid->viewport()->width() != width; ++i) {
            // The part of the window that is not grid is measured anew each round. With a window
            // of 1000 and a viewport of 740 it is 260, so a target of 601 asks for 861; if the
            // side bar then changes, the next round corrects it.
            const int extra = stage.window.width() - grid->viewport()->width();
            stage.window.resize(width + extra, 800);
            for (int k = 0; k < 5; ++k)
                QCoreApplication::processEvents();
        }
        // The loop may also stop after five rounds, so the width is confirmed before the columns
        // are judged by it.
        QCOMPARE(grid->viewport()->width(), width);
        QTRY_COMPARE(s->shownColumns(), columns);
    }
};

// Supplies main(). The moc include that follows is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(TestAttendanceScreen)
#include "tst_attendance_screen.moc"
