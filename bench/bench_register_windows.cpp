// Every register (the sales register first) read a window at a time, over n rows of its own (10,000
// parties and products beside them): the first rows painted from the
// screen's opening, a common and a rare search's first matches painted from
// the end of the pause, and memory, beside the best plain SQL of the same
// rows. BM_RegisterWhole reads every row before showing any, as the
// registers did before they read windows (the before side of the figures;
// for the registers read only by windows, every window in turn);
// search_*_scan_ms time the searches as a full read, as before the trigram
// indexes, and BM_AdvanceTotals the advances' totals with and without their
// covering index.
#include "bench_fixture.h"
#include "bench_ledger_window.h"
#include "bench_sql_forms.h"
#include "services/account_register.h"
#include "services/challan_service.h"
#include "services/inventory_service.h"
#include "services/local_db_service.h"
#include "services/mandi_service.h"
#include "services/manufacturing_service.h"
#include "services/order_service.h"
#include "services/pos_service.h"
#include "services/product_service.h"
#include "services/purchase_service.h"
#include "services/register_page.h"
#include "services/quotation_service.h"
#include "services/return_service.h"
#include "services/sale_service.h"
#include "services/voucher_service.h"
#include "support/account_oracle.h"
#include "support/inventory_oracle.h"
#include "support/mandi_oracle.h"
#include "support/manufacturing_oracle.h"
#include "support/pos_oracle.h"
#include "support/product_oracle.h"
#include "support/voucher_oracle.h"
#include "views/accounting/vouchers_screen.h"
#include "views/inventory/adjustments_screen.h"
#include "views/inventory/batches_list_screen.h"
#include "views/inventory/job_works_screen.h"
#include "views/inventory/manufacturing_processings_screen.h"
#include "views/inventory/transfers_screen.h"
#include "views/inventory/work_orders_screen.h"
#include "views/mandi/arhtiya_advances_list_screen.h"
#include "views/mandi/brokerage_screen.h"
#include "views/mandi/weighbridge_screen.h"
#include "views/masters/accounts_screen.h"
#include "views/masters/products_screen.h"
#include "views/pos/pos_history_screen.h"
#include "views/purchases/purchases_screen.h"
#include "views/sales/challans_screen.h"
#include "views/sales/orders_screen.h"
#include "views/sales/quotations_list_screen.h"
#include "views/sales/returns_screen.h"
#include "views/sales/sales_screen.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Bench;

std::string numbered(const char* prefix, int i)
{
    char text[48];
    // Pads to seven digits: INV and 7 give INV-0000007. A longer number keeps all its digits, so
    // 10000000 gives INV-10000000. That keeps a full number such as INV-0000007 from matching as
    // part of another row's number, which the rare searches rely on.
    std::snprintf(text, sizeof text, "%s-%07d", prefix, i);
    return text;
}

// 10,000 parties, products, godowns' and users' worth of names the rows point at.
void fillMasters(sqlite3* db)
{
    // Ids run from 100001 to 110000, the range party() maps onto, and stay clear of id 7, which
    // some fills use for their one rare row.
    Insert account(db, "INSERT INTO accounts (id, tenant_id, name, phone, type, account_group_id) "
                       "VALUES (?, 1, ?, ?, 'Customer', 11)");
    for (int i = 1; i <= 10000; ++i)
        account.row({sqlite3_int64(100000 + i), "Party " + std::to_string(i) + " Traders",
                     "98" + std::to_string(10000000 + i)});
    Insert product(db, "INSERT INTO products (id, tenant_id, name, unit, is_active) VALUES (?, 1, ?, 'Kg', 1)");
    for (int i = 1; i <= 10000; ++i)
        product.row({sqlite3_int64(100000 + i), "Product " + std::to_string(i)});
    Insert godown(db, "INSERT INTO godowns (id, tenant_id, name) VALUES (?, 1, ?)");
    for (int i = 1; i <= 100; ++i)
        godown.row({sqlite3_int64(1000 + i), "Godown " + std::to_string(i)});
    // Recipe i makes product 100000 + i, so the work orders register can reach a product name
    // through its recipe. Products must be filled before it for that join to find them.
    Insert bom(db, "INSERT INTO boms (id, tenant_id, name, product_id) VALUES (?, 1, ?, ?)");
    for (int i = 1; i <= 100; ++i)
        bom.row({sqlite3_int64(1000 + i), "Recipe " + std::to_string(i), sqlite3_int64(100000 + i)});
}
// Wraps round the 10,000 filled parties: 9999 gives 110000 and 10000 gives 100001 again. Row i
// therefore points at the party named i % 10000 + 1, and a book of 100,000 rows gives each party
// ten of them.
sqlite3_int64 party(int i) { return 100001 + i % 10000; }
sqlite3_int64 productOf(int i) { return 100001 + i % 10000; }

// One register: its rows, its screen, the best SQL of its first window and
// of a search's first window (with %Q standing for the query), its common
// and rare query (the rare one among the oldest rows: the search reads the
// whole register), and its whole read (every row before any is shown: its
// service's whole load, or every window one after another where the service
// reads it only by windows).
struct Case {
    const char* name;
    // Gets the open database and the number of rows to add. It runs after fillMasters, so it may
    // point at the masters' ids, and it may add a master row of its own for the rare query to
    // find.
    std::function<void(sqlite3*, int)> fill;
    std::function<QWidget*(QWidget*)> open;
    std::string windowSql;
    std::string searchSql;
    // Matches as a substring without regard to ASCII case. "party 12" finds Party 12, 120 to 129
    // and 1200 to 1299, which is 111 of the 10,000 parties, or 1,110 rows of a document book with
    // 100,000.
    std::string common;
    // Must match at least one row of the filled book, or BM_RegisterWindow marks the run as
    // failed.
    std::string rare;
    // Returns the number of rows read, which BM_RegisterWhole reports beside the time, so a load
    // that came back short shows in the figures.
    std::function<qsizetype(DatabaseHandle&)> whole;
};

std::string withQuery(std::string sql, const std::string& query)
{
    // Puts the query in place of each mark, so '%%Q%' becomes '%party 12%'. The search starts
    // again from the front after each replacement, so a query must not contain %Q itself, and as
    // it lands inside a quoted SQL string it must hold no single quote.
    for (size_t at; (at = sql.find("%Q")) != std::string::npos;)
        sql.replace(at, 2, query);
    return sql;
}

// The listing SELECT (ending in its WHERE) with its window, and with a LIKE search over `columns`.
std::pair<std::string, std::string> sqlOf(const std::string& select, const std::string& key,
                                          const std::vector<std::string>& columns)
{
    // Asks for one row more than the 200 that the program's pages are asked for in firstWindowOf.
    // The key must be the id, so that descending order puts the newest rows first.
    const std::string order = " ORDER BY " + key + " DESC LIMIT 201";
    // The search is joined on with AND, so the listing must already end in a complete condition;
    // listings with nothing to filter by end in WHERE 1 for this reason. At least one column is
    // needed, as empty brackets are not valid SQL.
    std::string search = " AND (";
    for (size_t i = 0; i < columns.size(); ++i)
        search += (i ? " OR " : "") + columns[i] + " LIKE '%%Q%'";
    return {select + order, select + search + ")" + order};
}

template <typename Screen>
std::function<QWidget*(QWidget*)> screenOf()
{
    // The widget is created with the parent passed in, so Qt deletes it together with that parent
    // if it has not been deleted before.
    return [](QWidget* parent) { return new Screen(parent); };
}

template <typename Read>
std::function<qsizetype(DatabaseHandle&)> sizeOf(Read read)
{
    // Fits a loader that needs nothing but the database and whose result has size(). Loaders that
    // also want the current time, such as those of advances and batches, are wrapped in a lambda
    // at their case instead.
    return [read](DatabaseHandle& db) { return qsizetype(read(db).size()); };
}

// A register the service reads only by windows: every window, one after another.
std::function<qsizetype(DatabaseHandle&)> windowsOf(Bench::WindowReader read)
{
    return [read](DatabaseHandle& db) { return Bench::everyWindow(db, read).size(); };
}

// Adds a case to `c`, its window and search SQL made from the listing.
auto caseAdder(std::vector<Case>& c)
{
    // The returned function holds the vector by reference, so it must not outlive it. Cases are
    // appended in the order of the calls, and that order gives each register the index it is known
    // by everywhere else.
    return [&c](const char* name, std::function<void(sqlite3*, int)> fill, std::function<QWidget*(QWidget*)> open,
                const std::string& select, const std::string& key, const std::vector<std::string>& columns,
                std::string common, std::string rare, std::function<qsizetype(DatabaseHandle&)> whole) {
        const auto [window, search] = sqlOf(select, key, columns);
        c.push_back({name, std::move(fill), std::move(open), window, search, std::move(common), std::move(rare),
                     std::move(whole)});
    };
}

// The fill of a register of documents in `transactions`.
std::function<void(sqlite3*, int)> documents(const char* type, int isPos, const char* prefix)
{
    // Captures the two pointers and not their text, so type and prefix must live as long as the
    // case does. The callers pass string literals, which last for the whole program.
    return [type, isPos, prefix](sqlite3* db, int n) {
        Insert t(db, "INSERT INTO transactions (tenant_id, type, is_pos, account_id, invoice_no, date, total_amount, "
                     "amount_paid, payment_method) VALUES (1, ?, ?, ?, ?, '2026-01-05', ?, 0, 'Credit')");
        // Totals run from 1000 to 1096 and repeat every 97 rows, while parties repeat every
        // 10,000, so one party's rows do not share a single amount.
        for (int i = 1; i <= n; ++i)
            t.row({std::string(type), sqlite3_int64(isPos), party(i), numbered(prefix, i), 1000.0 + i % 97});
    };
}

void addDocumentCases(std::vector<Case>& c)
{
    auto add = caseAdder(c);
    add(
        "sales",
        [](sqlite3* db, int n) {
            // A tenth as many counter sales between them, which the register passes over.
            Insert t(db, "INSERT INTO transactions (tenant_id, type, is_pos, account_id, invoice_no, date, total_amount, "
                         "amount_paid, payment_method) VALUES (1, 'Sale', ?, ?, ?, '2026-01-05', ?, ?, 'Credit')");
            for (int i = 1; i <= n; ++i) {
                // Every third sale is left unpaid and the others have 1000 paid. Sale 4 has a
                // total of 1004 and still owes 4, sale 97 has a total of 1000 and owes nothing, so
                // the register meets unpaid, part paid and settled rows.
                t.row({sqlite3_int64(0), party(i), numbered("INV", i), 1000.0 + i % 97, double(i % 3 ? 1000 : 0)});
                // The counter sale goes in straight after sales 10, 20 and so on. This spreads the
                // rows to be skipped through the whole id range, so every window has to step over
                // some, where a block at one end would touch few windows.
                if (i % 10 == 0)
                    t.row({sqlite3_int64(1), Value(), numbered("POS", i), 50.0, 50.0});
            }
        },
        screenOf<SalesScreen>(),
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
        "a.name AS party_name FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE +t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL)",
        "t.id", {"a.name", "t.invoice_no"}, "party 12", "INV-0000007",
        [](DatabaseHandle& db) { return qsizetype(Bench::everySale(db).size()); });
    // Ends at the bare WHERE, so whoever uses it has to add a condition before sqlOf appends its
    // AND or ORDER BY.
    const std::string txSelect = "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, "
                                 "t.payment_method, a.name AS party_name FROM transactions t "
                                 "LEFT JOIN accounts a ON t.account_id = a.id WHERE ";
    // The unary plus before t.type keeps SQLite from using an index for that term. It can then
    // walk the ids down from the newest and stop at the limit, with no sort, which is quick here
    // as all the filled documents are of the wanted type.
    add("purchases", documents("Purchase", 0, "PUR"), screenOf<PurchasesScreen>(), txSelect + "+t.type = 'Purchase'",
        "t.id", {"a.name", "t.invoice_no"}, "party 12", "PUR-0000007", windowsOf(&PurchaseService::loadPurchasesPage));
    add("pos history", documents("Sale", 1, "POS"), screenOf<PosHistoryScreen>(),
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.payment_method, t.created_at, t.account_id, "
        "a.name AS party_name, a.phone AS phone FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE t.is_pos = 1 AND t.type = 'Sale'",
        "t.id", {"t.invoice_no", "a.name", "t.payment_method"}, "party 12", "POS-0000007", sizeOf(&PosOracle::loadHistory));
    // The fill writes sales returns alone, while the listing accepts both kinds. A book that mixes
    // the two is made by fillUnderSales further down.
    add("returns", documents("Sale_Return", 0, "CN"), screenOf<ReturnsScreen>(),
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.type, a.name AS party_name FROM transactions t "
        "LEFT JOIN accounts a ON t.account_id = a.id WHERE +t.type IN ('Sale_Return', 'Purchase_Return')",
        "t.id", {"a.name", "t.invoice_no", "t.type"}, "party 12", "CN-0000007", windowsOf(&ReturnService::loadReturnsPage));
    add(
        "quotations",
        [](sqlite3* db, int n) {
            Insert q(db, "INSERT INTO quotations (tenant_id, account_id, quotation_no, date, total_amount, status) "
                         "VALUES (1, ?, ?, '2026-01-05', ?, 'Pending')");
            for (int i = 1; i <= n; ++i)
                q.row({party(i), numbered("QT", i), 500.0 + i % 13});
        },
        screenOf<QuotationsListScreen>(),
        "SELECT q.*, a.name AS party_name FROM quotations q LEFT JOIN accounts a ON q.account_id = a.id WHERE 1", "q.id",
        {"a.name", "q.quotation_no"}, "party 12", "QT-0000007", windowsOf(&QuotationService::loadQuotationsPage));
    add(
        "orders",
        [](sqlite3* db, int n) {
            Insert o(db, "INSERT INTO orders (tenant_id, account_id, type, order_no, date, status, total_amount) "
                         "VALUES (1, ?, ?, ?, '2026-01-05', 'Pending', ?)");
            // Odd rows are sales orders and even rows purchase orders. The type is one of the
            // searched columns, but neither query contains either word, so matches come from the
            // party name or the order number.
            for (int i = 1; i <= n; ++i)
                o.row({party(i), std::string(i % 2 ? "Sale" : "Purchase"), numbered("ORD", i), 700.0 + i % 11});
        },
        screenOf<OrdersScreen>(),
        "SELECT o.id, o.order_no, o.date, o.type, o.status, o.total_amount, a.name AS party_name FROM orders o "
        "LEFT JOIN accounts a ON o.account_id = a.id WHERE 1",
        "o.id", {"a.name", "o.order_no", "o.type"}, "party 12", "ORD-0000007", windowsOf(&OrderService::loadOrdersPage));
    // The searched columns repeat the COALESCE expressions of the listing, so a row is matched on
    // the value it shows, including the fallback to the invoice number or to Unknown Party.
    add(
        "challans",
        [](sqlite3* db, int n) {
            Insert ch(db, "INSERT INTO challans (tenant_id, account_id, challan_no, date, status, total_amount) "
                          "VALUES (1, ?, ?, '2026-01-05', 'Pending', ?)");
            for (int i = 1; i <= n; ++i)
                ch.row({party(i), numbered("DC", i), 300.0 + i % 7});
        },
        screenOf<ChallansScreen>(),
        "SELECT c.*, COALESCE(a.name, 'Unknown Party') AS party_name, COALESCE(c.challan_no, c.invoice_no, '-') AS "
        "challan_no FROM challans c LEFT JOIN accounts a ON c.account_id = a.id WHERE 1",
        "c.id", {"COALESCE(a.name, 'Unknown Party')", "COALESCE(c.challan_no, c.invoice_no, '-')"}, "party 12",
        "DC-0000007", windowsOf(&ChallanService::loadChallansPage));
}

// `n` vouchers, receipts with a journal every third, and their lines.
void fillVouchers(sqlite3* db, int n)
{
    // The voucher's id is given and not left to the database, because the entry lines written in
    // the same pass have to name it.
    Insert v(db, "INSERT INTO vouchers (id, tenant_id, type, date, ref_no, narration) VALUES (?, 1, ?, '2026-01-05', ?, ?)");
    Insert e(db, "INSERT INTO voucher_entries (voucher_id, account_id, type, amount) VALUES (?, ?, ?, ?)");
    for (int i = 1; i <= n; ++i) {
        const bool journal = i % 3 == 0;
        // The narration carries the number that the common search looks for, since this listing
        // does not show a party's name. Of each 10,000 vouchers, 111 have a narration that
        // contains "party 12".
        v.row({sqlite3_int64(i), std::string(journal ? "Journal" : "Receipt"), numbered("VCH", i),
               "Being amount of party " + std::to_string(i % 10000)});
        e.row({sqlite3_int64(i), party(i), std::string("Cr"), 250.0 + i % 9});
        // A journal gets a second line of the same amount on the next party, so its two sides
        // agree. Voucher 3 has 253 on Cr and 253 on Dr. The listing takes the larger of the two
        // side sums, 253, where adding the lines up would give 506.
        if (journal)
            e.row({sqlite3_int64(i), party(i + 1), std::string("Dr"), 250.0 + i % 9});
    }
}

void addBookCases(std::vector<Case>& c)
{
    auto add = caseAdder(c);
    add(
        "vouchers",
        [](sqlite3* db, int n) {
            fillVouchers(db, n);
        },
        screenOf<VouchersScreen>(),
        "SELECT v.id, v.date, v.ref_no, v.type, v.narration, v.posted_from, (SELECT MAX(s) FROM (SELECT SUM(e.amount) AS s "
        "FROM voucher_entries e WHERE e.voucher_id = v.id AND e.type IN ('Dr', 'Cr') GROUP BY e.type)) AS total_amount "
        "FROM vouchers v WHERE 1",
        "v.id", {"v.ref_no", "v.type", "v.narration"}, "party 12", "VCH-0000007", sizeOf(&VoucherOracle::loadRegister));
    add(
        "weighbridge",
        [](sqlite3* db, int n) {
            Insert w(db, "INSERT INTO weighbridge_slips (tenant_id, slip_no, vehicle_no, date, gross_weight, tare_weight, "
                         "net_weight) VALUES (1, ?, ?, '2026-01-05', 120, 20, 100)");
            // Slips name no party, so the common query goes by the vehicle number: "ab 12" matches
            // MH12 AB 12, and likewise 120 to 129 and 1200 to 1299. The MH12 at the front does not
            // match, as it lacks the letters and the space before it.
            for (int i = 1; i <= n; ++i)
                w.row({numbered("WB", i), "MH12 AB " + std::to_string(i % 10000)});
        },
        screenOf<WeighbridgeScreen>(),
        "SELECT w.id, w.slip_no, w.vehicle_no, w.date, w.date AS date_time, w.date_time AS picked_at, w.gross_weight, "
        "w.tare_weight, w.net_weight, w.transaction_id, COALESCE(NULLIF(TRIM(w.invoice_no), ''), t.invoice_no) AS "
        "invoice_no FROM weighbridge_slips w LEFT JOIN transactions t ON t.id = w.transaction_id WHERE 1",
        "w.id", {"w.slip_no", "w.vehicle_no"}, "ab 12", "WB-0000007", sizeOf(&WeighbridgeOracle::loadSlips));
    add(
        "brokerage",
        [](sqlite3* db, int n) {
            Insert b(db, "INSERT INTO brokerage (tenant_id, account_id, amount, date, type, notes) "
                         "VALUES (1, ?, ?, '2026-01-05', 'Payable', ?)");
            // Brokerage rows have no number of their own, so the lot number is written into the
            // notes. Searching LOT-0000007 then finds one row through the same COALESCE expression
            // that the listing shows as particulars.
            for (int i = 1; i <= n; ++i)
                b.row({party(i), 40.0 + i % 5, "Dalali on lot " + numbered("LOT", i)});
        },
        screenOf<BrokerageScreen>(),
        "SELECT b.*, CASE WHEN a.id IS NULL THEN 'Unknown Party' ELSE IFNULL(a.name, '') END AS party_name, "
        "COALESCE(b.notes, b.particulars, '') AS particulars FROM brokerage b LEFT JOIN accounts a ON a.id = b.account_id "
        "WHERE 1",
        "b.id", {"a.name", "COALESCE(b.notes, b.particulars, '')"}, "party 12", "LOT-0000007",
        [](DatabaseHandle& db) { return BrokerageOracle::loadRegister(db).size(); });
    add(
        "advances",
        [](sqlite3* db, int n) {
            Insert a(db, "INSERT INTO farmer_advances (tenant_id, account_id, advance_date, principal_amount, "
                         "interest_rate_monthly, status) VALUES (1, ?, ?, ?, 1.5, 'Active')");
            // Row 7 belongs to account 7, so the farmer's name can single it out, an advance
            // having no number to search by. Dates step through the 365 days of 2025 and start
            // over: row 364 falls on 31 December and row 365 on 1 January. The totals benchmark
            // later groups by these dates.
            for (int i = 1; i <= n; ++i)
                a.row({i == 7 ? sqlite3_int64(7) : party(i),
                       QDate(2025, 1, 1).addDays(i % 365).toString(Qt::ISODate).toStdString(), 10000.0 + i % 100});
            // The name has to be one that no filled party has, or the rare search would match more
            // than the single old row. OR REPLACE lets the insert go through even where id 7 is
            // already taken.
            Insert rare(db, "INSERT OR REPLACE INTO accounts (id, tenant_id, name, type) VALUES (7, 1, 'Rare Farmer', 'Farmer')");
            // The values stand in the SQL text, so there is nothing to bind and an empty row just
            // runs the statement once.
            rare.row({});
        },
        screenOf<ArhtiyaAdvancesListScreen>(),
        "SELECT a.id, a.advance_date, a.principal_amount, a.interest_rate_monthly, CASE WHEN p.id IS NULL THEN "
        "'Unknown Farmer' ELSE IFNULL(p.name, '') END, CASE WHEN p.id IS NULL THEN '' ELSE IFNULL(p.phone, '') END "
        "FROM farmer_advances a LEFT JOIN accounts p ON p.id = a.account_id WHERE a.status IS NOT 'Cleared'",
        "a.id", {"p.name", "p.phone"}, "party 12", "rare farmer",
        [](DatabaseHandle& db) { return AdvancesOracle::loadRegister(db, QDateTime::currentDateTime()).rows.size(); });
}

void addStockCases(std::vector<Case>& c)
{
    auto add = caseAdder(c);
    add(
        "adjustments",
        [](sqlite3* db, int n) {
            Insert a(db, "INSERT INTO adjustments (tenant_id, product_id, type, qty, date) VALUES (1, ?, 'Add', 2, "
                         "'2026-01-05T10:00:00')");
            // Adjustments have no number either, so row 7 alone points at product 7, named Rare
            // Seed below, and the rare query reaches it through the product join. The other rows
            // share the 10,000 filled products.
            for (int i = 1; i <= n; ++i)
                a.row({i == 7 ? sqlite3_int64(7) : productOf(i)});
            Insert rare(db, "INSERT OR REPLACE INTO products (id, tenant_id, name, is_active) VALUES (7, 1, 'Rare Seed', 1)");
            rare.row({});
        },
        screenOf<AdjustmentsScreen>(),
        "SELECT a.id, a.type, a.qty, a.date, p.name AS product_name, p.unit, u.name AS user_name FROM adjustments a "
        "LEFT JOIN products p ON a.product_id = p.id LEFT JOIN users u ON a.user_id = u.id WHERE 1",
        "a.id", {"p.name", "u.name"}, "product 12", "rare seed", sizeOf(&InventoryOracle::loadAdjustments));
    add(
        "transfers",
        [](sqlite3* db, int n) {
            Insert t(db, "INSERT INTO stock_transfers (id, tenant_id, date, from_godown_id, to_godown_id) "
                         "VALUES (?, 1, '2026-01-05', ?, ?)");
            Insert item(db, "INSERT INTO stock_transfer_items (transfer_id, product_id, qty) VALUES (?, ?, 5)");
            for (int i = 1; i <= n; ++i) {
                // The target is the godown after the source, wrapping from 1100 to 1001, so the
                // two differ. "godown 12" matches one godown of the hundred, which is the source
                // where i % 100 is 11 and the target where it is 10, so 2 transfers in 100 are
                // found. Row 7 goes from the rare godown to 1009.
                t.row({sqlite3_int64(i), sqlite3_int64(i == 7 ? 7 : 1001 + i % 100), sqlite3_int64(1001 + (i + 1) % 100)});
                // One line to a transfer, so the listing's subqueries show an item count of 1 and
                // a quantity of 5. They run once for each row returned, and their cost is part of
                // the SQL's time.
                item.row({sqlite3_int64(i), productOf(i)});
            }
            Insert rare(db, "INSERT OR REPLACE INTO godowns (id, tenant_id, name) VALUES (7, 1, 'Rare Store')");
            rare.row({});
        },
        screenOf<TransfersScreen>(),
        "SELECT t.id, t.date, u.name AS user_name, gf.name AS from_godown, gt.name AS to_godown, (SELECT COUNT(*) FROM "
        "stock_transfer_items x WHERE x.transfer_id = t.id) AS item_count, (SELECT TOTAL(x.qty) FROM stock_transfer_items x "
        "WHERE x.transfer_id = t.id) AS total_qty FROM stock_transfers t LEFT JOIN users u ON t.user_id = u.id "
        "LEFT JOIN godowns gf ON t.from_godown_id = gf.id LEFT JOIN godowns gt ON t.to_godown_id = gt.id WHERE 1",
        "t.id", {"gf.name", "gt.name"}, "godown 12", "rare store",
        [](DatabaseHandle& db) { return InventoryOracle::loadTransfers(db).size(); });
    add(
        "batches",
        [](sqlite3* db, int n) {
            Insert b(db, "INSERT INTO product_batches (tenant_id, product_id, batch_number, current_stock, expiry_date) "
                         "VALUES (1, ?, ?, 10, '2027-01-01')");
            // The batch number serves the rare query and the product name the common one, so the
            // two searches match on different tables of the join.
            for (int i = 1; i <= n; ++i)
                b.row({productOf(i), numbered("B", i)});
        },
        screenOf<BatchesListScreen>(),
        "SELECT b.*, p.name AS product_name, p.unit AS unit FROM product_batches b "
        "LEFT JOIN products p ON p.id = b.product_id WHERE 1",
        "b.id", {"p.name", "b.batch_number"}, "product 12", "B-0000007",
        [](DatabaseHandle& db) { return InventoryOracle::loadBatches(db, QDateTime::currentDateTime()).size(); });
}

void addMakingAndMasterCases(std::vector<Case>& c)
{
    auto add = caseAdder(c);
    add(
        "work orders",
        [](sqlite3* db, int n) {
            Insert w(db, "INSERT INTO manufacturing_work_orders (tenant_id, bom_id, work_order_no, target_quantity, status, "
                         "start_date) VALUES (1, ?, ?, 10, 'Draft', '2026-01-05')");
            // Orders share the hundred recipes in turn. "recipe 12" matches one recipe name, so 1
            // order in 100 is found: 1,000 rows in a book of 100,000.
            for (int i = 1; i <= n; ++i)
                w.row({sqlite3_int64(1001 + i % 100), numbered("WO", i)});
        },
        screenOf<WorkOrdersScreen>(),
        "SELECT w.*, b.name AS bom_name, p.name AS finished_good_name, w.target_quantity AS planned_quantity FROM "
        "manufacturing_work_orders w LEFT JOIN boms b ON b.id = w.bom_id LEFT JOIN products p ON p.id = b.product_id WHERE 1",
        "w.id", {"w.work_order_no", "b.name", "p.name"}, "recipe 12", "WO-0000007", sizeOf(&ManufacturingOracle::loadWorkOrders));
    add(
        "job works",
        [](sqlite3* db, int n) {
            Insert o(db, "INSERT INTO job_work_orders (id, tenant_id, account_id, challan_no, date_sent, status) "
                         "VALUES (?, 1, ?, ?, '2026-01-05', 'Pending')");
            Insert item(db, "INSERT INTO job_work_items (job_work_order_id, product_id, qty_sent) VALUES (?, ?, 5)");
            // Order and item are written in one pass under the same id. The listing reads the
            // order and its vendor and leaves the items out; they are there for the program's
            // reads.
            for (int i = 1; i <= n; ++i) {
                o.row({sqlite3_int64(i), party(i), numbered("JW", i)});
                item.row({sqlite3_int64(i), productOf(i)});
            }
        },
        screenOf<JobWorksScreen>(),
        "SELECT o.*, a.name AS vendor_name FROM job_work_orders o LEFT JOIN accounts a ON a.id = o.account_id WHERE 1",
        "o.id", {"a.name", "o.challan_no"}, "party 12", "JW-0000007", sizeOf(&ManufacturingOracle::loadJobWorkOrders));
    // This listing joins no other table, so the common query is part of a batch number. "pb-00012"
    // matches PB-0001200 to PB-0001299, 100 rows whatever the size of the book, and they lie near
    // the old end of the ids, so a walk from the newest row goes far before it meets them.
    add(
        "processings",
        [](sqlite3* db, int n) {
            Insert p(db, "INSERT INTO processings (tenant_id, date, batch_no, status, total_cost) "
                         "VALUES (1, '2026-01-05', ?, 'Completed', 900)");
            for (int i = 1; i <= n; ++i)
                p.row({numbered("PB", i)});
        },
        screenOf<ManufacturingProcessingsScreen>(),
        "SELECT id, batch_no, date, labour_cost, other_cost, total_cost, status FROM processings WHERE 1", "id",
        {"batch_no", "status"}, "pb-00012", "PB-0000007",
        windowsOf(&Manufacturing::loadProcessingPage));
    add(
        "products",
        [](sqlite3* db, int n) {
            // Forty categories with ids 1001 to 1040, separate from the products' ids. "category
            // 12" matches one of them, so 1 in 40 of the rows below is found through the join.
            Insert category(db, "INSERT INTO product_categories (id, name, type) VALUES (?, ?, 'Raw_Crop')");
            for (int i = 1; i <= 40; ++i)
                category.row({sqlite3_int64(1000 + i), "Category " + std::to_string(i)});
            // These come on top of the 10,000 products of fillMasters. Those are active too, so
            // the register shows both sets, and the masters' rows have no category and show an
            // empty one.
            Insert p(db, "INSERT INTO products (tenant_id, category_id, name, hsn_code, unit, default_gst_rate, is_active) "
                         "VALUES (1, ?, ?, ?, 'Kg', 5, 1)");
            for (int i = 1; i <= n; ++i)
                p.row({sqlite3_int64(1001 + i % 40), numbered("Item", i), std::to_string(1000 + i % 9000)});
        },
        screenOf<ProductsScreen>(),
        "SELECT p.id, p.name, p.image, p.hsn_code, p.unit, p.default_gst_rate, c.name AS category_name, b.name AS "
        "brand_name FROM products p LEFT JOIN product_categories c ON p.category_id = c.id "
        "LEFT JOIN product_brands b ON p.brand_id = b.id WHERE p.is_active = 1",
        "p.id", {"p.name", "c.name", "p.hsn_code"}, "category 12", "Item-0000007", sizeOf(&ProductOracle::loadRegister));
    // The rows added here are named Account-, so "party 12" finds just the 111 matching parties of
    // fillMasters, the same number at any book size. Balances run in steps of 17.5 from 0 to
    // 1732.5.
    add(
        "accounts",
        [](sqlite3* db, int n) {
            Insert a(db, "INSERT INTO accounts (tenant_id, name, type, account_group_id, phone, current_balance, "
                         "current_balance_type) VALUES (1, ?, 'Customer', 11, ?, ?, 'Dr')");
            for (int i = 1; i <= n; ++i)
                a.row({numbered("Account", i), "97" + std::to_string(10000000 + i), 17.5 * (i % 100)});
        },
        screenOf<AccountsScreen>(),
        "SELECT id, name, type, phone, current_balance, current_balance_type FROM accounts WHERE 1", "id",
        {"name", "phone"}, "party 12", "Account-0000007", sizeOf(&AccountOracle::load));
}

std::vector<Case> cases()
{
    // The position of a case in this list is its number in the benchmarks' arguments, in bookOf
    // and in firstWindowOf. A case put in here needs its reader at the same place there, or a
    // register would be timed with another one's read; nothing checks that the two lists agree.
    std::vector<Case> c;
    addDocumentCases(c);
    addBookCases(c);
    addStockCases(c);
    addMakingAndMasterCases(c);
    return c;
}

// The registers' first window of a search as each screen reads it on the database thread, in the order of cases().
using FirstWindow = std::function<qsizetype(DatabaseHandle&, const QString&)>;
FirstWindow firstWindowOf(int index)
{
    // Adapts a page reader to one shape: no cursor, so the page starts at the newest row, a limit
    // of 200, and the count of its rows as the result. It fits readers whose page keeps its rows
    // in a member called rows.
    auto window = [](auto read) {
        return FirstWindow(
            [read](DatabaseHandle& db, const QString& q) { return qsizetype(read(db, q, std::nullopt, 200).rows.size()); });
    };
    // Taken once and copied into the two readers that need a time, advances and batches, so
    // repeated reads through one FirstWindow use the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const std::vector<FirstWindow> all{
        [](DatabaseHandle& db, const QString& q) {
            // The sales page keeps its rows under sales and not rows, so it cannot go through the
            // helper above.
            return qsizetype(SaleService::loadSalesPage(db, q, std::nullopt, 200).sales.size());
        },
        window(&PurchaseService::loadPurchasesPage),
        window(&PosService::loadHistoryPage),
        window(&ReturnService::loadReturnsPage),
        window(&QuotationService::loadQuotationsPage),
        window(&OrderService::loadOrdersPage),
        window(&ChallanService::loadChallansPage),
        window(&VoucherService::loadRegisterPage),
        window(&Weighbridge::loadSlipsPage),
        window(&Brokerage::loadRegisterPage),
        window([now](DatabaseHandle& db, const QString& s, std::optional<qint64> b, int l) {
            // Slips the fixed time in between the database and the search text, which gives the
            // call the four arguments that the helper passes.
            return Advances::loadRegisterPage(db, now, s, b, l);
        }),
        window(&InventoryService::loadAdjustmentsPage),
        window(&InventoryService::loadTransfersPage),
        window([now](DatabaseHandle& db, const QString& s, std::optional<qint64> b, int l) {
            return InventoryService::loadBatchesPage(db, now, s, b, l);
        }),
        window(&Manufacturing::loadWorkOrdersPage),
        window(&Manufacturing::loadJobWorkOrdersPage),
        window(&Manufacturing::loadProcessingPage),
        window(&ProductService::loadRegisterPage),
        window(&AccountRegister::loadPage),
    };
    return all.at(size_t(index));
}

const Case& caseOf(int index)
{
    // Built on the first call and kept to the end of the program, so the references and name
    // pointers handed out stay good. It holds descriptions and closures alone; no database is made
    // until bookOf runs a fill. An index out of range throws through at().
    static const std::vector<Case> all = cases();
    return all.at(size_t(index));
}

// One register's book at a time: a million rows of each would not all fit beside one another.
SeededDatabase& bookOf(int index, int n)
{
    static std::unique_ptr<SeededDatabase> book;
    static std::pair<int, int> made{-1, 0};
    // The same register and size again reuse the book as it is, with any change an earlier
    // benchmark made to it. A different pair builds a new one, so the order in which benchmarks
    // are registered decides how often a book is filled.
    if (!book || made != std::pair{index, n}) {
        // The old book goes before the new one is made. An assignment alone would build the new
        // book first and release the old one after, so two full books under the same file name
        // would exist side by side for the length of the fill.
        book.reset();
        book = std::make_unique<SeededDatabase>(QStringLiteral("kestro_offline_erp.db"), [index, n](sqlite3* db) {
            fillMasters(db);
            caseOf(index).fill(db, n);
        });
        // Noted once the fill has finished. Had it failed, the book pointer would still be empty
        // and the next call would start again.
        made = {index, n};
    }
    book->use();
    // Runs a trivial query on the database thread and waits for it, so whatever the service has to
    // do for its first job on this book is over before the caller starts a clock.
    LocalDatabaseService::instance().run([](DatabaseHandle& db) { return db.querySql(QStringLiteral("SELECT 1")).size(); }).result();
    return *book;
}

double searchMs(RegisterFrame* frame, const std::string& query, benchmark::State& state)
{
    const double ms = searchPaintedMs(frame, QString::fromStdString(query));
    // A negative time is the sign that the search did not finish. SkipWithError marks the run but
    // does not leave the function, so the negative value still goes back to the caller, which
    // carries on.
    if (ms < 0)
        state.SkipWithError("search did not finish");
    return ms;
}

// The table pushed to its end until the register ends, as a user holding
// Ctrl+End does: the whole time, and the longest wait for one window.
std::pair<double, double> toTheEndMs(RegisterFrame* frame)
{
    QElapsedTimer all;
    all.start();
    double longest = 0;
    // Gives up after 600,000 ms, ten minutes. A register cut off there shows in the rows_at_end
    // counter, which then falls short of the book's size.
    while (frame->hasMoreRows() && all.elapsed() < 600000)
        longest = std::max(longest, nextWindowMs(frame));
    return {all.nsecsElapsed() / 1e6, longest};
}

void BM_RegisterWindow(benchmark::State& state)
{
    const Case& c = caseOf(int(state.range(0)));
    const int n = int(state.range(1));
    state.SetLabel(c.name);
    SeededDatabase& b = bookOf(int(state.range(0)), n);
    // The plain SQL is timed before the screen opens. windowSql belongs to the case and outlives
    // the call, while the strings withQuery makes below last just until the end of their own
    // statement, which is as long as rawSqlMs is running.
    const double windowSql = rawSqlMs(b.path(), {c.windowSql.c_str()});
    const double commonSql = rawSqlMs(b.path(), {withQuery(c.searchSql, c.common).c_str()});
    const double rareSql = rawSqlMs(b.path(), {withQuery(c.searchSql, c.rare).c_str()});
    windowUp();
    // Declared outside the loop because the callback fills them by reference and the counters are
    // set after it. The benchmark is registered with one iteration; with more, the values of the
    // last would be reported.
    double firstRows = 0, nextWindow = 0, commonMs = 0, rareMs = 0, commonScanMs = 0, rareScanMs = 0, rssGrowth = 0;
    double toEnd = 0, longestStep = 0, rssAtEnd = 0;
    qsizetype rowsAtEnd = 0;
    // Remembered so that it can be put back after the full-read searches. The limit is set through
    // a static function, not on this screen, so a changed value would carry over into the
    // benchmarks that follow.
    const int defaultLimit = RegisterPage::candidateLimit();
    qsizetype rareFound = 0;
    for (auto _ : state) {
        // Taken before the screen exists, so both memory figures below include the screen itself
        // and what its windows load.
        const double rssBefore = memoryMb().first;
        const ScreenTimes times = openAndScroll<QWidget>(
            state, c.open, [](QWidget* screen) { return screen->findChild<RegisterFrame*>(); },
            [&](QWidget*, RegisterFrame* frame) {
                commonMs = searchMs(frame, c.common, state);
                rareMs = searchMs(frame, c.rare, state);
                // Read straight after the rare search, since the next search replaces the rows it
                // counts.
                rareFound = frame->rows().shownCount();
                // The same searches as a full read of the register (the road
                // before the trigram indexes).
                RegisterPage::setCandidateLimit(-1);
                // Goes back to the unfiltered register first, so the common search with the limit
                // off starts from the same view as the one timed above.
                searchMs(frame, "", state);
                commonScanMs = searchMs(frame, c.common, state);
                rareScanMs = searchMs(frame, c.rare, state);
                RegisterPage::setCandidateLimit(defaultLimit);
                // Measured before the table is pushed to its end, so it shows the cost of opening,
                // scrolling and searching. The figure taken after the push, rss_at_end_mb, adds
                // all the windows loaded on the way.
                rssGrowth = memoryMb().first - rssBefore;
                // Clears the rare search. Otherwise the push to the end would walk through the few
                // rows found and stop at once.
                searchMs(frame, "", state);
                std::tie(toEnd, longestStep) = toTheEndMs(frame);
                rowsAtEnd = frame->rows().loadedCount();
                rssAtEnd = memoryMb().first - rssBefore;
            });
        firstRows = times.firstRowsMs;
        nextWindow = times.nextWindowMs;
    }
    // A rare search with no match would give a time that looks fine and measures nothing, so the
    // run is marked as failed.
    if (rareFound < 1)
        state.SkipWithError("the rare query found nothing");
    // The first window's read alone, on the database thread (the side the SQL figure matches).
    const FirstWindow read = firstWindowOf(int(state.range(0)));
    // Times from this thread, so handing the job over and waiting for its result are included. The
    // reader is captured by reference, which holds because result() blocks until the job is done;
    // the query text is converted and moved into the job.
    auto readMs = [&read](const std::string& query) {
        QElapsedTimer r;
        r.start();
        LocalDatabaseService::instance()
            .run([&read, q = QString::fromStdString(query)](DatabaseHandle& db) { return read(db, q); })
            .result();
        return r.nsecsElapsed() / 1e6;
    };
    state.counters["window_read_ms"] = readMs("");
    state.counters["rare_read_ms"] = readMs(c.rare);
    state.counters["common_read_ms"] = readMs(c.common);
    state.counters["search_common_scan_ms"] = commonScanMs;
    state.counters["search_rare_scan_ms"] = rareScanMs;
    state.counters["sql_first_window_ms"] = windowSql;
    state.counters["first_rows_ms"] = firstRows;
    state.counters["next_window_ms"] = nextWindow;
    state.counters["sql_search_common_ms"] = commonSql;
    state.counters["search_common_ms"] = commonMs;
    state.counters["sql_search_rare_ms"] = rareSql;
    state.counters["search_rare_ms"] = rareMs;
    state.counters["rss_growth_mb"] = rssGrowth;
    state.counters["to_end_ms"] = toEnd;
    state.counters["longest_window_ms"] = longestStep;
    state.counters["rows_at_end"] = double(rowsAtEnd);
    state.counters["rss_at_end_mb"] = rssAtEnd;
    state.counters["peak_rss_mb"] = memoryMb().second;
}

// Every row read on the database thread before any is shown (the former road).
void BM_RegisterWhole(benchmark::State& state)
{
    const Case& c = caseOf(int(state.range(0)));
    const int n = int(state.range(1));
    state.SetLabel(c.name);
    // The window benchmark of the same register and size is registered just before this one, so in
    // that order the book is found ready and not filled again.
    bookOf(int(state.range(0)), n);
    qsizetype rows = 0;
    for (auto _ : state) {
        // The wait for the result is inside the timed loop, so the measured time is the whole load
        // on the database thread, without any painting.
        rows = LocalDatabaseService::instance().run([&c](DatabaseHandle& db) { return c.whole(db); }).result();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_mb"] = memoryMb().second;
}

// Each book once: the window and the whole read of one register and size run one after the other.
const bool registered = [] {
    // Size is the outer loop, register the inner, and the two benchmarks of a pair come next to
    // each other. As bookOf keeps one book, this order fills each of them once; all windows first
    // and then all whole reads would fill each twice.
    for (int n : {100000, 1000000}) {
        for (int i = 0, count = int(cases().size()); i < count; ++i) {
            benchmark::RegisterBenchmark("BM_RegisterWindow", BM_RegisterWindow)
                ->Args({i, n})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark("BM_RegisterWhole", BM_RegisterWhole)
                ->Args({i, n})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    // Ten years of a busy counter: the sales register and the POS history
    // over 10,000,000 rows (run them alone: their books take minutes to fill
    // and gigabytes of disk).
    for (const char* name : {"sales", "pos history"}) {
        // Looks the register up by name, so a case added before it does not shift the number;
        // today sales is 0 and pos history 2. The name has to exist in cases(), since the search
        // ends otherwise with at() throwing.
        int i = 0;
        while (std::string(caseOf(i).name) != name)
            ++i;
        benchmark::RegisterBenchmark("BM_RegisterWindow", BM_RegisterWindow)
            ->Args({i, 10000000})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

} // namespace

namespace {

// The advances register's totals over n open advances, beside the plain SQL
// of the same sums; with the covering index by status and date, and without
// it (range 1 = 0: the file as before). Both give what the totals show, in
// paise: the principal out, the interest accrued and the total due, the
// interest worked out per date (it is linear in principal x rate), the days
// since each date counted by SQL on the bare side.
Figures advanceTotalsFigures(double principal, double interest)
{
    Figures f;
    f.paise[0] = paiseOf(principal);
    f.paise[1] = paiseOf(interest);
    // The total due is made from the sum in rupees and not by adding the two paise figures, so it
    // does not depend on how each of them was converted. Both sides pass through this function,
    // which leaves the sums themselves as the one thing that can differ.
    f.paise[2] = paiseOf(principal + interest);
    Digest cells;
    for (int i = 0; i < 3; ++i)
        cells.number(f.paise[i]);
    f.cells = cells.value();
    return f;
}

void BM_AdvanceTotals(benchmark::State& state)
{
    // The first argument is the number of advances, the second whether the covering index is
    // there.
    const int n = int(state.range(0));
    const bool indexed = state.range(1) != 0;
    int advances = 0;
    // Finds the position of the advances case, which bookOf needs. The book may be shared with the
    // register benchmarks when they ran last on the same register and size.
    while (std::string(caseOf(advances).name) != "advances")
        ++advances;
    SeededDatabase& b = bookOf(advances, n);
    // A whole second: the bare side is given it as seconds since the epoch.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    // Opens a connection of its own for the statement and closes it again, so the index change is
    // in the file before either side starts to read.
    auto onFile = [&b](const char* sql) {
        sqlite3* raw = nullptr;
        sqlite3_open(b.path().toUtf8().constData(), &raw);
        check(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), raw, sql);
        sqlite3_close(raw);
    };
    // Either way from whatever the last run left: the benchmarks run the same in any order.
    if (indexed)
        onFile("CREATE INDEX IF NOT EXISTS idx_farmer_advances_status_date "
               "ON farmer_advances (status, advance_date, principal_amount, interest_rate_monthly); ANALYZE");
    else
        onFile("DROP INDEX IF EXISTS idx_farmer_advances_status_date; ANALYZE");
    compareOn(
        state, b.path(),
        [&now](DatabaseHandle& db) {
            // Both sides use the same moment: this one takes the date itself, the bare side the
            // same second as text in its arguments. With two clock readings, a day's boundary
            // between them could change the interest.
            const Advances::Totals t = Advances::loadTotals(db, now);
            return advanceTotalsFigures(t.principal, t.interest);
        },
        [](sqlite3* raw, const SqlArgs& args) {
            // A date alone is its local midnight; whole days, never below 0.
            static const char* sql = "SELECT TOTAL(principal_amount), TOTAL(principal_amount * interest_rate_monthly), "
                                     "MAX(0, (?1 - unixepoch(advance_date, 'utc')) / 86400) FROM farmer_advances "
                                     "WHERE status IS NOT 'Cleared' GROUP BY status, advance_date";
            sqlite3_stmt* st = kept(raw, sql);
            // The time arrives as text and is turned back into a number. It is the same for all
            // groups, so one binding serves the whole run.
            sqlite3_bind_int64(st, 1, std::stoll(args.at(0)));
            double principal = 0, interest = 0;
            // One row comes back for each status and date. With the filled book, where all
            // advances are active and 365 dates repeat, that is 365 rows whether it holds 100,000
            // advances or 1,000,000.
            while (sqlite3_step(st) == SQLITE_ROW) {
                principal += sqlite3_column_double(st, 0);
                // The second column is the sum of principal times monthly rate in percent, so a
                // hundredth of it is one month's interest, and days over 30 are the months. For
                // 10,000 at 1.5, the sum is 15,000, a month brings 150, and 45 days bring 225.
                interest += (sqlite3_column_double(st, 1) / 100.0) * (double(sqlite3_column_int64(st, 2)) / 30.0);
            }
            // Reset and not finalized, so that the statement can be run again in the next round.
            sqlite3_reset(st);
            return advanceTotalsFigures(principal, interest);
        },
        {std::to_string(now.toSecsSinceEpoch())});
    // The same book is handed to the next benchmark that asks for this register and size, so the
    // index goes back into the file after a run without it.
    if (!indexed)
        onFile("CREATE INDEX idx_farmer_advances_status_date "
               "ON farmer_advances (status, advance_date, principal_amount, interest_rate_monthly)");
}

const bool totalsRegistered = [] {
    for (int n : {100000, 1000000}) {
        // The run without the index comes first, then the one with it. Both ask bookOf for the
        // same pair, so the book is filled at most once for the two.
        for (int indexed : {0, 1})
            benchmark::RegisterBenchmark("BM_AdvanceTotals", BM_AdvanceTotals)
                ->Args({n, indexed})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    }
    return true;
}();

} // namespace

namespace {

// The first window of the purchases, returns and vouchers registers over a
// book where each has a million rows of its own (purchases and returns saved
// in turns) and a million sales saved above them, read by the program and by
// the best plain SQL of the same rows (checked equal first: the SQL's
// fastest form on this schema, through the planner's index, the register's
// own index named, or along the ids), alternately, in this thread's CPU
// time. Both sides fold every cell of the window's 200 rows.
struct FirstWindowCase {
    // The parts are joined as columns, one of the forms, then the order by key. The id must be the
    // first column, because both sides read a row's id from column 0, and the columns must come in
    // the order of the program's table, as cells are folded one after another.
    const char* name;
    const char* columns; // the listing's columns, up to its FROM
    std::vector<const char*> forms; // its FROM, joins and WHERE, as the SQL may write them
    const char* key;
    std::function<RowTable(DatabaseHandle&)> read;
};

const std::vector<FirstWindowCase>& firstWindowCases()
{
    // Purchases and returns have three forms: the planner's own choice, the unary plus that rules
    // an index on type out, and the index named outright. SQLite refuses to prepare a statement
    // whose INDEXED BY index is absent or cannot be used. Vouchers filter nothing, so one form is
    // enough.
    static const std::vector<FirstWindowCase> all{
        {"purchases",
         "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
         "a.name AS party_name ",
         {"FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id WHERE t.type = 'Purchase'",
          "FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id WHERE +t.type = 'Purchase'",
          "FROM transactions t INDEXED BY idx_transactions_purchases LEFT JOIN accounts a ON t.account_id = a.id "
          "WHERE t.type = 'Purchase'"},
         "t.id",
         [](DatabaseHandle& db) { return PurchaseService::loadPurchasesPage(db, QString(), std::nullopt, 200).rows; }},
        {"returns",
         "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.type, a.name AS party_name ",
         {"FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
          "WHERE t.type IN ('Sale_Return', 'Purchase_Return')",
          "FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
          "WHERE +t.type IN ('Sale_Return', 'Purchase_Return')",
          "FROM transactions t INDEXED BY idx_transactions_returns LEFT JOIN accounts a ON t.account_id = a.id "
          "WHERE t.type IN ('Sale_Return', 'Purchase_Return')"},
         "t.id",
         [](DatabaseHandle& db) { return ReturnService::loadReturnsPage(db, QString(), std::nullopt, 200).rows; }},
        {"vouchers",
         "SELECT v.id, v.date, v.ref_no, v.type, v.narration, v.posted_from, (SELECT MAX(s) FROM (SELECT "
         "SUM(e.amount) AS s FROM voucher_entries e WHERE e.voucher_id = v.id AND e.type IN ('Dr', 'Cr') GROUP BY "
         "e.type)) AS total_amount ",
         {"FROM vouchers v WHERE 1"},
         "v.id",
         [](DatabaseHandle& db) { return VoucherService::loadRegisterPage(db, QString(), std::nullopt, 200).rows; }},
    };
    return all;
}

constexpr int kOwnRows = 1000000;
// Has to stay equal to the 200 passed as the limit in the readers above, or the two sides would
// fold a different number of rows.
constexpr size_t kFirstWindow = 200;

void fillUnderSales(sqlite3* db)
{
    fillMasters(db);
    Insert t(db, "INSERT INTO transactions (tenant_id, type, is_pos, account_id, invoice_no, date, total_amount, "
                 "amount_paid, payment_method) VALUES (1, ?, ?, ?, ?, '2026-01-05', ?, ?, 'Credit')");
    // Picked by i % 4, so even rows are purchases and odd rows returns, taking sales and purchase
    // returns in turn: row 1 is a sales return, 2 a purchase, 3 a purchase return. The 2,000,000
    // rows give a million purchases and half a million of each return. The number's prefix follows
    // the same even and odd split.
    static const char* const kinds[] = {"Purchase", "Sale_Return", "Purchase", "Purchase_Return"};
    for (int i = 1; i <= kOwnRows * 2; ++i)
        t.row({std::string(kinds[i % 4]), sqlite3_int64(0), party(i), numbered(i % 2 ? "CN" : "PUR", i),
               1000.0 + i % 97, 0.0});
    // Sales above them, a tenth at the counter.
    for (int i = 1; i <= kOwnRows; ++i)
        t.row({std::string("Sale"), sqlite3_int64(i % 10 == 0), i % 10 == 0 ? Value() : Value(party(i)),
               numbered("INV", i), 1000.0 + i % 97, 0.0});
    // Vouchers live in tables of their own, so the sales written above do not stand between them
    // and their newest ids, unlike purchases and returns.
    fillVouchers(db, kOwnRows);
    // Comes last so that the planner's statistics describe the full tables. Gathered earlier, they
    // would miss rows, and the form left to the planner could be run by a worse plan than it
    // deserves.
    check(sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), db, "analyze");
}

SeededDatabase& underSalesBook()
{
    // Filled on the first call and shared by the three cases, since the benchmarks on it just
    // read. Unlike bookOf it does not depend on a register or size, so it is never rebuilt.
    static SeededDatabase book(QStringLiteral("kestro_offline_erp.db"), &fillUnderSales);
    return book;
}

// The window by the SQL's form `form`: its ids, and the figures of its
// first 200 rows, every cell folded as it is read.
Figures firstWindowBySql(sqlite3* raw, const FirstWindowCase& c, size_t form, std::vector<qint64>* ids = nullptr)
{
    // Asks for 201 rows so that the SQL also does the work of finding whether another row follows
    // the window.
    const std::string sql =
        std::string(c.columns) + c.forms.at(form) + " ORDER BY " + c.key + " DESC LIMIT " + std::to_string(kFirstWindow + 1);
    sqlite3_stmt* st = kept(raw, sql.c_str());
    Figures f;
    Digest cells;
    // The step comes before the count is checked, so the 201st row is fetched and then dropped
    // without being folded. A book with fewer rows ends the loop through the step's result.
    while (sqlite3_step(st) == SQLITE_ROW && size_t(f.rows) < kFirstWindow) {
        const sqlite3_int64 id = sqlite3_column_int64(st, 0);
        if (ids)
            ids->push_back(id);
        f.row(id);
        for (int col = 0; col < sqlite3_column_count(st); ++col)
            foldCell(cells, st, col);
    }
    // Needed because the loop can stop with the statement still on a row. A reset lets it run
    // again from the start and ends its hold on the read.
    sqlite3_reset(st);
    f.cells = cells.value();
    return f;
}

// The program's window folded as the SQL's is.
Figures firstWindowFigures(const RowTable& rows)
{
    Figures f;
    Digest cells;
    // Stops at 200 rows or at the end of the table, whichever comes first, so a short register
    // gives the same figures on both sides.
    for (qsizetype r = 0; r < rows.size() && size_t(f.rows) < kFirstWindow; ++r) {
        f.row(rows.at(r, 0).toLongLong());
        for (int col = 0; col < rows.columnCount(); ++col)
            foldCell(cells, rows, r, col);
    }
    f.cells = cells.value();
    return f;
}

// The window of the case in args[0] by its SQL's form in args[1], in the
// bare-SQL side's process, which finds both by their numbers.
double firstWindowSide(sqlite3* raw, const SqlArgs& args)
{
    // Pointers and closures mean nothing in another process, so the case and the form come as
    // numbers in text and are looked up in the same list there. Both processes must therefore
    // build firstWindowCases in the same order.
    const FirstWindowCase& c = firstWindowCases().at(std::stoul(args.at(0)));
    return double(firstWindowBySql(raw, c, std::stoul(args.at(1))).rows);
}

void BM_RegisterFirstWindowRead(benchmark::State& state)
{
    const FirstWindowCase& c = firstWindowCases().at(size_t(state.range(0)));
    state.SetLabel(c.name);
    const QString path = underSalesBook().path();
    // Each form's ids are set against the program's, newest first, before speed counts. A form
    // that is quick because it returns other rows can therefore not become the one the program is
    // compared with.
    const std::optional<size_t> form = fastestSqlForm(
        state, path,
        [&c](DatabaseHandle& db) {
            std::vector<qint64> ids;
            const RowTable rows = c.read(db);
            // Takes the whole page without a cut at 200, so the reader's own limit has to keep it
            // to the window's size.
            for (qsizetype r = 0; r < rows.size(); ++r)
                ids.push_back(rows.at(r, 0).toLongLong());
            return ids;
        },
        kFirstWindow, c.forms.size(),
        [&c](sqlite3* raw, size_t f) {
            std::vector<qint64> ids;
            firstWindowBySql(raw, c, f, &ids);
            return ids;
        },
        &firstWindowSide, {std::to_string(state.range(0))});
    // With no form chosen there is nothing to compare the program with, so the run ends here.
    if (!form)
        return;
    compareRead(
        state, path, c.read, &firstWindowFigures,
        [](sqlite3* raw, const SqlArgs& a) {
            // The first argument is the case and the second the chosen form, the same order that
            // firstWindowSide reads.
            return firstWindowBySql(raw, firstWindowCases().at(std::stoul(a.at(0))), std::stoul(a.at(1)));
        },
        SqlArgs{std::to_string(state.range(0)), std::to_string(*form)});
}

const bool firstWindowsRegistered = [] {
    // Counting the cases builds their descriptions alone; the book with its millions of rows is
    // not filled until the first of these benchmarks runs.
    for (int i = 0; i < int(firstWindowCases().size()); ++i)
        benchmark::RegisterBenchmark("BM_RegisterFirstWindowRead", BM_RegisterFirstWindowRead)
            ->Arg(i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(200);
    return true;
}();

} // namespace
