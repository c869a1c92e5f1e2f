/*
 * Registers the mandi screens with the gallery: weighbridge slips, farmer advances, bardana and
 * brokerage. List screens get their rows from one shared seed, while most forms are handed their
 * data directly through the constructor. Some entries add a prepare step that drives the finished
 * widget, for example to switch a tab or open a dialog. Seeded dates move with the current day,
 * and the rows passed straight to the edit forms have fixed dates.
 */
#include "tools/gallery/gallery.h"

#include "views/mandi/arhtiya_advance_form_screen.h"
#include "views/mandi/arhtiya_advances_list_screen.h"
#include "views/mandi/bardana_form_screen.h"
#include "views/mandi/bardana_screen.h"
#include "views/mandi/brokerage_form_screen.h"
#include "views/mandi/brokerage_screen.h"
#include "views/mandi/weighbridge_form_screen.h"
#include "views/mandi/weighbridge_screen.h"

#include <QDate>
#include <QPushButton>

namespace {

const QList<QSize> kMandiSizes = {QSize(1280, 720), QSize(480, 800)};

// Counts backwards by negating n, so daysAgo(3) on 10 March gives 7 March and daysAgo(0) gives
// today. The result is ISO year-month-day text, which sorts in date order even when compared as a
// string.
QString daysAgo(int n)
{
    return QDate::currentDate().addDays(-n).toString(QStringLiteral("yyyy-MM-dd"));
}

void seedMandi(DatabaseHandle& db)
{
    // These ids are fixed because the rows below name them. Id 999, used further down, is left out
    // here on purpose of the data: rows that point to it have no account to match.
    db.insertRow("accounts", {{"id", 501}, {"name", "Ramesh Kisan"}, {"type", "Supplier"}, {"phone", "9876501234"}});
    db.insertRow("accounts", {{"id", 502}, {"name", "Suresh Traders"}, {"type", "Customer"}, {"phone", "9822001122"}});
    db.insertRow("accounts", {{"id", 503}, {"name", "Mohan Dalal"}, {"type", "Other"}});
    // The net weight is stored, not worked out here, so it must be kept in step by hand: 180.5 -
    // 60.25 = 120.25. This slip is tied to a bill through transaction_id and invoice_no; the next
    // one has neither.
    db.insertRow("weighbridge_slips", {{"slip_no", "DK-1041"}, {"vehicle_no", "MH12AB1234"}, {"date", daysAgo(3)},
                                       {"gross_weight", 180.5}, {"tare_weight", 60.25}, {"net_weight", 120.25},
                                       {"transaction_id", 7}, {"invoice_no", "PUR-88"}});
    db.insertRow("weighbridge_slips", {{"slip_no", "DK-1042"}, {"vehicle_no", "MH14ZZ9999"}, {"date", daysAgo(1)},
                                       {"gross_weight", 95.0}, {"tare_weight", 70.0}, {"net_weight", 25.0}});
    // The sparse slip: a null vehicle number, no slip number, and a net weight without gross or
    // tare.
    db.insertRow("weighbridge_slips", {{"vehicle_no", QVariant()}, {"date", daysAgo(0)}, {"net_weight", 40.0}});
    // At 1.5 percent a month, a principal of 10000 earns 150 for each month; 45 days back puts the
    // advance past its first month.
    db.insertRow("farmer_advances", {{"account_id", 501}, {"advance_date", daysAgo(45)}, {"principal_amount", 10000.0},
                                     {"interest_rate_monthly", 1.5}, {"notes", "Before sowing"}});
    db.insertRow("farmer_advances", {{"account_id", 502}, {"advance_date", daysAgo(10)}, {"principal_amount", 5000.0},
                                     {"interest_rate_monthly", 2.0}});
    // No account 999 is seeded, so this advance has no farmer name to be found.
    db.insertRow("farmer_advances", {{"account_id", 999}, {"advance_date", daysAgo(0)}, {"principal_amount", 2500.0},
                                     {"interest_rate_monthly", 1.5}});
    db.insertRow("bag_types", {{"id", 1}, {"name", "Jute 50 kg"}, {"commission_rate", 2.5}});
    db.insertRow("bag_types", {{"id", 2}, {"name", "Plastic 25 kg"}, {"commission_rate", 1.0}});
    // The three bardana rows cover the three shapes a record can take here: bags only given, bags
    // only received, and both sides in one row.
    db.insertRow("bardana_tracking", {{"date", daysAgo(5)}, {"bag_type_id", 1}, {"given_account_id", 502}, {"given_qty", 10},
                                      {"is_commissionable", 1}, {"commission_rate", 2.5}});
    db.insertRow("bardana_tracking", {{"date", daysAgo(4)}, {"bag_type_id", 2}, {"received_account_id", 501},
                                      {"received_qty", 4}, {"is_commissionable", 1}, {"commission_rate", 1.0}});
    // The rate is held on the row itself and here differs from its bag type: 2.0 against the 2.5
    // of type 1. That makes it visible which of the two a screen uses.
    db.insertRow("bardana_tracking", {{"date", daysAgo(2)}, {"bag_type_id", 1}, {"received_account_id", 501},
                                      {"received_qty", 20}, {"given_account_id", 502}, {"given_qty", 15},
                                      {"is_commissionable", 1}, {"commission_rate", 2.0}});
    db.insertRow("brokerage", {{"account_id", 503}, {"amount", 1234.5}, {"date", daysAgo(2)}, {"type", "Payable"},
                               {"notes", "Wheat lot 12, 40 bags"}});
    db.insertRow("brokerage", {{"account_id", 502}, {"amount", 800.0}, {"date", daysAgo(1)}, {"type", "Receivable"},
                               {"notes", ""}});
    // This row fills credit and particulars in place of amount, type and notes, and its account
    // 999 does not exist, so a reader that looks only at the usual columns finds them unset.
    db.insertRow("brokerage", {{"account_id", 999}, {"credit", 500.0}, {"date", daysAgo(30)}, {"particulars", "Old entry"}});
}

// Passed to the bardana and brokerage forms as their list of choices, which is why those entries
// need no seed. Ids and names repeat the seeded accounts, so keep both in step.
const Rows kAccounts = {{{"id", 501}, {"name", "Ramesh Kisan"}, {"phone", "9876501234"}},
                        {{"id", 502}, {"name", "Suresh Traders"}, {"phone", "9822001122"}}};
// Must hold type 1, since the two-sided edit entry refers to it.
const Rows kBagTypes = {{{"id", 1}, {"name", "Jute 50 kg"}, {"commission_rate", 2.5}}};

} // namespace

KESTRO_GALLERY({.name = "weighbridge", .make = [] { return new WeighbridgeScreen; },
                .sizes = {QSize(1280, 720), QSize(1024, 768), QSize(480, 800)}, .seed = seedMandi});
KESTRO_GALLERY({.name = "weighbridge_empty", .make = [] { return new WeighbridgeScreen; }});
KESTRO_GALLERY({.name = "weighbridge_form_new", .make = [] { return new WeighbridgeFormScreen; }, .sizes = kMandiSizes});
// Carries a transaction_id, unlike the slip in "weighbridge_form_edit"; the two entries together
// show the form for a billed and an unbilled slip.
KESTRO_GALLERY({.name = "weighbridge_form_linked",
                .make = [] {
                    return new WeighbridgeFormScreen(Row{{"id", 1}, {"slip_no", "DK-1041"}, {"vehicle_no", "MH12AB1234"},
                                                         {"date", "2025-03-05"}, {"date_time", "2025-03-05 10:30"},
                                                         {"gross_weight", 180.5}, {"tare_weight", 60.25},
                                                         {"net_weight", 120.25}, {"transaction_id", 7},
                                                         {"invoice_no", "PUR-88"}});
                }});
KESTRO_GALLERY({.name = "advances", .make = [] { return new ArhtiyaAdvancesListScreen; }, .sizes = kMandiSizes, .seed = seedMandi});
KESTRO_GALLERY({.name = "advances_empty", .make = [] { return new ArhtiyaAdvancesListScreen; }});
KESTRO_GALLERY({.name = "advance_form_new", .make = [] { return new ArhtiyaAdvanceFormScreen; }, .sizes = kMandiSizes, .seed = seedMandi});
// The row brings farmer_name along with account_id, and the seed inserts the same account 501, so
// id and name agree.
KESTRO_GALLERY({.name = "advance_form_edit",
                .make = [] {
                    return new ArhtiyaAdvanceFormScreen(Row{{"id", 1}, {"account_id", 501}, {"advance_date", "2025-03-05"},
                                                            {"principal_amount", 10000.0}, {"interest_rate_monthly", 1.5},
                                                            {"notes", "Before sowing"}, {"farmer_name", "Ramesh Kisan"}});
                },
                .seed = seedMandi});
KESTRO_GALLERY({.name = "bardana", .make = [] { return new BardanaScreen; }, .sizes = kMandiSizes, .seed = seedMandi});
// The cast in prepare is unchecked. It holds because make in the same entry returns a
// BardanaScreen; change the type in one place and it must change in the other.
KESTRO_GALLERY({.name = "bardana_bag_types",
                .make = [] { return new BardanaScreen; },
                .seed = seedMandi,
                .prepare = [](QWidget* s) { static_cast<BardanaScreen*>(s)->setActiveTab(1); }});
KESTRO_GALLERY({.name = "bardana_bag_type_dialog",
                .make = [] { return new BardanaScreen; },
                .seed = seedMandi,
                .prepare = [](QWidget* s) {
                    static_cast<BardanaScreen*>(s)->showBagTypeDialog(Row{{"id", 1}, {"name", "Jute 50 kg"}, {"commission_rate", 2.5}});
                }});
KESTRO_GALLERY({.name = "bardana_form_new",
                .make = [] { return new BardanaFormScreen(kAccounts, kBagTypes); },
                .sizes = kMandiSizes});
KESTRO_GALLERY({.name = "bardana_form_edit_two_sided",
                .make = [] {
                    // Every id in the row can be found in the lists passed before it: accounts 501
                    // and 502, and bag type 1. The quantities and rate match the third seeded
                    // bardana row, with 20 received and 15 given, and party_name is the account on
                    // the given side.
                    return new BardanaFormScreen(kAccounts, kBagTypes,
                                                 Row{{"id", 3}, {"date", "2025-03-05"}, {"bag_type_id", 1},
                                                     {"received_account_id", 501}, {"received_qty", 20},
                                                     {"given_account_id", 502}, {"given_qty", 15},
                                                     {"is_commissionable", 1}, {"commission_rate", 2.0},
                                                     {"party_name", "Suresh Traders"}});
                }});
KESTRO_GALLERY({.name = "brokerage", .make = [] { return new BrokerageScreen; }, .sizes = kMandiSizes, .seed = seedMandi});
KESTRO_GALLERY({.name = "brokerage_empty", .make = [] { return new BrokerageScreen; }});
KESTRO_GALLERY({.name = "brokerage_form", .make = [] { return new BrokerageFormScreen(kAccounts); }, .sizes = kMandiSizes});

// A slip not yet on a bill: every field open to change.
KESTRO_GALLERY({.name = "weighbridge_form_edit",
                .make = [] {
                    return new WeighbridgeFormScreen(Row{{"id", 2}, {"slip_no", "DK-1042"}, {"vehicle_no", "MH14ZZ9999"},
                                                         {"date", "2025-03-07"}, {"date_time", "2025-03-07 16:05"},
                                                         {"gross_weight", 95.0}, {"tare_weight", 70.0}, {"net_weight", 25.0}});
                }});
// The seed inserts advances without ids, so the 1 relies on the first of them, Ramesh Kisan's,
// being numbered 1. The name is passed separately and has to be kept in line with that row by
// hand.
KESTRO_GALLERY({.name = "advances_repaid_confirm",
                .make = [] { return new ArhtiyaAdvancesListScreen; },
                .seed = seedMandi,
                .prepare = [](QWidget* s) { static_cast<ArhtiyaAdvancesListScreen*>(s)->clearAdvance(1, QStringLiteral("Ramesh Kisan")); }});
KESTRO_GALLERY({.name = "brokerage_form_picker",
                .make = [] { return new BrokerageFormScreen(kAccounts); },
                .prepare = [](QWidget* s) { static_cast<BrokerageFormScreen*>(s)->openSearchableDropdown(); }});
