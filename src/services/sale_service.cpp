#include "services/sale_service.h"

#include "services/bill_payments.h"
#include "services/bounds.h"
#include "services/format.h"
#include "services/money.h"
#include "services/posting.h"
#include "services/register_page.h"
#include "services/plain_date.h"
#include "services/saving.h"
#include "services/stored_value.h"

#include <sqlite3.h>

#include <cmath>

using namespace Documents;

namespace SaleService {

namespace {

DocumentInput calculatorInput(const SaleEntry& entry)
{
    return entryInput(entry.items, entry.charges, entry.isGstBill);
}

Reading readSale(const SaleEntry& entry)
{
    return readBill(entry, entry.amountReceived, QStringLiteral("INV-"), QStringLiteral("Please select a Customer"));
}

} // namespace

Documents::Totals saleTotals(const SaleEntry& entry)
{
    return computeTotals(calculatorInput(entry));
}

QString checkSale(const SaleEntry& entry)
{
    return readSale(entry).problem;
}

Outcome saveSale(DatabaseHandle& db, const SaleEntry& entry, qint64 tenantId)
{
    const Reading sale = readSale(entry);
    return Saving::save(db, sale.problem, QStringLiteral("Offline Sale Save Error: "), [&](DatabaseHandle& tx) {
        const QString invoiceNo = sale.number;
        Posting::Document doc = Posting::documentOf(tx, tenantId, Posting::saleKind(), sale);
        doc.header.insert(QStringLiteral("commission_account_id"), StoredValue::idOrNull(entry.commissionAccountId));
        doc.header.insert(QStringLiteral("is_pos"), 0);
        // Only a sale is edited here: a bill or note of another kind would be
        // taken off whole, its later payments' lines without their money.
        Posting::Stored stored;
        if (entry.saleId) {
            if (const QString bad = Posting::editRefusal(tx, *entry.saleId, {Posting::saleKind().type}, &stored);
                !bad.isEmpty())
                return Outcome::refused(bad);
        }
        QStringList made;
        const qint64 saleId = Posting::post(tx, tenantId, doc, entry.saleId, &made, entry.saleId ? &stored : nullptr);
        Outcome done = Outcome::done(saleId, invoiceNo);
        done.notice = Posting::madeNotice(made);
        return done;
    });
}

std::optional<StoredSale> loadSale(DatabaseHandle& db, qint64 saleId)
{
    const Rows header = db.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {saleId});
    if (header.isEmpty())
        return std::nullopt;
    return StoredSale{
        header.first(),
        db.queryTable(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {saleId},
                      QStringLiteral("id")),
        db.queryTable(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {saleId},
                      QStringLiteral("id")),
    };
}

namespace {

// Read along the index of the register's own rows, in id order: no sort,
// and no POS sale or purchase walked past (the filter repeats the index's
// own condition, which lets SQLite use it).
const RegisterPage::Listing& listing()
{
    static const RegisterPage::Listing l{
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
        "a.name AS party_name FROM transactions t INDEXED BY idx_transactions_invoice_sales "
        "LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL)",
        "t.id",
        {"a.name", "t.invoice_no"},
        {RegisterPage::kDocumentNumbers, RegisterPage::kDocumentsOfParties},
        // The newest sales along the table: where they are the newest rows,
        // as in a shop that bills at its desk, no index seek per row.
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
        "a.name AS party_name FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE +t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL)"};
    return l;
}

// Straight from the statement: no row maps.
SaleListing saleListing(sqlite3_stmt* row)
{
    auto text = [row](int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(row, column)) : QString();
    };
    auto number = [row](int column) { return DatabaseHandle::numberAt(row, column); };
    SaleListing s;
    s.id = sqlite3_column_int64(row, 0);
    s.invoiceNo = text(1);
    s.date = text(2);
    s.totalAmount = number(3);
    s.amountPaid = number(4);
    if (sqlite3_column_type(row, 5) == SQLITE_INTEGER)
        s.accountId = qint64(sqlite3_column_int64(row, 5));
    else if (sqlite3_column_type(row, 5) != SQLITE_NULL)
        s.accountId = text(5);
    s.paymentMethod = text(6);
    s.partyName = text(7);
    return s;
}

} // namespace

SalesPage loadSalesPage(DatabaseHandle& db, const QString& query, std::optional<qint64> beforeId, int limit)
{
    const int window = qMax(1, limit);
    SalesPage page;
    page.sales.reserve(window + 1);
    RegisterPage::readWindow(db, listing(), query, beforeId, window + 1, {},
                             {{}, [&page](sqlite3_stmt* row) { page.sales.append(saleListing(row)); },
                              [&page] { page.sales.clear(); }});
    page.more = RegisterPage::trimToWindow(page.sales, window);
    return page;
}

RegisterPage::Window loadSalesWindow(DatabaseHandle& db, const QString& query, std::optional<qint64> beforeId, int limit)
{
    const int window = qMax(1, limit);
    RegisterPage::Window out;
    const QStringList columns{QStringLiteral("id"),         QStringLiteral("invoice_no"),
                              QStringLiteral("date"),       QStringLiteral("total_amount"),
                              QStringLiteral("amount_paid"), QStringLiteral("account_id"),
                              QStringLiteral("payment_method"), QStringLiteral("party_name")};
    // A sale's number is its own: looking for it among the window's others
    // only costs.
    const auto table = [&columns] {
        RowTable t(columns);
        t.holdTextsAsMet(1);
        return t;
    };
    out.rows = table();
    qsizetype count = 0;
    // Each cell is asked of the statement once and read through its value:
    // a question of the statement costs more than one of a value.
    constexpr int kCells = 8;
    sqlite3_value* cell[kCells];
    int kind[kCells];
    // A text as the listing holds it: a null stays a null string.
    const auto text = [&](int column) {
        if (kind[column] == SQLITE_NULL) {
            out.rows.appendValue(QString());
            return;
        }
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(cell[column]));
        out.rows.appendText(p, sqlite3_value_bytes(cell[column]));
    };
    // A number as DatabaseHandle::numberAt reads it.
    const auto number = [&](int column) {
        switch (kind[column]) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return sqlite3_value_double(cell[column]);
        case SQLITE_TEXT:
            return Format::readNumber(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(cell[column])),
                                                        sqlite3_value_bytes(cell[column])));
        default: return 0.0;
        }
    };
    const RegisterPage::WindowSink sink{
        {},
        [&](sqlite3_stmt* row) {
            // One row past the window tells that more follow.
            if (++count > window) {
                out.more = true;
                return;
            }
            for (int c = 0; c < kCells; ++c) {
                cell[c] = sqlite3_column_value(row, c);
                kind[c] = sqlite3_value_type(cell[c]);
            }
            out.rows.appendInteger(sqlite3_value_int64(cell[0]));
            text(1);
            text(2);
            out.rows.appendReal(number(3));
            out.rows.appendReal(number(4));
            switch (kind[5]) {
            case SQLITE_INTEGER: out.rows.appendInteger(sqlite3_value_int64(cell[5])); break;
            case SQLITE_NULL: out.rows.appendNull(); break;
            default: text(5);
            }
            text(6);
            text(7);
        },
        [&] {
            out.rows = table();
            out.more = false;
            count = 0;
        }};
    RegisterPage::readWindow(db, listing(), query, beforeId, window + 1, {}, sink);
    return out;
}

Outcome receivePayment(DatabaseHandle& db, qint64 saleId, Money amount, qint64 tenantId, const QDate& today,
                       const QString& method)
{
    return BillPayments::recordPayment(db, BillPayments::saleReceipt(), saleId, amount, tenantId, today, method);
}

Outcome deleteSale(DatabaseHandle& db, qint64 saleId, qint64 tenantId)
{
    return Saving::remove(db, QString(), QStringLiteral("Offline Sale Delete Error: "), [&](DatabaseHandle& tx) -> Outcome {
        const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {saleId});
        if (stored.isEmpty())
            return Outcome::done(saleId);
        const Row& sale = stored.first();
        // Undoing an Inf would wipe the real stock and balance.
        const Rows items = Posting::storedItems(tx, saleId);
        if (const QString bad = storedProblem(sale, items); !bad.isEmpty())
            return Outcome::refused(bad);
        Posting::remove(tx, tenantId, sale, saleId, &items);
        return Outcome::done(saleId);
    });
}

} // namespace SaleService
