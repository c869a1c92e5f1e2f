// An edit or delete of a document reaches its own rows through indexes: on a
// book holding many other documents' lines, no statement it runs (nor any
// trigger of one) walks a whole table. On a book of a million sales a walk of
// the general ledger took seconds, once for each reference a delete clears.

#include "services/money.h"
#include "services/pos_service.h"
#include "services/purchase_service.h"
#include "services/quotation_service.h"
#include "services/return_service.h"
#include "services/sale_service.h"
#include "services/voucher_service.h"
#include "support/test_env.h"

#include <QtTest>

#include <sqlite3.h>

#include <functional>

namespace {

// Must agree with the literal 1 given as tenant_id in the rows Book inserts by SQL. If the two
// differed, the filler would belong to another tenant than the documents under test.
constexpr qint64 kTenant = 1;
// Rows of other documents in each table of the book: a statement that steps
// through this many rows of one table's scan walked the book.
constexpr int kOthers = 3000;

// Every statement that walked at least kOthers rows of a full scan while
// this lives, with how many (SQLite's own count, its triggers' steps within).
class ScanWatch {
public:
    // SQLite keeps the scan counter on the prepared statement, not on the run, so a cached
    // statement could carry in steps from the making of the document. Passing 1 as the last
    // argument reads the counter and zeroes it.
    explicit ScanWatch(sqlite3* db) : m_db(db)
    {
        // Counts of earlier runs of kept statements start again from nothing.
        for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
            sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        // The profile event comes as a statement finishes, when its step count is complete. A
        // connection holds one trace callback, so this replaces one set before, and two watches on
        // the same connection cannot work side by side.
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &ScanWatch::finished, this);
    }
    // Without this the connection would go on calling finished with a pointer to a dead watch. The
    // connection must therefore outlive the watch.
    ~ScanWatch() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // SQLite holds the address of this very object. A copy would gather nothing, and its
    // destructor would switch off the tracing of the original.
    ScanWatch(const ScanWatch&) = delete;
    ScanWatch& operator=(const ScanWatch&) = delete;

    // A statement run several times adds an entry for each run that reached the limit.
    QStringList walked;

private:
    // Static because SQLite takes a plain C function; the object comes back through the context
    // pointer given at registration. For a profile event the third argument is the statement and
    // the fourth its running time, which is of no use here.
    static int finished(unsigned, void* self, void* statement, void*)
    {
        auto* st = static_cast<sqlite3_stmt*>(statement);
        // Zeroed again as it is read, so a second run of the same prepared statement is judged by
        // its own steps. Two runs of 1600 steps would otherwise look like one of 3200.
        const int steps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        // A full scan of a small table, such as the handful of accounts added here, stays far
        // under the limit and is not reported.
        if (steps >= kOthers)
            static_cast<ScanWatch*>(self)->walked
                << QStringLiteral("%1 (%2 rows)").arg(QString::fromUtf8(sqlite3_sql(st))).arg(steps);
        return 0;
    }
    sqlite3* m_db;
};

struct Book {
    TestEnv env;
    qint64 customer = 0;
    qint64 supplier = 0;
    qint64 cash = 0;
    qint64 rice = 0;

    Book()
    {
        customer = env.insert("accounts", Row{{"name", "Ravi"}, {"type", "Customer"}});
        supplier = env.insert("accounts", Row{{"name", "Kisan Mills"}, {"type", "Supplier"}});
        cash = env.insert("accounts", Row{{"name", "Cash"}, {"type", "Cash"}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"sale_price", 40.0}});
        // 500 in stock leaves ample room for the one to three units the documents move.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 500.0}});
        // Other documents' rows, on an account of their own: what an edit or
        // delete must step past unseen.
        const qint64 other = env.insert("accounts", Row{{"name", "Others"}, {"type", "Customer"}});
        // A prefix that yields i from 1 to 3000; the INSERT is appended straight to it, so the
        // closing space matters.
        const QString others = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                                   .arg(kOthers);
        const QString account = QString::number(other);
        // Ids run from 100001 to 103000. The child rows below are built from the same i, so they
        // point at these parents without looking them up.
        env.exec(others + "INSERT INTO transactions (id, tenant_id, account_id, type, date, invoice_no, total_amount, "
                          "amount_paid) SELECT 100000 + i, 1, " + account + ", 'Sale', '2026-03-01', 'OLD-' || i, 10, 10 FROM n");
        env.exec(others + "INSERT INTO transaction_items (transaction_id, quantity, rate, amount) "
                          "SELECT 100000 + i, 1, 10, 10 FROM n");
        // The cross join gives four rows for each i, one for each ref_type, so each ledger holds
        // 12000 rows of other documents. The table name is spliced into the text because SQL
        // cannot bind it as a parameter.
        for (const char* table : {"ledgers", "party_ledgers"})
            env.exec(others + QStringLiteral("INSERT INTO %1 (tenant_id, account_id, date, ref_type, ref_id, debit, credit) "
                                             "SELECT 1, %2, '2026-03-01', ref_type, 100000 + i, 10, 0 FROM n, "
                                             "(SELECT 'Sale' AS ref_type UNION ALL SELECT 'Receipt' UNION ALL "
                                             "SELECT 'Purchase' UNION ALL SELECT 'Voucher')")
                                  .arg(QLatin1String(table), account));
        env.exec(others + "INSERT INTO vouchers (id, tenant_id, type, date, ref_no) "
                          "SELECT 100000 + i, 1, 'Receipt', '2026-03-01', 'OLD-' || i FROM n");
        env.exec(others + "INSERT INTO voucher_entries (voucher_id, account_id, type, amount) "
                          "SELECT 100000 + i, " + account + ", 'Cr', 10 FROM n");
    }

    template <typename Work>
    Outcome run(Work work)
    {
        return env.db([&](DatabaseHandle& db) { return work(db); });
    }

    // Comes to 2 x 40 = 80. Without a saleId it is a new sale; an edit starts from the same entry
    // and sets the id.
    SaleService::SaleEntry sale(double received = 0)
    {
        SaleService::SaleEntry e;
        e.accountId = customer;
        e.date = QDate(2026, 4, 2);
        e.paymentMethod = received > 0 ? QStringLiteral("Cash") : QStringLiteral("Credit");
        e.amountReceived = Money::fromRupees(received);
        e.items = {Documents::ItemEntry{rice, 2, 40, 0}};
        return e;
    }
    // Comes to 3 x 30 = 90, on the supplier's account.
    PurchaseService::PurchaseEntry purchase(double paid = 0)
    {
        PurchaseService::PurchaseEntry e;
        e.accountId = supplier;
        e.date = QDate(2026, 4, 2);
        e.paymentMethod = paid > 0 ? QStringLiteral("Cash") : QStringLiteral("Credit");
        e.amountPaid = Money::fromRupees(paid);
        e.items = {PurchaseService::PurchaseItem{rice, 3, 30, 0}};
        return e;
    }
    // The type also picks the party: a sale return goes to the customer, another type to the
    // supplier.
    ReturnService::ReturnEntry note(const QString& type)
    {
        ReturnService::ReturnEntry e;
        e.accountId = type == ReturnService::kSaleReturn ? customer : supplier;
        e.returnType = type;
        e.date = QDate(2026, 4, 3);
        e.items = {Documents::ItemEntry{rice, 1, 40, 0}};
        return e;
    }
    // The same amount stands on opposite sides of the two lines, so the voucher balances.
    // QString::number keeps six significant digits, ample for the 70 and 90 used here.
    VoucherService::VoucherEntry voucher(double amount)
    {
        VoucherService::VoucherEntry e;
        e.type = QStringLiteral("Receipt");
        e.date = QDate(2026, 4, 4);
        e.lines = {VoucherService::VoucherLine{cash, {}, QString::number(amount), QStringLiteral("0")},
                   VoucherService::VoucherLine{customer, {}, QStringLiteral("0"), QString::number(amount)}};
        return e;
    }
    QuotationService::QuotationEntry quotation()
    {
        QuotationService::QuotationEntry e;
        e.accountId = customer;
        e.date = QDate(2026, 4, 2);
        e.items = {QuotationService::QuotationItem{rice, 2, 40, 0}};
        return e;
    }
};

// A document made first, then the edit or delete that is watched.
struct Road {
    // Runs before the watch exists, so its scans are not counted. Returns the id handed on to
    // change.
    std::function<qint64(Book&)> make;
    // Must work through the handle it is given, as that is the connection being watched.
    std::function<Outcome(Book&, DatabaseHandle&, qint64)> change;
};

// Logs the reason for a failure and leaves the stopping to the test's check that the id is above
// zero.
qint64 madeId(const Outcome& o)
{
    if (!o.isDone())
        qWarning("The document was not made: %s", qPrintable(o.message));
    return o.id;
}

// Of the 80 billed, 20 comes with the sale and 30 by a later receipt, leaving 30 due. The change
// then has both kinds of payment to deal with.
qint64 saleWithReceipt(Book& b)
{
    const qint64 id = madeId(b.run([&](DatabaseHandle& db) { return SaleService::saveSale(db, b.sale(20), kTenant); }));
    b.run([&](DatabaseHandle& db) {
        return SaleService::receivePayment(db, id, Money::fromRupees(30), kTenant, QDate(2026, 4, 5));
    });
    return id;
}

// Of the 90 billed, 20 is paid at once and 30 later, leaving 40 due.
qint64 purchaseWithPayment(Book& b)
{
    const qint64 id =
        madeId(b.run([&](DatabaseHandle& db) { return PurchaseService::savePurchase(db, b.purchase(20), kTenant); }));
    b.run([&](DatabaseHandle& db) {
        return PurchaseService::payPurchase(db, id, Money::fromRupees(30), kTenant, QDate(2026, 4, 5));
    });
    return id;
}

qint64 savedNote(Book& b, const QString& type)
{
    return madeId(b.run([&](DatabaseHandle& db) { return ReturnService::saveReturn(db, b.note(type), kTenant); }));
}

} // namespace

// Lets QFETCH carry a Road through a test data column. It has to stand at global scope, after the
// type is complete.
Q_DECLARE_METATYPE(Road)

class TestDocumentReach : public QObject {
    Q_OBJECT

private slots:
    void noEditOrDeleteWalksTheBook_data()
    {
        QTest::addColumn<Road>("road");
        QTest::newRow("sale edited") << Road{saleWithReceipt, [](Book& b, DatabaseHandle& db, qint64 id) {
            // The edit raises the bill from 80 to 3 x 40 = 120 and the money received with it from
            // 20 to 50, while the later receipt of 30 exists.
            SaleService::SaleEntry e = b.sale(50);
            e.saleId = id;
            e.items.first().quantity = 3;
            return SaleService::saveSale(db, e, kTenant);
        }};
        QTest::newRow("sale with a receipt deleted") << Road{saleWithReceipt, [](Book&, DatabaseHandle& db, qint64 id) {
            return SaleService::deleteSale(db, id, kTenant);
        }};
        QTest::newRow("overpaid sale deleted") << Road{[](Book& b) {
            const qint64 id = saleWithReceipt(b);
            b.run([&](DatabaseHandle& db) {
                // With 30 still due, a receipt of 100 is 70 more than the bill.
                return SaleService::receivePayment(db, id, Money::fromRupees(100), kTenant, QDate(2026, 4, 6));
            });
            return id;
        }, [](Book&, DatabaseHandle& db, qint64 id) { return SaleService::deleteSale(db, id, kTenant); }};
        QTest::newRow("POS sale voided") << Road{[](Book& b) {
            // Receiving 80 pays the 2 x 40 bill in full.
            const qint64 id = madeId(b.run([&](DatabaseHandle& db) { return SaleService::saveSale(db, b.sale(80), kTenant); }));
            // Marked as a counter sale directly in the table, since the sale was made through
            // saveSale and not through a checkout.
            b.env.exec(QStringLiteral("UPDATE transactions SET is_pos = 1 WHERE id = %1").arg(id));
            return id;
        }, [](Book&, DatabaseHandle& db, qint64 id) { return PosService::voidSale(db, id, kTenant); }};
        QTest::newRow("purchase edited") << Road{purchaseWithPayment, [](Book& b, DatabaseHandle& db, qint64 id) {
            // The bill goes from 90 to 3 x 35 = 105, and the money paid with it from 20 to 10.
            PurchaseService::PurchaseEntry e = b.purchase(10);
            e.purchaseId = id;
            e.items.first().rate = 35;
            return PurchaseService::savePurchase(db, e, kTenant);
        }};
        QTest::newRow("purchase with a payment deleted") << Road{purchaseWithPayment, [](Book&, DatabaseHandle& db, qint64 id) {
            return PurchaseService::deletePurchase(db, id, kTenant);
        }};
        QTest::newRow("credit note edited") << Road{[](Book& b) { return savedNote(b, ReturnService::kSaleReturn); },
                                                    [](Book& b, DatabaseHandle& db, qint64 id) {
            ReturnService::ReturnEntry e = b.note(ReturnService::kSaleReturn);
            e.returnId = id;
            // Doubles the note from 40 to 80.
            e.items.first().quantity = 2;
            return ReturnService::saveReturn(db, e, kTenant);
        }};
        QTest::newRow("credit note deleted") << Road{[](Book& b) { return savedNote(b, ReturnService::kSaleReturn); },
                                                     [](Book&, DatabaseHandle& db, qint64 id) {
            return ReturnService::deleteReturn(db, id, kTenant);
        }};
        QTest::newRow("debit note deleted") << Road{[](Book& b) { return savedNote(b, ReturnService::kPurchaseReturn); },
                                                    [](Book&, DatabaseHandle& db, qint64 id) {
            return ReturnService::deleteReturn(db, id, kTenant);
        }};
        QTest::newRow("voucher edited") << Road{[](Book& b) {
            return madeId(b.run([&](DatabaseHandle& db) { return VoucherService::postVoucher(db, b.voucher(70), kTenant); }));
        }, [](Book& b, DatabaseHandle& db, qint64 id) {
            VoucherService::VoucherEntry e = b.voucher(90);
            e.id = id;
            return VoucherService::postVoucher(db, e, kTenant);
        }};
        QTest::newRow("quotation edited") << Road{[](Book& b) {
            return madeId(b.run([&](DatabaseHandle& db) { return QuotationService::saveQuotation(db, b.quotation(), kTenant); }));
        }, [](Book& b, DatabaseHandle& db, qint64 id) {
            // The content is the same as first saved; the id alone makes this an edit.
            QuotationService::QuotationEntry e = b.quotation();
            e.quotationId = id;
            return QuotationService::saveQuotation(db, e, kTenant);
        }};
    }
    void noEditOrDeleteWalksTheBook()
    {
        QFETCH(Road, road);
        Book book;
        const qint64 id = road.make(book);
        QVERIFY(id > 0);
        // Declared outside the lambda because the watch, and its list with it, is gone when the
        // lambda returns.
        QStringList walked;
        const Outcome o = book.run([&](DatabaseHandle& db) {
            // Needs a name: an unnamed temporary would be destroyed at the end of this line,
            // before the change ran.
            const ScanWatch watch(db.raw());
            const Outcome changed = road.change(book, db, id);
            walked = watch.walked;
            return changed;
        });
        // Checked before the scans: a change refused early would run few statements, and an empty
        // list would then prove nothing.
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QVERIFY2(walked.isEmpty(), qPrintable(walked.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestDocumentReach)
#include "tst_document_reach.moc"
