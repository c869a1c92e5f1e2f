/*
 * Registers gallery entries for the accounting reports, either over one seeded set of books or
 * with no seed, for the empty state. Dates in the seed count back from today, so the bills keep
 * their age whenever the gallery runs, though the dates themselves move on. Account balances are
 * written directly instead of being posted from the bills, so the seed has to keep the two in
 * agreement by its own figures. Some entries then use a prepare step to expand a group, choose a
 * type or set a date range on the finished screen.
 */
#include "tools/gallery/gallery.h"

#include "views/accounting/balance_sheet_screen.h"
#include "views/accounting/outstanding_screen.h"
#include "views/accounting/payables_report_screen.h"
#include "views/accounting/profit_loss_screen.h"
#include "views/accounting/receivables_report_screen.h"
#include "views/accounting/trial_balance_screen.h"

#include <QDate>

namespace {
// Stays above the entries that use it, because namespace-scope objects in one file are initialised
// from top to bottom.
const QList<QSize> kSizes = {QSize(1280, 720), QSize(420, 800)};

// Gives the date as yyyy-MM-dd text, which sorts in date order. On 2026-03-10, daysAgo(12) is
// 2026-02-26.
QString daysAgo(int n)
{
    return QDate::currentDate().addDays(-n).toString(Qt::ISODate);
}

// A month of a small mandi trader: customers and suppliers with live
// balances, cash and bank, capital, expense and income accounts, bills over
// the last four months, stock, farmer advances and payslips.
void seedBooks(DatabaseHandle& db)
{
    // Returns the new row's id, which the bills below need for their party. Without a phone the
    // column is left out of the insert altogether, not written as an empty value.
    auto account = [&](const char* name, int group, double balance, const char* side, const char* phone = nullptr) {
        Row r{{"name", name}, {"type", "Both"}, {"account_group_id", group}, {"current_balance", balance},
              {"current_balance_type", side}};
        if (phone)
            r.insert("phone", phone);
        return db.insertRow("accounts", r);
    };
    const qint64 sharma = account("Sharma Traders", 11, 48500, "Dr", "98140 11223");
    const qint64 arora = account("Arora Kirana Store", 11, 12750.5, "Dr", "98720 45678");
    const qint64 bansal = account("Bansal & Sons", 11, 6200, "Dr");
    const qint64 gupta = account("Gupta Rice Mills", 19, 36400, "Cr", "98550 99887");
    const qint64 kisan = account("Kisan Lal", 19, 8800, "Cr");
    account("Cash", 13, 22150, "Dr");
    account("HDFC Current A/c", 12, 41000, "Dr");
    account("Capital - R. Mehta", 26, 100000, "Cr");
    account("Shop Rent", 2, 12000, "Dr");
    account("Electricity", 2, 3450, "Dr");
    account("Freight Inward", 3, 2100, "Dr");
    account("Interest Received", 4, 1800, "Cr");
    account("Sales Commission", 4, 950, "Cr");
    // The invoice number is made of type and age, such as Sale-3 or Purchase-100, so two bills of
    // one type need different ages to keep their numbers distinct.
    auto bill = [&](const char* type, qint64 party, int ago, double total, double paid) {
        db.insertRow("transactions", {{"type", type}, {"account_id", party}, {"date", daysAgo(ago)},
                                      {"invoice_no", QStringLiteral("%1-%2").arg(type).arg(ago)},
                                      {"total_amount", total}, {"amount_paid", paid}});
    };
    // What is unpaid per party equals the balance given above. For Sharma Traders, 52500 - 20000 +
    // 16000 = 48500; for Gupta Rice Mills, 41300 - 10000 + 5100 = 36400. A changed bill needs its
    // account's balance changed too.
    bill("Sale", sharma, 3, 52500, 20000);
    bill("Sale", sharma, 12, 16000, 0);
    bill("Sale", arora, 40, 12750.5, 0);
    bill("Sale", bansal, 75, 8200, 2000);
    bill("Purchase", gupta, 5, 41300, 10000);
    bill("Purchase", gupta, 20, 5100, 0);
    bill("Purchase", kisan, 100, 8800, 0);
    // At average cost the stock comes to 120 x 245.5 = 29460 and 40 x 1180 = 47200, together
    // 76660.
    db.insertRow("inventory", {{"product_id", 1}, {"quantity", 120}, {"avg_cost", 245.5}});
    db.insertRow("inventory", {{"product_id", 2}, {"quantity", 40}, {"avg_cost", 1180}});
    // Kisan Lal is on both sides of the books: 8800 is owed to him for a purchase, while he holds
    // an advance of 5000.
    db.insertRow("farmer_advances", {{"account_id", kisan}, {"advance_date", daysAgo(45)}, {"principal_amount", 5000},
                                     {"interest_rate_monthly", 1.5}, {"status", "Active"}});
    const qint64 ravi = db.insertRow("employees", {{"name", "Ravi Kumar"}});
    // Month and year are both read from this one date, so that in January the payslip falls in
    // December of the year before.
    const QDate last = QDate::currentDate().addMonths(-1);
    db.insertRow("payroll", {{"employee_id", ravi}, {"month", last.month()}, {"year", last.year()},
                             {"net_salary", 14500}, {"payment_status", "Pending"}});
}
} // namespace

// Also at the smallest window, whose content is narrowest beside the sidebar.
KESTRO_GALLERY({.name = "accounting_trial_balance", .make = [] { return new TrialBalanceScreen; },
                .sizes = {QSize(1280, 720), QSize(1024, 768), QSize(420, 800)}, .seed = seedBooks});
// No seed is given, so none of the accounts and bills above are inserted for this entry.
KESTRO_GALLERY({.name = "accounting_trial_balance_empty", .make = [] { return new TrialBalanceScreen; }});
KESTRO_GALLERY({.name = "accounting_profit_loss", .make = [] { return new ProfitLossScreen; }, .sizes = kSizes,
                .seed = seedBooks});
KESTRO_GALLERY({.name = "accounting_balance_sheet", .make = [] { return new BalanceSheetScreen; }, .sizes = kSizes,
                .seed = seedBooks,
                .prepare = [](QWidget* w) {
                    // findChild searches the whole widget tree and returns null when there is no
                    // tile, so at most one group is expanded here.
                    if (auto* tile = w->findChild<GroupTile*>())
                        tile->setExpanded(true);
                }});
KESTRO_GALLERY({.name = "accounting_balance_sheet_empty", .make = [] { return new BalanceSheetScreen; }});
KESTRO_GALLERY({.name = "accounting_outstanding", .make = [] { return new OutstandingScreen; }, .sizes = kSizes,
                .seed = seedBooks,
                .prepare = [](QWidget* w) { static_cast<OutstandingScreen*>(w)->chooseType(QStringLiteral("All")); }});
KESTRO_GALLERY({.name = "accounting_receivables", .make = [] { return new ReceivablesReportScreen; }, .sizes = kSizes,
                .seed = seedBooks});
KESTRO_GALLERY({.name = "accounting_receivables_empty", .make = [] { return new ReceivablesReportScreen; }});
KESTRO_GALLERY({.name = "accounting_payables", .make = [] { return new PayablesReportScreen; }, .sizes = kSizes,
                .seed = seedBooks,
                .prepare = [](QWidget* w) {
                    auto* s = static_cast<PayablesReportScreen*>(w);
                    // Of the seeded purchases, those from 5 and 20 days ago fall within these two
                    // months, while Kisan Lal's from 100 days ago lies before them.
                    s->setDateRange(QDate::currentDate().addMonths(-2), QDate::currentDate());
                }});
