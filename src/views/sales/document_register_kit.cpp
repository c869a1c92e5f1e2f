/*
 * Builds the shared parts of the register screens: a mounted frame, a confirmed delete and, for
 * bills, the cells and the payment. The callers' callbacks are stored in the frame, the cells or
 * the dialog and run later, on a user's action, so everything they need is captured by value.
 * Deletes and payments take the same path: the tenant is read when the action happens, then the
 * service function runs as a job of LocalDatabaseService and its result is handed back to the
 * widget that asked. Nothing is cached here between calls.
 */
#include "views/sales/document_register_kit.h"

#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/theme.h"
#include "widgets/save_ending.h"

#include <QPushButton>

namespace DocumentRegisterKit {

RegisterFrame* mount(QWidget* screen, const Look& look, RegisterFrame::CellBuilder cells,
                     RegisterFrame::PageLoader loader, std::function<void()> onNew)
{
    auto* frame = new RegisterFrame;
    frame->setSearch(look.searchHint);
    frame->setEmptyText(look.emptyText, look.emptyIcon);
    QList<RegisterColumn> columns;
    // The flag is worked out before the append, so size() is the index of the header being added:
    // the third header meets 2 == 2 and becomes the numeric column. Reordering the headers
    // therefore moves the total away from its numeric format.
    for (const QString& header : look.headers)
        columns.append({header, columns.size() == 2});
    frame->setColumns(columns, std::move(cells));
    frame->setLoader(std::move(loader), look.loadError);
    RegisterFrame::mount(screen, frame, look.route, look.title,
                         RegisterFrame::floatingButton(look.newText, std::move(onNew)));
    return frame;
}

void confirmDelete(RegisterFrame* frame, const QString& title, const QString& text, qint64 id, TenantRemove remove,
                   const QString& successText)
{
    frame->confirmDelete(
        title, text,
        [id, remove = std::move(remove)] {
            const qint64 tenantId = Preferences::currentTenantId();
            // `remove` is copied into the job, not moved, so the outer callback keeps its own copy
            // and can run again.
            return LocalDatabaseService::instance().run(
                [id, tenantId, remove](DatabaseHandle& db) { return remove(db, id, tenantId); });
        },
        successText);
}

QString BillRow::statusText(const Row& row)
{
    return Documents::paymentStatusText(
        Documents::paymentStatus(row.value(QStringLiteral("total_amount")), row.value(QStringLiteral("amount_paid"))));
}

// Matches the exact text statusText returns; whatever is neither "PAID" nor "PARTIAL" turns red,
// so a change to those words must be made here too.
QColor BillRow::statusColor(const QString& status)
{
    if (status == QLatin1String("PAID"))
        return Brand::green;
    if (status == QLatin1String("PARTIAL"))
        return Brand::orange;
    return Brand::red;
}

bool BillRow::canSettle(const Row& row)
{
    return Documents::canReceivePayment(row.value(QStringLiteral("total_amount")), row.value(QStringLiteral("amount_paid")));
}

QString BillRow::invoiceText(const Row& row)
{
    // A null number reads as empty text and so gets the placeholder as well.
    const QString no = row.value(QStringLiteral("invoice_no")).toString();
    return no.isEmpty() ? QStringLiteral("INV-XXXX") : no;
}

QString BillRow::partyText(const Row& row)
{
    const QString name = row.value(QStringLiteral("party_name")).toString();
    return name.isEmpty() ? QStringLiteral("Unknown Party") : name;
}

RegisterFrame::CellBuilder billCells(BillCells b)
{
    // The builder owns `b`; each action below copies the callback it needs, along with the row or
    // id, because `row` is only a reference during this call.
    return [b = std::move(b)](const Row& row, int column) -> RegisterCell {
        switch (column) {
        case 0:
            return RegisterCell::twoLines(BillRow::invoiceText(row), row.value(QStringLiteral("date")).toString(),
                                          Theme::mutedText());
        case 1:
            return RegisterCell::iconText(b.partyIcon, Brand::muted, BillRow::partyText(row));
        case 2:
            return RegisterCell::money(row.value(QStringLiteral("total_amount")));
        case 3: {
            const QString status = BillRow::statusText(row);
            RegisterCell chip = RegisterCell::chipOf(status, BillRow::statusColor(status));
            chip.chipBorder = b.chipBorder;
            return chip;
        }
        default: {
            // A paid bill keeps the payment's place, so the icons stand in
            // the same columns on every row.
            QList<RegisterAction> actions;
            const qint64 id = Format::readInt(row.value(QStringLiteral("id")));
            // Payment gets the whole row, while the other actions need only the id.
            if (BillRow::canSettle(row))
                actions.append({b.payIcon, b.payTip, Brand::green, [pay = b.pay, row] { pay(row); }});
            else
                actions.append(RegisterAction::vacant());
            actions.append({QStringLiteral("print"), QStringLiteral("Print ") + b.noun, Brand::blue,
                            [print = b.print, id] { print(id); }});
            actions.append({QStringLiteral("edit"), QStringLiteral("Edit ") + b.noun, RegisterFrame::editColor(),
                            [edit = b.edit, id] { edit(id); }});
            RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete ") + b.noun, Brand::red,
                               [remove = b.remove, id] { remove(id); }};
            // The flag is not among the braced values, so it is set before the action is copied
            // into the list.
            del.isDelete = true;
            actions.append(del);
            return RegisterCell::buttons(actions);
        }
        }
    };
}

BillPaymentDialog::Write payThrough(const Row& bill, Pay pay)
{
    // The bill's id is taken now, so `bill` need not outlive this call; tenant and date are read
    // at each write, so a dialog left open past midnight records the new day.
    return [billId = Format::readInt(bill.value(QStringLiteral("id"))), pay = std::move(pay)](Money amount,
                                                                                          const QString& method) {
        const qint64 tenantId = Preferences::currentTenantId();
        const QDate today = Clock::now().date();
        return LocalDatabaseService::instance().run([billId, amount, method, tenantId, today, pay](DatabaseHandle& db) {
            return pay(db, billId, amount, tenantId, today, method);
        });
    };
}

void openPayment(QWidget* screen, BillPaymentDialog* dialog, const QString& successText, std::function<void()> reload)
{
    // The dialog deletes itself on closing, so it must be created with new and not be used by the
    // caller afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With `screen` as the context object, the connection ends if the screen is destroyed first.
    // The reload follows whatever the outcome reports.
    QObject::connect(dialog, &BillPaymentDialog::written, screen,
                     [screen, successText, reload = std::move(reload)](const Outcome& outcome) {
                         SaveEnding::report(screen, outcome, successText);
                         reload();
                     });
    // open() returns at once, so the result arrives only through the connection made above.
    dialog->open();
}

} // namespace DocumentRegisterKit
