/*
 * Runs the till, register and history screens in a real window over a test database, and judges
 * them by their widgets, their notices and the rows they leave in SQL. A screen test builds a
 * Shop, then a ScreenStage, pushes a screen and waits for its load before touching it, since
 * products and register status arrive through the event loop. Results that come later are polled
 * with the QTRY macros, while plain compares demand the result at once. The last notice is shared
 * between screens, so a test that needs to see a fresh one resets it first.
 */
#include "services/pos_service.h"
#include "support/narrow_fit.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "views/pos/pos_history_screen.h"
#include "views/pos/pos_register_screen.h"
#include "views/pos/pos_terminal_screen.h"
#include "views/pos/pos_widgets.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QListWidget>
#include <QtTest>

namespace {

// Two customers (the walk-in one is billed by default) and three products
// with barcodes; rice has stock rows in two godowns.
struct Shop {
    // Declared first so that it is ready when the constructor inserts through it. In the tests the
    // shop also stands before the stage, and locals are destroyed in reverse order, so the stage
    // goes before the database.
    TestEnv env;
    // The ids the inserts returned, kept so that tests can compare them and put them into SQL
    // instead of assuming numbers.
    qint64 sharma = 0;
    qint64 walkIn = 0;

    Shop()
    {
        sharma = env.insert("accounts", Row{{"name", "Sharma Store"}, {"type", "Customer"}});
        walkIn = env.insert("accounts", Row{{"name", "Walk-in Customer"}, {"type", "Customer"}});
        // Rice alone has a GST rate here. The carts below still total plain sale prices, 50 for
        // one Rice, as the GST toggle starts off.
        env.insert("products", Row{{"id", 1}, {"name", "Rice"}, {"sale_price", 50.0}, {"default_gst_rate", 18.0},
                                   {"barcode", "890100"}, {"is_active", 1}});
        // Dal and Oil carry the same barcode on purpose, so that scanning it has no single answer.
        // Neither has a stock row, so a sale of Dal starts from nothing.
        env.insert("products", Row{{"id", 2}, {"name", "Dal"}, {"sale_price", 100.0}, {"barcode", "Ab-1"}, {"is_active", 1}});
        env.insert("products", Row{{"id", 3}, {"name", "Oil"}, {"sale_price", 150.0}, {"barcode", "Ab-1"}, {"is_active", 1}});
        // The terminal shows the sum over both rows, 10 + 2.5 = 12.5, while the history test reads
        // the row of branch 0 alone.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", 1}, {"quantity", 10.0}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 2}, {"product_id", 1}, {"quantity", 2.5}});
    }
    // Reads one number. The query must give at least one row, as first() on an empty list is not
    // allowed, and should select a single column so that there is no doubt which value is read.
    double value(const QString& sql) { return env.query(sql).first().first().toDouble(); }
};

// Returns a terminal whose catalogue is there, so that callers may use its rows straight away.
// QVERIFY cannot stand here because it returns without a value; a load that takes too long
// therefore only logs a warning, and the caller's own checks fail after it.
PosTerminalScreen* openTerminal(ScreenStage& stage)
{
    auto* t = stage.push<PosTerminalScreen>();
    if (!QTest::qWaitFor([t] { return !t->state().isLoading; }))
        qWarning("the terminal did not load");
    return t;
}

// The gap after each tile of the terminal's grid, within its cell.
constexpr int kTileGap = 12;

// More products after the shop's three, up to `last`.
void addProducts(Shop& shop, int last)
{
    // Ids go on from 4, since the shop has taken 1 to 3. With `last` at 12 the catalogue holds 12
    // products in all, priced from 40 to 120 for the added ones; with `last` below 4 nothing is
    // added.
    for (int id = 4; id <= last; ++id)
        shop.env.insert("products", Row{{"id", id}, {"name", QString("Item %1").arg(id)}, {"sale_price", 10.0 * id},
                                        {"is_active", 1}});
}

// Types like a wedge scanner: the characters, then Return as a key of its own. The text goes in
// after whatever the field already holds, so a caller that wants only its own text relies on the
// field having been emptied.
void typeAndEnter(QLineEdit* field, const QString& text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// What a clerk opens over the till as its catalogue is shown.
enum class OverTill { Nothing, CustomerSheet, ClearCartQuestion, CartSheet, CameraPage };

} // namespace

// Lets the enum travel through a QVariant, which the data columns and QFETCH need. It specialises
// a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(OverTill)

class TestPosScreens : public QObject {
    Q_OBJECT

private slots:
    void terminalOpensWithDefaultCustomerAndGrid()
    {
        Shop shop;
        ScreenStage stage;
        PosTerminalScreen* t = openTerminal(stage);
        // Nobody has chosen a customer yet, so this name can only come from the screen's own
        // default.
        QCOMPARE(t->state().customerName, QString("Walk-in Customer"));
        QVERIFY(t->state().billNo.startsWith("POS-"));
        QCOMPARE(t->grid()->model()->rowCount(), 3);
        // Polled because the terminal gives its search the focus a moment after the catalogue is
        // shown, not together with it.
        QTRY_VERIFY(t->searchField()->hasFocus());
        QCOMPARE(t->findChild<QPushButton*>("customerBox")->text(), QString("Walk-in Customer"));
        // The wedge scanner's keystrokes narrow the grid while typed.
        QTest::keyClicks(t->searchField(), "ri");
        // Of Rice, Dal and Oil only Rice holds "ri", and it matches despite the capital. The count
        // is compared without waiting, so the filter has to follow each key directly.
        QCOMPARE(t->grid()->model()->rowCount(), 1);
    }

    // The customer list opens under the keys: a typed letter finds the row
    // and Enter chooses it, as a click does.
    void customerIsChosenByKeys()
    {
        Shop shop;
        ScreenStage stage;
        // Qt reports a focus widget only while one of the program's windows is active. Without
        // this wait the focus checks below could see null however the picker behaves.
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        PosTerminalScreen* t = openTerminal(stage);
        QCOMPARE(t->state().customerName, QString("Walk-in Customer"));
        t->openCustomerPicker();
        QListWidget* list = nullptr;
        // The assignment sits inside the condition so that every retry looks at the focus afresh;
        // the cast gives null until a list widget has it. The doubled parentheses mark the
        // assignment as meant.
        QTRY_VERIFY((list = qobject_cast<QListWidget*>(QApplication::focusWidget())));
        QCOMPARE(list->objectName(), QString("customerList"));
        // Typing in an item view moves the current row to the one whose text starts with the typed
        // letters. "Sh" fits Sharma Store and not Walk-in Customer.
        QTest::keyClicks(list, "Sh");
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(t->state().customerName, QString("Sharma Store"));
        QCOMPARE(t->state().customerId, shop.sharma);
        QTRY_VERIFY(!list->isVisible());
    }

    // A clerk who moves the focus before the catalogue arrives keeps it there.
    void loadingLeavesAMovedFocusAlone()
    {
        Shop shop;
        ScreenStage stage;
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        // Pushed directly, not through openTerminal(), because the Tab below has to arrive while
        // the screen is still loading. The check on the next line makes sure that it is.
        auto* t = stage.push<PosTerminalScreen>();
        QVERIFY(t->state().isLoading);
        QTest::keyClick(t->window(), Qt::Key_Tab);
        // A QPointer turns null if its widget is deleted, so a focus widget lost during the load
        // fails the compare instead of leaving a dangling pointer.
        QPointer<QWidget> chosen = QApplication::focusWidget();
        QVERIFY(chosen);
        QVERIFY(QTest::qWaitFor([t] { return !t->state().isLoading; }));
        // Longer than the 300 ms after which the till focuses its search, so a focus taken late
        // would show here.
        QTest::qWait(450);
        QCOMPARE(QApplication::focusWidget(), chosen.data());
        QVERIFY(!t->searchField()->hasFocus());
    }

    // What opens over the till as its catalogue is shown, before the till
    // gives its search the focus, keeps the focus its opening gave it past
    // that moment; with nothing over it, the search has the focus.
    void whatOpensAtLoadKeepsTheFocus_data()
    {
        QTest::addColumn<OverTill>("over");
        QTest::addColumn<QSize>("size");
        QTest::newRow("nothing") << OverTill::Nothing << QSize(1280, 800);
        QTest::newRow("the customer sheet") << OverTill::CustomerSheet << QSize(1280, 800);
        QTest::newRow("the clear-cart question") << OverTill::ClearCartQuestion << QSize(1280, 800);
        // At 600 wide the cart has no place beside the grid and opens as a sheet, which is why
        // this row alone has another window size.
        QTest::newRow("the cart sheet of a narrow window") << OverTill::CartSheet << QSize(600, 900);
        QTest::newRow("the camera page pushed") << OverTill::CameraPage << QSize(1280, 800);
    }
    void whatOpensAtLoadKeepsTheFocus()
    {
        QFETCH(OverTill, over);
        QFETCH(QSize, size);
        Shop shop;
        ScreenStage stage(ScreenStage::BlankBase, size);
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        // Built by hand, since stage.push() would already start the screen: the handler for
        // ready() must be connected before the push, or the signal could pass unheard.
        auto* t = new PosTerminalScreen;
        connect(t, &PosTerminalScreen::ready, t, [t, over] {
            // These two act on the cart, so a Rice line goes in first. The customer sheet and the
            // camera page are opened over an empty cart.
            if (over == OverTill::ClearCartQuestion || over == OverTill::CartSheet)
                t->addToCart(t->state().catalogue.products.row(0));
            switch (over) {
            case OverTill::Nothing: break;
            case OverTill::CustomerSheet: t->openCustomerPicker(); break;
            case OverTill::ClearCartQuestion: t->clearCartAsking(); break;
            case OverTill::CartSheet: t->openCartSheet(); break;
            case OverTill::CameraPage: t->scanBarcodeCamera(); break;
            }
        });
        stage.pushScreen(t);
        QVERIFY(QTest::qWaitFor([t] { return !t->state().isLoading; }));
        // With nothing opened there is no area to look into. The search is expected to get its
        // delayed focus, and the rest of the test does not apply.
        if (over == OverTill::Nothing) {
            QTRY_COMPARE(QApplication::focusWidget(), t->searchField());
            return;
        }
        // Looks the opened thing up anew on each call, so the same lambda serves for waiting until
        // it appears and for proving later that it is still there. The camera is a page on the
        // navigator, not an overlay, hence the test for a top page other than the till.
        const auto opened = [&]() -> QWidget* {
            switch (over) {
            case OverTill::CustomerSheet: return visibleIn<OverlayHost>(t, "customerPicker");
            case OverTill::ClearCartQuestion: return visibleIn<OverlayHost>(t, "confirmDialog");
            case OverTill::CartSheet: return visibleIn<OverlayHost>(t, "cartSheet");
            case OverTill::CameraPage: return stage.nav->top() != t ? stage.nav->top() : nullptr;
            case OverTill::Nothing: break;
            }
            return nullptr;
        };
        // On something inside, not on the page or panel itself while it places its focus.
        const auto focusIn = [](const QWidget* area) {
            // A null area gives false, so this can be polled before anything has opened.
            const QWidget* focus = QApplication::focusWidget();
            return area && focus && focus != area && area->isAncestorOf(focus);
        };
        QTRY_VERIFY(focusIn(opened()));
        const QPointer<QWidget> given = QApplication::focusWidget();
        // Past the till's 300 ms focus after its catalogue.
        QTest::qWait(400);
        // Checked before the focus, because a sheet that had closed meanwhile would make the next
        // compare say little about who took the focus.
        QVERIFY(opened());
        QCOMPARE(QApplication::focusWidget(), given.data());
        QVERIFY(!t->searchField()->hasFocus());
    }

    void scannerTypesIntoSearchAndEnterAdds()
    {
        Shop shop;
        ScreenStage stage;
        PosTerminalScreen* t = openTerminal(stage);
        // A full code followed by Enter adds the product, then clears the search, which brings the
        // grid back from the match to all three products.
        typeAndEnter(t->searchField(), "890100");
        QCOMPARE(t->state().cart.lines.size(), 1);
        // The line carries the stock of all godowns together, 10 + 2.5, not that of a single
        // branch.
        QCOMPARE(t->state().cart.lines.first().product.value("stock").toDouble(), 12.5);
        QVERIFY(t->searchField()->text().isEmpty());
        QCOMPARE(t->grid()->model()->rowCount(), 3);
        typeAndEnter(t->searchField(), "Ab-1"); // two products share it
        QCOMPARE(Notice::last().text, QString("Barcode not found"));
        // One digit off Rice's code: Enter wants the whole barcode, and a near match adds nothing.
        typeAndEnter(t->searchField(), "890101");
        QCOMPARE(Notice::last().text, QString("Barcode not found"));
        QCOMPARE(t->state().cart.lines.size(), 1);
        // The notice of the failed scan would otherwise still be the last one, and the check that
        // blanks give no notice could not pass.
        Notice::resetLast();
        // Blanks alone are no code: no lookup, no notice, and the text stays. That it reads
        // exactly three blanks also shows that the failed scans before it had emptied the field.
        typeAndEnter(t->searchField(), "   ");
        QVERIFY(Notice::last().text.isEmpty());
        QCOMPARE(t->searchField()->text(), QString("   "));
        // The notice is read only after the second call, so it speaks for "nothing". This path has
        // its own wording, longer than that of the search field.
        t->scannedCode("-1");
        t->scannedCode("nothing");
        QCOMPARE(Notice::last().text, QString("Barcode not found in database"));
        t->scannedCode("890100");
        // Rice was already in the cart from the first scan, so the same code raises that line from
        // 1 to 2 and adds no second line.
        QCOMPARE(t->state().cart.lines.first().qty, 2.0);
    }

    void checkoutShowsSuccessAndNewOrderClears()
    {
        Shop shop;
        // The sale is booked on the open register row, and the total_online_sales check at the end
        // reads that row, so a shift has to exist before the checkout.
        shop.env.db([](DatabaseHandle& db) { PosService::openShift(db, 1, "100", QDateTime::currentDateTime()); });
        ScreenStage stage;
        PosTerminalScreen* t = openTerminal(stage);
        auto* confirm = t->findChild<QPushButton*>("confirmPrint");
        QVERIFY(!confirm->isEnabled());
        // The same product twice makes one line of quantity 2, so the total is 2 x 100 = 200 and
        // the cart size checked later is 1.
        t->addToCart(t->state().catalogue.products.row(1));
        t->addToCart(t->state().catalogue.products.row(1));
        QCOMPARE(t->findChild<QLabel*>("grandTotal")->text(), QString("₹200.00"));
        // The card button stores the mode "Bank", and such a sale counts as online in the
        // register, not as cash.
        t->findChild<QPushButton*>("payCard")->click();
        QCOMPARE(t->state().payMode, QString("Bank"));
        // Taken before the checkout because the new order resets the bill; it is compared with the
        // invoice number stored in the database.
        const QString number = t->state().billNo;
        QVERIFY(confirm->isEnabled());
        confirm->click();
        OverlayHost* dialog = nullptr;
        QTRY_VERIFY((dialog = visibleIn<OverlayHost>(t, "orderCompleteDialog")));
        QCOMPARE(dialog->findChild<QLabel*>("orderSummary")->text(), QString("₹200.00 via Bank."));
        QTest::keyClick(dialog, Qt::Key_Escape); // only its buttons close it
        QVERIFY(dialog->isVisible());
        QCOMPARE(t->state().cart.lines.size(), 1); // kept under the dialog
        // The cart, kept until now, is emptied by this button, and the payment mode falls back
        // from Bank to Cash for the next customer.
        dialog->findChild<QPushButton*>("newOrder")->click();
        QVERIFY(t->state().cart.lines.isEmpty());
        QVERIFY(t->state().billNo != number || t->state().billNo.startsWith("POS-"));
        QCOMPARE(t->state().payMode, QString("Cash"));
        QCOMPARE(shop.value("SELECT total_online_sales FROM pos_registers"), 200.0);
        QCOMPARE(shop.env.query("SELECT invoice_no FROM transactions WHERE is_pos = 1").first().value("invoice_no").toString(),
                 number);
        // Dal had no stock row, so selling two leaves one at 0 - 2 = -2. Selling below zero is
        // allowed, not refused.
        QCOMPARE(shop.value("SELECT quantity FROM inventory WHERE product_id = 2"), -2.0);
    }

    void narrowWindowShowsTheBarAndSheet()
    {
        Shop shop;
        ScreenStage stage(ScreenStage::BlankBase, QSize(600, 900));
        PosTerminalScreen* t = openTerminal(stage);
        auto* process = t->findChild<QPushButton*>("processOrder");
        QTRY_VERIFY(process->isVisible());
        QVERIFY(!process->isEnabled());
        // updateCartQty() takes a change, not a new quantity: Rice goes 1 + 1 = 2. Below, Dal goes
        // 1 + 2 = 3, and the bar counts pieces over all lines, 2 + 3 = 5, not the two lines.
        t->addToCart(t->state().catalogue.products.row(0));
        t->updateCartQty(0, 1);
        QTRY_COMPARE(t->findChild<QLabel*>("itemsInCart")->text(), QString("2 Items in Cart"));
        t->addToCart(t->state().catalogue.products.row(1));
        t->updateCartQty(1, 2);
        QTRY_COMPARE(t->findChild<QLabel*>("itemsInCart")->text(), QString("5 Items in Cart"));
        process->click();
        OverlayHost* sheet = nullptr;
        QTRY_VERIFY((sheet = visibleIn<OverlayHost>(t, "cartSheet")));
        QVERIFY(sheet->findChild<QPushButton*>("confirmPrint"));
        // Toggled on the screen while the sheet is open, to show that the sheet's button follows
        // the terminal's state and keeps none of its own.
        t->toggleGst();
        QCOMPARE(sheet->findChild<QPushButton*>("gstToggle")->isChecked(), true);
    }

    void registerOpensAndClosesAShift()
    {
        Shop shop;
        ScreenStage stage;
        auto* screen = stage.push<PosRegisterScreen>();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->isRegisterOpen());
        // With no shift open the field offers "0", which the test replaces by the float of 500.
        QCOMPARE(screen->openingCashField()->text(), QString("0"));
        screen->openingCashField()->setText("500");
        screen->findChild<QPushButton*>("openShift")->click();
        QTRY_VERIFY(screen->isRegisterOpen());
        QCOMPARE(Notice::last().text, QString("Shift Opened Successfully!"));
        // A cash sale of 250.5 and an online one of 99 at the counter, then a reload.
        shop.env.exec("UPDATE pos_registers SET total_cash_sales = 250.5, total_online_sales = 99");
        // The totals were written behind the screen's back, so it has to read them again. The
        // drawer should then hold the opening cash plus cash sales, 500 + 250.5 = 750.50; the 99
        // paid online never reaches it and stands on its own card.
        screen->fetchRegisterStatus();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->countedCashField()->text(), QString("750.50"));
        QCOMPARE(screen->findChild<PosMetricCard*>("metric_Expected Drawer")->amountText(), QString("₹750.50"));
        QCOMPARE(screen->findChild<PosMetricCard*>("metric_Online/UPI")->amountText(), QString("₹99.00"));
        QVERIFY(screen->findChild<QLabel*>("openedAt")->text().startsWith("Opened At: "));

        // An empty count is refused with a notice before any question is asked, so no dialog may
        // be visible.
        screen->countedCashField()->clear();
        screen->findChild<QPushButton*>("closeShiftEndDay")->click();
        QCOMPARE(Notice::last().text, QString("Please enter the actual cash counted."));
        QVERIFY(!visibleIn<QDialog>(screen));
        // 5.50 less than the expected 750.50. A difference does not stop the closing; the count is
        // stored as typed.
        screen->countedCashField()->setText("745");
        screen->findChild<QPushButton*>("closeShiftEndDay")->click();
        QDialog* ask = nullptr;
        QTRY_VERIFY((ask = visibleIn<QDialog>(screen)));
        // The orange clock-and-lock before the title, the orange button.
        QCOMPARE(ask->findChild<QLabel*>("dialogIcon")->property("icon").toString(), QString("lock_clock"));
        QCOMPARE(ask->findChild<QPushButton*>("closeShift")->property("variant").toString(), QString("orange"));
        ask->findChild<QPushButton*>("closeShift")->click();
        // The closing runs through the event loop, so both the state and the reload after it are
        // awaited before the notice and the row are read.
        QTRY_VERIFY(!screen->isRegisterOpen());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(Notice::last().text, QString("Shift Closed Successfully!"));
        QCOMPARE(screen->openingCashField()->text(), QString("500"));
        const Row row = shop.env.query("SELECT * FROM pos_registers").first();
        // The row keeps the counted 745, not the expected 750.50, and closing leaves the sales
        // total as it was.
        QCOMPARE(row.value("closing_cash_balance").toDouble(), 745.0);
        QCOMPARE(row.value("total_cash_sales").toDouble(), 250.5);
    }

    // A shift that cannot be written shows the one failure wording, once,
    // whether it is being opened or closed.
    void shiftFailureShowsTheOneWording_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("open") << false;
        QTest::newRow("close") << true;
    }
    void shiftFailureShowsTheOneWording()
    {
        QFETCH(bool, closing);
        Shop shop;
        ScreenStage stage;
        auto* screen = stage.push<PosRegisterScreen>();
        QTRY_VERIFY(!screen->isLoading());
        if (closing) {
            screen->openingCashField()->setText("500");
            screen->findChild<QPushButton*>("openShift")->click();
            // Waits for the open shift and for the end of loading, so that no query of the opening
            // is still under way when the table is renamed.
            QTRY_VERIFY(screen->isRegisterOpen());
            QTRY_VERIFY(!screen->isLoading());
        }
        // Takes the table away to get a real database error. In the closing case this must come
        // after the shift is opened, as the opening needs the same table.
        shop.env.exec("ALTER TABLE pos_registers RENAME TO pos_registers_gone");
        // Drops the notice of the successful opening, so the wait below ends only on the notice of
        // the failure.
        Notice::resetLast();
        if (closing) {
            screen->countedCashField()->setText("745");
            screen->findChild<QPushButton*>("closeShiftEndDay")->click();
            QDialog* ask = nullptr;
            QTRY_VERIFY((ask = visibleIn<QDialog>(screen)));
            ask->findChild<QPushButton*>("closeShift")->click();
        } else {
            screen->openingCashField()->setText("500");
            screen->findChild<QPushButton*>("openShift")->click();
        }
        QTRY_VERIFY(!Notice::last().text.isEmpty());
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        // The prefix must be there exactly once; a layer that adds it to a text already carrying
        // it would give "Error: Error: ".
        QVERIFY2(Notice::last().text.startsWith("Error: ") && !Notice::last().text.startsWith("Error: Error: "),
                 qPrintable(Notice::last().text));
        // A failed write leaves the shift as it was: still closed after a failed opening, still
        // open after a failed closing. Both come down to the value of `closing`.
        QCOMPARE(screen->isRegisterOpen(), closing);
    }

    void launchOpensTheTerminal()
    {
        Shop shop;
        // Opened through the service and not by the screen, so the register screen has to find the
        // running shift when it loads and offer the launch button.
        shop.env.db([](DatabaseHandle& db) { PosService::openShift(db, 1, "0", QDateTime::currentDateTime()); });
        ScreenStage stage;
        auto* screen = stage.push<PosRegisterScreen>();
        QTRY_VERIFY(screen->isRegisterOpen());
        screen->findChild<QPushButton*>("launchPosTerminal")->click();
        QTRY_VERIFY(qobject_cast<PosTerminalScreen*>(stage.nav->top()));
    }

    void tilePicturesAreFetchedOnceAndUnsafeOnesNever()
    {
        // A proxy set on the machine could swallow requests to the loopback address, so the
        // program is told to use none.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QByteArray png;
        {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::red);
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        // A server on this machine's loopback answering every request with the picture.
        QTcpServer server;
        // No port is given, so the system picks a free one and test runs do not collide. The
        // address below takes the number from serverPort().
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int requests = 0;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // `socket` is copied because the loop's variable is gone by the time data arrives.
                // The counter and the picture are taken by reference and outlive the handler's
                // use.
                connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                    // The blank line ends the headers of an HTTP request; a read without it is not
                    // answered or counted.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(png.size()) + "\r\n\r\n" + png);
                    // Closes only after the written bytes have gone out, so the picture is not cut
                    // short.
                    socket->disconnectFromHost();
                });
            }
        });
        PosTileImages images;
        // Made before the first request, since a spy records only what is emitted after it was set
        // up.
        QSignalSpy arrived(&images, &PosTileImages::arrived);
        const QString url = QStringLiteral("http://127.0.0.1:%1/rice.png").arg(server.serverPort());
        QVERIFY(images.image(url).isNull()); // the placeholder while it loads
        QVERIFY(arrived.wait(10000));
        // Asked twice, yet the server must have seen one request: once arrived, the picture comes
        // from what is kept.
        QCOMPARE(images.image(url).size(), QSize(40, 30));
        QCOMPARE(images.image(url).size(), QSize(40, 30));
        QCOMPARE(requests, 1);
        // Addresses from stored data that are not http/https are never fetched.
        QVERIFY(images.image(QStringLiteral("file:///etc/hosts")).isNull());
        QVERIFY(images.image(QStringLiteral("ftp://127.0.0.1/a.png")).isNull());
        QVERIFY(images.image(QString()).isNull());
        // Gives a wrongly started fetch time to report itself before the count is read. It must
        // still be the one arrival of the http picture.
        settle();
        QCOMPARE(arrived.size(), 1);
    }

    void terminalFitsANarrowWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone") << 480;
        QTest::newRow("small tablet") << 600;
    }
    void terminalFitsANarrowWindow()
    {
        QFETCH(int, width);
        Shop shop;
        // Set up before the stage, so the screens are built and laid out under the theme, and it
        // outlives them.
        const NarrowFit::Themed themed;
        ScreenStage stage(ScreenStage::BlankBase, QSize(width, 800));
        PosTerminalScreen* t = openTerminal(stage);
        t->addToCart(t->state().catalogue.products.row(0));
        QTRY_VERIFY(visibleIn<QPushButton>(t, "processOrder"));
        // The hint is what the layout needs at least. If it were wider than the window, Qt would
        // widen the window or cut the contents, so the actual width is checked next.
        QVERIFY(stage.window.minimumSizeHint().width() <= width);
        QCOMPARE(stage.window.width(), width);
        QTRY_VERIFY2(NarrowFit::cutTexts(t).isEmpty(), qPrintable(NarrowFit::cutTexts(t).join(" | ")));
        // The cart opens in the sheet and fits there too.
        t->openCartSheet();
        OverlayHost* sheet = nullptr;
        QTRY_VERIFY((sheet = visibleIn<OverlayHost>(t, "cartSheet")));
        QVERIFY(sheet->panel()->minimumSizeHint().width() <= width);
        QTRY_VERIFY2(NarrowFit::cutTexts(sheet).isEmpty(), qPrintable(NarrowFit::cutTexts(sheet).join(" | ")));
        // Widened, the cart stands beside the grid again.
        stage.window.resize(1280, 800);
        // The cart needs no sheet once it stands beside the grid, so an open sheet has to close by
        // itself, along with the bar that opened it.
        QTRY_VERIFY(!visibleIn<QPushButton>(t, "processOrder"));
        QTRY_VERIFY(!visibleIn<OverlayHost>(t, "cartSheet"));
        QVERIFY(visibleIn<QPushButton>(t, "confirmPrint"));
    }

    // However wide its viewport is made, the grid's tiles fill the row at
    // once: at most 180 wide, 12 apart, 0.85 as wide as high. A grid taller
    // than its viewport shows its scroll bar and fills the row beside it.
    void gridFillsItsRowWhenItsViewportChanges_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("scrolls");
        // One column of 12 products needs much height: a cell of 150 holds a tile 138 wide and
        // about 162 high, so each row takes some 174 and all twelve about 2090, which 2400 holds.
        QTest::newRow("one column") << QSize(150, 2400) << 1 << false;
        QTest::newRow("385 wide") << QSize(385, 1400) << 2 << false;
        QTest::newRow("566 wide") << QSize(566, 900) << 3 << false;
        // Three cells in a viewport of 577 are 192 each, a tile of exactly 180. In 580 they would
        // be 193 with a tile of 181, over the limit, so the next row expects four.
        QTest::newRow("tile just at 180") << QSize(577, 900) << 3 << false;
        QTest::newRow("past three tiles") << QSize(580, 900) << 4 << false;
        QTest::newRow("wide") << QSize(1100, 600) << 6 << false;
        QTest::newRow("short, scrolls") << QSize(566, 300) << 3 << true;
        // The same 580 as above, but the scroll bar takes its width from the viewport, which
        // brings the tiles back under the limit with three columns.
        QTest::newRow("bar takes a column") << QSize(580, 300) << 3 << true;
    }
    void gridFillsItsRowWhenItsViewportChanges()
    {
        QFETCH(QSize, size);
        QFETCH(int, columns);
        QFETCH(bool, scrolls);
        Shop shop;
        addProducts(shop, 12);
        ScreenStage stage;
        PosTerminalScreen* t = openTerminal(stage);
        QListView* grid = t->grid();
        QCOMPARE(grid->model()->rowCount(), 12);
        // Run twice per row of data, with `when` telling the two apart in a failure. For example,
        // a viewport of 566 gives three cells of 188, together 564, and leaves 2 pixels over. A
        // failing QVERIFY leaves only this lambda, so the second run still takes place.
        auto check = [&](const char* when) {
            const QString at = QString::fromLatin1(when);
            const int width = grid->viewport()->width();
            const QSize cell = grid->visualRect(grid->model()->index(0, 0)).size();
            int inRow = 0;
            // Adds 1 for each tile whose top is that of the first one, which counts the first row
            // without assuming how many columns the grid chose.
            for (int i = 0; i < grid->model()->rowCount(); ++i)
                inRow += grid->visualRect(grid->model()->index(i, 0)).top() == grid->visualRect(grid->model()->index(0, 0)).top();
            QVERIFY2(inRow == columns, qPrintable(at + QString(": %1 in the row, cell %2").arg(inRow).arg(cell.width())));
            // The cells share the row, less at most a pixel each that does not divide.
            QVERIFY2(columns * cell.width() <= width && columns * cell.width() > width - columns - 1,
                     qPrintable(at + QString(": %1 cells of %2 in %3").arg(columns).arg(cell.width()).arg(width)));
            // Each cell holds a tile and the gap of 12 after it.
            const QSizeF tile = cell - QSize(kTileGap, kTileGap);
            QVERIFY2(tile.width() <= 180, qPrintable(at));
            QVERIFY2(qAbs(tile.width() / tile.height() - 0.85) < 0.01,
                     qPrintable(at + QString(": %1 x %2").arg(tile.width()).arg(tile.height())));
            QCOMPARE(grid->verticalScrollBar()->isVisible(), scrolls);
            QVERIFY(!grid->horizontalScrollBar()->isVisible());
        };
        // Checked with no event loop in between: the grid has to lay its tiles out during the
        // resize itself, or a frame with the old columns would be seen.
        grid->resize(size);
        check("at once");
        settle(); // a layout the list may have put off
        check("after the events");
    }

    // In the window, on opening and after the window is resized, the first
    // and last tiles of a row stand in line with the search field's edges.
    void gridFillsTheWindowsRow_data()
    {
        QTest::addColumn<QSize>("opened");
        QTest::addColumn<QSize>("resized");
        // Opened and resized are the same here, so this row tests the opening alone; the others
        // also cross between sizes, two of them between the narrow and the wide layout.
        QTest::newRow("1280 x 768") << QSize(1280, 768) << QSize(1280, 768);
        QTest::newRow("1366 to 1280") << QSize(1366, 768) << QSize(1280, 768);
        QTest::newRow("1024 to 1366") << QSize(1024, 768) << QSize(1366, 768);
        QTest::newRow("wide to narrow") << QSize(1280, 720) << QSize(600, 900);
        QTest::newRow("narrow to wide") << QSize(480, 800) << QSize(1280, 720);
    }
    void gridFillsTheWindowsRow()
    {
        QFETCH(QSize, opened);
        QFETCH(QSize, resized);
        Shop shop;
        addProducts(shop, 12);
        ScreenStage stage(ScreenStage::BlankBase, opened);
        PosTerminalScreen* t = openTerminal(stage);
        QListView* grid = t->grid();
        // Gives both ends of the first row in the terminal's coordinates, the same as those used
        // for the search field. The gap after the last tile belongs to its cell, so it is taken
        // off: a cell from 376, 188 wide, has its tile end at 376 + 188 - 12 = 552.
        auto edges = [&](int* left, int* right) {
            const QRect first = grid->visualRect(grid->model()->index(0, 0));
            int last = 0;
            for (int i = 0; i < grid->model()->rowCount(); ++i) {
                const QRect r = grid->visualRect(grid->model()->index(i, 0));
                if (r.top() == first.top())
                    last = i;
            }
            const QRect cell = grid->visualRect(grid->model()->index(last, 0));
            *left = grid->viewport()->mapTo(t, first.topLeft()).x();
            *right = grid->viewport()->mapTo(t, QPoint(cell.left() + cell.width() - kTileGap, 0)).x();
        };
        for (const QSize& size : {opened, resized}) {
            // The first round sets the size the window already opened with, so it checks the
            // opening; the second is the real resize.
            stage.window.resize(size);
            settle();
            QApplication::processEvents();
            const int searchLeft = t->searchField()->mapTo(t, QPoint(0, 0)).x();
            const int end = t->searchField()->mapTo(t, QPoint(t->searchField()->width(), 0)).x();
            // Scrolling or not: a shown bar stands in the gap after the row.
            int left = 0, right = 0;
            edges(&left, &right);
            // The left edge must match to the pixel, as the cells start at the row's beginning and
            // rounding gathers only at its right end.
            QCOMPARE(left, searchLeft);
            // Within the pixels the cells' division leaves over.
            QVERIFY2(right <= end && right >= end - 6, qPrintable(QString("%1x%2: tiles end at %3, the row at %4")
                                                                      .arg(size.width())
                                                                      .arg(size.height())
                                                                      .arg(right)
                                                                      .arg(end)));
        }
    }

    // In the program's own look, scrolling or not, the last tile of a row
    // ends a gap (the grid's margin) before the grid's right edge: the bar,
    // where shown, stands in that gap and takes no room from the tiles.
    void gridTilesReachTheGridsEdge_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("products");
        QTest::addColumn<bool>("scrolls");
        // Each window size gets two rows: 40 products, more than its grid can show, and 4, which
        // fit. The pair must end at the same edge.
        for (const QSize size : {QSize(1280, 720), QSize(1024, 768), QSize(1366, 768), QSize(600, 900)}) {
            const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(at + " scrolling")) << size << 40 << true;
            QTest::newRow(qPrintable(at + " still")) << size << 4 << false;
        }
    }
    void gridTilesReachTheGridsEdge()
    {
        QFETCH(QSize, window);
        QFETCH(int, products);
        QFETCH(bool, scrolls);
        Shop shop;
        addProducts(shop, products);
        const NarrowFit::Themed themed;
        ScreenStage stage(ScreenStage::BlankBase, window);
        PosTerminalScreen* t = openTerminal(stage);
        settle();
        QApplication::processEvents();
        QListView* grid = t->grid();
        QCOMPARE(grid->verticalScrollBar()->isVisible(), scrolls);
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        int columns = 0;
        QRect last;
        // Tiles run left to right, so the first one with another top begins the second row. Up to
        // there the loop counts the columns and keeps the last tile.
        for (int i = 0; i < grid->model()->rowCount(); ++i) {
            const QRect r = grid->visualRect(grid->model()->index(i, 0));
            if (r.top() != first.top())
                break;
            last = r;
            ++columns;
        }
        const int tileRight = grid->viewport()->mapTo(grid, QPoint(last.left() + last.width() - kTileGap, 0)).x();
        // QRect::right() is the last pixel inside, hence the + 1. A contents width of 566 gives
        // 565 + 1 - 12 = 554; three cells of 188 end their last tile at 564 - 12 = 552, within the
        // three pixels allowed.
        const int edge = grid->contentsRect().right() + 1 - kTileGap;
        // Within the pixels the cells' division leaves over.
        QVERIFY2(tileRight <= edge && tileRight >= edge - columns,
                 qPrintable(QStringLiteral("%1 tiles end at %2, the grid at %3 less the gap")
                                .arg(columns)
                                .arg(tileRight)
                                .arg(edge)));
    }

    void historyListsVoidsAndKeepsEditNotice()
    {
        Shop shop;
        ScreenStage stage;
        PosTerminalScreen* t = openTerminal(stage);
        // A credit sale is put on the customer's account, so a named customer is chosen here, and
        // the balance can be followed through sale and void.
        t->chooseCustomer(shop.env.query("SELECT * FROM accounts WHERE id = ?", {shop.sharma}).first());
        t->addToCart(t->state().catalogue.products.row(0));
        t->setPayMode("Credit");
        t->processCheckout();
        QTRY_VERIFY(visibleIn<OverlayHost>(t, "orderCompleteDialog"));
        // The dialog closes only by its buttons, so the order is finished here before another
        // screen goes on top.
        visibleIn<OverlayHost>(t, "orderCompleteDialog")->findChild<QPushButton*>("newOrder")->click();
        // One Rice at 50 with GST off. This is the amount the void has to take back.
        QCOMPARE(shop.value(QString("SELECT current_balance FROM accounts WHERE id = %1").arg(shop.sharma)), 50.0);

        auto* history = stage.push<PosHistoryScreen>();
        RegisterFrame* frame = history->frame();
        QTRY_VERIFY(!frame->isLoading());
        QCOMPARE(frame->model()->rowCount(), 1);
        QVERIFY(cellText(frame, 0, 1).startsWith("Sharma Store"));
        QCOMPARE(cellText(frame, 0, 2), QString("CREDIT"));
        // The method's badge carries its icon and a border of its colour.
        const RegisterCell badge = frame->model()->cell(0, 2);
        QCOMPARE(badge.chipIcon, PosService::payIcon("Credit"));
        QVERIFY(badge.chipBorder);
        QCOMPARE(cellText(frame, 0, 3), QString("₹50.00"));
        QVERIFY(clickAction(frame, 0, "editSale"));
        QCOMPARE(Notice::last().text, QString("We will build the Terminal next!"));
        // Voiding asks first; nothing is undone until the dialog's button is clicked. The edit
        // action before it gives only its notice and leaves the sale alone.
        QVERIFY(clickAction(frame, 0, "voidSale"));
        QDialog* ask = nullptr;
        QTRY_VERIFY((ask = visibleIn<QDialog>(history)));
        QCOMPARE(ask->findChild<QLabel*>("dialogIcon")->property("icon").toString(), QString("warning"));
        ask->findChild<QPushButton*>("yesVoidIt")->click();
        QTRY_COMPARE(Notice::last().text, QString("POS Sale Voided Successfully."));
        QTRY_VERIFY(!frame->isLoading());
        QCOMPARE(frame->model()->rowCount(), 0);
        // The void undoes both effects of the sale: the balance goes from 50 back to 0, and the
        // stock of branch 0 is at its 10 again.
        QCOMPARE(shop.value(QString("SELECT current_balance FROM accounts WHERE id = %1").arg(shop.sharma)), 0.0);
        QCOMPARE(shop.value("SELECT quantity FROM inventory WHERE product_id = 1 AND branch_id = 0"), 10.0);
    }
};

// Supplies a main() with a QApplication, which widgets need. The .moc include after it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestPosScreens)
#include "tst_pos_screens.moc"
