/*
 * Runs the tax screens on a few bills and compares the text of their cards and tables with sums
 * worked out by hand. Each test fills a Shop, pushes a screen on a ScreenStage, moves it to May
 * 2024 with chooseMay2024() and then reads what is shown. Bills go in before that choice, since
 * the load it starts is the one that must find them. Loading and saving finish later, so results
 * that may lag are polled with the QTRY macros. The clock stands still in June 2025, which keeps
 * the pickers' years and first choice the same on any day.
 */
#include "services/clock.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/sales/print_document_screen.h"
#include "views/tax/eway_tracker_screen.h"
#include "views/tax/gstr1_screen.h"
#include "views/tax/gstr2_screen.h"
#include "views/tax/gstr3b_screen.h"
#include "views/tax/mandi_returns_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A registered customer with a state, a walk-in customer and a registered supplier.
struct Shop {
    // Declared first, because the constructor body inserts through it and the ids below are keys
    // in its database.
    TestEnv env;
    qint64 sharma = 0;
    qint64 walkIn = 0;
    qint64 gupta = 0;
    Shop()
    {
        // The state goes in first because the customer's row needs its id. It is what the e-way
        // tracker later prints under the name.
        const qint64 state = env.insert("states", Row{{"name", "Punjab"}});
        sharma = env.insert("accounts", Row{{"name", "Sharma Traders"}, {"type", "Customer"},
                                            {"gst_no", "03ABCDE1234F1Z5"}, {"state_id", state}});
        // Without a gst_no the bills of this account count as unregistered: B2C for sales, URD for
        // purchases.
        walkIn = env.insert("accounts", Row{{"name", "Walk-in"}, {"type", "Customer"}});
        gupta = env.insert("accounts", Row{{"name", "Gupta Mills"}, {"type", "Supplier"}, {"gst_no", "03PQRSX9876L1Z2"}});
    }
    // Stores the figures exactly as given and returns the new row's id. Nothing is added up or
    // checked, so a caller must pass a total that suits its test.
    qint64 bill(const char* type, qint64 account, const QString& date, double subtotal, double cgst, double sgst,
                double igst, double total, const QString& invoice)
    {
        return env.insert("transactions", Row{{"type", type}, {"account_id", account}, {"date", date},
                                              {"invoice_no", invoice}, {"subtotal", subtotal},
                                              {"cgst_amount", cgst}, {"sgst_amount", sgst}, {"igst_amount", igst},
                                              {"total_amount", total}});
    }
};

// Chooses May 2024 through the pickers and waits for that load.
template <typename S>
void chooseMay2024(S* screen)
{
    // The screen already loads its first period when it opens. That load has to end and its signal
    // be cleared first, or the final wait could be met by it and the test would read June 2025. A
    // failed QTRY_VERIFY leaves only this helper, so the calling test still goes on to its own
    // checks.
    QSignalSpy done(screen, &TaxPeriodScreen::loadFinished);
    QTRY_VERIFY(!screen->isLoading());
    done.clear();
    screen->choosePeriod(5, 2024);
    QTRY_VERIFY(done.count() >= 1 && !screen->isLoading());
}

} // namespace

class TstTaxScreens : public QObject {
    Q_OBJECT
private slots:
    // The date decides what the pickers start with: June, 2025, and a list of years from 2020 on.
    void init() { Clock::setFixed(QDateTime(QDate(2025, 6, 15), QTime(10, 0))); }
    void cleanup() { Clock::setFixed({}); }
    void pickersOfferTheYearsAroundNow();
    void gstr1ShowsCardsAndB2bTable();
    void gstr1WithoutRegisteredSales();
    void gstr2ListsOnlyRegisteredPurchases();
    void gstr3bHeadline_data();
    void gstr3bHeadline();
    void ewayTrackerCountsAndDialog();
    void ewayTrackerPrintsTheSale();
    void mandiReturnsRegister();
};

// The ten years run from five before the fixed year to four after: 2025 - 5 = 2020 at index 0 and
// 2025 + 4 = 2029 at index 9.
void TstTaxScreens::pickersOfferTheYearsAroundNow()
{
    Shop shop;
    ScreenStage stage;
    auto* gst = stage.push<Gstr1Screen>();
    QCOMPARE(gst->yearPicker()->itemText(0), QString("2020"));
    QCOMPARE(gst->yearPicker()->itemText(9), QString("2029"));
    QCOMPARE(gst->monthPicker()->itemText(0), QString("Jan - M1"));
    QCOMPARE(gst->monthPicker()->itemText(11), QString("Dec - M12"));
    QCOMPARE(gst->monthPicker()->currentText(), QString("Jun - M6"));
    QCOMPARE(gst->yearPicker()->currentText(), QString("2025"));
    // The tracker words its months differently from the GST screens, so its captions are checked
    // on their own.
    auto* eway = stage.push<EwayTrackerScreen>();
    QCOMPARE(eway->monthPicker()->itemText(0), QString("Month 1"));
    QCOMPARE(eway->monthPicker()->itemText(11), QString("Month 12"));
    // Lets the load end before the stage and the shop are destroyed.
    QTRY_VERIFY(!eway->isLoading());
}

void TstTaxScreens::gstr1ShowsCardsAndB2bTable()
{
    Shop shop;
    shop.bill("Sale", shop.sharma, "2024-05-10", 1000, 90, 90, 0, 1180, "INV-1");
    shop.bill("Sale", shop.walkIn, "2024-05-11", 500, 12.5, 12.5, 0, 525, "INV-2");
    // One day before the period. If it were counted, the B2B taxable value would be 1700 instead
    // of 1000.
    shop.bill("Sale", shop.sharma, "2024-04-30", 700, 1, 1, 0, 702, "APRIL");
    ScreenStage stage;
    auto* screen = stage.push<Gstr1Screen>();
    chooseMay2024(screen);
    // Tax is the sum of the three heads: 90 + 90 + 0 = 180 for the registered customer, 12.5 +
    // 12.5 + 0 = 25 for the walk-in.
    QCOMPARE(screen->registeredCard()->readable(),
             QString("B2B Sales|Taxable Value|₹1000.00|Tax Amount|₹180.00|Total Value|₹1180.00"));
    QCOMPARE(screen->unregisteredCard()->readable(),
             QString("B2C Sales|Taxable Value|₹500.00|Tax Amount|₹25.00|Total Value|₹525.00"));
    RegisterFrame* table = screen->table();
    // Only the registered sale gets a row; the walk-in's shows up in its card alone. The model is
    // filled after the load, hence the polling.
    QTRY_COMPARE(table->model()->rowCount(), 1);
    QCOMPARE(cellText(table, 0, 0), QString("INV-1|2024-05-10"));
    QCOMPARE(cellText(table, 0, 1), QString("Sharma Traders|GSTIN: 03ABCDE1234F1Z5"));
    QCOMPARE(cellText(table, 0, 2), QString("1000.0"));
    QCOMPARE(cellText(table, 0, 3), QString("180.00"));
    QCOMPARE(cellText(table, 0, 4), QString("1180.0"));
}

// A period with sales, but none to a registered customer, must still give a B2B card of zeros and
// the empty text in place of rows.
void TstTaxScreens::gstr1WithoutRegisteredSales()
{
    Shop shop;
    shop.bill("Sale", shop.walkIn, "2024-05-11", 500, 12.5, 12.5, 0, 525, "INV-2");
    ScreenStage stage;
    auto* screen = stage.push<Gstr1Screen>();
    chooseMay2024(screen);
    QCOMPARE(screen->registeredCard()->readable(),
             QString("B2B Sales|Taxable Value|₹0.00|Tax Amount|₹0.00|Total Value|₹0.00"));
    QTRY_VERIFY(screen->table()->emptyLabel()->isVisible());
    QCOMPARE(screen->table()->emptyLabel()->text(), QString("No B2B sales recorded in this period."));
}

void TstTaxScreens::gstr2ListsOnlyRegisteredPurchases()
{
    Shop shop;
    shop.bill("Purchase", shop.gupta, "2024-05-10", 10000, 900, 900, 0, 11800, "PB-1");
    // The walk-in account serves as the unregistered supplier. Its 50 + 50 = 100 of tax goes to
    // the URD card, and the bill stays out of the table.
    shop.bill("Purchase", shop.walkIn, "2024-05-12", 2000, 50, 50, 0, 2100, "PB-URD");
    ScreenStage stage;
    auto* screen = stage.push<Gstr2Screen>();
    chooseMay2024(screen);
    QCOMPARE(screen->registeredCard()->readable(),
             QString("Registered|Taxable Value|₹10000.00|Input Tax (ITC)|₹1800.00|Total Value|₹11800.00"));
    QCOMPARE(screen->unregisteredCard()->readable(),
             QString("URD (Unreg.)|Taxable Value|₹2000.00|Input Tax (ITC)|₹100.00|Total Value|₹2100.00"));
    QTRY_COMPARE(screen->table()->model()->rowCount(), 1);
    QCOMPARE(cellText(screen->table(), 0, 0), QString("PB-1|2024-05-10"));
    QCOMPARE(screen->table()->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString("ITC (₹)"));
}

// Each head is netted by itself, sale tax less purchase tax. Heads above zero add up to the
// payable amount, those below zero to the credit carried forward, and a head never shows less than
// zero. In "payable", 90 - 30 leaves 60 for CGST and 60 for SGST, so 120 in all.
void TstTaxScreens::gstr3bHeadline_data()
{
    QTest::addColumn<QList<double>>("sale");     // cgst, sgst, igst
    QTest::addColumn<QList<double>>("purchase"); // from a registered supplier
    QTest::addColumn<QString>("net");
    QTest::newRow("nothing") << QList<double>{0, 0, 0} << QList<double>{0, 0, 0}
                             << "NET TAX LIABILITY / PAYABLE|₹0.00|CGST\n₹0.00|SGST\n₹0.00|IGST\n₹0.00";
    QTest::newRow("payable") << QList<double>{90, 90, 0} << QList<double>{30, 30, 0}
                             << "NET TAX LIABILITY / PAYABLE|₹120.00|CGST\n₹60.00|SGST\n₹60.00|IGST\n₹0.00";
    // The heads come to -20, -20 and -5. Nothing is payable, and the 45 is shown as credit on a
    // line that is absent when there is none.
    QTest::newRow("credit") << QList<double>{10, 10, 0} << QList<double>{30, 30, 5}
                            << "NET TAX LIABILITY / PAYABLE|₹0.00|ITC Carried Forward: ₹45.00|CGST\n₹0.00|SGST\n₹0.00|IGST\n₹0.00";
    // Shows that the heads don't offset each other: CGST and SGST stay payable at 100 each
    // although IGST has 300 of credit left over.
    QTest::newRow("mixed") << QList<double>{100, 100, 0} << QList<double>{0, 0, 300}
                           << "NET TAX LIABILITY / PAYABLE|₹200.00|ITC Carried Forward: ₹300.00|CGST\n₹100.00|SGST\n₹100.00|IGST\n₹0.00";
}

void TstTaxScreens::gstr3bHeadline()
{
    QFETCH(QList<double>, sale);
    QFETCH(QList<double>, purchase);
    QFETCH(QString, net);
    Shop shop;
    // The sale is to an unregistered customer and still counts in full, while the purchase comes
    // from the registered supplier so that its tax counts as credit. Both totals are fixed, as
    // only the taxable values and tax heads are looked at.
    shop.bill("Sale", shop.walkIn, "2024-05-10", 1000, sale[0], sale[1], sale[2], 1000, "S");
    shop.bill("Purchase", shop.gupta, "2024-05-11", 400, purchase[0], purchase[1], purchase[2], 400, "P");
    ScreenStage stage;
    auto* screen = stage.push<Gstr3bScreen>();
    chooseMay2024(screen);
    QCOMPARE(screen->netCard()->readable(), net);
    const QString heads = screen->headsCard()->readable();
    // The sale figure stands before the purchase figure; the "payable" row gives
    // "CGST|₹90.00|₹30.00".
    QVERIFY2(heads.contains("CGST|₹" + QString::number(sale[0], 'f', 2) + "|₹" + QString::number(purchase[0], 'f', 2)),
             qPrintable(heads));
    QVERIFY2(heads.endsWith("Taxable Val|₹1000.00|₹400.00"), qPrintable(heads));
}

void TstTaxScreens::ewayTrackerCountsAndDialog()
{
    Shop shop;
    // Subtotal and total differ on purpose of the check below: the table must show the 75000 of
    // the total, not the 60000.
    const qint64 big = shop.bill("Sale", shop.sharma, "2024-05-10", 60000, 0, 0, 0, 75000, "BIG-1");
    // Just under the limit of 50000, so it must be missing from the counts and from the table.
    shop.bill("Sale", shop.walkIn, "2024-05-11", 100, 0, 0, 0, 49999.99, "SMALL");
    ScreenStage stage;
    auto* screen = stage.push<EwayTrackerScreen>();
    chooseMay2024(screen);
    QCOMPARE(screen->countBox(0)->readable(), QString("REQUIRED (>=50k)|1"));
    QCOMPARE(screen->countBox(1)->readable(), QString("PENDING|1"));
    QCOMPARE(screen->countBox(2)->readable(), QString("GENERATED|0"));
    RegisterFrame* table = screen->table();
    QTRY_COMPARE(table->model()->rowCount(), 1);
    QCOMPARE(cellText(table, 0, 1), QString("Sharma Traders|Punjab"));
    QCOMPARE(cellText(table, 0, 2), QString("₹75000.0"));
    QCOMPARE(cellText(table, 0, 3), QString("Missing"));

    QVERIFY(clickAction(table, 0, "update"));
    EwayUpdateDialog* dialog = nullptr;
    // The assignment inside the condition is repeated with each poll, so the pointer is set once
    // the dialog has come up.
    QTRY_VERIFY((dialog = visibleIn<EwayUpdateDialog>(screen)) != nullptr);
    // The blanks around the number must be gone when it is stored, and the empty vehicle must be
    // stored as NULL, which the table then shows as "N/A".
    dialog->numberField()->setText(" 123456789012 ");
    dialog->vehicleField()->setText("");
    QTest::mouseClick(dialog->findChild<QPushButton*>("saveDetails"), Qt::LeftButton);
    // Waits for the save itself, then for the reload, before the notice and the database are read.
    QTRY_COMPARE(screen->tracker().completed, 1);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(Notice::last().text, QString("Saved successfully"));
    // The bill was inserted into transactions and is read here from sales, under the same id.
    const Row stored = shop.env.query("SELECT eway_bill_no, vehicle_no FROM sales WHERE id = ?", {big}).first();
    QCOMPARE(stored.value("eway_bill_no").toString(), QString("123456789012"));
    QVERIFY(stored.value("vehicle_no").isNull());
    QTRY_COMPARE(cellText(table, 0, 3), QString("EWB: 123456789012|Veh: N/A"));
    QCOMPARE(screen->countBox(1)->readable(), QString("PENDING|0"));

    // The row vanished meanwhile: the save fails and nothing is written.
    shop.env.exec("DELETE FROM transactions");
    // Calls the save directly, without a dialog. The notice still holds the text of the earlier
    // success, so the next line has to poll until the failure replaces it.
    screen->updateEway(big, "999", "PB10");
    QTRY_COMPARE(Notice::last().text, QString("Failed to update E-Way"));
}

void TstTaxScreens::ewayTrackerPrintsTheSale()
{
    Shop shop;
    const qint64 big = shop.bill("Sale", shop.sharma, "2024-05-10", 60000, 0, 0, 0, 75000, "BIG-1");
    ScreenStage stage;
    auto* screen = stage.push<EwayTrackerScreen>();
    chooseMay2024(screen);
    QTRY_COMPARE(screen->table()->model()->rowCount(), 1);
    QVERIFY(clickAction(screen->table(), 0, "printSaleInvoice"));
    // The cast gives null if any other kind of screen is on top, so the check after it also proves
    // that printing opened the right one.
    auto* print = qobject_cast<PrintDocumentScreen*>(stage.nav->top());
    QVERIFY(print);
    QCOMPARE(print->state().docType, QString("sale"));
    // The document is named by the bill's database id, not by the invoice number shown in the
    // table.
    QCOMPARE(print->state().docId, big);
    QTRY_COMPARE(print->shownState(), QString("shown"));
}

void TstTaxScreens::mandiReturnsRegister()
{
    Shop shop;
    // Takes a city the environment already holds, as the Shop adds none. The expected cell is
    // built from its name, so the test doesn't depend on which city that is.
    const Rows city = shop.env.query("SELECT id, name FROM cities ORDER BY id LIMIT 1");
    const qint64 farmer = shop.env.insert("accounts", Row{{"name", "Kisan Lal"}, {"type", "Supplier"},
                                                          {"city_id", city[0].value("id")}});
    shop.bill("Purchase", farmer, "2024-05-10", 25000.0, 450, 450, 0, 25900, "PB-1");
    // No account was inserted with this id. The bill must still be listed and counted, with
    // placeholders for farmer and city.
    const qint64 orphan = shop.bill("Purchase", 987654, "2024-05-12", 1000, 0, 0, 0, 1000, "PB-2");
    ScreenStage stage;
    auto* screen = stage.push<MandiReturnsScreen>();
    chooseMay2024(screen);
    // Gross adds the subtotals, 25000 + 1000 = 26000. Net payable adds the bill totals, 25900 +
    // 1000 = 26900.
    QCOMPARE(screen->summaryCard()->readable(),
             QString("AGRICULTURE COMMITTEE SUMMARY|TOTAL GROSS\n₹26000.00|MANDI TAX\n₹0.00|NET PAYABLE TO FARMERS\n₹26900.00"));
    // The heading follows its agriculture icon.
    QCOMPARE(screen->summaryCard()->lines().first().cells.first().icon, QString("agriculture"));
    RegisterFrame* table = screen->table();
    QTRY_COMPARE(table->model()->rowCount(), 2);
    // The later bill comes first: row 0 is that of 12 May, row 1 that of 10 May.
    QCOMPARE(cellText(table, 0, 1), QString("Unknown Farmer|Unknown City"));
    QCOMPARE(cellText(table, 1, 0), QString("PB-1|2024-05-10"));
    QCOMPARE(cellText(table, 1, 1), QString("Kisan Lal|") + city[0].value("name").toString());
    QCOMPARE(cellText(table, 1, 2), QString("₹25000.0"));
    QCOMPARE(cellText(table, 1, 3), QString("₹900.00"));
    QCOMPARE(cellText(table, 1, 4), QString("₹25900.0"));
    // Row 0 is the bill without an account, so its form must open even though the farmer is
    // unknown.
    QVERIFY(clickAction(table, 0, "printJForm"));
    auto* print = qobject_cast<PrintDocumentScreen*>(stage.nav->top());
    QVERIFY(print);
    QCOMPARE(print->state().docType, QString("purchase"));
    QCOMPARE(print->state().docId, orphan);
}

QTEST_MAIN(TstTaxScreens)
#include "tst_tax_screens.moc"
