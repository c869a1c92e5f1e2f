/*
 * Drives the godown form and the godowns register through their real widgets and compares what the
 * user sees with what reaches the database. Form tests push a GodownFormScreen on a ScreenStage,
 * act on children found by object name, then read stage.returned, stage.result and the godowns
 * table. Register tests insert rows first, push a GodownsScreen and wait until its frame has
 * stopped loading before they search or delete. Each test that touches data creates a TestEnv
 * before its stage, because the screens work on that database. The last notice is state shared by
 * the whole process, so init() resets it.
 */
#include "ui/navigator.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/masters/godown_form_screen.h"
#include "views/masters/godowns_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "support/register_cells.h"

namespace {

// Gives the names in the order the register shows them, so a comparison with a list checks the
// sorting as well as the filter.
QStringList shownNames(GodownsScreen* s)
{
    QStringList names;
    for (const Row& r : s->frame()->rows().shown())
        names << r.value("name").toString();
    return names;
}

} // namespace

class TestGodowns : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before each test function and again before each data row, so a notice
    // from an earlier row cannot satisfy a later comparison.
    void init() { Notice::resetLast(); }

    void capacityReading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // A stored value of -1.0 is only a marker for "refused". The other rows give the number
        // expected in the column, so an empty field is accepted and stored as 0.0.
        QTest::newRow("letters refused") << "abc" << -1.0;
        QTest::newRow("digit grouping") << "1,000" << 1000.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("blanks around") << " 12.5 " << 12.5;
    }
    void capacityReading()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<GodownFormScreen>();
        // The blanks around the name and location are there to be trimmed; the saved row is
        // compared with "Main Yard" and "Main Road".
        form->findChild<QLineEdit*>("nameController")->setText("  Main Yard ");
        form->findChild<QLineEdit*>("capacityController")->setText(typed);
        form->findChild<QPlainTextEdit*>("locationController")->setPlainText(" Main Road ");
        form->findChild<QPushButton*>("saveGodown")->click();
        if (stored < 0) { // text that is not a number: refused at the field, nothing saved
            QCOMPARE(form->findChild<QLabel*>("capacityControllerError")->text(), QString("Enter a valid amount"));
            // That nothing happens cannot be waited for with a QTRY macro, so pending work gets
            // its chance to run before the checks that the form stayed open and the table is
            // empty.
            settle();
            QVERIFY(!stage.returned);
            QVERIFY(env.query("SELECT * FROM godowns").isEmpty());
            return;
        }
        QTRY_VERIFY(stage.returned);
        QCOMPARE(Notice::last().text, QString("Godown saved!"));
        const Rows rows = env.query("SELECT * FROM godowns");
        QCOMPARE(rows.size(), 1);
        // The form hands its caller the id of the new row. If no id comes back, value_or(0)
        // supplies 0, which does not match the stored id.
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), rows.first().value("id").toLongLong());
        QCOMPARE(rows.first().value("capacity_in_qtl").typeId(), QMetaType::Double);
        QCOMPARE(rows.first().value("capacity_in_qtl").toDouble(), stored);
        QCOMPARE(rows.first().value("name").toString(), QString("Main Yard"));
        QCOMPARE(rows.first().value("location").toString(), QString("Main Road"));
        QCOMPARE(rows.first().value("is_active").toLongLong(), 1);
    }

    void emptyNameRefused()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<GodownFormScreen>();
        form->findChild<QPushButton*>("saveGodown")->click();
        QCOMPARE(form->findChild<QLabel*>("nameControllerError")->text(), QString("Name is required"));
        settle();
        QVERIFY(!stage.returned);
        QCOMPARE(env.query("SELECT id FROM godowns").size(), 0);
    }

    void editTextOneIsActiveAndKeepsId()
    {
        TestEnv env;
        // The stored row is inactive while the row handed to the form says "1" as text. The final
        // 1 in the table can therefore only come from the save, not from the old value.
        const qint64 id = env.insert("godowns", {{"name", "Yard"}, {"is_active", 0}});
        ScreenStage stage;
        auto* form = stage.push<GodownFormScreen>(Row{{"id", id}, {"name", "Yard"}, {"is_active", "1"}, {"capacity_in_qtl", 50.0}});
        QVERIFY(form->findChild<QCheckBox*>("isActive")->isChecked());
        QCOMPARE(form->findChild<QLabel*>("isActiveSubtitle")->text(), QString("Active & Accepting Stock"));
        // A whole number keeps one decimal in the edit field: 50.0 is shown as "50.0", not "50".
        QCOMPARE(form->findChild<QLineEdit*>("capacityController")->text(), QString("50.0"));
        form->findChild<QPushButton*>("saveGodown")->click();
        QTRY_VERIFY(stage.returned);
        const Rows rows = env.query("SELECT id, is_active FROM godowns");
        // One row with the old id shows that saving an edit updates the godown instead of
        // inserting a second one.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toLongLong(), id);
        QCOMPARE(rows.first().value("is_active").toLongLong(), 1);
    }

    void switchOffSavesZero()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<GodownFormScreen>();
        form->findChild<QLineEdit*>("nameController")->setText("Closed");
        form->findChild<QCheckBox*>("isActive")->setChecked(false);
        // The subtitle follows the check box at once, before anything is saved.
        QCOMPARE(form->findChild<QLabel*>("isActiveSubtitle")->text(), QString("Inactive / Closed"));
        form->findChild<QPushButton*>("saveGodown")->click();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(env.query("SELECT is_active FROM godowns").first().value("is_active").toLongLong(), 0);
    }

    void cancelReturnsNothing()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<GodownFormScreen>();
        form->findChild<QLineEdit*>("nameController")->setText("Unsaved");
        form->findChild<QPushButton*>("cancel")->click();
        // The typed name is asked about first; "Discard" closes the form.
        QPushButton* discard = nullptr;
        // The assignment sits inside the macro so that the lookup is repeated on each try until
        // the button is visible; afterwards discard holds the button that was found.
        QTRY_VERIFY((discard = visibleIn<QPushButton>(form, "discard")));
        discard->click();
        QTRY_VERIFY(stage.returned);
        // returned becomes true for a cancelled form as well, so the invalid result is what tells
        // a cancel from a save.
        QVERIFY(!stage.result.isValid());
        QCOMPARE(env.query("SELECT id FROM godowns").size(), 0);
    }

    void registerCells()
    {
        // A null and an empty location give the same placeholder. For the capacity, a missing
        // value reads "0" while a stored 500.0 keeps its decimal.
        QCOMPARE(GodownsScreenState::locationText(Row{{"location", QVariant()}}), QString("No location specified"));
        QCOMPARE(GodownsScreenState::locationText(Row{{"location", ""}}), QString("No location specified"));
        QCOMPARE(GodownsScreenState::capacityText(Row{{"capacity_in_qtl", 500.0}}), QString("500.0"));
        QCOMPARE(GodownsScreenState::capacityText(Row{}), QString("0"));
        // The active flag may arrive as text, bool or integer, depending on where the row came
        // from, and each form has to be understood.
        QVERIFY(GodownsScreenState::isActive(Row{{"is_active", "1"}}));
        QVERIFY(GodownsScreenState::isActive(Row{{"is_active", true}}));
        QVERIFY(!GodownsScreenState::isActive(Row{{"is_active", 0}}));
    }

    void search()
    {
        TestEnv env;
        // The null location checks that the search copes with a godown that has none and still
        // finds it by name.
        env.insert("godowns", {{"name", "Main Yard"}, {"location", QVariant()}});
        env.insert("godowns", {{"name", "Cold Store"}, {"location", "near main road"}});
        env.insert("godowns", {{"name", "Rice Mill"}, {"location", "Industrial Area"}});
        ScreenStage stage;
        auto* s = new GodownsScreen;
        stage.nav->push(s);
        QTRY_VERIFY(!s->frame()->isLoading());
        s->frame()->searchField()->setText("MAIN");
        // "MAIN" finds "Main Yard" by its name and "Cold Store" by its location "near main road",
        // whatever the case; "Rice Mill" matches in neither. "Cold Store" comes first although it
        // was inserted second.
        QCOMPARE(shownNames(s), (QStringList{"Cold Store", "Main Yard"}));
        s->frame()->searchField()->setText("warehouse 9");
        QCOMPARE(s->frame()->emptyLabel()->text(), QString("No godowns found."));
    }

    // A godown whose stock rows still hold a quantity cannot go.
    void deleteChecks_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("holds stock") << 25.0 << false;
        QTest::newRow("empty stock rows") << 0.0 << true;
    }
    void deleteChecks()
    {
        QFETCH(double, quantity);
        QFETCH(bool, deleted);
        TestEnv env;
        const qint64 id = env.insert("godowns", {{"name", "Main Yard"}, {"is_active", 1}});
        // Stock is tied to the godown through branch_id, which holds the godown's id.
        env.insert("inventory", {{"product_id", 1}, {"branch_id", id}, {"quantity", quantity}});
        ScreenStage stage;
        auto* s = new GodownsScreen;
        stage.nav->push(s);
        QTRY_VERIFY(!s->frame()->isLoading());
        QVERIFY(clickAction(s->frame(), 0, "deleteGodown"));
        // Only a visible dialog is confirmed. If none is open, nothing is clicked and the wait for
        // the notice below runs out and fails the test.
        for (QDialog* d : stage.window.findChildren<QDialog*>("confirmDialog"))
            if (d->isVisible())
                d->findChild<QPushButton*>("delete")->click();
        QTRY_COMPARE(Notice::last().text,
                     deleted ? QString("Godown deleted") : QString("Cannot delete a godown that still holds stock."));
        QCOMPARE(Notice::last().kind, deleted ? NoticeKind::Success : NoticeKind::Error);
        // The table is checked besides the notice: 25.0 in stock must leave the godown in place,
        // while a stock row holding 0.0 does not block the delete.
        QCOMPARE(env.query("SELECT id FROM godowns").isEmpty(), deleted);
    }
};

QTEST_MAIN(TestGodowns)
#include "tst_godowns.moc"
