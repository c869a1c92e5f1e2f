#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// What the brands register knows without widgets.
struct BrandsScreenState {
    static QStringList searchedTexts(const Row& row);
    static Rows parseList(const QVariant& data);
    // The description cell: the text, or "-" when absent or empty.
    static QString descriptionText(const Row& row);
};

// The register of product brands, with its add and edit dialog.
class BrandsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BrandsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchBrands();
    void showBrandDialog(const std::optional<Row>& brandData = std::nullopt);
    void saveBrand(const Row& row);
    // Asks, then deletes; an id that does not read as a number is refused.
    void deleteBrand(std::optional<qint64> id);

signals:
    // A save ended (whatever its outcome).
    void saveFinished(bool ok);

private:
    RegisterFrame* m_frame;
};
