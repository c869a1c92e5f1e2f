/*
 * Builds the entry form for one weighbridge slip and saves it. The constructor fills m_entry from
 * the stored row or from the clock, the card builders show that entry in fields, and wireFields
 * then copies later edits back into it. So m_entry, not the widgets, is what the net weight, the
 * vehicle check and the save read. The cards must be built before the wiring, which uses their
 * field pointers, and before the first net calculation, which writes to a label made by the weight
 * card. Saving passes several checks, then gives a copy of the entry to a database job.
 */
#include "views/mandi/weighbridge_form_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"
#include "widgets/typed_date_edit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

WeighbridgeFormScreen::WeighbridgeFormScreen(std::optional<Row> slip, QWidget* parent)
    : QWidget(parent), m_slip(std::move(slip))
{
    setObjectName(QStringLiteral("weighbridgeFormScreen"));
    const QDateTime now = Clock::now();
    if (m_slip) {
        m_entry = Weighbridge::entryFromRow(*m_slip, now);
        m_locked = Weighbridge::isLinked(*m_slip);
    } else {
        m_entry.date = now.date();
        // Seconds are dropped, so 14:37:52 is kept as 14:37:00; the date field's handler cuts the
        // time in the same way.
        m_entry.time = QTime(now.time().hour(), now.time().minute());
    }
    m_frame = new FormFrame(QString(), false, 700);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(
        m_frame, QStringLiteral("Weighbridge Slips"),
        new CustomAppBar(m_slip ? QStringLiteral("Edit Weighbridge Slip") : QStringLiteral("New Weighbridge Slip"), {},
                         true),
        nullptr, this));

    // Added before the cards so that the banner is the first widget put into the frame.
    if (m_locked)
        addLockBanner();
    // Lives only as long as the constructor. The handlers connected in wireFields capture this and
    // not f, so nothing refers to it later.
    Fields f;
    addVehicleCard(f);
    addWeightCard(f);
    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("SAVE SLIP"), [this] { saveSlip(); }));
    m_frame->column()->addStretch();
    wireFields(f);
    // Shows the net of the weights the form opens with. The fields got their text before
    // textChanged was connected, so no handler has done this yet.
    calculateNetWeight();
    m_frame->setLoading(false);
}

// Reads *m_slip without a test. That holds because m_locked, the condition for the call, is set
// only when a stored slip was given.
void WeighbridgeFormScreen::addLockBanner()
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("lockBannerBox"));
    box->setProperty("role", QStringLiteral("banner"));
    auto* boxLay = new QHBoxLayout(box);
    boxLay->setContentsMargins(12, 10, 12, 10);
    boxLay->setSpacing(10);
    auto* lock = new QLabel;
    lock->setPixmap(Icons::pixmap(QStringLiteral("lock"), Brand::orange, 20));
    auto* banner = new QLabel(Weighbridge::lockBanner(*m_slip));
    banner->setObjectName(QStringLiteral("lockBanner"));
    banner->setWordWrap(true);
    boxLay->addWidget(lock, 0, Qt::AlignTop);
    boxLay->addWidget(banner, 1);
    m_frame->addWidget(box);
}

void WeighbridgeFormScreen::addVehicleCard(Fields& f)
{
    QVBoxLayout* col = nullptr;
    QFrame* vehicleCard = CatalogueWidgets::formCard(QStringLiteral("Vehicle Information"), &col);
    f.vehicle = m_frame->lineEdit(QStringLiteral("vehicleController"), QStringLiteral("Vehicle Number *"),
                                  QStringLiteral("local_shipping"), m_entry.vehicleNo);
    f.vehicle->lineEdit()->setPlaceholderText(QStringLiteral("Vehicle Number *"));
    // Only a hint to the input method. It does not change the case of the text, and the handler
    // stores the text as the line edit gives it.
    f.vehicle->lineEdit()->setInputMethodHints(Qt::ImhUppercaseOnly);
    col->addWidget(f.vehicle);
    f.slipNo = m_frame->lineEdit(QStringLiteral("slipNoController"), QStringLiteral("Dharamkanta Slip No"),
                                 QStringLiteral("receipt"), m_entry.slipNo);
    f.slipNo->lineEdit()->setPlaceholderText(QStringLiteral("Dharamkanta Slip No"));
    // Gets its value before the range is set and before wireFields connects it, so opening the
    // form does not write to m_entry. With the range set, a slip dated 2019-12-31 would be moved
    // to 2020-01-01, as QDateTimeEdit keeps its value within its limits.
    f.when = new TypedDateTimeEdit(QDateTime(m_entry.date, m_entry.time));
    f.when->setObjectName(QStringLiteral("dateTime"));
    f.when->setCalendarPopup(true);
    // Half past two in the afternoon of 5 March reads 5/3 2:30 PM. The year is not shown but stays
    // part of the value.
    f.when->setDisplayFormat(QStringLiteral("d/M h:mm AP"));
    f.when->setMinimumHeight(40);
    // A stored slip outside the picker's range keeps its date until a new one is picked.
    if (m_entry.date >= QDate(2020, 1, 1) && m_entry.date <= QDate(2030, 1, 1))
        f.when->setDateRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    auto* whenField = new FormField(QStringLiteral("Date & Time"), f.when);
    col->addWidget(DocumentWidgets::pair(f.slipNo, whenField, 1, 1, 16));
    m_frame->addWidget(vehicleCard);
}

void WeighbridgeFormScreen::addWeightCard(Fields& f)
{
    QVBoxLayout* wcol = nullptr;
    QFrame* weightCard = CatalogueWidgets::formCard(QStringLiteral("Weight Measurements (Qtl/Kg)"), &wcol);
    f.gross = m_frame->lineEdit(QStringLiteral("grossController"), QStringLiteral("Gross Weight (Filled Vehicle)"),
                                QStringLiteral("scale"), m_entry.gross);
    f.tare = m_frame->lineEdit(QStringLiteral("tareController"), QStringLiteral("Tare Weight (Empty Vehicle)"),
                               QStringLiteral("scale"), m_entry.tare);
    // On a linked slip only the two weights are closed; vehicle number, slip number and date can
    // still be edited.
    for (FormField* w : {f.gross, f.tare}) {
        w->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        w->lineEdit()->setEnabled(!m_locked);
    }
    wcol->addWidget(DocumentWidgets::pair(f.gross, f.tare, 1, 1, 16));
    // A hairline in the theme's divider colour (a sunken frame line is the
    // text colour, glaring in the dark theme).
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    // A plain child widget shows its parent behind it unless auto fill is on, so the palette
    // colour set below needs this.
    rule->setAutoFillBackground(true);
    QPalette rp = rule->palette();
    rp.setColor(QPalette::Window, Theme::divider());
    rule->setPalette(rp);
    wcol->addWidget(rule);
    auto* netLine = new QHBoxLayout;
    auto* netCaption = new QLabel(QStringLiteral("Net Weight of Goods"));
    netCaption->setObjectName(QStringLiteral("sectionHeading"));
    m_net = new QLabel;
    m_net->setObjectName(QStringLiteral("netWeight"));
    m_net->setProperty("role", QStringLiteral("amount"));
    netLine->addWidget(netCaption);
    netLine->addStretch();
    netLine->addWidget(m_net);
    wcol->addLayout(netLine);
    m_frame->addWidget(weightCard);
}

// Connects textChanged, which also fires for text set by code, so m_entry follows the fields
// however they change.
void WeighbridgeFormScreen::wireFields(const Fields& f)
{
    connect(f.vehicle->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entry.vehicleNo = t; });
    connect(f.slipNo->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entry.slipNo = t; });
    connect(f.gross->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        // Stored first, because calculateNetWeight reads both weights from m_entry and not from
        // the signal's argument.
        m_entry.gross = t;
        calculateNetWeight();
    });
    connect(f.tare->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        m_entry.tare = t;
        calculateNetWeight();
    });
    // Fires only on a change, so an untouched field leaves the entry with the date and time it was
    // loaded with.
    connect(f.when, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& at) {
        m_entry.date = at.date();
        m_entry.time = QTime(at.time().hour(), at.time().minute());
    });
    FormFrame::moveOnEnter(f.vehicle->lineEdit(), f.slipNo->lineEdit());
    m_frame->saveOnEnter(f.tare->lineEdit());
    // An empty text means the check passes; any other text is the message for the field.
    m_frame->addCheck(f.vehicle, [this] { return m_entry.vehicleNo.isEmpty() ? QStringLiteral("Required") : QString(); });
    m_frame->addFigureCheck(f.gross, &Weighbridge::weightText);
    m_frame->addFigureCheck(f.tare, &Weighbridge::weightText);
}

// weightText returns an empty text for a usable weight, so one non-empty answer is enough for the
// dash. The figure checks in wireFields use the same function, which keeps the shown net and the
// save in agreement.
QString WeighbridgeFormScreen::netWeightText(const QString& gross, const QString& tare)
{
    // A weight that Save refuses (below zero, or no number) gives no net:
    // gross 100 less tare -50 is no slip of 150.
    if (!Weighbridge::weightText(gross).isEmpty() || !Weighbridge::weightText(tare).isEmpty())
        return QStringLiteral("—");
    return Format::plain(QVariant(Weighbridge::netWeight(gross, tare)));
}

void WeighbridgeFormScreen::calculateNetWeight()
{
    m_net->setText(netWeightText(m_entry.gross, m_entry.tare));
}

void WeighbridgeFormScreen::saveSlip()
{
    // settleIn runs only when the field checks pass, and it can stop the save too. It comes before
    // m_entry is copied, so a date change it causes still arrives through the handler.
    if (!m_frame->validate() || !TypedDateEdit::settleIn(this))
        return;
    // Two valid weights can still give no goods: gross 40 and tare 40 net to 0 and stop here.
    // Written as a negated test so that a NaN is refused as well.
    if (!(netWeight() > 0)) {
        Notice::show(this, QString::fromUtf8(Weighbridge::kNetNotPositive));
        return;
    }
    // Begun only after the checks above, since their early returns leave without calling
    // finishSave.
    if (!m_frame->beginSave())
        return;
    // Stays empty for a new slip; this is how Weighbridge::saveSlip is told an edit from a new
    // entry.
    std::optional<qint64> editId;
    if (m_slip)
        editId = m_slip->value(QStringLiteral("id")).toLongLong();
    // The job captures copies and not this, so it depends neither on the form staying open nor on
    // edits made while it runs.
    const Weighbridge::SlipEntry entry = m_entry;
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, editId, tenant](DatabaseHandle& db) {
        return Weighbridge::saveSlip(db, entry, editId, tenant);
    }),
                        QString::fromUtf8(Weighbridge::kSaved), QStringLiteral("Offline Weighbridge Save Error: "));
}
