/*
 * Shows past counter sales in a register table and lets the user reprint or void each one. The
 * constructor describes the columns, gives the frame its page loader and starts the first load;
 * after that the frame asks the cell callback what to draw for a row and column. The buttons of
 * the last column carry the row's id back into the screen. Printing pushes a document screen,
 * while voiding goes through a question, a spinner overlay and a held database write, and ends in
 * a reload of the frame when the write is reported as done.
 */
#include "views/pos/pos_history_screen.h"

#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/pos_service.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "views/pos/pos_widgets.h"
#include "views/sales/print_document_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"

#include <QPointer>
#include <QVBoxLayout>

PosHistoryScreen::PosHistoryScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("posHistoryScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by invoice no, customer, or payment method..."));
    m_frame->setSearchIconColour(Brand::green);
    m_frame->setEmptyText(QStringLiteral("No POS Sales Found\nYour fast counter checkouts will appear here."),
                          QStringLiteral("point_of_sale"));
    m_frame->setRowHeight(60);
    m_frame->setColumns(
        {{QStringLiteral("Invoice & Time"), false, 200},
         {QStringLiteral("Customer")},
         {QStringLiteral("Payment Method")},
         {QStringLiteral("Total Amount (₹)"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& r, int column) -> RegisterCell {
            // The case numbers follow the order of the column list above, so inserting or moving a
            // column means renumbering them; the default case serves the last column.
            switch (column) {
            case 0: {
                const QString no = r.value(QStringLiteral("invoice_no")).toString();
                return RegisterCell::twoLines(no.isEmpty() ? QStringLiteral("INV-UNKNOWN") : no,
                                              PosService::historyTime(r), Theme::mutedText());
            }
            case 1: {
                const QString name = r.value(QStringLiteral("party_name")).toString();
                const QString phone = r.value(QStringLiteral("phone")).toString();
                // An empty phone is passed as no second line rather than as a blank one, so a
                // walk-in row gives the cell a single line of text.
                return RegisterCell::twoLines(name.isEmpty() ? QStringLiteral("Walk-in Customer") : name,
                                              phone.isEmpty() ? std::nullopt : std::optional<QString>(phone),
                                              Theme::mutedText());
            }
            case 2: {
                const QString method = r.value(QStringLiteral("payment_method")).toString();
                // The method's icon and label in its colour, bordered in it.
                RegisterCell badge = RegisterCell::chipOf(PosService::payLabel(method), PosWidgets::payColor(method));
                badge.chipIcon = PosService::payIcon(method);
                badge.chipBorder = true;
                return badge;
            }
            case 3: {
                RegisterCell c = RegisterCell::money(r.value(QStringLiteral("total_amount")));
                // A colour the money cell already carries is kept; green only fills in when it has
                // none.
                c.color = c.color.value_or(Brand::green);
                return c;
            }
            default: {
                // The id and number are copied out of the row because the buttons are clicked long
                // after this call, when the row reference is no longer there to read.
                const qint64 id = Format::readInt(r.value(QStringLiteral("id")));
                const QString no = r.value(QStringLiteral("invoice_no")).toString();
                RegisterAction remove{QStringLiteral("delete"), QStringLiteral("Void Sale"), Brand::red,
                                      [this, id, no] { voidSale(id, no); }};
                remove.isDelete = true;
                return RegisterCell::buttons(
                    {{QStringLiteral("print"), QStringLiteral("Print Receipt"), Brand::blue, [this, id] { printReceipt(id); }},
                     {QStringLiteral("edit"), QStringLiteral("Edit Sale"), RegisterFrame::editColor(),
                      [this] { Notice::show(this, QStringLiteral("We will build the Terminal next!")); }},
                     remove});
            }
            }
        });
    // The loader must be in place before fetchHistory() at the end of the constructor, which asks
    // the frame to load through it.
    m_frame->setLoader(RegisterFrame::windowLoader(&PosService::loadHistoryPage),
                       QStringLiteral("Error fetching offline POS history: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 1050), QStringLiteral("POS History"),
                         QStringLiteral("POS Sales History"), nullptr);
    fetchHistory();
}

void PosHistoryScreen::fetchHistory()
{
    m_frame->reload();
}

void PosHistoryScreen::printReceipt(qint64 id)
{
    // Outside a navigator there is nowhere to push the document, so the click does nothing and no
    // document screen is made.
    if (auto* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("sale"), id));
}

void PosHistoryScreen::voidSale(qint64 id, const QString& invoiceNo)
{
    Dialogs::confirm(
        this, QStringLiteral("Void Sale?"),
        QStringLiteral("Are you sure you want to void POS Bill %1?\n\nThis will return the stock to inventory and revert "
                       "the ledger balance.")
            .arg(invoiceNo),
        QStringLiteral("Yes, Void It"), true, [this, id](bool yes) {
            if (!yes)
                return;
            OverlayHost::Options options;
            // A click beside the spinner must not dismiss it while the void is still being
            // written; the result callback closes it.
            options.closeOnBackdrop = false;
            options.maxWidth = 120;
            // The overlay may be destroyed before the write answers, so the callback holds a
            // guarded pointer and checks it before use.
            QPointer<OverlayHost> busy = new OverlayHost(this, options);
            busy->setObjectName(QStringLiteral("voidSpinner"));
            auto* col = new QVBoxLayout(busy->panel());
            col->setContentsMargins(24, 24, 24, 24);
            col->addWidget(new Spinner, 0, Qt::AlignCenter);
            busy->open();
            // The tenant is read here and copied with the id into the write, which therefore needs
            // nothing from the screen.
            const qint64 tenant = Preferences::currentTenantId();
            HeldWrite::run(this, [id, tenant](DatabaseHandle& db) { return PosService::voidSale(db, id, tenant); },
                           [this, busy](const Outcome& o) {
                               // The spinner goes first, so that the outcome reported next is not
                               // shown beneath it.
                               if (busy)
                                   busy->accept();
                               // A void that was refused or failed leaves the table as it is; only
                               // a reported success reloads it.
                               if (SaveEnding::report(this, o, o.message))
                                   m_frame->reloadAfterDelete();
                           });
        }, {.icon = QStringLiteral("warning"), .iconColour = Brand::red});
}
