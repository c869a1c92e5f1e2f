// Stored money figures are whole paise made in the program, never a sum of
// doubles in SQL; a movement that would take a stored figure beyond its
// bound is refused and writes nothing, and a document holding such a figure
// is refused with a message that names it.

#include "services/api_service.h"
#include "services/books_service.h"
#include "services/bounds.h"
#include "services/cheque_service.h"
#include "services/format.h"
#include "services/hr_service.h"
#include "services/inventory_service.h"
#include "services/mandi_service.h"
#include "services/manufacturing_service.h"
#include "services/money.h"
#include "services/pos_service.h"
#include "services/purchase_service.h"
#include "services/return_service.h"
#include "services/sale_service.h"
#include "services/voucher_service.h"
#include "support/test_env.h"
#include "views/masters/account_form_screen.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Given to the services and to the inventory rows inserted by hand, so that seeded stock and the
// movements made on it belong to the same tenant.
constexpr qint64 kTenant = 1;

// A fresh environment with the accounts and the product the tests trade in, and helpers that push
// one movement each through the services. Every test builds its own, so balances, stock and shifts
// start anew and one test's figures can't reach another's. Most helpers hand back the service's
// Outcome unjudged, since some tests expect a refusal.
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
        // These names are part of the tests: the bound messages are matched on "The balance of
        // Ravi Traders", "The balance of Capital" and "The stock of Rice", so a rename here has to
        // be made there too.
        ravi = env.insert("accounts", Row{{"name", "Ravi Traders"}, {"type", "Customer"}});
        kisan = env.insert("accounts", Row{{"name", "Kisan Mills"}, {"type", "Supplier"}});
        cash = env.insert("accounts", Row{{"name", "Cash-in-Hand"}, {"type", "Cash"}});
        income = env.insert("accounts", Row{{"name", "Interest Received"}, {"type", "Other"}});
        capital = env.insert("accounts", Row{{"name", "Capital"}, {"type", "Other"}});
        // No inventory row is seeded with the product. The tests that sell it straight away
        // therefore start from no stock at all, and those that need a given quantity insert or
        // update the row themselves.
        rice = env.insert("products", Row{{"name", "Rice"}, {"sale_price", 33.33}, {"default_gst_rate", 5.0}, {"is_active", 1}});
    }

    // A sale or a purchase of `quantity` x `rate`, with money settled at
    // save, new or an edit of `edited`. `check`, where given, takes what the
    // form's own check says of the entry before it is saved.
    Outcome document(bool sale, double quantity, double rate, Money settled = Money(), const QString& method = "Cash",
                     std::optional<qint64> edited = std::nullopt, QString* check = nullptr)
    {
        // The sale and purchase entries are separate types that share these field names, so one
        // generic lambda fills both. What differs, the id of an edited bill and the field for
        // settled money, is set by the caller before the lambda runs.
        const auto save = [&](auto& e, qint64 party, auto checkEntry, auto saveEntry) {
            e.accountId = party;
            e.date = QDate(2026, 4, 2);
            e.paymentMethod = method;
            e.items = {Documents::ItemEntry{rice, quantity, rate, 0}};
            // The check sees exactly the entry that is saved next, and its answer doesn't stop the
            // save. A test can thus compare the text the form would show with the refusal the
            // service gives by itself.
            if (check)
                *check = checkEntry(e);
            return env.db([&](DatabaseHandle& db) { return saveEntry(db, e, kTenant); });
        };
        // An empty `edited` leaves the entry's id unset, which makes it a new bill; an id makes
        // the same call an edit of that bill.
        if (sale) {
            SaleService::SaleEntry e;
            e.saleId = edited;
            e.amountReceived = settled;
            return save(e, ravi, SaleService::checkSale, SaleService::saveSale);
        }
        PurchaseService::PurchaseEntry e;
        e.purchaseId = edited;
        e.amountPaid = settled;
        return save(e, kisan, PurchaseService::checkPurchase, PurchaseService::savePurchase);
    }
    // Adds a later payment to a stored bill: a receipt for a sale, a supplier payment for a
    // purchase. The amount becomes Money before it reaches the service, so a third decimal is
    // already rounded away here: 3.749 goes in as 3.75.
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
        // The same text stands as the debit of the first line and the credit of the second, so the
        // voucher balances whatever the amount. The debited account comes first, which matters
        // where both accounts would pass their bound and the message names one.
        v.lines = {VoucherService::VoucherLine{debited, "", amount, "0"}, VoucherService::VoucherLine{credited, "", "0", amount}};
        return env.db([&](DatabaseHandle& db) { return VoucherService::postVoucher(db, v, kTenant); });
    }
    Outcome checkout(const QString& payMode, double price)
    {
        PosService::CheckoutEntry e;
        // One item at a GST rate of 0, so the bill's total is `price` and a test can predict what
        // the shift's totals gain.
        e.cart.add(Row{{"id", rice}, {"sale_price", price}, {"default_gst_rate", 0.0}});
        e.customerId = ravi;
        e.payMode = payMode;
        e.now = QDateTime(QDate(2026, 4, 2), QTime(10, 0));
        return env.db([&](DatabaseHandle& db) { return PosService::checkout(db, e, kTenant); });
    }
    // Saves `typed` through the form or service that takes `figure` and
    // answers where it is stored: {table, column, row id}.
    struct Stored {
        QString table, column;
        // Stays at 0 or below when nothing was stored, so callers test for id > 0 before they read
        // the column back.
        qint64 id = 0;
    };
    // Picks the form or service by the text of `figure`. A name that matches none of the branches,
    // such as "bom labour", falls through to the BOM at the end, so a new figure needs its branch
    // before that point.
    Stored typedFigure(const QString& figure, const QString& typed)
    {
        const QDateTime now(QDate(2026, 4, 2), QTime(9, 0));
        // Logs the message of a save that didn't go through and still returns its id. The caller
        // then fails on the id, with the reason in the test log.
        auto done = [](const Outcome& o) {
            if (!o.isDone())
                qWarning().noquote() << o.message;
            return o.id;
        };
        if (figure == "opening cash")
            return {"pos_registers", "opening_cash_balance",
                    done(env.db([&](DatabaseHandle& db) { return PosService::openShift(db, kTenant, typed, now); }))};
        // Only an open shift can be closed, so one is opened first with nothing in the drawer;
        // `typed` goes in as the count at closing.
        if (figure == "counted cash") {
            const qint64 shift =
                done(env.db([&](DatabaseHandle& db) { return PosService::openShift(db, kTenant, "0", now); }));
            return {"pos_registers", "closing_cash_balance",
                    done(env.db([&](DatabaseHandle& db) { return PosService::closeShift(db, shift, typed, now); }))};
        }
        // The employee refers to a department and a designation by id, so both rows are made
        // first. The salary is handed over as typed, which leaves reading and rounding it to the
        // service.
        if (figure == "basic salary") {
            HrService::EmployeeEntries e;
            e.name = "Asha";
            e.departmentId = env.insert("departments", Row{{"name", "Stores"}});
            e.designationId = env.insert("designations", Row{{"name", "Clerk"}});
            e.salary = typed;
            e.joiningDate = QDate(2026, 4, 1);
            return {"employees", "basic_salary", done(env.db([&](DatabaseHandle& db) {
                        return HrService::saveEmployee(db, e, std::nullopt, kTenant);
                    }))};
        }
        if (figure == "advance principal") {
            Advances::AdvanceEntry e;
            e.accountId = ravi;
            e.date = QDate(2026, 4, 2);
            e.principal = typed;
            return {"farmer_advances", "principal_amount", done(env.db([&](DatabaseHandle& db) {
                        return Advances::saveAdvance(db, e, std::nullopt, kTenant, now);
                    }))};
        }
        if (figure == "brokerage") {
            Brokerage::BrokerageEntry e;
            e.accountId = ravi;
            e.amount = typed;
            e.date = QDate(2026, 4, 2);
            return {"brokerage", "amount", done(env.db([&](DatabaseHandle& db) {
                        return Brokerage::postBrokerage(db, e, kTenant);
                    }))};
        }
        // These two are built as a row by the form's own code and then posted through ApiService,
        // with no save function of their own. Both steps run here, so the test holds whichever of
        // them does the rounding.
        if (figure == "opening balance" || figure == "cheque amount") {
            Row row;
            if (figure == "opening balance") {
                AccountFormScreenState form;
                form.name = "Opening Party";
                form.type = "Customer";
                form.openingBalance = typed;
                row = form.buildRow(std::nullopt);
            } else {
                ChequeService::ChequeEntries e;
                e.accountId = ravi;
                e.chequeNo = "000123";
                e.amount = typed;
                e.issueDate = e.dueDate = QDate(2026, 4, 2);
                row = ChequeService::chequeRow(e);
            }
            const QString table = figure == "opening balance" ? "accounts" : "cheques";
            // The new id sits under "data" in the reply. If the post is turned down and the key is
            // absent, the conversions below give 0, which the callers treat as not stored.
            const QVariantMap r = env.db([&](DatabaseHandle& db) { return ApiService::postApiOn(db, table, row, "1"); });
            return {table, figure == "opening balance" ? "opening_balance" : "amount",
                    r.value("data").toMap().value("id").toLongLong()};
        }
        // Both costs belong to the same entry and are numbers, so the text goes through
        // Format::readNumber first. The conditional expression below yields the field itself and
        // not a copy, so the assignment lands in the chosen cost and the other keeps its default.
        if (figure == "labour cost" || figure == "other cost") {
            Manufacturing::ProcessingEntry e;
            e.date = QDate(2026, 4, 2);
            e.inputs = {Manufacturing::ProcessingLine{rice, 1, 10}};
            e.outputs = {Manufacturing::ProcessingLine{rice, 1, 10}};
            (figure == "labour cost" ? e.labourCost : e.otherCost) = Format::readNumber(typed);
            return {"processings", figure == "labour cost" ? "labour_cost" : "other_cost",
                    done(env.db([&](DatabaseHandle& db) { return Manufacturing::saveProcessing(db, e, kTenant); }))};
        }
        // Reached by every name not handled above. The labour cost is read to a number without
        // rounding, so a third decimal such as that of 7.335 still reaches saveBom.
        Manufacturing::BomEntry e;
        e.name = "Rice Pack";
        e.productId = rice;
        e.labourCost = Format::readNumber(typed);
        e.lines = {Manufacturing::BomLine{std::nullopt, rice, 1}};
        return {"boms", "estimated_labour_cost",
                done(env.db([&](DatabaseHandle& db) { return Manufacturing::saveBom(db, e, kTenant); }))};
    }
    // Gives the first value of the first row, or an invalid QVariant when there is none. A Row is
    // ordered by column name and not by the order in the SELECT, so the query should ask for a
    // single column.
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        const Rows rows = env.query(sql, args);
        return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    }
    // Every row of the tables a movement writes, as text: "nothing written"
    // is this picture unchanged.
    QString picture()
    {
        // Rows are read in id order, so two pictures of an unchanged database are the same text. A
        // table that a new kind of movement writes has to be added to this list, or a stray write
        // to it would go unnoticed.
        QString out;
        for (const char* table : {"transactions", "transaction_items", "accounts", "party_ledgers", "ledgers", "vouchers",
                                  "voucher_entries", "inventory", "pos_registers", "processings", "processing_inputs",
                                  "processing_outputs", "manufacturing_work_orders", "stock_transfers",
                                  "stock_transfer_items", "stock_movements", "adjustments"}) {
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
    // Rounds to the nearest paisa, turns that back into rupees and compares exactly. 0.3 comes
    // back as itself and passes; 0.30000000000000004 becomes 30 paise, comes back as 0.3 and so
    // differs.
    return Money::fromRupees(value).rupees() == value;
}

} // namespace

// Each test makes its movements through a Shop and then reads the stored columns back with SQL.
// Doubles are compared with == and not QCOMPARE, because QCOMPARE allows doubles a small relative
// difference and would accept 0.30000000000000004 as 0.3, the very residue these tests look for.
// Functions ending in _data supply the rows for the test of the same name.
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
        // Sales and purchases reach amount_paid through different services, so each case is run
        // once for either side.
        for (const bool sale : {true, false}) {
            const char* kind = sale ? "receipts" : "payments";
            QTest::addRow("%s of 50.00 + 37.49", kind) << sale << 0.0 << QVariantList{50.0, 37.49} << 87.49;
            QTest::addRow("%s of 0.10 + 0.20", kind) << sale << 0.0 << QVariantList{0.1, 0.2} << 0.3;
            // The money settled at save is the starting point for the later payments: 10 + 20 + 70
            // paise make exactly 1.00.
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
        // A bill of 10 x 100, well above anything paid in these cases, so no payment comes near
        // the total.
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
        // Written straight into the table, since the services themselves store whole paise. The
        // next payment must read it as 30 paise and add 10, which gives exactly 0.4.
        shop.env.exec(QStringLiteral("UPDATE transactions SET amount_paid = 0.30000000000000004 WHERE id = %1").arg(doc.id));
        QVERIFY(shop.pay(true, doc.id, 0.1).isDone());
        QVERIFY(shop.value("SELECT amount_paid FROM transactions WHERE id = ?", {doc.id}).toDouble() == 0.4);
    }

    // The shift's cash and online totals add up in paise.
    void shiftTotalsAreSumsInPaise()
    {
        Shop shop;
        // The shift has to be open before the first checkout, as the totals checked below are kept
        // on its row.
        QVERIFY(shop.env.db([](DatabaseHandle& db) {
                            return PosService::openShift(db, kTenant, "100", QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
                        }).isDone());
        // The two cash bills make 10 + 20 = 30 paise. UPI and Bank both count as online, 50.00 +
        // 37.49 = 87.49. The credit sale of 5.00 must appear in neither total.
        for (const auto& [mode, price] : {std::pair{"Cash", 0.1}, std::pair{"Cash", 0.2}, std::pair{"UPI", 50.0},
                                          std::pair{"Bank", 37.49}, std::pair{"Credit", 5.0}})
            QVERIFY(shop.checkout(mode, price).isDone());
        const Row shift = shop.env.query("SELECT total_cash_sales, total_online_sales FROM pos_registers").first();
        QVERIFY(shift.value("total_cash_sales").toDouble() == 0.3);
        QVERIFY(shift.value("total_online_sales").toDouble() == 87.49);
    }

    // The expected cash is the opening cash and the cash sales added in
    // paise: a typed 100.005 opens at 100.01, so 100.01 + 0.10 + 0.20.
    void expectedCashIsASumInPaise()
    {
        Shop shop;
        QVERIFY(shop.env.db([](DatabaseHandle& db) {
                            return PosService::openShift(db, kTenant, "100.005", QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
                        }).isDone());
        QVERIFY(shop.checkout("Cash", 0.1).isDone());
        QVERIFY(shop.checkout("Cash", 0.2).isDone());
        const auto shift = shop.env.db([](DatabaseHandle& db) { return PosService::openShiftOf(db, kTenant); });
        QVERIFY(shift.has_value());
        // Counted in paise the sum is 10001 + 10 + 20 = 10031. Had the opening figure been kept as
        // typed, its half paisa would carry into the expected cash.
        QCOMPARE(shift->openingCash, Money::fromPaise(10001));
        QCOMPARE(shift->expectedCash(), Money::fromPaise(10031));
    }

    // A money figure typed into a form is stored to the paisa, rounded half
    // away from zero as the documents round it, never as typed.
    void typedMoneyIsStoredToThePaisa_data()
    {
        // `figure` selects the branch of typedFigure and `typed` is the text entered there. Most
        // texts end on half a paisa, some exact in binary, such as 50.125, and some not, such as
        // 100.005; both kinds must round the same way.
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("opening cash") << "opening cash" << "100.005" << 100.01;
        QTest::newRow("counted cash") << "counted cash" << "50.125" << 50.13;
        // Half away from zero takes -0.005 to -0.01, where rounding half up would give 0. It also
        // shows that a count below zero is accepted at closing.
        QTest::newRow("counted cash short, below 0") << "counted cash" << "-0.005" << -0.01;
        QTest::newRow("basic salary") << "basic salary" << "12345.675" << 12345.68;
        QTest::newRow("advance principal") << "advance principal" << "1000.555" << 1000.56;
        QTest::newRow("account opening balance") << "opening balance" << "100.555" << 100.56;
        // Already whole paise, so it must come through unchanged.
        QTest::newRow("opening balance in whole paise") << "opening balance" << "2500.5" << 2500.5;
        // The rounding carries through both decimals into the rupees.
        QTest::newRow("cheque amount") << "cheque amount" << "99.995" << 100.0;
        QTest::newRow("processing labour cost") << "labour cost" << "10.005" << 10.01;
        QTest::newRow("processing other cost") << "other cost" << "0.125" << 0.13;
        QTest::newRow("BOM labour estimate") << "bom labour" << "7.335" << 7.34;
        QTest::newRow("brokerage") << "brokerage" << "250.125" << 250.13;
    }
    void typedMoneyIsStoredToThePaisa()
    {
        QFETCH(QString, figure);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        Shop shop;
        const Shop::Stored at = shop.typedFigure(figure, typed);
        QVERIFY(at.id > 0);
        // Table and column names can't be bound as parameters, so they are put into the SQL text
        // in quotes; only the id is bound.
        const QVariant v =
            shop.value(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = ?").arg(at.column, at.table), {at.id});
        QVERIFY2(v.toDouble() == stored, qPrintable(QString::number(v.toDouble(), 'g', 17)));
    }

    // After a day of the program's own saves, edits, payments and vouchers,
    // no money column of the file holds a figure with more than two
    // decimals.
    void noStoredMoneyHasMoreThanTwoDecimals()
    {
        Shop shop;
        // Left open on purpose, so that the checkouts further down add to this shift's totals
        // before it is closed.
        const qint64 shift = shop.typedFigure("opening cash", "100.005").id;
        QVERIFY(shift > 0);
        // Quantities and rates chosen to leave a residue: 2.5 x 33.33 is 83.325, half a paisa, and
        // 3 x 0.1 in doubles is 0.30000000000000004. Both bills also have 0.10 settled at save, so
        // the payments below add to a figure that isn't zero.
        const Outcome sale = shop.document(true, 2.5, 33.33, Money::fromRupees(0.1));
        const Outcome bill = shop.document(false, 3, 0.1, Money::fromRupees(0.1));
        QVERIFY(sale.isDone() && bill.isDone());
        // With the 0.10 at save the receipts reach 87.89, more than 2.5 x 33.33, and each must
        // still be taken. On the purchase side the tenths include 3.749, which pay rounds to 3.75.
        for (double amount : {0.1, 0.2, 50.0, 37.49}) {
            QVERIFY(shop.pay(true, sale.id, amount).isDone());
            QVERIFY(shop.pay(false, bill.id, amount / 10).isDone());
        }
        // Two vouchers on the same pair of accounts, so that their balances are running sums of
        // 0.1 and 0.2 and not single figures.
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
        // Closed only after the checkouts, so the row scanned later holds both the sales totals
        // and a closing count typed with a third decimal.
        QVERIFY(shop.env.db([&](DatabaseHandle& db) {
                            return PosService::closeShift(db, shift, "50.125", QDateTime(QDate(2026, 4, 2), QTime(21, 0)));
                        }).isDone());
        // The figures typed into the other forms, each with a third decimal.
        for (const auto& [figure, typed] :
             {std::pair{"basic salary", "12345.675"}, std::pair{"advance principal", "1000.555"},
              std::pair{"opening balance", "100.555"}, std::pair{"cheque amount", "99.995"},
              std::pair{"labour cost", "10.005"}, std::pair{"other cost", "0.125"}, std::pair{"bom labour", "7.335"},
              std::pair{"brokerage", "250.125"}})
            QVERIFY2(shop.typedFigure(figure, typed).id > 0, figure);
        // Interest on the customer's and the supplier's balances, as the
        // calculator works it out (to many decimals) and posts it.
        for (const qint64 party : {shop.ravi, shop.kisan}) {
            // Read again for each party after all the movements above, so the interest is worked
            // out on the account as it now stands.
            const Row account = shop.env.query("SELECT * FROM accounts WHERE id = ?", {party}).first();
            const BooksService::InterestResult interest = shop.env.db([&](DatabaseHandle& db) {
                return BooksService::calculateInterest(account, BooksService::loadInterestLines(db, party), "13.7",
                                                       QDateTime(QDate(2026, 6, 30), QTime(12, 0)));
            });
            // A condition of the test and not of the program: if the interest happened to be whole
            // paise already, posting it would prove nothing about the rounding.
            QVERIFY2(!wholePaise(interest.total), qPrintable(QString::number(interest.total, 'g', 17)));
            QVERIFY(shop.env.db([&](DatabaseHandle& db) {
                            return BooksService::postInterest(db, kTenant, party, QDate(2026, 6, 30), interest.total,
                                                              interest.finalType);
                        }).isDone());
        }
        // One posting for the customer and one for the supplier. Without this the scan could pass
        // because no interest was stored.
        QCOMPARE(shop.value("SELECT COUNT(*) FROM ledgers WHERE particulars = 'Interest Applied'").toInt(), 2);

        int scanned = 0;
        // Money columns are recognised by name alone, and the whole name must match. Quantities
        // and rates may hold more decimals and are left out; a new money column whose name fits
        // none of these patterns has to be added, or it won't be scanned.
        const QRegularExpression money(
            QStringLiteral("^(amount|debit|credit|subtotal|current_balance|opening_balance|.*_amount|amount_.*|total_.*|.*_total|"
                           ".*_sales|.*_cash_balance|basic_salary|labour_cost|other_cost|estimated_labour_cost)$"));
        for (const Row& t : shop.env.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
            const QString table = t.value("name").toString();
            for (const Row& c : shop.env.query(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
                const QString column = c.value("name").toString();
                if (!money.match(column).hasMatch())
                    continue;
                // SQLite keeps a type with each value and not just with the column. Only real
                // values can hold a fraction of a paisa as a number, so NULLs and integers are
                // passed over.
                for (const Row& r : shop.env.query(QStringLiteral("SELECT \"%1\" AS v FROM \"%2\" WHERE typeof(\"%1\") = 'real'")
                                                       .arg(column, table))) {
                    ++scanned;
                    const double v = r.value("v").toDouble();
                    QVERIFY2(wholePaise(v), qPrintable(QStringLiteral("%1.%2 holds %3").arg(table, column).arg(v, 0, 'g', 17)));
                }
            }
        }
        // Guards against a pass with nothing looked at, for example if the pattern no longer
        // matched a column.
        QVERIFY(scanned > 0);
    }

    // Money settled at save below zero is refused with the refusal the
    // forms show, and nothing is written: the money account would go the
    // wrong way and the party's balance up. 0 is a bill on credit. An edit
    // is checked as a new save; a POS sale paid at once settles its total.
    void moneySettledAtSaveBelowZeroIsRefused_data()
    {
        // The text is also parsed: a start of "sale" or "pos" selects the path, and an ending of
        // "edit" means a bill is stored first and then changed.
        QTest::addColumn<QString>("document");
        QTest::addColumn<double>("settled");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a sale with -1 received") << "sale" << -1.0 << true;
        QTest::newRow("a sale with -0.01 received") << "sale" << -0.01 << true;
        QTest::newRow("a sale on credit") << "sale" << 0.0 << false;
        QTest::newRow("a sale with 5 received") << "sale" << 5.0 << false;
        QTest::newRow("a purchase with -1 paid") << "purchase" << -1.0 << true;
        QTest::newRow("a purchase on credit") << "purchase" << 0.0 << false;
        QTest::newRow("a sale edited to -1 received") << "sale edit" << -1.0 << true;
        QTest::newRow("a purchase edited to -50 paid") << "purchase edit" << -50.0 << true;
        QTest::newRow("a sale edited to credit") << "sale edit" << 0.0 << false;
        QTest::newRow("a cash POS sale of total -7.20") << "pos" << -7.2 << true;
        QTest::newRow("a UPI POS sale of total -0.18") << "pos upi" << -0.18 << true;
        QTest::newRow("a cash POS sale of total 0") << "pos" << 0.0 << false;
    }
    void moneySettledAtSaveBelowZeroIsRefused()
    {
        QFETCH(QString, document);
        QFETCH(double, settled);
        QFETCH(bool, refused);
        Shop shop;
        const bool sale = document.startsWith("sale");
        // The bill an edit changes, 3 settled at its save.
        std::optional<qint64> edited;
        // Stored before the picture is taken, so its own rows count as the state that a refused
        // edit must leave alone.
        if (document.endsWith("edit")) {
            const Outcome stored = shop.document(sale, 1, 100, Money::fromRupees(3));
            QVERIFY2(stored.isDone(), qPrintable(stored.message));
            edited = stored.id;
        }
        const QString before = shop.picture();
        const Money money = Money::fromRupees(settled);
        Outcome o;
        QString check;
        if (document.startsWith("pos")) {
            // A fixed line discount beyond the line's 10 leaves its 18% GST
            // below zero: the total (the bill discount is capped to the
            // taxable amount, so the GST alone is left).
            PosService::CheckoutEntry e;
            e.cart.add(Row{{"id", shop.rice}, {"sale_price", 10.0}, {"default_gst_rate", 18.0}});
            e.cart.lines[0].discountType = Documents::DiscountType::Fixed;
            // Solved backwards from the total wanted. For -7.20 the discount is 10 + 7.2 / 0.18 =
            // 50, the line is left at 10 - 50 = -40, and 18% of that is -7.20. For 0 the discount
            // is exactly 10 and nothing is left to tax.
            e.cart.lines[0].discountValue = 10 - settled / 0.18;
            // Comes after the discount was written straight into the line, since grandTotal is a
            // stored field and must be worked out again before it is read.
            e.cart.setGst(true);
            // Makes sure the cart really has the total under test, so a change in the cart's
            // arithmetic fails here and isn't taken for a fault in checkout.
            QVERIFY2(e.cart.grandTotal == money, qPrintable(QString::number(e.cart.grandTotal.rupees())));
            e.customerId = shop.ravi;
            e.payMode = document == "pos upi" ? "UPI" : "Cash";
            e.now = QDateTime(QDate(2026, 4, 2), QTime(10, 0));
            o = shop.env.db([&](DatabaseHandle& db) { return PosService::checkout(db, e, kTenant); });
        } else {
            o = shop.document(sale, 1, 100, money, settled == 0 ? "Credit" : "Cash", edited, &check);
        }
        if (refused) {
            QVERIFY2(o.isRefused(), qPrintable(o.message));
            QCOMPARE(o.message, QString("Enter a valid amount"));
            if (!document.startsWith("pos"))
                QCOMPARE(check, o.message); // what the form shows before it saves
            QCOMPARE(shop.picture(), before);
            return;
        }
        QVERIFY2(o.isDone(), qPrintable(o.message));
        // Also holds for the POS rows, where no form check is run and the text was never filled
        // in.
        QVERIFY(check.isEmpty());
        QCOMPARE(Money::fromStored(shop.value("SELECT amount_paid FROM transactions WHERE id = ?", {o.id})), money);
    }

    // A movement that would take a stored figure beyond its bound is refused
    // with a message naming the figure, and nothing of it is written.
    void movementBeyondTheBoundIsRefused_data()
    {
        QTest::addColumn<QString>("movement");
        // The text the message must start with. It names the figure that would go too far, so a
        // refusal for some other reason fails the test.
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
        // Takes both accounts to the bound in opposite directions, so a further 0.01 would push
        // both past it. The message is expected to name Capital, the account of the first line.
        QVERIFY(shop.journal(shop.capital, shop.income, "1000000000000").isDone());
        QVERIFY(shop.env.db([](DatabaseHandle& db) {
                            return PosService::openShift(db, kTenant, "0", QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
                        }).isDone());
        // The bound itself is allowed. Cash stands on it, so any further sale goes beyond; online
        // stands one paisa short, so 0.01 would still fit and the case below uses 0.02.
        shop.env.exec("UPDATE pos_registers SET total_cash_sales = 1e12, total_online_sales = 999999999999.99");
        // One rupee short of the bound, so the credit sale of 1000 passes it. The "stock out" sale
        // of 2 would pass it as well, yet its case expects the stock to be named, so that refusal
        // has to come first.
        shop.env.exec(QStringLiteral("UPDATE accounts SET current_balance = 999999999999 WHERE id = %1").arg(shop.ravi));
        // One unit short of the bound on the side the movement pushes towards, so the 2 units
        // bought or sold take it to 1,000,000,001 either way. The 'f' format writes the number in
        // full and not with an exponent.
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
        // A refusal is wanted and not just any outcome other than done, because the message
        // checked next is meant for the user.
        QVERIFY2(o.isRefused(), qPrintable(o.message));
        QVERIFY2(o.message.startsWith(named), qPrintable(o.message));
        QVERIFY(o.message.contains("nothing was saved"));
        QCOMPARE(shop.picture(), before);
    }

    // Every stock writer holds the quantity bound: production, a work order,
    // a godown transfer and a stock adjustment that would take a stock row
    // past 1,000,000,000 either way are refused with the bound's message, and
    // nothing of them is written.
    void stockWritersHoldTheBound_data()
    {
        QTest::addColumn<QString>("movement");
        // Positive where the movement brings stock in and negative where it takes stock out. Each
        // movement is of 2 units, so a row one unit short of the bound always ends one unit past
        // it.
        QTest::addColumn<double>("held"); // the stock row it moves, before
        QTest::newRow("a processing's output") << "output" << 999999999.0;
        QTest::newRow("a processing's input") << "input" << -999999999.0;
        QTest::newRow("a work order's finished good") << "work order" << 999999999.0;
        QTest::newRow("a work order's raw material") << "work order raw" << -999999999.0;
        QTest::newRow("a transfer into a godown") << "transfer in" << 999999999.0;
        QTest::newRow("a transfer out of a godown") << "transfer out" << -999999999.0;
        QTest::newRow("an adjustment adding stock") << "adjustment Add" << 999999999.0;
        QTest::newRow("an adjustment taking stock off") << "adjustment Subtract" << -999999999.0;
    }
    void stockWritersHoldTheBound()
    {
        QFETCH(QString, movement);
        QFETCH(double, held);
        Shop shop;
        // The second product takes the other side of a processing or a work order, so that only
        // one stock row is near the bound and the message can name only that one.
        const qint64 wheat = shop.env.insert("products", Row{{"name", "Wheat"}, {"is_active", 1}});
        const qint64 north = shop.env.insert("godowns", Row{{"name", "North"}});
        const qint64 south = shop.env.insert("godowns", Row{{"name", "South"}});
        // The row the movement pushes past the bound, and stock to move elsewhere.
        const bool raw = movement == "work order raw";
        const bool godown = movement.startsWith("transfer");
        // Transfers always go from north to south. The row near the bound is therefore at south
        // when stock comes in and at north when it goes out; the other movements use the row at
        // branch 0.
        const qint64 heldGodown = movement == "transfer in" ? south : north;
        shop.env.insert("inventory", Row{{"tenant_id", kTenant}, {"branch_id", godown ? heldGodown : 0},
                                         {"product_id", raw ? wheat : shop.rice}, {"quantity", held}, {"avg_cost", 1.0}});
        shop.env.insert("inventory", Row{{"tenant_id", kTenant}, {"branch_id", 0}, {"product_id", raw ? shop.rice : wheat},
                                         {"quantity", 100.0}, {"avg_cost", 1.0}});
        std::optional<qint64> order;
        if (movement.startsWith("work order")) {
            // One wheat goes into each rice pack, so the order for 2 takes 2 wheat and makes 2
            // rice. The same order thus tests either product, depending on which one holds the
            // extreme quantity.
            Manufacturing::BomEntry bom;
            bom.name = "Pack";
            bom.productId = shop.rice;
            bom.lines = {Manufacturing::BomLine{std::nullopt, wheat, 1.0}};
            const Outcome b = shop.env.db([&](DatabaseHandle& db) { return Manufacturing::saveBom(db, bom, kTenant); });
            QVERIFY2(b.isDone(), qPrintable(b.message));
            Manufacturing::WorkOrderEntry w;
            w.bomId = b.id;
            w.targetQuantity = 2;
            w.startDate = QDate(2026, 4, 2);
            // Saving the order belongs to the setup and must succeed even with the stock at the
            // edge. The picture is taken afterwards, so only completing the order is under test.
            const Outcome o = shop.env.db([&](DatabaseHandle& db) { return Manufacturing::saveWorkOrder(db, w, kTenant); });
            QVERIFY2(o.isDone(), qPrintable(o.message));
            order = o.id;
        }
        const QString before = shop.picture();

        Outcome o;
        if (order) {
            o = shop.env.db([&](DatabaseHandle& db) { return Manufacturing::completeWorkOrder(db, *order); });
        } else if (movement.startsWith("adjustment")) {
            // The second word of the movement, "Add" or "Subtract", is the adjustment's type, so
            // the row names in the data function can't be reworded freely.
            const InventoryService::AdjustmentEntry a{shop.rice, movement.section(' ', 1), "2"};
            o = shop.env.db([&](DatabaseHandle& db) {
                return InventoryService::saveAdjustment(db, a, kTenant, std::nullopt, QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
            });
        } else if (godown) {
            InventoryService::TransferEntry t;
            t.fromGodownId = north;
            t.toGodownId = south;
            t.lines = {InventoryService::TransferLine{shop.rice, "2"}};
            o = shop.env.db([&](DatabaseHandle& db) {
                return InventoryService::saveTransfer(db, t, kTenant, std::nullopt, QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
            });
        } else {
            Manufacturing::ProcessingEntry e;
            e.date = QDate(2026, 4, 2);
            e.status = "Completed";
            // The extreme row is always rice. As output, 2 rice are made from wheat and
            // 999,999,999 would become 1,000,000,001; as input, 2 rice are used up and
            // -999,999,999 would become -1,000,000,001.
            const bool out = movement == "output";
            e.inputs = {Manufacturing::ProcessingLine{out ? wheat : shop.rice, 2, 10}};
            e.outputs = {Manufacturing::ProcessingLine{out ? shop.rice : wheat, 2, 10}};
            o = shop.env.db([&](DatabaseHandle& db) { return Manufacturing::saveProcessing(db, e, kTenant); });
        }
        QVERIFY2(o.isRefused(), qPrintable(o.message));
        // Compared as a whole sentence, so the wording and the grouping of the number are fixed
        // here too. Wheat is named only when the raw material of a work order is what runs out of
        // range.
        QCOMPARE(o.message, QString(raw ? "The stock of Wheat would go beyond 1,000,000,000 either way; nothing was saved."
                                        : "The stock of Rice would go beyond 1,000,000,000 either way; nothing was saved."));
        QCOMPARE(shop.picture(), before);
    }

    // A document holding a figure out of bound is refused, by the figure's
    // name, for an edit, a receipt and a delete; nothing moves.
    void documentHoldingAnOutOfBoundFigureNamesIt_data()
    {
        // A name starting with "items." means a column of transaction_items; the six characters of
        // that prefix are cut off before the name goes into the UPDATE.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named");
        QTest::newRow("amount paid beyond the bound") << "amount_paid" << "2e12" << "amount paid";
        // SQLite reads 1e999 as infinity because it is too large for a double, and the quantity
        // below becomes minus infinity the same way. The 2e12 above is an ordinary number that is
        // merely past the bound of 1e12.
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
        // Made by the same function the services are expected to use, so the test fixes which
        // figure is named and leaves most of the wording free. The two checks after it hold the
        // rest: the name must appear, and "earlier version" must not.
        const QString expected = Bounds::storedInvalid(named);
        QVERIFY(!expected.contains("earlier version"));
        QVERIFY(expected.contains(named));

        // Tried first because a refused delete must leave the bill in place for the edit and the
        // receipt that follow.
        const Outcome removed = shop.env.db([&](DatabaseHandle& db) { return SaleService::deleteSale(db, sale.id, kTenant); });
        QVERIFY(removed.isRefused());
        QCOMPARE(removed.message, expected);
        SaleService::SaleEntry edit;
        edit.saleId = sale.id;
        edit.accountId = shop.ravi;
        edit.date = QDate(2026, 4, 2);
        // The new line is well within bounds, so a refusal can only come from what is already
        // stored in the bill.
        edit.items = {Documents::ItemEntry{shop.rice, 1, 100, 0}};
        const Outcome edited = shop.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, edit, kTenant); });
        QVERIFY(edited.isRefused());
        QCOMPARE(edited.message, expected);
        // A receipt adds to amount_paid, so it is tried only in the case where that figure is the
        // one out of bound.
        if (column == "amount_paid") {
            const Outcome receipt = shop.pay(true, sale.id, 1);
            QVERIFY(receipt.isRefused());
            QCOMPARE(receipt.message, expected);
        }
        // Taken after all the attempts, so none of them may have left a trace, not even one that a
        // later attempt would have undone.
        QCOMPARE(shop.picture(), before);
    }
};

// Supplies main(), which runs the private slots one after another. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStoredFigures)
#include "tst_stored_figures.moc"
