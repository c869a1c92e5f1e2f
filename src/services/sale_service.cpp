#include "services/sale_service.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/money.h"
#include "services/posting.h"

#include <QDebug>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

using namespace Documents;

namespace SaleService {

namespace {

QVariant orNull(const QVariant& id)
{
    const auto value = idOf(id);
    return value ? QVariant(*value) : QVariant();
}

DocumentInput calculatorInput(const SaleEntry& entry)
{
    return entryInput(entry.items, entry.charges, entry.isGstBill);
}

} // namespace

Documents::Totals saleTotals(const SaleEntry& entry)
{
    return computeTotals(calculatorInput(entry));
}

QString checkSale(const SaleEntry& entry)
{
    if (!idOf(entry.accountId))
        return QStringLiteral("Please select a Customer");
    if (const QString problem = itemsProblem(entry.items); !problem.isEmpty())
        return problem;
    if (const QString problem = chargesProblem(entry.charges); !problem.isEmpty())
        return problem;
    Bounds::Check received;
    received.amount(entry.amountReceived);
    if (!received.ok())
        return received.problem();
    return boundsProblem(calculatorInput(entry));
}

Outcome saveSale(DatabaseHandle& db, const SaleEntry& entry, qint64 tenantId)
{
    const QString refusal = checkSale(entry);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);

    try {
        const Totals totals = saleTotals(entry);
        const QString invoiceNo = numberOrNew(entry.invoiceNo, QStringLiteral("INV-"));
        return db.inTransaction([&](DatabaseHandle& tx) {
            Posting::Document doc = Posting::documentOf(
                tx, tenantId, Posting::saleKind(), totals,
                {entry.accountId, entry.date, invoiceNo, entry.isGstBill, entry.paymentMethod, entry.amountReceived,
                 entry.items, entry.charges});
            doc.header.insert(QStringLiteral("commission_account_id"), orNull(entry.commissionAccountId));
            doc.header.insert(QStringLiteral("is_pos"), 0);
            if (entry.saleId) {
                if (const QString bad = Posting::editRefusal(tx, *entry.saleId); !bad.isEmpty())
                    return Outcome::refused(bad);
            }
            const qint64 saleId = Posting::post(tx, tenantId, doc, entry.saleId);
            return Outcome::done(saleId, invoiceNo);
        });
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("Offline Sale Save Error: ") + message;
        return Outcome::failed(message);
    }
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

// "+t.type" keeps the planner on the table's own id order: reading backwards
// needs no sort, which costs more than skipping the other documents' rows,
// and a page after an id starts right there.
const char* const kListingSelect =
    "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
    "a.name AS party_name FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
    "WHERE +t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL)";

// The search's own rule, lower-cased as Qt lowers (SQLite's lower() knows
// ASCII alone): kestro_contains(text, lowered query).
void containsLowered(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* hay = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* needle = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!needle || !*needle) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (!hay) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const QByteArrayView h(hay, sqlite3_value_bytes(argv[0]));
    const QByteArrayView n(needle, sqlite3_value_bytes(argv[1]));
    bool ascii = true;
    for (char c : h)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii) {
        // ASCII lowers to ASCII, so a byte compare folding A-Z is the same rule.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        const auto hit = std::search(h.begin(), h.end(), n.begin(), n.end(),
                                     [&lower](char a, char b) { return lower(a) == b; });
        sqlite3_result_int(ctx, hit != h.end() ? 1 : 0);
        return;
    }
    sqlite3_result_int(ctx, QString::fromUtf8(h).toLower().contains(QString::fromUtf8(n)) ? 1 : 0);
}

sqlite3_stmt* prepareListing(DatabaseHandle& db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db.raw(), sql.constData(), int(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK && sql.contains("kestro_contains")) {
        // Registered on first use: a registration expires every prepared statement.
        sqlite3_finalize(st);
        st = nullptr;
        sqlite3_create_function_v2(db.raw(), "kestro_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &containsLowered, nullptr, nullptr, nullptr);
        rc = sqlite3_prepare_v2(db.raw(), sql.constData(), int(sql.size()), &st, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db.raw()));
        sqlite3_finalize(st);
        throw DatabaseError(message);
    }
    return st;
}

// Streamed straight from the statement: no row maps.
QVector<SaleListing> readListings(DatabaseHandle& db, sqlite3_stmt* st, qsizetype expected)
{
    auto text = [st](int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, column)) : QString();
    };
    // Amounts are read as the lenient reader would: text that is no number is 0.
    auto number = [st, &text](int column) {
        switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, column);
        case SQLITE_TEXT:
            return Format::readNumber(text(column));
        default:
            return 0.0;
        }
    };
    QVector<SaleListing> sales;
    sales.reserve(expected);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        SaleListing s;
        s.id = sqlite3_column_int64(st, 0);
        s.invoiceNo = text(1);
        s.date = text(2);
        s.totalAmount = number(3);
        s.amountPaid = number(4);
        if (sqlite3_column_type(st, 5) == SQLITE_INTEGER)
            s.accountId = qint64(sqlite3_column_int64(st, 5));
        else if (sqlite3_column_type(st, 5) != SQLITE_NULL)
            s.accountId = text(5);
        s.paymentMethod = text(6);
        s.partyName = text(7);
        sales.append(std::move(s));
    }
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db.raw()));
    sqlite3_finalize(st);
    if (!error.isEmpty())
        throw DatabaseError(error);
    return sales;
}

} // namespace

QVector<SaleListing> loadSalesRegister(DatabaseHandle& db)
{
    static const QByteArray sql = QByteArray(kListingSelect) + " ORDER BY t.id DESC";
    return readListings(db, prepareListing(db, sql), 0);
}

SalesPage loadSalesPage(DatabaseHandle& db, const QString& query, std::optional<qint64> beforeId, int limit)
{
    QByteArray sql = kListingSelect;
    if (beforeId)
        sql += " AND t.id < ?1";
    if (!query.isEmpty())
        sql += " AND (kestro_contains(a.name, ?2) OR kestro_contains(t.invoice_no, ?2))";
    sql += " ORDER BY t.id DESC LIMIT ?3";
    sqlite3_stmt* st = prepareListing(db, sql);
    if (beforeId)
        sqlite3_bind_int64(st, 1, *beforeId);
    const QByteArray lowered = query.toLower().toUtf8();
    if (!query.isEmpty())
        sqlite3_bind_text(st, 2, lowered.constData(), int(lowered.size()), SQLITE_TRANSIENT);
    const int window = qMax(1, limit);
    // One row past the window tells whether more follow.
    sqlite3_bind_int(st, 3, window + 1);
    SalesPage page;
    page.sales = readListings(db, st, window + 1);
    page.more = page.sales.size() > window;
    if (page.more)
        page.sales.resize(window);
    return page;
}

bool matchesSearch(const SaleListing& sale, const QString& query)
{
    const QString q = query.toLower();
    return sale.partyName.toLower().contains(q) || sale.invoiceNo.toLower().contains(q);
}

Outcome receivePayment(DatabaseHandle& db, qint64 saleId, double amount, qint64 tenantId, const QDate& today)
{
    return recordPayment(db, saleReceipt(), saleId, amount, tenantId, today);
}

Outcome deleteSale(DatabaseHandle& db, qint64 saleId, qint64 tenantId)
{
    try {
        return db.inTransaction([&](DatabaseHandle& tx) {
            const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {saleId});
            if (stored.isEmpty())
                return Outcome::done(saleId);
            const Row& sale = stored.first();
            // Undoing an Inf would wipe the real stock and balance.
            if (const QString bad = storedProblem(tx, sale, saleId); !bad.isEmpty())
                return Outcome::refused(bad);
            removeSale(tx, tenantId, sale, saleId);
            return Outcome::done(saleId);
        });
    } catch (const std::exception& e) {
        return Outcome::failed(QString::fromUtf8(e.what()));
    }
}

} // namespace SaleService
