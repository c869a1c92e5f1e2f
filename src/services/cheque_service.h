#pragma once

#include "services/database_handle.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

// The cheque register's rows and the rows its writes send. Every write goes
// through the request facade ("cheques") and names only the columns it
// changes; nothing here moves money.
namespace ChequeService {

// Cheques (newest first) with party_name and status ("Pending" for null).
Rows shownCheques(const Rows& cheques, const Rows& accounts);
QColor statusColor(const QString& status); // by the status ignoring case
bool isPending(const Row& cheque);         // exactly "Pending"
bool isSecurity(const QVariant& flag);     // 1, true or "1"
Rows bankAccounts(const Rows& accounts);   // type exactly "Bank"

// What the cheque form holds.
struct ChequeEntries {
    std::optional<qint64> id;
    std::optional<qint64> accountId;
    QString type = QStringLiteral("Receivable");
    QString chequeNo;
    QString bankName;
    QString amount;
    QDate issueDate;
    QDate dueDate;
    bool securityOnly = false;
    QString notes;
};
ChequeEntries entriesFrom(const Row& shown, const QDate& today);
// The ten columns of the form (id first when editing).
Row chequeRow(const ChequeEntries& entries);
Row clearanceRow(qint64 chequeId, qint64 bankAccountId, const QDate& clearedOn);
Row dishonourRow(qint64 chequeId, const QString& answer); // "Bounced" or "Returned"
QString amountText(const QVariant& amount);               // plain: 5000.0

} // namespace ChequeService
