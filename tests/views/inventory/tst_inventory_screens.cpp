/*
 * Opens the stock status, ledger, transfer, adjustment and batch screens over a few seeded rows,
 * and checks what each register shows and what the forms write back. Each test builds its own
 * database environment before its stage, so the stage and its screens are destroyed first and the
 * database outlives them. A register is read only once its frame has stopped loading, and whatever
 * follows a search, a save or a navigation is polled for. Forms are reached from their register,
 * which stays open underneath and must show the new record by itself, or are pushed directly when
 * only the form matters.
 */
#include "ui/theme.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/inventory_service.h"
#include "services/preferences.h"
#include "support/inventory_oracle.h"
#include "support/register_cells.h"
#include "support/register_scroll.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/inventory/adjustment_form_screen.h"
#include "views/inventory/adjustments_screen.h"
#include "views/inventory/batch_form_screen.h"
#include "views/inventory/batches_list_screen.h"
#include "views/inventory/inventory_status_screen.h"
#include "views/inventory/stock_ledger_screen.h"
#include "views/inventory/transfer_form_screen.h"
#include "views/inventory/transfers_screen.h"
#include "widgets/form_frame.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The screens over a small shop: what a person reads on each register and
// what the forms write.
class TestInventoryScreens : public QObject {
    Q_OBJECT

private slots:
    void stockStatusShowsLinesAndFigures()
    {
        TestEnv env;
        const qint64 rice = env.insert("products", Row{{"name", "Rice"}, {"unit", "Kg"}});
        // One product in two branches makes two lines, each with its own cost: 12 x 50 = 600 here
        // and -2 x 10 = -20 for the next. The valuation is their sum, 580, so negative stock
        // lowers it and is not skipped.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 12.0},
                                    {"avg_cost", 50.0}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 3}, {"product_id", rice}, {"quantity", -2.0},
                                    {"avg_cost", 10.0}});
        ScreenStage stage;
        auto* s = stage.push<InventoryStatusScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        QCOMPARE(s->findChild<QLabel*>("totalValuation")->text(), QString("₹580.00"));
        // One of the two lines counts as low, and the label keeps its plural even for one.
        QCOMPARE(s->findChild<QLabel*>("lowStockCount")->text(), QString("1 Items"));
        // Large figures, as the other books' summaries; the icons on tinted squares.
        for (const char* name : {"totalValuation", "lowStockCount"}) {
            auto* figure = s->findChild<QLabel*>(name);
            QCOMPARE(figure->property("role").toString(), QStringLiteral("bigFigure")); // the sheet's large figure
            // Sampled three pixels in from the left edge at mid-height, to meet the tile's
            // background and not the icon in its middle. It only has to differ from the plain
            // surface colour, so the tint itself may change.
            const QImage tile = s->findChild<QLabel*>(QString::fromLatin1(name) + "Tile")->grab().toImage();
            QVERIFY(tile.pixelColor(3, tile.height() / 2).rgb() != Theme::surface().rgb());
        }
        QCOMPARE(s->frame()->model()->rowCount(), 2);
        // The product was stored without a category, so the register supplies this word.
        QCOMPARE(cellText(s->frame(), 0, 1), QString("Uncategorized"));
        QCOMPARE(cellText(s->frame(), 0, 3), QString("12.0 Kg"));
        QCOMPARE(cellText(s->frame(), 1, 4), QString("-20.00"));
        // The summary cards above the search, the search above the table; the search still filters.
        QLineEdit* search = s->frame()->searchField();
        QWidget* card = s->findChild<QLabel*>("totalValuation");
        QVERIFY(search->isVisible() && card->isVisible());
        // Both edges are mapped to the screen's coordinates, as the widgets have different parents
        // and their own positions could not be compared. The card's bottom must lie above the top
        // of the search field, and the search field's bottom above the top of the table.
        QVERIFY(card->mapTo(s, QPoint(0, card->height())).y() < search->mapTo(s, QPoint()).y());
        QVERIFY(search->mapTo(s, QPoint(0, search->height())).y() < s->frame()->table()->mapTo(s, QPoint()).y());
        search->setText("zzzz");
        // Polled because the filter need not act at once on typing. Clearing the field must bring
        // both lines back, which shows that the rows were hidden and not lost.
        QTRY_COMPARE(s->frame()->model()->rowCount(), 0);
        search->clear();
        QTRY_COMPARE(s->frame()->model()->rowCount(), 2);

        // The ledger opens for the line's product.
        QVERIFY(clickAction(s->frame(), 0, "viewItemLedger"));
        // Searched for under the navigator, since the ledger is a new screen beside the status
        // screen and not a child of it.
        QTRY_VERIFY(stage.nav->findChild<StockLedgerScreen*>());
    }

    void ledgerShowsMovements()
    {
        TestEnv env;
        const qint64 rice = env.insert("products", Row{{"name", "Rice"}, {"unit", "Kg"}});
        // Stored without an invoice number, so the ledger's reference falls back to TXN.
        const qint64 t = env.insert("transactions", Row{{"type", "Purchase"}, {"date", "2024-04-01"}});
        env.insert("transaction_items", Row{{"transaction_id", t}, {"product_id", rice}, {"quantity", 10.0}});
        ScreenStage stage;
        auto* s = stage.push<StockLedgerScreen>(rice, QString("Rice"));
        QTRY_VERIFY(!s->frame()->isLoading());
        QCOMPARE(s->findChild<QLabel*>("trackingUnit")->text(), QString("Tracking Unit: Kg"));
        // The name large and bold; In and Out centred; the widths 3 : 2 : 2 : 2.
        QCOMPARE(s->findChild<QLabel*>("productName")->property("role").toString(), QStringLiteral("bigFigure"));
        for (int column : {1, 2})
            QCOMPARE(s->frame()->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignHCenter | Qt::AlignVCenter));
        // Columns in the ratio 3 : 2 satisfy 2 x first = 3 x second. Whole pixels rarely meet that
        // exactly: 301 and 200 give 602 - 600 = 2, within the 3 allowed.
        QTRY_VERIFY(qAbs(2 * s->frame()->table()->columnWidth(0) - 3 * s->frame()->table()->columnWidth(1)) <= 3);
        QCOMPARE(cellText(s->frame(), 0, 0), QString("2024-04-01|Purchase • TXN"));
        QCOMPARE(cellText(s->frame(), 0, 1), QString("+10.0"));
        // A movement fills only one side; the other shows a dash and not 0.0.
        QCOMPARE(cellText(s->frame(), 0, 2), QString("-"));
        QCOMPARE(cellText(s->frame(), 0, 3), QString("10.0"));
        // The ledger has no search: nothing typed can hide its movements.
        QVERIFY(!s->frame()->searchField()->isVisibleTo(s));
        QVERIFY(s->frame()->searchField()->text().isEmpty());
    }

    // A long ledger shows its newest movements first and the rest as the
    // table reaches its end, the balance running on across the windows.
    void ledgerScrollsPastFirstWindow()
    {
        TestEnv env;
        const qint64 rice = env.insert("products", Row{{"name", "Rice"}, {"unit", "Kg"}});
        // Builds 330 transactions in a single statement. Every fourth is a sale, and i / 3 is an
        // integer division, so up to three share a day and the order within a day is tested too.
        // Number 4, for instance, is a sale on 2024-01-02, as 4 / 3 = 1 day after the first.
        env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 330) "
                 "INSERT INTO transactions (id, type, date, invoice_no) SELECT i, IIF(i % 4 = 0, 'Sale', 'Purchase'), "
                 "date('2024-01-01', '+' || (i / 3) || ' days'), 'D-' || i FROM n");
        // Quantities run from 1 to 5, so neighbouring movements differ and a row out of place
        // shows in the balance. Number 4 moves 4 % 5 + 1 = 5. In all, 741 are purchased and 249
        // sold.
        env.exec("INSERT INTO transaction_items (transaction_id, product_id, quantity) SELECT id, " + QString::number(rice) +
                 ", id % 5 + 1 FROM transactions");
        // The expected ledger, read from the same database in one piece. Comparing with it avoids
        // writing out 330 balances by hand.
        const InventoryOracle::ItemLedger full =
            env.db([rice](DatabaseHandle& db) { return InventoryOracle::loadItemLedger(db, rice); });
        ScreenStage stage;
        auto* s = stage.push<StockLedgerScreen>(rice, QString("Rice"));
        RegisterFrame* frame = s->frame();
        QTRY_VERIFY(!frame->isLoading());
        // Proves that the first load is only part of the ledger; otherwise the scrolling below
        // would test nothing.
        QVERIFY(frame->model()->rowCount() < 330);
        scrollToEnd(frame);
        QCOMPARE(frame->model()->rowCount(), 330);
        // The first row, the last, and two neighbours in between. A row dropped or repeated while
        // loading would shift the later ones, and a balance begun anew for a later window would
        // differ from the full ledger.
        for (int r : {0, 199, 200, 329}) {
            const InventoryService::LedgerEntry& e = full.entries.at(r);
            QCOMPARE(cellText(frame, r, 0), e.date + "|" + e.type + " • " + e.ref);
            QCOMPARE(cellText(frame, r, 3), Format::plain(e.runningStock));
        }
    }

    void transferRegisterListsTransfer()
    {
        TestEnv env;
        const qint64 a = env.insert("godowns", Row{{"name", "North Yard"}});
        const qint64 b = env.insert("godowns", Row{{"name", "South Shed"}});
        // Stored without naming anyone, so the register reads Unknown in column 1.
        const qint64 t = env.insert("stock_transfers", Row{{"date", "2026-03-01T10:00:00.000"}, {"from_godown_id", a},
                                                           {"to_godown_id", b}});
        env.insert("stock_transfer_items", Row{{"transfer_id", t}, {"product_id", 1}, {"qty", 4.0}});
        // An item without a quantity still counts as an item but adds nothing to the total: 2
        // items, 4.0.
        env.insert("stock_transfer_items", Row{{"transfer_id", t}, {"product_id", 2}});
        ScreenStage stage;
        auto* s = stage.push<TransfersScreen>();
        QTRY_VERIFY(!s->frame()->isLoading());
        QCOMPARE(s->frame()->model()->rowCount(), 1);
        QCOMPARE(cellText(s->frame(), 0, 1), QString("Unknown"));
        QCOMPARE(cellText(s->frame(), 0, 2), QString("North Yard"));
        QCOMPARE(cellText(s->frame(), 0, 3), QString("South Shed"));
        QCOMPARE(cellText(s->frame(), 0, 4), QString("2 items"));
        QCOMPARE(cellText(s->frame(), 0, 5), QString("4.0"));
        // The destination's chip follows an arrow in the muted colour.
        QTableView* table = s->frame()->table();
        // visualRect answers in viewport coordinates, so the picture is taken of the viewport and
        // not of the whole table, whose header would shift every pixel.
        const QRect to = table->visualRect(s->frame()->model()->index(0, 3));
        const QImage shot = table->viewport()->grab().toImage();
        const QColor muted = Theme::mutedText();
        bool arrow = false;
        // Looks only at a strip near the cell's left edge, where the arrow stands, and keeps 8
        // pixels clear of the edges so that grid lines are not taken for it.
        for (int x = to.left() + 8; x < to.left() + 36 && !arrow; ++x)
            for (int y = to.top() + 8; y < to.bottom() - 8 && !arrow; ++y) {
                const QColor c = shot.pixelColor(x, y);
                // Smoothed edges blend the arrow with its background, so each channel may be up to
                // 23 away from the muted colour. One such pixel is enough.
                arrow = qAbs(c.red() - muted.red()) < 24 && qAbs(c.green() - muted.green()) < 24
                        && qAbs(c.blue() - muted.blue()) < 24;
            }
        QVERIFY(arrow);
        // Neither godown name contains this word, so the only transfer must disappear.
        s->frame()->searchField()->setText("east");
        s->frame()->applySearch();
        QTRY_COMPARE(s->frame()->model()->rowCount(), 0);
    }

    // Every control of the transfer form carries a name, a row's as well as
    // the form's: tests and the keyboard walk find them by it.
    void transferFormNamesEveryControl()
    {
        TestEnv env;
        ScreenStage stage;
        auto* form = stage.push<TransferFormScreen>();
        QTRY_VERIFY(!form->findChild<FormFrame*>()->isLoading());
        auto* add = form->findChild<QPushButton*>("addItem");
        QVERIFY(add);
        // A row's controls exist only once there is a row, so one is added before the search for
        // names.
        add->click();
        QStringList nameless;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
                                 || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
            // The line edit inside a spin box is part of that box and needs no name from the form.
            // The others are listed by class and tooltip, so that a failure tells which control to
            // name.
            if (control && w->objectName().isEmpty() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                nameless << QStringLiteral("%1 \"%2\"").arg(w->metaObject()->className(), w->toolTip());
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
        // The number in the name keeps the same button apart from row to row.
        QVERIFY(form->findChild<QAbstractButton*>("removeItem_1"));
    }

    void adjustmentFormWritesAndLogShowsUser()
    {
        TestEnv env;
        const qint64 rice = env.insert("products", Row{{"name", "Rice"}, {"unit", "Kg"}});
        const qint64 asha = env.insert("users", Row{{"name", "Asha"}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 10.0}});
        // Set before any screen opens: the adjustment is logged under this user, whose name the
        // register shows in its last checked column.
        Preferences::setInt(PrefKeys::userId, asha);
        ScreenStage stage;
        auto* log = stage.push<AdjustmentsScreen>();
        QTRY_VERIFY(!log->frame()->isLoading());
        QCOMPARE(log->frame()->emptyLabel()->text(), QString("No manual adjustments found."));

        log->navigateToForm();
        AdjustmentFormScreen* form = nullptr;
        // The assignment stands inside the polled expression, so the lookup is repeated until the
        // form exists and the pointer is then set. The inner parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((form = stage.nav->findChild<AdjustmentFormScreen*>()));
        QTRY_VERIFY(!form->frame()->isLoading());
        // The first click leaves the quantity empty and gets an error under its field; the second,
        // with a quantity but no product, gets a notice. Both answers are read at once, without
        // waiting, because the form refuses before it writes.
        form->findChild<QPushButton*>("confirmAdjustment")->click();
        QCOMPARE(form->findChild<QLabel*>("qtyControllerError")->text(), QString("Required"));
        form->findChild<QLineEdit*>("qtyController")->setText("2.5");
        form->findChild<QPushButton*>("confirmAdjustment")->click();
        QCOMPARE(Notice::last().text, QString("Please select a product."));
        // Choose the product as the pick-list would.
        form->chooseProduct(rice, "Rice");
        // The second entry of the type box reduces stock. The quantity is typed without a sign,
        // and the choice here turns 2.5 into -2.5: 10 - 2.5 = 7.5.
        form->findChild<QComboBox*>("adjustmentType")->setCurrentIndex(1);
        form->findChild<QPushButton*>("confirmAdjustment")->click();
        QTRY_COMPARE(Notice::last().text, QString("Stock Adjusted Successfully!"));
        QCOMPARE(env.query("SELECT quantity FROM inventory WHERE product_id = ?", {rice}).first().value("quantity").toDouble(),
                 7.5);

        // The register was loaded empty before the form opened, so this row appears only if it
        // reloads after the save.
        QTRY_COMPARE(log->frame()->model()->rowCount(), 1);
        QCOMPARE(cellText(log->frame(), 0, 1), QString("Stock Reduced"));
        QCOMPARE(cellText(log->frame(), 0, 2), QString("-2.5 Kg"));
        QCOMPARE(cellText(log->frame(), 0, 4), QString("Asha"));
    }

    void batchRegisterAndForm()
    {
        TestEnv env;
        const qint64 urea = env.insert("products", Row{{"name", "Urea"}, {"unit", "Bag"}});
        // The expiry is counted from the real day, as the clock is not fixed in this test; a
        // written date would make the number of days in the text grow.
        const QDate today = QDate::currentDate();
        env.insert("product_batches", Row{{"product_id", urea}, {"batch_number", "U-1"}, {"current_stock", 5.0},
                                          {"expiry_date", today.addDays(-1).toString(Qt::ISODate)}});
        env.insert("product_batches", Row{{"product_id", urea}, {"batch_number", "U-2"}, {"current_stock", 5.0}});
        ScreenStage stage;
        auto* list = stage.push<BatchesListScreen>();
        QTRY_VERIFY(!list->frame()->isLoading());
        // U-2, without an expiry, stands above U-1, although it was stored second.
        QCOMPARE(cellText(list->frame(), 0, 3), QString("No Expiry"));
        QCOMPARE(cellText(list->frame(), 0, 4), QString("-"));
        QCOMPARE(cellText(list->frame(), 1, 4), QString("Expired 1 days ago"));
        QCOMPARE(cellText(list->frame(), 1, 2), QString("5.0 Bag"));

        list->navigateToForm();
        BatchFormScreen* form = nullptr;
        QTRY_VERIFY((form = stage.nav->findChild<BatchFormScreen*>()));
        QTRY_VERIFY(!form->frame()->isLoading());
        form->findChild<QPushButton*>("saveBatchEntry")->click();
        QCOMPARE(form->findChild<QLabel*>("batchNumberControllerError")->text(), QString("Required"));
        QCOMPARE(form->findChild<QLabel*>("quantityControllerError")->text(), QString("Required"));
        // The spaces must be trimmed before saving: the stored number is compared with U-3 below.
        form->findChild<QLineEdit*>("batchNumberController")->setText(" U-3 ");
        form->findChild<QLineEdit*>("quantityController")->setText("12");
        form->findChild<QPushButton*>("saveBatchEntry")->click();
        QCOMPARE(Notice::last().text, QString("Please select a product"));
        form->chooseProduct(urea, "Urea");
        // Only the expiry is set. The manufacturing date stays untouched and must be stored as
        // null, not as today or an empty text.
        form->setDate(BatchFormScreen::DateField::Expiry, QDate(2027, 5, 1));
        form->findChild<QPushButton*>("saveBatchEntry")->click();
        QTRY_COMPARE(Notice::last().text, QString("Batch saved successfully"));
        QTRY_COMPARE(list->frame()->model()->rowCount(), 3);
        // Newest id first, so the first row is the batch just saved.
        const Rows saved = env.query("SELECT * FROM product_batches ORDER BY id DESC");
        QCOMPARE(saved.first().value("batch_number").toString(), QString("U-3"));
        QCOMPARE(saved.first().value("expiry_date").toString(), QString("2027-05-01"));
        QVERIFY(saved.first().value("mfg_date").isNull());
    }

    // The batch form's calendar opens on the program's day, which tests fix,
    // not the system's.
    void batchCalendarOpensOnTheProgramsDay()
    {
        TestEnv env;
        // Far from any day the test is likely to run on, so a calendar that opened on the system's
        // date would be noticed.
        Clock::setFixed(QDateTime(QDate(2031, 7, 9), QTime(8, 15)));
        ScreenStage stage;
        auto* form = stage.push<BatchFormScreen>();
        auto* mfg = form->findChild<PickBox*>("mfgDate");
        QVERIFY(mfg);
        mfg->click();
        auto* calendar = visibleIn<QCalendarWidget>(form, "datePicker");
        // Released before the checks, since a failed check returns at once and this class has no
        // cleanup slot to do it; the following tests would then run in 2031.
        Clock::setFixed({});
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2031, 7, 9));
    }
};

// Supplies main with the application object the widgets need; the class's moc output is included
// after it because the class lives in this source file.
QTEST_MAIN(TestInventoryScreens)
#include "tst_inventory_screens.moc"
