#pragma once

#include "services/database_handle.h"
#include "services/money.h"
#include "services/outcome.h"
#include "services/row_table.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The books read back: the day book, the cash and bank book, the party
// ledger and the interest calculator with its posting. Synchronous code on
// a DatabaseHandle; the pure steps take rows so tests can feed them.
namespace BooksService {

// ---- day book (general-ledger lines of one day) ----
// Figures are read to the paisa and added in paise.
struct Daybook {
    Money openingBalance; // cash and bank, signed: below 0 is an overdraft
    RowTable entries;     // the day's lines, newest id first
    Money totalDebit;
    Money totalCredit;
};
// Opening: cash and bank opening balances ("Cr" negated) plus their lines
// before the day; lines whose date does not read are skipped.
Daybook loadDaybook(DatabaseHandle& db, const QDate& day);
QString daybookOpeningLabel(Money opening); // "OPENING LIQUIDITY (DR)" / "OPENING OVERDRAFT (CR)"
QString referenceText(const Row& entry);     // "Journal • 12", empty when no ref_type
// A stored date (yyyy-MM-dd, optionally followed by a time) as its day.
std::optional<QDate> readDay(const QString& text);

// ---- cash and bank book ----
struct CashBankBook {
    Rows accounts; // Cash and Bank accounts (exact case), in the order read
    Money cashTotal;
    Money bankTotal;
    Money liquidity;
};
// current_balance, negated unless the side is "Dr" (absent counts as "Dr").
double signedBalance(const Row& account);
CashBankBook computeCashBankBook(const Rows& accounts);
CashBankBook loadCashBankBook(DatabaseHandle& db);
QString balanceSide(const Row& account); // current_balance_type, "Dr" when absent
QColor cashColour();                     // the orange of cash figures

// ---- party ledger ----
struct PartyLedger {
    bool accountFound = false;
    QString accountName;
    Money openingBalance; // never negative
    QString openingType = QStringLiteral("Dr");
    RowTable entries; // party_ledgers rows with running_balance (to the paisa) and balance_type computed
};
PartyLedger loadPartyLedger(DatabaseHandle& db, qint64 accountId, const QDate& start, const QDate& end);
Rows loadAccountsByName(DatabaseHandle& db); // id, name, ... ordered by name
// The default range: the first of the month to today.
QDate defaultLedgerStart(const QDate& today);

// ---- interest (product method) ----
struct InterestResult {
    Rows table; // from_date, to_date (dd/MM/yyyy), days, balance, type, interest
    double total = 0; // unrounded
    QString finalType = QStringLiteral("Dr");
};
// lines: the account's ledgers rows (any order). asOn carries the time of
// day when never picked. Throws std::runtime_error for a counted line whose
// date cannot be read.
InterestResult calculateInterest(const Row& account, const Rows& lines, const QString& rateText,
                                 const QDateTime& asOn);
Rows loadInterestLines(DatabaseHandle& db, qint64 accountId);
// One ledgers row: "Interest Applied", "Journal", the total to the paisa
// (half away from zero, as the confirmation shows it) on the closing side.
// Refuses a total that is not above 0.00 so rounded ("Nothing to post.").
Outcome postInterest(DatabaseHandle& db, qint64 tenantId, qint64 accountId, const QDate& asOn, double total,
                     const QString& finalType);
// "This will post ₹<total to the paisa> as interest to <name>'s ledger. Proceed?"
QString interestConfirmText(double total, const QString& accountName);

} // namespace BooksService
