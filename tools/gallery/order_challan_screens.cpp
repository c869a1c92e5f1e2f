/*
 * Registers the gallery entries that build the order and challan screens, each at a wide and a
 * narrow size, over one shared set of sample rows. Every entry is seeded by the same function,
 * which writes products and accounts first and then the orders, challans and item rows that refer
 * to them by id. The edit entries open document 1, the only order and the only challan here with
 * item rows. Changing a seeded row can therefore alter several entries at once.
 */
#include "tools/gallery/gallery.h"

#include "views/sales/challan_form_screen.h"
#include "views/sales/challans_screen.h"
#include "views/sales/order_form_screen.h"
#include "views/sales/orders_screen.h"

namespace {

void seedDocuments(DatabaseHandle& db)
{
    db.insertRow("product_categories", {{"id", 1}, {"tenant_id", 1}, {"name", "Rice Grains"}});
    auto product = [&db](int id, const char* name, const char* unit, double sale, double purchase) {
        db.insertRow("products", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"category_id", 1}, {"unit", unit},
                                  {"sale_price", sale}, {"purchase_price", purchase}, {"is_active", 1}});
    };
    product(1, "Basmati Rice 1121 (Sella)", "Kg", 95.0, 80.0);
    product(2, "Wheat Flour Chakki Fresh", "Bag", 420.0, 380.0);
    product(3, "Urea 45 Kg", "Bag", 266.5, 240.0);
    auto account = [&db](int id, const char* name, const char* type) {
        db.insertRow("accounts", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"type", type}});
    };
    account(101, "Ramesh Traders", "Customer");
    account(102, "Gupta Kirana Store", "Customer");
    account(103, "Kisan Flour Mills", "Supplier");

    auto order = [&db](int id, int account, const char* type, const char* no, const char* date, const char* status,
                       double total) {
        db.insertRow("orders", {{"id", id}, {"tenant_id", 1}, {"account_id", account}, {"type", type}, {"order_no", no},
                                {"date", date}, {"status", status}, {"total_amount", total}, {"notes", "Deliver by Friday"}});
    };
    order(1, 101, "Sale", "ORD-41250011", "2026-12-01", "Pending", 1500.0);
    order(2, 103, "Purchase", "PO-2026-17", "2026-12-04", "Completed", 15200.0);
    order(3, 102, "Sale", "ORD-41271902", "2026-12-09", "Cancelled", 840.5);
    // Account 999 is not among the accounts seeded above, so this order refers to a party with no
    // row here. It also carries a zero total. Keep 999 unused when adding accounts, as challan 3
    // relies on the same gap.
    order(4, 999, "Purchase", "ORD-41280000", "2026-12-12", "On Hold", 0.0);
    // The two lines must add up to the total stored on order 1: 10 x 95 = 950 and 2 x 275 = 550
    // give 1500. Nothing here computes that total, so change them together. The rate belongs to
    // the line and may differ from the product's sale price, as 275 does from 266.5.
    db.insertRow("order_items", {{"order_id", 1}, {"product_id", 1}, {"quantity", 10.0}, {"rate", 95.0}, {"amount", 950.0}});
    db.insertRow("order_items", {{"order_id", 1}, {"product_id", 3}, {"quantity", 2.0}, {"rate", 275.0}, {"amount", 550.0}});

    auto challan = [&db](int id, QVariant account, const char* no, const char* date, const char* status, double total,
                         const char* vehicle) {
        // The one number passed in fills both challan_no and invoice_no, so challan 3, given an
        // empty string, has neither.
        db.insertRow("challans", {{"id", id}, {"tenant_id", 1}, {"account_id", account}, {"challan_no", no},
                                  {"invoice_no", no}, {"date", date}, {"status", status}, {"total_amount", total},
                                  {"vehicle_no", vehicle}, {"notes", "Handle with care"}});
    };
    challan(1, 101, "DC-101", "2026-12-02", "Pending", 1180.0, "HR 05 AB 1234");
    challan(2, 102, "DC-102", "2026-12-06", "Delivered", 4200.0, "");
    challan(3, 999, "", "2026-12-10", "Cancelled", 0.0, "");
    // These lines make up challan 1's stored total: 950 + 230 = 1180.
    db.insertRow("challan_items", {{"challan_id", 1}, {"product_id", 1}, {"quantity", 10.0}, {"rate", 95.0}, {"amount", 950.0}});
    db.insertRow("challan_items", {{"challan_id", 1}, {"product_id", 2}, {"quantity", 1.0}, {"rate", 230.0}, {"amount", 230.0}});
}

} // namespace

// C++ requires designated initialisers to follow the order in which the fields are declared, so
// keep name, make, sizes and seed in this sequence.
KESTRO_GALLERY({.name = "orders_register",
                .make = [] { return new OrdersScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 720)},
                .seed = seedDocuments});

KESTRO_GALLERY({.name = "order_form_new",
                .make = [] { return new OrderFormScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 900)},
                .seed = seedDocuments});

KESTRO_GALLERY({.name = "order_form_edit",
                .make = [] { return new OrderFormScreen(1); },
                .sizes = {QSize(1280, 900), QSize(600, 900)},
                .seed = seedDocuments});

KESTRO_GALLERY({.name = "challans_register",
                .make = [] { return new ChallansScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 720)},
                .seed = seedDocuments});

KESTRO_GALLERY({.name = "challan_form_new",
                .make = [] { return new ChallanFormScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 900)},
                .seed = seedDocuments});

KESTRO_GALLERY({.name = "challan_form_edit",
                .make = [] { return new ChallanFormScreen(1); },
                .sizes = {QSize(1280, 900), QSize(600, 900)},
                .seed = seedDocuments});
