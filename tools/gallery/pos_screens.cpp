/*
 * Registers the gallery entries for the point-of-sale terminal, shift register and sales history,
 * including states reached only by acting on the screen. Seed functions write the rows a screen
 * reads, while prepare functions receive the built widget and drive it through its own methods.
 * The history seed builds on the counter seed, because its sales refer to accounts created there.
 * The prepare steps cast the widget without a check, so each must stay paired with a make that
 * returns the matching screen class.
 */
#include "tools/gallery/gallery.h"

#include "views/pos/pos_history_screen.h"
#include "views/pos/pos_register_screen.h"
#include "views/pos/pos_terminal_screen.h"

#include <QDateTime>
#include <QLineEdit>

namespace {

void seedCounter(DatabaseHandle& db)
{
    db.insertRow("product_categories", {{"id", 1}, {"tenant_id", 1}, {"name", "Grains"}});
    db.insertRow("product_categories", {{"id", 2}, {"tenant_id", 1}, {"name", "Pulses"}});
    db.insertRow("product_categories", {{"id", 3}, {"tenant_id", 1}, {"name", "Oil & Ghee"}});
    db.insertRow("product_categories", {{"id", 4}, {"tenant_id", 1}, {"name", "Spices"}});
    // Wholesale price and MRP are derived from the sale price at 92% and 108%, so a price of 540
    // gives 496.8 and 583.2. An empty barcode stands for a product without one.
    auto product = [&db](int id, const char* name, int category, double price, double gst, const char* barcode) {
        db.insertRow("products", {{"id", id}, {"tenant_id", 1}, {"name", name}, {"category_id", category},
                                  {"sale_price", price}, {"wholesale_price", price * 0.92}, {"mrp", price * 1.08},
                                  {"default_gst_rate", gst}, {"barcode", barcode}, {"is_active", 1}});
    };
    product(1, "Basmati Rice 1121 (5 Kg)", 1, 540.0, 5, "8901234567890");
    product(2, "Sona Masoori Rice", 1, 62.0, 5, "8901234567891");
    product(3, "Toor Dal Premium", 2, 148.0, 5, "8901234567892");
    product(4, "Moong Dal Yellow", 2, 126.5, 5, "");
    product(5, "Mustard Oil 1 L", 3, 185.0, 5, "8901234567894");
    product(6, "Desi Ghee 500 g", 3, 320.0, 12, "");
    product(7, "Turmeric Powder", 4, 42.0, 5, "");
    product(8, "Red Chilli Powder 200 g", 4, 58.0, 5, "");
    product(9, "Atta Chakki Fresh 10 Kg", 1, 410.0, 0, "");
    product(10, "Chana Dal", 2, 96.0, 5, "");
    auto stock = [&db](int product, double qty, int branch) {
        db.insertRow("inventory", {{"tenant_id", 1}, {"branch_id", branch}, {"product_id", product}, {"quantity", qty}});
    };
    // The rows cover distinct stock cases: product 1 is held in two branches (24 and 6), product 2
    // has a fractional quantity, product 3 is at zero and product 6 is negative. Products 4, 8 and
    // 10 get no inventory row at all, which is a different case from a row holding zero.
    stock(1, 24, 0);
    stock(1, 6, 2);
    stock(2, 2.5, 0);
    stock(3, 0, 0);
    stock(5, 18, 0);
    stock(6, -2, 0);
    stock(7, 40, 0);
    stock(9, 12, 0);
    db.insertRow("accounts", {{"id", 301}, {"tenant_id", 1}, {"name", "Walk-in Customer"}, {"type", "Customer"}});
    db.insertRow("accounts", {{"id", 302}, {"tenant_id", 1}, {"name", "Sharma General Store"}, {"type", "Customer"},
                              {"phone", "9811122233"}});
}

void seedHistory(DatabaseHandle& db)
{
    // Must come first, since the sales below use accounts 301 and 302.
    seedCounter(db);
    // The date is the first ten characters of the timestamp, so "2026-12-14T09:42:10.000" gives
    // "2026-12-14". A Credit sale is stored with nothing paid, and any other method as paid in
    // full. Wrapping method in QString makes the comparison look at the text; comparing the raw
    // pointer with a literal would compare addresses.
    auto sale = [&db](int id, QVariant account, const char* no, const char* created, double total, const char* method) {
        db.insertRow("transactions", {{"id", id}, {"tenant_id", 1}, {"account_id", account}, {"type", "Sale"},
                                      {"is_pos", 1}, {"date", QString(created).left(10)}, {"invoice_no", no},
                                      {"total_amount", total},
                                      {"amount_paid", QString(method) == "Credit" ? 0.0 : total},
                                      {"payment_method", method}, {"created_at", created}});
    };
    sale(11, 301, "POS-41930012", "2026-12-14T09:42:10.000", 590.0, "Cash");
    sale(12, 302, "POS-41935520", "2026-12-14T10:15:44.000", 1284.5, "UPI");
    sale(13, 302, "POS-41940100", "2026-12-14T11:02:03.000", 320.0, "Bank");
    sale(14, 302, "POS-41951876", "2026-12-14T12:30:00.000", 2460.0, "Credit");
    // A sale with a null account, no invoice number and no creation time.
    sale(15, QVariant(), "", "", 99.0, "Cheque");
    // The empty timestamp above yields an empty date, so the day is set separately once the row
    // exists. created_at stays empty.
    db.updateSql("UPDATE transactions SET date = '2026-12-13' WHERE id = 15");
}

void seedOpenShift(DatabaseHandle& db)
{
    // The status "Open" marks the shift as still running. No closing figures are written.
    db.insertRow("pos_registers", {{"tenant_id", 1}, {"user_id", 1}, {"opened_at", "2026-12-14T09:05:00.000"},
                                   {"opening_cash_balance", 500.0}, {"total_cash_sales", 250.5},
                                   {"total_online_sales", 1604.5}, {"status", "Open"}});
}

// A cart of three lines with GST and a discount, as a cashier builds it.
void fillCart(QWidget* w)
{
    auto* t = static_cast<PosTerminalScreen*>(w);
    const auto& products = t->state().catalogue.products;
    // Row 4 is the highest one used below, so at least five products are needed. With fewer, the
    // function returns before touching the cart, the discount or the payment mode.
    if (products.size() < 5)
        return;
    // The arguments are positions in the loaded catalogue, not product ids, so which products land
    // in the cart depends on the catalogue's order.
    t->addToCart(products.row(0));
    // Adding the same row twice is what keeps four calls to a cart of three lines.
    t->addToCart(products.row(2));
    t->addToCart(products.row(2));
    t->addToCart(products.row(4));
    // This is a toggle, not a setter, so the result depends on the state the screen starts in; a
    // second call would undo it.
    t->toggleGst();
    t->setDiscountType(Documents::DiscountType::Fixed);
    t->setDiscountText("25");
    t->setPayMode("UPI");
}

} // namespace

KESTRO_GALLERY({.name = "pos_terminal",
                .make = [] { return new PosTerminalScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 900), QSize(480, 800)},
                .seed = seedCounter,
                .prepare = fillCart,
                .focusDelayMs = 300});

KESTRO_GALLERY({.name = "pos_terminal_empty",
                .make = [] { return new PosTerminalScreen; },
                .seed = seedCounter,
                .focusDelayMs = 300});

// There is no seed here, so no open shift is written for this screen.
KESTRO_GALLERY({.name = "pos_register_closed",
                .make = [] { return new PosRegisterScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 900)}});

KESTRO_GALLERY({.name = "pos_register_open",
                .make = [] { return new PosRegisterScreen; },
                .sizes = {QSize(1280, 720), QSize(600, 1000)},
                .seed = seedOpenShift});

KESTRO_GALLERY({.name = "pos_history",
                .make = [] { return new PosHistoryScreen; },
                .sizes = {QSize(1280, 720), QSize(1024, 768), QSize(600, 800)},
                .seed = seedHistory});

KESTRO_GALLERY({.name = "pos_history_empty", .make = [] { return new PosHistoryScreen; }});

KESTRO_GALLERY({.name = "pos_terminal_sheet",
                .make = [] { return new PosTerminalScreen; },
                .sizes = {QSize(600, 900), QSize(480, 800)},
                .seed = seedCounter,
                .prepare =
                    [](QWidget* w) {
                        // The cart is filled before the sheet opens, so the sheet comes up over a
                        // cart that already has its lines.
                        fillCart(w);
                        static_cast<PosTerminalScreen*>(w)->openCartSheet();
                    },
                .focusDelayMs = 300});

KESTRO_GALLERY({.name = "pos_terminal_customer_picker",
                .make = [] { return new PosTerminalScreen; },
                .seed = seedCounter,
                .prepare = [](QWidget* w) { static_cast<PosTerminalScreen*>(w)->openCustomerPicker(); },
                .focusDelayMs = 300});

// The id and number passed to voidSale repeat the first sale in seedHistory. Change them together,
// or the prompt will name a sale that does not match the seeded row.
KESTRO_GALLERY({.name = "pos_history_void_confirm",
                .make = [] { return new PosHistoryScreen; },
                .seed = seedHistory,
                .prepare = [](QWidget* w) { static_cast<PosHistoryScreen*>(w)->voidSale(11, QStringLiteral("POS-41930012")); }});

KESTRO_GALLERY({.name = "pos_register_close_confirm",
                .make = [] { return new PosRegisterScreen; },
                .seed = seedOpenShift,
                .prepare =
                    [](QWidget* w) {
                        auto* s = static_cast<PosRegisterScreen*>(w);
                        // The counted cash has to be in the field before closeShift is called. The
                        // seeded shift holds 500 opening cash and 250.5 in cash sales, 750.5
                        // together, so a count of 2350 does not agree with it.
                        s->countedCashField()->setText(QStringLiteral("2350"));
                        s->closeShift();
                    }});
