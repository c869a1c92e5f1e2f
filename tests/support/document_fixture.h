/*
 * Fills a database with linked rows under fixed ids, so that a test can ask for a document by
 * constant and know its figures beforehand. seed() is the entry point: it sets the seller, adds
 * the party and products, and then the documents that refer to them. The sale() helper writes a
 * bill, a purchase or a return, since these share one table and differ in type and number. Because
 * the ids are fixed, a second seed() on the same database would insert the same ids again.
 */
#pragma once

// Stored documents of every printable kind, for the print tests: a seller,
// a party, two products and one document per table, with known ids.

#include "services/database_handle.h"

namespace DocumentFixture {

inline constexpr qint64 kParty = 501;
inline constexpr qint64 kRice = 601;
inline constexpr qint64 kUrea = 602;
// The five 70x ids share the transactions table and must differ from each other; each kind below
// them, apart from the three orders, has a table of its own.
inline constexpr qint64 kSale = 701;       // transactions, type Sale
inline constexpr qint64 kPurchase = 702;   // transactions, type Purchase
inline constexpr qint64 kCreditNote = 703; // transactions, type Sale_Return
inline constexpr qint64 kDebitNote = 704;  // transactions, type Purchase_Return
inline constexpr qint64 kOrphanSale = 705; // party and one product gone
inline constexpr qint64 kQuotation = 801;
inline constexpr qint64 kSaleOrder = 802;
inline constexpr qint64 kPurchaseOrder = 803;
inline constexpr qint64 kOtherOrder = 804;
inline constexpr qint64 kChallan = 805;
inline constexpr qint64 kSlip = 806;

inline void seller(DatabaseHandle& db)
{
    // This is an update, so tenant 1 must already be there; with no such row nothing would be
    // changed.
    db.updateRows("tenants",
                  {{"business_name", "Shree Ganesh Traders"}, {"address", "12 Mandi Road, Karnal"}, {"phone", "9812345678"},
                   {"gst_no", "06ABCDE1234F1Z5"}},
                  "id = ?", {1});
}

// The account is a QVariant with the usual party as default, so that a caller can point the
// document at another account, as the orphan sale does.
inline void sale(DatabaseHandle& db, qint64 id, const char* type, const char* number, QVariant account = kParty)
{
    // The total follows from the header and the two charges below: 1000 - 0 + 45 + 45 + 50 - 20 =
    // 1120. Change one of these amounts and the total has to change too.
    db.insertRow("transactions", {{"id", id}, {"tenant_id", 1}, {"account_id", account}, {"type", type},
                                  {"date", "2026-01-05"}, {"invoice_no", number}, {"is_gst_bill", 1},
                                  {"subtotal", 1000.0}, {"discount_amount", 0.0}, {"cgst_amount", 45.0},
                                  {"sgst_amount", 45.0}, {"total_amount", 1120.0}, {"amount_paid", 0.0},
                                  {"payment_method", "Credit"}});
    db.insertRow("transaction_items", {{"transaction_id", id}, {"product_id", kRice}, {"quantity", 2.0}, {"rate", 500.0},
                                       {"amount", 1000.0}, {"gst_rate", 18.0}, {"gst_amount", 180.0}});
    db.insertRow("transaction_charges", {{"transaction_id", id}, {"charge_name", "Freight"}, {"type", "Addition"}, {"amount", 50.0}});
    db.insertRow("transaction_charges", {{"transaction_id", id}, {"charge_name", "Commission"}, {"type", "Deduction"}, {"amount", 20.0}});
}

inline void seed(DatabaseHandle& db)
{
    seller(db);
    db.insertRow("accounts", {{"id", kParty}, {"tenant_id", 1}, {"name", "Ramesh Kumar"}, {"type", "Customer"},
                              {"phone", "9876543210"}, {"gst_no", "06PQRSX9876K1Z2"}});
    db.insertRow("products", {{"id", kRice}, {"tenant_id", 1}, {"name", "Basmati Rice 1121"}, {"hsn_code", "1006"},
                              {"unit", "Kg"}, {"is_active", 1}});
    db.insertRow("products", {{"id", kUrea}, {"tenant_id", 1}, {"name", "Urea 45 Kg"}, {"hsn_code", "3102"},
                              {"unit", "Bag"}, {"is_active", 1}});

    sale(db, kSale, "Sale", "INV-00001");
    sale(db, kPurchase, "Purchase", "PUR-00002");
    sale(db, kCreditNote, "Sale_Return", "CRN-00003");
    sale(db, kDebitNote, "Purchase_Return", "DBN-00004");
    // No account 999 is inserted here, so looking up the party of this sale finds nothing from
    // this fixture.
    sale(db, kOrphanSale, "Sale", "INV-00005", 999);
    // sale() has already added a rice line, so this document holds one product that exists and
    // one, 998, that does not.
    db.insertRow("transaction_items", {{"transaction_id", kOrphanSale}, {"product_id", 998}, {"quantity", 3.0},
                                       {"rate", 10.0}, {"amount", 30.0}});

    // The header adds up as 900 - 50 + 45 = 895. The line below gives 3 x 300 = 900 plus 5% tax of
    // 45, which is 945 before the header's discount.
    db.insertRow("quotations", {{"id", kQuotation}, {"tenant_id", 1}, {"account_id", kParty}, {"quotation_no", "QT-77"},
                                {"date", "2026-02-10"}, {"valid_until", "2026-03-01"}, {"sub_total", 900.0},
                                {"discount_amount", 50.0}, {"tax_amount", 45.0}, {"total_amount", 895.0},
                                {"status", "Draft"}});
    db.insertRow("quotation_items", {{"quotation_id", kQuotation}, {"product_id", kUrea}, {"qty", 3.0}, {"price", 300.0},
                                     {"tax_rate", 5.0}, {"tax_amount", 45.0}, {"total", 945.0}});

    // Each order gets a single line of 3 x 500 = 1500, equal to its stored total.
    auto order = [&db](qint64 id, QVariant type, const char* number) {
        db.insertRow("orders", {{"id", id}, {"tenant_id", 1}, {"account_id", kParty}, {"type", type}, {"date", "2026-01-20"},
                                {"order_no", number}, {"status", "Pending"}, {"total_amount", 1500.0}});
        db.insertRow("order_items", {{"order_id", id}, {"product_id", kRice}, {"quantity", 3.0}, {"rate", 500.0}, {"amount", 1500.0}});
    };
    order(kSaleOrder, "Sale", "ORD-1");
    order(kPurchaseOrder, "Purchase", "ORD-2");
    // "Barter" is neither Sale nor Purchase, which gives the tests an order of a type outside the
    // two usual ones.
    order(kOtherOrder, "Barter", "ORD-3");

    db.insertRow("challans", {{"id", kChallan}, {"tenant_id", 1}, {"account_id", kParty}, {"status", "Pending"},
                              {"date", "2026-01-22"}, {"challan_no", "DC-9"}, {"invoice_no", "DC-9"}, {"vehicle_no", "HR05AB1234"},
                              {"total_amount", 2000.0}});
    db.insertRow("challan_items", {{"challan_id", kChallan}, {"product_id", kUrea}, {"quantity", 4.0}, {"rate", 500.0}, {"amount", 2000.0}});

    // The net is 120.5 - 20.0 = 100.5. The slip has no transaction_id, so it is not attached to a
    // bill.
    db.insertRow("weighbridge_slips", {{"id", kSlip}, {"tenant_id", 1}, {"slip_no", "WB-42"}, {"vehicle_no", "HR05CD5678"},
                                       {"date_time", "2026-01-05 10:30"}, {"gross_weight", 120.5}, {"tare_weight", 20.0},
                                       {"net_weight", 100.5}});
}

} // namespace DocumentFixture
