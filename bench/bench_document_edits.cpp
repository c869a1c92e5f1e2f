// Editing and deleting a document on a book of 100,000 and of 1,000,000 of
// its kind, about two lines of each book per document as saves leave them:
// sales and purchases with nine in twenty paid in part at save and one in
// twenty with a later receipt (or payment) and its voucher; credit and debit
// notes, which settle no money, with their one line. Each goes through its
// service and, side by side, as the fewest plain statements that make the
// same writes, in a process of its own (Bench::alternate). Each round edits
// (or deletes) another document, so no history piles up on one. After each
// side's round, every row it may change is checked against what it must be,
// worked out here from the rows before it (expectEdit, expectDelete).
#include "bench_fixture.h"
#include "bench_raw_documents.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/pos_service.h"
#include "services/posting.h"
#include "services/purchase_service.h"
#include "services/return_service.h"
#include "services/sale_service.h"
#include "services/stock_moves.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace Bench;

constexpr int kParties = 2000;
constexpr int kProducts = 2000;
constexpr int kLater = 20;   // one document in this many has a later receipt or payment
constexpr int kPaidAtSave = 9; // and this many in kLater were paid in part at save
constexpr double kTotal = 100, kAtSave = 50, kLaterPaid = 30;
const char* const kDate = "2025-06-01";
const char* const kLaterDate = "2025-06-10";

// The kinds of documents edited and deleted here.
enum class Doc { Sale, Purchase, CreditNote, DebitNote };

// What a kind's rows must say, written out here rather than taken from the
// program's own kinds, so that a check of the program's rows does not lean
// on the program's words.
struct Rules {
    const char* type;
    const char* name;
    const char* settledType; // empty: the kind settles no money
    bool partyDebited;       // the total is the party's debit
    bool goodsOut;
    bool averaged;           // goods in at the weighted average cost
    bool supplier;           // the party's balance stands on the credit side
    const char* mirror;      // the table that mirrors the kind's headers, or null
};

// What the book and the bare side write differently for a kind: the
// program's kind (its type, name and references), the number's prefix and
// the parties' account type; and the kind's rules as the checks read them.
struct Edited {
    const Posting::DocumentKind& kind;
    std::string prefix;
    bool supplier; // the parties are suppliers, their balances on the credit side
    Rules rules;
};

const Edited& editedOf(Doc doc)
{
    static const Edited sale{Posting::saleKind(), "INV-", false,
                             {"Sale", "Sales Invoice", "Receipt", true, true, false, false, "sales"}};
    static const Edited purchase{Posting::purchaseKind(), "PUR-", true,
                                 {"Purchase", "Purchase Bill", "Payment", false, false, true, true, "purchases"}};
    static const Edited credit{Posting::creditNoteKind(), "CRN-", false,
                               {"Sale_Return", "Credit Note", "", false, false, false, false, nullptr}};
    static const Edited debit{Posting::debitNoteKind(), "DBN-", true,
                              {"Purchase_Return", "Debit Note", "", true, true, false, true, nullptr}};
    switch (doc) {
    case Doc::Sale: return sale;
    case Doc::Purchase: return purchase;
    case Doc::CreditNote: return credit;
    case Doc::DebitNote: break;
    }
    return debit;
}

const Rules& rulesOf(Doc doc)
{
    return editedOf(doc).rules;
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

sqlite3_int64 partyOf(sqlite3_int64 document)
{
    return 1 + document % kParties;
}

// The document a round deletes: one with money at save and a later receipt
// (on a kind that settles money), never the newest (the bare side finds the
// book's size from it).
sqlite3_int64 deletedDocument(sqlite3_int64 documents, int round)
{
    return documents - sqlite3_int64(kLater) * (round + 1);
}

// The document a round edits: one with money at save and no later receipt.
sqlite3_int64 editedDocument(sqlite3_int64 documents, int round)
{
    return deletedDocument(documents, round) + 5;
}

void fill(sqlite3* db, int documents, Doc doc)
{
    const Edited& edited = editedOf(doc);
    const Posting::DocumentKind& kind = edited.kind;
    const bool settles = !kind.settledType.isEmpty();
    const std::string type = utf8(kind.type), name = utf8(kind.name), settledType = utf8(kind.settledType);
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> anyProduct(1, kProducts);
    {
        Insert account(db, "INSERT INTO accounts (id, tenant_id, name, type) VALUES (?1, 1, ?2, ?3)");
        const std::string partyType = edited.supplier ? "Supplier" : "Customer";
        for (int i = 1; i <= kParties; ++i)
            account.row({sqlite3_int64(i), partyType + " " + std::to_string(i), partyType});
    }
    RawPosting::addCashAccount(db);
    const sqlite3_int64 cash = sqlite3_last_insert_rowid(db);
    {
        Insert product(db, "INSERT INTO products (id, tenant_id, name, sale_price, purchase_price) "
                           "VALUES (?1, 1, ?2, 100, 95)");
        Insert stock(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) "
                         "VALUES (1, 0, ?1, 1000000, 95)");
        for (int i = 1; i <= kProducts; ++i) {
            product.row({sqlite3_int64(i), "Product " + std::to_string(i)});
            stock.row({sqlite3_int64(i)});
        }
    }
    Insert header(db, "INSERT INTO transactions (id, tenant_id, financial_year_id, branch_id, account_id, type, is_pos, "
                      "date, invoice_no, is_gst_bill, subtotal, cgst_amount, sgst_amount, total_amount, amount_paid, "
                      "payment_method) VALUES (?1, 1, 1, 0, ?2, ?8, ?9, ?3, ?4, 0, ?5, 0, 0, ?5, ?6, ?7)");
    Insert line(db, "INSERT INTO transaction_items (transaction_id, product_id, quantity, rate, amount, gst_rate, "
                    "gst_amount) VALUES (?1, ?2, 1, ?3, ?3, 0, 0)");
    Insert khata(db, "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, "
                     "ref_type, ref_id, debit, credit, running_balance, balance_type) "
                     "VALUES (1, 0, 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8)");
    Insert ledger(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, "
                      "voucher_no, ref_type, ref_id, notes) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    Insert voucher(db, "INSERT INTO vouchers (tenant_id, financial_year_id, branch_id, date, type, ref_no, narration, "
                       "posted_from) VALUES (1, 1, 0, ?1, ?4, ?2, ?3, ?5)");
    Insert entry(db, "INSERT INTO voucher_entries (voucher_id, account_id, type, amount) VALUES (?1, ?2, ?4, ?3)");
    const Value isPos = doc == Doc::Sale ? Value(sqlite3_int64(0)) : Value();
    // Balances as the program keeps them: a supplier's credit less debit.
    std::map<sqlite3_int64, double> balances;
    const auto post = [&](sqlite3_int64 account, const std::string& date, const std::string& particulars,
                          const std::string& voucherType, double debit, double credit, const std::string& number,
                          const std::string& ref, sqlite3_int64 id, Value note) {
        const bool creditSide = account != cash && edited.supplier;
        khata.row({account, date, particulars, ref, id, debit, credit, std::string(creditSide ? "Cr" : "Dr")});
        ledger.row({account, date, particulars, voucherType, debit, credit, number, ref, id, note});
        balances[account] += creditSide ? credit - debit : debit - credit;
    };
    // The party's side of money settled, and the money account's.
    const auto settle = [&](sqlite3_int64 party, const std::string& date, const std::string& particulars, double amount,
                            const std::string& number, const std::string& ref, sqlite3_int64 id, Value note) {
        const double partyDebit = kind.partyDebited ? 0 : amount, partyCredit = kind.partyDebited ? amount : 0;
        post(party, date, particulars, settledType, partyDebit, partyCredit, number, ref, id, note);
        post(cash, date, particulars, settledType, partyCredit, partyDebit, number, ref + " (Money)", id, note);
    };
    for (sqlite3_int64 i = 1; i <= documents; ++i) {
        const std::string no = edited.prefix + std::to_string(i);
        const sqlite3_int64 party = partyOf(i);
        const bool atSave = settles && i % kLater < kPaidAtSave;
        const bool later = settles && i % kLater == 0;
        const double paid = (atSave ? kAtSave : 0) + (later ? kLaterPaid : 0);
        header.row({i, party, std::string(kDate), no, kTotal, paid, std::string(atSave ? "Cash" : "Credit"), type, isPos});
        line.row({i, sqlite3_int64(anyProduct(rng)), kTotal});
        post(party, kDate, name + " " + no, name, kind.partyDebited ? kTotal : 0, kind.partyDebited ? 0 : kTotal, no,
             type, i, {});
        if (atSave)
            settle(party, kDate, settledType + " against " + no, kAtSave, no, utf8(Posting::atSaveRef(kind)), i, {});
        if (later) {
            voucher.row({std::string(kLaterDate), no, "Paid against #" + no, settledType, name});
            const sqlite3_int64 v = sqlite3_last_insert_rowid(db);
            entry.row({v, party, kLaterPaid, std::string(kind.partyDebited ? "Cr" : "Dr")});
            settle(party, kLaterDate, "Payment against " + no, kLaterPaid, no, settledType, i, std::to_string(v));
        }
    }
    setBalances(db, balances);
}

// The book of `documents` documents of the kind, the service pointed at it.
// Every kind and size is kept.
const QString& book(Doc doc, int documents)
{
    static std::map<std::pair<Doc, int>, std::unique_ptr<SeededDatabase>> books;
    auto& held = books[{doc, documents}];
    if (!held) {
        // The sale's book keeps the name it had.
        const QString kindName = doc == Doc::Sale ? QStringLiteral("sale")
                                                  : QString(editedOf(doc).kind.type).toLower();
        held = std::make_unique<SeededDatabase>(QStringLiteral("%1_edits_%2.db").arg(kindName).arg(documents),
                                                [doc, documents](sqlite3* db) { fill(db, documents, doc); });
    }
    held->use();
    return held->path();
}

// The lines a round's edit writes: two where there was one.
QList<Documents::ItemEntry> editedItems(sqlite3_int64 id)
{
    return {Documents::ItemEntry{1 + id % kProducts, 3, 120, 0}, Documents::ItemEntry{1 + (id + 7) % kProducts, 2, 45.5, 0}};
}

// The money an edit settles in all (where the kind settles money): more than stored.
const Money kSettledAtEdit = Money::fromRupees(80);

QString numberOf(Doc doc, sqlite3_int64 id)
{
    return QString::fromStdString(editedOf(doc).prefix) + QString::number(id);
}

// The round's edit through the kind's own service.
Outcome editThroughService(Doc doc, DatabaseHandle& db, sqlite3_int64 id)
{
    const QDate date = QDate::fromString(QString::fromLatin1(kDate), Qt::ISODate);
    switch (doc) {
    case Doc::Sale: {
        SaleService::SaleEntry e;
        e.saleId = id;
        e.accountId = partyOf(id);
        e.date = date;
        e.invoiceNo = numberOf(doc, id);
        e.paymentMethod = QStringLiteral("Cash");
        e.amountReceived = kSettledAtEdit;
        e.items = editedItems(id);
        return SaleService::saveSale(db, e, 1);
    }
    case Doc::Purchase: {
        PurchaseService::PurchaseEntry e;
        e.purchaseId = id;
        e.accountId = partyOf(id);
        e.date = date;
        e.invoiceNo = numberOf(doc, id);
        e.paymentMethod = QStringLiteral("Cash");
        e.amountPaid = kSettledAtEdit;
        e.items = editedItems(id);
        return PurchaseService::savePurchase(db, e, 1);
    }
    case Doc::CreditNote:
    case Doc::DebitNote: break;
    }
    ReturnService::ReturnEntry e;
    e.returnId = id;
    e.accountId = partyOf(id);
    e.returnType = editedOf(doc).kind.type;
    e.date = date;
    e.docNo = numberOf(doc, id);
    e.items = editedItems(id);
    return ReturnService::saveReturn(db, e, 1);
}

// How the program takes a sale away: deleted from the register, or voided at
// the till (the same writes).
enum class Removal { Delete, Void };

Outcome deleteThroughService(Doc doc, DatabaseHandle& db, sqlite3_int64 id, Removal removal = Removal::Delete)
{
    if (removal == Removal::Void)
        return PosService::voidSale(db, id, 1);
    switch (doc) {
    case Doc::Sale: return SaleService::deleteSale(db, id, 1);
    case Doc::Purchase: return PurchaseService::deletePurchase(db, id, 1);
    case Doc::CreditNote:
    case Doc::DebitNote: break;
    }
    return ReturnService::deleteReturn(db, id, 1);
}

// A balance moved as the program moves it: one statement per move, rounded to the paisa.
struct RawBalance {
    explicit RawBalance(sqlite3* db)
        : db(db), move(prepare(db, "UPDATE accounts SET current_balance = round(current_balance + ?, 2) WHERE id = ?"))
    {
    }
    void by(sqlite3_int64 account, double amount)
    {
        sqlite3_bind_double(move, 1, amount);
        sqlite3_bind_int64(move, 2, account);
        step(db, move);
    }
    sqlite3* db;
    sqlite3_stmt* move;
};

bool goesOut(const Posting::DocumentKind& kind)
{
    return kind.stock == Posting::DocumentKind::Stock::OutInserting
           || kind.stock == Posting::DocumentKind::Stock::OutExisting;
}

// What both raw sides stand on: the kind, the book's size, the balance and
// stock moves, the stored lines' goods put back, a purchase's slips freed.
class RawChange {
protected:
    RawChange(sqlite3* db, Doc doc)
        : m_db(db), m_doc(doc), m_edited(editedOf(doc)), m_kind(m_edited.kind), m_documents(newestId(db, "transactions")),
          m_balance(db), m_stock(db),
          m_items(prepare(db, "SELECT product_id, quantity FROM transaction_items WHERE transaction_id = ?")),
          m_freeSlips(prepare(db, "UPDATE weighbridge_slips SET transaction_id = NULL WHERE transaction_id = ?"))
    {
    }
    void putBack(sqlite3_int64 id)
    {
        const double sign = goesOut(m_kind) ? 1 : -1;
        sqlite3_bind_int64(m_items, 1, id);
        while (check(sqlite3_step(m_items), m_db, "items"), sqlite3_data_count(m_items) > 0)
            m_stock.move(sqlite3_column_int64(m_items, 0), sign * sqlite3_column_double(m_items, 1));
        sqlite3_reset(m_items);
    }
    void freeSlips(sqlite3_int64 id)
    {
        if (m_doc != Doc::Purchase)
            return;
        sqlite3_bind_int64(m_freeSlips, 1, id);
        step(m_db, m_freeSlips);
    }
    // What a line of this debit and credit moves an account's balance by.
    double moved(bool creditSide, double debit, double credit) const
    {
        return creditSide ? credit - debit : debit - credit;
    }
    sqlite3* m_db;
    Doc m_doc;
    const Edited& m_edited;
    const Posting::DocumentKind& m_kind;
    sqlite3_int64 m_documents;
    RawBalance m_balance;
    RawStockMove m_stock;
    sqlite3_stmt* m_items;
    sqlite3_stmt* m_freeSlips;
};

// The edit's writes: the stored goods back, the total line rewritten in place
// on both books, the money the edit adds as a line of its own (and its money
// line), the header rewritten and the lines written afresh with their stock
// (a purchase's at the weighted average cost).
class RawEdit : RawChange {
public:
    RawEdit(sqlite3* db, Doc doc)
        : RawChange(db, doc),
          m_header(prepare(db, "SELECT account_id, amount_paid FROM transactions WHERE id = ?")),
          m_total(prepare(db, "SELECT p.id, l.id, p.debit, p.credit FROM party_ledgers p JOIN ledgers l "
                              "ON l.ref_type = ?2 AND l.ref_id = ?1 WHERE p.ref_type = ?2 AND p.ref_id = ?1")),
          m_khataTotal(prepare(db, "UPDATE party_ledgers SET financial_year_id = 1, account_id = ?, date = ?, "
                                   "particulars = ?, debit = ?, credit = ?, balance_type = ? WHERE id = ?")),
          m_ledgerTotal(prepare(db, "UPDATE ledgers SET account_id = ?, date = ?, particulars = ?, "
                                    "voucher_type = ?, debit = ?, credit = ?, voucher_no = ? WHERE id = ?")),
          m_cash(prepare(db, "SELECT id FROM accounts WHERE type = 'Cash' ORDER BY id LIMIT 1")),
          m_khata(db, "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, "
                      "ref_type, ref_id, debit, credit, running_balance, balance_type) "
                      "VALUES (1, 0, 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8)"),
          m_ledger(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, "
                       "voucher_no, ref_type, ref_id) VALUES (1, ?1, ?2, ?3, ?9, ?4, ?5, ?6, ?7, ?8)"),
          m_update(prepare(db, doc == Doc::Sale
                                   ? "UPDATE transactions SET tenant_id = 1, financial_year_id = 1, branch_id = 0, "
                                     "account_id = ?1, type = ?8, date = ?2, invoice_no = ?3, is_gst_bill = 0, "
                                     "subtotal = ?4, cgst_amount = 0, sgst_amount = 0, total_amount = ?7, "
                                     "amount_paid = ?5, payment_method = ?9, commission_account_id = NULL, is_pos = 0 "
                                     "WHERE id = ?6"
                                   : "UPDATE transactions SET tenant_id = 1, financial_year_id = 1, branch_id = 0, "
                                     "account_id = ?1, type = ?8, date = ?2, invoice_no = ?3, is_gst_bill = 0, "
                                     "subtotal = ?4, cgst_amount = 0, sgst_amount = 0, total_amount = ?7, "
                                     "amount_paid = ?5, payment_method = ?9 WHERE id = ?6")),
          m_dropItems(prepare(db, "DELETE FROM transaction_items WHERE transaction_id = ?")),
          m_dropCharges(prepare(db, "DELETE FROM transaction_charges WHERE transaction_id = ?")),
          m_line(prepare(db, "INSERT INTO transaction_items (amount, gst_amount, gst_rate, product_id, quantity, rate, "
                             "transaction_id) VALUES (?, 0, 0, ?, ?, ?, ?)")),
          m_findStock(prepare(db, "SELECT id, quantity, avg_cost FROM inventory WHERE product_id = ? "
                                  "AND tenant_id = 1 AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1")),
          m_setStock(prepare(db, "UPDATE inventory SET quantity = ?, avg_cost = ? WHERE id = ?"))
    {
    }
    void run(int round)
    {
        sqlite3* db = m_db;
        const sqlite3_int64 id = editedDocument(m_documents, round);
        const QList<Documents::ItemEntry> items = editedItems(id);
        const Documents::Totals t = Documents::computeTotals(Documents::entryInput(items, {}, false));
        const bool settles = !m_kind.settledType.isEmpty();
        const std::string no = utf8(numberOf(m_doc, id)), date = kDate, type = utf8(m_kind.type),
                          name = utf8(m_kind.name), settledType = utf8(m_kind.settledType);
        const std::string today = Format::businessDate(Clock::now().date()).toStdString();
        const std::string partySide = m_edited.supplier ? "Cr" : "Dr";
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        freeSlips(id);
        sqlite3_bind_int64(m_header, 1, id);
        check(sqlite3_step(m_header), db, "header");
        const sqlite3_int64 party = sqlite3_column_int64(m_header, 0);
        const double paid = sqlite3_column_double(m_header, 1);
        sqlite3_reset(m_header);
        putBack(id);
        sqlite3_bind_int64(m_total, 1, id);
        sqlite3_bind_text(m_total, 2, type.c_str(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(m_total), db, "total line");
        const sqlite3_int64 khataLine = sqlite3_column_int64(m_total, 0), ledgerLine = sqlite3_column_int64(m_total, 1);
        const double beforeDebit = sqlite3_column_double(m_total, 2), beforeCredit = sqlite3_column_double(m_total, 3);
        sqlite3_reset(m_total);
        const double total = t.grandTotal.rupees();
        const double debit = m_kind.partyDebited ? total : 0, credit = m_kind.partyDebited ? 0 : total;
        m_balance.by(party, -moved(m_edited.supplier, beforeDebit, beforeCredit));
        m_balance.by(party, moved(m_edited.supplier, debit, credit));
        const std::string particulars = name + " " + no;
        sqlite3_bind_int64(m_khataTotal, 1, party);
        sqlite3_bind_text(m_khataTotal, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_khataTotal, 3, particulars.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(m_khataTotal, 4, debit);
        sqlite3_bind_double(m_khataTotal, 5, credit);
        sqlite3_bind_text(m_khataTotal, 6, partySide.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_khataTotal, 7, khataLine);
        step(db, m_khataTotal);
        sqlite3_bind_int64(m_ledgerTotal, 1, party);
        sqlite3_bind_text(m_ledgerTotal, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_ledgerTotal, 3, particulars.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_ledgerTotal, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(m_ledgerTotal, 5, debit);
        sqlite3_bind_double(m_ledgerTotal, 6, credit);
        sqlite3_bind_text(m_ledgerTotal, 7, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_ledgerTotal, 8, ledgerLine);
        step(db, m_ledgerTotal);
        // The money the edit adds: a customer's credit and the cash's debit
        // (a supplier's debit and the cash's credit).
        const double settled = settles ? kSettledAtEdit.rupees() : 0;
        const double more = settled - paid;
        if (more != 0) {
            check(sqlite3_step(m_cash), db, "cash account");
            const sqlite3_int64 cash = sqlite3_column_int64(m_cash, 0);
            sqlite3_reset(m_cash);
            const std::string text = settledType + " against " + no + " (changed at edit)";
            const std::string ref = utf8(Posting::atEditRef(m_kind)), moneyRef = utf8(Posting::moneyRef(Posting::atEditRef(m_kind)));
            const double partyDebit = m_kind.partyDebited ? 0 : more, partyCredit = m_kind.partyDebited ? more : 0;
            for (const auto& [account, d, c, r, side, creditSide] :
                 {std::tuple{party, partyDebit, partyCredit, ref, partySide, m_edited.supplier},
                  std::tuple{cash, partyCredit, partyDebit, moneyRef, std::string("Dr"), false}}) {
                m_balance.by(account, moved(creditSide, d, c));
                m_khata.row({account, today, text, r, id, d, c, side});
                m_ledger.row({account, today, text, d, c, no, r, id, settledType});
            }
        }
        sqlite3_bind_int64(m_update, 1, party);
        sqlite3_bind_text(m_update, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_update, 3, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(m_update, 4, t.subtotal.rupees());
        sqlite3_bind_double(m_update, 5, settled);
        sqlite3_bind_int64(m_update, 6, id);
        sqlite3_bind_double(m_update, 7, total);
        sqlite3_bind_text(m_update, 8, type.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_update, 9, settles ? "Cash" : "Credit", -1, SQLITE_STATIC);
        step(db, m_update);
        for (sqlite3_stmt* drop : {m_dropItems, m_dropCharges}) {
            sqlite3_bind_int64(drop, 1, id);
            step(db, drop);
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            const auto& item = items.at(i);
            const sqlite3_int64 product = item.productId.toLongLong();
            sqlite3_bind_double(m_line, 1, t.lines.at(i).gross.rupees());
            sqlite3_bind_int64(m_line, 2, product);
            sqlite3_bind_double(m_line, 3, item.quantity);
            sqlite3_bind_double(m_line, 4, item.rate);
            sqlite3_bind_int64(m_line, 5, id);
            step(db, m_line);
            if (m_kind.stock == Posting::DocumentKind::Stock::InAveraged)
                stockIn(product, item.quantity, item.rate);
            else
                m_stock.move(product, goesOut(m_kind) ? -item.quantity : item.quantity);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }

private:
    // Goods in at the weighted average cost of what is held and what comes.
    void stockIn(sqlite3_int64 product, double quantity, double rate)
    {
        sqlite3_bind_int64(m_findStock, 1, product);
        check(sqlite3_step(m_findStock), m_db, "find stock");
        const sqlite3_int64 row = sqlite3_column_int64(m_findStock, 0);
        const auto next = StockMoves::weightedAverage(sqlite3_column_double(m_findStock, 1),
                                                      sqlite3_column_double(m_findStock, 2), quantity, rate);
        sqlite3_reset(m_findStock);
        sqlite3_bind_double(m_setStock, 1, next.quantity);
        sqlite3_bind_double(m_setStock, 2, next.avgCost);
        sqlite3_bind_int64(m_setStock, 3, row);
        step(m_db, m_setStock);
    }

    sqlite3_stmt* m_header;
    sqlite3_stmt* m_total;
    sqlite3_stmt* m_khataTotal;
    sqlite3_stmt* m_ledgerTotal;
    sqlite3_stmt* m_cash;
    Insert m_khata;
    Insert m_ledger;
    sqlite3_stmt* m_update;
    sqlite3_stmt* m_dropItems;
    sqlite3_stmt* m_dropCharges;
    sqlite3_stmt* m_line;
    sqlite3_stmt* m_findStock;
    sqlite3_stmt* m_setStock;
};

// The references of a kind's lines, as an SQL list: its total, the money
// settled on it at save, at edits and later, and those moneys' lines on the
// money accounts.
std::string referencesOf(const Posting::DocumentKind& kind)
{
    std::string list = "('" + utf8(kind.type) + "'";
    if (!kind.settledType.isEmpty()) {
        for (const QString& ref : {Posting::atSaveRef(kind), Posting::atEditRef(kind), kind.settledType})
            list += ", '" + utf8(ref) + "', '" + utf8(Posting::moneyRef(ref)) + "'";
    }
    return list + ")";
}

// The delete's writes: the later receipts' (or payments') vouchers, every
// line of the document off both books and its balance, its goods back, its
// rows (and a purchase's slips freed).
class RawDelete : RawChange {
public:
    RawDelete(sqlite3* db, Doc doc)
        : RawChange(db, doc),
          m_vouchers(prepare(db, "SELECT v.id FROM ledgers l JOIN vouchers v ON v.id = CAST(l.notes AS INTEGER) "
                                 "AND v.type = ?2 AND v.posted_from = ?3 WHERE l.ref_type = ?2 AND l.ref_id = ?1")),
          m_dropEntries(prepare(db, "DELETE FROM voucher_entries WHERE voucher_id = ?")),
          m_dropVoucher(prepare(db, "DELETE FROM vouchers WHERE id = ?")),
          m_lines(prepare(db, ("SELECT p.account_id, p.debit - p.credit, a.type FROM party_ledgers p LEFT JOIN accounts a "
                               "ON a.id = p.account_id WHERE p.ref_type IN " + referencesOf(m_kind) + " AND p.ref_id = ?")
                                  .c_str())),
          m_dropKhata(prepare(db, ("DELETE FROM party_ledgers WHERE ref_type IN " + referencesOf(m_kind) + " AND ref_id = ?")
                                      .c_str())),
          m_dropLedger(prepare(db, ("DELETE FROM ledgers WHERE ref_type IN " + referencesOf(m_kind) + " AND ref_id = ?")
                                       .c_str())),
          m_dropCharges(prepare(db, "DELETE FROM transaction_charges WHERE transaction_id = ?")),
          m_dropItems(prepare(db, "DELETE FROM transaction_items WHERE transaction_id = ?")),
          m_dropDocument(prepare(db, "DELETE FROM transactions WHERE id = ?"))
    {
    }
    void run(int round)
    {
        sqlite3* db = m_db;
        const sqlite3_int64 id = deletedDocument(m_documents, round);
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        freeSlips(id);
        if (!m_kind.settledType.isEmpty()) {
            const std::string settledType = utf8(m_kind.settledType), name = utf8(m_kind.name);
            sqlite3_bind_int64(m_vouchers, 1, id);
            sqlite3_bind_text(m_vouchers, 2, settledType.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m_vouchers, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            while (check(sqlite3_step(m_vouchers), db, "vouchers"), sqlite3_data_count(m_vouchers) > 0) {
                const sqlite3_int64 v = sqlite3_column_int64(m_vouchers, 0);
                for (sqlite3_stmt* drop : {m_dropEntries, m_dropVoucher}) {
                    sqlite3_bind_int64(drop, 1, v);
                    step(db, drop);
                }
            }
            sqlite3_reset(m_vouchers);
        }
        sqlite3_bind_int64(m_lines, 1, id);
        while (check(sqlite3_step(m_lines), db, "lines"), sqlite3_data_count(m_lines) > 0) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(m_lines, 2));
            const bool creditSide = type && std::string(type) == "Supplier";
            const double debitLessCredit = sqlite3_column_double(m_lines, 1);
            m_balance.by(sqlite3_column_int64(m_lines, 0), creditSide ? debitLessCredit : -debitLessCredit);
        }
        sqlite3_reset(m_lines);
        putBack(id);
        for (sqlite3_stmt* drop : {m_dropKhata, m_dropLedger, m_dropCharges, m_dropItems, m_dropDocument}) {
            sqlite3_bind_int64(drop, 1, id);
            step(db, drop);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }

private:
    sqlite3_stmt* m_vouchers;
    sqlite3_stmt* m_dropEntries;
    sqlite3_stmt* m_dropVoucher;
    sqlite3_stmt* m_lines;
    sqlite3_stmt* m_dropKhata;
    sqlite3_stmt* m_dropLedger;
    sqlite3_stmt* m_dropCharges;
    sqlite3_stmt* m_dropItems;
    sqlite3_stmt* m_dropDocument;
};

// One raw edit (or delete) of the round in args[0]; its statements live as
// long as the side's process.
template <typename Raw, Doc doc>
double rawRound(sqlite3* db, const SqlArgs& args)
{
    static Raw* raw = new Raw(db, doc);
    raw->run(std::stoi(args.at(0)));
    return 0;
}

// The references of every line a document of the kind may have on either
// book, as an SQL list (which lets a read go along the books' reference
// indexes): its total, the money settled on it at save, at edits and later
// and those moneys' lines, and an adjustment.
std::string linesOf(const Rules& k)
{
    std::string list = std::string("('") + k.type + "', 'Adjustment'";
    if (*k.settledType != '\0') {
        for (const char* when : {" at Save", " at Edit", ""})
            list += ", '" + std::string(k.settledType) + when + "', '" + k.settledType + when + " (Money)'";
    }
    return list + ")";
}

// The rows of the round's document on both books and its own tables, and
// the vouchers of its number: what an edit or delete changes or takes away.
std::vector<std::string> documentRows(Doc doc)
{
    return {"SELECT * FROM transactions WHERE id = ?1",
            "SELECT * FROM transaction_items WHERE transaction_id = ?1 ORDER BY id",
            "SELECT * FROM transaction_charges WHERE transaction_id = ?1 ORDER BY id",
            "SELECT * FROM party_ledgers WHERE ref_type IN " + linesOf(rulesOf(doc)) + " AND ref_id = ?1 ORDER BY id",
            "SELECT * FROM ledgers WHERE ref_type IN " + linesOf(rulesOf(doc)) + " AND ref_id = ?1 ORDER BY id",
            "SELECT v.*, e.* FROM vouchers v LEFT JOIN voucher_entries e ON e.voucher_id = v.id "
            "WHERE v.ref_no = '" + editedOf(doc).prefix + "' || ?1 ORDER BY v.id, e.id"};
}

double toPaisa(double rupees)
{
    return std::round(rupees * 100) / 100;
}

// What a document of the kind standing `total` with `paid` settled on it
// adds to its party's balance (on the party's side).
double standing(const Rules& k, double total, double paid)
{
    return (k.partyDebited != k.supplier ? 1 : -1) * (total - paid);
}

// The stock rows the round may move, by product: each product's main row
// (the lowest id of branch 0), as the whole table reads before the round.
std::map<sqlite3_int64, RowValues*> mainStockRows(ExpectedScope& inventory)
{
    std::map<sqlite3_int64, RowValues*> rows;
    for (RowValues& r : inventory.rows) {
        if (whole(r["tenant_id"]) == 1 && whole(r["branch_id"]) == 0)
            rows.emplace(whole(r["product_id"]), &r);
    }
    return rows;
}

RowValues& stockOf(std::map<sqlite3_int64, RowValues*>& stock, sqlite3_int64 product)
{
    const auto at = stock.find(product);
    if (at == stock.end())
        throw std::runtime_error("product " + std::to_string(product) + " has no stock row in the book");
    return *at->second;
}

// The stored lines' goods back on their rows (the average cost stays).
void goodsBack(const Rules& k, std::map<sqlite3_int64, RowValues*>& stock, const std::vector<RowValues>& storedItems)
{
    for (const RowValues& item : storedItems) {
        RowValues& row = stockOf(stock, whole(item.at("product_id")));
        const double q = number(item.at("quantity"));
        row["quantity"] = number(row["quantity"]) + (k.goodsOut ? q : -q);
    }
}

// The item ledger's totals: each product's goods in less out, in
// thousandths, less the stored lines' and plus the new ones'; and one
// movement per line, the stored lines' gone, the new ones' added.
void itemLedger(sqlite3* db, Expected& e, const Rules& k, const std::vector<RowValues>& storedItems,
                const std::vector<std::pair<sqlite3_int64, double>>& newGoods)
{
    ExpectedScope& totals = e.whole(db, "stock_ledger_totals");
    std::map<sqlite3_int64, RowValues*> byProduct;
    for (RowValues& r : totals.rows)
        byProduct.emplace(whole(r["product_id"]), &r);
    const auto move = [&](sqlite3_int64 product, double quantity) {
        const auto at = byProduct.find(product);
        if (at == byProduct.end())
            throw std::runtime_error("product " + std::to_string(product) + " has no item ledger total in the book");
        RowValues& r = *at->second;
        r["net_milli"] = whole(r["net_milli"]) + std::llround((k.goodsOut ? -quantity : quantity) * 1000);
    };
    for (const RowValues& item : storedItems)
        move(whole(item.at("product_id")), -number(item.at("quantity")));
    for (const auto& [product, quantity] : newGoods)
        move(product, quantity);
    e.counted(db, "stock_movements", sqlite3_int64(newGoods.size()) - sqlite3_int64(storedItems.size()));
}

RowValues* accountOfType(ExpectedScope& accounts, const std::string& type)
{
    for (RowValues& r : accounts.rows) {
        if (text(r["type"]) == type)
            return &r;
    }
    return nullptr;
}

RowValues& accountRow(ExpectedScope& accounts, sqlite3_int64 id)
{
    for (RowValues& r : accounts.rows) {
        if (whole(r["id"]) == id)
            return r;
    }
    throw std::runtime_error("account " + std::to_string(id) + " is not in the book");
}

void moveBalance(RowValues& account, double amount)
{
    account["current_balance"] = movedBalance(account["current_balance"], amount);
}

// A line of the khata and of the day book as a posting writes them.
RowValues khataLine(sqlite3_int64 account, const std::string& date, const std::string& particulars,
                    const std::string& ref, sqlite3_int64 id, double debit, double credit, const std::string& side)
{
    return {{"tenant_id", sqlite3_int64(1)}, {"branch_id", sqlite3_int64(0)}, {"financial_year_id", sqlite3_int64(1)},
            {"account_id", account},        {"date", date},                  {"particulars", particulars},
            {"ref_type", ref},              {"ref_id", id},                  {"debit", debit},
            {"credit", credit},             {"running_balance", 0.0},        {"balance_type", side}};
}

RowValues dayBookLine(sqlite3_int64 account, const std::string& date, const std::string& particulars,
                      const std::string& voucherType, const std::string& number, const std::string& ref, sqlite3_int64 id,
                      double debit, double credit)
{
    return {{"tenant_id", sqlite3_int64(1)}, {"account_id", account},   {"date", date},
            {"particulars", particulars},   {"voucher_type", voucherType}, {"debit", debit},
            {"credit", credit},             {"voucher_no", number},   {"notes", Value()},
            {"ref_type", ref},              {"ref_id", std::to_string(id)}};
}

// Every row a round's edit of document `id` may change, as it must be after
// the edit: the header and its mirror, the lines written afresh, the total
// line rewritten in place on both books, the money the edit adds as a line
// of its own (and its money line) dated today, the party's and the cash's
// balances, and the stock of the stored and the new lines' products (a
// purchase's at the weighted average cost of what was held and what came).
template <Doc doc>
Expected expectEdit(sqlite3* db, sqlite3_int64 id)
{
    const Rules& k = rulesOf(doc);
    const bool settles = *k.settledType != '\0';
    const std::string no = editedOf(doc).prefix + std::to_string(id);
    const std::string date = kDate, today = Clock::now().date().toString(Qt::ISODate).toStdString();
    const std::string side = k.supplier ? "Cr" : "Dr";
    Expected e;
    ExpectedScope& header = e.scope(db, "transactions", "id = ?1", {id});
    if (header.rows.size() != 1)
        throw std::runtime_error("document " + std::to_string(id) + " is not in the book");
    RowValues& h = header.rows.front();
    const sqlite3_int64 party = whole(h["account_id"]);
    const double storedTotal = number(h["total_amount"]), storedPaid = number(h["amount_paid"]);

    struct NewLine {
        sqlite3_int64 product;
        double quantity, rate, amount;
    };
    std::vector<NewLine> lines;
    double subtotal = 0;
    for (const Documents::ItemEntry& item : editedItems(id)) {
        const NewLine l{item.productId.toLongLong(), item.quantity, item.rate, toPaisa(item.quantity * item.rate)};
        subtotal += l.amount;
        lines.push_back(l);
    }
    const double total = toPaisa(subtotal);
    const double settled = settles ? kSettledAtEdit.rupees() : 0;

    h["tenant_id"] = sqlite3_int64(1);
    h["financial_year_id"] = sqlite3_int64(1);
    h["branch_id"] = sqlite3_int64(0);
    h["type"] = std::string(k.type);
    h["date"] = date;
    h["invoice_no"] = no;
    h["is_gst_bill"] = sqlite3_int64(0);
    h["subtotal"] = total;
    h["cgst_amount"] = 0.0;
    h["sgst_amount"] = 0.0;
    h["total_amount"] = total;
    h["amount_paid"] = settled;
    h["payment_method"] = std::string(settles ? "Cash" : "Credit");
    if (doc == Doc::Sale) {
        h["commission_account_id"] = Value();
        h["is_pos"] = sqlite3_int64(0);
    }
    if (k.mirror) {
        RowValues& m = e.scope(db, k.mirror, "id = ?1", {id}).rows.at(0);
        m["account_id"] = party;
        m["date"] = date;
        m["invoice_no"] = no;
        m["subtotal"] = total;
        m["cgst_amount"] = 0.0;
        m["sgst_amount"] = 0.0;
        m["igst_amount"] = 0.0;
        m["total_amount"] = total;
    }

    ExpectedScope& items = e.scope(db, "transaction_items", "transaction_id = ?1", {id});
    const std::vector<RowValues> storedItems = items.rows;
    items.rows.clear();
    for (const NewLine& l : lines)
        items.rows.push_back({{"transaction_id", id},   {"product_id", l.product}, {"quantity", l.quantity},
                              {"rate", l.rate},         {"amount", l.amount},      {"gst_rate", 0.0},
                              {"gst_amount", 0.0},      {"discount_type", Value()}, {"discount_value", 0.0},
                              {"discount_amount", 0.0}});
    e.scope(db, "transaction_charges", "transaction_id = ?1", {id}).rows.clear();

    ExpectedScope& accounts = e.whole(db, "accounts");
    moveBalance(accountRow(accounts, party), standing(k, total, settled) - standing(k, storedTotal, storedPaid));

    ExpectedScope& khata = e.scope(db, "party_ledgers", "ref_type IN " + linesOf(k) + " AND ref_id = ?1", {id});
    ExpectedScope& dayBook = e.scope(db, "ledgers", "ref_type IN " + linesOf(k) + " AND ref_id = ?1", {id});
    const double debit = k.partyDebited ? total : 0, credit = k.partyDebited ? 0 : total;
    const std::string particulars = std::string(k.name) + " " + no;
    int totals = 0;
    for (RowValues& l : khata.rows) {
        if (text(l["ref_type"]) != k.type)
            continue;
        ++totals;
        l["financial_year_id"] = sqlite3_int64(1);
        l["account_id"] = party;
        l["date"] = date;
        l["particulars"] = particulars;
        l["debit"] = debit;
        l["credit"] = credit;
        l["balance_type"] = side;
    }
    for (RowValues& l : dayBook.rows) {
        if (text(l["ref_type"]) != k.type)
            continue;
        ++totals;
        l["account_id"] = party;
        l["date"] = date;
        l["particulars"] = particulars;
        l["voucher_type"] = std::string(k.name);
        l["debit"] = debit;
        l["credit"] = credit;
        l["voucher_no"] = no;
    }
    if (totals != 2)
        throw std::runtime_error("document " + std::to_string(id) + " has not one total line on each book");
    const double more = settled - storedPaid;
    if (settles && more != 0) {
        if (more < 0)
            throw std::runtime_error("an edit that gives money back is not what this book's rounds do");
        RowValues* cash = accountOfType(accounts, "Cash");
        if (!cash)
            throw std::runtime_error("the book has no cash account");
        const sqlite3_int64 cashId = whole((*cash)["id"]);
        const std::string text = std::string(k.settledType) + " against " + no + " (changed at edit)";
        const std::string ref = std::string(k.settledType) + " at Edit", moneyRef = ref + " (Money)";
        // Money in from a customer is his credit and the cash's debit; money
        // out to a supplier his debit and the cash's credit.
        const double partyDebit = k.partyDebited ? 0 : more, partyCredit = k.partyDebited ? more : 0;
        khata.rows.push_back(khataLine(party, today, text, ref, id, partyDebit, partyCredit, side));
        khata.rows.push_back(khataLine(cashId, today, text, moneyRef, id, partyCredit, partyDebit, "Dr"));
        dayBook.rows.push_back(dayBookLine(party, today, text, k.settledType, no, ref, id, partyDebit, partyCredit));
        dayBook.rows.push_back(dayBookLine(cashId, today, text, k.settledType, no, moneyRef, id, partyCredit, partyDebit));
        moveBalance(*cash, partyCredit - partyDebit);
    }

    ExpectedScope& inventory = e.whole(db, "inventory");
    std::map<sqlite3_int64, RowValues*> stock = mainStockRows(inventory);
    goodsBack(k, stock, storedItems);
    for (const NewLine& l : lines) {
        RowValues& row = stockOf(stock, l.product);
        const double held = number(row["quantity"]), after = held + (k.goodsOut ? -l.quantity : l.quantity);
        if (k.averaged)
            row["avg_cost"] = after > 0 ? (held * number(row["avg_cost"]) + l.quantity * l.rate) / after : l.rate;
        row["quantity"] = after;
    }
    std::vector<std::pair<sqlite3_int64, double>> newGoods;
    for (const NewLine& l : lines)
        newGoods.emplace_back(l.product, l.quantity);
    itemLedger(db, e, k, storedItems, newGoods);
    return e;
}

// Every row a round's delete of document `id` may change: the header, its
// mirror, its lines, its charges and every line of it on both books gone,
// the later receipts' (or payments') vouchers and their entries gone, the
// party's balance back by what the document stood for, the cash's by the
// money settled on it, and the stored lines' goods back.
template <Doc doc>
Expected expectDelete(sqlite3* db, sqlite3_int64 id)
{
    const Rules& k = rulesOf(doc);
    const bool settles = *k.settledType != '\0';
    Expected e;
    ExpectedScope& header = e.scope(db, "transactions", "id = ?1", {id});
    if (header.rows.size() != 1)
        throw std::runtime_error("document " + std::to_string(id) + " is not in the book");
    const RowValues h = header.rows.front();
    header.rows.clear();
    const double total = number(h.at("total_amount")), paid = number(h.at("amount_paid"));
    if (paid > total)
        throw std::runtime_error("an overpaid document is not what this book's rounds delete");
    if (k.mirror)
        e.scope(db, k.mirror, "id = ?1", {id}).rows.clear();
    ExpectedScope& items = e.scope(db, "transaction_items", "transaction_id = ?1", {id});
    const std::vector<RowValues> storedItems = items.rows;
    items.rows.clear();
    e.scope(db, "transaction_charges", "transaction_id = ?1", {id}).rows.clear();
    e.scope(db, "party_ledgers", "ref_type IN " + linesOf(k) + " AND ref_id = ?1", {id}).rows.clear();
    ExpectedScope& dayBook = e.scope(db, "ledgers", "ref_type IN " + linesOf(k) + " AND ref_id = ?1", {id});
    // The vouchers of the later money, named on its party lines.
    std::string vouchers;
    for (const RowValues& l : dayBook.rows) {
        if (settles && text(l.at("ref_type")) == k.settledType)
            vouchers += (vouchers.empty() ? "" : ", ") + std::to_string(whole(l.at("notes")));
    }
    dayBook.rows.clear();
    if (!vouchers.empty()) {
        e.scope(db, "vouchers", "id IN (" + vouchers + ")").rows.clear();
        e.scope(db, "voucher_entries", "voucher_id IN (" + vouchers + ")").rows.clear();
    }
    ExpectedScope& accounts = e.whole(db, "accounts");
    moveBalance(accountRow(accounts, whole(h.at("account_id"))), -standing(k, total, paid));
    if (settles && paid != 0) {
        RowValues* cash = accountOfType(accounts, "Cash");
        if (!cash)
            throw std::runtime_error("the book has no cash account");
        moveBalance(*cash, k.partyDebited ? -paid : paid);
    }
    ExpectedScope& inventory = e.whole(db, "inventory");
    std::map<sqlite3_int64, RowValues*> stock = mainStockRows(inventory);
    goodsBack(k, stock, storedItems);
    itemLedger(db, e, k, storedItems, {});
    return e;
}

// The book's size of the running benchmark, for the rounds' documents.
sqlite3_int64 g_documents = 0;

template <Doc doc>
void editAlternating(benchmark::State& state)
{
    static std::map<sqlite3_int64, int> used;
    g_documents = state.range(0);
    const QString& path = book(doc, int(g_documents));
    const Touched touched{[](int round) { return editedDocument(g_documents, round); }, documentRows(doc),
                          &expectEdit<doc>};
    Bench::alternate(state, path, [&state](int n, double* cpu) {
        const sqlite3_int64 id = editedDocument(g_documents, n);
        return savedByService(state, [id](DatabaseHandle& db) { return editThroughService(doc, db, id); }, cpu);
    }, &rawRound<RawEdit, doc>, kWrittenTables, &touched, firstRoundOn(used, g_documents, int(state.max_iterations)));
}

// The rounds the removals of a kind have used on each of its books.
template <Doc doc>
std::map<sqlite3_int64, int>& removalsOn()
{
    static std::map<sqlite3_int64, int> used;
    return used;
}

template <Doc doc, Removal removal = Removal::Delete>
void deleteAlternating(benchmark::State& state)
{
    // Shared by every way of removal: a void never meets a deleted sale.
    std::map<sqlite3_int64, int>& used = removalsOn<doc>();
    g_documents = state.range(0);
    const QString& path = book(doc, int(g_documents));
    const Touched touched{[](int round) { return deletedDocument(g_documents, round); }, documentRows(doc),
                          &expectDelete<doc>};
    Bench::alternate(state, path, [&state](int n, double* cpu) {
        const sqlite3_int64 id = deletedDocument(g_documents, n);
        return savedByService(state, [id](DatabaseHandle& db) { return deleteThroughService(doc, db, id, removal); }, cpu);
    }, &rawRound<RawDelete, doc>, kWrittenTables, &touched, firstRoundOn(used, g_documents, int(state.max_iterations)));
}

void BM_EditSaleAlternating(benchmark::State& state)
{
    editAlternating<Doc::Sale>(state);
}
void BM_DeleteSaleAlternating(benchmark::State& state)
{
    deleteAlternating<Doc::Sale>(state);
}
void BM_VoidPosSaleAlternating(benchmark::State& state)
{
    deleteAlternating<Doc::Sale, Removal::Void>(state);
}
// A purchase settles money as a sale does, the other way round, and takes its
// goods in at the weighted average cost.
void BM_EditPurchaseAlternating(benchmark::State& state)
{
    editAlternating<Doc::Purchase>(state);
}
void BM_DeletePurchaseAlternating(benchmark::State& state)
{
    deleteAlternating<Doc::Purchase>(state);
}
void BM_EditCreditNoteAlternating(benchmark::State& state)
{
    editAlternating<Doc::CreditNote>(state);
}
void BM_DeleteCreditNoteAlternating(benchmark::State& state)
{
    deleteAlternating<Doc::CreditNote>(state);
}
void BM_EditDebitNoteAlternating(benchmark::State& state)
{
    editAlternating<Doc::DebitNote>(state);
}
void BM_DeleteDebitNoteAlternating(benchmark::State& state)
{
    deleteAlternating<Doc::DebitNote>(state);
}
#define KESTRO_EDITS_BENCHMARK(name) \
    BENCHMARK(name)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(100)
KESTRO_EDITS_BENCHMARK(BM_EditSaleAlternating);
KESTRO_EDITS_BENCHMARK(BM_DeleteSaleAlternating);
KESTRO_EDITS_BENCHMARK(BM_VoidPosSaleAlternating);
KESTRO_EDITS_BENCHMARK(BM_EditPurchaseAlternating);
KESTRO_EDITS_BENCHMARK(BM_DeletePurchaseAlternating);
KESTRO_EDITS_BENCHMARK(BM_EditCreditNoteAlternating);
KESTRO_EDITS_BENCHMARK(BM_DeleteCreditNoteAlternating);
KESTRO_EDITS_BENCHMARK(BM_EditDebitNoteAlternating);
KESTRO_EDITS_BENCHMARK(BM_DeleteDebitNoteAlternating);

} // namespace
