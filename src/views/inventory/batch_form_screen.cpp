/*
 * Collects a received batch and saves it through the local database service. Edits are mirrored
 * into m_state as they happen, and saveBatch builds its entry from that state, never from the
 * widgets. The product and the two dates come from dialogs and enter through chooseProduct and
 * setDate, which change state and box together. The frame checks the typed fields, while the
 * product is checked in saveBatch. Building the form ends by requesting the product list that the
 * search offers.
 */
#include "views/inventory/batch_form_screen.h"

#include "services/bounds.h"
#include "services/clock.h"
#include "services/api_service.h"
#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/dialogs.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "views/inventory/product_list_loader.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"
#include "widgets/typed_date_edit.h"

#include <QCalendarWidget>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

BatchFormScreen::BatchFormScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("batchFormScreen"));
    m_frame = FormFrame::fill(this, QStringLiteral("Add New Batch"), 800);

    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QString(), &col);
    m_product = m_frame->pickBox(QStringLiteral("product"), QStringLiteral("Select Agri-Product *"),
                                 QStringLiteral("Tap to search product"), [this] { openProductSearch(); },
                                 QStringLiteral("inventory_2"));
    col->addWidget(m_product);

    FormField* number = m_frame->lineEdit(QStringLiteral("batchNumberController"),
                                          QStringLiteral("Batch / Lot Number *"), QStringLiteral("sell"));
    FormField* qty = m_frame->lineEdit(QStringLiteral("quantityController"), QStringLiteral("Received Quantity *"),
                                       QStringLiteral("layers"));
    qty->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* line = new QHBoxLayout;
    line->setSpacing(16);
    line->addWidget(number, 2, Qt::AlignTop);
    line->addWidget(qty, 1, Qt::AlignTop);
    col->addLayout(line);
    // The checks below read m_state rather than the line edits, so without these connections a
    // filled field would still be refused as empty.
    connect(number->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.batchNumber = t; });
    connect(qty->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.quantity = t; });
    // An empty result means the field passes. The text is not trimmed, so a single space counts as
    // filled.
    auto required = [](const QString& text) { return text.isEmpty() ? QStringLiteral("Required") : QString(); };
    m_frame->addCheck(number, [this, required] { return required(m_state.batchNumber); });
    m_frame->addFigureCheck(qty, &Bounds::quantityText, QStringLiteral("Required"));

    auto* heading = new QLabel(QStringLiteral("Date Tracking"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPixelSize(15);
    heading->setFont(f);
    col->addWidget(heading);
    FormField* mfg = m_frame->pickBox(QStringLiteral("mfgDate"), QStringLiteral("Mfg Date"), QStringLiteral("Select Date"),
                                      [this] { selectDate(DateField::Mfg); }, QStringLiteral("calendar_today"));
    FormField* expiry = m_frame->pickBox(QStringLiteral("expiryDate"), QStringLiteral("Expiry Date"),
                                         QStringLiteral("Select Date"), [this] { selectDate(DateField::Expiry); },
                                         QStringLiteral("event"));
    // The inner boxes are kept because setDate writes to them directly; the product box is
    // unwrapped from its field on each choice instead.
    m_mfg = FormFrame::pickBoxOf(mfg);
    m_expiry = FormFrame::pickBoxOf(expiry);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(16);
    dates->addWidget(mfg, 1);
    dates->addWidget(expiry, 1);
    col->addLayout(dates);
    m_frame->addWidget(card);

    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("SAVE BATCH ENTRY"), [this] { saveBatch(); }, 250, 48));
    m_frame->column()->addStretch();
    fetchDependencies();
}

// Until the callback has run, m_state.products is empty and openProductSearch opens with nothing
// to choose from.
void BatchFormScreen::fetchDependencies()
{
    ProductListLoader::load(m_frame, ProductListLoader::Source::Facade, QStringLiteral("Error: "),
                            [this](Rows products) { m_state.products = std::move(products); });
}

void BatchFormScreen::openProductSearch()
{
    SearchableListModal::Options options;
    options.title = QStringLiteral("Select Product");
    options.items = m_state.products;
    options.isDesktop = SearchableListModal::isDesktopFor(this);
    // A product without a type returns no subtitle at all, rather than an empty one.
    options.subtitleBuilder = [](const Row& item) -> std::optional<QString> {
        const QString type = item.value(QStringLiteral("product_type")).toString();
        return type.isEmpty() ? std::nullopt : std::optional<QString>(type);
    };
    options.onSelected = [this](const QVariant& id, const QString& name, const Row&) {
        chooseProduct(idFromText(id), name);
    };
    SearchableListModal::show(this, options);
}

// State and box change together, so the name on screen belongs to the id that will be saved. The
// id may be empty, in which case saveBatch stops with a notice.
void BatchFormScreen::chooseProduct(std::optional<qint64> id, const QString& name)
{
    m_state.productId = id;
    m_state.productName = name;
    FormFrame::pickBoxOf(m_product)->setValue(name);
}

// OK and a choice on the calendar both end in accept, so a date reaches setDate by one path only.
// Cancel rejects the dialog and leaves the field as it was. The picker is given today as its date,
// not the one chosen earlier, along with the limits 1 Jan 2020 and 1 Jan 2035.
void BatchFormScreen::selectDate(DateField which)
{
    auto* host = new OverlayHost(this, {});
    auto* lay = new QVBoxLayout(host->panel());
    // A date typed in the entry (as the form shows it) or picked on the calendar.
    auto* picker = new DateCalendar(Clock::now().date(), QDate(2020, 1, 1), QDate(2035, 1, 1),
                                    QStringLiteral("dd MMM yyyy"));
    QCalendarWidget* calendar = picker->calendar();
    calendar->setObjectName(QStringLiteral("datePicker"));
    lay->addWidget(picker);
    const Dialogs::ButtonRow buttons = Dialogs::buttonRow(nullptr, QStringLiteral("OK"), QStringLiteral("ok"));
    lay->addLayout(buttons.layout);
    connect(buttons.cancel, &QPushButton::clicked, host, &QDialog::reject);
    // A date typed and not yet taken is judged first; one that is none keeps the dialog.
    connect(buttons.confirm, &QPushButton::clicked, host, [host, picker] {
        if (TypedDateEdit::settleIn(picker))
            host->accept();
    });
    connect(picker, &DateCalendar::chosen, host, &QDialog::accept);
    // The selected date is read at acceptance, after a typed date has been settled, not when the
    // dialog opens.
    connect(host, &QDialog::accepted, this, [this, which, calendar] { setDate(which, calendar->selectedDate()); });
    // Opening does not wait for an answer, so whatever depends on the choice belongs in the
    // accepted handler, not after this call.
    host->open();
}

// An invalid date is ignored, so a date already set can be replaced here but not cleared.
void BatchFormScreen::setDate(DateField which, const QDate& date)
{
    if (!date.isValid())
        return;
    if (which == DateField::Mfg) {
        m_state.mfgDate = date;
        m_mfg->setValue(Format::dayMonthYear(date));
    } else {
        m_state.expiryDate = date;
        m_expiry->setValue(Format::dayMonthYear(date));
        // Red is applied to whichever expiry date is chosen, past or future, so it marks the field
        // and does not say that the batch has expired.
        Theme::setTone(m_expiry, QStringLiteral("red"));
    }
}

// The order matters: a save in progress ends the call first, then the field checks and the product
// check run, and only then does beginSave start the saving state. A refusal placed after beginSave
// would return without reaching finishSave.
void BatchFormScreen::saveBatch()
{
    if (m_frame->isSaving())
        return;
    if (!m_frame->validate())
        return;
    // The constructor registers checks for the batch number and quantity only, so a missing
    // product is caught here and reported by a notice.
    if (!m_state.productId) {
        Notice::show(this, QStringLiteral("Please select a product"));
        return;
    }
    if (!m_frame->beginSave())
        return;
    // Entry and tenant are captured by value, so the database job works on what the form held at
    // this moment and touches neither the widgets nor m_state.
    const InventoryService::BatchEntry entry = m_state.entry();
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, tenant](DatabaseHandle& db) {
                            return InventoryService::saveBatch(db, entry, tenant);
                        }),
                        QStringLiteral("Batch saved successfully"));
}
