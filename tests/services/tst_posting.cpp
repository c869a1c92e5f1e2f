// The books agree: every movement of a live balance is a line of the khata
// and of the general ledger, on the side of the account's type.

#include "services/books_service.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/dashboard.h"
#include "services/manufacturing_service.h"
#include "services/money.h"
#include "services/payroll_service.h"
#include "services/pos_service.h"
#include "services/posting.h"
#include "services/purchase_service.h"
#include "services/quotation_service.h"
#include "services/return_service.h"
#include "services/sale_service.h"
#include "services/schema_backfill.h"
#include "services/statements_service.h"
#include "services/voucher_service.h"
#include "support/test_env.h"
#include "support/voucher_oracle.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

namespace {

qint64 kTenant = 1;

struct Book {
    TestEnv env;
    QList<qint64> parties;
    qint64 rice = 0;
    qint64 oil = 0;
    qint64 cash = 0;
    qint64 income = 0;

    Book()
    {
        for (const auto& [name, type] : {std::pair{"Ravi", "Customer"}, std::pair{"Kisan Mills", "Supplier"},
                                         std::pair{"Both Ways", "Both"}, std::pair{"Mehta", "Customer"},
                                         std::pair{"Agro Supply", "Supplier"}})
            parties.append(env.insert("accounts", Row{{"name", name}, {"type", type}}));
        cash = env.insert("accounts", Row{{"name", "Cash"}, {"type", "Cash"}});
        income = env.insert("accounts", Row{{"name", "Interest Received"}, {"type", "Other"}, {"account_group_id", 4}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"default_gst_rate", 5.0}, {"sale_price", 33.33}});
        oil = env.insert("products", Row{{"name", "Oil"}, {"default_gst_rate", 18.0}, {"sale_price", 120.5}});
    }

    double balance(qint64 account)
    {
        return env.query("SELECT current_balance FROM accounts WHERE id = ?", {account}).first().first().toDouble();
    }
    QString type(qint64 account)
    {
        return env.query("SELECT type FROM accounts WHERE id = ?", {account}).first().first().toString();
    }
    Money sum(const QString& table, qint64 account)
    {
        const Rows lines =
            env.query(QStringLiteral("SELECT debit, credit FROM %1 WHERE account_id = ? AND ref_type IS NOT NULL").arg(table),
                      {account});
        Money total;
        for (const Row& l : lines)
            total += Money::fromRupees(l.value("debit").toDouble()) - Money::fromRupees(l.value("credit").toDouble());
        return total;
    }
    // The live balance as a debit (positive) or a credit, by the account's side.
    Money signedBalance(qint64 account)
    {
        const Money b = Money::fromRupees(balance(account));
        return Posting::sideOfType(type(account)) == QLatin1String("Cr") ? -b : b;
    }
};

QList<Documents::ItemEntry> someItems(QRandomGenerator& rng, const Book& book)
{
    QList<Documents::ItemEntry> items;
    const int n = 1 + int(rng.bounded(3));
    for (int i = 0; i < n; ++i) {
        const bool rice = rng.bounded(2) == 0;
        items.append(Documents::ItemEntry{rice ? book.rice : book.oil, 0.5 * (1 + rng.bounded(9)),
                                          rice ? 33.33 : 120.5, rice ? 5.0 : 18.0});
    }
    return items;
}

// A sale of 300 to the party on 2 April, 100 of it received in cash.
SaleService::SaleEntry saleOf300(const Book& book, qint64 party)
{
    SaleService::SaleEntry e;
    e.accountId = party;
    e.date = QDate(2026, 4, 2);
    e.paymentMethod = "Cash";
    e.amountReceived = Money::fromRupees(100);
    e.items = {Documents::ItemEntry{book.rice, 1, 300, 0}};
    return e;
}

} // namespace

class TestPosting : public QObject {
    Q_OBJECT

private slots:
    void sideOfType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("side");
        QTest::newRow("supplier") << "Supplier" << "Cr";
        QTest::newRow("customer") << "Customer" << "Dr";
        QTest::newRow("both") << "Both" << "Dr";
        QTest::newRow("cash") << "Cash" << "Dr";
        QTest::newRow("other") << "Other" << "Dr";
    }
    void sideOfType()
    {
        QFETCH(QString, type);
        QFETCH(QString, side);
        QCOMPARE(Posting::sideOfType(type), side);
    }

    // One line: the balance moves by its side, and both books carry it.
    void postMovesBalanceBySide_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("account"); // -1: the account made here
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("credit");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("lines");
        QTest::newRow("debit of a customer") << "Customer" << QVariant(-1) << 100.0 << 25.5 << 0.0 << 125.5 << 1;
        QTest::newRow("credit of a customer") << "Customer" << QVariant(-1) << 100.0 << 0.0 << 40.0 << 60.0 << 1;
        QTest::newRow("credit of a supplier") << "Supplier" << QVariant(-1) << 100.0 << 0.0 << 40.0 << 140.0 << 1;
        QTest::newRow("debit of a supplier") << "Supplier" << QVariant(-1) << 100.0 << 30.0 << 0.0 << 70.0 << 1;
        QTest::newRow("debit of a both-way party") << "Both" << QVariant(-1) << 0.0 << 30.0 << 0.0 << 30.0 << 1;
        QTest::newRow("binary fractions add to the paisa") << "Customer" << QVariant(-1) << 0.1 << 0.2 << 0.0 << 0.3 << 1;
        QTest::newRow("an earlier residue is dropped") << "Customer" << QVariant(-1) << 87.49125 << 0.0 << 87.49 << 0.0 << 1;
        QTest::newRow("no account") << "Customer" << QVariant() << 100.0 << 25.5 << 0.0 << 100.0 << 0;
        QTest::newRow("zero means none") << "Customer" << QVariant(0) << 100.0 << 25.5 << 0.0 << 100.0 << 0;
        QTest::newRow("unknown account") << "Customer" << QVariant(987654) << 100.0 << 25.5 << 0.0 << 100.0 << 0;
        QTest::newRow("nothing to post") << "Customer" << QVariant(-1) << 100.0 << 0.0 << 0.0 << 100.0 << 0;
    }
    void postMovesBalanceBySide()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, account);
        QFETCH(double, start);
        QFETCH(double, debit);
        QFETCH(double, credit);
        QFETCH(double, balance);
        QFETCH(int, lines);
        TestEnv env;
        const qint64 id = env.insert("accounts", Row{{"name", "Ravi"}, {"type", type}, {"current_balance", start}});
        if (account == QVariant(-1))
            account = id;
        env.db([&](DatabaseHandle& db) {
            Posting::Line line;
            line.accountId = account;
            line.debit = Money::fromRupees(debit);
            line.credit = Money::fromRupees(credit);
            line.date = "2026-04-01";
            line.particulars = "Test";
            line.refType = "Test";
            line.refId = 7;
            line.voucherType = "Journal";
            line.voucherNo = "J-1";
            Posting::Books(db, kTenant).post(line);
        });
        const double stored = env.query("SELECT current_balance FROM accounts WHERE id = ?", {id}).first().first().toDouble();
        // Exactly the figure shown, not a near one.
        QVERIFY2(stored == balance, qPrintable(QString::number(stored, 'g', 17)));
        QCOMPARE(env.query("SELECT COUNT(*) FROM party_ledgers").first().first().toInt(), lines);
        QCOMPARE(env.query("SELECT COUNT(*) FROM ledgers").first().first().toInt(), lines);
        if (lines) {
            const Row l = env.query("SELECT * FROM ledgers").first();
            QCOMPARE(l.value("voucher_type").toString(), QString("Journal"));
            QCOMPARE(l.value("voucher_no").toString(), QString("J-1"));
            QCOMPARE(l.value("debit").toDouble(), debit);
            QCOMPARE(l.value("credit").toDouble(), credit);
        }
    }

    // Taking off several references at once: every line of each listed
    // reference of the document leaves both books and its balance, the lines
    // of other references and of other documents stay, and only the counted
    // references' lines are answered, by account.
    void takeOffClearsTheListedReferences_data()
    {
        QTest::addColumn<QStringList>("counted");
        QTest::addColumn<QStringList>("alsoOff");
        QTest::addColumn<double>("customerTaken"); // debit - credit answered for the customer
        QTest::addColumn<double>("cashTaken");
        QTest::addColumn<double>("customerAfter");
        QTest::addColumn<double>("supplierAfter");
        QTest::addColumn<double>("cashAfter");
        QTest::addColumn<int>("linesLeft"); // of the document, in each book
        // The document's lines: Bill 100.10 Dr on the customer, Paid 0.20 Cr
        // on him and 0.20 Dr on the cash, Paid (Money) 30 Dr on the cash,
        // Other 5 Cr on the supplier. Another document's Bill of 100 stays.
        QTest::newRow("one reference") << QStringList{"Bill"} << QStringList{} << 100.10 << 0.0 << 99.80 << 5.0 << 30.2 << 4;
        QTest::newRow("counted and not") << QStringList{"Bill", "Paid"} << QStringList{"Paid (Money)"} << 99.90 << 0.20
                                         << 100.0 << 5.0 << 0.0 << 1;
        QTest::newRow("only uncounted") << QStringList{"Paid"} << QStringList{"Other"} << -0.20 << 0.20 << 200.10 << 0.0
                                        << 30.0 << 2;
        QTest::newRow("a reference with no lines") << QStringList{"None"} << QStringList{"Paid (Money)"} << 0.0 << 0.0
                                                   << 199.90 << 5.0 << 0.2 << 4;
    }
    void takeOffClearsTheListedReferences()
    {
        QFETCH(QStringList, counted);
        QFETCH(QStringList, alsoOff);
        QFETCH(double, customerTaken);
        QFETCH(double, cashTaken);
        QFETCH(double, customerAfter);
        QFETCH(double, supplierAfter);
        QFETCH(double, cashAfter);
        QFETCH(int, linesLeft);
        Book book;
        const qint64 customer = book.parties.at(0), supplier = book.parties.at(1);
        QHash<qint64, Money> taken;
        book.env.db([&](DatabaseHandle& db) {
            Posting::Books books(db, kTenant);
            const auto line = [&](qint64 account, double debit, double credit, const QString& ref, qint64 id) {
                Posting::Line l;
                l.accountId = account;
                l.debit = Money::fromRupees(debit);
                l.credit = Money::fromRupees(credit);
                l.date = "2026-04-01";
                l.refType = ref;
                l.refId = id;
                books.post(l);
            };
            line(customer, 100.10, 0, "Bill", 7);
            line(customer, 0, 0.20, "Paid", 7);
            line(book.cash, 0.20, 0, "Paid", 7);
            line(book.cash, 30, 0, "Paid (Money)", 7);
            line(supplier, 0, 5, "Other", 7);
            line(customer, 100, 0, "Bill", 8);
            taken = books.takeOff(counted, 7, alsoOff);
        });
        QCOMPARE(taken.value(customer), Money::fromRupees(customerTaken));
        QCOMPARE(taken.value(book.cash), Money::fromRupees(cashTaken));
        QVERIFY(!taken.contains(supplier) || counted.contains("Other"));
        QCOMPARE(book.balance(customer), customerAfter);
        QCOMPARE(book.balance(supplier), supplierAfter);
        QCOMPARE(book.balance(book.cash), cashAfter);
        for (const char* table : {"party_ledgers", "ledgers"}) {
            QCOMPARE(book.env.query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ref_id = 7").arg(table)).first().first().toInt(),
                     linesLeft);
            QCOMPARE(book.env.query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ref_id = 8").arg(table)).first().first().toInt(), 1);
        }
    }

    // A sale with money received at save is two lines; the day book's table
    // holds both, and the delete takes both off.
    void saleWithMoneyAtSaveIsTwoLines()
    {
        Book book;
        const qint64 ravi = book.parties.at(0);
        SaleService::SaleEntry e;
        e.accountId = ravi;
        e.date = QDate(2026, 4, 2);
        e.invoiceNo = "INV/2026/001";
        e.isGstBill = true;
        e.paymentMethod = "Cash";
        e.items = {Documents::ItemEntry{book.rice, 2.5, 33.33, 5}};
        e.amountReceived = Money::fromRupees(50);
        const Outcome o = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
        QVERIFY2(o.isDone(), qPrintable(o.message));
        // 83.33 + 2.08 + 2.08 = 87.49, 50 received.
        QCOMPARE(book.balance(ravi), 37.49);
        const Rows lines = book.env.query("SELECT * FROM ledgers WHERE account_id = ? ORDER BY id", {ravi});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value("debit").toDouble(), 87.49);
        QCOMPARE(lines[0].value("particulars").toString(), QString("Sales Invoice INV/2026/001"));
        QCOMPARE(lines[0].value("voucher_type").toString(), QString("Sales Invoice"));
        QCOMPARE(lines[0].value("date").toString(), QString("2026-04-02"));
        QCOMPARE(lines[1].value("credit").toDouble(), 50.0);
        QCOMPARE(lines[1].value("particulars").toString(), QString("Receipt against INV/2026/001"));
        QCOMPARE(book.sum("party_ledgers", ravi), Money::fromPaise(3749));

        const Outcome gone = book.env.db([&](DatabaseHandle& db) { return SaleService::deleteSale(db, o.id, kTenant); });
        QVERIFY(gone.isDone());
        QCOMPARE(book.balance(ravi), 0.0);
        QCOMPARE(book.env.query("SELECT COUNT(*) FROM ledgers").first().first().toInt(), 0);
        QCOMPARE(book.env.query("SELECT COUNT(*) FROM party_ledgers").first().first().toInt(), 0);
    }

    // A document's lines and charges are stored as given, under the
    // document's id, whatever columns each line carries.
    void linesStoredAsGiven_data()
    {
        QTest::addColumn<QVariantList>("items");
        QTest::addColumn<QVariantList>("charges");
        const QVariantMap rice{{"product_id", 1}, {"quantity", 2.0}, {"rate", 33.33}, {"amount", 66.66}};
        const QVariantMap oil{{"product_id", 2}, {"quantity", 1.5}, {"rate", 120.5}, {"amount", 180.75}};
        QVariantMap oilTaxed = oil;
        oilTaxed.insert("gst_rate", 18.0);
        oilTaxed.insert("gst_amount", 32.54);
        QVariantMap ownId = rice;
        ownId.insert("transaction_id", 999);
        const QVariantMap freight{{"charge_name", "Freight"}, {"type", "Add"}, {"amount", 40.0}};
        const QVariantMap bare{{"charge_name", "Packing"}};
        QTest::newRow("one set of columns") << QVariantList{rice, oil, rice} << QVariantList{freight};
        QTest::newRow("columns differ line to line") << QVariantList{rice, oilTaxed, oil} << QVariantList{freight, bare};
        QTest::newRow("a line naming another document") << QVariantList{ownId, oil} << QVariantList{};
        QTest::newRow("no lines") << QVariantList{} << QVariantList{bare};
    }
    void linesStoredAsGiven()
    {
        QFETCH(QVariantList, items);
        QFETCH(QVariantList, charges);
        Book book;
        Posting::Document doc;
        doc.kind = &Posting::saleKind();
        doc.accountId = book.parties.at(0);
        doc.total = Money::fromRupees(100);
        doc.number = "T-1";
        doc.date = "2026-04-02";
        doc.header = Posting::headerRow(doc, kTenant, 1, {Money::fromRupees(100), Money(), Money(), false, "Credit"});
        for (const QVariant& item : items)
            doc.items.append(item.toMap());
        for (const QVariant& charge : charges)
            doc.charges.append(charge.toMap());
        const qint64 id = book.env.db([&](DatabaseHandle& db) {
            return db.inTransaction([&](DatabaseHandle& tx) { return Posting::post(tx, kTenant, doc); });
        });
        for (const auto& [table, given] : {std::pair{QString("transaction_items"), items},
                                           std::pair{QString("transaction_charges"), charges}}) {
            const Rows stored = book.env.query(QString("SELECT * FROM %1 ORDER BY id").arg(table));
            QCOMPARE(stored.size(), given.size());
            for (int i = 0; i < given.size(); ++i) {
                const QVariantMap row = given.at(i).toMap();
                QCOMPARE(stored.at(i).value("transaction_id").toLongLong(), id);
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    if (it.key() != "transaction_id")
                        QCOMPARE(stored.at(i).value(it.key()).toString(), it.value().toString());
                if (!row.contains("gst_rate") && table == "transaction_items")
                    QCOMPARE(stored.at(i).value("gst_amount").toDouble(), 0.0); // a column the line did not name
            }
        }
    }

    // What a delete leaves on the balance (an overpaid bill's excess), or
    // what a stored document of an earlier build moved without lines, is a
    // line of its own.
    void whatADeleteLeavesIsALine_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("lined"); // false: the sale came without lines
        QTest::addColumn<double>("balanceAfter");
        QTest::addColumn<int>("adjustments");
        QTest::newRow("unpaid") << 0.0 << true << 0.0 << 0;
        QTest::newRow("part paid") << 40.0 << true << 0.0 << 0;
        // The excess stays on the customer and on the cash it came through.
        QTest::newRow("overpaid keeps the excess") << 150.0 << true << -50.0 << 2;
        QTest::newRow("earlier build, unpaid") << 0.0 << false << 0.0 << 1;
        QTest::newRow("earlier build, overpaid") << 150.0 << false << -50.0 << 0;
    }
    void whatADeleteLeavesIsALine()
    {
        QFETCH(double, paid);
        QFETCH(bool, lined);
        QFETCH(double, balanceAfter);
        QFETCH(int, adjustments);
        Book book;
        const qint64 ravi = book.parties.at(0);
        qint64 id = 0;
        if (lined) {
            SaleService::SaleEntry e;
            e.accountId = ravi;
            e.date = QDate(2026, 4, 2);
            e.items = {Documents::ItemEntry{book.rice, 1, 100, 0}};
            const Outcome o = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
            QVERIFY(o.isDone());
            id = o.id;
            if (paid > 0) {
                const Outcome r = book.env.db(
                    [&](DatabaseHandle& db) { return SaleService::receivePayment(db, id, Money::fromRupees(paid), kTenant, QDate(2026, 4, 3)); });
                QVERIFY(r.isDone());
            }
        } else {
            // As an earlier build left it: a header and a balance, no lines.
            id = book.env.insert("transactions", Row{{"type", "Sale"}, {"account_id", ravi}, {"total_amount", 100.0},
                                                     {"amount_paid", paid}, {"invoice_no", "OLD-1"}});
            book.env.exec(QStringLiteral("UPDATE accounts SET current_balance = %1 WHERE id = %2").arg(100.0 - paid).arg(ravi));
        }
        const Outcome gone = book.env.db([&](DatabaseHandle& db) { return SaleService::deleteSale(db, id, kTenant); });
        QVERIFY2(gone.isDone(), qPrintable(gone.message));
        QCOMPARE(book.balance(ravi), balanceAfter);
        QCOMPARE(book.env.query("SELECT COUNT(*) FROM party_ledgers WHERE ref_type = 'Adjustment'").first().first().toInt(),
                 adjustments);
        if (lined) // the khata agrees with the balance
            QCOMPARE(book.sum("party_ledgers", ravi), book.signedBalance(ravi));
    }

    // A deleted bill takes each later receipt (or payment) off whole: its
    // voucher and entry, its khata line and its money line. Money beyond the
    // total stays on the party, on the cash and in the voucher register as
    // the newest receipts that carried it, the oldest of them cut to its
    // part. Another bill of the same number and party keeps its own.
    void aDeletedBillTakesItsPaymentsAlong_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<double>("atSave");
        QTest::addColumn<QList<double>>("later");    // one a day, from the 2nd
        QTest::addColumn<double>("otherPayment");    // the other bill's, on the 2nd
        QTest::addColumn<QStringList>("kept");       // the deleted bill's vouchers left: "day amount"
        QTest::addColumn<bool>("renumbered");        // the bill's number changed by an edit after its payments
        QTest::newRow("sale, one receipt") << true << 0.0 << QList<double>{400} << 230.0 << QStringList{} << false;
        QTest::newRow("sale, the other's twin receipt") << true << 0.0 << QList<double>{230} << 230.0 << QStringList{} << false;
        QTest::newRow("sale, part paid at save") << true << 300.0 << QList<double>{400, 300} << 230.0 << QStringList{} << false;
        QTest::newRow("sale, the newest cut to the excess")
            << true << 0.0 << QList<double>{700, 500} << 230.0 << QStringList{"2026-04-03 200"} << false;
        QTest::newRow("sale, the excess over two receipts")
            << true << 0.0 << QList<double>{900, 250, 50} << 230.0 << QStringList{"2026-04-03 150", "2026-04-04 50"} << false;
        QTest::newRow("sale, the newest whole") << true << 1000.0 << QList<double>{300} << 230.0
                                                << QStringList{"2026-04-02 300"} << false;
        QTest::newRow("sale, excess at save") << true << 1200.0 << QList<double>{} << 230.0 << QStringList{} << false;
        QTest::newRow("sale, renumbered after its receipt") << true << 0.0 << QList<double>{400} << 230.0 << QStringList{}
                                                            << true;
        QTest::newRow("purchase, one payment") << false << 0.0 << QList<double>{400} << 230.0 << QStringList{} << false;
        QTest::newRow("purchase, the newest cut to the excess")
            << false << 100.0 << QList<double>{600, 500} << 230.0 << QStringList{"2026-04-03 200"} << false;
        QTest::newRow("purchase, renumbered after its payments")
            << false << 0.0 << QList<double>{700, 500} << 230.0 << QStringList{"2026-04-03 200"} << true;
    }
    void aDeletedBillTakesItsPaymentsAlong()
    {
        QFETCH(bool, sale);
        QFETCH(double, atSave);
        QFETCH(QList<double>, later);
        QFETCH(double, otherPayment);
        QFETCH(QStringList, kept);
        QFETCH(bool, renumbered);
        Book book;
        const qint64 party = book.parties.at(sale ? 0 : 1);
        const QDate day(2026, 4, 1);
        const auto save = [&](double total, double settled, std::optional<qint64> id = std::nullopt,
                              const QString& number = "INV-DUP") {
            const auto common = [&](auto& e) {
                e.accountId = party;
                e.date = day;
                e.invoiceNo = number;
                e.items = {Documents::ItemEntry{book.rice, 1, total, 0}};
                e.paymentMethod = settled > 0 ? "Cash" : "Credit";
            };
            if (sale) {
                SaleService::SaleEntry e;
                common(e);
                e.saleId = id;
                e.amountReceived = Money::fromRupees(settled);
                return book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); }).id;
            }
            PurchaseService::PurchaseEntry e;
            common(e);
            e.purchaseId = id;
            e.amountPaid = Money::fromRupees(settled);
            return book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, e, kTenant); }).id;
        };
        const auto pay = [&](qint64 bill, double amount, const QDate& on) {
            const Outcome o = book.env.db([&](DatabaseHandle& db) {
                return sale ? SaleService::receivePayment(db, bill, Money::fromRupees(amount), kTenant, on, "Cash")
                            : PurchaseService::payPurchase(db, bill, Money::fromRupees(amount), kTenant, on, "Cash");
            });
            QVERIFY2(o.isDone(), qPrintable(o.message));
        };
        // The other bill: 500, with a payment on the 2nd.
        const qint64 other = save(500, 0);
        QVERIFY(other > 0);
        pay(other, otherPayment, day.addDays(1));
        const qint64 bill = save(1000, atSave);
        QVERIFY(bill > 0);
        for (int i = 0; i < later.size(); ++i)
            pay(bill, later.at(i), day.addDays(1 + i));
        double paid = atSave;
        for (double amount : later)
            paid += amount;
        const Money excess = Money::fromRupees(std::max(0.0, paid - 1000));
        if (renumbered)
            QCOMPARE(save(1000, paid, bill, "INV-NEW"), bill);

        const Outcome gone = book.env.db([&](DatabaseHandle& db) {
            return sale ? SaleService::deleteSale(db, bill, kTenant) : PurchaseService::deletePurchase(db, bill, kTenant);
        });
        QVERIFY2(gone.isDone(), qPrintable(gone.message));

        // The register: the other bill's voucher, then what the excess keeps.
        QStringList listed;
        for (const Row& v : book.env.db([](DatabaseHandle& db) { return VoucherOracle::loadRegister(db); })) {
            QCOMPARE(v.value("ref_no").toString(), QString("INV-DUP"));
            listed.prepend(v.value("date").toString() + ' ' + QString::number(Money::fromStored(v.value("total_amount")).rupees()));
        }
        QCOMPARE(listed, QStringList{"2026-04-02 " + QString::number(otherPayment)} + kept);
        QCOMPARE(book.env.query("SELECT COUNT(*) FROM voucher_entries WHERE voucher_id NOT IN (SELECT id FROM vouchers)")
                     .first().first().toInt(), 0);
        // Nothing of the bill's money is left in either book but the excess.
        for (const char* table : {"party_ledgers", "ledgers"})
            QCOMPARE(book.env.query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ref_id = ? AND ref_type <> 'Adjustment'")
                                        .arg(QLatin1String(table)), {bill}).first().first().toInt(), 0);
        // The party owes (or is owed) the other bill's 270, less the excess;
        // the cash holds the other's payment and the excess, each way.
        QCOMPARE(Money::fromRupees(book.balance(party)), Money::fromRupees(270) - excess);
        const Money cashIn = Money::fromRupees(otherPayment) + excess;
        QCOMPARE(book.signedBalance(book.cash), sale ? cashIn : -cashIn);
        for (qint64 account : {party, book.cash}) {
            QCOMPARE(book.sum("party_ledgers", account), book.signedBalance(account));
            QCOMPARE(book.sum("ledgers", account), book.signedBalance(account));
        }
    }

    // Deleted overpaid bills whose money came through several money
    // accounts: the excess stays in the newest receipts or payments (the
    // oldest of them cut to its part) and on the money accounts those
    // moved, in the same shares; beyond them, on the accounts the money
    // settled at save moved. Each bill is its total and its money, the
    // first at save ("0 Credit" for none), the others one a day after.
    // UPI moves the bank account.
    void aDeletedBillsExcessStaysWhereItCameThrough_data()
    {
        QTest::addColumn<double>("saleTotal");
        QTest::addColumn<QStringList>("saleMoney");
        QTest::addColumn<double>("purchaseTotal");
        QTest::addColumn<QStringList>("purchaseMoney");
        QTest::addColumn<double>("cash");       // the money accounts' balances after both deletes, debit
        QTest::addColumn<double>("bank");
        QTest::addColumn<QStringList>("kept");  // the vouchers left: "type date amount"
        QTest::newRow("receipts and payments by cash, bank and UPI")
            << 100.0 << QStringList{"20 Cash", "30 Cash", "40 Bank", "25 UPI", "35 Cash"} << 80.0
            << QStringList{"10 Bank", "50 Cash", "45 Bank"} << 35.0 << -10.0
            << QStringList{"Payment 2026-04-03 25", "Receipt 2026-04-04 15", "Receipt 2026-04-05 35"};
        QTest::newRow("a sale's newest receipt by bank")
            << 100.0 << QStringList{"0 Credit", "60 Cash", "70 Bank"} << 0.0 << QStringList{} << 0.0 << 30.0
            << QStringList{"Receipt 2026-04-03 30"};
        QTest::newRow("a purchase's newest payment by bank")
            << 0.0 << QStringList{} << 80.0 << QStringList{"0 Credit", "50 Cash", "50 Bank"} << 0.0 << -20.0
            << QStringList{"Payment 2026-04-03 20"};
        QTest::newRow("excess beyond the receipts, settled at save by bank")
            << 100.0 << QStringList{"150 Bank", "30 Cash"} << 0.0 << QStringList{} << 30.0 << 50.0
            << QStringList{"Receipt 2026-04-02 30"};
        QTest::newRow("excess at save only")
            << 0.0 << QStringList{} << 80.0 << QStringList{"100 UPI"} << 0.0 << -20.0 << QStringList{};
    }
    void aDeletedBillsExcessStaysWhereItCameThrough()
    {
        QFETCH(double, saleTotal);
        QFETCH(QStringList, saleMoney);
        QFETCH(double, purchaseTotal);
        QFETCH(QStringList, purchaseMoney);
        QFETCH(double, cash);
        QFETCH(double, bank);
        QFETCH(QStringList, kept);
        Book book;
        const QDate day(2026, 4, 1);
        QList<std::pair<bool, qint64>> bills;
        for (const bool sale : {true, false}) {
            const double total = sale ? saleTotal : purchaseTotal;
            const QStringList money = sale ? saleMoney : purchaseMoney;
            if (money.isEmpty())
                continue;
            const Money atSave = Money::fromRupees(money.first().section(' ', 0, 0).toDouble());
            const QString method = money.first().section(' ', 1);
            const auto fill = [&](auto& e) {
                e.accountId = book.parties.at(sale ? 0 : 1);
                e.date = day;
                e.items = {Documents::ItemEntry{book.rice, 1, total, 0}};
                e.paymentMethod = method;
            };
            Outcome saved;
            if (sale) {
                SaleService::SaleEntry e;
                fill(e);
                e.amountReceived = atSave;
                saved = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
            } else {
                PurchaseService::PurchaseEntry e;
                fill(e);
                e.amountPaid = atSave;
                saved = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, e, kTenant); });
            }
            QVERIFY2(saved.isDone(), qPrintable(saved.message));
            bills.append({sale, saved.id});
            for (qsizetype i = 1; i < money.size(); ++i) {
                const Money amount = Money::fromRupees(money.at(i).section(' ', 0, 0).toDouble());
                const QString by = money.at(i).section(' ', 1);
                const Outcome o = book.env.db([&](DatabaseHandle& db) {
                    return sale ? SaleService::receivePayment(db, saved.id, amount, kTenant, day.addDays(i), by)
                                : PurchaseService::payPurchase(db, saved.id, amount, kTenant, day.addDays(i), by);
                });
                QVERIFY2(o.isDone(), qPrintable(o.message));
            }
        }
        for (const auto& [sale, id] : std::as_const(bills)) {
            const Outcome gone = book.env.db([&](DatabaseHandle& db) {
                return sale ? SaleService::deleteSale(db, id, kTenant) : PurchaseService::deletePurchase(db, id, kTenant);
            });
            QVERIFY2(gone.isDone(), qPrintable(gone.message));
        }

        const Rows banks = book.env.query("SELECT id FROM accounts WHERE type = 'Bank'");
        QVERIFY(banks.size() <= 1);
        const qint64 bankId = banks.isEmpty() ? 0 : banks.first().value("id").toLongLong();
        QCOMPARE(book.signedBalance(book.cash), Money::fromRupees(cash));
        QCOMPARE(bankId ? book.signedBalance(bankId) : Money(), Money::fromRupees(bank));
        for (qint64 account : {book.cash, bankId}) {
            if (!account)
                continue;
            QCOMPARE(book.sum("party_ledgers", account), book.signedBalance(account));
            QCOMPARE(book.sum("ledgers", account), book.signedBalance(account));
        }
        QStringList listed;
        for (const Row& v : book.env.db([](DatabaseHandle& db) { return VoucherOracle::loadRegister(db); }))
            listed << v.value("type").toString() + ' ' + v.value("date").toString() + ' '
                          + QString::number(Money::fromStored(v.value("total_amount")).rupees());
        listed.sort();
        QCOMPARE(listed, kept);
    }

    // Two bills of one party share their number and day, and each has a
    // receipt (or payment) that day through a money account of its own: a
    // delete takes off or cuts its own bill's voucher, never the other's.
    // Vouchers of an earlier build (lines that name no voucher) are told
    // apart by the order they were written in, or left where they cannot be.
    void aDeleteTakesOnlyItsOwnBillsVouchers_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("partyLess");       // bills without a party: vouchers without entries
        QTest::addColumn<QStringList>("bills");    // "total money method", both numbered N-1, on credit at save
        QTest::addColumn<QList<int>>("order");     // the bills in the order their money is recorded
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("earlierBuild");    // the lines name no voucher
        QTest::addColumn<int>("lost");             // the bill whose voucher is lost before the delete (-1 none)
        QTest::addColumn<QStringList>("listed");   // the register after the delete, sorted: "bill amount"
        QTest::addColumn<double>("cashIn");        // money in on each account after the delete
        QTest::addColumn<double>("bankIn");
        const QStringList equal{"100 50 Cash", "200 50 Bank"};
        const QStringList overpaid{"100 150 Bank", "200 150 Cash"};
        const QList<int> inOrder{0, 1};
        QTest::newRow("sales, equal receipts, the first deleted")
            << true << false << equal << inOrder << 0 << false << -1 << QStringList{"1 50"} << 0.0 << 50.0;
        QTest::newRow("sales, equal receipts, the second deleted")
            << true << false << equal << inOrder << 1 << false << -1 << QStringList{"0 50"} << 50.0 << 0.0;
        QTest::newRow("sales, the deleted bill's receipt the newer")
            << true << false << equal << QList<int>{1, 0} << 0 << false << -1 << QStringList{"1 50"} << 0.0 << 50.0;
        QTest::newRow("sales, overpaid, its voucher cut to the excess")
            << true << false << overpaid << inOrder << 0 << false << -1 << QStringList{"0 50", "1 150"} << 150.0 << 50.0;
        QTest::newRow("purchases, equal payments, the first deleted")
            << false << false << equal << inOrder << 0 << false << -1 << QStringList{"1 50"} << 0.0 << 50.0;
        QTest::newRow("purchases, overpaid, its voucher cut to the excess")
            << false << false << overpaid << inOrder << 0 << false << -1 << QStringList{"0 50", "1 150"} << 150.0 << 50.0;
        QTest::newRow("earlier build, sales, equal receipts")
            << true << false << equal << inOrder << 0 << true << -1 << QStringList{"1 50"} << 0.0 << 50.0;
        QTest::newRow("earlier build, sales, overpaid")
            << true << false << overpaid << inOrder << 0 << true << -1 << QStringList{"0 50", "1 150"} << 150.0 << 50.0;
        QTest::newRow("earlier build, purchases, the second deleted")
            << false << false << equal << QList<int>{1, 0} << 1 << true << -1 << QStringList{"0 50"} << 50.0 << 0.0;
        QTest::newRow("sales without a party, equal receipts")
            << true << true << equal << inOrder << 0 << false << -1 << QStringList{"1 0"} << 0.0 << 50.0;
        QTest::newRow("earlier build, sales without a party")
            << true << true << equal << inOrder << 0 << true << -1 << QStringList{"1 0"} << 0.0 << 50.0;
        // One voucher of the two is gone: whose is left cannot be told, so
        // it stays.
        QTest::newRow("earlier build, a voucher lost")
            << true << false << equal << inOrder << 0 << true << 1 << QStringList{"0 50"} << 0.0 << 50.0;
    }
    void aDeleteTakesOnlyItsOwnBillsVouchers()
    {
        QFETCH(bool, sale);
        QFETCH(bool, partyLess);
        QFETCH(QStringList, bills);
        QFETCH(QList<int>, order);
        QFETCH(int, deleted);
        QFETCH(bool, earlierBuild);
        QFETCH(int, lost);
        QFETCH(QStringList, listed);
        QFETCH(double, cashIn);
        QFETCH(double, bankIn);
        Book book;
        const qint64 party = book.parties.at(sale ? 0 : 1);
        const qint64 bank = book.env.insert("accounts", Row{{"name", "HDFC Bank"}, {"type", "Bank"}});
        const QDate day(2026, 4, 1);
        QList<qint64> ids;
        for (const QString& bill : bills) {
            const auto fill = [&](auto& e) {
                e.accountId = party;
                e.date = day;
                e.invoiceNo = "N-1";
                e.items = {Documents::ItemEntry{book.rice, 1, bill.section(' ', 0, 0).toDouble(), 0}};
                e.paymentMethod = "Credit";
            };
            Outcome saved;
            if (sale) {
                SaleService::SaleEntry e;
                fill(e);
                saved = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
            } else {
                PurchaseService::PurchaseEntry e;
                fill(e);
                saved = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, e, kTenant); });
            }
            QVERIFY2(saved.isDone(), qPrintable(saved.message));
            ids << saved.id;
        }
        if (partyLess) { // as a bill without a party was saved: no lines
            book.env.exec("UPDATE transactions SET account_id = NULL");
            book.env.exec("DELETE FROM party_ledgers");
            book.env.exec("DELETE FROM ledgers");
            book.env.exec(QStringLiteral("UPDATE accounts SET current_balance = 0 WHERE id = %1").arg(party));
        }
        QHash<qint64, int> billOf; // voucher -> bill
        for (int i : order) {
            const Money amount = Money::fromRupees(bills.at(i).section(' ', 1, 1).toDouble());
            const QString method = bills.at(i).section(' ', 2);
            const Outcome o = book.env.db([&](DatabaseHandle& db) {
                return sale ? SaleService::receivePayment(db, ids.at(i), amount, kTenant, day, method)
                            : PurchaseService::payPurchase(db, ids.at(i), amount, kTenant, day, method);
            });
            QVERIFY2(o.isDone(), qPrintable(o.message));
            billOf.insert(o.id, i);
        }
        if (earlierBuild)
            book.env.exec("UPDATE ledgers SET notes = NULL");
        if (lost >= 0) {
            const qint64 v = billOf.key(lost);
            book.env.exec(QStringLiteral("DELETE FROM voucher_entries WHERE voucher_id = %1").arg(v));
            book.env.exec(QStringLiteral("DELETE FROM vouchers WHERE id = %1").arg(v));
        }

        const Outcome gone = book.env.db([&](DatabaseHandle& db) {
            return sale ? SaleService::deleteSale(db, ids.at(deleted), kTenant)
                        : PurchaseService::deletePurchase(db, ids.at(deleted), kTenant);
        });
        QVERIFY2(gone.isDone(), qPrintable(gone.message));

        QStringList inRegister;
        for (const Row& v : book.env.db([](DatabaseHandle& db) { return VoucherOracle::loadRegister(db); }))
            inRegister << QString::number(billOf.value(v.value("id").toLongLong(), -1)) + ' '
                          + QString::number(Money::fromStored(v.value("total_amount")).rupees());
        inRegister.sort();
        QCOMPARE(inRegister, listed);
        // Each money account holds the money its live lines carry, and the
        // deleted bill's excess.
        const int inSign = sale ? 1 : -1;
        QCOMPARE(book.signedBalance(book.cash), Money::fromRupees(inSign * cashIn));
        QCOMPARE(book.signedBalance(bank), Money::fromRupees(inSign * bankIn));
        for (qint64 account : {book.cash, bank, party}) {
            QCOMPARE(book.sum("party_ledgers", account), book.signedBalance(account));
            QCOMPARE(book.sum("ledgers", account), book.signedBalance(account));
        }
    }

    // A file of an earlier version: bills of one party share their number
    // and day, and their receipts (payments) that day their amount, so the
    // vouchers differ in nothing but the money account each moved, and the
    // lines name none. Deleted in turn, the register lists after each delete
    // exactly the live receipts and the kept excess, each by the account it
    // moved. Each bill is "total: amount method, ...", saved on credit; its
    // receipts are recorded in that order, bill after bill. A listing is the
    // register after a delete, by method and amount, sorted.
    void anEarlierFilesVouchersGoWithTheirMoney_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QList<int>>("order");       // the bills in the order deleted
        QTest::addColumn<bool>("earlierDelete");     // the first delete made by an earlier version: its kept voucher unnamed
        QTest::addColumn<int>("lost");               // the receipt whose voucher is lost before the deletes (-1 none)
        QTest::addColumn<QStringList>("listed");     // after each delete
        QTest::newRow("the first bill overpaid by one receipt of three alike")
            << true << QStringList{"100: 100 Cash, 100 Cash", "500: 100 Cash", "500: 100 Cash"} << QList<int>{0, 1, 2}
            << false << -1 << QStringList{"Cash 100, Cash 100, Cash 100", "Cash 100, Cash 100", "Cash 100"};
        QTest::newRow("the excess kept by bank, the others by cash and bank")
            << true << QStringList{"100: 100 Cash, 100 Bank", "500: 100 Cash", "500: 100 Bank"} << QList<int>{0, 2, 1}
            << false << -1 << QStringList{"Bank 100, Bank 100, Cash 100", "Bank 100, Cash 100", "Bank 100"};
        QTest::newRow("purchases, the excess kept by bank")
            << false << QStringList{"100: 100 Cash, 100 Bank", "500: 100 Cash", "500: 100 Bank"} << QList<int>{0, 2, 1}
            << false << -1 << QStringList{"Bank 100, Bank 100, Cash 100", "Bank 100, Cash 100", "Bank 100"};
        QTest::newRow("a kept voucher is no live bill's")
            << true << QStringList{"50: 50 Cash, 100 Bank", "500: 100 Cash"} << QList<int>{0, 1} << false << -1
            << QStringList{"Bank 100, Cash 100", "Bank 100"};
        QTest::newRow("a voucher cut to the excess is no smaller receipt's")
            << true << QStringList{"150: 100 Bank, 100 Cash", "500: 50 Bank"} << QList<int>{0, 1} << false << -1
            << QStringList{"Bank 50, Cash 50", "Cash 50"};
        QTest::newRow("the last bill first")
            << true << QStringList{"500: 100 Bank", "500: 100 Cash, 100 Bank", "100: 100 Cash, 100 Cash"}
            << QList<int>{2, 0, 1} << false << -1
            << QStringList{"Bank 100, Bank 100, Cash 100, Cash 100", "Bank 100, Cash 100, Cash 100", "Cash 100"};
        // An earlier version's delete named nothing it kept: the later
        // deletes still take one voucher each, so no more stay listed than
        // the books carry.
        QTest::newRow("kept by an earlier version's delete")
            << true << QStringList{"100: 100 Cash, 100 Cash", "500: 100 Cash", "500: 100 Cash"} << QList<int>{0, 1, 2}
            << true << -1 << QStringList{"Cash 100, Cash 100, Cash 100", "Cash 100, Cash 100", "Cash 100"};
        // One voucher is lost: the delete takes only as many as leaves the
        // other bill's receipt one.
        QTest::newRow("a voucher lost")
            << true << QStringList{"500: 100 Cash, 100 Cash", "500: 100 Cash"} << QList<int>{0, 1} << false << 2
            << QStringList{"Cash 100", ""};
    }
    void anEarlierFilesVouchersGoWithTheirMoney()
    {
        QFETCH(bool, sale);
        QFETCH(QStringList, bills);
        QFETCH(QList<int>, order);
        QFETCH(bool, earlierDelete);
        QFETCH(int, lost);
        QFETCH(QStringList, listed);
        Book book;
        const qint64 party = book.parties.at(sale ? 0 : 1);
        const qint64 bank = book.env.insert("accounts", Row{{"name", "HDFC Bank"}, {"type", "Bank"}});
        const QDate day(2026, 4, 1);
        QList<qint64> ids;
        QHash<qint64, QString> methodOf; // voucher -> the method its money moved by
        QList<qint64> written;            // the vouchers in the order written
        for (const QString& bill : bills) {
            const auto fill = [&](auto& e) {
                e.accountId = party;
                e.date = day;
                e.invoiceNo = "N-1";
                e.items = {Documents::ItemEntry{book.rice, 1, bill.section(':', 0, 0).toDouble(), 0}};
                e.paymentMethod = "Credit";
            };
            Outcome saved;
            if (sale) {
                SaleService::SaleEntry e;
                fill(e);
                saved = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
            } else {
                PurchaseService::PurchaseEntry e;
                fill(e);
                saved = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, e, kTenant); });
            }
            QVERIFY2(saved.isDone(), qPrintable(saved.message));
            ids << saved.id;
            for (const QString& money : bill.section(':', 1).split(',')) {
                const Money amount = Money::fromRupees(money.trimmed().section(' ', 0, 0).toDouble());
                const QString method = money.trimmed().section(' ', 1);
                const Outcome o = book.env.db([&](DatabaseHandle& db) {
                    return sale ? SaleService::receivePayment(db, saved.id, amount, kTenant, day.addDays(1), method)
                                : PurchaseService::payPurchase(db, saved.id, amount, kTenant, day.addDays(1), method);
                });
                QVERIFY2(o.isDone(), qPrintable(o.message));
                methodOf.insert(o.id, method);
                written << o.id;
            }
        }
        book.env.exec("UPDATE ledgers SET notes = NULL"); // as an earlier version wrote them
        if (lost >= 0) {
            book.env.exec(QStringLiteral("DELETE FROM voucher_entries WHERE voucher_id = %1").arg(written.at(lost)));
            book.env.exec(QStringLiteral("DELETE FROM vouchers WHERE id = %1").arg(written.at(lost)));
        }

        const int inSign = sale ? 1 : -1;
        for (int i = 0; i < order.size(); ++i) {
            const qint64 id = ids.at(order.at(i));
            const Outcome gone = book.env.db([&](DatabaseHandle& db) {
                return sale ? SaleService::deleteSale(db, id, kTenant) : PurchaseService::deletePurchase(db, id, kTenant);
            });
            QVERIFY2(gone.isDone(), qPrintable(gone.message));
            if (i == 0 && earlierDelete)
                book.env.exec("UPDATE ledgers SET notes = NULL");

            QStringList inRegister;
            QHash<QString, Money> byMethod;
            for (const Row& v : book.env.db([](DatabaseHandle& db) { return VoucherOracle::loadRegister(db); })) {
                const QString method = methodOf.value(v.value("id").toLongLong(), "?");
                const Money amount = Money::fromStored(v.value("total_amount"));
                inRegister << method + ' ' + QString::number(amount.rupees());
                byMethod[method] += amount;
            }
            inRegister.sort();
            QCOMPARE(inRegister.join(", "), listed.at(i));
            // What the register lists by each account is what the account
            // holds: no money was settled at save.
            QCOMPARE(book.signedBalance(book.cash), Money::fromPaise(inSign * byMethod.value("Cash").paise()));
            QCOMPARE(book.signedBalance(bank), Money::fromPaise(inSign * byMethod.value("Bank").paise()));
            for (qint64 account : {book.cash, bank, party}) {
                QCOMPARE(book.sum("party_ledgers", account), book.signedBalance(account));
                QCOMPARE(book.sum("ledgers", account), book.signedBalance(account));
            }
        }
    }

    // A sale moved to another customer by an edit, after a receipt: each
    // customer's balance is what his bills leave unpaid, through the edit
    // and through the delete that follows.
    void anEditThatChangesThePartyMovesTheBill()
    {
        Book book;
        const qint64 ravi = book.parties.at(0), mehta = book.parties.at(3);
        SaleService::SaleEntry e = saleOf300(book, ravi);
        const Outcome sale = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
        QVERIFY(sale.isDone());
        QVERIFY(book.env.db([&](DatabaseHandle& db) {
                            return SaleService::receivePayment(db, sale.id, Money::fromRupees(50), kTenant, QDate(2026, 4, 3));
                        }).isDone());
        e.saleId = sale.id;
        e.accountId = mehta;
        e.amountReceived = Money::fromRupees(150);
        QVERIFY(book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); }).isDone());
        QCOMPARE(book.balance(ravi), 0.0);
        QCOMPARE(book.balance(mehta), 150.0);
        QVERIFY(book.env.db([&](DatabaseHandle& db) { return SaleService::deleteSale(db, sale.id, kTenant); }).isDone());
        QCOMPARE(book.balance(ravi), 0.0);
        QCOMPARE(book.balance(mehta), 0.0);
        QCOMPARE(book.balance(book.cash), 0.0);
        for (qint64 account : {ravi, mehta, book.cash})
            QCOMPARE(book.sum("party_ledgers", account), book.signedBalance(account));
    }

    // An edit of a sale whose stored lines are not the one pair a save
    // leaves (a file of an earlier build, a line on another account): each
    // party's balance and its lines move by exactly what the bill stood for
    // before and stands for now, and by nothing on an account it never
    // stood on. The edit reads no line back to know what it wrote.
    void anEditOfOddStoredLinesMovesEachPartyByTheBill_data()
    {
        QTest::addColumn<QString>("mangle");
        QTest::addColumn<bool>("newParty");
        const QStringList mangles{"as saved", "no total line", "two total lines", "total on another party",
                                  "total of nothing"};
        for (const QString& mangle : mangles) {
            QTest::newRow(qPrintable(mangle)) << mangle << false;
            QTest::newRow(qPrintable(mangle + ", to another party")) << mangle << true;
        }
    }
    void anEditOfOddStoredLinesMovesEachPartyByTheBill()
    {
        QFETCH(QString, mangle);
        QFETCH(bool, newParty);
        Book book;
        const qint64 ravi = book.parties.at(0), mehta = book.parties.at(3);
        SaleService::SaleEntry e = saleOf300(book, ravi);
        const Outcome sale = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
        QVERIFY(sale.isDone());
        const QString id = QString::number(sale.id);
        const QString total = "ref_type = 'Sale' AND ref_id = " + id;
        if (mangle == "no total line") {
            book.env.exec("DELETE FROM party_ledgers WHERE " + total);
            book.env.exec("DELETE FROM ledgers WHERE " + total);
        } else if (mangle == "two total lines") {
            for (const char* table : {"party_ledgers", "ledgers"})
                book.env.exec(QStringLiteral("INSERT INTO %1 (tenant_id, account_id, date, particulars, debit, credit, "
                                             "ref_type, ref_id) SELECT tenant_id, account_id, date, particulars, 40, 0, "
                                             "ref_type, ref_id FROM %1 WHERE %2")
                                  .arg(table, total));
        } else if (mangle == "total on another party") {
            book.env.exec("UPDATE party_ledgers SET account_id = " + QString::number(mehta) + " WHERE " + total);
            book.env.exec("UPDATE ledgers SET account_id = " + QString::number(mehta) + " WHERE " + total);
        } else if (mangle == "total of nothing") {
            book.env.exec("UPDATE party_ledgers SET debit = 0, credit = 0 WHERE " + total);
            book.env.exec("UPDATE ledgers SET debit = 0, credit = 0 WHERE " + total);
        }
        const QList<qint64> accounts{ravi, mehta, book.cash};
        QHash<qint64, Money> balanceBefore, linesBefore;
        for (qint64 a : accounts) {
            balanceBefore[a] = book.signedBalance(a);
            linesBefore[a] = book.sum("party_ledgers", a);
        }
        // Two units, 100 more received: the bill now stands at 600 - 200.
        e.saleId = sale.id;
        e.accountId = newParty ? mehta : ravi;
        e.amountReceived = Money::fromRupees(200);
        e.items = {Documents::ItemEntry{book.rice, 2, 300, 0}};
        const Outcome edited = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
        QVERIFY2(edited.isDone(), qPrintable(edited.message));
        const QHash<qint64, Money> moved{{ravi, Money::fromRupees(newParty ? -200 : 200)},
                                         {mehta, Money::fromRupees(newParty ? 400 : 0)},
                                         {book.cash, Money::fromRupees(100)}};
        for (qint64 a : accounts) {
            QCOMPARE(book.signedBalance(a) - balanceBefore.value(a), moved.value(a));
            QCOMPARE(book.sum("party_ledgers", a) - linesBefore.value(a), moved.value(a));
        }
    }

    // The sale form given the id of a purchase (or the purchase form that of
    // a sale or a note) is refused as a document that is not there: taking
    // a bill off as another kind would drop its later payments' lines and
    // leave their cash, then post the whole amount paid as money again.
    void anEditOfAnotherKindChangesNothing_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("stored");
        QTest::newRow("sale form, paid purchase") << "Sale" << "Purchase";
        QTest::newRow("sale form, credit note") << "Sale" << "Sale_Return";
        QTest::newRow("sale form, debit note") << "Sale" << "Purchase_Return";
        QTest::newRow("purchase form, sale with a receipt") << "Purchase" << "Sale";
        QTest::newRow("purchase form, credit note") << "Purchase" << "Sale_Return";
    }
    void anEditOfAnotherKindChangesNothing()
    {
        QFETCH(QString, form);
        QFETCH(QString, stored);
        Book book;
        const qint64 ravi = book.parties.at(0), kisan = book.parties.at(1);
        const QDate day(2026, 5, 4), later(2026, 5, 6);
        QHash<QString, qint64> ids;
        SaleService::SaleEntry sale;
        sale.accountId = ravi;
        sale.date = day;
        sale.paymentMethod = "Cash";
        sale.amountReceived = Money::fromRupees(40);
        sale.items = {Documents::ItemEntry{book.rice, 3, 33.33, 5}};
        ids["Sale"] = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, sale, kTenant); }).id;
        QVERIFY(book.env.db([&](DatabaseHandle& db) {
                            return SaleService::receivePayment(db, ids["Sale"], Money::fromRupees(20), kTenant, later, "Cash");
                        }).isDone());
        PurchaseService::PurchaseEntry bill;
        bill.accountId = kisan;
        bill.date = day;
        bill.items = {Documents::ItemEntry{book.oil, 10, 100, 0}};
        ids["Purchase"] = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, bill, kTenant); }).id;
        QVERIFY(book.env.db([&](DatabaseHandle& db) {
                            return PurchaseService::payPurchase(db, ids["Purchase"], Money::fromRupees(300), kTenant, later, "Cash");
                        }).isDone());
        for (const QString& type : {ReturnService::kSaleReturn, ReturnService::kPurchaseReturn}) {
            ReturnService::ReturnEntry note;
            note.accountId = type == ReturnService::kSaleReturn ? ravi : kisan;
            note.returnType = type;
            note.date = day;
            note.items = {Documents::ItemEntry{book.rice, 1, 33.33, 0}};
            ids[type] = book.env.db([&](DatabaseHandle& db) { return ReturnService::saveReturn(db, note, kTenant); }).id;
        }
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            QVERIFY2(it.value() > 0, qPrintable(it.key()));

        const auto snapshot = [&] {
            QStringList all;
            for (const char* sql : {"SELECT * FROM transactions ORDER BY id", "SELECT * FROM transaction_items ORDER BY id",
                                    "SELECT * FROM party_ledgers ORDER BY id", "SELECT * FROM ledgers ORDER BY id",
                                    "SELECT id, current_balance FROM accounts ORDER BY id",
                                    "SELECT product_id, quantity FROM inventory ORDER BY id"})
                for (const Row& r : book.env.query(sql))
                    for (auto c = r.cbegin(); c != r.cend(); ++c)
                        all << c.key() + '=' + c.value().toString();
            return all;
        };
        const QStringList before = snapshot();

        Outcome out;
        if (form == "Sale") {
            SaleService::SaleEntry edit = sale;
            edit.saleId = ids[stored];
            edit.amountReceived = Money::fromRupees(300);
            out = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, edit, kTenant); });
        } else {
            PurchaseService::PurchaseEntry edit = bill;
            edit.purchaseId = ids[stored];
            edit.paymentMethod = "Cash";
            edit.amountPaid = Money::fromRupees(60);
            out = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, edit, kTenant); });
        }
        QVERIFY(out.isFailed());
        QCOMPARE(out.message, QString("Error: Exception: Document not found"));
        QCOMPARE(snapshot(), before);
    }

    // A trader's day as the screens read it: a credit sale of 692, a receipt
    // of 300, a credit purchase of 2,360, a payment of 1,000 and a journal
    // crediting "Interest Received" 500.
    void aTradersDayAgreesOnEveryScreen()
    {
        Book book;
        const qint64 ravi = book.parties.at(0), kisan = book.parties.at(1);
        const QDate day(2026, 4, 10);
        const auto dashboard = [&] { return book.env.db([](DatabaseHandle& db) { return Dashboard::load(db, 2026); }); };
        const QVariantMap before = dashboard();

        SaleService::SaleEntry sale;
        sale.accountId = ravi;
        sale.date = day;
        sale.items = {Documents::ItemEntry{book.oil, 4, 173, 0}};
        const Outcome sold = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, sale, kTenant); });
        QVERIFY(sold.isDone());
        QVERIFY(book.env.db([&](DatabaseHandle& db) { return SaleService::receivePayment(db, sold.id, Money::fromRupees(300), kTenant, day); }).isDone());
        PurchaseService::PurchaseEntry bill;
        bill.accountId = kisan;
        bill.date = day;
        bill.items = {Documents::ItemEntry{book.rice, 20, 118, 0}};
        const Outcome bought = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, bill, kTenant); });
        QVERIFY(bought.isDone());
        QVERIFY(book.env.db([&](DatabaseHandle& db) { return PurchaseService::payPurchase(db, bought.id, Money::fromRupees(1000), kTenant, day); }).isDone());
        VoucherService::VoucherEntry journal;
        journal.date = day;
        journal.lines = {VoucherService::VoucherLine{book.cash, "", "500", "0"},
                         VoucherService::VoucherLine{book.income, "", "0", "500"}};
        QVERIFY(book.env.db([&](DatabaseHandle& db) { return VoucherService::postVoucher(db, journal, kTenant); }).isDone());

        // The khata: 392 Dr for the customer, 1,360 Cr for the supplier.
        const auto closing = [&](qint64 account) {
            const BooksService::PartyLedger l = book.env.db(
                [&](DatabaseHandle& db) { return BooksService::loadPartyLedger(db, account, day, day); });
            const qsizetype last = l.entries.size() - 1;
            return last < 0 ? QString()
                            : l.entries.value(last, "running_balance").toString() + " "
                                  + l.entries.value(last, "balance_type").toString();
        };
        QCOMPARE(closing(ravi), QString("392 Dr"));
        QCOMPARE(closing(kisan), QString("1360 Cr"));
        // The day book: the sale, the receipt and its cash, the bill, the
        // payment and its cash, and the journal's two lines.
        const BooksService::Daybook daybook = book.env.db([&](DatabaseHandle& db) { return BooksService::loadDaybook(db, day); });
        QCOMPARE(daybook.entries.size(), 8);
        QCOMPARE(daybook.totalDebit.rupees(), 692.0 + 300.0 + 1000.0 + 500.0);
        QCOMPARE(daybook.totalCredit.rupees(), 300.0 + 2360.0 + 1000.0 + 500.0);
        // The cash: the journal's 500 and the receipt's 300, less the 1,000 paid.
        QCOMPARE(book.signedBalance(book.cash), Money::fromRupees(-200));
        // The dashboard: receivable up 392; payable up 1,360 and the 500 on "Interest Received".
        const QVariantMap after = dashboard();
        const auto kpi = [](const QVariantMap& m, const char* key) { return m.value("kpi").toMap().value(key).toDouble(); };
        QCOMPARE(kpi(after, "total_receivable") - kpi(before, "total_receivable"), 392.0);
        QCOMPARE(kpi(after, "total_payable") - kpi(before, "total_payable"), 1860.0);
        // Outstanding lists the supplier under payables, not receivables.
        const auto outstanding = [&](const QString& type) {
            QList<qint64> ids;
            const Statements::Outstanding o = book.env.db(
                [&](DatabaseHandle& db) { return Statements::loadOutstanding(db, type, QDateTime(day, QTime(12, 0))); });
            for (const Row& r : o.accounts)
                ids << r.value("id").toLongLong();
            return ids;
        };
        QVERIFY(outstanding("Supplier").contains(kisan));
        QVERIFY(!outstanding("Customer").contains(kisan));
        QVERIFY(outstanding("Customer").contains(ravi));
        // The profit and loss shows the 500 of income.
        const Statements::ProfitLoss pl = book.env.db(
            [&](DatabaseHandle& db) { return Statements::loadProfitLoss(db, day, day); });
        QCOMPARE(pl.otherIncome.total.rupees(), 500.0);
    }

    // The day of a new user: a credit sale to Ravi, a cash sale paid in
    // full, a credit note and an edit of the first sale on the same day; a
    // receipt of 50 on the next day, made before the edit; a supplier paid
    // 1,000 from cash, a POS cash sale and a journal Dr Cash 500. Ravi's
    // khata keeps the receipt on its day and never shows him in credit; the
    // cash account holds what the trader holds.
    void anEditKeepsTheKhatasHistory()
    {
        Book book;
        const qint64 ravi = book.parties.at(0), kisan = book.parties.at(1);
        const qint64 walkIn = book.env.insert("accounts", Row{{"name", "Walk-in Customer"}, {"type", "Customer"}});
        const QDate day(2026, 4, 10), next(2026, 4, 11);
        const auto save = [&](SaleService::SaleEntry e) {
            return book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
        };
        const auto sale = [&](double quantity, const QString& method, Money received) {
            SaleService::SaleEntry e;
            e.accountId = ravi;
            e.date = day;
            e.isGstBill = true;
            e.paymentMethod = method;
            e.amountReceived = received;
            e.items = {Documents::ItemEntry{book.rice, quantity, 33.33, 5}};
            return e;
        };
        Clock::setFixed(QDateTime(day, QTime(10, 0)));
        const Outcome first = save(sale(2.5, "Credit", Money()));
        QVERIFY(first.isDone());
        QVERIFY(save(sale(10, "Cash", Money::fromRupees(349.96))).isDone());
        ReturnService::ReturnEntry note;
        note.accountId = ravi;
        note.returnType = ReturnService::kSaleReturn;
        note.date = day;
        note.isGstNote = true;
        note.items = {Documents::ItemEntry{book.rice, 1, 33.33, 5}};
        QVERIFY(book.env.db([&](DatabaseHandle& db) { return ReturnService::saveReturn(db, note, kTenant); }).isDone());
        PurchaseService::PurchaseEntry bill;
        bill.accountId = kisan;
        bill.date = day;
        bill.items = {Documents::ItemEntry{book.oil, 20, 100, 0}};
        const Outcome bought = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, bill, kTenant); });
        QVERIFY(bought.isDone());
        QVERIFY(book.env.db([&](DatabaseHandle& db) {
                            return PurchaseService::payPurchase(db, bought.id, Money::fromRupees(1000), kTenant, day, "Cash");
                        }).isDone());
        PosService::CheckoutEntry pos;
        pos.cart.add(Row{{"id", book.rice}, {"sale_price", 33.33}, {"default_gst_rate", 5.0}});
        pos.cart.changeQty(0, 2);
        pos.cart.setGst(true);
        pos.customerId = walkIn;
        pos.payMode = "Cash";
        pos.now = QDateTime(day, QTime(12, 0));
        QVERIFY(book.env.db([&](DatabaseHandle& db) { return PosService::checkout(db, pos, kTenant); }).isDone());
        VoucherService::VoucherEntry journal;
        journal.date = day;
        journal.lines = {VoucherService::VoucherLine{book.cash, "", "500", "0"},
                         VoucherService::VoucherLine{book.income, "", "0", "500"}};
        QVERIFY(book.env.db([&](DatabaseHandle& db) { return VoucherService::postVoucher(db, journal, kTenant); }).isDone());

        // The next day: the receipt, then the edit to 3 units; the form
        // shows the whole amount received, so the edit settles nothing.
        Clock::setFixed(QDateTime(next, QTime(10, 0)));
        const Outcome receipt = book.env.db([&](DatabaseHandle& db) {
            return SaleService::receivePayment(db, first.id, Money::fromRupees(50), kTenant, next, "Cash");
        });
        QVERIFY(receipt.isDone());
        const Row line = book.env.query("SELECT id, date FROM party_ledgers WHERE ref_type = 'Receipt'").first();
        const qint64 totalLine = book.env.query("SELECT id FROM party_ledgers WHERE ref_type = 'Sale' AND ref_id = ?", {first.id})
                                     .first().first().toLongLong();
        SaleService::SaleEntry edit = sale(3, "Credit", Money::fromRupees(50));
        edit.saleId = first.id;
        const Outcome edited = save(edit);
        Clock::setFixed(QDateTime());
        QVERIFY2(edited.isDone(), qPrintable(edited.message));
        QCOMPARE(book.env.query("SELECT total_amount FROM transactions WHERE id = ?", {first.id}).first().first().toDouble(), 104.99);
        // The same rows: the total rewritten in place, the receipt untouched.
        QCOMPARE(book.env.query("SELECT id FROM party_ledgers WHERE ref_type = 'Sale' AND ref_id = ?", {first.id})
                     .first().first().toLongLong(), totalLine);
        const Row after = book.env.query("SELECT id, date FROM party_ledgers WHERE ref_type = 'Receipt'").first();
        QCOMPARE(after.value("id"), line.value("id"));
        QCOMPARE(after.value("date").toString(), QString("2026-04-11"));
        QCOMPARE(book.env.query("SELECT COUNT(*) FROM party_ledgers WHERE ref_type LIKE '%at Edit%'").first().first().toInt(), 0);

        // Ravi's khata in date order: never in credit.
        const BooksService::PartyLedger khata = book.env.db(
            [&](DatabaseHandle& db) { return BooksService::loadPartyLedger(db, ravi, day, next); });
        QStringList running;
        for (qsizetype i = 0; i < khata.entries.size(); ++i)
            running << Format::fixed2(khata.entries.value(i, "running_balance").toDouble()) + " "
                           + khata.entries.value(i, "balance_type").toString();
        QCOMPARE(running, (QStringList{"104.99 Dr", "454.95 Dr", "104.99 Dr", "70.00 Dr", "20.00 Dr"}));
        // The receipt's day lists it.
        const BooksService::Daybook daybook = book.env.db([&](DatabaseHandle& db) { return BooksService::loadDaybook(db, next); });
        QStringList refs;
        for (qsizetype i = 0; i < daybook.entries.size(); ++i)
            refs << daybook.entries.value(i, "ref_type").toString();
        QVERIFY(refs.contains("Receipt"));
        // The cash the trader holds: 500 + 349.96 + 50 + 104.99 - 1,000.
        QCOMPARE(book.signedBalance(book.cash), Money::fromRupees(4.95));
        const BooksService::CashBankBook cashBook = book.env.db([](DatabaseHandle& db) { return BooksService::loadCashBankBook(db); });
        QCOMPARE(cashBook.liquidity, Money::fromRupees(4.95));
        const QVariantMap dashboard = book.env.db([](DatabaseHandle& db) { return Dashboard::load(db, 2026); });
        QCOMPARE(dashboard.value("kpi").toMap().value("total_liquidity").toDouble(), 4.95);
        QCOMPARE(book.sum("party_ledgers", book.cash), book.signedBalance(book.cash));
    }

    // A file of an earlier build: documents, receipts, vouchers and job work
    // without their lines. The upgrade writes them once; the khata, the
    // general ledger and every balance agree, and a second run adds nothing.
    void storedBooksGainTheirLinesOnce()
    {
        Book book;
        const qint64 ravi = book.parties.at(0), kisan = book.parties.at(1);
        auto insert = [&](const char* table, const Row& row) { return book.env.insert(table, row); };
        // A sale of 300: 100 paid, 40 of it by a later receipt with its line.
        const qint64 sale = insert("transactions", Row{{"type", "Sale"}, {"account_id", ravi}, {"date", "2026-04-01"},
                                                       {"invoice_no", "INV-9"}, {"total_amount", 300.0}, {"amount_paid", 100.0}});
        insert("party_ledgers", Row{{"account_id", ravi}, {"date", "2026-04-03"}, {"particulars", "Receipt against INV-9"},
                                    {"ref_type", "Receipt"}, {"ref_id", sale}, {"credit", 40.0}, {"debit", 0.0}});
        // A purchase of 500 with 200 paid at save; a credit note of 50 to Ravi.
        insert("transactions", Row{{"type", "Purchase"}, {"account_id", kisan}, {"date", "2026-04-02"},
                                   {"invoice_no", "PB-1"}, {"total_amount", 500.0}, {"amount_paid", 200.0}});
        insert("transactions", Row{{"type", "Sale_Return"}, {"account_id", ravi}, {"date", "2026-04-04"},
                                   {"invoice_no", "CRN-1"}, {"total_amount", 50.0}, {"amount_paid", 0.0}});
        // A journal: Dr cash 70, Cr Interest Received 70.
        const qint64 voucher = insert("vouchers", Row{{"type", "Journal"}, {"date", "2026-04-05"}, {"narration", "Interest"}});
        insert("voucher_entries", Row{{"voucher_id", voucher}, {"account_id", book.cash}, {"type", "Dr"}, {"amount", 70.0}});
        insert("voucher_entries", Row{{"voucher_id", voucher}, {"account_id", book.income}, {"type", "Cr"}, {"amount", 70.0}});
        // Job-work labour of 25 owed to Kisan; an interest posting on Ravi.
        insert("job_work_orders", Row{{"account_id", kisan}, {"challan_no", "JW-1"}, {"date_sent", "2026-04-06"},
                                      {"total_job_cost", 25.0}});
        insert("ledgers", Row{{"account_id", ravi}, {"date", "2026-04-07"}, {"particulars", "Interest Applied"},
                              {"voucher_type", "Journal"}, {"debit", 3.0}});
        // Balances as the earlier arithmetic left them, and a cash balance of
        // a salary paid without naming its account in the file (-70 + 1000).
        book.env.exec(QStringLiteral("UPDATE accounts SET current_balance = 150 WHERE id = %1").arg(ravi));
        book.env.exec(QStringLiteral("UPDATE accounts SET current_balance = 325 WHERE id = %1").arg(kisan));
        book.env.exec(QStringLiteral("UPDATE accounts SET current_balance = -930 WHERE id = %1").arg(book.cash));
        book.env.exec(QStringLiteral("UPDATE accounts SET current_balance = -70 WHERE id = %1").arg(book.income));

        for (int run = 0; run < 2; ++run) {
            book.env.db([](DatabaseHandle& db) {
                db.inTransaction([](DatabaseHandle& tx) { Posting::writeStoredLines(tx, QDate(2026, 5, 1)); });
            });
            QCOMPARE(book.env.query("SELECT COUNT(*) FROM party_ledgers").first().first().toInt(), 10);
            QCOMPARE(book.env.query("SELECT COUNT(*) FROM ledgers").first().first().toInt(), 11); // and the interest line
        }
        QCOMPARE(book.balance(ravi), 150.0); // balances are not moved
        const Rows ravis = book.env.query(
            "SELECT particulars, debit, credit FROM party_ledgers WHERE account_id = ? ORDER BY date, id", {ravi});
        QCOMPARE(ravis.size(), 4);
        QCOMPARE(ravis[0].value("particulars").toString(), QString("Sales Invoice INV-9"));
        QCOMPARE(ravis[1].value("particulars").toString(), QString("Receipt against INV-9"));
        QCOMPARE(ravis[1].value("credit").toDouble(), 60.0); // settled at save: 100 - 40
        // Only the cash account needs an adjustment: the salary of 1000.
        const Rows adjustments = book.env.query("SELECT account_id, debit, credit, date FROM party_ledgers WHERE ref_type = 'Adjustment'");
        QCOMPARE(adjustments.size(), 1);
        QCOMPARE(adjustments[0].value("account_id").toLongLong(), book.cash);
        QCOMPARE(adjustments[0].value("credit").toDouble(), 1000.0);
        QCOMPARE(adjustments[0].value("date").toString(), QString("2026-05-01"));
        for (qint64 account : {ravi, kisan, book.cash, book.income, book.parties.at(2)}) {
            QCOMPARE(book.sum("party_ledgers", account), book.signedBalance(account));
            QCOMPARE(book.sum("ledgers", account), book.signedBalance(account));
        }
        const Row saleLine = book.env.query("SELECT * FROM ledgers WHERE ref_type = 'Sale'").first();
        QCOMPARE(saleLine.value("voucher_type").toString(), QString("Sales Invoice"));
        QCOMPARE(saleLine.value("voucher_no").toString(), QString("INV-9"));
    }

    // The general ledger gains a khata line unless it already holds its
    // twin: the same reference (kept as text in the ledger, read as the
    // khata's number), account, day and amounts. Each twin stands for one
    // line only, and a second run adds nothing.
    void ledgerGainsTheTwinsItLacks_data()
    {
        QTest::addColumn<int>("khataLines");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<int>("ledgerTwins");
        QTest::addColumn<QVariant>("ledgerRef");
        QTest::addColumn<double>("ledgerCredit");
        QTest::addColumn<int>("expected");
        const QVariant day = QStringLiteral("2026-04-03");
        QTest::newRow("no twin") << 1 << day << 0 << QVariant(7) << 40.0 << 1;
        QTest::newRow("twin by number") << 1 << day << 1 << QVariant(7) << 40.0 << 1;
        QTest::newRow("twin by text") << 1 << day << 1 << QVariant("7") << 40.0 << 1;
        QTest::newRow("twin by decimal text") << 1 << day << 1 << QVariant("7.0") << 40.0 << 1;
        QTest::newRow("another reference text") << 1 << day << 1 << QVariant("7a") << 40.0 << 2;
        QTest::newRow("another amount") << 1 << day << 1 << QVariant(7) << 41.0 << 2;
        QTest::newRow("two lines, one twin") << 2 << day << 1 << QVariant(7) << 40.0 << 2;
        QTest::newRow("two lines, two twins") << 2 << day << 2 << QVariant(7) << 40.0 << 2;
        QTest::newRow("one line, two twins") << 1 << day << 2 << QVariant(7) << 40.0 << 2;
        QTest::newRow("twins without a day") << 1 << QVariant() << 1 << QVariant(7) << 40.0 << 1;
    }
    void ledgerGainsTheTwinsItLacks()
    {
        QFETCH(int, khataLines);
        QFETCH(QVariant, date);
        QFETCH(int, ledgerTwins);
        QFETCH(QVariant, ledgerRef);
        QFETCH(double, ledgerCredit);
        QFETCH(int, expected);
        Book book;
        const qint64 ravi = book.parties.at(0);
        for (int i = 0; i < khataLines; ++i)
            book.env.insert("party_ledgers", Row{{"account_id", ravi}, {"date", date}, {"particulars", "Receipt"},
                                                 {"ref_type", "Receipt"}, {"ref_id", 7}, {"debit", 0.0}, {"credit", 40.0}});
        for (int i = 0; i < ledgerTwins; ++i)
            book.env.insert("ledgers", Row{{"account_id", ravi}, {"date", date}, {"particulars", "Receipt"},
                                           {"ref_type", "Receipt"}, {"ref_id", ledgerRef}, {"debit", 0.0},
                                           {"credit", ledgerCredit}});
        for (int run = 0; run < 2; ++run) {
            book.env.db([](DatabaseHandle& db) {
                db.inTransaction([](DatabaseHandle& tx) { Posting::writeStoredLines(tx, QDate(2026, 5, 1)); });
            });
            QCOMPARE(book.env.query("SELECT COUNT(*) FROM ledgers WHERE ref_type = 'Receipt'").first().first().toInt(),
                     expected);
        }
        QCOMPARE(book.env.query("SELECT COUNT(*) FROM party_ledgers WHERE ref_type = 'Receipt'").first().first().toInt(),
                 khataLines);
    }

    // A file of an earlier build kept the money settled at save under the
    // reference of a later receipt. The upgrade retypes the lines no
    // voucher of the same bill, day and amount accounts for, in both
    // books; the receipts with their vouchers stay as they were.
    void settledAtSaveIsToldApartOnce()
    {
        Book book;
        const qint64 ravi = book.parties.at(0), kisan = book.parties.at(1);
        auto insert = [&](const char* table, const Row& row) { return book.env.insert(table, row); };
        const qint64 sale = insert("transactions", Row{{"type", "Sale"}, {"account_id", ravi}, {"date", "2026-04-01"},
                                                       {"invoice_no", "INV-9"}, {"total_amount", 300.0}, {"amount_paid", 140.0}});
        const qint64 bill = insert("transactions", Row{{"type", "Purchase"}, {"account_id", kisan}, {"date", "2026-04-01"},
                                                       {"invoice_no", "PB-1"}, {"total_amount", 500.0}, {"amount_paid", 200.0}});
        // Each line in both books: 100 at the sale's save and a receipt of
        // 40 with its voucher; 50 at the bill's save and a payment of 50 on
        // the same day with its voucher, and one of 100 without.
        const auto line = [&](qint64 account, const char* date, const char* ref, qint64 id, double debit, double credit) {
            insert("party_ledgers", Row{{"account_id", account}, {"date", date}, {"ref_type", ref}, {"ref_id", id},
                                        {"debit", debit}, {"credit", credit}, {"particulars", "money"}});
            insert("ledgers", Row{{"account_id", account}, {"date", date}, {"ref_type", ref}, {"ref_id", id},
                                  {"debit", debit}, {"credit", credit}, {"particulars", "money"}});
        };
        const auto voucher = [&](const char* type, const char* postedFrom, const char* number, const char* date, qint64 account,
                                 const char* side, double amount) {
            const qint64 v = insert("vouchers", Row{{"type", type}, {"posted_from", postedFrom}, {"ref_no", number}, {"date", date}});
            insert("voucher_entries", Row{{"voucher_id", v}, {"account_id", account}, {"type", side}, {"amount", amount}});
        };
        line(ravi, "2026-04-01", "Receipt", sale, 0, 100);
        line(ravi, "2026-04-03", "Receipt", sale, 0, 40);
        voucher("Receipt", "Sales Invoice", "INV-9", "2026-04-03", ravi, "Cr", 40);
        line(kisan, "2026-04-01", "Payment", bill, 50, 0);
        line(kisan, "2026-04-01", "Payment", bill, 50, 0);
        voucher("Payment", "Purchase Bill", "PB-1", "2026-04-01", kisan, "Dr", 50);
        line(kisan, "2026-04-01", "Payment", bill, 100, 0);
        for (int run = 0; run < 2; ++run) {
            book.env.db([](DatabaseHandle& db) { db.inTransaction([](DatabaseHandle& tx) { Posting::tellSettledApart(tx); }); });
            for (const char* table : {"party_ledgers", "ledgers"}) {
                const Rows refs = book.env.query(QStringLiteral("SELECT ref_type FROM %1 ORDER BY id").arg(QLatin1String(table)));
                QStringList types;
                for (const Row& r : refs)
                    types << r.value("ref_type").toString();
                QCOMPARE(types, (QStringList{"Receipt at Save", "Receipt", "Payment at Save", "Payment", "Payment at Save"}));
            }
        }
    }

    // A receipt line of a bill keeps its reference while a receipt voucher
    // of the same bill number, day and amount (to the paisa) accounts for
    // it; each voucher entry accounts for one line, the newest first.
    void settledLinesAreMatchedToVouchers_data()
    {
        QTest::addColumn<QVariant>("billNo");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("vouchers");
        QTest::addColumn<QVariant>("voucherNo");
        QTest::addColumn<QString>("voucherDay");
        QTest::addColumn<double>("voucherAmount");
        QTest::addColumn<QString>("postedFrom");
        QTest::addColumn<QList<qint64>>("retyped"); // by position among the lines
        const QVariant inv = QStringLiteral("INV-9");
        const QString day = QStringLiteral("2026-04-03"), from = QStringLiteral("Sales Invoice");
        QTest::newRow("each line its voucher") << inv << 2 << 2 << inv << day << 40.0 << from << QList<qint64>{};
        QTest::newRow("one voucher, two lines") << inv << 2 << 1 << inv << day << 40.0 << from << QList<qint64>{0};
        QTest::newRow("voucher to the paisa") << inv << 1 << 1 << inv << day << 40.004 << from << QList<qint64>{};
        QTest::newRow("voucher of another day") << inv << 1 << 1 << inv << "2026-04-04" << 40.0 << from << QList<qint64>{0};
        QTest::newRow("voucher of another amount") << inv << 1 << 1 << inv << day << 40.5 << from << QList<qint64>{0};
        QTest::newRow("voucher of another bill") << inv << 1 << 1 << QVariant("INV-8") << day << 40.0 << from
                                                 << QList<qint64>{0};
        QTest::newRow("voucher of another screen") << inv << 1 << 1 << inv << day << 40.0 << "Purchase Bill"
                                                   << QList<qint64>{0};
        QTest::newRow("bill and voucher without a number") << QVariant() << 1 << 1 << QVariant() << day << 40.0 << from
                                                           << QList<qint64>{};
        QTest::newRow("no voucher") << inv << 3 << 0 << inv << day << 40.0 << from << QList<qint64>{0, 1, 2};
    }
    void settledLinesAreMatchedToVouchers()
    {
        QFETCH(QVariant, billNo);
        QFETCH(int, lines);
        QFETCH(int, vouchers);
        QFETCH(QVariant, voucherNo);
        QFETCH(QString, voucherDay);
        QFETCH(double, voucherAmount);
        QFETCH(QString, postedFrom);
        QFETCH(QList<qint64>, retyped);
        Book book;
        const qint64 ravi = book.parties.at(0);
        const qint64 sale = book.env.insert("transactions", Row{{"type", "Sale"}, {"account_id", ravi}, {"date", "2026-04-01"},
                                                                {"invoice_no", billNo}, {"total_amount", 300.0}});
        QList<qint64> ids;
        for (int i = 0; i < lines; ++i)
            ids << book.env.insert("party_ledgers", Row{{"account_id", ravi}, {"date", "2026-04-03"}, {"ref_type", "Receipt"},
                                                        {"ref_id", sale}, {"debit", 0.0}, {"credit", 40.0}});
        for (int i = 0; i < vouchers; ++i) {
            const qint64 v = book.env.insert("vouchers", Row{{"type", "Receipt"}, {"posted_from", postedFrom},
                                                             {"ref_no", voucherNo}, {"date", voucherDay}});
            book.env.insert("voucher_entries", Row{{"voucher_id", v}, {"account_id", ravi}, {"type", "Cr"},
                                                   {"amount", voucherAmount}});
        }
        book.env.db([](DatabaseHandle& db) { db.inTransaction([](DatabaseHandle& tx) { Posting::tellSettledApart(tx); }); });
        QList<qint64> atSave;
        for (int i = 0; i < ids.size(); ++i) {
            const QString ref = book.env.query("SELECT ref_type FROM party_ledgers WHERE id = ?", {ids[i]}).first().first().toString();
            if (ref == QLatin1String("Receipt at Save"))
                atSave << i;
            else
                QCOMPARE(ref, QString("Receipt"));
        }
        QCOMPARE(atSave, retyped);
    }

    // Random sequences of the program's own saves, edits and deletes: for
    // every account the khata, the general ledger and the live balance agree,
    // and every day's lines are in the day book's table. In a file of an
    // earlier version most receipts' and payments' lines name no voucher, and
    // bills of one party often share their number, day and amounts: the
    // voucher register still lists what the books carry by money account.
    // KESTRO_POSTING_SEEDS runs more seeds of each.
    void randomSequencesKeepTheBooksAgreeing_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("earlier");
        const quint32 seeds = qEnvironmentVariableIsSet("KESTRO_POSTING_SEEDS")
                                  ? quint32(qEnvironmentVariableIntValue("KESTRO_POSTING_SEEDS"))
                                  : 8u;
        for (quint32 seed = 1; seed <= seeds; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << false;
        for (quint32 seed = 1; seed <= seeds; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("earlier version, seed %1").arg(seed))) << seed << true;
    }
    void randomSequencesKeepTheBooksAgreeing()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, earlier);
        QRandomGenerator rng(seed);
        Book book;
        QList<qint64> sales, purchases, notes, quotations;
        QList<std::optional<qint64>> vouchers;
        // The receipts and payments recorded, with their rows and vouchers.
        struct Recorded {
            qint64 bill;
            QString refType;
            qint64 khataId;
            qint64 ledgerId;
            qint64 voucherId;
            QString date;
            Money amount;
            QString number; // the day book's reference: the bill's number
            qint64 account; // the money account it moved
            bool named;     // its lines name its voucher (else as an earlier version wrote them)
        };
        QList<Recorded> recorded;
        // Each voucher's key: what it shows (type, number, day, party,
        // amount) and the money account it moved. Vouchers alike in all of
        // these cannot be told apart: the register must list, per key, the
        // live receipts' amounts and what deleted bills kept.
        QHash<qint64, QString> keyOf;
        QSet<qint64> unnamed; // the vouchers whose lines name them not
        // Several money accounts: the cash and bank accounts that methods
        // move (the lowest id of each type), and a second of each that only
        // manual vouchers move.
        const qint64 bank = book.env.insert("accounts", Row{{"name", "HDFC Bank"}, {"type", "Bank"}});
        const qint64 pettyCash = book.env.insert("accounts", Row{{"name", "Petty Cash"}, {"type", "Cash"}});
        const qint64 otherBank = book.env.insert("accounts", Row{{"name", "SBI"}, {"type", "Bank"}});
        const QList<qint64> moneyAccounts{book.cash, bank, pettyCash, otherBank};
        // What each money account must read (debit), made from the
        // operations alone; and per bill the money settled at save and at
        // edits, in order, as (account, debit).
        QHash<qint64, Money> expected;
        QHash<qint64, QList<std::pair<qint64, Money>>> settledFlows;
        QHash<std::pair<qint64, qint64>, Money> voucherMoney; // a manual voucher's debit, by voucher and money account
        const auto accountOf = [&](const QString& method) -> std::optional<qint64> {
            if (method == QLatin1String("Cash"))
                return book.cash;
            if (method == QLatin1String("Bank") || method == QLatin1String("UPI"))
                return bank;
            return std::nullopt;
        };
        const auto flow = [&](qint64 bill, const QString& method, Money moneyDebit) {
            if (const auto account = accountOf(method); account && !moneyDebit.isZero()) {
                settledFlows[bill].append({*account, moneyDebit});
                expected[*account] += moneyDebit;
            }
        };
        const auto stored = [&](qint64 id) {
            return book.env.query("SELECT total_amount, amount_paid, payment_method, type FROM transactions WHERE id = ?", {id})
                .value(0);
        };
        // An edit settles the difference: more money by the method chosen
        // now, money given back by the stored method (cash for credit).
        const auto flowEdit = [&](qint64 id, const Row& before, const QString& method, Money settled, int inSign) {
            const Money difference = settled - Money::fromStored(before.value("amount_paid"));
            QString by = difference > Money() ? method : before.value("payment_method").toString();
            if (difference < Money() && by == QLatin1String("Credit"))
                by = "Cash";
            flow(id, by, Money::fromPaise(difference.paise() * inSign));
        };
        // The vouchers of deleted bills' receipts and payments: gone, or kept
        // for the excess (amount kept).
        QList<qint64> goneVouchers;
        QHash<qint64, Money> keptVouchers;
        // A delete takes the money off. An overpaid excess stays in the
        // newest later receipts or payments that carried it (the oldest of
        // them cut to its part) and on the money accounts they moved, in the
        // same shares; beyond them, on the accounts the money settled at
        // save and at edits moved net, the account of the newest line first.
        const auto flowDelete = [&](qint64 id, const Row& before) {
            if (before.isEmpty())
                return;
            const int inSign = before.value("type").toString() == QLatin1String("Purchase") ? -1 : 1;
            const auto signedIn = [inSign](Money m) { return Money::fromPaise(m.paise() * inSign); };
            Money beyond = Money::fromStored(before.value("amount_paid")) - Money::fromStored(before.value("total_amount"));
            QList<std::pair<qint64, Money>> kept; // (account, money in)
            const auto keepOn = [&kept](qint64 account, Money in) {
                for (auto& k : kept)
                    if (k.first == account) {
                        k.second += in;
                        return;
                    }
                kept.append({account, in});
            };
            for (qsizetype i = recorded.size() - 1; i >= 0; --i) {
                const Recorded& r = recorded.at(i);
                if (r.bill != id)
                    continue;
                expected[r.account] -= signedIn(r.amount);
                const Money keep = beyond < r.amount ? beyond : r.amount;
                if (keep > Money()) {
                    keptVouchers.insert(r.voucherId, keep);
                    keepOn(r.account, keep);
                    beyond -= keep;
                } else {
                    goneVouchers.append(r.voucherId);
                }
            }
            QList<std::pair<qint64, Money>> net;
            const QList<std::pair<qint64, Money>> flows = settledFlows.take(id);
            for (qsizetype i = flows.size() - 1; i >= 0; --i) {
                expected[flows.at(i).first] -= flows.at(i).second;
                auto at = std::find_if(net.begin(), net.end(), [&](const auto& n) { return n.first == flows.at(i).first; });
                if (at == net.end())
                    net.append({flows.at(i).first, signedIn(flows.at(i).second)});
                else
                    at->second += signedIn(flows.at(i).second);
            }
            for (const auto& [account, through] : std::as_const(net)) {
                const Money keep = beyond < through ? beyond : through;
                if (keep > Money()) {
                    keepOn(account, keep);
                    beyond -= keep;
                }
            }
            for (const auto& [account, in] : std::as_const(kept))
                expected[account] += signedIn(in);
            for (qsizetype i = recorded.size() - 1; i >= 0; --i)
                if (recorded.at(i).bill == id)
                    recorded.removeAt(i);
        };
        // A receipt against a sale or a payment against a purchase, with its
        // rows and voucher recorded.
        const auto recordMoney = [&](bool sale, qint64 id, Money amount, const QString& method, const QDate& day) {
            const Outcome o = book.env.db([&](DatabaseHandle& db) {
                return sale ? SaleService::receivePayment(db, id, amount, kTenant, day, method)
                            : PurchaseService::payPurchase(db, id, amount, kTenant, day, method);
            });
            if (!o.isDone())
                return o;
            expected[*accountOf(method)] += sale ? amount : -amount;
            const QString ref = sale ? "Receipt" : "Payment";
            const auto newest = [&](const char* table) {
                return book.env.query(QStringLiteral("SELECT MAX(id) FROM %1 WHERE ref_type = ? AND ref_id = ? "
                                                     "AND account_id = (SELECT account_id FROM transactions WHERE id = ?)")
                                          .arg(QLatin1String(table)),
                                      {ref, id, id})
                    .value(0)
                    .first()
                    .toLongLong();
            };
            if (newest("party_ledgers") <= 0)
                return Outcome::failed(QStringLiteral("no party line"));
            const Row bill = book.env.query("SELECT invoice_no, account_id FROM transactions WHERE id = ?", {id}).first();
            // Most of an earlier version's lines name no voucher.
            const bool named = !earlier || rng.bounded(4) == 0;
            if (!named) {
                book.env.exec(QStringLiteral("UPDATE ledgers SET notes = NULL WHERE notes = '%1'").arg(o.id));
                unnamed.insert(o.id);
            }
            recorded.append({id, ref, newest("party_ledgers"), newest("ledgers"), o.id, Format::businessDate(day), amount,
                             bill.value("invoice_no").toString(), *accountOf(method), named});
            keyOf.insert(o.id, QStringLiteral("%1 %2 %3 party %4, %5 paise by %6")
                                   .arg(ref, bill.value("invoice_no").toString(), Format::businessDate(day))
                                   .arg(bill.value("account_id").toLongLong())
                                   .arg(amount.paise())
                                   .arg(*accountOf(method)));
            return o;
        };
        const QStringList methods{"Cash", "Bank", "UPI", "Credit"};
        const QDate start(2026, 4, 1);
        for (int step = 0; step < 60; ++step) {
            const QDate day = start.addDays(int(rng.bounded(10)));
            // An edit settles its difference on the day it is made.
            Clock::setFixed(QDateTime(day, QTime(11, 0)));
            const qint64 party = book.parties.at(int(rng.bounded(book.parties.size())));
            const int op = int(rng.bounded(earlier ? 20 : 16));
            Outcome o = Outcome::done(0);
            switch (op) {
            case 0:
            case 1: { // a sale, new or an edit of one
                SaleService::SaleEntry e;
                if (op == 1 && !sales.isEmpty())
                    e.saleId = sales.at(int(rng.bounded(sales.size())));
                e.accountId = party;
                e.date = day;
                e.isGstBill = rng.bounded(2) == 0;
                e.items = someItems(rng, book);
                e.charges = {Documents::ChargeEntry{"Freight", rng.bounded(2) ? "Addition" : "Deduction", Money::fromRupees(12.5)}};
                e.amountReceived = Money::fromRupees(rng.bounded(3) == 0 ? 0.0 : double(rng.bounded(400)) + 0.25 * rng.bounded(4));
                e.paymentMethod = methods.at(int(rng.bounded(methods.size())));
                const Row before = e.saleId ? stored(*e.saleId) : Row();
                o = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
                if (o.isDone() && !e.saleId) {
                    sales.append(o.id);
                    flow(o.id, e.paymentMethod, e.amountReceived);
                } else if (o.isDone()) {
                    flowEdit(o.id, before, e.paymentMethod, e.amountReceived, 1);
                }
                break;
            }
            case 2: { // a purchase, new or an edit
                PurchaseService::PurchaseEntry e;
                if (rng.bounded(2) && !purchases.isEmpty())
                    e.purchaseId = purchases.at(int(rng.bounded(purchases.size())));
                e.accountId = party;
                e.date = day;
                e.isGstBill = rng.bounded(2) == 0;
                e.items = someItems(rng, book);
                e.amountPaid = Money::fromRupees(rng.bounded(2) ? 0.0 : double(rng.bounded(300)));
                e.paymentMethod = methods.at(int(rng.bounded(methods.size())));
                const Row before = e.purchaseId ? stored(*e.purchaseId) : Row();
                o = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, e, kTenant); });
                if (o.isDone() && !e.purchaseId) {
                    purchases.append(o.id);
                    flow(o.id, e.paymentMethod, -e.amountPaid);
                } else if (o.isDone()) {
                    flowEdit(o.id, before, e.paymentMethod, e.amountPaid, -1);
                }
                break;
            }
            case 3: { // a credit or debit note, new or an edit
                ReturnService::ReturnEntry e;
                if (rng.bounded(2) && !notes.isEmpty())
                    e.returnId = notes.at(int(rng.bounded(notes.size())));
                e.accountId = party;
                e.returnType = rng.bounded(2) ? ReturnService::kSaleReturn : ReturnService::kPurchaseReturn;
                e.date = day;
                e.isGstNote = rng.bounded(2) == 0;
                e.items = someItems(rng, book);
                o = book.env.db([&](DatabaseHandle& db) { return ReturnService::saveReturn(db, e, kTenant); });
                if (o.isDone() && !e.returnId)
                    notes.append(o.id);
                break;
            }
            case 4: { // a POS sale, paid or on credit
                PosService::CheckoutEntry e;
                e.cart.add(Row{{"id", book.rice}, {"sale_price", 33.33}, {"default_gst_rate", 5.0}});
                e.cart.add(Row{{"id", book.oil}, {"sale_price", 120.5}, {"default_gst_rate", 18.0}});
                e.cart.setGst(rng.bounded(2) == 0);
                e.customerId = party;
                e.payMode = methods.at(int(rng.bounded(methods.size())));
                e.now = QDateTime(day, QTime(10, 0));
                o = book.env.db([&](DatabaseHandle& db) { return PosService::checkout(db, e, kTenant); });
                if (o.isDone()) {
                    sales.append(o.id);
                    flow(o.id, e.payMode, Money::fromStored(stored(o.id).value("amount_paid")));
                }
                break;
            }
            case 5: { // a quotation converted to a sale
                QuotationService::QuotationEntry q;
                q.accountId = party;
                q.date = day;
                q.items = {QuotationService::QuotationItem{book.oil, 3, 120.5, 18}};
                const Outcome saved = book.env.db([&](DatabaseHandle& db) { return QuotationService::saveQuotation(db, q, kTenant); });
                QVERIFY2(saved.isDone(), qPrintable(saved.message));
                o = book.env.db([&](DatabaseHandle& db) { return QuotationService::convertToSale(db, saved.id, kTenant, day); });
                if (o.isDone()) {
                    sales.append(o.id);
                    const Row made = stored(o.id);
                    flow(o.id, made.value("payment_method").toString(), Money::fromStored(made.value("amount_paid")));
                }
                break;
            }
            case 6: // a receipt against a sale
            case 7: { // a payment against a purchase
                const bool sale = op == 6;
                const QList<qint64>& bills = sale ? sales : purchases;
                if (bills.isEmpty())
                    break;
                const qint64 id = bills.at(int(rng.bounded(bills.size())));
                const Money amount = Money::fromPaise(100 + qint64(rng.bounded(20000)));
                o = recordMoney(sale, id, amount, methods.at(int(rng.bounded(3))), day); // Cash, Bank or UPI
                break;
            }
            case 8: { // a delete of a sale (invoice or POS) or a purchase or a note
                const int which = int(rng.bounded(3));
                QList<qint64>& list = which == 0 ? sales : which == 1 ? purchases : notes;
                if (list.isEmpty())
                    break;
                qsizetype at = qsizetype(rng.bounded(list.size()));
                // Half the time a bill with later receipts or payments, when there is one.
                if (rng.bounded(2)) {
                    for (const Recorded& r : std::as_const(recorded))
                        if (list.contains(r.bill))
                            at = list.indexOf(r.bill);
                }
                const qint64 id = list.takeAt(at);
                const Row before = stored(id);
                o = book.env.db([&](DatabaseHandle& db) {
                    return which == 0 ? SaleService::deleteSale(db, id, kTenant)
                           : which == 1 ? PurchaseService::deletePurchase(db, id, kTenant)
                                        : ReturnService::deleteReturn(db, id, kTenant);
                });
                if (o.isDone() && which < 2)
                    flowDelete(id, before);
                break;
            }
            case 9: { // a manual voucher, new or an edit
                VoucherService::VoucherEntry v;
                if (rng.bounded(2) && !vouchers.isEmpty())
                    v.id = vouchers.at(int(rng.bounded(vouchers.size())));
                v.type = rng.bounded(2) ? "Journal" : "Receipt";
                v.date = day;
                const QString amount = QString::number(1 + rng.bounded(500)) + ".25";
                const qint64 other = rng.bounded(2) ? moneyAccounts.at(int(rng.bounded(moneyAccounts.size()))) : book.income;
                v.lines = {VoucherService::VoucherLine{party, "", amount, "0"},
                           VoucherService::VoucherLine{other, "", "0", amount}};
                if (rng.bounded(2))
                    std::swap(v.lines[0], v.lines[1]);
                o = book.env.db([&](DatabaseHandle& db) { return VoucherService::postVoucher(db, v, kTenant); });
                if (o.isDone() && !v.id)
                    vouchers.append(o.id);
                if (o.isDone()) {
                    for (qint64 money : moneyAccounts) {
                        Money on;
                        for (const auto& line : v.lines)
                            if (line.accountId == money)
                                on += Money::fromRupees(line.debit.toDouble()) - Money::fromRupees(line.credit.toDouble());
                        expected[money] += on - voucherMoney.value({o.id, money});
                        voucherMoney[{o.id, money}] = on;
                    }
                }
                break;
            }
            case 10: { // a POS void
                if (sales.isEmpty())
                    break;
                const qint64 id = sales.takeAt(int(rng.bounded(sales.size())));
                const Row before = stored(id);
                o = book.env.db([&](DatabaseHandle& db) { return PosService::voidSale(db, id, kTenant); });
                if (o.isDone())
                    flowDelete(id, before);
                break;
            }
            case 11: { // a change of type, as the account form saves it
                const char* types[] = {"Customer", "Supplier", "Both"};
                book.env.exec(QStringLiteral("UPDATE accounts SET type = '%1' WHERE id = %2")
                                  .arg(QLatin1String(types[rng.bounded(3)]))
                                  .arg(party));
                break;
            }
            case 12: { // a salary paid from cash
                const qint64 employee = book.env.insert("employees", Row{{"name", "Staff"}, {"basic_salary", 900.0}});
                const qint64 slip = book.env.insert("payroll", Row{{"employee_id", employee}, {"month", 1 + step % 12},
                                                                   {"year", 2026}, {"net_salary", 850.5}});
                o = book.env.db([&](DatabaseHandle& db) {
                    return PayrollService::paySalary(db, slip, book.cash, kTenant, day);
                });
                if (o.isDone())
                    expected[book.cash] -= Money::fromRupees(850.5);
                break;
            }
            case 13: { // job-work goods received: labour owed to the vendor
                const qint64 order = book.env.insert("job_work_orders", Row{{"account_id", party}, {"challan_no", "JW-1"},
                                                                            {"date_sent", "2026-04-01"}});
                const qint64 item = book.env.insert("job_work_items", Row{{"job_work_order_id", order}, {"product_id", book.rice},
                                                                          {"qty_sent", 10.0}, {"job_rate", 7.25}});
                Manufacturing::ReceiveEntry r;
                r.orderId = order;
                r.dateReceived = day;
                r.items = {Manufacturing::ReceiveItem{item, book.rice, double(1 + rng.bounded(10))}};
                o = book.env.db([&](DatabaseHandle& db) { return Manufacturing::receiveJobWork(db, r, kTenant); });
                break;
            }
            case 14: { // two bills of one party sharing a number, equal money on each that day by cash and by bank
                const bool sale = rng.bounded(2) == 0;
                QList<qint64> pair;
                for (int i = 0; i < 2 && o.isDone(); ++i) {
                    const auto fill = [&](auto& e) {
                        e.accountId = party;
                        e.date = day;
                        e.invoiceNo = QStringLiteral("N-%1").arg(step);
                        e.items = someItems(rng, book);
                        e.paymentMethod = "Credit";
                    };
                    if (sale) {
                        SaleService::SaleEntry e;
                        fill(e);
                        o = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
                    } else {
                        PurchaseService::PurchaseEntry e;
                        fill(e);
                        o = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, e, kTenant); });
                    }
                    if (o.isDone()) {
                        (sale ? sales : purchases).append(o.id);
                        pair << o.id;
                    }
                }
                // Now and then more than either bill, so a delete keeps an excess.
                const Money amount = Money::fromPaise(100 * (1 + qint64(rng.bounded(rng.bounded(3) ? 60 : 400))));
                const bool cashFirst = rng.bounded(2) == 0;
                for (int i = 0; i < pair.size() && o.isDone(); ++i)
                    o = recordMoney(sale, pair.at(i), amount, (i == 0) == cashFirst ? "Cash" : "Bank", day);
                // Half the time the first of them is deleted at once.
                if (o.isDone() && pair.size() == 2 && rng.bounded(2)) {
                    const Row before = stored(pair.first());
                    (sale ? sales : purchases).removeOne(pair.first());
                    o = book.env.db([&](DatabaseHandle& db) {
                        return sale ? SaleService::deleteSale(db, pair.first(), kTenant)
                                    : PurchaseService::deletePurchase(db, pair.first(), kTenant);
                    });
                    if (o.isDone())
                        flowDelete(pair.first(), before);
                }
                break;
            }
            case 16:
            case 17: { // bills of one party sharing a number and day, each with receipts (payments) of one amount that day
                const bool sale = rng.bounded(2) == 0;
                const qint64 owner = book.parties.at(int(rng.bounded(2)));
                const QString number = QStringLiteral("E-%1").arg(rng.bounded(2));
                const QDate on = start.addDays(int(rng.bounded(2)));
                const Money amount = Money::fromRupees(100.0 * (1 + rng.bounded(2)));
                const int count = 1 + int(rng.bounded(3));
                for (int i = 0; i < count && o.isDone(); ++i) {
                    const auto fill = [&](auto& e) {
                        e.accountId = owner;
                        e.date = on;
                        e.invoiceNo = number;
                        e.items = someItems(rng, book);
                        e.paymentMethod = "Credit";
                    };
                    if (sale) {
                        SaleService::SaleEntry e;
                        fill(e);
                        o = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
                    } else {
                        PurchaseService::PurchaseEntry e;
                        fill(e);
                        o = book.env.db([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, e, kTenant); });
                    }
                    if (!o.isDone())
                        break;
                    const qint64 id = o.id;
                    (sale ? sales : purchases).append(id);
                    const int receipts = 1 + int(rng.bounded(2));
                    for (int k = 0; k < receipts && o.isDone(); ++k)
                        o = recordMoney(sale, id, amount, methods.at(int(rng.bounded(3))), on);
                }
                break;
            }
            case 18:
            case 19: { // a delete of a bill with receipts or payments
                if (recorded.isEmpty())
                    break;
                const qint64 id = recorded.at(int(rng.bounded(recorded.size()))).bill;
                const bool sale = sales.contains(id);
                const Row before = stored(id);
                (sale ? sales : purchases).removeOne(id);
                o = book.env.db([&](DatabaseHandle& db) {
                    return sale ? SaleService::deleteSale(db, id, kTenant) : PurchaseService::deletePurchase(db, id, kTenant);
                });
                if (o.isDone())
                    flowDelete(id, before);
                break;
            }
            default: { // a second sale the same day, fully paid at save
                SaleService::SaleEntry e;
                e.accountId = party;
                e.date = day;
                e.items = {Documents::ItemEntry{book.rice, 3, 0.1, 0}};
                e.amountReceived = Money::fromRupees(0.3);
                e.paymentMethod = "Cash";
                o = book.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, e, kTenant); });
                if (o.isDone()) {
                    sales.append(o.id);
                    flow(o.id, e.paymentMethod, e.amountReceived);
                }
                break;
            }
            }
            QVERIFY2(!o.isFailed(), qPrintable(QStringLiteral("step %1 op %2: %3").arg(step).arg(op).arg(o.message)));
            // Every receipt and payment keeps its rows, date and voucher
            // through any edit of its bill.
            for (const Recorded& r : std::as_const(recorded)) {
                const Rows khata = book.env.query("SELECT ref_type, ref_id, date FROM party_ledgers WHERE id = ?", {r.khataId});
                const Rows ledger = book.env.query("SELECT ref_type, ref_id, date FROM ledgers WHERE id = ?", {r.ledgerId});
                QVERIFY2(khata.size() == 1 && ledger.size() == 1,
                         qPrintable(QStringLiteral("step %1: the line of bill %2 is gone").arg(step).arg(r.bill)));
                for (const Row& line : {khata.first(), ledger.first()}) {
                    QCOMPARE(line.value("ref_type").toString(), r.refType);
                    QCOMPARE(line.value("ref_id").toLongLong(), r.bill);
                    QCOMPARE(line.value("date").toString(), r.date);
                }
                // A voucher that no line names may be any of its key's (below).
                if (!r.named)
                    continue;
                const Rows entries = book.env.query("SELECT amount FROM voucher_entries WHERE voucher_id = ?", {r.voucherId});
                QVERIFY2(entries.size() == 1 && Money::fromStored(entries.first().value("amount")) == r.amount,
                         qPrintable(QStringLiteral("step %1 op %2: voucher %3 of bill %4 lost or cut")
                                        .arg(step).arg(op).arg(r.voucherId).arg(r.bill)));
            }
            // No voucher outlives its lines: a deleted bill's go with it,
            // but for those that carry its excess, cut to their part.
            for (qint64 v : std::as_const(goneVouchers))
                QVERIFY2(unnamed.contains(v) || book.env.query("SELECT 1 FROM vouchers WHERE id = ? UNION ALL "
                                        "SELECT 1 FROM voucher_entries WHERE voucher_id = ?", {v, v}).isEmpty(),
                         qPrintable(QStringLiteral("step %1: voucher %2 outlives its bill").arg(step).arg(v)));
            for (auto it = keptVouchers.cbegin(); it != keptVouchers.cend(); ++it) {
                if (unnamed.contains(it.key()))
                    continue;
                const Rows entries = book.env.query("SELECT amount FROM voucher_entries WHERE voucher_id = ?", {it.key()});
                QCOMPARE(entries.size(), 1);
                QCOMPARE(Money::fromStored(entries.first().value("amount")), it.value());
            }
            QSet<qint64> billVouchers;
            for (const Recorded& r : std::as_const(recorded))
                billVouchers.insert(r.voucherId);
            for (auto it = keptVouchers.cbegin(); it != keptVouchers.cend(); ++it)
                billVouchers.insert(it.key());
            QSet<qint64> inBooks;
            for (const Row& v : book.env.query("SELECT id FROM vouchers WHERE posted_from IN ('Sales Invoice', 'Purchase Bill')"))
                inBooks.insert(v.value("id").toLongLong());
            if (unnamed.isEmpty())
                QCOMPARE(inBooks, billVouchers);
            // Per key, by the money account each moved, the register lists the
            // live receipts and payments and what deleted bills kept, no more
            // and no fewer.
            QStringList carried, listedByKey;
            for (const Recorded& r : std::as_const(recorded))
                carried << keyOf.value(r.voucherId) + QStringLiteral(": ") + QString::number(r.amount.paise());
            for (auto it = keptVouchers.cbegin(); it != keptVouchers.cend(); ++it)
                carried << keyOf.value(it.key()) + QStringLiteral(": ") + QString::number(it.value().paise());
            for (const Row& v : book.env.query("SELECT v.id, e.amount FROM vouchers v LEFT JOIN voucher_entries e "
                                               "ON e.voucher_id = v.id WHERE v.posted_from IN ('Sales Invoice', 'Purchase Bill')"))
                listedByKey << keyOf.value(v.value("id").toLongLong(), QStringLiteral("voucher %1").arg(v.value("id").toLongLong()))
                                   + QStringLiteral(": ") + QString::number(Money::fromStored(v.value("amount")).paise());
            carried.sort();
            listedByKey.sort();
            QVERIFY2(listedByKey == carried,
                     qPrintable(QStringLiteral("step %1 op %2: the register lists\n  %3\nthe books carry\n  %4")
                                    .arg(step).arg(op).arg(listedByKey.join(QStringLiteral("\n  ")),
                                                          carried.join(QStringLiteral("\n  ")))));
            // Each money account holds what its live vouchers and money
            // lines carry: the money moved by method, by the vouchers and
            // salaries posted on it, and what deleted bills' excess kept.
            for (qint64 money : moneyAccounts)
                QVERIFY2(book.signedBalance(money) == expected.value(money),
                         qPrintable(QStringLiteral("step %1 op %2: money account %3 holds %4, expected %5")
                                        .arg(step).arg(op).arg(money).arg(book.balance(money))
                                        .arg(expected.value(money).rupees())));
        }
        Clock::setFixed(QDateTime());

        // The day book of each receipt's day still lists it.
        for (const Recorded& r : std::as_const(recorded)) {
            const BooksService::Daybook daybook = book.env.db(
                [&](DatabaseHandle& db) { return BooksService::loadDaybook(db, QDate::fromString(r.date, Qt::ISODate)); });
            bool listed = false;
            for (qsizetype i = 0; i < daybook.entries.size(); ++i)
                listed = listed
                         || (daybook.entries.value(i, "ref_type").toString() == r.refType
                             && daybook.entries.value(i, "ref_id").toString() == r.number
                             && Money::fromStored(daybook.entries.value(i, r.refType == "Receipt" ? "credit" : "debit")) == r.amount);
            QVERIFY2(listed, qPrintable(QStringLiteral("%1 of bill %2 on %3").arg(r.refType).arg(r.bill).arg(r.date)));
        }
        QList<qint64> accounts = book.parties;
        accounts << moneyAccounts << book.income;
        // Every money account (a bank account made at first need too).
        for (const Row& money : book.env.query("SELECT id FROM accounts WHERE type IN ('Cash', 'Bank')"))
            if (!accounts.contains(money.value("id").toLongLong()))
                accounts << money.value("id").toLongLong();
        for (qint64 account : accounts) {
            const Money khata = book.sum("party_ledgers", account);
            QVERIFY2(khata == book.signedBalance(account),
                     qPrintable(QStringLiteral("account %1: khata %2, balance %3")
                                    .arg(account)
                                    .arg(khata.rupees())
                                    .arg(book.balance(account))));
            QCOMPARE(book.sum("ledgers", account), khata);
        }
        // Outstanding lists each supplier we owe under payables and not under
        // receivables; each debit-side party owing us under receivables.
        const auto listed = [&](const QString& type) {
            QSet<qint64> ids;
            const Statements::Outstanding o = book.env.db([&](DatabaseHandle& db) {
                return Statements::loadOutstanding(db, type, QDateTime(QDate(2026, 4, 30), QTime(12, 0)));
            });
            for (const Row& r : o.accounts)
                ids.insert(r.value("id").toLongLong());
            return ids;
        };
        const QSet<qint64> payables = listed("Supplier"), receivables = listed("Customer");
        for (qint64 party : book.parties) {
            const double balance = book.balance(party);
            if (book.type(party) == QLatin1String("Supplier") && Money::fromRupees(balance) > Money()) {
                QVERIFY2(payables.contains(party), qPrintable(QString::number(party)));
                QVERIFY2(!receivables.contains(party), qPrintable(QString::number(party)));
            } else if (book.type(party) != QLatin1String("Supplier") && Money::fromRupees(balance) > Money()) {
                QVERIFY2(receivables.contains(party), qPrintable(QString::number(party)));
            }
        }
        // Every salary paid and every labour earned is a line.
        QCOMPARE(book.env.query("SELECT COUNT(*) FROM party_ledgers WHERE account_id = ? AND ref_type = 'Voucher' "
                                "AND particulars LIKE 'Salary%'", {book.cash}).first().first().toInt(),
                 book.env.query("SELECT COUNT(*) FROM payroll WHERE payment_status = 'Paid'").first().first().toInt());
        QCOMPARE(book.env.query("SELECT COUNT(*) FROM party_ledgers WHERE ref_type = 'Job Work'").first().first().toInt(),
                 book.env.query("SELECT COUNT(*) FROM job_work_orders WHERE total_job_cost > 0").first().first().toInt());
        // Each day's movements are in the day book's table, line for line.
        const Rows khataDays = book.env.query(
            "SELECT date, COUNT(*) AS n, SUM(debit) AS dr FROM party_ledgers GROUP BY date ORDER BY date");
        const Rows ledgerDays = book.env.query(
            "SELECT date, COUNT(*) AS n, SUM(debit) AS dr FROM ledgers GROUP BY date ORDER BY date");
        QCOMPARE(ledgerDays.size(), khataDays.size());
        for (int i = 0; i < khataDays.size(); ++i) {
            QCOMPARE(ledgerDays[i].value("date"), khataDays[i].value("date"));
            QCOMPARE(ledgerDays[i].value("n"), khataDays[i].value("n"));
            QCOMPARE(Money::fromRupees(ledgerDays[i].value("dr").toDouble()),
                     Money::fromRupees(khataDays[i].value("dr").toDouble()));
        }
    }
};

QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
