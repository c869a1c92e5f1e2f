/*
 * Lets the user create or edit one godown and saves it through ApiService. GodownFormScreenState
 * is filled from the stored row when editing and keeps its defaults for a new godown. The
 * constructor builds the inputs from that state and connects them so that each change flows back
 * into it. Saving checks the entries, builds a row from the state and leaves the outcome to the
 * frame.
 */
#include "views/masters/godown_form_screen.h"

#include "services/api_service.h"
#include "services/product_service.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/responsive_layout.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

void GodownFormScreenState::fillFrom(const Row& godown)
{
    name = fieldText(godown, QStringLiteral("name"));
    location = fieldText(godown, QStringLiteral("location"));
    capacity = fieldText(godown, QStringLiteral("capacity_in_qtl"), QStringLiteral("0"));
    // The second argument matches the one in GodownsScreenState::isActive, so the switch here and
    // the chip in the register read the same row alike. Change both together.
    isActive = CatalogueWidgets::isOn(godown.value(QStringLiteral("is_active")), true);
}

QString GodownFormScreenState::nameError() const
{
    return name.isEmpty() ? QStringLiteral("Name is required") : QString();
}

Row GodownFormScreenState::buildRow(const std::optional<Row>& godown) const
{
    Row row;
    // The stored id goes along only when editing; a row for a new godown has no "id" key at all.
    if (godown)
        row.insert(QStringLiteral("id"), godown->value(QStringLiteral("id")));
    row.insert(QStringLiteral("name"), name.trimmed());
    row.insert(QStringLiteral("location"), location.trimmed());
    // Turns the typed text into a number; a text that readDecimal gives no value for is stored as
    // 0.
    row.insert(QStringLiteral("capacity_in_qtl"), ProductService::readDecimal(capacity).value_or(0.0));
    row.insert(QStringLiteral("is_active"), isActive ? 1 : 0);
    return row;
}

GodownFormScreen::GodownFormScreen(std::optional<Row> godown, QWidget* parent)
    : QWidget(parent), m_godown(std::move(godown))
{
    setObjectName(QStringLiteral("godownFormScreen"));
    // Reads m_godown, not the parameter, which has already been moved from. It runs before the
    // inputs are made because they start from m_state.
    if (m_godown)
        m_state.fillFrom(*m_godown);
    m_frame = new FormFrame(QString(), false, 900);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // The frame is placed by hand in a ResponsiveLayout with its own app bar, where the category
    // and charge forms leave this to FormFrame::fill.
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
    col->addWidget(DocumentWidgets::pair(m_nameField, capacity, 2, 1, 16));
    FormField* location = m_frame->textArea(QStringLiteral("locationController"), QStringLiteral("Location / Address"),
                                            QStringLiteral("location_on"), 2);
    // Set before textChanged is connected, so filling in the stored location does not run the
    // handler.
    location->textArea()->setPlainText(m_state.location);
    col->addWidget(location);
    QCheckBox* active = nullptr;
    col->addWidget(CatalogueWidgets::statusSwitch(QStringLiteral("isActive"), QStringLiteral("Operational Status"),
                                                  QStringLiteral("Active & Accepting Stock"),
                                                  QStringLiteral("Inactive / Closed"), m_state.isActive, &active));
    m_frame->addWidget(card);

    connect(m_nameField->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.name = t; });
    connect(capacity->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.capacity = t; });
    // QPlainTextEdit::textChanged carries no text, unlike the QLineEdit signal, so the handler
    // reads it from the widget. The location pointer is captured by value because the local
    // variable ends with the constructor.
    connect(location->textArea(), &QPlainTextEdit::textChanged, this,
            [this, location] { m_state.location = location->textArea()->toPlainText(); });
    connect(active, &QCheckBox::toggled, this, [this](bool on) { m_state.isActive = on; });
    m_frame->addCheck(m_nameField, [this] { return m_state.nameError(); });
    m_frame->addFigureCheck(capacity);

    m_frame->addCancelAndSave(QStringLiteral("SAVE GODOWN"), [this] { saveGodown(); });
    m_frame->column()->addStretch();
    m_frame->setLoading(false);
}

void GodownFormScreen::saveGodown()
{
    // The checks run first, then beginSave; if either returns false, no row is built or written.
    if (!m_frame->validate())
        return;
    if (!m_frame->beginSave())
        return;
    m_frame->finishSave(ApiService().save(QStringLiteral("godowns"), m_state.buildRow(m_godown)),
                        QStringLiteral("Godown saved!"));
}
