/*
 * Drives the sales register as a user would: a test fills a TestEnv database, opens the screen on
 * a ScreenStage, searches, scrolls or clicks a row's action, and checks the shown rows and often
 * the tables behind them. The screen gets its rows from the database thread, so an answer arrives
 * some time after the request; tests wait for it with the QTRY_ macros or settle(). Fixture
 * supplies a small set of sales with one row per special case, while the tests of windows and
 * overlapping requests generate hundreds of rows in SQL. SlowCall blocks the database thread so
 * that several requests can be queued in a chosen order.
 */
#include "services/clock.h"
#include "support/discard_question.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/sales/sale_form_screen.h"
#include "views/sales/sales_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QToolButton>
#include <QtTest>

#include <utility>

namespace {

// Column 0 holds the invoice number and date, 1 the party, 2 the total, 3 the status and 4 the
// actions.
QString cellText(SalesScreen* screen, int row, int column) { return cellText(screen->frame(), row, column); }

void runAction(SalesScreen* screen, int row, const QString& name)
{
    // A failed QVERIFY marks the test as failed but returns only from this helper; the calling
    // test goes on with its next line.
    QVERIFY(clickAction(screen->frame(), row, name));
}

// Ids rise in the order of insertion and the sales share one date, so the register shows them in
// reverse of the order below. Five of the six are listed; the POS sale is not.
struct Fixture {
    qint64 ramesh, gupta, rice;
    qint64 paid, partial, udhar, zero, pos, anonymous;
    explicit Fixture(TestEnv& env)
    {
        // The balance of 600 is what INV-002 leaves open, 1000 - 400, so a full receipt brings it
        // to 0.
        ramesh = env.insert("accounts", {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"current_balance", 600.0}});
        // The 500 equals the unpaid inv-003, so deleting that sale brings this balance to 0.
        gupta = env.insert("accounts", {{"name", "Gupta Store"}, {"type", "Customer"}, {"current_balance", 500.0}});
        rice = env.insert("products", {{"name", "Rice"}, {"is_active", 1}, {"product_type", "General"}});
        // The stock stands as it is after the sale of 5 further down; deleting that sale must
        // bring it to 55.
        env.insert("inventory", {{"product_id", rice}, {"tenant_id", 1}, {"branch_id", 0}, {"quantity", 50.0}});
        // The account is a QVariant so that a sale can be written without a party. The payment
        // method is Credit for all of them, whatever was paid, so the status has to come from the
        // amounts.
        auto sale = [&env](const QVariant& account, const QString& no, double total, double paid, int pos) {
            return env.insert("transactions", {{"type", "Sale"}, {"is_pos", pos}, {"account_id", account}, {"invoice_no", no},
                                               {"date", "2026-01-05"}, {"total_amount", total}, {"amount_paid", paid},
                                               {"payment_method", "Credit"}});
        };
        paid = sale(ramesh, "INV-001", 1000.0, 1200.0, 0);
        partial = sale(ramesh, "INV-002", 1000.0, 400.0, 0);
        // In lower case, unlike the others, so that a search for "inv-" has to ignore case in the
        // stored number too.
        udhar = sale(gupta, "inv-003", 500.0, 0.0, 0);
        // No number and no total: the row shows a placeholder number and cannot take a payment.
        zero = sale(gupta, "", 0.0, 0.0, 0);
        pos = sale(ramesh, "POS-1", 10.0, 10.0, 1);
        anonymous = sale(QVariant(), "INV-005", 300.0, 0.0, 0);
        // The only sale with an item line, and so the one used to check that deleting gives stock
        // back.
        env.insert("transaction_items", {{"transaction_id", udhar}, {"product_id", rice}, {"quantity", 5.0}, {"rate", 100.0}});
    }
};

// Holds the database thread on a call of its own, as a slow dashboard load
// does, until freed; the requests made meanwhile queue behind it.
struct SlowCall {
    // Starts with no permits, so each held call waits on the database thread until free() or the
    // destructor releases one for it.
    QSemaphore gate;
    // Counts the calls still waiting, so that just as many permits are released.
    int held = 0;
    void hold()
    {
        ++held;
        // The queued call uses this object's gate, so the object has to stay where it is until the
        // call has run.
        LocalDatabaseService::instance().run([this](DatabaseHandle&) { gate.acquire(); });
    }
    // Lets the held call end and every answer reach the screen.
    void free()
    {
        // The count is set to 0 as its old value is released. A second free(), or the destructor
        // after it, then releases nothing more, and a later hold() really blocks.
        gate.release(std::exchange(held, 0));
        settle();
    }
    // A failed check leaves the test early; without this the database thread would wait on the
    // gate for good.
    ~SlowCall() { gate.release(held); }
};

SalesScreen* openRegister(ScreenStage& stage)
{
    auto* screen = stage.push<SalesScreen>();
    // The macro returns without a value when it times out, which a function returning a pointer
    // does not allow, so it sits in a lambda. After a timeout the test is marked as failed, but
    // the screen is still returned.
    [&] { QTRY_VERIFY(!screen->frame()->isLoading()); }();
    return screen;
}

} // namespace

class TestSalesScreen : public QObject {
    Q_OBJECT
private slots:
    // The last notice is shared by the tests, so one left over from an earlier test could satisfy
    // a wait for the same text at once.
    void init() { Notice::resetLast(); }

    // The status looks at how much was paid, while receivable asks whether anything is still open,
    // so the two can differ.
    void status_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("receivable");
        QTest::newRow("paid in full") << 1000.0 << 1000.0 << "PAID" << false;
        QTest::newRow("overpaid") << 1000.0 << 1200.0 << "PAID" << false;
        QTest::newRow("part paid") << 1000.0 << 400.0 << "PARTIAL" << true;
        QTest::newRow("nothing paid") << 1000.0 << 0.0 << "UDHAR" << true;
        // Nothing is paid, hence UDHAR and not PAID, but nothing is owed either, so no payment can
        // be received.
        QTest::newRow("zero total") << 0.0 << 0.0 << "UDHAR" << false;
        // A paid amount below zero counts as nothing paid, not as a part.
        QTest::newRow("negative paid") << 100.0 << -5.0 << "UDHAR" << true;
    }
    void status()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        // The two amounts are all that the status and the receivable check need from a row.
        const Row row{{"total_amount", total}, {"amount_paid", paid}};
        QTEST(SalesScreenState::statusText(row), "status");
        QTEST(SalesScreenState::canReceive(row), "receivable");
        QCOMPARE(SalesScreenState::statusColor("UDHAR"), QColor(0xEF, 0x44, 0x44));
    }

    void listsSalesNewestFirstWithBadges()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        QCOMPARE(screen->findChild<CustomAppBar*>()->title(), QStringLiteral("Sales (Bikri)"));
        const Rows& shown = screen->frame()->rows().shown();
        QCOMPARE(shown.size(), 5); // the POS sale is not listed
        // All dates are equal, so the higher id decides: the sale inserted last comes first.
        QCOMPARE(shown.first().value("id").toLongLong(), fx.anonymous);
        QCOMPARE(shown.last().value("id").toLongLong(), fx.paid);
        QCOMPARE(rowOf(screen, fx.pos), -1);

        QCOMPARE(cellText(screen, rowOf(screen, fx.paid), 3), QStringLiteral("PAID"));
        QCOMPARE(cellText(screen, rowOf(screen, fx.partial), 3), QStringLiteral("PARTIAL"));
        QCOMPARE(cellText(screen, rowOf(screen, fx.udhar), 3), QStringLiteral("UDHAR"));
        QCOMPARE(cellText(screen, rowOf(screen, fx.zero), 3), QStringLiteral("UDHAR"));
        // The cell's two texts are joined by "|" here. The placeholder stands in for the empty
        // number only in the cell.
        QCOMPARE(cellText(screen, rowOf(screen, fx.zero), 0), QStringLiteral("INV-XXXX|2026-01-05"));
        QCOMPARE(cellText(screen, rowOf(screen, fx.anonymous), 1), QStringLiteral("Unknown Party"));
        QCOMPARE(cellText(screen, rowOf(screen, fx.partial), 2), QStringLiteral("₹1000.00"));
        // The list is in parentheses because the macro would otherwise take the commas inside the
        // braces as separators of its own arguments.
        QCOMPARE(actionsOf(screen->frame(), rowOf(screen, fx.partial), 4),
                 (QStringList{"Receive Payment", "Print Invoice", "Edit Invoice", "Delete Invoice"}));
        QCOMPARE(actionsOf(screen->frame(), rowOf(screen, fx.paid), 4),
                 (QStringList{"Print Invoice", "Edit Invoice", "Delete Invoice"}));
        QCOMPARE(actionsOf(screen->frame(), rowOf(screen, fx.zero), 4),
                 (QStringList{"Print Invoice", "Edit Invoice", "Delete Invoice"}));
        // Print, edit and delete stand in the same places whether the row can take a payment or not.
        for (int a = 1; a <= 3; ++a)
            QCOMPARE(screen->frame()->actionRect(rowOf(screen, fx.paid), 4, a).left(),
                     screen->frame()->actionRect(rowOf(screen, fx.partial), 4, a).left());
        // Edit is at index 2 on the paid row too, although actionsOf() lists it second there: the
        // cell keeps the place of Receive Payment at index 0, which is what holds the other
        // actions in line.
        QCOMPARE(screen->frame()->model()->cell(rowOf(screen, fx.paid), 4).actions.at(2).color, RegisterFrame::editColor());
    }

    // A window is read into the frame's compact table straight from the
    // statement, with the values a listing gives each cell: no map per row is
    // made on the database thread for the window to turn into its table.
    void windowIsHeldCompactlyWithTheListingsValues()
    {
        TestEnv env;
        Fixture fx(env);
        // Values a listing reads its own way: a text account id, empty texts and amounts.
        env.exec(QStringLiteral("INSERT INTO transactions (type, is_pos, account_id, invoice_no, date, total_amount, "
                                "amount_paid, payment_method) VALUES ('Sale', NULL, 'A-17', NULL, NULL, NULL, '250.5', NULL)"));
        // Six sales are listed by now: a limit of 2 stops with more to come, and 100 takes them
        // all.
        for (const int limit : {2, 100}) {
            // Both readings are made in one database call, so nothing can be written between them
            // and a difference can only come from how the rows are read.
            const auto [page, listed] = env.db([limit](DatabaseHandle& db) {
                return std::make_pair(SalesScreenState::fetchSales(db, QString(), std::nullopt, limit),
                                      SaleService::loadSalesPage(db, QString(), std::nullopt, limit));
            });
            // The window arrives in page.table alone; the list of maps stays empty.
            QVERIFY(page.rows.isEmpty());
            QCOMPARE(page.more, listed.more);
            QCOMPARE(page.table.size(), listed.sales.size());
            for (qsizetype i = 0; i < listed.sales.size(); ++i) {
                const Row expected = SalesScreenState::rowOf(listed.sales.at(i));
                const Row got = page.table.row(i);
                // With the keys equal, the loop below, which goes over the expected row only,
                // covers every value and no extra field goes unnoticed.
                QCOMPARE(got.keys(), expected.keys());
                for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                    QVERIFY2(got.value(it.key()) == it.value(), qPrintable(QStringLiteral("row %1, %2").arg(i).arg(it.key())));
            }
        }
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        QVERIFY(screen->frame()->rows().isCompact());
        // The five sales of the fixture and the one just inserted: a null is_pos counts as not
        // POS.
        QCOMPARE(screen->frame()->rows().shownCount(), 6);
        // The inserted sale took the next id after the fixture's last one. It still comes first,
        // so its null date does not push it down.
        QCOMPARE(screen->frame()->rows().shown().first().value("id").toLongLong(), fx.anonymous + 1);
    }

    void searchesPartyAndInvoiceIgnoringCase_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        // INV-001, INV-002, inv-003 and INV-005. The sale without a number is shown as INV-XXXX
        // but is not found, since the search reads the stored text.
        QTest::newRow("invoice prefix") << "inv-" << 4;
        // Two and not three, because POS-1 is also his but is never listed.
        QTest::newRow("customer in capitals") << "RAMESH" << 2;
        QTest::newRow("nothing") << "zzz" << 0;
        // The blank is searched for as it is: it occurs in "Ramesh Traders" and "Gupta Store", two
        // sales each. The sale without a party does not match, although its cell reads "Unknown
        // Party".
        QTest::newRow("untrimmed blank") << " " << 4;
    }
    void searchesPartyAndInvoiceIgnoringCase()
    {
        QFETCH(QString, query);
        QFETCH(int, count);
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        screen->frame()->searchField()->setText(query);
        // The answer comes from the database thread, so the count is waited for, not read at once.
        QTRY_COMPARE(screen->frame()->rows().shown().size(), count);
        if (screen->frame()->rows().shown().isEmpty())
            QCOMPARE(screen->frame()->emptyLabel()->text(), QStringLiteral("No sales bills found."));
    }

    // A long book is read a window at a time: the first window at once, the
    // next as the table scrolls to its end, a search over every sale in SQL.
    void longBookIsReadByWindows()
    {
        TestEnv env;
        // Makes BK-0001 to BK-0450 in one statement. Odd numbers are fully paid and even ones not
        // at all, so the status of any row follows from its number.
        env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
                 "INSERT INTO transactions (type, is_pos, invoice_no, date, total_amount, amount_paid) "
                 "SELECT 'Sale', 0, printf('BK-%04d', i), '2026-01-05', 100, CASE WHEN i % 2 THEN 100 ELSE 0 END FROM n");
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        RegisterFrame* frame = screen->frame();
        // A window holds 200 rows, so 450 sales take three: 200, 200 and 50.
        QCOMPARE(frame->rows().shown().size(), 200);
        QCOMPARE(frame->rows().shown().first().value("invoice_no").toString(), QStringLiteral("BK-0450"));
        QVERIFY(frame->hasMoreRows());

        frame->table()->scrollToBottom();
        QTRY_COMPARE(frame->rows().shown().size(), 400);
        QVERIFY(frame->model()->canFetchMore({}));
        // Asks the model directly, as a view does when it reaches the end of its rows.
        frame->model()->fetchMore({});
        QTRY_COMPARE(frame->rows().shown().size(), 450);
        QVERIFY(!frame->hasMoreRows());
        QVERIFY(!frame->model()->canFetchMore({}));
        QCOMPARE(frame->rows().shown().last().value("invoice_no").toString(), QStringLiteral("BK-0001"));
        // Ids that fall strictly across all 450 rows mean that no window repeated a row or came in
        // the wrong place.
        for (int i = 1; i < 450; ++i)
            QVERIFY(frame->rows().shown().at(i - 1).value("id").toLongLong() > frame->rows().shown().at(i).value("id").toLongLong());
        // Rows of a later window carry their chips and actions.
        QCOMPARE(cellText(screen, 449, 3), QStringLiteral("PAID"));
        // Row 448 is BK-0002, an even number and so unpaid; the row after it is BK-0001.
        QCOMPARE(cellText(screen, 448, 3), QStringLiteral("UDHAR"));
        runAction(screen, 448, "editInvoice");
        SaleFormScreen* form = nullptr;
        // The form is not on top at once, so the assignment is repeated inside the wait until the
        // cast succeeds.
        QTRY_VERIFY((form = qobject_cast<SaleFormScreen*>(stage.nav->top())));
        // The action must open the sale of the row clicked, also for a row that came with the
        // third window.
        QCOMPARE(form->saleId(), std::optional<qint64>(frame->rows().shown().at(448).value("id").toLongLong()));
        stage.nav->pop();
        // The form's close reads the first window again.
        QTRY_COMPARE(frame->rows().shown().size(), 200);
        QVERIFY(frame->hasMoreRows());

        // An invoice far below the first window is found.
        frame->searchField()->setText("bk-0007");
        // BK-0007 is far down in the third window, and only the first is loaded again by now, so
        // the match has to come from the database and not from the rows held.
        QTRY_COMPARE(frame->rows().shown().size(), 1);
        QCOMPARE(frame->rows().shown().first().value("invoice_no").toString(), QStringLiteral("BK-0007"));
        QVERIFY(!frame->hasMoreRows());
        // A search of many matches is itself read by windows.
        frame->searchField()->setText("BK-0");
        // All 450 numbers begin with BK-0, so the result has the same three windows as the full
        // list.
        QTRY_COMPARE(frame->rows().shown().size(), 200);
        QVERIFY(frame->hasMoreRows());
        frame->model()->fetchMore({});
        QTRY_COMPARE(frame->rows().shown().size(), 400);
        frame->model()->fetchMore({});
        QTRY_COMPARE(frame->rows().shown().size(), 450);
    }

    // The end of the table reached while a search is on its way: no window of
    // the former rows joins the search's answer.
    void noWindowJoinsASearchOnItsWay()
    {
        TestEnv env;
        env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                 "INSERT INTO transactions (type, is_pos, invoice_no) SELECT 'Sale', 0, printf('BK-%04d', i) FROM n");
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        RegisterFrame* frame = screen->frame();
        // Created before the search starts, so its signal cannot be missed.
        QSignalSpy searched(frame, &RegisterFrame::searchApplied);
        frame->searchField()->setText("bk-025");
        // Starts the search now, so that the next two lines run while its answer is still on its
        // way.
        QVERIFY(QMetaObject::invokeMethod(frame, "applySearch"));
        // 50 of the 250 sales are not loaded yet, but they belong to the old list, so no more may
        // be fetched until the search has answered.
        QVERIFY(!frame->model()->canFetchMore({}));
        // A view might call this without asking first; it has to do nothing here.
        frame->model()->fetchMore({});
        QTRY_COMPARE(searched.size(), 1);
        // Gives a window requested by mistake the time to arrive, so that it would show in the
        // count below.
        settle();
        QCOMPARE(frame->rows().shown().size(), 1);
        QCOMPARE(frame->rows().shown().first().value("invoice_no").toString(), QStringLiteral("BK-0250"));
    }

    // Opens, searches, clears and more windows that overlap a slow call and
    // each other, in any order: once the database thread is free the register
    // shows the rows of the newest request, never its spinner for good.
    void newestRequestIsShownAfterASlowCall_data()
    {
        // The steps are words run in turn by the test: hold and free block and release the
        // database thread, open, reload and more ask for rows, and "search" is followed by its
        // text.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("first"); // the first invoice shown
        QTest::addColumn<int>("count");
        // The thread is blocked before the screen exists, so its first load is queued ahead of
        // whatever follows.
        const QStringList open{"hold", "open"};
        // Here the first window is loaded before the thread is blocked again, so the later
        // requests meet a register that already shows rows.
        const QStringList opened{"open", "free", "hold"};
        QTest::newRow("search while it opens") << open + QStringList{"search bk-0007"} << "BK-0007" << 1;
        QTest::newRow("search finding nothing while it opens") << open + QStringList{"search zzz"} << "" << 0;
        QTest::newRow("two searches while it opens")
            << open + QStringList{"search bk-0007", "search bk-0010"} << "BK-0010" << 1;
        // "search " with nothing after it clears the search. The full list is back, with the first
        // 200 of 250 sales.
        QTest::newRow("search and clear while it opens")
            << open + QStringList{"search bk-0007", "search "} << "BK-0250" << 200;
        QTest::newRow("search while it opens, clear after")
            << open + QStringList{"search bk-0007", "free", "search "} << "BK-0250" << 200;
        // A reload is a newer request than the search and reads all sales, so the search's single
        // match must not replace it.
        QTest::newRow("search while it opens, reload after")
            << open + QStringList{"search bk-0007", "reload"} << "BK-0250" << 200;
        QTest::newRow("search while it reloads") << opened + QStringList{"reload", "search bk-0007"} << "BK-0007" << 1;
        QTest::newRow("reload while a search is on its way")
            << opened + QStringList{"search bk-0007", "reload"} << "BK-0250" << 200;
        QTest::newRow("two searches on their way")
            << opened + QStringList{"search bk-0007", "search bk-0010"} << "BK-0010" << 1;
        // The requested window belongs to the unsearched list; if it were added to the answer, the
        // count would be 51 and not 1.
        QTest::newRow("search while a window is on its way")
            << opened + QStringList{"more", "search bk-0007"} << "BK-0007" << 1;
    }
    void newestRequestIsShownAfterASlowCall()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, first);
        QFETCH(int, count);
        TestEnv env;
        env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                 "INSERT INTO transactions (type, is_pos, invoice_no) SELECT 'Sale', 0, printf('BK-%04d', i) FROM n");
        ScreenStage stage;
        // Declared after the environment and the stage, so it is destroyed before them and the
        // thread is released before they are torn down.
        SlowCall slow;
        SalesScreen* screen = nullptr;
        for (const QString& step : steps) {
            if (step == QLatin1String("hold")) {
                slow.hold();
            } else if (step == QLatin1String("free")) {
                slow.free();
            } else if (step == QLatin1String("open")) {
                screen = stage.push<SalesScreen>();
            } else if (step == QLatin1String("reload")) {
                screen->fetchSales();
            } else if (step == QLatin1String("more")) {
                // With 200 of 250 sales loaded there must be a window left, or the step would ask
                // for nothing.
                QVERIFY(screen->frame()->model()->canFetchMore({}));
                screen->frame()->model()->fetchMore({});
            } else {
                QVERIFY(step.startsWith(QLatin1String("search ")));
                // "search " is seven characters long; what follows is the text, which may be
                // empty.
                screen->frame()->searchField()->setText(step.mid(7));
                // Called directly, so that each search is queued at its own place among the steps.
                screen->frame()->applySearch();
            }
        }
        // Ends whatever is still held and waits for the answers, so the checks below can read the
        // screen without waiting.
        slow.free();
        RegisterFrame* frame = screen->frame();
        QVERIFY(!frame->isLoading());
        QCOMPARE(frame->rows().shown().size(), count);
        // Just one of the table and the empty label may show. If both are hidden, the register is
        // still stuck on its spinner.
        QCOMPARE(frame->table()->isVisible(), count > 0);
        QCOMPARE(frame->emptyLabel()->isVisible(), count == 0);
        if (count > 0)
            QCOMPARE(frame->rows().shown().first().value("invoice_no").toString(), first);
    }

    // Follows one receipt through all it touches: the dialog, the notice, the row's status and
    // actions, the sale, the customer's balance, both ledger lines and the voucher.
    void receiptTurnsPartialIntoPaid()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        runAction(screen, rowOf(screen, fx.partial), "receivePayment");
        auto* dialog = visibleIn<ReceiptDialog>(screen);
        QVERIFY(dialog);
        // What is open is the total less what was paid: 1000 - 400 = 600. The dialog offers that
        // sum as the amount, so the receipt can be taken without typing.
        QCOMPARE(dialog->findChild<QLabel*>("pendingAmount")->text(), QStringLiteral("Pending Amount: ₹600.00"));
        QCOMPARE(dialog->findChild<QLabel*>("customerName")->text(), QStringLiteral("Customer: Ramesh Traders"));
        QCOMPARE(dialog->amountEdit()->text(), QStringLiteral("600.00"));
        QCOMPARE(dialog->methodBox()->count(), 2);
        dialog->findChild<QPushButton*>("receiveNow")->click();
        // The fixture has no cash account, so the receipt creates one and the notice says so.
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Payment Received! The account Cash-in-Hand was made to hold this money."));
        QCOMPARE(Notice::last().kind, NoticeKind::Success);
        QTRY_VERIFY(!visibleIn<ReceiptDialog>(screen));
        // The register reads its rows again after the receipt; the status is checked only once
        // that is done.
        QTRY_VERIFY(!screen->frame()->isLoading());
        QCOMPARE(cellText(screen, rowOf(screen, fx.partial), 3), QStringLiteral("PAID"));
        QVERIFY(!actionsOf(screen->frame(), rowOf(screen, fx.partial), 4).contains("Receive Payment"));
        // The receipt is added to what was paid before: 400 + 600.
        QCOMPARE(env.query("SELECT amount_paid FROM transactions WHERE id = ?", {fx.partial}).first().value("amount_paid").toDouble(),
                 1000.0);
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = ?", {fx.ramesh}).first().value("current_balance").toDouble(),
                 0.0);
        // The customer's line; the cash's own line stands beside it.
        const Rows ledger = env.query("SELECT * FROM party_ledgers WHERE ref_id = ? AND account_id = ?", {fx.partial, fx.ramesh});
        QCOMPARE(ledger.size(), 1);
        // The cash account's line is a debit of the same 600 that the customer's line holds as a
        // credit.
        QCOMPARE(env.query("SELECT * FROM party_ledgers WHERE ref_id = ? AND ref_type = 'Receipt (Money)' AND debit = 600",
                           {fx.partial}).size(), 1);
        QCOMPARE(ledger.first().value("credit").toDouble(), 600.0);
        QCOMPARE(ledger.first().value("particulars").toString(), QStringLiteral("Receipt against INV-002"));
        const Rows entries = env.query("SELECT e.type, e.amount FROM voucher_entries e JOIN vouchers v ON v.id = e.voucher_id "
                                       "WHERE v.type = 'Receipt'");
        // One entry only, the credit; the receipt writes no debit entry beside it in the voucher.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value("type").toString(), QStringLiteral("Cr"));
    }

    void badAmountsAreRefused_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("text") << "abc";
        QTest::newRow("empty") << "";
    }
    void badAmountsAreRefused()
    {
        QFETCH(QString, amount);
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        // The dialog is opened straight from the row's data, without going through the action in
        // the table.
        ReceiptDialog* dialog = screen->showPaymentDialog(screen->frame()->rows().shown().at(rowOf(screen, fx.udhar)));
        dialog->amountEdit()->setText(amount);
        dialog->findChild<QPushButton*>("receiveNow")->click();
        QCOMPARE(Notice::last().text, QStringLiteral("Enter a valid amount"));
        QCOMPARE(Notice::last().kind, NoticeKind::Info);
        // If the receipt had been sent all the same, its write would be finished by now and show
        // in the checks below.
        settle();
        QVERIFY(dialog->isVisible());
        // The dialog must not be left busy after a refusal, or the user could not correct the
        // amount and try again.
        QVERIFY(!dialog->isProcessing());
        QCOMPARE(env.query("SELECT amount_paid FROM transactions WHERE id = ?", {fx.udhar}).first().value("amount_paid").toDouble(), 0.0);
        QCOMPARE(env.query("SELECT id FROM vouchers").size(), 0);
        // Only its buttons close it: Escape does what "Cancel" does, writing nothing. The amount was
        // changed, so leaving asks first, and Discard closes it.
        QPointer<ReceiptDialog> guard(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        OverlayHost* asked = nullptr;
        QTRY_VERIFY((asked = discardQuestion(&stage.window)));
        // Escape alone does not close the dialog: it stays visible behind the question until that
        // is answered.
        QVERIFY(guard && guard->isVisible());
        QTest::mouseClick(shownButton(asked, QStringLiteral("discard")), Qt::LeftButton);
        // Closing may hide the dialog or also delete it. The guard becomes null on deletion, so
        // the check works in both cases.
        QTRY_VERIFY(!guard || !guard->isVisible());
        settle();
        QCOMPARE(env.query("SELECT id FROM vouchers").size(), 0);
    }

    void receiptWithoutCustomerWritesOnlyTheVoucher()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        ReceiptDialog* dialog = screen->showPaymentDialog(screen->frame()->rows().shown().at(rowOf(screen, fx.anonymous)));
        // More than the 300 that the sale has open. The amount is taken as typed, and 500 is
        // stored as paid.
        dialog->amountEdit()->setText("500");
        dialog->findChild<QPushButton*>("receiveNow")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Payment Received! The account Cash-in-Hand was made to hold this money."));
        QCOMPARE(env.query("SELECT amount_paid FROM transactions WHERE id = ?", {fx.anonymous}).first().value("amount_paid").toDouble(),
                 500.0);
        QCOMPARE(env.query("SELECT id FROM vouchers").size(), 1);
        // The voucher is written without an entry, since there is no party's account to credit.
        QCOMPARE(env.query("SELECT id FROM voucher_entries").size(), 0);
        // No party's line: the one line is the cash's.
        QCOMPARE(env.query("SELECT p.id FROM party_ledgers p JOIN accounts a ON a.id = p.account_id WHERE a.type = 'Cash' "
                           "AND p.debit = 500").size(), 1);
        // One line in the whole ledger, so the cash line counted just above is the only one.
        QCOMPARE(env.query("SELECT id FROM party_ledgers").size(), 1);
    }

    // Goes through the question twice: first Cancel, which must leave the sale in place, then
    // Delete.
    void deleteAsksThenReversesStockAndBalance()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        runAction(screen, rowOf(screen, fx.udhar), "deleteInvoice");
        auto* confirm = visibleIn<QDialog>(screen);
        QVERIFY(confirm);
        QVERIFY(confirm->findChild<QPushButton*>("cancel"));
        confirm->findChild<QPushButton*>("cancel")->click();
        // Waits before looking, so that a deletion started by mistake would have reached the
        // table.
        settle();
        QCOMPARE(env.query("SELECT id FROM transactions WHERE id = ?", {fx.udhar}).size(), 1);

        runAction(screen, rowOf(screen, fx.udhar), "deleteInvoice");
        confirm = visibleIn<QDialog>(screen);
        QVERIFY(confirm);
        confirm->findChild<QPushButton*>("delete")->click();
        QTRY_COMPARE(Notice::last().text, QStringLiteral("Bill deleted successfully"));
        // The row leaves the register only when it has read its rows again, so this is waited for
        // as well.
        QTRY_COMPARE(rowOf(screen, fx.udhar), -1);
        QCOMPARE(env.query("SELECT id FROM transactions WHERE id = ?", {fx.udhar}).size(), 0);
        // The 5 sold go back into stock: 50 + 5.
        QCOMPARE(env.query("SELECT quantity FROM inventory WHERE product_id = ?", {fx.rice}).first().value("quantity").toDouble(), 55.0);
        // The unpaid 500 is taken off the customer's balance, 500 - 500.
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = ?", {fx.gupta}).first().value("current_balance").toDouble(),
                 0.0);
    }

    void newSaleOpensTheFormAndReloadsAfter()
    {
        TestEnv env;
        Fixture fx(env);
        ScreenStage stage;
        SalesScreen* screen = openRegister(stage);
        // The search narrows the list to two rows, so the return to the full list after the form
        // closes can be told apart.
        screen->frame()->searchField()->setText("ramesh");
        QTRY_COMPARE(screen->frame()->rows().shown().size(), 2);
        screen->findChild<QPushButton*>("newSale")->click();
        SaleFormScreen* form = nullptr;
        QTRY_VERIFY((form = qobject_cast<SaleFormScreen*>(stage.nav->top())));
        // Written behind the register's back while the form is open; it can only appear if the
        // register reads again when the form closes.
        env.insert("transactions", {{"type", "Sale"}, {"is_pos", 0}, {"invoice_no", "INV-NEW"}});
        stage.nav->pop();
        // The five listed sales and the new one.
        QTRY_COMPARE(screen->frame()->rows().shown().size(), 6); // every row, though the search holds text
        runAction(screen, rowOf(screen, fx.partial), "editInvoice");
        QTRY_VERIFY((form = qobject_cast<SaleFormScreen*>(stage.nav->top())));
        // The edit action passes on the id of its row, so the form opens the stored sale and not a
        // new one.
        QCOMPARE(form->saleId(), std::optional<qint64>(fx.partial));
    }
};

// The tests create widgets, so they need the QApplication that this macro sets up when Qt Widgets
// is in use.
QTEST_MAIN(TestSalesScreen)
#include "tst_sales_screen.moc"
