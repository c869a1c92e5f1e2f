/*
 * Proposes a month's pay from attendance, stores it as a payslip and later pays it from a bank or
 * cash account. proposePay only reads and fills in a suggestion; generatePayslip stores the typed
 * figures as a Pending row in payroll; paySalary turns that row to Paid, writes a voucher and
 * posts the credit to the paying account. Both saves refuse a missing choice before they open a
 * transaction and test the stored rows inside it.
 */
#include "services/payroll_service.h"

#include "services/bounds.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/money.h"
#include "services/posting.h"
#include "services/row_table.h"
#include "services/saving.h"

namespace PayrollService {

namespace {

// Tells a database null or an absent column from a stored text, so only a missing name is replaced
// in paySalary.
bool present(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

double readAmount(const QString& text)
{
    return Bounds::typedAtSave(text);
}

} // namespace

const QStringList& monthNames()
{
    static const QStringList names = [] {
        // The blank entry at index 0 lets a month number index the list directly: names[3] is
        // month 3, and the list has 13 entries.
        QStringList n{QString()};
        for (int m = 1; m <= 12; ++m)
            n.append(Format::monthName(m));
        return n;
    }();
    return names;
}

QList<int> yearChoices(int selectedYear)
{
    // The window moves with the selection: 2025 offers 2024, 2025 and 2026, and choosing 2026 then
    // offers 2025 to 2027.
    return {selectedYear - 1, selectedYear, selectedYear + 1};
}

std::optional<int> yearFromField(const QString& text)
{
    // The length is tested first, so a year still being typed, such as "202", gives nullopt and
    // not the year 202.
    if (text.size() != 4)
        return std::nullopt;
    bool ok = false;
    const int year = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return year;
}

PayrollData loadPayroll(DatabaseHandle& db, int month, int year)
{
    PayrollData data;
    // In the order they were added; an index on the condition must not reorder the pick-lists.
    data.employees = db.queryTable(QStringLiteral("employees"), QStringLiteral("status = ?"), {QStringLiteral("Active")},
                                   QStringLiteral("id"));
    // These are the same three types that paySalary accepts. A type added to only one of the two
    // queries would offer an account the payment refuses, or hide one it would take.
    data.accounts = db.queryTable(QStringLiteral("accounts"), QStringLiteral("type IN ('Bank', 'Cash', 'Both')"), {},
                                  QStringLiteral("id"));
    // The left join keeps a payslip whose employee row is gone; its name is then null, which
    // paySalary writes as "Unknown".
    data.payslips = db.querySql(QStringLiteral("SELECT p.*, e.name AS name, e.emp_code AS emp_code FROM payroll p "
                                               "LEFT JOIN employees e ON e.id = p.employee_id "
                                               "WHERE p.month = ? AND p.year = ? ORDER BY p.id DESC"),
                                {month, year});
    return data;
}

QString employeeChoiceLabel(const Row& employee)
{
    return employee.value(QStringLiteral("name")).toString() + QStringLiteral(" (Basic: ₹")
           + Format::plain(employee.value(QStringLiteral("basic_salary"))) + QStringLiteral(")");
}

PayProposal proposePay(DatabaseHandle& db, qint64 employeeId, int month, int year)
{
    PayProposal p;
    try {
        // The month's dates are those starting "yyyy-MM-": a date is stored
        // as text (or, written oddly, a blob), and the texts and the blobs
        // starting so each lie in one range of the (employee_id, date) key,
        // so the count reads the month's marks alone, not every mark of the
        // employee as a LIKE would. (A pattern bound as it stands would
        // have SQLite prepare the statement again at every call.)
        const QString prefix = QStringLiteral("%1-%2-").arg(year).arg(month, 2, 10, QLatin1Char('0'));
        // For March 2025 the prefix is "2025-03-" and the end of the range is "2025-03.", because
        // '.' is the character right after '-'. "2025-03-31" falls between the two and
        // "2025-04-01" does not.
        QString after = prefix;
        after.back() = QLatin1Char('-' + 1);
        bool found = false;
        QVariant basic, absent;
        // SQLite sorts texts before blobs, so no stored date can fall into both counts and their
        // sum takes each absence once. The outer select reads employees, so an unknown id gives no
        // row at all and found stays false.
        forEachRow(db,
                   QStringLiteral("SELECT e.basic_salary, "
                                  "(SELECT COUNT(*) FROM attendance WHERE employee_id = ?1 AND status = 'Absent' "
                                  "AND date >= ?2 AND date < ?3) + "
                                  "(SELECT COUNT(*) FROM attendance WHERE employee_id = ?1 AND status = 'Absent' "
                                  "AND date >= CAST(?2 AS BLOB) AND date < CAST(?3 AS BLOB) AND date LIKE ?2 || '%') "
                                  "FROM employees e WHERE e.id = ?1"),
                   {employeeId, prefix, after}, [&](const RowCursor& c) {
                       found = true;
                       basic = c.value(0);
                       absent = c.value(1);
                   });
        if (!found) {
            p.infoLine = QStringLiteral("Error calculating attendance: Exception: Employee not found");
            return p;
        }
        // A basic salary of 10000 with 2 absent days gives 10000 x 2 / 30 = 666.666..., a
        // deduction of 666.67.
        p.basicSalary = Format::readNumber(basic);
        p.absentDays = Format::readInt(absent);
        // Thirty days a month for every month, as the business pays it.
        p.deduction = roundToPaisa(p.basicSalary * double(p.absentDays) / 30.0);
        p.basicText = Format::fixed2(p.basicSalary);
        p.deductionText = Format::fixed2(p.deduction);
        p.infoLine = QStringLiteral("Base: 30 Days. Absent: %1. Auto-calculated deduction: ₹%2.")
                         .arg(p.absentDays)
                         .arg(p.deductionText);
        // Set last, when the figures and texts are all in place, so ok stands for a complete
        // proposal.
        p.ok = true;
    } catch (const std::exception& e) {
        // An error part way may leave some fields filled; starting again from an empty proposal
        // keeps half-made figures out of the form.
        p = PayProposal{};
        p.infoLine = QStringLiteral("Error calculating attendance: ") + QString::fromUtf8(e.what());
    }
    return p;
}

Outcome generatePayslip(DatabaseHandle& db, const PayslipEntries& e, qint64 tenantId)
{
    if (!e.employeeId)
        return Outcome::refused(QString::fromLatin1(kSelectEmployee));
    const double typedBasic = readAmount(e.basicPay);
    const double typedAllowances = readAmount(e.allowances);
    const double typedDeductions = readAmount(e.deductions);
    Bounds::Check check;
    // The net is checked beside its three parts, since parts that each pass can still add up to a
    // sum that is too large.
    check.amount(typedBasic).amount(typedAllowances).amount(typedDeductions).amount(typedBasic + typedAllowances - typedDeductions);
    if (!check.ok())
        return Outcome::refused(check.problem());
    // Stored to the paisa, the net as the sum of the stored parts.
    const Money basicPay = Money::fromRupees(typedBasic);
    const Money allowancePay = Money::fromRupees(typedAllowances);
    const Money deductionPay = Money::fromRupees(typedDeductions);
    const double basic = basicPay.rupees();
    const double allowances = allowancePay.rupees();
    const double deductions = deductionPay.rupees();
    // Adding whole paise makes the stored net agree with the stored parts: 10000.005 and 0.005
    // become 10000.01 and 0.01, so the net is 10000.02, where rounding the raw sum would give
    // 10000.01.
    const double net = (basicPay + allowancePay - deductionPay).rupees();
    return Saving::save(db, QString(), QStringLiteral("Payslip Save Error: "), [&](DatabaseHandle& tx) {
        // Keeps to one payslip per employee, month and year. The lookup runs in the transaction of
        // the insert, and one match is enough to refuse.
        const Rows existing =
            tx.queryTable(QStringLiteral("payroll"), QStringLiteral("employee_id = ? AND month = ? AND year = ?"),
                          {*e.employeeId, e.month, e.year}, {}, 1);
        if (!existing.isEmpty())
            return Outcome::refused(
                QStringLiteral("Exception: Payroll already generated for this employee for %1/%2").arg(e.month).arg(e.year));
        // The row starts as Pending without a payment date or voucher; paySalary fills those in.
        return Outcome::done(tx.insertRow(QStringLiteral("payroll"), Row{
                                                           {"tenant_id", tenantId},
                                                           {"employee_id", *e.employeeId},
                                                           {"month", e.month},
                                                           {"year", e.year},
                                                           {"basic_pay", basic},
                                                           {"allowances", allowances},
                                                           {"deductions", deductions},
                                                           {"net_salary", net},
                                                           {"payment_status", QStringLiteral("Pending")},
                                                       }));
    });
}

// Voucher and ledger line both take their text from here, so the two read alike. The month is not
// padded: month 3 of 2025 gives "(Month: 3/2025)".
QString salaryNarration(const QString& employeeName, qint64 month, qint64 year)
{
    return QStringLiteral("Salary Payment for %1 (Month: %2/%3)").arg(employeeName).arg(month).arg(year);
}

Outcome paySalary(DatabaseHandle& db, qint64 payslipId, std::optional<qint64> accountId, qint64 tenantId,
                  const QDate& today)
{
    if (!accountId)
        return Outcome::refused(QString::fromLatin1(kSelectAccount));
    // Zero-padded so that text order is date order: 5 March 2025 becomes "2025-03-05". The payment
    // date, the voucher and the ledger line all carry this one text.
    const QString day = QStringLiteral("%1-%2-%3")
                            .arg(today.year(), 4, 10, QLatin1Char('0'))
                            .arg(today.month(), 2, 10, QLatin1Char('0'))
                            .arg(today.day(), 2, 10, QLatin1Char('0'));
    const QString logPrefix = QStringLiteral("Salary Payment Error: ");
    return Saving::save(db, QString(), logPrefix, [&](DatabaseHandle& tx) {
        const qint64 financialYear = Documents::activeFinancialYearId(tx);
        const Rows slips = tx.querySql(QStringLiteral("SELECT p.*, e.name AS name FROM payroll p "
                                                      "LEFT JOIN employees e ON e.id = p.employee_id WHERE p.id = ?"),
                                       {payslipId});
        // A payslip that is gone answers a failure, while the rules below answer refusals.
        if (slips.isEmpty())
            return Saving::failure(QStringLiteral("Payslip not found"), logPrefix);
        const Row slip = slips.first();
        // Paying a stored Inf would leave the account's balance at Inf.
        if (!Bounds::isStoredAmount(slip.value(QStringLiteral("net_salary"))))
            return Outcome::refused(Bounds::storedInvalid());
        // Tested again here because the account may have been deleted or given another type since
        // the pick-list was read.
        const Rows accounts = tx.queryTable(QStringLiteral("accounts"),
                                            QStringLiteral("id = ? AND type IN ('Bank', 'Cash', 'Both')"),
                                            {*accountId}, {}, 1);
        if (accounts.isEmpty())
            return Outcome::refused(QString::fromLatin1(kSelectAccount));

        // Marked first and only while unpaid: a second press or a second
        // window finds nothing to change and the whole payment rolls back.
        const int marked = tx.updateSql(QStringLiteral("UPDATE payroll SET payment_status = 'Paid', payment_date = ? "
                                                       "WHERE id = ? AND (payment_status IS NULL OR payment_status <> 'Paid')"),
                                        {day, payslipId});
        if (marked == 0)
            return Outcome::refused(QString::fromLatin1(kAlreadyPaid));

        const QVariant name = slip.value(QStringLiteral("name"));
        const QString employeeName = present(name) ? name.toString() : QStringLiteral("Unknown");
        // The voucher goes in before the payslip's link and the ledger line, because both need its
        // id.
        const qint64 id = tx.insertRow(
            QStringLiteral("vouchers"),
            Row{
                {"tenant_id", tenantId},
                {"financial_year_id", financialYear},
                {"branch_id", 0},
                {"date", day},
                {"type", QStringLiteral("Payment")},
                {"narration", salaryNarration(employeeName, Format::readInt(slip.value(QStringLiteral("month"))),
                                              Format::readInt(slip.value(QStringLiteral("year"))))},
                {"posted_from", QString::fromLatin1(kSystemVoucherMarker)},
            });
        tx.updateRows(QStringLiteral("payroll"), Row{{"ref_voucher_id", id}}, QStringLiteral("id = ?"), {payslipId});
        // The paying account is credited; its statement carries the line too.
        Posting::Line paid;
        paid.accountId = *accountId;
        // Taken from the stored payslip and not worked out again, so the account is credited with
        // the net that the payslip shows.
        paid.credit = Money::fromStored(slip.value(QStringLiteral("net_salary")));
        paid.date = day;
        paid.particulars = salaryNarration(employeeName, Format::readInt(slip.value(QStringLiteral("month"))),
                                           Format::readInt(slip.value(QStringLiteral("year"))));
        paid.refType = QStringLiteral("Voucher");
        paid.refId = id;
        paid.voucherType = QStringLiteral("Payment");
        paid.voucherNo = QString::number(id);
        // Posting comes last but in the same transaction, so an error here takes the Paid mark and
        // the voucher back with it.
        Posting::Books(tx, tenantId, financialYear).post(paid);
        // The id handed back is the voucher's, not the payslip's.
        return Outcome::done(id, QString::fromLatin1(kPaid));
    });
}

bool isPaid(const Row& payslip)
{
    // The same exact text that the UPDATE in paySalary tests; there too a null status counts as
    // unpaid, so a row offering "Pay Now" is one the payment can still mark.
    return payslip.value(QStringLiteral("payment_status")).toString() == QLatin1String("Paid");
}

QString statusText(const Row& payslip)
{
    return isPaid(payslip) ? QStringLiteral("Paid") : QStringLiteral("Pending");
}

QString actionText(const Row& payslip)
{
    return isPaid(payslip) ? QStringLiteral("Cleared") : QStringLiteral("Pay Now");
}

QString amountText(const QVariant& value)
{
    // The lenient reader takes an empty or unreadable value as 0, so the register shows a zero
    // amount for it and no error.
    return Format::fixed2(Format::readNumber(value));
}

QString netSalaryText(const Row& payslip)
{
    return QStringLiteral("₹ ") + amountText(payslip.value(QStringLiteral("net_salary")));
}

} // namespace PayrollService
