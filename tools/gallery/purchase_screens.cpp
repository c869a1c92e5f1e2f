/*
 * Registers the gallery entries for the purchase form, the purchases register and the payment
 * dialog, all over one set of sample rows. The seed writes products, suppliers and charges, then
 * bills, and finally the items, deductions and weighbridge slips that refer to them. Bill 3 is the
 * fully worked one, with an item, three deductions and a linked slip, and is the bill the edit
 * entry opens. Its figures are spread over several tables and have to be kept in agreement by
 * hand.
 */
#include "tools/gallery/gallery.h"

#include "views/purchases/purchase_form_screen.h"
#include "views/purchases/purchases_screen.h"

namespace {

void seedPurchases(DatabaseHandle& db)
{
    db.insertRow("product_categories", {{"id", 1}, {"tenant_id", 1}, {"name", "Food Grains"}});
    db.insertRow("product_brands", {{"id", 1}, {"tenant_id", 1}, {"name", "Kisan Gold"}});
    // The sale price is set 20% above the purchase price, so 2320 gives 2784. brand is a QVariant
    // so that a product can have a null brand; only product 2 is given one.
    auto product = [&db](int id, const char* name, const char* unit, double gst, double price, QVariant brand) {
        db.insertRow("products", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"category_id", 1}, {"brand_id", brand},
                                  {"unit", unit}, {"default_gst_rate", gst}, {"product_type", "General"},
                                  {"purchase_price", price}, {"sale_price", price * 1.2}, {"is_active", 1}});
    };
    product(1, "Paddy PR-126", "Qtl", 0.0, 2320.0, QVariant());
    product(2, "Wheat Sharbati", "Qtl", 0.0, 2650.0, 1);
    product(3, "Mustard Seed", "Qtl", 5.0, 5650.0, QVariant());
    auto account = [&db](int id, const char* name, const char* phone) {
        db.insertRow("accounts", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"type", "Supplier"}, {"phone", phone}});
    };
    account(201, "Baldev Singh (Kisan)", "9815012345");
    account(202, "Mehta Agro Traders", "9876500022");
    account(203, "Gurpreet Farms", "");
    db.insertRow("charges", {{"id", 90}, {"tenant_id", 1}, {"name", "Hamali (Labour)"}, {"type", "Deduction"},
                             {"value_type", "Fixed_Amount"}, {"default_value", 150.0}, {"is_active", 1}});
    db.insertRow("charges", {{"id", 91}, {"tenant_id", 1}, {"name", "Freight"}, {"type", "Addition"},
                             {"value_type", "Fixed_Amount"}, {"default_value", 800.0}, {"is_active", 1}});
    // Gross is built from net plus a fixed tare of 45, so gross minus tare always gives back net:
    // 32.5 is stored with a gross of 77.5. A null bill leaves the slip unattached to any purchase.
    auto slip = [&db](int id, const char* no, const char* vehicle, double net, QVariant bill) {
        db.insertRow("weighbridge_slips", {{"id", id}, {"tenant_id", 1}, {"slip_no", no}, {"vehicle_no", vehicle},
                                           {"date", "2026-12-10"}, {"gross_weight", net + 45.0}, {"tare_weight", 45.0},
                                           {"net_weight", net}, {"transaction_id", bill}, {"date_time", "2026-12-10 09:40"}});
    };
    // Subtotal is first stored equal to the total, which holds only for a bill without charges.
    // Bill 3 is corrected further down.
    auto bill = [&db](int id, int account, const char* no, const char* date, double total, double paid, const char* method) {
        db.insertRow("transactions", {{"id", id}, {"tenant_id", 1}, {"account_id", account}, {"type", "Purchase"},
                                      {"date", date}, {"invoice_no", no}, {"is_gst_bill", 0}, {"subtotal", total},
                                      {"total_amount", total}, {"amount_paid", paid}, {"payment_method", method}});
    };
    // The bills step through the payment states: paid in full, part paid with 6600 left of 11600,
    // and unpaid. The last has a zero total and no number.
    bill(1, 202, "PUR-41250011", "2026-12-01", 26500.0, 26500.0, "Bank");
    bill(2, 203, "PUR-41262370", "2026-12-05", 11600.0, 5000.0, "Cash");
    bill(3, 201, "PUR-41271902", "2026-12-10", 63700.0, 0.0, "Credit");
    bill(4, 202, "", "2026-12-12", 0.0, 0.0, "Credit");
    // The quantity matches the net weight of slip 1, which is tied to this bill, and 32.5 x 2320 =
    // 75400.
    db.insertRow("transaction_items", {{"transaction_id", 3}, {"product_id", 1}, {"quantity", 32.5}, {"rate", 2320.0},
                                       {"amount", 75400.0}, {"gst_rate", 0.0}, {"gst_amount", 0.0}});
    // Charges on a bill carry their own name and amount, so this 1400 is independent of the 150
    // default in the charges table.
    db.insertRow("transaction_charges", {{"transaction_id", 3}, {"charge_name", "Hamali (Labour)"}, {"type", "Deduction"},
                                         {"amount", 1400.0}});
    db.insertRow("transaction_charges", {{"transaction_id", 3}, {"charge_name", "Advance Principal Repayment"},
                                         {"type", "Deduction"}, {"amount", 10000.0}});
    db.insertRow("transaction_charges", {{"transaction_id", 3}, {"charge_name", "Advance Interest Deduction"},
                                         {"type", "Deduction"}, {"amount", 300.0}});
    // Runs after the insert, which had set the subtotal to 63700. With 75400 the bill adds up:
    // 75400 - 1400 - 10000 - 300 = 63700, its stored total.
    db.updateSql("UPDATE transactions SET subtotal = 75400 WHERE id = 3");
    slip(1, "WB-1021", "PB 10 AX 4521", 32.5, 3);
    slip(2, "WB-1022", "PB 13 C 9087", 18.75, QVariant());
    slip(3, "WB-1023", "HR 26 K 1180", 41.0, QVariant());
}

} // namespace

KESTRO_GALLERY({.name = "purchase_form_new",
                .make = [] { return new PurchaseFormScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 900)},
                .seed = seedPurchases});

// Opens bill 3, the only one with item and charge rows.
KESTRO_GALLERY({.name = "purchase_form_edit",
                .make = [] { return new PurchaseFormScreen(3); },
                .sizes = {QSize(1280, 1000), QSize(600, 1000)},
                .seed = seedPurchases});

KESTRO_GALLERY({.name = "purchases_register",
                .make = [] { return new PurchasesScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 720)},
                .seed = seedPurchases});

// The payment dialog over the register, as the register opens it.
KESTRO_GALLERY({.name = "purchase_payment_dialog",
                .make = [] { return new PurchasesScreen; },
                .seed = seedPurchases,
                .prepare = [](QWidget* s) {
                    // The map repeats bill 2 and its supplier from seedPurchases by hand, so a
                    // change to that bill must be made here too. The figures leave 6600 unpaid.
                    static_cast<PurchasesScreen*>(s)->showPaymentDialog({{"id", 2}, {"party_name", "Gurpreet Farms"},
                                                                         {"total_amount", 11600.0},
                                                                         {"amount_paid", 5000.0}});
                }});
