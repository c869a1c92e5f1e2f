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
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"

#include <QDateTimeEdit>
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

    if (m_locked) {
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

    QVBoxLayout* col = nullptr;
    QFrame* vehicleCard = CatalogueWidgets::formCard(QStringLiteral("Vehicle Information"), &col);
    FormField* vehicle = m_frame->lineEdit(QStringLiteral("vehicleController"), QStringLiteral("Vehicle Number *"),
                                           QStringLiteral("local_shipping"), m_entry.vehicleNo);
    vehicle->lineEdit()->setPlaceholderText(QStringLiteral("Vehicle Number *"));
    vehicle->lineEdit()->setInputMethodHints(Qt::ImhUppercaseOnly);
    col->addWidget(vehicle);
    FormField* slipNo = m_frame->lineEdit(QStringLiteral("slipNoController"), QStringLiteral("Dharamkanta Slip No"),
                                          QStringLiteral("receipt"), m_entry.slipNo);
    slipNo->lineEdit()->setPlaceholderText(QStringLiteral("Dharamkanta Slip No"));
    auto* when = new QDateTimeEdit(QDateTime(m_entry.date, m_entry.time));
    when->setObjectName(QStringLiteral("dateTime"));
    when->setCalendarPopup(true);
    when->setDisplayFormat(QStringLiteral("d/M h:mm AP"));
    when->setMinimumHeight(40);
    // A stored slip outside the picker's range keeps its date until a new one is picked.
    if (m_entry.date >= QDate(2020, 1, 1) && m_entry.date <= QDate(2030, 1, 1))
        when->setDateRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    auto* whenField = new FormField(QStringLiteral("Date & Time"), when);
    auto* line = new QWidget;
    auto* lineLay = new QHBoxLayout(line);
    lineLay->setContentsMargins(0, 0, 0, 0);
    lineLay->setSpacing(16);
    lineLay->addWidget(slipNo, 1, Qt::AlignTop);
    lineLay->addWidget(whenField, 1, Qt::AlignTop);
    col->addWidget(line);
    m_frame->addWidget(vehicleCard);

    QVBoxLayout* wcol = nullptr;
    QFrame* weightCard = CatalogueWidgets::formCard(QStringLiteral("Weight Measurements (Qtl/Kg)"), &wcol);
    FormField* gross = m_frame->lineEdit(QStringLiteral("grossController"), QStringLiteral("Gross Weight (Filled Vehicle)"),
                                         QStringLiteral("scale"), m_entry.gross);
    FormField* tare = m_frame->lineEdit(QStringLiteral("tareController"), QStringLiteral("Tare Weight (Empty Vehicle)"),
                                        QStringLiteral("scale"), m_entry.tare);
    for (FormField* f : {gross, tare}) {
        f->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        f->lineEdit()->setEnabled(!m_locked);
    }
    auto* wline = new QWidget;
    auto* wlay = new QHBoxLayout(wline);
    wlay->setContentsMargins(0, 0, 0, 0);
    wlay->setSpacing(16);
    wlay->addWidget(gross, 1, Qt::AlignTop);
    wlay->addWidget(tare, 1, Qt::AlignTop);
    wcol->addWidget(wline);
    // A hairline in the theme's divider colour (a sunken frame line is the
    // text colour, glaring in the dark theme).
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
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
    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("SAVE SLIP"), [this] { saveSlip(); }));
    m_frame->column()->addStretch();

    connect(vehicle->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entry.vehicleNo = t; });
    connect(slipNo->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_entry.slipNo = t; });
    connect(gross->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        m_entry.gross = t;
        calculateNetWeight();
    });
    connect(tare->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        m_entry.tare = t;
        calculateNetWeight();
    });
    connect(when, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& at) {
        m_entry.date = at.date();
        m_entry.time = QTime(at.time().hour(), at.time().minute());
    });
    FormFrame::moveOnEnter(vehicle->lineEdit(), slipNo->lineEdit());
    m_frame->saveOnEnter(tare->lineEdit());
    m_frame->addCheck(vehicle, [this] { return m_entry.vehicleNo.isEmpty() ? QStringLiteral("Required") : QString(); });
    calculateNetWeight();
    m_frame->setLoading(false);
}

void WeighbridgeFormScreen::calculateNetWeight()
{
    m_net->setText(Format::plain(QVariant(netWeight())));
}

void WeighbridgeFormScreen::saveSlip()
{
    if (!m_frame->validate())
        return;
    if (!(netWeight() > 0)) {
        Notice::show(this, QString::fromUtf8(Weighbridge::kNetNotPositive));
        return;
    }
    if (!m_frame->beginSave())
        return;
    std::optional<qint64> editId;
    if (m_slip)
        editId = m_slip->value(QStringLiteral("id")).toLongLong();
    const Weighbridge::SlipEntry entry = m_entry;
    const qint64 tenant = Preferences::currentTenantId();
    m_frame->finishSave(LocalDatabaseService::instance().run([entry, editId, tenant](DatabaseHandle& db) {
        return Weighbridge::saveSlip(db, entry, editId, tenant);
    }),
                        QString::fromUtf8(Weighbridge::kSaved), QStringLiteral("Offline Weighbridge Save Error: "));
}
