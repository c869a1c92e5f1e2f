#pragma once

#include "services/money.h"

#include "services/database_handle.h"
#include "services/outcome.h"
#include "services/row_table.h"

#include <QString>
#include <QVariant>

// The month's GST figures, the e-way bill tracker and the mandi returns
// register. Each load runs on the database thread and answers a plain struct
// that a screen shows as it stands.
namespace TaxReturns {

// Whether a document's date falls in the month: an ISO calendar date
// (yyyy-MM-dd), optionally with a time of day; a time with a zone designator
// is taken in UTC. Empty or unreadable dates belong to no month.
bool inPeriod(const QVariant& date, int month, int year);

// A stored amount: numbers as they are, text read after trimming, anything
// unreadable ("1,234.50", a word, null) 0.
double amount(const QVariant& value);

// The party's GSTIN as shown: the trimmed text, empty when none. A party is
// registered when this is not empty.
QString gstinOf(const QVariant& gstNo);

// "Unknown Party" for a missing account or one without a name.
QString partyName(const QVariant& name);

// invoice_no, else voucher_no, else "-".
QString documentNumber(const Row& document);

enum class Register { Sales, Purchases };

// Totals are added in paise.
struct SectionTotals {
    Money taxable;
    Money tax;
    Money total;
};

// GSTR-1 (sales: B2B / B2C) or GSTR-2 (purchases: registered / URD).
// The month's documents of `sales` or `purchases`, highest id first, split
// by whether the party has a GSTIN: each with its id, account, date, number
// columns and the five amounts read as numbers, and party_name, gstin and
// invoice_no resolved. An absent table gives no rows.
struct ReturnSummary {
    SectionTotals registered;   // b2b, or registered suppliers
    SectionTotals unregistered; // b2c, or URD
    RowTable registeredRows;    // the documents with a GSTIN
    RowTable unregisteredRows;  // the others
};

ReturnSummary loadReturn(DatabaseHandle& db, Register which, int month, int year);

struct HeadSums {
    Money taxable;
    Money cgst;
    Money sgst;
    Money igst;
};

// Outward tax against the credit of registered purchases, head by head. A
// head's credit pays only that head.
struct Gstr3b {
    HeadSums outward;
    HeadSums eligibleItc;
    Money netCgst() const { return outward.cgst - eligibleItc.cgst; }
    Money netSgst() const { return outward.sgst - eligibleItc.sgst; }
    Money netIgst() const { return outward.igst - eligibleItc.igst; }
    // Sum of each head's payable floored at 0.
    Money payable() const;
    // Sum of each head's unused credit.
    Money carriedForward() const;
};

Gstr3b loadGstr3b(DatabaseHandle& db, int month, int year);

inline constexpr double kEwayThreshold = 50000.0;

// A number is recorded when eway_bill_no is not null and not blank.
bool hasEwayBill(const Row& sale);

struct EwayTracker {
    RowTable rows; // sales of the month of 50,000 or more, with party_name, state_name, invoice_no
    int required = 0;
    int pending = 0;
    int completed = 0;
};

EwayTracker loadEwayTracker(DatabaseHandle& db, int month, int year);

// The row the tracker's dialog saves: blanks become null.
Row ewayRow(qint64 id, const QString& ewayBillNo, const QString& vehicleNo);

// Saves the two e-way columns of one sales row in the save shell. Done:
// "Saved successfully"; a row that is gone: refused "Failed to update E-Way";
// a database failure: Saving::failure, with nothing written.
Outcome updateEway(DatabaseHandle& db, qint64 id, const QString& ewayBillNo, const QString& vehicleNo);

struct MandiReturns {
    Money totalGross;
    Money totalMandiTax;
    Money totalNetPayable;
    RowTable rows; // id, invoice_no, date, amounts, farmer_name, city_name; newest first
};

// The month's purchase bills as J-form entries. Throws DatabaseError when a
// summed value is neither a number nor null.
MandiReturns loadMandiReturns(DatabaseHandle& db, int month, int year);

// The J-form's tax: CGST + SGST + IGST, nulls as 0.
double jFormTax(const Row& row);

// "Jan - M1" ... for the GST and mandi pickers; "Month 1" ... for the tracker.
QString monthItemText(int month);
// Ten years around the current one: current - 5 to current + 4.
QList<int> pickerYears(int currentYear);

} // namespace TaxReturns
