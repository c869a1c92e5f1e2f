// Saves a screen starts without a form frame end the one way: a failure
// shows the one wording in red, a refusal as its check words it, and an
// outcome without words still says the save failed.
#include "services/admin/admin_access.h"
#include "services/admin/backup.h"
#include "services/bounds.h"
#include "services/preferences.h"
#include "services/private_files.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/accounting/interest_calculator_screen.h"
#include "views/admin/backup_screen.h"
#include "views/inventory/work_orders_screen.h"
#include "views/mandi/arhtiya_advances_list_screen.h"
#include "views/pos/pos_history_screen.h"
#include "views/sales/quotations_list_screen.h"
#include "views/tax/eway_tracker_screen.h"
#include "widgets/bill_payment_dialog.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Both the text the trigger raises and the tail of the expected notices. It is pasted into a
// quoted SQL literal, so it must hold no apostrophe.
const QString kDiskFull = QStringLiteral("the disk is full");

// Makes the database turn down one kind of write (`event` is UPDATE or INSERT) on `table`, by a
// trigger that aborts the statement. Rows the case needs in that table go in first, or an INSERT
// refusal would hit the seed itself. The trigger's name is fixed, so one database takes one
// refusal.
void refuse(TestEnv& env, const char* event, const char* table)
{
    env.exec(QStringLiteral("CREATE TRIGGER refuse_write BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                 .arg(QString::fromLatin1(event), QString::fromLatin1(table), kDiskFull));
}

// Clicks `button` of the open confirmation; false while none shows.
bool confirm(QWidget* screen, const QString& button)
{
    // The search starts at the window, so a dialog that is not a child of the screen is found too.
    // It looks inside dialogs alone: the interest screen has a button of its own called
    // postToLedger, the same name as the one in its confirmation.
    for (QDialog* d : screen->window()->findChildren<QDialog*>()) {
        if (!d->isVisible())
            continue;
        if (auto* b = d->findChild<QPushButton*>(button)) {
            b->click();
            return true;
        }
    }
    return false;
}

// Waits for the confirmation to appear and presses `button` in it. A timeout marks the test failed
// but returns from here alone, so the caller runs on; endsTheOneWay() checks for that afterwards.
void answer(QWidget* screen, const QString& button)
{
    // QTRY_VERIFY evaluates its condition more than once. Without the flag, a check after the
    // successful click would look for the dialog again, find it closed and fail.
    bool answered = false;
    QTRY_VERIFY(answered || (answered = confirm(screen, button)));
}

// Adds a new account at every call, so a case calls it once and keeps the id if it needs it twice.
qint64 customer(TestEnv& env)
{
    return env.insert("accounts", {{"name", "Ramesh"}, {"type", "Customer"}});
}

// A bill payment dialog over a register row, whose write answers `outcome`.
void payWith(ScreenStage& stage, const Outcome& outcome)
{
    auto* screen = new QWidget;
    stage.pushScreen(screen);
    // With 400 billed and nothing paid, the 200 entered below is a valid part payment, so the
    // entry itself gives no cause for refusal and the notice comes from `outcome`.
    const Row bill{{"id", 1}, {"party_name", "Ramesh"}, {"total_amount", 400.0}, {"amount_paid", 0.0}};
    auto* dialog = new BillPaymentDialog(
        bill, {QStringLiteral("Receive Payment"), QStringLiteral("Customer: "), QStringLiteral("Amount Received"),
               QStringLiteral("Receive Now")},
        [outcome](Money, const QString&) { return QtFuture::makeReadyFuture(outcome); }, screen);
    // open() returns at once, unlike exec(), so the amount can be filled in and submitted from
    // here.
    dialog->open();
    dialog->amountEdit()->setText(QStringLiteral("200"));
    dialog->submit();
}

// One row of the table. `seed` prepares the database, `act` starts the save from a screen with the
// id `seed` returned, and the remaining fields say what must be seen afterwards.
struct Ending {
    const char* name;
    // Rows of the case (and the database's refusal); answers the row acted on.
    std::function<qint64(TestEnv&)> seed;
    std::function<void(ScreenStage&, qint64)> act;
    // The whole text, compared exactly, so a stray or missing "Error: " prefix fails the case.
    QString notice;
    NoticeKind kind = NoticeKind::Error;
    // Left empty for the bill payments, whose write is a stub; the comparison is then skipped.
    QString unchanged; // SQL whose answer the ended save leaves as it was
};

} // namespace

// Runs every Ending through the same steps. initTestCase() fills the table, endsTheOneWay_data()
// hands out its indexes, and endsTheOneWay() seeds, acts and compares with a database and stage
// made anew for the row. The last notice and the backup folder outlive a row, so init() and
// cleanup() put those back.
class TestScreenSaveEndings : public QObject {
    Q_OBJECT
    QTemporaryDir m_cache;
    // Filled in initTestCase(), which Qt Test runs before the data function reads its size. The
    // backup row captures `this` and needs the folder's path, so the table belongs to the object.
    QList<Ending> m_endings;

    QString backupFolder() const { return m_cache.filePath(QStringLiteral("backups")); }

private slots:
    void initTestCase()
    {
        Backup::setPrivateFolderForTests(backupFolder());
        // The folder has to exist before the backup case can take away its write permission.
        QDir().mkpath(backupFolder());
        m_endings = {
            {"e-way update fails",
             [](TestEnv& env) {
                 const qint64 sale = env.insert("sales", {{"account_id", customer(env)}, {"date", "2026-12-02"},
                                                          {"invoice_no", "S-1"}, {"total_amount", 60000.0}});
                 refuse(env, "UPDATE", "sales");
                 return sale;
             },
             [](ScreenStage& stage, qint64 sale) {
                 auto* screen = stage.push<EwayTrackerScreen>();
                 QTRY_VERIFY(!screen->isLoading());
                 // The seeded sale has neither a bill number nor a vehicle, so if either value got
                 // through, the `unchanged` query would show it. No confirmation is answered on
                 // this path.
                 screen->updateEway(sale, QStringLiteral("999"), QStringLiteral("PB10"));
             },
             QStringLiteral("Error: ") + kDiskFull, NoticeKind::Error, "SELECT eway_bill_no, vehicle_no FROM sales"},
            {"interest posting fails",
             [](TestEnv& env) {
                 const qint64 party = customer(env);
                 env.insert("ledgers", {{"account_id", party}, {"date", "2024-01-01"}, {"particulars", "Sale"},
                                        {"debit", 10000.0}, {"credit", 0.0}});
                 // Comes after the ledger row above, which this trigger would otherwise refuse.
                 refuse(env, "INSERT", "ledgers");
                 return party;
             },
             [](ScreenStage& stage, qint64 party) {
                 auto* screen = stage.push<InterestCalculatorScreen>();
                 screen->setAsOn(QDate(2024, 12, 31));
                 screen->chooseAccount(party, QStringLiteral("Ramesh"), QStringLiteral("12"));
                 auto* post = screen->findChild<QPushButton*>(QStringLiteral("postToLedger"));
                 // The figures are awaited through the button: the seeded debit of 10000 from 1
                 // January, at a rate of 12 up to 31 December, leaves interest to post. If it
                 // stays disabled, the macro leaves this lambda before anything is posted.
                 QTRY_VERIFY(post->isEnabled());
                 screen->postInterest();
                 answer(screen, QStringLiteral("postToLedger"));
             },
             QStringLiteral("Error: ") + kDiskFull, NoticeKind::Error, "SELECT * FROM ledgers"},
            {"advance clear fails",
             [](TestEnv& env) {
                 const qint64 advance =
                     env.insert("farmer_advances", {{"account_id", customer(env)}, {"advance_date", "2026-11-01"},
                                                    {"principal_amount", 10000.0}, {"interest_rate_monthly", 1.5}});
                 refuse(env, "UPDATE", "farmer_advances");
                 return advance;
             },
             [](ScreenStage& stage, qint64 advance) {
                 auto* screen = stage.push<ArhtiyaAdvancesListScreen>();
                 screen->clearAdvance(advance, QStringLiteral("Ramesh"));
                 answer(screen, QStringLiteral("yesMarkRepaid"));
             },
             QStringLiteral("Error: ") + kDiskFull, NoticeKind::Error, "SELECT status, cleared_date FROM farmer_advances"},
            {"advance clear of a row without id",
             [](TestEnv&) { return qint64(0); },
             [](ScreenStage& stage, qint64) {
                 auto* screen = stage.push<ArhtiyaAdvancesListScreen>();
                 // No trigger is set here. The missing id alone ends the save, which is why the
                 // expected notice has the fallback wording and no database error.
                 screen->clearAdvance(std::nullopt, QStringLiteral("Ramesh"));
                 answer(screen, QStringLiteral("yesMarkRepaid"));
             },
             QStringLiteral("Failed to clear advance"), NoticeKind::Error, "SELECT * FROM farmer_advances"},
            // Refusals read as the check words them, with no prefix of the screen's.
            {"work order completion of one gone",
             [](TestEnv&) { return qint64(999); },
             [](ScreenStage& stage, qint64 order) {
                 // The seed adds no order and just passes on 999, so the completion looks for one
                 // that is not there.
                 auto* screen = stage.push<WorkOrdersScreen>();
                 screen->completeWorkOrder(order, QStringLiteral("WO-999"));
                 answer(screen, QStringLiteral("complete"));
             },
             QStringLiteral("Work Order not found"), NoticeKind::Error, "SELECT * FROM inventory"},
            {"POS void of a bill holding an invalid figure",
             [](TestEnv& env) {
                 const qint64 sale = env.insert("transactions", {{"type", "POS"}, {"account_id", customer(env)},
                                                                 {"date", "2026-12-02"}, {"invoice_no", "POS-1"},
                                                                 {"total_amount", 50.0}});
                 // 1e999 is beyond the range of a double, so SQLite stores infinity. The row goes
                 // in with a valid 50.0 first and is spoilt by plain SQL afterwards.
                 env.exec(QStringLiteral("UPDATE transactions SET total_amount = 1e999 WHERE id = %1").arg(sale));
                 return sale;
             },
             [](ScreenStage& stage, qint64 sale) {
                 auto* screen = stage.push<PosHistoryScreen>();
                 screen->voidSale(sale, QStringLiteral("POS-1"));
                 answer(screen, QStringLiteral("yesVoidIt"));
             },
             Bounds::storedInvalid(QStringLiteral("total amount")), NoticeKind::Error, "SELECT * FROM transactions"},
            {"quotation conversion of one holding an invalid figure",
             [](TestEnv& env) {
                 const qint64 quotation =
                     env.insert("quotations", {{"account_id", customer(env)}, {"quotation_no", "QT-1"},
                                               {"date", "2026-12-02"}, {"status", "Draft"}, {"total_amount", 50.0}});
                 // Infinity again, as in the void case. Here the bills are counted instead, since
                 // a conversion that went through would add one.
                 env.exec(QStringLiteral("UPDATE quotations SET total_amount = 1e999 WHERE id = %1").arg(quotation));
                 return quotation;
             },
             [](ScreenStage& stage, qint64 quotation) {
                 auto* screen = stage.push<QuotationsListScreen>();
                 screen->convertToSale(quotation, QStringLiteral("QT-1"));
                 answer(screen, QStringLiteral("convertNow"));
             },
             Bounds::storedInvalid(QStringLiteral("total amount")), NoticeKind::Error,
             "SELECT COUNT(*) AS n FROM transactions"},
            {"bill payment fails", [](TestEnv&) { return qint64(0); },
             [](ScreenStage& stage, qint64) { payWith(stage, Outcome::failed(QStringLiteral("Error: ") + kDiskFull)); },
             QStringLiteral("Error: ") + kDiskFull, NoticeKind::Error, {}},
            {"bill payment fails without words", [](TestEnv&) { return qint64(0); },
             [](ScreenStage& stage, qint64) { payWith(stage, Outcome::failed({})); }, QStringLiteral("Failed to save"),
             NoticeKind::Error, {}},
            // As the dialog's own amount check shows its refusal.
            {"bill payment refused", [](TestEnv&) { return qint64(0); },
             [](ScreenStage& stage, qint64) { payWith(stage, Outcome::refused(QStringLiteral("Enter a valid amount"))); },
             QStringLiteral("Enter a valid amount"), NoticeKind::Info, {}},
            {"backup fails",
             [this](TestEnv& env) {
                 // The seeded administrator signed in.
                 const Rows admin = env.query(QStringLiteral("SELECT id FROM users ORDER BY id LIMIT 1"));
                 Preferences::setString(PrefKeys::userId, admin.first().value(QStringLiteral("id")).toString());
                 // Read and enter stay allowed but writing does not, so the backup cannot place
                 // its file. cleanup() gives the permission back.
                 QFile::setPermissions(backupFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                 return qint64(0);
             },
             [](ScreenStage& stage, qint64) {
                 auto* screen = stage.push<BackupScreen>();
                 auto* button = screen->findChild<QPushButton*>(QStringLiteral("generateSaveDatabase"));
                 QTRY_VERIFY(button->isVisible());
                 button->click();
                 QTRY_VERIFY(!screen->isBusy());
             },
             QStringLiteral("Error: ") + PrivateFiles::ReadOnlyError(backupFolder()).message(), NoticeKind::Error,
             "SELECT * FROM audit_logs"},
        };
    }

    // The last notice is shared by all rows. Left over from the row before, it would end the wait
    // in endsTheOneWay() at once.
    void init() { Notice::resetLast(); }
    void cleanup()
    {
        // Work still pending is let out before the folder becomes writable again.
        settle();
        // Done after every row, failed ones included, so that the read-only folder of the backup
        // case does not carry over.
        QFile::setPermissions(backupFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void endsTheOneWay_data()
    {
        // An index travels through the data table, which spares Ending, with its std::function
        // members, from being registered as a metatype.
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_endings.size(); ++i)
            QTest::newRow(m_endings.at(i).name) << i;
    }
    void endsTheOneWay()
    {
        QFETCH(int, index);
        const Ending& e = m_endings.at(index);
        TestEnv env;
        const qint64 id = e.seed(env);
        // Read after the seed and before the save, so the comparison at the end sees the save's
        // effect alone.
        const Rows before = e.unchanged.isEmpty() ? Rows() : env.query(e.unchanged);
        // Declared after `env` and so destroyed before it: the screens go while their database
        // still exists.
        ScreenStage stage;
        e.act(stage, id);
        // A failed check inside `seed` or `act` leaves just that function, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        // An error with an empty text also ends the wait, and then fails on the wording below
        // instead of timing out.
        QTRY_VERIFY(!Notice::last().text.isEmpty() || Notice::last().kind != NoticeKind::Info);
        QCOMPARE(Notice::last().text, e.notice);
        QCOMPARE(Notice::last().kind, e.kind);
        // The notice may come before the last queued work has run; a late write must be in before
        // the rows are read again.
        settle();
        if (!e.unchanged.isEmpty())
            QCOMPARE(env.query(e.unchanged), before);
    }
};

QTEST_MAIN(TestScreenSaveEndings)
#include "tst_screen_save_endings.moc"
