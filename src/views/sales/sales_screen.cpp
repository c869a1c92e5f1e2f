#include "views/sales/sales_screen.h"

#include "app/navigator.h"
#include "app/theme.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "services/sale_service.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/sale_form_screen.h"
#include "widgets/form_frame.h"
#include "widgets/icons.h"
#include "widgets/notice.h"
#include "widgets/register_frame.h"
#include "widgets/spinner.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString route = QStringLiteral("Sales & Quotes");

Row rowOf(const SaleService::SaleListing& s)
{
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("invoice_no"), s.invoiceNo},
            {QStringLiteral("date"), s.date},
            {QStringLiteral("total_amount"), s.totalAmount},
            {QStringLiteral("amount_paid"), s.amountPaid},
            {QStringLiteral("account_id"), s.accountId},
            {QStringLiteral("payment_method"), s.paymentMethod},
            {QStringLiteral("party_name"), s.partyName}};
}
} // namespace

// ---- state

Rows SalesScreenState::fetchSales(DatabaseHandle& db)
{
    const QVector<SaleService::SaleListing> sales = SaleService::loadSalesRegister(db);
    Rows rows;
    rows.reserve(sales.size());
    for (const SaleService::SaleListing& s : sales)
        rows.append(rowOf(s));
    return rows;
}

QStringList SalesScreenState::searchedTexts(const Row& row)
{
    return {row.value(QStringLiteral("party_name")).toString(), row.value(QStringLiteral("invoice_no")).toString()};
}

QString SalesScreenState::statusText(const Row& row)
{
    return Documents::paymentStatusText(
        Documents::paymentStatus(row.value(QStringLiteral("total_amount")), row.value(QStringLiteral("amount_paid"))));
}

QColor SalesScreenState::statusColor(const QString& status)
{
    if (status == QLatin1String("PAID"))
        return Brand::green;
    if (status == QLatin1String("PARTIAL"))
        return Brand::orange;
    return Brand::red;
}

bool SalesScreenState::canReceive(const Row& row)
{
    return Documents::canReceivePayment(row.value(QStringLiteral("total_amount")), row.value(QStringLiteral("amount_paid")));
}

double SalesScreenState::pending(const Row& row)
{
    return Format::readNumber(row.value(QStringLiteral("total_amount"))) -
           Format::readNumber(row.value(QStringLiteral("amount_paid")));
}

QString SalesScreenState::invoiceText(const Row& row)
{
    const QString no = row.value(QStringLiteral("invoice_no")).toString();
    return no.isEmpty() ? QStringLiteral("INV-XXXX") : no;
}

QString SalesScreenState::partyText(const Row& row)
{
    const QString name = row.value(QStringLiteral("party_name")).toString();
    return name.isEmpty() ? QStringLiteral("Unknown Party") : name;
}

// ---- receipt dialog

ReceiptDialog::ReceiptDialog(const Row& sale, QWidget* parent)
    : OverlayHost(parent, {.maxWidth = 450, .minWidth = 380, .closeOnBackdrop = false}), m_sale(sale)
{
    setObjectName(QStringLiteral("receiptDialog"));
    setWindowTitle(QStringLiteral("Receive Payment"));
    auto* col = new QVBoxLayout(panel());
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Receive Payment"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    col->addWidget(title);
    auto* customer = new QLabel(QStringLiteral("Customer: ") + sale.value(QStringLiteral("party_name")).toString());
    customer->setObjectName(QStringLiteral("customerName"));
    customer->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(Theme::rgba(Theme::textColor())));
    col->addWidget(customer);
    const double pending = SalesScreenState::pending(sale);
    auto* pend = new QLabel(QStringLiteral("Pending Amount: ₹") + Format::fixed2(pending));
    pend->setObjectName(QStringLiteral("pendingAmount"));
    pend->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(Theme::rgba(Brand::red)));
    col->addWidget(pend);
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("paymentMethod"));
    m_method->setMinimumHeight(40);
    m_method->addItems({QStringLiteral("Cash"), QStringLiteral("Bank")});
    col->addWidget(new FormField(QStringLiteral("Payment Method"), m_method));
    m_amount = new QLineEdit(Format::fixed2(pending));
    m_amount->setObjectName(QStringLiteral("amountController"));
    m_amount->setMinimumHeight(40);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->addAction(Icons::icon(QStringLiteral("currency_rupee"), Brand::green, 20), QLineEdit::LeadingPosition);
    col->addWidget(new FormField(QStringLiteral("Amount Received"), m_amount));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_receive = new QPushButton(QStringLiteral("Receive Now"));
    m_receive->setObjectName(QStringLiteral("receiveNow"));
    m_receive->setMinimumSize(130, 40);
    auto* spinLay = new QHBoxLayout(m_receive);
    spinLay->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(m_receive, Qt::white, 20, 2);
    m_spinner->hide();
    spinLay->addWidget(m_spinner, 0, Qt::AlignCenter);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_receive);
    col->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_closing = true;
        done(QDialog::Rejected);
    });
    connect(m_receive, &QPushButton::clicked, this, &ReceiptDialog::receive);
}

void ReceiptDialog::reject()
{
    if (m_closing)
        OverlayHost::reject();
}

void ReceiptDialog::closeEvent(QCloseEvent* e)
{
    if (m_closing)
        OverlayHost::closeEvent(e);
    else
        e->ignore();
}

void ReceiptDialog::setProcessing(bool on)
{
    m_processing = on;
    m_cancel->setEnabled(!on);
    m_receive->setEnabled(!on);
    m_receive->setText(on ? QString() : QStringLiteral("Receive Now"));
    m_spinner->setVisible(on);
}

void ReceiptDialog::receive()
{
    if (m_processing)
        return;
    const double amount = Format::readNumber(m_amount->text());
    if (!(amount > 0)) {
        Notice::show(noticeAnchor(), QStringLiteral("Enter a valid amount"));
        return;
    }
    setProcessing(true);
    const qint64 saleId = Format::readInt(m_sale.value(QStringLiteral("id")));
    const qint64 tenantId = Preferences::currentTenantId();
    const QDate today = Clock::now().date();
    auto written = LocalDatabaseService::instance().run([saleId, amount, tenantId, today](DatabaseHandle& db) {
        return SaleService::receivePayment(db, saleId, amount, tenantId, today);
    });
    whenFinished(this, written, [this](QFuture<Outcome> f) {
        Outcome o;
        try {
            o = f.result();
        } catch (const std::exception& e) {
            o = Outcome::failed(QString::fromUtf8(e.what()));
        }
        setProcessing(false);
        if (o.isDone()) {
            m_closing = true;
            emit received();
            accept();
        } else if (o.isRefused()) {
            Notice::show(noticeAnchor(), o.message);
        } else {
            Notice::error(noticeAnchor(), QStringLiteral("Error: ") + o.message);
        }
    });
}

QWidget* ReceiptDialog::noticeAnchor()
{
    // Notices belong at the foot of the main window, under the dialog.
    return parentWidget() ? parentWidget() : this;
}

// ---- screen

SalesScreen::SalesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party or invoice no..."));
    m_frame->setSearchedTexts(&SalesScreenState::searchedTexts);
    m_frame->setEmptyText(QStringLiteral("No sales bills found."), QStringLiteral("point_of_sale"));
    m_frame->setColumns(
        {{QStringLiteral("Invoice & Date")},
         {QStringLiteral("Customer / Party")},
         {QStringLiteral("Total Amount (₹)"), true},
         {QStringLiteral("Payment Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0:
                return RegisterCell::twoLines(SalesScreenState::invoiceText(row), row.value(QStringLiteral("date")).toString(),
                                              Theme::mutedText());
            case 1:
                return RegisterCell::iconText(QStringLiteral("person"), Brand::muted, SalesScreenState::partyText(row));
            case 2:
                return RegisterCell::strong(Format::money(row.value(QStringLiteral("total_amount"))));
            case 3: {
                const QString status = SalesScreenState::statusText(row);
                return RegisterCell::chipOf(status, SalesScreenState::statusColor(status));
            }
            default: {
                QList<RegisterAction> actions;
                const qint64 id = Format::readInt(row.value(QStringLiteral("id")));
                if (SalesScreenState::canReceive(row))
                    actions.append({QStringLiteral("payments"), QStringLiteral("Receive Payment"), Brand::green,
                                    [this, row] { showPaymentDialog(row); }});
                actions.append({QStringLiteral("print"), QStringLiteral("Print Invoice"), Brand::blue, [this, id] { printInvoice(id); }});
                actions.append({QStringLiteral("edit"), QStringLiteral("Edit Invoice"), Brand::green, [this, id] { openForm(id); }});
                RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Invoice"), Brand::red, [this, id] { deleteSale(id); }};
                del.isDelete = true;
                actions.append(del);
                return RegisterCell::buttons(actions);
            }
            }
        });
    m_frame->setLoader(
        [] {
            return LocalDatabaseService::instance().run(
                [](DatabaseHandle& db) -> std::optional<Rows> { return SalesScreenState::fetchSales(db); });
        },
        QStringLiteral("Error fetching offline sales: "));
    RegisterFrame::mount(this, m_frame, route, QStringLiteral("Sales (Bikri)"),
                         RegisterFrame::floatingButton(QStringLiteral("New Sale"), [this] { openForm(std::nullopt); }));
    fetchSales();
}

void SalesScreen::fetchSales() { m_frame->reload(); }

void SalesScreen::openForm(std::optional<qint64> saleId)
{
    m_frame->pushForm(this, [saleId] { return new SaleFormScreen(saleId); });
}

void SalesScreen::printInvoice(qint64 id)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("sale"), id));
}

ReceiptDialog* SalesScreen::showPaymentDialog(const Row& sale)
{
    auto* dialog = new ReceiptDialog(sale, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ReceiptDialog::received, this, [this] {
        Notice::success(this, QStringLiteral("Payment Received!"));
        fetchSales();
    });
    dialog->open();
    return dialog;
}

void SalesScreen::deleteSale(qint64 id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Sales Bill?"),
        QStringLiteral("This will delete the invoice and reverse the inventory and party ledger balances. Are you sure?"),
        [id] {
            const qint64 tenantId = Preferences::currentTenantId();
            return LocalDatabaseService::instance().run(
                [id, tenantId](DatabaseHandle& db) { return SaleService::deleteSale(db, id, tenantId); });
        },
        QStringLiteral("Bill deleted successfully"));
}
