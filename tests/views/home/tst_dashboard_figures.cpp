/*
 * Checks the dashboard's figures in two ways. Most cases hand Dashboard::compute() small handmade
 * tables and compare single figures: totals, taxes, balances, chart months, the active year and
 * the recent list. The others fill a test database and go through Dashboard::load(), which must
 * return the same map that compute() gives for the lists read through the request facade. For that
 * comparison both paths run on one database, and identical() walks the two nested maps down to the
 * first difference.
 */
#include "services/api_service.h"
#include "services/dashboard.h"
#include "services/inventory_service.h"
#include "support/test_env.h"

#include <QtTest>

#include <bit>
#include <cstdint>
#include <stdexcept>

namespace {

// Passed to each compute() and load() as the chart's year, so the month expectations do not depend
// on the day the tests run.
constexpr int kYear = 2025;

// Gives a braced list of pairs a definite type, so that nested braces in a list of sales are read
// as one row each.
Row sale(const QVariantMap& values) { return values; }

QVariantMap kpi(const QVariantMap& d) { return d.value("kpi").toMap(); }
QVariantMap gst(const QVariantMap& d) { return d.value("gst_summary").toMap(); }
QVariantList series(const QVariantMap& d, const char* key) { return d.value("charts").toMap().value(key).toList(); }
QVariantList recent(const QVariantMap& d) { return d.value("recent_transactions").toList(); }

QVariantList zeros12()
{
    // Index 0 is January, as in the chart lists; tests overwrite single months with what they
    // expect.
    QVariantList z;
    for (int i = 0; i < 12; ++i)
        z << 0.0;
    return z;
}

// The accounts pass as written line by line: every account against every
// ledger line. The grouped pass must give exactly the same figures.
QVariantMap naiveAccounts(const Rows& accounts, const Rows& ledgers)
{
    double liquidity = 0, receivable = 0, payable = 0;
    for (const Row& a : accounts) {
        // Amounts and ids are read with Dashboard's own helpers, so this reference is independent
        // in how it groups and adds, not in how it reads a single value.
        double balance = Dashboard::amount(a.value("opening_balance"));
        // The sign flips only for a text value that is exactly "Cr". The type check comes first
        // because toString() would also turn a byte array holding the same letters into "Cr".
        if (a.value("opening_balance_type").typeId() == QMetaType::QString
            && a.value("opening_balance_type").toString() == "Cr")
            balance = -balance;
        const QString id = Dashboard::idText(a.value("id"));
        for (const Row& l : ledgers) {
            // An account whose id reads as empty text takes no lines. Without this check it would
            // collect the lines whose account id is empty as well.
            if (!id.isEmpty() && Dashboard::idText(l.value("account_id")) == id)
                balance += Dashboard::amount(l.value("debit")) - Dashboard::amount(l.value("credit"));
        }
        // The type is compared with its case, so "cash" is a party. Liquidity keeps its sign,
        // while a party's balance goes to one side only: -300 adds 300 to the payable, and exactly
        // 0 adds to neither.
        const QString type = a.value("type").toString();
        if (type == "Cash" || type == "Bank")
            liquidity += balance;
        else if (balance > 0)
            receivable += balance;
        else if (balance < 0)
            payable += -balance;
    }
    return {{"total_liquidity", liquidity}, {"total_receivable", receivable}, {"total_payable", payable}};
}

// The whole-table reads through the request facade, each list as the
// facade answers it: the reference the streaming load must match.
Dashboard::Input readThroughFacade(DatabaseHandle& db)
{
    // Takes the "data" part of the facade's answer and turns it into a list; the key names both
    // the request and the table being parsed.
    auto list = [&db](const QString& key) {
        return ApiService::parseSafeList(ApiService::getApiOn(db, key).value(QStringLiteral("data")), key);
    };
    Dashboard::Input in;
    in.sales = list(QStringLiteral("sales"));
    in.purchases = list(QStringLiteral("purchases"));
    in.accounts = list(QStringLiteral("accounts"));
    in.ledgers = list(QStringLiteral("ledgers"));
    in.years = list(QStringLiteral("financial_years"));
    // Not a list from the facade: compute() receives the stock value ready made and does not
    // derive it from rows.
    in.stockValue = Dashboard::stockValue(db);
    return in;
}

// Equal in kind and value, reals bit for bit (0.1 + 0.2 is not 0.3 and -0.0
// is not 0.0 here); where names the first difference.
bool identical(const QVariant& a, const QVariant& b, const QString& path, QString* where)
{
    // Records the place and both values, then returns false, so callers can write "equal ||
    // differ()". The temporary QDebug writes into text and is gone at the end of its statement,
    // before text is used.
    const auto differ = [&] {
        QString text;
        QDebug(&text) << a << "vs" << b;
        *where = path + QStringLiteral(": ") + text;
        return false;
    };
    // Types are compared before values because QVariant's == converts between numbers: an integer
    // 1 and a real 1.0 would pass as equal. A null and a non-null value of one type are told apart
    // here too.
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return differ();
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // A QMap keeps its keys sorted, so the two key lists can be compared directly. Once they
        // are equal, y.value() below cannot fall back on a default for a missing key.
        if (x.keys() != y.keys())
            return differ();
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            // The path grows with each level, so a difference in the May sales is reported as
            // "figures/charts/sales[4]". The first failure returns at once, which keeps the
            // innermost path in where.
            if (!identical(it.value(), y.value(it.key()), path + QLatin1Char('/') + it.key(), where))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        // Sizes must match before the loop, since y.at(i) is not valid past the end of a shorter
        // list.
        if (x.size() != y.size())
            return differ();
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!identical(x.at(i), y.at(i), path + QStringLiteral("[%1]").arg(i), where))
                return false;
        }
        return true;
    }
    case QMetaType::Double:
        // Comparing the bits also lets a NaN equal the same NaN, which == on doubles would deny.
        // That matters for tables holding infinities, where a difference of two infinities is NaN.
        return std::bit_cast<std::uint64_t>(a.toDouble()) == std::bit_cast<std::uint64_t>(b.toDouble()) || differ();
    // Both sides have the same type by now, so == does no conversion here.
    default: return a == b || differ();
    }
}

// The outcome of one load by one path. When error is set, figures stays empty, because the
// exception leaves before the assignment.
struct BothLoads {
    QVariantMap figures;
    QString error; // what a failed load threw
};

// Runs a single load, by the path that streaming selects; a comparison needs two calls. Both paths
// read the same database, so nothing may change it between the calls.
BothLoads loadBothWays(TestEnv& env, bool streaming)
{
    return env.db([streaming](DatabaseHandle& db) {
        BothLoads o;
        try {
            // The false branch reads whole tables through the facade and passes them to compute();
            // the true branch lets load() do its own reading.
            o.figures = streaming ? Dashboard::load(db, kYear) : Dashboard::compute(readThroughFacade(db), kYear);
        } catch (const std::invalid_argument& e) {
            // Only invalid_argument becomes a result to compare, as it is what compute() throws
            // for an active year whose name is no text. Any other exception passes through.
            o.error = QString::fromUtf8(e.what());
        }
        return o;
    });
}

} // namespace

// Cases that call compute() name just the input fields they need, and the rest stay at their
// defaults. Lists are written in the order the facade gives them, highest id first, wherever the
// order matters to the result.
class TestDashboardFigures : public QObject {
    Q_OBJECT
private slots:
    void emptyInputGivesZeroFigures()
    {
        const QVariantMap d = Dashboard::compute({}, kYear);
        for (const char* key : {"total_liquidity", "net_profit", "stock_value", "total_sales", "total_purchases",
                                "total_receivable", "total_payable"})
            QCOMPARE(kpi(d).value(key), QVariant(0.0));
        for (const char* key : {"output_gst", "input_gst", "net_liability"})
            QCOMPARE(gst(d).value(key), QVariant(0.0));
        // The count is read as a whole number; it is not part of the kpi section.
        QCOMPARE(d.value("compliance_and_flow").toMap().value("eway_pending_count").toLongLong(), 0);
        QCOMPARE(series(d, "months"), (QVariantList{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                                    "Oct", "Nov", "Dec"}));
        QCOMPARE(series(d, "sales"), zeros12());
        QCOMPARE(series(d, "purchases"), zeros12());
        QVERIFY(recent(d).isEmpty());
        QCOMPARE(d.value("financial_year").toString(), QStringLiteral("Current FY"));
        // QMap returns its keys sorted, so this list is alphabetical. It also fixes the exact set
        // of sections: one more or one less fails.
        QCOMPARE(d.keys(), (QStringList{"charts", "compliance_and_flow", "financial_year", "gst_summary", "kpi",
                                        "recent_transactions"}));
    }

    void amountReading_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("real") << QVariant(1250.5) << 1250.5;
        QTest::newRow("integer") << QVariant(qint64(300)) << 300.0;
        // Blanks around a number are ignored, so "  42.25 " reads as 42.25.
        QTest::newRow("numeric text") << QVariant("  42.25 ") << 42.25;
        // Unreadable text counts as 0 and raises no error, so one bad cell does not stop the other
        // rows from adding up.
        QTest::newRow("text that is no number") << QVariant("abc") << 0.0;
        QTest::newRow("null") << QVariant() << 0.0;
        QTest::newRow("empty text") << QVariant("") << 0.0;
    }
    void amountReading()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, expected);
        QCOMPARE(Dashboard::amount(stored), expected);
    }

    void ewayPending_data()
    {
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("eway");
        // Tells a row whose e-way value is null from a row that has no such key at all; both must
        // count as having no number.
        QTest::addColumn<bool>("hasEwayKey");
        QTest::addColumn<int>("pending");
        // The limit is inclusive, and a number made of blanks counts as none.
        QTest::newRow("exactly 50000 with blanks counts") << QVariant(50000.0) << QVariant("   ") << true << 1;
        // There is no e-way number here either, so the amount alone keeps this sale out.
        QTest::newRow("one paisa below without number") << QVariant(49999.99) << QVariant() << true << 0;
        QTest::newRow("larger sale with an e-way number") << QVariant(120000.0) << QVariant("EWB123") << true << 0;
        QTest::newRow("larger sale with null number") << QVariant(75000.0) << QVariant() << true << 1;
        QTest::newRow("larger sale without the column") << QVariant(75000.0) << QVariant() << false << 1;
        QTest::newRow("empty text number") << QVariant(50000.0) << QVariant("") << true << 1;
        QTest::newRow("total as numeric text") << QVariant("50000") << QVariant() << true << 1;
        // "lots" reads as 0, which is below the limit, so the sale is not pending.
        QTest::newRow("total not a number") << QVariant("lots") << QVariant() << true << 0;
    }
    void ewayPending()
    {
        QFETCH(QVariant, total);
        QFETCH(QVariant, eway);
        QFETCH(bool, hasEwayKey);
        QFETCH(int, pending);
        Row s{{"id", 1}, {"total_amount", total}, {"date", "2025-02-01"}};
        // The key is added only on request, since inserting a null value would still create it.
        if (hasEwayKey)
            s.insert("eway_bill_no", eway);
        // One sale per row, so the count can only be 0 or 1.
        const QVariantMap d = Dashboard::compute({.sales = {s}}, kYear);
        QCOMPARE(d.value("compliance_and_flow").toMap().value("eway_pending_count").toLongLong(), qint64(pending));
    }

    // The stock status screen's valuation: every stock row of a product that
    // exists, at its average cost, short stock included.
    void stockValueIsTheStockStatusValuation()
    {
        TestEnv env;
        // Rice gives 100 * 40 = 4000 and salt 3.5 * 20 - 1 * 20 = 50. The row for product 99 would
        // add 500, but no such product exists, so it must stay out.
        env.exec("INSERT INTO products (id, name) VALUES (1, 'Rice'), (2, 'Salt');"
                 "INSERT INTO inventory (product_id, quantity, avg_cost) VALUES"
                 " (1, 100, 40), (2, 3.5, 20), (2, -1, 20), (99, 50, 10)");
        const double statusValue = env.db([](DatabaseHandle& db) { return InventoryService::loadStockStatus(db).totalValuation; });
        QCOMPARE(statusValue, 4000.0 + 70 - 20);
        const QVariantMap d = env.db([](DatabaseHandle& db) { return Dashboard::load(db, kYear); });
        // The dashboard must show the same number as the stock status screen, so the expected
        // value comes from that service and not from a constant.
        QCOMPARE(kpi(d).value("stock_value").toDouble(), statusValue);
        // compute() passes a given stock value through unchanged.
        QCOMPARE(kpi(Dashboard::compute({.stockValue = 125.5}, kYear)).value("stock_value").toDouble(), 125.5);
        // Without a stock table the card reads 0, and the other figures still come.
        env.exec("DROP TABLE inventory");
        // Registering the message also makes it required: QtTest fails the case if the line is
        // never printed.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Offline Get Error for inventory: "));
        const QVariantMap without = env.db([](DatabaseHandle& db) { return Dashboard::load(db, kYear); });
        QCOMPARE(kpi(without).value("stock_value").toDouble(), 0.0);
    }

    void salesTotalsAndOutputTax()
    {
        // The middle row has an unreadable total and still carries 36.0 of tax; each field is read
        // by itself, so a bad total does not drop the row's tax.
        const Rows sales = {
            sale({{"id", 3}, {"total_amount", 1180.0}, {"cgst_amount", 90.0}, {"sgst_amount", 90.0}, {"igst_amount", QVariant()}}),
            sale({{"id", 2}, {"total_amount", "lots"}, {"igst_amount", 36.0}}),
            sale({{"id", 1}, {"total_amount", qint64(500)}, {"cgst_amount", "12.5"}, {"sgst_amount", 12.5}}),
        };
        const QVariantMap d = Dashboard::compute({.sales = sales}, kYear);
        // 1180 + 0 for "lots" + 500.
        QCOMPARE(kpi(d).value("total_sales").toDouble(), 1680.0);
        // The rows give 180, 36 and 25, the last from the text "12.5" plus the real 12.5. A null
        // or absent tax field adds 0.
        QCOMPARE(gst(d).value("output_gst").toDouble(), 90.0 + 90.0 + 36.0 + 25.0);
        // With no purchases there is no input tax to set off, so the whole output tax of 241 is
        // owed.
        QCOMPARE(gst(d).value("net_liability").toDouble(), 241.0);
        // Profit here is total sales less total purchases; the tax amounts are not taken out of
        // it.
        QCOMPARE(kpi(d).value("net_profit").toDouble(), 1680.0);
        QCOMPARE(kpi(d).value("stock_value").toDouble(), 0.0);
    }

    // Figures that leave a binary residue when added as doubles (0.1 + 0.2)
    // add up exactly: the figures are added in paise.
    void figuresAddInPaise()
    {
        // Added as doubles these would give 0.30000000000000004; as paise they are 10 + 20 = 30,
        // which turns back into exactly 0.3.
        const Rows sales = {{{"id", 2}, {"total_amount", 0.1}, {"cgst_amount", 0.1}, {"date", "2025-05-02"}},
                            {{"id", 1}, {"total_amount", 0.2}, {"cgst_amount", 0.2}, {"date", "2025-05-30"}}};
        const QVariantMap d = Dashboard::compute({.sales = sales}, kYear);
        // Exact, not within QCOMPARE's tolerance.
        QVERIFY(kpi(d).value("total_sales").toDouble() == 0.3);
        QVERIFY(gst(d).value("output_gst").toDouble() == 0.3);
        // Index 4 is May, the month of both dates, so the chart's monthly sums follow the same
        // rule as the totals.
        QVERIFY(series(d, "sales").at(4).toDouble() == 0.3);
    }

    void chartMonth_data()
    {
        QTest::addColumn<QVariant>("date");
        // The same date goes into one sale and one purchase, so each row checks both chart lines.
        QTest::addColumn<int>("month"); // index 0 = January, -1 = no month
        QTest::newRow("plain date this year") << QVariant("2025-03-15") << 2;
        QTest::newRow("31 December last year") << QVariant("2024-12-31") << -1;
        QTest::newRow("next year") << QVariant("2026-01-01") << -1;
        // The year would match, but this form is not read, so the sale appears in no month.
        QTest::newRow("day/month/year is unreadable") << QVariant("31/12/2025") << -1;
        // The compact form is accepted: 20250704 is July, index 6.
        QTest::newRow("without hyphens") << QVariant("20250704") << 6;
        QTest::newRow("with a time after T") << QVariant("2025-07-04T10:00:00") << 6;
        QTest::newRow("with a time after a blank") << QVariant("2025-08-04 10:00") << 7;
        QTest::newRow("with milliseconds") << QVariant("2025-09-30T23:59:59.999") << 8;
        // 02:00 at +05:30 is 20:30 UTC on 31 December 2024, so the sale falls outside the chart's
        // year.
        QTest::newRow("zoned, read in UTC: previous year") << QVariant("2025-01-01T02:00:00+05:30") << -1;
        // 01:00 at +0530 is 19:30 UTC on 31 May, so it belongs to index 4 and not to June. The
        // offset is understood without its colon too.
        QTest::newRow("zoned, read in UTC: previous month") << QVariant("2025-06-01T01:00:00+0530") << 4;
        // Already in UTC, so the late hour does not push it into the next year.
        QTest::newRow("Z suffix") << QVariant("2025-12-31T23:30:00Z") << 11;
        QTest::newRow("empty text") << QVariant("") << -1;
        QTest::newRow("null") << QVariant() << -1;
        QTest::newRow("month 13") << QVariant("2025-13-01") << -1;
        // A day that does not exist is refused, not carried over into March.
        QTest::newRow("30 February") << QVariant("2025-02-30") << -1;
        // Text after a valid date makes the whole value unreadable; the date part is not rescued.
        QTest::newRow("trailing words") << QVariant("2025-03-15 noon") << -1;
        QTest::newRow("two-digit year") << QVariant("25-03-15") << -1;
    }
    void chartMonth()
    {
        QFETCH(QVariant, date);
        QFETCH(int, month);
        const Rows sales = {{{"id", 1}, {"total_amount", 1000.0}, {"date", date}, {"eway_bill_no", "E1"}}};
        const Rows purchases = {{{"id", 1}, {"total_amount", 400.0}, {"date", date}}};
        const QVariantMap d = Dashboard::compute({.sales = sales, .purchases = purchases}, kYear);
        QVariantList expectSales = zeros12(), expectPurchases = zeros12();
        // With -1 both lists stay at twelve zeros, so a row without a usable month must leave no
        // trace in the chart.
        if (month >= 0) {
            expectSales[month] = 1000.0;
            expectPurchases[month] = 400.0;
        }
        QCOMPARE(series(d, "sales"), expectSales);
        QCOMPARE(series(d, "purchases"), expectPurchases);
        // Totals count every row whatever its date.
        QCOMPARE(kpi(d).value("total_sales").toDouble(), 1000.0);
        QCOMPARE(kpi(d).value("total_purchases").toDouble(), 400.0);
    }

    void chartAddsUpWithinAMonth()
    {
        const Rows sales = {{{"id", 2}, {"total_amount", 100.0}, {"date", "2025-05-02"}},
                            {{"id", 1}, {"total_amount", 250.5}, {"date", "2025-05-30"}}};
        const QVariantMap d = Dashboard::compute({.sales = sales}, kYear);
        // 100.0 + 250.5, both in May, land in one slot.
        QCOMPARE(series(d, "sales").at(4).toDouble(), 350.5);
    }

    void balances_data()
    {
        QTest::addColumn<Rows>("accounts");
        QTest::addColumn<Rows>("ledgers");
        QTest::addColumn<double>("liquidity");
        QTest::addColumn<double>("receivable");
        QTest::addColumn<double>("payable");
        // A Cr opening counts as -1000, and the debit of 300 raises it to -700. Liquidity shows
        // the negative figure as it is, with nothing moved to the payable.
        QTest::newRow("cash 1000 Cr with a debit of 300")
            << Rows{{{"id", 1}, {"type", "Cash"}, {"opening_balance", 1000.0}, {"opening_balance_type", "Cr"}}}
            << Rows{{{"account_id", 1}, {"debit", 300.0}, {"credit", 0.0}}} << -700.0 << 0.0 << 0.0;
        // 500 - 800 leaves -300, shown as a positive 300 on the payable side.
        QTest::newRow("customer 500 Dr with a credit of 800")
            << Rows{{{"id", 2}, {"type", "Customer"}, {"opening_balance", 500.0}, {"opening_balance_type", "Dr"}}}
            << Rows{{{"account_id", 2}, {"debit", 0.0}, {"credit", 800.0}}} << 0.0 << 0.0 << 300.0;
        // Only the exact words "Cash" and "Bank" count as liquidity, so this 900 becomes a
        // receivable.
        QTest::newRow("lower-case cash is a party")
            << Rows{{{"id", 3}, {"type", "cash"}, {"opening_balance", 900.0}}} << Rows{} << 0.0 << 900.0 << 0.0;
        QTest::newRow("bank without lines")
            << Rows{{{"id", 4}, {"type", "Bank"}, {"opening_balance", 2500.0}, {"opening_balance_type", "Dr"}}}
            << Rows{} << 2500.0 << 0.0 << 0.0;
        // A row without an opening side counts as Dr: 100 - 100 is 0, which is neither receivable
        // nor payable.
        QTest::newRow("balance of exactly 0 adds nowhere")
            << Rows{{{"id", 5}, {"type", "Supplier"}, {"opening_balance", 100.0}}}
            << Rows{{{"account_id", 5}, {"credit", 100.0}}} << 0.0 << 0.0 << 0.0;
        // The integer 7 and the text "7" have the same id text, so the line finds its account. Its
        // debit is text as well and still reads as 150.
        QTest::newRow("ledger id as text matches an integer id")
            << Rows{{{"id", qint64(7)}, {"type", "Customer"}, {"opening_balance", 0.0}}}
            << Rows{{{"account_id", "7"}, {"debit", "150"}, {"credit", QVariant()}}} << 0.0 << 150.0 << 0.0;
        // The account "07" takes only the line "07" and ends at 5. The real 7.0 has the text "7.0"
        // and ends at -30. The integer 7 matches neither, so its debit of 1000 appears nowhere;
        // comparing the ids as numbers would join all three.
        QTest::newRow("ids match by their text only")
            << Rows{{{"id", "07"}, {"type", "Customer"}, {"opening_balance", 0.0}},
                    {{"id", 7.0}, {"type", "Supplier"}, {"opening_balance", 0.0}}}
            << Rows{{{"account_id", qint64(7)}, {"debit", 1000.0}}, {{"account_id", "7.0"}, {"credit", 30.0}},
                    {{"account_id", "07"}, {"debit", 5.0}}}
            << 0.0 << 5.0 << 30.0;
        // "cr" and null both leave the sign alone, so 40 + 60 gives 100 receivable.
        QTest::newRow("side other than exactly Cr stays positive")
            << Rows{{{"id", 8}, {"type", "Customer"}, {"opening_balance", 40.0}, {"opening_balance_type", "cr"}},
                    {{"id", 9}, {"type", "Customer"}, {"opening_balance", 60.0}, {"opening_balance_type", QVariant()}}}
            << Rows{} << 0.0 << 100.0 << 0.0;
        // The balance is always rebuilt from the opening balance and the ledger lines; a stored
        // current_balance of 99999 must have no effect.
        QTest::newRow("live balance is not read")
            << Rows{{{"id", 10}, {"type", "Customer"}, {"opening_balance", 0.0}, {"current_balance", 99999.0}}}
            << Rows{} << 0.0 << 0.0 << 0.0;
        // Account 12 is not in the list, and the other two lines have a null or absent account id,
        // so just the opening 10 remains.
        QTest::newRow("lines of other accounts and without account are ignored")
            << Rows{{{"id", 11}, {"type", "Cash"}, {"opening_balance", 10.0}}}
            << Rows{{{"account_id", 12}, {"debit", 500.0}}, {{"account_id", QVariant()}, {"debit", 70.0}}, {{"debit", 5.0}}}
            << 10.0 << 0.0 << 0.0;
        // Cash ends at 100 - 300 = -200 and the bank at -50, together -250. The customer has 700 -
        // 100 = 600 and the supplier -200. Receivable and payable stay apart and are not netted.
        QTest::newRow("liquidity may go negative and parties split")
            << Rows{{{"id", 1}, {"type", "Cash"}, {"opening_balance", 100.0}},
                    {{"id", 2}, {"type", "Bank"}, {"opening_balance", 50.0}, {"opening_balance_type", "Cr"}},
                    {{"id", 3}, {"type", "Customer"}, {"opening_balance", 0.0}},
                    {{"id", 4}, {"type", "Supplier"}, {"opening_balance", 0.0}}}
            << Rows{{{"account_id", 3}, {"debit", 700.0}}, {{"account_id", 4}, {"credit", 200.0}},
                    {{"account_id", 1}, {"credit", 300.0}}, {{"account_id", 3}, {"credit", 100.0}}}
            << -250.0 << 600.0 << 200.0;
    }
    void balances()
    {
        QFETCH(Rows, accounts);
        QFETCH(Rows, ledgers);
        QFETCH(double, liquidity);
        QFETCH(double, receivable);
        QFETCH(double, payable);
        // The accounts and ledger lines are the sole input, so the three figures checked below
        // come from them alone.
        const QVariantMap d = Dashboard::compute({.accounts = accounts, .ledgers = ledgers}, kYear);
        QCOMPARE(kpi(d).value("total_liquidity").toDouble(), liquidity);
        QCOMPARE(kpi(d).value("total_receivable").toDouble(), receivable);
        QCOMPARE(kpi(d).value("total_payable").toDouble(), payable);
    }

    void groupedBalancesEqualLineByLine()
    {
        // Many accounts and interleaved lines with awkward decimals: the
        // grouped pass must agree bit for bit with the line-by-line one.
        Rows accounts, ledgers;
        // With five types and ids from 1 to 40, each type gets eight accounts. The last one, in
        // lower case, goes through the party branch.
        const char* types[] = {"Cash", "Bank", "Customer", "Supplier", "cash"};
        for (int i = 1; i <= 40; ++i)
            accounts.append({{"id", qint64(i)}, {"type", types[i % 5]}, {"opening_balance", i * 10.1},
                             {"opening_balance_type", i % 3 == 0 ? "Cr" : "Dr"}});
        for (int j = 0; j < 2000; ++j) {
            // 7919 leaves 7 when divided by 43, so the account steps 1, 8, 15 and so on, and lines
            // of one account never stand together. Ids run from 1 to 43 while accounts end at 40,
            // which leaves 41 to 43 without an owner.
            const int acc = 1 + (j * 7919) % 43; // a few lines name no account
            // Odd lines carry the id as an integer and even ones as text. One account comes round
            // every 43 lines, an odd step, so it receives both forms and they must fall into one
            // group.
            ledgers.append({{"account_id", j % 2 ? QVariant(qint64(acc)) : QVariant(QString::number(acc))},
                            {"debit", (j % 5) * 0.1 + 0.07}, {"credit", (j % 7) * 0.3}});
        }
        const QVariantMap d = Dashboard::compute({.accounts = accounts, .ledgers = ledgers}, kYear);
        // The reference runs on the very same rows, so a difference can only come from how the
        // lines are grouped and added.
        const QVariantMap expected = naiveAccounts(accounts, ledgers);
        for (const QString& key : expected.keys())
            QCOMPARE(kpi(d).value(key).toDouble(), expected.value(key).toDouble());
    }

    void inputTax_data()
    {
        QTest::addColumn<QVariant>("purchaseAccount");
        QTest::addColumn<QVariant>("gstNo");
        QTest::addColumn<double>("inputGst");
        // 90 + 90 + 0. A purchase's tax counts as input tax only when its account is found and has
        // a GST number that is not blank.
        QTest::newRow("registered supplier") << QVariant(1) << QVariant("27AAACR5055K1Z5") << 180.0;
        QTest::newRow("id as text") << QVariant("1") << QVariant("27AAACR5055K1Z5") << 180.0;
        QTest::newRow("empty gst number") << QVariant(1) << QVariant("") << 0.0;
        // Blanks alone are treated like an empty number.
        QTest::newRow("blank gst number") << QVariant(1) << QVariant("   ") << 0.0;
        QTest::newRow("null gst number") << QVariant(1) << QVariant() << 0.0;
        // Account 99 is not in the list, so there is no supplier whose GST number could allow the
        // tax.
        QTest::newRow("no matching account") << QVariant(99) << QVariant("27AAACR5055K1Z5") << 0.0;
        QTest::newRow("purchase without account") << QVariant() << QVariant("27AAACR5055K1Z5") << 0.0;
    }
    void inputTax()
    {
        QFETCH(QVariant, purchaseAccount);
        QFETCH(QVariant, gstNo);
        QFETCH(double, inputGst);
        const Rows accounts = {{{"id", 1}, {"name", "Supplier One"}, {"type", "Supplier"}, {"gst_no", gstNo}}};
        const Rows purchases = {{{"id", 1}, {"account_id", purchaseAccount}, {"total_amount", 1180.0},
                                 {"cgst_amount", 90.0}, {"sgst_amount", 90.0}, {"igst_amount", 0.0}}};
        // Supplies 90 of output tax, so that the net liability has something to be set against.
        const Rows sales = {{{"id", 1}, {"total_amount", 590.0}, {"igst_amount", 90.0}}};
        const QVariantMap d = Dashboard::compute({.sales = sales, .purchases = purchases, .accounts = accounts}, kYear);
        QCOMPARE(gst(d).value("input_gst").toDouble(), inputGst);
        // For a registered supplier this is 90 - 180 = -90: the liability may go below zero and is
        // not cut off there.
        QCOMPARE(gst(d).value("net_liability").toDouble(), 90.0 - inputGst);
        // Every purchase counts in the total, registered or not.
        QCOMPARE(kpi(d).value("total_purchases").toDouble(), 1180.0);
        QCOMPARE(kpi(d).value("net_profit").toDouble(), 590.0 - 1180.0);
    }

    void firstMatchingSupplierDecides()
    {
        // Two rows with one id: the first in list order is the supplier.
        const Rows accounts = {{{"id", 1}, {"gst_no", ""}, {"name", "First"}},
                               {{"id", 1}, {"gst_no", "27X"}, {"name", "Second"}}};
        // Had the second account row been taken, the input tax would be 50 and the name "Second";
        // the two checks show that tax and name use the same row.
        const Rows purchases = {{{"id", 1}, {"account_id", 1}, {"igst_amount", 50.0}, {"date", "2025-01-01"}}};
        const QVariantMap d = Dashboard::compute({.purchases = purchases, .accounts = accounts}, kYear);
        QCOMPARE(gst(d).value("input_gst").toDouble(), 0.0);
        QCOMPARE(recent(d).first().toMap().value("party_name").toString(), QStringLiteral("First"));
    }

    void financialYear_data()
    {
        QTest::addColumn<Rows>("years");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none active") << Rows{{{"id", 1}, {"name", "FY 2024-25"}, {"is_active", 0}}} << "Current FY";
        // The order of the list decides, not the size of the id; here both are active and the
        // first one gives the name.
        QTest::newRow("first active wins") << Rows{{{"id", 3}, {"name", "FY 2025-26"}, {"is_active", 1}},
                                                  {{"id", 2}, {"name", "FY 2024-25"}, {"is_active", 1}}}
                                           << "FY 2025-26";
        QTest::newRow("true marks active") << Rows{{{"id", 1}, {"name", "A"}, {"is_active", true}}} << "A";
        QTest::newRow("text 1 marks active") << Rows{{{"id", 1}, {"name", "B"}, {"is_active", "1"}}} << "B";
        QTest::newRow("real 1.0 marks active") << Rows{{{"id", 1}, {"name", "C"}, {"is_active", 1.0}}} << "C";
        // The text "1" is accepted while the text "true" is not, although the boolean true is.
        QTest::newRow("text true does not") << Rows{{{"id", 1}, {"name", "D"}, {"is_active", "true"}}} << "Current FY";
        QTest::newRow("2 does not") << Rows{{{"id", 1}, {"name", "E"}, {"is_active", 2}}} << "Current FY";
        // The search stops at the first active year even if it has no name; the fallback text is
        // shown and "Later" is not tried.
        QTest::newRow("active without a name") << Rows{{{"id", 2}, {"name", QVariant()}, {"is_active", 1}},
                                                       {{"id", 1}, {"name", "Later"}, {"is_active", 1}}}
                                               << "Current FY";
    }
    void financialYear()
    {
        QFETCH(Rows, years);
        QFETCH(QString, expected);
        QCOMPARE(Dashboard::compute({.years = years}, kYear).value("financial_year").toString(), expected);
    }

    void activeYearNameThatIsNoTextFailsTheLoad()
    {
        // A number in the name column is not turned into the text "2025"; the whole computation is
        // given up with an exception.
        const Rows years = {{{"id", 1}, {"name", qint64(2025)}, {"is_active", 1}}};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Dashboard::compute({.years = years}, kYear));
        // An inactive year's name is never looked at.
        const Rows inactive = {{{"id", 1}, {"name", qint64(2025)}, {"is_active", 0}}};
        QCOMPARE(Dashboard::compute({.years = inactive}, kYear).value("financial_year").toString(),
                 QStringLiteral("Current FY"));
    }

    void recentList()
    {
        // Three cases of party: a named account, an account whose name is null, and account 77,
        // used below, which does not exist.
        const Rows accounts = {{{"id", 1}, {"name", "Asha Stores"}}, {{"id", 2}, {"name", QVariant()}},
                               {{"id", 3}, {"name", "Kisan Agro"}}};
        const Rows sales = {
            {{"id", 3}, {"account_id", 1}, {"invoice_no", "S-3"}, {"date", "2025-03-10"}, {"total_amount", 1500.0}},
            {{"id", 2}, {"account_id", 2}, {"invoice_no", QVariant()}, {"date", "31/12/2024"}, {"total_amount", "900"}},
            {{"id", 1}, {"account_id", 1}, {"invoice_no", "S-1"}, {"date", "2025-01-05"}, {"total_amount", 100.0}},
        };
        const Rows purchases = {
            {{"id", 4}, {"account_id", 3}, {"invoice_no", QVariant()}, {"voucher_no", "PV-4"}, {"date", "2025-03-12"},
             {"total_amount", 2000.0}},
            {{"id", 3}, {"account_id", 77}, {"invoice_no", "P-3"}, {"date", "2025-03-10"}, {"total_amount", 50.0}},
            {{"id", 2}, {"account_id", 3}, {"date", QVariant()}, {"total_amount", 10.0}},
            {{"id", 1}, {"account_id", 3}, {"invoice_no", "P-1"}, {"date", "2024-11-30"}, {"total_amount", 75.0}},
        };
        const QVariantMap d = Dashboard::compute({.sales = sales, .purchases = purchases, .accounts = accounts}, kYear);
        const QVariantList r = recent(d);
        // Three sales and four purchases make seven entries, and the list is cut at five. The two
        // left out are the sale dated "31/12/2024" and the purchase with a null date.
        QCOMPARE(r.size(), 5);
        auto e = [&](int i) { return r.at(i).toMap(); };
        // Newest first, whichever table; a shared date keeps sales first.
        QCOMPARE(e(0).value("invoice_no").toString(), QStringLiteral("PV-4")); // voucher number stands in
        QCOMPARE(e(0).value("type").toString(), QStringLiteral("Purchase"));
        QCOMPARE(e(0).value("party_name").toString(), QStringLiteral("Kisan Agro"));
        QCOMPARE(e(1).value("invoice_no").toString(), QStringLiteral("S-3"));
        QCOMPARE(e(1).value("type").toString(), QStringLiteral("Sale"));
        // The name is looked up through the sale's account_id; the sale row itself holds none.
        QCOMPARE(e(1).value("party_name").toString(), QStringLiteral("Asha Stores"));
        QCOMPARE(e(1).value("total_amount"), QVariant(1500.0));
        QCOMPARE(e(2).value("invoice_no").toString(), QStringLiteral("P-3"));
        // This text is for an account that is not found, which differs from an account found
        // without a name.
        QCOMPARE(e(2).value("party_name").toString(), QStringLiteral("Unknown"));
        QCOMPARE(e(3).value("invoice_no").toString(), QStringLiteral("S-1"));
        QCOMPARE(e(4).value("invoice_no").toString(), QStringLiteral("P-1"));
        // The unreadable and the absent dates sort as 1 January 2000, past the cut.
        QCOMPARE(e(0).value("_dt").toDateTime(), QDateTime(QDate(2025, 3, 12), QTime(0, 0)));
    }

    void recentEntryFallbacks()
    {
        const Rows accounts = {{{"id", 2}, {"name", QVariant()}}};
        const Rows sales = {{{"id", 2}, {"account_id", 2}, {"invoice_no", QVariant()}, {"voucher_no", "SV-9"},
                             {"date", "31/12/2024"}, {"total_amount", "900"}}};
        // This purchase has neither an invoice number nor a voucher number, so nothing can stand
        // in for the missing one.
        const Rows purchases = {{{"id", 1}, {"account_id", 2}, {"date", QVariant()}, {"total_amount", QVariant()}}};
        const QVariantMap d = Dashboard::compute({.sales = sales, .purchases = purchases, .accounts = accounts}, kYear);
        const QVariantList r = recent(d);
        QCOMPARE(r.size(), 2);
        // Both entries have the fallback date as sort key, so the order they were collected in
        // holds: the sale first, then the purchase.
        const QVariantMap s = r.at(0).toMap(), p = r.at(1).toMap();
        // A sale never falls back on its voucher number.
        QCOMPARE(s.value("invoice_no").toString(), QStringLiteral("-"));
        // A date that cannot be read is still displayed as stored; only its sort key falls back.
        QCOMPARE(s.value("date").toString(), QStringLiteral("31/12/2024"));
        QCOMPARE(s.value("total_amount"), QVariant("900")); // as stored
        QVERIFY(!s.contains("party_name"));                  // the account has no name
        QCOMPARE(s.value("_dt").toDateTime(), Dashboard::fallbackDate());
        QCOMPARE(p.value("invoice_no").toString(), QStringLiteral("-"));
        // An absent date shows as a dash, unlike an unreadable one.
        QCOMPARE(p.value("date").toString(), QStringLiteral("-"));
        QCOMPARE(p.value("_dt").toDateTime(), Dashboard::fallbackDate());
    }

    void readsTheTables()
    {
        TestEnv env;
        env.insert("accounts", {{"name", "Cash in Hand"}, {"type", "Cash"}, {"opening_balance", 5000.0}});
        // One account is used for the ledger line, the sale and the purchase. Its GST number is
        // what lets the purchase's tax count as input tax.
        const qint64 party = env.insert("accounts", {{"name", "Asha Stores"}, {"type", "Customer"}, {"gst_no", "27AB"}});
        // 1200 - 200 gives the receivable of 1000 checked below.
        env.insert("ledgers", {{"account_id", party}, {"debit", 1200.0}, {"credit", 200.0}});
        // The total is above 50000 and no e-way number is given, so this sale is the one pending
        // bill.
        env.insert("sales", {{"account_id", party}, {"date", "2025-04-01"}, {"invoice_no", "S-1"},
                             {"total_amount", 60000.0}, {"cgst_amount", 100.0}});
        env.insert("purchases", {{"account_id", party}, {"date", "2025-04-02"}, {"invoice_no", "P-1"},
                                 {"total_amount", 800.0}, {"igst_amount", 40.0}});
        env.insert("financial_years", {{"name", "FY 2025-26"}, {"is_active", 1}});
        const Dashboard::Input in = env.db([](DatabaseHandle& db) { return readThroughFacade(db); });
        QCOMPARE(in.accounts.first().value("name").toString(), QStringLiteral("Asha Stores")); // highest id first
        // The expected figures are written out here, so both paths are tied to known numbers and
        // not merely to each other.
        for (const bool streaming : {false, true}) {
            const QVariantMap d = loadBothWays(env, streaming).figures;
            QCOMPARE(kpi(d).value("total_liquidity").toDouble(), 5000.0);
            QCOMPARE(kpi(d).value("total_receivable").toDouble(), 1000.0);
            QCOMPARE(gst(d).value("input_gst").toDouble(), 40.0);
            QCOMPARE(d.value("compliance_and_flow").toMap().value("eway_pending_count").toLongLong(), 1);
            // Index 3 is April, the month of the sale.
            QCOMPARE(series(d, "sales").at(3).toDouble(), 60000.0);
            QCOMPARE(d.value("financial_year").toString(), QStringLiteral("FY 2025-26"));
            // The newest entry is the purchase of 2 April, made from the same account as the sale.
            QCOMPARE(recent(d).first().toMap().value("party_name").toString(), QStringLiteral("Asha Stores"));
        }
    }

    // The load that streams only the needed columns must give exactly what
    // the whole-table reads give to compute(), whatever the tables hold.
    void streamingLoadMatchesWholeTableReads_data()
    {
        // SQL run on a fresh test database before either load. A script may drop and recreate
        // tables, so the shape of the schema is part of what varies.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("errors"); // the facade's line for each failed read
        // The expected length of the recent list, at most 5 even where a script holds far more
        // entries.
        QTest::addColumn<int>("recentCount");
        // True when both paths must fail with the same message instead of giving figures.
        QTest::addColumn<bool>("throws");

        // Mixes readable values with text in number columns, nulls, unknown accounts and 1e999,
        // which overflows a double to infinity. Ten sales and five purchases are cut to 5 recent
        // entries, and the stock is 12.5 * 40 - 2 * 40 = 420.
        QTest::newRow("seeded tables, varied values") << QStringLiteral(R"(
            INSERT INTO accounts (id, name, type, gst_no, opening_balance, opening_balance_type) VALUES
              (1, 'Cash in Hand', 'Cash', NULL, 1000, 'Cr'), (2, 'Asha Stores', 'Customer', '27AB', '12,5', 'Dr'),
              (3, 'Kisan Agro', 'Supplier', '   ', 400.25, 'Cr'), (4, NULL, 'Bank', '27CD', 'abc', NULL),
              (5, 'Lower', 'cash', '', 0.1, 'cr'), (6, 'Huge', 'Customer', '27EF', 1e999, 'Dr');
            INSERT INTO ledgers (account_id, debit, credit) VALUES (1, 300, 0), (2, 0.1, 0.2), (2, 'x', 0.7),
              (3, NULL, 1e999), (99, 50, 0), (NULL, 70, 0), (5, 0.3, NULL), (4, -1e999, 10), (2, 1e-7, 3.3);
            INSERT INTO sales (account_id, date, invoice_no, voucher_no, cgst_amount, sgst_amount, igst_amount,
                               total_amount, eway_bill_no) VALUES
              (2, '2025-03-15', 'S-1', 'SV-1', 90, 90, NULL, 50000, '   '),
              (2, '2024-12-31', 'S-2', NULL, 0.1, 0.2, 0.3, 49999.99, NULL),
              (6, '31/12/2025', NULL, 'SV-3', 'lots', 1, 2, 'lots', NULL),
              (2, '20250704', 'S-4', NULL, 1, 1, 1, 120000, 'EWB1'),
              (99, '2025-07-04T10:00:00', 'S-5', NULL, 0, 0, 5, 75000, ''),
              (1, '2025-01-01T02:00:00+05:30', 'S-6', NULL, 0, 0, 0, 1e999, NULL),
              (2, '', 'S-7', NULL, 0, 0, 0, 10, NULL), (2, NULL, 'S-8', NULL, 0, 0, 0, 20, NULL),
              (2, '2025-02-30', 'S-9', NULL, 0, 0, 0, 30, NULL), (NULL, '2025-12-31T23:30:00Z', 'S-10', NULL, 0, 0, 0, 40, NULL);
            INSERT INTO purchases (account_id, date, invoice_no, voucher_no, cgst_amount, sgst_amount, igst_amount,
                                   total_amount) VALUES
              (3, '2025-03-12', NULL, 'PV-1', 90, 90, 0, 1180), (2, '2025-03-12', 'P-2', NULL, 0.1, 0.2, 0, 0.3),
              (77, '2025-03-10', 'P-3', NULL, 9, 9, 9, 50), (NULL, NULL, NULL, NULL, 1, 1, 1, NULL),
              (6, '2025-06-01T01:00:00+0530', 'P-5', NULL, 'x', 2.5, 2.5, '  42.25 ');
            INSERT INTO financial_years (name, is_active) VALUES ('FY 2024-25', 0), ('FY 2025-26', 1), ('Later', 1);
            INSERT INTO products (id, name) VALUES (1, 'Rice');
            INSERT INTO inventory (product_id, quantity, avg_cost) VALUES (1, 12.5, 40), (1, -2, 40);
        )") << QStringList() << 5 << false;

        // Untyped columns keep every value as written: ids and numbers as
        // text, reals for ids, blobs, integer dates.
        QTest::newRow("untyped columns: text ids and numbers, blobs") << QStringLiteral(R"(
            DROP TABLE accounts; DROP TABLE ledgers; DROP TABLE sales; DROP TABLE purchases; DROP TABLE financial_years;
            CREATE TABLE accounts (id, name, type, gst_no, opening_balance, opening_balance_type);
            CREATE TABLE ledgers (id, account_id, debit, credit);
            CREATE TABLE sales (id, account_id, date, invoice_no, cgst_amount, sgst_amount, igst_amount, total_amount, eway_bill_no);
            CREATE TABLE purchases (id, account_id, date, invoice_no, voucher_no, cgst_amount, sgst_amount, igst_amount, total_amount);
            CREATE TABLE financial_years (id, name, is_active);
            INSERT INTO accounts VALUES (7, 'Seven', 'Customer', X'3237', ' 100 ', 'Cr'), ('07', 'Oh Seven', 'Cash', '27A', '50', 'Dr'),
              (8.0, 'Eight', 'Bank', NULL, 1.5, X'4372'), ('A1', 'Alpha', 'Supplier', '27B', X'3130', 'Cr'),
              (9, X'4E696E65', 'Customer', '27C', 5, 'Dr');
            INSERT INTO ledgers VALUES (1, '7', '150', NULL), (2, 7, ' 12.5 ', 'x'), (3, 7.0, 1000, 0), (4, '07', 5, '1e3'),
              (5, 8, 1, 0), (6, '8.0', 0, 30), (7, 'A1', X'3130', 2), (8, ' 7', 99, 0), (9, 9, 0.1, 0), (10, '9', 0.2, 0);
            INSERT INTO sales VALUES (1, '7', 20250304, 'S-1', '9', '9', '0', '118', NULL),
              (2, 7.0, X'323032352d30332d3034', 'S-2', 1, 1, 1, ' 60000 ', X''),
              (3, 'A1', '2025-03-04', 4711, 1, 2, 3, 50000.0, X'20'), (4, 9, 2025.5, NULL, 0, 0, 0, X'3130', NULL),
              ('x', '07', '2025-05-05 10:00', 'S-5', 0, 0, 0, 5, NULL);
            INSERT INTO purchases VALUES (1, 'A1', '2025-04-01', NULL, 77, 1, 2, 3, '600'), (2, '7', '2025-04-02', 'P-2', NULL, '1', 1, 1, 10),
              (3, 9, '2025-04-03', NULL, X'5056', 5, 5, 5, 20), (4, 8.0, '2025-04-04', 'P-4', NULL, 1, 1, 1, 30);
            INSERT INTO financial_years VALUES (1, 'One', 'true'), (2, 'Two', 2), (3, 'Three', '1'), (4, 'Four', 1.0);
        )") << QStringList() << 5 << false;

        // Names must match exactly, as a row map's keys do: Total_Amount is
        // not total_amount.
        QTest::newRow("columns missing or named otherwise") << QStringLiteral(R"(
            DROP TABLE accounts; DROP TABLE ledgers; DROP TABLE sales; DROP TABLE purchases; DROP TABLE financial_years;
            CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT, type TEXT);
            CREATE TABLE ledgers (id INTEGER PRIMARY KEY, account_id INTEGER, debit REAL);
            CREATE TABLE sales (id INTEGER PRIMARY KEY, total_amount REAL, date TEXT);
            CREATE TABLE purchases (id INTEGER PRIMARY KEY, Total_Amount REAL, account_id INTEGER, date TEXT, voucher_no TEXT, IGST_AMOUNT REAL);
            CREATE TABLE financial_years (id INTEGER PRIMARY KEY, is_active INTEGER);
            INSERT INTO accounts VALUES (1, 'Cash', 'Cash'), (2, 'Party', 'Customer');
            INSERT INTO ledgers VALUES (1, 1, 40), (2, 2, 60.5), (3, 1, 0.25);
            INSERT INTO sales VALUES (1, 70000, '2025-02-01'), (2, 10, '2025-02-02');
            INSERT INTO purchases VALUES (1, 500, 2, '2025-02-03', 'PV-1', 9);
            INSERT INTO financial_years VALUES (1, 1);
        )") << QStringList() << 3 << false;

        // A missing table counts as an empty list. What remains is one purchase: it gives the
        // single recent entry, and its 18 of tax counts because account 1 has a GST number.
        QTest::newRow("tables missing") << QStringLiteral(R"(
            DROP TABLE sales; DROP TABLE ledgers; DROP TABLE financial_years;
            INSERT INTO accounts (id, name, type, gst_no, opening_balance) VALUES (1, 'Supplier', 'Supplier', '27A', 10);
            INSERT INTO purchases (account_id, date, invoice_no, igst_amount, total_amount) VALUES (1, '2025-08-08', 'P-1', 18, 118);
        )") << QStringList() << 1 << false;

        // Without an id column the facade's read fails: an empty list and its
        // debug line, while the other tables still count.
        QTest::newRow("reads that fail") << QStringLiteral(R"(
            DROP TABLE sales; DROP TABLE ledgers;
            CREATE TABLE sales (total_amount REAL, date TEXT);
            CREATE TABLE ledgers (account_id INTEGER, debit REAL, credit REAL);
            INSERT INTO sales VALUES (900, '2025-01-01');
            INSERT INTO ledgers VALUES (1, 500, 0);
            INSERT INTO accounts (id, name, type, opening_balance) VALUES (1, 'Cash', 'Cash', 10);
            INSERT INTO purchases (account_id, date, total_amount) VALUES (1, '2025-01-02', 5);
        )") << QStringList{"Offline Get Error for sales: no such column: id",
                           "Offline Get Error for ledgers: no such column: id"}
            << 1 << false;

        // A value computed at read time fails on the oldest row, after the
        // newer ones were read: nothing of that table may count.
        QTest::newRow("read failing half-way") << QStringLiteral(R"(
            DROP TABLE sales; DROP TABLE ledgers;
            CREATE TABLE sales (id INTEGER PRIMARY KEY, x TEXT, date TEXT);
            CREATE TABLE ledgers (id INTEGER PRIMARY KEY, account_id INTEGER, x TEXT, credit REAL);
            INSERT INTO sales (id, x, date) VALUES (1, 'bad', '2025-01-01'), (2, '700', '2025-02-01'), (3, '500', '2025-03-01');
            INSERT INTO ledgers (id, account_id, x, credit) VALUES (1, 1, 'bad', 0), (2, 1, '40', 0), (3, 1, '60', 5);
            ALTER TABLE sales ADD COLUMN total_amount AS (CASE WHEN x = 'bad' THEN json(x) ELSE x END);
            ALTER TABLE ledgers ADD COLUMN debit AS (CASE WHEN x = 'bad' THEN json(x) ELSE x END);
            INSERT INTO accounts (id, name, type, opening_balance) VALUES (1, 'Cash', 'Cash', 10);
            INSERT INTO purchases (account_id, date, total_amount) VALUES (1, '2025-01-02', 5);
        )") << QStringList{"Offline Get Error for sales: malformed JSON", "Offline Get Error for ledgers: malformed JSON"}
            << 1 << false;
        // Rows are read from the highest id down, so accounts 3 and 2 arrive before account 1
        // fails. The added column is virtual and computed on reading, which is why the inserts
        // succeed. The accounts must then count as empty: no bank balance of 100, and no supplier
        // to let the purchase's 9 of tax count.
        QTest::newRow("accounts read failing half-way") << QStringLiteral(R"(
            DROP TABLE accounts;
            CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT, type TEXT, gst_no TEXT, x TEXT);
            INSERT INTO accounts VALUES (1, 'Bad', 'Cash', '27A', 'bad'), (2, 'Bank', 'Bank', NULL, '100'),
                                        (3, 'Supplier', 'Supplier', '27B', '-40');
            ALTER TABLE accounts ADD COLUMN opening_balance AS (CASE WHEN x = 'bad' THEN json(x) ELSE x END);
            INSERT INTO ledgers (account_id, debit, credit) VALUES (2, 5, 0), (3, 0, 1);
            INSERT INTO purchases (account_id, date, invoice_no, igst_amount, total_amount) VALUES (3, '2025-01-02', 'P-1', 9, 59);
        )") << QStringList{"Offline Get Error for accounts: malformed JSON"} << 1 << false;

        // P-2 is the newest. Then come the entries of 5 May, sales before purchases and higher ids
        // first: S-4, S-2, S-1, and a purchase in fifth place. The order must survive sorting, so
        // a sort that shuffles equal dates would show up here.
        QTest::newRow("shared dates keep the order they were collected in") << QStringLiteral(R"(
            INSERT INTO accounts (id, name, type) VALUES (1, 'A', 'Customer'), (2, 'B', 'Supplier');
            INSERT INTO sales (account_id, date, invoice_no, total_amount) VALUES (1, '2025-05-05', 'S-1', 1),
              (1, '2025-05-05', 'S-2', 2), (2, 'bad', 'S-3', 3), (1, '2025-05-05', 'S-4', 4);
            INSERT INTO purchases (account_id, date, invoice_no, total_amount) VALUES (2, '2025-05-05', 'P-1', 5),
              (2, '2025-05-06', 'P-2', 6), (2, '2025-05-05', 'P-3', 7), (1, '2025-05-05T00:00:00', 'P-4', 8);
        )") << QStringList() << 5 << false;

        // The active year's name is a blob, so both loads throw. The figures then stay empty,
        // which is why 0 recent entries are expected although the script inserts a sale.
        QTest::newRow("active year named by no text") << QStringLiteral(R"(
            INSERT INTO financial_years (name, is_active) VALUES (X'3230', 1), ('Old', 0);
            INSERT INTO sales (date, total_amount) VALUES ('2025-01-01', 1);
        )") << QStringList() << 0 << true;

        // Enough rows, of every kind, for the order of additions to show in
        // the last bits of the sums.
        QTest::newRow("generated business") << QStringLiteral(R"(
            INSERT INTO accounts (id, name, type, gst_no, opening_balance, opening_balance_type)
              WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
              SELECT i, 'Party ' || i, CASE i % 6 WHEN 0 THEN 'Cash' WHEN 1 THEN 'Bank' WHEN 2 THEN 'cash' ELSE 'Customer' END,
                     CASE WHEN i % 3 = 0 THEN NULL WHEN i % 3 = 1 THEN '27X' ELSE ' ' END,
                     CASE WHEN i % 7 = 0 THEN 'n/a' ELSE i * 10.1 END, CASE WHEN i % 4 = 0 THEN 'Cr' ELSE 'Dr' END FROM n;
            INSERT INTO ledgers (account_id, debit, credit)
              WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)
              SELECT 1 + (i * 7919) % 63, (i % 5) * 0.1 + 0.07, CASE WHEN i % 11 = 0 THEN 'x' ELSE (i % 7) * 0.3 END FROM n;
            INSERT INTO sales (account_id, date, invoice_no, cgst_amount, sgst_amount, igst_amount, total_amount, eway_bill_no)
              WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700)
              SELECT 1 + i % 61, CASE WHEN i % 13 = 0 THEN '05/06/2025' ELSE date('2024-06-01', '+' || (i * 37 % 600) || ' days') END,
                     'S-' || i, i * 0.09, i * 0.09, CASE WHEN i % 9 = 0 THEN ' 3.3 ' ELSE 0 END,
                     CASE WHEN i % 17 = 0 THEN 'none' ELSE i * 97.13 END, CASE WHEN i % 2 = 0 THEN 'EWB' || i END FROM n;
            INSERT INTO purchases (account_id, date, invoice_no, voucher_no, cgst_amount, sgst_amount, igst_amount, total_amount)
              WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700)
              SELECT 1 + i % 65, date('2024-06-01', '+' || (i * 53 % 600) || ' days'),
                     CASE WHEN i % 3 = 0 THEN NULL ELSE 'P-' || i END, 'PV-' || i, i * 0.07, i * 0.07, 0.01, i * 13.7 FROM n;
        )") << QStringList() << 5 << false;
    }
    void streamingLoadMatchesWholeTableReads()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, errors);
        QFETCH(int, recentCount);
        QFETCH(bool, throws);
        TestEnv env;
        env.exec(script);
        // Each path gives the facade's line once per failed read.
        for (const QString& error : errors) {
            // Two loads follow, and each registration covers one printed line, so every error is
            // registered twice. QtTest fails the row if one of them does not appear.
            for (int i = 0; i < 2; ++i)
                QTest::ignoreMessage(QtDebugMsg, qPrintable(error));
        }
        // The whole-table path is the reference and the streamed one is measured against it.
        const BothLoads whole = loadBothWays(env, false);
        const BothLoads streamed = loadBothWays(env, true);
        // Comparing the messages also covers the normal case, where both are empty.
        QCOMPARE(streamed.error, whole.error);
        // Without this, a row meant to throw would still pass if neither path threw.
        QCOMPARE(!whole.error.isEmpty(), throws);
        QString where;
        QVERIFY2(identical(streamed.figures, whole.figures, QStringLiteral("figures"), &where), qPrintable(where));
        // Two empty results would also be identical; the expected length shows that the reference
        // really took in the script's entries.
        QCOMPARE(recent(whole.figures).size(), recentCount);
    }
};

QTEST_MAIN(TestDashboardFigures)
#include "tst_dashboard_figures.moc"
