#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// What the charges register knows without widgets.
struct ChargesScreenState {
    // Every "_" as a blank: "Per_Quintal" -> "Per Quintal".
    static QString formatValueType(const QString& valueType);
    static QStringList searchedTexts(const Row& row);
    // "Addition (+)" only for exactly "Addition"; anything else is a deduction.
    static bool isAddition(const Row& row);
    // The "Default Value" cell: "2.5%" for a percentage, else "₹" and the plain value.
    static QString defaultValueText(const Row& row);
    // Active only for the number 1 or true; the text "1" is not.
    static bool isActive(const Row& row);
};

// The register of mandi charges and taxes.
class ChargesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChargesScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    // Asks, then deletes; an id that does not read as a number is refused.
    void deleteCharge(std::optional<qint64> id);
    void openForm(const std::optional<Row>& charge);

private:
    RegisterFrame* m_frame;
};
