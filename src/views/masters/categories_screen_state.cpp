/*
 * Holds the category type list and the rules for reading category rows, as static functions
 * without state. The register and the category form share the type list and its display form, so
 * both show a stored type alike.
 */
#include "views/masters/categories_screen_state.h"

#include "services/api_service.h"

const QStringList& CategoriesScreenState::categoryTypes()
{
    static const QStringList types = {QStringLiteral("Raw_Crop"), QStringLiteral("Processed_Good"),
                                      QStringLiteral("Agri_Input"), QStringLiteral("Byproduct")};
    return types;
}

QString CategoriesScreenState::shownType(const QString& stored)
{
    return QString(stored).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString CategoriesScreenState::rowType(const Row& row)
{
    const QVariant t = row.value(QStringLiteral("type"));
    // Only a missing or null type falls back; an empty text is returned as it is.
    return t.isNull() || !t.isValid() ? QStringLiteral("Raw_Crop") : t.toString();
}

QStringList CategoriesScreenState::searchedTexts(const Row& row)
{
    return {row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("type")).toString()};
}

Rows CategoriesScreenState::parseList(const QVariant& data)
{
    // The rows may stand under "product_categories" or "categories"; the first wins when the map
    // has both, and data that is not a map goes on with the second key.
    if (data.typeId() == QMetaType::QVariantMap && data.toMap().contains(QStringLiteral("product_categories")))
        return ApiService::parseSafeList(data, QStringLiteral("product_categories"));
    return ApiService::parseSafeList(data, QStringLiteral("categories"));
}
