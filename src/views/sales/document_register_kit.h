#pragma once

#include "services/database_handle.h"
#include "services/money.h"
#include "services/outcome.h"
#include "widgets/bill_payment_dialog.h"
#include "widgets/register_frame.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// What the sales, purchase, returns and quotation registers share, as
// document_form_kit is for their forms: the frame around the cells (search,
// empty text, the five columns, the window loader, the page and its "New"
// button), the delete through a service, and for the two bill registers their
// cells, their payment dialog and its opening. Each register keeps its texts.
namespace DocumentRegisterKit {

// The frame of a register: five columns (number and date, party, total,
// status, actions), the total's numeric.
struct Look {
    QString route;
    QString title;
    QString searchHint;
    QString emptyText;
    QString emptyIcon;
    QStringList headers;
    QString loadError; // the debug line's head when a window fails to load
    QString newText;   // the floating button's
};
// Makes `screen`'s register and mounts it under its title with the floating
// button; the caller reloads it.
RegisterFrame* mount(QWidget* screen, const Look& look, RegisterFrame::CellBuilder cells,
                     RegisterFrame::PageLoader loader, std::function<void()> onNew);

// A delete of document `id` through `remove` on the database thread, the
// tenant read when the user confirms.
using TenantRemove = std::function<Outcome(DatabaseHandle&, qint64 id, qint64 tenantId)>;
void confirmDelete(RegisterFrame* frame, const QString& title, const QString& text, qint64 id, TenantRemove remove,
                   const QString& successText);

// ---- the sales and purchase registers ------------------------------------

// A bill's register row: status, what can still be settled, its texts.
struct BillRow {
    // "PAID", "PARTIAL" or "UDHAR" from the row's total and amount paid.
    static QString statusText(const Row& row);
    static QColor statusColor(const QString& status);
    // A payment can be recorded exactly while less than the total is paid.
    static bool canSettle(const Row& row);
    static QString invoiceText(const Row& row); // "INV-XXXX" when empty
    static QString partyText(const Row& row);   // "Unknown Party" when empty
};

// The cells of a bill register: what differs between the two.
struct BillCells {
    QString partyIcon;
    bool chipBorder = false;
    QString payIcon = QStringLiteral("payments");
    QString payTip;    // "Receive Payment" / "Record Payment"
    QString noun;      // "Invoice" / "Bill": "Print <noun>", "Edit <noun>", "Delete <noun>"
    std::function<void(const Row&)> pay;
    std::function<void(qint64)> print;
    std::function<void(qint64)> edit;
    std::function<void(qint64)> remove;
};
RegisterFrame::CellBuilder billCells(BillCells cells);

// The payment against one bill through a service's payment function.
using Pay = std::function<Outcome(DatabaseHandle&, qint64 billId, Money amount, qint64 tenantId, const QDate& today,
                                  const QString& method)>;
BillPaymentDialog::Write payThrough(const Row& bill, Pay pay);
// Opens `dialog` over `screen`: once written, `successText` (and the notice
// of a money account made) and `reload`.
void openPayment(QWidget* screen, BillPaymentDialog* dialog, const QString& successText, std::function<void()> reload);

} // namespace DocumentRegisterKit
