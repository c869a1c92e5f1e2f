#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Monthly payslips and their payment. Plain synchronous code on a
// DatabaseHandle (screens run it on the database thread, tests call it
// directly). Outcome messages are the texts to show as they stand.
namespace PayrollService {

// "" at 0, then "January" to "December".
const QStringList& monthNames();
// The year pick-list: the selected year minus one, itself, plus one.
QList<int> yearChoices(int selectedYear);
// The dialog's year field: a value only for a text exactly four long that
// reads as a whole number; anything else keeps the previous year.
std::optional<int> yearFromField(const QString& text);

struct PayrollData {
    Rows employees; // status "Active", in the order added
    Rows accounts;  // type Bank, Cash or Both, in the order added
    Rows payslips;  // of the month, each with the employee's name and emp_code, highest id first
};
PayrollData loadPayroll(DatabaseHandle& db, int month, int year);

// The employee pick-list label: name, " (Basic: ₹", the stored salary as
// plain text (25000.0), ")".
QString employeeChoiceLabel(const Row& employee);

// The proposal of the generate dialog for one employee and month.
struct PayProposal {
    bool ok = false;
    double basicSalary = 0;
    qint64 absentDays = 0;
    double deduction = 0;  // basic / 30 per absent day, to the paisa
    QString basicText;     // two decimals, for the "Basic Pay" field
    QString deductionText; // two decimals, for the "Deductions" field
    QString infoLine;      // the information line, also on failure
};
// Counts the days marked "Absent" in that month (30 days a month, whatever
// the month). Never throws: a failure comes back in infoLine.
PayProposal proposePay(DatabaseHandle& db, qint64 employeeId, int month, int year);

// What the generate dialog holds.
struct PayslipEntries {
    std::optional<qint64> employeeId;
    int month = 0;
    int year = 0;
    QString basicPay;   // as typed
    QString allowances; // as typed
    QString deductions; // as typed
};
// Stores a "Pending" payslip: net = basic + allowances - deductions, each
// field read as typed (digit grouping read, blank 0); text that is not a number, or a field or net out of bound
// (services/bounds.h) is refused with "Enter a valid amount". One payslip per employee and
// month. Done carries the id and no message (the list shows the payslip).
Outcome generatePayslip(DatabaseHandle& db, const PayslipEntries& entries, qint64 tenantId);

// Pays one payslip from a Cash, Bank or Both account in one transaction:
// marks it paid (refused when it already is), posts a one-sided "Payment"
// voucher marked as posted from "Payroll", links it, and lowers the
// account's balance by the net salary. Done carries the voucher's id.
Outcome paySalary(DatabaseHandle& db, qint64 payslipId, std::optional<qint64> accountId, qint64 tenantId,
                  const QDate& today);

// The voucher narration of a payslip's payment.
QString salaryNarration(const QString& employeeName, qint64 month, qint64 year);

// Cells of the payslip list and the pay dialog.
bool isPaid(const Row& payslip);
QString statusText(const Row& payslip); // "Paid" or "Pending"
QString actionText(const Row& payslip); // "Cleared" or "Pay Now"
QString amountText(const QVariant& value); // two decimals, 0 when unreadable
QString netSalaryText(const Row& payslip); // "₹ " and two decimals

inline constexpr const char* kSystemVoucherMarker = "Payroll";
inline constexpr const char* kLoadFailed = "Failed to load Payroll Data.";
inline constexpr const char* kSelectEmployee = "Please select an employee";
inline constexpr const char* kSelectAccount = "Please select an account to pay from";
inline constexpr const char* kAlreadyPaid = "Payslip already paid";
inline constexpr const char* kPaid = "Salary paid and voucher posted successfully!";
inline constexpr const char* kSelectEmployeeToCalculate = "Select an employee to calculate absent days.";
inline constexpr const char* kCalculating = "Calculating attendance...";

} // namespace PayrollService
