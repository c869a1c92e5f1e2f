#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class QComboBox;
class QLineEdit;

// The category form's entries and rules, free of widgets.
struct CategoryFormScreenState {
    QString name;
    QStringList categoryTypes;        // empty until initForm
    std::optional<QString> chosenType;

    void initForm(const std::optional<Row>& category);
    QString nameError() const;
    QString typeError() const;
    Row buildRow(const std::optional<Row>& category) const;
};

// New and edit form of one product category.
class CategoryFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit CategoryFormScreen(std::optional<Row> category = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const CategoryFormScreenState& state() const { return m_state; }
    void saveCategory();

private:
    std::optional<Row> m_category;
    CategoryFormScreenState m_state;
    FormFrame* m_frame;
    FormField* m_nameField;
    FormField* m_typeField;
};
