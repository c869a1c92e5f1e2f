/*
 * Registers accounting screens with the gallery, each under a name with a factory and the same
 * sample books behind it. seedBooks() fills the database, and several factories then open a record
 * by a fixed id, so the seeding order and those ids have to change together. Some entries go
 * further and choose an account in the factory, or use a prepare step to open a dialog on the
 * screen. The cheque dialogs take their row from the register on screen, while the cheque edit
 * form gets a hand-written row.
 */
#include "tools/gallery/gallery.h"

#include "views/accounting/cash_bank_book_screen.h"
#include "views/accounting/cheque_form_screen.h"
#include "views/accounting/cheques_screen.h"
#include "views/accounting/daybook_screen.h"
#include "views/accounting/interest_calculator_screen.h"
#include "views/accounting/party_ledger_screen.h"
#include "views/accounting/voucher_form_screen.h"
#include "views/accounting/vouchers_screen.h"
#include "widgets/register_frame.h"

#include "services/clock.h"
#include "services/format.h"

namespace {

// Accounts 1-4, a form voucher (1), a receipt posted by a sale (2), cheques,
// statement lines and general-ledger lines dated around today.
void seedBooks(DatabaseHandle& db)
{
    // Read once, so that all rows are dated from the same day even if midnight passes during
    // seeding.
    const QDate today = Clock::now().date();
    // Offsets count days from today: day(-2) is the day before yesterday, day(10) is ten days
    // ahead.
    const auto day = [&](int offset) { return Format::businessDate(today.addDays(offset)); };
    // The account ids follow from insert order on an empty table: cash 1, bank 2, Asha Stores 3,
    // Rent Expense 4. Literal 3s and 4s elsewhere in the file rely on it, so add new accounts
    // after these four. The balances are plain sample figures, not worked out from the lines
    // below.
    const qint64 cash = db.insertRow("accounts", {{"name", "Cash in Hand"}, {"type", "Cash"}, {"opening_balance", 15000.0},
                                                  {"current_balance", 18250.0}, {"current_balance_type", "Dr"}});
    const qint64 bank = db.insertRow("accounts", {{"name", "HDFC Current"}, {"type", "Bank"}, {"opening_balance", 5000.0},
                                                  {"opening_balance_type", "Cr"}, {"current_balance", 2400.0},
                                                  {"current_balance_type", "Cr"}});
    const qint64 asha = db.insertRow("accounts", {{"name", "Asha Stores"}, {"type", "Customer"}, {"interest_rate", 18.0},
                                                  {"opening_balance", 12000.0}, {"current_balance", 9500.0}});
    db.insertRow("accounts", {{"name", "Rent Expense"}, {"type", "Expense"}});
    const qint64 v1 = db.insertRow("vouchers", {{"type", "Journal"}, {"date", day(-2)}, {"ref_no", "JV-12"},
                                                {"narration", "Shop rent for the month"}});
    // Account 4 is Rent Expense, whose id was not kept in a variable. The two entries balance:
    // 8000 debited to rent, 8000 credited to cash.
    db.insertRow("voucher_entries", {{"voucher_id", v1}, {"account_id", 4}, {"type", "Dr"}, {"amount", 8000.0}});
    db.insertRow("voucher_entries", {{"voucher_id", v1}, {"account_id", cash}, {"type", "Cr"}, {"amount", 8000.0}});
    // The posted_from value sets this voucher apart from the other two, which have none.
    const qint64 v2 = db.insertRow("vouchers", {{"type", "Receipt"}, {"date", day(-1)}, {"ref_no", "INV-1042"},
                                                {"narration", "Payment received for Sales Invoice #INV-1042"},
                                                {"posted_from", "Sales Invoice"}});
    db.insertRow("voucher_entries", {{"voucher_id", v2}, {"account_id", asha}, {"type", "Cr"}, {"amount", 2500.0}});
    // A voucher without entries, so the books also hold one with no amount behind it.
    db.insertRow("vouchers", {{"type", "Contra"}, {"date", day(0)}, {"narration", "Cash deposited"}});
    // The cheque number is text, which keeps its leading zeros, and pendingCheque() looks the row
    // up by it. No status is given here, unlike the next two cheques.
    db.insertRow("cheques", {{"account_id", asha}, {"type", "Receivable"}, {"cheque_no", "001234"},
                             {"party_bank_name", "SBI"}, {"amount", 5000.0}, {"issue_date", day(-5)},
                             {"due_date", day(10)}, {"is_security_only", 0}});
    db.insertRow("cheques", {{"account_id", asha}, {"type", "Payable"}, {"cheque_no", "887766"}, {"amount", 1200.0},
                             {"due_date", day(-3)}, {"is_security_only", 1}, {"status", "Cleared"},
                             {"our_bank_account_id", bank}, {"cleared_on", day(-1)}});
    // No account with id 99 is seeded, so this cheque points at a party that is not among the
    // accounts.
    db.insertRow("cheques", {{"account_id", 99}, {"type", "Receivable"}, {"cheque_no", "445566"}, {"amount", 750.0},
                             {"due_date", day(-8)}, {"status", "Bounced"}});
    db.insertRow("party_ledgers", {{"account_id", asha}, {"date", day(-1)}, {"particulars", "Receipt against INV-1042"},
                                   {"ref_type", "Receipt"}, {"ref_id", 12}, {"credit", 2500.0}});
    db.insertRow("party_ledgers", {{"account_id", asha}, {"date", day(0)}, {"particulars", "Receipt against INV-1043"},
                                   {"ref_type", "Receipt"}, {"ref_id", 13}, {"credit", 1000.0}});
    db.insertRow("ledgers", {{"account_id", cash}, {"date", day(-1)}, {"particulars", "Counter sales"},
                             {"voucher_type", "Receipt"}, {"voucher_no", "R-7"}, {"debit", 3250.0}});
    // Asha's three general-ledger lines leave 5000 - 3000 + 142.5 = 2142.5 on the debit side,
    // spread over 45 days.
    db.insertRow("ledgers", {{"account_id", asha}, {"date", day(-45)}, {"particulars", "Goods sold"},
                             {"voucher_type", "Sales"}, {"debit", 5000.0}});
    db.insertRow("ledgers", {{"account_id", asha}, {"date", day(-20)}, {"particulars", "Part payment"},
                             {"voucher_type", "Receipt"}, {"credit", 3000.0}});
    db.insertRow("ledgers", {{"account_id", asha}, {"date", day(0)}, {"particulars", "Interest Applied"},
                             {"voucher_type", "Journal"}, {"debit", 142.5}});
    db.insertRow("ledgers", {{"account_id", cash}, {"date", day(0)}, {"particulars", "Electricity bill"},
                             {"voucher_type", "Payment"}, {"voucher_no", "P-3"}, {"credit", 1800.0}});
}

// Builds the row given to the cheque edit form without reading the database. Its dates are fixed,
// unlike the seeded ones, and it differs from the seeded cheque 001234 in being security-only and
// in carrying a party name, notes and a status.
Row storedCheque()
{
    return {{"id", 1}, {"account_id", 3}, {"party_name", "Asha Stores"}, {"type", "Receivable"},
            {"cheque_no", "001234"}, {"party_bank_name", "SBI"}, {"amount", 5000.0}, {"issue_date", "2025-03-01"},
            {"due_date", "2025-03-20"}, {"is_security_only", 1}, {"notes", "Post-dated against March bills"},
            {"status", "Pending"}};
}

} // namespace

KESTRO_GALLERY({.name = "vouchers", .make = [] { return new VouchersScreen; }, .seed = seedBooks});
KESTRO_GALLERY({.name = "voucher_form_new", .make = [] { return new VoucherFormScreen; }, .seed = seedBooks});
KESTRO_GALLERY({.name = "voucher_form_edit", .make = [] { return new VoucherFormScreen(1); }, .seed = seedBooks});
// Voucher 2 is the one with posted_from set, whereas voucher 1 above was entered without it.
KESTRO_GALLERY({.name = "voucher_form_system", .make = [] { return new VoucherFormScreen(2); }, .seed = seedBooks});
KESTRO_GALLERY({.name = "daybook", .make = [] { return new DaybookScreen; }, .seed = seedBooks});
KESTRO_GALLERY({.name = "cash_bank_book", .make = [] { return new CashBankBookScreen; }, .seed = seedBooks});
// Designated initialisers must keep the order of the struct's members, so sizes stays between make
// and seed.
KESTRO_GALLERY({.name = "cheques", .make = [] { return new ChequesScreen; },
                .sizes = {QSize(1280, 720), QSize(1024, 768), QSize(480, 800)}, .seed = seedBooks});
KESTRO_GALLERY({.name = "cheque_form_new", .make = [] { return new ChequeFormScreen; }, .seed = seedBooks});
KESTRO_GALLERY({.name = "cheque_form_edit", .make = [] { return new ChequeFormScreen(storedCheque()); },
                .seed = seedBooks});
KESTRO_GALLERY({.name = "party_ledger", .make = [] { return new PartyLedgerScreen(3); }, .seed = seedBooks});
KESTRO_GALLERY({.name = "interest_calculator", .make = [] { return new InterestCalculatorScreen; },
                .seed = seedBooks});
KESTRO_GALLERY({.name = "interest_calculator_result",
                .make =
                    [] {
                        auto* s = new InterestCalculatorScreen;
                        // Repeats the id, name and 18.0 rate of the seeded Asha Stores account;
                        // change them together.
                        s->chooseAccount(3, QStringLiteral("Asha Stores"), QStringLiteral("18.0"));
                        return s;
                    },
                .seed = seedBooks});

// Posting is left to prepare, which acts on the screen after make has built it. The cast there is
// valid only while make creates this same class.
KESTRO_GALLERY({.name = "interest_post_confirm",
                .make =
                    [] {
                        auto* s = new InterestCalculatorScreen;
                        s->chooseAccount(3, QStringLiteral("Asha Stores"), QStringLiteral("18.0"));
                        return s;
                    },
                .seed = seedBooks,
                .prepare = [](QWidget* s) { static_cast<InterestCalculatorScreen*>(s)->postInterest(); }});

namespace {
// The register's row of the pending cheque 001234, as its row action hands it on.
Row pendingCheque(QWidget* screen)
{
    // Searches only the rows the register currently shows, so a default filter that hid the cheque
    // would make this come back empty.
    for (const Row& row : static_cast<ChequesScreen*>(screen)->frame()->rows().shown())
        if (row.value(QStringLiteral("cheque_no")).toString() == QLatin1String("001234"))
            return row;
    // With no match the dialogs are handed an empty row rather than an error.
    return {};
}
} // namespace

KESTRO_GALLERY({.name = "cheque_clear_dialog",
                .make = [] { return new ChequesScreen; },
                .seed = seedBooks,
                .prepare = [](QWidget* s) { static_cast<ChequesScreen*>(s)->showClearChequeDialog(pendingCheque(s)); }});
// Uses the same cheque as the clearing dialog, so both depend on number 001234 staying in the
// seed.
KESTRO_GALLERY({.name = "cheque_bounce_dialog",
                .make = [] { return new ChequesScreen; },
                .seed = seedBooks,
                .prepare = [](QWidget* s) { static_cast<ChequesScreen*>(s)->showBounceDialog(pendingCheque(s)); }});
