/*
 * Registers gallery entries that show the sale form and the sales register over a small seeded
 * database. Each entry pairs a widget factory with window sizes or a later prepare step, and all
 * of them share one seed function, so a changed row can alter every picture here. The ids in the
 * seed are fixed by hand because the entries rely on them: the edit form asks for sale 3, and the
 * receipt dialog repeats the figures of sale 2.
 */
#include "tools/gallery/gallery.h"

#include "views/sales/sale_form_screen.h"
#include "views/sales/sales_screen.h"

namespace {

// Parents go in before the rows that name them: category and brand before products, accounts
// before sales, sales before their items and charges.
void seedSales(DatabaseHandle& db)
{
    db.insertRow("product_categories", {{"id", 1}, {"tenant_id", 1}, {"name", "Rice Grains"}});
    db.insertRow("product_brands", {{"id", 1}, {"tenant_id", 1}, {"name", "Kisan Gold"}});
    // The brand is a QVariant so that a product can go without one, as products 2 and 3 do. Two
    // prices derive from the sale price: 95.0 gives 85.5 wholesale and 104.5 MRP.
    auto product = [&db](int id, const char* name, const char* unit, double gst, double price, QVariant brand) {
        db.insertRow("products", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"category_id", 1}, {"brand_id", brand},
                                  {"unit", unit}, {"default_gst_rate", gst}, {"product_type", "General"},
                                  {"sale_price", price}, {"wholesale_price", price * 0.9}, {"mrp", price * 1.1},
                                  {"is_active", 1}});
    };
    product(1, "Basmati Rice 1121 (Sella)", "Kg", 5.0, 95.0, 1);
    product(2, "Wheat Flour Chakki Fresh", "Bag", 0.0, 420.0, QVariant());
    product(3, "Urea 45 Kg", "Bag", 12.0, 266.5, QVariant());
    auto account = [&db](int id, const char* name, const char* phone) {
        db.insertRow("accounts", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"type", "Customer"}, {"phone", phone}});
    };
    account(101, "Ramesh Traders", "9810012345");
    account(102, "Gupta Kirana Store", "9876500011");
    account(103, "Singh Agro Centre", "");
    db.insertRow("charges", {{"id", 90}, {"tenant_id", 1}, {"name", "Hamali (Labour)"}, {"type", "Addition"},
                             {"value_type", "Fixed_Amount"}, {"default_value", 20.0}, {"is_active", 1}});
    db.insertRow("charges", {{"id", 91}, {"tenant_id", 1}, {"name", "Cash Discount"}, {"type", "Deduction"},
                             {"value_type", "Fixed_Amount"}, {"default_value", 50.0}, {"is_active", 1}});
    // Writes the total into subtotal as well, so a sale with tax or charges needs its split set
    // afterwards, as sale 3 does.
    auto sale = [&db](int id, int account, const char* no, const char* date, double total, double paid, const char* method) {
        db.insertRow("transactions", {{"id", id}, {"tenant_id", 1}, {"account_id", account}, {"type", "Sale"}, {"is_pos", 0},
                                      {"date", date}, {"invoice_no", no}, {"is_gst_bill", 1}, {"subtotal", total},
                                      {"total_amount", total}, {"amount_paid", paid}, {"payment_method", method}});
    };
    sale(1, 101, "INV-41250011", "2026-12-01", 1180.0, 1180.0, "Cash");
    sale(2, 102, "INV-41262370", "2026-12-05", 2500.0, 1000.0, "Bank");
    sale(3, 103, "INV-41271902", "2026-12-09", 769.0, 0.0, "Credit");
    sale(4, 101, "", "2026-12-12", 0.0, 0.0, "Credit");
    // The items of sale 3 must add up to its total: 10 x 50 = 500 with 5% tax of 25, and 2 x 100 =
    // 200 with 12% tax of 24. With the labour charge of 20 that makes 769.
    db.insertRow("transaction_items", {{"transaction_id", 3}, {"product_id", 1}, {"quantity", 10.0}, {"rate", 50.0},
                                       {"amount", 500.0}, {"gst_rate", 5.0}, {"gst_amount", 25.0}});
    db.insertRow("transaction_items", {{"transaction_id", 3}, {"product_id", 3}, {"quantity", 2.0}, {"rate", 100.0},
                                       {"amount", 200.0}, {"gst_rate", 12.0}, {"gst_amount", 24.0}});
    db.insertRow("transaction_charges", {{"transaction_id", 3}, {"charge_name", "Hamali (Labour)"}, {"type", "Addition"},
                                         {"amount", 20.0}});
    // The 700 is the sum of both item amounts, and the tax of 49 is halved into 24.5 each. This
    // has to run after sale 3 is inserted.
    db.updateSql("UPDATE transactions SET commission_account_id = 102, subtotal = 700, cgst_amount = 24.5, "
                 "sgst_amount = 24.5 WHERE id = 3");
}

} // namespace

KESTRO_GALLERY({.name = "sale_form_new",
                .make = [] { return new SaleFormScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 900)},
                .seed = seedSales});

KESTRO_GALLERY({.name = "sale_form_edit",
                .make = [] { return new SaleFormScreen(3); },
                .sizes = {QSize(1280, 900)},
                .seed = seedSales});

KESTRO_GALLERY({.name = "sales_register",
                .make = [] { return new SalesScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 720)},
                .seed = seedSales});

// The receipt dialog over the register, as the register opens it.
KESTRO_GALLERY({.name = "sales_receipt_dialog",
                .make = [] { return new SalesScreen; },
                .seed = seedSales,
                .prepare = [](QWidget* s) {
                    // This row is built by hand from seeded sale 2 and must change along with it;
                    // 1500 of the 2500 is still due.
                    static_cast<SalesScreen*>(s)->showPaymentDialog({{"id", 2}, {"party_name", "Gupta Kirana Store"},
                                                                     {"total_amount", 2500.0}, {"amount_paid", 1000.0}});
                }});
