#pragma once

#include "services/money.h"

#include "services/database_handle.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Double-entry vouchers: the form's checks and posting, and the register's
// rows. Plain synchronous code on a DatabaseHandle (screens run it on the
// database thread, tests call it directly).
namespace VoucherService {

// One entry row of the form, amounts as typed.
struct VoucherLine {
    std::optional<qint64> accountId;
    QString accountName;
    QString debit = QStringLiteral("0");
    QString credit = QStringLiteral("0");
};

struct VoucherEntry {
    std::optional<qint64> id; // absent for a new voucher
    QString type = QStringLiteral("Journal");
    QDate date;
    QString refNo;
    QString narration;
    QList<VoucherLine> lines;
};

struct Totals {
    Money debit; // invalid when a line reads as no finite number
    Money credit;
};

const QStringList& voucherTypes(); // Journal, Payment, Receipt, Contra

// An amount field read as a number (Bounds::typed): unreadable text counts as
// 0, text that reads as no finite number ("inf", "nan", "1e999") as NaN.
double amountOf(const QString& typed);
Totals totalsOf(const QList<VoucherLine>& lines);
// Dr equals Cr to the paisa, and Dr is above 0.
bool isBalanced(const Totals& totals);

// Typing into one side clears the other when the typed value is above 0.
void typeDebit(VoucherLine& line, const QString& text);
void typeCredit(VoucherLine& line, const QString& text);

// The first problem of the entry (rows in screen order, then the totals), or
// an empty text when it may be posted. An amount that reads as no finite
// number ("inf", "nan", "1e999") or beyond Bounds::kMaxAmount, on a row or
// in the totals, is "Enter a valid amount".
QString problemOf(const VoucherEntry& entry);

// Posts a new voucher or re-posts an edited one (its stored lines undone on
// the balances first) in one transaction. Debits add to current_balance and
// credits subtract, whatever the account. Refuses a voucher posted by another
// part of the program, an edit of a voucher that no longer exists, and an
// edit of one whose stored lines hold an amount out of bound
// (Bounds::storedInvalid()).
// Done carries the voucher id.
Outcome postVoucher(DatabaseHandle& db, const VoucherEntry& entry, qint64 tenantId);

// A stored voucher as the form shows it.
struct LoadedVoucher {
    bool found = false;
    VoucherEntry entry;
    QString postedFrom; // non-empty: posted elsewhere, shown read-only
};
// accounts: id -> name of the loaded accounts ("Unknown Account" when absent).
LoadedVoucher loadVoucher(DatabaseHandle& db, qint64 id, const QHash<qint64, QString>& accountNames,
                          const QDate& today);
// The read-only line of a voucher posted elsewhere.
QString readOnlyText(const QString& postedFrom);

// Accounts for the pick-list, by name.
Rows loadAccounts(DatabaseHandle& db);

// Register: id, date, ref_no, type, narration, total_amount (the larger of
// the Dr lines' and the Cr lines' sums, null without a line of either),
// newest first.
Rows loadRegister(DatabaseHandle& db);
QString registerSql(); // the register's one SELECT
// A window of the register: up to `limit` vouchers below `beforeId` (none:
// from the newest) whose ref no, type or narration holds `search` (any case).
RegisterPage::Window loadRegisterPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
Rows filterRegister(const Rows& all, const QString& search);
QColor typeColor(const QString& type);
QString typeText(const QVariant& type); // upper case, "JOURNAL" when absent
QString totalText(const QVariant& total);

} // namespace VoucherService
