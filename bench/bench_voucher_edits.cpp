// Editing a voucher on a book of 100,000 and of 1,000,000 vouchers as the
// voucher form leaves them: two entries each, a debit of one account and a
// credit of another (a journal between two accounts, or a payment out of
// cash), and their two lines on both books. Each round's edit changes the
// amount and the debited account, through the voucher service and, side by
// side, as the fewest plain statements that make the same writes, in a
// process of its own (Bench::alternate). Each round edits another voucher,
// so no history piles up on one; after each side's round, every row it may
// change is checked against what it must be (expectEdit).
#include "bench_fixture.h"
#include "bench_raw_documents.h"
#include "services/voucher_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace Bench;

constexpr int kAccounts = 2000;
constexpr int kPaymentEvery = 3; // one voucher in this many is a payment out of cash, the rest journals
constexpr sqlite3_int64 kStride = 7; // vouchers between two rounds' edits
constexpr sqlite3_int64 kMorePaise = 12345; // what an edit adds to the amount
const char* const kDate = "2025-06-01";

sqlite3_int64 cashAccount()
{
    return kAccounts + 1; // made right after the others (RawPosting::addCashAccount)
}

// Customers, suppliers (whose balances stand on the credit side), expenses
// and banks, in turn, and the cash.
const char* typeOfAccount(sqlite3_int64 id)
{
    static const char* const types[] = {"Customer", "Supplier", "Expense", "Bank"};
    return id == cashAccount() ? "Cash" : types[id % 4];
}

// One voucher as the form posts it: its header and its one debit and one credit.
struct Posted {
    std::string type;
    std::string refNo;
    std::string narration;
    sqlite3_int64 debited;
    sqlite3_int64 credited;
    sqlite3_int64 paise;
    double rupees() const { return double(paise) / 100.0; }
};

// The voucher `id` as the book holds it.
Posted stored(sqlite3_int64 id)
{
    const bool payment = id % kPaymentEvery == 0;
    Posted p;
    p.type = payment ? "Payment" : "Journal";
    p.refNo = (payment ? "PV-" : "JV-") + std::to_string(id);
    p.narration = p.type + " entry " + std::to_string(id);
    p.debited = 1 + id % kAccounts;
    // 6 * id + 3 is odd, so never a multiple of kAccounts: the two accounts differ.
    p.credited = payment ? cashAccount() : 1 + (7 * id + 3) % kAccounts;
    p.paise = 10000 + (id * 37) % 990000;
    return p;
}

// The voucher `id` after a round's edit: another amount, another debited
// account (6 * id + 1 is odd, so it never meets the credited one).
Posted edited(sqlite3_int64 id)
{
    Posted p = stored(id);
    p.debited = 1 + (id + 2) % kAccounts;
    p.paise += kMorePaise;
    return p;
}

// The voucher a round edits: never the newest (the bare side finds the
// book's size from it).
sqlite3_int64 editedVoucher(sqlite3_int64 vouchers, int round)
{
    return vouchers - 1 - kStride * round;
}

// A voucher's rows as postVoucher writes them, in its columns and its order:
// an entry, and a line of the khata and of the general ledger.
const char* const kEntrySql = "INSERT INTO voucher_entries (account_id, amount, type, voucher_id) VALUES (?1, ?2, ?3, ?4)";
const char* const kKhataSql = "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, "
                              "particulars, ref_type, ref_id, debit, credit, running_balance, balance_type) "
                              "VALUES (1, 0, 1, ?1, ?2, ?3, 'Voucher', ?4, ?5, ?6, 0, ?7)";
const char* const kLedgerSql = "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, "
                               "credit, voucher_no, ref_type, ref_id, notes) "
                               "VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 'Voucher', ?8, NULL)";

void fill(sqlite3* db, int vouchers)
{
    {
        Insert account(db, "INSERT INTO accounts (id, tenant_id, name, type) VALUES (?1, 1, ?2, ?3)");
        for (sqlite3_int64 i = 1; i <= kAccounts; ++i)
            account.row({i, std::string(typeOfAccount(i)) + " " + std::to_string(i), std::string(typeOfAccount(i))});
    }
    RawPosting::addCashAccount(db);
    const sqlite3_int64 cash = sqlite3_last_insert_rowid(db);
    if (cash != cashAccount())
        throw std::runtime_error("the cash account is not the one after the others");
    Insert voucher(db, "INSERT INTO vouchers (id, branch_id, date, financial_year_id, narration, ref_no, tenant_id, type) "
                       "VALUES (?1, 0, ?2, 1, ?3, ?4, 1, ?5)");
    Insert entry(db, kEntrySql);
    Insert khata(db, kKhataSql);
    Insert ledger(db, kLedgerSql);
    // Balances in paise, as the program keeps them: a supplier's credit less debit.
    std::map<sqlite3_int64, sqlite3_int64> balances;
    for (sqlite3_int64 v = 1; v <= vouchers; ++v) {
        const Posted p = stored(v);
        voucher.row({v, std::string(kDate), p.narration, p.refNo, p.type});
        for (const auto& [account, debit] : {std::pair{p.debited, true}, std::pair{p.credited, false}}) {
            const bool supplier = std::string(typeOfAccount(account)) == "Supplier";
            const double dr = debit ? p.rupees() : 0.0, cr = debit ? 0.0 : p.rupees();
            entry.row({account, p.rupees(), std::string(debit ? "Dr" : "Cr"), v});
            khata.row({account, std::string(kDate), p.narration, v, dr, cr, std::string(supplier ? "Cr" : "Dr")});
            ledger.row({account, std::string(kDate), p.narration, p.type, dr, cr, p.refNo, v});
            balances[account] += (debit != supplier) ? p.paise : -p.paise;
        }
    }
    std::map<sqlite3_int64, double> rupees;
    for (const auto& [account, paise] : balances)
        rupees[account] = double(paise) / 100.0;
    setBalances(db, rupees);
}

// The book of `vouchers` vouchers, the service pointed at it. Each size is kept.
const QString& book(int vouchers)
{
    static std::map<int, std::unique_ptr<SeededDatabase>> books;
    auto& held = books[vouchers];
    if (!held)
        held = std::make_unique<SeededDatabase>(QStringLiteral("voucher_edits_%1.db").arg(vouchers),
                                                [vouchers](sqlite3* db) { fill(db, vouchers); });
    held->use();
    return held->path();
}

// The round's edit through the voucher service, typed as the form types it.
Outcome editThroughService(DatabaseHandle& db, sqlite3_int64 id)
{
    const Posted p = edited(id);
    const QString amount = QString::number(p.rupees(), 'f', 2);
    VoucherService::VoucherEntry e;
    e.id = id;
    e.type = QString::fromStdString(p.type);
    e.date = QDate::fromString(QString::fromLatin1(kDate), Qt::ISODate);
    e.refNo = QString::fromStdString(p.refNo);
    e.narration = QString::fromStdString(p.narration);
    e.lines = {VoucherService::VoucherLine{p.debited, {}, amount, QStringLiteral("0")},
               VoucherService::VoucherLine{p.credited, {}, QStringLiteral("0"), amount}};
    return VoucherService::postVoucher(db, e, 1);
}

// The edit's writes: the stored lines' moves off their balances (one
// statement, each account once), both books' lines of the voucher gone, the
// header rewritten, the entries written afresh and each with its balance
// move and its line on both books. What the form sends is all the bare side
// needs to know: the stored entries and header are not read.
class RawEdit {
public:
    explicit RawEdit(sqlite3* db)
        : m_db(db), m_vouchers(newestId(db, "vouchers")),
          m_takeOff(prepare(db, "UPDATE accounts SET current_balance = round(current_balance + CASE accounts.type "
                                "WHEN 'Supplier' THEN m.dc ELSE -m.dc END, 2) FROM (SELECT account_id, "
                                "SUM(debit - credit) AS dc FROM party_ledgers WHERE ref_type = 'Voucher' AND ref_id = ?1 "
                                "GROUP BY account_id) m WHERE accounts.id = m.account_id")),
          m_dropKhata(prepare(db, "DELETE FROM party_ledgers WHERE ref_type = 'Voucher' AND ref_id = ?")),
          m_dropLedger(prepare(db, "DELETE FROM ledgers WHERE ref_type = 'Voucher' AND ref_id = ?")),
          m_header(prepare(db, "UPDATE vouchers SET type = ?1, date = ?2, ref_no = ?3, narration = ?4 WHERE id = ?5")),
          m_dropEntries(prepare(db, "DELETE FROM voucher_entries WHERE voucher_id = ?")),
          m_entry(db, kEntrySql),
          // Moved as Posting::Books moves a balance, by the account's side; its
          // type comes back for the line's side.
          m_move(prepare(db, "UPDATE accounts SET current_balance = round(current_balance + CASE type "
                             "WHEN 'Supplier' THEN ?2 - ?1 ELSE ?1 - ?2 END, 2) WHERE id = ?3 RETURNING type")),
          m_khata(db, kKhataSql),
          m_ledger(db, kLedgerSql)
    {
    }
    void run(int round)
    {
        sqlite3* db = m_db;
        const sqlite3_int64 id = editedVoucher(m_vouchers, round);
        const Posted p = edited(id);
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        for (sqlite3_stmt* st : {m_takeOff, m_dropKhata, m_dropLedger}) {
            sqlite3_bind_int64(st, 1, id);
            step(db, st);
        }
        sqlite3_bind_text(m_header, 1, p.type.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(m_header, 2, kDate, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_header, 3, p.refNo.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(m_header, 4, p.narration.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(m_header, 5, id);
        step(db, m_header);
        sqlite3_bind_int64(m_dropEntries, 1, id);
        step(db, m_dropEntries);
        for (const auto& [account, debit] : {std::pair{p.debited, true}, std::pair{p.credited, false}}) {
            const double dr = debit ? p.rupees() : 0.0, cr = debit ? 0.0 : p.rupees();
            m_entry.row({account, p.rupees(), std::string(debit ? "Dr" : "Cr"), id});
            sqlite3_bind_double(m_move, 1, dr);
            sqlite3_bind_double(m_move, 2, cr);
            sqlite3_bind_int64(m_move, 3, account);
            check(sqlite3_step(m_move), db, "balance");
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(m_move, 0));
            const std::string side = type && std::string(type) == "Supplier" ? "Cr" : "Dr";
            step(db, m_move); // to its end, so the update is done before the lines
            m_khata.row({account, std::string(kDate), p.narration, id, dr, cr, side});
            m_ledger.row({account, std::string(kDate), p.narration, p.type, dr, cr, p.refNo, id});
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }

private:
    sqlite3* m_db;
    sqlite3_int64 m_vouchers;
    sqlite3_stmt* m_takeOff;
    sqlite3_stmt* m_dropKhata;
    sqlite3_stmt* m_dropLedger;
    sqlite3_stmt* m_header;
    sqlite3_stmt* m_dropEntries;
    Insert m_entry;
    sqlite3_stmt* m_move;
    Insert m_khata;
    Insert m_ledger;
};

// One raw edit of the round in args[0]; its statements live as long as the
// side's process.
double rawRound(sqlite3* db, const SqlArgs& args)
{
    static RawEdit* raw = new RawEdit(db);
    raw->run(std::stoi(args.at(0)));
    return 0;
}

// Every row a round's edit of voucher `id` may change, as it must be after
// it: the header rewritten, its entries and its lines on both books written
// afresh for the edited amount and accounts, and the balances: the stored
// entries' moves off their accounts, the edited ones' on.
Expected expectEdit(sqlite3* db, sqlite3_int64 id)
{
    const Posted p = edited(id);
    Expected e;
    ExpectedScope& header = e.scope(db, "vouchers", "id = ?1", {id});
    if (header.rows.size() != 1)
        throw std::runtime_error("voucher " + std::to_string(id) + " is not in the book");
    RowValues& h = header.rows.front();
    h["type"] = p.type;
    h["date"] = std::string(kDate);
    h["ref_no"] = p.refNo;
    h["narration"] = p.narration;
    ExpectedScope& entries = e.scope(db, "voucher_entries", "voucher_id = ?1", {id});
    ExpectedScope& accounts = e.whole(db, "accounts");
    std::map<sqlite3_int64, sqlite3_int64> movedPaise; // by account, on the account's side
    const auto onSide = [](sqlite3_int64 account, bool debit, sqlite3_int64 paise) {
        return debit != (std::string(typeOfAccount(account)) == "Supplier") ? paise : -paise;
    };
    for (const RowValues& stored : entries.rows)
        movedPaise[whole(stored.at("account_id"))] -= onSide(whole(stored.at("account_id")), text(stored.at("type")) == "Dr",
                                                             std::llround(number(stored.at("amount")) * 100));
    entries.rows.clear();
    ExpectedScope& khata = e.scope(db, "party_ledgers", "ref_type = 'Voucher' AND ref_id = ?1", {id});
    ExpectedScope& dayBook = e.scope(db, "ledgers", "ref_type = 'Voucher' AND ref_id = ?1", {id});
    khata.rows.clear();
    dayBook.rows.clear();
    for (const auto& [account, debit] : {std::pair{p.debited, true}, std::pair{p.credited, false}}) {
        const double dr = debit ? p.rupees() : 0.0, cr = debit ? 0.0 : p.rupees();
        const std::string side = std::string(typeOfAccount(account)) == "Supplier" ? "Cr" : "Dr";
        entries.rows.push_back({{"voucher_id", id}, {"account_id", account}, {"type", std::string(debit ? "Dr" : "Cr")},
                                {"amount", p.rupees()}});
        khata.rows.push_back({{"tenant_id", sqlite3_int64(1)}, {"branch_id", sqlite3_int64(0)},
                              {"financial_year_id", sqlite3_int64(1)}, {"account_id", account},
                              {"date", std::string(kDate)}, {"particulars", p.narration},
                              {"ref_type", std::string("Voucher")}, {"ref_id", id}, {"debit", dr}, {"credit", cr},
                              {"running_balance", 0.0}, {"balance_type", side}});
        dayBook.rows.push_back({{"tenant_id", sqlite3_int64(1)}, {"account_id", account}, {"date", std::string(kDate)},
                                {"particulars", p.narration}, {"voucher_type", p.type}, {"debit", dr}, {"credit", cr},
                                {"voucher_no", p.refNo}, {"notes", Value()}, {"ref_type", std::string("Voucher")},
                                {"ref_id", std::to_string(id)}});
        movedPaise[account] += onSide(account, debit, p.paise);
    }
    for (RowValues& a : accounts.rows) {
        const auto moved = movedPaise.find(whole(a["id"]));
        if (moved != movedPaise.end())
            a["current_balance"] = movedBalance(a["current_balance"], double(moved->second) / 100.0);
    }
    return e;
}

// The book's size of the running benchmark, for the rounds' vouchers.
sqlite3_int64 g_vouchers = 0;

void BM_EditVoucherAlternating(benchmark::State& state)
{
    static std::map<sqlite3_int64, int> used;
    g_vouchers = state.range(0);
    const QString& path = book(int(g_vouchers));
    // The voucher's row and entries and its lines on both books: what an edit changes.
    const Touched touched{[](int round) { return editedVoucher(g_vouchers, round); },
                          {"SELECT * FROM vouchers WHERE id = ?1",
                           "SELECT * FROM voucher_entries WHERE voucher_id = ?1 ORDER BY id",
                           "SELECT * FROM party_ledgers WHERE ref_type = 'Voucher' AND ref_id = ?1 ORDER BY id",
                           "SELECT * FROM ledgers WHERE ref_type = 'Voucher' AND ref_id = ?1 ORDER BY id"},
                          &expectEdit};
    Bench::alternate(state, path, [&state](int n, double* cpu) {
        const sqlite3_int64 id = editedVoucher(g_vouchers, n);
        return savedByService(state, [id](DatabaseHandle& db) { return editThroughService(db, id); }, cpu);
    }, &rawRound, kWrittenTables, &touched, firstRoundOn(used, g_vouchers, int(state.max_iterations)));
}
BENCHMARK(BM_EditVoucherAlternating)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
