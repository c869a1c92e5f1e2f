#pragma once

#include "views/masters/categories_screen_state.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// The register of product categories.
class CategoriesScreen : public QWidget {
    Q_OBJECT
public:
    explicit CategoriesScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchCategories();
    // Asks, then deletes; an id that does not read as a number is refused.
    void deleteCategory(std::optional<qint64> id);
    void openForm(const std::optional<Row>& category);

private:
    RegisterFrame* m_frame;
};
