/*
 * Runs the same search over a register twice, by windows in SQL and whole in memory, and fails
 * when ids, order or cell texts differ. registers() maps a name to a seeder, a whole reader, a
 * matcher and a window reader. addWindowsSearchedRows makes the test rows; for each one
 * windowsSearched seeds the parties, then the register's rows, gets the expected ids from
 * wholeSearched and compares them with what readWindows collects. Parties must come first, since
 * seeders refer to them by position. The candidate limit is shared state of RegisterPage and is
 * put back at the end.
 */
#include "support/register_books.h"

#include "services/account_register.h"
#include "services/challan_service.h"
#include "services/inventory_service.h"
#include "services/manufacturing_service.h"
#include "services/mandi_service.h"
#include "services/order_service.h"
#include "services/pos_service.h"
#include "services/product_service.h"
#include "services/purchase_service.h"
#include "services/quotation_service.h"
#include "services/register_page.h"
#include "services/return_service.h"
#include "services/sale_service.h"
#include "services/voucher_service.h"
#include "support/account_oracle.h"
#include "support/document_oracle.h"
#include "support/inventory_oracle.h"
#include "support/mandi_oracle.h"
#include "support/manufacturing_oracle.h"
#include "support/pos_oracle.h"
#include "support/product_oracle.h"
#include "support/register_reads.h"
#include "support/voucher_oracle.h"
#include <QRegularExpression>
#include <QtTest>
#include <sqlite3.h>
#include <functional>

namespace RegisterBooks {

namespace {

// Texts the searches meet: cases, accents, Devanagari, empty, absent, LIKE's
// wildcards, a capital Qt lowers to two characters ("İ": "i" and a dot) and
// a script the trigram index does not fold as Qt lowers (Georgian capitals).
const QList<QVariant> kTexts{QStringLiteral("Ravi Traders"), QStringLiteral("ÉLAN Stores"),
                             QStringLiteral("राम ट्रेडर्स"),  QVariant(),
                             QString(""),                    QStringLiteral("INV-7 ravi"),
                             QStringLiteral("50%_off"),      QStringLiteral("  Meena "),
                             QStringLiteral("KAVİ Mills"),   QStringLiteral("ᲐᲑᲒ Co")};
// Wraps around the ten texts, so any non-negative i is valid: text(3) is the absent one and
// text(10) is "Ravi Traders" again. Seeders add offsets to i to give the columns of one row
// different texts.
QVariant text(int i)
{
    return kTexts.at(i % kTexts.size());
}
// One more than the number of texts, so the last row repeats the first row's text and a search can
// have hits at both the old and the new end of a register.
constexpr int kRows = 11;

// Lowers both sides by Qt's rules. "KAVİ Mills" lowers to "kavi" plus a combining dot and so still
// contains "kavi". An empty query matches as soon as there is one text; an empty list matches
// nothing.
bool anyContains(const QStringList& texts, const QString& query)
{
    for (const QString& t : texts) {
        if (t.toLower().contains(query.toLower()))
            return true;
    }
    return false;
}

// Adapts a reader that returns a RegisterPage::Window to the Page signature by unpacking its rows
// with toRows(); the more flag passes through unchanged. The lambda copies read because the
// Register calls it after this function has returned.
template <typename Read>
Page windowOf(Read read)
{
    return [read](DatabaseHandle& db, const QString& q, std::optional<qint64> before, int limit) {
        const RegisterPage::Window w = read(db, q, before, limit);
        return RegisterPage::RowsWindow{w.rows.toRows(), w.more};
    };
}

// The rows of a register by plain SQL: what its window reader must give.
std::function<Rows(DatabaseHandle&)> plain(const char* sql)
{
    // Only the pointer is captured, so the SQL must outlive the register; the callers pass string
    // literals.
    return [sql](DatabaseHandle& db) { return db.querySql(QString::fromUtf8(sql)); };
}

// Turns a typed listing into a Row under column names the whole read can be compared by. The cell
// check in windowsSearched looks up each column of the whole read, so one that is missing here
// fails as soon as its value is not empty.
Row saleRow(const SaleService::SaleListing& s)
{
    return Row{{"id", s.id}, {"invoice_no", s.invoiceNo}, {"party_name", s.partyName}, {"date", s.date}};
}

// Parties: one per text, then none (null) and a gone one.
QVariant partyOf(const QList<QVariant>& parties, int i)
{
    // Of the twelve parties windowsSearched passes, 0 to 9 are real accounts, 10 is null and 11 is
    // an id no account has. Eleven rows counted from 0 reach the null party but not the gone one;
    // an offset of 1, 2 or 3 reaches both.
    return parties.at(i % parties.size());
}

// The time the registers that age their rows (batches, advances) are read at.
QDateTime registersNow()
{
    // Fixed so that results do not depend on the day the tests run. Seeded batches expire from
    // this same day to eight days later, and the advances are 55 days old.
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0));
}

// Sales, purchases, POS history and returns share the transactions table, so their seeders mix in
// neighbouring rows numbered "Ravi". A reader that lost its type or is_pos filter would return
// them for "ravi" and the ids would differ.
void addDocumentRegisters(QMap<QString, Register>& r)
{
    // Makes a seeder for one kind of bill. Number, party and payment method take their texts at
    // different offsets, so a search can hit one column and miss the others: row 0 gets number
    // text(2), party 0 and payment method text(5), "INV-7 ravi". The inner lambda copies type and
    // isPos because it runs after this one has returned.
    auto transactions = [](const QString& type, const QVariant& isPos) {
        return [type, isPos](TestEnv& env, const QList<QVariant>& parties) {
            for (int i = 0; i < kRows; ++i) {
                env.insert("transactions", Row{{"type", type}, {"is_pos", isPos}, {"invoice_no", text(i + 2)},
                                               {"account_id", partyOf(parties, i)}, {"payment_method", text(i + 5)},
                                               {"total_amount", 10 * i}});
                // Rows of other registers between them.
                env.insert("transactions", Row{{"type", i % 2 ? "Sale" : "Purchase_Order"}, {"is_pos", 1 - isPos.toInt()},
                                               {"invoice_no", "Ravi"}});
            }
            // And above them: an invoice sale (a purchase over the sales), a note.
            const bool sales = type == QLatin1String("Sale") && isPos.toInt() == 0;
            // A Sale with is_pos 0 would belong to the sales register itself, so there a purchase
            // takes its place. Being inserted last, these rows have the highest ids, and the first
            // window has to skip them.
            env.insert("transactions", Row{{"type", sales ? "Purchase" : "Sale"}, {"is_pos", 0}, {"invoice_no", "Ravi"}});
            env.insert("transactions", Row{{"type", "Sale_Return"}, {"invoice_no", "Ravi"}});
        };
    };
    r["sales"] = {transactions("Sale", 0), &RegisterReads::plainSales, &RegisterReads::saleMatches,
                  [](DatabaseHandle& db, const QString& q, std::optional<qint64> before, int limit) {
                      // SalesPage holds SaleListing structs rather than a RegisterPage::Window, so
                      // windowOf does not fit and the rows are converted one by one.
                      const SaleService::SalesPage page = SaleService::loadSalesPage(db, q, before, limit);
                      RegisterPage::RowsWindow w{{}, page.more};
                      for (const SaleService::SaleListing& s : page.sales)
                          w.rows.append(saleRow(s));
                      return w;
                  }};
    r["purchases"] = {transactions("Purchase", 0),
                      plain("SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, "
                            "t.payment_method, a.name AS party_name FROM transactions t "
                            "LEFT JOIN accounts a ON a.id = t.account_id WHERE t.type = 'Purchase' ORDER BY t.id DESC"),
                      [](const Row& row, const QString& q) { return PurchaseOracle::matchesSearch(row, q); },
                      windowOf(&PurchaseService::loadPurchasesPage)};
    // The odd rows in between are sales with is_pos 0: they have the right type and are kept out
    // by is_pos alone.
    r["pos history"] = {transactions("Sale", 1), &PosOracle::loadHistory, &PosOracle::historyMatches,
                        windowOf(&PosService::loadHistoryPage)};
    // Rows 0, 3, 6 and 9 are purchase returns and the rest sale returns, so both types must come
    // back merged in one id order. A bill follows each note, which makes the newest transaction
    // one the reader must step over.
    r["returns"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                        for (int i = 0; i < kRows; ++i) {
                            env.insert("transactions",
                                       Row{{"type", i % 3 ? "Sale_Return" : "Purchase_Return"}, {"invoice_no", text(i)},
                                           {"account_id", partyOf(parties, i + 1)}});
                            // Bills between the notes and above them.
                            env.insert("transactions", Row{{"type", i % 2 ? "Sale" : "Purchase"}, {"is_pos", 0},
                                                           {"invoice_no", "Ravi"}, {"account_id", partyOf(parties, i)}});
                        }
                    },
                    plain("SELECT t.id, t.invoice_no, t.date, t.total_amount, t.type, a.name AS party_name "
                          "FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                          "WHERE t.type IN ('Sale_Return', 'Purchase_Return') ORDER BY t.id DESC"),
                    [](const Row& row, const QString& q) { return anyContains(ReturnOracle::searchedTexts(row), q); },
                    windowOf(&ReturnService::loadReturnsPage)};
    // The offset of 2 puts the null party on row 8 and the gone one on row 9; row 10 wraps round
    // to party 0. The left join keeps both quotations, with a null party_name.
    r["quotations"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                           for (int i = 0; i < kRows; ++i)
                               env.insert("quotations", Row{{"quotation_no", text(i)}, {"account_id", partyOf(parties, i + 2)}});
                       },
                       plain("SELECT q.*, a.name AS party_name FROM quotations q "
                             "LEFT JOIN accounts a ON a.id = q.account_id ORDER BY q.id DESC"),
                       [](const Row& row, const QString& q) { return anyContains(QuotationOracle::searchedTexts(row), q); },
                       windowOf(&QuotationService::loadQuotationsPage)};
    // The type column carries search texts too: row 1 has number "ÉLAN Stores" and type "INV-7
    // ravi".
    r["orders"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                       for (int i = 0; i < kRows; ++i)
                           env.insert("orders", Row{{"order_no", text(i)}, {"type", text(i + 4)},
                                                    {"account_id", partyOf(parties, i + 3)}});
                   },
                   plain("SELECT o.id, o.order_no, o.date, o.type, o.status, o.total_amount, a.name AS party_name "
                         "FROM orders o LEFT JOIN accounts a ON a.id = o.account_id ORDER BY o.id DESC"),
                   [](const Row& row, const QString& q) { return anyContains(OrderOracle::searchedTexts(row), q); },
                   windowOf(&OrderService::loadOrdersPage)};
    // Rows 0, 4 and 8 have no challan_no and rows 0, 3, 6 and 9 no invoice_no, which exercises
    // each step of the COALESCE. Row 4 shows its invoice number "INV-7 ravi"; rows 0 and 3 have
    // neither (text(3) is itself absent) and show "-".
    r["challans"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                         for (int i = 0; i < kRows; ++i)
                             env.insert("challans", Row{{"challan_no", i % 4 ? text(i) : QVariant()},
                                                        {"invoice_no", i % 3 ? text(i + 1) : QVariant()},
                                                        {"account_id", partyOf(parties, i)}});
                     },
                     // The register's number in place of challan_no; a party gone is "Unknown Party".
                     plain("SELECT c.id, COALESCE(c.challan_no, c.invoice_no, '-') AS challan_no, c.invoice_no, "
                           "c.date, c.status, c.total_amount, COALESCE(a.name, 'Unknown Party') AS party_name "
                           "FROM challans c LEFT JOIN accounts a ON a.id = c.account_id ORDER BY c.id DESC"),
                     [](const Row& row, const QString& q) { return anyContains(ChallanOracle::searchedTexts(row), q); },
                     windowOf(&ChallanService::loadChallansPage)};
}

void addBookRegisters(QMap<QString, Register>& r)
{
    // Both readers of the advances capture this one moment, so nothing worked out from the date
    // can differ between the whole read and the windows.
    const QDateTime now = registersNow();
    // The oracle filters whole lists, so a single row is tested by filtering a list of one and
    // seeing whether it survives.
    r["vouchers"] = {[](TestEnv& env, const QList<QVariant>&) {
                         for (int i = 0; i < kRows; ++i)
                             env.insert("vouchers", Row{{"ref_no", text(i)}, {"type", text(i + 1)}, {"narration", text(i + 6)}});
                     },
                     &VoucherOracle::loadRegister,
                     [](const Row& row, const QString& q) { return VoucherOracle::filterRegister({row}, q).size() == 1; },
                     windowOf(&VoucherService::loadRegisterPage)};
    // The matcher is handed a query that is already lowered, as are those of brokerage, advances,
    // adjustments, transfers and batches.
    r["weighbridge"] = {[](TestEnv& env, const QList<QVariant>&) {
                            for (int i = 0; i < kRows; ++i)
                                env.insert("weighbridge_slips", Row{{"slip_no", text(i)}, {"vehicle_no", text(i + 3)}});
                        },
                        &WeighbridgeOracle::loadSlips,
                        [](const Row& row, const QString& q) { return WeighbridgeOracle::matchesSearch(row, q.toLower()); },
                        windowOf(&Weighbridge::loadSlipsPage)};
    r["brokerage"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                          for (int i = 0; i < kRows; ++i)
                              env.insert("brokerage", Row{{"account_id", partyOf(parties, i)}, {"notes", text(i + 1)},
                                                          {"particulars", text(i + 4)}});
                      },
                      [](DatabaseHandle& db) { return BrokerageOracle::loadRegister(db); },
                      [](const Row& row, const QString& q) { return BrokerageOracle::matchesSearch(row, q.toLower()); },
                      windowOf(&Brokerage::loadRegisterPage)};
    r["advances"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                         for (int i = 0; i < kRows; ++i) {
                             env.insert("farmer_advances", Row{{"account_id", partyOf(parties, i)}, {"advance_date", "2026-01-05"},
                                                               {"principal_amount", 100 * i}, {"status", i % 4 ? "Active" : "Cleared"}});
                             // Gives the parties of rows 0, 3, 6 and 9 a phone that holds a text,
                             // "98 Ravi Traders" for row 0. These indexes stay below 10, so the id
                             // is that of a real account.
                             if (i % 3 == 0)
                                 env.query("UPDATE accounts SET phone = ? WHERE id = ?", {"98 " + text(i).toString(), partyOf(parties, i)});
                         }
                     },
                     [now](DatabaseHandle& db) { return AdvancesOracle::loadRegister(db, now).rows.toRows(); },
                     [](const Row& row, const QString& q) { return AdvancesOracle::matchesSearch(row, q.toLower()); },
                     [now](DatabaseHandle& db, const QString& q, std::optional<qint64> before, int limit) {
                         const RegisterPage::Window w = Advances::loadRegisterPage(db, now, q, before, limit);
                         return RegisterPage::RowsWindow{w.rows.toRows(), w.more};
                     }};
    // These accounts come on top of the ten that seedParties has already inserted, so the same
    // names occur in both groups. Rows 0, 3, 6 and 9 have no phone.
    r["accounts"] = {[](TestEnv& env, const QList<QVariant>&) {
                         for (int i = 0; i < kRows; ++i)
                             env.insert("accounts", Row{{"name", text(i)}, {"type", "Customer"}, {"phone", i % 3 ? QVariant("98765" + QString::number(i)) : QVariant()}});
                     },
                     &AccountOracle::load,
                     [](const Row& row, const QString& q) { return anyContains(AccountOracle::searchedTexts(row), q); },
                     windowOf(&AccountRegister::loadPage)};
    // Rows 0, 5 and 10 are inactive and must stay out of the register. Rows 0, 3, 6 and 9 have
    // category 0, which no inserted category gets. Odd rows store the HSN code as a number, 1007
    // for row 1. Among the active rows "ravi" is found twice: in row 4 through its HSN code and in
    // row 1 through its category.
    r["products"] = {[](TestEnv& env, const QList<QVariant>&) {
                         for (int i = 0; i < kRows; ++i) {
                             const qint64 category = env.insert("product_categories", Row{{"name", text(i + 4)}});
                             env.insert("products", Row{{"name", text(i)}, {"category_id", i % 3 ? category : 0},
                                                        {"hsn_code", i % 2 ? QVariant(1006 + i) : text(i + 1)},
                                                        {"is_active", i % 5 ? 1 : 0}});
                         }
                     },
                     &ProductOracle::loadRegister,
                     [](const Row& row, const QString& q) { return anyContains(ProductOracle::searchedTexts(row), q); },
                     windowOf(&ProductService::loadRegisterPage)};
}

void addStockRegisters(QMap<QString, Register>& r)
{
    const QDateTime now = registersNow();
    // Rows 0, 4 and 8 have user 0, an id no inserted user gets, so the register has to cope with
    // adjustments whose user is missing.
    r["adjustments"] = {[](TestEnv& env, const QList<QVariant>&) {
                            for (int i = 0; i < kRows; ++i) {
                                const qint64 product = env.insert("products", Row{{"name", text(i)}});
                                const qint64 user = env.insert("users", Row{{"name", text(i + 3)}});
                                env.insert("adjustments", Row{{"product_id", product}, {"user_id", i % 4 ? user : 0}});
                            }
                        },
                        &InventoryOracle::loadAdjustments,
                        [](const Row& row, const QString& q) {
                            return InventoryOracle::matchesAdjustmentSearch(row, q.toLower());
                        },
                        windowOf(&InventoryService::loadAdjustmentsPage)};
    // Row i gets i % 3 items of 1.5 each: row 3 has none, row 4 one and row 5 two, 3.0 in all. A
    // transfer without items must still be listed, and one with two must be listed once.
    r["transfers"] = {[](TestEnv& env, const QList<QVariant>&) {
                          for (int i = 0; i < kRows; ++i) {
                              const qint64 from = env.insert("godowns", Row{{"name", text(i)}});
                              const qint64 to = env.insert("godowns", Row{{"name", text(i + 2)}});
                              const qint64 t = env.insert("stock_transfers", Row{{"from_godown_id", from}, {"to_godown_id", to}});
                              for (int k = 0; k < i % 3; ++k)
                                  env.insert("stock_transfer_items", Row{{"transfer_id", t}, {"qty", 1.5}});
                          }
                      },
                      [](DatabaseHandle& db) {
                          Rows rows;
                          // The oracle returns structs, so they are put into Rows under the column
                          // names the window reader is compared by.
                          for (const InventoryOracle::TransferRecord& t : InventoryOracle::loadTransfers(db))
                              rows.append(Row{{"id", t.id}, {"from_godown", t.fromGodown}, {"to_godown", t.toGodown},
                                              {"item_count", t.itemCount}, {"total_qty", t.totalQty}});
                          return rows;
                      },
                      [](const Row& row, const QString& q) {
                          // Rebuilds just the two godown names; the other fields keep their
                          // defaults, so the search can depend on nothing but these names.
                          InventoryOracle::TransferRecord t;
                          t.fromGodown = row.value("from_godown").toString();
                          t.toGodown = row.value("to_godown").toString();
                          return InventoryOracle::matchesTransferSearch(t, q.toLower());
                      },
                      windowOf(&InventoryService::loadTransfersPage)};
    // Rows 0, 5 and 10 get a product name made only of whitespace, and rows 0 and 6 point at
    // product 0, which does not exist. The remainder by 9 keeps the day to one digit: rows 0 to 8
    // expire on the 1st to the 9th, and rows 9 and 10 on the 1st and 2nd again.
    r["batches"] = {[](TestEnv& env, const QList<QVariant>&) {
                        for (int i = 0; i < kRows; ++i) {
                            const qint64 product = env.insert("products", Row{{"name", i % 5 ? text(i) : QVariant(" \t")}});
                            env.insert("product_batches", Row{{"product_id", i % 6 ? product : 0}, {"batch_number", text(i + 3)},
                                                              {"expiry_date", "2026-03-0" + QString::number(i % 9 + 1)}});
                        }
                    },
                    [now](DatabaseHandle& db) { return InventoryOracle::loadBatches(db, now); },
                    [](const Row& row, const QString& q) { return InventoryOracle::matchesBatchSearch(row, q.toLower()); },
                    [now](DatabaseHandle& db, const QString& q, std::optional<qint64> before, int limit) {
                        return InventoryService::loadBatchesPage(db, now, q, before, limit);
                    }};
    // The order reaches its product only through the BOM, so rows 0, 4 and 8, with bom_id 0, have
    // neither a BOM name nor a product name to search.
    r["work orders"] = {[](TestEnv& env, const QList<QVariant>&) {
                            for (int i = 0; i < kRows; ++i) {
                                const qint64 product = env.insert("products", Row{{"name", text(i + 1)}});
                                const qint64 bom = env.insert("boms", Row{{"name", text(i + 2)}, {"product_id", product}});
                                env.insert("manufacturing_work_orders",
                                           Row{{"work_order_no", text(i)}, {"bom_id", i % 4 ? bom : 0}});
                            }
                        },
                        &ManufacturingOracle::loadWorkOrders, &ManufacturingOracle::workOrderMatches,
                        windowOf(&Manufacturing::loadWorkOrdersPage)};
    // Row 9 has the null party and row 10 the gone one. Items number i % 3, so orders with none,
    // one and two are covered. The page reader already fits the Page signature and needs no
    // windowOf.
    r["job works"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                          for (int i = 0; i < kRows; ++i) {
                              const qint64 order = env.insert(
                                  "job_work_orders", Row{{"challan_no", text(i)}, {"account_id", partyOf(parties, i + 1)}});
                              for (int k = 0; k < i % 3; ++k)
                                  env.insert("job_work_items", Row{{"job_work_order_id", order}});
                          }
                      },
                      &ManufacturingOracle::loadJobWorkOrders, &ManufacturingOracle::jobWorkMatches,
                      &Manufacturing::loadJobWorkOrdersPage};
    r["processings"] = {[](TestEnv& env, const QList<QVariant>&) {
                            for (int i = 0; i < kRows; ++i)
                                env.insert("processings", Row{{"batch_no", text(i)}, {"status", text(i + 5)}});
                        },
                        plain("SELECT id, batch_no, date, labour_cost, other_cost, total_cost, status "
                              "FROM processings ORDER BY id DESC"),
                        &ManufacturingOracle::processingMatches, windowOf(&Manufacturing::loadProcessingPage)};
}

} // namespace

// Builds a new map on each call; nothing is seeded or read until a Register's functions are
// called. The keys are the names that callers pass to addWindowsSearchedRows.
QMap<QString, Register> registers()
{
    QMap<QString, Register> r;
    addDocumentRegisters(r);
    addBookRegisters(r);
    addStockRegisters(r);
    return r;
}

// One party per text.
QList<QVariant> seedParties(TestEnv& env)
{
    QList<QVariant> parties;
    // Keeps the order of kTexts, so for i below 10 parties.at(i) is the account named text(i).
    for (const QVariant& t : kTexts)
        parties.append(env.insert("accounts", Row{{"name", t}, {"type", "Customer"}}));
    return parties;
}

// The ids the whole register gives, filtered by the screen's former in-memory search.
QList<qint64> wholeSearched(TestEnv& env, const Register& reg, const QString& query)
{
    QList<qint64> ids;
    for (const Row& row : env.db(reg.whole)) {
        // Takes the query as it is: control characters must be removed by the caller. The
        // register's own order is kept, which makes the later comparison check the order as well.
        if (reg.matches(row, query))
            ids.append(row.value("id").toLongLong());
    }
    return ids;
}

QList<qint64> idsOf(const QList<Row>& rows)
{
    QList<qint64> ids;
    for (const Row& row : rows)
        ids.append(row.value("id").toLongLong());
    return ids;
}

// Every row of `query`, read one window after another.
void readWindows(TestEnv& env, const Register& reg, const QString& query, int window, QList<Row>& rows)
{
    // Hands everyWindow a reader for the rows below a key, a way to get at a window's rows and a
    // way to get a row's id. The result is appended, so the caller must clear rows between runs.
    rows.append(RegisterReads::everyWindow(
        env, [&](DatabaseHandle& db, std::optional<qint64> before) { return reg.page(db, query, before, window); },
        [](const RegisterPage::RowsWindow& w) { return w.rows; }, [](const Row& row) { return row.value("id").toLongLong(); },
        window));
}

// The columns must be declared before any row is added, and windowsSearched fetches them by these
// names and types.
void addWindowsSearchedRows(const QStringList& names)
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("window");
    // Control characters (a NUL, a tab, a DEL, a C1 control) are dropped from
    // the search before it matches.
    const QString nul(QChar(0));
    // "%", "_" and "50%_" must match as ordinary characters, "i t" spans a space and "zzz" finds
    // nothing. "7" and "ᲑᲒ" are shorter than a trigram, so a trigram index alone cannot answer
    // them. "აბგ" is the lowered form of the Georgian capitals in kTexts. The quote in the last
    // query must be taken literally too, and no text in kTexts holds one.
    const QStringList queries{"",    "ravi", "RAVI",    "élan", "ÉLAN", "ट्रेड", "unknown", "7", " ra", "  ",
                              "%",   "_",    "i t",     "zzz",  "kavi", "avİ",  "ᲑᲒ",     "აბგ", "rav", "50%_",
                              nul + "rav", "ra\tvi", QString(QChar(0x7f)) + "éla" + QChar(0x85) + "n",
                              "\"" + nul + "ravi"};
    for (const QString& name : names) {
        for (int i = 0; i < queries.size(); ++i) {
            const QString q = queries.at(i);
            // The row's name is printed as a C string, which a NUL would cut short, so control
            // characters are written out as escapes. The query itself stays untouched in q.
            QString shown = q;
            shown.replace(QChar(0), QStringLiteral("\\0")).replace(QChar('\t'), QStringLiteral("\\t"));
            shown.replace(QChar(0x7f), QStringLiteral("\\x7f")).replace(QChar(0x85), QStringLiteral("\\x85"));
            // The window size follows the query's index and cycles through 2, 4 and 6: "ravi" at
            // index 1 is read 4 rows at a time, "RAVI" at index 2 by 6 and "élan" at index 3 by 2.
            QTest::addRow("%s, '%s'", qPrintable(name), qPrintable(shown)) << name << q << (i % 3 + 1) * 2;
        }
    }
}

namespace {

// Removes the characters instead of replacing them with spaces: "ra\tvi" becomes "ravi", not "ra
// vi".
QString withoutControls(const QString& query)
{
    static const QRegularExpression control(QStringLiteral("\\p{Cc}"));
    return QString(query).remove(control);
}

} // namespace

// So it does with a candidate limit of 40, when the searches the indexes
// answer look among the newest keys and then read the candidates below them.
void windowsSearched()
{
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(int, window);
    // An unknown name gives an empty Register, whose functions throw std::bad_function_call when
    // called, so names must match the keys of registers().
    const Register reg = registers().value(name);
    TestEnv env;
    QList<QVariant> parties = seedParties(env);
    // Fills positions 10 and 11 after the ten real accounts. The large id is far above those the
    // few seeded rows get, so it refers to no account.
    parties << QVariant() << QVariant(qint64(999999));
    reg.seed(env, parties);

    // The whole register by the plain substring rule, the search without its control characters.
    const QList<qint64> expected = wholeSearched(env, reg, withoutControls(query));
    // The limit is global, and the QVERIFY macros below return early on failure; the scope guard
    // puts it back on every way out, so later tests are not affected.
    const int defaultLimit = RegisterPage::candidateLimit();
    const auto restore = qScopeGuard([defaultLimit] { RegisterPage::setCandidateLimit(defaultLimit); });
    QList<Row> rows;
    for (int limit : {40, defaultLimit}) {
        RegisterPage::setCandidateLimit(limit);
        rows.clear();
        readWindows(env, reg, query, window, rows);
        // A failed check inside a helper returns only from that helper, so the test has to stop
        // itself here before comparing incomplete rows.
        if (QTest::currentTestFailed())
            return;
        // Compares the lists in order, so a row that is missing, repeated or out of place fails,
        // and the message tells which limit was in force.
        QVERIFY2(idsOf(rows) == expected, qPrintable(QStringLiteral("candidate limit %1").arg(limit)));
    }
    // A window's rows are the rows the whole register gave (its cells read the same).
    const Rows whole = env.db(reg.whole);
    // After the loop rows holds the result of the last run, the one with the default limit, so the
    // cells are compared for that run.
    for (const Row& row : rows) {
        const auto same = std::find_if(whole.begin(), whole.end(),
                                       [&](const Row& w) { return w.value("id") == row.value("id"); });
        QVERIFY(same != whole.end());
        // Goes through the columns of the whole read: an extra column in the window is ignored,
        // while a missing one reads as empty text. Comparing as text lets a number equal its
        // string form and a null equal an empty text.
        for (auto it = same->begin(); it != same->end(); ++it)
            QVERIFY2(row.value(it.key()).toString() == it.value().toString(),
                     qPrintable(it.key() + ": " + row.value(it.key()).toString() + " vs " + it.value().toString()));
    }
}

} // namespace RegisterBooks
