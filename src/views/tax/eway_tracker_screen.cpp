/*
 * Lists one month's high-value sales with their e-way bill state, and lets the user enter the bill
 * and vehicle numbers. fetch loads an EwayTracker for the chosen month, keeps it in m_tracker, and
 * render draws the three count boxes and the table from it. The UPDATE button opens
 * EwayUpdateDialog, which writes nothing itself but passes its texts back to updateEway. After a
 * write that is reported as done the month is loaded again, so the counts and rows come from one
 * reading.
 */
#include "views/tax/eway_tracker_screen.h"

#include "services/async.h"
#include "services/format.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/sales/print_document_screen.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"
#include "widgets/typed_entries.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace TaxReturns;

namespace {
// A missing column and a stored null both give an empty text, so callers need just one test. The
// key is read as Latin-1, which suits the plain column names used here.
QString storedText(const Row& row, const char* key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? Format::plain(v) : QString();
}
} // namespace

// Builds the whole dialog from the row it is given and keeps no reference to that row. onSave is
// copied into the button's handler, so the caller's function object may go away first.
EwayUpdateDialog::EwayUpdateDialog(const Row& row, std::function<void(const QString&, const QString&)> onSave,
                                   QWidget* parent)
    : OverlayHost(parent, {.maxWidth = 450, .minWidth = 380})
{
    setObjectName(QStringLiteral("ewayUpdateDialog"));
    setWindowTitle(QStringLiteral("Update E-Way Bill"));
    QWidget* card = panel();
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Update E-Way Bill"), card);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    auto* close = new QToolButton(card);
    close->setObjectName(QStringLiteral("close"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    top->addWidget(heading, 1);
    top->addWidget(close);
    col->addLayout(top);
    auto* sub = new QLabel(QStringLiteral("Inv: ") + storedText(row, "invoice_no") + QStringLiteral(" • ₹") +
                               storedText(row, "total_amount"),
                           card);
    Theme::setTone(sub, QStringLiteral("muted"));
    col->addWidget(sub);

    // Adds a label and its field to the column and returns the field, prefilled with the stored
    // text. It captures the layout and card by reference, which is fine because it is only called
    // inside this constructor.
    auto field = [&](const QString& label, const QString& name, const QString& text) {
        col->addWidget(new QLabel(label, card));
        auto* edit = new QLineEdit(text, card);
        edit->setObjectName(name);
        edit->setMinimumHeight(40);
        col->addWidget(edit);
        return edit;
    };
    m_number = field(QStringLiteral("12-Digit E-Way Bill No."), QStringLiteral("ewayController"),
                     storedText(row, "eway_bill_no"));
    // A hint shapes on-screen keyboards; it does not filter what a hardware keyboard types.
    m_number->setInputMethodHints(Qt::ImhDigitsOnly);
    m_vehicle = field(QStringLiteral("Vehicle Number"), QStringLiteral("vehicleController"),
                      storedText(row, "vehicle_no"));
    m_vehicle->setInputMethodHints(Qt::ImhUppercaseOnly);

    const Dialogs::ButtonRow buttons =
        Dialogs::buttonRow(card, QStringLiteral("SAVE DETAILS"), QStringLiteral("saveDetails"), false);
    col->addLayout(buttons.layout);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(buttons.confirm, &QPushButton::clicked, this, [this, onSave] {
        // Both texts are copied before accept closes the dialog, and onSave runs after it, so the
        // write begins with the dialog out of the way. Outer spaces are dropped, and a cleared
        // field is passed on as an empty text.
        const QString number = m_number->text().trimmed();
        const QString vehicle = m_vehicle->text().trimmed();
        accept();
        // Calling an empty std::function throws, so a dialog made without a handler just closes.
        if (onSave)
            onSave(number, vehicle);
    });
    // The watch and the placing come last, when the panel holds both fields and its buttons.
    TypedEntries::watch(panel());
    place();
}

QString EwayTrackerScreen::amountText(const QVariant& total)
{
    // Unlike storedText, a missing total is spelled out, giving "₹null" and not a bare sign.
    return QStringLiteral("₹") + (total.isValid() && !total.isNull() ? Format::plain(total) : QStringLiteral("null"));
}

// Makes the boxes and the table before render and start, since render uses m_counts and m_table
// without checks.
EwayTrackerScreen::EwayTrackerScreen(QWidget* parent)
    : TaxPeriodScreen(QStringLiteral("E-Way Bill Tracker"), MonthStyle::Numbered, parent)
{
    setObjectName(QStringLiteral("ewayTrackerScreen"));
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 4, 0, 16);
    col->setSpacing(16);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(12);
    // The order is shared with render, which fills the boxes by index: 0 required, 1 pending, 2
    // completed. Changing it in one place only would put a count under the wrong object name.
    const char* names[3] = {"totalRequired", "pending", "completed"};
    for (int i = 0; i < 3; ++i) {
        m_counts[i] = new FigureCard(content);
        m_counts[i]->setObjectName(QString::fromLatin1(names[i]));
        boxes->addWidget(m_counts[i], 1);
    }
    col->addLayout(boxes);

    m_table = tableFrame();
    m_table->setObjectName(QStringLiteral("trackerRows"));
    m_table->setEmptyText(QStringLiteral("No high-value invoices found for this period."), QStringLiteral("local_shipping"));
    // The column numbers in the cell function below follow the order of this list, so a column
    // moved or added here needs its case moved too.
    m_table->setColumns(
        {{QStringLiteral("Invoice & Date")},
         {QStringLiteral("Party Name")},
         {QStringLiteral("Amount (₹)"), true},
         {QStringLiteral("E-Way Details")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QString date = storedText(row, "date");
                return RegisterCell::twoLines(row.value("invoice_no").toString(),
                                              date.isEmpty() ? QStringLiteral("-") : date, Theme::mutedText());
            }
            case 1:
                return RegisterCell::twoLines(row.value("party_name").toString(), row.value("state_name").toString(),
                                              Theme::mutedText(), 12, false);
            case 2:
                return RegisterCell::plain(amountText(row.value("total_amount")));
            case 3: {
                // hasEwayBill alone decides between the green and the red cell; the vehicle number
                // has no part in it, so a sale with only a vehicle still shows "Missing".
                if (hasEwayBill(row)) {
                    RegisterCell c = RegisterCell::iconText(QStringLiteral("check_circle"), Brand::emerald,
                                                            QStringLiteral("EWB: ") + storedText(row, "eway_bill_no"),
                                                            true);
                    c.color = Brand::emerald;
                    const QString vehicle = storedText(row, "vehicle_no");
                    // "N/A" stands for a null or absent vehicle only; a stored empty text leaves
                    // "Veh: " with nothing after it.
                    c.second = QStringLiteral("Veh: ") + (row.value("vehicle_no").isNull() ? QStringLiteral("N/A") : vehicle);
                    c.secondColor = Theme::mutedText();
                    return c;
                }
                RegisterCell c = RegisterCell::iconText(QStringLiteral("warning"), Brand::red, QStringLiteral("Missing"), true);
                c.color = Brand::red;
                return c;
            }
            default:
                // As the default branch this also ensures that each column number returns a cell.
                // The row is captured by copy because the buttons are clicked long after this call
                // has returned.
                return RegisterCell::buttons(
                    {RegisterAction{QStringLiteral("print"), QStringLiteral("Print Sale Invoice"), Brand::blue,
                                    [this, row] { printInvoice(row); }},
                     RegisterAction::worded(QStringLiteral("edit_note"), QStringLiteral("UPDATE"), Brand::green,
                                            [this, row] { showUpdateDialog(row); })});
            }
        });
    m_table->setRowHeight(56);
    col->addWidget(m_table, 1);
    // Draws the still empty tracker, so the boxes have their labels before any data arrives.
    // content has no parent until start takes it.
    render();
    start(content);
}

void EwayTrackerScreen::fetch()
{
    // The reader captures nothing and gets the month and year as arguments, so it does not touch
    // the screen. m_tracker is replaced only in the second function, which gets a finished result;
    // when a load fails, the code here leaves the earlier tracker in place.
    runLoad([](DatabaseHandle& db, int month, int year) { return loadEwayTracker(db, month, year); },
            [this](const EwayTracker& t) {
                m_tracker = t;
                render();
            },
            QStringLiteral("Error fetching E-Way Tracker locally: "));
}

void EwayTrackerScreen::render()
{
    // Each box uses a single colour for its texts and, at 0.08 and 0.5 opacity, for the card
    // itself. The counts come ready from the tracker; nothing is counted here.
    auto box = [](FigureCard* card, const QString& label, int count, const QColor& color) {
        card->setColors(Theme::withAlpha(color, 0.08), Theme::withAlpha(color, 0.5));
        card->setLines({{{CardText{label, color, 11, true}}}, {{CardText{QString::number(count), color, 26, true}}}});
    };
    box(m_counts[0], QStringLiteral("REQUIRED (>=50k)"), m_tracker.required, Brand::green);
    box(m_counts[1], QStringLiteral("PENDING"), m_tracker.pending, Brand::red);
    box(m_counts[2], QStringLiteral("GENERATED"), m_tracker.completed, Brand::emerald);
    showRows(m_table, m_tracker.rows);
}

void EwayTrackerScreen::showUpdateDialog(const Row& row)
{
    // Only the id is kept for the write, not the row. An id that cannot be read becomes 0.
    const qint64 id = Format::readInt(row.value(QStringLiteral("id")), 0);
    // The QPointer turns null when the screen is destroyed, so a late save is dropped and does not
    // reach a dead object.
    auto* dialog = new EwayUpdateDialog(row, [self = QPointer<EwayTrackerScreen>(this), id](const QString& number,
                                                                                          const QString& vehicle) {
        if (self)
            self->updateEway(id, number, vehicle);
    }, this);
    dialog->open();
}

void EwayTrackerScreen::updateEway(qint64 id, const QString& ewayBillNo, const QString& vehicleNo)
{
    // The id and both texts are captured by value, so the write does not depend on the dialog.
    // TaxReturns:: is needed in spite of the using directive, because inside this class the plain
    // name finds the member function.
    HeldWrite::run(
        this,
        [id, ewayBillNo, vehicleNo](DatabaseHandle& db) { return TaxReturns::updateEway(db, id, ewayBillNo, vehicleNo); },
        [this](const Outcome& out) {
            // The reload happens only when report returns true. A new bill number can change the
            // counts as well as its row, so the whole month is read again and no single row is
            // patched.
            if (SaveEnding::report(this, out, out.message))
                fetch();
        },
        QStringLiteral("E-Way Update Error: "));
}

void EwayTrackerScreen::printInvoice(const Row& row)
{
    // Without a navigator above this screen the click does nothing. The row's id is read the same
    // way as for the update, with 0 when it cannot be read.
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("sale"), Format::readInt(row.value(QStringLiteral("id")), 0)));
}
