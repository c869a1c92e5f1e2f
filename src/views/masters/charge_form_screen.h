#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class FormField;
class FormFrame;

// The charge form's entries and rules, free of widgets.
struct ChargeFormScreenState {
    static const QStringList& effects();     // "Addition", "Deduction"
    static QString effectLabel(const QString& effect);

    QString name;
    QString defaultValue = QStringLiteral("0");
    QStringList valueTypes;                  // empty until initForm
    QString chosenEffect = QStringLiteral("Addition");
    std::optional<QString> chosenValueType;
    bool isActive = true;
    bool loading = true;

    void initForm(const std::optional<Row>& charge);
    QString nameError() const;
    QString valueTypeError() const;
    Row buildRow(const std::optional<Row>& charge) const;
};

// New and edit form of one charge or tax.
class ChargeFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChargeFormScreen(std::optional<Row> charge = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const ChargeFormScreenState& state() const { return m_state; }
    void saveCharge();

private:
    std::optional<Row> m_charge;
    ChargeFormScreenState m_state;
    FormFrame* m_frame;
};
