/*
 * Tests the screen that lists departments and designations side by side with the sheet that adds
 * and renames them. One set of steps serves both lists: small helpers turn a StaffList value into
 * the matching frame, table and form call. A test opens the sheet, types a name and clicks save,
 * then waits for the screen's reload or the sheet's own end signal before reading the frame and
 * the table. The remaining tests cover refused names, a missing or unreadable table, and the width
 * at which the sheet becomes a dialog.
 */
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/hr/departments_screen.h"
#include "views/hr/staff_name_sheet.h"
#include "widgets/register_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using HrService::StaffList;

namespace {

RegisterFrame* listOf(DepartmentsScreen* s, StaffList list)
{
    return list == StaffList::Departments ? s->departmentsFrame() : s->designationsFrame();
}

// Table names are put straight into the SQL text by the tests, since a table name cannot be a
// bound value.
QString tableOf(StaffList list)
{
    return list == StaffList::Departments ? QStringLiteral("departments") : QStringLiteral("designations");
}

// Attaches its spy after the push and waits up to five seconds for the first load. Tests that
// create their own spy for a later reload need this one over first, or the first load would
// satisfy them.
DepartmentsScreen* openLoaded(ScreenStage& stage)
{
    auto* s = stage.push<DepartmentsScreen>();
    QSignalSpy loaded(s, &DepartmentsScreen::loadFinished);
    if (loaded.isEmpty())
        loaded.wait(5000);
    return s;
}

// Without a row the sheet opens empty for adding, with a row it opens for editing; addAndEdit
// tells the two apart by the button texts SAVE and UPDATE.
void openSheet(DepartmentsScreen* s, StaffList list, const std::optional<Row>& row = std::nullopt)
{
    if (list == StaffList::Departments)
        s->showDepartmentForm(row);
    else
        s->showDesignationForm(row);
}

} // namespace

class TestDepartmentsScreen : public QObject {
    Q_OBJECT
private slots:
    // The last notice outlives a test, and several tests compare its text even when none is
    // expected, so it is cleared first.
    void init() { Notice::resetLast(); }

    void addAndEdit_data()
    {
        // The list travels as a plain int, so the column does not need the enum as a metatype; the
        // test casts it back.
        QTest::addColumn<int>("list");
        QTest::newRow("department") << int(StaffList::Departments);
        QTest::newRow("designation") << int(StaffList::Designations);
    }
    // A trimmed name is added at the top; an edit renames that row in place.
    void addAndEdit()
    {
        QFETCH(int, list);
        const auto which = StaffList(list);
        TestEnv env;
        // An older row is there beforehand, so that "at the top" means something: the new name
        // must take row 0 and push this one to row 1.
        env.insert(tableOf(which), {{"name", "Older"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        openSheet(s, which);
        auto* sheet = visibleIn<StaffNameSheet>(s);
        QVERIFY(sheet);
        QCOMPARE(sheet->saveButton()->text(), QString("SAVE"));
        sheet->nameField()->setText("  Stores  ");
        // Created after the first load and before the click, so what it counts comes from this
        // save.
        QSignalSpy reloaded(s, &DepartmentsScreen::loadFinished);
        sheet->saveButton()->click();
        QTRY_VERIFY(!reloaded.isEmpty());
        QVERIFY(!visibleIn<StaffNameSheet>(s));
        RegisterFrame* frame = listOf(s, which);
        QCOMPARE(frame->rows().shown().size(), 2);
        // cellText joins the parts of a cell with '|', and the first part is the name.
        QCOMPARE(cellText(frame, 0, 0).section('|', 0, 0), QString("Stores"));
        const qint64 newId = frame->rows().shown().first().value("id").toLongLong();
        // The id line closes the same cell, built here from the row the frame itself holds.
        QVERIFY(cellText(frame, 0, 0).endsWith(DepartmentsScreen::idLine(which, frame->rows().shown().first())));

        // Row 1 is "Older", the row that was there from the start.
        openSheet(s, which, frame->rows().shown().at(1));
        sheet = visibleIn<StaffNameSheet>(s);
        QCOMPARE(sheet->saveButton()->text(), QString("UPDATE"));
        QCOMPARE(sheet->nameField()->text(), QString("Older"));
        sheet->nameField()->setText("Renamed");
        // The spy still holds the reload of the first save; it has to be emptied for the next wait
        // to mean anything.
        reloaded.clear();
        sheet->saveButton()->click();
        QTRY_VERIFY(!reloaded.isEmpty());
        // Ordered by id, the older row comes first although the screen lists it second. Renamed at
        // 0 and Stores at 1 with its former id show that the edit touched the one row and added
        // none.
        const Rows rows = env.query(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(tableOf(which)));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value("name").toString(), QString("Renamed"));
        QCOMPARE(rows.at(1).value("name").toString(), QString("Stores"));
        QCOMPARE(rows.at(1).value("id").toLongLong(), newId);
        // The renamed row stays at position 1; an edit does not move it to the top.
        QCOMPARE(cellText(frame, 1, 0).section('|', 0, 0), QString("Renamed"));
    }

    // Both lists refuse a name without letters, but only the designation form says why. A
    // department is refused with no notice.
    void emptyName_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("notice");
        QTest::newRow("department, blanks: silent") << int(StaffList::Departments) << "   " << QString();
        QTest::newRow("department, empty: silent") << int(StaffList::Departments) << "" << QString();
        QTest::newRow("designation, blanks") << int(StaffList::Designations) << "  " << "Please enter designation name";
    }
    // The refusal must leave the sheet open and the table empty, whether or not a notice is given.
    void emptyName()
    {
        QFETCH(int, list);
        QFETCH(QString, typed);
        QFETCH(QString, notice);
        TestEnv env;
        ScreenStage stage;
        auto* s = openLoaded(stage);
        openSheet(s, StaffList(list));
        auto* sheet = visibleIn<StaffNameSheet>(s);
        sheet->nameField()->setText(typed);
        sheet->saveButton()->click();
        // A refused name leads to no reload to wait for, so the events are left to settle before
        // checking that nothing happened.
        settle();
        QCOMPARE(Notice::last().text, notice);
        QVERIFY(visibleIn<StaffNameSheet>(s));
        QCOMPARE(env.query(QStringLiteral("SELECT id FROM %1").arg(tableOf(StaffList(list)))).size(), 0);
    }

    // Duplicate names are kept, both listed.
    void sameNameTwice()
    {
        TestEnv env;
        ScreenStage stage;
        auto* s = openLoaded(stage);
        for (int i = 0; i < 2; ++i) {
            openSheet(s, StaffList::Departments);
            // Each round looks up the sheet and makes a spy of its own, so the second wait cannot
            // pass on the first save's reload.
            auto* sheet = visibleIn<StaffNameSheet>(s);
            sheet->nameField()->setText("Stores");
            QSignalSpy reloaded(s, &DepartmentsScreen::loadFinished);
            sheet->saveButton()->click();
            QTRY_VERIFY(!reloaded.isEmpty());
        }
        QCOMPARE(s->departmentsFrame()->rows().shown().size(), 2);
    }

    // A table that does not exist reads as an empty list without a notice, while saving into it is
    // an error that keeps the sheet and the typed name.
    void missingTable()
    {
        TestEnv env;
        // Dropped before the screen opens, so even the first load meets the gap.
        env.exec("DROP TABLE designations");
        ScreenStage stage;
        auto* s = openLoaded(stage);
        QCOMPARE(s->designationsFrame()->rows().shown().size(), 0);
        QCOMPARE(s->designationsFrame()->emptyLabel()->text(), QString("No designations found.\nTap + to add one."));
        QCOMPARE(Notice::last().text, QString());
        openSheet(s, StaffList::Designations);
        auto* sheet = visibleIn<StaffNameSheet>(s);
        sheet->nameField()->setText("Clerk");
        // The save fails here, so the test waits for the sheet's own signal and not for a reload
        // of the screen.
        QSignalSpy ended(sheet, &StaffNameSheet::saveEnded);
        sheet->saveButton()->click();
        QTRY_VERIFY(!ended.isEmpty());
        QCOMPARE(Notice::last().text, QString("Error: Table designations does not exist locally"));
        QVERIFY(visibleIn<StaffNameSheet>(s));
        QCOMPARE(sheet->nameField()->text(), QString("Clerk"));
    }

    // A failed read keeps the rows shown and says so once.
    void loadFailure()
    {
        TestEnv env;
        env.insert("departments", {{"name", "Stores"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        QCOMPARE(s->departmentsFrame()->rows().shown().size(), 1);
        env.exec("DROP TABLE departments");
        // SQLite accepts a view over a table that does not exist and fails when it is read. The
        // name departments is therefore present, unlike in missingTable, and the load meets a real
        // read error.
        env.exec("CREATE VIEW departments AS SELECT * FROM gone_table");
        QSignalSpy loaded(s, &DepartmentsScreen::loadFinished);
        s->fetchData();
        QTRY_VERIFY(!loaded.isEmpty());
        QCOMPARE(Notice::last().text, QString("Failed to load Departments & Roles."));
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        // The row comes from the first load; the failed one must not clear it.
        QCOMPARE(s->departmentsFrame()->rows().shown().size(), 1);
    }

    // The two widths lie on either side of the limit: 799 still gives the sheet, 800 already the
    // dialog.
    void sheetOrDialogByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("799: sheet") << 799 << false;
        QTest::newRow("800: dialog") << 800 << true;
    }
    // The stage is built at the wanted width, so the form is placed by that width from the start.
    // The close button exists in the dialog alone, while the title is found in both.
    void sheetOrDialogByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, dialog);
        TestEnv env;
        ScreenStage stage(ScreenStage::BlankBase, QSize(width, 700));
        auto* s = openLoaded(stage);
        s->showDepartmentForm();
        auto* sheet = visibleIn<StaffNameSheet>(s);
        QCOMPARE(sheet->options().placement == OverlayHost::Placement::Centre, dialog);
        QCOMPARE(sheet->findChild<QToolButton*>("close") != nullptr, dialog);
        QCOMPARE(visibleIn<QLabel>(s, "dialogTitle")->text(), QString("Add Department"));
    }
};

// Supplies main() with the application object that widgets need.
QTEST_MAIN(TestDepartmentsScreen)
#include "tst_departments_screen.moc"
