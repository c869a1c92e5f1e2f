/*
 * Drives the weighbridge, advances, bardana and brokerage screens through their own widgets, then
 * checks what they show against what the database holds. Each test builds its own TestEnv, inserts
 * its rows, pushes a screen on a ScreenStage, and waits for the register to load before it reads a
 * cell. Rows have to be in place before the push, or be followed by a fresh fetch, for the screen
 * to show them. What finishes later is polled with the QTRY macros, while what must hold at once
 * is compared directly. The last notice, the fixed clock and the clipboard outlive a single test,
 * so the first two are reset here.
 */
#include "ui/navigator.h"
#include "services/clock.h"
#include "services/format.h"
#include "support/mandi_oracle.h"
#include "support/register_scroll.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/dialogs.h"
#include "ui/notice.h"
#include "views/mandi/arhtiya_advance_form_screen.h"
#include "views/mandi/arhtiya_advances_list_screen.h"
#include "views/mandi/bardana_form_screen.h"
#include "views/mandi/bardana_screen.h"
#include "views/mandi/brokerage_screen.h"
#include "views/mandi/weighbridge_form_screen.h"
#include "views/mandi/weighbridge_screen.h"
#include "views/sales/print_document_screen.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QClipboard>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "support/register_cells.h"

namespace {

// Clicks the button named `name` of the dialog now open over the window.
bool answerDialog(QWidget* anyWidget, const QString& name)
{
    // Returns true only when it has clicked a button, so a caller can poll it until the dialog is
    // up. The search starts at the window because the dialog need not be a child of the widget
    // passed in.
    for (QDialog* d : anyWidget->window()->findChildren<QDialog*>(QStringLiteral("confirmDialog"))) {
        // A dialog that was answered before may still be a child of the window while hidden;
        // clicking its button would answer nothing.
        if (!d->isVisible())
            continue;
        // A visible dialog without a button of that name is passed over, and the search goes on to
        // the next one.
        if (auto* b = d->findChild<QPushButton*>(name)) {
            b->click();
            return true;
        }
    }
    return false;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot it is named after, which then runs once
// for each row.
class TestMandiScreens : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and before each data row. The last notice is shared by the whole
    // program, so without the reset a message left by an earlier test could satisfy a later
    // comparison.
    void init() { Notice::resetLast(); }

    // A linked slip: banner, weights locked, delete refused, link kept by an edit.
    void linkedSlip()
    {
        TestEnv env;
        // The slip itself carries the bill's id and the invoice number, and no bill is inserted
        // here. These two values have to be enough for the badge, the banner and the refusal.
        const qint64 id = env.insert("weighbridge_slips",
                                     {{"vehicle_no", "MH12"}, {"slip_no", "7"}, {"date", "2025-03-05"},
                                      {"gross_weight", 100.0}, {"tare_weight", 40.0}, {"net_weight", 60.0},
                                      {"transaction_id", 9}, {"invoice_no", "PUR-9"}});
        ScreenStage stage;
        auto* reg = stage.push<WeighbridgeScreen>();
        // The register loads after the push returns, so its cells can be read only once loading
        // has ended.
        QTRY_VERIFY(!reg->frame()->isLoading());
        QCOMPARE(cellText(reg->frame(), 0, 4), QString("LINKED TO BILL"));
        QCOMPARE(cellText(reg->frame(), 0, 3), QString("60.0"));
        reg->deleteSlip(id);
        // Remembers the click between polls: once it is true the expression stops there, and a
        // dialog that has already closed is not looked for again.
        bool answered1 = false;
        // QTRY_VERIFY evaluates its expression once more after success: click once.
        QTRY_VERIFY(answered1 || (answered1 = answerDialog(reg, "delete")));
        // The refusal comes only after the user has confirmed, so the dialog must be answered
        // before this notice can appear. The row count below shows that nothing was deleted.
        QTRY_COMPARE(Notice::last().text, QString("Cannot delete slip. It is linked to a bill."));
        QCOMPARE(env.query("SELECT id FROM weighbridge_slips").size(), 1);

        // The form gets the row as the register holds it, so that row must carry the link and the
        // invoice number as well as the visible columns.
        auto* form = stage.push<WeighbridgeFormScreen>(reg->frame()->rows().shown().first());
        QCOMPARE(form->findChild<QLabel*>("lockBanner")->text(),
                 QString("Weights are locked because this slip is attached to Invoice PUR-9."));
        // Only the weights are locked. The vehicle number stays open to correction, which the edit
        // below relies on.
        QVERIFY(!form->findChild<QLineEdit*>("grossController")->isEnabled());
        QVERIFY(!form->findChild<QLineEdit*>("tareController")->isEnabled());
        form->findChild<QLineEdit*>("vehicleController")->setText("MH14");
        form->findChild<QPushButton*>("saveSlip")->click();
        QTRY_COMPARE(Notice::last().text, QString("Slip Saved!"));
        // The stored row is read back because a save that wrote only the visible fields could drop
        // the link. Here the vehicle changes to MH14 while transaction_id must still be 9.
        const Row stored = env.query("SELECT * FROM weighbridge_slips WHERE id = ?", {id}).first();
        QCOMPARE(stored.value("vehicle_no").toString(), QString("MH14"));
        QCOMPARE(stored.value("transaction_id").toLongLong(), 9);
    }

    // "Print Slip" opens the slip's printed form and leaves the register as it was.
    void printSlip()
    {
        TestEnv env;
        const qint64 id = env.insert("weighbridge_slips",
                                     {{"vehicle_no", "MH12"}, {"slip_no", "7"}, {"date", "2025-03-05"},
                                      {"gross_weight", 100.0}, {"tare_weight", 40.0}, {"net_weight", 60.0}});
        ScreenStage stage;
        auto* reg = stage.push<WeighbridgeScreen>();
        QTRY_VERIFY(!reg->frame()->isLoading());
        reg->printSlip(id);
        // The print screen must be on top as soon as printSlip returns, so there is no polling
        // here. The cast gives null if any other screen is current.
        auto* print = qobject_cast<PrintDocumentScreen*>(stage.nav->currentWidget());
        QVERIFY(print);
        QCOMPARE(print->state().docType, QString("weighbridge"));
        QCOMPARE(print->state().docId, id);
        // The document itself is prepared after the screen opens, so its state is polled, unlike
        // the type and id above.
        QTRY_COMPARE(print->shownState(), QString("shown"));
    }

    // The net follows the weights; a net of 0 is refused with a plain notice.
    void slipFormNet()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<WeighbridgeFormScreen>();
        form->findChild<QLineEdit*>("vehicleController")->setText("MH12");
        form->findChild<QLineEdit*>("grossController")->setText("100");
        form->findChild<QLineEdit*>("tareController")->setText("120");
        // The difference is 100 - 120 = -20, but the form shows no negative net: it stops at 0.0.
        QCOMPARE(form->findChild<QLabel*>("netWeight")->text(), QString("0.0"));
        form->findChild<QPushButton*>("saveSlip")->click();
        // The form refuses before it starts any saving, so the notice is there as soon as the
        // click returns.
        QCOMPARE(Notice::last().text, QString("Net weight must be greater than 0"));
        form->findChild<QLineEdit*>("grossController")->setText("50.5");
        form->findChild<QLineEdit*>("tareController")->setText("10.25");
        // 50.5 - 10.25 = 40.25, shown with both decimals. The label follows each change of text,
        // without a Save in between.
        QCOMPARE(form->findChild<QLabel*>("netWeight")->text(), QString("40.25"));
        form->findChild<QPushButton*>("saveSlip")->click();
        // The form leaves the stage once the slip is stored, so the table may be read only after
        // this.
        QTRY_VERIFY(stage.returned);
        const Row r = env.query("SELECT * FROM weighbridge_slips").first();
        QCOMPARE(r.value("net_weight").toDouble(), 40.25);
        // Nothing in this test sets the date and time, so the form must supply them itself.
        QVERIFY(!r.value("date_time").toString().isEmpty());
    }

    // The slip shows a net only from weights that Save takes: none while
    // either is below zero or no number, whatever the difference would be.
    void slipFormNetOfRefusedWeights_data()
    {
        // The dash stands for no net at all, because a weight is not acceptable. 0.0 is a real
        // result from two acceptable weights, though Save refuses that one too.
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("net");
        QTest::newRow("tare below zero") << "100" << "-50" << "—";
        QTest::newRow("gross below zero") << "-100" << "50" << "—";
        // The plain difference would be -100 + 150 = 50, a believable net, so checking the sign of
        // the result alone would let this pair through.
        QTest::newRow("both below zero") << "-100" << "-150" << "—";
        // Checks that the sign is judged on the number typed: rounded to two decimals, -0.001
        // would pass for zero.
        QTest::newRow("tare a hair below zero") << "100" << "-0.001" << "—";
        QTest::newRow("tare no number") << "100" << "abc" << "—";
        QTest::newRow("both taken") << "100" << "40.5" << "59.5";
        QTest::newRow("tare zero") << "100" << "0" << "100.0";
        // A blank tare counts as zero, so the net is the whole gross. Text that is no number, as
        // in the row with abc, is not treated that way.
        QTest::newRow("tare blank") << "100" << "" << "100.0";
        QTest::newRow("tare above gross") << "100" << "120" << "0.0";
    }
    void slipFormNetOfRefusedWeights()
    {
        // The net is checked for both orders of typing, and then Save is pressed to see that the
        // form stores exactly the nets it was willing to show.
        QFETCH(QString, gross);
        QFETCH(QString, tare);
        QFETCH(QString, net);
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<WeighbridgeFormScreen>();
        form->findChild<QLineEdit*>("vehicleController")->setText("MH12");
        form->findChild<QLineEdit*>("grossController")->setText(gross);
        form->findChild<QLineEdit*>("tareController")->setText(tare);
        QCOMPARE(form->findChild<QLabel*>("netWeight")->text(), net);
        // Typed in the other order, the same.
        form->findChild<QLineEdit*>("grossController")->clear();
        form->findChild<QLineEdit*>("tareController")->clear();
        // With both fields empty again the tare goes in first, so this time the net has to be
        // worked out when the gross changes.
        form->findChild<QLineEdit*>("tareController")->setText(tare);
        form->findChild<QLineEdit*>("grossController")->setText(gross);
        QCOMPARE(form->findChild<QLabel*>("netWeight")->text(), net);
        // Save refuses what shows no net, and keeps what shows one above zero.
        form->findChild<QPushButton*>("saveSlip")->click();
        if (net == "—" || net == "0.0") {
            // That no row appears cannot be polled for, since it is true from the start. Pending
            // work gets time to run first, so that a save made by mistake would show up.
            settle();
            QVERIFY(env.query("SELECT id FROM weighbridge_slips").isEmpty());
        } else {
            QTRY_VERIFY(stage.returned);
            // Format::plain turns the stored number into the text the label uses, so 59.5 gives
            // 59.5 and a whole 100 gives 100.0.
            QCOMPARE(Format::plain(env.query("SELECT net_weight FROM weighbridge_slips").first().value("net_weight")),
                     net);
        }
    }

    // A message under a field stands for what the field holds now: mended,
    // the red line goes at once; spoilt again after that, it comes back.
    void slipFormErrorFollowsTheValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("mended");
        QTest::addColumn<QString>("message");
        // The expected messages come from the same source as the form's own, so rewording them
        // there does not break this test.
        const QString below = QString::fromUtf8(Weighbridge::kNegativeWeight);
        QTest::newRow("tare below zero") << "tareController" << "-50" << "40" << below;
        QTest::newRow("gross below zero") << "grossController" << "-100" << "100" << below;
        // The bad entry has the letter o in place of a zero, an easy slip to make and hard to see.
        QTest::newRow("tare no number") << "tareController" << "4o" << "40" << Weighbridge::weightText("4o");
        QTest::newRow("gross no number") << "grossController" << "1x0" << "100" << Weighbridge::weightText("1x0");
        // Emptying the field is a valid repair for the tare, because a blank tare counts as zero.
        // For the vehicle number in the next row, being empty is the error.
        QTest::newRow("tare cleared to blank") << "tareController" << "-5" << "" << below;
        QTest::newRow("vehicle left empty") << "vehicleController" << "" << "MH12" << "Required";
    }
    void slipFormErrorFollowsTheValue()
    {
        QFETCH(QString, field);
        QFETCH(QString, bad);
        QFETCH(QString, mended);
        QFETCH(QString, message);
        // An empty expected message would match a field that reports no error, and the test would
        // then prove nothing.
        QVERIFY(!message.isEmpty());
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<WeighbridgeFormScreen>();
        const QMap<QString, QString> good{{"vehicleController", "MH12"}, {"grossController", "100"},
                                          {"tareController", "40"}};
        // Every field gets a good value except the one under test, so any message that appears can
        // come only from that field.
        for (auto it = good.begin(); it != good.end(); ++it)
            form->findChild<QLineEdit*>(it.key())->setText(it.key() == field ? bad : it.value());
        auto* edit = form->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // The error text belongs to the FormField around the entry, while the red line is a label
        // of its own, named after the field. Both are checked, so that text and visibility cannot
        // drift apart.
        auto* box = qobject_cast<FormField*>(edit->parentWidget());
        QVERIFY(box);
        auto* line = form->findChild<QLabel*>(field + "Error");
        QVERIFY(line);
        // The first message appears on Save. From then on it must follow the text by itself.
        form->findChild<QPushButton*>("saveSlip")->click();
        QCOMPARE(box->errorText(), message);
        QVERIFY(line->isVisible());

        // Mended the way a clerk does: the whole entry typed over.
        edit->setFocus();
        // With the whole entry selected, the first key replaces it. Otherwise 40 would be added to
        // -50 instead of taking its place.
        edit->selectAll();
        // keyClicks sends nothing for an empty string, so an entry that must end up blank is
        // erased with a key of its own.
        if (mended.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, mended);
        QCOMPARE(edit->text(), mended);
        // Save has not been pressed again, so the message must have been cleared by the typing
        // alone.
        QCOMPARE(box->errorText(), QString());
        QVERIFY(!line->isVisible());
        // The other fields, good all along, stay clear.
        for (const QString& other : good.keys())
            QCOMPARE(form->findChild<QLabel*>(other + "Error")->isVisible(), false);

        // Spoilt again: the message returns without another Save.
        edit->selectAll();
        if (bad.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, bad);
        QCOMPARE(box->errorText(), message);

        // Mended once more, the slip saves.
        edit->setText(mended.isEmpty() ? QString() : mended);
        // This time the text was set directly rather than typed, and the message must go all the
        // same.
        QCOMPARE(box->errorText(), QString());
        form->findChild<QPushButton*>("saveSlip")->click();
        QTRY_VERIFY(stage.returned);
        QCOMPARE(env.query("SELECT id FROM weighbridge_slips").size(), 1);
    }

    // The slip's date and time take what was typed over them, key by key or
    // pasted at once, or refuse it saying why; a refused text saves nothing
    // and stays to be mended.
    void slipDateTimeTyped_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("typed"); // empty: the text shown erased
        QTest::addColumn<QString>("stored"); // the slip's date_time, or empty when refused
        QTest::addColumn<QString>("refusal");
        // A fixed present keeps the expected years independent of the day the test runs. Rows
        // about the turn of the year or a leap day bring their own.
        const QDateTime now(QDate(2026, 12, 17), QTime(10, 0));
        const QString shape = QStringLiteral("type it as D/M h:mm AM/PM, such as 17/12 10:00 AM");
        QTest::newRow("morning") << now << "16/12 9:05 AM" << "2026-12-16 09:05" << "";
        QTest::newRow("evening") << now << "1/11 10:30 PM" << "2026-11-01 22:30" << "";
        QTest::newRow("leading zeros, small letters") << now << "01/11 09:30 pm" << "2026-11-01 21:30" << "";
        // On the 12-hour clock 12:05 AM is five past midnight, stored as 00:05, while 12:05 PM in
        // the next row stays 12:05.
        QTest::newRow("midnight") << now << "16/12 12:05 AM" << "2026-12-16 00:05" << "";
        QTest::newRow("noon") << now << "16/12 12:05 PM" << "2026-12-16 12:05" << "";
        QTest::newRow("29 February of a leap year") << QDateTime(QDate(2028, 3, 1), QTime(10, 0)) << "29/2 9:05 AM"
                                                    << "2028-02-29 09:05" << "";
        // A year left out is the one nearest to today, across the turn of the year too.
        QTest::newRow("late December typed on 1 January")
            << QDateTime(QDate(2027, 1, 1), QTime(10, 0)) << "31/12 6:00 PM" << "2026-12-31 18:00" << "";
        // From 30 December 2026, 2 January 2027 is 3 days away and 2 January 2026 is 362 days
        // back, so the coming year is taken.
        QTest::newRow("early January typed in late December")
            << QDateTime(QDate(2026, 12, 30), QTime(10, 0)) << "2/1 9:00 AM" << "2027-01-02 09:00" << "";
        // Only leap years have this date. From 17 December 2026, the one in 2028 is 439 days ahead
        // and the one in 2024 is 1022 days back, so 2028 is chosen.
        QTest::newRow("29 February of another year, the nearest one") << now << "29/2 9:05 AM" << "2028-02-29 09:05" << "";
        // April has 30 days. The entry is refused as a whole, neither rolled on to 1 May nor cut
        // back to 30 April.
        QTest::newRow("31 April") << now << "31/4 9:05 AM" << "" << "\"31/4 9:05 AM\" is not a date and time: " + shape;
        QTest::newRow("hour 13 with PM") << now << "16/12 13:05 PM" << "" << "\"16/12 13:05 PM\" is not a date and time: " + shape;
        QTest::newRow("no time") << now << "16/12" << "" << "\"16/12\" is not a date and time: " + shape;
        QTest::newRow("erased") << now << "" << "" << "Type a date and time as D/M h:mm AM/PM, such as 17/12 10:00 AM";
        // The nearest 2 January is one day ahead, in 2030, and so just past the last day allowed.
        // It is refused with the range, not moved back to the 2029 date that would fit.
        QTest::newRow("past the last day") << QDateTime(QDate(2030, 1, 1), QTime(10, 0)) << "2/1 9:00 AM" << ""
                                           << "2/1 9:00 AM is outside the dates allowed: 1/1/2020 to 1/1/2030";
    }
    void slipDateTimeTyped()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        // Both ways of entry must give the same result. Each pass has its own database, clock,
        // notice and stage, so the second starts as fresh as the first.
        for (const bool pasted : {false, true}) {
            TestEnv env;
            // Set before the form is built, because the form takes its starting date and time from
            // this clock.
            Clock::setFixed(now);
            // The guard puts the clock back at the end of each pass, also when a failed check
            // leaves the function early, so a fixed time cannot reach later tests.
            const auto restore = qScopeGuard([] { Clock::setFixed({}); });
            // init runs once for the data row, not for each pass, so the notice of the first pass
            // has to be cleared here.
            Notice::resetLast();
            ScreenStage stage;
            auto* form = stage.push<WeighbridgeFormScreen>();
            form->findChild<QLineEdit*>("vehicleController")->setText("MH12");
            form->findChild<QLineEdit*>("grossController")->setText("100");
            form->findChild<QLineEdit*>("tareController")->setText("40");
            auto* when = form->findChild<QDateTimeEdit*>("dateTime");
            QVERIFY(when);
            // Focus arrives as if by the Tab key. Nothing here selects the text shown, yet what is
            // typed or pasted next must replace all of it, as the comparison after it demands.
            when->setFocus(Qt::TabFocusReason);
            if (typed.isEmpty()) {
                QTest::keyClick(when, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(when, Qt::Key_Backspace);
            } else if (pasted) {
                QGuiApplication::clipboard()->setText(typed);
                QTest::keyClick(when, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(when, typed);
            }
            // The entry must hold exactly what was typed, wrong or not, before Save judges it;
            // otherwise the refusal could not quote it.
            QCOMPARE(when->text(), typed);
            form->findChild<QPushButton*>("saveSlip")->click();
            if (refusal.isEmpty()) {
                // If the form does not return, the failure prints the last notice, which tells why
                // the text was refused.
                QTRY_VERIFY2(stage.returned, qPrintable(Notice::last().text));
                QCOMPARE(env.query("SELECT date_time FROM weighbridge_slips").first().value("date_time").toString(),
                         stored);
                continue;
            }
            QCOMPARE(Notice::last().text, refusal);
            // The window turned active (the entry's focus-in) keeps the text to be mended.
            QApplication::setActiveWindow(&stage.window);
            QVERIFY(QTest::qWaitForWindowActive(&stage.window));
            // After a refusal the cursor must be in the entry that needs mending.
            QCOMPARE(QApplication::focusWidget(), when);
            settle();
            QVERIFY(!stage.returned);
            QVERIFY(env.query("SELECT id FROM weighbridge_slips").isEmpty());
            QCOMPARE(when->text(), typed);
            // The text and the value differ on purpose here: the refused text stays visible, while
            // the value is still the one the form opened with.
            QCOMPARE(when->dateTime(), now);
        }
    }

    // Totals bar, "Mark as Repaid", and the party locked on an edit.
    void advances()
    {
        TestEnv env;
        const qint64 party = env.insert("accounts", {{"name", "Ramesh"}, {"type", "Supplier"}, {"phone", "98765"}});
        // Counted back from the current day, so that 30 days have passed whenever the test runs,
        // which makes exactly one month of interest.
        const QString d30 = QDate::currentDate().addDays(-30).toString("yyyy-MM-dd");
        env.insert("farmer_advances", {{"account_id", party}, {"advance_date", d30}, {"principal_amount", 10000.0},
                                       {"interest_rate_monthly", 1.5}});
        env.insert("farmer_advances", {{"account_id", party}, {"advance_date", d30}, {"principal_amount", 2000.0},
                                       {"interest_rate_monthly", 2.0}});
        ScreenStage stage;
        auto* reg = stage.push<ArhtiyaAdvancesListScreen>();
        QTRY_VERIFY(!reg->frame()->isLoading());
        QTRY_COMPARE(reg->findChild<QLabel*>("principalOut")->text(), QString("₹12000.00"));
        // One month on 10000 at 1.5% is 150, and on 2000 at 2% is 40, together 190. Added to the
        // principal of 12000, that makes the 12190 below.
        QCOMPARE(reg->findChild<QLabel*>("accruedInterest")->text(), QString("+ ₹190.00"));
        QCOMPARE(reg->findChild<QLabel*>("totalMarketDue")->text(), QString("₹12190.00"));
        // Both advances have the same date, and the one inserted last is listed first, so row 0 is
        // the 2000 one with its interest of 40.
        QCOMPARE(cellText(reg->frame(), 0, 3), QString("2.0% / mo|+ ₹40.00"));
        QVERIFY(cellText(reg->frame(), 0, 1).endsWith("|30 Days Elapsed"));

        // A search that matches nothing empties the list but must leave the totals alone: they
        // cover all open advances, not just the rows shown.
        reg->frame()->searchField()->setText("zzz");
        reg->frame()->applySearch();
        QTRY_COMPARE(reg->frame()->rows().shown().size(), 0);
        QCOMPARE(reg->findChild<QLabel*>("principalOut")->text(), QString("₹12000.00"));
        reg->frame()->searchField()->clear();
        reg->frame()->applySearch();
        QTRY_COMPARE(reg->frame()->rows().shown().size(), 2);

        // The first row is the 2000 advance, so clearing it must bring the principal down from
        // 12000 to 10000.
        reg->clearAdvance(reg->frame()->rows().shown().first().value("id").toLongLong(), "Ramesh");
        bool answered2 = false;
        QTRY_VERIFY(answered2 || (answered2 = answerDialog(reg, "yesMarkRepaid")));
        QTRY_COMPARE(Notice::last().text, QString("Advance marked as cleared successfully."));
        QTRY_COMPARE(reg->findChild<QLabel*>("principalOut")->text(), QString("₹10000.00"));
        // A repaid advance is kept with the status Cleared; it leaves the totals without being
        // deleted.
        QCOMPARE(env.query("SELECT id FROM farmer_advances WHERE status = 'Cleared'").size(), 1);

        // The register's edit action opens the stored advance with its party locked.
        QVERIFY(clickAction(reg->frame(), 0, "editAdvance"));
        ArhtiyaAdvanceFormScreen* form = nullptr;
        // The form opens some time after the click. Finding it has no side effect, so unlike a
        // dialog click it may be evaluated again without a flag.
        QTRY_VERIFY((form = stage.window.findChild<ArhtiyaAdvanceFormScreen*>()));
        QTRY_VERIFY(!form->frame()->isLoading());
        QVERIFY(form->findChild<QLabel*>("partyLocked"));
        QVERIFY(!form->findChild<QWidget*>("party")->isEnabled());
        QCOMPARE(form->findChild<PickBox*>("party")->shownText(), QString("Ramesh"));
        // The date given reads as 05 Mar 2025 does.
        QCOMPARE(form->findChild<DateField*>("advanceDate")->shownValue(), QDate::fromString(d30, "yyyy-MM-dd").toString("dd MMM yyyy"));
    }

    // The ledger's balance column runs forward in time; a used bag type stays.
    void bardana()
    {
        TestEnv env;
        const qint64 bag = env.insert("bag_types", {{"name", "Jute"}, {"commission_rate", 2.5}});
        // Three movements in order: 10 given with commission, 4 received, 5 given without
        // commission. The expected values below all follow from these.
        env.insert("bardana_tracking", {{"bag_type_id", bag}, {"given_qty", 10}, {"is_commissionable", 1},
                                        {"commission_rate", 2.5}});
        env.insert("bardana_tracking", {{"bag_type_id", bag}, {"received_qty", 4}});
        env.insert("bardana_tracking", {{"bag_type_id", bag}, {"given_qty", 5}, {"is_commissionable", 0}});
        ScreenStage stage;
        auto* reg = stage.push<BardanaScreen>();
        QTRY_VERIFY(!reg->ledgerFrame()->isLoading());
        QTRY_VERIFY(!reg->bagTypesFrame()->isLoading());
        QStringList balances;
        for (int r = 0; r < 3; ++r)
            balances << cellText(reg->ledgerFrame(), r, 4);
        // Counted from the oldest, the balance goes 10, then 10 - 4 = 6, then 6 + 5 = 11. The
        // ledger lists the newest first, so the column reads the other way round.
        QCOMPARE(balances, QStringList({"+11", "+6", "+10"}));
        // The oldest movement earns 10 bags at 2.5 each, which is 25. The newest is not
        // commissionable and shows a dash, so the total earned is 25 as well.
        QCOMPARE(cellText(reg->ledgerFrame(), 2, 5), QString("₹25.0"));
        QCOMPARE(cellText(reg->ledgerFrame(), 0, 5), QString("-"));
        QCOMPARE(reg->findChild<QLabel*>("bagsOut")->text(), QString("15"));
        QCOMPARE(reg->findChild<QLabel*>("bagsIn")->text(), QString("4"));
        QCOMPARE(reg->findChild<QLabel*>("earnedDalali")->text(), QString("₹25.00"));

        // The search: 300 wide at the right end of the tab bar, on the ledger tab only.
        QLineEdit* search = reg->ledgerFrame()->searchField();
        QVERIFY(search->isVisible());
        QCOMPARE(search->width(), 300);
        auto* master = reg->findChild<QPushButton*>("bagTypesMaster");
        // The two widgets have different parents, so their positions can be compared only after
        // both are mapped to the screen.
        const QRect field(search->mapTo(reg, QPoint()), search->size());
        const QRect tab(master->mapTo(reg, QPoint()), master->size());
        QVERIFY(qAbs(field.center().y() - tab.center().y()) <= 2);
        QVERIFY(field.left() > tab.right());
        // The frame still hands out the search field and filters by it, although the field sits
        // outside the frame, up in the tab bar.
        QVERIFY(!reg->ledgerFrame()->isAncestorOf(search));
        search->setText("zzz");
        QTRY_COMPARE(reg->ledgerFrame()->model()->rowCount(), 0);
        search->clear();
        QTRY_COMPARE(reg->ledgerFrame()->model()->rowCount(), 3);

        reg->setActiveTab(1);
        QVERIFY(!search->isVisible());
        QCOMPARE(cellText(reg->bagTypesFrame(), 0, 1), QString("₹2.5 / bag"));
        // The movements above use this bag type, so the delete is confirmed by the user and then
        // refused, and the row must remain.
        reg->deleteBagType(bag);
        bool answered3 = false;
        QTRY_VERIFY(answered3 || (answered3 = answerDialog(reg, "delete")));
        QTRY_COMPARE(Notice::last().text, QString("Bag type is used in transactions and cannot be deleted."));
        QCOMPARE(env.query("SELECT id FROM bag_types").size(), 1);
    }

    // Past the first window the balances run on from the rows already shown,
    // and a search keeps counting the movements it skips.
    void bardanaScrollsPastFirstWindow()
    {
        TestEnv env;
        const qint64 a = env.insert("accounts", {{"name", "Asha"}, {"type", "Customer"}});
        const qint64 b = env.insert("accounts", {{"name", "Bimal"}, {"type", "Customer"}});
        // Makes 450 movements: every third one receives 5 bags from Asha, the others give 1 to 7
        // bags, to Asha for even numbers and to Bimal for odd ones. So number 1 gives Bimal 2,
        // number 2 gives Asha 3, and number 3 takes 5 back.
        env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
                 "INSERT INTO bardana_tracking (given_account_id, given_qty, received_account_id, received_qty) "
                 "SELECT IIF(i % 3 = 0, NULL, IIF(i % 2 = 0, " + QString::number(a) + ", " + QString::number(b) + ")), "
                 "IIF(i % 3 = 0, 0, i % 7 + 1), IIF(i % 3 = 0, " + QString::number(a) + ", NULL), IIF(i % 3 = 0, 5, 0) FROM n");
        // The oracle's ledger is the yardstick: compared by position after scrolling, and by id
        // after a search, when positions no longer agree.
        const Rows expected = env.db([](DatabaseHandle& db) { return BardanaOracle::readLedger(db).rows.toRows(); });
        ScreenStage stage;
        auto* reg = stage.push<BardanaScreen>();
        RegisterFrame* frame = reg->ledgerFrame();
        QTRY_VERIFY(!frame->isLoading());
        // Makes sure the first load is only part of the ledger; otherwise the scrolling below
        // would test nothing.
        QVERIFY(frame->model()->rowCount() < 450);
        scrollToEnd(frame);
        QCOMPARE(frame->model()->rowCount(), 450);
        for (int r : {0, 199, 200, 201, 399, 449}) {
            const qint64 balance = expected.at(r).value("running_balance").toLongLong();
            // Only a balance above zero gets a plus sign. Zero stands bare, and a negative number
            // brings its own minus.
            QCOMPARE(cellText(frame, r, 4), balance > 0 ? "+" + QString::number(balance) : QString::number(balance));
        }

        // Number 450 is Asha's, so the newest movement with Bimal is number 449. Its balance must
        // be the one before the last 5 bags came back, not a count restarted among Bimal's rows.
        reg->ledgerFrame()->searchField()->setText("BIM");
        QTRY_VERIFY(frame->model()->rowCount() > 0 && frame->rows().shownRow(0).value("party_name") == "Bimal");
        const Row first = frame->rows().shownRow(0);
        for (const Row& r : expected)
            if (r.value("id") == first.value("id"))
                QCOMPARE(first.value("running_balance"), r.value("running_balance"));

        // After a reload the search counts down from the new balance.
        env.insert("bardana_tracking", {{"given_account_id", a}, {"given_qty", 1000}});
        // The spy is set up before the fetch so that the signal cannot be missed. The old rows
        // stay readable meanwhile, so only the signal tells that the new ones have arrived.
        QSignalSpy reloaded(frame, &RegisterFrame::loadFinished);
        reg->fetchBardana();
        QTRY_COMPARE(reloaded.count(), 1);
        // The balance runs forward in time, so the newest row's balance equals all bags given
        // minus all received.
        const qint64 newest = env.db([](DatabaseHandle& db) { return Bardana::readTotals(db).balance(); });
        QCOMPARE(frame->rows().shownRow(0).value("running_balance").toLongLong(), newest);
        frame->searchField()->setText("bimal");
        QTRY_VERIFY(frame->rows().shownCount() > 0 && frame->rows().shownRow(0).value("party_name") == "Bimal");
        // Older than the new movement: its balance is as it was.
        QCOMPARE(frame->rows().shownRow(0).value("running_balance"), first.value("running_balance"));
        // The movement of 1000 just added is Asha's, so her first match is now the newest row of
        // the whole ledger and carries its balance.
        frame->searchField()->setText("asha");
        QTRY_VERIFY(frame->rows().shownCount() > 0 && frame->rows().shownRow(0).value("party_name") == "Asha");
        QCOMPARE(frame->rows().shownRow(0).value("running_balance").toLongLong(), newest);
    }

    // A two-sided movement opens with both sides and keeps both on save.
    void bardanaFormTwoSided()
    {
        TestEnv env;
        const qint64 a = env.insert("accounts", {{"name", "Party A"}, {"type", "Supplier"}});
        const qint64 b = env.insert("accounts", {{"name", "Party B"}, {"type", "Customer"}});
        const qint64 bag = env.insert("bag_types", {{"name", "Jute"}, {"commission_rate", 2.0}});
        const qint64 id = env.insert("bardana_tracking",
                                     {{"date", "2025-03-05"}, {"bag_type_id", bag}, {"received_account_id", a},
                                      {"received_qty", 20}, {"given_account_id", b}, {"given_qty", 15},
                                      {"is_commissionable", 1}, {"commission_rate", 2.0}});
        // The form is handed its parties, bag types and movement as arguments, so they are read
        // only after all the inserts.
        const Rows accounts = env.query("SELECT id, name, phone FROM accounts");
        const Rows bags = env.query("SELECT * FROM bag_types");
        const Row row = env.query("SELECT * FROM bardana_tracking").first();
        ScreenStage stage;
        auto* form = stage.push<BardanaFormScreen>(accounts, bags, row);
        QCOMPARE(form->findChild<PickBox*>("fromParty")->shownText(), QString("Party A"));
        QCOMPARE(form->findChild<PickBox*>("toParty")->shownText(), QString("Party B"));
        QCOMPARE(form->findChild<QLineEdit*>("receivedQtyController")->text(), QString("20"));
        QCOMPARE(form->findChild<QLineEdit*>("givenQtyController")->text(), QString("15"));
        // Commission is counted on the bags given: 15 at 2 each is 30, and 12 after the edit is
        // 24. The 20 received would have made it 40.
        QCOMPARE(form->findChild<QLabel*>("totalDalali")->text(), QString("₹ 30.00"));
        QVERIFY(!form->findChild<QLabel*>("bothSidesNote"));
        form->findChild<QLineEdit*>("givenQtyController")->setText("12");
        QCOMPARE(form->findChild<QLabel*>("totalDalali")->text(), QString("₹ 24.00"));
        form->findChild<QPushButton*>("saveTransaction")->click();
        QTRY_VERIFY(stage.returned);
        // Only the given quantity was edited. The received side and both parties must come back
        // from the save as they were.
        Row stored = env.query("SELECT * FROM bardana_tracking WHERE id = ?", {id}).first();
        QCOMPARE(stored.value("received_account_id").toLongLong(), a);
        QCOMPARE(stored.value("received_qty").toLongLong(), 20);
        QCOMPARE(stored.value("given_account_id").toLongLong(), b);
        QCOMPARE(stored.value("given_qty").toLongLong(), 12);

        // From the ledger: its edit action opens the stored movement, both sides.
        ScreenStage ledgerStage;
        // A second stage works on the same database, so the ledger here shows the movement as the
        // first form has just saved it, with 12 given.
        auto* reg = ledgerStage.push<BardanaScreen>();
        QTRY_VERIFY(!reg->ledgerFrame()->isLoading());
        QTRY_VERIFY(!reg->bagTypesFrame()->isLoading());
        QVERIFY(clickAction(reg->ledgerFrame(), 0, "editEntry"));
        BardanaFormScreen* opened = nullptr;
        QTRY_VERIFY((opened = ledgerStage.window.findChild<BardanaFormScreen*>()));
        QCOMPARE(opened->findChild<PickBox*>("fromParty")->shownText(), QString("Party A"));
        QCOMPARE(opened->findChild<PickBox*>("toParty")->shownText(), QString("Party B"));
        QCOMPARE(opened->findChild<QLineEdit*>("receivedQtyController")->text(), QString("20"));
        QCOMPARE(opened->findChild<QLineEdit*>("givenQtyController")->text(), QString("12"));
        opened->findChild<QLineEdit*>("receivedQtyController")->setText("18");
        opened->findChild<QPushButton*>("saveTransaction")->click();
        // The register opened this form, not the stage, so the stored value itself is polled.
        // Running the query again changes nothing.
        QTRY_COMPARE(env.query("SELECT received_qty FROM bardana_tracking WHERE id = ?", {id}).first().value("received_qty").toLongLong(), 18);
        stored = env.query("SELECT * FROM bardana_tracking WHERE id = ?", {id}).first();
        QCOMPARE(stored.value("received_account_id").toLongLong(), a);
        QCOMPARE(stored.value("given_account_id").toLongLong(), b);
        QCOMPARE(stored.value("given_qty").toLongLong(), 12);
        QCOMPARE(stored.value("is_commissionable").toInt(), 1);
    }

    // Two entries without a party, one credit and one debit, listed newest first. The debit of 300
    // is therefore row 0 and reads RECEIVABLE, and the credit of 500 is row 1 and reads PAYABLE.
    void brokerageBadges()
    {
        TestEnv env;
        env.insert("brokerage", {{"credit", 500.0}, {"particulars", "Old"}});
        env.insert("brokerage", {{"debit", 300.0}});
        ScreenStage stage;
        auto* reg = stage.push<BrokerageScreen>();
        QTRY_VERIFY(!reg->frame()->isLoading());
        QCOMPARE(cellText(reg->frame(), 0, 2), QString("RECEIVABLE"));
        QCOMPARE(cellText(reg->frame(), 0, 4), QString("₹300.00"));
        QCOMPARE(cellText(reg->frame(), 0, 3), QString("-"));
        QCOMPARE(cellText(reg->frame(), 1, 2), QString("PAYABLE"));
        QCOMPARE(cellText(reg->frame(), 1, 3), QString("Old"));
        // Particulars are set in italics. That is read from the model's cell, because the cell's
        // text alone does not tell.
        QVERIFY(reg->frame()->model()->cell(1, 3).italic);
        QCOMPARE(cellText(reg->frame(), 1, 1), QString("Unknown Party"));
    }
};

// Supplies the main function with an application object and runs the class. The class is declared
// in a source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestMandiScreens)
#include "tst_mandi_screens.moc"
