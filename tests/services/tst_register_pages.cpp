/*
 * Checks that registers read from the database one window at a time show the same rows as the
 * whole-register loads filtered in memory. A table of registers pairs a seeding function with the
 * whole load, the in-memory match and the window reader, so the same walk runs over sales,
 * vouchers, batches and the rest. Each walk passes the last id of one window as the upper bound of
 * the next until the reader reports no more. Other tests empty the full-text indexes on purpose,
 * so that what a search still finds tells which way it was answered. The candidate limit is shared
 * by the whole process, so tests that change it put it back.
 */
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
#include "support/test_env.h"
#include "views/masters/accounts_screen.h"
#include "views/masters/products_screen.h"

#include <QtTest>

#include <sqlite3.h>

#include <functional>

namespace {

using Page = std::function<RegisterPage::RowsWindow(DatabaseHandle&, const QString&, std::optional<qint64>, int)>;

// One register: its rows seeded, its whole load and in-memory search as the
// screen had them, and its window reader.
struct Register {
    // Inserts the register's rows. `parties` holds account ids as variants, so a null or an id
    // without an account can stand among them; registers without a party ignore it.
    std::function<void(TestEnv&, const QList<QVariant>& parties)> seed;
    // Loads the register unfiltered, in the order the windows must keep. The expected ids are
    // taken from this order, so it serves as the reference for sorting as well as for content.
    std::function<Rows(DatabaseHandle&)> whole;
    // Gets the query as typed. Where the service's matcher is handed a lowered query, the lambda
    // stored here lowers it first, so callers must not do so.
    std::function<bool(const Row&, const QString& query)> matches;
    // The optional id is an exclusive upper bound: no value asks for the newest window, and the
    // last id of a window asks for the rows after it. The int is the most rows a window may hold.
    Page page;
};

// Texts the searches meet: cases, accents, Devanagari, empty, absent, LIKE's
// wildcards, a capital Qt lowers to two characters ("İ": "i" and a dot) and
// a script the trigram index does not fold as Qt lowers (Georgian capitals).
const QList<QVariant> kTexts{QStringLiteral("Ravi Traders"), QStringLiteral("ÉLAN Stores"),
                             QStringLiteral("राम ट्रेडर्स"),  QVariant(),
                             QString(""),                    QStringLiteral("INV-7 ravi"),
                             QStringLiteral("50%_off"),      QStringLiteral("  Meena "),
                             QStringLiteral("KAVİ Mills"),   QStringLiteral("ᲐᲑᲒ Co")};
// Wraps round the ten texts, so callers can add an offset per column: with `text(i)` and `text(i +
// 3)`, row 8 gets "KAVİ Mills" in one column and, through index 11, "ÉLAN Stores" in the other. A
// search then meets different rows through different columns.
QVariant text(int i)
{
    return kTexts.at(i % kTexts.size());
}
// One more than the number of texts, so row 10 repeats the text of row 0 and a search for it has
// to return two rows with equal text but different ids.
constexpr int kRows = 11;

// The plain in-memory rule: lower both sides with Qt and look for the query anywhere in one of the
// texts. An empty query matches as soon as there is one text, even an empty one, while an empty
// list matches nothing.
bool anyContains(const QStringList& texts, const QString& query)
{
    for (const QString& t : texts) {
        if (t.toLower().contains(query.toLower()))
            return true;
    }
    return false;
}

// Adapts a service reader that returns a `RegisterPage::Window` to the `Page` signature by turning
// its rows into `Rows` and passing `more` on unchanged. `read` is captured by value because the
// returned function is stored in the map and outlives this call. Readers that need a further
// argument, or return a `RowsWindow` already, don't go through it.
template <typename Read>
Page windowOf(Read read)
{
    // `before` and `limit` go through untouched: a change to either here would shift the window
    // borders for the registers that use this adapter.
    return [read](DatabaseHandle& db, const QString& q, std::optional<qint64> before, int limit) {
        const RegisterPage::Window w = read(db, q, before, limit);
        return RegisterPage::RowsWindow{w.rows.toRows(), w.more};
    };
}

// Gives a sale the column names the other registers' rows have. The whole load and the window both
// pass through here, so the later comparison by cell name covers just these four fields; a field
// left out here is not compared for sales.
Row saleRow(const SaleService::SaleListing& s)
{
    return Row{{"id", s.id}, {"invoice_no", s.invoiceNo}, {"party_name", s.partyName}, {"date", s.date}};
}

// Parties: one per text, then none (null) and a gone one.
QVariant partyOf(const QList<QVariant>& parties, int i)
{
    // The list must not be empty, as its size is the divisor. With the twelve entries of the
    // window test, index 10 is the null party and index 11 the id without an account; with the ten
    // plain parties, index 10 is the first party again.
    return parties.at(i % parties.size());
}

// Builds the table afresh at each call, without touching a database; seeding and reading happen
// when a test calls the stored functions. The keys double as test data names, so the tests look
// their register up by the same string. An unknown name would yield a `Register` with empty
// functions, and calling one of those throws.
QMap<QString, Register> registers()
{
    QMap<QString, Register> r;
    // Returns a seeding function for one kind of transaction. The kind is captured by value since
    // the function runs long after this scope is gone. The offsets keep the columns apart: row 0
    // gets text 2 as its number, party 0 and text 5 as its payment method.
    auto transactions = [](const QString& type, const QVariant& isPos) {
        return [type, isPos](TestEnv& env, const QList<QVariant>& parties) {
            // Each pass adds one row of the register and one that belongs elsewhere, so ids in the
            // register have gaps. The foreign row flips `is_pos` and is numbered "Ravi", so a
            // window reader that lost its type or POS filter would return it for the query "ravi".
            for (int i = 0; i < kRows; ++i) {
                env.insert("transactions", Row{{"type", type}, {"is_pos", isPos}, {"invoice_no", text(i + 2)},
                                               {"account_id", partyOf(parties, i)}, {"payment_method", text(i + 5)},
                                               {"total_amount", 10 * i}});
                // Rows of other registers between them.
                env.insert("transactions", Row{{"type", i % 2 ? "Sale" : "Purchase_Order"}, {"is_pos", 1 - isPos.toInt()},
                                               {"invoice_no", "Ravi"}});
            }
        };
    };
    // Sales are listed as structs instead of `Row`s, so the load, the match and the window reader
    // are each written out here, with `saleRow` as the bridge.
    r["sales"] = {transactions("Sale", 0),
                  [](DatabaseHandle& db) {
                      Rows rows;
                      for (const SaleService::SaleListing& s : SaleService::loadSalesRegister(db))
                          rows.append(saleRow(s));
                      return rows;
                  },
                  [](const Row& row, const QString& q) {
                      // The matcher wants a listing, so one is rebuilt with just the party name
                      // and the invoice number. A null cell becomes an empty string on the way. If
                      // the matcher came to look at a further field, it would have to be set here
                      // too, or the expected rows would be too few.
                      SaleService::SaleListing s;
                      s.partyName = row.value("party_name").toString();
                      s.invoiceNo = row.value("invoice_no").toString();
                      return SaleService::matchesSearch(s, q);
                  },
                  [](DatabaseHandle& db, const QString& q, std::optional<qint64> before, int limit) {
                      const SaleService::SalesPage page = SaleService::loadSalesPage(db, q, before, limit);
                      // The rows start empty and `more` is copied first; the loop then appends in
                      // the page's order, which the id comparison depends on.
                      RegisterPage::RowsWindow w{{}, page.more};
                      for (const SaleService::SaleListing& s : page.sales)
                          w.rows.append(saleRow(s));
                      return w;
                  }};
    // Uses the same seeding as sales with another type; here the foreign rows are POS sales and
    // purchase orders.
    r["purchases"] = {transactions("Purchase", 0), &PurchaseService::loadPurchasesRegister,
                      [](const Row& row, const QString& q) { return PurchaseService::matchesSearch(row, q); },
                      windowOf(&PurchaseService::loadPurchasesPage)};
    // The mirror of the sales entry: type "Sale" again, but with `is_pos` 1, so the foreign sales
    // between the rows have `is_pos` 0. Together the two entries check that the flag separates the
    // registers in both directions.
    r["pos history"] = {transactions("Sale", 1), &PosService::loadHistory, &PosService::historyMatches,
                        windowOf(&PosService::loadHistoryPage)};
    // Rows 0, 3, 6 and 9 are purchase returns and the others sale returns, so both types mix
    // within a window. The party offset of 1 puts the null party at row 9 and the missing account
    // at row 10 when twelve parties are given.
    r["returns"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                        for (int i = 0; i < kRows; ++i)
                            env.insert("transactions",
                                       Row{{"type", i % 3 ? "Sale_Return" : "Purchase_Return"}, {"invoice_no", text(i)},
                                           {"account_id", partyOf(parties, i + 1)}});
                    },
                    &ReturnService::loadReturnsRegister,
                    [](const Row& row, const QString& q) { return anyContains(ReturnService::searchedTexts(row), q); },
                    windowOf(&ReturnService::loadReturnsPage)};
    // With the offset of 2, row 8 has no party, row 9 a missing account, and row 10 wraps to the
    // first party.
    r["quotations"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                           for (int i = 0; i < kRows; ++i)
                               env.insert("quotations", Row{{"quotation_no", text(i)}, {"account_id", partyOf(parties, i + 2)}});
                       },
                       &QuotationService::loadQuotationsRegister,
                       [](const Row& row, const QString& q) { return anyContains(QuotationService::searchedTexts(row), q); },
                       windowOf(&QuotationService::loadQuotationsPage)};
    // The type column is given free texts as well, because the search reads it too. A row can
    // therefore match by number, by type or by party, and each from a different text: row 1 has
    // texts 1 and 5 and party 4.
    r["orders"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                       for (int i = 0; i < kRows; ++i)
                           env.insert("orders", Row{{"order_no", text(i)}, {"type", text(i + 4)},
                                                    {"account_id", partyOf(parties, i + 3)}});
                   },
                   &OrderService::loadOrdersRegister,
                   [](const Row& row, const QString& q) { return anyContains(OrderService::searchedTexts(row), q); },
                   windowOf(&OrderService::loadOrdersPage)};
    // Leaves numbers out in an uneven pattern: the challan number at rows 0, 4 and 8, the invoice
    // number at rows 0, 3, 6 and 9. Row 0 has neither and can be found by its party alone, which a
    // search that lets one null spoil the whole condition would miss.
    r["challans"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                         for (int i = 0; i < kRows; ++i)
                             env.insert("challans", Row{{"challan_no", i % 4 ? text(i) : QVariant()},
                                                        {"invoice_no", i % 3 ? text(i + 1) : QVariant()},
                                                        {"account_id", partyOf(parties, i)}});
                     },
                     &ChallanService::loadChallansRegister,
                     [](const Row& row, const QString& q) { return anyContains(ChallanService::searchedTexts(row), q); },
                     windowOf(&ChallanService::loadChallansPage)};
    // The service filters a list and offers no test for a single row, so the match hands it a list
    // of one and asks whether the row is still there. No voucher lines are seeded; totals have
    // their own test below.
    r["vouchers"] = {[](TestEnv& env, const QList<QVariant>&) {
                         for (int i = 0; i < kRows; ++i)
                             env.insert("vouchers", Row{{"ref_no", text(i)}, {"type", text(i + 1)}, {"narration", text(i + 6)}});
                     },
                     &VoucherService::loadRegister,
                     [](const Row& row, const QString& q) { return VoucherService::filterRegister({row}, q).size() == 1; },
                     windowOf(&VoucherService::loadRegisterPage)};
    // The matcher is given a lowered query here, unlike the purchases one, which gets it as typed.
    // The same holds for brokerage, adjustments, transfers, batches and advances.
    r["weighbridge"] = {[](TestEnv& env, const QList<QVariant>&) {
                            for (int i = 0; i < kRows; ++i)
                                env.insert("weighbridge_slips", Row{{"slip_no", text(i)}, {"vehicle_no", text(i + 3)}});
                        },
                        &Weighbridge::loadSlips,
                        [](const Row& row, const QString& q) { return Weighbridge::matchesSearch(row, q.toLower()); },
                        windowOf(&Weighbridge::loadSlipsPage)};
    // The two text columns hold different texts in the same row, so a match in the notes and one
    // in the particulars fall on different rows. `loadRegister` is called through a lambda with
    // the database as its one argument.
    r["brokerage"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                          for (int i = 0; i < kRows; ++i)
                              env.insert("brokerage", Row{{"account_id", partyOf(parties, i)}, {"notes", text(i + 1)},
                                                          {"particulars", text(i + 4)}});
                      },
                      [](DatabaseHandle& db) { return Brokerage::loadRegister(db); },
                      [](const Row& row, const QString& q) { return Brokerage::matchesSearch(row, q.toLower()); },
                      windowOf(&Brokerage::loadRegisterPage)};
    // The searched texts live in other tables here, so each adjustment gets its own product and
    // user, named from different texts.
    r["adjustments"] = {[](TestEnv& env, const QList<QVariant>&) {
                            for (int i = 0; i < kRows; ++i) {
                                const qint64 product = env.insert("products", Row{{"name", text(i)}});
                                const qint64 user = env.insert("users", Row{{"name", text(i + 3)}});
                                // Rows 0, 4 and 8 point at user 0, which is none of the users
                                // inserted above. Such an adjustment must stay in the register,
                                // and the window and the whole load must agree on what its user
                                // cell shows.
                                env.insert("adjustments", Row{{"product_id", product}, {"user_id", i % 4 ? user : 0}});
                            }
                        },
                        &InventoryService::loadAdjustments,
                        [](const Row& row, const QString& q) {
                            return InventoryService::matchesAdjustmentSearch(row, q.toLower());
                        },
                        windowOf(&InventoryService::loadAdjustmentsPage)};
    // Two names from the same table meet in one row, so the search has to consider both ends of a
    // transfer: row 0 goes from "Ravi Traders" to "राम ट्रेडर्स".
    r["transfers"] = {[](TestEnv& env, const QList<QVariant>&) {
                          for (int i = 0; i < kRows; ++i) {
                              const qint64 from = env.insert("godowns", Row{{"name", text(i)}});
                              const qint64 to = env.insert("godowns", Row{{"name", text(i + 2)}});
                              const qint64 t = env.insert("stock_transfers", Row{{"from_godown_id", from}, {"to_godown_id", to}});
                              // Transfers get 0, 1 or 2 item lines in turn. Row 2 has two lines of
                              // 1.5, so a count of 2 and a quantity of 3; row 0 has no lines and
                              // must still be listed.
                              for (int k = 0; k < i % 3; ++k)
                                  env.insert("stock_transfer_items", Row{{"transfer_id", t}, {"qty", 1.5}});
                          }
                      },
                      [](DatabaseHandle& db) {
                          // The column names given here must be those of the window's rows, as the
                          // cell comparison looks each of them up in the window's row by name.
                          Rows rows;
                          for (const InventoryService::TransferRecord& t : InventoryService::loadTransfers(db))
                              rows.append(Row{{"id", t.id}, {"from_godown", t.fromGodown}, {"to_godown", t.toGodown},
                                              {"item_count", t.itemCount}, {"total_qty", t.totalQty}});
                          return rows;
                      },
                      [](const Row& row, const QString& q) {
                          // Only the two godown names are set, since the search is over these; the
                          // remaining fields keep their defaults.
                          InventoryService::TransferRecord t;
                          t.fromGodown = row.value("from_godown").toString();
                          t.toGodown = row.value("to_godown").toString();
                          return InventoryService::matchesTransferSearch(t, q.toLower());
                      },
                      windowOf(&InventoryService::loadTransfersPage)};
    // One fixed moment is handed to both the whole load and the window reader of batches and
    // advances. With the clock read separately for each, cells that depend on the time could
    // differ between the two, or change with the day the test runs.
    const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    r["batches"] = {[](TestEnv& env, const QList<QVariant>&) {
                        for (int i = 0; i < kRows; ++i) {
                            // Rows 0, 5 and 10 get a product whose name is nothing but a space and
                            // a tab, a name that is neither null nor empty. Rows 0 and 6 then
                            // point at product 0 instead, so the blank name reaches the register
                            // through rows 5 and 10.
                            const qint64 product = env.insert("products", Row{{"name", i % 5 ? text(i) : QVariant(" \t")}});
                            env.insert("product_batches", Row{{"product_id", i % 6 ? product : 0}, {"batch_number", text(i + 3)},
                                                              {"expiry_date", "2026-03-0" + QString::number(i % 9 + 1)}});
                        }
                    },
                    [now](DatabaseHandle& db) { return InventoryService::loadBatches(db, now); },
                    [](const Row& row, const QString& q) { return InventoryService::matchesBatchSearch(row, q.toLower()); },
                    [now](DatabaseHandle& db, const QString& q, std::optional<qint64> before, int limit) {
                        // Passes the captured moment along. The service already returns a
                        // `RowsWindow`, so nothing needs converting.
                        return InventoryService::loadBatchesPage(db, now, q, before, limit);
                    }};
    r["advances"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                         for (int i = 0; i < kRows; ++i) {
                             // Row 0 is an advance of zero, and rows 0, 4 and 8 are cleared, so
                             // both statuses occur among the rows.
                             env.insert("farmer_advances", Row{{"account_id", partyOf(parties, i)}, {"advance_date", "2026-01-05"},
                                                               {"principal_amount", 100 * i}, {"status", i % 4 ? "Active" : "Cleared"}});
                             // Puts searchable text into the phone of the parties at 0, 3, 6 and
                             // 9. These are real accounts even in the list of twelve, where index
                             // 10 is null. Text 3 is null, so that phone becomes just "98 ".
                             if (i % 3 == 0)
                                 env.query("UPDATE accounts SET phone = ? WHERE id = ?", {"98 " + text(i).toString(), partyOf(parties, i)});
                         }
                     },
                     [now](DatabaseHandle& db) { return Advances::loadRegister(db, now).rows.toRows(); },
                     [](const Row& row, const QString& q) { return Advances::matchesSearch(row, q.toLower()); },
                     [now](DatabaseHandle& db, const QString& q, std::optional<qint64> before, int limit) {
                         // The same conversion as in `windowOf`, written out because this reader
                         // takes the moment as an additional argument.
                         const RegisterPage::Window w = Advances::loadRegisterPage(db, now, q, before, limit);
                         return RegisterPage::RowsWindow{w.rows.toRows(), w.more};
                     }};
    // The product hangs on the BOM and the BOM on the order, so a finished good's name is two
    // steps away from the row it has to find. Rows 0, 4 and 8 point at BOM 0 and thus have neither
    // name.
    r["work orders"] = {[](TestEnv& env, const QList<QVariant>&) {
                            for (int i = 0; i < kRows; ++i) {
                                const qint64 product = env.insert("products", Row{{"name", text(i + 1)}});
                                const qint64 bom = env.insert("boms", Row{{"name", text(i + 2)}, {"product_id", product}});
                                env.insert("manufacturing_work_orders",
                                           Row{{"work_order_no", text(i)}, {"bom_id", i % 4 ? bom : 0}});
                            }
                        },
                        &Manufacturing::loadWorkOrders, &Manufacturing::workOrderMatches,
                        windowOf(&Manufacturing::loadWorkOrdersPage)};
    r["job works"] = {[](TestEnv& env, const QList<QVariant>& parties) {
                          for (int i = 0; i < kRows; ++i) {
                              const qint64 order = env.insert(
                                  "job_work_orders", Row{{"challan_no", text(i)}, {"account_id", partyOf(parties, i + 1)}});
                              // Orders carry 0, 1 or 2 items in turn. If the window reader joined
                              // the items without grouping them, row 2 would come twice and row 0
                              // not at all, and the ids would no longer match.
                              for (int k = 0; k < i % 3; ++k)
                                  env.insert("job_work_items", Row{{"job_work_order_id", order}});
                          }
                      },
                      &Manufacturing::loadJobWorkOrders, &Manufacturing::jobWorkMatches,
                      &Manufacturing::loadJobWorkOrdersPage};
    // Batch number and status come from texts five apart, so row 0 matches "ravi" through both:
    // "Ravi Traders" and "INV-7 ravi".
    r["processings"] = {[](TestEnv& env, const QList<QVariant>&) {
                            for (int i = 0; i < kRows; ++i)
                                env.insert("processings", Row{{"batch_no", text(i)}, {"status", text(i + 5)}});
                        },
                        [](DatabaseHandle& db) { return Manufacturing::loadProcessingRegister(db).toRows(); },
                        &Manufacturing::processingMatches, windowOf(&Manufacturing::loadProcessingPage)};
    // These accounts come on top of the parties seeded before, so names occur more than once. The
    // phones hold "98765" and the row number, so a search for "7" finds rows by phone whose names
    // have no 7; rows 0, 3, 6 and 9 have no phone.
    r["accounts"] = {[](TestEnv& env, const QList<QVariant>&) {
                         for (int i = 0; i < kRows; ++i)
                             env.insert("accounts", Row{{"name", text(i)}, {"type", "Customer"}, {"phone", i % 3 ? QVariant("98765" + QString::number(i)) : QVariant()}});
                     },
                     &AccountRegister::load,
                     [](const Row& row, const QString& q) { return anyContains(AccountsScreen::searchedTexts(row), q); },
                     windowOf(&AccountRegister::loadPage)};
    // Names, categories and HSN codes are laid out so that a match often comes from a column other
    // than the name. For "ravi", the products so named (rows 0, 5 and 10) are inactive and not
    // listed; row 1 is found by its category and row 4 by its HSN code.
    r["products"] = {[](TestEnv& env, const QList<QVariant>&) {
                         for (int i = 0; i < kRows; ++i) {
                             const qint64 category = env.insert("product_categories", Row{{"name", text(i + 4)}});
                             env.insert("products", Row{{"name", text(i)}, {"category_id", i % 3 ? category : 0},
                                                        {"hsn_code", i % 2 ? QVariant(1006 + i) : text(i + 1)},
                                                        {"is_active", i % 5 ? 1 : 0}});
                         }
                     },
                     &ProductService::loadRegister,
                     [](const Row& row, const QString& q) { return anyContains(ProductsScreenState::searchedTexts(row), q); },
                     windowOf(&ProductService::loadRegisterPage)};
    return r;
}

// One party per text.
QList<QVariant> seedParties(TestEnv& env)
{
    // Returned as variants so that a test can append a null or a missing id. The party whose name
    // is null and the one whose name is empty are real accounts, distinct from having no party.
    QList<QVariant> parties;
    for (const QVariant& t : kTexts)
        parties.append(env.insert("accounts", Row{{"name", t}, {"type", "Customer"}}));
    return parties;
}

// The ids the whole register gives, filtered by the screen's former in-memory search.
QList<qint64> wholeSearched(TestEnv& env, const Register& reg, const QString& query)
{
    // Loads first and filters after, keeping the load's order. The result is the expected answer
    // for a search, worked out without the window reader's SQL.
    QList<qint64> ids;
    for (const Row& row : env.db(reg.whole)) {
        if (reg.matches(row, query))
            ids.append(row.value("id").toLongLong());
    }
    return ids;
}

// Keeps order and repeats, so comparing two such lists catches a row that is missing, doubled at a
// window border or out of place.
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
    // Without a value the first window starts at the newest row. The cap of 100 passes ends the
    // loop if a reader kept answering `more`; the rows gathered would then fail the caller's
    // comparison.
    std::optional<qint64> before;
    for (int pages = 0; pages < 100; ++pages) {
        // The rows come back through `rows` because `QVERIFY` returns from the enclosing function
        // and so needs it to be void. A failure here leaves only this function; a caller that
        // wants to stop has to ask `QTest::currentTestFailed()`.
        const RegisterPage::RowsWindow page = env.db([&](DatabaseHandle& db) { return reg.page(db, query, before, window); });
        QVERIFY(page.rows.size() <= window);
        rows.append(page.rows);
        if (!page.more)
            break;
        // A window that promises more must hold at least one row, because the next bound is the id
        // of its last row. With an empty window there would be nothing to continue from.
        QVERIFY(!page.rows.isEmpty());
        before = page.rows.last().value("id").toLongLong();
    }
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus `_data`. Each data row builds its own `TestEnv`, so edits and emptied indexes don't
// carry over; the candidate limit does, which is why it is guarded.
class TestRegisterPages : public QObject {
    Q_OBJECT

private slots:
    // Windows read one after another give the rows the whole register gave,
    // in its order, filtered by the screen's former in-memory search: the
    // search in SQL finds exactly what it found. So it does with a candidate
    // limit of 40, when the searches the indexes answer look among the newest
    // two rows and then read the candidates below them.
    void windowsAreTheWholeRegisterSearched_data()
    {
        // The column names must agree with the `QFETCH` names in the test, and the streamed values
        // with these types.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("window");
        // The mix covers searches of fewer than three characters, which trigrams cannot answer,
        // and longer ones; blanks only; LIKE wildcards that must be taken literally; and a query
        // without a match. "unknown" aims at text a register shows in place of a missing name.
        const QStringList queries{"",    "ravi", "RAVI",    "élan", "ÉLAN", "ट्रेड", "unknown", "7", " ra", "  ",
                                  "%",   "_",    "i t",     "zzz",  "kavi", "avİ",  "ᲑᲒ",     "აბგ", "rav", "50%_"};
        for (const QString& name : registers().keys()) {
            for (int i = 0; i < queries.size(); ++i) {
                const QString q = queries.at(i);
                // Window sizes go round 2, 4 and 6 by query. For eleven rows and a window of 2 the
                // walk takes five full windows and a last one with a single row, so the borders
                // fall in different places from query to query.
                QTest::addRow("%s, '%s'", qPrintable(name), qPrintable(q)) << name << q << (i % 3 + 1) * 2;
            }
        }
    }
    void windowsAreTheWholeRegisterSearched()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(int, window);
        const Register reg = registers().value(name);
        TestEnv env;
        QList<QVariant> parties = seedParties(env);
        // Adds the null party and an id no account has. They go in before seeding, as the seed
        // functions pick parties by index and would otherwise wrap round without reaching them.
        parties << QVariant() << QVariant(qint64(999999));
        reg.seed(env, parties);

        const QList<qint64> expected = wholeSearched(env, reg, query);
        const int defaultLimit = RegisterPage::candidateLimit();
        // Restores the limit on every way out, including the early return below and a failed
        // check. Without it a limit of 40 would leak into the tests that run later.
        const auto restore = qScopeGuard([defaultLimit] { RegisterPage::setCandidateLimit(defaultLimit); });
        QList<Row> rows;
        for (int limit : {40, defaultLimit}) {
            RegisterPage::setCandidateLimit(limit);
            // Cleared for each limit because `readWindows` appends. After the loop `rows` holds
            // the pass with the default limit, and the cell comparison below works on that one.
            rows.clear();
            readWindows(env, reg, query, window, rows);
            // A failed check inside `readWindows` has only left that function, so this stops
            // before an incomplete list is compared and reported a second time.
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(idsOf(rows) == expected, qPrintable(QStringLiteral("candidate limit %1").arg(limit)));
        }
        // A window's rows are the rows the whole register gave (its cells read the same).
        const Rows whole = env.db(reg.whole);
        // Matching ids say nothing about the cells, so each row is looked up by id in the whole
        // load and compared as text; a number and its string form count as equal. The loop goes
        // over the whole load's cells, so an additional column in the window goes unnoticed.
        for (const Row& row : rows) {
            const auto same = std::find_if(whole.begin(), whole.end(),
                                           [&](const Row& w) { return w.value("id") == row.value("id"); });
            QVERIFY(same != whole.end());
            for (auto it = same->begin(); it != same->end(); ++it)
                QVERIFY2(row.value(it.key()).toString() == it.value().toString(),
                         qPrintable(it.key() + ": " + row.value(it.key()).toString() + " vs " + it.value().toString()));
        }
    }

    // A one-sided receipt or payment shows its one side; a journal the larger
    // of its sides; a voucher without lines nothing.
    void voucherTotalIsTheLargerSide_data()
    {
        // A flat list where a type is followed by its amount: {"Dr", 10, "Cr", 30, "Cr", 5} means
        // three lines. Its sides add up to 10 and 35, so the total is 35.
        QTest::addColumn<QVariantList>("lines"); // type, amount pairs
        QTest::addColumn<QVariant>("total");
        QTest::newRow("receipt, Cr alone") << QVariantList{"Cr", 500.0} << QVariant(500.0);
        QTest::newRow("payment, Dr alone") << QVariantList{"Dr", 250.5} << QVariant(250.5);
        QTest::newRow("balanced journal") << QVariantList{"Dr", 100.0, "Dr", 20.0, "Cr", 120.0} << QVariant(120.0);
        QTest::newRow("Cr side larger") << QVariantList{"Dr", 10.0, "Cr", 30.0, "Cr", 5.0} << QVariant(35.0);
        QTest::newRow("other types ignored") << QVariantList{"Dr", 10.0, "X", 99.0} << QVariant(10.0);
        // A null total, as distinct from zero: without lines there is nothing to add up.
        QTest::newRow("no lines") << QVariantList{} << QVariant();
    }
    void voucherTotalIsTheLargerSide()
    {
        QFETCH(QVariantList, lines);
        QFETCH(QVariant, total);
        TestEnv env;
        const qint64 voucher = env.insert("vouchers", Row{{"type", "Receipt"}, {"ref_no", "R-1"}});
        // Steps over the pairs; `i + 1 < size` stops before a type without an amount and leaves an
        // empty list without a pass. The voucher has to exist first, as the lines carry its id.
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            env.insert("voucher_entries", Row{{"voucher_id", voucher}, {"type", lines.at(i)}, {"amount", lines.at(i + 1)}});
        const RegisterPage::Window page =
            env.db([](DatabaseHandle& db) { return VoucherService::loadRegisterPage(db, "R-1", std::nullopt, 10); });
        QCOMPARE(page.rows.size(), 1);
        QCOMPARE(page.rows.value(0, "total_amount").isNull(), total.isNull());
        if (!total.isNull())
            QCOMPARE(page.rows.value(0, "total_amount").toDouble(), total.toDouble());
        const Rows whole = env.db(&VoucherService::loadRegister);
        const auto row = std::find_if(whole.begin(), whole.end(), [&](const Row& r) { return r.value("id") == voucher; });
        QVERIFY(row != whole.end());
        QCOMPARE(row->value("total_amount").toDouble(), total.toDouble());
    }

    // A listing's own filter parameters follow the window's, beside its search and keyset.
    void filterParametersFollowTheWindow()
    {
        TestEnv env;
        QList<qint64> ids;
        // Types go by threes and numbers by twos, so the two conditions overlap only in part: i =
        // 3 has the number "SO-RAVI" but is a purchase. Were the type parameter lost, it would
        // turn up between the two expected rows.
        for (int i = 0; i < 7; ++i)
            ids.append(env.insert("orders", Row{{"order_no", i % 2 ? "SO-RAVI" : "PO"}, {"type", i % 3 ? "Sale" : "Purchase"},
                                                {"total_amount", 10 + i}}));
        // Placeholders ?1 to ?3 are the window's own, so a listing counts its parameters from ?4,
        // in the order of the list given to `read`. The remaining members are the key column and
        // the searched columns.
        const RegisterPage::Listing listing{"SELECT o.id, o.order_no, o.total_amount FROM orders o WHERE o.type = ?4",
                                            "o.id",
                                            {"o.order_no"}};
        auto read = [&](std::optional<qint64> before) {
            return env.db([&](DatabaseHandle& db) { return RegisterPage::read(db, listing, "ravi", before, 1, {"Sale"}); });
        };
        // Sales are i = 1, 2, 4, 5; of them RAVI at 1 and 5, newest first.
        const RegisterPage::Window first = read(std::nullopt);
        QCOMPARE(first.rows.size(), 1);
        // With a window of one row, `more` has to come from the search as well as the filter: it
        // is true because of i = 1, four rows further down.
        QVERIFY(first.more);
        QCOMPARE(first.rows.value(0, "id").toLongLong(), ids.at(5));
        const RegisterPage::Window second = read(ids.at(5));
        QCOMPARE(second.rows.size(), 1);
        // After i = 1 there is still i = 0, but it is a purchase numbered "PO", so the end must be
        // reported although older rows exist. The amount 11 is 10 + 1 and identifies the row.
        QVERIFY(!second.more);
        QCOMPARE(second.rows.value(0, "total_amount").toDouble(), 11.0);
    }

    // A search of three characters or more reads the candidates the trigram
    // indexes give and finds exactly what the full read finds, also after an
    // account is renamed and a document edited or deleted. With the indexes
    // emptied an indexed search finds nothing, which shows it took them; a
    // search they cannot answer reads the register through.
    void searchThroughTheIndexIsExact_data()
    {
        // `change` names an edit made after seeding, empty for none. `indexed` tells whether the
        // search must come back empty once the indexes are emptied. `found` guards against a case
        // that passes merely because nothing matches on either side.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<bool>("found"); // some sale matches
        QTest::newRow("rare match, one old sale") << "" << "old-écho" << true << true;
        QTest::newRow("common match") << "" << "inv-0" << true << true;
        QTest::newRow("accented capitals") << "" << "ÉLAN ST" << true << true;
        QTest::newRow("Devanagari") << "" << "ट्रेड" << true << true;
        QTest::newRow("ends in i, beside a dotted capital I") << "" << "kavi" << true << true;
        // Matches "Ravi" and "KAVİ", but two characters make no trigram, so the register is read
        // through and the result survives the emptying.
        QTest::newRow("two characters") << "" << "av" << false << true;
        QTest::newRow("Georgian, folded otherwise") << "" << "აბგ" << false << true;
        QTest::newRow("quote in the search") << "" << "\"q\" co" << true << true;
        QTest::newRow("renamed account, new name") << "rename" << "sharma" << true << true;
        QTest::newRow("renamed account, old name") << "rename" << "ravi tr" << true << false;
        QTest::newRow("edited number, new") << "edit" << "edit-9" << true << true;
        QTest::newRow("edited number, old") << "edit" << "inv-0100" << true << false;
        QTest::newRow("deleted sale") << "delete" << "inv-0200" << true << false;
        QTest::newRow("deleted party") << "delete" << "meena" << true << false;
    }
    void searchThroughTheIndexIsExact()
    {
        QFETCH(QString, change);
        QFETCH(QString, query);
        QFETCH(bool, indexed);
        QFETCH(bool, found);
        TestEnv env;
        // Six parties, dealt out by `i % 6` below. The last name holds quotation marks, which have
        // a meaning in a full-text query and must be escaped to be found.
        const QStringList names{"Ravi Traders", "ÉLAN Stores", "राम ट्रेडर्स", "  Meena ", "KAVİ Mills", "ᲐᲑᲒ \"Q\" Co"};
        QList<qint64> parties;
        for (const QString& n : names)
            parties.append(env.insert("accounts", Row{{"name", n}, {"type", "Customer"}}));
        env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "OLD-ÉCHO-77"}, {"account_id", parties.at(0)}});
        QMap<QString, qint64> byNumber;
        // Numbers run from INV-0001 to INV-0300, so "inv-0" matches every one of these sales.
        // Multiples of 7 are purchases: they sit in the same index, yet must not show up among the
        // sales. INV-0100 and INV-0200, which the changes use, are both sales.
        for (int i = 1; i <= 300; ++i) {
            const QString no = QStringLiteral("INV-%1").arg(i, 4, 10, QLatin1Char('0'));
            byNumber[no] = env.insert("transactions", Row{{"type", i % 7 ? "Sale" : "Purchase"}, {"invoice_no", no},
                                                          {"account_id", parties.at(i % parties.size())}});
        }
        // The changes are plain SQL on the tables, with no call to a service, so the indexes can
        // follow them only through what the database itself does.
        if (change == "rename")
            env.exec("UPDATE accounts SET name = 'Sharma & Sons' WHERE name = 'Ravi Traders'");
        if (change == "edit")
            env.query("UPDATE transactions SET invoice_no = 'EDIT-9' WHERE id = ?", {byNumber.value("INV-0100")});
        if (change == "delete") {
            env.query("DELETE FROM transactions WHERE id = ?", {byNumber.value("INV-0200")});
            // Party 3 is "  Meena ". Its sales stay behind without an account, and a search for
            // the old name must no longer reach them.
            env.query("DELETE FROM accounts WHERE id = ?", {parties.at(3)});
        }
        // The window of 1000 is larger than the 301 transactions, so one call returns the complete
        // result and the test needs no paging.
        auto search = [&env](const QString& q) {
            QList<qint64> ids;
            for (const SaleService::SaleListing& s :
                 env.db([&](DatabaseHandle& db) { return SaleService::loadSalesPage(db, q, std::nullopt, 1000).sales; }))
                ids.append(s.id);
            return ids;
        };
        QList<qint64> expected;
        for (const SaleService::SaleListing& s : env.db(&SaleService::loadSalesRegister)) {
            if (SaleService::matchesSearch(s, query))
                expected.append(s.id);
        }
        // Run while the indexes are still full; the same search is repeated at the end once they
        // are empty.
        QCOMPARE(search(query), expected);
        QCOMPARE(!expected.isEmpty(), found);
        // The triggers kept the indexes equal to the texts (a mismatch throws).
        env.exec("INSERT INTO transaction_search (transaction_search) VALUES ('integrity-check')");
        env.exec("INSERT INTO account_search (account_search) VALUES ('integrity-check')");

        env.exec("INSERT INTO transaction_search (transaction_search) VALUES ('delete-all')");
        env.exec("INSERT INTO account_search (account_search) VALUES ('delete-all')");
        // Emptying removed the index entries, while the sales and accounts are still in their
        // tables. A search that relied on an index therefore finds nothing now, and one that reads
        // the register still gives the expected rows.
        QCOMPARE(search(query), indexed ? QList<qint64>() : expected);
    }

    // The other registers: one rare row among the register's usual rows is
    // found through its table's index or its party's, exactly as the full
    // read finds it; with every index emptied an indexed search finds
    // nothing. Texts no index holds ("Unknown Party", category names) are
    // still found.
    void otherRegistersSearchTheirIndexes_data()
    {
        // Most keys of `row` are columns of `table`. Keys such as "party", "product", "user" or
        // "bom" stand for a related record that the test creates first, putting its id into the
        // matching column.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("row"); // "party" or "category" takes a new one's id
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("indexed");
        const QString rare = QStringLiteral("Zorawar Éxports");
        QTest::newRow("weighbridge, vehicle") << "weighbridge" << "weighbridge_slips" << QVariantMap{{"vehicle_no", "MH12 ZX 4471"}} << "zx 44" << true;
        QTest::newRow("weighbridge, slip") << "weighbridge" << "weighbridge_slips" << QVariantMap{{"slip_no", "WB-90817"}} << "b-908" << true;
        QTest::newRow("products, name") << "products" << "products" << QVariantMap{{"name", rare}, {"is_active", 1}} << "awar éx" << true;
        QTest::newRow("products, HSN") << "products" << "products" << QVariantMap{{"hsn_code", "998877"}, {"is_active", 1}} << "9887" << true;
        // The name is in the index, but the product is inactive, so neither read may list it. The
        // index alone would give it as a candidate; the listing's own filter has to drop it.
        QTest::newRow("products, inactive") << "products" << "products" << QVariantMap{{"name", rare}, {"is_active", 0}} << "zorawar" << true;
        // The category name is not in an index, so the search must notice that and still find the
        // product by reading on. The same goes for the rows below marked false, whose text stands
        // in for a missing record.
        QTest::newRow("products, category") << "products" << "products" << QVariantMap{{"category", rare}, {"is_active", 1}} << "zorawar" << false;
        QTest::newRow("quotations, number") << "quotations" << "quotations" << QVariantMap{{"quotation_no", "QT-ÉX-551"}} << "t-éx" << true;
        QTest::newRow("quotations, party") << "quotations" << "quotations" << QVariantMap{{"party", rare}} << "zoraw" << true;
        QTest::newRow("orders, number") << "orders" << "orders" << QVariantMap{{"order_no", "SO-66120"}} << "661" << true;
        QTest::newRow("orders, type") << "orders" << "orders" << QVariantMap{{"type", "Zorawar_Order"}} << "r_ord" << true;
        QTest::newRow("orders, party") << "orders" << "orders" << QVariantMap{{"party", rare}} << "ZORAWAR" << true;
        QTest::newRow("challans, number") << "challans" << "challans" << QVariantMap{{"challan_no", "DC-70331"}} << "703" << true;
        QTest::newRow("challans, invoice number") << "challans" << "challans" << QVariantMap{{"invoice_no", "INV-70331"}} << "v-70" << true;
        QTest::newRow("challans, party") << "challans" << "challans" << QVariantMap{{"party", rare}} << "xports" << true;
        QTest::newRow("challans, unknown party") << "challans" << "challans" << QVariantMap{{"account_id", 123456}} << "own par" << false;
        QTest::newRow("brokerage, notes") << "brokerage" << "brokerage" << QVariantMap{{"notes", "Lot 4471 Zorawar"}} << "t 447" << true;
        QTest::newRow("brokerage, particulars") << "brokerage" << "brokerage" << QVariantMap{{"particulars", "Lot 4471"}} << "t 447" << true;
        QTest::newRow("brokerage, party") << "brokerage" << "brokerage" << QVariantMap{{"party", rare}} << "zorawar" << true;
        QTest::newRow("brokerage, unknown party") << "brokerage" << "brokerage" << QVariantMap{{"account_id", 123456}} << "unknown" << false;
        QTest::newRow("adjustments, product") << "adjustments" << "adjustments" << QVariantMap{{"product", rare}} << "awar éx" << true;
        QTest::newRow("adjustments, user") << "adjustments" << "adjustments" << QVariantMap{{"user", "Zorawar Singh"}} << "war si" << true;
        QTest::newRow("transfers, from godown") << "transfers" << "stock_transfers" << QVariantMap{{"from_godown", "Zorawar Godown"}} << "r god" << true;
        QTest::newRow("transfers, to godown") << "transfers" << "stock_transfers" << QVariantMap{{"to_godown", "Zorawar Godown"}} << "r god" << true;
        QTest::newRow("batches, number") << "batches" << "product_batches" << QVariantMap{{"batch_number", "BT-ÉX-9931"}} << "-éx-99" << true;
        QTest::newRow("batches, product") << "batches" << "product_batches" << QVariantMap{{"product", rare}} << "ZORAWAR" << true;
        QTest::newRow("batches, product gone") << "batches" << "product_batches" << QVariantMap{{"product_id", 123456}} << "unknown" << false;
        QTest::newRow("work orders, number") << "work orders" << "manufacturing_work_orders" << QVariantMap{{"work_order_no", "WO-55170"}} << "551" << true;
        QTest::newRow("work orders, BOM") << "work orders" << "manufacturing_work_orders" << QVariantMap{{"bom", "Zorawar Mix"}} << "ar mi" << true;
        QTest::newRow("work orders, finished good") << "work orders" << "manufacturing_work_orders" << QVariantMap{{"bom product", rare}} << "éxport" << true;
        QTest::newRow("processings, batch") << "processings" << "processings" << QVariantMap{{"batch_no", "PB-Zorawar"}} << "b-zor" << true;
        QTest::newRow("processings, status") << "processings" << "processings" << QVariantMap{{"status", "Zorawar_Held"}} << "r_he" << true;
        QTest::newRow("job works, challan") << "job works" << "job_work_orders" << QVariantMap{{"challan_no", "JW-80412"}} << "w-804" << true;
        QTest::newRow("job works, vendor") << "job works" << "job_work_orders" << QVariantMap{{"party", rare}} << "zorawar" << true;
    }
    void otherRegistersSearchTheirIndexes()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QVariantMap, row);
        QFETCH(QString, query);
        QFETCH(bool, indexed);
        const Register reg = registers().value(name);
        TestEnv env;
        const QList<QVariant> parties = seedParties(env);
        // The register is seeded before and after the rare row, which puts its id in the middle.
        // It is then neither among the very newest rows nor the oldest one, so finding it takes
        // more than a look at the top of the list.
        reg.seed(env, parties);
        Row rareRow;
        // Turns the description into a real row. Related records are inserted first because their
        // ids are needed as column values; a key that isn't one of the special names is copied as
        // a column.
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (it.key() == "party")
                rareRow["account_id"] = env.insert("accounts", Row{{"name", it.value()}, {"type", "Customer"}});
            else if (it.key() == "category")
                rareRow["category_id"] = env.insert("product_categories", Row{{"name", it.value()}});
            else if (it.key() == "product")
                rareRow["product_id"] = env.insert("products", Row{{"name", it.value()}});
            else if (it.key() == "user")
                rareRow["user_id"] = env.insert("users", Row{{"name", it.value()}});
            else if (it.key() == "from_godown" || it.key() == "to_godown")
                rareRow[it.key() + "_id"] = env.insert("godowns", Row{{"name", it.value()}});
            else if (it.key() == "bom")
                rareRow["bom_id"] = env.insert("boms", Row{{"name", it.value()}});
            else if (it.key() == "bom product")
                rareRow["bom_id"] = env.insert("boms", Row{{"name", "Mix"}, {"product_id", env.insert("products", Row{{"name", it.value()}})}});
            else
                rareRow[it.key()] = it.value();
        }
        const qint64 rareId = env.insert(table, rareRow);
        reg.seed(env, parties);

        auto search = [&] {
            QList<Row> rows;
            // Windows of 5 keep paging in play where a query has more matches, and `readWindows`
            // returns the ids in the order they were read.
            readWindows(env, reg, query, 5, rows);
            return idsOf(rows);
        };
        const QList<qint64> expected = wholeSearched(env, reg, query);
        QCOMPARE(search(), expected);
        // The rare row is found, unless it is not listed at all.
        QCOMPARE(expected.contains(rareId), row.value("is_active", 1).toInt() == 1);

        // Every search index the book has.
        QStringList indexes;
        // Taken from the schema, so an index added later is covered without a change here.
        for (const Row& r : env.query("SELECT name FROM sqlite_master WHERE sql LIKE 'CREATE VIRTUAL TABLE%USING fts5%'"))
            indexes.append(r.value("name").toString());
        // Keeps the loops below from passing without doing anything: a pattern that no longer
        // matched the schema would leave the list empty.
        QVERIFY(indexes.contains("job_work_search"));
        for (const QString& index : indexes)
            env.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(index));
        // All of them are emptied, not just the register's own, since a row may also be found
        // through the index of its party, product, user, godown or BOM.
        for (const QString& index : indexes)
            env.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(index));
        QCOMPARE(search(), indexed ? QList<qint64>() : expected);
    }

    // Whatever Qt lowers into characters the index is trusted with, the index
    // folds alike: a search it answers never misses a row the full read
    // finds. Every code point that lowers, searched as lowered.
    void indexFoldsAsQtLowers()
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        const auto closer = qScopeGuard([db] { sqlite3_close(db); });
        QCOMPARE(sqlite3_exec(db, "CREATE VIRTUAL TABLE t USING fts5(x, tokenize = 'trigram')", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t (rowid, x) VALUES (?, ?)", -1, &insert, nullptr);
        QList<std::pair<char32_t, QByteArray>> searches;
        // Walks the Unicode code points, leaving out the surrogates D800 to DFFF, which are not
        // characters by themselves. Zero is left out too, by starting at 1.
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            // Two plain letters in front bring the text to three characters, the least a trigram
            // can hold, with the code point under test last.
            const QString text = QStringLiteral("qq") + QString::fromUcs4(&c, 1);
            const QString lowered = text.toLower();
            // A code point that Qt leaves as it is gives nothing to compare, so it takes neither a
            // row nor a search.
            if (lowered == text)
                continue;
            const QByteArray utf8 = text.toUtf8();
            // The code point serves as the rowid, so a search can later ask for exactly the row it
            // came from.
            sqlite3_bind_int64(insert, 1, c);
            sqlite3_bind_text(insert, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
            // A statement must be reset before it can be bound again in the next pass.
            sqlite3_reset(insert);
            // The whole lowered text and each start of it.
            for (qsizetype n = 3; n <= lowered.size(); ++n) {
                const QByteArray match = RegisterPage::matchQuery(lowered.left(n));
                // An empty answer means the index is not used for this text, so there is no
                // promise to check.
                if (!match.isEmpty())
                    searches.append({c, match});
            }
        }
        sqlite3_finalize(insert);
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE t MATCH ? AND rowid = ?", -1, &find, nullptr);
        QStringList missed;
        bool sawCapitalE = false;
        // The count is 1 if the query finds the row of its own code point and 0 if not. É, for
        // example, is stored as "qqÉ" and searched as "qqé". Misses are gathered as hex numbers,
        // so one run reports them together.
        for (const auto& [c, match] : searches) {
            sqlite3_bind_text(find, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(find, 2, c);
            QCOMPARE(sqlite3_step(find), SQLITE_ROW);
            if (sqlite3_column_int(find, 0) != 1)
                missed << QString::number(uint(c), 16);
            sqlite3_reset(find);
            sawCapitalE = sawCapitalE || c == 0xC9;
        }
        sqlite3_finalize(find);
        // C9 is É. If `matchQuery` turned everything down, no search would be made and none
        // missed; this check makes sure that at least one accented capital was really tried.
        QVERIFY(sawCapitalE);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(' ')));
    }

    // The walk above holds for a search index only if it folds as the walked
    // one: the plain trigram tokenizer, no options that fold more or less.
    void everySearchIndexIsThePlainTrigram()
    {
        TestEnv env;
        // The pattern takes in virtual tables of whatever kind, so one that is not fts5 fails the
        // check below too.
        const Rows indexes = env.query("SELECT name, sql FROM sqlite_master WHERE sql LIKE 'CREATE VIRTUAL TABLE%'");
        QVERIFY(!indexes.isEmpty());
        for (const Row& index : indexes) {
            const QString sql = index.value("sql").toString();
            // The tokenizer must be the last argument and its quoted text exactly `trigram`. An
            // option such as `case_sensitive 1` stands inside those quotes and would break the
            // match, as would a different spacing of the definition.
            QVERIFY2(sql.contains("USING fts5(") && sql.endsWith("tokenize = 'trigram')"), qPrintable(sql));
        }
    }

    // The index's query for a search, none when it cannot promise to answer
    // it as Qt lowers.
    void matchQueries_data()
    {
        // An empty `match` means the register is read through instead.
        QTest::addColumn<QString>("lowered");
        QTest::addColumn<QByteArray>("match");
        QTest::newRow("three letters") << "rav" << QByteArray("(\"rav\")");
        // Inside a quoted fts5 string a quotation mark is written twice, so `a"b` becomes
        // `"a""b"`. Left single, it would end the string early.
        QTest::newRow("quotes doubled") << "a\"b" << QByteArray("(\"a\"\"b\")");
        // Qt lowers "KAVİ" to "kavi" followed by a combining dot, so "kavi" is found in it in
        // memory. The second spelling, with the capital itself at the end, lets the index find
        // that text too.
        QTest::newRow("ends in i") << "kavi" << QByteArray("(\"kavi\" OR \"kavİ\")");
        QTest::newRow("two letters") << "ra" << QByteArray();
        QTest::newRow("Devanagari") << "राम" << QByteArray("(\"राम\")");
        QTest::newRow("combining dot") << "i\u0307x" << QByteArray();
        QTest::newRow("Georgian") << "აბგ" << QByteArray();
        // Three characters but four UTF-16 units, since the emoji is a surrogate pair.
        QTest::newRow("emoji") << "ab😀" << QByteArray();
    }
    void matchQueries()
    {
        QFETCH(QString, lowered);
        QFETCH(QByteArray, match);
        // An exact comparison of the text, so a change in the brackets, the quoting or the order
        // of the alternatives shows here even if the query would find the same rows.
        QCOMPARE(RegisterPage::matchQuery(lowered), match);
    }

    // A search the indexes answer over a long listing looks among its newest
    // rows first: when they fill the window it reads through; else it reads
    // them and then walks the candidates below, newest first and without
    // sorting them; past the limit it reads through. With the sales taken out
    // of the index each road shows itself by what it still finds.
    void longListingLooksAmongNewestRowsFirst_data()
    {
        // The second column is what is still found once the sales are out of the index. Rows read
        // straight from the table still turn up then, and rows that need the index do not.
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("foundUnindexed"); // invoice numbers, newest first, the sales out of the index
        // 30 sales, OLD- numbers at 1-5 and 25, and 30 OLD- purchases: 36
        // candidates. The newest rows looked among are a twentieth of the limit.
        QTest::newRow("newest 10 rows, then candidates") << 200 << QList<int>{25};
        // A twentieth of 1000 is 50, more than the 30 sales there are. The search goes to the
        // candidates alone and finds nothing.
        QTest::newRow("no more rows than the newest 50: candidates") << 1000 << QList<int>{};
        // A twentieth of 560 is 28, which covers sales 30 to 3. They hold more than two matches,
        // so the first window is read through and gives 25 and 5. Below sale 5 only four sales are
        // left, fewer than 28, so the second window goes to the candidates and ends empty.
        QTest::newRow("newest 28 rows fill the first window") << 560 << QList<int>{25, 5};
        // Even without the sales, the 30 purchases in the index exceed a limit of 20, so the
        // register is read through and nothing is lost.
        QTest::newRow("more candidates than the limit") << 20 << QList<int>{25, 5, 4, 3, 2, 1};
    }
    void longListingLooksAmongNewestRowsFirst()
    {
        QFETCH(int, limit);
        QFETCH(QList<int>, foundUnindexed);
        TestEnv env;
        QMap<qint64, int> numberOf;
        for (int i = 1; i <= 30; ++i) {
            const bool old = i <= 5 || i == 25;
            // Maps the new id to its number, so results can be compared as invoice numbers and
            // don't depend on the ids the database hands out.
            numberOf[env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", (old ? "OLD-" : "INV-") + QString::number(i)}})] = i;
            // Purchases between them: the newest rows counted are the listing's.
            env.insert("transactions", Row{{"type", "Purchase"}, {"invoice_no", "OLD-P" + QString::number(i)}});
        }
        // The filter kept off its index, as the registers keep theirs: else
        // SQLite reads every sale by type and sorts them.
        const RegisterPage::Listing listing{"SELECT t.id, t.invoice_no FROM transactions t WHERE +t.type = ?4", "t.id",
                                            {"t.invoice_no"}, {RegisterPage::kDocumentNumbers}};
        const int defaultLimit = RegisterPage::candidateLimit();
        // The limit is put back on a failed check too, since it would otherwise apply to later
        // tests.
        const auto restore = qScopeGuard([defaultLimit] { RegisterPage::setCandidateLimit(defaultLimit); });
        RegisterPage::setCandidateLimit(limit);
        auto search = [&] {
            QList<int> numbers;
            std::optional<qint64> before;
            // Six matches in windows of two take three passes; the bound of 20 merely ends the
            // loop should `more` stay true.
            for (int pages = 0; pages < 20; ++pages) {
                const RegisterPage::Window w = env.db(
                    [&](DatabaseHandle& db) { return RegisterPage::read(db, listing, "old-", before, 2, {"Sale"}); });
                for (int r = 0; r < w.rows.size(); ++r)
                    numbers.append(numberOf.value(w.rows.value(r, "id").toLongLong()));
                if (!w.more)
                    break;
                before = w.rows.value(w.rows.size() - 1, "id").toLongLong();
            }
            return numbers;
        };
        // With the index complete, the result must be the same for each limit. Only after this is
        // established does the difference below say something about the way taken.
        QCOMPARE(search(), (QList<int>{25, 5, 4, 3, 2, 1}));

        // Neither road sorts: SQLite walks the candidates in key order.
        for (RegisterPage::Road road : {RegisterPage::Road::Candidates, RegisterPage::Road::NewestThenCandidates}) {
            // Asks SQLite for its plan instead of running the query. The fourth column of a plan
            // row, index 3, holds the description of the step.
            const QStringList plan = env.db([&](DatabaseHandle& db) {
                QStringList steps;
                sqlite3_stmt* st = RegisterPage::prepare(db, "EXPLAIN QUERY PLAN " + RegisterPage::windowSql(listing, true, true, road));
                RegisterPage::stepAll(db, st, [&steps](sqlite3_stmt* row) {
                    steps.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 3))));
                });
                return steps;
            });
            // The plan must name the index, or the absence of a sort would prove nothing about the
            // candidates.
            QVERIFY(plan.join(' ').contains("transaction_search"));
            // SQLite reports a separate sort as a temporary B-tree. With one, the candidates would
            // have to be gathered before the first row came out, however small the window.
            QVERIFY2(!plan.join(' ').contains("TEMP B-TREE"), qPrintable(plan.join('\n')));
        }

        // The sales taken out of the index, the purchases left: as many candidates as before.
        env.exec("INSERT INTO transaction_search (transaction_search, rowid, invoice_no, payment_method) "
                 "SELECT 'delete', id, invoice_no, payment_method FROM transactions WHERE type = 'Sale'");
        // The index drops an entry correctly only if it is given the values it was built from,
        // which is why the statement above selects the columns from the table itself. The table is
        // unchanged, so a sale is still found wherever its row is read directly.
        QCOMPARE(search(), foundUnindexed);
    }

    // A failing statement is a DatabaseError, not a crash or an empty window.
    void badListingThrows()
    {
        TestEnv env;
        // The missing table makes SQLite refuse the statement itself, before there is a row to
        // read.
        const RegisterPage::Listing listing{"SELECT id FROM no_such_table WHERE 1", "id", {"name"}};
        bool threw = false;
        env.db([&](DatabaseHandle& db) {
            // Caught inside the callback, so `env.db` returns normally and the check can follow.
            // An exception of another type is not caught here and would fail the test.
            try {
                RegisterPage::read(db, listing, "x", std::nullopt, 5);
            } catch (const DatabaseError&) {
                threw = true;
            }
        });
        QVERIFY(threw);
    }
};

QTEST_MAIN(TestRegisterPages)
#include "tst_register_pages.moc"
