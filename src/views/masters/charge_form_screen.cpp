/*
 * Lets the user create or edit one charge or tax and saves it through ApiService.
 * ChargeFormScreenState carries the entries from the stored row to the row that is saved, and the
 * constructor ties each input to one of its members. Both combo boxes show labels made from stored
 * values, and their handlers turn the chosen index back into the stored value. A save reads only
 * this state, after the frame's checks have passed.
 */
#include "views/masters/charge_form_screen.h"

#include "services/api_service.h"
#include "services/product_service.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/document_widgets.h"
#include "views/masters/charges_screen_state.h"
#include "widgets/form_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

const QStringList& ChargeFormScreenState::effects()
{
    static const QStringList list = {QStringLiteral("Addition"), QStringLiteral("Deduction")};
    return list;
}

QString ChargeFormScreenState::effectLabel(const QString& effect)
{
    // Everything other than exactly "Addition" gets the minus sign, so "Deduction" becomes
    // "Deduction (-)". The label is for display only; the stored effect stays without the sign.
    return effect + (effect == QLatin1String("Addition") ? QStringLiteral(" (+)") : QStringLiteral(" (-)"));
}

void ChargeFormScreenState::initForm(const std::optional<Row>& charge)
{
    // Filled for new and edited charges alike. The order counts, because the combo box labels and
    // the index of a choice both follow it.
    valueTypes = {QStringLiteral("Percentage"), QStringLiteral("Fixed_Amount"), QStringLiteral("Per_Quintal"),
                  QStringLiteral("Per_Bag")};
    if (charge) {
        name = fieldText(*charge, QStringLiteral("name"));
        defaultValue = fieldText(*charge, QStringLiteral("default_value"), QStringLiteral("0"));
        const QVariant t = charge->value(QStringLiteral("type"));
        // A missing effect becomes "Addition", the same value a new charge starts with.
        chosenEffect = t.isNull() || !t.isValid() ? QStringLiteral("Addition") : t.toString();
        const QVariant v = charge->value(QStringLiteral("value_type"));
        // Unlike the effect, a missing value type gets no default: it stays unset, and
        // valueTypeError then holds back the save until the user picks one.
        chosenValueType = v.isNull() || !v.isValid() ? std::nullopt : std::optional<QString>(v.toString());
        isActive = CatalogueWidgets::isOn(charge->value(QStringLiteral("is_active")), false);
    }
    // Reached with and without a row, so the constructor can pass the flag on to the frame as its
    // last step.
    loading = false;
}

QString ChargeFormScreenState::nameError() const
{
    return name.isEmpty() ? QStringLiteral("Name is required") : QString();
}

QString ChargeFormScreenState::valueTypeError() const
{
    return chosenValueType ? QString() : QStringLiteral("Required");
}

// Builds a fresh row from the entries instead of changing the stored one, so columns not named
// here are not part of what is saved. The id is copied over only when editing.
Row ChargeFormScreenState::buildRow(const std::optional<Row>& charge) const
{
    Row row;
    if (charge)
        row.insert(QStringLiteral("id"), charge->value(QStringLiteral("id")));
    row.insert(QStringLiteral("name"), name.trimmed());
    row.insert(QStringLiteral("type"), chosenEffect);
    row.insert(QStringLiteral("value_type"), chosenValueType ? QVariant(*chosenValueType) : QVariant());
    // The entry is kept as text while the user types and becomes a number only here; a text that
    // readDecimal gives no value for is stored as 0.
    row.insert(QStringLiteral("default_value"), ProductService::readDecimal(defaultValue).value_or(0.0));
    // Written as the number 1 or 0, the form that ChargesScreenState::isActive reads back; the
    // text "1" would not count as active there.
    row.insert(QStringLiteral("is_active"), isActive ? 1 : 0);
    return row;
}

ChargeFormScreen::ChargeFormScreen(std::optional<Row> charge, QWidget* parent)
    : QWidget(parent), m_charge(std::move(charge))
{
    setObjectName(QStringLiteral("chargeFormScreen"));
    m_frame = FormFrame::fill(this, m_charge ? QStringLiteral("Edit Charge / Tax") : QStringLiteral("New Charge / Tax"), 600);
    // Has to come before any field is made: the inputs take their starting values from m_state,
    // and valueTypes is empty until this call.
    m_state.initForm(m_charge);

    QVBoxLayout* col = nullptr;
    // formCard hands back the card's layout through col, which is null until then, so no field can
    // be added earlier.
    QFrame* card = CatalogueWidgets::formCard(QStringLiteral("Charge Configuration"), &col);
    FormField* name = m_frame->lineEdit(QStringLiteral("nameController"),
                                        QStringLiteral("Charge Name (e.g. Mandi Tax, Loading) *"),
                                        QStringLiteral("receipt_long"), m_state.name);
    col->addWidget(name);

    QStringList effectLabels;
    for (const QString& e : ChargeFormScreenState::effects())
        effectLabels.append(ChargeFormScreenState::effectLabel(e));
    // A stored effect or value type outside the offered ones shows no choice and is written back unchanged.
    const std::optional<QString> effectShown =
        ChargeFormScreenState::effects().contains(m_state.chosenEffect)
            ? std::optional<QString>(ChargeFormScreenState::effectLabel(m_state.chosenEffect))
            : std::nullopt;
    // The effect gets no required check further down, since chosenEffect starts as "Addition" and
    // does not depend on a choice being made.
    FormField* effect = m_frame->comboBox(QStringLiteral("selectedType"), QStringLiteral("Type *"), effectLabels, effectShown);
    QStringList valueLabels;
    for (const QString& v : m_state.valueTypes)
        valueLabels.append(ChargesScreenState::formatValueType(v));
    const std::optional<QString> valueShown =
        m_state.chosenValueType && m_state.valueTypes.contains(*m_state.chosenValueType)
            ? std::optional<QString>(ChargesScreenState::formatValueType(*m_state.chosenValueType))
            : std::nullopt;
    FormField* valueType =
        m_frame->comboBox(QStringLiteral("selectedValueType"), QStringLiteral("Value Type *"), valueLabels, valueShown);
    col->addWidget(DocumentWidgets::pair(effect, valueType, 1, 1, 16));

    FormField* value = m_frame->lineEdit(QStringLiteral("defaultValueController"), QStringLiteral("Default Value"),
                                         QStringLiteral("payments"), m_state.defaultValue);
    value->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    col->addWidget(value);
    QCheckBox* active = nullptr;
    // statusSwitch sets the active pointer, which the toggled connection below needs.
    col->addWidget(CatalogueWidgets::statusSwitch(QStringLiteral("isActive"), QStringLiteral("Operational Status"),
                                                  QStringLiteral("Active in Billing"), QStringLiteral("Inactive / Hidden"),
                                                  m_state.isActive, &active));
    m_frame->addWidget(card);

    FormFrame::moveOnEnter(name->lineEdit(), effect->comboBox());
    m_frame->saveOnEnter(value->lineEdit());
    connect(name->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.name = t; });
    connect(value->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) { m_state.defaultValue = t; });
    // QComboBox::activated fires only when the user picks an entry, not when code sets one, so an
    // unlisted stored effect is not overwritten while the form is being built. Index 1 stores
    // "Deduction", not the label "Deduction (-)".
    connect(effect->comboBox(), &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < ChargeFormScreenState::effects().size())
            m_state.chosenEffect = ChargeFormScreenState::effects().at(i);
    });
    connect(valueType->comboBox(), &QComboBox::activated, this, [this](int i) {
        // The range test keeps at() within the list; an index of -1, which Qt uses for no
        // selection, leaves the former choice as it is.
        if (i >= 0 && i < m_state.valueTypes.size())
            m_state.chosenValueType = m_state.valueTypes.at(i);
    });
    connect(active, &QCheckBox::toggled, this, [this](bool on) { m_state.isActive = on; });
    m_frame->addCheck(name, [this] { return m_state.nameError(); });
    m_frame->addCheck(valueType, [this] { return m_state.valueTypeError(); });
    m_frame->addFigureCheck(value);
    m_frame->addButtonRight(m_frame->saveButton(QStringLiteral("SAVE CHARGE"), [this] { saveCharge(); }));
    m_frame->column()->addStretch();
    m_frame->setLoading(m_state.loading);
}

void ChargeFormScreen::saveCharge()
{
    // Both gates come before the write: failed checks or a refused beginSave return with no row
    // sent to ApiService. The result of the save goes to finishSave together with the text for
    // success.
    if (!m_frame->validate())
        return;
    if (!m_frame->beginSave())
        return;
    m_frame->finishSave(ApiService().save(QStringLiteral("charges"), m_state.buildRow(m_charge)),
                        QStringLiteral("Charge saved successfully!"));
}
