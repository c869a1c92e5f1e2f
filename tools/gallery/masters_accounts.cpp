/*
 * Registers the account and account group screens with the gallery. Only the filled accounts list
 * has a seed; the edit forms get their record as a Row through the constructor, so nothing has to
 * be stored for them first.
 */
#include "tools/gallery/gallery.h"

#include "views/masters/account_form_screen.h"
#include "views/masters/account_group_form_screen.h"
#include "views/masters/account_groups_screen.h"
#include "views/masters/accounts_screen.h"

namespace {

void seedAccounts(DatabaseHandle& db)
{
    // Each row brings a different case: a debit balance, a lower-case name with a negative credit
    // balance, a bank without phone or balance type, and a blank name with no balance at all. The
    // lower-case name also shows whether sorting minds the case.
    const QList<Row> rows = {
        {{"name", "Ramesh Traders"}, {"type", "Customer"}, {"account_group_id", 1}, {"phone", "9876543210"},
         {"current_balance", 1234.5}, {"current_balance_type", "Dr"}},
        {{"name", "kisan seeds"}, {"type", "Supplier"}, {"account_group_id", 1}, {"phone", "9812345678"},
         {"current_balance", -250.0}, {"current_balance_type", "Cr"}},
        {{"name", "State Bank of India"}, {"type", "Bank"}, {"account_group_id", 1}, {"current_balance", 50000.0}},
        {{"name", ""}, {"type", "Other"}, {"account_group_id", 1}},
    };
    for (const Row& r : rows)
        db.insertRow(QStringLiteral("accounts"), r);
}

Row editedAccount()
{
    // The address holds a line break to test a field of several lines. The group, state and city
    // ids refer to rows that are not inserted by seedAccounts, and the entry using this record has
    // no seed.
    return {{"id", 1}, {"name", "Ramesh Traders"}, {"type", "Customer"}, {"account_group_id", 20},
            {"phone", "9876543210"}, {"gst_no", "27AAPFU0939F1ZV"}, {"address", "12 Market Yard\nNear Bus Stand"},
            {"state_id", 20}, {"city_id", 157}, {"interest_rate", 12.5}, {"opening_balance", 5000.0},
            {"opening_balance_type", "Cr"}};
}

} // namespace

KESTRO_GALLERY({.name = "accounts", .make = [] { return new AccountsScreen; },
                .sizes = {QSize(1280, 720), QSize(700, 900)}, .seed = seedAccounts});
KESTRO_GALLERY({.name = "accounts_empty", .make = [] { return new AccountsScreen; }});
KESTRO_GALLERY({.name = "account_groups", .make = [] { return new AccountGroupsScreen; },
                .sizes = {QSize(1280, 720), QSize(700, 900)}});
KESTRO_GALLERY({.name = "account_form_new", .make = [] { return new AccountFormScreen; }});
KESTRO_GALLERY({.name = "account_form_edit", .make = [] { return new AccountFormScreen(editedAccount()); },
                .sizes = {QSize(1280, 720), QSize(700, 900)}});
KESTRO_GALLERY({.name = "account_group_form_new", .make = [] { return new AccountGroupFormScreen; }});
KESTRO_GALLERY({.name = "account_group_form_edit",
                .make = [] {
                    return new AccountGroupFormScreen(Row{{"id", 25}, {"name", "Reserves & Surplus"}, {"parent_id", 26}});
                }});
