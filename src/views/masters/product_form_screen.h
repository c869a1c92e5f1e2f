#pragma once

#include "services/database_handle.h"
#include "services/product_service.h"

#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class FormField;
class FormFrame;
class PickBox;
class QStackedWidget;

// A pick-list choice: the chosen id and the name shown for it.
struct ProductChoice {
    std::optional<qint64> id;
    QString name;
};

// What the product form holds, free of widgets: entries, loaded lists,
// choices and the picture, with the rules that fill them.
class ProductFormScreenState {
public:
    // Entries as typed.
    QString name, hsnCode;
    QString gstRate = QStringLiteral("0"), commissionRate = QStringLiteral("0"), purchasePrice = QStringLiteral("0"),
            wholesalePrice = QStringLiteral("0"), salePrice = QStringLiteral("0"), mrp = QStringLiteral("0"),
            openingStock = QStringLiteral("0");
    // Loaded lists.
    Rows categories, brands;
    QStringList units, types;
    // Choices.
    ProductChoice category, brand;
    std::optional<QString> unit, type;
    // The picture: a newly picked file, else the stored path.
    std::optional<QString> pickedPicture, storedPicture;
    bool loading = true;

    // Fills entries and choices from the edited row; an own unit or type
    // missing from the lists is appended to them.
    void fillFrom(const Row& product);
    // A pick-list selection: the id's text read as an integer and the shown text.
    static ProductChoice choiceOf(const QVariant& id, const QString& text);
    // The picture to save: picked, else stored, else empty.
    QString picture() const;
    // The picture to show: picked, else stored when that file exists; none otherwise.
    std::optional<QString> shownPicture() const;

    QString nameError() const;
    QString typeError() const;
    QString unitError() const;
    ProductService::ProductEntries entries() const;
};

// The square picture box of the product form.
class PictureBox : public QPushButton {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(const std::optional<QString>& path);
    bool hasPicture() const { return !m_pixmap.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_pixmap;
};

// New and edit form of one product; a new product gets its opening stock.
class ProductFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductFormScreen(std::optional<Row> product = std::nullopt, QWidget* parent = nullptr);

    const std::optional<Row>& product() const { return m_product; }
    const ProductFormScreenState& state() const { return m_state; }
    FormFrame* frame() const { return m_frame; }

    void initForm();
    void saveProduct();
    void pickImage();
    void openSearchableDropdown(const Rows& rows, std::function<void(const QVariant&, const QString&)> onSelected,
                                const QString& title);

signals:
    // Loading ended and the form shows its fields.
    void ready();

private:
    // The form's fields that are bound and checked once they all exist.
    struct Fields {
        FormField *name = nullptr, *type = nullptr, *hsn = nullptr, *unit = nullptr;
        FormField *purchase = nullptr, *sale = nullptr, *wholesale = nullptr, *mrp = nullptr, *gst = nullptr,
                  *commission = nullptr;
        FormField* opening = nullptr; // a new product's only
    };

    void build();
    void addDetailsCard(Fields& f);
    void showPicture();
    void wirePickBoxes(PickBox* brandBox, PickBox* categoryBox);
    FormField* numberField(const QString& objectName, const QString& label, const QString& icon, const QString& text);
    void addPricingCard(Fields& f);
    void addStockCard(Fields& f);
    void addSaveButton();
    void bindEntries(const Fields& f);
    void addChecks(const Fields& f);

    std::optional<Row> m_product;
    ProductFormScreenState m_state;
    QStackedWidget* m_pages;
    FormFrame* m_frame = nullptr;
    PictureBox* m_picture = nullptr;
};
