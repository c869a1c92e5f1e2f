/*
 * Registers the stock screens with the gallery, one KESTRO_GALLERY entry per picture to be made.
 * An entry joins a name, a factory that builds the screen, and optionally window sizes and a seed
 * function that fills the database. The seeded entries share one set of rows tied together by
 * fixed ids from 71 up, so a change to an id must be carried through the whole seed and into the
 * ledger entry. The entries ending in "_empty" give no seed, so they show how the same screens
 * look without these rows.
 */
#include "tools/gallery/gallery.h"

#include "views/inventory/adjustment_form_screen.h"
#include "views/inventory/adjustments_screen.h"
#include "views/inventory/batch_form_screen.h"
#include "views/inventory/batches_list_screen.h"
#include "views/inventory/inventory_status_screen.h"
#include "views/inventory/stock_ledger_screen.h"
#include "views/inventory/transfer_form_screen.h"
#include "views/inventory/transfers_screen.h"

#include <QDate>

#include <tuple>

namespace {

// Stands above the entries that use it, because namespace-scope objects in one file are
// initialised from top to bottom.
const QList<QSize> kInventorySizes = {QSize(1280, 720), QSize(600, 900)};

// A small shop: three products, stock on the main rows and two godowns,
// bills for the ledger, adjustments, transfers and batches.
void seedInventory(DatabaseHandle& db)
{
    db.insertRow("product_categories", {{"id", 71}, {"name", "Grains"}});
    db.insertRow("users", {{"id", 71}, {"name", "Asha Verma"}});
    // Only this product has a category; the next two leave category_id out, so the screens also
    // meet products without one.
    db.insertRow("products", {{"id", 71}, {"name", "Basmati Rice"}, {"unit", "Kg"}, {"category_id", 71}, {"is_active", 1}});
    db.insertRow("products", {{"id", 72}, {"name", "Toor Dal"}, {"unit", "Kg"}, {"is_active", 1}});
    db.insertRow("products", {{"id", 73}, {"name", "Urea Fertiliser"}, {"unit", "Bag"}, {"is_active", 1}});
    db.insertRow("godowns", {{"id", 71}, {"name", "North Yard"}});
    db.insertRow("godowns", {{"id", 72}, {"name", "South Shed"}});
    // branch_id 0 marks the main rows, while a godown's stock carries the godown's id in the same
    // column, as in the row with branch_id 72 for South Shed.
    db.insertRow("inventory", {{"tenant_id", 1}, {"branch_id", 0}, {"product_id", 71}, {"quantity", 120.0}, {"avg_cost", 62.5}});
    db.insertRow("inventory", {{"tenant_id", 1}, {"branch_id", 0}, {"product_id", 72}, {"quantity", 4.0}, {"avg_cost", 110.0}});
    // The 15.0 equals the quantity of rice that transfer 71 below moves into South Shed.
    db.insertRow("inventory", {{"tenant_id", 1}, {"branch_id", 72}, {"product_id", 71}, {"quantity", 15.0}, {"avg_cost", 0.0}});
    // A quantity below zero covers the oversold case.
    db.insertRow("inventory", {{"tenant_id", 1}, {"branch_id", 0}, {"product_id", 73}, {"quantity", -2.0}, {"avg_cost", 266.0}});
    // With purchases and returns counted in and sales counted out, the bills give 150 - 20 + 2 -
    // 12 = 120, the rice quantity on the main inventory row. Change one side and the ledger and
    // the stock row no longer tell the same story.
    const QList<std::tuple<const char*, const char*, const char*, double>> bills = {
        {"Purchase", "2026-11-02", "PUR-1001", 150.0}, {"Sale", "2026-11-09", "INV-2001", 20.0},
        {"Sale_Return", "2026-11-12", "CN-11", 2.0},    {"Sale", "2026-11-20", "INV-2044", 12.0}};
    qint64 id = 71;
    // The counter numbers the bills 71 to 74, and each item row takes the same number as its
    // transaction_id, so the increment has to come after both inserts.
    for (const auto& [type, date, no, qty] : bills) {
        db.insertRow("transactions", {{"id", id}, {"type", type}, {"date", date}, {"invoice_no", no}});
        db.insertRow("transaction_items", {{"transaction_id", id}, {"product_id", 71}, {"quantity", qty}});
        ++id;
    }
    db.insertRow("adjustments", {{"product_id", 71}, {"user_id", 71}, {"type", "Subtract"}, {"qty", 2.5},
                                 {"date", "2026-12-01T11:20:00.000"}});
    db.insertRow("adjustments", {{"product_id", 72}, {"user_id", 71}, {"type", "Add"}, {"qty", 3.0},
                                 {"date", "2026-12-03T16:05:00.000"}});
    db.insertRow("stock_transfers", {{"id", 71}, {"user_id", 71}, {"date", "2026-12-05T10:30:00.000"},
                                     {"from_godown_id", 71}, {"to_godown_id", 72}});
    db.insertRow("stock_transfer_items", {{"transfer_id", 71}, {"product_id", 71}, {"qty", 15.0}});
    db.insertRow("stock_transfer_items", {{"transfer_id", 71}, {"product_id", 72}, {"qty", 2.5}});
    // Expiry dates are counted from today, so each batch keeps its state whatever day the gallery
    // runs: UR-2211 is three days past and UR-2290 has twelve days left. The clock is read once,
    // so the rows agree even if midnight passes in between.
    const QDate today = QDate::currentDate();
    auto day = [&](int offset) { return today.addDays(offset).toString(Qt::ISODate); };
    db.insertRow("product_batches", {{"product_id", 73}, {"batch_number", "UR-2211"}, {"current_stock", 40.0},
                                     {"expiry_date", day(-3)}});
    db.insertRow("product_batches", {{"product_id", 73}, {"batch_number", "UR-2290"}, {"current_stock", 60.0},
                                     {"expiry_date", day(12)}});
    db.insertRow("product_batches", {{"product_id", 71}, {"batch_number", "BR-07"}, {"current_stock", 500.0},
                                     {"mfg_date", day(-40)}, {"expiry_date", day(200)}});
    // No dates at all, for the batch that has no expiry to show.
    db.insertRow("product_batches", {{"product_id", 72}, {"batch_number", "TD-1"}, {"current_stock", 25.0}});
}

} // namespace

KESTRO_GALLERY({.name = "inventory_status", .make = [] { return new InventoryStatusScreen; },
                .sizes = kInventorySizes, .seed = seedInventory});
KESTRO_GALLERY({.name = "inventory_status_empty", .make = [] { return new InventoryStatusScreen; }});
// Id 71 is the product all four seeded bills belong to; another id would leave the ledger without
// them.
KESTRO_GALLERY({.name = "stock_ledger", .make = [] { return new StockLedgerScreen(71, "Basmati Rice"); },
                .sizes = kInventorySizes, .seed = seedInventory});
KESTRO_GALLERY({.name = "stock_ledger_empty", .make = [] { return new StockLedgerScreen(72, "Toor Dal"); }});
KESTRO_GALLERY({.name = "transfers", .make = [] { return new TransfersScreen; },
                .sizes = {QSize(1280, 720), QSize(1024, 768), QSize(600, 900)}, .seed = seedInventory});
KESTRO_GALLERY({.name = "transfers_empty", .make = [] { return new TransfersScreen; }});
KESTRO_GALLERY({.name = "transfer_form", .make = [] { return new TransferFormScreen; }, .sizes = kInventorySizes,
                .seed = seedInventory});
KESTRO_GALLERY({.name = "adjustments", .make = [] { return new AdjustmentsScreen; }, .sizes = kInventorySizes,
                .seed = seedInventory});
KESTRO_GALLERY({.name = "adjustments_empty", .make = [] { return new AdjustmentsScreen; }});
KESTRO_GALLERY({.name = "adjustment_form", .make = [] { return new AdjustmentFormScreen; }, .sizes = kInventorySizes,
                .seed = seedInventory});
KESTRO_GALLERY({.name = "batches", .make = [] { return new BatchesListScreen; }, .sizes = kInventorySizes,
                .seed = seedInventory});
KESTRO_GALLERY({.name = "batches_empty", .make = [] { return new BatchesListScreen; }});
KESTRO_GALLERY({.name = "batch_form", .make = [] { return new BatchFormScreen; }, .sizes = kInventorySizes,
                .seed = seedInventory});
