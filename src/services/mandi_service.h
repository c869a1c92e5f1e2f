#pragma once

#include "services/advance_interest.h"
#include "services/bag_count.h"
#include "services/database_handle.h"
#include "services/outcome.h"
#include "services/register_page.h"
#include "services/row_table.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// Mandi trade: weighbridge slips, farmer advances, bardana (bag) movements
// and brokerage. Plain synchronous code on a DatabaseHandle: screens run it
// on the database thread, tests call it directly. Outcome messages are the
// texts to show as they stand.

// ---- Weighbridge slips ------------------------------------------------------
namespace Weighbridge {

inline constexpr const char* kRequired = "Required";
inline constexpr const char* kNetNotPositive = "Net weight must be greater than 0";
inline constexpr const char* kNegativeWeight = "Weight cannot be below 0";
inline constexpr const char* kLinked = "Cannot delete slip. It is linked to a bill.";
inline constexpr const char* kMissing = "Slip no longer exists";
inline constexpr const char* kSaved = "Slip Saved!";
inline constexpr const char* kDeleted = "Slip deleted successfully";

// gross - tare when above 0, else 0; each text read leniently (letters 0),
// as the net follows each keystroke.
double netWeight(const QString& grossText, const QString& tareText);
// The refusal of a typed gross or tare weight: "Enter a valid quantity" for
// text that is not a number or is out of bound, kNegativeWeight below 0;
// empty for a weight that may be saved (blank is 0).
QString weightText(const QString& text);

// What the slip form holds.
struct SlipEntry {
    QString slipNo;    // as typed
    QString vehicleNo; // as typed
    QDate date;
    QTime time;        // the picked time of day
    QString gross = QStringLiteral("0");
    QString tare = QStringLiteral("0");
};
// The form's fields from a stored slip (a date alone opens at 00:00).
SlipEntry entryFromRow(const Row& slip, const QDateTime& now);
// "Required" for an empty vehicle field (blanks pass), "Enter a valid
// quantity" for a weight that is not a number or is out of its bound,
// kNegativeWeight for one below 0, kNetNotPositive when the net is
// not above 0; empty when the slip may be saved.
QString checkSlip(const SlipEntry& entry);
// The stored row: trimmed texts, date "yyyy-MM-dd", date_time
// "yyyy-MM-dd HH:mm", weights and net; never transaction_id.
Row slipRow(const SlipEntry& entry, qint64 tenantId);

// Inserts (editId none) or updates the slip; an update that finds no row is
// refused with kMissing. A linked slip keeps its stored weights whatever the
// entry holds. Done carries the slip's id.
Outcome saveSlip(DatabaseHandle& db, const SlipEntry& entry, std::optional<qint64> editId, qint64 tenantId);
// Refuses a slip linked to a bill (read now, not from the screen) and an id
// that no longer exists.
Outcome deleteSlip(DatabaseHandle& db, qint64 id);

// A window of the slips, newest first, each with date_time set to its stored
// date for the register's "Date & Time" column and the stored date_time kept
// as picked_at for the form; invoice_no falls back to the linked bill's
// number: up to `limit` below `beforeId` (none: from the newest) whose slip or
// vehicle number holds `search` (any case).
RegisterPage::Window loadSlipsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
bool isLinked(const Row& slip);
// "Weights are locked because this slip is attached to Invoice <no>."
QString lockBanner(const Row& slip);

} // namespace Weighbridge

// ---- Farmer advances --------------------------------------------------------
namespace Advances {

inline constexpr const char* kSelectParty = "Please select a Farmer/Party";
inline constexpr const char* kSaved = "Advance Saved! Ledger Updated.";
inline constexpr const char* kCleared = "Advance marked as cleared successfully.";
inline constexpr const char* kClearFailed = "Failed to clear advance";
inline constexpr const char* kMissing = "Advance no longer exists";

struct Totals {
    double principal = 0;
    double interest = 0;
    double due() const { return principal + interest; }
};

// A window of the open advances (status not exactly "Cleared"), highest id
// first, with the columns the register shows: id, advance_date,
// principal_amount, interest_rate_monthly, farmer_name ("Unknown Farmer" when
// the party is gone), phone, days_elapsed, accrued_interest and total_due as
// of `now`: up to `limit` below `beforeId` (none: from the newest) whose
// farmer name or phone holds `search` (any case).
RegisterPage::Window loadRegisterPage(DatabaseHandle& db, const QDateTime& now, const QString& search,
                                      std::optional<qint64> beforeId, int limit);
// The totals of every open advance as of `now`, summed in SQL by advance date.
Totals loadTotals(DatabaseHandle& db, const QDateTime& now);
// One stored advance with its farmer_name, for the form; none when it is gone.
std::optional<Row> loadAdvance(DatabaseHandle& db, qint64 id);

// Marks the advance repaid (status Cleared, cleared_date now).
Outcome clearAdvance(DatabaseHandle& db, qint64 id, const QDateTime& now);

// What the advance form holds.
struct AdvanceEntry {
    std::optional<qint64> accountId;
    QString partyName;
    QDate date;
    QString principal;                   // as typed
    QString rate = QStringLiteral("1.50"); // as typed
    QString notes;
};
AdvanceEntry entryFromRow(const Row& registerRow, const Rows& accounts, const QDate& today);
// Field problems: principal "Required", rate "Req." (empty text), or a
// number out of its bound ("Enter a valid amount" / "Enter a valid rate").
struct AdvanceProblems {
    QString principal;
    QString rate;
    bool any() const { return !principal.isEmpty() || !rate.isEmpty(); }
};
AdvanceProblems checkFields(const AdvanceEntry& entry);
// The row a save writes; a principal of letters reads 0, a rate of letters 1.5.
Row advanceRow(const AdvanceEntry& entry, const QDateTime& now);
// Inserts or updates (keeping status and party on an edit). Refuses
// kSelectParty without a party, a principal or rate out of its bound, and
// kMissing for an edit of a vanished row.
Outcome saveAdvance(DatabaseHandle& db, const AdvanceEntry& entry, std::optional<qint64> editId, qint64 tenantId,
                    const QDateTime& now);

} // namespace Advances

// ---- Bardana ----------------------------------------------------------------
namespace Bardana {

inline constexpr const char* kIncomplete = "Please complete either the Received or Transferred section.";
inline constexpr const char* kSaved = "Transaction Saved!";
inline constexpr const char* kBagTypeInUse = "Bag type is used in transactions and cannot be deleted.";
inline constexpr const char* kBagTypeDeleted = "Bag Type deleted";
inline constexpr const char* kEntryDeleted = "Entry deleted";

// is_commissionable read as the number 1, the text "1" or true.
bool isCommissionable(const QVariant& value);

struct Totals {
    qint64 in = 0;
    qint64 out = 0;
    double commission = 0;
    qint64 balance() const { return out - in; } // bags out after every movement
};
// The ledger's totals, the balance after the newest movement among them:
// the kept totals row while every movement's values read as they stand
// (commission summed in whole paise, which the two decimals shown agree
// with), else every movement summed in SQL through the lenient readers.
Totals readTotals(DatabaseHandle& db);
// Where a window of the ledger starts: below the movement `beforeId` (none:
// from the newest), the balance there being `balance` (the balance after
// the next newer movement less that movement; from the newest, the balance
// of every movement: Totals::balance()).
struct From {
    std::optional<qint64> beforeId;
    qint64 balance = 0;
};
// Where the window after `lastShown`, a row of the ledger, starts; none when its figures do not read.
std::optional<From> fromRow(const Row& lastShown);
// A window of the ledger, newest first, with the columns it shows: id, date,
// party_name (To party, else From party; "Unknown Party"), bag_name ("Unknown
// Bag"), bag_type, whole given_qty/received_qty, is_commissionable,
// commission_amount and running_balance (bags out after this movement,
// accumulated out - in from the oldest movement forward): up to `limit` movements from
// `from` whose party or bag name contains `search` (the registers' search
// rule), each with its running balance worked out in SQL.
RegisterPage::RowsWindow readLedgerWindow(DatabaseHandle& db, const QString& search, const From& from, int limit);
// One stored movement, both sides, for the form; none when it is gone.
std::optional<Row> loadMovement(DatabaseHandle& db, qint64 id);

// The bag type dialog's row: trimmed name, commission as typed (grouping
// read; the dialog refuses text that is not a number first, by rateText).
Row bagTypeRow(const QString& name, const QString& commissionText);
Outcome saveBagType(DatabaseHandle& db, const Row& row, std::optional<qint64> editId, qint64 tenantId);
// Refused with kBagTypeInUse while a movement names it.
Outcome deleteBagType(DatabaseHandle& db, qint64 id);
Outcome deleteMovement(DatabaseHandle& db, qint64 id);

// What the movement form holds. Both sides are kept on an edit.
struct MovementEntry {
    QDate date;
    std::optional<qint64> bagTypeId;
    std::optional<qint64> fromId;
    QString fromName;
    QString receivedQty; // as typed
    std::optional<qint64> toId;
    QString toName;
    QString givenQty; // as typed
    bool commission = true;
    QString rate = QStringLiteral("0.00");
    bool showIn = true;  // which sections the form shows
    bool showOut = true;
};
// An edit loads both sides with their own parties; a side shows when it
// holds a party or a quantity (a row with neither opens on its Out side).
MovementEntry entryFromRow(const Row& registerRow, const Rows& accounts, const QDate& today);
// given qty (decimals kept here) * rate while the switch is on, else 0.
double commissionTotal(const MovementEntry& entry);
// The bag type's default rate as text, when the bag type exists.
std::optional<QString> defaultRate(const Rows& bagTypes, qint64 bagTypeId);
// A typed bag count: a whole number, grouped or not ("1,000"); blank and
// any other text 0.
qint64 typedBags(const QString& text);
// The refusal of a typed bag count: "Enter a valid quantity" for text that
// is not a whole number; empty for one that is, or blank.
QString bagsText(const QString& text);
// "Required" (no bag type), "Enter a valid rate" (a rate that is not a
// number or is out of its bound), "Enter a valid quantity" (a bag count that
// is not a whole number) or kIncomplete; empty when the entry may be saved.
QString checkMovement(const MovementEntry& entry);
Row movementRow(const MovementEntry& entry);
Outcome saveMovement(DatabaseHandle& db, const MovementEntry& entry, std::optional<qint64> editId, qint64 tenantId);

} // namespace Bardana

// ---- Brokerage ----------------------------------------------------------------
namespace Brokerage {

inline constexpr const char* kSelectParty = "Please select a Broker / Party.";
inline constexpr const char* kPosted = "Dalali Posted Successfully!";

// "Payable" exactly, or a positive credit.
bool isPayable(const Row& row);
// amount, else credit (payable) or debit (receivable).
double amountOf(const Row& row);
// A window of the register, newest first, each entry with party_name
// ("Unknown Party") and particulars (notes when not null, else the stored
// particulars, else empty text): up to `limit` entries below `beforeId`
// (none: from the newest) whose party name or particulars hold `search` (any
// case).
RegisterPage::Window loadRegisterPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// The accounts the form picks from: id, name and phone, newest first.
Rows loadParties(DatabaseHandle& db);
// "Required" for an empty field, "Enter a valid amount" out of its bound,
// "Must be > 0" unless it reads above 0.
QString checkAmount(const QString& amountText);

struct BrokerageEntry {
    QString type = QStringLiteral("Payable");
    std::optional<qint64> accountId;
    QString amount;
    QString notes;
    QDate date;
};
Row brokerageRow(const BrokerageEntry& entry);
Outcome postBrokerage(DatabaseHandle& db, const BrokerageEntry& entry, qint64 tenantId);

} // namespace Brokerage
