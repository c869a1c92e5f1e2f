#include "services/clock.h"
#include "services/format.h"
#include "services/sale_service.h"
#include "services/tax_returns.h"
#include "support/test_env.h"

#include <QtTest>

using namespace TaxReturns;

namespace {

// Parties of a small trader: two registered (one GSTIN with blanks around
// it), one without GST and one whose GSTIN is only blanks.
struct Books {
    TestEnv env;
    qint64 state = 0;
    qint64 sharma = 0; // registered
    qint64 gupta = 0;  // registered, GSTIN with blanks
    qint64 walkIn = 0; // no GSTIN
    qint64 blank = 0;  // GSTIN of blanks

    Books()
    {
        state = env.insert("states", Row{{"name", "Punjab"}, {"code", "03"}});
        sharma = env.insert("accounts", Row{{"name", "Sharma Traders"}, {"type", "Customer"},
                                            {"gst_no", "03ABCDE1234F1Z5"}, {"state_id", state}});
        gupta = env.insert("accounts", Row{{"name", "Gupta Mills"}, {"type", "Supplier"},
                                           {"gst_no", "  03PQRSX9876L1Z2 "}});
        walkIn = env.insert("accounts", Row{{"name", "Walk-in"}, {"type", "Customer"}});
        blank = env.insert("accounts", Row{{"name", "Ramesh Farms"}, {"type", "Supplier"}, {"gst_no", "   "}});
    }

    qint64 document(const char* table, const QVariant& account, const QString& date, double subtotal, double cgst,
                    double sgst, double igst, double total, const QVariant& invoice = QVariant())
    {
        return env.insert(table, Row{{"account_id", account}, {"date", date}, {"invoice_no", invoice},
                                     {"subtotal", subtotal}, {"cgst_amount", cgst}, {"sgst_amount", sgst},
                                     {"igst_amount", igst}, {"total_amount", total}});
    }
};


// A section's three totals, each to the paisa; a mismatch is printed.
bool sectionIs(const SectionTotals& s, double taxable, double tax, double total)
{
    const bool same = s.taxable == Money::fromRupees(taxable) && s.tax == Money::fromRupees(tax)
                      && s.total == Money::fromRupees(total);
    if (!same)
        qWarning("section %lld/%lld/%lld paise", s.taxable.paise(), s.tax.paise(), s.total.paise());
    return same;
}
} // namespace

class TstTaxReturns : public QObject {
    Q_OBJECT
private slots:
    void periodTest_data();
    void periodTest();
    void amountRule_data();
    void amountRule();
    void registeredTest_data();
    void registeredTest();
    void gstr1SplitsB2bAndB2c();
    void gstr1PartyAndNumberFallbacks();
    void gstr2RegisteredAndUrd();
    void returnSplitsAsEachDocumentReads_data();
    void returnSplitsAsEachDocumentReads();
    void missingTableGivesNothing();
    void gstr3bHeads_data();
    void gstr3bHeads();
    void gstr3bLeavesOutUnregisteredCredit();
    void gstr3bHeadOfNoAmount();
    void gstr3bSumsAsEachDocumentReads_data();
    void gstr3bSumsAsEachDocumentReads();
    void ewayTrackerCounts();
    void ewayTrackerNames();
    void ewayTrackerAsEachSaleReads_data();
    void ewayTrackerAsEachSaleReads();
    void ewayUpdate_data();
    void ewayUpdate();
    void ewayUpdateOfMissingRow();
    void mandiReturns();
    void mandiCities();
    void mandiRefusesUnreadableAmounts_data();
    void mandiRefusesUnreadableAmounts();
    void savedBillsReachEverySummary();
    void pickers();
};

void TstTaxReturns::periodTest_data()
{
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<bool>("inMay2024");
    QTest::newRow("first day") << QVariant("2024-05-01") << true;
    QTest::newRow("last day") << QVariant("2024-05-31") << true;
    QTest::newRow("next month") << QVariant("2024-06-01") << false;
    QTest::newRow("previous month") << QVariant("2024-04-30") << false;
    QTest::newRow("other year") << QVariant("2023-05-15") << false;
    QTest::newRow("with time") << QVariant("2024-05-31 18:30:00") << true;
    QTest::newRow("with T and fraction") << QVariant("2024-05-31T18:30:00.250") << true;
    QTest::newRow("utc designator") << QVariant("2024-05-31T23:59:59Z") << true;
    QTest::newRow("offset moves into May") << QVariant("2024-06-01T02:00:00+05:30") << true;
    QTest::newRow("offset moves out of May") << QVariant("2024-05-31T22:00:00-05:00") << false;
    QTest::newRow("offset keeps the day") << QVariant("2024-05-15T10:00:00+0530") << true;
    QTest::newRow("null") << QVariant() << false;
    QTest::newRow("empty") << QVariant("") << false;
    QTest::newRow("day first") << QVariant("31/05/2024") << false;
    QTest::newRow("one-digit month") << QVariant("2024-5-31") << false;
    QTest::newRow("impossible day") << QVariant("2024-05-32") << false;
    QTest::newRow("word") << QVariant("yesterday") << false;
}

void TstTaxReturns::periodTest()
{
    QFETCH(QVariant, date);
    QFETCH(bool, inMay2024);
    QCOMPARE(inPeriod(date, 5, 2024), inMay2024);
}

void TstTaxReturns::amountRule_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("real") << QVariant(1234.5) << 1234.5;
    QTest::newRow("integer") << QVariant(qint64(1000)) << 1000.0;
    QTest::newRow("text") << QVariant("1234.5") << 1234.5;
    QTest::newRow("text with blanks") << QVariant("  1234.5 ") << 1234.5;
    QTest::newRow("negative exponent") << QVariant("-1.5e3") << -1500.0;
    QTest::newRow("thousands separator") << QVariant("1,234.50") << 0.0;
    QTest::newRow("empty") << QVariant("") << 0.0;
    QTest::newRow("word") << QVariant("ten") << 0.0;
    QTest::newRow("null") << QVariant() << 0.0;
}

void TstTaxReturns::amountRule()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    QCOMPARE(amount(value), expected);
}

void TstTaxReturns::registeredTest_data()
{
    QTest::addColumn<QVariant>("gstNo");
    QTest::addColumn<QString>("gstin");
    QTest::newRow("gstin") << QVariant("03ABCDE1234F1Z5") << "03ABCDE1234F1Z5";
    QTest::newRow("spaced gstin") << QVariant("  03ABCDE1234F1Z5 ") << "03ABCDE1234F1Z5";
    QTest::newRow("blanks") << QVariant("   ") << "";
    QTest::newRow("empty") << QVariant("") << "";
    QTest::newRow("null") << QVariant() << "";
}

void TstTaxReturns::registeredTest()
{
    QFETCH(QVariant, gstNo);
    QFETCH(QString, gstin);
    QCOMPARE(gstinOf(gstNo), gstin);
}

void TstTaxReturns::gstr1SplitsB2bAndB2c()
{
    Books b;
    b.document("sales", b.sharma, "2024-05-10", 1000, 90, 90, 0, 1180, "INV-1");
    b.env.exec("UPDATE sales SET igst_amount = NULL WHERE invoice_no = 'INV-1'");
    b.document("sales", b.walkIn, "2024-05-12", 500, 12.5, 12.5, 0, 525, "INV-2");
    b.document("sales", b.gupta, "2024-05-31", 2000, 0, 0, 360, 2360, "INV-3");
    b.document("sales", b.sharma, "2024-04-30", 9999, 1, 1, 1, 9999, "INV-OLD");
    b.document("sales", b.sharma, "2024-06-01", 8888, 1, 1, 1, 8888, "INV-NEXT");

    const ReturnSummary s = b.env.db([](DatabaseHandle& db) { return loadReturn(db, Register::Sales, 5, 2024); });
    QVERIFY(sectionIs(s.registered, 3000, 540, 3540));
    QVERIFY(sectionIs(s.unregistered, 500, 25, 525));
    QCOMPARE(s.registeredRows.size() + s.unregisteredRows.size(), 3);

    const RowTable& b2b = s.registeredRows;
    QCOMPARE(b2b.size(), 2);
    QCOMPARE(b2b.value(0, "invoice_no").toString(), QString("INV-3")); // highest id first
    QCOMPARE(b2b.value(0, "gstin").toString(), QString("03PQRSX9876L1Z2"));
    QCOMPARE(b2b.value(1, "party_name").toString(), QString("Sharma Traders"));
    QCOMPARE(b2b.value(1, "igst_amount").toDouble(), 0.0);
    QCOMPARE(b2b.value(1, "date").toString(), QString("2024-05-10"));
}

void TstTaxReturns::gstr1PartyAndNumberFallbacks()
{
    Books b;
    const qint64 noParty = b.document("sales", QVariant(), "2024-05-02", 100, 0, 0, 0, 100);
    b.env.exec("UPDATE sales SET voucher_no = 'V-9' WHERE id = " + QString::number(noParty));
    b.document("sales", 99999, "2024-05-03", 200, 0, 0, 0, 200);
    b.document("sales", QString::number(b.sharma), "2024-05-04", 300, 27, 27, 0, 354, "TXT-1");
    b.document("sales", b.blank, "2024-05-05", 400, 0, 0, 0, 400, "BLANK-1");
    b.env.insert("sales", Row{{"account_id", b.walkIn}, {"date", "2024-05-06"}, {"subtotal", "1,234.50"},
                              {"total_amount", " 50 "}});

    const ReturnSummary s = b.env.db([](DatabaseHandle& db) { return loadReturn(db, Register::Sales, 5, 2024); });
    QCOMPARE(s.registeredRows.size() + s.unregisteredRows.size(), 5);
    QCOMPARE(s.registeredRows.size(), 1);
    QCOMPARE(s.registeredRows.value(0, "invoice_no").toString(), QString("TXT-1"));
    QCOMPARE(s.unregistered.taxable.rupees(), 700.0); // the separated amount counts 0
    QCOMPARE(s.unregistered.total.rupees(), 750.0);
    const Row voucherOnly = s.unregisteredRows.row(s.unregisteredRows.size() - 1);
    QCOMPARE(voucherOnly.value("invoice_no").toString(), QString("V-9"));
    QCOMPARE(voucherOnly.value("party_name").toString(), QString("Unknown Party"));
    QCOMPARE(s.unregisteredRows.value(2, "invoice_no").toString(), QString("-"));
    QCOMPARE(s.unregisteredRows.value(2, "party_name").toString(), QString("Unknown Party"));
}

void TstTaxReturns::gstr2RegisteredAndUrd()
{
    Books b;
    b.document("purchases", b.gupta, "2024-05-08", 10000, 900, 900, 0, 11800, "P-1");
    b.document("purchases", b.blank, "2024-05-09", 5000, 125, 125, 0, 5250, "P-2");
    b.document("purchases", QVariant(), "2024-05-09", 100, 5, 5, 0, 110, "P-3");

    const ReturnSummary s = b.env.db([](DatabaseHandle& db) { return loadReturn(db, Register::Purchases, 5, 2024); });
    QVERIFY(sectionIs(s.registered, 10000, 1800, 11800));
    QVERIFY(sectionIs(s.unregistered, 5100, 260, 5360));
    QCOMPARE(s.registeredRows.size(), 1);
    QCOMPARE(s.registeredRows.value(0, "gstin").toString(), QString("03PQRSX9876L1Z2"));
}

// The month's documents and sums as each document reads on its own: its date
// by inPeriod (a neighbouring day's time with a zone may fall in the month),
// its party's GSTIN by gstinOf, its amounts by amount().
void TstTaxReturns::returnSplitsAsEachDocumentReads_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QVariantList>("totals");
    QTest::newRow("dates around and outside the month")
        << QStringList{"2024-04-30", "2024-05-01", "2024-05-31", "2024-06-01", "2024-04-30T23:30:00-02:00",
                       "2024-06-01T01:00:00+05:30", "2024-05-31T22:00:00-05:00", "2024-04-30 23:00", "2024-05-32",
                       "2024-02-30", "2024-05-1x", "2024-05-10", "2024-05-10", "2024-04-3", "2024-06-01 "}
        << QVariantList{1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7, 8.8, 9.9, 10.01, 11.11, 12.12, 13.13, 14.14, 15.15};
    QTest::newRow("odd forms at the month's edges")
        << QStringList{"2024-04-30T20:00:00-05:00", "2024-04-30T23:59Z", "2024-04-30 ", "2024-04-30x",
                       "2024-05-01T00:30:00+05:30", "2024-05-01 00:00", "2024-05-01", "2024-05-31T23:59:59.999+00:00",
                       "2024-05-31T23:00:00-01:00", "2024-05-31 ", "2024-06-01T00:00:00Z", "2024-06-01T03:00:00+05:30",
                       "2024-06-01 01:00", "2024-06-01", "2024-06-02T01:00:00+05:30", "2024-04-29T23:00:00-05:00",
                       "2024-05", "2024-05-"}
        << QVariantList{1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7, 8.8, 9.9, 10.01, 11.11, 12.12, 13.13, 14.14, 15.15, 16.16,
                        17.17, 18.18};
    // Saved day by day, the month's documents lie together and are read
    // along the table: a bill of another month saved late among them, and
    // timed dates on either side, must be told apart there too.
    QTest::newRow("saved in date order, a late bill among them")
        << QStringList{"2024-04-28", "2024-04-30", "2024-05-01", "2024-05-02", "2024-04-12", "2024-05-02",
                       "2024-05-10", "2024-05-31T23:00:00-01:00", "2024-05-20", "2024-05-31",
                       "2024-06-01T01:00:00+05:30", "2024-06-01", "2024-06-02"}
        << QVariantList{1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7, 8.8, 9.9, 10.01, 11.11, 12.12, 13.13};
    // The month's two bills far apart among others: met by their ids.
    QTest::newRow("the month's bills scattered among others")
        << QStringList{"2024-05-03", "2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04", "2024-03-05", "2024-03-06",
                       "2024-07-01", "2024-07-02", "2024-07-03", "2024-07-04", "2024-04-30T22:00:00-03:00"}
        << QVariantList{1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7, 8.8, 9.9, 10.01, 11.11, 12.12};
    QTest::newRow("amounts stored as text") << QStringList{"2024-05-02", "2024-05-03", "2024-05-04", "2024-05-05"}
                                            << QVariantList{"1,200", 4.5, "abc", QVariant()};
    QTest::newRow("amounts of other types")
        << QStringList{"2024-05-02", "2024-05-03", "2024-05-04", "2024-05-05", "2024-05-06"}
        << QVariantList{qint64(1200), 1e300, QByteArray("12"), " 7.25 ", -3.5};
}

void TstTaxReturns::returnSplitsAsEachDocumentReads()
{
    QFETCH(QStringList, dates);
    QFETCH(QVariantList, totals);
    Books b;
    const qint64 nbsp = b.env.insert("accounts", Row{{"name", "Nbsp"}, {"type", "Supplier"}, {"gst_no", QString::fromUtf8("\u00a0\t\u3000")}});
    const qint64 wide = b.env.insert("accounts", Row{{"name", "Wide"}, {"type", "Supplier"}, {"gst_no", QString::fromUtf8("\u3000ＧＳＴ1 ")}});
    const qint64 number = b.env.insert("accounts", Row{{"name", QVariant()}, {"type", "Supplier"}, {"gst_no", 306}});
    const QVariant parties[] = {b.sharma, b.gupta, b.walkIn, b.blank, nbsp, wide, number, QVariant(), 9999};
    for (int i = 0; i < dates.size(); ++i)
        b.env.insert("sales", Row{{"account_id", parties[i % std::size(parties)]}, {"date", dates[i]},
                                  {"invoice_no", i % 4 ? QVariant(QString("S-%1").arg(i)) : QVariant()},
                                  {"subtotal", totals[i]}, {"cgst_amount", 0.5}, {"total_amount", totals[i]}});
    QList<qint64> registered, unregistered;
    SectionTotals expected[2];
    for (const Row& d : b.env.query("SELECT s.*, a.id AS party, a.gst_no AS gst FROM sales s "
                                    "LEFT JOIN accounts a ON a.id = s.account_id ORDER BY s.id DESC")) {
        if (!inPeriod(d.value("date"), 5, 2024))
            continue;
        const bool hasGstin = !d.value("party").isNull() && !gstinOf(d.value("gst")).isEmpty();
        (hasGstin ? registered : unregistered) << d.value("id").toLongLong();
        const auto paise = [&d](const char* column) { return Money::fromRupees(amount(d.value(column))); };
        expected[hasGstin].taxable += paise("subtotal");
        expected[hasGstin].tax += paise("cgst_amount") + paise("sgst_amount") + paise("igst_amount");
        expected[hasGstin].total += paise("total_amount");
    }
    const ReturnSummary s = b.env.db([](DatabaseHandle& db) { return loadReturn(db, Register::Sales, 5, 2024); });
    const auto ids = [](const RowTable& rows) {
        QList<qint64> out;
        for (qsizetype i = 0; i < rows.size(); ++i)
            out << rows.value(i, "id").toLongLong();
        return out;
    };
    QCOMPARE(ids(s.registeredRows), registered);
    QCOMPARE(ids(s.unregisteredRows), unregistered);
    for (const auto& [got, want] : {std::pair{s.unregistered, expected[0]}, std::pair{s.registered, expected[1]}}) {
        QCOMPARE(got.taxable, want.taxable);
        QCOMPARE(got.tax, want.tax);
        QCOMPARE(got.total, want.total);
    }
    for (qsizetype i = 0; i < s.registeredRows.size(); ++i)
        QCOMPARE(s.registeredRows.value(i, "gstin").toString(),
                 gstinOf(b.env.query("SELECT gst_no FROM accounts WHERE id = ?", {s.registeredRows.value(i, "account_id")})
                             .first()
                             .value("gst_no")));
}

void TstTaxReturns::missingTableGivesNothing()
{
    TestEnv env;
    env.exec("DROP TABLE sales");
    const ReturnSummary s = env.db([](DatabaseHandle& db) { return loadReturn(db, Register::Sales, 5, 2024); });
    QVERIFY(s.registeredRows.isEmpty() && s.unregisteredRows.isEmpty());
    QCOMPARE(s.registered.total.rupees(), 0.0);
    const EwayTracker t = env.db([](DatabaseHandle& db) { return loadEwayTracker(db, 5, 2024); });
    QCOMPARE(t.required, 0);
}

void TstTaxReturns::gstr3bHeads_data()
{
    QTest::addColumn<QList<double>>("outward"); // cgst, sgst, igst of the month's sales
    QTest::addColumn<QList<double>>("credit");  // the same of registered purchases
    QTest::addColumn<double>("payable");
    QTest::addColumn<double>("carried");
    QTest::addColumn<QList<double>>("heads"); // each head's payable, floored at 0
    QTest::newRow("no documents") << QList<double>{0, 0, 0} << QList<double>{0, 0, 0} << 0.0 << 0.0
                                  << QList<double>{0, 0, 0};
    QTest::newRow("payable") << QList<double>{90, 90, 0} << QList<double>{30, 30, 0} << 120.0 << 0.0
                             << QList<double>{60, 60, 0};
    QTest::newRow("credit in every head") << QList<double>{10, 10, 10} << QList<double>{50, 40, 30} << 0.0 << 90.0
                                          << QList<double>{0, 0, 0};
    // IGST credit does not pay CGST or SGST: both stay payable.
    QTest::newRow("mixed heads") << QList<double>{100, 100, 0} << QList<double>{0, 0, 300} << 200.0 << 300.0
                                 << QList<double>{100, 100, 0};
    QTest::newRow("cgst credit does not pay sgst") << QList<double>{50, 80, 0} << QList<double>{70, 20, 0} << 60.0
                                                   << 20.0 << QList<double>{0, 60, 0};
}

void TstTaxReturns::gstr3bHeads()
{
    QFETCH(QList<double>, outward);
    QFETCH(QList<double>, credit);
    QFETCH(double, payable);
    QFETCH(double, carried);
    QFETCH(QList<double>, heads);
    Books b;
    b.document("sales", b.walkIn, "2024-05-10", 1000, outward[0], outward[1], outward[2], 1000);
    b.document("purchases", b.gupta, "2024-05-11", 800, credit[0], credit[1], credit[2], 800);
    const Gstr3b g = b.env.db([](DatabaseHandle& db) { return loadGstr3b(db, 5, 2024); });
    QCOMPARE(g.outward.taxable.rupees(), 1000.0);
    QCOMPARE(g.eligibleItc.taxable.rupees(), 800.0);
    QCOMPARE(g.payable().rupees(), payable);
    QCOMPARE(g.carriedForward().rupees(), carried);
    QCOMPARE(std::max(Money(), g.netCgst()).rupees(), heads[0]);
    QCOMPARE(std::max(Money(), g.netSgst()).rupees(), heads[1]);
    QCOMPARE(std::max(Money(), g.netIgst()).rupees(), heads[2]);
}

void TstTaxReturns::gstr3bLeavesOutUnregisteredCredit()
{
    Books b;
    b.document("sales", QVariant(), "2024-05-10", 1000, 90, 90, 0, 1180);
    b.document("purchases", b.blank, "2024-05-11", 500, 45, 45, 0, 590);
    b.document("purchases", QVariant(), "2024-05-11", 500, 45, 45, 0, 590);
    const Gstr3b g = b.env.db([](DatabaseHandle& db) { return loadGstr3b(db, 5, 2024); });
    QCOMPARE(g.outward.cgst.rupees(), 90.0);
    QCOMPARE(g.outward.taxable.rupees(), 1000.0);
    QCOMPARE(g.eligibleItc.taxable.rupees(), 0.0);
    QCOMPARE(g.eligibleItc.cgst.rupees(), 0.0);
    QCOMPARE(g.payable().rupees(), 180.0);
}

// A stored figure that does not read as a number (an Inf of an earlier
// build, a text) counts as 0, as the returns read every amount; the heads
// still add to the paisa.
void TstTaxReturns::gstr3bHeadOfNoAmount()
{
    Books b;
    const qint64 bad = b.document("sales", b.sharma, "2024-05-10", 1000, 90, 90, 0, 1180);
    b.document("sales", b.sharma, "2024-05-12", 500.25, 45.01, 45.01, 0, 590.27);
    b.env.exec(QString("UPDATE sales SET cgst_amount = 9e999, sgst_amount = 'ninety' WHERE id = %1").arg(bad));
    const Gstr3b g = b.env.db([](DatabaseHandle& db) { return loadGstr3b(db, 5, 2024); });
    QCOMPARE(g.outward.cgst.paise(), 4501);
    QCOMPARE(g.outward.sgst.paise(), 4501);
    QCOMPARE(g.outward.taxable.paise(), 150025);
    QCOMPARE(g.payable().paise(), 9002);
}

namespace {
// The heads by their definition: every document of the range, its date and
// party tested and each of its amounts taken to the paisa and added in paise.
HeadSums headsOneByOne(TestEnv& env, const char* table, bool registeredOnly)
{
    HeadSums sums;
    const Rows rows = env.query(QString("SELECT d.*, a.id AS party, a.gst_no FROM %1 d LEFT JOIN accounts a "
                                        "ON a.id = d.account_id WHERE d.date >= '2024-04-30' AND d.date < '2024-06-02' "
                                        "ORDER BY d.date, d.id")
                                    .arg(table));
    for (const Row& r : rows) {
        if (!inPeriod(r.value("date"), 5, 2024))
            continue;
        if (registeredOnly && (r.value("party").isNull() || gstinOf(r.value("gst_no")).isEmpty()))
            continue;
        sums.taxable += Money::fromRupees(amount(r.value("subtotal")));
        sums.cgst += Money::fromRupees(amount(r.value("cgst_amount")));
        sums.sgst += Money::fromRupees(amount(r.value("sgst_amount")));
        sums.igst += Money::fromRupees(amount(r.value("igst_amount")));
    }
    return sums;
}

bool samePaise(const HeadSums& a, const HeadSums& b)
{
    return a.taxable == b.taxable && a.cgst == b.cgst && a.sgst == b.sgst && a.igst == b.igst;
}

QString headsText(const HeadSums& h)
{
    return QString("%1 %2 %3 %4").arg(h.taxable.paise()).arg(h.cgst.paise()).arg(h.sgst.paise()).arg(h.igst.paise());
}
} // namespace

// Each head equals the documents' amounts, each to the paisa, added one by
// one, whatever their dates, parties and stored values.
void TstTaxReturns::gstr3bSumsAsEachDocumentReads_data()
{
    QTest::addColumn<QStringList>("dates"); // one sale and one purchase per date
    QTest::addColumn<QVariantList>("taxes"); // each document's cgst (sgst and igst follow from it)
    QStringList dates;
    QVariantList taxes;
    for (int i = 0; i < 90; ++i) {
        dates << QString("2024-05-%1").arg(1 + i * 7 % 31, 2, 10, QChar('0'));
        taxes << 0.01 * (i * 37 % 1000) + 0.1;
    }
    QTest::newRow("paise over the month") << dates << taxes;
    QTest::newRow("dates around and outside the month")
        << QStringList{"2024-04-30", "2024-05-01", "2024-05-31", "2024-06-01", "2024-05-31T23:30:00-02:00",
                       "2024-06-01T01:00:00+05:30", "2024-05-01T00:10:00+05:30", "2024-05-15 10:00", "2024-05-32",
                       "2024-02-30", "2024-05-1x", "2024-05-10", "2024-05-10"}
        << QVariantList{1.1, 2.2, 3.3, 4.4, 5.5, 6.6, 7.7, 8.8, 9.9, 10.01, 11.11, 12.12, 13.13};
    QTest::newRow("amounts stored as text") << QStringList{"2024-05-02", "2024-05-03", "2024-05-04"}
                                            << QVariantList{"1,200", 4.5, "abc"};
    QTest::newRow("no documents") << QStringList{} << QVariantList{};
}

void TstTaxReturns::gstr3bSumsAsEachDocumentReads()
{
    QFETCH(QStringList, dates);
    QFETCH(QVariantList, taxes);
    Books b;
    // GSTINs that QString::trimmed() empties beyond SQL's plain blanks.
    const qint64 nbsp = b.env.insert("accounts", Row{{"name", "Nbsp"}, {"type", "Supplier"}, {"gst_no", QString::fromUtf8("\u00a0\t\u3000")}});
    const qint64 number = b.env.insert("accounts", Row{{"name", "Number"}, {"type", "Supplier"}, {"gst_no", 306}});
    const QVariant parties[] = {b.sharma, b.gupta, b.walkIn, b.blank, nbsp, number, QVariant(), 9999};
    for (int i = 0; i < dates.size(); ++i) {
        const QVariant party = parties[i % std::size(parties)];
        const double tax = Format::readNumber(taxes[i]);
        for (const char* table : {"sales", "purchases"})
            b.env.insert(table, Row{{"account_id", party}, {"date", dates[i]}, {"subtotal", tax * 10 + 0.03},
                                    {"cgst_amount", taxes[i]}, {"sgst_amount", i % 3 ? QVariant(tax) : QVariant()},
                                    {"igst_amount", tax * 2 + 0.005}, {"total_amount", tax * 13}});
    }
    const Gstr3b g = b.env.db([](DatabaseHandle& db) { return loadGstr3b(db, 5, 2024); });
    const HeadSums outward = headsOneByOne(b.env, "sales", false);
    const HeadSums credit = headsOneByOne(b.env, "purchases", true);
    QVERIFY2(samePaise(g.outward, outward), qPrintable(headsText(g.outward) + " != " + headsText(outward)));
    QVERIFY2(samePaise(g.eligibleItc, credit), qPrintable(headsText(g.eligibleItc) + " != " + headsText(credit)));
}

void TstTaxReturns::ewayTrackerCounts()
{
    Books b;
    b.document("sales", b.sharma, "2024-05-10", 0, 0, 0, 0, 50000, "AT-LIMIT");
    b.document("sales", b.sharma, "2024-05-10", 0, 0, 0, 0, 49999.99, "BELOW");
    const qint64 done = b.document("sales", b.walkIn, "2024-05-11", 0, 0, 0, 0, 75000, "DONE");
    b.env.exec(QString("UPDATE sales SET eway_bill_no = '123456789012' WHERE id = %1").arg(done));
    const qint64 blank = b.document("sales", b.walkIn, "2024-05-12", 0, 0, 0, 0, 60000, "BLANK");
    b.env.exec(QString("UPDATE sales SET eway_bill_no = '   ' WHERE id = %1").arg(blank));
    b.env.insert("sales", Row{{"account_id", b.walkIn}, {"date", "2024-05-13"}, {"total_amount", "90000"}});
    b.env.insert("sales", Row{{"account_id", b.walkIn}, {"date", "2024-05-13"}, {"total_amount", "90,000"}});
    b.document("sales", b.sharma, "2024-06-01", 0, 0, 0, 0, 99000, "JUNE");
    b.env.exec(QString("INSERT INTO sales (account_id, date, total_amount) VALUES (%1, '2024-05-14', 1e999)").arg(b.walkIn));
    b.document("sales", b.walkIn, "2024-04-30", 0, 0, 0, 0, 80000, "APRIL");
    b.document("sales", b.walkIn, "2024-04-30T23:30:00-02:00", 0, 0, 0, 0, 70000, "ZONE");

    const EwayTracker t = b.env.db([](DatabaseHandle& db) { return loadEwayTracker(db, 5, 2024); });
    // An infinite total reads as no amount; a time on the day before falls in May.
    QCOMPARE(t.required, 5);
    QCOMPARE(t.completed, 1);
    QCOMPARE(t.pending, 4);
    QCOMPARE(t.required, t.pending + t.completed);
    QStringList numbers;
    for (const Row& r : t.rows.toRows())
        numbers << r.value("invoice_no").toString();
    QCOMPARE(numbers, (QStringList{"ZONE", "-", "BLANK", "DONE", "AT-LIMIT"}));
    QVERIFY(hasEwayBill(t.rows.row(3)));
    QVERIFY(!hasEwayBill(t.rows.row(2)));
}

void TstTaxReturns::ewayTrackerNames()
{
    Books b;
    const qint64 noState = b.env.insert("accounts", Row{{"name", "No State"}, {"type", "Customer"}, {"state_id", 4242}});
    b.document("sales", b.sharma, "2024-05-01", 0, 0, 0, 0, 60000, "A");
    b.document("sales", 777777, "2024-05-02", 0, 0, 0, 0, 60000, "B");
    b.document("sales", b.walkIn, "2024-05-03", 0, 0, 0, 0, 60000, "C");
    b.document("sales", noState, "2024-05-04", 0, 0, 0, 0, 60000, "D");
    const EwayTracker t = b.env.db([](DatabaseHandle& db) { return loadEwayTracker(db, 5, 2024); });
    QCOMPARE(t.rows.size(), 4);
    QCOMPARE(t.rows.value(3, "state_name").toString(), QString("Punjab"));
    QCOMPARE(t.rows.value(2, "party_name").toString(), QString("Unknown Party"));
    QCOMPARE(t.rows.value(2, "state_name").toString(), QString("Unknown State"));
    QCOMPARE(t.rows.value(1, "party_name").toString(), QString("Walk-in"));
    QCOMPARE(t.rows.value(1, "state_name").toString(), QString("Unknown State"));
    QCOMPARE(t.rows.value(0, "state_name").toString(), QString("Unknown State"));
}

// The tracker's rows, order and counts as each sale reads on its own: its
// date by inPeriod, its total by amount(), its e-way number by hasEwayBill.
void TstTaxReturns::ewayTrackerAsEachSaleReads_data()
{
    QTest::addColumn<QVariantList>("dates");
    QTest::addColumn<QVariantList>("totals");
    QTest::newRow("plain dates around the month")
        << QVariantList{"2024-04-30", "2024-05-01", "2024-05-15", "2024-05-31", "2024-06-01", "2024-06-02"}
        << QVariantList{60000, 60000.5, 70000, 49999.99, 80000, 90000};
    QTest::newRow("odd forms at the month's edges")
        << QVariantList{"2024-04-30T20:00:00-05:00", "2024-04-30T23:59Z", "2024-04-30 ", "2024-04-30x",
                        "2024-04-30 23:00", "2024-05-01T00:30:00+05:30", "2024-05-01 00:00", "2024-05-01",
                        "2024-05-31T23:59:59.999+00:00", "2024-05-31T23:00:00-01:00", "2024-05-31 ",
                        "2024-06-01T00:00:00Z", "2024-06-01T03:00:00+05:30", "2024-06-01 01:00", "2024-06-01",
                        "2024-06-02T01:00:00+05:30", "2024-04-29T23:00:00-05:00", "2024-05", "2024-05-",
                        "2024-05-32", "2024-05-1x"}
        << QVariantList{60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000,
                        60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000};
    QTest::newRow("dates and totals of other types")
        << QVariantList{20240515, 2024.05, QVariant(), "", "2024-05-15", "2024-05-16", "2024-05-17", "2024-05-18"}
        << QVariantList{60000, 60000, 60000, 60000, " 75000 ", "5,00,000", QByteArray("90000"), 1e300};
}

void TstTaxReturns::ewayTrackerAsEachSaleReads()
{
    QFETCH(QVariantList, dates);
    QFETCH(QVariantList, totals);
    Books b;
    const QVariant parties[] = {b.sharma, b.gupta, b.walkIn, QVariant(), 9999};
    for (int i = 0; i < dates.size(); ++i)
        b.env.insert("sales", Row{{"account_id", parties[i % std::size(parties)]}, {"date", dates[i]},
                                  {"invoice_no", i % 3 ? QVariant(QString("S-%1").arg(i)) : QVariant()},
                                  {"voucher_no", i % 2 ? QVariant(QString("V-%1").arg(i)) : QVariant()},
                                  {"total_amount", totals[i]},
                                  {"eway_bill_no", i % 4 == 1 ? QVariant("EWB-1") : i % 4 == 2 ? QVariant(" ") : QVariant()},
                                  {"vehicle_no", i % 4 == 1 ? QVariant("PB10AB1234") : QVariant()}});
    QList<qint64> ids;
    int pending = 0;
    for (const Row& d : b.env.query("SELECT * FROM sales ORDER BY id DESC")) {
        if (!inPeriod(d.value("date"), 5, 2024) || amount(d.value("total_amount")) < kEwayThreshold)
            continue;
        ids << d.value("id").toLongLong();
        pending += !hasEwayBill(d);
    }
    const EwayTracker t = b.env.db([](DatabaseHandle& db) { return loadEwayTracker(db, 5, 2024); });
    QList<qint64> got;
    for (qsizetype i = 0; i < t.rows.size(); ++i) {
        got << t.rows.value(i, "id").toLongLong();
        const Row sale = b.env.query("SELECT s.*, a.name AS party, st.name AS state FROM sales s "
                                     "LEFT JOIN accounts a ON a.id = s.account_id "
                                     "LEFT JOIN states st ON st.id = a.state_id WHERE s.id = ?",
                                     {got.last()})
                             .first();
        const Row row = t.rows.row(i);
        for (const char* column : {"date", "account_id", "voucher_no", "total_amount", "eway_bill_no", "vehicle_no"})
            QCOMPARE(row.value(column), sale.value(column));
        QCOMPARE(row.value("invoice_no").toString(), documentNumber(sale));
        QCOMPARE(row.value("party_name").toString(), partyName(sale.value("party")));
        QCOMPARE(row.value("state_name").toString(),
                 sale.value("state").isNull() ? QString("Unknown State") : sale.value("state").toString());
    }
    QCOMPARE(got, ids);
    QCOMPARE(t.required, int(ids.size()));
    QCOMPARE(t.pending, pending);
    QCOMPARE(t.completed, int(ids.size()) - pending);
}

void TstTaxReturns::ewayUpdate_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("vehicle");
    QTest::addColumn<QVariant>("storedNumber");
    QTest::addColumn<QVariant>("storedVehicle");
    QTest::newRow("both") << "123456789012" << "pb10ab1234" << QVariant("123456789012") << QVariant("pb10ab1234");
    QTest::newRow("trimmed") << "  1234 " << " PB 10 " << QVariant("1234") << QVariant("PB 10");
    QTest::newRow("letters kept") << "EWB-12x" << "" << QVariant("EWB-12x") << QVariant();
    QTest::newRow("both cleared") << "  " << "" << QVariant() << QVariant();
}

void TstTaxReturns::ewayUpdate()
{
    QFETCH(QString, number);
    QFETCH(QString, vehicle);
    QFETCH(QVariant, storedNumber);
    QFETCH(QVariant, storedVehicle);
    Books b;
    const qint64 id = b.document("sales", b.sharma, "2024-05-10", 50000, 0, 0, 0, 59000, "E-1");
    b.env.exec(QString("UPDATE sales SET eway_bill_no = 'OLD', vehicle_no = 'OLD' WHERE id = %1").arg(id));
    const Outcome out = b.env.db([&](DatabaseHandle& db) { return updateEway(db, id, number, vehicle); });
    QVERIFY(out.isDone());
    QCOMPARE(out.message, QString("Saved successfully"));
    const Row stored = b.env.query("SELECT * FROM sales WHERE id = ?", {id}).first();
    QCOMPARE(stored.value("eway_bill_no").isNull(), storedNumber.isNull());
    QCOMPARE(stored.value("vehicle_no").isNull(), storedVehicle.isNull());
    if (!storedNumber.isNull())
        QCOMPARE(stored.value("eway_bill_no").toString(), storedNumber.toString());
    if (!storedVehicle.isNull())
        QCOMPARE(stored.value("vehicle_no").toString(), storedVehicle.toString());
    // Nothing else of the row changes.
    QCOMPARE(stored.value("total_amount").toDouble(), 59000.0);
    QCOMPARE(stored.value("invoice_no").toString(), QString("E-1"));
    const EwayTracker t = b.env.db([](DatabaseHandle& db) { return loadEwayTracker(db, 5, 2024); });
    QCOMPARE(t.completed, storedNumber.isNull() ? 0 : 1);
}

void TstTaxReturns::ewayUpdateOfMissingRow()
{
    Books b;
    const Outcome out = b.env.db([](DatabaseHandle& db) { return updateEway(db, 424242, "1", "2"); });
    QVERIFY(out.isRefused());
    QCOMPARE(out.message, QString("Failed to update E-Way"));
    QVERIFY(b.env.query("SELECT id FROM sales WHERE id = 424242").isEmpty());
}

void TstTaxReturns::mandiReturns()
{
    Books b;
    auto bill = [&](const char* type, const QVariant& account, const QString& date, const QVariant& subtotal,
                    const QVariant& cgst, const QVariant& sgst, const QVariant& total, const QString& invoice) {
        return b.env.insert("transactions", Row{{"type", type}, {"account_id", account}, {"date", date},
                                                {"invoice_no", invoice}, {"subtotal", subtotal},
                                                {"cgst_amount", cgst}, {"sgst_amount", sgst},
                                                {"total_amount", total}});
    };
    const qint64 first = bill("Purchase", b.gupta, "2025-03-01", 25000.0, 450, 450, 25900, "PB-1");
    const qint64 lastA = bill("Purchase", b.gupta, "2025-03-31", 1000.0, QVariant(), QVariant(), 1000, "PB-2");
    const qint64 lastB = bill("Purchase", 999999, "2025-03-31", 500.0, 0, 0, 500, "PB-3");
    bill("Purchase", b.gupta, "2025-04-01", 1, 0, 0, 1, "APRIL");
    bill("Sale", b.gupta, "2025-03-10", 1, 0, 0, 1, "SALE");
    bill("Purchase", b.gupta, "2025-3-05", 1, 0, 0, 1, "SHORT");

    const MandiReturns m = b.env.db([](DatabaseHandle& db) { return loadMandiReturns(db, 3, 2025); });
    QCOMPARE(m.rows.size(), 3);
    QCOMPARE(m.rows.value(0, QStringLiteral("id")).toLongLong(), lastB);
    QCOMPARE(m.rows.value(1, QStringLiteral("id")).toLongLong(), lastA);
    QCOMPARE(m.rows.value(2, QStringLiteral("id")).toLongLong(), first);
    QCOMPARE(m.totalGross.rupees(), 26500.0);
    QCOMPARE(m.totalMandiTax.rupees(), 0.0);
    QCOMPARE(m.totalNetPayable.rupees(), 27400.0);
    QCOMPARE(jFormTax(m.rows.row(2)), 900.0);
    QCOMPARE(jFormTax(m.rows.row(1)), 0.0);
    QVERIFY(m.rows.value(0, QStringLiteral("farmer_name")).isNull());
    QVERIFY(m.rows.value(0, QStringLiteral("city_name")).isNull());
    QCOMPARE(m.rows.value(2, QStringLiteral("farmer_name")).toString(), QString("Gupta Mills"));
}

void TstTaxReturns::mandiCities()
{
    Books b;
    const Rows cities = b.env.query("SELECT id, name FROM cities ORDER BY id LIMIT 2");
    QCOMPARE(cities.size(), 2);
    const qint64 farmer = b.env.insert("accounts", Row{{"name", "Kisan Lal"}, {"type", "Supplier"},
                                                       {"city_id", cities[0].value("id")}});
    const qint64 older = b.env.insert("accounts", Row{{"name", "Old Farmer"}, {"type", "Supplier"}, {"city", "Khanna"}});
    b.env.insert("transactions", Row{{"type", "Purchase"}, {"account_id", farmer}, {"date", "2025-03-05"}});
    b.env.insert("transactions", Row{{"type", "Purchase"}, {"account_id", older}, {"date", "2025-03-04"}});
    auto cityShown = [&] {
        const MandiReturns m = b.env.db([](DatabaseHandle& db) { return loadMandiReturns(db, 3, 2025); });
        return QStringList{m.rows.value(0, QStringLiteral("city_name")).toString(), m.rows.value(1, QStringLiteral("city_name")).toString()};
    };
    QCOMPARE(cityShown(), (QStringList{cities[0].value("name").toString(), "Khanna"}));

    b.env.exec(QString("UPDATE accounts SET city_id = %1 WHERE id = %2").arg(cities[1].value("id").toLongLong()).arg(farmer));
    QCOMPARE(cityShown()[0], cities[1].value("name").toString());
    b.env.exec(QString("UPDATE cities SET name = 'Renamed' WHERE id = %1").arg(cities[1].value("id").toLongLong()));
    QCOMPARE(cityShown()[0], QString("Renamed"));
    b.env.exec(QString("UPDATE accounts SET city_id = NULL WHERE id = %1").arg(farmer));
    QVERIFY(b.env.query("SELECT city FROM accounts WHERE id = ?", {farmer}).first().value("city").isNull());
    // An edit that leaves city_id alone leaves the free text of an older row alone.
    b.env.exec(QString("UPDATE accounts SET phone = '98' WHERE id = %1").arg(older));
    QCOMPARE(cityShown()[1], QString("Khanna"));
}

// Each summed column as stored: a number of either kind sums, a null is
// nothing, a text or an infinity is refused.
void TstTaxReturns::mandiRefusesUnreadableAmounts_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // an SQL literal
    QTest::addColumn<bool>("refused");
    QTest::addColumn<double>("sum"); // of that column's total, when read
    for (const char* column : {"subtotal", "mandi_tax_amount", "total_amount"}) {
        const QString c = QString::fromLatin1(column);
        QTest::addRow("%s whole", column) << c << "1200" << false << 1300.0;
        QTest::addRow("%s real", column) << c << "12.25" << false << 112.25;
        QTest::addRow("%s null", column) << c << "NULL" << false << 100.0;
        QTest::addRow("%s text", column) << c << "'lots'" << true << 0.0;
        QTest::addRow("%s infinite", column) << c << "9e999" << true << 0.0;
    }
}

void TstTaxReturns::mandiRefusesUnreadableAmounts()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    QFETCH(double, sum);
    Books b;
    // A plain bill of 100 in each column, and the one under test.
    b.env.insert("transactions", Row{{"type", "Purchase"}, {"account_id", b.gupta}, {"date", "2025-03-04"},
                                     {"subtotal", 100.0}, {"mandi_tax_amount", 100.0}, {"total_amount", 100.0}});
    const qint64 id = b.env.insert("transactions", Row{{"type", "Purchase"}, {"account_id", b.gupta}, {"date", "2025-03-05"},
                                                       {"subtotal", 0.0}, {"mandi_tax_amount", 0.0}, {"total_amount", 0.0}});
    b.env.exec(QString("UPDATE transactions SET %1 = %2 WHERE id = %3").arg(column, stored).arg(id));
    bool threw = false;
    MandiReturns m;
    b.env.db([&](DatabaseHandle& db) {
        try {
            m = loadMandiReturns(db, 3, 2025);
        } catch (const DatabaseError&) {
            threw = true;
        }
    });
    QCOMPARE(threw, refused);
    if (refused)
        return;
    QCOMPARE(m.rows.size(), 2);
    QCOMPARE(m.rows.value(0, QStringLiteral("id")).toLongLong(), id);
    const QStringList keys{"cgst_amount",  "city_name",        "date",         "farmer_name",
                           "id",           "igst_amount",      "invoice_no",   "mandi_tax_amount",
                           "sgst_amount",  "subtotal",         "total_amount"};
    QCOMPARE(m.rows.row(0).keys(), keys);
    const auto total = [&](const QString& c) {
        return c == "subtotal" ? m.totalGross.rupees() : c == "mandi_tax_amount" ? m.totalMandiTax.rupees() : m.totalNetPayable.rupees();
    };
    for (const QString c : {"subtotal", "mandi_tax_amount", "total_amount"})
        QCOMPARE(total(c), c == column ? sum : 100.0);
}

void TstTaxReturns::savedBillsReachEverySummary()
{
    Books b;
    const qint64 rice = b.env.insert("products", Row{{"name", "Rice"}, {"sale_price", 50.0}});
    b.env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 5000.0}});
    SaleService::SaleEntry e;
    e.accountId = b.sharma;
    e.date = QDate(2024, 5, 20);
    e.invoiceNo = "GST-BIG";
    e.isGstBill = true;
    e.items = {SaleService::SaleItem{rice, 1000, 60, 5}}; // 60,000 + 5 %
    const Outcome saved = b.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, 1); });
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
    // A purchase bill as the purchase save stores it.
    b.env.insert("transactions", Row{{"type", "Purchase"}, {"account_id", b.gupta}, {"date", "2024-05-21"},
                                     {"invoice_no", "PB-7"}, {"subtotal", 10000.0}, {"cgst_amount", 250.0},
                                     {"sgst_amount", 250.0}, {"total_amount", 10500.0}});

    const ReturnSummary g1 = b.env.db([](DatabaseHandle& db) { return loadReturn(db, Register::Sales, 5, 2024); });
    QCOMPARE(g1.registeredRows.size(), 1);
    QCOMPARE(g1.registeredRows.value(0, "invoice_no").toString(), QString("GST-BIG"));
    QCOMPARE(g1.registered.taxable.rupees(), 60000.0);
    QCOMPARE(g1.registered.tax.rupees(), 3000.0);
    QCOMPARE(g1.registered.total.rupees(), 63000.0);

    const ReturnSummary g2 = b.env.db([](DatabaseHandle& db) { return loadReturn(db, Register::Purchases, 5, 2024); });
    QCOMPARE(g2.registered.total.rupees(), 10500.0);

    const Gstr3b g3 = b.env.db([](DatabaseHandle& db) { return loadGstr3b(db, 5, 2024); });
    QCOMPARE(g3.outward.cgst.rupees(), 1500.0);
    QCOMPARE(g3.eligibleItc.cgst.rupees(), 250.0);
    QCOMPARE(g3.payable().rupees(), 2500.0);

    const EwayTracker t = b.env.db([](DatabaseHandle& db) { return loadEwayTracker(db, 5, 2024); });
    QCOMPARE(t.required, 1);
    QCOMPARE(t.rows.value(0, "id").toLongLong(), saved.id);

    const MandiReturns m = b.env.db([](DatabaseHandle& db) { return loadMandiReturns(db, 5, 2024); });
    QCOMPARE(m.rows.size(), 1);
    QCOMPARE(m.totalNetPayable.rupees(), 10500.0);
}

void TstTaxReturns::pickers()
{
    QCOMPARE(monthItemText(1), QString("Jan - M1"));
    QCOMPARE(monthItemText(12), QString("Dec - M12"));
    const QList<int> years = pickerYears(2025);
    QCOMPARE(years.first(), 2020);
    QCOMPARE(years.last(), 2029);
    QCOMPARE(years.size(), 10);
}

QTEST_GUILESS_MAIN(TstTaxReturns)
#include "tst_tax_returns.moc"
