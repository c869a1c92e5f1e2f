// Stored money figures are whole paise made in the program, never a sum of
// doubles in SQL; a movement that would take a stored figure beyond its
// bound is refused and writes nothing, and a document holding such a figure
// is refused with a message that names it.

#include "services/bounds.h"
#include "services/money.h"
#include "services/pos_service.h"
#include "services/purchase_service.h"
#include "services/return_service.h"
#include "services/sale_service.h"
#include "services/voucher_service.h"
#include "support/test_env.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr qint64 kTenant = 1;

struct Shop {
    TestEnv env;
    qint64 ravi = 0;
    qint64 kisan = 0;
    qint64 cash = 0;
    qint64 income = 0;
    qint64 capital = 0;
    qint64 rice = 0;

    Shop()
    {
        ravi = env.insert("accounts", Row{{"name", "Ravi Traders"}, {"type", "Customer"}});
        kisan = env.insert("accounts", Row{{"name", "Kisan Mills"}, {"type", "Supplier"}});
        cash = env.insert("accounts", Row{{"name", "Cash-in-Hand"}, {"type", "Cash"}});
        income = env.insert("accounts", Row{{"name", "Interest Received"}, {"type", "Other"}});
        capital = env.insert("accounts", Row{{"name", "Capital"}, {"type", "Other"}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"sale_price", 33.33}, {"default_gst_rate", 5.0}, {"is_active", 1}});
    }

    // A sale or a purchase of `quantity` x `rate`, with money settled at save.
    Outcome document(bool sale, double quantity, double rate, Money settled = Money(), const QString& method = "Cash")
    {
        const auto fill = [&](auto& e, qint64 party) {
            e.accountId = party;
            e.date = QDate(2026, 4, 2);
            e.paymentMethod = method;
            e.items = {Documents::ItemEntry{rice, quantity, rate, 0}};
        };
        return env.db([&](DatabaseHandle& db) {
            if (sale) {
                SaleService::SaleEntry e;
                fill(e, ravi);
                e.amountReceived = settled;
                return SaleService::saveSale(db, e, kTenant);
            }
            PurchaseService::PurchaseEntry e;
            fill(e, kisan);
            e.amountPaid = settled;
            return PurchaseService::savePurchase(db, e, kTenant);
        });
    }
    Outcome pay(bool sale, qint64 id, double amount)
    {
        return env.db([&](DatabaseHandle& db) {
            return sale ? SaleService::receivePayment(db, id, Money::fromRupees(amount), kTenant, QDate(2026, 4, 5))
                        : PurchaseService::payPurchase(db, id, Money::fromRupees(amount), kTenant, QDate(2026, 4, 5));
        });
    }
    Outcome journal(qint64 debited, qint64 credited, const QString& amount)
    {
        VoucherService::VoucherEntry v;
        v.date = QDate(2026, 4, 3);
        v.lines = {VoucherService::VoucherLine{debited, "", amount, "0"}, VoucherService::VoucherLine{credited, "", "0", amount}};
        return env.db([&](DatabaseHandle& db) { return VoucherService::postVoucher(db, v, kTenant); });
    }
    Outcome checkout(const QString& payMode, double price)
    {
        PosService::CheckoutEntry e;
        e.cart.add(Row{{"id", rice}, {"sale_price", price}, {"default_gst_rate", 0.0}});
        e.customerId = ravi;
        e.payMode = payMode;
        e.now = QDateTime(QDate(2026, 4, 2), QTime(10, 0));
        return env.db([&](DatabaseHandle& db) { return PosService::checkout(db, e, kTenant); });
    }
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        const Rows rows = env.query(sql, args);
        return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    }
    // Every row of the tables a movement writes, as text: "nothing written"
    // is this picture unchanged.
    QString picture()
    {
        QString out;
        for (const char* table : {"transactions", "transaction_items", "accounts", "party_ledgers", "ledgers", "vouchers",
                                  "voucher_entries", "inventory", "pos_registers"}) {
            for (const Row& r : env.query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table)))) {
                for (auto it = r.cbegin(); it != r.cend(); ++it)
                    out += it.key() + QLatin1Char('=') + it.value().toString() + QLatin1Char(' ');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }
};

// The stored double is exactly the closest one to a figure in whole paise.
bool wholePaise(double value)
{
    return Money::fromRupees(value).rupees() == value;
}

} // namespace

class TestStoredFigures : public QObject {
    Q_OBJECT

private slots:
    // Receipts and payments add up in paise: 50.00 + 37.49 is 87.49 and
    // 0.10 + 0.20 is 0.3, not 87.490000000000009 or 0.30000000000000004.
    void amountPaidIsASumInPaise_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<double>("atSave");
        QTest::addColumn<QVariantList>("payments");
        QTest::addColumn<double>("paid");
        for (const bool sale : {true, false}) {
            const char* kind = sale ? "receipts" : "payments";
            QTest::addRow("%s of 50.00 + 37.49", kind) << sale << 0.0 << QVariantList{50.0, 37.49} << 87.49;
            QTest::addRow("%s of 0.10 + 0.20", kind) << sale << 0.0 << QVariantList{0.1, 0.2} << 0.3;
            QTest::addRow("%s after 0.10 at save", kind) << sale << 0.1 << QVariantList{0.2, 0.7} << 1.0;
        }
    }
    void amountPaidIsASumInPaise()
    {
        QFETCH(bool, sale);
        QFETCH(double, atSave);
        QFETCH(QVariantList, payments);
        QFETCH(double, paid);
        Shop shop;
        const Outcome doc = shop.document(sale, 10, 100, Money::fromRupees(atSave));
        QVERIFY2(doc.isDone(), qPrintable(doc.message));
        for (const QVariant& amount : payments)
            QVERIFY(shop.pay(sale, doc.id, amount.toDouble()).isDone());
        const double stored = shop.value("SELECT amount_paid FROM transactions WHERE id = ?", {doc.id}).toDouble();
        QVERIFY2(stored == paid, qPrintable(QString::number(stored, 'g', 17)));
    }

    // A stored residue of an earlier build is read to the paisa before the
    // payment is added.
    void residueOfAnEarlierBuildIsReadToThePaisa()
    {
        Shop shop;
        const Outcome doc = shop.document(true, 10, 100);
        QVERIFY(doc.isDone());
        shop.env.exec(QStringLiteral("UPDATE transactions SET amount_paid = 0.30000000000000004 WHERE id = %1").arg(doc.id));
        QVERIFY(shop.pay(true, doc.id, 0.1).isDone());
        QVERIFY(shop.value("SELECT amount_paid FROM transactions WHERE id = ?", {doc.id}).toDouble() == 0.4);
    }

    // The shift's cash and online totals add up in paise.
    void shiftTotalsAreSumsInPaise()
    {
        Shop shop;
        QVERIFY(shop.env.db([](DatabaseHandle& db) {
                            return PosService::openShift(db, kTenant, "100", QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
                        }).isDone());
        for (const auto& [mode, price] : {std::pair{"Cash", 0.1}, std::pair{"Cash", 0.2}, std::pair{"UPI", 50.0},
                                          std::pair{"Bank", 37.49}, std::pair{"Credit", 5.0}})
            QVERIFY(shop.checkout(mode, price).isDone());
        const Row shift = shop.env.query("SELECT total_cash_sales, total_online_sales FROM pos_registers").first();
        QVERIFY(shift.value("total_cash_sales").toDouble() == 0.3);
        QVERIFY(shift.value("total_online_sales").toDouble() == 87.49);
    }

    // After a day of the program's own saves, edits, payments and vouchers,
    // no money column of the file holds a figure with more than two
    // decimals.
    void noStoredMoneyHasMoreThanTwoDecimals()
    {
        Shop shop;
        QVERIFY(shop.env.db([](DatabaseHandle& db) {
                            return PosService::openShift(db, kTenant, "0.1", QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
                        }).isDone());
        const Outcome sale = shop.document(true, 2.5, 33.33, Money::fromRupees(0.1));
        const Outcome bill = shop.document(false, 3, 0.1, Money::fromRupees(0.1));
        QVERIFY(sale.isDone() && bill.isDone());
        for (double amount : {0.1, 0.2, 50.0, 37.49}) {
            QVERIFY(shop.pay(true, sale.id, amount).isDone());
            QVERIFY(shop.pay(false, bill.id, amount / 10).isDone());
        }
        QVERIFY(shop.journal(shop.cash, shop.income, "0.1").isDone());
        QVERIFY(shop.journal(shop.cash, shop.income, "0.2").isDone());
        for (double price : {0.1, 0.2, 33.33})
            QVERIFY(shop.checkout("Cash", price).isDone());
        ReturnService::ReturnEntry note;
        note.accountId = shop.ravi;
        note.returnType = ReturnService::kSaleReturn;
        note.date = QDate(2026, 4, 3);
        note.isGstNote = true;
        note.items = {Documents::ItemEntry{shop.rice, 1, 33.33, 5}};
        QVERIFY(shop.env.db([&](DatabaseHandle& db) { return ReturnService::saveReturn(db, note, kTenant); }).isDone());

        int scanned = 0;
        const QRegularExpression money(
            QStringLiteral("^(amount|debit|credit|subtotal|current_balance|opening_balance|.*_amount|amount_.*|total_.*|.*_total|"
                           ".*_sales|.*_cash_balance)$"));
        for (const Row& t : shop.env.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
            const QString table = t.value("name").toString();
            for (const Row& c : shop.env.query(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
                const QString column = c.value("name").toString();
                if (!money.match(column).hasMatch())
                    continue;
                for (const Row& r : shop.env.query(QStringLiteral("SELECT \"%1\" AS v FROM \"%2\" WHERE typeof(\"%1\") = 'real'")
                                                       .arg(column, table))) {
                    ++scanned;
                    const double v = r.value("v").toDouble();
                    QVERIFY2(wholePaise(v), qPrintable(QStringLiteral("%1.%2 holds %3").arg(table, column).arg(v, 0, 'g', 17)));
                }
            }
        }
        QVERIFY(scanned > 0);
    }

    // A movement that would take a stored figure beyond its bound is refused
    // with a message naming the figure, and nothing of it is written.
    void movementBeyondTheBoundIsRefused_data()
    {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QString>("named");
        QTest::newRow("a receipt beyond the amount paid") << "receipt" << "The amount paid on this bill";
        QTest::newRow("a supplier payment beyond the amount paid") << "payment" << "The amount paid on this bill";
        QTest::newRow("a journal beyond a balance") << "journal" << "The balance of Capital";
        QTest::newRow("a sale beyond the customer's balance") << "sale" << "The balance of Ravi Traders";
        QTest::newRow("a cash sale beyond the shift's cash total") << "shift cash" << "The shift's cash sales";
        QTest::newRow("a UPI sale beyond the shift's online total") << "shift online" << "The shift's online sales";
        QTest::newRow("a purchase beyond the stock") << "stock in" << "The stock of Rice";
        QTest::newRow("a sale beyond the stock") << "stock out" << "The stock of Rice";
    }
    void movementBeyondTheBoundIsRefused()
    {
        QFETCH(QString, movement);
        QFETCH(QString, named);
        Shop shop;
        // Up to the bound, each figure is taken.
        const Outcome sale = shop.document(true, 1000, 1e9, Money::fromRupees(1e12));
        const Outcome bill = shop.document(false, 1000, 1e9, Money::fromRupees(1e12));
        QVERIFY2(sale.isDone() && bill.isDone(), qPrintable(sale.message + bill.message));
        QVERIFY(shop.journal(shop.capital, shop.income, "1000000000000").isDone());
        QVERIFY(shop.env.db([](DatabaseHandle& db) {
                            return PosService::openShift(db, kTenant, "0", QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
                        }).isDone());
        shop.env.exec("UPDATE pos_registers SET total_cash_sales = 1e12, total_online_sales = 999999999999.99");
        shop.env.exec(QStringLiteral("UPDATE accounts SET current_balance = 999999999999 WHERE id = %1").arg(shop.ravi));
        shop.env.exec(QStringLiteral("UPDATE inventory SET quantity = %1 WHERE product_id = %2")
                          .arg(movement == "stock out" ? -999999999.0 : 999999999.0, 0, 'f', 1)
                          .arg(shop.rice));
        const QString before = shop.picture();

        Outcome o;
        if (movement == "receipt" || movement == "payment")
            o = shop.pay(movement == "receipt", movement == "receipt" ? sale.id : bill.id, 0.01);
        else if (movement == "journal")
            o = shop.journal(shop.capital, shop.income, "0.01");
        else if (movement == "sale")
            o = shop.document(true, 1, 1000, Money(), "Credit");
        else if (movement == "shift cash")
            o = shop.checkout("Cash", 1);
        else if (movement == "shift online")
            o = shop.checkout("UPI", 0.02);
        else if (movement == "stock in")
            o = shop.document(false, 2, 1, Money(), "Credit");
        else
            o = shop.document(true, 2, 1, Money(), "Credit");
        QVERIFY2(o.isRefused(), qPrintable(o.message));
        QVERIFY2(o.message.startsWith(named), qPrintable(o.message));
        QVERIFY(o.message.contains("nothing was saved"));
        QCOMPARE(shop.picture(), before);
    }

    // A document holding a figure out of bound is refused, by the figure's
    // name, for an edit, a receipt and a delete; nothing moves.
    void documentHoldingAnOutOfBoundFigureNamesIt_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        QTest::newRow("amount paid beyond the bound") << "amount_paid" << "2e12" << "amount paid";
        QTest::newRow("total not a number") << "total_amount" << "1e999" << "total amount";
        QTest::newRow("a line's quantity") << "items.quantity" << "-1e999" << "quantity of line 1";
    }
    void documentHoldingAnOutOfBoundFigureNamesIt()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, named);
        Shop shop;
        const Outcome sale = shop.document(true, 10, 100);
        QVERIFY(sale.isDone());
        if (column.startsWith("items."))
            shop.env.exec(QStringLiteral("UPDATE transaction_items SET %1 = %2 WHERE transaction_id = %3")
                              .arg(column.mid(6), value)
                              .arg(sale.id));
        else
            shop.env.exec(QStringLiteral("UPDATE transactions SET %1 = %2 WHERE id = %3").arg(column, value).arg(sale.id));
        const QString before = shop.picture();
        const QString expected = Bounds::storedInvalid(named);
        QVERIFY(!expected.contains("earlier version"));
        QVERIFY(expected.contains(named));

        const Outcome removed = shop.env.db([&](DatabaseHandle& db) { return SaleService::deleteSale(db, sale.id, kTenant); });
        QVERIFY(removed.isRefused());
        QCOMPARE(removed.message, expected);
        SaleService::SaleEntry edit;
        edit.saleId = sale.id;
        edit.accountId = shop.ravi;
        edit.date = QDate(2026, 4, 2);
        edit.items = {Documents::ItemEntry{shop.rice, 1, 100, 0}};
        const Outcome edited = shop.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, edit, kTenant); });
        QVERIFY(edited.isRefused());
        QCOMPARE(edited.message, expected);
        if (column == "amount_paid") {
            const Outcome receipt = shop.pay(true, sale.id, 1);
            QVERIFY(receipt.isRefused());
            QCOMPARE(receipt.message, expected);
        }
        QCOMPARE(shop.picture(), before);
    }
};

QTEST_MAIN(TestStoredFigures)
#include "tst_stored_figures.moc"
