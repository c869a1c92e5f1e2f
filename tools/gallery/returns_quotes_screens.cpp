/*
 * Registers the gallery entries for sale and purchase returns and for quotations: their registers,
 * their new and edit forms, and the prompt for converting a quotation. One seed function serves
 * them all, writing products and accounts before the documents that point at them. Returns are
 * stored as transactions told apart by type, while quotations have tables of their own with
 * different column names. Return 11 and quotation 21 are the ones with item rows, and the edit
 * entries open exactly those.
 */
#include "tools/gallery/gallery.h"

#include "views/sales/quotation_form_screen.h"
#include "views/sales/quotations_list_screen.h"
#include "views/sales/return_form_screen.h"
#include "views/sales/returns_screen.h"

namespace {

void seedNotesAndQuotes(DatabaseHandle& db)
{
    auto product = [&db](int id, const char* name, const char* unit, double gst, double price) {
        db.insertRow("products", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"unit", unit},
                                  {"default_gst_rate", gst}, {"sale_price", price}, {"is_active", 1}});
    };
    product(1, "Basmati Rice 1121 (Sella)", "Kg", 5.0, 95.0);
    product(2, "Urea 45 Kg", "Bag", 18.0, 266.5);
    auto account = [&db](int id, const char* name, const char* type) {
        db.insertRow("accounts", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"type", type}, {"current_balance", 5000.0}});
    };
    account(101, "Ramesh Traders", "Customer");
    account(102, "Kisan Agro Mills", "Supplier");

    // The total is taken as including 18% GST and is split backwards. For 1180 the subtotal is
    // 1180 / 1.18 = 1000, and CGST and SGST are 9% of that, 90 each. All three parts derive from
    // total, so they add back up to it apart from floating-point rounding.
    auto note = [&db](int id, QVariant account, const char* type, const char* no, const char* date, double total) {
        db.insertRow("transactions", {{"id", id}, {"tenant_id", 1}, {"account_id", account}, {"type", type},
                                      {"date", date}, {"invoice_no", no}, {"is_gst_bill", 1}, {"subtotal", total / 1.18},
                                      {"cgst_amount", total * 0.09 / 1.18}, {"sgst_amount", total * 0.09 / 1.18},
                                      {"total_amount", total}, {"amount_paid", 0.0}, {"payment_method", "Credit"}});
    };
    note(11, 101, "Sale_Return", "CRN-41250011", "2026-12-03", 1180.0);
    note(12, 102, "Purchase_Return", "DBN-41262370", "2026-12-06", 2360.0);
    // A return whose account has no row here and whose number is empty. Its total does not divide
    // evenly either: 533 / 1.18 is about 451.69.
    note(13, 999, "Sale_Return", "", "2026-12-10", 533.0);
    // Agrees with note 11: 2 x 500 = 1000 plus 180 GST is 1180. A different total for that note
    // needs a different line here.
    db.insertRow("transaction_items", {{"transaction_id", 11}, {"product_id", 2}, {"quantity", 2.0}, {"rate", 500.0},
                                       {"amount", 1000.0}, {"gst_rate", 18.0}, {"gst_amount", 180.0}});

    // Only the total varies by argument; the other amounts are fixed. They fit a total of 1080:
    // 1000 less the 10% discount of 100, plus 180 tax. Passing another total would break that sum.
    auto quote = [&db](int id, QVariant account, const char* no, const char* date, double total, const char* status) {
        db.insertRow("quotations", {{"id", id}, {"tenant_id", 1}, {"account_id", account}, {"quotation_no", no},
                                    {"date", date}, {"sub_total", 1000.0}, {"discount_type", "Percentage"},
                                    {"discount_value", 10.0}, {"discount_amount", 100.0}, {"tax_amount", 180.0},
                                    {"total_amount", total}, {"notes", "Delivery within 3 days of order."},
                                    {"status", status}});
    };
    quote(21, 101, "QT-41250011", "2026-12-02", 1080.0, "Draft");
    quote(22, 101, "QT-41262370", "2026-12-04", 1080.0, "Converted");
    quote(23, 999, "QT-41271902", "2026-12-09", 1080.0, "Draft");
    // The two lines must add up to the quotation's fixed amounts. Before tax they are 2 x 100 and
    // 8 x 100, making 1000, and their tax is 36 + 144 = 180. The line totals of 236 and 944 come
    // to 1180, from which the discount of 100 leaves 1080.
    db.insertRow("quotation_items", {{"quotation_id", 21}, {"product_id", 2}, {"qty", 2.0}, {"price", 100.0},
                                     {"tax_rate", 18.0}, {"tax_amount", 36.0}, {"total", 236.0}});
    // The 18% here is the line's own rate and overrides nothing on product 1, whose default stays
    // at 5%.
    db.insertRow("quotation_items", {{"quotation_id", 21}, {"product_id", 1}, {"qty", 8.0}, {"price", 100.0},
                                     {"tax_rate", 18.0}, {"tax_amount", 144.0}, {"total", 944.0}});
    // Sets an expiry date on quotation 21 alone, since the helper above does not write that
    // column. It must follow the insert to find the row.
    db.updateSql("UPDATE quotations SET valid_until = '2026-12-09' WHERE id = 21");
}

} // namespace

KESTRO_GALLERY({.name = "returns_register",
                .make = [] { return new ReturnsScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 720)},
                .seed = seedNotesAndQuotes});

KESTRO_GALLERY({.name = "return_form_new",
                .make = [] { return new ReturnFormScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 900)},
                .seed = seedNotesAndQuotes});

// The form takes the type as lower-case "sale_return", whereas the seeded row stores
// "Sale_Return". Id 11 is a sale return, so the two arguments agree.
KESTRO_GALLERY({.name = "return_form_edit",
                .make = [] { return new ReturnFormScreen(11, QStringLiteral("sale_return")); },
                .sizes = {QSize(1280, 800), QSize(600, 900)},
                .seed = seedNotesAndQuotes});

KESTRO_GALLERY({.name = "quotations_register",
                .make = [] { return new QuotationsListScreen; },
                .sizes = {QSize(1280, 720), QSize(1024, 768), QSize(600, 720)},
                .seed = seedNotesAndQuotes});

KESTRO_GALLERY({.name = "quotation_form_new",
                .make = [] { return new QuotationFormScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 900)},
                .seed = seedNotesAndQuotes});

// Quotation 21 is still a draft and is the only one with item rows.
KESTRO_GALLERY({.name = "quotation_form_edit",
                .make = [] { return new QuotationFormScreen(21); },
                .sizes = {QSize(1280, 1000), QSize(600, 1000)},
                .seed = seedNotesAndQuotes});

// The conversion asked from the register's Convert button.
KESTRO_GALLERY({.name = "quotations_convert_confirm",
                .make = [] { return new QuotationsListScreen; },
                .seed = seedNotesAndQuotes,
                .prepare = [](QWidget* s) { static_cast<QuotationsListScreen*>(s)->convertToSale(21, QStringLiteral("QT-41250011")); }});
