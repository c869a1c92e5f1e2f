/*
 * Turns stored charge rows into what the register shows and searches, without keeping any state.
 * Missing values get a fixed reading here, so the cells need no checks of their own.
 */
#include "views/masters/charges_screen_state.h"

#include "services/format.h"
#include "widgets/catalogue_widgets.h"

QString ChargesScreenState::formatValueType(const QString& valueType)
{
    // Works on a copy, since replace changes the string it is called on.
    return QString(valueType).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QStringList ChargesScreenState::searchedTexts(const Row& row)
{
    return {row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("type")).toString()};
}

bool ChargesScreenState::isAddition(const Row& row)
{
    const QVariant t = row.value(QStringLiteral("type"));
    // The type must be held as text; a missing one is not, so such a row counts as a deduction.
    return t.typeId() == QMetaType::QString && t.toString() == QLatin1String("Addition");
}

QString ChargesScreenState::defaultValueText(const Row& row)
{
    const QVariant v = row.value(QStringLiteral("default_value"));
    // A row with neither a value nor a value type ends up as "₹0", because only "Percentage" leads
    // to the percent sign.
    const QString value = v.isNull() || !v.isValid() ? QStringLiteral("0") : Format::plain(v);
    if (row.value(QStringLiteral("value_type")).toString() == QLatin1String("Percentage"))
        return value + QStringLiteral("%");
    return QStringLiteral("₹") + value;
}

bool ChargesScreenState::isActive(const Row& row)
{
    return CatalogueWidgets::isOn(row.value(QStringLiteral("is_active")), false);
}
