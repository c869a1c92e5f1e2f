#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// What the products register knows without widgets.
struct ProductsScreenState {
    static QString nameText(const Row& row);
    static QString categoryText(const Row& row);
    // The brand line; none when the product has no brand name.
    static std::optional<QString> brandText(const Row& row);
    static QString hsnText(const Row& row);
    static QString unitText(const Row& row);
    static QString gstText(const Row& row);
};

// The register of active products with their category and brand.
class ProductsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchProducts();
    // Asks, then deletes; an id that does not read as a number is refused.
    void deleteProduct(std::optional<qint64> id);
    void openForm(const std::optional<Row>& product);

private:
    RegisterFrame* m_frame;
};
