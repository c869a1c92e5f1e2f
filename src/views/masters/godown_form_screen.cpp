#include "views/masters/godown_form_screen.h"

#include "services/api_service.h"
#include "services/product_service.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void GodownFormScreenState::fillFrom(const Row& godown)
{
    name = fieldText(godown, QStringLiteral("name"));
    location = fieldText(godown, QStringLiteral("location"));
    capacity = fieldText(godown, QStringLiteral("capacity_in_qtl"), QStringLiteral("0"));
    isActive = CatalogueWidgets::isOn(godown.value(QStringLiteral("is_active")), true);
}

QString GodownFormScreenState::nameError() const
{
    return name.isEmpty() ? QStringLiteral("Name is required") : QString();
}

Row GodownFormScreenState::buildRow(const std::optional<Row>& godown) const
{
    Row row;
    if (godown)
        row.insert(QStringLiteral("id"), godown->value(QStringLiteral("id")));
    row.insert(QStringLiteral("name"), name.trimmed());
    row.insert(QStringLiteral("location"), location.trimmed());
    row.insert(QStringLiteral("capacity_in_qtl"), ProductService::readDecimal(capacity).value_or(0.0));
    row.insert(QStringLiteral("is_active"), isActive ? 1 : 0);
    return row;
}

GodownFormScreen::GodownFormScreen(std::optional<Row> godown, QWidget* parent)
    : QWidget(parent), m_godown(std::move(godown))
{
    setObjectName(QStringLiteral("godownFormScreen"));
    if (m_godown)
        m_state.fillFrom(*m_godown);
    m_frame = new FormFrame(QString(), false, 900);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(
        m_frame, QStringLiteral("Godowns"),
        new CustomAppBar(m_godown ? QStringLiteral("Edit Godown") : QStringLiteral("New Godown"), {}, true), nullptr, this));

    QVBoxLayout* col = nullptr;
    QFrame* card = CatalogueWidgets::formCard(QStringLiteral("Facility Details"), &col);
    m_nameField = m_frame->lineEdit(QStringLiteral("nameController"), QStringLiteral("Godown/Warehouse Name *"),
                                    QStringLiteral("warehouse"), m_state.name);
    FormField* capacity = m_frame->lineEdit(QStringLiteral("capacityController"), QStringLiteral("Capacity (Quintals)"),
                                            QStringLiteral("scale"), m_state.capacity);
    capacity->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* line = new QWidget;
    auto* lineLay = new QHBoxLayout(line);
    lineLay->setContentsMargins(0, 0, 0, 0);
    lineLay->setSpacing(16);
    lineLay->addWidget(m_nameField, 2, Qt::AlignTop);
    lineLay->addWidget(capacity, 1, Qt::AlignTop);
    col->addWidget(line);
    FormField* location = m_frame->textArea(QStringLiteral("locationController"), QStringLiteral("Location / Address"),
                                            QStringLiteral("location_on"), 2);
    location->textArea()->setPlainText(m_state.location);
    col->addWidget(location);
    QCheckBox* active = nullptr;
    col->addWidget(CatalogueWidgets::statusSwitch(QStringLiteral("isActive"), QStringLiteral("Operational Status"),
                                                  QStringLiteral("Active & Accepting Stock"),
                                                  QStringLiteral("Inactive / Closed"), m_state.isActive, &active));
    m_frame->addWidget(card);

    connect(m_nameField->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.name = t; });
    connect(capacity->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.capacity = t; });
    connect(location->textArea(), &QPlainTextEdit::textChanged, this,
            [this, location] { m_state.location = location->textArea()->toPlainText(); });
    connect(active, &QCheckBox::toggled, this, [this](bool on) { m_state.isActive = on; });
    m_frame->addCheck(m_nameField, [this] { return m_state.nameError(); });
    m_frame->addFigureCheck(capacity);

    QVBoxLayout* buttonsCol = nullptr;
    QFrame* buttonsCard = CatalogueWidgets::formCard(QString(), &buttonsCol);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("CANCEL"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setFixedHeight(48);
    cancel->setMinimumWidth(120);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 8px; font-weight: 700; }")
                              .arg(Theme::rgba(Theme::mutedText()), Theme::rgba(Theme::border())));
    connect(cancel, &QPushButton::clicked, this, [this] { m_frame->closeWith(QVariant()); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_frame->saveButton(QStringLiteral("SAVE GODOWN"), [this] { saveGodown(); }));
    buttonsCol->addLayout(buttons);
    m_frame->addWidget(buttonsCard);
    m_frame->column()->addStretch();
    m_frame->setLoading(false);
}

void GodownFormScreen::saveGodown()
{
    if (!m_frame->validate())
        return;
    if (!m_frame->beginSave())
        return;
    m_frame->finishSave(ApiService().save(QStringLiteral("godowns"), m_state.buildRow(m_godown)),
                        QStringLiteral("Godown saved!"));
}
