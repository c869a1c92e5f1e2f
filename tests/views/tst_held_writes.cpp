// A write that a screen waits for holds that screen until it ends, however it
// began: from a question's answer (whose greyed button sits under the
// question), from a button that greys, or from a button that does not grey.
// A back arrow clicked while the database is held up waits for the write,
// then leaves without a question.
#include "services/preferences.h"
#include "support/discard_question.h"
#include "support/screen_stage.h"
#include "support/signed_in.h"
#include "support/slow_disk.h"
#include "support/test_env.h"
#include "ui/dialogs.h"
#include "ui/keyboard_nav.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "views/accounting/interest_calculator_screen.h"
#include "views/admin/financial_years_screen.h"
#include "views/inventory/work_orders_screen.h"
#include "views/mandi/arhtiya_advances_list_screen.h"
#include "views/masters/brands_screen.h"
#include "views/pos/pos_history_screen.h"
#include "views/pos/pos_register_screen.h"
#include "views/sales/quotations_list_screen.h"
#include "views/tax/eway_tracker_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Returns the new account's id, which the interest, advance, sale, quotation and e-way seeds use
// as their account_id.
qint64 party(TestEnv& env)
{
    return env.insert("accounts", {{"name", "Ramesh"}, {"type", "Customer"}});
}

// The shown button under `in` that reads `text`.
QPushButton* buttonShowing(const QWidget* in, const QString& text)
{
    // The lookup goes by object name, derived from the caption through Dialogs::objectNameFor, so
    // a changed caption changes the name searched for.
    return shownButton(in, Dialogs::objectNameFor(text));
}

// Clicks `name` on the question open over the window, as the clerk's mouse does.
void answer(QWidget* screen, const QString& name)
{
    // Assigned inside the retried expression, so once the wait ends it holds the button found by
    // the last try. A wait that times out returns from this function only, and the caller runs on;
    // HeldUp::run therefore looks at currentTestFailed() after each start.
    QPushButton* button = nullptr;
    QTRY_VERIFY((button = [&]() -> QPushButton* {
        // The search begins at the window because the question lies over the screen and is not
        // looked for inside it. Hosts that are hidden are passed over, so one left from an earlier
        // question does not count.
        for (auto* host : screen->window()->findChildren<OverlayHost*>(QStringLiteral("confirmDialog"))) {
            if (host->isVisible())
                return shownButton(host, name);
        }
        return nullptr;
    }()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Waits for the button to be enabled first, since a mouse click on a disabled button has no effect
// and the write would not start. The null check comes before the wait, which dereferences the
// pointer.
void click(QWidget* button)
{
    QVERIFY(button);
    QTRY_VERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// One row of the table in writes(). HeldUp::run uses the members in the order seed, open, ready,
// start, and reads `landed` once before the start; the tests read it again after the write has
// ended.
struct Write {
    // Serves as both the test row's tag and the key for writeNamed(), so it has to be unique and,
    // being read as Latin-1, plain ASCII.
    const char* name;
    // The rows the write needs; answers the one it acts on.
    std::function<qint64(TestEnv&)> seed;
    // Returns the screen as a plain QWidget. The entry's other functions cast it back with
    // static_cast, so the type pushed here must be the one they name.
    std::function<QWidget*(ScreenStage&)> open;
    // Readies the screen for the write while the database still answers.
    std::function<void(QWidget*, qint64)> ready;
    // Starts the write, answering its question where it asks one.
    std::function<void(QWidget*, qint64)> start;
    // SQL whose answer the write changes.
    QString landed;
};

// Stands in where a screen needs no preparation: run() calls `ready` without testing it, and
// calling an empty std::function throws.
void nothingMore(QWidget*, qint64) {}

// Gives each screen type a function whose signature fits Write::open, so an entry can name its
// screen as a template argument.
template <typename Screen>
QWidget* pushed(ScreenStage& stage)
{
    return stage.push<Screen>();
}

// Builds the whole table afresh on each call. The qint64 that a seed returns is handed to that
// entry's ready and start as the row to act on.
QList<Write> writes()
{
    return {
        {"interest posting, after its question",
         [](TestEnv& env) {
             // The account's id is what gets returned, not the ledger row's, because the
             // calculator is given an account to work on.
             const qint64 id = party(env);
             env.insert("ledgers", {{"account_id", id}, {"date", "2024-01-01"}, {"particulars", "Sale"},
                                    {"debit", 10000.0}, {"credit", 0.0}});
             return id;
         },
         pushed<InterestCalculatorScreen>,
         [](QWidget* screen, qint64 id) {
             auto* calculator = static_cast<InterestCalculatorScreen*>(screen);
             // The as-on date lies almost a year after the seeded debit of 2024-01-01, so the
             // 10000 has had time to earn interest.
             calculator->setAsOn(QDate(2024, 12, 31));
             calculator->chooseAccount(id, QStringLiteral("Ramesh"), QStringLiteral("12"));
             // Waits for the button here, while the database still answers. A failure returns from
             // this lambda alone, which is why run() checks for one after calling it.
             QTRY_VERIFY(screen->findChild<QPushButton*>(QStringLiteral("postToLedger"))->isEnabled());
         },
         [](QWidget* screen, qint64) {
             click(screen->findChild<QPushButton*>(QStringLiteral("postToLedger")));
             // The screen's button and the question's button share this object name. The click
             // above searches the screen, while answer() searches the question's host, so the two
             // are not confused.
             answer(screen, QStringLiteral("postToLedger"));
         },
         "SELECT COUNT(*) FROM ledgers"},
        {"POS shift opened, its button greyed",
         [](TestEnv&) { return qint64(0); },
         pushed<PosRegisterScreen>,
         nothingMore,
         [](QWidget* screen, qint64) {
             QTRY_VERIFY(buttonShowing(screen, QStringLiteral("OPEN SHIFT")));
             // The typed cash also matters to the refused case: an entry that was not kept is what
             // makes the back arrow ask there.
             screen->findChild<QLineEdit*>(QStringLiteral("openingCashController"))->setText(QStringLiteral("500"));
             click(buttonShowing(screen, QStringLiteral("OPEN SHIFT")));
         },
         "SELECT COUNT(*) FROM pos_registers WHERE status = 'Open'"},
        {"POS shift closed, after its question",
         [](TestEnv& env) {
             // With an open shift already stored, the register offers to close it, which is the
             // button that the start below waits for.
             return env.insert("pos_registers", {{"tenant_id", 1}, {"user_id", 1}, {"opened_at", "2026-12-01T09:00:00"},
                                                 {"opening_cash_balance", 500.0}, {"total_cash_sales", 0.0},
                                                 {"total_online_sales", 0.0}, {"status", "Open"}});
         },
         pushed<PosRegisterScreen>,
         nothingMore,
         [](QWidget* screen, qint64) {
             // The button shows once the screen has found the open shift, so this wait must
             // succeed before the click.
             QTRY_VERIFY(buttonShowing(screen, QStringLiteral("CLOSE SHIFT & END DAY")));
             click(buttonShowing(screen, QStringLiteral("CLOSE SHIFT & END DAY")));
             answer(screen, QStringLiteral("closeShift"));
         },
         "SELECT COUNT(*) FROM pos_registers WHERE status = 'Closed'"},
        {"work order completed, after its question",
         [](TestEnv& env) {
             const qint64 rice = env.insert("products", {{"name", "Basmati"}, {"unit", "Kg"}, {"is_active", 1},
                                                         {"product_type", "General"}, {"tenant_id", 1}});
             const qint64 paddy = env.insert("products", {{"name", "Paddy"}, {"unit", "Kg"}, {"is_active", 1},
                                                          {"product_type", "Raw_Crop"}, {"tenant_id", 1}});
             // Ten units at 1.5 paddy each call for 15, and the 500 in stock covers that, so a
             // shortage does not get in the way of completion.
             env.insert("inventory", {{"product_id", paddy}, {"tenant_id", 1}, {"branch_id", 0},
                                      {"quantity", 500.0}, {"avg_cost", 40.0}});
             const qint64 bom = env.insert("boms", {{"tenant_id", 1}, {"name", "Rice from paddy"}, {"product_id", rice}});
             env.insert("bom_items", {{"tenant_id", 1}, {"bom_id", bom}, {"raw_material_product_id", paddy},
                                      {"quantity_required", 1.5}});
             return env.insert("manufacturing_work_orders",
                               {{"tenant_id", 1}, {"bom_id", bom}, {"work_order_no", "WO-1"}, {"target_quantity", 10.0},
                                {"status", "In Progress"}, {"start_date", "2026-12-01"}});
         },
         pushed<WorkOrdersScreen>,
         nothingMore,
         [](QWidget* screen, qint64 id) {
             // Called on the screen directly, with the id and number from the seed, so the test
             // does not depend on finding the order's own button in the list.
             static_cast<WorkOrdersScreen*>(screen)->completeWorkOrder(id, QStringLiteral("WO-1"));
             answer(screen, QStringLiteral("complete"));
         },
         "SELECT stock_posted FROM manufacturing_work_orders"},
        {"arhtiya advance repaid, after its question",
         [](TestEnv& env) {
             // party() runs while the row's values are being put together, so the account exists
             // before the advance that refers to it is inserted.
             return env.insert("farmer_advances", {{"account_id", party(env)}, {"advance_date", "2026-11-01"},
                                                   {"principal_amount", 10000.0}, {"interest_rate_monthly", 1.5}});
         },
         pushed<ArhtiyaAdvancesListScreen>,
         nothingMore,
         [](QWidget* screen, qint64 id) {
             static_cast<ArhtiyaAdvancesListScreen*>(screen)->clearAdvance(id, QStringLiteral("Ramesh"));
             answer(screen, QStringLiteral("yesMarkRepaid"));
         },
         "SELECT status FROM farmer_advances"},
        {"POS sale voided, after its question",
         [](TestEnv& env) {
             // This sale is a row of the table that `landed` counts, so voiding it has to change
             // that count for the test to pass.
             return env.insert("transactions", {{"tenant_id", 1}, {"type", "Sale"}, {"account_id", party(env)},
                                                {"date", "2026-12-02"}, {"invoice_no", "POS-1"}, {"subtotal", 50.0},
                                                {"total_amount", 50.0}, {"amount_paid", 50.0},
                                                {"payment_method", "Cash"}});
         },
         pushed<PosHistoryScreen>,
         nothingMore,
         [](QWidget* screen, qint64 id) {
             static_cast<PosHistoryScreen*>(screen)->voidSale(id, QStringLiteral("POS-1"));
             answer(screen, QStringLiteral("yesVoidIt"));
         },
         "SELECT COUNT(*) FROM transactions"},
        {"quotation converted, after its question",
         [](TestEnv& env) {
             return env.insert("quotations", {{"tenant_id", 1}, {"account_id", party(env)}, {"quotation_no", "QT-1"},
                                              {"date", "2026-12-02"}, {"status", "Draft"}, {"total_amount", 50.0}});
         },
         pushed<QuotationsListScreen>,
         nothingMore,
         [](QWidget* screen, qint64 id) {
             static_cast<QuotationsListScreen*>(screen)->convertToSale(id, QStringLiteral("QT-1"));
             answer(screen, QStringLiteral("convertNow"));
         },
         "SELECT COUNT(*) FROM transactions"},
        {"register row deleted, after its question",
         [](TestEnv& env) { return env.insert("product_brands", {{"tenant_id", 1}, {"name", "Tilda"}}); },
         pushed<BrandsScreen>,
         nothingMore,
         [](QWidget* screen, qint64 id) {
             static_cast<BrandsScreen*>(screen)->deleteBrand(id);
             answer(screen, QStringLiteral("delete"));
         },
         "SELECT COUNT(*) FROM product_brands"},
        {"financial year switched, after its question",
         [](TestEnv& env) {
             // Every year is switched off first so that the count in `landed` can show the change:
             // it goes from 0 to 1. With another year still active it would be 1 before and 1
             // after the switch.
             env.exec(QStringLiteral("UPDATE financial_years SET is_active = 0"));
             return env.insert("financial_years", {{"name", "FY 2027-28"}, {"start_date", "2027-04-01"},
                                                   {"end_date", "2028-03-31"}, {"is_active", 0}});
         },
         pushed<FinancialYearsScreen>,
         nothingMore,
         [](QWidget* screen, qint64 id) {
             static_cast<FinancialYearsScreen*>(screen)->confirmActivation(
                 {{"id", id}, {"name", "FY 2027-28"}});
             answer(screen, QStringLiteral("activate"));
         },
         "SELECT COUNT(*) FROM financial_years WHERE is_active = 1"},
        // Saved from its dialog's answer: no button of the screen goes grey.
        {"e-way bill updated, no button greyed",
         [](TestEnv& env) {
             return env.insert("sales", {{"account_id", party(env)}, {"date", "2026-12-02"}, {"invoice_no", "S-1"},
                                         {"total_amount", 60000.0}});
         },
         pushed<EwayTrackerScreen>,
         nothingMore,
         [](QWidget* screen, qint64 id) {
             // No answer() follows, as this call itself starts the save. That makes it the case
             // where neither a question nor a greyed button marks the wait.
             static_cast<EwayTrackerScreen*>(screen)->updateEway(id, QStringLiteral("999"), QStringLiteral("PB10"));
         },
         "SELECT eway_bill_no FROM sales"},
    };
}

// Takes the first column of the first row, which is enough because each `landed` query selects a
// single value. A query without rows gives an invalid QVariant, and that can be compared like any
// other answer.
QVariant answerOf(TestEnv& env, const QString& sql)
{
    const Rows rows = env.query(sql);
    return rows.isEmpty() ? QVariant() : rows.first().constBegin().value();
}

// The list is static so that the pointer returned stays valid after the call. An unknown name
// gives null, which both tests check before using the result.
const Write* writeNamed(const QString& name)
{
    static const QList<Write> all = writes();
    for (const Write& w : all) {
        if (QString::fromLatin1(w.name) == name)
            return &w;
    }
    return nullptr;
}

// One write on its screen, started while the database is held up and the
// back arrow clicked meanwhile.
struct HeldUp {
    // Members are destroyed in reverse order, so the environment, declared first, outlives the
    // stage and its screens, and the disk goes before both.
    TestEnv env;
    ScreenStage stage{ScreenStage::BlankBase, QSize(1400, 900)};
    // The page on top before the screen is pushed, and so the one the back arrow should uncover.
    QWidget* below = nullptr;
    // Leaving the screen may delete it. A QPointer turns null when that happens, so the tests can
    // ask about the screen without touching freed memory.
    QPointer<QWidget> screen;
    // What `landed` answered just before the write: a kept write must change it, and a refused one
    // must leave it equal.
    QVariant before;
    // Created partway through run(), once everything that needs a prompt database is done.
    std::unique_ptr<SlowDisk> disk;

    // `refusal`: a trigger by which the database refuses the write.
    void run(const Write& w, const QString& refusal = {})
    {
        signInAsAdministrator(env);
        const qint64 id = w.seed(env);
        // The trigger goes in after the seed, because it would refuse the seed as well: the
        // interest entry inserts a ledgers row of its own, and its refusal is set on inserts into
        // ledgers.
        if (!refusal.isEmpty())
            env.exec(refusal);
        QVERIFY(activated(stage.window));
        // Has to be read before the screen is opened, as afterwards the top page is the screen
        // itself.
        below = stage.nav->top();
        screen = w.open(stage);
        settle();
        w.ready(screen, id);
        // A failed check inside `ready` returns from that lambda only, so without this the run
        // would go on with a screen that is not prepared.
        if (QTest::currentTestFailed())
            return;
        settle();
        QVERIFY(activated(stage.window));
        QWidget* back = nullptr;
        // More than one widget may carry this name, and a hidden one could not take the click, so
        // a visible one is picked.
        for (auto* b : screen->findChildren<QWidget*>(QStringLiteral("leadingButton"))) {
            if (b->isVisible())
                back = b;
        }
        QVERIFY(back);
        // Read after the seed and the preparation, so that neither is taken for the write, and
        // before the disk is slowed, while the query can still be answered at once.
        before = answerOf(env, w.landed);
        // Clears earlier notices, so that what the tests later read from Notice::last() comes from
        // the write and not from opening the screen.
        Notice::resetLast();

        // From here the database is held up until open() is called below, so the write begun on
        // the next line cannot finish before the back arrow is clicked.
        disk = std::make_unique<SlowDisk>();
        w.start(screen, id);
        if (QTest::currentTestFailed())
            return;
        // Lets the start of the write take effect before the click. The second spin gives the
        // click time to act; without it the checks below could pass merely because the click had
        // not been handled yet.
        spinWhileHeldUp();
        QTest::mouseClick(back, Qt::LeftButton);
        spinWhileHeldUp();
        // The write runs still: the screen stays, and nothing is asked.
        QCOMPARE(stage.nav->top(), screen.data());
        QVERIFY(!discardQuestion(&stage.window));
        // Lets the write go on, but does not wait for it. The tests poll for its end themselves,
        // since a kept write and a refused one show it differently.
        disk->open();
    }
};

} // namespace

// Both tests share the path through HeldUp::run and differ in how the write ends: the first lets
// every entry of writes() succeed, the second makes four of them fail through a trigger.
class TestHeldWrites : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the keyboard handling is in place on the application for
    // all the screens opened later.
    void initTestCase() { KeyboardNav::install(*qApp); }

    void backArrowWaitsForTheWrite_data()
    {
        QTest::addColumn<QString>("write");
        for (const Write& w : writes())
            QTest::newRow(w.name) << QString::fromLatin1(w.name);
    }

    void backArrowWaitsForTheWrite()
    {
        QFETCH(QString, write);
        const Write* w = writeNamed(write);
        QVERIFY(w);
        // A new HeldUp for each row brings its own environment and stage, so rows seeded for one
        // write do not reach the next.
        HeldUp held;
        held.run(*w);
        if (QTest::currentTestFailed())
            return;
        // Either sign will do: the screen may already be deleted, or still exist but no longer be
        // on top. The null test comes first.
        QTRY_VERIFY_WITH_TIMEOUT(held.screen.isNull() || held.stage.nav->top() != held.screen, 10000);
        settle(8);
        // If the answer has not changed, the last notice is printed with the failure, as it may
        // carry the reason the write was not kept.
        QVERIFY2(answerOf(held.env, w->landed) != held.before, qPrintable(Notice::last().text));
        // The write landed: the back arrow went on without a question.
        QVERIFY(!discardQuestion(&held.stage.window));
        QCOMPARE(held.stage.nav->top(), held.below);
        // A count of one means that just the base page is left, so nothing else stayed on the
        // stack.
        QCOMPARE(held.stage.nav->count(), 1);
    }

    // A write the database refuses ends the hold as well: its failure shows,
    // then the back arrow goes on, asking first where typed entries were not kept.
    void backArrowAfterARefusedWrite_data()
    {
        // `write` must match a name in writes() exactly. `table` and `event` complete the trigger,
        // and `asks` tells whether the discard question is expected.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("asks");
        QTest::newRow("interest posting") << "interest posting, after its question" << "ledgers" << "INSERT" << false;
        // The opening cash typed was not kept.
        QTest::newRow("POS shift opened") << "POS shift opened, its button greyed" << "pos_registers" << "INSERT"
                                          << true;
        // Converting writes to transactions, not only to quotations, so a trigger on that table is
        // enough to refuse it.
        QTest::newRow("quotation converted") << "quotation converted, after its question" << "transactions" << "INSERT"
                                             << false;
        QTest::newRow("register row deleted") << "register row deleted, after its question" << "product_brands"
                                              << "DELETE" << false;
    }

    void backArrowAfterARefusedWrite()
    {
        QFETCH(QString, write);
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(bool, asks);
        const Write* w = writeNamed(write);
        QVERIFY(w);
        HeldUp held;
        // For the first row this reads CREATE TRIGGER refuse BEFORE INSERT ON ledgers.
        // RAISE(ABORT) undoes the statement and hands back its message, and the wait below looks
        // for that same text, so the two must stay alike.
        held.run(*w, QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                         .arg(event, table));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(Notice::last().text.contains(QStringLiteral("disk full")), 10000);
        settle(8);
        // The refusal must leave nothing behind, so the query gives the same answer as before the
        // start.
        QCOMPARE(answerOf(held.env, w->landed), held.before);
        QCOMPARE(discardQuestion(&held.stage.window) != nullptr, asks);
        // While the question is open the screen is still the top page beneath it. Where nothing is
        // asked, the base page is back on top.
        QCOMPARE(held.stage.nav->top(), asks ? held.screen.data() : held.below);
    }
};

QTEST_MAIN(TestHeldWrites)
#include "tst_held_writes.moc"
